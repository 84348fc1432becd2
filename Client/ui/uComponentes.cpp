/*
 * Implements the shared widgets and event filters of the screens. Most of the behaviour hangs on
 * Qt events: filters turn Enter into Tab, report a lost focus and tell a button bar that one of
 * its buttons came or went. The bar answers each such event, and each resize, by working out its
 * rows and columns afresh in one place, which also sets its height when the number of rows is
 * limited. The labels that cut or wrap their text draw it themselves, so text() keeps what the
 * screen set while measuring and painting share one derived string.
 */
#include "ui/uComponentes.h"

#include "ui/Rolagem.h"
#include "ui/uEstilo.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace vendas {

// ---------------------------------------------------------------- TGuardaClique

TGuardaClique::TGuardaClique(QObject* pai)
    : QObject(pai)
{
}

// The timer is the whole record of a movement: while it runs, the bar moved less than IntervaloMs
// ago. Each new position restarts it, so a long flick counts until 500 ms after its last step.
void TGuardaClique::Vigia(QAbstractScrollArea* barra)
{
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("timervolta_clica"));
    timer->setSingleShot(true);
    timer->setInterval(IntervaloMs);
    barras_.append({ barra, timer });
    // The overload without arguments keeps the interval set above; start(int) would take the
    // scroll position as its milliseconds.
    connect(barra->horizontalScrollBar(), &QScrollBar::valueChanged, timer, qOverload<>(&QTimer::start));
}

void TGuardaClique::Movimentou(QAbstractScrollArea* barra)
{
    if (const Vigiada* v = DaBarra(barra))
        v->timervolta_clica->start();
}

// A destroyed bar leaves a null QPointer behind and is skipped. The result points into barras_, so
// it must not be kept across a call to Vigia, which may move the entries.
const TGuardaClique::Vigiada* TGuardaClique::DaBarra(const QWidget* w) const
{
    for (const Vigiada& v : barras_)
        if (v.barra && (v.barra == w || v.barra->isAncestorOf(w)))
            return &v;
    return nullptr;
}

bool TGuardaClique::Clica(const QWidget* botao) const
{
    const Vigiada* v = DaBarra(botao);
    return !v || !v->timervolta_clica->isActive();
}

bool TGuardaClique::Permite(const QWidget* botao)
{
    if (Clica(botao))
        return true;
    // Clica returns false only when DaBarra found a bar, so the second lookup cannot be null here.
    DaBarra(botao)->timervolta_clica->stop();
    return false;
}

void TGuardaClique::Arma()
{
    for (const Vigiada& v : barras_)
        v.timervolta_clica->stop();
}

// ---------------------------------------------------------------- EnterComoTab

void EnterComoTab::Instala(QWidget* w)
{
    // One filter serves all boxes, since it keeps no state; the application owns it.
    static EnterComoTab* filtro = new EnterComoTab(QCoreApplication::instance());
    w->installEventFilter(filtro);
}

bool EnterComoTab::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            // The Tab goes to the same box, whose normal key handling then moves the focus. It
            // passes through this filter again, but is not an Enter, so it does not loop.
            // sendEvent returns only after delivery, which is why an event on the stack will do.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(obj, &tab);
            return true;
        }
    }
    return QObject::eventFilter(obj, ev);
}

// ---------------------------------------------------------------- ValidadorMaiusculas

QValidator::State ValidadorMaiusculas::validate(QString& input, int& pos) const
{
    // Nothing is ever rejected: the text is rewritten in place. Upper case can change the length
    // ("ß" becomes "SS"), so the cursor is held within the new text.
    input = input.toUpper();
    pos = qMin(pos, int(input.size()));
    return Acceptable;
}

// ---------------------------------------------------------------- TInterruptor

TInterruptor::TInterruptor(QWidget* pai)
    : QAbstractButton(pai)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void TInterruptor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At the hinted 56 x 44 the track runs from x 2 to 54 and from y 10 to 34; in a taller widget
    // it stays centred vertically.
    const QRectF trilho(2, height() / 2.0 - 12, 52, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? Estilo::CorFundo() : QColor(0xB0, 0xBE, 0xC5));
    if (!isEnabled())
        p.setOpacity(0.5);
    p.drawRoundedRect(trilho, 12, 12);
    p.setBrush(Qt::white);
    // The 20 px knob keeps 2 px from the track's edge: x is 4 when off and 54 - 22 = 32 when on.
    const qreal x = isChecked() ? trilho.right() - 22 : trilho.left() + 2;
    p.drawEllipse(QRectF(x, trilho.top() + 2, 20, 20));
}

