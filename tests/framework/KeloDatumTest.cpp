/*
 * Tests the date field TKeloDateEdit by driving it as a user would. The fixture swaps in a message
 * handler that records every dialog text and answers OK, and it fixes today's date. A
 * parameterized test types each case's text and checks one of two outcomes: the date is taken
 * whole, or it is refused with exactly one message and no change signal. Separate tests cover a
 * minimum date, the rule that a two-digit year must not lie in the future, taking the date when
 * focus leaves by Tab, and picking a day from the calendar popup.
 */
#include "framework/KeloDatum.h"

#include "core/KeloDateTime.h"
#include "core/MessageDialog.h"

#include <QCalendarWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/FixedToday.h"
#include "tests/support/UserInput.h"

#include <ostream>

namespace {

// Shared by the parameterized suite, as a base class, and by the plain tests, as a local object.
// In both cases the handler swap lasts exactly as long as the test.
class DatumsfeldFixture
{
public:
    DatumsfeldFixture()
    {
        // Each dialog text is appended to Messages and mrOk is returned at once, so no modal
        // dialog blocks the test. The handler that was installed before is kept so it can be put
        // back.
        FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons, int) {
            Messages << Text;
            return int(mrOk);
        });
    }
    // Restores the earlier handler so that later tests do not write into a destroyed fixture's
    // Messages.
    ~DatumsfeldFixture() { SetMessageDialogHandler(FPrevious); }

    // What a user does: select the field's text, type, press a key that leaves or confirms it.
    static void Tippe(TKeloDateEdit &Feld, const QString &Text, Qt::Key Abschluss = Qt::Key_Return)
    {
        // Ctrl+A followed by Delete empties the field first, so the typed text replaces the old
        // date instead of being inserted into it.
        QTest::keyClick(&Feld, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&Feld, Qt::Key_Delete);
        KeloTest::TypeText(&Feld, Text);
        // Return confirms the entry by default; the Tab test passes Key_Tab to commit the entry by
        // leaving the field instead.
        QTest::keyClick(&Feld, Abschluss);
    }

    // Lives as long as the fixture, so every date rule the field applies sees the same day.
    const KeloTest::FixedToday Today;  // 15 June 2026
    // One entry per dialog shown. The tests read one entry as a refusal and none as an acceptance.
    QStringList Messages;

private:
    TMessageDialogHandler FPrevious;
};

// --- a typed date is taken as typed -------------------------------------------

struct TTippFall
{
    const char *Name;
    QDate Vorher;     // the field's date before typing
    const char *Text;
    QDate Danach;     // invalid: refused, the previous date stays
};

