/*
 * Turns a text into an authenticated, encrypted string and back, using OpenSSL. Both directions
 * first get a pair of keys from the pass phrase through DerivaChaves, which remembers earlier
 * results. Enciphering runs Aes, then Mac over everything before it, then base64; deciphering
 * undoes this in reverse and checks the MAC before it touches the cipher text. Failures are
 * reported by an empty string or by false, and no exception is thrown by this code itself.
 */
#include "remote/CifraCredencial.h"

#include "common/Memo.h"

#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace vendas {

namespace {

// Sizes in bytes. Changing one changes the stored form, and values made before would no longer be
// read.
constexpr int TamIv = 16;
constexpr int TamMac = 32;
constexpr int TamChave = 32;

struct Chaves {
    QByteArray aes;
    QByteArray mac;
};

// Derived keys per pass phrase, kept for the life of the process (the derivation is slow on
// purpose; the phrases in use are few).
bool DerivaChaves(const QString& fraseSenha, Chaves* out)
{
    static Memo<QByteArray, Chaves> feitas(16); // a handful of phrases at most
    const QByteArray frase = fraseSenha.toUtf8();
    if (feitas.Busca(frase, out))
        return true;
    unsigned char bytes[2 * TamChave];
    // sizeof(cifra::Sal) counts the closing zero of the literal, so one is taken off to use only
    // its characters.
    if (PKCS5_PBKDF2_HMAC(frase.constData(), int(frase.size()),
            reinterpret_cast<const unsigned char*>(cifra::Sal), int(sizeof(cifra::Sal) - 1), cifra::Iteracoes,
            EVP_sha256(), int(sizeof(bytes)), bytes)
        != 1)
        return false;
    Chaves c { QByteArray(reinterpret_cast<const char*>(bytes), TamChave),
        QByteArray(reinterpret_cast<const char*>(bytes) + TamChave, TamChave) };
    // Wipes the stack copy of the keys. OPENSSL_cleanse is used because a plain memset on a buffer
    // about to go out of scope may be optimised away.
    OPENSSL_cleanse(bytes, sizeof(bytes));
    // Only a successful derivation is kept; a failed one is tried again at the next call.
    feitas.Guarda(frase, c);
    *out = c;
    return true;
}

// HMAC-SHA256 of the data. Failure gives an empty array, so callers must compare the length with
// TamMac before using the result.
QByteArray Mac(const QByteArray& chave, const QByteArray& dados)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int tam = 0;
    if (!HMAC(EVP_sha256(), chave.constData(), int(chave.size()),
            reinterpret_cast<const unsigned char*>(dados.constData()), size_t(dados.size()), mac, &tam))
        return {};
    return QByteArray(reinterpret_cast<const char*>(mac), int(tam));
}

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// AES-256-CBC with PKCS#7 padding, one direction; empty optional on failure.
bool Aes(
    bool cifrar, const QByteArray& chave, const QByteArray& iv, const QByteArray& entrada, QByteArray* saida)
{
    Contexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
               reinterpret_cast<const unsigned char*>(chave.constData()),
               reinterpret_cast<const unsigned char*>(iv.constData()), cifrar ? 1 : 0)
            != 1)
        return false;
    // Room for the padding: PKCS#7 adds 1 to 16 bytes, so 3 bytes become 16 and 16 become 32. The
    // extra 32 bytes cover this in both directions.
    QByteArray out(entrada.size() + 32, Qt::Uninitialized);
    int n1 = 0;
    int n2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // Update writes n1 bytes and Final continues right after them. When deciphering, Final also
    // checks the padding and fails if it is malformed.
    if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(entrada.constData()),
            int(entrada.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1)
        return false;
    out.truncate(n1 + n2);
    *saida = out;
    return true;
}

// Lets callers pass a null pointer when they do not want the value.
void Define(QString* destino, const QString& valor)
{
    if (destino)
        *destino = valor;
}

} // namespace

