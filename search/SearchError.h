#pragma once

#include "search/SearchItem.h"

#include <QString>

#include <stdexcept>

class TSearchObject;

// A failure of a searcher that the user must see; message() is the German text.
class ESearchError : public std::runtime_error
{
public:
    explicit ESearchError(const QString &message);

    QString message() const { return FMessage; }

    // A searcher was asked for an operation its class does not provide.
    static ESearchError CreateMissingCall(const TSearchObject *sender);
    // A searcher was created for an object of a class it cannot walk.
    static ESearchError CreateUnknownClass(const TSearchObject *sender, const TSearchItem &item);

private:
    QString FMessage;
};
