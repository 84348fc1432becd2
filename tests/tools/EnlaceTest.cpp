// The slow-link proxy (vendas-enlace), run as the benchmarks run it: a separate process between a
// client and a server of this test, on loopback. Delays and rates are checked against what the
// settings promise (never early; late only by a margin a loaded machine may add), and the fault
// mode against the exact byte count.

#include "support/EnlaceTeste.h"

#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

// Measures a link shaper that runs as a separate process between a TCP client and a TCP server,
// both living in the test. A test first creates a Servidor, passes its port to an Enlace as the
// destination, and only then connects to the port the Enlace reports. Time comes from a monotonic
// clock that starts before the connection is made, and byte counts are taken at the receiving end
// and compared with the shaper's counters. The last tests start the program directly with
// QProcess, to check refused arguments and the ways it ends.
double Segundos(Relogio::time_point desde)
{
    return std::chrono::duration<double>(Relogio::now() - desde).count();
}

// A socket that closes itself.
struct Fd {
    // -1 means that no socket is held, and the destructor then closes nothing.
    int fd = -1;
    explicit Fd(int f = -1)
        : fd(f)
    {
    }
    // The source is left at -1, so only one object closes the descriptor. Declaring the move also
    // removes the implicit copy, which would have closed it twice.
    Fd(Fd&& o) noexcept
        : fd(o.fd)
    {
        o.fd = -1;
    }
    // The old descriptor is swapped into the source and closed when that dies. With a temporary,
    // as in c = Fd(), this happens at the end of the statement.
    Fd& operator=(Fd&& o) noexcept
    {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int Conecta(int porta)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in s {};
    s.sin_family = AF_INET;
    s.sin_port = htons(std::uint16_t(porta));
    inet_pton(AF_INET, "127.0.0.1", &s.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) {
        close(fd);
        return -1;
    }
    // Without this, TCP may hold small writes back to join them, and that wait would be added to
    // the delays being measured.
    const int um = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    return fd;
}

// Sends `n` bytes; 0, or the errno that stopped it.
int EnviaTudo(int fd, std::size_t n)
{
    const std::vector<char> dados(n, 'x');
    // send may accept only a part of the data, so each turn continues from what has already gone.
    for (std::size_t feito = 0; feito < n;) {
        // MSG_NOSIGNAL turns a write on a broken connection into an EPIPE result; otherwise
        // SIGPIPE would end the whole test process.
        const ssize_t w = send(fd, dados.data() + feito, n - feito, MSG_NOSIGNAL);
        if (w <= 0)
            return errno;
        feito += std::size_t(w);
    }
    return 0;
}

// Reads until the peer closes or resets (or `ate` bytes came); the bytes read, and the errno of
// the end (0 for a clean close).
std::size_t LeTudo(int fd, int* erroFim = nullptr, std::size_t ate = SIZE_MAX)
{
    char b[16384];
    std::size_t total = 0;
    while (total < ate) {
        // The smaller of the two sizes keeps the read from going past ate. A handler that asks for
        // exactly the request's length can therefore answer while the client still holds its side
        // open.
        const ssize_t r = recv(fd, b, std::min(sizeof b, ate - total), 0);
        if (r <= 0) {
            // Written only when the connection ended. If the loop stops because ate was reached,
            // the caller's value stays as it was.
            if (erroFim)
                *erroFim = r == 0 ? 0 : errno;
            break;
        }
        total += std::size_t(r);
    }
    return total;
}

// The far end: a listening socket on loopback whose connections are each served by `atende` on a
// thread of their own.
class Servidor {
public:
    explicit Servidor(std::function<void(int)> atende)
        : atende_(std::move(atende))
    {
        escuta_.fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in s {};
        s.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &s.sin_addr);
        socklen_t n = sizeof s;
        // sin_port is still 0 here, so the system picks a free port, and getsockname reads back
        // which one it was.
        bind(escuta_.fd, reinterpret_cast<sockaddr*>(&s), sizeof s);
        listen(escuta_.fd, 8);
        getsockname(escuta_.fd, reinterpret_cast<sockaddr*>(&s), &n);
        porta_ = ntohs(s.sin_port);
        // Started last, once the socket is listening and the port is known, so a client can
        // connect as soon as the constructor returns.
        laco_ = std::thread([this] {
            for (;;) {
                const int c = accept(escuta_.fd, nullptr, nullptr);
                if (c < 0)
                    return;
                const int um = 1;
                setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
                // The Fd owns the accepted socket and closes it when atende_ returns, which is how
                // the peer sees the end of the data. A handler must therefore not close it itself.
                atendimentos_.emplace_back([this, c] {
                    Fd f(c);
                    atende_(c);
                });
            }
        });
    }
    ~Servidor()
    {
        // The shutdown makes the blocked accept fail, which ends the loop. That thread is joined
        // first because it is the one adding to atendimentos_; after that the list no longer
        // changes and each handler can be waited for. A handler that does not return would hold
        // the destructor here.
        shutdown(escuta_.fd, SHUT_RDWR);
        laco_.join();
        for (std::thread& t : atendimentos_)
            t.join();
    }
    int porta() const { return porta_; }

private:
    std::function<void(int)> atende_;
    Fd escuta_;
    int porta_ = 0;
    std::thread laco_;
    std::vector<std::thread> atendimentos_;
};

