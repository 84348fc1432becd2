/*
 * Gives the app its route to the back office: it deciphers the directory values, asks the central
 * directory for a branch's database address and runs statements through one gateway. A statement
 * passes from OpenFB or ExecFB to ChamaBackOffice, which finds the address if HostFB is empty, and
 * then to RepeteTimeout. Addresses and error texts are kept in the caller's TDMConta. The locking
 * methods call one another, so Trava() must be re-entrant. Simultaneas instead copies the address
 * once and gives each task its own connection, while testa_porta uses a separate lock.
 */
#include "remote/ConexaoCentral.h"

#include "app/uDMConta.h"
#include "common/Clock.h"
#include "common/HttpCliente.h"
#include "common/SqlFB.h"
#include "common/uUtil.h"
#include "remote/CifraCredencial.h"
#include "store/Db.h"

#include <QUrl>

namespace vendas {

namespace {

const QString kSemCentral = QStringLiteral("Não foi possível conectar na central.");

bool Loopback(const QString& host)
{
    QString h = host.trimmed().toLower();
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    if (h == QLatin1String("localhost") || h == QLatin1String("::1"))
        return true;
    const QStringList partes = h.split(u'.');
    if (partes.size() != 4 || partes.first() != QLatin1String("127"))
        return false;
    for (const QString& p : partes) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return false;
    }
    return true;
}

// Null gives 0, and so does text that leaves nothing to convert. The cut at 18 characters keeps
// the number within qint64, whose maximum has 19 digits.
qint64 Inteiro(const QVariant& v)
{
    if (v.isNull())
        return 0;
    return uUtil::SoNumeros(v.toString()).left(18).toLongLong();
}

} // namespace

// hostCentral_ must be set before the body runs, because define_servidor compares the host with it
// to choose the protocol.
ServidorMiddleware::ServidorMiddleware(TDMConta& dm)
    : urlSite_(dm.cfg.urlPrivacidade.trimmed())
    , hostCentral_(dm.IP_SERVIDOR.trimmed())
    , protocoloCentral_(dm.cfg.protocolo)
    , prefixo_(dm.cfg.prefixo.isEmpty() ? QString::fromLatin1(protocolo::PrefixoPadrao) : dm.cfg.prefixo)
{
    gateway.DefineSegredos(dm.cfg.segredoToken, dm.cfg.fraseCifra);
    ConexaoRest& c = gateway.DSRestConnection1;
    c.usuario = dm.cfg.usuarioMiddleware;
    c.senha = dm.cfg.senhaMiddleware;
    c.arquivoCA = dm.cfg.arquivoCA;
    c.prefixo = prefixo_;
    // The middleware's port is a deployment setting too (443 unless it says otherwise).
    define_servidor(dm.IP_SERVIDOR, QString(), QString::number(dm.cfg.portaMiddleware));
}

// Points the connection at a host. The host is always replaced, while an empty caminho or porta
// leaves the current prefix or port as it was.
void ServidorMiddleware::define_servidor(const QString& host, const QString& caminho, const QString& porta)
{
    std::lock_guard trava(Trava());
    ConexaoRest& c = gateway.DSRestConnection1;
    c.host = host.trimmed();
    if (!caminho.isEmpty())
        c.prefixo = caminho;
    if (!porta.isEmpty())
        c.porta = porta.toInt();
    if (c.host.compare(hostCentral_, Qt::CaseInsensitive) == 0) {
        // Plain HTTP to the central host only on this machine's loopback (the demo and tests);
        // anywhere else the credentials travel over TLS.
        c.protocolo = protocoloCentral_ == QLatin1String("http") && Loopback(c.host)
            ? QStringLiteral("http")
            : QStringLiteral("https");
        // The port may be left over from an earlier call, since an empty porta keeps it. With
        // https, 80 becomes 443; another port such as 8443 stays.
        if (c.protocolo == QLatin1String("https") && c.porta == 80)
            c.porta = 443;
    } else {
        c.protocolo = QStringLiteral("http");
    }
}

// Refreshes the directory address and user and puts back the configured prefix, which
// define_servidor may have replaced. Returns an empty string or the message to show.
QString ServidorMiddleware::ARRUMA_DADOS_CONEXAO(TDMConta& dm)
{
    std::lock_guard trava(Trava());
    dm.IPMy = dm.IPLocal;
    QString erro;
    if (!descriptografa(dm.cfg.diretorioCifrado.usuario, dm.cfg.fraseCifra, &dm.UserMy)) {
        // Left empty on failure, so BuscarDadosFirebird sees that the user is missing and tries
        // again.
        dm.UserMy.clear();
        erro = QStringLiteral("O usuário do diretório central (diretorio/usuario) não pôde ser decifrado.");
    }
    gateway.DSRestConnection1.prefixo = prefixo_;
    return erro;
}

