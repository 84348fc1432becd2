// HttpCliente against real HTTP peers on 127.0.0.1: what is sent, what comes back, and how
// failures read.

#include "common/HttpCliente.h"

#include "common/QtPrinters.h"
#include "support/HttpServidorTeste.h"
#include "support/JpegsTeste.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vendas;
using vendas::teste::HttpServidorTeste;
using vendas::teste::jpegAzul;
using vendas::teste::jpegVermelho;

namespace {

class HttpClienteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(servidor.ativo()); }
    HttpServidorTeste servidor;
};

TEST_F(HttpClienteTest, GetDevolveStatusCorpoECabecalhosEEnviaOsCabecalhosDoChamador)
{
    servidor.publica("/fotos/123_mini.jpg", jpegVermelho(), "image/jpeg", 200, { { "X-Loja", "Talvora" } });

    HttpOpcoes opcoes;
    opcoes.cabecalhos = { { "Accept", "image/jpeg" }, { "X-Dispositivo", "000000000000" } };
    const HttpResposta r = HttpCliente::get(servidor.url("/fotos/123_mini.jpg"), opcoes);

    EXPECT_EQ(r.erro, QString());
    EXPECT_TRUE(r.sucesso());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.textoStatus, "OK");
    EXPECT_EQ(r.corpo, jpegVermelho());
    EXPECT_EQ(r.cabecalho("content-type"), "image/jpeg");
    EXPECT_EQ(r.cabecalho("x-loja"), "Talvora");
    EXPECT_EQ(r.cabecalho("X-Nao-Existe"), QByteArray());

    const auto pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].metodo, "GET");
    EXPECT_EQ(pedidos[0].cabecalho("X-Dispositivo"), "000000000000");
    EXPECT_EQ(pedidos[0].cabecalho("Accept"), "image/jpeg");
}

TEST_F(HttpClienteTest, PostEnviaOCorpoInteiroComOTipoDeConteudo)
{
    // Binary bytes, a NUL and accented UTF-8 must arrive untouched; a big body goes at once,
    // without "Expect: 100-continue" (servers that ignore it would stall the call).
    QByteArray pequeno("{\"texto\":\"Pe\xc3\xa7"
                       "a\"}\0fim",
        20);
    QByteArray grande = jpegAzul().repeated(400);

    for (const QByteArray& corpo : { pequeno, grande }) {
        SCOPED_TRACE(corpo.size());
        servidor.limpaPedidos();
        const HttpResposta r = HttpCliente::post(servidor.url("/eco"), corpo, "application/json");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.corpo, corpo);
        const auto pedidos = servidor.pedidos();
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].metodo, "POST");
        EXPECT_EQ(pedidos[0].cabecalho("Content-Type"), "application/json");
        EXPECT_EQ(pedidos[0].cabecalho("Expect"), "");
        EXPECT_EQ(QByteArray::fromStdString(pedidos[0].corpo), corpo);
    }
}

TEST_F(HttpClienteTest, PostComContentTypeDoChamadorNaoDuplicaOCabecalho)
{
    HttpOpcoes opcoes;
    opcoes.cabecalhos = { { "Content-Type", "text/plain; charset=utf-8" } };
    const HttpResposta r = HttpCliente::post(servidor.url("/eco"), "abc", "application/json", opcoes);
    EXPECT_EQ(r.status, 200);
    const auto pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].cabecalhos.count("Content-Type"), 1u);
    EXPECT_EQ(pedidos[0].cabecalho("Content-Type"), "text/plain; charset=utf-8");
}

// An HTTP answer of any status is an answer: no error text, the status and its reason phrase.
struct CasoStatus {
    const char* nome;
    const char* caminho;
    int status;
    const char* textoStatus;
    bool sucesso;
};

class HttpClienteStatusTest : public HttpClienteTest, public ::testing::WithParamInterface<CasoStatus> { };

TEST_P(HttpClienteStatusTest, StatusChegaSemErro)
{
    const CasoStatus& c = GetParam();
    const HttpResposta r = HttpCliente::get(servidor.url(QString::fromLatin1(c.caminho)));
    EXPECT_EQ(r.erro, QString());
    EXPECT_TRUE(r.respondeu());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.textoStatus, QString::fromLatin1(c.textoStatus));
    EXPECT_EQ(r.sucesso(), c.sucesso);
    EXPECT_FALSE(r.falhaConexao());
}

