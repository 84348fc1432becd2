#include "app/uDMConta_Servidor.h"

#include "remote/TabelaResultado.h"

namespace vendas {

bool ServidorCentral::OpenFB(TDMConta&, TabelaResultado* tabela, QString* msg, const QString&, int)
{
    // Cleared even though nothing is read, so the caller does not mistake rows of an earlier read
    // for an answer.
    if (tabela)
        *tabela = TabelaResultado();
    if (msg)
        *msg = ServidorIndisponivel::Mensagem();
    return false;
}

namespace {

// The calls of a task that runs alone: the server's own OpenFB and ExecFB.
class CanalDoServidor : public CanalBackOffice {
public:
    CanalDoServidor(ServidorCentral& s, TDMConta& dm)
        : s_(s)
        , dm_(dm)
    {
    }
    bool OpenFB(TabelaResultado* tabela, QString* msg, const QString& sql, int timeoutMs) override
    {
        return s_.OpenFB(dm_, tabela, msg, sql, timeoutMs);
    }
    bool ExecFB(QString* msg, const QString& sql, int timeoutMs, bool repetivel) override
    {
        return s_.ExecFB(dm_, msg, sql, timeoutMs, repetivel);
    }

private:
    ServidorCentral& s_;
    TDMConta& dm_;
};

} // namespace

void ServidorCentral::Simultaneas(TDMConta& dm, int, const QVector<TarefaBackOffice>& tarefas)
{
    // Taken once for the whole batch. The mutex is recursive, so OpenFB and ExecFB can lock it
    // again on this thread.
    std::lock_guard trava(Trava());
    CanalDoServidor canal(*this, dm);
    for (const TarefaBackOffice& t : tarefas)
        t(canal);
}

void ServidorCentral::OpenFBVarios(TDMConta& dm, QVector<LeituraFB>* leituras, const OpcoesLeituras& opcoes)
{
    QVector<TarefaBackOffice> tarefas;
    // Each task keeps a pointer to its own element and a reference to the options. Both stay valid
    // because Simultaneas returns only after the last task; the vector must not be resized
    // meanwhile. Tasks write to separate elements, so the outcomes need no lock between them.
    for (qsizetype i = 0; i < leituras->size(); ++i)
        tarefas.append([&opcoes, i, l = &(*leituras)[i]](CanalBackOffice& canal) {
            l->tabela = TabelaResultado();
            l->tabela.adiaLinhas = l->adiaLinhas;
            l->resultado = false;
            // Checked once, as the read starts: a read already in progress runs to its end.
            if (opcoes.desiste && *opcoes.desiste)
                l->msg = QStringLiteral("Operação cancelada.");
            else
                l->resultado = canal.OpenFB(&l->tabela, &l->msg, l->sql, l->timeoutMs);
            // Also called for a cancelled read, so a caller counting finished reads still reaches
            // the total.
            if (opcoes.pronta)
                opcoes.pronta(i);
        });
    Simultaneas(dm, opcoes.paralelas, tarefas);
}

bool ServidorCentral::ExecFB(TDMConta&, QString* msg, const QString&, int, bool)
{
    if (msg)
        *msg = ServidorIndisponivel::Mensagem();
    return false;
}

QString ServidorIndisponivel::Mensagem()
{
    return QStringLiteral("Diretório central indisponível.");
}

QString ServidorIndisponivel::BuscarDadosMySQL(TDMConta&)
{
    return Mensagem();
}

QString ServidorIndisponivel::BuscarDadosFirebird(TDMConta&, const QVariant&, const QVariant&)
{
    return Mensagem();
}

bool ServidorIndisponivel::testa_porta(TDMConta&, const QString&, const QString&, int)
{
    return false;
}

QString ServidorIndisponivel::GetLogin(
    TDMConta&, const QString&, const QString&, int, int* usuarioLogin, int*, QString*)
{
    // Only the user code is reset; the seller outputs keep what the caller put there.
    if (usuarioLogin)
        *usuarioLogin = -1;
    return Mensagem();
}

void ServidorIndisponivel::desconecta() { }

} // namespace vendas
