// The gateway against real HTTP peers on 127.0.0.1: a scripted middleware (replies, messages,
// statuses and delays on demand), a port that hangs up, a closed port, a port that never
// accepts, an unknown host name and a TLS server. What goes out, the retries and pauses, the
// transport table, the lock and the cancellation.

#include "app/uDMConta.h"
#include "common/QtPrinters.h"
#include "remote/ConexaoCentral.h"
#include "remote/MiddlewareRoteiro.h"
#include "remote/UConsome_modulo_apache.h"
#include "support/EnlaceTeste.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vendas;
using namespace vendas::teste;

namespace {

// The tests use this name as data for the middleware. It is enciphered, sent and compared with
// what the peer deciphers, while the HTTP connection itself goes to the host given to Aponta.
const QString kHostFb = QStringLiteral("fb.empresa.local");
const QString kArquivoFb = QStringLiteral("/dados/ERP.FDB");

// Replaces protocol, host, port and credentials in one go. The protocol becomes plain http, so a
// test that wants TLS has to set "https" after this call; set before, it would be overwritten.
void Aponta(GatewayMiddleware& g, const QString& host, int porta)
{
    ConexaoRest& c = g.DSRestConnection1;
    c.protocolo = QStringLiteral("http");
    c.host = host;
    c.porta = porta;
    c.usuario = kUsuarioHttp;
    c.senha = kSenhaHttp;
}

// Googletest builds a new fixture object for each test, so the script, the call log, the gateway's
// kept connection and the list of pauses do not carry over from one test to the next.
class GatewayTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so a scripted middleware that did not
    // start shows as one clear failure instead of a series of misleading transport messages.
    void SetUp() override
    {
        ASSERT_TRUE(mw.ativo());
        g.DefineSegredos(kSegredoRoteiro, kFraseRoteiro);
        Aponta(g, QStringLiteral("127.0.0.1"), mw.porta());
        // The gateway's waits go through this hook. It notes the length and returns at once, so
        // the retry tests run fast and can compare the exact sequence of pauses, such as 400, 400,
        // 400, without measuring time.
        g.pausa = [this](int ms) { pausas.push_back(ms); };
    }
    // Runs f_select2 with the fixed back-office address. Of the two time-outs, conexaoMs is the
    // one that also travels to the middleware as argument 7; a test that cares about the time
    // allowed for the answer has to set leituraMs as well.
    bool Select(TabelaResultado* t, QString* msg,
        const QString& sql = QStringLiteral("select 1 from rdb$database"), int conexaoMs = 3000,
        int leituraMs = 3000)
    {
        return g.consome_f_select2(t, msg, sql, kHostFb, QStringLiteral("3050"), kArquivoFb, "SYSDBA",
            "senha-fb", conexaoMs, leituraMs);
    }
    // The directory read takes its parameters in another order than f_select2: the statement comes
    // before the message pointer, and the port is a number instead of text.
    bool Diretorio(TabelaResultado* t, QString* msg, int conexaoMs = 3000, int leituraMs = 3000)
    {
        return g.consome_m_select(t, QStringLiteral("select * from aluguel"), msg, "localhost", "central",
            "vendas_leitura", "senha-dir", 3306, conexaoMs, leituraMs);
    }

    // Declared before the gateway and so destroyed after it: members go in reverse order, and the
    // client is gone before the server it talks to.
    MiddlewareRoteiro mw;
    GatewayMiddleware g;
    std::vector<int> pausas;
};

TEST_F(GatewayTest, LeituraEnviaSqlCodificadoComTokenValoresCifradosCredenciaisEPedeGzip)
{
    // The date and the LIKE pattern are chosen to put both substituted characters into one
    // statement: "01/02/2024" travels as "01!<<!02!<<!2024" and "CAMISA%" as "CAMISA!<p<!".
    const QString sql
        = QStringLiteral("select * from pedido where data = '01/02/2024' and nome like 'CAMISA%'");
    mw.Roteiro({ Tabela(TabelaTexto({ "CODIGO", "NOME" }, { { "1", "CAMISA" }, { "2", "CAMISETA" } })) });
    TabelaResultado t;
    // Starts with old text to show that a successful f_select2 empties the message. m_select
    // behaves differently and leaves the text alone on success.
    QString msg = QStringLiteral("mensagem anterior");
    EXPECT_TRUE(Select(&t, &msg, sql, 4500, 60000));
    EXPECT_EQ(msg, QString());
    ASSERT_EQ(t.linhas.size(), 2);
    // The column came as "NOME" and is asked for as "nome", so this also holds the lookup by name
    // to ignoring case.
    EXPECT_EQ(t.valor(1, "nome").toString(), QStringLiteral("CAMISETA"));

    const auto chamadas = mw.Chamadas();
    ASSERT_EQ(chamadas.size(), 1u);
    const ChamadaRecebida& c = chamadas[0];
    EXPECT_EQ(c.metodo, QStringLiteral("f_select2"));
    EXPECT_TRUE(c.autenticado);
    EXPECT_TRUE(c.tokenValido);
    EXPECT_NE(c.aceitaEncoding.find("gzip"), std::string::npos);
    // "/" and "%" travel substituted; the middleware gets the text back whole.
    EXPECT_TRUE(c.sqlCodificado.contains(QStringLiteral("01!<<!02!<<!2024")));
    EXPECT_TRUE(c.sqlCodificado.contains(QStringLiteral("CAMISA!<p<!'")));
    EXPECT_FALSE(c.sqlCodificado.contains(u'/') || c.sqlCodificado.contains(u'%'));
    EXPECT_EQ(c.sql, sql);
    // Positions 1 to 5 of the arguments carry, in this order, host, port, database file, user and
    // password. The scripted middleware deciphers them into this list, so argument i corresponds
    // to entry i - 1.
    EXPECT_EQ(c.decifrados, (QStringList { kHostFb, "3050", kArquivoFb, "SYSDBA", "senha-fb" }));
    // The values never travel in the clear; msg_erro goes empty; the time-out is the connect one.
    for (int i = 1; i <= 5; ++i)
        EXPECT_NE(c.argumentos[i], c.decifrados[i - 1]);
    EXPECT_EQ(c.argumentos[6], QString());
    EXPECT_EQ(c.argumentos[7], QStringLiteral("4500"));
    // A call that succeeds at the first attempt must not wait at all.
    EXPECT_TRUE(pausas.empty());
}

// The enciphered connection values are made once per pass phrase: a new phrase enciphers them
// again (the middleware with the old phrase cannot read them), and going back reads again.
TEST_F(GatewayTest, ValoresCifradosUmaVezPorFraseSenha)
{
    // One table for each of the four calls. The results of Select are ignored below because the
    // test is about the arguments that arrived, and the third call is expected to carry values the
    // middleware cannot read.
    mw.Roteiro({ Tabela(TabelaTexto({ "C" }, { { "1" } })), Tabela(TabelaTexto({ "C" }, { { "1" } })),
        Tabela(TabelaTexto({ "C" }, { { "1" } })), Tabela(TabelaTexto({ "C" }, { { "1" } })) });
    TabelaResultado t;
    QString msg;
    Select(&t, &msg);
    Select(&t, &msg);
    g.DefineSegredos(kSegredoRoteiro, QStringLiteral("outra frase"));
    Select(&t, &msg);
    g.DefineSegredos(kSegredoRoteiro, kFraseRoteiro);
    Select(&t, &msg);
    const auto c = mw.Chamadas();
    ASSERT_EQ(c.size(), 4u);
    const QStringList claros { kHostFb, "3050", kArquivoFb, "SYSDBA", "senha-fb" };
    EXPECT_EQ(c[0].decifrados, claros);
    // Equal enciphered text in two calls shows that the values were kept and sent again.
    EXPECT_EQ(c[1].argumentos.mid(1, 5), c[0].argumentos.mid(1, 5)) << "os mesmos valores cifrados";
    // value() gives an empty string past the end of the list, so the check also holds when
    // deciphering with the wrong phrase yields fewer entries, where operator[] would be out of
    // range.
    EXPECT_NE(c[2].decifrados.value(4), QStringLiteral("senha-fb")) << "cifrados com a frase nova";
    EXPECT_NE(c[2].argumentos.value(5), c[0].argumentos.value(5));
    EXPECT_EQ(c[3].decifrados, claros);
}

