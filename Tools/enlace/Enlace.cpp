/*
 * Relays TCP connections between loopback addresses at the pace of a slower link, and can reset
 * them after a set number of bytes. Executa prepares the signals, has Proxy open its listening
 * socket and then runs a single-threaded poll loop. Le takes bytes from one end, cuts them into
 * packets and stamps each with the time a Linha gives it; Entrega sends them to the other end once
 * that time has come. The connections share one Linha per direction, so they compete for its
 * bandwidth. A finished connection is first marked morta and erased only at the end of the loop
 * turn.
 */
#include "Enlace.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <list>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vendas::enlace {

namespace {

using Instante = Relogio::time_point;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Written by the signal handler and read by Roda, hence volatile sig_atomic_t.
volatile sig_atomic_t g_parar = 0;
volatile sig_atomic_t g_contar = 0;

// Only sets a flag, since printing is not allowed inside a handler. Several SIGUSR1 arriving
// before the loop looks result in one printout.
void AoSinal(int sinal)
{
    if (sinal == SIGUSR1)
        g_contar = 1;
    else
        g_parar = 1;
}

bool Endereco(const std::string& texto, in_addr* saida)
{
    // No name resolution takes place: "localhost" is translated by hand and anything else must be
    // a dotted IPv4 address.
    const std::string t = texto == "localhost" ? std::string("127.0.0.1") : texto;
    return inet_pton(AF_INET, t.c_str(), saida) == 1;
}

// One direction of the link, shared by every connection that uses it.
struct Linha {
    std::int64_t bps = 0;
    nanoseconds atraso { 0 };
    // When the line finishes sending its last packet. It starts at the clock's epoch, so the first
    // packet never waits.
    Instante livre {};

