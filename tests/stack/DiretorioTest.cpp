// Connection set-up, login check and provisioning against the real stack: the directory's
// editions (including a NULL `fiscal`), the edition and photo address decided once per start, a
// company without a row, the back office's login answer, and provisioning with a CNPJ found twice,
// a branch with two address rows, a representative and wrong passwords.

#include "PilhaTeste.h"
#include "app/uDMConta.h"
#include "app/uDMConta_Configuracoes.h"
#include "lookups/FotosProduto.h"
#include "remote/ConexaoCentral.h"
#include "remote/Provisionamento.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

// Runs the directory query, the back office's login check and provisioning on a device that starts
// empty, then compares what the calls return with the fields of `dm` and the row kept in
// `configuracoes`. gtest builds a new fixture object for each test, so the folder, the local
// database and `dm` are not shared between tests. The set-up has a fixed order: settings, local
// database, local configuration, and last the read from the central server through `dm.servidor`.
// The two parameterised fixtures inherit this set-up and add a table of cases.
class Dispositivo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once and gtest then leaves out the test body, so a
        // stack without middleware gives skipped tests, not failed ones.
        if (Pilha::valor("MIDDLEWARE") != "sim")
            GTEST_SKIP() << "pilha sem middleware";
        QString erro;
        // A failed ASSERT here also keeps the test body from running, so no test works on a
        // half-prepared `dm`.
        ASSERT_TRUE(dm.CarregaConfiguracao(&erro, Pilha::valor("CONFIG_APP"))) << erro.toStdString();
        ASSERT_TRUE(dm.Conecta(&erro, dir.filePath("vendas.db"))) << erro.toStdString();
        ASSERT_TRUE(CarregaConfiguracoesLocal(dm, &erro)) << erro.toStdString();
        dm.servidor->BuscarDadosMySQL(dm);
    }
    // Reads the edition back from the local database. Comparing it with `dm.BASE_DADOS` tells the
    // stored value from the one in memory.
    QString BaseGravada() { return dm.db.scalar("select base_dados from configuracoes").toString(); }

    // Must stay declared before `dm`: members are destroyed in reverse order, so the folder is
    // removed only after `dm`, whose database file lies in it, is gone.
    QTemporaryDir dir;
    TDMConta dm;
};

struct CasoEdicao {
    const char* nome;
    int empresa;
    QChar edicao;
};

// `Dispositivo` already derives from `::testing::Test`, so only the parameter interface is added.
// `TestWithParam` would bring in a second `Test` base and make the class ambiguous.
class EdicaoTest : public Dispositivo, public ::testing::WithParamInterface<CasoEdicao> { };

TEST_P(EdicaoTest, PrimeiraLeituraGravaAEdicao)
{
    // 'X' is an edition no case expects. Without it, a value already stored as 'N' could satisfy
    // the check for companies 1 and 7 although the query wrote nothing.
    ASSERT_TRUE(dm.db.exec("update configuracoes set base_dados = 'X'"));
    const ResultadoCarga c = ConsultaDiretorio(dm, GetParam().empresa, 1);
    ASSERT_FALSE(c.offline) << c.erroDiretorio.toStdString();
    EXPECT_EQ(dm.BASE_DADOS, GetParam().edicao);
    EXPECT_EQ(BaseGravada(), QString(GetParam().edicao));
}

// The last argument builds the test name from the company number, as in "empresa7", because gtest
// names take only letters, digits and underscores. A company may therefore appear only once in
// this list.
INSTANTIATE_TEST_SUITE_P(Diretorio, EdicaoTest,
    ::testing::Values(CasoEdicao { "fiscal N -> N", 1, u'N' }, CasoEdicao { "fiscal S -> S", 2, u'S' },
        CasoEdicao { "fiscal F -> F", 3, u'F' }, CasoEdicao { "fiscal NULL -> N", 7, u'N' }),
    [](const auto& info) { return std::string("empresa") + std::to_string(info.param.empresa); });

