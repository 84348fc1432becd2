/*
 * Carries a discount and a freight value between three text boxes and a calculation object, and
 * displays the resulting totals. Opening loads the numbers from the hints and shows them; leaving
 * a box or pressing Enter sends the box texts through the calculation and writes the results back
 * over them. Confirming stores through the same object, while going back only closes. Three flags
 * steer this: nothing is computed or stored until the opening has succeeded, a recomputation does
 * not start inside another, and none starts once closing has begun.
 */
#include "order/ui/UDesconto_Frete.h"

#include "store/Db.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vendas {

namespace {

// Limits typed growth only; texts written by the calculation may carry more decimals.
constexpr int kCasasDigitadas = 3;

// The input hint merely suggests a numeric keyboard and blocks nothing, so the character rules
// have to come from FiltraCaixaDesconto.
QLineEdit* CaixaNumero(const QString& nome, QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return e;
}

QLabel* Valor(const QString& nome, QWidget* pai)
{
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return l;
}

} // namespace

// Works on the whole text after the edit, so a paste follows the same rules as a key press.
// Unwanted characters are dropped one by one, but a broken rule on commas, leading zero or
// decimals discards the entire edit and keeps the previous text.
QString FiltraCaixaDesconto(const QString& anterior, const QString& digitado)
{
    QString t;
    t.reserve(digitado.size());
    for (QChar c : digitado) {
        if (c == QLatin1Char('.'))
            c = QLatin1Char(',');
        if (c.isDigit() || c == QLatin1Char(','))
            t += c;
    }
    // Dots have already become commas here, so a pasted "1.234,56" counts as "1,234,56" and is
    // refused, whereas "12.5" passes as "12,5".
    if (t.count(QLatin1Char(',')) > 1)
        return anterior;
    // Applies only when the box was empty: "0,5" is entered as ",5". Replacing a selected "7" with
    // "0" is accepted, because the previous text was not empty.
    if (anterior.isEmpty() && t.startsWith(QLatin1Char('0')))
        return anterior;
    // The decimal places are limited while typing; deleting from a longer recomputed text (which
    // may show up to 9 decimals) stays possible.
    const int virgula = t.indexOf(QLatin1Char(','));
    // With "1,234" in the box, adding a 5 gives 6 characters and 6 - 1 - 1 = 4 decimals, so the
    // edit is refused. Shortening "1,123456789" by one digit passes because the text did not grow.
    if (t.size() > anterior.size() && virgula >= 0 && t.size() - virgula - 1 > kCasasDigitadas)
        return anterior;
    return t;
}

