#include "upload/EnviaPedidos.h"

#include "app/uDMConta.h"
#include "order/EstadoPedido.h"
#include "sync/ProgressoSync.h"

namespace vendas {

// TEMPORARY BODY, replaced by the order upload itself: nothing is sent yet. With nothing waiting
// the call succeeds (so that a run can finish and download the catalogue); with orders, sales or
// receipts waiting it says plainly that sending is not available, and the run stops there with
// every order kept on the device as it was.
QString EnviaPedidos(TDMConta& dm, QString* pedidos_email, ProgressoSync& progresso)
{
    Q_UNUSED(pedidos_email)
    Q_UNUSED(progresso)
    QString erro;
    int aEnviar = 0;
    if (!EstadoPedido::PedidosAEnviar(dm.db, &aEnviar, &erro))
        return erro;
    bool ok = false;
    const int naoEnviados = dm.db
                                .scalar(QStringLiteral("SELECT count(*) FROM pedidos WHERE status IS NULL"
                                                       " OR status <> 'S'"),
                                    &ok, &erro)
                                .toInt();
    if (!ok)
        return erro;
    if (aEnviar > 0 || naoEnviados > 0)
        return QStringLiteral("O envio de pedidos ainda não está disponível nesta versão. Os pedidos "
                              "continuam guardados no aparelho.");
    return {};
}

} // namespace vendas
