// The tap-versus-scroll guard of the three scrolling button bars.

#include "pages/ui/PaginaConfig.h"
#include "pages/ui/PaginaMenu.h"
#include "support/Ambiente.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// Call it before Inicia: with the login and the catalogue already stored, the form starts on the
// menu, where these tests tap.
void MenuComCatalogo(Ambiente& a)
{
    a.Provisiona();
    a.LoginOnlineAnterior(QStringLiteral("ANA"), QStringLiteral("SENHA"));
    a.Sql(QStringLiteral("update configuracoes set usuario_login_ativo = 7"));
    a.Catalogo();
}

// The menu with its bar too narrow for all its tiles: the bar scrolls.
void MenuQueRola(Ambiente& a)
{
    MenuComCatalogo(a);
    a.Inicia();
    QScrollArea* barra = a.F().TabItemMenu->HorzScrollBoxMenu;
    barra->setFixedWidth(200);
    // The range of the scroll bar is only known after the layout has run, so wait for it. A
    // maximum above 0 means the tiles do not fit in the 200 pixels.
    QVERIFY(QTest::qWaitFor([barra] { return barra->horizontalScrollBar()->maximum() > 0; }));
}

} // namespace

class TstGuarda : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Estilo::Aplica(*qApp); }

    // A guard over two bars: a tap is dropped only within the interval after its own bar moved.
    void guardaIsolada()
    {
        QWidget janela;
        // The bars are children of janela but live on the stack. Declared after it, they are
        // destroyed first and leave their parent, which would otherwise try to delete them.
        TBarraBotoes a(QStringLiteral("A"), 1, &janela), b(QStringLiteral("B"), 1, &janela);
        QToolButton* botaoA
            = a.Adiciona(QStringLiteral("BotaoA"), QStringLiteral("A"), QStringLiteral("voltar"));
        QToolButton* botaoB
            = b.Adiciona(QStringLiteral("BotaoB"), QStringLiteral("B"), QStringLiteral("voltar"));
        QLabel fora(&janela);
        TGuardaClique g;
        g.Vigia(&a);
        g.Vigia(&b);
        QVERIFY2(g.Permite(botaoA), "a bar that never moved acts at once");
        QVERIFY2(g.Permite(&fora), "a button outside the bars always acts");
        g.Movimentou(&a);
        QVERIFY2(g.Permite(botaoB), "a movement of another bar does not drop the tap");
        QVERIFY2(!g.Permite(botaoA), "a tap within the interval after its bar moved is dropped");
        // Permite is not a plain query: the refusal on the line above changed the state, so the
        // same question now gets the opposite answer. Keep these two calls in this order.
        QVERIFY2(g.Permite(botaoA), "and the dropped tap re-armed the bar");
        g.Movimentou(&a);
        QVERIFY(!g.Clica(botaoA));
        // The macro repeats the call until it returns true, so Clica may run several times here.
        QTRY_VERIFY_WITH_TIMEOUT(g.Clica(botaoA), 1000);
    }

    void primeiroToqueAposInicioAge()
    {
        Ambiente a;
        MenuComCatalogo(a);
        a.Inicia();
        QCOMPARE(a.Pagina(), int(P::Menu));
        a.Clica("BtnIncluirPedido", false);
        QCOMPARE(a.Pagina(), int(P::Cliente));
        QVERIFY(a.msgs.Textos().isEmpty());
    }

    // Checks the ground the next two tests stand on: if the tiles fitted in the bar, setting its
    // scroll position would move nothing.
    void barraDoMenuRolaQuandoNaoCabe()
    {
        Ambiente a;
        MenuQueRola(a);
        QVERIFY(a.F().TabItemMenu->HorzScrollBoxMenu->horizontalScrollBar()->maximum() > 0);
    }

    void toqueLogoAposRolarEIgnorado()
    {
        Ambiente a;
        MenuQueRola(a);
        // Moving the scroll bar from code counts as a movement of the bar, just as dragging it
        // does.
        a.F().TabItemMenu->HorzScrollBoxMenu->horizontalScrollBar()->setValue(40);
        QVERIFY(!a.F().Guarda->Clica(a.F().TabItemMenu->BtnIncluirPedido));
        a.Clica("BtnIncluirPedido", false);
        QCOMPARE(a.Pagina(), int(P::Menu));
    }

    void toqueDepoisDeMeioSegundoAge()
    {
        Ambiente a;
        MenuQueRola(a);
        a.F().TabItemMenu->HorzScrollBoxMenu->horizontalScrollBar()->setValue(40);
        // The wait is derived from the guard's own interval, so it follows a change of that value.
        // The extra 150 ms keep a slow timer from ending it too early.
        QTest::qWait(TGuardaClique::IntervaloMs + 150);
        a.Clica("BtnIncluirPedido", false);
        QCOMPARE(a.Pagina(), int(P::Cliente));
    }

    // Coming back to the items page makes the guard drop the next tap although nobody scrolled.
    // The first "Voltar" therefore stays on the items, and only the second goes to the customer.
    void entrarNosItensRearmaAGuarda()
    {
        Ambiente a;
        MenuComCatalogo(a);
        a.PedidoEmEdicao(true);
        a.Inicia();
        QCOMPARE(a.Pagina(), int(P::Pedido));
        a.F().Guarda->Arma();
        // The order is already on its items page after the start, so the test leaves it and
        // returns to cause a new entry.
        a.F().MudaPagina(P::Produto);
        a.F().MudaPagina(P::Pedido);
        a.Clica("BtnPedidoVoltar", false);
        QCOMPARE(a.Pagina(), int(P::Pedido));
        a.Clica("BtnPedidoVoltar", false);
        QCOMPARE(a.Pagina(), int(P::Cliente));
    }

    void botoesSemGuardaAgemNoPrimeiroToque_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<int>("pagina");
        QTest::newRow("BtnConfigConfirmar acts at once -> Login") << "BtnConfigConfirmar" << int(P::Login);
        QTest::newRow("SpeedButtonConfig acts at once -> Config") << "SpeedButtonConfig" << int(P::Config);
    }

    void botoesSemGuardaAgemNoPrimeiroToque()
    {
        QFETCH(QString, botao);
        QFETCH(int, pagina);
        Ambiente a;
        a.Inicia();
        // This button belongs to the settings page, while the other row taps from the page the
        // form starts on.
        if (botao == QLatin1String("BtnConfigConfirmar"))
            a.F().MudaPagina(P::Config);
        // Every bar just moved: a guarded button would drop the tap, these act.
        for (auto* barra : a.F().findChildren<TBarraBotoes*>())
            a.F().Guarda->Movimentou(barra);
        a.Clica(botao.toLatin1().constData(), false);
        QCOMPARE(a.Pagina(), pagina);
    }

    // On the same settings page "Confirmar" is not guarded but "Voltar" is. The second tap acts
    // without any wait, because dropping the first one re-armed the bar.
    void voltarDaConfigEGuardado()
    {
        Ambiente a;
        a.Inicia();
        a.F().MudaPagina(P::Config);
        a.F().Guarda->Movimentou(a.F().TabItemConfig->HorzScrollBoxConfig);
        a.Clica("BtnConfigVoltar", false);
        QCOMPARE(a.Pagina(), int(P::Config));
        a.Clica("BtnConfigVoltar", false);
        QCOMPARE(a.Pagina(), int(P::Login));
    }
};

QTEST_MAIN(TstGuarda)
#include "tst_guarda.moc"
