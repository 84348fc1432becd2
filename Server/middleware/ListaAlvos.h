#pragma once
// The back-office databases the middleware may open: the (ip, porta, arquivo) rows of the
// directory's ips_filiais. Read with the middleware's own directory account, kept for
// `validade`, and read again early (at most every few seconds) when a target is not found, so a
// branch added to the directory is served without a restart. A target outside the list is
// refused before any connection attempt.

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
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
    // `le` fills the rows of ips_filiais as (ip, porta, arquivo) triples, or fails with a message.
    using Leitor = std::function<bool(QList<QStringList>* linhas, QString* erro)>;
    ListaAlvos(Leitor le, std::chrono::seconds validade);

    // True when the target is listed. False with a message when it is not, or when the list
    // could never be read.
    bool Permitido(const Alvo& alvo, QString* erro);

private:
    bool recarrega(QString* erro); // with mutex_ held
    Leitor le_;
    std::chrono::seconds validade_;
    std::mutex mutex_;
    std::set<Alvo> alvos_;
    bool lida_ = false;
    std::chrono::steady_clock::time_point lidaEm_ {};
    std::chrono::steady_clock::time_point tentativa_ {};
};

} // namespace vendas::middleware
