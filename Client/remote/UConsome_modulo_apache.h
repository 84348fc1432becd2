#pragma once
// The remote query gateway: every read and write the app makes on a company's back office or on
// the central directory is SQL text sent to the middleware (docs/protocol.md) through this class.
// It keeps the middleware endpoint (DSRestConnection1) and the proxy (a kept HTTP connection),
// encodes the SQL and the connection values, applies the time-outs, the retries and the
// transport table, and never shows anything: every outcome is a Boolean and a message.
//
// Calls never overlap: each wrapped call holds the gateway's lock (recursive, so a data-module
// operation may hold it around several calls) from its first attempt to its last. A second
// thread waits for its turn. The gateway may be used from any thread (the sync worker, the
// worker behind a screen's busy overlay); it is never called on the screen thread.
//
// The one exception is on purpose: EmParalelo runs several calls at once, each on a kept
// connection of its own (a Canal), while it holds the lock, so that independent calls (the
// downloads of a sync stage, the upload's blocks that touch different rows) wait for the link
// and not for one another's round trips. Each of those calls makes the same attempts, pauses and
// message translation as any other.

#include "common/HttpCliente.h"
#include "common/Memo.h"
#include "remote/ProtocoloMiddleware.h"
#include "remote/TabelaResultado.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vendas {

// DSRestConnection1: where the middleware is and the time-outs of the next call.
struct ConexaoRest {
    QString protocolo = QStringLiteral("https");
    QString host;
    int porta = 443;
    QString prefixo = QString::fromLatin1(protocolo::PrefixoPadrao);
    QString usuario, senha; // HTTP Basic credentials of the app
    QString arquivoCA; // CA bundle for a private certificate; empty: the system's
    int timeoutConexaoMs = 0;
    int timeoutLeituraMs = 0;

    // "protocolo://host:porta" (IPv6 literals in brackets).
    QString base() const;
};

// Messages of the gateway, as users see them.
namespace msg_gateway {
inline const QString NaoExecutou = QStringLiteral("Não foi possível executar Instrução");
inline const QString Timeout = QStringLiteral("Tente novamente, Timeout de conexão.");
inline const QString Indisponivel = QStringLiteral("Tente novamente, conexão Indisponível.");
inline const QString SessaoExpirada = QStringLiteral("The specified session has expired");
} // namespace msg_gateway

// The transport table. Its rows are keyed on the texts another platform's HTTP client gave for
// its failures; TextoDaFalha below words libcurl's outcomes so that they fall on the same rows.
//   row 1  first 29 characters "Error receiving data: (12152)"  pause 200 ms  -> NaoExecutou
//   row 2  upper case contains "TIMEOUT"                         no pause      -> Timeout
//   row 3  upper case contains "UNABLE TO RESOLVE"               no pause      -> Indisponivel
//   row 4  first 29 characters "Error receiving data: (12002)"   pause 200 ms  -> Timeout
namespace transporte {

enum Linha { Nenhuma = 0, RespostaInvalida = 1, Timeout = 2, SemConexao = 3, TimeoutRecepcao = 4 };

// How a failed exchange with the middleware reads before the table: the one place where
// libcurl's outcomes meet the table's rows (the f_select2 and f_execute2 row; m_select applies
// rows 1 and 4 only).
//   time-out while connecting                    "Connection Timeout: …"                      row 2
//   time-out waiting for the answer              "Error receiving data: (12002) Timeout: …"   row 2
//                                                (row 4 for m_select)
//   host name not resolved                       "Unable to resolve host: …"                  row 3
//   connection refused, network unreachable      "Unable to resolve or reach the server: …"   row 3
//   an answer that cannot be read (nothing, half "Error receiving data: (12152) …"            row 1
//     an answer, a bad encoding, a 5xx or a 200
//     without the JSON reply)
//   TLS failure (certificate not trusted, …)     "Conexão segura recusada: …"                 none
//   HTTP 401 or 403                              "Acesso ao servidor recusado (HTTP 401)…"    none
//   HTTP 404                                     "Serviço não encontrado no servidor (…)."    none
//   any other HTTP status                        "Requisição recusada pelo servidor (HTTP n)…" none
//   cancelled (the program is closing)           "Operação cancelada."                        none
// A 503 (the middleware is busy) is first repeated with growing pauses (GatewayMiddleware::
// PausaOcupado); if it stays, one that carries the JSON reply is read as a reply: its message
// says "Timeout", so row 2 and the time-out retries apply.
QString TextoDaFalha(const HttpResposta& resposta);
// The same for an answer that arrived with a status other than 200 (and no readable reply).
QString TextoDoStatus(const HttpResposta& resposta);

// Applies the rows of `linhas` (in table order) to `msg`; a row that matches pauses through
// `pausa` and replaces the message. Returns the last row applied (Nenhuma when none matched).
Linha Aplica(QString* msg, std::initializer_list<Linha> linhas, const std::function<void(int)>& pausa);

} // namespace transporte

