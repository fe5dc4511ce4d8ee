#pragma once

#include "report/ReportData.h"
#include "report/ReportDocument.h"
#include "report/ReportLayout.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

// Builders shared by the report tests.
namespace ReportTest {

inline TReportColumns columns(std::initializer_list<std::pair<const char *, TReportColumnType>> list)
{
    TReportColumns result;
    for (const auto &[name, type] : list)
        result.append({QString::fromLatin1(name), type, type == TReportColumnType::String ? 256 : 8});
    return result;
}

// A connection that counts how the engine drives it.
class CountingConnection : public TReportTableConnection
{
public:
    using TReportTableConnection::TReportTableConnection;

    void first() override
    {
        ++Firsts;
        TReportTableConnection::first();
    }
    void close() override { ++Closes; }

    int Firsts = 0;
    int Closes = 0;
};

// A page style with nothing around the body: the body is 297 - 30 mm high.
inline TReportPageStyle plainPage()
{
    TReportPageStyle style;
    style.Margins = QMarginsF(20.0, 15.0, 15.0, 15.0);
    return style;
}

inline QImage testPicture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(image.rect().adjusted(1, 1, -2, -2));
    painter.drawLine(0, 0, width, height);
    return image;
}

// Every text of every page, each list entry tagged with its page index.
struct PlacedText
{
    int Page;
    QString Text;
    double Top;    // top of the line box, report units
    double Bottom; // bottom of the line box
};

inline std::vector<PlacedText> placedTexts(const TReportDocument &document)
{
    std::vector<PlacedText> texts;
    for (int page = 0; page < document.pageCount(); ++page)
        for (const TReportOp &op : document.page(page).Ops)
            if (const auto *text = std::get_if<TReportTextOp>(&op)) {
                const QFontMetricsF metrics(text->Font);
                texts.push_back({page, text->Text, text->Baseline.y() - metrics.ascent(),
                                 text->Baseline.y() + metrics.descent()});
            }
    return texts;
}

} // namespace ReportTest
