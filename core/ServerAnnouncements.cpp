/*
 * Carries change announcements between workstations over PostgreSQL LISTEN/NOTIFY, and packs a
 * change's key, action and record keys into a notification payload and back.
 * TChangeAnnouncement::Text and Read are inverses: Read accepts only the three-part, digits-only
 * form that Text writes. TServerAnnouncements keeps a session of its own; Open must come before
 * Listen, and it hangs a socket notifier on that session's socket so that ReadArrived runs from
 * the event loop whenever the server sends data. Announce is static and sends on another
 * connection, so the notice rides that connection's transaction.
 */
#include "core/ServerAnnouncements.h"

#include "core/ADOConnection.h"
#include "core/DatabaseError.h"

#include <QRegularExpression>
#include <QStringList>
#include <QSocketNotifier>
#include <libpq-fe.h>
#include <unistd.h>

QString TChangeAnnouncement::Text() const
{
    QStringList ids;
    for (int id : IDs)
        ids << QString::number(id);
    // Key 17, Action 48 and IDs {4711, 12} give "17;48;4711,12". Empty IDs give "17;48;", which
    // Read takes back as a change with no keys.
    return QStringLiteral("%1;%2;%3").arg(Key).arg(Action).arg(ids.join(QLatin1Char(',')));
}

std::optional<TChangeAnnouncement> TChangeAnnouncement::Read(const QString &payload)
{
    const QStringList parts = payload.split(QLatin1Char(';'));
    // Exactly three parts are required: a payload with an extra ";" or with none at all is
    // refused.
    if (parts.size() != 3)
        return std::nullopt;
    // Digits only: QString::toInt would also take signs and blanks.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    // At most nine digits keeps toInt inside the int range, so no value can overflow or be
    // negative.
    const auto value = [](const QString &text) -> std::optional<int> {
        if (!number.match(text).hasMatch())
            return std::nullopt;
        return text.toInt();
    };
    TChangeAnnouncement result;
    const std::optional<int> key = value(parts[0]);
    const std::optional<int> action = value(parts[1]);
    // Key and action must lie in 0..255; a larger one, say 300, makes the whole payload
    // unreadable.
    if (!key || !action || *key > 0xFF || *action > 0xFF)
        return std::nullopt;
    result.Key = *key;
    result.Action = *action;
    // An empty third part means no IDs. Otherwise every comma-separated item must be a number, so
    // "1;2;4711," fails on its empty last item.
    if (!parts[2].isEmpty()) {
        const QStringList ids = parts[2].split(QLatin1Char(','));
        // More than MaxIDs items are refused before any of them is converted.
        if (ids.size() > MaxIDs)
            return std::nullopt;
        for (const QString &text : ids) {
            const std::optional<int> id = value(text);
            if (!id)
                return std::nullopt;
            result.IDs << *id;
        }
    }
    return result;
}

TServerAnnouncements::TServerAnnouncements(QObject *parent)
    : QObject(parent)
{
}

TServerAnnouncements::~TServerAnnouncements()
{
    Close();
}

void TServerAnnouncements::Open(const TServerSettings &settings)
{
    // Closing first lets Open be called again on an open object without keeping the old session or
    // notifier.
    Close();
    FSession.open(settings);
    FNotifier = std::make_unique<QSocketNotifier>(PQsocket(FSession.handle()), QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TServerAnnouncements::ReadArrived);
}

void TServerAnnouncements::Close()
{
    // The notifier goes first, so it never watches a socket that the closed session has given up.
    FNotifier.reset();
    FSession.close();
}

void TServerAnnouncements::Listen(const QString &channel)
{
    // The channel name is pasted into the SQL text rather than bound, so it must be a plain
    // lower-case identifier.
    static const QRegularExpression identifier(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (!identifier.match(channel).hasMatch())
        throw EDatabaseError(QStringLiteral("Ung\u00FCltiger Kanalname \u201E%1\u201C.").arg(channel));
    FSession.execScript(QStringLiteral("LISTEN ") + channel);
}

void TServerAnnouncements::Announce(TADOConnection &connection, const QString &channel, const QString &payload)
{
    // pg_notify takes channel and payload as parameters, so any payload text is sent without
    // quoting.
    connection.Server().exec(QStringLiteral("SELECT pg_notify($1, $2)"), {channel, payload});
}

void TServerAnnouncements::ReadArrived()
{
    PGconn *conn = FSession.handle();
    if (!conn)
        return;
    // PQconsumeInput takes in what the socket holds. If that fails or the connection is no longer
    // OK, the session is closed and listeners learn why through ConnectionLost.
    if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) {
        const QString message = QStringLiteral("Die Verbindung zum Praxisserver ist unterbrochen (%1).")
                                    .arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        Close();
        emit ConnectionLost(message);
        return;
    }
    // One read may bring several notices, so the queue is drained until PQnotifies returns null.
    // The fields are copied into QStrings before PQfreemem releases the notice.
    while (PGnotify *notice = PQnotifies(conn)) {
        const QString channel = QString::fromUtf8(notice->relname);
        const QString payload = QString::fromUtf8(notice->extra);
        const int sender = notice->be_pid;
        PQfreemem(notice);
        emit Announced(channel, payload, sender);
    }
}
