#pragma once
// Layout check for the app's screens: finds the controls a user would see squashed, cut or too
// small for a thumb, and names each one.
//
// Rules, over every visible box, button and label of the screen:
//   Altura  - shorter than its minimum size hint (a word-wrapped label: than its height for its
//             width), so its frame or its text is cut;
//   Texto   - a label's or button's text, measured with the control's font, wider than the room
//             the control gives it (its width less margins, padding, icon and indicator); the
//             same for the entry shown by a list box;
//   Toque   - a tappable control (button, check box, radio, list box, text box, tappable label)
//             whose hit area is under 44 px in either direction;
//   Cortado - a control cut by its container or by the window, where no scroll box can bring the
//             hidden part into view (a box scrolls a way when it has room to scroll that way and
//             its scroll bar is not switched off there; a control longer than the box that way
//             never shows whole);
//   Linha   - a row of a list whose text is cut: wider than its place or ended in an ellipsis
//             (texts in rows wrap), a word wider than the row, or a row laid out for another
//             width, shorter than its texts;
//   Rolagem - a scroll box the user scrolls (one that shows or may show a scroll bar) that does
//             not follow a drag of the finger.
//
// A new screen passes it with one call, once it is shown the way the app shows it (over the main
// screen, with the main screen's size):
//
//     VERIFICA_LAYOUT(*tela);            // checks at every size of TamanhosDeTela()
//
// or, for a screen already at the size to check, ProblemasDeLayout(*tela). Something that breaks
// a rule on purpose gets an explicit, named exception with the reason, never a looser rule:
//
//     VERIFICA_LAYOUT(*tela, { { "LabelResumo", RegraLayout::Texto, "cut with an ellipsis" } });
//
// The exceptions every screen shares are in ExcecoesPadrao().

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

class QWidget;

namespace vendas::teste {

enum class RegraLayout { Altura, Texto, Toque, Cortado, Linha, Rolagem };

struct ExcecaoLayout {
    QString alvo; // object name of the control, or a class name (subclasses included)
    RegraLayout regra;
    QString motivo; // why the control is right as it is
};
using ExcecoesLayout = QList<ExcecaoLayout>;

inline constexpr int kAlvoToqueMinimo = 44;

// The sizes every screen must fit: two phones, the default window and a desktop.
QList<QSize> TamanhosDeTela();
// A QtTest data table of those sizes: the column "tamanho" (QSize), a row "WxH" for each.
void TabelaDeTamanhos();

// Exceptions shared by all screens (controls that cut their text with an ellipsis by design).
ExcecoesLayout ExcecoesPadrao();

// The problems of `tela` at its current size, one line each, naming the control.
QStringList ProblemasDeLayout(QWidget& tela, const ExcecoesLayout& excecoes = {});

// The window itself against the screen it must fit: a layout that needs more room than `tamanho`
// makes the window grow past the screen, where every control fits the window and the window is
// cut by the phone. Empty when `janela` fits; otherwise one line, "Janela: ...".
QString ProblemaDeTamanho(const QWidget& janela, const QSize& tamanho);

// Resizes `janela` to each of TamanhosDeTela() in turn (its size is put back afterwards) and
// gives the problems found at each (the window's own size included), prefixed with the size.
QStringList ProblemasNosTamanhos(QWidget& janela, const ExcecoesLayout& excecoes = {});

} // namespace vendas::teste

// Writes each problem to the test log (a failure message is cut short) and says how many.
#define VERIFICA_LAYOUT(janela, ...)                                                                         \
    do {                                                                                                     \
        const QStringList problemas_                                                                         \
            = ::vendas::teste::ProblemasNosTamanhos(janela __VA_OPT__(, ) __VA_ARGS__);                      \
        for (const QString& p_ : problemas_)                                                                 \
            qWarning("%s", qPrintable(p_));                                                                  \
        QVERIFY2(problemas_.isEmpty(),                                                                       \
            qPrintable(QStringLiteral("%1 problema(s) de layout, listados acima").arg(problemas_.size())));  \
    } while (false)
