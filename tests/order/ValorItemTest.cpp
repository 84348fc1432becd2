// The money of an order line: exact decimal arithmetic, the one rule for a line's total, and the
// same total whichever way a line was entered — added on the quantity page, confirmed there
// unchanged, changed there, written by the colour and size grid — and saved.

#include "order/ValorItem.h"

#include "OrderFixture.h"
#include "common/Decimal.h"
#include "order/Catalogo.h"
#include "order/ItensConta.h"
#include "order/Pedido.h"
#include "order/SubTotais.h"

#include <iostream>

namespace vendas::teste_pedido {
namespace {

// An empty optional becomes a visible marker, so an operation that gave no result shows up as a
// text mismatch instead of being dereferenced.
QString Texto(const std::optional<Decimal>& d)
{
    return d ? d->texto() : QStringLiteral("<vazio>");
}

// ---------------------------------------------------------------- exact arithmetic

TEST(Decimal, EntradaDeDoublesComoODecimalEscrito)
{
    struct Caso {
        double valor;
        int casas;
        const char* esperado;
    };
    // Each value is rounded as the decimal a person would write for it, not as the binary fraction
    // held in the double. That lets subtraction residue such as 0.3 - 0.1 come out as 0.200.
    const Caso casos[] = {
        { 2.675, 2, "2.68" }, // the double is 2.67499999..., the decimal written is 2.675
        { -2.675, 2, "-2.68" }, // half away from zero on both sides
        { 0.3 - 0.1, 3, "0.200" }, // 0.19999999999999998
        { 0.1 + 0.2, 3, "0.300" },
        { 10.30125, 4, "10.3013" },
        { 0.00004, 4, "0.0000" },
        { 123.0, 0, "123" },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(Texto(Decimal::de(c.valor, c.casas)), QString::fromLatin1(c.esperado));
    }
    // Input that cannot be represented yields an empty optional. 1e300 with four places is far
    // beyond the 64-bit count of units, and NaN has no decimal value.
    EXPECT_FALSE(Decimal::de(std::numeric_limits<double>::quiet_NaN(), 2));
    EXPECT_FALSE(Decimal::de(1e300, 4));
}

TEST(Decimal, OperacoesExatasComUmSoArredondamento)
{
    // unidades takes a whole count and the number of decimal places, so 103013 with 4 places is
    // 10.3013.
    const Decimal preco = Decimal::unidades(103013, 4); // 10.3013
    const Decimal doze = Decimal::unidades(12000, 3); // 12.000
    // 4 places times 3 places needs at most 7, so the first product is exact. Asking for 2 places
    // rounds that exact 123.6156 once, to 123.62.
    EXPECT_EQ(Texto(Decimal::produto(preco, doze, 7)), QStringLiteral("123.6156000"));
    EXPECT_EQ(Texto(Decimal::produto(preco, doze, 2)), QStringLiteral("123.62"));
    // x.xxxx5 goes up, -x.xxxx5 goes down: half away from zero.
    const Decimal meio = Decimal::unidades(500, 3);
    // 5.35 × 0.500 is exactly 2.675, a tie at two places.
    EXPECT_EQ(Texto(Decimal::produto(Decimal::unidades(535, 2), meio, 2)), QStringLiteral("2.68"));
    EXPECT_EQ(Texto(Decimal::produto(Decimal::unidades(-535, 2), meio, 2)), QStringLiteral("-2.68"));
    // 30.02 / 3 is 10.00666…, which rounds up in the fourth place.
    EXPECT_EQ(Texto(Decimal::quociente(Decimal::unidades(3002, 2), Decimal::unidades(3, 0), 4)),
        QStringLiteral("10.0067"));
    EXPECT_EQ(Texto(Decimal::quociente(Decimal::unidades(2, 0), Decimal::unidades(3, 0), 4)),
        QStringLiteral("0.6667"));
    EXPECT_EQ(Texto(Decimal::quociente(Decimal::unidades(-2, 0), Decimal::unidades(3, 0), 4)),
        QStringLiteral("-0.6667"));
    // Dividing by zero gives an empty result, so callers have to test the optional before using
    // it.
    EXPECT_FALSE(Decimal::quociente(preco, Decimal::unidades(0, 3), 4));
    // The operands have 1 and 3 places, and the sum keeps the finer scale: 0.1 + 0.002 = 0.102.
    EXPECT_EQ(
        Texto(Decimal::soma(Decimal::unidades(1, 1), Decimal::unidades(2, 3))), QStringLiteral("0.102"));
    // The sign must survive although the integer part is zero.
    EXPECT_EQ(Texto(Decimal::unidades(-5, 3)), QStringLiteral("-0.005"));

    // Comparison across places; out of range gives nothing instead of a wrong number.
    EXPECT_EQ(Decimal::unidades(2, 1), Decimal::unidades(200, 3));
    EXPECT_LT(Decimal::unidades(199, 3), Decimal::unidades(2, 1));
    // Bringing both sides to 15 places would need about 9.2e33 units, far over 64 bits, so the
    // comparison must not overflow while aligning scales.
    EXPECT_GT(Decimal::unidades(std::numeric_limits<qint64>::max(), 0), Decimal::unidades(1, 15));
    // Half of the qint64 maximum, about 4.6e18 units, times 3 is about 1.4e19, which is above the
    // 9.2e18 limit. In the next check, moving to four places multiplies the units by 10000 and
    // overflows too.
    EXPECT_FALSE(Decimal::produto(
        Decimal::unidades(std::numeric_limits<qint64>::max() / 2, 4), Decimal::unidades(3, 0), 4));
    EXPECT_FALSE(Decimal::unidades(std::numeric_limits<qint64>::max() / 2, 0).emCasas(4));
}

// ---------------------------------------------------------------- the line rule

TEST(ValorItem, PrecoComJurosExatoEmQuatroCasas)
{
    // The interest is a percentage added to the base price and rounded once to four places: 10.05
    // × 1.025 = 10.30125, kept as 10.3013.
    struct Caso {
        double base, juros, esperado;
    };
    const Caso casos[] = {
        { 10.05, 2.5, 10.3013 }, // 10.30125 -> 10.3013
        { 100, 2.5, 102.5 }, { 9.99, 3.33, 10.3227 }, // 10.322667
        { 0.05, 0, 0.05 }, { 25.5, 10, 28.05 }, { 19.9, 0.01, 19.902 }, // 19.90199 -> 19.9020
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.base);
        // The doubles are compared exactly, so the result must be the very double that the
        // four-place decimal converts to, with no residue from the multiplication.
        EXPECT_EQ(PrecoComJuros(c.base, c.juros), c.esperado);
    }
}

TEST(ValorItem, QuantidadesComparadasEmTresCasas)
{
    struct Caso {
        const char* nome;
        double pedida, disponivel;
        bool excede;
    };
    // The available quantity is often the result of a subtraction, such as 0.3 - 0.1 =
    // 0.19999999999999998. Compared as raw doubles, 0.2 would exceed it; at three places both are
    // 0.200. One thousandth more, 0.201, must still exceed.
    const Caso casos[] = {
        { "0,2 de 0,3 - 0,1 -> cabe", 0.2, 0.3 - 0.1, false },
        { "0,3 de 0,1 + 0,2 -> cabe", 0.3, 0.1 + 0.2, false },
        { "0,7 de 0,8 - 0,1 -> cabe", 0.7, 0.8 - 0.1, false },
        { "1,1 de 3,3 - 2,2 -> cabe", 1.1, 3.3 - 2.2, false },
        { "0,201 de 0,3 - 0,1 -> excede", 0.201, 0.3 - 0.1, true },
        { "5 de 4 -> excede", 5, 4, true },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(QuantidadeExcede(c.pedida, c.disponivel), c.excede);
    }
    // The result is read by its sign: zero for equal at three places, negative when the first
    // quantity is smaller.
    EXPECT_EQ(ComparaQuantidades(0.3 - 0.1, 0.2), 0);
    EXPECT_LT(ComparaQuantidades(0.1, 0.2), 0);
}

// ---------------------------------------------------------------- every way a line is made

// Lines of one product made in the four ways the app makes them, each in its own size so that
// the save keeps them apart: A added, E confirmed unchanged, M changed from 1, G grid.
class LinhaTeste : public BancoPedido {
protected:
    void SetUp() override
    {
        BancoPedido::SetUp();
        InsereConta(dm.db);
    }

