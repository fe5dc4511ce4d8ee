/*
 * Gathers everything stored about one patient and writes it as a data access report, both as a PDF
 * and as a JSON file. Lesen reads each table of Tabellen, in its listed order, with a WHERE clause
 * derived from the schema. Aufbereiten turns each row into a record of fields, each holding
 * display text and a JSON value. Records of earlier tables fill ID-to-title maps for appointments,
 * questionnaires, therapies and invoices, which later tables use for their references, so the
 * order of Tabellen matters. Json and Bericht only read the sections Lesen left, and Speichern
 * writes both files, so Lesen must run first.
 */
#include "clinical/Datenauskunft.h"

#include "billing/rules/Rechnungssummen.h"
#include "clinical/Termineintraege.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/AnzeigeEinstellungen.h"
#include "core/Benutzer.h"
#include "core/DatenHelfer.h"
#include "core/KeloCurrency.h"
#include "core/KeloDateTime.h"
#include "core/KeloOptions.h"
#include "core/KeloSchema.h"
#include "knowledge/CatalogIDList.h"
#include "knowledge/MergedSymptoms.h"
#include "report/ReportError.h"
#include "report/ReportOutput.h"
#include "report/ReportProject.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <stdexcept>

namespace {

using KeloSchema::TColumnType;

// Only tables of the data database's schema are known. A name missing from it gives null, which
// every caller treats as a table without rows.
const KeloSchema::TTableDef *Tabelle(const QString &Name)
{
    return KeloSchema::findTable(KeloSchema::TDatabaseKind::Data, Name);
}

// The table's own key (the number the database assigns), empty for a table
// whose rows only hang on others.
QString Schluessel(const KeloSchema::TTableDef &Def)
{
    // The first AutoNumber column is taken as the key.
    for (const KeloSchema::TColumnDef &Column : Def.columns)
        if (Column.type == TColumnType::AutoNumber)
            return Column.name;
    return QString();
}

// Builds the clause that selects one patient's rows of a table. A row qualifies through the
// table's own PatientenID column, or through any Long column holding another listed table's key,
// matched by a subquery with that table's own clause. Besucht is taken by value, so each branch
// only excludes the tables on its own path. This stops cycles without hiding a table that is
// reached by another path.
QString BedingungOhne(const QString &Name, QSet<QString> Besucht)
{
    const KeloSchema::TTableDef *Def = Tabelle(Name);
    // "0=1" matches no row. An unknown table, or one with no link to the patient, therefore gives
    // an empty section instead of every row.
    if (!Def)
        return QStringLiteral("0=1");
    Besucht.insert(Name);
    QStringList Teile;
    for (const KeloSchema::TColumnDef &Column : Def->columns) {
        if (Column.name == QLatin1String("PatientenID")) {
            // Every ":PatientenID" in the clause, including those in nested subqueries, is bound
            // to the same ID in Lesen.
            Teile << QStringLiteral("%1.PatientenID=:PatientenID").arg(Name);
            continue;
        }
        if (Column.type != TColumnType::Long)
            continue;
        // A column holding the key of another table of the patient.
        for (const TDatenauskunft::TTabelle &Andere : TDatenauskunft::Tabellen()) {
            if (Besucht.contains(Andere.Name))
                continue;
            const KeloSchema::TTableDef *AndereDef = Tabelle(Andere.Name);
            if (!AndereDef || Schluessel(*AndereDef) != Column.name)
                continue;
            // For example, if Name is Befragungsbefunde and BefragungsID is the AutoNumber of
            // Befragungen, this gives "Befragungsbefunde.BefragungsID IN (SELECT
            // Befragungen.BefragungsID FROM Befragungen WHERE …)", with Befragungen' own clause in
            // place of the dots. The alternatives are joined with OR.
            Teile << QStringLiteral("%1.%2 IN (SELECT %3.%2 FROM %3 WHERE %4)")
                         .arg(Name, Column.name, Andere.Name, BedingungOhne(Andere.Name, Besucht));
        }
    }
    return Teile.isEmpty() ? QStringLiteral("0=1") : QLatin1Char('(') + Teile.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QVariant FeldWert(TField *Feld)
{
    // Null becomes an invalid QVariant, which Leer treats as empty.
    if (Feld->IsNull())
        return QVariant();
    switch (Feld->DataType()) {
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint: return QVariant(qlonglong(Feld->AsLargeInt()));
    case TFieldType::ftFloat: return Feld->AsFloat();
    case TFieldType::ftBoolean: return Feld->AsBoolean();
    case TFieldType::ftDateTime: return Feld->AsDateTime();
    // An ID list is kept as stored (text or UTF-16 bytes) for its one reader.
    case TFieldType::ftBlob: return Feld->Value();
    // Any other type keeps a byte-array value as bytes and turns everything else into text.
    default: return Feld->Value().typeId() == QMetaType::QByteArray ? Feld->Value() : QVariant(Feld->AsString());
    }
}

bool Leer(const QVariant &Wert)
{
    // A string of blanks counts as empty; a numeric zero or false does not.
    return !Wert.isValid() || Wert.isNull() || (Wert.typeId() == QMetaType::QString && Wert.toString().trimmed().isEmpty());
}

QString Datum(const QVariant &Wert)
{
    return Leer(Wert) ? QString() : KeloDateTime::formatShortDate(Wert.toDateTime().date());
}

QJsonValue JsonDatum(const QVariant &Wert)
{
    return Leer(Wert) ? QJsonValue() : QJsonValue(Wert.toDateTime().date().toString(Qt::ISODate));
}

// Factors, rates and the like as the windows write numbers: German separators,
// no trailing zeros.
QString Zahl(const QVariant &Wert)
{
    if (Leer(Wert))
        return QString();
    return KeloCurrency::FormatNumber(QStringLiteral("#,##0.##########"), Wert.toDouble());
}

QString Nadeltechnik(int Status)
{
    // Any status outside 1 to 3, zero included, reads as neutral.
    switch (Status) {
    case 1: return QStringLiteral("Sedieren");
    case 2: return QStringLiteral("Tonisieren");
    case 3: return QStringLiteral("Moxibustieren");
    default: return QStringLiteral("Neutral");
    }
}

// The kinds an appointment serves (Einzeltermine.Flag), in words.
QString Terminart(int Flag)
{
    // Each set bit adds its word in a fixed order: Flag 5 (1+4) gives "Diagnose, Abrechnung", and
    // 0 gives an empty text.
    QStringList Arten;
    if (Flag & 1)
        Arten << QStringLiteral("Diagnose");
    if (Flag & 2)
        Arten << QStringLiteral("Therapie");
    if (Flag & 4)
        Arten << QStringLiteral("Abrechnung");
    if (Flag & 8)
        Arten << QStringLiteral("Sonstiges");
    return Arten.join(QStringLiteral(", "));
}

} // namespace

// One stored row: the columns by name.
struct TDatenauskunft::TRoh
{
    QHash<QString, QVariant> Werte;
    // A column the row lacks gives an invalid QVariant, which the helpers treat as an empty value.
    QVariant operator[](const char *Spalte) const { return Werte.value(QString::fromLatin1(Spalte)); }
};

const TDatenauskunft::TFeld *TDatenauskunft::TDatensatz::Feld(const QString &Spalte) const
{
    // Returns the first field with that column, or null when the record has none, as after a
    // reference that Verweis skipped.
    for (const TFeld &F : Felder)
        if (F.Spalte == Spalte)
            return &F;
    return nullptr;
}

const std::vector<TDatenauskunft::TTabelle> &TDatenauskunft::Tabellen()
{
    // The order is both the reading order and the section order. Einzeltermine precede Befragungen
    // and Behandlungen, and those precede their findings, information, points and invoice items,
    // because Aufbereiten resolves a reference only against the maps filled by tables already
    // read.
    static const std::vector<TTabelle> Liste = {
        {QStringLiteral("Patienten"), QStringLiteral("Patientendaten")},
        {QStringLiteral("Patientenauswahlen"), QStringLiteral("Patientenauswahlen")},
        {QStringLiteral("Einzeltermine"), QStringLiteral("Termine")},
        {QStringLiteral("Befragungen"), QStringLiteral("Befragungen")},
        {QStringLiteral("Befragungsbefunde"), QStringLiteral("Befunde")},
        {QStringLiteral("Behandlungen"), QStringLiteral("Therapien")},
        {QStringLiteral("Behandlungsinformationen"), QStringLiteral("Informationen zur Therapie")},
        {QStringLiteral("Behandlungspunkte"), QStringLiteral("Akupunkturpunkte der Therapien")},
        // Invoices before their items, which name them.
        {QStringLiteral("Rechnungen"), QStringLiteral("Rechnungen")},
        {QStringLiteral("Rechnungspositionen"), QStringLiteral("Abrechnungspositionen")},
        // Who saw, printed or passed on the patient's data is data about the
        // patient too.
        {QStringLiteral("Zugriffsprotokoll"), QStringLiteral("Zugriffe auf die Daten")},
    };
    return Liste;
}

QString TDatenauskunft::Bedingung(const QString &Name)
{
    // The recursion starts with no table visited.
    return BedingungOhne(Name, {});
}

TDatenauskunft::TDatenauskunft(TADOConnection *Daten, TADOConnection *Sprache)
    : FDaten(Daten), FSprache(Sprache), FStichtag(QDate::currentDate()),
      FWaehrungsformat(AnzeigeEinstellungen().Waehrungsformat), FWaehrung(AnzeigeEinstellungen().Waehrung)
{
}

TDatenauskunft::~TDatenauskunft() = default;

void TDatenauskunft::SetWaehrung(const QString &Format, const QString &Waehrung)
{
    // Overrides the currency from the display settings. An empty format falls back to the default
    // in Geld.
    FWaehrungsformat = Format;
    FWaehrung = Waehrung;
}

// Returns the section of that table, or null when Lesen did not produce it (table unknown to the
// schema, or a read that stopped earlier).
const TDatenauskunft::TAbschnitt *TDatenauskunft::Abschnitt(const QString &Tabelle) const
{
    for (const TAbschnitt &A : FAbschnitte)
        if (A.Tabelle == Tabelle)
            return &A;
    return nullptr;
}

QString TDatenauskunft::Geld(const QVariant &Wert) const
{
    if (Leer(Wert))
        return QString();
    return KeloCurrency::MoneyText(Wert.toDouble(),
                                   FWaehrungsformat.isEmpty() ? KeloCurrency::DefaultCurrencyFormat() : FWaehrungsformat,
                                   FWaehrung);
}

// The caption the language database gives the window's control, else the
// window's own German caption.
QString TDatenauskunft::Bezeichnung(const QString &Komponente, const QString &Vorgabe) const
{
    // Without a component name or a language connection, the German caption passed in is used. A
    // failing query falls back to it as well.
    if (Komponente.isEmpty() || !FSprache || !FSprache->Connected())
        return Vorgabe;
    TADOQuery Q(FSprache);
    Q.SetSQL(QStringLiteral("SELECT Komponenten.Caption FROM Komponenten WHERE Komponenten.Component=:Component"));
    Q.ParamByName("Component").SetValue(Komponente);
    try {
        Q.Open();
    } catch (const std::exception &) {
        return Vorgabe;
    }
    QString Text = Q.Eof() ? QString() : Q.Fields(0)->AsString().trimmed();
    Q.Close();
    // Accelerator marks and a trailing colon are removed, so "&Vorname:" becomes "Vorname".
    Text.remove(QLatin1Char('&'));
    if (Text.endsWith(QLatin1Char(':')))
        Text.chop(1);
    return Text.isEmpty() ? Vorgabe : Text;
}

// Key → name of a catalog of the language database; the query's first
// column is the key, the others are joined with blanks.
QHash<int, QString> TDatenauskunft::Namen(const QString &Sql) const
{
    // Gives an empty hash when the language database is unreachable or the query fails. References
    // then fall back to names built from their IDs.
    QHash<int, QString> Ergebnis;
    if (!FSprache || !FSprache->Connected())
        return Ergebnis;
    TADOQuery Q(FSprache);
    Q.SetSQL(Sql);
    try {
        Q.Open();
    } catch (const std::exception &) {
        return Ergebnis;
    }
    for (Q.First(); !Q.Eof(); Q.Next()) {
        QStringList Teile;
        // Blank columns are skipped, so a key with the columns "A" and "" is named "A".
        for (int I = 1; I < Q.FieldCount(); ++I)
            if (!Q.Fields(I)->AsString().trimmed().isEmpty())
                Teile << Q.Fields(I)->AsString().trimmed();
        // A key that occurs twice keeps the name of its last row.
        Ergebnis.insert(Q.Fields(0)->AsInteger(), Teile.join(QLatin1Char(' ')));
    }
    Q.Close();
    return Ergebnis;
}

bool TDatenauskunft::Lesen(int PatientenID)
{
    // The patient's own entries of the access log belong to the answer,
    // whoever writes it.
    const Benutzer::TAuskunftLiestProtokoll Protokoll;
    // Everything is cleared before any check, so a failed read leaves nothing of the previous
    // patient. FZusammengefuehrt is not reset and is reused across reads.
    FAbschnitte.clear();
    FTermine.clear();
    FBefragungen.clear();
    FBehandlungen.clear();
    FRechnungen.clear();
    FSymptome.reset();
    FPunkte.reset();
    FKostenarten.reset();
    FKostenartnamen.clear();
    FPatientenID = PatientenID;
    FName.clear();
    // Returns false, with no sections, for a missing connection or an ID of zero or below.
    if (!FDaten || !FDaten->Connected() || PatientenID <= 0)
        return false;
    for (const TTabelle &T : Tabellen()) {
        const KeloSchema::TTableDef *Def = Tabelle(T.Name);
        if (!Def)
            continue;
        QStringList Spalten;
        for (const KeloSchema::TColumnDef &Column : Def->columns)
            Spalten << QStringLiteral("%1.%2").arg(T.Name, Column.name);
        const QString Key = Schluessel(*Def);
        TADOQuery Q(FDaten);
        // Names from the schema only; the patient is a bound parameter.
        Q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                     .arg(Spalten.join(QStringLiteral(", ")), T.Name, Bedingung(T.Name),
                          Key.isEmpty() ? Spalten.first() : QStringLiteral("%1.%2").arg(T.Name, Key)));
        // The clause repeats :PatientenID once per subquery, so every parameter receives the ID.
        for (int I = 0; I < Q.Parameters().Count(); ++I)
            Q.Parameters()[I].SetValue(PatientenID);
        Q.Open();
        std::vector<TRoh> Zeilen;
        for (Q.First(); !Q.Eof(); Q.Next()) {
            TRoh Zeile;
            for (int I = 0; I < int(Def->columns.size()); ++I)
                Zeile.Werte.insert(Def->columns.at(I).name, FeldWert(Q.Fields(I)));
            Zeilen.push_back(std::move(Zeile));
        }
        Q.Close();
        TAbschnitt Abschnitt;
        Abschnitt.Tabelle = T.Name;
        Abschnitt.Titel = T.Titel;
        // Each table is prepared before the next one is read, so its maps (FTermine and the
        // others) are filled for the tables that follow.
        Aufbereiten(T.Name, Zeilen, Abschnitt);
        if (T.Name == QLatin1String("Patienten")) {
            // No patient row means the ID is unknown. Since Patienten is read first, the read then
            // fails with no sections.
            if (Zeilen.empty())
                return false;
            // FName feeds the JSON header, the PDF and the file name.
            FName = JoinNames(Zeilen.front()["Nachname"].toString(), Zeilen.front()["Vorname"].toString());
        }
        FAbschnitte.push_back(std::move(Abschnitt));
    }
    return true;
}

