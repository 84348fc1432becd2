/*
 * Runs three actions a screen can start: printing an order, producing its PDF and restoring the
 * database. Each does its checks and reads from the app's data first, hands the slow network call
 * to EmSegundoPlano with copies of what it needs, and deals with the result in a second function
 * that shows messages or calls `fim`. The objects passed by reference are not copied and must
 * outlive the task.
 */
#include "documents/ui/AcoesDocumentos.h"

#include "app/uDMConta.h"
#include "documents/DocumentoPedido.h"
#include "documents/Impressao.h"
#include "documents/Restauracao.h"
#include "documents/ui/DialogoArquivo.h"
#include "documents/ui/Tarefas.h"
#include "store/LocalStore.h"
#include "ui/uMensagens.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <atomic>

namespace vendas {

namespace {

using ResultadoTarefa = QPair<bool, QString>;

// Counts a megabyte as 1024 x 1024 bytes and writes a decimal comma: 1572864 bytes give "1,5".
QString Megas(qint64 bytes)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

// The text and printer settings are copied into the task, but the server is held by pointer, so it
// must live until the task ends. The error text is local to the task and travels back in the pair.
// `fim` may be empty here.
void EnviaImpressaoEmSegundoPlano(QWidget* tela, ServidorImpressao& servidor, const QString& texto,
    const ConfigImpressao& impressora, int porta, std::function<void(bool, const QString&)> fim)
{
    ServidorImpressao* s = &servidor;
    EmSegundoPlano<ResultadoTarefa>(
        tela, QStringLiteral("Imprimindo..."),
        [s, texto, impressora, porta] {
            QString erro;
            const bool ok = s->EnviaImpressao(texto, impressora.ip, porta, impressora.usuario,
                impressora.senha, kTimeoutImpressaoMs, &erro);
            return ResultadoTarefa(ok, erro);
        },
        [fim](const ResultadoTarefa& r) {
            if (fim)
                fim(r.first, r.second);
        });
}

// The port is checked before the receipt is built, so a bad setting costs no database reads. Both
// early failures call `fim` before this function returns, and `fim` must be set because it is
// called without a test.
void ImprimePedido(QWidget* tela, ReciboPedido& recibo, ServidorImpressao& servidor, int pedidoId,
    const ConfigImpressao& impressora, std::function<void(bool, const QString&)> fim)
{
    const QString prefixo = QStringLiteral("Erro ao Imprimir\r\n");
    int porta = 0;
    QString texto, erro;
    if (!PortaImpressao(impressora.porta, &porta)) {
        fim(false,
            prefixo + QStringLiteral("Porta do servidor de impressão inválida: %1").arg(impressora.porta));
        return;
    }
    // Built before the task starts, because the receipt is read through the app's own database
    // connection; the task receives only the finished text.
    if (!recibo.MontaImpressao(pedidoId, &texto, &erro)) {
        fim(false, prefixo + erro);
        return;
    }
    EnviaImpressaoEmSegundoPlano(
        tela, servidor, texto, impressora, porta, [fim, prefixo](bool ok, const QString& e) {
            fim(ok, ok ? QString::fromUtf8(kMsgImpresso) : prefixo + e);
        });
}

// Early exits and the end of the task all go through `termina`, so the caller can use `fim` to
// unlock its screen whether or not a PDF was made.
void CompartilhaPedidoPdf(QWidget* tela, TDMConta& dm, int pedidoId, std::function<void()> fim)
{
    auto termina = [fim] {
        if (fim)
            fim();
    };
    if (dm.cfg.hostWeb.trimmed().isEmpty()) {
        Mensagens().Mensagem(QStringLiteral("O serviço de PDF não está configurado (site/host_web)."));
        termina();
        return;
    }
    QByteArray json;
    QString erro;
    if (!MontaDocumentoPedido(dm, pedidoId, &json, &erro)) {
        Mensagens().Mensagem(QStringLiteral("Não foi possível montar o documento do pedido.\r\n") + erro);
        termina();
        return;
    }
    // The previous PDF goes first, so that a failed request never leaves an old order's PDF behind.
    QFile::remove(ArquivoPdfPedidos());
    const QString url = UrlServicoPdf(dm.cfg.hostWeb, dm.cfg.usuarioPdf, dm.cfg.senhaPdf);
    const QString ca = dm.cfg.arquivoCAWeb;
    // The screen may be destroyed while the PDF is being made; the guarded pointer then turns
    // null, and the dialogs get no parent instead of a dangling one.
    QPointer<QWidget> guarda(tela);
    EmSegundoPlano<RespostaPdf>(
        tela, QStringLiteral("Gerando PDF..."), [url, json, ca] { return PedePdf(url, json, ca); },
        [guarda, pedidoId, termina](const RespostaPdf& r) {
            QString e;
            if (!r.ok) {
                Mensagens().Mensagem(r.mensagem);
            } else if (!GravaPdfPedidos(r.pdf, &e)) {
                Mensagens().Mensagem(e);
            } else {
                DialogoArquivo& dialogo = DialogoArquivo::Atual();
                const QString destino = dialogo.Salvar(guarda.data(), QStringLiteral("Salvar pedido em PDF"),
                    NomeSugeridoPdf(pedidoId) + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"),
                    QStringLiteral("pdf"));
                // An empty destination means no file was chosen, which is not an error. Sharing is
                // still offered, and it uses the PDF written by GravaPdfPedidos, not the saved
                // copy.
                if (!destino.isEmpty() && !CopiaArquivo(ArquivoPdfPedidos(), destino, &e))
                    Mensagens().Mensagem(e);
                if (dialogo.PodeCompartilhar()
                    && !dialogo.Compartilha(
                        guarda.data(), ArquivoPdfPedidos(), QStringLiteral("application/pdf")))
                    Mensagens().Mensagem(QStringLiteral("Não foi possível abrir o compartilhamento do PDF."));
            }
            termina();
        });
}

// Asks first, then checks that there is a database file and a configured host, and only then
// downloads. The current database stays in use until the download has passed its checks.
void RestauraBase(QWidget* tela, TDMConta& dm, std::function<void(bool)> fim)
{
    auto termina = [fim](bool ok) {
        if (fim)
            fim(ok);
    };
    if (!Mensagens().OkCancelar(QString::fromUtf8(kMsgPerguntaRestaura))) {
        termina(false);
        return;
    }
    // InstalaCopia picks the path by the same rule; the two must agree or it would look for the
    // copy in another place.
    const QString caminho = dm.db.isOpen() ? dm.db.path() : LocalStore::NomeArquivo();
    if (!QFileInfo(caminho).isFile()) {
        Mensagens().Mensagem(QString::fromUtf8(kMsgRestauraIndisponivel));
        termina(false);
        return;
    }
    if (dm.cfg.hostWeb.trimmed().isEmpty()) {
        Mensagens().Mensagem(
            QStringLiteral("O endereço do site do fornecedor não está configurado (site/host_web)."));
        termina(false);
        return;
    }
    // All settings are copied into the options here, so the task never reads the data module.
    OpcoesRestauracao o;
    o.url = UrlRestauracao(dm.cfg.hostWeb, dm.estado.IdDispositivo);
    o.caminhoBanco = caminho;
    o.fraseSenha = dm.cfg.fraseSenhaBanco;
    o.arquivoCA = dm.cfg.arquivoCAWeb;
    // Progress shown in the overlay, at most once per tenth of a megabyte.
    auto ultimo = std::make_shared<std::atomic<qint64>>(-1);
    o.progresso = [ultimo](qint64 recebidos, qint64 total) {
        // Whole steps of 102400 bytes: 250000 bytes is step 2, and the text next changes at
        // 307200. The starting value of -1 lets step 0 show as well. The counter is shared because
        // the function object is copied along with the options.
        const qint64 passo = recebidos / (100 * 1024);
        if (passo != ultimo->exchange(passo)) {
            const QString t = total > 0
                ? QStringLiteral("Baixando a base... %1 de %2 MB").arg(Megas(recebidos), Megas(total))
                : QStringLiteral("Baixando a base... %1 MB").arg(Megas(recebidos));
            // The download reports from the worker thread, while widgets may be touched only on
            // the main one, so the text is queued to the application object.
            QMetaObject::invokeMethod(
                qApp, [t] { TLoading::Texto(t); }, Qt::QueuedConnection);
        }
        // Returning false would cancel the download; this action offers no cancelling.
        return true;
    };
    TDMConta* modulo = &dm;
    EmSegundoPlano<ResultadoTarefa>(
        tela, QStringLiteral("Baixando a base..."),
        [o] {
            QString m;
            const bool ok = BaixaCopia(o, &m);
            return ResultadoTarefa(ok, m);
        },
        [modulo, termina](const ResultadoTarefa& r) {
            QString m = r.second;
            // Installation runs here, after the task, because it closes and reopens the data
            // module's connection. It is skipped when the download failed, which leaves the
            // download's message in `m`; otherwise InstalaCopia fills `m` for success and failure
            // alike.
            const bool ok = r.first && InstalaCopia(*modulo, &m);
            Mensagens().Mensagem(m);
            termina(ok);
        });
}

} // namespace vendas