TEST_F(GatewayTest, TabelaVaziaDaFalsoSemMensagemEMensagemDoBancoChegaInteira)
{
    const QString doBanco
        = QStringLiteral("violation of FOREIGN KEY constraint \"FK_PEDIDO\" on table \"PEDIDO\"");
    // The replies are used up in order, one for each Select below: a table without rows, a message
    // alone, and a table that comes together with a message.
    mw.Roteiro({ Tabela(TabelaTexto({ "CODIGO" }, {})), Mensagem(doBanco),
        Tabela(
            TabelaTexto({ "CODIGO" }, { { "1" } }), QStringLiteral("Não foi possível executar Instrução")) });
    TabelaResultado t;
    QString msg;
    EXPECT_FALSE(Select(&t, &msg));
    EXPECT_EQ(msg, QString()) << "an empty table is told from an error by the message";
    // The columns of an empty result are kept, so a caller can still see the shape of the table
    // when no row came.
    EXPECT_EQ(t.colunas.size(), 1);

    EXPECT_FALSE(Select(&t, &msg));
    EXPECT_EQ(msg, doBanco);

    // A table that comes with "Não foi possível executar Instrução" is dropped.
    EXPECT_FALSE(Select(&t, &msg));
    EXPECT_EQ(msg, QStringLiteral("Não foi possível executar Instrução"));
    EXPECT_TRUE(t.linhas.isEmpty());
    EXPECT_TRUE(pausas.empty());
}

// A caller that asks for it gets the rows in their JSON form over the real HTTP reply; the
// result and the dropped table of "Não foi possível executar Instrução" are as for a whole read.
TEST_F(GatewayTest, LeituraAdiadaGuardaAsLinhasNoCorpo)
{
    mw.Roteiro({ Tabela(TabelaTexto({ "CODIGO", "NOME" }, { { "1", "CAMISA" }, { "2", "CAMISETA" } })),
        Tabela(TabelaTexto({ "CODIGO" }, {})),
        Tabela(
            TabelaTexto({ "CODIGO" }, { { "1" } }), QStringLiteral("Não foi possível executar Instrução")) });
    TabelaResultado t;
    // Set once and used for the three reads. The flag is a request by the caller and has to
    // outlive the clearing of the table at the start of a read; without that, the second and third
    // reads would go back to whole rows.
    t.adiaLinhas = true;
    QString msg;
    EXPECT_TRUE(Select(&t, &msg));
    EXPECT_TRUE(t.adiaLinhas) << "the request survives the reset of the table";
    // A fatal check, because the walk over the rows below depends on the JSON being there.
    ASSERT_TRUE(t.linhasJson);
    EXPECT_TRUE(t.linhas.isEmpty());
    // In the deferred form linhas stays empty, so the number of rows has to be asked of total().
    // Using linhas.size() here would give 0 for a result of two rows.
    EXPECT_EQ(t.total(), 2);
    QStringList nomes;
    EXPECT_TRUE(ParaCadaLinha(
        t,
        [&](const QVector<QVariant>& l) {
            nomes << l.value(1).toString();
            return true;
        },
        nullptr));
    EXPECT_EQ(nomes, (QStringList { "CAMISA", "CAMISETA" }));

    EXPECT_FALSE(Select(&t, &msg)) << "an empty table";
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(t.total(), 0);

    EXPECT_FALSE(Select(&t, &msg));
    EXPECT_EQ(msg, QStringLiteral("Não foi possível executar Instrução"));
    EXPECT_EQ(t.total(), 0);
}

TEST_F(GatewayTest, SessaoExpiradaRepeteAte3VezesCom400ms)
{
    // The expiry is recognised here from a plain text 403, and further down from a message inside
    // a normal reply; both forms must lead to another attempt.
    const RespostaRoteiro expirada { 403, "The specified session has expired", 0, "text/plain" };
    mw.Roteiro({ expirada, Tabela(TabelaTexto({ "X" }, { { "1" } })) });
    TabelaResultado t;
    QString msg;
    EXPECT_TRUE(Select(&t, &msg));
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(t.linhas.size(), 1);
    EXPECT_EQ(pausas, std::vector<int> { 400 });
    EXPECT_EQ(mw.Chamadas().size(), 2u);

    pausas.clear();
    // Three expired replies use up the attempts, so the table in fourth place is never asked for.
    // The count below is 2 calls from the first part plus 3 from this one, which makes 5.
    mw.Roteiro({ expirada, expirada, expirada, Tabela(TabelaTexto({ "X" }, { { "1" } })) });
    EXPECT_FALSE(Select(&t, &msg));
    EXPECT_EQ(msg, QStringLiteral("Tente novamente, Timeout de conexão."));
    // Three attempts give three pauses, so a pause follows the last failed attempt too. Do not
    // read the number of pauses as the number of repetitions.
    EXPECT_EQ(pausas, (std::vector<int> { 400, 400, 400 }));
    EXPECT_EQ(mw.Chamadas().size(), 5u);

    // The directory read: the middleware's own message, 200 ms between attempts.
    pausas.clear();
    // A new script replaces what was left of the old one. If the unused table from above were
    // still served first, this read would succeed at once and the pause of 200 ms would not
    // appear.
    mw.Roteiro({ Mensagem("The specified session has expired"), Tabela(TabelaTexto({ "X" }, { { "1" } })) });
    msg = QStringLiteral("intacta");
    EXPECT_TRUE(Diretorio(&t, &msg));
    EXPECT_EQ(msg, QStringLiteral("intacta")) << "m_select writes the message only on a failure";
    EXPECT_EQ(pausas, std::vector<int> { 200 });
}

// ---- the transport table, row by row, for the back-office read and the directory read

enum class Alvo { Roteiro, Mudo, PortaFechada, SemResposta, HostDesconhecido };

// The peer a transport case talks to, kept alive for the case.
struct AlvoDoCaso {
    // At most one of the three pointers is set, according to the target. The object must live as
    // long as the calls do, because the gateway holds just the port number and the peer ends with
    // its owner.
    std::unique_ptr<ServidorMudo> mudo;
    std::unique_ptr<PortaFechada> fechada;
    std::unique_ptr<PortaSemResposta> semResposta;

    // Points `g` at `alvo` (the scripted middleware answers `resposta`). False when this system
    // cannot make the peer (a listen queue that accepts connections whatever its size).
    bool Prepara(Alvo alvo, const RespostaRoteiro& resposta, MiddlewareRoteiro& mw, GatewayMiddleware& g)
    {
        // The scripted target leaves the gateway pointed where SetUp put it. It uses a standing
        // reply instead of a script because the test makes several calls, with possible
        // repetitions, and all of them must meet the same answer.
        switch (alvo) {
        case Alvo::Roteiro:
            mw.Padrao(resposta);
            break;
        case Alvo::Mudo:
            mudo = std::make_unique<ServidorMudo>();
            Aponta(g, QStringLiteral("127.0.0.1"), mudo->porta());
            break;
        case Alvo::PortaFechada:
            fechada = std::make_unique<PortaFechada>();
            Aponta(g, QStringLiteral("127.0.0.1"), fechada->porta());
            break;
        case Alvo::SemResposta:
            semResposta = std::make_unique<PortaSemResposta>();
            // Checked before the gateway is pointed at the port: on a system whose full queue
            // still accepts, the case would test something else, so the caller skips it.
            if (!semResposta->funciona())
                return false;
            Aponta(g, QStringLiteral("127.0.0.1"), semResposta->porta());
            break;
        case Alvo::HostDesconhecido:
            // The top-level name "invalid" is reserved and never resolves, so the case fails at
            // the name lookup and the port is not reached.
            Aponta(g, QStringLiteral("host-inexistente.invalid"), 80);
            break;
        }
        return true;
    }
};

