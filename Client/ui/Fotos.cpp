/*
 * Draws the two placeholder tiles in code, with no image files, and turns a pixmap into a circle
 * or PNG bytes. Both tiles come from Placeholder, which varies just the mark over a common frame.
 */
#include "ui/Fotos.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

namespace vendas {

namespace {

// A light tile with a picture frame; `riscado` crosses it out (photo not found).
QPixmap Placeholder(bool riscado)
{
    const int lado = 130;
    QPixmap px(lado, lado);
    px.fill(QColor(0xEC, 0xEF, 0xF1));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor traco(0x90, 0xA4, 0xAE);
    p.setPen(QPen(traco, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRect moldura(25, 35, 80, 60);
    p.drawRoundedRect(moldura, 8, 8);
    // A mountain and a sun inside the frame.
    QPainterPath montanha;
    montanha.moveTo(32, 88);
    montanha.lineTo(55, 62);
    montanha.lineTo(70, 78);
    montanha.lineTo(80, 68);
    montanha.lineTo(98, 88);
    p.drawPath(montanha);
    p.drawEllipse(QPoint(84, 50), 6, 6);
    if (riscado) {
        p.setPen(QPen(QColor(0xE5, 0x73, 0x73), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(20, 110, 110, 20);
    } else {
        // Three dots: the photo was not asked for.
        p.setPen(Qt::NoPen);
        p.setBrush(traco);
        // Centres at x = 47, 65 and 83, so the middle dot sits at half of the 130-pixel tile.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPoint(47 + i * 18, 112), 5, 5);
    }
    return px;
}

} // namespace

QPixmap FotoNaoPesquisada()
{
    // Drawn on the first call, because a QPixmap needs the running GUI application; later calls
    // share the same picture.
    static const QPixmap px = Placeholder(false);
    return px;
}

QPixmap FotoNaoEncontrada()
{
    static const QPixmap px = Placeholder(true);
    return px;
}

QPixmap FotoCircular(const QPixmap& foto, int lado)
{
    QPixmap saida(lado, lado);
    saida.fill(Qt::transparent);
    if (foto.isNull())
        return saida;
    // The shorter side fills the square and the longer one overflows evenly. A 200 x 100 photo
    // with `lado` 50 becomes 100 x 50 and is drawn at x = -25, losing 25 pixels on each side.
    const QPixmap escala = foto.scaled(lado, lado, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPainter p(&saida);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circulo;
    circulo.addEllipse(QRectF(0, 0, lado, lado));
    p.setClipPath(circulo);
    p.drawPixmap((lado - escala.width()) / 2, (lado - escala.height()) / 2, escala);
    return saida;
}

QByteArray FotoPng(const QPixmap& foto)
{
    QByteArray bytes;
    if (foto.isNull())
        return bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    foto.save(&b, "PNG");
    return bytes;
}

} // namespace vendas
