// The order histories as the user meets them: the local history opened from the menu's
// "Consultar" (search, totals, the receipt, reopening an order not yet sent, deleting one, the
// buttons an order that was sent does not offer), opened straight on a just-saved order, and the
// online history's "Cons. Online" reporting a back office it cannot reach without freezing.

#include "common/Clock.h"
#include "lookups/ui/UPesquisaPedido.h"
#include "lookups/ui/UPesquisa_Pedido_local.h"
#include "support/Ambiente.h"
#include "support/VerificaLayout.h"
#include "ui/uEstilo.h"
#include "ui/MultiDetailAppearanceU.h"
#include "upload/RecusaEnvio.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// A device on the menu with a customer and three saved orders of 15/03/2024: 100,00 not sent
// (id 1), 50,00 sent as number 42 (id 2) and a received direct sale (id 3) of another day.
void TresPedidos(Ambiente& a)
{
    a.Provisiona();
    a.LoginOnlineAnterior(QStringLiteral("ANA"), QStringLiteral("SENHA"));
    a.Sql(QStringLiteral("update configuracoes set usuario_login_ativo = 7"));
    a.Catalogo();
    a.Sql(QStringLiteral(
        "insert into clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta)"
        " values (1, 77, 'LOJA DA ANA', 'X', 'SP', 1, 'N')"));
    // The two orders not sent point to the customer by cliente_id 1, while the sent one uses the
    // customer's codigo 77. Both must lead to the same customer.
    a.Sql(QStringLiteral(
        "insert into pedidos (pedido_id, numero, data, valor, cod_cli, status, tipo, recebimento) values"
        " (1, null, '2024-03-15', 100, 1, 'I', 'P', ''), (2, 42, '2024-03-15', 50, 77, 'S', 'P', ''),"
        " (3, null, '2024-03-14', 30, 1, 'I', 'V', 'S')"));
    const QString codigo = a.Valor(QStringLiteral("select codigo from produtos limit 1")).toString();
    // One item of 2 pieces for each order. The item is worth 2 x 5 = 10 and does not add up to the
    // order's valor, so a total of 150,00 can only come from the order headers.
    for (int id : { 1, 2, 3 }) {
        a.Sql(QStringLiteral(
            "insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam)"
            " values (%1, '%2', 'M', 2, 5, 1)")
                  .arg(id)
                  .arg(codigo));
        a.Sql(QStringLiteral(
            "insert into pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant, autoinc_tam)"
            " values (%1, '%2', 1, 'M', 2, 1)")
                  .arg(id)
                  .arg(codigo));
    }
}

// The secondary screen once it shows (it opens on the next turn of the event loop); null after 3 s.
template <typename T> T* EsperaTela(Ambiente& a)
{
    for (int i = 0; i < 300; ++i) {
        // A screen that exists but is not showing yet does not count, otherwise a test could click
        // on buttons before the screen is ready.
        if (T* t = a.F().findChild<T*>(); t && t->isVisible())
            return t;
        QTest::qWait(10);
    }
    return nullptr;
}

// The result can be null, so the callers check it before using the screen.
TPesquisa_Pedido_local* AbreHistorico(Ambiente& a)
{
    a.Clica("BtnPesquisarPedido");
    return EsperaTela<TPesquisa_Pedido_local>(a);
}

// A search leaves its button disabled and a change of date enables it again. A second call on the
// same screen therefore needs dates different from the previous ones, or the check on the button
// fails.
void Consulta(TPesquisa_Pedido_local* h, const QDate& ini, const QDate& fim)
{
    h->DateEdit1->setDate(ini);
    h->DateEdit2->setDate(fim);
    QVERIFY(h->BtnConsultarPedidos->isEnabled());
    h->BtnConsultarPedidos->click();
}

// Holds the application's clock at 15/03/2024 10:00 while it lives, the day of the saved orders.
// The tests declare it before Ambiente, so it is set before the application starts and released
// only after the application is gone.
struct Relogio {
    Relogio() { Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0))); }
    ~Relogio() { Clock::reset(); }
};

} // namespace

