/*
 * Carries data changes between workstations that share a practice on a PostgreSQL server. Once
 * Install has run, Announce sees every program broadcast and sends inserts, changes and deletions
 * of six record kinds to the change channel as a TChangeAnnouncement. The listener's Announced
 * signal leads to Arrived, which rereads the named row and passes a message to the forms through
 * Hand. While Hand runs, FDelivering keeps that message from being announced again. When the
 * server is lost, Lost stops the listener and starts the retry timer; TryAgain probes the server
 * on a thread, and Reconnect reopens everything and asks every window to reload. Open must have
 * stored the settings before a reconnection can use them.
 */
#include "shell/ServerBridge.h"

#include "clinical/PatientenAbfragen.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"
#include "framework/KeloForms.h"

#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// Milliseconds between reconnection attempts; SetRetryInterval replaces it.
constexpr int DefaultRetryInterval = 5000;

// The record's keys in the order the payload carries them.
QList<int> Keys(int Key, LPARAM LParam)
{
    // Without a record there are no keys; Deliver then reads 0 for each of them through At.
    if (!LParam)
        return {};
    switch (Key) {
    case MK_PATIENTENDATA: return {ParamRecord<TPatientenData>(LParam)->PatientenID};
    case MK_EINZELTERMINDATA: {
        const auto *Data = ParamRecord<TEinzelterminData>(LParam);
        return {Data->EinzelterminID, Data->PatientenID};
    }
    case MK_BEFRAGUNGSDATA: {
        const auto *Data = ParamRecord<TBefragungsData>(LParam);
        return {Data->EinzelterminID, Data->BefragungsID};
    }
    case MK_BEHANDLUNGSDATA: {
        const auto *Data = ParamRecord<TBehandlungsData>(LParam);
        return {Data->EinzelterminID, Data->BehandlungsID};
    }
    case MK_RECHNUNGSPOSITIONSDATA: {
        const auto *Data = ParamRecord<TRechnungspositionsData>(LParam);
        // Deliver reads these six back by position: 0 PositionsID up to 5 PatientenID. Both sides
        // must keep this order.
        return {Data->PositionsID, Data->RechnungsID,   Data->BefragungsID,
                Data->BehandlungsID, Data->EinzelterminID, Data->PatientenID};
    }
    case MK_RECHNUNGSDATA: {
        const auto *Data = ParamRecord<TRechnungsData>(LParam);
        return {Data->RechnungsID, Data->PatientenID};
    }
    default: return {};
    }
}

// A key missing from a short payload reads as 0. For example, with IDs {17}, index 0 gives 17 and
// index 1 gives 0.
int At(const QList<int> &IDs, int Index)
{
    return Index < IDs.size() ? IDs.at(Index) : 0;
}

// A row read by its key; false when it is gone (deleted meanwhile: its own
// announcement follows).
bool ReadRow(TADOQuery &Query, const QString &Sql, const char *Key, int ID)
{
    // On true the query is left open on the row, and the caller reads the fields and closes it.
    Query.SetSQL(Sql);
    Query.ParamByName(Key).SetValue(ID);
    Query.Open();
    return !Query.Eof();
}

QDate DateOf(TADOQuery &Query, const char *Name)
{
    TField *Field = Query.FieldByName(QString::fromLatin1(Name));
    // A NULL column gives an invalid QDate, which Deliver uses to tell an open invoice from a paid
    // one.
    return Field->IsNull() ? QDate() : Field->AsDate();
}

} // namespace

// The retry timer is owned by the bridge and runs only between Lost and a successful Reconnect.
TServerBridge::TServerBridge(TADODatenModule &Daten, QObject *parent)
    : QObject(parent), FDaten(Daten), FRetry(new QTimer(this))
{
    FRetry->setInterval(DefaultRetryInterval);
    connect(FRetry, &QTimer::timeout, this, &TServerBridge::TryAgain);
    connect(&FListener, &TServerAnnouncements::Announced, this, &TServerBridge::Arrived);
    connect(&FListener, &TServerAnnouncements::ConnectionLost, this, &TServerBridge::Lost);
}

