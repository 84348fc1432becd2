// Back-office SQL literals. Besides the exact texts, each literal is run through a real SQL
// parser (SQLite shares the standard quoting rules) to prove the value comes back intact.

#include "common/SqlFB.h"

#include "QtPrinters.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>

using namespace vendas;

namespace {

// The plain tests compare literals with their exact text. The fixture goes further and lets SQLite
// parse them: seleciona puts a literal into a SELECT, runs it on an in-memory database and hands
// back the type, text and number that SQLite saw. A literal passes when the parser consumes it
// whole and returns the value it was built from. Each test has its own connection, opened in SetUp
// and closed in TearDown, and no tables are needed.
class SqlFBParser : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    void TearDown() override { sqlite3_close(db_); }

    // Runs "SELECT <literal>" and returns the value as SQLite sees it.
    struct Lido {
        // Stays false unless the statement compiled, used up the whole text and returned a row, so
        // callers check it before the other fields.
        bool ok = false;
        int tipo = 0;
        QString texto;
        double numero = 0;
    };
    Lido seleciona(const QString& literal)
    {
        Lido lido;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QStringLiteral("SELECT %1").arg(literal).toUtf8();
        const char* resto = nullptr;
        // On a compile error SQLite leaves stmt null, so this early return has nothing to
        // finalize.
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, &resto) != SQLITE_OK)
            return lido;
        // Nothing may be left over: a literal that ends early would let the rest run as SQL.
        const bool inteiro = resto && *resto == '\0';
        if (inteiro && sqlite3_step(stmt) == SQLITE_ROW) {
            lido.ok = true;
            // The type is read before the text, because sqlite3_column_text may convert the value
            // and the reported type is undefined after that.
            lido.tipo = sqlite3_column_type(stmt, 0);
            lido.texto = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            lido.numero = sqlite3_column_double(stmt, 0);
        }
        // Finalizing frees the column text, which is why it was copied into a QString first. It
        // must also come before TearDown, as sqlite3_close refuses to close a connection that
        // still has an open statement.
        sqlite3_finalize(stmt);
        return lido;
    }

    sqlite3* db_ = nullptr;
};

} // namespace

TEST(SqlFBTexto, QuotesAndDoublesInnerQuotes)
{
    struct Caso {
        const char* nome;
        QString texto;
        QString esperado;
    };
    const std::vector<Caso> casos = {
        { "plain -> quoted", QStringLiteral("abc"), QStringLiteral("'abc'") },
        { "inner quote -> doubled", QStringLiteral("D'Ávila"), QStringLiteral("'D''Ávila'") },
        { "only quotes -> each doubled", QStringLiteral("''"), QStringLiteral("''''''") },
        { "empty -> empty literal", QStringLiteral(""), QStringLiteral("''") },
        { "null text -> empty literal", QString(), QStringLiteral("''") },
        { "double quote -> unchanged", QStringLiteral("12\" pol"), QStringLiteral("'12\" pol'") },
    };
    for (const auto& c : casos)
        EXPECT_EQ(SqlTexto(c.texto), c.esperado) << c.nome;
}

TEST(SqlFBTexto, NullOnlyForMissingValues)
{
    EXPECT_EQ(SqlTextoOuNull(QVariant()), QStringLiteral("null"));
    // A variant holding a null QString counts as missing, while the next line's empty but non-null
    // string is a real value and gives ''.
    EXPECT_EQ(SqlTextoOuNull(QVariant(QString())), QStringLiteral("null"));
    EXPECT_EQ(SqlTextoOuNull(QVariant(QStringLiteral(""))), QStringLiteral("''"));
    EXPECT_EQ(SqlTextoOuNull(QVariant(QStringLiteral("O'Neil"))), QStringLiteral("'O''Neil'"));
    EXPECT_EQ(SqlTextoOuNull(QVariant(12)), QStringLiteral("'12'"));
}

TEST(SqlFBNumero, FixedPointWithFullStopWhateverTheLocale)
{
    // The default locale is shared by the whole process, so the old one is put back at the end.
    // The checks in between are EXPECT, which carry on after a failure and so cannot skip that.
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(SqlNumero(1234.5, 2), QStringLiteral("1234.50"));
    EXPECT_EQ(SqlNumero(-3, 2), QStringLiteral("-3.00"));
    EXPECT_EQ(SqlNumero(-0.001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(SqlNumero(0.1 + 0.2, 4), QStringLiteral("0.3000"));
    EXPECT_EQ(SqlNumero(12.3456789012, 9), QStringLiteral("12.345678901"));
    EXPECT_EQ(SqlNumero(1234567.5, 3), QStringLiteral("1234567.500"));
    EXPECT_EQ(SqlInteiro(-1), QStringLiteral("-1"));
    // This is 2^53 + 1, which a double cannot hold; the last digit survives only if the value
    // stays an integer throughout.
    EXPECT_EQ(SqlInteiro(9007199254740993LL), QStringLiteral("9007199254740993"));
    QLocale::setDefault(anterior);
}

TEST(SqlFBData, DayMonthYearWithPoints)
{
    EXPECT_EQ(SqlData(QDate(2024, 3, 5)), QStringLiteral("'05.03.2024'"));
    EXPECT_EQ(SqlData(QDate(1999, 12, 31)), QStringLiteral("'31.12.1999'"));
    EXPECT_EQ(SqlData(QDate()), QStringLiteral("null"));
}

TEST_F(SqlFBParser, TextLiteralsComeBackIntact)
{
    const QStringList textos = {
        QStringLiteral("abc"),
        QStringLiteral("D'Ávila"),
        QStringLiteral("'); DELETE FROM pedidos; --"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("'''"),
        QStringLiteral("AÇÃO ½ ¼ R$"),
        QStringLiteral("linha 1\r\nlinha 2"),
        QStringLiteral("barra \\ e aspas \""),
    };
    for (const QString& t : textos) {
        const Lido lido = seleciona(SqlTexto(t));
        ASSERT_TRUE(lido.ok) << t.toStdString();
        EXPECT_EQ(lido.tipo, SQLITE_TEXT);
        EXPECT_EQ(lido.texto, t);
    }
}

TEST_F(SqlFBParser, NullAndNumberLiteralsParse)
{
    const Lido nulo = seleciona(SqlTextoOuNull(QVariant()));
    ASSERT_TRUE(nulo.ok);
    EXPECT_EQ(nulo.tipo, SQLITE_NULL);

    // Nine places are needed here: 1e-9 has its single digit in the ninth, and one place fewer
    // would turn it into zero.
    for (double v : { 1234.5, -3.0, 0.0, 99.995, -0.125, 1e-9 }) {
        const Lido lido = seleciona(SqlNumero(v, 9));
        ASSERT_TRUE(lido.ok) << v;
        EXPECT_DOUBLE_EQ(lido.numero, v);
    }
}
