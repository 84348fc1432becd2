/*
 * Holds one process-wide override instant behind a mutex: now() returns it while it is valid and
 * reads the system clock otherwise, and the other methods go through the same state.
 */
#include "common/Clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace vendas {

namespace {

QMutex& trava()
{
    static QMutex mutex;
    return mutex;
}

// Null when the system clock is in use.
QDateTime& fixo()
{
    static QDateTime valor;
    return valor;
}

} // namespace

QDateTime Clock::now()
{
    {
        QMutexLocker locker(&trava());
        if (fixo().isValid())
            return fixo();
    }
    // Reached with the lock already released, since only the shared override needs guarding.
    return QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixed(const QDateTime& instante)
{
    QMutexLocker locker(&trava());
    fixo() = instante;
}

void Clock::reset()
{
    setFixed(QDateTime());
}

bool Clock::isFixed()
{
    QMutexLocker locker(&trava());
    return fixo().isValid();
}

} // namespace vendas
