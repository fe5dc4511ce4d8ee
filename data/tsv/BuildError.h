#pragma once

#include <QString>
#include <stdexcept>

// Where a value of the delivered data comes from: the file relative to the
// data folder and its 1-based line (0 when the message is about the whole file).
struct TSourcePos
{
    QString file;
    int line = 0;

    QString where() const { return line > 0 ? QStringLiteral("%1:%2").arg(file).arg(line) : file; }
};

// The build refuses the data: the message names the file, the line and what
// is wrong, in German, the way the practice's data maintainer reads it.
class EDataBuildError : public std::runtime_error
{
public:
    explicit EDataBuildError(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message)
    {
    }
    EDataBuildError(const TSourcePos &pos, const QString &text)
        : EDataBuildError(pos.where() + QStringLiteral(": ") + text)
    {
    }

    QString message() const { return FMessage; }

private:
    QString FMessage;
};
