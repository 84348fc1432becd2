// End to end through the app's own screens against the real stack: a fresh device opens the
// provisioning screen from the login, is provisioned, logs in online ("Offline" gone), starts again
// still logged in and logs out; with the middleware out of reach the same user logs in offline with
// the password as typed and is refused with another case; a device bound to a representative
// refuses a different CPF. Screens run offscreen in this executable, so the stack starts once.

#include "PilhaTeste.h"
#include "app/uDMConta.h"
#include "app/ui/uClientPrincipal.h"
#include "pages/ui/PaginaConfig.h"
#include "pages/ui/PaginaLogin.h"
#include "pages/ui/PaginaMenu.h"
#include "remote/ui/TConfiguracao.h"
#include "ui/uComponentes.h"
#include "ui/uMensagens.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vendas::teste {
namespace {

// One offscreen application for the screens of this executable (kept until the end).
void GarantaAplicacao()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "vendas_stack_tests";
    static char* argv[] = { nome, nullptr };
    new QApplication(argc, argv);
}

// Runs the event loop until `cond` holds (the workers hand their results back through it).
bool Espera(const std::function<bool()>& cond, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A port on 127.0.0.1 where nothing listens.
int PortaFechada()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int porta = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), n) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    return porta;
}

// The app as it starts: settings, its database in `pasta`, the main screen with the
// provisioning screen wired as in the program.
class App {
public:
    App(const QString& config, const QString& pasta)
    {
        QString erro;
        ok = dm.CarregaConfiguracao(&erro, config) && dm.Conecta(&erro, pasta + "/vendas.db");
        EXPECT_TRUE(ok) << erro.toStdString();
        if (!ok)
            return;
        f = std::make_unique<TFormPrincipal>(dm);
        f->telas.Configuracao = [](TFormPrincipal& p) { return p.NovaTelaConfiguracao(); };
        ok = f->FormCreate(&erro);
        EXPECT_TRUE(ok) << erro.toStdString();
        f->show();
    }
    ~App()
    {
        if (f) {
            EXPECT_TRUE(Espera([this] { return !f->Entrando(); }));
            f->close();
        }
        f.reset();
    }
    TFormPrincipal::Pagina Pagina() const { return f->PaginaAtual(); }
    bool Offline() const { return !f->TabItemMenu->LabelOffline->isHidden(); }

    // Types the login and taps Entrar; returns once the login has ended.
    void Entra(const QString& usuario, const QString& senha)
    {
        f->TabItemLogin->EditUsuario->setText(usuario);
        f->TabItemLogin->EditSenha->setText(senha);
        f->TabItemLogin->BtnLogin->click();
        EXPECT_TRUE(Espera([this] { return !f->TimerEntrar->isActive() && !f->Entrando(); }));
    }
    TConfiguracao* Configuracao() const { return f->findChild<TConfiguracao*>(); }

    // The provisioning screen opened by the login: fills it and confirms; true when it closed.
    bool Provisiona(const QString& cnpj, const QString& cpf = QString())
    {
        if (!Espera([this] { return Configuracao() && Configuracao()->isVisible(); }, 5000))
            return false;
        TConfiguracao* t = Configuracao();
        t->EdtCnpjCpf->setText(cnpj);
        if (!cpf.isEmpty())
            t->Cpf->setText(cpf);
        t->BtnConfirmar->click();
        return Espera([this, t] { return !t->Ocupada() && !t->isVisible(); });
    }

    void Sai()
    {
        msgs.Responde(Resposta::Sim);
        f->Guarda->Arma();
        f->TabItemMenu->BtnSair->click();
    }

    MensagensRoteiro msgs;
    TDMConta dm;
    std::unique_ptr<TFormPrincipal> f;
    bool ok = false;
};

class EntradaApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Pilha::valor("MIDDLEWARE") != "sim")
            GTEST_SKIP() << "pilha sem middleware";
        GarantaAplicacao();
        config = Pilha::valor("CONFIG_APP");
    }
    // The same settings with the middleware on a port where nothing listens (the device out of
    // reach of the central host).
    QString ConfigSemServidor()
    {
        QFile f(config);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString texto = QString::fromUtf8(f.readAll());
        texto.replace(QRegularExpression(QStringLiteral("(?m)^porta_middleware=.*$")),
            QStringLiteral("porta_middleware=%1").arg(PortaFechada()));
        const QString caminho = dir.filePath("sem-servidor.ini");
        QFile s(caminho);
        EXPECT_TRUE(s.open(QIODevice::WriteOnly | QIODevice::Truncate));
        s.write(texto.toUtf8());
        return caminho;
    }

    QTemporaryDir dir;
    QString config;
};

