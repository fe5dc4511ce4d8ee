/*
 * Renders the demo invoice once per test in the fixture and checks each way out of it: the
 * exported PDF's text, order and fonts, the PDF/A-1b markers, how a failed export behaves, the
 * preview widget, and printing a page range in copies. The poppler command-line tools run as child
 * processes through run(), and a test skips when a tool it needs is not found. Output files are
 * written to outputFolder(), so they can be opened and looked at after a run.
 */
#include "tests/report/ReportDemoLayout.h"
#include "tests/report/ReportTestSupport.h"

#include "report/ReportError.h"
#include "report/ReportOutput.h"
#include "report/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QFile>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Uses KELO_TEST_TMP when it is set and the system temp folder otherwise, and creates the folder
// first so that later saves into it do not fail on a missing path.
QString outputFolder()
{
    const QString folder = qEnvironmentVariable("KELO_TEST_TMP", QDir::tempPath());
    QDir().mkpath(folder);
    return folder;
}

// Gives back the program's standard output as UTF-8, or an empty string when it does not finish
// within 60 seconds, cannot start, or exits non-zero; callers read an empty result as a missing or
// failed tool.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each test gets a freshly installed demo with the default Options, 3 groups of 40 positions and a
// 2000-character memo, which is what the loops and memoText(2000) below count on.
class ReportDemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReportDemo::install(project);
        ASSERT_TRUE(project.selectReport(QStringLiteral("Rechnung")));
        // The rendered document is copied into the fixture, so each test works on its own copy.
        document = *project.render();
    }

    TReportProject project;
    TReportDocument document;
};

TEST_F(ReportDemoTest, PdfShowsEveryRowOnceInOrderWithUmlautsAndEmbeddedFonts)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString fileName = outputFolder() + QStringLiteral("/report-demo.pdf");
    TReportPdfExport::save(document, fileName);
    // At least three pages are required, because the printer test below prints pages 2 and 3.
    ASSERT_GE(document.pageCount(), 3);

    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName,
                                                          QStringLiteral("-")});
    ASSERT_FALSE(text.isEmpty());
    // The search start moves past each row as it is found, so a row that comes too early is not
    // found and fails as out of order.
    qsizetype from = 0;
    for (int group = 1; group <= 3; ++group) {
        const QString name = ReportDemo::groupName(group);
        ASSERT_GE(text.indexOf(name, from), 0) << name.toStdString();
        for (int position = 1; position <= 40; ++position) {
            const QString row = ReportDemo::positionDescription(group, position);
            const qsizetype at = text.indexOf(row, from);
            ASSERT_GE(at, 0) << "missing or out of order: " << row.toStdString();
            // Counting the whole text catches a row printed twice, for example again at the top of
            // the next page.
            EXPECT_EQ(text.count(row), 1) << row.toStdString();
            from = at + row.size();
        }
    }
    // The long memo comes through whole (lines may break anywhere a blank was).
    QString flat = text;
    // All whitespace is dropped from both sides, so the memo matches however its lines were
    // wrapped.
    flat.remove(QRegularExpression(QStringLiteral("\\s")));
    QString memo = ReportDemo::memoText(2000);
    memo.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(flat.contains(memo));
    for (const QString &word : {QStringLiteral("Käthe Sophie Bäumer"), QStringLiteral("Öschweg"),
                                QStringLiteral("Nördlicher"), QStringLiteral("Weiß"), QStringLiteral("Kräuter"),
                                QStringLiteral("Fünf Elementen"), QStringLiteral("(Übersicht)")})
        EXPECT_TRUE(text.contains(word)) << word.toStdString();
    // The "Seite 1 von N" text belongs on the first page only, so it must appear exactly once;
    // with 4 pages it reads "Seite 1 von 4".
    EXPECT_EQ(text.count(QStringLiteral("Seite 1 von %1").arg(document.pageCount())), 1);
    // The trailing newline makes each match end a line, so there is one footer line per page.
    EXPECT_EQ(text.count(QStringLiteral("Hauptstraße 12\n")), document.pageCount()) << "footer on every page";

    const QString fonts = run(QStringLiteral("pdffonts"), {fileName});
    // The first two lines of the pdffonts table, the column header and its rule, are dropped; each
    // remaining line is one font, and " yes " is its embedded column.
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "font not embedded: " << line.toStdString();
}

TEST_F(ReportDemoTest, ArchivePdfIsMarkedPdfA1b)
{
    const QString fileName = outputFolder() + QStringLiteral("/report-demo-pdfa.pdf");
    TReportPdfExport::save(document, fileName, TReportPdfFormat::ArchivePdfA1b);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.startsWith("%PDF-1.4"));
    // PDF/A-1b needs an output intent for its colours.
    EXPECT_TRUE(content.contains("/OutputIntents"));
    EXPECT_TRUE(content.contains("/GTS_PDFA1"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    // The identification in the metadata says part 1, conformance B.
    const QString metadata = run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), fileName});
    // Both patterns accept the attribute form part="1" and the element form
    // <pdfaid:part>1</pdfaid:part> of the XMP identification.
    EXPECT_TRUE(metadata.contains(QRegularExpression(QStringLiteral("pdfaid:part(=\"|>)1(\"|<)")))) << metadata.toStdString();
    EXPECT_TRUE(metadata.contains(QRegularExpression(QStringLiteral("pdfaid:conformance(=\"|>)B(\"|<)"))))
        << metadata.toStdString();
    // Every font is embedded, as an archive must not depend on the reader's fonts.
    const QString fonts = run(QStringLiteral("pdffonts"), {fileName});
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty()) << fonts.toStdString();
    for (const QString &line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "font not embedded: " << line.toStdString();
}

