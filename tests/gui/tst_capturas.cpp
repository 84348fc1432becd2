// Renders every page and overlay of the main screen. When VENDAS_SCREENSHOTS names a folder the
// pictures are written there as PNG files for review; the test itself checks that each picture
// was drawn with the header colour at the top.

#include "FixturePedido.h"
#include "order/ui/Pergunta.h"
#include "order/ui/UDesconto_Frete.h"
#include "order/ui/uProdutoGrade.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaConfig.h"
#include "pages/ui/PaginaMenu.h"
#include "pages/ui/PaginaPedido.h"
#include "pages/ui/PaginaProduto.h"
#include "pages/ui/PaginaQuantidade.h"
#include "support/Ambiente.h"
#include "support/CatalogoPequeno.h"
#include "ui/Loading.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/utFormmodal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

class FolhaExemplo : public FolhaModal {
public:
    FolhaExemplo()
    {
        auto* l = new QVBoxLayout(this);
        auto* t = new QLabel(QStringLiteral("Desconto e frete"), this);
        t->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
        l->addWidget(t);
        l->addWidget(new QLabel(QStringLiteral("Desconto: 5,00%   R$ 12,75"), this));
        l->addWidget(new QLabel(QStringLiteral("Frete: R$ 30,00"), this));
        auto* b = new QPushButton(QStringLiteral("Confirmar"), this);
        b->setProperty("papel", "primario");
        l->addStretch();
        l->addWidget(b);
    }
};

QStandardItem* Linha(const QString& texto, const QString& d1, const QString& d2, const QString& d3)
{
    auto* i = new QStandardItem(texto);
    i->setData(d1, TMultiDetailItemAppearance::Detail1);
    i->setData(d2, TMultiDetailItemAppearance::Detail2);
    i->setData(d3, TMultiDetailItemAppearance::Detail3);
    i->setData(Estilo::Icone(QStringLiteral("venda")), Qt::DecorationRole);
    return i;
}

} // namespace

