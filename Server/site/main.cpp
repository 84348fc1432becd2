// vendas-site: the vendor's web host for the demo stack and the tests, on loopback only.
//
//   vendas-site --porta N [--fotos PASTA] [--restore PASTA] [--pdf-config ARQUIVO] [--pronto ARQUIVO]
//               [--porta-tls N --certificado PEM --chave PEM [--pronto-tls ARQUIVO]]
//       serves until SIGTERM/SIGINT; --porta 0 picks a free port; --pronto writes the port
//       to ARQUIVO once listening. With --porta-tls the same services are also served over HTTPS
//       (the PDF service and the restore files are reached that way); --pdf-config names the INI
//       file whose [pdf] usuario and senha the PDF service accepts, and whose [cnpj] usuario and
//       senha the company-data lookup accepts; --editor-pedidos EMPRESAS.json serves the web
//       order editor's page from the demo back offices it lists.
//   vendas-site --gera-modelos PASTA --cores "#rrggbb,..." [--formas a,b,...]
//       renders the garment pictures the demo photo trees link to, and exits.

#include "FbConexao.h"
#include "Servicos.h"
#include "common/Ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

httplib::Server* g_servidor = nullptr;
httplib::Server* g_servidorTls = nullptr;

void Para(int)
{
    if (g_servidor)
        g_servidor->stop();
    if (g_servidorTls)
        g_servidorTls->stop();
}

// Writes the port to `arquivo` in one step (a reader never sees a half-written file).
void AvisaPronto(const QString& arquivo, int porta)
{
    if (arquivo.isEmpty())
        return;
    QFile f(arquivo + QStringLiteral(".tmp"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream(&f) << porta << '\n';
        f.close();
        QFile::remove(arquivo);
        f.rename(arquivo);
    }
}

// Binds to 127.0.0.1:porta (0: a free port); the port, or -1.
int Liga(httplib::Server& srv, int porta)
{
    if (porta == 0)
        return srv.bind_to_any_port("127.0.0.1");
    return srv.bind_to_port("127.0.0.1", porta) ? porta : -1;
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

    // The PDF service draws text: Qt Gui without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool ok = false;
    const int porta = Valor(args, QStringLiteral("--porta")).toInt(&ok);
    if (!ok || porta < 0 || porta > 65535)
        return Erro(QStringLiteral(
            "uso: vendas-site --porta N [--fotos PASTA] [--restore PASTA] [--pdf-config ARQUIVO]"
            " [--pronto ARQUIVO] [--porta-tls N --certificado PEM --chave PEM [--pronto-tls ARQUIVO]]"));
    QString usuarioPdf, senhaPdf, usuarioCnpj, senhaCnpj, erro;
    const QString pdfConfig = Valor(args, QStringLiteral("--pdf-config"));
    if (!pdfConfig.isEmpty()) {
        vendas::Ini ini;
        if (!vendas::Ini::Le(pdfConfig, &ini, &erro))
            return Erro(erro);
        usuarioPdf = ini.valor(QStringLiteral("pdf"), QStringLiteral("usuario"));
        senhaPdf = ini.valor(QStringLiteral("pdf"), QStringLiteral("senha"));
        usuarioCnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("usuario"));
        senhaCnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("senha"));
    }
    const QString fotos = Valor(args, QStringLiteral("--fotos"));
    const QString restore = Valor(args, QStringLiteral("--restore"));
    const QString editor = Valor(args, QStringLiteral("--editor-pedidos"));
    // The editor page opens the demo back offices embedded; the lock folder is the stack's.
    if (!editor.isEmpty()
        && !vendas::fb::PreparaEmbutido(QDir::temp().filePath(QStringLiteral("vendas-site-fb")), &erro))
        return Erro(erro);
    auto registra = [&](httplib::Server& srv) {
        vendas::site::RegistraEnderecos(srv);
        vendas::site::RegistraPrivacidade(srv);
        if (!fotos.isEmpty() && !vendas::site::RegistraFotos(srv, fotos, &erro))
            return false;
        if (!restore.isEmpty())
            vendas::site::RegistraRestauracao(srv, restore);
        vendas::site::RegistraPdf(srv, usuarioPdf, senhaPdf);
        vendas::site::RegistraCnpj(srv, usuarioCnpj, senhaCnpj);
        if (!editor.isEmpty() && !vendas::site::RegistraEditorPedido(srv, editor, &erro))
            return false;
        srv.set_payload_max_length(8 * 1024 * 1024);
        srv.Get("/saude",
            [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        return true;
    };

    httplib::Server srv;
    if (!registra(srv))
        return Erro(erro);
    std::unique_ptr<httplib::SSLServer> tls;
    const QString portaTlsTexto = Valor(args, QStringLiteral("--porta-tls"));
    int escolhidaTls = -1;
    if (!portaTlsTexto.isEmpty()) {
        const int portaTls = portaTlsTexto.toInt(&ok);
        if (!ok || portaTls < 0 || portaTls > 65535)
            return Erro(QStringLiteral("--porta-tls inválida"));
        tls = std::make_unique<httplib::SSLServer>(
            Valor(args, QStringLiteral("--certificado")).toLocal8Bit().constData(),
            Valor(args, QStringLiteral("--chave")).toLocal8Bit().constData());
        if (!tls->is_valid())
            return Erro(QStringLiteral("certificado ou chave TLS inválidos"));
        if (!registra(*tls))
            return Erro(erro);
        escolhidaTls = Liga(*tls, portaTls);
        if (escolhidaTls <= 0)
            return Erro(QStringLiteral("não foi possível escutar em 127.0.0.1:%1").arg(portaTls));
    }

    // Loopback only: the stand-in is never reachable from another machine.
    const int escolhida = Liga(srv, porta);
    if (escolhida <= 0)
        return Erro(QStringLiteral("não foi possível escutar em 127.0.0.1:%1").arg(porta));

    g_servidor = &srv;
    g_servidorTls = tls.get();
    std::signal(SIGTERM, Para);
    std::signal(SIGINT, Para);
    std::thread linhaTls;
    if (tls)
        linhaTls = std::thread([&tls] { tls->listen_after_bind(); });
    AvisaPronto(Valor(args, QStringLiteral("--pronto")), escolhida);
    if (tls)
        AvisaPronto(Valor(args, QStringLiteral("--pronto-tls")), escolhidaTls);
    std::printf("vendas-site: escutando em http://127.0.0.1:%d", escolhida);
    if (tls)
        std::printf(" e https://127.0.0.1:%d", escolhidaTls);
    std::printf("\n");
    std::fflush(stdout);
    srv.listen_after_bind();
    if (tls) {
        tls->stop();
        linhaTls.join();
    }
    if (!editor.isEmpty())
        vendas::fb::Encerra();
    return 0;
}
