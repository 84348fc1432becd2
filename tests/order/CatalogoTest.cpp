// Catalogue queries over a small hand-built catalogue: search forms, group order and pages, every
// term of the stock figures, the price charged and the grid classification.

#include "order/Catalogo.h"

#include "OrderFixture.h"
#include "common/uUtil.h"
#include "order/CatalogoSql.h"
#include "order/IndicesCatalogo.h"
#include "store/Db.h"

#include <functional>

namespace vendas::teste_pedido {
namespace {

// Returns one column as text in row order, so that a single comparison checks which rows came
// back, their order and the absence of duplicates.
QStringList Coluna(const MemTable& t, const QString& nome)
{
    QStringList l;
    for (int i = 0; i < t.linhas(); ++i)
        l << t.texto(i, nome);
    return l;
}

// ---------------------------------------------------------------- search text forms

struct CasoForma {
    // Used as the name of the generated test. GoogleTest accepts only letters, digits and
    // underscores there and wants each name to be unique, which is why these are written without
    // spaces or accents.
    const char* nome;
    QString texto;
    // When false, the expected product, size and colour are not compared. The test then checks
    // that the text came back trimmed.
    bool codificada;
    QString produto, tamanho;
    int cor;
};

class FormaBuscaTeste : public ::testing::TestWithParam<CasoForma> { };

TEST_P(FormaBuscaTeste, LeTexto)
{
    const CasoForma& c = GetParam();
    const FormaBusca f = AnalisaBusca(c.texto);
    EXPECT_EQ(f.codificada, c.codificada);
    // The two forms fill different fields of FormaBusca, so only those that belong to the
    // recognised form are compared.
    if (c.codificada) {
        EXPECT_EQ(f.produto, c.produto);
        EXPECT_EQ(f.tamanho, c.tamanho);
        EXPECT_EQ(f.cor, c.cor);
    } else {
        EXPECT_EQ(f.texto, uUtil::Trim(c.texto));
    }
}

// The coded form is product, separator, size and four digits of colour. "12345&M0012" splits into
// 12345, M and 12. With "12345&0012" nothing is left for the size, so it is free text. In
// "A&B#XL0001" the split is made at "&", and the "#" stays inside the size "B#XL".
INSTANTIATE_TEST_SUITE_P(Catalogo, FormaBuscaTeste,
    ::testing::Values(
        CasoForma { "produto_tamanho_cor_com_e_comercial__codificada", QStringLiteral("12345&M0012"), true,
            QStringLiteral("12345"), QStringLiteral("M"), 12 },
        CasoForma { "nada_entre_separador_e_cor__livre", QStringLiteral("12345&0012"), false, {}, {}, 0 },
        CasoForma { "cor_com_tres_digitos__livre", QStringLiteral("12345&M001"), false, {}, {}, 0 },
        CasoForma {
            "quatro_ultimos_nao_todos_digitos__livre", QStringLiteral("12345&MA012"), false, {}, {}, 0 },
        CasoForma { "cerquilha_quando_nao_ha_e_comercial__codificada", QStringLiteral("777#GG0003"), true,
            QStringLiteral("777"), QStringLiteral("GG"), 3 },
        CasoForma { "espacos_em_volta_das_partes__aparados", QStringLiteral("  12345 & M 0012  "), true,
            QStringLiteral("12345"), QStringLiteral("M"), 12 },
        CasoForma { "e_comercial_invalido_tenta_cerquilha__codificada", QStringLiteral("A&B#XL0001"), true,
            QStringLiteral("A"), QStringLiteral("B#XL"), 1 },
        CasoForma { "texto_sem_separador__livre", QStringLiteral("CAMISETA"), false, {}, {}, 0 }),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- free search: groups and pages

class BuscaTeste : public BancoPedido { };

// Matches on the code come first, then on the barcode, then on the global id, and last on the
// name. A product goes into the first group that fits: ABC and P3 also have the text in their
// names, yet each is listed once.
TEST_F(BuscaTeste, GruposNaOrdemCodigoBarrasIdGlobalDepoisNome)
{
    InsereProduto(dm.db, Produto { QStringLiteral("ABC"), QStringLiteral("CAMISA ABC") });
    InsereProduto(
        dm.db, Produto { QStringLiteral("P2"), QStringLiteral("BOLSA") }.barra(QStringLiteral("ABC")));
    InsereProduto(
        dm.db, Produto { QStringLiteral("P3"), QStringLiteral("CINTO ABC") }.global(QStringLiteral("ABC")));
    InsereProduto(dm.db, Produto { QStringLiteral("Z1"), QStringLiteral("ZETA ABC") });
    // The inserts are not in name order, so the expected ALFA, MEIO, ZETA within the last group
    // proves the sorting. "MEIO abc" is in lower case to show that case is ignored, and Z4 is
    // inactive and must not appear.
    InsereProduto(dm.db, Produto { QStringLiteral("Z2"), QStringLiteral("ALFA ABCD") });
    InsereProduto(dm.db, Produto { QStringLiteral("Z3"), QStringLiteral("MEIO abc") });
    InsereProduto(
        dm.db, Produto { QStringLiteral("Z4"), QStringLiteral("ABC INATIVO") }.situacao(QStringLiteral("S")));
    InsereProduto(dm.db, Produto { QStringLiteral("Z5"), QStringLiteral("OUTRO") });

    MemTable t;
    QString erro;
    // The spaces around the text have to be trimmed before comparing, otherwise the exact matches
    // on code, barcode and global id would all fail.
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral(" ABC "), 0, &t, &erro)) << erro.toStdString();
    EXPECT_EQ(Coluna(t, QStringLiteral("NOME")),
        (QStringList { QStringLiteral("ABC-CAMISA ABC"), QStringLiteral("P2-BOLSA"),
            QStringLiteral("P3- [id.glob: ABC] CINTO ABC"), QStringLiteral("Z2-ALFA ABCD"),
            QStringLiteral("Z3-MEIO abc"), QStringLiteral("Z1-ZETA ABC") }));
    // Free-search rows carry no colour, size or size sequence.
    for (int i = 0; i < t.linhas(); ++i) {
        EXPECT_TRUE(t.nulo(i, QStringLiteral("CODIGO_COR")));
        EXPECT_TRUE(t.nulo(i, QStringLiteral("TAMANHO")));
        EXPECT_TRUE(t.nulo(i, QStringLiteral("AUTOINC")));
    }
}

// The product fits both the code group and the barcode group. Without removing the repetition it
// would be listed twice and would also use up two places of a page.
TEST_F(BuscaTeste, BarrasIgualAoProprioCodigoListadoUmaVez)
{
    InsereProduto(
        dm.db, Produto { QStringLiteral("789"), QStringLiteral("MEIA") }.barra(QStringLiteral("789")));
    MemTable t;
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("789"), 0, &t));
    EXPECT_EQ(Coluna(t, QStringLiteral("NOME")), QStringList { QStringLiteral("789-MEIA") });
}

