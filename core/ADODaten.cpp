/*
 * Holds the program's three database connections (practice data, pictures, language texts)
 * together with the named queries built on them, and offers lookups over those queries. Initialize
 * connects, either to local SQLite files found through the settings and the data folder or to
 * schemas on a practice server, then picks the language and loads its texts into in-memory maps.
 * Each file or schema is first probed on a separate connection and identified by its EboSysDB row
 * before the connection in use is replaced. The language index filled while connecting drives
 * SetLanguage, GetLanguagePath and ConnectedLanguageID, and ResourceText and ResourceIdent answer
 * from the text maps only while the Texte query is open. A module-wide pointer names the most
 * recently constructed module, and a file-wide flag decides whether every later file open runs a
 * full page check.
 */
#include "core/ADODaten.h"

#include "core/ADODatenAbfragen.h"
#include "core/Aenderungsverlauf.h"
#include "core/ComponentNames.h"
#include "core/DatabaseError.h"
#include "core/KeloCurrency.h"
#include "core/KeloDateTime.h"
#include "core/KeloPaths.h"
#include "core/KeloSchema.h"
#include "core/Patientenordnung.h"
#include "core/Praxisserver.h"
#include "core/SqliteStatement.h"
#include "core/StdRegistry.h"
#include "core/MessageDialog.h"
#include "core/PgSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {

// Set by every constructor and cleared only by the destructor of the module it still points to, so
// a second module takes over global access and destroying the first one does not leave the pointer
// empty.
TADODatenModule *GlobalInstance = nullptr;

const QString DatabasesKey = QStringLiteral("Voreinstellungen\\Datenbanken");
const QString ParameterKey = QStringLiteral("Parameter");
const QString DataFileName = QStringLiteral("KeloData.db");
const QString PictureFileName = QStringLiteral("KeloPicture.db");
const QString LanguageFileName = QStringLiteral("KeloLng.db");
// Keeps the low ten bits of a language id, the primary language; SystemLanguageID puts the
// sub-language above them, so 1031 (0x07 | 1024) masks to 7.
constexpr int PrimaryLanguageMask = 1023;
// Colour SetEinzelterminData falls back to when neither the appointment nor the Parameter key
// holds one.
constexpr int DefaultTerminfarbe = 15780518;

// Closes a query when the helper that opened it returns or throws.
class TQueryReading
{
public:
    // Opening in the constructor means a throwing Open leaves no object behind, so no Close runs
    // for a query that never opened.
    explicit TQueryReading(TADOQuery &Query) : FQuery(Query) { FQuery.Open(); }
    ~TQueryReading() { FQuery.Close(); }
    TQueryReading(const TQueryReading &) = delete;
    TQueryReading &operator=(const TQueryReading &) = delete;

private:
    TADOQuery &FQuery;
};

