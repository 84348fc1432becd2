#pragma once
// The settings load: opens the local database (creating and migrating it when needed), reads
// the settings row into the running state, fills the device identity and asks the central
// directory for this company's back-office connection. The screens show the record afterwards.

#include <QString>

namespace vendas {

class TDMConta;

struct ResultadoCarga {
    bool offline = true; // the back-office lookup failed: the "Offline" marker is shown
    QString erroDiretorio; // what the lookup answered (never shown with an address in it)
};

// Returns false with the error text when the database cannot be opened or read; the lookup of
// the central directory never makes the load fail.
bool CarregaConfiguracoes(TDMConta& dm, ResultadoCarga* resultado, QString* erro);

} // namespace vendas
