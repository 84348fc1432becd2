/*
 * Lets the user set how much of each colour and size of one product the working order holds. Abre
 * builds the screen over the main window, FormShow loads the product, its colours and the order's
 * summaries, and a tapped colour fills the size rows. Confirming there checks the boxes first,
 * then hands the whole colour to GravaCorGrade and redraws the list and totals. The three
 * FDMemTable members carry the data between these steps, and CorAtual ties the size page to its
 * colour row. List rows and size boxes match table rows by index, so they must stay in step.
 */
#include "order/ui/uProdutoGrade.h"

#include "app/ui/DadosProduto.h"
#include "app/ui/uClientPrincipal.h"
#include "common/Documentos.h"
#include "common/Formatos.h"
#include "common/uUtil.h"
#include "order/Cabecalho.h"
#include "order/Catalogo.h"
#include "order/ItensConta.h"
#include "order/SubTotais.h"
#include "order/ValorItem.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaPedido.h"
#include "pages/ui/PaginaQuantidade.h"
#include "store/Db.h"
#include "ui/Fotos.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vendas {

namespace {

// Half of the smallest step a quantity has at three decimals. Once rounded, a quantity is either 0
// or at least 0.001, so this limit separates the two without an exact test on a double.
constexpr double kQuantMinima = 0.0005;
// Used twice: EditObs gets it as its limit, and PreparaObsItem applies it again when the colour is
// saved.
constexpr int kMaxObsItem = 50;
// Characters kept of a colour summary. ResumoCor and BtnTamanhoConfirmarClick both cut to it, so a
// summary built on saving has the same limit as one read from the order.
constexpr int kMaxResumo = 250;

// Observation of the product's lines: "%" spelled out, upper case, no single quotes, at most 50.
QString PreparaObsItem(const QString& obs)
{
    return PreparaObsLimitada(obs, kMaxObsItem);
}

// A quantity box's text as a number ("2,5"); an unreadable text gives 0.
double LeBox(const QString& texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// One entry of a colour summary: "2 P".
QString ParteResumo(double quant, const QString& tamanho)
{
    return NumeroPadrao(quant) + QLatin1Char(' ') + tamanho;
}

// Colour swatch for a row of the colour list. Its 40 by 40 size equals the list's icon size, and
// the square is inset by 2 pixels so that its outline is not clipped at the edge.
QPixmap Amostra(const QString& html)
{
    QPixmap px(40, 40);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    QColor cor(html.trimmed());
    // An empty or unknown colour text leaves QColor invalid; grey takes its place so the row still
    // shows a swatch.
    if (!cor.isValid())
        cor = Qt::lightGray;
    p.setBrush(cor);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    p.drawRoundedRect(QRectF(2, 2, 36, 36), 6, 6);
    return px;
}

// Quantity box: only digits and one decimal comma ('.' is taken as ','); a leading '0' is
// refused; Enter moves on. After every change the text is cut to three decimals.
class FiltroQuantidade : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key, false lets the line edit handle it. Only key presses are
    // judged here; pasted text and text set by code are handled by the textChanged connection made
    // in the constructor.
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        // The cast holds because the constructor installs this filter on the quantity boxes and on
        // nothing else.
        auto* box = static_cast<QLineEdit*>(obj);
        auto* k = static_cast<QKeyEvent*>(ev);
        const QString t = k->text();
        // Keys without a printable character, such as Backspace, the arrows or Enter, pass
        // through; otherwise the box could not be corrected or left.
        if (t.size() != 1 || !t.at(0).isPrint())
            return false;
        const QChar c = t.at(0);
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            // The comma is inserted by hand because the key may have been a point. With "2,5"
            // already in the box, a second separator is swallowed without effect.
            if (!box->text().contains(QLatin1Char(',')))
                box->insert(QStringLiteral(","));
            return true;
        }
        if (!c.isDigit())
            return true;
        // Tested against an empty box only, so "10" can still be typed: the box holds "1" by then.
        if (c == QLatin1Char('0') && box->text().isEmpty())
            return true;
        return false;
    }
};

} // namespace

// ---------------------------------------------------------------- construction

