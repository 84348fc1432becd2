// Schema migrations: every starting version, the data fix-ups inside the steps, and the ways a
// migration stops or is left alone.

#include "StoreFixture.h"
#include "store/LocalStore.h"
#include "store/uCriaSQLite.h"
#include "support/ArquivosTeste.h"

using namespace vendas;
using namespace vendas::teste;

namespace {

// Builds files at older schema versions and checks whether a connect migrates, resumes, creates or
// refuses them. CriaNaVersao writes a plaintext file and closes it; LocalStore::Conecta then opens
// the same path, encrypts it and applies the steps still lacking. The Conecta helper expects
// success and returns the version reached, so the tests that expect a refusal call
// LocalStore::Conecta themselves and compare hashes of the file. Connections must not overlap,
// because an open one locks the file, and loops delete the file before each case.
class MigracaoTest : public ::testing::Test {
protected:
    QString Caminho() const { return dir.filePath(QStringLiteral("vendas.db")); }

    // A plaintext file at the given version, as an older release would have left it.
    void CriaNaVersao(int versao, const QString& extra = QString())
    {
        Db db;
        ASSERT_TRUE(db.open(Caminho()));
        QString erro;
        ASSERT_TRUE(uCriaSQLite::CriaBanco(db, &erro)) << erro.toStdString();
        // CriaBanco makes version 1, and the steps raise it from there. AplicaPassos returns the
        // version it reached, so a lower number means a step stopped. For version 1 there is
        // nothing to apply.
        ASSERT_EQ(uCriaSQLite::AplicaPassos(db, 1, versao, &erro), versao) << erro.toStdString();
        // The extra SQL runs after the steps, so it can use the columns of that version, and those
        // steps do not touch the rows it inserts.
        if (!extra.isEmpty()) {
            ASSERT_TRUE(db.exec(extra, &erro)) << erro.toStdString();
        }
    }

    // Uses EXPECT because ASSERT cannot appear in a function that returns a value. A migration
    // that stops halfway still counts as a successful connect: the version returned is then lower
    // and aviso holds the reason.
    int Conecta(Db& db, QString* aviso = nullptr)
    {
        QString erro;
        LocalStore::ResultadoConexao r;
        EXPECT_TRUE(LocalStore::Conecta(db, Caminho(), kFrase, &erro, &r)) << erro.toStdString();
        if (aviso)
            *aviso = r.avisoMigracao;
        return r.versao;
    }

