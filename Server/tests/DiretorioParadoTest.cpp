// The directory's MariaDB stopped (SIGSTOP) while the middleware serves: the list of back offices
// goes past its validity and cannot be read again. Good calls go on being answered at once with
// the last list; past the tolerance they are refused with a clear message, and they are served
// again once the directory answers (SIGCONT). Its own executable: it stops its own MariaDB.

#include "FixtureMiddleware.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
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
    std::atomic<int> falhas { 0 }, depoisDeVencer { 0 }, total { 0 }, lentas { 0 };
    std::atomic<qint64> maiorMs { 0 }, quandoMaior { 0 };
    std::vector<std::thread> clientes;
    for (int i = 0; i < kClientes; ++i)
        clientes.emplace_back([&] {
            while (desdeALeitura.elapsed() < kDuracaoMs) {
                QElapsedTimer relogio;
                relogio.start();
                const bool ok = Boa(m).temTabela;
                const qint64 ms = relogio.elapsed();
                ++total;
                if (!ok)
                    ++falhas;
                if (ms >= 100)
                    ++lentas;
                if (desdeALeitura.elapsed() > 61000)
                    ++depoisDeVencer;
                qint64 antes = maiorMs.load();
                while (ms > antes && !maiorMs.compare_exchange_weak(antes, ms)) { }
                if (ms >= antes)
                    quandoMaior = desdeALeitura.elapsed();
                QThread::msleep(250);
            }
        });
    for (auto& c : clientes)
        c.join();
    parado.Continua();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_GT(depoisDeVencer.load(), 0) << "houve chamadas com a lista vencida";
    // Under 100 ms each. A wait on the stopped directory costs seconds (its connect time-out); the
    // machine's own scheduling, shared with other builds, may delay a rare call past 100 ms, so
    // one call in a hundred may be slower, none past a second.
    EXPECT_LE(lentas.load() * 100, total.load())
        << lentas << " de " << total << " chamadas levaram 100 ms ou mais";
    EXPECT_LT(maiorMs.load(), 1000) << "nenhuma chamada esperou pelo diretório (a mais lenta, " << maiorMs
                                    << " ms, " << quandoMaior << " ms depois da leitura da lista)";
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
