/*
 * Checks the SQLite files of a data folder for four kinds of damage: failed integrity checks,
 * orphaned references, invoice sums that do not match their items, and items that moved between
 * invoices. Each finding becomes a TInvariantViolation with a Rule, a Key that is the same for the
 * same damage, and a report Text. Check opens KeloData.db read-only as "main", attaches the
 * picture file and each language file, and runs every helper on that one connection. Begin records
 * which invoice each item is on and takes a baseline check. NewViolations runs Check again with
 * that item map and drops every finding whose Key was already in the baseline, so Begin must come
 * first.
 */
#include "tools/monkey/PracticeInvariants.h"

#include "billing/rules/Rechnungsbuchung.h"
#include "billing/rules/Rechnungssummen.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/Field.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QVariant>

namespace {

using TRow = QVariantList;

// Runs the statement in the SQLite dialect and copies every row into memory as field values in
// column order, so callers can loop over the result after the query object is gone. A statement
// that returns no rows gives an empty vector.
std::vector<TRow> Rows(TADOConnection &Connection, const QString &Sql)
{
    TADOQuery Query(&Connection);
    Query.SetSQL(Sql, TSqlDialect::SQLite);
    Query.Open();
    std::vector<TRow> Result;
    for (; !Query.Eof(); Query.Next()) {
        TRow Row;
        for (int i = 0; i < Query.FieldCount(); ++i)
            Row << Query.Fields(i)->Value();
        Result.push_back(Row);
    }
    return Result;
}

// Identifiers come from the reference table of this file, never from outside.
QString Quoted(const QString &Name)
{
    // Applies SQLite identifier quoting: the name goes in double quotes and each quote inside it
    // is doubled, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(Name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Builds a schema-qualified name such as "main"."Patienten", so one query text serves the data
// file and any attached file.
QString Table(const QString &Alias, const char *Name)
{
    return Quoted(Alias) + QLatin1Char('.') + Quoted(QString::fromLatin1(Name));
}

// Counts entries of type table with this name in the schema's sqlite_schema. The result is true
// only when the count is above zero. CheckOrphans uses it to skip relations whose table a file
// does not have, so no query runs against a missing table.
bool HasTable(TADOConnection &Connection, const QString &Alias, const char *Name)
{
    TADOQuery Query(&Connection);
    Query.SetSQL(QStringLiteral("SELECT count(*) FROM %1.sqlite_schema WHERE type='table' AND name=:Name").arg(Quoted(Alias)),
                 TSqlDialect::SQLite);
    Query.ParamByName("Name").SetValue(QString::fromLatin1(Name));
    Query.Open();
    return !Query.Eof() && Query.Fields(0)->AsInteger() > 0;
}

// Finds every KeloLng.db at any depth below the folder. Sorting makes the first language file the
// same in every check. That file's pass carries the relations without a language file and an empty
// name in its keys, so a different order would change keys between Begin and NewViolations.
QStringList LanguageFiles(const QString &DataFolder)
{
    QStringList Files;
    QDirIterator It(DataFolder, {QStringLiteral("KeloLng.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext())
        Files << It.next();
    Files.sort();
    return Files;
}

// The data file and the picture file sit directly in the folder, unlike the language files found
// below it.
QString DataFile(const QString &DataFolder) { return QDir(DataFolder).filePath(QStringLiteral("KeloData.db")); }
QString PictureFile(const QString &DataFolder) { return QDir(DataFolder).filePath(QStringLiteral("KeloPicture.db")); }

// integrity_check answers with a single "ok" row for a sound file and with one row per problem
// otherwise. Each row that is not "ok" becomes a violation. Its key holds only the file name and
// the message, so the same problem gives the same key in each check.
void CheckIntegrity(TADOConnection &Connection, const QString &Alias, const QString &File,
                    std::vector<TInvariantViolation> &Found)
{
    for (const TRow &Row : Rows(Connection, QStringLiteral("PRAGMA %1.integrity_check").arg(Quoted(Alias)))) {
        const QString Answer = Row.value(0).toString();
        if (Answer == QLatin1String("ok"))
            continue;
        Found.push_back({QStringLiteral("Integrit\u00E4t"), QStringLiteral("integrity|%1|%2").arg(QFileInfo(File).fileName(), Answer),
                         QStringLiteral("PRAGMA integrity_check von %1: %2").arg(File, Answer)});
    }
}

// Language and Pictures are attached schema aliases and are empty when that file is absent.
// LanguageName is empty on the first pass and is the file's path relative to the data folder on
// later passes.
void CheckOrphans(TADOConnection &Connection, const QString &Language, const QString &Pictures, const QString &LanguageName,
                  std::vector<TInvariantViolation> &Found)
{
    // Maps the file a reference lives in to its schema alias on this connection. The data file is
    // always "main". The return after the switch covers values outside the enum.
    auto AliasOf = [&](TReference::TFile File) {
        switch (File) {
        case TReference::Daten: return QStringLiteral("main");
        case TReference::Sprache: return Language;
        case TReference::Bilder: return Pictures;
        }
        return QString();
    };
    for (const TReference &Ref : TPracticeInvariants::References()) {
        // Without a language file only the relations that need none.
        const QString Child = AliasOf(Ref.ChildFile), Parent = AliasOf(Ref.ParentFile);
        if (Child.isEmpty() || Parent.isEmpty())
            continue;
        // A language relation is checked once per language file, the others once.
        if (!LanguageName.isEmpty() && Ref.ChildFile != TReference::Sprache && Ref.ParentFile != TReference::Sprache)
            continue;
        // A relation that carries an Outlives reason, such as an invoice whose patient was
        // deleted, is left unchecked by the program's own rule.
        if (Ref.Outlives)
            continue;
        // A file that lacks the child or the parent table has nothing to compare for this
        // relation.
        if (!HasTable(Connection, Child, Ref.Child) || !HasTable(Connection, Parent, Ref.Parent))
            continue;
        const QString Column = Quoted(QString::fromLatin1(Ref.Column));
        // Selects child rows whose column is neither NULL nor 0 and matches no parent key. For
        // example, a Behandlungspunkte row with PunktID 17 is reported when Akupunkturpunkte holds
        // no PunktID 17. The rowid identifies the row because TReference does not name the child's
        // own key, and ordering by it keeps the report order stable.
        const QString Sql =
            QStringLiteral("SELECT c.rowid, c.%1 FROM %2 c WHERE c.%1 IS NOT NULL AND c.%1 <> 0 AND NOT EXISTS "
                           "(SELECT 1 FROM %3 p WHERE p.%4 = c.%1) ORDER BY c.rowid")
                .arg(Column, Table(Child, Ref.Child), Table(Parent, Ref.Parent), Quoted(QString::fromLatin1(Ref.ParentColumn)));
        for (const TRow &Row : Rows(Connection, Sql)) {
            // The relation reads like Behandlungspunkte.PunktID → Akupunkturpunkte. The key adds
            // the language file's name and the rowid, so the same rowid orphaned in two language
            // files gives two keys.
            const QString Relation =
                QStringLiteral("%1.%2 \u2192 %3").arg(QLatin1String(Ref.Child), QLatin1String(Ref.Column), QLatin1String(Ref.Parent));
            Found.push_back({QStringLiteral("Verwaiste Zeile"),
                             QStringLiteral("orphan|%1|%2|%3").arg(Relation, LanguageName, Row.value(0).toString()),
                             QStringLiteral("%1 (Zeile %2%3) verweist mit %4 = %5 auf keine Zeile von %6")
                                 .arg(QLatin1String(Ref.Child), Row.value(0).toString(),
                                      LanguageName.isEmpty() ? QString() : QStringLiteral(", ") + LanguageName,
                                      QLatin1String(Ref.Column), Row.value(1).toString(), QLatin1String(Ref.Parent))});
        }
    }
}

// Groups the items by invoice, recomputes each invoice's net and VAT with Rechnungssumme, and
// compares both with the stored Betrag and MwSt in whole cents through Cent::FromAmount rather
// than as doubles.
void CheckInvoiceSums(TADOConnection &Connection, std::vector<TInvariantViolation> &Found)
{
    std::map<int, std::vector<TRechnungsposition>> Items;
    for (const TRow &Row : Rows(Connection, QStringLiteral("SELECT RechnungsID, PositionsID, KostenartengliederungsID, Faktor, "
                                                           "Betrag, MwSt FROM Rechnungspositionen WHERE RechnungsID IS NOT NULL"))) {
        TRechnungsposition Item;
        Item.RechnungsID = Row[0].toInt();
        Item.PositionsID = Row[1].toInt();
        // An empty cost type counts as 1, as the invoice window reads it.
        Item.KostenartengliederungsID = Row[2].isNull() ? 1 : Row[2].toInt();
        Item.Faktor = Row[3].toDouble();
        Item.Betrag = Row[4].toDouble();
        Item.MwSt = Row[5];
        Items[Item.RechnungsID].push_back(Item);
    }
    for (const TRow &Row : Rows(Connection, QStringLiteral("SELECT RechnungsID, Rechnungsnummer, Betrag, MwSt FROM Rechnungen "
                                                           "ORDER BY RechnungsID"))) {
        const int ID = Row[0].toInt();
        const auto It = Items.find(ID);
        // An invoice with no items is compared with a default-constructed TRechnungssumme.
        const TRechnungssumme Sum = It == Items.end() ? TRechnungssumme() : Rechnungssumme(It->second);
        // An empty sum reads as 0 wherever the program reads it.
        const bool NetOk = Cent::FromAmount(Row[2].toDouble()) == Sum.NettoCent;
        const bool VatOk = Cent::FromAmount(Row[3].toDouble()) == Sum.MwStCent;
        if (NetOk && VatOk)
            continue;
        // The key holds the invoice id and the stored amounts as text. The same wrong figures keep
        // their key across checks, while a changed stored amount yields a new key and is reported
        // as new.
        Found.push_back({QStringLiteral("Rechnungssumme"),
                         QStringLiteral("sum|%1|%2|%3").arg(ID).arg(Row[2].toString(), Row[3].toString()),
                         QStringLiteral("Rechnung %1 (\u201E%2\u201C) speichert Betrag %3 und MwSt %4, ihre %5 Positionen ergeben "
                                        "nach der Geldregel %6 und %7")
                             .arg(ID)
                             .arg(Row[1].toString(), Row[2].isNull() ? QStringLiteral("leer") : Row[2].toString(),
                                  Row[3].isNull() ? QStringLiteral("leer") : Row[3].toString())
                             .arg(It == Items.end() ? 0 : int(It->second.size()))
                             .arg(QString::number(Cent::ToAmount(Sum.NettoCent), 'f', 2),
                                  QString::number(Cent::ToAmount(Sum.MwStCent), 'f', 2))});
    }
}

// With ItemsBefore, this reports items now on a different invoice while their earlier invoice
// still exists. Without it, as in the baseline, only the cancellation copies are checked.
void CheckTwoInvoices(TADOConnection &Connection, const std::map<int, int> *ItemsBefore,
                      std::vector<TInvariantViolation> &Found)
{
    // These are the invoices that exist now. An item whose earlier invoice has been deleted may
    // stand on another invoice without a report.
    QSet<int> Invoices;
    for (const TRow &Row : Rows(Connection, QStringLiteral("SELECT RechnungsID FROM Rechnungen")))
        Invoices.insert(Row[0].toInt());
    if (ItemsBefore) {
        for (const TRow &Row : Rows(Connection, QStringLiteral("SELECT PositionsID, RechnungsID FROM Rechnungspositionen "
                                                               "WHERE RechnungsID IS NOT NULL ORDER BY PositionsID"))) {
            const auto Before = ItemsBefore->find(Row[0].toInt());
            // The row is skipped when the item was on no invoice before, is still on the same one,
            // or its earlier invoice is gone. For example, item 5 that was on invoice 3, is now on
            // invoice 7, while invoice 3 still exists, is reported with the key moved|5|3|7.
            if (Before == ItemsBefore->end() || Before->second == Row[1].toInt() || !Invoices.contains(Before->second))
                continue;
            Found.push_back({QStringLiteral("Position auf zwei Rechnungen"),
                             QStringLiteral("moved|%1|%2|%3").arg(Row[0].toInt()).arg(Before->second).arg(Row[1].toInt()),
                             QStringLiteral("Position %1 stand auf Rechnung %2 und steht jetzt auf Rechnung %3, "
                                            "obwohl Rechnung %2 noch besteht")
                                 .arg(Row[0].toInt())
                                 .arg(Before->second)
                                 .arg(Row[1].toInt())});
        }
    }
    // The cancellation's copies: its note starts with the cancellation prefix.
    TADOQuery Copies(&Connection);
    // Comparing the first length(:Praefix) characters of Notiz picks invoices whose note starts
    // with the prefix; a NULL note compares as NULL and drops out. coalesce turns NULL links into
    // 0, so an item counts as linked only when one of its four ids is nonzero.
    Copies.SetSQL(QStringLiteral("SELECT P.PositionsID, P.RechnungsID FROM Rechnungspositionen P JOIN Rechnungen R "
                                 "ON R.RechnungsID = P.RechnungsID WHERE substr(R.Notiz, 1, length(:Praefix)) = :Praefix "
                                 "AND (coalesce(P.BefragungsID, 0) <> 0 OR coalesce(P.BehandlungsID, 0) <> 0 "
                                 "OR coalesce(P.EinzelterminID, 0) <> 0 OR coalesce(P.PatientenID, 0) <> 0) ORDER BY 1"),
                  TSqlDialect::SQLite);
    // The prefix comes from Rechnungsbuchung instead of being written out here.
    Copies.ParamByName("Praefix").SetValue(Rechnungsbuchung::StornoPraefix());
    Copies.Open();
    for (; !Copies.Eof(); Copies.Next())
        Found.push_back({QStringLiteral("Position auf zwei Rechnungen"),
                         QStringLiteral("storno|%1").arg(Copies.Fields(0)->AsInteger()),
                         QStringLiteral("Position %1 der Stornorechnung %2 ist noch mit einer Befragung, Behandlung, einem "
                                        "Termin oder Patienten verkn\u00FCpft und z\u00E4hlt damit ein zweites Mal als "
                                        "abgerechnet")
                             .arg(Copies.Fields(0)->AsInteger())
                             .arg(Copies.Fields(1)->AsInteger())});
}

} // namespace

// Built once on first use. Each entry names the child file, table and column, then the parent
// file, table and key column. A seventh value is the Outlives reason that CheckOrphans skips.
// Entries whose child and parent table are the same, such as ParentID in the outlines, check tree
// parents within one table.
const std::vector<TReference> &TPracticeInvariants::References()
{
    using R = TReference;
    static const std::vector<TReference> References = {
        // The practice's own records.
        {R::Daten, "Patientenauswahlen", "PatientenID", R::Daten, "Patienten", "PatientenID"},
        {R::Daten, "Einzeltermine", "PatientenID", R::Daten, "Patienten", "PatientenID"},
        {R::Daten, "Befragungen", "EinzelterminID", R::Daten, "Einzeltermine", "EinzelterminID"},
        {R::Daten, "Befragungsbefunde", "BefragungsID", R::Daten, "Befragungen", "BefragungsID"},
        {R::Daten, "Befragungsbefunde", "RubrikID", R::Sprache, "Befunde", "RubrikID"},
        {R::Daten, "Behandlungen", "EinzelterminID", R::Daten, "Einzeltermine", "EinzelterminID"},
        {R::Daten, "Behandlungsinformationen", "BehandlungsID", R::Daten, "Behandlungen", "BehandlungsID"},
        {R::Daten, "Behandlungsinformationen", "RubrikID", R::Sprache, "Informationen", "RubrikID"},
        {R::Daten, "Behandlungspunkte", "BehandlungsID", R::Daten, "Behandlungen", "BehandlungsID"},
        {R::Daten, "Behandlungspunkte", "PunktID", R::Daten, "Akupunkturpunkte", "PunktID"},
        {R::Daten, "Rechnungen", "PatientenID", R::Daten, "Patienten", "PatientenID",
         "the books keep an invoice when its patient is deleted"},
        {R::Daten, "Zugriffsprotokoll", "PatientenID", R::Daten, "Patienten", "PatientenID",
         "the access log keeps what happened to a patient deleted since"},
        {R::Daten, "Rechnungspositionen", "RechnungsID", R::Daten, "Rechnungen", "RechnungsID"},
        {R::Daten, "Rechnungspositionen", "BefragungsID", R::Daten, "Befragungen", "BefragungsID"},
        {R::Daten, "Rechnungspositionen", "BehandlungsID", R::Daten, "Behandlungen", "BehandlungsID"},
        {R::Daten, "Rechnungspositionen", "EinzelterminID", R::Daten, "Einzeltermine", "EinzelterminID"},
        {R::Daten, "Rechnungspositionen", "PatientenID", R::Daten, "Patienten", "PatientenID"},
        {R::Daten, "Rechnungspositionen", "KostenartengliederungsID", R::Sprache, "Kostenartengliederung", "KostenartengliederungsID"},
        // The calendar import remembers which appointment an event became.
        {R::Daten, "Kalenderimporte", "EinzelterminID", R::Daten, "Einzeltermine", "EinzelterminID"},
        // The catalogs and outlines.
        {R::Daten, "TCMBegriffsgliederung", "ParentID", R::Daten, "TCMBegriffsgliederung", "TCMBegriffsgliederungsID"},
        {R::Daten, "TCMBegriffsrelationen", "TCMBegriffsgliederungsID", R::Daten, "TCMBegriffsgliederung", "TCMBegriffsgliederungsID"},
        {R::Daten, "TCMBegriffsrelationen", "ParentID", R::Daten, "TCMBegriffsgliederung", "TCMBegriffsgliederungsID"},
        {R::Daten, "Symptomgliederung", "ParentID", R::Daten, "Symptomgliederung", "SymptomgliederungsID"},
        {R::Daten, "SymptomTCMBegriffe", "SymptomID", R::Daten, "Symptomgliederung", "SymptomgliederungsID"},
        {R::Daten, "Symptomzusammenfuehrungen", "SymptomgliederungsID", R::Daten, "Symptomgliederung", "SymptomgliederungsID"},
        {R::Daten, "SymptomTCMBegriffe", "TCMBegriffsID", R::Daten, "TCMBegriffsgliederung", "TCMBegriffsgliederungsID"},
        {R::Daten, "Akupunkturpunkte", "ParentID", R::Daten, "Akupunkturpunkte", "PunktID"},
        {R::Daten, "AkupunkturpunktTCMBegriffe", "PunktID", R::Daten, "Akupunkturpunkte", "PunktID"},
        {R::Daten, "AkupunkturpunktTCMBegriffe", "TCMBegriffsID", R::Daten, "TCMBegriffsgliederung", "TCMBegriffsgliederungsID"},
        {R::Daten, "TCMBegriffsbehandlungspunkte", "TCMBegriffsID", R::Daten, "TCMBegriffsgliederung", "TCMBegriffsgliederungsID"},
        {R::Daten, "TCMBegriffsbehandlungspunkte", "PunktID", R::Daten, "Akupunkturpunkte", "PunktID"},
        {R::Daten, "Akupunkturtafeln", "BildID", R::Bilder, "Bilder", "BildID"},
        {R::Daten, "Akupunkturtafelpunkte", "AkupunkturtafelID", R::Daten, "Akupunkturtafeln", "AkupunkturtafelID"},
        {R::Daten, "Akupunkturtafelpunkte", "PunktID", R::Daten, "Akupunkturpunkte", "PunktID"},
        {R::Daten, "Akupunkturpunktauswahl", "PunktID", R::Daten, "Akupunkturpunkte", "PunktID"},
        {R::Daten, "Hilfegliederung", "ParentID", R::Daten, "Hilfegliederung", "HilfegliederungsID"},
        {R::Daten, "TCMTheoriegliederung", "ParentID", R::Daten, "TCMTheoriegliederung", "TCMTheoriegliederungsID"},
        {R::Daten, "Optionsgliederung", "ParentID", R::Daten, "Optionsgliederung", "OptionsgliederungsID"},
        {R::Daten, "Optionen", "OptionsgliederungsID", R::Daten, "Optionsgliederung", "OptionsgliederungsID"},
        // The texts of a language belong to the rows they describe.
        {R::Sprache, "TCMBegriffsgliederungsangaben", "TCMBegriffsgliederungsID", R::Daten, "TCMBegriffsgliederung", "TCMBegriffsgliederungsID"},
        {R::Sprache, "Symptomgliederungsangaben", "SymptomgliederungsID", R::Daten, "Symptomgliederung", "SymptomgliederungsID"},
        {R::Sprache, "Akupunkturpunktangaben", "PunktID", R::Daten, "Akupunkturpunkte", "PunktID"},
        {R::Sprache, "Hilfegliederungsangaben", "HilfegliederungsID", R::Daten, "Hilfegliederung", "HilfegliederungsID"},
        {R::Sprache, "TCMTheoriegliederungsangaben", "TCMTheoriegliederungsID", R::Daten, "TCMTheoriegliederung", "TCMTheoriegliederungsID"},
        {R::Sprache, "Optionsgliederungsangaben", "OptionsgliederungsID", R::Daten, "Optionsgliederung", "OptionsgliederungsID"},
        {R::Sprache, "Optionsangaben", "OptionsID", R::Daten, "Optionen", "OptionsID"},
        // The cost-type catalogue and the assistant's tips.
        {R::Sprache, "Kostenartengliederung", "ParentID", R::Sprache, "Kostenartengliederung", "KostenartengliederungsID"},
        {R::Sprache, "Kostenartengliederung", "KategorieID", R::Sprache, "Kostenartenkategorien", "KategorieID"},
        {R::Sprache, "Kostenarten", "KostenartengliederungsID", R::Sprache, "Kostenartengliederung", "KostenartengliederungsID"},
        {R::Sprache, "Hinweise", "HinweisthemaID", R::Sprache, "Hinweisthemen", "HinweisthemaID"},
        // The picture tree.
        {R::Bilder, "Bilder", "ParentID", R::Bilder, "Bilder", "BildID"},
    };
    return References;
}

// Built once on first use and returned by reference like References.
const std::vector<QString> &TPracticeInvariants::NoReferences()
{
    static const std::vector<QString> Columns = {QStringLiteral("EboSysDB.LangID")};
    return Columns;
}

// The findings come in a fixed order: data file integrity, picture file integrity, then integrity
// and orphans for each language file, then invoice sums and the two-invoice rule.
std::vector<TInvariantViolation> TPracticeInvariants::Check(const QString &DataFolder, const std::map<int, int> *ItemsBefore)
{
    std::vector<TInvariantViolation> Found;
    TADOConnection Connection;
    Connection.OpenReadOnly(DataFile(DataFolder));
    CheckIntegrity(Connection, QStringLiteral("main"), DataFile(DataFolder), Found);
    QString Pictures;
    // The picture file is optional. Without it Pictures stays empty, and relations into Bilder are
    // skipped.
    if (QFileInfo(PictureFile(DataFolder)).isFile()) {
        Pictures = Connection.AttachDatabase(PictureFile(DataFolder));
        CheckIntegrity(Connection, Pictures, PictureFile(DataFolder), Found);
    }
    const QStringList Languages = LanguageFiles(DataFolder);
    // With no language file, one orphan pass runs with an empty language alias, which skips every
    // relation that touches a language file but still checks the rest.
    if (Languages.isEmpty())
        CheckOrphans(Connection, QString(), Pictures, QString(), Found);
    bool First = true;
    for (const QString &File : Languages) {
        // The alias that AttachDatabase returns names this file's schema in the queries of both
        // checks.
        const QString Alias = Connection.AttachDatabase(File);
        CheckIntegrity(Connection, Alias, File, Found);
        const QString Name = QDir(DataFolder).relativeFilePath(File);
        // The first pass also takes the relations without a language file.
        CheckOrphans(Connection, Alias, Pictures, First ? QString() : Name, Found);
        First = false;
    }
    CheckInvoiceSums(Connection, Found);
    CheckTwoInvoices(Connection, ItemsBefore, Found);
    return Found;
}

// Takes a snapshot of which invoice each item stands on; items without an invoice are left out.
// Begin stores it so NewViolations can spot items that moved later.
std::map<int, int> TPracticeInvariants::ItemsOnInvoices(const QString &DataFolder)
{
    TADOConnection Connection;
    Connection.OpenReadOnly(DataFile(DataFolder));
    std::map<int, int> Items;
    for (const TRow &Row : Rows(Connection, QStringLiteral("SELECT PositionsID, RechnungsID FROM Rechnungspositionen "
                                                           "WHERE RechnungsID IS NOT NULL")))
        Items[Row[0].toInt()] = Row[1].toInt();
    return Items;
}

TPracticeInvariants::TPracticeInvariants(const QString &DataFolder) : FDataFolder(DataFolder) {}

// The item map is taken before the baseline. The baseline runs without it, so it holds no moved
// findings, and every move seen later counts as new.
void TPracticeInvariants::Begin()
{
    FItemsBefore = ItemsOnInvoices(FDataFolder);
    FBaseline = Check(FDataFolder, nullptr);
}

// Builds the set of baseline keys on each call. A finding is new when no baseline entry has its
// Key, so damage present at Begin is filtered out even when its Text has changed since.
std::vector<TInvariantViolation> TPracticeInvariants::NewViolations() const
{
    QSet<QString> Known;
    for (const TInvariantViolation &V : FBaseline)
        Known.insert(V.Key);
    std::vector<TInvariantViolation> New;
    // Check returns a fresh vector, so its elements are moved out instead of copied.
    for (TInvariantViolation &V : Check(FDataFolder, &FItemsBefore))
        if (!Known.contains(V.Key))
            New.push_back(std::move(V));
    return New;
}
