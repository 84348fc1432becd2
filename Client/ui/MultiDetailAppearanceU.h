#pragma once
// The three-line list row: a main text, three detail texts ("det1", "det2", "det3"), a 65 x 65
// image and a more-details accessory. In the two edit modes a glyph button, centred vertically,
// takes the accessory's place: a delete button, or a check mark that toggles the row's check
// state. Rows read their texts from the model roles below.
// No text is cut: each one breaks into the lines it needs at the list's width, and the row grows
// to hold them; the list lays its rows out again when its width changes.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVector>

namespace vendas {

class TMultiDetailItemAppearance : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Main text: Qt::DisplayRole. Image: Qt::DecorationRole. Details:
    enum Papel { Detail1 = Qt::UserRole + 101, Detail2, Detail3 };
    enum class Modo { Normal, Delete, ShowCheck };

    // Names under which the appearance is known: "MultiDetailItem" (normal rows),
    // "MultiDetailItemDelete" and "MultiDetailItemShowCheck" (rows in edit mode).
    static QStringList Nomes();
    // The appearance registered under `nome`, or nullptr for an unknown name.
    static TMultiDetailItemAppearance* Cria(const QString& nome, QObject* pai = nullptr);

    explicit TMultiDetailItemAppearance(Modo modo = Modo::Normal, QObject* pai = nullptr);
    Modo modo() const { return modo_; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the glyph button (edit modes) or the accessory (normal mode) sits in a row.
    QRect RetanguloBotao(const QRect& linha) const;

    // One text of a row as it is drawn.
    struct TextoDaLinha {
        QString texto;
        QFont fonte;
        QColor cor;
        QRect caixa; // the lines it takes
    };
    // The texts of the row `index` laid out in the row rectangle `linha`: the main text, then the
    // details, one under the other, each in as many lines as the width needs (broken between
    // words, and inside a word only when it alone is wider than a line).
    QVector<TextoDaLinha> Disposicao(
        const QStyleOptionViewItem& option, const QModelIndex& index, const QRect& linha) const;

    static constexpr int AlturaLinha = 84;
    static constexpr int LadoImagem = 65;

Q_SIGNALS:
    // The glyph button of a row was tapped (after the check state was toggled in ShowCheck).
    void BotaoClicado(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    // The width a row has in the list that asks (the list's visible width).
    int LarguraDaLinha(const QStyleOptionViewItem& option) const;

    Modo modo_;
    mutable QSet<QObject*> vigiadas_; // lists whose width changes are followed
};

} // namespace vendas
