// Colour and size grid driven through its widgets on a small catalogue: the 30 size rows, the
// quantity boxes, confirming a colour (checks, replacement of its lines, observation, per-size
// prices) and reopening a colour already in the order.

#include "order/ui/uProdutoGrade.h"
#include "support/Ambiente.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// G1: sold by the product's price (10 wholesale), two colours, 32 sizes S01..S32.
// G2: priced by size (TIPO_PRECO "2"): P 12/15, M 14/18, G without price; colour AZUL holds 3 of M.
void CatalogoGrade(Ambiente& a)
{
    QString erro;
    // The batch goes to the database as one script. On failure QVERIFY2 reports the text left in
    // erro and leaves this helper only, not the test that called it.
    QVERIFY2(a.Banco().exec(QStringLiteral(R"(
        insert into cores (NUMERO, NOME, COD_COR, TOM, COR_HTML) values (1, 'AZUL', 'C01', 0, '#1E50C8'),
               (2, 'VERDE', 'C02', 0, '#20A040');
        insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, preco_venda_lj, inativo, tipo_preco)
               values ('G1', 'CAMISA GRADE', 'PC', 100, 10, 13, 'N', null),
                      ('G2', 'VESTIDO TAMANHO', 'PC', 100, 20, 25, 'N', '2');
        insert into cores_prod (cod_prod, cod_cor) values ('G1', 1), ('G1', 2), ('G2', 1);
        insert into tamanho_prod (cod_prod, autoinc, tamanho, preco_venda, preco_venda_lj, detalhe)
               values ('G2', 1, 'P', 12, 15, null), ('G2', 2, 'M', 14, 18, 'MEDIO'), ('G2', 3, 'G', null, null, null);
        insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values ('G2', 1, 'M', 3), ('G2', 1, 'P', 50);
        insert into conta (data, cod_cli, opcao_preco) values ('2024-03-15', 1, 'A');
    )"),
                 &erro),
        qPrintable(erro));
    // Each size gets its own number as autoinc, so size S07 has autoinc 7 and belongs at index 6
    // of the grid's arrays. Two digits keep the names in the same order as the numbers: S02 sorts
    // before S10. The count is 32 on purpose, two more than the rows the grid has.
    for (int i = 1; i <= 32; ++i)
        a.Sql(QStringLiteral("insert into tamanho_prod (cod_prod, autoinc, tamanho) values ('G1', %1, 'S%2')")
                  .arg(i)
                  .arg(i, 2, 10, QLatin1Char('0')));
}

// Common start of the grid tests. The catalogue goes in before the form starts, then the state the
// tests rely on is set, and the product page is made current so that the grid opens from there.
TFormPrincipal& Inicia(Ambiente& a)
{
    CatalogoGrade(a);
    TFormPrincipal& f = a.Inicia();
    // Same option as the conta row of the catalogue. With "A" the prices come from preco_venda,
    // which is why the tests expect 10 for G1 and 12 and 14 for G2, never 13, 15 or 18.
    f.estado.OpcaoPreco = QStringLiteral("A");
    f.estado.AtendenteLogin = 31;
    f.resize(420, 800);
    f.MudaPagina(P::Produto);
    return f;
}

// Puts a line in the order without going through the grid. The price is fixed at 10 whatever the
// product, so a G2 line that the grid rewrites is recognised by its new price.
void ItemConta(Ambiente& a, const QString& prod, int cor, const QString& tam, double quant, int autoinc,
    const QString& obs = QString())
{
    // The markers are filled by number, not by position: the observation is %6 although it stands
    // early in the text, and both uses of %4 take the quantity. An empty observation becomes an
    // unquoted null. The texts are pasted between quotes as they are, so pass them without
    // apostrophes.
    a.Sql(QStringLiteral(
        "insert into conta_itens (cod_prod, nome, observacao, quant, preco, total, codigo_cor,"
        " nome_cor, tamanho, autoinc) values ('%1', 'X', %6, %4, 10, %4 * 10, %2, 'COR', '%3', %5)")
              .arg(prod)
              .arg(cor)
              .arg(tam)
              .arg(quant)
              .arg(autoinc)
              .arg(obs.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + obs + QLatin1Char('\'')));
}

