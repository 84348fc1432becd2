/*
 * Forwards back-office calls to the data module, and reads the central directory through the
 * middleware's gateway, first fetching the directory's connection values when they are missing.
 */
#include "sync/Remoto.h"

#include "app/uDMConta.h"
#include "remote/ConexaoCentral.h"
#include "remote/TabelaResultado.h"

#include <mutex>

namespace vendas::remoto {

bool OpenFB(TDMConta& dm, TabelaResultado* tabela, QString* msg, const QString& sql, int timeoutMs)
{
    return dm.OpenFB(tabela, msg, sql, timeoutMs);
}

void OpenFBVarios(TDMConta& dm, QVector<LeituraFB>* leituras, const OpcoesLeituras& opcoes)
{
    dm.servidor->OpenFBVarios(dm, leituras, opcoes);
}

bool ExecFB(TDMConta& dm, QString* msg, const QString& sql, int timeoutMs, bool repetivel)
{
    return dm.ExecFB(msg, sql, timeoutMs, repetivel);
}

bool LeDiretorio(TDMConta& dm, TabelaResultado* tabela, QString* msg, const QString& sql)
{
    *tabela = {};
    // The directory read needs the middleware itself; with another kind of server the cast gives
    // null and the call fails with that server's message.
    auto* s = dynamic_cast<ServidorMiddleware*>(dm.servidor.get());
    if (!s) {
        *msg = ServidorIndisponivel::Mensagem();
        return false;
    }
    // Held from the check of the connection values until the read ends, so no other holder of this
    // lock can change them in between.
    std::lock_guard<std::recursive_mutex> trava(s->Trava());
    if (dm.IPMy.isEmpty() || dm.BaseMy.isEmpty()) {
        const QString e = s->BuscarDadosMySQL(dm);
        if (!e.isEmpty()) {
            *msg = e;
            return false;
        }
    }
    return s->gateway.consome_m_select(
        tabela, sql, msg, dm.IPMy, dm.BaseMy, dm.UserMy, dm.PassMy, dm.PortMy.toInt(), dm.TimeOut, 60000);
}

} // namespace vendas::remoto
