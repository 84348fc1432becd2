// Every read the app makes of a back office, in every demo edition and procedure level: the call
// answers (or, where the edition has no such call, fails), with the columns the app reads, and
// rows. One table of calls; each row names the databases it applies to.

#include "PilhaTeste.h"

#include <QDate>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

// Base names of the demo database files, without the .fdb that CopiaBase adds. The list feeds both
// the table rows and the parameterised suite below, so a name added here gets its own test and
// must satisfy every row that uses the whole list.
const QStringList kTodas { "n", "n2020", "s", "f" };

// One call and what it must do in each database. For a given database the marker "BASE:" in
// ausentesEm is looked at first and demands failure; otherwise a name in bases demands success,
// the columns and the rows. A database in neither list still gets the statement, but its outcome
// is ignored: "promoções" in n is one such case.
struct Chamada {
    const char* nome;
    QStringList bases; // where the app makes the call: it answers with these columns and rows
    QString sql;
    // Compared with the names in the result, so aliases given in the SQL are what counts here, not
    // the underlying table columns.
    QStringList colunas; // present
    // Entries are matched as exact text, so case and the colon matter. Absence is asserted, not
    // tolerated: if the column turns up, the test fails. A column named here must also be in
    // colunas, because the check walks that list alone.
    QStringList ausentesEm; // "BASE:COLUNA" absent in that database; "BASE:" the call fails there
    // Zero suits a query that may rightly find nothing, such as changes dated from tomorrow on;
    // its columns are still checked on the empty result.
    int minLinhas = 1;
};

// Gathers the settings into the row of agente through scalar subqueries, one for each parameter. A
// parameter with no row gives null, except where COALESCE supplies 'N' or 0, and a subquery that
// found two rows would make the whole statement fail.
QString ConsultaConfigN()
{
    // The vstore_proc column counts the ID_GLOBAL parameters of APP_PRODUTOS_SELECT, so it tells
    // the procedure level: the Edicoes test below expects 1 in n and 0 in n2020.
    return QStringLiteral(
        "select tam_antigos, cor_antigos,(select valor from parametros_div where ordem='1.80') "
        "limite_desc_orc,"
        "(select valor from parametros_div where ordem='1.80_1') limite_desc_ped, (select count(*) from "
        "RDB$PROCEDURE_PARAMETERS where RDB$PARAMETER_NAME='ID_GLOBAL' AND "
        "RDB$PROCEDURE_NAME='APP_PRODUTOS_SELECT') "
        "vstore_proc ,(select valor from parametros_div where ordem='2.05') empenho_ped ,(select valor from "
        "parametros_div where ordem='9.010') SUBST_LEIT_COD_BARRA ,(select valor from parametros_div where "
        "ordem='9.011') SUBST_LEIT_COD_B_TAM ,COALESCE((select valor from parametros_div where "
        "ordem='1.86'),'N') "
        "VENDER_SEM_COR_TAM ,COALESCE((select valor from parametros_div where ordem='1.72'),0) TAMCDANTIGO "
        ",CASE "
        "WHEN COALESCE((select valor from parametros_div where ordem='X1.10'),'')<>'' THEN 'S' ELSE 'N' END "
        "OUTROS_ESTOQUES ,LEITURA_ANTIGOS  from agente");
}

// With f true the query reads OBS_PED_VEND from agente, and the table expects that to fail outside
// the f database. With f false a constant takes the same alias, so the statement runs in all four
// and the result keeps the same columns.
QString ConsultaConfigSF(bool f)
{
    // The appended piece starts with a comma and is the last item of the select list, so anything
    // added to the fixed text before it must not end in a comma.
    return QStringLiteral(
               "select (select valor from parametros_div where ordem='1.80_1') limite_desc_ped,(select "
               "valor from parametros_div where ordem='2.05')  empenho_ped,(select valor from "
               "parametros_div where ordem='S1.08_1')  imprime_obs_ped ")
        + (f ? QStringLiteral(", OBS_PED_VEND ") : QStringLiteral(", '' OBS_PED_VEND "))
        + QStringLiteral(" from agente");
}

