#pragma once

#include "report/ReportData.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The layout model of the report engine: elements on bands, bands in sections,
// sections in a layout, a page style around it. All geometry is in
// millimetres; an element's x is measured from the left page margin, its y
// from the top of its band.
//
// Fitting rule for text (nothing is clipped): a text or memo element is
// measured before it is drawn. Text wider than its element wraps at word
// boundaries (a single word wider than the element breaks between
// characters), and the element, and with it its band, grows downwards to hold
// every line. An element marked ShrinkToFit first tries one line with its font
// reduced step by step down to 70 % of its size; only if that is still too
// wide does it wrap, at the reduced size. Line breaks in the text are kept.
// Elements do not push each other: put text that follows a growing memo on the
// next band.

// What the bands read while they are laid out.
class TReportContext
{
public:
    virtual ~TReportContext() = default;

    virtual bool hasParameter(const QString &name) const = 0;
    virtual QString parameter(const QString &name) const = 0;
    virtual QVariant value(const QString &view, const QString &column) const = 0;
    virtual TReportColumnType columnType(const QString &view, const QString &column) const = 0;
    // Page numbers start at 1; the count is known for page headers and footers.
    virtual int pageNumber() const = 0;
    virtual int pageCount() const = 0;

    // The printed text of a field: strings as they are, integers in decimal,
    // floats as amounts (ReportFormat::money), booleans as "Ja"/"Nein", dates "dd/mm/yy",
    // times "HH:mm".
    QString text(const QString &view, const QString &column) const;
};

struct TReportFont
{
    QString Family = QStringLiteral("DejaVu Sans");
    double PointSize = 10.0;
    bool Bold = false;
    bool Italic = false;
    QColor Color = Qt::black;

    static TReportFont bold(double pointSize = 10.0);
    static TReportFont sized(double pointSize);
};

// What a text element shows.
class TReportValue
{
public:
    // Fixed text.
    static TReportValue text(const QString &text);
    // A static caption: shows the report parameter named by its own text when
    // the project has one (the captions of the current language), else the text.
    static TReportValue caption(const QString &text);
    // The value of a report parameter (empty when unset).
    static TReportValue parameter(const QString &name);
    // A field of a data view, as TReportContext::text prints it.
    static TReportValue field(const QString &view, const QString &column);
    // Any text built from the context, e.g. a rate followed by " %".
    static TReportValue computed(std::function<QString(const TReportContext &)> compute);
    // Page number; "%1" is the page, "%2" the page count.
    static TReportValue pageNumber(const QString &pattern = QStringLiteral("Seite %1 von %2"));

    QString evaluate(const TReportContext &context) const;

private:
    std::function<QString(const TReportContext &)> FEvaluate;
};

// Where an image element takes its picture from.
class TReportImageSource
{
public:
    static TReportImageSource fixed(const QImage &image);
    static TReportImageSource field(const QString &view, const QString &column);

    QImage evaluate(const TReportContext &context) const;

private:
    QImage FImage;
    QString FView;
    QString FColumn;
};

enum class TReportElementKind { Text, Memo, Image, Line, Box };
enum class TReportOverflow { Wrap, ShrinkToFit };

struct TReportElement
{
    TReportElementKind Kind = TReportElementKind::Text;
    // For text, memo, image and box: position and (minimum) size. For a line:
    // from the top-left to the bottom-right corner.
    QRectF Rect;
    TReportValue Value;
    TReportFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft;
    TReportOverflow Overflow = TReportOverflow::Wrap;
    // The smallest scale ShrinkToFit may use for this element before it wraps
    // (never below the engine's 70 %): a running text that must stay readable
    // sets 0.9.
    double MinimumScale = 0.7;
    TReportImageSource Image;
    double PenWidth = 0.25; // mm
    QColor Pen = Qt::black;
    QColor Fill = Qt::transparent;
    // A box or vertical line that stretches to the full height of its band
    // (or of the part of the band on one page).
    bool StretchToBand = false;
    std::function<bool(const TReportContext &)> Visible;

    static TReportElement text(const QRectF &rect, const TReportValue &value,
                               const TReportFont &font = {}, Qt::Alignment alignment = Qt::AlignLeft);
    // A memo: several lines that grow with the text and may continue on the
    // next page, broken between lines.
    static TReportElement memo(const QRectF &rect, const TReportValue &value, const TReportFont &font = {});
    // The picture scaled into the rectangle, keeping its proportions.
    static TReportElement image(const QRectF &rect, const TReportImageSource &source);
    static TReportElement line(const QPointF &from, const QPointF &to, double penWidth = 0.25);
    static TReportElement box(const QRectF &rect, double penWidth = 0.25, const QColor &fill = Qt::transparent);
};

// A horizontal strip of elements. Its height is a minimum: growing text makes
// it taller.
struct TReportBand
{
    QString Name;
    double Height = 0.0; // mm
    std::vector<TReportElement> Elements;
    // A band that does not fit the rest of a page starts the next page as a
    // whole, unless it holds a memo or is taller than a page: those continue on
    // the next page, broken between two lines of text.
    bool PageBreakBefore = false;
    std::function<bool(const TReportContext &)> Visible;

    TReportBand() = default;
    explicit TReportBand(QString name, double height = 0.0) : Name(std::move(name)), Height(height) {}
    TReportBand &add(TReportElement element)
    {
        Elements.push_back(std::move(element));
        return *this;
    }
};

// One part of a layout's body. Without a view it prints its band once (title,
// headings, totals). With a view it prints the column header, then per row of
// the view the row band followed by the detail sections (master/detail: each
// detail section runs anew for every master row), then the footer. The header
// is repeated at the top of every further page the rows run onto, and is kept
// on the same page as the first row. A view without rows prints nothing.
struct TReportSection
{
    QString View;
    TReportBand Band;
    std::optional<TReportBand> Header;
    std::optional<TReportBand> Footer;
    bool RepeatHeader = true;
    std::vector<TReportSection> Details;

    static TReportSection fixed(TReportBand band);
    static TReportSection data(QString view, TReportBand row);

    TReportSection &withHeader(TReportBand header, bool repeat = true);
    TReportSection &withFooter(TReportBand footer);
    // The returned reference is valid until the next detail is added here.
    TReportSection &addDetail(TReportSection detail);
};

// Paper, margins, page header and page footer (e.g. the letter paper
// "Briefbogen" shared by invoice and reminder).
struct TReportPageStyle
{
    QPageSize PageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF Margins = QMarginsF(20.0, 15.0, 15.0, 15.0); // mm: left, top, right, bottom
    std::optional<TReportBand> Header;
    // Replaces Header on the first page when set (a letterhead that is printed
    // in full on the first page only).
    std::optional<TReportBand> FirstPageHeader;
    std::optional<TReportBand> Footer;

    double bodyWidth() const; // mm
};

class TReportLayout
{
public:
    explicit TReportLayout(QString name) : FName(std::move(name)) {}

    const QString &name() const { return FName; }

    // The layout prints on the named page style of its project; without one
    // it uses its own page style.
    void setPageStyleName(const QString &name) { FPageStyleName = name; }
    const QString &pageStyleName() const { return FPageStyleName; }
    TReportPageStyle &ownPageStyle() { return FOwnPageStyle; }
    const TReportPageStyle &ownPageStyle() const { return FOwnPageStyle; }

    // The returned reference is valid until the next section is added.
    TReportSection &add(TReportSection section);
    const std::vector<TReportSection> &body() const { return FBody; }

private:
    QString FName;
    QString FPageStyleName;
    TReportPageStyle FOwnPageStyle;
    std::vector<TReportSection> FBody;
};
