/*
 * Runs a report from the user's choice of output: execute() asks TfmReportAusgabe for a
 * destination, renders the project's selected layout once and hands the document to send(), which
 * opens the preview, the print dialog, or a save dialog followed by the PDF export. The folder of
 * the last saved PDF is kept in a function-local static for the running program and in the
 * settings file for later starts; pdfFolder() reads them in that order and falls back to the
 * documents folder or home. proposedPdfPath() turns the document title into a file name in that
 * folder. Errors from rendering or output end in an error message box and a false result.
 */
#include "report/ReportExecution.h"

#include "report/ReportError.h"
#include "report/ReportOutput.h"
#include "report/ReportPreview.h"
#include "report/ReportProject.h"

#include "core/ADODaten.h"
#include "core/StdRegistry.h"
#include "framework/KeloDialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TfmReportAusgabe::TfmReportAusgabe(const QString &reportName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmReportAusgabe"));
    setWindowTitle(QStringLiteral("Ausgabe \u2013 %1").arg(reportName));
    auto *group = new QGroupBox(QStringLiteral("Ausgeben auf"), this);
    group->setObjectName(QStringLiteral("grpAusgabe"));
    FPreview = new QRadioButton(QStringLiteral("&Vorschau am Bildschirm"), group);
    FPreview->setObjectName(QStringLiteral("rbVorschau"));
    FPrinter = new QRadioButton(QStringLiteral("&Drucker"), group);
    FPrinter->setObjectName(QStringLiteral("rbDrucker"));
    FPdf = new QRadioButton(QStringLiteral("PDF-&Datei"), group);
    FPdf->setObjectName(QStringLiteral("rbPDF"));
    FArchive = new QRadioButton(QStringLiteral("PDF/A-Datei zur &Archivierung"), group);
    FArchive->setObjectName(QStringLiteral("rbPDFA"));
    auto *choices = new QVBoxLayout(group);
    // All four buttons share the group box as parent, so Qt's auto-exclusivity lets only one be
    // checked at a time.
    for (QRadioButton *button : {FPreview, FPrinter, FPdf, FArchive})
        choices->addWidget(button);
    FPreview->setChecked(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The texts are set explicitly so the buttons read in German whatever Qt translation is
    // loaded.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

TReportDestination TfmReportAusgabe::destination() const
{
    if (FPrinter->isChecked())
        return TReportDestination::Printer;
    if (FPdf->isChecked())
        return TReportDestination::PdfFile;
    if (FArchive->isChecked())
        return TReportDestination::ArchivePdfFile;
    // Reached when no other button is checked.
    return TReportDestination::Preview;
}

void TfmReportAusgabe::setDestination(TReportDestination destination)
{
    switch (destination) {
    case TReportDestination::Preview:
        FPreview->setChecked(true);
        break;
    case TReportDestination::Printer:
        FPrinter->setChecked(true);
        break;
    case TReportDestination::PdfFile:
        FPdf->setChecked(true);
        break;
    case TReportDestination::ArchivePdfFile:
        FArchive->setChecked(true);
        break;
    }
}

bool TReportExecution::send(const TReportDocument &document, TReportDestination destination, QWidget *parent)
{
    switch (destination) {
    case TReportDestination::Preview: {
        TfmReportVorschau preview(document, parent);
        // The preview is modal, and closing it counts as sent.
        preview.exec();
        return true;
    }
    case TReportDestination::Printer:
        // The result of the print dialog is passed on as is.
        return TReportPrinting::printWithDialog(document, parent);
    case TReportDestination::PdfFile:
    case TReportDestination::ArchivePdfFile: {
        QString fileName = QFileDialog::getSaveFileName(parent, QStringLiteral("Als PDF speichern"),
                                                        proposedPdfPath(document),
                                                        QStringLiteral("PDF-Dokument (*.pdf)"));
        // An empty name means the save dialog was cancelled.
        if (fileName.isEmpty())
            return false;
        // The check ignores case, so "X.PDF" is kept while "Rechnung" becomes "Rechnung.pdf".
        if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            fileName += QStringLiteral(".pdf");
        // The folder is stored before the export, so it is remembered even if saving then throws.
        setPdfFolder(QFileInfo(fileName).absolutePath());
        TReportPdfExport::save(document, fileName,
                               destination == TReportDestination::ArchivePdfFile ? TReportPdfFormat::ArchivePdfA1b
                                                                                 : TReportPdfFormat::Standard);
        return true;
    }
    }
    // Only reached for a value outside the enumeration.
    return false;
}

bool TReportExecution::execute(const TReportProject &project, QWidget *parent)
{
    const TReportLayout *layout = project.selectedReport();
    // Without a selected layout no dialog is shown at all.
    if (!layout)
        return false;
    TfmReportAusgabe dialog(layout->name(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    try {
        const auto document = project.render();
        // A null document from render() counts as not sent.
        return document && send(*document, dialog.destination(), parent);
    } catch (const EReportError &error) {
        // EReportError already carries a German message for the user; any other exception gets a
        // German prefix with its what() text.
        MessageDialog(error.message(), mtError, mbOK, 0);
    } catch (const std::exception &error) {
        MessageDialog(QStringLiteral("Der Bericht konnte nicht erstellt werden: %1").arg(QString::fromStdString(error.what())),
                      mtError, mbOK, 0);
    }
    return false;
}

namespace {

const QString PdfSection = QStringLiteral("Parameter");
const QString PdfValue = QStringLiteral("PDF-Ordner");

QString &LastPdfFolder()
{
    // Function-local, so the folder lives for the whole program run and starts empty.
    static QString folder;
    return folder;
}

QString SettingsFile()
{
    const TADODatenModule *daten = ADODatenModule();
    // Without the data module there is no settings file, and the folder is then kept in memory
    // only.
    return daten ? daten->SettingsFile() : QString();
}

} // namespace

QString TReportExecution::pdfFolder()
{
    QString folder = LastPdfFolder();
    // The settings file is read only while no PDF was saved in this run.
    if (folder.isEmpty() && !SettingsFile().isEmpty()) {
        TStdRegistry registry(SettingsFile());
        if (registry.OpenKey(PdfSection, false))
            folder = registry.ReadStringDef(PdfValue, QString());
    }
    // A folder that is gone (an unplugged stick) is no place to start from.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Each fallback is checked too, so the home folder is the last resort.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    return folder;
}

void TReportExecution::setPdfFolder(const QString &folder)
{
    // An unchanged folder is not written again, which avoids a settings write on every export to
    // the same place.
    if (folder.isEmpty() || folder == LastPdfFolder())
        return;
    LastPdfFolder() = folder;
    if (SettingsFile().isEmpty())
        return;
    try {
        TStdRegistry registry(SettingsFile());
        // The second argument true creates the section when it is missing.
        if (registry.OpenKey(PdfSection, true))
            registry.WriteString(PdfValue, folder);
    } catch (const ESettingsWriteError &) {
        // The folder is kept for this run; the next start begins in the documents folder again.
    }
}

QString TReportExecution::proposedPdfPath(const TReportDocument &document)
{
    QString name = document.title();
    // Backslash, slash, colon, asterisk, question mark, quote, angle brackets, pipe and control
    // characters become underscores, e.g. "Quittung A/B" gives "Quittung A_B".
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(forbidden, QStringLiteral("_"));
    // Trims the ends and folds runs of whitespace into one space.
    name = name.simplified();
    // No hidden file either.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // A title that is empty, or becomes empty after cleaning, still yields a usable name.
    if (name.isEmpty())
        name = QStringLiteral("Bericht");
    return QDir(pdfFolder()).filePath(name + QStringLiteral(".pdf"));
}
