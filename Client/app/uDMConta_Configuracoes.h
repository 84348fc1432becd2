#pragma once
// The settings load: opens the local database (creating and migrating it when needed), reads
// the settings row into the running state, fills the device identity and asks the central
// directory for this company's back-office connection. The screens show the record afterwards.
//
// The load has a local part (the database; quick, on the screen thread) and a directory part
// (the network; on a worker while the screen shows its busy overlay). CarregaConfiguracoes runs
// both in turn for callers without a screen (the support tool, tests).

#include <QString>
#include <QVariant>

namespace vendas {

class TDMConta;

struct ResultadoCarga {
    bool offline = true; // the back-office lookup failed: the "Offline" marker is shown
    QString erroDiretorio; // what the lookup answered (never shown with an address in it)
    // The directory's company name and branch description (EdtLocal, EdtBase) when it found
    // the branch.
    bool filialLida = false;
    QString nome, descricao;
};

// Local part. Returns false with the error text when the database cannot be opened or read.
bool CarregaConfiguracoesLocal(TDMConta& dm, QString* erro);

// Directory part (BuscarDadosMySQL, then BuscarDadosFirebird for this company and branch). Never
// fails the load: a failure is the offline result. Blocks on the network.
ResultadoCarga ConsultaDiretorio(TDMConta& dm, const QVariant& empresa, const QVariant& filial);

// Both parts; the lookup of the central directory never makes the load fail.
bool CarregaConfiguracoes(TDMConta& dm, ResultadoCarga* resultado, QString* erro);

} // namespace vendas
