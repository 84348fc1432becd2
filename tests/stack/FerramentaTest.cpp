// The support tool's server commands against the real stack: provisiona sets a device up and
// logs it in online (the password read from standard input, never from the arguments), remoto
// runs a statement on that device's back office, cifra writes a value the app deciphers, pedido
// saves an order on a synchronised device as the order screens do.

#include "PilhaTeste.h"
#include "common/Ini.h"
#include "remote/CifraCredencial.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

struct Saida {
    int rc = -1;
    QString out, err;
};

Saida VendasDb(const QStringList& args, const QByteArray& entrada = {})
{
    QProcess p;
    p.start(QStringLiteral(VENDAS_BUILD_DIR "/Tools/vendas-db"),
        QStringList { "--settings", Pilha::valor("CONFIG_APP") } + args);
    Saida s;
    if (!p.waitForStarted(10000))
        return s;
    p.write(entrada);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

class Ferramenta : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Pilha::valor("MIDDLEWARE") != "sim")
            GTEST_SKIP() << "pilha sem middleware";
        banco = dir.filePath("vendas.db");
    }
    QTemporaryDir dir;
    QString banco;
};

TEST_F(Ferramenta, ProvisionaEntraOnlineERemotoLeDoBackOffice)
{
    // A wrong password: nothing provisioned; the message of the check.
    Saida s = VendasDb(
        { "provisiona", banco, "--cnpj", "11222333000181", "--tipo", "usuario", "--usuario", "demo" },
        "ERRADA\n");
    EXPECT_EQ(s.rc, 1);
    EXPECT_TRUE(s.err.contains("Dados não conferem 2.")) << s.err.toStdString();

    s = VendasDb(
        { "provisiona", banco, "--cnpj", "11222333000181", "--tipo", "usuario", "--usuario", "demo" },
        "demo123\n");
    ASSERT_EQ(s.rc, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.contains("empresa=1\n")) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains("login=S\n"));
    EXPECT_TRUE(s.out.contains("vendedor_nome=CARLOS ALBERTO VENDAS\n"));
    EXPECT_FALSE(s.out.contains("demo123", Qt::CaseInsensitive)) << "the password is never printed";

    // The device's database now holds the remembered login.
    s = VendasDb({ "sql", banco, "select empresa, usuario_login_ativo > 0, base_dados from configuracoes" });
    ASSERT_EQ(s.rc, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.endsWith("1\t1\tN\n")) << s.out.toStdString();

    // One statement on that device's back office, through the same gateway.
    s = VendasDb({ "remoto", banco, "select cast('a/b%c' as varchar(10)) as t from rdb$database" });
    ASSERT_EQ(s.rc, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.endsWith("\na/b%c\n")) << s.out.toStdString();
    s = VendasDb({ "remoto", banco, "select * from tabela_que_nao_existe" });
    EXPECT_EQ(s.rc, 1);
    EXPECT_FALSE(s.err.isEmpty());
}

TEST_F(Ferramenta, CifraDaUmValorQueOAppDecifra)
{
    Ini ini;
    QString erro;
    ASSERT_TRUE(Ini::Le(Pilha::valor("CONFIG_APP"), &ini, &erro)) << erro.toStdString();
    const Saida s = VendasDb({ "cifra" }, "valor/com %;\n");
    ASSERT_EQ(s.rc, 0) << s.err.toStdString();
    QString plano;
    ASSERT_TRUE(descriptografa(s.out.trimmed(), ini.valor("servidor", "frase_cifra"), &plano));
    EXPECT_EQ(plano, QStringLiteral("valor/com %;"));
}

// The first value of the first row of a query on the device (vendas-db sql).
QString Um(const QString& banco, const QString& sql)
{
    const Saida s = VendasDb({ "sql", banco, sql });
    EXPECT_EQ(s.rc, 0) << sql.toStdString() << "\n" << s.err.toStdString();
    return s.out.section(u'\n', 1, 1).section(u'\t', 0, 0);
}

struct PedidoRecusado {
    const char* nome;
    QStringList itens; // %G: a grid product and colour ("10000:1"), %S: a plain product
    const char* mensagem;
};

