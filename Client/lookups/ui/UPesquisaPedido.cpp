/*
 * Fetches the orders of a date range from the server, lists the open or the closed ones, and shows
 * one order's items with their photos on a second page. A search stores its result in pedidos_,
 * and PreencheLista derives from it the visible rows and listados_; a click on a row fetches the
 * items and MostraItens changes the page. Server calls run in the background one at a time,
 * guarded by ocupado_, and the widgets are touched only in the completion functions. Photos load
 * separately through fotos_, which is replaced whenever the displayed order changes.
 */
#include "lookups/ui/UPesquisaPedido.h"

#include "app/ui/uClientPrincipal.h"
#include "common/Clock.h"
#include "common/Formatos.h"
#include "common/uUtil.h"
#include "documents/ui/Tarefas.h"
#include "lookups/FotosProduto.h"
#include "lookups/PedidosLocais.h"
#include "lookups/ui/PaginasHistorico.h"
#include "ui/AvisoVazio.h"
#include "ui/Fotos.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"
#include "ui/uOpenViewUrl.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vendas {

namespace {

QListView* Lista(const QString& nome, QStandardItemModel* modelo, QWidget* pai)
{
    auto* l = new QListView(pai);
    l->setObjectName(nome);
    // The view takes ownership of neither its model nor its delegate. The models are children of
    // the dialog, and the delegate is made a child of the list so that it is deleted with it.
    l->setModel(modelo);
    l->setItemDelegate(new TMultiDetailItemAppearance(TMultiDetailItemAppearance::Modo::Normal, l));
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling by pixel can leave a row partly visible at either edge, which CarregaFotosVisiveis
    // counts as visible.
    l->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return l;
}

// A caption and its value in one row of the summary.
QLabel* LinhaResumo(QGridLayout* g, int linha, const QString& legenda, const QString& nome, QWidget* pai)
{
    auto* l = new QLabel(legenda, pai);
    g->addWidget(l, linha, 0);
    auto* v = new QLabel(pai);
    v->setObjectName(nome);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long value, such as a customer's name, wraps in its column instead of widening the page.
    v->setWordWrap(true);
    g->addWidget(v, linha, 1);
    return v;
}

// A background call hands back a single value, so success, data and failure travel together. The
// failure part is read only when ok is false.
struct ResultadoPedidos {
    bool ok = false;
    QVector<PedidoOnline> pedidos;
    FalhaOnline falha;
};

struct ResultadoItens {
    bool ok = false;
    QVector<ItemPedidoOnline> itens;
    FalhaOnline falha;
};

// The token call reports its failure as plain text, so unlike the other two results this one
// cannot tell a lost connection from other errors.
struct ResultadoToken {
    bool ok = false;
    QString token;
    QString erro;
};

const QString kAguarde = QStringLiteral("Aguarde...");

} // namespace

