/*
 * Tests how lists break across pages. It checks that every row appears once and in order, that the
 * column header opens each page, that texts stay inside the page body, and that pages fill before
 * a new one starts. The ReportPagination fixture builds a project from a ListCase with a title
 * band, a header and a row band over a table connection, and renders it. Further tests cover a
 * header that must move with its first row, an empty view, a header taller than a page, and blank
 * band height at the foot of a page.
 */
#include "tests/report/ReportTestSupport.h"

#include "report/ReportProject.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

using namespace ReportTest;

namespace {

// Four-digit zero padding gives every row a distinct text of equal length: row 7 is Zeile 0007
// Ärztin.
QString rowText(int row) { return QStringLiteral("Zeile %1 Ärztin").arg(row, 4, 10, QLatin1Char('0')); }

struct ListCase
{
    int Rows;
    double RowHeight; // mm
    double HeaderHeight;
};

void PrintTo(const ListCase &c, std::ostream *out)
{
    *out << c.Rows << " rows of " << c.RowHeight << " mm, header " << c.HeaderHeight << " mm";
}

class ReportPagination : public ::testing::TestWithParam<ListCase>
{
protected:
    // A list of rows under a column header, with a title band above.
    TReportDocument renderList(const ListCase &c)
    {
        auto connection = std::make_shared<TReportTableConnection>(columns({{"Text", TReportColumnType::String}}));
        for (int row = 1; row <= c.Rows; ++row)
            connection->append({rowText(row)});
        project.addDataView(QStringLiteral("Liste"), connection);
        TReportLayout &layout = project.addLayout(QStringLiteral("Liste"));
        layout.ownPageStyle() = plainPage();
        layout.add(TReportSection::fixed(
            TReportBand(QStringLiteral("Titel"), 20.0)
                .add(TReportElement::text(QRectF(0, 0, 170, 10), TReportValue::text(QStringLiteral("Überschrift")),
                                          TReportFont::bold(14)))));
        TReportBand header(QStringLiteral("Spaltenkopf"), c.HeaderHeight);
        header.add(TReportElement::text(QRectF(0, 0, 100, 4), TReportValue::caption(QStringLiteral("Bezeichnung")),
                                        TReportFont::bold(9)));
        TReportBand row(QStringLiteral("Zeile"), c.RowHeight);
        row.add(TReportElement::text(QRectF(0, 0, 100, 4), TReportValue::field(QStringLiteral("Liste"),
                                                                                QStringLiteral("Text")),
                                     TReportFont::sized(9)));
        layout.add(TReportSection::data(QStringLiteral("Liste"), row)).withHeader(header);
        // EXPECT is used rather than ASSERT because gtest's fatal ASSERT macros only work in
        // functions that return void.
        EXPECT_TRUE(project.selectReport(QStringLiteral("Liste")));
        return *project.render();
    }

    // A fixture member, so each test starts from a fresh project.
    TReportProject project;
};

TEST_P(ReportPagination, EveryRowExactlyOnceInOrderWithHeaderOnEveryPage)
{
    const ListCase c = GetParam();
    const TReportDocument document = renderList(c);

    // Rows must continue in sequence across pages. With 5 mm rows and a 267 mm body, page 1 holds
    // (267 − 20 − 6) / 5 = 48.2, so 48 rows. Each later page holds (267 − 6) / 5 = 52.2, so 52
    // rows. The 48 to 50 and 98 to 100 cases sit at those two boundaries.
    int expected = 1;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QStringList texts = document.pageTexts(page);
        ASSERT_FALSE(texts.isEmpty()) << "empty page " << page;
        // The header opens every page the rows run onto (after the title on page 1).
        const int headerAt = page == 0 ? 1 : 0;
        ASSERT_GT(texts.size(), headerAt);
        EXPECT_EQ(texts.at(headerAt), QStringLiteral("Bezeichnung")) << "page " << page;
        // Exactly one header per page, so a continued page neither lacks the header nor shows it
        // twice.
        EXPECT_EQ(texts.count(QStringLiteral("Bezeichnung")), 1) << "page " << page;
        for (int i = headerAt + 1; i < texts.size(); ++i)
            EXPECT_EQ(texts.at(i), rowText(expected++)) << "page " << page;
    }
    // expected has counted every row seen. A lost or extra row makes it differ from Rows.
    EXPECT_EQ(expected - 1, c.Rows);
}

