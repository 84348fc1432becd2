#pragma once
// TfPergunta ("Opções de finalização"): the closing sheet of an order taken at the shop counter
// by a back-office user. It asks whether the document is an order or a direct-sale budget, the
// classification or sale type, whether payment is received now (cash with its account, or card
// with its instalments and authorisation) and whether to print or share; confirming writes the
// choices into the working order, saves it and empties it. Presented by Tformmodal; the data
// work lives in Fechamento, the sheet shows and hides its groups and the returned messages.

#include "order/Fechamento.h"
#include "ui/utFormmodal.h"

#include <QVector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vendas {

class TFormPrincipal;

class TfPergunta : public FolhaModal {
    Q_OBJECT
public:
    // Creation: reads the working order and the last saved order and sets the opening state.
    explicit TfPergunta(TFormPrincipal& principal, QWidget* pai = nullptr);

    // The sheet asks for 480 pixels; its groups scroll inside when they need more.
    static constexpr int kAltura = 480;
    QSize sizeHint() const override;

    void FormShow() override; // loads the lists, the remembered choices and the box caption
    void FormClose() override; // rewrites the remembered choices unless left through "Voltar"

    void RadBtnPedidoChange();
    void RadBtnVendaChange();
    void ChkBoxRecebimentoChange();
    void PopBoxFormaPagtoChange();
    void PopBoxCartaoChange();
    void BtnConfirmarClick();
    void BtnVoltarClick();
    void esconde();
    // The steps after a save (and after printing): history, header, menu, slide away.
    void Conclui(const ResultadoFechamento& r);

    QString arq_config; // remembered choices file

    QRadioButton* RadBtnPedido;
    QRadioButton* RadBtnVenda;
    QWidget* LayoutClassPedido;
    QComboBox* ClassPed;
    QLineEdit* EditClassPed; // hidden: code of the chosen classification
    QToolButton* Button1;
    QWidget* LayoutTipoVenda;
    QComboBox* ComboTipoVenda;
    QLineEdit* EditTipoVenda; // hidden: code of the chosen sale type
    QToolButton* Button2;
    QWidget* LayoutRecebimento;
    QCheckBox* ChkBoxRecebimento;
    QWidget* LayoutFormaPagto;
    QComboBox* PopBoxFormaPagto;
    QWidget* LayoutCartao;
    QComboBox* PopBoxCartao;
    QComboBox* PopBoxParcela;
    QWidget* LayoutParcela;
    QLineEdit* EdtAutorizacao;
    QWidget* LayoutContaDinheiro;
    QLineEdit* EditConta;
    QCheckBox* CheckCompartilhar;
    QPushButton* BtnConfirmar;
    QPushButton* BtnVoltar;

private:
    void MontaTela();
    void AplicaInicial(const FechamentoInicial& f);
    void PreencheCartoes();
    void PreencheParcelas();
    void EsvaziaCartoes();
    EscolhasFechamento Escolhas() const;

    TFormPrincipal& principal_;
    bool carregando_ = false; // the loading flag (Tag of ChkBoxRecebimento)
    bool voltou_ = false; // left through "Voltar" (the form's Tag)
    // "Confirmar" is running or has saved the order: further taps (a double tap, or one while the
    // sheet slides away) do nothing. Cleared when a check or the save fails, so the user can try
    // again.
    bool confirmando_ = false;
    QVector<ItemLista> classificacoes_;
    QVector<ItemLista> tiposVenda_;
};

} // namespace vendas
