#pragma once
// The one source of "now" and "today". Production code asks Clock; tests fix the time with
// setFixed() and put the real clock back with reset(). Safe to call from any thread.

#include <QDate>
#include <QDateTime>

namespace vendas {

class Clock {
public:
    // Local date and time: the fixed value when one is set, the system clock otherwise.
    static QDateTime now();
    static QDate today();

    // From now on now() returns `instante` (it does not advance) until reset().
    // An invalid QDateTime is the same as reset().
    static void setFixed(const QDateTime& instante);
    static void reset();
    static bool isFixed();
};

} // namespace vendas