void TDatenauskunft::Aufbereiten(const QString &Tabelle, const std::vector<TRoh> &Zeilen, TAbschnitt &Abschnitt)
{
    // Adds a field unless it is empty: the PDF lists what is stored, the
    // JSON writes every field (null when empty) so that its shape is fixed.
    auto Feld = [](TDatensatz &Satz, const QString &Spalte, const QString &Titel, const QString &Text,
                   const QJsonValue &Json) { Satz.Felder.push_back({Spalte, Titel, Text, Json}); };
    // Textfeld, Datumsfeld, Geldfeld and Zahlfeld always add the field. An empty value gives empty
    // text and a null JSON value, so Bericht leaves it out while the JSON keeps the key.
    auto Textfeld = [&](TDatensatz &Satz, const TRoh &Zeile, const char *Spalte, const QString &Titel) {
        const QVariant W = Zeile[Spalte];
        Feld(Satz, QString::fromLatin1(Spalte), Titel, Leer(W) ? QString() : W.toString(),
             Leer(W) ? QJsonValue() : QJsonValue(W.toString()));
    };
    auto Datumsfeld = [&](TDatensatz &Satz, const TRoh &Zeile, const char *Spalte, const QString &Titel) {
        Feld(Satz, QString::fromLatin1(Spalte), Titel, Datum(Zeile[Spalte]), JsonDatum(Zeile[Spalte]));
    };
    // The text follows the currency format, while the JSON value is the plain number.
    auto Geldfeld = [&](TDatensatz &Satz, const TRoh &Zeile, const char *Spalte, const QString &Titel) {
        const QVariant W = Zeile[Spalte];
        Feld(Satz, QString::fromLatin1(Spalte), Titel, Geld(W), Leer(W) ? QJsonValue() : QJsonValue(W.toDouble()));
    };
    auto Zahlfeld = [&](TDatensatz &Satz, const TRoh &Zeile, const char *Spalte, const QString &Titel) {
        const QVariant W = Zeile[Spalte];
        Feld(Satz, QString::fromLatin1(Spalte), Titel, Zahl(W), Leer(W) ? QJsonValue() : QJsonValue(W.toDouble()));
    };
    // A reference to another record of the export, by its key and its name.
    auto Verweis = [&](TDatensatz &Satz, const QString &Spalte, const QString &Titel, const QHash<int, QString> &Namen,
                       const QVariant &ID) {
        // A missing or non-positive ID adds no field at all, so the JSON record then lacks that
        // key.
        if (Leer(ID) || ID.toInt() <= 0)
            return;
        // An ID the map lacks is named from the caption, for example "Rubrik Nr. 7".
        QString Name = Namen.value(ID.toInt());
        // A category the language database no longer holds is still the patient's data.
        if (Name.isEmpty())
            Name = QStringLiteral("%1 Nr. %2").arg(Titel).arg(ID.toInt());
        // In JSON a reference is an object with "ID" and "Text".
        QJsonObject Json{{QStringLiteral("ID"), ID.toInt()}, {QStringLiteral("Text"), Name}};
        Feld(Satz, Spalte, Titel, Name, Json);
    };
    auto Termin = [](const TRoh &Zeile) {
        return Terminzeitraum(Zeile["BeginnDatum"].toDateTime().date(), Zeile["BeginnUhrzeit"].toDateTime().time(),
                              Zeile["EndDatum"].toDateTime().date(), Zeile["EndUhrzeit"].toDateTime().time());
    };
    // The patient window's components are named with this prefix in the language database, for
    // example "fmPatientendaten\Vorname".
    const QString P = QStringLiteral("fmPatientendaten\\");
    QHash<int, QString> Rubriken;
    // Category names are loaded only for the two tables that use them, and only when those tables
    // have rows.
    if (!Zeilen.empty() && Tabelle == QLatin1String("Befragungsbefunde"))
        Rubriken = Namen(QStringLiteral("SELECT Befunde.RubrikID, Befunde.Rubrik FROM Befunde"));
    else if (!Zeilen.empty() && Tabelle == QLatin1String("Behandlungsinformationen"))
        Rubriken = Namen(QStringLiteral("SELECT Informationen.RubrikID, Informationen.Rubrik FROM Informationen"));

    for (const TRoh &Zeile : Zeilen) {
        TDatensatz Satz;
        if (Tabelle == QLatin1String("Patienten")) {
            Satz.ID = Zeile["PatientenID"].toInt();
            Satz.Titel = JoinNames(Zeile["Nachname"].toString(), Zeile["Vorname"].toString());
            const QVariant G = Zeile["Geschlecht"];
            // Bezeichnung with an empty component always returns the default, so this caption is
            // always "Geschlecht". A stored 1 reads "weiblich"; any other value reads "männlich".
            Feld(Satz, QStringLiteral("Geschlecht"), Bezeichnung(QString(), QStringLiteral("Geschlecht")),
                 Leer(G) ? QString() : (G.toInt() == 1 ? QStringLiteral("weiblich") : QStringLiteral("männlich")),
                 Leer(G) ? QJsonValue() : QJsonValue(G.toInt() == 1 ? QStringLiteral("weiblich") : QStringLiteral("männlich")));
            // Control is the component that supplies the caption, which can differ from the
            // column, for example emailAdresse and email.
            struct TSpalte { const char *Spalte; const char *Control; const char *Titel; int Art; };  // Art 1 date, 2 number
            static constexpr TSpalte Spalten[] = {
                {"Anrede", "Anrede", "Anrede", 0}, {"Vorname", "Vorname", "Vorname", 0},
                {"Zweitname", "Zweitname", "Zweitname", 0}, {"Nachname", "Nachname", "Nachname", 0},
                {"Geburtsdatum", "Geburtsdatum", "Geburtsdatum", 1}, {"Strasse", "Strasse", "Straße", 0},
                {"Postleitzahl", "Postleitzahl", "Postleitzahl", 0}, {"Wohnort", "Wohnort", "Wohnort", 0},
                {"Adresszusatz", "Adresszusatz", "Adresszusatz", 0}, {"Bundesland", "Bundesland", "Bundesland", 0},
                {"Land", "Land", "Land", 0}, {"TelefonPrivat", "TelefonPrivat", "Telefon privat", 0},
                {"TelefonGeschaeftlich", "TelefonGeschaeftlich", "Telefon geschäftlich", 0},
                {"TelefonMobil", "TelefonMobil", "Telefon mobil", 0}, {"TelefaxPrivat", "TelefaxPrivat", "Telefax privat", 0},
                {"TelefaxGeschaeftlich", "TelefaxGeschaeftlich", "Telefax geschäftlich", 0},
                {"emailAdresse", "email", "E-Mail", 0}, {"Briefanrede", "Briefanrede", "Briefanrede", 0},
                {"Krankenkasse", "Krankenkasse", "Krankenkasse", 0},
                {"KrankenkasseVersGruppe", "Versicherungsgruppe", "Versicherungsgruppe", 0},
                {"KrankenkasseVersNr", "Versicherungsnummer", "Versicherungsnummer", 0},
                {"KrankenkasseTextfeld1", "KrankenkasseTextfeld1", "Krankenkasse, Textfeld 1", 0},
                {"KrankenkasseTextfeld2", "KrankenkasseTextfeld2", "Krankenkasse, Textfeld 2", 0},
                {"KrankenkasseNotizen", "KrankenkasseNotizen", "Krankenkasse, Notizen", 0},
                {"Abrechnungsfaktor", "Abrechnungsfaktor", "Abrechnungsfaktor", 2},
                {"SonstigesTextfeld1", "SonstigesTextfeld1", "Sonstiges, Textfeld 1", 0},
                {"SonstigesTextfeld2", "SonstigesTextfeld2", "Sonstiges, Textfeld 2", 0},
                {"SonstigesTextfeld3", "SonstigesTextfeld3", "Sonstiges, Textfeld 3", 0},
                {"SonstigesTextfeld4", "SonstigesTextfeld4", "Sonstiges, Textfeld 4", 0},
                {"SonstigesNotizen", "SonstigesNotizen", "Sonstiges, Notizen", 0},
            };
            for (const TSpalte &S : Spalten) {
                const QString Titel = Bezeichnung(P + QString::fromLatin1(S.Control), QString::fromUtf8(S.Titel));
                if (S.Art == 1)
                    Datumsfeld(Satz, Zeile, S.Spalte, Titel);
                else if (S.Art == 2)
                    Zahlfeld(Satz, Zeile, S.Spalte, Titel);
                else
                    Textfeld(Satz, Zeile, S.Spalte, Titel);
            }
        } else if (Tabelle == QLatin1String("Patientenauswahlen")) {
            // No ID is set for a selection row, so its JSON record carries no "ID".
            Satz.Titel = QStringLiteral("Auswahl %1").arg(Zeile["Auswahl"].toInt());
            Feld(Satz, QStringLiteral("Auswahl"), QStringLiteral("Patientenauswahl"),
                 QString::number(Zeile["Auswahl"].toInt()), Zeile["Auswahl"].toInt());
        } else if (Tabelle == QLatin1String("Einzeltermine")) {
            Satz.ID = Zeile["EinzelterminID"].toInt();
            Satz.Titel = Termin(Zeile);
            // Later tables look appointments up by this ID to title their records and references.
            FTermine.insert(Satz.ID, Satz.Titel);
            // The JSON gives begin and end as ISO date, "T", then HH:mm.
            Feld(Satz, QStringLiteral("Termin"), QStringLiteral("Termin"), Satz.Titel,
                 QJsonObject{{QStringLiteral("Beginn"), Zeile["BeginnDatum"].toDateTime().date().toString(Qt::ISODate)
                                                             + QLatin1Char('T')
                                                             + Zeile["BeginnUhrzeit"].toDateTime().time().toString(
                                                                 QStringLiteral("HH:mm"))},
                             {QStringLiteral("Ende"), Zeile["EndDatum"].toDateTime().date().toString(Qt::ISODate)
                                                          + QLatin1Char('T')
                                                          + Zeile["EndUhrzeit"].toDateTime().time().toString(
                                                              QStringLiteral("HH:mm"))},
                             {QStringLiteral("Text"), Satz.Titel}});
            const QString Art = Terminart(Zeile["Flag"].toInt());
            Feld(Satz, QStringLiteral("Art"), QStringLiteral("Art"), Art, Art.isEmpty() ? QJsonValue() : QJsonValue(Art));
            Textfeld(Satz, Zeile, "Notiz", QStringLiteral("Notiz"));
        } else if (Tabelle == QLatin1String("Befragungen")) {
            Satz.ID = Zeile["BefragungsID"].toInt();
            const QString Beschreibung = Zeile["Beschreibung"].toString().trimmed();
            // Wann is empty when the appointment is not among the patient's appointments read
            // above.
            const QString Wann = FTermine.value(Zeile["EinzelterminID"].toInt());
            Satz.Titel = JoinNames(Wann, Beschreibung, QStringLiteral(": "));
            FBefragungen.insert(Satz.ID, Satz.Titel);
            Verweis(Satz, QStringLiteral("Termin"), QStringLiteral("Diagnosetermin"), FTermine, Zeile["EinzelterminID"]);
            Textfeld(Satz, Zeile, "Beschreibung", QStringLiteral("Befragung"));
            // The one reader of stored ID lists (UTF-16 LE, U+000D between,
            // U+0000 at the end; text in older files).
            if (!FZusammengefuehrt)
                FZusammengefuehrt = std::make_unique<TMergedSymptoms>(TMergedSymptoms::Load(FDaten));
            // The merge table is loaded at the first questionnaire and, unlike the other lookups,
            // kept for later reads of this object.
            const std::vector<int> IDs = FZusammengefuehrt->Resolve(ParseCatalogIDList(Zeile["SymptomIDList"]));
            // Symptom names are loaded once per read, and only when some questionnaire actually
            // lists symptoms.
            if (!IDs.empty()) {
                if (!FSymptome)
                    FSymptome = std::make_unique<QHash<int, QString>>(
                        Namen(QStringLiteral("SELECT Symptomgliederungsangaben.SymptomgliederungsID, "
                                             "Symptomgliederungsangaben.Text FROM Symptomgliederungsangaben")));
            }
            QStringList Texte;
            QJsonArray Json;
            for (const int ID : IDs) {
                // A symptom the catalog no longer knows is still the patient's
                // data, named as the findings window names it.
                const QString Name = FSymptome && FSymptome->contains(ID) ? FSymptome->value(ID)
                                                                          : UnbekannterEintragText(ID);
                Texte << Name;
                Json.append(QJsonObject{{QStringLiteral("ID"), ID}, {QStringLiteral("Text"), Name}});
            }
            // The text joins the names with "; " and the JSON lists ID/Text objects. With no
            // symptoms the text is empty and the array is empty.
            Feld(Satz, QStringLiteral("Symptome"), QStringLiteral("Symptome"), Texte.join(QStringLiteral("; ")), Json);
        } else if (Tabelle == QLatin1String("Befragungsbefunde")) {
            // A finding takes its questionnaire's title, so the Befragung reference repeats it and
            // Bericht omits that reference.
            Satz.Titel = FBefragungen.value(Zeile["BefragungsID"].toInt());
            Verweis(Satz, QStringLiteral("Befragung"), QStringLiteral("Befragung"), FBefragungen, Zeile["BefragungsID"]);
            Verweis(Satz, QStringLiteral("Rubrik"), QStringLiteral("Rubrik"), Rubriken, Zeile["RubrikID"]);
            Textfeld(Satz, Zeile, "Befund", QStringLiteral("Befund"));
        } else if (Tabelle == QLatin1String("Behandlungen")) {
            Satz.ID = Zeile["BehandlungsID"].toInt();
            const QString Wann = FTermine.value(Zeile["EinzelterminID"].toInt());
            Satz.Titel = JoinNames(Wann, Zeile["Beschreibung"].toString().trimmed(), QStringLiteral(": "));
            FBehandlungen.insert(Satz.ID, Satz.Titel);
            Verweis(Satz, QStringLiteral("Termin"), QStringLiteral("Therapietermin"), FTermine, Zeile["EinzelterminID"]);
            Textfeld(Satz, Zeile, "Beschreibung", QStringLiteral("Therapie"));
        } else if (Tabelle == QLatin1String("Behandlungsinformationen")) {
            Satz.Titel = FBehandlungen.value(Zeile["BehandlungsID"].toInt());
            Verweis(Satz, QStringLiteral("Behandlung"), QStringLiteral("Therapie"), FBehandlungen, Zeile["BehandlungsID"]);
            Verweis(Satz, QStringLiteral("Rubrik"), QStringLiteral("Rubrik"), Rubriken, Zeile["RubrikID"]);
            Textfeld(Satz, Zeile, "Information", QStringLiteral("Information"));
        } else if (Tabelle == QLatin1String("Behandlungspunkte")) {
            // Point names are loaded at the first point of each read, since Lesen resets FPunkte.
            if (!FPunkte)
                FPunkte = std::make_unique<QHash<int, QString>>(
                    Namen(QStringLiteral("SELECT Akupunkturpunktangaben.PunktID, Akupunkturpunktangaben.Kodierung, "
                                         "Akupunkturpunktangaben.Name FROM Akupunkturpunktangaben")));
            Satz.Titel = FBehandlungen.value(Zeile["BehandlungsID"].toInt());
            Verweis(Satz, QStringLiteral("Behandlung"), QStringLiteral("Therapie"), FBehandlungen, Zeile["BehandlungsID"]);
            const int PunktID = Zeile["PunktID"].toInt();
            // Named as the therapy window names a point its catalog lost.
            const QString Punkt = FPunkte->contains(PunktID) ? FPunkte->value(PunktID) : UnbekannterEintragText(PunktID);
            Feld(Satz, QStringLiteral("Punkt"), QStringLiteral("Akupunkturpunkt"), Punkt,
                 QJsonObject{{QStringLiteral("ID"), PunktID}, {QStringLiteral("Text"), Punkt}});
            const int Status = Zeile["Status"].toInt();
            // Outside 1 to 3 the JSON status is null while the text still reads "Neutral".
            Feld(Satz, QStringLiteral("Nadeltechnik"), QStringLiteral("Nadeltechnik"), Nadeltechnik(Status),
                 QJsonObject{{QStringLiteral("Status"), Status >= 1 && Status <= 3 ? QJsonValue(Status) : QJsonValue()},
                             {QStringLiteral("Text"), Nadeltechnik(Status)}});
        } else if (Tabelle == QLatin1String("Rechnungen")) {
            Satz.ID = Zeile["RechnungsID"].toInt();
            Satz.Titel = QStringLiteral("Rechnung %1").arg(Zeile["Rechnungsnummer"].toString());
            // Only the number is kept, so an item's invoice reference shows the number rather than
            // "Rechnung …".
            FRechnungen.insert(Satz.ID, Zeile["Rechnungsnummer"].toString());
            Textfeld(Satz, Zeile, "Rechnungsnummer", QStringLiteral("Rechnungs-Nr."));
            Datumsfeld(Satz, Zeile, "Rechnungsdatum", QStringLiteral("Rechnungsdatum"));
            Geldfeld(Satz, Zeile, "Betrag", QStringLiteral("Nettobetrag"));
            Geldfeld(Satz, Zeile, "MwSt", QStringLiteral("MwSt."));
            // What the patient is asked to pay, as the invoice window adds it up:
            // net and VAT each in whole cents.
            const QVariant Netto = Zeile["Betrag"], Steuer = Zeile["MwSt"];
            // The gross amount is empty only when both parts are; a single empty part counts as 0.
            // For example, net 84.03 and VAT 15.97 become 8403 + 1597 = 10000 cents, so 100.00,
            // without the drift of adding the doubles.
            const QVariant Brutto = Leer(Netto) && Leer(Steuer)
                                        ? QVariant()
                                        : QVariant(Cent::ToAmount(Cent::FromAmount(Netto.toDouble()) +
                                                                  Cent::FromAmount(Steuer.toDouble())));
            Feld(Satz, QStringLiteral("Rechnungsbetrag"), QStringLiteral("Rechnungsbetrag"), Geld(Brutto),
                 Leer(Brutto) ? QJsonValue() : QJsonValue(Brutto.toDouble()));
            Geldfeld(Satz, Zeile, "Anzahlung", QStringLiteral("Anzahlung"));
            Datumsfeld(Satz, Zeile, "Druckdatum", QStringLiteral("Gedruckt am"));
            Datumsfeld(Satz, Zeile, "Zahlungsdatum", QStringLiteral("Bezahlt am"));
            Textfeld(Satz, Zeile, "Zahlungsart", QStringLiteral("Zahlungsart"));
            Datumsfeld(Satz, Zeile, "DatumErsteMahnung", QStringLiteral("1. Mahnung"));
            Datumsfeld(Satz, Zeile, "DatumZweiteMahnung", QStringLiteral("2. Mahnung"));
            Datumsfeld(Satz, Zeile, "DatumDritteMahnung", QStringLiteral("3. Mahnung"));
            Textfeld(Satz, Zeile, "Notiz", QStringLiteral("Notiz"));
        } else if (Tabelle == QLatin1String("Rechnungspositionen")) {
            // Lesen resets FKostenarten, so the cost types are read once per read, at the first
            // invoice item.
            if (!FKostenarten)
                LeseKostenarten();
            Satz.ID = Zeile["PositionsID"].toInt();
            // An unknown cost type yields a default TKostenart, whose empty captions fall back to
            // "Verweis", "Beschreibung" and "Faktor" below.
            const TKostenart Art = FKostenarten->value(Zeile["KostenartengliederungsID"].toInt());
            Satz.Titel = JoinNames(Datum(Zeile["Datum"]), Zeile["Beschreibung"].toString().trimmed(), QStringLiteral(": "));
            Verweis(Satz, QStringLiteral("Kostenart"), QStringLiteral("Kostenart"), FKostenartnamen,
                    Zeile["KostenartengliederungsID"]);
            Datumsfeld(Satz, Zeile, "Datum", QStringLiteral("Datum"));
            Textfeld(Satz, Zeile, "Verweis", Art.Verweis.isEmpty() ? QStringLiteral("Verweis") : Art.Verweis);
            Textfeld(Satz, Zeile, "Beschreibung", Art.Beschreibung.isEmpty() ? QStringLiteral("Beschreibung") : Art.Beschreibung);
            Zahlfeld(Satz, Zeile, "Faktor", Art.Faktor.isEmpty() ? QStringLiteral("Faktor") : Art.Faktor);
            Textfeld(Satz, Zeile, "Einheit", QStringLiteral("Einheit"));
            Geldfeld(Satz, Zeile, "Betrag", QStringLiteral("Einzel"));
            const QVariant MwSt = Zeile["MwSt"];
            // The VAT rate is shown with one decimal and " %", while the JSON keeps the bare rate.
            Feld(Satz, QStringLiteral("MwSt"), QStringLiteral("MwSt."),
                 Leer(MwSt) ? QString() : KeloCurrency::FormatNumber(QStringLiteral("#,##0.0"), MwSt.toDouble()) + QStringLiteral(" %"),
                 Leer(MwSt) ? QJsonValue() : QJsonValue(MwSt.toDouble()));
            const QVariant Betrag = Zeile["Betrag"];
            // The total is factor times single price, and an empty factor counts as 0. For
            // example, Faktor 2 and Betrag 12.50 give 25.00.
            const QVariant Gesamt = Leer(Betrag) ? QVariant() : QVariant(Zeile["Faktor"].toDouble() * Betrag.toDouble());
            Feld(Satz, QStringLiteral("Gesamtbetrag"), QStringLiteral("Gesamt"), Geld(Gesamt),
                 Leer(Gesamt) ? QJsonValue() : QJsonValue(Gesamt.toDouble()));
            Verweis(Satz, QStringLiteral("Rechnung"), QStringLiteral("Rechnung"), FRechnungen, Zeile["RechnungsID"]);
            Verweis(Satz, QStringLiteral("Befragung"), QStringLiteral("Für die Befragung"), FBefragungen, Zeile["BefragungsID"]);
            Verweis(Satz, QStringLiteral("Behandlung"), QStringLiteral("Für die Therapie"), FBehandlungen, Zeile["BehandlungsID"]);
            Verweis(Satz, QStringLiteral("Termin"), QStringLiteral("Für den Termin"), FTermine, Zeile["EinzelterminID"]);
        } else if (Tabelle == QLatin1String("Zugriffsprotokoll")) {
            Satz.ID = Zeile["ProtokollID"].toInt();
            const QDateTime Zeitpunkt = Zeile["Zeitpunkt"].toDateTime();
            // The text uses the short date and time; the JSON uses the ISO date-time.
            const QString Wann = Leer(Zeile["Zeitpunkt"]) ? QString() : KeloDateTime::formatShortDateTime(Zeitpunkt);
            Satz.Titel = JoinNames(Wann, Zeile["Aktion"].toString().trimmed(), QStringLiteral(": "));
            Feld(Satz, QStringLiteral("Zeitpunkt"), QStringLiteral("Zeitpunkt"), Wann,
                 Leer(Zeile["Zeitpunkt"]) ? QJsonValue() : QJsonValue(Zeitpunkt.toString(Qt::ISODate)));
            Textfeld(Satz, Zeile, "Benutzer", QStringLiteral("Benutzer"));
            Textfeld(Satz, Zeile, "Aktion", QStringLiteral("Zugriff"));
            Textfeld(Satz, Zeile, "Angabe", QStringLiteral("Angabe"));
        }
        Abschnitt.Datensaetze.push_back(std::move(Satz));
    }
}

