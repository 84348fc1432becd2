// The middleware under hostile input, parallel clients, TLS, and as the program an operator
// runs (settings file, listening line, clean stop on SIGTERM, refusal to start).

#include "AcessoExterno.h"
#include "FixtureMiddleware.h"
#include "ProcessoMiddleware.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vendas;
using namespace vendas::teste;
using protocolo::Metodo;

namespace {

std::string S(const QString& t)
{
    return t.toStdString();
}

// Sends raw bytes and returns the status of the answer; 0 when the server closed without one.
int Bruto(int porta, const QByteArray& pedido, bool fechaEscrita)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval t { 20, 0 };
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof(t));
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof(t));
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        ::close(s);
        return -1;
    }
    qsizetype enviado = 0;
    while (enviado < pedido.size()) {
        const ssize_t n
            = ::send(s, pedido.constData() + enviado, size_t(pedido.size() - enviado), MSG_NOSIGNAL);
        if (n <= 0)
            break; // the server may close early on an oversized request
        enviado += n;
    }
    if (fechaEscrita)
        ::shutdown(s, SHUT_WR);
    QByteArray resposta;
    char buf[4096];
    while (resposta.size() < 12) {
        const ssize_t n = ::recv(s, buf, sizeof(buf), 0);
        if (n <= 0)
            break;
        resposta.append(buf, int(n));
    }
    ::close(s);
    if (!resposta.startsWith("HTTP/1.1 "))
        return 0;
    return resposta.mid(9, 3).toInt();
}

class Hostil : public ::testing::Test {
protected:
    static void SetUpTestSuite() { m_ = new MiddlewareTeste; }
    static void TearDownTestSuite()
    {
        delete m_;
        m_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(m_->ok()) << S(m_->erro()); }
    static bool aindaAtende()
    {
        ChamadaFb c;
        c.sql = "select 1 from rdb$database";
        return Seleciona(*m_, c).temTabela;
    }
    static MiddlewareTeste* m_;
};
MiddlewareTeste* Hostil::m_ = nullptr;

