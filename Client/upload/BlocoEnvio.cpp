#include "upload/BlocoEnvio.h"

#include "app/uDMConta.h"
#include "store/Db.h"
#include "sync/Remoto.h"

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
    aceitas.store(0);
    interrompeApos.store(chamada);
}

bool EnvioInterrompidoAgora()
{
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

BlocoEnvio::BlocoEnvio(TDMConta& dm, QStringList primeiras, bool repetivel)
    : dm_(dm)
    , primeiras_(std::move(primeiras))
    , repetivel_(repetivel)
{
}

bool BlocoEnvio::Adiciona(const QString& chamada, const ComandoLocal& local, QString* erro, bool* cheio)
{
    chamadas_ << chamada;
    locais_ << local;
    if (chamadas_.size() < kMaxChamadas)
        return true;
    *cheio = true;
    return Envia(erro);
}

bool BlocoEnvio::Conclui(QString* erro, bool* cheio)
{
    *cheio = false;
    if (chamadas_.isEmpty())
        return true;
    return Envia(erro);
}

bool BlocoEnvio::Envia(QString* erro)
{
    QStringList linhas { QStringLiteral("Execute block as begin ") };
    linhas << primeiras_ << chamadas_ << QStringLiteral("end");
    primeiras_.clear();
    QString msg;
    if (!remoto::ExecFB(dm_, &msg, linhas.join(kCrLf), 5000, repetivel_)) {
        *erro = msg.isEmpty() ? QStringLiteral("O servidor não aceitou o bloco.") : msg;
        return false;
    }
    const QVector<ComandoLocal> locais = std::move(locais_);
    chamadas_.clear();
    locais_.clear();
    if (EnvioInterrompidoAgora()) {
        falhaLocal_ = true;
        *erro = TextoEnvioInterrompido();
        return false;
    }
    if (!ExecutaLocais(dm_.db, locais, erro)) {
        falhaLocal_ = true;
        return false;
    }
    return true;
}

} // namespace vendas
