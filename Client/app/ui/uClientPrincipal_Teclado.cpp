// On-screen keyboard handling of the main screen: the keyboard's height and rectangle, and
// scrolling the main scroll box so that the focused control stays above the keyboard.

#include "app/uTeclado.h"
#include "app/ui/uClientPrincipal.h"
#include "pages/ui/PaginaCliente.h"
#include "ui/uComponentes.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace vendas {

void TFormPrincipal::LigaTeclado()
{
    QInputMethod* im = QGuiApplication::inputMethod();
    if (!im)
        return;
    connect(im, &QInputMethod::keyboardRectangleChanged, this, [this, im] {
        const QRect r = im->keyboardRectangle().toRect();
        if (im->isVisible() && r.height() > 0)
            TecladoMostrado(r);
    });
    connect(im, &QInputMethod::visibleChanged, this, [this, im] {
        if (!im->isVisible())
            TecladoEscondido();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
        if (agora && isAncestorOf(agora) && PaginaAtual() != Produto)
            ArrumaFoco();
    });
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    // Tapping a text box raises the keyboard on a phone: make room before it arrives.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::selectionChanged, this, [this] { Arruma_Foco(); });
#endif
}

void TFormPrincipal::TecladoMostrado(const QRect& teclado)
{
    Teclado_aberto = true;
    if (PaginaAtual() == Produto)
        return;
    // The header's form: the box's height plus the keyboard's (never shorter than its controls).
    TabItemCliente->LayoutAltura->DefineFolga(teclado.height());
    altura_teclado = Teclado::AlturaEfetiva(teclado.height(), height());
    FKBBounds = teclado;
    ArrumaFoco();
}

void TFormPrincipal::TecladoEscondido()
{
    Teclado_aberto = false;
    if (PaginaAtual() == Produto)
        return;
    FKBBounds = QRect();
    FNeedOffset = false;
    MainLayout1->setMinimumHeight(0);
    VertScrollBox1->verticalScrollBar()->setValue(0);
}

void TFormPrincipal::Arruma_Foco()
{
    Teclado_aberto = true;
    ArrumaFoco();
}

void TFormPrincipal::ArrumaFoco()
{
    FNeedOffset = false;
    QWidget* foco = focusWidget();
    if (foco && MainLayout1->isAncestorOf(foco)) {
        const QRect noConteudo(foco->mapTo(MainLayout1, QPoint(0, 0)), foco->size());
        const QRect naTela = noConteudo.translated(0, -VertScrollBox1->verticalScrollBar()->value());
        const bool cobre
            = FKBBounds.isValid() && naTela.intersects(FKBBounds) && FKBBounds.top() < naTela.bottom();
        if (cobre || Teclado_aberto) {
            FNeedOffset = true;
            // The content stops filling the screen so that it can scroll above the keyboard.
            const int topo = FKBBounds.isValid() ? FKBBounds.top() : height() - altura_teclado;
            if (topo > 0)
                MainLayout1->setMinimumHeight(
                    Teclado::AlturaConteudo(height(), VertScrollBox1->height(), topo));
            MainLayout1->updateGeometry();
            VertScrollBox1->widget()->adjustSize();
            VertScrollBox1->verticalScrollBar()->setValue(
                Teclado::Rolagem(noConteudo.bottom(), height(), altura_teclado));
        }
    }
    if (!FNeedOffset)
        MainLayout1->setMinimumHeight(0);
}

} // namespace vendas
