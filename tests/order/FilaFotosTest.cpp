// The product list's thumbnail queue against a real photo server on 127.0.0.1.

#include "order/FilaFotos.h"

#include "common/Clock.h"
#include "common/QtPrinters.h"
#include "support/AplicacaoTeste.h"
#include "support/HttpServidorTeste.h"
#include "support/JpegsTeste.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace vendas;
using vendas::teste::esperaAte;
using vendas::teste::HttpServidorTeste;
using vendas::teste::jpegAzul;
using vendas::teste::jpegVermelho;

namespace {

// SetUp freezes the clock here, so a recorded attempt time can be compared for exact equality
// instead of within a tolerance.
const QDateTime kAgora(QDate(2024, 3, 15), QTime(10, 0, 0));
// Lies years before kAgora, so a test that still finds this value in ultCheck knows that no
// attempt was recorded.
const QDateTime kNuncaTentou(QDate(2019, 1, 1), QTime(0, 0));

// The classification becomes a folder name, so a slash in it must turn into an underscore or it
// would open one more folder level. The product code gets no such filtering: "12/3" ends up as
// BLUSA/12/3.jpg. Spaces stay in the built address and are encoded separately by paraRequisicao.
TEST(EnderecoFotoTest, EnderecosMontadosDaPastaDaClassificacao)
{
    struct Caso {
        const char* nome;
        QString obtido;
        QString esperado;
    };
    // Ends in a slash because the folder is appended to it directly.
    const QString base = QStringLiteral("http://fotos.exemplo/loja/");
    const Caso casos[] = {
        { "classe com barra -> pasta com sublinhado", EnderecoFoto::miniatura(base, "CAMISA/MALHA", "123"),
            base + "CAMISA_MALHA/123_mini.jpg" },
        { "todos os caracteres proibidos -> sublinhados",
            EnderecoFoto::miniatura(base, "A*B|C\\D:E\"F<G>H?I", "9"),
            base + "A_B_C_D_E_F_G_H_I/9_mini.jpg" },
        { "codigo com espaco -> mantido como esta", EnderecoFoto::miniatura(base, "BLUSA", "12 3"),
            base + "BLUSA/12 3_mini.jpg" },
        { "codigo com barra -> nao filtrado", EnderecoFoto::principal(base, "BLUSA", "12/3"),
            base + "BLUSA/12/3.jpg" },
        { "foto extra -> tamanho, cor e numero", EnderecoFoto::extra(base, "CALÇA", "77", "GG", "5", "2"),
            base + "CALÇA/77_GG_5_2.jpg" },
        { "espacos na requisicao -> %20", EnderecoFoto::paraRequisicao("http://h/A B/12 3_mini.jpg"),
            "http://h/A%20B/12%203_mini.jpg" },
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

// A photo server with three thumbnails, the data module's shared reachability state and a
// queue wired to record what the list would be told.
class FilaFotosTest : public ::testing::Test {
protected:
    // One record per callback, in the order they fired. The flag tells which of the two callbacks
    // it was, and a not-found record carries an empty picture.
    struct Evento {
        int posicao;
        bool naoEncontrada;
        QByteArray foto;
    };

    void SetUp() override
    {
        teste::garanteAplicacao();
        Clock::setFixed(kAgora);
        ASSERT_TRUE(servidor.ativo());
        // Published under the folder name as it looks after the slash is replaced, so
        // mini("CAMISA/MALHA", "123") leads here.
        servidor.publica("/CAMISA_MALHA/123_mini.jpg", jpegVermelho());
        servidor.publica("/CAMISA_MALHA/456_mini.jpg", jpegAzul());
        servidor.publica("/CALÇA JEANS/12 3_mini.jpg", jpegAzul());
        urlFotos = servidor.url("/");
        // Comes last because the queue is built on urlFotos, which is known once the server has
        // its address.
        fila = criaFila();
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, so eventos would go before fila. The explicit
        // reset ends the queue while the variables its callbacks write to still exist.
        fila.reset();
        Clock::reset();
    }

    std::unique_ptr<FilaFotos> criaFila()
    {
        // Tests change these three variables after construction and read them back, so the queue
        // has to work on the fixture's own variables and the fixture must outlive it.
        auto f = std::make_unique<FilaFotos>(urlFotos, ultCheck, ultResultPort);
        f->aoReceberFoto = [this](int posicao, const QByteArray& foto) {
            eventos.push_back({ posicao, false, foto });
            // Recorded for pictures only; after nothing but not-found events the pointer is still
            // null.
            threadDosEventos = QThread::currentThread();
        };
        f->aoFotoNaoEncontrada = [this](int posicao) { eventos.push_back({ posicao, true, {} }); };
        return f;
    }

    QString mini(const QString& classe, const QString& codigo) const
    {
        return EnderecoFoto::miniatura(urlFotos, classe, codigo);
    }

    // Waits until the queue is empty and no download is running.
    bool esperaFilaVazia(int limiteMs = 10000)
    {
        // An entry leaves pendentes as soon as its download starts, so an empty queue alone would
        // end the wait with the last picture still on its way.
        return esperaAte([this] { return fila->pendentes() == 0 && !fila->ocupada(); }, limiteMs);
    }

    HttpServidorTeste servidor;
    QString urlFotos;
    // Together with ultResultPort = false this means "unreachable, but last tried long ago". The
    // five-second block has therefore expired and the first enfileira of a test is accepted.
    QDateTime ultCheck = kNuncaTentou;
    bool ultResultPort = false;
    std::unique_ptr<FilaFotos> fila;
    std::vector<Evento> eventos;
    QThread* threadDosEventos = nullptr;
};

TEST_F(FilaFotosTest, BaixaNaOrdemDaFilaEntregaOsBytesNaThreadDaListaEMarcaServidorAlcancavel)
{
    ASSERT_TRUE(fila->enfileira(0, mini("CAMISA/MALHA", "123")));
    ASSERT_TRUE(fila->enfileira(1, mini("CAMISA/MALHA", "456")));
    ASSERT_TRUE(esperaFilaVazia());

    ASSERT_EQ(eventos.size(), 2u);
    EXPECT_EQ(eventos[0].posicao, 0);
    EXPECT_EQ(eventos[0].foto, jpegVermelho());
    EXPECT_EQ(eventos[1].posicao, 1);
    EXPECT_EQ(eventos[1].foto, jpegAzul());
    // The callbacks touch the list, so they must run on the application's thread although the
    // bytes arrive on another one.
    EXPECT_EQ(threadDosEventos, QCoreApplication::instance()->thread());
    EXPECT_EQ(fila->foto(0), jpegVermelho());
    EXPECT_EQ(fila->foto(1), jpegAzul());
    EXPECT_TRUE(ultResultPort);
    EXPECT_EQ(ultCheck, kAgora);
    // With nothing left to fetch the timer has to be off, or an idle list would keep waking up.
    EXPECT_FALSE(fila->timerAtivo());
}

TEST_F(FilaFotosTest, UmDownloadPorVezEListaContinuaRespondendoDuranteODownload)
{
    // Both thumbnails take 800 ms: while the first is under way the second is not asked for,
    // and the caller's event loop keeps running (the download is on a worker thread).
    ASSERT_TRUE(fila->enfileira(0, servidor.url("/lento/800/CAMISA_MALHA/123_mini.jpg")));
    ASSERT_TRUE(fila->enfileira(1, servidor.url("/lento/800/CAMISA_MALHA/456_mini.jpg")));
    int batidas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    // At 10 ms a tick, the 200 ms below have room for about 20 ticks; asking for 5 leaves slack
    // for a slow machine, while a blocked event loop would give none.
    relogio.start(10);

    // Waiting for the first download to begin makes the next 200 ms fall well inside its 800 ms,
    // so a second request in that span would mean two downloads at once.
    ASSERT_TRUE(esperaAte([&] { return fila->ocupada(); }, 2000));
    teste::processaEventos(200);
    EXPECT_EQ(servidor.pedidos().size(), 1u);
    // The first entry has already left the queue, so only the second is counted.
    EXPECT_EQ(fila->pendentes(), 1);
    EXPECT_GE(batidas, 5);

    ASSERT_TRUE(esperaFilaVazia());
    EXPECT_EQ(servidor.pedidos().size(), 2u);
    ASSERT_EQ(eventos.size(), 2u);
    EXPECT_EQ(eventos[1].foto, jpegAzul());
}

TEST_F(FilaFotosTest, UmaEntradaPorPosicaoOEnderecoMaisNovoVale)
{
    // Paused so that both addresses arrive before a download can start; otherwise the first might
    // already be under way when the second replaces it.
    fila->setPausada(true);
    ASSERT_TRUE(fila->enfileira(3, mini("CAMISA/MALHA", "123")));
    ASSERT_TRUE(fila->enfileira(3, mini("CAMISA/MALHA", "456")));
    EXPECT_EQ(fila->pendentes(), 1);
    fila->setPausada(false);
    ASSERT_TRUE(esperaFilaVazia());

    const auto pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].caminho, "/CAMISA_MALHA/456_mini.jpg");
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].posicao, 3);
    EXPECT_EQ(eventos[0].foto, jpegAzul());
}