// Each test fills a new database with TresPedidos, starts the form, opens a history screen and
// acts on its widgets, then checks the screen and the tables. Rows are opened with
// ListView1ItemClick, which leads from the list page to the receipt, where the buttons for one
// order are.
class TstHistorico : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The app's style and scrolling rules, as main() installs them.
    void initTestCase() { Estilo::Aplica(*qApp); }

    void listaTotaisEReciboDoPedidoNaoEnviado();
    void botoesDoReciboPorStatus_data();
    void botoesDoReciboPorStatus();
    void editarReabreEVaiParaOPedido();
    void editarComOutroPedidoEmEdicaoRecusa();
    void excluirApagaPedidoNaoEnviado();
    void abertoParaUmPedidoSalvo();
    void consultaOnlineSemBackOfficeAvisaSemTravar();
    void motivoDoPedidoNaoEnviado_data();
    void motivoDoPedidoNaoEnviado();
    void consultaSemPedidosDizQueNaoHa();
};

void TstHistorico::listaTotaisEReciboDoPedidoNaoEnviado()
{
    Relogio r;
    Ambiente a;
    TresPedidos(a);
    a.Inicia();
    auto* h = AbreHistorico(a);
    QVERIFY(h);
    // Opening: today in both boxes, the list page, only "Fechar" and the search.
    QCOMPARE(h->DateEdit1->date(), QDate(2024, 3, 15));
    QVERIFY(h->BtnFechar->isVisible());
    QVERIFY(!h->BtnVoltar->isVisible() && !h->BtnEditar->isVisible() && !h->BtnImprimir->isVisible());

    Consulta(h, QDate(2024, 3, 15), QDate(2024, 3, 15));
    // The sale of the 14th falls outside the period and is left out of the rows and of both
    // totals.
    QCOMPARE(h->ListView1->model()->rowCount(), 2);
    // The sum covers sent and unsent orders alike: 100 + 50 in value and 2 + 2 in pieces.
    QCOMPARE(h->tvalor->text(), QStringLiteral("150,00"));
    QCOMPARE(h->tqtd->text(), QStringLiteral("4"));
    QVERIFY(!h->BtnConsultarPedidos->isEnabled());
    QVERIFY(h->ListView1->model()->index(0, 0).data().toString().startsWith(QStringLiteral("A Enviar")));

    // Row 0 is the order without a number, so the receipt shows "A enviar" in the place where a
    // sent order has its number.
    h->ListView1ItemClick(0);
    QCOMPARE(h->TabControl1->currentWidget(), h->TabItemRecibo);
    QCOMPARE(h->Label5->text(), QStringLiteral("A enviar"));
    QVERIFY(h->Memo1->toPlainText().contains(QStringLiteral("LOJA DA ANA")));
    QVERIFY(h->Memo1->isReadOnly());
    QVERIFY(h->BtnVoltar->isVisible() && !h->BtnFechar->isVisible());
    h->BtnVoltar->click();
    QCOMPARE(h->TabControl1->currentWidget(), h->TabItemLista);

    // The period ends one day before it starts, so the search is refused with a message.
    Consulta(h, QDate(2024, 3, 16), QDate(2024, 3, 15));
    QCOMPARE(a.msgs.Ultimo(), QStringLiteral("Intervalo de datas inválido."));
}

void TstHistorico::botoesDoReciboPorStatus_data()
{
    QTest::addColumn<int>("linha");
    QTest::addColumn<bool>("alteravel");
    QTest::addColumn<QString>("numero");
    QTest::newRow("not sent -> Editar and Excluir enabled") << 0 << true << QStringLiteral("A enviar");
    // Row 1 is the order sent as number 42, shown with zeros on the left up to six digits.
    QTest::newRow("sent -> Editar and Excluir disabled") << 1 << false << QStringLiteral("000042");
}

void TstHistorico::botoesDoReciboPorStatus()
{
    QFETCH(int, linha);
    QFETCH(bool, alteravel);
    QFETCH(QString, numero);
    Relogio r;
    Ambiente a;
    TresPedidos(a);
    a.Inicia();
    auto* h = AbreHistorico(a);
    QVERIFY(h);
    Consulta(h, QDate(2024, 3, 15), QDate(2024, 3, 15));
    h->ListView1ItemClick(linha);
    QCOMPARE(h->Label5->text(), numero);
    QVERIFY(h->BtnEditar->isVisible() && h->BtnCompartilhar->isVisible());
    // Both buttons stay in view for a sent order and are only disabled, so visibility and state
    // are checked apart.
    QCOMPARE(h->BtnEditar->isEnabled(), alteravel);
    QCOMPARE(h->BtnExcluir->isEnabled(), alteravel);
    // No print server in the settings: no "Imprimir".
    QVERIFY(!h->BtnImprimir->isVisible());
}

