#pragma once
// The middleware's service, apart from the HTTP transport: it takes one request (verb, target,
// Authorization header, client address) and gives the HTTP answer. ServidorHttp carries it over
// cpp-httplib; tests may call it directly too.
//
// Order of checks for a request: health path (no authentication, answers "ok" and nothing
// else) -> length of the target -> HTTP Basic credentials -> verb -> path and arguments ->
// request token -> connection values (credential cipher) -> target allowed (back office: listed
// in the directory's ips_filiais; directory: this middleware's own) -> a free slot -> statement
// kind after prepare -> run with the call's time-out and the reply limits.

#include "Configuracao.h"
#include "FbConexao.h"
#include "ListaAlvos.h"
#include "MyConexao.h"
#include "Pool.h"

#include <QString>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <utility>
#include <vector>

namespace vendas::middleware {

struct PedidoHttp {
    std::string verbo;
    std::string alvo; // request target as received (path and query, still encoded)
    std::string autorizacao; // Authorization header
    std::string cliente; // client address
};

struct RespostaHttp {
    int status = 200;
    std::string tipo = "application/json";
    std::string corpo;
    std::vector<std::pair<std::string, std::string>> cabecalhos;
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
    Servico(const Configuracao& cfg, Log* log);
    ~Servico();

    // Prepares embedded use and the pools. False with a message when it cannot.
    bool Inicia(QString* erro);
    RespostaHttp Atende(const PedidoHttp& pedido);
    // Closes idle connections; ServidorHttp calls it every few seconds.
    void Varre();
    // At the end, once no request runs: closes every connection and shuts the Firebird client
    // down (an embedded engine otherwise takes seconds to let the process exit).
    void Encerra();

    // For tests and the health of the pools.
    int conexoesFirebird() const { return poolFb_.Total(); }
    int maiorGrupoFirebird() const { return poolFb_.MaiorGrupo(); }
    int emAndamentoMaximo() const { return maximoEmAndamento_; }

private:
    struct Registro;
    RespostaHttp chamaFirebird(bool selecao, const QStringList& args, int tempoMs, Registro* reg);
    RespostaHttp chamaDiretorio(const QStringList& args, int tempoMs, Registro* reg);
    bool leAlvos(QList<QStringList>* linhas, QString* erro);
    bool autenticado(const std::string& autorizacao) const;

    Configuracao cfg_;
    Log* log_;
    QByteArray credencial_; // SHA-256 of "usuario:senha"
    Pool<fb::Conexao> poolFb_;
    Pool<diretorio::ConexaoMy> poolMy_;
    ListaAlvos alvos_;
    std::counting_semaphore<1 << 20> vagas_;
    std::atomic<int> emAndamento_ { 0 };
    std::atomic<int> maximoEmAndamento_ { 0 };
};

} // namespace vendas::middleware