// ---------------------------------------------------------------- TRadio, TCaixaMarcar

TRadio::TRadio(const QString& texto, QWidget* pai)
    : QRadioButton(texto, pai)
{
    setMinimumHeight(Estilo::kAlvoToque);
}

TCaixaMarcar::TCaixaMarcar(const QString& texto, QWidget* pai)
    : QCheckBox(texto, pai)
{
    setMinimumHeight(Estilo::kAlvoToque);
}

// ---------------------------------------------------------------- TColunaLegivel

TColunaLegivel::TColunaLegivel(QWidget* pai)
    : QWidget(pai)
{
    setMaximumWidth(Estilo::kLarguraLegivel);
}

TColunaLegivel* TColunaLegivel::Centrada(QWidget* pai, QWidget** area)
{
    auto* a = new QWidget(pai);
    auto* l = new QVBoxLayout(a);
    l->setContentsMargins(0, 0, 0, 0);
    auto* coluna = new TColunaLegivel(a);
    // With an alignment the layout gives the column its sizeHint() width instead of stretching it,
    // which is why sizeHint() is overridden below.
    l->addWidget(coluna, 1, Qt::AlignHCenter);
    *area = a;
    return coluna;
}

// Asking for the readable width makes a centring layout give it all the width up to that.
QSize TColunaLegivel::sizeHint() const
{
    const QSize s = QWidget::sizeHint();
    return QSize(qMax(s.width(), Estilo::kLarguraLegivel), s.height());
}

// ---------------------------------------------------------------- TConteudoRolavel

TConteudoRolavel::TConteudoRolavel(QScrollArea* caixa)
    : caixa_(caixa)
{
    // A subclass of QWidget paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    caixa_->viewport()->installEventFilter(this);
}

void TConteudoRolavel::DefineFolga(int folga)
{
    folga_ = qMax(0, folga);
    updateGeometry();
}

// With controls 300 high, a visible box of 600 and a folga of 200 the answer is 800; with controls
// 1000 high it is 1000, and the folga adds nothing.
int TConteudoRolavel::AlturaPedida() const
{
    const int controles = layout() ? layout()->totalMinimumSize().height() : 0;
    return qMax(controles, caixa_->viewport()->height() + folga_);
}

// The scroll box resizes its content to fit but not below this minimum, so the extra room has to
// be asked for here and not only in sizeHint().
QSize TConteudoRolavel::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(), AlturaPedida());
}

QSize TConteudoRolavel::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), qMax(QWidget::sizeHint().height(), AlturaPedida()));
}

// A change of width alone is ignored, as AlturaPedida() uses only the box's height. The update
// waits for the event loop so that the content is not laid out again in the middle of the box's
// resize; with `this` as context it is dropped if the content is gone by then.
bool TConteudoRolavel::eventFilter(QObject* obj, QEvent* ev)
{
    // The box changed height: the room below the controls follows it.
    if (obj == caixa_->viewport() && ev->type() == QEvent::Resize
        && static_cast<QResizeEvent*>(ev)->oldSize().height() != caixa_->viewport()->height())
        QTimer::singleShot(0, this, [this] { updateGeometry(); });
    return QWidget::eventFilter(obj, ev);
}

// ---------------------------------------------------------------- TBarraBotoes

