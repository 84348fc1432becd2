// Name searches that forgive accents and case: the free product search and the customer search.
// Each case runs both ways a name search can take (through the name index, and walking the names
// in order), which must give the same rows; texts without accents keep the rows, order and pages
// they had when names were compared with plain LIKE, and gain only their accent variants.

#include "OrderFixture.h"
#include "common/SemAcento.h"
#include "order/BuscaCliente.h"
#include "order/BuscaNome.h"
#include "order/Catalogo.h"
#include "order/CatalogoSql.h"
#include "store/Db.h"

namespace vendas::teste_pedido {
namespace {

// The ways a name search can take: as the app takes it (through the name index for texts of
// three characters or more), or walking the names one by one whatever the text; for customers
// also through the name index whenever it serves the text, which the app skips for a
// representative or a state with few customers.
enum Via { kComoOApp, kNomeANome, kPeloIndice };

// Codes of one page of the free search as the app runs it, or walking the names.
QStringList PaginaProdutos(TDMConta& dm, const QString& texto, int pular, Via via)
{
    // Runs the application's own SQL and binding, so the test covers the real query and not a copy
    // of it. It does not bring the index up to date, which lets a test search while written rows
    // are still in the queue.
    Query q(dm.db, CatalogoSql::BuscaLivre());
    VinculaBuscaLivre(dm.db, q, texto, pular);
    // Bound after VinculaBuscaLivre so that the 0 replaces the choice made there; the other way
    // round, the walk would not be forced.
    if (via == kNomeANome)
        q.bind(QStringLiteral("usaIndice"), 0);
    QStringList codigos;
    while (q.next())
        codigos << q.value(QStringLiteral("CODIGO")).toString();
    // next() returns false on an error as well as at the end, so without this check a failed query
    // would pass for a short or empty page.
    EXPECT_TRUE(q.error().isEmpty()) << q.error().toStdString();
    return codigos;
}

// The same page as names were searched before: plain LIKE, which folds ASCII case only.
QStringList PaginaProdutosLike(TDMConta& dm, const QString& texto, int pular)
{
    // Sorting, filter on active products and page size of 30 match the current search, so any
    // difference in the results comes from the name comparison alone.
    Query q(dm.db,
        QStringLiteral("SELECT codigo FROM produtos WHERE inativo = 'N' AND nome LIKE :padrao"
                       " ORDER BY nome, codigo LIMIT 30 OFFSET :pular"));
    // The text goes in unescaped, so a % or _ typed by the user acts as a wildcard, just as the
    // current search is expected to treat it.
    q.bind(QStringLiteral("padrao"), QString(QLatin1Char('%') + texto + QLatin1Char('%')))
        .bind(QStringLiteral("pular"), pular);
    QStringList codigos;
    while (q.next())
        codigos << q.value(0).toString();
    return codigos;
}

// The page the rule gives: active products whose name matches, by name and code.
QStringList PaginaProdutosEsperada(TDMConta& dm, const QString& texto, int pular)
{
    // Reads every active product and applies ConfereNome row by row, with neither index nor name
    // filter in SQL, to give a reference for both search ways.
    Query q(
        dm.db, QStringLiteral("SELECT codigo, nome FROM produtos WHERE inativo = 'N' ORDER BY nome, codigo"));
    QStringList codigos;
    while (q.next())
        if (ConfereNome(q.value(1).toString(), texto))
            codigos << q.value(0).toString();
    // Paging happens after the filter; an offset past the end gives an empty list, as OFFSET does
    // in SQL.
    return codigos.mid(pular, 30);
}

// The defaults place the customer in SAO PAULO/SP with guia 7, so a test about representative 8
// has to pass the place and the guia itself. No back-office code is set.
void InsereCliente(Db& db, int id, const QString& nome, const QString& uf = QStringLiteral("SP"),
    const QString& cidade = QStringLiteral("SAO PAULO"), const QVariant& guia = 7,
    const QString& documento = QString())
{
    Sql(db,
        QStringLiteral("INSERT INTO clientes (cliente_id, nome, cnpj_cpf, cidade, uf, guia, func_cadastro,"
                       " mala_direta) VALUES (:id, :nome, :doc, :cidade, :uf, :guia, 1, 'N')"),
        { { QStringLiteral("id"), id }, { QStringLiteral("nome"), nome },
            { QStringLiteral("doc"), documento }, { QStringLiteral("cidade"), cidade },
            { QStringLiteral("uf"), uf }, { QStringLiteral("guia"), guia } });
}

// Ids of a customer search as the app runs it (GetCliente, or GetClienteDoRepresentante when a
// representative is given), by either way.
QStringList PaginaClientes(TDMConta& dm, const QString& texto, Via via, const QString& uf = QString(),
    const QString& cidade = QString(), const QVariant& representante = QVariant())
{
    // An invalid QVariant means no representative and selects the general search; any valid one
    // selects the search limited to that representative.
    const bool doRepresentante = representante.isValid();
    Query q(dm.db, SqlBuscaClientes(doRepresentante));
    VinculaBuscaClientes(dm.db, q, doRepresentante, representante, texto, uf, cidade);
    if (via == kNomeANome)
        q.bind(QStringLiteral("usaIndice"), 0);
    // Asks only whether the index can serve this text and skips the application's check on how
    // many customers there are. A text too short for the index still walks the names.
    if (via == kPeloIndice)
        q.bind(
            QStringLiteral("usaIndice"), PreparaBuscaPorNome(dm.db, IndiceNomeClientes(), texto).usaIndice);
    QStringList ids;
    while (q.next())
        ids << q.value(QStringLiteral("cliente_id")).toString();
    EXPECT_TRUE(q.error().isEmpty()) << q.error().toStdString();
    return ids;
}

// The earlier customer rule: name by LIKE or exact document, without the placeholder customer
// whose name is fifty asterisks, and at most 50 rows.
QStringList PaginaClientesLike(TDMConta& dm, const QString& texto)
{
    Query q(dm.db,
        QStringLiteral("SELECT cliente_id FROM clientes WHERE (nome LIKE :padrao OR cnpj_cpf = :valor)"
                       " AND nome <> :asteriscos ORDER BY nome, cliente_id LIMIT 50"));
    q.bind(QStringLiteral("padrao"), QString(QLatin1Char('%') + texto + QLatin1Char('%')))
        .bind(QStringLiteral("valor"), texto)
        .bind(QStringLiteral("asteriscos"), QString(50, QLatin1Char('*')));
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

// The customer rule written out in C++. An exact document is accepted even when the name does not
// match, but the placeholder is refused in both cases.
QStringList PaginaClientesEsperada(TDMConta& dm, const QString& texto)
{
    Query q(
        dm.db, QStringLiteral("SELECT cliente_id, nome, cnpj_cpf FROM clientes ORDER BY nome, cliente_id"));
    QStringList ids;
    while (q.next())
        if ((ConfereNome(q.value(1).toString(), texto) || q.value(2).toString() == texto)
            && q.value(1).toString() != QString(50, QLatin1Char('*')))
            ids << q.value(0).toString();
    return ids.mid(0, 50);
}

// ---------------------------------------------------------------- products

// One product per accented letter the searches join, plus the plain and small forms.
const QList<QPair<QString, QString>> kProdutos = {
    { QStringLiteral("A1"), QStringLiteral("CAMISA ALGODÃO") },
    { QStringLiteral("A2"), QStringLiteral("CAMISA ALGODAO") },
    { QStringLiteral("A3"), QStringLiteral("camisa algodão") },
    { QStringLiteral("A4"), QStringLiteral("BLUSA ÁGUA MARINHA") },
    { QStringLiteral("A5"), QStringLiteral("VESTIDO À FRANCESA") },
    { QStringLiteral("A6"), QStringLiteral("BOLSA CÂNHAMO") },
    { QStringLiteral("C1"), QStringLiteral("CALÇA SARJA") },
    { QStringLiteral("C2"), QStringLiteral("CALCA LINHO") },
    { QStringLiteral("C3"), QStringLiteral("calça jeans") },
    { QStringLiteral("C4"), QStringLiteral("VESTIDO CORAÇÃO") },
    { QStringLiteral("E1"), QStringLiteral("BONÉ AZUL") },
    { QStringLiteral("E2"), QStringLiteral("SAIA PÊSSEGO") },
    { QStringLiteral("I1"), QStringLiteral("BLUSA ÍNDIA") },
    { QStringLiteral("O1"), QStringLiteral("MOLETOM ÓPERA") },
    { QStringLiteral("O2"), QStringLiteral("POLO ÔNIX") },
    { QStringLiteral("O3"), QStringLiteral("CASACO BOTÕES") },
    { QStringLiteral("U1"), QStringLiteral("BLUSA ÚNICA") },
    { QStringLiteral("U2"), QStringLiteral("MEIA PINGÜIM") },
    { QStringLiteral("U3"), QStringLiteral("MEIA PINGUIM") },
};

// `nome` also becomes part of the generated test name, so it may hold only letters, digits and
// underscores.
struct CasoNome {
    const char* nome;
    QString texto;
    QStringList esperado; // in list order: by name (as stored), then code
};

// Every case of the suite gets a freshly filled database: the kProdutos list plus one inactive
// product and one very long name.
class BuscaProdutoSemAcentoTeste : public BancoPedido, public ::testing::WithParamInterface<CasoNome> {
protected:
    void SetUp() override
    {
        BancoPedido::SetUp();
        for (const auto& [codigo, nome] : kProdutos)
            InsereProduto(dm.db, Produto { codigo, nome });
        // Its name is the only one that matches "CAMISAO", so the case expecting an empty list
        // fails if inactive products ever get through.
        InsereProduto(dm.db,
            Produto { QStringLiteral("X1"), QStringLiteral("CAMISÃO INATIVO") }.situacao(
                QStringLiteral("S")));
        // Longer than the function's short buffer.
        InsereProduto(dm.db,
            Produto {
                QStringLiteral("L1"), QStringLiteral("VESTIDO LONGUÍSSIMO ") + QString(150, QChar(0xC7)) });
    }
};

// One text has to give the same codes by four routes: through the index, name by name, by the
// application's GetProdutos, and by the rule in C++. The last one also guards the expected lists
// themselves against mistakes.
TEST_P(BuscaProdutoSemAcentoTeste, AchaAsVariantesNasDuasVias)
{
    const CasoNome& c = GetParam();
    EXPECT_EQ(PaginaProdutos(dm, c.texto, 0, kComoOApp), c.esperado) << "pelo índice";
    EXPECT_EQ(PaginaProdutos(dm, c.texto, 0, kNomeANome), c.esperado) << "nome a nome";
    MemTable t;
    QString erro;
    ASSERT_TRUE(GetProdutos(dm, c.texto, 0, &t, &erro)) << erro.toStdString();
    QStringList codigos;
    for (int i = 0; i < t.linhas(); ++i)
        codigos << t.texto(i, QStringLiteral("CODIGO"));
    EXPECT_EQ(codigos, c.esperado) << "GetProdutos";
    EXPECT_EQ(PaginaProdutosEsperada(dm, c.texto, 0), c.esperado) << "a regra";
}

// Names sort by their stored bytes: plain A comes before Ã, and capitals before small letters. So
// the order is "CAMISA ALGODAO" (A2), "CAMISA ALGODÃO" (A1), "camisa algodão" (A3).
const QStringList kAlgodao = { QStringLiteral("A2"), QStringLiteral("A1"), QStringLiteral("A3") };
const QStringList kCalca = { QStringLiteral("C2"), QStringLiteral("C1"), QStringLiteral("C3") };
const QStringList kPinguim = { QStringLiteral("U3"), QStringLiteral("U2") };

// The texts go in both directions, plain to accented and back. "ÍN" has two characters, fewer than
// the index needs, so it walks the names even as the application runs it. "RACA" matches inside
// CORAÇÃO, which folds to CORACAO. In "ALGOD_O" the wildcard must cover Ã as one character. The
// lambda at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(Catalogo, BuscaProdutoSemAcentoTeste,
    ::testing::Values(CasoNome { "sem_acento_acha_com_til", QStringLiteral("ALGODAO"), kAlgodao },
        CasoNome { "com_til_acha_sem_acento", QStringLiteral("ALGODÃO"), kAlgodao },
        CasoNome { "minusculas_com_til", QStringLiteral("algodão"), kAlgodao },
        CasoNome { "caixa_misturada", QStringLiteral("AlGoDãO"), kAlgodao },
        CasoNome { "til_digitado_como_marca", QStringLiteral("ALGODA\u0303O"), kAlgodao },
        CasoNome { "c_acha_cedilha", QStringLiteral("CALCA"), kCalca },
        CasoNome { "cedilha_acha_c", QStringLiteral("calça"), kCalca },
        CasoNome { "trecho_sobre_letra_acentuada", QStringLiteral("RACA"), { QStringLiteral("C4") } },
        CasoNome { "trecho_comecando_na_letra_acentuada", QStringLiteral("ÇÃO"), { QStringLiteral("C4") } },
        CasoNome { "a_agudo", QStringLiteral("AGUA MAR"), { QStringLiteral("A4") } },
        CasoNome { "a_grave", QStringLiteral("a francesa"), { QStringLiteral("A5") } },
        CasoNome { "a_circunflexo", QStringLiteral("CANHAMO"), { QStringLiteral("A6") } },
        CasoNome { "e_agudo", QStringLiteral("BONE"), { QStringLiteral("E1") } },
        CasoNome { "e_circunflexo", QStringLiteral("PESSEGO"), { QStringLiteral("E2") } },
        CasoNome { "i_agudo", QStringLiteral("india"), { QStringLiteral("I1") } },
        CasoNome { "o_agudo", QStringLiteral("OPERA"), { QStringLiteral("O1") } },
        CasoNome { "o_circunflexo", QStringLiteral("ONIX"), { QStringLiteral("O2") } },
        CasoNome { "o_til", QStringLiteral("BOTOES"), { QStringLiteral("O3") } },
        CasoNome { "u_agudo", QStringLiteral("UNICA"), { QStringLiteral("U1") } },
        CasoNome { "u_trema_nos_dois_sentidos", QStringLiteral("pingüim"), kPinguim },
        CasoNome { "dois_caracteres_nome_a_nome", QStringLiteral("ÍN"),
            { QStringLiteral("A4"), QStringLiteral("I1"), QStringLiteral("C2"), QStringLiteral("U3"),
                QStringLiteral("U2") } },
        CasoNome { "duas_letras_no_fim_do_nome", QStringLiteral("im"),
            { QStringLiteral("U3"), QStringLiteral("U2"), QStringLiteral("L1") } },
        CasoNome { "nome_longo_com_acentos", QStringLiteral("longuissimo ccc"), { QStringLiteral("L1") } },
        CasoNome { "curinga_do_usuario_continua_curinga", QStringLiteral("ALGOD_O"), kAlgodao },
        CasoNome { "inativo_continua_fora", QStringLiteral("CAMISAO"), {} },
        CasoNome { "outra_letra_nao_vira_variante", QStringLiteral("ALGODON"), {} }),
    [](const auto& info) { return std::string(info.param.nome); });

// Every Latin-1 letter (and the combining marks) joined by the folding is also joined by the
// name index, so the index never leaves out a name the search matches.
TEST_F(BancoPedido, IndiceDeNomesJuntaAsMesmasLetrasQueABusca)
{
    // Builds 96 entries: the 64 characters from 0xC0 to 0xFF, the 26 small letters, and O followed
    // by each of six combining marks.
    QList<QString> letras;
    for (char16_t c = 0xC0; c <= 0xFF; ++c)
        letras << QString(QChar(c));
    for (char16_t c = u'a'; c <= u'z'; ++c)
        letras << QString(QChar(c));
    for (const char16_t marca : { 0x0300, 0x0301, 0x0302, 0x0303, 0x0308, 0x0327 })
        letras << QStringLiteral("O") + QChar(marca);
    // The QQ on both sides makes every name at least five characters long, enough for the index,
    // and ties each match to the character in the middle.
    for (int i = 0; i < letras.size(); ++i)
        InsereProduto(dm.db,
            Produto { QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')),
                QStringLiteral("QQ") + letras[i] + QStringLiteral("QQ") });
    for (const QString& l : letras) {
        // Each character is searched as written and in its folded form, so a letter that the
        // folding joins but the index does not would show up as a missing row.
        for (const QString& texto : { QStringLiteral("QQ") + l + QStringLiteral("QQ"),
                 QStringLiteral("QQ") + SemAcento::Dobra(l) + QStringLiteral("QQ") }) {
            const QStringList nomeANome = PaginaProdutos(dm, texto, 0, kNomeANome);
            // Two empty lists would also be equal, so the walk must find something before the
            // comparison with the index means anything.
            EXPECT_FALSE(nomeANome.isEmpty()) << texto.toStdString();
            EXPECT_EQ(PaginaProdutos(dm, texto, 0, kComoOApp), nomeANome) << texto.toStdString();
        }
    }
}

// A catalogue of plain names with a few accented twins; texts typed without accents.
class BuscaComoAntesTeste : public BancoPedido {
protected:
    // Makes 5 rounds x 5 types x 4 fabrics = 100 products, P000 to P099. The code number is round
    // x 20 + type x 4 + fabric, so P045 is round 2, CALCA, LINHO: "CALCA LINHO 2". Their names
    // have no accents.
    void SetUp() override
    {
        BancoPedido::SetUp();
        const QStringList tipos = { QStringLiteral("CAMISA"), QStringLiteral("CALCA"), QStringLiteral("SAIA"),
            QStringLiteral("BLUSA"), QStringLiteral("Vestido") };
        const QStringList tecidos = { QStringLiteral("ALGODAO"), QStringLiteral("LINHO"),
            QStringLiteral("MALHA"), QStringLiteral("seda") };
        int n = 0;
        for (int volta = 0; volta < 5; ++volta)
            for (const QString& tipo : tipos)
                for (const QString& tecido : tecidos)
                    InsereProduto(dm.db,
                        Produto { QStringLiteral("P%1").arg(n++, 3, 10, QLatin1Char('0')),
                            QStringLiteral("%1 %2 %3").arg(tipo, tecido).arg(volta) });
        // Accent twins: what a search without accents gains.
        InsereProduto(dm.db, Produto { QStringLiteral("T1"), QStringLiteral("CAMISA ALGODÃO 9") });
        // The accented twin of P045, which lets the end of the test check the order between the
        // two.
        InsereProduto(dm.db, Produto { QStringLiteral("T2"), QStringLiteral("CALÇA LINHO 2") });
        InsereProduto(dm.db, Produto { QStringLiteral("T3"), QStringLiteral("SAIA SÉDA PURA") });
    }
};

TEST_F(BuscaComoAntesTeste, MesmasPaginasSoComAsVariantesAMais)
{
    // Covers a one-letter text with several pages of results, mixed case, both wildcards and a
    // text that nothing matches.
    for (const QString& texto :
        { QStringLiteral("ALGODAO"), QStringLiteral("CALCA"), QStringLiteral("LINHO"), QStringLiteral("A"),
            QStringLiteral("SEDA"), QStringLiteral("vestido"), QStringLiteral("MALHA 3"),
            QStringLiteral("A_L"), QStringLiteral("CAMISA%1"), QStringLiteral("NADA") }) {
        SCOPED_TRACE(texto.toStdString());
        QStringList antes, agoraIndice, agoraNomeANome;
        // There are 103 products, so four pages of 30 hold any result, and the page at offset 120
        // must come back empty from each search.
        for (int pular = 0; pular <= 120; pular += 30) {
            antes << PaginaProdutosLike(dm, texto, pular);
            const QStringList pagina = PaginaProdutos(dm, texto, pular, kComoOApp);
            // Compared page by page, so a row repeated or skipped where two pages meet is caught
            // here.
            EXPECT_EQ(pagina, PaginaProdutosEsperada(dm, texto, pular)) << "pular " << pular;
            EXPECT_LE(pagina.size(), 30);
            agoraIndice << pagina;
            agoraNomeANome << PaginaProdutos(dm, texto, pular, kNomeANome);
        }
        EXPECT_EQ(agoraNomeANome, agoraIndice);
        // What is new is only accent twins; without them the pages are those of before, row for row.
        QStringList semVariantes = agoraIndice;
        // The pages are joined before comparing because a twin takes a place and pushes later rows
        // on to the next page. A row the old search did not give must be one of the T products;
        // once those are taken out, the rest must match in content and order.
        semVariantes.removeIf([&](const QString& c) {
            if (antes.contains(c))
                return false;
            EXPECT_TRUE(c.startsWith(u'T')) << c.toStdString();
            return true;
        });
        EXPECT_EQ(semVariantes, antes);
    }
    // The twins are found by the plain texts, and where their names sort.
    const QStringList algodao = PaginaProdutos(dm, QStringLiteral("ALGODAO 9"), 0, kComoOApp);
    // The rounds stop at 4, so no plain product has a 9 and the accented twin is the only match.
    EXPECT_EQ(algodao, QStringList { QStringLiteral("T1") });
    const QStringList linho2 = PaginaProdutos(dm, QStringLiteral("CALCA LINHO 2"), 0, kComoOApp);
    EXPECT_EQ(
        PaginaProdutosLike(dm, QStringLiteral("CALCA LINHO 2"), 0), QStringList { QStringLiteral("P045") });
    // The old search gives P045 alone; the new one adds T2 right after it, since Ç sorts after C
    // in the stored name.
    EXPECT_EQ(linho2, (QStringList { QStringLiteral("P045"), QStringLiteral("T2") }));
}

// The name index as the previous version made it: case folded but accents kept, written by the
// triggers themselves, no queue.
void IndiceDaVersaoAnterior(Db& db, const IndiceNome& ind)
{
    const QString& t = ind.tabela;
    const QString& o = ind.origem;
    Sql(db, QStringLiteral("DROP TABLE %1").arg(ind.termos));
    Sql(db, QStringLiteral("DROP TABLE %1").arg(ind.fila));
    Sql(db, QStringLiteral("DROP TABLE %1").arg(ind.ordem));
    // The triggers belong to the source table, so dropping the index tables does not remove them.
    // Left in place, they would make the next write to that table fail, and their names are needed
    // again below.
    for (const QString& g : ind.gatilhos)
        Sql(db, QStringLiteral("DROP TRIGGER %1").arg(g));
    Sql(db, QStringLiteral("DROP TABLE %1").arg(t));
    Sql(db,
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5 (nome, content = '', contentless_delete = 1,"
                       " tokenize = 'trigram')")
            .arg(t));
    // The table is declared without content, so it holds nothing of the existing rows until they
    // are written to it here.
    Sql(db, QStringLiteral("INSERT INTO %1 (rowid, nome) SELECT rowid, nome FROM %2").arg(t, o));
    // The delete before the insert covers a row replaced under the same rowid: SQLite fires delete
    // triggers for a REPLACE only when recursive triggers are on.
    Sql(db,
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN DELETE FROM %3 WHERE rowid = new.rowid;"
                       " INSERT INTO %3 (rowid, nome) VALUES (new.rowid, new.nome); END")
            .arg(ind.gatilhos[0], o, t));
    Sql(db,
        QStringLiteral(
            "CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE rowid = old.rowid; END")
            .arg(ind.gatilhos[1], o, t));
    // IS NOT also compares NULL values correctly, and the condition skips updates that touch
    // neither the name nor the rowid.
    Sql(db,
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN old.nome IS NOT new.nome"
                       " OR old.rowid IS NOT new.rowid BEGIN DELETE FROM %3 WHERE rowid = old.rowid;"
                       " INSERT INTO %3 (rowid, nome) VALUES (new.rowid, new.nome); END")
            .arg(ind.gatilhos[2], o, t));
}