// The client columns demanded in every edition. Those that vary by edition are appended in the
// table row, next to the markers that say where they are absent.
const QStringList kColunasClientes { "CODIGO", "NOME", "FANTASIA", "CNPJ_CPF", "INSC_RG", "ENDERECO",
    "NUMERO", "COMPL", "BAIRRO", "CEP", "CIDADE", "UF", "EMAIL", "DATA_NASC", "TELEFONE", "CELULAR",
    "SIMPLES_NACIONAL", "FUNC_CADASTRO", "MALA_DIRETA", "COD_PRAZO", "COD_TRANSP", "GUIA", "FORMA",
    "DATA_ALT_REG", "STATUS", "DATA_CAD" };
// The product columns common to all editions. The row for tomorrow's changes uses this list alone,
// so a column that some edition lacks belongs in the main product row with its marker, not here.
const QStringList kColunasProdutos { "CODIGO", "COD_BARRA", "NOME", "UNIDADE", "ESTOQUE_ATUAL", "PRECO_VENDA",
    "PRECO_VENDA_LJ", "INATIVO", "DATA_ALT_REG", "CLASSIFICACAO", "GRUPO", "DATA_CAD", "MD5_FOTO",
    "TIPO_PRECO" };
// The row using this list has no absences, so all four editions must return every name. SENHA_APP
// has to exist as a column, while the Login test requires it to be null in each row.
const QStringList kColunasGuias { "NOME", "ENDERECO", "CODIGO", "BAIRRO", "CEP", "CIDADE", "UF", "TELEFONE",
    "FAX", "EMAIL", "SITE", "DATA_CAD", "OBSERVACAO", "CPF", "RG", "COMISSAO", "DATANASC", "CODFUN", "FLAG",
    "FANTASIA", "TABELA", "COLUNA", "NUMERO", "COMPL", "DATA_ALT_REG", "SENHA_APP", "BLOQUEADO", "MOTIVO" };
// Also demanded without exception in all four editions; a column missing from one of them would
// need a marker in the carrier row.
const QStringList kColunasTransp { "NOME", "ENDERECO", "CODIGO", "BAIRRO", "CEP", "CIDADE", "UF", "TELEFONE",
    "FAX", "EMAIL", "SITE", "CNPJ", "INSC_EST", "DATA_CAD", "OBSERVACAO", "NUMERO", "COMPL", "DATA_ALT_REG" };

