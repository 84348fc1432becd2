// Login rules that need only the local database: representative binding, offline login, logout.

#include "store/LoginLocal.h"

#include "StoreFixture.h"
#include "store/Configuracoes.h"
#include "store/LocalStore.h"

using namespace vendas;
using namespace vendas::teste;

namespace {

// Checks who may log in on a device, using only the local database. The first table tests the rule
// that ties a device to one representative, which needs no database. The other tests follow a
// login through the configuracoes table: GravaLoginOnline stores the user, the seller, the edition
// and digests of the typed texts; EntraOffline compares new texts with those digests; GravaLogout
// clears the active user but leaves the digests. An online login must therefore have been stored
// before an offline one can be accepted.
struct CasoRepresentante {
    const char* nome;
    QString vinculado;
    QString usuario;
    bool aceito;
};

class RepresentanteTest : public ::testing::TestWithParam<CasoRepresentante> { };

TEST_P(RepresentanteTest, BoundDeviceAcceptsOnlyItsRepresentative)
{
    EXPECT_EQ(LoginLocal::RepresentanteConfere(GetParam().vinculado, GetParam().usuario), GetParam().aceito);
}

// Only digits count. 123.456.789-09 and 12345678909 are the same document, and a binding of "..-"
// has no digits and so binds nobody. On a bound device, a user name without digits cannot match
// and is refused.
INSTANTIATE_TEST_SUITE_P(Casos, RepresentanteTest,
    ::testing::Values(CasoRepresentante { "unbound_device_accepts_any_user", "", "JOAO", true },
        CasoRepresentante { "unbound_device_with_only_punctuation_accepts_any_user", "..-", "JOAO", true },
        CasoRepresentante { "same_digits_formatted_are_accepted", "123.456.789-09", "123.456.789-09", true },
        CasoRepresentante { "same_digits_unformatted_are_accepted", "123.456.789-09", "12345678909", true },
        CasoRepresentante { "other_document_is_refused", "123.456.789-09", "987.654.321-00", false },
        CasoRepresentante { "user_name_without_digits_is_refused", "12.345.678/0001-95", "ANA", false }),
    [](const auto& i) { return std::string(i.param.nome); });

class LoginLocalTest : public ::testing::Test {
protected:
    // Conecta creates the database in the new folder, so each test starts with no login stored.
    void SetUp() override
    {
        QString erro;
        ASSERT_TRUE(LocalStore::Conecta(db, dir.filePath(QStringLiteral("vendas.db")), kFrase, &erro))
            << erro.toStdString();
    }
    // Leaves the database as a successful online login would. A failed ASSERT here ends only this
    // helper, not the test that called it.
    void LoginOnlineAnterior()
    {
        LoginLocal::LoginOnline v;
        v.usuarioId = 7;
        v.vendedorId = 3;
        v.vendedorNome = QStringLiteral("ANA VENDAS");
        // The trailing space is deliberate: the offline cases type the user without it, or with a
        // space in front, and must still match.
        v.usuarioDigitado = QStringLiteral("123.456.789-09 ");
        v.senhaDigitada = QStringLiteral("Segredo1");
        v.edicao = u'F';
        QString erro;
        ASSERT_TRUE(LoginLocal::GravaLoginOnline(db, v, &erro)) << erro.toStdString();
    }
    QTemporaryDir dir;
    Db db;
};

struct CasoOffline {
    const char* nome;
    bool houveLoginOnline;
    QString usuario;
    QString senha;
    LoginLocal::Resultado esperado;
};

class OfflineTest : public LoginLocalTest, public ::testing::WithParamInterface<CasoOffline> { };

TEST_P(OfflineTest, OfflineLoginChecksTheDigestsOfTheLastOnlineLogin)
{
    if (GetParam().houveLoginOnline)
        LoginOnlineAnterior();
    int usuario = -1;
    QString erro;
    EXPECT_EQ(LoginLocal::EntraOffline(db, GetParam().usuario, GetParam().senha, &usuario, &erro),
        GetParam().esperado)
        << erro.toStdString();
    // The id is written only when the login is accepted. A refusal has to leave the caller's -1 as
    // it was.
    EXPECT_EQ(usuario, GetParam().esperado == LoginLocal::Resultado::Aceito ? 7 : -1);
}

using R = LoginLocal::Resultado;
// Spaces around the user are ignored, but the password must match exactly, including case and a
// trailing space. With no earlier login there are no digests, and empty texts must not match that
// absence.
INSTANTIATE_TEST_SUITE_P(Casos, OfflineTest,
    ::testing::Values(
        CasoOffline { "exact_user_and_password_are_accepted", true, "123.456.789-09", "Segredo1", R::Aceito },
        CasoOffline { "user_with_spaces_around_is_accepted", true, " 123.456.789-09", "Segredo1", R::Aceito },
        CasoOffline { "password_in_other_case_is_refused", true, "123.456.789-09", "SEGREDO1", R::Recusado },
        CasoOffline {
            "password_with_a_trailing_space_is_refused", true, "123.456.789-09", "Segredo1 ", R::Recusado },
        CasoOffline { "other_user_is_refused", true, "98765432100", "Segredo1", R::Recusado },
        CasoOffline { "no_earlier_online_login_refuses_everyone", false, "", "", R::Recusado },
        CasoOffline { "no_earlier_online_login_refuses_any_text", false, "ANA", "x", R::Recusado }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(LoginLocalTest, OnlineLoginIsRememberedAndLogoutForgetsIt)
{
    LoginOnlineAnterior();
    RegistroConfiguracoes r;
    QString erro;
    ASSERT_TRUE(Configuracoes::Le(db, &r, &erro));
    EXPECT_EQ(Configuracoes::UsuarioAtivo(r.usuario_login_ativo), 7);
    EXPECT_EQ(r.vendedor_id.toInt(), 3);
    EXPECT_EQ(r.vendedor_nome, "ANA VENDAS");
    EXPECT_EQ(Configuracoes::Edicao(r.base_dados), QChar(u'F'));
    // Only digests are kept, never the typed texts.
    const QVariant senha = db.scalar(QStringLiteral("select app_senha from configuracoes"));
    // The stored text has 32 characters although the typed password has 8.
    EXPECT_EQ(senha.toString().size(), 32);
    EXPECT_NE(senha.toString(), "Segredo1");

    ASSERT_TRUE(LoginLocal::GravaLogout(db, &erro)) << erro.toStdString();
    ASSERT_TRUE(Configuracoes::Le(db, &r, &erro));
    // Logout marks the absence of an active user with -1, where the login had stored 7.
    EXPECT_EQ(r.usuario_login_ativo.toInt(), -1);
    // The digests stay: the same user can still log in offline after a logout.
    int usuario = -1;
    EXPECT_EQ(LoginLocal::EntraOffline(db, "123.456.789-09", "Segredo1", &usuario, &erro), R::Aceito);
}

TEST_F(LoginLocalTest, DigestsWithoutALastUserAreRefused)
{
    LoginOnlineAnterior();
    // The digests still match the typed texts, but there is no user id left to hand back, so the
    // login cannot be accepted.
    ASSERT_TRUE(db.exec(QStringLiteral("update configuracoes set usuario_ultimo_login = null")));
    int usuario = -1;
    QString erro;
    EXPECT_EQ(LoginLocal::EntraOffline(db, "123.456.789-09", "Segredo1", &usuario, &erro), R::Recusado);
    EXPECT_EQ(usuario, -1);
}

TEST_F(LoginLocalTest, UnreadableSettingsTableIsAnErrorNotARefusal)
{
    // Renaming the table makes reading the settings fail. The caller must get Erro and a message,
    // so that a database problem is not shown as a wrong password.
    ASSERT_TRUE(db.exec(QStringLiteral("alter table configuracoes rename to outra")));
    int usuario = -1;
    QString erro;
    EXPECT_EQ(LoginLocal::EntraOffline(db, "a", "b", &usuario, &erro), R::Erro);
    EXPECT_FALSE(erro.isEmpty());
}

} // namespace
