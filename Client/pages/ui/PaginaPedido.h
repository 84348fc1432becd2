#pragma once
// Order items page ("Itens do pedido à confirmar"): the customer heading, the lines of the order
// being edited, the totals area and the bottom button bar.

#include <QWidget>

class QLabel;
class QListView;
class QStandardItemModel;
class QToolButton;
class QVBoxLayout;

namespace vendas {

class TBarraBotoes;

class PaginaPedido : public QWidget {
    Q_OBJECT
public:
    explicit PaginaPedido(QWidget* pai = nullptr);

    QLabel* cpf1;
    QLabel* nome1;
    QListView* ListViewPedido;
    QStandardItemModel* ModeloItens; // rows shown by ListViewPedido
    QWidget* LayoutTotais; // sub-totals, discount, freight and total
    QVBoxLayout* LayoutTotaisItens;

    TBarraBotoes* HorzScrollBoxPedido;
    QToolButton* BtnPedidoVoltar;
    QToolButton* BtnPedidoExluir;
    QToolButton* BtnDescontoeFrete;
    QToolButton* BtnPedidoAdicionaItens;
    QToolButton* BtnPedidoConfirmar;
};

} // namespace vendas
