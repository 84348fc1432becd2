// Menu page of the main screen: the entry step (reachability, counts, a reopened order), the
// main buttons and the secondary screens they open.

#include "app/ui/uClientPrincipal.h"
#include "lookups/ui/UPesquisaPedido.h"
#include "lookups/ui/UPesquisa_Pedido_local.h"
#include "order/EstadoPedido.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaMenu.h"
#include "store/EstadoConta.h"
#include "sync/ResumoMenu.h"
#include "sync/ui/uAtualizaDados.h"
#include "ui/uComponentes.h"
#include "ui/uMensagens.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace vendas {

// Runs the menu page: entering it probes the server, refreshes the summary and moves on to the
// order page when a reopened order is waiting, while the buttons lead to the order pages or to
// secondary screens. Those screens come from the factories in telas, and several closing callbacks
// query the database again, because a dialog may have changed what is pending. Whether an order is
// in edit or reopened is asked of the local database rather than remembered here. The offline flag
// and its label are set on entry and cleared by a successful synchronisation.
void TFormPrincipal::LigaSinaisMenu()
{
    PaginaMenu* p = TabItemMenu;
    auto guardado = [this](QToolButton* b, void (TFormPrincipal::*acao)()) {
        // The button and the action are captured by value because the connection outlives this
        // function.
        connect(b, &QToolButton::clicked, this, [this, b, acao] {
            if (Guarda->Permite(b))
                (this->*acao)();
        });
    };
    guardado(p->BtnAtualizarDados, &TFormPrincipal::BtnAtualizarDadosClick);
    guardado(p->BtnIncluirCliente, &TFormPrincipal::BtnIncluirClienteClick);
    guardado(p->BtnIncluirPedido, &TFormPrincipal::BtnIncluirPedidoClick);
    guardado(p->BtnPesquisarPedido, &TFormPrincipal::BtnPesquisarPedidoClick);
    guardado(p->BtnSair, &TFormPrincipal::BtnSairClick);
    guardado(p->BtnConsultaOnline, &TFormPrincipal::BtnConsultaOnlineClick);
    guardado(p->ButtonPesqPreco, &TFormPrincipal::ButtonPesqPrecoClick);
    // This one is a QPushButton, which the helper's QToolButton parameter does not accept, so it
    // is connected directly and does not consult Guarda.
    connect(p->BtnAtualizarPedidos, &QPushButton::clicked, this, &TFormPrincipal::BtnAtualizarPedidosClick);

    // The order histories; tests may put other screens in their place.
    telas.PesquisaPedidoLocal = [](TFormPrincipal& f) -> QDialog* { return new TPesquisa_Pedido_local(f); };
    telas.ConsultaOnline = [](TFormPrincipal& f) -> QDialog* { return new TPesquisaPedido(f); };
    // Filled only when empty, so a factory installed before this call is kept; the two above are
    // overwritten and can only be replaced afterwards.
    if (!telas.AtualizaDados)
        telas.AtualizaDados = [](TFormPrincipal& f) {
            // The callback holds the form by reference, so the form has to outlive the progress
            // screen.
            return new TFormAtualizaDados(f.dm, [&f] { f.DadosSincronizados(); });
        };
}

// Every stage of a run succeeded: the device is in step with the back office.
void TFormPrincipal::DadosSincronizados()
{
    if (!marcadorOffline_)
        return;
    estado.online = 1;
    marcadorOffline_ = false;
    TabItemMenu->LabelOffline->setVisible(false);
}

void TFormPrincipal::EntraMenu()
{
    // Called directly and not through SegundoPlano, so entering the page waits for the probe's
    // answer.
    const bool alcancou = dm.servidor->testa_porta(dm, dm.HostMy, dm.PortMy, dm.TimeOut);
    estado.online = alcancou ? 1 : 0;
    marcadorOffline_ = !alcancou;
    TabItemMenu->LabelOffline->setVisible(!alcancou);
    AtualizaInformacaoMenu();

    bool reaberto = false;
    // A failed read counts as no reopened order, and the user stays on the menu.
    if (EstadoConta::TemPedidoReaberto(dm.db, &reaberto, nullptr) && reaberto)
        MudaPagina(Pedido);
}

