#pragma once
// TFormProdutoGrade: quantities of a product sold by colour and size. It covers the main screen
// with two pages: the product's colours (swatch, availability, what the working order holds of
// each) and, for the colour chosen, up to 30 sizes with one quantity box each. Confirming a colour
// replaces the working-order lines of that product and colour. Closing it shows the order items
// page and destroys the screen.

#include "order/MemTable.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vendas {

class TFormPrincipal;

class TFormProdutoGrade : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTamanhos = 30;

    // Opens the grid for `codProduto` over `principal` (sized to it) and shows its colour page.
    // `aoFechar` runs after the screen closed with OK (the caller refreshes the subtotals), just
    // before the order items page is shown. Returns the screen (owned by `principal`, deleted on
    // close), or nullptr when the product could not be read (the message was shown).
    static TFormProdutoGrade* Abre(
        TFormPrincipal& principal, const QString& codProduto, std::function<void()> aoFechar = {});

    TFormProdutoGrade(TFormPrincipal& principal, const QString& codProduto, QWidget* pai);

    // Prepares the colour page (product caption, colours and their summaries). False with the
    // message shown when a read fails.
    bool FormShow();
    // Opens the size page of colour row `linha` of FDMemTableProdutoCor.
    void ListViewProdutoCorItemClick(int linha);
    void BtnTamanhoConfirmarClick();
    void BtnTamanhoVoltarClick();
    void BtnCorConfirmarClick();

    // ---- Data
    MemTable FDMemTableProdutos; // the product row (CODIGO, NOME, PRECO_UTILIZADO, TIPO_PRECO, ...)
    MemTable FDMemTableProdutoCor;
    MemTable FDMemTableProdutoTamanho;
    int CorAtual = -1; // row of FDMemTableProdutoCor shown on the size page

    // ---- Controls
    QStackedWidget* TabControl;
    QWidget* TabItemCor;
    QWidget* TabItemTamanho;
    QLabel* LabelCPF;
    QLabel* LabelNome;
    QLabel* LabelProduto;
    QLabel* ImageProduto;
    QListWidget* ListViewProdutoCor;
    QLabel* LabelQuantidadeTotal;
    QLabel* LabelValorTotal;
    QPushButton* BtnCorVoltar;
    QPushButton* BtnCorConfirmar;
    QLabel* LabelTamanhoCaption;
    QLabel* LabelPrecoCaption; // "Preço" heading, only for products priced by size
    QWidget* LayoutTam[kMaxTamanhos];
    QLabel* LblTam[kMaxTamanhos];
    QLabel* LblEst[kMaxTamanhos];
    QLineEdit* Edit[kMaxTamanhos];
    QLabel* Preco[kMaxTamanhos];
    QLabel* LabelObs;
    QLineEdit* EditObs;
    QPushButton* BtnTamanhoVoltar;
    QPushButton* BtnTamanhoConfirmar;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;

private:
    void Fecha();
    void AtualizaFoto();
    void MostraCores();
    void AtualizaTotais();
    bool CarregaResumos(QString* erro);
    QString ResumoCor(int codigoCor, QString* erro, bool* ok);

    TFormPrincipal& principal_;
    QString codProduto_;
    QString tipoPreco_;
    int numTamanhos_ = 0;
    QByteArray fotoCatalogo_; // produtos.foto, used when no photo of the product was downloaded
    QByteArray fotoLinhas_; // the picture every line written here carries (PNG or the catalogue's)
    bool gravandoCor_ = false; // BtnTamanhoConfirmar is writing: further taps do nothing
    bool fechando_ = false; // BtnCorConfirmar has closed the screen: further taps do nothing
    std::function<void()> aoFechar_;
};

} // namespace vendas
