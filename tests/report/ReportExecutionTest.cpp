#include "tests/report/ReportTestSupport.h"

#include "report/ReportExecution.h"
#include "report/ReportProject.h"

#include <QApplication>
#include <QDir>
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
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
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
            dialog->reject();
        }
    });
    EXPECT_FALSE(TReportExecution::execute(project));
    EXPECT_EQ(shownTitle, QStringLiteral("Ausgabe – Rechnung"));
}

TEST(ReportExecution, OutputDialogOffersPreviewPrinterAndFiles)
{
    TfmReportAusgabe dialog(QStringLiteral("Mahnung"));
    EXPECT_EQ(dialog.destination(), TReportDestination::Preview);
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