// One row of the transport table, run against both kinds of read. Each kind has its own message
// and pauses because the two translate some failures differently: a refused connection is put into
// Portuguese for f_select2 and left in English for m_select.
struct CasoTransporte {
    const char* nome;
    Alvo alvo;
    RespostaRoteiro resposta; // for Alvo::Roteiro
    QString fSelect; // final message of f_select2 (a prefix when it ends with "…")
    // The pauses expected, in milliseconds and in order. An empty list is a claim as well: the
    // failure must be reported without any wait.
    std::vector<int> pausasF;
    QString mSelect; // final message of m_select (prefix when it ends with "…")
    std::vector<int> pausasM;
};

// Googletest finds this overload by argument lookup and prints the name of the case when a row
// fails. Without it the output would be a dump of the bytes of the struct.
void PrintTo(const CasoTransporte& c, std::ostream* os)
{
    *os << c.nome;
}

// These three texts are spelled out instead of taken from msg_gateway, so a change of wording in
// the gateway makes the tests fail.
const QString kNaoExecutou = QStringLiteral("Não foi possível executar Instrução");
const QString kTimeout = QStringLiteral("Tente novamente, Timeout de conexão.");
const QString kIndisponivel = QStringLiteral("Tente novamente, conexão Indisponível.");

void ConfereMensagem(const QString& obtida, const QString& esperada)
{
    // The ellipsis is one UTF-16 unit, so chopped(1) removes exactly the marker. "Unable to
    // resolve host: …" then accepts any text that begins with "Unable to resolve host: ", whatever
    // detail follows it.
    if (esperada.endsWith(u'…'))
        EXPECT_TRUE(obtida.startsWith(esperada.chopped(1))) << obtida.toStdString();
    else
        EXPECT_EQ(obtida, esperada);
}

// Joins the fixture with the parameter, so SetUp runs anew for each row and no row sees the
// connection or the pauses of another.
class TabelaTransporteTest : public GatewayTest, public ::testing::WithParamInterface<CasoTransporte> { };

TEST_P(TabelaTransporteTest, MensagemEPausas)
{
    const CasoTransporte& c = GetParam();
    AlvoDoCaso alvo;
    // GTEST_SKIP returns from the test body, so nothing below runs without a peer.
    if (!alvo.Prepara(c.alvo, c.resposta, mw, g))
        GTEST_SKIP() << "este sistema aceita conexões com a fila cheia";
    TabelaResultado t;
    QString msg;
    // Both time-outs are 400 ms. That keeps the cases of silence short and stays well below the
    // 2500 ms that the slow row takes to answer.
    EXPECT_FALSE(Select(&t, &msg, QStringLiteral("select 1 from rdb$database"), 400, 400));
    ConfereMensagem(msg, c.fSelect);
    EXPECT_EQ(pausas, c.pausasF);
    EXPECT_TRUE(t.linhas.isEmpty());

    // The same peer now serves the directory read. The pauses and the message of the first read
    // are cleared so that what is compared next can come from the second alone.
    pausas.clear();
    msg.clear();
    EXPECT_FALSE(Diretorio(&t, &msg, 400, 400));
    ConfereMensagem(msg, c.mSelect);
    EXPECT_EQ(pausas, c.pausasM);
}

// The rows get no name generator, because their free text is not valid in a test name. Googletest
// numbers them from 0 in this order, so a row put in the middle shifts the numbers after it; the
// text appears in the output through PrintTo.
INSTANTIATE_TEST_SUITE_P(Linhas, TabelaTransporteTest,
    ::testing::Values(CasoTransporte { "200 whose body is not the reply -> row 1", Alvo::Roteiro,
                          { 200, "<html>erro interno</html>", 0, "text/html" }, kNaoExecutou, { 200 },
                          kNaoExecutou, { 200 } },
        CasoTransporte { "500 without the reply -> row 1", Alvo::Roteiro,
            { 500, "Internal Server Error", 0, "text/plain" }, kNaoExecutou, { 200 }, kNaoExecutou, { 200 } },
        CasoTransporte { "peer hangs up without an answer -> row 1", Alvo::Mudo, {}, kNaoExecutou, { 200 },
            kNaoExecutou, { 200 } },
        CasoTransporte { "answer slower than the read time-out -> row 2 (row 4 for the directory)",
            Alvo::Roteiro, { 200, Tabela(TabelaTexto({ "X" }, { { "1" } })).corpo, 2500 }, kTimeout, {},
            kTimeout, { 200 } },
        CasoTransporte { "connection that never opens -> row 2 (untranslated for the directory)",
            Alvo::SemResposta, {}, kTimeout, {}, QStringLiteral("Connection Timeout: …"), {} },
        CasoTransporte { "unknown host name -> row 3 (untranslated for the directory)",
            Alvo::HostDesconhecido, {}, kIndisponivel, {}, QStringLiteral("Unable to resolve host: …"), {} },
        CasoTransporte { "connection refused -> row 3 (untranslated for the directory)", Alvo::PortaFechada,
            {}, kIndisponivel, {}, QStringLiteral("Unable to resolve or reach the server: …"), {} },
        CasoTransporte { "message with (12002) -> row 4", Alvo::Roteiro,
            Mensagem("Error receiving data: (12002) The operation timed out"), kTimeout, { 200 }, kTimeout,
            { 200 } },
        CasoTransporte { "statement cancelled at its time-out -> row 2 (untranslated for the directory)",
            Alvo::Roteiro, Mensagem("Timeout: a instrução passou de 400 ms e foi cancelada."), kTimeout, {},
            QStringLiteral("Timeout: a instrução passou de 400 ms e foi cancelada."), {} },
        CasoTransporte { "middleware busy (503) -> row 2", Alvo::Roteiro,
            { 503, Mensagem("Servidor ocupado (Timeout na fila).").corpo }, kTimeout, {},
            QStringLiteral("Servidor ocupado (Timeout na fila)."), {} },
        CasoTransporte { "HTTP 401 -> no row", Alvo::Roteiro,
            { 401, "Credenciais inválidas.", 0, "text/plain" },
            QStringLiteral("Acesso ao servidor recusado (HTTP 401): Credenciais inválidas."), {},
            QStringLiteral("Acesso ao servidor recusado (HTTP 401): Credenciais inválidas."), {} },
        CasoTransporte { "HTTP 404 -> no row", Alvo::Roteiro,
            { 404, "Caminho desconhecido.", 0, "text/plain" },
            QStringLiteral("Serviço não encontrado no servidor (HTTP 404)."), {},
            QStringLiteral("Serviço não encontrado no servidor (HTTP 404)."), {} }));

// A busy middleware (503 with Retry-After, nothing ran) is asked again after growing pauses,
// within the call's read time-out; what stays busy then follows the rules above (row 2).
TEST_F(GatewayTest, OcupadoRepeteComPausasCrescentesEDepoisSegueAsRegras)
{
    // The header asks for a wait of 1 second. It raises short pauses to 1000 ms but does not
    // shorten longer ones, as the 2000 ms further down shows.
    const RespostaRoteiro ocupado { 503, Mensagem("Timeout: servidor ocupado; tente novamente.").corpo, 0,
        "application/json", { { "Retry-After", "1" } } };
    const RespostaRoteiro ocupadoTexto { 503, "servidor ocupado", 0,
        "text/plain" }; // a balancer's, no Retry-After
    const RespostaRoteiro tabela = Tabela(TabelaTexto({ "X" }, { { "1" } }));
    TabelaResultado t;
    QString msg;

    mw.Roteiro({ ocupado, ocupado, tabela });
    EXPECT_TRUE(Select(&t, &msg));
    EXPECT_EQ(msg, QString());
    // The values fit a pause that starts at 500 ms and doubles, with Retry-After as a lower limit:
    // 500 becomes 1000, then 1000 stays as it is. Together they make 2000 ms, within the read
    // time-out of 3000.
    EXPECT_EQ(pausas, (std::vector<int> { 1000, 1000 }));
    EXPECT_EQ(mw.Chamadas().size(), 3u);

    pausas.clear();
    mw.Padrao(ocupado);
    // With 8000 ms allowed, the time-out is not what ends the repetitions: 1000 + 1000 + 2000 is
    // only 4000 ms. The limit of three repetitions does.
    EXPECT_FALSE(Select(&t, &msg, QStringLiteral("select 1 from rdb$database"), 8000, 8000));
    EXPECT_EQ(msg, QStringLiteral("Tente novamente, Timeout de conexão.")) << "row 2, as before";
    EXPECT_EQ(pausas, (std::vector<int> { 1000, 1000, 2000 }));
    EXPECT_EQ(mw.Chamadas().size(), 3u + 4u) << "the first call and three repetitions";

    // A pause that would pass the read time-out is not made.
    pausas.clear();
    // The first pause of 1000 ms fits in 1500. The second would bring the sum to 2000, so the
    // gateway gives up after one.
    EXPECT_FALSE(Select(&t, &msg, QStringLiteral("select 1 from rdb$database"), 1500, 1500));
    EXPECT_EQ(pausas, std::vector<int> { 1000 });

    // Writes too (nothing ran), and the directory read.
    pausas.clear();
    // A reply without Retry-After shows the first pause at its own length, 500 ms. The write may
    // be repeated here although it is not marked repeatable, because a busy reply means that the
    // statement did not run.
    mw.Roteiro({ ocupadoTexto, Execucao(true) });
    EXPECT_TRUE(g.consome_f_execute2(&msg, QStringLiteral("update pedido set status = 2 where numero = 1"),
        kHostFb, "3050", kArquivoFb, "SYSDBA", "senha-fb", 5000))
        << msg.toStdString();
    EXPECT_EQ(pausas, std::vector<int> { 500 });
    pausas.clear();
    mw.Roteiro({ ocupado, tabela });
    EXPECT_TRUE(Diretorio(&t, &msg));
    EXPECT_EQ(pausas, std::vector<int> { 1000 });
}

