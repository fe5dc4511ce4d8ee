/*
 * Tests for TReportProject: choosing a layout by name, rendering the chosen one, caption texts
 * read through project parameters, data views that are driven only when a layout reads them, and
 * German errors for a missing data view or page style. The fixture adds two layouts, "Rechnung"
 * and "Mahnung", each holding one fixed section built from captionBand. Each test then selects a
 * layout, sets parameters or views, and renders, checking the optional document that render
 * returns. The last test checks TReportRow's column checks on its own, without the fixture.
 */
#include "tests/report/ReportTestSupport.h"

#include "report/ReportError.h"
#include "report/ReportProject.h"

#include <gtest/gtest.h>

using namespace ReportTest;

namespace {

// One band, 10 high, with three texts side by side: two captions and one parameter value. The
// tests expect pageTexts in this left-to-right order, and the parameter element adds no entry
// until a parameter named "Mahnung" is set.
TReportBand captionBand()
{
    TReportBand band(QStringLiteral("Kopf"), 10.0);
    band.add(TReportElement::text(QRectF(0, 0, 40, 5), TReportValue::caption(QStringLiteral("Rechnungs-Nr."))));
    band.add(TReportElement::text(QRectF(50, 0, 40, 5), TReportValue::caption(QStringLiteral("Datum"))));
    band.add(TReportElement::text(QRectF(100, 0, 60, 5), TReportValue::parameter(QStringLiteral("Mahnung"))));
    return band;
}

class ReportProjectTest : public ::testing::Test
{
protected:
    // Both layouts get the same band, so rendering either gives the same texts; only the document
    // title tells them apart.
    void SetUp() override
    {
        project.addLayout(QStringLiteral("Rechnung")).add(TReportSection::fixed(captionBand()));
        project.addLayout(QStringLiteral("Mahnung")).add(TReportSection::fixed(captionBand()));
    }