TEST_F(FilaFotosTest, ProdutoEscolhidoPassaNaFrenteDaFila)
{
    fila->setPausada(true);
    fila->enfileira(0, mini("CAMISA/MALHA", "123"));
    fila->enfileira(1, mini("CAMISA/MALHA", "456"));
    fila->enfileira(2, mini("CAMISA/MALHA", "123"));
    // Position 2 is already last in the queue. The call moves that entry to the front and swaps
    // its address, so the count stays at 3 and the order becomes 2, 0, 1, with the blue picture of
    // 456 for position 2.
    ASSERT_TRUE(fila->enfileiraPrimeiro(2, mini("CAMISA/MALHA", "456")));
    EXPECT_EQ(fila->pendentes(), 3);
    fila->setPausada(false);
    ASSERT_TRUE(esperaFilaVazia());

    ASSERT_EQ(eventos.size(), 3u);
    EXPECT_EQ(eventos[0].posicao, 2);
    EXPECT_EQ(eventos[0].foto, jpegAzul());
    EXPECT_EQ(eventos[1].posicao, 0);
    EXPECT_EQ(eventos[2].posicao, 1);
}

TEST_F(FilaFotosTest, SoPosicoesComEspacoDeFotoEntramNaFila)
{
    struct Caso {
        int posicao;
        bool aceita;
    };
    // Both edges of the range are covered: 0 and 19999 are the first and last positions accepted,
    // -1 and 20000 the nearest ones refused.
    const Caso casos[] = { { -1, false }, { 0, true }, { 19999, true }, { 20000, false }, { 25000, false } };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.posicao);
        fila->setPausada(true);
        EXPECT_EQ(fila->enfileira(c.posicao, mini("CAMISA/MALHA", "123")), c.aceita);
        EXPECT_EQ(fila->enfileiraPrimeiro(c.posicao, mini("CAMISA/MALHA", "123")), c.aceita);
        // Both calls name the same position, so an accepted case leaves one entry, not two. The
        // pause keeps it from being taken out before it is counted.
        EXPECT_EQ(fila->pendentes(), c.aceita ? 1 : 0);
        fila->limpa();
    }
}

