// Uploads against a sample back office: the statements as the app builds them, sent again as a
// device does after a lost reply, and the stock reservation's refusal.

#include "PilhaTeste.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Wraps the calls in one anonymous Firebird block. It declares no output, so it suits statements
// whose result is not read. Only line breaks are put between the calls, so each one must bring its
// own closing semicolon.
QString Bloco(const QStringList& chamadas)
{
    return QStringLiteral("Execute block as begin ") + kCrLf + chamadas.join(kCrLf) + kCrLf
        + QStringLiteral("end");
}

// Builds a block that returns one row, with the number from `procedimento` in the first column;
// `suspend` is what hands that row to the caller. `args` goes in as raw SQL, so its values must
// already be quoted. With `venda`, a second output, vid_baixa, is declared but not assigned here,
// so it comes back null.
QString BlocoCabecalho(const QString& procedimento, const QString& args, bool venda = false)
{
    return QStringList { "Execute block",
        venda ? "returns (vnumero int, vid_baixa int)" : "returns (vnumero int)", " as begin ",
        "select numero from " + procedimento + "(" + args + ") into vnumero;", "suspend;", "end" }
        .join(kCrLf);
}

// Arguments of an order header as the app sends them; `salvo` is the save date-time.
QString ArgsPedido(
    const QString& cliente, const QString& salvo, const QString& imei, const QString& obs = "PEDIDO TESTE")
{
    // Firebird reads a date written with dots as day, month, year, so this text does not depend on
    // the machine's locale.
    const QString hoje = QDate::currentDate().toString("dd.MM.yyyy");
    // The procedure takes these 19 values by position, so their order must not change. Texts are
    // put between quotes just as they arrive: an apostrophe in `obs` or `cliente` must already be
    // doubled by the caller.
    return QStringList { "'" + hoje + "'", "'250.00'", "'" + hoje + "'", "'" + cliente + "'", "'" + obs + "'",
        "'1'", "'A'", "'1'", "'9'", "'1'", "'1'", "'1'", "'17'", "'" + salvo + "'", "'" + imei + "'", "'1'",
        "'0.000000000'", "'0.00'", "'Talvora Vendas'" }
        .join(",");
}

// The five fields the app reads from a refusal (product, size, colour… after "PROC_NEGADO").
QStringList CamposRecusa(const QString& texto)
{
    // Gives an empty list when the marker is absent, and a shorter list when fewer than five
    // fields follow it.
    QStringList campos;
    const int p = texto.indexOf(QStringLiteral("PROC_NEGADO"));
    if (p < 0)
        return campos;
    // Starting one character after the marker's first letter is enough, as the search below only
    // looks for bars. For "PROC_NEGADO| 7| 10001|" the rest is "ROC_NEGADO| 7| 10001|", with its
    // first bar at index 10.
    const QString resto = texto.mid(p + 1, 1000);
    int pos = 0;
    for (int i = 0; i < 5; ++i) {
        const int barra = resto.indexOf(QLatin1Char('|'), pos);
        if (barra < 0)
            break;
        // A field starts two characters after its bar: the bar and the one character behind it are
        // skipped, whatever that character is. In the example above the bar is at 10 and the next
        // at 13, so one character is taken from index 12: "7".
        const int fim = resto.indexOf(QLatin1Char('|'), barra + 2);
        campos << resto.mid(barra + 2, fim < 0 ? -1 : fim - barra - 2);
        // The bar that ends one field also opens the next, so the search resumes on it and not
        // after it. A last field with no closing bar takes the rest of the text, and moving to the
        // end makes the next search fail, which ends the loop.
        pos = fim < 0 ? resto.size() : fim;
    }
    return campos;
}