// Builds the table anew at each call, so the dates inside the statements are those of the moment
// the test runs and not of program start. Rows are independent, and their order only decides which
// failure is met first.
std::vector<Chamada> Chamadas()
{
    // Two date spellings appear in the table, and Firebird tells them apart by the separator: dots
    // mean day first, slashes mean month first. The fifth of March is 05.03 in the procedure
    // arguments and 03/05 in the literals compared with a column, so format and separator must
    // change together.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // Read a row by database: for "clientes", n must return all columns, s must lack only
    // DESCONTO_ITENS, and f must lack BLOQUEADO and MOTIVO but have DESCONTO_ITENS. The order
    // history groups by position, 1 to 10, so a plain column added to its select list must be
    // added to the group by as well. Its window runs from 60 days ago to today, and the demo data
    // must hold an order within it, since one row is the minimum.
    return {
        { "login", kTodas, "select * from app_efetua_login('DEMO','DEMO123',0)",
            { "LOGIN", "USUARIO_ID", "VENDEDOR_ID", "VENDEDOR_NOME" }, {} },
        { "clientes", kTodas, "select * from app_clientes_select('')",
            kColunasClientes + QStringList { "BLOQUEADO", "MOTIVO", "DESCONTO_ITENS" },
            { "n2020:BLOQUEADO", "n2020:MOTIVO", "n2020:DESCONTO_ITENS", "s:DESCONTO_ITENS", "f:BLOQUEADO",
                "f:MOTIVO" } },
        { "produtos", kTodas, "select * from app_produtos_select('')",
            kColunasProdutos + QStringList { "ID_GLOBAL", "LOCALIZACAO", "PROMOCAO", "DESCONTO_AUTO" },
            { "n2020:ID_GLOBAL", "n2020:LOCALIZACAO", "n2020:PROMOCAO", "n2020:DESCONTO_AUTO",
                "f:LOCALIZACAO", "f:PROMOCAO", "f:DESCONTO_AUTO" } },
        { "produtos de amanhã em diante", kTodas,
            "select * from app_produtos_select('" + QDate::currentDate().addDays(1).toString("dd.MM.yyyy")
                + "')",
            kColunasProdutos, {}, 0 },
        { "cores", kTodas, "select * from app_cores_select('')",
            { "NUMERO", "NOME", "COD_COR", "TOM", "COR_HTML" }, {} },
        { "cores dos produtos", kTodas, "select * from app_cores_prod_select('')",
            { "COD_PROD", "COD_COR", "CODIGO_COR", "COR_HTML", "NOME" }, {} },
        { "códigos de barra", kTodas, "select * from CODIGO_BARRA_PROD",
            { "COD_PROD", "AUTOINC", "COD_COR", "CODIGO_COR", "TAMANHO", "COD_BARRA", "UNIDADE", "FLAG",
                "ENVIA_FISCAL", "EAN" },
            {} },
        { "códigos de barra desde a data", kTodas,
            "select * from CODIGO_BARRA_PROD where data_alt_reg>='"
                + QDate::currentDate().addDays(1).toString("MM/dd/yyyy") + "'",
            { "COD_BARRA" }, {}, 0 },
        { "tamanhos antigos", { "n", "n2020" }, "select * from tamanho_antigos",
            { "COD_PROD", "CODIGO", "TAMANHO", "TAMANHO2" }, {} },
        { "promoções", { "s" }, "select * from PROMOCAO",
            { "AUTOINC", "COD_PROD", "DATA", "PRECO_ORIGINAL", "PRECO_PROMOCAO", "DATA_INICIAL", "DATA_FINAL",
                "INICIO_AUTO", "FINAL_AUTO", "STATUS", "DELETADO" },
            {} },
        { "tamanhos", kTodas, "select * from app_tamanho_prod_select('')",
            { "COD_PROD", "AUTOINC", "TAMANHO", "PRECO_VENDA", "PRECO_VENDA_LJ", "DETALHE" },
            { "n2020:DETALHE" } },
        { "estoque", kTodas, "select * from app_estoque_detalhado_select('')",
            { "COD_PROD", "COR", "TAMANHO", "QUANT" }, {} },
        { "estoque de produção", { "n" },
            "select * from ESTOQUE_DETALHADO_PROC_SO_OP('*') order by cod_prod,tamanho",
            { "COD_PROD", "COR", "TAMANHO", "QUANT" }, { "n2020:", "s:", "f:" } },
        { "representantes", kTodas, "select * from app_guias_select('')", kColunasGuias, {} },
        { "transportadoras", kTodas, "select * from app_transportadora_select('')", kColunasTransp, {} },
        { "prazos", kTodas, "select * from app_prazo_select('')",
            { "CODIGO", "DESCRICAO", "TIPO", "JUROS", "DATA_ALT_REG" }, {} },
        { "classificações", kTodas, "select * from app_class_prod_select('')",
            { "CODIGO", "DESCRICAO", "ID_WEB_GRUPO", "DATA_ALT_REG" }, {} },
        { "grupos", kTodas, "select * from app_grupo_prod_select('')",
            { "CODIGO", "DESCRICAO", "ID_WEB_GRUPO", "DATA_ALT_REG" }, {} },
        { "classificações de pedido", { "n", "n2020" }, "select * from app_classif_ped_select('')",
            { "CODIGO", "DESCRICAO", "DATA_ALT_REG" }, { "s:", "f:" } },
        { "tipos de venda", { "n", "n2020" }, "select * from app_tipo_venda_select('')",
            { "CODIGO", "DESCRICAO", "IND_PRES", "DATA_ALT_REG" }, { "s:", "f:" } },
        { "formas de pagamento N", { "n", "n2020" },
            "SELECT CODIGO,DESCRICAO NOME,NAO_GERA_TITULO GERA FROM FORMA_PAGTO A ORDER BY CODIGO",
            { "CODIGO", "NOME", "GERA" }, { "s:", "f:" } },
        { "formas de pagamento S e F", kTodas, "SELECT A.* FROM FORMA_PAGTO A",
            { "CODIGO", "DESCRICAO", "NAO_GERA_TITULO" }, { "s:NAO_GERA_TITULO", "f:NAO_GERA_TITULO" } },
        { "bandeiras", kTodas, "select * from bandeira", { "NUMERO", "DESCRICAO" }, {} },
        { "parcelas", kTodas, "select * from parcelas", { "NUMERO", "DESCRICAO" }, {} },
        { "cartões", kTodas, "select * from app_cartao_select('" + hoje + "')",
            { "CODIGO", "DESCONTO", "DESCRICAO", "PRAZO", "BANDEIRA", "CONTA", "PARC", "ATIVO",
                "DATA_ALT_REG" },
            {}, 0 },
        { "parcelas dos cartões", kTodas, "select * from app_cartao_parcelas_select('')",
            { "CODIGO", "PARCELA" }, {} },
        { "configurações N", { "n", "n2020" }, ConsultaConfigN(),
            { "TAM_ANTIGOS", "COR_ANTIGOS", "LIMITE_DESC_ORC", "LIMITE_DESC_PED", "VSTORE_PROC",
                "EMPENHO_PED", "SUBST_LEIT_COD_BARRA", "SUBST_LEIT_COD_B_TAM", "VENDER_SEM_COR_TAM",
                "TAMCDANTIGO", "OUTROS_ESTOQUES", "LEITURA_ANTIGOS" },
            {} },
        { "configurações S", kTodas, ConsultaConfigSF(false),
            { "LIMITE_DESC_PED", "EMPENHO_PED", "IMPRIME_OBS_PED", "OBS_PED_VEND" }, {} },
        { "configurações F", { "f" }, ConsultaConfigSF(true), { "OBS_PED_VEND" }, { "n:", "n2020:", "s:" } },
        { "pedidos pendentes", kTodas,
            "select A.cod_prod,A.cod_cor cor, A.tamanho, sum(A.quant) quant from itens_pedido_pendente A "
            "INNER JOIN PEDIDO C "
            "ON (C.NUMERO=A.NUMERO) WHERE c.flag_feira is distinct from 'S' group by 1,2,3 order by 1,2,3",
            { "COD_PROD", "COR", "TAMANHO", "QUANT" }, {} },
        { "token do editor web", kTodas,
            "select b.cnpj,a.token from gera_token(50) a inner join agente b on (b.num_empr<>-999)",
            { "CNPJ", "TOKEN" }, {} },
        { "histórico de pedidos", kTodas,
            "select a.numero, a.data, a.valor, a.valor_frete, a.desconto, a.status, a.cod_vend, a.guia, "
            "c.nome, s.descricao "
            "status_pedido, count(b.numero) qtd_itens, sum(b.quant_ped) quant from pedido a left join "
            "itens_pedido b on "
            "(b.numero = a.numero) inner join clientes c on (c.codigo = a.cod_cli) left join pedido_status s "
            "on (s.codigo = "
            "a.status) where a.data between '"
                + QDate::currentDate().addDays(-60).toString("MM/dd/yyyy") + "' and '"
                + QDate::currentDate().toString("MM/dd/yyyy") + "' group by 1,2,3,4,5,6,7,8,9,10",
            { "NUMERO", "STATUS_PEDIDO", "QTD_ITENS", "QUANT" }, {} },
        { "entrega pelas cores (N)", { "n", "n2020" },
            "select numero, min(baixado) from cores_pedido group by numero", { "NUMERO" }, {} },
        { "notas dos pedidos (S)", { "s" },
            "select n.orc, d.numero from nfe n left join nfe_num_ped_demais d on (d.filial = n.filial and "
            "d.nf = n.nf and "
            "d.serie = n.serie) where n.canc = 'N'",
            { "ORC", "NUMERO" }, {} },
        { "desconto do pedido (S)", { "s" }, "select tot_desc from CALCULAR_PESO_PED(1)", { "TOT_DESC" },
            { "n:", "n2020:", "f:" } },
        { "entregue (F)", { "f" }, "select numero, entregue from pedido where entregue = 'S'", { "ENTREGUE" },
            {} },
        { "itens com a foto da cor (N)", { "n", "n2020" },
            "select ip.cod_prod, pr.nome, pr.unidade, pr.md5_foto, cp.descricao nm_classificacao, c.nome "
            "cor, "
            "f.url_foto_cor, f.cor_html from itens_pedido ip inner join cores_pedido k on (k.numero = "
            "ip.numero and "
            "k.cod_prod = ip.cod_prod and k.tamanho = ip.tamanho) inner join cores c on (c.numero = "
            "k.cod_cor) inner join "
            "produtos pr on (pr.codigo = ip.cod_prod) inner join class_prod cp on (cp.codigo = "
            "pr.classificacao) left join "
            "APP_PEGA_CAMINHO_FOTO_COR_TAM(ip.cod_prod, c.nome, ip.tamanho) f on (1=1) where ip.numero = 1",
            { "URL_FOTO_COR", "COR_HTML", "NM_CLASSIFICACAO" }, { "s:", "f:" } },
        { "fotos extras", kTodas, "select tamanho, cor, numero from produtos_fotos",
            { "TAMANHO", "COR", "NUMERO" }, {}, 0 },
    };
}

