#pragma once
// The customer heading (document and name) shown under the header bar of the order items,
// product and quantity pages.

#include <QString>

class QLabel;
class QWidget;

namespace vendas {

// Builds the heading with labels named cpf<n> and nome<n>.
QWidget* CriaCabecalhoCliente(int n, QWidget* pai, QLabel** cpf, QLabel** nome);

} // namespace vendas