INSTANTIATE_TEST_SUITE_P(Casos, HttpClienteStatusTest,
    ::testing::Values(CasoStatus { "status404_daErroDeArquivo", "/nada.jpg", 404, "Not Found", false },
        CasoStatus { "status500_daErroDoServidor", "/status/500", 500, "Internal Server Error", false },
        CasoStatus { "status201_daSucesso", "/status/201", 201, "Created", true }),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(HttpClienteTest, RedirecionamentoSeguidoPorPadraoOuDevolvidoQuandoDesligado)
{
    servidor.publica("/foto.jpg", jpegAzul());
    const QString url = servidor.url("/redireciona?para=/foto.jpg");

    const HttpResposta seguido = HttpCliente::get(url);
    EXPECT_EQ(seguido.status, 200);
    EXPECT_EQ(seguido.corpo, jpegAzul());
    EXPECT_EQ(seguido.cabecalho("Location"), QByteArray()); // headers of the final answer only

    HttpOpcoes semSeguir;
    semSeguir.seguirRedirecionamentos = false;
    const HttpResposta parado = HttpCliente::get(url, semSeguir);
    EXPECT_EQ(parado.status, 302);
    EXPECT_EQ(parado.cabecalho("Location"), "/foto.jpg");
}

TEST_F(HttpClienteTest, EspacoEAcentoNoEnderecoVaoCodificadosESemDuplaCodificacao)
{
    servidor.publica("/CALÇA JEANS/12 3_mini.jpg", jpegVermelho());
    const char* esperado = "/CAL%C3%87A%20JEANS/12%203_mini.jpg";

    for (const QString& caminho : { QStringLiteral("/CALÇA JEANS/12 3_mini.jpg"),
             QStringLiteral("/CAL%C3%87A%20JEANS/12%203_mini.jpg") }) {
        SCOPED_TRACE(caminho.toStdString());
        servidor.limpaPedidos();
        const HttpResposta r = HttpCliente::get(servidor.url(caminho));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.corpo, jpegVermelho());
        const auto pedidos = servidor.pedidos();
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].alvo, esperado);
    }
}

// Failures: no answer, so status 0 and no body, and an error text that keeps libcurl's own
// message behind the Portuguese prefix.
TEST_F(HttpClienteTest, PortaFechadaDaFailedToConnectNaHora)
{
    teste::PortaFechada fechada;
    ASSERT_GT(fechada.porta(), 0);
    QElapsedTimer relogio;
    relogio.start();
    HttpOpcoes opcoes;
    opcoes.timeoutConexaoMs = 2000;
    const HttpResposta r = HttpCliente::get(fechada.url("/foto.jpg"), opcoes);

    EXPECT_LT(relogio.elapsed(), 1500); // refused at once, not after the connect time-out
    EXPECT_FALSE(r.respondeu());
    EXPECT_TRUE(r.erro.startsWith(QStringLiteral("Falha na requisição HTTP: "))) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral("Failed to connect"))) << r.erro.toStdString();
    EXPECT_TRUE(r.falhaConexao());
    EXPECT_FALSE(r.tempoEsgotado());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.corpo.isEmpty());
}

TEST_F(HttpClienteTest, ConexaoQueNaoAbreParaNoTimeoutDeConexao)
{
    teste::PortaSemResposta pendurada;
    if (!pendurada.funciona())
        GTEST_SKIP() << "este sistema aceita conexões com a fila cheia";
    HttpOpcoes opcoes;
    opcoes.timeoutConexaoMs = 300;
    opcoes.timeoutRespostaMs = 5000;
    QElapsedTimer relogio;
    relogio.start();
    const HttpResposta r = HttpCliente::get(pendurada.url("/foto.jpg"), opcoes);

    EXPECT_GE(relogio.elapsed(), 250);
    EXPECT_LT(relogio.elapsed(), 2000);
    EXPECT_TRUE(r.tempoEsgotado()) << r.erro.toStdString();
    // libcurl reports a connect time-out as "Failed to connect ... Timeout was reached" or as
    // "Connection timeout after N ms"; both count as a failure to connect.
    EXPECT_TRUE(r.falhaConexao()) << r.erro.toStdString();
    EXPECT_EQ(r.status, 0);
}

