#pragma once
// Order header page ("Abertura do pedido"): customer, representative, carrier, payment term and
// form, price type, freight type, delivery date and observation, inside a scroll box whose
// content (LayoutAltura) keeps every control at its natural height and is kept taller than the
// box to leave room for the on-screen keyboard.
// The controller of the header gives the controls their behaviour.

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolButton;

namespace vendas {

class TConteudoRolavel;

class PaginaCliente : public QWidget {
    Q_OBJECT
public:
    explicit PaginaCliente(QWidget* pai = nullptr);

    static constexpr int kMaxObs = 500; // MemoObs

    // Payment forms (code = position + 1) and freight types (code = position, the sixth is 9).
    static QStringList FormasPagamento();
    static QStringList TiposFrete();

    QScrollArea* VertScrollBoxCliente;
    // The form inside the scroll box: its controls' height, and at least the box's height plus
    // the room set with DefineFolga.
    TConteudoRolavel* LayoutAltura;

    QLineEdit* EditClienteCPF;
    QToolButton* SpeedButtonAlterarCliente;
    QToolButton* SpeedButtonIncluirCliente;
    QLineEdit* EditClienteNome;
    QLineEdit* EdtRepresentante;
    QWidget* LayoutTranportadora;
    QLineEdit* EdtTransportadora;
    QLineEdit* EdtPrazo;
    QComboBox* PopBoxFormaPagto;
    QWidget* LayoutTipoPreco;
    QRadioButton* RadioButtonAtacado;
    QRadioButton* RadioButtonVarejo;
    QWidget* LayoutTipoFrete;
    QComboBox* PopBoxFrete;
    QDateEdit* DateEditEntrega;
    QPlainTextEdit* MemoObs;

    QPushButton* BtnClienteVoltar;
    QPushButton* BtnClienteConfirmar;
};

} // namespace vendas
