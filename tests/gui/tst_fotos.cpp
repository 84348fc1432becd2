// Product photos against a real HTTP server on 127.0.0.1: GetImageByUrl (empty address, a code
// with a space, a closed port, a missing photo), the price check's thumbnail in the class folder,
// and the viewer (main photo and at most 30 extra photos, no connection, no class, a gateway
// message, the tap on the quantity page's picture), and the item photos of the online order summary.

#include "common/HttpCliente.h"
#include "lookups/FotosProduto.h"
#include "lookups/ui/CarregaImagem.h"
#include "lookups/ui/PesquisaPreco.h"
#include "lookups/ui/UPesquisaPedido.h"
#include "lookups/ui/VisualizaFotos.h"
#include "remote/TabelaResultado.h"
#include "support/Ambiente.h"
#include "support/HttpServidorTeste.h"
#include "support/JpegsTeste.h"
#include "ui/Loading.h"

#include <QListView>
#include <QListWidget>
#include <QMutex>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;

namespace {

// Back-office answers of the viewer: the class description and the extra-photo rows, with the
// SQL each read was given. The reachability probe is a real request to the photo server.
struct BackOfficeFotos {
    // The slash is deliberate test data: on the photo server this class is the folder
    // CAMISA_MALHA, so the name must be converted before it is used in an address.
    QString classe = QStringLiteral("CAMISA/MALHA");
    int extras = 0;
    // When not empty, each query fails with this text, as a gateway error would.
    QString mensagem;
    QStringList sqls;
    // consulta holds this for its whole body, so calls from different threads run one at a time.
    // The tests read sqls without it, once the viewer has finished or closed.
    QMutex m;

    // The query function keeps a pointer to this object, so it must outlive the viewer. The tests
    // declare it before the viewer and before the Ambiente that owns the form.
    OrigemFotos Origem(const QString& sonda)
    {
        OrigemFotos o;
        o.testaPorta = [sonda] {
            HttpOpcoes op;
            op.timeoutConexaoMs = 2000;
            op.timeoutRespostaMs = 2000;
            return HttpCliente::get(sonda, op).respondeu();
        };
        o.consulta = [this](const QString& sql, TabelaResultado* t, QString* msg) {
            QMutexLocker l(&m);
            sqls << sql;
            *msg = mensagem;
            // Returning false has two meanings, told apart by the message: with a text it is an
            // error, with an empty one the query simply found no rows.
            if (!mensagem.isEmpty())
                return false;
            // The query is recognised by the table name in its text; one without it is answered as
            // the extra photos. An empty class gives a row with a NULL, not an empty result. An
            // extra row such as M, 7, 2 leads to the file "12 3_M_7_2.jpg".
            if (sql.contains(QLatin1String("class_prod")))
                t->linhas.append({ classe.isEmpty() ? QVariant() : QVariant(classe) });
            else
                for (int n = 1; n <= extras; ++n)
                    t->linhas.append({ QStringLiteral("M"), QStringLiteral("7"), QString::number(n) });
            return !t->linhas.isEmpty();
        };
        return o;
    }
};

bool Carregada(QLabel* l)
{
    // The property has three states: not set while no answer has come, false for the "not found"
    // picture, true for a loaded photo. This function gives false for the first two, so test
    // isValid() when waiting for an answer.
    return l->property("fotoCarregada").toBool();
}

} // namespace