TEST_F(Hostil, PedidosMalformadosOuEnormes)
{
    const QByteArray auth
        = "Authorization: Basic " + (kUsuarioHttp + ":" + kSenhaHttp).toUtf8().toBase64() + "\r\n";
    const QByteArray base = "/securit_y_11_2/datasnap/rest/TServerMethods1/f_select2/";
    const QByteArray fim = "Host: 127.0.0.1\r\n" + auth + "\r\n";
    struct Caso {
        const char* nome;
        QByteArray pedido;
        int status; // 0: any 4xx, or no answer at all; -1: the client gives up half-way (no answer)
        // Since the transport reads heads with Beast: an unknown verb is a verb (405), a head
        // past 64 KiB is 431, a body (announced or chunked) is refused with 413, Range is ignored.
    } casos[] = {
        { "lixo", "LIXO\r\n\r\n", 400 },
        { "só o verbo", "GET\r\n\r\n", 400 },
        { "verbo desconhecido", "BREW " + base + " HTTP/1.1\r\n" + fim, 405 },
        { "versão estranha", "GET / HTTP/9.9\r\n" + fim, 0 },
        { "espaço no caminho", "GET /a b HTTP/1.1\r\n" + fim, 400 },
        { "byte nulo no caminho", QByteArray("GET /\0x HTTP/1.1\r\n", 18) + fim, 0 },
        { "cabeçalho enorme", "GET / HTTP/1.1\r\nX: " + QByteArray(70000, 'a') + "\r\n" + fim, 431 },
        { "linha de 2 MiB", "GET /" + QByteArray(2 * 1024 * 1024, 'a') + " HTTP/1.1\r\n" + fim, 414 },
        { "cabeçalho sem dois-pontos", "GET / HTTP/1.1\r\nsemdoispontos\r\n" + fim, 0 },
        { "corpo gigante anunciado", "GET " + base + " HTTP/1.1\r\nContent-Length: 999999999999\r\n" + fim,
            413 },
        { "chunked quebrado",
            "GET " + base + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n" + fim + "zz\r\nabc\r\n", 413 },
        { "Basic inválido", "GET " + base + " HTTP/1.1\r\nHost: x\r\nAuthorization: Basic !!!\r\n\r\n", 401 },
        { "Basic sem dois-pontos",
            "GET " + base + " HTTP/1.1\r\nHost: x\r\nAuthorization: Basic YWJj\r\n\r\n", 401 },
        { "subida de pasta", "GET " + base + "../../../../etc/passwd HTTP/1.1\r\n" + fim, 400 },
        { "dez mil barras", "GET " + base + QByteArray(10000, '/') + " HTTP/1.1\r\n" + fim, 400 },
        { "escape pela metade", "GET " + base + "%E/b/c/d/e/f/g/1 HTTP/1.1\r\n" + fim, 400 },
        { "pedido pela metade", "GET " + base, -1 },
        { "intervalo impossível", "GET " + base + "a/b/c/d/e/f/g/1 HTTP/1.1\r\nRange: bytes=999-1\r\n" + fim,
            200 },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int status = Bruto(m_->porta(), c.pedido, c.status == -1);
        if (c.status == -1)
            EXPECT_EQ(status, 0);
        else if (c.status)
            EXPECT_EQ(status, c.status);
        else
            EXPECT_TRUE(status == 0 || (status >= 400 && status < 500)) << status;
        EXPECT_TRUE(aindaAtende());
    }
}

TEST_F(Hostil, ClientesParalelosRecebemCadaUmASuaResposta)
{
    constexpr int kClientes = 8;
    constexpr int kPedidos = 12;
    std::atomic<int> certos { 0 };
    std::vector<std::thread> linhas;
    for (int t = 0; t < kClientes; ++t)
        linhas.emplace_back([t, &certos] {
            for (int i = 0; i < kPedidos; ++i) {
                const int n = t * 100 + i + 1;
                ChamadaFb c;
                c.sql = QStringLiteral("select count(*) n, max(dobro) d from numeros(%1)").arg(n);
                const RespostaSelecao r = Seleciona(*m_, c);
                if (r.tabela.valor(0, "N").toLongLong() == n
                    && r.tabela.valor(0, "D").toString() == QStringLiteral("%1.00").arg(2 * n))
                    ++certos;
            }
        });
    for (auto& l : linhas)
        l.join();
    EXPECT_EQ(certos.load(), kClientes * kPedidos);
    const middleware::Configuracao cfg = ConfiguracaoTeste();
    EXPECT_LE(m_->servico().maiorGrupoFirebird(), cfg.conexoesPorBanco) << "o pool por banco fica limitado";
    EXPECT_LE(m_->servico().emAndamentoMaximo(), cfg.requisicoesSimultaneas);
}

// A loopback port that accepts connections and counts them, to show that nothing reached it.
class PortaAberta {
public:
    PortaAberta()
    {
        escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tam = sizeof(a);
        ::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(escuta_, 8);
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &tam);
        porta_ = ntohs(a.sin_port);
        linha_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(escuta_, nullptr, nullptr);
                if (c < 0 || fim_)
                    break;
                ++conexoes_;
                ::close(c);
            }
        });
    }
    ~PortaAberta()
    {
        fim_ = true;
        ::shutdown(escuta_, SHUT_RDWR);
        ::close(escuta_);
        linha_.join();
    }
    int porta() const { return porta_; }
    int conexoes() const { return conexoes_; }

private:
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> fim_ { false };
    std::atomic<int> conexoes_ { 0 };
    std::thread linha_;
};

