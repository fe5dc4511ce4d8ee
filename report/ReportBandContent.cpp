/*
 * Lays out one report band and splits it for pagination. TReportBandRenderer::layout turns each
 * visible element into atoms (text lines, images, lines, boxes), each with its vertical extent. It
 * then sets the band's height to the tallest element bottom. The paginator can ask for break
 * positions (lastBreakAtOrAbove, firstBreak) and peel off the part above a break with takeTop.
 * emitTo then places the remaining operations on a page. A break is legal only where no
 * non-stretched atom spans it.
 */
#include "report/ReportBandContent.h"

#include "report/ReportTextFitter.h"

#include <algorithm>
#include <cmath>

namespace {

// A tolerance against rounding in unit conversions, so atoms that merely touch at y still leave y
// as a break.
constexpr double Epsilon = 1e-6;

QRectF toUnits(const QRectF &mm)
{
    return QRectF(ReportUnits::fromMillimetres(mm.left()), ReportUnits::fromMillimetres(mm.top()),
                  ReportUnits::fromMillimetres(mm.width()), ReportUnits::fromMillimetres(mm.height()));
}

QPointF shifted(const QPointF &point, const QPointF &by) { return point + by; }

// Moves an operation by an offset.
struct OpMover
{
    QPointF By;
    // Text operations are anchored at their baseline point, so moving one shifts that point
    // instead of a rectangle.
    void operator()(TReportTextOp &op) const { op.Baseline = shifted(op.Baseline, By); }
    void operator()(TReportImageOp &op) const { op.Rect.translate(By); }
    void operator()(TReportLineOp &op) const { op.Line.translate(By); }
    void operator()(TReportBoxOp &op) const { op.Rect.translate(By); }
};

void moveOp(TReportOp &op, const QPointF &by) { std::visit(OpMover{by}, op); }

// Sets the vertical extent of a stretched box or line.
void stretchOp(TReportOp &op, double top, double bottom)
{
    // Only boxes and lines can stretch; any other operation is left unchanged.
    if (auto *box = std::get_if<TReportBoxOp>(&op)) {
        box->Rect.setTop(top);
        box->Rect.setBottom(bottom);
    } else if (auto *line = std::get_if<TReportLineOp>(&op)) {
        line->Line.setP1(QPointF(line->Line.x1(), top));
        line->Line.setP2(QPointF(line->Line.x2(), bottom));
    }
}

void layoutText(const TReportElement &element, const QRectF &rect, const TReportContext &context,
                TReportBandContent &content, double &bottom)
{
    const QString text = element.Value.evaluate(context);
    const TReportFittedText fitted = TReportTextFitter::fit(text, element.Font, rect.width(), element.Overflow,
                                                            element.MinimumScale);
    // Each fitted line becomes its own atom, so a page break can fall between lines of one text
    // element.
    double top = rect.top();
    for (const TReportTextLine &line : fitted.Lines) {
        double x = rect.left();
        if (element.Alignment & Qt::AlignRight)
            x = rect.right() - line.Width;
        else if (element.Alignment & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - line.Width) / 2.0;
        // Empty lines produce no operation but still advance top by one line height.
        if (!line.Text.isEmpty()) {
            TReportTextOp op{QPointF(x, top + fitted.Ascent), line.Text, fitted.Font, element.Font.Color};
            content.add({top, top + fitted.LineHeight, op, false});
        }
        top += fitted.LineHeight;
    }
    // Text taller than its frame pushes the element's bottom, and so the band, further down.
    bottom = std::max(rect.bottom(), rect.top() + fitted.height());
}

void layoutImage(const TReportElement &element, const QRectF &rect, const TReportContext &context,
                 double maxImageHeight, TReportBandContent &content, double &bottom)
{
    // A missing image or a degenerate frame still reserves the frame's full height.
    bottom = rect.bottom();
    const QImage image = element.Image.evaluate(context);
    if (image.isNull() || rect.width() <= 0.0 || rect.height() <= 0.0)
        return;
    // The image is fitted into the frame keeping its aspect ratio: 400×300 in a 100×100 frame
    // becomes 100×75, anchored at the top-left unless aligned.
    QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    if (size.height() > maxImageHeight)
        size = size.scaled(QSizeF(size.width(), maxImageHeight), Qt::KeepAspectRatio);
    QRectF target(rect.topLeft(), size);
    if (element.Alignment & Qt::AlignRight)
        target.moveLeft(rect.right() - size.width());
    else if (element.Alignment & Qt::AlignHCenter)
        target.moveLeft(rect.left() + (rect.width() - size.width()) / 2.0);
    content.add({target.top(), target.bottom(), TReportImageOp{target, image}, false});
    // The reserved height is capped at maxImageHeight, so a frame taller than a page body cannot
    // make the band unbreakable.
    bottom = std::min(bottom, rect.top() + maxImageHeight);
}

} // namespace

void TReportBandContent::add(TReportAtom atom)
{
    FAtoms.push_back(std::move(atom));
}

bool TReportBandContent::hasSolidAtoms() const
{
    // Stretched atoms alone count as empty, since they only frame content.
    return std::any_of(FAtoms.begin(), FAtoms.end(), [](const TReportAtom &atom) { return !atom.Stretch; });
}

