#pragma once
// TDesconto_Frete ("Desconto e Frete"): the sheet that gives the order being edited a discount,
// typed as a percentage or as an amount in R$, and a freight value. It is presented over the main
// screen by Tformmodal; the numbers and the rules live in DescontoFrete, the sheet only moves
// texts between its boxes and that object and shows the messages it returns. The discount is
// always stored as a percentage (9 decimals), whichever way it was typed.

#include "order/DescontoFrete.h"
#include "ui/utFormmodal.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vendas {

class Db;

class TDesconto_Frete : public FolhaModal {
    Q_OBJECT
public:
    // The three hints are the plain numbers that the order totals left on the main screen
    // (products total, discount percentage, freight). `aoFechar` runs when the sheet closes by
    // either button (the main screen recomputes its totals there).
    TDesconto_Frete(Db& db, const QString& hintTotal, const QString& hintDesconto, const QString& hintFrete,
        std::function<void()> aoFechar, QWidget* pai = nullptr);

    void FormShow() override;
    void FormClose() override;

    // Recomputes and redisplays. iniciando: only when the sheet opens (the boxes are not read);
    // tira_foco: moves the focus to the header area afterwards. False when the amount box could
    // not be read (the message was shown and nothing was refreshed).
    bool ARRUMA_TOTAIS(bool iniciando, bool tira_foco);

    void BtnConfirmarClick();
    void BtnVoltarClick();
    void RadioPercChange();
    void RadioRSChange();
    // Asks Tformmodal to slide the sheet away.
    void esconde();

    DescontoFrete calculo;
    bool aberto = false; // the opening read the hints and the limit

    QWidget* LayoutTitulo;
    QLabel* LabelTotProd;
    QRadioButton* RadioPerc;
    QLineEdit* EditPerc;
    QRadioButton* RadioRS;
    QLineEdit* EditRS;
    QLabel* LabelSubTotal;
    QLineEdit* EditFrete;
    QLabel* LabelTotal;
    QPushButton* BtnConfirmar;
    QPushButton* BtnVoltar;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    CaixasDesconto Caixas() const;
    bool Recalcula(bool iniciando, bool tira_foco);
    void Mostra();

    Db& db_;
    QString hintTotal_, hintDesconto_, hintFrete_;
    std::function<void()> aoFechar_;
    bool saindo_ = false; // closing: leaving a box no longer recomputes
    bool calculando_ = false; // a recomputation (or its message) is under way
};

// Typing rules of the three boxes: digits, ',' and '.' only ('.' becomes ','), one ',' at most,
// no leading '0' in an empty box, at most 3 decimals. Returns the text to keep.
QString FiltraCaixaDesconto(const QString& anterior, const QString& digitado);

} // namespace vendas
