#pragma once
// The common shape of the customer search and the three pick lists: a coloured heading with the
// screen's caption, the attendant's name, a search box that searches 330 ms after the last
// keystroke, a hint line, a list of results and "Voltar". Each screen gives its query
// (Pesquisa) and what a tapped row does (ListView1ItemClick); it may add filter rows under the
// search box (Filtros()).

#include "order/MemTable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;
class QTimer;
class QVBoxLayout;

namespace vendas {

class TAvisoVazio;
class TFormPrincipal;

class TTelaPesquisa : public QDialog {
    Q_OBJECT
public:
    // `nenhum`: what the list says when a search finds nothing ("Nenhum cliente encontrado.").
    TTelaPesquisa(TFormPrincipal& principal, const QString& nomeTela, const QString& titulo,
        const QString& prompt, const QString& nenhum, QWidget* pai = nullptr);

    // Runs the query with the trimmed search text and replaces the list; a failure shows
    // "TENTE NOVAMENTE!!" and "Ou verifique o servidor e a rede." and keeps the rows.
    void Pesquisa();
    virtual void ListView1ItemClick(int linha) = 0;

    QLabel* LabelAtendente;
    QLineEdit* EditCliente;
    QLabel* LabelDica;
    QListView* ListView1;
    QStandardItemModel* Modelo;
    TAvisoVazio* LabelNenhum; // shown while a search found nothing
    QPushButton* BtnVoltar;
    QTimer* TimerPesquisaCliente; // 330 ms after the last keystroke
    QTimer* TimerFocus; // 500 ms after showing: focus in the search box
    MemTable Tabela; // the rows shown

    static QString MensagemFalha();

protected:
    // The screen's query into *out; false with the engine's text.
    virtual bool Consulta(const QString& texto, MemTable* out, QString* erro) = 0;
    // The list row of table row `linha`.
    virtual void MontaLinha(int linha) = 0;
    // A layout under the search box for filter rows.
    QVBoxLayout* Filtros() { return filtros_; }
    virtual void FormShow();

    void showEvent(QShowEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

    TFormPrincipal& principal_;

private:
    QVBoxLayout* filtros_;
    bool mostrada_ = false;
};

} // namespace vendas
