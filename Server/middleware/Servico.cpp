/*
 * Turns each HTTP request into one reply. Atende makes the cheap checks first, from the
 * transport's refusal to the request token, and passes what is left to the queue, where a worker
 * runs chamaFirebird or chamaDiretorio. Both decipher the connection data, check the target,
 * borrow a pooled connection and build the body within the call's deadline. Replies go out through
 * one closure that records the request before delivering it. Inicia creates the queue, so until it
 * has succeeded the database calls are answered as busy.
 */
#include "Servico.h"

#include "AcessoExterno.h"
#include "remote/CifraCredencial.h"
#include "remote/ProtocoloMiddleware.h"
#include "remote/TokenRequisicao.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <map>
#include <openssl/crypto.h>

namespace vendas::middleware {

namespace {

using Relogio = std::chrono::steady_clock;

// Longest wait of a call for a reading of the directory's list of back offices.
constexpr int kEsperaListaMs = 3000;

QByteArray Sha256(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}

RespostaHttp Texto(int status, const QString& texto)
{
    RespostaHttp r;
    r.status = status;
    r.tipo = "text/plain; charset=utf-8";
    r.corpo = (texto + QLatin1Char('\n')).toStdString();
    return r;
}

// The status stays 200 unless the caller says otherwise: a call that fails past the HTTP checks
// still gets a JSON reply, with the reason inside it.
RespostaHttp Json(const QByteArray& corpo, int status = 200)
{
    RespostaHttp r;
    r.status = status;
    r.corpo = corpo.toStdString();
    return r;
}

} // namespace

// The lock covers the text and its line feed, so lines written by several threads do not mix; the
// flush hands each line over before the next begins.
void Log::Escreve(const QString& linha)
{
    const QByteArray b = linha.toUtf8();
    std::lock_guard<std::mutex> trava(mutex_);
    std::fwrite(b.constData(), 1, size_t(b.size()), destino_);
    std::fputc('\n', destino_);
    std::fflush(destino_);
}

// What is known of one request while it is served, filled in step by step and read once by
// registra. The defaults stand for a request refused before its method was read; "ok" stays unless
// a refusal or an error replaces it.
struct Servico::Registro {
    QElapsedTimer relogio;
    QString metodo = QStringLiteral("-");
    QString tipo = QStringLiteral("-");
    qint64 linhas = 0;
    QString resultado = QStringLiteral("ok");
};

// The credentials are kept as the digest of "user:password", the form a Basic header decodes to,
// so autenticado compares two values of equal length. The list's reader runs on the list's own
// thread; leAlvos opens its own connection for it and takes none from poolMy_.
Servico::Servico(const Configuracao& cfg, Log* log)
    : cfg_(cfg)
    , log_(log)
    , credencial_(Sha256((cfg.usuario + QLatin1Char(':') + cfg.senha).toUtf8()))
    , poolFb_(cfg.conexoesPorBanco)
    , poolMy_(cfg.conexoesDiretorio)
    , alvos_([this](QList<QStringList>* l, QString* e) { return leAlvos(l, e); },
          std::chrono::seconds(cfg.alvosValidadeSegundos), std::chrono::seconds(cfg.alvosToleranciaSegundos))
{
}

// The queue is stopped before the members go, because its jobs hold `this` and use the pools, the
// metrics and the log.
Servico::~Servico()
{
    if (fila_)
        fila_->Encerra();
}

bool Servico::Inicia(QString* erro)
{
    if (!cfg_.hostsEmbutidos.isEmpty()) {
        const QString pasta
            = cfg_.pastaTravas.isEmpty() ? QStringLiteral("/tmp/vendas-middleware-travas") : cfg_.pastaTravas;
        if (!fb::PreparaEmbutido(pasta, erro))
            return false;
    }
    // Created last: when the preparation above fails, fila_ stays null and no database call can
    // reach a worker.
    fila_ = std::make_unique<Fila>(
        cfg_.requisicoesSimultaneas, cfg_.filaMax, std::chrono::milliseconds(cfg_.esperaFilaMs));
    return true;
}

// The pools have no timer, so the idle limit takes effect at a sweep: with a limit of 60 s and a
// sweep every 10 s, a connection is closed after 60 to 70 s unused.
void Servico::Varre()
{
    poolFb_.Varre(std::chrono::seconds(cfg_.ociosaSegundos));
    poolMy_.Varre(std::chrono::seconds(cfg_.ociosaSegundos));
}

// The order matters: the queue stops first so that no new work borrows connections, then the idle
// ones are closed, and the Firebird side is shut down after its attachments. An age of 0 seconds
// makes every idle connection old enough; one still lent is not touched by the sweep.
void Servico::Encerra()
{
    if (fila_)
        fila_->Encerra();
    poolFb_.Varre(std::chrono::seconds(0));
    poolMy_.Varre(std::chrono::seconds(0));
    fb::Encerra();
}

bool Servico::autenticado(const std::string& autorizacao) const
{
    const QByteArray a = QByteArray::fromStdString(autorizacao).trimmed();
    if (!a.startsWith("Basic "))
        return false;
    // Text that is not valid base64 is refused outright, instead of being decoded with the bad
    // characters skipped.
    auto dec = QByteArray::fromBase64Encoding(a.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!dec)
        return false;
    // Fixed-length digests compared in constant time: nothing about the secret leaks through timing.
    const QByteArray recebida = Sha256(*dec);
    return CRYPTO_memcmp(recebida.constData(), credencial_.constData(), size_t(credencial_.size())) == 0;
}

// Fills `claro` on true; on false the reason is in `erro`. The store is keyed by the enciphered
// text, so the same value enciphered differently is a new entry.
bool Servico::decifra(const QString& cifrado, QString* claro, QString* erro)
{
    // A device sends the same enciphered values with every call: each is checked and deciphered
    // once (its MAC and cipher were a tenth of a short call's time here). Only values that were
    // read are kept, a bounded number of them, in this process's memory only.
    if (claros_.Busca(cifrado, claro))
        return true;
    if (!descriptografa(cifrado, cfg_.fraseSenhaCifra, claro, erro))
        return false;
    claros_.Guarda(cifrado, *claro);
    return true;
}

bool Servico::leAlvos(QList<QStringList>* linhas, QString* erro)
{
    // The host, port and base are the same as for the calls, but the account is the middleware's
    // own, not one sent by a device.
    diretorio::DestinoMy d;
    d.host = cfg_.diretorioHost;
    d.porta = cfg_.diretorioPorta;
    d.base = cfg_.diretorioBase;
    d.usuario = cfg_.alvosUsuario;
    d.senha = cfg_.alvosSenha;
    // A directory that stops answering fails the reading after this long (the list in memory
    // serves meanwhile).
    d.tempoConexaoMs = cfg_.tempoConexaoMs;
    d.tempoLeituraMs = cfg_.tempoConexaoMs;
    auto c = diretorio::ConexaoMy::Abre(d, erro);
    TabelaResultado t;
    if (!c
        || !c->Consulta(
            QStringLiteral("SELECT ip, porta, arquivo FROM ips_filiais WHERE ip IS NOT NULL AND ip <> ''"),
            {}, &t, erro))
        return false;
    // Rows are added after the query has succeeded, so a failed reading hands over none. The port
    // stays text, as PortaFirebird reads it; a NULL one becomes empty text.
    for (const auto& l : t.linhas)
        linhas->append({ l.value(0).toString(), l.value(1).toString(), l.value(2).toString() });
    return true;
}

void Servico::registra(const PedidoHttp& p, const Registro& reg, const RespostaHttp& r)
{
    // The size comes from the prepared body when there is one, and from the short text otherwise.
    const qint64 bytes = r.conteudo ? r.conteudo->tamanho() : qint64(r.corpo.size());
    // The metrics are updated even without a log. The same clock gives seconds here and
    // milliseconds in the log line: 12,345,678 ns is 0.012345678 s and 12.35 ms.
    metricas_.Registra(reg.metodo, reg.resultado, double(reg.relogio.nsecsElapsed()) / 1e9, bytes);
    if (!log_)
        return;
    // The verb is text chosen by the sender, so it is cut to 10 characters to keep the line short.
    // The path is not logged, as its arguments carry the token and the connection data.
    const QString verbo = p.verbo.empty() ? QStringLiteral("-") : QString::fromStdString(p.verbo).left(10);
    log_->Escreve(QStringLiteral("%1 %2 %3 %4 tipo=%5 ms=%6 linhas=%7 http=%8 resultado=%9")
                      .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), verbo, reg.metodo,
                          QString::fromStdString(p.cliente), reg.tipo)
                      .arg(reg.relogio.nsecsElapsed() / 1e6, 0, 'f', 2)
                      .arg(reg.linhas)
                      .arg(r.status)
                      .arg(reg.resultado));
}

