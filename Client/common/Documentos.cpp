/*
 * Shapes typed text for input boxes and checks document numbers, keeping no state between calls.
 * Mascara() repairs a text against a mask in one left-to-right pass. ValidaCNPJ_CPF() runs it over
 * the bare digits to punctuate them, then recomputes both check digits with digitoVerificador()
 * and compares them with what was typed. FiltraNumero() and FormataTelefone() stand alone and work
 * from the digits of the text.
 */
#include "common/Documentos.h"

#include "common/uUtil.h"

namespace vendas {

namespace {

bool ehDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Modulo 11 check digit over `digitos`, weighted from the right 2, 3, ... up to `pesoMaximo`,
// then starting again at 2. A remainder of 0 or 1 gives '0'.
QChar digitoVerificador(const QString& digitos, int pesoMaximo)
{
    // For "111444777" with pesoMaximo 11 the weights 2 to 10 give a sum of 162; 162 % 11 is 8, so
    // the digit is '3'. With pesoMaximo 9 the weights start over after eight digits, which the
    // longer CNPJ base reaches.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += (digitos.at(i).unicode() - '0') * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    const int digito = resto < 2 ? 0 : 11 - resto;
    return QChar(static_cast<char16_t>('0' + digito));
}

} // namespace

QString Mascara(const QString& edt, const QString& mask)
{
    if (edt.isEmpty())
        return {};

    QString texto = edt;
    // The padding lets the pass reach every mask position while inserted literals push digits to
    // the right. "11144477735" under kMascaraCPF has 11 characters, yet its '-' goes in at index
    // 11; without the added spaces the loop would end before it.
    if (texto.size() < mask.size())
        texto.append(QString(mask.size() - texto.size(), QLatin1Char(' ')));

    // One pass over the positions the text had when it started. A deletion lets the next
    // character slide into position i, and that character is not looked at again in this pass;
    // the next keystroke's pass repairs it.
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const bool temMascara = i < mask.size();
        const bool temTexto = i < texto.size();
        const QChar m = temMascara ? mask.at(i) : QChar();
        const QChar c = temTexto ? texto.at(i) : QChar();
        const bool digito = temTexto && ehDigito(c);

        if (temMascara && m == QLatin1Char('9')) {
            if (!digito && temTexto)
                texto.remove(i, 1);
        } else if (temMascara && digito) {
            texto.insert(i, m);
        } else if (temTexto && (!temMascara || c != m)) {
            texto.remove(i, 1);
        }
    }
    return uUtil::Trim(texto);
}

bool ValidaCNPJ_CPF(QString& numcpf)
{
    if (numcpf.contains(QLatin1Char(' ')))
        return false;
    if (numcpf.isEmpty())
        return true;

    const QString digitos = uUtil::SoNumeros(numcpf);
    int pesoMaximo;
    qsizetype base;
    const char* mascara;
    if (digitos.size() == 11) {
        pesoMaximo = 11;
        base = 9;
        mascara = kMascaraCPF;
    } else if (digitos.size() == 14) {
        pesoMaximo = 9;
        base = 12;
        mascara = kMascaraCNPJ;
    } else {
        return false;
    }

    // Copied before the rewrite below, because the comparisons need the characters as typed.
    const QString original = numcpf;
    numcpf = Mascara(digitos, QLatin1String(mascara));

    const QString semVerificadores = digitos.left(base);
    const QChar primeiro = digitoVerificador(semVerificadores, pesoMaximo);
    if (primeiro != original.at(original.size() - 2))
        return false;
    // The second digit also covers the first: "111444777" plus '3' sums to 204, remainder 6, so
    // '5'.
    const QChar segundo = digitoVerificador(semVerificadores + primeiro, pesoMaximo);
    return segundo == original.at(original.size() - 1);
}

QString FiltraNumero(const QString& text, int casasDecimais)
{
    QString resultado;
    resultado.reserve(text.size());
    bool temSeparador = false;
    int decimais = 0;
    for (QChar c : text) {
        if (ehDigito(c)) {
            if (!temSeparador) {
                // Once the places are full, further digits are cut, not rounded: "1,999" with 2
                // places gives "1,99".
                resultado.append(c);
            } else if (decimais < casasDecimais) {
                resultado.append(c);
                ++decimais;
            }
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (casasDecimais > 0 && !temSeparador) {
                resultado.append(QLatin1Char(','));
                temSeparador = true;
            }
        }
    }
    return resultado;
}

QString FormataTelefone(const QString& text)
{
    QString digitos = uUtil::SoNumeros(text);
    // Dropped before counting: "01134567890" has 11 digits, but without its '0' it takes the
    // ten-digit form "(11)3456-7890".
    if (digitos.startsWith(QLatin1Char('0')))
        digitos.remove(0, 1);
    if (digitos.size() == 10)
        return QLatin1Char('(') + digitos.left(2) + QLatin1Char(')') + digitos.mid(2, 4) + QLatin1Char('-')
            + digitos.mid(6, 4);
    if (digitos.size() == 11)
        return QLatin1Char('(') + digitos.left(2) + QLatin1Char(')') + digitos.mid(2, 5) + QLatin1Char('-')
            + digitos.mid(7, 4);
    return text;
}

} // namespace vendas
