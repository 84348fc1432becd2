#pragma once
// Busy overlays. TLoading covers any screen with a fading dark layer and a centred panel with a
// turning arc and a message; one exists at a time. TAguarde is the main screen's fixed
// "Aguarde..." overlay, shown during start-up and login.

#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace vendas {

class TLoading {
public:
    // Covers `frm` with the overlay and the message; replaces an overlay already shown.
    static void Show(QWidget* frm, const QString& msg);
    // Removes the overlay, if any. Always ends with no overlay recorded.
    static void Hide();
    // Changes the message of the overlay being shown (progress of a long task); nothing without one.
    static void Texto(const QString& msg);
    // The overlay being shown, or nullptr.
    static QWidget* Atual();
};

// The overlay widget of TLoading.
class SobreposicaoCarregando : public QWidget {
    Q_OBJECT
public:
    SobreposicaoCarregando(QWidget* alvo, const QString& msg);
    QString Texto() const { return msg_; }
    void MudaTexto(const QString& msg);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QString msg_;
    qreal fade_ = 0; // 0..1 of the fade-in
    qreal angulo_ = 0; // arc rotation in degrees
    QVariantAnimation* animFade_;
    QVariantAnimation* animGiro_;
};

// Dynamic property of a busy overlay that an open message has set aside (it comes back when the
// message is answered, unless it was hidden for good meanwhile).
inline constexpr char kAfastadaPelaMensagem[] = "afastadaPelaMensagem";

// "Aguarde..." with a spinning indicator over a black layer at opacity 0.7. Child of the screen
// it covers; follows its size.
class TAguarde : public QWidget {
    Q_OBJECT
public:
    explicit TAguarde(QWidget* alvo);
    void Mostra();
    void Esconde();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    qreal angulo_ = 0;
    QVariantAnimation* animGiro_;
};

// Draws the arc of the busy indicators: a 280-degree arc turned by `angulo`.
void DesenhaArcoGiratorio(
    class QPainter& p, const QRectF& r, qreal angulo, const QColor& cor, qreal espessura);

} // namespace vendas
