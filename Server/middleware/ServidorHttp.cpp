#include "ServidorHttp.h"

#include "Servico.h"

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vendas::middleware {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using Erro = beast::error_code;
using Ms = std::chrono::milliseconds;

namespace {

// I/O threads: the work on them is short (parsing, the checks before the queue, copying
// bytes), so a few carry any number of connections. All but one may also run a call's database
// work when a worker's place is free and no call waits (Fila::ExecutaAqui); the last one always
// serves the connections.
int ThreadsIo()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
}

// After a refusal the client may still be sending (the rest of an endless line, a body): what
// arrives is read and thrown away for a moment before the socket closes, so that the answer is
// not lost to a reset. Bounded in time and bytes.
constexpr int kDescarteMs = 1000;
constexpr qint64 kDescarteBytes = 1 << 20;
constexpr size_t kBloco = 64 * 1024; // reading the part of a reply kept on disk

std::string Motivo(int status)
{
    const auto m = http::obsolete_reason(static_cast<http::status>(status));
    return m.empty() || m == "<unknown-status>" ? std::string("Status") : std::string(m);
}

} // namespace

// Every connection (sessions and refusals alike), for the caps and for a clean stop.
class SessaoBase {
public:
    SessaoBase(std::shared_ptr<ServidorHttp::Impl> servidor, std::string endereco, bool contada);
    // Lists it among the open connections (once it is owned by a shared_ptr).
    static void Registra(const std::shared_ptr<SessaoBase>& sessao);
    virtual ~SessaoBase();
    // Closes the connection soon when it is not answering a request (the server stops).
    virtual void Interrompe() = 0;

protected:
    std::shared_ptr<ServidorHttp::Impl> servidor_;
    std::string endereco_;
    bool contada_;
};

struct ServidorHttp::Impl {
    Configuracao cfg;
    Servico* servico = nullptr;
    net::io_context ioc;
    std::optional<ssl::context> tls;
    tcp::acceptor acceptor { ioc };
    net::steady_timer pausaAceite { ioc };
    std::optional<net::executor_work_guard<net::io_context::executor_type>> trabalho;
    std::atomic<bool> rodando { false };
    std::thread fundo;

    std::mutex mutex; // the fields below
    bool parando = false;
    int total = 0;
    std::unordered_map<std::string, int> porEndereco;
    std::unordered_map<SessaoBase*, std::weak_ptr<SessaoBase>> sessoes;
    std::condition_variable mudou;

    void aceita(const std::shared_ptr<Impl>& self);
    void novaConexao(const std::shared_ptr<Impl>& self, tcp::socket socket);
    // Once stopping and no connection is left, lets the I/O threads return.
    void liberaSeVazio()
    {
        if (parando && sessoes.empty())
            net::post(ioc, [this] {
                std::lock_guard<std::mutex> trava(mutex);
                trabalho.reset();
            });
    }
};

SessaoBase::SessaoBase(std::shared_ptr<ServidorHttp::Impl> servidor, std::string endereco, bool contada)
    : servidor_(std::move(servidor))
    , endereco_(std::move(endereco))
    , contada_(contada)
{
    std::lock_guard<std::mutex> trava(servidor_->mutex);
    servidor_->sessoes[this];
}

void SessaoBase::Registra(const std::shared_ptr<SessaoBase>& sessao)
{
    std::lock_guard<std::mutex> trava(sessao->servidor_->mutex);
    sessao->servidor_->sessoes[sessao.get()] = sessao;
}

SessaoBase::~SessaoBase()
{
    std::lock_guard<std::mutex> trava(servidor_->mutex);
    servidor_->sessoes.erase(this);
    if (contada_) {
        --servidor_->total;
        auto it = servidor_->porEndereco.find(endereco_);
        if (it != servidor_->porEndereco.end() && --it->second <= 0)
            servidor_->porEndereco.erase(it);
    }
    servidor_->liberaSeVazio();
    servidor_->mudou.notify_all();
}

