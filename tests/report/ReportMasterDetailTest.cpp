/*
 * Renders a master-detail invoice layout and checks page by page that each cost-type group prints
 * its header, every position in order and its sum footer. GroupedPositions supplies the data: a
 * counting table of groups, plus a callback connection of positions that restarts whenever First
 * is called and reads the master's current group id while it fills a row. groupSection nests the
 * positions section, with its header and footer, inside the group section. The test walks each
 * page's texts in order and carries group and position across page breaks.
 */
#include "tests/report/ReportTestSupport.h"

#include "report/ReportProject.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

using namespace ReportTest;

namespace {

// Cost-type groups with their positions, as an invoice prints them: the
// positions connection restarts for every group and reads the group's id.
class GroupedPositions
{
public:
    // Fills the master view with groups numbered from 1. Positions are not stored; the handlers
    // set up in install generate them.
    GroupedPositions(int groups, int positionsPerGroup)
        : FGroups(std::make_shared<CountingConnection>(columns({{"GruppeID", TReportColumnType::Integer},
                                                                {"Kategorie", TReportColumnType::String}})))
        , FPositionsPerGroup(positionsPerGroup)
    {
        for (int group = 1; group <= groups; ++group)
            FGroups->append({group, QStringLiteral("Kostenart %1 – Akupunktur").arg(group)});
    }

    void install(TReportProject &project)
    {
        project.addDataView(QStringLiteral("Gruppen"), FGroups);
        TReportDataView *groups = project.dataView(QStringLiteral("Gruppen"));
        // The handlers share the counter through a shared_ptr because the connection keeps them
        // after install returns. firsts points to the same count as FPositionFirsts, so the test
        // can read how often First ran.
        auto counter = std::make_shared<int>(0);
        auto firsts = FPositionFirsts;
        const int perGroup = FPositionsPerGroup;
        TReportCallbackConnection::Handlers handlers;
        handlers.First = [counter, firsts] {
            *counter = 1;
            ++*firsts;
        };
        handlers.Next = [counter] { ++*counter; };
        // First sets the counter to 1 and each Next adds one. With perGroup 3, Eof stays false for
        // positions 1 to 3 and turns true when the counter reaches 4.
        handlers.Eof = [counter, perGroup] { return *counter > perGroup; };
        // groups points at the project's master view, so GetRow reads whichever group row the
        // master is on when the detail is filled. Each amount is 10.5 times the position number.
        handlers.GetRow = [counter, groups](TReportRow &row) {
            row.setInteger(QStringLiteral("Position"), *counter);
            row.setString(QStringLiteral("Text"), positionText(groups->value(QStringLiteral("GruppeID")).toInt(),
                                                               *counter));
            row.setFloat(QStringLiteral("Betrag"), 10.5 * *counter);
        };
        project.addDataView(QStringLiteral("Positionen"),
                            std::make_shared<TReportCallbackConnection>(
                                columns({{"Position", TReportColumnType::Integer},
                                         {"Text", TReportColumnType::String},
                                         {"Betrag", TReportColumnType::Float}}),
                                handlers));
    }

    // Pads the position to three digits: group 2, position 7 gives G2 Pos. 007 Moxibustion.
    static QString positionText(int group, int position)
    {
        return QStringLiteral("G%1 Pos. %2 Moxibustion").arg(group).arg(position, 3, 10, QLatin1Char('0'));
    }