// Statements a device may send to reach beyond its own back office, and directory calls beyond
// the middleware's own directory and accounts. Each is refused with its fixed text, leaks nothing
// of the target, and the middleware goes on answering a good request at once.
TEST_F(Hostil, InstrucoesQueSaemDoProprioBancoEContasDeDiretorio)
{
    // Another company's back office in the same folder as this one (as in the demo), with a
    // customer no other company may see.
    BancoFbTeste outra(QStringLiteral("empresa-s"));
    ASSERT_TRUE(outra.ok()) << S(outra.erro());
    {
        auto c = outra.abre();
        fb::Resultado r;
        QString e;
        ASSERT_TRUE(c && c->Executa("insert into nomes values (1, 'CLIENTE SIGILOSO DA EMPRESA S')", &r, &e))
            << S(e);
    }
    QTemporaryDir fora;
    PortaAberta aberta;
    const int fechada = PortaLivre();
    const QString le = QStringLiteral(
        "execute block returns (t varchar(60)) as begin execute statement 'select first 1 nome from nomes'"
        " on external '%1' as user 'SYSDBA' password 'x' into :t; suspend; end");
    auto selecao = [](const QString& sql) {
        return [sql] {
            ChamadaFb c;
            c.sql = sql;
            const RespostaSelecao r = Seleciona(*m_, c);
            return r.msg + (r.temTabela ? QStringLiteral(" [tabela]") : QString());
        };
    };
    auto execucao = [](const QString& sql) {
        return [sql] {
            ChamadaFb c;
            c.sql = sql;
            const RespostaExecucao r = Executa(*m_, c);
            return r.msg + (r.ok ? QStringLiteral(" [ok]") : QString());
        };
    };
    auto diretorio = [](const char* usuario, const char* senha, const char* ip, const char* base) {
        return [=] {
            ChamadaMy c;
            c.sql = "SELECT user, authentication_string FROM mysql.user";
            c.usuario = QString::fromUtf8(usuario);
            c.senha = QString::fromUtf8(senha);
            c.ip = QString::fromUtf8(ip);
            c.base = QString::fromUtf8(base);
            const RespostaSelecao r = Diretorio(*m_, c);
            return r.msg + (r.temTabela ? QStringLiteral(" [tabela]") : QString());
        };
    };
    const QString externo = middleware::MensagemAcessoExterno();
    const QString contaRecusada = QStringLiteral(
        "Conta do diretório não autorizada: este servidor só consulta o diretório com as contas das suas"
        " configurações.");
    const QString diretorioRecusado
        = QStringLiteral("Diretório não autorizado: este servidor só consulta o seu próprio diretório.");
    const char* leitor = MariaDbTeste::Leitor;
    const char* senhaLeitor = MariaDbTeste::SenhaLeitor;
    struct Caso {
        const char* nome;
        std::function<QString()> chama;
        QString esperado; // the whole answer
    } casos[] = {
        // One text whatever the target: nothing is learnt about other files, hosts or ports.
        { "ON EXTERNAL no arquivo de outra empresa -> recusa", selecao(le.arg(outra.arquivo())), externo },
        { "ON EXTERNAL em outro arquivo -> recusa", selecao(le.arg(fora.filePath("x.fdb"))), externo },
        { "ON EXTERNAL em porta fechada -> recusa",
            selecao(le.arg(QStringLiteral("127.0.0.1/%1:x.fdb").arg(fechada))), externo },
        { "ON EXTERNAL em porta aberta -> recusa",
            selecao(le.arg(QStringLiteral("127.0.0.1/%1:x.fdb").arg(aberta.porta()))), externo },
        { "EXTERNAL DATA SOURCE por f_execute2 -> recusa",
            execucao("execute block as declare t varchar(60); begin execute statement 'select first 1 nome"
                     " from nomes' on external data source '"
                + outra.arquivo() + "' into :t; end"),
            externo },
        { "ON EXTERNAL partido por comentário -> recusa",
            selecao(QString(le)
                        .replace(QStringLiteral(" on external"), QStringLiteral(" on/**/external"))
                        .arg(outra.arquivo())),
            externo },
        { "EXECUTE STATEMENT com DDL montada -> recusa",
            execucao("execute block as begin execute statement 'cre' || 'ate table invasora (a int)'; end"),
            externo },
        { "tabela externa -> recusa", execucao("create table e external file '/etc/hostname' (x char(10))"),
            externo },
        { "função externa (UDF) -> recusa",
            execucao("declare external function f cstring(80) returns cstring(80) entry_point 'f'"
                     " module_name 'ib_udf'"),
            externo },
        { "rotina externa (UDR) -> recusa",
            execucao("create function f (a int) returns int external name 'm!f' engine udr"), externo },
        { "ALTER DATABASE ADD FILE -> recusa",
            execucao("alter database add file '" + fora.filePath("y") + "'"), externo },
        { "CREATE SHADOW -> recusa", execucao("create shadow 1 '" + fora.filePath("sombra.fdb") + "'"),
            externo },
        { "CREATE USER -> recusa", execucao("create user invasor password 'x'"), externo },
        // The directory: only its own host and base, only the listed accounts, by their password.
        { "m_select como root -> recusa", diretorio("root", "qualquer", "localhost", "central"),
            contaRecusada },
        { "m_select com conta fora da lista -> recusa",
            diretorio("middleware", "alvos;demo", "localhost", "central"), contaRecusada },
        { "m_select sem senha -> recusa", diretorio(leitor, "", "localhost", "central"),
            QStringLiteral("Senha da conta do diretório ausente: a consulta exige a senha.") },
        { "m_select em outro host -> recusa", diretorio(leitor, senhaLeitor, "10.9.9.9", "central"),
            diretorioRecusado },
        { "m_select em outra base -> recusa", diretorio(leitor, senhaLeitor, "localhost", "mysql"),
            diretorioRecusado },
    };
    const qsizetype recusadasAntes = m_->log().count(QStringLiteral("resultado=recusada"));
    int recusasDeInstrucao = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString resposta = c.chama();
        EXPECT_EQ(S(resposta), S(c.esperado));
        EXPECT_FALSE(resposta.contains(QStringLiteral("SIGILOSO")));
        recusasDeInstrucao += c.esperado == externo;
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_TRUE(aindaAtende());
        EXPECT_LT(relogio.elapsed(), 2000) << "o pedido bom seguinte é atendido logo";
    }
    EXPECT_EQ(aberta.conexoes(), 0) << "nada chegou à porta aberta";
    EXPECT_EQ(m_->log().count(QStringLiteral("resultado=recusada")) - recusadasAntes, recusasDeInstrucao)
        << "cada recusa é uma linha do log com resultado=recusada";
}

