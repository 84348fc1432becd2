// The receipt of a saved order, line by line, for a table of orders: an order sent to the back
// office with its representative and colours, a direct sale paid on the spot for a customer
// registered on the device, long names and observations cut at 57 columns, and an order that does
// not exist. Each expected line ends with "|" so that trailing blanks can be seen; the mark is
// not part of the receipt.

#include "documents/Recibo.h"

#include "common/Clock.h"
#include "order/OrderFixture.h"

#include <QStringList>

namespace vendas::teste_pedido {
namespace {

using namespace Qt::StringLiterals;

// clang-format off
const QStringList kPedido {
    u"            ** DOCUMENTO SEM VALOR FISCAL **             |"_s,
    u" |"_s,
    u"                  PEDIDO DE VENDA                  |"_s,
    u"---------------------------------------------------------|"_s,
    u"PEDIDO NRO..: 000315             NUM.PED.DISP: 000010|"_s,
    u"DATA/EMISSAO: 09/05/2024         DATA/ENTREGA: 20/05/2024|"_s,
    u"DATA/IMPRESS: 10/05/2024         HORA/IMPRESS: 14:07|"_s,
    u"CLIENTE: |"_s,
    u"  CODIGO  : 2-CONFECÇÕES ALFA LTDA                       |"_s,
    u"  ENDERECO: RUA DAS FLORES, 120 SALA 3                   |"_s,
    u"  BAIRRO  : CENTRO                         CEP: 01234-567|"_s,
    u"  CIDADE  : SÃO PAULO                              UF: SP|"_s,
    u"  EMAIL   : compras@alfa.com.br                          |"_s,
    u"  CNPJ/CPF: 11.222.333/0001-81     IE/RG: 123.456.789.110|"_s,
    u"  TELEFONE: (11) 3333-4444                |"_s,
    u"FORMA.PAGTO : 30/60/90 DIAS           FRETE: 1-Destinatar|"_s,
    u"REPRESENT...: 000007-MARIA REPRESENTAÇÕES LTDA           |"_s,
    u"                                                         |"_s,
    u"OPCAO DE PREÇO: *ATACADO*|"_s,
    u"---------------------------------------------------------|"_s,
    u"PRODUTO                                                  |"_s,
    u" TAM                   QT.PED       UNITARIO        TOTAL|"_s,
    u"---------------------------------------------------------|"_s,
    u"1001-CAMISA POLO PIQUET                                  |"_s,
    u"  M                         3          10,50       31,500|"_s,
    u"  Cor: AZ-AZUL          1|"_s,
    u"       VM-VERM          2|"_s,
    u"4004-VESTIDO LONGO ESTAMPADO FLORAL COM ALÇAS E BOTÕES ½P|"_s,
    u"  G                         1       1.234,50    1.234,500|"_s,
    u"---------------------------------------------------------|"_s,
    u"QTD.ITENS: 2      QTD.PED:      4   VLR.PED:     1.234,56|"_s,
    u"               DESC.:  10,00%  VLR.DESCONTO:       123,46|"_s,
    u"                                  VLR.FRETE:        12,50|"_s,
    u"                                         ----------------|"_s,
    u"                                  TOT.GERAL:     1.123,60|"_s,
    u" |"_s,
    u"Obs.: ENTREGAR PELA MANHÃ                                |"_s,
    u"      LIGAR ANTES                                        |"_s,
};

// Receipt of order 11. tipo V with recebimento S selects the title with RECEBIDO, and the null
// number prints as A ENVIAR. As the status is I, cod_cli 2 is taken as a cliente_id, and since
// that customer has no codigo the CODIGO row carries the name alone. The house number 0 is not
// printed, and with no guia given the REPRESENT row is left out, not blank. "Observação: " takes
// 12 columns and leaves 45, so the 100 characters are cut into pieces of 45, 45 and 10, even
// inside a word.
const QStringList kVenda {
    u"            ** DOCUMENTO SEM VALOR FISCAL **             |"_s,
    u" |"_s,
    u"           ORCAMENTO DE VENDA - RECEBIDO           |"_s,
    u"---------------------------------------------------------|"_s,
    u"PEDIDO NRO..: A ENVIAR           NUM.PED.DISP: 000011|"_s,
    u"DATA/EMISSAO: 09/05/2024         DATA/ENTREGA: |"_s,
    u"DATA/IMPRESS: 10/05/2024         HORA/IMPRESS: 14:07|"_s,
    u"CLIENTE: |"_s,
    u"  CODIGO  : JOSÉ ANTÔNIO                                 |"_s,
    u"  ENDERECO: AV. BRASIL                                   |"_s,
    u"  BAIRRO  : JARDIM                                   CEP:|"_s,
    u"  CIDADE  : CAMPINAS                               UF: SP|"_s,
    u"  EMAIL   :                                              |"_s,
    u"  CNPJ/CPF: 123.456.789-09                         IE/RG:|"_s,
    u"  TELEFONE:                               |"_s,
    u"FORMA.PAGTO :                            FRETE: -Emitente|"_s,
    u"                                                         |"_s,
    u"OPCAO DE PREÇO: *VAREJO*|"_s,
    u"---------------------------------------------------------|"_s,
    u"PRODUTO                                                  |"_s,
    u" TAM                   QT.PED       UNITARIO        TOTAL|"_s,
    u"---------------------------------------------------------|"_s,
    u"2002-MEIA SOQUETE                                        |"_s,
    u"  UN                      2,5           4,00       10,000|"_s,
    u"Observação: CAMISETA COM ESTAMPA NAS COSTAS - ENTREGAR EM|"_s,
    u"Observação: BALADA, CAIXAS SEPARADAS POR TAMANHO/COR; ETI|"_s,
    u"Observação: QUETA NOXX|"_s,
    u"---------------------------------------------------------|"_s,
    u"QTD.ITENS: 1      QTD.PED:    2,5   VLR.PED:        10,00|"_s,
    u"               DESC.:   0,00%  VLR.DESCONTO:         0,00|"_s,
    u"                                  VLR.FRETE:         0,00|"_s,
    u"                                         ----------------|"_s,
    u"                                  TOT.GERAL:        10,00|"_s,
    u" |"_s,
    u"Obs.: |"_s,
};

// Receipt of order 12, where long texts are treated differently: the customer name and the first
// observation line lose what passes column 57, but the product name continues on a second, padded
// row. The empty observation line still takes a row, and lines after the first are indented six
// columns, the width of "Obs.: ". opcao_preco X prints no price option row. VLR.PED is the stored
// 39,99 and not the item's 39,996; 2.5 percent of it is 0.99975, shown as 1,00, which leaves
// 38,99.
const QStringList kLongos {
    u"            ** DOCUMENTO SEM VALOR FISCAL **             |"_s,
    u" |"_s,
    u"                  PEDIDO DE VENDA                  |"_s,
    u"---------------------------------------------------------|"_s,
    u"PEDIDO NRO..: 000007             NUM.PED.DISP: 000012|"_s,
    u"DATA/EMISSAO: 01/02/2024         DATA/ENTREGA: |"_s,
    u"DATA/IMPRESS: 10/05/2024         HORA/IMPRESS: 14:07|"_s,
    u"CLIENTE: |"_s,
    u"  CODIGO  : 5-MAGAZINE DAS CRIANÇAS E BEBÊS COMÉRCIO DE R|"_s,
    u"  ENDERECO:                                              |"_s,
    u"  BAIRRO  :                                          CEP:|"_s,
    u"  CIDADE  : RECIFE                                 UF: PE|"_s,
    u"  EMAIL   :                                              |"_s,
    u"  CNPJ/CPF:                                        IE/RG:|"_s,
    u"  TELEFONE:                               |"_s,
    u"FORMA.PAGTO : 30/60/90 DIAS            FRETE: 9-Sem Frete|"_s,
    u"                                                         |"_s,
    u"---------------------------------------------------------|"_s,
    u"PRODUTO                                                  |"_s,
    u" TAM                   QT.PED       UNITARIO        TOTAL|"_s,
    u"---------------------------------------------------------|"_s,
    u"3003-CALÇA JEANS FEMININA CINTURA ALTA COM ELASTANO Nº 12|"_s,
    u"A                                                        |"_s,
    u"  P                        12          3,333       39,996|"_s,
    u"Observação:   ENTREGA RÁPIDA|"_s,
    u"  Cor: AZ-AZUL         12|"_s,
    u"---------------------------------------------------------|"_s,
    u"QTD.ITENS: 1      QTD.PED:     12   VLR.PED:        39,99|"_s,
    u"               DESC.:   2,50%  VLR.DESCONTO:         1,00|"_s,
    u"                                  VLR.FRETE:         0,00|"_s,
    u"                                         ----------------|"_s,
    u"                                  TOT.GERAL:        38,99|"_s,
    u" |"_s,
    u"Obs.: ENTREGA AGENDADA COM O SR. JOÃO NA PORTARIA DOS FUN|"_s,
    u"                                                         |"_s,
    u"      ½ DÚZIA POR CAIXA º                                |"_s,
};

// Receipt for an id without an order: labels and rulers stay, amounts become zero and no product
// rows appear. The absent issue date is not padded, so DATA/ENTREGA moves ten columns to the left,
// whereas the customer rows keep their full width.
const QStringList kAusente {
    u"            ** DOCUMENTO SEM VALOR FISCAL **             |"_s,
    u" |"_s,
    u"                  PEDIDO DE VENDA                  |"_s,
    u"---------------------------------------------------------|"_s,
    u"PEDIDO NRO..: A ENVIAR           NUM.PED.DISP: 000000|"_s,
    u"DATA/EMISSAO:          DATA/ENTREGA: |"_s,
    u"DATA/IMPRESS: 10/05/2024         HORA/IMPRESS: 14:07|"_s,
    u"CLIENTE: |"_s,
    u"  CODIGO  :                                              |"_s,
    u"  ENDERECO:                                              |"_s,
    u"  BAIRRO  :                                          CEP:|"_s,
    u"  CIDADE  :                                           UF:|"_s,
    u"  EMAIL   :                                              |"_s,
    u"  CNPJ/CPF:                                        IE/RG:|"_s,
    u"  TELEFONE:                               |"_s,
    u"FORMA.PAGTO :                            FRETE: -Emitente|"_s,
    u"                                                         |"_s,
    u"---------------------------------------------------------|"_s,
    u"PRODUTO                                                  |"_s,
    u" TAM                   QT.PED       UNITARIO        TOTAL|"_s,
    u"---------------------------------------------------------|"_s,
    u"---------------------------------------------------------|"_s,
    u"QTD.ITENS: 0      QTD.PED:      0   VLR.PED:         0,00|"_s,
    u"               DESC.:   0,00%  VLR.DESCONTO:         0,00|"_s,
    u"                                  VLR.FRETE:         0,00|"_s,
    u"                                         ----------------|"_s,
    u"                                  TOT.GERAL:         0,00|"_s,
    u" |"_s,
    u"Obs.: |"_s,
};
// clang-format on

class ReciboTest : public BancoPedido {
protected:
    // Stores the three orders behind the expected lists: 10 for kPedido, 11 for kVenda and 12 for
    // kLongos. kAusente relies on 999 staying unused as an order id. A value changed here has to
    // be changed in the matching list as well, since the expected rows are written out by hand.
    void SetUp() override
    {
        BancoPedido::SetUp();
        // DATA/IMPRESS and HORA/IMPRESS show the time of printing, so the clock is fixed to keep
        // those rows equal from run to run. 14:07:33 prints as 14:07, without the seconds.
        Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(14, 7, 33)));
        // Customer 2 of the back office and, under local id 2, a customer registered on the device
        // and not sent yet: which one a receipt shows depends on the order's state.
        Sql(dm.db,
            u"insert into clientes (cliente_id, codigo, nome, endereco, numero, compl, bairro, cep, cidade, "
            u"uf,"
            " email, cnpj_cpf, insc_rg, telefone, func_cadastro, mala_direta, status) values"
            " (1, 2, 'CONFECÇÕES ALFA LTDA', 'RUA DAS FLORES', 120, 'SALA 3', 'CENTRO', '01234-567',"
            " 'SÃO PAULO', 'SP', 'compras@alfa.com.br', '11.222.333/0001-81', '123.456.789.110',"
            " '(11) 3333-4444', 1, 'N', 'S'),"
            " (2, null, 'JOSÉ ANTÔNIO', 'AV. BRASIL', 0, null, 'JARDIM', null, 'CAMPINAS', 'SP', null,"
            " '123.456.789-09', null, null, 1, 'N', 'I'),"
            " (3, 5, 'MAGAZINE DAS CRIANÇAS E BEBÊS COMÉRCIO DE ROUPAS LTDA', null, null, null, null, null,"
            " 'RECIFE', 'PE', null, null, null, null, 1, 'N', 'S')"_s);
        // Orders 10 and 12 reach this row through cod_prazo = 3; order 11 sets none and its
        // FORMA.PAGTO stays blank.
        Sql(dm.db, u"insert into prazo (codigo, descricao, tipo) values (3, '30/60/90 DIAS', 0)"_s);
        // Used by order 10 through guia = 7; the receipt pads the code to six digits in front of
        // the name.
        Sql(dm.db,
            u"insert into guias (codigo, nome, cidade, uf, comissao) values"
            " (7, 'MARIA REPRESENTAÇÕES LTDA', 'RECIFE', 'PE', 0)"_s);
        InsereProduto(dm.db, Produto(u"1001"_s, u"CAMISA POLO PIQUET"_s));
        InsereProduto(dm.db, Produto(u"2002"_s, u"MEIA SOQUETE"_s));
        // The name has 53 characters and "3003-" adds five: 58 in all, one more than a row holds,
        // so the final A moves to a second row.
        InsereProduto(dm.db, Produto(u"3003"_s, u"CALÇA JEANS FEMININA CINTURA ALTA COM ELASTANO Nº 12A"_s));
        // Code, dash and name fill exactly 57 columns, the longest product text that needs no
        // second row.
        InsereProduto(dm.db, Produto(u"4004"_s, u"VESTIDO LONGO ESTAMPADO FLORAL COM ALÇAS E BOTÕES ½P"_s));
        InsereCor(dm.db, 1, u"AZUL"_s, u"AZ"_s);
        // On the receipt this becomes VM-VERM: the name is cut to four letters, while AZUL fits
        // whole.
        InsereCor(dm.db, 2, u"VERMELHO"_s, u"VM"_s);
        // Items sold in colour 999 do have a colour row in the database, yet the receipt prints no
        // Cor row for them.
        InsereCor(dm.db, 999, u"SEM COR"_s, u"SC"_s);