// Needs no state of its own; the parameter is the database name, and each test body opens its own
// copy.
class Procedimentos : public ::testing::TestWithParam<QString> { };

// Runs the whole table against one copy of one edition, so the database is copied once per edition
// and not once per call.
TEST_P(Procedimentos, CadaChamadaDoAppResponde)
{
    const QString base = GetParam();
    CopiaBase b(base);
    // Must stop here on failure: without a connection, executa would dereference a null pointer.
    ASSERT_TRUE(b.ok()) << b.erro().toStdString();
    for (const Chamada& c : Chamadas()) {
        // Lives for one turn of the loop, so any failure below is reported with the call and the
        // database it belongs to.
        SCOPED_TRACE(std::string(c.nome) + " em " + base.toStdString());
        fb::Resultado r;
        QString erro;
        // The statement runs before bases is consulted, because a database expected to reject the
        // call is often not listed there.
        const bool ok = b.executa(c.sql, &r, &erro);
        // The bare "BASE:" marker comes before the bases check for the same reason: "desconto do
        // pedido (S)" lists only s in bases, yet n, n2020 and f must still be seen to fail.
        if (c.ausentesEm.contains(base + QLatin1Char(':'))) {
            EXPECT_FALSE(ok) << "esta edição não tem a chamada";
            continue;
        }
        // Neither expected to work nor to fail here, so the result is dropped without a verdict.
        if (!c.bases.contains(base))
            continue;
        // An unexpected failure ends the test for this edition and leaves the later rows
        // unchecked, whereas a missing column or too few rows is recorded and the loop goes on.
        ASSERT_TRUE(ok) << erro.toStdString();
        EXPECT_GE(r.tabela.linhas.size(), c.minLinhas);
        for (const QString& col : c.colunas) {
            // Presence must be the opposite of the marker. In f, "f:PROMOCAO" is listed, so the
            // index of PROMOCAO must be negative; in n there is no such entry, so it must be zero
            // or more.
            const bool ausente = c.ausentesEm.contains(base + QLatin1Char(':') + col);
            EXPECT_EQ(r.tabela.coluna(col) >= 0, !ausente) << "coluna " << col.toStdString();
        }
    }
}

