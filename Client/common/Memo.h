#pragma once
// A small memo of a costly pure function whose arguments repeat (the keys derived from a pass
// phrase, a day's request token, enciphered connection values), shared by threads. It holds at
// most `capacidade` entries: when full it starts over, and the entries in use come back at the
// next call.

#include <QHash>
#include <mutex>

namespace vendas {

template <typename Chave, typename Valor> class Memo {
public:
    explicit Memo(qsizetype capacidade)
        : capacidade_(capacidade)
    {
    }

    // True with the value kept for `chave`.
    bool Busca(const Chave& chave, Valor* valor) const
    {
        std::lock_guard trava(mutex_);
        const auto it = valores_.constFind(chave);
        if (it == valores_.constEnd())
            return false;
        *valor = *it;
        return true;
    }

    void Guarda(const Chave& chave, const Valor& valor)
    {
        std::lock_guard trava(mutex_);
        if (valores_.size() >= capacidade_)
            valores_.clear();
        valores_.insert(chave, valor);
    }

private:
    const qsizetype capacidade_;
    mutable std::mutex mutex_;
    QHash<Chave, Valor> valores_;
};

} // namespace vendas
