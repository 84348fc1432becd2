#pragma once
// TPesquisaPreco: the shop-floor price checker. The user types or scans a code (product code,
// barcode, composite code with size and colour, old-scheme code) and presses Enter; the screen
// shows name, prices (one price or a table per size), promotion, counter price, unit, location,
// photo and stock, keeps the result for 5 seconds and clears itself for the next code. The
// search itself lives in lookups/PesquisaPreco.h.

#include "lookups/PesquisaPreco.h"

#include <QDateTime>
#include <QDialog>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace vendas {

class Scanner;
class TFormPrincipal;
struct LeituraCodigo;

class TPesquisaPreco : public QDialog {
    Q_OBJECT
public:
    // How long a result stays on screen.
    static constexpr qint64 kEsperaMs = 5000;

    explicit TPesquisaPreco(TFormPrincipal& principal, QWidget* pai = nullptr);
    ~TPesquisaPreco() override;

    // The scanner of the barcode button; nullptr uses the desktop reading dialog (not owned).
    void DefineScanner(Scanner* scanner) { scanner_ = scanner; }

    // Controls
    QLineEdit* EditProduto;
    QToolButton* ButtonCodigoBarra;
    QPushButton* BtnProdutoVoltar;
    QLabel* LabelAtendente;
    QLabel* dbtext1; // name
    QFrame* LayoutPanel1; // single price
    QLabel* DBTEXT3; // wholesale
    QLabel* dbtext2; // retail
    QLabel* desconto_itens_etiqueta;
    QLabel* desconto_itens_preco;
    QLabel* LabelLocalizacao;
    QFrame* LayoutNotebook2; // price per size
    QLabel* T[10];
    QLabel* LP[10];
    QLabel* P[10];
    QLabel* plabel3;
    QFrame* promo1;
    QLabel* promo3;
    QLabel* Unidade;
    QFrame* LayoutEstoque;
    QLabel* LESTOQUE;
    QLabel* LESTOQUE2;
    QLabel* ImageFotoPreco;
    QPushButton* ButtonEstoque;
    QPushButton* buttonpause;
    QPushButton* buttoncontinua;
    QTimer* TimerEsperaPreco; // checks the 5-second limit against the app clock
    QTimer* timermostrapreco;
    QTimer* TimerFocus;

    // Handlers
    void EditProdutoKeyUp(); // Enter
    void EditProdutoChange();
    void timermostraprecoTimer();
    void TimerEsperaPrecoTimer();
    void buttonpauseClick();
    void buttoncontinuaClick();
    void ButtonEstoqueClick();
    void BtnProdutoVoltarClick();
    void ButtonCodigoBarraClick();

    void BuscaPreco(const QString& codigo);
    void Limpa(); // the clearing step
    bool Mostrando() const; // a result is on screen
    const ParametrosLeitura& Parametros() const { return param_; }
    double DescontoItensBalcao() const { return descontoBalcao_; }

protected:
    void showEvent(QShowEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void ExibePreco();
    void ExibeEstoque();
    void NaoEncontrado(const QString& mensagem);
    void IniciaEspera();
    void MostraFoto();

    TFormPrincipal& principal_;
    Scanner* scanner_ = nullptr;
    std::unique_ptr<Scanner> scannerProprio_;
    ParametrosLeitura param_;
    double descontoBalcao_ = 0;
    ResultadoPreco resultado_;
    QDateTime limite_; // when the result clears (TimerEsperaPreco running)
    bool esperando_ = false;
};

} // namespace vendas
