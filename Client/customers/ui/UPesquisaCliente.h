#pragma once
// TPesquisaCliente ("Pesquisa Cliente"): finds a customer of the device by part of the name
// (accents and case forgiven) or by the exact document, optionally narrowed to a state and a
// city, and puts the one tapped, with its defaults, in the order header. `tipo` (the dynamic
// property set by the opener: the user type's position) 1 lists only the logged-in
// representative's customers.

#include "customers/ui/TelaPesquisa.h"

class QComboBox;
class QToolButton;

namespace vendas {

class TPesquisaCliente : public TTelaPesquisa {
    Q_OBJECT
public:
    explicit TPesquisaCliente(TFormPrincipal& principal, QWidget* pai = nullptr);

    void ListView1ItemClick(int linha) override;
    void ComboBoxUFChange();
    void ComboBoxCidadeChange();

    QWidget* LayoutUF;
    QComboBox* ComboBoxUF;
    QToolButton* ImageLimpaUF;
    QWidget* LayoutCidade;
    QComboBox* ComboBoxCidade;
    QToolButton* ImageLimpaCidade;

protected:
    bool Consulta(const QString& texto, MemTable* out, QString* erro) override;
    void MontaLinha(int linha) override;
    void FormShow() override;
};

} // namespace vendas
