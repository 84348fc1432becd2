#pragma once
// Stock reservation of the order upload. When the company commits stock to orders (settings'
// empenho_ped 'S') and the back office's procedures are at the 10/04/2022 level, each order and
// sale is reserved per product, colour and size in RESERVA_ESTOQUE before its header is sent;
// the back office's trigger refuses a reservation beyond the free stock. One reservation id (a
// quoted GUID) serves a whole upload; the `_v2` item and colour procedures receive it last.

#include <QString>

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

    // Reserves the colour rows of order `pedidoId` (0: none; on the first call of its kind also
    // every row still marked for sending). `venda` chooses direct sales instead of orders.
    // On a refusal: false, *msg with the refusal text, the run's reservations removed and the
    // order back to editing.
    bool Reserva(qint64 pedidoId, bool venda, QString* msg);

    // Removes every reservation of this upload (its result is ignored).
    void Limpa();

    // Puts order `pedidoId` that is still 'U' back to 'I' with its local customer id.
    void VoltaEdicao(qint64 pedidoId);

private:
    TDMConta& dm_;
    ProgressoSync& progresso_;
    bool aplica_ = false;
    QString id_ = QStringLiteral("null");
    bool primeiraPedidos_ = true;
    bool primeiraVendas_ = true;
};

} // namespace vendas
