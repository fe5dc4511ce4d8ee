#pragma once

#include "report/ReportBandContent.h"
#include "report/ReportDocument.h"
#include "report/ReportLayout.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

// Runs one layout over its data views and lays it out into pages.
//
// Pagination: bands are placed top to bottom in the page body between page
// header and page footer. A band that does not fit moves to the next page; a
// band holding a memo (or taller than a page) is broken between two atoms so
// that no line of text is cut. Whenever a page is started while the rows of
// data sections are running, the headers of those sections are repeated at its
// top, outermost first. A section header is kept on the page of its first row.
// Page headers and footers are laid out last, when the page count is known.
class TReportRenderer : private TReportContext
{
public:
    using Views = QHash<QString, std::shared_ptr<TReportDataView>>;
    using Parameters = QHash<QString, QString>;

    TReportRenderer(const TReportLayout &layout, const TReportPageStyle &style, const Parameters &parameters,
                    const Views &views);

    // Lays out the whole report; the views it opened are closed afterwards,
    // also when a connection fails.
    TReportDocument render();

private:
    // TReportContext
    bool hasParameter(const QString &name) const override;
    QString parameter(const QString &name) const override;
    QVariant value(const QString &view, const QString &column) const override;
    TReportColumnType columnType(const QString &view, const QString &column) const override;
    int pageNumber() const override { return FPageNumber; }
    int pageCount() const override { return FPageCount; }

    TReportDataView &view(const QString &name) const;
    TReportBandContent layoutBand(const TReportBand &band) const;

    void renderSections(const std::vector<TReportSection> &sections);
    void renderSection(const TReportSection &section);
    void renderRows(const TReportSection &section, TReportDataView &view);
    void placeHeader(const TReportSection &section, const TReportBandContent &firstRow);
    void place(TReportBandContent content);
    void newPage();
    void startPage();
    void addPageHeadersAndFooters();
    void closeViews();

    const TReportBand *pageHeader(int pageIndex) const;

    const TReportLayout &FLayout;
    const TReportPageStyle &FStyle;
    const Parameters &FParameters;
    const Views &FViews;

    mutable QSet<QString> FOpenedViews;
    TReportDocument FDocument;
    std::vector<const TReportSection *> FRunningSections;
    std::vector<double> FFooterHeights;
    QSizeF FPaper;
    double FLeft = 0.0;
    double FY = 0.0;
    double FBodyTop = 0.0;
    double FBodyBottom = 0.0;
    bool FAtPageTop = true;
    bool FRepeatingHeaders = false;
    int FPageNumber = 0;
    int FPageCount = 0;
};
