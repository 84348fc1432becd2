// The whole order cycle offline, on a fixture database with a catalogue, a customer and a
// remembered login: menu "Incluir Vendas", the header, a plain product through the quantity page,
// a product sold by colour and size through the grid (two colours), discount and freight, and
// confirmation through the closing sheet. The saved order is then checked row by row, with the
// working tables empty and the order counted as waiting for the upload.

#include "FixturePedido.h"
#include "order/EstadoPedido.h"
#include "order/ui/Pergunta.h"
#include "order/ui/UDesconto_Frete.h"
#include "order/ui/uProdutoGrade.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaPedido.h"
#include "pages/ui/PaginaProduto.h"
#include "pages/ui/PaginaQuantidade.h"
#include "ui/uComponentes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// A device of edition 'N' with a remembered back-office user, one customer, a term, a plain
// product (its only colour and size are the settings' "none" values) and a product sold in two
// colours and two sizes, with stock.
void BaseDoCiclo(Ambiente& a)
{
    QVERIFY(QDir::setCurrent(a.dir.path()));
    a.Provisiona();
    a.LoginOnlineAnterior(QStringLiteral("ANA"), QStringLiteral("SENHA"));
    a.Sql(QStringLiteral("update configuracoes set usuario_login_ativo = 7, base_dados = 'N',"
                         " tam_antigos = 'U', cor_antigos = 0, limite_desc_ped = 10"));
    a.Sql(QStringLiteral(
        "insert into clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta, cnpj_cpf)"
        " values (5, 900, 'MARIA LTDA', 'MARINGA', 'PR', 1, 'N', '11.222.333/0001-81')"));
    a.Sql(QStringLiteral("insert into prazo (codigo, descricao, tipo, juros) values (1, 'A VISTA', 0, 0)"));
    a.Sql(QStringLiteral("insert into cores (NUMERO, NOME, COD_COR, COR_HTML) values"
                         " (0, 'SEM COR', 'SC', '#FFFFFF'), (7, 'AZUL', 'AZ', '#0000FF'),"
                         " (8, 'PRETO', 'PT', '#000000')"));
    a.Sql(QStringLiteral(
        "insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, preco_venda_lj,"
        " inativo) values ('100', 'CAMISETA LISA', 'UN', 50, 20, 20, 'N'),"
        " ('200', 'CALCA COLORIDA', 'UN', 40, 50, 50, 'N')"));
    a.Sql(QStringLiteral("insert into tamanho_prod (cod_prod, autoinc, tamanho) values"
                         " ('100', 1, 'U'), ('200', 1, 'P'), ('200', 2, 'M')"));
    a.Sql(QStringLiteral("insert into cores_prod (cod_prod, cod_cor, nome) values"
                         " ('100', 0, 'SEM COR'), ('200', 7, 'AZUL'), ('200', 8, 'PRETO')"));
    a.Sql(QStringLiteral("insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values"
                         " ('100', 0, 'U', 50), ('200', 7, 'P', 10), ('200', 7, 'M', 10),"
                         " ('200', 8, 'P', 10), ('200', 8, 'M', 10)"));
    a.Sql(QStringLiteral("insert into classif_ped (codigo, descricao) values (3, 'LOJA')"));
}

QStringList Linhas(Ambiente& a, const QString& sql)
{
    QStringList l;
    Query q(a.Banco(), sql);
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.columnCount(); ++i)
            campos << q.value(i).toString();
        l << campos.join(QLatin1Char('|'));
    }
    return l;
}

} // namespace