TEST_P(ReportPagination, RowsStayInsideThePageBody)
{
    const ListCase c = GetParam();
    const TReportDocument document = renderList(c);
    const double top = ReportUnits::fromMillimetres(15.0);
    // This layout has no page footer, so the body runs from 15 mm to 282 mm, which is 267 mm.
    const double bottom = ReportUnits::fromMillimetres(297.0 - 15.0);
    for (const PlacedText &text : placedTexts(document)) {
        EXPECT_GE(text.Top, top - 0.01) << text.Text.toStdString();
        EXPECT_LE(text.Bottom, bottom + 0.01) << text.Text.toStdString();
    }
    // Pages are filled: no page but the last is less than nearly full.
    const double rowUnits = ReportUnits::fromMillimetres(c.RowHeight);
    const auto texts = placedTexts(document);
    for (int page = 0; page + 1 < document.pageCount(); ++page) {
        double lowest = 0.0;
        for (const PlacedText &text : texts)
            if (text.Page == page)
                lowest = std::max(lowest, text.Top + rowUnits);
        // If another row would still have fit below that bottom, the page was broken too early.
        // The last page is skipped because it may end short.
        EXPECT_GT(lowest + rowUnits, bottom) << "page " << page << " ends too early";
    }
}

// 267 mm of body: a 20 mm title, the header, then rows. The counts put the
// last row just before, on and just after a page boundary.
INSTANTIATE_TEST_SUITE_P(Boundaries, ReportPagination,
                         ::testing::Values(ListCase{1, 5.0, 6.0}, ListCase{48, 5.0, 6.0}, ListCase{49, 5.0, 6.0},
                                           ListCase{50, 5.0, 6.0}, ListCase{98, 5.0, 6.0},
                                           ListCase{99, 5.0, 6.0}, ListCase{100, 5.0, 6.0},
                                           ListCase{500, 5.0, 6.0}, ListCase{137, 6.35, 8.0},
                                           ListCase{61, 12.7, 3.0}, ListCase{300, 3.5, 4.2}), KeloTest::PrintedName());

TEST(ReportPaginationHeader, HeaderMovesToTheNextPageWithItsFirstRow)
{
    // A filler band leaves room for the header but not for header and row.
    TReportProject project;
    auto connection = std::make_shared<TReportTableConnection>(columns({{"Text", TReportColumnType::String}}));
    connection->append({QStringLiteral("erste Zeile")});
    project.addDataView(QStringLiteral("Liste"), connection);
    TReportLayout &layout = project.addLayout(QStringLiteral("Liste"));
    layout.ownPageStyle() = plainPage();
    // The filler is 267 − 8 = 259 mm and leaves 8 mm. That holds the 6 mm header but not the
    // header plus a 6 mm row, which need 12 mm.
    layout.add(TReportSection::fixed(TReportBand(QStringLiteral("Füller"), 267.0 - 8.0)));
    TReportBand header(QStringLiteral("Kopf"), 6.0);
    header.add(TReportElement::text(QRectF(0, 0, 50, 4), TReportValue::text(QStringLiteral("Kopf"))));
    TReportBand row(QStringLiteral("Zeile"), 6.0);
    row.add(TReportElement::text(QRectF(0, 0, 50, 4), TReportValue::field(QStringLiteral("Liste"),
                                                                           QStringLiteral("Text"))));
    layout.add(TReportSection::data(QStringLiteral("Liste"), row)).withHeader(header);
    ASSERT_TRUE(project.selectReport(QStringLiteral("Liste")));
    const TReportDocument document = *project.render();
    ASSERT_EQ(document.pageCount(), 2);
    // Page 1 holds only the filler, which has no text, so the header did not stay behind without
    // its row.
    EXPECT_TRUE(document.pageTexts(0).isEmpty());
    EXPECT_EQ(document.pageTexts(1), (QStringList{QStringLiteral("Kopf"), QStringLiteral("erste Zeile")}));
}

