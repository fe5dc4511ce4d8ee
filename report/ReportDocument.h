#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <variant>
#include <vector>

class QPainter;
class QPaintDevice;

// A laid-out report: pages of drawing operations in report units. The layout
// runs once; the same pages are then painted onto the preview, the printer and
// PDF files, so what the preview shows is what is printed.
//
// Report units are 1/720 inch (tenths of a point). Fonts carry their size as a
// pixel size in these units, so text measured during layout has exactly the
// same size on any device the pages are painted on.
namespace ReportUnits {
constexpr double PerInch = 720.0;
constexpr double PerMillimetre = PerInch / 25.4;
constexpr double fromMillimetres(double mm) { return mm * PerMillimetre; }
constexpr double toMillimetres(double units) { return units / PerMillimetre; }
} // namespace ReportUnits

// One line of text, drawn at its baseline; never clipped, because the layout
// measured it to fit.
struct TReportTextOp
{
    QPointF Baseline;
    QString Text;
    QFont Font;
    QColor Color = Qt::black;
};

struct TReportImageOp
{
    QRectF Rect;
    QImage Image;
};

struct TReportLineOp
{
    QLineF Line;
    double Width = 1.0;
    QColor Color = Qt::black;
};

struct TReportBoxOp
{
    QRectF Rect;
    double Width = 1.0;
    QColor Pen = Qt::black;
    QColor Fill = Qt::transparent;
};

using TReportOp = std::variant<TReportTextOp, TReportImageOp, TReportLineOp, TReportBoxOp>;

struct TReportPage
{
    std::vector<TReportOp> Ops;
};

class TReportDocument
{
public:
    TReportDocument() = default;
    TReportDocument(QString title, QPageSize pageSize, QPageLayout::Orientation orientation);

    const QString &title() const { return FTitle; }
    // The title names the document, also as the proposed file name.
    void setTitle(const QString &title) { FTitle = title; }
    const QPageSize &pageSize() const { return FPageSize; }
    QPageLayout::Orientation orientation() const { return FOrientation; }
    // Paper size in report units, after the orientation.
    QSizeF paperSize() const;

    int pageCount() const { return int(FPages.size()); }
    const TReportPage &page(int index) const { return FPages.at(size_t(index)); }
    TReportPage &addPage();
    TReportPage &page(int index) { return FPages.at(size_t(index)); }

    // Paints one page onto a painter whose origin is the paper's top-left
    // corner and whose device has the given resolution in dots per inch.
    void paintPage(QPainter &painter, int index, double dpiX, double dpiY) const;
    // Same for a painter on a device: its logical resolution is used.
    void paintPage(QPainter &painter, int index, const QPaintDevice &device) const;

    // All text of a page in drawing order (for tests and searching).
    QStringList pageTexts(int index) const;

private:
    QString FTitle;
    QPageSize FPageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation FOrientation = QPageLayout::Portrait;
    std::vector<TReportPage> FPages;
};
