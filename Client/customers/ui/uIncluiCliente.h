#pragma once
// TIncluiCliente ("Incluir Cliente"): registers a customer on the device or changes the one the
// main screen has chosen (CodigoCliente not -1), marking it for the next synchronisation. While
// the document is typed it checks whether the customer is already registered, and for a CNPJ it
// can fill the form from the vendor's company-data lookup. The opener reads the dynamic
// properties "IdCliente", "cpf" and "nome" when it closes, and sets "pedido" (opened from the
// order header) before showing it.

#include "customers/CadastroCliente.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;

namespace vendas {

class TFormPrincipal;
class TInterruptor;
struct RespostaCnpj;

class TIncluiCliente : public QDialog {
    Q_OBJECT
public:
    explicit TIncluiCliente(TFormPrincipal& principal, QWidget* pai = nullptr);

    void FormShow();
    void RadioButtonPFClick();
    void RadioButtonPJClick();
    void EdtCnpjCpfExit();
    void SpdBtnConfirmarCadastroClick();
    void SpdBtnVoltarClick();

    // The form as typed.
    FormCliente Form() const;

    QRadioButton* RadioButtonPF;
    QRadioButton* RadioButtonPJ;
    QLineEdit* EdtCnpjCpf;
    QLineEdit* EdtNome;
    QLabel* LabelFantasia;
    QLineEdit* EdtFantasia;
    QLineEdit* EdtIERG;
    QLineEdit* EdtEndereco;
    QLineEdit* EdtNumero;
    QLineEdit* EdtCompl;
    QLineEdit* EdtBairro;
    QLineEdit* EdtCep;
    QLineEdit* EdtCidade;
    QLineEdit* EdtUF;
    QLineEdit* EdtEmail;
    QLineEdit* EdtDataNasc;
    QLineEdit* EdtTelefone;
    QLineEdit* EdtCelular;
    QWidget* LayoutRegime;
    QRadioButton* RadioButtonSimples;
    QRadioButton* RadioButtonMEI;
    QWidget* LayoutMalaDireta;
    TInterruptor* SwitchMalaDireta;
    QLabel* LabelAtendente;
    QLabel* LabelAguarde;
    QPushButton* BtnConfirmar;
    QPushButton* BtnVoltar;
    QScrollArea* VertScrollBox;
    QWidget* LayoutForm;
    QTimer* timer_consulta_cnpj;
    QTimer* Timer_Limpa;

    int IdCliente = -1;
    QString cpf;
    QString nome;
    bool pedido = false;
    QString CNPJ_EDIT;

Q_SIGNALS:
    // The company lookup has ended (its boxes filled or its message shown).
    void consultaCnpjTerminou();

protected:
    void showEvent(QShowEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;

private:
    void AplicaForma(bool juridica);
    void HabilitaForm(bool sim);
    void IniciaConsultaCnpj(const QString& cnpj);
    void ConsultaCnpjTimer();
    void PreencheComConsulta(const RespostaCnpj& r);
    void Fecha(int resultado);
    void Devolve(); // copies IdCliente, cpf and nome into the dynamic properties

    TFormPrincipal& principal_;
    bool mostrada_ = false;
    bool fechando_ = false;
    bool verificando_ = false; // the document check is running (its questions are open)
    QString cnpjConsulta_;
};

} // namespace vendas
