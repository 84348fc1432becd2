/*
 * Lists the orders saved on the device, explains why one is still waiting to be sent, and reopens
 * or deletes one. GetPedidos fills the rows that SomaPedidosLocais adds up, while IdsSemNumero and
 * PedidosEnviados together show which orders have gained a number. Reopening copies pedidos and
 * its item and colour rows into the working tables conta and conta_itens; deleting removes the
 * saved rows. Both test the status first and write inside one transaction, returning an empty text
 * on success and otherwise the message to show.
 */
#include "lookups/PedidosLocais.h"

#include "app/uDMConta.h"
#include "common/Formatos.h"
#include "common/uUtil.h"
#include "order/EstadoPedido.h"
#include "order/ValorItem.h"
#include "store/Db.h"

#include <QtMath>

namespace vendas {

namespace {

// One row per saved order with items; the customer is found by its device id while the order is
// 'I' and by its back-office code once the upload has taken it.
const char* const kSqlPedidos
    = "SELECT p.pedido_id, p.numero, p.data, sum(i.quant_ped) AS quant, coalesce(p.valor, 0) AS valor,"
      " c.codigo AS cod_cliente, coalesce(c.nome, '') AS nome, p.tipo, p.recebimento,"
      " coalesce(p.desconto, 0) AS desconto, coalesce(p.valor_frete, 0) AS valor_frete, p.status"
      " FROM pedidos p"
      " INNER JOIN pedidos_itens i ON i.pedido_id = p.pedido_id"
      " LEFT JOIN clientes c ON ((coalesce(p.status, 'I') = 'I' AND c.cliente_id = p.cod_cli)"
      "   OR (coalesce(p.status, 'I') <> 'I' AND c.codigo = p.cod_cli))"
      " WHERE date(p.data) BETWEEN :data_ini AND :data_fim"
      " GROUP BY p.pedido_id"
      " ORDER BY date(p.data), p.pedido_id";

QString Descricao(const QVariant& tipo, const QVariant& recebimento)
{
    // The received mark belongs to direct sales; for a plain order recebimento is ignored.
    if (!EstadoPedido::EhVendaDireta(tipo))
        return QStringLiteral("Pedido");
    QString d = QStringLiteral("Orc.Venda");
    if (recebimento.toString().trimmed() == QLatin1String("S"))
        d += QStringLiteral(" - Recebida");
    return d;
}

// Customer code zero-filled to 8 digits (codes from 100000000 up as they are).
QString CodigoCliente8(const QVariant& codigo)
{
    // A null code would read as 0 and come out as a row of zeros, so callers test for null first.
    const QString t = QString::number(codigo.toLongLong());
    return t.size() >= 9 ? t : uUtil::ZerosEsquerda(t, 8);
}

qint64 Centavos(double v)
{
    // Rounds instead of truncating: 19.99 * 100 is slightly below 1999 in binary, and cutting it
    // off would lose a cent.
    return qRound64(v * 100.0);
}

// Blank text becomes null, so the working line stores one form of "nothing"; TextoOuVazio goes the
// other way, for columns that get an empty text instead of null.
QVariant NuloSeVazio(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty() ? QVariant() : v;
}

QVariant TextoOuVazio(const QVariant& v)
{
    return v.isNull() ? QVariant(QString()) : QVariant(v.toString());
}

} // namespace

QString PedidoLocal::NumeroLista() const
{
    if (numero.isNull() || numero.toString().trimmed().isEmpty())
        return QStringLiteral("A Enviar");
    return EstadoPedido::TextoNumero(numero);
}

TotaisPedidosLocais SomaPedidosLocais(const QVector<PedidoLocal>& linhas)
{
    // Quantities to 4 places and values in cents, summed as whole numbers.
    qint64 quant = 0, valor = 0;
    // Whole numbers keep binary fractions from piling up over a long list: quantities 1.5 and 2.25
    // add as 15000 + 22500 = 37500, which returns as 3.75.
    for (const PedidoLocal& l : linhas) {
        quant += qRound64(l.quant * 10000.0);
        valor += Centavos(l.valor_final);
    }
    return { double(quant) / 10000.0, double(valor) / 100.0 };
}

// Checks the start, then the end, then their order, and stops at the first problem. `campo` names
// the box at fault, 1 for the start and 2 for the end. The dates are written on success alone, the
// message and `campo` on failure alone, so the caller's earlier values survive otherwise.
bool ValidaIntervaloDatas(
    const QString& inicio, const QString& fim, QDate* dataIni, QDate* dataFim, QString* mensagem, int* campo)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const QDate ini = QDate::fromString(inicio.trimmed(), formato);
    if (!ini.isValid()) {
        *mensagem = QStringLiteral("Data inicial inválida.");
        *campo = 1;
        return false;
    }
    const QDate f = QDate::fromString(fim.trimmed(), formato);
    if (!f.isValid()) {
        *mensagem = QStringLiteral("Data final inválida.");
        *campo = 2;
        return false;
    }
    // Equal dates pass, giving a one-day list. A reversed interval is reported on the start box.
    if (ini > f) {
        *mensagem = QStringLiteral("Intervalo de datas inválido.");
        *campo = 1;
        return false;
    }
    *dataIni = ini;
    *dataFim = f;
    return true;
}

