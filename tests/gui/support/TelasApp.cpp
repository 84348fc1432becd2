/*
 * Takes the app through its screens at each requested window size and hands every prepared state
 * to a visitor callback. `PercorreTelas` runs the scenarios in turn; each builds its own
 * `Ambiente`, writes its rows, starts the main form with `Inicia` and then drives pages, sheets
 * and secondary screens. `Visitante` passes each state on, either as a window through `Tela` or as
 * a message dialog through `Mensagem`. The numbers in the visit names continue from one scenario
 * to the next, so a new state in the middle affects the names after it.
 */
#include "support/TelasApp.h"

#include "FixturePedido.h"
#include "common/Clock.h"
#include "customers/ui/UPesquisaCliente.h"
#include "customers/ui/UPesquisaListas.h"
#include "customers/ui/uIncluiCliente.h"
#include "lookups/ui/MostraEstoque.h"
#include "lookups/ui/PesquisaPreco.h"
#include "lookups/ui/UPesquisaPedido.h"
#include "lookups/ui/UPesquisa_Pedido_local.h"
#include "lookups/ui/VisualizaFotos.h"
#include "order/ui/Pergunta.h"
#include "order/ui/UDesconto_Frete.h"
#include "order/ui/uProdutoGrade.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaConfig.h"
#include "pages/ui/PaginaMenu.h"
#include "pages/ui/PaginaProduto.h"
#include "pages/ui/PaginaQuantidade.h"
#include "remote/TabelaResultado.h"
#include "support/Ambiente.h"
#include "support/CatalogoPequeno.h"
#include "ui/Fotos.h"
#include "ui/Loading.h"
#include "ui/uComponentes.h"
#include "ui/uMensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

namespace vendas::teste {

namespace {

using P = TFormPrincipal;

// The fixtures write 2024-03-15 as text in their SQL, so a change here must be made there too.
const QDateTime kAgora(QDate(2024, 3, 15), QTime(10, 30));
// This number and the name below repeat customer 1 of `Cadastros`. They are passed straight to the
// page headers, so the copies have to stay equal.
const QString kCnpjCliente = QStringLiteral("11.222.333/0001-81");
// Long names, as back offices have them: the screens must cope with them at 360 px.
const QString kNomeCliente = QStringLiteral("ALFA CONFECCOES E COMERCIO DE ROUPAS LTDA");

// Puts "today" at a fixed date for the length of a scenario.
struct RelogioFixo {
    RelogioFixo() { Clock::setFixed(kAgora); }
    // Done in the destructor so that the real clock also returns when a failed QVERIFY leaves the
    // scenario early.
    ~RelogioFixo() { Clock::reset(); }
};

// Customers, representative, carrier, payment terms, colours and the reference lists of the
// closing sheet.
void Cadastros(Ambiente& a)
{
    QString erro;
    // One call runs the whole script. Customer 1 refers to representative 7, carrier 3 and payment
    // term 2, which are inserted after it, so these codes must change together. The customer also
    // has two keys, `cliente_id` 1 and `codigo` 100, and the fixtures use both.
    QVERIFY2(a.Banco().exec(QStringLiteral(R"(
        insert into clientes (cliente_id, codigo, nome, cnpj_cpf, cidade, uf, func_cadastro, mala_direta,
                              guia, cod_transp, cod_prazo, forma, opcao_preco, bloqueado)
        values (1, 100, 'ALFA CONFECCOES E COMERCIO DE ROUPAS LTDA', '11.222.333/0001-81', 'SAO PAULO', 'SP', 1,
                'N', 7, 3, 2, 8, 'A', 'N');
        insert into guias (codigo, nome, cidade, uf, comissao)
               values (7, 'JOAO CARLOS DE OLIVEIRA REPRESENTACOES', 'SAO PAULO', 'SP', 5);
        insert into transportadora (codigo, nome, cidade, uf) values (3, 'TRANSLOG CARGAS E ENCOMENDAS', 'SAO PAULO', 'SP');
        insert into prazo (codigo, descricao, tipo, juros) values (1, 'A VISTA', 0, 0), (2, '30/60/90 DIAS', 1, 0);
        insert into classif_ped (codigo, descricao) values (1, 'VAREJO'), (2, 'ATACADO ESPECIAL');
        insert into tipo_venda (codigo, descricao) values (5, 'BALCAO');
        insert into cartao (codigo, desconto, descricao, prazo, bandeira, parc, ativo)
               values (10, 0, 'VISA CREDITO', 30, 1, 'N', 'S');
        insert into parcelas (numero, descricao) values (1, '1X'), (2, '2X'), (3, '3X');
        update configuracoes set ip = '192.168.0.50', porta = '211', usuario = 'ADMIN', senha = '1234';
    )"),
                 &erro),
        qPrintable(erro));
}

// The working order of customer 1 with its header filled.
void ContaCliente(Ambiente& a, double desconto = 0, double frete = 0)
{
    // The codes 7, 3 and 2 are those of `Cadastros`, which has to run as well for them to have
    // names. QString::arg writes the doubles with a decimal point whatever the locale, so they
    // stay valid SQL. Delivery is 14 days after the order date.
    a.Sql(QStringLiteral(
        "insert into conta (data, data_entr, cod_cli, obs_ped, opcao_preco, guia, cod_transp, cod_prazo,"
        " forma_pagto, frete, desconto, valor_frete) values ('2024-03-15', '2024-03-29', 1,"
        " 'ENTREGAR NA LOJA DO CENTRO ATE AS 17H', 'A', 7, 3, 2, 8, 9, %1, %2)")
              .arg(desconto)
              .arg(frete));
}

TFormPrincipal& Inicia(Ambiente& a, const QSize& tamanho)
{
    // The form is shown first and resized afterwards. Activation matters for typed keys and focus,
    // and the events are processed so that the new size has reached the layouts before the first
    // visit.
    TFormPrincipal& f = a.Inicia();
    f.resize(tamanho);
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
    return f;
}

class Visitante {
public:
    Visitante(const VisitaTela& visita, const QSize& tamanho)
        : visita_(visita)
        , tamanho_(tamanho)
    {
    }