TPesquisaPedido::TPesquisaPedido(TFormPrincipal& principal, QWidget* pai)
    : QDialog(pai)
    , principal_(principal)
{
    setObjectName(QStringLiteral("TPesquisaPedido"));
    setWindowTitle(QStringLiteral("Meus Pedidos"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(4);
    raiz->addWidget(Estilo::Cabecalho(QStringLiteral("Meus Pedidos"), this));
    // ---- List page, opened by the date range
    const PaginasHistorico pag
        = MontaPaginasHistorico(this, raiz, principal_.estado.AtendenteNome, QStringLiteral("BtnConsultar"));
    LabelAtendente = pag.atendente;
    TabControl1 = pag.paginas;
    TabItemLista = pag.lista;
    DateEdit1 = pag.inicio;
    DateEdit2 = pag.fim;
    BtnConsultar = pag.consultar;
    QVBoxLayout* lista = pag.layoutLista;

    auto* abas = new QHBoxLayout;
    abas->setSpacing(0); // the two tabs side by side fit 360 px only without a gap
    auto aba = [this](const QString& nome, const QString& texto) {
        auto* b = new QToolButton(TabItemLista);
        b->setObjectName(nome);
        b->setText(texto);
        b->setAutoRaise(true);
        b->setMinimumHeight(Estilo::kAlvoToque);
        // Expanding in both buttons makes them share the row's width.
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return b;
    };
    LabelAbertos = aba(QStringLiteral("LabelAbertos"), QStringLiteral("Pedidos em aberto"));
    LabelEncerrados = aba(QStringLiteral("LabelEncerrados"), QStringLiteral("Pedidos Encerrados"));
    abas->addWidget(LabelAbertos);
    abas->addWidget(LabelEncerrados);
    lista->addLayout(abas);

    modeloPedidos_ = new QStandardItemModel(this);
    ListView1 = Lista(QStringLiteral("ListView1"), modeloPedidos_, TabItemLista);
    lista->addWidget(ListView1, 1);
    // The notice starts without text because its wording depends on the chosen tab; PreencheLista
    // sets it once a search has loaded.
    LabelNenhum = new TAvisoVazio(ListView1, QString());
    LabelTotal = new QLabel(QStringLiteral("Total: 0,00"), TabItemLista);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    LabelTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lista->addWidget(LabelTotal);
    // Added before the detail page, so the list is the first page of the stack.
    TabControl1->addWidget(TabItemLista);

    // ---- Detail page: the summary (foldable) over the items
    TabItemDetalhe = new QWidget(TabControl1);
    TabItemDetalhe->setObjectName(QStringLiteral("TabItemDetalhe"));
    auto* det = new QVBoxLayout(TabItemDetalhe);
    det->setContentsMargins(6, 0, 6, 0);
    LayoutResumo = new QWidget(TabItemDetalhe);
    LayoutResumo->setObjectName(QStringLiteral("LayoutResumo"));
    auto* g = new QGridLayout(LayoutResumo);
    g->setContentsMargins(0, 0, 0, 0);
    g->setColumnStretch(1, 1);
    int l = 0;
    LabelNumero = LinhaResumo(
        g, l++, QStringLiteral("Número do pedido"), QStringLiteral("LabelNumero"), LayoutResumo);
    LabelData
        = LinhaResumo(g, l++, QStringLiteral("Data do Pedido"), QStringLiteral("LabelData"), LayoutResumo);
    LabelCliente = LinhaResumo(
        g, l++, QStringLiteral("Nome do Cliente"), QStringLiteral("LabelCliente"), LayoutResumo);
    LabelStatus = LinhaResumo(g, l++, QStringLiteral("Status"), QStringLiteral("LabelStatus"), LayoutResumo);
    LabelAtualizado = LinhaResumo(
        g, l++, QStringLiteral("Atualizado em"), QStringLiteral("LabelAtualizado"), LayoutResumo);
    LabelQuantidade = LinhaResumo(
        g, l++, QStringLiteral("Quantidade total"), QStringLiteral("LabelQuantidade"), LayoutResumo);
    LabelFrete = LinhaResumo(g, l++, QStringLiteral("Frete"), QStringLiteral("LabelFrete"), LayoutResumo);
    LabelDesconto
        = LinhaResumo(g, l++, QStringLiteral("Desconto"), QStringLiteral("LabelDesconto"), LayoutResumo);
    LabelValorTotal
        = LinhaResumo(g, l++, QStringLiteral("VALOR TOTAL"), QStringLiteral("LabelValorTotal"), LayoutResumo);
    det->addWidget(LayoutResumo);
    auto* cabItens = new QHBoxLayout;
    auto* legItens = new QLabel(QStringLiteral("Itens do pedido"), TabItemDetalhe);
    cabItens->addWidget(legItens, 1);
    BtnRecolher = new QToolButton(TabItemDetalhe);
    BtnRecolher->setObjectName(QStringLiteral("BtnRecolher"));
    BtnRecolher->setArrowType(Qt::UpArrow);
    BtnRecolher->setMinimumSize(Estilo::kAlvoToque, Estilo::kAlvoToque);
    cabItens->addWidget(BtnRecolher);
    det->addLayout(cabItens);
    LabelItens = new QLabel(TabItemDetalhe);
    LabelItens->setObjectName(QStringLiteral("LabelItens"));
    det->addWidget(LabelItens);
    modeloItens_ = new QStandardItemModel(this);
    ListView2 = Lista(QStringLiteral("ListView2"), modeloItens_, TabItemDetalhe);
    det->addWidget(ListView2, 1);
    // Scrolling brings in rows whose photos have not been requested yet.
    connect(ListView2->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &TPesquisaPedido::CarregaFotosVisiveis);
    // Creates the first fotos_, which the fold button and MostraItens later use as the context of
    // their timers.
    LimpaFotos();
    TabControl1->addWidget(TabItemDetalhe);

    // ---- Buttons
    HorzScrollBox1 = new TBarraBotoes(QStringLiteral("HorzScrollBox1"), 1, this);
    BtnVoltar = HorzScrollBox1->Adiciona(
        QStringLiteral("BtnVoltar"), QStringLiteral("Voltar"), QStringLiteral("voltar"));
    BtnEditar = HorzScrollBox1->Adiciona(
        QStringLiteral("BtnEditar"), QStringLiteral("Editar"), QStringLiteral("online"));
    BtnFechar = HorzScrollBox1->Adiciona(
        QStringLiteral("BtnFechar"), QStringLiteral("Fechar"), QStringLiteral("sair"));
    raiz->addWidget(HorzScrollBox1);

    connect(BtnConsultar, &QToolButton::clicked, this, &TPesquisaPedido::BtnConsultarClick);
    connect(LabelAbertos, &QToolButton::clicked, this, [this] { MudaFiltro(true); });
    connect(LabelEncerrados, &QToolButton::clicked, this, [this] { MudaFiltro(false); });
    connect(
        ListView1, &QListView::clicked, this, [this](const QModelIndex& i) { ListView1ItemClick(i.row()); });
    connect(BtnVoltar, &QToolButton::clicked, this, &TPesquisaPedido::BtnVoltarClick);
    connect(BtnEditar, &QToolButton::clicked, this, &TPesquisaPedido::BtnEditarClick);
    connect(BtnFechar, &QToolButton::clicked, this, &TPesquisaPedido::BtnFecharClick);
    connect(BtnRecolher, &QToolButton::clicked, this, [this] {
        // The visibility is read again after the change, so the arrow points up while the summary
        // shows and down while it is folded.
        LayoutResumo->setVisible(!LayoutResumo->isVisible());
        BtnRecolher->setArrowType(LayoutResumo->isVisible() ? Qt::UpArrow : Qt::DownArrow);
        // With the summary folded the item list grows without scrolling: its new rows get their
        // photos once the layout has settled.
        QTimer::singleShot(0, fotos_, [this] { CarregaFotosVisiveis(); });
    });
    // A new start date enables the search; a new end date also empties the list.
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this] { BtnConsultar->setEnabled(true); });
    connect(DateEdit2, &QDateEdit::dateChanged, this, [this] {
        pedidos_.clear();
        carregada_ = false;
        PreencheLista();
        BtnConsultar->setEnabled(true);
    });

    // Opening: the last 60 days, open orders, searched at once.
    const QSignalBlocker b1(DateEdit1), b2(DateEdit2);
    // The signal blockers last until the constructor ends, so setting the dates does not run the
    // handlers connected above. With today at 30/06 the range starts at 01/05.
    DateEdit1->setDate(Clock::today().addDays(-60));
    DateEdit2->setDate(Clock::today());
    // No signal is being handled here, so sender() is null and this call only sets the tab and
    // fills an empty list.
    MudaFiltro(true);
    MostraLista();
    // Queued so that the search starts from the event loop, after the constructor has finished and
    // not in the middle of it.
    QMetaObject::invokeMethod(this, &TPesquisaPedido::BtnConsultarClick, Qt::QueuedConnection);
}

