/*
 * Reads a tab-separated file whole into memory. The first line that is neither empty nor a `#`
 * comment is the header, which maps each column name to its index and must contain every required
 * column. Each later line must have as many fields as the header and is unescaped into a Row that
 * keeps its 1-based line number. field and integer look values up by column name, and every
 * failure throws ChartError naming the file and, where known, the line.
 */
#include "tools/chartgen/TsvTable.h"

#include "tools/chartgen/ChartError.h"

#include <QFile>

namespace chartgen {

TsvTable TsvTable::read(const QString &fileName, const QStringList &requiredColumns)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ChartError(QStringLiteral("%1: Datei kann nicht gelesen werden (%2)").arg(fileName, file.errorString()));
    TsvTable table;
    table.m_file = fileName;
    // Lines are split on \n only. A trailing newline leaves a final empty string, which the
    // empty-line check skips.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    int headerSize = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        QString line = lines[i];
        // A file with \r\n endings fails at its first line.
        if (line.endsWith(QLatin1Char('\r')))
            throw ChartError::at(fileName, lineNumber, QStringLiteral("Zeilenende mit Wagenrücklauf; erwartet wird nur \\n"));
        // Empty and `#` lines are skipped after the header as well, so a data line whose first
        // field starts with `#` is treated as a comment.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A headerSize of zero means no header has been seen yet. The header can't be empty, so it
        // is set once, to at least 1.
        if (headerSize == 0) {
            headerSize = int(fields.size());
            // Header names are not unescaped. With a duplicate name, the later column wins,
            // because the insert replaces the earlier index.
            for (int c = 0; c < fields.size(); ++c)
                table.m_columns.insert(fields[c], c);
            for (const QString &column : requiredColumns)
                if (!table.m_columns.contains(column))
                    throw ChartError::at(fileName, lineNumber, QStringLiteral("Spalte \"%1\" fehlt in der Kopfzeile").arg(column));
            continue;
        }
        if (fields.size() != headerSize)
            throw ChartError::at(fileName, lineNumber,
                                 QStringLiteral("%1 Felder statt %2 wie in der Kopfzeile").arg(fields.size()).arg(headerSize));
        Row row;
        row.line = lineNumber;
        for (const QString &f : fields)
            row.fields.append(unescape(f, fileName, lineNumber));
        table.m_rows.append(row);
    }
    if (headerSize == 0)
        throw ChartError::at(fileName, 1, QStringLiteral("Die Kopfzeile fehlt"));
    return table;
}

QString TsvTable::field(const Row &row, const QString &column) const
{
    // An unknown column maps to -1, and QStringList::value(-1) returns an empty string instead of
    // failing.
    return row.fields.value(m_columns.value(column, -1));
}

int TsvTable::integer(const Row &row, const QString &column) const
{
    bool ok = false;
    // An empty field fails conversion as well, so a missing integer is reported rather than read
    // as 0.
    const int value = field(row, column).toInt(&ok);
    if (!ok)
        throw ChartError::at(m_file, row.line,
                             QStringLiteral("\"%1\" in Spalte %2 ist keine ganze Zahl").arg(field(row, column), column));
    return value;
}

// Decodes \n, \t and \\, so the text a\tb becomes a, tab, b. Any other escape, or a backslash at
// the end of the field, throws with the row's line.
QString TsvTable::unescape(const QString &field, const QString &file, int line)
{
    QString result;
    result.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] != QLatin1Char('\\')) {
            result.append(field[i]);
            continue;
        }
        if (i + 1 >= field.size())
            throw ChartError::at(file, line, QStringLiteral("Einzelner Rückstrich am Feldende"));
        const QChar next = field[++i];
        if (next == QLatin1Char('n'))
            result.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            result.append(QLatin1Char('\t'));
        else if (next == QLatin1Char('\\'))
            result.append(QLatin1Char('\\'));
        else
            throw ChartError::at(file, line, QStringLiteral("Unbekannte Maskierung \"\\%1\"").arg(next));
    }
    return result;
}

} // namespace chartgen
