#include "common/Decimal.h"

#include "common/uUtil.h"

#include <algorithm>
#include <limits>

namespace vendas {

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

qint64 potencia10(int n)
{
    static const qint64 tabela[]
        = { 1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL, 1000000000LL,
              10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL, 100000000000000LL,
              1000000000000000LL, 10000000000000000LL, 100000000000000000LL, 1000000000000000000LL };
    return tabela[n];
}

// a x b, false when it leaves the 64-bit range.
bool multiplica(qint64 a, qint64 b, qint64* r)
{
    if (a == 0 || b == 0) {
        *r = 0;
        return true;
    }
    if (a == kMin || b == kMin)
        return false;
    const qint64 absA = a < 0 ? -a : a;
    const qint64 absB = b < 0 ? -b : b;
    if (absA > kMax / absB)
        return false;
    *r = a * b;
    return true;
}

bool adiciona(qint64 a, qint64 b, qint64* r)
{
    if ((b > 0 && a > kMax - b) || (b < 0 && a < kMin - b))
        return false;
    *r = a + b;
    return true;
}

// n units at `de` places brought to `para` places: exact when places are added (false when that
// leaves the range), rounded half away from zero when places are dropped.
bool reescala(qint64 n, int de, int para, qint64* r)
{
    if (para >= de)
        return multiplica(n, potencia10(para - de), r);
    const int diferenca = de - para;
    if (diferenca > 18) {
        *r = 0;
        return true;
    }
    *r = DivideArredondando(n, potencia10(diferenca));
    return true;
}

int limitaCasas(int casas)
{
    return std::clamp(casas, 0, Decimal::kMaxCasas);
}

} // namespace

qint64 DivideArredondando(qint64 n, qint64 d)
{
    if (d < 0) {
        // Same quotient with a positive divisor; kMin cannot be negated and does not occur here.
        n = -n;
        d = -d;
    }
    const qint64 q = n / d; // truncated toward zero
    const qint64 resto = n % d; // same sign as n
    const qint64 absResto = resto < 0 ? -resto : resto;
    // |resto| >= d / 2, written without doubling so that it cannot overflow.
    if (absResto >= d - absResto)
        return n < 0 ? q - 1 : q + 1;
    return q;
}

std::optional<Decimal> Decimal::de(double valor, int casas)
{
    casas = limitaCasas(casas);
    qint64 n = 0;
    if (!uUtil::EmUnidades(valor, casas, &n))
        return std::nullopt;
    return Decimal(n, casas);
}

Decimal Decimal::unidades(qint64 n, int casas)
{
    return Decimal(n, limitaCasas(casas));
}

double Decimal::real() const
{
    // Dividing the exact integer by an exact power of ten gives the double nearest the decimal
    // for every value below 2^53 units.
    return double(unidades_) / double(potencia10(casas_)) + 0.0;
}

QString Decimal::texto() const
{
    const bool neg = unidades_ < 0;
    // Through unsigned so that the most negative value prints too.
    const quint64 abs = neg ? quint64(0) - quint64(unidades_) : quint64(unidades_);
    QString digitos = QString::number(abs);
    if (casas_ > 0) {
        if (digitos.size() <= casas_)
            digitos.prepend(QString(casas_ - digitos.size() + 1, QLatin1Char('0')));
        digitos.insert(digitos.size() - casas_, QLatin1Char('.'));
    }
    return neg ? QLatin1Char('-') + digitos : digitos;
}

std::optional<Decimal> Decimal::emCasas(int casas) const
{
    casas = limitaCasas(casas);
    qint64 n = 0;
    if (!reescala(unidades_, casas_, casas, &n))
        return std::nullopt;
    return Decimal(n, casas);
}

std::optional<Decimal> Decimal::soma(const Decimal& a, const Decimal& b)
{
    const int casas = std::max(a.casas_, b.casas_);
    qint64 x = 0, y = 0, r = 0;
    if (!reescala(a.unidades_, a.casas_, casas, &x) || !reescala(b.unidades_, b.casas_, casas, &y)
        || !adiciona(x, y, &r))
        return std::nullopt;
    return Decimal(r, casas);
}

std::optional<Decimal> Decimal::produto(const Decimal& a, const Decimal& b, int casas)
{
    casas = limitaCasas(casas);
    qint64 exato = 0; // at a.casas_ + b.casas_ places
    if (!multiplica(a.unidades_, b.unidades_, &exato))
        return std::nullopt;
    qint64 r = 0;
    if (!reescala(exato, a.casas_ + b.casas_, casas, &r))
        return std::nullopt;
    return Decimal(r, casas);
}

std::optional<Decimal> Decimal::quociente(const Decimal& a, const Decimal& b, int casas)
{
    if (b.unidades_ == 0)
        return std::nullopt;
    casas = limitaCasas(casas);
    // a / b = (na / 10^ca) / (nb / 10^cb); at `casas` places that is na x 10^(casas + cb - ca) / nb.
    const int expoente = casas + b.casas_ - a.casas_;
    qint64 n = a.unidades_;
    qint64 d = b.unidades_;
    if (expoente >= 0) {
        if (expoente > 18 || !multiplica(n, potencia10(expoente), &n))
            return std::nullopt;
    } else {
        if (-expoente > 18 || !multiplica(d, potencia10(-expoente), &d))
            return std::nullopt;
    }
    if (n == kMin || d == kMin)
        return std::nullopt;
    return Decimal(DivideArredondando(n, d), casas);
}

int Decimal::compara(const Decimal& a, const Decimal& b)
{
    const int casas = std::max(a.casas_, b.casas_);
    qint64 x = 0, y = 0;
    const bool okX = reescala(a.unidades_, a.casas_, casas, &x);
    const bool okY = reescala(b.unidades_, b.casas_, casas, &y);
    if (okX && okY)
        return x < y ? -1 : (x > y ? 1 : 0);
    // The value with the most places always fits; the other one, when it does not fit at that
    // scale, is larger in magnitude than any value that does.
    if (!okX)
        return a.unidades_ > 0 ? 1 : -1;
    return b.unidades_ > 0 ? -1 : 1;
}

} // namespace vendas
