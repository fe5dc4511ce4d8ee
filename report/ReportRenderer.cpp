/*
 * Lays out one layout into a TReportDocument by walking its sections depth first, while the bands
 * read parameters, data values and page numbers back through the TReportContext methods. render
 * resets the state of a run, starts the first page, renders the body, then draws page headers and
 * footers once the page count is known, and closes every view it opened even when an exception
 * escapes. startPage sets the body bounds FBodyTop and FBodyBottom, and place moves FY down inside
 * them, breaking bands across pages. FRunningSections holds the data sections whose rows are
 * running, so newPage can repeat their headers.
 */
#include "report/ReportRenderer.h"

#include "report/ReportError.h"

#include <algorithm>

namespace {
// Tolerance in report units, so rounding in measured heights does not push a band that fits
// exactly onto the next page.
constexpr double Epsilon = 1e-6;
}

TReportRenderer::TReportRenderer(const TReportLayout &layout, const TReportPageStyle &style,
                                 const Parameters &parameters, const Views &views)
    : FLayout(layout), FStyle(style), FParameters(parameters), FViews(views)
{
}

bool TReportRenderer::hasParameter(const QString &name) const
{
    return FParameters.contains(name);
}

QString TReportRenderer::parameter(const QString &name) const
{
    return FParameters.value(name);
}

TReportDataView &TReportRenderer::view(const QString &name) const
{
    const auto found = FViews.constFind(name);
    // A name that is missing and a name mapped to a null pointer both throw, and the message names
    // the view and the layout.
    if (found == FViews.constEnd() || !found.value())
        throw EReportError(QStringLiteral("Die Datenansicht \u201E%1\u201C fehlt im Berichtsprojekt "
                                          "(Bericht \u201E%2\u201C).")
                               .arg(name, FLayout.name()));
    return *found.value();
}

QVariant TReportRenderer::value(const QString &viewName, const QString &column) const
{
    TReportDataView &source = view(viewName);
    // A view no section runs over (letterhead, invoice head) is read at its
    // first row, opened the first time a band asks for it.
    if (!FOpenedViews.contains(viewName)) {
        FOpenedViews.insert(viewName);
        source.first();
    }
    return source.value(column);
}

TReportColumnType TReportRenderer::columnType(const QString &viewName, const QString &column) const
{
    return view(viewName).columnType(column);
}

TReportBandContent TReportRenderer::layoutBand(const TReportBand &band) const
{
    // The height limit is the body height, but at least 1.0; a band taller than the body is laid
    // out whole, and place breaks it.
    return TReportBandRenderer::layout(band, *this, std::max(FBodyBottom - FBodyTop, 1.0));
}

const TReportBand *TReportRenderer::pageHeader(int pageIndex) const
{
    // The first page uses FirstPageHeader when the style has one; otherwise every page uses
    // Header, and there is none when neither is set.
    if (pageIndex == 0 && FStyle.FirstPageHeader)
        return &*FStyle.FirstPageHeader;
    return FStyle.Header ? &*FStyle.Header : nullptr;
}

TReportDocument TReportRenderer::render()
{
    // Every field of the run is reset here, so a second render starts clean. FPageCount is set
    // only after the body is done, so bands laid out before that still see the count as it stood
    // before.
    FDocument = TReportDocument(FLayout.name(), FStyle.PageSize, FStyle.Orientation);
    FPaper = FDocument.paperSize();
    FLeft = ReportUnits::fromMillimetres(FStyle.Margins.left());
    FOpenedViews.clear();
    FRunningSections.clear();
    FFooterHeights.clear();
    try {
        startPage();
        renderSections(FLayout.body());
        FPageCount = FDocument.pageCount();
        addPageHeadersAndFooters();
    } catch (...) {
        // The views are closed before the exception goes on, so no connection stays open after a
        // failed run.
        closeViews();
        throw;
    }
    closeViews();
    return std::move(FDocument);
}

void TReportRenderer::closeViews()
{
    for (const QString &name : std::as_const(FOpenedViews))
        if (const auto found = FViews.constFind(name); found != FViews.constEnd() && found.value())
            found.value()->close();
    FOpenedViews.clear();
}

