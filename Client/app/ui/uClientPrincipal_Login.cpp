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
#include "store/LoginLocal.h"
#include "ui/Loading.h"
#include "ui/uComponentes.h"
#include "ui/uMensagens.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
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

void TFormPrincipal::TimerEntrarTimer()
{
    TimerEntrar->stop();
    // Whatever the outcome: the overlay goes and the carrier and freight areas follow the edition.
    const auto fim = qScopeGuard([this] {
        Aguarde->Esconde();
        const bool edicaoF = dm.BASE_DADOS == u'F';
        TabItemCliente->LayoutTranportadora->setVisible(!edicaoF);
        TabItemCliente->LayoutTipoFrete->setVisible(!edicaoF);
    });
    PaginaLogin* p = TabItemLogin;

    if (estado.UsuarioLogin == -1) {
        if (p->EditUsuario->text().isEmpty()) {
            Mensagens().Mensagem(QStringLiteral("Informe o usuário antes de efetuar login."));
            p->EditUsuario->setFocus();
            return;
        }
        if (p->EditSenha->text().isEmpty()) {
            Mensagens().Mensagem(QStringLiteral("Informe sua senha antes de efetuar login."));
            p->EditSenha->setFocus();
            return;
        }
    }

    QString erro;
    if (!CarregaConfiguracoes(&erro)) {
        MostraErroConexao(erro);
        return;
    }
    if (TabItemConfig->EdtEmpresa->text().isEmpty()) {
        if (telas.Configuracao)
            AbreTela(telas.Configuracao);
        else
            Mensagens().Mensagem(
                QStringLiteral("Este dispositivo ainda não foi configurado para uma empresa.\r\n"
                               "A configuração precisa de conexão com o servidor."));
        return;
    }

    // The remembered login.
    if (estado.UsuarioLogin != -1) {
        EntradaConcluida();
        return;
    }

    if (!LoginLocal::RepresentanteConfere(dm.cpf_repr, p->EditUsuario->text())) {
        Mensagens().Mensagem(QStringLiteral("Dados não conferem com representante vinculado."));
        p->EditUsuario->setFocus();
        p->EditUsuario->selectAll();
        return;
    }

    if (Offline()) {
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

    // Online: the back office checks the user; the password goes in upper case.
    int usuario = -1, vendedor = -1;
    QString nomeVendedor;
    const QString r = dm.servidor->GetLogin(dm, p->EditUsuario->text(), p->EditSenha->text().toUpper(),
        TabItemConfig->CmbBoxTipoUsuario->currentIndex(), &usuario, &vendedor, &nomeVendedor);
    if (r != QLatin1String("S")) {
        LoginOfflineRecusado(QStringLiteral("Usuário e/ou senha inválidos."));
        return;
    }
    LoginLocal::LoginOnline v;
    v.usuarioId = usuario;
    v.vendedorId = vendedor;
    v.vendedorNome = nomeVendedor;
    v.usuarioDigitado = p->EditUsuario->text();
    v.senhaDigitada = p->EditSenha->text();
    v.edicao = dm.BASE_DADOS;
    if (!LoginLocal::GravaLoginOnline(dm.db, v, &erro)) {
        MostraErroConexao(erro);
        return;
    }
    estado.UsuarioLogin = usuario;
    estado.AtendenteLogin = vendedor;
    estado.AtendenteNome = nomeVendedor;
    EntradaConcluida();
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
