// Connection set-up without the stack: the deployment values (enciphered directory values, the
// middleware's protocol), the reachability probe and its 5-second memory, the photo-address choice
// through the vendor host's two address services, and the checks of the typed provisioning values.

#include "remote/ConexaoCentral.h"

#include "app/uDMConta.h"
#include "common/Clock.h"
#include "common/Ini.h"
#include "common/QtPrinters.h"
#include "remote/CifraCredencial.h"
#include "remote/MiddlewareRoteiro.h"
#include "remote/Provisionamento.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vendas;
using namespace vendas::teste;

namespace {

// Two configuration files have to agree: the enciphered directory entries of the application's
// file must decipher to the host and port expected here and to the account that the directory's
// own file declares. Changing one file without the other, or changing the phrase without
// enciphering again, fails here.
TEST(ConfiguracaoDemo, ValoresCifradosDoDiretorioSaoOsDaContaDaPilha)
{
    Ini app, diretorio;
    QString erro;
    ASSERT_TRUE(Ini::Le(VENDAS_SOURCE_DIR "/config/vendas-demo.ini", &app, &erro)) << erro.toStdString();
    ASSERT_TRUE(Ini::Le(VENDAS_SOURCE_DIR "/config/diretorio-demo.ini", &diretorio, &erro))
        << erro.toStdString();
    const QString frase = app.valor("servidor", "frase_cifra");
    // Checks two things for each key: that it deciphers with the configured phrase, and that the
    // stored text differs from the result. A value typed into the file in the clear is caught by
    // one of them.
    auto decifra = [&](const char* chave) {
        QString v;
        EXPECT_TRUE(descriptografa(app.valor("diretorio", chave), frase, &v)) << chave;
        EXPECT_NE(app.valor("diretorio", chave), v) << chave << " must be kept enciphered";
        return v;
    };
    EXPECT_EQ(decifra("host"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(decifra("porta"), QStringLiteral("3306"));
    EXPECT_EQ(decifra("base"), diretorio.valor("app", "base"));
    EXPECT_EQ(decifra("usuario"), diretorio.valor("app", "usuario"));
    EXPECT_EQ(decifra("senha"), diretorio.valor("app", "senha"));
}

class CentralTest : public ::testing::Test {
protected:
    // The configuration is filled before the ServidorMiddleware is built, because the protocol and
    // port of its connection are settled from it at construction. Changing a value afterwards
    // requires another call, which replaces the server and renews the pointer.
    void Configura(const QString& host, const QString& protocolo, int porta)
    {
        dm.cfg.hostCentral = dm.IP_SERVIDOR = host;
        dm.cfg.protocolo = protocolo;
        dm.cfg.portaMiddleware = porta;
        dm.cfg.fraseCifra = kFraseRoteiro;
        dm.cfg.segredoToken = kSegredoRoteiro;
        dm.cfg.usuarioMiddleware = kUsuarioHttp;
        dm.cfg.senhaMiddleware = kSenhaHttp;
        auto s = std::make_unique<ServidorMiddleware>(dm);
        // dm takes ownership below; this plain pointer only gives the tests access to the concrete
        // type, and has to be taken before the move.
        servidor = s.get();
        // Replaces the gateway's wait with nothing, so pauses made through it do not slow the
        // tests.
        servidor->gateway.pausa = [](int) {};
        dm.servidor = std::move(s);
    }
    TDMConta dm;
    ServidorMiddleware* servidor = nullptr;
};

// Loopback hosts keep plain HTTP and the port they were given. For the other central hosts tried
// here, http on port 80 becomes https on 443, even for a private network address, while an
// explicit https keeps its own port, as with 8443.
TEST_F(CentralTest, ProtocoloDoHostCentralEDosOutros)
{
    struct Caso {
        const char* host;
        const char* protocolo;
        int porta;
        const char* esperado;
        int portaFinal;
    };
    for (const Caso c :
        { Caso { "127.0.0.1", "http", 8090, "http", 8090 }, Caso { "localhost", "http", 80, "http", 80 },
            Caso { "central.talvora.com.br", "http", 80, "https", 443 },
            Caso { "central.talvora.com.br", "https", 8443, "https", 8443 },
            Caso { "10.0.0.5", "http", 80, "https", 443 } }) {
        Configura(QString::fromLatin1(c.host), QString::fromLatin1(c.protocolo), c.porta);
        const ConexaoRest& r = servidor->gateway.DSRestConnection1;
        EXPECT_EQ(r.protocolo, QString::fromLatin1(c.esperado)) << c.host << " " << c.protocolo;
        EXPECT_EQ(r.porta, c.portaFinal) << c.host;
    }
    // Any other host: plain HTTP, as the endpoint rule has it.
    servidor->define_servidor(
        QStringLiteral("impressora.loja"), QStringLiteral("outro"), QStringLiteral("8080"));
    EXPECT_EQ(servidor->gateway.DSRestConnection1.protocolo, QStringLiteral("http"));
    EXPECT_EQ(servidor->gateway.DSRestConnection1.prefixo, QStringLiteral("outro"));
    EXPECT_EQ(servidor->gateway.DSRestConnection1.porta, 8080);
}

// Four values are enciphered and the password is not. The message names the failing entry but
// never quotes its content, so it can be shown on screen.
TEST_F(CentralTest, ValorDoDiretorioQueNaoDecifraEDitoSemMostrarOValor)
{
    Configura(QStringLiteral("127.0.0.1"), QStringLiteral("http"), 1);
    dm.cfg.diretorioCifrado.host = criptografa(QStringLiteral("db.central"), kFraseRoteiro);
    dm.cfg.diretorioCifrado.porta = criptografa(QStringLiteral("3306"), kFraseRoteiro);
    dm.cfg.diretorioCifrado.base = criptografa(QStringLiteral("central"), kFraseRoteiro);
    dm.cfg.diretorioCifrado.usuario = criptografa(QStringLiteral("leitor"), kFraseRoteiro);
    dm.cfg.diretorioCifrado.senha = QStringLiteral("senha-em-claro");
    EXPECT_EQ(servidor->BuscarDadosMySQL(dm),
        QStringLiteral("O valor diretorio/senha das configurações não pôde ser decifrado."));
    // The values that did decipher are kept, and the password stays empty instead of taking the
    // undecipherable text.
    EXPECT_EQ(dm.HostMy, QStringLiteral("db.central"));
    EXPECT_EQ(dm.PortMy, QStringLiteral("3306"));
    EXPECT_EQ(dm.UserMy, QStringLiteral("leitor"));
    EXPECT_EQ(dm.PassMy, QString());
    EXPECT_EQ(dm.IPMy, QStringLiteral("localhost"));
}

// A loopback port bound now and listening only when asked: refused until then.
class PortaQueAbre {
public:
    // The port is left at zero, so the system picks a free one, and getsockname tells which. The
    // socket stays bound without listening: connections are refused, and the number remains
    // reserved until the test opens it.
    PortaQueAbre()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in e {};
        e.sin_family = AF_INET;
        e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t t = sizeof e;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&e), sizeof e);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&e), &t);
        porta_ = ntohs(e.sin_port);
    }
    ~PortaQueAbre() { ::close(fd_); }
    // From here on the system completes connections and queues them by itself, so a probe in the
    // same thread succeeds before Aceita is called.
    void Abre() { ::listen(fd_, 8); }
    // Takes the connections that arrived; how many.
    int Aceita()
    {
        int n = 0;
        pollfd p { fd_, POLLIN, 0 };
        // Stops when 50 ms pass without a new connection, so counting zero takes that long and
        // never blocks.
        while (::poll(&p, 1, 50) == 1) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                break;
            ::close(c);
            ++n;
        }
        return n;
    }
    QString porta() const { return QString::number(porta_); }

