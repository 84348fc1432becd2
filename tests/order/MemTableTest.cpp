// The in-memory table: values always take their column's type, and a load that fails keeps
// what the table held.

#include "order/MemTable.h"

#include "OrderFixture.h"

namespace vendas::teste_pedido {
namespace {

// When aceita is false, esperado is not looked at; when it is true, a null esperado means the
// result must be null.
struct CasoConversao {
    const char* nome;
    TipoCampo tipo;
    QVariant entrada;
    bool aceita;
    QVariant esperado;
};

class ConversaoTeste : public ::testing::TestWithParam<CasoConversao> { };

TEST_P(ConversaoTeste, ConverteParaOTipoDaColuna)
{
    const CasoConversao& c = GetParam();
    // Starts as a text so that a conversion that accepts null but forgets to write its result is
    // caught: the leftover text isn't null.
    QVariant saida(QStringLiteral("intocado"));
    ASSERT_EQ(MemTable::converte(c.tipo, c.entrada, &saida), c.aceita);
    if (!c.aceita)
        return;
    EXPECT_EQ(saida.isNull(), c.esperado.isNull());
    if (!c.esperado.isNull()) {
        // The type is checked on its own because QVariant treats numbers of different types as
        // equal, so 2.0 would pass for the integer 2.
        EXPECT_EQ(saida.typeId(), c.esperado.typeId());
        EXPECT_EQ(saida, c.esperado);
    }
}

// Nothing is rounded or guessed: 2.0 becomes the integer 2 but 2.5 is refused, "1,5" is refused
// because the decimal sign is a point, and 30 February is no date. Dotted dates are read day
// first. Blank text in a number column counts as null, not as zero or an error.
INSTANTIATE_TEST_SUITE_P(MemTable, ConversaoTeste,
    ::testing::Values(CasoConversao { "texto_numerico_em_inteiro__numero", TipoCampo::Int,
                          QStringLiteral(" 12 "), true, QVariant(qlonglong(12)) },
        CasoConversao {
            "real_inteiro_em_inteiro__numero", TipoCampo::Int, 2.0, true, QVariant(qlonglong(2)) },
        CasoConversao { "real_fracionario_em_inteiro__recusa", TipoCampo::Int, 2.5, false, {} },
        CasoConversao { "letras_em_inteiro__recusa", TipoCampo::Int, QStringLiteral("abc"), false, {} },
        CasoConversao { "texto_em_branco_em_inteiro__nulo", TipoCampo::Int, QStringLiteral("  "), true, {} },
        CasoConversao {
            "texto_com_ponto_em_real__numero", TipoCampo::Double, QStringLiteral("1.5"), true, 1.5 },
        CasoConversao { "inteiro_em_real__real", TipoCampo::Double, qlonglong(3), true, 3.0 },
        CasoConversao { "virgula_em_real__recusa", TipoCampo::Double, QStringLiteral("1,5"), false, {} },
        CasoConversao { "data_iso_em_data__data", TipoCampo::Date, QStringLiteral("2024-05-02"), true,
            QDate(2024, 5, 2) },
        CasoConversao { "data_hora_iso_em_data__so_a_data", TipoCampo::Date,
            QStringLiteral("2024-05-02T10:11:12"), true, QDate(2024, 5, 2) },
        CasoConversao { "data_com_pontos_em_data__data", TipoCampo::Date, QStringLiteral("02.05.2024"), true,
            QDate(2024, 5, 2) },
        CasoConversao {
            "data_invalida_em_data__recusa", TipoCampo::Date, QStringLiteral("2024-02-30"), false, {} },
        CasoConversao {
            "numero_em_texto__texto", TipoCampo::Text, qlonglong(12), true, QStringLiteral("12") },
        CasoConversao {
            "bytes_em_texto__utf8", TipoCampo::Text, QByteArray("a\xc3\xa7o"), true, QStringLiteral("aço") },
        CasoConversao {
            "texto_em_blob__bytes", TipoCampo::Blob, QStringLiteral("ç"), true, QByteArray("\xc3\xa7") },
        CasoConversao { "numero_em_blob__recusa", TipoCampo::Blob, 1.0, false, {} },
        CasoConversao { "nulo_em_qualquer__nulo", TipoCampo::Double, QVariant(), true, {} }),
    [](const auto& info) { return std::string(info.param.nome); });

// One column of each type the tests need, plus FALTA, which they leave unfilled to see what a
// missing value turns into.
MemTable Tabela()
{
    return MemTable(
        { { QStringLiteral("CODIGO"), TipoCampo::Text, 13 }, { QStringLiteral("QUANT"), TipoCampo::Double },
            { QStringLiteral("AUTOINC"), TipoCampo::Int }, { QStringLiteral("FALTA"), TipoCampo::Text } });
}

TEST(MemTable, LinhasPorNomeSemDiferencaDeMaiusculas)
{
    MemTable t = Tabela();
    // Three values for four columns: they fill from the left, the text "2.5" is converted to a
    // real, and FALTA stays null.
    ASSERT_TRUE(t.adiciona({ QStringLiteral("A1"), QStringLiteral("2.5"), 7 }));
    EXPECT_EQ(t.coluna(QStringLiteral("quant")), 1);
    EXPECT_EQ(t.coluna(QStringLiteral("nada")), -1);
    EXPECT_DOUBLE_EQ(t.real(0, QStringLiteral("Quant")), 2.5);
    EXPECT_EQ(t.inteiro(0, QStringLiteral("autoinc")), 7);
    EXPECT_TRUE(t.nulo(0, QStringLiteral("FALTA")));
    // One value more than there are columns is refused as a whole, so the count below stays at 1.
    EXPECT_FALSE(t.adiciona({ 1, 2, 3, 4, 5 }));
    EXPECT_EQ(t.linhas(), 1);
}

TEST(MemTable, ValorInvalidoNaoMudaACelula)
{
    MemTable t = Tabela();
    t.adiciona();
    // A valid 4 goes in first so that the final check can tell an untouched cell from one that was
    // cleared.
    ASSERT_TRUE(t.define(0, QStringLiteral("AUTOINC"), 4));
    // The three ways to be refused: a text that isn't a number, a row that doesn't exist and an
    // unknown column.
    EXPECT_FALSE(t.define(0, QStringLiteral("AUTOINC"), QStringLiteral("quatro")));
    EXPECT_FALSE(t.define(5, QStringLiteral("AUTOINC"), 1));
    EXPECT_FALSE(t.define(0, QStringLiteral("NADA"), 1));
    EXPECT_EQ(t.inteiro(0, QStringLiteral("AUTOINC")), 4);
}

// Takes the open database from BancoPedido, since these tests load from real queries.
class MemTableConsultaTeste : public BancoPedido { };

TEST_F(MemTableConsultaTeste, CarregaPorNomeEIgnoraOResto)
{
    // Aliases differ in case from the table's columns, sobra has no column to go to and FALTA has
    // no value coming in. The text '9' must arrive as the integer 9.
    Query q(dm.db,
        QStringLiteral("SELECT 'X' AS codigo, 3 AS quant, '9' AS Autoinc, 'extra' AS sobra UNION ALL"
                       " SELECT 'Y', NULL, NULL, NULL"));
    MemTable t = Tabela();
    QString erro;
    ASSERT_TRUE(t.carrega(q, &erro)) << erro.toStdString();
    ASSERT_EQ(t.linhas(), 2);
    EXPECT_EQ(t.valor(0, QStringLiteral("QUANT")).typeId(), QMetaType::Double);
    EXPECT_EQ(t.valor(0, QStringLiteral("AUTOINC")), QVariant(qlonglong(9)));
    EXPECT_TRUE(t.nulo(0, QStringLiteral("FALTA")));
    EXPECT_TRUE(t.nulo(1, QStringLiteral("QUANT")));
}

TEST_F(MemTableConsultaTeste, FalhaNoMeioDescartaSoAsLinhasDessaLeitura)
{
    MemTable t = Tabela();
    t.adiciona({ QStringLiteral("ANTES") });
    // The first row is valid and is read before 'dois' fails to become an integer. It has to be
    // taken out again, while ANTES, which was there before the query, stays.
    Query q(dm.db, QStringLiteral("SELECT 'A' AS codigo, 1 AS autoinc UNION ALL SELECT 'B', 'dois'"));
    QString erro;
    EXPECT_FALSE(t.acrescenta(q, &erro));
    EXPECT_FALSE(erro.isEmpty());
    ASSERT_EQ(t.linhas(), 1);
    EXPECT_EQ(t.texto(0, QStringLiteral("CODIGO")), QStringLiteral("ANTES"));

    // Here the query itself fails, so carrega must neither clear the existing row nor hide the
    // database's message, which names the table.
    Query invalida(dm.db, QStringLiteral("SELECT * FROM tabela_que_nao_existe"));
    EXPECT_FALSE(t.carrega(invalida, &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("tabela_que_nao_existe")));
    EXPECT_EQ(t.linhas(), 1);
}

} // namespace
} // namespace vendas::teste_pedido
