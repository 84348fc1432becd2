/*
 * Shows the stock of one product as a list with a row per colour and size, plus the total. The
 * first show starts a short timer, whose handler checks `produto` and calls Carrega; the caller
 * must therefore set `produto` before the dialog is shown. Carrega builds the row widgets once,
 * and the check box later only shows or hides labels inside them, found by object name. Row
 * heights are worked out again after each such change and when the list's width changes. A tap on
 * a row accepts the dialog, while Voltar or a failed load rejects it.
 */
#include "lookups/ui/MostraEstoque.h"

#include "app/ui/uClientPrincipal.h"
#include "common/Formatos.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace vendas {

namespace {

QLabel* Rot(QWidget* pai, const QString& nome, const QString& texto = QString())
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    return l;
}

QString Qtd(const QString& legenda, double valor)
{
    return legenda + QLatin1Char(' ') + FormataNumero(valor, Padrao::Quantidade);
}

// Colour swatch of a row: the colour of "#RRGGBB", opaque white when empty or unreadable.
QPixmap Amostra(const QString& corHtml)
{
    QColor cor(Qt::white);
    // "#FF8000" passes the length test and its six digits are read in base 16 as red 255, green
    // 128, blue 0. Text such as "#GG0000" fails the conversion and stays white.
    if (corHtml.size() == 7 && corHtml.startsWith(u'#')) {
        bool ok = false;
        const uint rgb = corHtml.mid(1, 6).toUInt(&ok, 16);
        if (ok)
            cor = QColor::fromRgb(0xFF000000u | rgb);
    }
    QPixmap p(22, 16);
    p.fill(cor);
    // A thin grey edge keeps a white swatch visible on the white list.
    QPainter pt(&p);
    pt.setPen(QColor(0x9A, 0xA4, 0xAE));
    // A one-pixel outline reaches one pixel past the given width and height, so 21 by 15 puts it
    // on the last column and row of the 22 by 16 swatch.
    pt.drawRect(0, 0, p.width() - 1, p.height() - 1);
    return p;
}

} // namespace

