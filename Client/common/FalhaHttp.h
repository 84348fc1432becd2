#pragma once
// A failed HTTP exchange told to the user: one Portuguese sentence that says what happened and
// what to check (the address, the network, the user and password, the device's clock), never
// libcurl's or HTTP's English. Used by the print call, the PDF service and the restore download;
// the gateway has its own transport table.

#include "common/HttpCliente.h"

#include <QString>

namespace vendas {

struct ServicoHttp {
    // The other side as a sentence names it, starting with its article ("o servidor de
    // impressão"), so that "d" + nome reads "do servidor de impressão".
    QString nome;
    // Said after "recusou o usuário e a senha (HTTP 401)." (where the user and password are set).
    QString dicaAcesso;
    // The whole sentence for a 404, when the missing thing has a name of its own (the device's
    // copy on the restore server); empty: "… não encontrou o serviço pedido …".
    QString naoEncontrado;
};

// `r` failed (no answer, or an answer with a status of 400 or more); the sentence for the user.
QString DescreveFalhaHttp(const HttpResposta& r, const ServicoHttp& servico);

} // namespace vendas
