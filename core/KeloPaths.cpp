#include "core/KeloPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace KeloPaths {

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool programFolderWritable()
{
    // Ask the file system itself rather than the permission bits, which lie
    // for root and for network shares.
    QTemporaryFile probe(QDir(programFolder()).filePath(QStringLiteral(".kelo-write-probe-XXXXXX")));
    return probe.open();
}

static QString userFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder;
}

QString settingsFile()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString name = program.completeBaseName() + QStringLiteral(".ini");
    const QString folder = programFolderWritable() ? program.absolutePath() : userFolder();
    return QDir(folder).filePath(name);
}

QString defaultDataFolder()
{
    const QString folder = programFolderWritable() ? programFolder() : userFolder();
    return QDir(folder).filePath(QStringLiteral("Daten")) + QLatin1Char('/');
}

} // namespace KeloPaths
