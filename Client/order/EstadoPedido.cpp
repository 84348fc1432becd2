/*
 * Answers what a saved order's status, type and pending columns mean, for values already read and
 * for SQL conditions. The tests on values go through Letra, so null, blank and padded texts are
 * treated alike. SeguraEstoque and CondicaoSeguraEstoque state one rule in two languages and must
 * be changed together.
 */
#include "order/EstadoPedido.h"

#include "common/Formatos.h"
#include "store/Db.h"

#include <algorithm>

namespace vendas::EstadoPedido {

namespace {

// Only the first letter after trimming counts; null or blank gives a null QChar, which equals none
// of the status or type letters.
QChar Letra(const QVariant& v)
{
    const QString t = v.isNull() ? QString() : v.toString().trimmed();
    return t.isEmpty() ? QChar() : t.at(0);
}

} // namespace

Situacao SituacaoDe(const QVariant& status, bool linhasAEnviar, const QVariant& enviarReceb)
{
    // The order of the tests decides: a sent order with both lines and payment pending is reported
    // as LinhasAEnviar.
    const QChar s = Letra(status);
    if (s == StatusClienteEnviado)
        return Situacao::ClienteEnviado;
    if (s != StatusEnviado)
        return Situacao::Incluido;
    if (linhasAEnviar)
        return Situacao::LinhasAEnviar;
    if (!enviarReceb.isNull())
        return Situacao::RecebimentoAEnviar;
    return Situacao::Concluido;
}

bool PodeReabrir(const QVariant& status)
{
    return Letra(status) == StatusIncluido;
}

QChar TipoEfetivo(const QVariant& tipo)
{
    return Letra(tipo) == TipoVenda ? TipoVenda : TipoPedido;
}

bool EhVendaDireta(const QVariant& tipo)
{
    return TipoEfetivo(tipo) == TipoVenda;
}

bool SeguraEstoque(const QVariant& status, const QVariant& enviarLinha)
{
    return Letra(status) != StatusEnviado || !enviarLinha.isNull();
}

QString CondicaoSeguraEstoque(const QString& aliasPedidos, const QString& aliasCores)
{
    // Without coalesce a null status would make the comparison null, and the line would stop
    // counting as holding stock.
    return QStringLiteral("(coalesce(%1.status, '') <> 'S' OR %2.enviar IS NOT NULL)")
        .arg(aliasPedidos, aliasCores);
}

QString TextoNumero(const QVariant& numero)
{
    if (numero.isNull() || numero.toString().trimmed().isEmpty())
        return QStringLiteral("A enviar");
    return FormataNumero(numero.toDouble(), Padrao::NumeroPedido);
}

bool PedidosAEnviar(Db& db, int* quantidade, QString* erro)
{
    Query q(db,
        QStringLiteral("SELECT (SELECT count(*) FROM pedidos WHERE status = 'I'),"
                       " EXISTS (SELECT 1 FROM pedidos_cores WHERE enviar IS NOT NULL),"
                       " EXISTS (SELECT 1 FROM pedidos WHERE enviar_receb IS NOT NULL)"));
    // The select yields one row even on empty tables, so no row here means an error.
    if (!q.next()) {
        if (erro)
            *erro = q.error();
        return false;
    }
    *quantidade
        = int(std::max({ q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong() }));
    return true;
}

} // namespace vendas::EstadoPedido
