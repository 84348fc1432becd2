// Price check: reading codes (product, barcodes, composite, old scheme), prices of one product
// or per size, counter price, stock lines, the 5-second clear on the app clock, and the scanner.

#include "common/Clock.h"
#include "common/Scanner.h"
#include "lookups/PesquisaPreco.h"
#include "lookups/ui/PesquisaPreco.h"
#include "support/Ambiente.h"

#include <QFrame>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;

namespace {

// A small edition-'N' catalogue: one-price products, a product priced per size, composite and
// barcode-table codes, old codes of five characters.
void Catalogo(Ambiente& a)
{
    // Settings the code reader depends on. TAMCDANTIGO = 5 is the length of an old code, so
    // '00777AZU01' is cut to '00777' and '777' is padded to it. The '|' is accepted where a
    // composite code has '&'.
    a.Sql(QStringLiteral(
        "update configuracoes set TAMCDANTIGO = 5, LEITURA_ANTIGOS = 'S', NAO_DEIXA_VENDER_SEM_COR_TAM = 'N',"
        " CARACTER_SUBST_LEIT_COD_BARRA = '|', CARACTER_SUBST_LEIT_COD_B_TAM = ''"));
    // '1234567890123' is both the code of one product and the barcode of 321, which lets a test
    // tell which match wins. estoque_atual is 4 for 00777 and 0 for 500, yet the totals expected
    // below are 0 and 5: the total on screen follows estoque_detalhado instead.
    a.Sql(QStringLiteral(
        "insert into produtos (codigo, cod_barra, nome, unidade, estoque_atual, preco_venda, preco_venda_lj,"
        " tipo_preco, localizacao, promocao, desconto_auto, classificacao) values"
        " ('123', '7891234567895', 'CAMISETA BASICA', 'UN', 10, 25.5, 39.9, '1', 'A-12', 'N', null, 1),"
        " ('00777', null, 'BERMUDA ANTIGA', 'PC', 4, 30, 45, '1', '', 'N', null, 1),"
        " ('500', null, 'CAMISA POLO', 'UN', 0, 40, 60, '3', '', 'N', null, 1),"
        " ('900', null, 'CALCA JEANS', 'UN', 0, 80, 120, '2', '', 'S', 10, 1),"
        " ('1234567890123', '1234567890124', 'PRODUTO DE CODIGO LONGO', 'UN', 1, 5, 6, '1', '', 'N', null, "
        "1),"
        " ('321', '1234567890123', 'OUTRO COM ESSE BARRA', 'UN', 1, 7, 8, '1', '', 'N', null, 1)"));
    // Size G of 500 costs 44 and 66 here against 40 and 60 in produtos, so a test can see whether
    // the size was taken into account. Size 42 of 900 has zero prices and must stay out of the
    // size table.
    a.Sql(QStringLiteral(
        "insert into tamanho_prod (cod_prod, autoinc, tamanho, preco_venda, preco_venda_lj) values"
        " ('500', 1, 'P', 40, 60), ('500', 2, 'G', 44, 66),"
        " ('900', 1, '38', 80, 120), ('900', 2, '40', 90, 130), ('900', 3, '42', 0, 0)"));
    a.Sql(QStringLiteral(
        "insert into cores (numero, nome, cod_cor, cor_html) values (7, 'AZUL', 'AZU', '#0000FF')"));
    // Links colour 7 to product 500. When colour and size are demanded, '0007' is accepted for
    // this product and '0009' is refused, because this is its one colour.
    a.Sql(QStringLiteral("insert into cores_prod (cod_prod, cod_cor) values ('500', 7)"));
    // This barcode stands for one size and colour of 500, not just for the product, so reading it
    // must give the price of G.
    a.Sql(QStringLiteral(
        "insert into CODIGO_BARRA_PROD (COD_PROD, AUTOINC, COD_COR, CODIGO_COR, TAMANHO, COD_BARRA)"
        " values ('500', 1, 7, 'AZU', 'G', '7890000000017')"));
    // The rows of 500 add up to 2 + 3 = 5. Products 00777 and 900 have no rows here, so their
    // expected total is 0.
    a.Sql(QStringLiteral("insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values"
                         " ('500', 7, 'P', 2), ('500', 7, 'G', 3), ('123', 7, 'U', 10),"
                         " ('1234567890123', 7, 'U', 1)"));
}

// One price screen over the catalogue above. Members are destroyed in reverse order, so the screen
// goes before the environment whose main form it was built with; keep this order of declaration.
struct Tela {
    Ambiente a;
    std::unique_ptr<TPesquisaPreco> t;

