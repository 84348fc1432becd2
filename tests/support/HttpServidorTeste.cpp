/*
 * Gives tests an HTTP server on loopback, plus two ports that fail in fixed ways: one refuses
 * connections, the other leaves them unanswered. The server runs in its own thread, while the test
 * publishes files and reads the recorded requests from another; mutex_ guards the files, the
 * records and the stop flag they share. Each request passes the recording hook, then a route of
 * the test or a default one, then the hook that completes its record. Construction returns after
 * the accept loop is seen running or the wait for it ends.
 */
#include "support/HttpServidorTeste.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vendas::teste {

namespace {

QString urlLocal(int porta, const QString& caminho)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(porta) + caminho;
}

// A loopback TCP socket bound to an ephemeral port; -1 on failure.
int socketLocal(int* porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in end {};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reads back the one it chose.
    end.sin_port = 0;
    socklen_t tamanho = sizeof end;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&end), &tamanho) != 0) {
        ::close(fd);
        return -1;
    }
    *porta = ntohs(end.sin_port);
    return fd;
}

// Starts a non-blocking connect to the loopback port; -1 on failure.
int conectaSemEsperar(int porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in end {};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    end.sin_port = htons(uint16_t(porta));
    // EINPROGRESS is the normal result of a non-blocking connect: the handshake goes on and
    // conectou checks how it ends.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the pending connect of `fd` completed within `ms`.
bool conectou(int fd, int ms)
{
    pollfd p { fd, POLLOUT, 0 };
    if (::poll(&p, 1, ms) != 1)
        return false;
    // A socket also becomes writable when its connect fails, so SO_ERROR has to tell success from
    // failure.
    int erro = 0;
    socklen_t tamanho = sizeof erro;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0 && erro == 0;
}

} // namespace

std::string PedidoRecebido::cabecalho(const std::string& nome) const
{
    for (const auto& [n, v] : cabecalhos) {
        // Header names compare without regard to case, and the first match wins. The size test
        // comes first because std::equal reads as many characters from nome as n has.
        if (n.size() == nome.size() && std::equal(n.begin(), n.end(), nome.begin(), [](char a, char b) {
                return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b));
            }))
            return v;
    }
    return {};
}

HttpServidorTeste::HttpServidorTeste(std::function<void(httplib::Server&)> rotas)
{
    // A request is recorded when it arrives (so a test sees it while a slow answer is still
    // pending) and its body, which the server reads only after that, is filled in before the
    // answer goes out.
    servidor_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        PedidoRecebido p { req.method, req.path, req.target, req.headers, {} };
        std::lock_guard trava(mutex_);
        pedidos_.push_back(std::move(p));
        // The request's address is the key by which the later hook finds this record. The index is
        // taken under the same lock as the push, so no other request can come between them.
        emCurso_.push_back({ &req, pedidos_.size() - 1 });
        return httplib::Server::HandlerResponse::Unhandled;
    });
    servidor_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        std::lock_guard trava(mutex_);
        for (auto it = emCurso_.rbegin(); it != emCurso_.rend(); ++it) {
            if (it->first != &req)
                continue;
            // The index may be past the end if the list was emptied while the request was running.
            if (it->second < pedidos_.size())
                pedidos_[it->second].corpo = req.body;
            // A reverse iterator's base() points one element further on, so next(it).base() is the
            // forward iterator to the entry just matched.
            emCurso_.erase(std::next(it).base());
            break;
        }
    });
    // The server tries routes in the order they were added, so those of the test come first and
    // can replace a default one.
    if (rotas)
        rotas(servidor_);
    rotasPadrao();

    porta_ = servidor_.bind_to_any_port("127.0.0.1");
    if (porta_ <= 0) {
        porta_ = 0;
        return;
    }
    // The socket already listens: requests made before the thread runs wait in its queue.
    linha_ = std::thread([this] { servidor_.listen_after_bind(); });
    // stop() is ignored until the accept loop runs: wait for it, so the destructor can stop it.
    for (int i = 0; i < 5000 && !servidor_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpServidorTeste::~HttpServidorTeste()
{
    {
        std::lock_guard trava(mutex_);
        // The flag is set under the mutex and before stop(), so slow answers still waiting wake at
        // once; otherwise the join below would last until their delays ran out.
        parando_ = true;
    }
    parada_.notify_all();
    servidor_.stop();
    if (linha_.joinable())
        linha_.join();
}

void HttpServidorTeste::rotasPadrao()
{
    auto eco = [](const httplib::Request& req, httplib::Response& res) {
        const std::string tipo = req.get_header_value("Content-Type");
        res.set_content(req.body, tipo.empty() ? "text/plain" : tipo.c_str());
    };
    servidor_.Get("/eco", eco);
    servidor_.Post("/eco", eco);

    auto status = [](const httplib::Request& req, httplib::Response& res) {
        const std::string n = req.matches[1];
        res.status = std::stoi(n);
        res.set_content("status " + n, "text/plain");
    };
    // The pattern admits exactly three digits, so the conversion to a number cannot fail.
    servidor_.Get(R"(/status/(\d{3}))", status);
    servidor_.Post(R"(/status/(\d{3}))", status);

    servidor_.Get(R"(/lento/(\d+)(/.*)?)", [this](const httplib::Request& req, httplib::Response& res) {
        const auto espera = std::chrono::milliseconds(std::stoll(req.matches[1]));
        {
            // The wait releases the mutex, so other requests are still recorded and served
            // meanwhile. The block ends before serveArquivo, which locks the same mutex itself.
            std::unique_lock trava(mutex_);
            parada_.wait_for(trava, espera, [this] { return parando_; });
        }
        const std::string caminho = req.matches[2];
        // For example, /lento/200 answers "lento" after 200 ms, while /lento/200/a.txt waits as
        // long and then serves the file published as /a.txt.
        if (caminho.empty())
            res.set_content("lento", "text/plain");
        else if (!serveArquivo(caminho, res))
            res.status = 404;
    });

    servidor_.Get("/redireciona", [](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(req.get_param_value("para"));
    });

    // This pattern matches every path, so it must be added last or it would hide the GET routes
    // after it.
    servidor_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        if (!serveArquivo(req.path, res)) {
            res.status = 404;
            res.set_content("não encontrado", "text/plain; charset=utf-8");
        }
    });
}