class TstCicloE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        FechaFolhaAberta();
        QDir::setCurrent(QDir::tempPath());
    }

    void pedidoCompletoAteOFechamento()
    {
        Ambiente a;
        BaseDoCiclo(a);
        TFormPrincipal& f = a.Inicia();
        QCOMPARE(a.Pagina(), int(P::Menu));
        f.dm.BASE_DADOS = u'N';
        f.estado.tipo_usuario = 0;

        // Header: the customer by document, wholesale prices.
        a.Clica("BtnIncluirPedido");
        QCOMPARE(a.Pagina(), int(P::Cliente));
        PaginaCliente* c = f.TabItemCliente;
        c->EditClienteCPF->setText(QStringLiteral("11222333000181"));
        f.EditClienteCPFExit();
        QCOMPARE(f.estado.CodigoCliente, 5);
        c->RadioButtonAtacado->setChecked(true);
        QTest::mouseClick(c->BtnClienteConfirmar, Qt::LeftButton);
        QCOMPARE(a.msgs.Textos(), QStringList());
        QCOMPARE(a.Pagina(), int(P::Produto));

        // A plain product: search, quantity page, two units.
        QTest::keyClicks(f.TabItemProduto->EditProduto, QStringLiteral("100"));
        QTest::keyClick(f.TabItemProduto->EditProduto, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(f.TabItemProduto->ModeloProdutos->rowCount() >= 1, 3000);
        f.ListViewProdutoItemClick(0);
        QCOMPARE(a.Pagina(), int(P::Quantidade));
        f.SpeedButtonMaisClick();
        QCOMPARE(f.TabItemQuantidade->LabelQuantidade->text(), QStringLiteral("2"));
        QTest::mouseClick(a.Filho<QAbstractButton>("BtnQuantidadeConfirmar"), Qt::LeftButton);
        QCOMPARE(a.msgs.Textos(), QStringList());
        QCOMPARE(a.Pagina(), int(P::Pedido));
        QCOMPARE(f.TabItemPedido->ModeloItens->rowCount(), 1);

        // A grid product: two sizes in blue, one in black.
        a.Clica("BtnPedidoAdicionaItens");
        QCOMPARE(a.Pagina(), int(P::Produto));
        QTest::keyClicks(f.TabItemProduto->EditProduto, QStringLiteral("200"));
        QTest::keyClick(f.TabItemProduto->EditProduto, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(f.TabItemProduto->ModeloProdutos->rowCount() >= 1, 3000);
        f.ListViewProdutoItemClick(0);
        auto* grade = f.findChild<TFormProdutoGrade*>();
        QVERIFY(grade);
        QCOMPARE(grade->FDMemTableProdutoCor.linhas(), 2);
        grade->ListViewProdutoCorItemClick(0); // AZUL
        grade->Edit[0]->setText(QStringLiteral("2"));
        grade->Edit[1]->setText(QStringLiteral("1"));
        grade->BtnTamanhoConfirmarClick();
        grade->ListViewProdutoCorItemClick(1); // PRETO
        grade->Edit[1]->setText(QStringLiteral("3"));
        grade->BtnTamanhoConfirmarClick();
        QCOMPARE(a.msgs.Textos(), QStringList());
        const QPointer<TFormProdutoGrade> aberta = grade;
        grade->BtnCorConfirmarClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(aberta.isNull() || !aberta->isVisible());
        QCOMPARE(a.Pagina(), int(P::Pedido));
        QCOMPARE(f.TabItemPedido->ModeloItens->rowCount(), 4);
        auto* subtotal = f.TabItemPedido->findChild<QLabel*>(QStringLiteral("LabelSubTotalPedido"));
        QCOMPARE(subtotal->text(), QStringLiteral("R$ 340,00")); // 2 x 20 + 6 x 50

        // Discount of R$ 17,00 (5 %) and a freight of 12,50.
        auto* df = AbreFolha<TDesconto_Frete>(a, "BtnDescontoeFrete");
        QVERIFY(df);
        QTest::mouseClick(df->RadioRS, Qt::LeftButton);
        df->EditRS->setText(QStringLiteral("17"));
        df->EditFrete->setText(QStringLiteral("12,5"));
        QTest::mouseClick(df->BtnConfirmar, Qt::LeftButton);
        QVERIFY(EsperaFolhaFechar());
        QCOMPARE(a.msgs.Textos(), QStringList());
        QCOMPARE(f.TabItemPedido->findChild<QLabel*>(QStringLiteral("LabelTotalPedido"))->text(),
            QStringLiteral("R$ 335,50"));

        // Confirmation through the closing sheet, as an order with a classification.
        auto* fe = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(fe);
        fe->RadBtnPedido->click();
        fe->ClassPed->setCurrentIndex(0);
        QTest::mouseClick(fe->BtnConfirmar, Qt::LeftButton);
        QVERIFY(EsperaFolhaFechar());
        QCOMPARE(a.msgs.Textos(), QStringList { QStringLiteral("Pedido registrado com sucesso.\r\n") });
        QCOMPARE(a.Pagina(), int(P::Menu));

        // The saved order, row by row.
        QCOMPARE(Linhas(a,
                     QStringLiteral(
                         "select pedido_id, coalesce(numero, ''), cod_cli, opcao_preco, tipo, recebimento,"
                         " status, round(valor, 2), round(desconto, 9), valor_frete, classif_ped,"
                         " compartilhar, cod_prazo from pedidos")),
            QStringList { QStringLiteral("1||5|A|P|N|I|340|5|12.5|3|N|1") });
        QCOMPARE(
            Linhas(a,
                QStringLiteral("select cod_prod, tamanho, quant_ped, preco, autoinc_tam, coalesce(obs, '')"
                               " from pedidos_itens where pedido_id = 1 order by cod_prod, autoinc_tam")),
            // A product found by free text carries no size sequence.
            (QStringList { QStringLiteral("100|U|2|20|0|"), QStringLiteral("200|P|2|50|1|"),
                QStringLiteral("200|M|4|50|2|") }));
        QCOMPARE(Linhas(a,
                     QStringLiteral("select cod_prod, cod_cor, tamanho, quant, autoinc_tam from pedidos_cores"
                                    " where pedido_id = 1 order by cod_prod, cod_cor, autoinc_tam")),
            (QStringList { QStringLiteral("100|0|U|2|0"), QStringLiteral("200|7|P|2|1"),
                QStringLiteral("200|7|M|1|2"), QStringLiteral("200|8|M|3|2") }));
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from conta")).toInt(), 0);
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(), 0);

        // Waiting for the upload.
        int pendentes = -1;
        QVERIFY(EstadoPedido::PedidosAEnviar(a.Banco(), &pendentes));
        QCOMPARE(pendentes, 1);
        // The menu shows it on the pending-orders button.
        auto* pendentesMenu = a.form->findChild<QPushButton*>(QStringLiteral("BtnAtualizarPedidos"));
        QVERIFY(pendentesMenu);
        QVERIFY(pendentesMenu->isVisible());
        QCOMPARE(pendentesMenu->property("pendentes").toInt(), 1);
        auto* badge = pendentesMenu->findChild<QLabel*>(QStringLiteral("LblAtualizarPedidos"));
        QVERIFY(badge);
        QCOMPARE(badge->text(), QStringLiteral("1"));
    }
};

QTEST_MAIN(TstCicloE2e)
#include "tst_ciclo_e2e.moc"
