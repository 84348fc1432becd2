// The PDF's save dialog as a phone shows it: Qt's own dialog with Qt's Portuguese texts, no wider
// than the app's window, every text whole, opening in the user's documents folder; replacing a
// file is asked through the message service.

#include "documents/ui/DialogoArquivo.h"
#include "support/VerificaLayout.h"
#include "ui/Traducoes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace vendas;
using namespace vendas::teste;

// Checks the save dialog in two ways. The first test creates it with Cria and shows it without
// blocking, so its size, texts and layout can be examined at three phone sizes. The second calls
// Salvar, which blocks until the dialog is finished, so a timer works the dialog from inside that
// call while a scripted message service answers the replace question. Both rely on initTestCase
// having applied the style and loaded Qt's Portuguese texts.
class TstDialogoArquivo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Switches Qt's standard paths to test mode first, so that settings and data written later
        // go to test folders and not to the user's own.
        QStandardPaths::setTestModeEnabled(true);
        Estilo::Aplica(*qApp);
        // Without the translation the dialog's buttons stay in English and the text checks below
        // fail; stopping here names the missing package instead.
        QVERIFY2(Traducoes::CarregaQt(), "Qt's Portuguese translations (qt6-translations-l10n) not found");
    }

    void formaDeTelefoneEmPortugues_data()
    {
        QTest::addColumn<QSize>("janela");
        QTest::newRow("360x640") << QSize(360, 640);
        QTest::newRow("390x844") << QSize(390, 844);
        QTest::newRow("420x800") << QSize(420, 800);
    }

    void formaDeTelefoneEmPortugues()
    {
        QFETCH(QSize, janela);
        QWidget app;
        app.resize(janela);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        const QString pasta = DialogoArquivoSistema::PastaDocumentos();
        QCOMPARE(pasta, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QVERIFY(QDir(pasta).exists());
        // The dialog is also a child of app. Being declared after it, this pointer is destroyed
        // first, which removes the dialog from its parent before the parent deletes its children.
        std::unique_ptr<QFileDialog> d(
            DialogoArquivoSistema::Cria(&app, QStringLiteral("Salvar pedido em PDF"), pasta,
                QStringLiteral("Pedido_000123.pdf"), QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf")));
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QVERIFY2(d->width() <= janela.width(), qPrintable(QString::number(d->width())));
        QCOMPARE(QDir(d->directory()).absolutePath(), QDir(pasta).absolutePath());
        // The checks below search for child widgets, which a native system dialog would not have.
        QCOMPARE(d->testOption(QFileDialog::DontUseNativeDialog), true);

        // Qt's texts in Portuguese: the save button and the captions of the boxes.
        auto* botoes = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(botoes);
        QStringList textos;
        // Captions may contain "&" as a shortcut mark, so "&Salvar" is reduced to "Salvar" before
        // comparing.
        for (QAbstractButton* b : botoes->buttons())
            textos << b->text().remove(u'&');
        for (const char* nome : { "fileNameLabel", "fileTypeLabel" })
            if (auto* l = d->findChild<QLabel*>(QString::fromLatin1(nome)))
                textos << l->text().remove(u'&');
        QVERIFY2(textos.contains(QStringLiteral("Salvar")), qPrintable(textos.join(u'|')));
        QVERIFY2(textos.contains(QStringLiteral("Cancelar")), qPrintable(textos.join(u'|')));
        // Catches captions left in English, for instance when the translation covers only some of
        // them.
        for (const QString& t : textos)
            QVERIFY2(!t.contains(QLatin1String("File")) && !t.contains(QLatin1String("Save")), qPrintable(t));

        // Pictures are saved only when VENDAS_SCREENSHOTS names a folder, one per size, such as
        // dialogo_salvar_360x640.png.
        if (const QByteArray destino = qgetenv("VENDAS_SCREENSHOTS"); !destino.isEmpty())
            d->grab().save(
                QDir(QString::fromLocal8Bit(destino))
                    .filePath(
                        QStringLiteral("dialogo_salvar_%1x%2.png").arg(janela.width()).arg(janela.height())));
        ExcecoesLayout excecoes = ExcecoesPadrao();
        excecoes.append({ QStringLiteral("lookInCombo"), RegraLayout::Texto,
            QStringLiteral("Qt's dialog elides a long folder path in the middle; the list shows the folder") });
        const QStringList problemas = ProblemasDeLayout(*d, excecoes);
        // All problems are printed before the check, so one failing run lists them together.
        for (const QString& p : problemas)
            qWarning("%s", qPrintable(p));
        QVERIFY(problemas.isEmpty());
    }

    void substituirPerguntaPeloServicoDeMensagens_data()
    {
        QTest::addColumn<bool>("substitui");
        QTest::newRow("yes -> the file is chosen") << true;
        QTest::newRow("no -> the dialog opens again") << false;
    }

    void substituirPerguntaPeloServicoDeMensagens()
    {
        QFETCH(bool, substitui);
        QTemporaryDir dir;
        // A real file under the proposed name is what makes the dialog ask about replacing; its
        // content does not matter.
        const QString existente = dir.filePath(QStringLiteral("Pedido_000123.pdf"));
        QFile f(existente);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-");
        f.close();
        MensagensRoteiro msgs;
        // The answer is set in advance, because the question comes up while Salvar is still
        // running.
        msgs.Responde(substitui ? Resposta::Sim : Resposta::Nao);
        QWidget app;
        app.resize(360, 640);
        app.show();
        int aberturas = 0;
        // Each time the dialog opens: the existing file, then Cancel the second time.
        std::function<void()> responde = [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The dialog may not be up yet, so look again in 20 ms. The function schedules itself,
            // so it is kept in a std::function that outlives the timers.
            if (!d) {
                QTimer::singleShot(20, responde);
                return;
            }
            ++aberturas;
            if (aberturas == 1) {
                QCOMPARE(QDir(d->directory()).absolutePath(),
                    QDir(DialogoArquivoSistema::PastaDocumentos()).absolutePath());
                d->selectFile(existente);
                // QFileDialog declares accept as protected, so it is invoked by name. The direct
                // connection runs it at once, replace question included.
                QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
                // Only a "no" brings the dialog back, so only then is another visit scheduled.
                if (!substitui)
                    QTimer::singleShot(50, responde);
            } else {
                // Cancelling the second opening ends Salvar with an empty path.
                d->reject();
            }
        };
        // Armed before Salvar, which does not return while the dialog is open; the timer fires in
        // the dialog's own event loop.
        QTimer::singleShot(50, responde);
        DialogoArquivoSistema sistema;
        const QString escolhido = sistema.Salvar(&app, QStringLiteral("Salvar pedido em PDF"),
            QStringLiteral("Pedido_000123.pdf"), QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
        QCOMPARE(msgs.Textos(),
            QStringList {
                QStringLiteral("O arquivo \"Pedido_000123.pdf\" já existe. Deseja substituí-lo?") });
        // "Yes" returns the existing path after one opening. "No" opens the dialog twice, and the
        // cancel then leaves an empty string.
        QCOMPARE(escolhido, substitui ? existente : QString());
        QCOMPARE(aberturas, substitui ? 1 : 2);
    }
};

QTEST_MAIN(TstDialogoArquivo)
#include "tst_dialogo_arquivo.moc"
