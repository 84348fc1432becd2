#include "remote/UConsome_modulo_apache.h"

#include "common/uUtil.h"
#include "remote/CifraCredencial.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <curl/curl.h>
#include <thread>

namespace vendas {

namespace {

// The short text a status answer carried (the middleware's are one Portuguese sentence).
QString TrechoDoCorpo(const QByteArray& corpo)
{
    QString t = QString::fromUtf8(corpo.left(400)).simplified();
    if (t.startsWith(u'{') || t.startsWith(u'<'))
        return {}; // a document, not a sentence
    return t.left(200);
}

void Define(QString* destino, const QString& valor)
{
    if (destino)
        *destino = valor;
}

} // namespace

int GatewayMiddleware::PausaOcupado(int vez, const QByteArray& retryAfter)
{
    const int crescente = 500 << qMin(vez, 4); // 500 ms, 1 s, 2 s, …
    bool ok = false;
    const int segundos = retryAfter.trimmed().toInt(&ok);
    return ok && segundos > 0 ? qMax(crescente, qMin(segundos, 5) * 1000) : crescente;
}

QString ConexaoRest::base() const
{
    const QString h = host.contains(u':') && !host.startsWith(u'[') ? u'[' + host + u']' : host;
    return QStringLiteral("%1://%2:%3").arg(protocolo, h).arg(porta);
}

// ---------------------------------------------------------------- transport table

namespace transporte {

QString TextoDaFalha(const HttpResposta& r)
{
    // HttpCliente's texts begin with its own prefix; the table reads the libcurl part.
    QString detalhe = r.erro;
    const QString prefixo = QStringLiteral("Falha na requisição HTTP: ");
    if (detalhe.startsWith(prefixo))
        detalhe = detalhe.mid(prefixo.size());
    if (r.conexaoSeguraRecusada())
        return QStringLiteral("Conexão segura recusada: o certificado do servidor não pôde ser verificado. "
                              "Verifique a data e a hora do aparelho.");
    switch (r.codigoCurl) {
    case CURLE_OPERATION_TIMEDOUT:
        if (!r.conectou)
            return QStringLiteral("Connection Timeout: ") + detalhe;
        return QStringLiteral("Error receiving data: (12002) Timeout: ") + detalhe;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Unable to resolve host: ") + detalhe;
    case CURLE_COULDNT_CONNECT:
        if (r.falhaConexao()
            && (detalhe.contains(QLatin1String("timed out"), Qt::CaseInsensitive)
                || detalhe.contains(QLatin1String("timeout"), Qt::CaseInsensitive)))
            return QStringLiteral("Connection Timeout: ") + detalhe;
        return QStringLiteral("Unable to resolve or reach the server: ") + detalhe;
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Operação cancelada.");
    default:
        // Nothing or half an answer, an answer in no known form, a connection dropped midway.
        return QStringLiteral("Error receiving data: (12152) Resposta inválida do servidor: ") + detalhe;
    }
}

QString TextoDoStatus(const HttpResposta& r)
{
    const QString trecho = TrechoDoCorpo(r.corpo);
    const QString fim = trecho.isEmpty() ? QString() : QStringLiteral(": ") + trecho;
    if (r.status == 401 || r.status == 403)
        return QStringLiteral("Acesso ao servidor recusado (HTTP %1)").arg(r.status) + fim;
    if (r.status == 404)
        return QStringLiteral("Serviço não encontrado no servidor (HTTP 404).");
    if (r.status >= 500 || r.status == 200)
        return QStringLiteral("Error receiving data: (12152) Resposta inválida do servidor (HTTP %1).")
            .arg(r.status);
    return QStringLiteral("Requisição recusada pelo servidor (HTTP %1)").arg(r.status) + fim;
}

Linha Aplica(QString* msg, std::initializer_list<Linha> linhas, const std::function<void(int)>& pausa)
{
    Linha aplicada = Nenhuma;
    for (const Linha l : linhas) {
        const QString maiusculo = msg->toUpper();
        bool casa = false;
        int pausaMs = 0;
        QString nova;
        switch (l) {
        case RespostaInvalida:
            casa = msg->left(29) == QLatin1String("Error receiving data: (12152)");
            pausaMs = 200;
            nova = msg_gateway::NaoExecutou;
            break;
        case Timeout:
            casa = maiusculo.contains(QLatin1String("TIMEOUT"));
            nova = msg_gateway::Timeout;
            break;
        case SemConexao:
            casa = maiusculo.contains(QLatin1String("UNABLE TO RESOLVE"));
            nova = msg_gateway::Indisponivel;
            break;
        case TimeoutRecepcao:
            casa = msg->left(29) == QLatin1String("Error receiving data: (12002)");
            pausaMs = 200;
            nova = msg_gateway::Timeout;
            break;
        case Nenhuma:
            break;
        }
        if (!casa)
            continue;
        if (pausaMs > 0 && pausa)
            pausa(pausaMs);
        *msg = nova;
        aplicada = l;
    }
    return aplicada;
}

} // namespace transporte

// ---------------------------------------------------------------- gateway

GatewayMiddleware::GatewayMiddleware()
{
    pausa = [this](int ms) {
        // Short steps, so that closing the app does not wait for a pause to run out.
        for (int feito = 0; feito < ms && !cancelado_; feito += 10)
            QThread::msleep(qMin(10, ms - feito));
    };
}

GatewayMiddleware::~GatewayMiddleware() = default;

void GatewayMiddleware::DefineSegredos(const QString& segredoToken, const QString& fraseCifra)
{
    std::lock_guard trava(trava_);
    segredoToken_ = segredoToken;
    fraseCifra_ = fraseCifra;
}

void GatewayMiddleware::Ajusta(ConexaoRest* c, int conexaoMs, int leituraMs)
{
    c->timeoutConexaoMs = conexaoMs > 0 ? conexaoMs : TimeoutPadraoMs;
    const int leitura = leituraMs == -1 ? conexaoMs : leituraMs;
    c->timeoutLeituraMs = leitura > 0 ? leitura : TimeoutPadraoMs;
}

int GatewayMiddleware::ajusta_timeout(int conexaoMs, int leituraMs)
{
    std::lock_guard trava(trava_);
    Ajusta(&DSRestConnection1, conexaoMs, leituraMs);
    return conexaoMs;
}

QString GatewayMiddleware::prepara_sql(const QString& sql) const
{
    return protocolo::prepara_sql(sql, segredoToken_);
}

QString GatewayMiddleware::Cifra(const QString& valor) const
{
    // The connection values are the same on every call: each is enciphered once per pass phrase
    // (a fresh IV, a MAC and the cipher on five values were a fifth of a short call's time on the
    // device). The values are in memory here anyway; only what the middleware receives repeats.
    const QPair<QString, QString> chave { fraseCifra_, valor };
    QString cifrado;
    if (cifrados_.Busca(chave, &cifrado))
        return cifrado;
    cifrado = criptografa(valor, fraseCifra_);
    if (!cifrado.isEmpty()) // a failure is not kept: the next call tries again
        cifrados_.Guarda(chave, cifrado);
    return cifrado;
}

HttpSessao* GatewayMiddleware::GetServerMethods1Client()
{
    std::lock_guard trava(trava_);
    if (!proxy_)
        proxy_ = std::make_unique<HttpSessao>(partilha_);
    return proxy_.get();
}

void GatewayMiddleware::desconecta()
{
    std::lock_guard trava(trava_);
    proxy_.reset();
    canais_.clear();
}

void GatewayMiddleware::EmParalelo(int paralelas, const QVector<std::function<void(Canal&)>>& tarefas)
{
    std::lock_guard trava(trava_);
    if (tarefas.isEmpty())
        return;
    const int n = std::clamp(paralelas, 1, int(tarefas.size()));
    // The proxy is the first connection; the others are kept for the next time too.
    while (int(canais_.size()) < n - 1)
        canais_.push_back(std::make_unique<HttpSessao>(partilha_));
    std::vector<Canal> canais(std::size_t(n), Canal { nullptr, DSRestConnection1 });
    canais[0].sessao = GetServerMethods1Client();
    for (int i = 1; i < n; ++i)
        canais[std::size_t(i)].sessao = canais_[std::size_t(i - 1)].get();

    std::atomic<int> proxima { 0 };
    std::mutex travaErro;
    std::exception_ptr erro;
    auto trabalha = [&](Canal& canal) {
        for (int i; (i = proxima++) < tarefas.size();) {
            try {
                tarefas[i](canal);
            } catch (...) {
                std::lock_guard t(travaErro);
                if (!erro)
                    erro = std::current_exception();
            }
        }
    };
    std::vector<std::thread> linhas;
    for (int i = 1; i < n; ++i)
        linhas.emplace_back(trabalha, std::ref(canais[std::size_t(i)]));
    trabalha(canais[0]);
    for (std::thread& l : linhas)
        l.join();
    if (erro)
        std::rethrow_exception(erro);
}

GatewayMiddleware::Retorno GatewayMiddleware::Chama(const ConexaoRest& c, HttpSessao* sessao,
    protocolo::Metodo metodo, const QStringList& argumentos, int repeticoes, bool adiaLinhas)
{
    Retorno r;
    if (cancelado_) {
        r.levantou = true;
        r.erro = QStringLiteral("Operação cancelada.");
        return r;
    }
    HttpOpcoes op;
    op.cabecalhos.append(qMakePair(QByteArray("Authorization"),
        QByteArray("Basic ") + (c.usuario + u':' + c.senha).toUtf8().toBase64()));
    op.cabecalhos.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    op.timeoutConexaoMs = c.timeoutConexaoMs;
    // The read time-out counts from the moment the connection is open.
    op.timeoutRespostaMs = c.timeoutConexaoMs + c.timeoutLeituraMs;
    op.seguirRedirecionamentos = false; // the credentials go to this server only
    op.arquivoCA = c.arquivoCA;
    op.aceitaGzip = true;
    op.cancelar = &cancelado_;
    // A statement goes out once per exchange: libcurl's own resend on a new connection is off,
    // and only the repeat below (for a statement marked repeatable) sends it again.
    op.semReenvio = metodo == protocolo::Metodo::FExecute2;
    const QString url
        = c.base() + QString::fromLatin1(protocolo::MontaCaminho(c.prefixo, metodo, argumentos));
    // An exchange whose connection dropped is made again at once on a new connection, at most
    // `repeticoes` times (see RepeticoesConexaoCaida and RepeticoesEscritaRepetivel). A busy server
    // (503: nothing ran) is asked again after a growing pause, or after the Retry-After it gave
    // when that is longer, while the pauses still fit in the call's read time-out. The last answer
    // then goes through the rules below like any other.
    QElapsedTimer relogio;
    relogio.start();
    qint64 pausado = 0;
    int caidas = 0, ocupados = 0;
    HttpResposta h;
    for (;;) {
        ++requisicoes_;
        h = HttpCliente::get(url, op, sessao);
        if (cancelado_)
            break;
        if (h.conexaoCaiu()) {
            if (caidas >= repeticoes)
                break;
            ++caidas;
            continue;
        }
        if (!h.respondeu() || h.status != 503 || ocupados >= RepeticoesOcupado)
            break;
        const int pausaMs = PausaOcupado(ocupados, h.cabecalho("Retry-After"));
        if (qMax(relogio.elapsed(), pausado) + pausaMs > c.timeoutLeituraMs)
            break;
        pausa(pausaMs);
        pausado += pausaMs;
        ++ocupados;
    }

    if (!h.respondeu()) {
        r.levantou = true;
        r.erro = transporte::TextoDaFalha(h);
        return r;
    }
    // A reply in the JSON form: 200, and the busy answer 503 (whose message says "Timeout").
    QString erro;
    bool lida = false;
    if (h.status == 200 || h.status == 503) {
        if (metodo == protocolo::Metodo::FExecute2)
            lida = protocolo::LeRespostaExecucao(h.corpo, &r.msgErro, &r.executou, &erro);
        else {
            r.tabela.adiaLinhas = adiaLinhas;
            lida = protocolo::LeRespostaTabela(h.corpo, &r.msgErro, &r.tabela, &r.temTabela, &erro);
        }
        if (lida && h.status == 503) {
            r.temTabela = false;
            r.executou = false;
        }
    }
    if (!lida) {
        r = Retorno();
        r.levantou = true;
        r.erro = transporte::TextoDoStatus(h);
    }
    return r;
}

GatewayMiddleware::Via GatewayMiddleware::Caminho(Canal* canal)
{
    // A task of EmParalelo runs while another thread holds the lock for it.
    if (canal)
        return { std::unique_lock<std::recursive_mutex>(trava_, std::defer_lock), &canal->conexao,
            canal->sessao };
    std::unique_lock<std::recursive_mutex> trava(trava_);
    return { std::move(trava), &DSRestConnection1, GetServerMethods1Client() };
}

bool GatewayMiddleware::consome_f_select2(TabelaResultado* tabela, QString* msg, const QString& sql,
    const QString& host, const QString& porta, const QString& base, const QString& usuario,
    const QString& senha, int timeoutConexaoMs, int timeoutLeituraMs, Canal* canal)
{
    const Via via = Caminho(canal);
    const bool adiaLinhas = tabela->adiaLinhas;
    *tabela = TabelaResultado();
    tabela->adiaLinhas = adiaLinhas;
    msg->clear();
    const QStringList args { prepara_sql(sql), Cifra(host), Cifra(porta), Cifra(base), Cifra(usuario),
        Cifra(senha), QString(), QString::number(timeoutConexaoMs) };

    bool falhou = false;
    Retorno r;
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        falhou = false;
        Ajusta(via.conexao, timeoutConexaoMs, timeoutLeituraMs);
        r = Chama(
            *via.conexao, via.sessao, protocolo::Metodo::FSelect2, args, RepeticoesConexaoCaida, adiaLinhas);
        if (r.levantou) {
            falhou = true;
            if (msg->isEmpty())
                *msg = uUtil::oculta_url(r.erro);
        } else {
            *msg = r.msgErro; // msg_erro is an in/out argument
        }
        if (falhou && msg->contains(msg_gateway::SessaoExpirada)) {
            pausa(400);
            if (tentativa == 3) {
                *msg = msg_gateway::Timeout;
                break;
            }
            continue;
        }
        break;
    }

