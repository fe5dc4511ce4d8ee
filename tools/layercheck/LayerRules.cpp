/*
 * Reads the layer table from Markdown text into rows, each holding a folder, its libraries, its
 * layer number and its extra folders. It then walks the source tree and resolves each quoted
 * include to a file of the tree. Both the including file and the target are mapped to a row by the
 * longest matching folder, and MayInclude decides whether the include crosses layers wrongly.
 * Files outside every row and includes into unchecked or root-level places are reported as well.
 */
#include "tools/layercheck/LayerRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

// Strips the outer pipes, then splits and trims: "| `core` | 2 data |" gives ["`core`", "2 data"].
QStringList Cells(const QString &Line)
{
    QString row = Line.trimmed();
    if (row.startsWith(QLatin1Char('|')))
        row.remove(0, 1);
    if (row.endsWith(QLatin1Char('|')))
        row.chop(1);
    QStringList cells = row.split(QLatin1Char('|'));
    for (QString &cell : cells)
        cell = cell.trimmed();
    return cells;
}

// The names in backticks of a cell ("`report`, `search`").
QStringList Quoted(const QString &Cell)
{
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QStringList names;
    for (auto it = quoted.globalMatch(Cell); it.hasNext();)
        names << it.next().captured(1).trimmed();
    return names;
}

// The added slash stops "billing" from holding "billingx/A.h", and stops a folder from holding
// itself.
bool Holds(const QString &Folder, const QString &Path)
{
    return Path.startsWith(Folder + QLatin1Char('/'));
}

} // namespace

TLayerRules TLayerRules::FromMarkdown(const QString &Text)
{
    TLayerRules rules;
    // Lines are skipped until a row whose first cell is "folder" in any case. After that, rows are
    // read until the first line that does not start with '|', so only the first such table counts.
    bool inTable = false;
    const QStringList lines = Text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!inTable) {
            inTable = trimmed.startsWith(QLatin1Char('|'))
                && Cells(trimmed).value(0).compare(QLatin1String("folder"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!trimmed.startsWith(QLatin1Char('|')))
            break;
        const QStringList cells = Cells(trimmed);
        if (cells.value(0).startsWith(QLatin1Char('-')))
            continue;  // the line under the header
        TLayerRow row;
        const QStringList folders = Quoted(cells.value(0));
        if (folders.size() != 1)
            throw ELayerTable("a row must name exactly one folder: " + trimmed.toStdString());
        row.Folder = folders.first();
        // Every backticked name in the library cell is kept, joined by commas.
        row.Library = Quoted(cells.value(1)).join(QStringLiteral(", "));
        // The digits must be followed by a word boundary: "3 billing" and "3" give 3, "3billing"
        // is rejected.
        static const QRegularExpression layerNumber(QStringLiteral("^(\\d+)\\b"));
        const QRegularExpressionMatch number = layerNumber.match(cells.value(2));
        if (!number.hasMatch())
            throw ELayerTable("a row without a layer number: " + trimmed.toStdString());
        row.Layer = number.captured(1).toInt();
        row.Extra = Quoted(cells.value(3));
        for (const TLayerRow &other : rules.FRows)
            if (other.Folder == row.Folder)
                throw ELayerTable("folder listed twice: " + row.Folder.toStdString());
        rules.FRows.push_back(row);
    }
    if (rules.FRows.empty())
        throw ELayerTable("no layer table (a table with the column \"folder\") found");
    // Extras are checked only after all rows are read, so an extra may name a folder listed
    // further down the table.
    for (const TLayerRow &row : rules.FRows)
        for (const QString &extra : row.Extra)
            if (std::none_of(rules.FRows.begin(), rules.FRows.end(),
                             [&](const TLayerRow &other) { return other.Folder == extra; }))
                throw ELayerTable("extra folder " + extra.toStdString() + " of " + row.Folder.toStdString()
                                  + " is no row of the table");
    return rules;
}

