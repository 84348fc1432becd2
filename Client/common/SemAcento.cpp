#include "common/SemAcento.h"

#include <array>

namespace vendas::SemAcento {

namespace {

// Folded form of U+00C0..U+00FF, by code point - 0xC0.
constexpr std::array<char16_t, 64> kLatin1 = {
    u'A', u'A', u'A', u'A', u'A', u'A', 0xC6, u'C', // À Á Â Ã Ä Å Æ Ç
    u'E', u'E', u'E', u'E', u'I', u'I', u'I', u'I', // È É Ê Ë Ì Í Î Ï
    0xD0, u'N', u'O', u'O', u'O', u'O', u'O', 0xD7, // Ð Ñ Ò Ó Ô Õ Ö ×
    0xD8, u'U', u'U', u'U', u'U', u'Y', 0xDE, 0xDF, // Ø Ù Ú Û Ü Ý Þ ß
    u'A', u'A', u'A', u'A', u'A', u'A', 0xC6, u'C', // à á â ã ä å æ ç
    u'E', u'E', u'E', u'E', u'I', u'I', u'I', u'I', // è é ê ë ì í î ï
    0xD0, u'N', u'O', u'O', u'O', u'O', u'O', 0xF7, // ð ñ ò ó ô õ ö ÷
    0xD8, u'U', u'U', u'U', u'U', u'Y', 0xDE, u'Y', // ø ù ú û ü ý þ ÿ
};

// Combining grave, acute, circumflex, tilde, diaeresis, cedilla.
bool MarcaRemovida(char16_t c)
{
    return (c >= 0x0300 && c <= 0x0303) || c == 0x0308 || c == 0x0327;
}

} // namespace

QString Dobra(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar ch : texto) {
        const char16_t c = ch.unicode();
        if (c >= u'a' && c <= u'z')
            r.append(QChar(char16_t(c - u'a' + u'A')));
        else if (c >= 0xC0 && c <= 0xFF)
            r.append(QChar(kLatin1[c - 0xC0]));
        else if (!MarcaRemovida(c))
            r.append(ch);
    }
    return r;
}

bool SoAscii(const char* texto, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(texto[i]) >= 0x80)
            return false;
    return true;
}

std::size_t DobraUtf8(const char* texto, std::size_t n, char* saida)
{
    const auto* s = reinterpret_cast<const unsigned char*>(texto);
    std::size_t o = 0;
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        if (b >= 'a' && b <= 'z') {
            saida[o++] = char(b - 'a' + 'A');
            ++i;
            continue;
        }
        // U+00C0..U+00FF is C3 80..C3 BF; U+0300..U+033F is CC 80..CC BF.
        if (i + 1 < n && (s[i + 1] & 0xC0) == 0x80 && (b == 0xC3 || b == 0xCC)) {
            const char16_t c = char16_t(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
            if (b == 0xCC) {
                if (!MarcaRemovida(c)) {
                    saida[o++] = char(b);
                    saida[o++] = char(s[i - 1]);
                }
                continue;
            }
            const char16_t f = kLatin1[c - 0xC0];
            if (f < 0x80) {
                saida[o++] = char(f);
            } else {
                saida[o++] = char(0xC0 | (f >> 6));
                saida[o++] = char(0x80 | (f & 0x3F));
            }
            continue;
        }
        saida[o++] = char(b);
        ++i;
    }
    return o;
}

} // namespace vendas::SemAcento
