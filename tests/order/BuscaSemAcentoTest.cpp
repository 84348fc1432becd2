// Name searches that forgive accents and case: the free product search and the customer search.
// Each case runs both ways a name search can take (through the name index, and walking the names
// in order), which must give the same rows; texts without accents keep the rows, order and pages
// they had when names were compared with plain LIKE, and gain only their accent variants.

#include "OrderFixture.h"
#include "common/SemAcento.h"
#include "order/BuscaCliente.h"
#include "order/Catalogo.h"
#include "order/CatalogoSql.h"
#include "order/IndicesCatalogo.h"
#include "store/Db.h"

namespace vendas::teste_pedido {
namespace {

constexpr int kSempreIndice = 1000000; // the name index always serves the text
constexpr int kNuncaIndice = 0; // the names are always walked one by one

// Codes of one page of the free search as the app runs it, with `teto` in place of the number
// of matches up to which the name index is used.
QStringList PaginaProdutos(TDMConta& dm, const QString& texto, int pular, int teto)
{
    Query q(dm.db, CatalogoSql::BuscaLivre());
    VinculaBuscaLivre(q, texto, pular);
    q.bind(QStringLiteral("teto"), teto);
    QStringList codigos;
    while (q.next())
        codigos << q.value(QStringLiteral("CODIGO")).toString();
    EXPECT_TRUE(q.error().isEmpty()) << q.error().toStdString();
    return codigos;
}

// The same page as names were searched before: plain LIKE, which folds ASCII case only.
QStringList PaginaProdutosLike(TDMConta& dm, const QString& texto, int pular)
{
    Query q(dm.db,
        QStringLiteral("SELECT codigo FROM produtos WHERE inativo = 'N' AND nome LIKE :padrao"
                       " ORDER BY nome, codigo LIMIT 30 OFFSET :pular"));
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
    Query q(
        dm.db, QStringLiteral("SELECT codigo, nome FROM produtos WHERE inativo = 'N' ORDER BY nome, codigo"));
    QStringList codigos;
    while (q.next())
        if (ConfereNome(q.value(1).toString(), texto))
            codigos << q.value(0).toString();
    return codigos.mid(pular, 30);
}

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
// representative is given), with `teto` as above.
QStringList PaginaClientes(TDMConta& dm, const QString& texto, int teto, const QString& uf = QString(),
    const QString& cidade = QString(), const QVariant& representante = QVariant())
{
    const bool doRepresentante = representante.isValid();
    Query q(dm.db, SqlBuscaClientes(doRepresentante));
    VinculaBuscaClientes(q, doRepresentante, representante, texto, uf, cidade);
    q.bind(QStringLiteral("teto"), teto);
    QStringList ids;
    while (q.next())
        ids << q.value(QStringLiteral("cliente_id")).toString();
    EXPECT_TRUE(q.error().isEmpty()) << q.error().toStdString();
    return ids;
}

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

struct CasoNome {
    const char* nome;
    QString texto;
    QStringList esperado; // in list order: by name (as stored), then code
};

class BuscaProdutoSemAcentoTeste : public BancoPedido, public ::testing::WithParamInterface<CasoNome> {
protected:
    void SetUp() override
    {
        BancoPedido::SetUp();
        for (const auto& [codigo, nome] : kProdutos)
            InsereProduto(dm.db, Produto { codigo, nome });
        InsereProduto(dm.db,
            Produto { QStringLiteral("X1"), QStringLiteral("CAMISÃO INATIVO") }.situacao(
                QStringLiteral("S")));
        // Longer than the function's short buffer.
        InsereProduto(dm.db,
            Produto {
                QStringLiteral("L1"), QStringLiteral("VESTIDO LONGUÍSSIMO ") + QString(150, QChar(0xC7)) });
    }
};

TEST_P(BuscaProdutoSemAcentoTeste, AchaAsVariantesNasDuasVias)
{
    const CasoNome& c = GetParam();
    EXPECT_EQ(PaginaProdutos(dm, c.texto, 0, kSempreIndice), c.esperado) << "pelo índice";
    EXPECT_EQ(PaginaProdutos(dm, c.texto, 0, kNuncaIndice), c.esperado) << "nome a nome";
    MemTable t;
    QString erro;
    ASSERT_TRUE(GetProdutos(dm, c.texto, 0, &t, &erro)) << erro.toStdString();
    QStringList codigos;
    for (int i = 0; i < t.linhas(); ++i)
        codigos << t.texto(i, QStringLiteral("CODIGO"));
    EXPECT_EQ(codigos, c.esperado) << "GetProdutos";
    EXPECT_EQ(PaginaProdutosEsperada(dm, c.texto, 0), c.esperado) << "a regra";
}

const QStringList kAlgodao = { QStringLiteral("A2"), QStringLiteral("A1"), QStringLiteral("A3") };
const QStringList kCalca = { QStringLiteral("C2"), QStringLiteral("C1"), QStringLiteral("C3") };
const QStringList kPinguim = { QStringLiteral("U3"), QStringLiteral("U2") };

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
        CasoNome { "nome_longo_com_acentos", QStringLiteral("longuissimo ccc"), { QStringLiteral("L1") } },
        CasoNome { "curinga_do_usuario_continua_curinga", QStringLiteral("ALGOD_O"), kAlgodao },
        CasoNome { "inativo_continua_fora", QStringLiteral("CAMISAO"), {} },
        CasoNome { "outra_letra_nao_vira_variante", QStringLiteral("ALGODON"), {} }),
    [](const auto& info) { return std::string(info.param.nome); });

