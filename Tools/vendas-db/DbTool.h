#pragma once
// The support tool's commands, kept apart from main() so tests can run them in process too.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace vendas::dbtool {

// Runs the tool with its arguments (without the program name). Reads secrets from `in` (never
// from the arguments), writes results to out and errors to err; returns the process exit code.
int Executa(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);

} // namespace vendas::dbtool
