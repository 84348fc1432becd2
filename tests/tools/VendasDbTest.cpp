// The support tool, run as support staff run it: a separate process reading the settings file.

#include "store/Db.h"
#include "store/LocalStore.h"
#include "store/uCriaSQLite.h"
#include "support/ArquivosTeste.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the database tool as a separate process and checks its exit status, its output and the
// bytes of the files it was given. Roda starts the tool and returns status, stdout and stderr
// together; the fixture supplies a temporary folder and two settings files with different pass
// phrases. Most tests call open first, since it creates, encrypts or migrates the file that info
// and sql then read. The table of bad files goes further: each case builds its own situation
// through a function, and the database is hashed before and after the command. Some tests also
// open the file in this process, to seed it or to check the result without the tool.
struct Saida {
    int codigo = -1;
    QString out, err;
};

class VendasDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // demo is the settings file in the source tree, used where it stands; only outra is
        // written to the temporary folder.
        demo = QStringLiteral(VENDAS_SOURCE_DIR "/config/vendas-demo.ini");
        outra = dir.filePath(QStringLiteral("outra.ini"));
        QFile f(outra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This phrase has 14 characters, the minimum the tool accepts, so a refusal with these
        // settings comes from the key not matching and not from the length.
        f.write("[banco]\nfrase_senha=OutraFrase1234\n");
    }

    // A tool that does not finish within 30 s is recorded with EXPECT, because ASSERT cannot be
    // used in a function that returns a value. The tool runs inside the temporary folder.
    Saida Roda(const QStringList& args)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(VENDAS_DB_TOOL), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()) };
    }

    // A file that cannot be opened gives an empty array, while an empty file gives a real hash, so
    // the two cannot be confused.
    QByteArray Hash(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }

    // Only builds the path; nothing is created until the tool or the test writes there.
    QString Banco(const char* nome = "dev.db") { return dir.filePath(QString::fromLatin1(nome)); }

    QTemporaryDir dir;
    QString demo, outra;
};

TEST_F(VendasDbTest, OpenCreatesAnEncryptedFileThatInfoAndSqlRead)
{
    Saida s = Roda({ "--settings", demo, "open", Banco() });
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(s.out, "versao=19\n");
    QFile f(Banco());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with these 16 bytes. The explicit length keeps the final zero
    // byte in the comparison, which a conversion from a C string would drop.
    EXPECT_NE(f.read(16), QByteArray("SQLite format 3\0", 16));
    f.close();

    s = Roda({ "--settings", demo, "info", Banco() });
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(s.out, "versao=19\ncifrado=sim\nintegridade=ok\n");

    s = Roda({ "--settings", demo, "sql", Banco(),
        "select configuracao_id, ip, porta, base_versao, empresa from configuracoes" });
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    // One header line and one line per row, with tabs between the columns. Creating the database
    // has already added the settings row with id 1 and version 19.
    EXPECT_EQ(s.out, "configuracao_id\tip\tporta\tbase_versao\tempresa\n1\t-\t211\t19\t\n");
}

TEST_F(VendasDbTest, SettingsComeFromTheEnvironmentWhenNotGiven)
{
    // Started without Roda because the process needs an environment of its own, and --settings is
    // left out so that only the variable can supply the path.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VENDAS_SETTINGS"), demo);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VENDAS_DB_TOOL), { "open", Banco() });
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), "versao=19\n");
}

