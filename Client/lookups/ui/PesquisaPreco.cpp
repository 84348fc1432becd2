/*
 * Runs the price check as a cycle: a typed or scanned code goes to BuscaPreco, which keeps the
 * answer in resultado_, displays it and ends in IniciaEspera. That step locks the code box and
 * starts the countdown, and Limpa puts the screen back to its empty state. Pausing or opening the
 * stock detail ends the countdown but leaves the box locked, because Limpa is the one place that
 * unlocks it. The flag esperando_ and the deadline limite_ tie the timer and the buttons together.
 */
#include "lookups/ui/PesquisaPreco.h"

#include "app/ui/uClientPrincipal.h"
#include "common/Clock.h"
#include "common/Formatos.h"
#include "common/Scanner.h"
#include "order/FilaFotos.h"
#include "order/ItensConta.h"
#include "pages/ui/DialogoLeitura.h"
#include "lookups/ui/CarregaImagem.h"
#include "lookups/ui/MostraEstoque.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

namespace {

// The name is copied into a QString, so a temporary buffer will do as the argument. With quebra
// set the label is a TRotuloQuebra, used here for texts of unknown length such as the product name
// or the stock lines.
QLabel* Texto(QWidget* pai, const char* nome, const QString& texto = QString(), bool quebra = false)
{
    QLabel* l = quebra ? new TRotuloQuebra(pai) : new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setText(texto);
    return l;
}

QFrame* Painel(QWidget* pai, const char* nome)
{
    auto* f = new QFrame(pai);
    f->setObjectName(QString::fromLatin1(nome));
    return f;
}

} // namespace

