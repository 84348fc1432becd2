// The support tool's server commands against the real stack: provisiona sets a device up and
// logs it in online (the password read from standard input, never from the arguments), remoto
// runs a statement on that device's back office, cifra writes a value the app deciphers.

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

} // namespace
} // namespace vendas::teste