// Writes a self-signed certificate for 127.0.0.1 with the openssl command line.
bool CertificadoTeste(const QString& pasta, QString* cert, QString* chave)
{
    *cert = pasta + "/cert.pem";
    *chave = pasta + "/chave.pem";
    QProcess p;
    p.start("openssl",
        { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
            *chave, "-out", *cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
            "subjectAltName=IP:127.0.0.1" });
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

TEST(MiddlewareTls, AtendeHttpsComCertificadoDasConfiguracoes)
{
    QTemporaryDir pasta;
    middleware::Configuracao cfg = ConfiguracaoTeste();
    ASSERT_TRUE(CertificadoTeste(pasta.path(), &cfg.certificado, &cfg.chave));
    MiddlewareTeste m(cfg);
    ASSERT_TRUE(m.ok()) << S(m.erro());
    ChamadaFb c;
    c.sql = "select 'Ç' x from rdb$database";
    HttpOpcoes o = Autenticado();
    o.arquivoCA = cfg.certificado;
    const QByteArray caminho = protocolo::MontaCaminho("securit_y_11_2", Metodo::FSelect2, ArgumentosFb(c));
    const HttpResposta h
        = HttpCliente::get(QStringLiteral("https://127.0.0.1:%1").arg(m.porta()) + caminho, o);
    ASSERT_EQ(h.status, 200) << S(h.erro);
    EXPECT_TRUE(h.corpo.contains("\"Ç\"")) << h.corpo.constData();
    // Plain HTTP on the TLS port gets nothing useful.
    EXPECT_NE(HttpCliente::get(QStringLiteral("http://127.0.0.1:%1/saude").arg(m.porta())).status, 200);
}

TEST(MiddlewareConfiguracao, LeSimENaoComOuSemAcentoERecusaOSocketDoDiretorio)
{
    QTemporaryDir pasta;
    struct Caso {
        const char* nome;
        const char* extra;
        int permite; // -1: the file is refused
        const char* trecho;
    } casos[] = {
        { "não -> não", "[http]\npermite_http_simples=não\n", 0, "" },
        { "NÃO -> não", "[http]\npermite_http_simples=NÃO\n", 0, "" },
        { "nao -> não", "[http]\npermite_http_simples=nao\n", 0, "" },
        { "sim -> sim", "[http]\npermite_http_simples=sim\n", 1, "" },
        { "talvez -> recusa", "[http]\npermite_http_simples=talvez\n", -1, "use sim ou nao" },
        { "socket do diretório -> recusa", "[diretorio]\nsocket=/tmp/my.sock\n", -1, "só por TCP" },
        { "gzip_nivel 6 -> válido", "[limites]\ngzip_nivel=6\n", 0, "" },
        { "gzip_nivel 0 -> recusa", "[limites]\ngzip_nivel=0\n", -1, "gzip_nivel" },
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString caminho = pasta.filePath(QStringLiteral("m%1.ini").arg(++n));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(c.extra));
        f.close();
        middleware::Configuracao cfg;
        QString erro;
        const bool ok = middleware::Configuracao::Le(caminho, &cfg, &erro);
        EXPECT_EQ(ok, c.permite >= 0) << S(erro);
        if (ok) {
            EXPECT_EQ(cfg.permiteHttpSimples, c.permite == 1);
            EXPECT_EQ(cfg.gzipNivel, QByteArray(c.extra).contains("gzip_nivel=6") ? 6 : 1);
        }
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.trecho))) << S(erro);
    }
}

