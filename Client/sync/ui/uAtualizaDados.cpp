/*
 * Runs a synchronisation on a worker thread while the dialog shows its progress. showEvent starts
 * the worker and both timers; Timer1 copies the progress into the controls, and the worker's
 * result reaches Conclui through a queued call, which publishes it as a text. Timer_erroTimer
 * takes that text only after Timer1 has stopped, which Conclui does on success and
 * MostraPainelErro does when an error is reported. Until podeFechar_ is set, attempts to close the
 * dialog are refused.
 */
#include "sync/ui/uAtualizaDados.h"

#include "app/uDMConta.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QScroller>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace vendas {

namespace {

// The range of 1000 gives steps of a tenth of a percent and must match the factor used in
// atualiza_barra.
QProgressBar* Barra(const char* nome, QWidget* pai)
{
    auto* b = new QProgressBar(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setRange(0, 1000);
    b->setValue(0);
    b->setTextVisible(false);
    b->setFixedHeight(18);
    return b;
}

// The minimum width keeps the bar beside it from changing size as the text grows from one digit to
// several.
QLabel* Porcentagem(const char* nome, QWidget* pai)
{
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(52);
    return l;
}

} // namespace

TFormAtualizaDados::TFormAtualizaDados(TDMConta& dm, std::function<void()> aoSincronizar, QWidget* pai)
    : QDialog(pai)
    , dm_(dm)
    , aoSincronizar_(std::move(aoSincronizar))
{
    setObjectName(QStringLiteral("TFormAtualizaDados"));
    setWindowTitle(QStringLiteral("Atualiza Dados"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    TRotuloElidido* atendente = nullptr;
    raiz->addWidget(CabecalhoComAtendente(
        QStringLiteral("Atualiza Dados"), QStringLiteral("CabecalhoAtualizaDados"), this, &atendente));
    LabelAtendente = atendente;

    QWidget* area = nullptr;
    // Two widgets come back: corpo, the column that receives the controls, and area, which holds
    // it and is what goes into the outer layout at the end.
    auto* corpo = TColunaLegivel::Centrada(this, &area);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(16, 16, 16, 8);
    l->setSpacing(8);

    Status = new QLabel(corpo);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setMinimumHeight(22);
    l->addWidget(Status);

    auto linhaBarra = [&](QProgressBar* barra, QLabel* rotulo) {
        auto* h = new QHBoxLayout;
        h->setSpacing(8);
        h->addWidget(barra, 1);
        h->addWidget(rotulo);
        l->addLayout(h);
    };
    ProgressBarPasso = Barra("ProgressBarPasso", corpo);
    LabelPasso = Porcentagem("LabelPasso", corpo);
    linhaBarra(ProgressBarPasso, LabelPasso);
    ProgressBarGeral = Barra("ProgressBarGeral", corpo);
    LabelGeral = Porcentagem("LabelGeral", corpo);
    linhaBarra(ProgressBarGeral, LabelGeral);

    LayoutEnviados = new QWidget(corpo);
    LayoutEnviados->setObjectName(QStringLiteral("LayoutEnviados"));
    auto* lv = new QVBoxLayout(LayoutEnviados);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(4);
    LabelEnviados = new QLabel(LayoutEnviados);
    LabelEnviados->setObjectName(QStringLiteral("LabelEnviados"));
    LabelEnviados->setWordWrap(true);
    LabelEnviados->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lv->addWidget(LabelEnviados);
    ListaEnviados = new QListWidget(LayoutEnviados);
    ListaEnviados->setObjectName(QStringLiteral("ListaEnviados"));
    ListaEnviados->setWordWrap(true);
    ListaEnviados->setSelectionMode(QAbstractItemView::NoSelection);
    ListaEnviados->setFocusPolicy(Qt::NoFocus);
    ListaEnviados->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListaEnviados->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the list be dragged with the left button, as on a touch screen; the items cannot be
    // selected, so the gesture competes with nothing.
    QScroller::grabGesture(ListaEnviados->viewport(), QScroller::LeftMouseButtonGesture);
    lv->addWidget(ListaEnviados, 1);
    l->addWidget(LayoutEnviados, 1);

    MemoLog = new QPlainTextEdit(corpo);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    MemoLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    l->addWidget(MemoLog, 1);

    LayoutErro = new QFrame(corpo);
    LayoutErro->setObjectName(QStringLiteral("LayoutErro"));
    LayoutErro->setStyleSheet(QStringLiteral(
        "#LayoutErro { background: #FDECEA; border: 1px solid #E0A49C; border-radius: 6px; }"));
    auto* le = new QHBoxLayout(LayoutErro);
    le->setContentsMargins(10, 8, 10, 8);
    ImageErro = new QLabel(LayoutErro);
    ImageErro->setObjectName(QStringLiteral("ImageErro"));
    ImageErro->setPixmap(Estilo::Icone(QStringLiteral("alerta"), QColor(0xB3, 0x26, 0x1E)).pixmap(32, 32));
    ImageErro->setFixedSize(32, 32);
    le->addWidget(ImageErro, 0, Qt::AlignTop);
    Label2 = new QLabel(LayoutErro);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2->setStyleSheet(QStringLiteral("color: #7A1C14;"));
    le->addWidget(Label2, 1);
    l->addWidget(LayoutErro);

    BtnVoltar = new QPushButton(QStringLiteral("Voltar"), corpo);
    BtnVoltar->setObjectName(QStringLiteral("BtnVoltar"));
    BtnVoltar->setMinimumHeight(Estilo::kAlvoToque);
    l->addWidget(BtnVoltar);
    raiz->addWidget(area, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer_erro = new QTimer(this);
    Timer_erro->setObjectName(QStringLiteral("Timer_erro"));
    Timer_erro->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { atualiza_barra(); });
    connect(Timer_erro, &QTimer::timeout, this, &TFormAtualizaDados::Timer_erroTimer);
    connect(BtnVoltar, &QPushButton::clicked, this, &TFormAtualizaDados::BtnVoltarClick);

    // Only the default: showEvent copies whatever is here when it starts the worker, and a later
    // change does not affect that run.
    Execucao = &AtualizaDados;
    // On creation: no result, no log, no error panel, no worker.
    LayoutErro->hide();
    LayoutEnviados->hide();
    // Done last, when the controls that the notices change already exist.
    progresso_.DefineAvisos(this);
}

TFormAtualizaDados::~TFormAtualizaDados()
{
    // The screen closes only once the run ended; should it be destroyed earlier (the program
    // closing), it waits for the worker, which uses this screen's progress.
    if (trabalhador_) {
        // The wait must come before the delete, because a QThread may not be destroyed while it
        // runs. The thread has no parent, so nothing else deletes it.
        trabalhador_->wait();
        delete trabalhador_;
    }
}

QString TFormAtualizaDados::xErro() const
{
    // Returns a copy made under the lock. The text is empty before the run publishes and again
    // after Timer_erroTimer has taken it.
    QMutexLocker t(&travaErro_);
    return xErro_;
}

void TFormAtualizaDados::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // A second show event during the run, for instance after the window was hidden, must neither
    // start another worker nor reset the bars.
    if (threading_)
        return;
    ImageErro->hide();
    ProgressBarPasso->setValue(0);
    ProgressBarGeral->setValue(0);
    LabelPasso->clear();
    LabelGeral->clear();
    LayoutErro->hide();
    LabelAtendente->setText(dm_.estado.AtendenteNome);
    BtnVoltar->setEnabled(false);

    threading_ = true;
    QPointer<TFormAtualizaDados> tela(this);
    // The worker gets its own copy of Execucao. Using this inside the thread holds because the
    // destructor waits for the thread to end; the QPointer is tested only later, on the screen
    // thread, when the queued call is delivered.
    trabalhador_ = QThread::create([this, tela, execucao = Execucao] {
        const ResultadoAtualizacao r = execucao(dm_, progresso_);
        QMetaObject::invokeMethod(
            this,
            [tela, r] {
                if (tela)
                    tela->Conclui(r);
            },
            Qt::QueuedConnection);
    });
    trabalhador_->setObjectName(QStringLiteral("AtualizaDados"));
    trabalhador_->start();
    Timer1->start();
    Timer_erro->start();
}

void TFormAtualizaDados::atualiza_barra()
{
    // One snapshot serves the whole refresh, so the bars, status and log shown together come from
    // the same reading.
    const ProgressoSync::Retrato r = progresso_.Le();
    auto mostra = [](QProgressBar* barra, QLabel* rotulo, int contagem, int total) {
        // Adding 0.5 before the cut to int rounds to the nearest step: a fraction of 0.3336 gives
        // 333.6, then 334.1, and the bar is set to 334.
        barra->setValue(int(ProgressoSync::Fracao(contagem, total) * 1000.0 + 0.5));
        // The locale is fixed, so the number has Brazilian separators whatever the system's
        // language.
        rotulo->setText(QLocale(QLocale::Portuguese, QLocale::Brazil)
                            .toString(ProgressoSync::Porcentagem(contagem, total))
            + u'%');
    };
    mostra(ProgressBarPasso, LabelPasso, r.barra1, r.total1);
    mostra(ProgressBarGeral, LabelGeral, r.barra2, r.total2);
    if (Status->text() != r.status)
        Status->setText(r.status);
    // QPlainTextEdit gives its text back with plain line feeds, so the log's line ends are
    // converted before comparing. Without that, the texts would differ at every tick, and the log
    // would be rewritten and scrolled to the end each second even when nothing was added.
    if (MemoLog->toPlainText() != QString(r.texto).replace(QLatin1String("\r\n"), QLatin1String("\n"))) {
        MemoLog->setPlainText(r.texto);
        MemoLog->verticalScrollBar()->setValue(MemoLog->verticalScrollBar()->maximum());
    }
}

// Shows the status without waiting for the next tick of Timer1. That tick then compares the label
// with the status held in the progress and overwrites it if they differ.
void TFormAtualizaDados::StatusMudou(const QString& status)
{
    QPointer<TFormAtualizaDados> tela(this);
    QMetaObject::invokeMethod(
        this,
        [tela, status] {
            if (tela)
                tela->Status->setText(status);
        },
        Qt::QueuedConnection);
}

void TFormAtualizaDados::MostraErro(const QString& texto)
{
    QPointer<TFormAtualizaDados> tela(this);
    QMetaObject::invokeMethod(
        this,
        [tela, texto] {
            if (tela)
                tela->MostraPainelErro(texto);
        },
        Qt::QueuedConnection);
}

void TFormAtualizaDados::Sincronizado()
{
    QPointer<TFormAtualizaDados> tela(this);
    QMetaObject::invokeMethod(
        this,
        [tela] {
            // The callback is optional, and calling an empty std::function throws.
            if (tela && tela->aoSincronizar_)
                tela->aoSincronizar_();
        },
        Qt::QueuedConnection);
}

void TFormAtualizaDados::MostraPainelErro(const QString& texto)
{
    LayoutErro->show();
    ImageErro->show();
    Label2->setText(texto);
    Label2->show();
    // A last refresh before the timer stops, so the bars and the log show the point where the run
    // failed.
    atualiza_barra();
    // Also lets Timer_erroTimer go on: it ignores a published result while this timer is active.
    Timer1->stop();
    BtnVoltar->setEnabled(true);
}

void TFormAtualizaDados::Conclui(const ResultadoAtualizacao& r)
{
    // The call that led here was queued by the worker itself, which may still be finishing. After
    // the wait isFinished() is true, so closeEvent will not refuse on its account.
    if (trabalhador_)
        trabalhador_->wait();
    atualiza_barra();
    // After a failure Timer1 is left to MostraPainelErro, and threading_ stays true, so showing
    // this same dialog again starts no new run.
    if (r.sucesso) {
        Timer1->stop();
        threading_ = false;
    }
    // Kept for failed runs too: orders sent before the error are still listed, and Timer_erroTimer
    // uses this list to decide whether the dialog stays open.
    enviados_ = r.enviados;
    if (!enviados_.isEmpty())
        MostraEnviados();
    Publica(TextoResultado(r));
}

void TFormAtualizaDados::MostraEnviados()
{
    ListaEnviados->clear();
    for (const PedidoEnviado& e : enviados_) {
        // Giving the list as parent both adds the item and hands over its ownership.
        auto* item = new QListWidgetItem(e.Titulo() + u'\n' + e.cliente, ListaEnviados);
        item->setData(Qt::UserRole, e.id_pedido);
    }
    LabelEnviados->setText(enviados_.size() == 1
            ? QStringLiteral("1 pedido enviado nesta atualização:")
            : QStringLiteral("%1 pedidos enviados nesta atualização:").arg(enviados_.size()));
    LayoutEnviados->show();
}

void TFormAtualizaDados::Publica(const QString& resultado)
{
    // Pairs with the locks in xErro() and Timer_erroTimer; every access to xErro_ goes through
    // this mutex.
    QMutexLocker t(&travaErro_);
    xErro_ = resultado;
}

void TFormAtualizaDados::Timer_erroTimer()
{
    QString resultado;
    {
        QMutexLocker t(&travaErro_);
        // Both conditions are needed: a result must be there and Timer1 must have stopped.
        // Otherwise the next tick, a second later, tries again.
        if (xErro_.isEmpty() || Timer1->isActive())
            return;
        resultado = xErro_;
        // Taken and cleared in one locked step, so a result is handled once. The lock ends with
        // this block, before the message is shown: QMutex is not recursive, and a call to xErro()
        // from this thread while holding it would block for good.
        xErro_.clear();
    }
    // Stopped before the message, so that no further tick arrives while it is on screen.
    Timer_erro->stop();
    // Has to precede close(), since closeEvent ignores the request while this is false.
    podeFechar_ = true;
    // The text "@" stands for success and is not shown; anything else is the error to tell.
    if (resultado != QLatin1String("@"))
        Mensagens().Mensagem(resultado);
    // The orders sent stay on screen, with the log, until the user closes it.
    if (!enviados_.isEmpty()) {
        BtnVoltar->setEnabled(true);
        BtnVoltar->setText(QStringLiteral("Fechar"));
        BtnVoltar->setFocus();
        return;
    }
    close();
}

void TFormAtualizaDados::BtnVoltarClick()
{
    if (!BtnVoltar->isEnabled())
        return;
    // The user's own way out, open once the button is enabled by the error panel or by the list of
    // sent orders. closeEvent may still refuse if the worker has not finished.
    podeFechar_ = true;
    close();
}

void TFormAtualizaDados::keyPressEvent(QKeyEvent* ev)
{
    // The back key (Escape on a desktop) does nothing here.
    if (!AceitaTeclaVoltar(ev))
        QDialog::keyPressEvent(ev);
}

// QDialog sends its own ways of dismissing the dialog through here, so the same flag that guards
// closeEvent must guard this path.
void TFormAtualizaDados::reject()
{
    if (podeFechar_)
        QDialog::reject();
}

void TFormAtualizaDados::closeEvent(QCloseEvent* ev)
{
    // Never while the run works: its worker writes this screen's progress.
    const bool emAndamento = trabalhador_ && !trabalhador_->isFinished();
    if (emAndamento || !podeFechar_) {
        ev->ignore();
        return;
    }
    Timer1->stop();
    Timer_erro->stop();
    ev->accept();
    // Calls the base directly, as podeFechar_ was already checked above; it ends the dialog with
    // the Rejected result, even after a successful run.
    QDialog::reject();
}

} // namespace vendas
