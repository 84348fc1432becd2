#pragma once
// The link shaper (vendas-enlace) as tests run it: a separate process between the test's client
// and a server on loopback, with the options given (profile, rates, fault mode); stopped when
// the object goes.

#include <QProcess>
#include <QStringList>

namespace vendas::teste {

class EnlaceTeste {
public:
    EnlaceTeste(const QString& programa, int portaDestino, const QStringList& opcoes);
    ~EnlaceTeste();
    EnlaceTeste(const EnlaceTeste&) = delete;
    EnlaceTeste& operator=(const EnlaceTeste&) = delete;

    // The port it listens on; 0 when it did not start.
    int porta() const { return porta_; }
    // Its counters line: "contadores conexoes=N sobe=B desce=B cortes=N".
    QString Contadores();
    // One value of the counters line ("cortes", "conexoes", ...).
    qint64 Contador(const QString& nome);

private:
    QProcess p_;
    int porta_ = 0;
};

} // namespace vendas::teste