TEST_F(BancoPedido, IndiceDeVersaoAnteriorSemAcentosRefeitoAoConectar)
{
    InsereProduto(dm.db, Produto { QStringLiteral("A1"), QStringLiteral("CAMISA ALGODÃO") });
    InsereCliente(dm.db, 1, QStringLiteral("JOÃO DA SILVA"));
    IndiceDaVersaoAnterior(dm.db, IndiceNomeProdutos());
    IndiceDaVersaoAnterior(dm.db, IndiceNomeClientes());
    // Written while the older index is in place.
    InsereProduto(dm.db, Produto { QStringLiteral("A2"), QStringLiteral("CALÇA ALGODÃO") });
    // Proves that the older form is really in place: its trigrams keep the accents, so the plain
    // text finds neither product. Without this check the test could pass with nothing to rebuild.
    EXPECT_EQ(Escalar(dm.db,
                  QStringLiteral("SELECT count(*) FROM produtos_nome_busca WHERE produtos_nome_busca MATCH"
                                 " '\"ALGODAO\"'"))
                  .toInt(),
        0);

    QString erro;
    dm.db.close();
    // Connecting to the same file is the step under test: it has to notice the older index of both
    // tables and build them again from the rows stored there.
    ASSERT_TRUE(dm.Conecta(&erro, dir.filePath(QStringLiteral("vendas.db")))) << erro.toStdString();
    // Sorted by name, "CALÇA ALGODÃO" (A2) comes before "CAMISA ALGODÃO" (A1), because L precedes
    // M.
    EXPECT_EQ(PaginaProdutos(dm, QStringLiteral("ALGODAO"), 0, kComoOApp),
        (QStringList { QStringLiteral("A2"), QStringLiteral("A1") }));
    EXPECT_EQ(PaginaClientes(dm, QStringLiteral("JOAO"), kComoOApp), QStringList { QStringLiteral("1") });
    // Asks the index directly, since the search could also reach the rows by walking the names.
    // Both products must be there in folded form, including the one written through the older
    // triggers.
    EXPECT_EQ(Escalar(dm.db,
                  QStringLiteral("SELECT count(*) FROM produtos_nome_busca WHERE produtos_nome_busca MATCH"
                                 " '\"ALGODAO\"'"))
                  .toInt(),
        2);

    // An index already in the current form is kept as it is at the next connect.
    auto raizes = [&] {
        // Joins the name and root page of every table and index of the name search into one text,
        // a fingerprint that building them anew would be expected to change.
        return Escalar(dm.db,
            QStringLiteral("SELECT group_concat(name || ':' || rootpage, ',') FROM (SELECT name, rootpage"
                           " FROM sqlite_master WHERE name LIKE '%nome_busca%' ORDER BY name)"))
            .toString();
    };
    const QString antes = raizes();
    dm.db.close();
    ASSERT_TRUE(dm.Conecta(&erro, dir.filePath(QStringLiteral("vendas.db")))) << erro.toStdString();
    EXPECT_EQ(raizes(), antes);
}