TEST_F(Dispositivo, EdicaoEFotosSoNaPrimeiraLeituraDepoisSoOEnderecoEOsCampos)
{
    // Company 3 comes first because its edition 'F' differs from the 'N' of company 1. If the
    // second query decided the edition again, the change would show in memory and in the database.
    ResultadoCarga c = ConsultaDiretorio(dm, 3, 1);
    ASSERT_FALSE(c.offline);
    EXPECT_EQ(dm.BASE_DADOS, u'F');
    const QString fotos = dm.url_fotos;
    EXPECT_TRUE(fotos.endsWith("/fotos/f/")) << fotos.toStdString();

    // Company 1 ('N') on the same run: the back-office address and the names follow it, the edition
    // and the photo address stay.
    c = ConsultaDiretorio(dm, 1, 1);
    ASSERT_FALSE(c.offline);
    EXPECT_EQ(dm.BASE_DADOS, u'F');
    EXPECT_EQ(BaseGravada(), QStringLiteral("F"));
    EXPECT_EQ(dm.url_fotos, fotos);
    EXPECT_EQ(c.nome, QStringLiteral("TALVORA CONFECÇÕES DEMO LTDA"));
    EXPECT_EQ(dm.BaseFB, Pilha::valor("DADOS") + "/n.fdb");
}

TEST_F(Dispositivo, EmpresaSemLinhaNoDiretorioFicaOffline)
{
    const ResultadoCarga c = ConsultaDiretorio(dm, 99, 1);
    EXPECT_TRUE(c.offline);
    EXPECT_EQ(c.erroDiretorio, QStringLiteral("Não foi possível conectar na central."));
    // The failed query must also leave no back-office host in `dm`, besides reporting offline.
    EXPECT_EQ(dm.HostFB, QString());
    // An empty branch is branch 0: no row either.
    EXPECT_TRUE(ConsultaDiretorio(dm, 1, QVariant()).offline);
}

TEST_F(Dispositivo, GetLoginDoBackOffice)
{
    dm.DefineEmpresaFilial(1, 1);
    ContaDoAplicativo conta(dm); // the app's own back-office account
    // Both start at -1, so the positive id expected below can only come from the call.
    int usuario = -1, vendedor = -1;
    QString nome;
    EXPECT_EQ(dm.GetLogin("DEMO", "DEMO123", 0, &usuario, &vendedor, &nome), QStringLiteral("S"));
    EXPECT_GT(usuario, 0);
    EXPECT_EQ(nome, QStringLiteral("CARLOS ALBERTO VENDAS"));
    EXPECT_EQ(dm.GetLogin("DEMO", "ERRADA", 0, &usuario, &vendedor, &nome), QStringLiteral("N"));
    // The accepted login above left a positive id in `usuario`. A refusal has to put it back to
    // -1, so a caller does not go on with the previous user's id.
    EXPECT_EQ(usuario, -1);
    // A representative by CPF; the password goes in upper case as the login page sends it.
    EXPECT_EQ(dm.GetLogin("123.456.789-09", "REP123", 1, &usuario, &vendedor, &nome), QStringLiteral("S"));
    // For a login of type 1 both outputs carry the same id.
    EXPECT_EQ(vendedor, usuario);
    // Quotes in the user name travel as part of the literal.
    EXPECT_EQ(dm.GetLogin("O'BRIEN", "X", 0, &usuario, &vendedor, &nome), QStringLiteral("N"));
}

// The app's own account reads the photo viewer's tables, and nothing it was not granted: no other
// table, no write outside the reservation and the order's token.
TEST_F(Dispositivo, ContaDoAplicativoLeAsFotosESoOQueLheFoiDado)
{
    dm.DefineEmpresaFilial(1, 1);
    ContaDoAplicativo conta(dm);
    TabelaResultado t;
    QString msg;
    for (const QString& sql :
        { SqlClasseFotos(QStringLiteral("10000")), SqlFotosExtras(QStringLiteral("10000")) }) {
        dm.OpenFB(&t, &msg, sql, 20000);
        // An empty message is the sign of success here; the content of `t` is not looked at.
        EXPECT_EQ(msg, QString()) << sql.toStdString();
    }
    dm.OpenFB(&t, &msg, QStringLiteral("select count(*) from usuarios"), 20000);
    EXPECT_TRUE(msg.contains(QStringLiteral("no permission"))) << msg.toStdString();
    // Firebird checks the right to update for the statement, not row by row, so the refusal comes
    // even when the condition matches no order.
    EXPECT_FALSE(dm.ExecFB(&msg, QStringLiteral("update pedido set valor = 0 where numero = -1"), 20000));
    EXPECT_TRUE(msg.contains(QStringLiteral("no permission"))) << msg.toStdString();
}

