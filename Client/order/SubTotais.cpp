/*
 * Adds up the order being edited and turns the result into the texts and hints of the items page.
 * AtualizaSubTotais reads discount and freight from conta and the lines from conta_itens, then
 * hands them to CalculaSubTotais, which touches no database. A failed read ends the work with a
 * message and leaves the caller's totals as they were.
 */
#include "order/SubTotais.h"

#include "common/Formatos.h"
#include "common/uUtil.h"
#include "order/ValorItem.h"
#include "store/Db.h"

#include <cmath>

namespace vendas {

namespace {

// Null, text that is not a number and infinities count as 0, so that one bad column cannot turn
// the totals into NaN.
double numeroOuZero(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

} // namespace

SubTotais CalculaSubTotais(const QVector<ItemValor>& itens, double desconto, double frete)
{
    SubTotais s;
    s.conectado = true;
    s.itens = int(itens.size());
    s.desconto = desconto;
    s.frete = frete;

    // Each line's total taken to 4 places and each quantity to 3 (the places a line keeps), then
    // summed exactly, so that many lines add up without drift. Amounts beyond the 64-bit range
    // (never written by the order screens) are summed as doubles rather than left out.
    std::optional<Decimal> soma = Decimal::unidades(0, kCasasPreco);
    std::optional<Decimal> quantidade = Decimal::unidades(0, kCasasQuantidade);
    double somaReal = 0.0, quantidadeReal = 0.0;
    for (const ItemValor& i : itens) {
        somaReal += i.total;
        quantidadeReal += i.quant;
        const std::optional<Decimal> total = Decimal::de(i.total, kCasasPreco);
        const std::optional<Decimal> quant = Decimal::de(i.quant, kCasasQuantidade);
        // Once a value or a partial sum does not fit, the optional stays empty for the rest of the
        // loop and the double sum is used below. Quantity and money fall back separately.
        soma = soma && total ? Decimal::soma(*soma, *total) : std::nullopt;
        quantidade = quantidade && quant ? Decimal::soma(*quantidade, *quant) : std::nullopt;
    }
    s.quantidade = quantidade ? quantidade->real() : uUtil::RoundTo(quantidadeReal, kCasasQuantidade);
    s.totalProdutos = soma ? soma->real() : uUtil::RoundTo(somaReal, kCasasPreco);
    // The discount is taken on the products alone, before freight: products 200, discount 10 and
    // freight 15 give 20 off and a final total of 195.
    s.valorDesconto = uUtil::RoundHalfEven(s.totalProdutos * desconto / 100.0, 2);
    s.totalFinal = uUtil::RoundTo(s.totalProdutos - s.valorDesconto + frete, 4);
    s.vazio = itens.isEmpty();

    const QString rs = QStringLiteral("R$ ");
    s.itensTexto = QString::number(s.itens);
    s.quantidadeTexto = FormataNumero(s.quantidade, Padrao::Quantidade);
    s.subTotalTexto = rs + FormataNumero(s.totalProdutos, Padrao::Dinheiro);
    s.subTotalHint = NumeroPadrao(s.totalProdutos);
    s.descontoTexto = rs + FormataNumero(s.valorDesconto, Padrao::Dinheiro) + QStringLiteral(" (")
        + FormataNumero(desconto, Padrao::DescontoPct) + QLatin1Char(')');
    s.descontoHint = NumeroPadrao(desconto);
    s.freteTexto = rs + FormataNumero(frete, Padrao::Dinheiro);
    s.freteHint = NumeroPadrao(frete);
    s.totalTexto = rs + FormataNumero(s.totalFinal, Padrao::Dinheiro);
    return s;
}

bool AtualizaSubTotais(Db& db, SubTotais* out, QString* erro)
{
    // The caller's totals are replaced whole, so the label texts come back empty and conectado has
    // to be checked before they are shown.
    if (!db.isOpen()) {
        SubTotais s;
        s.conectado = false;
        s.vazio = false;
        s.subTotalHint = s.descontoHint = s.freteHint = QStringLiteral("0");
        *out = s;
        return true;
    }
    auto falha = [&](const QString& e) {
        if (erro)
            *erro = QStringLiteral("Não foi possível calcular os totais do pedido.\n") + e;
        return false;
    };

    double desconto = 0.0;
    double frete = 0.0;
    {
        Query q(db, QStringLiteral("select desconto, valor_frete from conta"));
        if (!q.prepared())
            return falha(q.error());
        // No row in conta is not an error and leaves both values at 0. next() is also false on
        // failure, so the error text tells the two apart.
        if (q.next()) {
            desconto = numeroOuZero(q.value(0));
            frete = numeroOuZero(q.value(1));
        } else if (!q.error().isEmpty()) {
            return falha(q.error());
        }
    }

    QVector<ItemValor> itens;
    Query q(db, QStringLiteral("select quant, total from conta_itens"));
    if (!q.prepared())
        return falha(q.error());
    while (q.next())
        itens.append({ numeroOuZero(q.value(0)), numeroOuZero(q.value(1)) });
    // A failed read ends the loop like the last row does; checking here keeps a partial list from
    // being summed.
    if (!q.error().isEmpty())
        return falha(q.error());

    *out = CalculaSubTotais(itens, desconto, frete);
    return true;
}

} // namespace vendas