    QTemporaryDir dir;
};

class MigracaoDeCadaVersao : public MigracaoTest, public ::testing::WithParamInterface<int> { };

TEST_P(MigracaoDeCadaVersao, ReachesTheLatestLayoutInOneConnectAndKeepsRows)
{
    const int versao = GetParam();
    // One text serves all the starting versions, so it may use only columns that version 1 already
    // has.
    CriaNaVersao(versao,
        QStringLiteral("insert into clientes (nome, cidade, uf, func_cadastro, mala_direta) "
                       "values ('ANA', 'RECIFE', 'PE', 1, 'S');"
                       "insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, grupo) "
                       "values ('P1', 'SAIA', 'UN', 1, 9.9, 12);"
                       "insert into conta (cod_cli) values (1);"));
    Db db;
    // A single connect has to run all the steps left: a file at version 3 goes through 4, 5 and so
    // on up to the latest.
    EXPECT_EQ(Conecta(db), uCriaSQLite::VersaoAtual);
    const QStringList esperado = LayoutEsperado();
    EXPECT_EQ(Linhas(LayoutReal(db, OrdemTabelas(esperado))), Linhas(esperado));
    EXPECT_EQ(db.scalar(QStringLiteral("select max(base_versao) from configuracoes")).toInt(),
        uCriaSQLite::VersaoAtual);
    // Steps have to change the settings row in place; a step that inserted another would leave
    // two.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from configuracoes")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select nome from clientes")).toString(), "ANA");
    // From version 17 on, CriaNaVersao inserts the product after that step has already run, so
    // nothing fills vgrupo for it.
    if (versao < 17) { // the text group is filled by the step from 16 to 17
        EXPECT_EQ(db.scalar(QStringLiteral("select vgrupo from produtos")).toString(), "12");
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select cod_cli from conta")).toInt(), 1);
    EXPECT_FALSE(db.inTransaction());
    // Defaults given by the steps the file still lacked.
    auto cfg = [&](const char* col) {
        // A column name cannot be a bound value, so it is put into the text of the query.
        return db.scalar(QStringLiteral("select %1 from configuracoes").arg(QLatin1String(col)));
    };
    // These values do not depend on the starting version. For an early file the steps run during
    // the connect, for a late one they ran inside CriaNaVersao, and the result must be the same.
    EXPECT_EQ(cfg("empenho_ped").toString(), "N");
    EXPECT_EQ(cfg("imprime_obs_ped").toString(), "S");
    EXPECT_EQ(cfg("TAMCDANTIGO").toInt(), 0);
    EXPECT_EQ(cfg("LEITURA_ANTIGOS").toString(), "S");
    EXPECT_EQ(cfg("NAO_DEIXA_VENDER_SEM_COR_TAM").toString(), "N");
    EXPECT_EQ(cfg("OUTROS_ESTOQUES").toString(), "N");
    EXPECT_TRUE(cfg("limite_desc_ped").isNull());
    EXPECT_TRUE(cfg("OBS_PED_VEND").isNull());
    EXPECT_EQ(db.scalar(QStringLiteral("select DESCONTO_ITENS from clientes")).toInt(), 0);
}

// The end of Range is exclusive, so the last starting version is the one just before the latest. A
// new schema version adds its own case without a change here.
INSTANTIATE_TEST_SUITE_P(VersoesAnteriores, MigracaoDeCadaVersao,
    ::testing::Range(1, uCriaSQLite::VersaoAtual),
    [](const auto& info) { return "versao" + std::to_string(info.param); });

// Step 8 reads the old edition marker once.
TEST_F(MigracaoTest, EditionMarkerDecidesTheEditionOfAVersion7File)
{
    const struct {
        const char* caso;
        const char* marca; // nullptr = NULL
        const char* edicao; // nullptr = NULL
    } casos[] = {
        { "S -> edition S", "S", "S" },
        { "N -> edition N", "N", "N" },
        { "X -> edition null", "X", nullptr },
        { "empty -> edition null", "", nullptr },
        { "null -> edition null", nullptr, nullptr },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // All cases share one folder, and CriaBanco needs a file without tables. The connection of
        // the previous case was closed at the end of its loop pass.
        QFile::remove(Caminho());
        // Version 7 is the last one before the marker is read. The null case runs no extra SQL and
        // keeps the marker as the file's creation left it.
        CriaNaVersao(7,
            c.marca ? QStringLiteral("update configuracoes set existe_campo = '%1'").arg(c.marca)
                    : QString());
        Db db;
        EXPECT_EQ(Conecta(db), uCriaSQLite::VersaoAtual);
        const QVariant ed = db.scalar(QStringLiteral("select base_dados from configuracoes"));
        if (c.edicao) {
            EXPECT_EQ(ed.toString(), QString::fromLatin1(c.edicao));
        } else {
            // isNull matters for the empty marker: it must become null, not an empty text.
            EXPECT_TRUE(ed.isNull()) << ed.toString().toStdString();
        }
    }
}

TEST_F(MigracaoTest, ColumnsAddedByHandBeforeTheirStepAreIgnored)
{
    // These columns belong to a step after version 8, whose ALTER TABLE will fail because they
    // exist. The migration must go on past that error, and the layout must end up the same as in
    // an untouched file.
    CriaNaVersao(8,
        QStringLiteral("ALTER TABLE clientes ADD COLUMN bloqueado varchar(1);"
                       "ALTER TABLE clientes ADD COLUMN motivo varchar(100);"));
    Db db;
    EXPECT_EQ(Conecta(db), uCriaSQLite::VersaoAtual);
    const QStringList esperado = LayoutEsperado();
    EXPECT_EQ(Linhas(LayoutReal(db, OrdemTabelas(esperado))), Linhas(esperado));
}

TEST_F(MigracaoTest, TextGroupComesFromTheNumericGroupUnlessAlreadySet)
{
    // The column is added by hand at version 16 so that a row can hold a text group before the
    // step to 17 runs. A has group 3 and gets 03, B has 12 and gets 12, C keeps its X9 although
    // its group is 3, and D has no group and stays null.
    CriaNaVersao(16,
        QStringLiteral(
            "ALTER TABLE produtos ADD COLUMN vgrupo varchar(6);"
            "insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, grupo, vgrupo) values"
            " ('A', 'A', 'UN', 0, 1, 3, NULL), ('B', 'B', 'UN', 0, 1, 12, NULL),"
            " ('C', 'C', 'UN', 0, 1, 3, 'X9'), ('D', 'D', 'UN', 0, 1, NULL, NULL);"));
    Db db;
    EXPECT_EQ(Conecta(db), uCriaSQLite::VersaoAtual);
    const struct {
        const char* codigo;
        QVariant vgrupo;
    } casos[] = { { "A", QStringLiteral("03") }, { "B", QStringLiteral("12") }, { "C", QStringLiteral("X9") },
        { "D", QVariant() } };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        Query q(db, QStringLiteral("select vgrupo from produtos where codigo = :c"));
        q.bind(QStringLiteral(":c"), QString::fromLatin1(c.codigo));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0), c.vgrupo);
    }
}

