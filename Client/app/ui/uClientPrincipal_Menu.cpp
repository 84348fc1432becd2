// Menu page of the main screen: the entry step (reachability, counts, a reopened order), the
// main buttons and the secondary screens they open.

#include "app/ui/uClientPrincipal.h"
#include "order/EstadoPedido.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaMenu.h"
#include "screens/ui/UPesquisaPedido.h"
#include "screens/ui/UPesquisa_Pedido_local.h"
#include "store/EstadoConta.h"
#include "ui/uComponentes.h"
#include "ui/uMensagens.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace vendas {

void TFormPrincipal::LigaSinaisMenu()
{
    PaginaMenu* p = TabItemMenu;
    auto guardado = [this](QToolButton* b, void (TFormPrincipal::*acao)()) {
        connect(b, &QToolButton::clicked, this, [this, acao] {
            if (Guarda->Permite())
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
    connect(p->BtnAtualizarPedidos, &QPushButton::clicked, this, &TFormPrincipal::BtnAtualizarPedidosClick);

    // The order histories; tests may put other screens in their place.
    telas.PesquisaPedidoLocal = [](TFormPrincipal& f) -> QDialog* { return new TPesquisa_Pedido_local(f); };
    telas.ConsultaOnline = [](TFormPrincipal& f) -> QDialog* { return new TPesquisaPedido(f); };
}

void TFormPrincipal::EntraMenu()
{
    const bool alcancou = dm.servidor->testa_porta(dm, dm.HostMy, dm.PortMy, dm.TimeOut);
    estado.online = alcancou ? 1 : 0;
    marcadorOffline_ = !alcancou;
    TabItemMenu->LabelOffline->setVisible(!alcancou);
    AtualizaContagensMenu();

    bool reaberto = false;
    if (EstadoConta::TemPedidoReaberto(dm.db, &reaberto, nullptr) && reaberto)
        MudaPagina(Pedido);
}

// Pending work on the menu: the orders, sales and payments waiting to be sent. The counts of
// new and changed records and the last update come with the synchronisation.
void TFormPrincipal::AtualizaContagensMenu()
{
    int pendentes = 0;
    if (!EstadoPedido::PedidosAEnviar(dm.db, &pendentes, nullptr))
        pendentes = 0;
    QPushButton* b = TabItemMenu->BtnAtualizarPedidos;
    b->setText(QStringLiteral("Atualizar\npedidos (%1)").arg(pendentes));
    b->setProperty("pendentes", pendentes);
    b->setVisible(pendentes > 0);
}

void TFormPrincipal::BtnAtualizarDadosClick()
{
    bool emEdicao = false;
    if (EstadoConta::TemPedidoEmEdicao(dm.db, &emEdicao, nullptr) && emEdicao) {
        Mensagens().Mensagem(QStringLiteral("Exite um pedido em edição, finalize antes de atualizar dados."));
        BtnIncluirPedidoClick();
        return;
    }
    QToolButton* b = TabItemMenu->BtnAtualizarDados;
    b->setEnabled(false);
    if (!AbreTela(telas.AtualizaDados, [b](int) { b->setEnabled(true); }))
        b->setEnabled(true);
}

void TFormPrincipal::BtnAtualizarPedidosClick()
{
    AbreTela(telas.AtualizaDados);
}

void TFormPrincipal::BtnIncluirPedidoClick()
{
    PaginaCliente* c = TabItemCliente;
    c->PopBoxFormaPagto->setCurrentIndex(-1);
    estado.CodigoFormaPagto = 0;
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
    const bool representante = estado.tipo_usuario == 1;
    if (representante) {
        estado.CodigoRepresentante = estado.UsuarioLogin;
        c->EdtRepresentante->setText(estado.AtendenteNome);
    }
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
    estado.CodigoCliente = -1;
    c->EditClienteCPF->clear();
    c->EditClienteNome->clear();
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
    AbreTela(telas.PesquisaPedidoLocal, [this](int) {
        bool reaberto = false;
        if (EstadoConta::TemPedidoReaberto(dm.db, &reaberto, nullptr) && reaberto) {
            CarregaCabecalho();
            MudaPagina(Pedido);
        }
    });
}

void TFormPrincipal::MakeScreenShotTimer()
{
    MakeScreenShot->stop();
    // The history opens straight on the order just saved.
    QDialog* tela = CriaTela(telas.PesquisaPedidoLocal);
    if (!tela)
        return;
    tela->setProperty("Tag", estado.vpedido_id);
    AbreTela(tela, [this](int) {
        bool reaberto = false;
        if (EstadoConta::TemPedidoReaberto(dm.db, &reaberto, nullptr) && reaberto)
            MudaPagina(Pedido);
    });
}

void TFormPrincipal::BtnConsultaOnlineClick()
{
    AbreTela(telas.ConsultaOnline);
}

void TFormPrincipal::ButtonPesqPrecoClick()
{
    AbreTela(telas.PesquisaPreco);
}

} // namespace vendas
