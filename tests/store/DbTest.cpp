// The statements a connection keeps for reuse: a reused statement behaves like a new one, and
// keeping it never holds the database or outlives its connection.

#include "store/Db.h"

#include "common/QtPrinters.h"
#include "support/ArquivosTeste.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vendas;

namespace {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString erro;
        ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("t.db")), &erro)) << erro.toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (n INTEGER, txt TEXT);"
                                           "INSERT INTO t VALUES (1, 'um'), (2, 'dois'), (3, 'tres');"),
            &erro))
            << erro.toStdString();
    }

    QStringList Le(const QString& sql, const QVariantMap& valores = {})
    {
        Query q(db, sql);
        for (auto it = valores.begin(); it != valores.end(); ++it)
            q.bind(it.key(), it.value());
        QStringList linhas;
        while (q.next())
            linhas << q.value(0).toString();
        EXPECT_TRUE(q.error().isEmpty()) << q.error().toStdString();
        return linhas;
    }

    // How many times SQLite compiled the statements of this text again since they were made.
    int Recompilacoes(const QString& sql)
    {
        int total = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s;
             s = sqlite3_next_stmt(db.handle(), s))
            if (QString::fromUtf8(sqlite3_sql(s)) == sql)
                total += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
        return total;
    }

    QTemporaryDir dir;
    Db db;
};

TEST_F(DbTest, ReusedStatementStartsFromTheFirstRowWithNoValuesLeftBound)
{
    const QString sql = QStringLiteral("SELECT txt FROM t WHERE n >= coalesce(:min, 0) ORDER BY n");
    {
        Query q(db, sql);
        q.bind(QStringLiteral("min"), 2);
        ASSERT_TRUE(q.next()); // left half-read
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("dois"));
    }
    EXPECT_EQ(db.statementsCached(), 1);
    // The same text again: the kept statement, rewound and with :min unbound (null).
    EXPECT_EQ(
        Le(sql), (QStringList { QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("tres") }));
    EXPECT_EQ(db.statementsCached(), 1);
}

TEST_F(DbTest, TwoLiveQueriesOfTheSameTextEachHaveTheirOwnStatement)
{
    const QString sql = QStringLiteral("SELECT txt FROM t WHERE n = :n");
    Query a(db, sql);
    Query b(db, sql);
    a.bind(QStringLiteral("n"), 1);
    b.bind(QStringLiteral("n"), 3);
    ASSERT_TRUE(a.next());
    ASSERT_TRUE(b.next());
    EXPECT_EQ(a.value(0).toString(), QStringLiteral("um"));
    EXPECT_EQ(b.value(0).toString(), QStringLiteral("tres"));
}

TEST_F(DbTest, KeptStatementDoesNotHoldTheTableOrTheTransaction)
{
    {
        Query q(db, QStringLiteral("SELECT n FROM t"));
        ASSERT_TRUE(q.next()); // a read still running when the query ends
    }
    QString erro;
    // A statement left running would make these fail with "table is locked" / keep a read open.
    EXPECT_TRUE(db.exec(QStringLiteral("DROP TABLE t"), &erro)) << erro.toStdString();
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DbTest, KeptStatementFollowsAChangedTable)
{
    const QString sql = QStringLiteral("SELECT * FROM t ORDER BY 1");
    EXPECT_EQ(Le(sql).size(), 3);
    ASSERT_TRUE(
        db.exec(QStringLiteral("DROP TABLE t; CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('novo');")));
    EXPECT_EQ(Le(sql), QStringList { QStringLiteral("novo") });
}

TEST_F(DbTest, NewValuesForLimitAndFiltersDoNotRecompileTheStatement)
{
    // A partial index and a bound LIMIT are what made SQLite recompile at every new value.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE INDEX t_parcial ON t (n) WHERE txt <> 'x'")));
    const QString sql
        = QStringLiteral("SELECT n FROM t WHERE txt <> :fora AND n > :min ORDER BY n LIMIT :limite");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Le(sql,
                      { { QStringLiteral("fora"), QStringLiteral("x") }, { QStringLiteral("min"), 0 },
                          { QStringLiteral("limite"), 1 + i % 3 } })
                      .size(),
            1 + i % 3);
    EXPECT_EQ(Recompilacoes(sql), 0);
}

