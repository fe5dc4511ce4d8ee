/*
 * Checks how a report run starts from a project: with no matching layout nothing is shown,
 * cancelling the output dialog sends nothing, the dialog's radio buttons select the destination,
 * and the PDF file name is built from the document title and the folder used last. The dialog
 * tests rely on a zero-delay timer that fires inside the modal dialog's event loop and closes the
 * dialog from there.
 */
#include "tests/report/ReportTestSupport.h"

#include "report/ReportExecution.h"
#include "report/ReportProject.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ReportExecution, NoSelectedLayoutShowsNoDialogAndPrintsNothing)
{
    TReportProject project;
    project.addLayout(QStringLiteral("Rechnung"));
    project.selectReport(QStringLiteral("Mahnung"));
    bool dialogShown = false;
    // A zero-delay timer fires only once the event loop runs, that is, inside a modal dialog if
    // one opens, or otherwise at the processEvents call below, where it finds nothing to close.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    // "Mahnung" is not a layout of this project, so the selection fails and execute gives false
    // without showing a dialog.
    EXPECT_FALSE(TReportExecution::execute(project));
    QApplication::processEvents();
    EXPECT_FALSE(dialogShown);
}

TEST(ReportExecution, CancelledOutputDialogSendsNothing)
{
    TReportProject project;
    project.addLayout(QStringLiteral("Rechnung"));
    ASSERT_TRUE(project.selectReport(QStringLiteral("Rechnung")));
    QString shownTitle;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shownTitle = dialog->windowTitle();
            // Rejecting the dialog has to make execute give false.
            dialog->reject();
        }
    });
    EXPECT_FALSE(TReportExecution::execute(project));
    EXPECT_EQ(shownTitle, QStringLiteral("Ausgabe – Rechnung"));
}

TEST(ReportExecution, OutputDialogOffersPreviewPrinterAndFiles)
{
    TfmReportAusgabe dialog(QStringLiteral("Mahnung"));
    // A new dialog starts on the preview.
    EXPECT_EQ(dialog.destination(), TReportDestination::Preview);
    // Preview comes last, so the loop leaves the dialog on its default choice.
    const std::pair<const char *, TReportDestination> choices[] = {
        {"rbDrucker", TReportDestination::Printer},
        {"rbPDF", TReportDestination::PdfFile},
        {"rbPDFA", TReportDestination::ArchivePdfFile},
        {"rbVorschau", TReportDestination::Preview}};
    for (const auto &[name, destination] : choices) {
        auto *button = dialog.findChild<QRadioButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        EXPECT_EQ(dialog.destination(), destination) << name;
    }
    dialog.setDestination(TReportDestination::PdfFile);
    EXPECT_TRUE(dialog.findChild<QRadioButton *>(QStringLiteral("rbPDF"))->isChecked());
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(qEnvironmentVariable("KELO_TEST_TMP", QDir::tempPath()) + QStringLiteral("/report-ausgabe.png"));
}

} // namespace

TEST(ReportExecution, ThePdfIsProposedUnderTheDocumentsTitleInTheFolderUsedLast)
{
    QTemporaryDir Zuletzt;
    TReportExecution::setPdfFolder(Zuletzt.path());
    EXPECT_EQ(TReportExecution::pdfFolder(), Zuletzt.path());
    TReportDocument Document(QStringLiteral("Diagnose Meier/Anna 12.03.2026"), QPageSize(QPageSize::A4),
                             QPageLayout::Portrait);
    // The slash in the title becomes an underscore, and ".pdf" is added to the name.
    EXPECT_EQ(TReportExecution::proposedPdfPath(Document),
              QDir(Zuletzt.path()).filePath(QStringLiteral("Diagnose Meier_Anna 12.03.2026.pdf")));
    // A folder that is gone is no place to start from.
    const QString Weg = Zuletzt.path();
    // Once the remembered folder is deleted, pdfFolder falls back to some other directory that
    // exists.
    Zuletzt.remove();
    EXPECT_NE(TReportExecution::pdfFolder(), Weg);
    EXPECT_TRUE(QFileInfo(TReportExecution::pdfFolder()).isDir());
}

TEST(ReportExecution, AProjectNamesItsDocumentsByTheTitleItWasGiven)
{
    TReportProject Project;
    Project.addLayout(QStringLiteral("Diagnose"));
    ASSERT_TRUE(Project.selectReport(QStringLiteral("Diagnose")));
    // Without a set title the document takes the layout's name; setDocumentTitle changes the title
    // of every render after it.
    EXPECT_EQ(Project.render()->title(), QStringLiteral("Diagnose"));
    Project.setDocumentTitle(QStringLiteral("Diagnose Meier Anna 12.03.2026"));
    EXPECT_EQ(Project.render()->title(), QStringLiteral("Diagnose Meier Anna 12.03.2026"));
}
