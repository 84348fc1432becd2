// Discount and freight sheet over the order items page: percentage versus amount entry, the
// discount limit, the 9-decimal percentage stored, the freight, "Voltar", and the typing rules
// of its boxes.

#include "FixturePedido.h"
#include "order/ui/UDesconto_Frete.h"
#include "pages/ui/PaginaPedido.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;

namespace {

// A working order whose products add up to `total` (one line) and the discount limit.
void PedidoDeValor(Ambiente& a, double total, const QVariant& limite)
{
    // The line is inserted last because it belongs to the order in progress. A total of 0 inserts
    // no line, which is how the empty order of the last confirmation row is made.
    a.Provisiona();
    a.Catalogo();
    a.PedidoEmEdicao();
    if (total > 0)
        InsereLinha(a, { "123", "123-CAMISETA", 1, total, {}, {}, {}, {}, {} });
    // Bound as a QVariant so that an empty one stores NULL, the "no limit set" case, which the
    // sheet treats differently from a limit of 0.
    Query q(a.Banco(), QStringLiteral("update configuracoes set limite_desc_ped = :l"));
    q.bind(QStringLiteral(":l"), limite);
    QVERIFY2(q.exec(), qPrintable(q.error()));
}

// Replaces the text the way a user does. Real keys send every intermediate text through the box's
// typing rules: "12,5" arrives as 1, 12, 12, with its comma, and then 12,5. A setText call would
// not emit textEdited.
void Digita(QLineEdit* e, const QString& texto)
{
    e->setFocus();
    e->selectAll();
    // Empties the box first, so the new text does not build on the amount already shown there.
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, texto);
}

} // namespace

