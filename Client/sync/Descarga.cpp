#include "sync/Descarga.h"

#include "app/uDMConta.h"
#include "common/SqlFB.h"
#include "sync/AtualizaDados.h"
#include "sync/ProgressoSync.h"
#include "sync/Remoto.h"

namespace vendas {

QString SqlProcedimento(const QString& procedimento, const QString& data)
{
    return QStringLiteral("select * from ") + procedimento + u'(' + SqlTexto(data) + u')';
}

QString LeDescarga(
    ContextoSync& c, const QString& sql, int timeoutMs, const QString& cabecalho, TabelaResultado* t)
{
    c.dm.SQLText.clear();
    c.dm.vErro.clear();
    c.dm.SQLText = sql;
    QString msg;
    remoto::OpenFB(c.dm, t, &msg, sql, timeoutMs);
    c.dm.vErro = msg;
    if (!msg.isEmpty())
        return cabecalho + msg;
    return {};
}

QString GravaDescarga(ContextoSync& c, const Descarga& d, const TabelaResultado& t,
    const std::function<bool(QString*)>& antes, const std::function<bool(QString*)>& depois)
{
    c.progresso.IniciaPasso(int(t.total()));
    c.progresso.RegistraContagem(d.rotulo, t.total(), Contagem::Atualizado);
    QString erro;
    if (!GravaBloco(c.dm.db, t, d.bloco, c.progresso, &erro, antes, depois))
        return d.cabecalho + erro;
    return {};
}

QString Baixa(ContextoSync& c, const Descarga& d, TabelaResultado* saida)
{
    TabelaResultado local;
    local.adiaLinhas = true; // rows nobody keeps are decoded a batch at a time while written
    TabelaResultado* t = saida ? saida : &local;
    const QString erro = LeDescarga(c, d.sql, d.timeoutMs, d.cabecalho, t);
    if (!erro.isEmpty())
        return erro;
    return GravaDescarga(c, d, *t);
}

} // namespace vendas
