// Product page: the search with its quantity prefix, Enter on an exact code, paging as the list
// scrolls, the choice of a product (plain, grid, faulty), barcode readings and thumbnails, on
// the real main screen over a small catalogue.

#include "app/ui/DadosProduto.h"
#include "order/FilaFotos.h"
#include "order/ui/uProdutoGrade.h"
#include "pages/ui/DialogoLeitura.h"
#include "pages/ui/PaginaPedido.h"
#include "pages/ui/PaginaProduto.h"
#include "pages/ui/PaginaQuantidade.h"
#include "support/Ambiente.h"
#include "support/CatalogoPequeno.h"
#include "support/HttpServidorTeste.h"
#include "support/JpegsTeste.h"
#include "ui/AvisoVazio.h"
#include "ui/Fotos.h"
#include "ui/uComponentes.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// The main screen opened on the product page, with shortcuts for typing a search and reading its
// list.
struct Tela {
    Ambiente a;
    // Borrowed from the environment: Inicia returns a reference, so this pointer is valid as long
    // as the environment lives and must not be deleted.
    TFormPrincipal* f = nullptr;

    explicit Tela(bool fotos = false)
    {
        CatalogoPequeno(a);
        // Written before Inicia so that the main screen starts with the photo setting already in
        // the database.
        a.Sql(QStringLiteral("update configuracoes set exibe_foto_produto = %1").arg(fotos ? 1 : 0));
        f = &a.Inicia();
        f->resize(420, 800);
        f->MudaPagina(P::Produto);
        // Lets pending layout and show events run, so that visibility checks and clicks by
        // position work on a settled page.
        QApplication::processEvents();
    }
    QLineEdit* busca() const { return f->TabItemProduto->EditProduto; }
    QStandardItemModel* lista() const { return f->TabItemProduto->ModeloProdutos; }
    // Types like a user and waits for the debounced search to have run.
    bool pesquisa(const QString& texto)
    {
        // The old text goes first, so several searches can follow each other in one test. Real key
        // clicks are used because they take the same path as a user's typing.
        busca()->clear();
        busca()->setFocus();
        QTest::keyClicks(busca(), texto);
        // False here means that the typing armed no search, which a plain wait for an inactive
        // timer would mistake for a finished one.
        if (!f->TimerPesquisa->isActive())
            return false;
        // Gives up after 3 seconds and returns false, so callers wrap the call in QVERIFY.
        return QTest::qWaitFor([&] { return !f->TimerPesquisa->isActive(); }, 3000);
    }
    // An empty list gives an empty string, so a comparison fails with a readable message instead
    // of using a null item.
    QString primeira() const { return lista()->rowCount() ? lista()->item(0)->text() : QString(); }
};

} // namespace