// Reads back the lines of one colour as text, one string per line, so that a test compares
// quantity, price, total, autoinc and observation in one go. A line of 2 at 10 for S30 reads "S30
// 2 x 10 = 20 #30". The order by autoinc makes the result independent of the order of writing.
QStringList Linhas(Ambiente& a, const QString& prod, int cor)
{
    QStringList r;
    Query q(a.dm.db,
        QStringLiteral("select tamanho, quant, preco, total, autoinc, observacao from conta_itens"
                       " where cod_prod = :p and codigo_cor = :c order by autoinc"));
    q.bind(QStringLiteral(":p"), prod).bind(QStringLiteral(":c"), cor);
    // Numbers placed by arg() use a decimal point and drop trailing zeros, so 1.5 stays "1.5" and
    // 10.0 reads "10", unlike the comma used on screen. When the observation is null its place is
    // empty, and trimmed() removes the space left before it.
    while (q.next())
        r << QStringLiteral("%1 %2 x %3 = %4 #%5 %6")
                 .arg(q.value(0).toString())
                 .arg(q.value(1).toDouble())
                 .arg(q.value(2).toDouble())
                 .arg(q.value(3).toDouble())
                 .arg(q.value(4).toInt())
                 .arg(q.value(5).toString())
                 .trimmed();
    return r;
}

// isVisibleTo(g) asks whether a row would show if g were shown, so the answer does not depend on
// the window itself. Pages of a stacked widget that are not current count as hidden, so open a
// colour before calling this.
int LinhasVisiveis(TFormProdutoGrade* g)
{
    int n = 0;
    for (QWidget* w : g->LayoutTam)
        n += w->isVisibleTo(g) ? 1 : 0;
    return n;
}

// Replaces the content of a box the way a user does. The keys go in one by one, so the box can
// refuse or change each of them; setText() would skip that and put in text a user could not type.
void Digita(QLineEdit* box, const QString& texto)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, texto);
}

} // namespace

