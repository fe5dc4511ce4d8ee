#pragma once

#include "report/ReportDocument.h"

#include <QDialog>

class QRadioButton;
class TReportProject;

enum class TReportDestination { Preview, Printer, PdfFile, ArchivePdfFile };

// The output dialog shown when a report runs: preview on screen, printer
// (copies, collation, duplex and printer setup follow in the print dialog) or
// a PDF file, plain or PDF/A-1b for archiving.
class TfmReportAusgabe : public QDialog
{
    Q_OBJECT
public:
    explicit TfmReportAusgabe(const QString &reportName, QWidget *parent = nullptr);

    TReportDestination destination() const;
    void setDestination(TReportDestination destination);

private:
    QRadioButton *FPreview;
    QRadioButton *FPrinter;
    QRadioButton *FPdf;
    QRadioButton *FArchive;
};

// Runs the selected report of a project the way the print operations expect:
// nothing when no layout is selected; otherwise the output dialog, the layout
// and the chosen output. Errors are shown in a message box. Returns true when
// the report was sent somewhere.
class TReportExecution
{
public:
    static bool execute(const TReportProject &project, QWidget *parent = nullptr);
    // Sends a laid-out report; a file destination asks for the file name.
    static bool send(const TReportDocument &document, TReportDestination destination, QWidget *parent);
    // The folder the PDF file dialogs open in: the folder the last PDF was
    // saved to (kept in the settings file), else the documents folder.
    static QString pdfFolder();
    static void setPdfFolder(const QString &folder);
    // The proposed path of a document's PDF: its title with what no file
    // system accepts replaced, in pdfFolder().
    static QString proposedPdfPath(const TReportDocument &document);
};
