// Input masks, CPF/CNPJ validation, numeric box filter and phone formatting.

#include "common/Documentos.h"

#include "QtPrinters.h"

#include <cctype>
#include <gtest/gtest.h>

using namespace vendas;

namespace {

// Pins down the exact text that the mask, the CPF/CNPJ check, the number filter and the phone
// formatter give back. Most tests walk a table of cases and print the case name on failure, so one
// wrong row does not hide the others. The mask is tested both as a single pass and through digita,
// which feeds each result back in as a text box does, because one pass may leave characters that
// the next one repairs. The constants here turn the masks into QString once for all tests.
const QString kData = QString::fromLatin1(kMascaraData);
const QString kCPF = QString::fromLatin1(kMascaraCPF);
const QString kCNPJ = QString::fromLatin1(kMascaraCNPJ);
const QString kCEP = QString::fromLatin1(kMascaraCEP);
// The sign for one half: Unicode counts it as a number but not as a decimal digit, so it catches a
// filter that tests for the wrong class.
const QString kMeio = QString(QChar(0x00BD));

// What a typing box does: after every keystroke the whole text goes through Mascara and the
// result replaces it (the cursor stays at the end).
QString digita(const QString& teclas, const QString& mascara)
{
    // Starts empty and grows by one key at a time, so each call sees text already masked plus one
    // new character. Surplus is therefore removed as it arrives.
    QString caixa;
    for (QChar tecla : teclas)
        caixa = Mascara(caixa + tecla, mascara);
    return caixa;
}

} // namespace

// ---- Mascara ----

TEST(DocumentoMascara, OnePassExamples)
{
    struct Caso {
        const char* nome;
        QString texto;
        QString mascara;
        QString esperado;
    };
    // These are results of one call on a whole text, as after a paste. With mask "99",
    // "1234567890" keeps 1 and 2, deletes 3 and lets 4 slide by, deletes 5 and lets 6 by, and so
    // on, which leaves "124680".
    const std::vector<Caso> casos = {
        { "date, three digits -> 12/3", QStringLiteral("123"), kData, QStringLiteral("12/3") },
        { "date, eight digits -> 12/34/5678", QStringLiteral("12345678"), kData,
            QStringLiteral("12/34/5678") },
        { "date, longer than mask -> surplus dropped", QStringLiteral("12/34/56789"), kData,
            QStringLiteral("12/34/5678") },
        { "date, letter in a digit place -> removed", QStringLiteral("12a"), kData, QStringLiteral("12") },
        { "date, complete -> unchanged", QStringLiteral("05/03/2024"), kData, QStringLiteral("05/03/2024") },
        { "CPF, eleven digits -> punctuated", QStringLiteral("12345678901"), kCPF,
            QStringLiteral("123.456.789-01") },
        { "CNPJ, fourteen digits -> punctuated", QStringLiteral("11222333000181"), kCNPJ,
            QStringLiteral("11.222.333/0001-81") },
        { "CEP, six digits -> 12345-6", QStringLiteral("123456"), kCEP, QStringLiteral("12345-6") },
        { "empty text, date mask -> empty", QString(), kData, QString() },
        { "empty text, CNPJ mask -> empty", QString(), kCNPJ, QString() },
        { "only spaces -> empty", QStringLiteral("   "), kCEP, QString() },
        { "fraction sign in a digit place -> removed", QStringLiteral("1") + kMeio, kData,
            QStringLiteral("1") },
        // The character that slides into a deleted place is not examined again in the same pass.
        { "two letters -> second survives this pass", QStringLiteral("1ab"), kData, QStringLiteral("1b") },
        { "wrong separator -> removed, next digit not re-checked", QStringLiteral("12-34"), kData,
            QStringLiteral("1234") },
        // Past the mask every deletion lets the next character slide by unexamined, so a long
        // paste loses every other surplus character per pass.
        { "far past the mask -> every other surplus dropped", QStringLiteral("1234567890"),
            QStringLiteral("99"), QStringLiteral("124680") },
    };
    for (const auto& c : casos)
        EXPECT_EQ(Mascara(c.texto, c.mascara), c.esperado) << c.nome;
}