TEST_F(DbTest, QueryOutlivingItsConnectionIsFinalisedNotKept)
{
    auto q = std::make_unique<Query>(db, QStringLiteral("SELECT n FROM t"));
    ASSERT_TRUE(q->next());
    db.close();
    QString erro;
    ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("t.db")), &erro)) << erro.toStdString();
    q.reset(); // finalised on the old connection; the new one keeps nothing of it
    EXPECT_EQ(db.statementsCached(), 0);
    EXPECT_EQ(Le(QStringLiteral("SELECT count(*) FROM t")), QStringList { QStringLiteral("3") });
}

TEST_F(DbTest, FailedPreparationIsReportedEveryTime)
{
    for (int i = 0; i < 2; ++i) {
        Query q(db, QStringLiteral("SELECT nada FROM tabela_que_nao_existe"));
        EXPECT_FALSE(q.prepared());
        EXPECT_TRUE(q.error().contains(QStringLiteral("no such table"))) << q.error().toStdString();
    }
    EXPECT_EQ(db.statementsCached(), 0);
}

TEST_F(DbTest, FirstValueTellsNoRowFromAFailure)
{
    QVariant v = 99;
    Query achou(db, QStringLiteral("SELECT txt FROM t WHERE n = :n"));
    achou.bind(QStringLiteral("n"), 2);
    EXPECT_TRUE(achou.primeiroValor(&v));
    EXPECT_EQ(v.toString(), QStringLiteral("dois"));

    Query nenhuma(db, QStringLiteral("SELECT txt FROM t WHERE n = 9"));
    EXPECT_TRUE(nenhuma.primeiroValor(&v));
    EXPECT_TRUE(v.isNull());

    Query falha(db, QStringLiteral("SELECT txt FROM t WHERE n = :n"));
    falha.bind(QStringLiteral("naoexiste"), 1);
    EXPECT_FALSE(falha.primeiroValor(&v));
    EXPECT_FALSE(falha.error().isEmpty());
}

// A failure of the file or the device reaches the caller in Portuguese and names the file,
// whichever call meets it; SQLite's own English text stays out of it (it goes to the log).
TEST_F(DbTest, FileAndDeviceFailuresAreToldInPortugueseWithThePath)
{
    auto semIngles = [](const QString& e) {
        for (const QString& t : teste::TextosDoSqlite())
            EXPECT_FALSE(e.contains(t, Qt::CaseInsensitive)) << e.toStdString();
    };
    const QString caminho = dir.filePath(QStringLiteral("t.db"));

    // Full: the file may not grow past the pages it has.
    const QString cheio = QStringLiteral("Não há espaço livre para gravar no banco de dados %1").arg(caminho);
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA max_page_count = %1")
                            .arg(db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong())));
    Query ins(db, QStringLiteral("INSERT INTO t VALUES (:n, :txt)"));
    ins.bind(QStringLiteral("n"), 4).bind(QStringLiteral("txt"), QString(100000, u'x'));
    EXPECT_FALSE(ins.exec());
    EXPECT_TRUE(ins.error().startsWith(cheio)) << ins.error().toStdString();
    semIngles(ins.error());
    QString erro;
    EXPECT_FALSE(db.exec(QStringLiteral("INSERT INTO t SELECT n, hex(randomblob(50000)) FROM t"), &erro));
    EXPECT_TRUE(erro.startsWith(cheio)) << erro.toStdString();
    EXPECT_TRUE(db.lastError().startsWith(cheio)) << db.lastError().toStdString();
    EXPECT_EQ(Le(QStringLiteral("SELECT count(*) FROM t")), QStringList { QStringLiteral("3") });

    // Damaged: a page of the table no longer reads as one.
    const QString danificado = dir.filePath(QStringLiteral("d.db"));
    {
        Db d;
        ASSERT_TRUE(d.open(danificado));
        ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE x (a); INSERT INTO x VALUES (1), (2);")));
    }
    ASSERT_TRUE(teste::DanificaTabela(danificado, QStringLiteral("x")));
    Db d;
    ASSERT_TRUE(d.open(danificado));
    Query sel(d, QStringLiteral("SELECT a FROM x"));
    EXPECT_FALSE(sel.next());
    EXPECT_TRUE(sel.error().startsWith(QStringLiteral("O banco de dados %1 está danificado").arg(danificado)))
        << sel.error().toStdString();
    semIngles(sel.error());

    // Cannot be opened: the folder does not exist.
    const QString semPasta = dir.filePath(QStringLiteral("nao-existe/x.db"));
    Db x;
    EXPECT_FALSE(x.open(semPasta, &erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível abrir o arquivo %1").arg(semPasta)))
        << erro.toStdString();
    semIngles(erro);
}

} // namespace
