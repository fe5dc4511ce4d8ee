// The grid of the calendar at every display size: it draws in the display
// size's font (8, 11, 14 pt), its rows hold a line of that font, and every
// day column's header shows its whole text, measured with that font against
// the column's width: the whole date where the column has room, a shorter
// form ("Mo 4.12.") only where the longer one would be cut.

#include "appointments/TimerObjects.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "tests/support/CaseNames.h"

#include <QFontMetrics>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

namespace {

struct TKopffall
{
    TTermineStates View;
    int Groesse;  // "Komponenten": 1 Klein, 2 Mittel, 3 Groß
    int Breite;   // of the panel the grid fills
};

void PrintTo(const TKopffall &F, std::ostream *Out)
{
    static const char *Ansichten[] = {"", "Tag", "Arbeitswoche", "Kalenderwoche", "Monat"};
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Ansichten[F.View] << " " << Namen[F.Groesse] << " " << F.Breite << "px";
}

constexpr int Punkte[] = {0, 8, 11, 14};

class Rasterschrift : public ::testing::TestWithParam<TKopffall>
{
protected:
    void SetUp() override
    {
        Alt = AnzeigeEinstellungen();
        AnzeigeEinstellungen().Rhythmus = 4;
        AnzeigeEinstellungen().Tagesanfang = 8;
        TStdRegistry Settings(Dir.filePath(QStringLiteral("Kelo.ini")));
        Bilder = std::make_unique<TBilderModule>(nullptr, Settings);
        Bilder->SetDimension(static_cast<TDimension>(GetParam().Groesse - 1));
        // A font of another size first: the view must set its own.
        QFont Fremd = Grid.font();
        Fremd.setPointSize(20);
        Grid.setFont(Fremd);
        Grid.SetDefaultColWidth(60);
        Grid.SetDefaultRowHeight(18);
        Grid.resize(GetParam().Breite, 600);
        // A Thursday in December: two-figure day and month.
        DV.SetDate(QDate(2026, 12, 17));
        MV.SetDate(QDate(2026, 12, 17));
        Panel.resize(GetParam().Breite, 600);
    }
    void TearDown() override { AnzeigeEinstellungen() = Alt; }