TPesquisaPreco::TPesquisaPreco(TFormPrincipal& principal, QWidget* pai)
    : QDialog(pai)
    , principal_(principal)
{
    setObjectName(QStringLiteral("PesquisaPreco"));
    setWindowTitle(QStringLiteral("Consulta de Preço"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    QFrame* cab = Estilo::Cabecalho(QStringLiteral("Consulta de Preço"), this);
    raiz->addWidget(cab);

    auto* caixa = new QScrollArea(this);
    caixa->setObjectName(QStringLiteral("RolagemPreco"));
    caixa->setWidgetResizable(true);
    caixa->setFrameShape(QFrame::NoFrame);
    raiz->addWidget(caixa, 1);
    QWidget* area = nullptr;
    // Centrada returns the column to fill and, through area, the outer widget that the scroll box
    // has to hold.
    auto* corpo = TColunaLegivel::Centrada(caixa, &area);
    caixa->setWidget(area);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(8);

    auto* linhaAtendente = new QHBoxLayout;
    linhaAtendente->addWidget(Texto(corpo, "LabelUsuario", QStringLiteral("Atendente:")));
    LabelAtendente = Texto(corpo, "LabelAtendente");
    linhaAtendente->addWidget(LabelAtendente, 1);
    l->addLayout(linhaAtendente);

    auto* linhaCodigo = new QHBoxLayout;
    EditProduto = new QLineEdit(corpo);
    EditProduto->setObjectName(QStringLiteral("EditProduto"));
    EditProduto->setPlaceholderText(QStringLiteral("Produto"));
    EditProduto->setValidator(new ValidadorMaiusculas(EditProduto));
    EditProduto->setMinimumHeight(Estilo::kAlvoToque);
    ButtonCodigoBarra = new QToolButton(corpo);
    ButtonCodigoBarra->setObjectName(QStringLiteral("ButtonCodigoBarra"));
    ButtonCodigoBarra->setIcon(Estilo::Icone(QStringLiteral("codigo_barras")));
    ButtonCodigoBarra->setIconSize(QSize(28, 28));
    ButtonCodigoBarra->setMinimumSize(Estilo::kAlvoToque, Estilo::kAlvoToque);
    ButtonCodigoBarra->setToolTip(QStringLiteral("Ler código de barras"));
    linhaCodigo->addWidget(EditProduto, 1);
    linhaCodigo->addWidget(ButtonCodigoBarra);
    l->addLayout(linhaCodigo);

    auto* linhaProduto = new QHBoxLayout;
    ImageFotoPreco = Texto(corpo, "ImageFotoPreco");
    ImageFotoPreco->setFixedSize(96, 96);
    ImageFotoPreco->setAlignment(Qt::AlignCenter);
    dbtext1 = Texto(corpo, "dbtext1", {}, true);
    dbtext1->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    linhaProduto->addWidget(ImageFotoPreco, 0, Qt::AlignTop);
    linhaProduto->addWidget(dbtext1, 1, Qt::AlignTop);
    l->addLayout(linhaProduto);

    promo1 = Painel(corpo, "promo1");
    auto* lp = new QHBoxLayout(promo1);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* promoTitulo = Texto(promo1, "promo2", QStringLiteral("Promoção"));
    promoTitulo->setStyleSheet(QStringLiteral("color: #B00020; font-weight: bold;"));
    promo3 = Texto(promo1, "promo3");
    promo3->setStyleSheet(QStringLiteral("color: #B00020; font-weight: bold;"));
    lp->addWidget(promoTitulo);
    lp->addWidget(promo3, 1);
    l->addWidget(promo1);

    // Single price.
    LayoutPanel1 = Painel(corpo, "LayoutPanel1");
    auto* g1 = new QGridLayout(LayoutPanel1);
    g1->setContentsMargins(0, 0, 0, 0);
    g1->addWidget(Texto(LayoutPanel1, "LabelAtacado", QStringLiteral("Atacado")), 0, 0);
    g1->addWidget(Texto(LayoutPanel1, "LabelVarejo", QStringLiteral("Varejo")), 0, 1);
    DBTEXT3 = Texto(LayoutPanel1, "DBTEXT3");
    dbtext2 = Texto(LayoutPanel1, "dbtext2");
    for (QLabel* p : { DBTEXT3, dbtext2 })
        p->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    g1->addWidget(DBTEXT3, 1, 0);
    g1->addWidget(dbtext2, 1, 1);
    desconto_itens_etiqueta = Texto(LayoutPanel1, "desconto_itens_etiqueta", QStringLiteral("Preço Balcão"));
    // This filler is replaced or hidden by ExibePreco, according to whether there is a counter
    // price for the product.
    desconto_itens_preco = Texto(LayoutPanel1, "desconto_itens_preco", QStringLiteral("R$: X.XXX.XX"));
    g1->addWidget(desconto_itens_etiqueta, 2, 0);
    g1->addWidget(desconto_itens_preco, 2, 1);
    LabelLocalizacao = Texto(LayoutPanel1, "LabelLocalizacao", {}, true);
    g1->addWidget(LabelLocalizacao, 3, 0, 1, 2);
    l->addWidget(LayoutPanel1);

    // Price per size: ten rows of size, retail and wholesale.
    LayoutNotebook2 = Painel(corpo, "LayoutNotebook2");
    auto* g2 = new QGridLayout(LayoutNotebook2);
    g2->setContentsMargins(0, 0, 0, 0);
    g2->setVerticalSpacing(2);
    g2->addWidget(Texto(LayoutNotebook2, "LabelTam", QStringLiteral("Tam")), 0, 0);
    g2->addWidget(Texto(LayoutNotebook2, "LabelVarejoTam", QStringLiteral("Varejo")), 0, 1);
    g2->addWidget(Texto(LayoutNotebook2, "LabelAtacadoTam", QStringLiteral("Atacado")), 0, 2);
    // Row 0 holds the headings, so index i sits in grid row i + 1: T[0] is named T1 and lies in
    // row 1, T[9] is named T10 and lies in row 10. The summary label then takes row 11.
    for (int i = 0; i < 10; ++i) {
        // The buffer behind qPrintable lives until the end of the statement, which is enough
        // because Texto copies the name.
        T[i] = Texto(LayoutNotebook2, qPrintable(QStringLiteral("T%1").arg(i + 1)));
        LP[i] = Texto(LayoutNotebook2, qPrintable(QStringLiteral("LP%1").arg(i + 1)));
        P[i] = Texto(LayoutNotebook2, qPrintable(QStringLiteral("P%1").arg(i + 1)));
        g2->addWidget(T[i], i + 1, 0);
        g2->addWidget(LP[i], i + 1, 1);
        g2->addWidget(P[i], i + 1, 2);
    }
    plabel3 = Texto(LayoutNotebook2, "plabel3", {}, true);
    g2->addWidget(plabel3, 11, 0, 1, 3);
    l->addWidget(LayoutNotebook2);

    Unidade = Texto(corpo, "Unidade");
    l->addWidget(Unidade);
    LayoutEstoque = Painel(corpo, "LayoutEstoque");
    auto* le = new QVBoxLayout(LayoutEstoque);
    le->setContentsMargins(0, 0, 0, 0);
    LESTOQUE = Texto(LayoutEstoque, "LESTOQUE", {}, true);
    LESTOQUE2 = Texto(LayoutEstoque, "LESTOQUE2", {}, true);
    le->addWidget(LESTOQUE);
    le->addWidget(LESTOQUE2);
    l->addWidget(LayoutEstoque);
    l->addStretch(1);

    // Buttons at the foot, outside the scroll box.
    auto* pe = new QWidget(this);
    pe->setObjectName(QStringLiteral("RodapePreco"));
    // Two rows, so that a narrow phone fits the three buttons shown at a time.
    auto* lb = new QGridLayout(pe);
    lb->setContentsMargins(12, 8, 12, 8);
    BtnProdutoVoltar = new QPushButton(QStringLiteral("Voltar"), pe);
    BtnProdutoVoltar->setObjectName(QStringLiteral("BtnProdutoVoltar"));
    ButtonEstoque = new QPushButton(QStringLiteral("Detalhar Estoque"), pe);
    ButtonEstoque->setObjectName(QStringLiteral("ButtonEstoque"));
    buttonpause = new QPushButton(QStringLiteral("Pausar"), pe);
    buttonpause->setObjectName(QStringLiteral("buttonpause"));
    buttoncontinua = new QPushButton(QStringLiteral("Continuar"), pe);
    buttoncontinua->setObjectName(QStringLiteral("buttoncontinua"));
    buttoncontinua->setProperty("papel", "primario");
    for (QPushButton* b : { BtnProdutoVoltar, ButtonEstoque, buttonpause, buttoncontinua })
        b->setMinimumHeight(Estilo::kAlvoToque);
    lb->addWidget(ButtonEstoque, 0, 0);
    // Pause and continue share one grid cell. The handlers hide one whenever they show the other,
    // and Limpa hides both, so they never overlap.
    lb->addWidget(buttonpause, 0, 1);
    lb->addWidget(buttoncontinua, 0, 1);
    lb->addWidget(BtnProdutoVoltar, 1, 0, 1, 2);
    raiz->addWidget(pe);

    TimerEsperaPreco = new QTimer(this);
    TimerEsperaPreco->setObjectName(QStringLiteral("TimerEsperaPreco"));
    // This timer repeats and only checks the deadline, so a result leaves the screen at the first
    // tick at or after it, not at the exact millisecond.
    TimerEsperaPreco->setInterval(200);
    timermostrapreco = new QTimer(this);
    timermostrapreco->setObjectName(QStringLiteral("timermostrapreco"));
    timermostrapreco->setInterval(100);
    // Being single-shot, it is restarted by a second Enter within the 100 ms, and the two presses
    // lead to one search.
    timermostrapreco->setSingleShot(true);
    TimerFocus = new QTimer(this);
    TimerFocus->setObjectName(QStringLiteral("TimerFocus"));
    TimerFocus->setInterval(500);
    TimerFocus->setSingleShot(true);

    connect(TimerEsperaPreco, &QTimer::timeout, this, &TPesquisaPreco::TimerEsperaPrecoTimer);
    connect(timermostrapreco, &QTimer::timeout, this, &TPesquisaPreco::timermostraprecoTimer);
    connect(TimerFocus, &QTimer::timeout, this, [this] { EditProduto->setFocus(); });
    connect(buttonpause, &QPushButton::clicked, this, &TPesquisaPreco::buttonpauseClick);
    connect(buttoncontinua, &QPushButton::clicked, this, &TPesquisaPreco::buttoncontinuaClick);
    connect(ButtonEstoque, &QPushButton::clicked, this, &TPesquisaPreco::ButtonEstoqueClick);
    connect(BtnProdutoVoltar, &QPushButton::clicked, this, &TPesquisaPreco::BtnProdutoVoltarClick);
    connect(ButtonCodigoBarra, &QToolButton::clicked, this, &TPesquisaPreco::ButtonCodigoBarraClick);
#ifdef Q_OS_ANDROID
    // textEdited fires for the user's edits but not for setText, so filling the box from the
    // scanner or clearing it in Limpa does not run this handler.
    connect(EditProduto, &QLineEdit::textEdited, this, &TPesquisaPreco::EditProdutoChange);
#endif
    EditProduto->installEventFilter(this);

    // Opening: settings, counter discount, attendant.
    TDMConta& dm = principal_.dm;
    // The reading settings and the counter discount are read once, here; a later change to them is
    // not seen by a dialog that already exists.
    param_ = LeParametrosLeitura(
        dm.db, dm.BASE_DADOS, principal_.estado.VAR_TAM_ANTIGOS, principal_.estado.VAR_COR_ANTIGOS);
    descontoBalcao_ = DescontoBalcao(dm.db, dm.BASE_DADOS);
    LabelAtendente->setText(principal_.estado.AtendenteNome);
    // Must come last: Limpa touches the labels, buttons and timers, whose pointers hold nothing
    // usable until they are created above.
    Limpa();
}

// Defined here because the header only forward-declares Scanner, and the unique_ptr that owns one
// needs the complete type to delete it.
TPesquisaPreco::~TPesquisaPreco() = default;

// The name label doubles as the flag: ExibePreco fills it and Limpa empties it.
bool TPesquisaPreco::Mostrando() const
{
    return !dbtext1->text().isEmpty();
}

void TPesquisaPreco::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    TimerFocus->start();
}

bool TPesquisaPreco::eventFilter(QObject* obj, QEvent* ev)
{
    // Return and the keypad's Enter arrive as different keys. The event is only observed and still
    // goes on to the base class, so the line edit handles it as usual.
    if (obj == EditProduto && ev->type() == QEvent::KeyRelease) {
        const int tecla = static_cast<QKeyEvent*>(ev)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
            EditProdutoKeyUp();
    }
    return QDialog::eventFilter(obj, ev);
}

void TPesquisaPreco::EditProdutoKeyUp()
{
    // While a result is on screen the box keeps its text but is disabled, and Enter must not start
    // a second search.
    if (!EditProduto->text().isEmpty() && EditProduto->isEnabled())
        timermostrapreco->start();
}

void TPesquisaPreco::EditProdutoChange()
{
    // Once the user edits the code, the panels still showing would belong to the previous one.
    LayoutPanel1->hide();
    LayoutNotebook2->hide();
    LayoutEstoque->hide();
}

void TPesquisaPreco::timermostraprecoTimer()
{
    // The timer has already stopped when it fires by itself; the call matters when this public
    // handler is run directly, as it cancels the pending search that would otherwise follow.
    timermostrapreco->stop();
    BuscaPreco(EditProduto->text());
}

void TPesquisaPreco::ButtonCodigoBarraClick()
{
    // A scanner set through DefineScanner wins and is not owned. Otherwise a dialog of this
    // screen's own is created at the first use and kept for the next readings.
    Scanner* s = scanner_;
    if (!s) {
        if (!scannerProprio_)
            scannerProprio_ = std::make_unique<ScannerDialogo>(this);
        s = scannerProprio_.get();
    }
    // The reading may be delivered after this screen is gone, so the callback holds a guarded
    // pointer. It also checks that the box is still enabled, because a reading that arrives while
    // a result is displayed must not replace it.
    QPointer<TPesquisaPreco> eu(this);
    s->le([eu](const LeituraCodigo& leitura) {
        if (!eu || leitura.abortada || leitura.texto.trimmed().isEmpty() || !eu->EditProduto->isEnabled())
            return;
        eu->EditProduto->setText(leitura.texto.trimmed().toUpper());
        eu->BuscaPreco(eu->EditProduto->text());
    });
}

// The box stays enabled on this path because BuscaPreco returns before IniciaEspera. It is emptied
// and focused, ready for the next code without any wait.
void TPesquisaPreco::NaoEncontrado(const QString& mensagem)
{
    LayoutPanel1->hide();
    LayoutNotebook2->hide();
    Mensagens().Mensagem(mensagem);
    EditProduto->clear();
    EditProduto->setFocus();
}

void TPesquisaPreco::BuscaPreco(const QString& codigo)
{
    LayoutEstoque->show();
    // The qualification is needed: inside the class the plain name finds this method, not the
    // search function of the namespace.
    resultado_ = vendas::BuscaPreco(principal_.dm.db, param_, codigo);
    if (!resultado_.achou) {
        NaoEncontrado(resultado_.mensagem);
        return;
    }
    // The two price panels exclude each other; one flag of the result decides which of them shows.
    LayoutPanel1->setVisible(!resultado_.painelTamanhos);
    LayoutNotebook2->setVisible(resultado_.painelTamanhos);
    ExibePreco();
    ExibeEstoque();
    // Comes last so that the five seconds start after the price and stock calls have returned and
    // their time is not taken from the reader.
    IniciaEspera();
}

// Locks both ways of entering a code and sets the deadline. For a result ready at 10:00:00.000 the
// deadline is 10:00:05.000: a tick at 10:00:04.950 leaves the screen alone and the next one, some
// 200 ms later, clears it.
void TPesquisaPreco::IniciaEspera()
{
    EditProduto->setEnabled(false);
    ButtonCodigoBarra->setEnabled(false);
    limite_ = Clock::now().addMSecs(kEsperaMs);
    esperando_ = true;
    TimerEsperaPreco->start();
}

// Fills the screen from resultado_ alone, so BuscaPreco must have stored a found product first. It
// also sets the buttons to the counting state, with pause shown and continue hidden.
void TPesquisaPreco::ExibePreco()
{
    const ResultadoPreco& r = resultado_;
    buttonpause->show();
    buttoncontinua->hide();
    // The stock detail is offered only when BASE_DADOS is N.
    ButtonEstoque->setVisible(principal_.dm.BASE_DADOS == u'N');
    dbtext1->setText(r.nome);
    dbtext2->setText(FormataNumero(r.precoVendaLj, Padrao::Dinheiro));
    DBTEXT3->setText(FormataNumero(r.precoVenda, Padrao::Dinheiro));
    // A null discount counts as zero, and zero means no promotion: the strip is hidden, its text
    // is emptied and TextoPrecoBalcao is told so as well.
    const double promo = r.descontoAuto.isNull() ? 0 : r.descontoAuto.toDouble();
    promo1->setVisible(promo != 0);
    promo3->setText(promo != 0 ? FormataNumero(promo, Padrao::PromocaoPct) : QString());
    const bool temLocal = !r.localizacao.trimmed().isEmpty();
    LabelLocalizacao->setVisible(temLocal);
    LabelLocalizacao->setText(
        temLocal ? QStringLiteral("Localização: ") + r.localizacao.trimmed() : QString());
    Unidade->setText(QStringLiteral("UNIDADE: ") + r.unidade);
    // The tooltip holds the bare unit without the caption. ButtonEstoqueClick reads it back for
    // the stock screen, so changing the tooltip changes that heading too.
    Unidade->setToolTip(r.unidade);

    // An empty text means there is no counter price to show, and then the caption and the value
    // are hidden together.
    const QString balcao = TextoPrecoBalcao(r, descontoBalcao_, promo != 0);
    desconto_itens_etiqueta->setVisible(!balcao.isEmpty());
    desconto_itens_preco->setVisible(!balcao.isEmpty());
    desconto_itens_preco->setText(balcao.isEmpty() ? QStringLiteral("R$: X.XXX.XX") : balcao);

    if (r.tipoPreco == QLatin1String("2")) {
        // The table has ten fixed rows. A product with three sizes fills indexes 0 to 2 and blanks
        // 3 to 9; an eleventh size would get no row, although the summary below is given the whole
        // list.
        for (int i = 0; i < 10; ++i) {
            const bool tem = i < r.tamanhos.size();
            T[i]->setText(tem ? r.tamanhos[i].tamanho : QString());
            P[i]->setText(tem ? FormataNumero(r.tamanhos[i].atacado, Padrao::Dinheiro) : QString());
            LP[i]->setText(tem ? FormataNumero(r.tamanhos[i].varejo, Padrao::Dinheiro) : QString());
        }
        plabel3->setText(ResumoTamanhos(r.tamanhos));
    }
    MostraFoto();
}

void TPesquisaPreco::MostraFoto()
{
    TDMConta& dm = principal_.dm;
    // The photo is looked up by the code of the product found, not by the text in the box, which
    // may be a barcode.
    const QString classe = ClasseProduto(dm, resultado_.codigo);
    // Without a photo address or a class there is nothing to fetch: "not found" at once.
    const QString url = dm.url_fotos.isEmpty() || classe.isEmpty()
        ? QString()
        : EnderecoFoto::miniatura(dm.url_fotos, classe, resultado_.codigo);
    GetImageByUrl(dm, url, ImageFotoPreco);
}

void TPesquisaPreco::ExibeEstoque()
{
    // The stock of the product found (a barcode in the box is not a product code).
    const LinhasEstoque e = EstoquePreco(principal_.dm.db, principal_.dm.BASE_DADOS,
        EditProduto->text().isEmpty() ? QString() : resultado_.codigo);
    LESTOQUE->setText(e.total);
    LESTOQUE2->setText(e.tamanhos);
}

void TPesquisaPreco::TimerEsperaPrecoTimer()
{
    // The flag matters because limite_ keeps its old value after a pause: a direct call to this
    // handler would otherwise clear a paused result. Comparing against the clock also keeps late
    // ticks from adding up.
    if (esperando_ && Clock::now() >= limite_)
        Limpa();
}

// Returns the screen to its starting state. The constructor, the deadline, the continue button and
// the closing of the stock screen all come through here, so whatever a search shows or locks has
// to be undone in this method.
void TPesquisaPreco::Limpa()
{
    resultado_ = {};
    buttoncontinua->hide();
    buttonpause->hide();
    ButtonEstoque->hide();
    EsqueceImagem(ImageFotoPreco);
    TimerEsperaPreco->stop();
    esperando_ = false;
    // The box has to be enabled before the setFocus at the end, since a disabled widget does not
    // take the focus.
    EditProduto->setEnabled(true);
    ButtonCodigoBarra->setEnabled(true);
    LayoutPanel1->hide();
    LayoutNotebook2->hide();
    promo1->hide();
    // Emptying dbtext1 is also what makes Mostrando return false again.
    for (QLabel* l :
        { dbtext1, dbtext2, DBTEXT3, Unidade, LabelLocalizacao, LESTOQUE, LESTOQUE2, plabel3, promo3 })
        l->clear();
    for (int i = 0; i < 10; ++i) {
        T[i]->clear();
        P[i]->clear();
        LP[i]->clear();
    }
    EditProduto->clear();
    EditProduto->setFocus();
}

void TPesquisaPreco::buttonpauseClick()
{
    // Without a running countdown there is nothing to pause, so a repeated click changes nothing.
    if (!esperando_)
        return;
    // The result now stays for as long as the user wants. The code box remains disabled until
    // continue, or the return from the stock detail, runs Limpa.
    TimerEsperaPreco->stop();
    esperando_ = false;
    buttonpause->hide();
    buttoncontinua->show();
}

void TPesquisaPreco::buttoncontinuaClick()
{
    Limpa();
}

void TPesquisaPreco::ButtonEstoqueClick()
{
    // The box still holds the searched code because IniciaEspera only disables it; an empty box or
    // name means no result is displayed.
    if (EditProduto->text().trimmed().isEmpty() || dbtext1->text().trimmed().isEmpty())
        return;
    // The countdown ends here, otherwise Limpa would empty this screen while the stock screen is
    // open.
    TimerEsperaPreco->stop();
    esperando_ = false;
    buttoncontinua->show();
    buttonpause->hide();
    QString produto, cor, tamanho;
    // The text is split again only to get a product code. A barcode 7890000000017 that led to
    // product 001234 ends with produto as 001234, and the parsed value survives only if the result
    // carries no code.
    LeCodigoBarra(principal_.dm.db, param_, EditProduto->text(), &produto, &cor, &tamanho);
    // A barcode in the box names no product; the product found is the one to detail.
    if (produto != resultado_.codigo && !resultado_.codigo.isEmpty())
        produto = resultado_.codigo;
    // The product, the unit and the heading are set before AbreTela, because the stock screen
    // works from them once it opens.
    auto* tela = new TMostraEstoque(principal_);
    tela->produto = produto;
    tela->LabelUnid->setText(Unidade->toolTip());
    tela->Label2->setText(EditProduto->text() + QStringLiteral(" - ") + dbtext1->text());
    // This screen may be gone by the time the stock screen closes, hence the guarded pointer.
    // Whatever the closing result is, the price is cleared and the box unlocked for the next code.
    QPointer<TPesquisaPreco> eu(this);
    principal_.AbreTela(tela, [eu](int) {
        if (eu)
            eu->Limpa();
    });
}

void TPesquisaPreco::BtnProdutoVoltarClick()
{
    // Rejecting hides the dialog without destroying it, so a timer left running could still call
    // Limpa on the closed screen.
    TimerEsperaPreco->stop();
    reject();
}

} // namespace vendas
