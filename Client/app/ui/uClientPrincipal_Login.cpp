// Login page of the main screen: the user-type labels, the login run by TimerEntrar (remembered
// user, representative binding, offline login against the stored digests, online login through
// the server), the user box check for representatives, and the logout.

#include "app/ui/uClientPrincipal.h"
#include "common/Documentos.h"
#include "common/uUtil.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaConfig.h"
#include "pages/ui/PaginaLogin.h"
#include "pages/ui/PaginaMenu.h"
#include "remote/SegundoPlano.h"
#include "remote/ui/TConfiguracao.h"
#include "store/LoginLocal.h"
#include "ui/Loading.h"
#include "ui/uComponentes.h"
#include "ui/uMensagens.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace vendas {

void TFormPrincipal::LigaSinaisLogin()
{
    connect(TabItemLogin->BtnLogin, &QPushButton::clicked, this, &TFormPrincipal::BtnLoginClick);
    connect(TabItemLogin->SpeedButtonConfig, &QToolButton::clicked, this,
        &TFormPrincipal::SpeedButtonConfigClick);
    AoSair(TabItemLogin->EditUsuario, [this] { EditUsuarioExit(); });
}

void TFormPrincipal::AplicaTipoUsuario()
{
    PaginaLogin* p = TabItemLogin;
    const bool representante = TabItemConfig->CmbBoxTipoUsuario->currentIndex() == 1;
    if (representante) {
        p->LabelUsuario->setText(QStringLiteral("Representante"));
        p->EditUsuario->setPlaceholderText(QStringLiteral("Digite o CPF ou CNPJ"));
        p->EditUsuario->setInputMethodHints(Qt::ImhDigitsOnly);
        // A representative's password keeps its case.
        if (p->EditSenha->validator()) {
            delete p->EditSenha->validator();
            p->EditSenha->setValidator(nullptr);
        }
    } else {
        p->LabelUsuario->setText(QStringLiteral("Usuário"));
        p->EditUsuario->setPlaceholderText(QStringLiteral("Digite o nome do usuário"));
        p->EditUsuario->setInputMethodHints(Qt::ImhNone);
        if (!p->EditSenha->validator())
            p->EditSenha->setValidator(new ValidadorMaiusculas(p->EditSenha));
    }
    p->EditSenha->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    p->LabelTipoUsuario->setText(
        QStringLiteral("Acesso: ") + TabItemConfig->CmbBoxTipoUsuario->currentText());
}

void TFormPrincipal::BtnLoginClick()
{
    Aguarde->Mostra();
    TimerEntrar->start();
}

void TFormPrincipal::MostraErroConexao(const QString& erro)
{
    Mensagens().Mensagem(
        QStringLiteral("Erro ao conectar no Servidor.") + QStringLiteral("\r\n") + uUtil::oculta_url(erro));
}

// A refused login: the message, then the password box focused with its text selected.
bool TFormPrincipal::LoginOfflineRecusado(const QString& motivo)
{
    Mensagens().Mensagem(motivo);
    TabItemLogin->EditSenha->setFocus();
    TabItemLogin->EditSenha->selectAll();
    return false;
}

void TFormPrincipal::EntradaConcluida()
{
    TabItemMenu->LabelAtendente->setText(estado.AtendenteNome);
    if (EnviadoDaConfig) {
        EnviadoDaConfig = false;
        MudaPagina(Config);
    } else {
        MudaPagina(Menu);
    }
}

void TFormPrincipal::FimEntrada()
{
    // Whatever the outcome: the overlay goes and the carrier and freight areas follow the edition.
    entrando_ = false;
    Aguarde->Esconde();
    const bool edicaoF = dm.BASE_DADOS == u'F';
    TabItemCliente->LayoutTranportadora->setVisible(!edicaoF);
    TabItemCliente->LayoutTipoFrete->setVisible(!edicaoF);
}

void TFormPrincipal::TimerEntrarTimer()
{
    TimerEntrar->stop();
    if (entrando_)
        return; // the login already running ends with its own overlay
    PaginaLogin* p = TabItemLogin;

    if (estado.UsuarioLogin == -1) {
        if (p->EditUsuario->text().isEmpty()) {
            FimEntrada();
            Mensagens().Mensagem(QStringLiteral("Informe o usuário antes de efetuar login."));
            p->EditUsuario->setFocus();
            return;
        }
        if (p->EditSenha->text().isEmpty()) {
            FimEntrada();
            Mensagens().Mensagem(QStringLiteral("Informe sua senha antes de efetuar login."));
            p->EditSenha->setFocus();
            return;
        }
    }

    // The settings load: the record here, the central directory on a worker (the network may
    // take its time; the overlay keeps turning).
    QString erro;
    if (!CarregaConfiguracoesLocal(dm, &erro)) {
        FimEntrada();
        MostraErroConexao(erro);
        return;
    }
    entrando_ = true;
    Aguarde->Mostra();
    TDMConta* d = &dm;
    const QVariant empresa = dm.Configuracao.empresa;
    const QVariant filial = dm.Configuracao.filial;
    SegundoPlano<ResultadoCarga>(
        dm.Trabalhos(), this, [d, empresa, filial] { return ConsultaDiretorio(*d, empresa, filial); },
        [this](ResultadoCarga carga) {
            AplicaConfiguracoes(carga);
            ContinuaEntrada();
        });
}