namespace {

// A button of a bar: as wide as asked where there is room, never narrower than its caption (nor
// than a thumb).
class TBotaoBarra : public QToolButton {
public:
    TBotaoBarra(QSize tamanho, QWidget* pai)
        : QToolButton(pai)
        , tamanho_(tamanho)
    {
        // Maximum lets the layout shrink the button from sizeHint() down to minimumSizeHint() but
        // not widen it: one asked to be 84 wide with a content of 60 ends up between 60 and 84.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        return QSize(
            qMax(Conteudo(), tamanho_.width()), qMax(QToolButton::sizeHint().height(), tamanho_.height()));
    }
    QSize minimumSizeHint() const override { return QSize(Conteudo(), sizeHint().height()); }

private:
    // The caption (or the icon, if wider) and the room the style puts around it; Qt's own hint
    // adds a space's width on each side besides.
    int Conteudo() const
    {
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const QFontMetrics fm = fontMetrics();
        int texto = 0;
        // A caption may hold line breaks; its widest line decides.
        for (const QString& linha : text().split(QLatin1Char('\n')))
            texto = qMax(texto, fm.horizontalAdvance(linha));
        const int dentro = qMax(texto + 2, iconSize().width());
        const QSize s = style()->sizeFromContents(QStyle::CT_ToolButton, &opt, QSize(dentro, height()), this);
        return qMax(s.width(), Estilo::kAlvoToque);
    }
    QSize tamanho_;
};

} // namespace

TBarraBotoes::TBarraBotoes(const QString& nome, int linhas, QWidget* pai)
    : QScrollArea(pai)
    , linhas_(qMax(0, linhas))
{
    setObjectName(nome);
    setProperty("papel", "barra");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* conteudo = new QWidget;
    conteudo->setObjectName(nome + QStringLiteral("Conteudo"));
    grade_ = new QGridLayout(conteudo);
    // The buttons are borderless: side by side without a gap, five fit a 360 px phone.
    grade_->setContentsMargins(2, 6, 2, 6);
    grade_->setSpacing(0);
    // At the bottom of a bar taller than its buttons, near the thumb; packed at its start.
    grade_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // setWidget hands the content to the scroll area, which also installs itself as the content's
    // event filter. That is how eventFilter gets to see the content's Show without an explicit
    // installation.
    setWidget(conteudo);
    Rolagem::Cinetica(this);
}

QToolButton* TBarraBotoes::Adiciona(
    const QString& nome, const QString& texto, const QString& icone, QSize tamanho)
{
    auto* b = new TBotaoBarra(tamanho, widget());
    b->setObjectName(nome);
    b->setText(texto);
    b->setIcon(Estilo::Icone(icone));
    b->setIconSize(QSize(30, 30));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setProperty("papel", "barra");
    b->installEventFilter(this);
    botoes_.append(b);
    Organiza();
    return b;
}

void TBarraBotoes::DefineEspacos(int margem, int espaco)
{
    grade_->setContentsMargins(margem, margem, margem, margem);
    grade_->setSpacing(espaco);
    Organiza();
}

void TBarraBotoes::DefineAlinhamento(Qt::Alignment alinhamento)
{
    grade_->setAlignment(alinhamento);
}

// The buttons arrive here through the filter set in Adiciona. The cast serves only to compare
// addresses with botoes_, so it does no harm when obj is some other object.
bool TBarraBotoes::eventFilter(QObject* obj, QEvent* ev)
{
    // A button shown or hidden changes what fits.
    if ((ev->type() == QEvent::ShowToParent || ev->type() == QEvent::HideToParent)
        && botoes_.contains(static_cast<QToolButton*>(obj)))
        Organiza();
    // Resized while its page was hidden, the content may come to show without its grid having
    // heard of the new size (the buttons would sit at the bottom of the old one): lay it out anew.
    if (obj == widget() && ev->type() == QEvent::Show)
        grade_->update();
    return QScrollArea::eventFilter(obj, ev);
}

// The base class goes first so that the scroll area has taken its new size. Organiza may change
// the height and cause another resize, which its organizando_ flag stops from nesting.
void TBarraBotoes::resizeEvent(QResizeEvent* ev)
{
    QScrollArea::resizeEvent(ev);
    Organiza();
}

// A bar that only scrolls sideways takes the wheel's turns as sideways steps.
void TBarraBotoes::wheelEvent(QWheelEvent* ev)
{
    QScrollBar* lado = horizontalScrollBar();
    if (verticalScrollBar()->maximum() == 0 && lado->maximum() > 0) {
        QCoreApplication::sendEvent(lado, ev);
        return;
    }
    QScrollArea::wheelEvent(ev);
}

