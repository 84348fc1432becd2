// The local halves of the synchronisation, on a real encrypted database file: the log wording,
// the bars, the all-or-nothing block writer, the reservation-denial translation and the menu
// summary. The run against the back office is tested with the stack (tests/stack).

#include "remote/ProtocoloMiddleware.h"
#include "remote/TabelaResultado.h"
#include "store/Db.h"
#include "store/LocalStore.h"
#include "sync/AtualizaDados.h"
#include "sync/GravaBloco.h"
#include "sync/NegacaoReserva.h"
#include "sync/ProgressoSync.h"
#include "sync/ResumoMenu.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

// Checks the parts of the sync that need no server: log text and progress bars, writing a result
// table in one transaction, converting cells to parameters, rewriting a reservation refusal, and
// the menu's date and counts. Pure functions are tested with plain TEST; the rest use a fixture
// that opens a new encrypted database in a temporary folder, so no rows carry over between tests.
// Database tests seed by SQL, call the function and read the tables back as one string, so a
// single comparison covers several columns. Inside a test the steps build on one another: later
// expectations count on rows that earlier steps left.
const QString kFraseSync = QStringLiteral("DemoTalvora#14");

class BaseLocal : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use db without
    // checking that it opened.
    void SetUp() override
    {
        QString erro;
        ASSERT_TRUE(LocalStore::Conecta(db, pasta.filePath(QStringLiteral("vendas.db")), kFraseSync, &erro))
            << erro.toStdString();
    }
    // The ASSERT returns from this helper only. The calling test goes on with the failure
    // recorded, so its later checks may fail as a consequence of the statement printed here.
    void Sql(const QString& sql)
    {
        QString e;
        ASSERT_TRUE(db.exec(sql, &e)) << sql.toStdString() << "\n" << e.toStdString();
    }
    QString Um(const QString& sql) { return db.scalar(sql).toString(); }

    // Declared before db, so it is destroyed after it: the database object goes first and the
    // folder is removed afterwards.
    QTemporaryDir pasta;
    Db db;
};

// ---- Log lines and bars ----------------------------------------------------------------------

struct CasoContagem {
    qsizetype n;
    Contagem c;
    const char* esperado;
};

// The plural starts at two, and the participle changes with the noun: 0 and 1 give "registro
// atualizado", 2 gives "registros atualizados".
TEST(ProgressoSync, LinhaDoLogNoSingularAbaixoDeDois)
{
    const CasoContagem casos[] = {
        { 0, Contagem::Atualizado, "Prazos: 0 registro atualizado." },
        { 1, Contagem::Atualizado, "Prazos: 1 registro atualizado." },
        { 2, Contagem::Atualizado, "Prazos: 2 registros atualizados." },
        { 1, Contagem::Incluido, "Prazos: 1 registro incluído." },
        { 5, Contagem::Incluido, "Prazos: 5 registros incluídos." },
    };
    for (const CasoContagem& c : casos)
        EXPECT_EQ(
            ProgressoSync::TextoContagem(QStringLiteral("Prazos: "), c.n, c.c), QString::fromUtf8(c.esperado))
            << c.esperado;

    ProgressoSync p;
    // RegistraContagem logs the same sentence that TextoContagem builds, and every entry ends in
    // \r\n, the last one included.
    p.RegistraContagem(QStringLiteral("Prazos: "), 3, Contagem::Atualizado);
    p.Registra(QStringLiteral("Enviando email dos pedidos novos."));
    EXPECT_EQ(p.Texto(),
        QStringLiteral("Prazos: 3 registros atualizados.\r\nEnviando email dos pedidos novos.\r\n"));
}

TEST(ProgressoSync, BarraNuncaPassaDeCemPorCento)
{
    // A total of zero counts as finished, which avoids the division: 5 of 0 is 100. Values outside
    // the range are clamped, so 20 of 13 is 100 and -1 of 13 is 0, and 1 of 3 drops its fraction
    // to 33.
    struct {
        int contagem, total, porcento;
    } const casos[] = { { 0, 0, 100 }, { 5, 0, 100 }, { 0, 13, 0 }, { 1, 3, 33 }, { 13, 13, 100 },
        { 20, 13, 100 }, { -1, 13, 0 } };
    for (const auto& c : casos) {
        EXPECT_EQ(ProgressoSync::Porcentagem(c.contagem, c.total), c.porcento)
            << c.contagem << "/" << c.total;
        EXPECT_LE(ProgressoSync::Fracao(c.contagem, c.total), 1.0);
    }
    ProgressoSync p;
    p.IniciaGeral();
    // Fifteen steps on a total of 13 go two past the end; the percentage read afterwards must
    // still be 100.
    for (int i = 0; i < 15; ++i)
        p.AvancaGeral();
    const ProgressoSync::Retrato r = p.Le();
    EXPECT_EQ(r.total2, 13);
    EXPECT_EQ(ProgressoSync::Porcentagem(r.barra2, r.total2), 100);
}

