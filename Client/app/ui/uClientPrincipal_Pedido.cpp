// Order pages of the main screen (header, items, product, quantity): their entry steps, the
// navigation buttons, and the hooks that the order-entry controllers fill.

#include "app/ui/uClientPrincipal.h"
#include "common/Formatos.h"
#include "order/Fechamento.h"
#include "order/Pedido.h"
#include "order/SubTotais.h"
#include "order/ui/Pergunta.h"
#include "order/ui/UDesconto_Frete.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaPedido.h"
#include "pages/ui/PaginaProduto.h"
#include "pages/ui/PaginaQuantidade.h"
#include "store/EstadoConta.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"
#include "ui/utFormmodal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace vendas {

namespace {

// Role of a line's conta_itens_id in the lines model.
constexpr int kPapelItem = Qt::UserRole + 1;

QLabel* RotuloTotal(QWidget* pai, const char* nome)
{
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return l;
}

// The quantity label is shown with the plus and minus buttons when it holds a whole number,
// a quarter or a half.
bool QuantidadePorPassos(const QString& texto)
{
    if (texto == QStringLiteral("¼") || texto == QStringLiteral("½"))
        return true;
    double v = 0;
    return LeQuantidade(texto, &v) && std::floor(v) == v;
}

} // namespace

void TFormPrincipal::LigaSinaisPedido()
{
    PaginaPedido* p = TabItemPedido;
    auto guardado = [this](QToolButton* b, void (TFormPrincipal::*acao)()) {
        connect(b, &QToolButton::clicked, this, [this, b, acao] {
            if (Guarda->Permite(b))
                (this->*acao)();
        });
    };
    guardado(p->BtnPedidoVoltar, &TFormPrincipal::BtnPedidoVoltarClick);
    guardado(p->BtnPedidoExluir, &TFormPrincipal::BtnPedidoExluirClick);
    guardado(p->BtnPedidoAdicionaItens, &TFormPrincipal::BtnPedidoAdicionaItensClick);
    guardado(p->BtnPedidoConfirmar, &TFormPrincipal::BtnPedidoConfirmarClick);
    connect(p->BtnDescontoeFrete, &QToolButton::clicked, this, &TFormPrincipal::BtnDescontoeFreteClick);
    connect(p->ListViewPedido, &QListView::clicked, this, &TFormPrincipal::ListViewPedidoItemClick);
    connect(Timer_Efetua_Ped, &QTimer::timeout, this, &TFormPrincipal::Timer_Efetua_PedTimer);
    MontaTotaisPedido();
    connect(TabItemCliente->BtnClienteVoltar, &QPushButton::clicked, this,
        &TFormPrincipal::BtnClienteVoltarClick);
    connect(TabItemCliente->BtnClienteConfirmar, &QPushButton::clicked, this,
        &TFormPrincipal::BtnClienteConfirmarClick);
    connect(TabItemProduto->BtnProdutoVoltar, &QToolButton::clicked, this,
        &TFormPrincipal::BtnProdutoVoltarClick);
    connect(TabItemQuantidade->BtnQuantidadeVoltar, &QToolButton::clicked, this,
        &TFormPrincipal::BtnQuantidadeVoltarClick);
}

// ---------------------------------------------------------------- entry steps

void TFormPrincipal::EntraCliente()
{
    TabItemCliente->VertScrollBoxCliente->verticalScrollBar()->setValue(0);
    if (dm.BASE_DADOS == u'F' && !PlanoIncluido) {
        TabItemCliente->PopBoxFormaPagto->addItem(QStringLiteral("Plano"));
        PlanoIncluido = true;
    }
}

void TFormPrincipal::EntraPedido()
{
    AtualizaSubTotais(); // reopens the lines too
    // The bar ends up at its real end, its last button whole (also once the page has its final
    // width); moving it re-arms the tap guard like any other scroll.
    TabItemPedido->HorzScrollBoxPedido->RolaAteOFim();
    Guarda->Movimentou(TabItemPedido->HorzScrollBoxPedido);
    TabItemPedido->BtnDescontoeFrete->setVisible(dm.BASE_DADOS != u'F');
}

void TFormPrincipal::EntraProduto()
{
    TabItemProduto->EditProduto->clear();
    LimpaListaProdutos();
    TabItemProduto->EditProduto->setFocus();
}

