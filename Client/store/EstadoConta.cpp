/*
 * Answers yes-or-no questions about the order being edited and the catalogue, plus whose order it
 * is, with one query each and no writes. The yes-or-no ones go through Existe, which keeps "no"
 * apart from "could not ask".
 */
#include "store/EstadoConta.h"

#include "store/Db.h"

namespace vendas::EstadoConta {

namespace {

// An exists query yields one row holding 0 or 1, even on an empty table. On failure *tem keeps its
// old value, so callers must test the return value first.
bool Existe(Db& db, const QString& sql, bool* tem, QString* erro)
{
    bool ok = false;
    const QVariant v = db.scalar(sql, &ok, erro);
    if (!ok)
        return false;
    *tem = v.toInt() != 0;
    return true;
}

} // namespace

bool TemPedidoEmEdicao(Db& db, bool* tem, QString* erro)
{
    return Existe(db, QStringLiteral("select exists(select 1 from conta)"), tem, erro);
}

bool TemPedidoReaberto(Db& db, bool* tem, QString* erro)
{
    return Existe(
        db, QStringLiteral("select exists(select 1 from conta where pedido_id is not null)"), tem, erro);
}

bool TemItensOuPedido(Db& db, bool* tem, QString* erro)
{
    return Existe(db,
        QStringLiteral("select exists(select 1 from conta_itens) or exists(select 1 from conta)"), tem, erro);
}

bool ProdutosVazio(Db& db, bool* vazio, QString* erro)
{
    bool tem = false;
    if (!Existe(db, QStringLiteral("select exists(select 1 from produtos)"), &tem, erro))
        return false;
    *vazio = !tem;
    return true;
}

bool ClienteDaConta(Db& db, QString* documento, QString* nome, QString* erro)
{
    Query q(db,
        QStringLiteral("select c.cnpj_cpf, c.nome from conta t"
                       " join clientes c on c.cliente_id = t.cod_cli limit 1"));
    documento->clear();
    nome->clear();
    if (q.next()) {
        *documento = q.value(0).toString();
        *nome = q.value(1).toString();
        return true;
    }
    // next() is also false when there is simply no row, so only the error text tells a failure
    // from an order without a known customer.
    if (!q.error().isEmpty()) {
        if (erro)
            *erro = q.error();
        return false;
    }
    return true;
}

} // namespace vendas::EstadoConta
