#pragma once
// Schema of the local database: the version-1 creation script and the migration steps that
// bring any older file up to the latest layout.

#include <QString>
#include <QStringList>

namespace vendas {

class Db;

namespace uCriaSQLite {

// The latest schema version the app knows.
constexpr int VersaoAtual = 17;

// Statements of the version-1 creation script, in order (drops, creates, settings row).
const QStringList& ScriptCriacao();

// Drops the known tables and creates the version-1 layout with its settings row.
bool CriaBanco(Db& db, QString* erro = nullptr);

// Runs one schema statement wrapped in its own transaction; errors are swallowed and no
// transaction is left open afterwards.
void ExecutaScript(Db& db, const QString& sql);

// Reads the schema version; brings the file up to the latest version. When criar is true the
// schema is created first. Returns false only when the database cannot be used (an error
// other than a missing settings table while reading the version); a failing data statement of
// a step stops the migration at the last completed version and is reported in erro while the
// call still returns true (the next connect resumes).
bool VerificaMigra(Db& db, bool criar, QString* erro = nullptr, int* versaoFinal = nullptr);

// Applies the steps from version `de` while the version is below `ate`; returns the version
// reached (a failing data statement stops there, its error in erro). Also used to build files
// of older versions in tests.
int AplicaPassos(Db& db, int de, int ate, QString* erro = nullptr);

// Reads "select max(base_versao) from configuracoes"; ok=false when the read fails.
int LeVersao(Db& db, bool* ok, bool* nulo = nullptr, QString* erro = nullptr);

} // namespace uCriaSQLite
} // namespace vendas
