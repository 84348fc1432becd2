/*
 * Runs the sheet that closes an order: the user picks order or direct sale, classification,
 * payment and sharing, then confirms. The constructor builds the widgets, applies the working
 * order and connects the signals last; FormShow fills the classification lists and puts back the
 * remembered choices, which FormClose writes. The change handlers open and close groups, and
 * Escolhas reads the widgets back for ConfirmaFechamento. Once the order is saved, Conclui ends
 * the sheet, at once or after the receipt has been sent. Two flags steer this: carregando_ holds
 * back the clearing rules while values are set by code, and confirmando_ blocks the buttons during
 * a save.
 */
#include "order/ui/Pergunta.h"

#include "app/uDMConta.h"
#include "app/ui/uClientPrincipal.h"
#include "documents/ui/AcoesDocumentos.h"
#include "pages/ui/PaginaConfig.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

namespace {

// The layout has to stay a QVBoxLayout, because MontaTela casts it back to one to add a row.
QWidget* Grupo(const QString& nome, QWidget* pai)
{
    auto* w = new QWidget(pai);
    w->setObjectName(nome);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    return w;
}

// The placeholder shows while the current index is -1, which is how every list here says that
// nothing is chosen.
QComboBox* Lista(const QString& nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setPlaceholderText(QStringLiteral("(nenhum)"));
    return c;
}

// The hint only asks for a digit keyboard; the validator is what refuses other typed characters,
// and it accepts an empty box. Text set by code, as AplicaInicial does, is not checked by the
// validator but is still cut to tamanhoMax.
QLineEdit* CaixaDigitos(const QString& nome, int tamanhoMax, QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(tamanhoMax);
    e->setInputMethodHints(Qt::ImhDigitsOnly);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// Puts a list's rows into a combo box, each with its code, and leaves nothing selected.
void PreencheLista(QComboBox* c, const QVector<ItemLista>& itens)
{
    // Clearing and resetting can change the current index, and a handler would then run on a
    // half-filled list. With the signals blocked the hidden code box is not updated either, so
    // FormShow clears it itself.
    const QSignalBlocker b(c);
    c->clear();
    for (const ItemLista& i : itens)
        c->addItem(i.descricao, i.codigo);
    c->setCurrentIndex(-1);
}

// The same for lists without codes; an empty list of texts just clears the box. Refilling the
// cards this way does not run PopBoxCartaoChange, so the caller has to bring the instalments in
// line.
void PreencheTextos(QComboBox* c, const QStringList& textos)
{
    const QSignalBlocker b(c);
    c->clear();
    c->addItems(textos);
    c->setCurrentIndex(-1);
}

} // namespace

// The order matters: the widgets exist before AplicaInicial fills them, and the signals are
// connected only afterwards. Values set during loading therefore run no handler, and AplicaInicial
// calls by hand the rules it needs. The main form is held by reference and has to outlive the
// sheet.
TfPergunta::TfPergunta(TFormPrincipal& principal, QWidget* pai)
    : FolhaModal(pai)
    , principal_(principal)
{
    setObjectName(QStringLiteral("TfPergunta"));
    // Creation step 1: size, file, hidden groups, payment forms.
    arq_config = ArquivoConfigPergunta();
    MontaTela();
    for (QWidget* g :
        { LayoutRecebimento, LayoutFormaPagto, LayoutCartao, LayoutParcela, LayoutContaDinheiro })
        g->hide();
    {
        // The rows have to stand in the order of Dinheiro and Cartao, since those constants are
        // compared with the row index.
        const QSignalBlocker b(PopBoxFormaPagto);
        PopBoxFormaPagto->addItems(FormasRecebimento());
        PopBoxFormaPagto->setCurrentIndex(-1);
    }

    // Steps 2 to 6: the working order and, for a new order, the last saved one.
    FechamentoInicial f;
    QString erro;
    // A failed read still opens the sheet, with neither option checked and so with both lists
    // showing.
    if (!CarregaFechamento(principal_.dm, &f, &erro))
        Mensagens().Mensagem(QStringLiteral("Não foi possível ler o pedido em edição.\r\n") + erro);
    else
        AplicaInicial(f);
    // Either option shows its list at the top. Opened with neither chosen, both lists show, the
    // sale type under the classification: the classification's place is then kept when it
    // hides, so that the sale type does not move up under the finger that chose.
    if (!RadBtnPedido->isChecked() && !RadBtnVenda->isChecked()) {
        QSizePolicy reserva = LayoutClassPedido->sizePolicy();
        reserva.setRetainSizeWhenHidden(true);
        LayoutClassPedido->setSizePolicy(reserva);
    }

    // toggled also fires for the button that the group unchecks; only the one that becomes checked
    // runs its rule.
    connect(RadBtnPedido, &QRadioButton::toggled, this, [this](bool m) {
        if (m)
            RadBtnPedidoChange();
    });
    connect(RadBtnVenda, &QRadioButton::toggled, this, [this](bool m) {
        if (m)
            RadBtnVendaChange();
    });
    connect(ChkBoxRecebimento, &QCheckBox::toggled, this, &TfPergunta::ChkBoxRecebimentoChange);
    connect(PopBoxFormaPagto, &QComboBox::currentIndexChanged, this, &TfPergunta::PopBoxFormaPagtoChange);
    connect(PopBoxCartao, &QComboBox::currentIndexChanged, this, &TfPergunta::PopBoxCartaoChange);
    // The hidden box mirrors the code of the selected row and is emptied at row -1. Escolhas and
    // FormClose read the box, not the list.
    connect(ClassPed, &QComboBox::currentIndexChanged, this,
        [this](int i) { EditClassPed->setText(i < 0 ? QString() : ClassPed->itemData(i).toString()); });
    connect(ComboTipoVenda, &QComboBox::currentIndexChanged, this, [this](int i) {
        EditTipoVenda->setText(i < 0 ? QString() : ComboTipoVenda->itemData(i).toString());
    });
    // When no row is selected, setting -1 again emits no signal, so the code box is cleared
    // directly as well.
    connect(Button1, &QToolButton::clicked, this, [this] {
        EditClassPed->clear();
        ClassPed->setCurrentIndex(-1);
    });
    connect(Button2, &QToolButton::clicked, this, [this] {
        EditTipoVenda->clear();
        ComboTipoVenda->setCurrentIndex(-1);
    });
    // The session state follows the box at every change, not only on confirm.
    connect(
        CheckCompartilhar, &QCheckBox::toggled, this, [this](bool m) { principal_.estado.Compartilhar = m; });
    connect(BtnConfirmar, &QPushButton::clicked, this, &TfPergunta::BtnConfirmarClick);
    connect(BtnVoltar, &QPushButton::clicked, this, &TfPergunta::BtnVoltarClick);
}

// Creates the widgets that the other methods reach through the member pointers, so it has to run
// before any of them. It connects no signal and reads no data. The groups stand on the sheet in
// the order they are added to raiz.
void TfPergunta::MontaTela()
{
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(4, 4, 4, 4);
    externo->setSpacing(6);
    auto* titulo = new QLabel(QStringLiteral("Opções de finalização"), this);
    titulo->setObjectName(QStringLiteral("LabelTitulo"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    externo->addWidget(titulo);

    // The groups scroll between the title and the buttons, so that the buttons stay in reach
    // whichever groups the choices open.
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("VertScrollBoxPergunta"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* conteudo = new QWidget(rolagem);
    conteudo->setObjectName(QStringLiteral("LayoutConteudo"));
    conteudo->setAutoFillBackground(false);
    // The id selector limits the style to this widget, so that the controls inside keep their own
    // look.
    conteudo->setStyleSheet(QStringLiteral("#LayoutConteudo { background: transparent; }"));
    rolagem->viewport()->setAutoFillBackground(false);
    auto* raiz = new QVBoxLayout(conteudo);
    raiz->setContentsMargins(0, 0, 6, 0);
    raiz->setSpacing(6);

    auto* processo = new QWidget(this);
    processo->setObjectName(QStringLiteral("Processo"));
    auto* lp = new QHBoxLayout(processo);
    lp->setContentsMargins(0, 0, 0, 0);
    RadBtnPedido = new TRadio(QStringLiteral("Pedido"), processo);
    RadBtnPedido->setObjectName(QStringLiteral("RadBtnPedido"));
    RadBtnVenda = new TRadio(QStringLiteral("Orç.Venda direta"), processo);
    RadBtnVenda->setObjectName(QStringLiteral("RadBtnVenda"));
    // The group is exclusive: checking one option unchecks the other, and once one is chosen the
    // user cannot go back to neither.
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(RadBtnPedido);
    grupo->addButton(RadBtnVenda);
    lp->addWidget(RadBtnPedido);
    lp->addWidget(RadBtnVenda);
    raiz->addWidget(processo);

    // A list with its hidden code box and its clear button.
    auto listaComCodigo = [this, raiz](const QString& nomeGrupo, const QString& legenda,
                              const QString& nomeLista, const QString& nomeCodigo, const QString& nomeBotao,
                              QComboBox** lista, QLineEdit** codigo, QToolButton** limpa) {
        // The code box is a child of the group but is put in no layout, as it only carries the
        // selected row's code. The new widgets are written to the members through the pointers
        // passed in.
        QWidget* g = Grupo(nomeGrupo, this);
        g->layout()->addWidget(new QLabel(legenda, g));
        auto* linha = new QHBoxLayout;
        *lista = Lista(nomeLista, g);
        *codigo = new QLineEdit(g);
        (*codigo)->setObjectName(nomeCodigo);
        (*codigo)->hide();
        *limpa = new QToolButton(g);
        (*limpa)->setObjectName(nomeBotao);
        (*limpa)->setText(QStringLiteral("✕"));
        (*limpa)->setToolTip(QStringLiteral("Limpar"));
        (*limpa)->setMinimumSize(Estilo::kAlvoToque, Estilo::kAlvoToque);
        linha->addWidget(*lista, 1);
        linha->addWidget(*limpa);
        static_cast<QVBoxLayout*>(g->layout())->addLayout(linha);
        raiz->addWidget(g);
        return g;
    };
    LayoutClassPedido = listaComCodigo(QStringLiteral("LayoutClassPedido"),
        QStringLiteral("Classificação Pedido"), QStringLiteral("ClassPed"), QStringLiteral("EditClassPed"),
        QStringLiteral("Button1"), &ClassPed, &EditClassPed, &Button1);
    LayoutTipoVenda = listaComCodigo(QStringLiteral("LayoutTipoVenda"), QStringLiteral("Tipo Orç.Venda"),
        QStringLiteral("ComboTipoVenda"), QStringLiteral("EditTipoVenda"), QStringLiteral("Button2"),
        &ComboTipoVenda, &EditTipoVenda, &Button2);

    LayoutRecebimento = Grupo(QStringLiteral("LayoutRecebimento"), this);
    ChkBoxRecebimento = new TCaixaMarcar(QStringLiteral("Recebimento"), LayoutRecebimento);
    ChkBoxRecebimento->setObjectName(QStringLiteral("ChkBoxRecebimento"));
    LayoutRecebimento->layout()->addWidget(ChkBoxRecebimento);
    raiz->addWidget(LayoutRecebimento);

    LayoutFormaPagto = Grupo(QStringLiteral("LayoutFormaPagto"), this);
    LayoutFormaPagto->layout()->addWidget(new QLabel(QStringLiteral("Forma de Pagamento"), LayoutFormaPagto));
    PopBoxFormaPagto = Lista(QStringLiteral("PopBoxFormaPagto"), LayoutFormaPagto);
    LayoutFormaPagto->layout()->addWidget(PopBoxFormaPagto);
    raiz->addWidget(LayoutFormaPagto);

    LayoutCartao = new QWidget(this);
    LayoutCartao->setObjectName(QStringLiteral("LayoutCartao"));
    // One above the other: a card's name needs the sheet's whole width on a phone.
    auto* lc = new QVBoxLayout(LayoutCartao);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(2);
    lc->addWidget(new QLabel(QStringLiteral("Cartão"), LayoutCartao));
    PopBoxCartao = Lista(QStringLiteral("PopBoxCartao"), LayoutCartao);
    lc->addWidget(PopBoxCartao);
    lc->addSpacing(4);
    lc->addWidget(new QLabel(QStringLiteral("Parcela"), LayoutCartao));
    PopBoxParcela = Lista(QStringLiteral("PopBoxParcela"), LayoutCartao);
    lc->addWidget(PopBoxParcela);
    raiz->addWidget(LayoutCartao);

    LayoutParcela = Grupo(QStringLiteral("LayoutParcela"), this);
    LayoutParcela->layout()->addWidget(new QLabel(QStringLiteral("Nro. Autorização"), LayoutParcela));
    EdtAutorizacao = CaixaDigitos(QStringLiteral("EdtAutorizacao"), 12, LayoutParcela);
    LayoutParcela->layout()->addWidget(EdtAutorizacao);
    raiz->addWidget(LayoutParcela);

    LayoutContaDinheiro = Grupo(QStringLiteral("LayoutContaDinheiro"), this);
    LayoutContaDinheiro->layout()->addWidget(new QLabel(QStringLiteral("Conta Receb."), LayoutContaDinheiro));
    // The account box keeps what the remembered file had (it may hold more than digits); only
    // its digits count when it is checked.
    EditConta = new QLineEdit(LayoutContaDinheiro);
    EditConta->setObjectName(QStringLiteral("EditConta"));
    EditConta->setInputMethodHints(Qt::ImhDigitsOnly);
    LayoutContaDinheiro->layout()->addWidget(EditConta);
    raiz->addWidget(LayoutContaDinheiro);

    // Takes up the spare height, so that the open groups stay together at the top.
    raiz->addStretch();
    rolagem->setWidget(conteudo);
    externo->addWidget(rolagem, 1);
    auto* raizBotoes = externo;

    // The print or share box stays over the buttons, out of the groups that open and close above.
    CheckCompartilhar = new TCaixaMarcar(QStringLiteral("Compartilhar"), this);
    CheckCompartilhar->setObjectName(QStringLiteral("CheckCompartilhar"));
    raizBotoes->addWidget(CheckCompartilhar);

    auto* botoes = new QHBoxLayout;
    BtnVoltar = new QPushButton(QStringLiteral("Voltar"), this);
    BtnVoltar->setObjectName(QStringLiteral("BtnVoltar"));
    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setProperty("papel", "primario");
    botoes->addWidget(BtnVoltar);
    botoes->addWidget(BtnConfirmar);
    raizBotoes->addLayout(botoes);
}

// Only the width follows the content. The height is fixed, so the sheet does not jump when groups
// open and close; the scroll area absorbs the difference.
QSize TfPergunta::sizeHint() const
{
    return QSize(FolhaModal::sizeHint().width(), kAltura);
}

// Puts the loaded order into the widgets. It runs before the signals are connected, so each
// dependent list is filled by an explicit call: form, then card, then instalment. The
// classification and sale type values are left to FormShow, which fills those lists.
void TfPergunta::AplicaInicial(const FechamentoInicial& f)
{
    // Payment form of the working order, with its card and instalment.
    if (f.formaPagto == Dinheiro) {
        const QSignalBlocker b(PopBoxFormaPagto);
        PopBoxFormaPagto->setCurrentIndex(Dinheiro);
        LayoutContaDinheiro->setVisible(f.grupoConta);
        LayoutCartao->hide();
        LayoutParcela->hide();
    } else if (f.formaPagto == Cartao) {
        {
            const QSignalBlocker b(PopBoxFormaPagto);
            PopBoxFormaPagto->setCurrentIndex(Cartao);
        }
        PreencheCartoes();
        {
            // The card has to be selected before PreencheParcelas, which reads the instalments of
            // the current card. A name that is not in the list gives -1: nothing is selected, and
            // the instalment list then stays empty.
            const QSignalBlocker b(PopBoxCartao);
            PopBoxCartao->setCurrentIndex(PopBoxCartao->findText(f.nomeCartao));
        }
        PreencheParcelas();
        PopBoxParcela->setCurrentIndex(PopBoxParcela->findText(f.nomeParcela));
        EdtAutorizacao->setText(f.autorizacao);
        LayoutCartao->setVisible(f.grupoCartao);
        LayoutParcela->setVisible(f.grupoCartao);
        LayoutContaDinheiro->hide();
    }

    if (!f.reaberto) {
        // A new order: the radio rules run for the option of the last saved order.
        if (f.processo == Processo::Venda) {
            RadBtnVenda->setChecked(true);
            RadBtnVendaChange();
        } else if (f.processo == Processo::Pedido) {
            RadBtnPedido->setChecked(true);
            // Called by hand because the signal is not connected yet. It also hides the payment
            // groups set above and empties the card lists, so a new order that starts as Pedido
            // shows no payment.
            RadBtnPedidoChange();
        }
    } else {
        // A reopened order keeps its own values: the rules that would clear them are held back,
        // but the groups that belong to its option are shown, so that what it holds can be seen
        // and changed.
        carregando_ = true;
        if (f.processo == Processo::Venda) {
            RadBtnVenda->setChecked(true);
            LayoutRecebimento->show();
            LayoutClassPedido->hide();
            LayoutTipoVenda->show();
            ChkBoxRecebimento->setChecked(f.recebimento);
            // With carregando_ set, a ticked receipt only opens the payment form and does not run
            // PopBoxFormaPagtoChange, which would refill the cards and lose the card and
            // instalment selected above. An unticked one hides the payment groups but keeps the
            // card lists.
            ChkBoxRecebimentoChange();
        } else if (f.processo == Processo::Pedido) {
            RadBtnPedido->setChecked(true);
            LayoutClassPedido->show();
            LayoutTipoVenda->hide();
        }
        carregando_ = false;
    }
    CheckCompartilhar->setChecked(f.compartilhar);
    // The box is not connected yet, and an unchanged box would emit nothing anyway, so the session
    // state is set directly.
    principal_.estado.Compartilhar = CheckCompartilhar->isChecked();
}

// Fills the lists first and applies the remembered choices second, because the remembered indices
// are rows of the lists just read. If the first read fails the second is skipped, and one message
// covers both.
void TfPergunta::FormShow()
{
    QString erro;
    if (!ListaClassifPed(principal_.dm.db, &classificacoes_, &erro)
        || !ListaTipoVenda(principal_.dm.db, &tiposVenda_, &erro))
        Mensagens().Mensagem(QStringLiteral("Não foi possível ler as classificações.\r\n") + erro);
    PreencheLista(ClassPed, classificacoes_);
    PreencheLista(ComboTipoVenda, tiposVenda_);
    EditClassPed->clear();
    EditTipoVenda->clear();

    // Remembered choices; a missing or garbled file gives the defaults and never stops the sheet.
    const EscolhasLembradas e
        = AplicaConfigPergunta(LeConfigPergunta(arq_config), classificacoes_, tiposVenda_);
    EditConta->setText(e.conta);
    // A negative index leaves the list unselected and its code box empty. Otherwise selecting the
    // row fills the box through the signal, and the explicit setText comes last, so the box ends
    // up holding the value from AplicaConfigPergunta.
    if (e.indiceClassPed >= 0) {
        ClassPed->setCurrentIndex(e.indiceClassPed);
        EditClassPed->setText(e.classPed);
    }
    if (e.indiceTipoVenda >= 0) {
        ComboTipoVenda->setCurrentIndex(e.indiceTipoVenda);
        EditTipoVenda->setText(e.tipoVenda);
    }

    // Print settings that cannot be read count as the defaults, without a message, and the sheet
    // still opens.
    ConfigImpressao impressao;
    if (!LeConfigImpressao(principal_.dm.db, &impressao, &erro))
        impressao = {};
    // The caption is more than a label: BtnConfirmarClick compares it with "Imprimir" to decide
    // whether this is a print, so the two texts have to stay in step.
    CheckCompartilhar->setText(LegendaCompartilhar(impressao));
}

// After Voltar nothing is written and the file keeps the earlier choices. Otherwise both codes are
// written even when their list is hidden, so the choice made for the other option is not lost. A
// failed write only shows its message.
void TfPergunta::FormClose()
{
    if (voltou_)
        return;
    ConfigPergunta c;
    c.conta = EditConta->text();
    c.classPed = EditClassPed->text();
    c.tipoVenda = EditTipoVenda->text();
    QString erro;
    if (!GravaConfigPergunta(arq_config, c, &erro))
        Mensagens().Mensagem(erro);
}

// Cards and instalments are emptied together, since an instalment belongs to a card. The payment
// form and the authorisation number are left as they are.
void TfPergunta::EsvaziaCartoes()
{
    PreencheTextos(PopBoxCartao, {});
    PreencheTextos(PopBoxParcela, {});
}

// Choosing Pedido closes everything about payment and unticks the receipt. The payment form stays
// selected in its hidden list, so after a switch to direct sale, ticking the receipt takes it up
// again.
void TfPergunta::RadBtnPedidoChange()
{
    if (carregando_)
        return;
    for (QWidget* g :
        { LayoutRecebimento, LayoutFormaPagto, LayoutCartao, LayoutContaDinheiro, LayoutParcela })
        g->hide();
    carregando_ = true; // unchecking here must not run the receipt rule a second time
    ChkBoxRecebimento->setChecked(false);
    carregando_ = false;
    LayoutClassPedido->show();
    LayoutTipoVenda->hide();
    EsvaziaCartoes();
}

// Opens the receipt box only; the payment groups wait until it is ticked. While a reopened order
// is loading, AplicaInicial shows the groups itself and this rule does nothing.
void TfPergunta::RadBtnVendaChange()
{
    if (carregando_)
        return;
    LayoutRecebimento->show();
    LayoutClassPedido->hide();
    LayoutTipoVenda->show();
}

void TfPergunta::ChkBoxRecebimentoChange()
{
    if (ChkBoxRecebimento->isChecked()) {
        LayoutFormaPagto->show();
        // The form may still be selected from before the receipt was unticked, and the list then
        // emits no change. Its rule is called here so that the card or account group opens again.
        if (!carregando_ && PopBoxFormaPagto->currentIndex() >= 0)
            PopBoxFormaPagtoChange();
        return;
    }
    for (QWidget* g : { LayoutFormaPagto, LayoutCartao, LayoutContaDinheiro, LayoutParcela })
        g->hide();
    // Unticking drops the card and the instalment but keeps the payment form; during loading it
    // drops nothing.
    if (!carregando_)
        EsvaziaCartoes();
}

// Dinheiro opens the account box and drops the card lists. Cartao reads the cards afresh, so a
// card and instalment selected earlier are lost. With no form selected, neither branch runs and
// the groups stay as they are.
void TfPergunta::PopBoxFormaPagtoChange()
{
    const int i = PopBoxFormaPagto->currentIndex();
    if (i == Dinheiro) {
        LayoutCartao->hide();
        LayoutParcela->hide();
        LayoutContaDinheiro->show();
        EsvaziaCartoes();
    } else if (i == Cartao) {
        LayoutCartao->show();
        LayoutParcela->show();
        LayoutContaDinheiro->hide();
        PreencheCartoes();
    }
}

// The instalments are emptied first, because the refilled card list starts with nothing selected
// and its blocked signals would not clear them.
void TfPergunta::PreencheCartoes()
{
    PreencheTextos(PopBoxParcela, {});
    QStringList cartoes;
    QString erro;
    if (!ListaCartoes(principal_.dm.db, &cartoes, &erro))
        Mensagens().Mensagem(QStringLiteral("Não foi possível ler os cartões.\r\n") + erro);
    PreencheTextos(PopBoxCartao, cartoes);
}

void TfPergunta::PopBoxCartaoChange()
{
    PreencheParcelas();
}

// With no card selected the read is skipped and the list is simply emptied. Whatever instalment
// was selected is lost on each call, so AplicaInicial selects its own afterwards.
void TfPergunta::PreencheParcelas()
{
    QStringList parcelas;
    const QString cartao = PopBoxCartao->currentText();
    QString erro;
    if (PopBoxCartao->currentIndex() >= 0 && !ListaParcelas(principal_.dm.db, cartao, &parcelas, &erro))
        Mensagens().Mensagem(QStringLiteral("Não foi possível ler as parcelas.\r\n") + erro);
    PreencheTextos(PopBoxParcela, parcelas);
}

// Copies the widgets as they stand and checks nothing. Values in closed groups are copied too; for
// the two code lists a flag tells whether the group is open.
EscolhasFechamento TfPergunta::Escolhas() const
{
    EscolhasFechamento e;
    e.pedido = RadBtnPedido->isChecked();
    e.venda = RadBtnVenda->isChecked();
    e.recebimento = ChkBoxRecebimento->isChecked();
    e.formaPagto = PopBoxFormaPagto->currentIndex();
    e.conta = EditConta->text();
    // The text counts only with a row selected; otherwise an empty string stands for no choice.
    e.cartao = PopBoxCartao->currentIndex() >= 0 ? PopBoxCartao->currentText() : QString();
    e.parcela = PopBoxParcela->currentIndex() >= 0 ? PopBoxParcela->currentText() : QString();
    e.autorizacao = EdtAutorizacao->text();
    e.classPed = EditClassPed->text();
    // isHidden tells whether the group itself was hidden by a handler. isVisible would also be
    // false whenever the sheet around it is not on screen.
    e.classPedVisivel = !LayoutClassPedido->isHidden();
    e.tipoVenda = EditTipoVenda->text();
    e.tipoVendaVisivel = !LayoutTipoVenda->isHidden();
    e.compartilhar = CheckCompartilhar->isChecked();
    return e;
}

// confirmando_ stops a second tap, and Voltar, while the save, its messages or the printing are
// running. It is released only when the order was not saved, so that the user can correct and try
// again; after a save it stays set and the same order cannot be confirmed twice.
void TfPergunta::BtnConfirmarClick()
{
    if (confirmando_)
        return;
    confirmando_ = true;
    // The print server as the settings page holds it.
    ConfigImpressao impressora;
    impressora.ip = principal_.TabItemConfig->EditConfigIP->text();
    impressora.porta = principal_.TabItemConfig->EditConfigPorta->text();
    impressora.usuario = principal_.TabItemConfig->EditConfigUsuario->text();
    impressora.senha = principal_.TabItemConfig->EditConfigSenha->text();
    // This tells what the box means, print or share, not whether it is ticked; the tick travels in
    // Escolhas as compartilhar.
    const bool imprimir = CheckCompartilhar->text() == QStringLiteral("Imprimir");

    const ResultadoFechamento r
        = ConfirmaFechamento(principal_.dm, Escolhas(), imprimir, impressora, *principal_.ReciboImpressao);
    // Not saved: the sheet stays open with its choices. An empty message stops without a dialog.
    if (!r.salvo) {
        if (!r.mensagem.isEmpty())
            Mensagens().Mensagem(r.mensagem);
        confirmando_ = false;
        return;
    }
    // Saved: the sheet only goes away now; its buttons no longer act.
    BtnConfirmar->setEnabled(false);
    BtnVoltar->setEnabled(false);
    principal_.estado.Compartilhar = CheckCompartilhar->isChecked();
    if (!r.mensagem.isEmpty())
        Mensagens().Mensagem(r.mensagem);
    if (!r.imprimir) {
        Conclui(r);
        return;
    }
    // The receipt goes to the print server off the UI thread, under the busy overlay.
    QPointer<TfPergunta> folha(this);
    // The sheet may be gone when the printing ends, so the callback holds a QPointer, which
    // becomes null on deletion, and its own copy of r. A print error is shown but still leads to
    // Conclui, because the order is already saved.
    EnviaImpressaoEmSegundoPlano(&principal_, *principal_.ServidorDeImpressao, r.recibo, impressora,
        r.portaImpressao, [folha, r](bool ok, const QString& erro) {
            if (!ok)
                Mensagens().Mensagem(QStringLiteral("Erro ao Imprimir\r\n") + erro);
            if (folha)
                folha->Conclui(r);
        });
}

// Last step of a saved order, reached directly or from the print callback. Hiding the sheet comes
// last, after the main form has been told what to do.
void TfPergunta::Conclui(const ResultadoFechamento& r)
{
    // An order marked for sharing opens the local order history on it.
    if (r.abrirHistorico)
        principal_.MakeScreenShot->start();
    // Leaving by Voltar does not come through here, so the header choices survive for the order
    // still being edited.
    principal_.LimpaEscolhasCabecalho();
    if (r.irParaMenu)
        principal_.MudaPagina(TFormPrincipal::Menu);
    esconde();
}

// Ignored while a confirm is running. voltou_ has to be set before the sheet is hidden, so that
// FormClose finds it and leaves the remembered file alone.
void TfPergunta::BtnVoltarClick()
{
    if (confirmando_)
        return;
    voltou_ = true;
    esconde();
}

// Hides through the shared Tformmodal instance instead of closing this widget; both Voltar and a
// finished save end here.
void TfPergunta::esconde()
{
    Tformmodal::GetInstance()->Hide();
}

} // namespace vendas