class GatewayMiddleware {
public:
    GatewayMiddleware();
    ~GatewayMiddleware();
    GatewayMiddleware(const GatewayMiddleware&) = delete;
    GatewayMiddleware& operator=(const GatewayMiddleware&) = delete;

    // The installation's shared secrets: the request-token secret and the pass phrase of the
    // credential cipher (both must equal the middleware's).
    void DefineSegredos(const QString& segredoToken, const QString& fraseCifra);

    // The endpoint. Change it only while holding Trava().
    ConexaoRest DSRestConnection1;

    // Sets the connect time-out to `conexaoMs` and the read time-out to `leituraMs`, or to
    // `conexaoMs` when `leituraMs` is -1; returns `conexaoMs`. A time-out of 0 or less means
    // TimeoutPadraoMs (the app never waits without limit). The read time-out bounds the wait for
    // the whole answer once connected.
    int ajusta_timeout(int conexaoMs, int leituraMs);
    static constexpr int TimeoutPadraoMs = 6000;

    // The sql argument: "/" and "%" substituted, then the request token of today.
    QString prepara_sql(const QString& sql) const;

    // A kept connection of its own and the time-outs of its calls, for calls made while others
    // are in flight (EmParalelo).
    struct Canal {
        HttpSessao* sessao = nullptr;
        ConexaoRest conexao; // a copy of DSRestConnection1, its time-outs set per call
    };

    // Runs every task, at most `paralelas` at once: each on a thread with a Canal of its own
    // (kept open for the next time), through which it makes its calls. The lock is held
    // meanwhile, so no other call starts; returns when every task has ended (an exception of a
    // task is thrown again here). The replaceable `pausa` is then called from several threads.
    void EmParalelo(int paralelas, const QVector<std::function<void(Canal&)>>& tarefas);

    // Back-office read. True when the table has at least one row; `msg` is empty on success and
    // on an empty table, and holds the translated message otherwise. With `canal` (a task of
    // EmParalelo) the call goes through that connection and takes no lock.
    bool consome_f_select2(TabelaResultado* tabela, QString* msg, const QString& sql, const QString& host,
        const QString& porta, const QString& base, const QString& usuario, const QString& senha,
        int timeoutConexaoMs, int timeoutLeituraMs, Canal* canal = nullptr);

    // Back-office write. True when the middleware reports success; `msg` is translated by the
    // transport table like a read's. A write is sent once per attempt unless `repetivel`: the
    // caller knows the back office takes the statement sent twice as once, whatever the first
    // copy did or is still doing (RepeticoesEscritaRepetivel). With `canal` (a task of
    // EmParalelo) the call goes through that connection and takes no lock.
    bool consome_f_execute2(QString* msg, const QString& sql, const QString& host, const QString& porta,
        const QString& base, const QString& usuario, const QString& senha, int timeoutMs,
        bool repetivel = false, Canal* canal = nullptr);

    // Directory read. True when the table has at least one row. `msg` is written only on a
    // failure with a message (rows 1 and 4 of the table applied).
    bool consome_m_select(TabelaResultado* tabela, const QString& sql, QString* msg, const QString& ip,
        const QString& base, const QString& usuario, const QString& senha, int porta, int timeoutConexaoMs,
        int timeoutLeituraMs);

    // The proxy: the kept connection to the middleware, created on first use.
    HttpSessao* GetServerMethods1Client();
    // Drops the proxy (and the connections of EmParalelo); the next call opens a fresh connection.
    void desconecta();