TEST_F(VendasDbTest, PlaintextVersion1FileIsEncryptedAndMigratedByOpen)
{
    {
        // The inner block destroys this Db before the tool opens the same file.
        vendas::Db db;
        // Opened without a key, so the file is plaintext. CriaBanco alone leaves it at version 1,
        // as the first info output below shows.
        ASSERT_TRUE(db.open(Banco()));
        ASSERT_TRUE(vendas::uCriaSQLite::CriaBanco(db));
        ASSERT_TRUE(
            db.exec(QStringLiteral("insert into prazo (codigo, descricao, tipo) values (1, 'À VISTA', 0)")));
    }
    Saida s = Roda({ "--settings", demo, "info", Banco() });
    // info only reports: it reads the plaintext file as it is, and the version is still 1 when
    // open runs next.
    EXPECT_EQ(s.out, "versao=1\ncifrado=nao\nintegridade=ok\n");
    s = Roda({ "--settings", demo, "open", Banco() });
    EXPECT_EQ(s.out, "versao=19\n");
    // The row was inserted while the file was plaintext at version 1; finding it here shows that
    // encryption and migration kept the data.
    s = Roda({ "--settings", demo, "sql", Banco(), "select descricao from prazo" });
    EXPECT_EQ(s.out, QStringLiteral("descricao\nÀ VISTA\n"));
    s = Roda({ "--settings", demo, "info", Banco() });
    EXPECT_EQ(s.out, "versao=19\ncifrado=sim\nintegridade=ok\n");
}

// Every refusal: one line on stderr, a non-zero exit, and the file as it was.
TEST_F(VendasDbTest, RefusalsExplainOnOneLineAndWriteNothing)
{
    // All the cases but one run against this same database, so a refusal that changed it would
    // also disturb the cases after it.
    ASSERT_EQ(Roda({ "--settings", demo, "open", Banco() }).codigo, 0);
    QFile lixo(Banco("lixo.db"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    // Long enough not to count as empty, and without the SQLite header.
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
        // Exactly one line break: the message ends with it and has none inside.
        EXPECT_EQ(s.err.count(u'\n'), 1) << s.err.toStdString();
        EXPECT_TRUE(s.out.isEmpty()) << s.out.toStdString();
        EXPECT_EQ(Hash(Banco(c.arquivo)), antes);
    }

    for (const char* cmd : { "info", "sql" }) {
        SCOPED_TRACE(cmd);
        // SQLite creates a missing file by default when it opens one. The check below makes sure
        // that a mistyped name does not leave a new database behind.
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
    // The null prints as nothing before the first tab. The tab inside the second value comes out
    // as a backslash and a t, so a real tab is always a column separator.
    EXPECT_EQ(s.out, "a\tb\tc\n\tx\\ty\t2\n");
}

// ---------------------------------------------------------------- bad files and settings

using namespace vendas::teste;

// Where a case puts its files: a folder of its own, the database the command is given, the
// settings file it reads, and the app's lock when the case needs it held.
struct Cenario {
    QString pasta;
    QString banco;
    QString settings;
    // Held by this process while the tool runs, so the tool meets a database in use. It must stay
    // alive until the tool has finished.
    std::unique_ptr<vendas::LocalStore::TravaUso> trava;
};

struct CasoRuim {
    const char* nome; // "condition -> outcome"
    // Builds the case's files and may point banco or settings elsewhere. Returning false fails the
    // test before the tool runs, so a broken setup is not taken for a result.
    std::function<bool(Cenario&)> prepara;
    QStringList comando; // the command and its arguments after the database
    int codigo; // exit status
    QString mensagem; // part of the one line on stderr; "{banco}" stands for the database's path
    // An empty text means that nothing may be printed, which is what most refusals expect.
    QString saida; // stdout, exactly
    bool semPrivilegios = false; // run as a user for whom read-only means read-only
};

// gtest finds this by argument lookup and uses it to show the parameter; without it, a failure
// would print the object's raw bytes.
void PrintTo(const CasoRuim& c, std::ostream* os)
{
    *os << c.nome;
}

// True only if every byte was accepted. An empty text is valid and leaves a file of zero bytes,
// and an existing file is replaced.
bool Escreve(const QString& caminho, const QByteArray& texto)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
}

// Returns a step to run later, because the database path is known only once a test has its folder.
// extra is captured by value: the table outlives the argument it was built from.
std::function<bool(Cenario&)> Cifrado(const QString& extra)
{
    return [extra](Cenario& c) {
        QString e;
        return CriaArquivoCifrado(c.banco, kFraseDemo, extra, &e);
    };
}

// The counterpart of Cifrado for a file at a chosen version; info reports such files as
// cifrado=nao.
std::function<bool(Cenario&)> Plano(int versao, const QString& extra)
{
    return [versao, extra](Cenario& c) {
        QString e;
        return CriaArquivoNaVersao(c.banco, versao, extra, &e);
    };
}

// The table has the name of one of the app's own but other columns. The recursive query fills it
// with 50 rows, so the file clearly holds somebody's data.
const QString kSqlAlheioPedidos
    = QStringLiteral("create table pedidos (id integer primary key, cliente text, total real);"
                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < 50)"
                     " insert into pedidos (cliente, total) select 'cliente ' || i, i * 10.5 from n;");