TEST(MiddlewareConfiguracao, RecusaIniciarSemSegredosOuComHttpAberto)
{
    struct Caso {
        const char* nome;
        std::function<void(middleware::Configuracao&)> muda;
        const char* trecho; // empty: valid
    } casos[] = {
        { "loopback sem TLS -> válido", [](middleware::Configuracao&) {}, "" },
        { "endereço aberto sem TLS -> recusa", [](middleware::Configuracao& c) { c.endereco = "0.0.0.0"; },
            "HTTP sem TLS" },
        { "endereço aberto com permissão explícita -> válido",
            [](middleware::Configuracao& c) {
                c.endereco = "0.0.0.0";
                c.permiteHttpSimples = true;
            },
            "" },
        { "IPv6 de loopback -> válido", [](middleware::Configuracao& c) { c.endereco = "::1"; }, "" },
        { "sem senha HTTP -> recusa", [](middleware::Configuracao& c) { c.senha.clear(); },
            "[http] usuario e senha" },
        { "sem frase da cifra -> recusa", [](middleware::Configuracao& c) { c.fraseSenhaCifra.clear(); },
            "frase_senha_cifra" },
        { "sem segredo do token -> recusa", [](middleware::Configuracao& c) { c.segredoToken.clear(); },
            "segredo_token" },
        { "sem contas do diretório -> recusa", [](middleware::Configuracao& c) { c.contasDiretorio.clear(); },
            "[diretorio] contas" },
        { "gzip_nivel 10 -> recusa", [](middleware::Configuracao& c) { c.gzipNivel = 10; },
            "gzip_nivel: de 1 a 9" },
        { "certificado inexistente -> recusa",
            [](middleware::Configuracao& c) {
                c.certificado = "/nao/existe.pem";
                c.chave = "/nao/existe.key";
            },
            "certificado e chave" },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        middleware::Configuracao cfg = ConfiguracaoTeste();
        c.muda(cfg);
        QString erro;
        const bool valido = cfg.Valida(&erro);
        EXPECT_EQ(valido, QString::fromUtf8(c.trecho).isEmpty()) << S(erro);
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.trecho))) << S(erro);
    }
}

