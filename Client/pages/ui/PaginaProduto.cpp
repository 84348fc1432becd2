#include "pages/ui/PaginaProduto.h"

#include "MultiDetailAppearanceU.h"
#include "pages/ui/Cabecalhos.h"
#include "uComponentes.h"
#include "uEstilo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScroller>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

PaginaProduto::PaginaProduto(QWidget* pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("TabItemProduto"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    QFrame* cab = Estilo::Cabecalho(QStringLiteral("Produtos"), this);
    BtnProdutoVoltar = new QToolButton(cab);
    BtnProdutoVoltar->setObjectName(QStringLiteral("BtnProdutoVoltar"));
    BtnProdutoVoltar->setProperty("papel", "cabecalho");
    BtnProdutoVoltar->setIcon(Estilo::Icone(QStringLiteral("voltar"), Qt::white));
    BtnProdutoVoltar->setIconSize(QSize(28, 28));
    static_cast<QHBoxLayout*>(cab->layout())->insertWidget(0, BtnProdutoVoltar);
    raiz->addWidget(cab);
    raiz->addWidget(CriaCabecalhoCliente(2, this, &cpf2, &nome2));

    auto* busca = new QWidget(this);
    auto* lb = new QVBoxLayout(busca);
    lb->setContentsMargins(12, 8, 12, 6);
    lb->setSpacing(6);
    auto* linha = new QHBoxLayout;
    EditProduto
        = CriaEdit(QStringLiteral("EditProduto"), QStringLiteral("Estou procurando por"), busca, true);
    linha->addWidget(EditProduto, 1);
    BtnCodigoBarras = new QToolButton(busca);
    BtnCodigoBarras->setObjectName(QStringLiteral("BtnCodigoBarras"));
    BtnCodigoBarras->setIcon(Estilo::Icone(QStringLiteral("codigo_barras")));
    BtnCodigoBarras->setIconSize(QSize(28, 28));
    BtnCodigoBarras->setMinimumSize(44, 44);
    linha->addWidget(BtnCodigoBarras);
    lb->addLayout(linha);
    auto* chaves = new QHBoxLayout;
    LabelCategoria = new QLabel(QStringLiteral("Categoria"), busca);
    LabelCategoria->setObjectName(QStringLiteral("LabelCategoria"));
    SwitchCategoria = new TInterruptor(busca);
    SwitchCategoria->setObjectName(QStringLiteral("SwitchCategoria"));
    LabelExibeFoto = new QLabel(QStringLiteral("Foto na Pesquisa"), busca);
    LabelExibeFoto->setObjectName(QStringLiteral("LabelExibeFoto"));
    SwitchExibeFoto = new TInterruptor(busca);
    SwitchExibeFoto->setObjectName(QStringLiteral("SwitchExibeFoto"));
    chaves->addWidget(LabelCategoria);
    chaves->addWidget(SwitchCategoria);
    chaves->addStretch();
    chaves->addWidget(LabelExibeFoto);
    chaves->addWidget(SwitchExibeFoto);
    lb->addLayout(chaves);
    raiz->addWidget(busca);

    ListViewProduto = new QListView(this);
    ListViewProduto->setObjectName(QStringLiteral("ListViewProduto"));
    ModeloProdutos = new QStandardItemModel(this);
    ListViewProduto->setModel(ModeloProdutos);
    ListViewProduto->setItemDelegate(
        new TMultiDetailItemAppearance(TMultiDetailItemAppearance::Modo::Normal, this));
    ListViewProduto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewProduto->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScroller::grabGesture(ListViewProduto->viewport(), QScroller::TouchGesture);
    raiz->addWidget(ListViewProduto, 1);
}

namespace {

// A light tile with a picture frame; `riscado` crosses it out (photo not found).
QPixmap Placeholder(bool riscado)
{
    const int lado = 130;
    QPixmap px(lado, lado);
    px.fill(QColor(0xEC, 0xEF, 0xF1));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor traco(0x90, 0xA4, 0xAE);
    p.setPen(QPen(traco, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRect moldura(25, 35, 80, 60);
    p.drawRoundedRect(moldura, 8, 8);
    // A mountain and a sun inside the frame.
    QPainterPath montanha;
    montanha.moveTo(32, 88);
    montanha.lineTo(55, 62);
    montanha.lineTo(70, 78);
    montanha.lineTo(80, 68);
    montanha.lineTo(98, 88);
    p.drawPath(montanha);
    p.drawEllipse(QPoint(84, 50), 6, 6);
    if (riscado) {
        p.setPen(QPen(QColor(0xE5, 0x73, 0x73), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(20, 110, 110, 20);
    } else {
        // Three dots: the photo was not asked for.
        p.setPen(Qt::NoPen);
        p.setBrush(traco);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPoint(47 + i * 18, 112), 5, 5);
    }
    return px;
}

} // namespace

QPixmap PaginaProduto::FotoNaoPesquisada()
{
    static const QPixmap px = Placeholder(false);
    return px;
}

QPixmap PaginaProduto::FotoNaoEncontrada()
{
    static const QPixmap px = Placeholder(true);
    return px;
}

QPixmap PaginaProduto::Circular(const QPixmap& foto, int lado)
{
    QPixmap saida(lado, lado);
    saida.fill(Qt::transparent);
    if (foto.isNull())
        return saida;
    const QPixmap escala = foto.scaled(lado, lado, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPainter p(&saida);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circulo;
    circulo.addEllipse(QRectF(0, 0, lado, lado));
    p.setClipPath(circulo);
    p.drawPixmap((lado - escala.width()) / 2, (lado - escala.height()) / 2, escala);
    return saida;
}

} // namespace vendas
