#pragma once
// Stock reservation of the order upload. When the company commits stock to orders (settings'
// empenho_ped 'S') and the back office's procedures are at the 10/04/2022 level, each order and
// sale is reserved per product, colour and size in RESERVA_ESTOQUE before its header is sent;
// the back office's trigger refuses a reservation beyond the free stock. One reservation id (a
// quoted GUID) serves a whole upload; the `_v2` item and colour procedures receive it last.
//
// An upload that dies (a flat battery, a lost network, a process killed by the system) must not
// leave its reservations holding stock until the back office's two-day purge: the id is written
// to the device (table reservas_envio) before the first reservation block is sent, and the next
// upload, before it reserves anything, deletes that id's rows in the back office and forgets the
// id only once the delete was accepted. An upload that sent all its lines forgets its id without
// deleting anything: the rows of its numbered orders stay for the back office's procedures.

#include "upload/BlocoEnvio.h"

#include <QString>
#include <QVector>

namespace vendas {

class TDMConta;
class ProgressoSync;

class ReservaEstoque {
public:
    ReservaEstoque(TDMConta& dm, ProgressoSync& progresso);

    // True when reservations are sent at all (switch on and procedure level 10/04/2022).
    bool aplica() const { return aplica_; }
    // "null" until the first reservation; then the GUID in braces inside single quotes.
    const QString& id() const { return id_; }
    bool temId() const { return id_ != QLatin1String("null"); }

    // The reservation blocks of order `pedidoId` (0: none; on the first call of its kind also
    // every colour row still marked for sending), ready to go: the id is recorded on the device
    // first, the rows are read and logged. `venda` chooses direct sales instead of orders. No
    // block when reservations are off or there is no row. Each block's keys are the product,
    // colour and size of its rows (the back office locks each while it checks the free stock);
    // the first block also purges old reservations. False on a local failure, with the text.
    bool Prepara(qint64 pedidoId, bool venda, QVector<BlocoMontado>* blocos, QString* msg);

    // The text of a refused reservation block ("Incluir Reserva Pedido 1 " … "4 ", the stock hint,
    // the back office's text). The caller then removes the run's reservations (Limpa, once no
    // call is in flight) and puts the order back to editing (VoltaEdicao).
    static QString TextoRecusa(bool venda, bool cheio, const QString& erro);

    // Removes every reservation of this upload. Its result does not stop the upload; the id is
    // forgotten on the device once the back office accepted the delete.
    void Limpa();

    // Deletes in the back office the reservations of earlier uploads recorded on the device and
    // forgets each id whose delete was accepted (an id the back office did not delete stays for
    // the next upload). False only when the device's record cannot be read.
    bool LiberaAbandonadas(QString* msg);

    // This upload sent every line its reservations stood for: its id is forgotten on the device,
    // and its rows stay in the back office.
    bool Conclui(QString* msg);

    // Puts order `pedidoId` that is still 'U' back to 'I' with its local customer id.
    void VoltaEdicao(qint64 pedidoId);

private:
    TDMConta& dm_;
    ProgressoSync& progresso_;
    bool aplica_ = false;
    QString id_ = QStringLiteral("null");
    QString guid_; // the id as the device records it (without quotes)
    bool primeiraPedidos_ = true;
    bool primeiraVendas_ = true;
};

} // namespace vendas