template <class Fluxo> class Sessao : public SessaoBase, public std::enable_shared_from_this<Sessao<Fluxo>> {
public:
    static constexpr bool Tls = !std::is_same_v<Fluxo, beast::tcp_stream>;

    Sessao(std::shared_ptr<ServidorHttp::Impl> servidor, tcp::socket&& socket, std::string endereco,
        bool contada)
        : SessaoBase(servidor, std::move(endereco), contada)
        , fluxo_(construa(std::move(socket), *servidor))
        , buffer_(size_t(servidor->cfg.cabecalhoMax) + 1)
        , prazo_(fluxo_.get_executor())
    {
    }

    // A connection within the caps: (TLS handshake, then) its requests, one after the other.
    // The first request (and the TLS handshake before it) must arrive whole within
    // prazo_cabecalho_ms of the connection.
    void Comeca()
    {
        armaPrazo(cfg().prazoCabecalhoMs);
        if constexpr (Tls) {
            fluxo_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](Erro ec) {
                if (ec)
                    return self->recusa(self->esgotou_ ? Recusa::Prazo : Recusa::Abandonada);
                self->apertoFeito_ = true;
                self->esperaPedido();
            });
        } else {
            esperaPedido();
        }
    }

    // A connection past the caps: answered 503 (plain HTTP only: over TLS it is just closed).
    void Recusa503() { recusa(Recusa::Conexoes); }

    void Interrompe() override
    {
        net::post(fluxo_.get_executor(), [fraca = this->weak_from_this()] {
            if (auto self = fraca.lock(); self && !self->ocupada_) {
                Erro ec;
                self->tcp().socket().close(ec);
            }
        });
    }

