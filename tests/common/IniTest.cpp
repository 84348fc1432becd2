// Settings files read exactly as written.

#include "common/Ini.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vendas;

namespace {

// Each row pairs a whole settings file, given as text, with one section, one key and the value
// expected from it. The parameterised test parses the text in memory and compares that one value.
// The plain tests after it cover an absent key, malformed lines and a path that cannot be opened.
// Each parse gets a fresh Ini and error string, so no case depends on an earlier one.
struct CasoValor {
    const char* nome;
    const char* texto; // the whole file
    const char* secao;
    const char* chave;
    // Compared with ==, under which a null and an empty QString are equal, so the empty_value row
    // accepts either.
    QString esperado;
};

class IniValorTest : public ::testing::TestWithParam<CasoValor> { };

TEST_P(IniValorTest, ValueIsReadAsWritten)
{
    const CasoValor& c = GetParam();
    Ini ini;
    QString erro;
    // ASSERT leaves the test here when parsing fails, because a value read afterwards would say
    // nothing about the parser.
    ASSERT_TRUE(Ini::Interpreta(QByteArray(c.texto), QStringLiteral("teste.ini"), &ini, &erro)) << erro.toStdString();
    EXPECT_EQ(ini.valor(QString::fromUtf8(c.secao), QString::fromUtf8(c.chave)), c.esperado);
}

// The row names become test names, so they must be unique and use just ASCII letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Casos, IniValorTest,
    ::testing::Values(CasoValor { "semicolon_inside_a_value_is_kept", "[banco]\nfrase_senha=Demo;Talvora14\n",
                          "banco", "frase_senha", QStringLiteral("Demo;Talvora14") },
        CasoValor { "comma_inside_a_value_is_kept", "[banco]\nfrase_senha=Demo,Talvora,14\n", "banco",
            "frase_senha", QStringLiteral("Demo,Talvora,14") },
        CasoValor { "hash_backslash_and_equals_are_kept", "[a]\nk = x#y\\z=w \n", "a", "k",
            QStringLiteral("x#y\\z=w") },
        CasoValor { "quotes_keep_blanks_at_the_ends", "[a]\nk=\"  dois espaços  \"\n", "a", "k",
            QStringLiteral("  dois espaços  ") },
        CasoValor { "crlf_lines_and_bom", "\xEF\xBB\xBF[a]\r\nk=v\r\n", "a", "k", QStringLiteral("v") },
        CasoValor { "utf8_accents", "[servidor]\nnome=Talvora Confecções\n", "servidor", "nome",
            QStringLiteral("Talvora Confecções") },
        CasoValor {
            "comment_lines_are_skipped", "; comentário\n# outro\n[a]\nk=1\n", "a", "k", QStringLiteral("1") },
        CasoValor { "last_of_a_repeated_key_wins", "[a]\nk=1\nk=2\n", "a", "k", QStringLiteral("2") },
        CasoValor { "same_key_in_two_sections", "[a]\nk=1\n[b]\nk=2\n", "a", "k", QStringLiteral("1") },
        CasoValor { "key_before_any_section", "k=solto\n[a]\n", "", "k", QStringLiteral("solto") },
        CasoValor { "empty_value", "[a]\nk=\n", "a", "k", QString() }),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(IniTest, MissingKeyGivesTheDefault)
{
    Ini ini;
    QString erro;
    ASSERT_TRUE(Ini::Interpreta("[a]\nk=1\n", QStringLiteral("t"), &ini, &erro));
    EXPECT_FALSE(ini.contem(QStringLiteral("a"), QStringLiteral("x")));
    EXPECT_EQ(ini.valor(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("padrão")),
        QStringLiteral("padrão"));
}

TEST(IniTest, MalformedLinesAreRefusedWithTheirLineNumber)
{
    // Three kinds of bad line: no equals sign, a section header without its closing bracket, and
    // nothing before the equals sign.
    for (const char* texto : { "[a]\nsem igual\n", "[a\nk=1\n", "[a]\n=valor\n" }) {
        Ini ini;
        QString erro;
        EXPECT_FALSE(Ini::Interpreta(QByteArray(texto), QStringLiteral("x.ini"), &ini, &erro)) << texto;
        EXPECT_TRUE(erro.contains(QStringLiteral("x.ini, linha"))) << erro.toStdString();
    }
}

TEST(IniTest, UnreadableFileIsReported)
{
    Ini ini;
    QString erro;
    EXPECT_FALSE(Ini::Le(QStringLiteral("/nao/existe/vendas.ini"), &ini, &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("/nao/existe/vendas.ini")));
}

} // namespace
