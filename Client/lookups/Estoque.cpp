/*
 * Reads one product's stock by colour and size from the local database and works out each balance
 * and their total. A first query takes the other-stocks setting; a second merges stock and
 * production rows and looks up the reserved and produced quantities. The loop turns those rows
 * into lines and a running total, and the message is set when the answer is false.
 */
#include "lookups/Estoque.h"

#include "common/uUtil.h"
#include "store/Db.h"

namespace vendas {

bool CarregaEstoque(Db& db, const QString& produto, EstoqueProduto* e, QString* mensagem)
{
    *e = {};
    {
        Query q(db, QStringLiteral("SELECT OUTROS_ESTOQUES FROM configuracoes"));
        // next() is false for an empty table as well as for a failed read; the error text tells
        // them apart, and a failure alone stops the load.
        if (!q.next() && !q.error().isEmpty()) {
            *mensagem = QStringLiteral("Erro na consulta do parâmetro.");
            return false;
        }
        e->outrosEstoques = q.value(0).toString().trimmed() == QLatin1String("S");
    }
    // Stock rows plus production rows with a quantity (taken with stock 0), summed per colour
    // and size; colours missing from CORES drop out.
    Query q(db,
        QStringLiteral(
            "SELECT e.cor, e.tamanho, SUM(e.quant) AS quant, c.tom, c.cod_cor, c.cor_html, c.nome,"
            " COALESCE((SELECT MIN(t.autoinc) FROM tamanho_prod t WHERE t.cod_prod = :p"
            " AND t.tamanho = e.tamanho), 0) AS autoinc_tam,"
            " COALESCE((SELECT pp.quant FROM pedido_pend pp WHERE pp.cod_prod = :p AND pp.cor = e.cor"
            " AND pp.tamanho = e.tamanho), 0) AS pedido,"
            " COALESCE((SELECT ep.quant FROM estoque_producao ep WHERE ep.cod_prod = :p AND ep.cor = e.cor"
            " AND ep.tamanho = e.tamanho), 0) AS producao"
            " FROM (SELECT cor, tamanho, quant FROM estoque_detalhado WHERE cod_prod = :p"
            " UNION ALL SELECT cor, tamanho, 0 FROM estoque_producao WHERE cod_prod = :p AND quant <> 0) e"
            " JOIN cores c ON c.numero = e.cor"
            " GROUP BY e.cor, e.tamanho ORDER BY e.cor, e.tamanho"));
    q.bind(QStringLiteral(":p"), produto);
    while (q.next()) {
        LinhaEstoqueCor l;
        l.cor = q.value(0).toInt();
        l.tamanho = q.value(1).toString().trimmed();
        l.quant = q.value(2).toDouble();
        l.tom = q.value(3).toInt();
        l.codCor = q.value(4).toString().trimmed();
        l.corHtml = q.value(5).toString().trimmed();
        l.nome = q.value(6).toString().trimmed();
        l.autoincTam = q.value(7).toInt();
        l.pedido = q.value(8).toDouble();
        l.producao = q.value(9).toDouble();
        // Quantities carry at most four decimals; rounding each step keeps the sums exact.
        l.saldo = uUtil::RoundTo(l.quant - l.pedido + l.pedCompra + l.producao, 4);
        // Stock 10, reserved 3 and production 5 give 10 - 3 + 0 + 5 = 12, since pedCompra keeps
        // its default 0.
        e->total = uUtil::RoundTo(e->total + l.saldo, 4);
        e->linhas.append(l);
    }
    // A failed read and a product without rows end alike; a colour with production alone still
    // counts as a row.
    if (!q.error().isEmpty() || e->linhas.isEmpty()) {
        *mensagem = QStringLiteral("Não há estoque do produto.");
        return false;
    }
    return true;
}

} // namespace vendas
