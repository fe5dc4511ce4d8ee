/*
 * Defines the tables of the three SQLite database kinds (data, picture, language) as plain lists
 * built from small column helpers, and turns those lists into CREATE TABLE and CREATE INDEX text.
 * tables() builds each list once into a function-local static; findTable, isTextColumn and
 * createMissingTable read those statics. createDatabase is the shared path for every create
 * function. It reserves a temporary file beside the target and, in one transaction, creates every
 * table and index, inserts the identification row and runs the caller's fill. It then commits and
 * renames the file onto the target, so the target name appears only for a finished file.
 */
#include "core/KeloSchema.h"

#include "core/ADOConnection.h"
#include "core/Aenderungsverlauf.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <functional>

namespace KeloSchema {

namespace {

using T = TColumnType;

// Column helpers: every type gets size 0 except text, whose size becomes the VARCHAR length and
// the length check in columnDefinition.
TColumnDef autoNumber(const char *name) { return {name, T::AutoNumber, 0}; }
TColumnDef key(const char *name) { return {name, T::Key, 0}; }
TColumnDef longInt(const char *name) { return {name, T::Long, 0}; }
TColumnDef shortInt(const char *name) { return {name, T::Short, 0}; }
TColumnDef dbl(const char *name) { return {name, T::Double, 0}; }
TColumnDef dateTime(const char *name) { return {name, T::DateTime, 0}; }
TColumnDef text(const char *name, int size) { return {name, T::Text, size}; }
TColumnDef memo(const char *name) { return {name, T::Memo, 0}; }
TColumnDef boolean(const char *name) { return {name, T::Boolean, 0}; }
TColumnDef binary(const char *name) { return {name, T::Binary, 0}; }

constexpr int Unsized = 255;  // "Text" without a size in the schema

// The EboSysDB table shared by all three kinds. createDatabase fills Version and Bezeichnung, and
// createLanguageDatabase adds LangID, Sprache and Uebersetzer to the same single row.
std::vector<TColumnDef> identificationColumns()
{
    return {text("Version", 20), text("Bezeichnung", Unsized), longInt("LangID"), text("Sprache", 100),
            text("Uebersetzer", Unsized)};
}

// Each entry holds the table name, its columns, a list of column lists (one plain index each), and
// optional expression indexes. Patienten's {"Nachname", "Vorname", "Postleitzahl"} becomes one
// composite index named "Patienten_Nachname_Vorname_Postleitzahl". An empty {} means the table
// gets no column index beyond its primary key.
std::vector<TTableDef> dataTables()
{
    return {
        {"Patienten",
         {autoNumber("PatientenID"), text("Anrede", 100), text("Vorname", 30), text("Zweitname", 30), text("Nachname", 30),
          dateTime("Geburtsdatum"), shortInt("Geschlecht"), text("Strasse", 100), text("Postleitzahl", 50),
          text("Wohnort", 100), text("Adresszusatz", 100), text("Bundesland", 50), text("Land", 50),
          text("TelefonPrivat", 30), text("TelefonGeschaeftlich", 30), text("TelefonMobil", 30),
          text("TelefaxPrivat", 30), text("TelefaxGeschaeftlich", 30), text("emailAdresse", 100),
          text("Briefanrede", 100), text("Krankenkasse", 255), text("KrankenkasseVersNr", 100),
          text("KrankenkasseVersGruppe", 255), text("KrankenkasseTextfeld1", 255), text("KrankenkasseTextfeld2", 255),
          memo("KrankenkasseNotizen"), dbl("Abrechnungsfaktor"), text("SonstigesTextfeld1", 255),
          text("SonstigesTextfeld2", 255), text("SonstigesTextfeld3", 255), text("SonstigesTextfeld4", 255),
          memo("SonstigesNotizen")},
         {{"Nachname", "Vorname", "Postleitzahl"}}},
        {"Patientenauswahlen", {longInt("Auswahl"), longInt("PatientenID")}, {{"Auswahl", "PatientenID"}, {"PatientenID"}}},
        {"Einzeltermine",
         {autoNumber("EinzelterminID"), longInt("PatientenID"), dateTime("BeginnDatum"), dateTime("BeginnUhrzeit"),
          dateTime("EndDatum"), dateTime("EndUhrzeit"), longInt("Farbe"), shortInt("Flag"), text("Notiz", 255),
          shortInt("Referenziert")},
         {{"PatientenID"}, {"BeginnDatum", "BeginnUhrzeit"}, {"EndDatum"}},
         // The length in days: its largest value, read from the end of this
         // index, bounds how long before a shown day an appointment that
         // still reaches into it can have begun.
         {{"Einzeltermine_Dauer", "\"EndDatum\" - \"BeginnDatum\""}}},
        {"Befragungen",
         {autoNumber("BefragungsID"), longInt("EinzelterminID"), text("Beschreibung", Unsized), memo("SymptomIDList")},
         {{"EinzelterminID"}}},
        {"Befragungsbefunde", {longInt("BefragungsID"), longInt("RubrikID"), memo("Befund")}, {{"BefragungsID", "RubrikID"}}},
        {"Behandlungen", {autoNumber("BehandlungsID"), longInt("EinzelterminID"), text("Beschreibung", Unsized)},
         {{"EinzelterminID"}}},
        {"Behandlungsinformationen", {longInt("BehandlungsID"), longInt("RubrikID"), memo("Information")},
         {{"BehandlungsID", "RubrikID"}}},
        {"Behandlungspunkte", {longInt("BehandlungsID"), longInt("PunktID"), longInt("Status")},
         {{"BehandlungsID", "PunktID"}, {"PunktID"}}},
        {"Rechnungen",
         {autoNumber("RechnungsID"), longInt("PatientenID"), text("Rechnungsnummer", 10), dateTime("Rechnungsdatum"),
          dateTime("Zahlungsdatum"), text("Zahlungsart", 50), dbl("Betrag"), dbl("MwSt"), dbl("Anzahlung"),
          dateTime("Druckdatum"), dateTime("DatumErsteMahnung"), dateTime("DatumZweiteMahnung"),
          dateTime("DatumDritteMahnung"), memo("Notiz")},
         {{"PatientenID"}}},
        {"Rechnungspositionen",
         {autoNumber("PositionsID"), longInt("RechnungsID"), longInt("KostenartengliederungsID"), longInt("BefragungsID"),
          longInt("BehandlungsID"), longInt("EinzelterminID"), longInt("PatientenID"), text("Verweis", 10),
          dateTime("Datum"), text("Beschreibung", 255), dbl("Faktor"), text("Einheit", 20), dbl("Betrag"), dbl("MwSt")},
         {{"RechnungsID"}, {"BefragungsID"}, {"BehandlungsID"}, {"EinzelterminID"}, {"PatientenID"}}},
        {"TCMBegriffsgliederung",
         {key("TCMBegriffsgliederungsID"), longInt("ParentID"), boolean("TCMBegriff"), longInt("Bedeutung"),
          memo("SymptomIDList"), memo("Notiz")},
         {{"ParentID"}}},
        {"TCMBegriffsrelationen", {longInt("TCMBegriffsgliederungsID"), longInt("ParentID")},
         {{"TCMBegriffsgliederungsID"}, {"ParentID"}}},
        {"Symptomgliederung",
         {key("SymptomgliederungsID"), longInt("ParentID"), boolean("Symptom"), longInt("Bedeutung"), memo("TCMIDList"),
          boolean("Westlich")},
         {{"ParentID"}}},
        {"SymptomTCMBegriffe", {longInt("SymptomID"), longInt("TCMBegriffsID")}, {{"SymptomID"}, {"TCMBegriffsID"}}},
        // A symptom merged into another keeps its old key here, so that a
        // stored selection naming it reads as the kept entry.
        {"Symptomzusammenfuehrungen", {key("AlteSymptomID"), longInt("SymptomgliederungsID")}, {}},
        {"Akupunkturpunkte",
         {autoNumber("PunktID"), longInt("ParentID"), boolean("Punkt"), longInt("OverlayIndex"), longInt("ImageIndex"),
          longInt("Reihenfolge"), memo("Notiz")},
         {{"ParentID"}}},
        {"AkupunkturpunktTCMBegriffe", {longInt("PunktID"), longInt("TCMBegriffsID")}, {{"PunktID"}, {"TCMBegriffsID"}}},
        {"TCMBegriffsbehandlungspunkte", {longInt("TCMBegriffsID"), longInt("PunktID")}, {{"TCMBegriffsID"}}},
        {"Akupunkturtafeln", {key("AkupunkturtafelID"), longInt("BildID")}, {{"BildID"}}},
        {"Akupunkturtafelpunkte",
         {longInt("AkupunkturtafelID"), longInt("PunktID"), shortInt("TextX"), shortInt("TextY"), shortInt("PunktX"),
          shortInt("PunktY"), longInt("PunktCol")},
         {{"AkupunkturtafelID"}, {"PunktID"}}},
        {"Akupunkturpunktauswahl", {longInt("PunktID")}, {{"PunktID"}}},
        {"Hilfegliederung", {key("HilfegliederungsID"), longInt("ParentID"), text("URL", Unsized)}, {}},
        {"TCMTheoriegliederung", {key("TCMTheoriegliederungsID"), longInt("ParentID"), text("URL", Unsized)}, {}},
        {"Optionsgliederung", {key("OptionsgliederungsID"), longInt("ParentID"), boolean("Option")}, {{"ParentID"}}},
        {"Optionen",
         {autoNumber("OptionsID"), longInt("OptionsgliederungsID"), text("Name", 50), text("Type", Unsized),
          text("Format", 20), dbl("Min"), dbl("Max"), text("Value", Unsized), memo("Memo"), text("Bezeichnung", Unsized),
          text("Hinweis", Unsized), longInt("Left"), longInt("Top"), longInt("Width"), longInt("Height")},
         {{"OptionsgliederungsID"}, {"Name"}}},
        // The history of the clinical entries and the access log; they only
        // grow (Aenderungsverlauf sets up the triggers that see to it).
        {"Aenderungsverlauf",
         {autoNumber("VerlaufID"), text("Tabelle", 50), text("Schluessel", 100), text("Aktion", 20),
          text("Benutzer", 100), dateTime("Zeitpunkt"), memo("Inhalt")},
         {{"Tabelle", "Schluessel"}}},
        {"Zugriffsprotokoll",
         {autoNumber("ProtokollID"), dateTime("Zeitpunkt"), text("Benutzer", 100), longInt("PatientenID"),
          text("Aktion", 50), memo("Angabe")},
         {{"PatientenID"}}},
        // The people who sign in, when the practice switches sign-in on:
        // passwords and the owner's recovery key only as Argon2id hashes.
        {"Benutzer",
         {autoNumber("BenutzerID"), text("Name", 100), text("Rolle", 20), memo("Passwort"), memo("Wiederherstellung"),
          boolean("Aktiv")},
         {{"Name"}}},
        {"EboSysDB", identificationColumns(), {}},
    };
}

// Most outline and text tables here use Key columns, so their IDs come with the data rather than
// from AUTOINCREMENT. Kostenarten and Hinweise are the exceptions, with AutoNumber keys.
std::vector<TTableDef> languageTables()
{
    return {
        {"EboSysDB", identificationColumns(), {}},
        {"Komponenten", {text("Component", Unsized), text("Caption", Unsized), text("Hint", Unsized), memo("Programmhinweis")},
         {{"Component"}}},
        {"Texte", {text("ResourceIdent", Unsized), memo("Text"), text("ResourceString", Unsized), longInt("ResourceType")},
         {{"ResourceIdent"}}},
        {"TCMBegriffsgliederungsangaben",
         {key("TCMBegriffsgliederungsID"), text("Text", Unsized), memo("Ursachen"), memo("Therapiehinweise")},
         {{"Text"}}},
        {"Symptomgliederungsangaben", {key("SymptomgliederungsID"), text("Text", Unsized)}, {}},
        {"Akupunkturpunktangaben",
         {key("PunktID"), text("Kodierung", 20), text("Name", 255), memo("Lage"), memo("Funktion"), memo("Indikation"),
          memo("Qualifikation"), memo("Erlaeuterung"), memo("Nadelung")},
         {}},
        {"Hilfegliederungsangaben", {key("HilfegliederungsID"), text("Text", Unsized)}, {}},
        {"TCMTheoriegliederungsangaben", {key("TCMTheoriegliederungsID"), text("Text", Unsized)}, {}},
        {"Optionsgliederungsangaben", {key("OptionsgliederungsID"), text("Text", Unsized)}, {}},
        {"Optionsangaben", {key("OptionsID"), text("Value", Unsized), memo("Memo")}, {}},
        {"Befunde", {key("RubrikID"), text("Rubrik", 40), memo("Befund")}, {}},
        {"Informationen", {key("RubrikID"), text("Rubrik", 40), memo("Information")}, {}},
        {"Kostenartengliederung",
         {key("KostenartengliederungsID"), longInt("ParentID"), longInt("KategorieID"), text("Text", Unsized)},
         {{"KategorieID"}}},
        {"Kostenartenkategorien",
         {key("KategorieID"), boolean("Datum"), text("Verweisbezeichner", Unsized), text("Beschreibungsbezeichner", Unsized),
          text("Faktorbezeichner", Unsized), text("Einheiten", Unsized), dbl("MwSt")},
         {}},
        {"Kostenarten",
         {autoNumber("KostenartID"), longInt("KostenartengliederungsID"), text("KostenartTyp", 4), text("Verweis", 20),
          text("Beschreibung", 160), text("Einheit", 20), dbl("Faktor"), dbl("Betrag"), shortInt("Geschuetzt")},
         {{"KostenartengliederungsID"}, {"Verweis"}}},
        // The animated assistant's tips: topics, and tips linked to windows by
        // their assistance number.
        {"Hinweisthemen", {key("HinweisthemaID"), text("Thema", Unsized)}, {}},
        {"Hinweise",
         {autoNumber("HinweisID"), longInt("HinweisthemaID"), longInt("Assistenznummer"), text("Titel", Unsized),
          memo("Hinweis")},
         {{"HinweisthemaID"}, {"Assistenznummer"}}},
    };
}

// The picture file holds only the image tree and its identification row.
std::vector<TTableDef> pictureTables()
{
    return {
        {"Bilder", {key("BildID"), longInt("ParentID"), binary("Bild")}, {{"ParentID"}}},
        {"EboSysDB", identificationColumns(), {}},
    };
}

// Makes a SQL identifier: inner double quotes are doubled, then the whole name is wrapped. For
// example, Laenge|Vorname|30 becomes "Laenge|Vorname|30", and a"b becomes "a""b". This keeps names
// with spaces, bars or quotes valid in generated statements.
QString quoted(const QString &name)
{
    QString result = name;
    result.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// Shared builder behind createDataDatabase, createDatabaseFile, createPictureDatabase and
// createLanguageDatabase. Any exception from the checks, the SQL or fill propagates to the caller,
// and the target path is left untouched.
void createDatabase(const QString &path, TDatabaseKind kind, const std::function<void(TADOConnection &)> &fill)
{
    const QFileInfo target(path);
    // An existing target is refused outright rather than replaced.
    if (target.exists())
        throw EDatabaseError(QStringLiteral("Die Datei \u201E%1\u201C existiert bereits; sie wird nicht \u00FCberschrieben.").arg(path));
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // throws.
    if (!QDir().mkpath(target.absolutePath()))
        throw EDatabaseError(QStringLiteral("Der Ordner \u201E%1\u201C kann nicht angelegt werden.").arg(target.absolutePath()));

    // Built under a temporary name beside the target, renamed when complete.
    QTemporaryFile building(target.absolutePath() + QStringLiteral("/.kelo-XXXXXX.db"));
    // Opening creates the file, which reserves a unique name in the target folder. That placement
    // keeps the final rename within one folder.
    if (!building.open())
        throw EDatabaseError(QStringLiteral("In \u201E%1\u201C kann keine Datei angelegt werden: %2")
                                 .arg(target.absolutePath(), building.errorString()));
    // Closed again so the connection can open the same path by name. The QTemporaryFile object
    // keeps the file on disk until it is destroyed.
    building.close();
    {
        // The inner block ends the connection's lifetime before the rename below.
        TADOConnection connection;
        connection.Open(building.fileName());
        // Tables, indexes, the identification row and fill all land in this one transaction. If
        // anything throws before CommitTrans, the rename is never reached and the temporary file
        // is still set to be removed.
        connection.BeginTrans();
        for (const TTableDef &table : tables(kind)) {
            connection.ExecuteScript(createTableStatement(table));
            for (const QString &index : createIndexStatements(table))
                connection.ExecuteScript(index);
        }
        TADOQuery identification(&connection);
        // The identification name comes from the target path, not from the temporary name. For
        // example, "Praxis/KeloData.db" yields Bezeichnung "KELODATA.DB".
        identification.SetSQL(QStringLiteral("INSERT INTO EboSysDB (Version, Bezeichnung) VALUES (:Version, :Bezeichnung)"),
                              TSqlDialect::SQLite);
        identification.ParamByName(QStringLiteral("Version")).SetValue(QStringLiteral("3.1"));
        identification.ParamByName(QStringLiteral("Bezeichnung")).SetValue(identificationName(path));
        identification.ExecSQL();
        // fill runs after the identification row exists, so it may update that row, as
        // createLanguageDatabase does.
        if (fill)
            fill(connection);
        connection.CommitTrans();
    }
    // On failure the temporary file still has auto-remove set, so no stray file stays beside the
    // target.
    if (!building.rename(path))
        throw EDatabaseError(QStringLiteral("Die Datei \u201E%1\u201C kann nicht angelegt werden: %2").arg(path, building.errorString()));
    // Only after a successful rename is auto-remove switched off; otherwise the destructor would
    // delete the finished file under its new name.
    building.setAutoRemove(false);
}

} // namespace

// Each list is built on the first call and then kept for the program's lifetime. This lets
// findTable hand out pointers into it and lets isTextColumn cache names taken from it.
const std::vector<TTableDef> &tables(TDatabaseKind kind)
{
    static const std::vector<TTableDef> data = dataTables();
    static const std::vector<TTableDef> picture = pictureTables();
    static const std::vector<TTableDef> language = languageTables();
    switch (kind) {
    case TDatabaseKind::Data: return data;
    case TDatabaseKind::Picture: return picture;
    case TDatabaseKind::Language: return language;
    }
    // Reached only for a value outside the three enumerators; such a value is treated as the data
    // kind.
    return data;
}

// Linear, case-insensitive search by table name, so "ebosysdb" finds EboSysDB. The result points
// into the static list and is nullptr for a name not in this kind.
const TTableDef *findTable(TDatabaseKind kind, const QString &name)
{
    for (const TTableDef &table : tables(kind))
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

// AutoNumber, Key and Long share INTEGER; columnDefinition adds the primary-key clauses that tell
// them apart. A Text of size 30 gives "VARCHAR(30)". An unknown type gives an empty string.
QString declaredType(const TColumnDef &column)
{
    switch (column.type) {
    case T::AutoNumber:
    case T::Key:
    case T::Long: return QStringLiteral("INTEGER");
    case T::Short: return QStringLiteral("SMALLINT");
    case T::Double: return QStringLiteral("DOUBLE");
    case T::DateTime: return QStringLiteral("DATETIME REAL");
    case T::Text: return QStringLiteral("VARCHAR(%1)").arg(column.size);
    case T::Memo: return QStringLiteral("TEXT");
    case T::Boolean: return QStringLiteral("BOOLEAN");
    case T::Binary: return QStringLiteral("BLOB");
    }
    return QString();
}

// Worked example for Text "Vorname" of size 30: "Vorname" VARCHAR(30) COLLATE NOCASE CONSTRAINT
// "Laenge|Vorname|30" CHECK (length("Vorname") <= 30).
QString columnDefinition(const TColumnDef &column)
{
    QString definition = quoted(column.name) + QLatin1Char(' ') + declaredType(column);
    switch (column.type) {
    case T::AutoNumber:
        // AUTOINCREMENT stops SQLite from handing out a key again after the highest row is
        // deleted.
        definition += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        break;
    case T::Key:
        definition += QStringLiteral(" PRIMARY KEY");
        break;
    case T::Text:
        // The first arg fills %1 (the quoted constraint name) and %2 (the quoted column), and the
        // second arg fills %3 with the size. The constraint name carries both the column and the
        // limit, so a violation can be reported against the field.
        definition += QStringLiteral(" COLLATE NOCASE CONSTRAINT %1 CHECK (length(%2) <= %3)")
                          .arg(quoted(QStringLiteral("Laenge|%1|%2").arg(column.name).arg(column.size)), quoted(column.name))
                          .arg(column.size);
        break;
    case T::Memo:
        definition += QStringLiteral(" COLLATE NOCASE");
        break;
    default:
        break;
    }
    return definition;
}

// Plain CREATE TABLE without IF NOT EXISTS, so it fails on a file that already has the table.
// createMissingTable checks sqlite_master first for that reason.
QString createTableStatement(const TTableDef &table)
{
    QStringList columns;
    for (const TColumnDef &column : table.columns)
        columns << columnDefinition(column);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), columns.join(QStringLiteral(", ")));
}

// Index names join the table and its columns with underscores. For example, Patientenauswahlen
// with {"Auswahl", "PatientenID"} gives index "Patientenauswahlen_Auswahl_PatientenID". These
// statements also lack IF NOT EXISTS.
QStringList createIndexStatements(const TTableDef &table)
{
    QStringList statements;
    for (const QStringList &columns : table.indexes) {
        QStringList names;
        for (const QString &column : columns)
            names << quoted(column);
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(quoted(table.name + QLatin1Char('_') + columns.join(QLatin1Char('_'))), quoted(table.name),
                               names.join(QStringLiteral(", ")));
    }
    // The expression indexes come last, after the column indexes.
    return statements + expressionIndexStatements(table);
}

// The expression is inserted verbatim, unquoted. It must therefore already be valid SQL with its
// own quoted column names, as in "EndDatum" - "BeginnDatum". IF NOT EXISTS lets these statements
// run again on older files without error.
QStringList expressionIndexStatements(const TTableDef &table)
{
    QStringList statements;
    for (const TExpressionIndex &index : table.expressionIndexes)
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                          .arg(quoted(index.name), quoted(table.name), index.expression);
    return statements;
}

bool isTextColumn(const QString &columnName)
{
    // Built once from all three kinds and compared in lower case. A name counts as text if any
    // table declares it Text or Memo, even where another table gives it a different type.
    static const QSet<QString> names = [] {
        QSet<QString> result;
        for (TDatabaseKind kind : {TDatabaseKind::Data, TDatabaseKind::Picture, TDatabaseKind::Language})
            for (const TTableDef &table : tables(kind))
                for (const TColumnDef &column : table.columns)
                    if (column.type == T::Text || column.type == T::Memo)
                        result.insert(column.name.toLower());
        return result;
    }();
    return names.contains(columnName.toLower());
}

bool isCodeColumn(const QString &columnName)
{
    // Only the column name "Verweis" qualifies, in any letter case, whatever table it belongs to.
    return columnName.compare(QLatin1String("Verweis"), Qt::CaseInsensitive) == 0;
}

QString identificationName(const QString &path)
{
    // The folder is dropped and the rest upper-cased: "DEU/KeloLng.db" gives "KELOLNG.DB".
    return QFileInfo(path).fileName().toUpper();
}

bool createMissingTable(TADOConnection &connection, TDatabaseKind kind, const QString &name)
{
    const TTableDef *table = findTable(kind, name);
    // A name outside the schema throws rather than returning false, so false always means the
    // table was already there.
    if (!table)
        throw EDatabaseError(QStringLiteral("Die Tabelle \u201E%1\u201C geh\u00F6rt nicht zum Schema.").arg(name));
    TADOQuery exists(&connection);
    // The lookup uses the schema's spelling of the name, not the caller's spelling.
    exists.SetSQL(QStringLiteral("SELECT 1 AS da FROM sqlite_master WHERE type='table' AND name=:Name"), TSqlDialect::SQLite);
    exists.ParamByName(QStringLiteral("Name")).SetValue(table->name);
    exists.Open();
    // An existing table is left as it is; its indexes are not checked or added here.
    if (!exists.IsEmpty())
        return false;
    exists.Close();
    // No transaction is opened here; the statements run within whatever transaction the caller has
    // started.
    connection.ExecuteScript(createTableStatement(*table));
    for (const QString &index : createIndexStatements(*table))
        connection.ExecuteScript(index);
    return true;
}

void createDataDatabase(const QString &path)
{
    // A practice file keeps the history of its clinical entries from its
    // first row on.
    createDatabase(path, TDatabaseKind::Data, [](TADOConnection &connection) { Aenderungsverlauf::Einrichten(connection); });
}

void createDatabaseFile(const QString &path, TDatabaseKind kind, const std::function<void(TADOConnection &)> &fill)
{
    // The lambda captures kind and fill by reference. createDatabase calls it before returning,
    // while both are still in scope. For a data file the history setup runs before the caller's
    // fill, so the copied rows are written after it.
    createDatabase(path, kind, [&](TADOConnection &connection) {
        // Like a new practice file, a copied one keeps its history from its first row on.
        if (kind == TDatabaseKind::Data)
            Aenderungsverlauf::Einrichten(connection);
        if (fill)
            fill(connection);
    });
}

void createPictureDatabase(const QString &path)
{
    // With no fill, the picture file holds only its tables, indexes and identification row.
    createDatabase(path, TDatabaseKind::Picture, nullptr);
}

void createLanguageDatabase(const QString &path, int langId, const QString &sprache, const QString &uebersetzer)
{
    createDatabase(path, TDatabaseKind::Language, [&](TADOConnection &connection) {
        TADOQuery language(&connection);
        // The UPDATE has no WHERE clause because EboSysDB holds exactly the one row inserted just
        // before fill runs.
        language.SetSQL(QStringLiteral("UPDATE EboSysDB SET LangID=:LangID, Sprache=:Sprache, Uebersetzer=:Uebersetzer"),
                        TSqlDialect::SQLite);
        language.ParamByName(QStringLiteral("LangID")).SetValue(langId);
        // Sprache is cut to 100 characters to pass the column's length check. Uebersetzer is
        // passed whole, against its 255-character check.
        language.ParamByName(QStringLiteral("Sprache")).SetValue(sprache.left(100));
        language.ParamByName(QStringLiteral("Uebersetzer")).SetValue(uebersetzer);
        language.ExecSQL();
    });
}

} // namespace KeloSchema