// ---- Block writer ----------------------------------------------------------------------------

TEST_F(BaseLocal, BlocoGravaTudoOuNada)
{
    TabelaResultado t;
    // The column names are upper case and the placeholders below are lower case, so the values
    // reach the table only if the two are matched without regard to case.
    for (const char* nome : { "CODIGO", "DESCRICAO", "TIPO", "JUROS", "DATA_ALT_REG" })
        t.colunas.append({ QString::fromLatin1(nome) });
    t.linhas = { { 1, QStringLiteral("30 DIAS"), 1, 1.5, QDate(2026, 3, 5) },
        { 2, QStringLiteral("À VISTA"), QStringLiteral("2"), QVariant(), QVariant() } };
    // descricao has no entry in the type list and must still be bound, as the text it is. TIPO is
    // a number in the first row and the text "2" in the second; declared Inteiro, both are stored
    // as integers.
    const Bloco b = BlocoDe(
        QStringLiteral("INSERT OR REPLACE INTO prazo (codigo, descricao, tipo, juros, data_alt_reg) "
                       "VALUES (:codigo, :descricao, :tipo, :juros, :data_alt_reg)"),
        { { "codigo", TipoParametro::Inteiro }, { "tipo", TipoParametro::Inteiro },
            { "juros", TipoParametro::Moeda }, { "data_alt_reg", TipoParametro::Data } });
    ProgressoSync p;
    QString erro;
    ASSERT_TRUE(GravaBloco(db, t, b, p, &erro)) << erro.toStdString();
    EXPECT_EQ(p.Le().barra1, 2);
    // In SQLite, joining null with || gives null, and group_concat would then skip the whole row.
    // The coalesce to 'N' keeps the second row visible with its two empty columns.
    EXPECT_EQ(Um("select group_concat(codigo || '|' || descricao || '|' || coalesce(tipo, 'N') || '|' || "
                 "coalesce(juros, 'N') || '|' || coalesce(data_alt_reg, 'N'), ';') from prazo"),
        QStringLiteral("1|30 DIAS|1|1.5|2026-03-05;2|À VISTA|2|N|N"));

    // A row the table refuses (no description) leaves none of the block's rows written.
    t.linhas = { { 3, QStringLiteral("60 DIAS"), 1, 0, QVariant() }, { 4, QVariant(), 1, 0, QVariant() } };
    EXPECT_FALSE(GravaBloco(db, t, b, p, &erro));
    EXPECT_FALSE(erro.isEmpty());
    // Row 3 is valid and comes before the refused row 4, so a count still at 2 shows that it was
    // rolled back; 3 would mean it had been kept.
    EXPECT_EQ(Um("select count(*) from prazo"), QStringLiteral("2"));
}

