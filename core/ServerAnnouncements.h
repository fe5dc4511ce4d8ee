#pragma once

#include "core/PgSession.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QSocketNotifier;
class TADOConnection;

// One stored change as the workstations tell each other: the window
// message's key and action (KeloWindowMessages.h: MK_PATIENTENDATA,
// MA_CHANGED …) and the record's keys, never its contents. Names, dates and
// amounts stay in the tables, where the server's grants guard them; a
// channel is open to every role that may connect. The receiver reads the
// rest itself.
//
// Payload "<key>;<action>;<id>,<id>…", e.g. "17;48;4711" for a patient
// changed. Read() takes only what Text() writes: a payload from elsewhere
// (any client may announce) that is not of this form is ignored.
struct TChangeAnnouncement
{
    int Key = 0;
    int Action = 0;
    QList<int> IDs;

    // At most this many keys per record.
    static constexpr int MaxIDs = 8;

    QString Text() const;
    static std::optional<TChangeAnnouncement> Read(const QString &payload);
    bool operator==(const TChangeAnnouncement &other) const = default;
};

// Change announcements between the workstations of a practice server
// (PostgreSQL's LISTEN/NOTIFY). A workstation announces a change on the
// connection that made it; the server delivers the announcement when that
// transaction commits (never for one rolled back) to every workstation
// listening on the channel, this one included, which tells its own
// announcements apart by the sender: the server process of the announcing
// connection (TPgSession::backendPid of this workstation's data connection).
//
//   TServerAnnouncements announcements;
//   announcements.Open(settings);                 // a connection of its own
//   announcements.Listen(TServerAnnouncements::PatientChannel());
//   connect(&announcements, &TServerAnnouncements::Announced, ...);
//   ...
//   TServerAnnouncements::Announce(daten, TServerAnnouncements::PatientChannel(), QString::number(patientenId));
//
// Arrival is driven by the event loop (a socket notifier): no polling, no thread.
class TServerAnnouncements : public QObject
{
    Q_OBJECT
public:
    explicit TServerAnnouncements(QObject *parent = nullptr);
    ~TServerAnnouncements() override;

    // "kelo_patient": a patient was changed, added or deleted; the payload is its PatientenID.
    static QString PatientChannel() { return QStringLiteral("kelo_patient"); }
    // "kelo_aenderung": a stored change a window announced (TChangeAnnouncement).
    static QString ChangeChannel() { return QStringLiteral("kelo_aenderung"); }
    // "kelo_option": an option of the practice was stored; the payload is its OptionsID.
    static QString OptionChannel() { return QStringLiteral("kelo_option"); }
    // "kelo_praxis": the practice's databases were replaced (a backup restored
    // onto the server); no payload.
    static QString PracticeChannel() { return QStringLiteral("kelo_praxis"); }

    void Open(const TServerSettings &settings);
    void Close();
    bool IsOpen() const { return FSession.isOpen(); }
    // The server process of the listening connection.
    int BackendPid() const { return FSession.backendPid(); }
    // Channel names are our own identifiers (letters, digits, "_").
    void Listen(const QString &channel);

    // Sends on `connection` (inside its transaction, if one is open).
    static void Announce(TADOConnection &connection, const QString &channel, const QString &payload);

    // Reads what has arrived (the socket notifier calls it; tests may too).
    void ReadArrived();

signals:
    // `sender`: the server process of the announcing connection.
    void Announced(const QString &channel, const QString &payload, int sender);
    // The connection to the server broke; the status bar says so.
    void ConnectionLost(const QString &message);

private:
    TPgSession FSession;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