    // The database is filled before Inicia, and the edition and the old-code defaults are set
    // before the screen is built, so the screen starts with complete state. A discount of 0 adds
    // no counter customer; with 10, a customer of code 0 gets DESCONTO_ITENS = 10, the value
    // DescontoItensBalcao must return.
    explicit Tela(double descontoBalcao = 0)
    {
        a.Provisiona();
        Catalogo(a);
        if (descontoBalcao > 0)
            a.Sql(QStringLiteral(
                "insert into clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro,"
                " mala_direta, DESCONTO_ITENS) values (1, 0, 'CONSUMIDOR', 'X', 'PR', 1, 'N', %1)")
                      .arg(descontoBalcao));
        a.Inicia();
        a.F().dm.BASE_DADOS = u'N';
        // Size and colour for a code that carries neither. leCodigoBarra passes the same two
        // values and expects a plain '123' to read as size U, colour 0.
        a.F().estado.VAR_TAM_ANTIGOS = QStringLiteral("U");
        a.F().estado.VAR_COR_ANTIGOS = QStringLiteral("0");
        t = std::make_unique<TPesquisaPreco>(a.F());
        t->resize(390, 844);
        t->show();
    }

    // Runs one lookup to its end. setText replaces whatever the box held, Return starts the
    // search, and the wait on timermostrapreco lets the caller check the result with plain
    // comparisons.
    void Busca(const QString& codigo)
    {
        t->EditProduto->setText(codigo);
        QTest::keyClick(t->EditProduto, Qt::Key_Return);
        QTRY_VERIFY(!t->timermostrapreco->isActive());
    }
};

} // namespace