TMostraEstoque::TMostraEstoque(TFormPrincipal& principal, QWidget* pai)
    : QDialog(pai)
    , principal_(principal)
{
    setObjectName(QStringLiteral("MostraEstoque"));
    setWindowTitle(QStringLiteral("Pesquisa Caixa"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(Estilo::Cabecalho(QStringLiteral("Pesquisa Caixa"), this));

    auto* topo = new QWidget(this);
    auto* lt = new QVBoxLayout(topo);
    lt->setContentsMargins(12, 8, 12, 4);
    Label2 = new TRotuloQuebra(topo);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lt->addWidget(Label2);
    auto* linhaUsuario = new QHBoxLayout;
    linhaUsuario->addWidget(Rot(topo, QStringLiteral("LabelUsuario"), QStringLiteral("Usuário:")));
    LabelAtendente = Rot(topo, QStringLiteral("LabelAtendente"), principal_.estado.AtendenteNome);
    linhaUsuario->addWidget(LabelAtendente, 1);
    lt->addLayout(linhaUsuario);
    auto* linhaDetalhe = new QHBoxLayout;
    CheckBox1 = new TCaixaMarcar(QStringLiteral("Detalhar Itens"), topo);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setMinimumHeight(Estilo::kAlvoToque);
    LabelAguarde = Rot(topo, QStringLiteral("LabelAguarde"), QStringLiteral("Aguarde..."));
    linhaDetalhe->addWidget(CheckBox1);
    linhaDetalhe->addStretch(1);
    linhaDetalhe->addWidget(LabelAguarde);
    lt->addLayout(linhaDetalhe);
    auto* linhaTotal = new QHBoxLayout;
    linhaTotal->addWidget(Rot(topo, QStringLiteral("LabelTotal"), QStringLiteral("Total:")));
    LabelTot = Rot(topo, QStringLiteral("LabelTot"), QStringLiteral("...Aguarde..."));
    LabelTot->setStyleSheet(QStringLiteral("font-weight: bold;"));
    LabelUnid = Rot(topo, QStringLiteral("LabelUnid"));
    linhaTotal->addWidget(LabelTot);
    linhaTotal->addWidget(LabelUnid);
    linhaTotal->addStretch(1);
    lt->addLayout(linhaTotal);
    raiz->addWidget(topo);

    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The viewport is watched rather than the list because its width is what the rows really get.
    // ListView1 must be set before this, as eventFilter uses it.
    ListView1->viewport()->installEventFilter(this);
    raiz->addWidget(ListView1, 1);

    auto* pe = new QWidget(this);
    auto* lp = new QHBoxLayout(pe);
    lp->setContentsMargins(12, 8, 12, 8);
    BtnVoltar = new QPushButton(QStringLiteral("Voltar"), pe);
    BtnVoltar->setObjectName(QStringLiteral("BtnVoltar"));
    BtnVoltar->setMinimumHeight(Estilo::kAlvoToque);
    lp->addWidget(BtnVoltar);
    raiz->addWidget(pe);

    TimerPesquisaProduto = new QTimer(this);
    TimerPesquisaProduto->setObjectName(QStringLiteral("TimerPesquisaProduto"));
    // The delay lets the dialog appear with its "Aguarde" texts before the load, which runs on the
    // screen thread and holds up painting.
    TimerPesquisaProduto->setInterval(200);
    TimerPesquisaProduto->setSingleShot(true);
    connect(TimerPesquisaProduto, &QTimer::timeout, this, &TMostraEstoque::TimerPesquisaProdutoTimer);
    connect(CheckBox1, &QCheckBox::toggled, this, &TMostraEstoque::CheckBox1Change);
    connect(ListView1, &QListWidget::itemClicked, this, &TMostraEstoque::ListView1ItemClick);
    connect(BtnVoltar, &QPushButton::clicked, this, &QDialog::reject);
}

void TMostraEstoque::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // A dialog can receive this event again after being hidden; the flag keeps the load to the
    // first time.
    if (!iniciado_) {
        iniciado_ = true;
        TimerPesquisaProduto->start();
    }
}

void TMostraEstoque::keyReleaseEvent(QKeyEvent* ev)
{
    // The hardware back key is swallowed while the on-screen keyboard is closed.
    if (ev->key() == Qt::Key_Back && !principal_.Teclado_aberto) {
        ev->accept();
        return;
    }
    QDialog::keyReleaseEvent(ev);
}

void TMostraEstoque::Fecha(const QString& mensagem)
{
    Mensagens().Mensagem(mensagem);
    reject();
}

void TMostraEstoque::TimerPesquisaProdutoTimer()
{
    TimerPesquisaProduto->stop();
    if (produto.trimmed().isEmpty()) {
        Fecha(QStringLiteral("Favor definir um código válido."));
        return;
    }
    Carrega();
}

void TMostraEstoque::Carrega()
{
    QString mensagem;
    // Fecha has already rejected the dialog on this path, so nothing below may run; the list has
    // not been touched yet.
    if (!CarregaEstoque(principal_.dm.db, produto, &dados_, &mensagem)) {
        Fecha(mensagem);
        return;
    }
    // This must be set before CheckBox1Change runs at the end, since it decides whether PRODUCAO
    // can be seen.
    tem_outros_prod = dados_.outrosEstoques;
    ListView1->clear();
    QPixmap amostra;
    QString corAnterior;
    // Needed because corAnterior starts empty: a first row with an empty colour would look
    // unchanged and get a null swatch. For colours A, A, B, A three swatches are drawn.
    bool primeira = true;
    for (const LinhaEstoqueCor& l : dados_.linhas) {
        // Rows of the same colour as the previous one share its swatch.
        if (primeira || l.corHtml != corAnterior)
            amostra = Amostra(l.corHtml);
        primeira = false;
        corAnterior = l.corHtml;

        // Created without a parent because setItemWidget hands it to the list's viewport, which
        // then owns it. The labels belong to this widget and go with it.
        auto* linha = new QWidget;
        linha->setObjectName(QStringLiteral("LinhaEstoque"));
        auto* g = new QGridLayout(linha);
        g->setContentsMargins(8, 2, 8, 2);
        g->setVerticalSpacing(0);
        auto* sw = Rot(linha, QStringLiteral("image"));
        sw->setPixmap(amostra);
        sw->setFixedSize(22, 16);
        g->addWidget(sw, 0, 0);
        // A long colour name takes a second line: colours are told apart by it.
        auto* cor = new TRotuloQuebra(linha);
        cor->setObjectName(QStringLiteral("COR"));
        cor->setText(QStringLiteral("Cor: ") + l.codCor + QLatin1Char(' ') + l.nome);
        g->addWidget(cor, 0, 1);
        g->addWidget(Rot(linha, QStringLiteral("TAMANHO"), l.tamanho), 0, 2);
        auto* saldo = Rot(linha, QStringLiteral("SALDO"),
            QStringLiteral("Saldo: ") + FormataNumero(l.saldo, Padrao::Quantidade));
        saldo->setStyleSheet(QStringLiteral("font-weight: bold;"));
        g->addWidget(saldo, 0, 3, Qt::AlignRight);
        // CheckBox1Change finds the detail labels by these object names and uses the result
        // without a null test, so a name changed here must be changed there too.
        g->addWidget(Rot(linha, QStringLiteral("QUANT"), Qtd(QStringLiteral("Estoque:"), l.quant)), 1, 1);
        g->addWidget(
            Rot(linha, QStringLiteral("PEDIDO"), Qtd(QStringLiteral("Empenhado:"), l.pedido)), 1, 2, 1, 2);
        g->addWidget(
            Rot(linha, QStringLiteral("PED_COMPRA"), Qtd(QStringLiteral("Ped.compra:"), l.pedCompra)), 2, 1);
        g->addWidget(Rot(linha, QStringLiteral("PRODUCAO"), Qtd(QStringLiteral("Prod+O.Est:"), l.producao)),
            2, 2, 1, 2);
        g->setColumnStretch(1, 1);
        auto* item = new QListWidgetItem(ListView1);
        ListView1->setItemWidget(item, linha);
    }
    LabelAguarde->hide();
    LabelTot->setText(FormataNumero(dados_.total, Padrao::Quantidade));
    // Called directly because the box has not been toggled: new rows have their detail labels
    // visible until this applies the current choice and sets the heights.
    CheckBox1Change();
    if (ListView1->count() > 0)
        ListView1->setCurrentRow(0);
}

void TMostraEstoque::CheckBox1Change()
{
    const bool detalhe = CheckBox1->isChecked();
    for (int i = 0; i < ListView1->count(); ++i) {
        QListWidgetItem* item = ListView1->item(i);
        QWidget* linha = ListView1->itemWidget(item);
        for (const char* nome : { "QUANT", "PEDIDO", "PED_COMPRA" })
            linha->findChild<QLabel*>(QString::fromLatin1(nome))->setVisible(detalhe);
        // This figure needs both the detail option and stock from other sources, so it stays
        // hidden when tem_outros_prod is false, even with details on.
        linha->findChild<QLabel*>(QStringLiteral("PRODUCAO"))->setVisible(detalhe && tem_outros_prod);
    }
    // Heights come after visibility because hidden labels take no room in the row's layout.
    AjustaAlturas();
}

void TMostraEstoque::AjustaAlturas()
{
    const int minima = CheckBox1->isChecked() ? kAlturaDetalhe : kAlturaSimples;
    const int largura = ListView1->viewport()->width();
    for (int i = 0; i < ListView1->count(); ++i) {
        QListWidgetItem* item = ListView1->item(i);
        QWidget* linha = ListView1->itemWidget(item);
        // The colour label can wrap, so the height depends on the width available. The larger of
        // this and the fixed minimum is used: a short name keeps the minimum and a long one makes
        // its row grow. The hint's width is 0 because only the height matters here.
        const int precisa = linha->hasHeightForWidth() ? linha->heightForWidth(largura) : 0;
        item->setSizeHint(QSize(0, qMax(minima, precisa)));
    }
}

bool TMostraEstoque::eventFilter(QObject* obj, QEvent* ev)
{
    // At another width a colour name may take more or fewer lines.
    if (obj == ListView1->viewport() && ev->type() == QEvent::Resize
        && static_cast<QResizeEvent*>(ev)->oldSize().width() != ListView1->viewport()->width())
        AjustaAlturas();
    // The filter only watches the resize; the event still goes on to the viewport as usual.
    return QDialog::eventFilter(obj, ev);
}

// Which row was tapped is not recorded; the caller learns only that the dialog was accepted.
void TMostraEstoque::ListView1ItemClick(QListWidgetItem*)
{
    accept();
}

} // namespace vendas
