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

    QLabel* titulo = nullptr;
    QFrame* cab = Estilo::Cabecalho(QStringLiteral("Talvora Vendas"), this, &titulo);
    cab->setObjectName(QStringLiteral("CabecalhoMenu"));
    auto* colunas = new QVBoxLayout;
    colunas->setSpacing(2);
    cab->layout()->removeWidget(titulo);
    colunas->addWidget(titulo);
    LabelAtendente = new TRotuloElidido(cab);
    LabelAtendente->setObjectName(QStringLiteral("LabelAtendente"));
    LabelAtendente->setStyleSheet(QStringLiteral("font-size: 15px;"));
    colunas->addWidget(LabelAtendente);
    static_cast<QHBoxLayout*>(cab->layout())->insertLayout(0, colunas, 1);
    LabelOffline = new QLabel(QStringLiteral("Offline"), cab);
    LabelOffline->setObjectName(QStringLiteral("LabelOffline"));
    LabelOffline->hide();
    LabelOffline->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    static_cast<QHBoxLayout*>(cab->layout())->addWidget(LabelOffline, 0, Qt::AlignVCenter);
    raiz->addWidget(cab);

    auto* area = new QWidget(this);
    auto* la = new QVBoxLayout(area);
    la->setContentsMargins(0, 0, 0, 0);
    auto* corpo = new TColunaLegivel(area);
    la->addWidget(corpo, 1, Qt::AlignHCenter);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(16, 16, 16, 8);
    l->setSpacing(10);
    LayoutResumo = new QWidget(corpo);
    LayoutResumo->setObjectName(QStringLiteral("LayoutResumo"));
    LayoutResumoItens = new QVBoxLayout(LayoutResumo);
    LayoutResumoItens->setContentsMargins(0, 0, 0, 0);
    l->addWidget(LayoutResumo);
    BtnAtualizarPedidos = new QPushButton(QStringLiteral("Atualizar\npedidos"), corpo);
    BtnAtualizarPedidos->setObjectName(QStringLiteral("BtnAtualizarPedidos"));
    BtnAtualizarPedidos->setProperty("papel", "primario");
    BtnAtualizarPedidos->setIcon(Estilo::Icone(QStringLiteral("enviar"), Qt::white));
    BtnAtualizarPedidos->setIconSize(QSize(28, 28));
    BtnAtualizarPedidos->hide();
    l->addWidget(BtnAtualizarPedidos);
    l->addStretch();
    raiz->addWidget(area, 1);

    HorzScrollBoxMenu = new TBarraBotoes(QStringLiteral("HorzScrollBoxMenu"), 2, this);
    const QSize tile(150, 112);
    auto tileBtn = [&](const char* nome, const QString& texto, const char* icone) {
        QToolButton* b
            = HorzScrollBoxMenu->Adiciona(QString::fromLatin1(nome), texto, QString::fromLatin1(icone), tile);
        b->setProperty("papel", "menu");
        b->setIconSize(QSize(44, 44));
        return b;
    };
    BtnAtualizarDados = tileBtn("BtnAtualizarDados", QStringLiteral("Atualizar\ndados"), "atualizar");
    BtnIncluirCliente = tileBtn("BtnIncluirCliente", QStringLiteral("Incluir Clientes"), "cliente");
    BtnIncluirPedido = tileBtn("BtnIncluirPedido", QStringLiteral("Incluir Vendas"), "venda");
    BtnPesquisarPedido = tileBtn("BtnPesquisarPedido", QStringLiteral("Consultar"), "consultar");
    BtnConsultaOnline = tileBtn("BtnConsultaOnline", QStringLiteral("Cons. Online"), "online");
    ButtonPesqPreco = tileBtn("ButtonPesqPreco", QStringLiteral("Cons. Preço"), "preco");
    BtnSair = tileBtn("BtnSair", QStringLiteral("Sair"), "sair");
    HorzScrollBoxMenu->setFixedHeight(2 * tile.height() + 8 + 12 + 10);
    HorzScrollBoxMenu->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                                    " { background: #F3F5F8; border: none; }"));
    raiz->addWidget(HorzScrollBoxMenu);
}

} // namespace vendas
