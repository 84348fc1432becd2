#pragma once
// Small pieces shared by the screens: the tap-versus-scroll guard of the scrolling button bars,
// Enter acting as Tab in text boxes, upper-case boxes, an on/off switch and the horizontally
// scrolling button bar itself.

#include <QAbstractButton>
#include <QObject>
#include <QScrollArea>
#include <QValidator>

class QAbstractScrollArea;
class QGridLayout;
class QTimer;
class QToolButton;

namespace vendas {

// Tap-versus-scroll guard. Whenever a watched bar scrolls, Clica becomes false and
// timervolta_clica (500 ms) restarts; when it fires, Clica becomes true again. A guarded button
// asks Permite() first: it acts only when Clica is true; when Clica is false the tap only sets
// Clica true, so the next tap acts.
class TGuardaClique : public QObject {
    Q_OBJECT
public:
    explicit TGuardaClique(QObject* pai = nullptr);

    void Vigia(QAbstractScrollArea* barra);
    void Movimentou();
    bool Permite();

    bool Clica = false;
    QTimer* timervolta_clica;
    static constexpr int IntervaloMs = 500;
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

// On/off switch.
class TInterruptor : public QAbstractButton {
    Q_OBJECT
public:
    explicit TInterruptor(QWidget* pai = nullptr);
    QSize sizeHint() const override { return QSize(56, 32); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// A horizontally scrolling bar of big buttons with an icon over the caption, in one or more
// rows (filled column by column). Touch screens scroll it with a swipe.
class TBarraBotoes : public QScrollArea {
    Q_OBJECT
public:
    TBarraBotoes(const QString& nome, int linhas, QWidget* pai = nullptr);
    QToolButton* Adiciona(
        const QString& nome, const QString& texto, const QString& icone, QSize tamanho = QSize(84, 72));

private:
    QGridLayout* grade_;
    int linhas_;
    int total_ = 0;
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

// A text box with its object name, prompt, Enter-as-Tab and optional upper case and length.
QLineEdit* CriaEdit(
    const QString& nome, const QString& prompt, QWidget* pai, bool maiusculas = false, int tamanhoMax = 0);

} // namespace vendas

#include <functional>

namespace vendas {

// Calls `acao` whenever `w` loses the focus (the "exit" event of a box).
void AoSair(QWidget* w, std::function<void()> acao);

} // namespace vendas
