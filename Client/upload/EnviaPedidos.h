#pragma once
// Order upload: sends the saved orders, direct sales and receipts to the back office and brings
// back their numbers. Called by the synchronisation run on its worker thread, from two places:
// the customer stage (after new customers were registered, when any order is not yet 'S') and
// stage 8 of the run. See sync/AtualizaDados.h for the run.
//
// Contract for the implementation:
// - Returns an error text, empty on success; never throws. The run shows the text after its
//   reservation-denial translation (sync/NegacaoReserva.h), so a refused reservation must come
//   back with the back office's text (the one holding "PROC_NEGADO").
// - `pedidos_email` is extended with the description of each new order sent (the text the run
//   mails at its end); it is never cleared here.
// - Progress and log go through `progresso`, as the download stages do: IniciaPasso(rows) and
//   AvancaPasso() per row for the upper bar, RegistraContagem(label, n, Contagem::Incluido /
//   Atualizado) for the log lines. The overall bar belongs to the run: do not advance it here.
// - Back-office calls go through the data module's gateway (dm.OpenFB / dm.ExecFB); local writes
//   through dm.db. The edition (dm.BASE_DADOS), the procedure level (dm.versao_store_procedure)
//   and the reservation switch (dm.estado.empenha) are set by the settings stage that ran before.

#include <QString>

namespace vendas {

class TDMConta;
class ProgressoSync;

QString EnviaPedidos(TDMConta& dm, QString* pedidos_email, ProgressoSync& progresso);

} // namespace vendas