// GoogleTest creates a new fixture object for each test, so `b` is built anew every time, before
// SetUp runs. A fatal failure in SetUp keeps the test body from running on a database that did not
// open.
class Envio : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(b.ok()) << b.erro().toStdString(); }
    // Sends the order header and returns the number as text, or an empty string when no row came
    // back. EXPECT is used because ASSERT needs a function returning void; a failed call is still
    // recorded here, so a later EXPECT_NE met by an empty text cannot hide it.
    QString numeroPedido(const QString& args)
    {
        fb::Resultado r;
        QString erro;
        EXPECT_TRUE(b.executa(BlocoCabecalho("app_pedido_insert_v2", args), &r, &erro)) << erro.toStdString();
        return r.tabela.linhas.isEmpty() ? QString() : r.tabela.linhas.first().first().toString();
    }
    CopiaBase b { "n" };
};

TEST_F(Envio, CabecalhoRepetidoDaUmPedidoSo)
{
    const QString antes = b.um("select count(*) from pedido");
    const QString args = ArgsPedido("5", "05.03.2024 10:11:12", "IMEI-A", "OBS D''ÁGUA");
    const QString n1 = numeroPedido(args);
    ASSERT_FALSE(n1.isEmpty());
    EXPECT_EQ(numeroPedido(args), n1) << "a resposta perdida: o mesmo cabeçalho devolve o mesmo número";
    // Counted before the calls below, which add further orders on purpose.
    EXPECT_EQ(b.um("select count(*) from pedido").toInt(), antes.toInt() + 1);
    // The doubled apostrophe is only SQL quoting; the stored text has a single one.
    EXPECT_EQ(b.um("select obs_ped from pedido where numero = " + n1), QStringLiteral("OBS D'ÁGUA"));
    // Another save date-time, another device, or the level-2020 form: other orders.
    EXPECT_NE(numeroPedido(ArgsPedido("5", "05.03.2024 10:11:13", "IMEI-A", "OBS D''ÁGUA")), n1);
    EXPECT_NE(numeroPedido(ArgsPedido("5", "05.03.2024 10:11:12", "IMEI-B", "OBS D''ÁGUA")), n1);
    // Once the first copy has lines, an equal header is a new order (the first was answered).
    ASSERT_TRUE(b.executa(Bloco({ "EXECUTE PROCEDURE app_itens_pedido_insert_V2(" + n1
        + ",'10001','P','1','2.0000','59.8000','',null);" })));
    EXPECT_NE(numeroPedido(args), n1);
    // Without a device identifier nothing can be matched: each call is a new order.
    const QString semImei = ArgsPedido("5", "05.03.2024 10:11:12", "");
    // The two calls may run in either order, which does not matter for an inequality.
    EXPECT_NE(numeroPedido(semImei), numeroPedido(semImei));
}

TEST_F(Envio, LinhasRepetidasGuardamAsMesmasQuantidades)
{
    const QString n = numeroPedido(ArgsPedido("7", "06.03.2024 09:00:00", "IMEI-L"));
    const QString prod = b.um("select first 1 cod_prod from cores_prod where cod_cor <> 0 order by cod_prod");
    const QString cor = b.um("select min(cod_cor) from cores_prod where cod_prod = '" + prod + "'");
    const QString tam
        = b.um("select tamanho from tamanho_prod where cod_prod = '" + prod + "' and autoinc = 1");
    const QString itens = Bloco({ "EXECUTE PROCEDURE app_itens_pedido_insert_V2(" + n + ",'" + prod + "','"
        + tam + "','1','3.0000','59.9000','',null);" });
    const QString cores = Bloco({ "EXECUTE PROCEDURE app_cores_pedido_insert_v2(" + n + ",'" + prod + "','"
        + cor + "','" + tam + "','1','3.000',null);" });
    // The second pass sends exactly the same two blocks, the item before its colour row, as a
    // device would after losing the replies.
    for (int vez = 0; vez < 2; ++vez) {
        QString erro;
        ASSERT_TRUE(b.executa(itens, nullptr, &erro)) << erro.toStdString();
        ASSERT_TRUE(b.executa(cores, nullptr, &erro)) << erro.toStdString();
    }
    // Row count and total are checked in one text. A second row would give 2/6.0000, and a
    // quantity added to the same row 1/6.0000.
    EXPECT_EQ(
        b.um("select count(*) || '/' || sum(quant_ped) from itens_pedido where numero = " + n), "1/3.0000");
    EXPECT_EQ(b.um("select count(*) || '/' || sum(quant) from cores_pedido where numero = " + n), "1/3.000");
}

