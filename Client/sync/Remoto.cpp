#include "sync/Remoto.h"

#include "app/uDMConta.h"
#include "server/TabelaResultado.h"

namespace vendas::remoto {

// Until the data module carries the gateway, every call answers that the server cannot be
// reached (the message of the offline stand-in), so a run stops at its first stage.
bool OpenFB(TDMConta& dm, TabelaResultado* tabela, QString* msg, const QString& sql, int timeoutMs)
{
    Q_UNUSED(dm)
    Q_UNUSED(sql)
    Q_UNUSED(timeoutMs)
    *tabela = {};
    *msg = ServidorIndisponivel::Mensagem();
    return false;
}

bool ExecFB(TDMConta& dm, QString* msg, const QString& sql, int timeoutMs)
{
    Q_UNUSED(dm)
    Q_UNUSED(sql)
    Q_UNUSED(timeoutMs)
    *msg = ServidorIndisponivel::Mensagem();
    return false;
}

bool LeDiretorio(TDMConta& dm, TabelaResultado* tabela, QString* msg, const QString& sql)
{
    Q_UNUSED(dm)
    Q_UNUSED(sql)
    *tabela = {};
    *msg = ServidorIndisponivel::Mensagem();
    return false;
}

} // namespace vendas::remoto
