// vendas_diretorio against a private MariaDB server started by the test (see FixtureMariaDb.h).

#include "FixtureMariaDb.h"
#include "MyConexao.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTime>
#include <gtest/gtest.h>

using namespace vendas;
using namespace vendas::diretorio;

namespace {

std::string S(const QString& t)
{
    return t.toStdString();
}

class My : public ::testing::Test {
protected:
    static void SetUpTestSuite() { servidor_ = new teste::MariaDbTeste; }
    static void TearDownTestSuite()
    {
        delete servidor_;
        servidor_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(servidor_->ok()) << S(servidor_->erro()); }
    static DestinoMy destino(const QString& host = QStringLiteral("127.0.0.1"))
    {
        DestinoMy d;
        d.host = host;
        d.porta = servidor_->porta();
        d.base = QString::fromLatin1(teste::MariaDbTeste::Base);
        d.usuario = QString::fromLatin1(teste::MariaDbTeste::Leitor);
        d.senha = QString::fromLatin1(teste::MariaDbTeste::SenhaLeitor);
        return d;
    }
    static teste::MariaDbTeste* servidor_;
};
teste::MariaDbTeste* My::servidor_ = nullptr;

TEST_F(My, ConsultaComTiposPorTcpMesmoParaLocalhost)
{
    for (const char* host : { "127.0.0.1", "localhost" }) {
        SCOPED_TRACE(host);
        QString erro;
        auto c = ConexaoMy::Abre(destino(QString::fromLatin1(host)), &erro);
        ASSERT_TRUE(c) << S(erro);
        TabelaResultado t;
        ASSERT_TRUE(c->Consulta("SELECT * FROM tipos ORDER BY id", {}, &t, &erro)) << S(erro);
        ASSERT_EQ(t.linhas.size(), 2);
        struct Caso {
            const char* coluna;
            TipoColuna tipo;
            QVariant valor;
        } casos[] = {
            { "id", TipoColuna::Inteiro, qint64(2) },
            { "d", TipoColuna::Decimal, QStringLiteral("0.1000") },
            { "f", TipoColuna::Flutuante, 1.5 },
            { "dt", TipoColuna::Data, QDate(2024, 2, 29) },
            { "ts", TipoColuna::DataHora, QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1, 5)) },
            { "b", TipoColuna::Binario, QByteArray("\x00\xff", 2) },
            { "t", TipoColuna::TextoLongo, QStringLiteral("texto º") },
            { "g", TipoColuna::InteiroGrande, qint64(9007199254740993LL) },
            { "nome", TipoColuna::Texto, QStringLiteral("ÇÃÉ çã") },
        };
        for (const Caso& k : casos) {
            SCOPED_TRACE(k.coluna);
            const int i = t.coluna(QString::fromLatin1(k.coluna));
            ASSERT_GE(i, 0);
            EXPECT_EQ(t.colunas[i].tipo, k.tipo);
            EXPECT_EQ(t.linhas[1][i], k.valor);
            if (i > 0) {
                EXPECT_TRUE(t.linhas[0][i].isNull());
            }
        }
        // The server sees a TCP client ("127.0.0.1:port"), never the socket ("localhost").
        ASSERT_TRUE(c->Consulta(
            "SELECT host FROM information_schema.processlist WHERE id = connection_id()", {}, &t, &erro))
            << S(erro);
        EXPECT_TRUE(t.linhas[0][0].toString().startsWith("127.0.0.1:")) << S(t.linhas[0][0].toString());
    }
}

// A connection the server dropped (as a restart of the directory does) reports itself broken at
// its next query, so that a pool closes it instead of lending it again.
TEST_F(My, ConexaoDerrubadaPeloServidorSeDizQuebrada)
{
    QString erro;
    auto c = ConexaoMy::Abre(destino(), &erro);
    ASSERT_TRUE(c) << S(erro);
    TabelaResultado t;
    ASSERT_TRUE(c->Consulta("SELECT connection_id()", {}, &t, &erro)) << S(erro);
    const QString id = t.linhas.value(0).value(0).toString();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(c->quebrada());
    ASSERT_TRUE(servidor_->admin(QStringLiteral("KILL CONNECTION ") + id, &erro)) << S(erro);
    EXPECT_FALSE(c->Consulta("SELECT 1", {}, &t, &erro));
    EXPECT_TRUE(c->quebrada()) << S(erro);
}

