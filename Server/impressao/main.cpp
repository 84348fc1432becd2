// vendas-impressao: the shop's print server for the demo stack and the tests, on loopback only.
//
//   vendas-impressao --config ARQUIVO --porta N [--pronto ARQUIVO]
//       serves until SIGTERM/SIGINT; --porta 0 picks a free port; --pronto writes the port to
//       ARQUIVO once listening. The settings file gives user, password, spool folder and the
//       optional CUPS queue (config/impressao-demo.ini).

#include "ServidorImpressao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <csignal>
#include <cstdio>

namespace {

httplib::Server* g_servidor = nullptr;

void Para(int)
{
    if (g_servidor)
        g_servidor->stop();
}

QString Valor(const QStringList& args, const QString& chave)
{
    const int i = args.indexOf(chave);
    return (i >= 0 && i + 1 < args.size()) ? args.at(i + 1) : QString();
}

int Erro(const QString& texto)
{
    std::fprintf(stderr, "vendas-impressao: %s\n", qPrintable(texto));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool ok = false;
    const int porta = Valor(args, QStringLiteral("--porta")).toInt(&ok);
    const QString arquivo = Valor(args, QStringLiteral("--config"));
    if (!ok || porta < 0 || porta > 65535 || arquivo.isEmpty())
        return Erro(QStringLiteral("uso: vendas-impressao --config ARQUIVO --porta N [--pronto ARQUIVO]"));
    vendas::impressao::Config cfg;
    QString erro;
    if (!vendas::impressao::LeConfig(arquivo, &cfg, &erro))
        return Erro(erro);
    if (!QDir().mkpath(cfg.pasta))
        return Erro(QStringLiteral("não foi possível criar a pasta de spool %1").arg(cfg.pasta));

    httplib::Server srv;
    srv.set_payload_max_length(4 * 1024 * 1024);
    vendas::impressao::Registra(srv, cfg);
    srv.Get("/saude",
        [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });

    // Loopback only: the stand-in is never reachable from another machine.
    int escolhida = porta;
    if (porta == 0)
        escolhida = srv.bind_to_any_port("127.0.0.1");
    else if (!srv.bind_to_port("127.0.0.1", porta))
        escolhida = -1;
    if (escolhida <= 0)
        return Erro(QStringLiteral("não foi possível escutar em 127.0.0.1:%1").arg(porta));

    g_servidor = &srv;
    std::signal(SIGTERM, Para);
    std::signal(SIGINT, Para);
    const QString pronto = Valor(args, QStringLiteral("--pronto"));
    if (!pronto.isEmpty()) {
        QFile f(pronto + QStringLiteral(".tmp"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream(&f) << escolhida << '\n';
            f.close();
            QFile::remove(pronto);
            f.rename(pronto);
        }
    }
    std::printf(
        "vendas-impressao: escutando em http://127.0.0.1:%d, spool %s\n", escolhida, qPrintable(cfg.pasta));
    std::fflush(stdout);
    srv.listen_after_bind();
    return 0;
}