TFormProdutoGrade* TFormProdutoGrade::Abre(
    TFormPrincipal& principal, const QString& codProduto, std::function<void()> aoFechar)
{
    // The main window is the Qt parent and owns the screen. A caller must not keep using the
    // returned pointer after the screen closes, since Fecha schedules its deletion.
    auto* tela = new TFormProdutoGrade(principal, codProduto, &principal);
    tela->aoFechar_ = std::move(aoFechar);
    tela->setGeometry(principal.rect());
    principal.installEventFilter(tela); // follows the main screen's size
    // On failure the screen has not been shown and `aoFechar` does not run. Destroying the object
    // also ends its role as event filter of the main window, so nothing has to be uninstalled.
    if (!tela->FormShow()) {
        tela->deleteLater();
        return nullptr;
    }
    tela->show();
    tela->raise();
    tela->ListViewProdutoCor->setFocus();
    return tela;
}

// Builds both pages once, without product data; FormShow and ListViewProdutoCorItemClick fill the
// controls later. The size rows are created up front and reused for every colour, which is why
// their contents must be reset each time a colour is opened.
TFormProdutoGrade::TFormProdutoGrade(TFormPrincipal& principal, const QString& codProduto, QWidget* pai)
    : QWidget(pai)
    , principal_(principal)
    , codProduto_(codProduto)
{
    setObjectName(QStringLiteral("FormProdutoGrade"));
    // A QWidget subclass does not paint a style sheet background without this attribute, and the
    // main screen lies right underneath.
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    FDMemTableProdutoCor = TabelaProdutoCor();
    FDMemTableProdutoTamanho = TabelaProdutoTamanho();

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(Estilo::Cabecalho(QStringLiteral("Cores e tamanhos"), this));

    // Customer and product, shared by both pages.
    auto* topo = new QWidget(this);
    auto* lt = new QHBoxLayout(topo);
    lt->setContentsMargins(12, 6, 12, 6);
    ImageProduto = new QLabel(topo);
    ImageProduto->setObjectName(QStringLiteral("ImageProduto"));
    ImageProduto->setFixedSize(72, 72);
    ImageProduto->setScaledContents(true);
    // QLabel has no click signal, so eventFilter watches the picture and opens the photo screen on
    // release.
    ImageProduto->installEventFilter(this);
    lt->addWidget(ImageProduto);
    auto* textos = new QVBoxLayout;
    // The customer's document and name end in an ellipsis when too long; the product caption
    // wraps, keeping "R$" with its amount.
    auto rotulo = [](QLabel* l, const char* nome) {
        l->setObjectName(QString::fromLatin1(nome));
        l->setProperty("papel", "rotulo");
        return l;
    };
    LabelCPF = rotulo(new TRotuloElidido(topo), "LabelCPF");
    LabelNome = rotulo(new TRotuloElidido(topo), "LabelNome");
    LabelProduto = rotulo(new TRotuloQuebra(topo), "LabelProduto");
    QFont negrito = LabelProduto->font();
    negrito.setBold(true);
    LabelProduto->setFont(negrito);
    textos->addWidget(LabelCPF);
    textos->addWidget(LabelNome);
    textos->addWidget(LabelProduto);
    lt->addLayout(textos, 1);
    raiz->addWidget(topo);

    TabControl = new QStackedWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControlGrade"));
    raiz->addWidget(TabControl, 1);

    // ---- Colour page
    TabItemCor = new QWidget;
    TabItemCor->setObjectName(QStringLiteral("TabItemCor"));
    auto* lc = new QVBoxLayout(TabItemCor);
    lc->setContentsMargins(8, 4, 8, 8);
    ListViewProdutoCor = new QListWidget(TabItemCor);
    ListViewProdutoCor->setObjectName(QStringLiteral("ListViewProdutoCor"));
    ListViewProdutoCor->setIconSize(QSize(40, 40));
    ListViewProdutoCor->setSpacing(2);
    ListViewProdutoCor->setWordWrap(true);
    // The item's row number doubles as the row in FDMemTableProdutoCor, because MostraCores adds
    // one item per table row in the same order.
    connect(ListViewProdutoCor, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* it) { ListViewProdutoCorItemClick(ListViewProdutoCor->row(it)); });
    lc->addWidget(ListViewProdutoCor, 1);
    auto* totais = new QWidget(TabItemCor);
    auto* ltot = new QHBoxLayout(totais);
    ltot->setContentsMargins(4, 0, 4, 0);
    LabelQuantidadeTotal = Estilo::Rotulo(QString(), totais, QStringLiteral("LabelQuantidadeTotal"));
    LabelValorTotal = Estilo::Rotulo(QString(), totais, QStringLiteral("LabelValorTotal"));
    LabelValorTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ltot->addWidget(LabelQuantidadeTotal);
    ltot->addStretch();
    ltot->addWidget(LabelValorTotal);
    lc->addWidget(totais);
    auto* bc = new QHBoxLayout;
    BtnCorVoltar
        = new QPushButton(Estilo::Icone(QStringLiteral("voltar")), QStringLiteral("Voltar"), TabItemCor);
    BtnCorVoltar->setObjectName(QStringLiteral("BtnCorVoltar"));
    BtnCorConfirmar = new QPushButton(
        Estilo::Icone(QStringLiteral("confirmar"), Qt::white), QStringLiteral("Confirmar"), TabItemCor);
    BtnCorConfirmar->setObjectName(QStringLiteral("BtnCorConfirmar"));
    BtnCorConfirmar->setProperty("papel", "primario");
    bc->addWidget(BtnCorVoltar, 1);
    bc->addWidget(BtnCorConfirmar, 1);
    lc->addLayout(bc);
    // Both buttons close the screen the same way. A colour is written when its size page is
    // confirmed, so nothing is pending here to save or undo.
    connect(BtnCorVoltar, &QPushButton::clicked, this, &TFormProdutoGrade::BtnCorConfirmarClick);
    connect(BtnCorConfirmar, &QPushButton::clicked, this, &TFormProdutoGrade::BtnCorConfirmarClick);
    TabControl->addWidget(TabItemCor);

    // ---- Size page
    TabItemTamanho = new QWidget;
    TabItemTamanho->setObjectName(QStringLiteral("TabItemTamanho"));
    // The size rows are a form: on a wide screen they keep a readable width, centred.
    auto* lpagina = new QVBoxLayout(TabItemTamanho);
    lpagina->setContentsMargins(0, 0, 0, 0);
    auto* colunaTamanho = new TColunaLegivel(TabItemTamanho);
    lpagina->addWidget(colunaTamanho, 1, Qt::AlignHCenter);
    auto* ls = new QVBoxLayout(colunaTamanho);
    ls->setContentsMargins(8, 4, 8, 8);
    LabelTamanhoCaption = rotulo(new TRotuloQuebra(TabItemTamanho), "LabelTamanhoCaption");
    LabelTamanhoCaption->setFont(negrito);
    ls->addWidget(LabelTamanhoCaption);
    auto* titulos = new QWidget(TabItemTamanho);
    auto* lti = new QHBoxLayout(titulos);
    lti->setContentsMargins(4, 0, 4, 0);
    auto titulo = [&](const QString& t, int esticar) {
        QLabel* l = Estilo::Rotulo(t, titulos);
        lti->addWidget(l, esticar);
        return l;
    };
    // The stretch factors 2, 2, 3 and 2 repeat those of the size rows below, which keeps the
    // headings over their columns; change both together.
    titulo(QStringLiteral("Tamanho"), 2);
    titulo(QStringLiteral("Estoque"), 2);
    titulo(QStringLiteral("Quantidade"), 3);
    LabelPrecoCaption = titulo(QStringLiteral("Preço"), 2);
    LabelPrecoCaption->setObjectName(QStringLiteral("LabelPrecoCaption"));
    ls->addWidget(titulos);

    auto* rolagem = new QScrollArea(TabItemTamanho);
    rolagem->setObjectName(QStringLiteral("VertScrollBoxTamanho"));
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* linhas = new QWidget;
    auto* ll = new QVBoxLayout(linhas);
    ll->setContentsMargins(4, 0, 4, 0);
    ll->setSpacing(4);
    // One filter serves all the boxes: it keeps no state and receives the box concerned with each
    // event.
    auto* filtro = new FiltroQuantidade(this);
    for (int i = 0; i < kMaxTamanhos; ++i) {
        const QString n = QString::number(i + 1);
        LayoutTam[i] = new QWidget(linhas);
        LayoutTam[i]->setObjectName(QStringLiteral("LayoutTam") + n);
        auto* lr = new QHBoxLayout(LayoutTam[i]);
        lr->setContentsMargins(0, 0, 0, 0);
        LblTam[i] = Estilo::Rotulo(QString(), LayoutTam[i], QStringLiteral("LblTam") + n);
        LblEst[i] = Estilo::Rotulo(QString(), LayoutTam[i], QStringLiteral("LblEst") + n);
        Edit[i] = new QLineEdit(LayoutTam[i]);
        Edit[i]->setObjectName(QStringLiteral("Edit") + n);
        Edit[i]->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        Edit[i]->setAlignment(Qt::AlignRight);
        Edit[i]->installEventFilter(filtro);
        EnterComoTab::Instala(Edit[i]);
        QLineEdit* box = Edit[i];
        connect(box, &QLineEdit::textChanged, box, [box](const QString& t) {
            // setText emits textChanged again and re-enters this handler; the comparison ends the
            // recursion as soon as filtering leaves the text unchanged.
            const QString f = FiltraNumero(t, 3);
            if (f != t)
                box->setText(f);
        });
        Preco[i] = Estilo::Rotulo(QString(), LayoutTam[i], QStringLiteral("Preco") + n);
        lr->addWidget(LblTam[i], 2);
        lr->addWidget(LblEst[i], 2);
        lr->addWidget(Edit[i], 3);
        lr->addWidget(Preco[i], 2);
        ll->addWidget(LayoutTam[i]);
        LayoutTam[i]->hide();
    }
    ll->addStretch();
    rolagem->setWidget(linhas);
    ls->addWidget(rolagem, 1);

    LabelObs = Estilo::Rotulo(QString(), TabItemTamanho, QStringLiteral("LabelObs"));
    LabelObs->setWordWrap(true);
    ls->addWidget(LabelObs);
    EditObs = CriaEdit(
        QStringLiteral("EditObs"), QStringLiteral("Observação"), TabItemTamanho, true, kMaxObsItem);
    // textEdited fires for typing but not for setText, so loading a stored observation raises no
    // message. The test `size > 49` is met once the 50th character is in.
    connect(EditObs, &QLineEdit::textEdited, this, [](const QString& t) {
        if (t.size() > kMaxObsItem - 1)
            Mensagens().Mensagem(QStringLiteral("Observação com tamanho máximo permitido."));
    });
    ls->addWidget(EditObs);
    auto* bt = new QHBoxLayout;
    BtnTamanhoVoltar
        = new QPushButton(Estilo::Icone(QStringLiteral("voltar")), QStringLiteral("Voltar"), TabItemTamanho);
    BtnTamanhoVoltar->setObjectName(QStringLiteral("BtnTamanhoVoltar"));
    BtnTamanhoConfirmar = new QPushButton(
        Estilo::Icone(QStringLiteral("confirmar"), Qt::white), QStringLiteral("Confirmar"), TabItemTamanho);
    BtnTamanhoConfirmar->setObjectName(QStringLiteral("BtnTamanhoConfirmar"));
    BtnTamanhoConfirmar->setProperty("papel", "primario");
    bt->addWidget(BtnTamanhoVoltar, 1);
    bt->addWidget(BtnTamanhoConfirmar, 1);
    ls->addLayout(bt);
    connect(BtnTamanhoVoltar, &QPushButton::clicked, this, &TFormProdutoGrade::BtnTamanhoVoltarClick);
    connect(BtnTamanhoConfirmar, &QPushButton::clicked, this, &TFormProdutoGrade::BtnTamanhoConfirmarClick);
    TabControl->addWidget(TabItemTamanho);
}