TEST_F(Envio, ReservaAlemDoEstoqueERecusadaComOsCamposQueOAppLe)
{
    // The demo product: 3 units of its first colour in its second size.
    const QString prod = b.um("select codigo from produtos where nome = 'CAMISETA DEMONSTRAÇÃO RESERVA'");
    const QString cor = b.um("select min(cod_cor) from cores_prod where cod_prod = '" + prod + "'");
    const QString tam
        = b.um("select tamanho from tamanho_prod where cod_prod = '" + prod + "' and autoinc = 2");
    // All the arithmetic below starts from these 3 units, so the test stops here if the demo data
    // differ.
    ASSERT_EQ(b.um("select quant from estoque_detalhado where cod_prod = '" + prod + "' and cor = " + cor
                  + " and tamanho = '" + tam + "'"),
        "3.0000");
    // Returns the error text, so an empty string means the reservation was accepted. The statement
    // has no MATCHING clause, so Firebird finds the row to replace by the table's primary key. The
    // 0 put before `cor` and `pedido` leaves the number unchanged: 07 is 7.
    auto reserva = [&](const QString& guid, const QString& pedido, const QString& quant) {
        QString erro;
        b.executa(Bloco({ "UPDATE OR INSERT INTO "
                          "RESERVA_ESTOQUE(GUID,COD_PROD,TAM,COR,DATA_HORA,QUANT,ID_ITEM_CATALOGO) "
                          "VALUES('"
                      + guid + "','" + prod + "','" + tam + "',0" + cor + ",'NOW'," + quant + ",0" + pedido
                      + ");" }),
            nullptr, &erro);
        return erro;
    };
    // Device A takes 2; sent again, the row is replaced, not added.
    EXPECT_EQ(reserva("{A}", "12", "2.000"), "");
    EXPECT_EQ(reserva("{A}", "12", "2.000"), "");
    EXPECT_EQ(b.um("select count(*) || '/' || sum(quant) from reserva_estoque"), "1/2.000");
    // Device B wants 2 of the 1 left: refused, with the fields the sync run turns into a message.
    const QString recusa = reserva("{B}", "7", "2.000");
    EXPECT_TRUE(recusa.contains("PROC_NEGADO")) << recusa.toStdString();
    // The error must also name BI_RESERVA_ESTOQUE, so a refusal raised elsewhere would not pass.
    EXPECT_TRUE(recusa.contains("BI_RESERVA_ESTOQUE")) << recusa.toStdString();
    const QString nomeCor = b.um("select nome from cores where numero = " + cor);
    // The order of the fields is the reservation's ID_ITEM_CATALOGO, product, size, colour number
    // and colour name. The order went out as 07 and comes back as 7.
    EXPECT_EQ(CamposRecusa(recusa), (QStringList { "7", prod, tam, cor, nomeCor })) << recusa.toStdString();
    // Exactly what is left is accepted: 3 in stock less A's 2 leaves 1, and B takes it, so nothing
    // is free afterwards.
    EXPECT_EQ(reserva("{B}", "7", "1.000"), "");
    // A counter sale in the back office leaves nothing: even 1 more is refused.
    EXPECT_TRUE(reserva("{C}", "9", "1.000").contains("PROC_NEGADO"));
    // The colour line of A's order releases A's reservation by its quantity...
    const QString n = numeroPedido(ArgsPedido("3", "07.03.2024 11:00:00", "IMEI-R"));
    ASSERT_TRUE(b.executa(Bloco({ "EXECUTE PROCEDURE app_itens_pedido_insert_V2(" + n + ",'" + prod + "','"
        + tam + "','2','2.0000','29.9000','','{A}');" })));
    // The line's 2 units cover the whole of A's reservation, so its row is gone and the count
    // below is 0.
    ASSERT_TRUE(b.executa(Bloco({ "EXECUTE PROCEDURE app_cores_pedido_insert_v2(" + n + ",'" + prod + "','"
        + cor + "','" + tam + "','2','2.000','{A}');" })));
    EXPECT_EQ(b.um("select count(*) from reserva_estoque where guid = '{A}'"), "0");
    // ...and the stored line now counts as pending: still nothing free.
    EXPECT_TRUE(reserva("{C}", "9", "1.000").contains("PROC_NEGADO"));
    // The clean-up by id of the app.
    ASSERT_TRUE(b.executa("DELETE FROM RESERVA_ESTOQUE WHERE GUID='{B}'"));
    // With B's unit released, 3 in stock less the 2 pending on the stored order leaves 1, which C
    // can now take.
    EXPECT_EQ(reserva("{C}", "9", "1.000"), "");
}

