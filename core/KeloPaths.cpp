/*
 * Decides where the program's settings file, data folder, archive and delivered reference data
 * live, and builds German start messages when a data folder or database file cannot be used.
 * Portability, meaning a writable program folder that is not an installed one, steers both the
 * settings file and the data folder. ChooseDataFolder takes its folder check as a parameter, so
 * its choice rests only on the states it is given; PruefeOrdner is the check against the real file
 * system. Whether a folder can be written is tested by creating a temporary file, not by reading
 * permission bits.
 */
#include "core/KeloPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace KeloPaths {

namespace {

// Ask the file system itself rather than the permission bits, which lie for
// root and for network shares.
bool CanCreateFileIn(const QString &Folder)
{
    // The probe file is removed when the object is destroyed on return; in a missing folder open
    // fails and the answer is false.
    QTemporaryFile probe(QDir(Folder).filePath(QStringLiteral(".kelo-write-probe-XXXXXX")));
    return probe.open();
}

QString WithSlash(const QString &Folder)
{
    // cleanPath drops a trailing slash, so exactly one is added back: "/a/b//" becomes "/a/b/".
    QString folder = QDir::cleanPath(Folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString Quoted(const QString &Text)
{
    // Wraps the path in German quotation marks with the platform's separators.
    return QStringLiteral("\u201E%1\u201C").arg(QDir::toNativeSeparators(Text));
}

QString UnreadableProblem(const QString &Folder)
{
    return QStringLiteral("Der Datenordner %1 kann nicht gelesen werden: Es fehlt die Berechtigung, seinen Inhalt "
                          "zu lesen.\nKeloProfessional legt dort keine neuen Daten an. Bitte geben Sie Ihrem "
                          "Benutzer Leserechte und Schreibrechte f\u00FCr diesen Ordner und starten Sie das "
                          "Programm erneut.")
        .arg(Quoted(Folder));
}

} // namespace

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool programFolderWritable()
{
    return CanCreateFileIn(programFolder());
}

QString installedDeliveredFolder(const QString &ProgramFolder)
{
    // From "/usr/bin" this gives "/usr/share/keloprofessional/Standarddaten".
    return QDir::cleanPath(QDir(ProgramFolder).filePath(QStringLiteral("../share/keloprofessional/Standarddaten")));
}

static QString besideDeliveredFolder(const QString &ProgramFolder)
{
    return QDir(ProgramFolder).filePath(QStringLiteral("Standarddaten"));
}

bool PortableForm(const QString &ProgramFolder, bool ProgramFolderWritable)
{
    // Counts as installed only when there is no Standarddaten beside the program but there is one
    // in the installed place; a writable program folder with neither is portable.
    const bool installed = !QFileInfo(besideDeliveredFolder(ProgramFolder)).isDir()
                           && QFileInfo(installedDeliveredFolder(ProgramFolder)).isDir();
    return ProgramFolderWritable && !installed;
}

bool portable()
{
    return PortableForm(programFolder(), programFolderWritable());
}

// Named by the program, not by Qt's organisation and application names,
// which are not yet set when the crash handler asks for the settings file.
static QString userFolder(QStandardPaths::StandardLocation Location)
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(Location)).filePath(QStringLiteral("KeloProfessional"));
    // Created on every call so the folder exists before a file is written into it; a failure is
    // not reported here.
    QDir().mkpath(folder);
    return folder;
}

QString userDataFolder()
{
    return userFolder(QStandardPaths::GenericDataLocation);
}

QString userConfigFolder()
{
    return userFolder(QStandardPaths::GenericConfigLocation);
}

QString settingsFile()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // completeBaseName keeps everything before the last suffix, so ".ini" takes the place of the
    // program's extension, if any.
    const QString name = program.completeBaseName() + QStringLiteral(".ini");
    const QString folder = portable() ? program.absolutePath() : userConfigFolder();
    return QDir(folder).filePath(name);
}

TOrdnerZustand PruefeOrdner(const QString &Folder)
{
    TOrdnerZustand state;
    const QFileInfo info(Folder);
    state.Exists = info.isDir();
    // A missing folder reports every flag false.
    if (!state.Exists)
        return state;
    // Listing needs both read and search permission on the folder.
    state.Readable = info.isReadable() && info.isExecutable();
    state.Writable = CanCreateFileIn(Folder);
    if (state.Readable) {
        // Searches all subfolders; one file of any of the three names anywhere below is enough.
        QDirIterator it(Folder, {QStringLiteral("KeloData.db"), QStringLiteral("KeloPicture.db"),
                                 QStringLiteral("KeloLng.db")},
                        QDir::Files, QDirIterator::Subdirectories);
        state.HasDatabases = it.hasNext();
    }
    return state;
}