class TstPesquisaPreco : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function and each data row, failed ones included, so a clock fixed by
    // one test can't hold time still for the next.
    void cleanup() { Clock::reset(); }

    // A scanner types the code and Enter: the lookup runs and the screen stays open.
    void enterDoLeitorBuscaSemFecharATela()
    {
        Tela t;
        t.t->EditProduto->setFocus();
        QTest::keyClicks(t.t->EditProduto, QStringLiteral("123"));
        QTest::keyClick(t.t->EditProduto, Qt::Key_Return);
        QTRY_COMPARE(t.t->dbtext1->text(), QStringLiteral("CAMISETA BASICA"));
        // Checked once the lookup has finished, so an Enter that also closed the window would show
        // here as a hidden screen or a non-zero result.
        QVERIFY(t.t->isVisible());
        QCOMPARE(t.t->result(), 0);
    }

    // atacado comes from preco_venda and varejo from preco_venda_lj, after any promotion discount
    // and with a decimal comma. porTamanho tells which panel must show: false for a single price,
    // true for the table of sizes. mensagem is compared when nome is empty.
    void buscaPreco_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome"); // empty: not found
        QTest::addColumn<QString>("atacado");
        QTest::addColumn<QString>("varejo");
        QTest::addColumn<bool>("porTamanho");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("estoque");
        QTest::newRow("código do produto -> preço único") << "123"
                                                          << "CAMISETA BASICA"
                                                          << "25,50"
                                                          << "39,90" << false << ""
                                                          << "Estoque Total->  10";
        QTest::newRow("código de barras de 13 -> o produto") << "7891234567895"
                                                             << "CAMISETA BASICA"
                                                             << "25,50"
                                                             << "39,90" << false << ""
                                                             << "Estoque Total->  10";
        // Both 1234567890123 (5 and 6) and 321 (7 and 8) match this reading. The product code
        // takes precedence over the barcode, so the prices are 5,00 and 6,00.
        QTest::newRow("código de 13 que também é barras de outro -> é o código") << "1234567890123"
                                                                                 << "PRODUTO DE CODIGO LONGO"
                                                                                 << "5,00"
                                                                                 << "6,00" << false << ""
                                                                                 << "Estoque Total->  1";
        // The barcode already names size G, so its price shows alone and the size table stays
        // hidden. The stock total still covers the whole product, 5, not the 3 pieces of G.
        QTest::newRow("tabela de códigos de barra -> preço do tamanho") << "7890000000017"
                                                                        << "CAMISA POLO"
                                                                        << "44,00"
                                                                        << "66,00" << false << ""
                                                                        << "Estoque Total->  5";
        // Product before the sign, then the size followed by blanks, then the colour number: 500,
        // G, 0007.
        QTest::newRow("composto com & -> preço do tamanho") << "500&G  0007"
                                                            << "CAMISA POLO"
                                                            << "44,00"
                                                            << "66,00" << false << ""
                                                            << "Estoque Total->  5";
        QTest::newRow("composto com # -> preço do tamanho") << "500#P  0007"
                                                            << "CAMISA POLO"
                                                            << "40,00"
                                                            << "60,00" << false << ""
                                                            << "Estoque Total->  5";
        // Ten characters with an old length of five: the lookup uses 00777 and ignores the rest
        // for the price, since this product has one price.
        QTest::newRow("código antigo longo -> primeiros cinco") << "00777AZU01"
                                                                << "BERMUDA ANTIGA"
                                                                << "30,00"
                                                                << "45,00" << false << ""
                                                                << "Estoque Total->  0";
        QTest::newRow("código antigo curto -> zeros à esquerda") << "777"
                                                                 << "BERMUDA ANTIGA"
                                                                 << "30,00"
                                                                 << "45,00" << false << ""
                                                                 << "Estoque Total->  0";
        // No size was read, so the table opens. The 10% promotion turns 80 into 72,00 and 120 into
        // 108,00.
        QTest::newRow("preço por tamanho em promoção -> tabela") << "900"
                                                                 << "CALCA JEANS"
                                                                 << "72,00"
                                                                 << "108,00" << true << ""
                                                                 << "Estoque Total->  0";
        QTest::newRow("desconhecido -> não encontrado") << "999999"
                                                        << ""
                                                        << ""
                                                        << "" << false << "Produto não encontrado."
                                                        << "";
        QTest::newRow("composto de produto desconhecido -> não encontrado")
            << "888&G  0007"
            << ""
            << ""
            << "" << false << "Produto não encontrado."
            << "";
    }

    void buscaPreco()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QFETCH(QString, mensagem);
        Tela e;
        e.Busca(codigo);
        if (nome.isEmpty()) {
            // Comparing the whole list also proves that no second message came up.
            QCOMPARE(e.a.msgs.Textos(), QStringList { mensagem });
            QVERIFY(e.t->EditProduto->text().isEmpty());
            // After a miss there is no result to wait for: the box is emptied and left enabled for
            // the next reading at once.
            QVERIFY(e.t->EditProduto->isEnabled());
            QVERIFY(e.t->LayoutPanel1->isHidden() && e.t->LayoutNotebook2->isHidden());
            return;
        }
        QVERIFY2(e.a.msgs.Textos().isEmpty(), qPrintable(e.a.msgs.Textos().join('|')));
        QCOMPARE(e.t->dbtext1->text(), nome);
        // QTEST takes the expected value from the column it names, which is why atacado, varejo,
        // porTamanho and estoque aren't fetched above.
        QTEST(e.t->DBTEXT3->text(), "atacado");
        QTEST(e.t->dbtext2->text(), "varejo");
        QTEST(e.t->LayoutNotebook2->isVisibleTo(e.t.get()), "porTamanho");
        // The two panels exclude each other: a found product shows one of them, never both or
        // neither.
        QCOMPARE(e.t->LayoutPanel1->isVisibleTo(e.t.get()), !e.t->LayoutNotebook2->isVisibleTo(e.t.get()));
        QTEST(e.t->LESTOQUE->text(), "estoque");
        // While a result is on screen the box is disabled, so a further code can't be typed over
        // it until the timer or the user clears it.
        QVERIFY2(!e.t->EditProduto->isEnabled(), "the box waits for the clear");
        QVERIFY(e.t->TimerEsperaPreco->isActive());
    }

    void precoPorTamanhoMostraTabelaEResumo()
    {
        Tela e;
        e.Busca(QStringLiteral("900"));
        // Promotion of 10%: both prices discounted; the size without price is left out.
        QCOMPARE(e.t->T[0]->text(), QStringLiteral("38"));
        // Size 38 costs 80 and 120, which gives 72,00 and 108,00 after 10%. Size 40 goes from 90
        // to 81,00 in the summary line, which lists the wholesale prices.
        QCOMPARE(e.t->P[0]->text(), QStringLiteral("72,00"));
        QCOMPARE(e.t->LP[0]->text(), QStringLiteral("108,00"));
        QCOMPARE(e.t->T[1]->text(), QStringLiteral("40"));
        QVERIFY(e.t->T[2]->text().isEmpty());
        QCOMPARE(e.t->plabel3->text(), QStringLiteral("38- 72,00   40- 81,00"));
        QVERIFY(e.t->promo1->isVisibleTo(e.t.get()));
        QCOMPARE(e.t->promo3->text(), QStringLiteral("10%"));
    }

    // Rows with exigeCorTam 'N' accept a composite code without looking for it in the catalogue:
    // 00123 and size M don't exist there and are still understood. With 'S' the colour and the
    // size must belong to the product.
    void leCodigoBarra_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("exigeCorTam");
        QTest::addColumn<bool>("entendido");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("tamanho");
        QTest::addColumn<QString>("cor");
        QTest::newRow("& -> produto, tamanho, cor") << "00123&M  0012"
                                                    << "N" << true << "00123"
                                                    << "M"
                                                    << "0012";
        QTest::newRow("substituto | no lugar de & -> o mesmo") << "00123|M  0012"
                                                               << "N" << true << "00123"
                                                               << "M"
                                                               << "0012";
        // The '#' form keeps its colours apart from the '&' form by adding 1000000: 0012 becomes
        // 1000000 + 12 = 1000012.
        QTest::newRow("# -> cor 1000000 + número") << "00123#M  0012"
                                                   << "N" << true << "00123"
                                                   << "M"
                                                   << "1000012";
        // Colour 9 isn't linked to 500, so the reader returns false and clears size and colour,
        // but it still hands back the product. A caller can go on with 500 alone.
        QTest::newRow("exige cor e tamanho, cor que o produto não tem -> perde cor e tamanho")
            << "500&G  0009"
            << "S" << false << "500"
            << ""
            << "";
        QTest::newRow("exige cor e tamanho, ambos existem -> entendido") << "500&G  0007"
                                                                         << "S" << true << "500"
                                                                         << "G"
                                                                         << "0007";
        // The ten characters split into 00777, AZU and 01. AZU is the cod_cor of colour 7, and 01
        // finds the row of tamanho_antigos that the test adds, whose second size M is used.
        QTest::newRow("antigo de 10 com tamanho antigo -> tamanho e cor") << "00777AZU01"
                                                                          << "N" << true << "00777"
                                                                          << "M"
                                                                          << "7";
        QTest::newRow("simples -> tamanho e cor antigos") << "123"
                                                          << "N" << true << "123"
                                                          << "U"
                                                          << "0";
    }

    // Tests the reader without a screen; the environment serves just for its database.
    void leCodigoBarra()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, exigeCorTam);
        Ambiente a;
        Catalogo(a);
        // Overrides the 'N' written by Catalogo, so it must run after Catalogo and before the
        // settings are loaded below.
        a.Sql(
            QStringLiteral("update configuracoes set NAO_DEIXA_VENDER_SEM_COR_TAM = '%1'").arg(exigeCorTam));
        a.Sql(QStringLiteral("insert into tamanho_antigos (cod_prod, codigo, tamanho, tamanho2) values"
                             " ('00777', 1, 'XG', 'M')")); // the product has no XG: tamanho2
        // The settings are loaded here into one value that is handed to the reader, so every
        // change to configuracoes has to come earlier.
        const ParametrosLeitura p
            = LeParametrosLeitura(a.Banco(), u'N', QStringLiteral("U"), QStringLiteral("0"));
        QString produto, cor, tamanho;
        // This call fills the three outputs that the next lines compare, so it must stay first.
        QTEST(LeCodigoBarra(a.Banco(), p, codigo, &produto, &cor, &tamanho), "entendido");
        QTEST(produto, "produto");
        QTEST(tamanho, "tamanho");
        QTEST(cor, "cor");
    }

    void precoBalcao_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("balcao"); // empty: tag hidden
        // The discount applies to the retail price: 39,90 less 10% is 35,91. From the wholesale
        // 25,50 it would be 22,95.
        QTest::newRow("varejo 39,90 com 10% -> 35,91") << "123"
                                                       << "R$: 35,91";
        // With a price per size there is no single amount to discount, so the tag stays hidden
        // even though the customer has 10%.
        QTest::newRow("preço por tamanho -> sem preço balcão") << "900"
                                                               << "";
    }

    void precoBalcao()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, balcao);
        Tela e(10);
        // Confirms that the discount was read from the customer row; otherwise a wrong tag below
        // could come from either the reading or the calculation.
        QCOMPARE(e.t->DescontoItensBalcao(), 10.0);
        e.Busca(codigo);
        QCOMPARE(e.t->desconto_itens_preco->isVisibleTo(e.t.get()), !balcao.isEmpty());
        if (!balcao.isEmpty())
            QCOMPARE(e.t->desconto_itens_preco->text(), balcao);
    }

    void limpaDepoisDeCincoSegundos()
    {
        const QDateTime t0(QDate(2026, 3, 2), QTime(10, 0));
        // Fixed before the screen exists, so the start of the wait falls exactly on t0 however
        // long the lookup takes in real time.
        Clock::setFixed(t0);
        Tela e;
        e.Busca(QStringLiteral("123"));
        QVERIFY(e.t->Mostrando());
        // One millisecond short of the limit. Calling the handler directly tests the comparison
        // without waiting for the real timer to fire.
        Clock::setFixed(t0.addMSecs(TPesquisaPreco::kEsperaMs - 1));
        e.t->TimerEsperaPrecoTimer();
        QVERIFY2(e.t->Mostrando(), "still inside the 5 seconds");
        // The limit itself counts as elapsed: the screen clears when exactly kEsperaMs has passed.
        Clock::setFixed(t0.addMSecs(TPesquisaPreco::kEsperaMs));
        QTRY_VERIFY(!e.t->Mostrando()); // the running timer sees the clock pass the limit
        QVERIFY(e.t->EditProduto->isEnabled());
        QVERIFY(e.t->EditProduto->text().isEmpty());
        QVERIFY(e.t->LESTOQUE->text().isEmpty());
        QVERIFY(!e.t->TimerEsperaPreco->isActive());
    }

    void pausaSeguraOResultadoAteContinuar()
    {
        const QDateTime t0(QDate(2026, 3, 2), QTime(10, 0));
        Clock::setFixed(t0);
        Tela e;
        e.Busca(QStringLiteral("123"));
        QTest::mouseClick(e.t->buttonpause, Qt::LeftButton);
        QVERIFY(e.t->buttoncontinua->isVisibleTo(e.t.get()));
        // Far beyond the limit, so the result would be gone if the pause didn't hold it.
        Clock::setFixed(t0.addSecs(60));
        e.t->TimerEsperaPrecoTimer();
        QVERIFY(e.t->Mostrando());
        QTest::mouseClick(e.t->buttoncontinua, Qt::LeftButton);
        // Continuing clears the screen at once and doesn't start a new wait, so no retry is needed
        // here.
        QVERIFY(!e.t->Mostrando());
        QVERIFY(e.t->EditProduto->isEnabled());
    }

    void leitorDeCodigoDeBarras()
    {
        Tela e;
        ScannerRoteiro scanner;
        e.t->DefineScanner(&scanner);
        scanner.proximaLeitura(QStringLiteral("7891234567895"));
        QTest::mouseClick(e.t->ButtonCodigoBarra, Qt::LeftButton);
        // Compared without waiting: a reading from the scanner is looked up within the click,
        // unlike a code typed with Enter.
        QCOMPARE(e.t->dbtext1->text(), QStringLiteral("CAMISETA BASICA"));
        QVERIFY(!e.t->ButtonCodigoBarra->isEnabled());
        // The scanner button is disabled while a result shows, and a click on a disabled button
        // does nothing, so the screen must be cleared before the second reading.
        e.t->Limpa();
        scanner.proximoAborto();
        QTest::mouseClick(e.t->ButtonCodigoBarra, Qt::LeftButton);
        QVERIFY(!e.t->Mostrando());
        QCOMPARE(scanner.leiturasSemRoteiro(), 0);
    }

    void estoquePorTamanho()
    {
        Tela e;
        e.Busca(QStringLiteral("500&G  0007"));
        QCOMPARE(e.t->LESTOQUE->text(), QStringLiteral("Estoque Total->  5"));
        // The sizes add up to the total above, 3 + 2 = 5. G is listed before P although P was
        // inserted first.
        QCOMPARE(e.t->LESTOQUE2->text(), QStringLiteral("Estoque Tam.->  G:3  P:2"));
    }

    void botaoDoMenuAbreAConsulta()
    {
        Ambiente a;
        a.Provisiona();
        a.Inicia();
        a.F().MudaPagina(TFormPrincipal::Menu);
        a.Clica("ButtonPesqPreco");
        // The screen is found as a child of the main form. No catalogue is loaded because the test
        // opens and closes the screen without searching.
        QTRY_VERIFY(a.F().findChild<TPesquisaPreco*>() && a.F().findChild<TPesquisaPreco*>()->isVisible());
        QVERIFY(a.msgs.Textos().isEmpty());
        a.F().findChild<TPesquisaPreco*>()->BtnProdutoVoltar->click();
        // Going back must remove the screen from the main form, not merely hide it. The retry
        // allows for a deletion that happens later in the event loop.
        QTRY_VERIFY(!a.F().findChild<TPesquisaPreco*>());
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstPesquisaPreco)
#include "tst_pesquisa_preco.moc"
