#pragma once
// Real HTTP peers on 127.0.0.1 for tests.
//
// HttpServidorTeste: an HTTP server (cpp-httplib) on an ephemeral loopback port, running on
// its own threads for the life of the object. Besides the files a test publishes it answers:
//   /eco                      any method: 200, the request body back with its Content-Type
//   /status/<n>               any method: status n, body "status <n>"
//   /lento/<ms>[/<caminho>]   GET: waits <ms> (cut short when the server stops), then serves
//                             the published file <caminho>, or 200 "lento" without one
//   /redireciona?para=<path>  GET: 302 to <path>
//   anything else             GET: the published file, or 404 "não encontrado"
// Every request is recorded (method, path, headers, body) before it is answered.
//
// PortaFechada: a loopback port on which nothing listens: connecting fails at once with
// "Failed to connect ... Couldn't connect to server" (connection refused).
// PortaSemResposta: a loopback port whose connection queue is full, so a connect attempt hangs
// until the client's connect time-out.

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vendas::teste {

struct PedidoRecebido {
    std::string metodo;
    std::string caminho; // decoded path, without the query
    std::string alvo; // the request target as sent (path and query, still encoded)
    httplib::Headers cabecalhos;
    std::string corpo;

    std::string cabecalho(const std::string& nome) const;
};

class HttpServidorTeste {
public:
    // `rotas` may register extra handlers; they are tried before the built-in ones.
    explicit HttpServidorTeste(std::function<void(httplib::Server&)> rotas = {});
    ~HttpServidorTeste();
    HttpServidorTeste(const HttpServidorTeste&) = delete;
    HttpServidorTeste& operator=(const HttpServidorTeste&) = delete;

    bool ativo() const { return porta_ > 0; }
    int porta() const { return porta_; }
    // "http://127.0.0.1:<porta>" + caminho.
    QString url(const QString& caminho = {}) const;

    // Serves `corpo` for GET `caminho` (decoded path, e.g. "/CAMISA_MALHA/12 3_mini.jpg").
    void publica(const std::string& caminho, const QByteArray& corpo, const std::string& tipo = "image/jpeg",
        int status = 200, const httplib::Headers& cabecalhos = {});

    std::vector<PedidoRecebido> pedidos() const;
    int contaPedidos(const std::string& caminho) const;
    void limpaPedidos();

private:
    struct Arquivo {
        int status = 200;
        std::string tipo;
        std::string corpo;
        httplib::Headers cabecalhos;
    };
    void rotasPadrao();
    bool serveArquivo(const std::string& caminho, httplib::Response& res) const;

    httplib::Server servidor_;
    std::thread linha_;
    int porta_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable parada_;
    bool parando_ = false;
    std::map<std::string, Arquivo> arquivos_;
    std::vector<PedidoRecebido> pedidos_;
    // Requests between arrival and answer: which record gets their body.
    std::vector<std::pair<const httplib::Request*, size_t>> emCurso_;
};

class PortaFechada {
public:
    PortaFechada();
    ~PortaFechada();
    PortaFechada(const PortaFechada&) = delete;
    PortaFechada& operator=(const PortaFechada&) = delete;
    int porta() const { return porta_; }
    QString url(const QString& caminho = {}) const;

private:
    int socket_ = -1; // bound, never listening: keeps the port ours and closed
    int porta_ = 0;
};

class PortaSemResposta {
public:
    PortaSemResposta();
    ~PortaSemResposta();
    PortaSemResposta(const PortaSemResposta&) = delete;
    PortaSemResposta& operator=(const PortaSemResposta&) = delete;
    // False when this system still accepted a connection with the queue full.
    bool funciona() const { return funciona_; }
    int porta() const { return porta_; }
    QString url(const QString& caminho = {}) const;

private:
    int escuta_ = -1;
    std::vector<int> ocupantes_;
    int porta_ = 0;
    bool funciona_ = false;
};

} // namespace vendas::teste
