// Opening the local database file: creation, encryption, wrong keys, the latest layout.

#include "store/LocalStore.h"

#include "StoreFixture.h"
#include "store/uCriaSQLite.h"

using namespace vendas;
using namespace vendas::teste;

namespace {

// Exercises LocalStore::Conecta on the states a database file can start in: missing, empty,
// plaintext, already encrypted, or unreadable with the given key. Each test has its own temporary
// folder, so the file is missing until the test makes it. ResultadoConexao reports what the
// connect did, and queries on the open connection confirm it. Checks on the raw bytes, by header
// or by hash, are made while no connection has the file open. Connections to the same file follow
// one another and do not overlap, because Conecta leaves the file under an exclusive lock.
class LocalStoreTest : public ::testing::Test {
protected:
    QString Caminho(const char* nome = "vendas.db") const { return dir.filePath(QString::fromLatin1(nome)); }
    QTemporaryDir dir;
};

TEST_F(LocalStoreTest, NewFileIsEncryptedFromTheStartAndHoldsTheLatestLayout)
{
    Db db;
    QString erro;
    LocalStore::ResultadoConexao r;
    ASSERT_TRUE(LocalStore::Conecta(db, Caminho(), kFrase, &erro, &r)) << erro.toStdString();
    EXPECT_TRUE(r.criado);
    EXPECT_EQ(r.versao, uCriaSQLite::VersaoAtual);

    const QStringList esperado = LayoutEsperado();
    // The table order comes from the expected layout and is handed to LayoutReal, so both sides
    // list the tables alike and a difference means a different schema.
    EXPECT_EQ(Linhas(LayoutReal(db, OrdemTabelas(esperado))), Linhas(esperado));

    // An aggregate query returns one row even from an empty table, so the count has to be checked
    // as well. With a count of 1, each max() is simply that row's value, and a null result means
    // the column is unset.
    Query q(db,
        QStringLiteral("select count(*), max(base_versao), max(ip), max(porta), max(nome), max(descricao),"
                       " max(exibe_foto_produto), max(empresa), max(empenho_ped), max(imprime_obs_ped),"
                       " max(TAMCDANTIGO), max(LEITURA_ANTIGOS), max(NAO_DEIXA_VENDER_SEM_COR_TAM),"
                       " max(OUTROS_ESTOQUES), max(base_dados) from configuracoes"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), uCriaSQLite::VersaoAtual);
    EXPECT_EQ(q.value(2).toString(), "-");
    EXPECT_EQ(q.value(3).toString(), "211");
    EXPECT_EQ(q.value(4).toString(), "-");
    EXPECT_EQ(q.value(5).toString(), "-");
    EXPECT_EQ(q.value(6).toInt(), 1);
    EXPECT_TRUE(q.value(7).isNull());
    EXPECT_EQ(q.value(8).toString(), "N");
    EXPECT_EQ(q.value(9).toString(), "S");
    EXPECT_EQ(q.value(10).toInt(), 0);
    EXPECT_EQ(q.value(11).toString(), "S");
    EXPECT_EQ(q.value(12).toString(), "N");
    EXPECT_EQ(q.value(13).toString(), "N");
    EXPECT_TRUE(q.value(14).isNull());

    // "unique" is an SQL keyword, so the column needs the double quotes. If the index were
    // missing, the query would give no row and the value would not be 1.
    EXPECT_EQ(db.scalar(QStringLiteral("select \"unique\" from pragma_index_list('clientes') "
                                       "where name='clientes_codigo_idx'"))
                  .toInt(),
        1);
    // SQLite does not store foreign_keys, locking_mode or synchronous in the file. They belong to
    // the connection, so Conecta has to set them at each opening.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA locking_mode")).toString(), "exclusive");
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), "delete");
    // Durable commits: FULL (2) with the rollback journal.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    // Closing releases the exclusive lock. Otherwise the keyless connection below could fail
    // because the file is locked, which would say nothing about the encryption.
    db.close();

    EXPECT_NE(Cabecalho16(Caminho()), kCabecalhoSqlite);
    Db semChave;
    // Opening succeeds even without the key because SQLite does not read the file until the first
    // statement needs it. The failure shows up in the query below.
    ASSERT_TRUE(semChave.open(Caminho()));
    // Starts as true, so the check passes only if scalar itself reports the failure.
    bool ok = true;
    semChave.scalar(QStringLiteral("select count(*) from sqlite_master"), &ok);
    EXPECT_FALSE(ok) << "the file must not be readable without the key";
}

TEST_F(LocalStoreTest, SecondConnectMigratesNothingAndKeepsTheData)
{
    {
        // The inner scope ends this connection, and with it the exclusive lock, before the second
        // connect.
        Db db;
        ASSERT_TRUE(LocalStore::Conecta(db, Caminho(), kFrase, nullptr));
        ASSERT_TRUE(db.exec(QStringLiteral("update configuracoes set empresa = 7")));
    }
    Db db;
    LocalStore::ResultadoConexao r;
    ASSERT_TRUE(LocalStore::Conecta(db, Caminho(), kFrase, nullptr, &r));
    EXPECT_FALSE(r.criado);
    EXPECT_FALSE(r.cifradoAgora);
    EXPECT_EQ(db.scalar(QStringLiteral("select empresa from configuracoes")).toInt(), 7);
}

