#include "common/HttpCliente.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <sys/socket.h>

#ifndef VENDAS_VERSION
#define VENDAS_VERSION "0"
#endif

namespace vendas {

namespace {

const QString kPrefixoErro = QStringLiteral("Falha na requisição HTTP: ");

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlPtr = std::unique_ptr<CURL, LiberaCurl>;
using ListaPtr = std::unique_ptr<curl_slist, LiberaLista>;

// What the callbacks fill while the transfer runs.
struct Coleta {
    const HttpOpcoes* opcoes = nullptr;
    QByteArray corpo;
    HttpCabecalhos cabecalhos;
    QString textoStatus;
};

// Callbacks run inside libcurl (C code): nothing may escape them. Returning a short count makes
// libcurl stop the transfer with a write error.
size_t recebeCorpo(char* dados, size_t tamanho, size_t n, void* usuario)
{
    const size_t total = tamanho * n;
    try {
        auto* coleta = static_cast<Coleta*>(usuario);
        if (coleta->opcoes && coleta->opcoes->destinoCorpo)
            return coleta->opcoes->destinoCorpo(dados, qint64(total)) ? total : 0;
        coleta->corpo.append(dados, qsizetype(total));
    } catch (...) {
        return 0;
    }
    return total;
}

size_t recebeCabecalho(char* dados, size_t tamanho, size_t n, void* usuario)
{
    const size_t total = tamanho * n;
    try {
        auto* coleta = static_cast<Coleta*>(usuario);
        const QByteArray linha = QByteArray(dados, qsizetype(total)).trimmed();
        if (linha.startsWith("HTTP/")) {
            // A new status line: an interim answer (100 Continue) or a redirect came before;
            // only the final answer's headers are kept.
            coleta->cabecalhos.clear();
            const QList<QByteArray> partes = linha.split(' ');
            coleta->textoStatus = partes.size() > 2
                ? QString::fromLatin1(linha.mid(partes[0].size() + partes[1].size() + 2)).trimmed()
                : QString();
        } else if (const qsizetype doisPontos = linha.indexOf(':'); doisPontos > 0) {
            coleta->cabecalhos.append(
                { linha.left(doisPontos).trimmed(), linha.mid(doisPontos + 1).trimmed() });
        }
    } catch (...) {
        return 0;
    }
    return total;
}

// Loopback peers are never reached through a proxy, whatever the environment says.
QByteArray listaSemProxy()
{
    QByteArray lista = qgetenv("no_proxy");
    if (lista.isEmpty())
        lista = qgetenv("NO_PROXY");
    if (!lista.isEmpty())
        lista += ',';
    return lista + "localhost,127.0.0.1,::1";
}

// Called by libcurl while the exchange runs (the connect phase included): stops a transfer whose
// caller asked to cancel, and reports the bytes received to a caller that wants them.
int informaProgresso(void* usuario, curl_off_t total, curl_off_t recebidos, curl_off_t, curl_off_t)
{
    try {
        const auto* opcoes = static_cast<const HttpOpcoes*>(usuario);
        if (opcoes->cancelar && opcoes->cancelar->load())
            return 1;
        if (!opcoes->progresso)
            return 0;
        return opcoes->progresso(qint64(recebidos), qint64(total)) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// A request that must go out at most once (HttpOpcoes::semReenvio): once libcurl is about to send
// it on a connection, no new connection is opened for it (that would be libcurl's own resend).
struct EnvioUnico {
    bool enviado = false;
    bool barrado = false;
};

int antesDoPedido(void* usuario, char*, char*, int, int)
{
    static_cast<EnvioUnico*>(usuario)->enviado = true;
    return CURL_PREREQFUNC_OK;
}

curl_socket_t abreSocket(void* usuario, curlsocktype, curl_sockaddr* endereco)
{
    auto* envio = static_cast<EnvioUnico*>(usuario);
    if (envio->enviado) {
        envio->barrado = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(endereco->family, endereco->socktype, endereco->protocol);
}

bool temCabecalho(const HttpCabecalhos& lista, const QByteArray& nome)
{
    for (const auto& [n, v] : lista)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

HttpResposta erroResposta(const QString& mensagem, int codigo)
{
    HttpResposta r;
    r.erro = kPrefixoErro + mensagem;
    r.codigoCurl = codigo;
    return r;
}

HttpResposta executa(const QString& url, const QByteArray* corpoPost, const QByteArray& tipoConteudo,
    const HttpOpcoes& opcoes, CurlPtr* sessao, CURLSH* partilha)
{
    if (!HttpCliente::iniciaCurl())
        return erroResposta(QStringLiteral("libcurl não pôde ser iniciada"), CURLE_FAILED_INIT);
    CurlPtr proprio;
    CURL* c = nullptr;
    if (sessao) {
        // A kept handle: its options go back to the defaults, its open connections stay.
        if (!*sessao)
            sessao->reset(curl_easy_init());
        c = sessao->get();
        if (c)
            curl_easy_reset(c);
    } else {
        proprio.reset(curl_easy_init());
        c = proprio.get();
    }
    if (!c)
        return erroResposta(QStringLiteral("libcurl não pôde ser iniciada"), CURLE_FAILED_INIT);

    const QByteArray endereco = HttpCliente::urlCodificada(url);
    static const QByteArray semProxy = listaSemProxy();
    const QByteArray arquivoCA = opcoes.arquivoCA.toLocal8Bit();
    Coleta coleta;
    coleta.opcoes = &opcoes;
    char erroCurl[CURL_ERROR_SIZE] = {};

    // Request headers: the caller's, then Content-Type for a POST, and an empty "Expect:" so
    // larger POST bodies go at once instead of waiting for a "100 Continue".
    ListaPtr lista;
    auto acrescenta = [&lista](const QByteArray& linha) {
        curl_slist* nova = curl_slist_append(lista.get(), linha.constData());
        if (!nova)
            return false;
        lista.release();
        lista.reset(nova);
        return true;
    };
    bool listaOk = true;
    for (const auto& [nome, valor] : opcoes.cabecalhos)
        listaOk = listaOk && acrescenta(valor.isEmpty() ? nome + ';' : nome + ": " + valor);
    if (corpoPost) {
        if (!tipoConteudo.isEmpty() && !temCabecalho(opcoes.cabecalhos, "Content-Type"))
            listaOk = listaOk && acrescenta("Content-Type: " + tipoConteudo);
        listaOk = listaOk && acrescenta("Expect:");
    }
    if (!listaOk)
        return erroResposta(QStringLiteral("sem memória para os cabeçalhos"), CURLE_OUT_OF_MEMORY);

    curl_easy_setopt(c, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erroCurl);
    if (partilha)
        curl_easy_setopt(c, CURLOPT_SHARE, partilha);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "TalvoraVendas/" VENDAS_VERSION);
    curl_easy_setopt(c, CURLOPT_NOPROXY, semProxy.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recebeCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &coleta);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &recebeCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &coleta);
    if (opcoes.timeoutConexaoMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(opcoes.timeoutConexaoMs));
    if (opcoes.timeoutRespostaMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(opcoes.timeoutRespostaMs));
    EnvioUnico envioUnico;
    if (opcoes.semReenvio) {
        // A kept connection idle for a while may have been closed by the server or the edge in
        // front of it; over TLS libcurl still takes it for alive (the peer's close alert is data
        // waiting to be read), sends on it, finds it dead and would resend on a new one. Such a
        // request must not be resent, so it goes on a new connection instead.
        curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, long(IdadeMaxConexaoSemReenvioS));
        curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &antesDoPedido);
        curl_easy_setopt(c, CURLOPT_PREREQDATA, &envioUnico);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &abreSocket);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &envioUnico);
    } else if (opcoes.seguirRedirecionamentos) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    }
    // Certificate and host name checks stay on (libcurl's defaults, set again on purpose).
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!arquivoCA.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, arquivoCA.constData());
    if (opcoes.aceitaGzip)
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip");
    if (opcoes.inatividadeMaxMs > 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(qMax(1, opcoes.inatividadeMaxMs / 1000)));
    }
    if (opcoes.progresso || opcoes.cancelar) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &informaProgresso);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &opcoes);
    }
    if (lista)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
    if (corpoPost) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpoPost->size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpoPost->constData());
    }

    const CURLcode rc = curl_easy_perform(c);
    curl_off_t tempoConexao = 0;
    const bool conectou
        = curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &tempoConexao) == CURLE_OK && tempoConexao > 0;
    // The handle must not keep pointers to this call's buffers.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    if (opcoes.semReenvio) {
        curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, long(IdadeMaxConexaoPadraoS));
        curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, nullptr);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, nullptr);
    }
    if (rc != CURLE_OK && envioUnico.barrado) {
        HttpResposta r = erroResposta(
            QStringLiteral("a conexão caiu depois do envio, antes da resposta; o pedido não é reenviado"),
            CURLE_GOT_NOTHING);
        r.conectou = true;
        return r;
    }
    if (rc != CURLE_OK) {
        // No complete answer: a partial body or a status seen before the failure would only
        // mislead a caller that checks status and body, so neither is handed back.
        const QString texto = rc == CURLE_ABORTED_BY_CALLBACK ? QStringLiteral("Operação cancelada.")
            : erroCurl[0]                                     ? QString::fromLocal8Bit(erroCurl).trimmed()
                                                              : QString::fromUtf8(curl_easy_strerror(rc));
        HttpResposta r = erroResposta(texto, int(rc));
        r.conectou = conectou;
        return r;
    }

    HttpResposta r;
    r.conectou = conectou;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    r.status = int(status);
    r.textoStatus = coleta.textoStatus;
    r.corpo = std::move(coleta.corpo);
    r.cabecalhos = std::move(coleta.cabecalhos);
    return r;
}

} // namespace