TEST_F(My, SoPorTcpESoComASenhaDaConta)
{
    // root logs in through the socket as the operating-system user, with any password: over TCP
    // it is not let in, whatever the password, even naming "localhost".
    struct Caso {
        const char* nome;
        const char* usuario;
        const char* senha;
        const char* trecho;
    } casos[] = {
        { "root com senha qualquer -> recusado", "root", "qualquer", "Access denied" },
        { "root sem senha -> recusado antes de conectar", "root", "", "sem senha" },
        { "conta certa, senha errada -> recusado", teste::MariaDbTeste::Leitor, "errada", "Access denied" },
        { "conta certa sem senha -> recusado antes de conectar", teste::MariaDbTeste::Leitor, "",
            "sem senha" },
        // PAM asks the client for the password in the clear (dialog): the client refuses the
        // method before sending anything.
        { "conta PAM -> método recusado pelo cliente", "pam", "qualquer", "restricted_auth" },
    };
    ASSERT_TRUE(servidor_->admin("INSTALL SONAME 'auth_pam'"));
    ASSERT_TRUE(servidor_->admin("CREATE USER 'pam'@'127.0.0.1' IDENTIFIED VIA pam USING 'vendas-teste'"));
    ASSERT_TRUE(servidor_->admin("GRANT SELECT ON central.* TO 'pam'@'127.0.0.1'"));
    for (const Caso& k : casos)
        for (const char* host : { "127.0.0.1", "localhost" }) {
            SCOPED_TRACE(std::string(k.nome) + " em " + host);
            DestinoMy d = destino(QString::fromLatin1(host));
            d.usuario = QString::fromLatin1(k.usuario);
            d.senha = QString::fromLatin1(k.senha);
            QString erro;
            EXPECT_FALSE(ConexaoMy::Abre(d, &erro));
            EXPECT_TRUE(erro.contains(QString::fromLatin1(k.trecho))) << S(erro);
        }
}

TEST_F(My, SoConsultasMesmoComContaQuePodeEscrever)
{
    // An account that could write: the fence is the statement kind, not only the account.
    ASSERT_TRUE(
        servidor_->admin("CREATE USER IF NOT EXISTS 'escritor'@'127.0.0.1' IDENTIFIED BY 'pode;escrever'"));
    ASSERT_TRUE(servidor_->admin("GRANT ALL ON central.* TO 'escritor'@'127.0.0.1'"));
    DestinoMy d = destino();
    d.usuario = QStringLiteral("escritor");
    d.senha = QStringLiteral("pode;escrever");
    QString erro;
    auto c = ConexaoMy::Abre(d, &erro);
    ASSERT_TRUE(c) << S(erro);
    const char* recusadas[]
        = { "DELETE FROM tipos", "UPDATE tipos SET id = 9", "INSERT INTO tipos (id) VALUES (3)",
              "DROP TABLE tipos", "CREATE TABLE x (a INT)", "SET @a = 1", "DO 1", "SELECT 1 INTO @a",
              "TRUNCATE TABLE tipos", "GRANT ALL ON central.* TO 'leitor'@'127.0.0.1'" };
    for (const char* sql : recusadas) {
        SCOPED_TRACE(sql);
        TabelaResultado t;
        EXPECT_FALSE(c->Consulta(QString::fromLatin1(sql), {}, &t, &erro));
        EXPECT_EQ(S(erro), S(MensagemSomenteConsulta()));
    }
    TabelaResultado t;
    ASSERT_TRUE(c->Consulta("SELECT count(*) n FROM tipos", {}, &t, &erro)) << S(erro);
    EXPECT_EQ(t.linhas[0][0].toLongLong(), 2);
}

TEST_F(My, ContaErradaErroDeSintaxeLimitesETempo)
{
    DestinoMy d = destino();
    d.senha = QStringLiteral("errada");
    QString erro;
    EXPECT_FALSE(ConexaoMy::Abre(d, &erro));
    EXPECT_TRUE(erro.contains("Access denied")) << S(erro);

    auto c = ConexaoMy::Abre(destino(), &erro);
    ASSERT_TRUE(c) << S(erro);
    TabelaResultado t;
    EXPECT_FALSE(c->Consulta("SELEC 1", {}, &t, &erro));
    EXPECT_TRUE(erro.contains("SQL syntax")) << S(erro);

    OpcoesMy op;
    op.maxLinhas = 1;
    EXPECT_FALSE(c->Consulta("SELECT * FROM tipos", op, &t, &erro));
    EXPECT_TRUE(erro.contains("limite de 1 linhas")) << S(erro);

    op = {};
    op.tempoLimiteMs = 300;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(c->Consulta("SELECT COUNT(*) FROM information_schema.columns a, information_schema.columns "
                             "b, information_schema.columns c",
        op, &t, &erro));
    EXPECT_TRUE(erro.contains("Timeout")) << S(erro);
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_TRUE(c->Viva());
    EXPECT_TRUE(c->Consulta("SELECT 1", op, &t, &erro)) << S(erro);
}

} // namespace
