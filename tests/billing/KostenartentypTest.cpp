/*
 * Checks the four-character kind text of a cost type: one position per kind from the left
 * (diagnosis, therapy, appointment, patient), each '1' where the mask has that kind and the given
 * unset character elsewhere, and toggling one position of such a text.
 */
#include "billing/Kostenartentyp.h"

#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

struct TTypCase
{
    const char *Name;
    int Mask;
    QChar Unset;
    const char *Text;
};

void PrintTo(const TTypCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class KostenartTypTextTest : public ::testing::TestWithParam<TTypCase>
{
};

TEST_P(KostenartTypTextTest, WritesOneCharacterPerKindFromTheLeft)
{
    EXPECT_EQ(KostenartTypText(GetParam().Mask, GetParam().Unset), QString::fromLatin1(GetParam().Text));
}

// With '_' as the unset character only the kinds that are set are fixed, so the same function also
// builds a pattern.
INSTANTIATE_TEST_SUITE_P(Masks, KostenartTypTextTest,
                         ::testing::Values(TTypCase{"None", 0, QLatin1Char('0'), "0000"},
                                           TTypCase{"Diagnosis", abDiagnose, QLatin1Char('0'), "1000"},
                                           TTypCase{"TherapyAndPatient", abTherapie | abPatient, QLatin1Char('0'), "0101"},
                                           TTypCase{"AppointmentPattern", abTermin, QLatin1Char('_'), "__1_"},
                                           TTypCase{"NoContextPattern", 0, QLatin1Char('_'), "____"}),
                         KeloTest::PrintedName());

TEST(KostenartTypUmgeschaltet, TogglesOnlyTheKindAndBackAgain)
{
    EXPECT_EQ(KostenartTypUmgeschaltet(QStringLiteral("1000"), abTherapie), QStringLiteral("1100"));
    EXPECT_EQ(KostenartTypUmgeschaltet(QStringLiteral("1100"), abTherapie), QStringLiteral("1000"));
    // An empty text counts as all '0', so toggling the patient kind gives '0001'.
    EXPECT_EQ(KostenartTypUmgeschaltet(QString(), abPatient), QStringLiteral("0001"));
}

} // namespace
