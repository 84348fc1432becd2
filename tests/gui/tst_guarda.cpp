// The tap-versus-scroll guard of the three scrolling button bars.

#include "pages/ui/PaginaMenu.h"
#include "support/Ambiente.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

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
    QVERIFY(QTest::qWaitFor([barra] { return barra->horizontalScrollBar()->maximum() > 0; }));
}

} // namespace

class TstGuarda : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Estilo::Aplica(*qApp); }

    void guardaIsolada()
    {
        TGuardaClique g;
        QVERIFY(!g.Clica);
        QVERIFY2(!g.Permite(), "a tap while Clica is false does not act");
        QVERIFY2(g.Permite(), "and the next tap acts");
        g.Movimentou();
        QVERIFY(!g.Clica);
        QTRY_VERIFY_WITH_TIMEOUT(g.Clica, 1000);
    }

    void primeiroToqueAposInicioSoArma()
    {
        Ambiente a;
        MenuComCatalogo(a);
        a.Inicia();
        QCOMPARE(a.Pagina(), int(P::Menu));
        a.Clica("BtnIncluirPedido", false);
        QCOMPARE(a.Pagina(), int(P::Menu));
        QVERIFY(a.msgs.Textos().isEmpty());
        a.Clica("BtnIncluirPedido", false);
        QCOMPARE(a.Pagina(), int(P::Cliente));
    }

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
        a.F().Guarda->Clica = true;
        a.F().TabItemMenu->HorzScrollBoxMenu->horizontalScrollBar()->setValue(40);
        QVERIFY(!a.F().Guarda->Clica);
        a.Clica("BtnIncluirPedido", false);
        QCOMPARE(a.Pagina(), int(P::Menu));
    }

    void toqueDepoisDeMeioSegundoAge()
    {
        Ambiente a;
        MenuQueRola(a);
        a.F().TabItemMenu->HorzScrollBoxMenu->horizontalScrollBar()->setValue(40);
        QTest::qWait(TGuardaClique::IntervaloMs + 150);
        a.Clica("BtnIncluirPedido", false);
        QCOMPARE(a.Pagina(), int(P::Cliente));
    }

    void entrarNosItensRearmaAGuarda()
    {
        Ambiente a;
        MenuComCatalogo(a);
        a.PedidoEmEdicao(true);
        a.Inicia();
        QCOMPARE(a.Pagina(), int(P::Pedido));
        a.F().Guarda->Clica = true;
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
        if (botao == QLatin1String("BtnConfigConfirmar"))
            a.F().MudaPagina(P::Config);
        a.F().Guarda->Clica = false;
        a.Clica(botao.toLatin1().constData(), false);
        QCOMPARE(a.Pagina(), pagina);
    }

    void voltarDaConfigEGuardado()
    {
        Ambiente a;
        a.Inicia();
        a.F().MudaPagina(P::Config);
        a.F().Guarda->Clica = false;
        a.Clica("BtnConfigVoltar", false);
        QCOMPARE(a.Pagina(), int(P::Config));
        a.Clica("BtnConfigVoltar", false);
        QCOMPARE(a.Pagina(), int(P::Login));
    }
};

QTEST_MAIN(TstGuarda)
#include "tst_guarda.moc"
