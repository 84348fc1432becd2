// The support tool, run as support staff run it: a separate process reading the settings file.

#include "store/Db.h"
#include "store/uCriaSQLite.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Saida {
    int codigo = -1;
    QString out, err;
};

class VendasDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo = QStringLiteral(VENDAS_SOURCE_DIR "/config/vendas-demo.ini");
        outra = dir.filePath(QStringLiteral("outra.ini"));
        QFile f(outra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[banco]\nfrase_senha=OutraFrase1234\n");
    }

    Saida Roda(const QStringList& args)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(VENDAS_DB_TOOL), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()) };
    }

    QByteArray Hash(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }

    QString Banco(const char* nome = "dev.db") { return dir.filePath(QString::fromLatin1(nome)); }

    QTemporaryDir dir;
    QString demo, outra;
};

TEST_F(VendasDbTest, OpenCreatesAnEncryptedFileThatInfoAndSqlRead)
{
    Saida s = Roda({ "--settings", demo, "open", Banco() });
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(s.out, "versao=17\n");
    QFile f(Banco());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.read(16), QByteArray("SQLite format 3\0", 16));
    f.close();

    s = Roda({ "--settings", demo, "info", Banco() });
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(s.out, "versao=17\ncifrado=sim\nintegridade=ok\n");

    s = Roda({ "--settings", demo, "sql", Banco(),
        "select configuracao_id, ip, porta, base_versao, empresa from configuracoes" });
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(s.out, "configuracao_id\tip\tporta\tbase_versao\tempresa\n1\t-\t211\t17\t\n");
}

TEST_F(VendasDbTest, SettingsComeFromTheEnvironmentWhenNotGiven)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VENDAS_SETTINGS"), demo);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VENDAS_DB_TOOL), { "open", Banco() });
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), "versao=17\n");
}

TEST_F(VendasDbTest, PlaintextVersion1FileIsEncryptedAndMigratedByOpen)
{
    {
        vendas::Db db;
        ASSERT_TRUE(db.open(Banco()));
        ASSERT_TRUE(vendas::uCriaSQLite::CriaBanco(db));
        ASSERT_TRUE(
            db.exec(QStringLiteral("insert into prazo (codigo, descricao, tipo) values (1, 'À VISTA', 0)")));
    }
    Saida s = Roda({ "--settings", demo, "info", Banco() });
    EXPECT_EQ(s.out, "versao=1\ncifrado=nao\nintegridade=ok\n");
    s = Roda({ "--settings", demo, "open", Banco() });
    EXPECT_EQ(s.out, "versao=17\n");
    s = Roda({ "--settings", demo, "sql", Banco(), "select descricao from prazo" });
    EXPECT_EQ(s.out, QStringLiteral("descricao\nÀ VISTA\n"));
    s = Roda({ "--settings", demo, "info", Banco() });
    EXPECT_EQ(s.out, "versao=17\ncifrado=sim\nintegridade=ok\n");
}

// Every refusal: one line on stderr, a non-zero exit, and the file as it was.
TEST_F(VendasDbTest, RefusalsExplainOnOneLineAndWriteNothing)
{
    ASSERT_EQ(Roda({ "--settings", demo, "open", Banco() }).codigo, 0);
    QFile lixo(Banco("lixo.db"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write(QByteArray(2048, 'z'));
    lixo.close();

    const struct {
        const char* caso;
        QStringList args;
        const char* arquivo;
    } casos[] = {
        { "other pass phrase, sql -> refused", { "--settings", outra, "sql", Banco(), "select 1" },
            "dev.db" },
        { "other pass phrase, info -> refused", { "--settings", outra, "info", Banco() }, "dev.db" },
        { "other pass phrase, open -> refused", { "--settings", outra, "open", Banco() }, "dev.db" },
        { "delete -> refused", { "--settings", demo, "sql", Banco(), "delete from configuracoes" },
            "dev.db" },
        { "two statements -> refused",
            { "--settings", demo, "sql", Banco(), "select 1; update configuracoes set ip = 'x'" }, "dev.db" },
        { "pragma that writes -> refused", { "--settings", demo, "sql", Banco(), "PRAGMA user_version = 3" },
            "dev.db" },
        { "not a database -> refused", { "--settings", demo, "info", Banco("lixo.db") }, "lixo.db" },
        { "bad sql -> refused", { "--settings", demo, "sql", Banco(), "select nada from lugar" }, "dev.db" },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QByteArray antes = Hash(Banco(c.arquivo));
        const Saida s = Roda(c.args);
        EXPECT_NE(s.codigo, 0);
        EXPECT_EQ(s.err.count(u'\n'), 1) << s.err.toStdString();
        EXPECT_TRUE(s.out.isEmpty()) << s.out.toStdString();
        EXPECT_EQ(Hash(Banco(c.arquivo)), antes);
    }

    for (const char* cmd : { "info", "sql" }) {
        SCOPED_TRACE(cmd);
        QStringList args { "--settings", demo, cmd, Banco("faltando.db") };
        if (QLatin1String(cmd) == QLatin1String("sql"))
            args << "select 1";
        const Saida s = Roda(args);
        EXPECT_NE(s.codigo, 0);
        EXPECT_EQ(s.err.count(u'\n'), 1);
        EXPECT_FALSE(QFile::exists(Banco("faltando.db")));
    }
}

TEST_F(VendasDbTest, NullIsAnEmptyFieldAndSeparatorsInsideValuesAreEscaped)
{
    ASSERT_EQ(Roda({ "--settings", demo, "open", Banco() }).codigo, 0);
    const Saida s = Roda(
        { "--settings", demo, "sql", Banco(), "select null as a, 'x' || char(9) || 'y' as b, 2 as c" });
    EXPECT_EQ(s.out, "a\tb\tc\n\tx\\ty\t2\n");
}

} // namespace
