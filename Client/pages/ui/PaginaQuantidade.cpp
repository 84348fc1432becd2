/*
 * Builds the quantity page once, in the constructor: title with a back button, customer heading, a
 * centred form and a bottom bar with two buttons. The form offers two ways to set the quantity,
 * plus and minus steps or a typed box, laid over each other in one grid cell. The constructor
 * connects nothing and hides neither way, so the code that drives the page chooses one by hiding
 * the widgets of the other.
 */
#include "pages/ui/PaginaQuantidade.h"

#include "pages/ui/Cabecalhos.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

PaginaQuantidade::PaginaQuantidade(QWidget* pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("TabItemQuantidade"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    QFrame* cab = Estilo::Cabecalho(QStringLiteral("Quantidade"), this);
    BtnQuantidadeVoltar = new QToolButton(cab);
    BtnQuantidadeVoltar->setObjectName(QStringLiteral("BtnQuantidadeVoltar"));
    BtnQuantidadeVoltar->setProperty("papel", "cabecalho");
    BtnQuantidadeVoltar->setIcon(Estilo::Icone(QStringLiteral("voltar"), Qt::white));
    BtnQuantidadeVoltar->setIconSize(QSize(28, 28));
    // Relies on the heading having a QHBoxLayout; index 0 places the button ahead of the existing
    // content.
    static_cast<QHBoxLayout*>(cab->layout())->insertWidget(0, BtnQuantidadeVoltar);
    raiz->addWidget(cab);
    raiz->addWidget(CriaCabecalhoCliente(3, this, &cpf3, &nome3));

    // The form and its buttons keep a readable width on a wide screen, centred.
    QWidget* area = nullptr;
    // Two widgets come back: corpo, the column that receives the form, and area, the outer one
    // that goes into the page layout further down. Adding corpo there instead would lose the
    // centring.
    auto* corpo = TColunaLegivel::Centrada(this, &area);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(8);
    auto* linhaProduto = new QHBoxLayout;
    ImageProduto = new TRotuloClicavel(corpo);
    ImageProduto->setObjectName(QStringLiteral("ImageProduto"));
    // The fixed size keeps the row steady whether or not a picture is set.
    ImageProduto->setFixedSize(96, 96);
    ImageProduto->setAlignment(Qt::AlignCenter);
    ImageProduto->setStyleSheet(
        QStringLiteral("background: white; border: 1px solid #DDE3EA; border-radius: 6px;"));
    linhaProduto->addWidget(ImageProduto);
    auto* textos = new QVBoxLayout;
    LabelProduto = new TRotuloQuebra(corpo);
    LabelProduto->setObjectName(QStringLiteral("LabelProduto"));
    LabelProduto->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    LabelDetalhes = new TRotuloQuebra(corpo);
    LabelDetalhes->setObjectName(QStringLiteral("LabelDetalhes"));
    textos->addWidget(LabelProduto);
    textos->addWidget(LabelDetalhes);
    // Takes the height left beside the picture, so both texts stay at the top.
    textos->addStretch();
    linhaProduto->addLayout(textos, 1);
    l->addLayout(linhaProduto);

    auto* linhaQtd = new QHBoxLayout;
    SpeedButtonMenos = new QToolButton(corpo);
    SpeedButtonMenos->setObjectName(QStringLiteral("SpeedButtonMenos"));
    SpeedButtonMenos->setIcon(Estilo::Icone(QStringLiteral("menos")));
    SpeedButtonMais = new QToolButton(corpo);
    SpeedButtonMais->setObjectName(QStringLiteral("SpeedButtonMais"));
    SpeedButtonMais->setIcon(Estilo::Icone(QStringLiteral("mais")));
    for (QToolButton* b : { SpeedButtonMenos, SpeedButtonMais }) {
        b->setIconSize(QSize(32, 32));
        b->setMinimumSize(64, 64);
    }
    // Starts at "1" as display text only; no numeric value is kept in this class.
    LabelQuantidade = new TRotuloClicavel(QStringLiteral("1"), corpo);
    LabelQuantidade->setObjectName(QStringLiteral("LabelQuantidade"));
    LabelQuantidade->setAlignment(Qt::AlignCenter);
    LabelQuantidade->setStyleSheet(QStringLiteral("font-size: 34px; font-weight: bold;"));
    linhaQtd->addWidget(SpeedButtonMenos);
    linhaQtd->addWidget(LabelQuantidade, 1);
    linhaQtd->addWidget(SpeedButtonMais);
    LabelCaptionQuantidade
        = Estilo::Rotulo(QStringLiteral("Quantidade:"), corpo, QStringLiteral("LabelCaptionQuantidade"));
    EditQuantidade = CriaEdit(QStringLiteral("EditQuantidade"), QString(), corpo);
    // Only a hint for on-screen keyboards. It does not validate, so whoever reads the text must
    // still parse and check it.
    EditQuantidade->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* digitada = new QVBoxLayout;
    digitada->addWidget(LabelCaptionQuantidade);
    digitada->addWidget(EditQuantidade);
    // The steps and the typed box take turns in one place that keeps the height of the taller,
    // so that the observation box under them does not move when a tap switches them.
    auto* quantidade = new QGridLayout;
    // Both layouts go in cell (0, 0), so the row is as high as the taller one and neither pushes
    // the other down.
    quantidade->addLayout(linhaQtd, 0, 0);
    quantidade->addLayout(digitada, 0, 0);
    // A layout cannot be hidden, only its widgets, so each of the five gets the policy. The list
    // type is spelled out because the pointers have different classes and no common type would be
    // deduced.
    for (QWidget* w : std::initializer_list<QWidget*> {
             SpeedButtonMenos, LabelQuantidade, SpeedButtonMais, LabelCaptionQuantidade, EditQuantidade }) {
        QSizePolicy sp = w->sizePolicy();
        // By default a hidden widget gives up its space, and the cell would shrink to the visible
        // group. A widget added to either group needs this flag too.
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }
    l->addLayout(quantidade);
    l->addWidget(Estilo::Rotulo(QStringLiteral("Observação"), corpo));
    EditObservacao = CriaEdit(QStringLiteral("EditObservacao"), QString(), corpo, true, 50);
    l->addWidget(EditObservacao);
    // Spare height gathers under the observation box instead of spreading the rows apart.
    l->addStretch();
    raiz->addWidget(area, 1);

    auto* barra = new QWidget(this);
    auto* lbarra = new QHBoxLayout(barra);
    lbarra->setContentsMargins(0, 0, 0, 0);
    // The same kind of column as the form's, so the buttons follow its width limit while the bar
    // spans the page.
    auto* botoes = new TColunaLegivel(barra);
    lbarra->addWidget(botoes, 0, Qt::AlignHCenter);
    auto* lb = new QHBoxLayout(botoes);
    lb->setContentsMargins(16, 8, 16, 10); // the form's side margins
    BtnQuantidadeExcluir
        = new QPushButton(Estilo::Icone(QStringLiteral("excluir")), QStringLiteral("Excluir"), botoes);
    BtnQuantidadeExcluir->setObjectName(QStringLiteral("BtnQuantidadeExcluir"));
    BtnQuantidadeConfirmar = new QPushButton(
        Estilo::Icone(QStringLiteral("confirmar"), Qt::white), QStringLiteral("Confirmar"), botoes);
    BtnQuantidadeConfirmar->setObjectName(QStringLiteral("BtnQuantidadeConfirmar"));
    BtnQuantidadeConfirmar->setProperty("papel", "primario");
    // Equal stretch factors give the two buttons the same share of extra width.
    lb->addWidget(BtnQuantidadeExcluir, 1);
    lb->addWidget(BtnQuantidadeConfirmar, 1);
    raiz->addWidget(barra);
}

} // namespace vendas
