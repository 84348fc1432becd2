// Text, number and date helpers of uUtil.

#include "QtPrinters.h"
#include "common/uUtil.h"

#include <QRegularExpression>
#include <QSet>
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vendas::uUtil;

namespace {

// Mostly tables: a row names its case and gives the input and the exact output, and a loop or a
// parameterised test calls the helper on it. The checks are EXPECT with the row name attached, so
// one wrong row does not hide those after it. Rounding gets the closest attention, because ties
// that are plain in decimal are often stored slightly off in binary, and one test holds rounding
// and formatting to the same answer. Accents and the fraction sign recur because widths are
// counted in characters, not bytes.
const QString kMeio = QString(QChar(0x00BD));

struct TextoCaso {
    const char* nome;
    QString entrada;
    QString esperado;
};

// GoogleTest accepts only letters, digits and underscores in parameter names, so each other byte
// becomes an underscore: "2.675 -> 2.68" turns into "2_675____2_68". Names that differ only in
// punctuation would end up equal, and GoogleTest rejects duplicates.
std::string nomeDoCaso(const char* nome)
{
    std::string s;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (const char* p = nome; *p; ++p)
        s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
}

} // namespace

// ---- SoNumeros, TrocaCaracteresInvalidos ----

TEST(UtilSoNumeros, KeepsOnlyAsciiDigits)
{
    // In the last row ½, ² and the Arabic digit three are dropped, leaving "123". Unicode counts
    // the Arabic one as a decimal digit, so a test based on QChar::isDigit would wrongly let it
    // through.
    const std::vector<TextoCaso> casos = {
        { "punctuated document -> digits", QStringLiteral(" 123.456.789-01 "),
            QStringLiteral("12345678901") },
        { "control characters at the ends -> gone", QStringLiteral("\t12\r\n"), QStringLiteral("12") },
        { "letters only -> empty", QStringLiteral("abc"), QString() },
        { "fraction, superscript and arabic digits -> not digits",
            QStringLiteral("1") + kMeio + QStringLiteral("2\u00B23\u0663"), QStringLiteral("123") },
    };
    for (const auto& c : casos)
        EXPECT_EQ(SoNumeros(c.entrada), c.esperado) << c.nome;
}

TEST(UtilTrocaCaracteresInvalidos, ReplacesTheNineCharactersOnly)
{
    // Nine separators stand between ten letters, one for each character that is replaced, and each
    // becomes exactly one underscore, so the length does not change.
    EXPECT_EQ(TrocaCaracteresInvalidos(QStringLiteral("A*B|C\\D:E\"F<G>H?I/J")),
        QStringLiteral("A_B_C_D_E_F_G_H_I_J"));
    // Dots, hyphens, spaces, quotes and accents belong to folder names and stay.
    const QString descricao = QStringLiteral("CAMISA - AÇÃO 'M' 1.5 ½");
    EXPECT_EQ(TrocaCaracteresInvalidos(descricao), descricao);
}

// ---- ZerosEsquerda, DataSQLMesDiaAno ----

TEST(UtilZerosEsquerda, PadsToWidthWithoutTrimming)
{
    struct Caso {
        const char* nome;
        QString texto;
        int largura;
        QString esperado;
    };
    // Width counts characters: "AÇÃO" has 4, so width 6 adds two zeros. In UTF-8 it takes 6 bytes,
    // and a byte count would add none. The helper neither trims nor cuts: " 12" keeps its space
    // behind the zero, and text at or over the width comes back as it was.
    const std::vector<Caso> casos = {
        { "short number -> zeros in front", QStringLiteral("123"), 6, QStringLiteral("000123") },
        { "seven characters to width 6 -> unchanged", QStringLiteral("1234567"), 6,
            QStringLiteral("1234567") },
        { "exact width -> unchanged", QStringLiteral("123456"), 6, QStringLiteral("123456") },
        { "leading space -> kept", QStringLiteral(" 12"), 4, QStringLiteral("0 12") },
        { "empty -> all zeros", QString(), 3, QStringLiteral("000") },
        { "accented text -> counted by characters", QStringLiteral("AÇÃO"), 6, QStringLiteral("00AÇÃO") },
        { "negative width -> unchanged", QStringLiteral("7"), -2, QStringLiteral("7") },
    };
    for (const auto& c : casos)
        EXPECT_EQ(ZerosEsquerda(c.texto, c.largura), c.esperado) << c.nome;
}

