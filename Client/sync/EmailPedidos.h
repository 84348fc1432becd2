#pragma once
// The new-order notice: at the end of a run that sent new orders, a plain-text message listing
// them goes to the company's address from the central directory, from the new-order account.

#include "sync/EmailSmtp.h"

#include <QString>

namespace vendas {

class ProgressoSync;
class TDMConta;
struct SessionState;

// "Representante" for a representative's device, "Usuario" otherwise.
QString PalavraTipoUsuario(const SessionState& estado);

// The notice for `email` listing `pedidos_email`.
MensagemEmail MensagemPedidosNovos(
    const SessionState& estado, const ConfigEmail& cfg, const QString& pedidos_email, const QString& email);

// Sends the notice (envia_email). Empty on success, otherwise the error the run shows. The
// status line of the progress shows "Conectando...", "Enviando...", "Desconectando..." meanwhile.
QString envia_email(TDMConta& dm, const QString& pedidos_email, const QString& email, ProgressoSync& p);

} // namespace vendas