TEST(DocumentoMascara, NextPassRepairsWhatTheFirstLeft)
{
    // The first pass deletes "a" and leaves "1b"; the second finds "b" in a digit place and
    // deletes it.
    EXPECT_EQ(Mascara(Mascara(QStringLiteral("1ab"), kData), kData), QStringLiteral("1"));
    // The first pass deletes the hyphen and leaves "1234"; the second finds 3 where the slash
    // belongs and inserts it, giving "12/34".
    EXPECT_EQ(Mascara(Mascara(QStringLiteral("12-34"), kData), kData), QStringLiteral("12/34"));
    EXPECT_EQ(Mascara(Mascara(QStringLiteral("12") + kMeio + QStringLiteral("3"), kData), kData),
        QStringLiteral("12/3"));
}

TEST(DocumentoMascara, TypingKeyByKeyBuildsTheMaskedText)
{
    struct Caso {
        const char* nome;
        QString teclas;
        QString mascara;
        QString esperado;
    };
    // Typed key by key, a stray character never has a follower to slide into its place, so one
    // pass per key is enough: in "01310x100" the x goes at once, and the next 1 brings in the
    // hyphen.
    const std::vector<Caso> casos = {
        { "date typed -> 05/03/2024", QStringLiteral("05032024"), kData, QStringLiteral("05/03/2024") },
        { "date typed with extra digits -> stops at the mask", QStringLiteral("0503202499"), kData,
            QStringLiteral("05/03/2024") },
        { "CPF typed -> punctuated", QStringLiteral("52998224725"), kCPF, QStringLiteral("529.982.247-25") },
        { "CNPJ typed -> punctuated", QStringLiteral("11222333000181"), kCNPJ,
            QStringLiteral("11.222.333/0001-81") },
        { "CEP typed with a letter -> letter gone", QStringLiteral("01310x100"), kCEP,
            QStringLiteral("01310-100") },
        { "user types the separators too -> same result", QStringLiteral("05/03/2024"), kData,
            QStringLiteral("05/03/2024") },
    };
    for (const auto& c : casos)
        EXPECT_EQ(digita(c.teclas, c.mascara), c.esperado) << c.nome;
}

TEST(DocumentoMascara, BackspaceOverALiteralKeepsTheText)
{
    // Deleting the last digit after "12/3" leaves "12/", which stays while the user goes on.
    EXPECT_EQ(Mascara(QStringLiteral("12/"), kData), QStringLiteral("12/"));
    // A digit typed after the kept slash goes straight into its place, and no second slash is
    // added.
    EXPECT_EQ(Mascara(QStringLiteral("12/4"), kData), QStringLiteral("12/4"));
}

// ---- ValidaCNPJ_CPF ----

struct DocumentoCaso {
    // Shown on failure and also turned into the test name, so it must stay unique after the
    // generator below has replaced its punctuation.
    const char* nome;
    QString entrada;
    bool valido;
    // The text expected after the call. It matters for refused documents too, since some are
    // rewritten and others are left alone.
    QString depois;
};

// GoogleTest finds this function through the argument's type and prints the case name instead of
// the raw contents of the struct.
void PrintTo(const DocumentoCaso& c, std::ostream* os)
{
    *os << c.nome;
}

class DocumentoValida : public ::testing::TestWithParam<DocumentoCaso> { };

TEST_P(DocumentoValida, ResultAndRewrittenText)
{
    const auto& c = GetParam();
    // Works on a copy because the function rewrites its argument, and the parameter is const.
    QString texto = c.entrada;
    EXPECT_EQ(ValidaCNPJ_CPF(texto), c.valido) << c.nome;
    EXPECT_EQ(texto, c.depois) << c.nome;
}

