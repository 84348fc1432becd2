/*
 * Turns numbers, quantities and dates into the texts shown to the user, and reads typed quantities
 * and dates back. A number is formatted in two stages: interpreta reduces the display pattern to a
 * RegrasPadrao, then FormataNumero rounds the value to plain digits and trims, pads and groups
 * them by those rules. FormataQuantidade adds the two fraction signs on top, and LeQuantidade
 * accepts the same signs and separators. The readers return false on bad input and write through
 * their pointer only on success.
 */
#include "common/Formatos.h"

#include "common/uUtil.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace vendas {

namespace {

const QChar kMeio = QChar(0x00BD); // ½
const QChar kQuarto = QChar(0x00BC); // ¼

bool ehMarcador(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// True for an empty text, which lets LeQuantidade accept a missing side of the comma. Only ASCII
// digits pass, so a second sign, a space or an exponent is refused.
bool soDigitos(const QString& text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The parts of a display pattern: literal text around the digits and the digit rules.
struct RegrasPadrao {
    QString prefixo;
    QString sufixo;
    bool agrupa = false;
    int minInteiros = 0;
    int minDecimais = 0;
    int maxDecimais = 0;
};

// Splits "R$ ###,##0.00" into prefix "R$ ", the digit rules, and suffix "". Only '0', '#', ','
// and '.' count inside the digits; a '.' right before the first digit ("#.##" or ".00") belongs
// to them too.
bool interpreta(const QString& texto, RegrasPadrao* p)
{
    qsizetype inicio = -1;
    qsizetype fim = -1;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (ehMarcador(texto.at(i))) {
            if (inicio < 0)
                inicio = i;
            fim = i + 1;
        }
    }
    if (inicio < 0)
        return false;
    // Without this step the '.' of ".00" would end up in the prefix and its zeros would count as
    // integer digits.
    if (inicio > 0 && texto.at(inicio - 1) == QLatin1Char('.'))
        --inicio;
    p->prefixo = texto.left(inicio);
    p->sufixo = texto.mid(fim);

    bool decimal = false;
    int marcadoresInteiros = 0;
    int primeiroZeroInteiro = -1;
    int marcadoresDecimais = 0;
    for (qsizetype i = inicio; i < fim; ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('.') && !decimal) {
            decimal = true;
        } else if (c == QLatin1Char(',') && !decimal) {
            p->agrupa = true;
        } else if (ehMarcador(c)) {
            if (!decimal) {
                if (c == QLatin1Char('0') && primeiroZeroInteiro < 0)
                    primeiroZeroInteiro = marcadoresInteiros;
                ++marcadoresInteiros;
            } else {
                ++marcadoresDecimais;
                // The last '0' sets the minimum, so "0.00#" gives a minimum of 2 and a maximum of
                // 3.
                if (c == QLatin1Char('0'))
                    p->minDecimais = marcadoresDecimais;
            }
        }
    }
    // Every marker from the first '0' on is a required digit: "#,##0" has 4 markers with the '0'
    // at index 3, so 1; "000000" gives 6.
    p->minInteiros = primeiroZeroInteiro < 0 ? 0 : marcadoresInteiros - primeiroZeroInteiro;
    p->maxDecimais = marcadoresDecimais;
    return true;
}

QString agrupaMilhar(const QString& digitos)
{
    QString resultado;
    resultado.reserve(digitos.size() + digitos.size() / 3);
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        // Counts the digits still to come, so groups align from the right: "1234567" gets a
        // separator before index 1 and index 4, giving "1.234.567".
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            resultado.append(kSeparadorMilhar);
        resultado.append(digitos.at(i));
    }
    return resultado;
}

} // namespace

void AplicaFormatosProcesso()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