void TDatenauskunft::LeseKostenarten()
{
    // emplace comes first so FKostenarten exists even when the language database is unreachable,
    // because Aufbereiten dereferences it right after this call.
    FKostenarten.emplace();
    FKostenartnamen = Namen(QStringLiteral("SELECT Kostenartengliederung.KostenartengliederungsID, Kostenartengliederung.Text "
                                           "FROM Kostenartengliederung"));
    if (!FSprache || !FSprache->Connected())
        return;
    // The item grid's column captions come from the category of the cost type.
    TADOQuery Q(FSprache);
    Q.SetSQL(QStringLiteral("SELECT Kostenartengliederung.KostenartengliederungsID, Kostenartenkategorien.Verweisbezeichner, "
                            "Kostenartenkategorien.Beschreibungsbezeichner, Kostenartenkategorien.Faktorbezeichner "
                            "FROM Kostenartengliederung INNER JOIN Kostenartenkategorien "
                            "ON Kostenartengliederung.KategorieID = Kostenartenkategorien.KategorieID"));
    try {
        Q.Open();
    } catch (const std::exception &) {
        return;
    }
    // Each cost type maps to the captions its category gives the Verweis, Beschreibung and Faktor
    // columns.
    for (Q.First(); !Q.Eof(); Q.Next())
        FKostenarten->insert(Q.Fields(0)->AsInteger(),
                             {Q.Fields(1)->AsString().trimmed(), Q.Fields(2)->AsString().trimmed(),
                              Q.Fields(3)->AsString().trimmed()});
    Q.Close();
}