// Each test builds its own Ambiente, so no order or message passes from one to the next. The usual
// path is Inicia, Abre, a click on a colour row to open its sizes, Digita into the boxes and a
// confirm, after which Linhas shows what reached the database and the colour page shows the
// summary.
class TstGrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The product has more sizes than the grid has rows: the first 30 are offered and S31 and S32
    // get no row. The first and the last box are both used, to catch an index that is off by one
    // at either end.
    void trintaDe32Tamanhos()
    {
        Ambiente a;
        TFormPrincipal& f = Inicia(a);
        TFormProdutoGrade* g = TFormProdutoGrade::Abre(f, QStringLiteral("G1"));
        QVERIFY(g);
        QCOMPARE(g->LabelProduto->text(), QStringLiteral("G1-CAMISA GRADE - R$ 10,00"));
        QVERIFY(!g->BtnCorVoltar->isVisibleTo(g));
        QCOMPARE(g->ListViewProdutoCor->count(), 2);
        // Row 0 is AZUL, colour 1, which is why the lines are read back with colour 1 further
        // down.
        g->ListViewProdutoCorItemClick(0);
        QCOMPARE(g->TabControl->currentWidget(), g->TabItemTamanho);
        QCOMPARE(LinhasVisiveis(g), 30);
        QCOMPARE(g->LblTam[29]->text(), QStringLiteral("S30"));
        // G1 is sold at the product's price, already in the title, so the column of prices per
        // size stays hidden. The G2 test checks the opposite case.
        QVERIFY(!g->LabelPrecoCaption->isVisibleTo(g));
        Digita(g->Edit[0], QStringLiteral("1"));
        Digita(g->Edit[29], QStringLiteral("2"));
        QTest::mouseClick(g->BtnTamanhoConfirmar, Qt::LeftButton);
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
        // Only filled boxes become lines: the 28 left empty write nothing. Quantities 1 and 2 at
        // 10 give 10 and 20, hence the totals of 3 pieces and R$ 30,00 below.
        QCOMPARE(Linhas(a, QStringLiteral("G1"), 1),
            QStringList({ QStringLiteral("S01 1 x 10 = 10 #1"), QStringLiteral("S30 2 x 10 = 20 #30") }));
        QCOMPARE(g->TabControl->currentWidget(), g->TabItemCor);
        QCOMPARE(
            g->FDMemTableProdutoCor.texto(0, QStringLiteral("QUANTIDADE")), QStringLiteral("1 S01 | 2 S30"));
        QVERIFY(g->ListViewProdutoCor->item(0)->text().contains(QStringLiteral("1 S01 | 2 S30")));
        QCOMPARE(g->LabelQuantidadeTotal->text(), QStringLiteral("Quant.: 3"));
        QCOMPARE(g->LabelValorTotal->text(), QStringLiteral("R$ 30,00"));

        // Closing shows the order items page, runs the caller's step and destroys the screen.
        QPointer<TFormProdutoGrade> vivo(g);
        QTest::mouseClick(g->BtnCorConfirmar, Qt::LeftButton);
        // The screen goes away after the click has returned, so the test lets the event loop run
        // until the QPointer clears. From here on g must not be used, and the page is asked of the
        // form instead.
        QTRY_VERIFY(vivo.isNull());
        QCOMPARE(a.Pagina(), int(P::Pedido));
    }

    // Confirming a colour replaces all its lines with what the boxes hold, so empty boxes mean no
    // lines. The lines of the other colour must survive: the total goes from 2 + 3 + 4 = 9 to 4.
    void confirmarVazioRemoveACor()
    {
        Ambiente a;
        TFormPrincipal& f = Inicia(a);
        ItemConta(a, QStringLiteral("G1"), 1, QStringLiteral("S01"), 2, 1);
        ItemConta(a, QStringLiteral("G1"), 1, QStringLiteral("S02"), 3, 2);
        ItemConta(a, QStringLiteral("G1"), 2, QStringLiteral("S01"), 4, 1);
        bool fechou = false;
        // The last argument is a step run when the screen closes. It captures a local by
        // reference, so the test has to wait for it before it ends.
        TFormProdutoGrade* g = TFormProdutoGrade::Abre(f, QStringLiteral("G1"), [&fechou] { fechou = true; });
        QVERIFY(g);
        QCOMPARE(
            g->FDMemTableProdutoCor.texto(0, QStringLiteral("QUANTIDADE")), QStringLiteral("2 S01 | 3 S02"));
        QCOMPARE(g->LabelQuantidadeTotal->text(), QStringLiteral("Quant.: 9"));
        g->ListViewProdutoCorItemClick(0);
        // The lines already in the order fill the boxes of their own sizes, 2 in S01 and 3 in S02.
        QCOMPARE(g->Edit[0]->text(), QStringLiteral("2"));
        QCOMPARE(g->Edit[1]->text(), QStringLiteral("3"));
        for (QLineEdit* e : g->Edit)
            e->clear();
        QTest::mouseClick(g->BtnTamanhoConfirmar, Qt::LeftButton);
        QVERIFY(Linhas(a, QStringLiteral("G1"), 1).isEmpty());
        QCOMPARE(Linhas(a, QStringLiteral("G1"), 2).size(), 1);
        QCOMPARE(g->FDMemTableProdutoCor.texto(0, QStringLiteral("QUANTIDADE")), QString());
        QCOMPARE(g->LabelQuantidadeTotal->text(), QStringLiteral("Quant.: 4"));
        QTest::mouseClick(g->BtnCorConfirmar, Qt::LeftButton);
        QTRY_VERIFY(fechou);
    }

    // The observation goes to every line of the product, prepared the same way.
    void observacaoPercentual()
    {
        Ambiente a;
        TFormPrincipal& f = Inicia(a);
        // The old observation sits on a line of colour 2 while colour 1 is the one opened. The box
        // must still show it, because the observation belongs to the product and not to a colour.
        ItemConta(a, QStringLiteral("G1"), 2, QStringLiteral("S05"), 1, 5, QStringLiteral("ANTIGA"));
        TFormProdutoGrade* g = TFormProdutoGrade::Abre(f, QStringLiteral("G1"));
        g->ListViewProdutoCorItemClick(0);
        QCOMPARE(g->EditObs->text(), QStringLiteral("ANTIGA"));
        Digita(g->EditObs, QStringLiteral("10% d'agua"));
        // With no quantity the confirm would write no line for colour 1. This one gives the
        // product lines in two colours to compare.
        Digita(g->Edit[2], QStringLiteral("1"));
        QTest::mouseClick(g->BtnTamanhoConfirmar, Qt::LeftButton);
        QCOMPARE(a.Valor(QStringLiteral("select count(distinct observacao) from conta_itens")).toInt(), 1);
        // The line of colour 2 was not opened here and still has the new text. The preparation
        // turns "%" into " PERC.", the apostrophe into a double quote and the letters into
        // capitals, so "10% d'agua" is kept as 10 PERC. D"AGUA.
        QCOMPARE(
            a.Valor(QStringLiteral("select observacao from conta_itens where codigo_cor = 2")).toString(),
            QStringLiteral("10 PERC. D\"AGUA"));
    }

    // The first column is the keys typed into an empty box, the second what the box holds
    // afterwards. A refused key is dropped alone and the following ones still count.
    void caixaDeQuantidade_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("texto");
        // Only a leading zero is refused. In the row with letters the 0 comes after the 1 and
        // stays, giving "10".
        QTest::newRow("0 into an empty box -> refused") << QStringLiteral("0") << QString();
        QTest::newRow("full stop -> decimal comma") << QStringLiteral("2.5") << QStringLiteral("2,5");
        // The second comma is lost but the 3 typed after it is taken, so the result is 1,23 and
        // not 1,2.
        QTest::newRow("second comma -> refused") << QStringLiteral("1,2,3") << QStringLiteral("1,23");
        // Cut, not rounded: 1,23456 would round to 1,235, while the box simply stops taking digits
        // after 1,234.
        QTest::newRow("four decimals -> cut to three")
            << QStringLiteral("1,23456") << QStringLiteral("1,234");
        QTest::newRow("letters -> refused") << QStringLiteral("a1b0") << QStringLiteral("10");
    }
    void caixaDeQuantidade()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, texto);
        Ambiente a;
        TFormPrincipal& f = Inicia(a);
        TFormProdutoGrade* g = TFormProdutoGrade::Abre(f, QStringLiteral("G1"));
        g->ListViewProdutoCorItemClick(0);
        Digita(g->Edit[0], digitado);
        QCOMPARE(g->Edit[0]->text(), texto);
    }

    // With estado.empenha on, a confirm checks each quantity against what is available and refuses
    // the whole colour if one size exceeds it. Size P asks 5 of 50 and passes, size M asks 4 of 3
    // and fails.
    void quantidadeAcimaDoDisponivelComReserva()
    {
        Ambiente a;
        TFormPrincipal& f = Inicia(a);
        f.estado.empenha = true;
        ItemConta(a, QStringLiteral("G2"), 1, QStringLiteral("P"), 1, 1);
        // Taken before the screen opens, to prove afterwards that a refused confirm left the order
        // as it was.
        const QStringList antes = Linhas(a, QStringLiteral("G2"), 1);
        TFormProdutoGrade* g = TFormProdutoGrade::Abre(f, QStringLiteral("G2"));
        g->ListViewProdutoCorItemClick(0);
        // The row shows the size's detalhe when it has one, but the refusal names the size by its
        // code, "tamanho M".
        QCOMPARE(g->LblTam[1]->text(), QStringLiteral("MEDIO"));
        QCOMPARE(g->LblEst[1]->text(), QStringLiteral("3"));
        Digita(g->Edit[0], QStringLiteral("5"));
        Digita(g->Edit[1], QStringLiteral("4"));
        QTest::mouseClick(g->BtnTamanhoConfirmar, Qt::LeftButton);
        QCOMPARE(a.msgs.Ultimo(),
            QStringLiteral("Solicitado 4 do tamanho M, mas só esta disponível 3. Verifique!!"));
        // Nothing is written by halves: the 5 of size P was acceptable and still did not replace
        // the old quantity of 1.
        QCOMPARE(Linhas(a, QStringLiteral("G2"), 1), antes);
        QCOMPARE(g->TabControl->currentWidget(), g->TabItemTamanho);
        // The focus goes to the box that was refused, not to the first one, so the user can
        // correct it at once.
        QCOMPARE(QApplication::focusWidget(), g->Edit[1]);

        // Without reservation the same quantity is taken.
        f.estado.empenha = false;
        // The refusal above is still recorded and would make the check for no messages fail.
        a.msgs.Limpa();
        // The boxes still hold 5 and 4 after the refusal, so a second click is enough to confirm
        // the same quantities.
        QTest::mouseClick(g->BtnTamanhoConfirmar, Qt::LeftButton);
        QVERIFY(a.msgs.registros.isEmpty());
        QCOMPARE(Linhas(a, QStringLiteral("G2"), 1).size(), 2);
    }

    // Per-size prices; a size no longer offered (no price) is not shown and its line goes.
    void corReabertaComPrecoPorTamanho()
    {
        Ambiente a;
        TFormPrincipal& f = Inicia(a);
        ItemConta(a, QStringLiteral("G2"), 1, QStringLiteral("P"), 2, 1);
        // Size G has a line in the order but no price in the catalogue, so it gets no row and no
        // box.
        ItemConta(a, QStringLiteral("G2"), 1, QStringLiteral("G"), 1, 3);
        TFormProdutoGrade* g = TFormProdutoGrade::Abre(f, QStringLiteral("G2"));
        // No price in the title, unlike G1, since each size has its own.
        QCOMPARE(g->LabelProduto->text(), QStringLiteral("G2-VESTIDO TAMANHO"));
        g->ListViewProdutoCorItemClick(0);
        QCOMPARE(LinhasVisiveis(g), 2);
        QVERIFY(g->LabelPrecoCaption->isVisibleTo(g));
        QCOMPARE(g->LblTam[0]->text(), QStringLiteral("P"));
        QCOMPARE(g->Edit[0]->text(), QStringLiteral("2"));
        QCOMPARE(g->Edit[1]->text(), QString());
        QCOMPARE(g->Preco[0]->text(), QStringLiteral("R$ 12,00"));
        QCOMPARE(g->Preco[1]->text(), QStringLiteral("R$ 14,00"));
        Digita(g->Edit[1], QStringLiteral("1,5"));
        QTest::mouseClick(g->BtnTamanhoConfirmar, Qt::LeftButton);
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
        // The confirm prices the lines again: P entered the order at 10 and comes out at 12, so 2
        // x 12 = 24, and M gives 1,5 x 14 = 21. The line of size G is gone because the colour's
        // lines are replaced by the rows shown.
        QCOMPARE(Linhas(a, QStringLiteral("G2"), 1),
            QStringList({ QStringLiteral("P 2 x 12 = 24 #1"), QStringLiteral("M 1.5 x 14 = 21 #2") }));

        // Reopening the colour again shows what was just confirmed.
        g->ListViewProdutoCorItemClick(0);
        QCOMPARE(g->Edit[0]->text(), QStringLiteral("2"));
        QCOMPARE(g->Edit[1]->text(), QStringLiteral("1,5"));
        // Going back discards what was typed since.
        Digita(g->Edit[0], QStringLiteral("9"));
        // Only the confirm writes to the order. The 9 typed above is lost, and both the lines and
        // the summary of the colour keep the 2 of size P.
        QTest::mouseClick(g->BtnTamanhoVoltar, Qt::LeftButton);
        QCOMPARE(g->TabControl->currentWidget(), g->TabItemCor);
        QCOMPARE(Linhas(a, QStringLiteral("G2"), 1).size(), 2);
        QCOMPARE(
            g->FDMemTableProdutoCor.texto(0, QStringLiteral("QUANTIDADE")), QStringLiteral("2 P | 1,5 M"));
    }

    // With reservation on, a size's availability that the database's binary sums put a hair
    // below a fraction (0,3 - 0,1 = 0,19999999999999998) still takes that fraction.
    void fracaoDisponivelComReserva_data()
    {
        // An empty message stands for a quantity that is accepted and written. Otherwise it is the
        // exact refusal, and no line may exist.
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("0,2 of 0,3 - 0,1 -> written") << "0,2"
                                                     << "";
        // The quantity exceeds the availability by 0,001, the smallest step the box takes with its
        // three decimals. The tolerance for binary sums must therefore be smaller than that.
        QTest::newRow("0,201 of 0,3 - 0,1 -> refused")
            << "0,201"
            << "Solicitado 0,201 do tamanho S01, mas só esta disponível 0,2. Verifique!!";
    }
    void fracaoDisponivelComReserva()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        Ambiente a;
        TFormPrincipal& f = Inicia(a);
        f.estado.empenha = true;
        a.Sql(QStringLiteral(
            "insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values ('G1', 1, 'S01', 0.3)"));
        // An order not yet sent holds 0,1 of the 0,3 in stock. Its header, item and colour rows
        // all go in, for the same product, colour and size.
        a.Sql(QStringLiteral("insert into pedidos (pedido_id, data, status) values (9, '2024-03-01', 'I')"));
        a.Sql(QStringLiteral("insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco,"
                             " autoinc_tam) values (9, 'G1', 'S01', 0.1, 10, 1)"));
        a.Sql(QStringLiteral("insert into pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant)"
                             " values (9, 'G1', 1, 'S01', 0.1)"));
        TFormProdutoGrade* g = TFormProdutoGrade::Abre(f, QStringLiteral("G1"));
        g->ListViewProdutoCorItemClick(0);
        // The label shows the rounded 0,2 although the difference computed in binary is slightly
        // smaller. The confirm has to agree with what the user reads here.
        QCOMPARE(g->LblEst[0]->text(), QStringLiteral("0,2"));
        Digita(g->Edit[0], digitado);
        QTest::mouseClick(g->BtnTamanhoConfirmar, Qt::LeftButton);
        // One body serves both rows: either no message and one line of 0.2 x 10 = 2, or the
        // refusal alone and no line.
        QCOMPARE(a.msgs.Textos(), mensagem.isEmpty() ? QStringList() : QStringList { mensagem });
        QCOMPARE(Linhas(a, QStringLiteral("G1"), 1),
            mensagem.isEmpty() ? QStringList { QStringLiteral("S01 0.2 x 10 = 2 #1") } : QStringList());
    }

    // A line written by the grid keeps price x quantity to 4 places, as every other line does.
    void totalDaLinhaEmQuatroCasas()
    {
        Ambiente a;
        TFormPrincipal& f = Inicia(a);
        // Set before the grid opens, because the title checked right after opening already
        // includes the interest.
        f.estado.Juros = 2.5; // 10,00 with 2,5 % interest: 10,25
        TFormProdutoGrade* g = TFormProdutoGrade::Abre(f, QStringLiteral("G1"));
        QCOMPARE(g->LabelProduto->text(), QStringLiteral("G1-CAMISA GRADE - R$ 10,25"));
        g->ListViewProdutoCorItemClick(0);
        Digita(g->Edit[0], QStringLiteral("0,5"));
        Digita(g->Edit[1], QStringLiteral("1,333"));
        QTest::mouseClick(g->BtnTamanhoConfirmar, Qt::LeftButton);
        QCOMPARE(Linhas(a, QStringLiteral("G1"), 1),
            QStringList({ QStringLiteral("S01 0.5 x 10.25 = 5.125 #1"),
                QStringLiteral("S02 1.333 x 10.25 = 13.6633 #2") })); // 13,66325
        // The total adds the lines as they were written, 5,125 + 13,6633 = 18,7883, and rounds to
        // cents only for display.
        QCOMPARE(g->LabelValorTotal->text(), QStringLiteral("R$ 18,79")); // 18,7883
    }

    // Confirm buttons act once: a second tap on a colour's "Confirmar" writes nothing more, a
    // second tap on the screen's "Confirmar" does not close it twice.
    void confirmarDuasVezes()
    {
        Ambiente a;
        TFormPrincipal& f = Inicia(a);
        int fechamentos = 0;
        TFormProdutoGrade* g
            = TFormProdutoGrade::Abre(f, QStringLiteral("G1"), [&fechamentos] { ++fechamentos; });
        g->ListViewProdutoCorItemClick(0);
        Digita(g->Edit[0], QStringLiteral("2"));
        // click() runs the button's action before returning, so the next line already finds the
        // colour confirmed and its page left.
        g->BtnTamanhoConfirmar->click();
        Digita(g->Edit[0], QStringLiteral("5")); // typed into the page just left
        // click() reaches a button whose page is no longer current, as a quick second tap would.
        // The order must keep the 2 and not take the 5.
        g->BtnTamanhoConfirmar->click();
        QCOMPARE(Linhas(a, QStringLiteral("G1"), 1), QStringList { QStringLiteral("S01 2 x 10 = 20 #1") });
        // The colour opened again is confirmed as usual.
        g->ListViewProdutoCorItemClick(0);
        // Opening the colour again lets its confirm act once more, and the 3 replaces the 2
        // instead of being added to it.
        Digita(g->Edit[0], QStringLiteral("3"));
        g->BtnTamanhoConfirmar->click();
        QCOMPARE(Linhas(a, QStringLiteral("G1"), 1), QStringList { QStringLiteral("S01 3 x 10 = 30 #1") });

        QPointer<TFormProdutoGrade> vivo(g);
        // Both clicks come before the event loop runs again, so the second one reaches a screen
        // that is closing but not yet destroyed. The caller's step must be counted once.
        g->BtnCorConfirmar->click();
        g->BtnCorConfirmar->click();
        QTRY_VERIFY(vivo.isNull());
        QCOMPARE(fechamentos, 1);
        QVERIFY(a.msgs.registros.isEmpty());
    }
};

// The macro writes a main() that creates the QApplication the widgets need and runs the slots. The
// moc file is included after it because the Q_OBJECT class is defined in a .cpp and not in a
// header.
QTEST_MAIN(TstGrade)
#include "tst_grade.moc"