        // Sent order 10: two colours of one product, a product name of exactly 57 characters sold
        // in a real size with the placeholder colour.
        Pedido(10,
            u"numero = 315, status = 'S', tipo = 'P', cod_cli = 2, cod_prazo = 3, guia = 7, frete = 1,"
            " opcao_preco = 'A', valor = 1234.56, desconto = 10, valor_frete = 12.5,"
            " data = '2024-05-09', data_entr = '2024-05-20',"
            " obs_ped = 'ENTREGAR PELA MANHÃ' || char(13) || char(10) || 'LIGAR ANTES'"_s);
        // Colours 1 and 2 match the quantity 3, and 3 x 10.5 prints as 31,500. With the next item
        // the goods come to 1266, yet VLR.PED shows the stored valor, 1.234,56. Ten percent of
        // that is 123,46, and 1234.56 - 123.46 + 12.50 gives the final 1.123,60.
        Linha(10, u"1001"_s, u"M"_s, 3, 10.5, {}, { { 1, 1 }, { 2, 2 } });
        // This completes two items and 3 + 1 = 4 pieces, the figures of the QTD.ITENS row; the 5
        // pieces of product 9999 added next count in neither.
        Linha(10, u"4004"_s, u"G"_s, 1, 1234.5, {}, { { 999, 1 } });
        // A line whose product is no longer in the catalogue is left out.
        Sql(dm.db,
            u"insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam)"
            " values (10, '9999', 'M', 5, 1, 1)"_s);

