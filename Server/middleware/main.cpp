// vendas-middleware: the company-side server that runs the app's SQL on the back office
// (Firebird) and reads the central directory (MySQL/MariaDB). Usage:
//   vendas-middleware --config ARQUIVO
// Settings: docs/middleware.md. Prints one line on standard output once it listens; stops
// cleanly on SIGTERM or SIGINT.

#include "Configuracao.h"
#include "Servico.h"
#include "ServidorHttp.h"

#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

using namespace vendas::middleware;

namespace {

int Falha(const QString& mensagem, int codigo = 2)
{
    std::fprintf(stderr, "vendas-middleware: %s\n", mensagem.toUtf8().constData());
    return codigo;
}

} // namespace

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT go to one thread (below), which stops the server; block them before any
    // other thread exists so that none of those takes them.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString arquivo;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--config") && i + 1 < args.size())
            arquivo = args[++i];
        else if (args[i] == QLatin1String("--version")) {
            std::printf("vendas-middleware %s\n", VENDAS_VERSION);
            return 0;
        } else
            return Falha(
                QStringLiteral("argumento desconhecido \"%1\". Uso: vendas-middleware --config ARQUIVO")
                    .arg(args[i]));
    }
    if (arquivo.isEmpty())
        return Falha(QStringLiteral("uso: vendas-middleware --config ARQUIVO"));
    Configuracao cfg;
    QString erro;
    if (!Configuracao::Le(arquivo, &cfg, &erro) || !cfg.Valida(&erro))
        return Falha(erro);

    FILE* destinoLog = stderr;
    if (!cfg.arquivoLog.isEmpty()) {
        destinoLog = std::fopen(cfg.arquivoLog.toLocal8Bit().constData(), "a");
        if (!destinoLog)
            return Falha(QStringLiteral("não foi possível abrir o log %1.").arg(cfg.arquivoLog));
    }
    Log log(destinoLog);
    Servico servico(cfg, &log);
    if (!servico.Inicia(&erro))
        return Falha(erro);
    ServidorHttp servidor(cfg, &servico);
    if (!servidor.Escuta(&erro))
        return Falha(erro);

    std::thread vigia([&servidor, sinais] {
        int sinal = 0;
        sigwait(&sinais, &sinal);
        servidor.Para();
    });
    std::printf("vendas-middleware: ouvindo em %s/%s/ (saúde: %s)\n", servidor.url().toUtf8().constData(),
        cfg.prefixo.toUtf8().constData(), cfg.caminhoSaude.toUtf8().constData());
    std::fflush(stdout);
    const bool ok = servidor.Roda();
    servico.Encerra();
    pthread_kill(vigia.native_handle(), SIGTERM); // wakes the signal thread when the stop came from elsewhere
    vigia.join();
    std::printf("vendas-middleware: encerrado.\n");
    std::fflush(stdout);
    if (destinoLog != stderr)
        std::fclose(destinoLog);
    return ok ? 0 : 1;
}
