/*
 * Runs the product searches and the stock and price lookups of the order screens, binding session
 * state to the statements of CatalogoSql. A search text is first split by AnalisaBusca, then
 * GetProdutos fills a table through the coded or the free statement and finishes it with the
 * charged price. The colour, size and stock functions take a product from that list and read finer
 * figures for it. Edition, price type, interest and stock reservation come from the data module at
 * each call, so the header must be settled before prices are read.
 */
#include "order/Catalogo.h"

#include "app/uDMConta.h"
#include "common/uUtil.h"
#include "order/CatalogoSql.h"
#include "order/IndicesCatalogo.h"
#include "order/ValorItem.h"
#include "store/Db.h"

#include <algorithm>

namespace vendas {

namespace {

// Accepts ASCII digits only, because QString::toInt, which later reads the colour, does not
// convert the other Unicode digits that QChar::isDigit would let through.
bool EhDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool EdicaoSouF(const TDMConta& dm)
{
    return dm.BASE_DADOS == u'S' || dm.BASE_DADOS == u'F';
}

// Gives false so that a caller can report and leave in one return statement; erro may be null, as
// it is by default in the public functions.
bool Falha(const QString& e, QString* erro)
{
    if (erro)
        *erro = e;
    return false;
}

} // namespace

int fmax_prod()
{
    return 30;
}

QString MensagemFalhaCatalogo()
{
    return QStringLiteral("TENTE NOVAMENTE!\r\nOu verifique o servidor e a rede.");
}

// The column names match the aliases of both search statements, except PRECO_UTILIZADO, which
// neither selects and CalculaPrecoUtilizado fills after loading.
MemTable TabelaProdutos()
{
    using T = TipoCampo;
    return MemTable(
        { { QStringLiteral("CODIGO"), T::Text, 13 }, { QStringLiteral("COD_BARRAS"), T::Text, 14 },
            { QStringLiteral("NOME"), T::Text, 64 }, { QStringLiteral("UNIDADE"), T::Text, 6 },
            { QStringLiteral("FOTO"), T::Blob }, { QStringLiteral("CODIGO_COR_FORN"), T::Text, 15 },
            { QStringLiteral("NOME_COR"), T::Text, 30 }, { QStringLiteral("TAMANHO"), T::Text, 3 },
            { QStringLiteral("CODIGO_COR"), T::Int }, { QStringLiteral("PRECO_VENDA"), T::Double },
            { QStringLiteral("PRECO_VENDA_LJ"), T::Double }, { QStringLiteral("PRECO_UTILIZADO"), T::Double },
            { QStringLiteral("ESTOQUE_ATUAL"), T::Double }, { QStringLiteral("AUTOINC"), T::Int },
            { QStringLiteral("MD5_FOTO"), T::Text, 50 }, { QStringLiteral("TIPO_PRECO"), T::Text, 1 } });
}

MemTable TabelaProdutoCor()
{
    using T = TipoCampo;
    return MemTable({ { QStringLiteral("COD_COR"), T::Int }, { QStringLiteral("COR_HTML"), T::Text, 7 },
        { QStringLiteral("COD_COR_FORN"), T::Text, 15 }, { QStringLiteral("NOME_COR"), T::Text, 30 },
        { QStringLiteral("ESTOQUE"), T::Double }, { QStringLiteral("FOTO"), T::Blob },
        { QStringLiteral("QUANTIDADE"), T::Text, 250 } });
}

MemTable TabelaProdutoTamanho()
{
    using T = TipoCampo;
    return MemTable({ { QStringLiteral("TAMANHO"), T::Text, 3 }, { QStringLiteral("ESTOQUE"), T::Double },
        { QStringLiteral("AUTOINC"), T::Int }, { QStringLiteral("PRECO"), T::Double },
        { QStringLiteral("DETALHE"), T::Text, 10 } });
}

// "AB12&GG0007" has 11 characters and the separator at 4, so the length test passes (11 >= 10):
// product "AB12", size "GG", colour 7. "AB12&0007" has only 9 and stays a free search.
FormaBusca AnalisaBusca(const QString& valor)
{
    FormaBusca f;
    f.texto = uUtil::Trim(valor);
    const QString& t = f.texto;
    // Only the first occurrence of each separator is tried, '&' before '#'. A text that fails with
    // '&' can still be coded through '#'.
    for (const QChar sep : { QLatin1Char('&'), QLatin1Char('#') }) {
        const int i = int(t.indexOf(sep));
        // At least one character of size between the separator and the four colour digits.
        if (i < 0 || t.size() < i + 6)
            continue;
        const QString cor = t.right(4);
        if (!std::all_of(cor.begin(), cor.end(), EhDigito))
            continue;
        f.codificada = true;
        f.produto = uUtil::Trim(t.left(i));
        f.tamanho = uUtil::Trim(t.mid(i + 1, t.size() - 4 - (i + 1)));
        f.cor = cor.toInt();
        return f;
    }
    return f;
}

bool PrecoAtacado(const TDMConta& dm)
{
    return EdicaoSouF(dm) || dm.estado.OpcaoPreco.trimmed() == QLatin1String("A");
}

// The interest goes on the list price, never on an earlier result: a price of 10 with Juros 5
// gives 10.5. A null price gives 0.
double PrecoUtilizado(const TDMConta& dm, const QVariant& precoVenda, const QVariant& precoVendaLj)
{
    const QVariant& base = PrecoAtacado(dm) ? precoVenda : precoVendaLj;
    const double preco = base.isNull() ? 0.0 : base.toDouble();
    return PrecoComJuros(preco, dm.estado.Juros);
}

void CalculaPrecoUtilizado(const TDMConta& dm, MemTable* produtos)
{
    const int cVenda = produtos->coluna(QStringLiteral("PRECO_VENDA"));
    const int cLoja = produtos->coluna(QStringLiteral("PRECO_VENDA_LJ"));
    const int cUsado = produtos->coluna(QStringLiteral("PRECO_UTILIZADO"));
    // A table without one of the three columns is left unchanged.
    if (cVenda < 0 || cLoja < 0 || cUsado < 0)
        return;
    for (int i = 0; i < produtos->linhas(); ++i)
        produtos->define(
            i, cUsado, PrecoUtilizado(dm, produtos->valor(i, cVenda), produtos->valor(i, cLoja)));
}

// `texto` must come already trimmed, since the statement compares it exactly with codes and bar
// codes. The pattern, the index flag and the phrase come from one preparation of the same text, so
// they agree on which way the name group takes.
void VinculaBuscaLivre(Db& db, Query& q, const QString& texto, int pular)
{
    const BuscaPorNome b = PreparaBuscaPorNome(db, IndiceNomeProdutos(), texto);
    q.bind(QStringLiteral("texto"), texto)
        .bind(QStringLiteral("padrao"), b.padrao)
        .bind(QStringLiteral("usaIndice"), b.usaIndice ? 1 : 0)
        .bind(QStringLiteral("frase"), b.frase)
        .bind(QStringLiteral("limite"), fmax_prod())
        .bind(QStringLiteral("pular"), pular);
}

bool GetProdutos(TDMConta& dm, const QString& valor, int pular_registros, MemTable* produtos, QString* erro)
{
    const FormaBusca forma = AnalisaBusca(valor);
    // The free statement limits each group to :limite + :pular, so a negative skip would shorten
    // the page: -10 would leave 20 rows instead of 30.
    const int pular = std::max(0, pular_registros);
    // Rows are loaded into a local table and moved out at the end, so a failed read leaves the
    // caller's list as it was.
    MemTable lida = TabelaProdutos();

    if (forma.codificada) {
        Query q(dm.db, CatalogoSql::BuscaCodificada());
        q.bind(QStringLiteral("produto"), forma.produto)
            .bind(QStringLiteral("tamanho"), forma.tamanho)
            .bind(QStringLiteral("cor"), forma.cor)
            .bind(QStringLiteral("empenha"), dm.estado.empenha ? 1 : 0)
            .bind(QStringLiteral("limite"), fmax_prod())
            .bind(QStringLiteral("pular"), pular);
        if (!lida.carrega(q, erro))
            return false;
    }
    // Reached by free texts and by coded ones that found no row. The whole text is used again
    // here, because a product code or name may itself contain a separator.
    if (lida.vazia()) {
        // Products written since the last search go into the name index first; should that fail,
        // the search reads them apart and is right all the same.
        AtualizaBuscaNome(dm.db, IndiceNomeProdutos());
        Query q(dm.db, CatalogoSql::BuscaLivre());
        VinculaBuscaLivre(dm.db, q, forma.texto, pular);
        if (!lida.carrega(q, erro))
            return false;
    }
    CalculaPrecoUtilizado(dm, &lida);
    *produtos = std::move(lida);
    return true;
}

// Pending back-office orders are subtracted only when `empenha` is on, whereas the free product
// search subtracts them regardless. A product without colours gives true and an empty table.
bool GetProdutoCor(TDMConta& dm, const QString& produto, MemTable* cores, QString* erro)
{
    MemTable lida = TabelaProdutoCor();
    Query q(dm.db, CatalogoSql::ProdutoCor());
    q.bind(QStringLiteral("produto"), produto).bind(QStringLiteral("empenha"), dm.estado.empenha ? 1 : 0);
    if (!lida.carrega(q, erro))
        return false;
    *cores = std::move(lida);
    return true;
}

bool GetProdutoTamanho(TDMConta& dm, const QString& produto, int cor, const QString& tamanho,
    const QString& tipo_preco, MemTable* tamanhos, QString* erro)
{
    MemTable lida = TabelaProdutoTamanho();
    Query q(dm.db, CatalogoSql::ProdutoTamanho());
    q.bind(QStringLiteral("produto"), produto)
        .bind(QStringLiteral("cor"), cor)
        .bind(QStringLiteral("tamanho"), tamanho)
        .bind(QStringLiteral("atacado"), PrecoAtacado(dm) ? 1 : 0)
        .bind(QStringLiteral("soComPreco"), tipo_preco == QLatin1String("2") ? 1 : 0)
        .bind(QStringLiteral("empenha"), dm.estado.empenha ? 1 : 0);
    if (!lida.carrega(q, erro))
        return false;
    *tamanhos = std::move(lida);
    return true;
}

// Compares the number of size and colour rows with the number carrying the "none" labels of
// configuracoes. One label row of each gives 0; one label size with three colours gives 1; four
// sizes with one label colour also give 1. `mensagem` is written only for results 2 and -1.
int GetTipoGradeProdutos(TDMConta& dm, const QString& cd, QString* mensagem)
{
    if (EdicaoSouF(dm))
        return 0;
    Query q(dm.db, CatalogoSql::TipoGrade());
    q.bind(QStringLiteral("produto"), cd);
    // The statement is a SELECT of counts without a FROM, which yields one row even for an unknown
    // product, so a missing row means the read failed.
    if (!q.next()) {
        if (mensagem)
            *mensagem = q.error().isEmpty() ? MensagemFalhaCatalogo() : q.error();
        return -1;
    }
    const qlonglong tamanhos = q.value(0).toLongLong();
    const qlonglong tamanhosAntigos = q.value(1).toLongLong();
    const qlonglong cores = q.value(2).toLongLong();
    const qlonglong coresAntigas = q.value(3).toLongLong();

    // A single size (or colour) row that is the label standing for "none" means the product has
    // no real sizes (or colours).
    bool temTamanhos = true;
    if (tamanhos == 1 && tamanhosAntigos == 1) {
        temTamanhos = false;
    } else if (tamanhos == 0) {
        // Sizes are judged before colours, so a product lacking both is reported as lacking sizes.
        if (mensagem)
            *mensagem = QStringLiteral("PRODUTO SEM TAMANHO");
        return 2;
    }
    if (cores == 1 && coresAntigas == 1)
        return temTamanhos ? 1 : 0;
    if (cores == 0) {
        if (mensagem)
            *mensagem = QStringLiteral("PRODUTO SEM COR");
        return 2;
    }
    return 1;
}

bool EstoqueNovaLinha(TDMConta& dm, const MemTable& produtos, int linha, double* estoque, QString* erro)
{
    if (linha < 0 || linha >= produtos.linhas())
        return Falha(QStringLiteral("Produto não encontrado na lista."), erro);
    // The free search selects both columns as NULL, so only rows of the coded search pass this
    // test.
    const bool codificada = !produtos.nulo(linha, QStringLiteral("CODIGO_COR"))
        && !produtos.nulo(linha, QStringLiteral("TAMANHO"));
    if (dm.BASE_DADOS != u'N' || !codificada) {
        *estoque = produtos.real(linha, QStringLiteral("ESTOQUE_ATUAL"));
        return true;
    }
    // The statement subtracts everything the order holds of the product, in whatever colour or
    // size: 10 in stock for this colour and size, with 3 of another colour already in the order,
    // gives 7.
    Query q(dm.db, CatalogoSql::EstoqueNovaLinha());
    q.bind(QStringLiteral("produto"), produtos.texto(linha, QStringLiteral("CODIGO")))
        .bind(QStringLiteral("cor"), produtos.inteiro(linha, QStringLiteral("CODIGO_COR")))
        .bind(QStringLiteral("tamanho"), produtos.texto(linha, QStringLiteral("TAMANHO")));
    if (!q.next())
        return Falha(q.error().isEmpty() ? MensagemFalhaCatalogo() : q.error(), erro);
    *estoque = q.value(0).toDouble();
    return true;
}

// The statement adds `quantLinha` and subtracts all the order's lines of the product, this one
// included. With 10 in stock, 4 on this line and 3 on another, the result is 10 + 4 - 7 = 7.
// `quantLinha` must therefore be the quantity already stored, not one being typed.
double EstoqueLinhaPedido(
    TDMConta& dm, const QString& produto, const QVariant& cor, const QVariant& tamanho, double quantLinha)
{
    const bool semCor = cor.isNull() || cor.toString().trimmed().isEmpty();
    const QString tam = tamanho.isNull() ? QString() : tamanho.toString();
    const bool semTamanho = tam.trimmed().isEmpty();
    Query q(dm.db, CatalogoSql::EstoqueLinhaPedido());
    q.bind(QStringLiteral("produto"), produto)
        .bind(QStringLiteral("cor"), semCor ? 0 : cor.toLongLong())
        .bind(QStringLiteral("semCor"), semCor ? 1 : 0)
        .bind(QStringLiteral("tamanho"), tam)
        .bind(QStringLiteral("semTamanho"), semTamanho ? 1 : 0)
        .bind(QStringLiteral("tamGrade"), semTamanho ? dm.estado.VAR_TAM_ANTIGOS : tam)
        .bind(QStringLiteral("tamAntigo"), dm.estado.VAR_TAM_ANTIGOS)
        .bind(QStringLiteral("empenha"), dm.estado.empenha ? 1 : 0)
        .bind(QStringLiteral("quantLinha"), quantLinha);
    if (!q.next())
        return 0.0;
    return q.value(0).toDouble();
}

} // namespace vendas