    // A packet of `n` bytes ready to leave at `pronto`: when it reaches the other end.
    Instante Agenda(Instante pronto, std::size_t n)
    {
        // At 1,000,000 bit/s a packet of 1500 bytes takes 12 ms. Two of them ready together leave
        // at 12 and 24 ms and, with a delay of 150 ms, arrive at 162 and 174. The delay is added
        // after livre is set because a packet on its way does not occupy the line.
        const Instante inicio = std::max(pronto, livre);
        Instante fim = inicio;
        if (bps > 0)
            fim += nanoseconds(std::int64_t(n) * 8 * 1'000'000'000LL / bps);
        livre = fim;
        return fim + atraso;
    }
};

struct Pacote {
    Instante entrega;
    std::string dados;
    bool fim = false; // the sender closed its side: shut down the receiver's once delivered
};

// One direction of one connection.
struct Sentido {
    int de = -1, para = -1;
    // Points to one of Proxy's two lines and is not owned.
    Linha* linha = nullptr;
    bool sobe = false;
    std::deque<Pacote> fila;
    std::int64_t naFila = 0; // data bytes queued
    std::size_t escrito = 0; // bytes of the first packet already handed over
    bool origemFechou = false;
    bool concluido = false; // the sender's close was delivered
    bool esperaEscrita = false; // the receiver's buffer is full: wait for POLLOUT
    // Delivery time of the newest packet; it keeps the sender's close from overtaking data still
    // queued.
    Instante ultimaEntrega {};
};

struct Conexao {
    int cliente = -1, servidor = -1;
    bool conectando = true;
    bool morta = false;
    Instante aberta {};
    Sentido sobe, desce;
    std::int64_t entreguesSobe = 0, entreguesDesce = 0;
};

// Takes the descriptor by reference and sets it to -1, so closing twice does nothing and can't hit
// a number the system has since given to another socket.
void Fecha(int& fd, bool reseta)
{
    if (fd < 0)
        return;
    if (reseta) {
        const linger l { 1, 0 }; // close with RST instead of FIN
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    close(fd);
    fd = -1;
}

void NaoBloqueia(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    const int um = 1;
    // Nagle's algorithm would hold back small packets and add a delay of its own to the one being
    // simulated.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
}

class Proxy {
public:
    explicit Proxy(const Configuracao& cfg)
        : cfg_(cfg)
    {
        // Each direction gets half of the round trip: 300 ms becomes 150 ms each way. Working in
        // nanoseconds keeps the half of an odd number of milliseconds.
        const auto meio = nanoseconds(std::int64_t(cfg.perfil.idaVoltaMs) * 1'000'000 / 2);
        sobe_.bps = cfg.perfil.sobeBps;
        sobe_.atraso = meio;
        desce_.bps = cfg.perfil.desceBps;
        desce_.atraso = meio;
    }

    ~Proxy()
    {
        for (Conexao& c : conexoes_) {
            Fecha(c.cliente, false);
            Fecha(c.servidor, false);
        }
        if (escuta_ >= 0)
            close(escuta_);
    }

    bool Escuta(int* porta)
    {
        in_addr a {};
        // Besides refusing anything off loopback, this fills destino_, which Aceita connects to
        // later; Escuta must therefore succeed before Roda is called.
        if (!Endereco(cfg_.escuta, &a) || !Loopback(cfg_.escuta) || !Endereco(cfg_.destino, &destino_)
            || !Loopback(cfg_.destino)) {
            std::fprintf(stderr, "vendas-enlace: só endereços de loopback (127.0.0.0/8)\n");
            return false;
        }
        escuta_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int um = 1;
        setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in s {};
        s.sin_family = AF_INET;
        s.sin_addr = a;
        s.sin_port = htons(std::uint16_t(cfg_.portaEscuta));
        socklen_t n = sizeof s;
        // With port 0 the system picks a free one, so the real number is read back with
        // getsockname after the bind.
        if (escuta_ < 0 || bind(escuta_, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0
            || listen(escuta_, 64) != 0 || getsockname(escuta_, reinterpret_cast<sockaddr*>(&s), &n) != 0) {
            std::fprintf(stderr, "vendas-enlace: não foi possível escutar em %s:%d: %s\n",
                cfg_.escuta.c_str(), cfg_.portaEscuta, std::strerror(errno));
            return false;
        }
        // Aceita keeps accepting until there is nothing left, which on a blocking socket would
        // stall the whole loop.
        fcntl(escuta_, F_SETFL, fcntl(escuta_, F_GETFL, 0) | O_NONBLOCK);
        *porta = ntohs(s.sin_port);
        return true;
    }

    // The event loop; returns when told to stop, orphaned, or at the end of its life.
    void Roda(const sigset_t& mascara)
    {
        const Instante fimVida = Relogio::now() + std::chrono::seconds(cfg_.vidaSegundos);
        // When the parent dies this process gets a new one, so a changed getppid means it was
        // orphaned.
        const pid_t pai = getppid();
        std::vector<pollfd> fds;
        std::vector<std::pair<Conexao*, int>> donos; // per fd: its connection, 0 client / 1 server
        while (!g_parar && getppid() == pai && Relogio::now() < fimVida) {
            if (g_contar) {
                g_contar = 0;
                ImprimeContadores();
            }
            fds.clear();
            donos.clear();
            // The listening socket is always entry 0 and has no connection; fds and donos must
            // grow together, as the same index is used for both.
            fds.push_back({ escuta_, POLLIN, 0 });
            donos.push_back({ nullptr, 0 });
            // The wait is capped at 250 ms so that the parent and the end of life are checked even
            // when there is no traffic.
            Instante proximo = std::min(fimVida, Relogio::now() + milliseconds(250));
            for (Conexao& c : conexoes_) {
                short ec = 0, es = 0;
                // A full queue stops the reading. The sender's own TCP window then fills up and
                // slows it down, as on a real link, and memory stays bounded.
                if (!c.sobe.origemFechou && c.sobe.naFila < cfg_.filaMax)
                    ec |= POLLIN;
                if (c.desce.esperaEscrita)
                    ec |= POLLOUT;
                // A non-blocking connect reports its end, good or bad, as writable. Until then
                // nothing else is asked of this socket, though the client's data is already being
                // read and queued.
                if (c.conectando)
                    es |= POLLOUT;
                else {
                    if (!c.desce.origemFechou && c.desce.naFila < cfg_.filaMax)
                        es |= POLLIN;
                    if (c.sobe.esperaEscrita)
                        es |= POLLOUT;
                }
                fds.push_back({ c.cliente, ec, 0 });
                donos.push_back({ &c, 0 });
                fds.push_back({ c.servidor, es, 0 });
                donos.push_back({ &c, 1 });
                // Wake up for the earliest delivery. A direction waiting for buffer space or for
                // the connect is left out: its packet may be overdue, which would make the wait
                // zero and the loop spin; POLLOUT wakes it instead.
                for (const Sentido* s : { &c.sobe, &c.desce })
                    if (!s->fila.empty() && !s->esperaEscrita && !(s->sobe && c.conectando))
                        proximo = std::min(proximo, s->fila.front().entrega);
            }
            // An overdue packet gives a negative difference, which ppoll would reject.
            const auto espera = std::max(nanoseconds(0), proximo - Relogio::now());
            const timespec ts { time_t(espera.count() / 1'000'000'000),
                long(espera.count() % 1'000'000'000) };
            // The mask is swapped for the duration of the wait only. After a signal n is -1 with
            // EINTR: the events are skipped, the deliveries still run, and the loop condition then
            // sees the flag.
            const int n = ppoll(fds.data(), fds.size(), &ts, &mascara);
            if (n < 0 && errno != EINTR)
                break;
            const Instante agora = Relogio::now();
            if (n > 0) {
                for (std::size_t i = 1; i < fds.size(); ++i) {
                    const short r = fds[i].revents;
                    Conexao& c = *donos[i].first;
                    // A connection has two entries; if the first one reset it, the second still
                    // points to it and must be ignored.
                    if (!r || c.morta)
                        continue;
                    if (donos[i].second == 0) {
                        // Hang-ups and errors also go through Le, where recv tells a close from a
                        // reset.
                        if (r & (POLLIN | POLLHUP | POLLERR))
                            Le(c, c.sobe, agora);
                        if (r & POLLOUT)
                            c.desce.esperaEscrita = false;
                    } else if (c.conectando) {
                        int erro = 0;
                        socklen_t t = sizeof erro;
                        getsockopt(c.servidor, SOL_SOCKET, SO_ERROR, &erro, &t);
                        if (erro != 0)
                            Reseta(c); // the destination refused: so does the link
                        else
                            c.conectando = false;
                    } else {
                        if (r & (POLLIN | POLLHUP | POLLERR))
                            Le(c, c.desce, agora);
                        if (r & POLLOUT)
                            c.sobe.esperaEscrita = false;
                    }
                }
                if (fds[0].revents & POLLIN)
                    Aceita(agora);
            }
            // Runs on each turn, even without events, because packets fall due by the clock alone.
            for (Conexao& c : conexoes_) {
                if (!c.morta && !c.conectando)
                    Entrega(c, c.sobe, agora);
                if (!c.morta)
                    Entrega(c, c.desce, agora);
                if (!c.morta && c.sobe.concluido && c.desce.concluido) {
                    Fecha(c.cliente, false);
                    Fecha(c.servidor, false);
                    c.morta = true;
                }
            }
            // The only place where connections are erased: donos holds pointers to them during the
            // turn.
            conexoes_.remove_if([](const Conexao& c) { return c.morta; });
        }
        ImprimeContadores();
    }

private:
    void ImprimeContadores()
    {
        std::printf("contadores conexoes=%lld sobe=%lld desce=%lld cortes=%lld\n",
            static_cast<long long>(contadores_.conexoes), static_cast<long long>(contadores_.sobe),
            static_cast<long long>(contadores_.desce), static_cast<long long>(contadores_.cortes));
        // Standard output to a pipe is buffered in full; without the flush a program reading the
        // counters would wait for them.
        std::fflush(stdout);
    }

    void Aceita(Instante agora)
    {
        for (;;) {
            const int cliente = accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
            if (cliente < 0)
                return;
            NaoBloqueia(cliente);
            const int servidor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (servidor < 0) {
                close(cliente);
                continue;
            }
            NaoBloqueia(servidor);
            sockaddr_in s {};
            s.sin_family = AF_INET;
            s.sin_addr = destino_;
            s.sin_port = htons(std::uint16_t(cfg_.portaDestino));
            // EINPROGRESS is the normal answer of a non-blocking connect. With any other error the
            // client gets a reset, as if the destination itself had refused it.
            if (connect(servidor, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0 && errno != EINPROGRESS) {
                int fd = cliente;
                Fecha(fd, true);
                close(servidor);
                continue;
            }
            ++contadores_.conexoes;
            Conexao& c = conexoes_.emplace_back();
            c.cliente = cliente;
            c.servidor = servidor;
            c.aberta = agora;
            c.sobe.de = c.desce.para = cliente;
            c.sobe.para = c.desce.de = servidor;
            c.sobe.linha = &sobe_;
            c.desce.linha = &desce_;
            c.sobe.sobe = true;
        }
    }

    void Le(Conexao& c, Sentido& s, Instante agora)
    {
        // A hang-up may be reported again after the close was read; without this a second end
        // packet would be queued.
        if (s.origemFechou)
            return;
        static char buffer[64 * 1024];
        // The lower bound of 1 matters: a hang-up or error brings us here even with a full queue,
        // and a recv of zero bytes would return 0 and be taken for a close.
        const std::size_t cabe
            = std::size_t(std::clamp<std::int64_t>(cfg_.filaMax - s.naFila, 1, sizeof buffer));
        const ssize_t n = recv(s.de, buffer, cabe, MSG_DONTWAIT);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                Reseta(c); // a reset from one end reaches the other
            return;
        }
        // Going up, nothing leaves before the handshake would be over: one round trip after the
        // connection opened.
        Instante pronto = agora;
        // With 150 ms each way, data the client sends at once is held until 300 ms after the
        // opening and reaches the server at 450 ms at the earliest.
        if (s.sobe)
            pronto = std::max(pronto, c.aberta + 2 * s.linha->atraso);
        if (n == 0) {
            s.origemFechou = true;
            // The close takes no time on the line, so it skips Agenda, but it may not arrive
            // before the last data.
            s.ultimaEntrega = std::max(s.ultimaEntrega, pronto + s.linha->atraso);
            s.fila.push_back({ s.ultimaEntrega, {}, true });
            return;
        }
        for (ssize_t feito = 0; feito < n;) {
            // The last piece may be shorter: 4000 bytes in packets of 1500 give 1500, 1500 and
            // 1000. The packet size must be above zero, or the loop would not advance.
            const std::size_t parte = std::min<std::size_t>(std::size_t(cfg_.pacote), std::size_t(n - feito));
            s.ultimaEntrega = s.linha->Agenda(pronto, parte);
            s.fila.push_back({ s.ultimaEntrega, std::string(buffer + feito, parte), false });
            s.naFila += std::int64_t(parte);
            feito += ssize_t(parte);
        }
    }

    // Bytes this direction of the connection may still hand over before the fault mode resets it.
    std::int64_t Permitidos(const Conexao& c, bool sobe) const
    {
        constexpr std::int64_t semLimite = std::numeric_limits<std::int64_t>::max();
        const Falha& f = cfg_.falha;
        // No byte limit means no fault, and once vezes cuts have been made the remaining traffic
        // passes freely; with vezes at 0 the number of cuts is unlimited.
        if (f.bytes <= 0 || (f.vezes > 0 && contadores_.cortes >= f.vezes))
            return semLimite;
        switch (f.sentido) {
        case SentidoFalha::Desce:
            return sobe ? semLimite : f.bytes - c.entreguesDesce;
        case SentidoFalha::Sobe:
            return sobe ? f.bytes - c.entreguesSobe : semLimite;
        case SentidoFalha::Total:
            // Both directions draw on one allowance: of 1000 bytes, 600 up and 300 down leave 100
            // for whichever sends next.
            return f.bytes - c.entreguesSobe - c.entreguesDesce;
        }
        return semLimite;
    }

    void Entrega(Conexao& c, Sentido& s, Instante agora)
    {
        while (!s.esperaEscrita && !s.fila.empty() && s.fila.front().entrega <= agora) {
            Pacote& p = s.fila.front();
            if (p.fim) {
                // Closes only the writing half, so the opposite direction can go on until its own
                // end arrives.
                shutdown(s.para, SHUT_WR);
                s.concluido = true;
                s.fila.pop_front();
                continue;
            }
            const std::int64_t permitidos = Permitidos(c, s.sobe);
            if (permitidos <= 0) {
                Corta(c);
                return;
            }
            // Never offers more than is still allowed, so the cut falls on the exact byte: with a
            // limit of 1000, a first packet of 1500 is sent up to byte 1000.
            const std::size_t quer
                = std::min<std::size_t>(p.dados.size() - s.escrito, std::size_t(permitidos));
            const ssize_t n = send(s.para, p.dados.data() + s.escrito, quer, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    s.esperaEscrita = true;
                else if (errno != EINTR)
                    Reseta(c);
                return;
            }
            // A send may take only part of the packet; the rest stays at the head of the queue and
            // goes on from here.
            s.escrito += std::size_t(n);
            s.naFila -= n;
            (s.sobe ? c.entreguesSobe : c.entreguesDesce) += n;
            (s.sobe ? contadores_.sobe : contadores_.desce) += n;
            if (s.escrito == p.dados.size()) {
                s.escrito = 0;
                s.fila.pop_front();
            }
            // Return at once after the cut: both descriptors are closed by then.
            if (n == permitidos) {
                Corta(c);
                return;
            }
        }
    }

    // The fault mode: exactly the allowed bytes went through; now both ends get a reset.
    void Corta(Conexao& c)
    {
        ++contadores_.cortes;
        Reseta(c);
    }

    void Reseta(Conexao& c)
    {
        Fecha(c.cliente, true);
        Fecha(c.servidor, true);
        // The object itself stays in the list until the end of the turn, since callers still hold
        // references to it.
        c.morta = true;
    }

    Configuracao cfg_;
    in_addr destino_ {};
    int escuta_ = -1;
    Linha sobe_, desce_;
    // A list, because its elements keep their address when others are added or removed, and donos
    // points to them.
    std::list<Conexao> conexoes_;
    Contadores contadores_;
};

} // namespace

// An unknown name returns false and leaves the caller's profile untouched.
bool PerfilDoNome(const std::string& nome, Perfil* perfil)
{
    if (nome == "3g")
        *perfil = { 300, 1'000'000, 384'000 };
    else if (nome == "4g")
        *perfil = { 60, 10'000'000, 5'000'000 };
    else if (nome == "direto")
        *perfil = {};
    else
        return false;
    return true;
}

bool Loopback(const std::string& endereco)
{
    in_addr a {};
    return Endereco(endereco, &a) && (ntohl(a.s_addr) >> 24) == 127;
}

int Executa(const Configuracao& cfg)
{
    // Ends with its parent: a benchmark or test that dies leaves no shaper behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa { };
    sa.sa_handler = &AoSinal;
    sigemptyset(&sa.sa_mask);
    for (const int s : { SIGTERM, SIGINT, SIGHUP, SIGUSR1 })
        sigaction(s, &sa, nullptr);
    // The signals are taken only inside ppoll, so none is lost between a check and the wait.
    sigset_t bloqueados, livre;
    sigemptyset(&bloqueados);
    for (const int s : { SIGTERM, SIGINT, SIGHUP, SIGUSR1 })
        sigaddset(&bloqueados, s);
    sigprocmask(SIG_BLOCK, &bloqueados, &livre);
    // livre received the mask the process started with. The four signals are removed from it so
    // that ppoll lets them in even if the parent had them blocked.
    for (const int s : { SIGTERM, SIGINT, SIGHUP, SIGUSR1 })
        sigdelset(&livre, s);

    Proxy proxy(cfg);
    int porta = 0;
    if (!proxy.Escuta(&porta))
        return 2;
    // This line tells the starter which port was chosen and that connections are already accepted
    // by the system; it is flushed before the loop begins.
    std::printf("escutando %s:%d\n", cfg.escuta == "localhost" ? "127.0.0.1" : cfg.escuta.c_str(), porta);
    std::fflush(stdout);
    proxy.Roda(livre);
    return 0;
}

} // namespace vendas::enlace
