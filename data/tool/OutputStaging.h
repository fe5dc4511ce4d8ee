#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A build's files are written into a hidden folder inside the output folder
// and moved into place only when everything has been written and checked:
// a failed build leaves the previous output as it was and no half file.
// Files replace their predecessors by rename (atomic on the same file
// system); folders of pages replace theirs as a whole.
//
//   TOutputStaging staging(outputDir);
//   KeloSchema::createDataDatabase(staging.path("KeloData.db"));
//   ...
//   staging.commit({"KeloData.db", "DEU/KeloLng.db"});
class TOutputStaging
{
public:
    explicit TOutputStaging(const QString &outputDir);

    QString path(const QString &relative) const;
    void commit(const QStringList &entries);

private:
    QString FOutputDir;
    QTemporaryDir FStaging;
};
