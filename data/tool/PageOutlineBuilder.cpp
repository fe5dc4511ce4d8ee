/*
 * Builds one page outline from its TSV file. It first checks that every URL names an existing file
 * in the page folder, then writes key, ParentID and URL into the data database and key and Text
 * into the language database, row by row.
 */
#include "data/tool/PageOutlineBuilder.h"

#include "data/tool/Outline.h"
#include "data/tool/TableWriter.h"
#include "data/tsv/TsvTable.h"

#include <QFileInfo>

using KeloSchema::TDatabaseKind;

// The theory outline: its file, table, key column and page folder below DEU.
TPageOutlineBuilder::TKind TPageOutlineBuilder::theory()
{
    return {QStringLiteral("theory/TCMTheoriegliederung.tsv"), QStringLiteral("TCMTheoriegliederung"),
            QStringLiteral("TCMTheoriegliederungsID"), QStringLiteral("TCM-Theorie")};
}

TPageOutlineBuilder::TKind TPageOutlineBuilder::help()
{
    return {QStringLiteral("help/Hilfegliederung.tsv"), QStringLiteral("Hilfegliederung"), QStringLiteral("HilfegliederungsID"),
            QStringLiteral("Kelo-Hilfe")};
}

TPageOutlineBuilder::TPageOutlineBuilder(const QString &dataDir, TKind kind, TADOConnection &data, TADOConnection &lng)
    : FDataDir(dataDir), FKind(std::move(kind)), FData(data), FLng(lng)
{
}

bool TPageOutlineBuilder::build()
{
    // A missing outline file is not an error: build reports it by returning false and writes
    // nothing.
    if (!QFileInfo(FDataDir + QLatin1Char('/') + FKind.file).isFile())
        return false;
    const TTsvTable pages = TTsvTable::read(FDataDir, FKind.file);
    TOutline::read(pages, FKind.keyColumn, QStringLiteral("ParentID"));
    const QString pageRoot = FDataDir + QStringLiteral("/DEU/") + FKind.pageFolder;
    const int url = pages.columnIndex(QStringLiteral("URL"));
    // All URLs are checked before any row is written, so a missing page stops the build before
    // either table gets rows.
    for (const TTsvRow &row : pages.rows()) {
        if (row.isEmpty(url))
            continue;
        // The URL is written as the program finds the page: relative to the page
        // folder, with backslashes, possibly with an anchor.
        QString path = row.text(url).section(QLatin1Char('#'), 0, 0);
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A URL that is only an anchor leaves an empty path and is not checked.
        if (!path.isEmpty() && !QFileInfo(pageRoot + QLatin1Char('/') + path).isFile())
            throw EDataBuildError(row.pos(), QStringLiteral("Die Seite \u201E%1\u201C gibt es unter \u201EDEU/%2\u201C nicht.")
                                                 .arg(row.text(url), FKind.pageFolder));
    }
    TTableWriter structure(FData, TDatabaseKind::Data, FKind.table, {FKind.keyColumn, QStringLiteral("ParentID"), QStringLiteral("URL")});
    // The caption table's name is the outline table's name plus "sangaben", so "Hilfegliederung"
    // gives "Hilfegliederungsangaben".
    TTableWriter texts(FLng, TDatabaseKind::Language, FKind.table + QStringLiteral("sangaben"), {FKind.keyColumn, QStringLiteral("Text")});
    for (const TTsvRow &row : pages.rows()) {
        structure.insert(structure.valuesFrom(pages, row), row.pos());
        texts.insert(texts.valuesFrom(pages, row), row.pos());
    }
    return true;
}
