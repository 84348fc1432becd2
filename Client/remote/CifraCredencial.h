#pragma once
// Credential cipher: the connection values the app sends to the middleware (server, port,
// database path, user, password) and the directory values kept in the deployment settings
// travel and rest only in this form. The app, the middleware and the support tool all use this
// one implementation.
//
// Text form of one value (version 1):
//   base64( 0x01 | IV (16 bytes) | AES-256-CBC(PKCS#7) of the UTF-8 text | HMAC-SHA256 (32 bytes) )
// with every "/" of the base64 text written "!>>!" so the value can travel as a URL path
// segment. The MAC covers the version byte, the IV and the cipher text (encrypt-then-MAC), so a
// damaged or forged value is refused instead of deciphering to garbage.
//
// Keys: PBKDF2-HMAC-SHA256 of the pass phrase (UTF-8) with the fixed salt Sal and Iteracoes
// rounds gives 64 bytes: the first 32 are the AES key, the last 32 the HMAC key. The salt is
// fixed on purpose: the pass phrase is a deployment secret shared by every installation, not a
// user's password, and a fixed salt lets a process derive the keys once and keep them (a
// middleware deciphers five values per request). A random IV per value keeps equal texts from
// giving equal values. Known-answer vectors are in docs/protocol.md.

#include <QByteArray>
#include <QString>

namespace vendas {

namespace cifra {
inline constexpr char Sal[] = "TalvoraVendas/credencial/v1";
inline constexpr int Iteracoes = 20000;
inline constexpr unsigned char Versao = 0x01;
} // namespace cifra

// Enciphers `texto` under `fraseSenha` with a fresh random IV. Empty when the pass phrase is
// empty or the system's random source fails (the caller then has nothing to send).
QString criptografa(const QString& texto, const QString& fraseSenha);

// Same with a given 16-byte IV; for known-answer vectors only (a real value needs a random IV).
QString criptografaComIv(const QString& texto, const QString& fraseSenha, const QByteArray& iv);

// Deciphers a value. Accepts "!>>!" and "!>>=" for "/". False with a Portuguese message when the
// value is not in the text form above, was damaged, or was made under another pass phrase.
bool descriptografa(
    const QString& cifrado, const QString& fraseSenha, QString* texto, QString* erro = nullptr);

} // namespace vendas