// Each entry gives the name, the preparation, the command, the exit status, a part of the message
// and the exact stdout. The entries with status 0 are info calls that describe a bad state instead
// of failing; their message is empty, and stderr must then be empty as well.
const CasoRuim kCasosRuins[] = {
    { "another program's file with a table named like ours -> refused",
        [](Cenario& c) { return CriaArquivoAlheio(c.banco, kSqlAlheioPedidos, nullptr); }, { "open" }, 1,
        "O banco de dados {banco} tem dados (tabela pedidos), mas não tem o registro de versão do Talvora "
        "Vendas",
        {} },
    { "another program's file -> refused as not ours",
        [](Cenario& c) {
            // clientes is a name the app uses too, but notas is not, and the refusal names notas:
            // one familiar table does not make the file ours.
            return CriaArquivoAlheio(c.banco,
                QStringLiteral("create table notas (id integer, texto text); create table clientes (x);"),
                nullptr);
        },
        { "open" }, 1, "O arquivo {banco} não é um banco de dados do Talvora Vendas (tem a tabela \"notas\"",
        {} },
    { "saved orders, settings row deleted -> refused",
        Cifrado(SqlPedidosSalvos() + QStringLiteral("delete from configuracoes;")), { "open" }, 1,
        "O banco de dados {banco} tem dados (tabela", {} },
    { "saved orders, null version -> refused",
        Cifrado(SqlPedidosSalvos() + QStringLiteral("update configuracoes set base_versao = null;")),
        { "open" }, 1, "mas não tem o registro de versão do Talvora Vendas", {} },
    { "saved orders, settings table dropped -> refused",
        Cifrado(SqlPedidosSalvos() + QStringLiteral("drop table configuracoes;")), { "open" }, 1,
        "mas não tem o registro de versão do Talvora Vendas", {} },
    { "null version, info -> version shown as absent",
        Cifrado(QStringLiteral("update configuracoes set base_versao = null;")), { "info" }, 0, "",
        "versao=ausente\ncifrado=sim\nintegridade=ok\n" },
    { "version 99 -> refused as made by a newer app",
        Cifrado(QStringLiteral("update configuracoes set base_versao = 99;")), { "open" }, 1,
        "O banco de dados {banco} foi feito por uma versão mais nova do aplicativo (versão 99 do banco; esta "
        "versão do aplicativo vai até a 19)",
        {} },
    { "version 0 -> refused as invalid", Cifrado(QStringLiteral("update configuracoes set base_versao = 0;")),
        { "open" }, 1, "O banco de dados {banco} tem uma versão inválida (\"0\")", {} },
    { "version -5 -> refused as invalid",
        Plano(5, QStringLiteral("update configuracoes set base_versao = -5;")), { "open" }, 1,
        "tem uma versão inválida (\"-5\")", {} },
    { "version as text -> refused as invalid",
        Plano(17, QStringLiteral("update configuracoes set base_versao = 'dezessete';")), { "open" }, 1,
        "tem uma versão inválida (\"dezessete\")", {} },
    { "version as text, info -> shown as invalid",
        Plano(17, QStringLiteral("update configuracoes set base_versao = 'x';")), { "info" }, 0, "",
        "versao=invalida(x)\ncifrado=nao\nintegridade=ok\n" },
    { "zero-byte file, info -> said empty", [](Cenario& c) { return Escreve(c.banco, {}); }, { "info" }, 1,
        "o arquivo {banco} está vazio (0 bytes)", {} },
    { "zero-byte file, sql -> said empty", [](Cenario& c) { return Escreve(c.banco, {}); },
        { "sql", "select 1" }, 1, "o arquivo {banco} está vazio (0 bytes)", {} },
    { "journal of an interrupted write, info -> told to recover with open",
        [](Cenario& c) {
            // The source database is made beside the target, in the case's own folder. What
            // matters is left at c.banco: the database together with its -journal file, both of
            // which the test hashes.
            const QString origem = QDir(c.pasta).filePath(QStringLiteral("origem.db"));
            return DeixaGravacaoInterrompida(origem, kFraseDemo, c.banco);
        },
        { "info" }, 1,
        "O banco de dados {banco} ficou com uma gravação interrompida (o arquivo {banco}-journal ao lado "
        "dele) e "
        "precisa ser recuperado antes de ser lido: rode \"vendas-db open {banco}\"",
        {} },
    { "journal of an interrupted write, sql -> told to recover with open",
        [](Cenario& c) {
            const QString origem = QDir(c.pasta).filePath(QStringLiteral("origem.db"));
            return DeixaGravacaoInterrompida(origem, kFraseDemo, c.banco);
        },
        { "sql", "select count(*) from clientes" }, 1, "precisa ser recuperado antes de ser lido", {} },
    { "damaged table, sql -> said damaged",
        [](Cenario& c) {
            // The && chain damages the table only if the file was made. The sql command has to
            // read the damaged table, so it fails with status 1.
            QString e;
            return CriaArquivoNaVersao(c.banco, 17, SqlPedidosSalvos(), &e)
                && DanificaTabela(c.banco, QStringLiteral("pedidos"));
        },
        { "sql", "select count(*) from pedidos" }, 1, "O banco de dados {banco} está danificado", {} },
    { "damaged table, info -> integrity shown as damaged",
        [](Cenario& c) {
            // The same damage as in the case above, but info succeeds and reports it in the
            // integridade line.
            QString e;
            return CriaArquivoNaVersao(c.banco, 17, SqlPedidosSalvos(), &e)
                && DanificaTabela(c.banco, QStringLiteral("pedidos"));
        },
        { "info" }, 0, "", "versao=17\ncifrado=nao\nintegridade=danificado\n" },
    { "old plaintext file left in WAL mode -> cannot be encrypted, said without SQLite's text",
        [](Cenario& c) {
            // WAL mode is recorded in the file itself, so it is still in force when the tool opens
            // the file later.
            QString e;
            return CriaArquivoNaVersao(c.banco, 17, QStringLiteral("PRAGMA journal_mode = WAL;"), &e);
        },
        { "open" }, 1,
        "Não foi possível cifrar o banco de dados {banco} (erro 1 do SQLite). Nada foi alterado", {} },
    { "folder that does not exist -> cannot open, with the path",
        [](Cenario& c) {
            // The path now lies in a folder that is never made, so the test also checks that the
            // tool leaves no file there.
            c.banco = QDir(c.pasta).filePath(QStringLiteral("nao-existe/dev.db"));
            return true;
        },
        { "open" }, 1, "Não foi possível abrir o arquivo {banco}: a pasta não existe", {} },
    { "pass phrase shorter than 14 characters -> refused, nothing made",
        [](Cenario& c) {
            // The length in the expected message, 11, counts the semicolon and what follows it. A
            // reader that cut the phrase there would report 5.
            c.settings = QDir(c.pasta).filePath(QStringLiteral("curta.ini"));
            return Escreve(c.settings, "[banco]\nfrase_senha=Curta;12345\n");
        },
        { "open" }, 1, "é curta demais: tem 11 caracteres e o mínimo é 14", {} },
    { "database held by the app, open -> refused as in use",
        [](Cenario& c) {
            // The lock object is created for the path first, then the file is made, and only then
            // is the lock taken. Any other result than Obtida fails the preparation, since the
            // tool would find the database free.
            c.trava = std::make_unique<vendas::LocalStore::TravaUso>(c.banco);
            return Cifrado({})(c) && c.trava->obtem() == vendas::LocalStore::TravaUso::Resultado::Obtida;
        },
        { "open" }, 1, "o banco de dados {banco} está em uso pelo aplicativo Talvora Vendas", {} },
    { "database held by the app, info -> refused as in use",
        [](Cenario& c) {
            c.trava = std::make_unique<vendas::LocalStore::TravaUso>(c.banco);
            return Cifrado({})(c) && c.trava->obtem() == vendas::LocalStore::TravaUso::Resultado::Obtida;
        },
        { "info" }, 1, "o banco de dados {banco} está em uso pelo aplicativo Talvora Vendas", {} },
    { "read-only file -> refused at open",
        [](Cenario& c) { return Cifrado({})(c) && Permissoes(c.banco, 0444) && Permissoes(c.pasta, 0777); },
        { "open" }, 1, "O banco de dados {banco} está somente para leitura", {}, true },
    { "read-only folder -> refused at open",
        [](Cenario& c) { return Cifrado({})(c) && Permissoes(c.banco, 0666) && Permissoes(c.pasta, 0555); },
        { "open" }, 1, "onde fica o banco de dados, está somente para leitura", {}, true },
    { "read-only folder, no file yet -> refused, nothing made",
        [](Cenario& c) { return Permissoes(c.pasta, 0555); }, { "open" }, 1,
        "onde fica o banco de dados, está somente para leitura", {}, true },
};