// The typed text has to reach SQLite as a bound value. The quote in the first search must find the
// product, and the second text must be looked for literally, which finds nothing, instead of
// changing the condition and listing the whole catalogue.
TEST_F(BuscaTeste, TextoComAspasEhSoUmValor)
{
    InsereProduto(dm.db, Produto { QStringLiteral("Q1"), QStringLiteral("CALCA D'AGUA") });
    InsereProduto(dm.db, Produto { QStringLiteral("Q2"), QStringLiteral("OUTRA") });
    MemTable t;
    QString erro;
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("D'AGUA"), 0, &t, &erro)) << erro.toStdString();
    EXPECT_EQ(Coluna(t, QStringLiteral("CODIGO")), QStringList { QStringLiteral("Q1") });
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("' OR 1=1 --"), 0, &t, &erro)) << erro.toStdString();
    EXPECT_TRUE(t.vazia());
}

TEST_F(BuscaTeste, PaginasDeTrintaSemRepetirNemPular)
{
    // Codes rise while names fall: L000 is "LOTE 69" and L069 is "LOTE 00". Sorting by code or by
    // insertion would therefore give the reverse of the expected list.
    for (int i = 0; i < 70; ++i)
        InsereProduto(dm.db,
            Produto { QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')),
                QStringLiteral("LOTE %1").arg(69 - i, 2, 10, QLatin1Char('0')) });
    // The skip values below are multiples of this page size. If it changes, the test stops here
    // instead of failing with confusing row counts.
    ASSERT_EQ(fmax_prod(), 30);
    QStringList vistos;
    // Pairs of rows to skip and rows expected: seventy products make two pages of 30 and one of
    // 10. Skipping all seventy must give an empty page and not an error.
    for (const auto& [pular, esperado] :
        std::vector<std::pair<int, int>> { { 0, 30 }, { 30, 30 }, { 60, 10 }, { 70, 0 } }) {
        MemTable t;
        ASSERT_TRUE(GetProdutos(dm, QStringLiteral("LOTE"), pular, &t));
        EXPECT_EQ(t.linhas(), esperado) << "pular " << pular;
        vistos << Coluna(t, QStringLiteral("NOME"));
    }
    // Name order across the pages, each product once.
    QStringList esperado;
    // Builds the names in ascending order and works out the code from them, so n = 0 gives
    // "L069-LOTE 00". Comparing the pages joined together reveals a row repeated or lost at a page
    // border.
    for (int n = 0; n < 70; ++n)
        esperado << QStringLiteral("L%1-LOTE %2")
                        .arg(69 - n, 3, 10, QLatin1Char('0'))
                        .arg(n, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(vistos, esperado);
}

TEST_F(BuscaTeste, CodificadaAchaProdutoCorTamanhoSenaoBuscaLivre)
{
    InsereCor(dm.db, 12, QStringLiteral("AZUL"), QStringLiteral("AZ-01"));
    InsereProduto(dm.db, Produto { QStringLiteral("12345"), QStringLiteral("CAMISETA"), 40 });
    InsereCorProduto(dm.db, QStringLiteral("12345"), 12);
    InsereTamanho(dm.db, QStringLiteral("12345"), 1, QStringLiteral("P"));
    InsereTamanho(dm.db, QStringLiteral("12345"), 2, QStringLiteral("M"));
    // The name of this product contains a text that also reads as product 12345, size GG, colour
    // 12. It is what the free search should find when the coded one has no such size.
    InsereProduto(dm.db, Produto { QStringLiteral("K1"), QStringLiteral("KIT 12345&GG0012") });

    MemTable t;
    // The coded row carries the colour and size that free-search rows leave null. Its AUTOINC is
    // 2, the sequence given to size M, while the stock is the product's 40.
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("12345&M0012"), 0, &t));
    ASSERT_EQ(t.linhas(), 1);
    EXPECT_EQ(t.texto(0, QStringLiteral("NOME")), QStringLiteral("12345-CAMISETA"));
    EXPECT_EQ(t.inteiro(0, QStringLiteral("CODIGO_COR")), 12);
    EXPECT_EQ(t.texto(0, QStringLiteral("CODIGO_COR_FORN")), QStringLiteral("AZ-01"));
    EXPECT_EQ(t.texto(0, QStringLiteral("NOME_COR")), QStringLiteral("AZUL"));
    EXPECT_EQ(t.texto(0, QStringLiteral("TAMANHO")), QStringLiteral("M"));
    EXPECT_EQ(t.inteiro(0, QStringLiteral("AUTOINC")), 2);
    EXPECT_DOUBLE_EQ(t.real(0, QStringLiteral("ESTOQUE_ATUAL")), 40);

    // No size GG: the whole text is searched as free text and found by name.
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("12345&GG0012"), 0, &t));
    EXPECT_EQ(Coluna(t, QStringLiteral("CODIGO")), QStringList { QStringLiteral("K1") });
    // Colour 99 is not linked to the product, so the search falls back to free text. No code or
    // name contains "12345&M0099", and the result is empty without being a failure.
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("12345&M0099"), 0, &t));
    EXPECT_TRUE(t.vazia());
}

TEST_F(BuscaTeste, FalhaDoBancoDeixaTabelaComoEstava)
{
    InsereProduto(dm.db, Produto { QStringLiteral("A1"), QStringLiteral("ANTES") });
    MemTable t;
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("ANTES"), 0, &t));
    // Removing a table that the stock figure reads makes the next search fail inside SQLite.
    Sql(dm.db, QStringLiteral("DROP TABLE pedido_pend"));
    QString erro;
    EXPECT_FALSE(GetProdutos(dm, QStringLiteral("ANTES"), 0, &t, &erro));
    EXPECT_FALSE(erro.isEmpty());
    // The table still holds the row of the first search. A failed query must not clear it, so that
    // the user keeps the list that was on screen.
    EXPECT_EQ(Coluna(t, QStringLiteral("CODIGO")), QStringList { QStringLiteral("A1") });
    EXPECT_EQ(
        MensagemFalhaCatalogo(), QStringLiteral("TENTE NOVAMENTE!\r\nOu verifique o servidor e a rede."));
}