QJsonDocument TDatenauskunft::Json() const
{
    QJsonObject Tabellen;
    QJsonObject Bezeichnungen;
    for (const TAbschnitt &A : FAbschnitte) {
        QJsonArray Zeilen;
        // A column whose caption depends on the record (the item grid names
        // code, description and quantity after the cost type's category)
        // lists every caption its records have.
        QHash<QString, QStringList> Titel;
        QStringList Spalten;
        for (const TDatensatz &Satz : A.Datensaetze) {
            QJsonObject Objekt;
            // Records without a key of their own get no "ID" member.
            if (Satz.ID > 0)
                Objekt.insert(QStringLiteral("ID"), Satz.ID);
            for (const TFeld &F : Satz.Felder) {
                // Every field goes in under its column name, nulls included, so the records of a
                // section share their keys apart from references that Verweis skipped.
                Objekt.insert(F.Spalte, F.Json);
                if (!Titel.contains(F.Spalte))
                    Spalten << F.Spalte;
                // Captions are collected per column in first-seen order without repeats, so two
                // cost categories naming the same column differently give "A / B" in Feldtitel.
                QStringList &Namen = Titel[F.Spalte];
                if (!Namen.contains(F.Titel))
                    Namen << F.Titel;
            }
            Zeilen.append(Objekt);
        }
        QJsonObject Feldtitel;
        for (const QString &Spalte : Spalten)
            Feldtitel.insert(Spalte, Titel.value(Spalte).join(QStringLiteral(" / ")));
        Tabellen.insert(A.Tabelle, Zeilen);
        Bezeichnungen.insert(A.Tabelle, QJsonObject{{QStringLiteral("Titel"), A.Titel}, {QStringLiteral("Felder"), Feldtitel}});
    }
    QJsonObject Kopf;
    // The header holds the legal basis, the patient's ID and name as read, and the issue date in
    // ISO form.
    Kopf.insert(QStringLiteral("Rechtsgrundlage"), QStringLiteral("Art. 15 DSGVO"));
    Kopf.insert(QStringLiteral("PatientenID"), FPatientenID);
    Kopf.insert(QStringLiteral("Patient"), FName);
    Kopf.insert(QStringLiteral("Erstellt"), FStichtag.toString(Qt::ISODate));
    QJsonObject Wurzel;
    Wurzel.insert(QStringLiteral("Datenauskunft"), Kopf);
    Wurzel.insert(QStringLiteral("Bezeichnungen"), Bezeichnungen);
    Wurzel.insert(QStringLiteral("Tabellen"), Tabellen);
    return QJsonDocument(Wurzel);
}

