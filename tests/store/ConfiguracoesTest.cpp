// The settings record: load into the running state, the two save groups, the photo switch.

#include "store/Configuracoes.h"

#include "StoreFixture.h"
#include "app/uDMConta.h"
#include "app/uDMConta_Configuracoes.h"
#include "store/LocalStore.h"
#include "store/uCriaSQLite.h"

#include <QMap>

using namespace vendas;
using namespace vendas::teste;

namespace {

// Gives each test its own TDMConta connected to a new database in a temporary folder. Load tests
// change the settings row with Sql, call Carrega and look at the state in dm. Save tests take the
// row with Linha before and after a save and let Alteradas name the columns that differ.
class ConfiguracoesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Conecta takes no passphrase argument, so it has to be in cfg before the call.
        dm.cfg.fraseSenhaBanco = kFrase;
        QString erro;
        ASSERT_TRUE(dm.Conecta(&erro, dir.filePath(QStringLiteral("vendas.db")))) << erro.toStdString();
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test is marked as failed but
    // carries on.
    void Sql(const QString& sql)
    {
        QString erro;
        ASSERT_TRUE(dm.db.exec(sql, &erro)) << erro.toStdString();
    }
    // The whole settings row, column by column.
    QMap<QString, QVariant> Linha()
    {
        // Stays empty when the table has no row.
        QMap<QString, QVariant> m;
        Query q(dm.db, QStringLiteral("select * from configuracoes"));
        if (q.next())
            for (int i = 0; i < q.columnCount(); ++i)
                m.insert(q.columnName(i), q.value(i));
        return m;
    }
    // QMap iterates in key order, so the names come out alphabetically and expected lists must be
    // written that way. A column is listed only if its value really changed; saving the value it
    // already had does not show up.
    static QStringList Alteradas(const QMap<QString, QVariant>& antes, const QMap<QString, QVariant>& depois)
    {
        QStringList r;
        for (auto it = depois.cbegin(); it != depois.cend(); ++it)
            if (antes.value(it.key()) != it.value())
                r << it.key();
        return r;
    }
    // Uses EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a
    // value. Callers wrap the call in ASSERT_TRUE to stop on failure.
    bool Carrega(ResultadoCarga* c = nullptr)
    {
        QString erro;
        const bool ok = CarregaConfiguracoes(dm, c, &erro);
        EXPECT_TRUE(ok) << erro.toStdString();
        return ok;
    }

    // Declared before dm so that it is destroyed after it, when the database file is no longer
    // needed.
    QTemporaryDir dir;
    TDMConta dm;
};

struct CasoUsuarioAtivo {
    const char* nome;
    // Pasted into the update as raw SQL, so null here is a real NULL and not a word.
    const char* valorSql;
    int esperado;
};

class UsuarioAtivoTest : public ConfiguracoesTest, public ::testing::WithParamInterface<CasoUsuarioAtivo> { };

TEST_P(UsuarioAtivoTest, StoredActiveUserBecomesUsuarioLogin)
{
    Sql(QStringLiteral("update configuracoes set usuario_login_ativo = %1")
            .arg(QLatin1String(GetParam().valorSql)));
    // 99 is not expected by any case, so the test passes only if the load overwrites the field,
    // even with -1 for nobody.
    dm.estado.UsuarioLogin = 99;
    ASSERT_TRUE(Carrega());
    EXPECT_EQ(dm.estado.UsuarioLogin, GetParam().esperado);
}

// The name of each case becomes part of the test name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Casos, UsuarioAtivoTest,
    ::testing::Values(CasoUsuarioAtivo { "null_gives_nobody", "null", -1 },
        CasoUsuarioAtivo { "minus_one_gives_nobody", "-1", -1 },
        CasoUsuarioAtivo { "user_id_is_remembered", "12", 12 }),
    [](const auto& i) { return std::string(i.param.nome); });

struct CasoEdicao {
    const char* nome;
    // Raw SQL again, so text carries its own quotes: '' is an empty string, distinct from null.
    const char* valorSql;
    char esperado;
};

class EdicaoTest : public ConfiguracoesTest, public ::testing::WithParamInterface<CasoEdicao> { };

