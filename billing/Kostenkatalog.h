#pragma once

#include "billing/rules/Gebuehren.h"

#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QVariant>

#include <vector>

class TADODatenModule;
class TField;

// What the three billing windows (cost types, billing items, invoices) share
// about the cost-type catalogue of the language database: its outline as tabs,
// the category of a tab, finding a cost type by code or description, the
// factor an item gets and the rule for numbers typed into a field. How a new
// item is priced by the category's factor column, and the GebüH range of a
// description, are widget-free rules in billing/rules/Gebuehren.h.
//
//   tcKostenarten->Build(Daten);                       // one tab per outline entry
//   TKostenartenkategorie K = LeseKostenartenkategorie(Daten, tcKostenarten->Current().KategorieID);
//   TKostenartTreffer T = SucheKostenart(Daten, TKostenartSuche::Verweis, QStringLiteral("21.2"));
//   if (T.Gefunden) Faktor = Abrechnungsfaktor(Daten.PatientAbrechnungsfaktor(PatientenID), T.Faktor);

// What a catalogue tab stands for.
struct TTabObject
{
    int ID = 0;           // KostenartengliederungsID
    int KategorieID = 0;  // 0: the entry has no category and shows nothing
};

// The catalogue tabs: one per row of the outline in key order, captioned by
// its Text.
class TKostenartenTabs : public QTabBar
{
    Q_OBJECT
public:
    explicit TKostenartenTabs(QWidget *Parent = nullptr);

    // Rebuilds the tabs; the current tab keeps its entry when that still
    // exists, otherwise the first tab becomes current. Without a language
    // connection there are no tabs.
    void Build(TADODatenModule &Daten);
    TTabObject TabObject(int Index) const;
    // The object of the current tab; an empty object without tabs.
    TTabObject Current() const { return TabObject(currentIndex()); }
    // Makes the tab of that outline entry current; false when there is none.
    bool SelectEntry(int KostenartengliederungsID);

private:
    std::vector<TTabObject> FObjects;
};

// One category of cost types (Kostenartenkategorien).
struct TKostenartenkategorie
{
    bool Gefunden = false;
    int KategorieID = 0;
    bool Datum = false;  // items of the category carry a date
    QString Verweisbezeichner;
    QString Beschreibungsbezeichner;
    QString Faktorbezeichner;
    QStringList Einheiten;  // the units offered; empty: the unit column is hidden
    double MwSt = 0;        // default VAT rate of new items, in percent
};

// "km, , Std." → {"km", "Std."}: split at commas, trimmed, empty items dropped.
QStringList EinheitenListe(const QString &Einheiten);

// The category through the data module's selKostenartenkategorien; a
// category that does not exist gives an empty record (Gefunden false).
TKostenartenkategorie LeseKostenartenkategorie(TADODatenModule &Daten, int KategorieID);

// The pick lists of an item grid: code and description of the cost types of
// one outline entry, in the order of their codes (NaturalCompare; equal codes
// in the order they were entered). Typmuster, when given, is a LIKE pattern
// on KostenartTyp ("_1__": the cost types offered for therapies). Without a
// language connection the lists are empty.
struct TZiffernliste
{
    QStringList Verweise;
    QStringList Beschreibungen;
};
TZiffernliste LeseZiffern(TADODatenModule &Daten, int KostenartengliederungsID, const QString &Typmuster = QString());

enum class TKostenartSuche { Verweis, Beschreibung };

// A cost type found by its code or its description.
struct TKostenartTreffer
{
    bool Gefunden = false;
    QString Verweis;
    QString Beschreibung;
    QVariant Faktor;  // Null when the cost type has none
    QString Einheit;
    QVariant Betrag;
};

// The first cost type of any catalogue whose code (or description) is Text.
// The text is bound as a parameter, so quotes and any other character in it
// are compared as typed and can never change the statement.
TKostenartTreffer SucheKostenart(TADODatenModule &Daten, TKostenartSuche Nach, const QString &Text);

// The factor of a new item: the patient's billing factor when it is above
// zero, else the cost type's own.
QVariant Abrechnungsfaktor(double PatientFaktor, const QVariant &KostenartFaktor);

// What became of a text typed into a number field.
enum class TZahlEingabe {
    Gespeichert,    // a valid number, stored
    Geleert,        // empty text, the field set to Null
    Ignoriert,      // not a number (or empty where Null is not allowed): the field keeps its value
    AusserBereich,  // a number outside the allowed range: the field keeps its value
    ZuGenau,        // more decimals than the field keeps: the field keeps its value
};

// The range a number field accepts.
struct TZahlBereich
{
    double Minimum = -1e15;
    double Maximum = 1e15;
    // Decimals the field keeps; -1: any. A text with more significant
    // decimals is refused, so that what is stored is what the grid shows.
    int Nachkommastellen = -1;
};

// VAT rates are percentages: 0 to 100.
inline constexpr TZahlBereich MwStBereich{0, 100};
// A cost type's amount: a price in euros and cents, never negative.
inline constexpr TZahlBereich KostenartBetragBereich{0, 1e15, 2};
// A cost type's factor or quantity is never negative.
inline constexpr TZahlBereich KostenartFaktorBereich{0, 1e15};

// The number input rule: Text written with the German separators is stored
// when it is a number within Bereich; an empty text clears the field when
// LeerIstNull, otherwise it is ignored like any other text that is no
// number. A refused text never changes the field (above all, it never
// becomes 0). The field's dataset must be in edit or insert state for a
// change.
TZahlEingabe SetZahlText(TField &Field, const QString &Text, bool LeerIstNull,
                         const TZahlBereich &Bereich = TZahlBereich());
// The same rule without a field: what SetZahlText would do with Text (an
// accepted number in Wert). For checking before a record goes into edit.
TZahlEingabe PruefeZahlText(const QString &Text, bool LeerIstNull, const TZahlBereich &Bereich = TZahlBereich(),
                            double *Wert = nullptr);

// The German message for a refused text, empty for an accepted one.
QString ZahlEingabeMeldung(TZahlEingabe Ergebnis, const QString &Text, const TZahlBereich &Bereich = TZahlBereich());
