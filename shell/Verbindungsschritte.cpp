#include "shell/Verbindungsschritte.h"

#include "core/ADODaten.h"
#include "core/ADODatenAbfragen.h"
#include "core/ADOQuery.h"
#include "core/KeloOptions.h"
#include "core/KeloPaths.h"
#include "core/StdRegistry.h"
#include "framework/KeloDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>

int RepairFileOptions(TADODatenModule &Daten, TdmKeloOptions &Optionen, const QString &TemplateFolder)
{
    // On a practice server the options are every workstation's: a path
    // found missing here may be another workstation's install or a share
    // not mounted here, and this workstation's own folder written over it
    // would be wrong on all the others (and undo the practice's choice).
    // Each workstation finds its own template of that name where it reads
    // the option (TWordOLE::DefaultFilePath).
    if (Daten.OnServer())
        return 0;
    const char *Sql = nullptr;
    for (const TNamedQueryText &Query : NamedQueryTexts())
        if (qstrcmp(Query.Name, "Dateien") == 0)
            Sql = Query.Sql;
    if (!Sql)
        return 0;
    QList<QPair<QString, QString>> Repairs;
    {
        TADOQuery Dateien(&Daten.ADOCKeloDaten());
        Dateien.SetSQL(QString::fromUtf8(Sql));
        Dateien.Open();
        for (Dateien.First(); !Dateien.Eof(); Dateien.Next()) {
            const QString Value = Dateien.FieldByName(QStringLiteral("Value"))->AsString();
            if (Value.isEmpty() || QFileInfo::exists(Value))
                continue;
            // The stored path may come from another system: only its last part counts.
            QString FileName = Value;
            FileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
            FileName = QFileInfo(FileName).fileName();
            const QString Template = QDir(TemplateFolder).filePath(FileName);
            if (!FileName.isEmpty() && QFileInfo(Template).isFile())
                Repairs.append({Dateien.FieldByName(QStringLiteral("Name"))->AsString(), Template});
        }
    }
    int Changed = 0;
    for (const auto &[Name, Path] : Repairs)
        if (Optionen.SetOption(Name, Path))
            ++Changed;
    return Changed;
}

QString ImportProgramPath()
{
    return QDir(KeloPaths::programFolder()).filePath(QStringLiteral("KeloImport"));
}

bool RunAutoImport(const QString &ImportProgram, const QString &SettingsFile)
{
    if (!QFileInfo(ImportProgram).isFile())
        return false;
    bool Ran = false;
    try {
        TStdRegistry Registry(SettingsFile);
        Registry.OpenKey(QStringLiteral("Software"), true);
        if (Registry.ReadBoolDef(QStringLiteral("AutoImport"), true)) {
            // The program and the settings file as two arguments: the paths
            // may hold blanks, and no shell sees them.
            QProcess Import;
            Import.setProgram(QFileInfo(ImportProgram).absoluteFilePath());
            Import.setArguments({QFileInfo(SettingsFile).absoluteFilePath()});
            Import.start();
            if (Import.waitForStarted())
                Ran = Import.waitForFinished(-1);
        }
        TStdRegistry After(SettingsFile);
        After.OpenKey(QStringLiteral("Software"), true);
        After.WriteBool(QStringLiteral("AutoImport"), false);
    } catch (const ESettingsWriteError &Error) {
        MessageDialog(Error.message(), mtError, mbOK, 0);
    }
    return Ran;
}