// Deciphers the five directory values and loads the plain settings. One bad value does not stop
// the others: its destination is cleared and the message queued, and the first message is returned
// in the order host, porta, base, usuario, senha.
QString ServidorMiddleware::BuscarDadosMySQL(TDMConta& dm)
{
    std::lock_guard trava(Trava());
    QStringList erros;
    auto decifra = [&](const QString& cifrado, const char* chave, QString* destino) {
        if (descriptografa(cifrado, dm.cfg.fraseCifra, destino))
            return;
        destino->clear();
        erros << QStringLiteral("O valor diretorio/%1 das configurações não pôde ser decifrado.")
                     .arg(QLatin1String(chave));
    };
    decifra(dm.cfg.diretorioCifrado.host, "host", &dm.HostMy);
    decifra(dm.cfg.diretorioCifrado.porta, "porta", &dm.PortMy);
    decifra(dm.cfg.diretorioCifrado.base, "base", &dm.BaseMy);
    const QString erroUsuario = ARRUMA_DADOS_CONEXAO(dm);
    if (!erroUsuario.isEmpty())
        erros << erroUsuario;
    decifra(dm.cfg.diretorioCifrado.senha, "senha", &dm.PassMy);
    dm.IPLocal = QStringLiteral("localhost");
    // The back-office password and the middleware's credentials are plain deployment settings.
    dm.PassFB = dm.cfg.senhaBackOffice;
    gateway.DSRestConnection1.usuario = dm.cfg.usuarioMiddleware;
    gateway.DSRestConnection1.senha = dm.cfg.senhaMiddleware;
    // The second call is needed because IPMy is copied from IPLocal, which has only now become
    // "localhost". Its message is not collected again, as the first call already reported a bad
    // user.
    ARRUMA_DADOS_CONEXAO(dm);
    // value(0) gives an empty string when the list is empty, which means success.
    return erros.value(0);
}

// Builds the query for one branch. With comFiscal the column appears both before ip_local and at
// the end; without it both places are empty. The joins are inner, so a branch lacking a match in
// either joined table yields no row, which BuscarDadosFirebird treats as not online.
QString ServidorMiddleware::SqlFilial(const QVariant& empresa, const QVariant& filial, bool comFiscal)
{
    const QString fiscal = comFiscal ? QStringLiteral("a.fiscal, ") : QString();
    const QString fiscalFim = comFiscal ? QStringLiteral(", a.fiscal") : QString();
    return QStringLiteral(
        "select a.empresa, a.filial, a.descricao, a.ip, a.arquivo, a.porta, %1a.ip_local, "
        "b.nome, e.path_fotos, e.path_fotos_local%2 from ips_filiais a inner join "
        "export_produtos_notas_filiais b on (b.empresa = a.empresa and b.filial = a.filial) "
        "inner join aluguel e on (e.codigo = a.empresa) where a.empresa = %3 and a.filial = %4")
        .arg(fiscal, fiscalFim, SqlInteiro(Inteiro(empresa)), SqlInteiro(Inteiro(filial)));
}

