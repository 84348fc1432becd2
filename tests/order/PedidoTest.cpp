// Saving the working order: grouping and rounding, the zero-quantity refusal, reopened orders,
// the header copy, and all-or-nothing behaviour when the database refuses a statement half-way.

#include "order/Pedido.h"

#include "OrderFixture.h"

namespace vendas::teste_pedido {
namespace {

// Puts two catalogue products, 100 and 200, into the fresh database before each test. The fixtures
// declared further down derive from this one, so their saved and working lines can use those codes
// without creating them.
class SetPedidoTeste : public BancoPedido {
protected:
    // The base SetUp has to run first, because the product rows are written through dm.db and that
    // connection is what it prepares.
    void SetUp() override
    {
        BancoPedido::SetUp();
        InsereProduto(dm.db, Produto { QStringLiteral("100"), QStringLiteral("CAMISA") });
        InsereProduto(dm.db, Produto { QStringLiteral("200"), QStringLiteral("CALCA") });
    }
    // Counts saved headers with no filter, so tests use it both to see that nothing was added and
    // that a reopened order did not become a second row.
    int Pedidos() { return Escalar(dm.db, QStringLiteral("SELECT count(*) FROM pedidos")).toInt(); }
};

// Four working lines form two product-and-size groups. The 100/P lines differ in colour, so they
// share one item row but keep two colour rows. The 200/M lines also share the colour, so they end
// as a single row in both tables.
TEST_F(SetPedidoTeste, AgrupaPorProdutoETamanhoComPrecoMedio)
{
    InsereConta(dm.db);
    InsereItem(
        dm.db, Item { QStringLiteral("100"), 2, 10.00, 1, QStringLiteral("P"), 1, QStringLiteral("A") });
    InsereItem(
        dm.db, Item { QStringLiteral("100"), 1, 13.00, 2, QStringLiteral("P"), 3, QStringLiteral("B") });
    InsereItem(dm.db, Item { QStringLiteral("200"), 1, 10.00, 1, QStringLiteral("M"), 2 });
    InsereItem(dm.db, Item { QStringLiteral("200"), 2, 10.01, 1, QStringLiteral("M"), 2 });

    ResultadoPedido r;
    // An empty return text means the save succeeded; the id of the saved order comes back through
    // the result structure, which is why both are checked before any row is read.
    ASSERT_EQ(SetPedido(dm, &r), QString());
    ASSERT_GT(r.pedidoId, 0);
    EXPECT_FALSE(r.compartilhar);

    // The price is an average weighted by quantity: (2 x 10 + 1 x 13) / 3 = 11, where a plain mean
    // of the two prices would give 11.5. The item row can hold only one size number and one note
    // for the group, and here it carries those of the second line, 3 and 'B'.
    EXPECT_EQ(Conteudo(dm.db, QStringLiteral("pedidos_itens")),
        (QStringList { QStringLiteral("pedido_id=%1|cod_prod='100'|tamanho='P'|quant_ped=3|"
                                      "preco=11|autoinc_tam=3|obs='B'|enviar=<null>")
                           .arg(r.pedidoId),
            // (10.00 + 20.02) / 3 = 10.006666..., 10.00667 to five places, 10.0067 as money.
            QStringLiteral("pedido_id=%1|cod_prod='200'|tamanho='M'|quant_ped=3|"
                           "preco=10.0067|autoinc_tam=2|obs=''|enviar=<null>")
                .arg(r.pedidoId) }));
    // Colour rows keep the size number of their own line, 1 and 3 for product 100, although the
    // item row above shows only 3. The two 200/M lines add up to 1 + 2 = 3. Conteudo returns
    // sorted text, so the expected rows must be listed in that order too.
    EXPECT_EQ(Conteudo(dm.db, QStringLiteral("pedidos_cores")),
        (QStringList { QStringLiteral("pedido_id=%1|cod_prod='100'|cod_cor=1|tamanho='P'|"
                                      "quant=2|autoinc_tam=1|enviar=<null>")
                           .arg(r.pedidoId),
            QStringLiteral("pedido_id=%1|cod_prod='100'|cod_cor=2|tamanho='P'|"
                           "quant=1|autoinc_tam=3|enviar=<null>")
                .arg(r.pedidoId),
            QStringLiteral("pedido_id=%1|cod_prod='200'|cod_cor=1|tamanho='M'|"
                           "quant=3|autoinc_tam=2|enviar=<null>")
                .arg(r.pedidoId) }));
    // The header value adds up the working lines: 20 + 13 + 10 + 20.02 = 63.02. Working it out
    // again from the rounded group prices would give 33 + 3 x 10.0067 = 63.0201, and this check
    // would fail.
    EXPECT_DOUBLE_EQ(Escalar(dm.db, QStringLiteral("SELECT valor FROM pedidos")).toDouble(), 63.02);
    // SetPedido alone leaves emptying the working order to its caller.
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM conta_itens")).toInt(), 4);
}

TEST_F(SetPedidoTeste, LinhaSemCorNemTamanhoViraCorZeroETamanhoVazio)
{
    InsereConta(dm.db);
    InsereItem(dm.db, Item { QStringLiteral("200"), 1, 5 });
    // This line passes an empty size where the one above leaves it null. Both have price 5, so the
    // merged row keeps 5 and only the quantity changes, 1 + 2 = 3. The absent colour and size
    // number are saved as 0.
    InsereItem(dm.db, Item { QStringLiteral("200"), 2, 5, QVariant(), QString() });

    ResultadoPedido r;
    ASSERT_EQ(SetPedido(dm, &r), QString());
    // A null size and an empty one are the same saved line.
    EXPECT_EQ(Conteudo(dm.db, QStringLiteral("pedidos_itens")),
        QStringList { QStringLiteral("pedido_id=%1|cod_prod='200'|tamanho=''|quant_ped=3|"
                                     "preco=5|autoinc_tam=0|obs=''|enviar=<null>")
                          .arg(r.pedidoId) });
    EXPECT_EQ(Conteudo(dm.db, QStringLiteral("pedidos_cores")),
        QStringList { QStringLiteral("pedido_id=%1|cod_prod='200'|cod_cor=0|tamanho=''|"
                                     "quant=3|autoinc_tam=0|enviar=<null>")
                          .arg(r.pedidoId) });
}

// Feeds the header values whose type is easy to lose. The card authorisation must stay text or
// '0012' would become 12, while the customer code arrives as text and must be stored as an
// integer.
TEST_F(SetPedidoTeste, CopiaCabecalhoComOsTiposCertos)
{
    InsereConta(dm.db,
        { { QStringLiteral("autorizacao_cc"), QStringLiteral("0012") },
            { QStringLiteral("opcao_preco"), QVariant() }, { QStringLiteral("tipo"), QVariant() },
            { QStringLiteral("recebimento"), QVariant() },
            { QStringLiteral("cod_cli"), QStringLiteral("12") },
            { QStringLiteral("obs_ped"), QStringLiteral("ENTREGAR CEDO") },
            { QStringLiteral("cod_prazo"), QVariant() }, { QStringLiteral("desconto"), 5.123456789 },
            { QStringLiteral("valor_frete"), 15.5 }, { QStringLiteral("imei"), QStringLiteral("DEV-1") },
            { QStringLiteral("classif_ped"), 3 }, { QStringLiteral("tipo_venda"), 4 },
            { QStringLiteral("cartao"), 2 }, { QStringLiteral("parcela"), 3 } });
    // The price has five decimals on purpose: unrounded, the total would be 9.99999, which tells
    // the two ways of computing it apart in the last check.
    InsereItem(dm.db, Item { QStringLiteral("100"), 3, 3.33333 });

    ResultadoPedido r;
    ASSERT_EQ(SetPedido(dm, &r), QString());
    Query q(dm.db,
        QStringLiteral(
            "SELECT autorizacao_cc, typeof(autorizacao_cc), opcao_preco, tipo, recebimento,"
            " cod_cli, typeof(cod_cli), obs_ped, cod_prazo, desconto, valor_frete, imei, classif_ped,"
            " tipo_venda, cartao, parcela, data, data_entr, status, numero, data_alt_reg, valor"
            " FROM pedidos WHERE pedido_id = :id"));
    q.bind(QStringLiteral("id"), r.pedidoId);
    ASSERT_TRUE(q.next()) << q.error().toStdString();
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("0012"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("text"));
    // Null price option, type and receipt are saved as empty text, while the null payment term
    // below stays null. The comparison uses a whole QVariant because toString() gives an empty
    // text for a null as well and would hide the difference.
    EXPECT_EQ(q.value(2), QVariant(QString()));
    EXPECT_EQ(q.value(3), QVariant(QString()));
    EXPECT_EQ(q.value(4), QVariant(QString()));
    EXPECT_EQ(q.value(5).toLongLong(), 12);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("integer"));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("ENTREGAR CEDO"));
    EXPECT_TRUE(q.value(8).isNull());
    EXPECT_DOUBLE_EQ(q.value(9).toDouble(), 5.123456789);
    EXPECT_DOUBLE_EQ(q.value(10).toDouble(), 15.5);
    EXPECT_EQ(q.value(11).toString(), QStringLiteral("DEV-1"));
    EXPECT_EQ(q.value(12).toInt(), 3);
    EXPECT_EQ(q.value(13).toInt(), 4);
    EXPECT_EQ(q.value(14).toInt(), 2);
    EXPECT_EQ(q.value(15).toInt(), 3);
    EXPECT_EQ(q.value(16).toString(), QStringLiteral("2024-05-02"));
    EXPECT_EQ(q.value(17).toString(), QStringLiteral("2024-05-10"));
    EXPECT_EQ(q.value(18).toString(), QStringLiteral("I"));
    EXPECT_TRUE(q.value(19).isNull());
    // An exact time, down to the second, can be expected only because the tests run with a fixed
    // clock.
    EXPECT_EQ(q.value(20).toString(), QStringLiteral("2024-05-02T14:30:05"));
    // The lines' total by the line rule: the price kept to four places (3.3333) x 3.
    EXPECT_DOUBLE_EQ(q.value(21).toDouble(), 9.9999);
}

