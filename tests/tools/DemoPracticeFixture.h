/*
 * Sets up real practice databases for the demo generator tests. TStandarddatenCopy copies the
 * delivered data, picture and German language databases into a temporary folder that is removed
 * with the object. generateDemo opens the copy's data and language files, reads the catalog from
 * them and runs the generator into the data file. A suite creates a copy, checks valid(),
 * generates, and then opens its own connection to read the result.
 */
#pragma once

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "tools/demodata/DemoCatalog.h"
#include "tools/demodata/DemoPracticeGenerator.h"
#include "tests/support/DatabaseRows.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <vector>

// A fresh copy of the delivered databases in a temporary folder.
class TStandarddatenCopy
{
public:
    // The DEU subfolder is made before copying because QFile::copy does not create folders. A
    // failed copy is not reported here; callers learn of it through valid().
    TStandarddatenCopy()
    {
        const QString source = QStringLiteral(KELO_STANDARDDATEN_DIR);
        for (const QString &file : {QStringLiteral("KeloData.db"), QStringLiteral("KeloPicture.db"), QStringLiteral("DEU/KeloLng.db")}) {
            QDir().mkpath(QFileInfo(FDir.filePath(file)).absolutePath());
            QFile::copy(source + QLatin1Char('/') + file, FDir.filePath(file));
        }
    }
    // Only the data and language copies are checked; the picture file is not.
    bool valid() const { return FDir.isValid() && QFileInfo(dataFile()).isFile() && QFileInfo(languageFile()).isFile(); }
    QString dataFile() const { return FDir.filePath(QStringLiteral("KeloData.db")); }
    QString languageFile() const { return FDir.filePath(QStringLiteral("DEU/KeloLng.db")); }

private:
    // The folder and every copy in it are deleted when this member is destroyed.
    QTemporaryDir FDir;
};

// Generates a demo practice into `copy` and returns what was written.
inline TDemoSummary generateDemo(const TStandarddatenCopy &copy, const TDemoOptions &options)
{
    // Both connections are local, so they are closed by the time the caller opens the data file
    // again.
    TADOConnection data, lng;
    data.Open(copy.dataFile());
    lng.Open(copy.languageFile());
    return TDemoPracticeGenerator(data, TDemoCatalog::read(data, lng), options).run();
}
