#pragma once

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatenHelfer.h"
#include "core/KeloMessages.h"
#include "core/KeloPaths.h"
#include "core/VarAVLTree.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class TStdRegistry;

// The texts of one component: a row of the language database's Komponenten.
// List-like components hold several lines in Caption and Hint.
struct TComponentData
{
    QString Caption;
    QString Hint;
};
using PComponentData = TComponentData *;

// One language database found below the data folder.
struct TKeloDBData
{
    QString LanguageName;      // EboSysDB.Sprache, at most 100 characters
    QString DataFilePathName;  // full path of the KeloLng.db file
    QString Translators;       // EboSysDB.Uebersetzer
    // On the practice server: the language's schema ("kelolng_deu"); the
    // path above then names the workstation's own language folder, which
    // keeps the templates and help pages. Empty for a file.
    QString Schema = QString();
};
using PKeloDBData = TKeloDBData *;

// Component path → texts. Owns its records: removing a node frees its record.
class TComponentIndex : public TVarAVLTree
{
public:
    ~TComponentIndex() override;
    // Takes ownership; a path already present keeps its first record and the
    // new one is freed.
    void Add(const QString &Path, TComponentData *Data);
    TComponentData *GetComponent(const QString &Path) const;

protected:
    void DoDeletion(void *Data) override;
};

// Language id → language database. Owns its records like TComponentIndex.
class TKeloDBIndex : public TVarAVLTree
{
public:
    ~TKeloDBIndex() override;
    // Takes ownership; an id already present keeps its first record.
    void Add(int LangID, TKeloDBData *Data);
    TKeloDBData *GetKeloDB(int LangID) const;
    // All language ids in ascending order.
    std::vector<int> LangIDs() const;

protected:
    void DoDeletion(void *Data) override;
};

// Called by MergeFields for a placeholder that no dataset answers.
using TMergeFieldEvent = std::function<void(QString &Value, const QString &Ident)>;

// What a window's header shows of a patient; empty texts and no sex for a
// missing row.
struct TPatientKopf
{
    int PatientenID = 0;
    QString Name;
    QString Anschrift;
    std::optional<int> Geschlecht;  // Patienten.Geschlecht, empty for Null
};

// The single data module of the program: the connections to the practice,
// picture and language databases, the language choice and the texts of the
// user interface, and the small lookups over the practice data that many
// windows share. Created once at start (it connects at once) and reached
// through ADODatenModule().
//
//   TADODatenModule daten;                       // ConnectDBs, language, texts
//   if (!daten.Connected()) ...                  // the main window decides
//   QString name = daten.PatientName(7);
//   SetComponents(daten, this);                  // translate a window (framework)
//
// Database files: "KeloData.db", "KeloPicture.db" in the data folder unless
// the settings section "Voreinstellungen\Datenbanken" names existing files
// under those value names; every "KeloLng.db" below the data folder is a
// language. Every failure to open one is shown through MessageDialog and the
// other files are still connected; so is a data folder without any language
// database. Databases that are connected but cannot be written (a
// write-protected folder or file) are said at once, not at the first save;
// they stay connected for reading. A file is identified read-only before it is opened for writing:
// a file of another program, or a damaged one, is reported and left exactly
// as it was.
//
// Every lookup helper sets its parameters, opens its query, reads and closes
// it again; a helper never leaves a query open. Outside values reach SQL
// only as bound parameters.
class TADODatenModule : public QObject
{
    Q_OBJECT
public:
    // The program's settings file and data folder (KeloPaths).
    explicit TADODatenModule(QObject *parent = nullptr);
    // A given settings file and data folder (with or without trailing slash).
    TADODatenModule(const QString &SettingsFile, const QString &DataFolder, QObject *parent = nullptr);
    // Without Connect the module starts unconnected and without a language,
    // for a data folder the program must not touch (KeloPaths::TDatenordner).
    TADODatenModule(const QString &SettingsFile, const QString &DataFolder, bool Connect, QObject *parent = nullptr);
    ~TADODatenModule() override;

    TADODatenModule(const TADODatenModule &) = delete;
    TADODatenModule &operator=(const TADODatenModule &) = delete;

    // Connections.
    TADOConnection &ADOCKeloDaten() { return FKeloDaten; }
    TADOConnection &ADOCKeloLng() { return FKeloLng; }
    TADOConnection &ADOCKeloBilder() { return FKeloBilder; }