// Saving a reopened order reuses its id but returns it to the state of a new one: status 'I', no
// number and no receipt flag. Its old 200/G line must vanish and the working line take its place.
TEST_F(SetPedidoTeste, ReabertoMantemIdPerdeNumeroETrocaAsLinhas)
{
    const int id = InserePedidoSalvo(dm.db, QStringLiteral("U"), 555, QStringLiteral("S"));
    InsereLinhaSalva(dm.db, id, QStringLiteral("200"), 1, QStringLiteral("G"), 9, 555);
    const int outro = InserePedidoSalvo(dm.db, QStringLiteral("I"));
    // The second order holds the same product, colour and size as the first, so a delete that
    // forgot to filter by order id would take this line too and be noticed at the end.
    InsereLinhaSalva(dm.db, outro, QStringLiteral("200"), 1, QStringLiteral("G"), 1);
    InsereConta(dm.db, { { QStringLiteral("pedido_id"), id } });
    InsereItem(dm.db, Item { QStringLiteral("100"), 2, 10, 1, QStringLiteral("P") });

    ResultadoPedido r;
    ASSERT_EQ(SetPedido(dm, &r), QString());
    EXPECT_EQ(r.pedidoId, id);
    EXPECT_EQ(Pedidos(), 2);
    Query q(dm.db, QStringLiteral("SELECT status, numero, enviar_receb FROM pedidos WHERE pedido_id = :id"));
    q.bind(QStringLiteral("id"), id);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("I"));
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_TRUE(q.value(2).isNull());
    // All colour rows of the order are joined into one text, so a leftover old line would appear
    // next to 100/P and break the comparison.
    EXPECT_EQ(Escalar(dm.db,
                  QStringLiteral("SELECT group_concat(cod_prod || '/' || tamanho) FROM pedidos_cores"
                                 " WHERE pedido_id = :id"),
                  { { QStringLiteral("id"), id } })
                  .toString(),
        QStringLiteral("100/P"));
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM pedidos_itens WHERE pedido_id = :id"),
                  { { QStringLiteral("id"), id } })
                  .toInt(),
        1);
    // The other saved order is untouched.
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM pedidos_cores WHERE pedido_id = :id"),
                  { { QStringLiteral("id"), outro } })
                  .toInt(),
        1);
}

