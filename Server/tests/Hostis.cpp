/*
 * Loopback clients on raw sockets, able to send bytes that an ordinary HTTP library would not.
 * Conecta, Envia and LeRespostas are the base: open a connection, write against a deadline, cut
 * the incoming bytes into replies. ChamadaBoa joins them into one timed call, while ConexoesLentas
 * and LinhasSemFim hold many connections at once and count how the server ended them. Whoever
 * calls Conecta owns the descriptor and closes it; Envia and LeRespostas leave it open.
 */
#include "Hostis.h"

#include "FixtureMiddleware.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vendas::teste {

int Conecta(int porta, const char* origem)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Binding the local end decides which 127.x address the server sees as the client. Its port
    // stays 0, so the system picks one.
    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, origem, &local.sin_addr);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Small writes leave at once instead of being held back to be joined with later ones.
    const int um = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof(um));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Envia(int fd, const QByteArray& dados, int timeoutMs)
{
    QElapsedTimer relogio;
    relogio.start();
    qsizetype enviado = 0;
    while (enviado < dados.size()) {
        pollfd p { fd, POLLOUT, 0 };
        // The budget covers the whole call, not each wait: with 5000 ms given and 1200 ms gone,
        // this poll may take 3800 ms.
        const int restante = int(timeoutMs - relogio.elapsed());
        if (restante <= 0 || ::poll(&p, 1, restante) <= 0 || !(p.revents & POLLOUT))
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process. MSG_DONTWAIT keeps a full buffer from blocking past the
        // deadline.
        const ssize_t n = ::send(
            fd, dados.constData() + enviado, size_t(dados.size() - enviado), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        // send may take only part of the data; the next round goes on from here.
        enviado += n;
    }
    return true;
}

QByteArray RespostaBruta::cabecalho(const QByteArray& nome) const
{
    // Splitting at the line feed leaves a carriage return at the end, which trimmed() removes. The
    // first match wins, and a missing header gives the same empty result as an empty value.
    for (const QByteArray& linha : cabecalhos.split('\n')) {
        const int dois = linha.indexOf(':');
        if (dois > 0 && linha.left(dois).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return linha.mid(dois + 1).trimmed();
    }
    return {};
}

QList<RespostaBruta> LeRespostas(int fd, int quantas, int timeoutMs, bool* fechou)
{
    QList<RespostaBruta> respostas;
    QByteArray lido;
    bool fim = false;
    QElapsedTimer relogio;
    relogio.start();
    // Takes complete replies off the front of `lido` and leaves a partial one for the next recv.
    // With a head of 80 bytes and a Content-Length of 20, it waits until 80 + 4 + 20 = 104 bytes
    // are there.
    auto extrai = [&] {
        for (;;) {
            const qsizetype fimCabecalho = lido.indexOf("\r\n\r\n");
            if (fimCabecalho < 0)
                return;
            RespostaBruta r;
            r.cabecalhos = lido.left(fimCabecalho);
            // A reply without the header counts as having no body, since an empty text converts to
            // 0.
            const qsizetype tamanho = r.cabecalho("Content-Length").toLongLong();
            if (lido.size() < fimCabecalho + 4 + tamanho)
                return;
            r.corpo = lido.mid(fimCabecalho + 4, tamanho);
            // "HTTP/1.1 " is nine characters, so the three digits start at index 9; -1 marks a
            // head that is not HTTP/1.x.
            r.status = r.cabecalhos.startsWith("HTTP/1.") ? r.cabecalhos.mid(9, 3).toInt() : -1;
            respostas.append(r);
            lido.remove(0, fimCabecalho + 4 + tamanho);
        }
    };
    // When `fechou` is asked for, reading goes on after the last wanted reply until the peer
    // closes or the time runs out, so a connection kept open costs the full timeoutMs.
    while (!fim && (respostas.size() < quantas || fechou)) {
        const int restante = int(timeoutMs - relogio.elapsed());
        if (restante <= 0)
            break;
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, restante) <= 0)
            break;
        char buf[65536];
        const ssize_t n = ::recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // Zero is an orderly close; a negative value here is a real error such as a reset, and
        // counts as closed too.
        if (n <= 0) {
            fim = true; // closed (or reset)
            break;
        }
        lido.append(buf, n);
        extrai();
    }
    if (fechou)
        *fechou = fim;
    return respostas;
}

QByteArray CaminhoBom()
{
    // The base is left null, so ArgumentosFb takes the fixture's file and builds the databases if
    // needed.
    ChamadaFb c;
    c.sql = QStringLiteral("select id, v, d4 from tipos where id = 2");
    return protocolo::MontaCaminho(
        QStringLiteral("securit_y_11_2"), protocolo::Metodo::FSelect2, ArgumentosFb(c));
}

QByteArray PedidoBom(const QByteArray& extraCabecalhos)
{
    // Each extra header must end in its own "\r\n"; the last "\r\n" is the empty line that ends
    // the head.
    return "GET " + CaminhoBom() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic "
        + (kUsuarioHttp + QLatin1Char(':') + kSenhaHttp).toUtf8().toBase64()
        + "\r\nAccept: application/json\r\nAccept-Encoding: gzip\r\n" + extraCabecalhos + "\r\n";
}

bool ChamadaBoa(int porta, const char* origem, int timeoutMs, double* ms)
{
    // Built once, before the clock starts, so starting the databases is not part of the measured
    // time. Later calls send the same bytes again, token included.
    static const QByteArray pedido = PedidoBom();
    QElapsedTimer relogio;
    relogio.start();
    const int fd = Conecta(porta, origem);
    bool ok = false;
    if (fd >= 0 && Envia(fd, pedido, timeoutMs)) {
        // Sending and reading share one budget; at least 1 ms is left for the read.
        const auto r = LeRespostas(fd, 1, int(qMax<qint64>(1, timeoutMs - relogio.elapsed())));
        ok = r.size() == 1 && r[0].status == 200;
    }
    if (fd >= 0)
        ::close(fd);
    // Set on failure too, as the time until the call gave up.
    if (ms)
        *ms = relogio.nsecsElapsed() / 1e6;
    return ok;
}

