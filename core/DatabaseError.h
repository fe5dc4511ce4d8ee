#pragma once

#include <QString>
#include <stdexcept>

struct sqlite3;

// The one exception type of the data-access layer. It carries the text the
// user sees (the engine's message, or our German wording for the cases we
// recognise, such as a text that is too long for its column).
class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString &message, int engineCode = 0);

    QString message() const { return FMessage; }
    // The SQLite result code (extended), 0 when the error did not come from the engine.
    int engineCode() const { return FEngineCode; }

    // Builds the error for a failed call on `db`, translating the length
    // constraints of our schema into a sentence that names the field.
    static EDatabaseError fromEngine(sqlite3 *db, int resultCode, const QString &context = QString());
    // The same for an engine message already at hand (extended result code).
    static EDatabaseError fromEngineMessage(int code, const QString &engineMessage, const QString &context = QString());
    // The German sentence for a length constraint name as written by KeloSchema,
    // or an empty text when `engineMessage` is about something else.
    static QString textLengthMessage(const QString &engineMessage);

private:
    QString FMessage;
    int FEngineCode;
};

// Raised by a before-hook to stop the operation silently (the Delphi idiom
// `Abort`): the dataset stays as it was and nothing is shown to the user.
class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Vorgang abgebrochen"; }
};

// A row that another workstation changed since this one read it: nothing
// was written. TADOQuery asks the user what to do with such a row (see
// there) and raises it itself only where it cannot offer a choice.
class ERowChanged : public EDatabaseError
{
public:
    ERowChanged();
    explicit ERowChanged(const QString &message) : EDatabaseError(message) {}
};

// A row that another workstation deleted since this one read it: nothing
// was written. The text says so in German.
class ERowDeleted : public EDatabaseError
{
public:
    ERowDeleted();
};
