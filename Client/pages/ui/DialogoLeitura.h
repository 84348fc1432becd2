#pragma once
// Barcode reading on a desktop: hardware scanners act as keyboards and type the code, usually
// followed by Enter, into the focused box. The dialog holds that box; Enter or "Confirmar" hands
// the text back, "Cancelar" (or closing the dialog, or an empty box) is an abort.

#include "common/Scanner.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace vendas {

class DialogoLeitura : public QDialog {
    Q_OBJECT
public:
    explicit DialogoLeitura(QWidget* pai = nullptr);

    QLineEdit* EditLeitura;
    QPushButton* BtnLeituraConfirmar;
    QPushButton* BtnLeituraCancelar;

    // The text read, trimmed; meaningful after the dialog was accepted.
    QString Lido() const;
};

// The app's scanner on a desktop: each reading opens the dialog over `pai` and answers when it
// closes.
class ScannerDialogo : public Scanner {
public:
    explicit ScannerDialogo(QWidget* pai)
        : pai_(pai)
    {
    }
    void le(Resposta resposta) override;

private:
    QPointer<QWidget> pai_;
};

} // namespace vendas