// A file made by a newer release, or holding a version that no release writes, is refused with
// a message that says which, and left byte-for-byte as it was.
TEST_F(MigracaoTest, NewerOrNonsenseVersionIsRefusedAndTheFileLeftAsItWas)
{
    // Derived from the current version, so the boundary case stays right when a new version is
    // added.
    const QByteArray seguinte = QByteArray::number(uCriaSQLite::VersaoAtual + 1);
    const struct {
        QByteArray caso;
        // The value goes into the statement as it stands, which is why the text case carries its
        // own quotes. The message shows the stored value without them.
        QByteArray versao; // SQL value
        QByteArray mensagem;
    } casos[] = {
        { "the next version -> refused as newer", seguinte,
            "foi feito por uma versão mais nova do aplicativo (versão " + seguinte + " do banco" },
        { "99 -> refused as newer", "99",
            "foi feito por uma versão mais nova do aplicativo (versão 99 do banco" },
        { "0 -> refused as invalid", "0", "tem uma versão inválida (\"0\")" },
        { "-5 -> refused as invalid", "-5", "tem uma versão inválida (\"-5\")" },
        { "text -> refused as invalid", "'abc'", "tem uma versão inválida (\"abc\")" },
        { "fraction -> refused as invalid", "2.5", "tem uma versão inválida (\"2.5\")" },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso.toStdString());
        QFile::remove(Caminho());
        // The schema really is version 1; only the recorded number is replaced. The saved orders
        // give the file something to lose.
        CriaNaVersao(1,
            SqlPedidosSalvos()
                + QStringLiteral("update configuracoes set base_versao = %1").arg(QString::fromUtf8(c.versao)));
        const QByteArray antes = HashArquivo(Caminho());
        Db db;
        QString erro;
        EXPECT_FALSE(LocalStore::Conecta(db, Caminho(), kFrase, &erro));
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.mensagem))) << erro.toStdString();
        EXPECT_TRUE(erro.contains(Caminho())) << erro.toStdString();
        EXPECT_FALSE(db.isOpen());
        // The file is plaintext, so equal hashes also show that the version is checked before
        // anything is encrypted in place.
        EXPECT_EQ(HashArquivo(Caminho()), antes);
    }
}

// A failing data statement stops the migration at the last completed step; nothing is dropped,
// and the next connect resumes from there.
TEST_F(MigracaoTest, FailingDataStatementStopsAtLastCompletedVersionAndNextConnectResumes)
{
    // The trigger makes updates of clientes fail. SQLite triggers fire once per row, so the
    // customer BIA is needed for the failure to happen at all.
    CriaNaVersao(12,
        QStringLiteral("insert into clientes (nome, cidade, uf, func_cadastro, mala_direta) values ('BIA', "
                       "'X', 'RJ', 1, 'N');"
                       "create trigger bloqueia before update on clientes begin select raise(abort, "
                       "'bloqueado'); end;"));
    {
        Db db;
        QString aviso;
        // The step from 12 to 13 is the one that fails, so the file stays at 12 and remains
        // usable.
        EXPECT_EQ(Conecta(db, &aviso), 12);
        // The warning has to carry the cause, here the text raised by the trigger.
        EXPECT_NE(aviso.indexOf(QLatin1String("bloqueado")), -1) << aviso.toStdString();
        // The number stored in the file must agree with the one returned, because the next connect
        // resumes from the stored one.
        EXPECT_EQ(db.scalar(QStringLiteral("select base_versao from configuracoes")).toInt(), 12);
        EXPECT_EQ(db.scalar(QStringLiteral("select nome from clientes")).toString(), "BIA");
        EXPECT_FALSE(db.inTransaction());
        // With the obstacle gone, the second connect can repeat the failed step and carry on to
        // the latest version.
        ASSERT_TRUE(db.exec(QStringLiteral("drop trigger bloqueia")));
    }
    Db db;
    EXPECT_EQ(Conecta(db), uCriaSQLite::VersaoAtual);
    EXPECT_EQ(db.scalar(QStringLiteral("select nome from clientes")).toString(), "BIA");
    EXPECT_EQ(db.scalar(QStringLiteral("select DESCONTO_ITENS from clientes")).toInt(), 0);
}

