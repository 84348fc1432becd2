// Product photos: a static tree served under /fotos/, and the garment pictures it links to,
// drawn with QPainter on a QImage (no display needed).

#include "Servicos.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <map>

namespace vendas::site {

namespace {

// Outlines on a 100 x 100 grid.
const std::map<QString, QPolygonF>& Formas()
{
    // Built on the first call and kept until the program ends, so iterators and references into it
    // stay valid. The keys are the names GeraModelos accepts and puts in the file names. y grows
    // downwards, and a polygon need not repeat its first point because drawPolygon closes it.
    static const std::map<QString, QPolygonF> formas = {
        { QStringLiteral("camiseta"),
            QPolygonF({ { 35, 12 }, { 42, 16 }, { 50, 17 }, { 58, 16 }, { 65, 12 }, { 88, 24 }, { 80, 40 },
                { 70, 35 }, { 70, 88 }, { 30, 88 }, { 30, 35 }, { 20, 40 }, { 12, 24 } }) },
        { QStringLiteral("polo"),
            QPolygonF({ { 36, 12 }, { 44, 22 }, { 50, 30 }, { 56, 22 }, { 64, 12 }, { 86, 24 }, { 79, 38 },
                { 70, 34 }, { 70, 88 }, { 30, 88 }, { 30, 34 }, { 21, 38 }, { 14, 24 } }) },
        { QStringLiteral("camisa"),
            QPolygonF({ { 38, 10 }, { 50, 20 }, { 62, 10 }, { 80, 18 }, { 92, 70 }, { 82, 72 }, { 72, 36 },
                { 72, 90 }, { 28, 90 }, { 28, 36 }, { 18, 72 }, { 8, 70 }, { 20, 18 } }) },
        { QStringLiteral("calca"),
            QPolygonF({ { 30, 8 }, { 70, 8 }, { 74, 92 }, { 56, 92 }, { 50, 35 }, { 44, 92 }, { 26, 92 } }) },
        { QStringLiteral("bermuda"),
            QPolygonF(
                { { 28, 18 }, { 72, 18 }, { 78, 70 }, { 54, 72 }, { 50, 42 }, { 46, 72 }, { 22, 70 } }) },
        { QStringLiteral("vestido"),
            QPolygonF({ { 38, 8 }, { 44, 8 }, { 50, 16 }, { 56, 8 }, { 62, 8 }, { 64, 30 }, { 60, 40 },
                { 82, 92 }, { 18, 92 }, { 40, 40 }, { 36, 30 } }) },
        { QStringLiteral("saia"), QPolygonF({ { 34, 20 }, { 66, 20 }, { 80, 82 }, { 20, 82 } }) },
        { QStringLiteral("jaqueta"),
            QPolygonF({ { 34, 10 }, { 50, 18 }, { 66, 10 }, { 84, 20 }, { 94, 82 }, { 80, 84 }, { 74, 40 },
                { 74, 90 }, { 26, 90 }, { 26, 40 }, { 20, 84 }, { 6, 82 }, { 16, 20 } }) },
        { QStringLiteral("meia"),
            QPolygonF({ { 40, 8 }, { 60, 8 }, { 60, 62 }, { 80, 74 }, { 82, 86 }, { 70, 92 }, { 44, 80 },
                { 40, 70 } }) },
        { QStringLiteral("gravata"),
            QPolygonF({ { 44, 8 }, { 56, 8 }, { 54, 18 }, { 62, 78 }, { 50, 92 }, { 38, 78 }, { 46, 18 } }) },
    };
    return formas;
}

QImage Desenha(const QPolygonF& contorno, const QColor& cor, int lado)
{
    // A new QImage holds undefined pixels, so the fill must come before any drawing. The format
    // has no transparency, which JPEG could not store anyway.
    QImage img(lado, lado, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xF4, 0xF2));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on, coordinates are in grid units. With lado 600 the factor is 6 and the point
    // (50, 17) lands on pixel (300, 102); with 120 it is 1.2. Dividing by 100.0 keeps that
    // fraction, which an integer division would cut to 1.
    p.scale(lado / 100.0, lado / 100.0);
    // Soft shadow, then the garment with a light-to-dark shading of its own colour.
    p.setPen(Qt::NoPen);
    // An alpha of 28 in 255 is about 11% black. The shadow is drawn first so that the garment
    // covers all but its lower right edge, 9 pixels wide at lado 600.
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawPolygon(contorno.translated(1.5, 1.5));
    // The gradient runs corner to corner of the grid and is scaled with it, so both picture sizes
    // get the same shading.
    QLinearGradient g(0, 0, 100, 100);
    g.setColorAt(0, cor.lighter(115));
    g.setColorAt(1, cor.darker(125));
    p.setBrush(g);
    // Very pale colours get a fixed grey edge: white has lightness 255 and takes it, while pure
    // red, at about 127, gets a darker red.
    const QColor borda = cor.lightness() > 200 ? QColor(0x90, 0x90, 0x90) : cor.darker(160);
    // The pen width is scaled too: 4.8 pixels at lado 600, just under 1 at 120.
    p.setPen(QPen(borda, 0.8));
    p.drawPolygon(contorno);
    p.end();
    return img;
}

} // namespace

