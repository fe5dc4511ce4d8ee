#pragma once

#include <QString>

#include <stdexcept>

// A failure of the report engine the user has to see (missing data view,
// unwritable PDF file …). The message is German, ready for a message box.
class EReportError : public std::runtime_error
{
public:
    explicit EReportError(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message)
    {
    }

    const QString &message() const { return FMessage; }

private:
    QString FMessage;
};
