#pragma once

#include <QString>
#include <stdexcept>

namespace chartgen {

// A fault in the chart sources; the text already names file and line.
class ChartError : public std::runtime_error {
public:
    explicit ChartError(const QString &message) : std::runtime_error(message.toStdString()) {}
    static ChartError at(const QString &file, int line, const QString &message)
    {
        return ChartError(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message));
    }
};

} // namespace chartgen