// ---------------------------------------------------------------- colour page

bool TFormProdutoGrade::FormShow()
{
    TDMConta& dm = principal_.dm;
    BtnCorVoltar->hide();
    QString erro;
    MemTable produtos;
    bool achou = false;
    if (GetProdutos(dm, codProduto_, 0, &produtos, &erro)) {
        FDMemTableProdutos = TabelaProdutos();
        for (int i = 0; i < produtos.linhas(); ++i) {
            // The result is searched for the exact code and just that row is copied, so row 0 of
            // FDMemTableProdutos is the product wherever it is read later.
            if (produtos.texto(i, QStringLiteral("CODIGO")) == codProduto_) {
                QVariantList valores;
                // Values are copied by position, so the table filled by GetProdutos and the one
                // made by TabelaProdutos must have the same column order.
                for (int c = 0; c < produtos.colunas(); ++c)
                    valores << produtos.valor(i, c);
                FDMemTableProdutos.adiciona(valores);
                achou = true;
                break;
            }
        }
    }
    // The chain stops at the first failure and its order matters: CarregaResumos writes into the
    // colour rows, so GetProdutoCor has to load them first. A product that was not found ends here
    // too, with the same message.
    if (!achou || !GetProdutoCor(dm, codProduto_, &FDMemTableProdutoCor, &erro) || !CarregaResumos(&erro)) {
        Mensagens().Mensagem(MensagemFalhaCatalogo());
        return false;
    }
    const QString nome = FDMemTableProdutos.texto(0, QStringLiteral("NOME"));
    tipoPreco_ = FDMemTableProdutos.texto(0, QStringLiteral("TIPO_PRECO"));
    fotoCatalogo_ = FDMemTableProdutos.blob(0, QStringLiteral("FOTO"));

    PaginaCliente* cab = principal_.TabItemCliente;
    LabelCPF->setText(cab->EditClienteCPF->text());
    LabelNome->setText(cab->EditClienteNome->text().toUpper());
    // Price type "2" means that each size has its own price, so the caption leaves the product's
    // price out and the size rows show theirs.
    if (tipoPreco_ == QLatin1String("2"))
        LabelProduto->setText(nome);
    else
        LabelProduto->setText(nome + QStringLiteral(" - R$ ")
            + FormataNumero(FDMemTableProdutos.real(0, QStringLiteral("PRECO_UTILIZADO")), "###,##0.00"));
    LabelObs->setText(QStringLiteral("Observação para o produto ") + nome);
    AtualizaFoto();
    // A photo that arrives later changes the header and the picture given to colours saved from
    // then on. Qt drops the connection when either object is destroyed.
    connect(&principal_, &TFormPrincipal::fotoQuantidadeMudou, this, &TFormProdutoGrade::AtualizaFoto);

    MostraCores();
    AtualizaTotais();
    TabControl->setCurrentWidget(TabItemCor);
    return true;
}

