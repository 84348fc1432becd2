/*
 * Builds the order header form once, in the constructor, and leaves its controls in public
 * pointers for other code to fill, read and connect. A helper wraps nearly every control in a
 * captioned group, and the groups stack in a centred column inside a scroll box, with the two
 * buttons in a bar below it. The static lists supply the combo box texts, and the position of a
 * text carries its code. The signals connected directly here only keep long read-only texts at
 * their start and limit the observation.
 */
#include "pages/ui/PaginaCliente.h"

#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

namespace {

// A caption and its control, kept together so a group can be shown or hidden at once.
QWidget* Campo(const QString& rotulo, QWidget* controle, QWidget* pai, const QString& nome = QString())
{
    auto* w = new QWidget(pai);
    // Only the three groups kept as members pass a name; the other wrappers stay anonymous.
    if (!nome.isEmpty())
        w->setObjectName(nome);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(Estilo::Rotulo(rotulo, w));
    // The callers here create their control without a parent, so this is where it gets an owner:
    // it is destroyed with the group, and the group with the page.
    controle->setParent(w);
    l->addWidget(controle);
    return w;
}

// The box is returned without a parent, so the result must go to Campo or to another owner.
QLineEdit* SoLeitura(const QString& nome, const QString& prompt)
{
    QLineEdit* e = CriaEdit(nome, prompt, nullptr, true, 50);
    // Read-only stops typing but not setText, so code can still fill the box; that emits
    // textChanged, which moves the caret back to 0. Moving the caret does not change the text, so
    // the handler does not trigger itself.
    e->setReadOnly(true);
    // A name too long for the box shows its beginning, not its end.
    QObject::connect(e, &QLineEdit::textChanged, e, [e] { e->setCursorPosition(0); });
    return e;
}

} // namespace

// The order matters, because the code is the position plus one: "Dinheiro" at 0 gives 1 and "Pix"
// at 9 gives 10. Adding a form anywhere but at the end shifts the codes of those after it.
QStringList PaginaCliente::FormasPagamento()
{
    return { QStringLiteral("Dinheiro"), QStringLiteral("Cheque"), QStringLiteral("Cartão"),
        QStringLiteral("Composto"), QStringLiteral("Transfer."), QStringLiteral("Depósito"),
        QStringLiteral("Pendente"), QStringLiteral("Boleto"), QStringLiteral("Brinde/Bonif."),
        QStringLiteral("Pix") };
}

// For positions 0 to 4 the index equals the digit in the text, but "9 - Sem frete" sits at index
// 5, so the index must be mapped to 9 there and not used as it is.
QStringList PaginaCliente::TiposFrete()
{
    return { QStringLiteral("0 - Emitente"), QStringLiteral("1 - Destinatário"),
        QStringLiteral("2 - Terceiros"), QStringLiteral("3 - Próprio Rem."),
        QStringLiteral("4 - Próprio Dest."), QStringLiteral("9 - Sem frete") };
}

