/*
 * Builds the menu's figures from the local database. The two run dates in `configuracoes` choose
 * how customers and products are counted, and the orders waiting are added last, whatever those
 * dates hold.
 */
#include "sync/ResumoMenu.h"

#include "order/EstadoPedido.h"
#include "store/Db.h"

#include <QDate>

namespace vendas {

namespace {

// A null `data` means the statement has no :DATA parameter to bind. `n` is left alone on failure.
bool Conta(Db& db, const QString& sql, const QString& data, int* n, QString* erro)
{
    Query q(db, sql);
    if (!data.isNull())
        q.bind(QStringLiteral("DATA"), data);
    QVariant v;
    if (!q.primeiroValor(&v)) {
        if (erro)
            *erro = q.error();
        return false;
    }
    *n = v.toInt();
    return true;
}

} // namespace

// On failure `r` may be partly filled, since the counts are written as they are read.
bool LeResumoMenu(Db& db, ResumoMenu* r, QString* erro)
{
    *r = ResumoMenu {};
    r->ultimaAtualizacao = QStringLiteral("Necessário atualizar os dados.");
    Query q(db, QStringLiteral("SELECT data_alt_reg, data_alt_reg_old FROM configuracoes LIMIT 1"));
    QVariant atual, anterior;
    if (q.next()) {
        atual = q.value(0);
        anterior = q.value(1);
    } else if (!q.error().isEmpty()) {
        if (erro)
            *erro = q.error();
        return false;
    }
    // Without a row or a date the initial text and the zero counts stand.
    if (!atual.isNull()) {
        const QDate d = QDate::fromString(atual.toString(), QStringLiteral("dd.MM.yyyy"));
        r->ultimaAtualizacao = QStringLiteral("Última atualização de dados em: ")
            + (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : atual.toString());
        const QDate old = QDate::fromString(anterior.toString(), QStringLiteral("dd.MM.yyyy"));
        if (anterior.isNull() || !old.isValid()) {
            // Only one run so far: everything it brought is new.
            if (!Conta(
                    db, QStringLiteral("select count(*) from clientes"), QString(), &r->clientesNovos, erro)
                || !Conta(
                    db, QStringLiteral("select count(*) from produtos"), QString(), &r->produtosNovos, erro))
                return false;
        } else {
            // Bound year first, as the download stores customer dates, so that >= on text follows
            // the calendar. The day of the previous run itself is included.
            const QString desde = old.toString(QStringLiteral("yyyy-MM-dd"));
            // These totals also take in new rows that carry a change date, so the new ones are
            // subtracted below: 12 changed and 5 new give 7 altered.
            int altC = 0, altP = 0;
            if (!Conta(db, QStringLiteral("select count(*) from clientes where data_cad >= :DATA"), desde,
                    &r->clientesNovos, erro)
                || !Conta(db, QStringLiteral("select count(*) from clientes where data_alt_reg >= :DATA"),
                    desde, &altC, erro)
                || !Conta(db, QStringLiteral("select count(*) from produtos where data_cad >= :DATA"), desde,
                    &r->produtosNovos, erro)
                || !Conta(db, QStringLiteral("select count(*) from produtos where data_alt_reg >= :DATA"),
                    desde, &altP, erro))
                return false;
            // A row new without a change date is not "changed": the difference never goes below 0.
            r->clientesAlterados = qMax(0, altC - r->clientesNovos);
            r->produtosAlterados = qMax(0, altP - r->produtosNovos);
        }
    }
    return EstadoPedido::PedidosAEnviar(db, &r->pedidosPendentes, erro);
}

} // namespace vendas
