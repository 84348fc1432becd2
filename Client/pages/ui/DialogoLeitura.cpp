/*
 * Asks for a barcode in a small dialog and passes the outcome to a callback. ScannerDialogo::le
 * opens the dialog without blocking and DialogoLeitura collects the text, typed or sent by a
 * scanner that acts as a keyboard. Closing it turns the result into a reading or an abort.
 */
#include "pages/ui/DialogoLeitura.h"

#include "ui/uEstilo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vendas {

DialogoLeitura::DialogoLeitura(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("DialogoLeitura"));
    setWindowTitle(QStringLiteral("Leitura de código de barras"));
    auto* l = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Passe o código de barras no leitor"), this);
    titulo->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    titulo->setWordWrap(true);
    l->addWidget(titulo);
    l->addWidget(new QLabel(QStringLiteral("ou digite o código e toque em Confirmar."), this));
    EditLeitura = new QLineEdit(this);
    EditLeitura->setObjectName(QStringLiteral("EditLeitura"));
    EditLeitura->setPlaceholderText(QStringLiteral("Código"));
    l->addWidget(EditLeitura);
    auto* botoes = new QHBoxLayout;
    BtnLeituraCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnLeituraCancelar->setObjectName(QStringLiteral("BtnLeituraCancelar"));
    BtnLeituraConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnLeituraConfirmar->setObjectName(QStringLiteral("BtnLeituraConfirmar"));
    BtnLeituraConfirmar->setProperty("papel", "primario");
    BtnLeituraConfirmar->setDefault(true); // the scanner's Enter confirms
    botoes->addWidget(BtnLeituraCancelar, 1);
    botoes->addWidget(BtnLeituraConfirmar, 1);
    l->addLayout(botoes);
    connect(BtnLeituraConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnLeituraCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditLeitura, &QLineEdit::returnPressed, this, &QDialog::accept);
    EditLeitura->setFocus();
}

QString DialogoLeitura::Lido() const
{
    return EditLeitura->text().trimmed();
}

// Returns before there is an answer; `resposta` is called later, when the dialog finishes. The
// dialog deletes itself on closing, so no pointer to it is kept.
void ScannerDialogo::le(Resposta resposta)
{
    auto* d = new DialogoLeitura(pai_);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowModality(Qt::WindowModal);
    // Leaves a margin on narrow parents and stops at 400: a width of 360 gives 340, one of 800
    // gives 400.
    if (pai_)
        d->resize(qMin(pai_->width() - 20, 400), d->sizeHint().height());
    QObject::connect(d, &QDialog::finished, d, [d, resposta](int resultado) {
        const QString lido = d->Lido();
        if (!resposta)
            return;
        // Confirming an empty box counts as an abort, so a reading passed on has at least one
        // character.
        if (resultado == QDialog::Accepted && !lido.isEmpty())
            resposta(LeituraCodigo::lida(lido));
        else
            resposta(LeituraCodigo::aborto());
    });
    d->open();
    d->EditLeitura->setFocus();
}

} // namespace vendas
