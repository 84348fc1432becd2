// The synchronisation run against the real stack: a device of a company of its own, through the
// real middleware, on a private copy of each demo back office.

#include "SincronizaTeste.h"
#include "common/Clock.h"
#include "remote/ConexaoCentral.h"
#include "support/EnlaceTeste.h"
#include "sync/ResumoMenu.h"

#include <QDate>
#include <QProcess>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

namespace vendas::teste {
namespace {

QString Hoje()
{
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// A local table beside the back office's rows it must hold after a first run, for the editions
// that download it. Both queries return the same columns; decimals are compared as doubles.
struct Comparacao {
    const char* nome;
    const char* local;
    const char* backOffice;
    const char* edicoes; // "NSF"; "2" = edition 'N' at level 2022 only
};

const Comparacao kTabelas[] = {
    { "clientes", "select codigo, nome, cidade, uf, email from clientes",
        "select codigo, nome, cidade, uf, email from app_clientes_select('')", "NSF" },
    { "produtos",
        "select codigo, nome, unidade, cast(preco_venda as real), cast(preco_venda_lj as real), inativo from "
        "produtos",
        "select codigo, nome, unidade, cast(preco_venda as double precision), cast(preco_venda_lj as double "
        "precision), inativo from app_produtos_select('')",
        "NSF" },
    { "cores", "select numero, nome, cod_cor from cores",
        "select numero, nome, cod_cor from app_cores_select('')", "NSF" },
    { "cores_prod", "select cod_prod, cod_cor, nome from cores_prod",
        "select cod_prod, cod_cor, nome from app_cores_prod_select('')", "N" },
    { "tamanho_prod", "select cod_prod, autoinc, tamanho, cast(preco_venda as real) from tamanho_prod",
        "select cod_prod, autoinc, tamanho, cast(preco_venda as double precision) from "
        "app_tamanho_prod_select('')",
        "N" },
    { "estoque_detalhado",
        "select cod_prod, cor, tamanho, cast(quant as real), status from estoque_detalhado",
        "select cod_prod, cor, tamanho, cast(quant as double precision), 'S' from "
        "app_estoque_detalhado_select('')",
        "NSF" },
    { "estoque_producao", "select cod_prod, cor, tamanho, cast(quant as real) from estoque_producao",
        "select cod_prod, cor, tamanho, cast(quant as double precision) from "
        "ESTOQUE_DETALHADO_PROC_SO_OP('*')",
        "2" },
    { "CODIGO_BARRA_PROD",
        "select COD_PROD, AUTOINC, COD_COR, TAMANHO, COD_BARRA, FLAG2 from CODIGO_BARRA_PROD",
        "select COD_PROD, AUTOINC, COD_COR, TAMANHO, COD_BARRA, 'X' from CODIGO_BARRA_PROD", "N" },
    { "TAMANHO_ANTIGOS", "select COD_PROD, CODIGO, TAMANHO, TAMANHO2 from TAMANHO_ANTIGOS",
        "select COD_PROD, CODIGO, TAMANHO, TAMANHO2 from tamanho_antigos", "N" },
    { "PROMOCAO", "select AUTOINC, COD_PROD, cast(PRECO_PROMOCAO as real) from PROMOCAO",
        "select AUTOINC, COD_PROD, cast(PRECO_PROMOCAO as double precision) from PROMOCAO", "S" },
    { "guias", "select codigo, nome from guias", "select codigo, nome from app_guias_select('')", "NSF" },
    { "transportadora", "select codigo, nome, cidade from transportadora",
        "select codigo, nome, cidade from app_transportadora_select('')", "NSF" },
    { "prazo", "select codigo, descricao, tipo, cast(juros as real) from prazo",
        "select codigo, descricao, tipo, cast(juros as double precision) from app_prazo_select('')", "NSF" },
    { "class_prod", "select codigo, descricao from class_prod",
        "select codigo, descricao from app_class_prod_select('')", "NSF" },
    { "grupo_prod", "select codigo, descricao from grupo_prod",
        "select codigo, descricao from app_grupo_prod_select('')", "NSF" },
    { "classif_ped", "select codigo, descricao from classif_ped",
        "select codigo, descricao from app_classif_ped_select('')", "N" },
    { "tipo_venda", "select codigo, descricao, ind_pres from tipo_venda",
        "select codigo, descricao, ind_pres from app_tipo_venda_select('')", "N" },
    { "forma_pagto", "select codigo, descricao from forma_pagto", "select codigo, descricao from FORMA_PAGTO",
        "NSF" },
    { "bandeira", "select numero, descricao from bandeira", "select numero, descricao from bandeira", "NSF" },
    { "parcelas", "select numero, descricao from parcelas", "select numero, descricao from parcelas", "NSF" },
    { "cartao", "select codigo, descricao, prazo, bandeira from cartao",
        "select codigo, descricao, prazo, bandeira from app_cartao_select('')", "NSF" },
    { "cartao_parcelas", "select codigo, parcela from cartao_parcelas",
        "select codigo, parcela from app_cartao_parcelas_select('')", "NSF" },
};

bool Baixa(const Comparacao& c, const QString& base)
{
    const QString ed = base == QLatin1String("s") ? QStringLiteral("S")
        : base == QLatin1String("f")              ? QStringLiteral("F")
                                                  : QStringLiteral("N");
    if (QLatin1String(c.edicoes) == QLatin1String("2"))
        return base == QLatin1String("n");
    return QString::fromLatin1(c.edicoes).contains(ed);
}

QStringList Ordenadas(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// Every table, row by row, against the back office.
void ConfereTabelas(DispositivoTeste& d, EmpresaTeste& e, const QString& base)
{
    for (const Comparacao& c : kTabelas) {
        const QStringList local = Ordenadas(d.Linhas(QString::fromLatin1(c.local)));
        if (!Baixa(c, base)) {
            EXPECT_TRUE(local.isEmpty())
                << c.nome << " não deveria ser baixada na base " << base.toStdString();
            continue;
        }
        const QStringList bo = Ordenadas(e.Linhas(QString::fromLatin1(c.backOffice)));
        EXPECT_FALSE(bo.isEmpty()) << c.nome;
        EXPECT_EQ(local.size(), bo.size()) << c.nome;
        if (local != bo) {
            QStringList diferentes;
            for (int i = 0; i < std::min(local.size(), bo.size()) && diferentes.size() < 3; ++i)
                if (local[i] != bo[i])
                    diferentes << (local[i] + QStringLiteral("  <>  ") + bo[i]);
            ADD_FAILURE() << c.nome << ": linhas diferentes do back office, por exemplo\n"
                          << diferentes.join(u'\n').toStdString();
        }
    }
}

// ---- A first run, and a second one with nothing changed, on each edition and level ----------

class PrimeiraSincronizacao : public ::testing::TestWithParam<const char*> { };

TEST_P(PrimeiraSincronizacao, TabelasIguaisAoBackOfficeESegundaSoOQueMudou)
{
    const QString base = QString::fromLatin1(GetParam());
    EmpresaTeste e(base);
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    EXPECT_EQ(d.dm.BASE_DADOS, e.edicao());

    const int mensagens = MensagensRecebidas();
    const ResultadoAtualizacao r = d.Sincroniza();
    ASSERT_TRUE(r.sucesso) << r.erro.toStdString() << "\n" << d.log.toStdString();
    EXPECT_EQ(d.Um("select data_alt_reg from configuracoes"), Hoje());
    EXPECT_EQ(
        d.Um("select coalesce(data_alt_reg_old, '<null>') from configuracoes"), QStringLiteral("<null>"));
    // No new order went up: no e-mail.
    EXPECT_FALSE(r.emailEnviado);
    EXPECT_TRUE(r.pedidos_email.isEmpty());
    EXPECT_EQ(MensagensRecebidas(), mensagens);
    ConfereTabelas(d, e, base);

    // The procedure level and the edition's own settings.
    const bool nivel2022 = base != QLatin1String("n2020");
    EXPECT_EQ(d.dm.versao_store_procedure, nivel2022 ? QDate(2022, 4, 10) : QDate(2020, 1, 24));
    const int produtos = d.Um("select count(*) from produtos").toInt();
    EXPECT_EQ(d.Um("select count(*) from produtos where id_global is not null and id_global <> ''").toInt(),
        nivel2022 ? produtos : 0);
    if (base == QLatin1String("f")) {
        EXPECT_EQ(d.Um("select count(*) from produtos where vgrupo is not null").toInt(), produtos);
    }
    const QStringList cfg
        = d.Linhas("select imprime_obs_ped, cast(limite_desc_ped as real) from configuracoes");
    if (e.edicao() == u'N') {
        EXPECT_EQ(cfg, QStringList { "S|15.00" });
    }

    // The log: a line per step, with the counts and the singular below 2.
    const QStringList linhas = d.log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(linhas.contains(QStringLiteral("Produtos: %1 registros atualizados.").arg(produtos)))
        << d.log.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("Clientes: 0 registro atualizado."))) << d.log.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("Clientes: 0 registro incluído."))) << d.log.toStdString();
    EXPECT_EQ(linhas.contains(QStringLiteral("Config: 1 registro atualizado.")), e.edicao() == u'N');