// Reserves the room of the page header and footer for the new page. For example, with a header 50
// units tall the body starts 50 units below the top margin. It throws when less than 10 mm of body
// is left.
void TReportRenderer::startPage()
{
    FDocument.addPage();
    const int index = FDocument.pageCount() - 1;
    // Set before measuring, so a header or footer that prints the page number is measured with
    // this page's number.
    FPageNumber = index + 1;
    const double top = ReportUnits::fromMillimetres(FStyle.Margins.top());
    const double bottom = FPaper.height() - ReportUnits::fromMillimetres(FStyle.Margins.bottom());
    // Headers and footers are measured now to reserve their room; they are
    // drawn when the page count is known.
    FBodyTop = top;
    FBodyBottom = bottom;
    const double maxHeight = std::max(bottom - top, 1.0);
    if (const TReportBand *header = pageHeader(index))
        FBodyTop += TReportBandRenderer::layout(*header, *this, maxHeight).height();
    double footerHeight = 0.0;
    if (FStyle.Footer)
        footerHeight = TReportBandRenderer::layout(*FStyle.Footer, *this, maxHeight).height();
    // The footer height is stored by page index, so addPageHeadersAndFooters later puts each
    // footer exactly in the room reserved for it here.
    FFooterHeights.push_back(footerHeight);
    FBodyBottom -= footerHeight;
    if (FBodyBottom - FBodyTop < ReportUnits::fromMillimetres(10.0))
        throw EReportError(QStringLiteral("Kopf- und Fußzeile des Berichts \u201E%1\u201C lassen keinen Platz "
                                          "für den Inhalt der Seite.")
                               .arg(FLayout.name()));
    FY = FBodyTop;
    FAtPageTop = true;
}

// Repeats the headers of the running data sections in the order they were pushed, which is
// outermost first.
void TReportRenderer::newPage()
{
    startPage();
    // A header taller than a page runs on without being repeated again.
    if (FRepeatingHeaders)
        return;
    // If a repeated header overflows and starts another page, that nested call only starts the
    // page and does not repeat the headers again, so the calls cannot recurse forever.
    FRepeatingHeaders = true;
    for (const TReportSection *section : FRunningSections)
        if (section->Header && section->RepeatHeader)
            place(layoutBand(*section->Header));
    FRepeatingHeaders = false;
    // A page holding only repeated headers still counts as a page top, so the next band is broken
    // here rather than sent to yet another page.
    FAtPageTop = true;
}

// Places content at FY, in this order of cases. If it fits, it is drawn and FY moves down; content
// of zero height leaves FAtPageTop set. A band that cannot be broken and is not at a page top
// moves to a new page. Otherwise the content is split at the last break that fits; with no such
// break it moves to a new page, or, at a page top, is split at its first break. The part that fits
// is drawn, and the loop goes on with the rest on a new page.
void TReportRenderer::place(TReportBandContent content)
{
    while (true) {
        const double available = FBodyBottom - FY;
        if (content.height() <= available + Epsilon) {
            content.emitTo(FDocument.page(FDocument.pageCount() - 1), QPointF(FLeft, FY));
            FY += content.height();
            if (content.height() > Epsilon)
                FAtPageTop = false;
            return;
        }
        // A band counts as breakable when it holds a memo or is taller than a whole page body; any
        // other band moves whole to the next page.
        const bool breakable = content.holdsMemo() || content.height() > FBodyBottom - FBodyTop;
        if (!breakable && !FAtPageTop) {
            newPage();
            continue;
        }
        std::optional<double> breakAt = content.lastBreakAtOrAbove(available);
        if (!breakAt) {
            if (!FAtPageTop) {
                newPage();
                continue;
            }
            // Nothing fits below the repeated headers: give the smallest part
            // a page of its own rather than loop.
            breakAt = content.firstBreak();
        }
        const TReportBandContent top = content.takeTop(*breakAt);
        top.emitTo(FDocument.page(FDocument.pageCount() - 1), QPointF(FLeft, FY));
        FY += top.height();
        FAtPageTop = false;
        // Blank room left of a band is not carried onto a page of its own.
        if (!content.hasSolidAtoms())
            return;
        newPage();
    }
}

