#include "support/VerificaLayout.h"

#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScroller>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionToolButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace vendas::teste {

namespace {

const char* NomeRegra(RegraLayout r)
{
    switch (r) {
    case RegraLayout::Altura:
        return "Altura";
    case RegraLayout::Texto:
        return "Texto";
    case RegraLayout::Toque:
        return "Toque";
    case RegraLayout::Cortado:
        return "Cortado";
    case RegraLayout::Linha:
        return "Linha";
    case RegraLayout::Rolagem:
        return "Rolagem";
    }
    return "?";
}

enum class Tipo { Nenhum, Caixa, Botao, Rotulo };

// A widget Qt builds inside another control (the line edit of a date box, the clear button of a
// text box, the buttons of a scroll bar) is part of that control, not a control of the screen.
bool Interno(const QWidget* w)
{
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)
            || qobject_cast<const QLineEdit*>(p) || qobject_cast<const QScrollBar*>(p))
            return true;
    return false;
}

Tipo TipoDe(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QTextEdit*>(w))
        return Tipo::Caixa;
    if (qobject_cast<const QAbstractButton*>(w))
        return Tipo::Botao;
    if (auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
        return Tipo::Rotulo;
    return Tipo::Nenhum;
}

// Something the user taps: buttons, boxes, lists and labels that answer a tap (the app's
// tappable labels, or any widget marked with the property "tocavel").
bool Tocavel(const QWidget* w)
{
    if (w->property("tocavel").toBool() || w->inherits("vendas::TRotuloClicavel"))
        return true;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w);
}

