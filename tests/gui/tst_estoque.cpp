// Stock by colour and size: rows from stock, pending-order reservations and production, the
// balance per row and in total, the detail lines, the swatches and the closing messages.

#include "lookups/ui/MostraEstoque.h"
#include "lookups/ui/PesquisaPreco.h"
#include "support/Ambiente.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;

namespace {

// Opens the stock form for one product and reads its rows as the user sees them. Base prepares the
// product, two colours and two sizes; each test adds stock before Inicia, shows the form and waits
// for the "Aguarde" label to disappear before looking at the list. The balance expected per row is
// stock less reservations plus production, and the total adds up the rows. Other tests cover the
// detail lines, the form closing itself with a message, and the way in from the price check.
void Base(Ambiente& a, const QString& outros)
{
    a.Provisiona();
    a.Sql(QStringLiteral("update configuracoes set OUTROS_ESTOQUES = '%1'").arg(outros));
    // The product's own estoque_atual is 0, so the figures expected by the tests must come from
    // the tables by colour and size.
    a.Sql(
        QStringLiteral("insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, tipo_preco)"
                       " values ('500', 'CAMISA POLO', 'UN', 0, 40, '1')"));
    // The second colour has no cor_html, for the white swatch.
    a.Sql(QStringLiteral("insert into cores (numero, nome, cod_cor, cor_html) values"
                         " (7, 'AZUL', 'AZU', '#0000FF'), (8, 'CRU', 'CRU', '')"));
    // P is numbered 1 and G 2, yet the list is expected to show G before P: rows follow the size
    // text, not this number.
    a.Sql(QStringLiteral("insert into tamanho_prod (cod_prod, autoinc, tamanho, preco_venda) values"
                         " ('500', 1, 'P', 40), ('500', 2, 'G', 40)"));
}

// The row's content is a widget attached to the list item, so the item's own text would not show
// it. The index must be that of an existing row.
QWidget* Linha(TMostraEstoque& t, int i)
{
    return t.ListView1->itemWidget(t.ListView1->item(i));
}

// Labels are found by object name, and the name must exist in the row because the result is used
// directly.
QString Texto(TMostraEstoque& t, int i, const char* nome)
{
    return Linha(t, i)->findChild<QLabel*>(QString::fromLatin1(nome))->text();
}

} // namespace

