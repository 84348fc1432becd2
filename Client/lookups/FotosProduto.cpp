/*
 * Downloads photos, builds the viewer's SQL and carries results from worker threads back to the
 * thread of the screen. Work given to Executa can fetch through BaixaFoto or OrigemFotos and
 * passes each result to posta, which queues it for the owner. Owner and workers share a small
 * locked record, so a worker may outlast the screen and learn from posta's false answer to stop.
 */
#include "lookups/FotosProduto.h"

#include "common/HttpCliente.h"
#include "common/SqlFB.h"
#include "order/FilaFotos.h"

#include <mutex>
#include <thread>

namespace vendas {

FotoBaixada BaixaFoto(const QString& endereco, const QString& arquivoCA)
{
    HttpOpcoes o;
    o.timeoutConexaoMs = FilaFotos::kTimeoutConexaoMs;
    o.timeoutRespostaMs = FilaFotos::kTimeoutRespostaMs;
    o.arquivoCA = arquivoCA;
    const HttpResposta r = HttpCliente::get(EnderecoFoto::paraRequisicao(endereco), o);
    FotoBaixada f;
    f.status = r.status;
    f.corpo = r.corpo;
    f.erro = r.erro;
    f.falhaConexao = !r.erro.isEmpty() && r.erro.toLower().contains(QLatin1String("failed to connect"));
    return f;
}

QString SqlClasseFotos(const QString& codigo)
{
    return QStringLiteral("select min(c.descricao) as descricao from produtos p left join class_prod c"
                          " on c.codigo = p.classificacao where p.codigo = %1")
        .arg(SqlTexto(codigo));
}

QString SqlFotosExtras(const QString& codigo)
{
    return QStringLiteral("select tamanho, cor, numero from produtos_fotos where cod_prod = %1")
        .arg(SqlTexto(codigo));
}

// Held through shared_ptr by the owner and by each worker, so the mutex still exists for a worker
// that runs on after the owner is destroyed.
struct EntregaSegundoPlano::Guarda {
    std::mutex m;
    QObject* receptor = nullptr; // null once the owner is gone
};

EntregaSegundoPlano::EntregaSegundoPlano(QObject* pai)
    : QObject(pai)
    , guarda_(std::make_shared<Guarda>())
{
    guarda_->receptor = this;
}

EntregaSegundoPlano::~EntregaSegundoPlano()
{
    // After this no worker posts to us; events already posted die with the object.
    std::lock_guard<std::mutex> l(guarda_->m);
    guarda_->receptor = nullptr;
}

void EntregaSegundoPlano::Executa(std::function<void(const Posta& posta)> trabalho)
{
    std::shared_ptr<Guarda> g = guarda_;
    std::thread([g, trabalho = std::move(trabalho)] {
        const Posta posta = [g](std::function<void()> f) {
            // The lock spans both the test and the post: the destructor has to wait for it, so
            // receptor cannot vanish between the two.
            std::lock_guard<std::mutex> l(g->m);
            if (!g->receptor)
                return false;
            QMetaObject::invokeMethod(g->receptor, std::move(f), Qt::QueuedConnection);
            return true;
        };
        trabalho(posta);
    }).detach();
}

} // namespace vendas

#include "app/uDMConta.h"
#include "remote/TabelaResultado.h"

namespace vendas {

OrigemFotos OrigemFotosDoApp(TDMConta& dm)
{
    OrigemFotos o;
    TDMConta* p = &dm;
    // Copied on the caller's thread, so later changes to dm do not reach the probe. p stays a
    // plain pointer: dm must outlive both functions.
    const QString host = dm.HostMy, porta = dm.PortMy;
    const int timeout = dm.TimeOut;
    o.testaPorta = [p, host, porta, timeout] { return p->servidor->testa_porta(*p, host, porta, timeout); };
    // Both reads of the viewer wait at most 4.5 s for the back office.
    o.consulta = [p](const QString& sql, TabelaResultado* tabela, QString* msg) {
        return p->OpenFB(tabela, msg, sql, 4500);
    };
    return o;
}

} // namespace vendas
