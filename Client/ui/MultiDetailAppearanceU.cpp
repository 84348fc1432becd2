/*
 * Lays out, measures and paints list rows whose height depends on how their texts wrap. Disposicao
 * is the single source of text positions: sizeHint takes the row height from it and paint draws
 * the boxes it returns, so a change to spacing or fonts belongs there. RetanguloBotao is likewise
 * shared by the layout, the painting and the hit test of editorEvent. LarguraDaLinha also
 * registers each list's viewport, so that eventFilter can ask for a new layout when the width
 * changes.
 */
#include "ui/MultiDetailAppearanceU.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTextLayout>
#include <QtMath>

namespace vendas {

namespace {

QFont Fonte(const QFont& base, int px, bool negrito = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(negrito);
    return f;
}

// Breaks `texto` into lines of `largura` pixels; draws them from `origem` when `p` is given.
// Returns the height of the lines.
int Quebra(const QString& texto, const QFont& fonte, int largura, QPainter* p = nullptr, QPointF origem = {})
{
    QTextLayout layout(texto, fonte);
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opcao);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        // The width has to be set before the height is read; the minimum of 1 keeps a very narrow
        // row from passing zero or a negative width.
        l.setLineWidth(qMax(1, largura));
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    layout.endLayout();
    if (p)
        layout.draw(p, origem);
    // Rounded up so that a fractional line height cannot make the next text overlap this one.
    return qCeil(y);
}

} // namespace

QStringList TMultiDetailItemAppearance::Nomes()
{
    // The order must match the enum Modo, because Cria casts the position in this list straight to
    // a mode.
    return { QStringLiteral("MultiDetailItem"), QStringLiteral("MultiDetailItemDelete"),
        QStringLiteral("MultiDetailItemShowCheck") };
}

TMultiDetailItemAppearance* TMultiDetailItemAppearance::Cria(const QString& nome, QObject* pai)
{
    const int i = int(Nomes().indexOf(nome));
    if (i < 0)
        return nullptr;
    return new TMultiDetailItemAppearance(static_cast<Modo>(i), pai);
}

TMultiDetailItemAppearance::TMultiDetailItemAppearance(Modo modo, QObject* pai)
    : QStyledItemDelegate(pai)
    , modo_(modo)
{
}

// Works from the row's right edge. For a row of 320 x 84 at the origin, right() is 319 and the
// vertical centre 41, so an edit button gets left 277 and top 25, with a side of 32.
QRect TMultiDetailItemAppearance::RetanguloBotao(const QRect& linha) const
{
    const int lado = modo_ == Modo::Normal ? 20 : 32;
    return QRect(linha.right() - 10 - lado, linha.center().y() - lado / 2, lado, lado);
}

QVector<TMultiDetailItemAppearance::TextoDaLinha> TMultiDetailItemAppearance::Disposicao(
    const QStyleOptionViewItem& option, const QModelIndex& index, const QRect& linha) const
{
    int x = linha.left() + 10;
    if (index.data(Qt::DecorationRole).isValid())
        x += LadoImagem + 10;
    // The texts stop 8 pixels before the button. In a 320-pixel normal row with an image, x is 85
    // and the accessory starts at 289, which leaves 196 pixels.
    const int largura = qMax(1, RetanguloBotao(linha).left() - 8 - x);
    QVector<TextoDaLinha> textos;
    int y = linha.top() + 6;
    // Measures the text without drawing it, records its box and moves `y` below it with a gap of
    // 2.
    auto poe = [&](const QString& texto, const QFont& fonte, const QColor& cor) {
        const int altura = Quebra(texto, fonte, largura);
        textos.append({ texto, fonte, cor, QRect(x, y, largura, altura) });
        y += altura + 2;
    };
    poe(index.data(Qt::DisplayRole).toString(), Fonte(option.font, 15, true), QColor(0x21, 0x21, 0x21));
    const QFont fd = Fonte(option.font, 13);
    for (int papel : { Detail1, Detail2, Detail3 }) {
        // A detail of blanks (a line without colour or size) takes no line of its own.
        const QString t = index.data(papel).toString();
        if (!t.trimmed().isEmpty())
            poe(t, fd, papel == Detail1 ? QColor(0x37, 0x47, 0x4F) : QColor(0x60, 0x6B, 0x73));
    }
    return textos;
}

int TMultiDetailItemAppearance::LarguraDaLinha(const QStyleOptionViewItem& option) const
{
    if (auto* lista = qobject_cast<const QAbstractItemView*>(option.widget)) {
        // Follow the list's width from now on.
        QWidget* visivel = lista->viewport();
        if (!vigiadas_.contains(visivel)) {
            vigiadas_.insert(visivel);
            visivel->installEventFilter(const_cast<TMultiDetailItemAppearance*>(this));
            // Forgets a destroyed viewport, so that a new object at the same address is not taken
            // for it.
            connect(visivel, &QObject::destroyed, this, [this, visivel] { vigiadas_.remove(visivel); });
        }
        if (visivel->width() > 0)
            return visivel->width();
    }
    // Without a list of known width, the option's own rectangle counts, then 300 as a last resort.
    return option.rect.width() > 0 ? option.rect.width() : 300;
}

