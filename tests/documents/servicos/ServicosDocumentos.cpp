/*
 * Starts the servers that the document tests talk to and hands out their ports, credentials and
 * folders. A global googletest environment creates a temporary folder, a certificate and the
 * settings files, then launches two print servers and the site as child processes, each reporting
 * its port through a file. The results sit in one shared state object, which the static Servicos
 * methods read, so their ports and paths are valid only between the environment's SetUp and
 * TearDown. The same credential constants go into the settings files and to the tests, which keeps
 * both sides in agreement.
 */
#include "ServicosDocumentos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace vendas::teste {

namespace {

// A port of 0 means that the server is not up. The processes are declared after the folder and so
// are destroyed before it, even if TearDown has not emptied them.
struct Estado {
    std::unique_ptr<QTemporaryDir> dir;
    std::vector<std::unique_ptr<QProcess>> processos;
    int impressao = 0, impressaoSemFila = 0, siteTls = 0, site = 0;
};
Estado g;

const QString kUsuarioImpressao = QStringLiteral("loja");
// A password with the characters that would change a URL path if they were not encoded.
const QString kSenhaImpressao = QStringLiteral("se/nha?#1 ç");
const QString kUsuarioPdf = QStringLiteral("teste-pdf-1");
// "&" and "=" have a meaning of their own in a URL, so this password also puts the encoding to the
// test.
const QString kSenhaPdf = QStringLiteral("p&ss=8ch");
const QString kUsuarioCnpj = QStringLiteral("cnpj");
// A password with ":" and non-ASCII characters: Basic authentication must keep it whole.
const QString kSenhaCnpj = QStringLiteral("a:b;ç,12");

bool Escreve(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(conteudo) == conteudo.size();
}

// Starts `programa` and waits for the port it writes to `pronto`; 0 on failure.
int Inicia(const QString& programa, QStringList args, const QString& pronto)
{
    auto p = std::make_unique<QProcess>();
    // Error output of the servers shows up among the test output; their standard output is
    // discarded.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(programa, args);
    if (!p->waitForStarted(10000))
        return 0;
    QElapsedTimer t;
    t.start();
    int porta = 0;
    // Polls every 50 ms for up to 20 s. A file that is missing, empty or not a number gives 0 and
    // is simply read again.
    while (porta == 0 && t.elapsed() < 20000 && p->state() == QProcess::Running) {
        QFile f(pronto);
        if (f.open(QIODevice::ReadOnly))
            porta = f.readAll().trimmed().toInt();
        if (porta == 0)
            QThread::msleep(50);
    }
    // Kept even when no port was reported, so that TearDown also stops a server that started but
    // never became ready.
    g.processos.push_back(std::move(p));
    return porta;
}

class AmbienteServicos : public ::testing::Environment {
public:
    void SetUp() override
    {
        g.dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(g.dir->isValid());
        const QString d = g.dir->path();
        QDir().mkpath(d + QStringLiteral("/spool"));
        QDir().mkpath(d + QStringLiteral("/spool-sem-fila"));
        QDir().mkpath(d + QStringLiteral("/restore"));

        // A certificate for 127.0.0.1 made for this run; the clients trust it as their CA.
        QProcess ssl;
        // The certificate is self-signed and can therefore serve as its own CA. Clients connect by
        // IP, so the address has to be in subjectAltName for verification to match, and -nodes
        // leaves the key without a passphrase the server would have to ask for.
        ssl.start(QStringLiteral("openssl"),
            { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", d + "/chave.pem", "-out",
                d + "/certificado.pem" });
        ASSERT_TRUE(ssl.waitForFinished(60000) && ssl.exitCode() == 0)
            << ssl.readAllStandardError().toStdString();

        // Writes the settings of one print server and returns the path, ready for the argument
        // list. The four-argument arg() replaces all markers in one pass, so a "%" inside a value
        // would not be taken for a marker.
        auto ini = [&](const QString& nome, const QString& spool, const QString& fila) {
            const QString caminho = d + u'/' + nome;
            EXPECT_TRUE(Escreve(caminho,
                QStringLiteral("[impressao]\nusuario=%1\nsenha=%2\npasta_spool=%3\nfila_cups=%4\n")
                    .arg(kUsuarioImpressao, kSenhaImpressao, spool, fila)
                    .toUtf8()));
            return caminho;
        };
        const QString prog = QStringLiteral(VENDAS_IMPRESSAO);
        // Port 0 asks for a free port, so parallel runs do not collide; the real one comes back
        // through the --pronto file.
        g.impressao = Inicia(prog,
            { "--config", ini("impressao.ini", d + "/spool", {}), "--porta", "0", "--pronto",
                d + "/impressao.porta" },
            d + "/impressao.porta");
        ASSERT_GT(g.impressao, 0) << "vendas-impressao não subiu";
        g.impressaoSemFila = Inicia(prog,
            { "--config", ini("impressao2.ini", d + "/spool-sem-fila", "fila-que-nao-existe"), "--porta", "0",
                "--pronto", d + "/impressao2.porta" },
            d + "/impressao2.porta");
        ASSERT_GT(g.impressaoSemFila, 0) << "vendas-impressao (com fila) não subiu";

        ASSERT_TRUE(Escreve(d + "/pdf.ini",
            QStringLiteral("[pdf]\nusuario=%1\nsenha=%2\n[cnpj]\nusuario=%3\nsenha=%4\n")
                .arg(kUsuarioPdf, kSenhaPdf, kUsuarioCnpj, kSenhaCnpj)
                .toUtf8()));
        // Waits for the HTTPS port only. The HTTP port is then read once, without waiting, so the
        // site has to write site.porta before site-tls.porta.
        Inicia(QStringLiteral(VENDAS_SITE),
            { "--porta", "0", "--porta-tls", "0", "--certificado", d + "/certificado.pem", "--chave",
                d + "/chave.pem", "--restore", d + "/restore", "--pdf-config", d + "/pdf.ini", "--pronto",
                d + "/site.porta", "--pronto-tls", d + "/site-tls.porta" },
            d + "/site-tls.porta");
        QFile f(d + "/site-tls.porta");
        if (f.open(QIODevice::ReadOnly))
            g.siteTls = f.readAll().trimmed().toInt();
        ASSERT_GT(g.siteTls, 0) << "vendas-site não subiu com HTTPS";
        QFile fh(d + "/site.porta");
        if (fh.open(QIODevice::ReadOnly))
            g.site = fh.readAll().trimmed().toInt();
        ASSERT_GT(g.site, 0) << "vendas-site não subiu com HTTP";
    }

