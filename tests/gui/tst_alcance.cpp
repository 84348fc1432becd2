// Everything in reach of the thumb, and staying where the thumb expects it: the wheel over a form
// scrolls the form and leaves its list and date boxes alone until they are tapped; a drag and the
// wheel scroll a button bar, and a drag that starts on a button does not press it; the menu shows
// all its actions and the order items page all its buttons on a phone; the receipt shown after
// printing offers "Voltar" and "Fechar" on screen; rows show whole product names and the date of
// "Meus Pedidos"; the quantity page and the closing sheet keep their controls in place as other
// controls show and hide.

#include "FixturePedido.h"
#include "common/Clock.h"
#include "lookups/ui/UPesquisaPedido.h"
#include "lookups/ui/UPesquisa_Pedido_local.h"
#include "order/Fechamento.h"
#include "order/ui/Pergunta.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaMenu.h"
#include "pages/ui/PaginaPedido.h"
#include "pages/ui/PaginaProduto.h"
#include "pages/ui/PaginaQuantidade.h"
#include "support/CatalogoPequeno.h"
#include "support/VerificaLayout.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QSpontaneKeyEvent>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

TFormPrincipal& IniciaNoTamanho(Ambiente& a, const QSize& tamanho)
{
    TFormPrincipal& f = a.Inicia();
    f.resize(tamanho);
    QApplication::processEvents();
    return f;
}

// One notch of the mouse wheel towards the user over the middle of `w`, delivered as the system
// delivers it: to the widget under the pointer, passed up to its parents while ignored.
void Roda(QWidget* w)
{
    QWidget* janela = w->window();
    const QPoint noCentro = w->mapTo(janela, w->rect().center());
    QWidget* alvo = janela->childAt(noCentro);
    QVERIFY(alvo);
    const QPoint pos = alvo->mapFrom(janela, noCentro);
    QWheelEvent ev(QPointF(pos), QPointF(alvo->mapToGlobal(pos)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&ev);
    qApp->notify(alvo, &ev);
}

// A finger (or the mouse) dragged across `w` from `de` to `ate`, in steps the eye can follow.
void Arrasta(QWidget* w, QPoint de, QPoint ate)
{
    QWindow* janela = w->window()->windowHandle();
    const QPoint o = w->mapTo(w->window(), QPoint(0, 0));
    QTest::mousePress(janela, Qt::LeftButton, {}, o + de);
    constexpr int passos = 12;
    for (int i = 1; i <= passos; ++i) {
        QTest::mouseMove(janela, o + de + (ate - de) * i / passos);
        QTest::qWait(16);
    }
    QTest::mouseRelease(janela, Qt::LeftButton, {}, o + ate);
}

// `w` whole inside the visible part of `area`.
bool InteiroEm(const QWidget* w, const QAbstractScrollArea* area)
{
    const QWidget* v = area->viewport();
    const QRect r(w->mapTo(v, QPoint(0, 0)), w->size());
    return v->rect().contains(r);
}

// Where a control is on the screen.
QPoint Onde(const QWidget* w)
{
    return w->mapToGlobal(QPoint(0, 0));
}

QStringList Problemas(QWidget& tela, const QString& controle)
{
    QStringList filtrados;
    for (const QString& p : ProblemasDeLayout(tela))
        if (p.startsWith(controle + QLatin1Char(':')))
            filtrados << p;
    return filtrados;
}

void MenuComPendentes(Ambiente& a)
{
    a.Provisiona();
    a.Catalogo();
    a.Sql(QStringLiteral("insert into pedidos (pedido_id, data, cod_cli, valor, status) values"
                         " (41, '2024-03-14', 1, 320.5, 'I'), (42, '2024-03-15', 1, 89.9, 'I')"));
}

// The reference lists of the closing sheet, a working order with one line, and the folder of the
// remembered choices set to the test's own.
void PedidoParaFechar(Ambiente& a)
{
    QVERIFY(QDir::setCurrent(a.dir.path()));
    PedidoComUmaLinha(a);
    a.Sql(QStringLiteral("insert into classif_ped (codigo, descricao) values (1, 'VAREJO'), (2, 'ATACADO')"));
    a.Sql(QStringLiteral("insert into tipo_venda (codigo, descricao) values (5, 'BALCAO')"));
    a.Sql(QStringLiteral("update configuracoes set ip = '10.0.0.5', porta = '211', usuario = 'LOJA',"
                         " senha = '1234'"));
}

} // namespace

