/*
 * Tests invoice numbering, the print lock and cancellation against the practice data that
 * RechnungenFixture provides. The number tests store invoices with the fixture's Rechnung helper
 * and then ask FreieNummer or NummerVergeben. The lock tests mark invoices printed with
 * GedrucktVermerken and switch the lock option through Options. The cancellation tests build one
 * printed invoice with two items in SetUp, call Stornieren, and read the resulting rows back with
 * Scalar.
 */
#include "billing/rules/Rechnungsbuchung.h"
#include "billing/rules/Rechnungssummen.h"

#include "tests/billing/RechnungenFixture.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

using namespace Rechnungsbuchung;

class InvoiceNumbers : public RechnungenFixture
{
};

// The next number keeps the prefix and the zero padding and counts the trailing digits on, so
// R2026-0041 is followed by R2026-0042.
TEST_F(InvoiceNumbers, ANewInvoiceTakesTheNextNumberOfTheSequence)
{
    const int P = Patient(QStringLiteral("Berger"));
    Rechnung(P, QStringLiteral("R2026-0040"));
    Rechnung(P, QStringLiteral("R2026-0041"));
    EXPECT_EQ(FreieNummer(*Daten), QStringLiteral("R2026-0042"));
}

// The invoices are stored out of order, 0043 first. The automatic number stands at 0042, and
// FreieNummer passes over numbers already in use, so it answers 0044 rather than the taken 0043.
TEST_F(InvoiceNumbers, ANumberTypedAheadOfTheSequenceIsSkipped)
{
    const int P = Patient(QStringLiteral("Berger"));
    Rechnung(P, QStringLiteral("R2026-0043"));
    Rechnung(P, QStringLiteral("R2026-0042"));
    Rechnung(P, QStringLiteral("R2026-0041"));
    EXPECT_EQ(Daten->AutoRechnungsnummer(), QStringLiteral("R2026-0042"));
    EXPECT_EQ(FreieNummer(*Daten), QStringLiteral("R2026-0044"));
}

// With no invoice stored, numbering starts at a bare 1 with no prefix or padding.
TEST_F(InvoiceNumbers, TheFirstInvoiceOfAPracticeIsOne)
{
    EXPECT_EQ(FreieNummer(*Daten), QStringLiteral("1"));
}

// One row of the duplicate check: the number typed, whether the stored invoice's own ID is passed
// as the one to ignore, and the expected answer.
struct TNummerCase
{
    const char *Name;
    const char *Nummer;
    bool EigeneRechnung;  // checked for the invoice that carries the number itself
    bool Vergeben;
};