// `mensagem` selects the branch of the test. `empresa` and `comNome` are read only when it is
// empty, so the refused cases just fill them with 0 and false.
struct CasoProvisionamento {
    const char* nome;
    const char* cnpj;
    int tipo;
    const char* cpf;
    const char* usuario;
    const char* senha;
    const char* mensagem; // empty: provisioned
    qint64 empresa;
    bool comNome;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the struct.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const CasoProvisionamento& c, std::ostream* os)
{
    *os << c.nome;
}

class ProvisionamentoTest : public Dispositivo, public ::testing::WithParamInterface<CasoProvisionamento> { };

TEST_P(ProvisionamentoTest, ConfereGravaOuRecusa)
{
    const CasoProvisionamento& c = GetParam();
    Provisionamento::Dados d { c.cnpj, c.tipo, c.cpf, c.usuario, c.senha };
    Provisionamento::Resultado r = Provisionamento::Confere(&d);
    // Every case has to get past `Confere`, including those that end in a refusal: the expected
    // messages all come from `Executa`. `Confere` receives a pointer, so `Executa` works with `d`
    // as that call left it.
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    r = Provisionamento::Executa(dm, d);
    // On success the expected text is "", and Qt treats a null and an empty QString as equal, so
    // either form passes.
    EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
    Query q(
        dm.db, "select empresa, filial, tipo_usuario, cpf_representante, nome, descricao from configuracoes");
    // The row has to exist on a refusal too; what shows that nothing was stored is the NULL in
    // `empresa`.
    ASSERT_TRUE(q.next());
    if (*c.mensagem) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(q.value(0).isNull()) << "nothing is written on a refusal";
        return;
    }
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(q.value(0).toLongLong(), c.empresa);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toInt(), c.tipo);
    // The CPF is stored as typed, with its punctuation, and only for type 1. For a user, NULL and
    // empty text both pass, since `toString` gives an empty string for either.
    EXPECT_EQ(q.value(3).toString(), QString::fromUtf8(c.tipo == 1 ? c.cpf : ""));
    if (c.comNome) {
        EXPECT_FALSE(q.value(4).toString().isEmpty());
        EXPECT_NE(q.value(4).toString(), QStringLiteral("-"));
    } else {
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("-")) << "two address rows: no name stored";
        EXPECT_EQ(q.value(5).toString(), QStringLiteral("-"));
    }
}

// Cases are named by index because their descriptions hold spaces and arrows. As an example,
// 66.777.888/0001-81 has an empty message, company 6 and `comNome` false: it must be accepted,
// store company 6 and keep "-" as name and description.
INSTANTIATE_TEST_SUITE_P(Pilha, ProvisionamentoTest,
    ::testing::Values(CasoProvisionamento { "user of the demo company -> provisioned with name",
                          "11.222.333/0001-81", 0, "", "DEMO", "DEMO123", "", 1, true },
        CasoProvisionamento {
            "digits only CNPJ -> found formatted", "11222333000181", 0, "", "DEMO", "DEMO123", "", 1, true },
        CasoProvisionamento { "representative -> provisioned and bound", "11.222.333/0001-81", 1,
            "123.456.789-09", "123.456.789-09", "rep123", "", 1, true },
        CasoProvisionamento { "CNPJ in two rows -> refused 1", "55.666.777/0001-81", 0, "", "DEMO", "DEMO123",
            "Configurações solicitadas inválidas 1.", 0, false },
        CasoProvisionamento { "CNPJ not in the directory -> refused 1", "11.444.777/0001-61", 0, "", "DEMO",
            "DEMO123", "Configurações solicitadas inválidas 1.", 0, false },
        CasoProvisionamento { "branch with two address rows -> provisioned without name",
            "66.777.888/0001-81", 0, "", "DEMO", "DEMO123", "", 6, false },
        CasoProvisionamento { "representative other than the login user -> refused", "11.222.333/0001-81", 1,
            "123.456.789-09", "111.444.777-35", "rep123", "CPF e Usuário da tela anterior incompatíveis.", 0,
            false },
        CasoProvisionamento { "wrong password -> data do not match 2", "11.222.333/0001-81", 0, "", "DEMO",
            "ERRADA", "Dados não conferem 2.", 0, false }),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
} // namespace vendas::teste
