#pragma once
// E-mail over SMTP with libcurl: submission port (587), STARTTLS required, user and password
// authentication. The mail host, the two sender accounts (new-order notice, support upload), the
// sender addresses and the support recipients are deployment settings (section [email] of the
// settings file, see docs/configuracao.md).
//
// The message is built here (RFC 5322 / MIME): UTF-8 text, headers with non-ASCII words encoded
// (RFC 2047), a body sent as 7bit when it is plain ASCII and as quoted-printable otherwise, and an
// optional file attachment streamed from disk in base64.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vendas {

struct ContaEmail {
    QString usuario, senha; // SMTP login
    QString remetente; // sender address
};

struct ConfigEmail {
    QString host; // mail host
    int porta = 587;
    QString arquivoCA; // CA bundle of a private certificate; empty: the system's
    int timeoutConexaoMs = 15000;
    int timeoutMs = 300000; // the whole exchange (an attachment may be large)
    ContaEmail pedidos; // new-order notice
    ContaEmail suporte; // support upload
    QStringList destinatariosSuporte;

    // Reads section [email] of the settings file. Missing keys stay empty (sending then fails
    // with the connect message); false only when the file cannot be read.
    static bool Carrega(const QString& arquivoIni, ConfigEmail* out, QString* erro);
};

struct MensagemEmail {
    QString remetente; // address
    QString nomeRemetente; // display name
    QStringList destinatarios;
    QString assunto;
    QString corpo; // lines ended by CR LF
    QString anexo; // path of a file to attach; empty: a plain-text message
    QString nomeAnexo; // file name shown for the attachment
};

// How a send ended. Conexao: the server was not reached, or the connection could not be made
// secure; Envio: the server answered but refused the login, a recipient or the message.
enum class FalhaEmail { Nenhuma, Conexao, Envio, Outra };

struct ResultadoEmail {
    FalhaEmail falha = FalhaEmail::Nenhuma;
    QString mensagem; // in Portuguese: what went wrong and what to check (the SMTP code when any)
    bool ok() const { return falha == FalhaEmail::Nenhuma; }
};

namespace EmailSmtp {

// The message's header and body up to (not including) the attachment's base64, and what follows
// it; exposed for tests. `limite` is the MIME boundary.
QByteArray Cabecalho(const MensagemEmail& m, const QByteArray& limite);
// A header text encoded for the wire: as is when ASCII, else one or more RFC 2047 words.
QByteArray TextoCabecalho(const QString& texto);
// Quoted-printable of UTF-8 text with CR LF line ends kept.
QByteArray QuotedPrintable(const QByteArray& texto);

// The connect step: whether the mail host answers on its port within the connect time-out (a
// plain TCP connection, closed at once). Blocks.
ResultadoEmail Conecta(const ConfigEmail& cfg);

// Connects, secures the connection (STARTTLS), logs in with `conta` and sends `m`. Blocks.
ResultadoEmail Envia(const ConfigEmail& cfg, const ContaEmail& conta, const MensagemEmail& m);

} // namespace EmailSmtp
} // namespace vendas
