/*
 * Tests the data-aware date edit and its calendar picker against a memory dataset of two invoices.
 * DatumFixture builds the dataset and binds the edit to Zahlungsdatum. It also fixes today and
 * replaces the message handler, so messages are collected; the destructor restores the previous
 * handler. The tests check which day the calendar opens on, that picking a day or clearing writes
 * the field, that typed text meets the same rule through the data link's UpdateRecord, and that
 * each read-only state withdraws both calendar and clearing.
 */
#include "framework/KeloDBDatum.h"

#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/MemoryDataSet.h"
#include "core/MessageDialog.h"

#include <QAction>
#include <QCalendarWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/FixedToday.h"

#include <ostream>

namespace {

// Two invoices: the first paid on 3 May 2026, the second still open.
class DatumFixture
{
public:
    DatumFixture()
    {
        Rechnungen.setObjectName(QStringLiteral("Rechnungen"));
        Rechnungen.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
        Rechnungen.AddFieldDef(QStringLiteral("Zahlungsdatum"), TFieldType::ftDateTime);
        // Records are appended before Open, and the edit is bound afterwards, so it starts on
        // invoice 1.
        Rechnungen.AppendRecord({1, QDate(2026, 5, 3)});
        Rechnungen.AppendRecord({2, QVariant()});
        Rechnungen.Open();
        Edit.SetDataSet(&Rechnungen);
        Edit.SetDataField(QStringLiteral("Zahlungsdatum"));
        // Every message is answered with mrOk, and only its text is kept.
        FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Text;
            return int(mrOk);
        });
    }
    ~DatumFixture() { SetMessageDialogHandler(FPrevious); }

    QVariant Stored() const { return Rechnungen.FieldByName(QStringLiteral("Zahlungsdatum"))->Value(); }
    // An ASSERT here only leaves this helper, so callers wrap GoTo in ASSERT_NO_FATAL_FAILURE to
    // stop the test.
    void GoTo(int ID) { ASSERT_TRUE(Rechnungen.Locate(QStringLiteral("ID"), ID)); }

    // Declared first, so the fixed day is in force before the edit is built and until after it is
    // gone.
    const KeloTest::FixedToday Today;  // 15 June 2026
    TMemoryDataSet Rechnungen;
    TKeloDBDateEdit Edit;
    QStringList Messages;

private:
    TMessageDialogHandler FPrevious;
};

// --- where the calendar opens, and that opening it stores nothing -------------

struct TOeffnenFall
{
    const char *Name;
    int Rechnung;
    QDate Kalender;      // the day the calendar shows
    const char *Text;    // what the edit shows
};

