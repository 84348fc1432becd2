/*
 * Both overlays are child widgets that cover their parent and follow its size through an event
 * filter on it. Giro drives their arcs: each animation step stores an angle in the widget and asks
 * for a repaint, and paintEvent hands that angle to DesenhaArcoGiratorio. TLoading creates and
 * deletes its overlay on each use, through one file-wide pointer, while TAguarde is one lasting
 * widget that is shown and hidden.
 */
#include "ui/Loading.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QVariantAnimation>

namespace vendas {

namespace {

// The overlay is a child of the screen it covers and dies with it; QPointer then turns null
// instead of dangling.
QPointer<SobreposicaoCarregando> g_atual;

const QColor kQuaseBranco(0xF5, 0xF5, 0xF5);

// The animation writes through `angulo` at each step, so that variable must live as long as
// `dono`, which owns the animation. Both callers pass a member of the widget that is also the
// owner.
QVariantAnimation* Giro(QObject* dono, qreal* angulo, QWidget* alvo, int duracaoMs)
{
    auto* a = new QVariantAnimation(dono);
    a->setStartValue(0.0);
    a->setEndValue(360.0);
    a->setDuration(duracaoMs);
    // -1 repeats the turn until stop() is called or the animation is deleted.
    a->setLoopCount(-1);
    QObject::connect(a, &QVariantAnimation::valueChanged, alvo, [angulo, alvo](const QVariant& v) {
        *angulo = v.toReal();
        alvo->update();
    });
    return a;
}

} // namespace

// Angle 0 starts the arc at three o'clock; 90 gives -1440 sixteenths, which is six o'clock. The
// pen and render hint are restored, so the caller's painter state survives.
void DesenhaArcoGiratorio(QPainter& p, const QRectF& r, qreal angulo, const QColor& cor, qreal espessura)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(cor, espessura);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt angles run counter-clockwise in 1/16 degree; turning clockwise means going negative.
    p.drawArc(r, int(-angulo * 16), int(280 * 16));
    p.restore();
}

// ---------------------------------------------------------------- TLoading

void TLoading::Show(QWidget* frm, const QString& msg)
{
    // Runs before the null check, so Show with no screen still removes the overlay in place.
    Hide();
    if (!frm)
        return;
    if (QGuiApplication::inputMethod())
        QGuiApplication::inputMethod()->hide();
    g_atual = new SobreposicaoCarregando(frm, msg);
    g_atual->show();
    g_atual->raise();
}

void TLoading::Hide()
{
    // The overlay may already be gone with its screen; the guarded pointer is then null.
    if (g_atual)
        delete g_atual.data();
    g_atual = nullptr;
}

void TLoading::Texto(const QString& msg)
{
    if (g_atual)
        g_atual->MudaTexto(msg);
}

QWidget* TLoading::Atual()
{
    return g_atual.data();
}

SobreposicaoCarregando::SobreposicaoCarregando(QWidget* alvo, const QString& msg)
    : QWidget(alvo)
    , msg_(msg)
{
    setObjectName(QStringLiteral("Loading"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(alvo->rect());
    alvo->installEventFilter(this);

    animFade_ = new QVariantAnimation(this);
    animFade_->setStartValue(0.0);
    animFade_->setEndValue(1.0);
    animFade_->setDuration(200);
    connect(animFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        fade_ = v.toReal();
        update();
    });
    animGiro_ = Giro(this, &angulo_, this, 800);
    animFade_->start();
    animGiro_->start();
}

void SobreposicaoCarregando::MudaTexto(const QString& msg)
{
    msg_ = msg;
    update();
}

bool SobreposicaoCarregando::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == parentWidget() && ev->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(obj, ev);
}

void SobreposicaoCarregando::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fade goes into the alpha here, since the painter's opacity is set later: at `fade_` 0.5
    // the alpha is 89, at 1 it is 178.
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.7 * fade_)));

    const QRectF painel(width() / 2.0 - 125, height() / 2.0 - 39, 250, 78);
    p.setOpacity(fade_);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x32, 0x38));
    p.drawRoundedRect(painel, 8, 8);
    DesenhaArcoGiratorio(
        p, QRectF(painel.center().x() - 12.5, painel.top() + 10, 25, 25), angulo_, kQuaseBranco, 2);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(kQuaseBranco);
    // The message may run wider than the 250-pixel panel: a screen 460 wide gives it 360. It never
    // gets less than 100.
    const qreal largura = qMax<qreal>(width() - 100, 100);
    p.drawText(QRectF(width() / 2.0 - largura / 2, painel.top() + 42, largura, 30),
        Qt::AlignHCenter | Qt::AlignTop, msg_);
}

// ---------------------------------------------------------------- TAguarde

TAguarde::TAguarde(QWidget* alvo)
    : QWidget(alvo)
{
    setObjectName(QStringLiteral("Aguarde"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(alvo->rect());
    alvo->installEventFilter(this);
    animGiro_ = Giro(this, &angulo_, this, 800);
    // An explicit hide keeps the overlay out of sight when its parent is shown; Mostra brings it
    // up.
    QWidget::hide();
}

void TAguarde::Mostra()
{
    setProperty(kAfastadaPelaMensagem, false);
    setGeometry(parentWidget()->rect());
    show();
    raise();
    animGiro_->start();
}

void TAguarde::Esconde()
{
    // Hidden for good: a message that set the overlay aside does not bring it back.
    setProperty(kAfastadaPelaMensagem, false);
    // The arc turns only between Mostra and Esconde, so a hidden overlay asks for no repaints.
    animGiro_->stop();
    hide();
}

bool TAguarde::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == parentWidget() && ev->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(obj, ev);
}

void TAguarde::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.7)));
    const QPointF c = rect().center();
    DesenhaArcoGiratorio(p, QRectF(c.x() - 18, c.y() - 40, 36, 36), angulo_, kQuaseBranco, 3);
    QFont f = font();
    f.setPixelSize(17);
    p.setFont(f);
    p.setPen(kQuaseBranco);
    p.drawText(
        QRectF(0, c.y() + 6, width(), 30), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Aguarde..."));
}

} // namespace vendas
