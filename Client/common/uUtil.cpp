/*
 * Helpers that turn values into text for SQL, receipts and messages, and round numbers on the way.
 * The rounding functions and the fixed-point text share one core, which scales the absolute value
 * to a whole number of decimal units and settles ties; callers put the sign back afterwards. That
 * sharing keeps a rounded number and its printed text in agreement. The column helpers share one
 * trimming rule and one width limit.
 */
#include "common/uUtil.h"

#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace vendas::uUtil {

namespace {

constexpr int kMaxCasas = 18;
constexpr int kMaxLargura = 255;
// Below 2^52 a double still holds the scaled value's fraction; above it there is nothing to round.
constexpr double kLimiteEscalado = 4503599627370496.0;
// A scaled fraction this close to one half (relative to the scaled magnitude, about 45 units in
// the last place) is a tie: it is a decimal half that binary floating point could not hold exactly.
constexpr double kToleranciaEmpate = 1e-14;

// How a tie is settled: away from zero, or to the even neighbour.
enum class Desempate { LongeDoZero, Par };

double potencia10(int casas)
{
    static const double tabela[kMaxCasas + 1] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
        1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18 };
    return tabela[casas];
}

bool ehBranco(QChar c)
{
    // Covers tab, CR and LF as well as the space. A no-break space (code 160) is not blank here
    // and survives trimming.
    return c.unicode() <= 32;
}

bool ehDigito(QChar c)
{
    // Only ASCII digits count; QChar::isDigit would also accept digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int limitaLargura(int largura)
{
    // A negative width becomes 0. Without this, QString::left would return the whole text for a
    // negative length instead of nothing.
    return std::clamp(largura, 0, kMaxLargura);
}

// Rounds |valor| scaled by 10^casas to an integer. False when the scaled value is too large to
// carry a fraction (the caller then uses the value as it is).
bool arredondaEscalado(double absValor, int casas, Desempate modo, quint64* inteiro)
{
    const double escalado = absValor * potencia10(casas);
    // Written as a negated "less than" so that a NaN would be refused too, before the cast to an
    // integer.
    if (!(escalado < kLimiteEscalado))
        return false;
    const double base = std::floor(escalado);
    const double fracao = escalado - base;
    // The tolerance grows with the scaled value but never drops below 1e-14. Example: 1.005 with 2
    // places scales to about 100.49999999999999, within 1e-12 of the half, so it is a tie and
    // gives 101 when rounding away from zero.
    const double tolerancia = std::max(escalado, 1.0) * kToleranciaEmpate;
    // With Par, a tie goes up only from an odd base: 0.125 at 2 places scales to 12.5 and stays
    // 12, while 0.375 at 1 place scales to 3.75, no tie, and simply rounds up to 4.
    bool sobe;
    if (fracao > 0.5 + tolerancia)
        sobe = true;
    else if (fracao < 0.5 - tolerancia)
        sobe = false;
    else if (modo == Desempate::LongeDoZero)
        sobe = true;
    else
        sobe = std::fmod(base, 2.0) != 0.0;
    *inteiro = static_cast<quint64>(base) + (sobe ? 1u : 0u);
    return true;
}

double arredonda(double valor, int casas, Desempate modo)
{
    // NaN and infinities have no decimal places to round, so they come back as they are.
    if (!std::isfinite(valor))
        return valor;
    casas = std::clamp(casas, 0, kMaxCasas);
    quint64 inteiro = 0;
    if (!arredondaEscalado(std::fabs(valor), casas, modo, &inteiro))
        return valor;
    // Dividing by an exact power of ten gives the double nearest to the decimal result;
    // multiplying by 0.01 or the like would bring in a second rounding error.
    const double resultado = static_cast<double>(inteiro) / potencia10(casas);
    // Adding 0.0 turns a negative zero into a plain zero.
    return (valor < 0 ? -resultado : resultado) + 0.0;
}

} // namespace

QString Trim(const QString& text)
{
    qsizetype inicio = 0;
    qsizetype fim = text.size();
    while (inicio < fim && ehBranco(text.at(inicio)))
        ++inicio;
    while (fim > inicio && ehBranco(text.at(fim - 1)))
        --fim;
    return text.mid(inicio, fim - inicio);
}

QString SoNumeros(const QString& text)
{
    QString resultado;
    resultado.reserve(text.size());
    for (QChar c : text) {
        if (ehDigito(c))
            resultado.append(c);
    }
    return resultado;
}

QString TrocaCaracteresInvalidos(const QString& text)
{
    static const QString invalidos = QStringLiteral("*|\\:\"<>?/");
    QString resultado = text;
    for (QChar& c : resultado) {
        if (invalidos.contains(c))
            c = QLatin1Char('_');
    }
    return resultado;
}

QString ZerosEsquerda(const QString& text, int largura)
{
    // This test also keeps the repeat count below from going negative.
    if (text.size() >= largura)
        return text;
    return QString(largura - text.size(), QLatin1Char('0')) + text;
}