// The product picture: the one the main screen's quantity page holds for the product just chosen
// (its photo may arrive while this screen is open), else the photo the catalogue keeps for it.
// The header shows it and every line written here carries it.
void TFormProdutoGrade::AtualizaFoto()
{
    QPixmap foto = principal_.DadosProduto().fotoQuantidade;
    // The shown picture and fotoLinhas_ are settled together. A photo from the quantity page is
    // encoded by FotoPng; catalogue bytes are kept as they came, once loadFromData has shown that
    // they decode.
    if (!foto.isNull()) {
        fotoLinhas_ = FotoPng(foto);
    } else if (!fotoCatalogo_.isEmpty() && foto.loadFromData(fotoCatalogo_)) {
        fotoLinhas_ = fotoCatalogo_;
    } else {
        foto = QPixmap();
        fotoLinhas_.clear();
    }
    // The placeholder is for the header alone. fotoLinhas_ stays empty in that case, so it is not
    // saved with the order lines.
    ImageProduto->setPixmap(FotoCircular(foto.isNull() ? FotoNaoEncontrada() : foto, ImageProduto->width()));
}

// Adds up the order's lines of one colour by size and joins them, so 2 of P and 3 of M give "2 P |
// 3 M". A failed read also ends the loop, so the caller must look at `ok` before using the text,
// which may be incomplete. `ok` must not be null; `erro` may be.
QString TFormProdutoGrade::ResumoCor(int codigoCor, QString* erro, bool* ok)
{
    Query q(principal_.dm.db,
        QStringLiteral("select tamanho, sum(quant) as \"quant::REAL\" from conta_itens"
                       " where cod_prod = :PROD and codigo_cor = :COR group by 1 order by autoinc"));
    q.bind(QStringLiteral(":PROD"), codProduto_).bind(QStringLiteral(":COR"), codigoCor);
    QStringList partes;
    while (q.next())
        partes << ParteResumo(q.value(1).toDouble(), q.value(0).toString());
    *ok = q.error().isEmpty();
    if (!*ok && erro)
        *erro = q.error();
    return partes.join(QStringLiteral(" | ")).left(kMaxResumo);
}