// The resend key: two orders alike in everything and saved in the same second get keys of their
// own; a reopened order saved again keeps its key (the back office may hold a header of it).
TEST_F(SetPedidoTeste, CadaPedidoTemSuaChaveDeEnvioEOReabertoGuardaAMesma)
{
    // Writes a working order and saves it, returning the id. It uses EXPECT_EQ and not ASSERT_EQ
    // because the ASSERT macros leave with a plain return, which does not compile in a lambda that
    // returns a value.
    auto salva = [this](const QVariantMap& conta) {
        InsereConta(dm.db, conta);
        InsereItem(dm.db, Item { QStringLiteral("100"), 2, 10, 1, QStringLiteral("P") });
        ResultadoPedido r;
        EXPECT_EQ(SetPedido(dm, &r, true), QString());
        return r.pedidoId;
    };
    // A null key reads as empty text here, so the size checks below also prove that a key was
    // stored at all.
    auto chave = [this](int id) {
        return Escalar(dm.db, QStringLiteral("SELECT chave_envio FROM pedidos WHERE pedido_id = :id"),
            { { QStringLiteral("id"), id } })
            .toString();
    };
    const int a = salva({});
    const int b = salva({});
    // Checks the premise of the test: if the two change times differed, different keys could come
    // from the time alone and would prove nothing.
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(DISTINCT data_alt_reg) FROM pedidos")).toInt(), 1)
        << "o relógio fixo dá o mesmo segundo aos dois";
    const QString chaveA = chave(a);
    EXPECT_EQ(chaveA.size(), 38) << chaveA.toStdString();
    EXPECT_NE(chaveA, chave(b));
    // The working header carries the id of the first order, which makes this a reopened save; the
    // same id must come back, and the key read earlier must still be there.
    EXPECT_EQ(salva({ { QStringLiteral("pedido_id"), a } }), a);
    EXPECT_EQ(chave(a), chaveA);
    // An order saved before the device had keys gets one when it is saved again.
    ASSERT_TRUE(
        dm.db.exec(QStringLiteral("UPDATE pedidos SET chave_envio = NULL WHERE pedido_id = %1").arg(b)));
    EXPECT_EQ(salva({ { QStringLiteral("pedido_id"), b } }), b);
    EXPECT_EQ(chave(b).size(), 38);
}