// How the report names a control: its object name, or its kind and text with the nearest named
// container.
QString Nome(const QWidget* w)
{
    QString n = w->objectName();
    if (n.isEmpty()) {
        QString texto;
        if (auto* l = qobject_cast<const QLabel*>(w))
            texto = l->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            texto = b->text();
        n = QString::fromLatin1(w->metaObject()->className());
        if (!texto.isEmpty())
            n += QStringLiteral(" \"%1\"").arg(texto.left(40).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (!p->objectName().isEmpty()) {
                n += QStringLiteral(" em ") + p->objectName();
                break;
            }
    }
    return n;
}

int LarguraLinhas(const QFontMetrics& fm, const QString& texto)
{
    int maior = 0;
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        maior = std::max(maior, fm.horizontalAdvance(linha));
    return maior;
}

// The room the style takes around a button's text (border, padding, indicator, spacing): the
// size it asks for a very wide text, less that text.
template <typename Opcao> int ExtraDoEstilo(const QWidget* w, QStyle::ContentsType tipo, Opcao& opt)
{
    constexpr int kLargo = 4000;
    const QSize s = w->style()->sizeFromContents(tipo, &opt, QSize(kLargo, w->fontMetrics().height()), w);
    return s.width() - kLargo;
}

// Width the text of a button needs, with what the style and the icon put beside it.
int LarguraNecessariaBotao(const QAbstractButton* b)
{
    const QFontMetrics fm = b->fontMetrics();
    const int texto = LarguraLinhas(fm, b->text());
    if (auto* tb = qobject_cast<const QToolButton*>(b)) {
        QStyleOptionToolButton opt;
        opt.initFrom(tb);
        opt.text = tb->text();
        opt.icon = tb->icon();
        opt.iconSize = tb->iconSize();
        opt.toolButtonStyle = tb->toolButtonStyle();
        opt.features = QStyleOptionToolButton::None;
        opt.subControls = QStyle::SC_ToolButton;
        int conteudo = texto;
        if (!tb->icon().isNull()) {
            if (tb->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
                conteudo += tb->iconSize().width() + 4;
            else if (tb->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                conteudo = std::max(conteudo, tb->iconSize().width());
            else if (tb->toolButtonStyle() == Qt::ToolButtonIconOnly)
                return 0;
        }
        return conteudo + ExtraDoEstilo(tb, QStyle::CT_ToolButton, opt);
    }
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    const int icone = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    if (qobject_cast<const QCheckBox*>(b))
        return texto + icone + ExtraDoEstilo(b, QStyle::CT_CheckBox, opt);
    if (qobject_cast<const QRadioButton*>(b))
        return texto + icone + ExtraDoEstilo(b, QStyle::CT_RadioButton, opt);
    if (qobject_cast<const QPushButton*>(b))
        return texto + icone + ExtraDoEstilo(b, QStyle::CT_PushButton, opt);
    return 0; // a button the app draws itself (the on/off switch) has no text to measure
}

// The text rule for a label: a line (or, when it wraps, a word) wider than its contents.
QString TextoDoRotulo(const QLabel* l)
{
    const int sala = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
    const QFontMetrics fm = l->fontMetrics();
    const QString t = l->text();
    const bool rico
        = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(t));
    if (rico) {
        if (l->wordWrap())
            return {};
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(t);
        const int ideal = int(std::ceil(doc.idealWidth()));
        return ideal > sala ? QStringLiteral("texto de %1 px numa sala de %2 px").arg(ideal).arg(sala)
                            : QString();
    }
    if (l->wordWrap()) {
        // Only a break between words helps; a non-breaking space keeps its neighbours together.
        for (const QString& palavra :
            t.split(QRegularExpression(QStringLiteral("[ \\t\\n]+")), Qt::SkipEmptyParts)) {
            const int w = fm.horizontalAdvance(palavra);
            if (w > sala)
                return QStringLiteral("a palavra \"%1\" tem %2 px numa sala de %3 px")
                    .arg(palavra)
                    .arg(w)
                    .arg(sala);
        }
        return {};
    }
    const int w = LarguraLinhas(fm, t);
    return w > sala ? QStringLiteral("texto de %1 px numa sala de %2 px").arg(w).arg(sala) : QString();
}

// The text rule for a list box: the chosen entry (or the prompt) wider than the box's text field.
QString TextoDaLista(const QComboBox* c)
{
    const QString t = c->currentIndex() >= 0 ? c->currentText() : c->placeholderText();
    if (t.isEmpty() || c->isEditable())
        return {};
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.currentText = t;
    opt.editable = false;
    opt.frame = true;
    const QRect campo
        = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const int icone
        = c->currentIndex() >= 0 && !c->itemIcon(c->currentIndex()).isNull() ? c->iconSize().width() + 4 : 0;
    const int precisa = c->fontMetrics().horizontalAdvance(t) + icone;
    return precisa > campo.width()
        ? QStringLiteral("\"%1\" pede %2 px, o campo tem %3 px").arg(t).arg(precisa).arg(campo.width())
        : QString();
}

// The part of a button that answers a tap: the rows and columns around its middle where
// hitButton() says yes.
struct Acesso : QAbstractButton {
    using QAbstractButton::hitButton;
};

QSize AreaDeToque(const QWidget* w)
{
    auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b)
        return w->size();
    bool (QAbstractButton::*acerta)(const QPoint&) const = &Acesso::hitButton;
    const int meioY = w->height() / 2;
    int x0 = -1, x1 = -1;
    for (int x = 0; x < w->width(); ++x)
        if ((b->*acerta)(QPoint(x, meioY))) {
            if (x0 < 0)
                x0 = x;
            x1 = x;
        }
    if (x0 < 0)
        return {};
    const int meioX = (x0 + x1) / 2;
    int y0 = -1, y1 = -1;
    for (int y = 0; y < w->height(); ++y)
        if ((b->*acerta)(QPoint(meioX, y))) {
            if (y0 < 0)
                y0 = y;
            y1 = y;
        }
    return QSize(x1 - x0 + 1, y0 < 0 ? 0 : y1 - y0 + 1);
}

// A scroll box that follows a drag (kinetic scrolling): the one way to scroll on a phone.
bool Cinetica(const QAbstractScrollArea* a)
{
    // Asking for the gesture of a box without a scroller would give it one.
    return QScroller::hasScroller(a->viewport())
        && QScroller::grabbedGesture(a->viewport()) != Qt::GestureType(0);
}

// A scroll box lets the user reach what it clips in a direction when it has room to scroll there
// and is meant to scroll that way: its scroll bar is not switched off there (the drag that
// scrolls it on a phone is the Rolagem rule). A button bar whose buttons are cut at the bottom
// does not scroll up and down, whatever a drag could do.
bool Rola(const QAbstractScrollArea* a, Qt::Orientation o)
{
    const bool lado = o == Qt::Horizontal;
    const Qt::ScrollBarPolicy politica = lado ? a->horizontalScrollBarPolicy() : a->verticalScrollBarPolicy();
    const int maximo = lado ? a->horizontalScrollBar()->maximum() : a->verticalScrollBar()->maximum();
    return maximo > 0 && politica != Qt::ScrollBarAlwaysOff;
}

// What of `w` its containers and the window leave visible, not counting what a scroll box can
// scroll to. Walking up from the control: a scroll box's viewport that scrolls in a direction
// takes over, in that direction, as the thing that must be whole (the control can be scrolled
// into it), so from there on the viewport is measured instead. A control longer than the
// viewport in the direction it scrolls never shows whole.
QString Corte(const QWidget* w, const QWidget* janela)
{
    QRect inteiro(w->mapTo(janela, QPoint(0, 0)), w->size());
    const QRect controle = inteiro;
    QRect visivel = inteiro;
    const QWidget* cortou = nullptr;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect r = p == janela ? QRect(QPoint(0, 0), janela->size())
                                    : QRect(p->mapTo(janela, QPoint(0, 0)), p->size());
        auto* area
            = p->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) : nullptr;
        const bool viewport = area && area->viewport() == p;
        const bool rolaH = viewport && Rola(area, Qt::Horizontal) && visivel.width() <= r.width();
        const bool rolaV = viewport && Rola(area, Qt::Vertical) && visivel.height() <= r.height();
        QRect limite = r;
        if (rolaH) {
            limite.setLeft(std::min(r.left(), visivel.left()));
            limite.setRight(std::max(r.right(), visivel.right()));
        }
        if (rolaV) {
            limite.setTop(std::min(r.top(), visivel.top()));
            limite.setBottom(std::max(r.bottom(), visivel.bottom()));
        }
        visivel &= limite;
        if (visivel != inteiro) {
            cortou = p;
            break;
        }
        if (rolaH) {
            inteiro.setLeft(r.left()), inteiro.setRight(r.right());
            visivel.setLeft(r.left()), visivel.setRight(r.right());
        }
        if (rolaV) {
            inteiro.setTop(r.top()), inteiro.setBottom(r.bottom());
            visivel.setTop(r.top()), visivel.setBottom(r.bottom());
        }
        if (p == janela)
            break;
    }
    if (visivel == inteiro)
        return {};
    return QStringLiteral("fica visível %1x%2 px de %3x%4 px (cortado por %5)")
        .arg(std::max(0, visivel.width()))
        .arg(std::max(0, visivel.height()))
        .arg(controle.width())
        .arg(controle.height())
        .arg(cortou ? Nome(cortou) : QStringLiteral("?"));
}