// An index may change how fast a search runs but not what it returns. The same searches are made
// with the indices and after dropping them, and the outcomes are compared.
TEST_F(BuscaTeste, MesmoResultadoSemOsIndices)
{
    InsereCor(dm.db, 1, QStringLiteral("AZUL"), QStringLiteral("A"));
    for (int i = 0; i < 40; ++i) {
        const QString c = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        // The remainders make names and global ids repeat, while barcodes stay unique. Stock,
        // production and saved quantities vary from product to product, so a term joined to the
        // wrong row would change a figure.
        InsereProduto(dm.db,
            Produto { c, QStringLiteral("PECA %1").arg(i % 7), double(i) }
                .barra(QStringLiteral("B%1").arg(i))
                .global(QStringLiteral("G%1").arg(i % 5)));
        InsereCorProduto(dm.db, c, 1);
        InsereTamanho(dm.db, c, 1, QStringLiteral("P"));
        InsereEstoque(dm.db, QStringLiteral("estoque_producao"), c, 1, QStringLiteral("P"), i % 3);
        const int pedido = InserePedidoSalvo(dm.db, QStringLiteral("I"));
        InsereLinhaSalva(dm.db, pedido, c, 1, QStringLiteral("P"), 1 + i % 2);
    }
    auto busca = [&]() {
        QStringList tudo;
        // One text for each way a product can be found: by name, by code, by barcode, by global id
        // and by the coded form.
        for (const QString& texto : { QStringLiteral("PECA"), QStringLiteral("C07"), QStringLiteral("B7"),
                 QStringLiteral("G3"), QStringLiteral("C05&P0001") }) {
            for (int pular : { 0, 30 }) {
                MemTable t;
                EXPECT_TRUE(GetProdutos(dm, texto, pular, &t));
                // Name and stock are joined into one string, so a product with the right name and
                // a wrong figure also makes the lists differ.
                for (int i = 0; i < t.linhas(); ++i)
                    tudo << t.texto(i, QStringLiteral("NOME")) + QLatin1Char('=')
                            + t.texto(i, QStringLiteral("ESTOQUE_ATUAL"));
            }
        }
        return tudo;
    };
    const QStringList comIndices = busca();
    for (const QString& sql : IndicesCatalogo()) {
        // Takes the sixth word of the statement, counting from 0. It depends on statements of the
        // form "CREATE INDEX IF NOT EXISTS name ...", and a different wording would make the drop
        // name something else.
        const QString nome = sql.section(QLatin1Char(' '), 5, 5);
        Sql(dm.db, QStringLiteral("DROP INDEX ") + nome);
    }
    EXPECT_EQ(busca(), comIndices);
    // Protects against two lists that are equal because both are empty. "PECA" alone gives 40 rows
    // over its two pages, so the other texts must have found something too.
    EXPECT_GT(comIndices.size(), 40);
}

// ---------------------------------------------------------------- name index

// Codes of one page of the free search, run as the app runs it, or (nomeANome) walking the names
// one by one whatever the text.
QStringList PaginaLivre(TDMConta& dm, const QString& texto, int pular, bool nomeANome)
{
    Query q(dm.db, CatalogoSql::BuscaLivre());
    VinculaBuscaLivre(dm.db, q, texto, pular);
    // Has to come after VinculaBuscaLivre, which binds the query's parameters; this overrides its
    // choice and forces the walk through the names.
    if (nomeANome)
        q.bind(QStringLiteral("usaIndice"), 0);
    QStringList codigos;
    while (q.next())
        codigos << q.value(QStringLiteral("CODIGO")).toString();
    // The loop ends both when the rows run out and when the query fails. Without this check a
    // failure would pass for a short or empty page.
    EXPECT_TRUE(q.error().isEmpty()) << q.error().toStdString();
    return codigos;
}

// What "name contains the text" means: the active products whose name matches, by name and code.
QStringList PelaRegra(TDMConta& dm, const QString& texto, int pular)
{
    // A slow reference that does not depend on the search query: it reads all active products in
    // order and lets ConfereNome decide in C++. The two ways of running the search are measured
    // against it.
    Query q(
        dm.db, QStringLiteral("SELECT codigo, nome FROM produtos WHERE inativo = 'N' ORDER BY nome, codigo"));
    QStringList codigos;
    while (q.next())
        if (ConfereNome(q.value(1).toString(), texto))
            codigos << q.value(0).toString();
    // Cuts the page after filtering, so that the skip counts matching products. The 30 must agree
    // with the page size of the search.
    return codigos.mid(pular, 30);
}

QStringList BuscaCodigos(TDMConta& dm, const QString& texto)
{
    MemTable t;
    QString erro;
    EXPECT_TRUE(GetProdutos(dm, texto, 0, &t, &erro)) << erro.toStdString();
    return Coluna(t, QStringLiteral("CODIGO"));
}

// The search can find names through an index or by looking at them one by one, and the choice must
// not be visible in the results. Each text is run both ways and compared with the plain rule.
TEST_F(BuscaTeste, NomesPeloIndiceOuUmAUmDaoAsMesmasLinhas)
{
    // The names are chosen in pairs that a loose match would confuse. With "A_I" the underscore
    // must match BLUSA_INFANTIL and not the same name with a space; were it a wildcard, both would
    // be found.
    const QStringList nomes = { QStringLiteral("CAMISÃO AZUL"), QStringLiteral("camisão verde"),
        QStringLiteral("Camisa Polo"), QStringLiteral("CALÇA 100% ALGODÃO"), QStringLiteral("BLUSA_INFANTIL"),
        QStringLiteral("BLUSA INFANTIL"), QStringLiteral("VESTIDO \"LONGO\""), QStringLiteral("SAIA D'AGUA"),
        QStringLiteral("AB") };
    for (int i = 0; i < nomes.size(); ++i)
        InsereProduto(dm.db, Produto { QStringLiteral("N%1").arg(i), nomes[i] });
    // Matches the texts "CAMIS" and "INATIVA" by name but is inactive, so neither way of searching
    // may return it.
    InsereProduto(dm.db,
        Produto { QStringLiteral("X1"), QStringLiteral("CAMISA INATIVA") }.situacao(QStringLiteral("S")));
    for (int i = 0; i < 45; ++i)
        InsereProduto(dm.db,
            Produto { QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("PECA %1").arg(44 - i) });

    // Case and accents, LIKE wildcards typed by the user, quotes, short texts, multi-byte
    // characters, more than a page.
    for (const QString& texto : { QStringLiteral("CAMIS"), QStringLiteral("camisão"),
             QStringLiteral("CAMISÃO"), QStringLiteral("100%"), QStringLiteral("A_I"),
             QStringLiteral("\"LONGO\""), QStringLiteral("D'AGUA"), QStringLiteral("AB"), QStringLiteral("Ç"),
             QStringLiteral("ÇA 1"), QStringLiteral("PECA"), QStringLiteral("PECA 1"),
             QStringLiteral("INATIVA"), QStringLiteral("NADA DISSO") }) {
        for (const int pular : { 0, 30 }) {
            const QStringList esperado = PelaRegra(dm, texto, pular);
            EXPECT_EQ(PaginaLivre(dm, texto, pular, false), esperado)
                << texto.toStdString() << " pular " << pular;
            EXPECT_EQ(PaginaLivre(dm, texto, pular, true), esperado)
                << texto.toStdString() << " pular " << pular;
        }
    }
    // Fixed counts make sure that the comparisons above were not between empty lists. CAMIS fits
    // two spellings of "camisão" and "Camisa Polo"; the inactive product would have made it four.
    EXPECT_EQ(PelaRegra(dm, QStringLiteral("CAMIS"), 0).size(), 3);
    EXPECT_EQ(PelaRegra(dm, QStringLiteral("camisão"), 0),
        (QStringList { QStringLiteral("N0"), QStringLiteral("N1") }));
    // Forty-five names contain PECA. After skipping 30 there are 15 left, so the second page is
    // really put to the test.
    EXPECT_EQ(PelaRegra(dm, QStringLiteral("PECA"), 30).size(), 15);
}

