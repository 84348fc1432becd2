#pragma once
// The synchronisation's calls to the outside, in one place: back-office reads and statements
// through the data module's gateway, and the central-directory read of the e-mail step.

#include <QString>
#include <QVector>

namespace vendas {

class TDMConta;
struct LeituraFB;
struct OpcoesLeituras;
struct TabelaResultado;

namespace remoto {

// Back-office read (OpenFB): true when the table has rows; `msg` empty on success and on an
// empty table.
bool OpenFB(TDMConta& dm, TabelaResultado* tabela, QString* msg, const QString& sql, int timeoutMs);
// Independent back-office reads, several in flight at once (each an OpenFB).
void OpenFBVarios(TDMConta& dm, QVector<LeituraFB>* leituras, const OpcoesLeituras& opcoes);
// Back-office statement (ExecFB): true when the middleware reports success. `repetivel`: the
// back office takes the statement sent twice as once, so a dropped connection repeats it
// (GatewayMiddleware::consome_f_execute2).
bool ExecFB(TDMConta& dm, QString* msg, const QString& sql, int timeoutMs, bool repetivel = false);
// Central-directory read (consome_m_select with the data module's directory values, connect
// time-out dm.TimeOut, read time-out 60000 ms). `msg` holds the message of a failure.
bool LeDiretorio(TDMConta& dm, TabelaResultado* tabela, QString* msg, const QString& sql);

} // namespace remoto
} // namespace vendas
