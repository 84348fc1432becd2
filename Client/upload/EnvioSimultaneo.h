#pragma once
// The upload's back-office calls in flight together. On a slow link each call costs a round trip;
// sent one after the other, an upload of 20 orders waits for some 110 of them. Here the calls go
// on the gateway's kept connections (ServidorCentral::Simultaneas), several at once, while the
// run's thread keeps every local read and write on its one database connection and takes the
// outcomes one by one, in the order the calls were added, as they arrive.
//
// What may overlap is decided by what each call locks in the back office, where every statement
// runs in a transaction of its own that waits for a locked row and then fails with a conflict:
// - a call starts only when no EARLIER call that shares one of its keys is still in flight (the
//   reservation rows lock their product, colour and size; a line of an order releases the upload's
//   reservation of its product and size; the first reservation block of an order purges old rows);
// - a call marked `aposAnteriores` starts only when every earlier call was taken (an order's
//   header: never two at once, since the headers of one device lock its row in the back office,
//   and never before its own reservation was accepted and the order before it recorded);
// - calls start in the order they were added, at most `paralelas` started and not yet taken;
// - the first call that fails stops new ones from starting; those in flight end.
// With `paralelas` 1 every call starts once the one before it was taken: one after the other,
// as a plain sequence of OpenFB and ExecFB.

#include "remote/TabelaResultado.h"
#include "upload/BlocoEnvio.h"

#include <QSet>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vendas {

class CanalBackOffice;
class TDMConta;

// Calls of the upload in flight at once (blocks of lines, reservation blocks and headers).
inline constexpr int EnviosSimultaneos = 4;

struct ChamadaEnvio {
    QString sql;
    // An order or sale header: a block read with OpenFB (20000 ms) that returns the number; it
    // fails when the read gives a message. Otherwise a statement (ExecFB) that fails when the
    // middleware does not report success.
    bool cabecalho = false;
    int timeoutMs = 5000;
    bool repetivel = false; // ExecFB's: safe to send twice
    QSet<QString> chaves;
    bool aposAnteriores = false;

    // An execute block (a statement of 5000 ms) with its keys.
    static ChamadaEnvio DoBloco(const BlocoMontado& b)
    {
        return { b.sql, false, 5000, b.repetivel, b.chaves, false };
    }
};

struct ResultadoEnvio {
    bool enviada = false; // false: the upload stopped before this call started
    bool ok = false;
    QString msg; // a failed statement without a message of its own: "O servidor não aceitou o bloco."
    TabelaResultado tabela; // a header's answer
};

class EnvioSimultaneo {
public:
    EnvioSimultaneo(TDMConta& dm, int paralelas);
    // Encerra.
    ~EnvioSimultaneo();
    EnvioSimultaneo(const EnvioSimultaneo&) = delete;
    EnvioSimultaneo& operator=(const EnvioSimultaneo&) = delete;

    // Adds a call after the others; it starts as soon as the rules above let it.
    void Adiciona(ChamadaEnvio chamada);
    // The outcome of the next call not yet taken, waiting for it to end. `enviada` is false when
    // there is none or it never started (the upload stopped before).
    ResultadoEnvio Toma();
    // Calls added and not yet taken.
    qsizetype Pendentes();
    // No new call starts; returns once every call in flight has ended. The server's other calls
    // (a reservation clean-up) may be made only after this.
    void Encerra();

private:
    enum class Fase { Espera, EmCurso, Terminada };
    struct Item {
        ChamadaEnvio chamada;
        ResultadoEnvio resultado;
        Fase fase = Fase::Espera;
    };

    void Inicia();
    void Trabalha(CanalBackOffice& canal);
    bool PodeIniciar() const;

    TDMConta& dm_;
    const int paralelas_;
    std::mutex trava_;
    std::condition_variable muda_;
    std::deque<Item> itens_;
    qsizetype iniciadas_ = 0;
    qsizetype tomadas_ = 0;
    bool parado_ = false; // nothing new starts
    std::thread linha_;
};

// Why EnviaBlocos stopped.
struct FalhaBlocos {
    bool cheio = false; // the refused block was a full one (16 calls)
    bool local = false; // a local write failed or the test fault switch stopped the upload
};

// Sends the blocks, up to `paralelas` in flight, and records each accepted block's local
// statements (one local transaction each) in block order as its outcome is taken; `avanca` is
// told the calls of each block recorded. On the first failure in block order: no new block
// starts, those in flight end, the blocks after it that the back office took are recorded too
// (those that never went stay marked for the next upload), and false with the text in *erro.
bool EnviaBlocos(TDMConta& dm, const QVector<BlocoMontado>& blocos, int paralelas,
    const std::function<void(int)>& avanca, QString* erro, FalhaBlocos* falha);

} // namespace vendas