// The schema is created anew only in a file where no table of ours holds a row. A file with
// saved orders whose version is lost is refused and left as it was, with every order.
TEST_F(MigracaoTest, LostVersionNeverCostsSavedOrders)
{
    // In the fourth case there are no orders, but the settings row itself is a row in one of our
    // tables, so the file is refused. In the fifth that row went with its table and the others are
    // empty, so nothing can be lost.
    const struct {
        const char* caso;
        const char* sql;
        bool pedidos; // the file holds three saved orders
        bool criado; // the schema is created anew (else refused)
    } casos[] = {
        { "settings row deleted, orders saved -> refused, orders kept", "delete from configuracoes", true,
            false },
        { "version null, orders saved -> refused, orders kept", "update configuracoes set base_versao = null",
            true, false },
        { "settings table dropped, orders saved -> refused, orders kept", "drop table configuracoes", true,
            false },
        { "version null, only the settings row -> refused, the row is kept",
            "update configuracoes set base_versao = null", false, false },
        { "settings table dropped, every table empty -> created anew", "drop table configuracoes", false,
            true },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(Caminho());
        // The orders are inserted first and the version is lost afterwards, in the same script.
        CriaNaVersao(17, (c.pedidos ? SqlPedidosSalvos() : QString()) + QString::fromLatin1(c.sql));
        const QByteArray antes = HashArquivo(Caminho());
        Db db;
        QString erro;
        LocalStore::ResultadoConexao r;
        const bool aberto = LocalStore::Conecta(db, Caminho(), kFrase, &erro, &r);
        EXPECT_EQ(aberto, c.criado) << erro.toStdString();
        if (c.criado) {
            EXPECT_EQ(r.versao, uCriaSQLite::VersaoAtual);
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from configuracoes")).toInt(), 1);
            // A file created anew has changed on purpose, so the hash check below does not apply
            // to it.
            continue;
        }
        EXPECT_TRUE(erro.contains(QStringLiteral("não tem o registro de versão do Talvora Vendas")))
            << erro.toStdString();
        EXPECT_EQ(HashArquivo(Caminho()), antes);
        if (c.pedidos) {
            // Counted through the path, which works because the refused connect left no connection
            // holding the file.
            EXPECT_EQ(ContaPedidos(Caminho()), 3);
        }
    }
}

// A SQLite file with no tables at all is a new database.
TEST_F(MigracaoTest, SqliteFileWithoutTablesGetsTheSchema)
{
    {
        Db db;
        ASSERT_TRUE(db.open(Caminho()));
        // Setting user_version makes SQLite write its header without creating a table. Without a
        // write the file would stay at zero bytes and count as missing, which is another case.
        ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA user_version = 3")));
    }
    ASSERT_EQ(Cabecalho16(Caminho()), kCabecalhoSqlite);
    Db db;
    EXPECT_EQ(Conecta(db), uCriaSQLite::VersaoAtual);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from configuracoes")).toInt(), 1);
}

TEST_F(MigracaoTest, ScriptRunnerSwallowsErrorsAndLeavesNoTransactionOpen)
{
    CriaNaVersao(17);
    Db db;
    Conecta(db);
    // After the connect vgrupo already exists, so this statement fails with a duplicate column.
    // The failure must neither reach the caller nor leave a transaction open.
    uCriaSQLite::ExecutaScript(db, QStringLiteral("ALTER TABLE produtos ADD COLUMN vgrupo varchar(6);"));
    EXPECT_FALSE(db.inTransaction());
    // A script that works, run right after one that failed, shows that the connection is still
    // usable and that the change is committed.
    uCriaSQLite::ExecutaScript(db, QStringLiteral("CREATE TABLE extra (a INTEGER);"));
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(
        db.scalar(QStringLiteral("select count(*) from sqlite_master where name = 'extra'")).toInt(), 1);
    // Foreign key checking belongs to the connection, so it must still be on after both scripts.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
}

} // namespace
