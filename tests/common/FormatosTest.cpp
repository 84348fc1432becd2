// Display patterns, quantities, date texts and the process-wide number and date settings.

#include "common/Formatos.h"

#include "QtPrinters.h"

#include <QLocale>
#include <cctype>
#include <gtest/gtest.h>

using namespace vendas;

namespace {

// Checks the text that numbers, quantities and dates turn into, and what typed text is read back
// as, mostly through tables of named rows. Pattern rows run as parameterized tests, one per row,
// while the quantity and date tables are looped over inside a single test, with the row name added
// to each failure message. Round-trip tests then feed the formatters' output to the readers. The
// default QLocale is state shared by the whole process, so tests that change it use a fixture that
// puts it back.
const QString kMeio = QString(QChar(0x00BD));
const QString kQuarto = QString(QChar(0x00BC));

// GoogleTest accepts only letters, digits and underscores in a parameterized test name, so each
// other character becomes an underscore: "half cent -> up" gives "half_cent____up". Two rows of
// one instantiation must not end up with the same result, because GoogleTest rejects duplicate
// names.
std::string nomeDoCaso(const char* nome)
{
    std::string s;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for bytes outside ASCII.
    for (const char* p = nome; *p; ++p)
        s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
}

// Restores the process default locale after a test changes it.
class FormatoLocale : public ::testing::Test {
protected:
    // GoogleTest runs this even after a failed assertion in the test body, so a failing test does
    // not leave its locale to the ones that follow.
    void TearDown() override { QLocale::setDefault(anterior_); }

private:
    // A default-constructed QLocale takes the current default. The fixture object is built anew
    // for each test before its body runs, so this holds the value from before the change.
    QLocale anterior_;
};

} // namespace

// ---- FormataNumero ----

