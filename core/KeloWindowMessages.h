#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;
class QTreeWidgetItem;

// The private window messages by which the program's windows talk to each
// other without knowing each other's classes. They are delivered by direct,
// synchronous calls on the user-interface thread (see KeloForms.h:
// SendMessage, PostMessage, TKeloForm::BroadcastMessage); a record passed by
// address in LParam is valid only for the duration of the call.

using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;

// One message as a window receives it; hooks may set Result.
struct TMessage
{
    unsigned Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// Message numbers (above the platform's reserved range).
inline constexpr unsigned WM_HOSTNOTIFY = 0x8000;
inline constexpr unsigned WM_OPENMODULE = 0x8001;
inline constexpr unsigned WM_ASSISTANT = 0x8002;
inline constexpr unsigned WM_DATAMESSAGE = 0x8003;
inline constexpr unsigned WM_HOSTMESSAGE = 0x8004;

// WParam of WM_HOSTNOTIFY.
inline constexpr WPARAM HN_HOSTCLOSING = 1;   // LParam: the host form
inline constexpr WPARAM HN_HOSTCREATED = 2;   // LParam: the host form
inline constexpr WPARAM HN_CATALOGLOADED = 3; // LParam: catalog number 0, 1, 2
inline constexpr WPARAM HN_HIDEASSISTANT = 4; // LParam: 0

// WParam of WM_ASSISTANT.
inline constexpr WPARAM AS_LINK = 1;
inline constexpr WPARAM AS_UNLINK = 2;
// The user chose the action of the topic the linked form offered (LParam: its assistance id).
inline constexpr WPARAM AS_ACTION = 3;

// Actions: bits 0 to 7 of the WParam of WM_DATAMESSAGE and WM_HOSTMESSAGE.
inline constexpr int MA_NOTIFY = 1;
inline constexpr int MA_SHOW = 2;
inline constexpr int MA_NEW = 3;
inline constexpr int MA_DELETED = 16;
inline constexpr int MA_INSERTED = 32;
inline constexpr int MA_CHANGED = 48;
inline constexpr int MA_RESERVED64 = 64;
inline constexpr int MA_RESERVED80 = 80;
inline constexpr int MA_RESERVED96 = 96;

// Keys: bits 8 to 15 of the WParam, with what LParam carries.
inline constexpr int MK_NONE = 0;                  // notifications (MA_NOTIFY)
inline constexpr int MK_TAG = 1;                   // address of a date value
inline constexpr int MK_PATIENT = 2;               // PatientenID
inline constexpr int MK_EINZELTERMIN = 3;          // EinzelterminID
inline constexpr int MK_BEFRAGUNG = 4;             // BefragungsID
inline constexpr int MK_BEHANDLUNG = 5;            // BehandlungsID
inline constexpr int MK_DIAGNOSETERMIN = 6;        // EinzelterminID of a diagnosis appointment
inline constexpr int MK_THERAPIETERMIN = 7;        // EinzelterminID of a therapy appointment
inline constexpr int MK_RECHNUNG = 8;              // RechnungsID
inline constexpr int MK_INFORMATION = 10;          // ID of a TCM information entry
inline constexpr int MK_THEORIESEITE = 13;         // TCMTheoriegliederungsID
inline constexpr int MK_GLIEDERUNGSKNOTEN = 14;    // node key of a help or options outline
inline constexpr int MK_OPTIONSSEITE = 15;         // OptionsgliederungsID
inline constexpr int MK_EINSTELLUNGSSEITE = 16;    // node key of a built-in settings page
inline constexpr int MK_PATIENTENDATA = 17;        // TPatientenData* (or nullptr)
inline constexpr int MK_EINZELTERMINDATA = 18;     // TEinzelterminData*
inline constexpr int MK_BEFRAGUNGSDATA = 19;       // TBefragungsData*
inline constexpr int MK_BEFUND = 20;               // TIDPair* (BefragungsID, RubrikID)
inline constexpr int MK_BEHANDLUNGSDATA = 21;      // TBehandlungsData*
inline constexpr int MK_BEHANDLUNGSINFO = 22;      // TIDPair* (BehandlungsID, RubrikID)
inline constexpr int MK_PATIENTENAUSWAHL = 23;     // TIDPair* (2, PatientenID)
inline constexpr int MK_RECHNUNGSPOSITIONSDATA = 24; // TRechnungspositionsData* or nullptr
inline constexpr int MK_GLIEDERUNGDATA = 25;       // TGliederungData*
inline constexpr int MK_INFORMATIONENDATA = 26;    // TInformationenData*
inline constexpr int MK_AKUPUNKTURTAFELDATA = 27;  // TAkupunkturtafelData*
inline constexpr int MK_TCMBEGRIFFDATA = 28;       // TTCMBegriffData*
inline constexpr int MK_TCMDIAGNOSTIKDATA = 29;    // TTCMDiagnostikData*
inline constexpr int MK_RECHNUNGSDATA = 30;        // TRechnungsData*
inline constexpr int MK_THEORIEDATA = 31;          // TTheorieData*
inline constexpr int MK_HILFEDATA = 32;            // THilfeData*
inline constexpr int MK_ABRECHNUNGSTEXT = 33;      // TTextData*

// Notification codes: LParam of action MA_NOTIFY with key MK_NONE.
inline constexpr LPARAM NC_DISPLAYCHANGED = 0x8001;  // tool-bar size or magnification changed
inline constexpr LPARAM NC_TEXTSAPPLIED = 0x8002;    // the window was (re)translated
inline constexpr LPARAM NC_GRIDROWSCHANGED = 0x8003; // "Rhythmus" or "Tagesanfang" changed
inline constexpr LPARAM NC_CURRENCYCHANGED = 0x8004; // "Waehrung" or "Waehrungsformat" changed
inline constexpr LPARAM NC_INVOICEITEMPAGE = 0x8005; // invoice window shows its item page
inline constexpr LPARAM NC_INVOICEPAGE = 0x8006;     // invoice window shows its invoice page
// Anything may have changed, unannounced (changes of other workstations made
// while the practice server was out of reach): every window shows its data afresh.
inline constexpr LPARAM NC_DATARELOADED = 0x8007;

// WParam = key × 256 + action.
constexpr WPARAM MakeWParam(int Key, int Action)
{
    return static_cast<WPARAM>(((Key & 0xFF) << 8) | (Action & 0xFF));
}
// The key bits of a WParam as they are locked (0x1200 for key 18).
constexpr int MessageKeyBits(WPARAM WParam) { return static_cast<int>(WParam & 0xFF00); }
constexpr int MessageKey(WPARAM WParam) { return static_cast<int>((WParam >> 8) & 0xFF); }
constexpr int MessageAction(WPARAM WParam) { return static_cast<int>(WParam & 0xFF); }

// Key bits for LockKey from a key number: KeyBits(MK_EINZELTERMINDATA) = 0x1200.
constexpr int KeyBits(int Key) { return (Key & 0xFF) << 8; }

// Addresses travel in LParam.
template <typename TRecord>
LPARAM RecordParam(TRecord *Record)
{
    return reinterpret_cast<LPARAM>(Record);
}
template <typename TRecord>
TRecord *ParamRecord(LPARAM LParam)
{
    return reinterpret_cast<TRecord *>(LParam);
}

// Two keys of one object (a finding, a treatment text, a patient selection).
struct TIDPair
{
    int First = 0;
    int Second = 0;
};

// One text for the docked pages of the accounting window (key 33).
struct TTextData
{
    QString Text;
};

// Asked once per key while a tree is filled; setting Accept to false skips it.
using TLoadNodeEvent = std::function<void(QObject *Sender, int ID, bool &Accept)>;

// Which relation an outline window shows.
enum class TGliederungsTyp { gtTCMDiagnoseSymptome, gtSymptomTCMDiagnosen, gtAkupunkturpunktTCMDiagnosen };

// Which points a chart window shows.
enum class TAkupunkturtafelTyp {
    atTCMPunkte,
    atPunktkombinationPunkte,
    atAkupunkturpunkt,
    atAkupunkturpunktPunkte,
    atAuswahlPunkte
};

// Request records that open or address windows. Context is the caption text
// the receiving window shows.
struct TGliederungData
{
    const int *Params = nullptr;
    int ParamCount = 0;
    QString Context;
    TGliederungsTyp Gliederung = TGliederungsTyp::gtTCMDiagnoseSymptome;
    TLoadNodeEvent OnLoadNode;
};

struct TInformationenData
{
    int ID = 0;
    QString Context;
    const int *Indexes = nullptr;
    int IndexCount = 0;
};

struct TAkupunkturtafelData
{
    int ID = 0;
    QString Context;
    TAkupunkturtafelTyp Tafel = TAkupunkturtafelTyp::atTCMPunkte;
    // The free point selection of atAuswahlPunkte. It travels with the request
    // because a window opened through the catalog window registry is not
    // known to the sender by its class.
    QList<int> Auswahl;
    // Points drawn highlighted on every chart: the needled points of a treatment.
    QList<int> Hervorgehoben;
    // Whose points the chart shows ("Nachname, Vorname"), printed on the chart; empty for the library's charts.
    QString Patient;
};

struct TTCMBegriffData
{
    int ID = 0;
    QString Context;
};

struct TTCMDiagnostikData
{
    QTreeWidgetItem *TreeNode = nullptr;
    QString Context;
};

struct TTheorieData
{
    int ID = 0;
    QString Context;
};

struct THilfeData
{
    int ID = 0;
    QString Context;
};
