#pragma once
// Indexes that keep the catalogue queries, the customer search and the order save fast on large
// catalogues. They are created at connect and never change a table's columns; dropping them
// changes no result, only the speed.

#include <QString>
#include <QStringList>

namespace vendas {

class Db;

// The CREATE INDEX statements, in the order they are run.
const QStringList& IndicesCatalogo();

// Creates the indexes that are missing. False with the engine's text when one cannot be made.
bool CriaIndicesCatalogo(Db& db, QString* erro = nullptr);

// Substring indexes of the product and customer names (full-text tables with the trigram
// tokenizer, folding case and accents, and no copy of the text), each kept by three triggers on
// its table and linked to it by rowid. The name searches ask them which rows may contain the
// typed text, so a search by code, barcode, document or a rare fragment reads no other name.
struct IndiceNome {
    QString tabela; // the full-text table
    QString origem; // the table whose `nome` it indexes
    QStringList gatilhos; // after insert, after delete, after update
};
const IndiceNome& IndiceNomeProdutos(); // produtos_nome_busca over produtos
const IndiceNome& IndiceNomeClientes(); // clientes_nome_busca over clientes
// Kept for the callers that name the product index alone.
QString TabelaBuscaNome();
QStringList GatilhosBuscaNome();

// The statements that make one name index, in order: the table, then its triggers. A file whose
// index or triggers differ from these (an older version, a table recreated) gets them again.
QStringList DefinicaoIndiceNome(const IndiceNome& indice);

// Registers on the connection the SQL function the name searches call (sem_acento_like), then
// makes each name index whose table or triggers are missing or differ from DefinicaoIndiceNome,
// filling it from its table in the same transaction.
bool CriaBuscaNome(Db& db, QString* erro = nullptr);

// sem_acento_like(valor, padrao): 1 when `valor` matches the LIKE pattern `padrao` (no escape
// character; "%" and "_" are wildcards) once both are folded by SemAcento (common/SemAcento.h),
// 0 when not, NULL when either is NULL. The folded pattern is kept while a statement runs.
bool RegistraSemAcentoLike(Db& db, QString* erro = nullptr);

// A typed text as the name searches use it: `padrao` is the LIKE pattern "%" + text + "%" (the
// user's own "%" and "_" stay wildcards), `frase` the folded text as one quoted phrase for the
// name index, and `usaIndice` whether the index can serve it: three characters or more once
// folded, and no wildcard. Shorter texts and texts with wildcards read the names one by one.
struct BuscaPorNome {
    QString padrao;
    QString frase;
    bool usaIndice = false;
};
BuscaPorNome PreparaBuscaPorNome(const QString& texto);

} // namespace vendas
