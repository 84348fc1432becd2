// Settings page of the main screen: the settings load into the page, the technician code, the
// save of either group, the photo switch, device details and the links.

#include "app/uDMConta_Configuracoes.h"
#include "app/ui/uClientPrincipal.h"
#include "documents/ui/AcoesDocumentos.h"
#include "pages/ui/PaginaConfig.h"
#include "pages/ui/PaginaMenu.h"
#include "pages/ui/PaginaProduto.h"
#include "store/CodigoTecnico.h"
#include "store/Configuracoes.h"
#include "store/Dispositivo.h"
#include "sync/ui/EnvioSuporte.h"
#include "ui/uComponentes.h"
#include "ui/uMensagens.h"
#include "ui/uOpenViewUrl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace vendas {

// Fills the settings page from the stored record and the directory's answer, opens the
// provisioning group once a technician code matches, and saves whichever of the page's two groups
// is in use. The hidden state of LayoutConfigServidor is what decides which group the confirm
// button writes. AplicaConfiguracoes carries a finished load to the widgets, and the login's
// background load ends there as well. Confirm and back both return to the code group and load the
// settings again, so the page follows the database and not what was last typed.
void TFormPrincipal::LigaSinaisConfig()
{
    PaginaConfig* p = TabItemConfig;
    // textEdited fires for the user's typing but not for clear() or setText(), so emptying the box
    // from code never runs the check.
    connect(p->EdtSenha, &QLineEdit::textEdited, this, &TFormPrincipal::EdtSenhaTyping);
    connect(p->BtnConfigConfirmar, &QToolButton::clicked, this, &TFormPrincipal::BtnConfigConfirmarClick);
    connect(p->BtnConfigVoltar, &QToolButton::clicked, this, [this, p] {
        if (Guarda->Permite(p->BtnConfigVoltar))
            BtnConfigVoltarClick();
    });
    connect(p->ButtonSuporte, &QToolButton::clicked, this, [this, p] {
        if (Guarda->Permite(p->ButtonSuporte))
            EnvioSuporte::Inicia(dm, TabItemConfig->STATUS);
    });
    connect(p->LabelRestaura, &TRotuloClicavel::clicked, this, &TFormPrincipal::LabelRestauraClick);
    connect(p->LabelIMEI, &TRotuloClicavel::clicked, this, &TFormPrincipal::LabelIMEIClick);
    connect(p->LabelPoliticaPrivacidade, &TRotuloClicavel::clicked, this,
        &TFormPrincipal::LabelPoliticaPrivacidadeClick);
    // clicked, not toggled: AplicaConfiguracoes calls setChecked on this switch, and with toggled
    // a mere load could trigger a save.
    connect(TabItemProduto->SwitchExibeFoto, &QAbstractButton::clicked, this,
        &TFormPrincipal::SwitchExibeFotoSwitch);
}

// Loads in one blocking call and touches the page only on success. The login takes another path:
// it reads the record locally, asks the directory on a worker and then calls AplicaConfiguracoes
// itself.
bool TFormPrincipal::CarregaConfiguracoes(QString* erro)
{
    ResultadoCarga carga;
    QString e;
    if (!vendas::CarregaConfiguracoes(dm, &carga, &e)) {
        if (erro)
            *erro = e;
        return false;
    }
    AplicaConfiguracoes(carga);
    return true;
}

// Expects dm.Configuracao to be loaded already; carga adds only the directory's names and the
// offline flag.
void TFormPrincipal::AplicaConfiguracoes(const ResultadoCarga& carga)
{
    const RegistroConfiguracoes& r = dm.Configuracao;
    PaginaConfig* p = TabItemConfig;
    p->EditConfigIP->setText(r.ip);
    p->EditConfigPorta->setText(r.porta);
    p->EditConfigUsuario->setText(r.usuario);
    p->EditConfigSenha->setText(r.senha);
    TabItemProduto->SwitchExibeFoto->setChecked(r.exibe_foto_produto);
    p->SwitchConfigExibeFoto->setChecked(r.exibe_foto_produto);
    p->LabelIMEI->setText(QStringLiteral("IMEI: ") + estado.IdDispositivo);
    p->LabelAppVersion->setText(windowTitle() + u' ' + estado.AppVersao);
    // A null company has to appear as an empty box: EdtSenhaTyping and ContinuaEntrada both take
    // an empty EdtEmpresa as a device not yet provisioned.
    p->EdtEmpresa->setText(r.empresa.isNull() ? QString() : r.empresa.toString());
    p->EdtFilial->setText(r.filial.isNull() ? QString() : r.filial.toString());
    // The directory's company name and branch description, when it found the branch; the stored
    // ones otherwise. Confirming the page then stores what the directory says.
    p->EdtLocal->setText(carga.filialLida ? carga.nome : r.nome);
    p->EdtBase->setText(carga.filialLida ? carga.descricao : r.descricao);
    // Must precede AplicaTipoUsuario, which reads the type from this combo and not from the
    // record; index 1 is the representative.
    p->CmbBoxTipoUsuario->setCurrentIndex(r.tipo_usuario);

    // The login page follows the provisioned type (its labels, and the password's case).
    AplicaTipoUsuario();

    // The flag and the label change together, because DadosSincronizados returns early when the
    // flag is false and would then leave the label showing.
    marcadorOffline_ = carga.offline;
    TabItemMenu->LabelOffline->setVisible(carga.offline);
}

