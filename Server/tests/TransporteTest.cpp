// The transport of the real program (a separate process, as an operator runs it) under hostile
// clients on loopback: bodies, pipelining, heads too long or too slow, a kept connection left
// idle, slow connections from two addresses while a third is served, endless request lines and
// the memory they cost, and the log line of every refusal. After each case a good call (the
// app's one-row select) must be answered within a second.

#include "FixtureMiddleware.h"
#include "Hostis.h"
#include "ProcessoMiddleware.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

using namespace vendas;
using namespace vendas::teste;

namespace {

std::string S(const QString& t)
{
    return t.toStdString();
}

// Deadlines short enough for a test; the caps as shipped.
const QString kLimites = QStringLiteral("[limites]\nprazo_cabecalho_ms=1500\nconexao_ociosa_ms=1500\n");

class Transporte : public ::testing::Test {
protected:
    static void SetUpTestSuite() { p_ = new ProcessoMiddleware(kLimites); }
    static void TearDownTestSuite()
    {
        delete p_;
        p_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(p_->ok()) << S(p_->erro()); }
    static void AtendeLogoDepois()
    {
        double ms = 0;
        EXPECT_TRUE(ChamadaBoa(p_->porta(), "127.0.0.1", 1000, &ms))
            << "a chamada boa seguinte não foi atendida";
        EXPECT_LT(ms, 1000);
    }
    static ProcessoMiddleware* p_;
};
ProcessoMiddleware* Transporte::p_ = nullptr;

struct CasoBruto {
    const char* nome;
    QByteArray pedido;
    QByteArray depois; // sent `atrasoMs` after the request, on the same connection
    int atrasoMs;
    QList<int> status; // the answers, in order
    bool fecha; // the server closes the connection after them
    const char* resultado; // the log line of the first answer ends with this
};

class TransporteBruto : public Transporte, public ::testing::WithParamInterface<CasoBruto> { };

void PrintTo(const CasoBruto& c, std::ostream* os)
{
    *os << c.nome;
}

TEST_P(TransporteBruto, RespondeNaOrdemFechaQuandoDeveERegistra)
{
    const CasoBruto& c = GetParam();
    const qsizetype logAntes = p_->log().size();
    const int fd = Conecta(p_->porta());
    ASSERT_GE(fd, 0);
    Envia(fd, c.pedido);
    if (!c.depois.isEmpty()) {
        QThread::msleep(ulong(c.atrasoMs));
        Envia(fd, c.depois, 1000);
    }
    bool fechou = false;
    QElapsedTimer relogio;
    relogio.start();
    // A connection the server keeps is read until its answers are in; one it closes, until it does.
    const QList<RespostaBruta> r = LeRespostas(fd, int(c.status.size()), 5000, c.fecha ? &fechou : nullptr);
    ::close(fd);
    QList<int> status;
    for (const RespostaBruta& uma : r)
        status << uma.status;
    EXPECT_EQ(status, c.status);
    if (c.fecha) {
        EXPECT_TRUE(fechou) << "a conexão devia ser encerrada";
        EXPECT_LT(relogio.elapsed(), 4000);
    }
    if (QByteArray(c.nome).contains("em ordem") && r.size() == 2) { // the health check first, then the call
        EXPECT_EQ(r[0].corpo, "ok\n");
        EXPECT_TRUE(r[1].corpo.startsWith("{\"result\":[\"\",")) << r[1].corpo.left(200).constData();
    }
    // One line per request, refused ones included; never a secret.
    QThread::msleep(50);
    const QString log = p_->log().mid(logAntes);
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("http=%1 resultado=%2\\n")
                                                    .arg(c.status.value(0))
                                                    .arg(QString::fromUtf8(c.resultado)))))
        << S(log);
    EXPECT_FALSE(log.contains(kSenhaHttp));
    AtendeLogoDepois();
}

