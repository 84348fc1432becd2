/*
 * Cuts back-office calls into execute blocks and records accepted ones on the device. MontaBlocos
 * keeps each call's local statement and key in the same block as the call, so a block's locais can
 * go to ExecutaLocais together. Two process-wide counters drive the fault switch.
 */
#include "upload/BlocoEnvio.h"

#include "store/Db.h"

#include <atomic>

namespace vendas {

namespace {

std::atomic<int> interrompeApos { 0 };
std::atomic<int> aceitas { 0 };

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString CabecalhoGravacaoLocal()
{
    return QStringLiteral("Gravando pedidos no aparelho \r\n\r\n");
}

bool ExecutaLocais(Db& db, const QVector<ComandoLocal>& comandos, QString* erro)
{
    // Nothing to record counts as success, and no transaction is opened.
    if (comandos.isEmpty())
        return true;
    Transaction t(db);
    if (!t.begun()) {
        *erro = CabecalhoGravacaoLocal() + t.error();
        return false;
    }
    for (const ComandoLocal& c : comandos) {
        if (c.sql.isEmpty())
            continue; // a call with nothing to record (reservation rows)
        Query q(db, c.sql);
        for (const auto& [nome, valor] : c.valores)
            q.bind(nome, valor);
        // The query's own error text is preferred; the connection's last error fills in when it is
        // empty.
        if (!q.exec()) {
            *erro = CabecalhoGravacaoLocal() + (q.error().isEmpty() ? db.lastError() : q.error());
            return false; // the transaction rolls back
        }
    }
    if (!t.commit()) {
        *erro = CabecalhoGravacaoLocal() + t.error();
        return false;
    }
    return true;
}

void InterrompeEnvioApos(int chamada)
{
    // The count is reset before the limit is set, so calls counted earlier cannot meet the new
    // limit.
    aceitas.store(0);
    interrompeApos.store(chamada);
}

bool EnvioInterrompidoAgora()
{
    // fetch_add returns the old count, so adding 1 gives this call its own number. With a limit of
    // 3, only the third call returns true.
    const int n = aceitas.fetch_add(1) + 1;
    const int limite = interrompeApos.load();
    return limite > 0 && n == limite;
}

int ChamadasAceitas()
{
    return aceitas.load();
}

QString TextoEnvioInterrompido()
{
    return QStringLiteral("Envio interrompido (teste de falha).");
}

QVector<BlocoMontado> MontaBlocos(const QVector<ChamadaBloco>& chamadas, bool repetivel,
    const QStringList& primeiras, const QString& chavePrimeiras)
{
    QVector<BlocoMontado> blocos;
    QStringList linhas;
    auto fecha = [&] {
        linhas << QStringLiteral("end");
        blocos.last().sql = linhas.join(kCrLf);
    };
    for (const ChamadaBloco& c : chamadas) {
        // A full block is closed when the next call arrives, so 35 calls give blocks of 16, 16 and
        // 3, and exactly 16 give one.
        if (blocos.isEmpty() || blocos.last().chamadas == BlocoMontado::kMaxChamadas) {
            if (!blocos.isEmpty())
                fecha();
            blocos.append(BlocoMontado());
            blocos.last().repetivel = repetivel;
            linhas = QStringList { QStringLiteral("Execute block as begin ") };
            // The opening lines are not counted in chamadas, so the first block still takes 16
            // calls. With no calls at all there is no block, and these lines are not sent.
            if (blocos.size() == 1) {
                linhas << primeiras;
                if (!primeiras.isEmpty() && !chavePrimeiras.isEmpty())
                    blocos.last().chaves.insert(chavePrimeiras);
            }
        }
        BlocoMontado& b = blocos.last();
        linhas << c.chamada;
        b.locais << c.local;
        if (!c.chave.isEmpty())
            b.chaves.insert(c.chave);
        ++b.chamadas;
    }
    // The last block gets its end line and its sql text only here.
    if (!blocos.isEmpty())
        fecha();
    return blocos;
}

} // namespace vendas
