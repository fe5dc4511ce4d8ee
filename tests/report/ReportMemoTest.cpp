/*
 * Tests memo and text elements that grow with their text. It covers wrapping inside the element's
 * width, keeping explicit line breaks, splitting words longer than a line, continuing a memo over
 * pages with its frame on each page, and shrinking a font to fit. Some tests lay out one band
 * through TReportBandRenderer, with ParameterContext supplying the text; others render a whole
 * project and read back the placed texts. Completeness and order are checked by comparing texts
 * with all blanks removed, so any break position is accepted.
 */
#include "tests/report/ReportTestSupport.h"

#include "report/ReportBandContent.h"
#include "report/ReportProject.h"
#include "report/ReportTextFitter.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>
#include <set>

using namespace ReportTest;

namespace {

// Words with umlauts, numbered so that a lost or doubled word shows.
QString memoText(int words)
{
    QStringList list;
    // Words are numbered from 1 and each carries an umlaut; 2 words give Qi-Stagnation1ü
    // Qi-Stagnation2ü.
    for (int i = 1; i <= words; ++i)
        list << QStringLiteral("Qi-Stagnation%1ü").arg(i);
    return list.join(QLatin1Char(' '));
}

// The text without its blanks: lines may also break after a hyphen.
QString letters(const QStringList &lines)
{
    // Lines are joined with nothing between them, so a word broken into Qi- and Stagnation5ü joins
    // back to Qi-Stagnation5ü.
    return lines.join(QString()).remove(QLatin1Char(' '));
}

QString letters(const QString &text) { return QString(text).remove(QLatin1Char(' ')); }

// A fixed context: parameters only.
class ParameterContext : public TReportContext
{
public:
    // Parameter values by name. Every field lookup in this context returns a null value of String
    // type.
    QHash<QString, QString> Parameters;
    bool hasParameter(const QString &name) const override { return Parameters.contains(name); }
    QString parameter(const QString &name) const override { return Parameters.value(name); }
    QVariant value(const QString &, const QString &) const override { return {}; }
    TReportColumnType columnType(const QString &, const QString &) const override { return TReportColumnType::String; }
    int pageNumber() const override { return 1; }
    int pageCount() const override { return 1; }
};

TEST(ReportMemo, GrowsWithItsTextAndKeepsEveryWord)
{
    ParameterContext context;
    context.Parameters.insert(QStringLiteral("Befund"), memoText(120));
    TReportBand band(QStringLiteral("Befund"), 10.0);
    // The memo spans 40 to 120 mm across. The band's 10 mm is only its starting height.
    band.add(TReportElement::memo(QRectF(40, 0, 80, 10), TReportValue::parameter(QStringLiteral("Befund"))));
    const TReportBandContent content = TReportBandRenderer::layout(band, context, 1e9);

    QStringList lines;
    double previousTop = -1.0;
    const double left = ReportUnits::fromMillimetres(40.0);
    const double right = ReportUnits::fromMillimetres(120.0);
    for (const TReportAtom &atom : content.atoms()) {
        // std::get throws if an atom is not a text op, and the exception fails the test.
        const auto &op = std::get<TReportTextOp>(atom.Op);
        // Tops must rise strictly, so each line is a separate atom below the one before.
        EXPECT_GT(atom.Top, previousTop);
        previousTop = atom.Top;
        EXPECT_GE(op.Baseline.x(), left - 0.01);
        // Each line's measured width must end inside the right edge, with half a unit of slack.
        EXPECT_LE(op.Baseline.x() + TReportTextFitter::naturalWidth(op.Text, op.Font), right + 0.5) << op.Text.toStdString();
        lines << op.Text;
    }
    EXPECT_GT(lines.size(), 10);
    EXPECT_EQ(letters(lines), letters(memoText(120)));
    // 120 words must need more than three times the band's starting height, and the band must end
    // exactly at the bottom of its last line.
    EXPECT_GT(content.height(), ReportUnits::fromMillimetres(10.0) * 3);
    EXPECT_NEAR(content.height(), content.atoms().back().Bottom, 0.01);
}

TEST(ReportMemo, KeepsLineBreaksAndBreaksOverlongWords)
{
    ParameterContext context;
    const QString longWord(300, QLatin1Char('x'));
    // Both \r\n and \n end a line, and the doubled \n leaves one empty line. The 300 x's cannot
    // fit in 30 mm, so they must be split over several lines.
    context.Parameters.insert(QStringLiteral("Text"), QStringLiteral("Zeile eins\r\nZeile zwei\n\n") + longWord);
    TReportBand band(QStringLiteral("Text"), 0.0);
    band.add(TReportElement::memo(QRectF(0, 0, 30, 5), TReportValue::parameter(QStringLiteral("Text"))));
    const TReportBandContent content = TReportBandRenderer::layout(band, context, 1e9);
    QStringList lines;
    for (const TReportAtom &atom : content.atoms())
        lines << std::get<TReportTextOp>(atom.Op).Text;
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("Zeile eins"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Zeile zwei"));
    EXPECT_EQ(lines.mid(2).join(QString()), longWord);
    // The empty line between them still takes its room.
    const double lineHeight = content.atoms().at(1).Top - content.atoms().at(0).Top;
    EXPECT_NEAR(content.atoms().at(2).Top - content.atoms().at(1).Top, 2 * lineHeight, 0.01);
}

struct MemoCase
{
    int Words;
    double Width; // mm
    double FillerHeight; // mm above the memo on the first page
};

void PrintTo(const MemoCase &c, std::ostream *out)
{
    *out << c.Words << " words in " << c.Width << " mm after " << c.FillerHeight << " mm";
}

class ReportMemoPages : public ::testing::TestWithParam<MemoCase>
{
};

TEST_P(ReportMemoPages, ContinuesOnNextPagesBetweenLines)
{
    const MemoCase c = GetParam();
    TReportProject project;
    project.setParameter(QStringLiteral("Befund"), memoText(c.Words));
    TReportLayout &layout = project.addLayout(QStringLiteral("Befund"));
    layout.ownPageStyle() = plainPage();
    TReportPageStyle &style = layout.ownPageStyle();
    // An 8 mm page footer prints the page number and shortens the body.
    style.Footer = TReportBand(QStringLiteral("Fuß"), 8.0);
    style.Footer->add(TReportElement::text(QRectF(0, 2, 170, 5), TReportValue::pageNumber()));
    layout.add(TReportSection::fixed(TReportBand(QStringLiteral("Füller"), c.FillerHeight)));
    TReportBand band(QStringLiteral("Befund"), 5.0);
    band.add(TReportElement::text(QRectF(0, 0, 30, 5), TReportValue::text(QStringLiteral("Befund:"))));
    band.add(TReportElement::memo(QRectF(35, 0, c.Width, 5), TReportValue::parameter(QStringLiteral("Befund"))));
    // The box frames the memo with 1 mm on each side. StretchToBand lets it take the band's grown
    // height.
    band.add(TReportElement::box(QRectF(34, 0, c.Width + 2, 5)));
    band.Elements.back().StretchToBand = true;
    layout.add(TReportSection::fixed(band));
    ASSERT_TRUE(project.selectReport(QStringLiteral("Befund")));
    const TReportDocument document = *project.render();

    // With 15 mm margins on a 297 mm page and the 8 mm footer, the body runs from 15 to 274 mm.
    const double bodyTop = ReportUnits::fromMillimetres(15.0);
    const double bodyBottom = ReportUnits::fromMillimetres(297.0 - 15.0 - 8.0);
    QStringList lines;
    std::set<int> memoPages;
    for (const PlacedText &text : placedTexts(document)) {
        if (text.Text.startsWith(QStringLiteral("Seite "))) {
            // text.Page counts from 0, so the first page must read Seite 1 von n.
            EXPECT_EQ(text.Text, QStringLiteral("Seite %1 von %2").arg(text.Page + 1).arg(document.pageCount()));
            continue;
        }
        if (text.Text == QStringLiteral("Befund:"))
            continue;
        EXPECT_GE(text.Top, bodyTop - 0.01) << "page " << text.Page;
        EXPECT_LE(text.Bottom, bodyBottom + 0.01) << "page " << text.Page << ": line cut by the footer";
        lines << text.Text;
        memoPages.insert(text.Page);
    }
    EXPECT_EQ(letters(lines), letters(memoText(c.Words)));
    // The frame is drawn on every page the memo runs over, within the body;
    // a memo with no room for a line left starts on the next page.
    for (int page = 0; page < document.pageCount(); ++page) {
        int boxes = 0;
        for (const TReportOp &op : document.page(page).Ops)
            if (const auto *box = std::get_if<TReportBoxOp>(&op)) {
                ++boxes;
                EXPECT_LE(box->Rect.bottom(), bodyBottom + 0.01);
            }
        // memoPages is a set, so count gives 0 or 1: one frame on each page that has memo lines
        // and none elsewhere.
        EXPECT_EQ(boxes, memoPages.count(page) ? 1 : 0) << "page " << page;
    }
}

// 2,000 characters, one page of memo, several pages, and a memo that starts
// just above the footer.
INSTANTIATE_TEST_SUITE_P(Sizes, ReportMemoPages,
                         ::testing::Values(MemoCase{120, 130.0, 0.0}, MemoCase{120, 40.0, 200.0},
                                           MemoCase{900, 60.0, 50.0}, MemoCase{60, 135.0, 255.0}), KeloTest::PrintedName());

TEST(ReportTextFit, NarrowFieldWrapsAndItsBandGrows)
{
    ParameterContext context;
    TReportBand band(QStringLiteral("Adresse"), 5.0);
    // The phrase is wider than 25 mm, so it must wrap onto at least two lines and grow the band
    // beyond 5 mm.
    band.add(TReportElement::text(QRectF(0, 0, 25, 5), TReportValue::text(QStringLiteral("Traditionelle Chinesische Medizin"))));
    const TReportBandContent content = TReportBandRenderer::layout(band, context, 1e9);
    EXPECT_GE(content.atoms().size(), 2u);
    EXPECT_GT(content.height(), ReportUnits::fromMillimetres(5.0));
}

TEST(ReportTextFit, ShrinkToFitKeepsOneLineWhenSmallerFontSuffices)
{
    const TReportFont font = TReportFont::sized(10.0);
    const QString amount = QStringLiteral("1234567,89 EUR");
    // The natural width is measured at the unshrunk size, and the field gets 85 % of it.
    const double natural = TReportTextFitter::naturalWidth(amount, TReportTextFitter::font(font));
    const TReportFittedText fitted = TReportTextFitter::fit(amount, font, natural * 0.85, TReportOverflow::ShrinkToFit);
    ASSERT_EQ(fitted.Lines.size(), 1u);
    EXPECT_EQ(fitted.Lines.front().Text, amount);
    // With 85 % of the room one line still fits, so the pixel size must lie between 70 and 99 and
    // the line must end inside the field.
    EXPECT_LT(fitted.Font.pixelSize(), 100);
    EXPECT_GE(fitted.Font.pixelSize(), 70);
    EXPECT_LE(fitted.Lines.front().Width, natural * 0.85 + 0.01);

    // Far too narrow even at 70 %: wraps at the smallest size, nothing lost.
    const TReportFittedText wrapped = TReportTextFitter::fit(amount, font, natural * 0.3, TReportOverflow::ShrinkToFit);
    // At 30 % of the natural width, even the 70-pixel font needs about 0.7 of the natural width,
    // more than the 0.3 available, so the text must wrap.
    EXPECT_GT(wrapped.Lines.size(), 1u);
    EXPECT_EQ(wrapped.Font.pixelSize(), 70);
    QString joined;
    for (const auto &line : wrapped.Lines)
        joined += line.Text;
    EXPECT_EQ(joined.remove(QLatin1Char(' ')), QString(amount).remove(QLatin1Char(' ')));
}

} // namespace
