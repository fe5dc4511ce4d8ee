#pragma once

#include <QList>
#include <QString>

#include <functional>

// Where the program keeps its settings file and its data folder: beside the
// program while the program's folder is writable (a build tree, a portable
// install), otherwise in the user's folders (XDG: the data in
// ~/.local/share/KeloProfessional/, the settings in
// ~/.config/KeloProfessional/) — unless the practice's data already lies
// beside the program (see dataFolder()). A program installed by a package
// (its delivered data in ../share/keloprofessional/) always uses the user's
// folders, even when root could write beside it.
namespace KeloPaths {

QString programFolder();
bool programFolderWritable();

// Where a package puts the delivered data, seen from the program's folder
// ("bin/"): "../share/keloprofessional/Standarddaten".
QString installedDeliveredFolder(const QString &ProgramFolder);
// Whether a program in ProgramFolder keeps its data and settings beside it:
// the folder is writable and the program is not an installed one (one whose
// delivered data lies in the installed place rather than beside it).
bool PortableForm(const QString &ProgramFolder, bool ProgramFolderWritable);
bool portable();

// The user's own folders of the program (XDG data and config homes).
QString userDataFolder();
QString userConfigFolder();

// The program's path with the extension ".ini" (or the same file name in the
// user's config folder).
QString settingsFile();

// What a folder is like, as far as choosing the data folder needs to know.
struct TOrdnerZustand
{
    bool Exists = false;
    bool Readable = false;      // its entries can be listed
    bool Writable = false;      // a file can be made in it
    bool HasDatabases = false;  // it (or a folder below) holds a practice database
};
using TOrdnerPruefung = std::function<TOrdnerZustand(const QString &Folder)>;
// Asks the file system itself.
TOrdnerZustand PruefeOrdner(const QString &Folder);

// The data folder and whether it can be used.
struct TDatenordner
{
    QString Ordner;   // with a trailing slash
    // Empty when the folder can be used (or made on the first start);
    // otherwise a German message that says where the data is and why the
    // program cannot use it. The folder must then be neither filled with a
    // first-start copy nor connected.
    QString Problem;
};

// "Daten/" beside the program when the program's folder is writable, or when
// the practice's data already lies there and that folder is writable;
// otherwise the application-data folder. The data that exists is never
// silently replaced by an empty practice elsewhere: data beside the program
// that cannot be written, and a data folder that cannot be read, come back
// with a Problem.
TDatenordner ChooseDataFolder(const QString &ProgramFolder, bool ProgramFolderWritable, const QString &UserFolder,
                              const TOrdnerPruefung &Pruefe = PruefeOrdner);
// The choice for this program.
TDatenordner dataFolder();

// dataFolder().Ordner.
QString defaultDataFolder();

// Whether a file can be made in Folder, asked of the file system itself:
// SQLite writes its journal beside a database while it stores a change.
bool OrdnerBeschreibbar(const QString &Folder);

// One database file and whether a change can be stored in it.
struct TSchreibzugriff
{
    QString Datei;                  // full path
    bool DateiBeschreibbar = true;  // the file itself may be written
    bool OrdnerBeschreibbar = true; // its folder takes the journal beside it
};

// Empty when a change can be stored in every file; otherwise a German
// message for the start: each folder that cannot be written and each file
// that is write-protected, by full path, that the data can be looked at but
// nothing saved, and what to do.
QString SchreibschutzProblem(const QList<TSchreibzugriff> &Dateien);

// The archive of sent invoices and reminders (their PDF/A copies):
// "Archiv/" beside the data folder, where the printed documents have always
// been filed. The backup takes it from here too.
QString archiveFolder(const QString &DataFolder);

// The delivered reference data: "Standarddaten/" beside the program, or the
// installed place (installedDeliveredFolder) when there is none beside it.
// The first start copies it into an empty data folder, and a restore takes
// from it the delivered pages and templates a backup lacks.
QString DeliveredFolder(const QString &ProgramFolder);
QString deliveredFolder();

} // namespace KeloPaths