// The names come in the map's sorted order, not in the order they are written above.
QStringList FormasConhecidas()
{
    QStringList r;
    for (const auto& [nome, _] : Formas())
        r << nome;
    return r;
}

// Stops at the first bad shape, bad colour or failed save. Shapes and colours are checked as their
// turn comes, so pictures written before the failure stay in the folder.
bool GeraModelos(const QString& pasta, const QStringList& formas, const QStringList& cores, QString* erro)
{
    // Creates missing parent folders as well, and succeeds when the folder already exists.
    if (!QDir().mkpath(pasta)) {
        *erro = QStringLiteral("não foi possível criar %1").arg(pasta);
        return false;
    }
    for (const QString& forma : formas) {
        auto it = Formas().find(forma);
        if (it == Formas().end()) {
            *erro = QStringLiteral("forma desconhecida: %1").arg(forma);
            return false;
        }
        for (QString hex : cores) {
            // hex is the loop's own copy, so it can be normalised: " #FF8800" becomes "ff8800",
            // the form used in the file name.
            hex = hex.trimmed().remove(QLatin1Char('#')).toLower();
            // QColor also takes shorter and longer forms, such as "#abc", so the length test is
            // what holds the input to six digits.
            const QColor cor(QLatin1Char('#') + hex);
            if (hex.size() != 6 || !cor.isValid()) {
                *erro = QStringLiteral("cor inválida: %1").arg(hex);
                return false;
            }
            const QString base = pasta + QLatin1Char('/') + forma + QLatin1Char('_') + hex;
            // Yields, for example, camiseta_ff8800.jpg and camiseta_ff8800_mini.jpg. The small one
            // is drawn from the outline again rather than shrunk, and is not attempted if the
            // large one fails to save.
            if (!Desenha(it->second, cor, 600).save(base + QStringLiteral(".jpg"), "JPG", 85)
                || !Desenha(it->second, cor, 120).save(base + QStringLiteral("_mini.jpg"), "JPG", 85)) {
                *erro = QStringLiteral("não foi possível gravar %1").arg(base);
                return false;
            }
        }
    }
    return true;
}

bool RegistraFotos(httplib::Server& srv, const QString& pasta, QString* erro)
{
    if (!QFileInfo(pasta).isDir()) {
        *erro = QStringLiteral("pasta de fotos inexistente: %1").arg(pasta);
        return false;
    }
    // The path is made absolute, so a later change of working directory does not move the mount.
    if (!srv.set_mount_point("/fotos", QFileInfo(pasta).absoluteFilePath().toStdString())) {
        *erro = QStringLiteral("não foi possível servir %1").arg(pasta);
        return false;
    }
    return true;
}

} // namespace vendas::site