// Lists the colours the order holds of this product, then asks ResumoCor for each one. Colours
// without lines keep the QUANTIDADE they were loaded with, and a colour of the order that is
// absent from the table matches no row and is passed over.
bool TFormProdutoGrade::CarregaResumos(QString* erro)
{
    Query q(principal_.dm.db,
        QStringLiteral("select distinct codigo_cor from conta_itens where cod_prod = :PROD"));
    q.bind(QStringLiteral(":PROD"), codProduto_);
    QList<int> cores;
    while (q.next())
        cores << q.value(0).toInt();
    if (!q.error().isEmpty()) {
        if (erro)
            *erro = q.error();
        return false;
    }
    for (int cor : cores) {
        bool ok = true;
        const QString resumo = ResumoCor(cor, erro, &ok);
        if (!ok)
            return false;
        for (int i = 0; i < FDMemTableProdutoCor.linhas(); ++i)
            if (FDMemTableProdutoCor.inteiro(i, QStringLiteral("COD_COR")) == cor)
                FDMemTableProdutoCor.define(i, QStringLiteral("QUANTIDADE"), resumo);
    }
    return true;
}

// Rebuilds the whole list from FDMemTableProdutoCor, so it has to run after a summary changes.
// Sorting or skipping rows here would break the row numbers ListViewProdutoCorItemClick relies on.
void TFormProdutoGrade::MostraCores()
{
    ListViewProdutoCor->clear();
    const MemTable& t = FDMemTableProdutoCor;
    for (int i = 0; i < t.linhas(); ++i) {
        QString texto = t.texto(i, QStringLiteral("NOME_COR")) + QStringLiteral("\nDisponível: ")
            + FormataNumero(t.real(i, QStringLiteral("ESTOQUE")), "#,##0.###");
        const QString resumo = t.texto(i, QStringLiteral("QUANTIDADE"));
        if (!resumo.isEmpty())
            texto += QLatin1Char('\n') + resumo;
        auto* it = new QListWidgetItem(QIcon(Amostra(t.texto(i, QStringLiteral("COR_HTML")))), texto);
        // 56 pixels fit the name and availability lines; a row with a summary has a third line and
        // gets 74.
        it->setSizeHint(QSize(0, resumo.isEmpty() ? 56 : 74));
        ListViewProdutoCor->addItem(it);
    }
}

