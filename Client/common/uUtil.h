#pragma once
// Text, number and date helpers shared by every part of the app. All functions are pure (no
// state, no locale lookups) and safe to call from any thread.

#include <QChar>
#include <QDate>
#include <QString>
#include <QVariant>

namespace vendas::uUtil {

// Removes spaces and control characters (code <= 32) at both ends.
QString Trim(const QString& text);

// Keeps only the characters '0'..'9'.
QString SoNumeros(const QString& text);

// Replaces * | \ : " < > ? / by '_' (turns a description into a folder name of a photo address).
QString TrocaCaracteresInvalidos(const QString& text);

// Prepends '0' until the text has `largura` characters; a longer text comes back unchanged.
QString ZerosEsquerda(const QString& text, int largura);

// The date as a quoted "mm/dd/yyyy" literal, e.g. '03/25/2024'; "null" for an invalid date.
QString DataSQLMesDiaAno(const QDate& data);

// Money and quantity rounding to `casas` decimal places (0..18), half away from zero.
// Decimal-aware: a value whose scaled fraction lies within a few units in the last place of
// one half counts as a tie, so 2.675 -> 2.68 and 1.005 -> 1.01 as written in decimal.
double RoundTo(double valor, int casas);

// The value rounded like RoundTo and scaled to a whole number of units of 10^-casas
// (2.675, 2 -> 268). False for a value that is not finite or too large to carry `casas` places.
// The entry of binary doubles into exact fixed-point arithmetic (common/Decimal.h).
bool EmUnidades(double valor, int casas, qint64* unidades);

// Same as RoundTo, but a tie goes to the even neighbour: 0.125 -> 0.12, 4.9995 -> 5.000 (3 places).
double RoundHalfEven(double valor, int casas);

// Fixed-point text with exactly `casas` decimals (0..18), '.' as decimal point, no grouping,
// '-' for negatives and never "-0.00". Rounded like RoundTo. Used for numbers in SQL and JSON.
// Non-finite values give "NAN", "INF" or "-INF" so they are rejected downstream, never hidden.
QString NumeroTexto(double valor, int casas);

// New GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case; empty if none can be made.
QString NovoGUID();

// Receipt column helpers; `largura` is clamped to 0..255 characters.
// First `largura` characters, trimmed, then `fill` appended up to `largura`.
QString AlinhaEsquerda(const QString& text, int largura, QChar fill = QLatin1Char(' '));
// First `largura` characters, trimmed, then `fill` prepended up to `largura`.
QString AlinhaDireita(const QString& text, int largura, QChar fill = QLatin1Char(' '));
// Whole text trimmed (never cut), then `fill` added right, left, right... up to `largura`.
QString Centraliza(const QString& text, int largura, QChar fill = QLatin1Char(' '));

// "1234.567" -> "1.234,567", "-1234567.5" -> "-1.234.567,5": integer part grouped by '.',
// then ',' and at most three characters of what follows the '.'.
QString FormataMilhar(const QString& text);

// One address line: "Rua A, 12 sala 3". Each argument may be null; a number of 0 or a blank
// complement is left out.
QString MontaEndereco(const QVariant& rua, const QVariant& numero, const QVariant& complemento);

// Shortens an error text that holds a vendor address ("http" and "talvora"): its first 10
// characters, "....", and the 10 characters before its last one. Other texts pass unchanged.
QString oculta_url(const QString& mensagem);

} // namespace vendas::uUtil
