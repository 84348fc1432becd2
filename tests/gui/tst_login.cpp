// The login page: offline login against the stored digests, the representative binding, the
// remembered user, logout, the representative's document check, and the online path through a
// server that answers.

#include "app/uDMConta_Servidor.h"
#include "common/uCriptografia.h"
#include "support/Ambiente.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <condition_variable>
#include <mutex>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// Both numbers carry correct check digits, so a refusal of kOutroCpf comes from the representative
// binding and not from the document check.
const QString kCpf = QStringLiteral("111.444.777-35");
const QString kOutroCpf = QStringLiteral("123.456.789-09");

// A back office that answers: the directory lookup works and the login is checked against one
// user and password.
class ServidorQueResponde : public ServidorCentral {
public:
    // Both data fetches return a null string without touching their arguments; the tests that use
    // this server look only at the probe, the login and the disconnect.
    QString BuscarDadosMySQL(TDMConta&) override { return {}; }
    QString BuscarDadosFirebird(TDMConta&, const QVariant&, const QVariant&) override { return {}; }
    bool testa_porta(TDMConta&, const QString&, const QString&, int) override { return true; }
    QString GetLogin(TDMConta&, const QString& usuario, const QString& senha, int tipo, int* usuarioLogin,
        int* vendedorId, QString* vendedorNome) override
    {
        // Recorded before the credentials are checked, so a refused attempt leaves its password
        // here too. It holds the text exactly as the client sent it, which lets a test see the
        // case conversion done on the page.
        senhaRecebida = senha;
        // The comparison is case-sensitive: "segredo" would get "N". A refusal returns before the
        // three output pointers are written, so the caller's values stay as they were.
        if (usuario != QLatin1String("JOAO") || senha != QLatin1String("SEGREDO") || tipo != 0)
            return QStringLiteral("N");
        *usuarioLogin = 21;
        *vendedorId = 4;
        *vendedorNome = QStringLiteral("JOAO VENDEDOR");
        return QStringLiteral("S");
    }
    void desconecta() override { ++desconexoes; }
    QString senhaRecebida;
    int desconexoes = 0;
};

// The same back office, whose login answer (or reachability probe) waits until the test lets it
// go (a slow network).
class ServidorLento : public ServidorQueResponde {
public:
    // Chooses which single call blocks: true holds the port probe and lets the login through,
    // false holds the login and lets the probe through.
    explicit ServidorLento(bool sondaLenta = false)
        : sondaLenta_(sondaLenta)
    {
    }
    QString GetLogin(TDMConta& dm, const QString& usuario, const QString& senha, int tipo, int* usuarioLogin,
        int* vendedorId, QString* vendedorNome) override
    {
        // Waits before delegating, so neither the recorded password nor the output values change
        // until the test releases the call.
        if (!sondaLenta_)
            Espera();
        return ServidorQueResponde::GetLogin(
            dm, usuario, senha, tipo, usuarioLogin, vendedorId, vendedorNome);
    }
    bool testa_porta(TDMConta& dm, const QString& host, const QString& porta, int tempo) override
    {
        if (sondaLenta_)
            Espera();
        return ServidorQueResponde::testa_porta(dm, host, porta, tempo);
    }
    // Blocks the calling thread until Solta has run. The predicate covers spurious wake-ups, and
    // also a release that came first: with solto_ already true the wait returns at once.
    void Espera()
    {
        std::unique_lock l(m_);
        cv_.wait(l, [this] { return solto_; });
    }
    // Opens the gate for good, as nothing sets solto_ back to false. Calling it again is harmless,
    // which the tests rely on: they call it in the body and once more from a scope guard.
    void Solta()
    {
        {
            // The flag changes under the mutex so that a waiter cannot miss it between testing the
            // predicate and going to sleep. The inner block frees the mutex before the
            // notification, so a woken thread can take it straight away.
            std::lock_guard l(m_);
            solto_ = true;
        }
        cv_.notify_all();
    }

private:
    const bool sondaLenta_;
    std::mutex m_;
    std::condition_variable cv_;
    bool solto_ = false;
};