// Totals cover the product's lines in every colour, read from the order itself and not from the
// summaries, which are text and may be cut. With no lines both labels are hidden instead of
// showing zeros.
void TFormProdutoGrade::AtualizaTotais()
{
    Query q(principal_.dm.db, QStringLiteral("select quant, total from conta_itens where cod_prod = :PROD"));
    q.bind(QStringLiteral(":PROD"), codProduto_);
    QVector<ItemValor> itens;
    while (q.next())
        itens.append({ q.value(0).toDouble(), q.value(1).toDouble() });
    // Summed exactly, as the order's totals are.
    const SubTotais s = CalculaSubTotais(itens, 0, 0);
    const bool tem = !itens.isEmpty();
    LabelQuantidadeTotal->setVisible(tem);
    LabelValorTotal->setVisible(tem);
    if (!tem)
        return;
    LabelQuantidadeTotal->setText(QStringLiteral("Quant.: ") + NumeroPadrao(s.quantidade));
    LabelValorTotal->setText(QStringLiteral("R$ ") + FormataNumero(s.totalProdutos, "#,##0.00"));
}

// ---------------------------------------------------------------- size page

void TFormProdutoGrade::ListViewProdutoCorItemClick(int linha)
{
    if (linha < 0 || linha >= FDMemTableProdutoCor.linhas())
        return;
    TDMConta& dm = principal_.dm;
    const MemTable& cores = FDMemTableProdutoCor;
    const int cor = int(cores.inteiro(linha, QStringLiteral("COD_COR")));
    const QString nome = FDMemTableProdutos.texto(0, QStringLiteral("NOME"));
    const bool porTamanho = tipoPreco_ == QLatin1String("2");

    QString erro;
    // Nothing of the screen's state has moved yet: if the sizes cannot be read, CorAtual keeps its
    // value and the colour page stays in front.
    if (!GetProdutoTamanho(dm, codProduto_, cor, QString(), tipoPreco_, &FDMemTableProdutoTamanho, &erro)) {
        Mensagens().Mensagem(MensagemFalhaCatalogo());
        return;
    }
    CorAtual = linha;
    // Rearms the confirm button, which stays blocked after a successful save until a colour is
    // opened again.
    gravandoCor_ = false;
    LabelTamanhoCaption->setText(nome + QStringLiteral(" - ") + cores.texto(linha, QStringLiteral("NOME_COR"))
        + QStringLiteral(" - R$ ")
        + FormataNumero(FDMemTableProdutos.real(0, QStringLiteral("PRECO_UTILIZADO")), "###,##0.00"));
    // The previous colour may have had more sizes. Going from 8 sizes to 3, rows 4 to 8 would
    // otherwise remain visible with old contents.
    for (QWidget* w : LayoutTam)
        w->hide();
    LabelPrecoCaption->setVisible(porTamanho);

    const MemTable& t = FDMemTableProdutoTamanho;
    // The control arrays have kMaxTamanhos entries, so this bound keeps every loop over
    // numTamanhos_ inside them.
    numTamanhos_ = std::min(t.linhas(), int(kMaxTamanhos));
    for (int i = 0; i < numTamanhos_; ++i) {
        const QString tamanho = t.texto(i, QStringLiteral("TAMANHO"));
        const QString detalhe = t.texto(i, QStringLiteral("DETALHE")).trimmed();
        // The label may show the detail text instead of the size, so the size itself is kept as a
        // property; matching with order lines and saving both read the property.
        LblTam[i]->setText(detalhe.isEmpty() ? tamanho : detalhe);
        LblTam[i]->setProperty("tamanho", tamanho);
        LblTam[i]->setProperty("autoinc", t.valor(i, QStringLiteral("AUTOINC")));
        LblTam[i]->setProperty("preco", t.real(i, QStringLiteral("PRECO")));
        LblEst[i]->setText(NumeroPadrao(t.real(i, QStringLiteral("ESTOQUE"))));
        Preco[i]->setVisible(porTamanho);
        Preco[i]->setText(porTamanho
                ? QStringLiteral("R$ ") + FormataNumero(t.real(i, QStringLiteral("PRECO")), "#,##0.00")
                : QString());
        // Boxes are shared by all colours; without this, a quantity typed for another colour would
        // be saved for this one.
        Edit[i]->clear();
        LayoutTam[i]->show();
    }

    // What the working order already holds of this colour.
    if (!cores.texto(linha, QStringLiteral("QUANTIDADE")).isEmpty()) {
        // Runs only when the colour has a summary, which is why saving must keep QUANTIDADE up to
        // date. Each line found fills the box of its size, and its autoinc replaces the one taken
        // from the catalogue row.
        Query q(dm.db,
            QStringLiteral("select tamanho, sum(quant) as \"quant::REAL\", max(observacao) as obs, autoinc"
                           " from conta_itens where cod_prod = :PROD and codigo_cor = :COR group by 1,4"));
        q.bind(QStringLiteral(":PROD"), codProduto_).bind(QStringLiteral(":COR"), cor);
        while (q.next()) {
            const QString tamanho = q.value(0).toString();
            for (int i = 0; i < numTamanhos_; ++i) {
                if (LblTam[i]->property("tamanho").toString() == tamanho) {
                    Edit[i]->setText(NumeroPadrao(q.value(1).toDouble()));
                    LblTam[i]->setProperty("autoinc", q.value(3));
                }
            }
        }
        if (!q.error().isEmpty()) {
            Mensagens().Mensagem(MensagemFalhaCatalogo());
            return;
        }
    }
    {
        // Read over all colours, so the observation is already filled in when another colour of
        // the product is opened. MAX gives a row even when there are no lines; its null becomes an
        // empty text and clears the box.
        Query q(dm.db, QStringLiteral("SELECT MAX(observacao) FROM conta_itens WHERE cod_prod = :PROD"));
        q.bind(QStringLiteral(":PROD"), codProduto_);
        if (q.next())
            EditObs->setText(q.value(0).toString());
        else if (!q.error().isEmpty()) {
            Mensagens().Mensagem(MensagemFalhaCatalogo());
            return;
        }
    }
    // The page is switched after the last read, so a failure above leaves the user on the colour
    // page instead of a half-filled form.
    TabControl->setCurrentWidget(TabItemTamanho);
    if (numTamanhos_ > 0)
        Edit[0]->setFocus();
}