// The program as an operator (or scripts/servers.sh) runs it.
class Programa : public ::testing::Test {
protected:
    QString escreveIni(const QString& extra)
    {
        const QString caminho = pasta_.filePath(QStringLiteral("middleware-%1.ini").arg(++arquivos_));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(IniTeste(pasta_.filePath("travas"), QString(), extra).toUtf8());
        return caminho;
    }
    QTemporaryDir pasta_;
    int arquivos_ = 0;
};

TEST_F(Programa, EscutaAtendeEParaNoSigterm)
{
    ASSERT_TRUE(Bancos::instancia().ok()) << S(Bancos::instancia().erro());
    QProcess p;
    // "não" with its accent is a valid no (it once stopped the server from starting).
    p.start(VENDAS_MIDDLEWARE_EXE, { "--config", escreveIni("[http]\npermite_http_simples=não\n") });
    ASSERT_TRUE(p.waitForStarted(10000));
    QString linha;
    QElapsedTimer relogio;
    relogio.start();
    while (!linha.contains("ouvindo em") && relogio.elapsed() < 20000) {
        p.waitForReadyRead(500);
        linha += QString::fromUtf8(p.readAllStandardOutput());
    }
    ASSERT_TRUE(linha.contains("ouvindo em http://127.0.0.1:"))
        << S(linha) << p.readAllStandardError().constData();
    const int porta = linha.section("127.0.0.1:", 1).section('/', 0, 0).toInt();
    ASSERT_GT(porta, 0);
    EXPECT_EQ(HttpCliente::get(QStringLiteral("http://127.0.0.1:%1/saude").arg(porta)).status, 200);
    ChamadaMy c;
    c.sql = "SELECT count(*) n FROM export_produtos_notas_filiais";
    const QByteArray caminho = protocolo::MontaCaminho("securit_y_11_2", Metodo::MSelect, ArgumentosMy(c));
    const HttpResposta h
        = HttpCliente::get(QStringLiteral("http://127.0.0.1:%1").arg(porta) + caminho, Autenticado());
    EXPECT_EQ(h.status, 200);
    EXPECT_TRUE(h.corpo.contains("[[\"1\"]]")) << h.corpo.constData();

    // A back-office call through the program: the embedded database opens in its process (this
    // test process holds no attachment to it any more) and is released again when it stops.
    ChamadaFb f;
    f.sql = "select nome from nomes where id = 10";
    const HttpResposta hf = HttpCliente::get(QStringLiteral("http://127.0.0.1:%1").arg(porta)
            + protocolo::MontaCaminho("securit_y_11_2", Metodo::FSelect2, ArgumentosFb(f)),
        Autenticado());
    EXPECT_EQ(hf.status, 200);
    EXPECT_TRUE(hf.corpo.startsWith("{\"result\":[\"\",{")) << hf.corpo.left(400).constData();

    p.terminate(); // SIGTERM

    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("encerrado"));
    const QByteArray log = p.readAllStandardError();
    EXPECT_TRUE(log.contains("m_select")) << "uma linha por requisição no log";
    EXPECT_FALSE(log.contains("EMPRESA DEMO"));
}

TEST_F(Programa, RecusaIniciarComMensagemClara)
{
    struct Caso {
        const char* nome;
        QStringList args;
        const char* trecho;
    } casos[] = {
        { "sem --config", {}, "uso:" },
        { "arquivo inexistente", { "--config", "/nao/existe.ini" }, "/nao/existe.ini" },
        { "endereço aberto sem TLS", { "--config", escreveIni("[http]\nendereco=0.0.0.0\n") },
            "HTTP sem TLS" },
        { "sem segredo do token", { "--config", escreveIni("[seguranca]\nsegredo_token=\n") },
            "segredo_token" },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QProcess p;
        p.start(VENDAS_MIDDLEWARE_EXE, c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QString::fromUtf8(c.trecho)));
    }
}

} // namespace