TEST_F(FilaFotosTest, PosicaoAlemDoFimDaListaEDescartadaSemRequisicao)
{
    // With a list of two, positions 0 and 1 exist. Position 5 is still accepted by enfileira and
    // is dropped when its turn comes, without an event and without holding up position 1 behind
    // it.
    fila->setTamanhoLista([] { return 2; });
    fila->enfileira(5, mini("CAMISA/MALHA", "123"));
    fila->enfileira(1, mini("CAMISA/MALHA", "456"));
    ASSERT_TRUE(esperaFilaVazia());

    EXPECT_EQ(servidor.pedidos().size(), 1u);
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].posicao, 1);
}

TEST_F(FilaFotosTest, SemUrlFotosMostraNaoEncontradaSemRequisicao)
{
    // Cleared after the queue was built, so this also checks that the queue looks at the current
    // value and not at one taken in its constructor.
    urlFotos.clear();
    ASSERT_TRUE(fila->enfileira(0, mini("CAMISA/MALHA", "123")));
    ASSERT_TRUE(esperaFilaVazia());

    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].posicao, 0);
    EXPECT_TRUE(eventos[0].naoEncontrada);
    EXPECT_TRUE(servidor.pedidos().empty());
    // No connection was tried, so the shared state must not look as if the server had just been
    // checked.
    EXPECT_EQ(ultCheck, kNuncaTentou);
}