TEST_F(BuscaTeste, IndiceDeNomesAcompanhaCadaMudancaDosProdutos)
{
    InsereProduto(dm.db, Produto { QStringLiteral("A1"), QStringLiteral("VESTIDO LONGO") });
    EXPECT_EQ(BuscaCodigos(dm, QStringLiteral("VESTIDO")), QStringList { QStringLiteral("A1") });

    // The old name must stop matching and the new one must start to. Adding the new entry without
    // removing the old one would satisfy only the second check.
    Sql(dm.db, QStringLiteral("UPDATE produtos SET nome = 'SAIA MIDI' WHERE codigo = 'A1'"));
    EXPECT_TRUE(BuscaCodigos(dm, QStringLiteral("VESTIDO")).isEmpty());
    EXPECT_EQ(BuscaCodigos(dm, QStringLiteral("SAIA")), QStringList { QStringLiteral("A1") });

    // The way the product sync writes: the old row is deleted and a new one inserted.
    const QString substitui = QStringLiteral(
        "INSERT OR REPLACE INTO produtos (codigo, nome, unidade, estoque_atual, preco_venda, inativo)"
        " VALUES ('A1', :nome, 'PC', 0, 10, 'N')");
    Sql(dm.db, substitui, { { QStringLiteral("nome"), QStringLiteral("JAQUETA JEANS") } });
    EXPECT_TRUE(BuscaCodigos(dm, QStringLiteral("SAIA")).isEmpty());
    EXPECT_EQ(BuscaCodigos(dm, QStringLiteral("JAQUETA")), QStringList { QStringLiteral("A1") });
    // Looks at the index table itself. The search compares names again and would hide a leftover
    // entry, but the count would then be 2 instead of 1.
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM produtos_nome_busca")).toInt(), 1);

    // A connection without recursive triggers leaves the old entry behind; the products written
    // after it are still found once, the replaced name no more.
    Sql(dm.db, QStringLiteral("PRAGMA recursive_triggers = OFF"));
    Sql(dm.db, substitui, { { QStringLiteral("nome"), QStringLiteral("BLAZER XADREZ") } });
    // Turned on again for the rest of the test. SQLite fires delete triggers for the row removed
    // by a REPLACE only while this setting is on.
    Sql(dm.db, QStringLiteral("PRAGMA recursive_triggers = ON"));
    InsereProduto(dm.db, Produto { QStringLiteral("B1"), QStringLiteral("BLAZER LISO") });
    EXPECT_EQ(BuscaCodigos(dm, QStringLiteral("BLAZER")),
        (QStringList { QStringLiteral("B1"), QStringLiteral("A1") }));
    // The entry with the old name is still in the index, but the product it leads to is now called
    // BLAZER XADREZ. The search has to compare the present name and leave it out.
    EXPECT_TRUE(BuscaCodigos(dm, QStringLiteral("JAQUETA")).isEmpty());

    Sql(dm.db, QStringLiteral("DELETE FROM produtos WHERE codigo = 'A1'"));
    EXPECT_EQ(BuscaCodigos(dm, QStringLiteral("BLAZER")), QStringList { QStringLiteral("B1") });
}

struct CasoIndiceVelho {
    const char* nome;
    // May hold several statements separated by semicolons; they are run in one call before the
    // connection is closed.
    const char* estraga; // what an older file or a recreated table leaves
};

class IndiceVelhoTeste : public BancoPedido, public ::testing::WithParamInterface<CasoIndiceVelho> { };

// The index is damaged, a product is written while it is not maintained, and the file is opened
// again. Connecting must repair the triggers and also add the products missed in the meantime.
TEST_P(IndiceVelhoTeste, RefeitoAoConectar)
{
    InsereProduto(dm.db, Produto { QStringLiteral("T1"), QStringLiteral("TRICOT LISTRADO") });
    QString erro;
    ASSERT_TRUE(dm.db.exec(QString::fromLatin1(GetParam().estraga), &erro)) << erro.toStdString();
    // Written while the index is not kept.
    InsereProduto(dm.db, Produto { QStringLiteral("T2"), QStringLiteral("TRICOT LISO") });

    dm.db.close();
    // Opens the same file that the fixture was using. Closing first matters, because the repair is
    // part of connecting and would not happen on a connection that stays open.
    ASSERT_TRUE(dm.Conecta(&erro, dir.filePath(QStringLiteral("vendas.db")))) << erro.toStdString();
    EXPECT_EQ(BuscaCodigos(dm, QStringLiteral("TRICOT")),
        (QStringList { QStringLiteral("T2"), QStringLiteral("T1") }));
    // One trigger each for insert, delete and update. Finding fewer would mean that later changes
    // to the products are not followed, and finding more that a trigger was created twice.
    EXPECT_EQ(Escalar(dm.db,
                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"
                                 " AND tbl_name = 'produtos'"))
                  .toInt(),
        3);
    // The earlier search shows that the missed product was added. This one shows that the index is
    // being kept up to date again after the repair.
    InsereProduto(dm.db, Produto { QStringLiteral("T3"), QStringLiteral("TRICOT NOVO") });
    EXPECT_EQ(BuscaCodigos(dm, QStringLiteral("TRICOT")).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Catalogo, IndiceVelhoTeste,
    ::testing::Values(CasoIndiceVelho { "sem_o_gatilho_de_insercao", "DROP TRIGGER produtos_nome_busca_ai" },
        CasoIndiceVelho { "arquivo_de_versao_anterior_sem_indice",
            "DROP TRIGGER produtos_nome_busca_ai; DROP TRIGGER produtos_nome_busca_ad;"
            " DROP TRIGGER produtos_nome_busca_au; DROP TABLE produtos_nome_busca" }),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- stock terms

// Product 100 with back-office stock 50; colour 1 has 10 (size P) + 20 (size M), colour 2 has
// 5 (size P). Each case adds one thing and states how each figure moves.
struct CasoEstoque {
    const char* nome;
    // Says whether pending quantities are reserved. It decides whether pedido_pend lowers the
    // figures other than that of the free search.
    bool empenha;
    std::function<void(Db&)> prepara;
    // The changes apply in this order to the product found by free text, the product found by the
    // coded form, the total of colour 1, and size P of colour 1.
    double livre, codificada, cor1, tamanhoP; // changes from 50, 50, 30 and 10
};

class EstoqueTeste : public BancoPedido, public ::testing::WithParamInterface<CasoEstoque> {
protected:
    void SetUp() override
    {
        // The base class has to run first, since the inserts below need the open database that it
        // prepares.
        BancoPedido::SetUp();
        InsereCor(dm.db, 1, QStringLiteral("AZUL"), QStringLiteral("C01"), QStringLiteral("#0000FF"));
        InsereCor(dm.db, 2, QStringLiteral("VERDE"), QStringLiteral("A02"), QStringLiteral("#00FF00"));
        // The 50 differs on purpose from the sum of the detailed rows, 10 + 20 + 5 = 35. A figure
        // taken from the wrong table is then noticed at once.
        InsereProduto(dm.db, Produto { QStringLiteral("100"), QStringLiteral("CAMISA"), 50 });
        InsereCorProduto(dm.db, QStringLiteral("100"), 1);
        InsereCorProduto(dm.db, QStringLiteral("100"), 2);
        InsereTamanho(dm.db, QStringLiteral("100"), 1, QStringLiteral("P"));
        InsereTamanho(dm.db, QStringLiteral("100"), 2, QStringLiteral("M"));
        InsereEstoque(
            dm.db, QStringLiteral("estoque_detalhado"), QStringLiteral("100"), 1, QStringLiteral("P"), 10);
        InsereEstoque(
            dm.db, QStringLiteral("estoque_detalhado"), QStringLiteral("100"), 1, QStringLiteral("M"), 20);
        InsereEstoque(
            dm.db, QStringLiteral("estoque_detalhado"), QStringLiteral("100"), 2, QStringLiteral("P"), 5);
    }
};

TEST_P(EstoqueTeste, CadaTermo)
{
    const CasoEstoque& c = GetParam();
    // Must be set before the queries, as it is read from the session when the stock is worked out.
    dm.estado.empenha = c.empenha;
    c.prepara(dm.db);

    MemTable t;
    QString erro;
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("100"), 0, &t, &erro)) << erro.toStdString();
    ASSERT_EQ(t.linhas(), 1);
    EXPECT_DOUBLE_EQ(t.real(0, QStringLiteral("ESTOQUE_ATUAL")), 50 + c.livre) << "busca livre";

    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("100&P0001"), 0, &t, &erro)) << erro.toStdString();
    ASSERT_EQ(t.linhas(), 1);
    // A coded search that finds nothing falls back to free text. A colour that is not null proves
    // that the figure below comes from the coded form.
    ASSERT_FALSE(t.nulo(0, QStringLiteral("CODIGO_COR")));
    EXPECT_DOUBLE_EQ(t.real(0, QStringLiteral("ESTOQUE_ATUAL")), 50 + c.codificada) << "busca codificada";

    MemTable cores;
    ASSERT_TRUE(GetProdutoCor(dm, QStringLiteral("100"), &cores, &erro)) << erro.toStdString();
    ASSERT_EQ(cores.linhas(), 2);
    // Ordered by the supplier's colour code: A02 (colour 2) before C01 (colour 1).
    EXPECT_EQ(cores.inteiro(0, QStringLiteral("COD_COR")), 2);
    EXPECT_EQ(cores.inteiro(1, QStringLiteral("COD_COR")), 1);
    // Colour 1 starts from 30, its 10 of size P and 20 of size M, without the 5 that belong to
    // colour 2.
    EXPECT_DOUBLE_EQ(cores.real(1, QStringLiteral("ESTOQUE")), 30 + c.cor1) << "cor 1";

    MemTable tamanhos;
    ASSERT_TRUE(GetProdutoTamanho(dm, QStringLiteral("100"), 1, QString(), QString(), &tamanhos, &erro))
        << erro.toStdString();
    ASSERT_EQ(Coluna(tamanhos, QStringLiteral("TAMANHO")),
        (QStringList { QStringLiteral("P"), QStringLiteral("M") }));
    EXPECT_DOUBLE_EQ(tamanhos.real(0, QStringLiteral("ESTOQUE")), 10 + c.tamanhoP) << "cor 1, tamanho P";
}

