#pragma once
// Input shaping and validation for document, date, number and phone boxes. Pure text functions:
// the screens call them from their typing and leave handlers and put the result back in the box.

#include <QString>

namespace vendas {

// Input masks used by the screens.
inline constexpr const char* kMascaraCPF = "999.999.999-99";
inline constexpr const char* kMascaraCNPJ = "99.999.999/9999-99";
inline constexpr const char* kMascaraCEP = "99999-999";
inline constexpr const char* kMascaraData = "99/99/9999";

// Shapes `edt` by `mask`, where '9' is a digit position and any other character is a literal
// that belongs at that position. Called after every keystroke, so it repairs a text one typing
// step at a time: a wrong character is removed, a missing literal is inserted before a digit,
// and whatever goes past the mask is dropped. Spaces and control characters at both ends of the
// result are removed. An empty text gives an empty text.
QString Mascara(const QString& edt, const QString& mask);

// Validates a CPF (11 digits) or CNPJ (14 digits). When the digit count is right, `numcpf` is
// rewritten in its punctuated form even if the check digits are wrong. An empty text is valid;
// a text with a space anywhere is invalid. The check digits are read from the last two
// characters as typed: a text ending in anything other than the two check digits is invalid.
bool ValidaCNPJ_CPF(QString& numcpf);

// Filters a numeric box's text: digits kept; with casasDecimais > 0 the first ',' or '.' becomes
// the decimal comma and at most casasDecimais digits follow it; every other character is dropped.
// "1.234,5678" with 3 places gives "1,234".
QString FiltraNumero(const QString& text, int casasDecimais);

// Phone box text on leaving it: the digits, less one leading '0', as "(11)3456-7890" (10 digits)
// or "(11)98765-4321" (11 digits); any other count returns the text unchanged.
QString FormataTelefone(const QString& text);

} // namespace vendas
