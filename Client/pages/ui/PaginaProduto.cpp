/*
 * Builds the product search page once, in the constructor: title with a back button, customer
 * heading, search area and result list, from top to bottom. The search area is a widget of its own
 * with two rows, the text box with the barcode button and the two switches with their captions. No
 * signal is connected and the model starts empty, so searching and filling the list are left to
 * the code that uses the public pointers.
 */
#include "pages/ui/PaginaProduto.h"

#include "pages/ui/Cabecalhos.h"
#include "ui/AvisoVazio.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

PaginaProduto::PaginaProduto(QWidget* pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("TabItemProduto"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    QFrame* cab = Estilo::Cabecalho(QStringLiteral("Produtos"), this);
    BtnProdutoVoltar = new QToolButton(cab);
    BtnProdutoVoltar->setObjectName(QStringLiteral("BtnProdutoVoltar"));
    // A dynamic property that style sheet rules can match; it is set before the page is shown, so
    // it already holds when the style is first applied.
    BtnProdutoVoltar->setProperty("papel", "cabecalho");
    BtnProdutoVoltar->setIcon(Estilo::Icone(QStringLiteral("voltar"), Qt::white));
    BtnProdutoVoltar->setIconSize(QSize(28, 28));
    // The cast relies on the heading being laid out by a QHBoxLayout. Index 0 puts the button
    // before whatever the heading already holds.
    static_cast<QHBoxLayout*>(cab->layout())->insertWidget(0, BtnProdutoVoltar);
    raiz->addWidget(cab);
    raiz->addWidget(CriaCabecalhoCliente(2, this, &cpf2, &nome2));

    auto* busca = new QWidget(this);
    auto* lb = new QVBoxLayout(busca);
    lb->setContentsMargins(12, 8, 12, 6);
    lb->setSpacing(6);
    // Created without a parent; addLayout below hands it to lb, which then owns it.
    auto* linha = new QHBoxLayout;
    EditProduto
        = CriaEdit(QStringLiteral("EditProduto"), QStringLiteral("Estou procurando por"), busca, true);
    linha->addWidget(EditProduto, 1);
    BtnCodigoBarras = new QToolButton(busca);
    BtnCodigoBarras->setObjectName(QStringLiteral("BtnCodigoBarras"));
    BtnCodigoBarras->setIcon(Estilo::Icone(QStringLiteral("codigo_barras")));
    BtnCodigoBarras->setIconSize(QSize(28, 28));
    BtnCodigoBarras->setMinimumSize(44, 44);
    linha->addWidget(BtnCodigoBarras);
    lb->addLayout(linha);
    auto* chaves = new QHBoxLayout;
    LabelCategoria = new QLabel(QStringLiteral("Categoria"), busca);
    LabelCategoria->setObjectName(QStringLiteral("LabelCategoria"));
    SwitchCategoria = new TInterruptor(busca);
    SwitchCategoria->setObjectName(QStringLiteral("SwitchCategoria"));
    LabelExibeFoto = new QLabel(QStringLiteral("Foto na Pesquisa"), busca);
    LabelExibeFoto->setObjectName(QStringLiteral("LabelExibeFoto"));
    SwitchExibeFoto = new TInterruptor(busca);
    SwitchExibeFoto->setObjectName(QStringLiteral("SwitchExibeFoto"));
    chaves->addWidget(LabelCategoria);
    chaves->addWidget(SwitchCategoria);
    // The stretch pushes the category pair to the left edge and the photo pair to the right.
    chaves->addStretch();
    chaves->addWidget(LabelExibeFoto);
    chaves->addWidget(SwitchExibeFoto);
    lb->addLayout(chaves);
    raiz->addWidget(busca);

    ListViewProduto = new QListView(this);
    ListViewProduto->setObjectName(QStringLiteral("ListViewProduto"));
    ModeloProdutos = new QStandardItemModel(this);
    ListViewProduto->setModel(ModeloProdutos);
    // The view does not own its delegate, so the page is given as parent to free it.
    ListViewProduto->setItemDelegate(
        new TMultiDetailItemAppearance(TMultiDetailItemAppearance::Modo::Normal, this));
    ListViewProduto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewProduto->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    raiz->addWidget(ListViewProduto, 1);
    // Given the list and not added to the layout, so the notice takes no row of its own.
    LabelNenhumProduto = new TAvisoVazio(
        ListViewProduto, QStringLiteral("Nenhum produto encontrado."), QStringLiteral("LabelNenhumProduto"));
}

} // namespace vendas
