// Keys and cascades of the local tables.

#include "StoreFixture.h"
#include "store/LocalStore.h"

using namespace vendas;
using namespace vendas::teste;

namespace {

// Runs every test on a new database file in a temporary folder, filled with one product and one
// order whose child rows hang on them. The tests then delete, replace or add rows and count what
// is left, so they check the keys of the real tables as LocalStore creates them.
class ChavesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString erro;
        ASSERT_TRUE(LocalStore::Conecta(db, dir.filePath(QStringLiteral("vendas.db")), kFrase, &erro))
            << erro.toStdString();
        // Parents come before their children, because a row without its parent is refused. Each
        // table counted below gets exactly one row, so a count of 0 means a cascade ran and a
        // count of 1 means nothing changed.
        ASSERT_TRUE(db.exec(QStringLiteral(
            "insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda) values ('P1', 'CALÇA', "
            "'UN', 5, 80);"
            "insert into cores_prod (cod_prod, cod_cor, nome) values ('P1', 1, 'AZUL');"
            "insert into tamanho_prod (cod_prod, autoinc, tamanho) values ('P1', 1, 'M');"
            "insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values ('P1', 1, 'M', 3);"
            "insert into pedidos (pedido_id, data, status) values (1, '2026-12-01', 'I');"
            "insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam)"
            " values (1, 'P1', 'M', 2, 80, 1);"
            "insert into pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant) values (1, 'P1', 1, "
            "'M', 2);")));
    }
    // The table name is pasted into the text because SQL cannot bind an identifier. Pass only
    // literal names.
    int Conta(const char* tabela)
    {
        return db.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))).toInt();
    }
    // Members are destroyed in reverse order, so db goes before the folder that holds its file.
    // Keep dir declared first.
    QTemporaryDir dir;
    Db db;
};

// Only the pedidos row is deleted by hand; both line tables must drop from 1 to 0 through the
// cascades.
TEST_F(ChavesTest, DeletingAnOrderRemovesAllItsLines)
{
    ASSERT_TRUE(db.exec(QStringLiteral("delete from pedidos where pedido_id = 1")));
    EXPECT_EQ(Conta("pedidos_itens"), 0);
    EXPECT_EQ(Conta("pedidos_cores"), 0);
}

// SQLite carries out "insert or replace" on an existing key as a delete followed by an insert, and
// that delete triggers the cascades. Code that rewrites a product this way must write its colours,
// sizes and stock again afterwards.
TEST_F(ChavesTest, ReplacingAProductRemovesItsColoursSizesAndDetailedStock)
{
    ASSERT_TRUE(
        db.exec(QStringLiteral("insert or replace into produtos (codigo, nome, unidade, estoque_atual,"
                               " preco_venda) values ('P1', 'CALÇA NOVA', 'UN', 5, 90)")));
    EXPECT_EQ(Conta("cores_prod"), 0);
    EXPECT_EQ(Conta("tamanho_prod"), 0);
    EXPECT_EQ(Conta("estoque_detalhado"), 0);
    EXPECT_EQ(Conta("produtos"), 1);
}

// The same holds for an order: replacing the header wipes its lines, so the header has to be
// written before them.
TEST_F(ChavesTest, ReplacingASavedOrderRemovesItsLines)
{
    ASSERT_TRUE(db.exec(QStringLiteral("insert or replace into pedidos (pedido_id, data, status) "
                                       "values (1, '2026-12-02', 'I')")));
    EXPECT_EQ(Conta("pedidos_itens"), 0);
    EXPECT_EQ(Conta("pedidos_cores"), 0);
}

TEST_F(ChavesTest, RowsWithoutTheirParentAreRefused)
{
    // The first case shows that the size is part of the key: order 1 has P1 in colour 1, but only
    // in size M, so G finds no parent. The last case involves no parent and just leaves out ip.
    const struct {
        const char* caso;
        const char* sql;
    } casos[] = {
        { "colour line without its size line -> refused",
            "insert into pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant) values (1, 'P1', 1, "
            "'G', 1)" },
        { "order line without its order -> refused",
            "insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam)"
            " values (9, 'P1', 'M', 1, 1, 1)" },
        { "size of an unknown product -> refused",
            "insert into tamanho_prod (cod_prod, autoinc) values ('NAO', 1)" },
        { "colour of an unknown product -> refused",
            "insert into cores_prod (cod_prod, cod_cor) values ('NAO', 1)" },
        { "stock of an unknown product -> refused",
            "insert into estoque_detalhado (cod_prod, cor, tamanho) values ('NAO', 1, 'P')" },
        { "settings without ip -> refused", "insert into configuracoes (porta) values ('1')" },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Any error counts as a refusal, so each statement must be valid apart from the one rule
        // it breaks.
        EXPECT_FALSE(db.exec(QString::fromLatin1(c.sql)));
    }
    // Only the rows from SetUp remain.
    EXPECT_EQ(Conta("pedidos_cores"), 1);
    EXPECT_EQ(Conta("tamanho_prod"), 1);
}

// SQLite ignores the length in a declared column type, so a 14-character code and the size GGGG
// are stored whole. Reading the code back from the child row shows it was not cut there either.
TEST_F(ChavesTest, DeclaredWidthsAreNotEnforced)
{
    ASSERT_TRUE(db.exec(QStringLiteral(
        "insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda) values ('12345678901234', "
        "'X', 'UN', 0, 1);"
        "insert into tamanho_prod (cod_prod, autoinc, tamanho) values ('12345678901234', 1, 'GGGG')")));
    EXPECT_EQ(
        db.scalar(QStringLiteral("select cod_prod from tamanho_prod where tamanho = 'GGGG'")).toString(),
        "12345678901234");
}

// A unique key in SQLite treats NULLs as different from one another, so two customers without a
// code can coexist, while a second code 10 collides with the first.
TEST_F(ChavesTest, DuplicateCustomerCodeIsRefusedButManyNullCodesAreNot)
{
    EXPECT_TRUE(db.exec(QStringLiteral("insert into clientes (codigo, nome, cidade, uf, func_cadastro, "
                                       "mala_direta) values (NULL, 'A', 'C', 'SP', 1, 'N');"
                                       "insert into clientes (codigo, nome, cidade, uf, func_cadastro, "
                                       "mala_direta) values (NULL, 'B', 'C', 'SP', 1, 'N');"
                                       "insert into clientes (codigo, nome, cidade, uf, func_cadastro, "
                                       "mala_direta) values (10, 'C', 'C', 'SP', 1, 'N')")));
    EXPECT_FALSE(db.exec(QStringLiteral("insert into clientes (codigo, nome, cidade, uf, func_cadastro, "
                                        "mala_direta) values (10, 'D', 'C', 'SP', 1, 'N')")));
}

} // namespace
