#pragma once

#include "report/ReportLayout.h"

#include <QFont>
#include <QStringList>

#include <vector>

// Measures text in report units and breaks it into lines that fit a width,
// following the fitting rule stated in ReportLayout.h.
struct TReportTextLine
{
    QString Text;
    double Width = 0.0; // natural width in report units
};

struct TReportFittedText
{
    QFont Font;
    std::vector<TReportTextLine> Lines;
    double LineHeight = 0.0; // distance between baselines, report units
    double Ascent = 0.0;

    double height() const { return LineHeight * double(Lines.size()); }
};

class TReportTextFitter
{
public:
    // The font of a report font at a scale (1.0 = its own size), sized in
    // report units and unhinted, so its measurements hold on every device.
    static QFont font(const TReportFont &font, double scale = 1.0);

    // Lines of the text for the width in report units.
    static TReportFittedText wrap(const QString &text, const QFont &font, double width);

    // Applies the overflow rule of an element.
    // ShrinkToFit goes no smaller than minimumScale (at most 1.0, at least
    // MinimumShrink).
    static TReportFittedText fit(const QString &text, const TReportFont &font, double width,
                                 TReportOverflow overflow, double minimumScale = MinimumShrink);

    static double naturalWidth(const QString &text, const QFont &font);

    // The smallest scale ShrinkToFit may use.
    static constexpr double MinimumShrink = 0.7;
};