// Reads the branch's row and stores its name and back-office address in dm. Returns an empty
// string on success. HostFB, PortFB and BaseFB are written only at the end, so a failed read
// leaves the previous address in place.
QString ServidorMiddleware::BuscarDadosFirebird(TDMConta& dm, const QVariant& empresa, const QVariant& filial)
{
    std::lock_guard trava(Trava());
    if (dm.UserMy.isEmpty())
        ARRUMA_DADOS_CONEXAO(dm);
    dm.SQLText.clear();
    dm.vErro.clear();
    dm.TimeOut = 6000;

    TabelaResultado t;
    gateway.consome_m_select(&t, SqlFilial(empresa, filial), &dm.vErro, dm.IPMy, dm.BaseMy, dm.UserMy,
        dm.PassMy, dm.PortMy.toInt(), dm.TimeOut, 60000);
    if (!dm.vErro.isEmpty())
        return dm.vErro;
    // No table, and also a table without the company's row: there is no back office to reach,
    // so the device is not online.
    if (t.colunas.isEmpty() || t.linhas.isEmpty()) {
        dm.filialLida = false;
        return kSemCentral;
    }

    const QString pathFotos = t.valor(0, QStringLiteral("path_fotos")).toString();
    // Entered while url_fotos is still blank, so later reads of the branch normally skip the
    // edition and the two web requests made for the photo address.
    if (dm.url_fotos.trimmed().isEmpty() && !pathFotos.isEmpty()) {
        // The first successful read since the program started: edition and photo address.
        dm.url_fotos = pathFotos;
        const QString fiscal = t.valor(0, QStringLiteral("fiscal")).toString();
        QString sql;
        // "S" and "F" are kept as they are; any other value, including an empty one, counts as
        // "N".
        if (fiscal == QLatin1String("S")) {
            dm.BASE_DADOS = u'S';
            sql = QStringLiteral("update configuracoes set base_dados='S' ");
        } else if (fiscal == QLatin1String("F")) {
            dm.BASE_DADOS = u'F';
            sql = QStringLiteral("update configuracoes set base_dados='F' ");
        } else {
            dm.BASE_DADOS = u'N';
            sql = QStringLiteral("update configuracoes set base_dados='N' ");
        }
        // The edition in memory is already set, so a closed local database only means that it is
        // not stored.
        if (dm.db.isOpen())
            dm.db.exec(sql);
        // Must follow the assignment of url_fotos above: this call replaces it only in one case
        // and otherwise leaves pathFotos standing.
        EscolheEnderecoFotos(dm, pathFotos, t.valor(0, QStringLiteral("path_fotos_local")).toString());
    }

    dm.NomeFilial = t.valor(0, QStringLiteral("nome")).toString();
    dm.DescricaoFilial = t.valor(0, QStringLiteral("descricao")).toString();
    dm.filialLida = true;
    dm.HostFB = t.valor(0, QStringLiteral("ip")).toString();
    dm.PortFB = t.valor(0, QStringLiteral("porta")).toString();
    dm.BaseFB = t.valor(0, QStringLiteral("arquivo")).toString();
    return {};
}

// Cuts an address down to its host. After the scheme is removed, "srv:8080/fotos" becomes
// "srv:8080" and then "srv". The slash is handled first, so a colon in the path has no effect.
// Text without any of these marks comes back trimmed.
QString ServidorMiddleware::HostDoEndereco(const QString& url)
{
    QString h = url.trimmed();
    for (const QLatin1String esquema : { QLatin1String("http://"), QLatin1String("https://") })
        if (h.startsWith(esquema, Qt::CaseInsensitive)) {
            h = h.mid(esquema.size());
            break;
        }
    const qsizetype barra = h.indexOf(u'/');
    if (barra >= 0)
        h = h.left(barra);
    const qsizetype doisPontos = h.indexOf(u':');
    if (doisPontos >= 0)
        h = h.left(doisPontos);
    return h;
}

// Extracts the address from the page's text: line breaks are dropped, then up to 100 characters
// after the first colon are kept, ending before any "<". So "IP:abc<br>" gives "abc".
QString ServidorMiddleware::LeRespostaEndereco(int status, const QByteArray& corpo)
{
    if (!(status == 200 || (status == 401 && !corpo.isEmpty())))
        return {};
    QString t = QString::fromUtf8(corpo);
    t.remove(u'\r');
    t.remove(u'\n');
    // Without a colon indexOf gives -1, and adding 1 makes the text start at 0, so it is taken
    // from the beginning.
    t = t.mid(t.indexOf(u':') + 1, 100);
    const qsizetype menor = t.indexOf(u'<');
    if (menor >= 0)
        t = t.left(menor);
    return t;
}

// Fetches one address page. No response at all gives an empty string, the same as an unusable
// status in LeRespostaEndereco.
QString ServidorMiddleware::PerguntaEndereco(const QString& url) const
{
    HttpOpcoes op;
    op.timeoutConexaoMs = 5000;
    op.timeoutRespostaMs = 10000; // 5 s to connect, then 5 s for the answer
    op.arquivoCA = gateway.DSRestConnection1.arquivoCA;
    // Shares the gateway's cancel signal, so cancelling its work covers this request too.
    op.cancelar = gateway.SinalCancelamento();
    const HttpResposta r = HttpCliente::get(url, op);
    if (!r.respondeu())
        return {};
    return LeRespostaEndereco(r.status, r.corpo);
}