ResultadoLentas ConexoesLentas(int porta, const QList<const char*>& origens, int porOrigem, int intervaloMs,
    int duracaoMs, int pausaBoasMs, const std::function<bool(double* ms)>& boa)
{
    ResultadoLentas r;
    struct Lenta {
        int fd = -1;
        bool fechada = false;
        qint64 fechadaEmMs = -1;
    };
    std::vector<Lenta> lentas;
    QElapsedTimer relogio;
    relogio.start();
    for (const char* origem : origens)
        for (int i = 0; i < porOrigem; ++i) {
            // A connection that could not be made is left out of `abertas`. The others are made
            // non-blocking, so one with a full buffer cannot hold up the round for the rest, and
            // start with a request line only.
            Lenta l;
            l.fd = Conecta(porta, origem);
            if (l.fd >= 0) {
                ::fcntl(l.fd, F_SETFL, ::fcntl(l.fd, F_GETFL) | O_NONBLOCK);
                ::send(l.fd, "GET /saude HTTP/1.1\r\n", 21, MSG_NOSIGNAL);
                lentas.push_back(l);
            }
        }
    r.abertas = int(lentas.size());

    // The good calls, on their own thread, while the slow ones drip.
    std::atomic<bool> acabou { false };
    // Until the join, this thread alone touches the three fields about good calls; the others are
    // written outside it. The flag is checked between calls, so the join waits for the current
    // call and its pause.
    std::thread boas([&] {
        while (!acabou) {
            double ms = 0;
            const bool ok = boa(&ms);
            ++r.boas;
            r.boasRespondidas += ok ? 1 : 0;
            r.piorBoaMs = std::max(r.piorBoaMs, ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(pausaBoasMs));
        }
    });
    int linha = 0;
    while (relogio.elapsed() < duracaoMs) {
        // The header name changes each round, and the empty line that would end the head is not
        // sent.
        const QByteArray cabecalho = "X-Lento-" + QByteArray::number(linha++) + ": a\r\n";
        for (Lenta& l : lentas) {
            if (l.fechada)
                continue;
            char buf[4096];
            ssize_t n;
            // Reading first empties the socket, so the last result tells its state: 0 is closed,
            // EAGAIN is still open with nothing to read.
            while ((n = ::recv(l.fd, buf, sizeof(buf), MSG_DONTWAIT)) > 0) { } // an answer, if any
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                || ::send(l.fd, cabecalho.constData(), size_t(cabecalho.size()), MSG_NOSIGNAL) < 0) {
                l.fechada = true;
                // The time when the closing was noticed, which can be up to a round after it
                // happened.
                l.fechadaEmMs = relogio.elapsed();
            }
        }
        // Sleeps one interval but not past the end: with 1000 ms intervals and 300 ms left, it
        // sleeps 300 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(
            std::min<qint64>(intervaloMs, std::max<qint64>(1, duracaoMs - relogio.elapsed()))));
    }
    acabou = true;
    boas.join();
    for (Lenta& l : lentas) {
        // A last look, for connections the server closed after the final round.
        if (!l.fechada) {
            char buf[4096];
            ssize_t n;
            while ((n = ::recv(l.fd, buf, sizeof(buf), MSG_DONTWAIT)) > 0) { }
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                l.fechada = true;
                l.fechadaEmMs = relogio.elapsed();
            }
        }
        if (l.fechada) {
            ++r.fechadasPeloServidor;
            // A refusal that just missed the first round is noticed in the second, hence the added
            // interval. With intervaloMs at 2000 the limit is 3000: one noticed at 2005 ms counts,
            // one at 4010 ms does not.
            if (l.fechadaEmMs <= intervaloMs + 1000)
                ++r.recusadasNaHora;
        }
        ::close(l.fd);
    }
    return r;
}

int LinhasSemFim(int porta, int quantas, qint64 bytes, QList<int>* status)
{
    std::atomic<int> cortadas { 0 };
    // One slot per thread, so the statuses need no lock; the shared counter is atomic.
    std::vector<int> vistos(size_t(quantas), 0);
    std::vector<std::thread> linhas;
    for (int i = 0; i < quantas; ++i)
        linhas.emplace_back([&, i] {
            const int fd = Conecta(porta);
            // A failed connection is not counted as cut and keeps status 0.
            if (fd < 0)
                return;
            const QByteArray pedaco(1 << 20, 'a');
            bool cortada = !Envia(fd, "GET /", 5000);
            // Whole pieces of 1 MiB go out, so `bytes` is rounded up: 2,500,000 takes three
            // pieces, 3,145,728 bytes.
            for (qint64 enviado = 0; !cortada && enviado < bytes; enviado += pedaco.size())
                cortada = !Envia(fd, pedaco, 5000);
            // Also tried after a cut, since the server may have answered before closing; 0 means
            // that no reply could be read.
            const auto r = LeRespostas(fd, 1, 2000);
            vistos[size_t(i)] = r.isEmpty() ? 0 : r[0].status;
            cortadas += cortada ? 1 : 0;
            ::close(fd);
        });
    for (auto& l : linhas)
        l.join();
    // In the order of the connections, not of their end, and added to what the list already holds.
    if (status)
        for (int s : vistos)
            status->append(s);
    return cortadas;
}

} // namespace vendas::teste
