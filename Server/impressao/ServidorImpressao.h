#pragma once
// The print server's one call, as the app sends it:
//
//   POST /datasnap/rest/TServerMethods1/print_json/<usuario>/<senha>
//   Content-Type: application/json      body {"texto":"<Base64 of the UTF-8 text, URL-encoded>"}
//
// User and password are checked (401 when they do not match): the user in any case (the app sends
// it upper-cased), the password exactly. The text is decoded, kept as one
// file in the spool folder (exactly the bytes the app encoded) and, when a CUPS queue is
// configured, printed there with `lp`. The answer is {"result":["<message>"]}; a receipt that
// cannot be kept or printed is answered with a message that begins with "Erro:".

#include <QString>
#include <httplib.h>

namespace vendas::impressao {

struct Config {
    QString usuario;
    QString senha;
    QString pasta; // spool folder
    QString fila; // CUPS queue; empty: the receipts are only kept
};

// Reads [impressao] usuario, senha, pasta_spool and fila_cups from an INI file.
bool LeConfig(const QString& arquivo, Config* out, QString* erro);

void Registra(httplib::Server& srv, const Config& cfg);

} // namespace vendas::impressao