void TstHistorico::editarReabreEVaiParaOPedido()
{
    Relogio r;
    Ambiente a;
    TresPedidos(a);
    a.Inicia();
    auto* h = AbreHistorico(a);
    QVERIFY(h);
    Consulta(h, QDate(2024, 3, 15), QDate(2024, 3, 15));
    h->ListView1ItemClick(0);
    h->BtnEditar->click();
    // The page changes after the click has returned, so the test waits for it. By then the saved
    // order must have been copied into conta and conta_itens, the tables of the order being
    // edited.
    QTRY_COMPARE(a.Pagina(), int(P::Pedido));
    QCOMPARE(a.Valor(QStringLiteral("select pedido_id from conta")).toInt(), 1);
    QCOMPARE(a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(), 1);
}

void TstHistorico::editarComOutroPedidoEmEdicaoRecusa()
{
    Relogio r;
    Ambiente a;
    TresPedidos(a);
    a.Inicia();
    auto* h = AbreHistorico(a);
    QVERIFY(h);
    // Put in only after the history is open, since starting with an order in progress leads to a
    // different page. The conflict is thus found when "Editar" is clicked.
    a.PedidoEmEdicao();
    Consulta(h, QDate(2024, 3, 15), QDate(2024, 3, 15));
    h->ListView1ItemClick(0);
    h->BtnEditar->click();
    QCOMPARE(a.msgs.Ultimo(),
        QStringLiteral("Existe um registro de Pedido incompleto. Termine antes de editar outro."));
    QVERIFY(h->isVisible());
    // The refusal comes before anything is copied: the single item of order 1 did not get into the
    // order in progress.
    QCOMPARE(a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(), 0);
}

void TstHistorico::excluirApagaPedidoNaoEnviado()
{
    Relogio r;
    Ambiente a;
    TresPedidos(a);
    a.Inicia();
    auto* h = AbreHistorico(a);
    QVERIFY(h);
    // Starting one day earlier brings in the sale of the 14th, which comes first in the list.
    Consulta(h, QDate(2024, 3, 14), QDate(2024, 3, 15));
    QCOMPARE(h->ListView1->model()->rowCount(), 3);
    h->ListView1ItemClick(0); // the sale of the 14th
    // The answer is prepared before the click because the question is asked during it. With "no"
    // the three orders must remain and the receipt stays open for the second try.
    a.msgs.Responde(Resposta::Nao);
    h->BtnExcluir->click();
    QCOMPARE(a.Valor(QStringLiteral("select count(*) from pedidos")).toInt(), 3);
    a.msgs.Responde(Resposta::Sim);
    h->BtnExcluir->click();
    QCOMPARE(a.Valor(QStringLiteral("select count(*) from pedidos where pedido_id = 3")).toInt(), 0);
    // The items are deleted together with their order, so no rows are left pointing to an order
    // that does not exist.
    QCOMPARE(a.Valor(QStringLiteral("select count(*) from pedidos_itens where pedido_id = 3")).toInt(), 0);
    QCOMPARE(h->TabControl1->currentWidget(), h->TabItemLista);
    // The list is refreshed by the deletion itself, without a new search.
    QCOMPARE(h->ListView1->model()->rowCount(), 2);
}

void TstHistorico::abertoParaUmPedidoSalvo()
{
    Relogio r;
    Ambiente a;
    TresPedidos(a);
    a.Inicia();
    // The order and the flag are set first, and only then is MakeScreenShot started, which brings
    // up the history on that order's receipt instead of on the list.
    a.F().estado.vpedido_id = 1;
    a.F().estado.Compartilhar = true;
    a.F().MakeScreenShot->start();
    auto* h = EsperaTela<TPesquisa_Pedido_local>(a);
    QVERIFY(h);
    QCOMPARE(h->TabControl1->currentWidget(), h->TabItemRecibo);
    QCOMPARE(h->vpedido_id, 1);
    // Both ways out: "Fechar", and "Voltar" where it always is.
    QVERIFY(h->BtnFechar->isVisible() && h->BtnVoltar->isVisible());
    // The flag serves for one opening. Left on, it would affect the next time the history is
    // opened from the menu.
    QVERIFY(!a.F().estado.Compartilhar);
    h->BtnFechar->click();
    QTRY_VERIFY(!a.F().findChild<TPesquisa_Pedido_local*>());
}

