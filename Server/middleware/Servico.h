#pragma once
// The middleware's service, apart from the HTTP transport: it takes one request (verb, target,
// a few headers, client address, or what the transport refused before reading it whole) and
// gives the HTTP answer. ServidorHttp carries it over Boost.Beast. Routes are chosen here, so a
// new one needs no change in the transport.
//
// Order of checks for a request: refused by the transport (head too long, too slow, malformed,
// too many connections) -> a body on a GET (refused) -> health path (no authentication, answers
// "ok" and nothing else) -> length of the target -> HTTP Basic credentials -> verb -> path and
// arguments -> request token -> a worker (first come, first served, 503 when the queue is full
// or the wait runs out) -> connection values (credential cipher) -> target allowed (back office:
// listed in the directory's ips_filiais; directory: this middleware's own) -> statement kind
// after prepare -> run with the call's time-out and the reply limits.
//
// Everything up to the queue is quick and runs on the caller's thread (the transport's); the
// database work runs on the queue's workers (Fila.h), or, when nobody waits and a worker's place
// is free, on the caller's thread itself for at most ExecutaNaChegada threads at once.

#include "Configuracao.h"
#include "CorpoResposta.h"
#include "FbConexao.h"
#include "Fila.h"
#include "ListaAlvos.h"
#include "Metricas.h"
#include "MyConexao.h"
#include "Pool.h"
#include "common/Memo.h"

#include <QString>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vendas::middleware {

// What the transport refused before the request was read whole; it answers (when it can) and
// closes the connection.
enum class Recusa {
    Nenhuma,
    LinhaLonga, // the request line alone passed [limites] cabecalho_max -> 414
    CabecalhoLongo, // the head passed it -> 431
    Prazo, // the head did not arrive in time -> 408
    Malformada, // not HTTP -> 400
    Conexoes, // too many connections (in all, or from this address) -> 503
    Abandonada, // the client closed half-way, or the TLS handshake failed: nothing to answer
};

struct PedidoHttp {
    std::string verbo;
    std::string alvo; // request target as received (path and query, still encoded)
    std::string autorizacao; // Authorization header
    std::string aceitaEncoding; // Accept-Encoding header
    std::string cliente; // client address
    bool temCorpo = false; // Content-Length above 0 or Transfer-Encoding: the body is never read
    Recusa recusa = Recusa::Nenhuma;
};

struct RespostaHttp {
    int status = 200; // 0: nothing is sent (the connection just closes)
    std::string tipo = "application/json";
    std::string corpo; // a short body
    std::shared_ptr<CorpoResposta> conteudo; // or a table's, possibly compressed, possibly on disk
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    bool fecha = false; // close the connection after this answer
};

// One log line per request: time (UTC), verb, method, client address, statement kind, duration,
// rows, outcome. Never a statement, a value of a row, a password, a deciphered value or a secret.
class Log {
public:
    explicit Log(FILE* destino = stderr)
        : destino_(destino)
    {
    }
    void Escreve(const QString& linha);

private:
    std::mutex mutex_;
    FILE* destino_;
};

class Servico {
public:
    using Responde = std::function<void(RespostaHttp)>;

    Servico(const Configuracao& cfg, Log* log);
    ~Servico();

    // Prepares embedded use, the pools and the workers. False with a message when it cannot.
    bool Inicia(QString* erro);
    // Answers one request through `responde`, exactly once: at once on this thread when no
    // database is involved (or the request is refused), later on a worker otherwise. Logs it.
    void Atende(const PedidoHttp& pedido, Responde responde);
    // How many of the callers' threads may run database work themselves at once (0, the
    // default: always on the workers). The transport gives its I/O threads but one, so that one
    // always serves the other connections.
    void ExecutaNaChegada(int threads) { naChegada_ = threads; }
    // Closes idle connections; ServidorHttp calls it every few seconds.
    void Varre();
    // At the end, once no request arrives any more: lets the workers finish, closes every
    // connection and shuts the Firebird client down (an embedded engine otherwise takes seconds
    // to let the process exit).
    void Encerra();

    // For tests and the health of the pools.
    int conexoesFirebird() const { return poolFb_.Total(); }
    int maiorGrupoFirebird() const { return poolFb_.MaiorGrupo(); }
    int emAndamentoMaximo() const { return maximoEmAndamento_; }

private:
    struct Registro;
    RespostaHttp chamaFirebird(bool selecao, const QStringList& args, int tempoMs, bool gzip, Registro* reg);
    RespostaHttp chamaDiretorio(const QStringList& args, int tempoMs, bool gzip, Registro* reg);
    RespostaHttp recusada(const PedidoHttp& p, Registro* reg) const;
    bool leAlvos(QList<QStringList>* linhas, QString* erro);
    bool autenticado(const std::string& autorizacao) const;
    // A connection value of a call deciphered with the middleware's pass phrase.
    bool decifra(const QString& cifrado, QString* claro, QString* erro);
    void registra(const PedidoHttp& p, const Registro& reg, const RespostaHttp& r);
    RespostaHttp metricas(const PedidoHttp& p, Registro* reg) const;
    CorpoResposta::Opcoes opcoesCorpo(bool gzip) const;

    Configuracao cfg_;
    Log* log_;
    QByteArray credencial_; // SHA-256 of "usuario:senha"
    Pool<fb::Conexao> poolFb_;
    Pool<diretorio::ConexaoMy> poolMy_;
    ListaAlvos alvos_;
    std::unique_ptr<Fila> fila_;
    int naChegada_ = 0;
    std::atomic<int> emAndamento_ { 0 };
    std::atomic<int> maximoEmAndamento_ { 0 };
    Metricas metricas_;
    Memo<QString, QString> claros_ { 4096 }; // deciphered connection values, by their enciphered text
};

} // namespace vendas::middleware
