#pragma once
// `vendas-db pedido`: one order saved on a device file as the order screens save it, from a
// terminal (support staff trying an upload, the fleet benchmark's devices).

#include <QStringList>
#include <QTextStream>

namespace vendas::dbtool {

// args: BANCO --cliente CPF/CNPJ [--obs TEXTO] [--dispositivo ID] ITEM... with ITEM =
// PRODUTO:COR:TAMANHO:QUANT (a product of the colour and size grid) or PRODUTO:QUANT (a product sold by
// quantity). The header takes the customer's defaults as the header page does; each line passes the checks of
// its page (stock, when the company reserves it); the save is the order screens' own. Nothing is left in the
// working order when a check fails. --dispositivo names the device identifier the order carries (the file's
// own device, when support staff work on a copy); by default this machine's.
int ComandoPedido(const QString& settings, const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace vendas::dbtool
