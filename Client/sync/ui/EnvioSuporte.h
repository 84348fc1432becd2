#pragma once
// The settings page's support upload ("Enviar Base" / "Suporte"): after the user confirms, a
// worker copies the database and mails it to the support mailboxes (sync/EmailSuporte.h) while
// the page's STATUS label shows the steps; the outcome is told with the app's messages. The
// screens stay usable meanwhile: the database is never closed.

#include <QString>

class QLabel;

namespace vendas {

class TDMConta;

namespace EnvioSuporte {

// Asks "ATENÇÃO Deseja enviar os dados para o Suporte Técnico?" and, on OK, starts the upload.
// False when the user cancelled or an upload is already running.
bool Inicia(TDMConta& dm, QLabel* status);

// An upload is running (its messages not yet shown).
bool EmAndamento();

} // namespace EnvioSuporte
} // namespace vendas
