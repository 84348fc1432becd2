#pragma once
// The back-office databases the middleware may open: the (ip, porta, arquivo) rows of the
// directory's ips_filiais, read with the middleware's own directory account. A target outside
// the list is refused before any connection attempt.
//
// The list is read on a thread of its own, never while a call holds the lock: a call only looks
// at the list in memory. Once the list is older than `validade` a call asks for a new reading and
// goes on with the list it has; while the directory cannot be read (stopped, hung, unreachable)
// the last list read keeps being used for `tolerancia` more, after which calls are refused with a
// clear message until a reading succeeds again. A target not in the list asks for a reading at
// once (at most every few seconds), so a branch added to the directory is served without a
// restart; only such a call, and a call made before any list was read, waits for that reading,
// and for at most its own bounded time.

#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

namespace vendas::middleware {

struct Alvo {
    QString host; // lower case
    int porta = 3050;
    QString arquivo;
    bool operator<(const Alvo& o) const
    {
        return std::tie(host, porta, arquivo) < std::tie(o.host, o.porta, o.arquivo);
    }
};

// Port text as the app and the directory write it: empty means Firebird's 3050. False when the
// text is not a port number.
bool PortaFirebird(const QString& texto, int* porta);

class ListaAlvos {
public:
    using Relogio = std::chrono::steady_clock;
    // `le` fills the rows of ips_filiais as (ip, porta, arquivo) triples, or fails with a message.
    // It runs on the list's own thread and should give up on its own after a bounded time.
    using Leitor = std::function<bool(QList<QStringList>* linhas, QString* erro)>;
    ListaAlvos(Leitor le, std::chrono::seconds validade, std::chrono::seconds tolerancia);
    // Waits for a reading in progress to end (bounded by the reader's own time-outs).
    ~ListaAlvos();
    ListaAlvos(const ListaAlvos&) = delete;
    ListaAlvos& operator=(const ListaAlvos&) = delete;

    // True when the target is listed. False with a message when it is not, when the list could
    // never be read, or when the last list is older than validade + tolerancia. `espera` bounds
    // how long a call may wait for a reading it needs (a target not found, no list yet).
    bool Permitido(const Alvo& alvo, std::chrono::milliseconds espera, QString* erro);

private:
    void roda(); // the reading thread
    void pedeLeitura(Relogio::time_point agora); // with mutex_ held
    // Waits (mutex_ held through `trava`) until a reading that ends after `desde` is over.
    void esperaLeitura(std::unique_lock<std::mutex>& trava, quint64 desde, Relogio::time_point prazo);

    Leitor le_;
    const std::chrono::seconds validade_;
    const std::chrono::seconds tolerancia_;

    std::mutex mutex_;
    std::condition_variable pedido_; // wakes the reading thread
    std::condition_variable lida_; // wakes calls waiting for a reading
    std::shared_ptr<const std::set<Alvo>> alvos_; // null until the first good reading
    Relogio::time_point lidaEm_ {}; // time of the last good reading
    Relogio::time_point tentativa_ {}; // start of the last reading asked for
    QString erroLeitura_; // message of the last failed reading (empty after a good one)
    quint64 leituras_ = 0; // readings ended, good or not
    bool pedida_ = false; // a reading is asked for or in progress
    bool fim_ = false;
    std::thread linha_;
};

} // namespace vendas::middleware
