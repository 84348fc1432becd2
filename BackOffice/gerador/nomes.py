"""Word lists for the demo data: people, companies, places, garments and colours."""

PRENOMES = ("MARIA ANA FRANCISCA ANTONIA ADRIANA JULIANA MARCIA FERNANDA PATRICIA ALINE SANDRA CAMILA "
            "AMANDA BRUNA JESSICA LETICIA JULIA LUCIANA VANESSA MARIANA GABRIELA RAFAELA DANIELA "
            "JOSE JOAO ANTONIO FRANCISCO CARLOS PAULO PEDRO LUCAS LUIZ MARCOS LUIS GABRIEL RAFAEL "
            "DANIEL MARCELO BRUNO EDUARDO FELIPE RAIMUNDO RODRIGO MANOEL MATEUS ANDRE FABIO").split()
SOBRENOMES = ("SILVA SANTOS OLIVEIRA SOUZA RODRIGUES FERREIRA ALVES PEREIRA LIMA GOMES COSTA RIBEIRO "
              "MARTINS CARVALHO ALMEIDA LOPES SOARES FERNANDES VIEIRA BARBOSA ROCHA DIAS NASCIMENTO "
              "ANDRADE MOREIRA NUNES MARQUES MACHADO MENDES FREITAS CARDOSO RAMOS GONÇALVES SANTANA "
              "TEIXEIRA ARAÚJO CONCEIÇÃO D'ÁVILA").split()
RAMOS = ("CONFECÇÕES", "MODAS", "BOUTIQUE", "MAGAZINE", "LOJA", "ATACADO", "VESTUÁRIO", "ARMARINHO")
NOMES_LOJA = ("SANTA LUZIA", "BELA VISTA", "ESTRELA", "PRIMAVERA", "NOVA ERA", "SÃO JORGE", "PARAÍSO",
              "CENTRAL", "DO POVO", "ELEGANCE", "CHARME", "BOA ESPERANÇA", "AVENIDA", "SOL NASCENTE",
              "MODA JOVEM", "FAMÍLIA", "TROPICAL", "IPANEMA", "DA PRAÇA", "VITÓRIA")
SUFIXOS = ("LTDA", "ME", "EIRELI", "LTDA EPP", "S/A")
LOGRADOUROS = ("RUA DAS FLORES", "AVENIDA BRASIL", "RUA SETE DE SETEMBRO", "RUA XV DE NOVEMBRO",
               "AVENIDA GETÚLIO VARGAS", "RUA DOM PEDRO II", "RUA TIRADENTES", "AVENIDA PAULISTA",
               "RUA JOSÉ DE ALENCAR", "RUA DA CONSOLAÇÃO", "RUA SANTOS DUMONT", "AVENIDA JK",
               "RUA BARÃO DO RIO BRANCO", "RUA MARECHAL DEODORO", "TRAVESSA DO COMÉRCIO",
               "RUA 25 DE MARÇO", "RUA JOSÉ PAULINO", "AVENIDA DAS NAÇÕES", "RUA CEL. ANTÔNIO PRADO")
BAIRROS = ("CENTRO", "BOM RETIRO", "BRÁS", "JARDIM AMÉRICA", "VILA NOVA", "SÃO CRISTÓVÃO",
           "SANTA CECÍLIA", "ALDEOTA", "SAVASSI", "BOA VIAGEM", "CAMPO GRANDE", "LIBERDADE")
# City, state and the first five digits of its postal codes.
CIDADES = (("SÃO PAULO", "SP", "01"), ("CAMPINAS", "SP", "13"), ("RIO DE JANEIRO", "RJ", "20"),
           ("BELO HORIZONTE", "MG", "30"), ("CURITIBA", "PR", "80"), ("PORTO ALEGRE", "RS", "90"),
           ("FORTALEZA", "CE", "60"), ("RECIFE", "PE", "50"), ("SALVADOR", "BA", "40"),
           ("GOIÂNIA", "GO", "74"), ("BLUMENAU", "SC", "89"), ("MARINGÁ", "PR", "87"),
           ("JUIZ DE FORA", "MG", "36"), ("NOVA FRIBURGO", "RJ", "28"), ("CARUARU", "PE", "55"))

