#pragma once

#include "core/KeloMessages.h"

#include <QDate>
#include <QTime>

#include <memory>
#include <vector>

class TADOConnection;
class TADOQuery;

// The colour of new appointments until the user chooses one (0xF0CAA6, a
// light blue, as 0x00BBGGRR).
constexpr int StandardTerminfarbe = 15780518;

// The stored "Terminfarbe" of the settings file (section "Parameter"), the
// standard colour when there is none.
int Terminfarbe(const QString &SettingsFile);
void SetTerminfarbe(const QString &SettingsFile, int Farbe);

// Creates the indexes the appointment queries read through where a file
// made by an older version lacks them; a file that cannot be written keeps
// its indexes (the queries give the same rows, only more slowly).
void TerminIndizesAnlegen(TADOConnection &Connection);

// The queries of the appointment windows on the practice database, all with
// bound parameters. Teilnehmer is the patient's name ("Nachname, Vorname").
class TTerminAbfragen
{
public:
    explicit TTerminAbfragen(TADOConnection *Connection);
    ~TTerminAbfragen();

    bool Verbunden() const;
    // Every appointment that touches the period, by begin.
    std::vector<TEinzelterminData> Termine(const QDate &Von, const QDate &Bis);
    // False when the appointment does not exist. Referenziert: its stored bits.
    bool Lesen(int EinzelterminID, TEinzelterminData &Data, int *Referenziert = nullptr);
    // Inserts begin, end and colour; the new key (0 without a connection).
    int Einfuegen(const TEinzelterminData &Data);
    // Writes begin and end.
    void Verschieben(const TEinzelterminData &Data);
    void Loeschen(int EinzelterminID);
    // A copy of the appointment beginning at Datum, Uhrzeit and lasting as
    // long as the original (an end past midnight lands on the next day);
    // patient, colour, purpose and note are copied. The new key, 0 when the
    // original is gone.
    int Kopieren(int EinzelterminID, const QDate &Datum, const QTime &Uhrzeit);
    // Writes every field the assistant edits; a new row when the key is 0
    // (Data then gets the new key). A participant of 0 or less is stored as none.
    void Speichern(TEinzelterminData &Data);

private:
    static void Fuellen(TADOQuery &Q, TEinzelterminData &Data);

    TADOConnection *FConnection;
    std::unique_ptr<TADOQuery> FTermine, FTermin, FIns, FUpd, FDel, FSpeichern, FAnlegen;
};