    void Tela(const char* nome, QWidget& janela)
    {
        // Pending layout and paint events run first, so the visitor sees the state just set. The
        // window is passed twice because here the thing visited is also the main window;
        // `Mensagem` passes the dialog and the form behind it.
        QApplication::processEvents();
        visita_(TelaVisitada { QString::fromLatin1(nome), tamanho_, &janela, &janela });
    }

    // Runs `dispara` with the app's real message dialogs; the message it raises is visited and
    // then answered with the cautious button.
    void Mensagem(const char* nome, Ambiente& a, const std::function<void()>& dispara)
    {
        // The scenario's scripted messages step aside here, so that the message appears as a real
        // dialog.
        MensagensDialogo dialogo;
        DefineMensagens(&dialogo);
        bool visitou = false;
        QTimer espera;
        // The timer has to be running before `dispara`, which may not return until the message is
        // answered. The modal dialog's event loop keeps the timer going, so the visit takes place
        // from inside that call.
        espera.setInterval(20);
        QObject::connect(&espera, &QTimer::timeout, &espera, [&] {
            // Another modal window, or a message not yet visible, is left alone and looked at
            // again 20 ms later.
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg || dlg->objectName() != QLatin1String("DialogoMensagem") || !dlg->isVisible())
                return;
            // Stopped before processEvents, which could otherwise fire the timer again and visit
            // the same dialog twice.
            espera.stop();
            QApplication::processEvents();
            visita_(TelaVisitada { QString::fromLatin1(nome), tamanho_, dlg, a.form.get() });
            visitou = true;
            dlg->reject();
        });
        espera.start();
        dispara();
        QTRY_VERIFY_WITH_TIMEOUT(visitou, 5000);
        DefineMensagens(&a.msgs);
    }

private:
    // Only a reference is kept, so the callback must outlive this object; `PercorreTelas` holds it
    // for the whole walk.
    const VisitaTela& visita_;
    QSize tamanho_;
};

// Login, settings and menu pages, with their overlays and messages.
void Entrada(Visitante& v, const QSize& tamanho)
{
    Ambiente a;
    a.Provisiona();
    // Leaves a remembered online login for ANA but nobody logged in, so the app starts at the
    // login page.
    a.LoginOnlineAnterior(QStringLiteral("ANA"), QStringLiteral("S"), 7, QStringLiteral("ANA PAULA VENDAS"));
    a.Catalogo();
    Cadastros(a);
    a.Sql(QStringLiteral("insert into pedidos (pedido_id, data, cod_cli, valor, status) values"
                         " (41, '2024-03-14', 1, 320.5, 'I'), (42, '2024-03-15', 1, 89.9, 'I')"));
    TFormPrincipal& f = Inicia(a, tamanho);

    QTest::keyClicks(a.Filho<QLineEdit>("EditUsuario"), QStringLiteral("ana"));
    QTest::keyClicks(a.Filho<QLineEdit>("EditSenha"), QStringLiteral("senha"));
    v.Tela("01_login", f);
    // The wait overlay is shown and hidden by hand: no login is running behind it, so the state
    // lasts as long as the visit needs.
    f.Aguarde->Mostra();
    v.Tela("02_login_aguarde", f);
    f.Aguarde->Esconde();
    // The user name stays and the password is emptied, which makes the login button raise a
    // message instead of going on.
    a.Filho<QLineEdit>("EditSenha")->clear();
    v.Mensagem(
        "03_login_mensagem", a, [&] { QTest::mouseClick(a.Filho<QPushButton>("BtnLogin"), Qt::LeftButton); });

    a.Clica("SpeedButtonConfig");
    v.Tela("04_config_codigo", f);
    v.Mensagem("05_config_mensagem", a, [&] {
        // The tap lands where the user sees the label: scrolled into view first.
        f.TabItemConfig->VertScrollBoxConfig->ensureWidgetVisible(f.TabItemConfig->LabelIMEI);
        QTest::mouseClick(f.TabItemConfig->LabelIMEI, Qt::LeftButton, {}, QPoint(5, 5));
    });
    // Swaps the two settings groups directly, so the server fields can be visited without typing a
    // code.
    f.TabItemConfig->LayoutConfigSenha->hide();
    f.TabItemConfig->LayoutConfigServidor->show();
    v.Tela("06_config_servidor", f);
    f.MostraGrupoCodigo();

    // No login took place in this scenario, so the name is put both in the state and on the menu
    // label before the page is changed.
    f.estado.AtendenteNome = QStringLiteral("ANA PAULA VENDAS");
    f.TabItemMenu->LabelAtendente->setText(f.estado.AtendenteNome);
    f.MudaPagina(P::Menu);
    v.Tela("07_menu", f);
    TLoading::Show(&f, QStringLiteral("Atualizando dados..."));
    // Keeps the event loop running for 300 ms so that the loading overlay can come up before the
    // visit.
    QTest::qWait(300);
    v.Tela("08_menu_atualizando", f);
    TLoading::Hide();
    // The message is answered by rejecting it, so the main form is still there when the scenario
    // ends.
    v.Mensagem("09_menu_mensagem", a, [&] { a.Clica("BtnSair"); });
}

// The order header of a new order and of an order being edited.
void Cabecalho(Visitante& v, const QSize& tamanho)
{
    // Declared before `a` and therefore destroyed after it: the date stays fixed for the whole
    // life of the database and the form.
    RelogioFixo relogio;
    Ambiente a;
    a.Provisiona();
    a.Catalogo();
    Cadastros(a);
    TFormPrincipal& f = Inicia(a, tamanho);
    // The user and attendant ids are set directly in the state, in place of a login.
    f.estado.UsuarioLogin = 21;
    f.estado.AtendenteLogin = 31;
    f.MudaPagina(P::Menu);
    // `conta` has no row yet, so the button leads to an empty header.
    a.Clica("BtnIncluirPedido");
    v.Tela("10_cabecalho_novo", f);

    // The row is written while the form is already running, so the form knows nothing of it until
    // `CarregaCabecalho` reads it. Keep this order: row, load, then page.
    ContaCliente(a);
    f.MudaPagina(P::Menu);
    f.CarregaCabecalho();
    f.MudaPagina(P::Cliente);
    v.Tela("11_cabecalho", f);
}

// The order items page with real lines, its two sheets, and the page of an order without lines.
void Pedido(Visitante& v, const QSize& tamanho)
{
    RelogioFixo relogio;
    Ambiente a;
    const QString anterior = QDir::currentPath();
    QVERIFY(QDir::setCurrent(a.dir.path())); // the closing sheet keeps its choices in the folder
    a.Provisiona();
    Cadastros(a);
    a.Sql(QStringLiteral("insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda)"
                         " values ('123', 'CAMISETA BASICA', 'UN', 10, 25.5)"));
    // A discount of 5 and a freight of 30 give the totals and the discount and freight sheet
    // something to show.
    ContaCliente(a, 5, 30);
    // The lines mix fractional quantities (2.5 and 0.25) with a whole one, and one line without
    // colour and size with two that have them. Only 123 has a row in `produtos`; the other two
    // lines carry their own names.
    InsereLinha(
        a, { "123", "123-CAMISETA BÁSICA GOLA CARECA", 2.5, 25.5, {}, {}, {}, {}, "ENTREGAR À TARDE" });
    InsereLinha(a, { "500", "500-CAMISA POLO PIQUET", 3, 39.9, 7, "AZUL ROYAL", "M", 2, {} });
    InsereLinha(a, { "200", "200-CALÇA JEANS SKINNY", 0.25, 88, 8, "PRETO", "G", 3, {} });
    TFormPrincipal& f = Inicia(a, tamanho);
    f.dm.BASE_DADOS = u'N';
    f.estado.tipo_usuario = 0;
    f.MudaPagina(P::Menu);
    // The same button as in `Cabecalho`, but the order now has a header and lines, so the items
    // page is expected.
    a.Clica("BtnIncluirPedido");
    v.Tela("12_pedido_itens", f);

    // A null result means that the sheet did not open; its visit is then skipped, and the close
    // call below runs either way.
    if (AbreFolha<TDesconto_Frete>(a, "BtnDescontoeFrete"))
        v.Tela("13_folha_desconto_frete", f);
    FechaFolhaAberta();

    // One open sheet serves two visits: first as an order with a class chosen, then switched to a
    // sale with receipt, payment form, card and instalments. The indexes count from zero.
    if (auto* p = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar")) {
        p->RadBtnPedido->click();
        p->ClassPed->setCurrentIndex(1);
        v.Tela("14_folha_fechamento_pedido", f);
        p->RadBtnVenda->click();
        p->ChkBoxRecebimento->click();
        p->PopBoxFormaPagto->setCurrentIndex(1);
        p->PopBoxCartao->setCurrentIndex(0);
        p->PopBoxParcela->setCurrentIndex(2);
        v.Tela("15_folha_fechamento_venda", f);
    }
    FechaFolhaAberta();

    // The lines are deleted behind the open page, which shows the empty order only after
    // `AtualizaSubTotais`.
    a.Sql(QStringLiteral("delete from conta_itens"));
    f.AtualizaSubTotais();
    v.Tela("16_pedido_vazio", f);
    // Leaves the temporary folder before `a` is destroyed, because QTemporaryDir deletes it then.
    QDir::setCurrent(anterior);
}

// Product search, and the quantity page of a new line, of a reopened half and of a typed
// quantity.
void Produto(Visitante& v, const QSize& tamanho)
{
    Ambiente a;
    CatalogoPequeno(a);
    // Photos are switched on and 123 gets a photo mark before the form starts, so that the search
    // list has a thumbnail to deal with.
    a.Sql(QStringLiteral("update configuracoes set exibe_foto_produto = 1"));
    a.Sql(QStringLiteral("update produtos set md5_foto = 'x' where codigo = '123'"));
    TFormPrincipal& f = Inicia(a, tamanho);
    // `CatalogoPequeno` has no such customer; the header texts come straight from the constants.
    f.MostraClienteNosCabecalhos(kCnpjCliente, kNomeCliente);
    f.MudaPagina(P::Produto);
    f.TabItemProduto->EditProduto->setText(QStringLiteral("A"));
    f.PesquisaProdutos(false);
    QTest::qWait(300); // the thumbnail queue answers on its own turn
    v.Tela("17_produto_busca", f);

    // Puts a quantity of 3 in front of code 123. The search leaves the product in the list, and
    // the click on its first row opens the quantity page.
    f.TabItemProduto->EditProduto->setText(QStringLiteral("3*123"));
    f.PesquisaProdutos(false);
    f.ListViewProdutoItemClick(0);
    f.TabItemQuantidade->EditObservacao->setText(QStringLiteral("ENTREGAR À TARDE"));
    v.Tela("18_quantidade_nova", f);

    // The totals are worked out by hand and must follow the other columns: 0.5 x 30 = 15 and 2.5 x
    // 25.5 = 63.75.
    a.Sql(QStringLiteral(
        "insert into conta_itens (cod_prod, nome, observacao, quant, preco, total, codigo_cor, nome_cor,"
        " tamanho) values ('800', '800-GRAVATA LISA', 'PRESENTE', 0.5, 30, 15, 1, 'SEM COR', 'UN'),"
        " ('123', '123-CAMISETA M12', null, 2.5, 25.5, 63.75, 1, 'SEM COR', 'UN')"));
    // Both lines come from one insert into a fresh table, so their ids are consecutive: the
    // highest is the 2.5 of product 123 and the one before it the 0.5 of product 800.
    const int ultimo = a.Valor(QStringLiteral("select max(conta_itens_id) from conta_itens")).toInt();
    f.AbreItemNaQuantidade(ultimo - 1);
    v.Tela("19_quantidade_reaberta", f);
    f.MudaPagina(P::Pedido); // a line is reopened from the order items page
    f.AbreItemNaQuantidade(ultimo);
    v.Tela("20_quantidade_digitada", f);
}

// The colour and size grid of a product sold at the product's price and of one priced by size.
void Grade(Visitante& v, const QSize& tamanho)
{
    Ambiente a;
    a.Provisiona();
    Cadastros(a);
    QString erro;
    // Product 500 has its price on the product (39.9) and null prices on its sizes; 510 is the
    // reverse, with zero on the product, price type '2', and 129.9 and 1139.9 on sizes P and M.
    // Detailed stock is uneven on purpose of the data: colour 3 of 500 has none and colour 2 has
    // size M only. The order already holds 2 of size P and 3 of size M in colour 1, with totals
    // 79.8 and 119.7.
    QVERIFY2(a.Banco().exec(QStringLiteral(R"(
        insert into cores (NUMERO, NOME, COD_COR, TOM, COR_HTML) values (1, 'AZUL ROYAL', 'C01', 0, '#1E50C8'),
               (2, 'VERDE BANDEIRA', 'C02', 0, '#20A040'), (3, 'VERMELHO', 'C03', 0, '#D02030');
        insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, preco_venda_lj, inativo, tipo_preco)
               values ('500', 'CAMISA POLO PIQUET', 'PC', 100, 39.9, 49.9, 'N', null),
                      ('510', 'VESTIDO LONGO ESTAMPADO', 'PC', 100, 0, 0, 'N', '2');
        insert into cores_prod (cod_prod, cod_cor) values ('500', 1), ('500', 2), ('500', 3), ('510', 1);
        insert into tamanho_prod (cod_prod, autoinc, tamanho, detalhe, preco_venda, preco_venda_lj)
               values ('500', 1, 'P', null, null, null), ('500', 2, 'M', null, null, null),
                      ('500', 3, 'G', null, null, null), ('500', 4, 'GG', 'EXTRA G', null, null),
                      ('510', 1, 'P', null, 129.9, 159.9), ('510', 2, 'M', null, 1139.9, 1159.9);
        insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values ('500', 1, 'P', 12),
               ('500', 1, 'M', 20), ('500', 1, 'G', 8), ('500', 2, 'M', 5), ('510', 1, 'P', 3);
        insert into conta_itens (cod_prod, nome, quant, preco, total, codigo_cor, nome_cor, tamanho, autoinc)
               values ('500', 'CAMISA POLO PIQUET', 2, 39.9, 79.8, 1, 'AZUL ROYAL', 'P', 1),
                      ('500', 'CAMISA POLO PIQUET', 3, 39.9, 119.7, 1, 'AZUL ROYAL', 'M', 2);
    )"),
                 &erro),
        qPrintable(erro));
    ContaCliente(a);
    TFormPrincipal& f = Inicia(a, tamanho);
    // The same price option that `ContaCliente` wrote in the order header.
    f.estado.OpcaoPreco = QStringLiteral("A");
    f.CarregaCabecalho();
    f.MostraClienteNosCabecalhos(kCnpjCliente, kNomeCliente);
    f.MudaPagina(P::Produto);
    TFormProdutoGrade* g = TFormProdutoGrade::Abre(f, QStringLiteral("500"));
    QVERIFY(g);
    v.Tela("21_grade_cores", f);
    // The sizes belong to a colour, so the first colour has to be picked before the size list can
    // be visited.
    g->ListViewProdutoCorItemClick(0);
    g->EditObs->setText(QStringLiteral("BORDAR LOGO NO PEITO"));
    v.Tela("22_grade_tamanhos", f);
    // The first grid is removed before the next one opens, so 510 appears over the product page
    // and not over the grid of 500.
    delete g;
    g = TFormProdutoGrade::Abre(f, QStringLiteral("510"));
    QVERIFY(g);
    // 510 has a single colour, so row 0 is the only choice.
    g->ListViewProdutoCorItemClick(0);
    v.Tela("23_grade_tamanhos_preco", f);
    delete g;
}