# Colours: name, supplier code, shade, HTML value. Number 0 is the placeholder of products sold
# without colour.
CORES = (("BRANCO", "BR01", 1, "#FFFFFF"), ("PRETO", "PT02", 9, "#111111"),
         ("AZUL MARINHO", "AM03", 8, "#1B2A49"), ("AZUL ROYAL", "AR04", 6, "#2450B8"),
         ("AZUL CLARO", "AC05", 3, "#8CB8E8"), ("VERMELHO", "VM06", 6, "#C8102E"),
         ("VINHO", "VN07", 8, "#6D1A36"), ("ROSA", "RS08", 3, "#F4A7C0"), ("PINK", "PK09", 5, "#E0307A"),
         ("VERDE BANDEIRA", "VB10", 6, "#00843D"), ("VERDE MILITAR", "VML1", 7, "#4B5320"),
         ("AMARELO", "AM12", 3, "#F6D32D"), ("MOSTARDA", "MS13", 5, "#D1A12A"),
         ("LARANJA", "LR14", 4, "#F07F20"), ("CINZA MESCLA", "CM15", 4, "#A3A3A3"),
         ("CHUMBO", "CH16", 7, "#4A4A4A"), ("BEGE", "BG17", 2, "#D9C8A9"), ("MARROM", "MR18", 8, "#6B4226"),
         ("LILÁS", "LL19", 3, "#B69AD8"), ("ROXO", "RX20", 7, "#5B2C83"), ("JEANS CLARO", "JC21", 4, "#7C9CC0"),
         ("JEANS ESCURO", "JE22", 7, "#2E4668"), ("OFF WHITE", "OW23", 1, "#F3EFE4"),
         ("CORAL", "CR24", 4, "#F26B5B"), ("TURQUESA", "TQ25", 4, "#30B5B0"))

# Garments: classification, shape drawn in the photos, name words, sizes, unit, base price.
PECAS = (
    ("CAMISETA", "camiseta", ("CAMISETA BÁSICA", "CAMISETA GOLA V", "CAMISETA ESTAMPADA", "CAMISETA LONGLINE"),
     ("P", "M", "G", "GG"), "PC", 29.90),
    ("POLO", "polo", ("POLO PIQUET", "POLO LISTRADA", "POLO SLIM"), ("P", "M", "G", "GG", "XG"), "PC", 59.90),
    ("CAMISA/MALHA", "camisa", ("CAMISA SOCIAL", "CAMISA XADREZ", "CAMISA LINHO"), ("1", "2", "3", "4", "5"),
     "PC", 89.90),
    ("CALÇA JEANS", "calca", ("CALÇA JEANS SKINNY", "CALÇA JEANS RETA", "CALÇA JEANS MOM"),
     ("36", "38", "40", "42", "44", "46"), "PC", 119.90),
    ("BERMUDA", "bermuda", ("BERMUDA SARJA", "BERMUDA JEANS", "BERMUDA MOLETOM"), ("38", "40", "42", "44"),
     "PC", 69.90),
    ("VESTIDO", "vestido", ("VESTIDO MIDI", "VESTIDO LONGO", "VESTIDO TUBINHO"), ("P", "M", "G"), "PC", 139.90),
    ("SAIA", "saia", ("SAIA PLISSADA", "SAIA JEANS", "SAIA LÁPIS"), ("P", "M", "G"), "PC", 79.90),
    ("JAQUETA", "jaqueta", ("JAQUETA JEANS", "JAQUETA CORTA-VENTO", "JAQUETA COURO ECO"), ("P", "M", "G", "GG"),
     "PC", 199.90),
    ("MEIAS", "meia", ("MEIA SOCIAL", "MEIA ESPORTIVA", "MEIA SOQUETE"), ("U",), "PAR", 9.90),
    ("GRAVATAS", "gravata", ("GRAVATA SEDA", "GRAVATA SLIM", "GRAVATA LISTRADA"), ("U",), "PC", 49.90),
    ("INFANTIL", "camiseta", ("CONJUNTO INFANTIL", "BODY BEBÊ", "PIJAMA INFANTIL"), ("2", "4", "6", "8", "10"),
     "PC", 39.90),
)
MATERIAIS = ("ALGODÃO", "MALHA FRIA", "VISCOSE", "LINHO", "SARJA", "MOLETOM", "DRY FIT", "ALGODÃO PENTEADO",
             "SEDA", "POLIÉSTER")