        // Direct sale 11, paid on the spot, not sent, for the customer registered on the device;
        // a product sold without colour and size and an item observation of 100 characters.
        Pedido(11,
            u"numero = null, status = 'I', tipo = 'V', recebimento = 'S', cod_cli = 2,"
            " opcao_preco = 'V', valor = 10, desconto = 0, data = '2024-05-09'"_s);
        // A fractional quantity prints with its decimals, 2,5, where whole ones have none; the
        // total 2.5 x 4 prints as 10,000.
        Linha(11, u"2002"_s, u"UN"_s, 2.5, 4,
            u"CAMISETA COM ESTAMPA NAS COSTAS - ENTREGAR EMBALADA, CAIXAS SEPARADAS POR TAMANHO/COR; ETIQUETA NOXX"_s,
            { { 999, 2.5 } });

        // Order 12: a product line of 58 characters, a long customer name, an unknown price option,
        // an observation of three lines (one too long, one empty).
        Pedido(12,
            u"numero = 7, status = 'S', tipo = null, cod_cli = 5, cod_prazo = 3, frete = 9,"
            " opcao_preco = 'X', valor = 39.99, desconto = 2.5, valor_frete = 0, data = '2024-02-01',"
            " obs_ped = 'ENTREGA AGENDADA COM O SR. JOÃO NA PORTARIA DOS FUNDOS DO GALPÃO 3'"
            " || char(13) || char(10) || char(10) || '½ DÚZIA POR CAIXA º'"_s);
        // The two leading blanks of the observation are kept, which gives three blanks after the
        // colon. The price keeps its third decimal, 3,333, where 10.5 is filled up to 10,50.
        Linha(12, u"3003"_s, u"P"_s, 12, 3.333, u"  ENTREGA RÁPIDA"_s, { { 1, 12 } });
    }

