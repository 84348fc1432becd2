/*
 * Turns downloaded rows into writes to a local table. BlocoDe reads the parameter names out of a
 * statement, Fixa and Origem then change where a parameter's value comes from, and GravaBloco ties
 * each parameter to its position and column once before running the statement for the rows. Fixed
 * and downloaded values alike pass through ConverteParametro, which leaves numbers and dates to
 * the helpers above it. A cell that cannot be converted becomes null and does not stop the write
 * by itself.
 */
#include "sync/GravaBloco.h"

#include "remote/TabelaResultado.h"
#include "store/Db.h"
#include "sync/ProgressoSync.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace vendas {

namespace {

// Fractions round to the nearest whole number, halves away from zero: 2.5 gives 3. Text is tried
// as an integer first, which keeps long digit strings exact where a double loses digits above
// 2^53; only then is "12.6" read as a double and stored as 13.
QVariant Inteiro(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        return std::isfinite(d) ? QVariant(qint64(std::llround(d))) : QVariant();
    }
    case QMetaType::Bool:
        return qint64(v.toBool() ? 1 : 0);
    default: {
        const QString s = v.toString().trimmed();
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const double d = s.toDouble(&ok);
        return ok && std::isfinite(d) ? QVariant(qint64(std::llround(d))) : QVariant();
    }
    }
}

// `casas` is the number of decimals kept; a negative value means no rounding. With 4, 12.34567 is
// scaled to 123456.7, rounded to 123457 and scaled back to 12.3457. Infinities and NaN give null.
QVariant Real(const QVariant& v, int casas)
{
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString)
        d = v.toString().trimmed().toDouble(&ok);
    else if (v.typeId() == QMetaType::Bool)
        d = v.toBool() ? 1 : 0, ok = true;
    else
        d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return {};
    if (casas >= 0) {
        const double f = std::pow(10.0, casas);
        d = std::round(d * f) / f;
    }
    return d;
}

// Dates leave with the year first, so that comparing them as text also orders them by time:
// "05.03.2024" becomes "2024-03-05".
QVariant Data(const QVariant& v, bool comHora)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd")))
                                    : QVariant();
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        if (!t.isValid())
            return {};
        return t.toString(comHora ? QStringLiteral("yyyy-MM-ddTHH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    }
    default: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        // Dates written by the back office as text: "dd.mm.yyyy" or ISO.
        const QDate d = QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy-MM-dd"));
        // ISO text starts with its ten-character date, so the cut drops the time from
        // "2024-03-05T10:20:30".
        return comHora ? s : s.left(10);
    }
    }
}

} // namespace

QVariant ConverteParametro(const QVariant& celula, TipoParametro tipo)
{
    if (celula.isNull() || !celula.isValid())
        return {};
    switch (tipo) {
    case TipoParametro::Inteiro:
        return Inteiro(celula);
    case TipoParametro::Texto:
        switch (celula.typeId()) {
        case QMetaType::QDate:
            return celula.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime:
            return celula.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        case QMetaType::Bool:
            return celula.toBool() ? QStringLiteral("S") : QStringLiteral("N");
        default:
            return celula.toString();
        }
    case TipoParametro::Moeda:
        return Real(celula, 4);
    case TipoParametro::Real:
        return Real(celula, -1);
    case TipoParametro::Data:
        return Data(celula, false);
    case TipoParametro::DataHora:
        return Data(celula, true);
    }
    return {};
}

// A name that occurs twice gets two entries. The scan knows nothing of quotes: a literal such as
// 'a:b' would also yield a parameter named b.
Bloco BlocoDe(const QString& sql, const QVector<QPair<QString, TipoParametro>>& tipos)
{
    Bloco b;
    b.sql = sql;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i] != u':')
            continue;
        qsizetype f = i + 1;
        while (f < sql.size() && (sql[f].isLetterOrNumber() || sql[f] == u'_'))
            ++f;
        if (f == i + 1)
            continue;
        ParametroBloco p;
        p.nome = sql.mid(i + 1, f - i - 1);
        for (const auto& t : tipos)
            if (t.first.compare(p.nome, Qt::CaseInsensitive) == 0)
                p.tipo = t.second;
        b.parametros.append(p);
        // `f` already stands past the name; stepping back one lets the loop's ++i land on it, so a
        // colon right there is still seen.
        i = f - 1;
    }
    return b;
}

