// Digests kept for the offline login.

#include "common/uCriptografia.h"

#include <gtest/gtest.h>

using namespace vendas;

namespace {

// Checks the MD5 text digest against known values and the comparison of two digests. Each CasoMD5
// gives a text and its expected lowercase hex, and its nome becomes the test name, so it may hold
// only letters, digits and underscores.
struct CasoMD5 {
    const char* nome;
    QString texto;
    const char* digest;
};

class MD5Test : public ::testing::TestWithParam<CasoMD5> { };

TEST_P(MD5Test, DigestIsHexOfUtf8Text)
{
    // Converted to std::string so that the comparison with the char pointer is by content, not by
    // address.
    EXPECT_EQ(uCriptografia::MD5(GetParam().texto).toStdString(), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(Casos, MD5Test,
    ::testing::Values(
        CasoMD5 { "empty_text_gives_the_known_empty_digest", QString(), "d41d8cd98f00b204e9800998ecf8427e" },
        CasoMD5 {
            "ascii_text_gives_the_rfc_digest", QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72" },
        // "ção" in UTF-8 is 63 c3 a7 c3 a3 6f; Latin-1 would give another digest.
        CasoMD5 {
            "accented_text_is_digested_as_utf8", QStringLiteral("ção"), "28452896dc8896b5ec91899a8f0c4143" }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(DigestIgualTest, CaseOfHexDigitsIsIgnoredButEmptyNeverMatches)
{
    const QString d = uCriptografia::MD5(QStringLiteral("senha"));
    EXPECT_TRUE(uCriptografia::DigestIgual(d.toUpper(), d));
    // Two empty digests are equal as strings yet must be refused, so a digest that was never
    // stored matches nothing.
    EXPECT_FALSE(uCriptografia::DigestIgual(QString(), QString()));
    // Only the hex digits ignore case; the text itself does not, so "Senha" and "senha" differ.
    EXPECT_FALSE(uCriptografia::DigestIgual(uCriptografia::MD5(QStringLiteral("Senha")), d));
}

} // namespace
