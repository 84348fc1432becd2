// Totals of the order items page: fixed-point products total, discount rounded to the cent with
// ties to even, label texts and the plain-number hints.

#include "order/SubTotais.h"

#include "FixtureCabecalho.h"

namespace vendas::teste_cabecalho {
namespace {

using SubTotaisTest = FixtureCabecalho;

// One line of 3 × 11,11 gives 33,33; 15% of it is 4,9995, shown as 5,00. The total then takes the
// discount off and adds the freight: 33,33 − 5,00 + 7,50 = 35,83. Each hint carries the same
// figure as its label, but without the currency sign and without trailing zeros.
TEST_F(SubTotaisTest, QuinzePorCentoDe33e33DaCincoReais)
{
    Executa("insert into conta (data, cod_cli, desconto, valor_frete) values ('2024-03-15', 1, 15, 7.5)");
    Executa("insert into conta_itens (cod_prod, quant, preco, total) values ('123', 3, 11.11, 33.33)");
    SubTotais s;
    QString erro;
    ASSERT_TRUE(AtualizaSubTotais(dm.db, &s, &erro)) << erro.toStdString();
    EXPECT_TRUE(s.conectado);
    EXPECT_EQ(s.itensTexto, QStringLiteral("1"));
    EXPECT_EQ(s.quantidadeTexto, QStringLiteral("3"));
    EXPECT_EQ(s.subTotalTexto, QStringLiteral("R$ 33,33"));
    EXPECT_EQ(s.subTotalHint, QStringLiteral("33,33"));
    EXPECT_EQ(s.descontoTexto, QStringLiteral("R$ 5,00 (15,00%)")) << "4,9995 vai ao centavo par";
    EXPECT_EQ(s.descontoHint, QStringLiteral("15"));
    EXPECT_EQ(s.freteTexto, QStringLiteral("R$ 7,50"));
    EXPECT_EQ(s.freteHint, QStringLiteral("7,5"));
    EXPECT_EQ(s.totalTexto, QStringLiteral("R$ 35,83")) << "28,33 mais o frete";
    EXPECT_FALSE(s.vazio);
}

// Null desconto and valor_frete in the conta row count as zero, so the call still succeeds and
// fills every text. vazio turns true because there are no item lines.
TEST_F(SubTotaisTest, SemItensMostraVazioEZeros)
{
    Executa("insert into conta (data, cod_cli, desconto, valor_frete) values ('2024-03-15', 1, null, null)");
    SubTotais s;
    QString erro;
    ASSERT_TRUE(AtualizaSubTotais(dm.db, &s, &erro));
    EXPECT_TRUE(s.vazio);
    EXPECT_EQ(s.itensTexto, QStringLiteral("0"));
    EXPECT_EQ(s.quantidadeTexto, QStringLiteral("0"));
    EXPECT_EQ(s.subTotalTexto, QStringLiteral("R$ 0,00"));
    EXPECT_EQ(s.descontoTexto, QStringLiteral("R$ 0,00 (0,00%)"));
    EXPECT_EQ(s.freteTexto, QStringLiteral("R$ 0,00"));
    EXPECT_EQ(s.totalTexto, QStringLiteral("R$ 0,00"));
    EXPECT_EQ(s.subTotalHint, QStringLiteral("0"));
}

// A closed database is not an error here: the call returns true, and conectado is what tells the
// page that no figures were read.
TEST_F(SubTotaisTest, BancoFechadoSoZeraAsDicas)
{
    dm.Desconecta();
    SubTotais s;
    s.itensTexto = QStringLiteral("não mexe");
    QString erro;
    ASSERT_TRUE(AtualizaSubTotais(dm.db, &s, &erro));
    EXPECT_FALSE(s.conectado);
    EXPECT_FALSE(s.vazio) << "o texto de lista vazia fica escondido";
    EXPECT_EQ(s.subTotalHint, QStringLiteral("0"));
    EXPECT_EQ(s.descontoHint, QStringLiteral("0"));
    EXPECT_EQ(s.freteHint, QStringLiteral("0"));
}

TEST(SubTotaisCalculo, CadaItemEmQuatroCasasESomaSemDeriva)
{
    // Each line's total counts with 4 decimal places: 1,23456 is 1,2346.
    SubTotais s = CalculaSubTotais({ { 1, 1.23456 }, { 1, 1.23456 } }, 0, 0);
    // Rounding comes before adding: 1,2346 + 1,2346 = 2,4692. Adding first would give 2,46912 and
    // a hint of 2,4691.
    EXPECT_EQ(s.subTotalHint, QStringLiteral("2,4692"));
    EXPECT_EQ(s.subTotalTexto, QStringLiteral("R$ 2,47"));

    // A thousand lines of 0,10 add up to exactly 100.
    QVector<ItemValor> itens(1000, ItemValor { 0.25, 0.1 });
    s = CalculaSubTotais(itens, 0, 0);
    // Compared without tolerance on purpose. Adding the double 0.1 a thousand times leaves the sum
    // slightly below 100, so this fails if the lines are ever summed as plain doubles.
    EXPECT_EQ(s.totalProdutos, 100.0);
    EXPECT_EQ(s.subTotalHint, QStringLiteral("100"));
    EXPECT_EQ(s.itensTexto, QStringLiteral("1000"));
    EXPECT_EQ(s.quantidadeTexto, QStringLiteral("250"));

    // An ItemValor holds the quantity and the finished line total, so 98765.4 is not multiplied by
    // 1234.5. Labels group thousands with a dot; the hint does not.
    s = CalculaSubTotais({ { 1234.5, 98765.4 } }, 0, 0);
    EXPECT_EQ(s.quantidadeTexto, QStringLiteral("1.234,5"));
    EXPECT_EQ(s.subTotalTexto, QStringLiteral("R$ 98.765,40"));
    EXPECT_EQ(s.subTotalHint, QStringLiteral("98765,4"));
}

// The two real ties are 0,125 and 0,375: the first goes down to 0,12 and the second up to 0,38,
// each landing on an even cent. Rounding half up would turn the first into 0,13.
TEST(SubTotaisCalculo, DescontoAoCentavoComEmpatePar)
{
    struct Caso {
        const char* nome;
        double total, desconto;
        double valor;
        QString texto;
    };
    const QVector<Caso> casos {
        { "33,33 a 15% (4,9995) -> 5,00", 33.33, 15, 5.00, QStringLiteral("R$ 5,00 (15,00%)") },
        { "0,25 a 50% (0,125) -> 0,12", 0.25, 50, 0.12, QStringLiteral("R$ 0,12 (50,00%)") },
        { "0,75 a 50% (0,375) -> 0,38", 0.75, 50, 0.38, QStringLiteral("R$ 0,38 (50,00%)") },
        { "1234,56 a 10% -> 123,46", 1234.56, 10, 123.46, QStringLiteral("R$ 123,46 (10,00%)") },
        { "100 a 33,333333333% -> 33,33", 100, 33.333333333, 33.33, QStringLiteral("R$ 33,33 (33,33%)") },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const SubTotais s = CalculaSubTotais({ { 1, c.total } }, c.desconto, 0);
        EXPECT_DOUBLE_EQ(s.valorDesconto, c.valor);
        EXPECT_EQ(s.descontoTexto, c.texto);
    }
    // The label cuts the percentage to two places, 33,33%, while the hint keeps the places of the
    // rate that was given.
    EXPECT_EQ(CalculaSubTotais({ { 1, 100 } }, 33.333333333, 0).descontoHint, QStringLiteral("33,333333333"));
}

} // namespace
} // namespace vendas::teste_cabecalho
