#pragma once
// The local half of every download step: the rows the back office returned, written into the
// local table with one prepared statement that names each column and binds a named parameter of
// the same name, run once per row inside one transaction (all rows or none, and fast). The
// statement is prepared once, its parameters looked up once and bound by position.
//
// Each parameter gets its type, as the local column needs it, from the downloaded column of the
// same name (case ignored); a NULL cell gives a NULL parameter, and so does a downloaded column
// that is missing. A parameter may instead carry a fixed value ('X' for the sweep flags, 'S' for
// the status of downloaded rows).

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace vendas {

class Db;
class ProgressoSync;
struct TabelaResultado;

enum class TipoParametro {
    Inteiro, // whole number (texts of digits too)
    Texto,
    Moeda, // money, 4 decimals
    Real, // floating point
    Data, // "yyyy-MM-dd"
    DataHora, // "yyyy-MM-ddTHH:mm:ss" (a date alone stays "yyyy-MM-dd")
};

struct ParametroBloco {
    QString nome; // parameter name in the statement, without the colon
    TipoParametro tipo = TipoParametro::Texto;
    QString origem; // downloaded column; empty: the parameter's own name
    QVariant fixo; // when valid, this value for every row instead of a column
};

struct Bloco {
    QString sql;
    QVector<ParametroBloco> parametros;
    // NULL cells become 0 (whole numbers) or an empty text instead of NULL.
    bool semNulos = false;
};

// A block for `sql` with one parameter per ":name" of the statement, in order, each of type
// Texto unless `tipos` names it (case ignored).
Bloco BlocoDe(const QString& sql, const QVector<QPair<QString, TipoParametro>>& tipos = {});
// Gives the parameter `nome` (case ignored) a fixed value or another source column.
void Fixa(Bloco* b, const QString& nome, const QVariant& valor);
void Origem(Bloco* b, const QString& nome, const QString& coluna);

// A cell of the download converted to the parameter's type; null when it is null or cannot be
// converted.
QVariant ConverteParametro(const QVariant& celula, TipoParametro tipo);

// Writes every row of `t` with `b` in one transaction; progress.AvancaPasso() per row. `antes`,
// when given, runs first inside the same transaction (e.g. the sweep's mark). Nothing is written
// when `t` has no rows and `antes` is empty. Returns false with SQLite's text on failure, having
// written nothing.
bool GravaBloco(Db& db, const TabelaResultado& t, const Bloco& b, ProgressoSync& progresso, QString* erro,
    const std::function<bool(QString*)>& antes = {}, const std::function<bool(QString*)>& depois = {});

} // namespace vendas
