#pragma once
// Totals of the order being edited, as the order items page shows them: item count, quantity,
// products total, discount, freight and final total, with the label texts and the plain-number
// hints that the discount and freight sheet reads back.

#include <QString>
#include <QVector>

namespace vendas {

class Db;

// One working-order line as the totals need it.
struct ItemValor {
    double quant = 0.0;
    double total = 0.0;
};

struct SubTotais {
    // False when the local database is not open: only the three hints are set ("0") and the
    // empty-list text is to be hidden; every other text is left to the screen as it was.
    bool conectado = false;

    int itens = 0;
    double quantidade = 0.0;
    double totalProdutos = 0.0; // sum of the item totals, each taken to 4 decimal places
    double desconto = 0.0; // percentage stored in conta.desconto
    double valorDesconto = 0.0; // totalProdutos x desconto / 100, to the cent, ties to even
    double frete = 0.0;
    double totalFinal = 0.0; // totalProdutos - valorDesconto + frete
    bool vazio = false; // no line in the working order: show the empty-list text

    // Label texts (LabelItensPedido, LabelQuantidadePedido, LabelSubTotalPedido, LabelDesconto,
    // LabelFrete, LabelTotalPedido).
    QString itensTexto;
    QString quantidadeTexto;
    QString subTotalTexto;
    QString descontoTexto;
    QString freteTexto;
    QString totalTexto;

    // Hints of LabelSubTotalPedido, LabelDesconto and LabelFrete: plain numbers with the
    // decimal comma and no grouping.
    QString subTotalHint;
    QString descontoHint;
    QString freteHint;
};

// Pure computation over the lines, the stored discount percentage and the freight.
SubTotais CalculaSubTotais(const QVector<ItemValor>& itens, double desconto, double frete);

// Reads conta (discount and freight) and conta_itens and computes the totals. Returns false
// with a Portuguese message when a read fails; a closed database is not an error (see
// SubTotais::conectado).
bool AtualizaSubTotais(Db& db, SubTotais* out, QString* erro);

} // namespace vendas