// The shaper between the test and `destino`, with these options.
class Enlace : public vendas::teste::EnlaceTeste {
public:
    Enlace(int destino, const QStringList& opcoes)
        : EnlaceTeste(QStringLiteral(VENDAS_ENLACE), destino, opcoes)
    {
    }
};

// --- delay ------------------------------------------------------------------------------------

TEST(Enlace, RoundTripDelayFirstExchangeAlsoPaysTheHandshake)
{
    Servidor eco([](int c) {
        char b[64];
        for (ssize_t n; (n = recv(c, b, sizeof b, 0)) > 0;)
            send(c, b, std::size_t(n), MSG_NOSIGNAL);
    });
    Enlace enlace(eco.porta(), { QStringLiteral("--ida-volta-ms"), QStringLiteral("200") });
    ASSERT_GT(enlace.porta(), 0);
    const auto inicio = Relogio::now();
    Fd c(Conecta(enlace.porta()));
    ASSERT_GE(c.fd, 0);
    char b = 'a';
    ASSERT_EQ(send(c.fd, &b, 1, 0), 1);
    ASSERT_EQ(recv(c.fd, &b, 1, 0), 1);
    const double primeira = Segundos(inicio);
    // 200 ms for the handshake and 200 ms for the byte to go and come back make 400 ms. The lower
    // limit allows 10 ms for timer precision, the upper one leaves room for a loaded machine.
    EXPECT_GE(primeira, 0.39) << "handshake (one round trip) + the exchange (one round trip)";
    EXPECT_LE(primeira, 0.9);

    // The connection is already open, so this exchange pays for one round trip only, 200 ms.
    const auto segunda = Relogio::now();
    ASSERT_EQ(send(c.fd, &b, 1, 0), 1);
    ASSERT_EQ(recv(c.fd, &b, 1, 0), 1);
    EXPECT_GE(Segundos(segunda), 0.195);
    EXPECT_LE(Segundos(segunda), 0.6);
}

// --- rate -------------------------------------------------------------------------------------

struct CasoTaxa {
    const char* nome;
    bool sobe; // the client sends; otherwise the server does
    int conexoes; // at once, sharing the link
    std::size_t bytes; // per connection
    int kbps;
};

class EnlaceTaxa : public ::testing::TestWithParam<CasoTaxa> { };

TEST_P(EnlaceTaxa, TransferTakesBytesOverTheRateAndCountersSayHowManyWent)
{
    const CasoTaxa k = GetParam();
    // One slot per connection. proximo gives each handler an index of its own, so the threads
    // write to different elements. The slots follow the order of arrival, not the client's number,
    // which is enough because every connection sends the same amount.
    std::vector<std::size_t> recebidosServidor(std::size_t(k.conexoes), 0);
    std::atomic<int> proximo { 0 };
    Servidor servidor([&](int c) {
        if (k.sobe)
            recebidosServidor[std::size_t(proximo++)] = LeTudo(c);
        else
            EnviaTudo(c, k.bytes);
    });
    Enlace enlace(servidor.porta(),
        { k.sobe ? QStringLiteral("--sobe-kbps") : QStringLiteral("--desce-kbps"), QString::number(k.kbps) });
    ASSERT_GT(enlace.porta(), 0);
    const auto inicio = Relogio::now();
    std::vector<std::thread> clientes;
    std::vector<std::size_t> recebidos(std::size_t(k.conexoes), 0);
    for (int i = 0; i < k.conexoes; ++i)
        clientes.emplace_back([&, i] {
            Fd c(Conecta(enlace.porta()));
            if (!k.sobe) {
                recebidos[std::size_t(i)] = LeTudo(c.fd);
                return;
            }
            EnviaTudo(c.fd, k.bytes);
            // Closes only the sending half. The server's LeTudo needs this end of data in order to
            // return, while the open receiving half lets the client wait for the server to finish.
            shutdown(c.fd, SHUT_WR);
            LeTudo(c.fd); // until the server, having read everything, closes
        });
    for (std::thread& t : clientes)
        t.join();
    // Bits divided by bits per second: 250000 bytes at 2000 kbps take 2000000 / 2000000 = 1 s. Two
    // connections of 125000 bytes also take 1 s when they share the link; if each had the full
    // rate, they would be done in 0.5 s.
    const double esperado = double(k.bytes) * k.conexoes * 8 / (k.kbps * 1000.0);
    const double s = Segundos(inicio);
    // For an expected 1 s, the accepted range goes from 0.97 s to 1.55 s.
    EXPECT_GE(s, esperado * 0.97);
    EXPECT_LE(s, esperado * 1.25 + 0.3);
    for (int i = 0; i < k.conexoes; ++i)
        EXPECT_EQ(k.sobe ? recebidosServidor[std::size_t(i)] : recebidos[std::size_t(i)], k.bytes);
    const QString total = QString::number(qulonglong(k.bytes) * qulonglong(k.conexoes));
    // The direction not in use must read 0, so bytes counted on the wrong side would show here.
    EXPECT_EQ(enlace.Contadores(),
        QStringLiteral("contadores conexoes=%1 sobe=%2 desce=%3 cortes=0")
            .arg(k.conexoes)
            .arg(k.sobe ? total : QStringLiteral("0"), k.sobe ? QStringLiteral("0") : total));
}

