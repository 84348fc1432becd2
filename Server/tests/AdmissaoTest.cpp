// First come, first served: the workers' queue (Fila) and the connection pools (Pool) hand their
// places out strictly in arrival order, refuse past their bounds, and give up a wait at its
// deadline. The pool is exercised with a plain object in place of a database connection: what is
// under test is who gets it, not what it does.

#include "Fila.h"
#include "Pool.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace vendas::middleware;
using namespace std::chrono_literals;

namespace {

// Waits (bounded) until `condicao` holds.
template <typename F> bool Aguarda(F condicao)
{
    for (int i = 0; i < 500 && !condicao(); ++i)
        std::this_thread::sleep_for(2ms);
    return condicao();
}

TEST(Fila, TrabalhosNaOrdemDeChegadaRecusaCheiaEDesisteNoPrazo)
{
    Fila fila(1, 4, 1500ms); // one worker, four may wait
    std::mutex m;
    std::vector<int> ordem, desistencias;
    std::atomic<bool> solta { false };
    std::atomic<int> rodando { 0 };
    auto trabalho = [&](int n) {
        Fila::Trabalho t;
        t.executa = [&, n](const std::function<void()>&) {
            ++rodando;
            while (n == 0 && !solta)
                std::this_thread::sleep_for(1ms); // the first one holds the worker
            std::lock_guard<std::mutex> trava(m);
            ordem.push_back(n);
        };
        t.desiste = [&, n] {
            std::lock_guard<std::mutex> trava(m);
            desistencias.push_back(n);
        };
        return t;
    };
    ASSERT_TRUE(fila.Entra(trabalho(0)));
    ASSERT_TRUE(Aguarda([&] { return rodando == 1; }));
    for (int n = 1; n <= 4; ++n)
        ASSERT_TRUE(fila.Entra(trabalho(n))) << n;
    EXPECT_FALSE(fila.Entra(trabalho(5))) << "fila cheia: recusa na hora";
    solta = true;
    ASSERT_TRUE(Aguarda([&] {
        std::lock_guard<std::mutex> trava(m);
        return ordem.size() == 5;
    }));
    EXPECT_EQ(ordem, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_TRUE(desistencias.empty());

    // A job still waiting at its deadline is given up, in its turn; the running one is not.
    solta = false;
    ordem.clear();
    rodando = 0;
    ASSERT_TRUE(fila.Entra(trabalho(0)));
    ASSERT_TRUE(Aguarda([&] { return rodando == 1; }));
    ASSERT_TRUE(fila.Entra(trabalho(6)));
    ASSERT_TRUE(fila.Entra(trabalho(7)));
    std::this_thread::sleep_for(1800ms);
    {
        std::lock_guard<std::mutex> trava(m);
        EXPECT_EQ(desistencias, (std::vector<int> { 6, 7 }));
    }
    solta = true;
    fila.Encerra();
    EXPECT_EQ(ordem, std::vector<int> { 0 });
}

TEST(Fila, SemEsperaSoEntraComTrabalhadorLivreMesmoLogoAposUmaResposta)
{
    Fila fila(1, 4, 0ms);
    std::atomic<int> feitos { 0 };
    for (int i = 0; i < 200; ++i) {
        // The client's next call comes as soon as the answer is out: the worker is already free.
        std::promise<void> respondeu;
        Fila::Trabalho t;
        t.executa = [&](const std::function<void()>& libera) {
            ++feitos;
            libera();
            respondeu.set_value();
        };
        ASSERT_TRUE(fila.Entra(std::move(t))) << "chamada " << i;
        respondeu.get_future().wait();
    }
    EXPECT_EQ(feitos, 200);
}

// A job run on the caller's thread takes a place like a worker's: the places still bound the jobs
// running at once, a job that waits is never overtaken, and the callers' threads running jobs are
// capped.
TEST(Fila, NaChegadaSoComLugarLivreSemFilaEDentroDoLimite)
{
    Fila fila(2, 4, 2000ms); // two places
    std::atomic<int> rodando { 0 }, maximo { 0 };
    std::atomic<bool> solta { false };
    std::mutex m;
    std::vector<int> ordem;
    auto trabalho = [&](int n, bool segura) {
        Fila::Trabalho t;
        t.executa = [&, n, segura](const std::function<void()>&) {
            const int agora = ++rodando;
            for (int mx = maximo; agora > mx && !maximo.compare_exchange_weak(mx, agora);) { }
            while (segura && !solta)
                std::this_thread::sleep_for(1ms);
            {
                std::lock_guard<std::mutex> trava(m);
                ordem.push_back(n);
            }
            --rodando;
        };
        return t;
    };

    // Free: it runs here, before ExecutaAqui returns.
    const auto aqui = std::this_thread::get_id();
    std::thread::id onde;
    Fila::Trabalho t;
    t.executa = [&](const std::function<void()>&) { onde = std::this_thread::get_id(); };
    ASSERT_TRUE(fila.ExecutaAqui(t, 1));
    EXPECT_EQ(onde, aqui);

    // One place held on a caller's thread, the other by a worker: no place is left, so a third
    // job waits in the queue, and while it waits nothing runs on a caller's thread.
    std::thread chamador([&] {
        auto j = trabalho(1, true);
        EXPECT_TRUE(fila.ExecutaAqui(j, 1));
    });
    ASSERT_TRUE(Aguarda([&] { return rodando == 1; }));
    auto outro = trabalho(9, false);
    EXPECT_FALSE(fila.ExecutaAqui(outro, 1)) << "o limite de threads de chegada é 1";
    ASSERT_TRUE(fila.Entra(trabalho(2, true)));
    ASSERT_TRUE(Aguarda([&] { return rodando == 2; }));
    ASSERT_TRUE(fila.Entra(trabalho(3, false)));
    auto depois = trabalho(4, false);
    EXPECT_FALSE(fila.ExecutaAqui(depois, 2)) << "um trabalho espera: ninguém passa à frente";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(rodando, 2) << "os dois lugares limitam o que roda, na chegada ou nos trabalhadores";
    solta = true;
    chamador.join();
    ASSERT_TRUE(Aguarda([&] {
        std::lock_guard<std::mutex> trava(m);
        return ordem.size() == 3;
    }));
    fila.Encerra();
    EXPECT_EQ(maximo, 2);
    std::sort(ordem.begin(), ordem.end());
    EXPECT_EQ(ordem, (std::vector<int> { 1, 2, 3 }));
}

struct Objeto {
    int id;
    bool quebrada() const { return false; }
};

TEST(Pool, QuemEsperaMaisRecebeAConexaoDevolvida)
{
    Pool<Objeto> pool(1);
    std::atomic<int> abertas { 0 };
    const Pool<Objeto>::Abridor abre
        = [&](QString*) { return std::make_unique<Objeto>(Objeto { ++abertas }); };
    QString erro;
    auto primeira = pool.Pega("k", abre, Pool<Objeto>::Relogio::now() + 5s, &erro);
    ASSERT_TRUE(primeira);

    // Eight requests line up one after the other; each takes the connection in turn and keeps
    // it for a moment.
    std::mutex m;
    std::vector<int> ordem;
    std::vector<std::thread> linhas;
    for (int n = 0; n < 8; ++n) {
        linhas.emplace_back([&, n] {
            QString e;
            auto c = pool.Pega("k", abre, Pool<Objeto>::Relogio::now() + 10s, &e);
            if (!c)
                return;
            {
                std::lock_guard<std::mutex> trava(m);
                ordem.push_back(n);
            }
            std::this_thread::sleep_for(5ms);
        });
        std::this_thread::sleep_for(30ms); // so that they arrive in this order
    }
    primeira = {};
    for (auto& l : linhas)
        l.join();
    EXPECT_EQ(ordem, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(abertas, 1) << "a mesma conexão passou de mão em mão";

    // A wait that runs out says Timeout and leaves the line.
    auto c = pool.Pega("k", abre, Pool<Objeto>::Relogio::now() + 1s, &erro);
    ASSERT_TRUE(c);
    EXPECT_FALSE(pool.Pega("k", abre, Pool<Objeto>::Relogio::now() + 100ms, &erro));
    EXPECT_TRUE(erro.contains("Timeout"));
    c = {};
    EXPECT_TRUE(pool.Pega("k", abre, Pool<Objeto>::Relogio::now() + 100ms, &erro))
        << "a conexão voltou ao pool";
}

} // namespace
