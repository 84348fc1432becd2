#pragma once
// Indexes that keep the catalogue queries, the customer search and the order save fast on large
// catalogues. They are created at connect and never change a table's columns; dropping them
// changes no result, only the speed. The name searches have indexes of their own (BuscaNome.h).

#include "order/BuscaNome.h" // the name indexes, made at connect with CriaBuscaNome

#include <QString>
#include <QStringList>

namespace vendas {

class Db;

// The CREATE INDEX statements, in the order they are run.
const QStringList& IndicesCatalogo();

// Creates the indexes that are missing. False with the engine's text when one cannot be made.
bool CriaIndicesCatalogo(Db& db, QString* erro = nullptr);

} // namespace vendas
