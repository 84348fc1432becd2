#pragma once
// Small pieces shared by the screens: the tap-versus-scroll guard of the scrolling button bars,
// Enter acting as Tab in text boxes, upper-case boxes, an on/off switch and the horizontally
// scrolling button bar itself.

#include <QAbstractButton>
#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QValidator>
#include <QVector>

class QAbstractScrollArea;
class QGridLayout;
class QResizeEvent;
class QTimer;
class QToolButton;
class QWheelEvent;

namespace vendas {

// Tap-versus-scroll guard of the scrolling button bars. A tap on a guarded button is dropped
// when the button's bar moved within the last IntervaloMs (the finger that lifted was scrolling
// it); the dropped tap re-arms that bar, so that the next tap acts. A tap on a bar that has not
// moved acts at once, the first one after start included. Each watched bar has its own
// timervolta_clica, restarted by every movement: a movement of one bar never drops a tap on
// another.
class TGuardaClique : public QObject {
    Q_OBJECT
public:
    explicit TGuardaClique(QObject* pai = nullptr);

    // Watches a bar: every change of its horizontal position is a movement.
    void Vigia(QAbstractScrollArea* barra);
    // A movement of `barra` (also a scroll made by the program, such as to the bar's end).
    void Movimentou(QAbstractScrollArea* barra);
    // Whether a tap on `botao` acts. False when its bar moved within IntervaloMs; the bar is
    // then re-armed. A button outside the watched bars always acts.
    bool Permite(const QWidget* botao);
    // Whether a tap on `botao` would act now.
    bool Clica(const QWidget* botao) const;
    // Forgets every movement: the next tap on any bar acts.
    void Arma();

    static constexpr int IntervaloMs = 500;

private:
    struct Vigiada {
        QPointer<QAbstractScrollArea> barra;
        QTimer* timervolta_clica;
    };
    const Vigiada* DaBarra(const QWidget* w) const;

