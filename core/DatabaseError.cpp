/*
 * Turns SQLite failures into the German text the user sees. fromEngine reads the extended code and
 * message from the connection and passes them to fromEngineMessage, which tries the length-check
 * translation first, then puts a German explanation before the engine's words for the codes it
 * recognises, and finally puts any context on its own line above. ERowChanged and ERowDeleted
 * carry fixed texts and engine code 0.
 */
#include "core/DatabaseError.h"

#include <QRegularExpression>
#include <sqlite3.h>

EDatabaseError::EDatabaseError(const QString &message, int engineCode)
    : std::runtime_error(message.toStdString()), FMessage(message), FEngineCode(engineCode)
{
}

QString EDatabaseError::textLengthMessage(const QString &engineMessage)
{
    // KeloSchema names every length check "Laenge|<Feld>|<n>"; SQLite reports
    // a failed named check as "CHECK constraint failed: <name>".
    static const QRegularExpression pattern(QStringLiteral("CHECK constraint failed: Laenge\\|([^|]+)\\|(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(engineMessage);
    // No match yields an empty text, which fromEngineMessage reads as "not a length error".
    if (!match.hasMatch())
        return QString();
    // Example: "CHECK constraint failed: Laenge|Nachname|40" captures "Nachname" and "40", giving
    // the sentence about field „Nachname“ with at most 40 characters.
    return QStringLiteral("Der Text im Feld \u201E%1\u201C ist zu lang (h\u00F6chstens %2 Zeichen).")
        .arg(match.captured(1), match.captured(2));
}

namespace {

// A German sentence for the failures a user can meet and act on; the
// engine's own words follow in parentheses for the support.
QString explanation(int code)
{
    // Masking keeps only the primary code of an extended one: SQLITE_BUSY_SNAPSHOT (517) & 0xFF =
    // 5, which is SQLITE_BUSY.
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Die Datenbank wird gerade von einem anderen Programm oder Arbeitsplatz benutzt. "
                              "Bitte versuchen Sie es gleich noch einmal.");
    case SQLITE_READONLY:
        return QStringLiteral("Die Datenbank ist schreibgesch\u00FCtzt; die \u00C4nderung wurde nicht gespeichert.");
    case SQLITE_FULL:
        return QStringLiteral("Der Datentr\u00E4ger ist voll; die \u00C4nderung wurde nicht gespeichert.");
    case SQLITE_IOERR:
        return QStringLiteral("Beim Lesen oder Schreiben der Datenbank ist ein Ein-/Ausgabefehler aufgetreten.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("Die Datei ist besch\u00E4digt oder keine Datenbank.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Die Datenbankdatei kann nicht ge\u00F6ffnet werden.");
    case SQLITE_AUTH:
        return QStringLiteral("Diese Daten sind f\u00FCr Ihre Rolle gesperrt.");
    // Any other code, such as a constraint failure that is not a length check, gets no explanation
    // and the engine text stands alone.
    default:
        return QString();
    }
}

} // namespace

EDatabaseError EDatabaseError::fromEngineMessage(int code, const QString &engineMessage, const QString &context)
{
    const QString lengthText = textLengthMessage(engineMessage);
    // The length sentence replaces everything, context included, and keeps the engine code.
    if (!lengthText.isEmpty())
        return EDatabaseError(lengthText, code);
    QString text = engineMessage;
    const QString german = explanation(code);
    if (!german.isEmpty())
        text = german + QStringLiteral(" (") + engineMessage + QLatin1Char(')');
    // The context comes first, on its own line.
    if (!context.isEmpty())
        text = context + QLatin1Char('\n') + text;
    return EDatabaseError(text, code);
}

EDatabaseError EDatabaseError::fromEngine(sqlite3 *db, int resultCode, const QString &context)
{
    // Without a connection, only the given result code is known, and sqlite3_errstr supplies its
    // generic English text.
    const int code = db ? sqlite3_extended_errcode(db) : resultCode;
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    return fromEngineMessage(code, text, context);
}

ERowChanged::ERowChanged()
    : EDatabaseError(QStringLiteral("Dieser Datensatz wurde inzwischen an einem anderen Arbeitsplatz ge\u00E4ndert; "
                                    "Ihre \u00C4nderung wurde nicht gespeichert. Bitte laden Sie die Daten neu."))
{
}

ERowDeleted::ERowDeleted()
    : EDatabaseError(QStringLiteral("Dieser Datensatz wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht; "
                                    "Ihre \u00C4nderung kann nicht gespeichert werden."))
{
}