// Returns a function that inserts one row for product 100 when the case runs. The arguments are
// captured by value because the call happens long after this function has returned; the text
// pointers stay valid since they refer to string literals.
auto Estoque(const char* tabela, int cor, const char* tam, double q)
{
    return [=](Db& db) {
        InsereEstoque(
            db, QString::fromLatin1(tabela), QStringLiteral("100"), cor, QString::fromLatin1(tam), q);
    };
}

// Saves an order with the given status and a single line. Without a last argument the line's
// enviar column is null, which is what separates released from held quantities in an order with
// status S.
auto Salvo(QVariant status, int cor, const char* tam, double q, QVariant enviar = QVariant())
{
    return [=](Db& db) {
        const int id = InserePedidoSalvo(db, status);
        InsereLinhaSalva(db, id, QStringLiteral("100"), cor, QString::fromLatin1(tam), q, enviar);
    };
}

// Pending quantities without reservation lower the free search alone: 2 pending give 48, 50, 30
// and 10. With reservation all four figures fall by 2. In an order with status S the line of 100
// without enviar changes nothing, while the line of 4 with it is still held and gives 46, 46, 26
// and 6.
INSTANTIATE_TEST_SUITE_P(Catalogo, EstoqueTeste,
    ::testing::Values(CasoEstoque { "nada_alem_do_estoque__so_o_estoque", false, [](Db&) {}, 0, 0, 0, 0 },
        CasoEstoque { "producao__soma_em_tudo", false, Estoque("estoque_producao", 1, "P", 3), 3, 3, 3, 3 },
        CasoEstoque { "pendente_sem_reserva__so_a_busca_livre_baixa", false,
            Estoque("pedido_pend", 1, "P", 2), -2, 0, 0, 0 },
        CasoEstoque {
            "pendente_com_reserva__baixa_em_tudo", true, Estoque("pedido_pend", 1, "P", 2), -2, -2, -2, -2 },
        CasoEstoque {
            "pedido_salvo_I__segura", false, Salvo(QStringLiteral("I"), 1, "P", 1), -1, -1, -1, -1 },
        CasoEstoque {
            "pedido_salvo_status_nulo__segura", false, Salvo(QVariant(), 1, "P", 1), -1, -1, -1, -1 },
        CasoEstoque {
            "pedido_salvo_U__segura", false, Salvo(QStringLiteral("U"), 1, "P", 1), -1, -1, -1, -1 },
        CasoEstoque {
            "pedido_S_linha_sem_enviar__libera", false, Salvo(QStringLiteral("S"), 1, "P", 100), 0, 0, 0, 0 },
        CasoEstoque { "pedido_S_linha_com_enviar__segura", false, Salvo(QStringLiteral("S"), 1, "P", 4, 9001),
            -4, -4, -4, -4 },
        CasoEstoque { "pedido_em_edicao__so_o_estoque_do_produto_baixa", false,
            [](Db& db) {
                // The order being edited lowers both product figures, from 50 to 44, but not those
                // of the colour or the size. The pages that show these have to subtract it
                // themselves if they need to.
                InsereItem(db, Item { QStringLiteral("100"), 6, 10, 1, QStringLiteral("P") });
            },
            -6, -6, 0, 0 },
        CasoEstoque { "outra_cor_e_tamanho__so_o_estoque_do_produto_baixa", false,
            Salvo(QStringLiteral("I"), 2, "M", 1), -1, -1, 0, 0 },
        CasoEstoque { "outro_produto__nada_muda", true,
            [](Db& db) {
                // Another product gets a pending row, a saved line and a line in the current
                // order, with reservation on. Each of these terms must be tied to the product
                // code, or the 7 would show up in the figures of product 100.
                InsereProduto(db, Produto { QStringLiteral("200"), QStringLiteral("OUTRO") });
                InsereEstoque(
                    db, QStringLiteral("pedido_pend"), QStringLiteral("200"), 1, QStringLiteral("P"), 7);
                const int id = InserePedidoSalvo(db, QStringLiteral("I"));
                InsereLinhaSalva(db, id, QStringLiteral("200"), 1, QStringLiteral("P"), 7);
                InsereItem(db, Item { QStringLiteral("200"), 7 });
            },
            0, 0, 0, 0 }),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- price charged

struct CasoPreco {
    const char* nome;
    // The edition can overrule the price option: S and F charge the wholesale price whatever was
    // chosen.
    QChar edicao;
    QString opcao;
    // A percentage that is added to the price, so 2.5 means two and a half percent.
    double juros;
    // The wholesale price and the store price, in this order. They are QVariant so that a case can
    // leave the price null.
    QVariant pv, pl;
    double esperado;
};

class PrecoTeste : public BancoPedido, public ::testing::WithParamInterface<CasoPreco> { };

TEST_P(PrecoTeste, PrecoUtilizado)
{
    const CasoPreco& c = GetParam();
    // Edition, option and interest must be in the session before the search, because
    // PRECO_UTILIZADO is calculated when GetProdutos fills the table.
    dm.BASE_DADOS = c.edicao;
    dm.estado.OpcaoPreco = c.opcao;
    dm.estado.Juros = c.juros;
    InsereProduto(dm.db, Produto { QStringLiteral("500"), QStringLiteral("VESTIDO"), 1, c.pv, c.pl });
    MemTable t;
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("500"), 0, &t));
    ASSERT_EQ(t.linhas(), 1);
    // A tolerance is used because the interest is a binary fraction: 50 plus 10 percent need not
    // come out as exactly 55.
    EXPECT_NEAR(t.real(0, QStringLiteral("PRECO_UTILIZADO")), c.esperado, 1e-9);
}

