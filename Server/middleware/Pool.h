#pragma once
// A bounded pool of database connections per key (one key per database and account). At most
// `maximo` connections exist per key, lent or idle; a request that finds none free waits until
// its deadline. Idle connections are closed by Varre after `ociosaSegundos`. A connection that
// reports itself broken (quebrada()) is closed instead of going back.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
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

    // A connection for `chave`: an idle one, a new one from `abre`, or the first one returned
    // before `prazo`. Empty with a message on failure; the message has "Timeout" when the wait
    // ran out.
    Emprestimo Pega(const QByteArray& chave, const Abridor& abre, Relogio::time_point prazo, QString* erro)
    {
        std::unique_lock<std::mutex> trava(mutex_);
        Grupo& g = grupos_[chave];
        for (;;) {
            if (!g.ociosas.empty()) {
                std::unique_ptr<C> c = std::move(g.ociosas.back().con);
                g.ociosas.pop_back();
                return Emprestimo(this, chave, std::move(c));
            }
            if (g.total < maximo_)
                break;
            if (cond_.wait_until(trava, prazo) == std::cv_status::timeout && g.ociosas.empty()
                && g.total >= maximo_) {
                *erro = QStringLiteral("Timeout: todas as %1 conexões deste banco estão ocupadas.")
                            .arg(maximo_);
                return {};
            }
        }
        ++g.total; // reserved while it opens, outside the lock
        trava.unlock();
        std::unique_ptr<C> c = abre(erro);
        if (!c) {
            std::lock_guard<std::mutex> t2(mutex_);
            --grupos_[chave].total;
            cond_.notify_all();
            return {};
        }
        return Emprestimo(this, chave, std::move(c));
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
                if (it->second.total == 0)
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
    int MaiorGrupo() const
    {
        std::lock_guard<std::mutex> trava(mutex_);
        int n = 0;
        for (const auto& [k, g] : grupos_)
            n = std::max(n, g.total);
        return n;
    }

private:
    void devolve(const QByteArray& chave, std::unique_ptr<C> c)
    {
        std::unique_ptr<C> fechar;
        {
            std::lock_guard<std::mutex> trava(mutex_);
            Grupo& g = grupos_[chave];
            if (c->quebrada()) {
                fechar = std::move(c);
                --g.total;
            } else {
                g.ociosas.push_back({ std::move(c), Relogio::now() });
            }
        }
        cond_.notify_all();
    }

    struct Ociosa {
        std::unique_ptr<C> con;
        Relogio::time_point desde;
    };
    struct Grupo {
        std::vector<Ociosa> ociosas;
        int total = 0;
    };
    const int maximo_;
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    std::map<QByteArray, Grupo> grupos_;
};

} // namespace vendas::middleware