    // Adds an order in two steps: a bare row with the id, then an update with the caller's
    // assignments. valores is pasted into the SQL as it stands, so it must be a complete list of
    // column = value pairs with its own quotes; only the id is bound. Columns it does not name
    // keep what the insert left, such as frete in order 11, printed as -Emitente.
    void Pedido(int id, const QString& valores)
    {
        Sql(dm.db, u"insert into pedidos (pedido_id, data) values (:id, '2024-01-01')"_s,
            { { u"id"_s, id } });
        Sql(dm.db, u"update pedidos set "_s + valores + u" where pedido_id = :id"_s, { { u"id"_s, id } });
    }

    // Adds one item row and, for each pair in cores, one colour row made of colour code and
    // quantity. Both kinds share order, product, size and autoinc_tam 1. Nothing here compares the
    // colour quantities with quant, so the caller has to make them add up. An empty QVariant as
    // obs is stored as null and leaves the item without an Observação row.
    void Linha(int pedido, const QString& produto, const QString& tamanho, double quant, double preco,
        const QVariant& obs, const QList<QPair<int, double>>& cores)
    {
        Sql(dm.db,
            u"insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam, obs)"
            " values (:p, :c, :t, :q, :pr, 1, :o)"_s,
            { { u"p"_s, pedido }, { u"c"_s, produto }, { u"t"_s, tamanho }, { u"q"_s, quant },
                { u"pr"_s, preco }, { u"o"_s, obs } });
        for (const auto& [cor, q] : cores)
            Sql(dm.db,
                u"insert into pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant, autoinc_tam)"
                " values (:p, :c, :cor, :t, :q, 1)"_s,
                { { u"p"_s, pedido }, { u"c"_s, produto }, { u"cor"_s, cor }, { u"t"_s, tamanho },
                    { u"q"_s, q } });
    }
};

