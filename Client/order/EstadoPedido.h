#pragma once
// The life of a saved order, in one place. A saved order ("pedidos" with its "pedidos_itens" and
// "pedidos_cores" lines) goes through:
//
//   'I', numero null   saved on the device, not yet sent; may be reopened, edited, cancelled
//   'U'                its customer is known to the back office; cod_cli holds clientes.codigo
//   'S', enviar set    the back office took the header and gave it a number; lines still to send
//   'S', enviar null   every line was taken
//   'S', enviar_receb  a direct sale whose payment still has to be sent
//
// Orders ('P', empty or null tipo) and direct sales ('V') follow the same states. Until an order
// is 'S' with no line left to send, its colour lines still hold stock in the catalogue figures.
// Every other part asks here instead of testing the letters itself.

#include <QString>
#include <QVariant>

namespace vendas {

class Db;

namespace EstadoPedido {

inline constexpr QChar StatusIncluido = QLatin1Char('I');
inline constexpr QChar StatusClienteEnviado = QLatin1Char('U');
inline constexpr QChar StatusEnviado = QLatin1Char('S');
inline constexpr QChar TipoPedido = QLatin1Char('P');
inline constexpr QChar TipoVenda = QLatin1Char('V');

enum class Situacao {
    Incluido, // 'I' (also any status other than 'U' and 'S', e.g. null)
    ClienteEnviado, // 'U'
    LinhasAEnviar, // 'S', some line still has enviar set
    RecebimentoAEnviar, // 'S', every line taken, the sale's payment still to send
    Concluido, // 'S', nothing left to send
};

// Situation of one saved order from its status, whether any of its lines still has enviar set,
// and its enviar_receb.
Situacao SituacaoDe(const QVariant& status, bool linhasAEnviar, const QVariant& enviarReceb);

// Only orders not yet sent may be reopened for editing.
bool PodeReabrir(const QVariant& status);

// 'V' is a direct sale; 'P', empty or null is an order.
QChar TipoEfetivo(const QVariant& tipo);
bool EhVendaDireta(const QVariant& tipo);

// Whether a colour line of a saved order still holds stock: its order is not 'S' (null counts as
// not 'S'), or the line itself still has enviar set.
bool SeguraEstoque(const QVariant& status, const QVariant& enviarLinha);

// The same rule as an SQL condition over a pedidos alias and a pedidos_cores alias.
QString CondicaoSeguraEstoque(const QString& aliasPedidos, const QString& aliasCores);

// The number shown for a saved order: "A enviar" while the back office has given none, else the
// number zero-filled to six digits.
QString TextoNumero(const QVariant& numero);

// How many saved orders wait for the upload: the largest of the number of orders with status
// 'I', 1 when any colour line has enviar set, 1 when any order has enviar_receb set.
bool PedidosAEnviar(Db& db, int* quantidade, QString* erro = nullptr);

} // namespace EstadoPedido
} // namespace vendas
