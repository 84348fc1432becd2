#pragma once
// Settings page: the technician-code group (code box and print-server settings) and the
// provisioning group (company, branch, access type, place, database label, photo setting),
// the support and restore links, the device details and the bottom button bar.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace vendas {

class TBarraBotoes;
class TInterruptor;
class TRotuloClicavel;

class PaginaConfig : public QWidget {
    Q_OBJECT
public:
    explicit PaginaConfig(QWidget* pai = nullptr);

    QScrollArea* VertScrollBoxConfig;

    QWidget* LayoutConfigSenha;
    QLineEdit* EdtSenha;
    QLineEdit* EditConfigIP;
    QLineEdit* EditConfigPorta;
    QLineEdit* EditConfigUsuario;
    QLineEdit* EditConfigSenha;

    QWidget* LayoutConfigServidor;
    QLineEdit* EdtEmpresa;
    QLineEdit* EdtFilial;
    QComboBox* CmbBoxTipoUsuario;
    QLineEdit* EdtLocal;
    QLineEdit* EdtBase;
    TInterruptor* SwitchConfigExibeFoto;

    TRotuloClicavel* LabelRestaura;
    TRotuloClicavel* LabelPoliticaPrivacidade;
    TRotuloClicavel* LabelIMEI;
    QLabel* LabelAppVersion;
    QLabel* STATUS; // progress of the support upload

    TBarraBotoes* HorzScrollBoxConfig;
    QToolButton* BtnConfigVoltar;
    QToolButton* BtnConfigConfirmar;
    QToolButton* ButtonSuporte;
};

} // namespace vendas
