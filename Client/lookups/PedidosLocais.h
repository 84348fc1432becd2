#pragma once
// The local order history: the saved orders of a date range as the list shows them, the rules on
// which saved orders may still be changed, reopening one for editing (it goes back into the
// working order with conta.pedido_id set) and deleting one that was never sent.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

namespace vendas {

class Db;
class TDMConta;

// One list row of the history (GetPedidos).
struct PedidoLocal {
    int id_pedido = 0;
    QVariant numero; // back-office number; null until the upload gives one
    QDate data;
    double quant = 0; // sum of the items' quantities
    double valor = 0; // products total
    QString cliente; // name; "00000123-NAME" once the order has a number
    QString descricao; // "Pedido", "Orc.Venda" or "Orc.Venda - Recebida"
    double desconto = 0; // percentage
    double valor_frete = 0;
    double desconto_rs = 0; // desconto / 100 x valor, to the cent, ties to even
    double valor_final = 0; // valor - desconto_rs + valor_frete
    QVariant status; // 'I', 'U', 'S'

    // "A Enviar" or the number zero-filled to 6 digits, as the list shows it.
    QString NumeroLista() const;
};

// Totals line of the list: sum of the quantities and of the final values.
struct TotaisPedidosLocais {
    double quant = 0;
    double valor = 0;
};
TotaisPedidosLocais SomaPedidosLocais(const QVector<PedidoLocal>& linhas);

// The date range typed in two boxes ("dd/mm/yyyy"). On a bad range: false, `mensagem` is the text
// to show and `campo` 1 (start box) or 2 (end box) the box to focus.
bool ValidaIntervaloDatas(
    const QString& inicio, const QString& fim, QDate* dataIni, QDate* dataFim, QString* mensagem, int* campo);

// GetPedidos: the saved orders (with at least one item) whose date lies in [dataIni, dataFim],
// oldest first. False with the database's message when the read fails.
bool GetPedidos(
    Db& db, const QDate& dataIni, const QDate& dataFim, QVector<PedidoLocal>* linhas, QString* erro);

// Why an order not yet sent waits, as "Consultar" says it: for its new customer's registration in
// the back office, because the back office refused it (the last refusal's text is kept on the
// device until the order is sent), or simply for the next synchronisation.
struct EsperaEnvio {
    enum class Tipo { Nenhuma, Proxima, Cliente, Recusado };
    Tipo tipo = Tipo::Nenhuma; // Nenhuma: sent, or no such order
    QString recusa; // the back office's last refusal, when there was one

    // The sentence the receipt page shows; empty for Nenhuma.
    QString Texto() const;
    // What the list adds after "A Enviar": "aguarda o cliente", "recusado"; empty otherwise.
    QString Marca() const;
};
EsperaEnvio MotivoEspera(Db& db, int pedidoId);

// A saved order that a synchronisation sent: its back-office number and its customer
// ("00000045-MARIA LTDA", as the history lists it).
struct PedidoEnviado {
    int id_pedido = 0;
    qint64 numero = 0;
    QString cliente;
    QString descricao; // "Pedido", "Orc.Venda"

    // "Pedido 000123", "Orc.Venda 000124"
    QString Titulo() const;
};
// The local ids of the saved orders not yet sent (no number).
QVector<int> IdsSemNumero(Db& db);
// Of `ids`, the orders that have a number now, in the order of `ids`.
QVector<PedidoEnviado> PedidosEnviados(Db& db, const QVector<int>& ids);

// Status and number of one saved order. False when the read fails or the order is gone.
bool StatusPedidoLocal(Db& db, int pedidoId, QVariant* status, QVariant* numero, QString* erro);

// What may still be done with a saved order.
namespace RegrasPedidoLocal {
// Reopening and deleting are for orders not yet sent (status 'I'); an order the upload has taken
// ('U', 'S') lives on at the back office and is changed there.
bool PodeEditar(const QVariant& status);
bool PodeExcluir(const QVariant& status);
QString MensagemPedidoIncompleto(); // "Existe um registro de Pedido incompleto. ..."
QString MensagemJaEnviado(); // an order taken by the upload cannot be reopened or deleted
} // namespace RegrasPedidoLocal

// BtnEditar: copies the saved order `pedidoId` back into conta / conta_itens (conta.pedido_id =
// pedidoId), all or nothing. Returns an error text, empty on success: the working order already
// holds an order, the order was sent, or the database failed.
QString ReabrePedidoLocal(TDMConta& dm, int pedidoId);

// Deletes the saved order `pedidoId` with its lines, all or nothing. Refused for orders taken by
// the upload and for the order that is open for editing right now. Error text, empty on success.
QString ExcluiPedidoLocal(Db& db, int pedidoId);

} // namespace vendas
