#include "ServidorHttp.h"

#include "Servico.h"

#include <httplib.h>

namespace vendas::middleware {

struct ServidorHttp::Impl {
    Configuracao cfg;
    Servico* servico = nullptr;
    std::unique_ptr<httplib::Server> http;
    std::thread fundo;
    std::thread varredura;
    std::mutex mutex;
    std::condition_variable cond;
    bool parando = false;
};

ServidorHttp::ServidorHttp(const Configuracao& cfg, Servico* servico)
    : impl_(std::make_unique<Impl>())
{
    impl_->cfg = cfg;
    impl_->servico = servico;
}

ServidorHttp::~ServidorHttp()
{
    Para();
    if (impl_->fundo.joinable())
        impl_->fundo.join();
}

bool ServidorHttp::Escuta(QString* erro)
{
    const Configuracao& cfg = impl_->cfg;
    if (cfg.usaTls()) {
        auto tls = std::make_unique<httplib::SSLServer>(
            cfg.certificado.toLocal8Bit().constData(), cfg.chave.toLocal8Bit().constData());
        if (!tls->is_valid()) {
            *erro = QStringLiteral("Certificado ou chave TLS inválidos (%1, %2).")
                        .arg(cfg.certificado, cfg.chave);
            return false;
        }
        impl_->http = std::move(tls);
    } else {
        impl_->http = std::make_unique<httplib::Server>();
    }
    httplib::Server& s = *impl_->http;
    const int threads = cfg.conexoesHttp;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    s.set_keep_alive_max_count(1000);
    s.set_keep_alive_timeout(5);
    s.set_read_timeout(15, 0);
    s.set_write_timeout(60, 0);
    s.set_payload_max_length(64 * 1024); // calls carry no body
    Servico* servico = impl_->servico;
    s.set_pre_routing_handler([servico](const httplib::Request& req, httplib::Response& res) {
        PedidoHttp p;
        p.verbo = req.method;
        p.alvo = req.target;
        p.autorizacao = req.get_header_value("Authorization");
        p.cliente = req.remote_addr;
        RespostaHttp r = servico->Atende(p);
        res.status = r.status;
        for (auto& [nome, valor] : r.cabecalhos)
            res.set_header(nome.c_str(), valor);
        res.set_content(std::move(r.corpo), r.tipo.c_str());
        return httplib::Server::HandlerResponse::Handled;
    });
    // Requests the HTTP layer itself refuses (bad request line, headers too long, …).
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content("Requisição HTTP inválida.\n", "text/plain; charset=utf-8");
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("Erro interno do servidor.\n", "text/plain; charset=utf-8");
    });
    const QByteArray endereco = cfg.endereco.toLatin1();
    if (cfg.porta == 0) {
        porta_ = s.bind_to_any_port(endereco.constData());
    } else if (s.bind_to_port(endereco.constData(), cfg.porta)) {
        porta_ = cfg.porta;
    }
    if (porta_ <= 0) {
        *erro = QStringLiteral("Não foi possível escutar em %1:%2.").arg(cfg.endereco).arg(cfg.porta);
        return false;
    }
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
    impl_->varredura = std::thread([this] {
        std::unique_lock<std::mutex> trava(impl_->mutex);
        while (!impl_->cond.wait_for(trava, std::chrono::seconds(5), [this] { return impl_->parando; })) {
            trava.unlock();
            impl_->servico->Varre();
            trava.lock();
        }
    });
    const bool ok = impl_->http->listen_after_bind();
    {
        std::lock_guard<std::mutex> trava(impl_->mutex);
        impl_->parando = true;
    }
    impl_->cond.notify_all();
    impl_->varredura.join();
    return ok;
}

void ServidorHttp::Para()
{
    if (impl_->http)
        impl_->http->stop();
}

void ServidorHttp::RodaEmSegundoPlano()
{
    impl_->fundo = std::thread([this] { Roda(); });
    while (!impl_->http->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace vendas::middleware