    // The product list row the quantity page works with; PRECO_UTILIZADO by the catalogue.
    MemTable Produto(const QString& codigo, double base, const QString& tamanho)
    {
        // Both price columns get the same base, so the outcome does not depend on which of them
        // the price calculation picks.
        MemTable t = TabelaProdutos();
        const int l = t.adiciona();
        t.define(l, QStringLiteral("CODIGO"), codigo);
        t.define(l, QStringLiteral("NOME"), codigo + QStringLiteral("-PRODUTO"));
        t.define(l, QStringLiteral("PRECO_VENDA"), base);
        t.define(l, QStringLiteral("PRECO_VENDA_LJ"), base);
        t.define(l, QStringLiteral("TAMANHO"), tamanho);
        t.define(l, QStringLiteral("AUTOINC"), 1);
        // The interest in dm.estado.Juros enters the price at this point, so a test has to set it
        // before it builds a product.
        CalculaPrecoUtilizado(dm, &t);
        return t;
    }

    // Returns the id of the new line, which Edita needs. The check is an EXPECT because the ASSERT
    // macros can only be used in functions that return void.
    qlonglong Adiciona(const QString& codigo, double base, const QString& tamanho, double quant)
    {
        qlonglong id = 0;
        QString erro;
        EXPECT_TRUE(InsereItemConta(dm, Produto(codigo, base, tamanho), 0, quant, QString(), {}, &id, &erro))
            << erro.toStdString();
        return id;
    }