// Every control pointer of the class is assigned in this constructor, so handlers can be connected
// only once it has run.
PaginaCliente::PaginaCliente(QWidget* pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("TabItemCliente"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(Estilo::Cabecalho(QStringLiteral("Abertura do pedido"), this));

    VertScrollBoxCliente = new QScrollArea(this);
    VertScrollBoxCliente->setObjectName(QStringLiteral("VertScrollBoxCliente"));
    // Lets the content follow the width of the box; with the horizontal bar switched off, a form
    // wider than the box could not be reached by a bar.
    VertScrollBoxCliente->setWidgetResizable(true);
    VertScrollBoxCliente->setFrameShape(QFrame::NoFrame);
    VertScrollBoxCliente->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // LayoutAltura, the scroll box's content, keeps every control at its natural height and room
    // below them; the form inside it keeps a readable width on a wide screen, centred.
    LayoutAltura = new TConteudoRolavel(VertScrollBoxCliente);
    LayoutAltura->setObjectName(QStringLiteral("LayoutAltura"));
    auto* la = new QVBoxLayout(LayoutAltura);
    la->setContentsMargins(0, 0, 0, 0);
    auto* corpo = new TColunaLegivel(LayoutAltura);
    corpo->setObjectName(QStringLiteral("LayoutFormCliente"));
    la->addWidget(corpo, 0, Qt::AlignHCenter | Qt::AlignTop);
    la->addStretch();
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(10);

    EditClienteCPF
        = CriaEdit(QStringLiteral("EditClienteCPF"), QStringLiteral("      CPF/CNPJ"), nullptr, false, 18);
    // The hint only influences which on-screen keyboard appears; it does not filter what is typed
    // on a hardware keyboard or pasted.
    EditClienteCPF->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* linhaCpf = new QWidget;
    auto* lc = new QHBoxLayout(linhaCpf);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(EditClienteCPF, 1);
    SpeedButtonAlterarCliente = new QToolButton(linhaCpf);
    SpeedButtonAlterarCliente->setObjectName(QStringLiteral("SpeedButtonAlterarCliente"));
    SpeedButtonAlterarCliente->setIcon(Estilo::Icone(QStringLiteral("consultar")));
    SpeedButtonIncluirCliente = new QToolButton(linhaCpf);
    SpeedButtonIncluirCliente->setObjectName(QStringLiteral("SpeedButtonIncluirCliente"));
    SpeedButtonIncluirCliente->setIcon(Estilo::Icone(QStringLiteral("cliente")));
    for (QToolButton* b : { SpeedButtonAlterarCliente, SpeedButtonIncluirCliente }) {
        b->setIconSize(QSize(28, 28));
        b->setMinimumSize(44, 44);
        lc->addWidget(b);
    }
    l->addWidget(Campo(QStringLiteral("CPF / CNPJ"), linhaCpf, corpo));

    EditClienteNome = SoLeitura(QStringLiteral("EditClienteNome"), QStringLiteral("Cliente"));
    l->addWidget(Campo(QStringLiteral("Nome do cliente"), EditClienteNome, corpo));
    EdtRepresentante = SoLeitura(QStringLiteral("EdtRepresentante"), QStringLiteral("Representante"));
    l->addWidget(Campo(QStringLiteral("Representante / Vendedor"), EdtRepresentante, corpo));
    EdtTransportadora = SoLeitura(QStringLiteral("EdtTransportadora"), QStringLiteral("Transportadora"));
    // The group is kept as well as the box, so that hiding it takes the caption away too.
    LayoutTranportadora = Campo(
        QStringLiteral("Transportadora"), EdtTransportadora, corpo, QStringLiteral("LayoutTranportadora"));
    l->addWidget(LayoutTranportadora);
    EdtPrazo = SoLeitura(QStringLiteral("EdtPrazo"), QStringLiteral("Prazo"));
    l->addWidget(Campo(QStringLiteral("Prazo de pagamento"), EdtPrazo, corpo));

    PopBoxFormaPagto = new QComboBox;
    PopBoxFormaPagto->setObjectName(QStringLiteral("PopBoxFormaPagto"));
    PopBoxFormaPagto->addItems(FormasPagamento());
    // Filling an empty combo box selects its first entry, so the selection is cleared to make the
    // user choose. Code reading it must test for -1 first: the position-plus-one rule would turn
    // it into 0.
    PopBoxFormaPagto->setCurrentIndex(-1);
    l->addWidget(Campo(QStringLiteral("Forma de pagamento"), PopBoxFormaPagto, corpo));

    auto* radios = new QWidget;
    auto* lr = new QHBoxLayout(radios);
    lr->setContentsMargins(0, 0, 0, 0);
    // Both radios share one parent, which is what makes Qt treat them as mutually exclusive.
    // Neither is checked here, so a reader must expect the state where no price type is chosen.
    RadioButtonAtacado = new TRadio(QStringLiteral("Atacado"), radios);
    RadioButtonAtacado->setObjectName(QStringLiteral("RadioButtonAtacado"));
    RadioButtonVarejo = new TRadio(QStringLiteral("Varejo"), radios);
    RadioButtonVarejo->setObjectName(QStringLiteral("RadioButtonVarejo"));
    lr->addWidget(RadioButtonAtacado);
    lr->addWidget(RadioButtonVarejo);
    lr->addStretch();
    LayoutTipoPreco
        = Campo(QStringLiteral("Qual o tipo de preço?"), radios, corpo, QStringLiteral("LayoutTipoPreco"));
    l->addWidget(LayoutTipoPreco);

    PopBoxFrete = new QComboBox;
    PopBoxFrete->setObjectName(QStringLiteral("PopBoxFrete"));
    PopBoxFrete->addItems(TiposFrete());
    // Index 5 is "9 - Sem frete", the default. It depends on the order of TiposFrete and has to
    // come after the items are added.
    PopBoxFrete->setCurrentIndex(5);
    LayoutTipoFrete
        = Campo(QStringLiteral("Tipo do frete"), PopBoxFrete, corpo, QStringLiteral("LayoutTipoFrete"));
    l->addWidget(LayoutTipoFrete);

    DateEditEntrega = new QDateEdit;
    DateEditEntrega->setObjectName(QStringLiteral("DateEditEntrega"));
    // No date is set here, so the box holds Qt's own default, 1 January 2000, until other code
    // assigns one.
    DateEditEntrega->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DateEditEntrega->setCalendarPopup(true);
    l->addWidget(Campo(QStringLiteral("Previsão de entrega"), DateEditEntrega, corpo));

    MemoObs = new QPlainTextEdit;
    MemoObs->setObjectName(QStringLiteral("MemoObs"));
    MemoObs->setFixedHeight(90);
    // At most 500 characters: anything typed or pasted past that is cut off.
    connect(MemoObs, &QPlainTextEdit::textChanged, MemoObs, [m = MemoObs] {
        const QString t = m->toPlainText();
        if (t.size() <= kMaxObs)
            return;
        // Replacing the text would emit textChanged again and re-enter this handler, so the
        // signals are held until the lambda ends. With 498 characters present, pasting 10 makes
        // 508 and the last 8 of the whole text are dropped, even if the paste went in the middle.
        const QSignalBlocker bloqueio(m);
        m->setPlainText(t.left(kMaxObs));
        // setPlainText puts the caret at the start; without this move the user would go on typing
        // in front of the text.
        QTextCursor c = m->textCursor();
        c.movePosition(QTextCursor::End);
        m->setTextCursor(c);
    });
    l->addWidget(Campo(QStringLiteral("Observação"), MemoObs, corpo));

    // The content must already have its layout when it is handed over, and from here the scroll
    // box owns it.
    VertScrollBoxCliente->setWidget(LayoutAltura);
    raiz->addWidget(VertScrollBoxCliente, 1);

    // The bar is a sibling of the scroll box, not part of its content, so the buttons stay in view
    // while the form scrolls. The scroll box has the stretch and takes the remaining height.
    auto* barra = new QWidget(this);
    auto* lbarra = new QHBoxLayout(barra);
    lbarra->setContentsMargins(0, 0, 0, 0);
    auto* botoes = new TColunaLegivel(barra);
    botoes->setObjectName(QStringLiteral("LayoutBotoesCliente"));
    lbarra->addWidget(botoes, 0, Qt::AlignHCenter);
    auto* lb = new QHBoxLayout(botoes);
    lb->setContentsMargins(16, 8, 16, 10); // the form's side margins
    BtnClienteVoltar
        = new QPushButton(Estilo::Icone(QStringLiteral("voltar")), QStringLiteral("Voltar"), botoes);
    BtnClienteVoltar->setObjectName(QStringLiteral("BtnClienteVoltar"));
    BtnClienteConfirmar = new QPushButton(
        Estilo::Icone(QStringLiteral("confirmar"), Qt::white), QStringLiteral("Confirmar"), botoes);
    BtnClienteConfirmar->setObjectName(QStringLiteral("BtnClienteConfirmar"));
    BtnClienteConfirmar->setProperty("papel", "primario");
    lb->addWidget(BtnClienteVoltar, 1);
    lb->addWidget(BtnClienteConfirmar, 1);
    raiz->addWidget(barra);
}

} // namespace vendas
