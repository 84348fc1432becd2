#pragma once
// The provisioning screen: the company's CNPJ, the access type and, for a representative, the
// representative's CPF or CNPJ; Confirmar finds the company in the central directory, checks the
// login page's user on that company's back office and stores the company, branch and type in the
// settings record (remote/Provisionamento.h). The network part runs on a worker behind the busy
// overlay; the screen keeps drawing.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vendas {

class TAguarde;
class TDMConta;
class TRotuloClicavel;

class TConfiguracao : public QDialog {
    Q_OBJECT
public:
    // `usuario` and `senha`: the login page's fields (the user checked on the back office);
    // `imei` and `versao`: the texts shown at the foot, copied from the main screen.
    TConfiguracao(TDMConta& dm, const QString& usuario, const QString& senha, const QString& imei,
        const QString& versao, QWidget* pai = nullptr);

    QLabel* LabelTitulo;
    QLineEdit* EdtCnpjCpf;
    QComboBox* CmbBoxTipo;
    QWidget* LayoutRepresentante;
    QLineEdit* Cpf;
    QLabel* LabelIMEI;
    QLabel* LabelAppVersion;
    TRotuloClicavel* LabelPoliticaPrivacidade;
    QPushButton* BtnConfirmar;
    QPushButton* BtnVoltar;
    TAguarde* Aguarde;

    void BtnConfirmarClick();
    // A provisioning is running on its worker.
    bool Ocupada() const { return ocupada_; }

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void EdtCnpjCpfExit();
    void CpfExit();
    void EnterNoCnpj();
    void Foca(QLineEdit* e);

    TDMConta& dm_;
    const QString usuario_;
    const QString senha_;
    bool ocupada_ = false;
    bool validando_ = false;
};

} // namespace vendas
