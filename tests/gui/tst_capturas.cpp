// Renders every screen of the app at the phone and desktop sizes, with realistic data. When
// VENDAS_SCREENSHOTS names a folder the pictures are written there as PNG files for review
// (<screen>_<width>x<height>.png); the test itself checks that each picture was drawn at the
// size of its screen, with the header colour at the top where no overlay covers it.

#include "support/TelasApp.h"
#include "support/VerificaLayout.h"
#include "ui/uEstilo.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;

class TstCapturas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Estilo::Aplica(*qApp);
        pasta_ = qEnvironmentVariable("VENDAS_SCREENSHOTS");
        if (!pasta_.isEmpty())
            QVERIFY(QDir().mkpath(pasta_));
    }

    void todasAsTelas()
    {
        int telas = 0;
        PercorreTelas(TamanhosDeTela(), [&](const TelaVisitada& t) {
            Grava(t);
            ++telas;
        });
        QVERIFY(telas > 0);
    }

private:
    // The picture of a screen; a message dialog is drawn over its host, where the user sees it.
    static QImage Imagem(const TelaVisitada& t)
    {
        QImage img = t.janela->grab().toImage();
        if (t.tela != t.janela) {
            QPainter p(&img);
            p.drawImage(t.tela->mapToGlobal(QPoint(0, 0)) - t.janela->mapToGlobal(QPoint(0, 0)),
                t.tela->grab().toImage());
        }
        return img;
    }

    void Grava(const TelaVisitada& t)
    {
        const QImage img = Imagem(t);
        QVERIFY(!img.isNull());
        QVERIFY2(t.janela->size() == t.tamanho,
            qPrintable(QStringLiteral("%1: janela de %2x%3").arg(t.nome).arg(t.janela->width()).arg(t.janela->height())));
        QCOMPARE(img.size(), t.tamanho * img.devicePixelRatio());
        const QString nome
            = QStringLiteral("%1_%2x%3.png").arg(t.nome).arg(t.tamanho.width()).arg(t.tamanho.height());
        if (!pasta_.isEmpty())
            QVERIFY(img.save(QDir(pasta_).filePath(nome)));
        // Each page opens with the coloured header bar (overlays, sheets and messages darken it).
        const bool coberta = t.tela != t.janela || t.nome.contains(QLatin1String("aguarde"))
            || t.nome.contains(QLatin1String("atualizando")) || t.nome.contains(QLatin1String("folha"));
        if (!coberta)
            QCOMPARE(img.pixelColor(3, 3).name(), Estilo::CorFundo().name());
    }

    QString pasta_;
};

QTEST_MAIN(TstCapturas)
#include "tst_capturas.moc"