bool TReportBandContent::isBreak(double y) const
{
    // A position y is a break unless some non-stretched atom starts above it and ends below it;
    // stretched frames never block a break.
    for (const TReportAtom &atom : FAtoms)
        if (!atom.Stretch && atom.Top < y - Epsilon && atom.Bottom > y + Epsilon)
            return false;
    return true;
}

std::optional<double> TReportBandContent::lastBreakAtOrAbove(double limit) const
{
    // If the whole content fits, the break is its full height, even where an atom ends exactly
    // there.
    if (FHeight <= limit + Epsilon)
        return FHeight;
    std::optional<double> best;
    auto consider = [&](double y) {
        // Positions at or near zero are excluded, because a break there would yield an empty top
        // part; then the result is nullopt. For lines at 0–5, 5–10 and 10–15 with limit 12, the
        // limit itself cuts a line, so 10 is returned.
        if (y > Epsilon && y <= limit + Epsilon && (!best || y > *best) && isBreak(y))
            best = y;
    };
    // Empty room is broken anywhere; otherwise between atoms.
    consider(limit);
    for (const TReportAtom &atom : FAtoms) {
        if (atom.Stretch)
            continue;
        consider(atom.Top);
        consider(atom.Bottom);
    }
    return best;
}

double TReportBandContent::firstBreak() const
{
    // Without any inner break, the whole content is the smallest part that can stand alone.
    double best = FHeight;
    for (const TReportAtom &atom : FAtoms) {
        if (atom.Stretch)
            continue;
        for (const double y : {atom.Top, atom.Bottom})
            if (y > Epsilon && y < best && isBreak(y))
                best = y;
    }
    return best;
}

TReportBandContent TReportBandContent::takeTop(double breakAt)
{
    TReportBandContent top;
    // Both parts keep the memo flag of the whole band.
    top.FHoldsMemo = FHoldsMemo;
    top.FHeight = breakAt;
    std::vector<TReportAtom> rest;
    for (TReportAtom &atom : FAtoms) {
        // A stretched frame that started above the break is copied into the top part, where emitTo
        // stretches it down to breakAt. It also stays in the rest starting at 0, so the frame
        // continues on the next page.
        if (atom.Stretch) {
            if (atom.Top < breakAt - Epsilon) {
                top.FAtoms.push_back(atom);
                atom.Top = 0.0;
            } else {
                atom.Top -= breakAt;
            }
            atom.Bottom = std::max(atom.Top, atom.Bottom - breakAt);
            moveOp(atom.Op, QPointF(0.0, -breakAt));
            rest.push_back(std::move(atom));
        } else if (atom.Bottom <= breakAt + Epsilon) {
            top.FAtoms.push_back(std::move(atom));
        } else {
            atom.Top -= breakAt;
            atom.Bottom -= breakAt;
            moveOp(atom.Op, QPointF(0.0, -breakAt));
            rest.push_back(std::move(atom));
        }
    }
    FAtoms = std::move(rest);
    // The remaining height never goes below zero, even if breakAt exceeds it.
    FHeight = std::max(0.0, FHeight - breakAt);
    return top;
}

void TReportBandContent::emitTo(TReportPage &page, const QPointF &origin) const
{
    for (const TReportAtom &atom : FAtoms) {
        TReportOp op = atom.Op;
        // A stretched atom's vertical extent is reset to run from its top to this content's height
        // before the origin is added.
        if (atom.Stretch)
            stretchOp(op, atom.Top, FHeight);
        moveOp(op, origin);
        page.Ops.push_back(std::move(op));
    }
}

TReportBandContent TReportBandRenderer::layout(const TReportBand &band, const TReportContext &context,
                                               double maxImageHeight)
{
    TReportBandContent content;
    // The band's design height is the minimum; elements may only make it taller.
    double height = ReportUnits::fromMillimetres(band.Height);
    for (const TReportElement &element : band.Elements) {
        // An empty Visible callback means the element is always shown.
        if (element.Visible && !element.Visible(context))
            continue;
        const QRectF rect = toUnits(element.Rect);
        const double pen = ReportUnits::fromMillimetres(element.PenWidth);
        double bottom = rect.bottom();
        switch (element.Kind) {
        // A memo is laid out like text; it only additionally marks the content.
        case TReportElementKind::Memo:
            content.setHoldsMemo(true);
            [[fallthrough]];
        case TReportElementKind::Text:
            layoutText(element, rect, context, content, bottom);
            break;
        case TReportElementKind::Image:
            layoutImage(element, rect, context, maxImageHeight, content, bottom);
            break;
        case TReportElementKind::Line: {
            const QLineF line(rect.topLeft(), rect.bottomRight());
            const double top = std::min(line.y1(), line.y2());
            // A line's extent runs from its upper to its lower end, plus half the pen width below,
            // so a horizontal line still occupies its stroke.
            bottom = std::max(line.y1(), line.y2()) + pen / 2.0;
            content.add({top, bottom, TReportLineOp{line, pen, element.Pen}, element.StretchToBand});
            break;
        }
        case TReportElementKind::Box: {
            const QRectF box = rect.normalized();
            content.add({box.top(), box.bottom(), TReportBoxOp{box, pen, element.Pen, element.Fill},
                         element.StretchToBand});
            // A stretched box adds only its top to the band height; it must not make the band
            // taller than its other content, because it is drawn to that height anyway.
            bottom = element.StretchToBand ? box.top() : box.bottom();
            break;
        }
        }
        height = std::max(height, bottom);
    }
    content.setHeight(height);
    return content;
}
