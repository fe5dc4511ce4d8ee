#pragma once

#include "report/ReportData.h"
#include "report/ReportDocument.h"
#include "report/ReportLayout.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <optional>

// A report project: named layouts, the page styles they print on, the report
// parameters their captions read and the data views their bands read.
//
//   TReportProject project;
//   project.addPageStyle("Briefbogen", letterPaper);
//   TReportLayout &invoice = project.addLayout("Rechnung");
//   invoice.setPageStyleName("Briefbogen");
//   project.addDataView("RvCCRechnung", connection);
//   project.setParameter("Datum", "Datum");
//   if (project.selectReport("Rechnung"))      // false: no such layout,
//       if (auto document = project.render()) // nothing is printed
//           ...preview, print or save the document
//   or, with the output dialog:  TReportExecution::execute(project, window);
//
// Laying out measures text with the application's fonts, so it needs a
// QGuiApplication and runs on the user-interface thread.
class TReportProject
{
public:
    TReportProject() = default;
    TReportProject(const TReportProject &) = delete;
    TReportProject &operator=(const TReportProject &) = delete;

    void addPageStyle(const QString &name, const TReportPageStyle &style);
    const TReportPageStyle *pageStyle(const QString &name) const;

    // Adds (or replaces) a layout; the reference stays valid while the
    // project lives and the layout is not replaced.
    TReportLayout &addLayout(const QString &name);
    const TReportLayout *layout(const QString &name) const;
    QStringList layoutNames() const;

    // Selects the layout the next render uses. A name the project does not
    // hold clears the selection and returns false.
    bool selectReport(const QString &name);
    const TReportLayout *selectedReport() const { return FSelected; }

    void setParameter(const QString &name, const QString &value);
    QString parameter(const QString &name) const { return FParameters.value(name); }
    bool hasParameter(const QString &name) const { return FParameters.contains(name); }
    void clearParameters() { FParameters.clear(); }

    // The title of the documents the next renders make (the proposed file
    // name of a PDF, "Diagnose Meier Anna 12.03.2026"); empty: the layout's name.
    void setDocumentTitle(const QString &title) { FDocumentTitle = title; }
    QString documentTitle() const { return FDocumentTitle; }

    void addDataView(const QString &name, std::shared_ptr<TReportConnection> connection);
    TReportDataView *dataView(const QString &name) const;

    // Lays out the selected layout; nothing when none is selected. Throws
    // EReportError when the layout refers to a missing page style or view.
    std::optional<TReportDocument> render() const;

private:
    std::map<QString, std::unique_ptr<TReportLayout>> FLayouts;
    QHash<QString, TReportPageStyle> FPageStyles;
    QHash<QString, QString> FParameters;
    QHash<QString, std::shared_ptr<TReportDataView>> FViews;
    const TReportLayout *FSelected = nullptr;
    QString FDocumentTitle;
};
