#pragma once

#include "report/ReportDocument.h"
#include "report/ReportLayout.h"

#include <optional>
#include <vector>

// A band laid out for its current data: drawing operations in report units
// relative to the band's top-left corner, each with the vertical extent it
// occupies. A band is broken across pages only between atoms, so a line of
// text is never cut.
struct TReportAtom
{
    double Top = 0.0;
    double Bottom = 0.0;
    TReportOp Op;
    // Boxes and vertical lines drawn over the whole height of the band part.
    bool Stretch = false;
};

class TReportBandContent
{
public:
    double height() const { return FHeight; }
    bool isEmpty() const { return FAtoms.empty() && FHeight <= 0.0; }
    bool holdsMemo() const { return FHoldsMemo; }
    // True when something other than stretched frames is left to draw.
    bool hasSolidAtoms() const;
    const std::vector<TReportAtom> &atoms() const { return FAtoms; }

    void setHeight(double height) { FHeight = height; }
    void setHoldsMemo(bool memo) { FHoldsMemo = memo; }
    void add(TReportAtom atom);

    // The lowest position at or above limit where the band can be broken
    // without cutting an atom, or nothing when no part fits.
    std::optional<double> lastBreakAtOrAbove(double limit) const;
    // The height of the smallest part that can stand alone on a page.
    double firstBreak() const;
    // Splits off the part above the break; this content keeps the rest,
    // moved up to start at 0.
    TReportBandContent takeTop(double breakAt);

    // Drawing operations of this content placed with its top-left at origin;
    // stretched atoms reach down to the content's height.
    void emitTo(TReportPage &page, const QPointF &origin) const;

private:
    bool isBreak(double y) const;

    double FHeight = 0.0;
    bool FHoldsMemo = false;
    std::vector<TReportAtom> FAtoms;
};

// Lays out one band with the values the context gives at this moment.
class TReportBandRenderer
{
public:
    // maxImageHeight (report units) keeps a picture smaller than a page body.
    static TReportBandContent layout(const TReportBand &band, const TReportContext &context,
                                     double maxImageHeight);
};