QByteArray HttpResposta::cabecalho(const QByteArray& nome) const
{
    for (const auto& [n, v] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool HttpResposta::falhaConexao() const
{
    // libcurl words a connect-phase time-out either as "Failed to connect ... Timeout was
    // reached" or as "Connection timeout after N ms" / "Connection timed out", depending on
    // where the wait ended; all of them mean the server could not be reached.
    return erro.contains(QLatin1String("failed to connect"), Qt::CaseInsensitive)
        || erro.contains(QLatin1String("connection timeout"), Qt::CaseInsensitive)
        || erro.contains(QLatin1String("connection timed out"), Qt::CaseInsensitive);
}

bool HttpResposta::tempoEsgotado() const
{
    return codigoCurl == CURLE_OPERATION_TIMEDOUT;
}

bool HttpResposta::conexaoCaiu() const
{
    switch (codigoCurl) {
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return true;
    default:
        return false;
    }
}

bool HttpResposta::conexaoSeguraRecusada() const
{
    switch (codigoCurl) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return true;
    default:
        return false;
    }
}

bool HttpCliente::iniciaCurl()
{
    static std::once_flag uma;
    static bool ok = false;
    std::call_once(uma, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

bool HttpCliente::conectaTcp(const QString& host, int porta, int timeoutMs, QString* erro)
{
    auto falha = [erro](const QString& texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (porta < 1 || porta > 65535)
        return falha(QStringLiteral("porta %1 inválida").arg(porta));
    if (!iniciaCurl())
        return falha(QStringLiteral("libcurl não pôde ser iniciada"));
    CurlPtr curl(curl_easy_init());
    if (!curl)
        return falha(QStringLiteral("libcurl não pôde ser iniciada"));
    CURL* c = curl.get();
    // Bracketed when it is an IPv6 address, so that its colons are not read as the port.
    const QString nome = host.contains(u':') && !host.startsWith(u'[') ? u'[' + host + u']' : host;
    const QByteArray url = urlCodificada(QStringLiteral("http://%1:%2/").arg(nome).arg(porta));
    static const QByteArray semProxy = listaSemProxy();
    char erroCurl[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, semProxy.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erroCurl);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, timeoutMs)));
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK)
        return falha(erroCurl[0] ? QString::fromLocal8Bit(erroCurl).trimmed()
                                 : QString::fromUtf8(curl_easy_strerror(rc)));
    return true;
}