// Disconnecting before waiting keeps the finished handler of a running probe from touching a
// bridge that is being destroyed. The observer is removed only when Install set it.
TServerBridge::~TServerBridge()
{
    Hear(false);
    if (FInstalled)
        SetBroadcastObserver({});
    if (FAttempt) {
        FAttempt->disconnect(this);
        FAttempt->wait();
        delete FAttempt;
    }
}

QString TServerBridge::TextUnterbrochen()
{
    return QStringLiteral("Verbindung zum Praxisserver unterbrochen \u2013 neuer Versuch \u2026");
}

QString TServerBridge::TextWiederhergestellt()
{
    return QStringLiteral("Verbindung zum Praxisserver wiederhergestellt");
}

// Acts only on a real change, and passes it to the options store when one is set.
void TServerBridge::Hear(bool On)
{
    if (On == FHearing)
        return;
    FHearing = On;
    if (FOptions)
        FOptions->SetChangesHeard(On);
}

// Carries the hearing state over to the new store: the old store is switched off, and the new one
// is switched on only while the listener is open and the connection is not interrupted.
void TServerBridge::SetOptions(TdmKeloOptions *Options)
{
    const bool Hearing = FListener.IsOpen() && !FInterrupted;
    Hear(false);
    FOptions = Options;
    Hear(Hearing);
}

QString TServerBridge::TextPraxisErsetzt()
{
    return QStringLiteral("Die Praxis auf dem Praxisserver wurde aus einer Datensicherung wiederhergestellt; "
                          "alle Fenster zeigen sie neu.");
}

// A freshly opened listener hears nothing, so Open and Reconnect both subscribe to all three
// channels again.
void TServerBridge::ListenAll()
{
    FListener.Listen(TServerAnnouncements::ChangeChannel());
    FListener.Listen(TServerAnnouncements::OptionChannel());
    FListener.Listen(TServerAnnouncements::PracticeChannel());
}

void TServerBridge::Open(const TServerSettings &Settings)
{
    FListener.Open(Settings);
    ListenAll();
    FSettings = Settings;
    if (!FOptions)
        if (TdmKeloOptions *Options = dmKeloOptions(); Options && &Options->Daten() == &FDaten)
            FOptions = Options;
    Hear(true);
}

void TServerBridge::Install()
{
    SetBroadcastObserver([this](unsigned Msg, WPARAM WParam, LPARAM LParam) { Announce(Msg, WParam, LParam); });
    FInstalled = true;
}

void TServerBridge::SetRetryInterval(int Milliseconds)
{
    FRetry->setInterval(Milliseconds);
}

// Both the action and the key must match. A notification such as MA_NOTIFY, or a record kind
// outside the six, stays local.
bool TServerBridge::Shared(WPARAM WParam)
{
    switch (MessageAction(WParam)) {
    case MA_INSERTED:
    case MA_CHANGED:
    case MA_DELETED: break;
    default: return false;
    }
    switch (MessageKey(WParam)) {
    case MK_PATIENTENDATA:
    case MK_EINZELTERMINDATA:
    case MK_BEFRAGUNGSDATA:
    case MK_BEHANDLUNGSDATA:
    case MK_RECHNUNGSPOSITIONSDATA:
    case MK_RECHNUNGSDATA: return true;
    default: return false;
    }
}

// Announces only over a connected PostgreSQL data connection. If announcing fails while the
// connection is still up, the error is dropped; if the server is gone, Lost starts the retries.
void TServerBridge::Announce(unsigned Msg, WPARAM WParam, LPARAM LParam)
{
    // What arrived from another workstation is theirs to have announced.
    if (FDelivering || Msg != WM_DATAMESSAGE || !Shared(WParam))
        return;
    TADOConnection &Connection = FDaten.ADOCKeloDaten();
    if (Connection.Backend() != TDatabaseBackend::PostgreSQL || !Connection.Connected())
        return;
    TChangeAnnouncement Change;
    Change.Key = MessageKey(WParam);
    Change.Action = MessageAction(WParam);
    Change.IDs = Keys(Change.Key, LParam);
    try {
        TServerAnnouncements::Announce(Connection, TServerAnnouncements::ChangeChannel(), Change.Text());
    } catch (const EDatabaseError &) {
        // The change itself is stored (or rolled back with its transaction);
        // only the others' view of it waits for the reload after reconnecting.
        if (Connection.ServerConnectionLost())
            Lost();
    }
}