TEST_F(HttpClienteTest, RespostaLentaParaNoTimeoutDeRespostaSemStatusNemCorpo)
{
    servidor.publica("/foto.jpg", jpegVermelho());
    HttpOpcoes opcoes;
    opcoes.timeoutConexaoMs = 2000;
    opcoes.timeoutRespostaMs = 300;

    QElapsedTimer relogio;
    relogio.start();
    const HttpResposta lenta = HttpCliente::get(servidor.url("/lento/3000/foto.jpg"), opcoes);
    EXPECT_LT(relogio.elapsed(), 2000);
    EXPECT_TRUE(lenta.tempoEsgotado()) << lenta.erro.toStdString();
    EXPECT_FALSE(lenta.falhaConexao()) << lenta.erro.toStdString();
    EXPECT_EQ(lenta.status, 0);
    EXPECT_TRUE(lenta.corpo.isEmpty());

    opcoes.timeoutRespostaMs = 2000;
    const HttpResposta aTempo = HttpCliente::get(servidor.url("/lento/100/foto.jpg"), opcoes);
    EXPECT_EQ(aTempo.status, 200);
    EXPECT_EQ(aTempo.corpo, jpegVermelho());
}

TEST_F(HttpClienteTest, EnderecoInvalidoDaErroSemExcecao)
{
    for (const QString& url : { QString(), QStringLiteral("nao é url"), QStringLiteral("http://") }) {
        SCOPED_TRACE(url.toStdString());
        const HttpResposta r = HttpCliente::get(url);
        EXPECT_FALSE(r.respondeu());
        EXPECT_TRUE(r.erro.startsWith(QStringLiteral("Falha na requisição HTTP: ")));
        EXPECT_EQ(r.status, 0);
    }
}

TEST_F(HttpClienteTest, ProxyDoAmbienteNaoDesviaOLoopback)
{
    teste::PortaFechada proxy;
    const QByteArray antigo = qgetenv("http_proxy");
    qputenv("http_proxy", proxy.url().toUtf8());
    servidor.publica("/foto.jpg", jpegAzul());
    const HttpResposta r = HttpCliente::get(servidor.url("/foto.jpg"));
    if (antigo.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", antigo);
    EXPECT_EQ(r.erro, QString());
    EXPECT_EQ(r.status, 200);
}

TEST_F(HttpClienteTest, VariasLinhasAoMesmoTempoRecebemCadaUmaSuaResposta)
{
    servidor.publica("/a.jpg", jpegVermelho());
    servidor.publica("/b.jpg", jpegAzul());
    constexpr int kLinhas = 8;
    std::vector<HttpResposta> respostas(kLinhas);
    std::vector<std::thread> linhas;
    for (int i = 0; i < kLinhas; ++i) {
        linhas.emplace_back(
            [&, i] { respostas[size_t(i)] = HttpCliente::get(servidor.url(i % 2 ? "/b.jpg" : "/a.jpg")); });
    }
    for (auto& l : linhas)
        l.join();
    for (int i = 0; i < kLinhas; ++i) {
        EXPECT_EQ(respostas[size_t(i)].status, 200) << i;
        EXPECT_EQ(respostas[size_t(i)].corpo, i % 2 ? jpegAzul() : jpegVermelho()) << i;
    }
}

// A loopback port free a moment ago.
int PortaLivre()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    close(fd);
    return ok ? ntohs(a.sin_port) : 0;
}

