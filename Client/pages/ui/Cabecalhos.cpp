/*
 * Builds the customer heading as one styled block with two labels, which the caller fills through
 * the pointers it gets back.
 */
#include "pages/ui/Cabecalhos.h"

#include "ui/uComponentes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vendas {

// Neither `cpf` nor `nome` may be null, as both are written unconditionally. The labels belong to
// the returned widget and die with it.
QWidget* CriaCabecalhoCliente(int n, QWidget* pai, QLabel** cpf, QLabel** nome)
{
    auto* w = new QWidget(pai);
    w->setObjectName(QStringLiteral("LayoutCliente%1").arg(n));
    w->setStyleSheet(QStringLiteral("background: #E3EAF3;"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(16, 6, 16, 6);
    l->setSpacing(0);
    // A long name ends in an ellipsis rather than widening the page.
    *nome = new TRotuloElidido(w);
    (*nome)->setObjectName(QStringLiteral("nome%1").arg(n));
    (*nome)->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    *cpf = new TRotuloElidido(w);
    (*cpf)->setObjectName(QStringLiteral("cpf%1").arg(n));
    (*cpf)->setStyleSheet(QStringLiteral("color: #455A64; font-size: 13px;"));
    l->addWidget(*nome);
    l->addWidget(*cpf);
    return w;
}

} // namespace vendas
