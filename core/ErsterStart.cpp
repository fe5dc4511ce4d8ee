/*
 * Gives an empty data folder its databases on first start. PrepareDataFolder returns at once when
 * the folder, or any folder below it, already holds one of the three database names. Otherwise it
 * builds the content in a hidden temporary folder beside the target and moves it into place with
 * MoveIntoPlace. The content is a copy of the delivered tree when IsCompleteDelivery accepts that
 * tree, or else empty schema databases with the built-in texts. Every failure is raised as
 * EDatabaseError. The QTemporaryDir removes whatever is left of the build folder when
 * PrepareDataFolder returns or throws.
 */
#include "core/ErsterStart.h"

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloMessages.h"
#include "core/KeloSchema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace ErsterStart {

namespace {

// HasDatabases looks for these names at any depth, and one match of any of them counts as an
// existing data folder.
const QStringList DatabaseNames = {QStringLiteral("KeloData.db"), QStringLiteral("KeloPicture.db"),
                                   QStringLiteral("KeloLng.db")};

// The delivered folder is usable when it holds all three kinds of database.
bool IsCompleteDelivery(const QString &Folder)
{
    // Data and picture databases must sit directly in Folder, while the language database may sit
    // in any subfolder, such as the DEU layout that CreateEmptyDatabases writes.
    if (!QFileInfo(QDir(Folder).filePath(QStringLiteral("KeloData.db"))).isFile()
        || !QFileInfo(QDir(Folder).filePath(QStringLiteral("KeloPicture.db"))).isFile())
        return false;
    // hasNext is true once any match exists, including a KeloLng.db directly in Folder.
    QDirIterator languages(Folder, {QStringLiteral("KeloLng.db")}, QDir::Files, QDirIterator::Subdirectories);
    return languages.hasNext();
}

// Copies the files and subfolders of From into To recursively, creating each folder before filling
// it; symbolic links are left out by the filter.
void CopyTree(const QString &From, const QString &To)
{
    const QDir source(From);
    // mkpath also succeeds when To already exists, so the freshly made build folder passes.
    if (!QDir().mkpath(To))
        throw EDatabaseError(QStringLiteral("Der Ordner \u201E%1\u201C kann nicht angelegt werden.").arg(To));
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString target = QDir(To).filePath(entry.fileName());
        if (entry.isDir()) {
            CopyTree(entry.absoluteFilePath(), target);
        } else if (!QFile::copy(entry.absoluteFilePath(), target)) {
            throw EDatabaseError(QStringLiteral("Die Datei \u201E%1\u201C kann nicht nach \u201E%2\u201C kopiert werden.")
                                     .arg(entry.absoluteFilePath(), target));
        }
    }
}

// Opens its own connection to the new language database and writes every built-in text in one
// transaction, through the one ResourceIdent parameter that fills two columns.
void FillBuiltInTexts(const QString &LanguageDatabase)
{
    TADOConnection connection;
    connection.Open(LanguageDatabase);
    connection.BeginTrans();
    TADOQuery insert(&connection);
    // Numbered texts carry their string-table number as ResourceString: they
    // are no plain texts, so that ResourceIdent never maps a word such as
    // "Nachname" to a number instead of its field name.
    insert.SetSQL(QStringLiteral("INSERT INTO Texte (ResourceIdent, Text, ResourceString) "
                                 "VALUES (:ResourceIdent, :Text, :ResourceIdent)"));
    // Ids run from 1 to BuiltInResourceTextCount inclusive; with a count of 0 only an empty
    // transaction is committed.
    for (int id = 1; id <= BuiltInResourceTextCount; ++id) {
        insert.ParamByName(QStringLiteral("ResourceIdent")).SetValue(QString::number(id));
        insert.ParamByName(QStringLiteral("Text")).SetValue(BuiltInResourceText(id));
        insert.ExecSQL();
    }
    // An exception from ExecSQL leaves this commit out.
    connection.CommitTrans();
}