// An HTTPS test server on a certificate made for 127.0.0.1, run as a process of its own: the
// certificate, the process and its port, and a GET through a given session.
class ServidorTlsTeste {
public:
    ServidorTlsTeste()
    {
        cert_ = dir_.filePath(QStringLiteral("c.pem"));
        chave_ = dir_.filePath(QStringLiteral("k.pem"));
        QProcess req;
        req.start(QStringLiteral("openssl"),
            { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", chave_, "-out", cert_ });
        certificado_ = req.waitForFinished(30000) && req.exitCode() == 0;
    }
    ~ServidorTlsTeste()
    {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
    int porta() const { return porta_; }
    HttpResposta Pede(HttpSessao* sessao, bool semReenvio = false) const
    {
        HttpOpcoes o;
        o.arquivoCA = cert_;
        o.timeoutRespostaMs = 10000;
        o.semReenvio = semReenvio;
        return HttpCliente::get(QStringLiteral("https://127.0.0.1:%1/").arg(porta_), o, sessao);
    }

protected:
    QTemporaryDir dir_;
    QString cert_, chave_;
    bool certificado_ = false;
    QProcess processo_;
    int porta_ = 0;
};

// A TLS server that answers each request with the state of its session ("New, TLSv1.3, …" or
// "Reused, …"): the openssl command's test server.
class ServidorTls : public ServidorTlsTeste {
public:
    ServidorTls()
    {
        for (int tentativa = 0; certificado_ && tentativa < 5 && porta_ == 0; ++tentativa) {
            const int porta = PortaLivre();
            processo_.start(QStringLiteral("openssl"),
                { "s_server", "-accept", QStringLiteral("127.0.0.1:%1").arg(porta), "-cert", cert_, "-key",
                    chave_, "-www", "-quiet" });
            processo_.waitForStarted(5000);
            for (int i = 0; i < 50 && porta_ == 0 && processo_.state() == QProcess::Running; ++i) {
                if (HttpCliente::conectaTcp(QStringLiteral("127.0.0.1"), porta, 200))
                    porta_ = porta;
                else
                    QThread::msleep(100);
            }
        }
    }
    // The session line of the page, through `sessao`.
    QString Sessao(HttpSessao* sessao) const
    {
        const HttpResposta r = Pede(sessao);
        for (const QByteArray& l : r.corpo.split('\n'))
            if (l.startsWith("New,") || l.startsWith("Reused,"))
                return QString::fromLatin1(l.left(l.indexOf(',')));
        return r.erro;
    }
};

TEST(HttpClienteTls, SessoesQuePartilhamRetomamATlsUmaDaOutra)
{
    ServidorTls servidor;
    ASSERT_GT(servidor.porta(), 0);
    auto partilha = std::make_shared<HttpPartilha>();
    HttpSessao a(partilha), b(partilha), sozinha;
    EXPECT_EQ(servidor.Sessao(&a), QStringLiteral("New"));
    // The test server closes each connection: the next request opens another one.
    EXPECT_EQ(servidor.Sessao(&b), QStringLiteral("Reused")) << "a new connection resumes the shared session";
    EXPECT_EQ(servidor.Sessao(&sozinha), QStringLiteral("New")) << "a session that shares nothing";
}

// An HTTPS server with keep-alive that closes a connection idle for one second the way an edge
// does, with TLS's close alert before the end of the stream; each answer says which connection it
// came on ("ok 1", "ok 2"…). It ends by itself after a minute without a new connection.
class ServidorTlsQueFechaOciosas : public ServidorTlsTeste {
public:
    ServidorTlsQueFechaOciosas()
    {
        if (!certificado_)
            return;
        static const char* programa = R"(
import socket, ssl, sys, threading
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[1], sys.argv[2])
srv = socket.socket()
srv.bind(("127.0.0.1", 0))
srv.listen(8)
srv.settimeout(60)
print(srv.getsockname()[1], flush=True)
def atende(c, n):
    c.settimeout(1.0)
    buf = b""
    try:
        while True:
            try:
                d = c.recv(65536)
            except socket.timeout:
                c.unwrap()
                break
            if not d:
                break
            buf += d
            while b"\r\n\r\n" in buf:
                buf = buf.split(b"\r\n\r\n", 1)[1]
                corpo = b"ok %d" % n
                c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(corpo) + corpo)
    except Exception:
        pass
    finally:
        c.close()
n = 0
while True:
    try:
        c, _ = srv.accept()
    except socket.timeout:
        break
    n += 1
    try:
        c = ctx.wrap_socket(c, server_side=True)
    except Exception:
        continue
    threading.Thread(target=atende, args=(c, n), daemon=True).start()
)";
        processo_.start(
            QStringLiteral("python3"), { QStringLiteral("-c"), QString::fromLatin1(programa), cert_, chave_ });
        if (processo_.waitForReadyRead(10000))
            porta_ = processo_.readLine().trimmed().toInt();
    }
};

// A request sent at most once (a statement) after its kept connection sat idle past the server's
// idle time-out: over TLS the server's close alert makes the connection look alive to libcurl, so
// it used to be sent there and fail as dropped. It goes on a new connection; while the connection
// is fresh it is still reused.
TEST(HttpClienteTls, PedidoSemReenvioNaoVaiNumaConexaoQueOServidorFechouOciosa)
{
    ServidorTlsQueFechaOciosas servidor;
    ASSERT_GT(servidor.porta(), 0);
    HttpSessao sessao;
    HttpResposta r = servidor.Pede(&sessao, true);
    EXPECT_EQ(r.status, 200) << r.erro.toStdString();
    EXPECT_EQ(r.corpo, "ok 1");
    r = servidor.Pede(&sessao, true);
    EXPECT_EQ(r.corpo, "ok 1") << "a connection just used is kept";
    QThread::msleep(IdadeMaxConexaoSemReenvioS * 1000 + 1500);
    r = servidor.Pede(&sessao, true);
    EXPECT_EQ(r.status, 200) << r.erro.toStdString();
    EXPECT_EQ(r.corpo, "ok 2");
}

} // namespace
