#pragma once
// The synchronisation run: brings the device up to date with the back office in one pass. It has
// no widgets: the progress screen (sync/ui/uAtualizaDados) runs it on a worker thread and shows
// its ProgressoSync; `vendas-db sincroniza` runs the same function from a terminal.
//
// Stages, in order, the first error ending the run (each returns an error text, empty on
// success, that starts with the stage's heading):
//   1 AtualizaDadosConfiguracoes   settings of the back office (edition rules, procedure level)
//   2 AtualizaDadosClientes        changed and new customers up, waiting orders up, customers down
//   3 AtualizaDadosGuias           representatives
//   4 AtualizaDadosTransportadora  carriers
//   5 AtualizaDadosPrazo           payment terms
//   6 AtualizaDadosClassProd       classifications, groups, order classifications, sale types
//   7 AtualizaDadosPagamentos      payment forms, card brands, instalments, cards
//   8 EnviaPedidos                 orders, sales and receipts up (upload/EnviaPedidos.h)
//   9 AtualizaDadosProdutos        the catalogue
// The errors of stages 2 and 8 pass through the reservation-denial translation. When every stage
// succeeded the last-run date moves on; either way, new orders sent in this run are announced by
// e-mail at the end.

#include "lookups/PedidosLocais.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>
#include <QVector>

namespace vendas {

class Antecipacao;
class Db;
class ProgressoSync;
class TDMConta;

// What a stage works with: the data module (database, gateway, edition, procedure level), the
// progress of the run, and the last-run date ("dd.mm.yyyy"; empty for a device that never
// finished a run), which every download procedure receives.
struct ContextoSync {
    TDMConta& dm;
    ProgressoSync& progresso;
    QString data;
    // Downloads read ahead, all at once (Antecipa, sync/Descarga.h), waiting for their steps.
    std::vector<std::shared_ptr<Antecipacao>> antecipadas = {};
};

// Stages (sync/SyncConfiguracoes.cpp, SyncClientes.cpp, SyncReferencias.cpp, SyncProdutos.cpp).
QString AtualizaDadosConfiguracoes(ContextoSync& c);
QString AtualizaDadosClientes(ContextoSync& c, QString* pedidos_email);
QString AtualizaDadosGuias(ContextoSync& c);
QString AtualizaDadosTransportadora(ContextoSync& c);
QString AtualizaDadosPrazo(ContextoSync& c);
QString AtualizaDadosClassProd(ContextoSync& c);
QString AtualizaDadosPagamentos(ContextoSync& c);
QString AtualizaDadosProdutos(ContextoSync& c);

// Reads every download of the reference stages (AtualizaDadosGuias to AtualizaDadosPagamentos)
// at once, before the first of them runs; each stage then takes its rows from there and logs,
// writes and fails exactly as when it reads them itself.
void AntecipaReferencias(ContextoSync& c);
// The same for the downloads of the catalogue stage (AtualizaDadosProdutos); the rows of each
// arrive while the tables before it are written.
void AntecipaProdutos(ContextoSync& c);

// The last-run date: "select min(data_alt_reg) from configuracoes" as text (empty when null).
bool ConsultaDataUltimaAtualizacao(Db& db, QString* data, QString* erro);
// data_alt_reg_old := data_alt_reg, then data_alt_reg := `dia` as "dd.mm.yyyy"; one transaction.
bool GravaDataUltimaAtualizacao(Db& db, const QDate& dia, QString* erro);

struct ResultadoAtualizacao {
    bool sucesso = false; // every stage and the e-mail succeeded ("@")
    QString erro; // otherwise what the user is shown: the stage's error, then the e-mail's
    QString pedidos_email; // the new orders sent in this run (what the e-mail listed)
    bool emailEnviado = false;
    // The saved orders and sales that got their number in this run (also when a later stage
    // failed), with number and customer, for the progress screen.
    QVector<PedidoEnviado> enviados;
};

// The run. Never throws: an unexpected failure ends it with a result like any error. The
// progress's AvisosSync is told to show the error panel and, on success, that the device is in
// step (the screen hides its "Offline" marker then).
ResultadoAtualizacao AtualizaDados(TDMConta& dm, ProgressoSync& progresso);

// "@" on success, otherwise the error: the value the progress screen publishes.
QString TextoResultado(const ResultadoAtualizacao& r);

} // namespace vendas