// Asks the site which address this device appears under and which one the photo host has. When the
// two answers match, the local photo path replaces the one already in url_fotos.
void ServidorMiddleware::EscolheEnderecoFotos(
    TDMConta& dm, const QString& pathFotos, const QString& pathFotosLocal)
{
    QString base = urlSite_;
    // Drops trailing slashes so that the paths appended below do not get a double one.
    while (base.endsWith(u'/'))
        base.chop(1);
    const QString meuIp = PerguntaEndereco(base + QStringLiteral("/meu_ip.php"));
    // The host part comes from the directory: it travels as one encoded query value.
    const QString host = HostDoEndereco(pathFotos);
    const QString ipDasFotos = PerguntaEndereco(
        base + QStringLiteral("/ip_url.php?ipxx=") + QString::fromLatin1(QUrl::toPercentEncoding(host)));
    if (meuIp == ipDasFotos)
        dm.url_fotos = pathFotosLocal;
}

// Probes whether the port accepts a connection, but answers false at once when the last probe
// failed within 5 seconds. After a failure at 0 ms, a call at 3000 ms is refused without network
// use and one at 5001 ms probes again. A success is not reused: the next call probes anew.
bool ServidorMiddleware::testa_porta(TDMConta& dm, const QString& host, const QString& porta, int timeoutMs)
{
    const QDateTime agora = Clock::now();
    {
        std::lock_guard trava(travaSonda_);
        if (dm.ult_check.msecsTo(agora) <= 5000 && !dm.ult_result_port)
            return false;
        // Set before the probe, so the 5 seconds run from its start. The early return above does
        // not touch it, so repeated calls do not extend the wait.
        dm.ult_check = agora;
    }
    // Runs outside travaSonda_, so a slow host does not block other threads at the lock. A timeout
    // of zero or less selects the gateway's default.
    const bool alcancou = HttpCliente::testaConexao(
        host, porta.toInt(), timeoutMs > 0 ? timeoutMs : GatewayMiddleware::TimeoutPadraoMs);
    std::lock_guard trava(travaSonda_);
    dm.ult_result_port = alcancou;
    return alcancou;
}

// Reads the address from the directory only when none is known. The returned message is not passed
// on; while HostFB stays empty, the next call tries again.
void ServidorMiddleware::EnderecoBackOffice(TDMConta& dm)
{
    std::lock_guard trava(Trava());
    if (dm.HostFB.isEmpty()) {
        QVariant empresa, filial;
        dm.EmpresaFilial(&empresa, &filial);
        BuscarDadosFirebird(dm, empresa, filial);
    }
}

// Runs the call and repeats it up to three times while the message mentions a timeout, so at most
// four runs with 600 ms between them. The message decides, not the returned bool, so msg must not
// be null.
bool ServidorMiddleware::RepeteTimeout(QString* msg, const std::function<bool()>& chama)
{
    bool ok = chama();
    for (int repeticoes = 0; repeticoes < 3 && msg->toUpper().contains(QLatin1String("TIMEOUT"));
         ++repeticoes) {
        // Without this the old text could still contain "TIMEOUT" and cause a repeat after a call
        // that succeeded.
        msg->clear();
        gateway.pausa(600);
        ok = chama();
    }
    return ok;
}

// The common path of OpenFB and ExecFB. The lock is held through the repeats and their pauses, so
// statements from other threads wait for the whole sequence.
bool ServidorMiddleware::ChamaBackOffice(TDMConta& dm, QString* msg, const std::function<bool()>& chama)
{
    std::lock_guard trava(Trava());
    EnderecoBackOffice(dm);
    return RepeteTimeout(msg, chama);
}

namespace {

// A task's calls on a connection of its own, with the back office's address of the batch.
class CanalMiddleware : public CanalBackOffice {
public:
    // Plain copies of the connection values, so tasks need not read TDMConta while they run.
    struct Destino {
        QString host, porta, base, usuario, senha;
    };
    CanalMiddleware(GatewayMiddleware& g, GatewayMiddleware::Canal& canal, const Destino& d,
        const std::function<bool(QString*, const std::function<bool()>&)>& repete)
        : g_(g)
        , canal_(canal)
        , d_(d)
        , repete_(repete)
    {
    }
    bool OpenFB(TabelaResultado* tabela, QString* msg, const QString& sql, int timeoutMs) override
    {
        // Uses the same timeout rule as the direct calls; the last argument makes the gateway use
        // this task's connection instead of the common one.
        return repete_(msg, [&] {
            return g_.consome_f_select2(tabela, msg, sql, d_.host, d_.porta, d_.base, d_.usuario, d_.senha,
                timeoutMs, 60000, &canal_);
        });
    }
    bool ExecFB(QString* msg, const QString& sql, int timeoutMs, bool repetivel) override
    {
        return repete_(msg, [&] {
            return g_.consome_f_execute2(
                msg, sql, d_.host, d_.porta, d_.base, d_.usuario, d_.senha, timeoutMs, repetivel, &canal_);
        });
    }

private:
    // References only: the object must not outlive the Simultaneas call that owns what they refer
    // to.
    GatewayMiddleware& g_;
    GatewayMiddleware::Canal& canal_;
    const Destino& d_;
    const std::function<bool(QString*, const std::function<bool()>&)>& repete_;
};

} // namespace