// The fixture already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ArquivosRuins : public VendasDbTest, public ::testing::WithParamInterface<CasoRuim> { };

// Every case: the message expected (one line, naming the file, no text of SQLite), the exit
// status, and the database (with its journal) byte-for-byte as it was, or still absent.
TEST_P(ArquivosRuins, ExplainOnOneLineAndLeaveTheFileAsItWas)
{
    const CasoRuim& caso = GetParam();
    // QTemporaryDir makes its folder accessible to the owner only. A case that runs as another
    // user could not reach its files without this, and would fail for the wrong reason.
    ASSERT_TRUE(Permissoes(dir.path(), 0755));
    Cenario c;
    c.pasta = dir.filePath(QStringLiteral("caso"));
    ASSERT_TRUE(QDir().mkpath(c.pasta));
    c.banco = QDir(c.pasta).filePath(QStringLiteral("dev.db"));
    c.settings = demo;
    ASSERT_TRUE(caso.prepara(c));
    const QString diario = c.banco + QStringLiteral("-journal");
    // Taken after the preparation, so the hashes describe the bad state itself, and before the
    // tool has touched anything.
    const QByteArray antes = HashDe(c.banco), diarioAntes = HashDe(diario);

    QProcess p;
    p.setWorkingDirectory(c.pasta);
    // Must come before the start. The superuser is not bound by permission bits, so as root the
    // read-only cases would simply succeed.
    if (caso.semPrivilegios)
        SemPrivilegios(p);
    // The database path goes between the command and its remaining arguments: { "sql", "select 1"
    // } becomes sql, the path, select 1.
    QStringList args { QStringLiteral("--settings"), c.settings, caso.comando.first(), c.banco };
    args << caso.comando.mid(1);
    p.start(QStringLiteral(VENDAS_DB_TOOL), args);
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    c.trava.reset();
    // A folder left at 0555 would keep the temporary directory from deleting what is inside it.
    Permissoes(c.pasta, 0755);

    EXPECT_EQ(p.exitCode(), caso.codigo) << err.toStdString();
    EXPECT_EQ(out, caso.saida);
    // Handled apart because every text contains the empty string; the check in the other branch
    // would accept any output.
    if (caso.mensagem.isEmpty()) {
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    } else {
        QString esperada = caso.mensagem;
        // The path is inserted in the form the platform displays, since that is what the message
        // must show.
        esperada.replace(QStringLiteral("{banco}"), QDir::toNativeSeparators(c.banco));
        EXPECT_TRUE(err.contains(esperada)) << err.toStdString() << "\nexpected: " << esperada.toStdString();
        EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
    }
    for (const QString& t : TextosDoSqlite())
        EXPECT_FALSE(err.contains(t, Qt::CaseInsensitive)) << err.toStdString();
    EXPECT_EQ(HashDe(c.banco), antes) << "the database was changed";
    EXPECT_EQ(HashDe(diario), diarioAntes) << "the journal was changed";
}

