/*
 * Moves settings between the table and memory: one function reads the first row into a record, and
 * three write a group of columns. The two larger writers count the rows first, then pick an update
 * or an insert with the same placeholder names, so one chain of binds serves both. A write that
 * failed to prepare or bind is reported when it is run.
 */
#include "store/Configuracoes.h"

#include "store/Db.h"
#include "store/uCriaSQLite.h"

namespace vendas::Configuracoes {

namespace {

// A NULL and a column the table lacks both come back as an empty string.
QString Texto(const Query& q, const char* coluna)
{
    return q.value(QString::fromLatin1(coluna)).toString();
}

// Tells absence from NULL: a missing column gives nullopt, a NULL one gives an optional holding an
// empty string.
std::optional<QString> Opcional(const Query& q, const char* coluna)
{
    const int i = q.columnIndex(QString::fromLatin1(coluna));
    if (i < 0)
        return std::nullopt;
    return q.value(i).toString();
}

// Text that is not a whole int becomes SQL NULL: " 12 " gives 12, while "", "12a" and "3000000000"
// (beyond int) give NULL.
QVariant InteiroOuNulo(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

// The result says whether the count ran, *tem whether a row exists. Callers must test the result
// first, as *tem is also false after a failure.
bool TemLinha(Db& db, bool* tem, QString* erro)
{
    bool ok = false;
    const QVariant n = db.scalar(QStringLiteral("select count(*) from configuracoes"), &ok, erro);
    *tem = ok && n.toInt() > 0;
    return ok;
}

bool Executa(Query& q, QString* erro)
{
    if (q.exec())
        return true;
    if (erro)
        *erro = q.error();
    return false;
}

} // namespace

bool Le(Db& db, RegistroConfiguracoes* out, QString* erro)
{
    // select * still prepares when the file lacks a later column; naming that column here would
    // make the whole read fail.
    Query q(db, QStringLiteral("select * from configuracoes order by configuracao_id limit 1"));
    if (!q.prepared()) {
        if (erro)
            *erro = q.error();
        return false;
    }
    // Filled apart and copied at the end, so a failed read leaves *out as it was.
    RegistroConfiguracoes r;
    // next() is false both at the end and on failure; the error text tells an empty table from a
    // failed read.
    if (!q.next()) {
        if (!q.error().isEmpty()) {
            if (erro)
                *erro = q.error();
            return false;
        }
        *out = r;
        return true;
    }
    r.existe = true;
    r.ip = Texto(q, "ip");
    r.porta = Texto(q, "porta");
    r.usuario = Texto(q, "usuario");
    r.senha = Texto(q, "senha");
    r.usuario_login_ativo = q.value(QStringLiteral("usuario_login_ativo"));
    r.vendedor_id = q.value(QStringLiteral("vendedor_id"));
    r.vendedor_nome = Texto(q, "vendedor_nome");
    r.cpf_representante = Texto(q, "cpf_representante");
    r.empresa = q.value(QStringLiteral("empresa"));
    r.filial = q.value(QStringLiteral("filial"));
    r.nome = Texto(q, "nome");
    r.descricao = Texto(q, "descricao");
    // Only 1 stays 1: NULL, 0 and 2 all read as 0.
    r.tipo_usuario = q.value(QStringLiteral("tipo_usuario")).toInt() == 1 ? 1 : 0;
    const QVariant foto = q.value(QStringLiteral("exibe_foto_produto"));
    r.exibe_foto_produto = foto.isNull() ? false : foto.toInt() != 0;
    r.base_dados = q.value(QStringLiteral("base_dados"));
    r.empenho_ped = Opcional(q, "empenho_ped");
    r.tam_antigos = Opcional(q, "tam_antigos");
    r.cor_antigos = Opcional(q, "cor_antigos");
    r.data_alt_reg = Texto(q, "data_alt_reg");
    r.data_alt_reg_old = Texto(q, "data_alt_reg_old");
    *out = r;
    return true;
}

QChar Edicao(const QVariant& base_dados)
{
    const QString v = base_dados.toString();
    if (v == QLatin1String("S"))
        return u'S';
    if (v == QLatin1String("F"))
        return u'F';
    return u'N';
}

// Text that does not convert also counts as nobody: "12" gives 12, "abc" gives -1.
int UsuarioAtivo(const QVariant& usuario_login_ativo)
{
    if (usuario_login_ativo.isNull())
        return -1;
    bool ok = false;
    const int n = usuario_login_ativo.toInt(&ok);
    return ok ? n : -1;
}

bool SalvaImpressao(Db& db, const Impressao& v, QString* erro)
{
    bool tem = false;
    if (!TemLinha(db, &tem, erro))
        return false;
    // The insert path only runs on a table that lost its row: it carries the schema version,
    // since a settings table without one would be taken for a database without a schema.
    Query q(db,
        tem ? QStringLiteral("update configuracoes set ip= :i, porta= :p, usuario= :u, senha= :s")
            : QStringLiteral("insert into configuracoes (ip, porta, usuario, senha, base_versao)"
                             " values (:i, :p, :u, :s, :bv)"));
    q.bind(QStringLiteral(":i"), v.ip)
        .bind(QStringLiteral(":p"), v.porta)
        .bind(QStringLiteral(":u"), v.usuario.toUpper())
        .bind(QStringLiteral(":s"), v.senha);
    // Only the insert text has :bv. Binding it on the update would be an unknown parameter, and
    // exec() refuses to run after a failed bind.
    if (!tem)
        q.bind(QStringLiteral(":bv"), uCriaSQLite::VersaoAtual);
    return Executa(q, erro);
}

bool SalvaProvisionamento(Db& db, const Provisionamento& v, QString* erro)
{
    bool tem = false;
    if (!TemLinha(db, &tem, erro))
        return false;
    // ip and porta are NOT NULL: a new row takes the values the schema creates the row with.
    Query q(db,
        tem ? QStringLiteral("update configuracoes set exibe_foto_produto= :f, empresa = :e, filial = :fi,"
                             " nome = :n, descricao = :d, tipo_usuario = :tu")
            : QStringLiteral("insert into configuracoes (exibe_foto_produto, empresa, filial, nome,"
                             " descricao, tipo_usuario, ip, porta, base_versao)"
                             " values (:f, :e, :fi, :n, :d, :tu, '-', '211', :bv)"));
    q.bind(QStringLiteral(":f"), v.exibeFoto ? 1 : 0)
        .bind(QStringLiteral(":e"), InteiroOuNulo(v.empresa))
        .bind(QStringLiteral(":fi"), InteiroOuNulo(v.filial))
        .bind(QStringLiteral(":n"), v.nome)
        .bind(QStringLiteral(":d"), v.descricao)
        .bind(QStringLiteral(":tu"), v.tipoUsuario);
    if (!tem)
        q.bind(QStringLiteral(":bv"), uCriaSQLite::VersaoAtual);
    return Executa(q, erro);
}

bool SalvaExibeFoto(Db& db, bool exibe, QString* erro)
{
    // There is no insert path: on an empty table this changes no row and still returns true.
    Query q(db, QStringLiteral("update configuracoes set exibe_foto_produto= :f"));
    q.bind(QStringLiteral(":f"), exibe ? 1 : 0);
    return Executa(q, erro);
}

} // namespace vendas::Configuracoes
