#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TADOConnection;
class TADOQuery;

// One row of the patient list.
struct TPatientenZeile
{
    int PatientenID = 0;
    QString Vorname;
    QString Nachname;
    QVariant Geschlecht;  // 0 male, 1 female, Null unknown
    QString Postleitzahl;
    // The place in the list (Patientenordnung::Schluessel of the names);
    // with the id it orders the list as PatientVor does.
    QByteArray Schluessel;
};

// One appointment of a page tree with the interviews or treatments held at it.
struct TEintragZeile
{
    int ID = 0;
    QString Beschreibung;
};
struct TTerminZeile
{
    int EinzelterminID = 0;
    int PatientenID = 0;
    int Flag = 0;     // bit 0 diagnosis page, bit 1 therapy page
    QString Text;     // the appointment period
    QDate Datum;      // the begin date: what the calendar opens on
    bool Referenziert = false;  // has an interview (diagnosis page) or a treatment (therapy page)
    std::vector<TEintragZeile> Eintraege;
};

// The letter group of a last name: its first character upper-cased (an
// empty name forms the group with the empty text).
QString PatientenGruppe(const QString &Nachname);

// The order of the patient tree: German collation, so that "Ä" stands beside
// "A" and not behind "Z" as the database's byte order would put it; last name,
// then first name, then postcode, then the older patient. The list reads this
// order from stored keys (core/Patientenordnung.h) and compares the keys it
// holds; this comparison of the names is the rule they keep.
bool PatientVor(const TPatientenZeile &A, const TPatientenZeile &B);
// The same order by the rows' keys.
bool SchluesselVor(const TPatientenZeile &A, const TPatientenZeile &B);

// A step of the record window's navigator through the list's order.
enum class TPatientenSchritt { Erster, Vorheriger, Naechster, Letzter };
// The order of the letter groups ("Ä" right after "A").
bool GruppeVor(const QString &A, const QString &B);

// The base image of a patient: Geschlecht + 3, 2 when unknown.
int PatientenBild(const QVariant &Geschlecht);

// The queries of the patient windows, all on the practice database and all
// with bound parameters. Page 1 is the diagnosis side (appointments with
// Flag bit 0, their interviews), page 2 the therapy side (Flag bit 1,
// treatments).
class TPatientenAbfragen
{
public:
    explicit TPatientenAbfragen(TADOConnection *Connection);
    ~TPatientenAbfragen();

    bool Verbunden() const;
    // Every patient in the list's order, read in that order from the stored
    // keys (a file without them, e.g. one that cannot be written, is sorted
    // here by keys made for it).
    std::vector<TPatientenZeile> Patienten();
    // The same, each row handed over as it is read (nothing held).
    void Patienten(const std::function<void(TPatientenZeile &)> &Zeile);
    // The patient a step away from the one given (the first or last for
    // those steps); 0 when there is none.
    int Nachbar(int PatientenID, TPatientenSchritt Schritt);
    // How many patients there are.
    int Anzahl();
    // The key of the patient's place in the list as stored now; empty when
    // the patient does not exist.
    QByteArray Schluessel(int PatientenID);
    std::vector<TTerminZeile> Termine(int PatientenID, int Seite);
    std::vector<TEintragZeile> Eintraege(int EinzelterminID, int Seite);
    // 0 when the appointment does not exist.
    int EinzelterminPatient(int EinzelterminID);
    // One appointment with its page flags (the entries not read); false when
    // it does not exist.
    bool Termin(int EinzelterminID, int Seite, TTerminZeile &Zeile);
    // The appointment of an interview (page 1) or treatment (page 2), and its
    // description; false when the record does not exist.
    bool Eintrag(int ID, int Seite, int &EinzelterminID, QString &Beschreibung);

private:
    bool Geordnet();
    std::unique_ptr<TADOQuery> FNachbar[4], FAnzahl, FNamen;
    std::unique_ptr<TADOQuery> FPatienten, FDiagnosen, FTherapien, FBefragungen, FBehandlungen, FEinzeltermin, FTermin, FBefragung,
        FBehandlung;
};

// One patient with every column (parameter PatientenID), for the record
// window: it holds the patient it shows, never the whole list.
QString PatientendatenSql();
