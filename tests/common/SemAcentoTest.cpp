// The folded form the name searches compare: accents and case of Latin letters away, everything
// else kept; the same result from the UTF-16 and the UTF-8 forms.

#include "common/SemAcento.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <string>

using namespace vendas;

namespace {

// Each row gives a text and its folded form, and the parameterised test folds it twice: once as a
// QString and once as UTF-8 bytes through a buffer the caller supplies. Both results must equal
// the same expected text, which keeps the two routes in step. The plain tests go straight to the
// byte level, with the ASCII check and with malformed UTF-8 that no QString could produce.
struct CasoDobra {
    const char* nome;
    QString entrada;
    QString esperado;
};

class DobraTeste : public ::testing::TestWithParam<CasoDobra> { };

TEST_P(DobraTeste, Utf16EUtf8DaoOMesmo)
{
    const CasoDobra& c = GetParam();
    EXPECT_EQ(SemAcento::Dobra(c.entrada), c.esperado);

    const QByteArray utf8 = c.entrada.toUtf8();
    // The buffer is exactly as long as the input, so folding must never need more bytes than it
    // reads. The first row goes in as 25 bytes and comes out as 13; the returned length cuts off
    // the unused tail.
    std::string saida(size_t(utf8.size()), '\0');
    saida.resize(SemAcento::DobraUtf8(utf8.constData(), size_t(utf8.size()), saida.data()));
    EXPECT_EQ(QString::fromStdString(saida), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(SemAcento, DobraTeste,
    ::testing::Values(CasoDobra { "a_com_til_agudo_grave_circunflexo_trema_anel__A",
                          QStringLiteral("ãáàâäå ÃÁÀÂÄÅ"), QStringLiteral("AAAAAA AAAAAA") },
        CasoDobra { "cedilha__C", QStringLiteral("çÇ"), QStringLiteral("CC") },
        CasoDobra { "e_i_o_u__sem_acento", QStringLiteral("éêèë íîìï óôõòö úüùû ÉÊÍÓÔÕÚÜ"),
            QStringLiteral("EEEE IIII OOOOO UUUU EEIOOOUU") },
        CasoDobra { "n_e_y__sem_acento", QStringLiteral("ñÑýÝÿ"), QStringLiteral("NNYYY") },
        CasoDobra {
            "minusculas_ascii__maiusculas", QStringLiteral("Algodão Ação"), QStringLiteral("ALGODAO ACAO") },
        CasoDobra {
            "letras_latinas_sem_acento__so_a_caixa", QStringLiteral("æÆðøØþß"), QStringLiteral("ÆÆÐØØÞß") },
        CasoDobra { "curingas_aspas_digitos__mantidos", QStringLiteral("100% d'_\"x\""),
            QStringLiteral("100% D'_\"X\"") },
        CasoDobra { "letra_mais_marca_combinante__letra",
            QStringLiteral("ALGODA\u0303O C\u0327A\u0301 e\u0302\u0308"), QStringLiteral("ALGODAO CA E") },
        CasoDobra { "outras_marcas_e_outros_alfabetos__mantidos", QStringLiteral("a\u0304 Łł € ×÷ Ωω"),
            QStringLiteral("A\u0304 Łł € ×÷ Ωω") },
        CasoDobra { "vazio__vazio", QString(), QString() }),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(SemAcento, SoAsciiQuandoNadaPassaDe127)
{
    EXPECT_TRUE(SemAcento::SoAscii("CAMISA 100% d'agua", 18));
    // Eight bytes, not seven letters: the Ã takes two, both above 127.
    EXPECT_FALSE(SemAcento::SoAscii("ALGOD\xC3\x83O", 8));
    EXPECT_TRUE(SemAcento::SoAscii("", 0));
}

TEST(SemAcento, Utf8MalFormadoECopiado)
{
    // A lone lead byte, a lone continuation byte and a lead byte at the very end.
    const std::string entrada = std::string("a\xC3") + "b" + "\x83" + "\xC3";
    std::string saida(entrada.size(), '\0');
    saida.resize(SemAcento::DobraUtf8(entrada.data(), entrada.size(), saida.data()));
    // The literal is split before B because B is a hex digit and would otherwise be read as part
    // of the \x escape.
    EXPECT_EQ(saida, std::string("A\xC3") + "B" + "\x83" + "\xC3");
}

} // namespace