// The customer search with its state and city filters, the registration of a company filled in
// (and of a person, shorter) and the three pick lists, each over the main screen as the app opens it.
void Clientes(Visitante& v, const QSize& tamanho)
{
    RelogioFixo relogio;
    Ambiente a;
    a.Provisiona();
    Cadastros(a);
    // Both customers are in SP, so the state filter alone keeps both; the city filter is what
    // leaves this one. It has no `codigo` yet, and its accents and long name test the width of the
    // list.
    a.Sql(QStringLiteral(
        "insert into clientes (cliente_id, codigo, nome, fantasia, cnpj_cpf, cidade, uf, func_cadastro,"
        " mala_direta) values (2, null, 'JOÃO DA SILVA COMÉRCIO DE MODAS E CONFECÇÕES LTDA',"
        " 'MODAS JOÃO', '111.444.777-35', 'SÃO JOSÉ DOS CAMPOS', 'SP', 1, 'S')"));
    TFormPrincipal& f = Inicia(a, tamanho);
    f.estado.AtendenteNome = QStringLiteral("ANA PAULA VENDAS");
    f.MudaPagina(P::Cliente);
    // Returns the very pointer it was given, which is why the callers can cast it back with
    // static_cast. A screen that does not appear within 5 seconds only causes a warning here.
    auto abre = [&](QDialog* tela) {
        f.AbreTela(tela);
        if (!QTest::qWaitFor([tela] { return tela->isVisible(); }, 5000))
            qWarning("%s não apareceu", qPrintable(tela->objectName()));
        QApplication::processEvents();
        return tela;
    };

    auto* pesquisa = static_cast<TPesquisaCliente*>(abre(new TPesquisaCliente(f)));
    v.Tela("24_pesquisa_cliente", *pesquisa);
    pesquisa->ComboBoxUF->setCurrentText(QStringLiteral("SP"));
    pesquisa->ComboBoxCidade->setCurrentText(QStringLiteral("SÃO JOSÉ DOS CAMPOS"));
    pesquisa->Pesquisa();
    v.Tela("25_pesquisa_cliente_filtros", *pesquisa);
    // Each screen is closed before the next one opens, so there is one at a time over the main
    // form.
    pesquisa->done(QDialog::Rejected);

    auto* cadastro = static_cast<TIncluiCliente*>(abre(new TIncluiCliente(f)));
    v.Tela("26_cadastro_pessoa", *cadastro);
    // The screen opened as the registration of a person; this click turns it into that of a
    // company before the fields are filled.
    cadastro->RadioButtonPJ->click();
    cadastro->EdtCnpjCpf->setText(QStringLiteral("55.666.777/0001-81"));
    cadastro->EdtNome->setText(QStringLiteral("MODAS ESTRELA DO SUL COMÉRCIO DE CONFECÇÕES LTD"));
    cadastro->EdtFantasia->setText(QStringLiteral("ESTRELA DO SUL"));
    cadastro->EdtEndereco->setText(QStringLiteral("RUA DAS PALMEIRAS"));
    cadastro->EdtCidade->setText(QStringLiteral("MARINGÁ"));
    // The wait label is shown directly and hidden again after the visit; no lookup has to be
    // running.
    cadastro->LabelAguarde->show();
    v.Tela("27_cadastro_empresa", *cadastro);
    cadastro->LabelAguarde->hide();
    // The form is taller than the window, so it is scrolled to the mobile number to visit its
    // lower end.
    cadastro->VertScrollBox->ensureWidgetVisible(cadastro->EdtCelular);
    v.Tela("28_cadastro_empresa_fim", *cadastro);
    cadastro->done(QDialog::Rejected);

    v.Tela("29_lista_representante", *abre(new TPesquisaRepresentante(f)));
    // The list was passed on without keeping a pointer, so it is found again by its type among the
    // children of the main form.
    f.findChild<TPesquisaRepresentante*>()->done(QDialog::Rejected);
    v.Tela("30_lista_transportadora", *abre(new TPesquisaTransportadora(f)));
    f.findChild<TPesquisaTransportadora*>()->done(QDialog::Rejected);
    v.Tela("31_lista_prazo", *abre(new TPesquisaPrazo(f)));
    f.findChild<TPesquisaPrazo*>()->done(QDialog::Rejected);
}

