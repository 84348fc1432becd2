#pragma once
// Literals for the SQL text sent to the back office. Every value spliced into that text goes
// through one of these, so quoting and number and date forms are decided in one place.

#include <QDate>
#include <QString>
#include <QVariant>

namespace vendas {

// 'text' with each inner ' doubled. An empty or null text gives '' (an empty string literal).
QString SqlTexto(const QString& texto);

// Like SqlTexto, but a null QVariant (or one holding a null QString) gives the bare word null.
QString SqlTextoOuNull(const QVariant& valor);

// Fixed point with `casas` decimals and a full stop, no grouping: 1234.5 with 2 -> 1234.50.
QString SqlNumero(double valor, int casas);

// Integer literal.
QString SqlInteiro(qint64 valor);

// 'dd.mm.yyyy'; an invalid date gives null.
QString SqlData(const QDate& data);

} // namespace vendas