class TstEstoque : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Reservation on: pending orders reserve part of the stock. Off: nothing reserved.
    void saldoPorCorETamanho_data()
    {
        QTest::addColumn<bool>("empenho");
        QTest::addColumn<QString>("saldoAzulG");
        QTest::addColumn<QString>("empenhadoAzulG");
        QTest::addColumn<QString>("total");
        // The total is the three rows together: 9 for blue G, 1,5 for blue P and 3 for CRU P make
        // 13,5.
        QTest::newRow("com empenho: 10 - 3 + 2 -> 9") << true << "Saldo: 9"
                                                      << "Empenhado: 3"
                                                      << "13,5";
        // Without the reservation, blue G rises to 12 and the total to 16,5.
        QTest::newRow("sem empenho: 10 + 2 -> 12") << false << "Saldo: 12"
                                                   << "Empenhado: 0"
                                                   << "16,5";
    }

    void saldoPorCorETamanho()
    {
        QFETCH(bool, empenho);
        Ambiente a;
        Base(a, QStringLiteral("S"));
        // The 50 pieces of colour 99 would be plain to see in the total if that row were counted.
        a.Sql(QStringLiteral("insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values"
                             " ('500', 7, 'G', 10), ('500', 7, 'P', 1.5), ('500', 99, 'P', 50)"));
        // Only production: stock 0, balance = production - reserved.
        a.Sql(QStringLiteral("insert into estoque_producao (cod_prod, cor, tamanho, quant) values"
                             " ('500', 7, 'G', 2), ('500', 8, 'P', 3)"));
        // This row is the whole difference between the two cases: without it nothing is pending
        // and the reserved quantity shows as 0.
        if (empenho)
            a.Sql(QStringLiteral(
                "insert into pedido_pend (cod_prod, cor, tamanho, quant) values ('500', 7, 'G', 3)"));
        a.Inicia();
        TMostraEstoque t(a.F());
        t.produto = QStringLiteral("500");
        t.show();
        // The rows are not taken as ready right after show(); the check repeats until the waiting
        // label is hidden.
        QTRY_VERIFY(t.LabelAguarde->isHidden());
        // Colour 99 is not in CORES: it drops out. Rows by colour, then size.
        QCOMPARE(t.ListView1->count(), 3);
        QCOMPARE(Texto(t, 0, "TAMANHO"), QStringLiteral("G"));
        // QTEST compares with the data column of that name in the current row.
        QTEST(Texto(t, 0, "SALDO"), "saldoAzulG");
        QTEST(Texto(t, 0, "PEDIDO"), "empenhadoAzulG");
        QCOMPARE(Texto(t, 0, "PRODUCAO"), QStringLiteral("Prod+O.Est: 2"));
        QCOMPARE(Texto(t, 1, "SALDO"), QStringLiteral("Saldo: 1,5"));
        // The label joins the colour's name and its code, which happen to be the same for CRU.
        QCOMPARE(Texto(t, 2, "COR"), QStringLiteral("Cor: CRU CRU"));
        QCOMPARE(Texto(t, 2, "QUANT"), QStringLiteral("Estoque: 0"));
        // Stock 0, nothing reserved and 3 in production give a balance of 3, so a colour and size
        // without stock still gets a row.
        QCOMPARE(Texto(t, 2, "SALDO"), QStringLiteral("Saldo: 3"));
        QTEST(t.LabelTot->text(), "total");
        // An empty cor_html gives a white swatch.
        const QImage branco = Linha(t, 2)->findChild<QLabel*>(QStringLiteral("image"))->pixmap().toImage();
        // Samples a point a little inside the picture, away from its edge.
        QCOMPARE(branco.pixelColor(5, 5), QColor(Qt::white));
        const QImage azul = Linha(t, 0)->findChild<QLabel*>(QStringLiteral("image"))->pixmap().toImage();
        QCOMPARE(azul.pixelColor(5, 5), QColor(0, 0, 255));
    }

    void detalheMostraLinhasConformeOutrosEstoques_data()
    {
        QTest::addColumn<QString>("outros");
        QTest::addColumn<bool>("producaoVisivel");
        QTest::newRow("OUTROS_ESTOQUES S -> quatro linhas") << "S" << true;
        QTest::newRow("OUTROS_ESTOQUES N -> três linhas") << "N" << false;
    }

    void detalheMostraLinhasConformeOutrosEstoques()
    {
        QFETCH(QString, outros);
        Ambiente a;
        Base(a, outros);
        a.Sql(QStringLiteral(
            "insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values ('500', 7, 'G', 4)"));
        a.Inicia();
        TMostraEstoque t(a.F());
        t.produto = QStringLiteral("500");
        t.show();
        QTRY_VERIFY(t.LabelAguarde->isHidden());
        // Rows start at the simple height with the detail labels hidden; the check box changes
        // both.
        QCOMPARE(t.ListView1->item(0)->sizeHint().height(), TMostraEstoque::kAlturaSimples);
        QVERIFY(!Linha(t, 0)->findChild<QLabel*>(QStringLiteral("QUANT"))->isVisibleTo(&t));
        t.CheckBox1->click();
        QCOMPARE(t.ListView1->item(0)->sizeHint().height(), TMostraEstoque::kAlturaDetalhe);
        // These three lines appear with either setting, while the production line below depends on
        // OUTROS_ESTOQUES.
        for (const char* nome : { "QUANT", "PEDIDO", "PED_COMPRA" })
            QVERIFY(Linha(t, 0)->findChild<QLabel*>(QString::fromLatin1(nome))->isVisibleTo(&t));
        QTEST(
            Linha(t, 0)->findChild<QLabel*>(QStringLiteral("PRODUCAO"))->isVisibleTo(&t), "producaoVisivel");
    }

    void fechaComMensagem_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("mensagem");
        // Two spaces count as no code, so a check for an empty string alone would not be enough.
        QTest::newRow("sem código -> pede um código") << "  "
                                                      << "Favor definir um código válido.";
        // The product exists, but Base adds no stock rows for it.
        QTest::newRow("sem estoque -> não há estoque") << "500"
                                                       << "Não há estoque do produto.";
    }

    void fechaComMensagem()
    {
        QFETCH(QString, produto);
        Ambiente a;
        Base(a, QStringLiteral("N"));
        a.Inicia();
        TMostraEstoque t(a.F());
        t.produto = produto;
        t.show();
        // Nothing is clicked: the form has to close itself, and it ends as rejected.
        QTRY_VERIFY(!t.isVisible());
        QCOMPARE(t.result(), int(QDialog::Rejected));
        QTEST(a.msgs.Ultimo(), "mensagem");
    }

    // From the price check: the product found, its unit and heading; closing clears the check.
    void abertoPelaConsultaDePreco()
    {
        Ambiente a;
        Base(a, QStringLiteral("N"));
        a.Sql(QStringLiteral(
            "insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values ('500', 7, 'G', 4)"));
        a.Inicia();
        a.F().dm.BASE_DADOS = u'N';
        TPesquisaPreco preco(a.F());
        preco.show();
        preco.EditProduto->setText(QStringLiteral("500"));
        // Called directly, because setText on the box does not act as a key press would.
        preco.BuscaPreco(preco.EditProduto->text());
        QVERIFY(preco.ButtonEstoque->isVisibleTo(&preco));
        preco.ButtonEstoque->click();
        TMostraEstoque* t = nullptr;
        // The stock form is looked up again on each try, since it becomes a child of the main form
        // only once the button has opened it.
        QTRY_VERIFY((t = a.F().findChild<TMostraEstoque*>()) && t->isVisible());
        QCOMPARE(t->produto, QStringLiteral("500"));
        QCOMPARE(t->LabelUnid->text(), QStringLiteral("UN"));
        QCOMPARE(t->Label2->text(), QStringLiteral("500 - CAMISA POLO"));
        QTRY_COMPARE(t->ListView1->count(), 1);
        // The price check keeps its product while the stock form is open; only going back from
        // there clears it.
        QVERIFY(preco.Mostrando());
        t->BtnVoltar->click();
        QTRY_VERIFY(!preco.Mostrando());
    }
};

QTEST_MAIN(TstEstoque)
#include "tst_estoque.moc"