struct PadraoCaso {
    // Serves twice: reduced by nomeDoCaso it names the test, and unchanged it appears in failure
    // messages.
    const char* nome;
    double valor;
    const char* padrao;
    QString esperado;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// PadraoCaso. Without it a failing row would be printed as raw bytes.
void PrintTo(const PadraoCaso& c, std::ostream* os)
{
    *os << c.nome << " [" << c.padrao << "]";
}

// Adds nothing to the base, but gives both instantiations below one suite to share, so the same
// test body runs over the two tables.
class FormatoPadrao : public ::testing::TestWithParam<PadraoCaso> { };

TEST_P(FormatoPadrao, FormatsLikeTheScreensShowIt)
{
    const auto& c = GetParam();
    EXPECT_EQ(FormataNumero(c.valor, c.padrao), c.esperado) << c.nome << " [" << c.padrao << "]";
}

// One row per pattern in use, with the value each screen shows in its example.
INSTANTIATE_TEST_SUITE_P(Catalogo, FormatoPadrao,
    ::testing::Values(PadraoCaso { "money", 1234.5, Padrao::Dinheiro, QStringLiteral("1.234,50") },
        PadraoCaso {
            "order price with currency", 1234.5, Padrao::PrecoPedido, QStringLiteral("R$ 1.234,50") },
        PadraoCaso { "item price", 1234.5, Padrao::PrecoItem, QStringLiteral("1.234,50") },
        PadraoCaso { "quantity", 1234.5, Padrao::Quantidade, QStringLiteral("1.234,5") },
        PadraoCaso { "stock on price check", 1234.5, Padrao::EstoquePreco, QStringLiteral("1.234,5") },
        PadraoCaso { "price on price check", 1234.5, Padrao::PrecoConsulta, QStringLiteral("1.234,50") },
        PadraoCaso { "promotion percent, not times 100", 12.5, Padrao::PromocaoPct, QStringLiteral("12,5%") },
        PadraoCaso { "order discount percent", 10, Padrao::DescontoPct, QStringLiteral("10,00%") },
        PadraoCaso { "history quantity", 1234.5, Padrao::QuantidadeHistorico, QStringLiteral("1.234,5") },
        PadraoCaso { "online item count", 1234.5, Padrao::QuantidadeOnline, QStringLiteral("1.234,500") },
        PadraoCaso { "receipt unit price", 1234.5, Padrao::PrecoRecibo, QStringLiteral("1.234,50") },
        PadraoCaso { "history discount", 10, Padrao::DescontoHistorico, QStringLiteral("10,00") },
        PadraoCaso { "discount entry", 1234.5, Padrao::DescontoEntrada, QStringLiteral("1234,50") },
        PadraoCaso { "long discount entry", 1234.5, Padrao::DescontoEntradaLongo, QStringLiteral("1234,50") },
        PadraoCaso { "order number", 123, Padrao::NumeroPedido, QStringLiteral("000123") },
        PadraoCaso { "sync progress", 1234, Padrao::Progresso, QStringLiteral("1.234") }),
    [](const auto& info) { return nomeDoCaso(info.param.nome); });

// Edge cases with the patterns written out. A 0 forces a digit and a # shows one only if needed,
// so 12 under "#,##0.#%" gives "12%", without a comma. The double 2.675 is stored slightly below
// that value, so rounding its exact binary value would give 2,67; the row demands 2,68. The sign
// is decided after rounding: -0.004 becomes 0,00 with no minus.
INSTANTIATE_TEST_SUITE_P(Bordas, FormatoPadrao,
    ::testing::Values(
        PadraoCaso { "millions -> two groups", 1234567.891, "#,##0.00", QStringLiteral("1.234.567,89") },
        PadraoCaso { "2.675 -> 2,68 as in decimal", 2.675, "#,##0.00", QStringLiteral("2,68") },
        PadraoCaso { "half cent -> up", 0.005, "#,##0.00", QStringLiteral("0,01") },
        PadraoCaso { "rounding carries into a new group", 999.995, "#,##0.00", QStringLiteral("1.000,00") },
        PadraoCaso { "three-quarters quantity -> 0,75", 0.75, "#,##0.###", QStringLiteral("0,75") },
        PadraoCaso { "more decimals than allowed -> rounded", 1.23456, "#,##0.###", QStringLiteral("1,235") },
        PadraoCaso { "binary noise -> hidden", 0.1 + 0.2, "#,##0.###", QStringLiteral("0,3") },
        PadraoCaso { "zero money -> 0,00", 0, "#,##0.00", QStringLiteral("0,00") },
        PadraoCaso { "zero quantity -> 0", 0, "#,##0.###", QStringLiteral("0") },
        PadraoCaso { "whole number, optional decimals -> no comma", 12, "#,##0.#%", QStringLiteral("12%") },
        PadraoCaso { "one hundred percent -> 100%", 100, "#,##0.#%", QStringLiteral("100%") },
        PadraoCaso { "percent with two places", 12.5, "#,##0.00%", QStringLiteral("12,50%") },
        PadraoCaso { "negative money -> leading minus", -1234.5, "#,##0.00", QStringLiteral("-1.234,50") },
        PadraoCaso { "negative with currency -> minus before R$", -1234.5, "R$ ###,##0.00",
            QStringLiteral("-R$ 1.234,50") },
        PadraoCaso { "negative rounding to zero -> no minus", -0.004, "#,##0.00", QStringLiteral("0,00") },
        PadraoCaso { "negative below half -> 0, no minus", -0.4, "#,##0", QStringLiteral("0") },
        PadraoCaso { "order number longer than the zeros -> all digits", 1234567, "000000",
            QStringLiteral("1234567") },
        PadraoCaso { "nine-place discount -> trailing zeros trimmed", 12.3456789, "#,##0.00#######",
            QStringLiteral("12,3456789") },
        PadraoCaso { "no grouping comma -> no points", 1234567.5, "###0.00", QStringLiteral("1234567,50") },
        PadraoCaso { "no leading zero digit -> empty integer part", 0.5, "#.##", QStringLiteral(",5") },
        PadraoCaso { "progress rounds half up", 99.5, "#,##0", QStringLiteral("100") }),
    [](const auto& info) { return nomeDoCaso(info.param.nome); });

TEST_F(FormatoLocale, FormatoNumeroIgnoresTheMachineLocale)
{
    // US English swaps the roles of point and comma, so a function that followed the default
    // locale would give 1,234.50 and fail the checks below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormataNumero(1234.5, Padrao::PrecoPedido), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(FormataQuantidade(1234.5), QStringLiteral("1.234,5"));
    EXPECT_EQ(NumeroPadrao(1234.5), QStringLiteral("1234,5"));
    double q = 0;
    EXPECT_TRUE(LeQuantidade(QStringLiteral("1.234,5"), &q));
    EXPECT_DOUBLE_EQ(q, 1234.5);
}

// ---- FormataQuantidade, LeQuantidade ----

TEST(FormatoQuantidade, FractionsForExactHalfAndQuarter)
{
    // GoogleTest has no printer for this local type, so the loop streams the name to tell which
    // row failed.
    struct Caso {
        const char* nome;
        double valor;
        QString esperado;
    };
    // The signs stand for the exact values only: 0.5004 is compared before rounding, misses the
    // half sign, then rounds to 0,500 and loses its trailing zeros. The negative and 1.5 rows keep
    // the signs away from other numbers that merely contain a half.
    const std::vector<Caso> casos = {
        { "exactly 0.5 -> half sign", 0.5, kMeio },
        { "exactly 0.25 -> quarter sign", 0.25, kQuarto },
        { "0.75 -> 0,75", 0.75, QStringLiteral("0,75") },
        { "1.5 -> 1,5, not a fraction sign", 1.5, QStringLiteral("1,5") },
        { "-0.5 -> -0,5", -0.5, QStringLiteral("-0,5") },
        { "0.125 -> 0,125", 0.125, QStringLiteral("0,125") },
        { "whole -> no comma", 2, QStringLiteral("2") },
        { "thousands -> grouped", 1234.5, QStringLiteral("1.234,5") },
        { "0.5004 -> 0,5 pattern, not exact half", 0.5004, QStringLiteral("0,5") },
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataQuantidade(c.valor), c.esperado) << c.nome;
}

TEST(FormatoQuantidade, ReadsTypedQuantities)
{
    // When ok is false, valor is not looked at; the loop checks instead that the output was left
    // alone.
    struct Caso {
        const char* nome;
        QString texto;
        bool ok;
        double valor;
    };
    // A point counts only as a thousands separator with exactly three digits after it, so "1.234"
    // is 1234 while "1.5" and "12.34,5" are refused. Digits may be absent on one side of the comma
    // but not on both.
    const std::vector<Caso> casos = {
        { "half sign -> 0.5", kMeio, true, 0.5 },
        { "quarter sign with spaces -> 0.25", QStringLiteral(" ") + kQuarto + QStringLiteral(" "), true,
            0.25 },
        { "decimal comma -> 2.5", QStringLiteral("2,5"), true, 2.5 },
        { "grouped with comma -> 1234.5", QStringLiteral("1.234,5"), true, 1234.5 },
        { "two groups -> 1234567.891", QStringLiteral("1.234.567,891"), true, 1234567.891 },
        { "grouped without decimals -> 1234", QStringLiteral("1.234"), true, 1234 },
        { "integer -> 10", QStringLiteral("10"), true, 10 },
        { "leading comma -> 0.5", QStringLiteral(",5"), true, 0.5 },
        { "trailing comma -> 5", QStringLiteral("5,"), true, 5 },
        { "negative -> -3", QStringLiteral("-3"), true, -3 },
        { "point as decimal -> refused, not read as 15", QStringLiteral("1.5"), false, 0 },
        { "badly placed group -> refused", QStringLiteral("12.34,5"), false, 0 },
        { "leading point -> refused", QStringLiteral(".5"), false, 0 },
        { "two commas -> refused", QStringLiteral("1,2,3"), false, 0 },
        { "unit after the number -> refused", QStringLiteral("2,5kg"), false, 0 },
        { "half sign after a digit -> refused", QStringLiteral("1") + kMeio, false, 0 },
        { "only a comma -> refused", QStringLiteral(","), false, 0 },
        { "empty -> refused", QString(), false, 0 },
    };
    for (const auto& c : casos) {
        // A marker that no row expects as a result, so any write to the output by a refused read
        // shows up.
        double lido = -999;
        EXPECT_EQ(LeQuantidade(c.texto, &lido), c.ok) << c.nome;
        if (c.ok)
            EXPECT_DOUBLE_EQ(lido, c.valor) << c.nome;
        else
            EXPECT_EQ(lido, -999) << c.nome << ": output touched on failure";
    }
}

TEST(FormatoQuantidade, WhatIsShownReadsBackToTheSameValue)
{
    // Each value has at most three decimals, since the display rounds further ones away: 0.5004 is
    // shown as 0,5 and could not come back unchanged. The first two values make the trip through
    // the fraction signs.
    for (double q : { 0.25, 0.5, 0.75, 1.0, 2.5, 12.125, 1234.5, 1234567.891 }) {
        double lido = 0;
        // ASSERT ends the test here, as comparing lido after a refused read would say nothing.
        ASSERT_TRUE(LeQuantidade(FormataQuantidade(q), &lido)) << q;
        EXPECT_DOUBLE_EQ(lido, q);
    }
}

TEST(FormatoNumeroPadrao, DecimalCommaNoGrouping)
{
    EXPECT_EQ(NumeroPadrao(1234.5), QStringLiteral("1234,5"));
    // The sum is 0.30000000000000004 as a double, and that tail must not reach the text.
    EXPECT_EQ(NumeroPadrao(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(NumeroPadrao(10), QStringLiteral("10"));
    // Negative zero compares equal to zero but carries a sign bit, which must not appear as "-0".
    EXPECT_EQ(NumeroPadrao(-0.0), QStringLiteral("0"));
    EXPECT_EQ(NumeroPadrao(-2.75), QStringLiteral("-2,75"));
}

// ---- Dates ----

TEST(FormatoData, TheFourDateTexts)
{
    // Day and month differ and both have one digit, so a swapped order or a missing leading zero
    // changes the text.
    const QDate d(2024, 3, 5);
    EXPECT_EQ(FormataData(d), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DataSQL(d), QStringLiteral("2024-03-05"));
    EXPECT_EQ(DataFB(d), QStringLiteral("05.03.2024"));
    EXPECT_EQ(DataMesDiaAno(d), QStringLiteral("03/05/2024"));
    // A default-constructed QDate is invalid, and the expected text for it is empty.
    EXPECT_EQ(FormataData(QDate()), QString());
    EXPECT_EQ(DataSQL(QDate()), QString());
}

TEST(FormatoData, ReadsUserDates)
{
    struct Caso {
        const char* nome;
        QString texto;
        QDate esperada; // invalid: refused
    };
    // Day and month may have one digit but the year needs four, and the date must exist in the
    // calendar: 29/02 is read for 2024, a leap year, and refused for 2023.
    const std::vector<Caso> casos = {
        { "masked date -> read", QStringLiteral("05/03/2024"), QDate(2024, 3, 5) },
        { "single-digit day and month -> read", QStringLiteral("5/3/2024"), QDate(2024, 3, 5) },
        { "spaces around -> read", QStringLiteral(" 31/12/1999 "), QDate(1999, 12, 31) },
        { "leap day -> read", QStringLiteral("29/02/2024"), QDate(2024, 2, 29) },
        { "leap day of a common year -> refused", QStringLiteral("29/02/2023"), QDate() },
        { "31 February -> refused", QStringLiteral("31/02/2024"), QDate() },
        { "month 13 -> refused", QStringLiteral("01/13/2024"), QDate() },
        { "two-digit year -> refused", QStringLiteral("05/03/24"), QDate() },
        { "partly typed -> refused", QStringLiteral("12/3"), QDate() },
        { "ISO order -> refused", QStringLiteral("2024-03-05"), QDate() },
        { "empty -> refused", QString(), QDate() },
    };
    for (const auto& c : casos) {
        // A valid date that no row expects. A refused read must leave it in place, which the
        // second check below confirms.
        QDate lida(1900, 1, 1);
        EXPECT_EQ(LeData(c.texto, &lida), c.esperada.isValid()) << c.nome;
        EXPECT_EQ(lida, c.esperada.isValid() ? c.esperada : QDate(1900, 1, 1)) << c.nome;
    }
}

TEST(FormatoData, ShownDateReadsBack)
{
    // The last two dates have days above 12, so a reader that took the month first could not
    // accept them.
    for (const QDate& d : { QDate(2024, 1, 1), QDate(2024, 2, 29), QDate(1999, 12, 31) }) {
        QDate lida;
        ASSERT_TRUE(LeData(FormataData(d), &lida));
        EXPECT_EQ(lida, d);
    }
}

// ---- Process settings ----

TEST_F(FormatoLocale, AplicaFormatosProcessoSetsBrazilianDefaults)
{
    // Starting from a different locale keeps the test from passing merely because the machine
    // already uses Brazilian settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AplicaFormatosProcesso();
    // Has to be built after the call above, because a QLocale object picks up the default when
    // constructed and does not follow later changes.
    const QLocale padrao;
    EXPECT_EQ(padrao.decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(padrao.groupSeparator(), QStringLiteral("."));
    EXPECT_EQ(padrao.toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(padrao.toString(QDate(2024, 3, 5), QLocale::ShortFormat), QStringLiteral("05/03/2024"));
    bool ok = false;
    EXPECT_DOUBLE_EQ(padrao.toDouble(QStringLiteral("2,5"), &ok), 2.5);
    EXPECT_TRUE(ok);
}