// Every Latin-1 letter (and the combining marks) joined by the folding is also joined by the
// name index, so the index never leaves out a name the search matches.
TEST_F(BancoPedido, IndiceDeNomesJuntaAsMesmasLetrasQueABusca)
{
    QList<QString> letras;
    for (char16_t c = 0xC0; c <= 0xFF; ++c)
        letras << QString(QChar(c));
    for (char16_t c = u'a'; c <= u'z'; ++c)
        letras << QString(QChar(c));
    for (const char16_t marca : { 0x0300, 0x0301, 0x0302, 0x0303, 0x0308, 0x0327 })
        letras << QStringLiteral("O") + QChar(marca);
    for (int i = 0; i < letras.size(); ++i)
        InsereProduto(dm.db,
            Produto { QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')),
                QStringLiteral("QQ") + letras[i] + QStringLiteral("QQ") });
    for (const QString& l : letras) {
        for (const QString& texto : { QStringLiteral("QQ") + l + QStringLiteral("QQ"),
                 QStringLiteral("QQ") + SemAcento::Dobra(l) + QStringLiteral("QQ") }) {
            const QStringList nomeANome = PaginaProdutos(dm, texto, 0, kNuncaIndice);
            EXPECT_FALSE(nomeANome.isEmpty()) << texto.toStdString();
            EXPECT_EQ(PaginaProdutos(dm, texto, 0, kSempreIndice), nomeANome) << texto.toStdString();
        }
    }
}

// A catalogue of plain names with a few accented twins; texts typed without accents.
class BuscaComoAntesTeste : public BancoPedido {
protected:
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
        InsereProduto(dm.db, Produto { QStringLiteral("T2"), QStringLiteral("CALÇA LINHO 2") });
        InsereProduto(dm.db, Produto { QStringLiteral("T3"), QStringLiteral("SAIA SÉDA PURA") });
    }
};

TEST_F(BuscaComoAntesTeste, MesmasPaginasSoComAsVariantesAMais)
{
    for (const QString& texto :
        { QStringLiteral("ALGODAO"), QStringLiteral("CALCA"), QStringLiteral("LINHO"), QStringLiteral("A"),
            QStringLiteral("SEDA"), QStringLiteral("vestido"), QStringLiteral("MALHA 3"),
            QStringLiteral("A_L"), QStringLiteral("CAMISA%1"), QStringLiteral("NADA") }) {
        SCOPED_TRACE(texto.toStdString());
        QStringList antes, agoraIndice, agoraNomeANome;
        for (int pular = 0; pular <= 120; pular += 30) {
            antes << PaginaProdutosLike(dm, texto, pular);
            const QStringList pagina = PaginaProdutos(dm, texto, pular, kSempreIndice);
            EXPECT_EQ(pagina, PaginaProdutosEsperada(dm, texto, pular)) << "pular " << pular;
            EXPECT_LE(pagina.size(), 30);
            agoraIndice << pagina;
            agoraNomeANome << PaginaProdutos(dm, texto, pular, kNuncaIndice);
        }
        EXPECT_EQ(agoraNomeANome, agoraIndice);
        // What is new is only accent twins; without them the pages are those of before, row for row.
        QStringList semVariantes = agoraIndice;
        semVariantes.removeIf([&](const QString& c) {
            if (antes.contains(c))
                return false;
            EXPECT_TRUE(c.startsWith(u'T')) << c.toStdString();
            return true;
        });
        EXPECT_EQ(semVariantes, antes);
    }
    // The twins are found by the plain texts, and where their names sort.
    const QStringList algodao = PaginaProdutos(dm, QStringLiteral("ALGODAO 9"), 0, kSempreIndice);
    EXPECT_EQ(algodao, QStringList { QStringLiteral("T1") });
    const QStringList linho2 = PaginaProdutos(dm, QStringLiteral("CALCA LINHO 2"), 0, kSempreIndice);
    EXPECT_EQ(
        PaginaProdutosLike(dm, QStringLiteral("CALCA LINHO 2"), 0), QStringList { QStringLiteral("P045") });
    EXPECT_EQ(linho2, (QStringList { QStringLiteral("P045"), QStringLiteral("T2") }));
}

