#include "ui/MultiDetailAppearanceU.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vendas {

namespace {

QFont Fonte(const QFont& base, int px, bool negrito = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(negrito);
    return f;
}

} // namespace

QStringList TMultiDetailItemAppearance::Nomes()
{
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

QRect TMultiDetailItemAppearance::RetanguloBotao(const QRect& linha) const
{
    const int lado = modo_ == Modo::Normal ? 20 : 32;
    return QRect(linha.right() - 10 - lado, linha.center().y() - lado / 2, lado, lado);
}

QSize TMultiDetailItemAppearance::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics principal(Fonte(option.font, 15, true));
    const QFontMetrics detalhe(Fonte(option.font, 13));
    int h = 12 + principal.height();
    for (int papel : { Detail1, Detail2, Detail3 })
        if (!index.data(papel).toString().isEmpty())
            h += detalhe.height() + 2;
    return QSize(option.rect.width() > 0 ? option.rect.width() : 300, qMax(h, AlturaLinha));
}

void TMultiDetailItemAppearance::paint(
    QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const bool selecionado = option.state & QStyle::State_Selected;
    p->fillRect(r, selecionado ? QColor(0xE3, 0xF2, 0xFD) : option.palette.base().color());
    p->setPen(QColor(0xE0, 0xE4, 0xE8));
    p->drawLine(r.bottomLeft(), r.bottomRight());

    int x = r.left() + 10;
    const QVariant imagem = index.data(Qt::DecorationRole);
    if (imagem.isValid()) {
        const QRect ri(x, r.center().y() - LadoImagem / 2, LadoImagem, LadoImagem);
        QPixmap px;
        if (imagem.canConvert<QPixmap>())
            px = imagem.value<QPixmap>();
        if (px.isNull() && imagem.canConvert<QIcon>())
            px = imagem.value<QIcon>().pixmap(LadoImagem, LadoImagem);
        if (!px.isNull())
            p->drawPixmap(ri, px.scaled(ri.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        x += LadoImagem + 10;
    }

    const QRect rb = RetanguloBotao(r);
    const int larguraTexto = rb.left() - 8 - x;
    int y = r.top() + 6;
    const QFont fp = Fonte(option.font, 15, true);
    p->setFont(fp);
    p->setPen(QColor(0x21, 0x21, 0x21));
    const QFontMetrics mp(fp);
    p->drawText(QRect(x, y, larguraTexto, mp.height()), Qt::AlignLeft | Qt::AlignVCenter,
        mp.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, larguraTexto));
    y += mp.height() + 2;
    const QFont fd = Fonte(option.font, 13);
    const QFontMetrics md(fd);
    p->setFont(fd);
    for (int papel : { Detail1, Detail2, Detail3 }) {
        const QString t = index.data(papel).toString();
        if (t.isEmpty())
            continue;
        p->setPen(papel == Detail1 ? QColor(0x37, 0x47, 0x4F) : QColor(0x60, 0x6B, 0x73));
        p->drawText(QRect(x, y, larguraTexto, md.height()), Qt::AlignLeft | Qt::AlignVCenter,
            md.elidedText(t, Qt::ElideRight, larguraTexto));
        y += md.height() + 2;
    }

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
        if (RetanguloBotao(option.rect).adjusted(-6, -6, 6, 6).contains(me->position().toPoint())) {
            if (modo_ == Modo::ShowCheck) {
                const bool marcado = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                model->setData(index, marcado ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            Q_EMIT BotaoClicado(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace vendas
