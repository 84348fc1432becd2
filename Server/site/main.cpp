// vendas-site: the vendor's web host for the demo stack and the tests, on loopback only.
//
//   vendas-site --porta N [--fotos PASTA] [--pronto ARQUIVO]
//       serves until SIGTERM/SIGINT; --porta 0 picks a free port; --pronto writes the port
//       to ARQUIVO once listening.
//   vendas-site --gera-modelos PASTA --cores "#rrggbb,..." [--formas a,b,...]
//       renders the garment pictures the demo photo trees link to, and exits.

#include "Servicos.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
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
    std::fprintf(stderr, "vendas-site: %s\n", qPrintable(texto));
    return 1;
}

int GeraModelos(const QStringList& args)
{
    // Drawing needs Qt Gui but no screen: the offscreen platform is enough.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char nome[] = "vendas-site";
    char* argv[] = { nome, nullptr };
    QGuiApplication app(argc, argv);
    const QString pasta = Valor(args, QStringLiteral("--gera-modelos"));
    const QStringList cores
        = Valor(args, QStringLiteral("--cores")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList formas = Valor(args, QStringLiteral("--formas")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (formas.isEmpty())
        formas = vendas::site::FormasConhecidas();
    if (pasta.isEmpty() || cores.isEmpty())
        return Erro(QStringLiteral("uso: --gera-modelos PASTA --cores \"#rrggbb,...\" [--formas a,b]"));
    QString erro;
    if (!vendas::site::GeraModelos(pasta, formas, cores, &erro))
        return Erro(erro);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.contains(QStringLiteral("--gera-modelos")))
        return GeraModelos(args);

    QCoreApplication app(argc, argv);
    bool ok = false;
    const int porta = Valor(args, QStringLiteral("--porta")).toInt(&ok);
    if (!ok || porta < 0 || porta > 65535)
        return Erro(QStringLiteral("uso: vendas-site --porta N [--fotos PASTA] [--pronto ARQUIVO]"));

    httplib::Server srv;
    vendas::site::RegistraEnderecos(srv);
    vendas::site::RegistraPrivacidade(srv);
    const QString fotos = Valor(args, QStringLiteral("--fotos"));
    QString erro;
    if (!fotos.isEmpty() && !vendas::site::RegistraFotos(srv, fotos, &erro))
        return Erro(erro);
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
        QFile f(pronto);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            QTextStream(&f) << escolhida << '\n';
    }
    std::printf("vendas-site: escutando em http://127.0.0.1:%d\n", escolhida);
    std::fflush(stdout);
    srv.listen_after_bind();
    return 0;
}
