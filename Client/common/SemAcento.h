#pragma once
// The form in which the name searches compare text: Latin letters without their accents and in
// upper case, so that "algodao", "ALGODÃO" and "Algodão" are the same word to a search.
//
// Folded: the letters of Latin-1 with grave, acute, circumflex, tilde, diaeresis, ring or cedilla
// (À Á Â Ã Ä Å Ç È É Ê Ë Ì Í Î Ï Ñ Ò Ó Ô Õ Ö Ù Ú Û Ü Ý, their small forms and ÿ) become the
// plain capital letter; a-z become A-Z; the other small letters of Latin-1 (æ ð ø þ) become
// their capitals; the combining grave, acute, circumflex, tilde, diaeresis and cedilla (a letter
// written as base + mark) are dropped. Every other character stays as it is, so the LIKE
// wildcards "%" and "_" keep their meaning in a folded pattern.
//
// The name indexes (order/BuscaNome.h) fold with SQLite's own rule, which joins at least
// the letters joined here; that is what lets them list every name this folding matches.

#include <QString>
#include <cstddef>

namespace vendas::SemAcento {

// The folded text.
QString Dobra(const QString& texto);

// The same folding over UTF-8 bytes: writes the folded form of texto[0..n) to saida, which must
// have room for n bytes (the folded form is never longer), and returns its length in bytes.
// Bytes that are not well-formed UTF-8 are copied as they are.
std::size_t DobraUtf8(const char* texto, std::size_t n, char* saida);

// True when the UTF-8 text has no byte above 127 (nothing to fold beyond ASCII case).
bool SoAscii(const char* texto, std::size_t n);

} // namespace vendas::SemAcento
