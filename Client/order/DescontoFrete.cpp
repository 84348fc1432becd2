/*
 * Turns the typed discount and freight into numbers, keeps the order's totals in step with them
 * and writes the result to conta. Abre fills the fields from the opening texts and the settings,
 * and ArrumaTotais then derives the amount and the subtotal. Later calls to ArrumaTotais read the
 * boxes instead, and Confirma makes one more such call before its checks, so what it stores is
 * what the boxes hold at that moment. Textos only formats the fields, so it shows the result of
 * the last successful recomputation.
 */
#include "order/DescontoFrete.h"

#include "common/Formatos.h"
#include "common/uUtil.h"
#include "store/Db.h"

#include <QRegularExpression>
#include <cmath>

namespace vendas {

namespace {

double arredondaCentavos(double valor)
{
    return uUtil::RoundHalfEven(valor, 2);
}

} // namespace

bool LeNumeroDispositivo(const QString& texto, double* valor)
{
    // The test for a full stop must run before the comma is replaced, or every decimal number
    // would be refused. "1.234,5" fails here, while "12,5" goes on as "12.5". On any failure
    // *valor keeps its old content.
    QString t = uUtil::Trim(texto);
    // The full stop groups thousands in the device's format; the boxes never hold it (the input
    // filter turns it into the comma), so a text with one is not read as a decimal point.
    if (t.isEmpty() || t.contains(QLatin1Char('.')))
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression forma(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!forma.match(t).hasMatch())
        return false;
    bool ok = false;
    // An exponent too large for a double, as in "1e999", passes the pattern and is stopped by the
    // next test. Adding 0.0 to the result turns a typed "-0" into plain zero.
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *valor = d + 0.0;
    return true;
}

bool DescontoFrete::Abre(
    Db& db, const QString& hintTotal, const QString& hintDesconto, const QString& hintFrete, QString* erro)
{
    // Everything is read into locals first, so a failed opening leaves the fields as they were.
    double t = 0.0, d = 0.0, f = 0.0;
    if (!LeNumeroDispositivo(hintTotal, &t) || !LeNumeroDispositivo(hintDesconto, &d)
        || !LeNumeroDispositivo(hintFrete, &f)) {
        if (erro)
            *erro = QStringLiteral(
                "Não foi possível ler os totais do pedido. Atualize o pedido e tente novamente.");
        return false;
    }
    bool ok = false;
    QString e;
    const QVariant limite = db.scalar(QStringLiteral("select limite_desc_ped from configuracoes"), &ok, &e);
    if (!ok) {
        if (erro)
            *erro = QStringLiteral("Não foi possível ler o limite de desconto.\n") + e;
        return false;
    }
    // A limit that is null, not a number or not finite becomes 0, and Confirma then accepts no
    // percentage above zero.
    double l = 0.0;
    if (!limite.isNull()) {
        l = limite.toDouble(&ok);
        if (!ok || !std::isfinite(l))
            l = 0.0;
    }
    total = t;
    desconto = d;
    frete = f;
    limite_desconto = l;
    return ArrumaTotais(true, {}, erro);
}

bool DescontoFrete::ArrumaTotais(bool iniciando, const CaixasDesconto& caixas, QString* erro)
{
    if (!iniciando) {
        double novoDesconto = 0.0;
        double novoRS = 0.0;
        // With a total of zero there is nothing to divide by, so both forms of the discount become
        // 0 and neither discount box is read.
        if (total == 0.0) {
            novoDesconto = 0.0;
            novoRS = 0.0;
        } else if (porPercentual) {
            if (!LeNumeroDispositivo(caixas.perc, &novoDesconto))
                novoDesconto = 0.0;
            // 12.5% of 1.00 is 0.125, a tie that goes to the even cent: 0.12.
            novoRS = arredondaCentavos(novoDesconto / 100.0 * total);
        } else {
            if (!LeNumeroDispositivo(caixas.rs, &novoRS)) {
                if (erro)
                    *erro = QStringLiteral("\"%1\" não é um valor válido para o desconto em R$.")
                                .arg(uUtil::Trim(caixas.rs));
                return false;
            }
            // The amount keeps the typed value and only the percentage is derived: 5 on a total of
            // 40 gives 12.5.
            novoDesconto = novoRS / total * 100.0;
        }
        double novoFrete = 0.0;
        if (!LeNumeroDispositivo(caixas.frete, &novoFrete))
            novoFrete = 0.0;
        // The fields change only here, after the last point where a bad amount can return.
        desconto = novoDesconto;
        DESCONTO_RS = novoRS;
        frete = novoFrete;
    } else {
        DESCONTO_RS = arredondaCentavos(desconto / 100.0 * total);
    }
    calculaSubTotal();
    return true;
}

void DescontoFrete::calculaSubTotal()
{
    VSUBTOTAL = total - DESCONTO_RS;
}

TextosDesconto DescontoFrete::Textos() const
{
    TextosDesconto t;
    t.totalProdutos = FormataNumero(total, Padrao::Dinheiro);
    t.perc = FormataNumero(desconto, Padrao::DescontoEntradaLongo);
    t.rs = FormataNumero(DESCONTO_RS, Padrao::DescontoEntradaLongo);
    t.frete = FormataNumero(frete, Padrao::DescontoEntrada);
    t.subTotal = FormataNumero(VSUBTOTAL, Padrao::Dinheiro);
    // Freight enters only this figure, not the subtotal: 100 less 10 plus 15 shows 90 as subtotal
    // and 105 as total.
    t.total = FormataNumero(total - DESCONTO_RS + frete, Padrao::Dinheiro);
    return t;
}

bool DescontoFrete::Confirma(Db& db, const CaixasDesconto& caixas, QString* mensagem)
{
    QString e;
    if (!ArrumaTotais(false, caixas, &e)) {
        *mensagem = e;
        return false;
    }
    // Compared as stored: the subtotal to the fraction the amounts carry, the percentage to the
    // 9 decimals it is written with (a percentage equal to the limit is accepted).
    if (uUtil::RoundTo(VSUBTOTAL, 4) < 0.0) {
        *mensagem = QString::fromUtf8(kMsgSubtotalNegativo);
        return false;
    }
    if (uUtil::RoundTo(desconto, 9) > uUtil::RoundTo(limite_desconto, 9)) {
        *mensagem = QString::fromUtf8(kMsgLimiteDesconto);
        return false;
    }
    // The update has no where clause, so it reaches whatever row conta holds; no changed row means
    // that conta is empty.
    Query q(db, QStringLiteral("update conta set desconto = :desconto, valor_frete = :valor_frete"));
    q.bind(QStringLiteral(":desconto"), uUtil::NumeroTexto(desconto, 9));
    q.bind(QStringLiteral(":valor_frete"), uUtil::NumeroTexto(frete, 2));
    if (!q.exec()) {
        *mensagem = QStringLiteral("Não foi possível gravar o desconto e o frete.\n") + q.error();
        return false;
    }
    if (db.changes() == 0) {
        *mensagem = QStringLiteral("Não há pedido em edição para gravar o desconto e o frete.");
        return false;
    }
    mensagem->clear();
    return true;
}

} // namespace vendas