// The triggers only note the rows written; the searches are right before the index is brought up
// to date, and the same after.
TEST_F(BancoPedido, EscritasNotadasAchadasAntesEDepoisDeIrParaOIndice)
{
    InsereProduto(dm.db, Produto { QStringLiteral("A1"), QStringLiteral("CAMISA ALGODÃO") });
    InsereProduto(dm.db, Produto { QStringLiteral("A2"), QStringLiteral("SAIA LINHO") });
    QString erro;
    // Empties the queue first, so everything counted further down comes from the writes in the
    // transaction.
    ASSERT_TRUE(AtualizaBuscaNome(dm.db, &erro)) << erro.toStdString();
    auto fila = [&] {
        return Escalar(dm.db, QStringLiteral("SELECT count(*) FROM produtos_nome_busca_fila")).toInt();
    };
    EXPECT_EQ(fila(), 0);

    // The sync's ways of writing, in one transaction.
    Sql(dm.db, QStringLiteral("BEGIN"));
    InsereProduto(dm.db, Produto { QStringLiteral("A3"), QStringLiteral("BLUSA ALGODAO") });
    // Each write is of a different kind: A3 is new, A2 changes from LINHO to ALGODÃO, and A1 is
    // replaced and loses ALGODÃO. The index still holds the old names of the last two.
    Sql(dm.db, QStringLiteral("UPDATE produtos SET nome = 'SAIA ALGODÃO' WHERE codigo = 'A2'"));
    Sql(dm.db,
        QStringLiteral(
            "INSERT OR REPLACE INTO produtos (codigo, nome, unidade, estoque_atual, preco_venda, inativo)"
            " VALUES ('A1', 'CAMISA SEDA', 'PC', 0, 10, 'N')"));
    // Inside a transaction nothing is moved: the writer's rows stay noted.
    ASSERT_TRUE(AtualizaBuscaNome(dm.db, &erro)) << erro.toStdString();
    // The call above reported success although it moved nothing, so its return value alone does
    // not mean that the queue is empty.
    EXPECT_GT(fila(), 0);
    Sql(dm.db, QStringLiteral("COMMIT"));

    const QStringList algodao = { QStringLiteral("A3"), QStringLiteral("A2") };
    // The index is out of date at this point, so the indexed way has to take the noted rows into
    // account: A2 must no longer answer to LINHO, nor A1 to ALGODAO.
    for (const Via via : { kComoOApp, kNomeANome }) {
        EXPECT_EQ(PaginaProdutos(dm, QStringLiteral("ALGODAO"), 0, via), algodao);
        EXPECT_TRUE(PaginaProdutos(dm, QStringLiteral("LINHO"), 0, via).isEmpty());
        EXPECT_EQ(PaginaProdutos(dm, QStringLiteral("CAMISA"), 0, via), QStringList { QStringLiteral("A1") });
    }
    // The searches above ran without moving anything, which proves that they were right with the
    // queue still full.
    EXPECT_GT(fila(), 0);

    // A search moves them, and finds the same.
    MemTable t;
    // Unlike the bare query, GetProdutos first brings the index up to date, as the empty queue
    // below shows.
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("ALGODAO"), 0, &t, &erro)) << erro.toStdString();
    EXPECT_EQ(t.linhas(), 2);
    EXPECT_EQ(fila(), 0);
    for (const Via via : { kComoOApp, kNomeANome }) {
        EXPECT_EQ(PaginaProdutos(dm, QStringLiteral("ALGODAO"), 0, via), algodao);
        EXPECT_TRUE(PaginaProdutos(dm, QStringLiteral("LINHO"), 0, via).isEmpty());
        EXPECT_EQ(PaginaProdutos(dm, QStringLiteral("CAMISA"), 0, via), QStringList { QStringLiteral("A1") });
    }
    // One entry per product: the replaced and renamed names are gone from the index.
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM produtos_nome_busca")).toInt(), 3);
    // Looks for the two old names straight in the index. A leftover entry would be hidden by a
    // search that checks the name again, but not here.
    EXPECT_EQ(Escalar(dm.db,
                  QStringLiteral("SELECT count(*) FROM produtos_nome_busca WHERE produtos_nome_busca MATCH"
                                 " '\"LINHO\" OR \"CAMISA ALGODAO\"'"))
                  .toInt(),
        0);
}