// The options a list gives its delegate, and those a standard delegate draws a row with.
struct AcessoLista : QListView {
    using QListView::initViewItemOption;
};
struct AcessoDelegado : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// The widest word of `texto` (a break between words is the only one that helps) when it is
// wider than `largura`, else empty.
QString PalavraLarga(const QFontMetrics& fm, const QString& texto, int largura)
{
    for (const QString& palavra :
        texto.split(QRegularExpression(QStringLiteral("[ \\t\\n]+")), Qt::SkipEmptyParts))
        if (fm.horizontalAdvance(palavra) > largura)
            return QStringLiteral("a palavra \"%1\" tem %2 px numa linha de %3 px")
                .arg(palavra)
                .arg(fm.horizontalAdvance(palavra))
                .arg(largura);
    return {};
}

// Height of `texto` broken between words into lines of `largura` pixels.
int AlturaEmLinhas(const QString& texto, const QFont& fonte, int largura)
{
    QTextLayout layout(texto, fonte);
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(opcao);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(largura);
        y += l.height();
    }
    layout.endLayout();
    return int(std::ceil(y));
}

// The rows of a list whose texts are cut: elided, wider than their place, or taller than the row
// (a row laid out for another width). Rows that hold widgets are checked as widgets.
QStringList LinhasCortadas(const QListView* lista)
{
    QStringList problemas;
    const QAbstractItemModel* m = lista->model();
    if (!m)
        return problemas;
    const int largura = lista->viewport()->width();
    const int n = std::min(m->rowCount(lista->rootIndex()), 200);
    void (QListView::*opcoes)(QStyleOptionViewItem*) const = &AcessoLista::initViewItemOption;
    for (int i = 0; i < n; ++i) {
        const QModelIndex idx = m->index(i, lista->modelColumn(), lista->rootIndex());
        const QRect linha = lista->visualRect(idx);
        if (linha.isEmpty() || lista->isRowHidden(i) || lista->indexWidget(idx))
            continue;
        QStyleOptionViewItem opt;
        (lista->*opcoes)(&opt);
        opt.rect = linha;
        auto registra = [&](const QString& texto, const QString& detalhe) {
            problemas << QStringLiteral("linha %1, \"%2\": %3")
                             .arg(i)
                             .arg(texto.left(40).replace(QLatin1Char('\n'), QLatin1Char(' ')), detalhe);
        };
        if (linha.left() < 0 || linha.right() >= largura + 1)
            registra(idx.data().toString(),
                QStringLiteral("a linha tem %1 px numa lista de %2 px").arg(linha.width()).arg(largura));
        QAbstractItemDelegate* d = lista->itemDelegateForIndex(idx);
        if (auto* md = qobject_cast<const TMultiDetailItemAppearance*>(d)) {
            for (const auto& t : md->Disposicao(opt, idx, linha)) {
                if (const QString p = PalavraLarga(QFontMetrics(t.fonte), t.texto, t.caixa.width());
                    !p.isEmpty())
                    registra(t.texto, p);
                const int precisa = AlturaEmLinhas(t.texto, t.fonte, t.caixa.width());
                if (t.caixa.top() < linha.top() || t.caixa.top() + precisa > linha.bottom() + 1)
                    registra(t.texto,
                        QStringLiteral("o texto pede %1 px de altura a partir de %2, a linha vai de %3 a %4")
                            .arg(precisa)
                            .arg(t.caixa.top())
                            .arg(linha.top())
                            .arg(linha.bottom()));
            }
            continue;
        }
        auto* padrao = qobject_cast<QStyledItemDelegate*>(d);
        if (!padrao)
            continue;
        void (QStyledItemDelegate::*estilo)(QStyleOptionViewItem*, const QModelIndex&) const
            = &AcessoDelegado::initStyleOption;
        (padrao->*estilo)(&opt, idx);
        if (opt.text.isEmpty())
            continue;
        const QRect caixa = lista->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, lista);
        const QFontMetrics fm(opt.font);
        if (opt.features & QStyleOptionViewItem::WrapText) {
            if (const QString p = PalavraLarga(fm, opt.text, caixa.width()); !p.isEmpty())
                registra(opt.text, p);
            else if (const int h = AlturaEmLinhas(opt.text, opt.font, caixa.width()); h > caixa.height())
                registra(opt.text,
                    QStringLiteral("o texto pede %1 px de altura, tem %2 px").arg(h).arg(caixa.height()));
        } else if (const int w = LarguraLinhas(fm, opt.text); w > caixa.width()) {
            registra(opt.text, QStringLiteral("o texto pede %1 px, tem %2 px").arg(w).arg(caixa.width()));
        }
    }
    return problemas;
}