    // Serves both the unchanged confirmation and the real change; the caller decides which by the
    // quantity it passes.
    void Edita(qlonglong id, double quant)
    {
        QString erro;
        EXPECT_TRUE(AtualizaItemConta(dm, id, quant, QString(), &erro)) << erro.toStdString();
    }

    void Grade(const QString& codigo, double base, double quant)
    {
        CorGrade cor;
        cor.codProd = codigo;
        cor.nome = codigo + QStringLiteral("-PRODUTO");
        cor.codigoCor = 7;
        TamanhoGrade t;
        t.tamanho = QStringLiteral("G");
        t.autoinc = 4;
        t.quant = quant;
        // The grid receives a price that is already calculated, so it is taken from the same
        // product row the other paths use, interest included. The size is left blank because only
        // the price is read from this row.
        t.preco = Produto(codigo, base, QString()).real(0, QStringLiteral("PRECO_UTILIZADO"));
        QString erro;
        EXPECT_TRUE(GravaCorGrade(dm, cor, { t }, &erro)) << erro.toStdString();
    }

    // The four lines of a product with the same price and quantity.
    void QuatroCaminhos(const QString& codigo, double base, double quant)
    {
        Adiciona(codigo, base, QStringLiteral("A"), quant);
        // The inner call inserts the line and its id feeds the update, which sends the same
        // quantity again. Confirming without a change must leave price and total as they were.
        Edita(Adiciona(codigo, base, QStringLiteral("E"), quant), quant);
        // Starts at quantity 1 so that the update has to work out a new total. When quant is
        // itself 1, this path is the same as the one above it.
        Edita(Adiciona(codigo, base, QStringLiteral("M"), 1), quant);
        Grade(codigo, base, quant);
    }
};

// The expected price and total are strings of exact decimals, so no binary rounding enters the
// expectation. The name also becomes part of the test's name, which is why it uses only letters,
// digits and underscores.
struct CasoLinha {
    const char* nome;
    double base;
    double juros;
    double quant;
    const char* preco; // kept and saved, 4 places
    const char* total; // the line's total, 4 places
    const char* texto; // the line's price text
};

// LinhaTeste is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class TabelaLinhasTeste : public LinhaTeste, public ::testing::WithParamInterface<CasoLinha> { };

// Follows one price and quantity through the whole chain: the four ways of making the line, the
// rows stored in conta_itens, the line texts, the subtotal, and the saved order. Price and total
// must agree at each stage.
TEST_P(TabelaLinhasTeste, MesmoTotalPorQualquerCaminhoEAoGravar)
{
    const CasoLinha& c = GetParam();
    // Has to come before the lines are made, because each product's price is worked out with this
    // interest while the line is being built.
    dm.estado.Juros = c.juros;
    QuatroCaminhos(QStringLiteral("100"), c.base, c.quant);

    // Stored: the same price, quantity and total on every line.
    Query q(dm.db, QStringLiteral("SELECT tamanho, preco, quant, total FROM conta_itens ORDER BY tamanho"));
    // The query sorts by size, so the rows arrive as A, E, G, M, the order in which the expected
    // list is built below.
    QStringList linhas;
    while (q.next())
        linhas << q.value(0).toString() + QLatin1Char(' ') + Texto(Decimal::de(q.value(1).toDouble(), 4))
                + QStringLiteral(" x ") + Texto(Decimal::de(q.value(2).toDouble(), 3)) + QStringLiteral(" = ")
                + Texto(Decimal::de(q.value(3).toDouble(), 4));
    QStringList esperadas;
    for (const char* t : { "A", "E", "G", "M" })
        esperadas << QString::fromLatin1(t) + QLatin1Char(' ') + QString::fromLatin1(c.preco)
                + QStringLiteral(" x ") + Texto(Decimal::de(c.quant, 3)) + QStringLiteral(" = ")
                + QString::fromLatin1(c.total);
    EXPECT_EQ(linhas, esperadas);

    // The text of each line reads true.
    QVector<LinhaItemPedido> l;
    ASSERT_TRUE(LinhasPedido(dm, &l));
    ASSERT_EQ(l.size(), 4);
    for (const LinhaItemPedido& linha : l)
        EXPECT_EQ(linha.uniQtdTot, QString::fromUtf8(c.texto));

    // The subtotal adds the four totals exactly; the save sends the lines' own price and the
    // same sum.
    const Decimal total = *Decimal::de(QString::fromLatin1(c.total).toDouble(), 4);
    // Multiplying by a whole number at the same four places needs no rounding. For 5,35 × ½ the
    // sum is 4 × 2.6750 = 10.7000; adding the displayed 2,68 four times would give 10.72.
    const Decimal quatro = *Decimal::produto(total, Decimal::unidades(4, 0), 4);
    SubTotais s;
    ASSERT_TRUE(AtualizaSubTotais(dm.db, &s, nullptr));
    EXPECT_EQ(Texto(Decimal::de(s.totalProdutos, 4)), quatro.texto());
    ResultadoPedido r;
    // SetPedido reports problems as a text, so an empty string means the order was saved.
    ASSERT_EQ(SetPedido(dm, &r), QString());
    EXPECT_EQ(Texto(Decimal::de(Escalar(dm.db, QStringLiteral("SELECT valor FROM pedidos")).toDouble(), 4)),
        quatro.texto());
    Query itens(dm.db, QStringLiteral("SELECT preco, quant_ped FROM pedidos_itens ORDER BY tamanho"));
    int n = 0;
    while (itens.next()) {
        ++n;
        EXPECT_EQ(Texto(Decimal::de(itens.value(0).toDouble(), 4)), QString::fromLatin1(c.preco));
        // The saved row is read for price and quantity only, and the total is worked out again
        // from them. It must match the stored line, otherwise whoever multiplies the saved figures
        // would reach another sum.
        const std::optional<ValorItem> salvo
            = CalculaItem(itens.value(0).toDouble(), itens.value(1).toDouble());
        ASSERT_TRUE(salvo);
        EXPECT_EQ(salvo->total.texto(), QString::fromLatin1(c.total));
    }
    // Without this count the loop would pass on an empty table, or if lines of different sizes had
    // been joined.
    EXPECT_EQ(n, 4);
}

INSTANTIATE_TEST_SUITE_P(ValorItem, TabelaLinhasTeste,
    ::testing::Values(
        CasoLinha { "R5_35_x_meio__2_675", 5.35, 0, 0.5, "5.3500", "2.6750", "R$ 5,35 x ½ = R$ 2,68" },
        CasoLinha { "R25_50_x_quarto__6_375", 25.5, 0, 0.25, "25.5000", "6.3750", "R$ 25,50 x ¼ = R$ 6,38" },
        CasoLinha { "R10_05_juros_2_5_x_12__preco_10_3013", 10.05, 2.5, 12, "10.3013", "123.6156",
            "R$ 10,3013 x 12 = R$ 123,62" },
        CasoLinha {
            "R9_99_juros_3_33_x_7", 9.99, 3.33, 7, "10.3227", "72.2589", "R$ 10,3227 x 7 = R$ 72,26" },
        CasoLinha { "R19_99_x_2_345__tres_casas", 19.99, 0, 2.345, "19.9900", "46.8766",
            "R$ 19,99 x 2,345 = R$ 46,88" },
        CasoLinha {
            "R0_07_juros_2_5_x_0_333", 0.07, 2.5, 0.333, "0.0718", "0.0239", "R$ 0,0718 x 0,333 = R$ 0,02" },
        CasoLinha { "R1234_50_x_100", 1234.5, 0, 100, "1234.5000", "123450.0000",
            "R$ 1.234,50 x 100 = R$ 123.450,00" },
        CasoLinha { "R0_01_x_0_001__abaixo_de_meio_decimo_de_milesimo", 0.01, 0, 0.001, "0.0100", "0.0000",
            "R$ 0,01 x 0,001 = R$ 0,00" }),
    [](const auto& info) { return std::string(info.param.nome); });

// Both lines have the same product, size and price, so the save joins them into one row of
// quantity 1. Rounding each half to the cent first would give 5,13 + 5,13 = 10,26.
TEST_F(LinhaTeste, DuasMetadesGravamOPrecoDaLinha)
{
    // R$ 10,25 taken as two ½ lines: 5,125 each, and the back office receives 10,25.
    Adiciona(QStringLiteral("100"), 10.25, QStringLiteral("P"), 0.5);
    Adiciona(QStringLiteral("100"), 10.25, QStringLiteral("P"), 0.5);
    ResultadoPedido r;
    ASSERT_EQ(SetPedido(dm, &r), QString());
    EXPECT_EQ(Conteudo(dm.db, QStringLiteral("pedidos_itens")),
        QStringList { QStringLiteral("pedido_id=%1|cod_prod='100'|tamanho='P'|quant_ped=1|"
                                     "preco=10.25|autoinc_tam=1|obs=''|enviar=<null>")
                          .arg(r.pedidoId) });
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT valor FROM pedidos")).toDouble(), 10.25);
}

// At a price of 10, a quantity of 1e15 makes a total of 1e16, or 1e20 ten-thousandths, which does
// not fit in 64 bits. Insert and update must both refuse it before writing: the table stays empty
// after the first, and the existing line keeps its quantity of 2 after the second.
TEST_F(LinhaTeste, QuantidadeForaDoLimiteNaoGravaNada)
{
    QString erro;
    qlonglong id = 0;
    EXPECT_FALSE(InsereItemConta(
        dm, Produto(QStringLiteral("100"), 10, QString()), 0, 1e15, QString(), {}, &id, &erro));
    EXPECT_EQ(erro, MensagemValorForaDoLimite());
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM conta_itens")).toInt(), 0);
    const qlonglong existente = Adiciona(QStringLiteral("100"), 10, QString(), 2);
    EXPECT_FALSE(AtualizaItemConta(dm, existente, 1e15, QString(), &erro));
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT quant FROM conta_itens")).toDouble(), 2.0);
}

// ---------------------------------------------------------------- the sweep

// Independent figures in whole units: the price in ten-thousandths for a base in cents and an
// interest in hundredths of a percent, the total in ten-thousandths for a quantity in thousandths.
// Every value is positive, so half up is half away from zero.
qint64 ArredondaMetadeAcima(qint64 n, qint64 d)
{
    // Adding half the divisor before the integer division rounds ties up. The divisors used here,
    // 100 and 1000, are even, so that half is exact: (10301250 + 50) / 100 = 103013.
    return (n + d / 2) / d;
}

// Runs 100 bases, 4 interests and 25 quantities through the four paths and the save, and checks
// each result against integer arithmetic that shares no code with Decimal. A mismatch therefore
// points at the application's figures and not at a common mistake.
TEST_F(LinhaTeste, VarreduraAdicionaEditaGradeEGravaConcordam)
{
    // Bases in cents: the faulty examples and a spread from a fixed generator.
    QVector<qint64> bases { 1, 5, 7, 99, 535, 1005, 1025, 1999, 2550, 2675, 9999, 123450 };
    // The seed is fixed, so each run tests the same pairs and a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the shift drops the low bits, which vary least
    // in this kind of generator.
    quint32 semente = 12345;
    auto proximo = [&semente](quint32 teto) {
        semente = semente * 1103515245u + 12345u;
        return (semente >> 8) % teto;
    };
    // Fills up to 100 bases with values from 1 to 99999 cents. The quantities below draw from the
    // same sequence, so changing the number of bases also changes which quantities are tested.
    while (bases.size() < 100)
        bases << qint64(proximo(99999) + 1);
    const QVector<qint64> juros { 0, 150, 250, 333 }; // hundredths of a percent
    QVector<qint64> quants { 250, 500, 1000, 2000, 3000, 12000, 1, 5, 333, 1125, 2345, 2999, 7777, 10005,
        33500 };
    // Values from 1 to 200000 thousandths, that is 0.001 to 200 units.
    while (quants.size() < 25)
        quants << qint64(proximo(200000) + 1);

    int pares = 0, divergencias = 0;
    int produto = 0;
    // Runs in blocks: a block of pairs goes into the working order, is saved and checked, and the
    // lines are removed for the next block.
    for (qint64 j : juros) {
        dm.estado.Juros = double(j) / 100.0;
        // Ten bases by 25 quantities make 250 products and 1000 lines in each block, and each
        // block is saved as one order.
        for (int inicio = 0; inicio < bases.size(); inicio += 10) {
            Transaction bloco(dm.db);
            ASSERT_TRUE(bloco.begun());
            struct Esperado {
                qint64 preco, total;
            };
            QHash<QString, Esperado> esperados;
            qint64 somaEsperada = 0;
            for (int b = inicio; b < std::min<int>(inicio + 10, bases.size()); ++b) {
                // Cents times (10000 + interest) divided by 100 gives ten-thousandths: 1005 ×
                // 10250 = 10301250, rounded to 103013, or 10.3013.
                const qint64 precoUn = ArredondaMetadeAcima(bases[b] * (10000 + j), 100);
                for (qint64 q : quants) {
                    // The code keeps growing over the whole sweep, so it identifies one pair and
                    // can serve as the key for looking up the expected figures.
                    const QString codigo = QString::number(++produto);
                    // Starts from the price already rounded to four places, as the line rule does:
                    // 103013 × 12000 / 1000 = 1236156, or 123.6156.
                    const qint64 totalUn = ArredondaMetadeAcima(precoUn * q, 1000);
                    esperados.insert(codigo, { precoUn, totalUn });
                    // Each pair leaves four lines, so its total counts four times in the sum of
                    // the order. Everything is in whole units and adds without error.
                    somaEsperada += 4 * totalUn;
                    // The application receives ordinary doubles, as it would from its pages; only
                    // the expected figures stay in integers.
                    QuatroCaminhos(codigo, double(bases[b]) / 100.0, double(q) / 1000.0);
                    ++pares;
                }
            }
            // Each stored line against the figure.
            Query linhas(dm.db, QStringLiteral("SELECT cod_prod, preco, total FROM conta_itens"));
            while (linhas.next()) {
                // A code that is not in the table gives zero figures. Since each price tested is
                // above zero, an unexpected row counts as a mismatch.
                const Esperado e = esperados.value(linhas.value(0).toString());
                const bool certo = Decimal::de(linhas.value(1).toDouble(), 4) == Decimal::unidades(e.preco, 4)
                    && Decimal::de(linhas.value(2).toDouble(), 4) == Decimal::unidades(e.total, 4);
                // The first test short-circuits, so only mismatches are counted. All of them are
                // counted, but line messages stop once the count passes five, which keeps a broad
                // failure readable.
                if (!certo && ++divergencias <= 5)
                    ADD_FAILURE() << "linha " << linhas.value(0).toString().toStdString() << " preço "
                                  << linhas.value(1).toDouble() << " total " << linhas.value(2).toDouble();
            }
            // The subtotal and the save.
            SubTotais s;
            ASSERT_TRUE(AtualizaSubTotais(dm.db, &s, nullptr));
            if (Decimal::de(s.totalProdutos, 4) != Decimal::unidades(somaEsperada, 4)) {
                ++divergencias;
                ADD_FAILURE() << "subtotal " << s.totalProdutos;
            }
            ResultadoPedido r;
            ASSERT_EQ(SetPedido(dm, &r), QString());
            // Each block saves an order of its own, so the checks of the saved data are limited to
            // this block's id.
            const QVariantMap id { { QStringLiteral("id"), r.pedidoId } };
            if (Decimal::de(
                    Escalar(dm.db, QStringLiteral("SELECT valor FROM pedidos WHERE pedido_id = :id"), id)
                        .toDouble(),
                    4)
                != Decimal::unidades(somaEsperada, 4)) {
                ++divergencias;
                ADD_FAILURE() << "valor do pedido " << r.pedidoId;
            }
            Query salvos(dm.db,
                QStringLiteral("SELECT cod_prod, preco, quant_ped FROM pedidos_itens WHERE pedido_id = :id"));
            salvos.bind(QStringLiteral("id"), r.pedidoId);
            int gruposSalvos = 0;
            while (salvos.next()) {
                ++gruposSalvos;
                const Esperado e = esperados.value(salvos.value(0).toString());
                // As in the table test, the total is rebuilt from the saved price and quantity. An
                // empty result counts as a mismatch, and the check on v comes first so that it is
                // not dereferenced.
                const std::optional<ValorItem> v
                    = CalculaItem(salvos.value(1).toDouble(), salvos.value(2).toDouble());
                const bool certo = v && v->preco == Decimal::unidades(e.preco, 4)
                    && v->total == Decimal::unidades(e.total, 4);
                if (!certo && ++divergencias <= 5)
                    ADD_FAILURE() << "gravado " << salvos.value(0).toString().toStdString();
            }
            // Four sizes per product must remain four saved rows. This also catches missing rows,
            // which the loop above cannot notice.
            EXPECT_EQ(gruposSalvos, 4 * int(esperados.size()));
            // The subtotal and the save work on all lines in conta_itens, so leftovers would add
            // to the next block's sums.
            Sql(dm.db, QStringLiteral("DELETE FROM conta_itens"));
            ASSERT_TRUE(bloco.commit());
        }
    }
    std::cout << "[ varredura ] pares preço x quantidade: " << pares
              << " (adicionar, confirmar sem mudar, mudar, grade e gravar); divergências: " << divergencias
              << std::endl;
    EXPECT_EQ(divergencias, 0);
    // Guards the sweep itself: if a list grows or shrinks, the test fails instead of covering a
    // different number of pairs unnoticed.
    EXPECT_EQ(pares, 100 * 4 * 25);
}

} // namespace
} // namespace vendas::teste_pedido