// The menu summary: the last update, the customers and products it brought new or changed, and
// the orders, sales and payments waiting to be sent. A database that cannot answer leaves the
// defaults.
void TFormPrincipal::AtualizaInformacaoMenu()
{
    ResumoMenu r;
    if (!LeResumoMenu(dm.db, &r, nullptr)) {
        // Starting again from a fresh record drops anything the failed read left in r.
        r = ResumoMenu {};
        r.ultimaAtualizacao = QStringLiteral("Necessário atualizar os dados.");
    }
    PaginaMenu* p = TabItemMenu;
    const QString novos = QStringLiteral("Novos: ");
    const QString alterados = QStringLiteral("Alterados: ");
    p->LblUltimaAtulizacao->setText(r.ultimaAtualizacao);
    p->LblClientesNovos->setText(novos + QString::number(r.clientesNovos));
    p->LblClientesAlterados->setText(alterados + QString::number(r.clientesAlterados));
    p->LblProdutosNovos->setText(novos + QString::number(r.produtosNovos));
    p->LblProdutosAlterados->setText(alterados + QString::number(r.produtosAlterados));
    // With 3 orders waiting this label reads "Novos: 3", the one by the button reads "3" and the
    // button is shown; with 0 the button is hidden.
    p->LblNovosPedidos->setText(novos + QString::number(r.pedidosPendentes));
    QPushButton* b = p->BtnAtualizarPedidos;
    b->setProperty("pendentes", r.pedidosPendentes);
    p->LblAtualizarPedidos->setText(QString::number(r.pedidosPendentes));
    b->setVisible(r.pedidosPendentes > 0);
}

void TFormPrincipal::AtualizaContagensMenu()
{
    AtualizaInformacaoMenu();
}

// Opens the progress screen; when it closes the summary is read again and the menu's button
// works again.
bool TFormPrincipal::AbreAtualizacao()
{
    QToolButton* b = TabItemMenu->BtnAtualizarDados;
    // Disabled before the screen opens, so a second press cannot start another one meanwhile.
    b->setEnabled(false);
    const bool abriu = AbreTela(telas.AtualizaDados, [this, b](int) {
        AtualizaInformacaoMenu();
        b->setEnabled(true);
    });
    // When no screen opened there is no closing to wait for, so the button is enabled again here.
    if (!abriu)
        b->setEnabled(true);
    return abriu;
}

void TFormPrincipal::BtnAtualizarDadosClick()
{
    bool emEdicao = false;
    if (EstadoConta::TemPedidoEmEdicao(dm.db, &emEdicao, nullptr) && emEdicao) {
        Mensagens().Mensagem(QStringLiteral("Exite um pedido em edição, finalize antes de atualizar dados."));
        // Takes the new-order path on purpose: it finds the order in edit and opens its page.
        BtnIncluirPedidoClick();
        return;
    }
    AbreAtualizacao();
}

void TFormPrincipal::BtnAtualizarPedidosClick()
{
    AbreAtualizacao();
}