private:
    static Fluxo construa(tcp::socket&& socket, ServidorHttp::Impl& s)
    {
        if constexpr (Tls)
            return Fluxo(std::move(socket), *s.tls);
        else
            return Fluxo(std::move(socket));
    }
    const Configuracao& cfg() const { return servidor_->cfg; }
    beast::tcp_stream& tcp() { return beast::get_lowest_layer(fluxo_); }

    // The deadline of the read in progress. When it passes the read is cancelled but the socket
    // stays open, so that a 408 can still go out.
    void armaPrazo(int ms)
    {
        const quint64 geracao = ++geracao_;
        esgotou_ = false;
        prazo_.expires_after(Ms(ms));
        prazo_.async_wait([self = this->shared_from_this(), geracao](Erro ec) {
            if (ec || geracao != self->geracao_)
                return; // disarmed, or replaced by a later deadline
            self->esgotou_ = true;
            Erro e;
            self->tcp().socket().cancel(e);
        });
    }
    void desarmaPrazo()
    {
        ++geracao_;
        prazo_.cancel();
    }

    // The wait for a request. On a kept connection: as long as it may stay idle, until its first
    // byte (and then prazo_cabecalho_ms for the rest of the head).
    void esperaPedido()
    {
        {
            std::lock_guard<std::mutex> trava(servidor_->mutex);
            if (servidor_->parando)
                return fecha();
        }
        if (buffer_.size() > 0) // already here (pipelined after the previous one)
            return leCabecalho();
        if (!primeiro_)
            armaPrazo(cfg().conexaoOciosaMs);
        fluxo_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](Erro ec, size_t n) {
            if (ec) {
                // A connection that never sent a request is refused at its deadline; a kept one
                // that went quiet, or any that the client closed, just ends.
                if (self->esgotou_ && self->primeiro_)
                    return self->recusa(Recusa::Prazo);
                return self->fecha();
            }
            self->buffer_.commit(n);
            self->leCabecalho();
        });
    }

    // The rest of the head, bounded in size and time from its first byte.
    void leCabecalho()
    {
        parser_.emplace();
        parser_->header_limit(std::uint32_t(cfg().cabecalhoMax));
        // Bodies are refused, never read: no limit to trip on while reading the head. (Boost 1.74
        // compares a Content-Length with an empty limit as if it were exceeded, hence the maximum.)
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        if (!primeiro_)
            armaPrazo(cfg().prazoCabecalhoMs);
        http::async_read_header(fluxo_, buffer_, *parser_,
            [self = this->shared_from_this()](Erro ec, size_t) { self->cabecalhoLido(ec); });
    }

    void cabecalhoLido(Erro ec)
    {
        const bool esgotou = esgotou_;
        desarmaPrazo();
        if (ec) {
            if (esgotou)
                return recusa(Recusa::Prazo);
            if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
                // Without a target the request line itself never ended.
                return recusa(parser_->get().target().empty() ? Recusa::LinhaLonga : Recusa::CabecalhoLongo);
            }
            if (ec == http::error::end_of_stream || ec == http::error::partial_message
                || ec == net::error::eof || ec == net::error::connection_reset
                || ec == net::error::operation_aborted)
                return recusa(Recusa::Abandonada);
            return recusa(Recusa::Malformada);
        }
        auto& req = parser_->get();
        PedidoHttp p;
        p.verbo = std::string(req.method_string());
        p.alvo = std::string(req.target());
        p.autorizacao = std::string(req[http::field::authorization]);
        p.aceitaEncoding = std::string(req[http::field::accept_encoding]);
        p.cliente = endereco_;
        const auto tamanho = parser_->content_length();
        p.temCorpo = (tamanho && *tamanho > 0) || parser_->chunked()
            || req.count(http::field::transfer_encoding) > 0;
        manter_ = req.keep_alive() && !p.temCorpo;
        cabeca_ = req.method() == http::verb::head;
        parser_.reset();
        primeiro_ = false;
        entrega(p);
    }

    void recusa(Recusa motivo)
    {
        PedidoHttp p;
        p.cliente = endereco_;
        p.recusa = motivo;
        manter_ = false;
        cabeca_ = false;
        entrega(p);
    }

    // To the service; its answer comes back on this connection's strand, from whichever thread.
    void entrega(const PedidoHttp& p)
    {
        ocupada_ = true;
        desarmaPrazo(); // the statement's own time-out bounds the wait
        // Answered on this thread (a refusal, or database work run here), the answer goes out at
        // once; from a worker it is handed to this connection's strand.
        servidor_->servico->Atende(p, [self = this->shared_from_this()](RespostaHttp r) {
            auto resposta = std::make_shared<RespostaHttp>(std::move(r));
            net::dispatch(
                self->fluxo_.get_executor(), [self, resposta] { self->escreve(std::move(*resposta)); });
        });
    }

    void escreve(RespostaHttp r)
    {
        resposta_ = std::move(r);
        bool pararam;
        {
            std::lock_guard<std::mutex> trava(servidor_->mutex);
            pararam = servidor_->parando;
        }
        fechaDepois_ = resposta_.fecha || !manter_ || pararam;
        if (resposta_.status == 0 || (Tls && !apertoFeito_))
            return fecha(); // nothing to say, or no TLS session to say it on
        const CorpoResposta* conteudo = resposta_.conteudo.get();
        const qint64 tamanho = conteudo ? conteudo->tamanho() : qint64(resposta_.corpo.size());
        std::string& c = cabecalho_;
        c = "HTTP/1.1 " + std::to_string(resposta_.status) + ' ' + Motivo(resposta_.status)
            + "\r\nContent-Type: ";
        c += resposta_.tipo;
        c += "\r\nContent-Length: " + std::to_string(tamanho) + "\r\n";
        if (conteudo) {
            if (conteudo->comprimido())
                c += "Content-Encoding: gzip\r\n";
            c += "Vary: Accept-Encoding\r\n";
        }
        for (const auto& [nome, valor] : resposta_.cabecalhos)
            c += nome + ": " + valor + "\r\n";
        if (fechaDepois_)
            c += "Connection: close\r\n";
        c += "\r\n";
        std::array<net::const_buffer, 2> partes { net::buffer(c), net::const_buffer() };
        if (!cabeca_)
            partes[1] = conteudo
                ? net::buffer(conteudo->memoria().constData(), size_t(conteudo->memoria().size()))
                : net::buffer(resposta_.corpo);
        noArquivo_ = 0;
        tcp().expires_after(Ms(cfg().envioParadoMs));
        net::async_write(fluxo_, partes, [self = this->shared_from_this()](Erro ec, size_t) {
            if (ec)
                return self->fecha(false);
            self->escreveArquivo();
        });
    }

    // The part of the reply kept on disk, a block at a time, as the client takes it.
    void escreveArquivo()
    {
        const CorpoResposta* conteudo = resposta_.conteudo.get();
        if (cabeca_ || !conteudo || noArquivo_ >= conteudo->tamanho() - conteudo->memoria().size())
            return terminou();
        bloco_.resize(kBloco);
        const qint64 n = conteudo->LeDoArquivo(noArquivo_, bloco_.data(), qint64(bloco_.size()));
        if (n <= 0)
            return fecha(false);
        noArquivo_ += n;
        tcp().expires_after(Ms(cfg().envioParadoMs));
        net::async_write(fluxo_, net::buffer(bloco_.data(), size_t(n)),
            [self = this->shared_from_this()](Erro ec, size_t) {
                if (ec)
                    return self->fecha(false);
                self->escreveArquivo();
            });
    }

    void terminou()
    {
        resposta_ = RespostaHttp(); // the body's memory (and its file) go now
        bloco_ = {};
        ocupada_ = false;
        if (fechaDepois_)
            return fecha();
        esperaPedido();
    }

    // Ends the connection. With `calmo`, after sending FIN it reads and throws away what the client
    // still sends, for a moment, so that the last answer reaches it instead of a reset.
    void fecha(bool calmo = true)
    {
        ocupada_ = true; // no more requests on it
        desarmaPrazo();
        Erro ec;
        if constexpr (Tls) {
            if (calmo && apertoFeito_) {
                tcp().expires_after(Ms(kDescarteMs));
                fluxo_.async_shutdown([self = this->shared_from_this()](Erro) {
                    Erro e;
                    self->tcp().socket().close(e);
                });
                return;
            }
        } else {
            if (calmo) {
                tcp().socket().shutdown(tcp::socket::shutdown_send, ec);
                if (!ec) {
                    buffer_.clear();
                    descartados_ = 0;
                    tcp().expires_after(Ms(kDescarteMs));
                    return descarta();
                }
            }
        }
        tcp().socket().close(ec);
    }

    void descarta()
    {
        if constexpr (!Tls) {
            lixo_.resize(16 * 1024);
            tcp().async_read_some(net::buffer(lixo_), [self = this->shared_from_this()](Erro ec, size_t n) {
                self->descartados_ += qint64(n);
                if (ec || self->descartados_ > kDescarteBytes) {
                    Erro e2;
                    self->tcp().socket().close(e2);
                    return;
                }
                self->descarta();
            });
        }
    }

    Fluxo fluxo_;
    beast::flat_buffer buffer_;
    net::steady_timer prazo_;
    quint64 geracao_ = 0;
    bool esgotou_ = false;
    std::optional<http::request_parser<http::empty_body>> parser_;
    bool apertoFeito_ = !Tls;
    bool primeiro_ = true; // no request read yet on this connection
    bool ocupada_ = false; // answering a request (or closing)
    bool manter_ = false; // keep the connection after the answer
    bool cabeca_ = false; // HEAD: the answer goes without its body
    bool fechaDepois_ = false;
    RespostaHttp resposta_;
    std::string cabecalho_;
    qint64 noArquivo_ = 0;
    std::vector<char> bloco_;
    std::vector<char> lixo_;
    qint64 descartados_ = 0;
};

