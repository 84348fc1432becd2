#pragma once
// First-come first-served admission to the workers that run statements. `vagas` worker threads
// take the waiting jobs strictly in arrival order; at most `maximo` jobs wait; a job still waiting
// `espera` after it arrived is given up (its `desiste` runs instead, on the queue's own watch
// thread). Nothing else ever runs on a worker, so a slow client or a long wait for a free place
// never holds one. With `espera` zero a job runs only when a worker is free at once.
//
// ExecutaAqui lets the thread a request arrived on run its job itself when nobody waits and a
// place is free: the job then costs no hand-over to a worker and back (two thread wake-ups, a
// good part of a short call's time). Such jobs take one of the `vagas` places like any other, so
// `vagas` still bounds the jobs running at once.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vendas::middleware {

class Fila {
public:
    using Relogio = std::chrono::steady_clock;
    struct Trabalho {
        // On a worker. It calls `libera` once its answer is ready and before handing it over, so
        // that the client's next request already finds the worker free (the worker calls it
        // itself if the job did not).
        std::function<void(const std::function<void()>& libera)> executa;
        std::function<void()> desiste; // the wait ran out, or the queue closed before it ran
    };

    Fila(int vagas, int maximo, std::chrono::milliseconds espera);
    ~Fila(); // Encerra
    Fila(const Fila&) = delete;
    Fila& operator=(const Fila&) = delete;

    // Queues the job. False (nothing queued, nothing called) when the queue is full or closed.
    bool Entra(Trabalho trabalho);
    // Runs the job at once on the calling thread when a place is free, no job waits, and fewer
    // than `maximoAqui` jobs run on callers' threads now. False (nothing run, the job untouched)
    // otherwise.
    bool ExecutaAqui(Trabalho& trabalho, int maximoAqui);
    // Stops taking jobs, lets the workers finish what is queued and running, and joins them.
    void Encerra();

    int esperando() const;

private:
    struct Item {
        Trabalho trabalho;
        Relogio::time_point prazo;
    };
    void trabalha();
    void vigia();
    // Runs a job that holds a place and gives the place back (at the job's `libera`, or after it).
    void executa(Trabalho& trabalho);
    // A place given back: a job waiting for one may go to a worker.
    void solta();

    const int vagas_;
    const int maximo_;
    const std::chrono::milliseconds espera_;
    mutable std::mutex mutex_;
    std::condition_variable temTrabalho_;
    std::condition_variable acordaVigia_;
    std::deque<Item> fila_;
    int ocupadas_ = 0; // places taken by a job not yet released (on workers and callers' threads)
    int aqui_ = 0; // jobs running on callers' threads (ExecutaAqui)
    bool fechada_ = false;
    bool vigiaSemPrazo_ = false; // the watch sleeps with no deadline to wake at
    std::vector<std::thread> trabalhadores_;
    std::thread vigia_;
};

} // namespace vendas::middleware