void TFormPrincipal::ContinuaEntrada()
{
    entrando_ = true;
    PaginaLogin* p = TabItemLogin;
    if (TabItemConfig->EdtEmpresa->text().isEmpty()) {
        FimEntrada();
        if (telas.Configuracao)
            AbreTela(telas.Configuracao, [this](int resultado) {
                // Provisioned: the login page shows the type at once (its label, and whether the
                // password keeps its case) for the login that follows.
                QString e;
                if (resultado == QDialog::Accepted && CarregaConfiguracoesLocal(dm, &e)) {
                    TabItemConfig->CmbBoxTipoUsuario->setCurrentIndex(dm.Configuracao.tipo_usuario);
                    AplicaTipoUsuario();
                }
            });
        else
            Mensagens().Mensagem(
                QStringLiteral("Este dispositivo ainda não foi configurado para uma empresa.\r\n"
                               "A configuração precisa de conexão com o servidor."));
        return;
    }

    // The remembered login.
    if (estado.UsuarioLogin != -1) {
        FimEntrada();
        EntradaConcluida();
        return;
    }

    if (!LoginLocal::RepresentanteConfere(dm.cpf_repr, p->EditUsuario->text())) {
        FimEntrada();
        Mensagens().Mensagem(QStringLiteral("Dados não conferem com representante vinculado."));
        p->EditUsuario->setFocus();
        p->EditUsuario->selectAll();
        return;
    }

    QString erro;
    if (Offline()) {
        FimEntrada();
        int usuario = -1;
        switch (
            LoginLocal::EntraOffline(dm.db, p->EditUsuario->text(), p->EditSenha->text(), &usuario, &erro)) {
        case LoginLocal::Resultado::Aceito:
            estado.UsuarioLogin = usuario;
            EntradaConcluida();
            return;
        case LoginLocal::Resultado::Recusado:
            LoginOfflineRecusado(QStringLiteral("Usuário e/ou senha inválidos."));
            return;
        case LoginLocal::Resultado::Erro:
            LoginOfflineRecusado(
                QStringLiteral("Não foi possível conferir o acesso neste aparelho.\r\n") + erro);
            return;
        }
        return;
    }

    // Online: the back office checks the user (on a worker); the password goes in upper case.
    struct Resposta {
        QString r, nomeVendedor;
        int usuario = -1, vendedor = -1;
    };
    const QString usuarioDigitado = p->EditUsuario->text();
    const QString senhaDigitada = p->EditSenha->text();
    const int tipo = TabItemConfig->CmbBoxTipoUsuario->currentIndex();
    TDMConta* d = &dm;
    SegundoPlano<Resposta>(
        dm.Trabalhos(), this,
        [d, usuarioDigitado, senhaDigitada, tipo] {
            Resposta x;
            x.r = d->servidor->GetLogin(
                *d, usuarioDigitado, senhaDigitada.toUpper(), tipo, &x.usuario, &x.vendedor, &x.nomeVendedor);
            return x;
        },
        [this, usuarioDigitado, senhaDigitada](Resposta x) {
            FimEntrada();
            if (x.r != QLatin1String("S")) {
                LoginOfflineRecusado(QStringLiteral("Usuário e/ou senha inválidos."));
                return;
            }
            LoginLocal::LoginOnline v;
            v.usuarioId = x.usuario;
            v.vendedorId = x.vendedor;
            v.vendedorNome = x.nomeVendedor;
            v.usuarioDigitado = usuarioDigitado;
            v.senhaDigitada = senhaDigitada;
            v.edicao = dm.BASE_DADOS;
            QString e;
            if (!LoginLocal::GravaLoginOnline(dm.db, v, &e)) {
                MostraErroConexao(e);
                return;
            }
            estado.UsuarioLogin = x.usuario;
            estado.AtendenteLogin = x.vendedor;
            estado.AtendenteNome = x.nomeVendedor;
            EntradaConcluida();
        });
}

QDialog* TFormPrincipal::NovaTelaConfiguracao()
{
    return new TConfiguracao(dm, TabItemLogin->EditUsuario->text(), TabItemLogin->EditSenha->text(),
        QStringLiteral("IMEI: ") + estado.IdDispositivo, windowTitle() + u' ' + estado.AppVersao);
}

void TFormPrincipal::EditUsuarioExit()
{
    if (validandoUsuario_ || TabItemConfig->CmbBoxTipoUsuario->currentIndex() != 1)
        return;
    QLineEdit* e = TabItemLogin->EditUsuario;
    QString texto = e->text();
    if (ValidaCNPJ_CPF(texto)) {
        e->setText(texto);
        return;
    }
    // The message and the return of the focus wait until the focus change that got us here is
    // over; done inside it, the box would lose the focus and its selection again.
    validandoUsuario_ = true;
    QTimer::singleShot(0, this, [this, e] {
        Mensagens().Mensagem(QStringLiteral("CPF digitado inválido"));
        e->setFocus();
        e->selectAll();
        validandoUsuario_ = false;
    });
}

void TFormPrincipal::BtnSairClick()
{
    if (!Mensagens().SimNao(QStringLiteral("Deseja efetuar logout?")))
        return;
    dm.servidor->desconecta();
    MudaPagina(Login);
    estado.UsuarioLogin = -1;
    estado.AtendenteLogin = -1;
    // The next person to use the device types their own password.
    TabItemLogin->EditSenha->clear();
    QString erro;
    if (!LoginLocal::GravaLogout(dm.db, &erro))
        Mensagens().Mensagem(QStringLiteral("Não foi possível registrar a saída.\r\n") + erro);
}

} // namespace vendas