using SessaoSimples = Sessao<beast::tcp_stream>;
using SessaoTls = Sessao<beast::ssl_stream<beast::tcp_stream>>;

void ServidorHttp::Impl::aceita(const std::shared_ptr<Impl>& self)
{
    acceptor.async_accept(net::make_strand(ioc), [self](Erro ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !self->acceptor.is_open())
            return;
        if (ec) {
            // Out of descriptors or memory for a moment: try again shortly instead of spinning.
            self->pausaAceite.expires_after(Ms(50));
            self->pausaAceite.async_wait([self](Erro e) {
                if (!e)
                    self->aceita(self);
            });
            return;
        }
        self->novaConexao(self, std::move(socket));
        self->aceita(self);
    });
}

void ServidorHttp::Impl::novaConexao(const std::shared_ptr<Impl>& self, tcp::socket socket)
{
    Erro ec;
    const auto remoto = socket.remote_endpoint(ec);
    if (ec)
        return;
    socket.set_option(tcp::no_delay(true), ec);
    std::string endereco = remoto.address().to_string();
    bool cabe;
    {
        std::lock_guard<std::mutex> trava(mutex);
        if (parando)
            return;
        int& doEndereco = porEndereco[endereco];
        cabe = total < cfg.conexoesHttp
            && (cfg.conexoesPorEndereco == 0 || doEndereco < cfg.conexoesPorEndereco);
        if (cabe) {
            ++total;
            ++doEndereco;
        } else if (doEndereco == 0) {
            porEndereco.erase(endereco);
        }
    }
    if (tls) {
        auto s = std::make_shared<SessaoTls>(self, std::move(socket), std::move(endereco), cabe);
        SessaoBase::Registra(s);
        cabe ? s->Comeca() : s->Recusa503();
    } else {
        auto s = std::make_shared<SessaoSimples>(self, std::move(socket), std::move(endereco), cabe);
        SessaoBase::Registra(s);
        cabe ? s->Comeca() : s->Recusa503();
    }
}

ServidorHttp::ServidorHttp(const Configuracao& cfg, Servico* servico)
    : impl_(std::make_shared<Impl>())
{
    impl_->cfg = cfg;
    impl_->servico = servico;
    // A short call runs on the I/O thread that read it, sparing two thread hand-overs; one I/O
    // thread is always left to the other connections.
    servico->ExecutaNaChegada(ThreadsIo() - 1);
}