// The option picks the price and the interest is then added: 100 with 2.5 percent gives 102.5, and
// a store price of 50 with 10 percent gives 55. A missing store price counts as 0 and does not
// fall back to the wholesale price.
INSTANTIATE_TEST_SUITE_P(Catalogo, PrecoTeste,
    ::testing::Values(
        CasoPreco { "atacado_com_juros_2_5__102_5", u'N', QStringLiteral("A"), 2.5, 100.0, 150.0, 102.5 },
        CasoPreco { "varejo_sem_juros__preco_de_loja", u'N', QStringLiteral("V"), 0, 100.0, 120.0, 120.0 },
        CasoPreco { "varejo_com_juros_10__preco_de_loja_mais_10pct", u'N', QStringLiteral("V"), 10, 100.0,
            50.0, 55.0 },
        CasoPreco { "varejo_sem_preco_de_loja__zero", u'N', QStringLiteral("V"), 0, 100.0, QVariant(), 0.0 },
        CasoPreco {
            "edicao_S_escolha_varejo__sempre_atacado", u'S', QStringLiteral("V"), 0, 100.0, 120.0, 100.0 },
        CasoPreco { "edicao_F_sem_escolha__sempre_atacado", u'F', QString(), 0, 80.0, 120.0, 80.0 }),
    [](const auto& info) { return std::string(info.param.nome); });

class PrecoRecalculoTeste : public BancoPedido { };

TEST_F(PrecoRecalculoTeste, RecalculaQuandoTipoDePrecoMuda)
{
    InsereProduto(dm.db, Produto { QStringLiteral("500"), QStringLiteral("VESTIDO"), 1, 100.0, 120.0 });
    MemTable t;
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("500"), 0, &t));
    EXPECT_DOUBLE_EQ(t.real(0, QStringLiteral("PRECO_UTILIZADO")), 100.0);
    dm.estado.OpcaoPreco = QStringLiteral("V");
    // Recalculates the rows already in the table without another query. The price goes from 100 to
    // 120, so both prices must have been kept in the row by the search.
    CalculaPrecoUtilizado(dm, &t);
    EXPECT_DOUBLE_EQ(t.real(0, QStringLiteral("PRECO_UTILIZADO")), 120.0);
}

// ---------------------------------------------------------------- sizes and their prices

class TamanhoTeste : public BancoPedido {
protected:
    void SetUp() override
    {
        BancoPedido::SetUp();
        InsereProduto(
            dm.db, Produto { QStringLiteral("600"), QStringLiteral("BLUSA"), 1 }.tipo(QStringLiteral("2")));
        // GG goes in first but has sequence 4. The lists expected below follow the sequence P, M,
        // G, GG and not the order of insertion.
        InsereTamanho(dm.db, QStringLiteral("600"), 4, QStringLiteral("GG"), 15.0, 15.0);
        InsereTamanho(
            dm.db, QStringLiteral("600"), 1, QStringLiteral("P"), 10.0, 0.0, QStringLiteral("PEQUENO"));
        InsereTamanho(dm.db, QStringLiteral("600"), 2, QStringLiteral("M"), 0.0, 12.0);
        // A null wholesale price next to the 0 of size M, so that both ways of having no price are
        // covered.
        InsereTamanho(dm.db, QStringLiteral("600"), 3, QStringLiteral("G"), QVariant(), 13.0);
        dm.estado.Juros = 10; // sizes show their price without interest
    }
    // Runs the size query and returns entries such as "P=10", which lets one comparison check the
    // order, the sizes shown and the price taken from the chosen column.
    QStringList Tamanhos(const QString& opcao, const QString& tipoPreco, const QString& tamanho = QString())
    {
        dm.estado.OpcaoPreco = opcao;
        MemTable t;
        QString erro;
        EXPECT_TRUE(GetProdutoTamanho(dm, QStringLiteral("600"), 1, tamanho, tipoPreco, &t, &erro))
            << erro.toStdString();
        QStringList l;
        for (int i = 0; i < t.linhas(); ++i)
            l << t.texto(i, QStringLiteral("TAMANHO")) + QLatin1Char('=')
                    + t.texto(i, QStringLiteral("PRECO"));
        return l;
    }
};

TEST_F(TamanhoTeste, TipoPreco2EscondeTamanhosSemPrecoNaColunaEscolhida)
{
    // With price type 2 a size needs a price in the column of the chosen option. In wholesale M
    // has 0 and G has null, so both disappear; in retail P has 0 and is the one left out.
    EXPECT_EQ(Tamanhos(QStringLiteral("A"), QStringLiteral("2")),
        (QStringList { QStringLiteral("P=10"), QStringLiteral("GG=15") }));
    EXPECT_EQ(Tamanhos(QStringLiteral("V"), QStringLiteral("2")),
        (QStringList { QStringLiteral("M=12"), QStringLiteral("G=13"), QStringLiteral("GG=15") }));
    // With price type 1 nothing is hidden. The zero is shown as "M=0", and the null as "G=" with
    // nothing after the sign.
    EXPECT_EQ(Tamanhos(QStringLiteral("A"), QStringLiteral("1")),
        (QStringList {
            QStringLiteral("P=10"), QStringLiteral("M=0"), QStringLiteral("G="), QStringLiteral("GG=15") }));
}

