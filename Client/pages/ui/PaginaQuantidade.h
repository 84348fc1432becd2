#pragma once
// Quantity page: the customer heading, the chosen product with its picture, the quantity with
// plus and minus buttons (or a typed quantity), the observation and the action buttons.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vendas {

class TRotuloClicavel;

class PaginaQuantidade : public QWidget {
    Q_OBJECT
public:
    explicit PaginaQuantidade(QWidget* pai = nullptr);

    QToolButton* BtnQuantidadeVoltar;
    QLabel* cpf3;
    QLabel* nome3;
    TRotuloClicavel* ImageProduto;
    QLabel* LabelProduto;
    QLabel* LabelDetalhes; // availability and price
    QToolButton* SpeedButtonMenos;
    TRotuloClicavel* LabelQuantidade;
    QToolButton* SpeedButtonMais;
    QLabel* LabelCaptionQuantidade; // "Quantidade:" over the typed quantity
    QLineEdit* EditQuantidade;
    QLineEdit* EditObservacao;
    QPushButton* BtnQuantidadeExcluir;
    QPushButton* BtnQuantidadeConfirmar;
};

} // namespace vendas