TEST_F(FilaFotosTest, EspacosEAcentosDoEnderecoChegamCodificadosAoServidor)
{
    ASSERT_TRUE(fila->enfileira(0, mini("CALÇA JEANS", "12 3")));
    ASSERT_TRUE(esperaFilaVazia());

    const auto pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    // Compares the target as sent: Ç is the two UTF-8 bytes C3 87, and each space becomes %20. The
    // picture arriving shows that the server decodes this back to the published path.
    EXPECT_EQ(pedidos[0].alvo, "/CAL%C3%87A%20JEANS/12%203_mini.jpg");
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].foto, jpegAzul());
}

// What one download does to the entry and to the shared reachability state.
enum class Efeito { Foto, NaoEncontrada, Inalterada };

// One row of the table below. alcancavelAntes is written before the download and alcancavelDepois
// compared after it, so a row with both equal checks that the outcome leaves the flag alone.
struct CasoDownload {
    const char* nome;
    // Chooses the port that answers: the test server, one that is closed, or one where the
    // connection does not open. caminho is appended in all three cases.
    enum Alvo { Servidor, Fechada, SemResposta } alvo;
    const char* caminho; // on the test server
    bool alcancavelAntes;
    Efeito efeito;
    bool alcancavelDepois;
};

class FilaFotosDownloadTest : public FilaFotosTest, public ::testing::WithParamInterface<CasoDownload> { };

TEST_P(FilaFotosDownloadTest, ResultadoDoDownload)
{
    const CasoDownload& c = GetParam();
    // This picture and the empty one below are published for every row, which keeps the table to
    // plain data; rows that don't ask for them are unaffected.
    servidor.publica("/criado.jpg", jpegVermelho(), "image/jpeg", 201);
    servidor.publica("/vazio.jpg", QByteArray(), "image/jpeg", 200);
    teste::PortaFechada fechada;
    // Optional because it is set up just for the row that needs it.
    std::optional<teste::PortaSemResposta> semResposta;
    const QString caminho = QString::fromUtf8(c.caminho);
    QString url = servidor.url(caminho);
    if (c.alvo == CasoDownload::Fechada) {
        url = fechada.url(caminho);
    } else if (c.alvo == CasoDownload::SemResposta) {
        semResposta.emplace();
        // The case depends on the system leaving a connection unanswered once the backlog is full.
        // Where it is accepted anyway the row proves nothing, so it is skipped rather than failed.
        if (!semResposta->funciona())
            GTEST_SKIP() << "este sistema aceita conexões com a fila cheia";
        url = semResposta->url(caminho);
    }
    ultResultPort = c.alcancavelAntes;
    // Rows that start as unreachable would be refused by enfileira if the last attempt were
    // recent, so it is put far in the past.
    ultCheck = kNuncaTentou;

    ASSERT_TRUE(fila->enfileira(7, url));
    // Must exceed the slowest row, whose answer is delayed by 4500 ms.
    ASSERT_TRUE(esperaFilaVazia(8000));

    switch (c.efeito) {
    case Efeito::Foto:
        ASSERT_EQ(eventos.size(), 1u);
        EXPECT_FALSE(eventos[0].naoEncontrada);
        EXPECT_EQ(eventos[0].foto, jpegVermelho());
        EXPECT_EQ(fila->foto(7), jpegVermelho());
        break;
    case Efeito::NaoEncontrada:
        ASSERT_EQ(eventos.size(), 1u);
        EXPECT_TRUE(eventos[0].naoEncontrada);
        EXPECT_TRUE(fila->foto(7).isEmpty());
        break;
    case Efeito::Inalterada:
        // Neither callback may fire here: the list keeps the image it is already showing.
        EXPECT_TRUE(eventos.empty());
        EXPECT_TRUE(fila->foto(7).isEmpty());
        break;
    }
    EXPECT_EQ(ultResultPort, c.alcancavelDepois);
    EXPECT_EQ(ultCheck, kAgora); // every attempt is recorded
}

