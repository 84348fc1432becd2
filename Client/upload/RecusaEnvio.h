#pragma once
// Why a saved order still waits to be sent, kept on the device (pedidos.motivo_envio) so that the
// local order history can say it: the back office's last refusal of the order (its header or its
// stock reservation) or of its new customer's registration. A failure to reach the back office
// is no refusal: the order simply goes at the next synchronisation. The text is cleared once the
// order is sent.
//
// Recording is best effort: the run reports the refusal itself, and a failed write of this text
// must not change the run's outcome.

#include <QString>

namespace vendas {

class Db;

// Whether `texto` only says the back office could not be reached or gave no readable answer (the
// gateway's time-out, unavailability and invalid-answer messages, a cancelled call): not a refusal.
bool EhFalhaDeTransporte(const QString& texto);

// The back office refused the saved order `pedidoId` with `texto`.
void RegistraRecusaPedido(Db& db, qint64 pedidoId, const QString& texto);

// The back office refused to register the device's new customer `clienteId`: every order of that
// customer that waits for it keeps the text.
void RegistraRecusaCliente(Db& db, qint64 clienteId, const QString& texto);

// Orders sent since: their refusal text is dropped.
void LimpaRecusasEnviadas(Db& db);

} // namespace vendas
