// The main screen's page flow: the rows of the page table, the named actions, the menu buttons
// and the page-change effects that do not need an order-entry controller.

#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaPedido.h"
#include "pages/ui/PaginaQuantidade.h"
#include "support/Ambiente.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// A device with a company and a remembered user: the app starts on the menu.
void Lembrado(Ambiente& a)
{
    // Rows use this function as their prepara step, so it runs before Inicia. The start page
    // depends on the update that ends it: a row that calls only Provisiona starts on Login, not on
    // Menu.
    a.Provisiona();
    a.LoginOnlineAnterior(QStringLiteral("ANA"), QStringLiteral("SENHA"));
    a.Sql(QStringLiteral("update configuracoes set usuario_login_ativo = 7"));
}

// One row of the page table, filled by position. tabela runs prepara before the app starts and age
// after it, then checks the page reached and the messages shown. Either step may be an empty
// std::function, which tabela tests before calling.
struct Linha {
    // Doubles as the QtTest data tag, so it has to identify the row in the test output.
    const char* nome;
    std::function<void(Ambiente&)> prepara;
    std::function<void(Ambiente&)> age;
    int pagina;
    // The exact texts expected, in the order shown. An empty list is also a check: the row fails
    // if a message appears.
    QStringList mensagens;
};

// Built once, on the first call, and returned by reference. tabela_data stores only indexes into
// this vector and tabela looks them up again, so both must see the same rows in the same order.
const std::vector<Linha>& Linhas()
{
    static const std::vector<Linha> linhas = {
        { "stored user at start -> Menu", Lembrado, {}, P::Menu, {} },
        { "nobody stored at start -> Login", [](Ambiente& a) { a.Provisiona(); }, {}, P::Login, {} },
        { "Login gear button -> Config", {}, [](Ambiente& a) { a.Clica("SpeedButtonConfig"); }, P::Config,
            {} },
        { "Config BtnConfigVoltar -> Login", {},
            [](Ambiente& a) {
                a.Clica("SpeedButtonConfig");
                a.Clica("BtnConfigVoltar");
            },
            P::Login, {} },
        { "Config BtnConfigConfirmar -> Login", {},
            [](Ambiente& a) {
                a.Clica("SpeedButtonConfig");
                a.Clica("BtnConfigConfirmar");
            },
            P::Login, {} },
        { "Config code typed while no company is set -> Login with message", {},
            [](Ambiente& a) {
                a.Clica("SpeedButtonConfig");
                // A single typed digit triggers the return to Login; no confirm button is pressed
                // in this row.
                QTest::keyClicks(a.Filho<QLineEdit>("EdtSenha"), QStringLiteral("1"));
            },
            P::Login, { QStringLiteral("Antes de acessar esta configuração tente efetuar o login.") } },
        { "Menu BtnIncluirPedido with no order -> Cliente",
            [](Ambiente& a) {
                Lembrado(a);
                // The catalogue is what lets BtnIncluirPedido leave the menu. The row further down
                // that prepares only Lembrado gets the message about updating data instead.
                a.Catalogo();
            },
            [](Ambiente& a) { a.Clica("BtnIncluirPedido"); }, P::Cliente, {} },
        { "Menu BtnIncluirPedido with an order -> Pedido",
            [](Ambiente& a) {
                Lembrado(a);
                a.Catalogo();
                a.PedidoEmEdicao();
            },
            [](Ambiente& a) { a.Clica("BtnIncluirPedido"); }, P::Pedido, {} },
        { "Menu BtnIncluirPedido with an empty catalogue -> stays with message", Lembrado,
            [](Ambiente& a) { a.Clica("BtnIncluirPedido"); }, P::Menu,
            { QStringLiteral("Necessário atualizar dados antes de incluir vendas.") } },
        { "Menu shown while conta holds a reopened order -> Pedido",
            [](Ambiente& a) {
                Lembrado(a);
                // With true the order counts as reopened, and showing the menu is enough to move
                // on to Pedido. That is why this row has no age step.
                a.PedidoEmEdicao(true);
            },
            {}, P::Pedido, {} },
        { "Menu BtnAtualizarDados with an order -> message then Pedido",
            [](Ambiente& a) {
                Lembrado(a);
                a.Catalogo();
                // The order is not a reopened one, so the app stays on the menu and the button can
                // be clicked. A reopened order would already have led to Pedido.
                a.PedidoEmEdicao();
            },
            [](Ambiente& a) { a.Clica("BtnAtualizarDados"); }, P::Pedido,
            { QStringLiteral("Exite um pedido em edição, finalize antes de atualizar dados.") } },
        { "Menu history screen closes with a reopened order -> Pedido", Lembrado,
            [](Ambiente& a) {
                // The screen factory is replaced before the click that uses it. The reopened order
                // is created by the closing screen's callback, not in prepara, because otherwise
                // the menu would leave for Pedido at the start and the history button would not be
                // tested.
                a.F().telas.PesquisaPedidoLocal = [&a](TFormPrincipal& f) {
                    return TelaQueFecha(&f, QDialog::Rejected, [&a] { a.PedidoEmEdicao(true); });
                };
                a.Clica("BtnPesquisarPedido");
            },
            P::Pedido, {} },
        { "Menu history screen closes without a reopened order -> stays", Lembrado,
            [](Ambiente& a) {
                a.F().telas.PesquisaPedidoLocal
                    = [](TFormPrincipal& f) { return TelaQueFecha(&f, QDialog::Rejected); };
                a.Clica("BtnPesquisarPedido");
                // The page is already Menu, so the later polling check would pass at once. The
                // pause gives a wrong page change after the screen closes time to happen.
                QTest::qWait(200);
            },
            P::Menu, {} },
        { "Menu BtnSair answered Sim -> Login", Lembrado,
            [](Ambiente& a) {
                // The answer must be in place before the click, since the question is raised by
                // BtnSair itself.
                a.msgs.Responde(Resposta::Sim);
                a.Clica("BtnSair");
            },
            P::Login, { QStringLiteral("Deseja efetuar logout?") } },
        { "Menu BtnSair answered Nao -> stays", Lembrado,
            [](Ambiente& a) {
                a.msgs.Responde(Resposta::Nao);
                a.Clica("BtnSair");
            },
            P::Menu, { QStringLiteral("Deseja efetuar logout?") } },
        { "Cliente BtnClienteVoltar on a new order -> Menu",
            [](Ambiente& a) {
                Lembrado(a);
                a.Catalogo();
            },
            [](Ambiente& a) {
                a.Clica("BtnIncluirPedido");
                a.Clica("BtnClienteVoltar");
            },
            P::Menu, {} },
        { "Pedido BtnPedidoVoltar -> Cliente, whose Voltar on a reopened order stays with message",
            [](Ambiente& a) {
                Lembrado(a);
                a.PedidoEmEdicao(true);
            },
            [](Ambiente& a) {
                a.Clica("BtnPedidoVoltar");
                // On failure QCOMPARE returns from this lambda only. The failure is recorded, but
                // tabela still goes on to its own checks.
                QCOMPARE(a.Pagina(), int(P::Cliente));
                a.Clica("BtnClienteVoltar");
            },
            P::Cliente, { QStringLiteral("Termine de Editar o Pedido Primeiro.") } },
        { "Pedido BtnPedidoAdicionaItens -> Produto",
            [](Ambiente& a) {
                Lembrado(a);
                a.PedidoEmEdicao(true);
            },
            [](Ambiente& a) { a.Clica("BtnPedidoAdicionaItens"); }, P::Produto, {} },
        { "Produto BtnProdutoVoltar with an order -> Pedido",
            [](Ambiente& a) {
                Lembrado(a);
                a.PedidoEmEdicao(true);
            },
            [](Ambiente& a) {
                a.Clica("BtnPedidoAdicionaItens");
                a.Clica("BtnProdutoVoltar");
            },
            P::Pedido, {} },
        { "Produto BtnProdutoVoltar with no order nor items -> stays", Lembrado,
            [](Ambiente& a) {
                // The page is set directly because the menu button would go to Cliente. This gives
                // Produto with neither an order nor items behind it, the case in which Voltar has
                // nowhere to go.
                a.F().MudaPagina(P::Produto);
                a.Clica("BtnProdutoVoltar");
            },
            P::Produto, {} },
        { "Quantidade BtnQuantidadeVoltar on a new line -> Produto", Lembrado,
            [](Ambiente& a) {
                a.F().MudaPagina(P::Quantidade);
                a.Clica("BtnQuantidadeVoltar");
            },
            P::Produto, {} },
        { "Quantidade BtnQuantidadeVoltar on an edited line -> Pedido", Lembrado,
            [](Ambiente& a) {
                // Set before the page change, because a non-zero ItemEditado is what makes the
                // Quantidade page show the delete button and makes Voltar lead to Pedido instead
                // of Produto.
                a.F().ItemEditado = 9;
                a.F().MudaPagina(P::Quantidade);
                QVERIFY(a.Filho<QWidget>("BtnQuantidadeExcluir")->isVisible());
                a.Clica("BtnQuantidadeVoltar");
                // Going back must reset the id to 0. If 9 stayed behind, the next new line would
                // be taken for an edit of that one.
                QCOMPARE(a.F().ItemEditado, 0);
                QVERIFY(!a.Filho<QWidget>("BtnQuantidadeExcluir")->isVisible());
            },
            P::Pedido, {} },
    };
    return linhas;
}

} // namespace