// The flag follows the connection, not the picture. 404, 500 and an answer slower than 4 s leave a
// reachable server reachable, while a closed port or a connection that doesn't open within 2 s
// clears the flag. An empty 200 does not set it. Each name becomes part of the test's name, so it
// may hold just ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Casos, FilaFotosDownloadTest,
    ::testing::Values(CasoDownload { "status200_mostraFotoEMarcaAlcancavel", CasoDownload::Servidor,
                          "/CAMISA_MALHA/123_mini.jpg", false, Efeito::Foto, true },
        CasoDownload {
            "status201_mostraFoto", CasoDownload::Servidor, "/criado.jpg", false, Efeito::Foto, true },
        CasoDownload { "corpoVazio_mantemImagem", CasoDownload::Servidor, "/vazio.jpg", false,
            Efeito::Inalterada, false },
        CasoDownload { "status404_mantemImagem", CasoDownload::Servidor, "/nao/existe_mini.jpg", true,
            Efeito::Inalterada, true },
        CasoDownload {
            "status500_mantemImagem", CasoDownload::Servidor, "/status/500", true, Efeito::Inalterada, true },
        CasoDownload { "portaFechada_naoEncontradaEServidorFora", CasoDownload::Fechada, "/x_mini.jpg", true,
            Efeito::NaoEncontrada, false },
        CasoDownload { "conexaoNaoAbreEm2s_naoEncontradaEServidorFora", CasoDownload::SemResposta,
            "/x_mini.jpg", true, Efeito::NaoEncontrada, false },
        CasoDownload { "respostaDepoisDe4s_naoEncontradaServidorContinuaAlcancavel", CasoDownload::Servidor,
            "/lento/4500/CAMISA_MALHA/123_mini.jpg", true, Efeito::NaoEncontrada, true }),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(FilaFotosTest, ServidorForaBloqueiaNovasFotosPorCincoSegundos)
{
    struct Caso {
        const char* nome;
        bool alcancavel;
        qint64 msDesdeTentativa;
        bool aceita;
    };
    const Caso casos[] = {
        { "fora, tentativa agora -> recusa", false, 0, false },
        { "fora, 4,999 s -> recusa", false, 4999, false },
        { "fora, 5 s -> aceita", false, 5000, true },
        { "alcancavel, tentativa agora -> aceita", true, 0, true },
        { "fora, relogio voltou -> aceita", false, -60000, true },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Paused so that no accepted entry starts downloading and overwrites the two values set
        // next.
        fila->setPausada(true);
        ultResultPort = c.alcancavel;
        // A negative offset puts the last attempt in the future: -60000 gives 10:01:00 against a
        // clock at 10:00:00. A clock set back like this must not block the list, so the entry is
        // accepted.
        ultCheck = kAgora.addMSecs(-c.msDesdeTentativa);
        EXPECT_EQ(fila->aceitaNovos(), c.aceita);
        EXPECT_EQ(fila->enfileira(0, mini("CAMISA/MALHA", "123")), c.aceita);
        // The product the user taps is fetched regardless.
        EXPECT_TRUE(fila->enfileiraPrimeiro(1, mini("CAMISA/MALHA", "456")));
        fila->limpa();
    }
}

