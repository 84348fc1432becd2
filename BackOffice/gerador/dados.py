"""Demo data of one sample back office: a clothing wholesaler with its catalogue, customers,
representatives, terms and order history. Fixed seed: the same size, edition and build date
always give the same data.

Rows that the generator draws one by one (products, sizes, colours of a product, customers,
orders) are written as INSERT statements; the large derived tables (stock, barcodes, production)
are then filled inside the database by set-based statements, which keeps the large database's
build within the time budget.
"""
import datetime
import random

import nomes

TAMANHOS = {
    # name: products, of which with a colour/size grid; customers; back-office orders
    "pequeno": (300, 120, 200, 150),
    "grande": (50000, 20000, 10000, 3000),
}

REPRESENTANTE_DEMO = "123.456.789-09"   # the README's representative (password rep123)
COR_SEM = 0          # placeholder colour of products sold without colour
TAM_SEM = "UN"       # placeholder size of products sold without size


def q(v):
    """SQL literal."""
    if v is None:
        return "NULL"
    if isinstance(v, bool):
        return "'S'" if v else "'N'"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return f"{v:.4f}"
    if isinstance(v, datetime.datetime):
        return "'" + v.strftime("%Y-%m-%d %H:%M:%S") + "'"
    if isinstance(v, datetime.date):
        return "'" + v.isoformat() + "'"
    return "'" + str(v).replace("'", "''") + "'"


def dv_cpf(base):
    d = [int(c) for c in base]
    for n in (10, 11):
        s = sum(x * p for x, p in zip(d, range(n, 1, -1)))
        r = s % 11
        d.append(0 if r < 2 else 11 - r)
    return "".join(map(str, d))


def dv_cnpj(base):
    d = [int(c) for c in base]
    for pesos in ((5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2), (6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2)):
        s = sum(x * p for x, p in zip(d, pesos))
        r = s % 11
        d.append(0 if r < 2 else 11 - r)
    return "".join(map(str, d))


def fmt_cpf(c):
    return f"{c[:3]}.{c[3:6]}.{c[6:9]}-{c[9:]}"


def fmt_cnpj(c):
    return f"{c[:2]}.{c[2:5]}.{c[5:8]}/{c[8:12]}-{c[12:]}"


def ean13(base12):
    s = sum(int(c) * (3 if i % 2 else 1) for i, c in enumerate(base12))
    return base12 + str((10 - s % 10) % 10)


class Empresa:
    """What the README and the directory need to know about a generated company."""

    def __init__(self, cnpj, nome):
        self.cnpj = cnpj
        self.nome = nome