void PrintTo(const TOeffnenFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class DatumOeffnen : public ::testing::TestWithParam<TOeffnenFall>
{
};

TEST_P(DatumOeffnen, ShowsTheStoredDayOrTodayAndStoresNothing)
{
    const TOeffnenFall &Fall = GetParam();
    DatumFixture F;
    ASSERT_NO_FATAL_FAILURE(F.GoTo(Fall.Rechnung));
    const QVariant Vorher = F.Stored();
    // PickerDate is checked before the calendar opens, and must match the day the opened calendar
    // selects.
    EXPECT_EQ(F.Edit.PickerDate(), Fall.Kalender);
    QCalendarWidget *Kalender = F.Edit.ShowPicker();
    ASSERT_TRUE(Kalender);
    EXPECT_EQ(Kalender->selectedDate(), Fall.Kalender);
    EXPECT_EQ(F.Edit.Picker(), Kalender);
    F.Edit.ClosePicker();
    // Looking at the calendar is no payment: the field and the edit are as they were.
    EXPECT_EQ(F.Stored(), Vorher);
    EXPECT_EQ(F.Edit.text(), QString::fromUtf8(Fall.Text));
    EXPECT_EQ(F.Rechnungen.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(F.Messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, DatumOeffnen,
    ::testing::Values(TOeffnenFall{"Bezahlt", 1, QDate(2026, 5, 3), "03.05.2026"},
                      TOeffnenFall{"Offen", 2, QDate(2026, 6, 15), ""}),
    KeloTest::PrintedName());

// --- picking, clearing, typing: one input rule ------------------------------------

TEST(KeloDBDateEdit, PickingADayInTheCalendarStoresItWithoutTimeAndEditsTheRow)
{
    DatumFixture F;
    ASSERT_NO_FATAL_FAILURE(F.GoTo(2));
    QDate Gemeldet;
    // Records the day sent with DatePicked, to check that picking announces the chosen date.
    QObject::connect(&F.Edit, &TKeloDBDateEdit::DatePicked, [&Gemeldet](const QDate &D) { Gemeldet = D; });
    QCalendarWidget *Kalender = F.Edit.ShowPicker();
    ASSERT_TRUE(Kalender);
    // Emitting clicked stands in for a mouse click on 12 June.
    emit Kalender->clicked(QDate(2026, 6, 12));
    EXPECT_EQ(F.Edit.Picker(), nullptr);  // the calendar closes
    EXPECT_EQ(F.Rechnungen.State(), TDataSetState::dsEdit);
    EXPECT_EQ(F.Stored(), QVariant(KeloDateTime::fromDate(QDate(2026, 6, 12))));
    // The picked day is stored at midnight, with no time of day.
    EXPECT_EQ(F.Rechnungen.FieldByName(QStringLiteral("Zahlungsdatum"))->AsDateTime().time(), QTime(0, 0));
    EXPECT_EQ(F.Edit.text(), QStringLiteral("12.06.2026"));
    EXPECT_EQ(Gemeldet, QDate(2026, 6, 12));
    F.Rechnungen.Post();
    EXPECT_EQ(F.Stored(), QVariant(KeloDateTime::fromDate(QDate(2026, 6, 12))));
}

TEST(KeloDBDateEdit, TheClearButtonEmptiesTheField)
{
    DatumFixture F;
    ASSERT_NO_FATAL_FAILURE(F.GoTo(1));
    // The clear action is visible only while the field holds a date.
    ASSERT_TRUE(F.Edit.ClearAction()->isVisible());
    F.Edit.ClearAction()->trigger();
    EXPECT_TRUE(F.Stored().isNull());
    EXPECT_EQ(F.Edit.text(), QString());
    EXPECT_FALSE(F.Edit.ClearAction()->isVisible());  // nothing left to clear
    F.Rechnungen.Post();
    EXPECT_TRUE(F.Stored().isNull());
}

struct TTippFall
{
    const char *Name;
    const char *Getippt;
    QVariant Gespeichert;   // what the field holds afterwards
    const char *Meldung;    // a part of the message, or empty
};

void PrintTo(const TTippFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class DatumTippen : public ::testing::TestWithParam<TTippFall>
{
};

TEST_P(DatumTippen, TypedTextGoesThroughTheSameRule)
{
    const TTippFall &Fall = GetParam();
    DatumFixture F;
    ASSERT_NO_FATAL_FAILURE(F.GoTo(1));
    F.Edit.selectAll();
    QTest::keyClick(&F.Edit, Qt::Key_Delete);
    QTest::keyClicks(&F.Edit, QString::fromUtf8(Fall.Getippt));
    // UpdateRecord is called directly, to run the same check that leaving the control or posting
    // would.
    const bool Angenommen = F.Edit.DataLink().UpdateRecord();
    EXPECT_EQ(F.Stored(), Fall.Gespeichert);
    // An empty Meldung means the text must be accepted without any message.
    if (*Fall.Meldung) {
        EXPECT_FALSE(Angenommen);
        ASSERT_EQ(F.Messages.size(), 1);
        EXPECT_TRUE(F.Messages.first().contains(QString::fromUtf8(Fall.Meldung))) << F.Messages.first().toStdString();
        EXPECT_EQ(F.Edit.text(), QString::fromUtf8(Fall.Getippt));  // kept for correcting
    } else {
        EXPECT_TRUE(Angenommen);
        EXPECT_TRUE(F.Messages.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, DatumTippen,
    ::testing::Values(
        TTippFall{"LeerWirdNull", "", QVariant(), ""},
        TTippFall{"GueltigesDatum", "1.6.26", QVariant(KeloDateTime::fromDate(QDate(2026, 6, 1))), ""},
        TTippFall{"KeinTag", "31.02.2026", QVariant(KeloDateTime::fromDate(QDate(2026, 5, 3))), "kein g\u00FCltiges Datum"},
        TTippFall{"Buchstaben", "morgen", QVariant(KeloDateTime::fromDate(QDate(2026, 5, 3))), "kein g\u00FCltiges Datum"}),
    KeloTest::PrintedName());

// --- read-only: no calendar, no clear button ------------------------------------

struct TSperrFall
{
    const char *Name;
    void (*Sperren)(DatumFixture &);
};

void PrintTo(const TSperrFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

// Three ways to lock the edit: the control, the dataset, or a closed dataset.
const TSperrFall SperrFaelle[] = {
    {"EditNurLesen", [](DatumFixture &F) { F.Edit.SetReadOnly(true); }},
    {"DatenmengeNurLesen", [](DatumFixture &F) { F.Rechnungen.SetReadOnly(true); }},
    {"DatenmengeGeschlossen", [](DatumFixture &F) { F.Rechnungen.Close(); }},
};

class DatumGesperrt : public ::testing::TestWithParam<TSperrFall>
{
};

TEST_P(DatumGesperrt, OffersNeitherCalendarNorClearingAndChangesNothing)
{
    DatumFixture F;
    ASSERT_NO_FATAL_FAILURE(F.GoTo(1));
    GetParam().Sperren(F);
    EXPECT_TRUE(F.Edit.isReadOnly());
    EXPECT_FALSE(F.Edit.PickerEnabled());
    EXPECT_FALSE(F.Edit.PickerAction()->isEnabled());
    EXPECT_FALSE(F.Edit.ClearAction()->isVisible());
    EXPECT_EQ(F.Edit.ShowPicker(), nullptr);
    // The programmatic entry points PickDate and ClearDate must also refuse, not only the buttons.
    EXPECT_FALSE(F.Edit.PickDate(QDate(2026, 6, 1)));
    EXPECT_FALSE(F.Edit.ClearDate());
    // A closed dataset cannot be read, so the stored value is only checked while it is open.
    if (F.Rechnungen.Active()) {
        EXPECT_EQ(F.Stored(), QVariant(KeloDateTime::fromDate(QDate(2026, 5, 3))));
        EXPECT_EQ(F.Rechnungen.State(), TDataSetState::dsBrowse);
    }
}

INSTANTIATE_TEST_SUITE_P(Faelle, DatumGesperrt, ::testing::ValuesIn(SperrFaelle), KeloTest::PrintedName());

TEST(KeloDBDateEdit, BecomingReadOnlyClosesAnOpenCalendarAndEditableAgainOffersIt)
{
    DatumFixture F;
    ASSERT_NO_FATAL_FAILURE(F.GoTo(2));
    ASSERT_TRUE(F.Edit.ShowPicker());
    // Turning read-only closes the open calendar. Turning editable again enables it once more.
    F.Edit.SetReadOnly(true);
    EXPECT_EQ(F.Edit.Picker(), nullptr);
    F.Edit.SetReadOnly(false);
    EXPECT_TRUE(F.Edit.PickerAction()->isEnabled());
    EXPECT_TRUE(F.Edit.ShowPicker());
}

TEST(KeloDBDateEdit, AltDownOpensTheCalendar)
{
    DatumFixture F;
    // No GoTo is called, so the edit is still on invoice 1, and the calendar opens on its paid
    // day.
    QTest::keyClick(&F.Edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(F.Edit.Picker());
    EXPECT_EQ(F.Edit.Picker()->selectedDate(), QDate(2026, 5, 3));
}

} // namespace
