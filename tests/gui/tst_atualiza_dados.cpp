// The progress screen TFormAtualizaDados on a device that cannot reach the back office: the run
// works on its worker, the first stage fails, the error panel and then the dialog show the
// stage's heading and message, and the screen closes when the dialog is dismissed. The runs that
// reach the back office are tested with the stack (tests/stack).

#include "support/Ambiente.h"
#include "sync/ui/uAtualizaDados.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;

class TesteAtualizaDados : public QObject {
    Q_OBJECT
private slots:
    void falhaNaPrimeiraEtapaMostraPainelEDialogo();
    void teclaVoltarNaoFecha();
};

void TesteAtualizaDados::falhaNaPrimeiraEtapaMostraPainelEDialogo()
{
    Ambiente a;
    a.Banco();
    a.Provisiona();
    a.dm.estado.AtendenteNome = QStringLiteral("ANA VENDAS");
    bool sincronizou = false;
    QPointer<TFormAtualizaDados> tela = new TFormAtualizaDados(a.dm, [&sincronizou] { sincronizou = true; });
    tela->setAttribute(Qt::WA_DeleteOnClose);
    tela->show();
    QVERIFY(tela->threading());
    QCOMPARE(tela->LabelAtendente->text(), QStringLiteral("ANA VENDAS"));
    QVERIFY(!tela->BtnVoltar->isEnabled() || !tela->LayoutErro->isHidden());

    // The dialog comes once the run has published its error; then the screen closes.
    QTRY_COMPARE_WITH_TIMEOUT(a.msgs.registros.size(), 1, 15000);
    const QString erro = a.msgs.Ultimo();
    QVERIFY2(erro.startsWith(QStringLiteral("Atualizando configurações \r\n\r\n")), qPrintable(erro));
    QVERIFY(erro.size() > QStringLiteral("Atualizando configurações \r\n\r\n").size());
    QTRY_VERIFY_WITH_TIMEOUT(tela.isNull(), 5000);
    QVERIFY(!sincronizou);
    // Nothing was completed: the last-run date did not move.
    QVERIFY(a.Valor(QStringLiteral("select data_alt_reg from configuracoes")).isNull());
}

void TesteAtualizaDados::teclaVoltarNaoFecha()
{
    Ambiente a;
    a.Banco();
    a.Provisiona();
    TFormAtualizaDados tela(a.dm);
    tela.show();
    // The error panel shows (with the back button enabled) before the result is published.
    QTRY_VERIFY_WITH_TIMEOUT(!tela.LayoutErro->isHidden(), 15000);
    QVERIFY(tela.BtnVoltar->isEnabled());
    QVERIFY(tela.Label2->text().startsWith(QStringLiteral("Atualizando configurações")));
    // Stop the result timer so that the dialog does not close the screen under the test.
    tela.Timer_erro->stop();
    QKeyEvent voltar(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QApplication::sendEvent(&tela, &voltar);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&tela, &esc);
    QVERIFY(tela.isVisible());
    QTest::mouseClick(tela.BtnVoltar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!tela.isVisible(), 5000);
}

QTEST_MAIN(TesteAtualizaDados)
#include "tst_atualiza_dados.moc"