// Shows a secondary screen the way the app does and waits until it is on show.
template <typename T> T* MostraTela(TFormPrincipal& f, T* tela)
{
    f.AbreTela(tela);
    if (!QTest::qWaitFor([tela] { return tela->isVisible(); }, 5000)) {
        // QVERIFY cannot be used in a function that returns a value, so the failure is recorded
        // through qFail and the caller has to stop on null.
        QTest::qFail("a tela não apareceu", __FILE__, __LINE__);
        return nullptr;
    }
    return tela;
}

// A photo as the photo server sends it.
QByteArray FotoDemo(const QColor& cor)
{
    // A pale 600 x 600 square with a coloured block from x = 150 to 450, so the margins at the
    // left and right are equal.
    QPixmap p(600, 600);
    p.fill(QColor(0xF4, 0xF4, 0xF2));
    QPainter pt(&p);
    pt.fillRect(150, 100, 300, 420, cor);
    // The painter must let go of the pixmap before it is encoded.
    pt.end();
    return FotoPng(p);
}

// Price check (one price with counter price and location, price per size), the stock screen
// with its detail lines, and the photo viewer with photos.
void Consultas(Visitante& v, const QSize& tamanho)
{
    Ambiente a;
    a.Provisiona();
    a.Sql(QStringLiteral("update configuracoes set OUTROS_ESTOQUES = 'S'"));
    a.Sql(QStringLiteral(
        "insert into clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta,"
        " DESCONTO_ITENS) values (1, 0, 'CONSUMIDOR', 'MARINGA', 'PR', 1, 'N', 10)"));
    // Product 123 has one price, a counter price and a shelf location. Product 900 has price type
    // '2', a promotion with 12.5 and no location; its ten sizes below go from 80 to 99.
    a.Sql(QStringLiteral(
        "insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, preco_venda_lj, tipo_preco,"
        " localizacao, promocao, desconto_auto) values"
        " ('123', 'CAMISETA BÁSICA GOLA CARECA MANGA CURTA ALGODÃO', 'UN', 10, 1225.5, 1339.9, '1',"
        " 'CORREDOR 4 - PRATELEIRA B', 'N', null),"
        " ('900', 'CALÇA JEANS SKINNY LAVAGEM ESCURA', 'PC', 0, 80, 120, '2', '', 'S', 12.5)"));
    a.Sql(QStringLiteral(
        "insert into tamanho_prod (cod_prod, autoinc, tamanho, preco_venda, preco_venda_lj) values"
        " ('900', 1, '34', 80, 120), ('900', 2, '36', 80, 120), ('900', 3, '38', 85, 125),"
        " ('900', 4, '40', 85, 125), ('900', 5, '42', 90, 130), ('900', 6, '44', 90, 130),"
        " ('900', 7, '46', 95, 135), ('900', 8, '48', 95, 135), ('900', 9, '50', 99, 139),"
        " ('900', 10, '52', 99, 139)"));
    a.Sql(QStringLiteral("insert into cores (numero, nome, cod_cor, cor_html) values"
                         " (7, 'AZUL ROYAL', 'AZR', '#1E40AF'), (8, 'OFF WHITE MESCLA', 'OFFWM', '')"));
    // Three colour and size pairs have stock. The pending and production rows below fall on two of
    // the same pairs, so the stock list still has three lines.
    a.Sql(QStringLiteral("insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values"
                         " ('900', 7, '38', 12), ('900', 7, '40', 1250.5), ('900', 8, '38', 4)"));
    a.Sql(
        QStringLiteral("insert into pedido_pend (cod_prod, cor, tamanho, quant) values ('900', 7, '38', 3)"));
    a.Sql(QStringLiteral(
        "insert into estoque_producao (cod_prod, cor, tamanho, quant) values ('900', 8, '38', 20)"));
    TFormPrincipal& f = Inicia(a, tamanho);
    f.dm.BASE_DADOS = u'N';
    f.estado.AtendenteNome = QStringLiteral("ANA VENDAS");

    auto* preco = MostraTela(f, new TPesquisaPreco(f));
    if (!preco)
        return;
    v.Tela("32_consulta_preco_vazia", *preco);
    preco->EditProduto->setText(QStringLiteral("123"));
    preco->BuscaPreco(preco->EditProduto->text());
    v.Tela("33_consulta_preco", *preco);
    // Clears the result of 123, so that nothing of it remains when 900 is shown.
    preco->Limpa();
    preco->EditProduto->setText(QStringLiteral("900"));
    preco->BuscaPreco(preco->EditProduto->text());
    v.Tela("34_consulta_preco_tamanhos", *preco);
    preco->ButtonEstoqueClick();
    TMostraEstoque* estoque = nullptr;
    // The stock screen is opened by the button and not by this code, so it is looked for until it
    // exists and has its three lines.
    QTRY_VERIFY((estoque = f.findChild<TMostraEstoque*>()) && estoque->ListView1->count() == 3);
    v.Tela("35_estoque", *estoque);
    estoque->CheckBox1->click();
    v.Tela("36_estoque_detalhe", *estoque);
    // Closed from the top down: the stock screen first, then the price check that opened it.
    estoque->reject();
    preco->reject();

    // The port test says yes and the query fails, so the viewer finishes its own loading without
    // photos and without a server.
    OrigemFotos origem;
    origem.testaPorta = [] { return true; };
    origem.consulta = [](const QString&, TabelaResultado*, QString*) { return false; };
    auto* fotos = MostraTela(f, new TFormVisualizaFotos(f, origem));
    if (!fotos)
        return;
    // Waits for that loading to end before adding photos by hand, so that the two do not mix.
    QTRY_VERIFY(fotos->Terminou());
    fotos->AdicionaFoto(0, FotoDemo(QColor(0x1E, 0x40, 0xAF)));
    fotos->AdicionaFoto(1, FotoDemo(QColor(0xB0, 0x30, 0x30)));
    v.Tela("37_fotos", *fotos);
    fotos->reject();
    // Lets the events of the closing run while the main form and the database still exist.
    QApplication::processEvents();
}