ServidorHttp::~ServidorHttp()
{
    Para();
    if (impl_->fundo.joinable())
        impl_->fundo.join();
    else if (!impl_->rodando)
        impl_->ioc.run(); // never served: lets the pending accept end (it holds the server's state)
}

bool ServidorHttp::Escuta(QString* erro)
{
    const Configuracao& cfg = impl_->cfg;
    if (cfg.usaTls()) {
        try {
            impl_->tls.emplace(ssl::context::tls_server);
            impl_->tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2
                | ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1
                | ssl::context::single_dh_use);
            impl_->tls->use_certificate_chain_file(cfg.certificado.toLocal8Bit().toStdString());
            impl_->tls->use_private_key_file(cfg.chave.toLocal8Bit().toStdString(), ssl::context::pem);
        } catch (const std::exception&) {
            impl_->tls.reset();
            *erro = QStringLiteral("Certificado ou chave TLS inválidos (%1, %2).")
                        .arg(cfg.certificado, cfg.chave);
            return false;
        }
    }
    Erro ec;
    const bool localhost = cfg.endereco.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    const auto endereco
        = net::ip::make_address(localhost ? std::string("127.0.0.1") : cfg.endereco.toStdString(), ec);
    if (!ec)
        impl_->acceptor.open(endereco.is_v6() ? tcp::v6() : tcp::v4(), ec);
    if (!ec)
        impl_->acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        impl_->acceptor.bind(tcp::endpoint(endereco, quint16(cfg.porta)), ec);
    if (!ec)
        impl_->acceptor.listen(1024, ec);
    if (!ec)
        porta_ = impl_->acceptor.local_endpoint(ec).port();
    if (ec || porta_ <= 0) {
        *erro = QStringLiteral("Não foi possível escutar em %1:%2 (%3).")
                    .arg(cfg.endereco)
                    .arg(cfg.porta)
                    .arg(QString::fromStdString(ec.message()));
        return false;
    }
    impl_->trabalho.emplace(impl_->ioc.get_executor());
    impl_->aceita(impl_);
    return true;
}

QString ServidorHttp::url() const
{
    const QString host = impl_->cfg.endereco.contains(QLatin1Char(':'))
        ? QStringLiteral("[%1]").arg(impl_->cfg.endereco)
        : impl_->cfg.endereco;
    return QStringLiteral("%1://%2:%3").arg(impl_->cfg.usaTls() ? "https" : "http", host).arg(porta_);
}

bool ServidorHttp::Roda()
{
    Impl& s = *impl_;
    // Idle database connections are closed every few seconds, off the I/O threads.
    std::thread varredura([&s] {
        std::unique_lock<std::mutex> trava(s.mutex);
        while (!s.mudou.wait_for(trava, std::chrono::seconds(5), [&s] { return s.parando; })) {
            trava.unlock();
            s.servico->Varre();
            trava.lock();
        }
    });
    std::vector<std::thread> io;
    for (int i = 1; i < ThreadsIo(); ++i)
        io.emplace_back([&s] { s.ioc.run(); });
    s.rodando = true;
    s.ioc.run();
    for (auto& t : io)
        t.join();
    {
        std::lock_guard<std::mutex> trava(s.mutex);
        s.parando = true;
    }
    s.mudou.notify_all();
    varredura.join();
    return true;
}

void ServidorHttp::Para()
{
    std::shared_ptr<Impl> s = impl_;
    std::vector<std::shared_ptr<SessaoBase>> abertas;
    {
        std::lock_guard<std::mutex> trava(s->mutex);
        if (s->parando)
            return;
        s->parando = true;
        for (auto& [ponteiro, fraca] : s->sessoes)
            if (auto sessao = fraca.lock())
                abertas.push_back(std::move(sessao));
        s->liberaSeVazio();
    }
    s->mudou.notify_all();
    for (auto& sessao : abertas)
        sessao->Interrompe(); // posts; the session checks itself on its own strand
    abertas.clear();
    net::post(s->ioc, [s] {
        Erro ec;
        s->acceptor.close(ec);
        s->pausaAceite.cancel();
    });
}

void ServidorHttp::RodaEmSegundoPlano()
{
    impl_->fundo = std::thread([this] { Roda(); });
    while (!impl_->rodando)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace vendas::middleware
