/*
 * Holds a report project's page styles, layouts, parameters and data views by name, and renders
 * the layout chosen with selectReport. render resolves the page style, either by name from the
 * project or the layout's own, and passes layout, style, parameters and views to TReportRenderer,
 * optionally overriding the resulting document title.
 */
#include "report/ReportProject.h"

#include "report/ReportError.h"
#include "report/ReportRenderer.h"

void TReportProject::addPageStyle(const QString &name, const TReportPageStyle &style)
{
    FPageStyles.insert(name, style);
}

const TReportPageStyle *TReportProject::pageStyle(const QString &name) const
{
    const auto found = FPageStyles.constFind(name);
    return found == FPageStyles.constEnd() ? nullptr : &found.value();
}

TReportLayout &TReportProject::addLayout(const QString &name)
{
    auto &slot = FLayouts[name];
    // Replacing a layout under an existing name destroys the old one, so a selection pointing to
    // it is cleared rather than left dangling.
    if (slot && FSelected == slot.get())
        FSelected = nullptr;
    slot = std::make_unique<TReportLayout>(name);
    return *slot;
}

const TReportLayout *TReportProject::layout(const QString &name) const
{
    const auto found = FLayouts.find(name);
    return found == FLayouts.end() ? nullptr : found->second.get();
}

QStringList TReportProject::layoutNames() const
{
    QStringList names;
    for (const auto &[name, layout] : FLayouts)
        names << name;
    return names;
}

bool TReportProject::selectReport(const QString &name)
{
    FSelected = layout(name);
    return FSelected != nullptr;
}

void TReportProject::setParameter(const QString &name, const QString &value)
{
    FParameters.insert(name, value);
}

void TReportProject::addDataView(const QString &name, std::shared_ptr<TReportConnection> connection)
{
    FViews.insert(name, std::make_shared<TReportDataView>(name, std::move(connection)));
}

TReportDataView *TReportProject::dataView(const QString &name) const
{
    // A missing name gives an empty shared pointer and so a null result.
    return FViews.value(name).get();
}

std::optional<TReportDocument> TReportProject::render() const
{
    // Without a selected report there is nothing to render, which is reported as an empty optional
    // rather than an error.
    if (!FSelected)
        return std::nullopt;
    const TReportPageStyle *style = &FSelected->ownPageStyle();
    if (!FSelected->pageStyleName().isEmpty()) {
        // A named style must exist in the project; the layout's own style is not used as a
        // fallback.
        style = pageStyle(FSelected->pageStyleName());
        if (!style)
            throw EReportError(QStringLiteral("Die Seitenvorlage \u201E%1\u201C des Berichts \u201E%2\u201C fehlt.")
                                   .arg(FSelected->pageStyleName(), FSelected->name()));
    }
    TReportRenderer renderer(*FSelected, *style, FParameters, FViews);
    TReportDocument document = renderer.render();
    if (!FDocumentTitle.isEmpty())
        document.setTitle(FDocumentTitle);
    return document;
}
