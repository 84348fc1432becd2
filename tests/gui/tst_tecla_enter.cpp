// Enter in a text box never presses a button the user did not choose: every screen of the app
// stays open on Enter (a scanner ends each reading with it), a button that has the focus is
// pressed by Enter, and the message box still answers Enter with its button.

#include "customers/ui/UPesquisaCliente.h"
#include "customers/ui/UPesquisaListas.h"
#include "customers/ui/uIncluiCliente.h"
#include "lookups/ui/MostraEstoque.h"
#include "lookups/ui/PesquisaPreco.h"
#include "lookups/ui/UPesquisa_Pedido_local.h"
#include "remote/ui/TConfiguracao.h"
#include "support/Ambiente.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace vendas;
using namespace vendas::teste;

namespace {

using Fabrica = std::function<QDialog*(TFormPrincipal&)>;

} // namespace

// Qt Test keeps each table cell in a QVariant, so the std::function type has to be declared as a
// metatype before addColumn and QFETCH can use it. The macro must stand at global scope, which is
// why the unnamed namespace closes just above.
Q_DECLARE_METATYPE(Fabrica)

class TstTeclaEnter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row carries a factory instead of a finished dialog, because the screens need the main
    // form and that exists only once the test body has started its own Ambiente.
    void enterNaCaixaNaoFechaATela_data()
    {
        QTest::addColumn<Fabrica>("fabrica");
        QTest::newRow("price check") << Fabrica([](TFormPrincipal& f) { return new TPesquisaPreco(f); });
        QTest::newRow("customer search")
            << Fabrica([](TFormPrincipal& f) { return new TPesquisaCliente(f); });
        QTest::newRow("representative list")
            << Fabrica([](TFormPrincipal& f) { return new TPesquisaRepresentante(f); });
        QTest::newRow("carrier list")
            << Fabrica([](TFormPrincipal& f) { return new TPesquisaTransportadora(f); });
        QTest::newRow("payment term list")
            << Fabrica([](TFormPrincipal& f) { return new TPesquisaPrazo(f); });
        QTest::newRow("customer registration")
            << Fabrica([](TFormPrincipal& f) { return new TIncluiCliente(f); });
        QTest::newRow("local order history")
            << Fabrica([](TFormPrincipal& f) { return new TPesquisa_Pedido_local(f); });
        QTest::newRow("stock") << Fabrica([](TFormPrincipal& f) { return new TMostraEstoque(f); });
        // This screen takes the data module and text arguments instead of the form, so its lambda
        // adapts it to the common Fabrica signature.
        QTest::newRow("provisioning") << Fabrica([](TFormPrincipal& f) {
            return new TConfiguracao(f.dm, QStringLiteral("DEMO"), QStringLiteral("X"), {}, {});
        });
    }

    void enterNaCaixaNaoFechaATela()
    {
        QFETCH(Fabrica, fabrica);
        Ambiente a;
        a.Provisiona();
        a.Inicia();
        // Declared after Ambiente so that it is destroyed first: the screen was built with a
        // reference to the main form (or its data module) that Ambiente gives out.
        std::unique_ptr<QDialog> tela(fabrica(a.F()));
        tela->resize(360, 640);
        tela->show();
        QVERIFY(QTest::qWaitForWindowExposed(tela.get()));
        // QDialog clicks its default button when a text box lets Enter through. The check comes
        // after show() because showing a QDialog can turn an auto-default button into the default
        // one.
        for (QPushButton* b : tela->findChildren<QPushButton*>())
            QVERIFY2(!b->isDefault(), qPrintable(b->objectName() + QStringLiteral(" is a default button")));
        // Enter in every visible text box.
        for (QLineEdit* caixa : tela->findChildren<QLineEdit*>()) {
            // Hidden or disabled boxes cannot take the focus, so a user could not press Enter in
            // them.
            if (!caixa->isVisible() || !caixa->isEnabled())
                continue;
            caixa->setFocus();
            QTest::keyClick(caixa, Qt::Key_Return);
            // Checked after each key so that the failure names the box that closed the screen.
            QVERIFY2(tela->isVisible(), qPrintable(caixa->objectName()));
        }
        // Zero is the result of a dialog that was not accepted; an accept() during the loop would
        // leave 1 here.
        QCOMPARE(tela->result(), 0);
    }

    // The counterpart of the test above: removing default buttons must not stop Enter from
    // pressing the button the user moved to.
    void enterNoBotaoComFocoAperta()
    {
        Ambiente a;
        a.Provisiona();
        a.Inicia();
        TPesquisaPreco tela(a.F());
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        tela.BtnProdutoVoltar->setFocus();
        QTest::keyClick(tela.BtnProdutoVoltar, Qt::Key_Return);
        // Polls through the event loop, so the screen may also close a little after the key is
        // handled.
        QTRY_VERIFY(!tela.isVisible());
    }

    // The message box made its answer the default on purpose: Enter answers it.
    void mensagemAindaRespondeAoEnter()
    {
        Ambiente a;
        a.Inicia();
        MensagensDialogo dialogos;
        bool respondeu = false;
        // Queued before Pergunta is called, because Pergunta does not return until the box is
        // answered; the timer fires inside the box's own event loop and presses Enter there.
        QTimer::singleShot(200, [&] {
            QWidget* caixa = QApplication::activeModalWidget();
            QVERIFY(caixa);
            QTest::keyClick(caixa, Qt::Key_Return);
        });
        QTimer::singleShot(3000, [&] {
            if (QWidget* caixa = QApplication::activeModalWidget(); caixa && !respondeu)
                caixa->close();
        });
        const Resposta r = dialogos.Pergunta(QStringLiteral("Deseja efetuar logout?"), Botoes::OkCancelar);
        respondeu = true;
        QCOMPARE(r, Resposta::Ok);
    }
};

QTEST_MAIN(TstTeclaEnter)
#include "tst_tecla_enter.moc"