TEST_F(FilaFotosTest, FalhaDeConexaoDeVerdadeSuspendeAFilaAteOPrazoPassar)
{
    teste::PortaFechada fechada;
    ultResultPort = true;
    ASSERT_TRUE(fila->enfileira(0, fechada.url("/CAMISA_MALHA/123_mini.jpg")));
    ASSERT_TRUE(esperaFilaVazia());
    // Here the failed download itself wrote the flag and the attempt time, unlike the table test
    // above, which sets them by hand.
    ASSERT_FALSE(ultResultPort);

    EXPECT_FALSE(fila->enfileira(1, mini("CAMISA/MALHA", "123")));
    // The block counts from the attempt at kAgora: 4999 ms later it still holds, at 5000 ms it is
    // over.
    Clock::setFixed(kAgora.addMSecs(4999));
    EXPECT_FALSE(fila->enfileira(1, mini("CAMISA/MALHA", "123")));
    Clock::setFixed(kAgora.addMSecs(5000));
    ASSERT_TRUE(fila->enfileira(1, mini("CAMISA/MALHA", "123")));
    ASSERT_TRUE(esperaFilaVazia());
    EXPECT_TRUE(ultResultPort);
    // The first event is the not-found one from the closed port and the second is the picture; the
    // two refused calls left no trace.
    ASSERT_EQ(eventos.size(), 2u);
    EXPECT_EQ(eventos[1].foto, jpegVermelho());
}

TEST_F(FilaFotosTest, NovaBuscaDuranteDownloadDescartaAFotoDoProdutoAntigo)
{
    // Position 0 was product 123 when its download started; the new search put product 456
    // there. The late picture of 123 must not land on 456.
    ASSERT_TRUE(fila->enfileira(0, servidor.url("/lento/300/CAMISA_MALHA/123_mini.jpg")));
    ASSERT_TRUE(esperaAte([&] { return fila->ocupada(); }, 2000));
    // Empties the queue but the running download goes on, so its result has to be recognised as
    // outdated when it arrives.
    fila->limpa();
    ASSERT_TRUE(fila->enfileira(0, mini("CAMISA/MALHA", "456")));
    ASSERT_TRUE(esperaFilaVazia());

    // Both addresses were requested, yet a single event follows: the old answer was received and
    // discarded.
    EXPECT_EQ(servidor.pedidos().size(), 2u);
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].posicao, 0);
    EXPECT_EQ(eventos[0].foto, jpegAzul());
    EXPECT_EQ(fila->foto(0), jpegAzul());
}

TEST_F(FilaFotosTest, PausadaNaoComecaDownloadAteRetomar)
{
    fila->setPausada(true);
    ASSERT_TRUE(fila->enfileira(0, mini("CAMISA/MALHA", "123")));
    // Gives a download that ignored the pause time to reach the server before the check that no
    // request came in.
    teste::processaEventos(100);
    EXPECT_TRUE(servidor.pedidos().empty());
    EXPECT_EQ(fila->pendentes(), 1);

    fila->setPausada(false);
    ASSERT_TRUE(esperaFilaVazia());
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0].foto, jpegVermelho());
}

TEST_F(FilaFotosTest, FilaDestruidaDuranteDownloadNaoChamaNinguem)
{
    ASSERT_TRUE(fila->enfileira(0, servidor.url("/lento/300/CAMISA_MALHA/123_mini.jpg")));
    ASSERT_TRUE(esperaAte([&] { return fila->ocupada(); }, 2000));
    // The worker is still waiting for the server, so its result will arrive after the queue is
    // gone.
    fila.reset();
    // First the worker must finish, then the events it may have posted are processed. Without both
    // steps a late callback could go unnoticed, or run after the fixture itself was destroyed.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    teste::processaEventos(50);
    EXPECT_TRUE(eventos.empty());
    EXPECT_EQ(ultCheck, kNuncaTentou);
}

} // namespace
