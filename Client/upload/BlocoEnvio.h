#pragma once
// The pieces every upload step is made of: back-office execute blocks of at most 16 procedure
// calls, each call with the local statement that records it, and the local statements of an
// accepted call run together in one local transaction.
//
// Why one transaction: a block (or header, or receipt) accepted by the back office is recorded on
// the device all at once or not at all. A device that dies before the commit finds the rows still
// marked and sends them again; the back office's procedures recognise a call sent twice, so the
// order ends there once, with its quantities.

#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace vendas {

class Db;
class TDMConta;

// One local statement with its values bound by name (":nome").
struct ComandoLocal {
    QString sql;
    QVector<QPair<QString, QVariant>> valores;
};

// The heading of the upload's failures on the device (a local read or write), put before the
// database's own text: "Gravando pedidos no aparelho \r\n\r\n".
QString CabecalhoGravacaoLocal();

// Runs the statements (those with an empty text are skipped) in one local transaction; false with
// the heading above and SQLite's text when any fails (then none is kept).
bool ExecutaLocais(Db& db, const QVector<ComandoLocal>& comandos, QString* erro);

// Back-office calls accepted so far in this process, and the fault switch of the upload tests:
// with InterrompeEnvioApos(n), the n-th accepted call ends the upload right after the back office
// took it and before any of its local statements ran, as a device that loses its power there.
// Calls are counted in their order, as the run takes each outcome; calls still in flight then
// end unrecorded (a device that dies with several calls in flight). 0 (the default) switches it
// off.
void InterrompeEnvioApos(int chamada);
// Counts one accepted call; true when the switch says the upload ends here.
bool EnvioInterrompidoAgora();
QString TextoEnvioInterrompido();
// Back-office calls accepted since the last InterrompeEnvioApos (headers, blocks, receipts).
int ChamadasAceitas();

// One call of an execute block: its text, the local statement that records it, and the key of
// what it writes in the back office (EnvioSimultaneo: blocks that share a key are never in flight
// together).
struct ChamadaBloco {
    QString chamada;
    ComandoLocal local;
    QString chave;
};

// An execute block ready to go: "Execute block as begin ", the calls, "end", joined with CR LF,
// sent with ExecFB (5000 ms); the local statements of its calls, run in one local transaction
// once the back office accepted it; the keys of its calls.
struct BlocoMontado {
    static constexpr int kMaxChamadas = 16;

    QString sql;
    int chamadas = 0;
    QVector<ComandoLocal> locais;
    QSet<QString> chaves;
    // Safe to send twice, so a block whose connection dropped is sent once more at once (the
    // reservation blocks; never order or sale lines, see GatewayMiddleware::RepeticoesEscritaRepetivel).
    bool repetivel = false;

    // A refusal of a full block reads " 1 ", of the last one " 2 ".
    bool cheio() const { return chamadas == kMaxChamadas; }
};

// Cuts the calls into blocks of at most 16, in their order. `primeiras` are lines that open the
// first block only (the reservation's purge line), with `chavePrimeiras` among its keys.
QVector<BlocoMontado> MontaBlocos(const QVector<ChamadaBloco>& chamadas, bool repetivel = false,
    const QStringList& primeiras = {}, const QString& chavePrimeiras = {});

} // namespace vendas
