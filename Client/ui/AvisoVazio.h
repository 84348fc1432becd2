#pragma once
// The line a search list shows when a search found nothing ("Nenhum produto encontrado."). It
// sits at the top of the list's visible area, word-wrapped, and shows only while the list is
// empty after a search: a list emptied without a search (a cleared search box) shows nothing.

#include <QLabel>

class QAbstractItemView;

namespace vendas {

class TAvisoVazio : public QLabel {
    Q_OBJECT
public:
    // `lista` has its model already; the line follows its rows.
    TAvisoVazio(
        QAbstractItemView* lista, const QString& texto, const QString& nome = QStringLiteral("LabelNenhum"));

    // A search has just filled the list: the line shows while the list stays empty.
    void Pesquisou();
    // The list was emptied without a search: the line hides.
    void Limpa();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void Atualiza();
    void Posiciona();

    QAbstractItemView* lista_;
    bool pesquisou_ = false;
};

} // namespace vendas