// A photo on an order line replaces the catalogue photo of its product, and with several in a
// group the last one wins. A line without a photo must not erase what the catalogue has.
TEST_F(SetPedidoTeste, FotoDaLinhaVaiParaOCatalogoSoQuandoExiste)
{
    // Product 200 starts with a one-byte photo, so overwriting it with null or empty data would
    // show in the last check.
    Sql(dm.db, QStringLiteral("UPDATE produtos SET foto = x'AA' WHERE codigo = '200'"));
    InsereConta(dm.db);
    Item comFoto { QStringLiteral("100"), 1, 10, 1, QStringLiteral("P") };
    comFoto.foto = QByteArray("velha");
    InsereItem(dm.db, comFoto);
    // The same Item is changed and inserted again; the new colour makes it a separate colour of
    // the same product and size, and therefore the same group.
    comFoto.foto = QByteArray("nova");
    comFoto.cor = 2;
    InsereItem(dm.db, comFoto);
    InsereItem(dm.db, Item { QStringLiteral("200"), 1, 10 }); // no photo on the line

    ASSERT_EQ(SetPedido(dm), QString());
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT foto FROM produtos WHERE codigo = '100'")).toByteArray(),
        QByteArray("nova"));
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT foto FROM produtos WHERE codigo = '200'")).toByteArray(),
        QByteArray("\xAA"));
}

// With no working header there is nothing to save, and the call answers with a message instead of
// creating an empty order.
TEST_F(SetPedidoTeste, SemPedidoEmEdicaoNaoGravaNada)
{
    const QString erro = SetPedido(dm);
    EXPECT_EQ(erro, QStringLiteral("Não há pedido em edição para gravar."));
    EXPECT_EQ(Pedidos(), 0);
}

// ---------------------------------------------------------------- zero quantity

struct CasoZerado {
    // Each case gives the quantities of one product-and-size group and says whether their sum
    // counts as zero. The sum decides, not the single lines: 2 and -2 are both nonzero yet refused
    // together.
    const char* nome;
    std::vector<double> quantidades; // lines of product 100, size P
    bool recusa;
};

// Joins the database fixture with the gtest parameter interface, so each case runs SetUp again and
// starts from its own database.
class QuantidadeZeradaTeste : public SetPedidoTeste, public ::testing::WithParamInterface<CasoZerado> { };

TEST_P(QuantidadeZeradaTeste, RecusaSemGravarNada)
{
    InsereConta(dm.db);
    // A valid line of another product comes first, so a refusal has to cover the whole order and
    // not just the offending group.
    InsereItem(dm.db, Item { QStringLiteral("200"), 1, 10 });
    int cor = 1;
    // Every line gets its own colour. The pair 2 and -2 thus makes two nonzero colours whose size
    // group is zero, which shows that the check is made on the group.
    for (double q : GetParam().quantidades)
        InsereItem(dm.db, Item { QStringLiteral("100"), q, 10, cor++, QStringLiteral("P") });
    const QStringList antes = EstadoPedidos(dm.db);

    ResultadoPedido r;
    const QString erro = SetPedido(dm, &r);
    // Accepted cases only need the empty message; the checks after this return apply to refused
    // saves.
    if (!GetParam().recusa) {
        EXPECT_EQ(erro, QString());
        return;
    }
    EXPECT_EQ(erro, QStringLiteral("Erro, quantidade zerada do produto 100, verifique."));
    // A refusal by rule is not a database error. The flag keeps the two apart, and the failure
    // cases further down expect it to be true.
    EXPECT_FALSE(r.erroBanco);
    EXPECT_EQ(EstadoPedidos(dm.db), antes);
    EXPECT_FALSE(dm.db.inTransaction());
}

// The two small quantities sit on either side of the limit: 0.0004 is refused as 0.000 to three
// places, and 0.0005 is accepted as 0.001. The text before the double underscore and after it
// becomes the gtest name, which may hold only letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Pedido, QuantidadeZeradaTeste,
    ::testing::Values(CasoZerado { "uma_linha_de_zero__recusa", { 0 }, true },
        CasoZerado { "linhas_que_somam_zero__recusa", { 2, -2 }, true },
        CasoZerado { "soma_abaixo_de_meio_milesimo__recusa", { 0.0004 }, true },
        CasoZerado { "meio_milesimo__aceita", { 0.0005 }, false },
        CasoZerado { "um_quarto__aceita", { 0.25 }, false }),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- failure half-way

struct CasoFalha {
    // Describes where a save breaks: the trigger picks the failing statement, and the two flags
    // choose between a new and a reopened order and between SetPedido alone and the whole step.
    const char* nome;
    const char* gatilho; // CREATE TRIGGER that makes one statement of the save fail
    bool reaberto; // the working order is a reopened saved order
    bool etapaCompleta; // run the whole save step (mark to share, save, empty the working order)
};

class FalhaNoMeioTeste : public SetPedidoTeste, public ::testing::WithParamInterface<CasoFalha> { };

