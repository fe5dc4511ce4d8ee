/*
 * Reads the cost-type catalogue of the language database for the billing windows and checks
 * numbers typed into fields. The tab bar rebuilds itself from the outline query and keeps one
 * TTabObject per tab in the same index order as its tabs, so TabObject(currentIndex()) maps a tab
 * to its outline key and category. Category, code lists and lookups each open their own query and
 * return a plain value, empty when the language connection is down. PruefeZahlText holds the
 * number rule, SetZahlText applies its verdict to a field and ZahlEingabeMeldung words a refusal.
 */
#include "billing/Kostenkatalog.h"

#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloCurrency.h"
#include "core/NaturalOrder.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// --- TKostenartenTabs ------------------------------------------------------------------

TKostenartenTabs::TKostenartenTabs(QWidget *Parent) : QTabBar(Parent)
{
    setObjectName(QStringLiteral("tcKostenarten"));
    // Tabs are sized to their captions instead of being stretched across the bar.
    setExpanding(false);
    setDrawBase(false);
}

void TKostenartenTabs::Build(TADODatenModule &Daten)
{
    // Read before anything is removed: once FObjects is cleared, Current() gives the empty object
    // with ID 0.
    const int Vorher = Current().ID;
    // The owner decides what a rebuilt tab set opens: no change events while
    // the tabs come and go.
    const QSignalBlocker Stumm(this);
    // Tabs and FObjects are emptied together so that tab i and FObjects[i] always describe the
    // same outline entry.
    while (count() > 0)
        removeTab(count() - 1);
    FObjects.clear();
    TADOQuery *Gliederung = Daten.Query(QStringLiteral("Kostenartengliederung"));
    // Without the query or the connection the bar stays empty; the signal blocker is still in
    // force, so no change event is sent.
    if (!Gliederung || !Daten.ADOCKeloLng().Connected())
        return;
    Gliederung->Open();
    // Each row appends its object and its tab in the same step, which keeps both sequences
    // index-aligned.
    for (Gliederung->First(); !Gliederung->Eof(); Gliederung->Next()) {
        TTabObject Objekt;
        Objekt.ID = Gliederung->FieldByName(QStringLiteral("KostenartengliederungsID"))->AsInteger();
        Objekt.KategorieID = Gliederung->FieldByName(QStringLiteral("KategorieID"))->AsInteger();
        FObjects.push_back(Objekt);
        addTab(Gliederung->FieldByName(QStringLiteral("Text"))->AsString());
    }
    Gliederung->Close();
    // SelectEntry refuses ID 0, so a bar that had no tabs before falls back to the first tab; with
    // no rows no tab is current. The blocker is still active, so neither call emits a change.
    if (!SelectEntry(Vorher) && count() > 0)
        setCurrentIndex(0);
}

TTabObject TKostenartenTabs::TabObject(int Index) const
{
    // This also catches -1, which currentIndex() gives without tabs: the result is the default
    // object with ID 0 and KategorieID 0.
    if (Index < 0 || Index >= static_cast<int>(FObjects.size()))
        return {};
    return FObjects[static_cast<size_t>(Index)];
}

bool TKostenartenTabs::SelectEntry(int KostenartengliederungsID)
{
    for (size_t I = 0; I < FObjects.size(); ++I)
        if (FObjects[I].ID == KostenartengliederungsID && KostenartengliederungsID > 0) {
            setCurrentIndex(static_cast<int>(I));
            return true;
        }
    return false;
}

// --- categories ------------------------------------------------------------------------

QStringList EinheitenListe(const QString &Einheiten)
{
    QStringList Liste;
    for (const QString &Teil : Einheiten.split(QLatin1Char(','))) {
        const QString Einheit = Teil.trimmed();
        if (!Einheit.isEmpty())
            Liste << Einheit;
    }
    return Liste;
}

TKostenartenkategorie LeseKostenartenkategorie(TADODatenModule &Daten, int KategorieID)
{
    TKostenartenkategorie Kategorie;
    // Set before the connection check, so even a record that was not found carries the asked-for
    // ID.
    Kategorie.KategorieID = KategorieID;
    TADOQuery *Abfrage = Daten.Query(QStringLiteral("selKostenartenkategorien"));
    if (!Abfrage || !Daten.ADOCKeloLng().Connected())
        return Kategorie;
    Abfrage->Parameters().SetValues(QStringLiteral("KategorieID"), KategorieID);
    Abfrage->Open();
    // With no row, Gefunden stays false and the rest keeps its defaults: MwSt 0 and no units.
    if (!Abfrage->IsEmpty()) {
        const auto Feld = [Abfrage](const char *Name) { return Abfrage->FieldByName(QString::fromLatin1(Name)); };
        Kategorie.Gefunden = true;
        Kategorie.Datum = Feld("Datum")->AsBoolean();
        Kategorie.Verweisbezeichner = Feld("Verweisbezeichner")->AsString();
        Kategorie.Beschreibungsbezeichner = Feld("Beschreibungsbezeichner")->AsString();
        Kategorie.Faktorbezeichner = Feld("Faktorbezeichner")->AsString();
        Kategorie.Einheiten = EinheitenListe(Feld("Einheiten")->AsString());
        Kategorie.MwSt = Feld("MwSt")->AsFloat();
    }
    // Closed on both paths so the data module's shared query can be opened again by the next call.
    Abfrage->Close();
    return Kategorie;
}