// gtest accepts only letters, digits and underscores in these names and requires them to be
// unique, so two cases must still differ once the rest is replaced: "version 0 -> refused" becomes
// "version_0____refused". The cast is needed because isalnum is undefined for negative char
// values.
INSTANTIATE_TEST_SUITE_P(Casos, ArquivosRuins, ::testing::ValuesIn(kCasosRuins), [](const auto& info) {
    std::string n = info.param.nome;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

// A crash in the middle of a write leaves a journal; opening as the app does rolls the write
// back, and the file then reads as it was before it.
TEST_F(VendasDbTest, InterruptedWriteIsRecoveredByOpen)
{
    const QString origem = Banco("origem.db");
    ASSERT_TRUE(CriaArquivoCifrado(origem, kFraseDemo, SqlPedidosSalvos(), nullptr));
    ASSERT_TRUE(DeixaGravacaoInterrompida(origem, kFraseDemo, Banco()));
    // The refusal proves that the file really needs recovery; otherwise the success of open below
    // would show nothing.
    ASSERT_NE(Roda({ "--settings", demo, "info", Banco() }).codigo, 0);

    Saida s = Roda({ "--settings", demo, "open", Banco() });
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_EQ(s.out, "versao=19\n");
    s = Roda({ "--settings", demo, "info", Banco() });
    EXPECT_EQ(s.out, "versao=19\ncifrado=sim\nintegridade=ok\n") << s.err.toStdString();
    s = Roda({ "--settings", demo, "sql", Banco(), "select count(*) as n from clientes" });
    // The customers table is empty after the rollback, while the three orders saved before the
    // interrupted write are still there. The orders are counted directly with the key, without the
    // tool.
    EXPECT_EQ(s.out, "n\n0\n");
    EXPECT_EQ(ContaPedidos(Banco(), kFraseDemo), 3);
}

// The pass phrase is taken whole, whatever it holds, and used as the key as it is.
TEST_F(VendasDbTest, PassPhraseWithSemicolonOrCommaIsUsedWhole)
{
    const struct {
        const char* caso;
        QString frase;
        QString corte; // what a reader that cuts at the separator would have used
    } casos[] = {
        { "semicolon inside -> whole phrase is the key", QStringLiteral("Demo;Talvora#14"),
            QStringLiteral("Demo") },
        { "commas inside -> whole phrase is the key", QStringLiteral("Demo,Talvora,14"),
            QStringLiteral("Demo") },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString ini = dir.filePath(QStringLiteral("frase.ini"));
        ASSERT_TRUE(Escreve(ini, "[banco]\nfrase_senha=" + c.frase.toUtf8() + "\n"));
        // The previous case's file is encrypted with another phrase, and open would refuse it
        // instead of creating a new one.
        QFile::remove(Banco());
        const Saida s = Roda({ "--settings", ini, "open", Banco() });
        ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_EQ(s.out, "versao=19\n");

        vendas::Db db;
        QString erro;
        // Opens the file in this process with the whole phrase, so the check does not depend on
        // how the tool reads its settings.
        EXPECT_TRUE(vendas::LocalStore::AbreCifrado(db, Banco(), c.frase, &erro, true)) << erro.toStdString();
        db.close();
        // The counter-check: if the tool had cut the phrase at the separator, this shorter key
        // would open the file.
        EXPECT_FALSE(vendas::LocalStore::AbreCifrado(db, Banco(), c.corte, &erro, true));
    }
}

} // namespace