TEST_F(ReportDemoTest, FailedExportKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The subfolder "fehlt" is never created, so the file cannot be opened for writing.
    const QString missingFolder = folder.filePath(QStringLiteral("fehlt/bericht.pdf"));
    try {
        TReportPdfExport::save(document, missingFolder);
        FAIL() << "no error for an unwritable path";
    } catch (const EReportError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("kann nicht")));
    }
    // A failed export leaves nothing behind at the target path.
    EXPECT_FALSE(QFile::exists(missingFolder));

    // An older export stays as it was when the new one fails: here the name is
    // so long that no temporary file can be made beside it.
    const QString older = folder.filePath(QString(248, QLatin1Char('b')) + QStringLiteral(".pdf"));
    {
        // Together with ".pdf", the 248 letters make a 252-character file name.
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("alte Fassung");
    }
    EXPECT_THROW(TReportPdfExport::save(document, older), EReportError);
    // An empty report is refused before anything is written.
    EXPECT_THROW(TReportPdfExport::save(TReportDocument(), older), EReportError);
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("alte Fassung"));
    // Hidden files are counted as well, so a leftover temporary file would also show up; only the
    // old export may remain.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

TEST_F(ReportDemoTest, PreviewStartsAtHundredPercentAndNavigates)
{
    TfmReportVorschau preview(document);
    preview.resize(1000, 900);
    preview.show();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(preview.zoomFactor(), 1.0);
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.previewWidget()->pageCount(), document.pageCount());
    EXPECT_EQ(preview.findChild<QLabel *>(QStringLiteral("laSeitenzahl"))->text().trimmed(),
              QStringLiteral("von %1").arg(document.pageCount()));

    preview.showPage(document.pageCount());
    EXPECT_EQ(preview.currentPage(), document.pageCount());
    // Asking for a page past the end leaves the preview on the last page.
    preview.showPage(document.pageCount() + 5);
    EXPECT_EQ(preview.currentPage(), document.pageCount());
    // Setting the page spin box moves the preview to that page.
    preview.findChild<QSpinBox *>(QStringLiteral("updSeite"))->setValue(2);
    EXPECT_EQ(preview.currentPage(), 2);
    preview.showPage(1);
    preview.setZoomPercent(50);
    EXPECT_DOUBLE_EQ(preview.zoomFactor(), 0.5);
    preview.setZoomPercent(100);
    QApplication::processEvents();
    // The screenshot is saved for looking at by eye and is not compared with anything.
    preview.grab().save(outputFolder() + QStringLiteral("/report-preview.png"));
}

TEST_F(ReportDemoTest, PrinterGetsEveryPageInCopiesAndRange)
{
    QPrinter printer(QPrinter::HighResolution);
    // The printer is prepared from the document first, and only then switched to PDF output, a
    // page range of 2 to 3, and two collated copies.
    TReportPrinting::preparePrinter(printer, document);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString fileName = outputFolder() + QStringLiteral("/report-printer.pdf");
    printer.setOutputFileName(fileName);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    printer.setCopyCount(2);
    printer.setCollateCopies(true);
    TReportPrinting::print(document, printer);
    const QString info = run(QStringLiteral("pdfinfo"), {fileName});
    if (info.isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    // PDF output makes no copies itself: 2 pages x 2 copies, collated.
    const int expected = printer.supportsMultipleCopies() ? 2 : 4;
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(expected)))) << info.toStdString();

    // The printed pages carry exactly the position lines of pages 2 and 3, in
    // that order, and none of any other page.
    std::vector<QStringList> rowsOnPage(document.pageCount());
    // Collects the position lines that the document places on each page; Page counts from zero, so
    // rowsOnPage[1] holds document page 2.
    for (const ReportTest::PlacedText &placed : ReportTest::placedTexts(document))
        for (int group = 1; group <= 3; ++group)
            for (int position = 1; position <= 40; ++position)
                if (placed.Text == ReportDemo::positionDescription(group, position))
                    rowsOnPage[placed.Page] << placed.Text;
    ASSERT_FALSE(rowsOnPage[1].isEmpty());
    ASSERT_FALSE(rowsOnPage[2].isEmpty());
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName,
                                                          QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so the last piece is empty and is removed in the
    // loop below.
    QStringList printedPages = text.split(QLatin1Char('\f'));
    while (!printedPages.isEmpty() && printedPages.last().trimmed().isEmpty())
        printedPages.removeLast();
    ASSERT_EQ(printedPages.size(), expected);
    for (int printed = 0; printed < printedPages.size(); ++printed) {
        // The printed pages alternate between document pages 2 and 3: printed 0 and 2 map to index
        // 1, and printed 1 and 3 map to index 2.
        const int page = 1 + printed % 2;
        for (int other = 0; other < document.pageCount(); ++other)
            for (const QString &row : rowsOnPage[other])
                EXPECT_EQ(printedPages[printed].count(row), other == page ? 1 : 0)
                    << row.toStdString() << " (page " << other + 1 << ") on printed page " << printed + 1;
    }
}

} // namespace