TEST_F(GatewayTest, EscritaFalsaOuComMensagemDaAMensagemDoBanco)
{
    // The text has line breaks and vertical bars on purpose: it must reach the caller character
    // for character, without being trimmed, split or translated.
    const QString negado = QStringLiteral(
        "exception 1\nPROC_NEGADO| 1| 10000| M| 1| BRANCO|\nAt trigger 'BI_RESERVA_ESTOQUE'");
    // The third reply says false and gives no message. A caller must therefore go by the returned
    // value; the text of the message is not checked for that case.
    mw.Roteiro({ Execucao(true), Execucao(false, negado), Execucao(false) });
    QString msg;
    const auto exec = [&] {
        return g.consome_f_execute2(&msg, QStringLiteral("update pedido set status = 2 where numero = 1"),
            kHostFb, "3050", kArquivoFb, "SYSDBA", "senha-fb", 5000);
    };
    EXPECT_TRUE(exec());
    EXPECT_EQ(msg, QString());
    EXPECT_FALSE(exec());
    EXPECT_EQ(msg, negado) << "no row of the table matches the back office's own text";
    EXPECT_FALSE(exec()) << "false from the middleware is a failure, even without a message";
    const auto chamadas = mw.Chamadas();
    ASSERT_EQ(chamadas.size(), 3u);
    EXPECT_EQ(chamadas[0].metodo, QStringLiteral("f_execute2"));
    // A write has a single time-out, and it travels in the same position as the connect time-out
    // of a read.
    EXPECT_EQ(chamadas[0].argumentos[7], QStringLiteral("5000"));
}

// A write's failure passes through the same transport table as a read's.
struct CasoEscrita {
    // One row for a write. The message goes through ConfereMensagem, so a trailing "…" would mean
    // a prefix here too.
    const char* nome;
    Alvo alvo;
    RespostaRoteiro resposta; // for Alvo::Roteiro
    QString mensagem;
    std::vector<int> pausas;
};

void PrintTo(const CasoEscrita& c, std::ostream* os)
{
    *os << c.nome;
}

class TransporteEscritaTest : public GatewayTest, public ::testing::WithParamInterface<CasoEscrita> { };

// Runs each row once through f_execute2. The single time-out of 400 ms has to cover both a
// connection that never opens and an answer that takes 2500 ms.
TEST_P(TransporteEscritaTest, MensagemTraduzida)
{
    const CasoEscrita& c = GetParam();
    AlvoDoCaso alvo;
    if (!alvo.Prepara(c.alvo, c.resposta, mw, g))
        GTEST_SKIP() << "este sistema aceita conexões com a fila cheia";
    QString msg;
    EXPECT_FALSE(g.consome_f_execute2(
        &msg, QStringLiteral("update pedido set status = 2"), kHostFb, "3050", kArquivoFb, "u", "s", 400));
    ConfereMensagem(msg, c.mensagem);
    EXPECT_EQ(pausas, c.pausas);
}

// A pause of 200 ms in a row does not prove that the statement was sent twice. A peer that hangs
// up gives that pause here, while QuedaTest counts one exchange for a cut write that is not marked
// repeatable.
INSTANTIATE_TEST_SUITE_P(Linhas, TransporteEscritaTest,
    ::testing::Values(
        CasoEscrita { "peer hangs up without an answer -> row 1", Alvo::Mudo, {}, kNaoExecutou, { 200 } },
        CasoEscrita { "500 without the reply -> row 1", Alvo::Roteiro,
            { 500, "Internal Server Error", 0, "text/plain" }, kNaoExecutou, { 200 } },
        CasoEscrita { "answer slower than the time-out -> row 2", Alvo::Roteiro,
            { 200, Execucao(true).corpo, 2500 }, kTimeout, {} },
        CasoEscrita { "connection that never opens -> row 2", Alvo::SemResposta, {}, kTimeout, {} },
        CasoEscrita { "unknown host name -> row 3", Alvo::HostDesconhecido, {}, kIndisponivel, {} },
        CasoEscrita {
            "connection refused (the middleware gone) -> row 3", Alvo::PortaFechada, {}, kIndisponivel, {} },
        CasoEscrita { "message with (12002) -> row 4", Alvo::Roteiro,
            Execucao(false, "Error receiving data: (12002) The operation timed out"), kTimeout, { 200 } },
        CasoEscrita { "statement cancelled at its time-out -> row 2", Alvo::Roteiro,
            Execucao(false, "Timeout: a instrução passou de 400 ms e foi cancelada."), kTimeout, {} },
        CasoEscrita { "middleware busy (503) -> row 2", Alvo::Roteiro,
            { 503, Execucao(false, "Servidor ocupado (Timeout na fila).").corpo }, kTimeout, {} },
        CasoEscrita { "HTTP 401 -> no row, already in Portuguese", Alvo::Roteiro,
            { 401, "Credenciais inválidas.", 0, "text/plain" },
            QStringLiteral("Acesso ao servidor recusado (HTTP 401): Credenciais inválidas."), {} }));

TEST_F(GatewayTest, ChamadasNuncaSeSobrepoem)
{
    // The delay of 250 ms makes the test mean something: three threads started together would
    // surely meet inside the middleware if the gateway did not hold them in line.
    mw.Padrao({ 200, Tabela(TabelaTexto({ "X" }, { { "1" } })).corpo, 250 });
    // A plain array gives each thread an object of its own to write. A std::vector<bool> packs its
    // bits together, and writes from several threads to neighbouring elements would race.
    bool ok[3] = {};
    std::vector<std::thread> linhas;
    // Each thread refers to one array element, and the table and message are local to it. The
    // results are read after the joins, so they need no lock.
    for (bool& r : ok)
        linhas.emplace_back([this, &r] {
            TabelaResultado t;
            QString msg;
            r = Select(&t, &msg);
        });
    for (auto& l : linhas)
        l.join();
    EXPECT_TRUE(ok[0] && ok[1] && ok[2]);
    EXPECT_EQ(mw.Chamadas().size(), 3u);
    // The count is taken at the middleware, so it shows that the calls were really one after the
    // other, whatever the order in which the threads got the lock.
    EXPECT_EQ(mw.MaximoSimultaneas(), 1);
}

