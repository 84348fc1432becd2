// Order items page: the lines view with its texts, the totals, confirm with the share question,
// the 200 ms save step and its hand-over to the order history, and cancel of a new and of a
// reopened order.

#include "FixturePedido.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaPedido.h"
#include "lookups/ui/UPesquisa_Pedido_local.h"
#include "ui/MultiDetailAppearanceU.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// A new working order with two lines of one product (a half and a quarter) and a whole one of
// another, with a colour and a size whose detail is shown instead of the size label.
void PedidoComFracoes(Ambiente& a, bool reaberto = false)
{
    a.Provisiona();
    a.Catalogo();
    a.Sql(QStringLiteral("insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda)"
                         " values ('200', 'CALCA JEANS', 'UN', 10, 88)"));
    // The two sizes differ in their detail: M has a text that replaces the label, while G below
    // has only a blank, so its label has to be used.
    a.Sql(QStringLiteral(
        "insert into tamanho_prod (cod_prod, autoinc, tamanho, detalhe) values ('200', 2, 'M', 'MEDIO')"));
    a.Sql(QStringLiteral(
        "insert into tamanho_prod (cod_prod, autoinc, tamanho, detalhe) values ('200', 3, 'G', ' ')"));
    a.PedidoEmEdicao(reaberto);
    a.Sql(QStringLiteral("update conta set data = '2026-12-15', data_entr = '2026-12-20'"));
    // The blanks around the note are deliberate input: linhasMostramMeioEQuarto expects the text
    // without them.
    InsereLinha(a, { "123", "123-CAMISETA", 0.5, 25.5, {}, {}, {}, {}, "  ENTREGAR CEDO  " });
    // Same product as the line above, again without colour or size. On saving the two are merged,
    // so these three lines become two rows in pedidos_itens and two in pedidos_cores.
    InsereLinha(a, { "123", "123-CAMISETA", 0.25, 10, {}, {}, {}, {}, {} });
    // The 2 after "M" is that size's autoinc inserted above; it links the line to the detail
    // MEDIO. The three lines add up to 12,75 + 2,50 + 176,00 = 191,25.
    InsereLinha(a, { "200", "200-CALCA JEANS", 2, 88, 7, "AZUL", "M", 2, {} });
}

// The saved order 41 that a reopened working order points at.
void PedidoSalvo41(Ambiente& a)
{
    // Id 41 must match the id that PedidoEmEdicao(true) stores. Each of the three tables gets
    // exactly one row, so one expected count, 1 or 0, serves for all of them in cancelar.
    a.Sql(QStringLiteral("insert into pedidos (pedido_id, data, cod_cli, valor, status)"
                         " values (41, '2026-12-01', 5, 50, 'I')"));
    a.Sql(QStringLiteral(
        "insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam)"
        " values (41, '123', '', 2, 25, 0)"));
    a.Sql(
        QStringLiteral("insert into pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant, autoinc_tam)"
                       " values (41, '123', 0, '', 2, 0)"));
}

qlonglong Conta(Ambiente& a, const char* tabela)
{
    // The table name is pasted into the statement because SQL cannot bind an identifier. Callers
    // pass fixed literals only.
    return a.Valor(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabela))).toLongLong();
}

// Searches below the Pedido page only. An unknown name gives null, and callers use the result
// without a check, so the name must match a label on that page.
QLabel* Rotulo(Ambiente& a, const char* nome)
{
    return a.F().TabItemPedido->findChild<QLabel*>(QString::fromLatin1(nome));
}

} // namespace