void TDatenauskunft::SetBriefkopf(const TBriefkopf &Kopf)
{
    // Once a letterhead is set here, Bericht uses it and no longer reads the options.
    FBriefkopf = Kopf;
    FBriefkopfGesetzt = true;
}

TReportDocument TDatenauskunft::Bericht() const
{
    TBriefkopf Briefkopf = FBriefkopf;
    if (!FBriefkopfGesetzt)
        if (TdmKeloOptions *Optionen = dmKeloOptions()) {
            Optionen->ReadOption(Briefkopf.Bild, QStringLiteral("Briefkopf"));
            Briefkopf.Kurzabsender = Optionen->Option(QStringLiteral("Kurzabsender"), QString()).toString();
            Optionen->ReadOption(Briefkopf.Absender, QStringLiteral("Absender"));
        }
    const QString Ausgestellt = KeloDateTime::formatShortDate(FStichtag);

    TReportProject Projekt;
    TReportLayout &Layout = Projekt.addLayout(QStringLiteral("Datenauskunft"));
    TReportPageStyle &Seite = Layout.ownPageStyle();
    Seite.Margins = QMarginsF(20.0, 12.0, 15.0, 10.0);

    // The first page carries the letterhead, the later ones say whose data
    // they hold and from when.
    TReportBand Erste(QStringLiteral("Briefkopf"), Briefkopf.Bild.isNull() ? 8.0 : 30.0);
    if (!Briefkopf.Bild.isNull())
        Erste.add(TReportElement::image(QRectF(0, 0, 175, 25), TReportImageSource::fixed(Briefkopf.Bild)));
    Erste.add(TReportElement::text(QRectF(0, Briefkopf.Bild.isNull() ? 0 : 25.5, 175, 4),
                                   TReportValue::text(Briefkopf.Kurzabsender), TReportFont::sized(7)));
    Seite.FirstPageHeader = Erste;
    TReportBand Kopf(QStringLiteral("Kopf"), 9.0);
    Kopf.add(TReportElement::text(QRectF(0, 0, 120, 4),
                                  TReportValue::text(QStringLiteral("Datenauskunft für %1").arg(FName)),
                                  TReportFont::sized(8)));
    Kopf.add(TReportElement::text(QRectF(120, 0, 55, 4), TReportValue::text(QStringLiteral("Ausgestellt am ") + Ausgestellt),
                                  TReportFont::sized(8), Qt::AlignRight));
    Kopf.add(TReportElement::line(QPointF(0, 5.5), QPointF(175, 5.5), 0.2));
    Seite.Header = Kopf;
    TReportBand Fuss(QStringLiteral("Fuss"), 8.0);
    Fuss.add(TReportElement::line(QPointF(0, 1), QPointF(175, 1), 0.2));
    Fuss.add(TReportElement::text(QRectF(0, 2.5, 120, 4), TReportValue::text(Briefkopf.Kurzabsender), TReportFont::sized(7)));
    Fuss.add(TReportElement::text(QRectF(125, 2.5, 50, 4), TReportValue::pageNumber(), TReportFont::sized(7),
                                  Qt::AlignRight));
    Seite.Footer = Fuss;

    TReportBand Titel(QStringLiteral("Titel"), 44.0);
    Titel.add(TReportElement::memo(QRectF(110, 0, 65, 20), TReportValue::text(Briefkopf.Absender.join(QLatin1Char('\n'))),
                                   TReportFont::sized(8)));
    Titel.add(TReportElement::text(QRectF(0, 0, 105, 9), TReportValue::text(QStringLiteral("Datenauskunft")),
                                   TReportFont::bold(16)));
    Titel.add(TReportElement::text(QRectF(0, 9, 105, 5), TReportValue::text(QStringLiteral("nach Art. 15 DSGVO")),
                                   TReportFont::sized(10)));
    Titel.add(TReportElement::memo(
        QRectF(0, 22, 175, 20),
        TReportValue::text(QStringLiteral("Patient: %1\nAusgestellt am %2\n\nAlle Daten, die die Praxis zu Ihrer Person "
                                          "gespeichert hat, so wie sie im Programm der Praxis angezeigt werden.")
                               .arg(FName, Ausgestellt)),
        TReportFont::sized(10)));
    Layout.add(TReportSection::fixed(Titel));

    // The running number keeps the band and data view names of each section distinct.
    int Nummer = 0;
    for (const TAbschnitt &A : FAbschnitte) {
        ++Nummer;
        TReportBand Ueberschrift(QStringLiteral("Ueberschrift%1").arg(Nummer), 12.0);
        // The heading shows the record count, for example "Termine (3)".
        Ueberschrift.add(TReportElement::text(
            QRectF(0, 4, 175, 6), TReportValue::text(QStringLiteral("%1 (%2)").arg(A.Titel).arg(A.Datensaetze.size())),
            TReportFont::bold(12)));
        Ueberschrift.add(TReportElement::line(QPointF(0, 10.5), QPointF(175, 10.5), 0.3));
        Layout.add(TReportSection::fixed(Ueberschrift));
        if (A.Datensaetze.empty()) {
            TReportBand Leer(QStringLiteral("Leer%1").arg(Nummer), 6.0);
            Leer.add(TReportElement::text(QRectF(0, 0.5, 175, 5), TReportValue::text(QStringLiteral("Keine Einträge.")),
                                          TReportFont::sized(9)));
            Layout.add(TReportSection::fixed(Leer));
            continue;
        }
        // One row per line of the section: a record's title line, then its
        // fields as caption and value.
        auto Daten = std::make_shared<TReportTableConnection>(
            TReportColumns{{QStringLiteral("Satz"), TReportColumnType::String, 30},
                           {QStringLiteral("Feld"), TReportColumnType::String, 30},
                           {QStringLiteral("Wert"), TReportColumnType::String, 30}});
        // The patient section holds one record, whose name the title and page headers already
        // show, so it gets no title rows.
        const bool MitTitel = A.Tabelle != QLatin1String("Patienten");
        for (const TDatensatz &Satz : A.Datensaetze) {
            if (MitTitel)
                Daten->append({Satz.Titel.isEmpty() ? QStringLiteral("–") : Satz.Titel, QString(), QString()});
            // A reference that only repeats the record's title line is left out.
            for (const TFeld &F : Satz.Felder)
                if (!F.Text.isEmpty() && !(MitTitel && F.Text == Satz.Titel))
                    Daten->append({QString(), F.Titel + QLatin1Char(':'), F.Text});
        }
        const QString View = QStringLiteral("Abschnitt%1").arg(Nummer);
        Projekt.addDataView(View, Daten);
        // Every row prints all three cells. A title row fills only Satz and a field row only Feld
        // and Wert, so each line shows one or the other.
        TReportBand Zeile(QStringLiteral("Zeile%1").arg(Nummer), 5.0);
        Zeile.add(TReportElement::text(QRectF(0, 1, 175, 4), TReportValue::field(View, QStringLiteral("Satz")),
                                       TReportFont::bold(9.5)));
        Zeile.add(TReportElement::text(QRectF(4, 0.5, 48, 4), TReportValue::field(View, QStringLiteral("Feld")),
                                       TReportFont::sized(9)));
        Zeile.add(TReportElement::memo(QRectF(54, 0.5, 121, 4), TReportValue::field(View, QStringLiteral("Wert")),
                                       TReportFont::sized(9)));
        Layout.add(TReportSection::data(View, Zeile));
    }
    Projekt.selectReport(QStringLiteral("Datenauskunft"));
    std::optional<TReportDocument> Dokument = Projekt.render();
    // A render failure is raised as EReportError, which Speichern turns into a runtime_error with
    // the file's path.
    if (!Dokument)
        throw EReportError(QStringLiteral("Der Bericht der Datenauskunft konnte nicht erstellt werden."));
    return std::move(*Dokument);
}

