/*
 * Creates a hidden temporary folder inside the output folder for the build to write into. On
 * commit, it moves each listed entry from there to the same relative path in the output folder.
 */
#include "data/tool/OutputStaging.h"

#include "data/tsv/BuildError.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>

namespace {

QString createOutputDir(const QString &outputDir)
{
    if (!QDir().mkpath(outputDir))
        throw EDataBuildError(QStringLiteral("Der Ausgabeordner \u201E%1\u201C kann nicht angelegt werden.").arg(outputDir));
    return QDir(outputDir).absolutePath();
}

} // namespace

// The staging folder sits inside the output folder, so each rename in commit moves within that
// folder.
TOutputStaging::TOutputStaging(const QString &outputDir)
    : FOutputDir(createOutputDir(outputDir)), FStaging(FOutputDir + QStringLiteral("/.kelo-databuild-XXXXXX"))
{
    if (!FStaging.isValid())
        throw EDataBuildError(QStringLiteral("Im Ausgabeordner \u201E%1\u201C kann nichts angelegt werden: %2")
                                  .arg(FOutputDir, FStaging.errorString()));
}

QString TOutputStaging::path(const QString &relative) const
{
    return FStaging.filePath(relative);
}

void TOutputStaging::commit(const QStringList &entries)
{
    for (const QString &entry : entries) {
        const std::filesystem::path source = path(entry).toStdString();
        const std::filesystem::path target = (FOutputDir + QLatin1Char('/') + entry).toStdString();
        std::error_code error;
        // One error_code chains the steps: once a step fails, the later ones are skipped and the
        // throw below reports that failure.
        std::filesystem::create_directories(target.parent_path(), error);
        // An existing target folder is removed first, because rename cannot replace a non-empty
        // directory; a staged file is renamed over the old file directly.
        if (!error && std::filesystem::is_directory(source) && std::filesystem::exists(target))
            std::filesystem::remove_all(target, error);
        // Temporary files are private to their owner; an installed program's
        // users must be able to read the delivered files.
        if (!error && std::filesystem::is_regular_file(source))
            std::filesystem::permissions(source,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
                                             | std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                         error);
        if (!error)
            std::filesystem::rename(source, target, error);
        if (error)
            throw EDataBuildError(QStringLiteral("\u201E%1\u201C kann nicht in den Ausgabeordner gestellt werden: %2")
                                      .arg(entry, QString::fromStdString(error.message())));
    }
}