// The data connection's server process id, compared with the Sender of an arrival to skip this
// workstation's own announcements. It is 0 when the data connection is not a connected PostgreSQL
// one.
int TServerBridge::OwnSender() const
{
    TADOConnection &Connection = FDaten.ADOCKeloDaten();
    if (Connection.Backend() != TDatabaseBackend::PostgreSQL || !Connection.Connected())
        return 0;
    return Connection.Server().backendPid();
}

void TServerBridge::Arrived(const QString &Channel, const QString &Payload, int Sender)
{
    if (Channel == TServerAnnouncements::OptionChannel()) {
        // Also one of this workstation's own: the store forgot at its write
        // already, and forgetting twice costs one read.
        if (FOptions)
            FOptions->ForgetValues();
        return;
    }
    // Both read through the data connection: a lost server shows there first.
    try {
        if (Channel == TServerAnnouncements::PracticeChannel()) {
            // Announced by the restore's own connection, so never this
            // workstation's data connection: a workstation that restores has
            // closed its windows and this bridge before.
            PracticeReplaced();
        } else if (Channel == TServerAnnouncements::ChangeChannel() && Sender != OwnSender()) {
            // A payload that cannot be read gives no value and is ignored. Shared is checked
            // again, so a foreign announcement of another kind is never delivered.
            const std::optional<TChangeAnnouncement> Change = TChangeAnnouncement::Read(Payload);
            if (Change && Shared(MakeWParam(Change->Key, Change->Action)))
                Deliver(*Change);
        }
    } catch (const EDatabaseError &) {
        // Only a lost server is turned into a retry; any other database error goes on to the
        // caller.
        if (!FDaten.ADOCKeloDaten().ServerConnectionLost())
            throw;
        Lost();
    }
}

// This notice is not marked as an arrived change, so Delivered is not emitted for it.
void TServerBridge::PracticeReplaced()
{
    // Every row may be another now: nothing kept is valid, every window reads afresh.
    if (FOptions)
        FOptions->ForgetValues();
    emit Replaced(TextPraxisErsetzt());
    Hand(MakeWParam(MK_NONE, MA_NOTIFY), NC_DATARELOADED, false);
}

