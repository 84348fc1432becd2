#pragma once
// Progress and log of one synchronisation run. The worker (the run, its download stages and the
// order upload) writes here; whoever shows the run reads it: the progress screen polls Le() once
// a second, `vendas-db sincroniza` prints each log line as it is written.
//
// Two bars: the step bar (rows done in the current step out of the step's rows) and the overall
// bar (stages done out of 13). Counts and totals are atomic; the log text and the status line
// are kept under a lock. Nothing here touches a widget: what the screen must change (the error
// panel, the "Offline" marker) reaches it through AvisosSync, which the screen implements by
// handing each call to its own thread.
//
// How a step reports (every download stage, and the order upload, do it the same way):
//     p.IniciaPasso(tabela.linhas.size());                       // upper bar: 0 of n
//     p.RegistraContagem(u"Prazos: ", n, Contagem::Atualizado);  // "Prazos: 3 registros atualizados."
//     for (each row) { …; p.AvancaPasso(); }
//     p.AvancaGeral();                                           // the stage (or group) is done

#include <QMutex>
#include <QString>
#include <atomic>

namespace vendas {

// Wording of a step's log line: " registro atualizado." / " registros atualizados." or
// " registro incluído." / " registros incluídos." (singular below 2 rows, zero included).
enum class Contagem { Atualizado, Incluido };

// Changes of controls asked by the run. Called on the worker's thread: an implementation that
// touches widgets hands the call to the screen thread. Every method has a do-nothing default.
class AvisosSync {
public:
    virtual ~AvisosSync() = default;
    // A line was appended to the log (without its CR LF).
    virtual void LinhaRegistrada(const QString& linha) { Q_UNUSED(linha) }
    // The status line of the e-mail step changed ("Conectando...", "Enviando...", empty).
    virtual void StatusMudou(const QString& status) { Q_UNUSED(status) }
    // Show the error panel with this text (the run's error so far).
    virtual void MostraErro(const QString& texto) { Q_UNUSED(texto) }
    // Every stage succeeded and the last-run date was written: the device is in step with the
    // back office (the main screen hides its "Offline" marker).
    virtual void Sincronizado() { }
};

class ProgressoSync {
public:
    static constexpr int TotalGeralPadrao = 13;

    // Upper bar: a new step of `total` rows, none done yet.
    void IniciaPasso(int total);
    void AvancaPasso(int n = 1) { barra1_.fetch_add(n, std::memory_order_relaxed); }

    // Lower bar: the overall total (13 for a run) and the stages done.
    void IniciaGeral(int total = TotalGeralPadrao);
    void AvancaGeral(int n = 1) { barra2_.fetch_add(n, std::memory_order_relaxed); }

    // Appends one line and CR LF to the log.
    void Registra(const QString& linha);
    // Appends "<rotulo><n> registro(s) atualizado(s)." / "… incluído(s)." (see Contagem).
    void RegistraContagem(const QString& rotulo, qsizetype n, Contagem c);
    static QString TextoContagem(const QString& rotulo, qsizetype n, Contagem c);

    // Status line of the e-mail step.
    void DefineStatus(const QString& status);

    // The run asks its viewer to show the error panel / to clear the "Offline" marker.
    void MostraErro(const QString& texto) { avisos().MostraErro(texto); }
    void Sincronizado() { avisos().Sincronizado(); }

    struct Retrato {
        int barra1 = 0, total1 = 0; // step bar: rows done, rows of the step
        int barra2 = 0, total2 = 0; // overall bar: stages done, stages of the run
        QString texto; // the log, lines ended by CR LF
        QString status;
    };
    Retrato Le() const;
    QString Texto() const;

    // Fill of a bar as the screen shows it: a total of 0 is a full bar; a count above the total
    // counts as the total (a bar never passes 100 %). Percentage rounded down.
    static double Fracao(int contagem, int total);
    static int Porcentagem(int contagem, int total);

    // Who is told about lines, status and the error panel (not owned; null: nobody). Set it
    // before the run starts.
    void DefineAvisos(AvisosSync* avisos) { avisos_ = avisos; }

private:
    AvisosSync& avisos();

    std::atomic<int> barra1_ { 0 }, total1_ { 0 }, barra2_ { 0 }, total2_ { TotalGeralPadrao };
    mutable QMutex trava_;
    QString texto_, status_;
    AvisosSync* avisos_ = nullptr;
};

} // namespace vendas
