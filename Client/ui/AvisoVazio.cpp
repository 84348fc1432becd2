/*
 * Lays a label over the list's viewport and decides when it shows from two inputs: a flag that
 * Pesquisou sets and Limpa clears, and the model's row count. Row insertions, removals and resets
 * lead to Atualiza too, so rows that arrive after a search hide the label without another call.
 */
#include "ui/AvisoVazio.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>

namespace vendas {

TAvisoVazio::TAvisoVazio(QAbstractItemView* lista, const QString& texto, const QString& nome)
    : QLabel(texto, lista->viewport())
    , lista_(lista)
{
    setObjectName(nome);
    setProperty("papel", "rotulo");
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setContentsMargins(16, 24, 16, 8);
    // Clicks and drags over the text go through to the viewport beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    lista_->viewport()->installEventFilter(this);
    if (QAbstractItemModel* m = lista_->model()) {
        connect(m, &QAbstractItemModel::rowsInserted, this, [this] { Atualiza(); });
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { Atualiza(); });
        connect(m, &QAbstractItemModel::modelReset, this, [this] { Atualiza(); });
    }
}

void TAvisoVazio::Pesquisou()
{
    pesquisou_ = true;
    Atualiza();
}

void TAvisoVazio::Limpa()
{
    pesquisou_ = false;
    Atualiza();
}

void TAvisoVazio::Atualiza()
{
    const QAbstractItemModel* m = lista_->model();
    const bool vazia = !m || m->rowCount() == 0;
    if (pesquisou_ && vazia) {
        Posiciona();
        show();
        raise();
    } else {
        hide();
    }
}

void TAvisoVazio::Posiciona()
{
    const int largura = lista_->viewport()->width();
    setGeometry(0, 0, largura, heightForWidth(largura));
}

bool TAvisoVazio::eventFilter(QObject* obj, QEvent* ev)
{
    // A hidden label is left alone, since Atualiza positions it before showing it.
    if (obj == lista_->viewport() && ev->type() == QEvent::Resize && isVisible())
        Posiciona();
    return QLabel::eventFilter(obj, ev);
}

} // namespace vendas