// GET /metricas: the counters and gauges in the Prometheus text format, to this machine (the
// loopback address) or to whoever gives the HTTP credentials.
RespostaHttp Servico::metricas(const PedidoHttp& p, Registro* reg) const
{
    // Set before the check, so that a refused reading is counted under this method too.
    reg->metodo = QStringLiteral("metricas");
    if (!EnderecoLocal(QString::fromStdString(p.cliente)) && !autenticado(p.autorizacao)) {
        reg->resultado = QStringLiteral("sem-autenticacao");
        RespostaHttp r = Texto(401, QStringLiteral("Autenticação necessária."));
        r.cabecalhos.push_back(
            { "WWW-Authenticate", "Basic realm=\"vendas-middleware\", charset=\"UTF-8\"" });
        return r;
    }
    // The values below are read one after another, not under a common lock, so they may differ by
    // a request or so.
    Metricas::Momento m;
    m.fila = fila_ ? fila_->esperando() : 0;
    m.emAndamento = emAndamento_.load();
    m.trabalhadores = cfg_.requisicoesSimultaneas;
    // One line per back office: the first line of a pool key is the database (the others, the
    // account and a hash of its password, never leave the process).
    std::map<QString, Metricas::UsoPool> porBanco;
    // Pools are separate per account, and this adds up those of one database: with 3 connections
    // (1 idle) for one account and 2 (both idle) for another, the line shows 2 in use and 3 idle.
    // A connection still being opened counts as in use.
    for (const auto& u : poolFb_.Usos()) {
        const QString banco = QString::fromUtf8(u.chave.left(u.chave.indexOf('\n')));
        Metricas::UsoPool& b = porBanco[banco];
        b.banco = banco;
        b.emUso += u.total - u.ociosas;
        b.ociosas += u.ociosas;
        b.esperando += u.esperando;
    }
    for (const auto& [banco, b] : porBanco)
        m.pools.append(b);
    // The keys of this pool start with the account's name, so they are all added under one fixed
    // label and no part of a key is shown. The line is written, with zeros, even when no
    // connection exists.
    Metricas::UsoPool dir;
    dir.banco = QStringLiteral("diretorio");
    for (const auto& u : poolMy_.Usos()) {
        dir.emUso += u.total - u.ociosas;
        dir.ociosas += u.ociosas;
        dir.esperando += u.esperando;
    }
    m.pools.append(dir);
    RespostaHttp r;
    r.tipo = "text/plain; version=0.0.4; charset=utf-8";
    r.corpo = metricas_.Texto(m).toStdString();
    return r;
}

