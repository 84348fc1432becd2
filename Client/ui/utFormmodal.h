#pragma once
// The sliding sheet presenter: shows a screen inside a rounded panel that slides down from above
// the main screen to its vertical centre over a dimmed backdrop, and slides back up to close.
// The panel spans the screen less 10 px each side, and no more than a readable width (centred)
// on a wide screen.
// One instance serves the whole run; its host is always the main screen.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPropertyAnimation;

namespace vendas {

// A screen presented by Tformmodal. FormShow runs once it is placed (it loads its data there);
// FormClose runs after the closing slide, just before the sheet is destroyed.
class FolhaModal : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void FormShow() { }
    virtual void FormClose() { }
};

class Tformmodal : public QObject {
    Q_OBJECT
public:
    static Tformmodal* GetInstance();

    QPointer<QWidget> FFormDestino; // the host screen
    std::function<QWidget*()> FFormModalCom; // makes the screen to present

    // Builds the backdrop and the panel on the host and prepares the slide. Returns true.
    bool PrepararForm();
    // Creates and presents the screen; the panel slides down to the centre.
    void Show();
    // Slides the panel back up; then runs the screen's FormClose and destroys everything.
    void Hide();

    bool Aberto() const { return !painel_.isNull(); }
    QWidget* Folha() const { return folha_.data(); }
    QWidget* Painel() const { return painel_.data(); }
    QWidget* Fundo() const { return fundo_.data(); }

    static constexpr int AlturaPainel = 350;
    static constexpr int DuracaoMs = 400;

Q_SIGNALS:
    void mostrado(); // the opening slide finished
    void fechado(); // the sheet was destroyed

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    Tformmodal() = default;
    int AlturaFinal() const;
    int LarguraPainel() const;
    int XPainel() const;
    QPoint PosicaoCentro() const;
    QPoint PosicaoAcima() const;
    void Desmonta();

    QPointer<QWidget> fundo_;
    QPointer<QWidget> painel_;
    QPointer<QWidget> folha_;
    QPointer<QPropertyAnimation> anim_;
    bool fechando_ = false;
};

} // namespace vendas
