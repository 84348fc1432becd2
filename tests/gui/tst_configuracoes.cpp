// The settings page: the two groups, the technician code, the saves, device details and links.

#include "common/Clock.h"
#include "pages/ui/PaginaConfig.h"
#include "remote/ConexaoCentral.h"
#include "remote/MiddlewareRoteiro.h"
#include "store/CodigoTecnico.h"
#include "support/Ambiente.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// Runs the settings page inside the real main form, with the clock stopped at one moment because
// the technician code is calculated from the time and a secret. Each test builds its own Ambiente,
// prepares the database, calls Inicia and then works the widgets by click, by key or by setText.
// Results are read back from the widgets, from the configuracoes table, and from the recorders for
// messages and opened addresses. Database changes made by hand come before Inicia, so the form
// starts with them in place.
const QDateTime kAgora(QDate(2024, 6, 3), QTime(14, 20));

// Uses the same calculation and test secret the page is expected to use, at the stopped time, so
// the result matches while the clock stays at kAgora.
QString Codigo()
{
    return CodigoTecnico::Calcula(kAgora, kSegredoTeste);
}

} // namespace

// The page shows one of two groups at a time: the code box with the printing fields, or the
// provisioning fields once the code is accepted. Confirming stores the fields of the visible group
// and leaves the other group's columns as they were.
class TstConfiguracoes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Estilo::Aplica(*qApp);
        // Stopped before any form exists. With a running clock, the code typed by a test and the
        // one the page expects could belong to different moments.
        Clock::setFixed(kAgora);
    }
    void cleanupTestCase() { Clock::reset(); }

    void abreComOGrupoDoCodigo()
    {
        Ambiente a;
        a.Provisiona(12);
        a.Inicia();
        // Text left in the box before the page opens; the empty check further down shows that
        // opening the page clears it.
        a.Filho<QLineEdit>("EdtSenha")->setText(QStringLiteral("resto"));
        a.Clica("SpeedButtonConfig");
        PaginaConfig* p = a.F().TabItemConfig;
        QVERIFY(p->LayoutConfigSenha->isVisible());
        QVERIFY(!p->LayoutConfigServidor->isVisible());
        QVERIFY(p->EdtSenha->text().isEmpty());
        QVERIFY(p->EdtSenha->hasFocus());
        // The provisioning boxes are filled even while their group is hidden: 12 comes from
        // Provisiona(12).
        QCOMPARE(p->EdtEmpresa->text(), QStringLiteral("12"));
        QCOMPARE(p->LabelIMEI->text(), QStringLiteral("IMEI: ") + a.dm.estado.IdDispositivo);
        QVERIFY(p->LabelAppVersion->text().startsWith(QStringLiteral("Talvora Vendas ")));
    }

    void codigo_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("abre");
        const QString c = Codigo();
        QString errado = c;
        // Adds 1 to the sixth digit modulo 10, so 9 becomes 0. The result stays six digits long
        // and differs from the code in exactly one place.
        errado[5] = QChar(u'0' + (c[5].digitValue() + 1) % 10);
        // Seven characters that end in the valid code. If the code were 999999, a leading 9 would
        // make the first six typed characters equal to it and the group would open early, so 8 is
        // used in that case.
        QString sete = QStringLiteral("9") + c;
        if (sete.left(6) == c)
            sete = QStringLiteral("8") + c;
        QTest::newRow("code of the moment -> provisioning group") << c << true;
        QTest::newRow("five characters of it -> code group stays") << c.left(5) << false;
        QTest::newRow("seven characters -> code group stays") << sete << false;
        QTest::newRow("wrong six characters -> code group stays") << errado << false;
    }

    void codigo()
    {
        QFETCH(QString, digitado);
        QFETCH(bool, abre);
        Ambiente a;
        a.Provisiona();
        a.Inicia();
        a.Clica("SpeedButtonConfig");
        PaginaConfig* p = a.F().TabItemConfig;
        // Typed key by key with no confirming click: the sixth correct character alone has to
        // switch the groups.
        QTest::keyClicks(p->EdtSenha, digitado);
        QCOMPARE(p->LayoutConfigServidor->isVisible(), abre);
        QCOMPARE(p->LayoutConfigSenha->isVisible(), !abre);
        QCOMPARE(a.Pagina(), int(P::Config));
        if (abre)
            QVERIFY(p->EdtEmpresa->hasFocus());
        // A wrong or incomplete code is met with silence, not with a message.
        QVERIFY(a.msgs.Textos().isEmpty());
    }

    void codigoDeOutraHoraNaoAbre()
    {
        Ambiente a;
        a.Provisiona();
        a.Inicia();
        a.Clica("SpeedButtonConfig");
        // The clock says 14:20 while the code typed belongs to 15:20.
        QTest::keyClicks(
            a.F().TabItemConfig->EdtSenha, CodigoTecnico::Calcula(kAgora.addSecs(3600), kSegredoTeste));
        QVERIFY(!a.F().TabItemConfig->LayoutConfigServidor->isVisible());
    }

    void salvarComOGrupoDoCodigoGravaSoAImpressao()
    {
        Ambiente a;
        a.Provisiona(12);
        a.Inicia();
        a.Clica("SpeedButtonConfig");
        PaginaConfig* p = a.F().TabItemConfig;
        // setText fills a box whether or not its group is visible, which lets the test put values
        // into both groups before confirming.
        p->EditConfigIP->setText(QStringLiteral("10.1.1.9"));
        p->EditConfigPorta->setText(QStringLiteral("8080"));
        p->EditConfigUsuario->setText(QStringLiteral("abc"));
        p->EditConfigSenha->setText(QStringLiteral("Xy9"));
        p->EdtEmpresa->setText(QStringLiteral("99")); // hidden group: not saved
        a.Clica("BtnConfigConfirmar");
        QCOMPARE(a.Pagina(), int(P::Login));
        // The user typed as abc is stored as ABC, while the password Xy9 keeps its case.
        QCOMPARE(a.Valor(QStringLiteral("select ip || '|' || porta || '|' || usuario || '|' || senha"
                                        " from configuracoes"))
                     .toString(),
            QStringLiteral("10.1.1.9|8080|ABC|Xy9"));
        QCOMPARE(a.Valor(QStringLiteral("select empresa from configuracoes")).toInt(), 12);
        // The page shows the record again after the save.
        QCOMPARE(p->EditConfigUsuario->text(), QStringLiteral("ABC"));
        // The typed 99 is gone: the box is loaded again from the record, which still holds 12.
        QCOMPARE(p->EdtEmpresa->text(), QStringLiteral("12"));
    }

    void salvarComOGrupoDoServidorGravaSoOProvisionamento()
    {
        Ambiente a;
        a.Provisiona(12);
        a.Inicia();
        a.Clica("SpeedButtonConfig");
        PaginaConfig* p = a.F().TabItemConfig;
        p->EditConfigIP->setText(QStringLiteral("10.1.1.9")); // hidden group: not saved
        // Accepting the code hides the printing group, so the address set just before belongs to a
        // hidden group when the page is confirmed.
        QTest::keyClicks(p->EdtSenha, Codigo());
        QVERIFY(p->LayoutConfigServidor->isVisible());
        p->EdtEmpresa->setText(QStringLiteral("33"));
        p->EdtFilial->setText(QStringLiteral("2"));
        p->EdtLocal->setText(QStringLiteral("MATRIZ"));
        p->EdtBase->setText(QStringLiteral("ONLINE"));
        p->CmbBoxTipoUsuario->setCurrentIndex(1);
        p->SwitchConfigExibeFoto->setChecked(false);
        a.Clica("BtnConfigConfirmar");
        QCOMPARE(a.Pagina(), int(P::Login));
        QCOMPARE(
            a.Valor(QStringLiteral("select empresa || '|' || filial || '|' || nome || '|' || descricao || '|'"
                                   " || tipo_usuario || '|' || exibe_foto_produto || '|' || ip"
                                   " from configuracoes"))
                .toString(),
            QStringLiteral("33|2|MATRIZ|ONLINE|1|0|-"));
        // The login page is in front by now, so isVisible() would be false for both groups.
        // isHidden() reads each group's own flag and shows that the page went back to the code
        // group.
        QVERIFY(!p->LayoutConfigSenha->isHidden());
        QVERIFY(p->LayoutConfigServidor->isHidden());
        QVERIFY(p->EdtSenha->text().isEmpty());
        // The login page now speaks to a representative.
        QCOMPARE(a.Filho<QLabel>("LabelUsuario")->text(), QStringLiteral("Representante"));
    }

    void voltarDescartaOQueFoiDigitado()
    {
        Ambiente a;
        a.Provisiona();
        a.Inicia();
        a.Clica("SpeedButtonConfig");
        PaginaConfig* p = a.F().TabItemConfig;
        QTest::keyClicks(p->EdtSenha, Codigo());
        p->EditConfigIP->setText(QStringLiteral("9.9.9.9"));
        a.Clica("BtnConfigVoltar");
        QCOMPARE(a.Pagina(), int(P::Login));
        // Going back reloads the boxes from the record, whose address is still "-", so the next
        // visit does not show the abandoned text.
        QCOMPARE(p->EditConfigIP->text(), QStringLiteral("-"));
        QVERIFY(p->LayoutConfigServidor->isHidden());
        QCOMPARE(a.Valor(QStringLiteral("select ip from configuracoes")).toString(), QStringLiteral("-"));
    }

    void detalhesDoDispositivo()
    {
        Ambiente a;
        a.Inicia();
        // Goes straight to the page, without the login page's button and without provisioning.
        a.F().MudaPagina(P::Config);
        QTest::mouseClick(a.Filho<QLabel>("LabelIMEI"), Qt::LeftButton);
        QCOMPARE(a.msgs.registros.size(), 1);
        const QStringList linhas = a.msgs.Ultimo().split(u'\n');
        QCOMPARE(linhas.size(), 3);
        QCOMPARE(linhas[0], QStringLiteral("Dispositivo: ") + a.dm.estado.Dispositivo);
        // Only the start of the system line is compared; what follows the system name is left
        // free.
        QVERIFY(linhas[1].startsWith(QStringLiteral("Sistema: ") + a.dm.estado.OSNome));
        QCOMPARE(linhas[2], QStringLiteral("Idioma: ") + a.dm.estado.Idioma);
    }

    void politicaDePrivacidadeAbreONavegador()
    {
        Ambiente a;
        a.Inicia();
        a.F().MudaPagina(P::Config);
        QTest::mouseClick(a.Filho<QLabel>("LabelPoliticaPrivacidade"), Qt::LeftButton);
        // a.urls records the address that would be opened, so the test can require exactly one.
        QCOMPARE(a.urls.abertas.size(), 1);
        QCOMPARE(a.urls.abertas[0].toString(),
            QStringLiteral("http://127.0.0.1:8089/politica-privacidade/politica-privacidade-vendas.html"));
    }

    void interruptorDeFotoGravaAEscolha()
    {
        Ambiente a;
        a.Inicia();
        a.F().MudaPagina(P::Produto);
        auto* chave = a.Filho<TInterruptor>("SwitchExibeFoto");
        // On a fresh database the switch starts on, so the first click must store 0 and the second
        // 1. Each click writes at once, with no confirm button.
        QVERIFY(chave->isChecked());
        QTest::mouseClick(chave, Qt::LeftButton);
        QCOMPARE(a.Valor(QStringLiteral("select exibe_foto_produto from configuracoes")).toInt(), 0);
        QTest::mouseClick(chave, Qt::LeftButton);
        QCOMPARE(a.Valor(QStringLiteral("select exibe_foto_produto from configuracoes")).toInt(), 1);
    }

    // The directory's company name and branch description fill "Local" and "Base"; confirming
    // the page stores them.
    void nomeEDescricaoDoDiretorio()
    {
        MiddlewareRoteiro mw;
        QVERIFY(mw.ativo());
        // The row for company 12, branch 1, which is the company provisioned below. Its nome is
        // expected in "Local" and its descricao in "Base".
        mw.Padrao(Tabela(TabelaTexto({ "empresa", "filial", "descricao", "ip", "arquivo", "porta", "fiscal",
                                         "ip_local", "nome", "path_fotos", "path_fotos_local" },
            { { "12", "1", "LOJA 1", "127.0.0.1", "/dados/n.fdb", "3050", "N", "", "TALVORA CONFECÇÕES DEMO",
                "", "" } })));
        Ambiente a;
        a.dm.cfg.hostCentral = a.dm.IP_SERVIDOR = QStringLiteral("127.0.0.1");
        // The port is read from the running server, so mw has to be listening before this line.
        a.dm.cfg.portaMiddleware = mw.porta();
        a.dm.cfg.protocolo = QStringLiteral("http");
        a.dm.cfg.usuarioMiddleware = kUsuarioHttp;
        a.dm.cfg.senhaMiddleware = kSenhaHttp;
        a.dm.cfg.segredoToken = kSegredoRoteiro;
        a.dm.cfg.fraseCifra = kFraseRoteiro;
        auto servidor = std::make_unique<ServidorMiddleware>(a.dm);
        // Replaces the gateway's pause with one that returns at once. It is set before the move
        // below, after which the local pointer is empty.
        servidor->gateway.pausa = [](int) {};
        a.dm.servidor = std::move(servidor);
        a.Provisiona(12);
        // Old values differ from the directory's, so the boxes can match the expected names only
        // if the answer replaced them.
        a.Sql(QStringLiteral("update configuracoes set nome = 'NOME ANTIGO', descricao = 'ANTIGA'"));
        a.Inicia();
        QVERIFY2(!a.F().Offline(), "the directory answered");
        a.Clica("SpeedButtonConfig");
        PaginaConfig* p = a.F().TabItemConfig;
        QTest::keyClicks(p->EdtSenha, Codigo());
        QVERIFY(p->LayoutConfigServidor->isVisible());
        QCOMPARE(p->EdtLocal->text(), QStringLiteral("TALVORA CONFECÇÕES DEMO"));
        QCOMPARE(p->EdtBase->text(), QStringLiteral("LOJA 1"));
        a.Clica("BtnConfigConfirmar");
        QCOMPARE(a.Valor(QStringLiteral("select nome || '|' || descricao from configuracoes")).toString(),
            QStringLiteral("TALVORA CONFECÇÕES DEMO|LOJA 1"));
    }

    void botaoDoSuporteEmDuasLinhas()
    {
        Ambiente a;
        a.Inicia();
        QCOMPARE(a.F().TabItemConfig->ButtonSuporte->text(), QStringLiteral("Enviar Base\nSuporte"));
    }

    void marcadorOfflineSemServidor()
    {
        Ambiente a;
        a.Provisiona();
        // An earlier online login and an active user are on record, but this test sets up no
        // middleware, so the start ends offline.
        a.LoginOnlineAnterior(QStringLiteral("ANA"), QStringLiteral("S"));
        a.Sql(QStringLiteral("update configuracoes set usuario_login_ativo = 7"));
        a.Inicia();
        QVERIFY(a.F().Offline());
        QVERIFY(a.Filho<QLabel>("LabelOffline")->isVisible());
        QCOMPARE(a.dm.estado.online, 0);
    }
};

QTEST_MAIN(TstConfiguracoes)
#include "tst_configuracoes.moc"
