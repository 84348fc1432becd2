#pragma once
// TMostraEstoque ("Pesquisa Caixa"): the stock of one product by colour and size, with what
// pending orders reserve, production and other stocks, and the balance of each row and of the
// product. Opened by the price check's "Detalhar Estoque", which sets `produto`, the unit and
// the heading. The rows come from lookups/Estoque.h.

#include "lookups/Estoque.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;

namespace vendas {

class TFormPrincipal;

class TMostraEstoque : public QDialog {
    Q_OBJECT
public:
    // Row heights without and with the detail lines; a colour name that wraps makes a row taller.
    static constexpr int kAlturaSimples = 41;
    static constexpr int kAlturaDetalhe = 85;

    explicit TMostraEstoque(TFormPrincipal& principal, QWidget* pai = nullptr);

    QString produto;
    bool tem_outros_prod = false;

    QLabel* Label2; // heading: code - name
    QLabel* LabelAtendente;
    QLabel* LabelAguarde;
    QCheckBox* CheckBox1; // "Detalhar Itens"
    QLabel* LabelTot;
    QLabel* LabelUnid;
    QListWidget* ListView1;
    QPushButton* BtnVoltar;
    QTimer* TimerPesquisaProduto;

    void TimerPesquisaProdutoTimer();
    void CheckBox1Change();
    void ListView1ItemClick(QListWidgetItem* item);

    const EstoqueProduto& Dados() const { return dados_; }

protected:
    void showEvent(QShowEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void Carrega();
    void AjustaAlturas(); // each row as tall as its texts need at the list's width
    void Fecha(const QString& mensagem);

    TFormPrincipal& principal_;
    EstoqueProduto dados_;
    bool iniciado_ = false;
};

} // namespace vendas
