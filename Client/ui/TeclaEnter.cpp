/*
 * Makes Enter click the focused push button, through one event filter on the whole application.
 * Buttons lose auto-default when polished, and a later key press on them becomes a click here;
 * default and auto-default buttons are left to Qt, which already clicks them on Enter.
 */
#include "ui/TeclaEnter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace vendas::TeclaEnter {

namespace {

class Filtro : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        auto* botao = qobject_cast<QPushButton*>(obj);
        if (!botao)
            return false;
        if (ev->type() == QEvent::Polish && !botao->isDefault()) {
            // Before the dialog picks its default button among the auto-default ones.
            botao->setAutoDefault(false);
        } else if (ev->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(ev);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            // A key held down clicks once, since its repeats are skipped.
            if (enter && !k->isAutoRepeat() && !botao->autoDefault() && !botao->isDefault()
                && botao->isEnabled()) {
                botao->click();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void Instala()
{
    static Filtro* filtro = nullptr;
    // A call made before the application exists does nothing, and a later one can still install
    // the filter.
    if (filtro || !QCoreApplication::instance())
        return;
    filtro = new Filtro(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filtro);
}

} // namespace vendas::TeclaEnter
