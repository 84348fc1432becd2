#pragma once
// The app's one HTTP client: a thin layer over libcurl used for photos, the gateway, the print
// server, the PDF service and the other web calls. Each call is synchronous and blocks the
// calling thread, so screens run it on a worker (see FilaFotos for the pattern). Calls never
// throw and may be made from any thread at the same time: every call has its own curl handle.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace vendas {

using HttpCabecalhos = QList<QPair<QByteArray, QByteArray>>;

// Longest idle time (seconds) after which a kept connection still carries a request that must not
// be resent (HttpOpcoes::semReenvio): below the idle time-outs of the middleware (15 s) and of the
// edge in front of it (HAProxy's http-keep-alive, 10 s in docs/deploy.md). Other requests use
// libcurl's default.
inline constexpr int IdadeMaxConexaoSemReenvioS = 4;
inline constexpr int IdadeMaxConexaoPadraoS = 118;

struct HttpOpcoes {
    // Extra request headers, sent as given ("Accept", "Authorization", ...).
    HttpCabecalhos cabecalhos;
    // Time allowed to open the connection; 0 keeps libcurl's default (300 s).
    int timeoutConexaoMs = 0;
    // Time allowed for the whole exchange, connection included; 0 means no limit.
    int timeoutRespostaMs = 0;
    // Redirects are followed (at most 5), as a browser would.
    bool seguirRedirecionamentos = true;
    // CA bundle for HTTPS servers with a private certificate; empty uses the system's. The
    // server's certificate and name are always verified.
    QString arquivoCA;
    // Ask for a gzip-compressed answer ("Accept-Encoding: gzip"); the body comes back decoded.
    bool aceitaGzip = false;
    // When set and it becomes true, the exchange stops at once (error "Operação cancelada.").
    const std::atomic<bool>* cancelar = nullptr;
    // The exchange is cut when no byte arrives for this long (a stalled download); 0: no limit.
    int inatividadeMaxMs = 0;
    // When set, the body goes to this function as it arrives instead of into HttpResposta::corpo
    // (large downloads straight to a file); returning false stops the transfer with an error.
    std::function<bool(const char* dados, qint64 tamanho)> destinoCorpo;
    // Called while the body arrives with the bytes received and the total announced (0 when the
    // server gave none); returning false cancels the transfer.
    std::function<bool(qint64 recebidos, qint64 total)> progresso;
    // The request goes out at most once. libcurl on its own sends a request again on a new
    // connection when a kept connection it was sent on dies before any byte of the answer came:
    // the server may have received it and may still be running it. With this set that second
    // copy is not sent; the exchange fails as a connection dropped before the answer
    // (CURLE_GOT_NOTHING, HttpResposta::conexaoCaiu). For requests that must not be repeated
    // (a statement that could be stored twice); redirects are not followed with it. Such a
    // request goes on a kept connection only if it was idle for at most
    // IdadeMaxConexaoSemReenvioS, else on a new one: an older one may have been closed by the
    // server meanwhile (an edge closes idle connections after some seconds), and over TLS that
    // is seen only once the request was sent on it.
    bool semReenvio = false;
};

struct HttpResposta {
    // HTTP status of the final answer; 0 when no answer arrived.
    int status = 0;
    // Reason phrase of the status line ("Not Found"); empty when the server sent none.
    QString textoStatus;
    QByteArray corpo;
    // Headers of the final answer, in the order received, names as the server wrote them.
    HttpCabecalhos cabecalhos;
    // Empty when an answer arrived (whatever its status). Otherwise "Falha na requisição
    // HTTP: " followed by libcurl's own message, e.g. "Failed to connect to 127.0.0.1 port
    // 8080 after 0 ms: Couldn't connect to server", which callers search for known texts.
    QString erro;
    // libcurl's result code (CURLcode); 0 on success.
    int codigoCurl = 0;
    // The connection to the server was opened (also known after a failure): a time-out with
    // this false ran out while connecting, with it true while waiting for the answer.
    bool conectou = false;

    bool respondeu() const { return erro.isEmpty(); }
    // 2xx answer.
    bool sucesso() const { return erro.isEmpty() && status >= 200 && status < 300; }
    // The value of the first header with this name (case-insensitive); empty when absent.
    QByteArray cabecalho(const QByteArray& nome) const;
    // The error says the server could not be reached: refused, unreachable, or the connect
    // time-out ("failed to connect" in any case).
    bool falhaConexao() const;
    // The exchange ran out of time (connect or response time-out).
    bool tempoEsgotado() const;
    // The connection dropped once open: reset or closed before or in the middle of the answer, or
    // while the request was going out.
    bool conexaoCaiu() const;
    // The secure connection was refused: the server's certificate (or its TLS) could not be
    // checked.
    bool conexaoSeguraRecusada() const;
};

// What several kept connections share: TLS sessions (a new connection to a server resumes the
// session another one made there instead of a full handshake) and resolved names. Usable from
// several threads at once.
class HttpPartilha {
public:
    HttpPartilha();
    ~HttpPartilha();
    HttpPartilha(const HttpPartilha&) = delete;
    HttpPartilha& operator=(const HttpPartilha&) = delete;

private:
    friend class HttpCliente;
    struct Dados;
    std::unique_ptr<Dados> d_;
};

// A kept connection: calls made through the same session reuse its open connection (and the
// TLS session) to the same server instead of opening a new one each time. A session is used by
// one thread at a time; its owner serialises the calls. Sessions given the same HttpPartilha
// resume each other's TLS sessions.
class HttpSessao {
public:
    explicit HttpSessao(std::shared_ptr<HttpPartilha> partilha = {});
    ~HttpSessao();
    HttpSessao(const HttpSessao&) = delete;
    HttpSessao& operator=(const HttpSessao&) = delete;

private:
    friend class HttpCliente;
    struct Dados;
    std::unique_ptr<Dados> d_;
};

class HttpCliente {
public:
    // `sessao`, when given, keeps the connection open for the next call through it.
    static HttpResposta get(const QString& url, const HttpOpcoes& opcoes = {}, HttpSessao* sessao = nullptr);
    // `tipoConteudo` becomes the Content-Type header (unless `opcoes` already carries one).
    static HttpResposta post(const QString& url, const QByteArray& corpo, const QByteArray& tipoConteudo,
        const HttpOpcoes& opcoes = {});

    // TCP reachability: true when a connection to host and port opens within `timeoutMs` (it is
    // closed at once; nothing is sent). Never through a proxy. False on any error.
    static bool testaConexao(const QString& host, int porta, int timeoutMs);
    // Opens a plain TCP connection to host:porta within `timeoutMs` and closes it at once: tells
    // whether something listens there. False with libcurl's message when not (a port outside
    // 1..65535 is never tried).
    static bool conectaTcp(const QString& host, int porta, int timeoutMs, QString* erro = nullptr);

    // The URL as it goes on the wire: spaces, control characters and non-ASCII characters
    // (as UTF-8 bytes) are percent-encoded; everything else, "%XX" sequences included, is kept.
    static QByteArray urlCodificada(const QString& url);

    // Process-wide libcurl set-up, done once; every libcurl user of the app (HTTP here, and the
    // mail sender) calls it before its first handle. Returns false when libcurl cannot start.
    static bool iniciaCurl();
};

} // namespace vendas