    TReportProject project;
};

TEST_F(ReportProjectTest, MissingLayoutNameSelectsNothingAndRendersNothing)
{
    // A name that matches no layout returns false and leaves no selection, so render yields an
    // empty optional instead of throwing.
    EXPECT_FALSE(project.selectReport(QStringLiteral("Akupunkturtafel")));
    EXPECT_EQ(project.selectedReport(), nullptr);
    EXPECT_FALSE(project.render().has_value());

    // A failed selection also drops an earlier one: nothing of the previous
    // report is printed by mistake.
    ASSERT_TRUE(project.selectReport(QStringLiteral("Rechnung")));
    // Lookup is case-sensitive: "rechnung" does not match "Rechnung", and the failed call also
    // clears the selection that had just succeeded.
    EXPECT_FALSE(project.selectReport(QStringLiteral("rechnung")));
    EXPECT_FALSE(project.render().has_value());
}

TEST_F(ReportProjectTest, SelectsLayoutsByName)
{
    ASSERT_TRUE(project.selectReport(QStringLiteral("Mahnung")));
    EXPECT_EQ(project.selectedReport()->name(), QStringLiteral("Mahnung"));
    const auto document = project.render();
    ASSERT_TRUE(document.has_value());
    // The rendered document takes the layout's name as its title.
    EXPECT_EQ(document->title(), QStringLiteral("Mahnung"));
    // The names come back sorted, not in the order SetUp added them ("Rechnung" first).
    EXPECT_EQ(project.layoutNames(), (QStringList{QStringLiteral("Mahnung"), QStringLiteral("Rechnung")}));
}

TEST_F(ReportProjectTest, CaptionsReadTheParameterNamedByTheirText)
{
    ASSERT_TRUE(project.selectReport(QStringLiteral("Mahnung")));
    // Without parameters a caption shows its own text, a parameter nothing.
    EXPECT_EQ(project.render()->pageTexts(0), (QStringList{QStringLiteral("Rechnungs-Nr."), QStringLiteral("Datum")}));

    // The caption "Rechnungs-Nr." finds a parameter of the same name and shows its value; "Datum"
    // keeps its own text because no parameter of that name exists yet.
    project.setParameter(QStringLiteral("Rechnungs-Nr."), QStringLiteral("Rechnungsnummer"));
    project.setParameter(QStringLiteral("Mahnung"), QStringLiteral("2. Mahnung"));
    EXPECT_EQ(project.render()->pageTexts(0), (QStringList{QStringLiteral("Rechnungsnummer"), QStringLiteral("Datum"),
                                                           QStringLiteral("2. Mahnung")}));

    // Parameters are read at each run: a language change shows at once.
    project.setParameter(QStringLiteral("Datum"), QStringLiteral("Invoice date"));
    // Overwrites the earlier value; the next render shows the new one.
    project.setParameter(QStringLiteral("Mahnung"), QStringLiteral("3. Mahnung"));
    EXPECT_EQ(project.render()->pageTexts(0), (QStringList{QStringLiteral("Rechnungsnummer"),
                                                           QStringLiteral("Invoice date"), QStringLiteral("3. Mahnung")}));
    EXPECT_EQ(project.parameter(QStringLiteral("Mahnung")), QStringLiteral("3. Mahnung"));
    // Removes every parameter, so hasParameter is false afterwards.
    project.clearParameters();
    EXPECT_FALSE(project.hasParameter(QStringLiteral("Mahnung")));
}

TEST_F(ReportProjectTest, SingleRowViewsOpenWhenReadAndCloseAfterTheRun)
{
    // One row with a string column and an image column; CountingConnection counts how often the
    // engine calls first() and close().
    auto letterhead = std::make_shared<CountingConnection>(columns({{"Kurzabsender", TReportColumnType::String},
                                                                   {"Briefkopf", TReportColumnType::Image}}));
    letterhead->append({QStringLiteral("Praxis Müller · Hauptstraße 1"), testPicture(40, 10, Qt::gray)});
    auto unused = std::make_shared<CountingConnection>(columns({{"X", TReportColumnType::String}}));
    // Two views are registered, but only RvCCBriefbogen is read by the layout below.
    project.addDataView(QStringLiteral("RvCCBriefbogen"), letterhead);
    project.addDataView(QStringLiteral("RvCCUnbenutzt"), unused);
    // A third layout; addLayout returns a reference, so the section added below ends up in the
    // project.
    TReportLayout &layout = project.addLayout(QStringLiteral("Brief"));
    TReportBand band(QStringLiteral("Absender"), 20.0);
    band.add(TReportElement::text(QRectF(0, 0, 100, 5), TReportValue::field(QStringLiteral("RvCCBriefbogen"),
                                                                             QStringLiteral("Kurzabsender"))));
    band.add(TReportElement::image(QRectF(120, 0, 40, 10),
                                   TReportImageSource::field(QStringLiteral("RvCCBriefbogen"), QStringLiteral("Briefkopf"))));
    layout.add(TReportSection::fixed(band));
    ASSERT_TRUE(project.selectReport(QStringLiteral("Brief")));
    const TReportDocument document = *project.render();

    EXPECT_EQ(document.pageTexts(0), QStringList{QStringLiteral("Praxis Müller · Hauptstraße 1")});
    // Two fields of the same view are read, yet first() runs once and close() runs once after the
    // run.
    EXPECT_EQ(letterhead->Firsts, 1);
    EXPECT_EQ(letterhead->Closes, 1);
    // A view that no element reads is neither opened nor closed.
    EXPECT_EQ(unused->Firsts, 0);
    EXPECT_EQ(unused->Closes, 0);
    // Counts the image ops on page 0; the single image element must yield exactly one.
    int images = 0;
    for (const TReportOp &op : document.page(0).Ops)
        if (const auto *image = std::get_if<TReportImageOp>(&op)) {
            ++images;
            // 40 x 10 mm frame, picture 4:1: fills it exactly.
            EXPECT_NEAR(image->Rect.width(), ReportUnits::fromMillimetres(40.0), 0.01);
            EXPECT_NEAR(image->Rect.height(), ReportUnits::fromMillimetres(10.0), 0.01);
        }
    EXPECT_EQ(images, 1);
}

TEST_F(ReportProjectTest, MissingViewOrPageStyleIsReportedInGerman)
{
    TReportLayout &layout = project.addLayout(QStringLiteral("Diagnose"));
    // A data section over a view that was never added to the project.
    layout.add(TReportSection::data(QStringLiteral("RvCCSymptome"), TReportBand(QStringLiteral("Symptom"), 5.0)));
    ASSERT_TRUE(project.selectReport(QStringLiteral("Diagnose")));
    try {
        // The result is discarded; only the exception matters.
        project.render();
        FAIL() << "no error for a missing view";
    } catch (const EReportError &error) {
        // The message names the missing view and contains the German "fehlt".
        EXPECT_TRUE(error.message().contains(QStringLiteral("RvCCSymptome")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("fehlt")));
    }

    // A layout under a name SetUp already used, now naming a page style; selecting that name must
    // render a layout that uses the style, which is not registered yet, so render throws.
    project.addLayout(QStringLiteral("Rechnung")).setPageStyleName(QStringLiteral("Briefbogen"));
    ASSERT_TRUE(project.selectReport(QStringLiteral("Rechnung")));
    EXPECT_THROW(project.render(), EReportError);
    // Once a style of that name exists, the same render succeeds; plainPage only sets margins.
    project.addPageStyle(QStringLiteral("Briefbogen"), plainPage());
    EXPECT_NO_THROW(project.render());
}

TEST(ReportRow, RejectsUndeclaredColumnsAndWrongTypes)
{
    // Each setter is checked against the declared columns by name and type.
    TReportRow row(columns({{"Betrag", TReportColumnType::Float}, {"Bild", TReportColumnType::Image}}));
    // A name that is not declared throws std::logic_error, as do an image stored into a Float
    // column and a string stored into an Image column.
    EXPECT_THROW(row.setString(QStringLiteral("Betrg"), QStringLiteral("1")), std::logic_error);
    EXPECT_THROW(row.setImage(QStringLiteral("Betrag"), testPicture(2, 2, Qt::red)), std::logic_error);
    EXPECT_THROW(row.setString(QStringLiteral("Bild"), QStringLiteral("x")), std::logic_error);
    row.setFloat(QStringLiteral("Betrag"), 12.5);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("Betrag")).toDouble(), 12.5);
    // A string longer than its declared width is kept whole.
    TReportRow memo(TReportColumns{{QStringLiteral("Befund"), TReportColumnType::String, 30}});
    const QString longText(500, QLatin1Char('a'));
    memo.setString(QStringLiteral("Befund"), longText);
    EXPECT_EQ(memo.value(QStringLiteral("Befund")).toString(), longText);
}

} // namespace
