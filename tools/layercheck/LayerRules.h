#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// The layering of the program's folders as docs/layers.md states it, and the
// check that no source file includes a header of a layer it may not use.
//
//   const TLayerRules rules = TLayerRules::FromMarkdown(ReadFile("docs/layers.md"));
//   for (const TLayerViolation &v : CheckSourceTree(rules, sourceRoot))
//       std::cerr << qPrintable(v.Describe()) << '\n';

class ELayerTable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TLayerRow
{
    QString Folder;       // "billing/rules", relative to the source root
    QString Library;
    int Layer = 0;        // 1 data … 5 tools
    QStringList Extra;    // folders of the same or a higher layer it may include
};

class TLayerRules
{
public:
    // Reads the first table whose header starts with "| folder |": one row a
    // folder, folders and libraries in backticks, the layer as a number
    // followed by its name. Throws ELayerTable for a table that cannot be
    // read (no such table, a row without a layer number, a folder twice, an
    // extra folder that is no row).
    static TLayerRules FromMarkdown(const QString &Text);

    const std::vector<TLayerRow> &Rows() const { return FRows; }
    // The row of the deepest folder that holds Path ("billing/rules/Rechnungssummen.h" →
    // "billing/rules"); nullptr when no folder of the table holds it.
    const TLayerRow *RowOf(const QString &Path) const;
    // Its own folder, every folder of a lower layer, and its extra folders.
    static bool MayInclude(const TLayerRow &From, const TLayerRow &To);

private:
    std::vector<TLayerRow> FRows;
};

struct TLayerViolation
{
    QString File;      // relative to the source root
    int Line = 0;      // 0: the file itself lies outside every folder of the table
    QString Include;   // the included header as resolved, relative to the root
    QString FromFolder;
    QString ToFolder;

    QString Describe() const;
};

// Folders below the source root that hold no layer of the program and are
// not checked: tests, benchmarks, build support and build trees.
bool IsUncheckedFolder(const QString &TopFolder);

// Every quoted include of every .h and .cpp file below Root that resolves to
// a file of the tree (from the root, else beside the including file) and
// crosses the layers in a way the rules forbid; and every source file that
// lies in no folder of the table.
std::vector<TLayerViolation> CheckSourceTree(const TLayerRules &Rules, const QString &Root);
