// Discount and freight: percentage or R$ entry, the discount limit, the 9-decimal percentage
// stored in conta, and the freight.

#include "order/DescontoFrete.h"

#include "FixtureCabecalho.h"
#include "order/SubTotais.h"

namespace vendas::teste_cabecalho {
namespace {

// Every test here starts with one conta row whose discount and freight are 0. Confirma writes to
// that row, so reading conta without a where clause is enough to see what was stored.
class DescontoFreteTest : public FixtureCabecalho {
protected:
    void SetUp() override
    {
        // GoogleTest calls just this override, so the base set-up has to be called by hand, and it
        // comes before the insert.
        FixtureCabecalho::SetUp();
        Executa("insert into conta (data, cod_cli, desconto, valor_frete) values ('2024-03-15', 1, 0, 0)");
    }

    // The text goes into the SQL without quotes, so "null" becomes a real NULL and "10" a number.
    // A value that is itself text would have to bring its own quotes.
    void Limite(const char* valor)
    {
        Executa(QStringLiteral("update configuracoes set limite_desc_ped = %1").arg(QLatin1String(valor)));
    }

    // EXPECT is used because an ASSERT needs a function that returns void. A failed opening is
    // therefore recorded and the test goes on with the object as it is.
    DescontoFrete Abre(const QString& total, const QString& desconto = QStringLiteral("0"),
        const QString& frete = QStringLiteral("0"))
    {
        DescontoFrete d;
        QString erro;
        EXPECT_TRUE(d.Abre(dm.db, total, desconto, frete, &erro)) << erro.toStdString();
        return d;
    }
};

TEST_F(DescontoFreteTest, RecalculoPorPercentualOuPorValor)
{
    // The boxes hold, in order, the typed percentage, the typed R$ amount and the freight. The
    // flag porPercentual says which of the first two counts.
    struct Caso {
        const char* nome;
        QString total;
        bool porPercentual;
        CaixasDesconto caixas;
        TextosDesconto esperado;
    };
    // Case 1: 10% of 1234,56 is 123,456, shown as 123,46, and 1234,56 - 123,46 leaves 1.111,10.
    // Case 2: the percentage box says 99 but is ignored in R$ mode; 100 - 33,33 + 5 gives 71,67.
    // Case 3: 10 of 30 does not divide evenly, so the percentage shows nine decimals, while an
    // even one shows two. In the last case "1.5" counts as unreadable because the decimal
    // separator is the comma.
    const QVector<Caso> casos {
        { "1234,56 com 10% -> 123,46 e subtotal 1.111,10", QStringLiteral("1234,56"), true,
            { QStringLiteral("10"), QString(), QString() },
            { QStringLiteral("1.234,56"), QStringLiteral("10,00"), QStringLiteral("123,46"),
                QStringLiteral("0,00"), QStringLiteral("1.111,10"), QStringLiteral("1.111,10") } },
        { "100 com R$ 33,33 -> 33,33%", QStringLiteral("100"), false,
            { QStringLiteral("99"), QStringLiteral("33,33"), QStringLiteral("5") },
            { QStringLiteral("100,00"), QStringLiteral("33,33"), QStringLiteral("33,33"),
                QStringLiteral("5,00"), QStringLiteral("66,67"), QStringLiteral("71,67") } },
        { "30 com R$ 10 -> percentual com 9 casas", QStringLiteral("30"), false,
            { QString(), QStringLiteral("10"), QString() },
            { QStringLiteral("30,00"), QStringLiteral("33,333333333"), QStringLiteral("10,00"),
                QStringLiteral("0,00"), QStringLiteral("20,00"), QStringLiteral("20,00") } },
        { "total 0 -> desconto some, só o frete conta", QStringLiteral("0"), true,
            { QStringLiteral("50"), QString(), QStringLiteral("12,5") },
            { QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("12,50"),
                QStringLiteral("0,00"), QStringLiteral("12,50") } },
        { "percentual e frete ilegíveis -> 0", QStringLiteral("50"), true,
            { QStringLiteral("abc"), QString(), QStringLiteral("1.5") },
            { QStringLiteral("50,00"), QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00"),
                QStringLiteral("50,00"), QStringLiteral("50,00") } },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        DescontoFrete d = Abre(c.total);
        // The mode must be set before ArrumaTotais runs, because it decides which discount box is
        // read and which is worked out from the other.
        d.porPercentual = c.porPercentual;
        QString erro;
        ASSERT_TRUE(d.ArrumaTotais(false, c.caixas, &erro)) << erro.toStdString();
        const TextosDesconto t = d.Textos();
        EXPECT_EQ(t.totalProdutos, c.esperado.totalProdutos);
        EXPECT_EQ(t.perc, c.esperado.perc);
        EXPECT_EQ(t.rs, c.esperado.rs);
        EXPECT_EQ(t.frete, c.esperado.frete);
        EXPECT_EQ(t.subTotal, c.esperado.subTotal);
        EXPECT_EQ(t.total, c.esperado.total);
    }
}

// An unreadable percentage or freight counts as 0, but an unreadable R$ amount is an error and
// must leave the previous values as they were.
TEST_F(DescontoFreteTest, ValorEmReaisIlegivelParaSemMudarNada)
{
    DescontoFrete d = Abre(QStringLiteral("200"), QStringLiteral("5"), QStringLiteral("8"));
    // 5% of 200 is 10. These opening values are the baseline for the checks after the refusal.
    EXPECT_DOUBLE_EQ(d.DESCONTO_RS, 10.0);
    d.porPercentual = false;
    QString erro;
    // The percentage 7 and the freight 9 are readable and differ from the opened 5 and 8, so a
    // partial update made before the refusal would show up below.
    EXPECT_FALSE(d.ArrumaTotais(false, { QStringLiteral("7"), QString(), QStringLiteral("9") }, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_DOUBLE_EQ(d.desconto, 5.0);
    EXPECT_DOUBLE_EQ(d.DESCONTO_RS, 10.0);
    EXPECT_DOUBLE_EQ(d.frete, 8.0);

    // With a limit of 50 the opened 5% is well inside, so the limit cannot be what makes Confirma
    // refuse.
    Limite("50");
    QString mensagem;
    // An R$ box with just blanks is refused like an empty one, and the readable freight 9 must not
    // reach conta either.
    EXPECT_FALSE(d.Confirma(dm.db, { QString(), QStringLiteral("  "), QStringLiteral("9") }, &mensagem));
    EXPECT_FALSE(mensagem.isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("select desconto from conta")).toDouble(), 0.0);
    EXPECT_EQ(Valor(QStringLiteral("select valor_frete from conta")).toDouble(), 0.0);
}

TEST_F(DescontoFreteTest, LimiteDeDescontoESubtotalNegativo)
{
    struct Caso {
        const char* nome;
        const char* limite;
        bool porPercentual;
        CaixasDesconto caixas;
        // This one field drives two checks: the exact message, and whether Confirma must return
        // true.
        QString mensagem; // empty: stored
    };
    // The total is 33,33 in these cases. A null limit acts as 0: 0,01% is refused and 0 passes.
    // The limit itself is allowed, and 3,333 of 33,33 is exactly 10%. An amount of 33,34 is about
    // 100,03%, under the limit of 500, so the case reaches the subtotal check with -0,01. With
    // 33,33 the subtotal is 0, which is accepted.
    const QVector<Caso> casos {
        { "limite nulo -> qualquer desconto recusado", "null", true, { QStringLiteral("0,01"), {}, {} },
            QStringLiteral("Limite de desconto ultrapassado.") },
        { "limite nulo e desconto 0 -> gravado", "null", true,
            { QStringLiteral("0"), {}, QStringLiteral("3") }, {} },
        { "igual ao limite -> gravado", "10", true, { QStringLiteral("10"), {}, {} }, {} },
        { "igual ao limite digitado em R$ -> gravado", "10", false, { {}, QStringLiteral("3,333"), {} }, {} },
        { "acima do limite -> recusado", "10", true, { QStringLiteral("10,01"), {}, {} },
            QStringLiteral("Limite de desconto ultrapassado.") },
        { "desconto maior que o total -> subtotal negativo", "500", false,
            { {}, QStringLiteral("33,34"), {} }, QStringLiteral("Subtotal menor do que zero.") },
        { "desconto igual ao total -> gravado", "100", false, { {}, QStringLiteral("33,33"), {} }, {} },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Limite(c.limite);
        // Accepted cases overwrite the row, so it goes back to 1 and 2 on each turn. No refused
        // case would store those values, so finding them afterwards proves that nothing was
        // written.
        Executa("update conta set desconto = 1, valor_frete = 2");
        DescontoFrete d = Abre(QStringLiteral("33,33"));
        d.porPercentual = c.porPercentual;
        QString mensagem;
        const bool gravado = d.Confirma(dm.db, c.caixas, &mensagem);
        EXPECT_EQ(mensagem, c.mensagem);
        EXPECT_EQ(gravado, c.mensagem.isEmpty());
        if (!gravado) {
            EXPECT_EQ(Valor(QStringLiteral("select desconto from conta")).toDouble(), 1.0);
            EXPECT_EQ(Valor(QStringLiteral("select valor_frete from conta")).toDouble(), 2.0);
        }
    }
}

TEST_F(DescontoFreteTest, GravaPercentualComNoveCasasEFreteComDuas)
{
    Limite("50");
    DescontoFrete d = Abre(QStringLiteral("30"));
    d.porPercentual = false;
    QString mensagem;
    // The R$ 10 typed on a total of 30 is turned into a percentage before it is stored; conta
    // keeps the percentage, not the amount.
    ASSERT_TRUE(d.Confirma(dm.db, { {}, QStringLiteral("10"), QStringLiteral("12,5") }, &mensagem))
        << mensagem.toStdString();
    // SQLite keeps a type with each value, so this shows that the discount went in as a number and
    // not as text.
    EXPECT_EQ(Valor(QStringLiteral("select typeof(desconto) from conta")).toString(), QStringLiteral("real"));
    // Twelve decimals make the rounding visible: an unrounded 10/30 would print 33.333333333333,
    // while the stored value ends in three zeros.
    EXPECT_EQ(Valor(QStringLiteral("select printf('%.12f', desconto) from conta")).toString(),
        QStringLiteral("33.333333333000"));
    EXPECT_EQ(Valor(QStringLiteral("select printf('%.4f', valor_frete) from conta")).toString(),
        QStringLiteral("12.5000"));

    // The order totals read it back: 33,333333333% of 30 is 10,00.
    SubTotais s;
    QString erro;
    // The item must add up to the same 30 the discount was worked out on, or the stored percentage
    // would give another amount. The order total is then 30 - 10 + 12,50 = 32,50.
    Executa("insert into conta_itens (cod_prod, quant, preco, total) values ('123', 3, 10, 30)");
    ASSERT_TRUE(AtualizaSubTotais(dm.db, &s, &erro));
    EXPECT_EQ(s.descontoTexto, QStringLiteral("R$ 10,00 (33,33%)"));
    EXPECT_EQ(s.freteTexto, QStringLiteral("R$ 12,50"));
    EXPECT_EQ(s.totalTexto, QStringLiteral("R$ 32,50"));

    // Opening again from those hints shows the same values.
    DescontoFrete d2 = Abre(s.subTotalHint, s.descontoHint, s.freteHint);
    const TextosDesconto t = d2.Textos();
    // The visible text shows 33,33%, but the hint carries nine decimals. Reopening from the
    // visible text would lose the last seven.
    EXPECT_EQ(t.perc, QStringLiteral("33,333333333"));
    EXPECT_EQ(t.rs, QStringLiteral("10,00"));
    EXPECT_EQ(t.frete, QStringLiteral("12,50"));
    EXPECT_EQ(t.total, QStringLiteral("32,50"));
}

TEST_F(DescontoFreteTest, SemPedidoEmEdicaoNaoFingeQueGravou)
{
    // An SQL update that matches no row still succeeds, so a statement without errors does not
    // prove that the discount was stored. Confirma has to report failure here.
    Executa("delete from conta");
    // The 5% typed below is inside this limit, so the missing order is what causes the refusal.
    Limite("50");
    DescontoFrete d = Abre(QStringLiteral("100"));
    QString mensagem;
    EXPECT_FALSE(d.Confirma(dm.db, { QStringLiteral("5"), {}, {} }, &mensagem));
    EXPECT_FALSE(mensagem.isEmpty());
}

TEST(DescontoFreteLeitura, NumerosNoFormatoDoDispositivo)
{
    struct Caso {
        const char* texto;
        bool ok;
        double valor;
    };
    // The comma is the decimal separator, and blanks around the number and an exponent are
    // accepted. A point, a second comma, a percent sign and "inf" make the whole text unreadable,
    // with no partial reading such as 12,5 out of "12,5%".
    const QVector<Caso> casos {
        { "12,5", true, 12.5 },
        { " 10 ", true, 10 },
        { ",5", true, 0.5 },
        { "0,000000001", true, 1e-9 },
        { "1e-09", true, 1e-9 },
        { "-3", true, -3 },
        { "", false, 0 },
        { "abc", false, 0 },
        { "1.5", false, 0 },
        { "1,2,3", false, 0 },
        { "12,5%", false, 0 },
        { "inf", false, 0 },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // The odd starting value exposes a reader that returns true without writing its result.
        // After a refusal the value is not checked.
        double v = -99;
        EXPECT_EQ(LeNumeroDispositivo(QString::fromUtf8(c.texto), &v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.valor);
        }
    }
}

} // namespace
} // namespace vendas::teste_cabecalho
