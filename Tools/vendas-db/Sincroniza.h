#pragma once
// `vendas-db sincroniza BANCO`: the app's synchronisation run on a device file, from a terminal.

#include <QString>
#include <QTextStream>

namespace vendas::dbtool {

// Opens BANCO as the app does, loads its settings and identity, runs the very same run as the
// progress screen and prints each log line as it is written. Exit status 0 only on success; the
// run's error goes to `err`.
int ComandoSincroniza(const QString& settings, const QString& banco, QTextStream& out, QTextStream& err);

} // namespace vendas::dbtool