const TLayerRow *TLayerRules::RowOf(const QString &Path) const
{
    const TLayerRow *best = nullptr;
    // When "billing" and "billing/rules" both hold a path, the longer folder wins. Two rows of
    // equal length cannot both hold it, since duplicates were rejected.
    for (const TLayerRow &row : FRows)
        if (Holds(row.Folder, Path) && (!best || row.Folder.size() > best->Folder.size()))
            best = &row;
    return best;
}

bool TLayerRules::MayInclude(const TLayerRow &From, const TLayerRow &To)
{
    // Same folder, a strictly lower layer number, or a listed extra. A layer-3 folder may use
    // layer 2 but may use another layer-3 folder only through Extra.
    return From.Folder == To.Folder || To.Layer < From.Layer || From.Extra.contains(To.Folder);
}

QString TLayerViolation::Describe() const
{
    if (Line == 0)
        return QStringLiteral("%1: lies in no folder of the layer table").arg(File);
    return QStringLiteral("%1:%2: includes \"%3\" (%4 may not use %5)")
        .arg(File, QString::number(Line), Include, FromFolder, ToFolder);
}

bool IsUncheckedFolder(const QString &TopFolder)
{
    static const QSet<QString> unchecked{QStringLiteral("tests"), QStringLiteral("bench"), QStringLiteral("cmake"),
                                         QStringLiteral(".git")};
    // The prefix test also covers build trees such as "build-release".
    return unchecked.contains(TopFolder) || TopFolder.startsWith(QLatin1String("build"));
}

std::vector<TLayerViolation> CheckSourceTree(const TLayerRules &Rules, const QString &Root)
{
    // Only quoted includes are matched. Angle-bracket includes are never checked.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    const QDir root(Root);
    std::vector<TLayerViolation> violations;
    QStringList files;
    for (QDirIterator it(Root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString file = root.relativeFilePath(it.next());
        // Files directly in the root and files under unchecked top folders are left out.
        if (!file.contains(QLatin1Char('/')) || IsUncheckedFolder(file.section(QLatin1Char('/'), 0, 0)))
            continue;
        files << file;
    }
    // Sorting gives a report ordered by file, then by line, independent of directory order.
    files.sort();
    for (const QString &file : std::as_const(files)) {
        const TLayerRow *from = Rules.RowOf(file);
        if (!from) {
            violations.push_back({file, 0, QString(), QString(), QString()});
            continue;
        }
        QFile source(root.filePath(file));
        // A file that cannot be opened is passed over without a violation.
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream stream(&source);
        int lineNumber = 0;
        while (!stream.atEnd()) {
            const QString line = stream.readLine();
            ++lineNumber;
            const QRegularExpressionMatch match = include.match(line);
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(1);
            QString target;
            // The include is tried from the root first, then beside the including file.
            // "billing/rules/A.cpp" including "Sum.h" becomes "billing/rules/Sum.h", and cleanPath
            // folds any "../".
            if (QFileInfo::exists(root.filePath(name)))
                target = QDir::cleanPath(name);
            else if (const QString beside = QFileInfo(file).path() + QLatin1Char('/') + name;
                     QFileInfo::exists(root.filePath(beside)))
                target = QDir::cleanPath(beside);
            else
                continue;  // generated (moc) or outside the tree
            const TLayerRow *to = Rules.RowOf(target);
            if (!to) {
                // A target in no row is reported only when it lies at the root or under an
                // unchecked folder such as "tests". ToFolder is then its top folder.
                if (!target.contains(QLatin1Char('/')) || IsUncheckedFolder(target.section(QLatin1Char('/'), 0, 0)))
                    violations.push_back({file, lineNumber, target, from->Folder, target.section(QLatin1Char('/'), 0, 0)});
                continue;
            }
            if (!TLayerRules::MayInclude(*from, *to))
                violations.push_back({file, lineNumber, target, from->Folder, to->Folder});
        }
    }
    return violations;
}
