#pragma once
// The login rules that work on the local database alone: the representative bound to the
// device, the offline login against the digests of the last online login, the record of an
// online login and the logout.

#include <QChar>
#include <QString>

namespace vendas {

class Db;

namespace LoginLocal {

// A device bound to a representative (a non-empty document after keeping digits only) accepts
// only a user field whose digits equal it. An unbound device accepts any user.
bool RepresentanteConfere(const QString& cpfRepresentante, const QString& usuarioDigitado);

enum class Resultado { Aceito, Recusado, Erro };

// Offline login: the digest of the user field (trimmed, as stored) must equal `app_usuario` and
// the digest of the password as typed must equal `app_senha`. On success *usuarioLogin takes
// `usuario_ultimo_login`, which is written back. A device where nobody ever logged in online
// (no digests, or no last user) refuses every offline login. Erro means the database failed.
Resultado EntraOffline(
    Db& db, const QString& usuario, const QString& senha, int* usuarioLogin, QString* erro);

// What an accepted online login leaves in the settings record: the active and last user, the
// attendant, the digests for the next offline login and the edition of the back office.
struct LoginOnline {
    int usuarioId = -1;
    int vendedorId = -1;
    QString vendedorNome;
    QString usuarioDigitado; // the digest is taken of the trimmed text
    QString senhaDigitada; // the digest is taken of the text as typed
    QChar edicao = u'N';
};
bool GravaLoginOnline(Db& db, const LoginOnline& v, QString* erro);

// Logout: nobody stays logged in across restarts (usuario_login_ativo = -1).
bool GravaLogout(Db& db, QString* erro);

} // namespace LoginLocal
} // namespace vendas
