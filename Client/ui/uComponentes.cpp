#include "ui/uComponentes.h"

#include "ui/uEstilo.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QToolButton>

namespace vendas {

// ---------------------------------------------------------------- TGuardaClique

TGuardaClique::TGuardaClique(QObject* pai)
    : QObject(pai)
    , timervolta_clica(new QTimer(this))
{
    timervolta_clica->setObjectName(QStringLiteral("timervolta_clica"));
    timervolta_clica->setSingleShot(true);
    timervolta_clica->setInterval(IntervaloMs);
    connect(timervolta_clica, &QTimer::timeout, this, [this] { Clica = true; });
}

void TGuardaClique::Vigia(QAbstractScrollArea* barra)
{
    connect(barra->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Movimentou(); });
}

void TGuardaClique::Movimentou()
{
    Clica = false;
    timervolta_clica->start();
}

bool TGuardaClique::Permite()
{
    if (Clica)
        return true;
    Clica = true;
    return false;
}

// ---------------------------------------------------------------- EnterComoTab

void EnterComoTab::Instala(QWidget* w)
{
    static EnterComoTab* filtro = new EnterComoTab(QCoreApplication::instance());
    w->installEventFilter(filtro);
}

bool EnterComoTab::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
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
    const QRectF trilho(2, height() / 2.0 - 12, 52, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? Estilo::CorFundo() : QColor(0xB0, 0xBE, 0xC5));
    if (!isEnabled())
        p.setOpacity(0.5);
    p.drawRoundedRect(trilho, 12, 12);
    p.setBrush(Qt::white);
    const qreal x = isChecked() ? trilho.right() - 22 : trilho.left() + 2;
    p.drawEllipse(QRectF(x, trilho.top() + 2, 20, 20));
}

// ---------------------------------------------------------------- TBarraBotoes

TBarraBotoes::TBarraBotoes(const QString& nome, int linhas, QWidget* pai)
    : QScrollArea(pai)
    , linhas_(qMax(1, linhas))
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
    grade_->setContentsMargins(8, 6, 8, 6);
    grade_->setSpacing(8);
    setWidget(conteudo);
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
}

QToolButton* TBarraBotoes::Adiciona(
    const QString& nome, const QString& texto, const QString& icone, QSize tamanho)
{
    auto* b = new QToolButton(widget());
    b->setObjectName(nome);
    b->setText(texto);
    b->setIcon(Estilo::Icone(icone));
    b->setIconSize(QSize(30, 30));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(tamanho);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setProperty("papel", "barra");
    // Keep the buttons packed at the start of the bar: only the column after the last one stretches.
    const int coluna = total_ / linhas_;
    grade_->setColumnStretch(coluna, 0);
    grade_->addWidget(b, total_ % linhas_, coluna);
    grade_->setColumnStretch(coluna + 1, 1);
    ++total_;
    return b;
}

} // namespace vendas

#include <QLineEdit>
#include <QMouseEvent>

namespace vendas {

void TRotuloClicavel::mouseReleaseEvent(QMouseEvent* ev)
{
    if (ev->button() == Qt::LeftButton && rect().contains(ev->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(ev);
}

QLineEdit* CriaEdit(const QString& nome, const QString& prompt, QWidget* pai, bool maiusculas, int tamanhoMax)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setPlaceholderText(prompt);
    if (maiusculas)
        e->setValidator(new ValidadorMaiusculas(e));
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
    w->installEventFilter(new FiltroSaida(w, std::move(acao)));
}

} // namespace vendas
