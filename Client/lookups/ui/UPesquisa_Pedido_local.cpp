/*
 * Dialog over the orders kept in the local database: it lists those of a date range with their
 * totals and shows the receipt text of one, from which the order can be printed, shared, reopened
 * or deleted. A search fills linhas_ and the list model in the same order, a clicked row is looked
 * up in linhas_, and MostraRecibo stores the order's id in vpedido_id, on which the button
 * handlers then act. A positive "Tag" property set before the first show skips the list and opens
 * that order's receipt; going back or deleting then closes the dialog. MostraLista and
 * MostraRecibo switch the page and the buttons that belong to it together.
 */
#include "lookups/ui/UPesquisa_Pedido_local.h"

#include "app/ui/uClientPrincipal.h"
#include "common/Clock.h"
#include "common/Formatos.h"
#include "documents/ui/AcoesDocumentos.h"
#include "lookups/ui/PaginasHistorico.h"
#include "order/EstadoPedido.h"
#include "pages/ui/PaginaConfig.h"
#include "ui/AvisoVazio.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QDateEdit>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

// Builds both pages and wires the buttons but runs no search, so the list stays empty until
// BtnConsultarPedidosClick.
TPesquisa_Pedido_local::TPesquisa_Pedido_local(TFormPrincipal& principal, QWidget* pai)
    : QDialog(pai)
    , principal_(principal)
{
    setObjectName(QStringLiteral("TPesquisa_Pedido_local"));
    setWindowTitle(QStringLiteral("Consulta de Pedidos"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(4);

    QLabel* titulo = nullptr;
    QFrame* cab = Estilo::Cabecalho(QStringLiteral("Consulta de Pedidos"), this, &titulo);
    raiz->addWidget(cab);
    // ---- List page, opened by the date range
    const PaginasHistorico pag = MontaPaginasHistorico(
        this, raiz, principal_.estado.AtendenteNome, QStringLiteral("BtnConsultarPedidos"));
    LabelAtendente = pag.atendente;
    TabControl1 = pag.paginas;
    TabItemLista = pag.lista;
    DateEdit1 = pag.inicio;
    DateEdit2 = pag.fim;
    BtnConsultarPedidos = pag.consultar;
    QVBoxLayout* lista = pag.layoutLista;

    modelo_ = new QStandardItemModel(this);
    ListView1 = new QListView(TabItemLista);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(modelo_);
    // A view does not take ownership of its delegate, so ListView1 is passed as the parent to have
    // it freed together with the view. The rows supply its text through the Detail1 to Detail3
    // roles.
    ListView1->setItemDelegate(
        new TMultiDetailItemAppearance(TMultiDetailItemAppearance::Modo::Normal, ListView1));
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista->addWidget(ListView1, 1);
    LabelNenhum = new TAvisoVazio(ListView1, QStringLiteral("Nenhum pedido encontrado no período."));

    auto* totais = new QHBoxLayout;
    totais->addWidget(new QLabel(QStringLiteral("Totais => Quant:"), TabItemLista));
    tqtd = new QLabel(QStringLiteral("0"), TabItemLista);
    tqtd->setObjectName(QStringLiteral("tqtd"));
    tvalor = new QLabel(QStringLiteral("0,00"), TabItemLista);
    tvalor->setObjectName(QStringLiteral("tvalor"));
    tvalor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totais->addWidget(tqtd);
    totais->addStretch(1);
    totais->addWidget(tvalor);
    lista->addLayout(totais);
    TabControl1->addWidget(TabItemLista);

    // ---- Receipt page
    TabItemRecibo = new QWidget(TabControl1);
    TabItemRecibo->setObjectName(QStringLiteral("TabItemRecibo"));
    auto* recibo = new QVBoxLayout(TabItemRecibo);
    recibo->setContentsMargins(6, 0, 6, 0);
    auto* numero = new QHBoxLayout;
    numero->addWidget(new QLabel(QStringLiteral("Número:"), TabItemRecibo));
    Label5 = new QLabel(TabItemRecibo);
    Label5->setObjectName(QStringLiteral("Label5"));
    numero->addWidget(Label5, 1);
    recibo->addLayout(numero);
    LabelMotivo = new QLabel(TabItemRecibo);
    LabelMotivo->setObjectName(QStringLiteral("LabelMotivo"));
    LabelMotivo->setWordWrap(true);
    LabelMotivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelMotivo->setStyleSheet(QStringLiteral("color: #7A1C14;"));
    LabelMotivo->hide();
    recibo->addWidget(LabelMotivo);
    Memo1 = new QPlainTextEdit(TabItemRecibo);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Long receipt lines scroll sideways instead of breaking, which together with the fixed-pitch
    // font below keeps text aligned by spaces in its columns.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixa(QStringLiteral("Courier New"));
    // The hint makes Qt choose another monospaced font where Courier New is not installed.
    fixa.setStyleHint(QFont::Monospace);
    fixa.setFixedPitch(true);
    Memo1->setFont(fixa);
    recibo->addWidget(Memo1, 1);
    TabControl1->addWidget(TabItemRecibo);

    // ---- Button bar
    HorzScrollBox6 = new TBarraBotoes(QStringLiteral("HorzScrollBox6"), 2, this);
    BtnVoltar = HorzScrollBox6->Adiciona(
        QStringLiteral("BtnVoltar"), QStringLiteral("Voltar"), QStringLiteral("voltar"));
    BtnImprimir = HorzScrollBox6->Adiciona(
        QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"), QStringLiteral("enviar"));
    BtnCompartilhar = HorzScrollBox6->Adiciona(QStringLiteral("BtnCompartilhar"),
        QStringLiteral("Compartilhar"), QStringLiteral("online"), QSize(104, 72));
    BtnEditar = HorzScrollBox6->Adiciona(
        QStringLiteral("BtnEditar"), QStringLiteral("Editar"), QStringLiteral("venda"));
    BtnExcluir = HorzScrollBox6->Adiciona(
        QStringLiteral("BtnExcluir"), QStringLiteral("Excluir"), QStringLiteral("excluir"));
    BtnFechar = HorzScrollBox6->Adiciona(
        QStringLiteral("BtnFechar"), QStringLiteral("Fechar"), QStringLiteral("sair"));
    raiz->addWidget(HorzScrollBox6);

    Guarda = new TGuardaClique(this);
    Guarda->setObjectName(QStringLiteral("Guarda"));
    Guarda->Vigia(HorzScrollBox6);
    // Routes a bar button through Guarda: the action runs only if Permite accepts the click. The
    // connection keeps its own copies of the button and the member pointer, so it goes on working
    // after this local helper is gone. The search button and the list are connected directly,
    // without the guard.
    auto guardado = [this](QToolButton* b, void (TPesquisa_Pedido_local::*acao)()) {
        connect(b, &QToolButton::clicked, this, [this, b, acao] {
            if (Guarda->Permite(b))
                (this->*acao)();
        });
    };
    guardado(BtnVoltar, &TPesquisa_Pedido_local::BtnVoltarClick);
    guardado(BtnImprimir, &TPesquisa_Pedido_local::BtnImprimirClick);
    guardado(BtnCompartilhar, &TPesquisa_Pedido_local::BtnCompartilharClick);
    guardado(BtnEditar, &TPesquisa_Pedido_local::BtnEditarClick);
    guardado(BtnExcluir, &TPesquisa_Pedido_local::BtnExcluirClick);
    guardado(BtnFechar, &TPesquisa_Pedido_local::BtnFecharClick);
    connect(
        BtnConsultarPedidos, &QToolButton::clicked, this, &TPesquisa_Pedido_local::BtnConsultarPedidosClick);
    connect(
        ListView1, &QListView::clicked, this, [this](const QModelIndex& i) { ListView1ItemClick(i.row()); });
    // A successful search disables its button; changing either date enables it again, so the same
    // range is not queried twice in a row by clicking.
    auto habilita = [this] { BtnConsultarPedidos->setEnabled(true); };
    connect(DateEdit1, &QDateEdit::dateChanged, this, habilita);
    connect(DateEdit2, &QDateEdit::dateChanged, this, habilita);

    // Opening: both dates today, the list page. The share flag stays as the closing sheet left it
    // until a page is chosen: a screen opened for a just-shared order reads it on its receipt page.
    DateEdit1->setDate(Clock::today());
    DateEdit2->setDate(Clock::today());
    MostraLista(false);
}

// A dialog gets a show event each time it is shown, so abriu_ limits the choice of the opening
// page to the first one. "Tag" therefore has to be set before that; a later change is not read.
void TPesquisa_Pedido_local::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    if (abriu_)
        return;
    abriu_ = true;
    // Opened for one order right after it was saved: straight to its receipt.
    bool ok = false;
    // A missing property or one that is not a number leaves ok false, and zero or a negative value
    // fails the second test; in these cases the list page stays.
    const int tag = property("Tag").toInt(&ok);
    if (ok && tag > 0) {
        // From here on the dialog serves this single order: BtnVoltarClick and BtnExcluirClick
        // test tag_ and close instead of returning to the list.
        tag_ = tag;
        MostraRecibo(tag);
    } else {
        principal_.estado.Compartilhar = false;
    }
}

// True only when the printer configuration could be read from the database and is complete. A read
// error is not reported; it just keeps the print button hidden.
bool TPesquisa_Pedido_local::PodeImprimir() const
{
    ConfigImpressao c;
    QString erro;
    return LeConfigImpressao(principal_.dm.db, &c, &erro) && c.completa();
}

void TPesquisa_Pedido_local::MostraLista(bool limpaCompartilhar)
{
    // The constructor passes false so that the flag survives until showEvent has decided which
    // page opens.
    if (limpaCompartilhar)
        principal_.estado.Compartilhar = false;
    TabControl1->setCurrentWidget(TabItemLista);
    BtnFechar->setVisible(true);
    BtnConsultarPedidos->setVisible(true);
    for (QToolButton* b : { BtnVoltar, BtnCompartilhar, BtnImprimir, BtnEditar, BtnExcluir })
        b->setVisible(false);
}

// Both reads, status with number and receipt text, come before any change to the screen. If either
// fails, the message is shown and the current page, its buttons and vpedido_id stay as they were.
void TPesquisa_Pedido_local::MostraRecibo(int pedidoId)
{
    QVariant status, numero;
    QString erro;
    if (!StatusPedidoLocal(principal_.dm.db, pedidoId, &status, &numero, &erro)) {
        Mensagens().Mensagem(erro);
        return;
    }
    QString texto;
    if (!principal_.ReciboImpressao->MontaImpressao(pedidoId, &texto, &erro)) {
        Mensagens().Mensagem(erro);
        return;
    }
    // Print, share, reopen and delete take their order from here, so it changes together with the
    // text shown.
    vpedido_id = pedidoId;
    Memo1->setPlainText(texto);
    Memo1->show();
    Label5->setText(EstadoPedido::TextoNumero(numero));
    const QString motivo = MotivoEspera(principal_.dm.db, pedidoId).Texto();
    LabelMotivo->setText(motivo);
    LabelMotivo->setVisible(!motivo.isEmpty());
    // Reopening and deleting only while the order was not sent; the screen opened for the order
    // just saved offers them too (such an order is always 'I').
    const bool alteravel = RegrasPedidoLocal::PodeEditar(status);
    // Editing and deleting are greyed out rather than hidden when the status forbids them; the
    // visibility calls below do not alter that.
    BtnEditar->setEnabled(alteravel);
    BtnExcluir->setEnabled(RegrasPedidoLocal::PodeExcluir(status));

    TabControl1->setCurrentWidget(TabItemRecibo);
    // Opened right after an order was closed for sharing or printing, "Fechar" joins "Voltar"
    // (which then closes the screen too): the way back is where it always is.
    BtnFechar->setVisible(principal_.estado.Compartilhar);
    BtnVoltar->setVisible(true);
    BtnConsultarPedidos->setVisible(false);
    BtnCompartilhar->setVisible(true);
    BtnEditar->setVisible(true);
    BtnExcluir->setVisible(true);
    BtnImprimir->setVisible(PodeImprimir());
    // Cleared only after BtnFechar has read it above. The flag thus counts for one receipt: the
    // next one opened from the list shows "Voltar" without "Fechar".
    principal_.estado.Compartilhar = false;
}

// Sums linhas_, not the list model, so it has to run after linhas_ was replaced.
void TPesquisa_Pedido_local::MostraTotais()
{
    const TotaisPedidosLocais t = SomaPedidosLocais(linhas_);
    tqtd->setText(FormataNumero(t.quant, Padrao::QuantidadeHistorico));
    tvalor->setText(FormataNumero(t.valor, Padrao::Dinheiro));
}

void TPesquisa_Pedido_local::BtnConsultarPedidosClick()
{
    QDate ini, fim;
    QString mensagem;
    int campo = 0;
    // The typed text is checked, and campo tells which field to return to: 2 focuses the end date,
    // any other value the start date.
    if (!ValidaIntervaloDatas(DateEdit1->text(), DateEdit2->text(), &ini, &fim, &mensagem, &campo)) {
        Mensagens().Mensagem(mensagem);
        (campo == 2 ? DateEdit2 : DateEdit1)->setFocus();
        return;
    }
    QString erro;
    QVector<PedidoLocal> linhas;
    // Reads into a local vector, so a failed query leaves the previous rows and totals on screen
    // and the button enabled for another try.
    if (!GetPedidos(principal_.dm.db, ini, fim, &linhas, &erro)) {
        Mensagens().Mensagem(QStringLiteral("TENTE NOVAMENTE!!\r\nOu verifique o servidor e a rede."));
        return;
    }
    linhas_ = linhas;
    // The model is rebuilt from linhas_ in the same order, so row n of the list is linhas_[n].
    // ListView1ItemClick depends on this; sorting or filtering only one of them would open the
    // wrong order.
    modelo_->clear();
    for (const PedidoLocal& l : linhas_) {
        QString numero = l.NumeroLista();
        // The reason for waiting is looked up only for orders without a number. Its mark goes in
        // parentheses after the list number: a mark "X" adds " (X)", an empty one adds nothing.
        if (l.numero.isNull()) {
            const QString marca = MotivoEspera(principal_.dm.db, l.id_pedido).Marca();
            if (!marca.isEmpty())
                numero += QStringLiteral(" (") + marca + u')';
        }
        auto* item = new QStandardItem(numero + QStringLiteral("  ") + FormataData(l.data));
        item->setData(l.cliente, TMultiDetailItemAppearance::Detail1);
        item->setData(QStringLiteral("Quant: ") + FormataNumero(l.quant, Padrao::QuantidadeHistorico)
                + QStringLiteral("   ") + l.descricao,
            TMultiDetailItemAppearance::Detail2);
        item->setData(QStringLiteral("R$ ") + FormataNumero(l.valor_final, Padrao::Dinheiro),
            TMultiDetailItemAppearance::Detail3);
        item->setData(l.id_pedido, Qt::UserRole);
        modelo_->appendRow(item);
    }
    MostraTotais();
    LabelNenhum->Pesquisou();
    BtnConsultarPedidos->setEnabled(false);
}

// Ignores rows outside linhas_ and ids that are not positive: with three orders loaded, rows 0 to
// 2 pass, while -1 and 3 do nothing.
void TPesquisa_Pedido_local::ListView1ItemClick(int linha)
{
    if (linha < 0 || linha >= linhas_.size() || linhas_[linha].id_pedido <= 0)
        return;
    MostraRecibo(linhas_[linha].id_pedido);
}

void TPesquisa_Pedido_local::BtnImprimirClick()
{
    ConfigImpressao impressora;
    // The connection data come from the fields of the configuration page as they stand now,
    // whereas PodeImprimir looks at what the database holds.
    PaginaConfig* c = principal_.TabItemConfig;
    impressora.ip = c->EditConfigIP->text();
    impressora.porta = c->EditConfigPorta->text();
    impressora.usuario = c->EditConfigUsuario->text();
    impressora.senha = c->EditConfigSenha->text();
    // Stays disabled until the callback arrives, so the same receipt is not sent again meanwhile.
    // The callback shows its message for success and failure alike.
    BtnImprimir->setEnabled(false);
    ImprimePedido(this, *principal_.ReciboImpressao, *principal_.ServidorDeImpressao, vpedido_id, impressora,
        [this](bool, const QString& mensagem) {
            BtnImprimir->setEnabled(true);
            Mensagens().Mensagem(mensagem);
        });
}

void TPesquisa_Pedido_local::BtnCompartilharClick()
{
    BtnCompartilhar->setEnabled(false);
    CompartilhaPedidoPdf(this, principal_.dm, vpedido_id, [this] { BtnCompartilhar->setEnabled(true); });
}

void TPesquisa_Pedido_local::BtnEditarClick()
{
    // An empty string means the order was reopened; otherwise the text is the error to show and
    // the receipt stays open.
    const QString erro = ReabrePedidoLocal(principal_.dm, vpedido_id);
    if (!erro.isEmpty()) {
        Mensagens().Mensagem(erro);
        return;
    }
    // Closes with Accepted, while "Voltar", "Fechar" and deleting close with Rejected, so the
    // result of the dialog tells a reopened order apart.
    accept();
}

// Asks first, naming the order by the number on the receipt, and treats any answer but Sim as no.
// After a deletion the menu counts are refreshed before the dialog closes or goes back to the
// list.
void TPesquisa_Pedido_local::BtnExcluirClick()
{
    const QString pergunta = QStringLiteral("Excluir o pedido %1 deste aparelho?").arg(Label5->text());
    if (Mensagens().Pergunta(pergunta, Botoes::SimNao) != Resposta::Sim)
        return;
    const QString erro = ExcluiPedidoLocal(principal_.dm.db, vpedido_id);
    if (!erro.isEmpty()) {
        Mensagens().Mensagem(erro);
        return;
    }
    principal_.AtualizaContagensMenu();
    if (tag_ > 0) {
        reject();
        return;
    }
    // The deleted id must not remain the target of the button handlers.
    vpedido_id = -1;
    BtnConsultarPedidosClick(); // the list without the deleted order
    MostraLista();
}

void TPesquisa_Pedido_local::BtnVoltarClick()
{
    if (tag_ > 0) {
        reject();
        return;
    }
    // MostraRecibo does not enable this button, so it is done here for the next receipt, even if
    // the callback of a running share has not come yet.
    BtnCompartilhar->setEnabled(true);
    Memo1->show();
    MostraLista();
}

void TPesquisa_Pedido_local::BtnFecharClick()
{
    reject();
}

// The back key does nothing on this screen (the dialog would otherwise close on Escape).
void TPesquisa_Pedido_local::keyPressEvent(QKeyEvent* ev)
{
    // Keys that the helper does not take keep their usual QDialog handling.
    if (!AceitaTeclaVoltar(ev))
        QDialog::keyPressEvent(ev);
}

} // namespace vendas