TEST(ReportPaginationHeader, EmptyViewPrintsNeitherHeaderNorFooter)
{
    TReportProject project;
    project.addDataView(QStringLiteral("Leer"),
                        std::make_shared<TReportTableConnection>(columns({{"Text", TReportColumnType::String}})));
    TReportLayout &layout = project.addLayout(QStringLiteral("Leer"));
    layout.add(TReportSection::data(QStringLiteral("Leer"), TReportBand(QStringLiteral("Zeile"), 5.0)))
        .withHeader(TReportBand(QStringLiteral("Kopf"), 5.0)
                        .add(TReportElement::text(QRectF(0, 0, 50, 4), TReportValue::text(QStringLiteral("Kopf")))))
        .withFooter(TReportBand(QStringLiteral("Fuß"), 5.0)
                        .add(TReportElement::text(QRectF(0, 0, 50, 4), TReportValue::text(QStringLiteral("Summe")))));
    ASSERT_TRUE(project.selectReport(QStringLiteral("Leer")));
    const TReportDocument document = *project.render();
    // With no rows the render still gives one page, and that page is blank.
    ASSERT_EQ(document.pageCount(), 1);
    EXPECT_TRUE(document.pageTexts(0).isEmpty());
}

} // namespace

namespace {

TEST(ReportPaginationLimits, HeaderTallerThanAPageStillPrintsEveryRow)
{
    TReportProject project;
    auto connection = std::make_shared<TReportTableConnection>(columns({{"Text", TReportColumnType::String}}));
    for (int row = 1; row <= 5; ++row)
        connection->append({rowText(row)});
    project.addDataView(QStringLiteral("Liste"), connection);
    TReportLayout &layout = project.addLayout(QStringLiteral("Liste"));
    layout.ownPageStyle() = plainPage();
    TReportBand header(QStringLiteral("Kopf"), 5.0);
    QStringList lines;
    // Ninety memo lines make the header taller than a whole page body.
    for (int i = 0; i < 90; ++i)
        lines << QStringLiteral("Kopfzeile %1").arg(i);
    header.add(TReportElement::memo(QRectF(0, 0, 100, 5), TReportValue::text(lines.join(QLatin1Char('\n')))));
    TReportBand row(QStringLiteral("Zeile"), 5.0);
    row.add(TReportElement::memo(QRectF(0, 0, 100, 4), TReportValue::field(QStringLiteral("Liste"), QStringLiteral("Text"))));
    layout.add(TReportSection::data(QStringLiteral("Liste"), row)).withHeader(header);
    ASSERT_TRUE(project.selectReport(QStringLiteral("Liste")));
    const TReportDocument document = *project.render();
    QStringList rows;
    for (const PlacedText &text : placedTexts(document))
        if (text.Text.startsWith(QStringLiteral("Zeile")))
            rows << text.Text;
    EXPECT_EQ(rows, (QStringList{rowText(1), rowText(2), rowText(3), rowText(4), rowText(5)}));
    // The page bound checks that repeating the oversized header does not push the rows onward
    // without end.
    EXPECT_LT(document.pageCount(), 20);
}

TEST(ReportPaginationLimits, BlankRoomBelowAMemoStartsNoPage)
{
    // The memo's last line fits on the page; only the band's blank minimum
    // height would run over.
    TReportProject project;
    TReportLayout &layout = project.addLayout(QStringLiteral("Memo"));
    layout.ownPageStyle() = plainPage();
    // The filler of 255 mm leaves 12 mm, enough for the one memo line but not for the band's 40 mm
    // starting height.
    layout.add(TReportSection::fixed(TReportBand(QStringLiteral("Füller"), 267.0 - 12.0)));
    TReportBand band(QStringLiteral("Memo"), 40.0);
    band.add(TReportElement::memo(QRectF(0, 0, 100, 5), TReportValue::text(QStringLiteral("Nur eine Zeile"))));
    layout.add(TReportSection::fixed(band));
    ASSERT_TRUE(project.selectReport(QStringLiteral("Memo")));
    const TReportDocument document = *project.render();
    // The band's unused height must not start a second page.
    EXPECT_EQ(document.pageCount(), 1);
    EXPECT_EQ(document.pageTexts(0), QStringList{QStringLiteral("Nur eine Zeile")});
}

} // namespace