// Runs the tasks on up to paralelas connections. This thread holds Trava() throughout, so a task
// must work through the channel it receives: calling OpenFB or ExecFB of this class from another
// thread would wait for a lock that is released only after the tasks end.
void ServidorMiddleware::Simultaneas(TDMConta& dm, int paralelas, const QVector<TarefaBackOffice>& tarefas)
{
    std::lock_guard trava(Trava());
    EnderecoBackOffice(dm);
    // The connection values as they are now: the tasks run on other threads.
    const CanalMiddleware::Destino destino { dm.HostFB, dm.PortFB, dm.BaseFB, dm.UserFB, dm.PassFB };
    // Calls RepeteTimeout directly and not ChamaBackOffice, because the latter takes Trava() and
    // the tasks would block on it.
    const std::function<bool(QString*, const std::function<bool()>&)> repete
        = [this](QString* msg, const std::function<bool()>& chama) { return RepeteTimeout(msg, chama); };
    QVector<std::function<void(GatewayMiddleware::Canal&)>> nasConexoes;
    // destino, repete and t are captured by reference. This holds only because EmParalelo finishes
    // the tasks before it returns and tarefas is not changed meanwhile.
    for (const TarefaBackOffice& t : tarefas)
        nasConexoes.append([this, &destino, &repete, &t](GatewayMiddleware::Canal& c) {
            CanalMiddleware canal(gateway, c, destino, repete);
            t(canal);
        });
    gateway.EmParalelo(paralelas, nasConexoes);
}

bool ServidorMiddleware::OpenFB(
    TDMConta& dm, TabelaResultado* tabela, QString* msg, const QString& sql, int timeoutMs)
{
    // The lambda reads the address fields when it runs, after ChamaBackOffice has filled them.
    // Passing them as values beforehand would send an empty host on the first call.
    return ChamaBackOffice(dm, msg, [&] {
        return gateway.consome_f_select2(
            tabela, msg, sql, dm.HostFB, dm.PortFB, dm.BaseFB, dm.UserFB, dm.PassFB, timeoutMs, 60000);
    });
}

bool ServidorMiddleware::ExecFB(TDMConta& dm, QString* msg, const QString& sql, int timeoutMs, bool repetivel)
{
    return ChamaBackOffice(dm, msg, [&] {
        return gateway.consome_f_execute2(
            msg, sql, dm.HostFB, dm.PortFB, dm.BaseFB, dm.UserFB, dm.PassFB, timeoutMs, repetivel);
    });
}

// Returns "S" when accepted, "N" when refused, or otherwise the error message, so callers must
// test for the two letters. A refusal sets usuarioLogin to -1 and leaves the seller outputs alone;
// an error changes none of them. Each output pointer may be null.
QString ServidorMiddleware::GetLogin(TDMConta& dm, const QString& usuario, const QString& senha,
    int tipoUsuario, int* usuarioLogin, int* vendedorId, QString* vendedorNome)
{
    std::lock_guard trava(Trava());
    dm.SQLText.clear();
    dm.vErro.clear();
    // The statement carries the password: it is not kept in SQLText.
    TabelaResultado t;
    // The bool is not used: vErro, cleared above, tells a failed call from an answer.
    OpenFB(dm, &t, &dm.vErro,
        QStringLiteral("select * from app_efetua_login(%1,%2,%3)")
            .arg(SqlTexto(usuario), SqlTexto(senha), SqlInteiro(tipoUsuario)),
        4500);
    if (!dm.vErro.isEmpty())
        return dm.vErro;
    if (t.valor(0, QStringLiteral("login")).toString() != QLatin1String("S")) {
        if (usuarioLogin)
            *usuarioLogin = -1;
        return QStringLiteral("N");
    }
    if (usuarioLogin)
        *usuarioLogin = t.valor(0, QStringLiteral("usuario_id")).toInt();
    if (vendedorId)
        *vendedorId = t.valor(0, QStringLiteral("vendedor_id")).toInt();
    if (vendedorNome)
        *vendedorNome = t.valor(0, QStringLiteral("vendedor_nome")).toString();
    return QStringLiteral("S");
}

// Does not take Trava(), so it need not wait for a statement that another thread has in progress.
void ServidorMiddleware::desconecta()
{
    gateway.desconecta();
}

} // namespace vendas