class TstProduto : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The part before '*' is the quantity and the part after it is the search text. rotulo is what
    // the quantity page shows, gravada what reaches conta_itens. Zero and unreadable quantities
    // both become 1.
    void prefixoDeQuantidade_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<double>("gravada");
        QTest::newRow("3*123 -> searches 123, quantity 3") << "3*123"
                                                           << "3" << 3.0;
        QTest::newRow("0*123 -> quantity 1") << "0*123"
                                             << "1" << 1.0;
        QTest::newRow("x*123 -> unreadable quantity is 1") << "x*123"
                                                           << "1" << 1.0;
        QTest::newRow("123 without prefix -> quantity 1") << "123"
                                                          << "1" << 1.0;
    }
    void prefixoDeQuantidade()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, rotulo);
        QFETCH(double, gravada);
        Tela t;
        QVERIFY(t.pesquisa(digitado));
        QCOMPARE(t.primeira(), QStringLiteral("123-CAMISETA M12"));
        QListView* lv = t.f->TabItemProduto->ListViewProduto;
        // Item views receive mouse events on their viewport, so the click goes there, at the
        // centre of the first row.
        QTest::mouseClick(
            lv->viewport(), Qt::LeftButton, {}, lv->visualRect(t.lista()->index(0, 0)).center());
        QCOMPARE(t.a.Pagina(), int(P::Quantidade));
        QCOMPARE(t.f->TabItemQuantidade->LabelQuantidade->text(), rotulo);
        QVERIFY(t.f->TabItemQuantidade->LabelQuantidade->isVisible());
        t.a.Clica("BtnQuantidadeConfirmar");
        QCOMPARE(t.a.Pagina(), int(P::Pedido));
        // Follows the quantity through to the order line: '3*123' must store quant 3 and a total
        // of 25.5 * 3 = 76.5, while '0*123' stores 1 and 25.5.
        QCOMPARE(t.a.Valor(QStringLiteral("select quant from conta_itens where cod_prod = '123'")).toDouble(),
            gravada);
        QCOMPARE(t.a.Valor(QStringLiteral("select total from conta_itens where cod_prod = '123'")).toDouble(),
            25.5 * gravada);
        QVERIFY(t.a.msgs.registros.isEmpty());
    }

    void prefixoFracionadoAbreCaixaDigitada()
    {
        Tela t;
        QVERIFY(t.pesquisa(QStringLiteral("2,5*123")));
        // Calls the click handler with row 0 directly; the real mouse click is covered by
        // prefixoDeQuantidade.
        t.f->ListViewProdutoItemClick(0);
        QCOMPARE(t.a.Pagina(), int(P::Quantidade));
        // A whole quantity shows in the label, but 2,5 opens the box to type in, so exactly one of
        // the two may be visible.
        QVERIFY(t.f->TabItemQuantidade->EditQuantidade->isVisible());
        QVERIFY(!t.f->TabItemQuantidade->LabelQuantidade->isVisible());
        QCOMPARE(t.f->TabItemQuantidade->EditQuantidade->text(), QStringLiteral("2,5"));
    }

    void enterNoCodigo_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<int>("pagina");
        // Both rows find 123-CAMISETA M12 first. Enter takes it for '123' because the code matches
        // in full; '12' is just its beginning, so choosing it would put a product on the order
        // that nobody asked for.
        QTest::newRow("123, first entry 123-... -> chosen") << "123" << int(P::Quantidade);
        QTest::newRow("12, first entry 123-... -> nothing chosen") << "12" << int(P::Produto);
    }
    void enterNoCodigo()
    {
        QFETCH(QString, digitado);
        QFETCH(int, pagina);
        Tela t;
        // The search has finished before Enter is pressed, so this covers the choice from a filled
        // list. enterAntesDaPesquisaLeComoLeitura covers the other order.
        QVERIFY(t.pesquisa(digitado));
        QCOMPARE(t.primeira(), QStringLiteral("123-CAMISETA M12"));
        QTest::keyClick(t.busca(), Qt::Key_Return);
        QCOMPARE(t.a.Pagina(), pagina);
        if (pagina == int(P::Produto)) {
            QCOMPARE(t.busca()->text(), digitado); // the key was consumed, the box kept its text
        }
        QVERIFY(t.a.msgs.registros.isEmpty());
    }

    void pesquisaSemResultadoDizQueNaoHa()
    {
        Tela t;
        QLabel* nenhum = t.f->TabItemProduto->LabelNenhumProduto;
        // Before any search the list may be empty without the label claiming that nothing was
        // found.
        QVERIFY(!nenhum->isVisible());
        QVERIFY(t.pesquisa(QStringLiteral("ZZQQ NADA")));
        QCOMPARE(t.lista()->rowCount(), 0);
        QVERIFY(nenhum->isVisible());
        QCOMPARE(nenhum->text(), QStringLiteral("Nenhum produto encontrado."));
        QVERIFY(t.pesquisa(QStringLiteral("123")));
        QVERIFY(t.lista()->rowCount() > 0);
        // A search with results must take the label away again, or it would stay over the filled
        // list.
        QVERIFY(!nenhum->isVisible());
        // The box emptied: no search, nothing to say.
        QVERIFY(t.pesquisa(QStringLiteral("ZZQQ")));
        // Emptied by keyboard rather than clear(), so the change arrives as a user's edit. The
        // label was visible from the search just before, so this proves that it gets hidden.
        t.busca()->selectAll();
        QTest::keyClick(t.busca(), Qt::Key_Delete);
        QTRY_VERIFY(!t.f->TimerPesquisa->isActive());
        QVERIFY(!nenhum->isVisible());
    }

    void enterAntesDaPesquisaLeComoLeitura()
    {
        // A desktop scanner types the code and Enter at once, before the search timer fires.
        Tela t;
        t.busca()->setFocus();
        QTest::keyClicks(t.busca(), QStringLiteral("7891234567895"));
        // Proves that the search is still pending. Without this check, a fast timer could fill the
        // list first and the test would cover the ordinary Enter instead.
        QVERIFY(t.f->TimerPesquisa->isActive());
        QTest::keyClick(t.busca(), Qt::Key_Return);
        QCOMPARE(t.a.Pagina(), int(P::Quantidade));
        // The digits are the barcode of 700, not its code, so Enter must look the text up as a
        // reading instead of comparing it with the list.
        QVERIFY(t.f->TabItemQuantidade->LabelProduto->text().startsWith(QStringLiteral("700-LENCO SEDA")));
    }

    void segundaPaginaAoRolar()
    {
        Tela t;
        QVERIFY(t.pesquisa(QStringLiteral("MEIA")));
        // The catalogue has 40 products named MEIA and a page holds 30, so 10 are left for the
        // second page.
        QCOMPARE(t.lista()->rowCount(), 30);
        QListView* lv = t.f->TabItemProduto->ListViewProduto;
        // The scroll bar's maximum is known once the list has been laid out; read too early, it
        // could leave the list at the top.
        QApplication::processEvents();
        lv->verticalScrollBar()->setValue(lv->verticalScrollBar()->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(t.lista()->rowCount(), 40, 3000);
        // Rows count from 0, so the second page starts at row 30 with code 1030. A repeated or
        // skipped page would show another code here.
        QCOMPARE(t.lista()->item(30)->text(), QStringLiteral("1030-MEIA 30"));
        // The table behind the list must grow with it. The chosen row number is used to find the
        // product, so the two have to keep the same order and length.
        QCOMPARE(t.f->DadosProduto().FDMemTableProdutos.linhas(), 40);
        QCOMPARE(t.f->DadosProduto().FDMemTableProdutos.texto(39, QStringLiteral("CODIGO")),
            QStringLiteral("1039"));
        // Choosing an entry of the second page takes that product.
        t.f->ListViewProdutoItemClick(35);
        QCOMPARE(t.a.Pagina(), int(P::Quantidade));
        QVERIFY(t.f->TabItemQuantidade->LabelProduto->text().startsWith(QStringLiteral("1035-MEIA 35")));
    }

    // Each of these products is found by its exact code and then refused when chosen, for a
    // different reason in its price or size data.
    void produtoQueNaoVaiParaQuantidade_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("price rounds to 0,00 -> price zero") << "300"
                                                            << "Produto com preço zero.";
        QTest::newRow("plain with price by size -> incomplete")
            << "400"
            << "Produto com cadastro incompleto, verifique a precificação e os tamanhos.";
        QTest::newRow("no size rows -> PRODUTO SEM TAMANHO") << "600"
                                                             << "PRODUTO SEM TAMANHO";
    }
    void produtoQueNaoVaiParaQuantidade()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, mensagem);
        Tela t;
        QVERIFY(t.pesquisa(codigo));
        QTest::keyClick(t.busca(), Qt::Key_Return);
        // Exactly one message, no change of page and no line in conta_itens: a refused product
        // must leave the order untouched.
        QCOMPARE(t.a.msgs.Textos(), QStringList { mensagem });
        QCOMPARE(t.a.Pagina(), int(P::Produto));
        QCOMPARE(t.a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(), 0);
    }

    void produtoComGradeAbreAGrade()
    {
        Tela t;
        QVERIFY(t.pesquisa(QStringLiteral("500")));
        QTest::keyClick(t.busca(), Qt::Key_Return);
        // The grid is created as a child of the main form and is already there when the key click
        // returns.
        auto* grade = t.f->findChild<TFormProdutoGrade*>();
        QVERIFY(grade);
        // Leaving the product page while the grid is open would break its flow, so the back button
        // is disabled for as long as the grid lives.
        QVERIFY(!t.f->TabItemProduto->BtnProdutoVoltar->isEnabled());
        QCOMPARE(t.a.Pagina(), int(P::Produto)); // no quantity page for a grid product
        delete grade; // however the grid ends, the back button works again
        QVERIFY(t.f->TabItemProduto->BtnProdutoVoltar->isEnabled());
    }

    // pagina is where the reading must end and produto the start of the name shown there; produto
    // is empty when no product gets chosen. A reading that fits several products leaves the choice
    // to the user.
    void leituraEmModoDireto_data()
    {
        QTest::addColumn<QString>("lido");
        QTest::addColumn<bool>("aborto");
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("produto");
        QTest::newRow("product code read -> quantity page") << "123" << false << int(P::Quantidade) << "123-";
        QTest::newRow("barcode read -> quantity page of its product")
            << "7891234567895" << false << int(P::Quantidade) << "700-";
        QTest::newRow("quantity prefix and code read -> quantity page with 2")
            << "2*800" << false << int(P::Quantidade) << "800-";
        QTest::newRow("name read, many results -> stays on the list")
            << "MEIA" << false << int(P::Produto) << "";
        QTest::newRow("reading aborted -> box cleared, stays") << "" << true << int(P::Produto) << "";
    }
    void leituraEmModoDireto()
    {
        QFETCH(QString, lido);
        QFETCH(bool, aborto);
        QFETCH(int, pagina);
        QFETCH(QString, produto);
        Tela t;
        ScannerRoteiro scanner;
        // The scripted scanner replaces the real one, so the reading is answered without a dialog.
        t.f->DefineScanner(&scanner);
        if (aborto)
            scanner.proximoAborto();
        else
            scanner.proximaLeitura(lido);
        // Leaves a search pending. The reading must replace this text and stop the timer, or a
        // late search for ABC would overwrite the result.
        QTest::keyClicks(t.busca(), QStringLiteral("ABC")); // typed before the reading
        t.f->BtnCodigoBarrasClick();
        QCOMPARE(scanner.leituras(), 1);
        QVERIFY(!t.f->TimerPesquisa->isActive());
        QCOMPARE(t.a.Pagina(), pagina);
        // The box keeps the whole text that was read, prefix included: '2*800' stays '2*800' while
        // the quantity page shows 2.
        QCOMPARE(t.busca()->text(), aborto ? QString() : lido);
        if (!produto.isEmpty())
            QVERIFY(t.f->TabItemQuantidade->LabelProduto->text().startsWith(produto));
        if (lido == QLatin1String("2*800"))
            QCOMPARE(t.f->TabItemQuantidade->LabelQuantidade->text(), QStringLiteral("2"));
        if (lido == QLatin1String("MEIA"))
            QCOMPARE(t.lista()->rowCount(), 30);
        QVERIFY(t.a.msgs.registros.isEmpty());
    }

    void dialogoDeLeitura_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<bool>("abortada");
        QTest::newRow("code and Enter -> read") << "123" << true << false;
        QTest::newRow("Cancelar -> abort") << "123" << false << true;
        QTest::newRow("empty box and Enter -> abort") << "" << true << true;
    }
    // Drives the dialog a user types a code into. An empty confirmation counts as an abort, so a
    // caller never receives a valid reading without text.
    void dialogoDeLeitura()
    {
        QFETCH(QString, digitado);
        QFETCH(bool, confirma);
        QFETCH(bool, abortada);
        QWidget fundo;
        fundo.resize(420, 800);
        fundo.show();
        ScannerDialogo s(&fundo);
        // Counted rather than flagged, so that a second answer for the same reading wouldn't go
        // unnoticed.
        int respostas = 0;
        LeituraCodigo recebida;
        s.le([&](const LeituraCodigo& l) {
            ++respostas;
            recebida = l;
        });
        // le() returns before the user answers: the dialog is found here, and the answer arrives
        // later through the callback.
        auto* d = fundo.findChild<DialogoLeitura*>();
        QVERIFY(d);
        QTRY_VERIFY(d->isVisible());
        QTest::keyClicks(d->EditLeitura, digitado);
        if (confirma)
            QTest::keyClick(d->EditLeitura, Qt::Key_Return);
        else
            QTest::mouseClick(d->BtnLeituraCancelar, Qt::LeftButton);
        QTRY_COMPARE(respostas, 1);
        QCOMPARE(recebida.abortada, abortada);
        // Text typed before Cancelar must not leak into the answer: '123' with an abort gives an
        // empty string.
        QCOMPARE(recebida.texto, abortada ? QString() : digitado);
    }

    void miniaturas()
    {
        // Photo switch on, thumbnails served by a real HTTP server on 127.0.0.1.
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(QColor(200, 30, 30));
        QByteArray jpg;
        {
            QBuffer b(&jpg);
            b.open(QIODevice::WriteOnly);
            QVERIFY(img.save(&b, "JPG"));
        }
        HttpServidorTeste servidor;
        QVERIFY(servidor.ativo());
        // The request path is a folder followed by the product code and '_mini.jpg'. Note the
        // underscore and the blank in the folder name; contaPedidos below expects the same
        // spelling.
        servidor.publica("/CAMISAS_ MALHA/123_mini.jpg", jpg);
        Tela t(true);
        // Set before the search, because filling the list is what asks for the thumbnails.
        t.a.dm.url_fotos = servidor.url(QStringLiteral("/"));
        t.a.Sql(QStringLiteral("update produtos set md5_foto = 'abc' where codigo in ('123', '700')"));
        QVERIFY(t.pesquisa(QStringLiteral("A"))); // CAMISETA, GRAVATA, LENCO first, by name
        // Finds an entry by the product code stored under PapelCodigo, so the test doesn't depend
        // on the row. Returns nullptr when the code isn't listed.
        auto entrada = [&](const QString& cod) -> QStandardItem* {
            for (int i = 0; i < t.lista()->rowCount(); ++i)
                if (t.lista()->item(i)->data(PaginaProduto::PapelCodigo).toString() == cod)
                    return t.lista()->item(i);
            return nullptr;
        };
        QStandardItem* camiseta = entrada(QStringLiteral("123"));
        QStandardItem* lenco = entrada(QStringLiteral("700"));
        QStandardItem* gravata = entrada(QStringLiteral("800"));
        QVERIFY(camiseta && lenco && gravata);
        // Equal cache keys mean the same shared pixmap, so the placeholder is recognised without
        // comparing pixels.
        const qint64 naoEncontrada = FotoNaoEncontrada().cacheKey();
        // Downloaded photo for 123; 700 is missing on the server (404 leaves it); 800 has no digest.
        QTRY_VERIFY_WITH_TIMEOUT(!camiseta->data(Qt::DecorationRole).value<QPixmap>().isNull()
                && camiseta->data(Qt::DecorationRole).value<QPixmap>().cacheKey() != naoEncontrada,
            5000);
        // JPEG alters colours slightly, so a threshold is used instead of the exact red of 200.
        QCOMPARE(camiseta->data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(20, 20).red() > 150,
            true);
        QCOMPARE(gravata->data(Qt::DecorationRole).value<QPixmap>().cacheKey(), naoEncontrada);
        // The count of 1 shows that a missing photo is asked for once and not again and again.
        QTRY_COMPARE_WITH_TIMEOUT(servidor.contaPedidos("/CAMISAS_ MALHA/700_mini.jpg"), 1, 5000);

        // Photo switch off: the "not searched" picture, nothing downloaded.
        servidor.limpaPedidos();
        t.f->TabItemProduto->SwitchExibeFoto->setChecked(false);
        QVERIFY(t.pesquisa(QStringLiteral("CAMISETA")));
        QCOMPARE(t.lista()->item(0)->data(Qt::DecorationRole).value<QPixmap>().cacheKey(),
            FotoNaoPesquisada().cacheKey());
        // Gives a download started by mistake time to reach the server; without the pause a count
        // of 0 would prove little.
        QTest::qWait(200);
        QCOMPARE(int(servidor.pedidos().size()), 0);
    }

    // A grid product chosen after another product: the grid shows its own photo and every line
    // it writes carries it, so the order list shows it too.
    void fotoDoProdutoDaGrade()
    {
        HttpServidorTeste servidor;
        QVERIFY(servidor.ativo());
        servidor.publica("/CAMISAS_ MALHA/123_mini.jpg", jpegVermelho());
        servidor.publica("/CAMISAS_ MALHA/500_mini.jpg", jpegAzul());
        Tela t(true);
        t.a.dm.url_fotos = servidor.url(QStringLiteral("/"));
        t.a.Sql(QStringLiteral("update produtos set md5_foto = 'abc' where codigo in ('123', '500')"));
        // The centre pixel stays clear of any border or margin around the picture. The two colour
        // tests below use wide thresholds for the same JPEG reason as in miniaturas.
        auto centro
            = [](const QPixmap& px) { return px.toImage().pixelColor(px.width() / 2, px.height() / 2); };
        auto vermelho = [](const QColor& c) { return c.red() > 150 && c.blue() < 100; };
        auto azul = [](const QColor& c) { return c.blue() > 150 && c.red() < 100; };

        // CAMISETA (red) on the quantity page.
        QVERIFY(t.pesquisa(QStringLiteral("123")));
        t.f->ListViewProdutoItemClick(0);
        QCOMPARE(t.a.Pagina(), int(P::Quantidade));
        // Waits until the red photo is really loaded; otherwise the grid would have no earlier
        // picture to show by mistake.
        QTRY_VERIFY_WITH_TIMEOUT(vermelho(centro(t.f->TabItemQuantidade->ImageProduto->pixmap())), 5000);

        // Then VESTIDO (blue), sold by colour and size.
        t.f->MudaPagina(P::Produto);
        QVERIFY(t.pesquisa(QStringLiteral("500")));
        t.f->ListViewProdutoItemClick(0);
        auto* g = t.f->findChild<TFormProdutoGrade*>();
        QVERIFY(g);
        QTRY_VERIFY_WITH_TIMEOUT(azul(centro(g->ImageProduto->pixmap())), 5000);
        // The colour is chosen first, then the quantities are typed for its sizes. Two filled
        // boxes, 2 and 1, must produce two order lines.
        g->ListViewProdutoCorItemClick(0);
        g->Edit[0]->setText(QStringLiteral("2"));
        g->Edit[1]->setText(QStringLiteral("1"));
        QTest::mouseClick(g->BtnTamanhoConfirmar, Qt::LeftButton);
        QVERIFY2(t.a.msgs.registros.isEmpty(), qPrintable(t.a.msgs.Textos().join(u'|')));
        // The photo is read back from the database, so this checks what was stored with each line
        // and not just what the grid displayed.
        Query q(t.a.Banco(), QStringLiteral("select tamanho, foto from conta_itens where cod_prod = '500'"));
        int linhas = 0;
        while (q.next()) {
            ++linhas;
            QPixmap px;
            QVERIFY2(px.loadFromData(q.value(1).toByteArray()), qPrintable(q.value(0).toString()));
            QVERIFY(azul(centro(px)));
        }
        // Guards the loop above: with no rows it would pass without testing a single photo.
        QCOMPARE(linhas, 2);
        // Becomes null when the grid is deleted. The plain pointer would dangle, so it must not be
        // used after the confirmation.
        QPointer<TFormProdutoGrade> vivo(g);
        QTest::mouseClick(g->BtnCorConfirmar, Qt::LeftButton);
        QTRY_VERIFY(vivo.isNull());
        QCOMPARE(t.a.Pagina(), int(P::Pedido));
        // The order page builds its icon from the stored line, so a blue centre here closes the
        // path from grid to database to list.
        const QIcon icone = t.f->TabItemPedido->ModeloItens->item(0)->data(Qt::DecorationRole).value<QIcon>();
        QVERIFY(azul(centro(icone.pixmap(QSize(8, 8)))));
    }

    // Photos are on and 123 has a digest, but there is no address to download from. The entry must
    // end with the 'not found' picture instead of staying blank.
    void miniaturaSemEnderecoDeFotos()
    {
        Tela t(true);
        t.a.dm.url_fotos.clear();
        t.a.Sql(QStringLiteral("update produtos set md5_foto = 'abc' where codigo = '123'"));
        QVERIFY(t.pesquisa(QStringLiteral("123")));
        QTRY_COMPARE_WITH_TIMEOUT(t.lista()->item(0)->data(Qt::DecorationRole).value<QPixmap>().cacheKey(),
            FotoNaoEncontrada().cacheKey(), 3000);
    }
};

QTEST_MAIN(TstProduto)
#include "tst_produto.moc"
