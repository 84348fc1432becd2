// Device identity, application version and the technician code.

#include "store/Dispositivo.h"

#include "common/Clock.h"
#include "store/CodigoTecnico.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace vendas;

namespace {

// Checks the texts a device reports about itself and the six-digit code that depends on the hour
// and a secret. The folder and version rules are table-driven: a case struct feeds a parameterized
// fixture, and its nome becomes the test's name. The code tests share a fixture that holds the
// secret and resets the clock, since some of them pin the time with Clock::setFixed. The last test
// runs the command-line tool as a separate process, which a clock pinned here cannot reach, so it
// works with the real time.
struct CasoPasta {
    const char* nome;
    QString pasta;
    bool marcador;
    QString esperado;
};

class PastaSistemaTest : public ::testing::TestWithParam<CasoPasta> { };

TEST_P(PastaSistemaTest, ProfileFolderIsReducedOnlyWithTheMarker)
{
    EXPECT_EQ(Dispositivo::ReduzPastaSistema(GetParam().pasta, GetParam().marcador), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, PastaSistemaTest,
    ::testing::Values(CasoPasta { "users_path_with_marker_keeps_drive_and_rest", "C:\\Users\\ana\\Windows",
                          true, "C:\\Windows" },
        CasoPasta { "lower_case_users_counts_too", "D:\\users\\ana\\x\\Windows", true, "D:\\x\\Windows" },
        CasoPasta { "users_path_without_marker_is_unchanged", "C:\\Users\\ana\\Windows", false,
            "C:\\Users\\ana\\Windows" },
        CasoPasta { "plain_windows_folder_is_unchanged", "C:\\WINDOWS", true, "C:\\WINDOWS" },
        CasoPasta { "too_few_backslashes_is_unchanged", "C:\\Users\\x", true, "C:\\Users\\x" }),
    [](const auto& i) { return std::string(i.param.nome); });

struct CasoVersao {
    const char* nome;
    QString texto;
    QString esperado;
};

class VersaoTest : public ::testing::TestWithParam<CasoVersao> { };

TEST_P(VersaoTest, VersionHasFourParts)
{
    EXPECT_EQ(Dispositivo::FormataVersao(GetParam().texto), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(Casos, VersaoTest,
    ::testing::Values(CasoVersao { "three_parts_get_a_zero_build", "0.1.0", "0.1.0.0" },
        CasoVersao { "four_parts_are_kept", "2.3.4.5", "2.3.4.5" },
        CasoVersao { "empty_gives_the_fallback", "", "1.0.0.0" },
        CasoVersao { "garbage_gives_the_fallback", "v1.x", "1.0.0.0" },
        CasoVersao { "five_parts_give_the_fallback", "1.2.3.4.5", "1.0.0.0" }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(DispositivoTest, DescriptionIsJoinedAndCutToFiftyCharacters)
{
    // ç is one QChar but two bytes in UTF-8, so this tells a cut by characters from a cut by
    // bytes. The prefix "ACME - Placa X - " takes 17 of the 50 characters, which leaves room for
    // 33 of the 60.
    const QString longo(60, u'ç');
    const auto d = Dispositivo::MontaDescricao("ACME", "Placa X", longo, "debian", "linux", "12.0", "pt-BR");
    EXPECT_EQ(d.Dispositivo.size(), 50);
    EXPECT_TRUE(d.Dispositivo.startsWith("ACME - Placa X - ç"));
    EXPECT_EQ(d.SistemaOperacional, "debian linux 12.0 PT-BR");
    // section from index 1 skips the first line, so only the system and language lines are
    // compared.
    EXPECT_EQ(Dispositivo::TextoDetalhes(d).section(u'\n', 1), "Sistema: debian linux 12.0\nIdioma: PT-BR");
}

TEST(DispositivoTest, IdentifierIsEightHexDigitsAndStable)
{
    const QString id = Dispositivo::Identificador();
    EXPECT_EQ(id.size(), 8);
    EXPECT_EQ(id, id.toUpper());
    bool ok = false;
    // Eight hex digits fit exactly in 32 bits, so toUInt can fail here only on a character that is
    // not hexadecimal.
    id.toUInt(&ok, 16);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Dispositivo::Identificador(), id);
    EXPECT_EQ(Dispositivo::SerialHex(0), "00000000");
    EXPECT_EQ(Dispositivo::SerialHex(0xA1B2C3D4u), "A1B2C3D4");
}

class CodigoTecnicoTest : public ::testing::Test {
protected:
    // The pinned time belongs to Clock, not to the fixture; without the reset it would leak into
    // the tests that follow.
    void TearDown() override { Clock::reset(); }
    // The same text as segredo_tecnico in the ini file of the tool's test, so both sides must
    // compute the same code.
    const QString segredo = QStringLiteral("segredo-de-teste");
};

TEST_F(CodigoTecnicoTest, CodeIsSixDigitsFixedWithinTheHourAndChangesAcrossHours)
{
    const QDateTime h10(QDate(2024, 3, 5), QTime(10, 0, 0), QTimeZone::utc());
    const QString c = CodigoTecnico::Calcula(h10, segredo);
    ASSERT_EQ(c.size(), 6);
    for (QChar ch : c)
        EXPECT_TRUE(ch.isDigit());
    // 59 * 60 + 59 is 3599 seconds, which gives 10:59:59, the last second of the same hour.
    EXPECT_EQ(CodigoTecnico::Calcula(h10.addSecs(59 * 60 + 59), segredo), c);
    QSet<QString> dia;
    for (int h = 0; h < 24; ++h)
        dia.insert(CodigoTecnico::Calcula(h10.addSecs(h * 3600), segredo));
    // The set drops repeated codes. Two hours may share six digits by chance, so one coincidence
    // among the 24 is tolerated.
    EXPECT_GE(dia.size(), 23) << "each hour of a day has its own code";
    EXPECT_NE(CodigoTecnico::Calcula(h10, QStringLiteral("outro")), c) << "the secret changes the code";
}

TEST_F(CodigoTecnicoTest, SameInstantInAnotherTimeZoneGivesTheSameCode)
{
    const QDateTime utc(QDate(2024, 3, 5), QTime(13, 30), QTimeZone::utc());
    const QDateTime manaus = utc.toTimeZone(QTimeZone("America/Manaus"));
    // Manaus is four hours behind UTC, so 13:30 becomes 09:30. If the hours were equal, the
    // comparison below would prove nothing.
    ASSERT_NE(manaus.time().hour(), utc.time().hour());
    EXPECT_EQ(CodigoTecnico::Calcula(manaus, segredo), CodigoTecnico::Calcula(utc, segredo));
}

TEST_F(CodigoTecnicoTest, EmptySecretAcceptsNoCode)
{
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    EXPECT_TRUE(CodigoTecnico::Calcula(Clock::now(), QString()).isEmpty());
    // The code for an empty secret is itself empty, so a bare comparison would accept an empty
    // typed code.
    EXPECT_FALSE(CodigoTecnico::Confere(QString(), QString()));
    EXPECT_FALSE(CodigoTecnico::Confere(QStringLiteral("000000"), QString()));
}

struct CasoConfere {
    const char* nome;
    int ajuste; // -1 drops the last digit, +1 appends one, 0 keeps it, 2 swaps it for a wrong one
    bool aceito;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from CodigoTecnicoTest.
class ConfereTest : public CodigoTecnicoTest, public ::testing::WithParamInterface<CasoConfere> { };

TEST_P(ConfereTest, OnlyTheExactSixCharacterCodeIsAccepted)
{
    // Pinned so that DoMomento and Confere see the same hour even if the real one turns between
    // the two calls.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 15)));
    QString c = CodigoTecnico::DoMomento(segredo);
    switch (GetParam().ajuste) {
    case -1:
        c.chop(1);
        break;
    case 1:
        c += u'0';
        break;
    case 2:
        // The modulo keeps the character a digit and still different: 4 becomes 5, and 9 becomes
        // 0.
        c[5] = QChar(u'0' + (c[5].digitValue() + 1) % 10);
        break;
    default:
        break;
    }
    EXPECT_EQ(CodigoTecnico::Confere(c, segredo), GetParam().aceito);
}

INSTANTIATE_TEST_SUITE_P(Casos, ConfereTest,
    ::testing::Values(CasoConfere { "code_of_the_moment_is_accepted", 0, true },
        CasoConfere { "five_characters_are_refused", -1, false },
        CasoConfere { "seven_characters_are_refused", 1, false },
        CasoConfere { "wrong_six_characters_are_refused", 2, false }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(CodigoTecnicoTest, SupportToolPrintsTheCodeOfTheMoment)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("vendas.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[banco]\nfrase_senha=DemoTalvora#14\n[suporte]\nsegredo_tecnico=segredo-de-teste\n");
    f.close();

    // The code is taken before and after the run because the hour may turn while the tool works;
    // either one is then a right answer.
    const QString antes = CodigoTecnico::DoMomento(segredo);
    QProcess p;
    p.start(QStringLiteral(VENDAS_DB_TOOL),
        { QStringLiteral("--settings"), ini, QStringLiteral("codigo-tecnico") });
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString depois = CodigoTecnico::DoMomento(segredo);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString saida = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(saida == antes || saida == depois) << saida.toStdString();

    // Without a secret the tool says so and prints no code.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("[banco]\nfrase_senha=DemoTalvora#14\n");
    f.close();
    // The first run's output was already read out above, so the emptiness check below concerns
    // this run alone.
    p.start(QStringLiteral(VENDAS_DB_TOOL),
        { QStringLiteral("--settings"), ini, QStringLiteral("codigo-tecnico") });
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

} // namespace
