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
    if (!match.hasMatch())
        return QString();
    return QStringLiteral("Der Text im Feld \u201E%1\u201C ist zu lang (h\u00F6chstens %2 Zeichen).")
        .arg(match.captured(1), match.captured(2));
}

EDatabaseError EDatabaseError::fromEngine(sqlite3 *db, int resultCode, const QString &context)
{
    const int code = db ? sqlite3_extended_errcode(db) : resultCode;
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    const QString lengthText = textLengthMessage(text);
    if (!lengthText.isEmpty())
        return EDatabaseError(lengthText, code);
    if (!context.isEmpty())
        text = context + QLatin1Char('\n') + text;
    return EDatabaseError(text, code);
}
