#pragma once
// Every screen of the app that exists so far, shown with realistic data (a customer with a long
// name, an order with lines, discount and freight, a fixed "today" and a real delivery date), at
// each of the sizes asked for. The screenshot test saves what it is shown; the layout test runs
// the layout check over it. A new screen joins both by adding its steps to TelasApp.cpp.

#include <QList>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace vendas::teste {

struct TelaVisitada {
    QString nome; // "07_menu"
    QSize tamanho; // size of the main screen
    QWidget* tela = nullptr; // what to check and picture: the main screen, or a message dialog
    QWidget* janela = nullptr; // the main screen (the dialog's host)
};

using VisitaTela = std::function<void(const TelaVisitada&)>;

// Starts each scenario once per size, with the main screen at that size from the start, and
// calls `visita` for every screen while it is on show.
void PercorreTelas(const QList<QSize>& tamanhos, const VisitaTela& visita);

} // namespace vendas::teste