// --- cost types ------------------------------------------------------------------------

TZiffernliste LeseZiffern(TADODatenModule &Daten, int KostenartengliederungsID, const QString &Typmuster)
{
    TZiffernliste Liste;
    if (!Daten.ADOCKeloLng().Connected())
        return Liste;
    // The code order is taken here and not by ORDER BY Verweis: on the
    // practice server that order is a function called per row (about 8 µs
    // each, the larger part of opening an invoice), here it is the same
    // comparison SQLite's collation makes.
    TADOQuery Abfrage(&Daten.ADOCKeloLng());
    // Only a null Typmuster, the default argument, drops the type filter. ORDER BY KostenartID
    // fixes the entry order, which the stable sort below keeps for equal codes.
    Abfrage.SetSQL(Typmuster.isNull()
                       ? QStringLiteral("SELECT Verweis, Beschreibung FROM Kostenarten "
                                        "WHERE KostenartengliederungsID=:KostenartengliederungsID ORDER BY KostenartID")
                       : QStringLiteral("SELECT Verweis, Beschreibung FROM Kostenarten WHERE KostenartTyp LIKE :KostenartTyp "
                                        "AND KostenartengliederungsID=:KostenartengliederungsID ORDER BY KostenartID"));
    Abfrage.ParamByName("KostenartengliederungsID").SetValue(KostenartengliederungsID);
    if (!Typmuster.isNull())
        Abfrage.ParamByName("KostenartTyp").SetValue(Typmuster);
    Abfrage.Open();
    // Code and description travel as one pair, so sorting by the code keeps each description
    // beside its code.
    std::vector<std::pair<QString, QString>> Zeilen;
    for (Abfrage.First(); !Abfrage.Eof(); Abfrage.Next())
        Zeilen.emplace_back(Abfrage.Fields(0)->AsString(), Abfrage.Fields(1)->AsString());
    Abfrage.Close();
    // stable_sort keeps the KostenartID order among codes that NaturalLess finds equal.
    std::stable_sort(Zeilen.begin(), Zeilen.end(),
                     [](const auto &A, const auto &B) { return NaturalLess(A.first, B.first); });
    Liste.Verweise.reserve(qsizetype(Zeilen.size()));
    Liste.Beschreibungen.reserve(qsizetype(Zeilen.size()));
    for (auto &[Verweis, Beschreibung] : Zeilen) {
        Liste.Verweise << std::move(Verweis);
        Liste.Beschreibungen << std::move(Beschreibung);
    }
    return Liste;
}

TKostenartTreffer SucheKostenart(TADODatenModule &Daten, TKostenartSuche Nach, const QString &Text)
{
    TKostenartTreffer Treffer;
    if (!Daten.ADOCKeloLng().Connected())
        return Treffer;
    TADOQuery Abfrage(&Daten.ADOCKeloLng());
    // "First row found" must not depend on the engine's whim: the oldest cost type wins.
    Abfrage.SetSQL(Nach == TKostenartSuche::Verweis
                       ? QStringLiteral("SELECT Verweis, Beschreibung, Faktor, Einheit, Betrag FROM Kostenarten "
                                        "WHERE Verweis=:Text ORDER BY KostenartID")
                       : QStringLiteral("SELECT Verweis, Beschreibung, Faktor, Einheit, Betrag FROM Kostenarten "
                                        "WHERE Beschreibung=:Text ORDER BY KostenartID"));
    Abfrage.ParamByName("Text").SetValue(Text);
    Abfrage.Open();
    // No match leaves Gefunden false and every field empty or Null.
    if (Abfrage.IsEmpty())
        return Treffer;
    Treffer.Gefunden = true;
    Treffer.Verweis = Abfrage.FieldByName(QStringLiteral("Verweis"))->AsString();
    Treffer.Beschreibung = Abfrage.FieldByName(QStringLiteral("Beschreibung"))->AsString();
    // Value() keeps the QVariant, so a Null factor or amount stays Null instead of becoming 0.
    Treffer.Faktor = Abfrage.FieldByName(QStringLiteral("Faktor"))->Value();
    Treffer.Einheit = Abfrage.FieldByName(QStringLiteral("Einheit"))->AsString();
    Treffer.Betrag = Abfrage.FieldByName(QStringLiteral("Betrag"))->Value();
    return Treffer;
}