QByteArray Saude(const QByteArray& extra = {})
{
    return "GET /saude HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(Casos, TransporteBruto,
    ::testing::Values(CasoBruto { "GET com corpo -> 413, fecha, o corpo nunca é lido",
                          PedidoBom("Content-Length: 5\r\n") + "hello", {}, 0, { 413 }, true, "corpo" },
        CasoBruto { "corpo que chega 300 ms depois e é um pedido -> uma só resposta",
            PedidoBom("Content-Length: " + QByteArray::number(PedidoBom().size()) + "\r\n"), PedidoBom(), 300,
            { 413 }, true, "corpo" },
        CasoBruto { "corpo em partes (chunked) -> 413 e fecha",
            Saude("Transfer-Encoding: chunked\r\n") + "5\r\nhello\r\n0\r\n\r\n", {}, 0, { 413 }, true,
            "corpo" },
        CasoBruto { "dois pedidos numa escrita -> duas respostas, em ordem", Saude() + PedidoBom(), {}, 0,
            { 200, 200 }, false, "ok" },
        CasoBruto { "cabeçalho de 70 KB -> 431 e fecha",
            PedidoBom("X-Longo: " + QByteArray(70000, 'a') + "\r\n"), {}, 0, { 431 }, true,
            "cabecalho-longo" },
        CasoBruto { "linha de pedido de 70 KB -> 414 e fecha",
            "GET /" + QByteArray(70000, 'a') + " HTTP/1.1\r\n\r\n", {}, 0, { 414 }, true, "uri-longa" },
        CasoBruto { "cabeçalho que não termina no prazo -> 408 e fecha",
            "GET /saude HTTP/1.1\r\nX-Lento: a\r\n", {}, 0, { 408 }, true, "prazo" },
        CasoBruto { "conexão que não diz nada -> 408 no prazo", {}, {}, 0, { 408 }, true, "prazo" },
        CasoBruto {
            "conexão mantida e ociosa -> fechada depois da resposta", Saude(), {}, 0, { 200 }, true, "ok" },
        CasoBruto { "HTTP/1.0 -> fecha depois da resposta", "GET /saude HTTP/1.0\r\n\r\n", {}, 0, { 200 },
            true, "ok" },
        CasoBruto { "lixo -> 400 e fecha", "LIXO\r\n\r\n", {}, 0, { 400 }, true, "malformado" }));

TEST_F(Transporte, ConexoesLentasDeDoisEnderecosNaoSeguramOsOutros)
{
    // 100 connections from 127.0.0.1 and 100 from 127.0.0.2, each sending one header line a
    // second and never ending its head, for 4 s; meanwhile 127.0.0.3 calls every 100 ms.
    const int porta = p_->porta();
    const ResultadoLentas r = ConexoesLentas(porta, { "127.0.0.1", "127.0.0.2" }, 100, 1000, 4000, 100,
        [porta](double* ms) { return ChamadaBoa(porta, "127.0.0.3", 1000, ms); });
    EXPECT_EQ(r.abertas, 200);
    EXPECT_GE(r.boas, 10);
    EXPECT_EQ(r.boasRespondidas, r.boas) << "chamadas boas sem resposta durante o ataque";
    EXPECT_LT(r.piorBoaMs, 1000);
    // Past 64 per address the rest are turned away at once; the others are cut at the head's deadline.
    EXPECT_GE(r.recusadasNaHora, 2 * (100 - 64));
    EXPECT_EQ(r.fechadasPeloServidor, r.abertas);
    const QString log = p_->log();
    EXPECT_TRUE(log.contains("127.0.0.2 tipo=- ms=")) << "as recusas têm o endereço do cliente";
    EXPECT_TRUE(log.contains("http=503 resultado=conexoes"));
    EXPECT_TRUE(log.contains("http=408 resultado=prazo"));
    AtendeLogoDepois();
}

TEST(TransporteConexoes, AlemDoLimitePorEnderecoOuNoTotal503ComRetryAfterEFecha)
{
    struct Caso {
        const char* nome;
        const char* limite;
        const char* outroEndereco; // a call from here is refused too (total cap) or answered
        bool outroAtendido;
    } casos[] = {
        { "por endereço", "conexoes_por_endereco=2", "127.0.0.2", true },
        { "no total", "conexoes_http=2", "127.0.0.2", false },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ProcessoMiddleware p(QStringLiteral("[limites]\n%1\n").arg(QString::fromUtf8(c.limite)));
        ASSERT_TRUE(p.ok()) << S(p.erro());
        // Two connections from 127.0.0.1 that say nothing hold both places.
        const int a = Conecta(p.porta()), b = Conecta(p.porta());
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        QThread::msleep(100);
        const int terceira = Conecta(p.porta());
        ASSERT_GE(terceira, 0);
        Envia(terceira, PedidoBom());
        bool fechou = false;
        const QList<RespostaBruta> r = LeRespostas(terceira, 1, 3000, &fechou);
        ::close(terceira);
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].status, 503);
        EXPECT_EQ(r[0].cabecalho("Retry-After"), "1");
        EXPECT_TRUE(r[0].corpo.contains("servidor ocupado")) << r[0].corpo.constData();
        EXPECT_TRUE(fechou) << "a conexão recusada devia ser encerrada";
        EXPECT_EQ(ChamadaBoa(p.porta(), c.outroEndereco, 1000), c.outroAtendido);
        // Once they go, their places are free again.
        ::close(a);
        ::close(b);
        QThread::msleep(200);
        double ms = 0;
        EXPECT_TRUE(ChamadaBoa(p.porta(), "127.0.0.1", 1000, &ms));
        EXPECT_LT(ms, 1000);
        EXPECT_TRUE(p.log().contains("127.0.0.1 tipo=- ms=")) << S(p.log());
        EXPECT_TRUE(p.log().contains("http=503 resultado=conexoes")) << S(p.log());
    }
}