CorpoResposta::Opcoes Servico::opcoesCorpo(bool gzip) const
{
    CorpoResposta::Opcoes o;
    o.gzip = gzip;
    o.gzipMinimo = cfg_.gzipMinimo;
    o.nivel = cfg_.gzipNivel;
    o.memoriaMax = cfg_.respostaMemoriaMax;
    return o;
}

// Replies to requests the transport could not accept. The reason goes both into the record, as a
// short word, and to the client, as text with the limit that was passed.
RespostaHttp Servico::recusada(const PedidoHttp& p, Registro* reg) const
{
    RespostaHttp r;
    switch (p.recusa) {
    case Recusa::LinhaLonga:
        reg->resultado = QStringLiteral("uri-longa");
        r = Texto(414,
            QStringLiteral("Linha da requisição longa demais (limite de %1 bytes para o cabeçalho).")
                .arg(cfg_.cabecalhoMax));
        break;
    case Recusa::CabecalhoLongo:
        reg->resultado = QStringLiteral("cabecalho-longo");
        r = Texto(431,
            QStringLiteral("Cabeçalho da requisição longo demais (limite de %1 bytes).")
                .arg(cfg_.cabecalhoMax));
        break;
    case Recusa::Prazo:
        reg->resultado = QStringLiteral("prazo");
        r = Texto(408,
            QStringLiteral("A requisição não chegou inteira em %1 ms; conexão encerrada.")
                .arg(cfg_.prazoCabecalhoMs));
        break;
    case Recusa::Malformada:
        reg->resultado = QStringLiteral("malformado");
        r = Texto(400, QStringLiteral("Requisição HTTP inválida."));
        break;
    case Recusa::Conexoes:
        reg->resultado = QStringLiteral("conexoes");
        r = Texto(503, QStringLiteral("servidor ocupado: conexões demais; tente novamente."));
        r.cabecalhos.push_back({ "Retry-After", "1" });
        break;
    // Status 0 and no text: there is nothing to send, but the request still passes through
    // registra and shows in the log as http=0. Atende does not come here with Nenhuma.
    case Recusa::Abandonada:
    case Recusa::Nenhuma:
        reg->resultado = QStringLiteral("abandonada");
        r.status = 0;
        break;
    }
    // Set after the switch, because most cases replace the whole of r. The end of a refused
    // request is not known, so the connection cannot go on to another one.
    r.fecha = true;
    return r;
}