// Sets the buttons of the list page; MostraItens sets the opposite state for the detail page, and
// the two have to be kept in step.
void TPesquisaPedido::MostraLista()
{
    TabControl1->setCurrentWidget(TabItemLista);
    BtnFechar->setVisible(true);
    BtnConsultar->setVisible(true);
    BtnVoltar->setVisible(false);
    BtnEditar->setVisible(false);
}

void TPesquisaPedido::MudaFiltro(bool abertos)
{
    abertos_ = abertos;
    const QString escolhida = QStringLiteral("font-weight: bold; color: black;");
    const QString outra = QStringLiteral("font-weight: normal; color: #5f6368;");
    LabelAbertos->setStyleSheet(abertos ? escolhida : outra);
    LabelEncerrados->setStyleSheet(abertos ? outra : escolhida);
    // With no list loaded, for example after a new end date, clicking a tab starts a search.
    // sender() tells such a click from the constructor's direct call. With a list loaded no
    // request is needed, as pedidos_ holds both kinds of order.
    if (!carregada_ && sender()) {
        BtnConsultarClick();
        return;
    }
    PreencheLista();
}

// Rebuilds the rows and the total from pedidos_ for the chosen tab. Row n of the model must stay
// the order listados_[n], because ListView1ItemClick looks the order up by row, so the two are
// emptied and extended together.
void TPesquisaPedido::PreencheLista()
{
    listados_.clear();
    modeloPedidos_->clear();
    qint64 centavos = 0;
    // The "Atualizado em" date on each row is today's date by the app clock, not a field of the
    // order.
    const QString hoje = FormataData(Clock::today());
    for (const PedidoOnline& p : pedidos_) {
        if (p.Aberto() != abertos_)
            continue;
        listados_.append(p);
        // Summing whole cents avoids the drift of adding doubles: 19.90 and 5.05 become 1990 and
        // 505, together 2495, shown as 24,95.
        centavos += qRound64(p.valor * 100.0);
        auto* item
            = new QStandardItem(QStringLiteral("Pedido ") + uUtil::ZerosEsquerda(QString::number(p.numero), 6)
                + QStringLiteral(" - Data do Pedido ") + FormataData(p.data));
        item->setData(p.nome, TMultiDetailItemAppearance::Detail1);
        item->setData(QStringLiteral("Status: ") + p.TextoStatus() + QStringLiteral("   ") + p.TextoItens(),
            TMultiDetailItemAppearance::Detail2);
        item->setData(QStringLiteral("R$ ") + FormataNumero(p.valor, Padrao::Dinheiro)
                + QStringLiteral("   Atualizado em ") + hoje,
            TMultiDetailItemAppearance::Detail3);
        item->setToolTip(QStringLiteral("Detalhar Pedido"));
        modeloPedidos_->appendRow(item);
    }
    LabelTotal->setText(
        QStringLiteral("Total: ") + FormataNumero(double(centavos) / 100.0, Padrao::Dinheiro));
    // Before the first successful search an empty list says nothing about the period, so the
    // notice waits for carregada_.
    if (carregada_) {
        LabelNenhum->setText(abertos_ ? QStringLiteral("Nenhum pedido em aberto no período.")
                                      : QStringLiteral("Nenhum pedido encerrado no período."));
        LabelNenhum->Pesquisou();
    }
}