TEST(UtilDataSQLMesDiaAno, QuotedMonthFirst)
{
    // The 5th of March tells the two orders apart: month first gives 03/05. An invalid date gives
    // the bare word null, without quotes, so that SQL reads it as NULL and not as text.
    EXPECT_EQ(DataSQLMesDiaAno(QDate(2024, 3, 5)), QStringLiteral("'03/05/2024'"));
    EXPECT_EQ(DataSQLMesDiaAno(QDate(1999, 12, 31)), QStringLiteral("'12/31/1999'"));
    EXPECT_EQ(DataSQLMesDiaAno(QDate()), QStringLiteral("null"));
}

// ---- NumeroTexto ----

struct NumeroTextoCaso {
    const char* nome;
    double valor;
    int casas;
    const char* esperado;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it, failure messages would show the raw bytes of the row.
void PrintTo(const NumeroTextoCaso& c, std::ostream* os)
{
    *os << c.nome;
}

class UtilNumeroTexto : public ::testing::TestWithParam<NumeroTextoCaso> { };

TEST_P(UtilNumeroTexto, FixedPointWithFullStop)
{
    const auto& c = GetParam();
    EXPECT_EQ(NumeroTexto(c.valor, c.casas), QString::fromLatin1(c.esperado)) << c.nome;
}

// Ties are judged on the decimal value, not the stored one. 2.675 is held as slightly less than
// 2.675, yet must give 2.68, and 0.35 * 1.5 must round as 0.525 and give 0.53. The tolerance has
// to be small, since 1.00499 still goes down to 1.00. A result of zero carries no minus, and
// non-finite values come out as words, so they cannot pass for an amount.
INSTANTIATE_TEST_SUITE_P(Casos, UtilNumeroTexto,
    ::testing::Values(NumeroTextoCaso { "money pads decimals -> 1234.50", 1234.5, 2, "1234.50" },
        NumeroTextoCaso { "negative integer -> -3.00", -3, 2, "-3.00" },
        NumeroTextoCaso { "negative rounding to zero -> no minus", -0.004, 2, "0.00" },
        NumeroTextoCaso { "negative zero -> no minus", -0.0, 2, "0.00" },
        NumeroTextoCaso { "negative half cent -> away from zero", -0.005, 2, "-0.01" },
        NumeroTextoCaso { "2.675 -> 2.68 as in decimal", 2.675, 2, "2.68" },
        NumeroTextoCaso { "1.005 -> 1.01 as in decimal", 1.005, 2, "1.01" },
        NumeroTextoCaso { "sum with binary noise -> 0.30", 0.1 + 0.2, 2, "0.30" },
        NumeroTextoCaso { "product below a decimal tie -> rounds up", 0.35 * 1.5, 2, "0.53" },
        NumeroTextoCaso { "just below a tie -> down", 1.00499, 2, "1.00" },
        NumeroTextoCaso { "carry through nines -> 100.00", 99.995, 2, "100.00" },
        NumeroTextoCaso { "zero places, half -> away from zero", 12.5, 0, "13" },
        NumeroTextoCaso { "zero places, negative half -> away from zero", -12.5, 0, "-13" },
        NumeroTextoCaso { "quantity with three places", 1234567.891, 3, "1234567.891" },
        NumeroTextoCaso { "discount percentage with nine places", 10.0 / 3.0, 9, "3.333333333" },
        NumeroTextoCaso { "tiny value with nine places", 0.000000001, 9, "0.000000001" },
        NumeroTextoCaso {
            "value above double precision -> exact digits", 1e20, 2, "100000000000000000000.00" },
        NumeroTextoCaso { "negative places -> treated as zero", 1234.4, -1, "1234" },
        NumeroTextoCaso {
            "not a number -> NAN, never a fake zero", std::numeric_limits<double>::quiet_NaN(), 2, "NAN" },
        NumeroTextoCaso { "infinity -> INF", std::numeric_limits<double>::infinity(), 2, "INF" },
        NumeroTextoCaso { "minus infinity -> -INF", -std::numeric_limits<double>::infinity(), 2, "-INF" }),
    [](const auto& info) { return nomeDoCaso(info.param.nome); });

// ---- RoundTo, RoundHalfEven ----

struct ArredondaCaso {
    const char* nome;
    double valor;
    int casas;
    // Expected from RoundTo, where a tie moves away from zero: 2.5 gives 3 and -2.5 gives -3.
    double meioLongeDoZero;
    // Expected from RoundHalfEven, where a tie goes to the neighbour whose last kept digit is
    // even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    double meioPar;
};

void PrintTo(const ArredondaCaso& c, std::ostream* os)
{
    *os << c.nome;
}

class UtilArredonda : public ::testing::TestWithParam<ArredondaCaso> { };

TEST_P(UtilArredonda, RoundToAndRoundHalfEven)
{
    const auto& c = GetParam();
    // EXPECT_DOUBLE_EQ allows a few units in the last binary place, far less than one step of the
    // last decimal, so a wrong rounding still fails.
    EXPECT_DOUBLE_EQ(RoundTo(c.valor, c.casas), c.meioLongeDoZero) << c.nome;
    EXPECT_DOUBLE_EQ(RoundHalfEven(c.valor, c.casas), c.meioPar) << c.nome;
}

// The two rules part only on a tie whose kept digit is already even. 0.125 gives 0.13 or 0.12, but
// 0.135 gives 0.14 both ways because 3 is odd. 1.005 is stored just below the tie and still counts
// as one: away from zero gives 1.01, and even gives 1.00.
INSTANTIATE_TEST_SUITE_P(Casos, UtilArredonda,
    ::testing::Values(ArredondaCaso { "0.125 tie -> up / even 0.12", 0.125, 2, 0.13, 0.12 },
        ArredondaCaso { "0.135 tie -> up / even 0.14", 0.135, 2, 0.14, 0.14 },
        ArredondaCaso { "4.9995 at 3 -> 5.000 both ways", 4.9995, 3, 5.0, 5.0 },
        ArredondaCaso { "2.675 stored below the tie -> still a tie", 2.675, 2, 2.68, 2.68 },
        ArredondaCaso { "1.005 stored below the tie -> tie, even is 1.00", 1.005, 2, 1.01, 1.00 },
        ArredondaCaso { "1.015 tie -> 1.02 both ways", 1.015, 2, 1.02, 1.02 },
        ArredondaCaso { "2.5 at 0 -> 3 / 2", 2.5, 0, 3.0, 2.0 },
        ArredondaCaso { "3.5 at 0 -> 4 / 4", 3.5, 0, 4.0, 4.0 },
        ArredondaCaso { "-2.5 at 0 -> -3 / -2", -2.5, 0, -3.0, -2.0 },
        ArredondaCaso { "-0.125 -> -0.13 / -0.12", -0.125, 2, -0.13, -0.12 },
        ArredondaCaso { "not a tie -> nearest", 0.126, 2, 0.13, 0.13 },
        ArredondaCaso { "10% of 5.25 computed -> 0.53 / 0.52", 10.0 / 100.0 * 5.25, 2, 0.53, 0.52 },
        ArredondaCaso { "quantity at 3 places", 1234.5678, 3, 1234.568, 1234.568 },
        ArredondaCaso { "large money value", 123456789.125, 2, 123456789.13, 123456789.12 }),
    [](const auto& info) { return nomeDoCaso(info.param.nome); });

TEST(UtilRoundTo, NeverReturnsNegativeZeroAndLeavesNonFiniteAlone)
{
    // The sign bit has to be looked at directly, since -0.0 == 0.0 is true and an ordinary
    // comparison would miss the minus.
    EXPECT_FALSE(std::signbit(RoundTo(-0.001, 2)));
    EXPECT_FALSE(std::signbit(RoundHalfEven(-0.005, 2)));
    // NaN is unequal even to itself, so EXPECT_EQ could not check this one.
    EXPECT_TRUE(std::isnan(RoundTo(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(RoundTo(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
}

TEST(UtilRoundTo, RoundedValueFormatsToTheSameText)
{
    // Rounding and formatting agree, so a stored value and the text sent for it never differ.
    for (double v : { 2.675, 1.005, 0.35 * 1.5, 99.995, 1234.565, 0.045, 19.999 })
        EXPECT_EQ(NumeroTexto(RoundTo(v, 2), 2), NumeroTexto(v, 2)) << v;
}

// ---- NovoGUID ----

TEST(UtilNovoGUID, UpperCaseBraceFormAndUnique)
{
    // Static, so the pattern is built once. It allows upper-case hex digits only, and the anchors
    // make the braces the first and last characters.
    static const QRegularExpression forma(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    QSet<QString> vistos;
    for (int i = 0; i < 100; ++i) {
        const QString guid = NovoGUID();
        EXPECT_TRUE(forma.match(guid).hasMatch()) << guid.toStdString();
        vistos.insert(guid);
    }
    // A set drops duplicates, so a size of 100 means that no value came up twice.
    EXPECT_EQ(vistos.size(), 100);
}

// ---- AlinhaEsquerda, AlinhaDireita, Centraliza ----

struct AlinhaCaso {
    const char* nome;
    QString texto;
    int largura;
    QChar fill;
    QString esquerda;
    QString direita;
    // When the fill is odd, the extra character goes to the right: "AB" in width 5 leaves 3,
    // placed as 1 before and 2 after.
    QString centro;
};

TEST(UtilAlinha, ColumnsCountCharacters)
{
    const QChar sp = QLatin1Char(' ');
    // Left and right alignment cut first, then trim, then fill. "  AB  " at width 5 is cut to "
    // AB ", trimmed to "AB" and filled to "AB...". Right alignment also keeps the first characters
    // of a long text, not the last: "ABCDEFG" at 3 gives "ABC". Centring never cuts, so text wider
    // than the column comes back whole and callers cannot rely on its length.
    const std::vector<AlinhaCaso> casos = {
        { "short text -> filled", QStringLiteral("AB"), 5, sp, QStringLiteral("AB   "),
            QStringLiteral("   AB"), QStringLiteral(" AB  ") },
        { "even fill -> same on both sides", QStringLiteral("AB"), 6, sp, QStringLiteral("AB    "),
            QStringLiteral("    AB"), QStringLiteral("  AB  ") },
        { "long text -> cut to the first characters, centre not cut", QStringLiteral("ABCDEFG"), 3, sp,
            QStringLiteral("ABC"), QStringLiteral("ABC"), QStringLiteral("ABCDEFG") },
        { "spaces around -> trimmed after the cut", QStringLiteral("  AB  "), 5, QLatin1Char('.'),
            QStringLiteral("AB..."), QStringLiteral("...AB"), QStringLiteral(".AB..") },
        { "cut ends in a space -> trimmed, then filled", QStringLiteral("AB CDE"), 3, QLatin1Char('*'),
            QStringLiteral("AB*"), QStringLiteral("*AB"), QStringLiteral("AB CDE") },
        { "accented text -> one column per letter", QStringLiteral("AÇÃO"), 6, QLatin1Char('.'),
            QStringLiteral("AÇÃO.."), QStringLiteral("..AÇÃO"), QStringLiteral(".AÇÃO.") },
        { "fraction sign -> one column", kMeio + QStringLiteral(" kg"), 2, QLatin1Char('*'),
            kMeio + QLatin1Char('*'), QLatin1Char('*') + kMeio, kMeio + QStringLiteral(" kg") },
        { "width 0 -> empty, centre keeps text", QStringLiteral("AB"), 0, sp, QString(), QString(),
            QStringLiteral("AB") },
        { "empty text -> all fill", QString(), 3, QLatin1Char('-'), QStringLiteral("---"),
            QStringLiteral("---"), QStringLiteral("---") },
    };
    for (const auto& c : casos) {
        EXPECT_EQ(AlinhaEsquerda(c.texto, c.largura, c.fill), c.esquerda) << c.nome;
        EXPECT_EQ(AlinhaDireita(c.texto, c.largura, c.fill), c.direita) << c.nome;
        EXPECT_EQ(Centraliza(c.texto, c.largura, c.fill), c.centro) << c.nome;
    }
}

TEST(UtilAlinha, WidthIsLimitedTo255)
{
    // A width above 255 is lowered to 255 without any error, and a negative one acts as zero.
    // These calls also leave out the fill character and use its default.
    EXPECT_EQ(AlinhaEsquerda(QStringLiteral("A"), 300).size(), 255);
    EXPECT_EQ(AlinhaDireita(QStringLiteral("A"), 300).size(), 255);
    EXPECT_EQ(Centraliza(QStringLiteral("A"), 300).size(), 255);
    EXPECT_EQ(AlinhaEsquerda(QStringLiteral("A"), -5), QString());
}

// ---- FormataMilhar ----

TEST(UtilFormataMilhar, GroupsIntegerPartAndKeepsThreeDecimals)
{
    // The input uses a point for decimals, and the output swaps the roles: points group the
    // thousands and a comma marks the decimals. Decimals are cut after the third, so 1234.56789
    // ends in 567 where rounding would give 568. Shorter decimals are not padded, and a minus sign
    // does not count as a digit, so -999.9 gets no group.
    const std::vector<TextoCaso> casos = {
        { "thousands -> 1.234,567", QStringLiteral("1234.567"), QStringLiteral("1.234,567") },
        { "negative millions -> -1.234.567,5", QStringLiteral("-1234567.5"), QStringLiteral("-1.234.567,5") },
        { "three integer digits -> no group", QStringLiteral("123.4"), QStringLiteral("123,4") },
        { "more than three decimals -> cut, not rounded", QStringLiteral("1234.56789"),
            QStringLiteral("1.234,567") },
        { "spaces around -> trimmed", QStringLiteral(" 1000.00 "), QStringLiteral("1.000,00") },
        { "negative under a thousand", QStringLiteral("-999.9"), QStringLiteral("-999,9") },
        { "six digits -> one group", QStringLiteral("123456.0"), QStringLiteral("123.456,0") },
        { "no point -> grouped integer", QStringLiteral("1234"), QStringLiteral("1.234") },
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataMilhar(c.entrada), c.esperado) << c.nome;
}

// ---- MontaEndereco ----

TEST(UtilMontaEndereco, JoinsPresentParts)
{
    struct Caso {
        const char* nome;
        // Variants, because the rows pass null, integers, floating-point numbers and text through
        // the same parameters.
        QVariant rua, numero, complemento;
        QString esperado;
    };
    // The comma belongs to the number, which is why a null street still gives ", 7". A number of 0
    // counts as absent and takes its comma with it, while text that is not a number, such as
    // "S/N", is kept. Street and complement are trimmed, so a complement of blanks disappears.
    const std::vector<Caso> casos = {
        { "all parts -> Rua A, 12 sala 3", QStringLiteral("Rua A"), 12, QStringLiteral("sala 3"),
            QStringLiteral("Rua A, 12 sala 3") },
        { "all null -> empty", QVariant(), QVariant(), QVariant(), QString() },
        { "number 0 and blank complement -> street only", QStringLiteral(" Rua A "), 0, QStringLiteral("   "),
            QStringLiteral("Rua A") },
        { "null number -> street and complement", QStringLiteral("Rua A"), QVariant(),
            QStringLiteral(" fundos "), QStringLiteral("Rua A fundos") },
        { "number as text -> as integer", QStringLiteral("Rua A"), QStringLiteral("12"), QVariant(),
            QStringLiteral("Rua A, 12") },
        { "number as float -> as integer", QStringLiteral("Rua A"), 12.0, QVariant(),
            QStringLiteral("Rua A, 12") },
        { "number with letters -> kept as typed", QStringLiteral("Rua A"), QStringLiteral("S/N"), QVariant(),
            QStringLiteral("Rua A, S/N") },
        { "null street -> number still shown", QVariant(), 7, QVariant(), QStringLiteral(", 7") },
        { "accents -> unchanged", QStringLiteral("Avenida São João"), 1500, QStringLiteral("conj. 12"),
            QStringLiteral("Avenida São João, 1500 conj. 12") },
    };
    for (const auto& c : casos)
        EXPECT_EQ(MontaEndereco(c.rua, c.numero, c.complemento), c.esperado) << c.nome;
}

// ---- oculta_url ----

TEST(UtilOcultaUrl, ShortensOnlyVendorAddresses)
{
    // The text is shortened only when it holds both "http" and the vendor name in lower case. What
    // remains is the first 10 characters, four dots, and the 10 characters before the last one,
    // which is itself dropped. With the 11 characters of "httptalvora" the two pieces overlap, and
    // both read "httptalvor".
    const std::vector<TextoCaso> casos = {
        { "vendor address -> first 10, dots, 10 before the last",
            QStringLiteral("Erro ao conectar em http://api.talvora.com.br:8080/datasnap/rest: timeout."),
            QStringLiteral("Erro ao co....t: timeout") },
        { "other host -> unchanged", QStringLiteral("Erro em http://exemplo.com.br/x"),
            QStringLiteral("Erro em http://exemplo.com.br/x") },
        { "vendor name without http -> unchanged", QStringLiteral("Servidor talvora fora do ar"),
            QStringLiteral("Servidor talvora fora do ar") },
        { "upper case -> not matched, unchanged", QStringLiteral("HTTP://TALVORA.COM.BR falhou"),
            QStringLiteral("HTTP://TALVORA.COM.BR falhou") },
        { "shortest possible text -> eleven characters used", QStringLiteral("httptalvora"),
            QStringLiteral("httptalvor....httptalvor") },
        { "accented text -> counted by characters",
            QStringLiteral("Conexão não pôde ser feita: https://talvora.net/ação!"),
            QStringLiteral("Conexão nã....a.net/ação") },
        { "empty -> empty", QString(), QString() },
    };
    for (const auto& c : casos)
        EXPECT_EQ(oculta_url(c.entrada), c.esperado) << c.nome;
}