private:
    int fd_ = -1;
    int porta_ = 0;
};

// The failure is stored at 10:00:00. Three seconds later it still answers without touching the
// network; six seconds later the port is tried again. Success is not stored, so the last two calls
// each make a connection.
TEST_F(CentralTest, SondaLembraAFalhaPor5SegundosEUmHostQueRespondeESondadoSempre)
{
    Configura(QStringLiteral("127.0.0.1"), QStringLiteral("http"), 1);
    const QDateTime t0(QDate(2024, 3, 1), QTime(10, 0, 0));
    PortaQueAbre porta;
    // With the clock fixed by hand, the five seconds pass without any real waiting.
    Clock::setFixed(t0);
    EXPECT_FALSE(servidor->testa_porta(dm, "127.0.0.1", porta.porta(), 1000));
    // The port accepts connections from now on, so the false result at three seconds can only come
    // from the remembered failure.
    porta.Abre();
    Clock::setFixed(t0.addSecs(3));
    EXPECT_FALSE(servidor->testa_porta(dm, "127.0.0.1", porta.porta(), 1000)) << "the failure is remembered";
    EXPECT_EQ(porta.Aceita(), 0) << "no connection attempt within the 5 seconds";
    Clock::setFixed(t0.addSecs(6));
    EXPECT_TRUE(servidor->testa_porta(dm, "127.0.0.1", porta.porta(), 1000));
    EXPECT_EQ(porta.Aceita(), 1);
    Clock::setFixed(t0.addSecs(7));
    EXPECT_TRUE(servidor->testa_porta(dm, "127.0.0.1", porta.porta(), 1000));
    EXPECT_TRUE(servidor->testa_porta(dm, "127.0.0.1", porta.porta(), 1000));
    EXPECT_EQ(porta.Aceita(), 2) << "a reachable host is probed every time";
    EXPECT_EQ(dm.ult_check, t0.addSecs(7));
    // The fixed time is shared by the whole process and would otherwise reach the tests that run
    // after this one.
    Clock::reset();
}