void TPesquisaPedido::BtnConsultarClick()
{
    // One flag covers the search, the items and the edit token, so a click during any of these
    // requests is dropped.
    if (ocupado_)
        return;
    QDate ini, fim;
    QString mensagem;
    int campo = 0;
    // The check works on the displayed texts and reports which box is wrong: 2 puts the focus on
    // the end date, any other value on the start date. This exit does not emit consultaTerminou.
    if (!ValidaIntervaloDatas(DateEdit1->text(), DateEdit2->text(), &ini, &fim, &mensagem, &campo)) {
        Mensagens().Mensagem(mensagem);
        (campo == 2 ? DateEdit2 : DateEdit1)->setFocus();
        return;
    }
    ocupado_ = true;
    // The background function gets this pointer and copies of the dates instead of the dialog, so
    // it cannot touch a widget.
    TDMConta* dm = &principal_.dm;
    EmSegundoPlano<ResultadoPedidos>(
        this, kAguarde,
        [dm, ini, fim] {
            ResultadoPedidos r;
            r.ok = GetPedidos_online(*dm, ini, fim, &r.pedidos, &r.falha);
            return r;
        },
        [this, dm](const ResultadoPedidos& r) {
            // Released before anything else, so neither outcome leaves the screen refusing further
            // clicks.
            ocupado_ = false;
            // A failed search leaves the button enabled for another try, as only CarregaPedidos
            // disables it. The connection is dropped only if the failure was one of connection.
            if (!r.ok) {
                // The list keeps what it had.
                if (r.falha.conexao)
                    dm->servidor->desconecta();
                Mensagens().Mensagem(r.falha.mensagem);
            } else {
                CarregaPedidos(r.pedidos);
            }
            // Sent after success and failure alike, once the screen shows the outcome.
            Q_EMIT consultaTerminou();
        });
}