INSTANTIATE_TEST_SUITE_P(Enlace, EnlaceTaxa,
    ::testing::Values(CasoTaxa { "descendo_250KB_a_2000kbps_1s", false, 1, 250000, 2000 },
        CasoTaxa { "subindo_125KB_a_1000kbps_1s", true, 1, 125000, 1000 },
        CasoTaxa { "duas_conexoes_dividem_o_enlace_2x125KB_a_2000kbps_1s", false, 2, 125000, 2000 }),
    [](const auto& i) { return std::string(i.param.nome); });

// --- fault mode -------------------------------------------------------------------------------

struct CasoFalha {
    const char* nome;
    // Passed to --falha-sentido: it selects whose bytes count towards the 30000 that trigger the
    // reset.
    const char* sentido;
    std::size_t sobeEnvia; // what the client sends first
    std::size_t desceEnvia; // what the server sends after reading that
    std::size_t sobeChega; // what reaches the server before the reset
    std::size_t desceChega; // what reaches the client before the reset
};

class EnlaceFalha : public ::testing::TestWithParam<CasoFalha> { };

TEST_P(EnlaceFalha, ConnectionIsResetAfterExactlyTheBytesCountedInItsDirection)
{
    const CasoFalha k = GetParam();
    std::atomic<std::size_t> chegouServidor { 0 };
    Servidor servidor([&](int c) {
        // Stops at the full request, so the answer can start while the client is still connected.
        // A request cut on its way up gives a smaller count, and no answer is sent.
        chegouServidor = LeTudo(c, nullptr, k.sobeEnvia);
        if (chegouServidor == k.sobeEnvia)
            EnviaTudo(c, k.desceEnvia);
    });
    Enlace enlace(servidor.porta(),
        { QStringLiteral("--falha-bytes"), QStringLiteral("30000"), QStringLiteral("--falha-sentido"),
            QString::fromLatin1(k.sentido) });
    ASSERT_GT(enlace.porta(), 0);
    Fd c(Conecta(enlace.porta()));
    // The result is kept, not asserted: the whole amount may fit in the socket buffers before the
    // reset comes, or the reset may interrupt the sending.
    const int erroEnvio = EnviaTudo(c.fd, k.sobeEnvia);
    int erro = -1;
    EXPECT_EQ(LeTudo(c.fd, &erro), k.desceChega);
    // A reset, not a clean close: seen by the read, or by the send when it came while sending.
    EXPECT_TRUE(erro == ECONNRESET || erroEnvio == ECONNRESET || erroEnvio == EPIPE)
        << "leitura " << erro << ", envio " << erroEnvio;
    c = Fd();
    // The server's side was reset too; its reader saw exactly what went up.
    for (int i = 0; i < 50 && chegouServidor != k.sobeChega; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The server's thread stores its count in its own time, so the loop above polls for up to 1 s
    // (50 times 20 ms) before this comparison.
    EXPECT_EQ(chegouServidor.load(), k.sobeChega);
    EXPECT_TRUE(enlace.Contadores().endsWith(QStringLiteral("cortes=1")));
}

// Each case cuts at 30000 bytes. In "desce" the 500 bytes going up do not count, so 30000 of the
// answer arrive. In "total" the 10000 going up leave 20000 for the answer. In "sobe" the request
// itself is cut, so the client receives nothing.
INSTANTIATE_TEST_SUITE_P(Enlace, EnlaceFalha,
    ::testing::Values(CasoFalha { "desce_corta_no_meio_da_resposta", "desce", 500, 100000, 500, 30000 },
        CasoFalha { "sobe_corta_no_meio_do_pedido", "sobe", 100000, 10, 30000, 0 },
        CasoFalha { "total_soma_os_dois_sentidos", "total", 10000, 100000, 10000, 20000 }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(Enlace, FaultModeResetsOnlyAsManyConnectionsAsAsked)
{
    Servidor servidor([](int c) { EnviaTudo(c, 50000); });
    Enlace enlace(servidor.porta(),
        { QStringLiteral("--falha-bytes"), QStringLiteral("20000"), QStringLiteral("--falha-vezes"),
            QStringLiteral("1") });
    ASSERT_GT(enlace.porta(), 0);
    std::vector<std::size_t> recebidos;
    // The connections run one after another, so the single fault falls on the first: 20000 bytes
    // arrive there, and the full 50000 on the other two.
    for (int i = 0; i < 3; ++i) {
        Fd c(Conecta(enlace.porta()));
        recebidos.push_back(LeTudo(c.fd));
    }
    EXPECT_EQ(recebidos, (std::vector<std::size_t> { 20000, 50000, 50000 }));
}

// --- bounds -----------------------------------------------------------------------------------

struct CasoRecusa {
    const char* nome;
    QStringList argumentos;
};

class EnlaceRecusa : public ::testing::TestWithParam<CasoRecusa> { };

TEST_P(EnlaceRecusa, AddressOutsideLoopbackOrBadOptionStopsAtOnce)
{
    QProcess p;
    p.start(QStringLiteral(VENDAS_ENLACE), GetParam().argumentos);
    // A program that accepted the arguments and kept running fails here after 5 s instead of
    // hanging the test.
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_FALSE(p.readAllStandardError().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Enlace, EnlaceRecusa,
    ::testing::Values(CasoRecusa { "destino_fora_do_loopback", { "--destino", "10.0.0.1:80" } },
        CasoRecusa { "escuta_fora_do_loopback", { "--destino", "127.0.0.1:80", "--escuta", "0.0.0.0:0" } },
        CasoRecusa { "destino_por_nome", { "--destino", "servidor.example:80" } },
        CasoRecusa { "perfil_desconhecido", { "--destino", "127.0.0.1:80", "--perfil", "5g" } },
        CasoRecusa { "sentido_desconhecido", { "--destino", "127.0.0.1:80", "--falha-sentido", "lado" } },
        CasoRecusa { "sem_destino", {} }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(Enlace, EndsByItselfAtTheEndOfItsLife)
{
    QProcess p;
    // Nothing connects to it and nothing stops it, so only --vida can end it within the wait, and
    // that counts as a normal exit with status 0.
    p.start(QStringLiteral(VENDAS_ENLACE), { "--destino", "127.0.0.1:9", "--vida", "1" });
    EXPECT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(Enlace, EndsWhenItsParentEnds)
{
    // A shell starts the shaper in the background, tells its pid and exits.
    QProcess sh;
    // The program's path is passed as $0, so the script needs no quoting of its own. The shaper's
    // output is discarded, which leaves its pid as the only text to read. The short sleep keeps
    // the shell alive as its parent while it starts.
    sh.start(QStringLiteral("sh"),
        { "-c", "\"$0\" --destino 127.0.0.1:9 --vida 60 >/dev/null 2>&1 & echo $!; sleep 0.3",
            VENDAS_ENLACE });
    ASSERT_TRUE(sh.waitForFinished(5000));
    const pid_t pid = pid_t(QString::fromUtf8(sh.readAllStandardOutput()).trimmed().toInt());
    ASSERT_GT(pid, 0);
    bool acabou = false;
    for (int i = 0; i < 100 && !acabou; ++i) {
        // The process is gone when its stat file cannot be opened, or when the state after the
        // name in brackets is Z: it has ended, but its new parent has not collected it yet. The
        // loop lasts about 5 s, far less than the --vida of 60, so the lifetime cannot be what
        // ended it.
        QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
        acabou = !estado.open(QIODevice::ReadOnly) || estado.readAll().contains(") Z ");
        if (!acabou)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(acabou);
}

} // namespace
