#pragma once
// One download step as every stage makes it: the query through the gateway, the heading before
// a gateway message, the log line with the row count, the rows written in one transaction, the
// step bar counting rows.

#include "app/uDMConta_Servidor.h"
#include "remote/TabelaResultado.h"
#include "sync/GravaBloco.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vendas {

struct ContextoSync;

struct Descarga {
    QString sql; // the query sent to the back office
    int timeoutMs = 60000;
    QString cabecalho; // put before a gateway message, e.g. "Atualizando Prazos \r\n\r\n"
    QString rotulo; // log label, e.g. "Prazos: "
    Bloco bloco; // how the rows are written
};

// "select * from <procedimento>('<data>')" with the date as a string literal.
QString SqlProcedimento(const QString& procedimento, const QString& data);

// Reads the query into `*t` (through the gateway; dm.SQLText and dm.vErro keep the last query
// and message). Returns the heading followed by the message when the gateway gave one; an empty
// result with no message is not an error.
QString LeDescarga(
    ContextoSync& c, const QString& sql, int timeoutMs, const QString& cabecalho, TabelaResultado* t);

// The whole step: read, log "<rotulo><n> registro(s) atualizado(s).", write. A local write
// failure comes back with the heading too. `t` receives the rows when given.
QString Baixa(ContextoSync& c, const Descarga& d, TabelaResultado* t = nullptr);

// Downloads read ahead. The reads start at once on a thread of their own, at most
// DescargasSimultaneas in flight, each on a kept connection of the gateway (which they hold
// meanwhile), with the attempts, repeats and messages of OpenFB; the steps that need them take
// them as they arrive (LeAntecipada), so the network waits of a stage overlap one another and
// the local writes of what came first. Every step still logs, writes and fails in its own order,
// on the run's thread and its one database connection. Reads nobody took are dropped; when the
// object goes, the reads not yet started are not made, and it waits for those in flight.
class Antecipacao {
public:
    struct Leitura {
        QString sql;
        int timeoutMs = 60000;
        bool adiaLinhas = true; // the rows kept in JSON form, decoded a batch at a time while written
    };
    // At most `paralelas` reads in flight at once; they start in the order given.
    Antecipacao(TDMConta& dm, const QVector<Leitura>& leituras, int paralelas);
    ~Antecipacao();
    Antecipacao(const Antecipacao&) = delete;
    Antecipacao& operator=(const Antecipacao&) = delete;

    // The table of `sql`, waiting for it while it is in flight; false when this query (with the
    // row form `t` asks for) is not among the reads or was taken already.
    bool Toma(const QString& sql, TabelaResultado* t, QString* msg);

private:
    QVector<LeituraFB> leituras_;
    QVector<char> prontas_, tomadas_;
    std::mutex trava_;
    std::condition_variable pronta_;
    std::atomic<bool> desiste_ { false };
    std::thread linha_;
};
// Reads in flight at once. Small downloads (the reference data, and the catalogue read since the
// last sync's date) go four together, so that their round trips and the back office's work
// overlap. The whole catalogue of a first sync goes two tables at a time in the order the steps
// take them: the link then carries the table needed first at most at half its rate instead of a
// quarter, it arrives sooner, and its rows are written while the next come.
inline constexpr int DescargasSimultaneas = 4;
inline constexpr int DescargasGrandesSimultaneas = 2;

// Starts reading `leituras` ahead for the steps of this run that follow (c.antecipadas).
void Antecipa(ContextoSync& c, const QVector<Antecipacao::Leitura>& leituras, int paralelas);
// The same from download steps.
void Antecipa(ContextoSync& c, const QVector<Descarga>& passos, int paralelas);
// A back-office read of a download step: the table read ahead for this query when there is one,
// otherwise read now (OpenFB).
void LeAntecipada(ContextoSync& c, const QString& sql, int timeoutMs, TabelaResultado* t, QString* msg);

// Logs the count and writes rows already read (the second half of Baixa).
QString GravaDescarga(ContextoSync& c, const Descarga& d, const TabelaResultado& t,
    const std::function<bool(QString*)>& antes = {}, const std::function<bool(QString*)>& depois = {});

} // namespace vendas
