#pragma once
// The order receipt: one saved order as plain text 57 columns wide, for the shop's receipt
// printer and for on-screen display in a fixed-width font. Columns count characters, never
// bytes ("½", "º" and accented letters take one column each). Every line ends with CR LF.

#include "order/Fechamento.h"

#include <QString>

namespace vendas {

class Db;

inline constexpr int kLarguraRecibo = 57;

// MONTA_IMPRESSAO: the receipt of the saved order `ID_PEDIDO`. Missing data (order, customer,
// payment term, representative) prints its fields empty. False with the database's message
// when a read fails.
bool MONTA_IMPRESSAO(Db& db, int ID_PEDIDO, QString* texto, QString* erro);

// The receipt of the closing sheet and the local order history, read from the app's database.
class ReciboLocal : public ReciboPedido {
public:
    explicit ReciboLocal(Db& db)
        : db_(db)
    {
    }
    bool MontaImpressao(int pedidoId, QString* texto, QString* erro) override
    {
        return MONTA_IMPRESSAO(db_, pedidoId, texto, erro);
    }

private:
    Db& db_;
};

} // namespace vendas