// The places of the name index follow name order (then code) through every kind of write,
// whether each row finds room between its neighbours or all places are given afresh.
class LugaresTeste : public BancoPedido {
protected:
    // Rows of the order table in place order against the products in (name, code) order, and
    // one full-text entry per place.
    void ConfereOrdem()
    {
        // The index must be brought up to date before the comparison, since new rows only get
        // their place at that moment. A failed ASSERT leaves this helper alone; the calling test
        // goes on.
        QString erro;
        ASSERT_TRUE(AtualizaBuscaNome(dm.db, &erro)) << erro.toStdString();
        QStringList porLugar, porNome;
        // The place table and the products are compared as lists of row ids, so a missing, extra
        // or misplaced product makes them differ.
        Query a(dm.db, QStringLiteral("SELECT id FROM produtos_nome_ordem ORDER BY ordem"));
        while (a.next())
            porLugar << a.value(0).toString();
        Query b(
            dm.db, QStringLiteral("SELECT rowid FROM produtos WHERE inativo = 'N' ORDER BY nome, codigo"));
        while (b.next())
            porNome << b.value(0).toString();
        EXPECT_EQ(porLugar, porNome);
        // Inactive products must have no entry, so the count is compared with the active ones
        // only.
        EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM produtos_nome_busca")).toInt(),
            porNome.size());
        EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM produtos_nome_busca_fila")).toInt(), 0);
    }
    // The first pages of a text, as the app searches, against the rule.
    void ConfereBusca(const QString& texto)
    {
        // Two pages are read so that a mistake in the place where the second one starts would
        // show.
        for (const int pular : { 0, 30 })
            EXPECT_EQ(PaginaProdutos(dm, texto, pular, kComoOApp), PaginaProdutosEsperada(dm, texto, pular))
                << texto.toStdString() << " pular " << pular;
    }
};

