/*
 * Builds the top of an order history screen and returns its widgets in a struct of plain pointers,
 * which the caller wires up and fills. The name label and the page stack go into the caller's
 * layout at once. The list page gets a layout of its own that already holds the date range, so
 * whatever the caller appends lands below it. Nothing is connected and no date is set here.
 */
#include "lookups/ui/PaginasHistorico.h"

#include "ui/uEstilo.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

namespace {

QDateEdit* CaixaData(const QString& nome, QWidget* pai)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(nome);
    // TPesquisaPedido passes the text of these boxes to its date check, so this format is part of
    // what gets parsed there.
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setMinimumHeight(Estilo::kAlvoToque);
    return d;
}

} // namespace

PaginasHistorico MontaPaginasHistorico(
    QWidget* tela, QVBoxLayout* raiz, const QString& atendente, const QString& nomeBotao)
{
    PaginasHistorico p;
    p.atendente = new QLabel(atendente, tela);
    p.atendente->setObjectName(QStringLiteral("LabelAtendente"));
    p.atendente->setContentsMargins(8, 0, 8, 0);
    raiz->addWidget(p.atendente);

    p.paginas = new QStackedWidget(tela);
    p.paginas->setObjectName(QStringLiteral("TabControl1"));
    raiz->addWidget(p.paginas, 1);

    // The page is only a child of the stack so far; the caller still has to pass it to addWidget
    // to make it a page.
    p.lista = new QWidget(p.paginas);
    p.lista->setObjectName(QStringLiteral("TabItemLista"));
    p.layoutLista = new QVBoxLayout(p.lista);
    p.layoutLista->setContentsMargins(6, 0, 6, 0);
    auto* datas = new QGridLayout;
    datas->addWidget(new QLabel(QStringLiteral("Datas entre:"), p.lista), 0, 0, 1, 3);
    p.inicio = CaixaData(QStringLiteral("DateEdit1"), p.lista);
    p.fim = CaixaData(QStringLiteral("DateEdit2"), p.lista);
    datas->addWidget(p.inicio, 1, 0);
    datas->addWidget(new QLabel(QStringLiteral(" e"), p.lista), 1, 1);
    datas->addWidget(p.fim, 1, 2);
    p.consultar = new QToolButton(p.lista);
    p.consultar->setObjectName(nomeBotao);
    p.consultar->setText(QStringLiteral("Consultar\nPedidos"));
    p.consultar->setIcon(Estilo::Icone(QStringLiteral("pesquisar")));
    p.consultar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    p.consultar->setMinimumHeight(Estilo::kAlvoToque);
    p.consultar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum); // never narrower than its text
    datas->addWidget(p.consultar, 2, 0, 1, 3);
    // The two date columns share the spare width equally, while the " e" between them keeps its
    // natural width.
    datas->setColumnStretch(0, 1);
    datas->setColumnStretch(2, 1);
    p.layoutLista->addLayout(datas);
    return p;
}

} // namespace vendas