void TFormPrincipal::EntraQuantidade()
{
    PaginaQuantidade* q = TabItemQuantidade;
    const bool editando = ItemEditado != 0;
    q->EditQuantidade->clear();
    if (!editando)
        q->EditObservacao->clear();
    q->BtnQuantidadeExcluir->setVisible(editando);
    const QString rotulo = q->LabelQuantidade->text();
    const bool passos = QuantidadePorPassos(rotulo);
    if (!passos)
        q->EditQuantidade->setText(rotulo);
    q->LabelQuantidade->setVisible(passos);
    q->SpeedButtonMais->setVisible(passos);
    q->SpeedButtonMenos->setVisible(passos);
    q->EditQuantidade->setVisible(!passos);
    q->LabelCaptionQuantidade->setVisible(!passos);
}

// ---------------------------------------------------------------- navigation

void TFormPrincipal::BtnClienteVoltarClick()
{
    bool reaberto = false;
    if (!EstadoConta::TemPedidoReaberto(dm.db, &reaberto, nullptr))
        return;
    if (reaberto) {
        Mensagens().Mensagem(QStringLiteral("Termine de Editar o Pedido Primeiro."));
        return;
    }
    MudaPagina(Menu);
}

void TFormPrincipal::BtnPedidoVoltarClick()
{
    CarregaCabecalho();
    MudaPagina(Cliente);
}

void TFormPrincipal::BtnPedidoAdicionaItensClick()
{
    LimpaListaProdutos();
    TabItemProduto->EditProduto->clear();
    TabItemQuantidade->EditObservacao->clear();
    MudaPagina(Produto);
    TabItemProduto->EditProduto->setFocus();
}

void TFormPrincipal::BtnProdutoVoltarClick()
{
    ReabreItensPedido();
    TabItemProduto->EditProduto->clear();
    bool tem = false;
    if (EstadoConta::TemItensOuPedido(dm.db, &tem, nullptr) && tem)
        MudaPagina(Pedido);
}

void TFormPrincipal::BtnQuantidadeVoltarClick()
{
    MudaPagina(ItemEditado != 0 ? Pedido : Produto);
    ItemEditado = 0;
    ModoFracao = false;
    TabItemQuantidade->BtnQuantidadeExcluir->hide();
}

void TFormPrincipal::MostraClienteNosCabecalhos(const QString& documento, const QString& nome)
{
    for (QLabel* l : { TabItemPedido->cpf1, TabItemProduto->cpf2, TabItemQuantidade->cpf3 })
        l->setText(documento);
    for (QLabel* l : { TabItemPedido->nome1, TabItemProduto->nome2, TabItemQuantidade->nome3 })
        l->setText(nome);
}

// ---------------------------------------------------------------- hooks of the order entry

// ---------------------------------------------------------------- order items page

// The totals area under the lines and the empty-list text over them. The counts share the first
// row; each amount has a row of its own with its caption on the left and the value on the right,
// so that a long discount ("R$ 1.234,56 (12,50%)") keeps its whole width on a narrow phone. On a
// wide screen the area keeps a readable width, centred.
void TFormPrincipal::MontaTotaisPedido()
{
    PaginaPedido* p = TabItemPedido;
    auto* coluna = new TColunaLegivel(p->LayoutTotais);
    coluna->setObjectName(QStringLiteral("LayoutTotaisColuna"));
    auto* grade = new QGridLayout(coluna);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setHorizontalSpacing(8);
    grade->setVerticalSpacing(2);
    auto legenda = [p](const char* texto) { return new QLabel(QString::fromUtf8(texto), p->LayoutTotais); };

    auto* contagens = new QHBoxLayout;
    contagens->setSpacing(8);
    contagens->addWidget(legenda("Itens:"));
    contagens->addWidget(RotuloTotal(p->LayoutTotais, "LabelItensPedido"));
    contagens->addStretch(1);
    contagens->addWidget(legenda("Quant.:"));
    contagens->addWidget(RotuloTotal(p->LayoutTotais, "LabelQuantidadePedido"));
    grade->addLayout(contagens, 0, 0, 1, 2);

    const std::pair<const char*, const char*> valores[] = { { "Total Prod.:", "LabelSubTotalPedido" },
        { "Desc.:", "LabelDesconto" }, { "Frete:", "LabelFrete" }, { "Total Final:", "LabelTotalPedido" } };
    int linha = 1;
    for (const auto& [texto, nome] : valores) {
        grade->addWidget(legenda(texto), linha, 0);
        grade->addWidget(RotuloTotal(p->LayoutTotais, nome), linha, 1);
        ++linha;
    }
    grade->setColumnStretch(1, 1);
    p->LayoutTotaisItens->addWidget(coluna, 0, Qt::AlignHCenter);
    p->findChild<QLabel*>(QStringLiteral("LabelTotalPedido"))
        ->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));

    auto* vazio = new QLabel(TextoListaVazia(), p->ListViewPedido->viewport());
    vazio->setObjectName(QStringLiteral("Label7"));
    vazio->setAlignment(Qt::AlignCenter);
    vazio->setWordWrap(true);
    vazio->setStyleSheet(QStringLiteral("color: #6B7785; font-size: 15px;"));
    auto* lv = new QVBoxLayout(p->ListViewPedido->viewport());
    lv->addWidget(vazio);
    vazio->hide();
}