TEST_F(GatewayTest, CancelarInterrompeAChamadaEmCursoEAsSeguintes)
{
    // The pauses are of no interest here, so the recording hook from SetUp is replaced by one that
    // does nothing.
    g.pausa = [](int) {};
    // The numbers are chosen so that cancelling alone explains a quick return: the answer takes
    // 8000 ms, both time-outs are 10000, the cancellation comes at about 200, and the call must be
    // back in less than 6000.
    mw.Padrao({ 200, Tabela(TabelaTexto({ "X" }, { { "1" } })).corpo, 8000 });
    QElapsedTimer relogio;
    relogio.start();
    std::thread cancela([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        g.Cancela();
    });
    TabelaResultado t;
    QString msg;
    EXPECT_FALSE(Select(&t, &msg, QStringLiteral("select 1 from rdb$database"), 10000, 10000));
    cancela.join();
    EXPECT_EQ(msg, QStringLiteral("Operação cancelada."));
    EXPECT_LT(relogio.elapsed(), 6000);
    // Cancelling lasts. The next call on the same gateway also fails, and the unchanged count
    // shows that it did not get as far as the network.
    const size_t feitas = mw.Chamadas().size();
    EXPECT_FALSE(Select(&t, &msg));
    EXPECT_EQ(mw.Chamadas().size(), feitas) << "nothing is sent once cancelled";
}

// ---- TLS: the certificate is always verified