void TFormPrincipal::MostraGrupoCodigo()
{
    TabItemConfig->LayoutConfigSenha->show();
    TabItemConfig->LayoutConfigServidor->hide();
}

void TFormPrincipal::SpeedButtonConfigClick()
{
    MostraGrupoCodigo();
    TabItemConfig->EdtSenha->clear();
    MudaPagina(Config);
    TabItemConfig->EdtSenha->setFocus();
}

// Runs at each edit, so the provisioning group opens as soon as the text matches; a partial code
// is ignored without a message.
void TFormPrincipal::EdtSenhaTyping()
{
    PaginaConfig* p = TabItemConfig;
    EnviadoDaConfig = false;
    if (p->EdtEmpresa->text().isEmpty()) {
        // A device never provisioned: the login finds the company first.
        Mensagens().Mensagem(QStringLiteral("Antes de acessar esta configuração tente efetuar o login."));
        // EntradaConcluida reads this flag after the login and brings the user back to this page
        // instead of the menu.
        EnviadoDaConfig = true;
        MudaPagina(Login);
        return;
    }
    if (CodigoTecnico::Confere(p->EdtSenha->text(), dm.cfg.segredoTecnico)) {
        p->LayoutConfigSenha->hide();
        p->LayoutConfigServidor->show();
        p->EdtEmpresa->setFocus();
    }
}

void TFormPrincipal::BtnConfigConfirmarClick()
{
    PaginaConfig* p = TabItemConfig;
    QString erro;
    bool ok;
    // isHidden() tells whether the group itself was hidden, whatever the state of the page around
    // it.
    if (!p->LayoutConfigServidor->isHidden()) {
        Configuracoes::Provisionamento v;
        v.exibeFoto = p->SwitchConfigExibeFoto->isChecked();
        v.empresa = p->EdtEmpresa->text();
        v.filial = p->EdtFilial->text();
        v.nome = p->EdtLocal->text();
        v.descricao = p->EdtBase->text();
        // A combo with nothing selected returns -1, which is stored as type 0.
        v.tipoUsuario = qMax(0, p->CmbBoxTipoUsuario->currentIndex());
        ok = Configuracoes::SalvaProvisionamento(dm.db, v, &erro);
    } else {
        ok = Configuracoes::SalvaImpressao(dm.db,
            { p->EditConfigIP->text(), p->EditConfigPorta->text(), p->EditConfigUsuario->text(),
                p->EditConfigSenha->text() },
            &erro);
    }
    if (!ok) {
        // Nothing was written: the page keeps what was typed so the user can try again.
        Mensagens().Mensagem(QStringLiteral("Não foi possível salvar as configurações.\r\n") + erro);
        return;
    }
    MostraGrupoCodigo();
    p->EdtSenha->clear();
    MudaPagina(Login);
    // Reading back after the save also updates the login page's labels and password case when the
    // user type has changed.
    if (!CarregaConfiguracoes(&erro))
        Mensagens().Mensagem(QStringLiteral("Não foi possível ler as configurações.\r\n") + erro);
}

void TFormPrincipal::BtnConfigVoltarClick()
{
    MostraGrupoCodigo();
    TabItemConfig->EdtSenha->clear();
    QString erro;
    if (!CarregaConfiguracoes(&erro))
        Mensagens().Mensagem(QStringLiteral("Não foi possível ler as configurações.\r\n") + erro);
    MudaPagina(Login);
}

// The switch already holds its new position when clicked arrives, so that is the value saved. The
// photos are refreshed first, whatever the outcome of the save, and a failed save shows a message
// without moving the switch back.
void TFormPrincipal::SwitchExibeFotoSwitch()
{
    RecarregaFotosVisiveis();
    QString erro;
    if (!Configuracoes::SalvaExibeFoto(dm.db, TabItemProduto->SwitchExibeFoto->isChecked(), &erro))
        Mensagens().Mensagem(QStringLiteral("Não foi possível salvar a opção de fotos.\r\n") + erro);
}

void TFormPrincipal::LabelIMEIClick()
{
    Dispositivo::Descricao d;
    d.Dispositivo = estado.Dispositivo;
    d.OSNome = estado.OSNome;
    d.Plataforma = estado.Plataforma;
    d.Versao = estado.Versao;
    d.Idioma = estado.Idioma;
    Mensagens().Mensagem(Dispositivo::TextoDetalhes(d));
}

void TFormPrincipal::LabelPoliticaPrivacidadeClick()
{
    AbrePoliticaPrivacidade(dm.cfg);
}

} // namespace vendas

namespace vendas {

// The settings loaded in memory stay as they are: the restored file is read from here on.
void TFormPrincipal::LabelRestauraClick()
{
    RestauraBase(this, dm);
}

} // namespace vendas