// Takes a picture of the order tables, makes one statement of the save fail, and requires the
// picture to be identical afterwards. The working order is part of what must survive, as the final
// save without the trigger proves.
TEST_P(FalhaNoMeioTeste, TudoFicaComoEstava)
{
    const CasoFalha& c = GetParam();
    Sql(dm.db, QStringLiteral("UPDATE produtos SET foto = x'01'"));
    const int salvo = InserePedidoSalvo(dm.db, QStringLiteral("I"), 77);
    InsereLinhaSalva(dm.db, salvo, QStringLiteral("200"), 1, QStringLiteral("G"), 9);
    // A null id makes the working order a new one; otherwise it points to the saved order above,
    // whose header and lines the save will try to replace.
    InsereConta(dm.db, { { QStringLiteral("pedido_id"), c.reaberto ? QVariant(salvo) : QVariant() } });
    InsereItem(dm.db, Item { QStringLiteral("100"), 2, 10, 1, QStringLiteral("P") });
    Item comFoto { QStringLiteral("100"), 1, 10, 2, QStringLiteral("P") };
    comFoto.foto = QByteArray("foto"); // the group's last line: its photo goes to the catalogue
    InsereItem(dm.db, comFoto);
    InsereItem(dm.db, Item { QStringLiteral("200"), 1, 10, 1, QStringLiteral("M") });
    // The trigger is created after the rows are in place, since several of the triggers fire on
    // the same inserts that the setup itself makes.
    Sql(dm.db, QString::fromLatin1(c.gatilho));
    const QStringList antes = EstadoPedidos(dm.db);

    QString erro;
    if (c.etapaCompleta) {
        // Non-default choices are set so that a failed step can be seen to keep them; a successful
        // one resets the customer to -1.
        dm.estado.PergCompartilhar = true;
        dm.estado.CodigoCliente = 12;
        const ResultadoEfetua e = EfetuaPedido(dm);
        EXPECT_FALSE(e.ok);
        // The heading for a database error ends in a full stop and a single line break, unlike the
        // one for a refused quantity, which has no full stop and a blank line after it.
        EXPECT_TRUE(e.mensagem.startsWith(QStringLiteral("ERRO!! Ao gravar no servidor.\r\n")))
            << e.mensagem.toStdString();
        EXPECT_EQ(dm.estado.CodigoCliente, 12);
        erro = e.mensagem;
    } else {
        ResultadoPedido r;
        erro = SetPedido(dm, &r);
        EXPECT_TRUE(r.erroBanco);
    }
    // Finding the trigger's own text proves that the save stopped at the intended statement and
    // that the database message reaches the caller.
    EXPECT_TRUE(erro.contains(QStringLiteral("falha provocada"))) << erro.toStdString();
    EXPECT_EQ(EstadoPedidos(dm.db), antes);
    // An open transaction would swallow later work. In the RAISE(ROLLBACK) case SQLite has already
    // ended the transaction itself, so the cleanup must also cope with finding none open.
    EXPECT_FALSE(dm.db.inTransaction());

    // With the cause gone the same working order saves normally.
    Sql(dm.db, QStringLiteral("DROP TRIGGER falha"));
    EXPECT_EQ(SetPedido(dm), QString());
}