// Runs one whole login through the widgets. The fields are cleared first because some tests log in
// twice on the same window, and the text is typed key by key so that the page's own input handling
// applies, such as upper-casing.
void Entra(Ambiente& a, const QString& usuario, const QString& senha)
{
    a.Filho<QLineEdit>("EditUsuario")->clear();
    QTest::keyClicks(a.Filho<QLineEdit>("EditUsuario"), usuario);
    a.Filho<QLineEdit>("EditSenha")->clear();
    QTest::keyClicks(a.Filho<QLineEdit>("EditSenha"), senha);
    a.Clica("BtnLogin");
    // Waits for both the timer and the running login, so that an attempt still pending on
    // TimerEntrar does not pass for a finished one. A timeout marks the test as failed but returns
    // only from this helper; the calling test goes on to its next line.
    QTRY_VERIFY(!a.F().TimerEntrar->isActive() && !a.F().Entrando());
}

} // namespace

// Each test builds its own Ambiente, so no login or database state passes from one to the next.
// Setup that start-up has to see, such as a replacement server, a stored login or a remembered
// user, goes in before Inicia.
class TstLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Estilo::Aplica(*qApp); }

    // Each row streams its values in the order of the columns: user type, bound document, earlier
    // online user and password, typed user and password, expected page, expected message. An empty
    // message means that no message may appear at all.
    void offline_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("vinculado");
        QTest::addColumn<QString>("usuarioOnline"); // empty: nobody ever logged in online
        QTest::addColumn<QString>("senhaOnline");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("mensagem");
        const QString invalido = QStringLiteral("Usuário e/ou senha inválidos.");
        QTest::newRow("empty user -> asks for the user")
            << 0 << ""
            << "ANA"
            << "S1"
            << ""
            << "x" << int(P::Login) << "Informe o usuário antes de efetuar login.";
        QTest::newRow("empty password -> asks for the password")
            << 0 << ""
            << "ANA"
            << "S1"
            << "ANA"
            << "" << int(P::Login) << "Informe sua senha antes de efetuar login.";
        // Typed in lower case against a login stored in upper case: for type 0 "ana" and "segredo"
        // must match "ANA" and "SEGREDO".
        QTest::newRow("user type with the last online login -> Menu") << 0 << ""
                                                                      << "ANA"
                                                                      << "SEGREDO"
                                                                      << "ana"
                                                                      << "segredo" << int(P::Menu) << "";
        QTest::newRow("representative with exact password -> Menu")
            << 1 << kCpf << kCpf << "Segredo1" << kCpf << "Segredo1" << int(P::Menu) << "";
        // Differs from the row above only in the first letter of the typed password, which shows
        // that type 1 passwords keep their case.
        QTest::newRow("representative with password in other case -> refused")
            << 1 << kCpf << kCpf << "Segredo1" << kCpf << "segredo1" << int(P::Login) << invalido;
        // The typed user and password match the stored online login, so the binding to kCpf is the
        // only reason left to refuse.
        QTest::newRow("representative other than the bound one -> refused")
            << 1 << kCpf << kOutroCpf << "Segredo1" << kOutroCpf << "Segredo1" << int(P::Login)
            << "Dados não conferem com representante vinculado.";
        // The password is the right one and only the user differs, so a matching password alone
        // must not let anyone in.
        QTest::newRow("unbound device, other user -> refused") << 0 << ""
                                                               << "ANA"
                                                               << "SEGREDO"
                                                               << "BIA"
                                                               << "SEGREDO" << int(P::Login) << invalido;
        QTest::newRow("no earlier online login -> refused") << 0 << ""
                                                            << ""
                                                            << ""
                                                            << "ANA"
                                                            << "SEGREDO" << int(P::Login) << invalido;
    }

    void offline()
    {
        QFETCH(int, tipo);
        QFETCH(QString, vinculado);
        QFETCH(QString, usuarioOnline);
        QFETCH(QString, senhaOnline);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(int, pagina);
        QFETCH(QString, mensagem);
        Ambiente a;
        a.Provisiona(1, tipo, vinculado);
        // Without an earlier online login no credentials are stored, and the offline login has
        // nothing to match against.
        if (!usuarioOnline.isEmpty())
            a.LoginOnlineAnterior(usuarioOnline, senhaOnline);
        a.Inicia();
        // No server is installed here, so the login must take the offline path; this stops the
        // test early if that ever changes.
        QVERIFY(a.F().Offline());
        Entra(a, usuario, senha);
        QCOMPARE(a.Pagina(), pagina);
        // Compares the whole list, so an extra message fails the row just as a missing one does.
        QCOMPARE(a.msgs.Textos(), mensagem.isEmpty() ? QStringList() : QStringList { mensagem });
        QVERIFY(!a.Filho<QWidget>("Aguarde")->isVisible());
        // The id 7 and the name ANA VENDAS are expected in every row that reaches the menu, the
        // CPF one included: they come from the provisioned data and not from the typed text.
        if (pagina == P::Menu) {
            QCOMPARE(a.dm.estado.UsuarioLogin, 7);
            QCOMPARE(a.Filho<QLabel>("LabelAtendente")->text(), QStringLiteral("ANA VENDAS"));
            // An offline login is not remembered across restarts.
            QCOMPARE(a.Valor(QStringLiteral("select usuario_login_ativo from configuracoes")).toInt(), -1);
        } else {
            // A refused login must leave the state at -1, the value that stands for nobody logged
            // in.
            QCOMPARE(a.dm.estado.UsuarioLogin, -1);
        }
    }

    // Types the same "abC" into two windows that differ only in the user type given to Provisiona:
    // type 0 shows "ABC" and type 1 keeps "abC". The label and the placeholder follow the type as
    // well.
    void senhaDoUsuarioEmMaiusculasDoRepresentanteComoDigitada()
    {
        Ambiente a;
        a.Provisiona(1, 0);
        a.Inicia();
        QTest::keyClicks(a.Filho<QLineEdit>("EditSenha"), QStringLiteral("abC"));
        QCOMPARE(a.Filho<QLineEdit>("EditSenha")->text(), QStringLiteral("ABC"));
        QCOMPARE(a.Filho<QLabel>("LabelUsuario")->text(), QStringLiteral("Usuário"));
        QCOMPARE(
            a.Filho<QLineEdit>("EditUsuario")->placeholderText(), QStringLiteral("Digite o nome do usuário"));

        Ambiente r;
        r.Provisiona(1, 1);
        r.Inicia();
        QTest::keyClicks(r.Filho<QLineEdit>("EditSenha"), QStringLiteral("abC"));
        QCOMPARE(r.Filho<QLineEdit>("EditSenha")->text(), QStringLiteral("abC"));
        QCOMPARE(r.Filho<QLabel>("LabelUsuario")->text(), QStringLiteral("Representante"));
        QCOMPARE(
            r.Filho<QLineEdit>("EditUsuario")->placeholderText(), QStringLiteral("Digite o CPF ou CNPJ"));
    }

    // The column fica is the text expected in the field after it loses focus: formatted when the
    // document is valid, otherwise exactly what was typed.
    void documentoDoRepresentanteAoSair_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("fica");
        QTest::addColumn<bool>("invalido");
        QTest::newRow("valid CPF digits -> written formatted") << "11144477735" << kCpf << false;
        // The first nine digits are those of kCpf, but the check digits are 00 instead of 35.
        QTest::newRow("wrong check digits -> message and focus back") << "11144477700"
                                                                      << "11144477700" << true;
        QTest::newRow("too few digits -> message and focus back") << "123"
                                                                  << "123" << true;
    }

    void documentoDoRepresentanteAoSair()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, fica);
        QFETCH(bool, invalido);
        Ambiente a;
        a.Provisiona(1, 1);
        a.Inicia();
        auto* usuario = a.Filho<QLineEdit>("EditUsuario");
        usuario->setFocus();
        QTest::keyClicks(usuario, digitado);
        // Moving the focus to the password field is what sets off the document check; no login is
        // attempted.
        a.Filho<QLineEdit>("EditSenha")->setFocus();
        if (invalido) {
            // Polled because the message and the return of focus may arrive only after further
            // events are processed.
            QTRY_COMPARE(a.msgs.Textos(), QStringList { QStringLiteral("CPF digitado inválido") });
            QTRY_VERIFY(usuario->hasFocus());
            // The whole text must be selected, so that the next key typed replaces the wrong
            // document.
            QCOMPARE(usuario->selectedText(), usuario->text());
            QCOMPARE(usuario->text(), fica);
        } else {
            // An absence cannot be polled for, so the event loop runs for a short while first,
            // giving a late message or focus change the chance to show up and fail the checks
            // below.
            QTest::qWait(20);
            QCOMPARE(usuario->text(), fica);
            QVERIFY(a.msgs.Textos().isEmpty());
            QVERIFY(!usuario->hasFocus());
        }
    }

    void usuarioLembradoEntraAoIniciarESaiComLogout()
    {
        Ambiente a;
        a.Provisiona();
        a.LoginOnlineAnterior(QStringLiteral("ANA"), QStringLiteral("S"));
        // Written before Inicia, since start-up reads it: with a stored id of 7 the window opens
        // on the menu without any typing.
        a.Sql(QStringLiteral("update configuracoes set usuario_login_ativo = 7"));
        a.Inicia();
        QCOMPARE(a.Pagina(), int(P::Menu));
        QCOMPARE(a.Filho<QLabel>("LabelAtendente")->text(), QStringLiteral("ANA VENDAS"));
        QCOMPARE(a.dm.estado.UsuarioLogin, 7);
        QCOMPARE(a.dm.estado.AtendenteLogin, 3);

        // The answer is queued before the click because logout asks a yes/no question while the
        // click is being handled.
        a.msgs.Responde(Resposta::Sim);
        a.Clica("BtnSair");
        QCOMPARE(a.Pagina(), int(P::Login));
        QCOMPARE(a.msgs.registros.last().botoes, Botoes::SimNao);
        QCOMPARE(a.dm.estado.UsuarioLogin, -1);
        QCOMPARE(a.dm.estado.AtendenteLogin, -1);
        // The stored id must be cleared along with the one in memory; otherwise the next start
        // would log the same user in again.
        QCOMPARE(a.Valor(QStringLiteral("select usuario_login_ativo from configuracoes")).toInt(), -1);
    }

    // Provisiona is deliberately not called, so the device has no company when the login is tried.
    void dispositivoSemEmpresaNaoEntra()
    {
        Ambiente a;
        a.Inicia();
        Entra(a, QStringLiteral("ANA"), QStringLiteral("X"));
        QCOMPARE(a.Pagina(), int(P::Login));
        QCOMPARE(a.msgs.registros.size(), 1);
        QVERIFY(a.msgs.Ultimo().startsWith(QStringLiteral("Este dispositivo ainda não foi configurado")));

        // Once the provisioning screen exists, the login opens it instead.
        int aberturas = 0;
        a.F().telas.Configuracao = [&aberturas](TFormPrincipal& f) {
            ++aberturas;
            return TelaQueFecha(&f, QDialog::Rejected);
        };
        Entra(a, QStringLiteral("ANA"), QStringLiteral("X"));
        QCOMPARE(aberturas, 1);
        // Still the one message from the first attempt: with a screen to open, the second attempt
        // shows none.
        QCOMPARE(a.msgs.registros.size(), 1);
    }

    void configuracaoEnviaParaOLoginEVoltaDepois()
    {
        Ambiente a;
        a.Inicia();
        a.Clica("SpeedButtonConfig");
        // A single key is enough to leave for the login page here, with no confirming click.
        QTest::keyClicks(a.Filho<QLineEdit>("EdtSenha"), QStringLiteral("1"));
        QCOMPARE(a.Pagina(), int(P::Login));
        // This flag carries the request across the login: it is why the login below ends on
        // Config, where a plain one ends on Menu.
        QVERIFY(a.F().EnviadoDaConfig);
        // The company gets provisioned meanwhile (by the server); the next login returns to the settings.
        a.Provisiona();
        a.LoginOnlineAnterior(QStringLiteral("ANA"), QStringLiteral("SEGREDO"));
        Entra(a, QStringLiteral("ANA"), QStringLiteral("SEGREDO"));
        QCOMPARE(a.Pagina(), int(P::Config));
    }

    void loginOnlineGuardaOsDigestsELembraOUsuario()
    {
        Ambiente a;
        auto* servidor = new ServidorQueResponde;
        // The environment takes ownership; the raw pointer is kept only to inspect the server and
        // is valid while a lives. It is installed before Inicia so that start-up already finds a
        // server that answers.
        a.dm.servidor.reset(servidor);
        a.Provisiona();
        a.Inicia();
        QVERIFY(!a.F().Offline());
        Entra(a, QStringLiteral("JOAO"), QStringLiteral("bad"));
        QCOMPARE(a.Pagina(), int(P::Login));
        QCOMPARE(a.msgs.Textos(), QStringList { QStringLiteral("Usuário e/ou senha inválidos.") });

        Entra(a, QStringLiteral("joao"), QStringLiteral("segredo"));
        // Typed as "segredo" and received as "SEGREDO": the upper-casing happens before the
        // password reaches the server.
        QCOMPARE(servidor->senhaRecebida, QStringLiteral("SEGREDO"));
        QCOMPARE(a.Pagina(), int(P::Menu));
        QCOMPARE(a.Filho<QLabel>("LabelAtendente")->text(), QStringLiteral("JOAO VENDEDOR"));
        // Reads the table itself, because the remembered user and the digests must outlive the
        // running program.
        Query q(a.dm.db,
            QStringLiteral("select usuario_login_ativo, vendedor_id, vendedor_nome, app_usuario, app_senha,"
                           " usuario_ultimo_login, base_dados from configuracoes"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 21);
        QCOMPARE(q.value(1).toInt(), 4);
        QCOMPARE(q.value(2).toString(), QStringLiteral("JOAO VENDEDOR"));
        // The digests are taken from the upper-case text, the same form the page gives to what is
        // typed, so a later offline login can match them.
        QCOMPARE(q.value(3).toString(), uCriptografia::MD5(QStringLiteral("JOAO")));
        QCOMPARE(q.value(4).toString(), uCriptografia::MD5(QStringLiteral("SEGREDO")));
        // The same id 21 is stored twice: as the active user, which logout resets to -1, and as
        // the last one to log in.
        QCOMPARE(q.value(5).toInt(), 21);
        QCOMPARE(q.value(6).toString(), QStringLiteral("N"));

        a.msgs.Responde(Resposta::Sim);
        a.Clica("BtnSair");
        // Logging out must disconnect from the server exactly once.
        QCOMPARE(servidor->desconexoes, 1);
    }

    void loginOnlineEsperaOServidorSemTravarATela()
    {
        Ambiente a;
        auto* servidor = new ServidorLento;
        a.dm.servidor.reset(servidor);
        // Declared after a, so it is destroyed first: the gate opens before the environment is
        // torn down, even when a failed check returns early and a login is still blocked in
        // Espera.
        const auto solta = qScopeGuard([servidor] { servidor->Solta(); }); // never left waiting
        a.Provisiona();
        a.Inicia();
        // Entra cannot be used here: it waits for the login to finish, and this one cannot finish
        // until Solta is called.
        QTest::keyClicks(a.Filho<QLineEdit>("EditUsuario"), QStringLiteral("JOAO"));
        QTest::keyClicks(a.Filho<QLineEdit>("EditSenha"), QStringLiteral("SEGREDO"));
        a.Clica("BtnLogin");
        QTRY_VERIFY(a.F().Entrando());
        // The back office has not answered: the screen thread keeps running its events, the
        // overlay is up and nothing has moved yet.
        int voltas = 0;
        // A zero timer fires only when the event loop runs, so voltas reaching 1 proves that the
        // screen thread is not the one blocked in GetLogin.
        QTimer::singleShot(0, [&voltas] { ++voltas; });
        QTRY_COMPARE(voltas, 1);
        QVERIFY(a.Filho<QWidget>("Aguarde")->isVisible());
        QCOMPARE(a.Pagina(), int(P::Login));

        servidor->Solta();
        QTRY_VERIFY(!a.F().Entrando());
        QCOMPARE(a.Pagina(), int(P::Menu));
        QVERIFY(!a.Filho<QWidget>("Aguarde")->isVisible());
        QVERIFY(a.msgs.registros.isEmpty());
    }

    // The start-up reachability probe waits on the network: the app opens on the login page
    // meanwhile, the screen thread runs, and the answer arrives when it comes.
    void inicioNaoEsperaASondaDoServidor()
    {
        Ambiente a;
        // With true the probe blocks instead of the login, so the wait falls in the start-up.
        auto* servidor = new ServidorLento(true);
        a.dm.servidor.reset(servidor);
        const auto solta = qScopeGuard([servidor] { servidor->Solta(); });
        a.Provisiona();
        // Inicia has to return while the probe is still held; if it waited for the answer, the
        // test would hang here, before reaching Solta.
        a.Inicia();
        QCOMPARE(a.Pagina(), int(P::Login));
        int voltas = 0;
        QTimer::singleShot(0, [&voltas] { ++voltas; });
        QTRY_COMPARE(voltas, 1);
        // Until the probe answers the app must count as offline; the flag turns true only after
        // the release below.
        QVERIFY(!a.F().estado.CONEXAO_ONLINE);
        servidor->Solta();
        QTRY_VERIFY(a.F().estado.CONEXAO_ONLINE);
    }
};

// Generates main with the application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in this .cpp, and its meta-object code needs the full
// class definition.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
