/*
 * Turns report fonts into pixel-sized QFonts measured in report units, and breaks text into lines.
 * fit chooses between wrapping at full size and shrinking a text that runs too long. wrap lays the
 * text out with QTextLayout and records each line's trimmed text and natural width, together with
 * the font's line spacing and ascent.
 */
#include "report/ReportTextFitter.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

QFont TReportTextFitter::font(const TReportFont &font, double scale)
{
    QFont result(font.Family);
    // Tenths of a point are report units, so whole pixel sizes lose nothing
    // for the usual sizes (9.5 pt = 95 units).
    result.setPixelSize(std::max(1, int(std::lround(font.PointSize * 10.0 * scale))));
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: "ff" in "Ziffer" would reach the PDF as one glyph, and a
    // search in the archived document would no longer find the word.
    result.setStyleStrategy(QFont::PreferNoShaping);
    return result;
}

double TReportTextFitter::naturalWidth(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

namespace {

// "\r\n" is replaced first so it becomes one break, not two. Breaks become QChar::LineSeparator,
// so QTextLayout breaks the line inside one paragraph. Tabs become spaces.
QString normalisedLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// Trailing spaces and line separators are cut, so a line's recorded width leaves out blank room at
// its end.
QString trimmedRight(QString text)
{
    int end = int(text.size());
    while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1) == QChar::LineSeparator))
        --end;
    text.truncate(end);
    return text;
}

} // namespace

TReportFittedText TReportTextFitter::wrap(const QString &text, const QFont &font, double width)
{
    TReportFittedText fitted;
    fitted.Font = font;
    const QFontMetricsF metrics(font);
    fitted.LineHeight = metrics.lineSpacing();
    fitted.Ascent = metrics.ascent();
    // Empty text gives no lines and a height of 0, but LineHeight and Ascent are still set.
    if (text.isEmpty())
        return fitted;

    const QString prepared = normalisedLineBreaks(text);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    // The width is clamped to at least 1.0, so a zero or negative width never reaches
    // setLineWidth.
    const double lineWidth = std::max(width, 1.0);
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        // A line's text may end with the separator that ended it; trimming removes it before the
        // width is measured.
        const QString part = trimmedRight(prepared.mid(line.textStart(), line.textLength()));
        fitted.Lines.push_back({part, part.isEmpty() ? 0.0 : naturalWidth(part, font)});
    }
    layout.endLayout();
    return fitted;
}

// Wrap elements, text with a line feed, and text that fits at full size are all wrapped at full
// size. Any other text shrinks in steps of 0.05 and takes the first scale that fits. If none fits,
// the smallest scale tried is wrapped.
TReportFittedText TReportTextFitter::fit(const QString &text, const TReportFont &reportFont, double width,
                                         TReportOverflow overflow, double minimumScale)
{
    const QFont full = font(reportFont);
    if (overflow == TReportOverflow::Wrap || text.contains(QLatin1Char('\n'))
        || naturalWidth(text, full) <= width)
        return wrap(text, full, width);

    // With minimumScale 0.5, floor is 0.7 and the scales tried are 0.95 down to 0.70; the 1e-9
    // keeps 0.70 in spite of the rounding in the sums. With 2.0, floor is 1.0, the loop never
    // runs, and the full-size font is wrapped.
    const double floor = std::clamp(minimumScale, MinimumShrink, 1.0);
    QFont shrunk = full;
    for (double scale = 0.95; scale >= floor - 1e-9; scale -= 0.05) {
        shrunk = font(reportFont, scale);
        if (naturalWidth(text, shrunk) <= width)
            break;
    }
    return wrap(text, shrunk, width);
}
