/*
 * Starts the shaper as a child process and talks to it through its standard output and one signal.
 * The constructor waits for the line announcing the port, so later lines are answers to SIGUSR1.
 */
#include "support/EnlaceTeste.h"

#include <QRegularExpression>
#include <csignal>

namespace vendas::teste {

EnlaceTeste::EnlaceTeste(const QString& programa, int portaDestino, const QStringList& opcoes)
{
    p_.start(programa,
        QStringList { QStringLiteral("--destino"), QStringLiteral("127.0.0.1:%1").arg(portaDestino),
            QStringLiteral("--vida"), QStringLiteral("600") }
            + opcoes);
    // If no output comes within ten seconds, porta_ keeps its initial 0.
    if (!p_.waitForReadyRead(10000))
        return;
    const auto m = QRegularExpression(QStringLiteral("^escutando 127\\.0\\.0\\.1:(\\d+)"))
                       .match(QString::fromUtf8(p_.readLine()));
    porta_ = m.hasMatch() ? m.captured(1).toInt() : 0;
}

EnlaceTeste::~EnlaceTeste()
{
    p_.terminate();
    if (!p_.waitForFinished(5000))
        p_.kill();
    p_.waitForFinished(5000);
}

QString EnlaceTeste::Contadores()
{
    ::kill(pid_t(p_.processId()), SIGUSR1);
    // Waits in steps of 100 ms, about 5 seconds at most; without a full line the result may be
    // empty, which Contador turns into -1.
    for (int i = 0; i < 50 && !p_.canReadLine(); ++i)
        p_.waitForReadyRead(100);
    return QString::fromUtf8(p_.readLine()).trimmed();
}

qint64 EnlaceTeste::Contador(const QString& nome)
{
    const auto m = QRegularExpression(QRegularExpression::escape(nome) + QStringLiteral("=(\\d+)"))
                       .match(Contadores());
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

} // namespace vendas::teste
