/*
 * Builds the menu page from three stacked parts: a header with the attendant and an offline
 * marker, a summary of counts with a button for pending orders, and a bar of tiles that takes the
 * remaining height. The counts start at zero and the marker and the pending-orders button start
 * hidden, so the page shows a neutral state until other code updates it. Handlers are not
 * connected directly here; the tiles and labels are reached through the public pointers.
 */
#include "pages/ui/PaginaMenu.h"

#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

PaginaMenu::PaginaMenu(QWidget* pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("TabItemMenu"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    TRotuloElidido* atendente = nullptr;
    // The helper creates the attendant label inside the header and hands it back through the last
    // argument; the page only keeps it as a plain QLabel pointer.
    QFrame* cab = CabecalhoComAtendente(
        QStringLiteral("Talvora Vendas"), QStringLiteral("CabecalhoMenu"), this, &atendente);
    LabelAtendente = atendente;
    LabelOffline = new QLabel(QStringLiteral("Offline"), cab);
    LabelOffline->setObjectName(QStringLiteral("LabelOffline"));
    LabelOffline->hide();
    // Keeps the marker at the size of its text, so it does not take width from the rest of the
    // header.
    LabelOffline->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The cast gives access to the stretch and alignment arguments, which QLayout's own addWidget
    // lacks. It is unchecked, so the header's layout has to remain a QHBoxLayout.
    static_cast<QHBoxLayout*>(cab->layout())->addWidget(LabelOffline, 0, Qt::AlignVCenter);
    raiz->addWidget(cab);

    QWidget* area = nullptr;
    auto* corpo = TColunaLegivel::Centrada(this, &area);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(16, 16, 16, 8);
    l->setSpacing(10);
    LayoutResumo = new QWidget(corpo);
    LayoutResumo->setObjectName(QStringLiteral("LayoutResumo"));
    LayoutResumoItens = new QVBoxLayout(LayoutResumo);
    LayoutResumoItens->setContentsMargins(0, 0, 0, 0);
    LayoutResumoItens->setSpacing(6);
    // Makes the labels children of LayoutResumo, so that widget must exist before the first call,
    // and hiding it hides them all.
    auto rotulo = [this](const char* nome, const QString& texto) {
        auto* r = new QLabel(texto, LayoutResumo);
        r->setObjectName(QString::fromLatin1(nome));
        return r;
    };
    LblUltimaAtulizacao = rotulo("LblUltimaAtulizacao", QStringLiteral("Necessário atualizar os dados."));
    LblUltimaAtulizacao->setWordWrap(true);
    LayoutResumoItens->addWidget(LblUltimaAtulizacao);
    auto* grade = new QGridLayout;
    grade->setHorizontalSpacing(12);
    grade->setVerticalSpacing(2);
    const QStringList titulos { QStringLiteral("Clientes"), QStringLiteral("Produtos"),
        QStringLiteral("Pedidos") };
    // Each title heads one column in row 0. For i = 1 the label is named LblTituloProdutos and
    // sits in column 1; the empty name passed to the helper is replaced at once.
    for (int i = 0; i < titulos.size(); ++i) {
        QLabel* t = rotulo("", titulos[i]);
        t->setObjectName(QStringLiteral("LblTitulo") + titulos[i]);
        t->setStyleSheet(QStringLiteral("font-weight: bold;"));
        grade->addWidget(t, 0, i);
    }
    LblClientesNovos = rotulo("LblClientesNovos", QStringLiteral("Novos: 0"));
    LblClientesAlterados = rotulo("LblClientesAlterados", QStringLiteral("Alterados: 0"));
    LblProdutosNovos = rotulo("LblProdutosNovos", QStringLiteral("Novos: 0"));
    LblProdutosAlterados = rotulo("LblProdutosAlterados", QStringLiteral("Alterados: 0"));
    LblNovosPedidos = rotulo("LblNovosPedidos", QStringLiteral("Novos: 0"));
    // Row 1 holds the new records and row 2 the changed ones, in the column of their title. Orders
    // have only a new count, so the cell at row 2, column 2 stays empty.
    grade->addWidget(LblClientesNovos, 1, 0);
    grade->addWidget(LblClientesAlterados, 2, 0);
    grade->addWidget(LblProdutosNovos, 1, 1);
    grade->addWidget(LblProdutosAlterados, 2, 1);
    grade->addWidget(LblNovosPedidos, 1, 2);
    LayoutResumoItens->addLayout(grade);
    l->addWidget(LayoutResumo);
    BtnAtualizarPedidos = new QPushButton(QStringLiteral("Atualizar\npedidos"), corpo);
    BtnAtualizarPedidos->setObjectName(QStringLiteral("BtnAtualizarPedidos"));
    BtnAtualizarPedidos->setProperty("papel", "primario");
    BtnAtualizarPedidos->setIcon(Estilo::Icone(QStringLiteral("enviar"), Qt::white));
    BtnAtualizarPedidos->setIconSize(QSize(28, 28));
    // A hidden widget takes no room in the layout, so the summary closes up until other code shows
    // the button.
    BtnAtualizarPedidos->hide();
    // A layout on the button itself lets the badge float over its top right corner, with the
    // stretch pushing it sideways. The label shows plain text and ignores mouse presses, so a tap
    // on the badge still reaches the button.
    auto* badge = new QHBoxLayout(BtnAtualizarPedidos);
    badge->setContentsMargins(0, 4, 6, 0);
    badge->addStretch();
    LblAtualizarPedidos = new QLabel(QStringLiteral("0"), BtnAtualizarPedidos);
    LblAtualizarPedidos->setObjectName(QStringLiteral("LblAtualizarPedidos"));
    LblAtualizarPedidos->setAlignment(Qt::AlignCenter);
    LblAtualizarPedidos->setMinimumSize(24, 24);
    // The radius of 12 is half the minimum size of 24, so a short number gives a round badge and a
    // longer one widens it into a pill.
    LblAtualizarPedidos->setStyleSheet(QStringLiteral(
        "background: #C62828; color: white; border-radius: 12px; font-weight: bold; padding: 0 6px;"));
    badge->addWidget(LblAtualizarPedidos, 0, Qt::AlignTop);
    l->addWidget(BtnAtualizarPedidos);
    raiz->addWidget(area);

    // The tiles take the room below the summary: all of them in as many rows as that room holds,
    // scrolling sideways only where they do not fit. Captions break between words, so that three
    // tiles fit side by side on a phone.
    HorzScrollBoxMenu = new TBarraBotoes(QStringLiteral("HorzScrollBoxMenu"), 0, this);
    HorzScrollBoxMenu->DefineEspacos(8, 8);
    HorzScrollBoxMenu->DefineAlinhamento(Qt::AlignHCenter | Qt::AlignBottom); // under the summary
    const QSize tile(150, 112);
    // Gives the tiles one shared size, role and icon size, so a new main button should be made
    // through it to match the others.
    auto tileBtn = [&](const char* nome, const QString& texto, const char* icone) {
        QToolButton* b
            = HorzScrollBoxMenu->Adiciona(QString::fromLatin1(nome), texto, QString::fromLatin1(icone), tile);
        b->setProperty("papel", "menu");
        b->setIconSize(QSize(44, 44));
        return b;
    };
    BtnAtualizarDados = tileBtn("BtnAtualizarDados", QStringLiteral("Atualizar\ndados"), "atualizar");
    BtnIncluirCliente = tileBtn("BtnIncluirCliente", QStringLiteral("Incluir\nClientes"), "cliente");
    BtnIncluirPedido = tileBtn("BtnIncluirPedido", QStringLiteral("Incluir\nVendas"), "venda");
    BtnPesquisarPedido = tileBtn("BtnPesquisarPedido", QStringLiteral("Consultar"), "consultar");
    BtnConsultaOnline = tileBtn("BtnConsultaOnline", QStringLiteral("Cons.\nOnline"), "online");
    ButtonPesqPreco = tileBtn("ButtonPesqPreco", QStringLiteral("Cons.\nPreço"), "preco");
    BtnSair = tileBtn("BtnSair", QStringLiteral("Sair"), "sair");
    // The child selectors reach the scroll area and the widgets exactly two levels below it, which
    // is where its content sits. Tiles nested deeper are not matched and keep their own look.
    HorzScrollBoxMenu->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                                    " { background: #F3F5F8; border: none; }"));
    // The only stretch in the page layout, so the tile bar gets the height that the header and the
    // summary leave.
    raiz->addWidget(HorzScrollBoxMenu, 1);
}

} // namespace vendas