    // The menu summary after one run: everything is new.
    ResumoMenu m;
    ASSERT_TRUE(LeResumoMenu(d.dm.db, &m, nullptr));
    EXPECT_EQ(m.ultimaAtualizacao,
        QStringLiteral("Última atualização de dados em: ") + QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(m.clientesNovos, d.Um("select count(*) from clientes").toInt());
    EXPECT_EQ(m.produtosNovos, produtos);
    EXPECT_EQ(m.clientesAlterados, 0);
    EXPECT_EQ(m.produtosAlterados, 0);

    // A second run asks only for what changed since today.
    const ResultadoAtualizacao r2 = d.Sincroniza();
    ASSERT_TRUE(r2.sucesso) << r2.erro.toStdString();
    const int mudaram
        = e.Linhas("select count(*) from app_produtos_select('" + Hoje() + "')").value(0).toInt();
    EXPECT_TRUE(d.log.contains(QStringLiteral("Produtos: %1 ").arg(mudaram))) << d.log.toStdString();
    EXPECT_EQ(d.Um("select data_alt_reg_old from configuracoes"), Hoje());
    ConfereTabelas(d, e, base);
}

INSTANTIATE_TEST_SUITE_P(Bases, PrimeiraSincronizacao, ::testing::Values("n", "n2020", "s", "f"),
    [](const auto& i) { return std::string(i.param); });

// ---- Changes in the back office between two runs ---------------------------------------------

// The local rows of one product's children, to see that they are kept.
QStringList FilhosDe(DispositivoTeste& d, const QString& produto)
{
    QStringList r;
    for (const char* t : { "cores_prod", "tamanho_prod", "estoque_detalhado" })
        r << QString::fromLatin1(t) + u'='
                + d.Linhas(QStringLiteral("select * from %1 where cod_prod = '%2' order by 1, 2, 3")
                               .arg(t, produto))
                      .join(u';');
    return r;
}

TEST(Sincronizacao, MudancasNoBackOfficeChegamEOResto_Fica)
{
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    ASSERT_TRUE(d.Sincroniza().sucesso) << d.log.toStdString();

    // Three products with colours, sizes and stock: one gets a new price, one a new colour, and
    // one is left alone.
    const QStringList produtos
        = e.Linhas("select first 3 p.codigo from produtos p where exists (select 1 from "
                   "cores_prod c where c.cod_prod = p.codigo) and exists (select 1 from "
                   "tamanho_prod t where t.cod_prod = p.codigo) order by p.codigo");
    ASSERT_EQ(produtos.size(), 3);
    const QString comPreco = produtos[0], comCor = produtos[1], intocado = produtos[2];
    const QStringList filhosIntocado = FilhosDe(d, intocado);
    ASSERT_FALSE(d.Linhas("select 1 from estoque_detalhado where cod_prod = '" + intocado + "'").isEmpty());
    const QString cliente = e.Linhas("select first 1 codigo from clientes order by codigo").value(0);
    const QStringList barra = e.Linhas("select first 1 cod_barra from codigo_barra_prod order by cod_barra");
    ASSERT_EQ(barra.size(), 1);
    const int barrasAntes = d.Um("select count(*) from CODIGO_BARRA_PROD").toInt();
    const QString novaCor
        = e.Linhas("select first 1 numero from cores where numero not in (select cod_cor from "
                   "cores_prod where cod_prod = '"
               + comCor + "') order by numero")
              .value(0);
    ASSERT_FALSE(novaCor.isEmpty());

    e.Executa("update produtos set preco_venda = 123.45 where codigo = '" + comPreco + "'");
    e.Executa("update clientes set endereco = 'RUA NOVA DO TESTE', numero = 77, data_alt_reg = current_date "
              "where codigo = "
        + cliente);
    e.Executa("delete from codigo_barra_prod where cod_barra = '" + barra[0] + "'");
    e.Executa("insert into cores_prod (cod_prod, cod_cor) values ('" + comCor + "', " + novaCor + ")");

    const ResultadoAtualizacao r = d.Sincroniza();
    ASSERT_TRUE(r.sucesso) << r.erro.toStdString() << "\n" << d.log.toStdString();
    EXPECT_EQ(d.Um("select cast(preco_venda as real) from produtos where codigo = '" + comPreco + "'"),
        QStringLiteral("123.45"));
    EXPECT_EQ(d.Linhas("select endereco, numero from clientes where codigo = " + cliente),
        QStringList { "RUA NOVA DO TESTE|77" });
    EXPECT_EQ(d.Um("select count(*) from CODIGO_BARRA_PROD where COD_BARRA = '" + barra[0] + "'"), "0");
    EXPECT_EQ(d.Um("select count(*) from CODIGO_BARRA_PROD").toInt(), barrasAntes - 1);
    EXPECT_EQ(
        d.Um("select count(*) from cores_prod where cod_prod = '" + comCor + "' and cod_cor = " + novaCor),
        "1");
    // The product the back office did not send again keeps its colours, sizes and stock.
    EXPECT_EQ(FilhosDe(d, intocado), filhosIntocado);
    // Only what changed since the last run came down (the demo also has rows dated today).
    const QString produtosMudados
        = e.Linhas("select count(*) from app_produtos_select('" + Hoje() + "')").value(0);
    const QString clientesMudados
        = e.Linhas("select count(*) from app_clientes_select('" + Hoje() + "')").value(0);
    EXPECT_GE(produtosMudados.toInt(), 2);
    EXPECT_LT(produtosMudados.toInt(), d.Um("select count(*) from produtos").toInt());
    EXPECT_TRUE(d.log.contains(QStringLiteral("Produtos: %1 registros atualizados.").arg(produtosMudados)))
        << d.log.toStdString();
    EXPECT_TRUE(d.log.contains(QStringLiteral("Clientes: %1 registro").arg(clientesMudados)))
        << d.log.toStdString();
    ConfereTabelas(d, e, QStringLiteral("n"));
}

// ---- Child rows under both contracts of the download -----------------------------------------

// The sample returns every colour, size and stock row of a changed product; a back office may
// instead return only the child rows changed since the date. Either way the device must end
// with exactly the back office's rows: a row that came is written over its own key, the
// product's other rows stay, and rows deleted there (one, or all of a product) disappear.
struct ContratoFilhos {
    const char* nome;
    bool soAlteradas; // the stock procedure returns only the stock rows changed since the date
};

class FilhosDoProduto : public ::testing::TestWithParam<ContratoFilhos> { };

TEST_P(FilhosDoProduto, SeguemOBackOfficeSemPerderOsOutros)
{
    const ContratoFilhos c = GetParam();
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    if (c.soAlteradas) {
        e.Executa(
            "alter procedure app_estoque_detalhado_select (data varchar(40)) returns (cod_prod varchar(14),"
            " cor integer, tamanho varchar(3), quant numeric(15,4)) as declare desde date; begin"
            " desde = app_desde(data); for select e.cod_prod, e.cor, e.tamanho, e.quant from"
            " estoque_detalhado e where coalesce(e.data_alt_reg, date '1900-01-01') >= :desde"
            " order by e.cod_prod, e.cor, e.tamanho into :cod_prod, :cor, :tamanho, :quant do suspend; end");
        e.Executa("update estoque_detalhado set data_alt_reg = date '2020-01-01'");
    }
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    ASSERT_TRUE(d.Sincroniza().sucesso) << d.log.toStdString();

    // Two products with four stock rows or more, and one whose colours go.
    const QStringList produtos = e.Linhas("select first 3 cod_prod from estoque_detalhado group by cod_prod "
                                          "having count(*) >= 4 order by cod_prod");
    ASSERT_EQ(produtos.size(), 3);
    const QString alterado = produtos[0], todos = produtos[1], semCor = produtos[2];
    auto linhasDe = [&d](const QString& p) {
        return d.Um("select count(*) from estoque_detalhado where cod_prod = '" + p + "'").toInt();
    };
    const int linhas = linhasDe(alterado);
    ASSERT_GE(linhas, 4);
    const QString umaLinha = "cod_prod = '" + alterado
        + "' and cor = (select min(cor) from estoque_detalhado where cod_prod = '" + alterado
        + "') and tamanho = (select min(tamanho) from estoque_detalhado where cod_prod = '" + alterado
        + "' and cor = (select min(cor) from estoque_detalhado where cod_prod = '" + alterado + "'))";

    // One stock row changes: only it comes (or the product's whole set); the others stay.
    e.Executa("update estoque_detalhado set quant = 777, data_alt_reg = current_date where " + umaLinha);
    ASSERT_TRUE(d.Sincroniza().sucesso) << d.log.toStdString();
    EXPECT_EQ(linhasDe(alterado), linhas);
    EXPECT_EQ(d.Um("select cast(quant as integer) from estoque_detalhado where " + umaLinha), "777");
    if (c.soAlteradas) {
        EXPECT_TRUE(d.log.contains("Estoque: 1 registro atualizado.")) << d.log.toStdString();
    }
    // Twice: the rows stay when nothing changed, and the counts agreeing, nothing is read whole.
    ASSERT_TRUE(d.Sincroniza().sucesso) << d.log.toStdString();
    EXPECT_EQ(linhasDe(alterado), linhas);
    // (Moving every stock row's date to the past marked every product changed: the sample then
    // sends all colours and sizes, rightly.)
    const QStringList tabelas = c.soAlteradas
        ? QStringList { "estoque_detalhado" }
        : QStringList { "estoque_detalhado", "cores_prod", "tamanho_prod" };
    for (const QString& t : tabelas) {
        const QString total = d.Um(QStringLiteral("select count(*) from %1").arg(t));
        EXPECT_FALSE(d.log.contains(QStringLiteral(": %1 registros atualizados.").arg(total)))
            << t.toStdString() << "\n"
            << d.log.toStdString();
    }

    // One row of a product, all rows of another, and a product colour go in the back office.
    e.Executa("delete from estoque_detalhado where " + umaLinha);
    e.Executa("delete from estoque_detalhado where cod_prod = '" + todos + "'");
    const QString cor = e.Linhas("select first 1 cod_cor from cores_prod where cod_prod = '" + semCor
                             + "' order by cod_cor")
                            .value(0);
    ASSERT_FALSE(cor.isEmpty());
    e.Executa("delete from cores_prod where cod_prod = '" + semCor + "' and cod_cor = " + cor);
    ASSERT_TRUE(d.Sincroniza().sucesso) << d.log.toStdString();
    EXPECT_EQ(linhasDe(alterado), linhas - 1);
    EXPECT_EQ(linhasDe(todos), 0);
    EXPECT_EQ(
        d.Um("select count(*) from cores_prod where cod_prod = '" + semCor + "' and cod_cor = " + cor), "0");
    ConfereTabelas(d, e, QStringLiteral("n"));
}

INSTANTIATE_TEST_SUITE_P(Contratos, FilhosDoProduto,
    ::testing::Values(ContratoFilhos { "todosOsFilhosDoProdutoAlterado", false },
        ContratoFilhos { "soAsLinhasAlteradas", true }),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- A stage's back-office call fails, at each stage in turn ---------------------------------

struct Falha {
    const char* nome;
    const char* objeto; // procedure made to fail, or "agente" (a column renamed)
    const char* cabecalho; // what the run's error starts with
    const char* escrita; // a local table the stages before the failure wrote ("" for none)
    const char* vazia; // a local table of a later stage, still empty ("" for none)
};

const Falha kFalhas[] = {
    { "configuracoes", "agente", "Atualizando configurações \r\n\r\n", "", "clientes" },
    { "clientes", "APP_CLIENTES_SELECT", "Atualizando clientes \r\n\r\n", "", "guias" },
    { "representantes", "APP_GUIAS_SELECT", "Atualizando Representantes \r\n\r\n", "clientes",
        "transportadora" },
    { "transportadoras", "APP_TRANSPORTADORA_SELECT", "Atualizando Transportadoras \r\n\r\n", "guias",
        "prazo" },
    { "prazos", "APP_PRAZO_SELECT", "Atualizando Prazos \r\n\r\n", "transportadora", "class_prod" },
    { "classificacoes", "APP_CLASS_PROD_SELECT", "Atualizando Class. Produtos \r\n\r\n", "prazo",
        "forma_pagto" },
    { "tipos_venda", "APP_TIPO_VENDA_SELECT", "Atualizando Tipos de Venda \r\n\r\n", "classif_ped",
        "forma_pagto" },
    { "cartoes", "APP_CARTAO_SELECT", "Atualizando Cartão \r\n", "parcelas", "produtos" },
    { "produtos", "APP_PRODUTOS_SELECT", "Atualizando produtos \r\n\r\n", "cartao_parcelas", "produtos" },
    { "cores", "APP_CORES_SELECT", "Atualizando cores \r\n\r\n", "produtos", "cores" },
    { "cores_produtos", "APP_CORES_PROD_SELECT", "Atualizando cores dos produtos \r\n\r\n", "cores", "" },
    { "tamanhos", "APP_TAMANHO_PROD_SELECT", "Atualizando tamanho dos produtos \r\n\r\n", "CODIGO_BARRA_PROD",
        "" },
    { "estoque", "APP_ESTOQUE_DETALHADO_SELECT", "Atualizando estoque detalhado \r\n\r\n", "tamanho_prod",
        "" },
};

// One device meets every failure in turn, from the first stage to the last; after each, the
// broken call is mended. A final run must leave it exactly like the back office.
TEST(Sincronizacao, FalhaEmCadaEtapaParaMostraOCabecalhoEDepoisConverge)
{
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();

    for (const Falha& f : kFalhas) {
        SCOPED_TRACE(f.nome);
        const QString objeto = QString::fromLatin1(f.objeto);
        QString erro;
        if (objeto == QLatin1String("agente"))
            e.Executa("alter table agente alter leitura_antigos to leitura_antigos_x");
        else
            ASSERT_TRUE(e.QuebraProcedimento(objeto, &erro)) << erro.toStdString();
        const QString antes = d.Um("select coalesce(data_alt_reg, '<null>') from configuracoes");

        const ResultadoAtualizacao r = d.Sincroniza();
        EXPECT_FALSE(r.sucesso);
        EXPECT_TRUE(r.erro.startsWith(QString::fromUtf8(f.cabecalho))) << r.erro.toStdString();
        if (objeto != QLatin1String("agente")) {
            EXPECT_TRUE(r.erro.contains("falha de teste em " + objeto)) << r.erro.toStdString();
        }
        EXPECT_EQ(d.Um("select coalesce(data_alt_reg, '<null>') from configuracoes"), antes);
        if (*f.escrita) {
            EXPECT_NE(d.Um(QStringLiteral("select count(*) from %1").arg(f.escrita)), "0") << f.escrita;
        }
        if (*f.vazia && antes == QLatin1String("<null>")) {
            EXPECT_EQ(d.Um(QStringLiteral("select count(*) from %1").arg(f.vazia)), "0") << f.vazia;
        }

        if (objeto == QLatin1String("agente"))
            e.Executa("alter table agente alter leitura_antigos_x to leitura_antigos");
        else
            ASSERT_TRUE(e.RestauraProcedimento(objeto, &erro)) << erro.toStdString();
    }

    const ResultadoAtualizacao r = d.Sincroniza();
    ASSERT_TRUE(r.sucesso) << r.erro.toStdString() << "\n" << d.log.toStdString();
    EXPECT_EQ(d.Um("select data_alt_reg from configuracoes"), Hoje());
    ConfereTabelas(d, e, QStringLiteral("n"));
}

// ---- Customers made on the device ------------------------------------------------------------

TEST(Sincronizacao, ClienteNovoRecebeOCodigoEOsPedidosDeleOLevam)
{
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    ASSERT_TRUE(d.Sincroniza().sucesso) << d.log.toStdString();

    // A customer registered in the back office and changed on the device, with no birth date.
    const QString existente = e.Linhas("select first 1 codigo from clientes order by codigo desc").value(0);
    d.Sql("update clientes set fantasia = 'LOJA ALTERADA', data_nasc = null, status = 'U' where codigo = "
        + existente);
    // A new customer with an apostrophe in its name and no birth date, two saved orders for it, and
    // an order already sent whose back-office customer code happens to equal the new local id.
    d.Sql("insert into clientes (nome, fantasia, cnpj_cpf, cidade, uf, func_cadastro, mala_direta, status) "
          "values "
          "('JOANA D''ÁVILA', 'D''ÁVILA MODAS', '529.982.247-25', 'MARINGÁ', 'PR', 1, 'N', 'I')");
    const QString local = d.Um("select cliente_id from clientes where cnpj_cpf = '529.982.247-25'");
    for (int i = 0; i < 2; ++i)
        d.Sql("insert into pedidos (data, cod_cli, status, tipo) values ('2026-01-10', " + local
            + ", 'I', 'P')");
    d.Sql("insert into pedidos (numero, data, cod_cli, status, tipo) values (5001, '2026-01-09', " + local
        + ", 'S', 'P')");

    const ResultadoAtualizacao r = d.Sincroniza();
    // The orders go up in the same stage; what the upload answers is not this test's concern.
    const QString codigo = d.Um("select codigo from clientes where cliente_id = " + local);
    ASSERT_FALSE(codigo.isEmpty()) << r.erro.toStdString();
    EXPECT_EQ(d.Um("select status from clientes where cliente_id = " + local), "S");
    EXPECT_EQ(e.Linhas("select nome, fantasia, data_nasc from clientes where codigo = " + codigo),
        QStringList { "JOANA D'ÁVILA|D'ÁVILA MODAS|<null>" });
    // The two new orders (numbered or not, depending on what the upload did) carry the new code.
    EXPECT_EQ(d.Linhas("select cod_cli, status <> 'I' from pedidos where coalesce(numero, 0) <> 5001"
                       " order by pedido_id"),
        (QStringList { codigo + "|1", codigo + "|1" }));
    EXPECT_EQ(
        d.Linhas("select cod_cli, status from pedidos where numero = 5001"), QStringList { local + "|S" });
    // The run tells which orders it sent: each numbered one, with its number and the customer.
    QStringList enviados;
    for (const PedidoEnviado& p : r.enviados)
        enviados << QString::number(p.id_pedido) + u'|' + QString::number(p.numero) + u'|' + p.cliente;
    QStringList esperados;
    for (const QString& l : d.Linhas("select pedido_id, numero from pedidos where numero is not null"
                                     " and numero <> 5001 order by pedido_id"))
        esperados << l + u'|' + codigo.rightJustified(8, u'0') + QStringLiteral("-JOANA D'ÁVILA");
    EXPECT_EQ(enviados, esperados);
    // The changed customer reached the back office, its birth date still empty.
    EXPECT_EQ(e.Linhas("select fantasia, data_nasc from clientes where codigo = " + existente),
        QStringList { "LOJA ALTERADA|<null>" });
    EXPECT_EQ(d.Um("select status from clientes where codigo = " + existente), "S");
}

// ---- The same run from a terminal ------------------------------------------------------------

TEST(Sincronizacao, VendasDbSincronizaImprimeOLogESaiComZeroSoNoSucesso)
{
    EmpresaTeste e(QStringLiteral("f"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    d.dm.Desconecta();

    auto roda = [&d](QString* saida, QString* erros) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VENDAS_SETTINGS"), ConfigApp());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VENDAS_DB_TOOL), { QStringLiteral("sincroniza"), d.caminho });
        if (!p.waitForFinished(300000)) {
            p.kill();
            p.waitForFinished();
        }
        *saida = QString::fromUtf8(p.readAllStandardOutput());
        *erros = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QString saida, erros;
    ASSERT_EQ(roda(&saida, &erros), 0) << erros.toStdString();
    const int produtos = e.Linhas("select count(*) from app_produtos_select('')").value(0).toInt();
    EXPECT_TRUE(saida.contains(QStringLiteral("Produtos: %1 registros atualizados.\n").arg(produtos)))
        << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("Atualização concluída em "))) << saida.toStdString();

    QString erro;
    ASSERT_TRUE(e.QuebraProcedimento(QStringLiteral("APP_PRAZO_SELECT"), &erro)) << erro.toStdString();
    EXPECT_EQ(roda(&saida, &erros), 1);
    EXPECT_TRUE(saida.contains(QStringLiteral("Transportadoras: "))) << saida.toStdString();
    EXPECT_TRUE(erros.contains(QStringLiteral("Atualizando Prazos \n\n"))) << erros.toStdString();
    EXPECT_TRUE(erros.contains(QStringLiteral("falha de teste em APP_PRAZO_SELECT"))) << erros.toStdString();
}

// ---- A link that drops connections in the middle of replies ---------------------------------

TEST(Sincronizacao, ConexaoDerrubadaNoMeioDaRespostaCustaUmaRepeticaoNaoARodada)
{
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    // Two connections reset once 5,000 bytes of answers went down them, wherever a reply is then
    // (a reply larger than that on a fresh connection is cut again): each read cut is made again
    // on a new connection, and a read survives two cuts.
    EnlaceTeste enlace(QStringLiteral(VENDAS_ENLACE),
        Pilha::valor(QStringLiteral("PORTA_MIDDLEWARE")).toInt(),
        { QStringLiteral("--falha-bytes"), QStringLiteral("5000"), QStringLiteral("--falha-vezes"),
            QStringLiteral("2") });
    ASSERT_GT(enlace.porta(), 0);
    auto* servidor = dynamic_cast<ServidorMiddleware*>(d.dm.servidor.get());
    ASSERT_NE(servidor, nullptr);
    servidor->define_servidor(d.dm.IP_SERVIDOR, QString(), QString::number(enlace.porta()));
    servidor->desconecta();

    const ResultadoAtualizacao r = d.Sincroniza();
    ASSERT_TRUE(r.sucesso) << r.erro.toStdString() << "\n" << d.log.toStdString();
    EXPECT_EQ(enlace.Contador(QStringLiteral("cortes")), 2) << enlace.Contadores().toStdString();
    EXPECT_EQ(d.Um("select data_alt_reg from configuracoes"), Hoje());
    ConfereTabelas(d, e, QStringLiteral("n"));
}

// ---- Resets during the download and during the upload, then a clean run ---------------------

// One run through a shaper that resets connections once `bytes` of a connection went through,
// counted going down (the middle of an answer), up (the middle of a request) or both; `vezes`
// connections (0: every one that gets there). `pedidos`: orders saved on the device before it.
struct Queda {
    const char* nome;
    int bytes;
    const char* sentido;
    int vezes;
    int pedidos;
};

const Queda kQuedas[] = {
    // The first run: every connection reset after 4 KB of answers, so that the customers never
    // arrive; then after 20 KB, where each read cut is made again on a new connection.
    { "primeira_cortada_aos_4kb", 4000, "desce", 0, 0 },
    { "primeira_cortada_aos_20kb", 20000, "desce", 0, 0 },
    // Uploads with the reservation on (three orders of 20 lines, then one more before each run):
    // every connection reset after a few hundred bytes more of the upload's short answers each
    // time, so that the cuts fall on reservation blocks, headers and blocks of lines (a block of
    // lines cut is not sent again: the run ends); then cut in the middle of requests, and both.
    { "envio_cortado_aos_800", 800, "desce", 0, 3 },
    { "envio_cortado_aos_1200", 1200, "desce", 0, 1 },
    { "envio_cortado_aos_1600", 1600, "desce", 0, 1 },
    { "envio_cortado_aos_2000", 2000, "desce", 0, 1 },
    { "envio_cortado_aos_2600", 2600, "desce", 0, 1 },
    { "envio_cortado_aos_3200", 3200, "desce", 0, 1 },
    { "envio_requisicoes_cortadas", 8000, "sobe", 0, 1 },
    { "envio_ida_e_volta_cortadas", 12000, "total", 4, 1 },
};

TEST(Sincronizacao, QuedasNaDescargaENoEnvioDepoisRodadaLimpaIgualAoBackOfficeCadaPedidoUmaVez)
{
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    const QVector<LinhaGrade> grade = GradeFolgada(e, 24);
    ASSERT_EQ(grade.size(), 24);
    const QString reservasAntes = e.Linhas(QStringLiteral("select count(*) from reserva_estoque")).value(0);
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    auto* servidor = dynamic_cast<ServidorMiddleware*>(d.dm.servidor.get());
    ASSERT_NE(servidor, nullptr);
    const int middleware = Pilha::valor(QStringLiteral("PORTA_MIDDLEWARE")).toInt();
    const QString imei
        = QStringLiteral("QUEDA-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);
    const QStringList mensagensGateway { msg_gateway::NaoExecutou, msg_gateway::Timeout,
        msg_gateway::Indisponivel };

    // A run through a shaper with `opcoes`; its counters after it.
    auto roda = [&](const QStringList& opcoes, ResultadoAtualizacao* r) {
        EnlaceTeste enlace(QStringLiteral(VENDAS_ENLACE), middleware, opcoes);
        EXPECT_GT(enlace.porta(), 0);
        servidor->define_servidor(d.dm.IP_SERVIDOR, QString(), QString::number(enlace.porta()));
        servidor->desconecta();
        *r = d.Sincroniza();
        servidor->desconecta();
        return enlace.Contadores();
    };

    int pedidos = 0, falhasDescarga = 0, falhasEnvio = 0;
    for (const Queda& q : kQuedas) {
        SCOPED_TRACE(q.nome);
        if (q.pedidos > 0) {
            const QString cliente = ClienteSincronizado(d);
            ASSERT_FALSE(cliente.isEmpty()) << "os clientes chegam apesar dos cortes";
            for (int i = 0; i < q.pedidos; ++i, ++pedidos)
                SalvaPedido(d, cliente.toLongLong(), imei, grade.mid(pedidos % 5, 20));
        }
        ResultadoAtualizacao r;
        const QString contadores = roda(
            { QStringLiteral("--falha-bytes"), QString::number(q.bytes), QStringLiteral("--falha-sentido"),
                QString::fromLatin1(q.sentido), QStringLiteral("--falha-vezes"), QString::number(q.vezes) },
            &r);
        std::cout << "[ queda    ] " << q.nome << ": "
                  << (r.sucesso ? QStringLiteral("concluída") : r.erro.section(u'\r', 0, 0)).toStdString()
                  << "; " << contadores.toStdString() << "\n";
        EXPECT_TRUE(contadores.startsWith(QStringLiteral("contadores "))
            && !contadores.endsWith(QStringLiteral(" cortes=0")))
            << "o enlace deve cortar conexões: " << contadores.toStdString();
        if (!r.sucesso) {
            ++(q.pedidos > 0 ? falhasEnvio : falhasDescarga);
            EXPECT_TRUE(std::any_of(mensagensGateway.begin(), mensagensGateway.end(),
                [&](const QString& m) { return r.erro.contains(m); }))
                << r.erro.toStdString() << "\n"
                << d.log.toStdString();
        }
    }
    // The cuts did stop runs, in the download and in the upload.
    EXPECT_GE(falhasDescarga, 1);
    EXPECT_GE(falhasEnvio, 1);

    ResultadoAtualizacao r;
    const QString contadores = roda({}, &r);
    ASSERT_TRUE(r.sucesso) << r.erro.toStdString() << "\n" << d.log.toStdString();
    EXPECT_TRUE(contadores.endsWith(QStringLiteral(" cortes=0"))) << contadores.toStdString();
    EXPECT_EQ(d.Um("select data_alt_reg from configuracoes"), Hoje());
    ConfereTabelas(d, e, QStringLiteral("n"));
    ConferePedidosEnviados(d, e, imei, pedidos, reservasAntes);
}

} // namespace
} // namespace vendas::teste
