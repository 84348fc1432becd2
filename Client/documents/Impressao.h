#pragma once
// The shop's print server: a REST server on the local network that prints the receipt text it
// receives. EnviaImpressao sends one receipt: a reachability probe first (so that a print server
// that is switched off costs only the probe's time-out), then one POST with the text Base64- and
// URL-encoded inside a small JSON object. The server answers with a text; a reply holding the
// quoted "Erro: marker means it could not print.
//
// The call blocks the calling thread: screens run it on a worker (see documents/ui/Tarefas.h).

#include "order/Fechamento.h"

#include <QByteArray>
#include <QString>

namespace vendas {

inline constexpr const char* kMsgServidorImpressaoAusente
    = "Erro: Conexão com servidor de impressão não encontrada.";

// Step 1 of the call: Base64 of the UTF-8 text in lines of 76 characters joined by CR LF, then
// percent-encoded for a URL (letters, digits and @ ! $ ' ( ) * - . _ kept, a space as "+").
QByteArray CodificaTextoImpressao(const QString& texto);

// Cleans a reply for display: "\n" (backslash, n) removed, "\r" (backslash, r) turned into a
// carriage return, then every remaining backslash removed.
QString LimpaEscapes(const QString& texto);

// Address of the print call. User and password are the last two path segments, user first; each
// is percent-encoded so that a "/" or "?" in them cannot change the path.
QString UrlImpressao(const QString& ip, int porta, const QString& usuario, const QString& senha);

// Longest the POST may take once connected (the server prints before it answers).
inline constexpr int kTimeoutRespostaImpressaoMs = 30000;

// Sends `texto` to the print server at ip:porta. True when the server accepted it; *erro then
// holds its (cleaned) reply. False with the error text otherwise.
bool EnviaImpressao(const QString& texto, const QString& ip, int porta, const QString& usuario,
    const QString& senha, int timeout, QString* erro);

// The print call as the closing sheet and the order history see it.
class ImpressoraRest : public ServidorImpressao {
public:
    bool EnviaImpressao(const QString& texto, const QString& ip, int porta, const QString& usuario,
        const QString& senha, int timeoutMs, QString* erro) override
    {
        return vendas::EnviaImpressao(texto, ip, porta, usuario, senha, timeoutMs, erro);
    }
};

} // namespace vendas
