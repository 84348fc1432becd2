#pragma once
// Exact decimal numbers for money and quantities: a whole count of units of 10^-casas held in a
// 64-bit integer. Prices and line totals use ten-thousandths (4 places), quantities thousandths
// (3 places).
//
// Values read from the database or a table (binary doubles) enter through de(), which takes the
// decimal the double stands for (uUtil::EmUnidades, the rounding of uUtil::RoundTo). From there on
// sums, products and comparisons are exact, and a result is rounded once, half away from zero,
// when it is taken to fewer places. Every operation that could leave the 64-bit range gives an
// empty result instead of a wrong number.

#include <QString>
#include <optional>

namespace vendas {

class Decimal {
public:
    static constexpr int kMaxCasas = 15;

    constexpr Decimal() = default;

    // The double as the decimal it stands for, at `casas` places (0..kMaxCasas). Empty when the
    // value is not finite or too large.
    static std::optional<Decimal> de(double valor, int casas);
    // n units of 10^-casas: Decimal::unidades(2675, 3) is 2.675.
    static Decimal unidades(qint64 n, int casas);

    qint64 unidades() const { return unidades_; }
    int casas() const { return casas_; }
    bool zero() const { return unidades_ == 0; }
    bool negativo() const { return unidades_ < 0; }

    // The nearest double, for storage and display.
    double real() const;
    // "123.6156": exactly casas() places, '.' as decimal point, '-' for negatives.
    QString texto() const;

    // The same value at `casas` places, rounded half away from zero when places are dropped.
    std::optional<Decimal> emCasas(int casas) const;

    // a + b at the larger number of places.
    static std::optional<Decimal> soma(const Decimal& a, const Decimal& b);
    // The exact a x b taken to `casas` places: the only rounding of the product.
    static std::optional<Decimal> produto(const Decimal& a, const Decimal& b, int casas);
    // a / b taken to `casas` places (one rounding). Empty when b is zero.
    static std::optional<Decimal> quociente(const Decimal& a, const Decimal& b, int casas);

    // -1, 0 or 1 as a is below, equal to or above b, whatever their places.
    static int compara(const Decimal& a, const Decimal& b);

    friend bool operator==(const Decimal& a, const Decimal& b) { return compara(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compara(a, b) < 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return compara(a, b) > 0; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return compara(a, b) <= 0; }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return compara(a, b) >= 0; }

private:
    constexpr Decimal(qint64 n, int casas)
        : unidades_(n)
        , casas_(casas)
    {
    }

    qint64 unidades_ = 0;
    int casas_ = 0;
};

// n divided by d (d != 0), rounded half away from zero: the integer rounding behind Decimal.
qint64 DivideArredondando(qint64 n, qint64 d);

} // namespace vendas