// The tests run against a local server that counts its requests, or against a closed port.
// Pictures arrive asynchronously, so a test first waits for the state it needs and then counts
// requests, which is how caching, limits and skipped photos are checked.
class TstFotos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void getImageByUrl_data()
    {
        QTest::addColumn<QString>("caminho"); // "-": empty address; "fechada": closed port
        QTest::addColumn<bool>("carregada");
        QTest::addColumn<bool>("servidorOk"); // ult_result_port afterwards
        QTest::addColumn<int>("pedidos");
        QTest::newRow("endereço vazio -> não encontrada, sem pedido") << "-" << false << true << 0;
        QTest::newRow("código com espaço -> %20, carregada")
            << "/CAMISA_MALHA/12 3_mini.jpg" << true << true << 1;
        // A missing photo is still an answer, so the server counts as reachable. Only the closed
        // port below turns that off.
        QTest::newRow("foto ausente -> não encontrada") << "/CAMISA_MALHA/999_mini.jpg" << false << true << 1;
        QTest::newRow("porta fechada -> não encontrada e servidor fora") << "fechada" << false << false << 0;
    }

    void getImageByUrl()
    {
        QFETCH(QString, caminho);
        QFETCH(int, pedidos);
        HttpServidorTeste srv;
        PortaFechada fechada;
        srv.publica("/CAMISA_MALHA/12 3_mini.jpg", jpegVermelho());
        Ambiente a;
        // Starts as true, so a false afterwards can only come from the call under test.
        a.dm.ult_result_port = true;
        const QDateTime antes = a.dm.ult_check;
        QLabel img;
        img.resize(96, 96);
        const QString url = caminho == QLatin1String("-") ? QString()
            : caminho == QLatin1String("fechada")         ? fechada.url(QStringLiteral("/x_mini.jpg"))
                                                          : srv.url(caminho);
        GetImageByUrl(a.dm, url, &img);
        // Waits for any answer, found or not. The long limit leaves room for the closed port to be
        // reported.
        QTRY_VERIFY_WITH_TIMEOUT(img.property("fotoCarregada").isValid(), 8000);
        QTEST(Carregada(&img), "carregada");
        QVERIFY2(!img.pixmap().isNull(), "the not-found picture stands in for a missing photo");
        QTEST(a.dm.ult_result_port, "servidorOk");
        // The time of the last check moves on in all the rows, even for the empty address that
        // sends no request.
        QVERIFY(a.dm.ult_check > antes);
        QCOMPARE(int(srv.pedidos().size()), pedidos);
        // The encoding matters only for a path with a space: "/CAMISA_MALHA/12 3_mini.jpg" must be
        // requested with %20, while for "999_mini.jpg" the second half of the condition is already
        // true.
        if (pedidos == 1)
            QVERIFY2(srv.pedidos()[0].alvo.find("%20") != std::string::npos || caminho.indexOf(' ') < 0,
                srv.pedidos()[0].alvo.c_str());
    }

    // A late answer for a label that was cleared meanwhile does not come back.
    void resultadoAtrasadoNaoVoltaDepoisDeLimpar()
    {
        HttpServidorTeste srv;
        srv.publica("/a.jpg", jpegVermelho());
        Ambiente a;
        QLabel img;
        GetImageByUrl(a.dm, srv.url(QStringLiteral("/lento/300/a.jpg")), &img);
        // Called before the event loop runs again, so the request is still open when the label is
        // cleared.
        EsqueceImagem(&img);
        // The wait must be longer than the delay asked for in the address (300). Otherwise the
        // check would run before the late answer had a chance to arrive.
        QTest::qWait(700);
        QVERIFY(img.pixmap().isNull());
    }

    void consultaDePrecoMostraMiniaturaDaPastaDaClasse()
    {
        HttpServidorTeste srv;
        srv.publica("/CAMISA_MALHA/12 3_mini.jpg", jpegAzul());
        Ambiente a;
        a.Provisiona();
        // Class and product code each need a different conversion: the slash in the class becomes
        // an underscore for the folder, and the space in the code becomes %20. The result is
        // "/CAMISA_MALHA/12%203_mini.jpg".
        a.Sql(QStringLiteral("insert into class_prod (codigo, descricao) values (4, 'CAMISA/MALHA')"));
        a.Sql(QStringLiteral(
            "insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, tipo_preco,"
            " classificacao) values ('12 3', 'CAMISA MALHA', 'UN', 1, 10, '1', 4)"));
        a.Inicia();
        a.F().dm.url_fotos = srv.url(QStringLiteral("/"));
        TPesquisaPreco t(a.F());
        t.show();
        t.EditProduto->setText(QStringLiteral("12 3"));
        t.BuscaPreco(t.EditProduto->text());
        QTRY_VERIFY(Carregada(t.ImageFotoPreco));
        QCOMPARE(srv.pedidos().at(0).alvo, std::string("/CAMISA_MALHA/12%203_mini.jpg"));
        t.Limpa();
        QVERIFY2(t.ImageFotoPreco->pixmap().isNull(), "clearing removes the photo");
    }

    void visualizadorMostraPrincipalEAteTrintaExtras_data()
    {
        QTest::addColumn<int>("extras");
        QTest::addColumn<int>("linhas");
        // The limit applies to the extra photos only and the main photo comes on top: 35 extras
        // give 1 + 30 = 31 rows, 2 extras give 1 + 2 = 3.
        QTest::newRow("35 extras -> principal + 30") << 35 << 31;
        QTest::newRow("2 extras -> principal + 2") << 2 << 3;
    }

    void visualizadorMostraPrincipalEAteTrintaExtras()
    {
        QFETCH(int, extras);
        QFETCH(int, linhas);
        HttpServidorTeste srv;
        srv.publica("/CAMISA_MALHA/12 3.jpg", jpegAzul());
        // All 35 photos exist on the server, so if number 31 is never requested, the limit is the
        // reason and not a missing file.
        for (int n = 1; n <= 35; ++n)
            srv.publica(QStringLiteral("/CAMISA_MALHA/12 3_M_7_%1.jpg").arg(n).toStdString(), jpegVermelho());
        BackOfficeFotos bo;
        bo.extras = extras;
        Ambiente a;
        a.Inicia();
        a.F().dm.url_fotos = srv.url(QStringLiteral("/"));
        a.F().estado.Codigo_Produto_Foto = QStringLiteral("12 3");
        TFormVisualizaFotos v(a.F(), bo.Origem(srv.url(QStringLiteral("/status/200"))));
        v.show();
        // Checked without waiting: the loading sign must be up as soon as show() returns.
        QVERIFY(TLoading::Atual());
        QTRY_VERIFY_WITH_TIMEOUT(v.Terminou(), 15000);
        QCOMPARE(v.Fotos(), linhas);
        // Slot 0 is the main photo and the extras follow without a gap, so the last slot is one
        // less than the number of rows.
        QCOMPARE(v.SlotsMostrados().first(), 0);
        QCOMPARE(v.SlotsMostrados().last(), linhas - 1);
        QCOMPARE(v.ListView1->item(0)->sizeHint().height(), TFormVisualizaFotos::kAlturaLinha);
        QVERIFY(!TLoading::Atual());
        QCOMPARE(srv.contaPedidos("/CAMISA_MALHA/12 3_M_7_31.jpg"), 0);
        // The product code goes to the back office as a quoted literal.
        QVERIFY(bo.sqls.at(0).endsWith(QLatin1String("where p.codigo = '12 3'")));
        // The answered probe also marks the application as online.
        QVERIFY(a.F().estado.CONEXAO_ONLINE);
    }

    void visualizadorSemConexaoAvisaEFecha()
    {
        PortaFechada fechada;
        BackOfficeFotos bo;
        Ambiente a;
        a.Inicia();
        a.F().dm.url_fotos = fechada.url(QStringLiteral("/"));
        a.F().estado.Codigo_Produto_Foto = QStringLiteral("123");
        TFormVisualizaFotos v(a.F(), bo.Origem(fechada.url(QStringLiteral("/"))));
        v.show();
        // Here the viewer closes by itself, unlike the cases without photos, where it stays open.
        QTRY_VERIFY(!v.isVisible());
        QCOMPARE(a.msgs.Textos(), QStringList { QStringLiteral("Sem conexão com a internet") });
        // The probe comes before the queries, so with no connection the back office is not asked
        // at all.
        QVERIFY(bo.sqls.isEmpty());
        QVERIFY(!TLoading::Atual());
    }

    void visualizadorTerminaSemFotos_data()
    {
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QString>("mensagemGateway");
        // Without a class there is no folder to look in, so the viewer ends quietly with nothing
        // to show.
        QTest::newRow("produto sem classe -> nada, sem aviso") << ""
                                                               << "";
        QTest::newRow("mensagem do gateway -> mostrada") << "CAMISA"
                                                         << "Tempo esgotado na consulta.";
    }

    void visualizadorTerminaSemFotos()
    {
        QFETCH(QString, classe);
        QFETCH(QString, mensagemGateway);
        HttpServidorTeste srv;
        BackOfficeFotos bo;
        bo.classe = classe;
        bo.mensagem = mensagemGateway;
        Ambiente a;
        a.Inicia();
        a.F().dm.url_fotos = srv.url(QStringLiteral("/"));
        a.F().estado.Codigo_Produto_Foto = QStringLiteral("123");
        TFormVisualizaFotos v(a.F(), bo.Origem(srv.url(QStringLiteral("/status/200"))));
        v.show();
        QTRY_VERIFY(v.Terminou());
        QCOMPARE(v.Fotos(), 0);
        // Having no photos is not a reason to close: the window stays, only the loading sign goes,
        // and the user leaves it when ready.
        QVERIFY(v.isVisible());
        QVERIFY(!TLoading::Atual());
        QCOMPARE(
            a.msgs.Textos(), mensagemGateway.isEmpty() ? QStringList() : QStringList { mensagemGateway });
    }

    // The quantity page's product picture opens the viewer of the product shown.
    void toqueNaFotoDaQuantidadeAbreOVisualizador()
    {
        HttpServidorTeste srv;
        BackOfficeFotos bo;
        // Without a class the viewer finishes at once, which keeps this test to opening and
        // closing.
        bo.classe.clear();
        Ambiente a;
        a.Inicia();
        a.F().estado.Codigo_Produto_Foto = QStringLiteral("123");
        // Replaces the function with which the form creates its viewer, so that the window uses
        // the test's answers. It refers to bo and srv, which are declared before the Ambiente and
        // so outlive the form.
        a.F().telas.VisualizaFotos = [&](TFormPrincipal& f) -> QDialog* {
            return new TFormVisualizaFotos(f, bo.Origem(srv.url(QStringLiteral("/status/200"))));
        };
        a.F().ImageProdutoClick();
        // The first half protects the second: until the viewer exists as a child of the form,
        // findChild returns null.
        QTRY_VERIFY(
            a.F().findChild<TFormVisualizaFotos*>() && a.F().findChild<TFormVisualizaFotos*>()->Terminou());
        QVERIFY(a.msgs.Textos().isEmpty());
        a.F().findChild<TFormVisualizaFotos*>()->Image2->click();
        // The viewer must be destroyed after the tap, not merely hidden, or each tap on the
        // picture would leave another window behind.
        QTRY_VERIFY(!a.F().findChild<TFormVisualizaFotos*>());
    }

    // The online order summary: each visible item shows its photo (the colour photo path the back
    // office gave, else the main photo in the class folder); an item without photo data, without a
    // class or with a missing photo shows the "not found" picture. Rows further down are fetched
    // when the list scrolls, each position once; without a photo base address nothing is asked.
    void resumoOnlineMostraFotosDosItensVisiveis()
    {
        HttpServidorTeste srv;
        srv.publica("/CAMISA_MALHA/500.jpg", jpegAzul());
        srv.publica("/CAMISA_MALHA/500_cor_3.jpg", jpegVermelho());
        auto item = [](const QString& codigo, const QString& md5, const QString& classe, const QString& cor) {
            ItemPedidoOnline it;
            it.cod_prod = codigo;
            it.nome = QStringLiteral("CAMISA ") + codigo;
            it.unidade = QStringLiteral("UN");
            it.quant_ped = 1;
            it.md5_foto = md5;
            it.nm_classificacao = classe;
            it.url_foto_cor = cor;
            return it;
        };
        const QString classe = QStringLiteral("CAMISA/MALHA");
        const QString corAzul = QStringLiteral("CAMISA_MALHA/500_cor_3.jpg");
        // The first two rows are the same product and differ only in the colour path, so row 0
        // must ask for 500.jpg and row 1 for 500_cor_3.jpg.
        QVector<ItemPedidoOnline> itens = {
            item(QStringLiteral("500"), QStringLiteral("d1"), classe, QString()),
            item(QStringLiteral("500"), QStringLiteral("d1"), classe, corAzul),
            item(QStringLiteral("501"), QString(), classe, QString()), // no photo data
            item(QStringLiteral("502"), QStringLiteral("d2"), classe, QString()), // not on the server
            item(QStringLiteral("503"), QStringLiteral("d3"), QString(), QString()), // no class
        };
        // Forty more rows, codes 10 to 49, make 45 in all, far more than fit in the window. The
        // last one is product 49.
        for (int n = 10; n < 50; ++n) {
            srv.publica(QStringLiteral("/CAMISA_MALHA/%1.jpg").arg(n).toStdString(), jpegAzul());
            itens.append(item(QString::number(n), QStringLiteral("d"), classe, QString()));
        }
        Ambiente a;
        a.Inicia();
        a.F().dm.url_fotos = srv.url(QStringLiteral("/"));
        TPesquisaPedido o(a.F());
        // The size is fixed because it decides which rows are in sight, and with them which photos
        // may be requested.
        o.resize(360, 640);
        o.show();
        QTRY_VERIFY(!o.Ocupado()); // the opening search finds no back office
        PedidoOnline p;
        p.numero = 7;
        o.MostraItens(p, itens);
        auto* m = o.ListView2->model();
        // Reads the state of a row's photo: invalid while not yet fetched, then true for a photo
        // or false for the "not found" picture.
        auto foto = [m](int linha) { return m->index(linha, 0).data(TPesquisaPedido::PapelFoto); };
        QTRY_VERIFY(foto(0).isValid() && foto(1).isValid());
        // Folding the summary brings more rows into sight; their photos come too.
        o.BtnRecolher->click();
        QTRY_VERIFY(foto(3).isValid() && foto(4).isValid());
        const QVector<bool> esperado = { true, true, false, false, false };
        for (int l = 0; l < esperado.size(); ++l) {
            QCOMPARE(foto(l).toBool(), esperado[l]);
            // A picture is there in both outcomes, so a row that has been handled is never left
            // blank.
            QVERIFY(!m->index(l, 0).data(Qt::DecorationRole).isNull());
        }
        QCOMPARE(srv.contaPedidos("/CAMISA_MALHA/500_cor_3.jpg"), 1);
        // Products 501 and 503 get the "not found" picture without a request, because the missing
        // data already tells that there is nothing to fetch. 502 has both photo data and a class,
        // so only the server can tell.
        QCOMPARE(srv.contaPedidos("/CAMISA_MALHA/501.jpg"), 0);
        QCOMPARE(srv.contaPedidos("/CAMISA_MALHA/503.jpg"), 0);
        const int ultima = itens.size() - 1;
        QVERIFY2(!foto(ultima).isValid(), "a row out of sight is not fetched");
        QCOMPARE(srv.contaPedidos("/CAMISA_MALHA/49.jpg"), 0);

        o.ListView2->scrollToBottom();
        QTRY_VERIFY(foto(ultima).toBool());
        o.ListView2->scrollToTop();
        // Leaves time for an unwanted second request to reach the server before the counts are
        // taken.
        QTest::qWait(300);
        // One request although two rows show product 500, since the second uses its colour photo,
        // and although the top rows came into sight twice.
        QCOMPARE(srv.contaPedidos("/CAMISA_MALHA/500.jpg"), 1);
        QCOMPARE(srv.contaPedidos("/CAMISA_MALHA/49.jpg"), 1);

        // Another order, no photo base address: the "not found" picture, no request.
        const int antes = int(srv.pedidos().size());
        a.F().dm.url_fotos.clear();
        // These two rows had photos a moment ago. Getting false for them now shows that the states
        // of the previous order are dropped when a new one is shown.
        o.MostraItens(p, itens.mid(0, 2));
        QTRY_VERIFY(foto(0).isValid() && foto(1).isValid());
        QVERIFY(!foto(0).toBool() && !foto(1).toBool());
        QCOMPARE(int(srv.pedidos().size()), antes);
    }
};

QTEST_MAIN(TstFotos)
#include "tst_fotos.moc"