TEST_F(Envio, LimpezaDasReservasAntigas)
{
    // As first written ('TODAY'-2) the purge is refused by a dialect-3 prepare; the cast form works.
    QString erro;
    EXPECT_FALSE(
        b.executa(Bloco({ "delete from reserva_estoque where data_hora<='TODAY'-2;" }), nullptr, &erro));
    // The cast date counts as midnight when compared with a date-time: on the 10th, rows up to the
    // 8th at 00:00 are removed. Only the statement's acceptance is checked, not which rows go.
    EXPECT_TRUE(b.executa(
        Bloco({ "delete from reserva_estoque where data_hora<=CAST('TODAY' AS DATE)-2;" }), nullptr, &erro))
        << erro.toStdString();
}

TEST_F(Envio, ClienteNovoRepetidoRecebeOMesmoCodigo)
{
    const QString args
        = "'LOJA TESTE D''OESTE LTDA','LOJA TESTE','12.345.678/0001-95','','RUA A','10','','CENTRO',"
          "'01000-000','SÃO PAULO','SP','','30.12.1899','','','S','1','S','1','3'";
    // Selecting from the procedure is what registers the customer, so this query writes. The next
    // line repeats it with identical arguments and must get the same code.
    const QString c1 = b.um("select codigo from app_clientes_insert(" + args + ");");
    const QString c2 = b.um("select codigo from app_clientes_insert(" + args + ");");
    EXPECT_FALSE(c1.isEmpty());
    EXPECT_EQ(c1, c2);
    EXPECT_EQ(
        b.um("select nome from clientes where codigo = " + c1), QStringLiteral("LOJA TESTE D'OESTE LTDA"));
    // The birth date was sent as 30.12.1899 and must be stored as null, not as a real day in 1899.
    EXPECT_EQ(b.um("select count(*) from clientes where data_nasc is null and codigo = " + c1), "1");
    // The update of 21 arguments, the birth date as the zero date.
    QString erro;
    EXPECT_TRUE(b.executa("EXECUTE PROCEDURE app_clientes_update('" + c1
            + "','LOJA TESTE NOVA','LOJA','12.345.678/0001-95','','RUA B','11','','CENTRO','01000-000','SÃO "
              "PAULO',"
              "'SP','','30.12.1899','','','S','1','S','1','3');",
        nullptr, &erro))
        << erro.toStdString();
    EXPECT_EQ(b.um("select endereco from clientes where codigo = " + c1), "RUA B");
}