    // Connects all databases; true when the picture and data databases and at
    // least one language database were opened and identified. When the
    // settings choose the practice server (core/Praxisserver.h), its schemas
    // take the place of the files: a server that cannot be reached or holds
    // no practice of ours is said in German, and connections open so far
    // stay as they were.
    bool ConnectDBs();
    // Whether the connections are on the practice server.
    bool OnServer() const { return FKeloDaten.Backend() == TDatabaseBackend::PostgreSQL; }
    bool Connected() const { return FConnected; }
    QString SettingsFile() const { return FSettingsFile; }
    QString DataFolder() const { return FDataFolder; }

    // Opens `Path` on `Connection` and checks its identification row; with an
    // index, registers the language of the file. Shows its own messages.
    bool OpenDatabase(TADOConnection &Connection, const QString &Path, TKeloDBIndex *LanguageIndex);
    // The same for a schema of the practice server.
    bool OpenServerSchema(TADOConnection &Connection, const TServerSettings &Server, const QString &Schema,
                          TKeloDBIndex *LanguageIndex);

    // How much of a file is read before it is connected. Always: the
    // identification, the schema and the size its header promises (a
    // truncated file), which costs the same for any size of practice. With
    // the full check also every page ("PRAGMA quick_check"), which reads the
    // whole file: at the start after a run that did not end cleanly. Set
    // before the module connects; for every module of the program.
    static void SetFullCheckOnConnect(bool Full);
    static bool FullCheckOnConnect();

    // Languages.
    int Language() const { return FLanguage; }
    void SetLanguage(int Value);
    const TKeloDBIndex &LanguageIndex() const { return FLanguageIndex; }
    // The language id of the database the language connection is on (0 when
    // none): before the first choice (no "Parameter" yet) the texts come
    // from the language found last, which is then the language in use.
    int ConnectedLanguageID() const;
    // Folder of the current language database with a trailing "/" (before the
    // first choice: of the language connected), empty without any language.
    QString GetLanguagePath() const;
    // The language id of the desktop's language (primary language in bits 0 to 9, sub-language above).
    static int SystemLanguageID();

    // Texts.
    void LoadResources();
    const TComponentIndex &ComponentIndex() const { return FComponentIndex; }
    // The texts stored for a component path ("fmPatienten\\tbtnWord"), else
    // for the component's name or base name under "*"; translating a window
    // is SetComponents (framework/ComponentTexts.h).
    TComponentData *FindComponent(const QString &Path, const QString &Name) const;
    QString ResourceText(const QString &Ident) const;
    QString ResourceIdent(const QString &Text) const;
    QString CheckText(const QString &Angabe) const;

    // Invoices and templates.
    QString AutoRechnungsnummer();
    // Fills the placeholders "<Name>" of Template. Names are the translated
    // field names (mapped back by ResourceIdent); the datasets are asked in
    // order, each by its mode: 0 = key/value rows ("Name"/"Value", else the
    // first two columns), 1 = a column of the current row. Money columns are
    // formatted with CurrencyFormat. A placeholder no dataset answers goes to
    // OnField (once per name). A placeholder is the text between a ">" and
    // the last "<" before it, so "Betrag < 50: <Vorname>" keeps its "<". An
    // empty value also removes the template's character before the
    // placeholder (never one of a value just before it); a "<" without ">"
    // ends the merge. Values are inserted as they are and never scanned for
    // placeholders again.
    // False when a dataset could not be opened: the message was shown and
    // Result is unchanged.
    bool MergeFields(const std::vector<TDataSet *> &DataSets, const std::vector<int> &Modes, const QString &Template,
                     const TMergeFieldEvent &OnField, QString &Result);
    // Number format of money values in merged texts ("Waehrungsformat").
    QString CurrencyFormat() const { return FCurrencyFormat; }
    void SetCurrencyFormat(const QString &Format) { FCurrencyFormat = Format; }

