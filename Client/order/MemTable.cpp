/*
 * Keeps typed rows in memory, filled by hand or copied from a query. Cell values enter through
 * converte, which turns them into the column's type or refuses them, so the typed readers need
 * little checking of their own. Each row is as wide as campos_, and that is why one range check
 * against the columns is enough before indexing a row. Bulk loads are undone or discarded on
 * failure, so callers do not see half a result.
 */
#include "order/MemTable.h"

#include "store/Db.h"

#include <QDateTime>
#include <cmath>

namespace vendas {

MemTable::MemTable(QVector<Campo> campos)
    : campos_(std::move(campos))
{
}

// A linear search; when two columns share a name, the first one is found. Access by name repeats
// it per cell, so a long loop can fetch the index once and use the overloads that take a number.
int MemTable::coluna(const QString& nome) const
{
    for (int i = 0; i < campos_.size(); ++i)
        if (campos_[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int MemTable::adiciona()
{
    linhas_.append(QVector<QVariant>(campos_.size()));
    return int(linhas_.size()) - 1;
}

// The row is built aside and appended after its last value has converted, so a refused value
// leaves the table unchanged.
bool MemTable::adiciona(const QVariantList& valores)
{
    if (valores.size() > campos_.size())
        return false;
    QVector<QVariant> linha(campos_.size());
    for (int i = 0; i < valores.size(); ++i)
        if (!converte(campos_[i].tipo, valores[i], &linha[i]))
            return false;
    linhas_.append(std::move(linha));
    return true;
}

// An index out of range is ignored. Later rows move down by one, so a loop that removes while
// walking should go from the last row to the first.
void MemTable::remove(int linha)
{
    if (linha >= 0 && linha < linhas_.size())
        linhas_.remove(linha);
}

QVariant MemTable::valor(int linha, int coluna) const
{
    if (linha < 0 || linha >= linhas_.size() || coluna < 0 || coluna >= campos_.size())
        return {};
    return linhas_[linha][coluna];
}

// An unknown name becomes column -1, which the range check of the other overload turns into a
// null.
QVariant MemTable::valor(int linha, const QString& nome) const
{
    return valor(linha, coluna(nome));
}

bool MemTable::define(int linha, int coluna, const QVariant& valor)
{
    if (linha < 0 || linha >= linhas_.size() || coluna < 0 || coluna >= campos_.size())
        return false;
    // Converting into a local first is what keeps the old cell when the value is refused.
    QVariant v;
    if (!converte(campos_[coluna].tipo, valor, &v))
        return false;
    linhas_[linha][coluna] = std::move(v);
    return true;
}

bool MemTable::define(int linha, const QString& nome, const QVariant& valor)
{
    return define(linha, coluna(nome), valor);
}

qlonglong MemTable::inteiro(int linha, const QString& nome) const
{
    const QVariant v = valor(linha, nome);
    return v.isNull() ? 0 : v.toLongLong();
}

double MemTable::real(int linha, const QString& nome) const
{
    const QVariant v = valor(linha, nome);
    return v.isNull() ? 0.0 : v.toDouble();
}

QString MemTable::texto(int linha, const QString& nome) const
{
    const QVariant v = valor(linha, nome);
    return v.isNull() ? QString() : v.toString();
}

QDate MemTable::data(int linha, const QString& nome) const
{
    const QVariant v = valor(linha, nome);
    return v.isNull() ? QDate() : v.toDate();
}

QByteArray MemTable::blob(int linha, const QString& nome) const
{
    const QVariant v = valor(linha, nome);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

bool MemTable::acrescenta(Query& consulta, QString* erro)
{
    // The row count on entry marks what to keep: a failure cuts the table back to it, leaving rows
    // that were there before the call.
    const int antes = linhas();
    auto falha = [&](const QString& e) {
        linhas_.resize(antes);
        if (erro)
            *erro = e;
        return false;
    };
    if (!consulta.prepared())
        return falha(consulta.error());

    // Map each table column to the query column of the same name once, not per row.
    QVector<int> origem(campos_.size(), -1);
    bool mapeado = false;
    while (consulta.next()) {
        // The names are looked up when the first row has arrived; a result without rows needs no
        // mapping.
        if (!mapeado) {
            for (int i = 0; i < campos_.size(); ++i)
                origem[i] = consulta.columnIndex(campos_[i].nome);
            mapeado = true;
        }
        QVector<QVariant> linha(campos_.size());
        for (int i = 0; i < campos_.size(); ++i) {
            if (origem[i] < 0)
                continue;
            if (!converte(campos_[i].tipo, consulta.value(origem[i]), &linha[i]))
                return falha(QStringLiteral("Valor inválido na coluna %1.").arg(campos_[i].nome));
        }
        linhas_.append(std::move(linha));
    }
    // next() returns false both at the end and on an error, so the error text decides whether the
    // rows read are complete.
    if (!consulta.error().isEmpty())
        return falha(consulta.error());
    return true;
}

bool MemTable::carrega(Query& consulta, QString* erro)
{
    // Loading into a second table with the same columns leaves the current rows untouched until
    // the whole query has been read.
    MemTable lida(campos_);
    if (!lida.acrescenta(consulta, erro))
        return false;
    linhas_ = std::move(lida.linhas_);
    return true;
}

namespace {

// Dates arrive as "yyyy-MM-dd", as ISO date-time text, or as the settings' "dd.MM.yyyy".
QDate LeData(const QString& t)
{
    // The first ten characters cover both ISO forms: "2024-03-05T10:20:00" is cut to "2024-03-05".
    // A text such as "05.03.2024" fails that format and is tried whole with the second one.
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    return d;
}

} // namespace

// *saida is written on success and left alone on refusal.
bool MemTable::converte(TipoCampo tipo, const QVariant& entrada, QVariant* saida)
{
    if (entrada.isNull() || !entrada.isValid()) {
        *saida = QVariant();
        return true;
    }
    const int id = entrada.typeId();
    const bool ehTexto = id == QMetaType::QString;
    // A blank text in a number or date column is read as "no value".
    if (ehTexto && tipo != TipoCampo::Text && tipo != TipoCampo::Blob
        && entrada.toString().trimmed().isEmpty()) {
        *saida = QVariant();
        return true;
    }
    switch (tipo) {
    case TipoCampo::Int: {
        if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = entrada.toDouble();
            // 3.0 is stored as 3, while 3.5 is refused instead of being silently rounded. Infinity
            // equals its own floor, so it needs the separate finite test.
            if (!std::isfinite(d) || d != std::floor(d))
                return false;
            *saida = QVariant(qlonglong(d));
            return true;
        }
        bool ok = false;
        const qlonglong v = ehTexto ? entrada.toString().trimmed().toLongLong(&ok) : entrada.toLongLong(&ok);
        if (!ok)
            return false;
        *saida = QVariant(v);
        return true;
    }
    case TipoCampo::Double: {
        bool ok = false;
        const double v = ehTexto ? entrada.toString().trimmed().toDouble(&ok) : entrada.toDouble(&ok);
        if (!ok)
            return false;
        *saida = QVariant(v);
        return true;
    }
    case TipoCampo::Text:
        if (id == QMetaType::QByteArray)
            *saida = QVariant(QString::fromUtf8(entrada.toByteArray()));
        else if (id == QMetaType::QDate)
            *saida = QVariant(entrada.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        else
            *saida = QVariant(entrada.toString());
        return true;
    case TipoCampo::Date: {
        QDate d;
        // A date-time loses its time of day. A type not handled here, such as a number, leaves the
        // date invalid and is refused below.
        if (id == QMetaType::QDate)
            d = entrada.toDate();
        else if (id == QMetaType::QDateTime)
            d = entrada.toDateTime().date();
        else if (ehTexto)
            d = LeData(entrada.toString().trimmed());
        if (!d.isValid())
            return false;
        *saida = QVariant(d);
        return true;
    }
    // Text is stored as its UTF-8 bytes, the reverse of what a Text column does with a byte array;
    // other types are refused.
    case TipoCampo::Blob:
        if (id == QMetaType::QByteArray)
            *saida = entrada;
        else if (ehTexto)
            *saida = QVariant(entrada.toString().toUtf8());
        else
            return false;
        return true;
    }
    return false;
}

} // namespace vendas
