/*
 * Fills in-memory tables for three pick lists from the database. Each public function binds the
 * search text to its own SELECT and gives the query to Carrega, which loads it into a MemTable
 * with the columns declared here. Representatives and carriers share one column layout, so the
 * same list code can show either; payment terms have just a code and a name.
 */
#include "customers/ListasEscolha.h"

#include "app/uDMConta.h"
#include "store/Db.h"

namespace vendas {

namespace {

// "%" + text + "%": the user's own "%" and "_" stay wildcards, as in the other searches.
QString Padrao(const QString& valor)
{
    return QLatin1Char('%') + valor + QLatin1Char('%');
}

// Both person queries alias their columns to these names and list them in this order; a change
// here has to be made in both SELECTs too.
MemTable TabelaPessoas()
{
    return MemTable({
        { QStringLiteral("codigo"), TipoCampo::Int },
        { QStringLiteral("nome"), TipoCampo::Text, 50 },
        { QStringLiteral("cnpj_cpf"), TipoCampo::Text, 18 },
        { QStringLiteral("bloqueado"), TipoCampo::Text, 1 },
        { QStringLiteral("motivo"), TipoCampo::Text, 100 },
    });
}

// Takes the table by value, as an empty layout to fill, and moves it to out only after a full
// load. On failure out keeps its earlier content, and erro may be null.
bool Carrega(Query& q, MemTable t, MemTable* out, QString* erro)
{
    QString e;
    if (!t.carrega(q, &e)) {
        if (erro)
            *erro = e;
        return false;
    }
    *out = std::move(t);
    return true;
}

} // namespace

bool GetRepresentante(TDMConta& dm, const QString& valor, const QString& uf, const QString& cidade,
    MemTable* out, QString* erro)
{
    // Testing :uf = '' inside the SQL lets one statement serve with and without the filter: an
    // empty value makes the condition true for every row. The same goes for :cidade.
    Query q(dm.db,
        QStringLiteral("SELECT codigo, nome, cpf AS cnpj_cpf, coalesce(bloqueado, 'N') AS bloqueado,"
                       " coalesce(motivo, '') AS motivo FROM guias"
                       " WHERE (sem_acento_like(nome, :padrao) OR cpf = :valor) AND nome <> :placeholder"
                       " AND (:uf = '' OR uf = :uf) AND (:cidade = '' OR cidade = :cidade)"
                       " ORDER BY nome, codigo LIMIT :limite"));
    // The limit cuts after sorting, so a broad search gives the first fifty by name; codigo
    // settles the order of equal names and keeps that cut stable.
    q.bind(QStringLiteral("padrao"), Padrao(valor))
        .bind(QStringLiteral("valor"), QString(valor))
        .bind(QStringLiteral("placeholder"), QString(50, QLatin1Char('*')))
        .bind(QStringLiteral("uf"), QString(uf))
        .bind(QStringLiteral("cidade"), QString(cidade))
        .bind(QStringLiteral("limite"), kLimiteListas);
    return Carrega(q, TabelaPessoas(), out, erro);
}

bool GetTransportadora(TDMConta& dm, const QString& valor, const QString& uf, const QString& cidade,
    MemTable* out, QString* erro)
{
    // Carriers get the constants 'N' and '' for bloqueado and motivo, which fits them to the
    // shared layout and never shows one as blocked.
    Query q(dm.db,
        QStringLiteral(
            "SELECT codigo, nome, cnpj AS cnpj_cpf, 'N' AS bloqueado, '' AS motivo FROM transportadora"
            " WHERE (sem_acento_like(nome, :padrao) OR cnpj = :valor)"
            " AND (:uf = '' OR uf = :uf) AND (:cidade = '' OR cidade = :cidade)"
            " ORDER BY nome, codigo LIMIT :limite"));
    q.bind(QStringLiteral("padrao"), Padrao(valor))
        .bind(QStringLiteral("valor"), QString(valor))
        .bind(QStringLiteral("uf"), QString(uf))
        .bind(QStringLiteral("cidade"), QString(cidade))
        .bind(QStringLiteral("limite"), kLimiteListas);
    return Carrega(q, TabelaPessoas(), out, erro);
}

bool GetPrazo(TDMConta& dm, const QString& valor, MemTable* out, QString* erro)
{
    // descricao is renamed to nome to match the column declared below. There is no limit, so an
    // empty search text lists all terms except code 9.
    Query q(dm.db,
        QStringLiteral(
            "SELECT codigo, descricao AS nome FROM prazo"
            " WHERE sem_acento_like(descricao, :padrao) AND codigo <> 9 ORDER BY descricao, codigo"));
    q.bind(QStringLiteral("padrao"), Padrao(valor));
    return Carrega(q,
        MemTable({ { QStringLiteral("codigo"), TipoCampo::Int },
            { QStringLiteral("nome"), TipoCampo::Text, 50 } }),
        out, erro);
}

} // namespace vendas