    QVector<Vigiada> barras_;
};

// Enter in a text box moves the focus to the next control (the key is consumed).
class EnterComoTab : public QObject {
    Q_OBJECT
public:
    static void Instala(QWidget* w);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    using QObject::QObject;
};

// Forces the text of a box to upper case while it is typed.
class ValidadorMaiusculas : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// On/off switch: a 52 x 24 track in a hit area a thumb can find.
class TInterruptor : public QAbstractButton {
    Q_OBJECT
public:
    explicit TInterruptor(QWidget* pai = nullptr);
    QSize sizeHint() const override { return QSize(56, 44); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// A bar of big buttons with an icon over the caption. The buttons keep their size where the bar
// has room and narrow down to their caption where it has not; when they still do not fit the
// width, they take more rows, up to `linhas` (filled row by row). Only when that is not enough
// either does the bar scroll sideways (filled column by column). With `linhas` 0 the bar takes
// as many rows as the height it is given holds, its buttons at its bottom. A drag, a flick or the
// wheel scrolls it.
class TBarraBotoes : public QScrollArea {
    Q_OBJECT
public:
    TBarraBotoes(const QString& nome, int linhas, QWidget* pai = nullptr);
    QToolButton* Adiciona(
        const QString& nome, const QString& texto, const QString& icone, QSize tamanho = QSize(84, 72));
    // Room around the buttons and between them.
    void DefineEspacos(int margem, int espaco);
    // Where the buttons sit in a bar larger than they need: at the bottom left by default.
    void DefineAlinhamento(Qt::Alignment alinhamento);

    // Scrolls to the end of the bar, so that its last button is whole, and keeps it there while
    // the bar gets its final width (a page is laid out after it is shown) or the window is
    // resized, until the user scrolls it.
    void RolaAteOFim();
    bool FixoNoFim() const { return fixoNoFim_; }
    // Rows and columns in use; true when the buttons do not fit and the bar scrolls.
    int Linhas() const { return linhasUsadas_; }
    int Colunas() const { return colunasUsadas_; }
    bool Rola() const { return rola_; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;
    void wheelEvent(QWheelEvent* ev) override;

private:
    void AjustaAoFim();
    void Organiza();

    QGridLayout* grade_;
    QList<QToolButton*> botoes_;
    QList<QToolButton*> vistos_; // the buttons in the grid
    int linhas_;
    int linhasUsadas_ = 1;
    int colunasUsadas_ = 0;
    bool rola_ = false;
    bool fixoNoFim_ = false;
    bool rolandoAqui_ = false;
    bool organizando_ = false;
};

// Radio button and check box whose whole row answers a tap, at least Estilo::kAlvoToque high;
// the round or square marker keeps its size.
class TRadio : public QRadioButton {
    Q_OBJECT
public:
    explicit TRadio(const QString& texto, QWidget* pai = nullptr);

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class TCaixaMarcar : public QCheckBox {
    Q_OBJECT
public:
    explicit TCaixaMarcar(const QString& texto, QWidget* pai = nullptr);

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A column for a form: it takes the whole width on a phone and at most Estilo::kLarguraLegivel
// on a wide screen, where it stays centred. Add it to its parent's layout with Qt::AlignHCenter.
class TColunaLegivel : public QWidget {
    Q_OBJECT
public:
    explicit TColunaLegivel(QWidget* pai = nullptr);
    QSize sizeHint() const override;

    // A new full-width area (a child of `pai`) with a column centred in it: `*area` receives the
    // area, to be placed in the screen; the column is returned.
    static TColunaLegivel* Centrada(QWidget* pai, QWidget** area);
};

// The content of a vertical scroll box that keeps room below its controls. It is never shorter
// than its controls need (they keep their natural height and the box scrolls), and never shorter
// than the box's visible height plus `folga`, so that a control near the end can still be
// scrolled above the on-screen keyboard. The room follows the box when it is resized.
class TConteudoRolavel : public QWidget {
    Q_OBJECT
public:
    explicit TConteudoRolavel(QScrollArea* caixa);
    void DefineFolga(int folga);
    int Folga() const { return folga_; }
    // The height the content asks for: its controls' height, or the box's plus the room.
    int AlturaPedida() const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QScrollArea* caixa_;
    int folga_ = 0;
};

} // namespace vendas

#include <QLabel>
class QLineEdit;

namespace vendas {

// A label that reacts to a tap (links such as "Política de Privacidade" and "IMEI:").
class TRotuloClicavel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* ev) override;
};

// One line of text that ends in an ellipsis when the label is narrower than its text (a
// customer's or a user's name in a heading), instead of widening the screen. text() keeps the
// whole text, which the tooltip shows too.
class TRotuloElidido : public QLabel {
    Q_OBJECT
public:
    explicit TRotuloElidido(QWidget* pai = nullptr);
    QSize minimumSizeHint() const override;
    // The text as drawn at the label's present width.
    QString TextoVisivel() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* ev) override;
};

// A word-wrapped label that never breaks between "R$" and its amount (a product caption such as
// "CAMISA POLO - R$ 39,90"). text() keeps the text exactly as set; only the line breaking
// treats the space after "R$" as a non-breaking one.
class TRotuloQuebra : public QLabel {
    Q_OBJECT
public:
    explicit TRotuloQuebra(QWidget* pai = nullptr);
    // The text as laid out, with the space after each "R$" made non-breaking.
    QString TextoExibido() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A text box with its object name, prompt, Enter-as-Tab and optional upper case and length.
QLineEdit* CriaEdit(
    const QString& nome, const QString& prompt, QWidget* pai, bool maiusculas = false, int tamanhoMax = 0);

} // namespace vendas

#include <functional>

class QFrame;
class QKeyEvent;

namespace vendas {

// Calls `acao` whenever `w` loses the focus (the "exit" event of a box).
void AoSair(QWidget* w, std::function<void()> acao);

// True, with the event accepted, for the device's back key (Escape on a desktop): a screen that
// gives that key its own meaning, or none, checks it before passing other keys on.
bool AceitaTeclaVoltar(QKeyEvent* ev);

// A screen heading whose title has the user's name (elided to the width) on a line under it.
// `nome` names the heading; `atendente` receives the name's label ("LabelAtendente").
QFrame* CabecalhoComAtendente(
    const QString& titulo, const QString& nome, QWidget* pai, TRotuloElidido** atendente);

} // namespace vendas