// The failing points run from the header to the emptying of the working order. RAISE(ABORT) undoes
// only the current statement and RAISE(FAIL) does not even undo that, so in both cases earlier
// rows disappear only if the save rolls back. Triggers limited to product 200 or colour 2 let the
// rows of product 100 or colour 1 go in first. The DELETE ON conta case needs the whole step,
// because SetPedido alone does not empty the working order.
INSTANTIATE_TEST_SUITE_P(Pedido, FalhaNoMeioTeste,
    ::testing::Values(
        CasoFalha { "cabecalho__nada_gravado",
            "CREATE TRIGGER falha BEFORE INSERT ON pedidos BEGIN SELECT RAISE(ABORT, 'falha provocada'); END",
            false, false },
        CasoFalha { "segundo_item__cabecalho_e_primeiro_item_desfeitos",
            "CREATE TRIGGER falha BEFORE INSERT ON pedidos_itens WHEN NEW.cod_prod = '200'"
            " BEGIN SELECT RAISE(ABORT, 'falha provocada'); END",
            false, false },
        CasoFalha { "ultima_cor__itens_desfeitos",
            "CREATE TRIGGER falha BEFORE INSERT ON pedidos_cores WHEN NEW.cod_prod = '200'"
            " BEGIN SELECT RAISE(FAIL, 'falha provocada'); END",
            false, false },
        CasoFalha { "cor_com_rollback_do_gatilho__nada_gravado",
            "CREATE TRIGGER falha BEFORE INSERT ON pedidos_cores WHEN NEW.cod_cor = 2"
            " BEGIN SELECT RAISE(ROLLBACK, 'falha provocada'); END",
            false, false },
        CasoFalha { "foto_do_catalogo__nada_gravado",
            "CREATE TRIGGER falha BEFORE UPDATE ON produtos BEGIN SELECT RAISE(ABORT, 'falha provocada'); "
            "END",
            false, false },
        CasoFalha { "reaberto_apos_apagar_linhas_antigas__linhas_antigas_voltam",
            "CREATE TRIGGER falha BEFORE INSERT ON pedidos_itens BEGIN SELECT RAISE(ABORT, 'falha "
            "provocada'); END",
            true, false },
        CasoFalha { "reaberto_ao_regravar_cabecalho__pedido_salvo_intacto",
            "CREATE TRIGGER falha BEFORE INSERT ON pedidos BEGIN SELECT RAISE(ABORT, 'falha provocada'); END",
            true, false },
        CasoFalha { "etapa_ao_esvaziar_o_pedido_em_edicao__pedido_salvo_desfeito",
            "CREATE TRIGGER falha BEFORE DELETE ON conta BEGIN SELECT RAISE(ABORT, 'falha provocada'); END",
            false, true },
        CasoFalha { "etapa_reaberto_ao_gravar_cores__nada_muda",
            "CREATE TRIGGER falha BEFORE INSERT ON pedidos_cores BEGIN SELECT RAISE(ABORT, 'falha "
            "provocada'); END",
            true, true }),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- save step, confirm and cancel

class EtapaTeste : public SetPedidoTeste { };

// The normal end of the step without sharing: one order saved, working order emptied, and the
// header choices put back to -1 so that they do not leak into the next order.
TEST_F(EtapaTeste, GravaEsvaziaELimpaEscolhasDoCabecalho)
{
    InsereConta(dm.db);
    InsereItem(dm.db, Item { QStringLiteral("100"), 1, 10 });
    dm.estado.CodigoCliente = 12;
    dm.estado.CodigoRepresentante = 3;
    dm.estado.CodigoTransportadora = 4;
    dm.estado.CodigoPrazo = 5;
    dm.estado.PergCompartilhar = false;

    const ResultadoEfetua e = EfetuaPedido(dm);
    ASSERT_TRUE(e.ok) << e.mensagem.toStdString();
    EXPECT_EQ(e.mensagem, QStringLiteral("Pedido registrado com sucesso.\r\n"));
    EXPECT_FALSE(e.abrirHistorico);
    // The two counts are added; neither can be negative, so zero means that both tables are empty.
    EXPECT_EQ(Escalar(dm.db,
                  QStringLiteral("SELECT (SELECT count(*) FROM conta) + (SELECT count(*) FROM conta_itens)"))
                  .toInt(),
        0);
    EXPECT_EQ(Pedidos(), 1);
    EXPECT_EQ(dm.estado.CodigoCliente, -1);
    EXPECT_EQ(dm.estado.CodigoRepresentante, -1);
    EXPECT_EQ(dm.estado.CodigoTransportadora, -1);
    EXPECT_EQ(dm.estado.CodigoPrazo, -1);
    EXPECT_FALSE(ExistePedidoEmEdicao(dm));
}

// When sharing was chosen, the success text gives way to opening the history. For that the shared
// state must already hold the id of the new order, and the saved header the mark 'S'.
TEST_F(EtapaTeste, CompartilharMarcaEAbreHistoricoNoPedidoNovo)
{
    InsereConta(dm.db);
    InsereItem(dm.db, Item { QStringLiteral("100"), 1, 10 });
    dm.estado.PergCompartilhar = true;

    const ResultadoEfetua e = EfetuaPedido(dm);
    ASSERT_TRUE(e.ok) << e.mensagem.toStdString();
    EXPECT_EQ(e.mensagem, QString());
    EXPECT_TRUE(e.abrirHistorico);
    EXPECT_EQ(dm.estado.vpedido_id, e.pedidoId);
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT compartilhar FROM pedidos WHERE pedido_id = :id"),
                  { { QStringLiteral("id"), e.pedidoId } })
                  .toString(),
        QStringLiteral("S"));
}

// The message of the rule is shown after a fixed heading, and the working order stays open so that
// the quantity can be corrected.
TEST_F(EtapaTeste, QuantidadeZeradaMostraMensagemDaRegra)
{
    InsereConta(dm.db);
    InsereItem(dm.db, Item { QStringLiteral("100"), 0, 10 });
    const ResultadoEfetua e = EfetuaPedido(dm);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.mensagem,
        QStringLiteral(
            "ERRO!! Ao gravar no servidor\r\n\r\nErro, quantidade zerada do produto 100, verifique."));
    EXPECT_TRUE(ExistePedidoEmEdicao(dm));
}

struct CasoConfirma {
    // The user type, the edition and the presence of items are the inputs; the action and its text
    // are what ConfirmaPedido must answer.
    const char* nome;
    int tipoUsuario;
    QChar edicao;
    bool comItens;
    AcaoConfirmar acao;
    QString texto;
};

class ConfirmaTeste : public SetPedidoTeste, public ::testing::WithParamInterface<CasoConfirma> { };

TEST_P(ConfirmaTeste, EscolheOCaminho)
{
    const CasoConfirma& c = GetParam();
    dm.estado.tipo_usuario = c.tipoUsuario;
    // Replaces the edition 'N' that the fixture sets up, so it has to come before ConfirmaPedido
    // is called.
    dm.BASE_DADOS = c.edicao;
    // The header exists in every case, so the warning about adding an item depends on the lines
    // and not on the header.
    InsereConta(dm.db);
    if (c.comItens)
        InsereItem(dm.db, Item { QStringLiteral("100"), 1, 10 });
    const Confirmacao r = ConfirmaPedido(dm);
    EXPECT_EQ(r.acao, c.acao);
    EXPECT_EQ(r.texto, c.texto);
}

