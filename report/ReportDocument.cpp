/*
 * Holds the laid-out pages of a report as lists of drawing operations in report units and paints
 * them onto any QPainter. The layout fills pages through addPage(); paintPage() scales the painter
 * from report units to the device resolution and sends each operation to OpPainter through
 * std::visit, so one set of pages serves preview, printer and PDF. pageTexts() reads back the text
 * operations alone.
 */
#include "report/ReportDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <QPaintDevice>
#include <QPainter>

TReportDocument::TReportDocument(QString title, QPageSize pageSize, QPageLayout::Orientation orientation)
    : FTitle(std::move(title)), FPageSize(std::move(pageSize)), FOrientation(orientation)
{
}

QSizeF TReportDocument::paperSize() const
{
    const QSizeF points = FPageSize.size(QPageSize::Point);
    // Points are 1/72 inch and report units 1/720 inch, hence the factor 10, e.g. A4 at 595 x 842
    // points gives 5950 x 8420 units.
    QSizeF units(points.width() * 10.0, points.height() * 10.0);
    // QPageSize gives the portrait size, so landscape swaps width and height.
    if (FOrientation == QPageLayout::Landscape)
        units.transpose();
    return units;
}

TReportPage &TReportDocument::addPage()
{
    // The returned reference stays valid only until the next addPage(), because the vector may
    // reallocate.
    FPages.emplace_back();
    return FPages.back();
}

namespace {

struct OpPainter
{
    QPainter &Painter;

    void operator()(const TReportTextOp &op) const
    {
        // Font and pen are set for each text, since earlier operations leave theirs on the
        // painter.
        Painter.setFont(op.Font);
        Painter.setPen(op.Color);
        Painter.drawText(op.Baseline, op.Text);
    }

    void operator()(const TReportImageOp &op) const
    {
        Painter.drawImage(op.Rect, op.Image);
    }

    void operator()(const TReportLineOp &op) const
    {
        QPen pen(op.Color, op.Width);
        // Flat caps keep a line its exact length instead of extending it by half the width at each
        // end.
        pen.setCapStyle(Qt::FlatCap);
        Painter.setPen(pen);
        Painter.drawLine(op.Line);
    }

    void operator()(const TReportBoxOp &op) const
    {
        Painter.setBrush(op.Fill.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(op.Fill));
        // A width of zero would give Qt a one-pixel cosmetic pen, so it means no outline at all.
        if (op.Width > 0.0) {
            QPen pen(op.Pen, op.Width);
            pen.setJoinStyle(Qt::MiterJoin);
            Painter.setPen(pen);
        } else {
            Painter.setPen(Qt::NoPen);
        }
        Painter.drawRect(op.Rect);
        Painter.setBrush(Qt::NoBrush);
    }
};

} // namespace

void TReportDocument::paintPage(QPainter &painter, int index, double dpiX, double dpiY) const
{
    // save() and restore() leave the caller's transform, hints, pen and brush as they were before
    // the page.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // E.g. at 300 dpi one report unit becomes 300/720 of a dot; all operation coordinates stay in
    // report units.
    painter.scale(dpiX / ReportUnits::PerInch, dpiY / ReportUnits::PerInch);
    const OpPainter drawer{painter};
    // page() uses at(), so an index out of range throws std::out_of_range.
    for (const TReportOp &op : page(index).Ops)
        std::visit(drawer, op);
    painter.restore();
}

void TReportDocument::paintPage(QPainter &painter, int index, const QPaintDevice &device) const
{
    paintPage(painter, index, device.logicalDpiX(), device.logicalDpiY());
}

QStringList TReportDocument::pageTexts(int index) const
{
    QStringList texts;
    for (const TReportOp &op : page(index).Ops)
        if (const auto *text = std::get_if<TReportTextOp>(&op))
            texts << text->Text;
    return texts;
}