QString TDatenauskunft::Dateiname() const
{
    QString Name = FName;
    // The comma between last and first name becomes a blank, so "Nachname, Vorname" gives
    // "Nachname Vorname".
    Name.replace(QStringLiteral(", "), QStringLiteral(" "));
    // Only what every file system accepts.
    static const QRegularExpression Verboten(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    // Backslash, slash, colon, *, ?, quote, <, >, | and control characters each become "_".
    Name.replace(Verboten, QStringLiteral("_"));
    Name = Name.simplified();
    // A name that ends up blank is replaced by the patient's ID, for example "Patient 42".
    if (Name.isEmpty())
        Name = QStringLiteral("Patient %1").arg(FPatientenID);
    // Both files use this stem and differ only in their extension, for example "Datenauskunft
    // Nachname Vorname" followed by the ISO issue date.
    return QStringLiteral("Datenauskunft %1 %2").arg(Name, FStichtag.toString(Qt::ISODate));
}

QStringList TDatenauskunft::Speichern(const QString &Ordner) const
{
    const QDir Dir(Ordner);
    // A missing folder throws before any file is written.
    if (Ordner.isEmpty() || !Dir.exists())
        throw std::runtime_error(
            QStringLiteral("Der Ordner „%1“ existiert nicht.").arg(QDir::toNativeSeparators(Ordner)).toStdString());
    const QString Pdf = Dir.filePath(Dateiname() + QStringLiteral(".pdf"));
    const QString JsonDatei = Dir.filePath(Dateiname() + QStringLiteral(".json"));
    try {
        // The PDF is written first, so if the JSON then fails, the PDF stays in the folder.
        TReportPdfExport::save(Bericht(), Pdf);
    } catch (const EReportError &Fehler) {
        throw std::runtime_error(QStringLiteral("Die PDF-Datei „%1“ konnte nicht geschrieben werden: %2")
                                     .arg(QDir::toNativeSeparators(Pdf), Fehler.message())
                                     .toStdString());
    }
    QSaveFile Datei(JsonDatei);
    // QSaveFile replaces the JSON file only on commit, so a failed write leaves an older file of
    // that name as it was.
    if (!Datei.open(QIODevice::WriteOnly) || Datei.write(Json().toJson(QJsonDocument::Indented)) < 0 ||
        !Datei.commit())
        throw std::runtime_error(QStringLiteral("Die JSON-Datei „%1“ konnte nicht geschrieben werden: %2")
                                     .arg(QDir::toNativeSeparators(JsonDatei), Datei.errorString())
                                     .toStdString());
    // The paths are returned in the order PDF, then JSON.
    return {Pdf, JsonDatei};
}