// Length is decided first: a text with a space or a wrong count of digits is refused untouched,
// while eleven or fourteen digits are punctuated even if the check digits are wrong. For
// 529982247, weights 10 to 2 give 295, remainder 9 by 11, so the first digit is 11 - 9 = 2; with
// it, weights 11 to 2 give 347, remainder 6, so the second is 5. In 100000001 the first sum is 12,
// remainder 1, and the resulting 10 is written as 0. Empty text counts as valid.
INSTANTIATE_TEST_SUITE_P(Casos, DocumentoValida,
    ::testing::Values(DocumentoCaso { "valid CPF bare digits -> true, punctuated",
                          QStringLiteral("52998224725"), true, QStringLiteral("529.982.247-25") },
        DocumentoCaso { "valid CPF punctuated -> true, unchanged", QStringLiteral("111.444.777-35"), true,
            QStringLiteral("111.444.777-35") },
        DocumentoCaso { "valid CPF odd punctuation -> true, rewritten", QStringLiteral("529-982-247.25"),
            true, QStringLiteral("529.982.247-25") },
        DocumentoCaso { "CPF first check digit 0 -> true", QStringLiteral("10000000108"), true,
            QStringLiteral("100.000.001-08") },
        DocumentoCaso { "CPF last digit changed -> false, punctuated", QStringLiteral("52998224724"), false,
            QStringLiteral("529.982.247-24") },
        DocumentoCaso { "CPF first check digit changed -> false, punctuated", QStringLiteral("52998224735"),
            false, QStringLiteral("529.982.247-35") },
        DocumentoCaso { "CPF of eleven zeros -> true", QStringLiteral("00000000000"), true,
            QStringLiteral("000.000.000-00") },
        DocumentoCaso { "valid CNPJ bare digits -> true, punctuated", QStringLiteral("11222333000181"), true,
            QStringLiteral("11.222.333/0001-81") },
        DocumentoCaso { "valid CNPJ punctuated -> true", QStringLiteral("11.444.777/0001-61"), true,
            QStringLiteral("11.444.777/0001-61") },
        DocumentoCaso { "CNPJ first check digit 0 -> true", QStringLiteral("10000000000307"), true,
            QStringLiteral("10.000.000/0003-07") },
        DocumentoCaso { "CNPJ last digit changed -> false, punctuated", QStringLiteral("11222333000182"),
            false, QStringLiteral("11.222.333/0001-82") },
        DocumentoCaso { "CNPJ of fourteen zeros -> true", QStringLiteral("00000000000000"), true,
            QStringLiteral("00.000.000/0000-00") },
        DocumentoCaso { "empty -> true, stays empty", QString(), true, QString() },
        DocumentoCaso { "leading space -> false, unchanged", QStringLiteral(" 52998224725"), false,
            QStringLiteral(" 52998224725") },
        DocumentoCaso { "trailing space -> false, unchanged", QStringLiteral("52998224725 "), false,
            QStringLiteral("52998224725 ") },
        DocumentoCaso { "space inside -> false, unchanged", QStringLiteral("529 982 247 25"), false,
            QStringLiteral("529 982 247 25") },
        DocumentoCaso { "ten digits -> false, unchanged", QStringLiteral("5299822472"), false,
            QStringLiteral("5299822472") },
        DocumentoCaso { "twelve digits -> false, unchanged", QStringLiteral("112223330001"), false,
            QStringLiteral("112223330001") },
        DocumentoCaso {
            "letters only -> false, unchanged", QStringLiteral("abc"), false, QStringLiteral("abc") },
        // Eleven digits but the text ends in a letter: the check digits cannot be read.
        DocumentoCaso { "CPF digits then a letter -> false, punctuated", QStringLiteral("52998224725x"),
            false, QStringLiteral("529.982.247-25") },
        DocumentoCaso { "letter between the check digits -> false, punctuated",
            QStringLiteral("529982247-2x5"), false, QStringLiteral("529.982.247-25") },
        DocumentoCaso { "CNPJ digits then a hyphen -> false, punctuated", QStringLiteral("11222333000181-"),
            false, QStringLiteral("11.222.333/0001-81") }),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so each other
        // character becomes one underscore: "empty -> true" starts as "empty____true".
        std::string s;
        // The cast to unsigned char is needed because isalnum is undefined for negative values,
        // which a plain char can hold.
        for (const char* p = info.param.nome; *p; ++p)
            s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return s;
    });

// ---- FiltraNumero ----