QString FormataNumero(double valor, const QString& padrao)
{
    RegrasPadrao p;
    // A pattern without '0' or '#' comes back unchanged and the value is not shown.
    if (!interpreta(padrao, &p))
        return padrao;
    if (!std::isfinite(valor))
        return uUtil::NumeroTexto(valor, 0);

    // The value is rounded once, at the maximum number of places; later steps only edit text. The
    // sign is taken off first so that padding and grouping see digits alone.
    QString fixo = uUtil::NumeroTexto(valor, p.maxDecimais);
    const bool negativo = fixo.startsWith(QLatin1Char('-'));
    if (negativo)
        fixo.remove(0, 1);
    const qsizetype ponto = fixo.indexOf(QLatin1Char('.'));
    QString inteiros = ponto < 0 ? fixo : fixo.left(ponto);
    QString decimais = ponto < 0 ? QString() : fixo.mid(ponto + 1);

    // With "#,##0.###", 12.5 has the decimals "500", which shrink to "5"; a whole number loses
    // them all and then gets no comma.
    while (decimais.size() > p.minDecimais && decimais.endsWith(QLatin1Char('0')))
        decimais.chop(1);
    // With no required integer digit, 0.5 under "#.##" becomes ",5".
    if (inteiros == QLatin1String("0") && p.minInteiros == 0)
        inteiros.clear();
    // Padding comes before grouping so that added zeros are grouped too: 7 under "0,000" gives
    // "0.007".
    if (inteiros.size() < p.minInteiros)
        inteiros.prepend(QString(p.minInteiros - inteiros.size(), QLatin1Char('0')));
    if (p.agrupa)
        inteiros = agrupaMilhar(inteiros);

    QString resultado;
    // The sign goes before the prefix: -5 under "R$ ###,##0.00" gives "-R$ 5,00".
    if (negativo)
        resultado.append(QLatin1Char('-'));
    resultado += p.prefixo + inteiros;
    if (!decimais.isEmpty())
        resultado += kSeparadorDecimal + decimais;
    resultado += p.sufixo;
    return resultado;
}

QString FormataNumero(double valor, const char* padrao)
{
    return FormataNumero(valor, QString::fromUtf8(padrao));
}

QString FormataQuantidade(double quantidade)
{
    // Exact comparison is sound here because 0.5 and 0.25 have exact binary representations.
    if (quantidade == 0.5)
        return QString(kMeio);
    if (quantidade == 0.25)
        return QString(kQuarto);
    return FormataNumero(quantidade, QString::fromLatin1(Padrao::Quantidade));
}

bool LeQuantidade(const QString& text, double* valor)
{
    const QString t = uUtil::Trim(text);
    if (t == QString(kMeio)) {
        *valor = 0.5;
        return true;
    }
    if (t == QString(kQuarto)) {
        *valor = 0.25;
        return true;
    }

    QString corpo = t;
    const bool negativo = corpo.startsWith(QLatin1Char('-'));
    if (negativo)
        corpo.remove(0, 1);
    if (corpo.count(QLatin1Char(',')) > 1)
        return false;
    const qsizetype virgula = corpo.indexOf(QLatin1Char(','));
    QString inteiros = virgula < 0 ? corpo : corpo.left(virgula);
    const QString decimais = virgula < 0 ? QString() : corpo.mid(virgula + 1);

    if (inteiros.contains(QLatin1Char('.'))) {
        // "1.234.567": the first group has 1 to 3 digits, every other group exactly 3.
        const QStringList grupos = inteiros.split(QLatin1Char('.'));
        if (grupos.first().isEmpty() || grupos.first().size() > 3)
            return false;
        for (qsizetype i = 1; i < grupos.size(); ++i) {
            if (grupos.at(i).size() != 3)
                return false;
        }
        inteiros = grupos.join(QString());
    }
    // One side of the comma may be empty (",5" is 0.5 and "5," is 5), but not both. A full stop
    // after the comma is refused here, since only the integer part had its stops removed.
    if (!soDigitos(inteiros) || !soDigitos(decimais) || (inteiros.isEmpty() && decimais.isEmpty()))
        return false;

    bool ok = false;
    const double lido = QString((inteiros.isEmpty() ? QStringLiteral("0") : inteiros) + QLatin1Char('.')
        + (decimais.isEmpty() ? QStringLiteral("0") : decimais))
                            .toDouble(&ok);
    if (!ok || !std::isfinite(lido))
        return false;
    *valor = negativo ? -lido : lido;
    return true;
}

QString NumeroPadrao(double valor)
{
    if (!std::isfinite(valor))
        return uUtil::NumeroTexto(valor, 0);
    // Adding 0.0 turns negative zero into plain zero, so "-0" is never shown. From 1e15 up, the
    // 'g' format switches to an exponent.
    QString texto = QString::number(valor + 0.0, 'g', 15);
    texto.replace(QLatin1Char('.'), kSeparadorDecimal);
    return texto;
}

QString FormataData(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

QString DataSQL(const QDate& data)
{
    // Year first and zero-padded, so comparing these texts as strings follows date order for
    // four-digit years.
    return data.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DataFB(const QDate& data)
{
    return data.toString(QStringLiteral("dd.MM.yyyy"));
}

QString DataMesDiaAno(const QDate& data)
{
    return data.toString(QStringLiteral("MM/dd/yyyy"));
}

bool LeData(const QString& text, QDate* data)
{
    static const QRegularExpression formato(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch m = formato.match(uUtil::Trim(text));
    if (!m.hasMatch())
        return false;
    // The pattern checks only the shape; QDate rejects days that do not exist, such as 31/02/2024.
    const QDate lida(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!lida.isValid())
        return false;
    *data = lida;
    return true;
}

} // namespace vendas