// Reopens the lines of the order being edited, each with its photo.
void TFormPrincipal::ReabreItensPedido()
{
    QStandardItemModel* m = TabItemPedido->ModeloItens;
    QVector<LinhaItemPedido> linhas;
    QString erro;
    if (!LinhasPedido(dm, &linhas, &erro)) {
        Mensagens().Mensagem(QStringLiteral("Não foi possível ler os itens do pedido.\r\n") + erro);
        return;
    }
    static const QIcon semFoto = Estilo::Icone(QStringLiteral("venda"), QColor(0xB0, 0xB8, 0xC4));
    m->clear();
    for (const LinhaItemPedido& l : linhas) {
        auto* item = new QStandardItem(l.nome);
        item->setEditable(false);
        item->setData(l.contaItensId, kPapelItem);
        item->setData(l.observacao, TMultiDetailItemAppearance::Detail1);
        item->setData(l.corTamanho, TMultiDetailItemAppearance::Detail2);
        item->setData(l.uniQtdTot, TMultiDetailItemAppearance::Detail3);
        QPixmap foto;
        if (!l.foto.isEmpty() && foto.loadFromData(l.foto))
            item->setData(QIcon(foto), Qt::DecorationRole);
        else
            item->setData(semFoto, Qt::DecorationRole);
        m->appendRow(item);
    }
}

// Recomputes the item count, quantity, products total, discount, freight and final total, and
// leaves the plain numbers in the "hint" property of their labels for the discount sheet.
void TFormPrincipal::AtualizaSubTotais()
{
    PaginaPedido* p = TabItemPedido;
    auto rotulo = [p](const char* nome) { return p->findChild<QLabel*>(QString::fromLatin1(nome)); };
    QLabel* vazio = rotulo("Label7");
    SubTotais s;
    QString erro;
    if (!vendas::AtualizaSubTotais(dm.db, &s, &erro)) {
        Mensagens().Mensagem(erro);
        return;
    }
    rotulo("LabelSubTotalPedido")->setProperty("hint", s.subTotalHint);
    rotulo("LabelDesconto")->setProperty("hint", s.descontoHint);
    rotulo("LabelFrete")->setProperty("hint", s.freteHint);
    if (!s.conectado) {
        vazio->hide();
        return;
    }
    ReabreItensPedido();
    rotulo("LabelItensPedido")->setText(s.itensTexto);
    rotulo("LabelQuantidadePedido")->setText(s.quantidadeTexto);
    rotulo("LabelSubTotalPedido")->setText(s.subTotalTexto);
    rotulo("LabelDesconto")->setText(s.descontoTexto);
    rotulo("LabelFrete")->setText(s.freteTexto);
    rotulo("LabelTotalPedido")->setText(s.totalTexto);
    vazio->setVisible(s.vazio);
}

// A tap on a line reopens it on the quantity page.
void TFormPrincipal::ListViewPedidoItemClick(const QModelIndex& indice)
{
    if (!indice.isValid())
        return;
    const int id = indice.data(kPapelItem).toInt();
    if (id > 0)
        AbreItemNaQuantidade(id);
}

