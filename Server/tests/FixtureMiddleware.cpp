/*
 * Puts an HTTP service in front of the two test databases and turns call descriptions into
 * requests and decoded replies. Bancos builds the databases once and lists the Firebird file in
 * the MariaDB directory; each MiddlewareTeste then starts its own log, service and server over
 * them. For a call, ArgumentosFb or ArgumentosMy builds the positional arguments, Chama sends them
 * in the path of a GET, and LeSelecao or Executa decodes the body. Both sides must use the same
 * kFrase and kSegredo, which ConfiguracaoTeste() hands to the service.
 */
#include "FixtureMiddleware.h"

#include "remote/CifraCredencial.h"
#include "remote/TokenRequisicao.h"

#include <QDateTime>
#include <QFile>

namespace vendas::teste {

Bancos& Bancos::instancia()
{
    // Built on the first call and destroyed at exit, which also stops the MariaDB server. A failed
    // setup is not tried again: later callers get the same object with its error.
    static Bancos b;
    return b;
}

Bancos::Bancos()
{
    // fb and my are members, so both are already built here; their error texts stay in them and
    // erro() joins the three.
    if (!fb.ok() || !my.ok())
        return;
    // Branch 1 points at the fixture's own file under the embedded host name; branch 2 names
    // another host and file, with an empty port. Both values go in with a single arg() call, so a
    // "%1" inside the path would not be replaced again.
    const QString sql
        = QStringLiteral("INSERT INTO central.ips_filiais VALUES (12, 1, 'MATRIZ', '%1', '%2', '3050',"
                         " 'N', ''), (12, 2, 'FILIAL', '10.0.0.9', '/dados/outra.fdb', '', 'N', '')")
              .arg(kHostEmbutido, fb.arquivo());
    if (!my.admin(sql, &erro_))
        return;
    // The account the middleware reads its allow-list with: ips_filiais only.
    for (const char* s : { "CREATE USER 'middleware'@'127.0.0.1' IDENTIFIED BY 'alvos;demo'",
             "GRANT SELECT ON central.ips_filiais TO 'middleware'@'127.0.0.1'" })
        if (!my.admin(QString::fromLatin1(s), &erro_))
            return;
}

bool Bancos::ok() const
{
    return fb.ok() && my.ok() && erro_.isEmpty();
}

QString Bancos::erro() const
{
    return fb.erro() + my.erro() + erro_;
}

middleware::Configuracao ConfiguracaoTeste()
{
    middleware::Configuracao c;
    c.endereco = QStringLiteral("127.0.0.1");
    // Port 0 lets the system choose; the real one comes from MiddlewareTeste::porta().
    c.porta = 0;
    c.usuario = kUsuarioHttp;
    c.senha = kSenhaHttp;
    c.fraseSenhaCifra = kFrase;
    c.segredoToken = kSegredo;
    // The same name as in the ips_filiais row of branch 1 and in the default host of ChamadaFb.
    c.hostsEmbutidos = { kHostEmbutido };
    c.conexoesPorBanco = 3;
    c.requisicoesSimultaneas = 8;
    c.diretorioHost = QStringLiteral("127.0.0.1");
    // Asking for the port builds the databases if nothing has yet, so making a configuration can
    // take as long as starting MariaDB.
    c.diretorioPorta = Bancos::instancia().my.porta();
    c.contasDiretorio = { QString::fromLatin1(MariaDbTeste::Leitor) };
    // Has to match the account that Bancos creates, password included.
    c.alvosUsuario = QStringLiteral("middleware");
    c.alvosSenha = QStringLiteral("alvos;demo");
    return c;
}

MiddlewareTeste::MiddlewareTeste(const middleware::Configuracao& cfg)
{
    if (!Bancos::instancia().ok()) {
        erro_ = Bancos::instancia().erro();
        return;
    }
    // The log is written through a second handle, opened by name in append mode; log() opens the
    // file by name again to read it.
    if (!arquivoLog_.open() || !(log_ = std::fopen(arquivoLog_.fileName().toLocal8Bit().constData(), "a"))) {
        erro_ = QStringLiteral("sem arquivo de log");
        return;
    }
    logger_ = std::make_unique<middleware::Log>(log_);
    servico_ = std::make_unique<middleware::Servico>(cfg, logger_.get());
    if (!servico_->Inicia(&erro_))
        return;
    servidor_ = std::make_unique<middleware::ServidorHttp>(cfg, servico_.get());
    // Dropped on failure so that porta() returns 0 instead of asking a server that does not
    // listen.
    if (!servidor_->Escuta(&erro_)) {
        servidor_.reset();
        return;
    }
    servidor_->RodaEmSegundoPlano();
}

MiddlewareTeste::~MiddlewareTeste()
{
    // Reverse order of construction: the server holds a pointer to the service and the service one
    // to the logger, which was given log_. The stream is closed after both are gone.
    servidor_.reset(); // stops and joins
    servico_.reset();
    if (log_)
        std::fclose(log_);
}

QString MiddlewareTeste::url(const QByteArray& caminho) const
{
    // `caminho` must bring its own leading slash.
    return QStringLiteral("http://127.0.0.1:%1").arg(porta()) + QString::fromLatin1(caminho);
}

QString MiddlewareTeste::log() const
{
    // Sees what the stream has flushed to the file by now.
    QFile f(arquivoLog_.fileName());
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

namespace {

QString SqlComToken(const QString& sql, const QDate& data, bool semToken)
{
    // The statement is encoded first; the mark and the token are then appended as they are. A
    // valid `data` gives the token of another day, an invalid one means today in UTC.
    const QString codificado = protocolo::CodificaSql(sql);
    if (semToken)
        return codificado;
    const QDate d = data.isValid() ? data : QDateTime::currentDateTimeUtc().date();
    return codificado + QLatin1String(token::Marca) + token::Calcula(d, kSegredo);
}

} // namespace

QStringList ArgumentosFb(const ChamadaFb& c)
{
    // Only a null base takes the default; an empty but non-null string is sent as an empty base.
    const QString base = c.base.isNull() ? Bancos::instancia().fb.arquivo() : c.base;
    // The order is the method's parameter order. Host, port, base, user and password are
    // enciphered; the statement is only encoded, and the timeout goes in plain text.
    return { SqlComToken(c.sql, c.dataToken, c.semToken), criptografa(c.host, kFrase),
        criptografa(c.porta, kFrase), criptografa(base, kFrase), criptografa(c.usuario, kFrase),
        criptografa(c.senha, kFrase), QString(), QString::number(c.timeout) };
}

QStringList ArgumentosMy(const ChamadaMy& c)
{
    // Unlike the Firebird call, the port goes in plain text and the token is always today's.
    return { SqlComToken(c.sql, {}, false), QString(), criptografa(c.ip, kFrase), criptografa(c.base, kFrase),
        criptografa(c.usuario, kFrase), criptografa(c.senha, kFrase), c.mporta, QString::number(c.timeout) };
}

HttpOpcoes Autenticado(const QString& usuario, const QString& senha)
{
    HttpOpcoes o;
    o.cabecalhos.append(
        { "Authorization", "Basic " + (usuario + QLatin1Char(':') + senha).toUtf8().toBase64() });
    // Well above the default 8000 ms of ChamadaFb, so the service's own timeout can be reported
    // before the client gives up.
    o.timeoutRespostaMs = 60000;
    return o;
}

HttpResposta Chama(
    const MiddlewareTeste& m, protocolo::Metodo metodo, const QStringList& args, const HttpOpcoes& opcoes)
{
    return HttpCliente::get(
        m.url(protocolo::MontaCaminho(QStringLiteral("securit_y_11_2"), metodo, args)), opcoes);
}

namespace {

RespostaSelecao LeSelecao(const HttpResposta& h)
{
    RespostaSelecao r;
    r.status = h.status;
    // Without a reply only the transport error is set. With one, the body is decoded whatever the
    // status, so error replies fill msg too.
    if (!h.respondeu())
        r.erroLeitura = h.erro;
    else
        protocolo::LeRespostaTabela(h.corpo, &r.msg, &r.tabela, &r.temTabela, &r.erroLeitura);
    return r;
}

} // namespace

RespostaSelecao Seleciona(const MiddlewareTeste& m, const ChamadaFb& c)
{
    return LeSelecao(Chama(m, protocolo::Metodo::FSelect2, ArgumentosFb(c)));
}

RespostaSelecao Diretorio(const MiddlewareTeste& m, const ChamadaMy& c)
{
    return LeSelecao(Chama(m, protocolo::Metodo::MSelect, ArgumentosMy(c)));
}

RespostaExecucao Executa(const MiddlewareTeste& m, const ChamadaFb& c)
{
    const HttpResposta h = Chama(m, protocolo::Metodo::FExecute2, ArgumentosFb(c));
    RespostaExecucao r;
    r.status = h.status;
    QString erro;
    // An unreadable body ends up in msg with the reason, its first 200 bytes and the transport
    // error, so a failed check shows what came back.
    if (!protocolo::LeRespostaExecucao(h.corpo, &r.msg, &r.ok, &erro))
        r.msg = QStringLiteral("resposta ilegível: ") + erro + QString::fromUtf8(h.corpo.left(200)) + h.erro;
    return r;
}

} // namespace vendas::teste