// The database name becomes the suffix of the test name. GoogleTest accepts only letters, digits
// and underscores there and wants each suffix unique, which limits how a new database can be named
// in kTodas.
INSTANTIATE_TEST_SUITE_P(Bases, Procedimentos, ::testing::ValuesIn(kTodas),
    [](const auto& info) { return info.param.toStdString(); });

// Values the app's branches depend on, per database.
TEST(Edicoes, NivelReservaEGrupoPorBase)
{
    // What one database must show. The counts are kept as text because um returns text.
    struct Caso {
        QString base;
        QString vstore; // the ID_GLOBAL parameter count the settings stage reads
        // Text of parameter 2.05, which the settings queries return as empenho_ped.
        QString empenho;
        // Whether the product's group comes back as a text column; true for f alone.
        bool grupoTexto;
        // Whether the procedure APP_ITENS_PEDIDO_INSERT_V2 exists in the database; false for n2020
        // alone.
        bool procV2;
    };
    // The n2020 case stands for the older procedure level: no ID_GLOBAL parameter and no V2
    // insert. The other three have both and differ only in parameter 2.05 and in the type of the
    // group.
    for (const Caso& c : { Caso { "n", "1", "S", false, true }, Caso { "n2020", "0", "N", false, false },
             Caso { "s", "1", "N", false, true }, Caso { "f", "1", "S", true, true } }) {
        SCOPED_TRACE(c.base.toStdString());
        CopiaBase b(c.base);
        ASSERT_TRUE(b.ok()) << b.erro().toStdString();
        // Firebird stores unquoted identifiers in upper case in its system tables, so the names
        // searched for must be written that way or the count would be 0.
        EXPECT_EQ(
            b.um("select count(*) from RDB$PROCEDURE_PARAMETERS where RDB$PARAMETER_NAME='ID_GLOBAL' AND "
                 "RDB$PROCEDURE_NAME='APP_PRODUTOS_SELECT'"),
            c.vstore);
        // A missing parameter gives an empty text from um, which matches neither S nor N, so the
        // row's existence is checked too.
        EXPECT_EQ(b.um("select valor from parametros_div where ordem='2.05'"), c.empenho);
        fb::Resultado r;
        ASSERT_TRUE(b.executa("select first 1 grupo from app_produtos_select('')", &r));
        // The query selects a single column, so the first one is the group. Its declared type is
        // compared, not the value in the row.
        EXPECT_EQ(r.tabela.colunas.first().tipo == TipoColuna::Texto, c.grupoTexto);
        EXPECT_EQ(b.um("select count(*) from rdb$procedures where rdb$procedure_name = "
                       "'APP_ITENS_PEDIDO_INSERT_V2'"),
            c.procV2 ? "1" : "0");
        // WIN1252 database: accented names come back whole.
        EXPECT_EQ(b.um("select rdb$character_set_name from rdb$database").trimmed(), "WIN1252");
    }
}

