#include "ui/Rolagem.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScroller>
#include <QTextEdit>
#include <QVariant>

namespace vendas::Rolagem {

namespace {

const char* const kMarca = "rolagemCinetica";

bool TextoEditavel(const QAbstractScrollArea* area)
{
    if (auto* p = qobject_cast<const QPlainTextEdit*>(area))
        return !p->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(area))
        return !t->isReadOnly();
    return false;
}

// The list that a list box opens: it hides its scroll bars (the style scrolls it with arrows at
// its ends) yet holds more entries than it shows when the list box is long.
bool ListaAberta(const QAbstractScrollArea* area)
{
    const QWidget* recipiente = area->parentWidget();
    return recipiente && recipiente->isWindow() && qobject_cast<const QComboBox*>(recipiente->parentWidget());
}

// A scroll box the user scrolls: one that shows, or may show, a scroll bar, and the open list of
// a list box. The main screen's box, which only moves its page above the on-screen keyboard,
// shows none.
bool Rolavel(const QAbstractScrollArea* area)
{
    return area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
        || area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff || ListaAberta(area);
}

// A box whose value the wheel changes: a list box, a date box, a number box.
bool MudaComARoda(const QObject* obj)
{
    return qobject_cast<const QComboBox*>(obj) || qobject_cast<const QAbstractSpinBox*>(obj);
}

class Comportamento : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::Polish:
            if (auto* area = qobject_cast<QAbstractScrollArea*>(obj); area && Rolavel(area))
                Cinetica(area);
            // The wheel must not give a box the focus on its way to the form (Qt's default for
            // list boxes), or the next turn of the wheel would change it.
            if (MudaComARoda(obj)) {
                auto* w = static_cast<QWidget*>(obj);
                if (w->focusPolicy() == Qt::WheelFocus)
                    w->setFocusPolicy(Qt::StrongFocus);
            }
            break;
        case QEvent::Wheel:
            // An unfocused box lets the wheel through: ignored, the event goes on to the box's
            // parents, up to the scroll box of the form.
            if (MudaComARoda(obj) && !static_cast<QWidget*>(obj)->hasFocus()) {
                ev->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(obj, ev);
    }
};

} // namespace

void Cinetica(QAbstractScrollArea* area)
{
    QWidget* alvo = area->viewport();
    if (alvo->property(kMarca).toBool())
        return;
    alvo->setProperty(kMarca, true);
    // A touch that nobody takes as touch reaches the widgets as a left-button press and drag, so
    // the mouse gesture serves both the finger and the mouse.
    QScroller::grabGesture(
        alvo, TextoEditavel(area) ? QScroller::TouchGesture : QScroller::LeftMouseButtonGesture);
    QScroller* s = QScroller::scroller(alvo);
    QScrollerProperties p = s->scrollerProperties();
    // Content that fits does not bounce under the finger.
    const QVariant semSobra = QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable);
    p.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, semSobra);
    p.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, semSobra);
    s->setScrollerProperties(p);
}

void Instala(QApplication& app)
{
    static Comportamento* filtro = nullptr;
    if (!filtro) {
        filtro = new Comportamento(&app);
        app.installEventFilter(filtro);
    }
}

} // namespace vendas::Rolagem
