#pragma once
// Discount and freight of the order being edited. The discount is typed as a percentage or as
// an amount in R$; either way it is kept and stored as a percentage with 9 decimals, and the
// amount is recomputed from it (to the cent, ties to even). The freight is an amount in R$.
// The sheet TDesconto_Frete keeps one DescontoFrete while it is open and shows its texts.

#include <QString>

namespace vendas {

class Db;

// Reads a number typed in the device's format: decimal comma, no grouping, optional sign and
// exponent ("12,5", "0,000000001", "1e-09"). False for an empty or malformed text.
bool LeNumeroDispositivo(const QString& texto, double* valor);

// Texts of the three boxes, as typed.
struct CaixasDesconto {
    QString perc; // EditPerc
    QString rs; // EditRS
    QString frete; // EditFrete
};

// What the sheet shows after a recomputation.
struct TextosDesconto {
    QString totalProdutos; // LabelTotProd
    QString perc; // EditPerc
    QString rs; // EditRS
    QString frete; // EditFrete
    QString subTotal; // LabelSubTotal
    QString total; // LabelTotal
};

class DescontoFrete {
public:
    double total = 0.0; // products total (input)
    double desconto = 0.0; // percentage of total
    double DESCONTO_RS = 0.0; // discount in R$
    double frete = 0.0; // freight in R$
    double VSUBTOTAL = 0.0; // total - DESCONTO_RS
    double limite_desconto = 0.0; // configuracoes.limite_desc_ped; null counts as 0
    bool porPercentual = true; // "Desconto %" chosen (false: "Desconto R$")

    // Opening: the three numbers come from the hints that the order totals left on the main
    // screen; the limit comes from the settings record. Runs the first recomputation.
    // False with a message when a hint is not a number or the settings cannot be read.
    bool Abre(Db& db, const QString& hintTotal, const QString& hintDesconto, const QString& hintFrete,
        QString* erro);

    // Recomputes from the boxes (iniciando false) or from the opening values (iniciando true).
    // A percentage or freight that is not a number counts as 0; an amount in R$ that is not a
    // number stops with a message and changes nothing.
    bool ArrumaTotais(bool iniciando, const CaixasDesconto& caixas, QString* erro);

    TextosDesconto Textos() const;

    // Confirmation: recompute from the boxes, refuse a negative subtotal or a percentage above
    // the limit, else store "desconto" (9 decimals) and "valor_frete" (2 decimals) in conta.
    // True when stored; otherwise *mensagem holds what to show and conta is unchanged.
    bool Confirma(Db& db, const CaixasDesconto& caixas, QString* mensagem);

private:
    void calculaSubTotal();
};

inline constexpr const char* kMsgSubtotalNegativo = "Subtotal menor do que zero.";
inline constexpr const char* kMsgLimiteDesconto = "Limite de desconto ultrapassado.";

} // namespace vendas
