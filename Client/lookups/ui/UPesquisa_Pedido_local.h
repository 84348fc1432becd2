#pragma once
// TPesquisa_Pedido_local ("Consulta de Pedidos"): the orders saved on the device between two
// dates, the receipt of one of them, and what may be done with it: print, share as PDF, reopen
// for editing and delete (the last two only while it was not sent). Opened from the menu on the
// list page, or with the dynamic property "Tag" set to an order id right after an order marked
// for sharing was saved, straight on that order's receipt.

#include "lookups/PedidosLocais.h"

#include <QDialog>
#include <QVector>

class QDateEdit;
class QLabel;
class QListView;
class QPlainTextEdit;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;

namespace vendas {

class TFormPrincipal;
class TBarraBotoes;
class TAvisoVazio;
class TGuardaClique;

class TPesquisa_Pedido_local : public QDialog {
    Q_OBJECT
public:
    explicit TPesquisa_Pedido_local(TFormPrincipal& principal, QWidget* pai = nullptr);

    int vpedido_id = -1;

    QLabel* LabelAtendente;
    QStackedWidget* TabControl1;
    QWidget* TabItemLista;
    QWidget* TabItemRecibo;
    QDateEdit* DateEdit1;
    QDateEdit* DateEdit2;
    QToolButton* BtnConsultarPedidos;
    QListView* ListView1;
    TAvisoVazio* LabelNenhum; // an empty search says so
    QLabel* tqtd;
    QLabel* tvalor;
    QPlainTextEdit* Memo1;
    QLabel* Label5;
    QLabel* LabelMotivo; // why an order not yet sent waits
    TBarraBotoes* HorzScrollBox6;
    QToolButton* BtnVoltar;
    QToolButton* BtnImprimir;
    QToolButton* BtnCompartilhar;
    QToolButton* BtnEditar;
    QToolButton* BtnExcluir;
    QToolButton* BtnFechar;
    TGuardaClique* Guarda; // tap-versus-scroll guard of the button bars

    void BtnConsultarPedidosClick();
    void ListView1ItemClick(int linha);
    void BtnImprimirClick();
    void BtnCompartilharClick();
    void BtnEditarClick();
    void BtnExcluirClick();
    void BtnVoltarClick();
    void BtnFecharClick();

    const QVector<PedidoLocal>& Linhas() const { return linhas_; }

protected:
    void showEvent(QShowEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void MostraLista(bool limpaCompartilhar = true);
    void MostraRecibo(int pedidoId);
    void MostraTotais();
    bool PodeImprimir() const;

    TFormPrincipal& principal_;
    QStandardItemModel* modelo_;
    QVector<PedidoLocal> linhas_;
    int tag_ = -1;
    bool abriu_ = false;
};

} // namespace vendas
