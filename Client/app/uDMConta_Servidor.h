#pragma once
// The data module's view of the outside servers: the central directory read, the back-office
// connection lookup, the reachability probe, the back-office read and write (OpenFB, ExecFB), the
// online login check and dropping the middleware proxy. The app uses ServidorMiddleware
// (remote/ConexaoCentral.h), installed when the deployment settings name a central host;
// ServidorIndisponivel stands for "no server" (a data module without settings, and tests that
// need no server): every remote call reports the directory as unavailable and nothing is
// contacted.
//
// Every operation may block on the network: call them off the screen thread (the sync worker,
// or a worker behind a busy overlay; see remote/SegundoPlano.h). Operations of one server never
// overlap: they hold Trava() while they run.

#include "remote/TabelaResultado.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>
#include <mutex>

namespace vendas {

class GatewayMiddleware;
class TDMConta;

// One read of OpenFBVarios: what to read, and its outcome as OpenFB gives it.
struct LeituraFB {
    QString sql;
    int timeoutMs = 60000;
    bool adiaLinhas = false; // the table keeps its rows in JSON form (TabelaResultado::adiaLinhas)
    TabelaResultado tabela;
    QString msg;
    bool resultado = false;
};

struct OpcoesLeituras {
    int paralelas = 1; // reads in flight at once
    // Called when read i has ended (on the thread that made it).
    std::function<void(qsizetype)> pronta;
    // When it becomes true, the reads not yet started are not made: their message says
    // "Operação cancelada.".
    const std::atomic<bool>* desiste = nullptr;
};

// What a task of ServidorCentral::Simultaneas calls the back office through: a kept connection
// of its own, with the attempts, repeats and messages of OpenFB and ExecFB.
class CanalBackOffice {
public:
    virtual ~CanalBackOffice() = default;
    virtual bool OpenFB(TabelaResultado* tabela, QString* msg, const QString& sql, int timeoutMs) = 0;
    virtual bool ExecFB(QString* msg, const QString& sql, int timeoutMs, bool repetivel = false) = 0;
};

using TarefaBackOffice = std::function<void(CanalBackOffice&)>;

class ServidorCentral {
public:
    virtual ~ServidorCentral() = default;

    // Reads the central directory connection values into the data module (BuscarDadosMySQL).
    // Returns an error text, empty on success.
    virtual QString BuscarDadosMySQL(TDMConta& dm) = 0;

    // Looks up the back-office connection of this company and branch (BuscarDadosFirebird).
    // Returns an error text, empty on success.
    virtual QString BuscarDadosFirebird(TDMConta& dm, const QVariant& empresa, const QVariant& filial) = 0;

    // TCP reachability probe of a host and port within the time-out (testa_porta), with the
    // data module's memory of the last failure.
    virtual bool testa_porta(TDMConta& dm, const QString& host, const QString& porta, int timeoutMs) = 0;

    // Online login check (GetLogin): "S" accepted, "N" refused, otherwise the error text.
    virtual QString GetLogin(TDMConta& dm, const QString& usuario, const QString& senha, int tipoUsuario,
        int* usuarioLogin, int* vendedorId, QString* vendedorNome)
        = 0;

    // Back-office read (OpenFB): true when the table has at least one row; `msg` empty on
    // success and on an empty table. Without a server: false with the unavailable message.
    virtual bool OpenFB(
        TDMConta& dm, TabelaResultado* tabela, QString* msg, const QString& sql, int timeoutMs);

    // Back-office statement (ExecFB): true when the middleware reports success. `repetivel`: the
    // back office takes the statement sent twice as once (GatewayMiddleware::consome_f_execute2).
    virtual bool ExecFB(
        TDMConta& dm, QString* msg, const QString& sql, int timeoutMs, bool repetivel = false);

    // Runs the tasks, at most `paralelas` at once, each with a channel of its own through which it
    // reads and writes; returns when every task has ended. No other call of this server starts
    // meanwhile (the caller must not make one from another thread and wait for a task). Here the
    // tasks run one after the other, through OpenFB and ExecFB.
    virtual void Simultaneas(TDMConta& dm, int paralelas, const QVector<TarefaBackOffice>& tarefas);

    // Several independent back-office reads, each an OpenFB of its own (same attempts, repeats
    // and messages), at most `opcoes.paralelas` in flight at once (Simultaneas). Returns when all
    // have ended; each read's outcome is in its own fields.
    void OpenFBVarios(TDMConta& dm, QVector<LeituraFB>* leituras, const OpcoesLeituras& opcoes);

    // Drops the middleware proxy (desconecta).
    virtual void desconecta() = 0;

    // Stops the call in progress and refuses later ones (the program is closing).
    virtual void Cancela() { }

    // The gateway behind the operations, for the callers that make the wrapped calls themselves
    // (provisioning, the support tool); null when there is no server.
    virtual GatewayMiddleware* Gateway() { return nullptr; }

    // Held by every operation while it runs; a caller may hold it around several.
    virtual std::recursive_mutex& Trava() { return trava_; }

private:
    std::recursive_mutex trava_;
};

// Stand-in used while no gateway is configured: every remote call reports the directory as
// unavailable and nothing is contacted.
class ServidorIndisponivel : public ServidorCentral {
public:
    static QString Mensagem();

    QString BuscarDadosMySQL(TDMConta& dm) override;
    QString BuscarDadosFirebird(TDMConta& dm, const QVariant& empresa, const QVariant& filial) override;
    bool testa_porta(TDMConta& dm, const QString& host, const QString& porta, int timeoutMs) override;
    QString GetLogin(TDMConta& dm, const QString& usuario, const QString& senha, int tipoUsuario,
        int* usuarioLogin, int* vendedorId, QString* vendedorNome) override;
    void desconecta() override;
};

} // namespace vendas
