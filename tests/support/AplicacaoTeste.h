#pragma once
// Event loop for core tests: core objects that hand results back through Qt's event queue
// (worker downloads, timers) need a QCoreApplication and someone to run its events.

#include <functional>

namespace vendas::teste {

// Creates the process's QCoreApplication when there is none yet (kept for the whole run).
void garanteAplicacao();

// Runs the event loop until `condicao` holds or `limiteMs` passes; returns `condicao()`.
bool esperaAte(const std::function<bool()>& condicao, int limiteMs = 10000);

// Runs the event loop for `ms` milliseconds.
void processaEventos(int ms);

} // namespace vendas::teste
