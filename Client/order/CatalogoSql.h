#pragma once
// The SQL texts behind the catalogue queries. Kept apart so that the benchmark runs exactly the
// statements the app runs, and can time the same search without its stock terms. Every value
// (search text, codes, flags) is a bound parameter; nothing typed is spliced into these texts.

#include <QString>

namespace vendas::CatalogoSql {

// Free search: the four groups of active products, one page, with the product-level stock.
// Parameters: :texto, :padrao ("%" + text + "%"), :limite, :pular, and for the name index
// :usaIndice (0/1) and :frase (the folded text as one quoted phrase); VinculaBuscaLivre
// (order/Catalogo.h) binds them all.
// comEstoque = false leaves the stock terms out (ESTOQUE_ATUAL is the back office's stock alone);
// only the benchmark uses that form.
QString BuscaLivre(bool comEstoque = true);

// Coded search (product, size, colour). Parameters: :produto, :tamanho, :cor, :empenha (0/1),
// :limite, :pular.
QString BuscaCodificada(bool comEstoque = true);

// Colours of a product. Parameters: :produto, :empenha.
QString ProdutoCor();

// Sizes of a product in one colour. Parameters: :produto, :cor, :tamanho ('' = all sizes),
// :atacado (0/1), :soComPreco (0/1), :empenha.
QString ProdutoTamanho();

// Counts behind the grid classification. Parameter: :produto.
QString TipoGrade();

// New line of a coded-search row: detailed stock of product, colour and size less the product's
// quantity in the order being edited. Parameters: :produto, :cor, :tamanho.
QString EstoqueNovaLinha();

// Existing line of the order being edited. Parameters: :produto, :cor (0 for a line without
// colour), :semCor (0/1), :tamanho (the line's size), :semTamanho (0/1), :tamGrade (the line's
// size, or the "no size" label when it has none), :tamAntigo (the "no size" label), :empenha,
// :quantLinha.
QString EstoqueLinhaPedido();

} // namespace vendas::CatalogoSql