// Sets each entry of that name, as BlocoDe adds one per occurrence; an unknown name changes
// nothing. An invalid `valor` makes the parameter read its column.
void Fixa(Bloco* b, const QString& nome, const QVariant& valor)
{
    for (ParametroBloco& p : b->parametros)
        if (p.nome.compare(nome, Qt::CaseInsensitive) == 0)
            p.fixo = valor;
}

void Origem(Bloco* b, const QString& nome, const QString& coluna)
{
    for (ParametroBloco& p : b->parametros)
        if (p.nome.compare(nome, Qt::CaseInsensitive) == 0)
            p.origem = coluna;
}

bool GravaBloco(Db& db, const TabelaResultado& t, const Bloco& b, ProgressoSync& progresso, QString* erro,
    const std::function<bool(QString*)>& antes, const std::function<bool(QString*)>& depois)
{
    // With a callback given, an empty download still goes on, because the callback may have rows
    // of its own to change.
    if (t.total() == 0 && !antes && !depois)
        return true;
    auto falha = [erro](const QString& e) {
        if (erro)
            *erro = e;
        return false;
    };
    Transaction tr(db);
    if (!tr.begun())
        return falha(tr.error());
    // The callbacks get the caller's `erro` as it is: they must fill it themselves and accept a
    // null pointer.
    if (antes && !antes(erro))
        return false;

    if (t.total() > 0) {
        Query q(db, b.sql);
        if (!q.prepared())
            return falha(q.error());
        struct Ligacao {
            int indice; // parameter position
            int coluna; // downloaded column, -1 for none
            TipoParametro tipo;
            QVariant fixo;
        };
        QVector<Ligacao> ligacoes;
        ligacoes.reserve(b.parametros.size());
        for (const ParametroBloco& p : b.parametros) {
            const int indice = q.parameterIndex(p.nome);
            if (indice == 0)
                return falha(QStringLiteral("Parâmetro desconhecido: :%1").arg(p.nome));
            // A fixed value is the same for each row, so it is converted once here. Column -1 then
            // tells the row loop to bind `fixo`, which is still invalid, and so NULL, for a
            // missing column.
            const QVariant fixo = p.fixo.isValid() ? ConverteParametro(p.fixo, p.tipo) : QVariant();
            ligacoes.append({ indice,
                p.fixo.isValid() ? -1 : t.coluna(p.origem.isEmpty() ? p.nome : p.origem), p.tipo, fixo });
        }
        // With `semNulos`, a null Inteiro is bound as 0, while a null of another type, Moeda and
        // Real included, becomes an empty text.
        auto semNulo = [&b](const QVariant& v, TipoParametro tipo) {
            if (!b.semNulos || !v.isNull())
                return v;
            return tipo == TipoParametro::Inteiro ? QVariant(qint64(0))
                                                  : QVariant(QString(QLatin1String("")));
        };
        QString falhaSql;
        const bool gravou = ParaCadaLinha(
            t,
            [&](const QVector<QVariant>& linha) {
                // Each parameter is bound again for each row, so nothing of the previous row can
                // remain. A row too short for the column counts as NULL.
                for (const Ligacao& l : ligacoes) {
                    if (l.coluna < 0)
                        q.bind(l.indice, semNulo(l.fixo, l.tipo));
                    else
                        q.bind(l.indice,
                            semNulo(l.coluna < linha.size() ? ConverteParametro(linha[l.coluna], l.tipo)
                                                            : QVariant(),
                                l.tipo));
                }
                if (!q.exec()) {
                    falhaSql = q.error();
                    return false;
                }
                // Counts rows executed, not rows committed: the bar may have advanced although a
                // later row fails the whole block.
                progresso.AvancaPasso();
                return true;
            },
            &falhaSql);
        if (!gravou)
            return falha(falhaSql);
    }
    // Runs before the commit, so that it sees the new rows and its failure keeps them from being
    // committed.
    if (depois && !depois(erro))
        return false;
    if (!tr.commit())
        return falha(tr.error());
    return true;
}

} // namespace vendas