    void TearDown() override
    {
        // Each server gets 10 s to end by itself before it is killed. All of them are stopped
        // before the folder with their settings and spool files is removed.
        for (auto& p : g.processos) {
            p->terminate();
            if (!p->waitForFinished(10000)) {
                p->kill();
                p->waitForFinished(5000);
            }
            EXPECT_EQ(p->state(), QProcess::NotRunning);
        }
        g.processos.clear();
        g.dir.reset();
    }
};

// The initialiser registers the environment before main runs, as googletest needs it before
// RUN_ALL_TESTS. Googletest owns the object, so it must not be deleted here.
const auto* const g_ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteServicos);

} // namespace

// Empty outside the life of the environment, when the paths built on it would start at the root,
// such as "/spool".
QString Servicos::pasta()
{
    return g.dir ? g.dir->path() : QString();
}
int Servicos::portaImpressao()
{
    return g.impressao;
}
int Servicos::portaImpressaoSemFila()
{
    return g.impressaoSemFila;
}
QString Servicos::spool()
{
    return pasta() + QStringLiteral("/spool");
}
QString Servicos::usuarioImpressao()
{
    return kUsuarioImpressao;
}
QString Servicos::senhaImpressao()
{
    return kSenhaImpressao;
}
QString Servicos::hostSite()
{
    return QStringLiteral("127.0.0.1:%1").arg(g.siteTls);
}
QString Servicos::certificado()
{
    return pasta() + QStringLiteral("/certificado.pem");
}
QString Servicos::pastaRestauracao()
{
    // The same folder is given to the site with --restore, so a file written here by a test can be
    // downloaded at once.
    return pasta() + QStringLiteral("/restore");
}
QString Servicos::usuarioPdf()
{
    return kUsuarioPdf;
}
QString Servicos::senhaPdf()
{
    return kSenhaPdf;
}

int Servicos::portaSite()
{
    return g.site;
}
QString Servicos::usuarioCnpj()
{
    return kUsuarioCnpj;
}
QString Servicos::senhaCnpj()
{
    return kSenhaCnpj;
}

} // namespace vendas::teste