void TPesquisaPedido::ListView1ItemClick(int linha)
{
    if (ocupado_ || linha < 0 || linha >= listados_.size())
        return;
    // A copy, not a reference: changing the tab or the end date while the items are being fetched
    // rebuilds listados_.
    const PedidoOnline p = listados_[linha];
    ocupado_ = true;
    atual_ = p;
    // The previous order's photos, rows and items go before the request. The page does not change
    // yet, so if the fetch fails the user is still on the list.
    LimpaFotos();
    modeloItens_->clear();
    itens_.clear();
    MostraDetalhe(p);
    TDMConta* dm = &principal_.dm;
    EmSegundoPlano<ResultadoItens>(
        this, kAguarde,
        [dm, numero = p.numero] {
            ResultadoItens r;
            r.ok = GetItensPedido_online(*dm, numero, &r.itens, &r.falha);
            return r;
        },
        [this](const ResultadoItens& r) {
            ocupado_ = false;
            // The caption loses the previous order's count here, since no items were received for
            // this one.
            if (!r.ok) {
                LabelItens->setText(QStringLiteral("itens comprados"));
                Mensagens().Mensagem(r.falha.mensagem);
                Q_EMIT consultaTerminou();
                return;
            }
            MostraItens(atual_, r.itens);
            Q_EMIT consultaTerminou();
        });
}

void TPesquisaPedido::CarregaPedidos(const QVector<PedidoOnline>& pedidos)
{
    pedidos_ = pedidos;
    // Set before PreencheLista, which needs it to decide whether an empty list gets its notice.
    carregada_ = true;
    PreencheLista();
    // The same range need not be searched twice; the button comes back when either date changes.
    BtnConsultar->setEnabled(false);
}