void TFormPrincipal::LimpaEscolhasCabecalho()
{
    estado.CodigoCliente = -1;
    estado.CodigoRepresentante = -1;
    estado.CodigoTransportadora = -1;
    estado.CodigoPrazo = -1;
    PaginaCliente* c = TabItemCliente;
    for (QLineEdit* e :
        { c->EditClienteNome, c->EditClienteCPF, c->EdtRepresentante, c->EdtTransportadora, c->EdtPrazo })
        e->clear();
}

// Cancel: empties the working order; a saved order reopened for editing is deleted too.
void TFormPrincipal::BtnPedidoExluirClick()
{
    if (!Mensagens().OkCancelar(PerguntaCancelar(dm)))
        return;
    const QString erro = CancelaPedido(dm);
    if (!erro.isEmpty()) {
        Mensagens().Mensagem(QStringLiteral("Não foi possível cancelar o pedido.\r\n") + erro);
        return;
    }
    AtualizaSubTotais();
    MostraClienteNosCabecalhos(QString(), QString());
    LimpaCabecalho();
    MudaPagina(Menu);
}

// Confirm: representatives, and back-office users in editions 'S' and 'F', are asked whether to
// share and the order is saved 200 ms later (the question has closed by then); a back-office
// user in edition 'N' gets the closing sheet, which saves the order itself.
void TFormPrincipal::BtnPedidoConfirmarClick()
{
    // The save of a confirmed order is already on its way: a second tap does nothing.
    if (Timer_Efetua_Ped->isActive())
        return;
    const Confirmacao c = ConfirmaPedido(dm);
    switch (c.acao) {
    case AcaoConfirmar::Aviso:
        Mensagens().Mensagem(c.texto);
        return;
    case AcaoConfirmar::PerguntaCompartilhar:
        switch (Mensagens().SimNaoCancelar(c.texto)) {
        case Resposta::Sim:
            estado.PergCompartilhar = true;
            Timer_Efetua_Ped->start();
            break;
        case Resposta::Nao:
            estado.PergCompartilhar = false;
            Timer_Efetua_Ped->start();
            break;
        default:
            break;
        }
        return;
    case AcaoConfirmar::AbreFechamento:
        AbreFechamento();
        return;
    }
}

// The save step of a confirmed order.
void TFormPrincipal::Timer_Efetua_PedTimer()
{
    Timer_Efetua_Ped->stop();
    const ResultadoEfetua r = EfetuaPedido(dm);
    if (!r.ok) {
        Mensagens().Mensagem(r.mensagem); // the working order stays
        return;
    }
    if (!r.mensagem.isEmpty())
        Mensagens().Mensagem(r.mensagem);
    LimpaEscolhasCabecalho();
    MostraClienteNosCabecalhos(QString(), QString());
    // An order marked for sharing opens the local order history on it.
    if (r.abrirHistorico)
        MakeScreenShot->start();
    if (!ExistePedidoEmEdicao(dm))
        MudaPagina(Menu);
    else
        AtualizaSubTotais();
}

void TFormPrincipal::AbreFechamento()
{
    Tformmodal* m = Tformmodal::GetInstance();
    if (m->Aberto())
        return;
    m->FFormDestino = this;
    m->FFormModalCom = [this]() -> QWidget* { return new TfPergunta(*this); };
    m->PrepararForm();
    m->Show();
}

// Discount and freight sheet; it reads the totals from the hints, so they are computed first
// when any is missing.
void TFormPrincipal::BtnDescontoeFreteClick()
{
    Tformmodal* m = Tformmodal::GetInstance();
    if (m->Aberto())
        return;
    auto hint = [this](const char* nome) {
        return TabItemPedido->findChild<QLabel*>(QString::fromLatin1(nome))->property("hint").toString();
    };
    if (hint("LabelSubTotalPedido").isEmpty() || hint("LabelDesconto").isEmpty()
        || hint("LabelFrete").isEmpty())
        AtualizaSubTotais();
    const QString total = hint("LabelSubTotalPedido");
    const QString desconto = hint("LabelDesconto");
    const QString frete = hint("LabelFrete");
    m->FFormDestino = this;
    m->FFormModalCom = [this, total, desconto, frete]() -> QWidget* {
        return new TDesconto_Frete(dm.db, total, desconto, frete, [this] { AtualizaSubTotais(); });
    };
    m->PrepararForm();
    m->Show();
}

} // namespace vendas