void TstHistorico::consultaOnlineSemBackOfficeAvisaSemTravar()
{
    Relogio r;
    Ambiente a;
    TresPedidos(a);
    a.Inicia();
    a.Clica("BtnConsultaOnline");
    auto* o = EsperaTela<TPesquisaPedido>(a);
    QVERIFY(o);
    // Opening: the last 60 days, searched at once, open orders first.
    QCOMPARE(o->DateEdit1->date(), QDate(2024, 1, 15));
    QVERIFY(o->FiltroAbertos());
    // The search does not block the screen, so its failure arrives later as a message. The test
    // gives it up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!a.msgs.Textos().isEmpty(), 5000);
    // Two beginnings are accepted, because the way the connection fails depends on the machine
    // that runs the test.
    QVERIFY(a.msgs.Ultimo().startsWith(QStringLiteral("Não foi possível consultar os pedidos\r\n\r\n"))
        || a.msgs.Ultimo().startsWith(QStringLiteral("OPS!!")));
    QCOMPARE(o->ListView1->model()->rowCount(), 0);
    // The failure must also end the busy state, or the screen would still look as if it were
    // searching.
    QVERIFY(!o->Ocupado());

    // An order shown with its items: colour and size, "Editar" only for status 1.
    PedidoOnline p;
    // The order is built by hand and given straight to MostraItens, so the items page is tested
    // without a server.
    p.numero = 77;
    // Status 2 stands for an order that can no longer be changed here, hence the hidden "Editar"
    // below.
    p.status = 2;
    p.nome = QStringLiteral("LOJA DA ANA");
    ItemPedidoOnline it;
    it.cod_prod = QStringLiteral("500");
    it.nome = QStringLiteral("CAMISA POLO");
    it.cor = QStringLiteral("AZUL");
    it.tamanho = QStringLiteral("M");
    it.unidade = QStringLiteral("UN");
    it.quant_ped = 3;
    it.preco = 10.5;
    it.total = 31.5;
    o->MostraItens(p, { it });
    QCOMPARE(o->LabelItens->text(), QStringLiteral("1 item comprado"));
    QVERIFY(!o->BtnEditar->isVisible());
    auto* m = o->ListView2->model();
    // The detail line joins quantity, unit and price: 3 pieces show without decimals and the price
    // of 10.5 as R$ 10,50.
    QCOMPARE(m->index(0, 0).data(TMultiDetailItemAppearance::Detail2).toString(),
        QStringLiteral("3 UN x R$ 10,50"));
    o->BtnVoltar->click();
    QCOMPARE(o->TabControl1->currentWidget(), o->TabItemLista);
}

// In preparo the prefix "cliente:" or "pedido:" tells whose refusal to record and the rest is its
// text. Empty means nothing was recorded.
void TstHistorico::motivoDoPedidoNaoEnviado_data()
{
    QTest::addColumn<int>("pedido");
    QTest::addColumn<QString>("preparo"); // what the last synchronisation left
    QTest::addColumn<QString>("lista"); // start of the list row
    QTest::addColumn<QString>("motivo"); // empty: none shown
    // Order 4 belongs to a customer who has no codigo yet, so the reason speaks of the customer
    // and not of the order.
    QTest::newRow("customer not registered -> waits for its registration")
        << 4 << ""
        << "A Enviar (aguarda o cliente)"
        << "Aguardando o cadastro do cliente no servidor: o cliente vai na próxima atualização de dados, "
           "e o pedido logo depois.";
    QTest::newRow("customer refused by the back office -> waits, with the refusal")
        << 4 << "cliente:CPF JÁ CADASTRADO EM OUTRO CLIENTE."
        << "A Enviar (aguarda o cliente)"
        << "Aguardando o cadastro do cliente no servidor, que o recusou: CPF JÁ CADASTRADO EM OUTRO "
           "CLIENTE.";
    QTest::newRow("order refused -> the last refusal") << 1 << "pedido:Incluir Pedido PRAZO 9 INEXISTENTE."
                                                       << "A Enviar (recusado)"
                                                       << "Recusado pelo servidor: Incluir Pedido PRAZO 9 "
                                                          "INEXISTENTE.";
    // A timeout recorded for the order is not a refusal of its content. The list shows no note in
    // brackets, which the two spaces after "A Enviar" check, and the receipt only says that the
    // order waits.
    QTest::newRow("back office not reached -> no refusal, the next run")
        << 1 << "pedido:Incluir Pedido Tente novamente, Timeout de conexão."
        << "A Enviar  "
        << "Aguardando a próxima atualização de dados para ser enviado.";
    // A refusal left from before the order was sent must not show once the order has its number.
    QTest::newRow("sent -> nothing to say") << 2 << "pedido:Incluir Pedido ANTIGO."
                                            << "000042"
                                            << "";
}

