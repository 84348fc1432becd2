#include "Fila.h"

#include <algorithm>

namespace vendas::middleware {

Fila::Fila(int vagas, int maximo, std::chrono::milliseconds espera)
    : vagas_(vagas)
    , maximo_(maximo)
    , espera_(espera)
{
    trabalhadores_.reserve(size_t(vagas_));
    for (int i = 0; i < vagas_; ++i)
        trabalhadores_.emplace_back([this] { trabalha(); });
    vigia_ = std::thread([this] { vigia(); });
}

Fila::~Fila()
{
    Encerra();
}

bool Fila::Entra(Trabalho trabalho)
{
    bool cronometra;
    {
        std::lock_guard<std::mutex> trava(mutex_);
        if (fechada_)
            return false;
        // A free worker takes it at once; otherwise it waits its turn, if it may wait at all.
        const bool livre = vagas_ - ocupadas_ > int(fila_.size());
        if (!livre && (espera_.count() == 0 || int(fila_.size()) >= maximo_))
            return false;
        // A job a free worker is about to take is not timed: it cannot be overtaken.
        fila_.push_back(
            { std::move(trabalho), livre ? Relogio::time_point::max() : Relogio::now() + espera_ });
        // The watch wakes at the first deadline it knows; it needs telling only when it knew none.
        cronometra = !livre && vigiaSemPrazo_;
    }
    temTrabalho_.notify_one();
    if (cronometra)
        acordaVigia_.notify_one();
    return true;
}

bool Fila::ExecutaAqui(Trabalho& trabalho, int maximoAqui)
{
    {
        std::lock_guard<std::mutex> trava(mutex_);
        if (fechada_ || !fila_.empty() || ocupadas_ >= vagas_ || aqui_ >= maximoAqui)
            return false;
        ++ocupadas_;
        ++aqui_;
    }
    executa(trabalho);
    std::lock_guard<std::mutex> trava(mutex_);
    --aqui_;
    return true;
}

void Fila::executa(Trabalho& trabalho)
{
    bool liberada = false;
    const std::function<void()> libera = [this, &liberada] {
        if (!liberada) {
            liberada = true;
            solta();
        }
    };
    trabalho.executa(libera);
    libera();
}

void Fila::solta()
{
    bool acorda;
    {
        std::lock_guard<std::mutex> trava(mutex_);
        --ocupadas_;
        acorda = !fila_.empty();
    }
    if (acorda)
        temTrabalho_.notify_one();
}

void Fila::Encerra()
{
    {
        std::lock_guard<std::mutex> trava(mutex_);
        if (fechada_ && trabalhadores_.empty())
            return;
        fechada_ = true;
    }
    temTrabalho_.notify_all();
    acordaVigia_.notify_all();
    for (auto& t : trabalhadores_)
        t.join();
    trabalhadores_.clear();
    // The workers took what was queued without telling the watch, which may sleep until a deadline
    // of a job already gone.
    acordaVigia_.notify_all();
    if (vigia_.joinable())
        vigia_.join();
}

int Fila::esperando() const
{
    std::lock_guard<std::mutex> trava(mutex_);
    return int(fila_.size());
}

void Fila::trabalha()
{
    std::unique_lock<std::mutex> trava(mutex_);
    for (;;) {
        // A job waits for a free place too: jobs run on callers' threads hold places.
        temTrabalho_.wait(trava, [this] { return (!fila_.empty() && ocupadas_ < vagas_) || fechada_; });
        if (fila_.empty())
            return; // closed and nothing left
        Item item = std::move(fila_.front());
        fila_.pop_front();
        ++ocupadas_;
        trava.unlock();
        executa(item.trabalho);
        item = {}; // what the job held goes before the next one
        trava.lock();
    }
}

void Fila::vigia()
{
    // Jobs wait the same time, so the first timed one in the queue is the first to run out (the
    // untimed ones are about to be taken by a free worker).
    std::unique_lock<std::mutex> trava(mutex_);
    for (;;) {
        if (fila_.empty() && fechada_)
            return;
        const auto it = std::find_if(
            fila_.begin(), fila_.end(), [](const Item& i) { return i.prazo != Relogio::time_point::max(); });
        if (it == fila_.end()) {
            if (fechada_)
                return; // the workers run what is left
            vigiaSemPrazo_ = true;
            acordaVigia_.wait(trava);
            vigiaSemPrazo_ = false;
            continue;
        }
        if (Relogio::now() < it->prazo) {
            acordaVigia_.wait_until(trava, it->prazo);
            continue;
        }
        Item item = std::move(*it);
        fila_.erase(it);
        trava.unlock();
        if (item.trabalho.desiste)
            item.trabalho.desiste();
        item = {};
        trava.lock();
    }
}

} // namespace vendas::middleware
