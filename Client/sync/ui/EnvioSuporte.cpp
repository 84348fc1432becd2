/*
 * Runs the support upload as a job of the dm's pool and brings its texts back to the screen
 * thread. Inicia raises g_emAndamento before starting the job, which queues each step's text and,
 * last of all, the call that shows the final messages and lowers the flag.
 */
#include "sync/ui/EnvioSuporte.h"

#include "app/uDMConta.h"
#include "sync/EmailSuporte.h"
#include "ui/uMensagens.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>
#include <atomic>

namespace vendas::EnvioSuporte {

namespace {
std::atomic<bool> g_emAndamento { false };
} // namespace

bool EmAndamento()
{
    return g_emAndamento.load();
}

bool Inicia(TDMConta& dm, QLabel* status)
{
    if (g_emAndamento.load())
        return false;
    if (!Mensagens().OkCancelar(QStringLiteral("ATENÇÃO Deseja enviar os dados para o Suporte Técnico?")))
        return false;
    g_emAndamento = true;
    // The page may be destroyed during the upload: the pointer then turns null and step texts are
    // dropped, but the final messages still appear.
    QPointer<QLabel> rotulo(status);
    QObject* app = QCoreApplication::instance();
    // Each change of the label and the final messages run on the screen thread.
    auto naTela = [app](std::function<void()> f) { QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection); };
    dm.Trabalhos().start([&dm, rotulo, naTela] {
        const ResultadoSuporte r = EnviaBaseSuporte(dm, [rotulo, naTela](const QString& s) {
            naTela([rotulo, s] {
                if (rotulo)
                    rotulo->setText(s);
            });
        });
        naTela([r, rotulo] {
            if (rotulo)
                rotulo->clear();
            for (const QString& m : r.mensagens)
                Mensagens().Mensagem(m);
            g_emAndamento = false;
        });
    });
    return true;
}

} // namespace vendas::EnvioSuporte
