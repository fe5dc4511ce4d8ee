#pragma once

#include "core/KeloWindowMessages.h"
#include "core/PgSession.h"
#include "core/ServerAnnouncements.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QThread;
class QTimer;
class TADODatenModule;
class TdmKeloOptions;

// The windows of a workstation on a practice server hear each other's stored
// changes as if they were one program. The windows announce a change with a
// broadcast (TKeloForm::BroadcastMessage); the bridge hears every broadcast
// (SetBroadcastObserver) and sends the changes of patients, appointments,
// interviews, treatments, billing items and invoices as a server
// announcement on the data connection, inside the transaction that may
// still be open (the server sends it at commit and never after a rollback).
// An announcement of another workstation becomes the same broadcast here:
// the bridge reads the record afresh from the server and hands it to every
// window. What arrives is never announced again, and the workstation's own
// announcements (the server returns them too) are left out by their sender.
//
// When the server is out of reach the bridge says so (ConnectionLost, the
// main window's status bar), tries again every few seconds without holding
// up the windows (the attempt waits in a thread of its own), opens its
// listening connection and the data module's server connections again, says
// so (ConnectionRestored, naming a transaction that was open and is lost)
// and tells every window to show its data afresh (NC_DATARELOADED), since
// whatever other workstations changed meanwhile was not heard. It does the
// same, saying why (Replaced), when another workstation has restored a
// backup onto the server.
//
// The options store of the workstation keeps the values it read while the
// bridge hears the others' stored options (TdmKeloOptions::SetChangesHeard):
// an option stored anywhere makes it forget them, and so do a lost and a
// re-established connection, during which nothing is kept.
//
//   TServerBridge bridge(*ADODatenModule());
//   bridge.Open(settings);     // throws EDatabaseError in German
//   bridge.Install();          // the program's one bridge
class TServerBridge : public QObject
{
    Q_OBJECT
public:
    explicit TServerBridge(TADODatenModule &Daten, QObject *parent = nullptr);
    ~TServerBridge() override;

    static QString TextUnterbrochen();       // "Verbindung zum Praxisserver unterbrochen – neuer Versuch …"
    static QString TextWiederhergestellt();  // "Verbindung zum Praxisserver wiederhergestellt"
    // "Die Praxis auf dem Praxisserver wurde aus einer Datensicherung wiederhergestellt; …"
    static QString TextPraxisErsetzt();

    // Listens on the server (a connection of its own). Throws EDatabaseError.
    void Open(const TServerSettings &Settings);
    // Hears the broadcasts of this program's windows; the destructor lets go.
    void Install();

    // Where an arrived change is delivered: to every framework form unless
    // set (a test that plays two workstations in one program).
    using TDelivery = std::function<void(unsigned Msg, WPARAM WParam, LPARAM LParam)>;
    void SetDelivery(TDelivery Delivery) { FDelivery = std::move(Delivery); }
    // The options store told of the others' stored options: the one set
    // here, else at Open the program's (dmKeloOptions()) when it is over this
    // bridge's data module.
    void SetOptions(TdmKeloOptions *Options);

    // Sends a window's broadcast to the other workstations when it announces
    // a stored change; everything else is left. Never throws: a lost
    // connection turns into the retrying state instead.
    void Announce(unsigned Msg, WPARAM WParam, LPARAM LParam);
    // Whether the broadcast is a stored change the workstations share.
    static bool Shared(WPARAM WParam);

    // Between attempts while the server is out of reach (5 s unless set).
    void SetRetryInterval(int Milliseconds);
    bool Interrupted() const { return FInterrupted; }
    TServerAnnouncements &Listener() { return FListener; }

signals:
    // The status bar's text: TextUnterbrochen() …
    void ConnectionLost(const QString &Text);
    // … and TextWiederhergestellt(); `Verlust` names what was lost (a
    // transaction open at the loss), empty when nothing was.
    void ConnectionRestored(const QString &Text, const QString &Verlust);
    // Another workstation restored a backup onto the server: the status bar's
    // text (TextPraxisErsetzt()); every window has been told to read afresh.
    void Replaced(const QString &Text);
    // An announcement of another workstation was delivered (for tests and the log).
    void Delivered(unsigned Msg, WPARAM WParam);

private:
    void Arrived(const QString &Channel, const QString &Payload, int Sender);
    void ListenAll();
    void PracticeReplaced();
    void Deliver(const TChangeAnnouncement &Change);
    // Hands a message to the windows as their own; `Arrived`: a change of another workstation.
    void Hand(WPARAM WParam, LPARAM LParam, bool Arrived);
    void Lost();
    void TryAgain();
    void Reconnect();
    // Tells the options store when this bridge starts or stops hearing the others' options.
    void Hear(bool On);
    int OwnSender() const;

    TADODatenModule &FDaten;
    TServerAnnouncements FListener;
    TServerSettings FSettings;
    TDelivery FDelivery;
    QPointer<TdmKeloOptions> FOptions;
    bool FHearing = false;
    QTimer *FRetry;
    QThread *FAttempt = nullptr;
    bool FInstalled = false;
    bool FInterrupted = false;
    bool FDelivering = false;
};