// Prints only the case's name, so a failing case is reported by its label rather than by its field
// values.
void PrintTo(const TNummerCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class DuplicateNumbers : public RechnungenFixture, public ::testing::WithParamInterface<TNummerCase>
{
};

// One invoice, 2026/17, is stored, and each case's number is checked against it. The stored
// invoice's ID is passed when EigeneRechnung is set, otherwise 0. The cases show that blanks
// around the number are ignored, that an invoice never collides with itself, and that an empty
// number counts as free.
TEST_P(DuplicateNumbers, AreFoundOnOtherInvoicesOnly)
{
    const int R = Rechnung(Patient(QStringLiteral("Berger")), QStringLiteral("2026/17"));
    EXPECT_EQ(NummerVergeben(*Daten, QString::fromUtf8(GetParam().Nummer), GetParam().EigeneRechnung ? R : 0),
              GetParam().Vergeben);
}

INSTANTIATE_TEST_SUITE_P(Billing, DuplicateNumbers,
                         ::testing::Values(TNummerCase{"SameNumber", "2026/17", false, true},
                                           TNummerCase{"BlanksAround", " 2026/17 ", false, true},
                                           TNummerCase{"TheInvoiceItself", "2026/17", true, false},
                                           TNummerCase{"OtherNumber", "2026/18", false, false},
                                           TNummerCase{"Empty", "", false, false}),
                         KeloTest::PrintedName());

// The number is trimmed before it is quoted, so " R7 " appears as „R7“ in the message.
TEST(InvoiceNumberMessage, NamesTheNumberInGerman)
{
    EXPECT_EQ(NummerVergebenText(QStringLiteral(" R7 ")),
              QStringLiteral("Die Rechnungsnummer „R7“ ist bereits vergeben. Rechnungsnummern müssen eindeutig sein; "
                             "bitte geben Sie eine andere Nummer ein."));
}

// Fixture for the print lock. SetOption fails the test if Options refuses the value.
class InvoiceLock : public RechnungenFixture
{
protected:
    void SetOption(const char *Value)
    {
        QString Stored;
        // Stored receives the value as Options keeps it; the tests do not look at it.
        ASSERT_TRUE(Options->SetOption(SperrOption(), QString::fromLatin1(Value), Stored));
    }
};

// A fresh database carries the lock option as 1, and SperreAktiv reads that as switched on.
TEST_F(InvoiceLock, IsDeliveredSwitchedOn)
{
    EXPECT_EQ(Options->Option(SperrOption()).toInt(), 1);
    EXPECT_TRUE(SperreAktiv(Options.get()));
}

// Only GedrucktVermerken locks an invoice; the second invoice of the same patient stays open for
// editing.
TEST_F(InvoiceLock, APrintedInvoiceIsLockedAndAnUnprintedOneIsNot)
{
    const int P = Patient(QStringLiteral("Berger"));
    const int Gedruckte = Rechnung(P, QStringLiteral("R1"));
    const int Offene = Rechnung(P, QStringLiteral("R2"));
    GedrucktVermerken(*Daten, Gedruckte, QDate(2026, 3, 2));
    EXPECT_TRUE(Gesperrt(*Daten, Options.get(), Gedruckte));
    EXPECT_FALSE(Gesperrt(*Daten, Options.get(), Offene));
}

// Turning the option off after printing lifts the lock but keeps the printed mark, so Gesperrt and
// Gedruckt give different answers for the same invoice.
TEST_F(InvoiceLock, WithTheOptionOffNothingIsLocked)
{
    const int R = Rechnung(Patient(QStringLiteral("Berger")), QStringLiteral("R1"));
    GedrucktVermerken(*Daten, R, QDate(2026, 3, 2));
    SetOption("0");
    EXPECT_FALSE(Gesperrt(*Daten, Options.get(), R));
    EXPECT_TRUE(Gedruckt(*Daten, R));
}

// The invoice is marked printed twice. The Druckdatum column is read straight from Rechnungen and
// must still hold the first date, 2 March, not 9 April.
TEST_F(InvoiceLock, TheFirstPrintDateStays)
{
    const int R = Rechnung(Patient(QStringLiteral("Berger")), QStringLiteral("R1"));
    GedrucktVermerken(*Daten, R, QDate(2026, 3, 2));
    GedrucktVermerken(*Daten, R, QDate(2026, 4, 9));
    TADOQuery Query(&Daten->ADOCKeloDaten());
    Query.SetSQL(QStringLiteral("SELECT Druckdatum FROM Rechnungen WHERE RechnungsID=:R"));
    Query.ParamByName("R").SetValue(R);
    Query.Open();
    EXPECT_EQ(Query.Fields(0)->AsDate(), QDate(2026, 3, 2));
}

class Cancellation : public RechnungenFixture
{
protected:
    // Builds the invoice every cancellation test starts from. It is R2026-0007 of 1 March with 2 ×
    // 50 at 19 % and 1 × 30 without VAT. Its sums are stored as net 130 and VAT 19 before it is
    // marked printed, so the cancellation works on a printed invoice.
    void SetUp() override
    {
        RechnungenFixture::SetUp();
        P = Patient(QStringLiteral("Berger"));
        Alt = Rechnung(P, QStringLiteral("R2026-0007"), QDate(2026, 3, 1));
        Position(Alt, 2.0, 50.0, 19.0, 1, P);
        Position(Alt, 1.0, 30.0, 0.0, 2, P);
        RechnungsbetragSpeichern(*Daten, Alt);
        GedrucktVermerken(*Daten, Alt, QDate(2026, 3, 1));
    }

    int P = 0;
    int Alt = 0;
};

// The cancellation is a new row with a higher ID for the same patient. Its note names the old
// number and date, it takes the next free number R2026-0008, and it is not printed itself.
TEST_F(Cancellation, IsANewInvoiceOfThePatientThatNamesTheOldNumber)
{
    QString Fehler;
    const int Storno = Stornieren(*Daten, Alt, QDate(2026, 6, 15), Fehler);
    ASSERT_GT(Storno, Alt) << Fehler.toStdString();
    EXPECT_TRUE(Fehler.isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT PatientenID FROM Rechnungen WHERE RechnungsID=:R"), {Storno}).toInt(), P);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Notiz FROM Rechnungen WHERE RechnungsID=:R"), {Storno}).toString(),
              QStringLiteral("Storno der Rechnung R2026-0007 vom 01.03.2026"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Rechnungsnummer FROM Rechnungen WHERE RechnungsID=:R"), {Storno}).toString(),
              QStringLiteral("R2026-0008"));
    EXPECT_FALSE(Gedruckt(*Daten, Storno));
}

