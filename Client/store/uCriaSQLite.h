#pragma once
// Schema of the local database: the version-1 creation script and the migration steps that
// bring any older file up to the latest layout.

#include <QString>
#include <QStringList>

namespace vendas {

class Db;

namespace uCriaSQLite {

// The latest schema version the app knows.
constexpr int VersaoAtual = 19;

// Statements of the version-1 creation script, in order (drops, creates, settings row).
const QStringList& ScriptCriacao();

// Drops the known tables and creates the version-1 layout with its settings row.
bool CriaBanco(Db& db, QString* erro = nullptr);

// Runs one schema statement wrapped in its own transaction; errors are swallowed and no
// transaction is left open afterwards.
void ExecutaScript(Db& db, const QString& sql);

// What an open file holds, read without writing anything.
enum class Situacao {
    SemEsquema, // no tables at all, or only our tables, every one empty, and no version
    Nosso, // our settings table with a version from 1 to VersaoAtual
    MaisNovo, // a version above VersaoAtual: written by a newer release of the app
    VersaoInvalida, // a version that no release writes (0, negative, text, fraction)
    SemVersaoComDados, // no version (no settings table, no row, or null) but our tables hold rows
    Estranho, // no version and a table the app never makes: another program's file
};

struct Analise {
    Situacao situacao = Situacao::SemEsquema;
    int versao = 0; // for Nosso and MaisNovo
    QString versaoTexto; // the stored version as written ("" when there is none)
    QString tabela; // Estranho: a foreign table; SemVersaoComDados: a table of ours with rows
};

// Looks at the tables and the stored version. False only when the file cannot be read.
bool Analisa(Db& db, Analise* out, QString* erro = nullptr);

// Whether the app may use the file as it is (SemEsquema: after creating the schema).
bool Aceita(const Analise& a);

// Why a file is refused, naming it; empty for a file the app accepts.
QString MensagemRecusa(const Analise& a, const QString& caminho);

// Names of every table that the creation script and the steps make, lower-case.
const QStringList& TabelasConhecidas();

// Brings the file up to the latest version. When criar is true the schema is created first.
// The schema is created only in a file with no schema yet (see Situacao::SemEsquema); any other
// file without a usable version is refused with MensagemRecusa and left as it was. Returns false
// when the file is refused or cannot be read; a failing data statement of a step stops the
// migration at the last completed version and is reported in erro while the call still returns
// true (the next connect resumes).
bool VerificaMigra(Db& db, bool criar, QString* erro = nullptr, int* versaoFinal = nullptr);

// Applies the steps from version `de` while the version is below `ate`; returns the version
// reached (a failing data statement stops there, its error in erro). Also used to build files
// of older versions in tests.
int AplicaPassos(Db& db, int de, int ate, QString* erro = nullptr);

// Reads "select max(base_versao) from configuracoes"; ok=false when the read fails.
int LeVersao(Db& db, bool* ok, bool* nulo = nullptr, QString* erro = nullptr);

} // namespace uCriaSQLite
} // namespace vendas
