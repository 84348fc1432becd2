#pragma once
// Menu page: the attendant's name and the "Offline" marker in the header, the summary area that
// the synchronisation fills (counts, last update, pending orders) and the tile bar of the main
// buttons.

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vendas {

class TBarraBotoes;

class PaginaMenu : public QWidget {
    Q_OBJECT
public:
    explicit PaginaMenu(QWidget* pai = nullptr);

    QLabel* LabelAtendente;
    QLabel* LabelOffline;

    // Summary area: counts of new and changed records and the last update date, filled by the
    // menu summary after each synchronisation.
    QWidget* LayoutResumo;
    QVBoxLayout* LayoutResumoItens;
    QLabel* LblUltimaAtulizacao;
    QLabel* LblClientesNovos;
    QLabel* LblClientesAlterados;
    QLabel* LblProdutosNovos;
    QLabel* LblProdutosAlterados;
    QLabel* LblNovosPedidos;
    QPushButton* BtnAtualizarPedidos; // shown only while orders are waiting to be sent
    QLabel* LblAtualizarPedidos; // its badge: how many wait

    TBarraBotoes* HorzScrollBoxMenu;
    QToolButton* BtnAtualizarDados;
    QToolButton* BtnIncluirCliente;
    QToolButton* BtnIncluirPedido;
    QToolButton* BtnPesquisarPedido;
    QToolButton* BtnConsultaOnline;
    QToolButton* ButtonPesqPreco;
    QToolButton* BtnSair;
};

} // namespace vendas