    std::shared_ptr<CountingConnection> FGroups;
    std::shared_ptr<int> FPositionFirsts = std::make_shared<int>(0);
    int FPositionsPerGroup;
};

TReportSection groupSection()
{
    // The master band has zero height and no elements, so every printed text comes from the detail
    // bands.
    TReportBand groupRow(QStringLiteral("Gruppe"), 0.0);
    TReportBand header(QStringLiteral("Spaltenkopf"), 12.0);
    header.add(TReportElement::text(QRectF(0, 0, 170, 5), TReportValue::field(QStringLiteral("Gruppen"),
                                                                               QStringLiteral("Kategorie")),
                                    TReportFont::bold(10)));
    header.add(TReportElement::text(QRectF(0, 6, 15, 4), TReportValue::caption(QStringLiteral("Pos.")),
                                    TReportFont::bold(9)));
    TReportBand row(QStringLiteral("Position"), 5.0);
    row.add(TReportElement::text(QRectF(0, 0, 15, 4), TReportValue::field(QStringLiteral("Positionen"),
                                                                           QStringLiteral("Position"))));
    row.add(TReportElement::text(QRectF(15, 0, 110, 4), TReportValue::field(QStringLiteral("Positionen"),
                                                                             QStringLiteral("Text"))));
    row.add(TReportElement::text(QRectF(130, 0, 40, 4), TReportValue::field(QStringLiteral("Positionen"),
                                                                             QStringLiteral("Betrag")),
                                 {}, Qt::AlignRight));
    TReportBand footer(QStringLiteral("Summe"), 8.0);
    // The sum text is computed when the footer is filled and reads the category from the master's
    // current row, so it names the group whose positions end above it.
    footer.add(TReportElement::text(
        QRectF(0, 1, 170, 5), TReportValue::computed([](const TReportContext &context) {
            return QStringLiteral("Summe %1").arg(context.text(QStringLiteral("Gruppen"), QStringLiteral("Kategorie")));
        })));

    TReportSection groups = TReportSection::data(QStringLiteral("Gruppen"), groupRow);
    // addDetail nests the positions section in the group section, so it runs once for each group
    // row.
    groups.addDetail(TReportSection::data(QStringLiteral("Positionen"), row).withHeader(header).withFooter(footer));
    return groups;
}

struct GroupCase
{
    int Groups;
    int Positions;
};

void PrintTo(const GroupCase &c, std::ostream *out) { *out << c.Groups << " x " << c.Positions; }

class ReportMasterDetail : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(ReportMasterDetail, DetailRestartsPerMasterRowAndRepeatsItsHeader)
{
    const GroupCase c = GetParam();
    TReportProject project;
    GroupedPositions data(c.Groups, c.Positions);
    data.install(project);
    TReportLayout &layout = project.addLayout(QStringLiteral("Rechnung"));
    layout.ownPageStyle() = plainPage();
    layout.add(groupSection());
    ASSERT_TRUE(project.selectReport(QStringLiteral("Rechnung")));
    const TReportDocument document = *project.render();

    // First must run once per group, which shows the detail restarts for each master row.
    EXPECT_EQ(*data.FPositionFirsts, c.Groups);
    int group = 1;
    int position = 1;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QStringList texts = document.pageTexts(page);
        int i = 0;
        // A page that continues a group starts with the group's header again.
        if (page > 0 && position > 1) {
            ASSERT_GE(texts.size(), 2);
            EXPECT_EQ(texts.at(0), QStringLiteral("Kostenart %1 – Akupunktur").arg(group)) << "page " << page;
            EXPECT_EQ(texts.at(1), QStringLiteral("Pos.")) << "page " << page;
            i = 2;
        }
        while (i < texts.size()) {
            // A group that starts anywhere on a page opens with its category and the Pos. caption
            // before its first row.
            if (position == 1) {
                ASSERT_LT(i + 1, texts.size());
                EXPECT_EQ(texts.at(i), QStringLiteral("Kostenart %1 – Akupunktur").arg(group));
                EXPECT_EQ(texts.at(i + 1), QStringLiteral("Pos."));
                i += 2;
            }
            // Each position adds three texts: number, text and amount.
            ASSERT_LT(i + 2, texts.size()) << "page " << page;
            EXPECT_EQ(texts.at(i), QString::number(position)) << "page " << page;
            EXPECT_EQ(texts.at(i + 1), GroupedPositions::positionText(group, position)) << "page " << page;
            // 10,50 per position, thousands grouped as on screen ("1.249,50").
            const int euros = int(10.5 * position);
            // Rebuilds the expected amount. For position 96, 10.5 × 96 = 1008, which splits into 1
            // and the padded remainder 008. The position is even, so ,00 follows, giving 1.008,00.
            const QString whole = euros >= 1000 ? QStringLiteral("%1.%2").arg(euros / 1000).arg(euros % 1000, 3, 10, QLatin1Char('0'))
                                                : QString::number(euros);
            EXPECT_EQ(texts.at(i + 2), QStringLiteral("%1,%2").arg(whole, QLatin1String(position % 2 ? "50" : "00")));
            i += 3;
            // The footer must follow the group's last position on the same page. If it is pushed
            // to the next page, the assert on the index fails.
            if (++position > c.Positions) {
                ASSERT_LT(i, texts.size());
                EXPECT_EQ(texts.at(i), QStringLiteral("Summe Kostenart %1 – Akupunktur").arg(group));
                ++i;
                ++group;
                position = 1;
            }
        }
    }
    // group ends one past the last group only if every group's footer was printed.
    EXPECT_EQ(group, c.Groups + 1) << "groups printed";
    // The master connection is expected to close exactly once for the whole render.
    EXPECT_EQ(data.FGroups->Closes, 1);
}

// Cases range from one group with one position to groups of 120 five-high rows, which cannot fit
// on one page, and to many short groups.
INSTANTIATE_TEST_SUITE_P(Groups, ReportMasterDetail,
                         ::testing::Values(GroupCase{1, 1}, GroupCase{3, 40}, GroupCase{2, 47}, GroupCase{5, 120},
                                           GroupCase{12, 3}), KeloTest::PrintedName());

} // namespace