TEST_F(BancoPedido, IndiceDeVersaoAnteriorSemAcentosRefeitoAoConectar)
{
    InsereProduto(dm.db, Produto { QStringLiteral("A1"), QStringLiteral("CAMISA ALGODÃO") });
    InsereCliente(dm.db, 1, QStringLiteral("JOÃO DA SILVA"));
    // The index as the previous version made it: case folded, accents kept.
    QString erro;
    for (const IndiceNome* ind : { &IndiceNomeProdutos(), &IndiceNomeClientes() })
        ASSERT_TRUE(dm.db.exec(QStringLiteral("DROP TABLE %1; CREATE VIRTUAL TABLE %1 USING fts5 (nome,"
                                              " content = '', contentless_delete = 1, tokenize = 'trigram');"
                                              " INSERT INTO %1 (rowid, nome) SELECT rowid, nome FROM %2")
                                   .arg(ind->tabela, ind->origem),
            &erro))
            << erro.toStdString();
    EXPECT_TRUE(PaginaProdutos(dm, QStringLiteral("ALGODAO"), 0, kSempreIndice).isEmpty());

    dm.db.close();
    ASSERT_TRUE(dm.Conecta(&erro, dir.filePath(QStringLiteral("vendas.db")))) << erro.toStdString();
    EXPECT_EQ(PaginaProdutos(dm, QStringLiteral("ALGODAO"), 0, kSempreIndice),
        QStringList { QStringLiteral("A1") });
    EXPECT_EQ(PaginaClientes(dm, QStringLiteral("JOAO"), kSempreIndice), QStringList { QStringLiteral("1") });

    // An index already in the current form is kept as it is at the next connect.
    auto raizes = [&] {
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

// ---------------------------------------------------------------- customers

class BuscaClienteSemAcentoTeste : public BancoPedido {
protected:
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
        EXPECT_EQ(PaginaClientes(dm, c.texto, kSempreIndice, c.uf), c.esperado) << "pelo índice";
        EXPECT_EQ(PaginaClientes(dm, c.texto, kNuncaIndice, c.uf), c.esperado) << "nome a nome";
        MemTable t;
        QString erro;
        ASSERT_TRUE(GetCliente(dm, c.texto, c.uf, QString(), &t, &erro)) << erro.toStdString();
        EXPECT_EQ(Ids(t), c.esperado) << "GetCliente";
    }
}

TEST_F(BuscaClienteSemAcentoTeste, RepresentanteSoVeOsSeusTambemSemAcento)
{
    dm.estado.UsuarioLogin = 8;
    for (const int teto : { kSempreIndice, kNuncaIndice }) {
        EXPECT_EQ(
            PaginaClientes(dm, QStringLiteral("joão"), teto, {}, {}, 8), QStringList { QStringLiteral("2") });
        EXPECT_EQ(PaginaClientes(dm, QStringLiteral("AGUIA"), teto, {}, {}, 8),
            QStringList { QStringLiteral("5") });
        // The representative's list keeps the placeholder customer, by name.
        EXPECT_EQ(PaginaClientes(dm, QString(), teto, QStringLiteral("PR"), QStringLiteral("CURITIBA"), 8),
            (QStringList {
                QString::number(10), QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("7") }));
    }
    MemTable t;
    QString erro;
    ASSERT_TRUE(GetClienteDoRepresentante(dm, QStringLiteral("CONFECÇÕES"), QString(), QString(), &t, &erro))
        << erro.toStdString();
    EXPECT_EQ(Ids(t), QStringList { QStringLiteral("5") });
}

TEST_F(BancoPedido, BuscaDeClientesComoAntesSoComAsVariantesAMais)
{
    const QStringList nomes = { QStringLiteral("ANA"), QStringLiteral("BRUNO"), QStringLiteral("CARLA"),
        QStringLiteral("DANIEL"), QStringLiteral("Elisa") };
    const QStringList sobrenomes
        = { QStringLiteral("SOUZA"), QStringLiteral("LIMA"), QStringLiteral("COSTA") };
    int id = 1;
    for (int volta = 0; volta < 6; ++volta)
        for (const QString& n : nomes)
            for (const QString& s : sobrenomes) {
                InsereCliente(dm.db, id, QStringLiteral("%1 %2 %3").arg(n, s).arg(volta),
                    QStringLiteral("SP"), QStringLiteral("SANTOS"), 7, QStringLiteral("DOC%1").arg(id));
                ++id;
            }
    InsereCliente(dm.db, 500, QStringLiteral("ANA SOUZA 0"), QStringLiteral("SP"), QStringLiteral("SANTOS"));
    InsereCliente(dm.db, 501, QStringLiteral("ANÁ LIMA 2"));
    InsereCliente(dm.db, 502, QStringLiteral("DANIEL COSTA 3"), QStringLiteral("SP"),
        QStringLiteral("SANTOS"), 7, QStringLiteral("ANA"));
    for (const QString& texto : { QStringLiteral("ANA"), QStringLiteral("ana lima"), QStringLiteral("COSTA"),
             QStringLiteral("A"), QString(), QStringLiteral("DOC7"), QStringLiteral("elisa"),
             QStringLiteral("_A 5"), QStringLiteral("NINGUEM") }) {
        SCOPED_TRACE(texto.toStdString());
        const QStringList agora = PaginaClientes(dm, texto, kSempreIndice);
        EXPECT_EQ(agora, PaginaClientesEsperada(dm, texto));
        EXPECT_EQ(PaginaClientes(dm, texto, kNuncaIndice), agora);
        // Only the accent twin is new, and when found it takes one of the 50 places.
        const QStringList antesTodos = PaginaClientesLike(dm, texto);
        QStringList semVariantes = agora;
        const qsizetype novos = semVariantes.removeIf([&](const QString& id) {
            if (antesTodos.contains(id))
                return false;
            EXPECT_EQ(id, QStringLiteral("501"));
            return true;
        });
        const QStringList antes = antesTodos.mid(0, 50 - int(novos));
        EXPECT_EQ(semVariantes, antes);
    }
}

TEST_F(BancoPedido, IndiceDeClientesAcompanhaCadaMudanca)
{
    InsereCliente(dm.db, 1, QStringLiteral("JOÃO DA SILVA"));
    auto busca = [&](const QString& texto) { return PaginaClientes(dm, texto, kSempreIndice); };
    EXPECT_EQ(busca(QStringLiteral("JOAO")), QStringList { QStringLiteral("1") });

    Sql(dm.db, QStringLiteral("UPDATE clientes SET nome = 'CONCEIÇÃO MODAS' WHERE cliente_id = 1"));
    EXPECT_TRUE(busca(QStringLiteral("JOAO")).isEmpty());
    EXPECT_EQ(busca(QStringLiteral("CONCEICAO")), QStringList { QStringLiteral("1") });

    // The way the customer sync writes: the old row is deleted and a new one inserted.
    const QString substitui = QStringLiteral(
        "INSERT OR REPLACE INTO clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta)"
        " VALUES (1, 100, :nome, 'SAO PAULO', 'SP', 1, 'N')");
    Sql(dm.db, substitui, { { QStringLiteral("nome"), QStringLiteral("ESTÚDIO ÂNCORA") } });
    EXPECT_TRUE(busca(QStringLiteral("CONCEICAO")).isEmpty());
    EXPECT_EQ(busca(QStringLiteral("estudio ancora")), QStringList { QStringLiteral("1") });
    // A replace through the other unique key (the back-office code) takes the old row out too.
    Sql(dm.db,
        QStringLiteral("INSERT OR REPLACE INTO clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro,"
                       " mala_direta) VALUES (2, 100, 'ÓTICA NOVA', 'SAO PAULO', 'SP', 1, 'N')"));
    EXPECT_TRUE(busca(QStringLiteral("ANCORA")).isEmpty());
    EXPECT_EQ(busca(QStringLiteral("OTICA")), QStringList { QStringLiteral("2") });
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM clientes_nome_busca")).toInt(), 1);

    Sql(dm.db, QStringLiteral("DELETE FROM clientes"));
    EXPECT_TRUE(busca(QStringLiteral("OTICA")).isEmpty());
}

} // namespace
} // namespace vendas::teste_pedido