// The tests put the order in the database first and open the page with AbrePaginaPedido, which
// takes the edition letter and the user type. They then judge the result by the messages, the
// table counts and the current page.
class TstPedidoItens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linhasMostramMeioEQuarto()
    {
        Ambiente a;
        PedidoComFracoes(a);
        // A size whose detail is blank shows the size label.
        InsereLinha(a, { "200", "200-CALCA JEANS", 1, 88, 8, "PRETO", "G", 3, {} });
        // Lines must be in the database by now, as the page reads them when it opens.
        AbrePaginaPedido(a, u'S', 0);
        QStandardItemModel* m = a.F().TabItemPedido->ModeloItens;
        // Also protects the texto calls below: item() returns null for a row that does not exist,
        // and a failed comparison ends the test here.
        QCOMPARE(m->rowCount(), 4);

        auto texto = [m](int linha, int papel) { return m->item(linha)->data(papel).toString(); };
        QCOMPARE(texto(0, Qt::DisplayRole), QStringLiteral("123-CAMISETA"));
        QCOMPARE(texto(0, TMultiDetailItemAppearance::Detail1), QStringLiteral("ENTREGAR CEDO"));
        // Quantity 0.5 is written as ½, and 25,50 x 0,5 gives 12,75. A quarter gets its own sign
        // too, and a whole number such as 2 has no decimals.
        QCOMPARE(texto(0, TMultiDetailItemAppearance::Detail3), QStringLiteral("R$ 25,50 x ½ = R$ 12,75"));
        QCOMPARE(texto(1, TMultiDetailItemAppearance::Detail3), QStringLiteral("R$ 10,00 x ¼ = R$ 2,50"));
        QCOMPARE(texto(2, TMultiDetailItemAppearance::Detail3), QStringLiteral("R$ 88,00 x 2 = R$ 176,00"));
        // Colour name followed by size: the detail MEDIO is preferred to the label M. The fourth
        // line has a blank detail and falls back to G.
        QCOMPARE(texto(2, TMultiDetailItemAppearance::Detail2), QStringLiteral("AZUL MEDIO"));
        QCOMPARE(texto(3, TMultiDetailItemAppearance::Detail2), QStringLiteral("PRETO G"));
        // The item carries its conta_itens_id in this role. toqueNaLinhaAbreAQuantidade expects
        // the same id in ItemEditado after a tap.
        QCOMPARE(m->item(2)->data(Qt::UserRole + 1).toLongLong(),
            a.Valor(QStringLiteral("select conta_itens_id from conta_itens where nome_cor = 'AZUL'"))
                .toLongLong());
        // Lines without a photo show the placeholder picture.
        QVERIFY(!m->item(0)->data(Qt::DecorationRole).value<QIcon>().isNull());

        QVERIFY(!Rotulo(a, "Label7")->isVisible());
        QCOMPARE(Rotulo(a, "LabelItensPedido")->text(), QStringLiteral("4"));
        // Sum of the quantities: 0,5 + 0,25 + 2 + 1 = 3,75, whereas the label above counts the
        // lines.
        QCOMPARE(Rotulo(a, "LabelQuantidadePedido")->text(), QStringLiteral("3,75"));
        // 12,75 + 2,50 + 176,00 + 88,00 = 279,25. The hint property holds the same amount without
        // the currency sign, and the total equals the subtotal in this order.
        QCOMPARE(Rotulo(a, "LabelSubTotalPedido")->text(), QStringLiteral("R$ 279,25"));
        QCOMPARE(Rotulo(a, "LabelSubTotalPedido")->property("hint").toString(), QStringLiteral("279,25"));
        QCOMPARE(Rotulo(a, "LabelTotalPedido")->text(), QStringLiteral("R$ 279,25"));
    }

    void toqueNaLinhaAbreAQuantidade()
    {
        Ambiente a;
        PedidoComFracoes(a);
        TFormPrincipal& f = AbrePaginaPedido(a, u'N', 0);
        QListView* lista = f.TabItemPedido->ListViewPedido;
        const QModelIndex terceira = lista->model()->index(2, 0);
        // The row has to be scrolled into view first, otherwise its visualRect may lie outside the
        // viewport and the click would miss it.
        lista->scrollTo(terceira);
        // An item view receives its mouse events through the viewport, and visualRect uses
        // viewport coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(terceira).center());
        QCOMPARE(a.Pagina(), int(P::Quantidade));
        QCOMPARE(f.ItemEditado,
            a.Valor(QStringLiteral("select conta_itens_id from conta_itens where nome_cor = 'AZUL'"))
                .toInt());
    }

    void listaVaziaMostraOTextoEZeros()
    {
        Ambiente a;
        a.Provisiona();
        a.Catalogo();
        // The order exists but has no lines, so the page must show its empty text and zero totals,
        // not blank labels.
        a.PedidoEmEdicao();
        AbrePaginaPedido(a, u'S', 0);
        QCOMPARE(a.F().TabItemPedido->ModeloItens->rowCount(), 0);
        QLabel* vazio = Rotulo(a, "Label7");
        QVERIFY(vazio->isVisible());
        QCOMPARE(vazio->text(), QStringLiteral("Vazio - Clique no \"+\" para inserir Itens"));
        QCOMPARE(Rotulo(a, "LabelItensPedido")->text(), QStringLiteral("0"));
        QCOMPARE(Rotulo(a, "LabelTotalPedido")->text(), QStringLiteral("R$ 0,00"));
    }

    void confirmarSemItensAvisa()
    {
        Ambiente a;
        a.Provisiona();
        a.Catalogo();
        a.PedidoEmEdicao();
        AbrePaginaPedido(a, u'N', 1);
        a.Clica("BtnPedidoConfirmar");
        QCOMPARE(a.msgs.Textos(),
            QStringList { QStringLiteral("Adicone ao menos um item para confirmar o pedido") });
        // Longer than the 200 ms save step, so a save started in spite of the message would be
        // noticed by the counts below.
        QTest::qWait(300);
        QCOMPARE(Conta(a, "pedidos"), 0);
        QCOMPARE(Conta(a, "conta"), 1);
        QCOMPARE(a.Pagina(), int(P::Pedido));
    }

    void perguntaCompartilhar_data()
    {
        // edicao and tipoUsuario (1 representative, 0 back office) open the page, and resposta
        // answers the question. grava tells whether a save follows, and compartilhar is the value
        // then stored in the order.
        QTest::addColumn<QChar>("edicao");
        QTest::addColumn<int>("tipoUsuario");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("grava");
        QTest::addColumn<QString>("compartilhar");
        QTest::addColumn<QStringList>("depois"); // messages after the question

        QTest::newRow("representative answers Yes -> saved for sharing, history opened on it")
            << QChar(u'N') << 1 << int(Resposta::Sim) << true << QStringLiteral("S") << QStringList {};
        QTest::newRow("representative answers No -> saved with the success notice")
            << QChar(u'N') << 1 << int(Resposta::Nao) << true << QString()
            << QStringList { QStringLiteral("Pedido registrado com sucesso.\r\n") };
        QTest::newRow("back office in edition S answers Cancel -> nothing saved")
            << QChar(u'S') << 0 << int(Resposta::Cancelar) << false << QString() << QStringList {};
        QTest::newRow("back office in edition F answers No -> saved")
            << QChar(u'F') << 0 << int(Resposta::Nao) << true << QString()
            << QStringList { QStringLiteral("Pedido registrado com sucesso.\r\n") };
    }

    void perguntaCompartilhar()
    {
        QFETCH(QChar, edicao);
        QFETCH(int, tipoUsuario);
        QFETCH(int, resposta);
        QFETCH(bool, grava);
        QFETCH(QString, compartilhar);
        QFETCH(QStringList, depois);

        Ambiente a;
        PedidoComFracoes(a);
        TFormPrincipal& f = AbrePaginaPedido(a, edicao, tipoUsuario);
        // Set by hand so that the check for -1 after the save proves a reset; the client name on
        // the next line serves the same purpose.
        f.estado.CodigoCliente = 5;
        f.TabItemCliente->EditClienteNome->setText(QStringLiteral("MARIA LTDA"));
        a.msgs.Responde(Resposta(resposta));
        a.Clica("BtnPedidoConfirmar");
        QCOMPARE(a.msgs.registros.value(0).texto, QStringLiteral("Deseja compartilhar o pedido?"));
        QCOMPARE(a.msgs.registros.value(0).botoes, Botoes::SimNaoCancelar);

        if (!grava) {
            // Twice the timer's delay, so that a save wrongly started after Cancel would have run
            // before the counts are taken.
            QTest::qWait(400);
            QCOMPARE(Conta(a, "pedidos"), 0);
            QCOMPARE(Conta(a, "conta_itens"), 3);
            QCOMPARE(a.Pagina(), int(P::Pedido));
            QCOMPARE(a.msgs.registros.size(), 1);
            return;
        }
        // The save runs from the 200 ms timer, after the question has closed.
        QCOMPARE(Conta(a, "pedidos"), 0);
        // The macro keeps processing events while it polls, which is what lets the save timer
        // fire.
        QTRY_COMPARE_WITH_TIMEOUT(Conta(a, "pedidos"), 1, 2000);
        // Waited for separately, as the order row can be there before the notice. One question
        // plus depois gives 1 message after Sim and 2 after Nao.
        QTRY_COMPARE_WITH_TIMEOUT(a.msgs.registros.size(), 1 + int(depois.size()), 2000);
        QCOMPARE(a.msgs.Textos().mid(1), depois);
        QCOMPARE(Conta(a, "conta"), 0);
        QCOMPARE(Conta(a, "conta_itens"), 0);
        // Three working lines but two rows: the half and the quarter of product 123 are joined,
        // and product 200 is the other.
        QCOMPARE(Conta(a, "pedidos_itens"), 2);
        QCOMPARE(Conta(a, "pedidos_cores"), 2);
        // coalesce turns a null column into empty text, so an order saved without sharing compares
        // equal to the empty QString of its row.
        QCOMPARE(a.Valor(QStringLiteral("select coalesce(compartilhar, '') from pedidos")).toString(),
            compartilhar);
        QCOMPARE(a.Valor(QStringLiteral("select status from pedidos")).toString(), QStringLiteral("I"));
        QCOMPARE(a.Pagina(), int(P::Menu));
        // The header choices are cleared for the next order.
        QCOMPARE(f.estado.CodigoCliente, -1);
        QVERIFY(f.TabItemCliente->EditClienteNome->text().isEmpty());
        if (compartilhar != QLatin1String("S")) {
            // Gives the history screen time to open by mistake before checking that it did not.
            QTest::qWait(300);
            QVERIFY(!f.findChild<TPesquisa_Pedido_local*>());
            return;
        }
        // Saved for sharing: the order history opens straight on the receipt of that order.
        const int id = a.Valor(QStringLiteral("select pedido_id from pedidos")).toInt();
        QCOMPARE(f.estado.vpedido_id, id);
        TPesquisa_Pedido_local* h = nullptr;
        // The screen opens some time after the save, so h is looked up again at each poll until it
        // exists and is visible. The checks below depend on that pointer.
        QTRY_VERIFY_WITH_TIMEOUT((h = f.findChild<TPesquisa_Pedido_local*>()) && h->isVisible(), 3000);
        QCOMPARE(h->vpedido_id, id);
        QCOMPARE(h->TabControl1->currentWidget(), h->TabItemRecibo);
        // Asked by the question (not by the closing screen's check box): the receipt offers
        // "Voltar" to the list, as when it is opened from the list.
        QVERIFY(h->BtnVoltar->isVisible() && !h->BtnFechar->isVisible());
        QVERIFY(h->BtnCompartilhar->isVisible());
        QCOMPARE(a.msgs.Textos().mid(1), depois);
        h->reject();
        // Polled because the screen need not be destroyed yet when reject returns.
        QTRY_VERIFY(!f.findChild<TPesquisa_Pedido_local*>());
        QCOMPARE(a.Pagina(), int(P::Menu));
    }

    // A second tap while the save it started is pending asks nothing and saves nothing more.
    void toqueDuploEmConfirmar()
    {
        Ambiente a;
        PedidoComFracoes(a);
        TFormPrincipal& f = AbrePaginaPedido(a, u'N', 1);
        f.estado.CodigoCliente = 5;
        // Only one answer is prepared, as the second click must not raise a question.
        a.msgs.Responde(Resposta::Nao);
        a.Clica("BtnPedidoConfirmar");
        a.Clica("BtnPedidoConfirmar");
        QTRY_COMPARE_WITH_TIMEOUT(Conta(a, "pedidos"), 1, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(a.msgs.registros.size(), 2, 2000);
        QCOMPARE(a.msgs.Textos(),
            (QStringList { QStringLiteral("Deseja compartilhar o pedido?"),
                QStringLiteral("Pedido registrado com sucesso.\r\n") }));
        // Waits past another 200 ms step, so a second save queued by the second click would show
        // up as a further message.
        QTest::qWait(300);
        QCOMPARE(a.msgs.registros.size(), 2);
        QCOMPARE(a.Pagina(), int(P::Menu));
    }

    void gravacaoRecusadaMantemOPedido()
    {
        Ambiente a;
        PedidoComFracoes(a);
        // A line whose product and size add up to nothing stops the save before anything is written.
        InsereLinha(a, { "300", "300-MEIA", 0, 5, {}, {}, {}, {}, {} });
        AbrePaginaPedido(a, u'S', 1);
        a.msgs.Responde(Resposta::Nao);
        a.Clica("BtnPedidoConfirmar");
        QTRY_COMPARE_WITH_TIMEOUT(a.msgs.registros.size(), 2, 2000);
        // The answer Nao still leads to the save, so the refusal arrives as the second message, in
        // place of the success notice, and names the product with the zero quantity.
        QCOMPARE(a.msgs.Ultimo(),
            QStringLiteral(
                "ERRO!! Ao gravar no servidor\r\n\r\nErro, quantidade zerada do produto 300, verifique."));
        QCOMPARE(Conta(a, "pedidos"), 0);
        // The three prepared lines and the zero one are all still there, so the user can correct
        // the order and confirm again.
        QCOMPARE(Conta(a, "conta_itens"), 4);
        QCOMPARE(a.Pagina(), int(P::Pedido));
    }

    void cancelar_data()
    {
        QTest::addColumn<bool>("reaberto");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<bool>("cancela");
        // The values below are written 1LL and 0LL because QtTest requires the data to have
        // exactly the column's type.
        QTest::addColumn<qlonglong>("pedidosDepois");

        const QString comConta = QStringLiteral("Deseja CANCELAR pedido e apagar todos os itens?");
        // Order 41 is stored in this case too, but a new working order does not point at it, so
        // cancelling must leave it alone.
        QTest::newRow("new order, OK -> working order emptied, saved orders kept")
            << false << int(Resposta::Ok) << comConta << true << 1LL;
        QTest::newRow("reopened order, OK -> the saved order is deleted too")
            << true << int(Resposta::Ok) << comConta << true << 0LL;
        QTest::newRow("reopened order, Cancel -> nothing changes")
            << true << int(Resposta::Cancelar) << comConta << false << 1LL;
    }

    void cancelar()
    {
        QFETCH(bool, reaberto);
        QFETCH(int, resposta);
        QFETCH(QString, pergunta);
        QFETCH(bool, cancela);
        QFETCH(qlonglong, pedidosDepois);

        Ambiente a;
        PedidoComFracoes(a, reaberto);
        PedidoSalvo41(a);
        TFormPrincipal& f = AbrePaginaPedido(a, u'N', 0);
        // Fills the headers first; without it the later check that nome1 is empty would pass even
        // if cancelling cleared nothing.
        f.MostraClienteNosCabecalhos(QStringLiteral("12.345.678/0001-95"), QStringLiteral("MARIA LTDA"));
        a.msgs.Responde(Resposta(resposta));
        a.Clica("BtnPedidoExluir");
        QCOMPARE(a.msgs.registros.value(0).texto, pergunta);
        QCOMPARE(a.msgs.registros.value(0).botoes, Botoes::OkCancelar);
        // Checked without waiting: unlike the save, cancelling is finished when the click returns.
        QCOMPARE(Conta(a, "conta"), cancela ? 0 : 1);
        QCOMPARE(Conta(a, "conta_itens"), cancela ? 0 : 3);
        // Order 41 has one row in each of these tables, so all three counts move together: 0 when
        // the reopened order is cancelled, 1 otherwise.
        QCOMPARE(Conta(a, "pedidos"), pedidosDepois);
        QCOMPARE(Conta(a, "pedidos_itens"), pedidosDepois);
        QCOMPARE(Conta(a, "pedidos_cores"), pedidosDepois);
        if (cancela) {
            QCOMPARE(a.Pagina(), int(P::Menu));
            QVERIFY(f.TabItemPedido->nome1->text().isEmpty());
            QCOMPARE(f.TabItemPedido->ModeloItens->rowCount(), 0);
        } else {
            QCOMPARE(a.Pagina(), int(P::Pedido));
            QCOMPARE(f.TabItemPedido->ModeloItens->rowCount(), 3);
        }
    }

    void cancelarSemPedidoPerguntaPelosItens()
    {
        Ambiente a;
        a.Provisiona();
        a.Catalogo();
        // A line is stored without calling PedidoEmEdicao, so there are items but no order. The
        // question then speaks of the items only, and OK must still delete them.
        InsereLinha(a, { "123", "123-CAMISETA", 1, 25.5, {}, {}, {}, {}, {} });
        AbrePaginaPedido(a, u'N', 0);
        a.msgs.Responde(Resposta::Ok);
        a.Clica("BtnPedidoExluir");
        QCOMPARE(a.msgs.Textos().value(0), QStringLiteral("Deseja apagar todos os itens?"));
        QCOMPARE(Conta(a, "conta_itens"), 0);
    }
};

QTEST_MAIN(TstPedidoItens)
#include "tst_pedido_itens.moc"