    // The lock that keeps calls from overlapping.
    std::recursive_mutex& Trava() { return trava_; }

    // Cancels the call in progress and every later one (the app is closing). Waits stop at once.
    void Cancela() { cancelado_ = true; }
    bool Cancelado() const { return cancelado_; }
    // The flag other HTTP calls of the server access watch (HttpOpcoes::cancelar).
    const std::atomic<bool>* SinalCancelamento() const { return &cancelado_; }

    // The pauses between attempts and of the transport table (milliseconds). Replaceable so
    // that tests can record them; the default sleeps and stops early when cancelled.
    std::function<void(int)> pausa;

    // HTTP requests made so far (every attempt counts, a repeated exchange too).
    int Requisicoes() const { return requisicoes_; }

    // A read (f_select2, m_select) whose connection dropped before its whole answer came is made
    // again at once, on a new connection, at most this many times more; then the failure goes
    // on to the attempts and the transport table as any other. The back office takes a repeated
    // f_select2 that writes (an order header, a customer registration) as the first one
    // (docs/back-office.md, "Retries"). Statements (f_execute2) are not repeated here unless
    // the caller says they may be.
    static constexpr int RepeticoesConexaoCaida = 2;
    // A 503 (the middleware, or a balancer before it, busy: nothing ran) is repeated at most this
    // many times within one attempt, after PausaOcupado, while the pauses fit in the read
    // time-out.
    static constexpr int RepeticoesOcupado = 3;
    // The pause before the repetition `vez` (0 for the first): 500 ms doubling each time, or the
    // server's Retry-After (seconds, at most 5) when longer.
    static int PausaOcupado(int vez, const QByteArray& retryAfter);
    // A statement marked `repetivel` whose connection dropped is sent once more on a new
    // connection. Only statements whose repeat cannot double anything are so marked: the
    // deletes of a reservation id and the reservation blocks (UPDATE OR INSERT on the row's
    // whole key). Order and sale lines never are: that a repeated line is stored once rests on
    // the back office's own procedures, and a copy sent at once may reach the back office while
    // the first still runs there (docs/rede.md). No statement is sent again by libcurl itself
    // (HttpOpcoes::semReenvio).
    static constexpr int RepeticoesEscritaRepetivel = 1;

private:
    struct Retorno {
        bool levantou = false; // no reply could be read (the platform raised an error)
        QString erro; // the error's text when it raised
        QString msgErro; // the reply's msg_erro
        bool temTabela = false;
        TabelaResultado tabela;
        bool executou = false; // f_execute2's Boolean
    };
    // One exchange on `sessao` to the endpoint `c`. `adiaLinhas`: a table in the reply keeps its
    // rows in JSON form (TabelaResultado::adiaLinhas).
    // `repeticoes`: how many times more the exchange is made at once when its connection drops.
    Retorno Chama(const ConexaoRest& c, HttpSessao* sessao, protocolo::Metodo metodo,
        const QStringList& argumentos, int repeticoes, bool adiaLinhas = false);
    QString Cifra(const QString& valor) const;
    static void Ajusta(ConexaoRest* c, int conexaoMs, int leituraMs);
    // What a back-office call goes through: a task's own connection (its caller holds the lock),
    // or the proxy with the lock held until the call ends.
    struct Via {
        std::unique_lock<std::recursive_mutex> trava;
        ConexaoRest* conexao;
        HttpSessao* sessao;
    };
    Via Caminho(Canal* canal);

    std::recursive_mutex trava_;
    std::shared_ptr<HttpPartilha> partilha_ = std::make_shared<HttpPartilha>();
    std::unique_ptr<HttpSessao> proxy_;
    std::vector<std::unique_ptr<HttpSessao>> canais_; // EmParalelo's connections beyond the proxy
    std::atomic<bool> cancelado_ { false };
    std::atomic<int> requisicoes_ { 0 };
    QString segredoToken_;
    QString fraseCifra_;
    // Cifra's enciphered values, by pass phrase and value.
    mutable Memo<QPair<QString, QString>, QString> cifrados_ { 64 };
};

} // namespace vendas