    bool resultado = false;
    if (r.temTabela && !falhou) {
        *tabela = std::move(r.tabela);
        resultado = tabela->total() > 0;
        if (*msg == msg_gateway::NaoExecutou) {
            *tabela = TabelaResultado();
            resultado = false;
        }
    }
    transporte::Aplica(msg,
        { transporte::RespostaInvalida, transporte::Timeout, transporte::SemConexao,
            transporte::TimeoutRecepcao },
        pausa);
    return resultado;
}

bool GatewayMiddleware::consome_f_execute2(QString* msg, const QString& sql, const QString& host,
    const QString& porta, const QString& base, const QString& usuario, const QString& senha, int timeoutMs,
    bool repetivel, Canal* canal)
{
    const Via via = Caminho(canal);
    msg->clear();
    const QStringList args { prepara_sql(sql), Cifra(host), Cifra(porta), Cifra(base), Cifra(usuario),
        Cifra(senha), QString(), QString::number(timeoutMs) };

    bool falhou = false;
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        falhou = false;
        Ajusta(via.conexao, timeoutMs, -1);
        const Retorno r = Chama(*via.conexao, via.sessao, protocolo::Metodo::FExecute2, args,
            repetivel ? RepeticoesEscritaRepetivel : 0);
        if (r.levantou) {
            falhou = true;
            if (msg->isEmpty())
                *msg = uUtil::oculta_url(r.erro);
        } else {
            *msg = r.msgErro;
            falhou = !r.executou;
        }
        if (falhou && msg->contains(msg_gateway::SessaoExpirada)) {
            if (tentativa == 3) {
                *msg = msg_gateway::Timeout;
                break;
            }
            continue;
        }
        break;
    }
    // A write reads like a read: the whole table, so that the user never sees the transport's own
    // text, and a time-out still says "Timeout" for ExecFB's retries.
    transporte::Aplica(msg,
        { transporte::RespostaInvalida, transporte::Timeout, transporte::SemConexao,
            transporte::TimeoutRecepcao },
        pausa);
    return !falhou;
}