TEST_F(Envio, VendaERecebimentoRepetidosFicamUmaVez)
{
    const QString hoje = QDate::currentDate().toString("dd.MM.yyyy");
    const QString args = "'" + hoje
        + " 15:30:00','4','','1','A','1','1','1','2','','','','IMEI-V','1','0.000000000','0.00',"
          "'Talvora Vendas'";
    // Same reading as numeroPedido, but with the sale form of the block; the number is still the
    // first column, so the extra output does not disturb it.
    auto numeroVenda = [&] {
        fb::Resultado r;
        QString erro;
        EXPECT_TRUE(b.executa(BlocoCabecalho("app_nota_publ_insert_v2", args, true), &r, &erro))
            << erro.toStdString();
        return r.tabela.linhas.isEmpty() ? QString() : r.tabela.linhas.first().first().toString();
    };
    const QString n = numeroVenda();
    ASSERT_FALSE(n.isEmpty());
    EXPECT_EQ(numeroVenda(), n);
    // The header carries 15:30:00 after the day, yet the stored value reads back as the day alone.
    EXPECT_EQ(
        b.um("select data from nota_publ where numero = " + n), QDate::currentDate().toString("yyyy-MM-dd"));
    const QString prod = b.um("select first 1 cod_prod from cores_prod where cod_cor <> 0 order by cod_prod");
    const QString cor = b.um("select min(cod_cor) from cores_prod where cod_prod = '" + prod + "'");
    const QString tam
        = b.um("select tamanho from tamanho_prod where cod_prod = '" + prod + "' and autoinc = 1");
    const QString estoque = "select quant from estoque_detalhado where cod_prod = '" + prod
        + "' and cor = " + cor + " and tamanho = '" + tam + "'";
    // Read before any line is sent, as the reference for the check after the loop.
    const double antes = b.um(estoque).toDouble();
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(b.executa(Bloco({ "EXECUTE PROCEDURE app_itens_nf_saida_insert(" + n + ",'" + prod + "','"
            + tam + "','2.0000','50.0000','');" })));
        ASSERT_TRUE(b.executa(Bloco({ "EXECUTE PROCEDURE app_itens_saida_cor_insert_v2(" + n + ",'" + prod
            + "','" + cor + "','" + tam + "','2.0000',null);" })));
    }
    // Each pass sends the same 2 units; if the repeat moved stock again the result would be
    // `antes` less 4.
    EXPECT_DOUBLE_EQ(b.um(estoque).toDouble(), antes - 2) << "a linha repetida não tira estoque de novo";
    // The receipt's id exists only inside the block: it is read into vid_baixa and passed on to
    // the two procedures that tie the receipt to sale `n`. Nothing is returned to the caller, so
    // the effect is checked in the tables.
    const QString recebimento = QStringList { "Execute block as", " declare vid_baixa int;", " begin ",
        "select id_baixa from app_recebimentos_insert('" + hoje + "','4','1','IMEI-V',1) into vid_baixa;",
        "EXECUTE PROCEDURE app_tit_receb_insert(vid_baixa," + n + ");",
        "EXECUTE PROCEDURE app_cheques_nota_publ_insert(vid_baixa," + n + ");", "end" }
                                    .join(kCrLf);
    for (int vez = 0; vez < 2; ++vez) {
        QString erro;
        ASSERT_TRUE(b.executa(recebimento, nullptr, &erro)) << erro.toStdString();
    }
    // One receipt id and 2 units at 50.00 give 1/100.00; a repeat that was kept would raise the id
    // count or the sum.
    EXPECT_EQ(
        b.um("select count(distinct id_baixa) || '/' || sum(valor) from tit_receb where numero_nota = " + n),
        "1/100.00");
    // Counts receipts tied to this sale together with receipts that have no title at all. The
    // second half matters: a repeat that left an empty receipt behind would not show in tit_receb,
    // but would make this 2.
    EXPECT_EQ(
        b.um("select count(*) from recebimentos r where exists (select 1 from tit_receb t where t.id_baixa = "
             "r.id_baixa and t.numero_nota = "
            + n + ") or not exists (select 1 from tit_receb t where t.id_baixa = r.id_baixa)"),
        "1")
        << "o recebimento repetido é descartado";
    // Paid by cheque (form 2): one cheque row.
    EXPECT_EQ(b.um("select count(*) from cheques_nota_publ where numero_nota = " + n), "1");
}

} // namespace
} // namespace vendas::teste