void TPesquisaPedido::MostraItens(const PedidoOnline& p, const QVector<ItemPedidoOnline>& itens)
{
    // ListView1ItemClick passes atual_ itself as p, in which case this assignment changes nothing.
    atual_ = p;
    MostraDetalhe(p);
    // Has to precede the new rows: photos are delivered by row number, and one still on its way
    // for row 3 of the old order would land on row 3 of this one.
    LimpaFotos();
    itens_ = itens;
    modeloItens_->clear();
    const SessionState& e = principal_.estado;
    // Rows are added in the order of itens_, so a row number also indexes the item; the photo
    // loading relies on that.
    for (const ItemPedidoOnline& it : itens_) {
        auto* item = new QStandardItem(it.nome);
        item->setData(QStringLiteral("Código: ") + it.cod_prod + QStringLiteral("   ")
                + it.CorExibida(e.VAR_COR_ANTIGOS) + QLatin1Char(' ') + it.TamanhoExibido(e.VAR_TAM_ANTIGOS),
            TMultiDetailItemAppearance::Detail1);
        item->setData(it.TextoQuantidade(), TMultiDetailItemAppearance::Detail2);
        item->setData(QStringLiteral("R$ ") + FormataNumero(it.total, Padrao::Dinheiro),
            TMultiDetailItemAppearance::Detail3);
        modeloItens_->appendRow(item);
    }
    // The singular covers zero as well: 0 and 1 give "item comprado", 2 gives "itens comprados".
    const int n = itens_.size();
    LabelItens->setText(QString::number(n)
        + (n <= 1 ? QStringLiteral(" item comprado") : QStringLiteral(" itens comprados")));
    TabControl1->setCurrentWidget(TabItemDetalhe);
    BtnConsultar->setVisible(false);
    BtnFechar->setVisible(false);
    BtnVoltar->setVisible(true);
    // Only an order that can be edited offers the button, and BtnEditarClick tests the same
    // condition again.
    BtnEditar->setVisible(p.Editavel());
    // The timer belongs to this order's downloads: another order shown meanwhile cancels it.
    QTimer::singleShot(150, fotos_, [this] { CarregaFotosVisiveis(); });
}

void TPesquisaPedido::LimpaFotos()
{
    // Deleting the object also ends the pending timers that have it as their context, so
    // CarregaFotosVisiveis is not run on behalf of the former order.
    delete fotos_;
    fotos_ = new EntregaSegundoPlano(this);
    // Forgetting the requests lets each row of the next order ask for its own photo.
    fotoPedida_.clear();
}

// Requests photos just for the item rows in view, each at most once per displayed order. It runs
// on scrolling, on folding the summary and shortly after the items appear, so it has to cope with
// repeated calls.
void TPesquisaPedido::CarregaFotosVisiveis()
{
    if (TabControl1->currentWidget() != TabItemDetalhe)
        return;
    // Rows from kPosicoesFoto on never request a photo.
    const int n = qMin(modeloItens_->rowCount(), int(kPosicoesFoto));
    if (fotoPedida_.size() < n)
        fotoPedida_.resize(n);
    const QRect visivel = ListView2->viewport()->rect();
    const QModelIndex topo = ListView2->indexAt(visivel.topLeft());
    const QString urlFotos = principal_.dm.url_fotos;
    const QString ca = principal_.dm.cfg.arquivoCAWeb;
    // Starts at the row under the top edge and stops at the first one below the bottom. With rows
    // 100 px high, a view of 250 px and a scroll of 120 px, row 1 starts at -20 and is taken, as
    // are rows 2 and 3; row 4 starts at 280 and ends the loop.
    for (int linha = topo.isValid() ? topo.row() : 0; linha < n; ++linha) {
        const QRect r = ListView2->visualRect(modeloItens_->index(linha, 0));
        if (r.top() > visivel.bottom())
            break;
        if (!r.intersects(visivel) || fotoPedida_[linha])
            continue;
        // Marked before the download, so scroll events meanwhile do not request it again. A failed
        // photo is not retried either until LimpaFotos resets the marks.
        fotoPedida_[linha] = true;
        const QString url = EnderecoFotoItem(urlFotos, itens_[linha]);
        // Without an address there is nothing to download; the null image makes PoeFoto show the
        // "not found" picture.
        if (url.isEmpty()) {
            PoeFoto(linha, QImage());
            continue;
        }
        // The address and the certificate path are copied into the job. The image is decoded there
        // as a QImage, because a QPixmap belongs to the GUI thread, and PoeFoto converts it on
        // delivery.
        fotos_->Executa([this, linha, url, ca](const EntregaSegundoPlano::Posta& posta) {
            const FotoBaixada f = BaixaFoto(url, ca);
            // An empty answer and data that cannot be decoded both end as a null image, which
            // stands for "no photo" from here on.
            QImage foto;
            if (!f.corpo.isEmpty() && !foto.loadFromData(f.corpo))
                foto = QImage();
            posta([this, linha, foto] { PoeFoto(linha, foto); });
        });
    }
}

