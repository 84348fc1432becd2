// Quantity page: quarter, half and whole steps with the fraction question, typed quantities,
// the stock check under stock reservation, a reopened line and its removal, on the real main
// screen over a small catalogue.

#include "app/ui/DadosProduto.h"
#include "common/Formatos.h"
#include "pages/ui/PaginaPedido.h"
#include "pages/ui/PaginaProduto.h"
#include "pages/ui/PaginaQuantidade.h"
#include "support/Ambiente.h"
#include "support/CatalogoPequeno.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// Each test builds its own Tela on the stack, so no test sees the order lines or queued answers of
// another. The environment is declared first and is therefore destroyed last; `f` and `q` are
// plain pointers that this struct never deletes.
struct Tela {
    Ambiente a;
    TFormPrincipal* f = nullptr;
    PaginaQuantidade* q = nullptr;

    Tela()
    {
        // The order matters: the catalogue is filled before Inicia hands back the main form, and
        // `q` can be read only once `f` is set.
        CatalogoPequeno(a);
        f = &a.Inicia();
        f->resize(420, 800);
        q = f->TabItemQuantidade;
    }
    // Searches `texto` on the product page and chooses its first entry.
    void escolhe(const QString& texto)
    {
        f->MudaPagina(P::Produto);
        f->TabItemProduto->EditProduto->setText(texto);
        // The search is run by a direct call, so the list is filled by the time the next line
        // counts its rows.
        f->PesquisaProdutos(false);
        // A failed check in this helper leaves only the helper. The calling test is marked as
        // failed but carries on with its next statement.
        QVERIFY(f->TabItemProduto->ModeloProdutos->rowCount() > 0);
        f->ListViewProdutoItemClick(0);
        QCOMPARE(a.Pagina(), int(P::Quantidade));
    }
    // The label holds fractions as single characters, so tests compare with "¼" or "½" and not
    // with 0,25 or 0,5.
    QString rotulo() const { return q->LabelQuantidade->text(); }
    // A line of the working order, as the grid or this page would have written it.
    int linha(const QString& produto, double quant, const QString& obs = QString())
    {
        // Name and price come from the product's own row, and `:q` serves both the quantity and
        // the total: 0.25 of a product at 25.50 gives a total of 6.375. A code that is not in
        // produtos inserts nothing, and the id returned below would then belong to an earlier
        // line.
        Query i(a.Banco(),
            QStringLiteral(
                "insert into conta_itens (cod_prod, nome, observacao, quant, preco, total, codigo_cor,"
                " nome_cor, tamanho) select codigo, codigo || '-' || nome, :o, :q, preco_venda,"
                " preco_venda * :q, 1, 'SEM COR', 'UN' from produtos where codigo = :p"));
        i.bind(QStringLiteral("o"), obs).bind(QStringLiteral("q"), quant).bind(QStringLiteral("p"), produto);
        // A failed insert only prints a warning; the test goes on and fails later at its own
        // checks.
        if (!i.exec())
            qWarning("%s", qPrintable(i.error()));
        // The highest id is taken as the line just written, which holds while ids grow with each
        // insert.
        return a.Valor(QStringLiteral("select max(conta_itens_id) from conta_itens")).toInt();
    }
    // Switches to the typed quantity and types `texto`.
    void digita(const QString& texto)
    {
        // Tapping the label is what brings up the edit box, so this has to come before any typing.
        QTest::mouseClick(q->LabelQuantidade, Qt::LeftButton);
        // The box may already hold a quantity. With everything selected, the first key replaces
        // it; otherwise the digits would be added to the old ones.
        q->EditQuantidade->selectAll();
        QTest::keyClicks(q->EditQuantidade, texto);
    }
    // A saved order, not yet taken by the back office, holding `quant` of the product.
    void pedidoSalvo(const QString& produto, double quant)
    {
        a.Sql(QStringLiteral("insert into pedidos (data, status) values ('2024-03-01', 'I')"));
        // The item and colour rows below need the id of the order just inserted, so it is read
        // back before anything else is written.
        const QString id = a.Valor(QStringLiteral("select max(pedido_id) from pedidos")).toString();
        // The two-argument `arg` fills %1 and %2 in a single pass, and the next `arg` then fills
        // the remaining %3.
        a.Sql(QStringLiteral("insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco,"
                             " autoinc_tam) values (%1, '%2', 'UN', %3, 1, 1)")
                  .arg(id, produto)
                  .arg(quant));
        // The colour row repeats the quantity of the item row for the same order, product and
        // size. Keep the two equal when changing this helper.
        a.Sql(QStringLiteral("insert into pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant)"
                             " values (%1, '%2', 1, 'UN', %3)")
                  .arg(id, produto)
                  .arg(quant));
    }
    // The query filters by product only and has no order, so use it where the product has a single
    // line; tests with several lines select by conta_itens_id instead.
    double quantGravada(const QString& produto)
    {
        return a.Valor(QStringLiteral("select quant from conta_itens where cod_prod = '%1'").arg(produto))
            .toDouble();
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot with a twin ending in `_data` runs once for
// every row the twin adds, and QFETCH reads the columns by name, so names and types must agree in
// both.
class TstQuantidade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passosAcimaDeUmQuarto()
    {
        Tela t;
        // The inner call writes the line first and its id is then opened, so the page starts from
        // a stored quarter instead of the 1 that a newly chosen product gets.
        t.f->AbreItemNaQuantidade(t.linha(QStringLiteral("123"), 0.25));
        QCOMPARE(t.rotulo(), QStringLiteral("¼"));
        QStringList vistos;
        for (int i = 0; i < 3; ++i) {
            t.a.Clica("SpeedButtonMais");
            vistos << t.rotulo();
        }
        // Going up, the steps are ¼ to ½ to 1, and from 1 on a whole unit is added each time.
        QCOMPARE(vistos, (QStringList { QStringLiteral("½"), QStringLiteral("1"), QStringLiteral("2") }));
        // Only going below a whole number needs the user's consent; stepping up from a fraction
        // asks nothing.
        QVERIFY(t.a.msgs.registros.isEmpty());
    }

    void perguntaDeFracaoUmaVez_data()
    {
        QTest::addColumn<bool>("aceita");
        QTest::addColumn<QStringList>("rotulos");
        QTest::addColumn<int>("perguntas");
        // Once accepted, the fraction mode is remembered, so ½ to ¼ needs no new question. The
        // third tap shows that ¼ is the lowest step.
        QTest::newRow("OK -> 1, ½, ¼, ¼ with one question") << true << QStringList { "½", "¼", "¼" } << 1;
        // A refusal changes nothing, so each of the three taps starts again from 1 and asks again.
        QTest::newRow("Cancel -> stays 1 and asks again each time")
            << false << QStringList { "1", "1", "1" } << 3;
    }
    void perguntaDeFracaoUmaVez()
    {
        QFETCH(bool, aceita);
        QFETCH(QStringList, rotulos);
        QFETCH(int, perguntas);
        Tela t;
        t.escolhe(QStringLiteral("123"));
        QCOMPARE(t.rotulo(), QStringLiteral("1"));
        // Three answers are queued in both rows, although the accepting row uses one. An extra
        // question would thus still get an answer and show up in the count below.
        for (int i = 0; i < 3; ++i)
            t.a.msgs.Responde(aceita ? Resposta::Ok : Resposta::Cancelar);
        QStringList vistos;
        for (int i = 0; i < 3; ++i) {
            t.a.Clica("SpeedButtonMenos");
            vistos << t.rotulo();
        }
        QCOMPARE(vistos, rotulos);
        // Comparing the number of recorded messages catches a repeated question even when the
        // labels come out right.
        QCOMPARE(t.a.msgs.registros.size(), perguntas);
        for (const auto& r : t.a.msgs.registros)
            QCOMPARE(r.texto, QStringLiteral("Deseja fracionar a quantidade?"));
        t.a.Clica("BtnQuantidadeConfirmar");
        // The label is only text, so the stored number is checked too: ¼ must be saved as 0.25,
        // and a refused fraction as 1.
        QCOMPARE(t.quantGravada(QStringLiteral("123")), aceita ? 0.25 : 1.0);
    }

    void subirDeUmInteiroLimpaOModoFracao()
    {
        Tela t;
        t.escolhe(QStringLiteral("123"));
        // One answer is enough for both taps below, because the second starts from ½ with the
        // fraction mode already on.
        t.a.msgs.Responde(Resposta::Ok);
        t.a.Clica("SpeedButtonMenos"); // asks once: 1 -> ½
        t.a.Clica("SpeedButtonMenos"); // ½ -> ¼, no question
        QStringList vistos;
        // The closing step down goes from 2 to 1. Both are whole numbers, so it asks nothing even
        // though the mode has been cleared.
        for (const char* botao :
            { "SpeedButtonMais", "SpeedButtonMais", "SpeedButtonMais", "SpeedButtonMenos" }) {
            t.a.Clica(botao);
            vistos << t.rotulo();
        }
        // ¼ -> ½ -> 1 keep the fraction mode; 1 -> 2 is a step up from a whole number and clears it.
        QCOMPARE(vistos, (QStringList { "½", "1", "2", "1" }));
        QCOMPARE(t.a.msgs.registros.size(), 1);
        // Back at 1 with the mode cleared, the next step down has to ask again. That makes two
        // questions in all and ends at ½.
        t.a.msgs.Responde(Resposta::Ok);
        t.a.Clica("SpeedButtonMenos");
        QCOMPARE(t.a.msgs.registros.size(), 2);
        QCOMPARE(t.a.msgs.registros.last().texto, QStringLiteral("Deseja fracionar a quantidade?"));
        QCOMPARE(t.rotulo(), QStringLiteral("½"));
    }

    void quartoConfirmado()
    {
        Tela t;
        t.escolhe(QStringLiteral("123"));
        t.a.msgs.Responde(Resposta::Ok);
        t.a.Clica("SpeedButtonMenos");
        t.a.Clica("SpeedButtonMenos");
        t.a.Clica("BtnQuantidadeConfirmar");
        QCOMPARE(t.quantGravada(QStringLiteral("123")), 0.25);
        // 25,50 x ¼ is 6,375: the line keeps it; only the text rounds it to the cent.
        QCOMPARE(t.a.Valor(QStringLiteral("select total from conta_itens")).toDouble(), 6.375);
        QCOMPARE(t.a.Pagina(), int(P::Pedido));
        // The row's text rounds 6,375 up to 6,38 and shows the quantity as the fraction character,
        // while the database keeps the unrounded total.
        QCOMPARE(
            t.f->TabItemPedido->ModeloItens->item(0)->data(TMultiDetailItemAppearance::Detail3).toString(),
            QStringLiteral("R$ 25,50 x ¼ = R$ 6,38"));
    }

    // A second tap on "Confirmar" (or one that arrives while the page changes) adds nothing;
    // the next product chosen is confirmed as usual.
    void confirmarDuasVezesGravaUmaLinha()
    {
        Tela t;
        t.escolhe(QStringLiteral("123"));
        // The button is clicked directly, twice in a row. QAbstractButton::click also acts on a
        // hidden button, so the second click can reach the handler after the page has changed.
        t.q->BtnQuantidadeConfirmar->click();
        t.q->BtnQuantidadeConfirmar->click();
        QCOMPARE(t.a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(), 1);
        // The extra click is dropped silently: there is no second line and no message either.
        QVERIFY(t.a.msgs.registros.isEmpty());
        // Choosing another product must make the confirm button work again; a block that stayed on
        // would leave the count at 1.
        t.escolhe(QStringLiteral("700"));
        t.a.Clica("BtnQuantidadeConfirmar");
        QCOMPARE(t.a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(), 2);
    }

    // With stock reservation on, a fraction that is available is taken although the database's
    // binary sums put the availability a hair below it (0,3 - 0,1 = 0,19999999999999998).
    void fracaoDisponivelComReserva_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("0,2 of 0,3 - 0,1 -> added") << "0,2"
                                                   << "";
        // This is one thousandth above the 0,2 available, the smallest excess that three decimals
        // can express. The tolerance for binary sums must therefore stay below 0,001.
        QTest::newRow("0,201 of 0,3 - 0,1 -> refused")
            << "0,201"
            << "Solicitado 0,201, mas só esta disponível 0,2. Verifique!!";
    }
    void fracaoDisponivelComReserva()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        Tela t;
        // The reservation flag is set before the product is chosen, so it is already on for
        // everything the page does with that product.
        t.f->estado.empenha = true;
        t.a.Sql(QStringLiteral("update produtos set estoque_atual = 0.3 where codigo = '700'"));
        // 0.3 in stock less 0.1 held by this order leaves the 0,2 that both rows are measured
        // against.
        t.pedidoSalvo(QStringLiteral("700"), 0.1);
        t.escolhe(QStringLiteral("700"));
        t.digita(digitado);
        t.a.Clica("BtnQuantidadeConfirmar");
        QCOMPARE(t.a.msgs.Textos(), mensagem.isEmpty() ? QStringList() : QStringList { mensagem });
        // A refusal has to leave the order empty, not just show its message.
        QCOMPARE(t.a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(),
            mensagem.isEmpty() ? 1 : 0);
    }

    // Changing a line of the order being edited with reservation on: its own quantity is
    // available again, the product's other lines are not.
    void linhaEditadaComReserva_data()
    {
        QTest::addColumn<double>("estoque"); // estoque_detalhado of the size
        QTest::addColumn<double>("salvo"); // held by a saved order not yet sent
        QTest::addColumn<double>("linha"); // the line reopened
        QTest::addColumn<double>("outra"); // another line of the product (0: none)
        QTest::addColumn<QString>("disponivel"); // shown on the page
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        // The 3 of the reopened line are not counted against it, but the 1 of the other line is: 4
        // - 1 = 3 available.
        QTest::newRow("4 in stock, lines 3 and 1, 3 -> 3 available, kept")
            << 4.0 << 0.0 << 3.0 << 1.0 << "3 UN"
            << "3"
            << "";
        QTest::newRow("4 in stock, lines 3 and 1, 4 -> refused")
            << 4.0 << 0.0 << 3.0 << 1.0 << "3 UN"
            << "4"
            << "Solicitado 4, mas só esta disponível 3. Verifique!!";
        // With no other line the whole stock is free to the reopened one, so raising it from 3 to
        // 4 just fits.
        QTest::newRow("4 in stock, line 3 alone, 4 -> taken") << 4.0 << 0.0 << 3.0 << 0.0 << "4 UN"
                                                              << "4"
                                                              << "";
        // The saved order takes 0,1 and the line's own 0,1 is given back: 0,3 - 0,1 = 0,2, which
        // is exactly what is asked for.
        QTest::newRow("0,3 in stock, 0,1 saved, line 0,1, 0,2 -> taken")
            << 0.3 << 0.1 << 0.1 << 0.0 << "0,2 UN"
            << "0,2"
            << "";
    }
    void linhaEditadaComReserva()
    {
        QFETCH(double, estoque);
        QFETCH(double, salvo);
        QFETCH(double, linha);
        QFETCH(double, outra);
        QFETCH(QString, disponivel);
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        Tela t;
        t.f->estado.empenha = true;
        t.a.Sql(
            QStringLiteral("update estoque_detalhado set quant = %1 where cod_prod = '800'").arg(estoque));
        // Zero stands for "no such row", so no order or line with quantity zero is created.
        if (salvo > 0)
            t.pedidoSalvo(QStringLiteral("800"), salvo);
        const int id = t.linha(QStringLiteral("800"), linha);
        if (outra > 0)
            t.linha(QStringLiteral("800"), outra);
        t.f->AbreItemNaQuantidade(id);
        // Only the start of the details text is compared, since more may follow the available
        // quantity.
        QVERIFY2(t.q->LabelDetalhes->text().startsWith(disponivel), qPrintable(t.q->LabelDetalhes->text()));
        t.digita(digitado);
        t.a.Clica("BtnQuantidadeConfirmar");
        QCOMPARE(t.a.msgs.Textos(), mensagem.isEmpty() ? QStringList() : QStringList { mensagem });
        // A refused change must leave the line with its old quantity. An accepted one is expected
        // to hold the typed text read as a number, for example "0,2" as 0.2.
        double esperada = linha;
        if (mensagem.isEmpty())
            LeQuantidade(digitado, &esperada);
        // The line is selected by id because the product may have a second line in this test.
        QCOMPARE(t.a.Valor(QStringLiteral("select quant from conta_itens where conta_itens_id = %1").arg(id))
                     .toDouble(),
            esperada);
        QCOMPARE(t.a.Pagina(), mensagem.isEmpty() ? int(P::Pedido) : int(P::Quantidade));
    }

    void quantidadeDigitada_data()
    {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<double>("gravada");
        QTest::newRow("2,5 -> 2.5") << "2,5"
                                    << "2,5" << 2.5;
        QTest::newRow("2.5 -> full stop becomes comma, 2.5") << "2.5"
                                                             << "2,5" << 2.5;
        // Only the second comma is refused; the digit after it still goes in, so the keys 2,5,1
        // leave 2,51 in the box.
        QTest::newRow("2,5,1 -> second comma refused, 2.51") << "2,5,1"
                                                             << "2,51" << 2.51;
        // The box keeps everything typed and the cut happens on confirming. It is a cut and not a
        // rounding: 1,23456 is stored as 1.234, where rounding would give 1.235.
        QTest::newRow("1,23456 -> three decimals kept, 1.234") << "1,23456"
                                                               << "1,23456" << 1.234;
        QTest::newRow("letters -> refused, 12") << "1a2"
                                                << "12" << 12.0;
    }
    void quantidadeDigitada()
    {
        QFETCH(QString, teclas);
        QFETCH(QString, caixa);
        QFETCH(double, gravada);
        Tela t;
        t.escolhe(QStringLiteral("123"));
        QTest::mouseClick(t.q->LabelQuantidade, Qt::LeftButton);
        // The tap swaps the controls: the edit box and its caption appear while the label and both
        // step buttons go, so only one way of entering the quantity is on screen.
        QVERIFY(t.q->EditQuantidade->isVisible());
        QVERIFY(t.q->LabelCaptionQuantidade->isVisible());
        QVERIFY(!t.q->LabelQuantidade->isVisible());
        QVERIFY(!t.q->SpeedButtonMais->isVisible() && !t.q->SpeedButtonMenos->isVisible());
        // Focus has to move to the box by itself, so that typing can start without a second tap.
        QVERIFY(t.q->EditQuantidade->hasFocus());
        t.q->EditQuantidade->selectAll();
        // The keys arrive one at a time, so the filter sees each character as it would from a
        // keyboard; setting the text in one go would not test that.
        QTest::keyClicks(t.q->EditQuantidade, teclas);
        QCOMPARE(t.q->EditQuantidade->text(), caixa);
        // The note is stored in capitals and with its apostrophe turned into a double quote:
        // d'agua becomes D"AGUA.
        QTest::keyClicks(t.q->EditObservacao, QStringLiteral("d'agua"));
        t.a.Clica("BtnQuantidadeConfirmar");
        QCOMPARE(t.a.Pagina(), int(P::Pedido));
        QCOMPARE(t.quantGravada(QStringLiteral("123")), gravada);
        QCOMPARE(t.a.Valor(QStringLiteral("select observacao from conta_itens")).toString(),
            QStringLiteral("D\"AGUA"));
    }

    void quantidadeDigitadaInvalida_data()
    {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("0 -> invalid with the text") << "0"
                                                    << "0 Quantidade inválida, informe novamente";
        // The message shows three decimals, so 0,0001 appears as 0,000. With an empty box, as in
        // the next row, there is no number before the message.
        QTest::newRow("0,0001 -> below 0.0005, invalid") << "0,0001"
                                                         << "0,000 Quantidade inválida, informe novamente";
        QTest::newRow("empty -> invalid") << ""
                                          << "Quantidade inválida, informe novamente";
    }
    void quantidadeDigitadaInvalida()
    {
        QFETCH(QString, teclas);
        QFETCH(QString, mensagem);
        Tela t;
        t.escolhe(QStringLiteral("123"));
        QTest::mouseClick(t.q->LabelQuantidade, Qt::LeftButton);
        // The box is cleared and not just selected, because the empty row sends no keys and a
        // selected old value would remain.
        t.q->EditQuantidade->clear();
        QTest::keyClicks(t.q->EditQuantidade, teclas);
        t.a.Clica("BtnQuantidadeConfirmar");
        QCOMPARE(t.a.msgs.Textos(), QStringList { mensagem });
        // After an invalid quantity the page stays open for another try and nothing has been
        // written.
        QCOMPARE(t.a.Pagina(), int(P::Quantidade));
        QCOMPARE(t.a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(), 0);
    }

    void estoqueComReserva_data()
    {
        QTest::addColumn<bool>("reserva");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("reservation on, 5 of 4 -> message, nothing added")
            << true << "5"
            << "Solicitado 5, mas só esta disponível 4. Verifique!!";
        QTest::newRow("reservation on, 4 of 4 -> added") << true << "4"
                                                         << "";
        // The same request that is refused with reservation on goes through with it off: 5 are
        // taken although 4 are in stock.
        QTest::newRow("reservation off, 5 of 4 -> added, no check") << false << "5"
                                                                    << "";
    }
    void estoqueComReserva()
    {
        QFETCH(bool, reserva);
        QFETCH(QString, pedido);
        QFETCH(QString, mensagem);
        Tela t;
        t.f->estado.empenha = reserva;
        // The search text carries the quantity in front of the code, so "5*800" opens product 800
        // with 5 already on the label.
        t.escolhe(pedido + QStringLiteral("*800")); // GRAVATA LISA, 4 in stock
        // The available quantity is shown with reservation on or off; only the check on confirming
        // depends on the flag.
        QVERIFY(t.q->LabelDetalhes->text().startsWith(QStringLiteral("4 UN")));
        QCOMPARE(t.rotulo(), pedido);
        t.a.Clica("BtnQuantidadeConfirmar");
        if (mensagem.isEmpty()) {
            QVERIFY(t.a.msgs.registros.isEmpty());
            QCOMPARE(t.quantGravada(QStringLiteral("800")), pedido.toDouble());
        } else {
            QCOMPARE(t.a.msgs.Textos(), QStringList { mensagem });
            QCOMPARE(t.a.Pagina(), int(P::Quantidade));
            QCOMPARE(t.a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(), 0);
        }
    }

    void linhaReabertaComMeio()
    {
        Tela t;
        const int id = t.linha(QStringLiteral("123"), 0.5, QStringLiteral("ENTREGAR CEDO"));
        t.f->AbreItemNaQuantidade(id);
        QCOMPARE(t.a.Pagina(), int(P::Quantidade));
        // A stored 0.5 comes back as a fraction the step buttons can handle, so the page opens
        // with the label and buttons and not with the edit box.
        QCOMPARE(t.rotulo(), QStringLiteral("½"));
        QVERIFY(t.q->LabelQuantidade->isVisible());
        QVERIFY(t.q->SpeedButtonMais->isVisible() && t.q->SpeedButtonMenos->isVisible());
        QVERIFY(!t.q->EditQuantidade->isVisible());
        QVERIFY(t.q->BtnQuantidadeExcluir->isVisible());
        QCOMPARE(t.q->EditObservacao->text(), QStringLiteral("ENTREGAR CEDO"));
        QCOMPARE(t.q->LabelProduto->text(), QStringLiteral("123-CAMISETA M12 - SEM COR - UN"));
        // Its own half counts as available again: 10 in stock.
        QVERIFY(t.q->LabelDetalhes->text().startsWith(QStringLiteral("10 UN")));
        QCOMPARE(t.f->estado.Codigo_Produto_Foto, QStringLiteral("123"));
        // Two steps up lead from ½ to 1 and then to 2, so the saved total must be 2 x 25,50 = 51.
        t.a.Clica("SpeedButtonMais");
        t.a.Clica("SpeedButtonMais");
        t.a.Clica("BtnQuantidadeConfirmar");
        QCOMPARE(t.a.Pagina(), int(P::Pedido));
        QCOMPARE(t.quantGravada(QStringLiteral("123")), 2.0);
        QCOMPARE(t.a.Valor(QStringLiteral("select total from conta_itens")).toDouble(), 51.0);
        // Confirming a reopened line updates it in place; a count of 2 would mean it was added
        // again.
        QCOMPARE(t.a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(), 1);
        // Zero means that no line is being edited. Once it is back to zero the delete button must
        // be hidden too, as there is nothing left for it to delete.
        QCOMPARE(t.f->ItemEditado, 0);
        QVERIFY(!t.q->BtnQuantidadeExcluir->isVisible());
    }

    void excluirLinha_data()
    {
        QTest::addColumn<bool>("confirma");
        QTest::newRow("OK -> line deleted, order items page") << true;
        QTest::newRow("Cancel -> line kept, stays") << false;
    }
    void excluirLinha()
    {
        QFETCH(bool, confirma);
        Tela t;
        // A line of another product is there to show that the deletion touches only the opened
        // line.
        const int outra = t.linha(QStringLiteral("800"), 1);
        const int id = t.linha(QStringLiteral("123"), 3);
        t.f->AbreItemNaQuantidade(id);
        // The question is asked while the click is being handled, so the answer has to be queued
        // beforehand.
        t.a.msgs.Responde(confirma ? Resposta::Ok : Resposta::Cancelar);
        t.a.Clica("BtnQuantidadeExcluir");
        QCOMPARE(t.a.msgs.Textos(), QStringList { QStringLiteral("Deseja excluir este item?") });
        QCOMPARE(
            t.a.Valor(QStringLiteral("select count(*) from conta_itens where conta_itens_id = %1").arg(id))
                .toInt(),
            confirma ? 0 : 1);
        QCOMPARE(
            t.a.Valor(QStringLiteral("select count(*) from conta_itens where conta_itens_id = %1").arg(outra))
                .toInt(),
            1);
        QCOMPARE(t.a.Pagina(), confirma ? int(P::Pedido) : int(P::Quantidade));
        // After a refusal the same line is still being edited, so it can be changed or deleted
        // later; after a deletion no id may be left pointing to it.
        QCOMPARE(t.f->ItemEditado, confirma ? 0 : id);
    }

    void observacaoNoLimite()
    {
        Tela t;
        t.escolhe(QStringLiteral("123"));
        // 49 characters raise no message. The next key makes 50, which is accepted and brings the
        // warning, so the limit is announced on reaching it.
        QTest::keyClicks(t.q->EditObservacao, QString(49, QLatin1Char('A')));
        QVERIFY(t.a.msgs.registros.isEmpty());
        QTest::keyClicks(t.q->EditObservacao, QStringLiteral("B"));
        QCOMPARE(
            t.a.msgs.Textos(), QStringList { QStringLiteral("Observação com tamanho máximo permitido.") });
        QCOMPARE(t.q->EditObservacao->text().size(), 50);
    }
};

// The macro supplies `main` with a QApplication. The moc include must stay after the class,
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TstQuantidade)
#include "tst_quantidade.moc"