TEST_F(LocalStoreTest, PlaintextVersion1FileIsEncryptedInPlaceMigratedAndKeepsItsRows)
{
    {
        // Opened directly through Db and not through Conecta, so no key is set and the file is
        // written as plaintext.
        Db plano;
        ASSERT_TRUE(plano.open(Caminho()));
        QString erro;
        ASSERT_TRUE(uCriaSQLite::CriaBanco(plano, &erro)) << erro.toStdString();
        // The values are chosen for what the migration does with them: grupo 3 must turn into the
        // text 03, and the S in existe_campo must become the edition in base_dados. The accented
        // name shows that the text survives the encryption.
        ASSERT_TRUE(plano.exec(QStringLiteral(
            "insert into clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta) "
            "values (5, 900, 'JOSÉ DA SILVA', 'SÃO PAULO', 'SP', 1, 'N');"
            "insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, grupo) "
            "values ('P1', 'CAMISA', 'UN', 10, 25.5, 3);"
            "insert into pedidos (pedido_id, data, cod_cli, status) values (1, '2026-12-01', 5, 'I');"
            "insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam) "
            "values (1, 'P1', 'M', 2, 25.5, 1);"
            "update configuracoes set existe_campo = 'S', usuario = 'ABC';")));
    }
    // Makes sure the starting file really is plaintext; without this, the header check at the end
    // could pass with nothing having been encrypted.
    ASSERT_EQ(Cabecalho16(Caminho()), kCabecalhoSqlite);

    Db db;
    QString erro;
    LocalStore::ResultadoConexao r;
    ASSERT_TRUE(LocalStore::Conecta(db, Caminho(), kFrase, &erro, &r)) << erro.toStdString();
    EXPECT_TRUE(r.cifradoAgora);
    EXPECT_EQ(r.versao, uCriaSQLite::VersaoAtual);
    EXPECT_EQ(db.scalar(QStringLiteral("select nome from clientes where cliente_id = 5")).toString(),
        QStringLiteral("JOSÉ DA SILVA"));
    EXPECT_EQ(db.scalar(QStringLiteral("select DESCONTO_ITENS from clientes")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select vgrupo from produtos")).toString(), "03");
    EXPECT_EQ(db.scalar(QStringLiteral("select quant_ped from pedidos_itens")).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("select base_dados from configuracoes")).toString(), "S");
    EXPECT_EQ(db.scalar(QStringLiteral("select usuario from configuracoes")).toString(), "ABC");
    const QStringList esperado = LayoutEsperado();
    EXPECT_EQ(Linhas(LayoutReal(db, OrdemTabelas(esperado))), Linhas(esperado));
    db.close();
    EXPECT_NE(Cabecalho16(Caminho()), kCabecalhoSqlite);
}

// Files that cannot be opened with the configured key are reported and never touched.
TEST_F(LocalStoreTest, WrongKeyOrForeignFileFailsCleanlyAndLeavesTheFileAlone)
{
    {
        Db db;
        ASSERT_TRUE(LocalStore::Conecta(db, Caminho(), kFrase, nullptr));
    }
    QFile lixo(Caminho("lixo.db"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    // The content must not be empty, since an empty file counts as missing and would be created
    // instead of refused.
    lixo.write(QByteArray(4096, 'x'));
    lixo.close();

    const struct {
        const char* caso;
        const char* arquivo;
        QString frase;
    } casos[] = {
        { "other pass phrase -> refused", "vendas.db", QStringLiteral("OutraFrase1234") },
        { "not a database -> refused", "lixo.db", kFrase },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QByteArray antes = HashArquivo(Caminho(c.arquivo));
        Db db;
        QString erro;
        EXPECT_FALSE(LocalStore::Conecta(db, Caminho(c.arquivo), c.frase, &erro));
        // Both cases expect the same message: with the wrong key, an encrypted database cannot be
        // told from a file that is no database at all.
        EXPECT_EQ(erro, LocalStore::MensagemChaveInvalida(Caminho(c.arquivo)));
        EXPECT_FALSE(db.isOpen());
        // Equal hashes show that the failed attempt wrote nothing, not even a new header.
        EXPECT_EQ(HashArquivo(Caminho(c.arquivo)), antes);
    }
}

// A new file is built under a temporary name and put in place whole; what an interrupted build
// left behind is thrown away.
TEST_F(LocalStoreTest, NewFileIsBuiltApartAndPutInPlaceWhole)
{
    // The second name is the rollback journal SQLite would look for beside vendas.db.novo, so a
    // stale one has to go together with the file it belonged to.
    for (const char* sobra : { "vendas.db.novo", "vendas.db.novo-journal" }) {
        QFile f(Caminho(sobra));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'q'));
    }
    Db db;
    QString erro;
    LocalStore::ResultadoConexao r;
    ASSERT_TRUE(LocalStore::Conecta(db, Caminho(), kFrase, &erro, &r)) << erro.toStdString();
    EXPECT_TRUE(r.criado);
    EXPECT_EQ(r.versao, uCriaSQLite::VersaoAtual);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from configuracoes")).toInt(), 1);
    // Checked on the connection the caller receives, because the setting belongs to a connection
    // and does not travel with the file put in place.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    // Neither name may remain: the finished file now has its final name, and the leftovers are
    // gone.
    EXPECT_FALSE(QFile::exists(Caminho("vendas.db.novo")));
    EXPECT_FALSE(QFile::exists(Caminho("vendas.db.novo-journal")));
}

TEST_F(LocalStoreTest, EmptyFileCountsAsMissing)
{
    // Opening for writing and closing at once leaves a file of zero bytes, which exists but has no
    // header to tell plaintext from encrypted.
    QFile f(Caminho());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Db db;
    LocalStore::ResultadoConexao r;
    ASSERT_TRUE(LocalStore::Conecta(db, Caminho(), kFrase, nullptr, &r));
    EXPECT_TRUE(r.criado);
    EXPECT_EQ(r.versao, uCriaSQLite::VersaoAtual);
}

} // namespace