// Rows kept in the reply's JSON form are written a batch at a time in the same one transaction: a
// bad row in the last batch leaves nothing of the block written.
TEST_F(BaseLocal, BlocoDeLinhasAdiadasGravaTudoOuNada)
{
    TabelaResultado t;
    t.colunas = { { QStringLiteral("CODIGO"), TipoColuna::Inteiro },
        { QStringLiteral("DESCRICAO"), TipoColuna::Texto } };
    // Two full batches and one row more, so the last row sits alone in a third batch and its
    // failure comes after two batches have already run.
    const int n = 2 * kLinhasPorLote + 1;
    for (int i = 1; i <= n; ++i)
        t.linhas.append({ qint64(i), QStringLiteral("PRAZO %1").arg(i) });
    const QByteArray corpo = protocolo::RespostaTabela(QString(), &t);
    Bloco b = BlocoDe(QStringLiteral("INSERT OR REPLACE INTO prazo (codigo, descricao, tipo) "
                                     "VALUES (:codigo, :descricao, :tipo)"),
        { { "codigo", TipoParametro::Inteiro }, { "tipo", TipoParametro::Inteiro } });
    // The table has no TIPO column, so the value 1 is fixed for the whole block instead of being
    // taken from the rows.
    Fixa(&b, QStringLiteral("tipo"), 1);
    // Reads the reply with adiaLinhas set beforehand, which keeps the rows as JSON in linhasJson.
    // The last check matters: if the rows had been parsed at once, this test would merely repeat
    // the one above.
    auto adiada = [](const QByteArray& c) {
        TabelaResultado a;
        a.adiaLinhas = true;
        QString msg, erro;
        bool temTabela = false;
        EXPECT_TRUE(protocolo::LeRespostaTabela(c, &msg, &a, &temTabela, &erro));
        EXPECT_TRUE(a.linhasJson);
        return a;
    };

    // The last row without a description: the table refuses it.
    QByteArray ruim = corpo;
    // The quotes are part of the search text, so only the last row's complete description matches
    // and becomes null.
    ruim.replace(QStringLiteral("\"PRAZO %1\"").arg(n).toUtf8(), "null");
    ProgressoSync p;
    QString erro;
    EXPECT_FALSE(GravaBloco(db, adiada(ruim), b, p, &erro));
    EXPECT_TRUE(erro.contains(QLatin1String("NOT NULL"))) << erro.toStdString();
    EXPECT_EQ(Um("select count(*) from prazo"), QStringLiteral("0"));

    ruim = corpo;
    // The start of the last row, "[n,", becomes "[1,2,", which gives that row three cells for two
    // columns. The error must give its number within the whole block, counted from 1, and not its
    // place in the batch.
    ruim.replace(QByteArray("[%1,").replace("%1", QByteArray::number(n)), "[1,2,");
    EXPECT_FALSE(GravaBloco(db, adiada(ruim), b, p, &erro));
    EXPECT_EQ(erro, QStringLiteral("Tabela de resultado inválida: linha %1 com largura errada.").arg(n));
    EXPECT_EQ(Um("select count(*) from prazo"), QStringLiteral("0"));

    // A new progress object, so the bar counts this run only. The table is still empty after the
    // two failures, so a count and a highest code both equal to n mean that each row was written.
    ProgressoSync q;
    ASSERT_TRUE(GravaBloco(db, adiada(corpo), b, q, &erro)) << erro.toStdString();
    EXPECT_EQ(q.Le().barra1, n);
    EXPECT_EQ(Um("select count(*) || '|' || max(codigo) || '|' || min(descricao) from prazo"),
        QStringLiteral("%1|%1|PRAZO 1").arg(n));
}

TEST(GravaBloco, ConverteCadaTipo)
{
    // Integers are trimmed and rounded, so 41.6 gives 42, and text that is no number becomes null
    // instead of 0. Money keeps four decimals: 1.23456 gives 1.2346. Dates end as year-month-day
    // text, whether they arrive as a QDate or as dotted day.month.year.
    struct {
        QVariant celula;
        TipoParametro tipo;
        QVariant esperado;
    } const casos[] = {
        { QStringLiteral(" 42 "), TipoParametro::Inteiro, qint64(42) },
        { 41.6, TipoParametro::Inteiro, qint64(42) },
        { QStringLiteral("abc"), TipoParametro::Inteiro, QVariant() },
        { 1.23456, TipoParametro::Moeda, 1.2346 },
        { QStringLiteral("05.03.2024"), TipoParametro::Data, QStringLiteral("2024-03-05") },
        { QDate(2024, 3, 5), TipoParametro::Texto, QStringLiteral("2024-03-05") },
        { QVariant(), TipoParametro::Texto, QVariant() },
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConverteParametro(c.celula, c.tipo), c.esperado) << c.celula.toString().toStdString();
}

// ---- Reservation denial ----------------------------------------------------------------------

// What the back office answers when a reservation is refused, as the middleware passes it on.
QString Negacao(int pedido)
{
    // The useful fields follow PROC_NEGADO, separated by bars: order, product, size, colour code,
    // colour name and stock. Lines of the database's own text stand before and after, so the
    // translation has to find the fields inside a longer message.
    return QStringLiteral("exception 3\nESTOQUE_INSUFICIENTE\nPROC_NEGADO| %1| CAM001| M| 5| AZUL MARINHO| "
                          "disponível 0.000, pedido 3.000\nAt trigger 'BI_RESERVA_ESTOQUE' line: 31, col: 5")
        .arg(pedido);
}

