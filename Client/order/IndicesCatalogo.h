#pragma once
// Indexes that keep the catalogue queries and the order save fast on large catalogues. They are
// created at connect with IF NOT EXISTS and never change a table's columns; dropping them changes
// no result, only the speed.

#include <QString>
#include <QStringList>

namespace vendas {

class Db;

// The CREATE INDEX statements, in the order they are run.
const QStringList& IndicesCatalogo();

// Creates the indexes that are missing. False with the engine's text when one cannot be made.
bool CriaIndicesCatalogo(Db& db, QString* erro = nullptr);

// Substring index of the product names (`produtos_nome_busca`, full-text table with the trigram
// tokenizer and no copy of the text), kept by three triggers on `produtos`. The free search
// asks it which products may contain the typed text, so a search by code or barcode no longer
// reads every name. Rows are linked by the rowid of `produtos`.
QString TabelaBuscaNome();
QStringList GatilhosBuscaNome();

// Makes the name index and its triggers when any of them is missing (a new file, a file from an
// older version, or `produtos` recreated), filling it from the products in the same transaction.
bool CriaBuscaNome(Db& db, QString* erro = nullptr);

} // namespace vendas