bool HttpServidorTeste::serveArquivo(const std::string& caminho, httplib::Response& res) const
{
    std::lock_guard trava(mutex_);
    const auto it = arquivos_.find(caminho);
    if (it == arquivos_.end())
        return false;
    res.status = it->second.status;
    for (const auto& [nome, valor] : it->second.cabecalhos)
        res.set_header(nome.c_str(), valor);
    res.set_content(it->second.corpo, it->second.tipo.c_str());
    return true;
}

QString HttpServidorTeste::url(const QString& caminho) const
{
    return urlLocal(porta_, caminho);
}

void HttpServidorTeste::publica(const std::string& caminho, const QByteArray& corpo, const std::string& tipo,
    int status, const httplib::Headers& cabecalhos)
{
    std::lock_guard trava(mutex_);
    // Publishing a path again replaces its earlier answer.
    arquivos_[caminho] = Arquivo { status, tipo, corpo.toStdString(), cabecalhos };
}

std::vector<PedidoRecebido> HttpServidorTeste::pedidos() const
{
    std::lock_guard trava(mutex_);
    // Returns a copy, which the caller can read without the lock while new requests arrive.
    return pedidos_;
}

int HttpServidorTeste::contaPedidos(const std::string& caminho) const
{
    std::lock_guard trava(mutex_);
    int n = 0;
    for (const auto& p : pedidos_)
        n += p.caminho == caminho ? 1 : 0;
    return n;
}

void HttpServidorTeste::limpaPedidos()
{
    std::lock_guard trava(mutex_);
    pedidos_.clear();
    // The indexes of running requests refer to the list just emptied. Kept, they could write a
    // body into the record of a later request.
    emCurso_.clear();
}

PortaFechada::PortaFechada()
{
    // The socket is bound but never listens, so connections are refused, and holding it keeps the
    // port from being given to another program.
    socket_ = socketLocal(&porta_);
}

PortaFechada::~PortaFechada()
{
    if (socket_ >= 0)
        ::close(socket_);
}

QString PortaFechada::url(const QString& caminho) const
{
    return urlLocal(porta_, caminho);
}

PortaSemResposta::PortaSemResposta()
{
    escuta_ = socketLocal(&porta_);
    if (escuta_ < 0 || ::listen(escuta_, 0) != 0)
        return;
    // Nobody accepts: once the queue holds what the kernel allows for a backlog of 0, further
    // connection requests are dropped and the client waits for its connect time-out.
    for (int i = 0; i < 8; ++i) {
        const int fd = conectaSemEsperar(porta_);
        if (fd < 0)
            return;
        ocupantes_.push_back(fd);
        // Connections that complete fill the queue and stay open to keep it full. The first one
        // still pending after 200 ms shows that the port no longer answers, and only then is
        // funciona_ set.
        if (!conectou(fd, 200)) {
            funciona_ = true;
            return;
        }
    }
}

PortaSemResposta::~PortaSemResposta()
{
    for (const int fd : ocupantes_)
        ::close(fd);
    if (escuta_ >= 0)
        ::close(escuta_);
}

QString PortaSemResposta::url(const QString& caminho) const
{
    return urlLocal(porta_, caminho);
}

} // namespace vendas::teste
