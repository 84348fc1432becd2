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
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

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
// 0 (the default) switches it off.
void InterrompeEnvioApos(int chamada);
// Counts one accepted call; true when the switch says the upload ends here.
bool EnvioInterrompidoAgora();
QString TextoEnvioInterrompido();
// Back-office calls accepted since the last InterrompeEnvioApos (headers, blocks, receipts).
int ChamadasAceitas();

// Execute blocks of at most 16 calls ("Execute block as begin ", the calls, "end", joined with
// CR LF), sent with ExecFB (5000 ms). After each accepted block its local statements run at once,
// in one local transaction.
class BlocoEnvio {
public:
    static constexpr int kMaxChamadas = 16;

    // `primeiras` are lines that open the first block only (the reservation's purge line).
    // `repetivel`: every block is safe to send twice, so a block whose connection dropped is sent
    // once more at once (the reservation blocks; never order or sale lines, see
    // GatewayMiddleware::RepeticoesEscritaRepetivel).
    BlocoEnvio(TDMConta& dm, QStringList primeiras = {}, bool repetivel = false);

    // Adds a call and its local statement. When the block reaches 16 calls it is sent: false on a
    // refusal (or when its local statements failed) with the text in *erro and `*cheio` true (the
    // failed block was a full one).
    bool Adiciona(const QString& chamada, const ComandoLocal& local, QString* erro, bool* cheio);
    // Sends what is left (nothing when no call is waiting); false on a refusal, `*cheio` false.
    bool Conclui(QString* erro, bool* cheio);

    // True when the back office accepted the block but its local statements did not run (the
    // local write failed or the fault switch stopped the upload).
    bool falhaLocal() const { return falhaLocal_; }

private:
    bool Envia(QString* erro);

    TDMConta& dm_;
    QStringList primeiras_;
    bool repetivel_ = false;
    QStringList chamadas_;
    QVector<ComandoLocal> locais_;
    bool falhaLocal_ = false;
};

} // namespace vendas