// Writes nothing. Quantities typed and not confirmed are lost, since opening a colour fills the
// boxes afresh.
void TFormProdutoGrade::BtnTamanhoVoltarClick()
{
    TabControl->setCurrentWidget(TabItemCor);
}

// Works in two passes: the boxes are checked and gathered into `tamanhos`, then the colour is
// written in one call. An early return in the first pass therefore leaves the order untouched. If
// all boxes are blank the list is empty, and the colour's summary becomes empty as well.
void TFormProdutoGrade::BtnTamanhoConfirmarClick()
{
    // The colour is written once per opening of its size page: a second tap does nothing.
    if (CorAtual < 0 || gravandoCor_)
        return;
    TDMConta& dm = principal_.dm;
    // 1. Every typed quantity is checked before anything is written; quantities are compared
    //    with the availability at their 3 decimal places.
    QVector<TamanhoGrade> tamanhos;
    QStringList resumo;
    const bool porTamanho = tipoPreco_ == QLatin1String("2");
    const double precoProduto = FDMemTableProdutos.real(0, QStringLiteral("PRECO_UTILIZADO"));
    for (int i = 0; i < numTamanhos_; ++i) {
        const QString texto = Edit[i]->text().trimmed();
        if (texto.isEmpty())
            continue;
        // "2,5" gives 2.5. A lone comma cannot be read, gives 0 and is refused by the next test;
        // an empty box was skipped above and is no error.
        const double q = uUtil::RoundTo(LeBox(texto), kCasasQuantidade);
        if (q < kQuantMinima) {
            Mensagens().Mensagem(texto + QStringLiteral(" Quantidade inválida, informe novamente"));
            return;
        }
        // Box i was filled from row i of this table, so the same index gives its availability.
        const double disponivel = FDMemTableProdutoTamanho.real(i, QStringLiteral("ESTOQUE"));
        const QString tamanho = LblTam[i]->property("tamanho").toString();
        // Availability limits the quantity only while `empenha` is set. With 3 available and 5
        // typed, the message names both figures and the focus returns to that box.
        if (dm.estado.empenha && QuantidadeExcede(q, disponivel)) {
            Mensagens().Mensagem(QStringLiteral("Solicitado ") + FormataNumero(q, "#,##0.###")
                + QStringLiteral(" do tamanho ") + tamanho + QStringLiteral(", mas só esta disponível ")
                + FormataNumero(disponivel, "#,##0.###") + QStringLiteral(". Verifique!!"));
            Edit[i]->setFocus();
            return;
        }
        TamanhoGrade t;
        t.tamanho = tamanho;
        t.autoinc = LblTam[i]->property("autoinc");
        t.quant = q;
        // Sizes carry their own price for price type "2"; otherwise all of them take the product's
        // price.
        t.preco = porTamanho ? LblTam[i]->property("preco").toDouble() : precoProduto;
        tamanhos.append(t);
        resumo << ParteResumo(q, tamanho);
    }

    // 2-5. The colour's lines are replaced as a whole, all or nothing.
    const MemTable& cores = FDMemTableProdutoCor;
    CorGrade cor;
    cor.codProd = codProduto_;
    cor.nome = FDMemTableProdutos.valor(0, QStringLiteral("NOME"));
    cor.codigoCor = cores.valor(CorAtual, QStringLiteral("COD_COR"));
    cor.codigoCorForn = cores.valor(CorAtual, QStringLiteral("COD_COR_FORN"));
    cor.nomeCor = cores.valor(CorAtual, QStringLiteral("NOME_COR"));
    cor.observacao = PreparaObsItem(EditObs->text());
    cor.foto = fotoLinhas_;
    // Set before the write so that a second tap is ignored. A failure releases it for another try
    // with the typed values still in the boxes; after success it stays set until a colour is
    // opened again.
    gravandoCor_ = true;
    QString erro;
    if (!GravaCorGrade(dm, cor, tamanhos, &erro)) {
        gravandoCor_ = false;
        Mensagens().Mensagem(QStringLiteral("Não foi possível gravar os itens da cor: ") + erro);
        return;
    }
    // The summary is updated in memory from the quantities just saved, without another query. It
    // must be set before MostraCores, which draws from this table.
    FDMemTableProdutoCor.define(
        CorAtual, QStringLiteral("QUANTIDADE"), resumo.join(QStringLiteral(" | ")).left(kMaxResumo));
    MostraCores();
    AtualizaTotais();
    TabControl->setCurrentWidget(TabItemCor);
}

