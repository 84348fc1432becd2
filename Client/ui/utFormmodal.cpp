/*
 * Presents one screen at a time in a panel that slides over the host. Show builds the backdrop and
 * panel when needed, obtains the screen from FFormModalCom and starts the slide; Hide runs it
 * backwards, and its end calls FormClose and Desmonta. FFormDestino and FFormModalCom must be set
 * before Show. An event filter on the host keeps backdrop and panel fitted when it is resized.
 */
#include "ui/utFormmodal.h"

#include "ui/uEstilo.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace vendas {

namespace {

// Full-size black layer at opacity 0.5 that keeps taps away from the screen below.
class CamadaFundo : public QWidget {
public:
    explicit CamadaFundo(QWidget* pai)
        : QWidget(pai)
    {
        setObjectName(QStringLiteral("FundoModal"));
        // Without a system background the host stays visible through the half-transparent black.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 128));
    }
    // The empty handlers leave the event accepted; the QWidget versions would ignore it and pass
    // it on to the host.
    void mousePressEvent(QMouseEvent*) override { }
    void mouseReleaseEvent(QMouseEvent*) override { }
};

} // namespace

Tformmodal* Tformmodal::GetInstance()
{
    static Tformmodal* instancia = new Tformmodal;
    return instancia;
}

// The sheet's preferred height plus 16 for the layout's 8 px margins, at least AlturaPainel, at
// most the host less 20, and never under 100. A hint of 500 gives 516, cut to 460 on a host 480
// high.
int Tformmodal::AlturaFinal() const
{
    int h = AlturaPainel;
    if (folha_)
        h = qMax(h, folha_->sizeHint().height() + 16);
    if (FFormDestino)
        h = qMin(h, FFormDestino->height() - 20);
    return qMax(h, 100);
}

// 10 px from each side on a phone; on a wide screen no wider than a form, centred.
int Tformmodal::LarguraPainel() const
{
    const int host = FFormDestino ? FFormDestino->width() : 0;
    // A host 400 wide gives 380; one 800 wide gives 560.
    return qMax(qMin(host - 20, Estilo::kLarguraLegivel), 100);
}

int Tformmodal::XPainel() const
{
    // Centres the panel, never closer than 10 to the left edge: 10 on a host 400 wide, 120 on one
    // 800 wide.
    return FFormDestino ? qMax(10, (FFormDestino->width() - LarguraPainel()) / 2) : 10;
}

QPoint Tformmodal::PosicaoCentro() const
{
    const int h = painel_ ? painel_->height() : AlturaPainel;
    return QPoint(XPainel(), FFormDestino ? (FFormDestino->height() - h) / 2 : 0);
}

QPoint Tformmodal::PosicaoAcima() const
{
    return QPoint(XPainel(), -(painel_ ? painel_->height() : AlturaPainel));
}

bool Tformmodal::PrepararForm()
{
    // Clears what an earlier call built, so the host never carries two backdrops or panels.
    Desmonta();
    // Returns true even without a host, and painel_ stays null; Show checks it again for that
    // reason.
    if (!FFormDestino)
        return true;
    QWidget* host = FFormDestino;
    fundo_ = new CamadaFundo(host);
    fundo_->setGeometry(host->rect());
    fundo_->hide();

    auto* painel = new QFrame(host);
    painel->setObjectName(QStringLiteral("PainelModal"));
    painel->setFrameShape(QFrame::NoFrame);
    painel->setStyleSheet(QStringLiteral("#PainelModal { border: none; border-radius: 6px;"
                                         " background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                         " stop:0 #F7F8FA, stop:1 #DADFE5); }"));
    auto* sombra = new QGraphicsDropShadowEffect(painel);
    sombra->setBlurRadius(12);
    sombra->setOffset(0, 2);
    sombra->setColor(QColor(0, 0, 0, 110));
    painel->setGraphicsEffect(sombra);
    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(8, 8, 8, 8);
    painel->resize(LarguraPainel(), AlturaPainel);
    painel->hide();
    painel_ = painel;

    // The panel is the animation's parent, so both are destroyed together.
    anim_ = new QPropertyAnimation(painel, "pos", painel);
    anim_->setDuration(DuracaoMs);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    host->installEventFilter(this);
    return true;
}

void Tformmodal::Show()
{
    if (!painel_ && !PrepararForm())
        return;
    // A sheet already present, even one sliding out, makes a second Show do nothing.
    if (!painel_ || !FFormModalCom || folha_)
        return;
    fechando_ = false;
    QWidget* w = FFormModalCom();
    if (!w)
        return;
    // Set before the panel is sized, because AlturaFinal reads the sheet's size hint.
    folha_ = w;
    fundo_->setGeometry(FFormDestino->rect());
    fundo_->show();
    fundo_->raise();
    // The screen loads its data before its controls move into the panel.
    if (auto* f = qobject_cast<FolhaModal*>(w))
        f->FormShow();
    w->setParent(painel_);
    painel_->layout()->addWidget(w);
    w->show();
    // The size must come before both positions, which depend on the panel's height. A panel 400
    // high on a host 800 high slides from y -400 to 200.
    painel_->resize(LarguraPainel(), AlturaFinal());
    painel_->move(PosicaoAcima());
    painel_->show();
    painel_->raise();
    anim_->stop();
    anim_->setStartValue(PosicaoAcima());
    anim_->setEndValue(PosicaoCentro());
    // The same animation serves both directions, so the previous handler is dropped before a new
    // one is connected.
    anim_->disconnect(this);
    connect(anim_, &QPropertyAnimation::finished, this, [this] { Q_EMIT mostrado(); });
    anim_->start();
}

void Tformmodal::Hide()
{
    if (!painel_ || fechando_)
        return;
    fechando_ = true;
    anim_->stop();
    anim_->disconnect(this);
    // Starts from the current position, so closing during the opening slide makes no jump.
    anim_->setStartValue(painel_->pos());
    anim_->setEndValue(PosicaoAcima());
    connect(anim_, &QPropertyAnimation::finished, this, [this] {
        if (fundo_)
            fundo_->hide();
        if (painel_)
            painel_->hide();
        if (auto* f = qobject_cast<FolhaModal*>(folha_.data())) {
            // A failing close handler must not leave the sheet on the screen.
            try {
                f->FormClose();
            } catch (...) {
            }
        }
        Desmonta();
        // Cleared before fechado is emitted, so a handler of that signal can call Show again at
        // once.
        fechando_ = false;
        Q_EMIT fechado();
    });
    anim_->start();
}

void Tformmodal::Desmonta()
{
    if (FFormDestino)
        FFormDestino->removeEventFilter(this);
    // Deleted at once, ahead of the panel; a destroyed child leaves its parent, so the panel does
    // not delete it again.
    delete folha_.data();
    folha_ = nullptr;
    if (painel_) {
        // The panel owns the running animation, which may be the one calling us: it goes
        // once control is back in the event loop.
        painel_->hide();
        painel_->deleteLater();
        painel_ = nullptr;
    }
    anim_ = nullptr;
    delete fundo_.data();
    fundo_ = nullptr;
}

bool Tformmodal::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == FFormDestino && ev->type() == QEvent::Resize && painel_) {
        fundo_->setGeometry(FFormDestino->rect());
        painel_->resize(LarguraPainel(), AlturaFinal());
        // During a slide the animation sets the position, so only the size changes here.
        if (!anim_ || anim_->state() != QAbstractAnimation::Running)
            painel_->move(fechando_ ? PosicaoAcima() : PosicaoCentro());
    }
    return QObject::eventFilter(obj, ev);
}

} // namespace vendas