TDesconto_Frete::TDesconto_Frete(Db& db, const QString& hintTotal, const QString& hintDesconto,
    const QString& hintFrete, std::function<void()> aoFechar, QWidget* pai)
    : FolhaModal(pai)
    , db_(db)
    , hintTotal_(hintTotal)
    , hintDesconto_(hintDesconto)
    , hintFrete_(hintFrete)
    , aoFechar_(std::move(aoFechar))
{
    setObjectName(QStringLiteral("TDesconto_Frete"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);

    LayoutTitulo = new QWidget(this);
    LayoutTitulo->setObjectName(QStringLiteral("LayoutTitulo"));
    // Lets a tap on the title take the focus out of a box, which triggers the recomputation; Tab
    // does not stop here.
    LayoutTitulo->setFocusPolicy(Qt::ClickFocus);
    auto* lt = new QVBoxLayout(LayoutTitulo);
    lt->setContentsMargins(0, 0, 0, 0);
    auto* titulo = new QLabel(QStringLiteral("Desconto e Frete"), LayoutTitulo);
    titulo->setObjectName(QStringLiteral("LabelTitulo"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    lt->addWidget(titulo);
    raiz->addWidget(LayoutTitulo);

    auto* grade = new QGridLayout;
    grade->setVerticalSpacing(8);
    int linha = 0;
    grade->addWidget(new QLabel(QStringLiteral("Total Produtos R$"), this), linha, 0);
    LabelTotProd = Valor(QStringLiteral("LabelTotProd"), this);
    // The row counter advances only with the second column, so a caption and its value share a
    // row. Keep that order when adding rows.
    grade->addWidget(LabelTotProd, linha++, 1);

    RadioPerc = new TRadio(QStringLiteral("Desconto %"), this);
    RadioPerc->setObjectName(QStringLiteral("RadioPerc"));
    EditPerc = CaixaNumero(QStringLiteral("EditPerc"), this);
    grade->addWidget(RadioPerc, linha, 0);
    grade->addWidget(EditPerc, linha++, 1);

    RadioRS = new TRadio(QStringLiteral("Desconto R$"), this);
    RadioRS->setObjectName(QStringLiteral("RadioRS"));
    EditRS = CaixaNumero(QStringLiteral("EditRS"), this);
    grade->addWidget(RadioRS, linha, 0);
    grade->addWidget(EditRS, linha++, 1);
    // The group makes the two radios exclusive; checking one unchecks the other, and both then
    // emit toggled.
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(RadioPerc);
    grupo->addButton(RadioRS);

    grade->addWidget(new QLabel(QStringLiteral("Subtotal R$"), this), linha, 0);
    LabelSubTotal = Valor(QStringLiteral("LabelSubTotal"), this);
    grade->addWidget(LabelSubTotal, linha++, 1);

    grade->addWidget(new QLabel(QStringLiteral("Frete R$"), this), linha, 0);
    EditFrete = CaixaNumero(QStringLiteral("EditFrete"), this);
    grade->addWidget(EditFrete, linha++, 1);

    grade->addWidget(new QLabel(QStringLiteral("Total Final R$"), this), linha, 0);
    LabelTotal = Valor(QStringLiteral("LabelTotal"), this);
    LabelTotal->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    grade->addWidget(LabelTotal, linha++, 1);
    raiz->addLayout(grade);
    raiz->addStretch();

    auto* botoes = new QHBoxLayout;
    BtnVoltar = new QPushButton(QStringLiteral("Voltar"), this);
    BtnVoltar->setObjectName(QStringLiteral("BtnVoltar"));
    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setProperty("papel", "primario");
    botoes->addWidget(BtnVoltar);
    botoes->addWidget(BtnConfirmar);
    raiz->addLayout(botoes);

    // Done before the signals are connected, so RadioPercChange does not run here and the two
    // boxes must be enabled and disabled by hand.
    RadioPerc->setChecked(true);
    EditPerc->setEnabled(true);
    EditRS->setEnabled(false);

    for (QLineEdit* e : { EditPerc, EditRS, EditFrete }) {
        e->installEventFilter(this);
        // textEdited fires for user input only. Texts set by Mostra therefore bypass the filter
        // and keep their longer decimals, and the setText below does not call this handler again.
        connect(e, &QLineEdit::textEdited, this, [e](const QString& texto) {
            const QString anterior = e->property("anterior").toString();
            const QString filtrado = FiltraCaixaDesconto(anterior, texto);
            if (filtrado != texto)
                e->setText(filtrado);
            e->setProperty("anterior", filtrado);
        });
        connect(e, &QLineEdit::textChanged, this,
            [e](const QString& texto) { e->setProperty("anterior", texto); });
    }
    // toggled also arrives for the radio being unchecked; only the newly checked one may decide
    // which box is enabled.
    connect(RadioPerc, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado)
            RadioPercChange();
    });
    connect(RadioRS, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado)
            RadioRSChange();
    });
    connect(BtnConfirmar, &QPushButton::clicked, this, &TDesconto_Frete::BtnConfirmarClick);
    connect(BtnVoltar, &QPushButton::clicked, this, &TDesconto_Frete::BtnVoltarClick);
}

// When the opening fails, the boxes stay empty and only leaving through BtnVoltar remains
// possible, since aberto also blocks recomputing and confirming.
void TDesconto_Frete::FormShow()
{
    QString erro;
    aberto = calculo.Abre(db_, hintTotal_, hintDesconto_, hintFrete_, &erro);
    if (!aberto) {
        Mensagens().Mensagem(erro);
        BtnConfirmar->setEnabled(false);
        return;
    }
    Mostra();
}

// The flag is set before the callback so that focus changes during closing start no recomputation.
// The callback also runs after a failed opening.
void TDesconto_Frete::FormClose()
{
    saindo_ = true;
    if (aoFechar_)
        aoFechar_();
}

CaixasDesconto TDesconto_Frete::Caixas() const
{
    return { EditPerc->text(), EditRS->text(), EditFrete->text() };
}

// Overwrites all three boxes as well as the labels, so both forms of the discount stay in step
// whichever one was typed.
void TDesconto_Frete::Mostra()
{
    const TextosDesconto t = calculo.Textos();
    LabelTotProd->setText(t.totalProdutos);
    EditPerc->setText(t.perc);
    EditRS->setText(t.rs);
    EditFrete->setText(t.frete);
    LabelSubTotal->setText(t.subTotal);
    LabelTotal->setText(t.total);
}