// Refusals are delivered on the caller's thread, before this returns; database work may be
// delivered later from a worker. `entrega` must therefore be fit to be called from either.
void Servico::Atende(const PedidoHttp& p, Responde entrega)
{
    // Shared, because the record is still in use on the worker after this method has returned. The
    // closure below copies the request for the same reason.
    auto reg = std::make_shared<Registro>();
    reg->relogio.start();
    auto responde = [this, p, reg, entrega = std::move(entrega)](RespostaHttp r) {
        if (p.temCorpo)
            r.fecha = true; // the body was not read: the connection cannot carry another request
        registra(p, *reg, r);
        entrega(std::move(r));
    };
    if (p.recusa != Recusa::Nenhuma)
        return responde(recusada(p, reg.get()));

    const QByteArray alvo = QByteArray::fromStdString(p.alvo);
    const int q = alvo.indexOf('?');
    // The fixed addresses are compared without the query, so "/metricas?x=1" is still the metrics
    // page.
    const QByteArray caminho = q < 0 ? alvo : alvo.left(q);

    // The calls carry no body. One that comes with a GET is refused and never read: the bytes that
    // follow are not taken as another request.
    if (p.temCorpo && (p.verbo == "GET" || p.verbo == "HEAD")) {
        reg->resultado = QStringLiteral("corpo");
        return responde(
            Texto(413, QStringLiteral("Requisição com corpo recusada: as chamadas não levam corpo.")));
    }
    // Answered before the credentials are asked for, so a monitor needs no password, and without
    // touching the queue or a database: "ok" means that the process answers, not that a back
    // office does.
    if (caminho == cfg_.caminhoSaude.toUtf8() && (p.verbo == "GET" || p.verbo == "HEAD")) {
        reg->metodo = QStringLiteral("saude");
        return responde(Texto(200, QStringLiteral("ok")));
    }
    if (caminho == "/metricas" && (p.verbo == "GET" || p.verbo == "HEAD"))
        return responde(metricas(p, reg.get()));
    // Measured on the whole target, query included, and before anything is decoded.
    if (alvo.size() > cfg_.uriMax) {
        reg->resultado = QStringLiteral("uri-longa");
        return responde(Texto(414,
            QStringLiteral("Endereço da requisição longo demais (%1 bytes; limite %2).")
                .arg(alvo.size())
                .arg(cfg_.uriMax)));
    }
    // Comes before the path is read, so a caller without credentials gets the same 401 for a
    // method that exists and for one that does not.
    if (!autenticado(p.autorizacao)) {
        reg->resultado = QStringLiteral("sem-autenticacao");
        RespostaHttp r = Texto(401, QStringLiteral("Autenticação necessária."));
        r.cabecalhos.push_back(
            { "WWW-Authenticate", "Basic realm=\"vendas-middleware\", charset=\"UTF-8\"" });
        return responde(r);
    }
    protocolo::Chamada chamada;
    QString erro;
    const auto leitura = protocolo::LeCaminho(alvo, cfg_.prefixo, &chamada, &erro);
    // These two cases leave no method to name, so the record keeps "-". Other reading errors wait
    // until the method is recorded and the verb checked, and then give 400.
    if (leitura == protocolo::LeituraCaminho::ForaDoPrefixo
        || leitura == protocolo::LeituraCaminho::MetodoDesconhecido) {
        reg->resultado = QStringLiteral("nao-encontrado");
        return responde(Texto(404, erro));
    }
    reg->metodo = protocolo::NomeMetodo(chamada.metodo);
    if (reg->metodo.isEmpty())
        reg->metodo = QStringLiteral("-");
    if (p.verbo != "GET") {
        reg->resultado = QStringLiteral("verbo");
        RespostaHttp r = Texto(405, QStringLiteral("Método HTTP não aceito; as chamadas usam GET."));
        r.cabecalhos.push_back({ "Allow", "GET" });
        return responde(r);
    }
    if (leitura != protocolo::LeituraCaminho::Ok) {
        reg->resultado = QStringLiteral("malformado");
        return responde(Texto(400, erro));
    }
    bool ok = false;
    // value(7) gives an empty text when the argument is missing, which fails the conversion and
    // ends in the same 400 as a bad number.
    const int tempo = chamada.argumentos.value(7).toInt(&ok);
    if (!ok || tempo < 0) {
        reg->resultado = QStringLiteral("malformado");
        return responde(
            Texto(400, QStringLiteral("Argumento timeout inválido: use milissegundos (inteiro).")));
    }
    // Zero asks for the default, and the ceiling applies to both: with a default of 30000 and a
    // maximum of 60000, 0 gives 30000, 500 stays 500 and 90000 becomes 60000.
    const int tempoMs = qMin(tempo == 0 ? cfg_.tempoPadraoMs : tempo, cfg_.tempoMaxMs);
    const bool execucao = chamada.metodo == protocolo::Metodo::FExecute2;
    // From here on a failure is answered in the JSON form of the method called, so the app reads
    // it where it would read the result.
    auto mensagem = [execucao, reg](const QString& m, const QString& resultado) {
        reg->resultado = resultado;
        return Json(execucao ? protocolo::RespostaExecucao(m, false) : protocolo::RespostaTabela(m, nullptr));
    };

    // Request token: nothing runs without it.
    QString sql;
    // Argument 0 holds the token and the SQL together; the SQL comes out through `sql`. The date
    // is taken in UTC, so the time zone of the machine plays no part.
    switch (token::Confere(
        chamada.argumentos.value(0), cfg_.segredoToken, QDateTime::currentDateTimeUtc().date(), &sql)) {
    case token::Conferencia::Ausente:
        return responde(
            mensagem(QStringLiteral("Requisição sem token; nada foi executado."), QStringLiteral("token")));
    case token::Conferencia::Invalido:
        return responde(
            mensagem(QStringLiteral("Token da requisição inválido ou vencido; nada foi executado."),
                QStringLiteral("token")));
    case token::Conferencia::Valido:
        break;
    }
    QStringList args = chamada.argumentos;
    // From here on args[0] is the SQL taken from the checked token, ready to run, and no longer
    // the text that came in the address.
    args[0] = protocolo::DecodificaSql(sql);

    // The database work waits its turn for a worker. Nothing has run when the answer is "busy", so
    // the app may send the same call again.
    auto ocupado = [mensagem] {
        RespostaHttp r = mensagem(
            QStringLiteral("Timeout: servidor ocupado; tente novamente."), QStringLiteral("ocupado"));
        // Replaces the 200 set by mensagem: the body keeps the method's JSON form while the status
        // tells the client to come back.
        r.status = 503;
        r.cabecalhos.push_back({ "Retry-After", "1" });
        return r;
    };
    const bool gzip = AceitaGzip(p.aceitaEncoding);
    const protocolo::Metodo metodo = chamada.metodo;
    // Both closures of the job need the responder, so they share one. `responde` is moved from
    // here and must not be used below this line.
    auto responde2 = std::make_shared<decltype(responde)>(std::move(responde));
    Fila::Trabalho trabalho;
    trabalho.executa = [this, metodo, args = std::move(args), tempoMs, gzip, reg, responde2](
                           const std::function<void()>& libera) {
        const int agora = ++emAndamento_;
        int maximo = maximoEmAndamento_.load();
        // Raises the recorded peak without a lock. With 5 running and a peak of 3, another thread
        // may store 6 first: the exchange then fails, maximo is reloaded as 6 and the loop ends.
        while (agora > maximo && !maximoEmAndamento_.compare_exchange_weak(maximo, agora)) { }
        RespostaHttp r = metodo == protocolo::Metodo::MSelect
            ? chamaDiretorio(args, tempoMs, gzip, reg.get())
            : chamaFirebird(metodo == protocolo::Metodo::FSelect2, args, tempoMs, gzip, reg.get());
        // The count goes down and `libera` runs before the reply is delivered, so a client that
        // has its answer is no longer counted among the requests in progress.
        --emAndamento_;
        libera();
        (*responde2)(std::move(r));
    };
    trabalho.desiste = [ocupado, responde2] { (*responde2)(ocupado()); };
    // The job is passed without being moved, so it is still whole for Entra when it could not run
    // here. A naChegada_ of zero turns this shortcut off.
    if (fila_ && naChegada_ > 0 && fila_->ExecutaAqui(trabalho, naChegada_))
        return;
    // The job may already be moved from when Entra refuses it; the reply goes through this
    // method's own hold on the responder.
    if (!fila_ || !fila_->Entra(std::move(trabalho)))
        (*responde2)(ocupado());
}

