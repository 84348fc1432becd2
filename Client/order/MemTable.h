#pragma once
// MemTable: a small in-memory table with typed, named columns. Query results are copied into it
// so that screens, the sync and the reports can walk, change and re-read rows without holding a
// statement open. Values are QVariant; a null QVariant is SQL NULL. Every value stored goes
// through its column's type, so readers always get the same QVariant type for a column.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

namespace vendas {

class Query;

enum class TipoCampo { Int, Double, Text, Date, Blob };

struct Campo {
    QString nome;
    TipoCampo tipo = TipoCampo::Text;
    int tamanho = 0; // declared width of a text column; informative, never enforced
};

class MemTable {
public:
    MemTable() = default;
    explicit MemTable(QVector<Campo> campos);

    const QVector<Campo>& campos() const { return campos_; }
    int colunas() const { return int(campos_.size()); }
    int linhas() const { return int(linhas_.size()); }
    bool vazia() const { return linhas_.isEmpty(); }

    // Index of a column by name, ignoring case; -1 when there is none.
    int coluna(const QString& nome) const;

    // Drops every row; the columns stay.
    void limpa() { linhas_.clear(); }
    // Appends a row of nulls and returns its index.
    int adiciona();
    // Appends a row given in column order (missing trailing values are null); false when the
    // list is longer than the table is wide.
    bool adiciona(const QVariantList& valores);
    void remove(int linha);

    // Value at a row and column; a null QVariant for a null value or an index out of range.
    QVariant valor(int linha, int coluna) const;
    QVariant valor(int linha, const QString& nome) const;
    // Stores a value converted to the column's type. False for an unknown row or column, or for
    // a value the type cannot hold (e.g. "abc" in an Int column); the cell is then unchanged.
    bool define(int linha, int coluna, const QVariant& valor);
    bool define(int linha, const QString& nome, const QVariant& valor);

    // Typed readers; a null gives 0, an empty text, an invalid date or an empty array.
    qlonglong inteiro(int linha, const QString& nome) const;
    double real(int linha, const QString& nome) const;
    QString texto(int linha, const QString& nome) const;
    QDate data(int linha, const QString& nome) const;
    QByteArray blob(int linha, const QString& nome) const;
    bool nulo(int linha, const QString& nome) const { return valor(linha, nome).isNull(); }

    // Reads every remaining row of a prepared and bound query and appends them. Columns are
    // matched by name (ignoring case); table columns the query lacks stay null, query columns the
    // table lacks are ignored. On failure the rows read so far are dropped again and erro says why.
    bool acrescenta(Query& consulta, QString* erro = nullptr);
    // Replaces the rows with those of the query; on failure the table keeps the rows it had.
    bool carrega(Query& consulta, QString* erro = nullptr);

    // Converts a value to a column type: null stays null; false when it cannot be converted.
    static bool converte(TipoCampo tipo, const QVariant& entrada, QVariant* saida);

private:
    QVector<Campo> campos_;
    QVector<QVector<QVariant>> linhas_;
};

} // namespace vendas
