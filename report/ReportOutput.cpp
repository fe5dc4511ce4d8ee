/*
 * Turns a laid-out TReportDocument into output: save paints every page into a PDF through
 * QPdfWriter and QSaveFile, and print paints a computed sequence of page indexes onto a QPrinter,
 * both through paintPage with the device's resolution. printWithDialog prepares a printer, lets
 * the user adjust it and then calls print, so page range, order, copies and collation all come
 * from the printer state. Failures surface as EReportError.
 */
#include "report/ReportOutput.h"

#include "report/ReportError.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>

void TReportPdfExport::save(const TReportDocument &document, const QString &fileName, TReportPdfFormat format)
{
    if (document.pageCount() == 0)
        throw EReportError(QStringLiteral("Der Bericht hat keine Seiten."));
    // QSaveFile writes to a temporary file and replaces fileName only on commit; an exception
    // thrown before that discards the uncommitted file and leaves the target untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EReportError(QStringLiteral("Die Datei \u201E%1\u201C kann nicht geschrieben werden: %2")
                               .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    {
        // The inner scope ends the painter and destroys the writer before commit, so the PDF
        // output is finished when the file is renamed.
        QPdfWriter writer(&file);
        writer.setPdfVersion(format == TReportPdfFormat::ArchivePdfA1b ? QPagedPaintDevice::PdfVersion_A1b
                                                                      : QPagedPaintDevice::PdfVersion_1_4);
        writer.setResolution(1200);
        writer.setTitle(document.title());
        writer.setCreator(QStringLiteral("KeloProfessional"));
        // Zero margins because the report draws its own margins in full-page coordinates.
        writer.setPageLayout(QPageLayout(document.pageSize(), document.orientation(), QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw EReportError(QStringLiteral("Die PDF-Datei \u201E%1\u201C kann nicht erzeugt werden.")
                                   .arg(QDir::toNativeSeparators(fileName)));
        for (int index = 0; index < document.pageCount(); ++index) {
            if (index > 0)
                writer.newPage();
            document.paintPage(painter, index, writer.resolution(), writer.resolution());
        }
        painter.end();
    }
    if (!file.commit())
        throw EReportError(QStringLiteral("Die Datei \u201E%1\u201C kann nicht gespeichert werden: %2")
                               .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

void TReportPrinting::preparePrinter(QPrinter &printer, const TReportDocument &document)
{
    printer.setFullPage(true);
    printer.setPageSize(document.pageSize());
    printer.setPageOrientation(document.orientation());
    printer.setDocName(document.title());
    printer.setCreator(QStringLiteral("KeloProfessional"));
}

namespace {

QList<int> pagesToPrint(const TReportDocument &document, const QPrinter &printer)
{
    int from = 1;
    int to = document.pageCount();
    // A fromPage of 0 means no range was chosen, and a toPage of 0 is taken as through the last
    // page. Example: range 2–4 on a three-page document gives from 2 and to min(3, 4) = 3, i.e.
    // indexes 1 and 2; a range starting after the last page gives an empty list.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(document.pageCount(), printer.toPage() > 0 ? printer.toPage() : to);
    }
    QList<int> pages;
    for (int page = from; page <= to; ++page)
        pages << page - 1;
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

} // namespace

void TReportPrinting::print(const TReportDocument &document, QPrinter &printer)
{
    const QList<int> pages = pagesToPrint(document, printer);
    if (pages.isEmpty())
        return;
    // Drivers that make the copies themselves get one; otherwise the copies
    // are sent one by one, collated or page by page as asked.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QList<int> sequence;
    // Example with pages 0 and 1 and two copies: collated sends 0, 1, 0, 1; uncollated sends 0, 0,
    // 1, 1.
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            sequence << pages;
    } else {
        for (const int page : pages)
            for (int copy = 0; copy < copies; ++copy)
                sequence << page;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw EReportError(QStringLiteral("Der Drucker \u201E%1\u201C kann nicht angesprochen werden.")
                               .arg(printer.printerName()));
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    bool firstPage = true;
    for (const int page : sequence) {
        // newPage returning false means the job was aborted, so painting stops with an error
        // instead of drawing on.
        if (!firstPage && !printer.newPage())
            throw EReportError(QStringLiteral("Der Druck wurde vom Drucker abgebrochen."));
        firstPage = false;
        document.paintPage(painter, page, dpiX, dpiY);
    }
    painter.end();
}

bool TReportPrinting::printWithDialog(const TReportDocument &document, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, document);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    // The upper bound is at least 1 so the dialog's range stays valid for a document without
    // pages.
    dialog.setMinMax(1, std::max(1, document.pageCount()));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    print(document, printer);
    return true;
}
