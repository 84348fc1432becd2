#include "sync/NegacaoReserva.h"

#include "store/Db.h"
#include "upload/RecusaEnvio.h"

#include <QStringList>

namespace vendas {

namespace {

// Five fields after "PROC_NEGADO": each starts one character after a "|" and ends before the
// next "|".
QStringList Campos(const QString& texto)
{
    const QString resto = texto.mid(texto.indexOf(QStringLiteral("PROC_NEGADO")) + 1, 1000);
    QStringList campos;
    int pos = 0;
    for (int i = 0; i < 5; ++i) {
        const int barra = resto.indexOf(u'|', pos);
        if (barra < 0) {
            campos << QString();
            pos = int(resto.size());
            continue;
        }
        const int fim = resto.indexOf(u'|', barra + 1);
        campos << resto.mid(barra + 2, fim < 0 ? -1 : fim - barra - 2);
        pos = fim < 0 ? int(resto.size()) : fim;
    }
    return campos;
}

QString SoDigitos(const QString& s)
{
    QString d;
    for (QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

QString TraduzNegacaoReserva(Db& db, const QString& erro)
{
    if (!(erro.contains(QStringLiteral("PROC_NEGADO")) && erro.contains(QStringLiteral("BI_RESERVA_ESTOQUE"))
            && erro.contains(u'|')))
        return erro;
    const QStringList f = Campos(erro);
    const QString pedido = f.at(0).trimmed();
    const QString produto = f.at(1), tamanho = f.at(2), cor = f.at(3), nomeCor = f.at(4);
    const QString digitos = SoDigitos(pedido);

    // The order's customer: by local id while the order is 'I', by back-office code otherwise.
    QString codCli, nomeCliente;
    if (!digitos.isEmpty()) {
        Query q(db,
            QStringLiteral("SELECT a.cod_cli, b.nome FROM pedidos a LEFT JOIN clientes b ON"
                           " (CASE WHEN a.status = 'I' THEN b.cliente_id ELSE b.codigo END) = a.cod_cli"
                           " WHERE a.pedido_id = :id"));
        q.bind(QStringLiteral("id"), digitos.toLongLong());
        if (q.next()) {
            codCli = q.value(0).toString();
            nomeCliente = q.value(1).toString();
        }

        // Nothing of the order reached the back office (no line waits with its number): it goes
        // back to editing, with its customer held by the local id again. An order already 'S' was
        // taken by the back office and stays as it is (putting it back would send it twice).
        Query volta(db,
            QStringLiteral(
                "UPDATE pedidos SET status = 'I', cod_cli = CASE WHEN status = 'U' THEN"
                " coalesce((SELECT c.cliente_id FROM clientes c WHERE c.codigo = pedidos.cod_cli),"
                " cod_cli) ELSE cod_cli END"
                " WHERE pedido_id = :id AND coalesce(status, 'I') <> 'S'"
                " AND NOT EXISTS (SELECT 1 FROM pedidos_itens i WHERE i.pedido_id = pedidos.pedido_id"
                " AND i.enviar IS NOT NULL)"
                " AND NOT EXISTS (SELECT 1 FROM pedidos_cores k WHERE k.pedido_id = pedidos.pedido_id"
                " AND k.enviar IS NOT NULL)"));
        volta.bind(QStringLiteral("id"), digitos.toLongLong());
        volta.exec();
    }

    const QString mensagem = QStringLiteral("O PEDIDO INTERNO NRO.") + pedido.rightJustified(6, u'0')
        + QStringLiteral(" DO CLIENTE ") + codCli.rightJustified(8, u'0') + u'-' + nomeCliente
        + QStringLiteral("\r\n") + QStringLiteral("do Produto ") + produto + QStringLiteral(" do Tamanho ")
        + tamanho + QStringLiteral(" na cor ") + cor + u'-' + nomeCor + QStringLiteral(" esta indisponível")
        + QStringLiteral("\r\n") + u'"' + QStringLiteral("NECESSÁRIO QUE VERIFIQUE E EDITE O PEDIDO") + u'"'
        + QStringLiteral(" antes de prosseguir.");
    // The order keeps the refusal until it is sent ("Consultar" shows why it waits).
    if (!digitos.isEmpty())
        RegistraRecusaPedido(db, digitos.toLongLong(), mensagem);
    return mensagem;
}

} // namespace vendas