QByteArray HttpCliente::urlCodificada(const QString& url)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = url.trimmed().toUtf8();
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char ch) {
            const auto b = static_cast<unsigned char>(ch);
            return b > 0x20 && b < 0x7F;
        }))
        return bytes; // the usual case: the caller's segments are encoded already
    QByteArray saida;
    saida.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F) {
            saida += '%';
            saida += hex[b >> 4];
            saida += hex[b & 0x0F];
        } else {
            saida += ch;
        }
    }
    return saida;
}

struct HttpPartilha::Dados {
    CURLSH* partilha = nullptr;
    std::mutex travas[CURL_LOCK_DATA_LAST];

    static void Trava(CURL*, curl_lock_data dado, curl_lock_access, void* usuario)
    {
        static_cast<Dados*>(usuario)->travas[dado].lock();
    }
    static void Destrava(CURL*, curl_lock_data dado, void* usuario)
    {
        static_cast<Dados*>(usuario)->travas[dado].unlock();
    }
};

HttpPartilha::HttpPartilha()
    : d_(std::make_unique<Dados>())
{
    if (!HttpCliente::iniciaCurl())
        return;
    d_->partilha = curl_share_init();
    if (!d_->partilha)
        return;
    curl_share_setopt(d_->partilha, CURLSHOPT_LOCKFUNC, &Dados::Trava);
    curl_share_setopt(d_->partilha, CURLSHOPT_UNLOCKFUNC, &Dados::Destrava);
    curl_share_setopt(d_->partilha, CURLSHOPT_USERDATA, d_.get());
    curl_share_setopt(d_->partilha, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(d_->partilha, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

HttpPartilha::~HttpPartilha()
{
    if (d_->partilha)
        curl_share_cleanup(d_->partilha);
}

struct HttpSessao::Dados {
    // Declared first, so that it outlives the handle that uses it.
    std::shared_ptr<HttpPartilha> partilha;
    CurlPtr curl;
};

HttpSessao::HttpSessao(std::shared_ptr<HttpPartilha> partilha)
    : d_(std::make_unique<Dados>())
{
    d_->partilha = std::move(partilha);
}

HttpSessao::~HttpSessao() = default;

HttpResposta HttpCliente::get(const QString& url, const HttpOpcoes& opcoes, HttpSessao* sessao)
{
    try {
        CURLSH* partilha = sessao && sessao->d_->partilha ? sessao->d_->partilha->d_->partilha : nullptr;
        return executa(url, nullptr, {}, opcoes, sessao ? &sessao->d_->curl : nullptr, partilha);
    } catch (...) {
        return erroResposta(QStringLiteral("erro interno"), CURLE_OUT_OF_MEMORY);
    }
}

HttpResposta HttpCliente::post(
    const QString& url, const QByteArray& corpo, const QByteArray& tipoConteudo, const HttpOpcoes& opcoes)
{
    try {
        return executa(url, &corpo, tipoConteudo, opcoes, nullptr, nullptr);
    } catch (...) {
        return erroResposta(QStringLiteral("erro interno"), CURLE_OUT_OF_MEMORY);
    }
}

bool HttpCliente::testaConexao(const QString& host, int porta, int timeoutMs)
{
    if (host.trimmed().isEmpty() || porta <= 0 || porta > 65535 || !iniciaCurl())
        return false;
    try {
        CurlPtr curl(curl_easy_init());
        if (!curl)
            return false;
        CURL* c = curl.get();
        // An IPv6 literal goes between brackets in the address.
        const QString h = host.trimmed();
        const QString nome = h.contains(u':') && !h.startsWith(u'[') ? u'[' + h + u']' : h;
        const QByteArray endereco = urlCodificada(QStringLiteral("http://%1:%2/").arg(nome).arg(porta));
        curl_easy_setopt(c, CURLOPT_URL, endereco.constData());
        curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, timeoutMs)));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(qMax(1, timeoutMs)));
        return curl_easy_perform(c) == CURLE_OK;
    } catch (...) {
        return false;
    }
}

} // namespace vendas
