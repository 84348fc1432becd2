#pragma once
// TPesquisaPedido ("Meus Pedidos"): the orders the back office holds for the logged-in user or
// representative, read live through the gateway on a worker (the screen keeps drawing under its
// busy overlay), split into open and closed orders; the summary of one order with its items;
// and, for an order the back office still lets change, "Editar", which opens the web order editor
// with a one-time token.

#include "lookups/PedidosOnline.h"

#include <QDialog>
#include <QImage>
#include <QVector>

class QDateEdit;
class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QWidget;

namespace vendas {

class TFormPrincipal;
class TAvisoVazio;
class TBarraBotoes;
class EntregaSegundoPlano;

class TPesquisaPedido : public QDialog {
    Q_OBJECT
public:
    explicit TPesquisaPedido(TFormPrincipal& principal, QWidget* pai = nullptr);

    QLabel* LabelAtendente;
    QStackedWidget* TabControl1;
    QWidget* TabItemLista;
    QWidget* TabItemDetalhe;
    QDateEdit* DateEdit1;
    QDateEdit* DateEdit2;
    QToolButton* BtnConsultar;
    QToolButton* LabelAbertos; // "Pedidos em aberto" (filter tab)
    QToolButton* LabelEncerrados; // "Pedidos Encerrados" (filter tab)
    QListView* ListView1;
    TAvisoVazio* LabelNenhum; // an empty search says so
    QLabel* LabelTotal;
    // Summary
    QWidget* LayoutResumo;
    QLabel* LabelNumero;
    QLabel* LabelData;
    QLabel* LabelCliente;
    QLabel* LabelStatus;
    QLabel* LabelAtualizado;
    QLabel* LabelQuantidade;
    QLabel* LabelFrete;
    QLabel* LabelDesconto;
    QLabel* LabelValorTotal;
    QToolButton* BtnRecolher; // folds the summary
    QLabel* LabelItens; // "N itens comprados"
    QListView* ListView2;
    TBarraBotoes* HorzScrollBox1;
    QToolButton* BtnVoltar;
    QToolButton* BtnEditar;
    QToolButton* BtnFechar;

    void BtnConsultarClick();
    void MudaFiltro(bool abertos);
    void ListView1ItemClick(int linha);
    void BtnEditarClick();
    void BtnVoltarClick();
    void BtnFecharClick();

    // Shows the orders of a search (the open or closed ones, by the filter tab).
    void CarregaPedidos(const QVector<PedidoOnline>& pedidos);
    // Shows the summary of `p` with its items on the detail page.
    void MostraItens(const PedidoOnline& p, const QVector<ItemPedidoOnline>& itens);

    // Item rows carry, once their photo is in, true for a downloaded photo and false for the
    // "not found" picture under this role.
    static constexpr int PapelFoto = Qt::UserRole + 40;
    // Item list positions that get a photo; later positions get none.
    static constexpr int kPosicoesFoto = 10000;
    // Starts the downloads of the visible item photos not asked for yet (on scrolling, and once
    // 150 ms after the items are shown).
    void CarregaFotosVisiveis();

    // What the screen holds (for tests).
    const QVector<PedidoOnline>& Pedidos() const { return pedidos_; }
    const QVector<PedidoOnline>& Listados() const { return listados_; }
    const QVector<ItemPedidoOnline>& Itens() const { return itens_; }
    bool FiltroAbertos() const { return abertos_; }
    bool Ocupado() const { return ocupado_; }

Q_SIGNALS:
    void consultaTerminou(); // an order search or an item read came back (tests wait on it)

protected:
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void MostraLista();
    void PreencheLista();
    void MostraDetalhe(const PedidoOnline& p);
    void LimpaFotos();
    void PoeFoto(int linha, const QImage& foto);

    TFormPrincipal& principal_;
    QStandardItemModel* modeloPedidos_;
    QStandardItemModel* modeloItens_;
    QVector<PedidoOnline> pedidos_;
    QVector<PedidoOnline> listados_;
    QVector<ItemPedidoOnline> itens_;
    PedidoOnline atual_;
    bool abertos_ = true;
    bool carregada_ = false;
    bool ocupado_ = false;
    // The photo downloads of the order shown: replaced with each order, so pictures that arrive
    // late for an order no longer shown are dropped.
    EntregaSegundoPlano* fotos_ = nullptr;
    QVector<bool> fotoPedida_; // per item position: its photo was asked for
};

} // namespace vendas