RespostaHttp Servico::chamaFirebird(
    bool selecao, const QStringList& args, int tempoMs, bool gzip, Registro* reg)
{
    auto mensagem = [&](const QString& m, const QString& resultado) {
        reg->resultado = resultado;
        return Json(selecao ? protocolo::RespostaTabela(m, nullptr) : protocolo::RespostaExecucao(m, false));
    };
    // Before anything else, and with one text whatever the target: nothing is learnt about
    // other databases, files or ports.
    if (AcessoExterno(args[0]))
        return mensagem(MensagemAcessoExterno(), QStringLiteral("recusada"));
    // The clock starts when a worker takes the call, so time spent in the queue does not count.
    // The waits for the list and for a connection do, and the statement gets what remains.
    const Relogio::time_point prazo = Relogio::now() + std::chrono::milliseconds(tempoMs);
    // The positions match those in args; 0 is the SQL, which is not enciphered in this way.
    static const char* const nomes[] = { "", "servidor", "porta", "base", "usuario", "senha" };
    QString claro[6];
    for (int i = 1; i <= 5; ++i) {
        QString erro;
        if (!decifra(args[i], &claro[i], &erro))
            return mensagem(QStringLiteral("Dados de conexão inválidos (%1): %2").arg(nomes[i], erro),
                QStringLiteral("cifra"));
    }
    fb::Destino d;
    // Host and file are trimmed, while user and password are kept as sent, since a space may
    // belong to them.
    d.host = claro[1].trimmed();
    d.arquivo = claro[3].trimmed();
    d.usuario = claro[4];
    d.senha = claro[5];
    if (!PortaFirebird(claro[2], &d.porta))
        return mensagem(QStringLiteral("Dados de conexão inválidos (porta)."), QStringLiteral("destino"));
    QString erro;
    // A listed target never waits for the directory; an unknown one waits a little for a new
    // reading (a branch just added).
    const auto esperaLista = std::chrono::milliseconds(qMin(tempoMs, kEsperaListaMs));
    // The host is lowered because the list keeps it so; the file must match exactly, letter case
    // included.
    if (!alvos_.Permitido({ d.host.toLower(), d.porta, d.arquivo }, esperaLista, &erro))
        return mensagem(erro, QStringLiteral("destino"));
    d.embutido = cfg_.hostsEmbutidos.contains(d.host.toLower());
    d.tempoConexaoMs = qMin(cfg_.tempoConexaoMs, tempoMs);

    // One pool per database and account: a request never borrows an attachment opened with
    // another password.
    const QByteArray chave
        = d.textoConexao().toUtf8() + '\n' + d.usuario.toUtf8() + '\n' + Sha256(d.senha.toUtf8());
    // The opener may hold `d` by reference: Pega runs it on this thread, before returning. On an
    // error path of this method the loan gives the connection back by itself.
    auto con = poolFb_.Pega(
        chave, [&d](QString* e) { return fb::Conexao::Abre(d, e); }, prazo, &erro);
    // The word "Timeout" in the message tells a full pool or a slow server from other failures;
    // the same word is looked for after the statement runs.
    if (!con)
        return mensagem(erro,
            erro.contains(QLatin1String("Timeout")) ? QStringLiteral("timeout")
                                                    : QStringLiteral("erro-conexao"));
    fb::Opcoes op;
    // Decides by the statement's type, before it runs. The opening words of this message are
    // compared again below to record the call as refused, so both texts must change together.
    op.aceita = [](fb::TipoInstrucao t, QString* motivo) {
        if (fb::TipoDeDados(t))
            return true;
        *motivo = QStringLiteral("Instrução recusada: o servidor não executa instruções do tipo %1.")
                      .arg(fb::NomeTipoInstrucao(t));
        return false;
    };
    op.exigeLinhas = selecao;
    op.guardaLinhas = selecao;
    // Rows go straight from the database's buffers into the reply's body, a piece at a time, after
    // its opening (which needs the columns, known before the first row).
    auto corpo = std::make_shared<CorpoResposta>(opcoesCorpo(gzip));
    bool aberta = false;
    // Writes the start of the reply: an empty message, then the table up to its first row.
    // `aberta` keeps it from being written twice, as both the first piece of rows and the end of
    // the method may need it.
    auto abre = [&](const QVector<ColunaTabela>& colunas, QString* e) {
        QByteArray abertura("{\"result\":[\"\",");
        AbreTabelaJson(colunas, &abertura);
        aberta = true;
        return corpo->Acrescenta(abertura, e);
    };
    QByteArray linhas;
    if (selecao) {
        op.linhasJson = &linhas;
        op.escoaJson = [&](const QVector<ColunaTabela>& colunas, QByteArray* json, QString* e) {
            const bool ok = (aberta || abre(colunas, e)) && corpo->Acrescenta(*json, e);
            json->resize(0); // keeps its capacity for the next piece
            return ok;
        };
    }
    op.maxLinhas = cfg_.linhasMax;
    op.maxBytes = cfg_.bytesMax;
    // With 5000 ms asked and 1800 spent waiting, 3200 are left for the statement. A deadline
    // already past gives 1, not zero or a negative number.
    op.tempoLimiteMs = int(qMax<qint64>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now()).count()));
    fb::Resultado r;
    const bool ok = con->Executa(args[0], op, &r, &erro);
    // Recorded before the result is looked at, so that failed statements show their type and row
    // count in the log too.
    reg->tipo = fb::NomeTipoInstrucao(r.tipo);
    reg->linhas = r.linhas;
    if (!ok) {
        // The outcome is read from the message's text, and the first match wins: a refusal that
        // also mentions a limit is still recorded as refused.
        QString resultado = QStringLiteral("erro-banco");
        if (erro.startsWith(QStringLiteral("Instrução recusada")) || erro == fb::MensagemSemTabela())
            resultado = QStringLiteral("recusada");
        else if (erro.contains(QLatin1String("Timeout")))
            resultado = QStringLiteral("timeout");
        else if (erro.contains(QLatin1String("limite de")))
            resultado = QStringLiteral("limite");
        // Rows may already have been written to `corpo`, but it is not yet part of a reply: it is
        // dropped here and the client gets a whole error message, not half a table.
        return mensagem(erro, resultado);
    }
    reg->resultado = QStringLiteral("ok");
    if (!selecao)
        return Json(protocolo::RespostaExecucao(QString(), true));
    // Adds the rows not yet passed on. When no piece was passed on, as with an empty result, the
    // opening is written here first. The four closing characters end the rows, the table, the
    // result list and the object.
    if (!((aberta || abre(r.tabela.colunas, &erro)) && corpo->Acrescenta(linhas, &erro)
            && corpo->Acrescenta("]}]}", 4, &erro) && corpo->Fecha(&erro)))
        return mensagem(erro, QStringLiteral("erro-resposta"));
    RespostaHttp resposta;
    resposta.conteudo = std::move(corpo);
    return resposta;
}

