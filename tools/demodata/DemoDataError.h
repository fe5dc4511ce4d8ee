#pragma once

#include <QString>
#include <stdexcept>

// The demo practice cannot be made; the message says why, in German.
class EDemoDataError : public std::runtime_error
{
public:
    explicit EDemoDataError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString message() const { return FMessage; }

private:
    QString FMessage;
};
