/*
 * Checks what was typed for a device set-up and, when everything agrees, writes the settings
 * record. Confere works offline and normalises the CNPJ in place; Executa then goes from the
 * directory's company row to its address rows, to the back office's connection values and to the
 * login check there. Each step needs values from the one before, and the first refusal ends the
 * run. The local update comes last, so a refused attempt leaves the stored configuration alone.
 */
#include "remote/Provisionamento.h"

#include "app/uDMConta.h"
#include "common/Documentos.h"
#include "common/SqlFB.h"
#include "common/uUtil.h"
#include "remote/ConexaoCentral.h"
#include "remote/UConsome_modulo_apache.h"
#include "store/Db.h"

namespace vendas::Provisionamento {

namespace {

// Relies on Resultado starting with ok = false; a refusal fills only the text and the focus.
Resultado Recusa(const QString& mensagem, Campo foco = Campo::Nenhum)
{
    Resultado r;
    r.mensagem = mensagem;
    r.foco = foco;
    return r;
}

// A directory read with the data module's directory values; no gateway reads nothing.
bool Diretorio(TDMConta& dm, GatewayMiddleware* g, const QString& sql, TabelaResultado* t, QString* msg)
{
    // The table is emptied as well, so callers that judge by the row count see no rows.
    if (!g) {
        *t = TabelaResultado();
        *msg = ServidorIndisponivel::Mensagem();
        return false;
    }
    return g->consome_m_select(
        t, sql, msg, dm.IPMy, dm.BaseMy, dm.UserMy, dm.PassMy, dm.PortMy.toInt(), dm.TimeOut, 60000);
}

} // namespace

Resultado Confere(Dados* d)
{
    // Checked on a copy, so d->cnpj changes only when the number is valid.
    QString cnpj = d->cnpj;
    if (uUtil::SoNumeros(cnpj).isEmpty() || !ValidaCNPJ_CPF(cnpj))
        return Recusa(QStringLiteral("CNPJ inválido"), Campo::Cnpj);
    d->cnpj = cnpj; // punctuated, as the directory keeps it
    if (d->tipo != 0 && d->tipo != 1)
        return Recusa(QStringLiteral("Tipo inválido"));
    if (d->tipo == 1) {
        // Only the verdict is used: d->cpf stays as typed, and Executa compares it by its digits.
        QString cpf = d->cpf;
        if (uUtil::SoNumeros(cpf).isEmpty() || !ValidaCNPJ_CPF(cpf))
            return Recusa(QStringLiteral("CPF inválido"), Campo::Cpf);
    }
    Resultado r;
    r.ok = true;
    return r;
}

Resultado Executa(TDMConta& dm, const Dados& d)
{
    // The lock is held to the end, pauses and local write included, so no other gateway work slips
    // between the steps. It is recursive, so calls made here may take it again on this thread.
    std::lock_guard trava(dm.servidor->Trava());
    GatewayMiddleware* g = dm.servidor->Gateway();
    // An empty user means the directory values have not been filled yet; the read below would have
    // nothing to connect with.
    if (dm.UserMy.isEmpty())
        dm.servidor->BuscarDadosMySQL(dm);

    // The company by its CNPJ: exactly one row.
    TabelaResultado empresa;
    QString msg;
    Diretorio(dm, g,
        QStringLiteral("select * from export_produtos_notas_filiais where cnpj = %1").arg(SqlTexto(d.cnpj)),
        &empresa, &msg);
    // Judged by rows alone, not by msg: a CNPJ found in two rows is refused just like one not
    // found.
    if (empresa.linhas.size() != 1)
        return Recusa(QStringLiteral("Configurações solicitadas inválidas 1."));
    const qint64 numEmpresa = empresa.valor(0, QStringLiteral("empresa")).toLongLong();
    const qint64 numFilial = empresa.valor(0, QStringLiteral("filial")).toLongLong();

    // Its addresses: at least one with an ip.
    TabelaResultado enderecos;
    Diretorio(dm, g,
        QStringLiteral(
            "select * from ips_filiais where empresa = %1 and filial = %2 and ip is not null and ip <> ''")
            .arg(SqlInteiro(numEmpresa), SqlInteiro(numFilial)),
        &enderecos, &msg);
    if (enderecos.linhas.isEmpty())
        return Recusa(QStringLiteral("Configurações solicitadas inválidas 2."));

    // A representative's device: the user of the login page is that representative.
    if (d.tipo == 1 && uUtil::SoNumeros(d.usuario) != uUtil::SoNumeros(d.cpf))
        return Recusa(QStringLiteral("CPF e Usuário da tela anterior incompatíveis."));

    // The company's back office, as the connection set-up finds it.
    TabelaResultado filial;
    // From here on the message decides, so text left by the earlier reads must not be taken for
    // this one's.
    msg.clear();
    Diretorio(dm, g, ServidorMiddleware::SqlFilial(numEmpresa, numFilial, false), &filial, &msg);
    if (!msg.isEmpty())
        return Recusa(QStringLiteral(
            "Conexão com a base de dados do cliente indisponível para checar dados de usuarios."));

    // The user on that back office (the password as typed).
    const QString ip = filial.valor(0, QStringLiteral("ip")).toString();
    const QString porta = filial.valor(0, QStringLiteral("porta")).toString();
    const QString arquivo = filial.valor(0, QStringLiteral("arquivo")).toString();
    const QString sql = QStringLiteral("select * from app_efetua_login(%1,%2,%3)")
                            .arg(SqlTexto(d.usuario), SqlTexto(d.senha), SqlInteiro(d.tipo));
    TabelaResultado login;
    msg.clear();
    if (g) {
        // Captures by reference, so each repeat writes to the same login and msg that the loop
        // looks at.
        auto chama = [&] {
            return g->consome_f_select2(
                &login, &msg, sql, ip, porta, arquivo, dm.UserFB, dm.PassFB, 4000, 60000);
        };
        chama();
        // Only time-outs are repeated, at most four calls in all; another error leaves the loop at
        // once. The message is cleared before each repeat so that an old time-out does not count
        // again.
        for (int repeticoes = 0; repeticoes < 3 && msg.toUpper().contains(QLatin1String("TIMEOUT"));
             ++repeticoes) {
            msg.clear();
            g->pausa(600);
            chama();
        }
    } else {
        msg = ServidorIndisponivel::Mensagem();
    }
    if (!msg.isEmpty())
        return Recusa(QStringLiteral("Dados não conferem 1."));
    // With no row, valor gives a null value, whose text is empty, so an empty answer is refused
    // too.
    if (login.valor(0, QStringLiteral("login")).toString() != QLatin1String("S"))
        return Recusa(QStringLiteral("Dados não conferem 2."));

    // The settings record. The representative's document binds the device only for that type.
    Resultado r;
    r.empresa = numEmpresa;
    r.filial = numFilial;
    // With several address rows none is singled out, and the update leaves the stored nome and
    // descricao alone. Both are still filled in the result, so callers must look at comNome first.
    r.comNome = enderecos.linhas.size() == 1;
    r.nome = empresa.valor(0, QStringLiteral("nome")).toString();
    r.descricao = enderecos.valor(0, QStringLiteral("descricao")).toString();
    // There is no where clause: the table is taken to hold a single settings record.
    QString update = QStringLiteral(
        "update configuracoes set empresa = :e, filial = :f, tipo_usuario = :t, cpf_representante = :c");
    if (r.comNome)
        update += QStringLiteral(", nome = :n, descricao = :d");
    Query q(dm.db, update);
    // For type 0 an empty document is bound, which replaces a representative left by an earlier
    // set-up.
    q.bind(QStringLiteral(":e"), numEmpresa)
        .bind(QStringLiteral(":f"), numFilial)
        .bind(QStringLiteral(":t"), d.tipo)
        .bind(QStringLiteral(":c"), d.tipo == 1 ? d.cpf : QString());
    // Bound under the same condition that added the two placeholders; the two tests must stay in
    // step.
    if (r.comNome)
        q.bind(QStringLiteral(":n"), r.nome).bind(QStringLiteral(":d"), r.descricao);
    if (!q.exec())
        return Recusa(QStringLiteral("Não foi possível gravar a configuração.\r\n") + q.error());
    // Set only after the write has succeeded. The new company and branch are not copied into dm
    // here.
    r.ok = true;
    return r;
}

} // namespace vendas::Provisionamento
