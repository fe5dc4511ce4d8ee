#pragma once

#include "data/tsv/BuildError.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

// One delivered table in its reviewable text form (the reference data and
// the chart sources alike): UTF-8, tab-separated, the
// first line names the columns, "#" starts a comment line, blank lines are
// skipped. Inside a field "\n", "\t" and "\\" stand for a line break, a tab
// and a backslash; any other backslash sequence is refused, so that a
// mistyped escape never reaches the database unnoticed. An empty field is Null.
//
//   TTsvTable terms = TTsvTable::read(dataDir, "tcm/TCMBegriffsgliederung.tsv");
//   const int text = terms.columnIndex("Text");      // throws when missing
//   for (const TTsvRow &row : terms.rows())
//       QVariant value = row.value(text);            // Null for an empty field
class TTsvRow
{
public:
    TTsvRow(TSourcePos pos, QStringList fields) : FPos(std::move(pos)), FFields(std::move(fields)) {}

    const TSourcePos &pos() const { return FPos; }
    QString text(int column) const { return FFields.at(column); }
    bool isEmpty(int column) const { return FFields.at(column).isEmpty(); }
    QVariant value(int column) const { return isEmpty(column) ? QVariant() : QVariant(FFields.at(column)); }

private:
    TSourcePos FPos;
    QStringList FFields;
};

class TTsvTable
{
public:
    // `relativePath` is kept for the messages; the file is read from `dataDir`.
    static TTsvTable read(const QString &dataDir, const QString &relativePath);
    // A file named by its whole path, which the messages then name.
    static TTsvTable readFile(const QString &path);
    // Parses text already in memory (the tests' fixtures use the file form).
    static TTsvTable parse(const QString &relativePath, const QByteArray &content);

    const QString &file() const { return FFile; }
    const QStringList &header() const { return FHeader; }
    const std::vector<TTsvRow> &rows() const { return FRows; }

    bool hasColumn(const QString &name) const { return FHeader.contains(name); }
    // The position of a column; a file without it is refused.
    int columnIndex(const QString &name) const;
    // Refuses a file that lacks one of the columns, before any row is read.
    void requireColumns(const QStringList &names) const;

    // A row's field by the column's name; a file without the column is refused.
    QString text(const TTsvRow &row, const QString &column) const { return row.text(columnIndex(column)); }
    // A whole number that must be present, by the column's name.
    int requiredInteger(const TTsvRow &row, const QString &column) const
    {
        return requiredInteger(row, columnIndex(column), column);
    }

    // An integer field; Null stays an empty optional, text that is no whole number is refused.
    static std::optional<int> integer(const TTsvRow &row, int column, const QString &columnName);
    // An integer that must be present.
    static int requiredInteger(const TTsvRow &row, int column, const QString &columnName);
    // "1" or "0"; an empty field reads as false.
    static bool flag(const TTsvRow &row, int column, const QString &columnName);

private:
    static QString unescape(const QString &field, const TSourcePos &pos);

    QString FFile;
    QStringList FHeader;
    std::vector<TTsvRow> FRows;
};