bool TMultiDetailItemAppearance::eventFilter(QObject* obj, QEvent* ev)
{
    // A list that changes width lays its rows out again, once the resize is over: their texts
    // take more or fewer lines.
    if (ev->type() == QEvent::Resize && vigiadas_.contains(obj)) {
        auto* r = static_cast<QResizeEvent*>(ev);
        // A change of height alone breaks no line differently, so it needs no new layout.
        if (r->oldSize().width() != r->size().width())
            if (auto* lista = qobject_cast<QAbstractItemView*>(obj->parent()))
                QMetaObject::invokeMethod(lista, "doItemsLayout", Qt::QueuedConnection);
    }
    return QStyledItemDelegate::eventFilter(obj, ev);
}

QSize TMultiDetailItemAppearance::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int largura = LarguraDaLinha(option);
    int fim = 0;
    for (const TextoDaLinha& t : Disposicao(option, index, QRect(0, 0, largura, AlturaLinha)))
        fim = qMax(fim, t.caixa.bottom() + 1);
    // No width of its own: a row is as wide as the list, which never scrolls sideways for it.
    return QSize(0, qMax(fim + 6, AlturaLinha));
}

void TMultiDetailItemAppearance::paint(
    QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    p->setClipRect(r);
    const bool selecionado = option.state & QStyle::State_Selected;
    p->fillRect(r, selecionado ? QColor(0xE3, 0xF2, 0xFD) : option.palette.base().color());
    p->setPen(QColor(0xE0, 0xE4, 0xE8));
    p->drawLine(r.bottomLeft(), r.bottomRight());

    const QVariant imagem = index.data(Qt::DecorationRole);
    if (imagem.isValid()) {
        const QRect ri(r.left() + 10, r.center().y() - LadoImagem / 2, LadoImagem, LadoImagem);
        QPixmap px;
        if (imagem.canConvert<QPixmap>())
            px = imagem.value<QPixmap>();
        // An icon is tried only when the role held no usable pixmap.
        if (px.isNull() && imagem.canConvert<QIcon>())
            px = imagem.value<QIcon>().pixmap(LadoImagem, LadoImagem);
        if (!px.isNull())
            p->drawPixmap(ri, px.scaled(ri.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    for (const TextoDaLinha& t : Disposicao(option, index, r)) {
        p->setPen(t.cor);
        // Breaks the text again at the width it was measured with, so the lines drawn fill exactly
        // the box reserved for them.
        Quebra(t.texto, t.fonte, t.caixa.width(), p, t.caixa.topLeft());
    }

    const QRect rb = RetanguloBotao(r);
    switch (modo_) {
    case Modo::Normal: {
        // More-details accessory: a chevron.
        QPen pen(QColor(0x90, 0x9A, 0xA4), 2.2);
        pen.setCapStyle(Qt::RoundCap);
        p->setPen(pen);
        p->drawLine(QPointF(rb.left() + 6, rb.top() + 3), QPointF(rb.right() - 5, rb.center().y()));
        p->drawLine(QPointF(rb.right() - 5, rb.center().y()), QPointF(rb.left() + 6, rb.bottom() - 3));
        break;
    }
    case Modo::Delete: {
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0xD3, 0x2F, 0x2F));
        p->drawEllipse(rb);
        p->setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p->drawLine(
            QPointF(rb.left() + 9, rb.center().y() + 0.5), QPointF(rb.right() - 8, rb.center().y() + 0.5));
        break;
    }
    case Modo::ShowCheck: {
        const bool marcado = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        p->setPen(QPen(QColor(0x15, 0x65, 0xC0), 2));
        p->setBrush(marcado ? QColor(0x15, 0x65, 0xC0) : QColor(Qt::white));
        p->drawEllipse(rb.adjusted(1, 1, -1, -1));
        if (marcado) {
            QPainterPath v;
            v.moveTo(rb.left() + 9, rb.center().y());
            v.lineTo(rb.left() + 14, rb.center().y() + 6);
            v.lineTo(rb.right() - 8, rb.top() + 10);
            p->setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->setBrush(Qt::NoBrush);
            p->drawPath(v);
        }
        break;
    }
    }
    p->restore();
}

bool TMultiDetailItemAppearance::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (modo_ != Modo::Normal && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The touch area reaches 6 pixels beyond the glyph on each side, so the 32-pixel button
        // answers over 44 x 44.
        if (RetanguloBotao(option.rect).adjusted(-6, -6, 6, 6).contains(me->position().toPoint())) {
            if (modo_ == Modo::ShowCheck) {
                const bool marcado = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                model->setData(index, marcado ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            Q_EMIT BotaoClicado(index);
            // Reports the release as handled, so the base delegate does not process it too. In
            // normal mode the chevron is just a picture and releases go to the base class.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace vendas