// ---------------------------------------------------------------- closing

void TFormProdutoGrade::BtnCorConfirmarClick()
{
    // Closing runs once: a second tap while the screen goes away does nothing.
    if (fechando_)
        return;
    fechando_ = true;
    Fecha();
}

// The callback runs before the order items page appears, so what it refreshes is ready by then. It
// is optional, and calling an empty std::function would throw. deleteLater is needed because this
// runs inside the clicked signal of a button the screen owns.
void TFormProdutoGrade::Fecha()
{
    hide();
    if (aoFechar_)
        aoFechar_();
    principal_.MudaPagina(TFormPrincipal::Pedido);
    deleteLater();
}

// Handles two watched objects: the main window, whose resizes this screen copies because no layout
// does it, and the product picture. The resize is passed on, as the main window still needs it;
// the picture's release is consumed.
bool TFormProdutoGrade::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == &principal_ && ev->type() == QEvent::Resize)
        setGeometry(principal_.rect());
    if (obj == ImageProduto && ev->type() == QEvent::MouseButtonRelease) {
        principal_.AbreTela(principal_.telas.VisualizaFotos);
        return true;
    }
    return QWidget::eventFilter(obj, ev);
}

void TFormProdutoGrade::keyReleaseEvent(QKeyEvent* ev)
{
    // The hardware back key does nothing here while the keyboard is closed.
    if (ev->key() == Qt::Key_Back && !principal_.Teclado_aberto) {
        // Accepting the event stops it here; an ignored key event would go on to the parent, the
        // main window.
        ev->accept();
        return;
    }
    QWidget::keyReleaseEvent(ev);
}

} // namespace vendas