class TstCapturas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Estilo::Aplica(*qApp);
        pasta_ = qEnvironmentVariable("VENDAS_SCREENSHOTS");
        if (!pasta_.isEmpty())
            QVERIFY(QDir().mkpath(pasta_));
    }

    void paginasESobreposicoes()
    {
        Ambiente a;
        a.Provisiona();
        a.LoginOnlineAnterior(
            QStringLiteral("ANA"), QStringLiteral("S"), 7, QStringLiteral("ANA PAULA VENDAS"));
        a.Catalogo();
        a.PedidoEmEdicao();
        a.Inicia();
        TFormPrincipal& f = a.F();
        f.resize(420, 800);
        QApplication::processEvents();

        // Login
        QTest::keyClicks(a.Filho<QLineEdit>("EditUsuario"), QStringLiteral("ana"));
        QTest::keyClicks(a.Filho<QLineEdit>("EditSenha"), QStringLiteral("senha"));
        Grava(f, "01_login");
        f.Aguarde->Mostra();
        Grava(f, "02_login_aguarde");
        f.Aguarde->Esconde();

        // Settings, both groups
        a.Clica("SpeedButtonConfig");
        Grava(f, "03_config_codigo");
        f.TabItemConfig->LayoutConfigSenha->hide();
        f.TabItemConfig->LayoutConfigServidor->show();
        Grava(f, "04_config_servidor");
        f.MostraGrupoCodigo();

        // Menu
        f.estado.AtendenteNome = QStringLiteral("ANA PAULA VENDAS");
        f.MudaPagina(P::Menu);
        f.TabItemMenu->LabelAtendente->setText(f.estado.AtendenteNome);
        Grava(f, "05_menu");
        TLoading::Show(&f, QStringLiteral("Atualizando dados..."));
        QTest::qWait(300);
        Grava(f, "06_menu_loading");
        TLoading::Hide();

        // Order pages
        f.MudaPagina(P::Cliente);
        Grava(f, "07_cliente");
        f.MostraClienteNosCabecalhos(QStringLiteral("12.345.678/0001-95"), QStringLiteral("MARIA LTDA"));
        f.MudaPagina(P::Pedido);
        f.TabItemPedido->ModeloItens->appendRow(
            Linha(QStringLiteral("123-CAMISETA BÁSICA"), QStringLiteral("Qtde: 2½  x  R$ 25,50"),
                QStringLiteral("Total: R$ 63,75"), QStringLiteral("Obs.: ENTREGAR À TARDE")));
        f.TabItemPedido->ModeloItens->appendRow(Linha(QStringLiteral("200-CALÇA JEANS"),
            QStringLiteral("Qtde: ¼"), QStringLiteral("Total: R$ 22,00"), QString()));
        Grava(f, "08_pedido");

        Tformmodal* m = Tformmodal::GetInstance();
        m->FFormDestino = &f;
        m->FFormModalCom = [] { return new FolhaExemplo; };
        m->PrepararForm();
        QSignalSpy mostrado(m, &Tformmodal::mostrado);
        m->Show();
        QVERIFY(mostrado.wait(2000));
        Grava(f, "09_pedido_folha");
        QSignalSpy fechado(m, &Tformmodal::fechado);
        m->Hide();
        QVERIFY(fechado.wait(2000));

        f.MudaPagina(P::Produto);
        f.TabItemProduto->ModeloProdutos->appendRow(Linha(QStringLiteral("123-CAMISETA BÁSICA"),
            QStringLiteral("UN   R$ 25,50"), QStringLiteral("Estoque: 1.234,5"), QString()));
        Grava(f, "10_produto");
        f.TabItemQuantidade->LabelProduto->setText(QStringLiteral("123-CAMISETA BÁSICA"));
        f.TabItemQuantidade->LabelDetalhes->setText(QStringLiteral("Estoque: 10\nR$ 25,50"));
        f.TabItemQuantidade->LabelQuantidade->setText(QStringLiteral("½"));
        f.MudaPagina(P::Quantidade);
        Grava(f, "11_quantidade");
    }

    // Order header with a chosen customer, and the colour and size grid of a product.
    void cabecalhoEGrade()
    {
        Ambiente a;
        a.Provisiona();
        QString erro;
        QVERIFY2(a.Banco().exec(QStringLiteral(R"(
            insert into clientes (cliente_id, codigo, nome, cnpj_cpf, cidade, uf, func_cadastro, mala_direta,
                                  guia, cod_transp, cod_prazo, forma, opcao_preco, bloqueado)
            values (1, 100, 'ALFA CONFECCOES LTDA', '11.222.333/0001-81', 'SAO PAULO', 'SP', 1, 'N', 7, 3, 2, 8, 'A', 'N');
            insert into guias (codigo, nome, cidade, uf, comissao) values (7, 'JOAO REPRESENTANTE', 'SAO PAULO', 'SP', 5);
            insert into transportadora (codigo, nome, cidade, uf) values (3, 'TRANSLOG CARGAS', 'SAO PAULO', 'SP');
            insert into prazo (codigo, descricao, tipo, juros) values (2, '30/60/90 DIAS', 1, 0);
            insert into cores (NUMERO, NOME, COD_COR, TOM, COR_HTML) values (1, 'AZUL ROYAL', 'C01', 0, '#1E50C8'),
                   (2, 'VERDE BANDEIRA', 'C02', 0, '#20A040'), (3, 'VERMELHO', 'C03', 0, '#D02030');
            insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, preco_venda_lj, inativo)
                   values ('500', 'CAMISA POLO PIQUET', 'PC', 100, 39.9, 49.9, 'N');
            insert into cores_prod (cod_prod, cod_cor) values ('500', 1), ('500', 2), ('500', 3);
            insert into tamanho_prod (cod_prod, autoinc, tamanho, detalhe) values ('500', 1, 'P', null),
                   ('500', 2, 'M', null), ('500', 3, 'G', null), ('500', 4, 'GG', 'EXTRA G');
            insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values ('500', 1, 'P', 12), ('500', 1, 'M', 20),
                   ('500', 1, 'G', 8), ('500', 2, 'M', 5);
            insert into conta (data, data_entr, cod_cli, opcao_preco, guia, cod_transp, cod_prazo, forma_pagto, frete)
                   values ('2024-03-15', '2024-03-29', 1, 'A', 7, 3, 2, 8, 9);
            insert into conta_itens (cod_prod, nome, quant, preco, total, codigo_cor, nome_cor, tamanho, autoinc)
                   values ('500', 'CAMISA POLO PIQUET', 2, 39.9, 79.8, 1, 'AZUL ROYAL', 'P', 1),
                          ('500', 'CAMISA POLO PIQUET', 3, 39.9, 119.7, 1, 'AZUL ROYAL', 'M', 2);
        )"),
                     &erro),
            qPrintable(erro));
        a.Inicia();
        TFormPrincipal& f = a.F();
        f.resize(420, 800);
        f.estado.OpcaoPreco = QStringLiteral("A");
        f.CarregaCabecalho();
        f.TabItemCliente->MemoObs->setPlainText(QStringLiteral("ENTREGAR NA LOJA DO CENTRO"));
        f.MudaPagina(P::Cliente);
        Grava(f, "30_cabecalho");
        f.MostraClienteNosCabecalhos(
            QStringLiteral("11.222.333/0001-81"), QStringLiteral("ALFA CONFECCOES LTDA"));
        TFormProdutoGrade* g = TFormProdutoGrade::Abre(f, QStringLiteral("500"));
        QVERIFY(g);
        Grava(f, "31_grade_cores");
        g->ListViewProdutoCorItemClick(0);
        Grava(f, "32_grade_tamanhos");
    }

    void dialogoDeMensagem()
    {
        QWidget fundo;
        fundo.resize(420, 800);
        fundo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fundo));
        MensagensDialogo d;
        bool gravou = false;
        QTimer::singleShot(100, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            QVERIFY(dlg);
            const QImage img = dlg->grab().toImage();
            QVERIFY(!img.isNull());
            if (!pasta_.isEmpty())
                QVERIFY(img.save(QDir(pasta_).filePath(QStringLiteral("12_mensagem.png"))));
            gravou = true;
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("BtnCancelar")), Qt::LeftButton);
        });
        d.Pergunta(QStringLiteral("Deseja efetuar logout?"), Botoes::OkCancelar);
        QVERIFY(gravou);
    }

    // Product page with search results and the quantity page of a chosen product and of a
    // reopened half line, over the small catalogue.
    void produtoEQuantidadeComDados()
    {
        Ambiente a;
        CatalogoPequeno(a);
        a.Sql(QStringLiteral("update configuracoes set exibe_foto_produto = 1"));
        a.Sql(QStringLiteral("update produtos set md5_foto = 'x' where codigo = '123'"));
        a.Inicia();
        TFormPrincipal& f = a.F();
        f.resize(420, 800);
        f.MostraClienteNosCabecalhos(QStringLiteral("12.345.678/0001-95"), QStringLiteral("MARIA LTDA"));
        f.MudaPagina(P::Produto);
        f.TabItemProduto->EditProduto->setText(QStringLiteral("A"));
        f.PesquisaProdutos(false);
        QVERIFY(f.TabItemProduto->ModeloProdutos->rowCount() > 0);
        QTest::qWait(300); // the thumbnail queue answers on its own turn
        Grava(f, "20_produto_busca");
        f.TabItemProduto->EditProduto->setText(QStringLiteral("3*123"));
        f.PesquisaProdutos(false);
        f.ListViewProdutoItemClick(0);
        QCOMPARE(a.Pagina(), int(P::Quantidade));
        f.TabItemQuantidade->EditObservacao->setText(QStringLiteral("ENTREGAR À TARDE"));
        Grava(f, "21_quantidade_nova");
        a.Sql(QStringLiteral(
            "insert into conta_itens (cod_prod, nome, observacao, quant, preco, total, codigo_cor,"
            " nome_cor, tamanho) values ('800', '800-GRAVATA LISA', 'PRESENTE', 0.5, 30, 15, 1,"
            " 'SEM COR', 'UN')"));
        f.AbreItemNaQuantidade(
            a.Valor(QStringLiteral("select max(conta_itens_id) from conta_itens")).toInt());
        Grava(f, "22_quantidade_reaberta");
    }

    // The order items page with real lines, and the two sheets it presents.
    void folhasDoPedido()
    {
        Ambiente a;
        QVERIFY(QDir::setCurrent(a.dir.path()));
        a.Provisiona();
        a.Catalogo();
        a.PedidoEmEdicao();
        a.Sql(QStringLiteral("update conta set desconto = 5, valor_frete = 30"));
        InsereLinha(a, { "123", "123-CAMISETA BÁSICA", 2.5, 25.5, {}, {}, {}, {}, "ENTREGAR À TARDE" });
        InsereLinha(a, { "123", "123-CAMISETA BÁSICA", 0.5, 25.5, 7, "AZUL", "M", 2, {} });
        InsereLinha(a, { "200", "200-CALÇA JEANS", 0.25, 88, 8, "PRETO", "G", 3, {} });
        a.Sql(QStringLiteral("insert into classif_ped (codigo, descricao) values (1, 'VAREJO')"));
        a.Sql(QStringLiteral("insert into tipo_venda (codigo, descricao) values (5, 'BALCAO')"));
        a.Sql(QStringLiteral("insert into cartao (codigo, desconto, descricao, prazo, bandeira, parc, ativo)"
                             " values (10, 0, 'VISA', 30, 1, 'N', 'S')"));
        a.Sql(QStringLiteral("insert into parcelas (numero, descricao) values (1, '1X'), (2, '2X')"));
        TFormPrincipal& f = AbrePaginaPedido(a, u'N', 0);
        f.resize(420, 800);
        f.MostraClienteNosCabecalhos(QStringLiteral("12.345.678/0001-95"), QStringLiteral("MARIA LTDA"));
        Grava(f, "13_pedido_itens");

        QVERIFY(AbreFolha<TDesconto_Frete>(a, "BtnDescontoeFrete"));
        Grava(f, "14_folha_desconto_frete");
        FechaFolhaAberta();

        auto* p = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(p);
        p->RadBtnVenda->click();
        p->ChkBoxRecebimento->click();
        p->PopBoxFormaPagto->setCurrentIndex(1);
        p->PopBoxCartao->setCurrentIndex(0);
        p->PopBoxParcela->setCurrentIndex(1);
        Grava(f, "15_folha_fechamento");
        FechaFolhaAberta();
        QDir::setCurrent(QDir::tempPath());
    }

private:
    void Grava(QWidget& w, const char* nome)
    {
        QApplication::processEvents();
        const QImage img = w.grab().toImage();
        QVERIFY(!img.isNull());
        QCOMPARE(img.size(), w.size() * img.devicePixelRatio());
        if (!pasta_.isEmpty())
            QVERIFY(img.save(QDir(pasta_).filePath(QString::fromLatin1(nome) + QStringLiteral(".png"))));
        // Each page opens with the coloured header bar (the overlays darken it).
        const QColor topo = img.pixelColor(3, 3);
        if (!QByteArray(nome).contains("aguarde") && !QByteArray(nome).contains("loading")
            && !QByteArray(nome).contains("folha"))
            QCOMPARE(topo.name(), Estilo::CorFundo().name());
    }

    QString pasta_;
};

QTEST_MAIN(TstCapturas)
#include "tst_capturas.moc"
