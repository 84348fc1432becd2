#pragma once
// The save dialog and the platform's share sheet, as the screens see them. Screens call
// DialogoArquivo::Atual(); tests put DialogoArquivoTeste in place, which answers with the file
// names queued beforehand and records what was asked.

#include <QList>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace vendas {

class DialogoArquivo {
public:
    virtual ~DialogoArquivo() = default;

    // Asks where to save a file: `nomeSugerido` without folder, `filtro` as "PDF (*.pdf)",
    // `extensao` the one added when the user types none ("pdf"). Asks before replacing a file.
    // The chosen path, or empty when cancelled.
    virtual QString Salvar(QWidget* pai, const QString& titulo, const QString& nomeSugerido,
        const QString& filtro, const QString& extensao)
        = 0;
    // Whether this platform has a share sheet (phones and tablets).
    virtual bool PodeCompartilhar() const { return false; }
    // Hands `arquivo` to the share sheet; false when it could not be shown.
    virtual bool Compartilha(QWidget* pai, const QString& arquivo, const QString& tipoMime)
    {
        Q_UNUSED(pai);
        Q_UNUSED(arquivo);
        Q_UNUSED(tipoMime);
        return false;
    }

    // The dialog in use: the system one until another is set.
    static DialogoArquivo& Atual();
    // Sets the dialog in use (not owned); nullptr puts the system one back.
    static void Define(DialogoArquivo* dialogo);
};

// Qt's own file dialog (its texts in Portuguese once Qt's translations are loaded), shaped for a
// phone: one column (the folder, its files, the name, the type, the buttons), no wider than the
// app's window, opening in the user's documents folder. The desktop has no share sheet: sharing
// means saving the file. Replacing a file is asked through the message service.
class DialogoArquivoSistema : public DialogoArquivo {
public:
    QString Salvar(QWidget* pai, const QString& titulo, const QString& nomeSugerido, const QString& filtro,
        const QString& extensao) override;

    // The dialog Salvar shows, not yet shown (for tests): over `pai`'s window and with its size,
    // in `pasta`, with `nome` in the name box.
    static QFileDialog* Cria(QWidget* pai, const QString& titulo, const QString& pasta, const QString& nome,
        const QString& filtro, const QString& extensao);
    // The user's documents folder, created when missing; the home folder when there is none.
    static QString PastaDocumentos();
};

// Scripted answers for tests. While it exists it is the dialog in use.
class DialogoArquivoTeste : public DialogoArquivo {
public:
    DialogoArquivoTeste();
    ~DialogoArquivoTeste() override;
    DialogoArquivoTeste(const DialogoArquivoTeste&) = delete;
    DialogoArquivoTeste& operator=(const DialogoArquivoTeste&) = delete;

    // The next Salvar answers `caminho` (empty: the user cancels). With nothing queued it cancels.
    void ProximoNome(const QString& caminho) { nomes_ << caminho; }

    QString Salvar(QWidget* pai, const QString& titulo, const QString& nomeSugerido, const QString& filtro,
        const QString& extensao) override;
    bool PodeCompartilhar() const override { return compartilhamento; }
    bool Compartilha(QWidget* pai, const QString& arquivo, const QString& tipoMime) override;

    struct Pedido {
        QString titulo, nomeSugerido, filtro, extensao;
    };
    QList<Pedido> pedidos; // every Salvar asked
    QStringList compartilhados; // files handed to the share sheet
    bool compartilhamento = false; // what PodeCompartilhar answers

private:
    QStringList nomes_;
    DialogoArquivo* anterior_ = nullptr;
};

} // namespace vendas