TEST_P(EdicaoTest, BaseDadosGivesTheEdition)
{
    Sql(QStringLiteral("update configuracoes set base_dados = %1").arg(QLatin1String(GetParam().valorSql)));
    // A letter no case expects, which proves that the load sets the edition even when it falls
    // back to N.
    dm.BASE_DADOS = u'?';
    ASSERT_TRUE(Carrega());
    EXPECT_EQ(dm.BASE_DADOS, QChar(QLatin1Char(GetParam().esperado)));
}

// Of the values tried, only capital S and F are kept. NULL, empty, unknown and lower-case letters
// all end as N.
INSTANTIATE_TEST_SUITE_P(Casos, EdicaoTest,
    ::testing::Values(CasoEdicao { "null_gives_N", "null", 'N' }, CasoEdicao { "empty_gives_N", "''", 'N' },
        CasoEdicao { "unknown_X_gives_N", "'X'", 'N' }, CasoEdicao { "lower_case_s_gives_N", "'s'", 'N' },
        CasoEdicao { "S_gives_S", "'S'", 'S' }, CasoEdicao { "F_gives_F", "'F'", 'F' }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ConfiguracoesTest, LoadFillsTheRunningStateAndReportsTheDirectoryOffline)
{
    // The values also exercise conversions: 'S' has to become true, the number 999 the text "999",
    // and the null vendedor_id a 0.
    Sql(QStringLiteral("update configuracoes set empenho_ped='S', tam_antigos='UN', cor_antigos=999,"
                       " cpf_representante='123.456.789-09', vendedor_id=null, vendedor_nome='ANA',"
                       " tipo_usuario=1, empresa=3, filial=2"));
    ResultadoCarga c;
    ASSERT_TRUE(Carrega(&c));
    EXPECT_TRUE(dm.estado.empenha);
    EXPECT_EQ(dm.estado.VAR_TAM_ANTIGOS, "UN");
    EXPECT_EQ(dm.estado.VAR_COR_ANTIGOS, "999");
    EXPECT_EQ(dm.cpf_repr, "123.456.789-09");
    EXPECT_EQ(dm.estado.AtendenteLogin, 0) << "a null attendant reads as 0";
    EXPECT_EQ(dm.estado.AtendenteNome, "ANA");
    EXPECT_EQ(dm.estado.tipo_usuario, 1);
    EXPECT_EQ(dm.Configuracao.empresa.toInt(), 3);
    // Neither of these is set by the update above, so only the length and the presence are
    // checked.
    EXPECT_EQ(dm.estado.IdDispositivo.size(), 8);
    EXPECT_FALSE(dm.estado.AppVersao.isEmpty());
    // No gateway yet: the lookup fails and the marker is shown, but the load succeeds.
    EXPECT_TRUE(c.offline);
    EXPECT_FALSE(c.erroDiretorio.isEmpty());
}

TEST_F(ConfiguracoesTest, ColumnsMissedByAMigrationKeepTheRunningValues)
{
    Sql(QStringLiteral("alter table configuracoes drop column empenho_ped"));
    Sql(QStringLiteral("alter table configuracoes drop column tam_antigos"));
    // These values must outlive the load. If a missing column were read as an empty one, empenha
    // would turn false and XX would be lost.
    dm.estado.empenha = true;
    dm.estado.VAR_TAM_ANTIGOS = QStringLiteral("XX");
    ASSERT_TRUE(Carrega());
    EXPECT_TRUE(dm.estado.empenha);
    EXPECT_EQ(dm.estado.VAR_TAM_ANTIGOS, "XX");
}

TEST_F(ConfiguracoesTest, SavingThePrintGroupChangesOnlyPrintColumnsAndUpperCasesTheUser)
{
    const auto antes = Linha();
    QString erro;
    // The fields are filled by position: ip, porta, usuario, senha. Only the user changes case,
    // from abc to ABC.
    ASSERT_TRUE(Configuracoes::SalvaImpressao(dm.db,
        { QStringLiteral("10.0.0.5"), QStringLiteral("8080"), QStringLiteral("abc"),
            QStringLiteral("s3nhA") },
        &erro))
        << erro.toStdString();
    const auto depois = Linha();
    EXPECT_EQ(Alteradas(antes, depois), (QStringList { "ip", "porta", "senha", "usuario" }));
    EXPECT_EQ(depois.value("usuario").toString(), "ABC");
    EXPECT_EQ(depois.value("senha").toString(), "s3nhA") << "the password keeps its case";
}

TEST_F(ConfiguracoesTest, SavingTheProvisioningGroupChangesOnlyProvisioningColumnsAndPhoto)
{
    const auto antes = Linha();
    QString erro;
    Configuracoes::Provisionamento p;
    // Each value has to differ from the one in a new row, or its column would be absent from the
    // list below.
    p.exibeFoto = false;
    p.empresa = QStringLiteral("12");
    p.filial = QStringLiteral("1");
    p.nome = QStringLiteral("MATRIZ");
    p.descricao = QStringLiteral("ONLINE");
    p.tipoUsuario = 1;
    ASSERT_TRUE(Configuracoes::SalvaProvisionamento(dm.db, p, &erro)) << erro.toStdString();
    const auto depois = Linha();
    EXPECT_EQ(Alteradas(antes, depois),
        (QStringList { "descricao", "empresa", "exibe_foto_produto", "filial", "nome", "tipo_usuario" }));
    EXPECT_EQ(depois.value("empresa").toInt(), 12);
}

TEST_F(ConfiguracoesTest, EmptyCompanyIsStoredAsNullSoTheDeviceCountsAsNotProvisioned)
{
    QString erro;
    Configuracoes::Provisionamento p;
    // Two blanks count as empty and must be stored as NULL, not as blank text or 0.
    p.empresa = QStringLiteral("  ");
    ASSERT_TRUE(Configuracoes::SalvaProvisionamento(dm.db, p, &erro));
    EXPECT_TRUE(Linha().value("empresa").isNull());
}

// With the row gone, the first save has to insert one and the second has to update that same row.
// The final count of 1 proves that no second row was added.
TEST_F(ConfiguracoesTest, SaveOnATableThatLostItsRowInsertsOneThatSurvivesTheNextStart)
{
    Sql(QStringLiteral("delete from configuracoes"));
    QString erro;
    Configuracoes::Provisionamento p;
    p.empresa = QStringLiteral("7");
    ASSERT_TRUE(Configuracoes::SalvaProvisionamento(dm.db, p, &erro)) << erro.toStdString();
    ASSERT_TRUE(Configuracoes::SalvaImpressao(dm.db, { "1.2.3.4", "211", "u", "s" }, &erro))
        << erro.toStdString();
    // The path is taken while dm is still connected, then dm lets go of the file before another
    // connection opens it as the next start would.
    const QString caminho = dm.db.path();
    dm.Desconecta();

    // A row without a schema version would make the next start recreate the whole database.
    Db db;
    ASSERT_TRUE(LocalStore::Conecta(db, caminho, kFrase, &erro)) << erro.toStdString();
    Query q(
        db, QStringLiteral("select count(*), max(empresa), max(ip), max(base_versao) from configuracoes"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 7);
    EXPECT_EQ(q.value(2).toString(), "1.2.3.4");
    EXPECT_EQ(q.value(3).toInt(), uCriaSQLite::VersaoAtual);
}

// Writes false and then true, so whichever value the row started with, at least one save has to
// change it. Reading into the same record shows that Le overwrites the earlier value.
TEST_F(ConfiguracoesTest, PhotoSwitchIsStoredAndReadBack)
{
    QString erro;
    ASSERT_TRUE(Configuracoes::SalvaExibeFoto(dm.db, false, &erro));
    RegistroConfiguracoes r;
    ASSERT_TRUE(Configuracoes::Le(dm.db, &r, &erro));
    EXPECT_FALSE(r.exibe_foto_produto);
    ASSERT_TRUE(Configuracoes::SalvaExibeFoto(dm.db, true, &erro));
    ASSERT_TRUE(Configuracoes::Le(dm.db, &r, &erro));
    EXPECT_TRUE(r.exibe_foto_produto);
}

} // namespace