class TstAlcance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Estilo::Aplica(*qApp); }

    void cleanup()
    {
        FechaFolhaAberta();
        QDir::setCurrent(QDir::tempPath());
    }

    void rodaPassaPelaCaixaSemFoco_data()
    {
        QTest::addColumn<QString>("caixa");
        QTest::newRow("payment form list, unfocused -> the form scrolls, then it changes once tapped")
            << "PopBoxFormaPagto";
        QTest::newRow("freight list -> same") << "PopBoxFrete";
        QTest::newRow("delivery date -> same") << "DateEditEntrega";
    }

    // The wheel over the order header scrolls the header and changes no box on its way; a box
    // the user has tapped takes the wheel.
    void rodaPassaPelaCaixaSemFoco()
    {
        QFETCH(QString, caixa);
        Ambiente a;
        a.Provisiona();
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(360, 640));
        f.MudaPagina(P::Cliente);
        PaginaCliente* c = f.TabItemCliente;
        c->DateEditEntrega->setDate(QDate(2024, 3, 29));
        auto* w = c->findChild<QWidget*>(caixa);
        QVERIFY(w);
        if (auto* l = qobject_cast<QComboBox*>(w))
            l->setCurrentIndex(0); // "Dinheiro", "0 - Emitente": the wheel can move on from there
        c->EditClienteCPF->setFocus();
        QApplication::processEvents();
        QScrollBar* rolagem = c->VertScrollBoxCliente->verticalScrollBar();
        QVERIFY(rolagem->maximum() > 0);
        c->VertScrollBoxCliente->ensureWidgetVisible(w);
        QApplication::processEvents();
        QVERIFY(InteiroEm(w, c->VertScrollBoxCliente));
        const int inicio = rolagem->value();
        QVERIFY(inicio < rolagem->maximum());
        auto valor = [&] {
            if (auto* l = qobject_cast<QComboBox*>(w))
                return QVariant(l->currentIndex());
            return QVariant(static_cast<QDateEdit*>(w)->date());
        };
        const QVariant antes = valor();

        Roda(w);
        QApplication::processEvents();
        QCOMPARE(valor(), antes);
        QVERIFY(!w->hasFocus());
        QVERIFY2(rolagem->value() > inicio, "the header scrolled");

        // Tapped, the box takes the wheel.
        rolagem->setValue(inicio);
        w->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        Roda(w);
        QApplication::processEvents();
        QVERIFY(valor() != antes);
    }

    // The open list of a long list box follows a drag; a tap on an entry still picks it.
    void listaAbertaArrastaEEscolhe()
    {
        QWidget janela;
        janela.resize(360, 640);
        auto* l = new QComboBox(&janela);
        l->setGeometry(10, 10, 340, 48);
        for (int i = 0; i < 40; ++i)
            l->addItem(QStringLiteral("PRAZO %1 DIAS").arg(i * 7));
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        l->showPopup();
        QAbstractItemView* v = l->view();
        QTRY_VERIFY(v->isVisible());
        QTest::qWait(300); // past Qt's guard against the release of the tap that opened it
        QScrollBar* rolagem = v->verticalScrollBar();
        QVERIFY(rolagem->maximum() > 0);
        QVERIFY(QScroller::hasScroller(v->viewport()));

        const QPoint meio = v->viewport()->rect().center();
        Arrasta(v->viewport(), meio + QPoint(0, 100), meio - QPoint(0, 100));
        QTRY_VERIFY(rolagem->value() > 0);
        QVERIFY2(v->isVisible(), "a drag picks nothing");
        QCOMPARE(l->currentIndex(), 0);
        QTRY_COMPARE(QScroller::scroller(v->viewport())->state(), QScroller::Inactive);

        const QModelIndex alvo = v->indexAt(meio);
        QVERIFY(alvo.row() > 0);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, meio);
        QTRY_VERIFY(!v->isVisible());
        QCOMPARE(l->currentIndex(), alvo.row());
    }

    // A detail made of blanks (a line without colour or size) takes no line of the row.
    void detalheEmBrancoNaoOcupaLinha()
    {
        QListView lista;
        QStandardItemModel m;
        auto* item = new QStandardItem(QStringLiteral("123-CAMISETA"));
        item->setData(QStringLiteral("ENTREGAR À TARDE"), TMultiDetailItemAppearance::Detail1);
        item->setData(QStringLiteral(" "), TMultiDetailItemAppearance::Detail2);
        item->setData(QStringLiteral("R$ 25,50 x 2 = R$ 51,00"), TMultiDetailItemAppearance::Detail3);
        m.appendRow(item);
        lista.setModel(&m);
        TMultiDetailItemAppearance aparencia(TMultiDetailItemAppearance::Modo::Normal);
        QStyleOptionViewItem opt;
        opt.initFrom(&lista);
        const auto textos = aparencia.Disposicao(opt, m.index(0, 0), QRect(0, 0, 360, 84));
        QCOMPARE(textos.size(), 3);
        QCOMPARE(textos.at(2).texto, QStringLiteral("R$ 25,50 x 2 = R$ 51,00"));
        QCOMPARE(textos.at(2).caixa.top(), textos.at(1).caixa.bottom() + 1 + 2);
    }

    // A drag across a bar that does not fit scrolls it and presses nothing; the wheel scrolls it
    // sideways.
    void arrastoERodaRolamABarra()
    {
        Ambiente a;
        MenuComPendentes(a);
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(360, 640));
        f.MudaPagina(P::Menu);
        TBarraBotoes* barra = f.TabItemMenu->HorzScrollBoxMenu;
        barra->setFixedWidth(200); // narrower than its tiles: it scrolls
        QScrollBar* lado = barra->horizontalScrollBar();
        QTRY_VERIFY(lado->maximum() > 0);
        QCOMPARE(lado->value(), 0);
        // From the first tile, leftwards.
        QWidget* v = barra->viewport();
        const QPoint inicio = f.TabItemMenu->BtnAtualizarDados->mapTo(v, QPoint(60, 40));
        Arrasta(v, inicio, inicio - QPoint(150, 0));
        QVERIFY(lado->value() > 0);
        QVERIFY2(!f.Guarda->Clica(f.TabItemMenu->BtnAtualizarDados), "the guard saw the bar move");
        QTest::qWait(100);
        QCOMPARE(a.Pagina(), int(P::Menu));
        QVERIFY(a.msgs.Textos().isEmpty());
        QVERIFY2(!f.TabItemMenu->BtnAtualizarDados->isDown(), "the tile under the finger was not pressed");

        QTest::qWait(1000); // the flick has come to rest
        lado->setValue(0);
        Roda(f.TabItemMenu->BtnAtualizarDados);
        QVERIFY2(lado->value() > 0, "the wheel turned the bar");
        QCOMPARE(a.Pagina(), int(P::Menu));
    }

    void menuMostraTodasAsAcoes_data() { TabelaDeTamanhos(); }

    // With orders waiting, the menu still shows its seven actions whole, without scrolling,
    // below the summary.
    void menuMostraTodasAsAcoes()
    {
        QFETCH(QSize, tamanho);
        Ambiente a;
        MenuComPendentes(a);
        TFormPrincipal& f = IniciaNoTamanho(a, tamanho);
        f.MudaPagina(P::Menu);
        QApplication::processEvents();
        PaginaMenu* m = f.TabItemMenu;
        QTRY_VERIFY(m->BtnAtualizarPedidos->isVisible());
        QCOMPARE(m->HorzScrollBoxMenu->horizontalScrollBar()->maximum(), 0);
        const int resumo = m->BtnAtualizarPedidos->mapTo(&f, QPoint(0, m->BtnAtualizarPedidos->height())).y();
        for (QToolButton* b : { m->BtnAtualizarDados, m->BtnIncluirCliente, m->BtnIncluirPedido,
                 m->BtnPesquisarPedido, m->BtnConsultaOnline, m->ButtonPesqPreco, m->BtnSair }) {
            QVERIFY2(InteiroEm(b, m->HorzScrollBoxMenu), qPrintable(b->objectName()));
            QVERIFY2(b->mapTo(&f, QPoint(0, 0)).y() >= resumo, qPrintable(b->objectName()));
            QVERIFY2(Problemas(f, b->objectName()).isEmpty(), qPrintable(b->objectName()));
        }
    }

    void barraDosItensInteira_data() { menuMostraTodasAsAcoes_data(); }

    // The order items page shows its five buttons whole, "Voltar" first, on a phone too.
    void barraDosItensInteira()
    {
        QFETCH(QSize, tamanho);
        Ambiente a;
        PedidoComUmaLinha(a);
        TFormPrincipal& f = IniciaNoTamanho(a, tamanho);
        f.dm.BASE_DADOS = u'N';
        f.MudaPagina(P::Pedido);
        QApplication::processEvents();
        PaginaPedido* p = f.TabItemPedido;
        QTRY_COMPARE(p->HorzScrollBoxPedido->horizontalScrollBar()->maximum(), 0);
        for (QToolButton* b : { p->BtnPedidoVoltar, p->BtnPedidoExluir, p->BtnDescontoeFrete,
                 p->BtnPedidoAdicionaItens, p->BtnPedidoConfirmar })
            QVERIFY2(InteiroEm(b, p->HorzScrollBoxPedido), qPrintable(b->objectName()));
        a.Clica("BtnPedidoVoltar");
        QCOMPARE(a.Pagina(), int(P::Cliente));
    }

    // Closed with "Imprimir", the order's receipt opens with "Voltar" where it always is and
    // "Fechar" beside it, both on screen; "Voltar" closes it too.
    void reciboDepoisDeImprimir()
    {
        Ambiente a;
        MenuComPendentes(a);
        a.Sql(QStringLiteral("insert into clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro,"
                             " mala_direta) values (1, 77, 'LOJA DA ANA', 'X', 'SP', 1, 'N')"));
        a.Sql(QStringLiteral("update configuracoes set ip = '10.0.0.5', porta = '211', usuario = 'LOJA',"
                             " senha = '1234'"));
        const QString codigo = a.Valor(QStringLiteral("select codigo from produtos limit 1")).toString();
        a.Sql(QStringLiteral("insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco,"
                             " autoinc_tam) values (42, '%1', 'M', 2, 5, 1)")
                  .arg(codigo));
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(360, 640));
        f.estado.vpedido_id = 42;
        f.estado.Compartilhar = true;
        f.MakeScreenShot->start();
        TPesquisa_Pedido_local* h = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((h = f.findChild<TPesquisa_Pedido_local*>()) && h->isVisible(), 3000);
        QCOMPARE(h->TabControl1->currentWidget(), h->TabItemRecibo);
        QTRY_VERIFY(h->BtnImprimir->isVisible());
        QApplication::processEvents();
        for (QToolButton* b : { h->BtnVoltar, h->BtnFechar }) {
            QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
            QVERIFY2(InteiroEm(b, h->HorzScrollBox6), qPrintable(b->objectName()));
            QVERIFY2(Problemas(*h, b->objectName()).isEmpty(), qPrintable(b->objectName()));
        }
        QCOMPARE(h->HorzScrollBox6->horizontalScrollBar()->maximum(), 0);
        QTest::qWait(600); // past the tap guard of a bar that has just been laid out
        QTest::mouseClick(h->BtnVoltar, Qt::LeftButton);
        QTRY_VERIFY(!f.findChild<TPesquisa_Pedido_local*>());
    }

    // Five shirts whose names begin alike: at 360 px each row shows its whole name, over as many
    // lines as it needs, and no row of the list cuts a text.
    void nomesDosProdutosQuebram()
    {
        Ambiente a;
        CatalogoPequeno(a);
        for (const char* cor : { "AZUL MARINHO", "VERDE MUSGO", "VERMELHO", "PRETO", "BRANCO" })
            a.Sql(QStringLiteral("insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda,"
                                 " preco_venda_lj, inativo, classificacao) values ('9%1', 'CAMISETA BÁSICA"
                                 " GOLA CARECA MANGA CURTA %2', 'UN', 5, 30, 30, 'N', 1)")
                      .arg(QString::fromLatin1(cor).size())
                      .arg(QString::fromUtf8(cor)));
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(360, 640));
        f.MudaPagina(P::Produto);
        f.TabItemProduto->EditProduto->setText(QStringLiteral("CAMISETA BÁSICA"));
        f.PesquisaProdutos(false);
        QListView* lista = f.TabItemProduto->ListViewProduto;
        QStandardItemModel* m = f.TabItemProduto->ModeloProdutos;
        QVERIFY(m->rowCount() >= 5);
        QApplication::processEvents();
        auto* aparencia = qobject_cast<TMultiDetailItemAppearance*>(lista->itemDelegate());
        QVERIFY(aparencia);
        QStyleOptionViewItem opt;
        opt.initFrom(lista);
        const QFont fonte = aparencia->Disposicao(opt, m->index(0, 0), QRect(0, 0, 100, 100)).at(0).fonte;
        const int umaLinha = QFontMetrics(fonte).height();
        QStringList cores;
        for (int i = 0; i < m->rowCount(); ++i) {
            const QModelIndex idx = m->index(i, 0);
            const QString nome = idx.data().toString();
            if (!nome.contains(QStringLiteral("BÁSICA")))
                continue;
            cores << nome.section(QStringLiteral("MANGA CURTA "), 1);
            const QRect linha = lista->visualRect(idx);
            const auto textos = aparencia->Disposicao(opt, idx, linha);
            QCOMPARE(textos.at(0).texto, nome);
            QVERIFY2(textos.at(0).caixa.height() >= 2 * umaLinha, qPrintable(idx.data().toString()));
            QVERIFY(linha.contains(textos.at(0).caixa));
        }
        cores.sort();
        QCOMPARE(cores, (QStringList { "AZUL MARINHO", "BRANCO", "PRETO", "VERDE MUSGO", "VERMELHO" }));
        QVERIFY(Problemas(f, QStringLiteral("ListViewProduto")).isEmpty());

        // Wider, the rows take fewer lines (the list lays them out again).
        const int antes = lista->visualRect(m->index(0, 0)).height();
        f.resize(1280, 800);
        QTRY_VERIFY(lista->visualRect(m->index(0, 0)).height() < antes);
        QVERIFY(Problemas(f, QStringLiteral("ListViewProduto")).isEmpty());
    }

    // "Meus Pedidos" at 360 px: the row shows the order's date, which tells two orders of the
    // same customer apart.
    void dataDosMeusPedidosAparece()
    {
        Ambiente a;
        a.Provisiona();
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(360, 640));
        f.MudaPagina(P::Menu);
        auto* o = new TPesquisaPedido(f);
        f.AbreTela(o);
        QTRY_VERIFY(o->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!o->Ocupado() && !a.msgs.Textos().isEmpty(), 5000); // no back office here
        PedidoOnline p;
        p.numero = 4321;
        p.data = QDate(2024, 3, 1);
        p.nome = QStringLiteral("ALFA CONFECCOES E COMERCIO DE ROUPAS LTDA");
        p.status = 1;
        PedidoOnline q = p;
        q.numero = 4322;
        q.data = QDate(2024, 3, 8);
        o->CarregaPedidos({ p, q });
        QApplication::processEvents();
        auto* aparencia = qobject_cast<TMultiDetailItemAppearance*>(o->ListView1->itemDelegate());
        QVERIFY(aparencia);
        QStyleOptionViewItem opt;
        opt.initFrom(o->ListView1);
        for (int i = 0; i < 2; ++i) {
            const QModelIndex idx = o->ListView1->model()->index(i, 0);
            const auto textos = aparencia->Disposicao(opt, idx, o->ListView1->visualRect(idx));
            QVERIFY(textos.at(0).texto.endsWith(
                i == 0 ? QStringLiteral("01/03/2024") : QStringLiteral("08/03/2024")));
            QVERIFY(o->ListView1->visualRect(idx).contains(textos.at(0).caixa));
        }
        QVERIFY(Problemas(*o, QStringLiteral("ListView1")).isEmpty());
        o->reject();
    }

    // On the quantity page a tap on the quantity switches the steps for a typed box in the same
    // place: the observation box under them stays where it was.
    void quantidadeNaoMexeNaObservacao()
    {
        Ambiente a;
        CatalogoPequeno(a);
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(360, 640));
        f.MudaPagina(P::Produto);
        f.TabItemProduto->EditProduto->setText(QStringLiteral("123"));
        f.PesquisaProdutos(false);
        f.ListViewProdutoItemClick(0);
        QCOMPARE(a.Pagina(), int(P::Quantidade));
        PaginaQuantidade* q = f.TabItemQuantidade;
        QTest::qWait(50);
        QVERIFY(q->LabelQuantidade->isVisible() && !q->EditQuantidade->isVisible());
        const QPoint observacao = Onde(q->EditObservacao);
        QTest::mouseClick(q->LabelQuantidade, Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(q->EditQuantidade->isVisible() && !q->LabelQuantidade->isVisible());
        QCOMPARE(Onde(q->EditObservacao), observacao);
    }

    void fechamentoNaoMexeNosControles_data()
    {
        QTest::addColumn<QString>("anterior"); // the last saved order's option: "", "P" or "V"
        QTest::addColumn<QString>("escolha");
        QTest::newRow("first order, Pedido -> print box and buttons stay") << ""
                                                                           << "P";
        QTest::newRow("first order, Orç.Venda -> and the sale type stays too") << ""
                                                                               << "V";
        QTest::newRow("last order a Pedido, Orç.Venda -> print box and buttons stay") << "P"
                                                                                      << "V";
        QTest::newRow("last order a sale, Pedido -> print box and buttons stay") << "V"
                                                                                 << "P";
    }

    // The closing sheet at 360 px: choosing the option hides one group and shows others; the
    // print box and the buttons stay under the finger, and so does a list that stays shown.
    void fechamentoNaoMexeNosControles()
    {
        QFETCH(QString, anterior);
        QFETCH(QString, escolha);
        Ambiente a;
        PedidoParaFechar(a);
        if (!anterior.isEmpty())
            a.Sql(QStringLiteral("insert into pedidos (pedido_id, data, cod_cli, valor, status, tipo,"
                                 " compartilhar) values (9, '2024-03-14', 1, 10, 'I', '%1', 'S')")
                      .arg(anterior));
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(360, 640));
        f.dm.BASE_DADOS = u'N';
        f.estado.tipo_usuario = 0;
        f.MudaPagina(P::Pedido);
        auto* s = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(s);
        QCOMPARE(s->CheckCompartilhar->text(), QStringLiteral("Imprimir"));
        QVERIFY(s->CheckCompartilhar->isVisible());
        const QList<QWidget*> fixos { s->CheckCompartilhar, s->BtnConfirmar, s->BtnVoltar };
        QList<QPoint> antes;
        for (QWidget* w : fixos)
            antes << Onde(w);
        const bool tipoVisivel = s->ComboTipoVenda->isVisible();
        const QPoint tipo = Onde(s->ComboTipoVenda);

        QTest::mouseClick(escolha == QLatin1String("P") ? s->RadBtnPedido : s->RadBtnVenda, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(escolha == QLatin1String("P"), s->LayoutTipoVenda->isHidden());
        for (int i = 0; i < fixos.size(); ++i)
            QVERIFY2(Onde(fixos[i]) == antes[i], qPrintable(fixos[i]->objectName()));
        if (escolha == QLatin1String("V") && tipoVisivel)
            QCOMPARE(Onde(s->ComboTipoVenda), tipo);
        // Receiving the payment opens more groups below; the print box and buttons stay.
        if (escolha == QLatin1String("V")) {
            QTest::mouseClick(s->ChkBoxRecebimento, Qt::LeftButton);
            QTest::qWait(50);
            QVERIFY(!s->LayoutFormaPagto->isHidden());
            for (int i = 0; i < fixos.size(); ++i)
                QVERIFY2(Onde(fixos[i]) == antes[i], qPrintable(fixos[i]->objectName()));
        }
    }
};

QTEST_MAIN(TstAlcance)
#include "tst_alcance.moc"