QVariant Abrechnungsfaktor(double PatientFaktor, const QVariant &KostenartFaktor)
{
    // A factor of 0 or below counts as none. Example: 1.5 gives 1.5; 0 gives the cost type's
    // factor, which may be Null.
    return PatientFaktor > 0 ? QVariant(PatientFaktor) : KostenartFaktor;
}

// --- numbers ---------------------------------------------------------------------------

namespace {

// The significant decimals of a number text in the German form ("12,340" has 2).
int Nachkommastellen(const QString &Text)
{
    const QString Zahl = Text.trimmed();
    // Only a comma counts as the decimal separator: "1.25" has no comma and counts 0 decimals.
    const qsizetype Komma = Zahl.indexOf(QLatin1Char(','));
    if (Komma < 0)
        return 0;
    qsizetype Ende = Zahl.size();
    // Trailing zeros are not significant and are dropped, but never past the comma. Example:
    // "3,00" stops at Ende 2, so 2 − 1 − 1 = 0; "7," also gives 0.
    while (Ende > Komma + 1 && Zahl.at(Ende - 1) == QLatin1Char('0'))
        --Ende;
    return int(Ende - Komma - 1);
}

} // namespace

TZahlEingabe PruefeZahlText(const QString &Text, bool LeerIstNull, const TZahlBereich &Bereich, double *Wert)
{
    // Whitespace alone counts as empty.
    if (Text.trimmed().isEmpty())
        return LeerIstNull ? TZahlEingabe::Geleert : TZahlEingabe::Ignoriert;
    double Zahl = 0;
    if (!KeloCurrency::TryParseNumber(Text, Zahl))
        return TZahlEingabe::Ignoriert;
    // Written as a negated range test, so a NaN, for which every comparison is false, is also
    // refused.
    if (!(Zahl >= Bereich.Minimum && Zahl <= Bereich.Maximum))
        return TZahlEingabe::AusserBereich;
    // Checked after the range. Example with KostenartBetragBereich (2 decimals): "4,999" has 3 and
    // is ZuGenau; "4,990" has 2 and is stored as 4.99.
    if (Bereich.Nachkommastellen >= 0 && Nachkommastellen(Text) > Bereich.Nachkommastellen)
        return TZahlEingabe::ZuGenau;
    // Wert is written only for an accepted number; every other verdict leaves it as the caller set
    // it.
    if (Wert)
        *Wert = Zahl;
    return TZahlEingabe::Gespeichert;
}

TZahlEingabe SetZahlText(TField &Field, const QString &Text, bool LeerIstNull, const TZahlBereich &Bereich)
{
    double Wert = 0;
    const TZahlEingabe Ergebnis = PruefeZahlText(Text, LeerIstNull, Bereich, &Wert);
    // Ignoriert, AusserBereich and ZuGenau touch the field neither way.
    if (Ergebnis == TZahlEingabe::Geleert)
        Field.Clear();
    else if (Ergebnis == TZahlEingabe::Gespeichert)
        Field.SetAsFloat(Wert);
    return Ergebnis;
}

QString ZahlEingabeMeldung(TZahlEingabe Ergebnis, const QString &Text, const TZahlBereich &Bereich)
{
    // Both bounds are formatted with an empty format string, as plain numbers.
    const QString Von = KeloCurrency::FormatNumber(QString(), Bereich.Minimum);
    const QString Bis = KeloCurrency::FormatNumber(QString(), Bereich.Maximum);
    switch (Ergebnis) {
    case TZahlEingabe::Ignoriert:
        return QStringLiteral("\u201E%1\u201C ist keine Zahl. Der bisherige Wert bleibt erhalten.").arg(Text.trimmed());
    case TZahlEingabe::AusserBereich:
        // A maximum at the default 1e15 counts as no upper bound, so only the minimum is named;
        // that holds for the amount and the factor, while MwStBereich gives "between 0 and 100".
        if (Bereich.Maximum >= TZahlBereich().Maximum)
            return QStringLiteral("Der Wert %1 ist nicht zul\u00E4ssig: er darf nicht kleiner als %2 sein. "
                                  "Der bisherige Wert bleibt erhalten.")
                .arg(Text.trimmed(), Von);
        return QStringLiteral("Der Wert %1 ist nicht zul\u00E4ssig: er muss zwischen %2 und %3 liegen. "
                              "Der bisherige Wert bleibt erhalten.")
            .arg(Text.trimmed(), Von, Bis);
    case TZahlEingabe::ZuGenau:
        return QStringLiteral("%1 hat zu viele Nachkommastellen: erlaubt %2. Der bisherige Wert bleibt erhalten.")
            .arg(Text.trimmed(), Bereich.Nachkommastellen == 2 ? QStringLiteral("sind zwei (Cent)")
                                                               : QStringLiteral("sind %1").arg(Bereich.Nachkommastellen));
    // Gespeichert and Geleert need no message.
    default:
        return QString();
    }
}