TEST_F(EntradaApp, DispositivoNovoConfiguraEntraOnlineLembraSaiEEntraOffline)
{
    const QString pasta = dir.filePath("aparelho");
    ASSERT_TRUE(QDir().mkpath(pasta));
    {
        App a(config, pasta);
        ASSERT_TRUE(a.ok);
        EXPECT_EQ(a.Pagina(), TFormPrincipal::Login);

        // No company yet: the login opens the provisioning screen.
        a.Entra("DEMO", "DEMO123");
        ASSERT_TRUE(a.Provisiona("11222333000181")) << a.msgs.Ultimo().toStdString();
        EXPECT_EQ(a.dm.db.scalar("select empresa from configuracoes").toInt(), 1);
        EXPECT_EQ(a.dm.db.scalar("select nome from configuracoes").toString(),
            QStringLiteral("TALVORA CONFECÇÕES DEMO LTDA"));

        // The next login reads the new settings and the back office checks the user.
        a.Entra("DEMO", "DEMO123");
        ASSERT_EQ(a.Pagina(), TFormPrincipal::Menu) << a.msgs.Ultimo().toStdString();
        EXPECT_FALSE(a.Offline());
        EXPECT_EQ(a.f->TabItemMenu->LabelAtendente->text(), QStringLiteral("CARLOS ALBERTO VENDAS"));
        EXPECT_GT(a.dm.db.scalar("select usuario_login_ativo from configuracoes").toInt(), 0);
    }
    {
        // A restart stays logged in; then the logout.
        App a(config, pasta);
        ASSERT_TRUE(a.ok);
        EXPECT_EQ(a.Pagina(), TFormPrincipal::Menu);
        a.Sai();
        EXPECT_EQ(a.Pagina(), TFormPrincipal::Login);
        EXPECT_EQ(a.dm.db.scalar("select usuario_login_ativo from configuracoes").toInt(), -1);
    }
    {
        // The central host out of reach: "Offline", and the last online user logs in offline with
        // the password typed then (a user's password box is upper case; the case itself is
        // checked with the representative below).
        App a(ConfigSemServidor(), pasta);
        ASSERT_TRUE(a.ok);
        EXPECT_TRUE(a.Offline());
        EXPECT_EQ(a.Pagina(), TFormPrincipal::Login);
        a.Entra("DEMO", "DEMO124");
        EXPECT_EQ(a.Pagina(), TFormPrincipal::Login);
        EXPECT_EQ(a.msgs.Ultimo(), QStringLiteral("Usuário e/ou senha inválidos."));
        a.Entra("DEMO", "DEMO123");
        EXPECT_EQ(a.Pagina(), TFormPrincipal::Menu) << a.msgs.Ultimo().toStdString();
        // (The menu page's own probe looks at the directory's host, which is still up here.)
    }
}

TEST_F(EntradaApp, RepresentanteVinculadoRecusaOutroCpf)
{
    const QString pasta = dir.filePath("representante");
    ASSERT_TRUE(QDir().mkpath(pasta));
    App a(config, pasta);
    ASSERT_TRUE(a.ok);
    // A user field of digits only presets the screen to "Representante".
    a.Entra("12345678909", "rep123");
    ASSERT_TRUE(Espera([&a] { return a.Configuracao() != nullptr; }, 5000));
    EXPECT_EQ(a.Configuracao()->CmbBoxTipo->currentIndex(), 1);
    ASSERT_TRUE(a.Provisiona("11.222.333/0001-81", "123.456.789-09")) << a.msgs.Ultimo().toStdString();
    EXPECT_EQ(a.dm.db.scalar("select cpf_representante from configuracoes").toString(),
        QStringLiteral("123.456.789-09"));

    a.Entra("111.444.777-35", "rep123");
    EXPECT_EQ(a.Pagina(), TFormPrincipal::Login);
    EXPECT_EQ(a.msgs.Ultimo(), QStringLiteral("Dados não conferem com representante vinculado."));
    a.Entra("123.456.789-09", "rep123");
    EXPECT_EQ(a.Pagina(), TFormPrincipal::Menu) << a.msgs.Ultimo().toStdString();
    a.Sai();
}

TEST_F(EntradaApp, RepresentanteOfflineSoComASenhaComoDigitada)
{
    const QString pasta = dir.filePath("representante-offline");
    ASSERT_TRUE(QDir().mkpath(pasta));
    {
        App a(config, pasta);
        ASSERT_TRUE(a.ok);
        a.Entra("12345678909", "rep123");
        ASSERT_TRUE(a.Provisiona("11.222.333/0001-81", "123.456.789-09")) << a.msgs.Ultimo().toStdString();
        // The login page now reads "Representante": the password keeps its case.
        EXPECT_EQ(a.f->TabItemLogin->LabelUsuario->text(), QStringLiteral("Representante"));
        a.Entra("123.456.789-09", "rep123");
        ASSERT_EQ(a.Pagina(), TFormPrincipal::Menu) << a.msgs.Ultimo().toStdString();
        a.Sai();
    }
    App a(ConfigSemServidor(), pasta);
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.Offline());
    a.Entra("123.456.789-09", "REP123");
    EXPECT_EQ(a.Pagina(), TFormPrincipal::Login);
    EXPECT_EQ(a.msgs.Ultimo(), QStringLiteral("Usuário e/ou senha inválidos."));
    a.Entra("123.456.789-09", "rep123");
    EXPECT_EQ(a.Pagina(), TFormPrincipal::Menu) << a.msgs.Ultimo().toStdString();
}

} // namespace
} // namespace vendas::teste