// 'C:/Daten/' and 'C:/Daten' both become 'C:/Daten/': cleanPath drops the trailing separator, then
// exactly one '/' is added, so file and folder names can be appended directly; a root '/' already
// ends in '/' and stays as it is.
QString WithTrailingSlash(const QString &Folder)
{
    QString folder = QDir::cleanPath(Folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// ---------------------------------------------------------------------------
// Indexes

TComponentIndex::~TComponentIndex()
{
    Clear();
}

// The index owns its data objects, so when the key already has an entry the incoming object is
// freed here at once; the base Add then receives a null pointer in its place.
void TComponentIndex::Add(const QString &Path, TComponentData *Data)
{
    if (GetAVLNode(Path)) {
        delete Data;
        Data = nullptr;
    }
    TVarAVLTree::Add(Path, Data);
}

// Null both for an unknown path and for a node that was added with null data.
TComponentData *TComponentIndex::GetComponent(const QString &Path) const
{
    const TVarAVLNode *node = GetAVLNode(Path);
    return node ? static_cast<TComponentData *>(node->Data()) : nullptr;
}

// The base step runs first, then the data object owned by the index is freed with its real type.
void TComponentIndex::DoDeletion(void *Data)
{
    TVarAVLTree::DoDeletion(Data);
    delete static_cast<TComponentData *>(Data);
}

TKeloDBIndex::~TKeloDBIndex()
{
    Clear();
}

// Same ownership rule as TComponentIndex::Add: data for an id already present is freed here and
// the base Add receives null.
void TKeloDBIndex::Add(int LangID, TKeloDBData *Data)
{
    if (GetAVLNode(LangID)) {
        delete Data;
        Data = nullptr;
    }
    TVarAVLTree::Add(LangID, Data);
}

TKeloDBData *TKeloDBIndex::GetKeloDB(int LangID) const
{
    const TVarAVLNode *node = GetAVLNode(LangID);
    return node ? static_cast<TKeloDBData *>(node->Data()) : nullptr;
}

// Ascending order gives callers such as ConnectedLanguageID a fixed search order, so when two ids
// share one file or schema the smaller id is found.
std::vector<int> TKeloDBIndex::LangIDs() const
{
    std::vector<int> ids;
    ForEach([&](const TVarAVLNode *node) { ids.push_back(static_cast<int>(node->Key().Int64())); });
    std::sort(ids.begin(), ids.end());
    return ids;
}

void TKeloDBIndex::DoDeletion(void *Data)
{
    TVarAVLTree::DoDeletion(Data);
    delete static_cast<TKeloDBData *>(Data);
}

// ---------------------------------------------------------------------------
// Creation

TADODatenModule *ADODatenModule()
{
    // Null before the first module is built and again after the current one is destroyed.
    return GlobalInstance;
}

// Uses the default settings file and data folder and connects at once.
TADODatenModule::TADODatenModule(QObject *parent)
    : TADODatenModule(KeloPaths::settingsFile(), KeloPaths::defaultDataFolder(), parent)
{
}

// Same as the default constructor but with given paths; it always connects.
TADODatenModule::TADODatenModule(const QString &SettingsFile, const QString &DataFolder, QObject *parent)
    : TADODatenModule(SettingsFile, DataFolder, true, parent)
{
}

// Queries are created before connecting since they only keep a pointer to their connection; with
// Connect false the module has all its queries but no open database, no language and no texts.
TADODatenModule::TADODatenModule(const QString &SettingsFile, const QString &DataFolder, bool Connect,
                                 QObject *parent)
    : QObject(parent), FSettingsFile(SettingsFile), FDataFolder(WithTrailingSlash(DataFolder))
{
    setObjectName(QStringLiteral("ADODatenModule"));
    GlobalInstance = this;
    CreateQueries();
    if (Connect)
        Initialize();
}

TADODatenModule::~TADODatenModule()
{
    // From here ResourceText and ResourceIdent return their argument unchanged, so calls during
    // teardown do not reach the Texte query, which is deleted just below.
    FDestroying = true;
    // The queries go before the connections they borrow.
    qDeleteAll(FQueries);
    FQueries.clear();
    FComponentIndex.Clear();
    FLanguageIndex.Clear();
    if (GlobalInstance == this)
        GlobalInstance = nullptr;
}

// Order matters: ConnectDBs fills the language index that SetLanguage searches, and LoadResources
// reads whatever FKeloLng is connected to afterwards. Without a Parameter key no language is
// chosen, and FKeloLng stays on the last language database that opened while connecting.
void TADODatenModule::Initialize()
{
    ConnectDBs();
    TStdRegistry registry(FSettingsFile);
    if (registry.OpenKey(ParameterKey, false))
        SetLanguage(registry.ReadIntegerDef(QStringLiteral("SpracheID"), SystemLanguageID()));
    LoadResources();
}

// The query is parented to the module and listed in FQueries under Name; a second query of the
// same name replaces the first in that list, so Query and the lookups find only the later one.
TADOQuery *TADODatenModule::AddQuery(TADOConnection &Connection, const QString &Name, const QString &Sql)
{
    auto *query = new TADOQuery(&Connection, this);
    query->setObjectName(Name);
    query->SetSQL(Sql);
    FQueries.insert(Name, query);
    return query;
}

// Builds a fresh query from the same named texts as CreateQueries, on the language or data
// connection as the text says, but leaves it out of FQueries; Parent owns it, and an unknown name
// gives nullptr.
TADOQuery *TADODatenModule::NewQuery(const QString &Name, QObject *Parent)
{
    for (const TNamedQueryText &text : NamedQueryTexts()) {
        if (Name != QLatin1String(text.Name))
            continue;
        auto *query = new TADOQuery(text.Language ? &FKeloLng : &FKeloDaten, Parent);
        query->setObjectName(Name);
        query->SetSQL(QString::fromUtf8(text.Sql));
        return query;
    }
    return nullptr;
}

void TADODatenModule::CreateQueries()
{
    // Each text's Language flag decides whether its query runs on the language or the data
    // connection.
    for (const TNamedQueryText &text : NamedQueryTexts())
        AddQuery(text.Language ? FKeloLng : FKeloDaten, QString::fromLatin1(text.Name), QString::fromUtf8(text.Sql));

    // The miscellaneous texts take their value from the language database.
    TADOQuery *sonstiges = FQueries.value(QStringLiteral("Sonstiges"));
    // The four queries adjusted below must be among NamedQueryTexts, since each lookup result is
    // dereferenced without a check.
    TADOQuery *angaben = FQueries.value(QStringLiteral("Optionsangaben"));
    // Sonstiges rows get their Value through OptionsID from Optionsangaben on the language
    // connection; the two events open that source whenever Sonstiges opens and close it again when
    // Sonstiges closes.
    sonstiges->AddLookupField(QStringLiteral("Value"), QStringLiteral("OptionsID"), angaben, QStringLiteral("OptionsID"),
                              QStringLiteral("Value"), TFieldType::ftString);
    sonstiges->BeforeOpen = [angaben](TDataSet &) {
        if (!angaben->Active())
            angaben->Open();
    };
    sonstiges->AfterClose = [angaben](TDataSet &) { angaben->Close(); };

    TADOQuery *rechnung = FQueries.value(QStringLiteral("Rechnung"));
    rechnung->AddCalculatedField(QStringLiteral("Gesamtbetrag"), TFieldType::ftFloat);
    rechnung->AddCalculatedField(QStringLiteral("Restbetrag"), TFieldType::ftFloat);
    // MwSt is an amount here, not a rate: Betrag 100, MwSt 19 and Anzahlung 50 give Gesamtbetrag
    // 119 and Restbetrag 69.
    rechnung->OnCalcFields = [](TDataSet &dataSet) {
        const double gesamt = dataSet.FieldByName(QStringLiteral("Betrag"))->AsFloat()
            + dataSet.FieldByName(QStringLiteral("MwSt"))->AsFloat();
        dataSet.FieldByName(QStringLiteral("Gesamtbetrag"))->SetAsFloat(gesamt);
        dataSet.FieldByName(QStringLiteral("Restbetrag"))
            ->SetAsFloat(gesamt - dataSet.FieldByName(QStringLiteral("Anzahlung"))->AsFloat());
    };
    // Applied after every open, so the display formats hold for each result the query fetches,
    // calculated fields included.
    rechnung->AfterOpen = [](TDataSet &dataSet) {
        for (const char *name : {"Betrag", "MwSt", "Anzahlung", "Gesamtbetrag", "Restbetrag"})
            dataSet.FieldByName(QString::fromLatin1(name))->SetDisplayFormat(QStringLiteral("0.,00"));
    };

    TADOQuery *positionen = FQueries.value(QStringLiteral("Rechnungspositionen"));
    positionen->AddCalculatedField(QStringLiteral("Nettobetrag"), TFieldType::ftFloat);
    positionen->AddCalculatedField(QStringLiteral("MWStBetrag"), TFieldType::ftFloat);
    positionen->AddCalculatedField(QStringLiteral("Bruttobetrag"), TFieldType::ftFloat);
    // Here MwSt is a percentage: Faktor 2, Betrag 40 and MwSt 19 give Nettobetrag 80, MWStBetrag
    // 15.2 and Bruttobetrag 95.2.
    positionen->OnCalcFields = [](TDataSet &dataSet) {
        const double netto = dataSet.FieldByName(QStringLiteral("Faktor"))->AsFloat()
            * dataSet.FieldByName(QStringLiteral("Betrag"))->AsFloat();
        const double mwst = netto * dataSet.FieldByName(QStringLiteral("MwSt"))->AsFloat() / 100;
        dataSet.FieldByName(QStringLiteral("Nettobetrag"))->SetAsFloat(netto);
        dataSet.FieldByName(QStringLiteral("MWStBetrag"))->SetAsFloat(mwst);
        dataSet.FieldByName(QStringLiteral("Bruttobetrag"))->SetAsFloat(netto + mwst);
    };
    positionen->AfterOpen = [](TDataSet &dataSet) {
        for (const char *name : {"Betrag", "Nettobetrag", "MWStBetrag", "Bruttobetrag"})
            dataSet.FieldByName(QString::fromLatin1(name))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        dataSet.FieldByName(QStringLiteral("MwSt"))->SetDisplayFormat(QStringLiteral("#,##0.0"));
        dataSet.FieldByName(QStringLiteral("Datum"))->SetDisplayFormat(QStringLiteral("dd/mm/yy"));
    };
}

// nullptr for a name CreateQueries did not register; the lookups in this file dereference the
// result directly, so they depend on the name being registered.
TADOQuery *TADODatenModule::Query(const QString &Name) const
{
    return FQueries.value(Name);
}

QStringList TADODatenModule::QueryNames() const
{
    // Sorted by name so callers get the same order every time.
    QStringList names = FQueries.keys();
    names.sort();
    return names;
}

// ---------------------------------------------------------------------------
// Connecting

QString TADODatenModule::DatabaseFileName(const TStdRegistry &Registry, const QString &Name, const QString &Default)
{
    // A configured path counts only if it names an existing file; an empty or stale entry falls
    // back to the file in the data folder, which OpenDatabase then reports if it is missing as
    // well.
    const QString path = Registry.ReadStringDef(Name, Default);
    return QFileInfo(path).isFile() ? path : Default;
}

bool TADODatenModule::ConnectDBs()
{
    const Praxisserver::TEinstellungen einstellungen = Praxisserver::Lesen(FSettingsFile);
    // A practice server in the settings replaces all local files; the file path below runs only
    // otherwise.
    if (einstellungen.Quelle == Praxisserver::TDatenquelle::Praxisserver)
        return ConnectServer(einstellungen.Server);

    FConnected = false;
    // Cleared before any open because OpenDatabase adds entries only for ids not yet present; a
    // reconnect would otherwise keep entries of files that are gone.
    FLanguageIndex.Clear();

    TStdRegistry registry(FSettingsFile);
    registry.OpenKey(DatabasesKey, false);

    const QString picture = DatabaseFileName(registry, PictureFileName, FDataFolder + PictureFileName);
    FConnected = OpenDatabase(FKeloBilder, picture, nullptr);
    const QString data = DatabaseFileName(registry, DataFileName, FDataFolder + DataFileName);
    // The open comes before && so the data file is tried, and reported, even when the picture file
    // failed; FConnected ends true only if both opened.
    FConnected = OpenDatabase(FKeloDaten, data, nullptr) && FConnected;
    // A file of an earlier version gains the history of its clinical entries
    // here, before any window can change one. A read-only file is reported
    // below and changes nothing anyway.
    if (FKeloDaten.Connected() && sqlite3_db_readonly(FKeloDaten.Handle(), "main") == 0) {
        try {
            Aenderungsverlauf::Einrichten(FKeloDaten);
        } catch (const EDatabaseError &error) {
            MessageDialog(QStringLiteral("Der \u00C4nderungsverlauf kann in \u201E%1\u201C nicht eingerichtet werden: %2")
                              .arg(QDir::toNativeSeparators(data), error.message()),
                          mtError, mbOK, 0);
        }
    }
    if (FKeloDaten.Connected() && FKeloDaten.Backend() == TDatabaseBackend::SQLite &&
        sqlite3_db_readonly(FKeloDaten.Handle(), "main") == 0) {
        // A file of an earlier version gains the indexes added since, once;
        // without them its queries give the same rows, only more slowly, so
        // a file that cannot take them now keeps working.
        try {
            KeloSchema::createMissingIndexes(FKeloDaten, KeloSchema::TDatabaseKind::Data);
        } catch (const EDatabaseError &) {
        }
    }
    if (FKeloDaten.Connected() && FKeloDaten.Backend() == TDatabaseBackend::PostgreSQL) {
        // The same for a practice on the server; a role that may not create
        // them leaves the queries as they were, only slower.
        try {
            PgSchema::createMissingIndexes(FKeloDaten, KeloSchema::TDatabaseKind::Data, FKeloDaten.Schema());
        } catch (const EDatabaseError &) {
        }
    }
    if (FKeloDaten.Connected()) {
        // An older practice file gets the stored order of the patient list
        // here, once; a file that cannot be written keeps working without
        // it (the list then sorts itself).
        try {
            Patientenordnung::Einrichten(FKeloDaten);
        } catch (const EDatabaseError &) {
        }
    }

    // A language database that is there but cannot be opened has said so
    // itself; none at all must be said too, or the program would start
    // without texts and without a word why.
    if (ScanLanguageDatabases(FDataFolder) == 0)
        MessageDialog(QStringLiteral("%1 nicht gefunden.\nIm Datenordner \u201E%2\u201C und seinen Unterordnern "
                                     "liegt keine Sprachdatenbank (erwartet: \u201E%3\u201C).")
                          .arg(LanguageFileName, QDir::toNativeSeparators(FDataFolder),
                               QDir::toNativeSeparators(FDataFolder + QStringLiteral("DEU/") + LanguageFileName)),
                      mtError, mbOK, 0);
    // The whole connection counts as made only when at least one language entered the index, on
    // top of the picture and data files.
    FConnected = !FLanguageIndex.IsEmpty() && FConnected;
    // Runs after all three connections are settled, so one warning can cover every connected file
    // at once.
    ReportWriteProtection();
    return FConnected;
}

bool TADODatenModule::ConnectServer(const TServerSettings &Server)
{
    // The whole practice is looked at before anything is exchanged, so that
    // a server that is away or holds no practice of ours leaves the
    // workstation on what it had.
    const Praxisserver::TPruefung Pruefung = Praxisserver::Pruefen(Server);
    // Bisher is true only if the module was connected and all three connections were up; in that
    // case the workstation keeps them and the call returns true despite the message.
    if (Pruefung.Ergebnis != Praxisserver::TPruefErgebnis::Bereit) {
        const bool Bisher = FConnected && FKeloDaten.Connected() && FKeloBilder.Connected() && FKeloLng.Connected();
        QString Text = QStringLiteral("Der Praxisserver kann nicht verbunden werden.\n") + Pruefung.Meldung;
        if (Pruefung.Ergebnis == Praxisserver::TPruefErgebnis::OhnePraxis)
            Text += QStringLiteral("\nUnter \u201EOptionen \u203A Datenbanken\u201C kann sie dort angelegt werden.");
        if (Bisher)
            Text += QStringLiteral("\nDie bisherige Verbindung bleibt bestehen.");
        MessageDialog(Text, mtError, mbOK, 0);
        FConnected = Bisher;
        return FConnected;
    }

    // From here the old state is given up, though each OpenServerSchema replaces its connection
    // only after the schema has been identified.
    FConnected = false;
    FLanguageIndex.Clear();
    FServer = Server;
    FConnected = OpenServerSchema(FKeloBilder, Server, PgSchema::schemaName(KeloSchema::TDatabaseKind::Picture), nullptr);
    // As with the files, the data schema is opened even when the picture schema failed, and both
    // must succeed.
    FConnected = OpenServerSchema(FKeloDaten, Server, PgSchema::schemaName(KeloSchema::TDatabaseKind::Data), nullptr)
        && FConnected;
    // A server schema of an earlier version gains the history of its
    // clinical entries here (the server's own triggers), before any window
    // can change one. The stored patient order is set up like in a file; a
    // user without the right to create it reads the list sorted here.
    if (FKeloDaten.Connected()) {
        try {
            Aenderungsverlauf::Einrichten(FKeloDaten);
        } catch (const EDatabaseError &error) {
            MessageDialog(QStringLiteral("Der \u00C4nderungsverlauf kann auf dem Praxisserver nicht eingerichtet werden: %1")
                              .arg(error.message()),
                          mtError, mbOK, 0);
        }
        try {
            Patientenordnung::Einrichten(FKeloDaten);
        } catch (const EDatabaseError &) {
        }
    }
    // Every language schema is opened on the same FKeloLng, so the connection ends on the last one
    // that opened, while each schema that opens adds its language to the index unless its id is
    // already there.
    for (const QString &Schema : Pruefung.Sprachschemas)
        OpenServerSchema(FKeloLng, Server, Schema, &FLanguageIndex);
    // Without any language schema the server counts as not connected, even with data and pictures
    // open.
    FConnected = !FLanguageIndex.IsEmpty() && FConnected;
    // Write protection is the server's grants: a refused change is said when it is made.
    return FConnected;
}

QString TADODatenModule::LanguageFolderOf(const QString &Schema) const
{
    // The schema name minus the language prefix names the folder: for the prefix plus 'deu', an
    // existing subfolder 'DEU' or 'Deu' of the data folder is used, else 'DEU/' is assumed. The
    // folder need not exist.
    const QString Folder = Schema.mid(PgSchema::schemaName(KeloSchema::TDatabaseKind::Language, QString()).size());
    // The workstation's folder of that language, whatever the case of its name.
    for (const QString &Sub : QDir(FDataFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (Sub.compare(Folder, Qt::CaseInsensitive) == 0)
            return FDataFolder + Sub + QLatin1Char('/');
    return FDataFolder + Folder.toUpper() + QLatin1Char('/');
}

// Used both for connecting and for switching languages; with LanguageIndex it also records the
// schema's language, name and translators.
bool TADODatenModule::OpenServerSchema(TADOConnection &Connection, const TServerSettings &Server, const QString &Schema,
                                       TKeloDBIndex *LanguageIndex)
{
    // Shows the schema and the reason, and returns false so each failure ends the function in one
    // statement.
    const auto Fehler = [&](const QString &Reason) {
        MessageDialog(QStringLiteral("%1 auf dem Praxisserver kann nicht verbunden werden.\n%2").arg(Schema, Reason), mtError,
                      mbOK, 0);
        return false;
    };
    // The identifier a schema must carry in EboSysDB follows from its name: a language prefix, the
    // picture schema's own name, or else the data kind.
    const QString Expected = Praxisserver::Kennung(Schema.startsWith(PgSchema::schemaName(KeloSchema::TDatabaseKind::Language, QString()))
                                                       ? KeloSchema::TDatabaseKind::Language
                                                   : Schema == PgSchema::schemaName(KeloSchema::TDatabaseKind::Picture)
                                                       ? KeloSchema::TDatabaseKind::Picture
                                                       : KeloSchema::TDatabaseKind::Data);
    // A schema is identified on a connection of its own first, so that the
    // connection in use stays as it is when the schema is not ours.
    QString Sprache, Uebersetzer;
    // Stays 0 when no index is passed; only then are id, language name and translators left
    // unread.
    int LangID = 0;
    try {
        TADOConnection Probe;
        // Probe and Identification are local to this block, so they close when it is left, by
        // return or by exception.
        Probe.OpenServer(Server, Schema);
        TADOQuery Identification(&Probe);
        Identification.SetSQL(QStringLiteral("SELECT EboSysDB.* FROM EboSysDB"));
        Identification.Open();
        // An empty EboSysDB table is treated like a wrong database.
        if (Identification.Eof() || Identification.FieldByName(QStringLiteral("Version"))->AsString() != QStringLiteral("3.1")
            || Identification.FieldByName(QStringLiteral("Bezeichnung"))->AsString() != Expected)
            return Fehler(QStringLiteral("Falsche Datenbank oder falsche Version."));
        if (LanguageIndex) {
            LangID = Identification.FieldByName(QStringLiteral("LangID"))->AsInteger();
            // The language name is cut to 100 characters.
            Sprache = Identification.FieldByName(QStringLiteral("Sprache"))->AsString().left(100);
            Uebersetzer = Identification.FieldByName(QStringLiteral("Uebersetzer"))->AsString();
        }
        Identification.Close();
        // Reached only when the schema proved to be ours, so the connection in use is replaced
        // only by a confirmed schema.
        Connection.OpenServer(Server, Schema);
    } catch (const EDatabaseError &Error) {
        return Fehler(Error.message());
    }
    // The first schema carrying a given LangID wins; its entry records the local language file
    // path and the schema name, and that non-empty schema later tells SetLanguage to switch on the
    // server.
    if (LanguageIndex && !LanguageIndex->GetAVLNode(LangID))
        LanguageIndex->Add(LangID, new TKeloDBData{Sprache, LanguageFolderOf(Schema) + LanguageFileName, Uebersetzer, Schema});
    return Connection.Connected();
}

namespace {

TSchreibpruefung &InstalledSchreibpruefung()
{
    // A function-local static, created on first use and default-constructed; while it tests false,
    // ReportWriteProtection checks the file system itself.
    static TSchreibpruefung pruefung;
    return pruefung;
}

// Gives the absolute file path, whether SQLite opened it writable and whether its folder can be
// written; SchreibschutzProblem turns such entries into one message.
KeloPaths::TSchreibzugriff FileSystemSchreibpruefung(const TADOConnection &Connection)
{
    KeloPaths::TSchreibzugriff zugriff;
    zugriff.Datei = QFileInfo(Connection.FileName()).absoluteFilePath();
    // SQLite opens a file it may not write read-only without a word; it
    // knows best, since it tried.
    zugriff.DateiBeschreibbar = sqlite3_db_readonly(Connection.Handle(), "main") == 0;
    zugriff.OrdnerBeschreibbar = KeloPaths::OrdnerBeschreibbar(QFileInfo(zugriff.Datei).absolutePath());
    return zugriff;
}

} // namespace

// Installs another check and returns the one it replaces, so a caller can put the old one back;
// the check is shared by every module in the process.
TSchreibpruefung SetSchreibpruefung(TSchreibpruefung Pruefung)
{
    return std::exchange(InstalledSchreibpruefung(), std::move(Pruefung));
}

void TADODatenModule::ReportWriteProtection()
{
    // Only connected databases are checked, and an empty text from SchreibschutzProblem means
    // there is nothing to report.
    const TSchreibpruefung &installed = InstalledSchreibpruefung();
    QList<KeloPaths::TSchreibzugriff> zugriffe;
    for (const TADOConnection *connection : {&FKeloDaten, &FKeloBilder, &FKeloLng})
        if (connection->Connected())
            zugriffe << (installed ? installed(*connection) : FileSystemSchreibpruefung(*connection));
    const QString problem = KeloPaths::SchreibschutzProblem(zugriffe);
    if (!problem.isEmpty())
        MessageDialog(problem, mtWarning, mbOK, 0);
}

// Depth-first in name order: each found file is opened on FKeloLng, replacing the connection
// before, so FKeloLng ends on the last one that opened. Example: DEU/ and ENG/ both holding
// KeloLng.db give 2, open DEU then ENG, and leave ENG connected if it opened. The count includes
// files that failed to open.
int TADODatenModule::ScanLanguageDatabases(const QString &Folder)
{
    int found = 0;
    const QString candidate = Folder + LanguageFileName;
    if (QFileInfo(candidate).isFile()) {
        ++found;
        OpenDatabase(FKeloLng, candidate, &FLanguageIndex);
    }
    // By name, so that "the first found" of two folders with one language is always the same.
    const QStringList subfolders =
        QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &subfolder : subfolders)
        found += ScanLanguageDatabases(Folder + subfolder + QLatin1Char('/'));
    return found;
}

namespace {

bool IsDamaged(int EngineCode)
{
    // Extended SQLite codes keep the primary code in the low byte, so every SQLITE_CORRUPT variant
    // matches; a short read counts only as that exact extended code, not as any I/O error.
    const int primary = EngineCode & 0xff;
    return primary == SQLITE_CORRUPT || EngineCode == SQLITE_IOERR_SHORT_READ;
}

// File-wide, so it applies to every module and every OpenDatabase call until SetFullCheckOnConnect
// changes it.
bool FullCheck = false;

QString DamagedReason(const QString &Path)
{
    return QStringLiteral("Die Datei \u201E%1\u201C ist besch\u00E4digt. Sie wurde nicht ver\u00E4ndert; bitte "
                          "spielen Sie eine Datensicherung zur\u00FCck.")
        .arg(QDir::toNativeSeparators(QFileInfo(Path).absoluteFilePath()));
}

// A file that is there but is not one of this program's databases: which
// file it is and how to get the right one. The options choose only the
// practice and picture files; a language file is found in the data folder.
QString InvalidFileReason(const QString &Path)
{
    // Compared by file name only and without case, so a language file in any folder gets the
    // advice for language files.
    const bool language = QFileInfo(Path).fileName().compare(LanguageFileName, Qt::CaseInsensitive) == 0;
    const QString advice =
        language ? QStringLiteral("Bitte ersetzen Sie sie durch die Sprachdatenbank aus einer Datensicherung "
                                  "(\u201EDatei \u203A Wiederherstellen \u2026\u201C) oder entfernen Sie sie aus dem "
                                  "Datenordner.")
                 : QStringLiteral("Bitte geben Sie in den Optionen unter \u201EDatenbanken\u201C die richtige Datei an "
                                  "oder spielen Sie eine Datensicherung zur\u00FCck (\u201EDatei \u203A "
                                  "Wiederherstellen \u2026\u201C).");
    return QStringLiteral("Ung\u00FCltige Datei: \u201E%1\u201C ist keine Datenbank von KeloProfessional.\n%2")
        .arg(QDir::toNativeSeparators(QFileInfo(Path).absoluteFilePath()), advice);
}

// The reason shown when a file cannot even be opened.
QString OpenFailureReason(const EDatabaseError &Error, const QString &Path)
{
    // Checks go from most to least specific: damaged, not a database, not readable, and only then
    // a generic missing connection.
    if (IsDamaged(Error.engineCode()))
        return DamagedReason(Path);
    // A file that is there but is no database at all is an invalid file,
    // not a missing connection.
    if ((Error.engineCode() & 0xff) == SQLITE_NOTADB)
        return InvalidFileReason(Path);
    if (!QFileInfo(Path).isReadable())
        return QStringLiteral("Die Datei \u201E%1\u201C kann nicht gelesen werden: Es fehlt die Berechtigung.")
            .arg(QDir::toNativeSeparators(QFileInfo(Path).absoluteFilePath()));
    return QStringLiteral("Fehlende Verbindung.");
}

} // namespace

// Every local file goes through here: the checks run on a separate read-only connection, and
// Connection itself is only closed first and opened once the file has passed.
bool TADODatenModule::OpenDatabase(TADOConnection &Connection, const QString &Path, TKeloDBIndex *LanguageIndex)
{
    const QString fileName = QFileInfo(Path).fileName();
    // A missing file is reported without touching the connection, so whatever was open stays open.
    if (!QFileInfo(Path).isFile()) {
        MessageDialog(fileName + QStringLiteral(" nicht gefunden."), mtError, mbOK, 0);
        return false;
    }

    // Remembered before Close so that ConnectionError can reopen the previous file when the new
    // one is refused.
    const bool wasOpen = Connection.Connected();
    const QString oldPath = Connection.FileName();
    Connection.Close();

    // The file is identified and checked read-only first: nothing is changed
    // in a file that turns out not to be ours or to be damaged (opening it
    // for writing would set its journal mode).
    QString version, bezeichnung, sprache, uebersetzer;
    int langId = 0;
    {
        TADOConnection probe;
        try {
            probe.OpenReadOnly(Path);
        } catch (const EDatabaseError &error) {
            // A file SQLite cannot even open read-only ends here, with OpenFailureReason telling
            // why.
            return ConnectionError(Connection, Path, wasOpen, oldPath, OpenFailureReason(error, Path));
        }
        try {
            TADOQuery identification(&probe);
            identification.SetSQL(QStringLiteral("SELECT EboSysDB.* FROM EboSysDB"));
            identification.Open();
            version = identification.FieldByName(QStringLiteral("Version"))->AsString();
            bezeichnung = identification.FieldByName(QStringLiteral("Bezeichnung"))->AsString();
            if (LanguageIndex) {
                langId = identification.FieldByName(QStringLiteral("LangID"))->AsInteger();
                sprache = identification.FieldByName(QStringLiteral("Sprache"))->AsString().left(100);
                uebersetzer = identification.FieldByName(QStringLiteral("Uebersetzer"))->AsString();
            }
        } catch (const EDatabaseError &error) {
            // The file opened but its EboSysDB row could not be read: damage if SQLite says so,
            // else a file that is not one of this program's.
            return ConnectionError(Connection, Path, wasOpen, oldPath,
                                   IsDamaged(error.engineCode()) ? DamagedReason(Path)
                                                                 : InvalidFileReason(Path));
        }

        // The identifier must be the file's own name in capitals: KeloData.db must carry
        // 'KELODATA.DB', so a copy saved under another name fails this test.
        if (version != QStringLiteral("3.1") || bezeichnung != fileName.toUpper())
            return ConnectionError(Connection, Path, wasOpen, oldPath,
                                   QStringLiteral("Falsche Datenbank oder falsche Version."));

        // A truncated file SQLite refuses itself (its header promises more
        // pages than the file holds). Broken pages show only where they lie:
        // the full check reads every page once (the whole file, not the
        // indexes' agreement), which a 100,000-patient practice cannot afford
        // at every start; it runs when the last run did not end cleanly, and
        // before every backup.
        bool intact = true;
        if (FullCheck) {
            try {
                // quick_check(1) stops after the first problem and returns the single row 'ok'
                // when none is found; no row or any other text counts as damaged.
                TSqliteStatement check(probe.Handle(), QStringLiteral("PRAGMA quick_check(1)"));
                intact = check.step() && check.column(0).toString() == QStringLiteral("ok");
            } catch (const EDatabaseError &) {
                intact = false;
            }
        }
        if (!intact)
            return ConnectionError(Connection, Path, wasOpen, oldPath, DamagedReason(Path));
    }

    try {
        // Only now is the file opened for writing; a failure here restores the previous file just
        // like the checks above.
        Connection.Open(Path);
    } catch (const EDatabaseError &error) {
        return ConnectionError(Connection, Path, wasOpen, oldPath, OpenFailureReason(error, Path));
    }

    // A later file whose id is already indexed is connected but adds nothing, so the first file of
    // each language in scan order is the one SetLanguage and GetLanguagePath use; file entries
    // carry no schema.
    if (LanguageIndex && !LanguageIndex->GetAVLNode(langId))
        LanguageIndex->Add(langId, new TKeloDBData{sprache, QFileInfo(Path).absoluteFilePath(), uebersetzer});
    return Connection.Connected();
}

void TADODatenModule::SetFullCheckOnConnect(bool Full)
{
    FullCheck = Full;
}

bool TADODatenModule::FullCheckOnConnect()
{
    return FullCheck;
}

bool TADODatenModule::ConnectionError(TADOConnection &Connection, const QString &Path, bool WasOpen,
                                      const QString &OldPath, const QString &Reason)
{
    // Always returns false so callers can return its result. The refused file is closed first,
    // then the previous file reopened if there was one.
    Connection.Close();
    MessageDialog(QFileInfo(Path).fileName() + QStringLiteral(" kann nicht verbunden werden.\n") + Reason, mtError,
                  mbOK, 0);
    if (WasOpen && !OldPath.isEmpty()) {
        try {
            Connection.Open(OldPath);
        } catch (const EDatabaseError &) {
            // The previous file went away meanwhile; the connection stays closed.
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Languages

int TADODatenModule::SystemLanguageID()
{
    // Primary language ids of the languages a practice might use; the
    // sub-language is the main country's (1).
    static const QHash<QLocale::Language, int> primary = {
        {QLocale::German, 0x07},     {QLocale::English, 0x09},   {QLocale::French, 0x0C},
        {QLocale::Italian, 0x10},    {QLocale::Spanish, 0x0A},   {QLocale::Dutch, 0x13},
        {QLocale::Portuguese, 0x16}, {QLocale::Polish, 0x15},    {QLocale::Russian, 0x19},
        {QLocale::Chinese, 0x04},    {QLocale::Japanese, 0x11},  {QLocale::Turkish, 0x1F},
        {QLocale::Czech, 0x05},      {QLocale::Danish, 0x06},    {QLocale::Swedish, 0x1D},
        {QLocale::NorwegianBokmal, 0x14}, {QLocale::Finnish, 0x0B}, {QLocale::Greek, 0x08},
        {QLocale::Hungarian, 0x0E},
    };
    // Languages missing from the table count as German (0x07). The sub-language sits above the ten
    // bits PrimaryLanguageMask keeps: German gives 0x07 | 1024 = 1031.
    const int id = primary.value(QLocale::system().language(), 0x07);
    return id | (1 << 10);
}

void TADODatenModule::SetLanguage(int Value)
{
    // Choosing the language already set changes nothing, not even the stored settings.
    if (Value == FLanguage)
        return;
    // The exact id is tried first, then its primary part: with only 7 in the index, 1031 selects
    // entry 7, yet 1031 is what FLanguage and the settings keep. An id with neither entry changes
    // nothing.
    TKeloDBData *entry = FLanguageIndex.GetKeloDB(Value);
    if (!entry)
        entry = FLanguageIndex.GetKeloDB(Value & PrimaryLanguageMask);
    if (!entry)
        return;
    // A non-empty Schema marks an entry found on the server; file entries open their own language
    // file.
    if (!entry->Schema.isEmpty()) {
        // The server connection is exchanged only once the new one stands.
        if (!OpenServerSchema(FKeloLng, FServer, entry->Schema, nullptr))
            return;
    } else {
        FKeloLng.Close();
        if (!OpenDatabase(FKeloLng, entry->DataFilePathName, nullptr))
            return;
    }
    // Set only once the new connection stands, so a failed switch leaves FLanguage on the old
    // value. Texts are not reloaded here; Initialize calls LoadResources after it.
    FLanguage = Value;
    try {
        TStdRegistry registry(FSettingsFile);
        registry.OpenKey(ParameterKey, true);
        registry.WriteInteger(QStringLiteral("SpracheID"), Value);
        registry.WriteString(QStringLiteral("Uebersetzer"), entry->Translators);
    } catch (const ESettingsWriteError &error) {
        // The language is switched all the same; only the next start will not know it.
        MessageDialog(error.message(), mtError, mbOK, 0);
    }
}

// Finds which index entry the open language connection belongs to: by schema name on PostgreSQL,
// otherwise by comparing file paths through QFileInfo. The lowest matching id wins, and 0 means
// none matches or nothing is connected.
int TADODatenModule::ConnectedLanguageID() const
{
    if (!FKeloLng.Connected())
        return 0;
    if (FKeloLng.Backend() == TDatabaseBackend::PostgreSQL) {
        for (const int id : FLanguageIndex.LangIDs())
            if (FLanguageIndex.GetKeloDB(id)->Schema == FKeloLng.Schema())
                return id;
        return 0;
    }
    const QFileInfo connected(FKeloLng.FileName());
    for (const int id : FLanguageIndex.LangIDs())
        if (QFileInfo(FLanguageIndex.GetKeloDB(id)->DataFilePathName) == connected)
            return id;
    return 0;
}

QString TADODatenModule::GetLanguagePath() const
{
    // Before the first choice the language in use is the one connected, and
    // its folder holds the templates and help pages just the same.
    const int language = FLanguage != 0 ? FLanguage : ConnectedLanguageID();
    if (language == 0)
        return QString();
    const TKeloDBData *entry = FLanguageIndex.GetKeloDB(language);
    // Same fallback to the primary id as SetLanguage, so 1031 finds the folder of entry 7.
    if (!entry)
        entry = FLanguageIndex.GetKeloDB(language & PrimaryLanguageMask);
    if (!entry)
        return QString();
    // The folder of the language file with a trailing '/', ready for a file name; for a server
    // language it is the local folder LanguageFolderOf chose.
    return QFileInfo(entry->DataFilePathName).absolutePath() + QLatin1Char('/');
}

// ---------------------------------------------------------------------------
// Texts

void TADODatenModule::LoadResources()
{
    // Everything is cleared first, so without a language connection the maps stay empty and Texte
    // stays closed, and ResourceText then returns identifiers unchanged.
    FComponentIndex.Clear();
    TADOQuery *texte = FQueries.value(QStringLiteral("Texte"));
    texte->Close();
    FTextByIdent.clear();
    FIdentByText.clear();
    if (!FKeloLng.Connected())
        return;

    try {
        TADOQuery *komponenten = FQueries.value(QStringLiteral("Komponenten"));
        {
            // Column 0 is the path key and columns 1 and 2 the two values stored per component;
            // the guard closes Komponenten when the block ends, even on an exception.
            TQueryReading reading(*komponenten);
            for (komponenten->First(); !komponenten->Eof(); komponenten->Next())
                FComponentIndex.Add(komponenten->Fields(0)->AsString(),
                                    new TComponentData{komponenten->Fields(1)->AsString(),
                                                       komponenten->Fields(2)->AsString()});
        }
        // Texte stays open afterwards: its open state is what ResourceText and ResourceIdent test
        // before answering from the maps.
        texte->Open();
        TField *ident = texte->FieldByName(QStringLiteral("ResourceIdent"));
        TField *text = texte->FieldByName(QStringLiteral("Text"));
        TField *resourceString = texte->FieldByName(QStringLiteral("ResourceString"));
        for (texte->First(); !texte->Eof(); texte->Next()) {
            // The first row of an identifier wins, as a search from the top finds it.
            if (!FTextByIdent.contains(ident->AsString()))
                FTextByIdent.insert(ident->AsString(), text->AsString());
            // Only rows with a null ResourceString take part in the reverse map, and the first row
            // for a text wins, so ResourceIdent gives one fixed identifier per text.
            if (resourceString->IsNull() && !FIdentByText.contains(text->AsString()))
                FIdentByText.insert(text->AsString(), ident->AsString());
        }
        // Rewinds after the scan so the open query starts at its first row again.
        texte->First();
    } catch (const EDatabaseError &error) {
        // The interface keeps its built-in texts.
        texte->Close();
        FTextByIdent.clear();
        FIdentByText.clear();
        FComponentIndex.Clear();
        MessageDialog(error.message(), mtError, mbOK, 0);
    }
}

QString TADODatenModule::ResourceText(const QString &Ident) const
{
    // Ident itself comes back during destruction, before texts are loaded, after a failed load,
    // and for an identifier with no row.
    if (FDestroying || !FQueries.value(QStringLiteral("Texte"))->Active())
        return Ident;
    return FTextByIdent.value(Ident, Ident);
}

QString TADODatenModule::ResourceIdent(const QString &Text) const
{
    // The reverse of ResourceText, with the same fallbacks: an unknown text comes back as itself.
    if (FDestroying || !FQueries.value(QStringLiteral("Texte"))->Active())
        return Text;
    return FIdentByText.value(Text, Text);
}

TComponentData *TADODatenModule::FindComponent(const QString &Path, const QString &Name) const
{
    // An empty name finds nothing even when Path is indexed. Otherwise the exact path wins, then a
    // wildcard entry of '*\' plus the name, then the same for ComponentTexts::BaseName of the name
    // when it differs.
    if (Name.isEmpty())
        return nullptr;
    if (TComponentData *data = FComponentIndex.GetComponent(Path))
        return data;
    if (TComponentData *data = FComponentIndex.GetComponent(QStringLiteral("*\\") + Name))
        return data;
    const QString baseName = ComponentTexts::BaseName(Name);
    return baseName != Name ? FComponentIndex.GetComponent(QStringLiteral("*\\") + baseName) : nullptr;
}

QString TADODatenModule::CheckText(const QString &Angabe) const
{
    // An empty entry is replaced by the text LoadResourceText gives for 40.
    return Angabe.isEmpty() ? LoadResourceText(40) : Angabe;
}

// ---------------------------------------------------------------------------
// Invoice numbers and templates

QString TADODatenModule::AutoRechnungsnummer()
{
    // lkRechnungsnummer is opened without a parameter; its LastRechnungsnummer, or an empty string
    // when it has no row, goes to NaechsteRechnungsnummer.
    return NaechsteRechnungsnummer(ValueOf(QStringLiteral("lkRechnungsnummer"), QString(), QVariant(),
                                           QStringLiteral("LastRechnungsnummer"))
                                       .toString());
}

QString TADODatenModule::MergeValue(const std::vector<TDataSet *> &DataSets, const std::vector<int> &Modes,
                                    const QString &Ident, const TMergeFieldEvent &OnField)
{
    TField *found = nullptr;
    // Datasets are tried in order and the first that yields a field wins; a missing mode counts as
    // -1 and, like any mode other than 0 and 1, skips its dataset.
    for (size_t i = 0; i < DataSets.size() && !found; ++i) {
        TDataSet *dataSet = DataSets[i];
        const int mode = i < Modes.size() ? Modes[i] : -1;
        if (mode == 0) {
            // Key/value rows: "Name" and "Value" where the dataset has them, else its first two columns.
            TField *key = dataSet->FindField(QStringLiteral("Name"));
            TField *value = dataSet->FindField(QStringLiteral("Value"));
            if (!key || !value) {
                if (dataSet->FieldCount() < 2)
                    continue;
                key = dataSet->Fields(0);
                value = dataSet->Fields(1);
            }
            // The scan moves the dataset's cursor and stops on the matching row, so value is read
            // below from that row; without a match the cursor ends at Eof.
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
                if (key->AsString() == Ident) {
                    found = value;
                    break;
                }
        } else if (mode == 1) {
            found = dataSet->FindField(Ident);
        }
    }
    QString value;
    if (found) {
        // A float field, or an untyped field holding a double, goes through the currency number
        // format; everything else is taken as its string.
        const bool floating = found->DataType() == TFieldType::ftFloat
            || (found->DataType() == TFieldType::ftUnknown && found->Value().typeId() == QMetaType::Double);
        value = floating ? KeloCurrency::FormatNumber(FCurrencyFormat, found->AsFloat()) : found->AsString();
    } else if (OnField) {
        OnField(value, Ident);
    }
    return value;
}

bool TADODatenModule::MergeFields(const std::vector<TDataSet *> &DataSets, const std::vector<int> &Modes,
                                  const QString &Template, const TMergeFieldEvent &OnField, QString &Result)
{
    // Every dataset must be non-null and open before merging: closed ones are opened here, and any
    // failure stops with false and leaves Result untouched.
    for (TDataSet *dataSet : DataSets) {
        try {
            if (dataSet && !dataSet->Active())
                dataSet->Open();
        } catch (const EDatabaseError &) {
            MessageDialog(QStringLiteral("Cannot open Dataset"), mtError, mbOK, 0);
            return false;
        }
        if (!dataSet || !dataSet->Active()) {
            MessageDialog(QStringLiteral("Cannot open Dataset"), mtError, mbOK, 0);
            return false;
        }
    }

    // One pass from left to right: each placeholder of the template is
    // replaced by its value, and inserted values are never scanned again, so
    // a value that contains a placeholder (its own, even) stays as it is.
    QHash<QString, QString> values;  // each placeholder is looked up once
    QString merged;
    qsizetype position = 0;
    for (;;) {
        // A placeholder is the text between a ">" and the last "<" before it,
        // so a letter may use "<" and ">" as plain characters ("Betrag < 50").
        const qsizetype close = Template.indexOf(QLatin1Char('>'), position);
        if (close < 0)
            break;
        // Example: in 'a > b <X>' the first '>' has no '<' before it, so 'a >' is copied as text
        // and the search goes on, then '<X>' is found with ' b ' as its literal.
        const qsizetype open = Template.lastIndexOf(QLatin1Char('<'), close);
        if (open < position) {
            merged += QStringView(Template).mid(position, close + 1 - position);
            position = close + 1;
            continue;
        }
        const QStringView literal = QStringView(Template).mid(position, open - position);
        merged += literal;
        const QString name = Template.mid(open + 1, close - open - 1);
        // Values are cached per name as written, and each name is first mapped by ResourceIdent,
        // so a placeholder written as interface text finds the field of its identifier.
        auto cached = values.constFind(name);
        if (cached == values.constEnd())
            cached = values.insert(name, MergeValue(DataSets, Modes, ResourceIdent(name), OnField));
        // Example: 'Herr <Titel> Meier' with an empty Titel appends 'Herr ', drops its last blank
        // and gives 'Herr Meier'.
        if (!cached->isEmpty())
            merged += *cached;
        else if (!literal.isEmpty())
            // The blank (or whatever) that separated it from the word before;
            // never a character of the value of a placeholder just before it.
            merged.chop(1);
        position = close + 1;
    }
    merged += QStringView(Template).mid(position);
    Result = merged;
    return true;
}

// ---------------------------------------------------------------------------
// Lookups

QVariant TADODatenModule::ValueOf(const QString &QueryName, const QString &ParamName, const QVariant &ID,
                                  const QString &Field)
{
    // QueryName must name a registered query. An empty ParamName leaves the parameters as they
    // were; only the first row is read, an empty result gives a null QVariant, and the query is
    // closed again before returning.
    TADOQuery &query = *FQueries.value(QueryName);
    if (!ParamName.isEmpty())
        query.Parameters().SetValues(ParamName, ID);
    TQueryReading reading(query);
    return query.IsEmpty() ? QVariant() : query.FieldByName(Field)->Value();
}

static QDate DateOrEpoch(const QVariant &Value)
{
    bool ok = false;
    const double day = Value.toDouble(&ok);
    // A null value, or one that is not a number, gives KeloDateTime::epoch(); a number goes
    // through KeloDateTime::toDate.
    return Value.isNull() || !ok ? KeloDateTime::epoch() : KeloDateTime::toDate(day);
}

QDate TADODatenModule::BefragungsDatum(int ID)
{
    return DateOrEpoch(ValueOf(QStringLiteral("selBefragungsDatum"), QStringLiteral("BefragungsID"), ID,
                               QStringLiteral("BeginnDatum")));
}

QDate TADODatenModule::BehandlungsDatum(int ID)
{
    return DateOrEpoch(ValueOf(QStringLiteral("selBehandlungsDatum"), QStringLiteral("BehandlungsID"), ID,
                               QStringLiteral("BeginnDatum")));
}

QDate TADODatenModule::EinzelterminDatum(int ID)
{
    return DateOrEpoch(ValueOf(QStringLiteral("selEinzelterminDatum"), QStringLiteral("EinzelterminID"), ID,
                               QStringLiteral("BeginnDatum")));
}

QString TADODatenModule::Beschreibung(int ID, int IDTyp)
{
    // IDTyp 1 reads the description from selBefragung and 2 from selBehandlung; any other kind
    // gives an empty string.
    if (IDTyp == 1)
        return ValueOf(QStringLiteral("selBefragung"), QStringLiteral("BefragungsID"), ID,
                       QStringLiteral("Beschreibung"))
            .toString();
    if (IDTyp == 2)
        return ValueOf(QStringLiteral("selBehandlung"), QStringLiteral("BehandlungsID"), ID,
                       QStringLiteral("Beschreibung"))
            .toString();
    return QString();
}

QString TADODatenModule::Einzelterminkennzeichnung(int ID)
{
    TADOQuery &query = *FQueries.value(QStringLiteral("selEinzelterminkennzeichnung"));
    query.Parameters().SetValues(QStringLiteral("EinzelterminID"), ID);
    TQueryReading reading(query);
    if (query.IsEmpty())
        return QString();
    // Short date, a comma, then surname and first name joined; an unknown appointment gives an
    // empty string.
    const QString date = KeloDateTime::formatShortDate(query.FieldByName(QStringLiteral("Datum"))->AsDate());
    return date + QStringLiteral(", ")
        + JoinNames(query.FieldByName(QStringLiteral("Nachname"))->AsString(),
                    query.FieldByName(QStringLiteral("Vorname"))->AsString());
}

int TADODatenModule::EinzelterminPatientenID(int ID)
{
    return ValueOf(QStringLiteral("selEinzelterminPatientenID"), QStringLiteral("EinzelterminID"), ID,
                   QStringLiteral("PatientenID"))
        .toInt();
}

int TADODatenModule::EinzelterminReferenziert(int ID)
{
    TADOQuery &query = *FQueries.value(QStringLiteral("selEinzelterminReferenzen"));
    query.Parameters().SetValues(QStringLiteral("EinzelterminID"), ID);
    TQueryReading reading(query);
    int referenziert = 0;
    for (query.First(); !query.Eof(); query.Next())
        referenziert |= query.FieldByName(QStringLiteral("Referenziert"))->AsInteger();
    return referenziert;
}

void TADODatenModule::UpdateEinzeltermin(int ID)
{
    // The flag is recomputed from the references before it is written, so updEinzeltermin stores
    // the current state; the select has run and closed before the update executes.
    const int referenziert = EinzelterminReferenziert(ID);
    TADOQuery &query = *FQueries.value(QStringLiteral("updEinzeltermin"));
    query.Parameters().SetValues(QStringLiteral("Referenziert"), referenziert);
    query.Parameters().SetValues(QStringLiteral("EinzelterminID"), ID);
    query.ExecSQL();
}

QString TADODatenModule::Folgetermine(int ID, const QDate &ADate)
{
    TADOQuery &query = *FQueries.value(QStringLiteral("selPatientEinzeltermine"));
    query.Parameters().SetValues(QStringLiteral("PatientenID"), ID);
    query.Parameters().SetValues(QStringLiteral("Beginndatum"), ADate);
    TQueryReading reading(query);
    QStringList lines;
    for (query.First(); !query.Eof(); query.Next())
        lines << Terminzeitraum(query.FieldByName(QStringLiteral("BeginnDatum"))->AsDate(),
                                query.FieldByName(QStringLiteral("BeginnUhrzeit"))->AsTime(),
                                query.FieldByName(QStringLiteral("EndDatum"))->AsDate(),
                                query.FieldByName(QStringLiteral("EndUhrzeit"))->AsTime());
    // One line per appointment, joined with CR LF and so without a trailing line break; no
    // appointments give an empty string.
    return lines.join(QStringLiteral("\r\n"));
}

QString TADODatenModule::PatientName(int ID)
{
    TADOQuery &query = *FQueries.value(QStringLiteral("selPatientName"));
    query.Parameters().SetValues(QStringLiteral("PatientenID"), ID);
    TQueryReading reading(query);
    if (query.IsEmpty())
        return QString();
    return JoinNames(query.FieldByName(QStringLiteral("Nachname"))->AsString(),
                     query.FieldByName(QStringLiteral("Vorname"))->AsString());
}

QString TADODatenModule::PatientAnschrift(int ID)
{
    TADOQuery &query = *FQueries.value(QStringLiteral("selPatientAnschrift"));
    query.Parameters().SetValues(QStringLiteral("PatientenID"), ID);
    TQueryReading reading(query);
    QString anschrift;
    if (query.IsEmpty())
        return anschrift;
    // Every column of the result is joined in column order, so the query's column list decides the
    // address layout.
    for (int i = 0; i < query.FieldCount(); ++i)
        anschrift = JoinNames(anschrift, query.Fields(i)->AsString());
    return anschrift;
}

TPatientKopf TADODatenModule::PatientKopf(int ID)
{
    // Built on first use and kept, parented to the module but not in FQueries, so Query and
    // QueryNames do not know it.
    if (!FselPatientKopf) {
        FselPatientKopf = new TADOQuery(&FKeloDaten, this);
        FselPatientKopf->setObjectName(QStringLiteral("selPatientKopf"));
        FselPatientKopf->SetSQL(QStringLiteral(
            "SELECT Patienten.Nachname, Patienten.Vorname, Patienten.Strasse, Patienten.Wohnort, "
            "Patienten.Postleitzahl, Patienten.Land, Patienten.Geschlecht FROM Patienten "
            "WHERE Patienten.PatientenID=:PatientenID"));
    }
    TADOQuery &query = *FselPatientKopf;
    query.Parameters().SetValues(QStringLiteral("PatientenID"), ID);
    TQueryReading reading(query);
    TPatientKopf kopf;
    kopf.PatientenID = ID;
    // An unknown patient gives a header with only PatientenID set.
    if (query.IsEmpty())
        return kopf;
    // Columns 0 and 1 serve twice: as the name here and as the start of the address line below.
    kopf.Name = JoinNames(query.Fields(0)->AsString(), query.Fields(1)->AsString());
    // The address line joins the same columns as selPatientAnschrift, in its order.
    for (int i = 0; i < 6; ++i)
        kopf.Anschrift = JoinNames(kopf.Anschrift, query.Fields(i)->AsString());
    // Geschlecht keeps its default when the column is null.
    if (const TField *geschlecht = query.Fields(6); !geschlecht->IsNull())
        kopf.Geschlecht = geschlecht->AsInteger();
    return kopf;
}

QString TADODatenModule::PatienteMailAdresse(int ID)
{
    return ValueOf(QStringLiteral("selPatientemailAdresse"), QStringLiteral("PatientenID"), ID,
                   QStringLiteral("emailAdresse"))
        .toString();
}

double TADODatenModule::PatientAbrechnungsfaktor(int ID)
{
    return ValueOf(QStringLiteral("selPatientAbrechnungsfaktor"), QStringLiteral("PatientenID"), ID,
                   QStringLiteral("Abrechnungsfaktor"))
        .toDouble();
}

int TADODatenModule::References(int ID, int IDTyp)
{
    TADOQuery &query = *FQueries.value(QStringLiteral("selAnzahlAbrechnungen"));
    // Any other kind sets no key, and a count over Null keys is 0.
    SetKeyParams(query, ID, IDTyp >= 1 && IDTyp <= 4 ? 1 << (IDTyp - 1) : -1);
    TQueryReading reading(query);
    return query.FieldByName(QStringLiteral("AnzahlAbrechnungen"))->AsInteger();
}

bool TADODatenModule::SetEinzelterminData(int ID, TEinzelterminData *Data)
{
    // A null Data or an unknown appointment gives false and leaves Data untouched.
    if (!Data)
        return false;
    TADOQuery &query = *FQueries.value(QStringLiteral("selEinzeltermin"));
    query.Parameters().SetValues(QStringLiteral("EinzelterminID"), ID);
    {
        // The block closes selEinzeltermin before PatientName runs its own query below.
        TQueryReading reading(query);
        if (query.IsEmpty())
            return false;
        const auto field = [&](const char *name) { return query.FieldByName(QString::fromLatin1(name)); };
        Data->EinzelterminID = field("EinzelterminID")->AsInteger();
        Data->PatientenID = field("PatientenID")->AsInteger();
        Data->BeginnDatum = field("BeginnDatum")->AsDate();
        Data->BeginnUhrzeit = field("BeginnUhrzeit")->AsTime();
        Data->EndDatum = field("EndDatum")->AsDate();
        Data->EndUhrzeit = field("EndUhrzeit")->AsTime();
        if (field("Farbe")->IsNull()) {
            // No colour of its own: the appointment shows the default colour.
            TStdRegistry registry(FSettingsFile);
            registry.OpenKey(ParameterKey, false);
            Data->Farbe = registry.ReadIntegerDef(QStringLiteral("Terminfarbe"), DefaultTerminfarbe);
        } else {
            Data->Farbe = field("Farbe")->AsInteger();
        }
        Data->Flag = field("Flag")->AsInteger();
        Data->Notiz = field("Notiz")->AsString();
        // Enabled is true only when Referenziert is 0.
        Data->Enabled = field("Referenziert")->AsInteger() == 0;
    }
    Data->Teilnehmer = PatientName(Data->PatientenID);
    return true;
}

void TADODatenModule::SetKeyParams(TADOQuery &Query, int FremdID, int FremdIDTyp)
{
    // Maps a kind to its parameter name; 3, negative values and anything else name none and leave
    // every parameter null.
    QString name;
    switch (FremdIDTyp) {
    case 0: name = QStringLiteral("PositionsID"); break;
    case 1: name = QStringLiteral("BefragungsID"); break;
    case 2: name = QStringLiteral("BehandlungsID"); break;
    case 4: name = QStringLiteral("EinzelterminID"); break;
    case 8: name = QStringLiteral("PatientenID"); break;
    default: break;
    }
    // Null everywhere first, so that an OR over all link columns matches only the wanted one.
    Query.Parameters().ClearValues();
    if (!name.isEmpty())
        SetParamValues(Query, name, FremdID);
}

void TADODatenModule::SetParamValues(TADOQuery &Query, const QString &Name, const QVariant &Value)
{
    // Matched without case and not stopped at the first hit, so a statement that names a parameter
    // more than once gets every occurrence set.
    for (int i = 0; i < Query.Parameters().Count(); ++i)
        if (Query.Parameters()[i].Name().compare(Name, Qt::CaseInsensitive) == 0)
            Query.Parameters()[i].SetValue(Value);
}

void TADODatenModule::UnlinkAbgerechnetePositionen(int FremdID, int FremdIDTyp)
{
    TADOQuery &query = *FQueries.value(QStringLiteral("UnlinkAbgerechnetePosition"));
    // Which positions lose their link is chosen by the one key SetKeyParams sets; an unknown kind
    // leaves all keys null.
    SetKeyParams(query, FremdID, FremdIDTyp);
    query.ExecSQL();
}

void TADODatenModule::PatientendatenLoeschen(int PatientenID)
{
    // Children before their parents: every statement finds the rows it
    // needs to name the ones it deletes.
    static const char *const Schritte[] = {
        "delPatientAbgerechnetePositionen", "delPatientPositionen", "delPatientBefunde",
        "delPatientBehandlungsinformationen", "delPatientBehandlungspunkte", "delPatientBefragungen",
        "delPatientBehandlungen", "delPatientEinzeltermine", "delPatientAuswahlen"};
    // All nine statements run inside one savepoint, released only after the last one; an exception
    // from any step leaves the loop before Release.
    TSavepoint Alles(FKeloDaten);
    for (const char *Schritt : Schritte) {
        TADOQuery &query = *FQueries.value(QString::fromLatin1(Schritt));
        // Only parameters named PatientenID are set, so any other parameter of a statement keeps
        // its value.
        SetParamValues(query, QStringLiteral("PatientenID"), PatientenID);
        query.ExecSQL();
    }
    Alles.Release();
}