// Each test opens the sheet from the order page over a fresh database, types into its boxes and
// compares three places: the sheet's own labels, the messages, and the desconto and valor_frete
// columns of conta. The table at the end skips the form and calls the typing filter directly.
class TstDescontoFrete : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and every data row. Refused rows finish with the sheet still
    // open in the one shared Tformmodal instance, so it is closed here before the next test opens
    // its own.
    void cleanup() { FechaFolhaAberta(); }

    void confirmacao_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QVariant>("limite");
        QTest::addColumn<bool>("emReais");
        QTest::addColumn<QString>("desconto"); // typed in the chosen box
        QTest::addColumn<QString>("frete");
        QTest::addColumn<QString>("mensagem"); // "" when stored
        QTest::addColumn<QVariant>("gravado"); // conta.desconto afterwards
        QTest::addColumn<QVariant>("freteGravado");
        QTest::addColumn<QString>("percMostrado");
        QTest::addColumn<QString>("subTotal");

        // Serves two purposes: as limite it stores NULL, and as gravado it marks a row that must
        // be refused with nothing stored.
        const QVariant nulo;
        QTest::newRow("10 % of 1234,56 -> R$ 123,46 off, subtotal 1.111,10")
            << 1234.56 << QVariant(20) << false << "10"
            << ""
            << "" << QVariant(10.0) << QVariant(0.0) << "10,00"
            << "1.111,10";
        QTest::newRow("R$ 33,33 of 100,00 -> 33.33 % stored, shown 33,33")
            << 100.0 << QVariant(50) << true << "33,33"
            << ""
            << "" << QVariant(33.33) << QVariant(0.0) << "33,33"
            << "66,67";
        // 10 / 30 is 33,333333333 % when cut to 9 decimals. Applied back to 30,00 that gives
        // 9,99999 and so on, which is 10,00 to the cent, so the subtotal is still exactly 20,00.
        QTest::newRow("R$ 10 of 30,00 -> percentage kept to 9 decimals")
            << 30.0 << QVariant(50) << true << "10"
            << ""
            << "" << QVariant(33.333333333) << QVariant(0.0) << "33,333333333"
            << "20,00";
        // The sheet shows 5,01 and 94,99 although the discount is refused: the totals are
        // recalculated before the limit stops the save.
        QTest::newRow("percentage above the limit -> refused, conta unchanged")
            << 100.0 << QVariant(5) << false << "5,01"
            << ""
            << "Limite de desconto ultrapassado." << nulo << nulo << "5,01"
            << "94,99";
        // The limit itself is still allowed; with the row above, this pins the boundary between 5
        // and 5,01.
        QTest::newRow("percentage equal to the limit -> accepted")
            << 100.0 << QVariant(5) << false << "5"
            << ""
            << "" << QVariant(5.0) << QVariant(0.0) << "5,00"
            << "95,00";
        // A NULL limit refuses even 1 %. It is not read as "unlimited".
        QTest::newRow("no limit set -> every discount refused")
            << 100.0 << nulo << false << "1"
            << ""
            << "Limite de desconto ultrapassado." << nulo << nulo << "1,00"
            << "99,00";
        // R$ 150 of 100,00 is 150 %, and the limit of 200 lets that through, so the refusal can
        // come only from the negative subtotal of -50,00.
        QTest::newRow("amount above the products total -> Subtotal menor do que zero.")
            << 100.0 << QVariant(200) << true << "150"
            << ""
            << "Subtotal menor do que zero." << nulo << nulo << "150,00"
            << "-50,00";
        // The discount box is left alone. A discount of 0 does not exceed a limit of 0, so an
        // order with no discount allowed can still take freight.
        QTest::newRow("freight 12,5 -> shown 12,50, stored 12.50")
            << 100.0 << QVariant(0) << false << ""
            << "12,5"
            << "" << QVariant(0.0) << QVariant(12.5) << "0,00"
            << "100,00";
        // With no products there is nothing to take a percentage of: the 10 typed falls back to
        // 0,00 and is stored as 0, while the freight of 7 is kept.
        QTest::newRow("products total 0 -> the discount becomes 0, only the freight counts")
            << 0.0 << QVariant(50) << false << "10"
            << "7"
            << "" << QVariant(0.0) << QVariant(7.0) << "0,00"
            << "0,00";
    }

    void confirmacao()
    {
        QFETCH(double, total);
        QFETCH(QVariant, limite);
        QFETCH(bool, emReais);
        QFETCH(QString, desconto);
        QFETCH(QString, frete);
        QFETCH(QString, mensagem);
        QFETCH(QVariant, gravado);
        QFETCH(QVariant, freteGravado);
        QFETCH(QString, percMostrado);
        QFETCH(QString, subTotal);

        Ambiente a;
        PedidoDeValor(a, total, limite);
        AbrePaginaPedido(a, u'N', 0);
        auto* s = AbreFolha<TDesconto_Frete>(a, "BtnDescontoeFrete");
        QVERIFY(s);
        // The sheet opens in percentage mode, and the box of the other mode is disabled.
        QVERIFY(s->RadioPerc->isChecked());
        QVERIFY(s->EditPerc->isEnabled());
        QVERIFY(!s->EditRS->isEnabled());
        if (emReais) {
            // The mode is switched before typing, because the amount box is disabled until then
            // and could not take the keys.
            QTest::mouseClick(s->RadioRS, Qt::LeftButton);
            QVERIFY(s->EditRS->isEnabled());
            QVERIFY(!s->EditPerc->isEnabled());
        }
        if (!desconto.isEmpty())
            Digita(emReais ? s->EditRS : s->EditPerc, desconto);
        if (!frete.isEmpty())
            Digita(s->EditFrete, frete);
        QTest::mouseClick(s->BtnConfirmar, Qt::LeftButton);

        // The whole list is compared, so a stored row must produce no message and a refused row
        // exactly one.
        QCOMPARE(a.msgs.Textos(), mensagem.isEmpty() ? QStringList() : QStringList { mensagem });
        QCOMPARE(s->EditPerc->text(), percMostrado);
        QCOMPARE(s->LabelSubTotal->text(), subTotal);
        const QVariant d = a.Valor(QStringLiteral("select desconto from conta"));
        const QVariant f = a.Valor(QStringLiteral("select valor_frete from conta"));
        // Refused: both columns must still be NULL as in the new order, so a refused discount does
        // not let the freight through on its own.
        if (gravado.isNull()) {
            QVERIFY(d.isNull());
            QVERIFY(f.isNull());
            QVERIFY(Tformmodal::GetInstance()->Aberto()); // the sheet stays
            return;
        }
        // The tolerance is tight enough to see the cut to 9 decimals: 33.333333333 and an uncut 10
        // / 30 * 100 differ by about 3e-10, far more than 1e-12.
        QVERIFY2(qAbs(d.toDouble() - gravado.toDouble()) < 1e-12, qPrintable(d.toString()));
        QVERIFY2(qAbs(f.toDouble() - freteGravado.toDouble()) < 1e-12, qPrintable(f.toString()));
        // The page label is read after the sheet has closed, since closing is what refreshes it.
        QVERIFY(EsperaFolhaFechar());
        // Closing recomputes the totals of the page.
        auto* rotulo = a.F().TabItemPedido->findChild<QLabel*>(QStringLiteral("LabelFrete"));
        // The hint carries the plain number with a decimal comma and no padding: 12.5 gives
        // "12,5", not "12,50", and 0 gives "0".
        QCOMPARE(
            rotulo->property("hint").toString(), QString::number(freteGravado.toDouble()).replace('.', ','));
    }

    void aberturaLeOsTotaisDaPagina()
    {
        Ambiente a;
        PedidoDeValor(a, 33.33, QVariant(50));
        // Written before the page opens, so the page's totals already include them. 15 % of 33,33
        // is 4,9995, which becomes 5,00; 33,33 - 5,00 leaves 28,33, and the freight of 10 makes
        // 38,33.
        a.Sql(QStringLiteral("update conta set desconto = 15, valor_frete = 10"));
        AbrePaginaPedido(a, u'N', 0);
        auto* s = AbreFolha<TDesconto_Frete>(a, "BtnDescontoeFrete");
        QVERIFY(s);
        QCOMPARE(s->LabelTotProd->text(), QStringLiteral("33,33"));
        QCOMPARE(s->EditPerc->text(), QStringLiteral("15,00"));
        QCOMPARE(s->EditRS->text(), QStringLiteral("5,00")); // 4,9995 to the cent
        QCOMPARE(s->EditFrete->text(), QStringLiteral("10,00"));
        QCOMPARE(s->LabelSubTotal->text(), QStringLiteral("28,33"));
        QCOMPARE(s->LabelTotal->text(), QStringLiteral("38,33"));
    }

    void voltarDescartaODigitado()
    {
        Ambiente a;
        PedidoDeValor(a, 100, QVariant(50));
        AbrePaginaPedido(a, u'N', 0);
        auto* s = AbreFolha<TDesconto_Frete>(a, "BtnDescontoeFrete");
        QVERIFY(s);
        Digita(s->EditPerc, QStringLiteral("10"));
        Digita(s->EditFrete, QStringLiteral("9"));
        QTest::mouseClick(s->BtnVoltar, Qt::LeftButton);
        QVERIFY(EsperaFolhaFechar());
        // Still NULL rather than 0, so going back wrote nothing at all.
        QVERIFY(a.Valor(QStringLiteral("select desconto from conta")).isNull());
        QVERIFY(a.Valor(QStringLiteral("select valor_frete from conta")).isNull());
        QVERIFY(a.msgs.Textos().isEmpty());
    }

    // Tab out of the freight box (towards the buttons) recomputes the totals, as Enter does.
    void tabNoFreteRecalcula()
    {
        Ambiente a;
        PedidoDeValor(a, 100, QVariant(50));
        AbrePaginaPedido(a, u'N', 0);
        auto* s = AbreFolha<TDesconto_Frete>(a, "BtnDescontoeFrete");
        QVERIFY(s);
        Digita(s->EditFrete, QStringLiteral("12,5"));
        // Typing alone leaves the total as it was; it changes when the focus leaves the freight
        // box.
        QCOMPARE(s->LabelTotal->text(), QStringLiteral("100,00"));
        QTest::keyClick(s->EditFrete, Qt::Key_Tab);
        QVERIFY(!s->EditFrete->hasFocus());
        QCOMPARE(s->EditFrete->text(), QStringLiteral("12,50"));
        QCOMPARE(s->LabelTotal->text(), QStringLiteral("112,50"));
        // Straight onto "Confirmar" by the keyboard: recomputed as well.
        Digita(s->EditFrete, QStringLiteral("7"));
        // Moves the focus directly to the button without pressing it. Losing the focus is enough
        // for 100 + 7 to appear as 107,00.
        s->BtnConfirmar->setFocus(Qt::TabFocusReason);
        QCOMPARE(s->LabelTotal->text(), QStringLiteral("107,00"));
        QVERIFY(a.msgs.Textos().isEmpty());
    }

    void valorIlegivelNaoGrava()
    {
        Ambiente a;
        PedidoDeValor(a, 100, QVariant(50));
        AbrePaginaPedido(a, u'N', 0);
        auto* s = AbreFolha<TDesconto_Frete>(a, "BtnDescontoeFrete");
        QVERIFY(s);
        QTest::mouseClick(s->RadioRS, Qt::LeftButton);
        // An empty box cannot be read as a number. Confirming must stop with a message instead of
        // storing it as 0.
        s->EditRS->clear();
        QTest::mouseClick(s->BtnConfirmar, Qt::LeftButton);
        QCOMPARE(a.msgs.registros.size(), 1);
        // Only the fixed part of the message is compared, not the text around it.
        QVERIFY(a.msgs.Ultimo().contains(QStringLiteral("não é um valor válido")));
        QVERIFY(a.Valor(QStringLiteral("select desconto from conta")).isNull());
        QVERIFY(Tformmodal::GetInstance()->Aberto());
    }

    void regrasDeDigitacao_data()
    {
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("fica");
        QTest::newRow("full stop -> comma") << "1"
                                            << "1."
                                            << "1,";
        QTest::newRow("second comma -> refused") << "1,5"
                                                 << "1,5,"
                                                 << "1,5";
        // A zero is refused as the first character, while the next row keeps the same key after a
        // 1.
        QTest::newRow("0 in an empty box -> refused") << ""
                                                      << "0"
                                                      << "";
        QTest::newRow("0 after a digit -> kept") << "1"
                                                 << "10"
                                                 << "10";
        QTest::newRow("letters -> dropped") << "1"
                                            << "1a"
                                            << "1";
        QTest::newRow("fourth decimal typed -> refused") << "1,234"
                                                         << "1,2345"
                                                         << "1,234";
        // Eight decimals remain, more than typing allows, yet the text is accepted because it is
        // shorter than before. Without this a stored percentage such as 33,333333333 could not be
        // erased character by character.
        QTest::newRow("deleting from a 9-decimal text -> allowed") << "33,333333333"
                                                                   << "33,33333333"
                                                                   << "33,33333333";
    }

    void regrasDeDigitacao()
    {
        QFETCH(QString, anterior);
        QFETCH(QString, digitado);
        QFETCH(QString, fica);
        // The filter gets the text before the key and the text the key would produce, and returns
        // what the box keeps.
        QCOMPARE(FiltraCaixaDesconto(anterior, digitado), fica);
    }
};

QTEST_MAIN(TstDescontoFrete)
#include "tst_desconto_frete.moc"