    // Lookups; a missing row gives 30.12.1899, the empty text or 0.
    QDate BefragungsDatum(int ID);
    QDate BehandlungsDatum(int ID);
    QDate EinzelterminDatum(int ID);
    QString Beschreibung(int ID, int IDTyp);
    QString Einzelterminkennzeichnung(int ID);
    int EinzelterminPatientenID(int ID);
    int EinzelterminReferenziert(int ID);
    void UpdateEinzeltermin(int ID);
    QString Folgetermine(int ID, const QDate &ADate);
    QString PatientName(int ID);
    QString PatientAnschrift(int ID);
    // Name (as PatientName), address (as PatientAnschrift) and sex of the
    // patient from one reading of the row, for a header that shows them all.
    TPatientKopf PatientKopf(int ID);
    QString PatienteMailAdresse(int ID);
    double PatientAbrechnungsfaktor(int ID);
    int References(int ID, int IDTyp);
    // False (Data untouched) when the appointment does not exist.
    bool SetEinzelterminData(int ID, TEinzelterminData *Data);
    void SetKeyParams(TADOQuery &Query, int FremdID, int FremdIDTyp);
    void SetParamValues(TADOQuery &Query, const QString &Name, const QVariant &Value);
    void UnlinkAbgerechnetePositionen(int FremdID, int FremdIDTyp);
    // Deletes what belongs to the patient alone, all or nothing: the
    // appointments with their interviews, findings, treatments, notes and
    // points, the items not yet invoiced, the patient's places in the
    // selections. Invoiced items lose their links and stay on their invoices,
    // and the invoices stay as they are: the books keep them. The patient's
    // own row is the caller's (the record window deletes it in the same
    // transaction).
    void PatientendatenLoeschen(int PatientenID);

    // The named queries ("Patient", "Rechnung", "selAnzahlAbrechnungen" …).
    TADOQuery *Query(const QString &Name) const;
    QStringList QueryNames() const;
    // A query object of its own with the text of a named query, on the
    // connection that text belongs to; nullptr for an unknown name. For users
    // on another thread (the catalog loaders): a query object belongs to the
    // one thread that uses it.
    TADOQuery *NewQuery(const QString &Name, QObject *Parent);

private:
    void Initialize();
    bool ConnectServer(const TServerSettings &Server);
    // The workstation's language folder for a language schema of the server.
    QString LanguageFolderOf(const QString &Schema) const;
    TADOQuery *AddQuery(TADOConnection &Connection, const QString &Name, const QString &Sql);
    void CreateQueries();
    static QString DatabaseFileName(const TStdRegistry &Registry, const QString &Name, const QString &Default);
    // Opens every language database below Folder; returns how many files it found.
    int ScanLanguageDatabases(const QString &Folder);
    // Says in one warning which connected databases cannot take a change.
    void ReportWriteProtection();
    bool ConnectionError(TADOConnection &Connection, const QString &Path, bool WasOpen, const QString &OldPath,
                         const QString &Reason);
    void ApplyComponent(QObject *Component, const TComponentData &Data);
    QVariant ValueOf(const QString &QueryName, const QString &ParamName, const QVariant &ID, const QString &Field);
    QString MergeValue(const std::vector<TDataSet *> &DataSets, const std::vector<int> &Modes, const QString &Ident,
                       const TMergeFieldEvent &OnField);

    QString FSettingsFile;
    QString FDataFolder;
    TADOConnection FKeloDaten;
    TADOConnection FKeloLng;
    TADOConnection FKeloBilder;
    TServerSettings FServer;
    bool FConnected = false;
    bool FDestroying = false;
    int FLanguage = 0;
    TComponentIndex FComponentIndex;
    TKeloDBIndex FLanguageIndex;
    QHash<QString, TADOQuery *> FQueries;
    TADOQuery *FselPatientKopf = nullptr;
    // The open Texte by identifier and by text (rows without ResourceString).
    QHash<QString, QString> FTextByIdent;
    QHash<QString, QString> FIdentByText;
    QString FCurrencyFormat = QStringLiteral("#,##0.00");
};

// The data module of the running program, or nullptr while there is none.
TADODatenModule *ADODatenModule();

// Whether a change can be stored in a connected database: the file system
// is asked (the file may be written, its folder takes a journal) unless a
// test puts its own answer in. ConnectDBs asks it for every database it
// connected and says at once, in one warning, what cannot be written.
// Answers the function it replaces; an empty one brings the file system back.
using TSchreibpruefung = std::function<KeloPaths::TSchreibzugriff(const TADOConnection &Connection)>;
TSchreibpruefung SetSchreibpruefung(TSchreibpruefung Pruefung);
