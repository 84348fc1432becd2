// The directory's MariaDB stopped (SIGSTOP) while the middleware serves: the list of back offices
// goes past its validity and cannot be read again. Good calls go on being answered at once with
// the last list; past the tolerance they are refused with a clear message, and they are served
// again once the directory answers (SIGCONT). Its own executable: it stops its own MariaDB.

#include "FixtureMiddleware.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace vendas;
using namespace vendas::teste;

namespace {

std::string S(const QString& t)
{
    return t.toStdString();
}

// The directory stopped for the life of the object; continued on every path out of the test.
class DiretorioParado {
public:
    DiretorioParado()
        : pid_(pid_t(Bancos::instancia().my.pid()))
    {
        parado_ = pid_ > 0 && ::kill(pid_, SIGSTOP) == 0;
    }
    ~DiretorioParado() { Continua(); }
    bool parado() const { return parado_; }
    void Continua()
    {
        if (parado_)
            ::kill(pid_, SIGCONT);
        parado_ = false;
    }

private:
    pid_t pid_;
    bool parado_ = false;
};

RespostaSelecao Boa(const MiddlewareTeste& m)
{
    ChamadaFb c;
    c.sql = "select 1 from rdb$database";
    c.timeout = 5000;
    return Seleciona(m, c);
}

TEST(DiretorioParado, ChamadasBoasSeguemAtendidasLogoComAListaVencida)
{
    middleware::Configuracao cfg = ConfiguracaoTeste();
    cfg.alvosValidadeSegundos = 60;
    cfg.alvosToleranciaSegundos = 300;
    MiddlewareTeste m(cfg);
    ASSERT_TRUE(m.ok()) << S(m.erro());
    ASSERT_TRUE(Boa(m).temTabela) << "a lista é lida na primeira chamada";
    QElapsedTimer desdeALeitura;
    desdeALeitura.start();
    constexpr int kClientes = 4;
    // The back office's attachments opened before (what is measured is the wait on the directory).
    {
        std::vector<std::thread> aquece;
        for (int i = 0; i < kClientes; ++i)
            aquece.emplace_back([&m] { Boa(m); });
        for (auto& t : aquece)
            t.join();
    }

    DiretorioParado parado;
    ASSERT_TRUE(parado.parado());
    // Four clients, each a good call every 250 ms, for 70 s: the list goes past its 60 s while
    // the directory cannot answer the new reading.
    constexpr qint64 kDuracaoMs = 70000;
    struct Chamada {
        qint64 quando; // ms after the list was read
        qint64 ms;
        bool ok;
    };
    std::mutex mutex;
    std::vector<Chamada> chamadas;
    std::vector<std::thread> clientes;
    for (int i = 0; i < kClientes; ++i)
        clientes.emplace_back([&] {
            while (desdeALeitura.elapsed() < kDuracaoMs) {
                QElapsedTimer relogio;
                relogio.start();
                const bool ok = Boa(m).temTabela;
                const Chamada c { desdeALeitura.elapsed(), relogio.elapsed(), ok };
                {
                    std::lock_guard<std::mutex> trava(mutex);
                    chamadas.push_back(c);
                }
                QThread::msleep(250);
            }
        });
    for (auto& c : clientes)
        c.join();
    parado.Continua();

    std::vector<qint64> vencida; // the calls made with the list past its validity
    int falhas = 0;
    qint64 maior = 0;
    for (const Chamada& c : chamadas) {
        falhas += !c.ok;
        maior = std::max(maior, c.ms);
        if (c.quando > 61000)
            vencida.push_back(c.ms);
    }
    EXPECT_EQ(falhas, 0);
    ASSERT_GT(vencida.size(), 20U) << "houve chamadas com a lista vencida";
    std::sort(vencida.begin(), vencida.end());
    // A call that waited on the stopped directory would hang until SIGCONT, at the end of the
    // 70 s (the directory's connection has no time-out of its own): seconds at the very least.
    // Answered at once instead: nine calls in ten under 250 ms and none past 5 s, bounds loose
    // enough for a machine shared with builds and other tests.
    EXPECT_LT(vencida[vencida.size() * 9 / 10], 250)
        << "mediana " << vencida[vencida.size() / 2] << " ms, maior " << vencida.back() << " ms";
    EXPECT_LT(maior, 5000) << "nenhuma chamada esperou pelo diretório";
}

TEST(DiretorioParado, PassadaAToleranciaRecusaComMensagemClaraEVoltaComODiretorio)
{
    middleware::Configuracao cfg = ConfiguracaoTeste();
    cfg.alvosValidadeSegundos = 1;
    cfg.alvosToleranciaSegundos = 2;
    MiddlewareTeste m(cfg);
    ASSERT_TRUE(m.ok()) << S(m.erro());
    ASSERT_TRUE(Boa(m).temTabela);

    DiretorioParado parado;
    ASSERT_TRUE(parado.parado());
    QThread::msleep(1500);
    EXPECT_TRUE(Boa(m).temTabela) << "vencida há pouco: dentro da tolerância";
    QThread::msleep(2500);
    QElapsedTimer relogio;
    relogio.start();
    const RespostaSelecao r = Boa(m);
    EXPECT_LT(relogio.elapsed(), 1000) << "a recusa não espera pelo diretório";
    EXPECT_FALSE(r.temTabela);
    EXPECT_TRUE(r.msg.startsWith(QStringLiteral("Diretório indisponível: a lista de bancos autorizados não é"
                                                " lida há")))
        << S(r.msg);

    // The directory answers again: the list is read again and good calls are served.
    parado.Continua();
    QElapsedTimer volta;
    volta.start();
    bool atendeu = false;
    while (!atendeu && volta.elapsed() < 20000) {
        atendeu = Boa(m).temTabela;
        if (!atendeu)
            QThread::msleep(200);
    }
    EXPECT_TRUE(atendeu) << "voltou a atender depois que o diretório respondeu";
}

} // namespace
