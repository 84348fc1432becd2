// The hardware back key (Escape on a desktop).

#include "support/Ambiente.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QKeyEvent>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// Delivers one key release synchronously and tells whether a widget took it. Any question the
// handler asks has already been asked and answered when this returns.
bool SoltaTecla(QWidget* w, Qt::Key tecla)
{
    QKeyEvent ev(QEvent::KeyRelease, tecla, Qt::NoModifier);
    // Events start out accepted, so without this line a key that no widget handled would still be
    // reported as taken.
    ev.setAccepted(false);
    QCoreApplication::sendEvent(w, &ev);
    return ev.isAccepted();
}

} // namespace

class TstTeclaVoltar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test builds a form, so the forms of all the tests are created
    // with the application style in place.
    void initTestCase() { Estilo::Aplica(*qApp); }

    void naPaginaDeLogin_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("ok");
        QTest::newRow("Escape on Login answered OK -> app closes") << int(Qt::Key_Escape) << true;
        QTest::newRow("Back on Login answered OK -> app closes") << int(Qt::Key_Back) << true;
        QTest::newRow("Escape on Login answered Cancel -> stays open") << int(Qt::Key_Escape) << false;
    }

    void naPaginaDeLogin()
    {
        QFETCH(int, tecla);
        QFETCH(bool, ok);
        Ambiente a;
        a.Inicia();
        // The answer must be set before the key is sent, since the question comes up inside
        // SoltaTecla.
        a.msgs.Responde(ok ? Resposta::Ok : Resposta::Cancelar);
        // The key counts as handled for either answer; Cancel keeps the form open but does not
        // pass the key on.
        QVERIFY(SoltaTecla(&a.F(), Qt::Key(tecla)));
        // Comparing with a one-item list also proves that the question was asked just once.
        QCOMPARE(a.msgs.Textos(), QStringList { QStringLiteral("Deseja fechar a aplicação?") });
        QCOMPARE(a.F().isVisible(), !ok);
        // Closing the main screen closes the local database.
        QCOMPARE(a.dm.db.isOpen(), !ok);
    }

    // The pages here leave Login out, since that is where the key asks to close the application.
    void foraDoLoginNaoFazNada_data()
    {
        QTest::addColumn<int>("pagina");
        for (int p : { P::Config, P::Menu, P::Cliente, P::Pedido, P::Produto, P::Quantidade })
            QTest::newRow(qPrintable(QStringLiteral("page %1 -> key consumed, nothing else").arg(p))) << p;
    }

    void foraDoLoginNaoFazNada()
    {
        QFETCH(int, pagina);
        Ambiente a;
        a.Inicia();
        a.F().MudaPagina(P::Pagina(pagina));
        // Accepted although nothing happens: the checks below show no question, no page change and
        // a form still open.
        QVERIFY(SoltaTecla(&a.F(), Qt::Key_Escape));
        QVERIFY(a.msgs.Textos().isEmpty());
        QCOMPARE(a.Pagina(), pagina);
        QVERIFY(a.F().isVisible());
    }

    void tecladoAbertoNaoConsomeATecla()
    {
        Ambiente a;
        a.Inicia();
        a.F().Teclado_aberto = true;
        // With the on-screen keyboard open the key must come back unaccepted, so it stays
        // available to whatever closes the keyboard.
        QVERIFY(!SoltaTecla(&a.F(), Qt::Key_Back));
        QVERIFY(a.msgs.Textos().isEmpty());
        QVERIFY(a.F().isVisible());
    }

    void teclaSoltaNumaCaixaDeTextoChegaATela()
    {
        Ambiente a;
        a.Inicia();
        a.msgs.Responde(Resposta::Cancelar);
        QWidget* usuario = a.Filho<QWidget>("EditUsuario");
        usuario->setFocus();
        // Sent to the text box and not to the form: Qt hands a key the box ignores to its parents,
        // and the question below proves it got there.
        QTest::keyRelease(usuario, Qt::Key_Escape);
        QCOMPARE(a.msgs.Textos(), QStringList { QStringLiteral("Deseja fechar a aplicação?") });
    }
};

QTEST_MAIN(TstTeclaVoltar)
#include "tst_tecla_voltar.moc"
