#pragma once
// The technician code that opens the device provisioning group of the settings page. It is
// computed, never stored: six digits derived from the current UTC date and hour and the secret
// of the deployment settings ([suporte] segredo_tecnico). Support staff compute the same value
// with `vendas-db codigo-tecnico`; UTC keeps both sides in step across time zones.

#include <QDateTime>
#include <QString>

namespace vendas::CodigoTecnico {

// Number of characters of a code.
inline constexpr int Tamanho = 6;

// The code for the hour that holds `instante` (taken in UTC). Empty when the secret is empty:
// a device without a secret accepts no code at all.
QString Calcula(const QDateTime& instante, const QString& segredo);

// The code of the moment, from the replaceable clock.
QString DoMomento(const QString& segredo);

// True when `digitado` has exactly six characters and equals the code of the moment.
bool Confere(const QString& digitado, const QString& segredo);

} // namespace vendas::CodigoTecnico
