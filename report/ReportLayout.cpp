/*
 * Builds the layout model: factory functions fill plain structs for fonts, elements, sections and
 * page styles, while text values and image sources store how to get their content and resolve it
 * only when evaluated against a TReportContext. Sections and layouts move children into vectors
 * and return a reference to the stored copy so callers can keep configuring it.
 * TReportContext::text turns a raw field value into the string that field values print.
 */
#include "report/ReportLayout.h"

#include "report/ReportFormat.h"

QString TReportContext::text(const QString &view, const QString &column) const
{
    // The runtime type of the value is tested first, so a string, date, time or image is formatted
    // by its own type whatever the view reports; only other variant types fall through to the
    // column type.
    const QVariant value = this->value(view, column);
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ReportFormat::date(value);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm"));
    // Images have no printed text; image elements read the raw value through TReportImageSource
    // instead.
    case QMetaType::QImage:
        return QString();
    default:
        break;
    }
    switch (columnType(view, column)) {
    case TReportColumnType::Float:
        return ReportFormat::money(value);
    case TReportColumnType::Boolean:
        return value.toBool() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    case TReportColumnType::Integer:
        return QString::number(value.toLongLong());
    case TReportColumnType::Image:
        return QString();
    case TReportColumnType::String:
        break;
    }
    return value.toString();
}

TReportFont TReportFont::bold(double pointSize)
{
    TReportFont font;
    font.PointSize = pointSize;
    font.Bold = true;
    return font;
}

TReportFont TReportFont::sized(double pointSize)
{
    TReportFont font;
    font.PointSize = pointSize;
    return font;
}

TReportValue TReportValue::text(const QString &text)
{
    TReportValue value;
    value.FEvaluate = [text](const TReportContext &) { return text; };
    return value;
}

TReportValue TReportValue::caption(const QString &text)
{
    TReportValue value;
    value.FEvaluate = [text](const TReportContext &context) {
        // The lookup happens at evaluation time, so a caption made from "Total" prints the
        // parameter "Total" when the project sets it and otherwise "Total" unchanged.
        return context.hasParameter(text) ? context.parameter(text) : text;
    };
    return value;
}

TReportValue TReportValue::parameter(const QString &name)
{
    TReportValue value;
    value.FEvaluate = [name](const TReportContext &context) { return context.parameter(name); };
    return value;
}

TReportValue TReportValue::field(const QString &view, const QString &column)
{
    TReportValue value;
    value.FEvaluate = [view, column](const TReportContext &context) { return context.text(view, column); };
    return value;
}

TReportValue TReportValue::computed(std::function<QString(const TReportContext &)> compute)
{
    TReportValue value;
    value.FEvaluate = std::move(compute);
    return value;
}

TReportValue TReportValue::pageNumber(const QString &pattern)
{
    TReportValue value;
    value.FEvaluate = [pattern](const TReportContext &context) {
        // Each arg call fills the lowest-numbered remaining placeholder, so the default pattern on
        // page 3 of 7 gives "Seite 3 von 7".
        return QString(pattern).arg(context.pageNumber()).arg(context.pageCount());
    };
    return value;
}

QString TReportValue::evaluate(const TReportContext &context) const
{
    // A value that no factory set up has no function and evaluates to an empty string.
    return FEvaluate ? FEvaluate(context) : QString();
}

TReportImageSource TReportImageSource::fixed(const QImage &image)
{
    TReportImageSource source;
    source.FImage = image;
    return source;
}

TReportImageSource TReportImageSource::field(const QString &view, const QString &column)
{
    TReportImageSource source;
    source.FView = view;
    source.FColumn = column;
    return source;
}

QImage TReportImageSource::evaluate(const TReportContext &context) const
{
    // An empty view name marks a fixed image; otherwise the picture is read from the view at
    // evaluation time, and a value holding no QImage yields a null image.
    if (FView.isEmpty())
        return FImage;
    return context.value(FView, FColumn).value<QImage>();
}

TReportElement TReportElement::text(const QRectF &rect, const TReportValue &value, const TReportFont &font,
                                    Qt::Alignment alignment)
{
    TReportElement element;
    element.Kind = TReportElementKind::Text;
    element.Rect = rect;
    element.Value = value;
    element.Font = font;
    element.Alignment = alignment;
    return element;
}

TReportElement TReportElement::memo(const QRectF &rect, const TReportValue &value, const TReportFont &font)
{
    // Built through text so rectangle, value and font are set the same way, with left alignment,
    // before the kind is switched to Memo.
    TReportElement element = text(rect, value, font);
    element.Kind = TReportElementKind::Memo;
    return element;
}

TReportElement TReportElement::image(const QRectF &rect, const TReportImageSource &source)
{
    TReportElement element;
    element.Kind = TReportElementKind::Image;
    element.Rect = rect;
    element.Image = source;
    return element;
}

TReportElement TReportElement::line(const QPointF &from, const QPointF &to, double penWidth)
{
    TReportElement element;
    element.Kind = TReportElementKind::Line;
    // QRectF keeps from as top-left and to as bottom-right, so width and height carry the line's
    // direction and may be negative.
    element.Rect = QRectF(from, to);
    element.PenWidth = penWidth;
    return element;
}

TReportElement TReportElement::box(const QRectF &rect, double penWidth, const QColor &fill)
{
    TReportElement element;
    element.Kind = TReportElementKind::Box;
    element.Rect = rect;
    element.PenWidth = penWidth;
    element.Fill = fill;
    return element;
}

TReportSection TReportSection::fixed(TReportBand band)
{
    TReportSection section;
    section.Band = std::move(band);
    return section;
}

TReportSection TReportSection::data(QString view, TReportBand row)
{
    TReportSection section;
    section.View = std::move(view);
    section.Band = std::move(row);
    return section;
}

TReportSection &TReportSection::withHeader(TReportBand header, bool repeat)
{
    Header = std::move(header);
    RepeatHeader = repeat;
    return *this;
}

TReportSection &TReportSection::withFooter(TReportBand footer)
{
    Footer = std::move(footer);
    return *this;
}

TReportSection &TReportSection::addDetail(TReportSection detail)
{
    // Returning the stored element lets the caller keep configuring the detail in place; a later
    // push_back may reallocate Details and move it.
    Details.push_back(std::move(detail));
    return Details.back();
}

double TReportPageStyle::bodyWidth() const
{
    // QPageSize reports portrait dimensions, so landscape swaps them before the margins come off:
    // A4 with the default margins gives 210 − 20 − 15 = 175 mm portrait and 297 − 35 = 262 mm
    // landscape.
    QSizeF paper = PageSize.size(QPageSize::Millimeter);
    if (Orientation == QPageLayout::Landscape)
        paper.transpose();
    return paper.width() - Margins.left() - Margins.right();
}

TReportSection &TReportLayout::add(TReportSection section)
{
    // FBody keeps sections in the order they were added; the returned reference points into it, as
    // with addDetail.
    FBody.push_back(std::move(section));
    return FBody.back();
}