// The host is what remains after removing the scheme, in either letter case, the port and the
// path. A service's answer is the text after the colon, or the whole text if there is none,
// without markup or line breaks and at most 100 characters long. Status 401 is read like 200,
// while 404 gives an empty answer.
TEST(EnderecoFotos, HostDoEnderecoERespostaDosServicos)
{
    EXPECT_EQ(ServidorMiddleware::HostDoEndereco("http://fotos.empresa.com.br:8080/fotos/n/"),
        "fotos.empresa.com.br");
    EXPECT_EQ(ServidorMiddleware::HostDoEndereco("https://cdn.exemplo.com/a/b"), "cdn.exemplo.com");
    EXPECT_EQ(ServidorMiddleware::HostDoEndereco("HTTP://10.0.0.9:81"), "10.0.0.9");
    EXPECT_EQ(ServidorMiddleware::HostDoEndereco("fotos.local/x"), "fotos.local");

    EXPECT_EQ(ServidorMiddleware::LeRespostaEndereco(200, "Seu IP:189.1.2.3"), "189.1.2.3");
    EXPECT_EQ(ServidorMiddleware::LeRespostaEndereco(200, "<p>IP:\r\n189.1.2.3</p>\r\n"), "189.1.2.3");
    EXPECT_EQ(ServidorMiddleware::LeRespostaEndereco(401, "IP:189.1.2.3"), "189.1.2.3");
    EXPECT_EQ(ServidorMiddleware::LeRespostaEndereco(401, ""), "");
    EXPECT_EQ(ServidorMiddleware::LeRespostaEndereco(404, "IP:189.1.2.3"), "");
    EXPECT_EQ(ServidorMiddleware::LeRespostaEndereco(200, "sem dois pontos"), "sem dois pontos");
    EXPECT_EQ(ServidorMiddleware::LeRespostaEndereco(200, "IP:" + QByteArray(150, 'x')).size(), 100);
}