TEST_F(TamanhoTeste, TamanhoInformadoSoEle)
{
    EXPECT_EQ(Tamanhos(QStringLiteral("A"), QString(), QStringLiteral("GG")),
        QStringList { QStringLiteral("GG=15") });
    // A size the product does not have gives an empty list. The helper expects the call to
    // succeed, so this is not treated as an error.
    EXPECT_EQ(Tamanhos(QStringLiteral("A"), QString(), QStringLiteral("XG")), QStringList {});
}

TEST_F(TamanhoTeste, DetalheESequenciaDoTamanho)
{
    MemTable t;
    // DETALHE is the longer label of the size and AUTOINC its sequence. Size P was inserted
    // second, so the 1 shows that the stored sequence is used and not the row's position.
    ASSERT_TRUE(GetProdutoTamanho(dm, QStringLiteral("600"), 1, QStringLiteral("P"), QString(), &t));
    ASSERT_EQ(t.linhas(), 1);
    EXPECT_EQ(t.texto(0, QStringLiteral("DETALHE")), QStringLiteral("PEQUENO"));
    EXPECT_EQ(t.inteiro(0, QStringLiteral("AUTOINC")), 1);
}

// ---------------------------------------------------------------- grid classification

struct CasoGrade {
    const char* nome;
    QChar edicao;
    QStringList tamanhos;
    QList<int> cores;
    // The outcome is 0 for a simple product, 1 for one with a grid of sizes and colours, and 2 for
    // one that lacks a size or a colour.
    int esperado;
    QString mensagem;
};

class GradeTeste : public BancoPedido, public ::testing::WithParamInterface<CasoGrade> { };

TEST_P(GradeTeste, Classifica)
{
    const CasoGrade& c = GetParam();
    dm.BASE_DADOS = c.edicao;
    InsereProduto(dm.db, Produto { QStringLiteral("700") });
    // Gives the sizes the sequence 1, 2, 3 in the order listed by the case.
    int a = 1;
    for (const QString& t : c.tamanhos)
        InsereTamanho(dm.db, QStringLiteral("700"), a++, t);
    for (int cor : c.cores)
        InsereCorProduto(dm.db, QStringLiteral("700"), cor);
    QString mensagem;
    // Message and result are checked together, because the text is filled for result 2 and must
    // remain empty for the other two.
    EXPECT_EQ(GetTipoGradeProdutos(dm, QStringLiteral("700"), &mensagem), c.esperado);
    EXPECT_EQ(mensagem, c.mensagem);
}

// A product is simple in edition N when its one size is UN and its one colour is 999. Changing
// either of them, or adding a second one, makes it a grid. In the S and F cases the result is 0
// whatever sizes and colours exist, so missing ones are not reported there.
INSTANTIATE_TEST_SUITE_P(Catalogo, GradeTeste,
    ::testing::Values(
        CasoGrade { "um_tamanho_UN_uma_cor_999__simples", u'N', { QStringLiteral("UN") }, { 999 }, 0, {} },
        CasoGrade { "dois_tamanhos_cor_999__grade", u'N', { QStringLiteral("UN"), QStringLiteral("P") },
            { 999 }, 1, {} },
        CasoGrade { "um_tamanho_real_cor_999__grade", u'N', { QStringLiteral("P") }, { 999 }, 1, {} },
        CasoGrade { "tamanho_UN_duas_cores__grade", u'N', { QStringLiteral("UN") }, { 1, 2 }, 1, {} },
        CasoGrade { "sem_tamanho__incompleto", u'N', {}, { 999 }, 2, QStringLiteral("PRODUTO SEM TAMANHO") },
        CasoGrade {
            "sem_cor__incompleto", u'N', { QStringLiteral("UN") }, {}, 2, QStringLiteral("PRODUTO SEM COR") },
        CasoGrade { "edicao_S_sem_nada__simples", u'S', {}, {}, 0, {} },
        CasoGrade { "edicao_F_com_grade__simples", u'F', { QStringLiteral("P"), QStringLiteral("M") },
            { 1, 2 }, 0, {} }),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- quantity page figures

class QuantidadeTeste : public BancoPedido {
protected:
    void SetUp() override
    {
        BancoPedido::SetUp();
        // Reservation is on, so the 2 pending count unless a test turns it off.
        dm.estado.empenha = true;
        InsereCor(dm.db, 1, QStringLiteral("AZUL"), QStringLiteral("C01"));
        // Each source has a quantity of its own: 50 for the product, 10 for the size, 3 in
        // production, 2 pending and 1 saved. A term that is missing or counted twice can be
        // recognised from the difference.
        InsereProduto(dm.db, Produto { QStringLiteral("100"), QStringLiteral("CAMISA"), 50 });
        InsereCorProduto(dm.db, QStringLiteral("100"), 1);
        InsereTamanho(dm.db, QStringLiteral("100"), 1, QStringLiteral("P"));
        InsereEstoque(
            dm.db, QStringLiteral("estoque_detalhado"), QStringLiteral("100"), 1, QStringLiteral("P"), 10);
        InsereEstoque(
            dm.db, QStringLiteral("estoque_producao"), QStringLiteral("100"), 1, QStringLiteral("P"), 3);
        InsereEstoque(dm.db, QStringLiteral("pedido_pend"), QStringLiteral("100"), 1, QStringLiteral("P"), 2);
        const int id = InserePedidoSalvo(dm.db, QStringLiteral("I"));
        InsereLinhaSalva(dm.db, id, QStringLiteral("100"), 1, QStringLiteral("P"), 1);
        InsereItem(dm.db, Item { QStringLiteral("100"), 6, 10, 1, QStringLiteral("P") });
        // A second line of the same product, colour and size. The order being edited holds 6 + 2 =
        // 8, so a calculation that reads one line instead of the sum would be off.
        InsereItem(dm.db, Item { QStringLiteral("100"), 2, 10, 1, QStringLiteral("P") });
    }
};

TEST_F(QuantidadeTeste, LinhaNovaDaBuscaCodificadaUsaEstoqueDetalhadoMenosPedidoEmEdicao)
{
    MemTable t;
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("100&P0001"), 0, &t));
    // Starts from a value that the expected results do not have, so that a call which succeeds
    // without setting the figure is caught.
    double estoque = -1;
    ASSERT_TRUE(EstoqueNovaLinha(dm, t, 0, &estoque));
    // For a coded row in this edition the figure is the detailed stock of the size less what the
    // order already holds, 10 - 8 = 2. Production, pending and saved quantities do not enter into
    // it.
    EXPECT_DOUBLE_EQ(estoque, 10 - 8);
}

