#pragma once
// Request token. Every SQL text sent to the middleware ends with a token that proves the sender
// holds the shared secret of the installation: HMAC-SHA256 of the UTC date, written "yyyyMMdd"
// in ASCII, keyed by the secret (UTF-8), as 64 lower-case hexadecimal digits. It is appended as
//   "!<t<!" + the 64 digits
// after the "/" and "%" substitutions (see ProtocoloMiddleware.h). The middleware accepts the
// token of its own UTC date and of the days either side, so clocks a few hours apart still agree.

#include <QDate>
#include <QString>

namespace vendas::token {

inline constexpr char Marca[] = "!<t<!";
inline constexpr int Digitos = 64;
// Days accepted either side of the receiver's UTC date.
inline constexpr int Folga = 1;

// The token of `dataUtc`; empty when the secret is empty or the date invalid.
QString Calcula(const QDate& dataUtc, const QString& segredo);

// The suffix to append for the current UTC date (from the replaceable clock).
QString Sufixo(const QString& segredo);

enum class Conferencia { Valido, Ausente, Invalido };

// Checks the token at the end of `texto` against `hojeUtc` and its neighbours (constant-time
// comparison) and, when valid, gives the text without it in `semToken`.
Conferencia Confere(const QString& texto, const QString& segredo, const QDate& hojeUtc, QString* semToken);

} // namespace vendas::token