TEST_F(BaseLocal, NegacaoDeReservaViraMensagemEPedidoVoltaParaEdicao)
{
    // The customer's local id (3) and code (31) differ, so the checks below can tell which of them
    // an order holds in cod_cli.
    Sql("insert into clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta, status) "
        "values (3, 31, 'CONFECÇÕES JOÃO', 'MARINGÁ', 'PR', 1, 'N', 'S')");
    Sql("insert into pedidos (pedido_id, data, cod_cli, status, tipo) values (12, '2026-01-10', 31, 'U', "
        "'P')");
    Sql("insert into pedidos (pedido_id, data, cod_cli, status, tipo) values (13, '2026-01-10', 31, 'U', "
        "'P')");
    Sql("insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam, enviar) "
        "values (13, 'CAM001', 'M', 3, 10, 1, 'S')");

    // Numbers are padded with zeros, the order to six digits and the customer to eight: 12 becomes
    // 000012 and 31 becomes 00000031.
    EXPECT_EQ(TraduzNegacaoReserva(db, Negacao(12)),
        QStringLiteral("O PEDIDO INTERNO NRO.000012 DO CLIENTE 00000031-CONFECÇÕES JOÃO\r\n"
                       "do Produto CAM001 do Tamanho M na cor 5-AZUL MARINHO esta indisponível\r\n"
                       "\"NECESSÁRIO QUE VERIFIQUE E EDITE O PEDIDO\" antes de prosseguir."));
    // Nothing of order 12 went up: it can be edited again, its customer by the local id.
    EXPECT_EQ(Um("select status || '|' || cod_cli from pedidos where pedido_id = 12"), QStringLiteral("I|3"));

    // Order 13 has a line already sent: it stays as it was.
    EXPECT_TRUE(
        TraduzNegacaoReserva(db, Negacao(13)).startsWith(QStringLiteral("O PEDIDO INTERNO NRO.000013")));
    EXPECT_EQ(
        Um("select status || '|' || cod_cli from pedidos where pedido_id = 13"), QStringLiteral("U|31"));

    // Any other error passes unchanged.
    const QString outro = QStringLiteral("Erro de rede | tente de novo");
    // This text contains a bar too, so a bar alone must not be enough to take an error for a
    // denial.
    EXPECT_EQ(TraduzNegacaoReserva(db, outro), outro);
}

// ---- Last-run date and menu summary ----------------------------------------------------------

TEST_F(BaseLocal, DataDaUltimaAtualizacaoEResumoDoMenu)
{
    ResumoMenu m;
    ASSERT_TRUE(LeResumoMenu(db, &m, nullptr));
    EXPECT_EQ(m.ultimaAtualizacao, QStringLiteral("Necessário atualizar os dados."));
    QString data, erro;
    // Having no date yet is a success with an empty text, not an error; the menu turns the same
    // state into its own sentence.
    ASSERT_TRUE(ConsultaDataUltimaAtualizacao(db, &data, &erro)) << erro.toStdString();
    EXPECT_EQ(data, QString());

    // A was registered on 2 January, B was registered in 2025 but changed on 3 January, and C is
    // older on both dates. The counts below depend on these differences.
    Sql("insert into clientes (nome, cidade, uf, func_cadastro, mala_direta, data_cad, data_alt_reg) values "
        "('A', 'X', 'PR', 1, 'N', '2026-01-02', '2026-01-02'), ('B', 'X', 'PR', 1, 'N', '2025-05-01', "
        "'2026-01-03'),"
        "('C', 'X', 'PR', 1, 'N', '2025-05-01', '2025-06-01')");
    ASSERT_TRUE(GravaDataUltimaAtualizacao(db, QDate(2026, 1, 1), &erro)) << erro.toStdString();
    ASSERT_TRUE(LeResumoMenu(db, &m, nullptr));
    EXPECT_EQ(m.ultimaAtualizacao, QStringLiteral("Última atualização de dados em: 01/01/2026"));
    EXPECT_EQ(m.clientesNovos, 3); // one run so far: everything is new
    EXPECT_EQ(m.clientesAlterados, 0);

    // The second run moves the former date to data_alt_reg_old, and the counts start from that
    // one: after 1 January A is new, B is changed and C is neither. Counted from 5 January, both
    // would be 0.
    ASSERT_TRUE(GravaDataUltimaAtualizacao(db, QDate(2026, 1, 5), &erro)) << erro.toStdString();
    ASSERT_TRUE(ConsultaDataUltimaAtualizacao(db, &data, &erro));
    EXPECT_EQ(data, QStringLiteral("05.01.2026"));
    EXPECT_EQ(Um("select data_alt_reg_old from configuracoes"), QStringLiteral("01.01.2026"));
    ASSERT_TRUE(LeResumoMenu(db, &m, nullptr));
    EXPECT_EQ(m.clientesNovos, 1); // registered since the run before the last
    EXPECT_EQ(m.clientesAlterados, 1);
    EXPECT_EQ(m.pedidosPendentes, 0);

    // Two orders with status 'I' and one with 'S': only the first two count as pending.
    Sql("insert into pedidos (data, cod_cli, status, tipo) values ('2026-01-10', 1, 'I', 'P'), "
        "('2026-01-10', 1, 'I', 'P'), ('2026-01-10', 1, 'S', 'P')");
    ASSERT_TRUE(LeResumoMenu(db, &m, nullptr));
    EXPECT_EQ(m.pedidosPendentes, 2);
}

} // namespace
} // namespace vendas::teste