// Chooses rows and columns in three steps: as many columns as fit the width, then no more than the
// resulting rows need, and, if that takes too many rows or is still too wide, the permitted rows
// with sideways scrolling. Only then does it touch the grid and the height.
void TBarraBotoes::Organiza()
{
    // Placing buttons and fixing the height can raise show and resize events that lead back here.
    if (organizando_)
        return;
    organizando_ = true;
    QList<QToolButton*> vistos;
    // isHidden() is about the button itself; isVisible() would also drop every button of a bar
    // that is not on screen yet.
    for (QToolButton* b : botoes_)
        if (!b->isHidden())
            vistos.append(b);
    const int n = int(vistos.size());
    const QMargins m = grade_->contentsMargins();
    const int espaco = grade_->spacing();
    const int largura = contentsRect().width();
    int alturaBotao = 0;
    for (QToolButton* b : vistos)
        alturaBotao = qMax(alturaBotao, b->sizeHint().height());

    // Width of the buttons in `colunas` columns, filled row by row, each at its narrowest.
    auto larguraEm = [&](int colunas) {
        // A grid column is as wide as its widest button. Five buttons of minimum width 60 in five
        // columns, with margins of 2 and no spacing, need 2 + 2 + 300 = 304.
        int total = m.left() + m.right() + (colunas - 1) * espaco;
        for (int c = 0; c < colunas; ++c) {
            int maior = 0;
            for (int i = c; i < n; i += colunas)
                maior = qMax(maior, vistos[i]->minimumSizeHint().width());
            total += maior;
        }
        return total;
    };
    // Rows have one gap fewer than their number, so one gap is added before dividing: with 152
    // free, buttons 72 high and gaps of 8, (152 + 8) / 80 gives 2 rows, while 152 / 80 would give
    // 1. At least one row is returned however low the bar is.
    auto linhasQueCabem = [&](int altura) {
        return qMax(1, (altura - m.top() - m.bottom() + espaco) / qMax(1, alturaBotao + espaco));
    };
    // Starts with all buttons in one row and drops columns until they fit. It stops at one column
    // even if that is too wide; the test for rola catches that case.
    int colunas = qMax(1, n);
    while (colunas > 1 && larguraEm(colunas) > largura)
        --colunas;
    // Rounds up: five buttons in four columns take (5 + 3) / 4 = 2 rows, for which (5 + 1) / 2 = 3
    // columns are enough. The width is checked again because fewer columns can be wider: minimum
    // widths 100, 10, 10, 10, 100 need 130 in four columns but 210 in three, margins aside.
    int linhas = n == 0 ? 1 : (n + colunas - 1) / colunas;
    // No more columns than the rows need: five buttons in two rows go 3 and 2, not 4 and 1.
    if (const int justas = n == 0 ? 1 : (n + linhas - 1) / linhas; larguraEm(justas) <= largura)
        colunas = justas;
    const int maxLinhas = linhas_ > 0 ? linhas_ : linhasQueCabem(contentsRect().height());
    const bool rola = n > 0 && (linhas > maxLinhas || larguraEm(colunas) > largura);
    // Scrolling needs n > 0, and qMin keeps the rows between 1 and n, so the division below is
    // defined and no row stays empty. Five buttons in two rows give three columns.
    if (rola) {
        // The scroll indicator takes its height from a bar that fills the height it is given.
        linhas = qMin(n,
            linhas_ > 0
                ? linhas_
                : linhasQueCabem(contentsRect().height() - horizontalScrollBar()->sizeHint().height()));
        colunas = (n + linhas - 1) / linhas;
    }

    // The grid is rebuilt only when something changed, as resizes come often. Comparing the list
    // itself catches one button replacing another with the same shape.
    if (linhas != linhasUsadas_ || colunas != colunasUsadas_ || rola != rola_ || vistos != vistos_) {
        linhasUsadas_ = linhas;
        colunasUsadas_ = colunas;
        rola_ = rola;
        vistos_ = vistos;
        // Rows and columns left empty by an earlier arrangement take no room.
        for (QToolButton* b : botoes_)
            grade_->removeWidget(b);
        // With five buttons in two rows and three columns, button 3 goes to row 1, column 1 when
        // the bar scrolls (down each column first) and to row 1, column 0 when it does not.
        for (int i = 0; i < n; ++i)
            grade_->addWidget(vistos[i], rola ? i % linhas : i / colunas, rola ? i / linhas : i % colunas);
    }
    // Two rows of 72 with margins of 6 and no spacing make 156, plus the border and, when
    // scrolling, the indicator. With linhas_ 0 the height stays with the parent's layout.
    if (linhas_ > 0) {
        // The bar's own border (a line on top) comes on top of its content.
        int altura = m.top() + m.bottom() + linhas * alturaBotao + (linhas - 1) * espaco
            + (height() - contentsRect().height());
        if (rola)
            altura += horizontalScrollBar()->sizeHint().height();
        setFixedHeight(altura);
    }
    organizando_ = false;
}

