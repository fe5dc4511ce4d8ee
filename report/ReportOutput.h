#pragma once

#include "report/ReportDocument.h"

#include <QString>

class QPrinter;
class QWidget;

enum class TReportPdfFormat { Standard, ArchivePdfA1b };

// Writes a laid-out report as a PDF file with embedded fonts. The file is
// written beside the target and renamed over it at the end, so a failed or
// cancelled export never leaves half a file. Throws EReportError.
class TReportPdfExport
{
public:
    static void save(const TReportDocument &document, const QString &fileName,
                     TReportPdfFormat format = TReportPdfFormat::Standard);
};

// Sends a laid-out report to a printer: the page range, page order, copies and
// collation the printer was set up with are honoured.
class TReportPrinting
{
public:
    // Paper size, orientation and document name of the report; full-page
    // coordinates because the report draws its own margins.
    static void preparePrinter(QPrinter &printer, const TReportDocument &document);
    // Prints onto a prepared printer. Throws EReportError when the printer
    // cannot be opened.
    static void print(const TReportDocument &document, QPrinter &printer);
    // Shows the print dialog (printer, properties, copies, collation, duplex,
    // page range) and prints; false when the user cancelled.
    static bool printWithDialog(const TReportDocument &document, QWidget *parent);
};
