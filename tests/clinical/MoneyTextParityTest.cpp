/*
 * Checks, for several money formats, that KeloCurrency::FormatNumber turns a computed amount into
 * the expected text. It also checks that a report printing the same double in a float column puts
 * the identical text into a PDF. The format lives in the shared AnzeigeEinstellungen, which the
 * fixture saves before each case and restores after it, so the screen formatter and the report
 * read the same format. The printed text is recovered with pdftotext, and a case is skipped where
 * that tool is missing.
 */
#include "tests/report/ReportTestSupport.h"

#include "core/AnzeigeEinstellungen.h"
#include "core/KeloCurrency.h"
#include "report/ReportOutput.h"
#include "report/ReportProject.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// An amount as the practice enters it: a factor times a fee, in the
// practice's "Waehrungsformat". The screen and the printed page must carry
// the same text, and it must be the right one.
struct MoneyCase
{
    const char *Name;
    const char *Format;
    double Factor;
    double Amount;
    const char *Text;
};

void PrintTo(const MoneyCase &c, std::ostream *out)
{
    *out << c.Name << ": " << c.Factor << " x " << c.Amount << " in \"" << c.Format << '"';
}

// The whole PDF is written as UTF-8 text to standard output. A timeout or a non-zero exit gives an
// empty string, and trimming drops the newlines and page break pdftotext adds around the amount.
QString pdfText(const QString &fileName)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class MoneyOnScreenAndPaper : public ::testing::TestWithParam<MoneyCase>
{
protected:
    void SetUp() override { FPrevious = AnzeigeEinstellungen().Waehrungsformat; }
    void TearDown() override { AnzeigeEinstellungen().Waehrungsformat = FPrevious; }

private:
    QString FPrevious;
};

TEST_P(MoneyOnScreenAndPaper, ShowsAndPrintsTheSameText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const MoneyCase &c = GetParam();
    AnzeigeEinstellungen().Waehrungsformat = QString::fromLatin1(c.Format);
    // The product is taken in double, as the practice's entry would be, so the rounding cases test
    // the formatter on values such as 2.3 × 10.35 that binary floating point cannot hold exactly.
    const double total = c.Factor * c.Amount;

    // On screen: what a window shows through the formatter.
    const QString shown = KeloCurrency::FormatNumber(AnzeigeEinstellungen().Waehrungsformat, total);

    // On paper: a float column of a report, written to PDF and read back.
    TReportProject project;
    // One Float column holds the raw total, so the report formats the number itself rather than
    // being handed the screen text.
    auto rows = std::make_shared<TReportTableConnection>(ReportTest::columns({{"Gesamtbetrag", TReportColumnType::Float}}));
    rows->append({total});
    project.addDataView(QStringLiteral("Positionen"), rows);
    TReportLayout &layout = project.addLayout(QStringLiteral("Betrag"));
    layout.ownPageStyle() = ReportTest::plainPage();
    TReportBand band(QStringLiteral("Zeile"), 8.0);
    band.add(TReportElement::text(QRectF(0, 0, 80, 6),
                                  TReportValue::field(QStringLiteral("Positionen"), QStringLiteral("Gesamtbetrag"))));
    layout.add(TReportSection::data(QStringLiteral("Positionen"), band));
    ASSERT_TRUE(project.selectReport(QStringLiteral("Betrag")));
    const auto document = project.render();
    ASSERT_TRUE(document.has_value());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("betrag.pdf"));
    TReportPdfExport::save(*document, fileName);
    const QString printed = pdfText(fileName);

    // First the screen text is checked against the expected one, then the printed text against the
    // screen, so a failure shows whether the formatter or the report path differs.
    EXPECT_EQ(shown, QString::fromUtf8(c.Text));
    EXPECT_EQ(printed, shown);
}

// HalfFactor: 1.5 × 12.25 is 18.375, which must round to 18,38; DecimalHalf expects 2,68 from
// 2.675, which has no exact binary form. NoNegativeZero: -0.001 rounds to zero and must print
// without a minus sign. In the patterns ',' groups and '.' separates decimals while the output
// uses German separators, so "#,##0.00" turns 1234.5 into "1.234,50". The section after ';'
// formats negatives, turning -5 into "(5,00)".
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyOnScreenAndPaper,
    ::testing::Values(
        // 2,3 x 10,35 is 23,805 exactly: the decimal half rounds up
        MoneyCase{"FactorTimesFee", "#,##0.00", 2.3, 10.35, "23,81"},
        MoneyCase{"Thousands", "#,##0.00", 1.0, 1234.5, "1.234,50"},
        MoneyCase{"Millions", "#,##0.00", 1.0, 1234567.891, "1.234.567,89"},
        MoneyCase{"DecimalHalf", "#,##0.00", 1.0, 2.675, "2,68"},
        MoneyCase{"HalfFactor", "#,##0.00", 1.5, 12.25, "18,38"},
        MoneyCase{"Credit", "#,##0.00", -1.0, 1234.5, "-1.234,50"},
        MoneyCase{"NoNegativeZero", "#,##0.00", -1.0, 0.001, "0,00"},
        MoneyCase{"InvoiceFormat", "0.,00", 1.0, 1234.5, "1.234,50"},
        MoneyCase{"OneDecimal", "#,##0.0", 1.0, 1234.56, "1.234,6"},
        MoneyCase{"NoGrouping", "0.00", 2.0, 1234.5, "2469,00"},
        MoneyCase{"CreditInBrackets", "#,##0.00;(#,##0.00)", -1.0, 5.0, "(5,00)"}),
    [](const ::testing::TestParamInfo<MoneyCase> &info) { return std::string(info.param.Name); });

} // namespace
