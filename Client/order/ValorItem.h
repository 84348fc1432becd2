#pragma once
// The money and quantity rules of one order line, in one place. Every step that makes or changes
// a line — a new line on the quantity page, a changed line, a colour of the grid, the save — takes
// its price, quantity and total from CalculaItem, so that the same price and quantity give the
// same total whichever way they were entered.
//
// Rounding rule: the unit price is kept to 4 decimal places and the quantity to 3; the line total
// is the exact product price x quantity taken to 4 places, half away from zero; nothing is
// rounded to cents before it is summed (the cents are only how the screens show a total).

#include "common/Decimal.h"

#include <QString>
#include <optional>

namespace vendas {

inline constexpr int kCasasPreco = 4; // unit prices and line totals: ten-thousandths
inline constexpr int kCasasQuantidade = 3; // quantities: thousandths

struct ValorItem {
    Decimal preco; // 4 places
    Decimal quant; // 3 places
    Decimal total; // preco x quant, 4 places
};

// The line's price (to 4 places), quantity (to 3) and total. Empty when a value is not a number
// or the total is beyond what a line can hold.
std::optional<ValorItem> CalculaItem(double preco, double quant);

// Message for a line whose values CalculaItem refuses.
QString MensagemValorForaDoLimite();

// Price charged for a base price with the payment term's interest: base x (1 + juros / 100),
// computed exactly and taken to 4 places. A base or interest that cannot be read counts 0.
double PrecoComJuros(double base, double juros);

// Quantities compared at their 3 decimal places: -1, 0 or 1. The availability figures come from
// sums the database makes in binary floating point (0.3 - 0.1 gives 0.19999999999999998); at
// 3 places they are the quantities the user sees.
int ComparaQuantidades(double a, double b);
// Whether a requested quantity is above what is available, at 3 places.
inline bool QuantidadeExcede(double pedida, double disponivel)
{
    return ComparaQuantidades(pedida, disponivel) > 0;
}

// The quantity as a line's price text shows it: "½", "¼", otherwise plain number text ("2,5").
QString TextoQuantidadeItem(double quant);
// A line's price text: "R$ 10,3013 x 12 = R$ 123,62". The unit price shows the decimals it has
// (2 to 4), so that the text reads true; the total is shown to the cent.
QString TextoPrecoItem(double preco, double quant, double total);

} // namespace vendas
