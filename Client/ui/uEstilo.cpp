/*
 * Holds the application's look: one style sheet, a few colours, tinted icons and the basic heading
 * and caption widgets. Aplica sets the font, the filter for prompt colours, the scrolling rule and
 * the style sheet, in which colour marks are filled in from the functions here. Widgets pick their
 * rules through the dynamic property "papel", so one that lacks it gets only the general look.
 * Icone works separately, drawing SVG resources in the wanted colour and keeping the results for
 * the rest of the run.
 */
#include "ui/uEstilo.h"

#include "ui/Rolagem.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSvgRenderer>
#include <QTextEdit>

// Q_INIT_RESOURCE declares a function and cannot be used inside a namespace, hence this wrapper
// outside. Both Aplica and Icone call it, so icons work whichever comes first; repeating it does
// no harm.
static void InicializaRecursosVendas()
{
    Q_INIT_RESOURCE(vendas);
}

namespace vendas::Estilo {

namespace {

// %COR% and %BARRA% are filled in by Aplica, which reads the text as Latin-1. A focused box trades
// padding for border (1 + 6 = 2 + 5 and 1 + 10 = 2 + 9), so its text does not jump; change these
// numbers together.
const char* const kEstilo = R"(
QWidget { font-size: 15px; color: #212121; }
#TFormPrincipal, QStackedWidget > QWidget, #MainLayout1, QScrollArea > QWidget > QWidget {
  background: #F3F5F8; }
QFrame[papel="cabecalho"] { background: %COR%; min-height: 56px; }
QFrame[papel="cabecalho"] QLabel { color: white; background: transparent; }
QLabel[papel="titulo"] { font-size: 19px; font-weight: bold; }
QLabel[papel="rotulo"] { color: #455A64; font-size: 14px; }
QLabel[papel="secao"] { color: %COR%; font-size: 16px; font-weight: bold; padding-top: 6px; }
QLabel[papel="link"] { color: %COR%; text-decoration: underline; padding: 6px 0; }
QLabel#LabelOffline { background: #C62828; color: white; border-radius: 4px; padding: 2px 8px;
  font-size: 13px; font-weight: bold; }
QLineEdit, QComboBox, QDateEdit, QPlainTextEdit { background: white; border: 1px solid #B0BEC5;
  border-radius: 6px; padding: 6px 10px; min-height: 30px; font-size: 16px; }
QLineEdit:focus, QComboBox:focus, QDateEdit:focus, QPlainTextEdit:focus { border: 2px solid %COR%;
  padding: 5px 9px; }
QLineEdit:read-only { background: #ECEFF1; }
QPushButton { background: white; border: 1px solid #B0BEC5; border-radius: 8px; padding: 8px 16px;
  min-height: 30px; font-size: 16px; }
QPushButton[papel="primario"] { background: %COR%; color: white; border: none; font-weight: bold; }
QPushButton[papel="primario"]:pressed { background: #0D47A1; }
QPushButton:pressed { background: #E3F2FD; }
QToolButton[papel="cabecalho"] { background: transparent; border: none; padding: 6px; min-width: 32px;
  min-height: 32px; }
QToolButton[papel="cabecalho"]:pressed { background: rgba(255,255,255,0.2); border-radius: 6px; }
QScrollArea[papel="barra"] { background: white; border-top: 1px solid #DDE3EA; }
QScrollArea[papel="barra"] > QWidget > QWidget { background: white; }
QToolButton[papel="barra"] { background: white; border: none; border-radius: 8px; font-size: 13px;
  color: #263238; padding: 4px; }
QToolButton[papel="barra"]:pressed { background: #E3F2FD; }
QToolButton[papel="menu"] { background: white; border: 1px solid #DDE3EA; border-radius: 12px;
  font-size: 15px; font-weight: bold; color: #263238; padding: 8px; }
QToolButton[papel="menu"]:pressed { background: #E3F2FD; }
QToolButton[papel="menu"]:disabled { color: #9E9E9E; }
QListView { background: white; border: none; }
QScrollBar:horizontal { height: 8px; background: transparent; }
QScrollBar::handle:horizontal { background: %BARRA%; border-radius: 4px; min-width: 24px; }
QScrollBar:vertical { width: 6px; background: transparent; }
QScrollBar::handle:vertical { background: %BARRA%; border-radius: 3px; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
#DialogoMensagem { background: white; border: 1px solid #90A4AE; }
#DialogoMensagem QLabel { font-size: 16px; }
)";

// The style sheet draws a box's prompt in its text colour at half strength, too faint on the
// boxes' light backgrounds. After the style sheet has set a box's palette (when the box is
// polished, and again when its style changes) the prompt gets CorDica().
class CorDasDicas : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        const QEvent::Type t = ev->type();
        if ((t == QEvent::Polish || t == QEvent::PaletteChange || t == QEvent::StyleChange)
            && (qobject_cast<QLineEdit*>(obj) || qobject_cast<QPlainTextEdit*>(obj)
                || qobject_cast<QTextEdit*>(obj) || qobject_cast<QComboBox*>(obj))) {
            auto* w = static_cast<QWidget*>(obj);
            // setPalette raises another PaletteChange, which comes back through this filter; the
            // comparison ends that loop.
            if (w->palette().color(QPalette::PlaceholderText) != CorDica()) {
                QPalette p = w->palette();
                p.setColor(QPalette::PlaceholderText, CorDica());
                w->setPalette(p);
            }
        }
        return QObject::eventFilter(obj, ev);
    }
};

} // namespace

QColor CorFundo()
{
    return QColor(0x15, 0x65, 0xC0);
}

QColor CorDica()
{
    return QColor(0x56, 0x61, 0x6A);
}

QColor CorBarraRolagem()
{
    return QColor(0x60, 0x7D, 0x8B);
}

void Aplica(QApplication& app)
{
    InicializaRecursosVendas();
    QFont f = app.font();
    // Matches the 15px of the style sheet's general rule.
    f.setPixelSize(15);
    app.setFont(f);
    // The filter is added once, however often Aplica runs, and before the style sheet is set, so
    // that the changes the sheet causes already pass through it.
    static CorDasDicas* dicas = nullptr;
    if (!dicas) {
        dicas = new CorDasDicas(&app);
        app.installEventFilter(dicas);
    }
    Rolagem::Instala(app);
    app.setStyleSheet(QString::fromLatin1(kEstilo)
                          .replace(QLatin1String("%COR%"), CorFundo().name())
                          .replace(QLatin1String("%BARRA%"), CorBarraRolagem().name()));
}

QIcon Icone(const QString& nome, const QColor& cor)
{
    InicializaRecursosVendas();
    const QColor c = cor.isValid() ? cor : CorFundo();
    static QHash<QString, QIcon> cache;
    // The key joins name and colour, as in "nome#1565c0", so each tint is kept apart. name()
    // leaves out the alpha, and so does the drawing below.
    const QString chave = nome + c.name();
    if (auto it = cache.constFind(chave); it != cache.cend())
        return *it;
    QFile f(QStringLiteral(":/icones/%1.svg").arg(nome));
    // An unknown name gives an empty icon, which is not cached.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = f.readAll();
    // Only parts of the drawing that use currentColor take the tint; fixed colours stay.
    svg.replace("currentColor", c.name().toLatin1());
    QSvgRenderer r(svg);
    QIcon icone;
    // Three sizes let QIcon choose one near what is needed instead of enlarging a small picture.
    // The painter must end before addPixmap shares the pixmap.
    for (int lado : { 24, 48, 96 }) {
        QPixmap px(lado, lado);
        px.fill(Qt::transparent);
        QPainter p(&px);
        r.render(&p);
        p.end();
        icone.addPixmap(px);
    }
    cache.insert(chave, icone);
    return icone;
}

QFrame* Cabecalho(const QString& titulo, QWidget* pai, QLabel** rotulo)
{
    auto* barra = new QFrame(pai);
    barra->setProperty("papel", "cabecalho");
    barra->setAutoFillBackground(true);
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(14, 8, 8, 8);
    auto* t = new QLabel(titulo, barra);
    t->setProperty("papel", "titulo");
    // A long title takes a second line on a narrow phone instead of widening the screen.
    t->setWordWrap(true);
    // The stretch gives the title the spare width and pushes whatever a screen adds later to the
    // right edge. CabecalhoComAtendente depends on this row layout.
    l->addWidget(t, 1);
    if (rotulo)
        *rotulo = t;
    return barra;
}

QLabel* Rotulo(const QString& texto, QWidget* pai, const QString& nome)
{
    auto* l = new QLabel(texto, pai);
    l->setProperty("papel", "rotulo");
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

} // namespace vendas::Estilo