TDatenordner ChooseDataFolder(const QString &ProgramFolder, bool ProgramFolderWritable, const QString &UserFolder,
                              const TOrdnerPruefung &Pruefe)
{
    const QString besideProgram = WithSlash(QDir(ProgramFolder).filePath(QStringLiteral("Daten")));
    const QString inUserFolder = WithSlash(QDir(UserFolder).filePath(QStringLiteral("Daten")));
    // A missing folder is accepted, since it can be made on the first start; only one that exists
    // but cannot be listed gets a problem.
    auto checked = [&](const QString &Folder) {
        const TOrdnerZustand state = Pruefe(Folder);
        if (state.Exists && !state.Readable)
            return TDatenordner{Folder, UnreadableProblem(Folder)};
        return TDatenordner{Folder, QString()};
    };
    if (ProgramFolderWritable)
        return checked(besideProgram);

    // With a read-only program folder, Daten beside it is used only when it holds databases and
    // can be written. Holding databases but not writable, it is returned with a problem rather
    // than falling back, so an empty practice never replaces it in the user folder.
    const TOrdnerZustand beside = Pruefe(besideProgram);
    if (beside.Exists && !beside.Readable)
        return {besideProgram, UnreadableProblem(besideProgram)};
    if (beside.Exists && beside.HasDatabases) {
        if (beside.Writable)
            return {besideProgram, QString()};
        return {besideProgram,
                QStringLiteral("Die Praxisdaten liegen im Ordner %1, aber in diesen Ordner darf Ihr Benutzer nicht "
                               "schreiben. KeloProfessional kann dort nichts speichern und verwendet die Daten deshalb "
                               "nicht; es legt auch keine leere Praxis an anderer Stelle an.\nBitte geben Sie Ihrem "
                               "Benutzer Schreibrechte f\u00FCr diesen Ordner, oder kopieren Sie ihn an einen Ort, an "
                               "dem Sie schreiben d\u00FCrfen, und geben Sie diesen in den Optionen unter "
                               "\u201EDatenbanken\u201C an.")
                    .arg(Quoted(besideProgram))};
    }
    return checked(inUserFolder);
}

TDatenordner dataFolder()
{
    const bool besideProgram = portable();
    // When portable the user folder is passed empty and never consulted, which also avoids
    // creating it.
    return ChooseDataFolder(programFolder(), besideProgram, besideProgram ? QString() : userDataFolder());
}

QString defaultDataFolder()
{
    return dataFolder().Ordner;
}

bool OrdnerBeschreibbar(const QString &Folder)
{
    return QFileInfo(Folder).isDir() && CanCreateFileIn(Folder);
}

QString SchreibschutzProblem(const QList<TSchreibzugriff> &Dateien)
{
    // By folder, in the order the files come: a folder that cannot be
    // written is the cause for every file in it.
    QStringList ordner;
    // Folders that cannot be written, in the order they first appear, each with the names of its
    // affected files.
    QHash<QString, QStringList> namenIn;
    QStringList zeilen;
    for (const TSchreibzugriff &zugriff : Dateien) {
        const QFileInfo datei(zugriff.Datei);
        const QString folder = WithSlash(datei.absolutePath());
        if (!zugriff.OrdnerBeschreibbar) {
            if (!ordner.contains(folder))
                ordner << folder;
            namenIn[folder] << datei.fileName();
        }
    }
    for (const QString &folder : ordner)
        zeilen << QStringLiteral("\u2022 In den Ordner %1 darf Ihr Benutzer nicht schreiben (betrifft %2).")
                      .arg(Quoted(folder), namenIn.value(folder).join(QStringLiteral(", ")));
    // Only files whose folder can be written: a file in an unwritable folder is already reported
    // through its folder.
    for (const TSchreibzugriff &zugriff : Dateien)
        if (zugriff.OrdnerBeschreibbar && !zugriff.DateiBeschreibbar)
            zeilen << QStringLiteral("\u2022 Die Datei %1 ist schreibgesch\u00FCtzt.")
                          .arg(Quoted(QFileInfo(zugriff.Datei).absoluteFilePath()));
    // No lines means every file can take a change.
    if (zeilen.isEmpty())
        return QString();
    return QStringLiteral("KeloProfessional kann in diesen Daten keine \u00C4nderung speichern:\n") + zeilen.join(QLatin1Char('\n'))
        + QStringLiteral("\nSie k\u00F6nnen die Daten ansehen, aber jedes Speichern wird abgewiesen.\nBitte geben Sie "
                         "Ihrem Benutzer Schreibrechte f\u00FCr diese Ordner und Dateien und starten Sie das Programm "
                         "erneut. Liegen die Daten auf einem schreibgesch\u00FCtzten Datentr\u00E4ger, kopieren Sie den "
                         "Datenordner an einen Ort, an dem Sie schreiben d\u00FCrfen, und geben Sie die Dateien in den "
                         "Optionen unter \u201EDatenbanken\u201C an.");
}

QString archiveFolder(const QString &DataFolder)
{
    // "…/KeloProfessional/Daten/" gives "…/KeloProfessional/Archiv"; a relative data folder is
    // resolved against the current directory first.
    return QDir::cleanPath(QDir(DataFolder).absoluteFilePath(QStringLiteral("../Archiv")));
}

QString DeliveredFolder(const QString &ProgramFolder)
{
    const QString beside = besideDeliveredFolder(ProgramFolder);
    // A folder beside the program wins; when neither exists, the path beside the program is
    // returned anyway.
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = installedDeliveredFolder(ProgramFolder);
    return QFileInfo(installed).isDir() ? installed : beside;
}

QString deliveredFolder()
{
    return DeliveredFolder(programFolder());
}

} // namespace KeloPaths
