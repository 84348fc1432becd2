/*
 * Checks and records logins in the configuracoes table of the local database. GravaLoginOnline
 * stores digests of the typed user and password together with the user id, and EntraOffline later
 * compares new input with them, so both must trim the user and leave the password as typed.
 * GravaLogout changes only usuario_login_ativo: the digests and the last user stay, and an offline
 * login can still be accepted after it. RepresentanteConfere uses no database.
 */
#include "store/LoginLocal.h"

#include "common/uCriptografia.h"
#include "common/uUtil.h"
#include "store/Db.h"

namespace vendas::LoginLocal {

bool RepresentanteConfere(const QString& cpfRepresentante, const QString& usuarioDigitado)
{
    const QString vinculado = uUtil::SoNumeros(cpfRepresentante);
    // A stored "12.345-6" and a typed "123456" both reduce to 123456 and match; a stored text
    // without digits binds nobody.
    return vinculado.isEmpty() || uUtil::SoNumeros(usuarioDigitado) == vinculado;
}

Resultado EntraOffline(Db& db, const QString& usuario, const QString& senha, int* usuarioLogin, QString* erro)
{
    Query q(db,
        QStringLiteral("select app_usuario, app_senha, usuario_ultimo_login from configuracoes"
                       " order by configuracao_id limit 1"));
    // No row and no error text means an empty settings table, which is a refusal. With an error
    // text the query itself failed, and the caller gets Erro.
    if (!q.next()) {
        if (!q.error().isEmpty()) {
            if (erro)
                *erro = q.error();
            return Resultado::Erro;
        }
        return Resultado::Recusado;
    }
    const QString appUsuario = q.value(0).toString();
    const QString appSenha = q.value(1).toString();
    const QVariant ultimo = q.value(2);
    if (ultimo.isNull() || !uCriptografia::DigestIgual(appUsuario, uCriptografia::MD5(usuario.trimmed()))
        || !uCriptografia::DigestIgual(appSenha, uCriptografia::MD5(senha)))
        return Resultado::Recusado;

    const int id = ultimo.toInt();
    Query u(db, QStringLiteral("update configuracoes set usuario_ultimo_login = :uul "));
    u.bind(QStringLiteral(":uul"), id);
    if (!u.exec()) {
        if (erro)
            *erro = u.error();
        return Resultado::Erro;
    }
    *usuarioLogin = id;
    return Resultado::Aceito;
}

bool GravaLoginOnline(Db& db, const LoginOnline& v, QString* erro)
{
    Query q(db,
        QStringLiteral("update configuracoes set usuario_login_ativo = :u, vendedor_id = :vi,"
                       " vendedor_nome = :vn, app_usuario = :au, app_senha = :as,"
                       " usuario_ultimo_login = :uul, base_dados = :base_dados "));
    q.bind(QStringLiteral(":u"), v.usuarioId)
        .bind(QStringLiteral(":vi"), v.vendedorId)
        .bind(QStringLiteral(":vn"), v.vendedorNome)
        .bind(QStringLiteral(":au"), uCriptografia::MD5(v.usuarioDigitado.trimmed()))
        .bind(QStringLiteral(":as"), uCriptografia::MD5(v.senhaDigitada))
        .bind(QStringLiteral(":uul"), v.usuarioId)
        .bind(QStringLiteral(":base_dados"), QString(v.edicao));
    if (q.exec())
        return true;
    if (erro)
        *erro = q.error();
    return false;
}

bool GravaLogout(Db& db, QString* erro)
{
    Query q(db, QStringLiteral("update configuracoes set usuario_login_ativo = :u"));
    q.bind(QStringLiteral(":u"), -1);
    if (q.exec())
        return true;
    if (erro)
        *erro = q.error();
    return false;
}

} // namespace vendas::LoginLocal
