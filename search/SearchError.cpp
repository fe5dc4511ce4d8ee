/*
 * Builds the errors that searchers throw. Each message is kept twice: as the runtime_error's
 * what() text and as a QString for message().
 */
#include "search/SearchError.h"

#include "search/SearchObject.h"

ESearchError::ESearchError(const QString &message)
    : std::runtime_error(message.toStdString())
    , FMessage(message)
{
}

ESearchError ESearchError::CreateMissingCall(const TSearchObject *sender)
{
    // Every message starts with the demangled class name of the throwing searcher; the
    // unknown-class message also names the item's class.
    return ESearchError(sender->ClassName() + QStringLiteral(": Funktion oder Prozedur nicht implementiert"));
}

ESearchError ESearchError::CreateUnknownClass(const TSearchObject *sender, const TSearchItem &item)
{
    return ESearchError(sender->ClassName() + QStringLiteral(".Create: Die Klasse ") + item.ClassName()
                        + QStringLiteral(" ist nicht bekannt"));
}