class EscolhaFotosTest : public CentralTest {
protected:
    // Two local servers stand in for the network: mw answers the directory query and site the two
    // address services. The site's address is set before Configura builds the server. IPMy and
    // UserMy are filled by hand because these tests do not run BuscarDadosMySQL, which normally
    // sets them.
    void SetUp() override
    {
        ASSERT_TRUE(mw.ativo() && site.ativo());
        dm.cfg.urlPrivacidade = site.url();
        Configura(QStringLiteral("127.0.0.1"), QStringLiteral("http"), mw.porta());
        dm.IPMy = QStringLiteral("localhost");
        dm.UserMy = QStringLiteral("leitor");
    }
    // The kept connection would hold the scripted server's thread until its keep-alive ends.
    void TearDown() override { dm.servidor->desconecta(); }
    void Diretorio(const QString& fiscal, const QString& fotos, const QString& fotosLocal)
    {
        // Names and values are matched by position. fiscal appears twice, so its value is given at
        // both places, and a null QString stands for a database NULL.
        const QStringList colunas { "empresa", "filial", "descricao", "ip", "arquivo", "porta", "fiscal",
            "ip_local", "nome", "path_fotos", "path_fotos_local", "fiscal" };
        mw.Padrao(Tabela(TabelaTexto(colunas,
            { { "12", "1", "LOJA", "fb.local", "/d/erp.fdb", "3050", fiscal, "fb.local", "EMPRESA", fotos,
                fotosLocal, fiscal } })));
    }
    MiddlewareRoteiro mw;
    HttpServidorTeste site;
};

// Both services report the same address, the device's own and that of the photo host, so the
// device is behind the company's connection and the local photo address is chosen.
TEST_F(EscolhaFotosTest, EnderecoLocalQuandoOAparelhoEstaNaRedeDaEmpresa)
{
    site.publica("/meu_ip.php", "Seu IP:200.1.1.1", "text/plain");
    site.publica("/ip_url.php", "IP:200.1.1.1", "text/plain");
    Diretorio(QString(), "http://fotos.empresa.com.br:8080/fotos/", "http://192.168.0.10/fotos/");
    EXPECT_EQ(servidor->BuscarDadosFirebird(dm, 12, 1), QString());
    EXPECT_EQ(dm.url_fotos, QStringLiteral("http://192.168.0.10/fotos/"));
    EXPECT_EQ(dm.BASE_DADOS, u'N') << "NULL fiscal";
    bool perguntou = false;
    for (const auto& p : site.pedidos())
        if (p.caminho == "/ip_url.php") {
            perguntou = true;
            // The service is asked about the bare host: port 8080 and the path of the configured
            // address must not be sent.
            EXPECT_EQ(p.alvo, "/ip_url.php?ipxx=fotos.empresa.com.br");
        }
    EXPECT_TRUE(perguntou);
}

TEST_F(EscolhaFotosTest, EnderecoDaInternetQuandoOsEnderecosDiferemESoNaPrimeiraLeitura)
{
    site.publica("/meu_ip.php", "Seu IP:177.5.5.5", "text/plain");
    site.publica("/ip_url.php", "IP:200.1.1.1", "text/plain");
    Diretorio(QStringLiteral("S"), "http://fotos.empresa.com.br/fotos/", "http://192.168.0.10/fotos/");
    EXPECT_EQ(servidor->BuscarDadosFirebird(dm, 12, 1), QString());
    EXPECT_EQ(dm.url_fotos, QStringLiteral("http://fotos.empresa.com.br/fotos/"));
    EXPECT_EQ(dm.BASE_DADOS, u'S');
    const size_t perguntas = site.pedidos().size();
    // One question to each service, the baseline for the check after the second read.
    EXPECT_EQ(perguntas, 2u);

    // A later read: the address of the back office and the names, nothing else.
    Diretorio(QStringLiteral("F"), "http://outro/", "http://outro-local/");
    EXPECT_EQ(servidor->BuscarDadosFirebird(dm, 12, 1), QString());
    // The directory now says F and offers other photo addresses, yet both values chosen by the
    // first read remain.
    EXPECT_EQ(dm.BASE_DADOS, u'S');
    EXPECT_EQ(dm.url_fotos, QStringLiteral("http://fotos.empresa.com.br/fotos/"));
    EXPECT_EQ(site.pedidos().size(), perguntas);
    EXPECT_EQ(dm.HostFB, QStringLiteral("fb.local"));
}

