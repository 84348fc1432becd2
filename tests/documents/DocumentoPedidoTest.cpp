// The order document sent to the PDF service: key order, texts (double quotes replaced, line
// breaks escaped as JSON requires), number forms, items per colour, groups and the seller rule.

#include "documents/DocumentoPedido.h"

#include "order/OrderFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace vendas::teste_pedido {
namespace {

using namespace Qt::StringLiterals;

// Fixture holding one order, id 5, built so that each rule leaves a visible trace: one product
// sold in two colours and another with no colour rows, quotes and a line break inside texts, and a
// discount taken from the stored order value and not from the items. The tests change this data
// with SQL after SetUp() and then build the document, so their expected values depend on the
// inserts below.
class DocumentoPedidoTest : public BancoPedido {
protected:
    void SetUp() override
    {
        BancoPedido::SetUp();
        // This is an update, so the settings row already exists once the base set-up has run. Its
        // vendedor_id 4 equals the order's cod_vend, which lets the document name the seller.
        Sql(dm.db,
            u"update configuracoes set vendedor_id = 4, vendedor_nome = 'ANA', imprime_obs_ped = 'S',"
            " OBS_PED_VEND = 'Validade da proposta: 10 dias'"_s);
        Sql(dm.db,
            u"insert into clientes (cliente_id, codigo, nome, cnpj_cpf, numero, cidade, uf, func_cadastro, "
            u"mala_direta)"
            " values (1, 77, 'LOJA \"BOA\" VISTA', '11.222.333/0001-81', 15, 'RECIFE', 'PE', 1, 'N')"_s);
        Sql(dm.db, u"insert into grupo_prod (codigo, descricao) values ('3', 'CAMISARIA')"_s);
        InsereProduto(dm.db, Produto(u"1001"_s, u"CAMISA"_s));
        InsereProduto(dm.db, Produto(u"2002"_s, u"MEIA"_s));
        Sql(dm.db, u"update produtos set grupo = 3, unidade = 'PC' where codigo = '1001'"_s);
        InsereCor(dm.db, 1, u"AZUL"_s, u"AZ"_s);
        InsereCor(dm.db, 2, u"BRANCO"_s, u"BR"_s);
        // valor is 40 while the items add up to 21, which shows the base of valor_desconto: 10
        // percent of 40 gives 4, where the items would give 2.1. char(10) puts a real line break
        // into obs_ped.
        Sql(dm.db,
            u"insert into pedidos (pedido_id, numero, data, status, cod_cli, cod_vend, frete, valor, "
            u"desconto,"
            " valor_frete, data_alt_reg, obs_ped, opcao_preco) values (5, 315, '2024-05-09', 'S', 77, 4, 1,"
            " 40, 10, 12.5, '2024-05-09T10:00:00', 'LINHA 1' || char(10) || 'LINHA \"2\"', 'A')"_s);
        Sql(dm.db,
            u"insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam, obs)"
            " values (5, '1001', 'M', 2.5, 4, 1, 'dobrar'), (5, '2002', 'U', 10, 1.1, 1, null)"_s);
        // The colour quantities 1 and 1.5 add up to the item's 2.5. BRANCO goes in first, so the
        // expected order with AZUL in front cannot come from the order of insertion.
        Sql(dm.db,
            u"insert into pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant, autoinc_tam) values"
            " (5, '1001', 2, 'M', 1, 1), (5, '1001', 1, 'M', 1.5, 1)"_s);
    }

