#pragma once
// Catalogue queries: what the order screens show about products — the product search with its
// pages, the stock and price per colour and per size, whether a product is sold by plain quantity
// or through the colour and size grid, and the price actually charged.
//
// Stock shown is the available quantity: the back office's stock, plus what is in production,
// minus what is already promised (pending back-office orders, saved orders on this device that the
// back office has not taken over in full, and in the search list the order being edited). Each
// figure is computed by the database in one statement. The queries read the session state of the
// data module, never a screen. On a database failure they return false with the engine's text in
// erro; the screen then shows MensagemFalhaCatalogo().

#include "order/MemTable.h"

#include <QString>
#include <QVariant>

namespace vendas {

class TDMConta;

// Page size of the product list.
int fmax_prod();

// "TENTE NOVAMENTE!\r\nOu verifique o servidor e a rede."
QString MensagemFalhaCatalogo();

// Empty tables with the columns each query fills.
MemTable TabelaProdutos(); // CODIGO, COD_BARRAS, NOME, ..., PRECO_UTILIZADO, ESTOQUE_ATUAL, ...
MemTable TabelaProdutoCor(); // COD_COR, COR_HTML, COD_COR_FORN, NOME_COR, ESTOQUE, FOTO, QUANTIDADE
MemTable TabelaProdutoTamanho(); // TAMANHO, ESTOQUE, AUTOINC, PRECO, DETALHE

// How GetProdutos reads a search text.
struct FormaBusca {
    bool codificada = false;
    QString texto; // the trimmed text (the free search always uses it whole)
    QString produto; // coded form: product code, size and colour number
    QString tamanho;
    int cor = 0;
};
// "CODE&SIZE0012" (or with '#'): the text before the separator is the product, the text between
// it and the last four characters the size, the last four characters (all digits, leading zeros
// allowed) the colour. The text must be at least five characters longer than the part up to and
// including the separator. Anything else is a free search.
FormaBusca AnalisaBusca(const QString& valor);

class Db;
class Query;

// Binds every parameter of the free search statement (CatalogoSql::BuscaLivre) for the trimmed
// text and the rows to skip (PreparaBuscaPorNome, order/BuscaNome.h: the name test folds accents
// and case, the name index serves texts of three characters or more without the LIKE wildcards
// "%" and "_"; other texts read the names one by one).
void VinculaBuscaLivre(Db& db, Query& q, const QString& texto, int pular);

// Product search; valor comes without any leading quantity prefix ("3*"). At most fmax_prod()
// rows after the first pular_registros. A coded text that finds nothing is searched again as free
// text. The rows replace the table's contents; PRECO_UTILIZADO is filled.
bool GetProdutos(
    TDMConta& dm, const QString& valor, int pular_registros, MemTable* produtos, QString* erro = nullptr);

// Colours of a product with their available stock (the order being edited is not subtracted).
bool GetProdutoCor(TDMConta& dm, const QString& produto, MemTable* cores, QString* erro = nullptr);

// Sizes of a product in colour `cor`, with stock and the price of the chosen price type (no
// interest). tipo_preco "2" keeps only sizes whose price is set and not 0; a non-empty tamanho
// keeps only that size.
bool GetProdutoTamanho(TDMConta& dm, const QString& produto, int cor, const QString& tamanho,
    const QString& tipo_preco, MemTable* tamanhos, QString* erro = nullptr);

// 0 = plain product (quantity only), 1 = product with colour and size grid, 2 = incomplete
// product (mensagem "PRODUTO SEM TAMANHO" or "PRODUTO SEM COR"). Editions 'S' and 'F' always give
// 0. On a database failure: -1 with the engine's text in mensagem.
int GetTipoGradeProdutos(TDMConta& dm, const QString& cd, QString* mensagem);

// The wholesale price applies when the order header has "Atacado" chosen, and always in editions
// 'S' and 'F'.
bool PrecoAtacado(const TDMConta& dm);

// Price charged: wholesale or retail price (null counts 0) times (1 + Juros / 100), computed
// exactly and kept to 4 decimal places, the places a line's price is kept and sent with.
double PrecoUtilizado(const TDMConta& dm, const QVariant& precoVenda, const QVariant& precoVendaLj);
// Fills PRECO_UTILIZADO of every row (again, e.g. after the price type changed).
void CalculaPrecoUtilizado(const TDMConta& dm, MemTable* produtos);

// Quantity page, new line of the product list row `linha`: in edition 'N' for a row from a coded
// search (colour and size set), the detailed stock of that product, colour and size less what
// the order being edited already holds of the product; otherwise the row's ESTOQUE_ATUAL.
bool EstoqueNovaLinha(
    TDMConta& dm, const MemTable& produtos, int linha, double* estoque, QString* erro = nullptr);

// Quantity page, existing line of the order being edited (its product, colour, size and
// quantity; a null or empty size means the "no size" label). The line's own quantity counts as
// available again, the product's other lines do not. Any failure gives 0.
double EstoqueLinhaPedido(
    TDMConta& dm, const QString& produto, const QVariant& cor, const QVariant& tamanho, double quantLinha);

} // namespace vendas