// Each test builds its own Ambiente, so stored data, queued answers and recorded messages do not
// pass from one test or table row to the next.
class TstNavegacao : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other slots. It needs the qApp object that QTEST_MAIN creates.
    void initTestCase() { Estilo::Aplica(*qApp); }

    void tabela_data()
    {
        QTest::addColumn<int>("linha");
        for (int i = 0; i < int(Linhas().size()); ++i)
            QTest::newRow(Linhas()[i].nome) << i;
    }

    void tabela()
    {
        QFETCH(int, linha);
        const Linha& l = Linhas()[linha];
        Ambiente a;
        if (l.prepara)
            l.prepara(a);
        // Must stay between the two steps: the start page is chosen from the data prepara stored,
        // and the clicks in age need the running main form.
        a.Inicia();
        if (l.age)
            l.age(a);
        // Polls while events are processed, as some page changes come after the click has
        // returned, for example when the history screen closes. The message checks below are made
        // once, so they have to follow it.
        QTRY_COMPARE(a.Pagina(), l.pagina);
        QCOMPARE(a.msgs.Textos(), l.mensagens);
        QCOMPARE(a.msgs.semResposta, 0);
    }

    void acoesNomeadasTrocamDePagina()
    {
        Ambiente a;
        a.Inicia();
        // Neighbouring entries name different pages, so each trigger has to cause a real change.
        // Login comes last because the app, started here without a stored user, is already on it.
        const QList<QPair<const char*, int>> acoes = { { "ChangeTabActionConfig", P::Config },
            { "ChangeTabActionMenu", P::Menu }, { "ChangeTabActionCliente", P::Cliente },
            { "ChangeTabActionPedido", P::Pedido }, { "ChangeTabActionProduto", P::Produto },
            { "ChangeTabActionQuantidade", P::Quantidade }, { "ChangeTabActionLogin", P::Login } };
        for (const auto& [nome, pagina] : acoes) {
            auto* acao = a.F().findChild<QAction*>(QString::fromLatin1(nome));
            // findChild gives null for an unknown name. The check stops the test before the
            // pointer is used and reports which action is absent.
            QVERIFY2(acao, nome);
            acao->trigger();
            QCOMPARE(a.Pagina(), pagina);
        }
        // Moves to a known page first, to show that ChangeTabActionConta exists but leaves the
        // current page as it is.
        a.F().MudaPagina(P::Cliente);
        a.F().findChild<QAction*>(QStringLiteral("ChangeTabActionConta"))->trigger();
        QCOMPARE(a.Pagina(), int(P::Cliente));
    }

    void incluirVendasComPedidoMostraOClienteNosCabecalhos()
    {
        Ambiente a;
        Lembrado(a);
        a.Catalogo();
        a.PedidoEmEdicao();
        a.Inicia();
        a.Clica("BtnIncluirPedido");
        for (const char* n : { "nome1", "nome2", "nome3" })
            QCOMPARE(a.Filho<QLabel>(n)->text(), QStringLiteral("MARIA LTDA"));
        for (const char* n : { "cpf1", "cpf2", "cpf3" })
            QCOMPARE(a.Filho<QLabel>(n)->text(), QStringLiteral("12.345.678/0001-95"));
        QCOMPARE(a.Filho<QComboBox>("PopBoxFrete")->currentText(), QStringLiteral("9 - Sem frete"));
        // Index -1 means that no payment form is selected, while the freight box above already has
        // a choice.
        QCOMPARE(a.Filho<QComboBox>("PopBoxFormaPagto")->currentIndex(), -1);
    }

    void edicaoFSemDescontoEPlanoUmaVez()
    {
        Ambiente a;
        Lembrado(a);
        a.Catalogo();
        // Has to follow Lembrado, which provisions the settings row being updated, and precede
        // Inicia, so that the app starts in edition F.
        a.Sql(QStringLiteral("update configuracoes set base_dados = 'F'"));
        a.Inicia();
        // Cliente is not the current page yet, so isVisible would be false for anything on it.
        // isVisibleTo asks whether the layout itself is hidden relative to the main form.
        QVERIFY(!a.Filho<QWidget>("LayoutTranportadora")->isVisibleTo(&a.F()));
        QVERIFY(!a.Filho<QWidget>("LayoutTipoFrete")->isVisibleTo(&a.F()));
        a.Clica("BtnIncluirPedido");
        auto* formas = a.Filho<QComboBox>("PopBoxFormaPagto");
        // Edition F has one entry more than the 10 checked in the edition N test; the extra one,
        // "Plano", sits last at index 10.
        QCOMPARE(formas->count(), 11);
        QCOMPARE(formas->itemText(10), QStringLiteral("Plano"));
        // Leaves the page and enters it again, since filling the list on each entry could add
        // "Plano" twice and give 12 instead of 11.
        a.Clica("BtnClienteVoltar");
        a.Clica("BtnIncluirPedido");
        QCOMPARE(formas->count(), 11);
        // Pedido is made current first, so that an invisible button means it was hidden and not
        // merely that its page was.
        a.F().MudaPagina(P::Pedido);
        QVERIFY(!a.Filho<QWidget>("BtnDescontoeFrete")->isVisible());
    }

    void edicaoNMostraDescontoESemPlano()
    {
        Ambiente a;
        Lembrado(a);
        a.Catalogo();
        // base_dados keeps the value Provisiona gave it; the test relies on that not being edition
        // F.
        a.Inicia();
        a.Clica("BtnIncluirPedido");
        QCOMPARE(a.Filho<QComboBox>("PopBoxFormaPagto")->count(), 10);
        QVERIFY(a.Filho<QWidget>("LayoutTranportadora")->isVisible());
        a.F().MudaPagina(P::Pedido);
        QVERIFY(a.Filho<QWidget>("BtnDescontoeFrete")->isVisible());
    }

    void paginaQuantidade_data()
    {
        // rotulo is the quantity text on the label; porPassos tells whether it is changed with the
        // plus and minus buttons (true) or typed in a box (false).
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<bool>("porPassos");
        QTest::newRow("whole number -> label with plus and minus") << "3" << true;
        QTest::newRow("quarter -> label with plus and minus") << "¼" << true;
        QTest::newRow("half -> label with plus and minus") << "½" << true;
        QTest::newRow("2,5 -> typed box holding the label text") << "2,5" << false;
    }

    void paginaQuantidade()
    {
        QFETCH(QString, rotulo);
        QFETCH(bool, porPassos);
        Ambiente a;
        a.Inicia();
        auto* q = a.F().TabItemQuantidade;
        // Both texts are set before MudaPagina, because entering the page reads the label to
        // choose the way of editing and clears the observation of a new line.
        q->LabelQuantidade->setText(rotulo);
        q->EditObservacao->setText(QStringLiteral("OBS"));
        a.F().MudaPagina(P::Quantidade);
        QCOMPARE(q->LabelQuantidade->isVisible(), porPassos);
        QCOMPARE(q->SpeedButtonMais->isVisible(), porPassos);
        QCOMPARE(q->SpeedButtonMenos->isVisible(), porPassos);
        QCOMPARE(q->EditQuantidade->isVisible(), !porPassos);
        QCOMPARE(q->LabelCaptionQuantidade->isVisible(), !porPassos);
        // The box takes over the label's text only in typed mode: "2,5" arrives unchanged, while
        // "3" leaves the box empty.
        QCOMPARE(q->EditQuantidade->text(), porPassos ? QString() : rotulo);
        QVERIFY2(q->EditObservacao->text().isEmpty(), "a new line starts without observation");
        QVERIFY(!q->BtnQuantidadeExcluir->isVisible());
    }

    void paginaQuantidadeEditandoMantemObservacao()
    {
        Ambiente a;
        a.Inicia();
        auto* q = a.F().TabItemQuantidade;
        q->EditObservacao->setText(QStringLiteral("OBS"));
        // A non-zero id marks an edit, so entering the page must keep the observation. With the id
        // left at its start value, as in paginaQuantidade, the same text is cleared.
        a.F().ItemEditado = 4;
        a.F().MudaPagina(P::Quantidade);
        QCOMPARE(q->EditObservacao->text(), QStringLiteral("OBS"));
        QVERIFY(q->BtnQuantidadeExcluir->isVisible());
    }

    void funcaoAindaAusenteAvisaEMantemPagina()
    {
        Ambiente a;
        Lembrado(a);
        a.Inicia();
        // An empty factory stands for a screen that does not exist. The button must test for it
        // and show a notice, not call it, and the menu must remain.
        a.F().telas.PesquisaPreco = nullptr; // a screen this version lacks
        a.Clica("ButtonPesqPreco");
        QCOMPARE(a.Pagina(), int(P::Menu));
        QCOMPARE(a.msgs.Textos(),
            QStringList { QStringLiteral("Esta função ainda não está disponível nesta versão.") });
    }
};

// Supplies main and the application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TstNavegacao)
#include "tst_navegacao.moc"