void TstHistorico::motivoDoPedidoNaoEnviado()
{
    QFETCH(int, pedido);
    QFETCH(QString, preparo);
    QFETCH(QString, lista);
    QFETCH(QString, motivo);
    Relogio r;
    Ambiente a;
    TresPedidos(a);
    // A customer registered on the device only, with an order of its own.
    a.Sql(QStringLiteral(
        "insert into clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta, status)"
        " values (2, null, 'CLIENTE NOVO', 'X', 'SP', 1, 'N', 'I');"
        "insert into pedidos (pedido_id, numero, data, valor, cod_cli, status, tipo) values"
        " (4, null, '2024-03-15', 10, 2, 'I', 'P');"
        "insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam)"
        " select 4, cod_prod, tamanho, 1, 10, 1 from pedidos_itens where pedido_id = 1"));
    // mid() skips the prefix, 8 characters for "cliente:" and 7 for "pedido:". The refusals are
    // recorded before the form starts, as an earlier synchronisation would have left them.
    if (preparo.startsWith(QLatin1String("cliente:")))
        RegistraRecusaCliente(a.Banco(), 2, preparo.mid(8));
    else if (preparo.startsWith(QLatin1String("pedido:")))
        RegistraRecusaPedido(a.Banco(), pedido, preparo.mid(7));
    a.Inicia();
    auto* h = AbreHistorico(a);
    QVERIFY(h);
    Consulta(h, QDate(2024, 3, 15), QDate(2024, 3, 15));
    // Order 4 has the same date as orders 1 and 2, so the row is found by the order's id kept in
    // Qt::UserRole and not by an assumed position.
    int linha = -1;
    for (int i = 0; i < h->ListView1->model()->rowCount(); ++i)
        if (h->ListView1->model()->index(i, 0).data(Qt::UserRole).toInt() == pedido)
            linha = i;
    QVERIFY(linha >= 0);
    const QString texto = h->ListView1->model()->index(linha, 0).data().toString();
    QVERIFY2(texto.startsWith(lista), qPrintable(texto));
    h->ListView1ItemClick(linha);
    // The label is hidden when there is nothing to say, rather than left in view without text.
    QCOMPARE(h->LabelMotivo->isVisible(), !motivo.isEmpty());
    if (!motivo.isEmpty())
        QCOMPARE(h->LabelMotivo->text(), motivo);
    // The reason reads whole on a 360-pixel phone.
    a.F().resize(360, 640);
    h->resize(360, 640);
    // The new size reaches the children only when the pending events run. Measuring before that
    // would judge the old layout.
    QApplication::processEvents();
    // Each problem is printed before the final check, so a failure shows all of them and not just
    // that the list was not empty.
    const QStringList problemas = ProblemasDeLayout(*h, ExcecoesPadrao());
    for (const QString& p : problemas)
        qWarning("%s", qPrintable(p));
    QVERIFY(problemas.isEmpty());
}

void TstHistorico::consultaSemPedidosDizQueNaoHa()
{
    Relogio r;
    Ambiente a;
    TresPedidos(a);
    a.Inicia();
    auto* h = AbreHistorico(a);
    QVERIFY(h);
    // Found by its object name, so renaming the label in the screen breaks this test and not the
    // build.
    auto* nenhum = h->findChild<QLabel*>(QStringLiteral("LabelNenhum"));
    QVERIFY(nenhum);
    QVERIFY2(!nenhum->isVisible(), "nothing said before a search");
    // January has no saved orders, so the search succeeds with an empty list. That is the only
    // case in which the notice may show.
    Consulta(h, QDate(2024, 1, 1), QDate(2024, 1, 31));
    QCOMPARE(h->ListView1->model()->rowCount(), 0);
    QVERIFY(nenhum->isVisible());
    QCOMPARE(nenhum->text(), QStringLiteral("Nenhum pedido encontrado no período."));
    // A search that finds orders must take the notice of the previous one away.
    Consulta(h, QDate(2024, 3, 15), QDate(2024, 3, 15));
    QVERIFY(!nenhum->isVisible());
}

QTEST_MAIN(TstHistorico)
#include "tst_historico.moc"
