#pragma once
// A bounded pool of database connections per key (one key per database and account). At most
// `maximo` connections exist per key, lent or idle; a request that finds none free waits in line
// until its deadline: a connection given back goes straight to the longest waiter (first come,
// first served; a newcomer never takes it ahead of those waiting). Idle connections are closed by
// Varre after `ociosaSegundos`. A connection that reports itself broken (quebrada()) is closed
// instead of going back, and the first waiter may open a new one in its place.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vendas::middleware {

template <typename C> class Pool {
public:
    using Relogio = std::chrono::steady_clock;
    using Abridor = std::function<std::unique_ptr<C>(QString* erro)>;

    explicit Pool(int maximo)
        : maximo_(maximo)
    {
    }

    class Emprestimo {
    public:
        Emprestimo() = default;
        Emprestimo(Pool* p, QByteArray chave, std::unique_ptr<C> c)
            : pool_(p)
            , chave_(std::move(chave))
            , con_(std::move(c))
        {
        }
        Emprestimo(Emprestimo&& o) noexcept = default;
        Emprestimo& operator=(Emprestimo&& o) noexcept
        {
            devolve();
            pool_ = o.pool_;
            chave_ = std::move(o.chave_);
            con_ = std::move(o.con_);
            return *this;
        }
        ~Emprestimo() { devolve(); }
        C* operator->() const { return con_.get(); }
        explicit operator bool() const { return bool(con_); }

    private:
        void devolve()
        {
            if (pool_ && con_)
                pool_->devolve(chave_, std::move(con_));
            pool_ = nullptr;
        }
        Pool* pool_ = nullptr;
        QByteArray chave_;
        std::unique_ptr<C> con_;
    };

    // A connection for `chave`: an idle one, a new one from `abre`, or the first one given back
    // before `prazo` to this request's turn. Empty with a message on failure; the message has
    // "Timeout" when the wait ran out.
    Emprestimo Pega(const QByteArray& chave, const Abridor& abre, Relogio::time_point prazo, QString* erro)
    {
        std::unique_lock<std::mutex> trava(mutex_);
        Grupo& g = grupos_[chave];
        if (g.fila.empty()) {
            if (!g.ociosas.empty()) {
                std::unique_ptr<C> c = std::move(g.ociosas.back().con);
                g.ociosas.pop_back();
                return Emprestimo(this, chave, std::move(c));
            }
            if (g.total < maximo_) {
                ++g.total; // reserved while it opens, outside the lock
                trava.unlock();
                return abreReservada(chave, abre, erro);
            }
        }
        Espera e;
        g.fila.push_back(&e);
        while (!e.pronta) {
            if (e.cond.wait_until(trava, prazo) == std::cv_status::timeout && !e.pronta) {
                g.fila.erase(std::find(g.fila.begin(), g.fila.end(), &e));
                *erro = QStringLiteral("Timeout: todas as %1 conexões deste banco estão ocupadas.")
                            .arg(maximo_);
                return {};
            }
        }
        if (e.con)
            return Emprestimo(this, chave, std::move(e.con));
        trava.unlock(); // a place was handed over (total already counts it): open a new connection
        return abreReservada(chave, abre, erro);
    }

    // Closes idle connections unused for `ociosa`.
    void Varre(std::chrono::seconds ociosa)
    {
        std::vector<std::unique_ptr<C>> fechar;
        {
            std::lock_guard<std::mutex> trava(mutex_);
            const auto limite = Relogio::now() - ociosa;
            for (auto it = grupos_.begin(); it != grupos_.end();) {
                auto& o = it->second.ociosas;
                for (auto i = o.begin(); i != o.end();) {
                    if (i->desde <= limite) {
                        fechar.push_back(std::move(i->con));
                        i = o.erase(i);
                        --it->second.total;
                    } else {
                        ++i;
                    }
                }
                if (it->second.total == 0 && it->second.fila.empty())
                    it = grupos_.erase(it);
                else
                    ++it;
            }
        }
        fechar.clear(); // detached outside the lock
    }

    // Connections that exist now (lent and idle), over all keys.
    int Total() const
    {
        std::lock_guard<std::mutex> trava(mutex_);
        int n = 0;
        for (const auto& [k, g] : grupos_)
            n += g.total;
        return n;
    }
    // What each key holds now: its connections (lent, idle or opening), the idle ones, and the
    // requests waiting in line for one.
    struct Uso {
        QByteArray chave;
        int total = 0;
        int ociosas = 0;
        int esperando = 0;
    };
    std::vector<Uso> Usos() const
    {
        std::lock_guard<std::mutex> trava(mutex_);
        std::vector<Uso> u;
        for (const auto& [k, g] : grupos_)
            u.push_back({ k, g.total, int(g.ociosas.size()), int(g.fila.size()) });
        return u;
    }
    int MaiorGrupo() const
    {
        std::lock_guard<std::mutex> trava(mutex_);
        int n = 0;
        for (const auto& [k, g] : grupos_)
            n = std::max(n, g.total);
        return n;
    }

private:
    struct Espera {
        std::condition_variable cond;
        bool pronta = false;
        std::unique_ptr<C> con; // given back to this waiter; empty: it may open one
    };
    struct Ociosa {
        std::unique_ptr<C> con;
        Relogio::time_point desde;
    };
    struct Grupo {
        std::vector<Ociosa> ociosas;
        int total = 0;
        std::deque<Espera*> fila; // waiters in arrival order
    };

    Emprestimo abreReservada(const QByteArray& chave, const Abridor& abre, QString* erro)
    {
        std::unique_ptr<C> c = abre(erro);
        if (!c) {
            std::lock_guard<std::mutex> trava(mutex_);
            Grupo& g = grupos_[chave];
            --g.total;
            passaVez(g);
            return {};
        }
        return Emprestimo(this, chave, std::move(c));
    }

    // A place freed up (a connection closed or failed to open): the first waiter may open one.
    void passaVez(Grupo& g)
    {
        if (g.fila.empty() || g.total >= maximo_)
            return;
        Espera* e = g.fila.front();
        g.fila.pop_front();
        ++g.total;
        e->pronta = true;
        e->cond.notify_one();
    }

    void devolve(const QByteArray& chave, std::unique_ptr<C> c)
    {
        std::unique_ptr<C> fechar;
        std::lock_guard<std::mutex> trava(mutex_);
        Grupo& g = grupos_[chave];
        if (c->quebrada()) {
            fechar = std::move(c);
            --g.total;
            passaVez(g);
        } else if (!g.fila.empty()) {
            Espera* e = g.fila.front();
            g.fila.pop_front();
            e->con = std::move(c);
            e->pronta = true;
            e->cond.notify_one();
        } else {
            g.ociosas.push_back({ std::move(c), Relogio::now() });
        }
    }

    const int maximo_;
    mutable std::mutex mutex_;
    std::map<QByteArray, Grupo> grupos_;
};

} // namespace vendas::middleware