TEST_F(QuantidadeTeste, LinhaNovaDaBuscaLivreOuOutraEdicaoUsaEstoqueDaLinha)
{
    MemTable t;
    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("100"), 0, &t));
    double estoque = -1;
    ASSERT_TRUE(EstoqueNovaLinha(dm, t, 0, &estoque));
    // The free-search row already contains every term: 50 + 3 - 2 - 1 - 8 = 42. It is used as it
    // is, and subtracting the order's 8 again would count them twice.
    EXPECT_DOUBLE_EQ(estoque, 50 + 3 - 2 - 1 - 8);

    ASSERT_TRUE(GetProdutos(dm, QStringLiteral("100&P0001"), 0, &t));
    // The edition changes after the search, so the row is a coded one like that of the previous
    // test. The edition alone now makes the function return the figure held in the row.
    dm.BASE_DADOS = u'S';
    ASSERT_TRUE(EstoqueNovaLinha(dm, t, 0, &estoque));
    EXPECT_DOUBLE_EQ(estoque, t.real(0, QStringLiteral("ESTOQUE_ATUAL")));
}

TEST_F(QuantidadeTeste, LinhaExistenteComTamanhoDevolveAPropriaQuantidade)
{
    // Size P of colour 1: 10 + 3 - 1 - 2 = 10; plus the line's 6, less the product's 8 in the order.
    EXPECT_DOUBLE_EQ(EstoqueLinhaPedido(dm, QStringLiteral("100"), 1, QStringLiteral("P"), 6), 10 + 6 - 8);
    dm.estado.empenha = false;
    // Without reservation the 2 pending no longer count, and the figure for the size rises from 10
    // to 12. The result goes from 8 to 10.
    EXPECT_DOUBLE_EQ(EstoqueLinhaPedido(dm, QStringLiteral("100"), 1, QStringLiteral("P"), 6), 12 + 6 - 8);
}

// A line without colour and size cannot use the figures by size, so the product's stock is taken
// and the other sources are summed over rows that have no real size or colour either.
TEST_F(QuantidadeTeste, LinhaExistenteSemTamanhoNoCatalogoSomaPeloProduto)
{
    InsereProduto(dm.db, Produto { QStringLiteral("300"), QStringLiteral("BONE"), 40 });
    // Counted for a line without colour and size: colour 0 (or none) with a "no size" label.
    InsereEstoque(
        dm.db, QStringLiteral("estoque_producao"), QStringLiteral("300"), 0, QStringLiteral("_"), 5);
    InsereEstoque(dm.db, QStringLiteral("pedido_pend"), QStringLiteral("300"), 0, QStringLiteral("UN"), 3);
    // Not counted: a real size, another colour.
    InsereEstoque(
        dm.db, QStringLiteral("estoque_producao"), QStringLiteral("300"), 0, QStringLiteral("P"), 100);
    // The quantities that must be ignored are 100 each, far larger than the others, so counting
    // one by mistake cannot be confused with another error.
    InsereEstoque(
        dm.db, QStringLiteral("estoque_producao"), QStringLiteral("300"), 7, QStringLiteral("UN"), 100);
    const int id = InserePedidoSalvo(dm.db, QStringLiteral("I"));
    InsereLinhaSalva(dm.db, id, QStringLiteral("300"), 0, QString(), 2);
    InsereItem(dm.db, Item { QStringLiteral("300"), 4 });
    InsereItem(dm.db, Item { QStringLiteral("300"), 1 });

    // Stock 40 plus 5 in production, less 2 saved and 3 pending, plus the line's own 4, less the 5
    // that the order holds in its two lines: 39 in total.
    EXPECT_DOUBLE_EQ(
        EstoqueLinhaPedido(dm, QStringLiteral("300"), QVariant(), QVariant(), 4), 40 + 5 - 2 - 3 + 4 - 5);
    dm.estado.empenha = false;
    // Here the size is an empty string instead of null and must be treated the same. Without
    // reservation the 3 pending drop out and the result is 42.
    EXPECT_DOUBLE_EQ(
        EstoqueLinhaPedido(dm, QStringLiteral("300"), QVariant(), QString(), 4), 40 + 5 - 2 + 4 - 5);
    // A product the catalogue no longer has counts 0 for its stock.
    EXPECT_DOUBLE_EQ(EstoqueLinhaPedido(dm, QStringLiteral("SUMIU"), QVariant(), QVariant(), 4), 4);
}

// A saved order reopened for editing: its saved copy leaves the figures, its working copy stays
// where the order being edited counts. Here the saved order holds 1 of product 100, colour 1, P.
TEST_F(QuantidadeTeste, PedidoReabertoNaoContaContraSiMesmo)
{
    // Collects the four figures a user can see, so the same reading can be made before and after
    // the order is marked as reopened.
    auto figuras = [this] {
        MemTable livre, cores, tamanhos;
        EXPECT_TRUE(GetProdutos(dm, QStringLiteral("100"), 0, &livre));
        EXPECT_TRUE(GetProdutoCor(dm, QStringLiteral("100"), &cores));
        EXPECT_TRUE(
            GetProdutoTamanho(dm, QStringLiteral("100"), 1, QString(), QStringLiteral("1"), &tamanhos));
        return QVector<double> { livre.real(0, QStringLiteral("ESTOQUE_ATUAL")),
            cores.real(0, QStringLiteral("ESTOQUE")), tamanhos.real(0, QStringLiteral("ESTOQUE")),
            EstoqueLinhaPedido(dm, QStringLiteral("100"), 1, QStringLiteral("P"), 6) };
    };
    // The header row has to exist before the update below, which would otherwise change no row and
    // leave the order looking like a new one.
    InsereConta(dm.db);
    const QVector<double> novo = figuras();
    EXPECT_EQ(novo, (QVector<double> { 50 + 3 - 2 - 1 - 8, 10 + 3 - 2 - 1, 10 + 3 - 1 - 2, 10 + 6 - 8 }));
    // The same working lines as the reopened copy of the saved order: every figure gains its 1.
    const QString reaberto = dm.db.scalar(QStringLiteral("select max(pedido_id) from pedidos")).toString();
    // The pedido_id in the header is what says which saved order is being edited. The working
    // lines are not touched, so any difference in the figures comes from leaving out the saved
    // copy.
    ASSERT_TRUE(dm.db.exec(QStringLiteral("update conta set pedido_id = ") + reaberto));
    const QVector<double> edicao = figuras();
    // The saved order holds 1 piece, so the figures 42, 10, 10 and 8 become 43, 11, 11 and 9.
    // Without this the order would compete with itself for stock.
    for (int i = 0; i < novo.size(); ++i)
        EXPECT_DOUBLE_EQ(edicao[i], novo[i] + 1) << "figura " << i;
}

TEST_F(QuantidadeTeste, LinhaExistenteComFalhaDaZero)
{
    // Closing the connection makes the queries fail. The answer is then 0 and not the line's own
    // 6, so a failure does not look like available stock.
    dm.Desconecta();
    EXPECT_DOUBLE_EQ(EstoqueLinhaPedido(dm, QStringLiteral("100"), 1, QStringLiteral("P"), 6), 0);
}

} // namespace
} // namespace vendas::teste_pedido