// The last argument of app_efetua_login picks the kind of account: 0 for a user, 1 for a
// representative identified by CPF. The same representative and password are accepted with 1 and
// refused with 0.
TEST(Login, UsuarioERepresentante)
{
    CopiaBase b("n");
    ASSERT_TRUE(b.ok()) << b.erro().toStdString();
    // Read from the copy so that the test follows the demo data. It is used as stored for the
    // formatted case and stripped of dots and dash for the digits-only one.
    const QString cpf = b.um("select cpf from guias where codigo = 1");
    const QString bloqueado = b.um("select cpf from guias where bloqueado = 'S'");
    struct Caso {
        const char* nome;
        QString sql;
        QString login;
    };
    // In the quotes case each quote is doubled, so the database receives one literal, DEMO' OR
    // '1'='1, as the user name, and finds no such user.
    for (const Caso& c : {
             Caso { "usuário e senha certos -> S", "select login from app_efetua_login('DEMO','DEMO123',0)",
                 "S" },
             Caso { "login sem diferença de caixa -> S",
                 "select login from app_efetua_login('demo','DEMO123',0)", "S" },
             Caso { "senha errada -> N", "select login from app_efetua_login('DEMO','DEMO124',0)", "N" },
             Caso {
                 "usuário inativo -> N", "select login from app_efetua_login('INATIVO','INATIVO1',0)", "N" },
             Caso { "usuário inexistente -> N", "select login from app_efetua_login('NINGUEM','X',0)", "N" },
             Caso { "representante pelo CPF formatado -> S",
                 "select login from app_efetua_login('" + cpf + "','REP123',1)", "S" },
             Caso { "representante pelo CPF só com dígitos -> S",
                 "select login from app_efetua_login('" + QString(cpf).remove('.').remove('-')
                     + "','REP123',1)",
                 "S" },
             Caso { "representante com o tipo de usuário -> N",
                 "select login from app_efetua_login('" + cpf + "','REP123',0)", "N" },
             Caso { "representante bloqueado -> N",
                 "select login from app_efetua_login('" + bloqueado + "','REP823',1)", "N" },
             Caso { "aspas no usuário não mudam a consulta -> N",
                 "select login from app_efetua_login('DEMO'' OR ''1''=''1','X',0)", "N" },
         }) {
        SCOPED_TRACE(c.nome);
        // Not fatal, so one wrong answer does not hide the cases after it.
        EXPECT_EQ(b.um(c.sql), c.login);
    }
    fb::Resultado r;
    ASSERT_TRUE(b.executa("select * from app_efetua_login('" + cpf + "','REP123',1)", &r));
    // Both ids must equal 1, the code of the guias row whose CPF was read above: for a
    // representative, user and seller are the same record.
    EXPECT_EQ(r.tabela.valor(0, "USUARIO_ID").toInt(), 1);
    EXPECT_EQ(r.tabela.valor(0, "VENDEDOR_ID").toInt(), 1);
    EXPECT_EQ(r.tabela.valor(0, "VENDEDOR_NOME").toString(), QStringLiteral("ANA PAULA REPRESENTAÇÕES"));
    // Passwords are kept only as salted SHA-256 digests, and never downloaded.
    EXPECT_EQ(b.um("select count(*) from app_guias_select('') where senha_app is not null"), "0");
    // The comparison is made inside the database, which returns a boolean that um turns into the
    // text "true". The digest is taken over the password in lower case, though the logins above
    // send it in capitals. A SHA-256 digest is 32 bytes, hence 64 hexadecimal characters.
    EXPECT_EQ(
        b.um(
            "select senha_hash = senha_digest(sal, 'demo123') and char_length(senha_hash) = 64 from usuarios "
            "where login = 'DEMO'"),
        "true");
    // Equal counts mean no two users share a salt. A null salt would be caught as well, since
    // count distinct skips nulls.
    EXPECT_EQ(b.um("select count(distinct sal) from usuarios"), b.um("select count(*) from usuarios"));
    // Known digests check the database's own SHA-256. Length 56 matters: with the 1 padding byte
    // and the 8 length bytes it comes to 65, one more than a 64-byte block, so a second block is
    // needed. The text "abc" needs only 12 and stays in one.
    for (const auto& [texto, sha] : std::vector<std::pair<QString, QString>> {
             { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
             { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
             { QString(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a" } })
        EXPECT_EQ(b.um("select sha256_hex('" + texto + "') from rdb$database"), sha) << texto.toStdString();
}

// A product changed in the back office comes down again with all its colours, sizes and stock.
TEST(Alteracoes, ProdutoAlteradoVoltaComFilhos)
{
    // The updates below touch every product, which is why they run on a private copy.
    CopiaBase b("n");
    ASSERT_TRUE(b.ok()) << b.erro().toStdString();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // Moves all products to an old date, so that a select from today on starts empty and whatever
    // appears later comes from the one change made below.
    ASSERT_TRUE(b.executa("update produtos set data_alt_reg = '2020-01-01'"));
    // Takes the lowest product code that has a colour other than 0, which guarantees colour rows
    // for the last check.
    const QString prod = b.um("select first 1 cod_prod from cores_prod where cod_cor <> 0 order by cod_prod");
    // Both totals are taken before the change. It alters a quantity and adds no rows, so they
    // remain the right number to expect afterwards.
    const QString estoque = b.um("select count(*) from estoque_detalhado where cod_prod = '" + prod + "'");
    const QString tamanhos = b.um("select count(*) from tamanho_prod where cod_prod = '" + prod + "'");
    // Confirms the starting point; without it, a product still dated today could make the later
    // checks pass or fail for the wrong reason.
    EXPECT_EQ(b.um("select count(*) from app_produtos_select('" + hoje + "')"), "0");
    // One stock row changes: the product, every size and every stock row come down.
    ASSERT_TRUE(b.executa("update estoque_detalhado set quant = quant + 1 where cod_prod = '" + prod
        + "' and cor = (select min(cor) from estoque_detalhado where cod_prod = '" + prod + "') rows 1"));
    // LIST joins the codes with commas, so equality with a single code shows that this product
    // came down and no other did.
    EXPECT_EQ(b.um("select list(codigo) from app_produtos_select('" + hoje + "')"), prod);
    // The select is not narrowed to the product, so the count must cover all its stock rows, not
    // just the altered one, and leaves no room for rows of others.
    EXPECT_EQ(b.um("select count(*) from app_estoque_detalhado_select('" + hoje + "')"), estoque);
    EXPECT_EQ(b.um("select count(*) from app_tamanho_prod_select('" + hoje + "')"), tamanhos);
    // Counts products, not colour rows: it shows that the colours of exactly one product come
    // down, without checking how many there are.
    EXPECT_EQ(b.um("select count(distinct cod_prod) from app_cores_prod_select('" + hoje + "')"), "1");
}

} // namespace
} // namespace vendas::teste
