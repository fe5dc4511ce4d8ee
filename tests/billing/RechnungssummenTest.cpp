/*
 * Tests the cent arithmetic of invoice sums. A table of item lists is turned into
 * TRechnungsposition values, grouped by Rechnungsgruppen and totalled by Rechnungssumme, then
 * compared with cents worked out by hand. A second check over the same table demands that the
 * printed lines, the rate subtotals, the group sums and the invoice total agree with each other.
 * The fixture tests at the end run RechnungsbetragSpeichern on stored items and read the Betrag
 * and MwSt columns back.
 */
#include "billing/rules/Rechnungssummen.h"

#include "tests/billing/RechnungenFixture.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// An item as the cases write it. An empty QVariant rate means no VAT. Kostenart defaults to 1, so
// items only fall into different catalogue entries when a fourth value is given.
struct TPos
{
    double Faktor;
    double Betrag;
    QVariant MwSt;
    int Kostenart = 1;
};

// Expected cents for one list of items; the gross amount is net plus VAT.
struct TSummenCase
{
    const char *Name;
    std::vector<TPos> Positionen;
    qint64 NettoCent;
    qint64 MwStCent;
    qint64 BruttoCent;
};

void PrintTo(const TSummenCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Numbers the items 1, 2, 3 … as PositionsID; every other field is copied unchanged from TPos.
std::vector<TRechnungsposition> Positionen(const std::vector<TPos> &Liste)
{
    std::vector<TRechnungsposition> Result;
    int ID = 0;
    for (const TPos &P : Liste) {
        TRechnungsposition R;
        R.PositionsID = ++ID;
        R.Faktor = P.Faktor;
        R.Betrag = P.Betrag;
        R.MwSt = P.MwSt;
        R.KostenartengliederungsID = P.Kostenart;
        Result.push_back(R);
    }
    return Result;
}

// Anzahl copies of one item, used to build the long mixed-rate lists.
std::vector<TPos> Mal(int Anzahl, TPos P)
{
    return std::vector<TPos>(size_t(Anzahl), P);
}

// A is taken by value, so joining two lists never changes the caller's first list.
std::vector<TPos> Und(std::vector<TPos> A, const std::vector<TPos> &B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

class InvoiceSums : public ::testing::TestWithParam<TSummenCase>
{
};

// The items are grouped first and the total is built from the groups, so the total depends on how
// Rechnungsgruppen splits the items.
TEST_P(InvoiceSums, AddUpToTheCent)
{
    const std::vector<TRechnungsgruppe> Gruppen = Rechnungsgruppen(Positionen(GetParam().Positionen));
    const TRechnungssumme Summe = Rechnungssumme(Gruppen);
    EXPECT_EQ(Summe.NettoCent, GetParam().NettoCent);
    EXPECT_EQ(Summe.MwStCent, GetParam().MwStCent);
    EXPECT_EQ(Summe.BruttoCent(), GetParam().BruttoCent);
}

// Adds up each group's lines and subtotals without Rechnungssumme. A rate of 0 counts as no VAT,
// just like a null one. Those lines go into OhneMwSt, because only lines with a rate have a
// subtotal.
TEST_P(InvoiceSums, PrintedLinesAndSubtotalsAddUpToTheTotals)
{
    const std::vector<TRechnungsgruppe> Gruppen = Rechnungsgruppen(Positionen(GetParam().Positionen));
    const TRechnungssumme Summe = Rechnungssumme(Gruppen);
    qint64 Netto = 0, MwSt = 0;
    for (const TRechnungsgruppe &G : Gruppen) {
        qint64 Zeilen = 0, OhneMwSt = 0, RatenNetto = 0, RatenMwSt = 0;
        for (const TRechnungsposition &P : G.Positionen) {
            Zeilen += P.GesamtCent();
            if (P.MwSt.isNull() || P.MwSt.toDouble() == 0.0)
                OhneMwSt += P.GesamtCent();
        }
        for (const TMwStZwischensumme &Z : G.Zwischensummen) {
            RatenNetto += Z.NettoCent;
            RatenMwSt += Z.MwStCent;
        }
        EXPECT_EQ(Zeilen, G.NettoCent);
        EXPECT_EQ(RatenNetto + OhneMwSt, G.NettoCent);  // lines without VAT carry no rate subtotal
        EXPECT_EQ(RatenMwSt, G.MwStCent);
        Netto += G.NettoCent;
        MwSt += G.MwStCent;
    }
    EXPECT_EQ(Netto, Summe.NettoCent);
    EXPECT_EQ(MwSt, Summe.MwStCent);
}

// NinetyItemsMixedRates writes its sums in parts. 30 × 12,34 = 370,20, and 7 % of it is 25,914 →
// 25,91. 30 × (2,3 × 8,99 = 20,677 → 20,68) = 620,40, and 19 % of it is 117,876 → 117,88. 30 × 1,5
// × 20 = 900 carries no VAT. The credit cases round away from zero: 2,3 × -10,35 = -23,805 →
// -23,81 with VAT -4,5239 → -4,52, and 0,5 × -0,01 → -0,01.
INSTANTIATE_TEST_SUITE_P(
    Billing, InvoiceSums,
    ::testing::Values(
        // The factor multiplies the fee before it is rounded: 2,3 × 12,30 = 28,29; 19 % of it 5,3751.
        TSummenCase{"Factor2_3Times12_30At19", {{2.3, 12.30, 19.0}}, 2829, 538, 3367},
        // 2,3 × 10,35 = 23,805: half a cent rounds up, not down to the binary 23,80499…
        TSummenCase{"FactorHalfCentRoundsUp", {{2.3, 10.35, 0.0}}, 2381, 0, 2381},
        // The example the invoices are checked by: 2 × 50 at 19 % and 30 without VAT.
        TSummenCase{"TwoAt19AndOneWithoutVat", {{2.0, 50.0, 19.0}, {1.0, 30.0, 0.0}}, 13000, 1900, 14900},
        // VAT is rounded once per rate on the rate's net sum: 10 × 0,0693 and 10 × 0,1919 per item
        // would give 70 + 190 cents; the rates' sums 9,90 and 10,10 give 69 + 192.
        TSummenCase{"ManyItemsAt7And19RoundedPerRate",
                    Und(Mal(10, {1.0, 0.99, 7.0}), Mal(10, {1.0, 1.01, 19.0})), 2000, 261, 2261},
        TSummenCase{"NinetyItemsMixedRates",
                    Und(Und(Mal(30, {1.0, 12.34, 7.0}), Mal(30, {2.3, 8.99, 19.0})), Mal(30, {1.5, 20.0, 0.0})),
                    37020 + 62040 + 90000, 2591 + 11788, 37020 + 62040 + 90000 + 2591 + 11788},
        // A credit item lowers net and VAT of its rate; a whole credit invoice is negative.
        TSummenCase{"CreditItemLowersItsRate", {{1.0, 100.0, 19.0}, {1.0, -30.0, 19.0}}, 7000, 1330, 8330},
        TSummenCase{"CreditInvoiceRoundsAwayFromZero", {{2.3, -10.35, 19.0}}, -2381, -452, -2833},
        TSummenCase{"CreditHalfCentAwayFromZero", {{0.5, -0.01, 0.0}}, -1, 0, -1},
        // An empty rate is no VAT.
        TSummenCase{"EmptyRateIsNoVat", {{1.0, 20.0, QVariant()}, {1.0, 10.0, 7.0}}, 3000, 70, 3070},
        // Each catalogue entry prints its own VAT subtotal, and the invoice's VAT is their sum
        // (2 × 1,9057 → 1,91 + 1,91), not the VAT of the whole (3,8114 → 3,81).
        TSummenCase{"InvoiceVatIsTheSumOfTheEntries", {{1.0, 10.03, 19.0, 1}, {1.0, 10.03, 19.0, 2}}, 2006, 382, 2388},
        TSummenCase{"NoItems", {}, 0, 0, 0}),
    KeloTest::PrintedName());

// This overload takes the items directly. RestCent takes the down payment in currency units:
// 149,00 gross less 49,00 leaves 100,00, and with nothing paid the whole 149,00 remains.
TEST(InvoiceSums, RemainderIsGrossLessDownPayment)
{
    const TRechnungssumme Summe = Rechnungssumme(Positionen({{2.0, 50.0, 19.0}, {1.0, 30.0, 0.0}}));
    EXPECT_EQ(Summe.RestCent(49.0), 10000);
    EXPECT_EQ(Summe.RestCent(0.0), 14900);
}

class StoredInvoiceSums : public RechnungenFixture
{
};

// Net is 2 × 50 + 30 + 2,3 × 12,30 = 100 + 30 + 28,29 = 158,29. The returned sum is in cents,
// while the stored columns hold currency amounts.
TEST_F(StoredInvoiceSums, StoresNetAndVatToTheCent)
{
    const int R = Rechnung(Patient(QStringLiteral("Berger")), QStringLiteral("R1"));
    Position(R, 2.0, 50.0, 19.0);
    Position(R, 1.0, 30.0, 0.0);
    Position(R, 2.3, 12.30, 19.0, 2);
    const TRechnungssumme Summe = RechnungsbetragSpeichern(*Daten, R);
    EXPECT_EQ(Summe.NettoCent, 15829);
    EXPECT_EQ(Summe.MwStCent, 2438);  // 19,00 + 5,38
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 158.29);
    EXPECT_DOUBLE_EQ(Scalar(QStringLiteral("SELECT MwSt FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 24.38);
}

// Betrag and MwSt are preset to 99 and 9. This proves that an invoice without items is written as
// 0 rather than left as it was.
TEST_F(StoredInvoiceSums, AnInvoiceWithoutItemsStoresZero)
{
    const int R = Rechnung(Patient(QStringLiteral("Berger")), QStringLiteral("R1"));
    Exec(QStringLiteral("UPDATE Rechnungen SET Betrag=99, MwSt=9 WHERE RechnungsID=:R"), {R});
    RechnungsbetragSpeichern(*Daten, R);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 0.0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MwSt FROM Rechnungen WHERE RechnungsID=:R"), {R}).toDouble(), 0.0);
}

// R2's 99,00 item must not leak into R1's sum of 10,00.
TEST_F(StoredInvoiceSums, OnlyTheInvoicesOwnItemsCount)
{
    const int P = Patient(QStringLiteral("Berger"));
    const int R1 = Rechnung(P, QStringLiteral("R1"));
    const int R2 = Rechnung(P, QStringLiteral("R2"));
    Position(R1, 1.0, 10.0, 19.0);
    Position(R2, 1.0, 99.0, 19.0);
    EXPECT_EQ(RechnungsbetragSpeichern(*Daten, R1).NettoCent, 1000);
}

} // namespace
