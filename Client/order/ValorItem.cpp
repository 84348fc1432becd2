#include "order/ValorItem.h"

#include "common/Formatos.h"
#include "common/uUtil.h"

namespace vendas {

std::optional<ValorItem> CalculaItem(double preco, double quant)
{
    const std::optional<Decimal> p = Decimal::de(preco, kCasasPreco);
    const std::optional<Decimal> q = Decimal::de(quant, kCasasQuantidade);
    if (!p || !q)
        return std::nullopt;
    const std::optional<Decimal> t = Decimal::produto(*p, *q, kCasasPreco);
    if (!t)
        return std::nullopt;
    return ValorItem { *p, *q, *t };
}

QString MensagemValorForaDoLimite()
{
    return QStringLiteral("Valor do item fora do limite permitido, verifique a quantidade e o preço.");
}

double PrecoComJuros(double base, double juros)
{
    // The interest is a percentage with a few decimals; 6 places keep any that a term can have.
    const std::optional<Decimal> b = Decimal::de(base, kCasasPreco);
    const std::optional<Decimal> j = Decimal::de(juros, 6);
    if (!b)
        return 0.0;
    if (!j)
        return b->real();
    // base x (100 + juros) exactly, then / 100 taken to 4 places: the one rounding of the price.
    const std::optional<Decimal> fator = Decimal::soma(Decimal::unidades(100, 0), *j);
    std::optional<Decimal> exato;
    if (fator)
        exato = Decimal::produto(*b, *fator, b->casas() + fator->casas());
    if (!exato) // a price far beyond any catalogue: the same rule on doubles
        return uUtil::RoundTo(base * (1.0 + juros / 100.0), kCasasPreco);
    return Decimal::quociente(*exato, Decimal::unidades(100, 0), kCasasPreco)->real();
}

int ComparaQuantidades(double a, double b)
{
    const std::optional<Decimal> x = Decimal::de(a, kCasasQuantidade);
    const std::optional<Decimal> y = Decimal::de(b, kCasasQuantidade);
    if (x && y)
        return Decimal::compara(*x, *y);
    // Not a number or out of range: the plain comparison decides (NaN counts as equal).
    return a < b ? -1 : (a > b ? 1 : 0);
}

QString TextoQuantidadeItem(double quant)
{
    if (quant == 0.5)
        return QStringLiteral("½");
    if (quant == 0.25)
        return QStringLiteral("¼");
    return NumeroPadrao(quant);
}

QString TextoPrecoItem(double preco, double quant, double total)
{
    return QStringLiteral("R$ ") + FormataNumero(preco, Padrao::PrecoItemExato) + QStringLiteral(" x ")
        + TextoQuantidadeItem(quant) + QStringLiteral(" = R$ ") + FormataNumero(total, Padrao::PrecoItem);
}

} // namespace vendas