// gtest finds this overload by argument lookup, so failure output shows the case name instead of
// the struct's raw bytes.
void PrintTo(const TTippFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class DatumsfeldTippenTest : public DatumsfeldFixture, public ::testing::TestWithParam<TTippFall>
{
};

TEST_P(DatumsfeldTippenTest, TakesTheTypedDateAsAWholeOrRefusesIt)
{
    const TTippFall &Fall = GetParam();
    TKeloDateEdit Feld(Fall.Vorher);
    // Created before typing, so it counts only the signals that Tippe causes.
    QSignalSpy Geaendert(&Feld, &TKeloDateEdit::dateChanged);
    Tippe(Feld, QString::fromUtf8(Fall.Text));
    // An invalid Danach marks a case that must be refused.
    const bool Angenommen = Fall.Danach.isValid();
    EXPECT_EQ(Feld.date(), Angenommen ? Fall.Danach : Fall.Vorher);
    // Even after a short entry the field shows the full short format. For example, "1.3.26" must
    // show the formatted text of 1 March 2026.
    EXPECT_EQ(Feld.text(), KeloDateTime::formatShortDate(Feld.date()));
    EXPECT_EQ(Messages.size(), Angenommen ? 0 : 1) << Messages.join(QLatin1Char('|')).toStdString();
    // A date that is accepted but equal to the old one must not signal: "TheSameDateAgain" expects
    // zero.
    EXPECT_EQ(Geaendert.count(), Angenommen && Fall.Danach != Fall.Vorher ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Datumsfeld, DatumsfeldTippenTest,
    ::testing::Values(
        // The 31st over a month of 30 days: the month changes with the day.
        TTippFall{"The31stOverNovember", QDate(2026, 11, 30), "31.12.2026", QDate(2026, 12, 31)},
        TTippFall{"The31stOverFebruary", QDate(2026, 2, 28), "31.03.2026", QDate(2026, 3, 31)},
        TTippFall{"MonthEndIntoTheNextYear", QDate(2026, 11, 30), "31.01.2027", QDate(2027, 1, 31)},
        TTippFall{"LeapDay", QDate(2026, 11, 30), "29.02.2028", QDate(2028, 2, 29)},
        TTippFall{"ShortFormAndTwoDigitYear", QDate(2026, 11, 30), "1.3.26", QDate(2026, 3, 1)},
        TTippFall{"TheSameDateAgain", QDate(2026, 11, 30), "30.11.2026", QDate(2026, 11, 30)},
        // Days that do not exist are refused, never moved to a neighbour.
        TTippFall{"The31stOfNovember", QDate(2026, 10, 31), "31.11.2026", QDate()},
        TTippFall{"LeapDayOfACommonYear", QDate(2026, 11, 30), "29.02.2027", QDate()},
        TTippFall{"Letters", QDate(2026, 11, 30), "morgen", QDate()},
        TTippFall{"Empty", QDate(2026, 11, 30), "", QDate()}),
    KeloTest::PrintedName());

// The minimum is 1 January 1800 and the typed date is one day before it. The date must stay 1 May
// 1970, and the single message must name the limit as "01.01.1800".
TEST(Datumsfeld, ADateOutsideTheRangeIsRefusedWithItsLimit)
{
    DatumsfeldFixture F;
    TKeloDateEdit Feld(QDate(1970, 5, 1));
    Feld.setMinimumDate(QDate(1800, 1, 1));
    DatumsfeldFixture::Tippe(Feld, QStringLiteral("31.12.1799"));
    EXPECT_EQ(Feld.date(), QDate(1970, 5, 1));
    ASSERT_EQ(F.Messages.size(), 1);
    EXPECT_TRUE(F.Messages.first().contains(QStringLiteral("01.01.1800"))) << F.Messages.first().toStdString();
}

// Read in the current century, "26" would give 5 August 2026, which lies after the fixed today of
// 15 June. Under NotInFuture the year must fall back a century to 1926.
TEST(Datumsfeld, ATwoDigitBirthYearIsNeverInTheFuture)
{
    DatumsfeldFixture F;  // today 15 June 2026
    TKeloDateEdit Feld(QDate(1970, 5, 1));
    Feld.setYearRule(KeloDateTime::TYearRule::NotInFuture);
    DatumsfeldFixture::Tippe(Feld, QStringLiteral("05.08.26"));
    EXPECT_EQ(Feld.date(), QDate(1926, 8, 5));
}

TEST(Datumsfeld, LeavingTheFieldTakesTheTypedDate)
{
    DatumsfeldFixture F;
    QWidget Fenster;
    // Owned by Fenster and freed with it; a real, active window is needed so that Tab actually
    // moves focus.
    auto *Feld = new TKeloDateEdit(QDate(2026, 11, 30), &Fenster);
    auto *Weiter = new QLineEdit(&Fenster);
    Weiter->move(0, 40);
    Fenster.show();
    QApplication::setActiveWindow(&Fenster);
    // Focus changes only reach an active window, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Fenster));
    Feld->setFocus(Qt::TabFocusReason);
    DatumsfeldFixture::Tippe(*Feld, QStringLiteral("31.12.2026"), Qt::Key_Tab);
    EXPECT_TRUE(Weiter->hasFocus());
    EXPECT_EQ(Feld->date(), QDate(2026, 12, 31));
}

TEST(Datumsfeld, APickedDayIsTakenAtOnce)
{
    DatumsfeldFixture F;
    TKeloDateEdit Feld(QDate(2026, 11, 30));
    // Opens the popup with the field's current date selected. Emitting clicked directly stands in
    // for a mouse click on a day, and the popup must be gone afterwards.
    QCalendarWidget *Kalender = Feld.ShowPicker();
    ASSERT_NE(Kalender, nullptr);
    EXPECT_EQ(Kalender->selectedDate(), QDate(2026, 11, 30));
    emit Kalender->clicked(QDate(2026, 12, 31));
    EXPECT_EQ(Feld.date(), QDate(2026, 12, 31));
    EXPECT_EQ(Feld.Picker(), nullptr);
}

} // namespace