TEST_F(Ferramenta, PedidoGravaComoAsTelasERecusaSemDeixarPedidoEmEdicao)
{
    Saida s = VendasDb(
        { "provisiona", banco, "--cnpj", "11222333000181", "--tipo", "usuario", "--usuario", "demo" },
        "demo123\n");
    ASSERT_EQ(s.rc, 0) << s.err.toStdString();
    // Nothing downloaded yet: the product is not in the device's catalogue.
    s = VendasDb({ "pedido", banco, "--cliente", "529.982.247-25", "10000:1:G:1" });
    EXPECT_EQ(s.rc, 1);
    s = VendasDb({ "sincroniza", banco });
    ASSERT_EQ(s.rc, 0) << s.err.toStdString();

    // Product 10000 (grid): 3 units in white (1), size M. A plain product, and a customer.
    // A plain product: its one size and one colour are the settings' labels for "none".
    const QString simples = Um(banco,
        "select p.codigo from produtos p, configuracoes g where p.inativo = 'N'"
        " and (select count(*) from tamanho_prod t where t.cod_prod = p.codigo) = 1"
        " and exists (select 1 from tamanho_prod t where t.cod_prod = p.codigo and t.tamanho = g.tam_antigos)"
        " and (select count(*) from cores_prod c where c.cod_prod = p.codigo) = 1"
        " and exists (select 1 from cores_prod c where c.cod_prod = p.codigo and c.cod_cor = g.cor_antigos)"
        " order by p.codigo limit 1");
    ASSERT_FALSE(simples.isEmpty());
    const QString cliente = Um(banco,
        "select cnpj_cpf from clientes where coalesce(bloqueado, 'N') <> 'S' and length(cnpj_cpf) = 14"
        " order by codigo limit 1");
    ASSERT_FALSE(cliente.isEmpty());

    const PedidoRecusado recusados[] = {
        { "alem do disponivel", { "10000:1:G:1", "10000:1:M:4" },
            "Solicitado 4 do tamanho M, mas só esta disponível 3. Verifique!!" },
        { "cor que o produto nao tem", { "10000:99:M:1" }, "o produto 10000 não tem a cor 99" },
        { "tamanho que a cor nao tem", { "10000:1:XG9:1" },
            "o produto 10000 na cor 1 não tem o tamanho XG9" },
        { "produto de grade sem cor", { "10000:1" }, "o produto 10000 é vendido pela grade" },
        { "produto simples com cor", { "%S:1:M:1" }, "não é vendido pela grade de cor e tamanho" },
    };
    for (const PedidoRecusado& r : recusados) {
        SCOPED_TRACE(r.nome);
        QStringList itens;
        for (const QString& i : r.itens)
            itens << QString(i).replace(QStringLiteral("%S"), simples);
        s = VendasDb(QStringList { "pedido", banco, "--cliente", cliente } + itens);
        EXPECT_EQ(s.rc, 1);
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(r.mensagem))) << s.err.toStdString();
        // Nothing saved, and no working order left for the app to find.
        EXPECT_EQ(Um(banco,
                      "select (select count(*) from pedidos) + (select count(*) from conta) +"
                      " (select count(*) from conta_itens)"),
            "0");
    }
    s = VendasDb({ "pedido", banco, "--cliente", "529.982.247-25", "10000:1:G:1" });
    EXPECT_EQ(s.rc, 1);
    EXPECT_TRUE(s.err.contains("Nenhum cliente cadastrado com este CPF/CNPJ.")) << s.err.toStdString();
    EXPECT_EQ(VendasDb({ "pedido", banco, "--cliente", cliente, "10000-1-G-1" }).rc, 64);

    // Accepted: the grid's lines of one colour together, a plain line, the observation as the
    // header page writes it, the device identifier given.
    s = VendasDb({ "pedido", banco, "--cliente", cliente, "--obs", "entregar d'manhã", "--dispositivo",
        "CELULAR-DA-ANA", "10000:1:G:2", "10000:2:G:1", "10000:1:M:3", simples + ":2" });
    ASSERT_EQ(s.rc, 0) << s.err.toStdString();
    const QString id = s.out.trimmed().section(u'=', 1);
    EXPECT_EQ(s.out, "pedido_id=" + id + "\n");
    s = VendasDb({ "sql", banco,
        "select p.status, p.imei, p.obs_ped, c.cnpj_cpf, p.numero is null, round(p.valor, 2) = round((select"
        " sum(quant_ped * preco) from pedidos_itens i where i.pedido_id = p.pedido_id), 2) from pedidos p"
        " join clientes c on c.cliente_id = p.cod_cli" });
    ASSERT_EQ(s.rc, 0) << s.err.toStdString();
    EXPECT_EQ(s.out.section(u'\n', 1, 1), "I\tCELULAR-DA-ANA\tENTREGAR D\"MANHÃ\t" + cliente + "\t1\t1");
    s = VendasDb({ "sql", banco,
        "select cod_prod, tamanho, quant_ped from pedidos_itens order by cod_prod, tamanho" });
    EXPECT_EQ(s.out.section(u'\n', 1, 2), "10000\tG\t3\n10000\tM\t3") << s.out.toStdString();
    EXPECT_EQ(Um(banco, "select sum(quant_ped) from pedidos_itens where cod_prod = '" + simples + "'"), "2");
    s = VendasDb({ "sql", banco,
        "select cod_prod, cod_cor, tamanho, quant from pedidos_cores where cod_prod = '10000'"
        " order by cod_cor, tamanho" });
    EXPECT_EQ(s.out.section(u'\n', 1), "10000\t1\tG\t2\n10000\t1\tM\t3\n10000\t2\tG\t1\n")
        << s.out.toStdString();
    EXPECT_EQ(Um(banco, "select (select count(*) from conta) + (select count(*) from conta_itens)"), "0");
}

} // namespace
} // namespace vendas::teste
