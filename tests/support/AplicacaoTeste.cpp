/*
 * Runs Qt's event queue by hand, so tests can wait for queued results without calling exec().
 */
#include "support/AplicacaoTeste.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace vendas::teste {

void garanteAplicacao()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so both are static and outlive this
    // call.
    static int argc = 1;
    static char nome[] = "vendas_core_tests";
    static char* argv[] = { nome, nullptr };
    // Never destroyed: it lives until the test program ends.
    new QCoreApplication(argc, argv);
}

bool esperaAte(const std::function<bool()>& condicao, int limiteMs)
{
    garanteAplicacao();
    const QDeadlineTimer prazo(limiteMs);
    while (!condicao()) {
        if (prazo.hasExpired())
            return condicao();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void processaEventos(int ms)
{
    // The condition never holds, so the wait lasts until the deadline.
    esperaAte([] { return false; }, ms);
}

} // namespace vendas::teste