QString DataSQLMesDiaAno(const QDate& data)
{
    if (!data.isValid())
        return QStringLiteral("null");
    return QLatin1Char('\'') + data.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

double RoundTo(double valor, int casas)
{
    return arredonda(valor, casas, Desempate::LongeDoZero);
}

bool EmUnidades(double valor, int casas, qint64* unidades)
{
    // On either false return *unidades is left untouched, so the caller must check the result
    // before using it.
    if (!std::isfinite(valor))
        return false;
    casas = std::clamp(casas, 0, kMaxCasas);
    quint64 inteiro = 0;
    if (!arredondaEscalado(std::fabs(valor), casas, Desempate::LongeDoZero, &inteiro))
        return false;
    const qint64 n = static_cast<qint64>(inteiro); // below 2^53: always fits
    *unidades = valor < 0 ? -n : n;
    return true;
}

double RoundHalfEven(double valor, int casas)
{
    return arredonda(valor, casas, Desempate::Par);
}

QString NumeroTexto(double valor, int casas)
{
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    if (std::isinf(valor))
        return valor < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    casas = std::clamp(casas, 0, kMaxCasas);

    quint64 inteiro = 0;
    if (!arredondaEscalado(std::fabs(valor), casas, Desempate::LongeDoZero, &inteiro)) {
        // So large that every digit up to the requested place is already exact in the double.
        char buffer[400];
        // The buffer holds the longest case: a sign, 309 integer digits, the point and 18
        // decimals.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed, casas);
        return QString::fromLatin1(buffer, r.ptr - buffer);
    }

    QString digitos = QString::number(inteiro);
    // Guarantees at least one digit before the point: 0.05 with 2 places is 5 units, padded to
    // "005" and then split as "0.05".
    if (digitos.size() < casas + 1)
        digitos.prepend(QString(casas + 1 - digitos.size(), QLatin1Char('0')));
    if (casas > 0)
        digitos.insert(digitos.size() - casas, QLatin1Char('.'));
    // The sign depends on the rounded units, so -0.001 with 2 places prints "0.00".
    if (valor < 0 && inteiro != 0)
        digitos.prepend(QLatin1Char('-'));
    return digitos;
}

QString NovoGUID()
{
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return {};
    return id.toString(QUuid::WithBraces).toUpper();
}

QString AlinhaEsquerda(const QString& text, int largura, QChar fill)
{
    largura = limitaLargura(largura);
    // Cutting comes before trimming, so leading blanks use up width: "  abcd" at width 4 becomes "
    // ab", then "ab" and two fills.
    QString resultado = Trim(text.left(largura));
    if (resultado.size() < largura)
        resultado.append(QString(largura - resultado.size(), fill));
    return resultado;
}

QString AlinhaDireita(const QString& text, int largura, QChar fill)
{
    largura = limitaLargura(largura);
    QString resultado = Trim(text.left(largura));
    if (resultado.size() < largura)
        resultado.prepend(QString(largura - resultado.size(), fill));
    return resultado;
}

QString Centraliza(const QString& text, int largura, QChar fill)
{
    largura = limitaLargura(largura);
    QString resultado = Trim(text);
    const qsizetype falta = largura - resultado.size();
    // Text that already fills the width is returned whole, which also keeps both fill counts from
    // being negative.
    if (falta <= 0)
        return resultado;
    // Fills alternate right, left, right...: the right side gets the odd one.
    const qsizetype esquerda = falta / 2;
    // For "abc" at width 6, three fills are missing: one goes left and two go right.
    const qsizetype direita = falta - esquerda;
    return QString(esquerda, fill) + resultado + QString(direita, fill);
}

QString FormataMilhar(const QString& text)
{
    QString numero = Trim(text);
    bool negativo = false;
    // The sign is set aside so that only digits are counted; otherwise "-123456" would be grouped
    // as "-.123.456".
    if (numero.startsWith(QLatin1Char('-'))) {
        negativo = true;
        numero.remove(0, 1);
    }
    const qsizetype ponto = numero.indexOf(QLatin1Char('.'));
    const QString inteira = ponto < 0 ? numero : numero.left(ponto);

    QString agrupada;
    agrupada.reserve(inteira.size() + inteira.size() / 3);
    for (qsizetype i = 0; i < inteira.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: in "1234567", before
        // positions 1 and 4, giving "1.234.567".
        if (i > 0 && (inteira.size() - i) % 3 == 0)
            agrupada.append(QLatin1Char('.'));
        agrupada.append(inteira.at(i));
    }
    // Extra decimals are cut, not rounded: "1.23456" becomes "1,234".
    if (ponto >= 0)
        agrupada += QLatin1Char(',') + numero.mid(ponto + 1, 3);
    return negativo ? QLatin1Char('-') + agrupada : agrupada;
}

QString MontaEndereco(const QVariant& rua, const QVariant& numero, const QVariant& complemento)
{
    QString linha = rua.isNull() ? QString() : Trim(rua.toString());

    if (!numero.isNull()) {
        bool ok = false;
        qlonglong n = numero.toLongLong(&ok);
        // Text such as "12.0" is not a whole number to toLongLong, so it is read again as a double
        // and its fraction is dropped.
        if (!ok) {
            const double d = numero.toDouble(&ok);
            if (ok)
                n = static_cast<qlonglong>(d);
        }
        if (ok) {
            if (n != 0)
                linha += QStringLiteral(", ") + QString::number(n);
        } else {
            // A house number kept as text ("12A", "S/N") is shown as typed, not dropped.
            const QString texto = Trim(numero.toString());
            if (!texto.isEmpty() && texto != QLatin1String("0"))
                linha += QStringLiteral(", ") + texto;
        }
    }

    if (!complemento.isNull()) {
        const QString texto = Trim(complemento.toString());
        if (!texto.isEmpty())
            linha += QLatin1Char(' ') + texto;
    }
    return linha;
}

QString oculta_url(const QString& mensagem)
{
    if (!mensagem.contains(QLatin1String("http")) || !mensagem.contains(QLatin1String("talvora")))
        return mensagem;
    const qsizetype tamanho = mensagem.size();
    // A 40-character message keeps positions 0 to 9 and 29 to 38, which with the dots makes 24
    // characters.
    return mensagem.left(10) + QStringLiteral("....") + mensagem.mid(tamanho - 11, 10);
}

} // namespace vendas::uUtil