// Keeps a section header on the page of the first part of its first row: the part up to the first
// break for a memo row, otherwise the whole row. For example, a header of 30 and a row of 40 with
// 60 of room left need 70, so a new page is started unless the page is still empty.
void TReportRenderer::placeHeader(const TReportSection &section, const TReportBandContent &firstRow)
{
    if (!section.Header)
        return;
    TReportBandContent header = layoutBand(*section.Header);
    const double firstPart = firstRow.holdsMemo() ? firstRow.firstBreak() : firstRow.height();
    if (header.height() + firstPart > FBodyBottom - FY + Epsilon && !FAtPageTop)
        newPage();
    place(std::move(header));
}

void TReportRenderer::renderSections(const std::vector<TReportSection> &sections)
{
    for (const TReportSection &section : sections)
        renderSection(section);
}

void TReportRenderer::renderSection(const TReportSection &section)
{
    // A data section opens its view and is marked as opened before first(), so value() does not
    // move the row again. An empty view prints nothing at all, not even the section's header or
    // footer.
    if (!section.View.isEmpty()) {
        TReportDataView &source = view(section.View);
        FOpenedViews.insert(section.View);
        if (source.first())
            renderRows(section, source);
        return;
    }
    // Visible is optional; when it is not set, the band is shown.
    if (section.Band.Visible && !section.Band.Visible(*this))
        return;
    if (section.Band.PageBreakBefore && !FAtPageTop)
        newPage();
    TReportBandContent band = layoutBand(section.Band);
    placeHeader(section, band);
    place(std::move(band));
    renderSections(section.Details);
    if (section.Footer)
        place(layoutBand(*section.Footer));
}

// Renders one data section row by row. Visible is checked for each row against that row's values.
// A hidden row places empty content, but its detail sections are still rendered.
void TReportRenderer::renderRows(const TReportSection &section, TReportDataView &source)
{
    bool first = true;
    do {
        const bool visible = !section.Band.Visible || section.Band.Visible(*this);
        TReportBandContent row = visible ? layoutBand(section.Band) : TReportBandContent();
        if (first) {
            // PageBreakBefore on the first row applies even when that row is hidden; on later rows
            // it applies only to visible rows.
            if (section.Band.PageBreakBefore && !FAtPageTop)
                newPage();
            placeHeader(section, row);
            // The section is pushed only after its header has been placed, so only pages started
            // after that point repeat the header.
            FRunningSections.push_back(&section);
            first = false;
        } else if (visible && section.Band.PageBreakBefore && !FAtPageTop) {
            newPage();
        }
        place(std::move(row));
        renderSections(section.Details);
    } while (source.next());
    // The section is popped before its footer is placed, so a page started by the footer does not
    // repeat the header.
    FRunningSections.pop_back();
    if (section.Footer)
        place(layoutBand(*section.Footer));
}

// Draws each page's header at the top margin and its footer at the height reserved for it in
// startPage, now that FPageCount holds the final count. Their drawing operations are put before
// the page's body operations.
void TReportRenderer::addPageHeadersAndFooters()
{
    const double top = ReportUnits::fromMillimetres(FStyle.Margins.top());
    const double bottom = FPaper.height() - ReportUnits::fromMillimetres(FStyle.Margins.bottom());
    const double maxHeight = std::max(bottom - top, 1.0);
    for (int index = 0; index < FDocument.pageCount(); ++index) {
        FPageNumber = index + 1;
        TReportPage frame;
        if (const TReportBand *header = pageHeader(index))
            TReportBandRenderer::layout(*header, *this, maxHeight).emitTo(frame, QPointF(FLeft, top));
        if (FStyle.Footer) {
            const double footerTop = bottom - FFooterHeights.at(size_t(index));
            TReportBandRenderer::layout(*FStyle.Footer, *this, maxHeight).emitTo(frame, QPointF(FLeft, footerTop));
        }
        TReportPage &page = FDocument.page(index);
        frame.Ops.insert(frame.Ops.end(), std::make_move_iterator(page.Ops.begin()),
                         std::make_move_iterator(page.Ops.end()));
        page.Ops = std::move(frame.Ops);
    }
}
