#pragma once
// What the two order histories (the device's and the back office's) share at the top: under the
// title the user's name, then the pages, the first of which opens with the date range —
// "Datas entre:", the two dates, and the search button on its own row under them (beside the
// dates the row is wider than a phone).

#include <QString>

class QDateEdit;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace vendas {

struct PaginasHistorico {
    QLabel* atendente = nullptr; // "LabelAtendente"
    QStackedWidget* paginas = nullptr; // "TabControl1"
    QWidget* lista = nullptr; // "TabItemLista", the list page
    QVBoxLayout* layoutLista = nullptr; // the list page's layout, the date range already in it
    QDateEdit* inicio = nullptr; // "DateEdit1"
    QDateEdit* fim = nullptr; // "DateEdit2"
    QToolButton* consultar = nullptr; // named `nomeBotao`
};

// Adds the user's name and the pages to `raiz` (the screen's layout, its title already in it).
PaginasHistorico MontaPaginasHistorico(
    QWidget* tela, QVBoxLayout* raiz, const QString& atendente, const QString& nomeBotao);

} // namespace vendas