// A row of a list that holds widgets (a list whose rows are built of labels): inside it, a label
// that ends in an ellipsis hides what tells the row apart.
bool EmLinhaDeLista(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* v = qobject_cast<const QAbstractItemView*>(p->parentWidget()); v && v->viewport() == p)
            return true;
    return false;
}

bool Excecao(const QWidget* w, RegraLayout regra, const ExcecoesLayout& excecoes)
{
    return std::any_of(excecoes.cbegin(), excecoes.cend(), [&](const ExcecaoLayout& e) {
        return e.regra == regra
            && (e.alvo == w->objectName() || (!e.alvo.isEmpty() && w->inherits(qPrintable(e.alvo))));
    });
}

} // namespace

QList<QSize> TamanhosDeTela()
{
    return { QSize(360, 640), QSize(390, 844), QSize(420, 800), QSize(1280, 800) };
}

void TabelaDeTamanhos()
{
    QTest::addColumn<QSize>("tamanho");
    for (const QSize& t : TamanhosDeTela())
        QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(t.width()).arg(t.height()))) << t;
}

ExcecoesLayout ExcecoesPadrao()
{
    return {
        { QStringLiteral("vendas::TRotuloElidido"), RegraLayout::Texto,
            QStringLiteral("uma linha que termina em reticências quando não cabe, de propósito") },
    };
}