// The first and last cases differ only in having items, which isolates the warning. User type 1 is
// asked about sharing even in edition 'N', while type 0 is asked in 'S' and 'F' and goes to the
// closing screen in 'N'.
INSTANTIATE_TEST_SUITE_P(Pedido, ConfirmaTeste,
    ::testing::Values(CasoConfirma { "sem_itens__aviso", 0, u'N', false, AcaoConfirmar::Aviso,
                          QStringLiteral("Adicone ao menos um item para confirmar o pedido") },
        CasoConfirma { "representante__pergunta_compartilhar", 1, u'N', true,
            AcaoConfirmar::PerguntaCompartilhar, QStringLiteral("Deseja compartilhar o pedido?") },
        CasoConfirma { "usuario_edicao_S__pergunta_compartilhar", 0, u'S', true,
            AcaoConfirmar::PerguntaCompartilhar, QStringLiteral("Deseja compartilhar o pedido?") },
        CasoConfirma { "usuario_edicao_F__pergunta_compartilhar", 0, u'F', true,
            AcaoConfirmar::PerguntaCompartilhar, QStringLiteral("Deseja compartilhar o pedido?") },
        CasoConfirma { "usuario_edicao_N__tela_de_fechamento", 0, u'N', true, AcaoConfirmar::AbreFechamento,
            QString() }),
    [](const auto& info) { return std::string(info.param.nome); });

// The return value says whether to go on with the save, and the flag records the choice. Cancel is
// tried while the flag is true, so leaving it alone can be told from setting it to false.
TEST_F(EtapaTeste, RespostaDaPerguntaDeCompartilhar)
{
    dm.estado.PergCompartilhar = false;
    EXPECT_TRUE(RespostaCompartilhar(dm, RespostaCompartilhamento::Sim));
    EXPECT_TRUE(dm.estado.PergCompartilhar);
    EXPECT_FALSE(RespostaCompartilhar(dm, RespostaCompartilhamento::Cancelar));
    EXPECT_TRUE(dm.estado.PergCompartilhar);
    EXPECT_TRUE(RespostaCompartilhar(dm, RespostaCompartilhamento::Nao));
    EXPECT_FALSE(dm.estado.PergCompartilhar);
}

TEST_F(EtapaTeste, CancelarPedidoNovoSoEsvaziaOPedidoEmEdicao)
{
    const int salvo = InserePedidoSalvo(dm.db, QStringLiteral("I"));
    InsereLinhaSalva(dm.db, salvo, QStringLiteral("200"), 1, QStringLiteral("G"), 9);
    // Asked before a working header exists, the question speaks only of the items; once there is
    // one, it also mentions cancelling the order.
    EXPECT_EQ(PerguntaCancelar(dm), QStringLiteral("Deseja apagar todos os itens?"));
    InsereConta(dm.db);
    InsereItem(dm.db, Item { QStringLiteral("100"), 1, 10 });
    EXPECT_EQ(PerguntaCancelar(dm), QStringLiteral("Deseja CANCELAR pedido e apagar todos os itens?"));
    // A new order has no saved id, which is reported as -1. CancelaPedido leaves the same value in
    // vpedido_id, and the saved order from the start of the test keeps its line.
    EXPECT_EQ(pega_pedido_id(dm), -1);

    ASSERT_EQ(CancelaPedido(dm), QString());
    EXPECT_EQ(dm.estado.vpedido_id, -1);
    EXPECT_FALSE(ExistePedidoEmEdicao(dm));
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM conta_itens")).toInt(), 0);
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM pedidos_cores")).toInt(), 1);
}

// Cancelling a reopened order deletes the saved one as well, with its items and colours, not only
// the working copy. The other order uses the same product, colour and size, so only a delete by id
// leaves exactly its rows.
TEST_F(EtapaTeste, CancelarReabertoApagaOPedidoSalvo)
{
    const int salvo = InserePedidoSalvo(dm.db, QStringLiteral("I"));
    InsereLinhaSalva(dm.db, salvo, QStringLiteral("200"), 1, QStringLiteral("G"), 9);
    const int outro = InserePedidoSalvo(dm.db, QStringLiteral("I"));
    InsereLinhaSalva(dm.db, outro, QStringLiteral("200"), 1, QStringLiteral("G"), 1);
    InsereConta(dm.db, { { QStringLiteral("pedido_id"), salvo } });
    InsereItem(dm.db, Item { QStringLiteral("200"), 9, 10, 1, QStringLiteral("G") });
    EXPECT_EQ(pega_pedido_id(dm), salvo);

    ASSERT_EQ(CancelaPedido(dm), QString());
    EXPECT_EQ(dm.estado.vpedido_id, salvo);
    EXPECT_FALSE(ExistePedidoEmEdicao(dm));
    // Two remaining ids would be joined with a comma, which toInt() turns into 0, so equality also
    // proves that a single order is left.
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT group_concat(pedido_id) FROM pedidos")).toInt(), outro);
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM pedidos_itens")).toInt(), 1);
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT count(*) FROM pedidos_cores")).toInt(), 1);
}

