#pragma once
// TFormAtualizaDados ("Atualiza Dados"): the progress screen of a synchronisation run. It covers
// the main screen, runs the run (sync/AtualizaDados.h) on a worker thread and shows its progress:
// the step bar and the overall bar with their percentages, the log, the e-mail status line, and,
// when the run fails, the error panel and then a dialog with the error. A run that sent orders
// lists each one with its number and customer, and the screen then stays, with its log, until
// the user closes it. Otherwise it closes by itself after a successful run; after an error, when
// the dialog is dismissed. The back button is disabled while the run is in progress and the
// device's back key does nothing here.
//
// Every change of a control happens on the screen thread: the worker only writes the run's
// ProgressoSync, which Timer1 reads once a second, and hands the error panel, the "Offline"
// marker and the result to the screen thread through queued calls.

#include "sync/AtualizaDados.h"
#include "sync/ProgressoSync.h"

#include <QDialog>
#include <QMutex>
#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

namespace vendas {

class TDMConta;

class TFormAtualizaDados : public QDialog, private AvisosSync {
    Q_OBJECT
public:
    // `aoSincronizar` runs on the screen thread when every stage succeeded (the main screen sets
    // its online flag and hides its "Offline" marker).
    TFormAtualizaDados(TDMConta& dm, std::function<void()> aoSincronizar = {}, QWidget* pai = nullptr);
    ~TFormAtualizaDados() override;

    // Refreshes the two bars, the status line and the log from the run's progress (Timer1).
    void atualiza_barra();
    // The result timer: once the run published its result and the progress timer stopped,
    // closes the screen ("@") or shows the error and closes when it is dismissed.
    void Timer_erroTimer();
    void BtnVoltarClick();

    // The run's progress, and its result once published ("@" or the error; empty before).
    ProgressoSync& Progresso() { return progresso_; }
    QString xErro() const;
    bool threading() const { return threading_; }

    // The run the worker executes: AtualizaDados; tests may put another in its place before the
    // screen is shown.
    std::function<ResultadoAtualizacao(TDMConta&, ProgressoSync&)> Execucao;

    QLabel* LabelAtendente;
    QLabel* Status;
    QProgressBar* ProgressBarPasso; // upper bar: rows of the current step
    QLabel* LabelPasso;
    QProgressBar* ProgressBarGeral; // lower bar: stages of the run
    QLabel* LabelGeral;
    QWidget* LayoutEnviados; // the orders the run sent, shown once it ends
    QLabel* LabelEnviados;
    QListWidget* ListaEnviados;
    QPlainTextEdit* MemoLog;
    QWidget* LayoutErro; // the error panel
    QLabel* ImageErro;
    QLabel* Label2; // the error text
    QPushButton* BtnVoltar;
    QTimer* Timer1;
    QTimer* Timer_erro;

protected:
    void showEvent(QShowEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void reject() override;

private:
    // AvisosSync, called on the worker: each is handed to the screen thread.
    void StatusMudou(const QString& status) override;
    void MostraErro(const QString& texto) override;
    void Sincronizado() override;

    void MostraPainelErro(const QString& texto);
    void Conclui(const ResultadoAtualizacao& r);
    void MostraEnviados();
    void Publica(const QString& resultado);

    TDMConta& dm_;
    std::function<void()> aoSincronizar_;
    ProgressoSync progresso_;
    QThread* trabalhador_ = nullptr;
    bool threading_ = false;
    bool podeFechar_ = false;
    QVector<PedidoEnviado> enviados_;
    mutable QMutex travaErro_;
    QString xErro_;
};

} // namespace vendas