void TPesquisaPedido::PoeFoto(int linha, const QImage& foto)
{
    // The row may no longer exist if the model was emptied, and item() then returns null.
    QStandardItem* item = modeloItens_->item(linha);
    if (!item)
        return;
    const int lado = TMultiDetailItemAppearance::LadoImagem;
    const QPixmap p = foto.isNull() ? FotoNaoEncontrada() : QPixmap::fromImage(foto);
    // Scaled to fit a square of that side with its proportions kept, so a picture that is not
    // square fills only one dimension.
    item->setData(p.scaled(lado, lado, Qt::KeepAspectRatio, Qt::SmoothTransformation), Qt::DecorationRole);
    // Records whether the row shows a real photo or the substitute, which the decoration alone
    // does not tell.
    item->setData(!foto.isNull(), PapelFoto);
}

// Fills the summary from the order the list already holds, without a request. It runs at the click
// and again from MostraItens, so the summary also matches the order when MostraItens is called
// directly.
void TPesquisaPedido::MostraDetalhe(const PedidoOnline& p)
{
    LabelNumero->setText(uUtil::ZerosEsquerda(QString::number(p.numero), 6));
    LabelData->setText(FormataData(p.data));
    LabelCliente->setText(p.nome);
    LabelStatus->setText(p.TextoStatus());
    LabelAtualizado->setText(FormataData(Clock::today()));
    LabelQuantidade->setText(FormataNumero(p.quant, Padrao::Quantidade));
    LabelFrete->setText(FormataNumero(p.valor_frete, Padrao::Dinheiro));
    LabelDesconto->setText(FormataNumero(p.vlr_desconto, Padrao::Dinheiro));
    LabelValorTotal->setText(FormataNumero(p.valor, Padrao::Dinheiro));
}

void TPesquisaPedido::BtnEditarClick()
{
    if (ocupado_ || !atual_.Editavel())
        return;
    ocupado_ = true;
    TDMConta* dm = &principal_.dm;
    // Copied so that the token and the address opened later refer to the same order, whatever
    // atual_ holds by then.
    const int numero = atual_.numero;
    EmSegundoPlano<ResultadoToken>(
        this, kAguarde,
        [dm, numero] {
            ResultadoToken r;
            // A token is requested for each click and is not kept afterwards.
            r.ok = GeraTokenPedido(*dm, numero, &r.token, &r.erro);
            return r;
        },
        [this, dm, numero](const ResultadoToken& r) {
            ocupado_ = false;
            if (!r.ok) {
                Mensagens().Mensagem(r.erro);
            } else {
                const RegistroConfiguracoes& c = dm->Configuracao;
                const QString url = UrlEditorPedido(
                    dm->cfg.hostWeb, numero, r.token, c.empresa.toString(), c.filial.toString());
                // In strict mode Qt does not repair a malformed address; it yields an invalid QUrl
                // instead.
                AbridorUrl::Atual().Abre(QUrl(url, QUrl::StrictMode));
            }
            Q_EMIT consultaTerminou();
        });
}

void TPesquisaPedido::BtnVoltarClick()
{
    // Goes back without a new search, so the list, the tab and the total are as they were left.
    MostraLista();
}

void TPesquisaPedido::BtnFecharClick()
{
    reject();
}

// The back key acts as "Voltar" when that button shows, otherwise as "Fechar".
void TPesquisaPedido::keyPressEvent(QKeyEvent* ev)
{
    // Keys that AceitaTeclaVoltar turns down go on to QDialog's own handling.
    if (AceitaTeclaVoltar(ev)) {
        // The visibility of this button tells which page is open, as MostraLista hides it and
        // MostraItens shows it.
        if (BtnVoltar->isVisible())
            BtnVoltarClick();
        else
            BtnFecharClick();
        return;
    }
    QDialog::keyPressEvent(ev);
}

} // namespace vendas