TEST_F(EtapaTeste, CancelarQueFalhaNaoApagaNada)
{
    const int salvo = InserePedidoSalvo(dm.db, QStringLiteral("I"));
    InsereLinhaSalva(dm.db, salvo, QStringLiteral("200"), 1, QStringLiteral("G"), 9);
    InsereConta(dm.db, { { QStringLiteral("pedido_id"), salvo } });
    InsereItem(dm.db, Item { QStringLiteral("200"), 9, 10, 1, QStringLiteral("G") });
    // Makes the delete of the saved header fail. Whatever the cancel had already removed must come
    // back, both in the saved order and in the working one.
    Sql(dm.db,
        QStringLiteral("CREATE TRIGGER falha BEFORE DELETE ON pedidos BEGIN SELECT RAISE(ABORT, 'falha "
                       "provocada'); END"));
    const QStringList antes = EstadoPedidos(dm.db);
    EXPECT_TRUE(CancelaPedido(dm).contains(QStringLiteral("falha provocada")));
    EXPECT_EQ(EstadoPedidos(dm.db), antes);
}

// Having no working header and having one with a null id give the same answer, so -1 means that
// there is no saved order to go back to.
TEST_F(EtapaTeste, PegaPedidoIdSemLinhaOuNulo)
{
    EXPECT_EQ(pega_pedido_id(dm), -1);
    InsereConta(dm.db, { { QStringLiteral("pedido_id"), QVariant() } });
    EXPECT_EQ(pega_pedido_id(dm), -1);
}

// ---------------------------------------------------------------- lines of the order items page

class LinhasTeste : public SetPedidoTeste { };

// Checks the texts shown for each working line, in the order the lines were entered, with
// Brazilian separators and fraction signs for one half and one quarter.
TEST_F(LinhasTeste, TextosDeCadaLinha)
{
    InsereTamanho(dm.db, QStringLiteral("100"), 2, QStringLiteral("M"), 10.0, 12.0, QStringLiteral("MEDIO"));
    // The description of size P is only spaces, so its line shows the size itself, 'AZUL P',
    // whereas M shows its description, 'AZUL MEDIO'.
    InsereTamanho(dm.db, QStringLiteral("100"), 1, QStringLiteral("P"), 10.0, 12.0, QStringLiteral("  "));
    InsereConta(dm.db);
    Item meio { QStringLiteral("100"), 0.5, 10, 1, QStringLiteral("M"), 2, QStringLiteral("  SEM BOTAO  ") };
    meio.nomeCor = QStringLiteral("AZUL");
    meio.foto = QByteArray("jpg");
    InsereItem(dm.db, meio);
    Item quarto { QStringLiteral("100"), 0.25, 1234.5, 1, QStringLiteral("P"), 1 };
    quarto.nomeCor = QStringLiteral("AZUL");
    InsereItem(dm.db, quarto);
    InsereItem(dm.db, Item { QStringLiteral("200"), 1234.5, 2 });

    QVector<LinhaItemPedido> l;
    QString erro;
    ASSERT_TRUE(LinhasPedido(dm, &l, &erro)) << erro.toStdString();
    ASSERT_EQ(l.size(), 3);
    // The catalogue name of product 100 is CAMISA, so this text shows that the page does not take
    // the name from there.
    EXPECT_EQ(l[0].nome, QStringLiteral("100-PRODUTO"));
    EXPECT_EQ(l[0].quantidade, QStringLiteral("½"));
    EXPECT_EQ(l[0].observacao, QStringLiteral("SEM BOTAO"));
    EXPECT_EQ(l[0].corTamanho, QStringLiteral("AZUL MEDIO"));
    EXPECT_EQ(l[0].uniQtdTot, QStringLiteral("R$ 10,00 x ½ = R$ 5,00"));
    EXPECT_EQ(l[0].foto, QByteArray("jpg"));
    EXPECT_EQ(l[1].quantidade, QStringLiteral("¼"));
    EXPECT_EQ(l[1].corTamanho, QStringLiteral("AZUL P"));
    // 0.25 x 1234.50 is 308.625, shown as 308,63: the half cent goes up.
    EXPECT_EQ(l[1].uniQtdTot, QStringLiteral("R$ 1.234,50 x ¼ = R$ 308,63"));
    EXPECT_EQ(l[2].quantidade, QStringLiteral("1.234,5"));
    // Colour and size are joined by a space even when both are absent, so the result is a lone
    // space and not an empty text.
    EXPECT_EQ(l[2].corTamanho, QStringLiteral(" "));
    EXPECT_TRUE(l[2].foto.isEmpty());
    // The colour code stays null in the page's line, although saving such a line stores colour 0.
    EXPECT_TRUE(l[2].codigoCor.isNull());
}

TEST_F(LinhasTeste, ListaVazia)
{
    // The list starts with one element, so an empty result proves that the call clears what it
    // receives. Having no lines, or even no working header, still counts as success.
    QVector<LinhaItemPedido> l { LinhaItemPedido {} };
    ASSERT_TRUE(LinhasPedido(dm, &l));
    EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(TextoListaVazia(), QStringLiteral("Vazio - Clique no \"+\" para inserir Itens"));
}

} // namespace
} // namespace vendas::teste_pedido