void TBarraBotoes::RolaAteOFim()
{
    if (!fixoNoFim_) {
        fixoNoFim_ = true;
        // The range grows once the bar has its width; a scroll by anyone else releases it.
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
            if (fixoNoFim_)
                AjustaAoFim();
        });
        // Any change of position not made by AjustaAoFim counts as the user's and ends the hold.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (!rolandoAqui_)
                fixoNoFim_ = false;
        });
    }
    fixoNoFim_ = true;
    AjustaAoFim();
}

// setValue emits valueChanged before it returns. The flag tells the handler in RolaAteOFim that
// this jump is the bar's own; without it the first jump would end the hold.
void TBarraBotoes::AjustaAoFim()
{
    rolandoAqui_ = true;
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
    rolandoAqui_ = false;
}

} // namespace vendas

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace vendas {

// A finger that slides off the label before lifting makes no click. The base handler still runs
// after the signal, so a slot that disposes of the label has to use deleteLater().
void TRotuloClicavel::mouseReleaseEvent(QMouseEvent* ev)
{
    if (ev->button() == Qt::LeftButton && rect().contains(ev->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(ev);
}

// ---------------------------------------------------------------- TRotuloElidido

TRotuloElidido::TRotuloElidido(QWidget* pai)
    : QLabel(pai)
{
}

// Room for one wide letter and the ellipsis is all the label insists on, so a layout may narrow it
// far below its text.
QSize TRotuloElidido::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("W…")) + m.left() + m.right(),
        QLabel::minimumSizeHint().height());
}

// Must subtract the same margins as the rectangle in paintEvent, or the text would be cut too
// early or too late.
QString TRotuloElidido::TextoVisivel() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width() - 2 * margin());
}

void TRotuloElidido::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), TextoVisivel(), foregroundRole());
}

bool TRotuloElidido::event(QEvent* ev)
{
    // The whole text is one long press away when it is cut.
    if (ev->type() == QEvent::ToolTip) {
        // An ignored event shows no tooltip, even if an earlier one left its text set while the
        // label was narrower.
        if (TextoVisivel() == text()) {
            ev->ignore();
            return true;
        }
        setToolTip(text());
    }
    return QLabel::event(ev);
}

// ---------------------------------------------------------------- TRotuloQuebra

namespace {

// A height no caption reaches, so that the wrapped text is measured without being limited by it.
constexpr int kSemLimite = 1 << 20;

// The non-breaking space is not among the separators, so "R$" and its amount measure as one word
// and the minimum width has room for both.
int LarguraPalavraMaisLonga(const QFontMetrics& fm, const QString& texto)
{
    int maior = 0;
    for (const QString& p : texto.split(QRegularExpression(QStringLiteral("[ \\t\\n]+")), Qt::SkipEmptyParts))
        maior = qMax(maior, fm.horizontalAdvance(p));
    return maior;
}

} // namespace

TRotuloQuebra::TRotuloQuebra(QWidget* pai)
    : QLabel(pai)
{
    setWordWrap(true);
    // Measuring and drawing here treat the text as plain; markup would show as typed.
    setTextFormat(Qt::PlainText);
}

QString TRotuloQuebra::TextoExibido() const
{
    QString t = text();
    // The lookahead requires a digit or a minus sign without consuming it: "R$ 39,90" is changed,
    // "R$ cada" is not.
    static const QRegularExpression moeda(QStringLiteral("R\\$ (?=[-0-9])"));
    t.replace(moeda, QStringLiteral("R$\u00A0"));
    return t;
}