bool GatewayMiddleware::consome_m_select(TabelaResultado* tabela, const QString& sql, QString* msg,
    const QString& ip, const QString& base, const QString& usuario, const QString& senha, int porta,
    int timeoutConexaoMs, int timeoutLeituraMs)
{
    std::lock_guard trava(trava_);
    *tabela = TabelaResultado();
    const QStringList args { prepara_sql(sql), QString(), Cifra(ip), Cifra(base), Cifra(usuario),
        Cifra(senha), QString::number(porta), QString::number(timeoutConexaoMs) };

    QString trabalho; // the working message
    bool falhou = false;
    Retorno r;
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        falhou = false;
        ajusta_timeout(timeoutConexaoMs, timeoutLeituraMs);
        r = Chama(DSRestConnection1, GetServerMethods1Client(), protocolo::Metodo::MSelect, args,
            RepeticoesConexaoCaida);
        if (!r.levantou && !r.msgErro.isEmpty()) {
            trabalho = r.msgErro;
            falhou = true;
        }
        if (r.levantou) {
            falhou = true;
            if (trabalho.isEmpty())
                trabalho = uUtil::oculta_url(r.erro);
        }
        if (falhou && trabalho.contains(msg_gateway::SessaoExpirada)) {
            pausa(200);
            if (tentativa == 3) {
                trabalho = msg_gateway::Timeout;
                break;
            }
            continue;
        }
        break;
    }

    bool resultado = false;
    if (r.temTabela && !falhou) {
        *tabela = std::move(r.tabela);
        resultado = tabela->total() > 0;
    }
    transporte::Aplica(&trabalho, { transporte::RespostaInvalida, transporte::TimeoutRecepcao }, pausa);
    if (falhou && !trabalho.trimmed().isEmpty())
        Define(msg, trabalho);
    return resultado;
}

} // namespace vendas