    TAnzeigeEinstellungen Alt;
    QTemporaryDir Dir;
    std::unique_ptr<TBilderModule> Bilder;
    TTimerGrid Grid;
    TDVObjects DV{&Grid};
    TMVObjects MV{&Grid};
    QWidget Panel;
};

TEST_P(Rasterschrift, EveryDayHeaderShowsItsWholeTextInTheDisplaySizesFont)
{
    const TKopffall &F = GetParam();
    DV.SetView(F.View);
    // The window's layout never gives the grid less than it asks for.
    Panel.resize(std::max(F.Breite, Grid.minimumSizeHint().expandedTo(Grid.minimumSize()).width()), 600);
    DV.PanelResize(&Panel);
    const QFont Font = Grid.font();
    ASSERT_EQ(Font.pointSize(), Punkte[F.Groesse]) << "the grid follows the display size";
    const QFontMetrics Masse(Font);
    EXPECT_GE(Grid.RowHeight(0), Masse.height() + 2) << "the header row holds a line of the font";
    EXPECT_GE(Grid.DefaultRowHeight(), Masse.height() + 2) << "a slot holds a line of the font";
    const int Form1 = DV.TageskopfFormen(DV.ColumnDate(1)).indexOf(DV.Tageskopf(1));
    for (int Col = 1; Col <= DV.DayColumns(); ++Col) {
        const QString Kopf = DV.Tageskopf(Col);
        const QStringList Formen = DV.TageskopfFormen(DV.ColumnDate(Col));
        ASSERT_TRUE(Formen.contains(Kopf)) << Kopf.toStdString();
        // Inside the lines at either side of the cell.
        EXPECT_LE(Masse.horizontalAdvance(Kopf), Grid.ColWidth(Col) - 2)
            << "\"" << Kopf.toStdString() << "\" is cut in a column of " << Grid.ColWidth(Col);
        EXPECT_EQ(Formen.indexOf(Kopf), Form1) << "every day shows the same form";
    }
    // A shorter form only where a longer one would be cut in some column.
    for (int Form = 0; Form < Form1; ++Form) {
        bool Geschnitten = false;
        for (int Col = 1; Col <= DV.DayColumns(); ++Col)
            Geschnitten |= Masse.horizontalAdvance(DV.TageskopfFormen(DV.ColumnDate(Col)).value(Form)) > Grid.ColWidth(Col) - 4;
        EXPECT_TRUE(Geschnitten) << "\"" << DV.TageskopfFormen(DV.ColumnDate(1)).value(Form).toStdString()
                                 << "\" would fit every column, \"" << DV.Tageskopf(1).toStdString() << "\" is shown";
    }
    if (F.Breite >= 1600) {
        EXPECT_EQ(DV.Tageskopf(1), DV.TageskopfFormen(DV.ColumnDate(1)).front()) << "a wide column shows the whole date";
    }
}

class Monatsschrift : public Rasterschrift
{
};

TEST_P(Monatsschrift, TheMonthDrawsInTheDisplaySizesFont)
{
    const TKopffall &F = GetParam();
    MV.SetView(vsMonthly);
    MV.PanelResize(&Panel);
    ASSERT_EQ(Grid.font().pointSize(), Punkte[F.Groesse]);
    EXPECT_GE(Grid.RowHeight(0), QFontMetrics(Grid.font()).height() + 2) << "the month's name";
    // A day's number and its booked time, in the widest figures, stay apart
    // and inside the cell, in the lowest window and in a roomy one.
    QFont Fett = Grid.font();
    Fett.setBold(true);
    for (int Hoehe : {Grid.minimumHeight(), 600}) {
        Panel.resize(std::max(F.Breite, Grid.minimumWidth()), Hoehe);
        MV.PanelResize(&Panel);
        const QRect Zelle(0, 0, Grid.ColWidth(0), Grid.RowHeight(2));
        const TMonatszelle Z = Monatszelle(Zelle, Fett, QStringLiteral("28"), QStringLiteral("10:45"));
        EXPECT_GE(Z.Zeit.width(), QFontMetrics(Z.Zeitschrift).horizontalAdvance(QStringLiteral("10:45")));
        EXPECT_GE(Z.Zeitschrift.pointSize(), Punkte[F.Groesse] * 7 / 8) << "the time stays readable";
        EXPECT_FALSE(Z.Zeit.intersects(Z.Tag)) << "in a cell of " << Zelle.width() << " x " << Zelle.height();
        EXPECT_TRUE(Zelle.contains(Z.Tag)) << "in a cell of " << Zelle.width() << " x " << Zelle.height();
        EXPECT_TRUE(Zelle.contains(Z.Zeit)) << "in a cell of " << Zelle.width() << " x " << Zelle.height() << ", the time at "
                                            << Z.Zeit.x() << ", " << Z.Zeit.y() << ", " << Z.Zeit.width() << " x "
                                            << Z.Zeit.height() << ", the day at " << Z.Tag.x() << ", " << Z.Tag.y();
    }
}

std::vector<TKopffall> Faelle()
{
    std::vector<TKopffall> Result;
    // 1600: a wide screen; 640: beside the navigator in a 1024-pixel main
    // window; 480: about the narrowest the calendar's view tabs allow.
    for (TTermineStates View : {vsDaily, vsWorkingWeekly, vsWeekly})
        for (int Groesse : {1, 2, 3})
            for (int Breite : {1600, 640, 480})
                Result.push_back({View, Groesse, Breite});
    return Result;
}

INSTANTIATE_TEST_SUITE_P(Ansichten, Rasterschrift, ::testing::ValuesIn(Faelle()), KeloTest::PrintedName());
INSTANTIATE_TEST_SUITE_P(Groessen, Monatsschrift,
                         ::testing::Values(TKopffall{vsMonthly, 1, 640}, TKopffall{vsMonthly, 2, 640},
                                           TKopffall{vsMonthly, 3, 640}),
                         KeloTest::PrintedName());

// The forms of a header, longest first, as the user reads them.
TEST(Tageskopf, TheFormsRunFromTheWholeDateToTheDayAndMonth)
{
    TTimerGrid Grid;
    TDVObjects DV{&Grid};
    DV.SetDate(QDate(2026, 12, 4));
    DV.SetView(vsWeekly);
    EXPECT_EQ(DV.TageskopfFormen(QDate(2026, 12, 4)),
              QStringList({QStringLiteral("Fr., 04.12.2026"), QStringLiteral("Fr., 04.12."), QStringLiteral("Fr 4.12."),
                           QStringLiteral("4.12.")}));
    DV.SetView(vsDaily);
    EXPECT_EQ(DV.TageskopfFormen(QDate(2026, 12, 4)).front(), QStringLiteral("Freitag, 04.12.2026"));
}

} // namespace