    // Uses EXPECT_TRUE because the ASSERT macros of gtest need a function that returns void; after
    // a failure the test goes on with whatever json holds.
    QByteArray Documento(int id = 5)
    {
        QByteArray json;
        QString erro;
        EXPECT_TRUE(MontaDocumentoPedido(dm, id, &json, &erro)) << erro.toStdString();
        return json;
    }
};

TEST_F(DocumentoPedidoTest, JsonValidoComChavesEFormasDoServico)
{
    const QByteArray json = Documento();
    QJsonParseError e;
    const QJsonObject d = QJsonDocument::fromJson(json, &e).object();
    ASSERT_EQ(e.error, QJsonParseError::NoError) << json.toStdString();

    // Header keys in the service's order, no whitespace between tokens.
    QStringList chaves;
    const QRegularExpression chave(u"\"([a-z_]+)\":"_s);
    // The keys are read from the raw bytes because QJsonObject does not keep the order of the
    // text. The quoted name pedido_itens takes 14 characters; 15 keeps its colon too, which the
    // pattern needs to capture that last key.
    for (auto it = chave.globalMatch(QString::fromUtf8(json.left(json.indexOf("\"pedido_itens\"") + 15)));
         it.hasNext();)
        chaves << it.next().captured(1);
    EXPECT_EQ(chaves.join(u','),
        u"nome_cliente,cod_cli,sistema,cpf,rg,endereco,numero,complemento,bairro,cidade,uf,cep,email,"
        u"telefone,"
        "celular,prazo,forma_pagto,frete,representante,opcao_preco,data_entr,vendedor,data,pedido,numero_ped,"
        "obs_pedido,obs_padrao,valor_frete,valor_desconto,desconto,pedido_itens"_s);
    EXPECT_TRUE(json.startsWith("{\"nome_cliente\":\"LOJA  BOA  VISTA\",\"cod_cli\":\"77\""));
    EXPECT_TRUE(json.contains(",\"grupos_itens\":[{\"cod_grupo\":\"3\",\"nome_grupo\":\"CAMISARIA\","
                              "\"unidade_grupo\":\"PC\",\"quant_ped\":2.5}]}"));

    // A line break of the observation is escaped; its double quotes became spaces.
    EXPECT_TRUE(json.contains("\"obs_pedido\":\"LINHA 1\\nLINHA  2 \""));
    EXPECT_EQ(d.value(u"obs_pedido"_s).toString(), u"LINHA 1\nLINHA  2 "_s);
    // Header numbers are strings, item numbers bare: 12.5, 2.5, 10, and exact products.
    EXPECT_TRUE(json.contains("\"valor_frete\":\"12.5\",\"valor_desconto\":\"4\",\"desconto\":\"10\""));
    EXPECT_EQ(d.value(u"frete"_s).toString(), u"1-Destinatario"_s);
    EXPECT_EQ(d.value(u"pedido"_s).toString(), u"000315"_s);
    EXPECT_EQ(d.value(u"vendedor"_s).toString(), u"000004-ANA"_s);
    EXPECT_EQ(d.value(u"data"_s).toString(), u"09/05/2024"_s);
    EXPECT_EQ(d.value(u"opcao_preco"_s).toString(), u"Opção de preço: *ATACADO*"_s);

    // Two colours of one product: two items (by colour name), then the product without colours.
    const QJsonArray itens = d.value(u"pedido_itens"_s).toArray();
    // A wrong count ends the test here, since the indexing below needs three elements.
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[0].toObject().value(u"nome_cor"_s).toString(), u"AZUL"_s);
    EXPECT_EQ(itens[1].toObject().value(u"nome_cor"_s).toString(), u"BRANCO"_s);
    // total_prod belongs to the colour, 1.5 x 4 = 6, while total_prod_tot covers the whole order:
    // 6 + 4 + 11 = 21.
    EXPECT_TRUE(json.contains("\"cod_cor\":\"1\",\"nome_cor\":\"AZUL\",\"quant_ped\":1.5,\"preco\":4,"
                              "\"total_prod\":6,\"total_prod_tot\":21,\"obs\":\"dobrar\"}"));
    EXPECT_TRUE(json.contains(
        "\"cod_cor\":\"\",\"nome_cor\":\"\",\"quant_ped\":10,\"preco\":1.1,\"total_prod\":11,"));
}

TEST_F(DocumentoPedidoTest, VendedorDeOutroAparelhoSemGruposENumero)
{
    // Seller 9 no longer matches the 4 in the settings, so the seller text is empty. cod_cli now
    // holds the cliente_id 1 and no longer the codigo 77.
    Sql(dm.db, u"update pedidos set cod_vend = 9, numero = null, status = 'I', cod_cli = 1"_s);
    // The product still says group 3; without the row in grupo_prod it yields no group entry.
    Sql(dm.db, u"delete from grupo_prod"_s);
    const QJsonObject d = QJsonDocument::fromJson(Documento()).object();
    EXPECT_EQ(d.value(u"vendedor"_s).toString(), QString());
    EXPECT_EQ(d.value(u"pedido"_s).toString(), u"A enviar"_s);
    EXPECT_EQ(d.value(u"grupos_itens"_s).toArray().size(), 0);
    for (const QJsonValue& i : d.value(u"pedido_itens"_s).toArray())
        EXPECT_EQ(i.toObject().value(u"obs"_s).toString(), QString());
}

TEST_F(DocumentoPedidoTest, PedidoInexistenteEhErro)
{
    QByteArray json;
    QString erro;
    // An unknown order is a failure here, whereas MONTA_IMPRESSAO accepts one and returns a
    // receipt with blank fields.
    EXPECT_FALSE(MontaDocumentoPedido(dm, 999, &json, &erro));
    EXPECT_FALSE(erro.isEmpty());
}

TEST(DocumentoPedido, EnderecoDoServicoENomeDoArquivo)
{
    // The account values are percent-encoded: a raw & in the password would start a new query
    // parameter and end the value after its first letter.
    EXPECT_EQ(UrlServicoPdf(u"web.exemplo"_s, u"usuario pdf"_s, u"a&b=c"_s),
        u"https://web.exemplo/gerencial/gera_pdf_pedido/recebe_json.php/login/?usuario=usuario%20pdf&pass=a%26b%3Dc"_s);
    EXPECT_EQ(NomeSugeridoPdf(123), u"Pedido_000123"_s);
    // As doubles, 0.1 + 0.2 gives 0.30000000000000004; the tail must not reach the text.
    EXPECT_EQ(NumeroDocumento(0.1 + 0.2), u"0.3"_s);
}

} // namespace
} // namespace vendas::teste_pedido