// Items are compared pairwise by index, so both reads must return the items in the same order.
// Each line's total changes sign while factor, catalogue entry, reference and rate stay the same.
// The stored sums become -130 and -19, the negatives of 2 × 50 + 30 and of 19 % of 100.
TEST_F(Cancellation, NegatesEveryItemAndItsSums)
{
    QString Fehler;
    const int Storno = Stornieren(*Daten, Alt, QDate(2026, 6, 15), Fehler);
    const std::vector<TRechnungsposition> Alte = RechnungspositionenLesen(*Daten, Alt);
    const std::vector<TRechnungsposition> Neue = RechnungspositionenLesen(*Daten, Storno);
    ASSERT_EQ(Neue.size(), Alte.size());
    for (size_t i = 0; i < Neue.size(); ++i) {
        EXPECT_EQ(Neue[i].GesamtCent(), -Alte[i].GesamtCent());
        EXPECT_EQ(Neue[i].Faktor, Alte[i].Faktor);
        EXPECT_EQ(Neue[i].KostenartengliederungsID, Alte[i].KostenartengliederungsID);
        EXPECT_EQ(Neue[i].Verweis, Alte[i].Verweis);
        EXPECT_EQ(Neue[i].MwSt, Alte[i].MwSt);
    }
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID=:R"), {Storno}).toDouble(), -130.0);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT MwSt FROM Rechnungen WHERE RechnungsID=:R"), {Storno}).toDouble(), -19.0);
    // The old invoice keeps everything it was printed with.
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID=:R"), {Alt}).toDouble(), 130.0);
    EXPECT_EQ(RechnungspositionenLesen(*Daten, Alt).size(), 2u);
}

// The count covers all four link columns at once, so a single link left on any cancellation item
// fails the test.
TEST_F(Cancellation, ItemsAreBilledNowhereElse)
{
    QString Fehler;
    const int Storno = Stornieren(*Daten, Alt, QDate(2026, 6, 15), Fehler);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungspositionen WHERE RechnungsID=:R AND "
                                    "(PatientenID Is Not Null OR BefragungsID Is Not Null OR BehandlungsID Is Not Null "
                                    "OR EinzelterminID Is Not Null)"),
                     {Storno})
                  .toInt(),
              0);
}

// 4711 is an ID this test never creates. Stornieren returns 0, fills Fehler, and the number of
// invoices stays as it was.
TEST_F(Cancellation, OfAMissingInvoiceSaysSoAndCreatesNothing)
{
    QString Fehler;
    const int Vorher = Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt();
    EXPECT_EQ(Stornieren(*Daten, 4711, QDate(2026, 6, 15), Fehler), 0);
    EXPECT_FALSE(Fehler.isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Count(*) FROM Rechnungen")).toInt(), Vorher);
}

} // namespace