RespostaHttp Servico::chamaDiretorio(const QStringList& args, int tempoMs, bool gzip, Registro* reg)
{
    auto mensagem = [&](const QString& m, const QString& resultado) {
        reg->resultado = resultado;
        return Json(protocolo::RespostaTabela(m, nullptr));
    };
    const Relogio::time_point prazo = Relogio::now() + std::chrono::milliseconds(tempoMs);
    bool portaOk = false;
    // Just the form of the port is checked; its value is dropped.
    args[6].toInt(&portaOk);
    if (!portaOk)
        return mensagem(QStringLiteral("Argumento mporta inválido: use um número inteiro."),
            QStringLiteral("malformado"));
    static const char* const nomes[] = { "", "", "ip", "base", "usuario", "senha" };
    QString claro[6];
    // Starts at 2 because args[1] is not used for the directory; positions 2 to 5 are enciphered.
    for (int i = 2; i <= 5; ++i) {
        QString erro;
        if (!decifra(args[i], &claro[i], &erro))
            return mensagem(QStringLiteral("Dados de conexão inválidos (%1): %2").arg(nomes[i], erro),
                QStringLiteral("cifra"));
    }
    // Only this middleware's own directory: "localhost" (or the names the settings give), the
    // base of the settings, reached at the host and port of the settings (the call's port is not
    // used), and only with an account the settings list, by its password.
    if (!cfg_.nomesDiretorio.contains(claro[2].trimmed().toLower())
        || claro[3].trimmed() != cfg_.diretorioBase)
        return mensagem(
            QStringLiteral("Diretório não autorizado: este servidor só consulta o seu próprio diretório."),
            QStringLiteral("destino"));
    // The account is compared exactly as deciphered, without trimming or change of case.
    if (!cfg_.contasDiretorio.contains(claro[4]))
        return mensagem(QStringLiteral("Conta do diretório não autorizada: este servidor só consulta o"
                                       " diretório com as contas das suas configurações."),
            QStringLiteral("destino"));
    if (claro[5].isEmpty())
        return mensagem(QStringLiteral("Senha da conta do diretório ausente: a consulta exige a senha."),
            QStringLiteral("destino"));
    diretorio::DestinoMy d;
    d.host = cfg_.diretorioHost;
    d.porta = cfg_.diretorioPorta;
    d.base = cfg_.diretorioBase;
    d.usuario = claro[4];
    d.senha = claro[5];
    d.tempoConexaoMs = qMin(cfg_.tempoConexaoMs, tempoMs);
    // Pooled connections serve calls of any time-out: a hung server is given up after the
    // longest one a call may ask for.
    d.tempoLeituraMs = cfg_.tempoMaxMs;
    QString erro;
    // The key has no host or base, since all connections of this pool go to the one directory of
    // the settings. With the password's hash in it, a call with another password cannot borrow a
    // connection already open and has to log in with its own.
    const QByteArray chave = d.usuario.toUtf8() + '\n' + Sha256(d.senha.toUtf8());
    auto con = poolMy_.Pega(
        chave, [&d](QString* e) { return diretorio::ConexaoMy::Abre(d, e); }, prazo, &erro);
    if (!con)
        return mensagem(erro,
            erro.contains(QLatin1String("Timeout")) ? QStringLiteral("timeout")
                                                    : QStringLiteral("erro-conexao"));
    diretorio::OpcoesMy op;
    op.maxLinhas = cfg_.linhasMax;
    op.maxBytes = cfg_.bytesMax;
    // What the wait for a connection left of the call's time, at least 1 ms.
    op.tempoLimiteMs = int(qMax<qint64>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now()).count()));
    TabelaResultado t;
    reg->tipo = QStringLiteral("select");
    // Unlike the Firebird path, the whole table is read into memory first, so an error here comes
    // before any part of the body exists.
    if (!con->Consulta(args[0], op, &t, &erro)) {
        QString resultado = QStringLiteral("erro-banco");
        if (erro == diretorio::MensagemSomenteConsulta())
            resultado = QStringLiteral("recusada");
        else if (erro.contains(QLatin1String("Timeout")))
            resultado = QStringLiteral("timeout");
        return mensagem(erro, resultado);
    }
    reg->linhas = t.linhas.size();
    reg->resultado = QStringLiteral("ok");
    const QByteArray json = protocolo::RespostaTabela(QString(), &t);
    // Frees the rows once their JSON is ready, so that table and body are not both held while the
    // body is built.
    t = TabelaResultado();
    auto corpo = std::make_shared<CorpoResposta>(opcoesCorpo(gzip));
    // The body is attached to the reply after Fecha has succeeded; a failure in either step is
    // answered with a message instead.
    if (!corpo->Acrescenta(json, &erro) || !corpo->Fecha(&erro))
        return mensagem(erro, QStringLiteral("erro-resposta"));
    RespostaHttp resposta;
    resposta.conteudo = std::move(corpo);
    return resposta;
}

} // namespace vendas::middleware