TEST_F(LugaresTeste, EscritasEsparsasAcham)
{
    // Products written in a scattered order, a few at a time, then renamed, recoded, replaced,
    // deleted, made inactive and active again.
    for (int lote = 0; lote < 6; ++lote) {
        // Each batch is checked before the next is written, so from the second one on the new rows
        // have to fit between rows already placed.
        for (int i = 0; i < 25; ++i) {
            // 37 shares no factor with 150, so the 25 numbers of a batch differ and jump about: 0,
            // 37, 74, 111, 148, 35 in the first. Numbers do repeat between batches: P0-9 and P3-0
            // both get 33, so their names are equal and the code decides the order.
            const int n = (i * 37 + lote * 11) % 150;
            InsereProduto(dm.db,
                Produto { QStringLiteral("P%1-%2").arg(lote).arg(i),
                    QStringLiteral("PEÇA %1 %2")
                        .arg(n % 7 == 0 ? QStringLiteral("ÚNICA") : QStringLiteral("LISA"))
                        .arg(n, 3, 10, QLatin1Char('0')) });
        }
        ConfereOrdem();
    }
    // Gives 25 products the same name, which leaves the code as the only thing that orders them.
    Sql(dm.db, QStringLiteral("UPDATE produtos SET nome = 'PECA ZERO' WHERE codigo LIKE 'P2-%'"));
    // The name stays the same and only the code changes, which still has to move a row among those
    // with an equal name. The pattern takes P3-1 and P3-10 to P3-19.
    Sql(dm.db, QStringLiteral("UPDATE produtos SET codigo = 'Z' || codigo WHERE codigo LIKE 'P3-1%'"));
    Sql(dm.db,
        QStringLiteral(
            "INSERT OR REPLACE INTO produtos (codigo, nome, unidade, estoque_atual, preco_venda, inativo)"
            " SELECT codigo, 'PEÇA ' || nome, 'PC', 0, 10, 'N' FROM produtos WHERE codigo LIKE 'P4-%'"));
    Sql(dm.db, QStringLiteral("DELETE FROM produtos WHERE codigo LIKE 'P5-%'"));
    // An inactive product must leave both the place table and the index, although its row stays in
    // produtos.
    Sql(dm.db, QStringLiteral("UPDATE produtos SET inativo = 'S' WHERE codigo LIKE 'P1-%'"));
    ConfereOrdem();
    // Eleven of them come back, P1-1 and P1-10 to P1-19, and must find their places again among
    // names that changed in the meantime.
    Sql(dm.db, QStringLiteral("UPDATE produtos SET inativo = 'N' WHERE codigo LIKE 'P1-1%'"));
    ConfereOrdem();
    // The texts aim at what was changed above: "ZERO" finds the renamed products, and "PEÇA PEÇA"
    // the replaced ones, whose names now begin with the word twice.
    for (const QString& t : { QStringLiteral("PECA"), QStringLiteral("unica"), QStringLiteral("ZERO"),
             QStringLiteral("PEÇA PEÇA"), QStringLiteral("LISA 1") })
        ConfereBusca(t);
}