QStringList ProblemasDeLayout(QWidget& tela, const ExcecoesLayout& excecoes)
{
    QApplication::processEvents();
    ExcecoesLayout todas = ExcecoesPadrao();
    todas += excecoes;
    QWidget* janela = tela.window();
    QStringList problemas;
    auto registra = [&](const QWidget* w, RegraLayout regra, const QString& detalhe) {
        if (!Excecao(w, regra, todas))
            problemas
                << QStringLiteral("%1: %2: %3").arg(Nome(w), QString::fromLatin1(NomeRegra(regra)), detalhe);
    };
    for (QWidget* w : tela.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != janela || Interno(w))
            continue;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            const bool usuarioRola = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
                || area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            if (usuarioRola && !Cinetica(area))
                registra(w, RegraLayout::Rolagem, QStringLiteral("não acompanha o arrasto do dedo"));
        }
        if (auto* lista = qobject_cast<QListView*>(w))
            for (const QString& p : LinhasCortadas(lista))
                registra(w, RegraLayout::Linha, p);
        if (auto* e = qobject_cast<TRotuloElidido*>(w);
            e && EmLinhaDeLista(w) && e->TextoVisivel() != e->text())
            registra(w, RegraLayout::Linha, QStringLiteral("\"%1\" termina em reticências").arg(e->text()));
        const Tipo tipo = TipoDe(w);
        if (tipo == Tipo::Nenhum && !Tocavel(w))
            continue;

        if (tipo != Tipo::Nenhum) {
            const int precisa
                = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->minimumSizeHint().height();
            if (precisa > 0 && w->height() < precisa)
                registra(w, RegraLayout::Altura,
                    QStringLiteral("altura %1 px, precisa de %2 px").arg(w->height()).arg(precisa));
        }
        if (tipo == Tipo::Rotulo) {
            if (const QString t = TextoDoRotulo(static_cast<QLabel*>(w)); !t.isEmpty())
                registra(w, RegraLayout::Texto, t);
        } else if (auto* lista = qobject_cast<QComboBox*>(w)) {
            if (const QString t = TextoDaLista(lista); !t.isEmpty())
                registra(w, RegraLayout::Texto, t);
        } else if (tipo == Tipo::Botao) {
            auto* b = static_cast<QAbstractButton*>(w);
            const int precisa = b->text().isEmpty() ? 0 : LarguraNecessariaBotao(b);
            if (precisa > w->width())
                registra(w, RegraLayout::Texto,
                    QStringLiteral("o texto pede %1 px, o controle tem %2 px").arg(precisa).arg(w->width()));
        }
        if (Tocavel(w)) {
            const QSize area = AreaDeToque(w);
            if (area.width() < kAlvoToqueMinimo || area.height() < kAlvoToqueMinimo)
                registra(w, RegraLayout::Toque,
                    QStringLiteral("área de toque %1x%2 px, o mínimo é %3x%3")
                        .arg(area.width())
                        .arg(area.height())
                        .arg(kAlvoToqueMinimo));
        }
        if (const QString c = Corte(w, janela); !c.isEmpty())
            registra(w, RegraLayout::Cortado, c);
    }
    return problemas;
}

QString ProblemaDeTamanho(const QWidget& janela, const QSize& tamanho)
{
    // With a layout, the window never gets smaller than the layout's minimum.
    const QSize minimo = janela.layout() ? janela.minimumSizeHint() : QSize();
    const bool cresceu = janela.width() > tamanho.width() || janela.height() > tamanho.height();
    const bool pedeMais
        = minimo.isValid() && (minimo.width() > tamanho.width() || minimo.height() > tamanho.height());
    if (!cresceu && !pedeMais)
        return {};
    return QStringLiteral("Janela: %1x%2 na tela de %3x%4 (o layout pede no mínimo %5x%6)")
        .arg(janela.width())
        .arg(janela.height())
        .arg(tamanho.width())
        .arg(tamanho.height())
        .arg(minimo.width())
        .arg(minimo.height());
}

QStringList ProblemasNosTamanhos(QWidget& janela, const ExcecoesLayout& excecoes)
{
    const QSize original = janela.size();
    QStringList problemas;
    for (const QSize& t : TamanhosDeTela()) {
        janela.resize(t);
        QApplication::processEvents();
        if (const QString p = ProblemaDeTamanho(janela, t); !p.isEmpty())
            problemas << QStringLiteral("%1x%2 %3").arg(t.width()).arg(t.height()).arg(p);
        for (const QString& p : ProblemasDeLayout(janela, excecoes))
            problemas << QStringLiteral("%1x%2 %3").arg(t.width()).arg(t.height()).arg(p);
    }
    janela.resize(original);
    QApplication::processEvents();
    return problemas;
}

} // namespace vendas::teste