TEST_F(EscolhaFotosTest, ServicosQueNaoRespondemDaoRespostasIguaisEOEnderecoLocal)
{
    // Configura runs again after the clearing, so that the server is built without a service
    // address. Both questions then end in the same empty answer, which counts as equal and selects
    // the local address.
    dm.cfg.urlPrivacidade.clear();
    Configura(QStringLiteral("127.0.0.1"), QStringLiteral("http"), mw.porta());
    dm.UserMy = QStringLiteral("leitor");
    Diretorio(QStringLiteral("N"), "http://fotos.empresa.com.br/fotos/", "http://192.168.0.10/fotos/");
    EXPECT_EQ(servidor->BuscarDadosFirebird(dm, 12, 1), QString());
    EXPECT_EQ(dm.url_fotos, QStringLiteral("http://192.168.0.10/fotos/"));
}

TEST(ProvisionamentoConfere, ValoresDigitados)
{
    struct Caso {
        QString cnpj;
        int tipo;
        QString cpf;
        QString mensagem;
        Provisionamento::Campo foco;
    };
    // The checks stop at the first problem, in the order CNPJ, type, CPF. The second case differs
    // from a valid number only in its last check digit. The CPF is required for type 1 only; type
    // 0 passes with it blank, and type 2 is refused without pointing at a field.
    const Caso casos[] = {
        { "", 0, "", "CNPJ inválido", Provisionamento::Campo::Cnpj },
        { "11.222.333/0001-82", 0, "", "CNPJ inválido", Provisionamento::Campo::Cnpj },
        { "11.222.333/0001-81", 2, "", "Tipo inválido", Provisionamento::Campo::Nenhum },
        { "11.222.333/0001-81", 1, "", "CPF inválido", Provisionamento::Campo::Cpf },
        { "11.222.333/0001-81", 1, "123.456.789-00", "CPF inválido", Provisionamento::Campo::Cpf },
        { "11.222.333/0001-81", 1, "123.456.789-09", "", Provisionamento::Campo::Nenhum },
        // The company's document is checked as CPF or CNPJ, as typed documents are.
        { "123.456.789-09", 0, "", "", Provisionamento::Campo::Nenhum },
    };
    for (const Caso& c : casos) {
        Provisionamento::Dados d { c.cnpj, c.tipo, c.cpf, "U", "S" };
        const Provisionamento::Resultado r = Provisionamento::Confere(&d);
        EXPECT_EQ(r.ok, c.mensagem.isEmpty()) << c.cnpj.toStdString();
        EXPECT_EQ(r.mensagem, c.mensagem) << c.cnpj.toStdString();
        EXPECT_EQ(r.foco, c.foco) << c.cnpj.toStdString();
    }
    // Confere also changes its argument: fourteen bare digits come back with the usual CNPJ
    // punctuation, so callers should use the struct after the call and not the text as typed.
    Provisionamento::Dados d { "11222333000181", 0, "", "U", "S" };
    EXPECT_TRUE(Provisionamento::Confere(&d).ok);
    EXPECT_EQ(d.cnpj, QStringLiteral("11.222.333/0001-81"));
}

} // namespace