// The local order history (list with orders, receipt of one with printing offered) and the
// online history (orders of the back office and the summary of one with its items), shown with
// data of their own: no back office is reached here.
void Historicos(Visitante& v, const QSize& tamanho)
{
    RelogioFixo relogio;
    Ambiente a;
    a.Provisiona();
    Cadastros(a);
    a.Sql(QStringLiteral("insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda)"
                         " values ('123', 'CAMISETA BASICA', 'UN', 10, 25.5)"));
    // The first order has no number yet and names its customer by `cliente_id` 1; the second has
    // number 123456 and uses 100, the `codigo` of the same customer. Both are dated on the day
    // fixed by `RelogioFixo`.
    a.Sql(QStringLiteral(
        "insert into pedidos (pedido_id, numero, data, valor, cod_cli, status, tipo, recebimento, desconto,"
        " valor_frete) values (1, null, '2024-03-15', 1250.5, 1, 'I', 'V', 'S', 5, 30),"
        " (2, 123456, '2024-03-15', 99.9, 100, 'S', 'P', '', 0, 0)"));
    for (int id : { 1, 2 })
        a.Sql(QStringLiteral(
            "insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam)"
            " values (%1, '123', 'M', 49.5, 25.5, 1)")
                  .arg(id));
    TFormPrincipal& f = Inicia(a, tamanho);
    f.MudaPagina(P::Menu);

    auto* h = new TPesquisa_Pedido_local(f);
    f.AbreTela(h);
    QTRY_VERIFY(h->isVisible());
    // Runs the search through the button's handler, then opens the receipt of the first row
    // listed.
    h->BtnConsultarPedidosClick();
    v.Tela("38_historico_local_lista", *h);
    h->ListView1ItemClick(0);
    v.Tela("39_historico_local_recibo", *h);
    h->reject();

    auto* o = new TPesquisaPedido(f);
    f.AbreTela(o);
    QTRY_VERIFY(o->isVisible());
    // The screen starts a request of its own when it opens. Waiting until it is idle and its
    // message has been recorded keeps that answer from arriving after the orders loaded below.
    QTRY_VERIFY_WITH_TIMEOUT(!o->Ocupado() && !a.msgs.Textos().isEmpty(), 5000);
    PedidoOnline p;
    p.numero = 4321;
    p.data = QDate(2024, 3, 1);
    p.quant = 120;
    p.qtd_itens = 12;
    p.valor = 15320.75;
    p.valor_frete = 80;
    p.vlr_desconto = 150.25;
    p.nome = kNomeCliente;
    p.status = 1;
    p.status_pedido = QStringLiteral("EM SEPARAÇÃO");
    // The same order twice is enough to show a list with more than one row.
    o->CarregaPedidos({ p, p });
    v.Tela("40_historico_online_lista", *o);
    ItemPedidoOnline it;
    it.cod_prod = QStringLiteral("500123");
    it.nome = QStringLiteral("CAMISA POLO PIQUET MANGA CURTA MASCULINA");
    it.cor = QStringLiteral("AZUL ROYAL");
    it.tamanho = QStringLiteral("GG");
    it.unidade = QStringLiteral("UN");
    it.quant_ped = 12;
    it.preco = 39.9;
    // Has to agree with the two values above: 12 x 39.9 = 478.8.
    it.total = 478.8;
    o->MostraItens(p, { it, it, it });
    v.Tela("41_historico_online_resumo", *o);
    o->reject();
}

} // namespace

// Each scenario starts from a fresh database for each size, so none depends on what another left
// behind. An empty list of sizes visits nothing.
void PercorreTelas(const QList<QSize>& tamanhos, const VisitaTela& visita)
{
    for (const QSize& t : tamanhos) {
        Visitante v(visita, t);
        for (auto cenario :
            { &Entrada, &Cabecalho, &Pedido, &Produto, &Grade, &Clientes, &Consultas, &Historicos }) {
            cenario(v, t);
            // A failed check returns only from the function it stands in, so the walk asks here
            // whether to stop, instead of running the remaining scenarios and sizes.
            if (QTest::currentTestFailed())
                return;
        }
    }
}

} // namespace vendas::teste