TEST_F(LugaresTeste, VaoCheioOuFilaGrandeDaoLugaresDeNovo)
{
    InsereProduto(dm.db, Produto { QStringLiteral("A"), QStringLiteral("ANEL") });
    InsereProduto(dm.db, Produto { QStringLiteral("B"), QStringLiteral("BOLSA") });
    ConfereOrdem();
    // Each new name falls between the last one and "BOLSA": the gap halves every time, until it
    // is full and every place is given again.
    QString nome = QStringLiteral("ANEL");
    // The check runs after every insert so that each name is placed on its own; written together,
    // the forty would be spread over the gap in one go.
    for (int i = 0; i < 40; ++i) {
        nome += QLatin1Char('Z');
        InsereProduto(dm.db, Produto { QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')), nome });
        ConfereOrdem();
    }
    ConfereBusca(QStringLiteral("ANELZZZ"));
    // Five hundred names at once in one gap (before "BOLSA ZZZ") are spread across it; five
    // hundred more between two of those find no room.
    InsereProduto(dm.db, Produto { QStringLiteral("Z"), QStringLiteral("BOLSA ZZZ") });
    ConfereOrdem();
    // The first round writes "BOLSA 000" to "BOLSA 499", all between "BOLSA" and "BOLSA ZZZ". The
    // second writes "BOLSA 000 000" and onwards, which all fall between "BOLSA 000" and "BOLSA
    // 001".
    for (const QString& prefixo : { QStringLiteral("BOLSA %1"), QStringLiteral("BOLSA 000 %1") }) {
        // One transaction for the whole group, so the rows gather in the queue and ConfereOrdem
        // has to place all 500 at once after the commit.
        Sql(dm.db, QStringLiteral("BEGIN"));
        for (int i = 0; i < 500; ++i)
            InsereProduto(dm.db,
                Produto { prefixo.arg(i, 3, 10, QLatin1Char('0')) + QLatin1Char('C'),
                    prefixo.arg(i, 3, 10, QLatin1Char('0')) });
        Sql(dm.db, QStringLiteral("COMMIT"));
        ConfereOrdem();
    }
    ConfereBusca(QStringLiteral("BOLSA 1"));
    // A queue with a large share of the table: all places given afresh.
    Sql(dm.db, QStringLiteral("BEGIN"));
    // 1200 new rows against the 1043 already there. As 7 shares no factor with 1200, the names
    // take every number from 0 to 1199 in scattered order; without padding they sort as text,
    // "GRAVATA 10" before "GRAVATA 2".
    for (int i = 0; i < 1200; ++i)
        InsereProduto(dm.db,
            Produto { QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')),
                QStringLiteral("GRAVATA %1").arg(i * 7 % 1200) });
    Sql(dm.db, QStringLiteral("COMMIT"));
    ConfereOrdem();
    ConfereBusca(QStringLiteral("GRAVATA 1"));
    // Places given afresh begin at one step and rise by that step, so the second is twice the
    // first. Rows fitted into gaps would not be expected to keep that proportion, which makes this
    // a sign that everything was numbered again.
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT min(ordem) FROM produtos_nome_ordem")).toLongLong(),
        Escalar(dm.db,
            QStringLiteral("SELECT min(ordem) FROM produtos_nome_ordem WHERE ordem > (SELECT min(ordem)"
                           " FROM produtos_nome_ordem)"))
                .toLongLong()
            / 2);
}

// ---------------------------------------------------------------- customers

class BuscaClienteSemAcentoTeste : public BancoPedido {
protected:
    // Customers 2, 5, 7 and 10 are in CURITIBA/PR with guia 8 and the others in SP with guia 7.
    // Several names exist in a plain and an accented form on either side, so a filter that fails
    // lets a visible extra row in. Customer 10 is the placeholder made of asterisks.
    void SetUp() override
    {
        BancoPedido::SetUp();
        InsereCliente(dm.db, 1, QStringLiteral("JOÃO DA SILVA"));
        InsereCliente(
            dm.db, 2, QStringLiteral("JOAO PEREIRA"), QStringLiteral("PR"), QStringLiteral("CURITIBA"), 8);
        InsereCliente(dm.db, 3, QStringLiteral("joão santos"));
        InsereCliente(dm.db, 4, QStringLiteral("CONFECÇÕES ÁGUIA LTDA"), QStringLiteral("SP"),
            QStringLiteral("CAMPINAS"), 7, QStringLiteral("11.222.333/0001-81"));
        InsereCliente(dm.db, 5, QStringLiteral("CONFECCOES AGUIA"), QStringLiteral("PR"),
            QStringLiteral("CURITIBA"), 8);
        InsereCliente(dm.db, 6, QStringLiteral("MARIA JOSÉ MODAS"));
        InsereCliente(dm.db, 7, QStringLiteral("JOSE MARIA BOUTIQUE"), QStringLiteral("PR"),
            QStringLiteral("CURITIBA"), 8);
        InsereCliente(dm.db, 8, QStringLiteral("ANDRÉ ÓTICA E ROUPAS"));
        InsereCliente(dm.db, 9, QStringLiteral("LOJA SÃO JOSÉ"));
        InsereCliente(
            dm.db, 10, QString(50, QLatin1Char('*')), QStringLiteral("PR"), QStringLiteral("CURITIBA"), 8);
    }

    // Turns the result table of GetCliente or GetClienteDoRepresentante into ids in list order,
    // the same form the direct queries give.
    QStringList Ids(const MemTable& t)
    {
        QStringList l;
        for (int i = 0; i < t.linhas(); ++i)
            l << t.texto(i, QStringLiteral("cliente_id"));
        return l;
    }
};

TEST_F(BuscaClienteSemAcentoTeste, NomesComESemAcentoNasDuasVias)
{
    struct Caso {
        const char* nome;
        QString texto, uf;
        QStringList esperado;
    };
    // The expected ids follow the stored names: for "JOAO" the plain capitals (2) come first, then
    // the accented capitals (1), then the small letters (3). The document case finds customer 4 by
    // its exact number, although no name holds that text.
    const QVector<Caso> casos {
        { "sem acento -> com e sem til", QStringLiteral("JOAO"), {},
            { QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3") } },
        { "minúsculas com til -> os mesmos", QStringLiteral("joão"), {},
            { QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3") } },
        { "cedilha e til sem acento", QStringLiteral("confeccoes"), {},
            { QStringLiteral("5"), QStringLiteral("4") } },
        { "trecho sobre ç e õ", QStringLiteral("FECÇO"), {}, { QStringLiteral("5"), QStringLiteral("4") } },
        { "é e sem acento", QStringLiteral("JOSE"), {},
            { QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("6") } },
        { "á digitado acha sem acento", QStringLiteral("ÁGUIA"), {},
            { QStringLiteral("5"), QStringLiteral("4") } },
        { "ó e é", QStringLiteral("andre otica"), {}, { QStringLiteral("8") } },
        { "com o filtro de UF", QStringLiteral("JOAO"), QStringLiteral("PR"), { QStringLiteral("2") } },
        { "documento exato -> o cliente", QStringLiteral("11.222.333/0001-81"), {}, { QStringLiteral("4") } },
        { "dois caracteres, nome a nome", QStringLiteral("ÃO"), {},
            { QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("3") } },
        { "curinga do usuário", QStringLiteral("JO_O"), {},
            { QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3") } },
        { "asteriscos -> o marcador nunca aparece", QStringLiteral("*****"), {}, {} },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(PaginaClientes(dm, c.texto, kComoOApp, c.uf), c.esperado) << "pelo índice";
        EXPECT_EQ(PaginaClientes(dm, c.texto, kNomeANome, c.uf), c.esperado) << "nome a nome";
        // With so few customers the application may choose to walk the names, so the index is
        // asked for explicitly to make sure that it is tested as well.
        EXPECT_EQ(PaginaClientes(dm, c.texto, kPeloIndice, c.uf), c.esperado) << "pelo índice sempre";
        MemTable t;
        QString erro;
        ASSERT_TRUE(GetCliente(dm, c.texto, c.uf, QString(), &t, &erro)) << erro.toStdString();
        EXPECT_EQ(Ids(t), c.esperado) << "GetCliente";
    }
}

TEST_F(BuscaClienteSemAcentoTeste, RepresentanteSoVeOsSeusTambemSemAcento)
{
    // GetClienteDoRepresentante has no parameter for the representative and goes by the logged-in
    // user, so this is needed for the call at the end; the direct queries receive the 8 as an
    // argument.
    dm.estado.UsuarioLogin = 8;
    for (const Via via : { kComoOApp, kNomeANome, kPeloIndice }) {
        // Three customers match this name, but only number 2 belongs to representative 8.
        EXPECT_EQ(
            PaginaClientes(dm, QStringLiteral("joão"), via, {}, {}, 8), QStringList { QStringLiteral("2") });
        EXPECT_EQ(
            PaginaClientes(dm, QStringLiteral("AGUIA"), via, {}, {}, 8), QStringList { QStringLiteral("5") });
        // The representative's list keeps the placeholder customer, by name.
        EXPECT_EQ(PaginaClientes(dm, QString(), via, QStringLiteral("PR"), QStringLiteral("CURITIBA"), 8),
            (QStringList {
                QString::number(10), QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("7") }));
    }
    MemTable t;
    QString erro;
    ASSERT_TRUE(GetClienteDoRepresentante(dm, QStringLiteral("CONFECÇÕES"), QString(), QString(), &t, &erro))
        << erro.toStdString();
    // Customer 4 has the accented name that was typed but belongs to guia 7, so only customer 5,
    // written without accents, may come back.
    EXPECT_EQ(Ids(t), QStringList { QStringLiteral("5") });
}

TEST_F(BancoPedido, BuscaDeClientesComoAntesSoComAsVariantesAMais)
{
    const QStringList nomes = { QStringLiteral("ANA"), QStringLiteral("BRUNO"), QStringLiteral("CARLA"),
        QStringLiteral("DANIEL"), QStringLiteral("Elisa") };
    const QStringList sobrenomes
        = { QStringLiteral("SOUZA"), QStringLiteral("LIMA"), QStringLiteral("COSTA") };
    int id = 1;
    // Makes 6 x 5 x 3 = 90 customers with ids 1 to 90 and documents DOC1 to DOC90.
    for (int volta = 0; volta < 6; ++volta)
        for (const QString& n : nomes)
            for (const QString& s : sobrenomes) {
                InsereCliente(dm.db, id, QStringLiteral("%1 %2 %3").arg(n, s).arg(volta),
                    QStringLiteral("SP"), QStringLiteral("SANTOS"), 7, QStringLiteral("DOC%1").arg(id));
                ++id;
            }
    // Has the same name as customer 1, so the two test that equal names are ordered by id.
    InsereCliente(dm.db, 500, QStringLiteral("ANA SOUZA 0"), QStringLiteral("SP"), QStringLiteral("SANTOS"));
    InsereCliente(dm.db, 501, QStringLiteral("ANÁ LIMA 2"));
    // Its document is "ANA", so that search must also return this customer, whose name does not
    // contain the text.
    InsereCliente(dm.db, 502, QStringLiteral("DANIEL COSTA 3"), QStringLiteral("SP"),
        QStringLiteral("SANTOS"), 7, QStringLiteral("ANA"));
    // "DOC7" must find one customer by its whole document, not DOC70 or the others that begin the
    // same way. The empty text and "A" match more than 50 names and so test the cut.
    for (const QString& texto : { QStringLiteral("ANA"), QStringLiteral("ana lima"), QStringLiteral("COSTA"),
             QStringLiteral("A"), QString(), QStringLiteral("DOC7"), QStringLiteral("elisa"),
             QStringLiteral("_A 5"), QStringLiteral("NINGUEM") }) {
        SCOPED_TRACE(texto.toStdString());
        const QStringList agora = PaginaClientes(dm, texto, kComoOApp);
        EXPECT_EQ(agora, PaginaClientesEsperada(dm, texto));
        EXPECT_EQ(PaginaClientes(dm, texto, kNomeANome), agora);
        // Only the accent twin is new, and when found it takes one of the 50 places.
        const QStringList antesTodos = PaginaClientesLike(dm, texto);
        QStringList semVariantes = agora;
        // removeIf returns how many rows it took out, which the next step needs: each of them used
        // up one of the 50 places.
        const qsizetype novos = semVariantes.removeIf([&](const QString& id) {
            if (antesTodos.contains(id))
                return false;
            EXPECT_EQ(id, QStringLiteral("501"));
            return true;
        });
        // With one new row, at most 49 of the old ones still fit, so the old list is cut to that
        // length before comparing. A shorter list is kept whole.
        const QStringList antes = antesTodos.mid(0, 50 - int(novos));
        EXPECT_EQ(semVariantes, antes);
    }
}

TEST_F(BancoPedido, IndiceDeClientesAcompanhaCadaMudanca)
{
    InsereCliente(dm.db, 1, QStringLiteral("JOÃO DA SILVA"));
    // Searches without bringing the index up to date first, so the checks up to the
    // AtualizaBuscaNome call depend on the queue of noted changes.
    auto busca = [&](const QString& texto) { return PaginaClientes(dm, texto, kComoOApp); };
    EXPECT_EQ(busca(QStringLiteral("JOAO")), QStringList { QStringLiteral("1") });

    Sql(dm.db, QStringLiteral("UPDATE clientes SET nome = 'CONCEIÇÃO MODAS' WHERE cliente_id = 1"));
    // Checking that the old name no longer answers matters as much as finding the new one: the
    // index may still hold it.
    EXPECT_TRUE(busca(QStringLiteral("JOAO")).isEmpty());
    EXPECT_EQ(busca(QStringLiteral("CONCEICAO")), QStringList { QStringLiteral("1") });

    // The way the customer sync writes: the old row is deleted and a new one inserted.
    const QString substitui = QStringLiteral(
        "INSERT OR REPLACE INTO clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta)"
        " VALUES (1, 100, :nome, 'SAO PAULO', 'SP', 1, 'N')");
    // Same cliente_id, so the replacement hits the existing row. It also gives the customer code
    // 100, which the next replace collides with.
    Sql(dm.db, substitui, { { QStringLiteral("nome"), QStringLiteral("ESTÚDIO ÂNCORA") } });
    EXPECT_TRUE(busca(QStringLiteral("CONCEICAO")).isEmpty());
    EXPECT_EQ(busca(QStringLiteral("estudio ancora")), QStringList { QStringLiteral("1") });
    // A replace through the other unique key (the back-office code) takes the old row out too.
    Sql(dm.db,
        QStringLiteral("INSERT OR REPLACE INTO clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro,"
                       " mala_direta) VALUES (2, 100, 'ÓTICA NOVA', 'SAO PAULO', 'SP', 1, 'N')"));
    // The new row has id 2, so customer 1 disappeared only because both share code 100; its name
    // must stop answering as well.
    EXPECT_TRUE(busca(QStringLiteral("ANCORA")).isEmpty());
    EXPECT_EQ(busca(QStringLiteral("OTICA")), QStringList { QStringLiteral("2") });
    QString erro;
    ASSERT_TRUE(AtualizaBuscaNome(dm.db, &erro)) << erro.toStdString();
    // Repeated after the queue has been moved, to show that the answer is the same from the index
    // itself.
    EXPECT_EQ(busca(QStringLiteral("OTICA")), QStringList { QStringLiteral("2") });
    // One customer is left, so one entry must be left; the names held earlier may not remain
    // behind.
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM clientes_nome_busca")).toInt(), 1);

    Sql(dm.db, QStringLiteral("DELETE FROM clientes"));
    // The delete is not yet in the index, whose entry for customer 2 was just counted, so the
    // search has to leave it out by itself.
    EXPECT_TRUE(busca(QStringLiteral("OTICA")).isEmpty());
}

} // namespace
} // namespace vendas::teste_pedido
