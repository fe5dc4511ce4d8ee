/*
 * Checks the cost catalogue helpers: splitting a category's unit list, reading a category and
 * building the tabs from the outline, finding a cost type by code or description, choosing an
 * item's factor and price, storing German number input in a field, and reading the GebüH fee range
 * at the end of a description to note fees outside it. Tests that need data use KostenFixture's
 * module. Parameterised suites name each case through PrintTo and KeloTest::PrintedName. The last
 * test runs the range rules over the delivered language database rather than over test data.
 */
#include "billing/Kostenkatalog.h"

#include "billing/rules/Rechnungssummen.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/MemoryDataSet.h"
#include "tests/billing/KostenFixture.h"
#include "tests/support/CaseNames.h"

#include <QDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// --- units ----------------------------------------------------------------------------------

struct TEinheitenCase
{
    const char *Name;
    const char *Einheiten;
    // Expected items in order: each comma-separated piece trimmed, empty pieces dropped.
    QStringList Erwartet;
};

void PrintTo(const TEinheitenCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class EinheitenListeTest : public ::testing::TestWithParam<TEinheitenCase>
{
};

TEST_P(EinheitenListeTest, OffersTheTrimmedNonEmptyItems)
{
    EXPECT_EQ(EinheitenListe(QString::fromUtf8(GetParam().Einheiten)), GetParam().Erwartet);
}

// Worked: ' km ,, Std. ' splits at the commas into ' km ', '' and ' Std. '. Trimming gives 'km',
// '' and 'Std.', and the empty piece is dropped. Only the ends of a piece are trimmed, so '15
// Min.' keeps its inner blank.
INSTANTIATE_TEST_SUITE_P(
    Kategorien, EinheitenListeTest,
    ::testing::Values(TEinheitenCase{"TwoUnitsWithBlanksAndAnEmptyItem", " km ,, Std. ", {"km", "Std."}},
                      TEinheitenCase{"EmptyTextOffersNothing", "", {}},
                      TEinheitenCase{"OnlyCommasAndBlanksOfferNothing", " , ,", {}},
                      TEinheitenCase{"OneUnit", "Sitzung", {"Sitzung"}},
                      TEinheitenCase{"BlanksInsideAUnitStay", "15 Min., Std.", {"15 Min.", "Std."}}),
    KeloTest::PrintedName());

// --- categories and tabs --------------------------------------------------------------------

class KostenkatalogTest : public KostenFixture
{
};

TEST_F(KostenkatalogTest, ReadsTheCategoryOfATab)
{
    // Category 1 has Datum set, captions for the code, description and factor columns, two units
    // and no VAT. Category 2 below has no Datum, no units and 19 % VAT.
    const TKostenartenkategorie K = LeseKostenartenkategorie(*module, 1);
    EXPECT_TRUE(K.Gefunden);
    EXPECT_TRUE(K.Datum);
    EXPECT_EQ(K.Verweisbezeichner, QStringLiteral("Ziffer"));
    EXPECT_EQ(K.Beschreibungsbezeichner, QStringLiteral("Leistung nach GebüH"));
    EXPECT_EQ(K.Faktorbezeichner, QStringLiteral("Anzahl"));
    EXPECT_EQ(K.Einheiten, (QStringList{QStringLiteral("km"), QStringLiteral("Std.")}));
    EXPECT_DOUBLE_EQ(K.MwSt, 0);

    const TKostenartenkategorie Waren = LeseKostenartenkategorie(*module, 2);
    EXPECT_FALSE(Waren.Datum);
    EXPECT_TRUE(Waren.Einheiten.isEmpty());
    EXPECT_DOUBLE_EQ(Waren.MwSt, 19);

    // An unknown ID yields Gefunden false with empty captions instead of an error, so a caller has
    // to check Gefunden before using the fields.
    const TKostenartenkategorie Keine = LeseKostenartenkategorie(*module, 9);
    EXPECT_FALSE(Keine.Gefunden);
    EXPECT_TRUE(Keine.Verweisbezeichner.isEmpty());
}

TEST_F(KostenkatalogTest, TabsFollowTheOutlineInKeyOrder)
{
    // An outline entry with key 0 and no parent sorts before the fixture's entries, so it becomes
    // the first tab.
    execLng(QStringLiteral("INSERT INTO Kostenartengliederung (KostenartengliederungsID, ParentID, KategorieID, Text) "
                           "VALUES (0, NULL, 2, 'Vorne')"));
    TKostenartenTabs Tabs;
    Tabs.Build(*module);
    // Four tabs: the inserted one plus three from the fixture. Tab 3 is an entry without a
    // category (KategorieID 0).
    ASSERT_EQ(Tabs.count(), 4);
    EXPECT_EQ(Tabs.tabText(0), QStringLiteral("Vorne"));
    EXPECT_EQ(Tabs.tabText(1), QStringLiteral("GebüH"));
    EXPECT_EQ(Tabs.TabObject(1).ID, 1);
    EXPECT_EQ(Tabs.TabObject(1).KategorieID, 1);
    EXPECT_EQ(Tabs.TabObject(3).ID, 3);
    EXPECT_EQ(Tabs.TabObject(3).KategorieID, 0);
    EXPECT_EQ(Tabs.currentIndex(), 0);
    // An index past the last tab returns an empty object with ID 0 rather than failing.
    EXPECT_EQ(Tabs.TabObject(7).ID, 0);

    // A rebuild keeps the entry the user was on.
    ASSERT_TRUE(Tabs.SelectEntry(2));
    Tabs.Build(*module);
    EXPECT_EQ(Tabs.Current().ID, 2);
}

// --- finding a cost type ----------------------------------------------------------------------

struct TSucheCase
{
    const char *Name;
    // Selects whether Text is matched against the code (Verweis) or against the description.
    TKostenartSuche Nach;
    const char *Text;
    bool Gefunden;
    const char *Verweis;
    const char *Beschreibung;
    double Betrag;
};

void PrintTo(const TSucheCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class KostenartSucheTest : public KostenFixture, public ::testing::WithParamInterface<TSucheCase>
{
};

TEST_P(KostenartSucheTest, FindsTheFirstCostTypeOfAnyCatalogue)
{
    const TSucheCase &C = GetParam();
    // The search spans every catalogue and returns the first match. Betrag comes back as a
    // QVariant and is compared as a double.
    const TKostenartTreffer T = SucheKostenart(*module, C.Nach, QString::fromUtf8(C.Text));
    EXPECT_EQ(T.Gefunden, C.Gefunden);
    if (!C.Gefunden)
        return;
    EXPECT_EQ(T.Verweis, QString::fromUtf8(C.Verweis));
    EXPECT_EQ(T.Beschreibung, QString::fromUtf8(C.Beschreibung));
    EXPECT_DOUBLE_EQ(T.Betrag.toDouble(), C.Betrag);
}

// The last four cases find nothing. A code full of quotes is compared literally as a value, so '1"
// OR ""="' matches no row. 'O'Brien' neither matches nor breaks the lookup. A code given as a
// description does not match, because each mode looks only in its own column.
INSTANTIATE_TEST_SUITE_P(
    Kostenarten, KostenartSucheTest,
    ::testing::Values(
        TSucheCase{"CodeOfTheFirstCatalogue", TKostenartSuche::Verweis, "21.2", true, "21.2", "Akupunktur", 25.0},
        TSucheCase{"CodeOfAnotherCatalogue", TKostenartSuche::Verweis, "W1", true, "W1", "Tee \"Milde Mitte\"", 8.9},
        TSucheCase{"DescriptionGivesTheCode", TKostenartSuche::Beschreibung, "Wegegeld", true, "10.1", "Wegegeld", 0.5},
        // A quote in the text is compared as typed, it does not end a string in the statement.
        TSucheCase{"DescriptionWithDoubleQuotes", TKostenartSuche::Beschreibung, "Tee \"Milde Mitte\"", true, "W1",
                   "Tee \"Milde Mitte\"", 8.9},
        TSucheCase{"QuoteThatWouldBreakPastedSql", TKostenartSuche::Verweis, "1\" OR \"\"=\"", false, "", "", 0},
        TSucheCase{"ApostropheFindsNothing", TKostenartSuche::Beschreibung, "O'Brien", false, "", "", 0},
        TSucheCase{"UnknownCode", TKostenartSuche::Verweis, "99", false, "", "", 0},
        TSucheCase{"CodeIsNotADescription", TKostenartSuche::Beschreibung, "21.2", false, "", "", 0}),
    KeloTest::PrintedName());

TEST_F(KostenkatalogTest, TheOldestOfTwoEqualCodesWins)
{
    // A second cost type with code 21.2 is added after the fixture's; the lookup still returns the
    // one that was there first, 'Akupunktur'.
    addKostenart(2, QStringLiteral("0101"), QStringLiteral("21.2"), QStringLiteral("Doppelt"), QString(), 1, 1);
    EXPECT_EQ(SucheKostenart(*module, TKostenartSuche::Verweis, QStringLiteral("21.2")).Beschreibung,
              QStringLiteral("Akupunktur"));
}

// --- the factor of an item --------------------------------------------------------------------

struct TFaktorCase
{
    const char *Name;
    QVariant Abrechnungsfaktor;  // of the patient, as stored
    double Erwartet;             // the cost type's factor is 1
};

void PrintTo(const TFaktorCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class AbrechnungsfaktorTest : public KostenFixture, public ::testing::WithParamInterface<TFaktorCase>
{
};

// Worked: a patient factor of 2.3 gives 2.3. A factor of 0, null or -1.5 is not above zero, so
// each falls back to the cost type's factor.
TEST_P(AbrechnungsfaktorTest, PatientFactorAboveZeroWinsOverTheCostType)
{
    const int Patient = insertPatient(QStringLiteral("Faktor"), GetParam().Abrechnungsfaktor);
    const TKostenartTreffer T = SucheKostenart(*module, TKostenartSuche::Verweis, QStringLiteral("21.2"));
    ASSERT_TRUE(T.Gefunden);
    // PatientAbrechnungsfaktor reads the stored patient value, and Abrechnungsfaktor chooses
    // between it and the cost type's Faktor.
    EXPECT_DOUBLE_EQ(Abrechnungsfaktor(module->PatientAbrechnungsfaktor(Patient), T.Faktor).toDouble(),
                     GetParam().Erwartet);
}

INSTANTIATE_TEST_SUITE_P(Patienten, AbrechnungsfaktorTest,
                         ::testing::Values(TFaktorCase{"PatientFactor2_3", 2.3, 2.3},
                                           TFaktorCase{"PatientFactorZero", 0.0, 1.0},
                                           TFaktorCase{"PatientFactorNull", QVariant(), 1.0},
                                           TFaktorCase{"NegativePatientFactor", -1.5, 1.0}),
                         KeloTest::PrintedName());

TEST(Abrechnungsfaktor, CostTypeWithoutFactorStaysWithout)
{
    // With no cost-type factor and no patient factor above zero, the result stays null and no
    // factor is invented. A patient factor of 1.8 still applies.
    EXPECT_TRUE(Abrechnungsfaktor(0, QVariant()).isNull());
    EXPECT_DOUBLE_EQ(Abrechnungsfaktor(1.8, QVariant()).toDouble(), 1.8);
}

// --- number input -----------------------------------------------------------------------------

struct TZahlCase
{
    const char *Name;
    const char *Text;
    bool LeerIstNull;
    TZahlBereich Bereich;
    TZahlEingabe Ergebnis;
    QVariant Danach;  // the field afterwards; it held 12.5
};

void PrintTo(const TZahlCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class ZahlEingabeTest : public ::testing::TestWithParam<TZahlCase>
{
};

TEST_P(ZahlEingabeTest, StoresOnlyNumbersAndNeverZeroForBadText)
{
    const TZahlCase &C = GetParam();
    // A one-field in-memory record holds 12.5 and is then put in edit mode, so SetZahlText writes
    // into an editable record and each case can show whether the old value survives.
    TMemoryDataSet Daten;
    Daten.AddFieldDef(QStringLiteral("Betrag"), TFieldType::ftFloat);
    Daten.Open();
    Daten.Append();
    Daten.FieldByName(QStringLiteral("Betrag"))->SetAsFloat(12.5);
    Daten.Post();
    Daten.Edit();
    TField &Feld = *Daten.FieldByName(QStringLiteral("Betrag"));
    EXPECT_EQ(SetZahlText(Feld, QString::fromUtf8(C.Text), C.LeerIstNull, C.Bereich), C.Ergebnis);
    // The record is posted before the field is read, so the check sees the value as posted.
    Daten.Post();
    if (C.Danach.isNull()) {
        EXPECT_TRUE(Feld.IsNull());
    } else {
        EXPECT_DOUBLE_EQ(Feld.AsFloat(), C.Danach.toDouble());
    }
    // Every rejection must produce a message, and the two successes, stored and cleared, must
    // produce none.
    EXPECT_EQ(ZahlEingabeMeldung(C.Ergebnis, QString::fromUtf8(C.Text), C.Bereich).isEmpty(),
              C.Ergebnis == TZahlEingabe::Gespeichert || C.Ergebnis == TZahlEingabe::Geleert);
}

INSTANTIATE_TEST_SUITE_P(
    Eingaben, ZahlEingabeTest,
    ::testing::Values(
        // German numbers are stored.
        TZahlCase{"DecimalComma", "2,3", false, {}, TZahlEingabe::Gespeichert, 2.3},
        TZahlCase{"ThousandsAndDecimals", "1.234,50", false, {}, TZahlEingabe::Gespeichert, 1234.5},
        TZahlCase{"BlanksAround", " 7 ", false, {}, TZahlEingabe::Gespeichert, 7.0},
        TZahlCase{"NegativeCredit", "-20,00", false, {}, TZahlEingabe::Gespeichert, -20.0},
        TZahlCase{"ZeroTypedIsZero", "0", false, {}, TZahlEingabe::Gespeichert, 0.0},
        // Anything else keeps the old value: it never becomes 0.
        TZahlCase{"Letters", "abc", false, {}, TZahlEingabe::Ignoriert, 12.5},
        TZahlCase{"NumberWithLetters", "12x", false, {}, TZahlEingabe::Ignoriert, 12.5},
        TZahlCase{"EnglishDecimalPoint", "2.3", false, {}, TZahlEingabe::Ignoriert, 12.5},
        TZahlCase{"Exponent", "1e3", false, {}, TZahlEingabe::Ignoriert, 12.5},
        TZahlCase{"TwoCommas", "1,2,3", false, {}, TZahlEingabe::Ignoriert, 12.5},
        // Empty: Null where the field allows it, otherwise ignored.
        TZahlCase{"EmptyClearsWhereAllowed", "", true, {}, TZahlEingabe::Geleert, QVariant()},
        TZahlCase{"BlanksClearWhereAllowed", "  ", true, {}, TZahlEingabe::Geleert, QVariant()},
        TZahlCase{"EmptyIgnoredInTheCatalogue", "", false, {}, TZahlEingabe::Ignoriert, 12.5},
        // VAT rates are percentages.
        TZahlCase{"VatNineteen", "19", false, MwStBereich, TZahlEingabe::Gespeichert, 19.0},
        TZahlCase{"VatHundred", "100", false, MwStBereich, TZahlEingabe::Gespeichert, 100.0},
        TZahlCase{"VatNegative", "-7", false, MwStBereich, TZahlEingabe::AusserBereich, 12.5},
        TZahlCase{"VatAboveHundred", "119", false, MwStBereich, TZahlEingabe::AusserBereich, 12.5},
        // A cost type's amount: euros and cents, never negative; what is stored is what is shown.
        TZahlCase{"AmountWithCents", "12,34", false, KostenartBetragBereich, TZahlEingabe::Gespeichert, 12.34},
        TZahlCase{"AmountTrailingZeroIsNoThirdDecimal", "12,340", false, KostenartBetragBereich,
                  TZahlEingabe::Gespeichert, 12.34},
        TZahlCase{"AmountZeroForActualCosts", "0", false, KostenartBetragBereich, TZahlEingabe::Gespeichert, 0.0},
        TZahlCase{"AmountThirdDecimal", "12,345", false, KostenartBetragBereich, TZahlEingabe::ZuGenau, 12.5},
        TZahlCase{"AmountNegative", "-5", false, KostenartBetragBereich, TZahlEingabe::AusserBereich, 12.5},
        TZahlCase{"AmountNegativeCent", "-0,01", false, KostenartBetragBereich, TZahlEingabe::AusserBereich, 12.5},
        TZahlCase{"FactorNegative", "-1", false, KostenartFaktorBereich, TZahlEingabe::AusserBereich, 12.5},
        TZahlCase{"FactorWithThreeDecimals", "1,125", false, KostenartFaktorBereich, TZahlEingabe::Gespeichert,
                  1.125}),
    KeloTest::PrintedName());

TEST(ZahlEingabeMeldung, SaysWhatAnAmountMayBe)
{
    // Each message names the typed text and the limit it breaks, and ends by saying the old value
    // stays.
    EXPECT_EQ(ZahlEingabeMeldung(TZahlEingabe::ZuGenau, QStringLiteral("12,345"), KostenartBetragBereich),
              QStringLiteral("12,345 hat zu viele Nachkommastellen: erlaubt sind zwei (Cent). Der bisherige Wert bleibt "
                             "erhalten."));
    EXPECT_EQ(ZahlEingabeMeldung(TZahlEingabe::AusserBereich, QStringLiteral("-5"), KostenartBetragBereich),
              QStringLiteral("Der Wert -5 ist nicht zul\u00E4ssig: er darf nicht kleiner als 0 sein. Der bisherige "
                             "Wert bleibt erhalten."));
}

// --- the patient's factor multiplies fees, never quantities -----------------------------------

struct TPreisCase
{
    const char *Name;
    const char *Faktorbezeichner;
    double PatientFaktor;  // 0: none
    double Faktor, Betrag;  // of the new item; the cost type has 2 and 8,90
};

void PrintTo(const TPreisCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class PositionspreisTest : public ::testing::TestWithParam<TPreisCase>
{
};

TEST_P(PositionspreisTest, FactorColumnOrCountOrQuantity)
{
    const TPreisCase &C = GetParam();
    // Faktorspalte turns the caption into a column kind. That kind decides whether the patient
    // factor scales the amount, replaces the factor, or is ignored.
    const TPositionspreis P = Positionspreis(Faktorspalte(QString::fromUtf8(C.Faktorbezeichner)), C.PatientFaktor,
                                             QVariant(2.0), QVariant(8.9));
    EXPECT_DOUBLE_EQ(P.Faktor.toDouble(), C.Faktor);
    EXPECT_DOUBLE_EQ(P.Betrag.toDouble(), C.Betrag);
}

// Worked: counted services at factor 1.15 give 8.90 × 1.15 = 10.235, rounded to the cent as 10.24;
// factor 0.8 gives 7.12. Captions are trimmed and a trailing colon is ignored, so ' Menge: '
// counts as goods. An empty caption is a factor column. A patient factor of 0 leaves both factor
// and amount as the cost type has them.
INSTANTIATE_TEST_SUITE_P(
    Spalten, PositionspreisTest,
    ::testing::Values(
        // Goods: the quantity and price of the article, whatever the patient's factor.
        TPreisCase{"GoodsMenge", "Menge", 1.2, 2, 8.9}, TPreisCase{"GoodsStueck", "Stück", 1.2, 2, 8.9},
        TPreisCase{"GoodsCaptionWithColon", " Menge: ", 1.2, 2, 8.9},
        // Services counted: the count stays, the fee is multiplied to the cent (8,90 × 1,2).
        TPreisCase{"ServicesAnzahl", "Anzahl", 1.2, 2, 10.68}, TPreisCase{"ServicesAnzAbbreviated", "Anz.", 0.8, 2, 7.12},
        TPreisCase{"ServicesRoundedToTheCent", "Anzahl", 1.15, 2, 10.24},
        TPreisCase{"ServicesWithoutPatientFactor", "Anzahl", 0, 2, 8.9},
        // A factor column takes the patient's factor itself.
        TPreisCase{"FactorColumn", "Faktor", 2.3, 2.3, 8.9}, TPreisCase{"NoCaptionIsAFactor", "", 2.3, 2.3, 8.9},
        TPreisCase{"FactorColumnWithoutPatientFactor", "Steigerungsfaktor", 0, 2, 8.9}),
    KeloTest::PrintedName());

// --- the GebüH range of a description ---------------------------------------------------------

struct TRahmenCase
{
    const char *Name;
    const char *Beschreibung;
    qint64 Von, Bis;  // in cents; Bis −1: no range
};

void PrintTo(const TRahmenCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class GebuehrenrahmenTest : public ::testing::TestWithParam<TRahmenCase>
{
};

TEST_P(GebuehrenrahmenTest, ReadsTheRangeAtTheEndOfTheDescription)
{
    const TRahmenCase &C = GetParam();
    // Gebuehrenrahmen returns no value when the description carries no usable range, and otherwise
    // the bounds in whole cents.
    const std::optional<TGebuehrenrahmen> R = Gebuehrenrahmen(QString::fromUtf8(C.Beschreibung));
    ASSERT_EQ(R.has_value(), C.Bis >= 0);
    if (R) {
        EXPECT_EQ(R->VonCent, C.Von);
        EXPECT_EQ(R->BisCent, C.Bis);
    }
}

// Worked: the range must close the description and name a currency, € or EUR, after one or both
// amounts. The separator may be an en dash, a hyphen or 'bis', with or without brackets. 'bis 4,50
// €' alone gives a lower bound of 0, and '1.250,00' reads as 125000 cents. A lower bound above the
// upper one, a range followed by more text, or amounts without a currency all give no range.
INSTANTIATE_TEST_SUITE_P(
    Beschreibungen, GebuehrenrahmenTest,
    ::testing::Values(
        // As the delivered catalogue writes them.
        TRahmenCase{"DeliveredRange", "Eingehende Untersuchung (12,30–20,50 €)", 1230, 2050},
        TRahmenCase{"DeliveredUpperOnly", "Kurze Auskunft (bis 4,50 €)", 0, 450},
        TRahmenCase{"BracketsInsideTheText", "Hausbesuch, dringend (Eilbesuch) (24,00–32,00 €)", 2400, 3200},
        // As a practice may type them.
        TRahmenCase{"WithoutBrackets", "Beratung 10,00–25,00 €", 1000, 2500},
        TRahmenCase{"HyphenAndEUR", "Beratung (10,00 - 25,00 EUR)", 1000, 2500},
        TRahmenCase{"EuroAfterBoth", "Beratung 10,00 € – 25,00 €", 1000, 2500},
        TRahmenCase{"BisBetween", "Beratung 10,00 bis 25,00 €", 1000, 2500},
        TRahmenCase{"ThousandsSeparator", "Gutachten (100,00–1.250,00 €)", 10000, 125000},
        // No range.
        TRahmenCase{"NoAmounts", "Wegegeld (2 bis 25 km): Auslagen", 0, -1},
        TRahmenCase{"RangeNotAtTheEnd", "Beratung (10,00–25,00 €) am Abend", 0, -1},
        TRahmenCase{"LowerAboveUpper", "Beratung (25,00–10,00 €)", 0, -1},
        TRahmenCase{"NoCurrency", "Beratung 10,00–25,00", 0, -1}),
    KeloTest::PrintedName());

// One case against the range 12,30–20,50 €: the column caption, the item's factor and amount, and
// the expected note.
struct THinweisCase
{
    const char *Name;
    const char *Faktorbezeichner;
    double Faktor, Betrag;
    const char *Hinweis;  // "" none
};

void PrintTo(const THinweisCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class RahmenhinweisTest : public ::testing::TestWithParam<THinweisCase>
{
};

TEST_P(RahmenhinweisTest, NotesAFeePerServiceOutsideTheRange)
{
    const THinweisCase &C = GetParam();
    // Rahmenhinweis compares the fee of one service with the range. For a counted column that fee
    // is the amount itself, since the count only repeats it; for a factor column it is the amount
    // times the factor. Both bounds count as inside.
    EXPECT_EQ(Rahmenhinweis(QStringLiteral("Eingehende Untersuchung (12,30–20,50 €)"),
                            Faktorspalte(QString::fromUtf8(C.Faktorbezeichner)), C.Faktor, C.Betrag),
              QString::fromUtf8(C.Hinweis));
}

// Worked: Faktor 1.2 × 20,50 = 24,60, which is above 20,50, so a note; 0.8 × 20,50 = 16,40 is
// inside. With Anzahl 2 at 20,50, each service stays at 20,50, so no note. One cent above, 20,51,
// already gets a note.
INSTANTIATE_TEST_SUITE_P(
    Gebuehren, RahmenhinweisTest,
    ::testing::Values(
        THinweisCase{"UpperFeeKeepsTheRange", "Anzahl", 1, 20.5, ""},
        THinweisCase{"LowerFeeKeepsTheRange", "Anzahl", 1, 12.3, ""},
        THinweisCase{"FeeTimesPatientFactorAbove", "Anzahl", 1, 24.6,
                     "Über dem GebüH-Rahmen 12,30–20,50 €: 24,60 € je Leistung"},
        THinweisCase{"FeeBelow", "Anzahl", 1, 9.84, "Unter dem GebüH-Rahmen 12,30–20,50 €: 9,84 € je Leistung"},
        // Counted: two sessions at the upper fee keep the range of each.
        THinweisCase{"TwoSessionsAtTheUpperFee", "Anzahl", 2, 20.5, ""},
        // A factor column multiplies the fee itself.
        THinweisCase{"FactorColumnAbove", "Faktor", 1.2, 20.5, "Über dem GebüH-Rahmen 12,30–20,50 €: 24,60 € je Leistung"},
        THinweisCase{"FactorColumnWithin", "Faktor", 0.8, 20.5, ""},
        THinweisCase{"OneCentAbove", "Anzahl", 1, 20.51, "Über dem GebüH-Rahmen 12,30–20,50 €: 20,51 € je Leistung"}),
    KeloTest::PrintedName());

TEST(Rahmenhinweis, ADescriptionWithoutRangeOrAnItemWithoutAmountHasNone)
{
    // A description without a range gives no note even for an amount of 500, and a null amount
    // gives no note either.
    EXPECT_TRUE(Rahmenhinweis(QStringLiteral("Ohrakupunktur"), TFaktorspalte::Anzahl, 1, 500.0).isEmpty());
    EXPECT_TRUE(Rahmenhinweis(QStringLiteral("Beratung (bis 4,50 €)"), TFaktorspalte::Anzahl, 1, QVariant()).isEmpty());
    // With only an upper bound, the note quotes the range as written: 'bis 4,50 €'.
    EXPECT_EQ(Rahmenhinweis(QStringLiteral("Beratung (bis 4,50 €)"), TFaktorspalte::Anzahl, 1, 5.0),
              QStringLiteral("Über dem GebüH-Rahmen bis 4,50 €: 5,00 € je Leistung"));
}

TEST(ZahlEingabeMeldung, NamesTheTextAndTheRangeInGerman)
{
    // Without a range, the message only quotes the trimmed text in German quotation marks; with a
    // range, it names both bounds.
    EXPECT_EQ(ZahlEingabeMeldung(TZahlEingabe::Ignoriert, QStringLiteral(" abc ")),
              QStringLiteral("„abc“ ist keine Zahl. Der bisherige Wert bleibt erhalten."));
    EXPECT_EQ(ZahlEingabeMeldung(TZahlEingabe::AusserBereich, QStringLiteral("119"), MwStBereich),
              QStringLiteral("Der Wert 119 ist nicht zulässig: er muss zwischen 0 und 100 liegen. "
                             "Der bisherige Wert bleibt erhalten."));
}

} // namespace

// --- the delivered catalogue --------------------------------------------------------------------

namespace {

// Every delivered GebüH position that names a range is read with it, and
// its delivered amount (the upper value) gets no note: the rule reads the
// ranges as the catalogue writes them, not only as the tests do.
TEST(GelieferteGebuehren, EveryRangeIsReadAndTheDeliveredAmountKeepsIt)
{
    TADOConnection Lng;
    // The delivered language database is opened read-only, so the test checks the shipped rows
    // without changing them.
    Lng.OpenReadOnly(QDir(QStringLiteral(KELO_STANDARDDATEN_DIR)).filePath(QStringLiteral("DEU/KeloLng.db")));
    TADOQuery Q(&Lng);
    // Only the rows filed under outline entry 1 are read.
    Q.SetSQL(QStringLiteral("SELECT Verweis, Beschreibung, Faktor, Betrag FROM Kostenarten WHERE KostenartengliederungsID=1"));
    Q.Open();
    int MitRahmen = 0, Ohne = 0;
    for (Q.First(); !Q.Eof(); Q.Next()) {
        const QString Verweis = Q.Fields(0)->AsString(), Beschreibung = Q.Fields(1)->AsString();
        const std::optional<TGebuehrenrahmen> Rahmen = Gebuehrenrahmen(Beschreibung);
        // A range must be read exactly where the description ends in '€)', so any delivered
        // spelling the parser misses fails here, reported with its code.
        EXPECT_EQ(Rahmen.has_value(), Beschreibung.endsWith(QStringLiteral("\u20AC)"))) << Verweis.toStdString();
        if (!Rahmen) {
            ++Ohne;
            continue;
        }
        ++MitRahmen;
        // The stored amount, converted to cents by Cent::FromAmount, must equal the upper bound of
        // the range.
        EXPECT_EQ(Cent::FromAmount(Q.Fields(3)->AsFloat()), Rahmen->BisCent) << Verweis.toStdString();
        // With the stored factor and amount in a counted column, a delivered position never gets a
        // note.
        EXPECT_TRUE(Rahmenhinweis(Beschreibung, TFaktorspalte::Anzahl, Q.Fields(2)->Value(), Q.Fields(3)->Value()).isEmpty())
            << Verweis.toStdString();
    }
    // Requiring more than 100 ranges keeps a query that reads few or no rows from passing
    // vacuously.
    EXPECT_GT(MitRahmen, 100);
    EXPECT_EQ(Ohne, 4) << "10.3, 10.4, 10.7 and 10.8 carry no range";
}

} // namespace
