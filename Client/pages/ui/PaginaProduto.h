#pragma once
// Product page: the customer heading, the search box ("Estou procurando por"), the barcode
// button, the category switch, the photo switch and the result list.

#include <QPixmap>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;
class QToolButton;

namespace vendas {

class TAvisoVazio;
class TInterruptor;

class PaginaProduto : public QWidget {
    Q_OBJECT
public:
    explicit PaginaProduto(QWidget* pai = nullptr);

    // Hidden values of a result entry: the product code and the photo digest.
    enum Papel { PapelCodigo = Qt::UserRole + 1, PapelMd5Foto };

    QToolButton* BtnProdutoVoltar;
    QLabel* cpf2;
    QLabel* nome2;
    QLineEdit* EditProduto;
    QToolButton* BtnCodigoBarras;
    QLabel* LabelCategoria;
    TInterruptor* SwitchCategoria;
    QLabel* LabelExibeFoto;
    TInterruptor* SwitchExibeFoto;
    QListView* ListViewProduto;
    QStandardItemModel* ModeloProdutos;
    TAvisoVazio* LabelNenhumProduto; // "Nenhum produto encontrado." after a search without rows
};

} // namespace vendas