// Also returns false, with no message, when the opening failed, the sheet is closing or a
// recomputation is running. The last guard matters because moving the focus, or a message that
// takes it, raises FocusOut on the box and would lead back here.
bool TDesconto_Frete::ARRUMA_TOTAIS(bool iniciando, bool tira_foco)
{
    if (!aberto || saindo_ || calculando_)
        return false;
    calculando_ = true;
    const bool ok = Recalcula(iniciando, tira_foco);
    calculando_ = false;
    return ok;
}

// Call only through ARRUMA_TOTAIS, which holds the guard. On failure the typed text stays in its
// box for correction.
bool TDesconto_Frete::Recalcula(bool iniciando, bool tira_foco)
{
    calculo.porPercentual = RadioPerc->isChecked();
    QString erro;
    if (!calculo.ArrumaTotais(iniciando, Caixas(), &erro)) {
        Mensagens().Mensagem(erro);
        return false;
    }
    Mostra();
    if (tira_foco)
        LayoutTitulo->setFocus();
    return true;
}

void TDesconto_Frete::BtnConfirmarClick()
{
    // Once stored, the sheet only slides away: a second tap does not store again.
    if (!aberto || saindo_)
        return;
    // A tap on this button skips the recomputation on leaving a box, so the mode and the texts are
    // read afresh here.
    calculo.porPercentual = RadioPerc->isChecked();
    QString mensagem;
    const bool gravou = calculo.Confirma(db_, Caixas(), &mensagem);
    // What was read is shown back, also when it was refused.
    if (gravou || mensagem == QString::fromUtf8(kMsgSubtotalNegativo)
        || mensagem == QString::fromUtf8(kMsgLimiteDesconto))
        Mostra();
    if (!gravou) {
        Mensagens().Mensagem(mensagem);
        return;
    }
    esconde();
}

// Does not test aberto, so a sheet that failed to open can still be left.
void TDesconto_Frete::BtnVoltarClick()
{
    if (saindo_)
        return;
    esconde();
}

// Switches the boxes only; the totals are not recomputed here.
void TDesconto_Frete::RadioPercChange()
{
    EditPerc->setEnabled(true);
    EditRS->setEnabled(false);
}

void TDesconto_Frete::RadioRSChange()
{
    EditPerc->setEnabled(false);
    EditRS->setEnabled(true);
}

// The flag must precede Hide, or a box losing focus while the sheet goes away would recompute and
// might show a message. Nothing in this class clears it again, so an instance serves a single
// opening.
void TDesconto_Frete::esconde()
{
    saindo_ = true;
    Tformmodal::GetInstance()->Hide();
}

bool TDesconto_Frete::eventFilter(QObject* obj, QEvent* ev)
{
    auto* caixa = qobject_cast<QLineEdit*>(obj);
    if (!caixa)
        return FolhaModal::eventFilter(obj, ev);
    switch (ev->type()) {
    case QEvent::FocusIn:
        // Entering a box selects its whole text (after the click has placed the cursor).
        QTimer::singleShot(0, caixa, [caixa] { caixa->selectAll(); });
        break;
    // Consuming the release keeps the line edit from acting on it after the selection; a tap in a
    // box that already has focus thus selects everything again.
    case QEvent::MouseButtonRelease:
        caixa->selectAll();
        return true;
    case QEvent::FocusOut: {
        // A tap on one of the buttons: they recompute (Confirmar) or discard (Voltar) anyway. Any
        // other way out of a box (Tab towards a button included) recomputes.
        QWidget* destino = QApplication::focusWidget();
        const bool toqueEmBotao = static_cast<QFocusEvent*>(ev)->reason() == Qt::MouseFocusReason
            && (destino == BtnConfirmar || destino == BtnVoltar);
        // Leaving the freight box also moves the focus to the title; leaving a discount box lets
        // it stay where the user went.
        if (!saindo_ && isVisible() && !toqueEmBotao)
            ARRUMA_TOTAIS(false, caixa == EditFrete);
        break;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(ev);
        // The key is consumed even when the recomputation fails, and then the focus stays in the
        // box. On success, moving the focus raises FocusOut, which recomputes once more.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter moves on like Tab and recomputes; the focus then rests on the header area.
            if (ARRUMA_TOTAIS(false, false))
                LayoutTitulo->setFocus();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return FolhaModal::eventFilter(obj, ev);
}

} // namespace vendas
