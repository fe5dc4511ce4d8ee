#include "billing/Kostenkatalog.h"

#include "core/MemoryDataSet.h"
#include "tests/billing/KostenFixture.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// --- units ----------------------------------------------------------------------------------

struct TEinheitenCase
{
    const char *Name;
    const char *Einheiten;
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

    const TKostenartenkategorie Keine = LeseKostenartenkategorie(*module, 9);
    EXPECT_FALSE(Keine.Gefunden);
    EXPECT_TRUE(Keine.Verweisbezeichner.isEmpty());
}

TEST_F(KostenkatalogTest, TabsFollowTheOutlineInKeyOrder)
{
    execLng(QStringLiteral("INSERT INTO Kostenartengliederung (KostenartengliederungsID, ParentID, KategorieID, Text) "
                           "VALUES (0, NULL, 2, 'Vorne')"));
    TKostenartenTabs Tabs;
    Tabs.Build(*module);
    ASSERT_EQ(Tabs.count(), 4);
    EXPECT_EQ(Tabs.tabText(0), QStringLiteral("Vorne"));
    EXPECT_EQ(Tabs.tabText(1), QStringLiteral("GebüH"));
    EXPECT_EQ(Tabs.TabObject(1).ID, 1);
    EXPECT_EQ(Tabs.TabObject(1).KategorieID, 1);
    EXPECT_EQ(Tabs.TabObject(3).ID, 3);
    EXPECT_EQ(Tabs.TabObject(3).KategorieID, 0);
    EXPECT_EQ(Tabs.currentIndex(), 0);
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
    const TKostenartTreffer T = SucheKostenart(*module, C.Nach, QString::fromUtf8(C.Text));
    EXPECT_EQ(T.Gefunden, C.Gefunden);
    if (!C.Gefunden)
        return;
    EXPECT_EQ(T.Verweis, QString::fromUtf8(C.Verweis));
    EXPECT_EQ(T.Beschreibung, QString::fromUtf8(C.Beschreibung));
    EXPECT_DOUBLE_EQ(T.Betrag.toDouble(), C.Betrag);
}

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

TEST_P(AbrechnungsfaktorTest, PatientFactorAboveZeroWinsOverTheCostType)
{
    const int Patient = insertPatient(QStringLiteral("Faktor"), GetParam().Abrechnungsfaktor);
    const TKostenartTreffer T = SucheKostenart(*module, TKostenartSuche::Verweis, QStringLiteral("21.2"));
    ASSERT_TRUE(T.Gefunden);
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
    TMemoryDataSet Daten;
    Daten.AddFieldDef(QStringLiteral("Betrag"), TFieldType::ftFloat);
    Daten.Open();
    Daten.Append();
    Daten.FieldByName(QStringLiteral("Betrag"))->SetAsFloat(12.5);
    Daten.Post();
    Daten.Edit();
    TField &Feld = *Daten.FieldByName(QStringLiteral("Betrag"));
    EXPECT_EQ(SetZahlText(Feld, QString::fromUtf8(C.Text), C.LeerIstNull, C.Bereich), C.Ergebnis);
    Daten.Post();
    if (C.Danach.isNull()) {
        EXPECT_TRUE(Feld.IsNull());
    } else {
        EXPECT_DOUBLE_EQ(Feld.AsFloat(), C.Danach.toDouble());
    }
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
        TZahlCase{"VatAboveHundred", "119", false, MwStBereich, TZahlEingabe::AusserBereich, 12.5}),
    KeloTest::PrintedName());

TEST(ZahlEingabeMeldung, NamesTheTextAndTheRangeInGerman)
{
    EXPECT_EQ(ZahlEingabeMeldung(TZahlEingabe::Ignoriert, QStringLiteral(" abc ")),
              QStringLiteral("„abc“ ist keine Zahl. Der bisherige Wert bleibt erhalten."));
    EXPECT_EQ(ZahlEingabeMeldung(TZahlEingabe::AusserBereich, QStringLiteral("119"), MwStBereich),
              QStringLiteral("Der Wert 119 ist nicht zulässig: er muss zwischen 0 und 100 liegen. "
                             "Der bisherige Wert bleibt erhalten."));
}

} // namespace