// A self-signed certificate for 127.0.0.1 and its key, written as PEM files.
bool CriaCertificado(const QString& certificado, const QString& chave)
{
    EVP_PKEY* k = EVP_EC_gen("P-256");
    X509* x = X509_new();
    bool ok = k && x;
    if (ok) {
        // The field counts from zero, so 2 means X.509 version 3, the version that may carry the
        // extensions added below.
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        // Validity begins a minute in the past, so a small difference between clocks does not make
        // the certificate "not yet valid", and ends an hour from now.
        X509_gmtime_adj(X509_getm_notBefore(x), -60);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600);
        X509_set_pubkey(x, k);
        // This pointer belongs to the certificate. The entry added through it changes the
        // certificate directly, and the name must not be freed here.
        X509_NAME* n = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(
            n, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, and the key that signs is the certificate's own:
        // that makes it self-signed, and lets the same file serve later as the CA.
        X509_set_issuer_name(x, n);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        // The client compares an IP address with the alternative names of type IP, so the common
        // name alone would not do. CA:TRUE lets the certificate act as the issuer when it is given
        // as the CA file.
        for (const auto& [nid, valor] : { std::pair { NID_subject_alt_name, "IP:127.0.0.1" },
                 std::pair { NID_basic_constraints, "critical,CA:TRUE" } }) {
            X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
            // X509_add_ext stores a copy, so the extension is freed in each round whether it was
            // added or not. The free function accepts null, which covers an extension that could
            // not be made.
            ok = ok && e && X509_add_ext(x, e, -1) == 1;
            X509_EXTENSION_free(e);
        }
        // Signing comes last, because the signature covers the fields and extensions set above; a
        // change after it would make the certificate fail verification. The function returns the
        // length of the signature, or 0 on failure.
        ok = ok && X509_sign(x, k, EVP_sha256()) > 0;
    }
    if (ok) {
        BIO* c = BIO_new_file(certificado.toLocal8Bit().constData(), "w");
        BIO* p = BIO_new_file(chave.toLocal8Bit().constData(), "w");
        // The null cipher and pass phrase write the key unencrypted, so the server can load it
        // without asking for a password.
        ok = c && p && PEM_write_bio_X509(c, x) == 1
            && PEM_write_bio_PrivateKey(p, k, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        // Freeing a BIO closes its file and writes out what is still buffered. It has to happen
        // before the server opens the two paths.
        BIO_free(c);
        BIO_free(p);
    }
    X509_free(x);
    EVP_PKEY_free(k);
    return ok;
}

TEST(GatewayTls, CertificadoNaoConfiavelERecusadoEAceitoComOArquivoDeCA)
{
    QTemporaryDir dir;
    const QString cert = dir.filePath("servidor.pem");
    const QString chave = dir.filePath("chave.pem");
    ASSERT_TRUE(CriaCertificado(cert, chave));
    httplib::SSLServer servidor(cert.toLocal8Bit().constData(), chave.toLocal8Bit().constData());
    ASSERT_TRUE(servidor.is_valid());
    // The pattern takes the method name and its arguments as a wildcard, so any call on this path
    // gets the same one-row table.
    servidor.Get(R"(/securit_y_11_2/datasnap/rest/TServerMethods1/.*)",
        [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                Tabela(TabelaTexto({ "X" }, { { "1" } })).corpo.toStdString(), "application/json");
        });
    // The system picks a free port. Binding before the thread starts makes the number known here
    // at once.
    const int porta = servidor.bind_to_any_port("127.0.0.1");
    ASSERT_GT(porta, 0);
    std::thread linha([&] { servidor.listen_after_bind(); });
    // The listening loop must be running before the first request and before stop(), which has an
    // effect on a running server only.
    while (!servidor.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    GatewayMiddleware g;
    g.DefineSegredos(kSegredoRoteiro, kFraseRoteiro);
    g.pausa = [](int) {};
    Aponta(g, QStringLiteral("127.0.0.1"), porta);
    // After Aponta, which sets the protocol to http.
    g.DSRestConnection1.protocolo = QStringLiteral("https");
    TabelaResultado t;
    QString msg;
    auto select = [&] {
        return g.consome_f_select2(
            &t, &msg, "select 1 from rdb$database", kHostFb, "3050", kArquivoFb, "u", "s", 3000, 3000);
    };
    // No CA file is set yet, and a self-signed certificate is in no system store, so verification
    // must fail and the message must name the certificate as the cause.
    EXPECT_FALSE(select());
    EXPECT_EQ(msg,
        QStringLiteral("Conexão segura recusada: o certificado do servidor não pôde ser verificado. "
                       "Verifique a data e a hora do aparelho."));

    // Trust comes from the file alone: server, address and certificate are the same as in the
    // refused call. Dropping the connection next makes the following call do a new handshake, in
    // which the new setting counts.
    g.DSRestConnection1.arquivoCA = cert;
    g.desconecta();
    EXPECT_TRUE(select()) << msg.toStdString();
    g.desconecta(); // the kept connection would hold the server's thread
    servidor.stop();
    linha.join();
}

// ---- A dropped connection: reads are made again on a new one, statements only when marked
// safe to send twice

// A reply of some kilobytes that the link can cut in the middle.
TabelaResultado TabelaGrande()
{
    QList<QStringList> linhas;
    // The text differs from row to row and looks random, so it compresses poorly. Three hundred
    // similar rows could shrink under the 1000 bytes at which the link cuts, and then no cut would
    // fall inside the answer. QuedaTest checks for the same 300.
    for (int i = 0; i < 300; ++i)
        linhas.append({ QString::number(i), QString::number(qHash(i) * 2654435761u, 16).repeated(3) });
    return TabelaTexto({ "N", "TEXTO" }, linhas);
}

// The name becomes part of the test name, so it may hold letters, digits and underscores but no
// spaces.
struct CasoQueda {
    const char* nome;
    const char* metodo; // f_select2, m_select, f_execute2
    int cortes; // connections the link resets (0: every one)
    bool sucesso;
    int requisicoes; // HTTP exchanges made
    bool repetivel = false; // f_execute2 marked safe to send twice
};

class QuedaTest : public GatewayTest, public ::testing::WithParamInterface<CasoQueda> { };

TEST_P(QuedaTest, ConexaoDerrubadaNoMeioDaRespostaRepeteLeituraEEscritaRepetivel)
{
    const CasoQueda k = GetParam();
    const bool escrita = QLatin1String(k.metodo) == QLatin1String("f_execute2");
    mw.Padrao(escrita ? Execucao(true) : Tabela(TabelaGrande()));
    // The link resets the connection after 1000 bytes of the answer: in its headers for a
    // statement's short answer, in the middle of the table for a read.
    EnlaceTeste enlace(QStringLiteral(VENDAS_ENLACE), mw.porta(),
        { QStringLiteral("--falha-bytes"), escrita ? QStringLiteral("100") : QStringLiteral("1000"),
            QStringLiteral("--falha-vezes"), QString::number(k.cortes) });
    ASSERT_GT(enlace.porta(), 0);
    // The gateway talks to the link and the link to the middleware, so the middleware still sees
    // whole requests even when their answers are cut on the way back.
    Aponta(g, QStringLiteral("127.0.0.1"), enlace.porta());
    TabelaResultado t;
    QString msg;
    bool ok = false;
    if (escrita)
        ok = g.consome_f_execute2(&msg, QStringLiteral("update pedido set status = 2"), kHostFb, "3050",
            kArquivoFb, "SYSDBA", "s", 5000, k.repetivel);
    else if (QLatin1String(k.metodo) == QLatin1String("m_select"))
        ok = Diretorio(&t, &msg);
    else
        ok = Select(&t, &msg);
    EXPECT_EQ(ok, k.sucesso) << msg.toStdString();
    // The same number is checked on both sides: what the gateway says it sent and what the
    // middleware received. A repetition made silently below the gateway would raise the second
    // count alone.
    EXPECT_EQ(g.Requisicoes(), k.requisicoes);
    EXPECT_EQ(int(mw.Chamadas().size()), k.requisicoes);
    if (k.sucesso) {
        EXPECT_EQ(msg, QString());
        if (!escrita) {
            EXPECT_EQ(t.total(), 300);
        }
    } else {
        // A statement's failure, like a read's, goes through the transport table.
        EXPECT_EQ(msg, msg_gateway::NaoExecutou);
    }
}

// Reads get up to three exchanges and repeatable statements up to two. One cut read takes 2, two
// cuts take 3, and a link that always cuts ends at 3 with a failure. A statement that is not
// repeatable stops at 1 even though a second try would pass.
INSTANTIATE_TEST_SUITE_P(Gateway, QuedaTest,
    ::testing::Values(CasoQueda { "leitura_cortada_uma_vez_repete_e_le", "f_select2", 1, true, 2 },
        CasoQueda { "diretorio_cortado_duas_vezes_repete_e_le", "m_select", 2, true, 3 },
        CasoQueda { "leitura_sempre_cortada_desiste_na_terceira", "f_select2", 0, false, 3 },
        CasoQueda { "escrita_cortada_nao_repete", "f_execute2", 1, false, 1 },
        CasoQueda { "escrita_repetivel_cortada_uma_vez_repete_uma_vez", "f_execute2", 1, true, 2, true },
        CasoQueda { "escrita_repetivel_sempre_cortada_desiste_na_segunda", "f_execute2", 0, false, 2, true }),
    [](const auto& i) { return std::string(i.param.nome); });

// A server on loopback that answers the requests of a connection, except the second request it
// receives: that one it reads whole and then resets its connection without a byte of answer, as a
// link that drops while the back office runs the statement.
class ServidorCortaSegundo {
public:
    // The reply is built once, with a Content-Length equal to the size of the body. The connection
    // stays open after it, so the length is how the client knows where the answer ends.
    explicit ServidorCortaSegundo(const QByteArray& corpo)
        : resposta_("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + std::to_string(corpo.size()) + "\r\n\r\n" + corpo.toStdString())
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The structure is zeroed, so the port is 0 and the system picks a free one. getsockname
        // then writes the chosen address back into it.
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        // If any of the three calls fails, porta_ keeps its 0, and the test stops at its check for
        // a port above 0.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) == 0 && ::listen(fd_, 8) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            porta_ = ntohs(a.sin_port);
        // Started at the end of the constructor, when the socket, the port and the counter are all
        // ready for the thread.
        linha_ = std::thread([this] { Atende(); });
    }
    ~ServidorCortaSegundo()
    {
        ::shutdown(fd_, SHUT_RDWR); // ends the wait in accept
        // The join comes before the close, so the descriptor is not released while the thread may
        // still use it. It also waits for the connection being served, so the client has to
        // disconnect first or this would block.
        linha_.join();
        ::close(fd_);
    }
    int porta() const { return porta_; }
    int pedidos() const { return pedidos_; }

private:
    // Serves one connection at a time: the inner loop answers requests until the client closes,
    // and only then does the outer loop accept the next one.
    void Atende()
    {
        for (;;) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            // Belongs to the connection and not to the request, because one recv may bring part of
            // a request or the end of one and the start of another.
            std::string lido;
            char b[4096];
            for (;;) {
                // A request is taken as complete at the blank line after its headers. No body is
                // looked for, so a client that sent one would have it read as the start of the
                // next request.
                const auto fim = lido.find("\r\n\r\n");
                if (fim == std::string::npos) {
                    const ssize_t k = ::recv(c, b, sizeof b, 0);
                    // Zero means that the client closed and a negative value is an error; both end
                    // this connection, not the server.
                    if (k <= 0)
                        break;
                    lido.append(b, size_t(k));
                    continue;
                }
                // Removes just the request found. Bytes already received after it stay for the
                // next round.
                lido.erase(0, fim + 4);
                // The count runs across connections, so the reset happens once. A statement sent
                // again on a new connection is the third request and gets a normal answer.
                if (++pedidos_ == 2) {
                    const linger l { 1, 0 }; // close sends a reset
                    ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                    // Leaves before the send below, so the client has delivered its whole request
                    // and sees the reset without a byte of answer.
                    break;
                }
                ::send(c, resposta_.data(), resposta_.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }

    std::string resposta_;
    int fd_ = -1;
    int porta_ = 0;
    // Atomic because the test thread reads it while the server thread counts.
    std::atomic<int> pedidos_ { 0 };
    std::thread linha_;
};

// The kept connection of a statement is reset after its whole request went out and before any
// byte of its answer: the back office got the statement and may still be running it. libcurl
// would send it again on a new connection by itself; the gateway sends it again only when it is
// marked repeatable.
class QuedaAntesDaRespostaTest : public GatewayTest, public ::testing::WithParamInterface<bool> { };

TEST_P(QuedaAntesDaRespostaTest, EscritaSoEReenviadaQuandoRepetivel)
{
    const bool repetivel = GetParam();
    ServidorCortaSegundo servidor(Execucao(true).corpo);
    ASSERT_GT(servidor.porta(), 0);
    Aponta(g, QStringLiteral("127.0.0.1"), servidor.porta());
    QString msg;
    auto escreve = [&] {
        return g.consome_f_execute2(&msg, QStringLiteral("update pedido set status = 2"), kHostFb, "3050",
            kArquivoFb, "SYSDBA", "s", 5000, repetivel);
    };
    // The first statement must succeed to leave an open connection behind. The second one then
    // goes out on it, which is the situation under test: a kept connection that dies after the
    // request.
    ASSERT_TRUE(escreve()) << msg.toStdString();
    EXPECT_EQ(escreve(), repetivel) << msg.toStdString();
    EXPECT_EQ(msg, repetivel ? QString() : msg_gateway::NaoExecutou);
    g.desconecta(); // the server serves one connection at a time
    // One answered request and one reset make 2; the repetition, when allowed, makes 3. Server and
    // gateway must agree, since a resend by libcurl itself would show at the server and not in the
    // gateway's own count.
    EXPECT_EQ(servidor.pedidos(), repetivel ? 3 : 2);
    EXPECT_EQ(g.Requisicoes(), repetivel ? 3 : 2);
}

// Bool() runs the test with false and then with true, and the function turns the value into a
// readable ending for the test name.
INSTANTIATE_TEST_SUITE_P(Gateway, QuedaAntesDaRespostaTest, ::testing::Bool(),
    [](const auto& i) { return std::string(i.param ? "repetivel" : "nao_repetivel"); });

// ---- Reads at once, each on a connection of its own

TEST_F(GatewayTest, EmParaleloLeAoMesmoTempoCadaUmaComSuasRegras)
{
    // At 300 ms for each answer the first four reads are still open together, so the peak measured
    // below shows the real number of lanes.
    mw.Padrao({ 200, Tabela(TabelaTexto({ "X" }, { { "1" } })).corpo, 300 });
    QVector<std::function<void(GatewayMiddleware::Canal&)>> tarefas;
    struct Saida {
        bool ok = false;
        QString msg;
        TabelaResultado t;
    };
    // Sized before the tasks are made and not resized while they run. Each task writes only the
    // element of its own index, so the results need no lock.
    std::vector<Saida> saidas(6);
    // The index is captured by value because the task runs after the loop has moved on. With a
    // reference, the tasks would read a variable that no longer exists.
    for (int i = 0; i < 6; ++i)
        tarefas.append([&, i](GatewayMiddleware::Canal& canal) {
            saidas[std::size_t(i)].ok = g.consome_f_select2(&saidas[std::size_t(i)].t,
                &saidas[std::size_t(i)].msg, QStringLiteral("select %1 from rdb$database").arg(i), kHostFb,
                "3050", kArquivoFb, "SYSDBA", "senha-fb", 3000, 3000, &canal);
        });
    // Returns when all tasks have ended, which is why the results can be read right below. Six
    // tasks on four lanes mean that two lanes or more are used again.
    g.EmParalelo(4, tarefas);
    for (const Saida& s : saidas) {
        EXPECT_TRUE(s.ok) << s.msg.toStdString();
        EXPECT_EQ(s.t.total(), 1);
    }
    EXPECT_EQ(mw.MaximoSimultaneas(), 4);
    QStringList sqls;
    for (const ChamadaRecebida& c : mw.Chamadas())
        sqls << c.sql;
    // The order of arrival is not fixed, so the statements are sorted first. The indexes have one
    // digit, so text order and number order agree.
    sqls.sort();
    EXPECT_EQ(sqls.size(), 6);
    EXPECT_EQ(sqls.first(), QStringLiteral("select 0 from rdb$database"));
    EXPECT_EQ(sqls.last(), QStringLiteral("select 5 from rdb$database"));

    // Each read keeps the rules of any other: a session that expired is tried again.
    mw.Roteiro({ { 403, "The specified session has expired", 0, "text/plain" } });
    // The scripted reply is served first and the standing one afterwards: the first attempt meets
    // the expired session and the second, after 400 ms, gets the table.
    mw.Padrao(Tabela(TabelaTexto({ "X" }, { { "1" } })));
    saidas.assign(1, {});
    // Keeps the first task, which looks up its result by index when it runs and so finds the fresh
    // element assigned above.
    tarefas.resize(1);
    g.EmParalelo(4, tarefas);
    EXPECT_TRUE(saidas[0].ok) << saidas[0].msg.toStdString();
    EXPECT_EQ(pausas, std::vector<int> { 400 });
}

// Statements too: each on its channel, at once, with the attempts and translation of any write.
TEST_F(GatewayTest, EmParaleloEscreveAoMesmoTempoCadaUmaComSuasRegras)
{
    // Same arrangement as for the reads: 300 ms keeps the first four statements open together.
    mw.Padrao({ 200, Execucao(true).corpo, 300 });
    struct Saida {
        bool ok = false;
        QString msg;
    };
    std::vector<Saida> saidas(6);
    QVector<std::function<void(GatewayMiddleware::Canal&)>> tarefas;
    for (int i = 0; i < 6; ++i)
        tarefas.append([&, i](GatewayMiddleware::Canal& canal) {
            Saida& s = saidas[std::size_t(i)];
            // The channel given to the task has to be passed on. It is what puts the call on a
            // connection of its own, instead of in line with the gateway's ordinary calls.
            s.ok = g.consome_f_execute2(&s.msg, QStringLiteral("update pedido set status = %1").arg(i),
                kHostFb, "3050", kArquivoFb, "SYSDBA", "senha-fb", 5000, false, &canal);
        });
    g.EmParalelo(4, tarefas);
    for (const Saida& s : saidas)
        EXPECT_TRUE(s.ok) << s.msg.toStdString();
    EXPECT_EQ(mw.MaximoSimultaneas(), 4);
    QStringList sqls;
    for (const ChamadaRecebida& c : mw.Chamadas()) {
        EXPECT_EQ(c.metodo, QStringLiteral("f_execute2"));
        sqls << c.sql;
    }
    sqls.sort();
    EXPECT_EQ(sqls.size(), 6);
    EXPECT_EQ(sqls.first(), QStringLiteral("update pedido set status = 0"));
    EXPECT_EQ(sqls.last(), QStringLiteral("update pedido set status = 5"));

    // The back office's refusal comes whole; a time-out reads as the table says; an expired
    // session is tried again.
    const QString negado = QStringLiteral("exception 1\nPROC_NEGADO| 1| 10000| M| 1| BRANCO|");
    mw.Roteiro({ Execucao(false, negado), Execucao(false, "Timeout: a instrução passou de 5000 ms"),
        { 403, "The specified session has expired", 0, "text/plain" } });
    mw.Padrao(Execucao(true));
    saidas.assign(4, {});
    tarefas.resize(4);
    // A single lane runs the tasks in order, which ties each scripted reply to a task: task 0 gets
    // the refusal, task 1 the time-out, task 2 the expired session and then a standing reply on
    // its second attempt, and task 3 a standing reply.
    g.EmParalelo(1, tarefas);
    EXPECT_FALSE(saidas[0].ok);
    EXPECT_EQ(saidas[0].msg, negado);
    EXPECT_FALSE(saidas[1].ok);
    EXPECT_EQ(saidas[1].msg, msg_gateway::Timeout);
    EXPECT_TRUE(saidas[2].ok) << saidas[2].msg.toStdString();
    EXPECT_TRUE(saidas[3].ok) << saidas[3].msg.toStdString();
}

// ---- OpenFB and ExecFB: the outer retry on time-outs, the lazy directory read

class OperacoesTest : public ::testing::Test {
protected:
    // Fills the settings on the data module as the application would, so these tests go through
    // ServidorMiddleware and the outer repetitions and not straight to the gateway.
    void SetUp() override
    {
        ASSERT_TRUE(mw.ativo());
        dm.cfg.hostCentral = dm.IP_SERVIDOR = QStringLiteral("127.0.0.1");
        dm.cfg.portaMiddleware = mw.porta();
        dm.cfg.protocolo = QStringLiteral("http");
        dm.cfg.usuarioMiddleware = kUsuarioHttp;
        dm.cfg.senhaMiddleware = kSenhaHttp;
        dm.cfg.segredoToken = kSegredoRoteiro;
        dm.cfg.fraseCifra = kFraseRoteiro;
        dm.cfg.senhaBackOffice = QStringLiteral("senha-fb");
        dm.UserFB = QStringLiteral("SYSDBA");
        auto s = std::make_unique<ServidorMiddleware>(dm);
        // The data module takes ownership two lines below. This plain pointer remains valid as
        // long as dm.servidor is not replaced.
        servidor = s.get();
        servidor->gateway.pausa = [this](int ms) { pausas.push_back(ms); };
        dm.servidor = std::move(s);
    }
    // Declared before the data module, so the module and the server object it owns are destroyed
    // while the middleware still exists.
    MiddlewareRoteiro mw;
    TDMConta dm;
    ServidorMiddleware* servidor = nullptr;
    std::vector<int> pausas;
};

TEST_F(OperacoesTest, OpenFBQueSoDaTimeoutFazQuatroChamadas600msApartEExecFBTambem)
{
    // With an address already present no directory read comes first, so the calls counted below
    // are all statements of the test.
    dm.HostFB = kHostFb;
    dm.PassFB = QStringLiteral("senha-fb");
    mw.Padrao(Mensagem("Timeout: a instrução passou de 4500 ms e foi cancelada."));
    TabelaResultado t;
    QString msg;
    EXPECT_FALSE(dm.OpenFB(&t, &msg, QStringLiteral("select * from produtos"), 4500));
    EXPECT_EQ(msg, QStringLiteral("Tente novamente, Timeout de conexão."));
    // The first call and three repetitions, with 600 ms before each repetition. The list holds no
    // other value because the gateway itself does not pause for this message; the waits come from
    // the layer above it.
    EXPECT_EQ(mw.Chamadas().size(), 4u);
    EXPECT_EQ(pausas, (std::vector<int> { 600, 600, 600 }));
    EXPECT_EQ(mw.Chamadas()[0].argumentos[7], QStringLiteral("4500"));

    // A time-out on the second call, then the table.
    pausas.clear();
    mw.Roteiro({ Mensagem("Timeout"), Tabela(TabelaTexto({ "X" }, { { "1" } })) });
    EXPECT_TRUE(dm.OpenFB(&t, &msg, QStringLiteral("select * from produtos"), 4500));
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(pausas, std::vector<int> { 600 });

    pausas.clear();
    mw.Padrao(Execucao(false, "Timeout: a instrução passou de 5000 ms e foi cancelada."));
    // The log of calls grows through the whole test, so the write is measured as a difference from
    // here.
    const size_t antes = mw.Chamadas().size();
    EXPECT_FALSE(dm.ExecFB(&msg, QStringLiteral("update pedido set status = 2"), 5000));
    // Translated, and the translation still says "Timeout": the write is made four times too.
    EXPECT_EQ(msg, QStringLiteral("Tente novamente, Timeout de conexão."));
    EXPECT_EQ(mw.Chamadas().size() - antes, 4u);
    EXPECT_EQ(pausas, (std::vector<int> { 600, 600, 600 }));
}

TEST_F(OperacoesTest, OpenFBSemEnderecoLeODiretorioAntesESegueComOQueTiver)
{
    // The columns of the directory's answer, in the order of the values below. "fiscal" occurs
    // twice, and the row gives the same value in both places.
    const QStringList colunas { "empresa", "filial", "descricao", "ip", "arquivo", "porta", "fiscal",
        "ip_local", "nome", "path_fotos", "path_fotos_local", "fiscal" };
    dm.DefineEmpresaFilial(12, 3);
    // The first reply feeds the directory read and the second the statement itself. The port is
    // 3051 instead of the usual 3050, so the check further down shows that it came from the
    // directory.
    mw.Roteiro(
        { Tabela(TabelaTexto(colunas,
              { { "12", "3", "LOJA", kHostFb, kArquivoFb, "3051", "N", kHostFb, "EMPRESA", "", "", "N" } })),
            Tabela(TabelaTexto({ "X" }, { { "1" } })) });
    TabelaResultado t;
    QString msg;
    EXPECT_TRUE(dm.OpenFB(&t, &msg, QStringLiteral("select 1 from rdb$database"), 4500));
    auto chamadas = mw.Chamadas();
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[0].metodo, QStringLiteral("m_select"));
    // The company and branch set above, 12 and 3, must end up in the condition of the directory's
    // statement.
    EXPECT_TRUE(chamadas[0].sql.endsWith(QStringLiteral("where a.empresa = 12 and a.filial = 3")));
    EXPECT_EQ(chamadas[1].decifrados.mid(0, 3), (QStringList { kHostFb, "3051", kArquivoFb }));

    // A directory that fails: the call goes ahead with the empty address and fails with the
    // middleware's message.
    dm.HostFB.clear();
    // The directory fails first and the statement after it. The caller sees the message of the
    // statement; "Access denied for user" is not passed on.
    mw.Roteiro({ Mensagem("Access denied for user"), Mensagem("Banco de dados não listado no diretório.") });
    EXPECT_FALSE(dm.OpenFB(&t, &msg, QStringLiteral("select 1 from rdb$database"), 4500));
    EXPECT_EQ(msg, QStringLiteral("Banco de dados não listado no diretório."));
    chamadas = mw.Chamadas();
    // Two calls from the first part and two from this one, so the failed directory read was
    // neither repeated nor allowed to stop the statement.
    ASSERT_EQ(chamadas.size(), 4u);
    EXPECT_EQ(chamadas[3].decifrados.value(0), QString());
}

// Tasks that read and write, each on a connection of its own: at most N at once, each call
// repeated on time-outs as OpenFB and ExecFB are, with the back office's address of the batch.
TEST_F(OperacoesTest, SimultaneasLeEEscreveCadaTarefaComSuasRepeticoes)
{
    dm.HostFB = kHostFb;
    dm.PortFB = QStringLiteral("3050");
    dm.BaseFB = kArquivoFb;
    dm.PassFB = QStringLiteral("senha-fb");
    // One scripted time-out for whichever task calls first, since the order is not fixed. That is
    // why the checks count calls and pauses without naming the task that had to repeat.
    mw.Roteiro({ Execucao(false, "Timeout: a instrução passou de 5000 ms e foi cancelada.") });
    // With 200 ms for each answer the three lanes overlap, and the peak of 3 below can be reached.
    mw.Padrao({ 200, Execucao(true).corpo, 200 });
    struct Saida {
        bool ok = false;
        QString msg;
        TabelaResultado t;
    };
    std::vector<Saida> saidas(6);
    QVector<TarefaBackOffice> tarefas;
    for (int i = 0; i < 6; ++i)
        tarefas.append([&, i](CanalBackOffice& canal) {
            Saida& s = saidas[std::size_t(i)];
            s.ok = canal.ExecFB(&s.msg, QStringLiteral("update pedido set status = %1").arg(i), 5000);
        });
    dm.servidor->Simultaneas(dm, 3, tarefas);
    for (const Saida& s : saidas)
        EXPECT_TRUE(s.ok) << s.msg.toStdString();
    // Six statements and one repetition.
    EXPECT_EQ(mw.Chamadas().size(), 7u) << "the statement that timed out is made again";
    EXPECT_EQ(pausas, std::vector<int> { 600 });
    EXPECT_EQ(mw.MaximoSimultaneas(), 3);
    // Holds for the repeated call too: all tasks of the batch use the same host, port and file.
    for (const ChamadaRecebida& c : mw.Chamadas())
        EXPECT_EQ(c.decifrados.mid(0, 3), (QStringList { kHostFb, "3050", kArquivoFb }));

    // A read among them, with its own repeat on a time-out.
    pausas.clear();
    // One read meets a time-out and then the table, so the channel's OpenFB must repeat it by
    // itself within the same task.
    mw.Roteiro({ Mensagem("Timeout"), Tabela(TabelaTexto({ "X" }, { { "1" } })) });
    saidas.assign(1, {});
    tarefas = { [&](CanalBackOffice& canal) {
        saidas[0].ok
            = canal.OpenFB(&saidas[0].t, &saidas[0].msg, QStringLiteral("select 1 from rdb$database"), 4500);
    } };
    dm.servidor->Simultaneas(dm, 3, tarefas);
    EXPECT_TRUE(saidas[0].ok) << saidas[0].msg.toStdString();
    EXPECT_EQ(saidas[0].t.total(), 1);
    EXPECT_EQ(pausas, std::vector<int> { 600 });
}

TEST_F(OperacoesTest, OpenFBVariosRepeteCadaLeituraQueDaTimeoutEAvisaQuandoTermina)
{
    dm.HostFB = kHostFb;
    dm.PassFB = QStringLiteral("senha-fb");
    mw.Roteiro({ Mensagem("Timeout: a instrução passou de 4500 ms e foi cancelada."),
        Tabela(TabelaTexto({ "X" }, { { "1" } })) });
    QVector<LeituraFB> leituras(1);
    leituras[0].sql = QStringLiteral("select * from prazo");
    leituras[0].timeoutMs = 4500;
    std::vector<qsizetype> prontas;
    OpcoesLeituras o;
    o.paralelas = 4;
    // Told the index of a read when it is finished. The read below is made twice because of the
    // time-out, yet the index must arrive once, after the final result.
    o.pronta = [&](qsizetype i) { prontas.push_back(i); };
    dm.servidor->OpenFBVarios(dm, &leituras, o);
    EXPECT_TRUE(leituras[0].resultado);
    EXPECT_EQ(leituras[0].msg, QString());
    EXPECT_EQ(leituras[0].tabela.total(), 1);
    EXPECT_EQ(pausas, std::vector<int> { 600 });
    EXPECT_EQ(prontas, std::vector<qsizetype> { 0 });

    // Reads given up before they start are not made.
    const std::atomic<bool> desiste { true };
    // The options hold a pointer, so the flag must outlive the call. It is already true, so the
    // read is given up before anything is sent.
    o.desiste = &desiste;
    const size_t antes = mw.Chamadas().size();
    // Uses the same entry again, which still holds true and a table from the first run. The result
    // and message must be overwritten even though no call is made.
    dm.servidor->OpenFBVarios(dm, &leituras, o);
    EXPECT_FALSE(leituras[0].resultado);
    EXPECT_EQ(leituras[0].msg, QStringLiteral("Operação cancelada."));
    EXPECT_EQ(mw.Chamadas().size(), antes);
}

} // namespace
