/*
 * Writes or clears the refusal text on rows of pedidos, by order or by customer, after filtering
 * out texts that only report a failed connection.
 */
#include "upload/RecusaEnvio.h"

#include "remote/UConsome_modulo_apache.h"
#include "store/Db.h"

namespace vendas {

namespace {

// Longest text kept (the column's size).
constexpr int kTamanhoMotivo = 1000;

} // namespace

bool EhFalhaDeTransporte(const QString& texto)
{
    const QString t = texto.trimmed();
    // Compared by ending, so a text with a prefix before the gateway's message still matches; an
    // empty text also counts as no refusal.
    return t.isEmpty() || t.endsWith(msg_gateway::Timeout) || t.endsWith(msg_gateway::Indisponivel)
        || t.endsWith(msg_gateway::NaoExecutou) || t.endsWith(QStringLiteral("Operação cancelada."));
}

void RegistraRecusaPedido(Db& db, qint64 pedidoId, const QString& texto)
{
    if (EhFalhaDeTransporte(texto))
        return;
    // Replaces any earlier reason; a text of 1200 characters keeps its first 1000.
    Query q(db, QStringLiteral("update pedidos set motivo_envio = :motivo where pedido_id = :id"));
    q.bind(QStringLiteral("motivo"), texto.trimmed().left(kTamanhoMotivo))
        .bind(QStringLiteral("id"), pedidoId);
    q.exec();
}

void RegistraRecusaCliente(Db& db, qint64 clienteId, const QString& texto)
{
    if (EhFalhaDeTransporte(texto))
        return;
    // Limited to status 'I', so the customer's orders in other states keep what they have.
    Query q(db,
        QStringLiteral(
            "update pedidos set motivo_envio = :motivo where cod_cli = :cliente and status = 'I'"));
    q.bind(QStringLiteral("motivo"), texto.trimmed().left(kTamanhoMotivo))
        .bind(QStringLiteral("cliente"), clienteId);
    q.exec();
}

void LimpaRecusasEnviadas(Db& db)
{
    db.exec(QStringLiteral(
        "update pedidos set motivo_envio = null where status = 'S' and motivo_envio is not null"));
}

} // namespace vendas