// Each case builds the record that a local broadcast of the same kind would carry and hands it
// over synchronously. The record on the stack therefore outlives its use through RecordParam.
void TServerBridge::Deliver(const TChangeAnnouncement &Change)
{
    const WPARAM WParam = MakeWParam(Change.Key, Change.Action);
    const QList<int> &IDs = Change.IDs;
    // A deleted row is known by its keys alone; anything else is read afresh.
    const bool Read = Change.Action != MA_DELETED;
    TADOQuery Query(&FDaten.ADOCKeloDaten());
    const auto Send = [&](auto &Record) { Hand(WParam, RecordParam(&Record), true); };
    switch (Change.Key) {
    case MK_PATIENTENDATA: {
        TPatientenData Data;
        Data.PatientenID = At(IDs, 0);
        if (Read) {
            if (!ReadRow(Query,
                         QStringLiteral("SELECT Vorname, Nachname, Geschlecht FROM Patienten WHERE PatientenID=:PatientenID"),
                         "PatientenID", Data.PatientenID))
                return;
            Data.Vorname = Query.Fields(0)->AsString();
            Data.Nachname = Query.Fields(1)->AsString();
            TField *Geschlecht = Query.Fields(2);
            Data.ImageIndex = PatientenBild(Geschlecht->IsNull() ? QVariant() : QVariant(Geschlecht->AsInteger()));
            Query.Close();
        }
        Send(Data);
        break;
    }
    case MK_EINZELTERMINDATA: {
        TEinzelterminData Data;
        Data.EinzelterminID = At(IDs, 0);
        Data.PatientenID = At(IDs, 1);
        // SetEinzelterminData fills the record from the database; false means the appointment is
        // gone, and nothing is sent.
        if (Read && !FDaten.SetEinzelterminData(Data.EinzelterminID, &Data))
            return;
        Send(Data);
        break;
    }
    case MK_BEFRAGUNGSDATA: {
        // Surveys and treatments are sent by their keys alone, even when changed; the receivers
        // read what they need themselves.
        TBefragungsData Data{At(IDs, 0), At(IDs, 1)};
        Send(Data);
        break;
    }
    case MK_BEHANDLUNGSDATA: {
        TBehandlungsData Data{At(IDs, 0), At(IDs, 1)};
        Send(Data);
        break;
    }
    case MK_RECHNUNGSPOSITIONSDATA: {
        if (IDs.isEmpty()) {
            // Items of an invoice made at once: the receivers look themselves.
            Hand(WParam, 0, true);
            break;
        }
        TRechnungspositionsData Data;
        Data.PositionsID = At(IDs, 0);
        Data.RechnungsID = At(IDs, 1);
        Data.BefragungsID = At(IDs, 2);
        Data.BehandlungsID = At(IDs, 3);
        Data.EinzelterminID = At(IDs, 4);
        Data.PatientenID = At(IDs, 5);
        if (Read) {
            if (!ReadRow(Query,
                         QStringLiteral("SELECT RechnungsID, BefragungsID, BehandlungsID, EinzelterminID, PatientenID, "
                                        "Datum, Verweis, Beschreibung, Faktor, Einheit, Betrag, MwSt "
                                        "FROM Rechnungspositionen WHERE PositionsID=:PositionsID"),
                         "PositionsID", Data.PositionsID))
                return;
            // A NULL key becomes 0, the same value a missing key has in At.
            const auto Int = [&Query](int I) { return Query.Fields(I)->IsNull() ? 0 : Query.Fields(I)->AsInteger(); };
            Data.RechnungsID = Int(0);
            Data.BefragungsID = Int(1);
            Data.BehandlungsID = Int(2);
            Data.EinzelterminID = Int(3);
            Data.PatientenID = Int(4);
            Data.Datum = Query.Fields(5)->IsNull() ? QDateTime() : Query.Fields(5)->AsDateTime();
            Data.Verweis = Query.Fields(6)->AsString();
            Data.Beschreibung = Query.Fields(7)->AsString();
            Data.Faktor = Query.Fields(8)->AsFloat();
            Data.Einheit = Query.Fields(9)->AsString();
            Data.Betrag = Query.Fields(10)->Value();
            Data.MWSt = Query.Fields(11)->AsFloat();
            Query.Close();
        }
        Send(Data);
        break;
    }
    case MK_RECHNUNGSDATA: {
        TRechnungsData Data;
        Data.RechnungsID = At(IDs, 0);
        Data.PatientenID = At(IDs, 1);
        if (Read) {
            if (!ReadRow(Query,
                         QStringLiteral("SELECT PatientenID, Rechnungsnummer, Rechnungsdatum, Zahlungsdatum, Betrag, MwSt "
                                        "FROM Rechnungen WHERE RechnungsID=:RechnungsID"),
                         "RechnungsID", Data.RechnungsID))
                return;
            Data.PatientenID = Query.Fields(0)->AsInteger();
            Data.Rechnungsnummer = Query.Fields(1)->AsString();
            Data.Rechnungsdatum = DateOf(Query, "Rechnungsdatum");
            Data.Zahlungsdatum = DateOf(Query, "Zahlungsdatum");
            Data.Betrag = Query.Fields(4)->AsFloat();
            Data.MWSt = float(Query.Fields(5)->AsFloat());
            // The invoice window's icons: paid, open.
            Data.ImageIndex = Data.Zahlungsdatum.isValid() ? 8 : 7;
            Query.Close();
        }
        Send(Data);
        break;
    }
    default: break;
    }
}

