#include "upload/ReservaEstoque.h"

#include "app/uDMConta.h"
#include "common/SqlFB.h"
#include "common/uUtil.h"
#include "store/Db.h"
#include "sync/ProgressoSync.h"
#include "sync/Remoto.h"
#include "upload/BlocoEnvio.h"

namespace vendas {

namespace {

// Level from which the back office has the reservation procedures.
const QDate kNivelReserva(2022, 4, 10);

const QString kDica
    = QStringLiteral("\r\nSE TIVER ESTOQUE INSUFICIENTE REMOVA O ITEM DO PEDIDO EDITANDO O MESMO.\r\n");

// Reservations older than two days are dropped by the first block of each upload. The date
// arithmetic needs the literal cast: Firebird refuses to subtract from a bare 'TODAY' text.
const QString kPurga
    = QStringLiteral("delete from reserva_estoque where data_hora<=CAST('TODAY' AS DATE)-2;");

bool Registra(Db& db, const QString& guid, QString* erro)
{
    Query q(db, QStringLiteral("INSERT OR IGNORE INTO reservas_envio (guid) VALUES (:guid)"));
    q.bind(QStringLiteral("guid"), guid);
    if (q.exec())
        return true;
    *erro = q.error();
    return false;
}

bool Esquece(Db& db, const QString& guid, QString* erro)
{
    Query q(db, QStringLiteral("DELETE FROM reservas_envio WHERE guid = :guid"));
    q.bind(QStringLiteral("guid"), guid);
    if (q.exec())
        return true;
    *erro = q.error();
    return false;
}

// The clean-up statement of one reservation id; true when the back office accepted it. Deleting
// twice deletes the same rows: a dropped connection repeats it.
bool ApagaNoBackOffice(TDMConta& dm, const QString& guid)
{
    QString msg;
    return remoto::ExecFB(dm, &msg,
               QStringLiteral("DELETE FROM RESERVA_ESTOQUE WHERE GUID=") + SqlTexto(guid), 5000,
               /*repetivel=*/true)
        && msg.isEmpty();
}

} // namespace

ReservaEstoque::ReservaEstoque(TDMConta& dm, ProgressoSync& progresso)
    : dm_(dm)
    , progresso_(progresso)
    , aplica_(dm.estado.empenha && dm.versao_store_procedure >= kNivelReserva)
{
}

bool ReservaEstoque::Prepara(qint64 pedidoId, bool venda, QVector<BlocoMontado>* blocos, QString* msg)
{
    blocos->clear();
    if (!aplica_)
        return true;
    if (!temId()) {
        // Recorded before any block goes: a run that dies from here on leaves the id on the device.
        const QString guid = uUtil::NovoGUID();
        QString erro;
        if (!Registra(dm_.db, guid, &erro)) {
            *msg = CabecalhoGravacaoLocal() + erro;
            return false;
        }
        guid_ = guid;
        id_ = SqlTexto(guid);
    }

    bool& primeira = venda ? primeiraVendas_ : primeiraPedidos_;
    const QString tipos = venda ? QStringLiteral("b.tipo = 'V'")
                                : QStringLiteral("(b.tipo = 'P' OR b.tipo IS NULL OR b.tipo = '')");
    QString sql = QStringLiteral("SELECT a.cod_prod, a.tamanho, a.cod_cor, a.quant FROM pedidos_cores a"
                                 " INNER JOIN pedidos b ON (b.pedido_id = a.pedido_id AND ")
        + tipos + QStringLiteral(") WHERE (a.pedido_id = :pedido")
        + (primeira ? QStringLiteral(" OR a.enviar IS NOT NULL)") : QStringLiteral(")"))
        + QStringLiteral(" ORDER BY a.pedido_id, a.cod_prod, a.tamanho, a.cod_cor");
    primeira = false;

    // Each row is written with UPDATE OR INSERT on its whole key (reservation id, local order,
    // product, colour, size) with its absolute quantity, and the purge deletes by date: a block
    // sent twice leaves what it left once, so a dropped connection repeats it.
    QVector<ChamadaBloco> chamadas;
    {
        Query q(dm_.db, sql);
        q.bind(QStringLiteral("pedido"), pedidoId);
        while (q.next()) {
            const QString prod = q.value(0).toString(), tam = q.value(1).toString();
            const qint64 cor = q.value(2).toLongLong();
            chamadas.append({ QStringLiteral("UPDATE OR INSERT INTO RESERVA_ESTOQUE(GUID,COD_PROD,TAM,COR,"
                                             "DATA_HORA,QUANT,ID_ITEM_CATALOGO) VALUES(")
                    + id_ + u',' + SqlTexto(prod) + u',' + SqlTexto(tam) + QStringLiteral(",0")
                    + SqlInteiro(cor) + QStringLiteral(",'NOW',") + SqlNumero(q.value(3).toDouble(), 3)
                    + QStringLiteral(",0") + SqlInteiro(pedidoId) + QStringLiteral(");"),
                {}, prod + u'\x1f' + QString::number(cor) + u'\x1f' + tam });
        }
        if (!q.error().isEmpty()) {
            *msg = q.error();
            return false;
        }
    }

    progresso_.IniciaPasso(int(chamadas.size()));
    progresso_.RegistraContagem(QStringLiteral("Reservando estoque: "), chamadas.size(), Contagem::Incluido);
    // Two purges at once would delete the same old rows: they never overlap.
    *blocos = MontaBlocos(chamadas, /*repetivel=*/true, { kPurga }, QStringLiteral("\x1fpurga"));
    return true;
}

QString ReservaEstoque::TextoRecusa(bool venda, bool cheio, const QString& erro)
{
    const QString prefixo = venda
        ? (cheio ? QStringLiteral("Incluir Reserva Pedido 3 ") : QStringLiteral("Incluir Reserva Pedido 4 "))
        : (cheio ? QStringLiteral("Incluir Reserva Pedido 1 ") : QStringLiteral("Incluir Reserva Pedido 2 "));
    return prefixo + kDica + erro;
}

void ReservaEstoque::Limpa()
{
    if (!temId())
        return;
    if (ApagaNoBackOffice(dm_, guid_)) {
        QString erro;
        Esquece(dm_.db, guid_, &erro); // a failure here only repeats the delete next time
    }
}

bool ReservaEstoque::LiberaAbandonadas(QString* msg)
{
    QStringList ids;
    {
        Query q(dm_.db, QStringLiteral("SELECT guid FROM reservas_envio ORDER BY guid"));
        while (q.next())
            ids << q.value(0).toString();
        if (!q.error().isEmpty()) {
            *msg = CabecalhoGravacaoLocal() + q.error();
            return false;
        }
    }
    for (const QString& guid : ids) {
        if (!ApagaNoBackOffice(dm_, guid))
            continue; // kept: the next upload tries again
        QString erro;
        if (!Esquece(dm_.db, guid, &erro)) {
            *msg = CabecalhoGravacaoLocal() + erro;
            return false;
        }
    }
    return true;
}

bool ReservaEstoque::Conclui(QString* msg)
{
    if (!temId())
        return true;
    QString erro;
    if (!Esquece(dm_.db, guid_, &erro)) {
        *msg = CabecalhoGravacaoLocal() + erro;
        return false;
    }
    return true;
}

void ReservaEstoque::VoltaEdicao(qint64 pedidoId)
{
    if (pedidoId == 0)
        return;
    QString status, codCli;
    {
        Query q(dm_.db, QStringLiteral("SELECT STATUS FROM pedidos WHERE pedido_id = :pedido_id"));
        q.bind(QStringLiteral("pedido_id"), pedidoId);
        if (q.next())
            status = q.value(0).toString();
    }
    {
        Query q(dm_.db, QStringLiteral("SELECT cod_cli FROM pedidos WHERE pedido_id = :pedido_id"));
        q.bind(QStringLiteral("pedido_id"), pedidoId);
        if (q.next())
            codCli = q.value(0).toString();
    }
    if (status != QLatin1String("U") || codCli.isEmpty())
        return;
    QVariant clienteId;
    {
        Query q(dm_.db, QStringLiteral("SELECT cliente_id FROM clientes WHERE codigo = :cliente"));
        q.bind(QStringLiteral("cliente"), codCli.toLongLong());
        if (!q.next())
            return;
        clienteId = q.value(0);
    }
    Query u(dm_.db,
        QStringLiteral("UPDATE pedidos SET cod_cli = :codigo, status = :status WHERE pedido_id = :pedido"));
    u.bind(QStringLiteral("codigo"), clienteId).bind(QStringLiteral("status"), QStringLiteral("I"));
    u.bind(QStringLiteral("pedido"), pedidoId);
    u.exec();
}

} // namespace vendas
