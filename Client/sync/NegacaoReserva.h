#pragma once
// A stock reservation refused by the back office, told to the user. The back office's trigger
// (BI_RESERVA_ESTOQUE) refuses with a text holding
//     PROC_NEGADO| <local order id>| <product>| <size>| <colour number>| <colour name>| …
// which the customer stage and the order upload return as their error. The run turns it into a
// message that names the order, its customer and the product, and puts an order of which nothing
// was sent back into editing ('I').

#include <QString>

namespace vendas {

class Db;

// The message for `erro` when it is a refused reservation; any other text comes back unchanged.
QString TraduzNegacaoReserva(Db& db, const QString& erro);

} // namespace vendas