// Runs once per interruption, although both Announce and Arrived can report the loss.
void TServerBridge::Lost()
{
    if (FInterrupted)
        return;
    FInterrupted = true;
    FListener.Close();
    // Nothing the others store is heard until the connection is back.
    Hear(false);
    emit ConnectionLost(TextUnterbrochen());
    FRetry->start();
}

// The timer keeps firing, but only one probe runs at a time. The probe only opens a throwaway
// session and records in Reached whether it succeeded; the flag is shared because the thread and
// the finished handler both hold it. A reconnection follows only if the connection is still
// interrupted when the probe ends.
void TServerBridge::TryAgain()
{
    if (FAttempt)
        return;
    // Reaching the server may take the connect timeout; the windows go on
    // meanwhile, and only a server that answered is connected to for real.
    auto Reached = std::make_shared<std::atomic<bool>>(false);
    const TServerSettings Settings = FSettings;
    FAttempt = QThread::create([Settings, Reached] {
        try {
            TPgSession Probe;
            Probe.open(Settings);
            Reached->store(true);
        } catch (const EDatabaseError &) {
        }
    });
    connect(FAttempt, &QThread::finished, this, [this, Reached] {
        FAttempt->deleteLater();
        FAttempt = nullptr;
        if (Reached->load() && FInterrupted)
            Reconnect();
    });
    FAttempt->start();
}

// The listener is opened first. Each of the three connections that use PostgreSQL and have lost
// the server is reopened. When ReopenServer returns true, the connection's name goes into Verlust,
// and the user is asked to check that data. An exception closes the listener again and leaves the
// timer running.
void TServerBridge::Reconnect()
{
    QStringList Verlust;
    try {
        FListener.Open(FSettings);
        ListenAll();
        const std::pair<TADOConnection *, QString> Connections[] = {
            {&FDaten.ADOCKeloDaten(), QStringLiteral("Praxisdaten")},
            {&FDaten.ADOCKeloBilder(), QStringLiteral("Bilder")},
            {&FDaten.ADOCKeloLng(), QStringLiteral("Sprachdaten")},
        };
        for (const auto &[Connection, Name] : Connections)
            if (Connection->Backend() == TDatabaseBackend::PostgreSQL && Connection->ServerConnectionLost()
                && Connection->ReopenServer())
                Verlust << Name;
    } catch (const EDatabaseError &) {
        // Still out of reach after all: the next attempt follows.
        FListener.Close();
        return;
    }
    FRetry->stop();
    FInterrupted = false;
    // Heard again from now on; what was stored meanwhile is read afresh.
    Hear(true);
    // Empty when nothing was lost, for example when only the listener had failed.
    const QString Text =
        Verlust.isEmpty()
            ? QString()
            : QStringLiteral("Die Verbindung zum Praxisserver war unterbrochen. Eine \u00C4nderung, die gerade "
                             "gespeichert wurde (%1), ist dabei verloren gegangen und nicht gespeichert. Bitte "
                             "pr\u00FCfen Sie die zuletzt bearbeiteten Daten und geben Sie sie gegebenenfalls erneut ein.")
                  .arg(Verlust.join(QStringLiteral(", ")));
    emit ConnectionRestored(TextWiederhergestellt(), Text);
    // Whatever the other workstations changed meanwhile went unheard.
    Hand(MakeWParam(MK_NONE, MA_NOTIFY), NC_DATARELOADED, false);
}

// The scope guard resets both delivery flags even when a receiver throws. FDelivery, when set,
// replaces the broadcast to the forms. Delivered is emitted only for changes that came from
// another workstation.
void TServerBridge::Hand(WPARAM WParam, LPARAM LParam, bool Arrived)
{
    FDelivering = true;
    SetDeliveringArrivedChange(Arrived);
    const auto Reset = qScopeGuard([this] {
        FDelivering = false;
        SetDeliveringArrivedChange(false);
    });
    if (FDelivery)
        FDelivery(WM_DATAMESSAGE, WParam, LParam);
    else
        BroadcastToForms(WM_DATAMESSAGE, WParam, LParam);
    if (Arrived)
        emit Delivered(WM_DATAMESSAGE, WParam);
}