class Gerador:
    def __init__(self, edicao, nivel, tamanho, hoje, semente, md5_modelos=None):
        self.ed, self.nivel = edicao, nivel
        self.n_prod, self.n_grade, self.n_cli, self.n_ped = TAMANHOS[tamanho]
        self.hoje = hoje
        self.r = random.Random(f"{semente}-{edicao}-{nivel}-{tamanho}")
        self.md5 = md5_modelos or {}
        self.sql = []
        self.fotos = []          # (relative path under the company's photo folder, model name)
        self.produtos = []       # (code, class description, grid?, colours, sizes, price)

    # --- helpers -----------------------------------------------------------------------------
    def ins(self, tabela, linhas, colunas):
        """INSERTs of 20 rows each (SELECT ... UNION ALL ...), which isql runs several times
        faster than one statement per row (longer unions cost more to prepare than they save)."""
        if not linhas:
            return
        cab = f"INSERT INTO {tabela} ({', '.join(colunas)}) "
        # A union gives text literals the type CHAR of the longest one, padded with blanks; text
        # columns of each statement's first row are cast to VARCHAR so the union stays VARCHAR.
        texto = [any(isinstance(l[i], str) for l in linhas) for i in range(len(colunas))]

        def primeira(l):
            return ", ".join(f"CAST({q(v)} AS VARCHAR(1000))" if texto[i] else q(v) for i, v in enumerate(l))

        partes, tam = [], 0
        for l in linhas:
            sel = "SELECT " + (primeira(l) if not partes else ", ".join(q(v) for v in l)) + " FROM RDB$DATABASE"
            if partes and (len(partes) >= 20 or tam + len(sel) > 48000):
                self.sql.append(cab + " UNION ALL ".join(partes) + ";")
                partes, tam = [], 0
                sel = "SELECT " + primeira(l) + " FROM RDB$DATABASE"
            partes.append(sel)
            tam += len(sel) + 11
        self.sql.append(cab + " UNION ALL ".join(partes) + ";")

    def dia(self, ate=400, desde=0):
        return self.hoje - datetime.timedelta(days=self.r.randint(desde, ate))

    def cpf(self):
        return fmt_cpf(dv_cpf("".join(str(self.r.randint(0, 9)) for _ in range(9))))

    def cnpj(self):
        return fmt_cnpj(dv_cnpj("".join(str(self.r.randint(0, 9)) for _ in range(8)) + "0001"))

    def pessoa(self):
        return f"{self.r.choice(nomes.PRENOMES)} {self.r.choice(nomes.SOBRENOMES)} {self.r.choice(nomes.SOBRENOMES)}"

    def endereco(self):
        cid, uf, cep = self.r.choice(nomes.CIDADES)
        return dict(endereco=self.r.choice(nomes.LOGRADOUROS), numero=self.r.randint(1, 3999),
                    bairro=self.r.choice(nomes.BAIRROS), cidade=cid, uf=uf,
                    cep=f"{cep}{self.r.randint(100, 999)}-{self.r.randint(0, 999):03d}")

    def fone(self, cel=False):
        ddd = self.r.choice((11, 19, 21, 31, 41, 51, 85, 81, 71, 62, 47))
        return f"({ddd}) 9{self.r.randint(1000, 9999)}-{self.r.randint(1000, 9999)}" if cel else \
            f"({ddd}) {self.r.randint(2000, 3999)}-{self.r.randint(1000, 9999)}"

    # --- the company ---------------------------------------------------------------------------
    def gera(self, cnpj_empresa, nome_empresa):
        self.empresa(cnpj_empresa, nome_empresa)
        self.pessoas()
        self.referencias()
        self.catalogo()
        self.clientes()
        self.historico()
        return "\n".join(self.sql) + "\n"

    def empresa(self, cnpj, nome):
        cols = ["NUM_EMPR", "CNPJ", "NOME", "TAM_ANTIGOS", "COR_ANTIGOS", "LEITURA_ANTIGOS"]
        linha = [1, cnpj, nome, TAM_SEM, COR_SEM, "S"]
        if self.ed == "F":
            cols.append("OBS_PED_VEND")
            linha.append("MERCADORIA SUJEITA A CONFERÊNCIA NA ENTREGA. TROCAS EM ATÉ 30 DIAS.")
        self.ins("AGENTE", [linha], cols)
        # Reservation of stock is on where it can be seen at work (edition N at the newer level and F).
        empenho = "S" if (self.ed == "F" or (self.ed == "N" and self.nivel == "v2022")) else "N"
        par = [("1.80", "5", "Limite de desconto em orçamentos"), ("1.80_1", "15", "Limite de desconto em pedidos"),
               ("2.05", empenho, "Empenha estoque dos pedidos"), ("9.010", "*", "Caractere substituto na leitura"),
               ("9.011", "#", "Caractere substituto do tamanho"), ("1.86", "N", "Não vende sem cor e tamanho"),
               ("1.72", "2", "Dígitos do tamanho antigo"), ("X1.10", "LOJA;DEPÓSITO" if self.ed == "N" else None,
                                                            "Outros estoques"),
               ("S1.08_1", "S", "Imprime observação do pedido")]
        self.ins("PARAMETROS_DIV", par, ["ORDEM", "VALOR", "DESCRICAO"])
        self.ins("PEDIDO_STATUS", [(1, "PEDIDO REGISTRADO"), (2, "EM SEPARAÇÃO"), (3, "FATURADO"),
                                   (4, "CANCELADO")], ["CODIGO", "DESCRICAO"])

    def pessoas(self):
        vend = [(1, "CARLOS ALBERTO VENDAS"), (2, "FERNANDA LIMA"), (3, "ROBERTO NUNES"), (4, "PATRÍCIA GOMES")]
        self.ins("VENDEDORES", vend, ["CODIGO", "NOME"])
        self.ins("USUARIOS", [(1, "DEMO", "USUÁRIO DE DEMONSTRAÇÃO", 1), (2, "GERENTE", "GERENTE COMERCIAL", 2),
                              (3, "INATIVO", "USUÁRIO DESLIGADO", 3)],
                 ["CODIGO", "LOGIN", "NOME", "COD_VEND"])
        self.sql.append("UPDATE USUARIOS SET ATIVO = 'N' WHERE CODIGO = 3;")
        guias = []
        self.guias = []
        for i in range(1, 9):
            e = self.endereco()
            nome = ("ANA PAULA REPRESENTAÇÕES" if i == 1 else self.pessoa())
            cpf = self.cpf()
            if i == 1:
                cpf = REPRESENTANTE_DEMO
            self.guias.append((i, cpf))
            guias.append((i, nome, e["endereco"], e["bairro"], e["cep"], e["cidade"], e["uf"], self.fone(), None,
                          f"rep{i}@talvora-demo.com.br", None, self.dia(), None, cpf, None,
                          float(self.r.choice((3, 4, 5, 6))), None, (i % 4) + 1, None, nome.split()[0],
                          1, 1, e["numero"], None, self.dia(30), "S" if i == 8 else "N",
                          "INADIMPLÊNCIA" if i == 8 else None))
        self.ins("GUIAS", guias, ["CODIGO", "NOME", "ENDERECO", "BAIRRO", "CEP", "CIDADE", "UF", "TELEFONE", "FAX",
                                  "EMAIL", "SITE", "DATA_CAD", "OBSERVACAO", "CPF", "RG", "COMISSAO", "DATANASC",
                                  "CODFUN", "FLAG", "FANTASIA", "TABELA", "COLUNA", "NUMERO", "COMPL",
                                  "DATA_ALT_REG", "BLOQUEADO", "MOTIVO"])

    def senhas(self):
        """Statements that set the demo passwords (run after the procedures exist)."""
        s = ["EXECUTE PROCEDURE DEFINE_SENHA(0, 'DEMO', 'DEMO123');",
             "EXECUTE PROCEDURE DEFINE_SENHA(0, 'GERENTE', 'GERENTE1');",
             "EXECUTE PROCEDURE DEFINE_SENHA(0, 'INATIVO', 'INATIVO1');"]
        for i, cpf in self.guias:
            s.append(f"EXECUTE PROCEDURE DEFINE_SENHA(1, {q(cpf)}, 'rep{i}23');")
        return "\n".join(s) + "\n"

    def referencias(self):
        tr = []
        for i, n in enumerate(("TRANSPORTES RÁPIDO SUL", "EXPRESSO NORDESTE", "BRASPRESS DEMO", "TRANSLOG MINAS",
                               "RODOVIÁRIO CAMPINAS", "JADLOG DEMO"), 1):
            e = self.endereco()
            tr.append((i, n + " LTDA", e["endereco"], e["bairro"], e["cep"], e["cidade"], e["uf"], self.fone(), None,
                       None, None, self.cnpj(), None, self.dia(), None, e["numero"], None, self.dia(60)))
        self.ins("TRANSPORTADORA", tr, ["CODIGO", "NOME", "ENDERECO", "BAIRRO", "CEP", "CIDADE", "UF", "TELEFONE",
                                        "FAX", "EMAIL", "SITE", "CNPJ", "INSC_EST", "DATA_CAD", "OBSERVACAO",
                                        "NUMERO", "COMPL", "DATA_ALT_REG"])
        self.ins("PRAZO", [(1, "À VISTA", 0, 0.0, self.dia()), (2, "30 DIAS", 1, 0.0, self.dia()),
                           (3, "30/60 DIAS", 2, 1.5, self.dia()), (4, "30/60/90 DIAS", 3, 2.5, self.dia()),
                           (5, "28/56/84/112 DIAS", 4, 3.9, self.dia()), (6, "ANTECIPADO 5% DESC", 0, 0.0, self.dia(5))],
                 ["CODIGO", "DESCRICAO", "TIPO", "JUROS", "DATA_ALT_REG"])
        self.classes = {}
        linhas = []
        for i, p in enumerate(nomes.PECAS, 1):
            self.classes[p[0]] = i
            linhas.append((i, p[0], 100 + i, self.dia()))
        self.ins("CLASS_PROD", linhas, ["CODIGO", "DESCRICAO", "ID_WEB_GRUPO", "DATA_ALT_REG"])
        grupos = (("MASC", "MASCULINO"), ("FEM", "FEMININO"), ("INF", "INFANTIL"), ("ACES", "ACESSÓRIOS"))
        if self.ed == "F":
            self.grupos = [g[0] for g in grupos]
            self.ins("GRUPO_PROD", [(g, d, None, self.dia()) for g, d in grupos],
                     ["CODIGO", "DESCRICAO", "ID_WEB_GRUPO", "DATA_ALT_REG"])
        else:
            self.grupos = [1, 2, 3, 4]
            self.ins("GRUPO_PROD", [(str(i), d, None, self.dia()) for i, (_, d) in enumerate(grupos, 1)],
                     ["CODIGO", "DESCRICAO", "ID_WEB_GRUPO", "DATA_ALT_REG"])
        self.ins("CLASSIF_PED", [(1, "VENDA NORMAL", self.dia()), (2, "BONIFICAÇÃO", self.dia()),
                                 (3, "TROCA", self.dia()), (4, "FEIRA", self.dia())],
                 ["CODIGO", "DESCRICAO", "DATA_ALT_REG"])
        self.ins("TIPO_VENDA", [(1, "PRESENCIAL", 1, self.dia()), (2, "TELEFONE", 3, self.dia()),
                                (3, "INTERNET", 2, self.dia())], ["CODIGO", "DESCRICAO", "IND_PRES", "DATA_ALT_REG"])
        formas = [(1, "DINHEIRO", "N"), (2, "CHEQUE", "N"), (3, "BOLETO", "N"), (4, "CARTÃO CRÉDITO", "N"),
                  (5, "CARTÃO DÉBITO", "N"), (6, "DEPÓSITO", "N"), (7, "A PRAZO", "N"), (8, "BONIFICAÇÃO", "S"),
                  (17, "PIX", "N"), (31, "CREDIÁRIO", "N")]
        if self.ed == "N":
            self.ins("FORMA_PAGTO", formas, ["CODIGO", "DESCRICAO", "NAO_GERA_TITULO"])
        else:
            self.ins("FORMA_PAGTO", [f[:2] for f in formas], ["CODIGO", "DESCRICAO"])
        self.ins("BANDEIRA", [(1, "VISA"), (2, "MASTERCARD"), (3, "ELO"), (4, "AMEX"), (5, "HIPERCARD")],
                 ["NUMERO", "DESCRICAO"])
        self.ins("PARCELAS", [(i, f"{i}X") for i in range(1, 7)], ["NUMERO", "DESCRICAO"])
        cartoes = [(1, 2.5, "VISA CRÉDITO", 30, 1, 1, "S", "S"), (2, 2.5, "MASTER CRÉDITO", 30, 2, 1, "S", "S"),
                   (3, 1.2, "VISA DÉBITO", 1, 1, 1, "N", "S"), (4, 1.2, "MASTER DÉBITO", 1, 2, 1, "N", "S"),
                   (5, 3.1, "ELO CRÉDITO", 30, 3, 1, "S", "S"), (6, 3.5, "AMEX CRÉDITO", 30, 4, 1, "S", "N")]
        self.ins("CARTAO", cartoes, ["CODIGO", "DESCONTO", "DESCRICAO", "PRAZO", "BANDEIRA", "CONTA", "PARC", "ATIVO"])
        cp = [(c[0], p) for c in cartoes for p in (range(1, 7) if c[6] == "S" else (1,))]
        self.ins("CARTAO_PARCELAS", cp, ["CODIGO", "PARCELA"])

    # --- catalogue ---------------------------------------------------------------------------------
    def catalogo(self):
        cores = [(COR_SEM, "SEM COR", "000", 0, "#FFFFFF", self.dia())]
        cores += [(i, n, c, t, h, self.dia()) for i, (n, c, t, h) in enumerate(nomes.CORES, 1)]
        self.ins("CORES", cores, ["NUMERO", "NOME", "COD_COR", "TOM", "COR_HTML", "DATA_ALT_REG"])
        self.html = {c[0]: c[4] for c in cores}
        n_cores = len(nomes.CORES)
        prods, cp, tp, fotos_extra, fotos_cor, promo, antigos = [], [], [], [], [], [], []
        for i in range(self.n_prod):
            peca = nomes.PECAS[i % len(nomes.PECAS)]
            classe, forma, modelos, tamanhos, unidade, base = peca
            grade = i < self.n_grade or (self.ed == "N" and i % 9 == 0 and i < self.n_prod // 2)
            if self.ed != "N":
                grade = False   # these editions sell by plain quantity
            codigo = str(10000 + i) if self.n_prod < 90000 else str(100000 + i)
            nome = f"{self.r.choice(modelos)} {self.r.choice(nomes.MATERIAIS)}"[:50]
            preco = round(base * self.r.uniform(0.8, 1.4), 1) - 0.1
            lj = round(preco * 1.6, 1) - 0.1
            data_cad = self.dia(700, 30)
            alt = self.dia(20) if self.r.random() < 0.15 else data_cad + datetime.timedelta(days=self.r.randint(0, 25))
            if alt > self.hoje:
                alt = self.hoje
            tipo_preco = "2" if grade and len(tamanhos) > 3 and self.r.random() < 0.3 else "1"
            inativo = "S" if self.r.random() < 0.02 else "N"
            if grade and i == 0:
                escolha = [1, 2, 3]   # the reservation demo's product: white, black, navy
                tams = tamanhos
            elif grade:
                escolha = sorted(self.r.sample(range(1, n_cores + 1), self.r.randint(2, 4)))
                tams = tamanhos
            else:
                escolha = [COR_SEM]
                tams = (TAM_SEM,)
            cor_foto = escolha[0] if escolha[0] != COR_SEM else self.r.randint(1, n_cores)
            modelo = f"{forma}_{self.html[cor_foto][1:].lower()}"
            tem_foto = self.r.random() < 0.85 and modelo in self.md5
            pasta = self._pasta(classe)
            if tem_foto:
                self.fotos.append((f"{pasta}/{codigo}.jpg", modelo + ".jpg"))
                self.fotos.append((f"{pasta}/{codigo}_mini.jpg", modelo + "_mini.jpg"))
            cod_barra = ean13("789" + f"{self.r.randint(100, 999)}" + f"{i:06d}")[:13] if not grade or \
                self.r.random() < 0.3 else None
            linha = [codigo, cod_barra, nome, unidade, preco, lj, inativo, alt, self.classes[classe],
                     self.r.choice(self.grupos), data_cad, self.md5.get(modelo) if tem_foto else None, tipo_preco,
                     f"G{int(codigo):09d}", f"RUA {self.r.randint(1, 20)} PRAT {self.r.randint(1, 9)}",
                     "N", None, round(self.r.uniform(0.1, 1.2), 3)]
            if self.r.random() < 0.05:
                linha[15], linha[16] = "S", float(self.r.choice((5, 10, 15, 20)))
            prods.append(linha)
            self.produtos.append((codigo, classe, grade, escolha, tams, preco))
            for c in escolha:
                cp.append((codigo, c, alt))
            for a, t in enumerate(tams, 1):
                fator = 1 + (0.1 * (a - 1) if tipo_preco == "2" else 0)
                tp.append((codigo, a, t, round(preco * fator, 2), round(lj * fator, 2),
                           ("TAM. ÚNICO" if t in (TAM_SEM, "U") else None), alt))
            if grade and tem_foto:
                for n in range(1, self.r.randint(1, 3) + 1):
                    c = self.r.choice(escolha)
                    t = self.r.choice(tams)
                    fotos_extra.append((codigo, n, t, c))
                    self.fotos.append((f"{pasta}/{codigo}_{t}_{c}_{n}.jpg",
                                       f"{forma}_{self.html[c][1:].lower()}.jpg"))
                for c in escolha:
                    if f"{forma}_{self.html[c][1:].lower()}" in self.md5:
                        fotos_cor.append((codigo, c))
                        self.fotos.append((f"{pasta}/{codigo}_cor_{c}.jpg", f"{forma}_{self.html[c][1:].lower()}.jpg"))
            if grade and self.r.random() < 0.1:
                for k, t in enumerate(tams, 1):
                    antigos.append((codigo, k, t, t, alt))
            if self.ed == "S" and self.r.random() < 0.08:
                ini = self.dia(20)
                promo.append((len(promo) + 1, codigo, ini, preco, round(preco * 0.85, 2), ini,
                              ini + datetime.timedelta(days=30), "S", "S", 1, "N", ini))
        cols = ["CODIGO", "COD_BARRA", "NOME", "UNIDADE", "PRECO_VENDA", "PRECO_VENDA_LJ", "INATIVO", "DATA_ALT_REG",
                "CLASSIFICACAO", "GRUPO", "DATA_CAD", "MD5_FOTO", "TIPO_PRECO", "ID_GLOBAL", "LOCALIZACAO", "PROMOCAO",
                "DESCONTO_AUTO", "PESO"]
        self.ins("PRODUTOS", prods, cols)
        self.ins("CORES_PROD", cp, ["COD_PROD", "COD_COR", "DATA_ALT_REG"])
        self.ins("TAMANHO_PROD", tp, ["COD_PROD", "AUTOINC", "TAMANHO", "PRECO_VENDA", "PRECO_VENDA_LJ", "DETALHE",
                                      "DATA_ALT_REG"])
        self.ins("PRODUTOS_FOTOS", fotos_extra, ["COD_PROD", "NUMERO", "TAMANHO", "COR"])
        self.ins("PRODUTOS_FOTOS_COR", fotos_cor, ["COD_PROD", "COR"])
        self.ins("TAMANHO_ANTIGOS", antigos, ["COD_PROD", "CODIGO", "TAMANHO", "TAMANHO2", "DATA_ALT_REG"])
        self.ins("PROMOCAO", promo, ["AUTOINC", "COD_PROD", "DATA", "PRECO_ORIGINAL", "PRECO_PROMOCAO", "DATA_INICIAL",
                                    "DATA_FINAL", "INICIO_AUTO", "FINAL_AUTO", "STATUS", "DELETADO", "DATA_ALT_REG"])
        # Stock, production and barcodes, derived inside the database from colours and sizes.
        self.sql.append(
            "INSERT INTO ESTOQUE_DETALHADO (COD_PROD, COR, TAMANHO, QUANT, DATA_ALT_REG) "
            "SELECT C.COD_PROD, C.COD_COR, T.TAMANHO, "
            "CASE WHEN MOD(ABS(HASH(C.COD_PROD || '/' || C.COD_COR || '/' || T.TAMANHO)), 11) = 0 THEN 0 "
            "ELSE MOD(ABS(HASH(C.COD_PROD || '|' || C.COD_COR || '|' || T.TAMANHO)), 80) + 1 END, P.DATA_ALT_REG "
            "FROM CORES_PROD C JOIN TAMANHO_PROD T ON T.COD_PROD = C.COD_PROD JOIN PRODUTOS P ON P.CODIGO = C.COD_PROD;")
        self.sql.append(
            "INSERT INTO ESTOQUE_PRODUCAO (COD_PROD, COR, TAMANHO, QUANT) "
            "SELECT E.COD_PROD, E.COR, E.TAMANHO, MOD(ABS(HASH(E.COD_PROD || 'op' || E.COR || E.TAMANHO)), 40) + 10 "
            "FROM ESTOQUE_DETALHADO E WHERE MOD(ABS(HASH(E.COD_PROD || E.TAMANHO || E.COR)), 7) = 0 AND E.COR <> 0;")
        # EAN-13 "78" + 10 digits G = product code, colour and size position; the check digit is
        # computed from G's digits in SQL (weights 1,3,1,... from the left: "7" 1, "8" 3, then G's
        # digits from 10^9 down). AUTOINC = colour * 100 + size position, unique in the product.
        g = "(CAST(C.COD_PROD AS BIGINT) * 10000 + C.COD_COR * 100 + T.AUTOINC)"
        soma = "7 + 24 + " + " + ".join(
            f"{1 if k % 2 == 0 else 3} * MOD({g} / {10 ** (9 - k)}, 10)" for k in range(10))
        self.sql.append(
            "INSERT INTO CODIGO_BARRA_PROD (COD_PROD, AUTOINC, COD_COR, CODIGO_COR, TAMANHO, COD_BARRA, UNIDADE, FLAG, "
            "ENVIA_FISCAL, EAN, DATA_ALT_REG) "
            "SELECT C.COD_PROD, C.COD_COR * 100 + T.AUTOINC, C.COD_COR, K.COD_COR, T.TAMANHO, "
            f"'78' || LPAD({g}, 10, '0') || MOD(10 - MOD({soma}, 10), 10), P.UNIDADE, 'N', 'S', 'S', P.DATA_ALT_REG "
            "FROM CORES_PROD C JOIN TAMANHO_PROD T ON T.COD_PROD = C.COD_PROD JOIN PRODUTOS P ON P.CODIGO = C.COD_PROD "
            "JOIN CORES K ON K.NUMERO = C.COD_COR;")
        # Old codes: a second barcode, in the old numbering, for one product in ten.
        self.sql.append(
            "INSERT INTO CODIGO_BARRA_PROD (COD_PROD, AUTOINC, COD_COR, CODIGO_COR, TAMANHO, COD_BARRA, UNIDADE, FLAG, "
            "ENVIA_FISCAL, EAN, DATA_ALT_REG) "
            "SELECT B.COD_PROD, B.AUTOINC + 100000, B.COD_COR, B.CODIGO_COR, B.TAMANHO, "
            "B.COD_PROD || LPAD(B.COD_COR, 3, '0') || B.TAMANHO, B.UNIDADE, 'A', 'N', 'N', B.DATA_ALT_REG "
            "FROM CODIGO_BARRA_PROD B WHERE MOD(CAST(B.COD_PROD AS INTEGER), 10) = 3;")
        # The product of the reservation demo: few units of one colour and size.
        self.demo = next((p for p in self.produtos if p[2] and p[1] == "CAMISETA"), None)
        if self.demo:
            cod, _, _, cores_d, tams_d, _ = self.demo
            self.sql.append(f"UPDATE PRODUTOS SET NOME = 'CAMISETA DEMONSTRAÇÃO RESERVA', INATIVO = 'N' "
                            f"WHERE CODIGO = {q(cod)};")
            self.sql.append(f"UPDATE ESTOQUE_DETALHADO SET QUANT = 3 WHERE COD_PROD = {q(cod)} "
                            f"AND COR = {cores_d[0]} AND TAMANHO = {q(tams_d[1])};")
            self.sql.append(f"DELETE FROM ESTOQUE_PRODUCAO WHERE COD_PROD = {q(cod)};")

    @staticmethod
    def _pasta(classe):
        for c in '*|\\:"<>?/':
            classe = classe.replace(c, "_")
        return classe

    # --- customers ---------------------------------------------------------------------------
    def clientes(self):
        linhas = []
        self.cods_cli = []
        for i in range(1, self.n_cli + 1):
            e = self.endereco()
            empresa_pj = self.r.random() < 0.7
            if empresa_pj:
                loja = f"{self.r.choice(nomes.RAMOS)} {self.r.choice(nomes.NOMES_LOJA)}"
                nome = f"{loja} {self.r.choice(nomes.SUFIXOS)}"[:50]
                doc, fant, ie = self.cnpj(), loja[:50], str(self.r.randint(10 ** 8, 10 ** 9 - 1))
            else:
                nome, doc, fant, ie = self.pessoa(), self.cpf(), None, f"{self.r.randint(10, 99)}.{self.r.randint(100, 999)}.{self.r.randint(100, 999)}-{self.r.randint(0, 9)}"
            cad = self.dia(900, 10)
            alt = self.dia(15) if self.r.random() < 0.1 else cad
            bloq = self.r.random() < 0.03
            linhas.append((i, nome, fant, doc, ie, e["endereco"], e["numero"], None, e["bairro"], e["cep"],
                           e["cidade"], e["uf"], f"compras{i}@cliente-demo.com.br", None, self.fone(),
                           self.fone(True), "S" if empresa_pj else "N", 1, "S", self.r.randint(1, 5),
                           self.r.randint(1, 6), self.r.randint(1, 7), self.r.choice((1, 3, 7)),
                           self.r.choice(("A", "V")), 1, alt, cad, "S" if bloq else "N",
                           "LIMITE DE CRÉDITO EXCEDIDO" if bloq else None,
                           float(self.r.choice((0, 0, 0, 2, 5))), "".join(c for c in doc if c.isdigit())))
            self.cods_cli.append(i)
        self.ins("CLIENTES", linhas, ["CODIGO", "NOME", "FANTASIA", "CNPJ_CPF", "INSC_RG", "ENDERECO", "NUMERO",
                                      "COMPL", "BAIRRO", "CEP", "CIDADE", "UF", "EMAIL", "DATA_NASC", "TELEFONE",
                                      "CELULAR", "SIMPLES_NACIONAL", "FUNC_CADASTRO", "MALA_DIRETA", "COD_PRAZO",
                                      "COD_TRANSP", "GUIA", "FORMA", "OPCAO_PRECO", "TIPO_CAD", "DATA_ALT_REG",
                                      "DATA_CAD", "BLOQUEADO", "MOTIVO", "DESCONTO_ITENS", "DOC_DIGITOS"])
        self.sql.append(f"ALTER SEQUENCE GEN_CLIENTE RESTART WITH {self.n_cli};")

    # --- order history --------------------------------------------------------------------------
    def historico(self):
        peds, itens, cores, nfes, nfe_dem = [], [], [], [], []
        vendiveis = [p for p in self.produtos if p is not self.demo]
        for n in range(1, self.n_ped + 1):
            data = self.dia(120)
            idade = (self.hoje - data).days
            status = 1 if idade < 20 and self.r.random() < 0.6 else (2 if idade < 30 and self.r.random() < 0.3 else
                                                                     (4 if self.r.random() < 0.05 else 3))
            guia = self.r.randint(1, 8)
            vend = 1 if self.r.random() < 0.5 else self.r.randint(2, 4)
            cli = self.r.choice(self.cods_cli)
            escolhidos = self.r.sample(vendiveis, min(len(vendiveis), self.r.randint(1, 6)))
            total = 0.0
            for codigo, _classe, grade, escolha, tams, preco in escolhidos:
                cs = self.r.sample(escolha, min(len(escolha), self.r.randint(1, 2)))
                for a, t in enumerate(tams, 1):
                    if grade and self.r.random() < 0.4:
                        continue
                    q_tam = 0
                    for c in cs:
                        qt = self.r.randint(1, 6)
                        q_tam += qt
                        cores.append((n, codigo, c, t, a, qt, "B" if status == 3 else "N"))
                    if q_tam:
                        itens.append((n, codigo, t, a, float(q_tam), float(preco), float(round(preco * 1.05, 2)),
                                      0.0, 0.0, None))
                        total += q_tam * preco
            desc = float(self.r.choice((0, 0, 0, 5, 10)))
            frete = float(self.r.choice((0, 0, 25, 40)))
            peds.append((n, data, round(total, 2), data + datetime.timedelta(days=15), cli, None,
                         self.r.randint(1, 5), "A", guia, 9 if frete == 0 else 1, 1, vend, self.r.randint(1, 6),
                         self.r.choice((1, 3, 7)), data, None, 1, desc, frete, None, status,
                         "S" if self.r.random() < 0.05 else "N", "S" if status == 3 else "N", 1, "1", "B"))
            if self.ed == "S" and status == 3:
                nfes.append((1, 5000 + n, "1", data + datetime.timedelta(days=3), n if n % 2 else None, "N"))
                if n % 2 == 0:
                    nfe_dem.append((1, 5000 + n, "1", n))
        self.ins("PEDIDO", peds, ["NUMERO", "DATA", "VALOR", "DATA_ENTR", "COD_CLI", "OBS_PED", "COD_PRAZO",
                                  "OPCAO_PRECO", "GUIA", "FRETE", "COD_DIG", "COD_VEND", "COD_TRANSP", "FORMA_PAGTO",
                                  "DATA_ALT_REG", "IMEI", "CLASSIF_PED", "DESCONTO", "VALOR_FRETE", "APLICATIVO",
                                  "STATUS", "FLAG_FEIRA", "ENTREGUE", "FILIAL", "SERIE", "ORIGEM"])
        self.ins("ITENS_PEDIDO", itens, ["NUMERO", "COD_PROD", "TAMANHO", "AUTOINC_TAM", "QUANT_PED", "PRECO",
                                         "PRECO_BRUTO", "VALOR_IPI", "VALOR_ICMS_SUBST", "OBS"])
        if self.ed == "N":
            self.ins("CORES_PEDIDO", cores, ["NUMERO", "COD_PROD", "COD_COR", "TAMANHO", "AUTOINC_TAM", "QUANT",
                                             "BAIXADO"])
        self.ins("NFE", nfes, ["FILIAL", "NF", "SERIE", "DATA", "ORC", "CANC"])
        self.ins("NFE_NUM_PED_DEMAIS", nfe_dem, ["FILIAL", "NF", "SERIE", "NUMERO"])
        self.sql.append(f"ALTER SEQUENCE GEN_PEDIDO RESTART WITH {self.n_ped + 1000};")
        # Open orders must fit in the stock: raise the stock rows they would overdraw.
        self.sql.append(
            "UPDATE ESTOQUE_DETALHADO E SET QUANT = E.QUANT + (SELECT SUM(A.QUANT) FROM ITENS_PEDIDO_PENDENTE A "
            "WHERE A.COD_PROD = E.COD_PROD AND A.COD_COR = E.COR AND A.TAMANHO = E.TAMANHO) "
            "WHERE EXISTS (SELECT 1 FROM ITENS_PEDIDO_PENDENTE A WHERE A.COD_PROD = E.COD_PROD "
            "AND A.COD_COR = E.COR AND A.TAMANHO = E.TAMANHO);")
