/*
 * Runs the whole build: it creates the three empty databases in a staging folder and fills them,
 * one transaction each, from the catalog, reference tables, page outlines and charts. It then
 * commits and re-checks them, stages the page folders and templates, and finally moves every entry
 * into the output folder. Optional content that is absent becomes a note instead of an error, and
 * nothing reaches the output folder before staging.commit.
 */
#include "data/tool/DataBuilder.h"
#include "data/tool/TemplateBuilder.h"

#include "core/ADOConnection.h"
#include "core/KeloSchema.h"
#include "data/tsv/BuildError.h"
#include "data/tool/BuiltDatabaseCheck.h"
#include "data/tool/CatalogBuilder.h"
#include "data/tool/DeliveredContentCheck.h"
#include "data/tool/ChartBuilder.h"
#include "data/tool/OutputStaging.h"
#include "data/tool/PageOutlineBuilder.h"
#include "data/tool/ReferenceTablesBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString DataFile = QStringLiteral("KeloData.db");
const QString LanguageFile = QStringLiteral("DEU/KeloLng.db");
const QString PictureFile = QStringLiteral("KeloPicture.db");
constexpr int German = 1031;

void copyFolder(const QString &source, const QString &target)
{
    // Absolute paths on both sides: QDir::relativeFilePath returns a relative
    // path unchanged, which would put the pages below a copy of the data path.
    const QDir base(QFileInfo(source).absoluteFilePath());
    // Subdirectories are walked too; only files are copied, and mkpath creates their folders as
    // needed.
    QDirIterator it(base.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // A file source/a/b.htm is copied to target/a/b.htm.
        const QString copy = target + QLatin1Char('/') + base.relativeFilePath(QFileInfo(file).absoluteFilePath());
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !QFile::copy(file, copy))
            throw EDataBuildError(QStringLiteral("Die Seite \u201E%1\u201C kann nicht kopiert werden.").arg(file));
    }
}

} // namespace

TDataBuilder::TDataBuilder(TDataBuildOptions options) : FOptions(std::move(options)) {}

void TDataBuilder::run()
{
    FNotes.clear();
    if (!QFileInfo(FOptions.dataDir).isDir())
        throw EDataBuildError(QStringLiteral("Den Datenordner \u201E%1\u201C gibt es nicht.").arg(FOptions.dataDir));
    // An empty picturesDir is allowed; only a named folder that does not exist fails.
    if (!FOptions.picturesDir.isEmpty() && !QFileInfo(FOptions.picturesDir).isDir())
        throw EDataBuildError(QStringLiteral("Den Bilderordner \u201E%1\u201C gibt es nicht.").arg(FOptions.picturesDir));

    TOutputStaging staging(FOptions.outputDir);
    // The language database is staged under DEU/, matching its final place in the output folder.
    KeloSchema::createDataDatabase(staging.path(DataFile));
    KeloSchema::createLanguageDatabase(staging.path(LanguageFile), German, QStringLiteral("Deutsch"));
    KeloSchema::createPictureDatabase(staging.path(PictureFile));

    QStringList pageFolders;
    {
        TADOConnection data, lng, pictures;
        data.Open(staging.path(DataFile));
        lng.Open(staging.path(LanguageFile));
        pictures.Open(staging.path(PictureFile));
        // One transaction per file: the staged files are either complete or
        // thrown away with the staging folder.
        data.BeginTrans();
        lng.BeginTrans();
        pictures.BeginTrans();

        // read() runs before checkSources and write() after it, so a content fault is found before
        // any catalog row is written; index() later feeds the chart builder.
        TCatalogBuilder catalog(FOptions.dataDir, data, lng);
        catalog.read();
        const TDeliveredContentCheck content(FOptions.dataDir, FOptions.picturesDir);
        if (FOptions.checkContent)
            content.checkSources();
        catalog.write();
        TReferenceTablesBuilder(FOptions.dataDir, data, lng).build();
        // A page outline whose source file is absent only adds a note, and its folder is copied
        // later only when build() returned true.
        for (const TPageOutlineBuilder::TKind &kind : {TPageOutlineBuilder::theory(), TPageOutlineBuilder::help()}) {
            if (TPageOutlineBuilder(FOptions.dataDir, kind, data, lng).build())
                pageFolders << kind.pageFolder;
            else
                FNotes << QStringLiteral("%1 nicht gebaut: die Datei \u201E%2\u201C fehlt noch.").arg(kind.table, kind.file);
        }
        TChartBuilder charts(FOptions.dataDir, FOptions.picturesDir, catalog.index(), data, pictures);
        if (!charts.build())
            FNotes << QStringLiteral("Akupunkturtafeln nicht gebaut: die Dateien unter \u201Echarts/\u201C fehlen noch.");
        // The builder's own notes are added even when build() succeeded, for example that the
        // charts were left out for lack of pictures.
        FNotes << charts.notes();

        data.CommitTrans();
        lng.CommitTrans();
        pictures.CommitTrans();
        // These checks read the committed files, and a failure still throws before staging.commit.
        TBuiltDatabaseCheck(data, lng).run();
        if (FOptions.checkContent)
            content.checkBuilt(data, pictures);
    }

    QStringList entries{LanguageFile, PictureFile, DataFile};
    for (const QString &folder : pageFolders) {
        const QString source = FOptions.dataDir + QStringLiteral("/DEU/") + folder;
        // A page folder that was built but has no folder on disk is skipped silently.
        if (!QFileInfo(source).isDir())
            continue;
        copyFolder(source, staging.path(QStringLiteral("DEU/") + folder));
        entries << QStringLiteral("DEU/") + folder;
    }
    // The letter templates, built from their text sources.
    if (QFileInfo(FOptions.dataDir + QStringLiteral("/templates")).isDir()) {
        TTemplateBuilder(FOptions.dataDir + QStringLiteral("/templates"), staging.path(QStringLiteral("DEU/Templates")))
            .build();
        entries << QStringLiteral("DEU/Templates");
    }
    staging.commit(entries);
}
