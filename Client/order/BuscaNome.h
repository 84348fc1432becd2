#pragma once
// Search by part of a name, forgiving accents and case, for products (the free search) and
// customers (the customer search): the SQL function that compares names, and the name indexes
// that keep the searches fast on large catalogues.
//
// A name index has four parts:
//   - the full-text table `X_nome_busca` (trigram tokenizer folding case and accents, no copy of
//     the names), whose rowid is not the row's own but its place in name order. Each name is
//     indexed with two marker characters after it, so that every letter of it starts a trigram
//     and a text of one or two letters can be looked up too (`X_nome_termos` lists the trigrams);
//   - the order table `X_nome_ordem` (place, row id), places spread apart in the order of the
//     table's own name index (products: active ones by name and code; customers: by name and
//     local id), so that a new name gets a free place between its neighbours;
//   - the queue `X_nome_busca_fila`, where three triggers on the table note the rows written
//     (inserted, deleted, renamed, and for products made active or inactive). Noting costs the
//     writer a microsecond or two; writing the full-text table from a trigger would cost tens
//     (it flushes at every statement) and slow the sync's writes several times over.
// Since the full-text table lists its rows in order of place, a search reads the matches in name
// order and stops when the page is full, however many names match. The searches read the rows
// still in the queue apart, so they are right at every moment; AtualizaBuscaNome empties it.

#include <QString>
#include <QStringList>

namespace vendas {

class Db;

struct IndiceNome {
    QString origem; // the table whose `nome` is indexed
    QString desempate; // the column that orders equal names
    QString filtro; // the rows indexed (a condition on the table)
    QStringList vigiadas; // columns whose change re-places a row (besides the rowid)
    QString tabela; // the full-text table
    QString termos; // its trigrams (fts5vocab)
    QString ordem; // the order table
    QString fila; // the rows written since the index was last brought up to date
    QString indiceOrdem; // of the order table, by row id
    QStringList gatilhos; // after insert, after delete, after update
};
const IndiceNome& IndiceNomeProdutos(); // produtos_nome_busca: active products, ties by codigo
const IndiceNome& IndiceNomeClientes(); // clientes_nome_busca: every customer, ties by cliente_id

// True for a table that belongs to a name index (the full-text table and the tables it keeps its
// data in, its list of trigrams, the queue, the order table): an index, not part of the layout.
bool TabelaDeIndiceDeNomes(const QString& nome);

// The statements that make one name index: the full-text table, its list of trigrams, the
// queue, the order table and its index, then the triggers. A file whose index differs from these
// (an older version, a table recreated) gets it again.
QStringList DefinicaoIndiceNome(const IndiceNome& indice);

// Registers on the connection the SQL function the name searches call (sem_acento_like), then
// makes each name index whose tables or triggers are missing or differ from DefinicaoIndiceNome
// (filling it from its table in the same transaction), and brings the others up to date.
bool CriaBuscaNome(Db& db, QString* erro = nullptr);

// Brings one name index up to date with the rows in its queue, in one transaction: each gets a
// place between its neighbours (when a gap is full, or when the queue holds a large share of the
// table, every place is given again). Nothing to do costs one read. Inside an open transaction it
// does nothing: the caller's writes are moved at a later call. The searches call it before they
// read; the sync should call it once after its writes, on its own thread, so that the first
// search does not pay for them.
bool AtualizaBuscaNome(Db& db, const IndiceNome& indice, QString* erro = nullptr);
bool AtualizaBuscaNome(Db& db, QString* erro = nullptr); // both indexes

// sem_acento_like(valor, padrao): 1 when `valor` matches the LIKE pattern `padrao` (no escape
// character; "%" and "_" are wildcards) once both are folded by SemAcento (common/SemAcento.h),
// 0 when not, NULL when either is NULL. The folded pattern is kept while a statement runs.
bool RegistraSemAcentoLike(Db& db, QString* erro = nullptr);

// A typed text as the name searches use it: `padrao` is the LIKE pattern "%" + text + "%" (the
// user's own "%" and "_" stay wildcards), `frase` the query for the full-text table, and
// `usaIndice` whether the index serves the text. It does for three characters or more without
// wildcards (the folded text as one phrase), and for one or two plain characters when few
// trigrams begin with them (any of those trigrams). Other texts walk the names in order until
// the page is full, which the many names they match make quick.
struct BuscaPorNome {
    QString padrao;
    QString frase;
    bool usaIndice = false;
};
BuscaPorNome PreparaBuscaPorNome(Db& db, const IndiceNome& indice, const QString& texto);

} // namespace vendas
