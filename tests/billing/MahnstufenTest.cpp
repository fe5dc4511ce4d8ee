#include "billing/Mahnstufen.h"

#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

// Editable fields and red labels written as letters, so a case reads like the
// window: D invoice date, Z payment date, A down payment, R remainder shown,
// 1 2 3 reminder dates editable; red labels apart.
struct TMahnCase
{
    const char *Name;
    TMahnrechnung Rechnung;
    QDate Heute;
    int Stufe;
    const char *Editierbar;
    const char *Rot;
};

void PrintTo(const TMahnCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

std::string Felder(const TMahnzustand &Z)
{
    std::string S;
    if (Z.RechnungsdatumEditierbar)
        S += 'D';
    if (Z.ZahlungsdatumEditierbar)
        S += 'Z';
    if (Z.AnzahlungEditierbar)
        S += 'A';
    if (Z.RestbetragSichtbar)
        S += 'R';
    for (int i = 0; i < 3; ++i)
        if (Z.MahnungEditierbar[size_t(i)])
            S += char('1' + i);
    return S;
}

std::string Rote(const TMahnzustand &Z)
{
    std::string S;
    for (int i = 0; i < 3; ++i)
        if (Z.MahnungRot[size_t(i)])
            S += char('1' + i);
    return S;
}

QDate D(int Monat, int Tag)
{
    return QDate(2026, Monat, Tag);
}

TMahnrechnung Offen(const QDate &Datum, const QDate &M1 = {}, const QDate &M2 = {}, const QDate &M3 = {})
{
    TMahnrechnung R;
    R.Offen = true;
    R.Rechnungsdatum = Datum;
    R.Mahnungen = {M1, M2, M3};
    return R;
}

TMahnrechnung Bezahlt(TMahnrechnung R, const QDate &Am)
{
    R.Zahlungsdatum = Am;
    return R;
}

TMahnrechnung Gesperrt(TMahnrechnung R)
{
    R.Gesperrt = true;
    return R;
}

class ReminderStates : public ::testing::TestWithParam<TMahnCase>
{
};

TEST_P(ReminderStates, FollowTheDatesAndToday)
{
    const TMahnzustand Z = Mahnzustand(GetParam().Rechnung, GetParam().Heute);
    EXPECT_EQ(Z.Mahnstufe, GetParam().Stufe);
    EXPECT_EQ(Felder(Z), GetParam().Editierbar);
    EXPECT_EQ(Rote(Z), GetParam().Rot);
}

INSTANTIATE_TEST_SUITE_P(
    Billing, ReminderStates,
    ::testing::Values(
        // No invoice: everything read-only, the remainder hidden.
        TMahnCase{"NoInvoice", TMahnrechnung{}, D(3, 30), 0, "", ""},
        // Undated and unpaid: date and down payment, no payment date yet.
        TMahnCase{"Undated", Offen(QDate()), D(3, 30), 0, "DAR", ""},
        // 28 days after 1 March is 29 March: the first reminder comes the day after.
        TMahnCase{"Day28NoReminderYet", Offen(D(3, 1)), D(3, 29), 0, "DZAR", ""},
        TMahnCase{"Day29FirstReminderDue", Offen(D(3, 1)), D(3, 30), 0, "DZAR1", "1"},
        // A first reminder fixes the invoice date; the second is due 14 days after it.
        TMahnCase{"FirstReminderSent", Offen(D(3, 1), D(4, 1)), D(4, 15), 1, "ZAR1", ""},
        TMahnCase{"SecondReminderDue", Offen(D(3, 1), D(4, 1)), D(4, 16), 1, "ZAR12", "2"},
        // The third is due 7 days after the second; the second stays editable until the third is set.
        TMahnCase{"SecondReminderSent", Offen(D(3, 1), D(4, 1), D(4, 20)), D(4, 27), 2, "ZAR2", ""},
        TMahnCase{"ThirdReminderDue", Offen(D(3, 1), D(4, 1), D(4, 20)), D(4, 28), 2, "ZAR23", "3"},
        TMahnCase{"ThirdReminderSent", Offen(D(3, 1), D(4, 1), D(4, 20), D(4, 28)), D(5, 10), 3, "ZAR3", "3"},
        // The dates set decide the level, not their order.
        TMahnCase{"SecondAndThirdWithoutFirstIsLevel3", Offen(D(3, 1), {}, D(4, 20), D(4, 28)), D(5, 10), 3, "DZAR1",
                  "1"},
        TMahnCase{"OnlyThirdIsLevel3", Offen(D(3, 1), {}, {}, D(4, 28)), D(3, 10), 3, "DZAR", ""},
        // Paid: only the payment date, the remainder hidden, whatever was reminded.
        TMahnCase{"PaidOnlyPaymentDate", Bezahlt(Offen(D(3, 1)), D(3, 20)), D(6, 1), 0, "Z", ""},
        TMahnCase{"PaidAfterThreeReminders", Bezahlt(Offen(D(3, 1), D(4, 1), D(4, 20), D(4, 28)), D(5, 2)), D(6, 1),
                  3, "Z", ""},
        // Printed under the bookkeeping lock: the invoice date stays, the payment side does not.
        TMahnCase{"LockedKeepsTheInvoiceDate", Gesperrt(Offen(D(3, 1))), D(3, 30), 0, "ZAR1", "1"},
        TMahnCase{"LockedUndatedKeepsNoDate", Gesperrt(Offen(QDate())), D(3, 30), 0, "AR", ""}),
    KeloTest::PrintedName());

struct TStufeCase
{
    const char *Name;
    bool Erste, Zweite, Dritte;
    int Stufe;
};

void PrintTo(const TStufeCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class ReminderLevel : public ::testing::TestWithParam<TStufeCase>
{
};

TEST_P(ReminderLevel, IsTheHighestDateSet)
{
    const QDate Tag(2026, 4, 1);
    EXPECT_EQ(Mahnstufe({GetParam().Erste ? Tag : QDate(), GetParam().Zweite ? Tag : QDate(),
                         GetParam().Dritte ? Tag : QDate()}),
              GetParam().Stufe);
}

INSTANTIATE_TEST_SUITE_P(Billing, ReminderLevel,
                         ::testing::Values(TStufeCase{"None", false, false, false, 0},
                                           TStufeCase{"First", true, false, false, 1},
                                           TStufeCase{"FirstAndSecond", true, true, false, 2},
                                           TStufeCase{"SecondOnly", false, true, false, 2},
                                           TStufeCase{"SecondAndThird", false, true, true, 3},
                                           TStufeCase{"All", true, true, true, 3}),
                         KeloTest::PrintedName());

} // namespace