TEST(DocumentoFiltraNumero, KeepsDigitsAndOneDecimalComma)
{
    struct Caso {
        const char* nome;
        QString texto;
        int casas;
        QString esperado;
    };
    // The first point or comma becomes the decimal comma and later ones are dropped. In
    // "1.234,5678" the point is therefore the decimal mark, 234 fills the three places and the
    // rest goes, giving "1,234". Dropped characters do not use up a place: in "1,23x45" the 4 is
    // still the third decimal and the 5 is cut. With zero or fewer places no comma is kept, so
    // "12,5" becomes "125".
    const std::vector<Caso> casos = {
        { "grouped with four decimals -> 1,234", QStringLiteral("1.234,5678"), 3, QStringLiteral("1,234") },
        { "four decimals -> three", QStringLiteral("0,1234"), 3, QStringLiteral("0,123") },
        { "second comma -> dropped", QStringLiteral("1,2,3"), 3, QStringLiteral("1,23") },
        { "point first -> read as comma", QStringLiteral(".5"), 3, QStringLiteral(",5") },
        { "point as decimal -> comma", QStringLiteral("2.75"), 3, QStringLiteral("2,75") },
        { "zero places -> separators dropped", QStringLiteral("12,5"), 0, QStringLiteral("125") },
        { "negative places -> like zero", QStringLiteral("1.2,5"), -1, QStringLiteral("125") },
        { "letters and signs -> dropped", QStringLiteral("-R$ 12a,5%"), 2, QStringLiteral("12,5") },
        { "fraction sign -> dropped", QStringLiteral("1") + kMeio, 3, QStringLiteral("1") },
        { "trailing comma while typing -> kept", QStringLiteral("1,"), 3, QStringLiteral("1,") },
        { "digits beyond the places after more text -> still dropped", QStringLiteral("1,23x45"), 3,
            QStringLiteral("1,234") },
        { "already clean -> unchanged", QStringLiteral("10,5"), 3, QStringLiteral("10,5") },
        { "empty -> empty", QString(), 3, QString() },
    };
    // casas varies by row, so each limit is tested through the same call.
    for (const auto& c : casos)
        EXPECT_EQ(FiltraNumero(c.texto, c.casas), c.esperado) << c.nome;
}

// ---- FormataTelefone ----

TEST(DocumentoFormataTelefone, TenOrElevenDigits)
{
    struct Caso {
        const char* nome;
        QString texto;
        QString esperado;
    };
    // Only the digits count: ten split as 2+4+4 and eleven as 2+5+4, after one leading 0 has been
    // dropped. "011987654321" has twelve digits and becomes eleven, so it is formatted;
    // "0011987654321" has thirteen and is left with twelve, so the text comes back as typed, with
    // both zeros. Text with too few digits, such as "ramal 12", also keeps its letters and spaces.
    const std::vector<Caso> casos = {
        { "ten digits -> (11)3456-7890", QStringLiteral("1134567890"), QStringLiteral("(11)3456-7890") },
        { "eleven digits -> (11)98765-4321", QStringLiteral("11987654321"),
            QStringLiteral("(11)98765-4321") },
        { "twelve digits with leading 0 -> 0 dropped", QStringLiteral("011987654321"),
            QStringLiteral("(11)98765-4321") },
        { "leading 0 and ten digits -> landline", QStringLiteral("01134567890"),
            QStringLiteral("(11)3456-7890") },
        { "typed with punctuation -> reformatted", QStringLiteral("(11) 3456 7890"),
            QStringLiteral("(11)3456-7890") },
        { "already formatted -> same", QStringLiteral("(11)98765-4321"), QStringLiteral("(11)98765-4321") },
        { "only one leading 0 dropped -> twelve left, unchanged", QStringLiteral("0011987654321"),
            QStringLiteral("0011987654321") },
        { "five digits -> as typed", QStringLiteral("12345"), QStringLiteral("12345") },
        { "words -> as typed", QStringLiteral("ramal 12"), QStringLiteral("ramal 12") },
        { "empty -> empty", QString(), QString() },
    };
    // An already formatted number must come back the same, so formatting a field again does not
    // change it.
    for (const auto& c : casos)
        EXPECT_EQ(FormataTelefone(c.texto), c.esperado) << c.nome;
}