QString criptografaComIv(const QString& texto, const QString& fraseSenha, const QByteArray& iv)
{
    Chaves chaves;
    // The cheap checks come first, so a bad IV or an empty phrase never costs a key derivation.
    if (fraseSenha.isEmpty() || iv.size() != TamIv || !DerivaChaves(fraseSenha, &chaves))
        return {};
    QByteArray cifrado;
    if (!Aes(true, chaves.aes, iv, texto.toUtf8(), &cifrado))
        return {};
    QByteArray corpo;
    corpo.reserve(1 + TamIv + cifrado.size() + TamMac);
    corpo.append(char(cifra::Versao)).append(iv).append(cifrado);
    const QByteArray mac = Mac(chaves.mac, corpo);
    if (mac.size() != TamMac)
        return {};
    corpo.append(mac);
    // The text "abc" gives 1 + 16 + 16 + 32 = 65 bytes, which is 88 base64 characters; every "/"
    // among them then grows to four.
    return QString::fromLatin1(corpo.toBase64()).replace(QLatin1Char('/'), QLatin1String("!>>!"));
}

QString criptografa(const QString& texto, const QString& fraseSenha)
{
    QByteArray iv(TamIv, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), TamIv) != 1)
        return {};
    return criptografaComIv(texto, fraseSenha, iv);
}

bool descriptografa(const QString& cifrado, const QString& fraseSenha, QString* texto, QString* erro)
{
    const QString invalido = QStringLiteral("Valor cifrado inválido.");
    if (fraseSenha.isEmpty()) {
        Define(erro, QStringLiteral("Frase-senha da cifra não configurada."));
        return false;
    }
    QString b64 = cifrado;
    // Undone before the alphabet check, which would refuse "!" and ">".
    b64.replace(QLatin1String("!>>!"), QLatin1String("/")).replace(QLatin1String("!>>="), QLatin1String("/"));
    // Strict base64: only the standard alphabet and final padding.
    for (const QChar c : b64) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
            || u == '/' || u == '=';
        if (!ok) {
            Define(erro, invalido);
            return false;
        }
    }
    const auto decod
        = QByteArray::fromBase64Encoding(b64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Bound before the test, but its bytes are read only after !decod and the size have been
    // checked. The smallest accepted body is 65 bytes, with a single cipher block.
    const QByteArray& corpo = *decod;
    // Version, IV, at least one cipher block, MAC; the cipher text is whole blocks.
    if (!decod || corpo.size() < 1 + TamIv + 16 + TamMac || (corpo.size() - 1 - TamIv - TamMac) % 16 != 0
        || uchar(corpo.at(0)) != cifra::Versao) {
        Define(erro, invalido);
        return false;
    }
    Chaves chaves;
    if (!DerivaChaves(fraseSenha, &chaves)) {
        Define(erro, invalido);
        return false;
    }
    // Everything except the final MAC, the same bytes that were authenticated when enciphering.
    const QByteArray semMac = corpo.left(corpo.size() - TamMac);
    const QByteArray mac = Mac(chaves.mac, semMac);
    // CRYPTO_memcmp takes the same time wherever the first difference lies, unlike memcmp, so
    // timing does not tell how much of the MAC matched.
    if (mac.size() != TamMac
        || CRYPTO_memcmp(mac.constData(), corpo.constData() + semMac.size(), TamMac) != 0) {
        Define(erro, QStringLiteral("Valor cifrado danificado ou cifrado com outra frase-senha."));
        return false;
    }
    QByteArray claro;
    if (!Aes(false, chaves.aes, corpo.mid(1, TamIv), semMac.mid(1 + TamIv), &claro)) {
        Define(erro, invalido);
        return false;
    }
    // fromUtf8 does not fail on malformed bytes but substitutes replacement characters; encoding
    // again and comparing reveals them.
    const QString resultado = QString::fromUtf8(claro);
    if (resultado.toUtf8() != claro) { // not UTF-8: made by something else
        Define(erro, invalido);
        return false;
    }
    // Written only after every check has passed, so on failure the caller's text is unchanged.
    if (texto)
        *texto = resultado;
    Define(erro, QString());
    return true;
}

} // namespace vendas
