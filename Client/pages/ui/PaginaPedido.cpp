/*
 * Builds the order page once, in the constructor: title, customer heading, item list, totals area
 * and button bar stacked in one column without gaps. Nothing here reacts to input or loads data.
 * The widgets and the empty model are left in public pointers for other code to fill and connect.
 */
#include "pages/ui/PaginaPedido.h"

#include "pages/ui/Cabecalhos.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QListView>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

PaginaPedido::PaginaPedido(QWidget* pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("TabItemPedido"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(Estilo::Cabecalho(QStringLiteral("Itens do pedido à confirmar"), this));
    // The label pointers go in by address because the helper assigns them; nothing else in this
    // constructor does.
    raiz->addWidget(CriaCabecalhoCliente(1, this, &cpf1, &nome1));

    ListViewPedido = new QListView(this);
    ListViewPedido->setObjectName(QStringLiteral("ListViewPedido"));
    ModeloItens = new QStandardItemModel(this);
    // A view does not take ownership of its model or delegate, so the page is the parent of both
    // and frees them.
    ListViewPedido->setModel(ModeloItens);
    ListViewPedido->setItemDelegate(
        new TMultiDetailItemAppearance(TMultiDetailItemAppearance::Modo::Normal, this));
    ListViewPedido->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewPedido->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The only row with a stretch factor, so the list takes the spare height.
    raiz->addWidget(ListViewPedido, 1);

    LayoutTotais = new QWidget(this);
    LayoutTotais->setObjectName(QStringLiteral("LayoutTotais"));
    // The selector matches by object name, which keeps the border off the child widgets.
    LayoutTotais->setStyleSheet(
        QStringLiteral("#LayoutTotais { background: white; border-top: 1px solid #DDE3EA; }"));
    // Left without rows here; they are added later through this pointer.
    LayoutTotaisItens = new QVBoxLayout(LayoutTotais);
    LayoutTotaisItens->setContentsMargins(16, 6, 16, 6);
    raiz->addWidget(LayoutTotais);

    HorzScrollBoxPedido = new TBarraBotoes(QStringLiteral("HorzScrollBoxPedido"), 2, this);
    BtnPedidoVoltar = HorzScrollBoxPedido->Adiciona(
        QStringLiteral("BtnPedidoVoltar"), QStringLiteral("Voltar"), QStringLiteral("voltar"));
    BtnPedidoExluir = HorzScrollBoxPedido->Adiciona(
        QStringLiteral("BtnPedidoExluir"), QStringLiteral("Excluir"), QStringLiteral("excluir"));
    BtnDescontoeFrete = HorzScrollBoxPedido->Adiciona(
        QStringLiteral("BtnDescontoeFrete"), QStringLiteral("Desc./Frete"), QStringLiteral("desconto"));
    BtnPedidoAdicionaItens = HorzScrollBoxPedido->Adiciona(
        QStringLiteral("BtnPedidoAdicionaItens"), QStringLiteral("Adicionar"), QStringLiteral("adicionar"));
    BtnPedidoConfirmar = HorzScrollBoxPedido->Adiciona(
        QStringLiteral("BtnPedidoConfirmar"), QStringLiteral("Confirmar"), QStringLiteral("confirmar"));
    raiz->addWidget(HorzScrollBoxPedido);
}

} // namespace vendas