// Moves the finished Built folder to Target. A Target that exists (holding
// other files, but no database) receives the entries one by one, the practice
// database last, so that a start after an interruption still sees no
// complete data folder rather than a mixed one.
void MoveIntoPlace(const QString &Built, const QString &Target)
{
    QDir target(Target);
    // An existing but empty target is removed so that the whole build folder can be renamed onto
    // it in one step; if rmdir fails, the target is filled entry by entry below.
    if (target.exists() && target.isEmpty())
        target.rmdir(Target);
    if (!QFileInfo::exists(Target)) {
        if (!QDir().rename(Built, Target))
            throw EDatabaseError(QStringLiteral("Der Datenordner \u201E%1\u201C kann nicht angelegt werden.").arg(Target));
        return;
    }
    // Hidden entries are listed as well, so nothing is left behind in Built.
    QStringList entries = QDir(Built).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // For example, DEU, KeloData.db, KeloPicture.db is reordered to DEU, KeloPicture.db,
    // KeloData.db.
    if (entries.removeOne(QStringLiteral("KeloData.db")))
        entries << QStringLiteral("KeloData.db");
    for (const QString &entry : entries) {
        const QString to = QDir(Target).filePath(entry);
        // Nothing in Target is overwritten: the first entry that already exists stops the move
        // with an error, and the entries moved before it stay in Target.
        if (QFileInfo::exists(to) || !QDir().rename(QDir(Built).filePath(entry), to))
            throw EDatabaseError(QStringLiteral("\u201E%1\u201C kann nicht in den Datenordner verschoben werden.").arg(to));
    }
}

} // namespace

bool HasDatabases(const QString &Folder)
{
    // A path that does not exist, or is a file, holds no databases.
    if (!QFileInfo(Folder).isDir())
        return false;
    QDirIterator it(Folder, DatabaseNames, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}

void CreateEmptyDatabases(const QString &Folder)
{
    const QDir folder(Folder);
    KeloSchema::createDataDatabase(folder.filePath(QStringLiteral("KeloData.db")));
    KeloSchema::createPictureDatabase(folder.filePath(QStringLiteral("KeloPicture.db")));
    // The German language database goes into the subfolder DEU; KeloSchema receives 1031 and
    // "Deutsch" as they stand.
    const QString language = folder.filePath(QStringLiteral("DEU/KeloLng.db"));
    KeloSchema::createLanguageDatabase(language, 1031, QStringLiteral("Deutsch"));
    // The texts are written only after the schema exists, through the separate connection that
    // FillBuiltInTexts opens.
    FillBuiltInTexts(language);
}

TErgebnis PrepareDataFolder(const QString &DataFolder, const QString &DeliveredFolder)
{
    // cleanPath drops a trailing separator, so "/x/Daten/" becomes "/x/Daten" and absolutePath
    // below yields "/x" rather than the folder itself.
    const QString target = QDir::cleanPath(DataFolder);
    // A folder whose entries cannot be listed would look empty.
    const QFileInfo folder(target);
    if (folder.isDir() && !(folder.isReadable() && folder.isExecutable()))
        throw EDatabaseError(QStringLiteral("Der Datenordner \u201E%1\u201C kann nicht gelesen werden: Es fehlt die "
                                            "Berechtigung, seinen Inhalt zu lesen.")
                                 .arg(QDir::toNativeSeparators(target)));
    // This is true even when the databases sit only in subfolders, and it returns before anything
    // is written.
    if (HasDatabases(target))
        return TErgebnis::Vorhanden;

    const QString parent = QFileInfo(target).absolutePath();
    // The build folder is made in the target's parent, so the final rename only moves it within
    // that parent.
    if (!QDir().mkpath(parent))
        throw EDatabaseError(QStringLiteral("Der Ordner \u201E%1\u201C kann nicht angelegt werden.").arg(parent));
    // QTemporaryDir replaces XXXXXX with unique characters, and the leading dot hides the build
    // folder on Unix-like systems.
    QTemporaryDir building(QDir(parent).filePath(QStringLiteral(".Daten-XXXXXX")));
    if (!building.isValid())
        throw EDatabaseError(QStringLiteral("In \u201E%1\u201C kann kein Ordner angelegt werden: %2")
                                 .arg(parent, building.errorString()));

    // An empty or incomplete delivered folder does not fail the call; it leads to empty databases
    // instead.
    const bool delivered = !DeliveredFolder.isEmpty() && IsCompleteDelivery(DeliveredFolder);
    if (delivered)
        CopyTree(DeliveredFolder, building.path());
    else
        CreateEmptyDatabases(building.path());

    MoveIntoPlace(building.path(), target);
    return delivered ? TErgebnis::Kopiert : TErgebnis::Neu;
}

} // namespace ErsterStart