TEST(TransporteMemoria, TresLinhasSemFimDe200MbNaoPesam)
{
    ProcessoMiddleware p;
    ASSERT_TRUE(p.ok()) << S(p.erro());
    ASSERT_TRUE(ChamadaBoa(p.porta(), "127.0.0.1", 5000));
    const qint64 antes = p.picoRssKb();
    QList<int> status;
    EXPECT_EQ(LinhasSemFim(p.porta(), 3, 200LL << 20, &status), 3) << "o servidor corta cada linha";
    for (const int s : status)
        EXPECT_TRUE(s == 414 || s == 0) << s; // the answer may be lost to the reset of a client still sending
    const qint64 depois = p.picoRssKb();
    EXPECT_LT(depois - antes, 20 * 1024) << "pico de memória de " << antes << " kB para " << depois << " kB";
    double ms = 0;
    EXPECT_TRUE(ChamadaBoa(p.porta(), "127.0.0.1", 1000, &ms));
    EXPECT_LT(ms, 1000);
    EXPECT_TRUE(p.log().contains("http=414 resultado=uri-longa"));
}

TEST(TransporteMemoria, DezesseisRespostasGrandesNaoPesamEAMemoriaVolta)
{
    // 16 clients ask at once for a reply of about 19 MB each (20,000 rows of 900 characters, plain:
    // they do not accept gzip) and read nothing for a while; then they read it all. Held whole in
    // memory the replies would take about 300 MB; kept on disk past their first MiB they do not.
    ProcessoMiddleware p;
    ASSERT_TRUE(p.ok()) << S(p.erro());
    ASSERT_TRUE(ChamadaBoa(p.porta(), "127.0.0.1", 5000));
    const qint64 repouso = p.rssKb(), picoAntes = p.picoRssKb();
    ChamadaFb c;
    c.sql = QStringLiteral("select k, cast(lpad('', 900, 'x') as varchar(900)) as texto from numeros(20000)");
    c.timeout = 60000;
    const QByteArray pedido = "GET "
        + protocolo::MontaCaminho(
            QStringLiteral("securit_y_11_2"), protocolo::Metodo::FSelect2, ArgumentosFb(c))
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic "
        + (kUsuarioHttp + QLatin1Char(':') + kSenhaHttp).toUtf8().toBase64() + "\r\n\r\n";
    constexpr int kClientes = 16;
    std::vector<int> fds;
    for (int i = 0; i < kClientes; ++i) {
        const int fd = Conecta(p.porta());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(Envia(fd, pedido));
        fds.push_back(fd);
    }
    // Every reply has started (its head is waiting in the socket) and none is being read.
    for (const int fd : fds) {
        pollfd pf { fd, POLLIN, 0 };
        ASSERT_EQ(::poll(&pf, 1, 60000), 1) << "uma resposta não começou em 60 s";
    }
    QThread::msleep(500);
    const qint64 picoParadas = p.picoRssKb();
    int inteiras = 0;
    for (const int fd : fds) {
        const QList<RespostaBruta> r = LeRespostas(fd, 1, 60000);
        ::close(fd);
        if (r.size() != 1 || r[0].status != 200)
            continue;
        const QByteArray fim = "[20000,\"" + QByteArray(900, 'x') + "\"]]";
        inteiras += r[0].corpo.size() > 20000 * 900 && r[0].corpo.contains(fim) ? 1 : 0;
    }
    EXPECT_EQ(inteiras, kClientes) << "respostas inteiras";
    const qint64 picoDepois = p.picoRssKb();
    EXPECT_LT(picoParadas - picoAntes, 100 * 1024)
        << "pico de " << picoAntes << " kB para " << picoParadas << " kB com as respostas paradas";
    EXPECT_LT(picoDepois - picoAntes, 100 * 1024)
        << "pico de " << picoAntes << " kB para " << picoDepois << " kB ao lê-las";
    // What the replies held goes back to the system once they are sent. (Not under
    // AddressSanitizer, whose quarantine keeps freed memory on purpose; the server there is
    // built the same way as this test.)
#ifndef __SANITIZE_ADDRESS__
    QThread::msleep(1500);
    EXPECT_LT(p.rssKb() - repouso, 40 * 1024)
        << "em repouso " << repouso << " kB, depois " << p.rssKb() << " kB";
#else
    (void)repouso;
#endif
    double ms = 0;
    EXPECT_TRUE(ChamadaBoa(p.porta(), "127.0.0.1", 1000, &ms));
    EXPECT_LT(ms, 1000);
}

} // namespace
