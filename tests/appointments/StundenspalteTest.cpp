// The hour column of the day views at every rhythm and display size: the
// grid the view sets up gives every hour label ("08" and its "00") room
// inside column 0 and inside the rows of its hour, measured with the fonts
// the labels are painted in; and the hours run from the first hour of the
// day to 23 in order.

#include "appointments/TimerObjects.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"

#include <QFontMetrics>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TSpaltenfall
{
    int Rhythmus;
    int Groesse;  // "Komponenten": 1 Klein, 2 Mittel, 3 Groß
    int Tagesanfang;
};

void PrintTo(const TSpaltenfall &F, std::ostream *Out)
{
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << F.Rhythmus << "_je_Stunde_" << Namen[F.Groesse] << "_ab_" << F.Tagesanfang;
}

class StundenspalteTest : public ::testing::TestWithParam<TSpaltenfall>
{
protected:
    void SetUp() override
    {
        const TSpaltenfall &F = GetParam();
        Alt = AnzeigeEinstellungen();
        AnzeigeEinstellungen().Rhythmus = F.Rhythmus;
        AnzeigeEinstellungen().Tagesanfang = F.Tagesanfang;
        TStdRegistry Settings(Dir.filePath(QStringLiteral("Kelo.ini")));
        Bilder = std::make_unique<TBilderModule>(nullptr, Settings);
        Bilder->SetDimension(static_cast<TDimension>(F.Groesse - 1));
        Grid.SetDefaultColWidth(60);
        Grid.SetDefaultRowHeight(18);
        Grid.resize(600, 800);
        DV.SetDate(QDate(2026, 5, 6));
        DV.SetView(vsWeekly);
        // The calendar window lays the columns out to its panel's width.
        Panel.resize(800, 600);
        DV.PanelResize(&Panel);
    }
    void TearDown() override { AnzeigeEinstellungen() = Alt; }

    TAnzeigeEinstellungen Alt;
    QTemporaryDir Dir;
    std::unique_ptr<TBilderModule> Bilder;
    TTimerGrid Grid;
    TDVObjects DV{&Grid};
    QWidget Panel;
};

TEST_P(StundenspalteTest, EveryHourLabelFitsItsColumnAndItsRows)
{
    const TSpaltenfall &F = GetParam();
    const TStundenspalte S = Stundenspalte(F.Rhythmus, Bilder->Magnification());
    ASSERT_EQ(Grid.ColWidth(0), S.Breite) << "the grid keeps the column's width after laying out its columns";
    ASSERT_EQ(Grid.DefaultRowHeight(), S.Zeilenhoehe) << "and its row height";
    const QFontMetrics Stunde(S.Stunde), Minuten(S.Minuten);
    EXPECT_EQ(S.Stunde.pointSize(), int(std::lround(14 * Bilder->Magnification())))
        << "the hour keeps the display size's font; the column and the rows grow instead";
    // The block of one hour without the column's right line and the hour's bottom line.
    const QRect Block(0, 0, Grid.ColWidth(0) - 1, F.Rhythmus * Grid.DefaultRowHeight() - 1);
    for (int H = F.Tagesanfang; H < 24; ++H) {
        const QString Text = QStringLiteral("%1").arg(H, 2, 10, QLatin1Char('0'));
        const QRect StundeRect(S.StundePos, QSize(Stunde.horizontalAdvance(Text), Stunde.height()));
        const QRect MinutenRect(S.MinutenPos, QSize(Minuten.horizontalAdvance(QStringLiteral("00")), Minuten.height()));
        EXPECT_TRUE(Block.contains(StundeRect)) << Text.toStdString() << " in a block of " << Block.width() << " x "
                                                << Block.height() << ", needs " << StundeRect.right() << ", "
                                                << StundeRect.bottom();
        EXPECT_TRUE(Block.contains(MinutenRect)) << "minutes of " << Text.toStdString();
        EXPECT_GT(MinutenRect.left(), StundeRect.right()) << "the minutes stand beside " << Text.toStdString();
        // The ink of the figures, not only their advance, stays inside.
        EXPECT_TRUE(Block.contains(Stunde.boundingRect(Text).translated(S.StundePos.x(), S.StundePos.y() + Stunde.ascent())))
            << Text.toStdString();
    }
}

TEST_P(StundenspalteTest, TheDayRunsFromItsFirstHourToMidnightInOrder)
{
    const TSpaltenfall &F = GetParam();
    ASSERT_EQ(Grid.RowCount(), 2 + (24 - F.Tagesanfang) * F.Rhythmus);
    int Vorher = F.Tagesanfang;
    for (int Row = 2; Row < Grid.RowCount(); ++Row) {
        const int Stunde = DV.HourOfRow(Row);
        EXPECT_TRUE(Stunde == Vorher || Stunde == Vorher + 1) << "row " << Row << " shows " << Stunde << " after " << Vorher;
        Vorher = Stunde;
    }
    EXPECT_EQ(DV.HourOfRow(2), F.Tagesanfang);
    EXPECT_EQ(DV.HourOfRow(Grid.RowCount() - 1), 23) << "the day ends at midnight";
}

std::vector<TSpaltenfall> Faelle()
{
    std::vector<TSpaltenfall> Result;
    for (int Rhythmus : {1, 2, 3, 4, 6, 12})
        for (int Groesse : {1, 2, 3})
            Result.push_back({Rhythmus, Groesse, Rhythmus == 2 ? 6 : 8});
    Result.push_back({2, 3, 0});
    return Result;
}

INSTANTIATE_TEST_SUITE_P(Rhythmen, StundenspalteTest, ::testing::ValuesIn(Faelle()),
                         [](const ::testing::TestParamInfo<TSpaltenfall> &Info) {
                             std::ostringstream Out;
                             PrintTo(Info.param, &Out);
                             return Out.str();
                         });

} // namespace