// Starts an order or resumes the one in edit. With no products stored it stops at a message; with
// no order in edit it clears the header and opens the customer page; otherwise it loads the header
// and customer and goes straight to the items.
void TFormPrincipal::BtnIncluirPedidoClick()
{
    PaginaCliente* c = TabItemCliente;
    c->PopBoxFormaPagto->setCurrentIndex(-1);
    estado.CodigoFormaPagto = 0;
    // The combo position and the freight code are different numbers, index 5 standing for code 9,
    // so both have to be set together.
    c->PopBoxFrete->setCurrentIndex(5); // "9 - Sem frete"
    estado.CodigoFrete = 9;

    // A failing read leaves the page as it is.
    bool semProdutos = false, emEdicao = false;
    if (!EstadoConta::ProdutosVazio(dm.db, &semProdutos, nullptr))
        return;
    if (semProdutos) {
        Mensagens().Mensagem(QStringLiteral("Necessário atualizar dados antes de incluir vendas."));
        return;
    }
    if (!EstadoConta::TemPedidoEmEdicao(dm.db, &emEdicao, nullptr))
        return;
    if (!emEdicao) {
        LimpaCabecalho();
        MudaPagina(Cliente);
        return;
    }
    CarregaCabecalho();
    QString documento, nome;
    if (!EstadoConta::ClienteDaConta(dm.db, &documento, &nome, nullptr))
        return;
    MostraClienteNosCabecalhos(documento, nome);
    // For a representative the order belongs to whoever is logged in. This follows
    // CarregaCabecalho so that the logged-in user replaces any representative loaded with the
    // header.
    const bool representante = estado.tipo_usuario == 1;
    if (representante) {
        estado.CodigoRepresentante = estado.UsuarioLogin;
        c->EdtRepresentante->setText(estado.AtendenteNome);
    }
    // Written in both cases, so a true left by an earlier representative is reset for a
    // back-office user.
    c->EdtRepresentante->setProperty("fixo", representante);
    MudaPagina(Pedido);
}

void TFormPrincipal::BtnIncluirClienteClick()
{
    // The customer being typed is put aside; it comes back unless the registration chose one.
    PaginaCliente* c = TabItemCliente;
    const int codigo = estado.CodigoCliente;
    const QString documento = c->EditClienteCPF->text();
    const QString nome = c->EditClienteNome->text();
    // -1 marks "no customer chosen"; the closing callback tests for it to learn whether the
    // registration picked one.
    estado.CodigoCliente = -1;
    c->EditClienteCPF->clear();
    c->EditClienteNome->clear();
    // Copies are captured because the callback may run after this function has returned. If
    // customer 42 was set aside and the screen closes unaccepted with the code still -1, 42 and
    // its two texts come back; an accepted screen, or one that set a code, keeps its own result.
    auto restaura = [this, c, codigo, documento, nome] {
        estado.CodigoCliente = codigo;
        c->EditClienteCPF->setText(documento);
        c->EditClienteNome->setText(nome);
    };
    const bool abriu = AbreTela(telas.IncluiCliente, [this, c, restaura](int resultado) {
        if (resultado != QDialog::Accepted && estado.CodigoCliente == -1) {
            restaura();
            c->EditClienteCPF->setFocus();
        }
    });
    if (!abriu)
        restaura();
}

void TFormPrincipal::BtnPesquisarPedidoClick()
{
    // The dialog's result is ignored: the database tells whether an order was reopened, and its
    // header is loaded before the page changes.
    AbreTela(telas.PesquisaPedidoLocal, [this](int) {
        bool reaberto = false;
        if (EstadoConta::TemPedidoReaberto(dm.db, &reaberto, nullptr) && reaberto) {
            CarregaCabecalho();
            MudaPagina(Pedido);
        }
    });
}

// Started by Timer_Efetua_PedTimer when a saved order should be shown in the history. The timer is
// stopped first, so one start opens the screen once.
void TFormPrincipal::MakeScreenShotTimer()
{
    MakeScreenShot->stop();
    // The history opens straight on the order just saved.
    QDialog* tela = CriaTela(telas.PesquisaPedidoLocal);
    if (!tela)
        return;
    // The order's id has to be on the dialog before it opens, which is why creation and opening
    // are separate steps here.
    tela->setProperty("Tag", estado.vpedido_id);
    AbreTela(tela, [this](int) {
        bool reaberto = false;
        if (EstadoConta::TemPedidoReaberto(dm.db, &reaberto, nullptr) && reaberto)
            MudaPagina(Pedido);
    });
}

// No closing callback is passed, here or for the price search, so the menu's summary is not read
// again afterwards.
void TFormPrincipal::BtnConsultaOnlineClick()
{
    AbreTela(telas.ConsultaOnline);
}

void TFormPrincipal::ButtonPesqPrecoClick()
{
    AbreTela(telas.PesquisaPreco);
}

} // namespace vendas
