#pragma once
// Login page: user and password boxes, the login button and the gear button to the settings.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vendas {

class PaginaLogin : public QWidget {
    Q_OBJECT
public:
    explicit PaginaLogin(QWidget* pai = nullptr);

    QToolButton* SpeedButtonConfig;
    QLabel* LabelUsuario;
    QLineEdit* EditUsuario;
    QLabel* LabelSenha;
    QLineEdit* EditSenha;
    QLabel* LabelTipoUsuario; // the provisioned access type, shown read-only
    QPushButton* BtnLogin;
};

} // namespace vendas