// Replaces `linhas` with the orders dated within the interval, both ends included. The inner join
// on the items leaves out an order that has none. On a failed read the list comes back empty and
// `erro`, when given, holds the database's text.
bool GetPedidos(
    Db& db, const QDate& dataIni, const QDate& dataFim, QVector<PedidoLocal>* linhas, QString* erro)
{
    linhas->clear();
    Query q(db, QString::fromLatin1(kSqlPedidos));
    q.bind(QStringLiteral("data_ini"), DataSQL(dataIni)).bind(QStringLiteral("data_fim"), DataSQL(dataFim));
    while (q.next()) {
        PedidoLocal l;
        l.id_pedido = q.value(0).toInt();
        l.numero = q.value(1);
        // The first ten characters are the date; a time stored after it is dropped, as the query's
        // date() does when filtering.
        l.data = QDate::fromString(q.value(2).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        l.quant = q.value(3).toDouble();
        l.valor = q.value(4).toDouble();
        const QString nome = q.value(6).toString();
        const bool temNumero = !(l.numero.isNull() || l.numero.toString().trimmed().isEmpty());
        // The code goes before the name once the order has a number and the customer has a
        // back-office code; until then the name stands alone.
        l.cliente
            = temNumero && !q.value(5).isNull() ? CodigoCliente8(q.value(5)) + QLatin1Char('-') + nome : nome;
        l.cliente = l.cliente.left(60);
        l.descricao = Descricao(q.value(7), q.value(8));
        l.desconto = q.value(9).toDouble();
        l.valor_frete = q.value(10).toDouble();
        l.status = q.value(11);
        // The discount is a percentage of the order value, without the freight. With value 250.00,
        // discount 10 and freight 15.00, desconto_rs is 25.00 and the final value is 25000 - 2500
        // + 1500 = 24000 cents, or 240.00.
        l.desconto_rs = uUtil::RoundHalfEven(l.desconto / 100.0 * l.valor, 2);
        l.valor_final = double(Centavos(l.valor) - Centavos(l.desconto_rs) + Centavos(l.valor_frete)) / 100.0;
        linhas->append(l);
    }
    // The loop also ends when a read breaks off, so rows already gathered are thrown away rather
    // than shown as a complete list.
    if (!q.error().isEmpty()) {
        linhas->clear();
        if (erro)
            *erro = q.error();
        return false;
    }
    return true;
}

EsperaEnvio MotivoEspera(Db& db, int pedidoId)
{
    // The customer is found by its device id while the order is 'I' (a refused reservation puts
    // an order back there) and by its code once the upload took it; registered in the back office
    // means it has its back-office code.
    Query q(db,
        QStringLiteral("SELECT p.numero, p.status, p.motivo_envio, c.codigo"
                       " FROM pedidos p LEFT JOIN clientes c ON ((coalesce(p.status, 'I') = 'I'"
                       " AND c.cliente_id = p.cod_cli) OR (coalesce(p.status, 'I') <> 'I'"
                       " AND c.codigo = p.cod_cli))"
                       " WHERE p.pedido_id = :id"));
    q.bind(QStringLiteral("id"), pedidoId);
    EsperaEnvio e;
    // An unknown id or a failed read returns the result with its defaults, as an order already
    // sent does below.
    if (!q.next())
        return e;
    // Either sign is enough: a number that is not blank, or status 'S' even before a number is
    // there.
    const bool enviado = !(q.value(0).isNull() || q.value(0).toString().trimmed().isEmpty())
        || q.value(1).toString() == QLatin1String("S");
    if (enviado)
        return e;
    e.recusa = q.value(2).toString().trimmed();
    const bool clienteCadastrado = !q.value(3).isNull();
    // The missing customer code is tested before the refusal, because the order cannot go ahead of
    // its customer. The refusal text is kept in that case too, and Texto then words it as the
    // customer's refusal.
    e.tipo = !clienteCadastrado ? EsperaEnvio::Tipo::Cliente
        : e.recusa.isEmpty()    ? EsperaEnvio::Tipo::Proxima
                                : EsperaEnvio::Tipo::Recusado;
    return e;
}

QString EsperaEnvio::Texto() const
{
    switch (tipo) {
    case Tipo::Nenhuma:
        break;
    case Tipo::Proxima:
        return QStringLiteral("Aguardando a próxima atualização de dados para ser enviado.");
    case Tipo::Cliente:
        return recusa.isEmpty()
            ? QStringLiteral("Aguardando o cadastro do cliente no servidor: o cliente vai na próxima "
                             "atualização de dados, e o pedido logo depois.")
            : QStringLiteral("Aguardando o cadastro do cliente no servidor, que o recusou: ") + recusa;
    case Tipo::Recusado:
        return QStringLiteral("Recusado pelo servidor: ") + recusa;
    }
    return {};
}

QString EsperaEnvio::Marca() const
{
    // A short tag for the two cases that hold an order back; one that merely waits for the next
    // update gets none, though Texto has a sentence for it.
    switch (tipo) {
    case Tipo::Cliente:
        return QStringLiteral("aguarda o cliente");
    case Tipo::Recusado:
        return QStringLiteral("recusado");
    case Tipo::Nenhuma:
    case Tipo::Proxima:
        break;
    }
    return {};
}

QString PedidoEnviado::Titulo() const
{
    return descricao + u' ' + EstadoPedido::TextoNumero(numero);
}

// The ids of orders whose number is null, lowest first. PedidosEnviados tests for the opposite, so
// a list taken before an upload and passed to it afterwards yields the orders numbered in between.
QVector<int> IdsSemNumero(Db& db)
{
    QVector<int> ids;
    Query q(db, QStringLiteral("SELECT pedido_id FROM pedidos WHERE numero IS NULL ORDER BY pedido_id"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

QVector<PedidoEnviado> PedidosEnviados(Db& db, const QVector<int>& ids)
{
    QVector<PedidoEnviado> enviados;
    // The customer is joined by back-office code alone, since a numbered order no longer refers to
    // it by device id.
    Query q(db,
        QStringLiteral("SELECT p.numero, p.tipo, p.recebimento, c.codigo, coalesce(c.nome, '')"
                       " FROM pedidos p LEFT JOIN clientes c ON c.codigo = p.cod_cli"
                       " WHERE p.pedido_id = :id AND p.numero IS NOT NULL"));
    for (const int id : ids) {
        // One statement serves the whole list, so it must be reset before the next id is bound.
        q.reset();
        q.bind(QStringLiteral("id"), id);
        // An id still without a number, or no longer saved, is left out; the others keep the order
        // of `ids`.
        if (!q.next())
            continue;
        PedidoEnviado e;
        e.id_pedido = id;
        e.numero = q.value(0).toLongLong();
        e.descricao = EstadoPedido::EhVendaDireta(q.value(1)) ? QStringLiteral("Orc.Venda")
                                                              : QStringLiteral("Pedido");
        const QString nome = q.value(4).toString();
        e.cliente = q.value(3).isNull() ? nome : CodigoCliente8(q.value(3)) + u'-' + nome;
        enviados << e;
    }
    return enviados;
}

// Reads one order's status and number; each output pointer may be null when the caller does not
// need it. False covers both a missing order and a failed read, told apart by the text in `erro`.
bool StatusPedidoLocal(Db& db, int pedidoId, QVariant* status, QVariant* numero, QString* erro)
{
    Query q(db, QStringLiteral("SELECT status, numero FROM pedidos WHERE pedido_id = :id"));
    q.bind(QStringLiteral("id"), pedidoId);
    if (!q.next()) {
        if (erro)
            *erro
                = q.error().isEmpty() ? QStringLiteral("Pedido %1 não encontrado.").arg(pedidoId) : q.error();
        return false;
    }
    if (status)
        *status = q.value(0);
    if (numero)
        *numero = q.value(1);
    return true;
}

namespace RegrasPedidoLocal {

// Editing and deleting both rest on EstadoPedido::PodeReabrir, so a change to that rule moves the
// two together.
bool PodeEditar(const QVariant& status)
{
    return EstadoPedido::PodeReabrir(status);
}

bool PodeExcluir(const QVariant& status)
{
    return EstadoPedido::PodeReabrir(status);
}

QString MensagemPedidoIncompleto()
{
    return QStringLiteral("Existe um registro de Pedido incompleto. Termine antes de editar outro.");
}

QString MensagemJaEnviado()
{
    return QStringLiteral("Este pedido já foi enviado e não pode mais ser alterado no aparelho.");
}

} // namespace RegrasPedidoLocal

// Copies a saved order into the working tables for editing. The saved rows are read but not
// changed, so they stay as they were until the edited order is saved.
QString ReabrePedidoLocal(TDMConta& dm, int pedidoId)
{
    Db& db = dm.db;
    bool ok = false;
    QString erro;
    const QVariant ct = db.scalar(QStringLiteral("select count(*) ct from conta"), &ok, &erro);
    if (!ok)
        return erro;
    // conta holds the order being worked on, so any row there blocks the reopening; otherwise two
    // orders would mix in the working tables.
    if (ct.toInt() >= 1)
        return RegrasPedidoLocal::MensagemPedidoIncompleto();

    Query cab(db, QStringLiteral("SELECT * FROM pedidos WHERE pedido_id = :id"));
    cab.bind(QStringLiteral("id"), pedidoId);
    if (!cab.next())
        return cab.error().isEmpty() ? QStringLiteral("Pedido %1 não encontrado.").arg(pedidoId)
                                     : cab.error();
    if (!RegrasPedidoLocal::PodeEditar(cab.value(QStringLiteral("status"))))
        return RegrasPedidoLocal::MensagemJaEnviado();

    // Everything is copied in one transaction: a failure half-way leaves no half order behind.
    Transaction t(db);
    if (!t.begun())
        return t.error();

    // Reads a header column by name; a column added to the copy must exist in pedidos under the
    // name used for the parameter.
    auto col = [&cab](const char* nome) { return cab.value(QString::fromLatin1(nome)); };
    auto zeroSeNulo = [](const QVariant& v) { return v.isNull() ? QVariant(0) : v; };
    {
        // tipo_venda and classif_ped go back too: the save copies them into pedidos, so a
        // reopened order saved again keeps them.
        Query ins(db,
            QStringLiteral(
                "insert into conta (data, data_entr, cod_cli, obs_ped, cod_prazo, opcao_preco, guia, frete, "
                "cod_dig,"
                " cod_vend, cod_transp, forma_pagto, tipo, recebimento, cartao, parcela, autorizacao_cc, "
                "imei,"
                "compartilhar,pedido_id,desconto,valor_frete,tipo_venda,classif_ped) VALUES (:data, "
                ":data_entr,"
                " :cod_cli, :obs_ped, :cod_prazo, :opcao_preco, :guia, :frete, :cod_dig, :cod_vend, "
                ":cod_transp,"
                " :forma_pagto, :tipo, :recebimento, :cartao, :parcela, :autorizacao_cc, :imei,:compartilhar,"
                ":pedido_id,:desconto,:valor_frete,:tipo_venda,:classif_ped)"));
        // These pass through unchanged, nulls included; the columns needing a conversion are bound
        // one by one below.
        for (const char* c : { "data", "data_entr", "obs_ped", "cod_prazo", "guia", "frete", "cod_dig",
                 "cod_vend", "cod_transp", "forma_pagto", "cartao", "parcela", "imei", "compartilhar",
                 "tipo_venda", "classif_ped" })
            ins.bind(QString::fromLatin1(c), col(c));
        const QVariant aut = col("autorizacao_cc");
        ins.bind(QStringLiteral("autorizacao_cc"), aut.isNull() ? QVariant() : QVariant(aut.toString()));
        // A 64-bit integer, with 0 for an order saved without a customer.
        ins.bind(QStringLiteral("cod_cli"), zeroSeNulo(col("cod_cli")).toLongLong());
        ins.bind(QStringLiteral("desconto"), zeroSeNulo(col("desconto")));
        ins.bind(QStringLiteral("valor_frete"), zeroSeNulo(col("valor_frete")));
        for (const char* c : { "opcao_preco", "tipo", "recebimento" })
            ins.bind(QString::fromLatin1(c), TextoOuVazio(col(c)));
        // Ties the working order to its saved one; ExcluiPedidoLocal looks for this id to refuse
        // deleting an order open for editing.
        ins.bind(QStringLiteral("pedido_id"), pedidoId);
        if (!ins.exec())
            return ins.error();
    }

    // One working line per colour row. A product no longer in the catalogue keeps its line (with
    // the code alone as its name), so saving the reopened order loses nothing.
    Query itens(db,
        QStringLiteral(
            "SELECT pc.cod_prod, pr.nome, pi.obs, CAST(pc.quant AS REAL), CAST(pi.preco AS REAL), p.cod_dig,"
            " pc.cod_cor, co.COD_COR AS cor_forn, co.NOME AS nome_cor, pc.tamanho, pc.autoinc_tam, pr.foto"
            " FROM pedidos_cores pc"
            " INNER JOIN pedidos_itens pi ON pi.pedido_id = pc.pedido_id AND pi.cod_prod = pc.cod_prod"
            "   AND pi.tamanho = pc.tamanho"
            " INNER JOIN pedidos p ON p.pedido_id = pc.pedido_id"
            " LEFT JOIN produtos pr ON pr.codigo = pc.cod_prod"
            " LEFT JOIN cores co ON co.NUMERO = pc.cod_cor"
            " WHERE pc.pedido_id = :id ORDER BY pc.cod_prod, pc.autoinc_tam"));
    itens.bind(QStringLiteral("id"), pedidoId);
    // When true, codigo_cor is stored as null on every line, while codigo_cor_forn and nome_cor
    // are still filled.
    const bool edicaoF = dm.BASE_DADOS == QLatin1Char('F');
    while (itens.next()) {
        const double quant = itens.value(3).toDouble();
        const double preco = itens.value(4).toDouble();
        // The total is worked out again from price and quantity. Without a result the function
        // leaves before the commit, so neither the header nor earlier lines are kept.
        const std::optional<ValorItem> v = CalculaItem(preco, quant);
        if (!v)
            return MensagemValorForaDoLimite();
        Query ins(db,
            QStringLiteral(
                "insert into conta_itens (cod_prod,nome,observacao,quant,preco,total,origem,quant_cancelar,"
                "acrescimo,desconto,atendente,codigo_cor,codigo_cor_forn,nome_cor,tamanho,autoinc,foto)  "
                "values "
                "(:cod_prod,:nome,:observacao,:quant,:preco,:total,:origem,:quant_cancelar,:acrescimo,:"
                "desconto,"
                ":atendente,:codigo_cor,:codigo_cor_forn,:nome_cor,:tamanho,:autoinc,:foto);"));
        // Code and name are joined by a hyphen: code 123 named Camisa gives "123-Camisa", and a
        // product missing from produtos gives "123-".
        const QString codigo = itens.value(0).toString();
        ins.bind(QStringLiteral("cod_prod"), codigo)
            .bind(QStringLiteral("nome"), codigo + QLatin1Char('-') + itens.value(1).toString())
            .bind(QStringLiteral("observacao"), NuloSeVazio(itens.value(2)))
            .bind(QStringLiteral("quant"), quant)
            .bind(QStringLiteral("preco"), preco)
            .bind(QStringLiteral("total"), v->total.real())
            .bind(QStringLiteral("origem"), 0)
            .bind(QStringLiteral("quant_cancelar"), 0)
            .bind(QStringLiteral("acrescimo"), 0)
            .bind(QStringLiteral("desconto"), 0)
            .bind(QStringLiteral("atendente"), itens.value(5))
            .bind(QStringLiteral("codigo_cor"), edicaoF ? QVariant() : itens.value(6))
            .bind(QStringLiteral("codigo_cor_forn"), itens.value(7))
            .bind(QStringLiteral("nome_cor"), itens.value(8))
            .bind(QStringLiteral("tamanho"), NuloSeVazio(itens.value(9)))
            .bind(QStringLiteral("autoinc"), itens.value(10))
            .bind(QStringLiteral("foto"), itens.value(11));
        if (!ins.exec())
            return ins.error();
    }
    // next() ends the loop on an error too; without this test a read broken off half-way would be
    // committed with lines missing.
    if (!itens.error().isEmpty())
        return itens.error();
    if (!t.commit())
        return t.error();
    return QString();
}

// Deletes a saved order with its items and colours, provided its status still allows it and it is
// not open for editing.
QString ExcluiPedidoLocal(Db& db, int pedidoId)
{
    QVariant status;
    QString erro;
    if (!StatusPedidoLocal(db, pedidoId, &status, nullptr, &erro))
        return erro;
    if (!RegrasPedidoLocal::PodeExcluir(status))
        return RegrasPedidoLocal::MensagemJaEnviado();
    // Unlike reopening, which any working order blocks, deletion is blocked just by a working
    // order that came from this one. Deleting it then would leave conta pointing to an order that
    // no longer exists.
    Query conta(db, QStringLiteral("SELECT count(*) FROM conta WHERE pedido_id = :id"));
    conta.bind(QStringLiteral("id"), pedidoId);
    QVariant emEdicao;
    if (!conta.primeiroValor(&emEdicao))
        return conta.error();
    if (emEdicao.toInt() > 0)
        return QStringLiteral(
            "Este pedido está aberto para edição. Termine ou cancele a edição antes de excluí-lo.");

    Transaction t(db);
    if (!t.begun())
        return t.error();
    // Dependent rows go first and the header last, so no item or colour row is left without its
    // order at any step. The table names come from this fixed list, and the id is bound.
    for (const char* tabela : { "pedidos_cores", "pedidos_itens", "pedidos" }) {
        Query q(db, QStringLiteral("DELETE FROM %1 WHERE pedido_id = :id").arg(QLatin1String(tabela)));
        q.bind(QStringLiteral("id"), pedidoId);
        if (!q.exec())
            return q.error();
    }
    // Until this succeeds nothing counts as deleted; a failed step above returns its error without
    // reaching it.
    if (!t.commit())
        return t.error();
    return QString();
}

} // namespace vendas