// Uses the same text, flags and margins as paintEvent; if they differed, the last line could be
// clipped. The width is kept at 1 or more for a label narrower than its margins.
int TRotuloQuebra::heightForWidth(int largura) const
{
    const QMargins m = contentsMargins();
    const int sala = qMax(1, largura - m.left() - m.right() - 2 * margin());
    const QRect r = fontMetrics().boundingRect(
        QRect(0, 0, sala, kSemLimite), int(alignment()) | Qt::TextWordWrap, TextoExibido());
    return r.height() + m.top() + m.bottom() + 2 * margin();
}

// The natural width is that of the longest line as set, at which no line needs to wrap.
QSize TRotuloQuebra::sizeHint() const
{
    const QMargins m = contentsMargins();
    int largura = 0;
    for (const QString& linha : TextoExibido().split(QLatin1Char('\n')))
        largura = qMax(largura, fontMetrics().horizontalAdvance(linha));
    largura += m.left() + m.right() + 2 * margin();
    return QSize(largura, heightForWidth(largura));
}

// The narrowest width is that of the longest word, and the height is the one needed when wrapped
// at that width.
QSize TRotuloQuebra::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const int largura
        = LarguraPalavraMaisLonga(fontMetrics(), TextoExibido()) + m.left() + m.right() + 2 * margin();
    return QSize(largura, heightForWidth(largura));
}

void TRotuloQuebra::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(
        &p, r, int(alignment()) | Qt::TextWordWrap, palette(), isEnabled(), TextoExibido(), foregroundRole());
}

QLineEdit* CriaEdit(const QString& nome, const QString& prompt, QWidget* pai, bool maiusculas, int tamanhoMax)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setPlaceholderText(prompt);
    if (maiusculas)
        e->setValidator(new ValidadorMaiusculas(e));
    // Zero leaves Qt's own default limit in place.
    if (tamanhoMax > 0)
        e->setMaxLength(tamanhoMax);
    EnterComoTab::Instala(e);
    return e;
}

} // namespace vendas

namespace vendas {

namespace {

class FiltroSaida : public QObject {
public:
    FiltroSaida(QObject* pai, std::function<void()> acao)
        : QObject(pai)
        , acao_(std::move(acao))
    {
    }

protected:
    // The action runs before the box itself handles the event. FocusOut also comes when the window
    // loses activation or a popup opens, so the action must bear being called repeatedly.
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusOut)
            acao_();
        return QObject::eventFilter(obj, ev);
    }

private:
    std::function<void()> acao_;
};

} // namespace

void AoSair(QWidget* w, std::function<void()> acao)
{
    // The box owns the filter, which goes away with it. A second call for the same box adds a
    // second action instead of replacing the first.
    w->installEventFilter(new FiltroSaida(w, std::move(acao)));
}

bool AceitaTeclaVoltar(QKeyEvent* ev)
{
    if (ev->key() != Qt::Key_Back && ev->key() != Qt::Key_Escape)
        return false;
    // An unaccepted key event would go on to the parent widget.
    ev->accept();
    return true;
}

QFrame* CabecalhoComAtendente(
    const QString& titulo, const QString& nome, QWidget* pai, TRotuloElidido** atendente)
{
    QLabel* rotulo = nullptr;
    QFrame* cab = Estilo::Cabecalho(titulo, pai, &rotulo);
    cab->setObjectName(nome);
    auto* colunas = new QVBoxLayout;
    colunas->setSpacing(2);
    // Takes the title out of the row but leaves it a child of the heading, so that it can be
    // stacked above the name.
    cab->layout()->removeWidget(rotulo);
    colunas->addWidget(rotulo);
    auto* a = new TRotuloElidido(cab);
    a->setObjectName(QStringLiteral("LabelAtendente"));
    a->setStyleSheet(QStringLiteral("font-size: 15px;"));
    colunas->addWidget(a);
    // Relies on Estilo::Cabecalho building its heading on a QHBoxLayout. At index 0 with stretch 1
    // the two lines take the title's former place, and buttons added later stay at the right.
    static_cast<QHBoxLayout*>(cab->layout())->insertLayout(0, colunas, 1);
    *atendente = a;
    return cab;
}

} // namespace vendas