// Takes every case through the same path: build the text, split it into rows, strip the end marks
// from the expected rows and compare by position. A differing row does not stop the comparison,
// but a failed build ends the test and the later cases do not run.
TEST_F(ReciboTest, ReciboLinhaALinha)
{
    struct Caso {
        const char* nome;
        int pedido;
        // Points to one of the lists above, which live as long as the program, so the case owns
        // nothing.
        const QStringList* linhas;
    };
    const Caso casos[] = {
        { "pedido enviado com representante e cores -> cliente pelo código, frete cortado", 10, &kPedido },
        { "venda recebida de cliente local -> A ENVIAR, cliente pelo id local, sem cores", 11, &kVenda },
        { "nomes e observações longos -> cortados em 57 colunas", 12, &kLongos },
        { "pedido inexistente -> campos vazios", 999, &kAusente },
    };
    for (const Caso& c : casos) {
        // Puts the case name into each failure message of this pass; a row number alone would not
        // tell which order it belongs to.
        SCOPED_TRACE(c.nome);
        QString texto, erro;
        ASSERT_TRUE(MONTA_IMPRESSAO(dm.db, c.pedido, &texto, &erro)) << erro.toStdString();
        // Has to hold before the split: the closing CR LF gives split() one empty last piece, and
        // without it removeLast() would discard a real row.
        ASSERT_TRUE(texto.endsWith(u"\r\n"_s));
        QStringList obtidas = texto.split(u"\r\n"_s);
        obtidas.removeLast();
        QStringList esperadas;
        // Takes off only the end mark; the blanks in front of it stay and are compared.
        for (const QString& l : *c.linhas)
            esperadas << l.chopped(1);
        // Runs to the end of the longer list. value(i) returns an empty string past the end, where
        // indexing would be out of range, so lists of different lengths can be compared.
        for (qsizetype i = 0; i < qMax(obtidas.size(), esperadas.size()); ++i)
            EXPECT_EQ(obtidas.value(i), esperadas.value(i)) << "linha " << i + 1;
        // size() counts UTF-16 units and not UTF-8 bytes, so CALÇA takes five columns, not six.
        for (const QString& l : obtidas)
            EXPECT_LE(l.size(), kLarguraRecibo) << l.toStdString();
        // The observation of order 12 contains CR LF LF; copied unchanged, it would leave two line
        // feeds side by side in the text.
        EXPECT_FALSE(texto.contains(u'\n' + QString(u'\n'))) << "nenhuma quebra solta";
    }
}

// A failing query must come back as false with a message, in contrast to an unknown order, which
// succeeds with blank fields.
TEST_F(ReciboTest, ErroDoBancoVoltaComoMensagem)
{
    // The table goes only after SetUp(), whose inserts need it. Order 10 has colours to read, so
    // building its receipt runs into the dropped table.
    Sql(dm.db, u"drop table pedidos_cores"_s);
    QString texto, erro;
    EXPECT_FALSE(MONTA_IMPRESSAO(dm.db, 10, &texto, &erro));
    // Checks only that the message names the table, which leaves the rest of the database's
    // wording open.
    EXPECT_TRUE(erro.contains(u"pedidos_cores"_s)) << erro.toStdString();
}

} // namespace
} // namespace vendas::teste_pedido
