/*
 * Reads a tab-separated UTF-8 table from disk or from memory into a header and rows, and refuses
 * malformed input by throwing EDataBuildError with the file name and line. read and readFile only
 * open the file and pass its bytes to parse. parse splits the lines, takes the first line that is
 * neither blank nor a comment as the header, and unescapes each later field. columnIndex, integer,
 * requiredInteger and flag then check single fields and throw the same error with the row's
 * position.
 */
#include "data/tsv/TsvTable.h"

#include <QFile>
#include <QSet>
#include <optional>

TTsvTable TTsvTable::read(const QString &dataDir, const QString &relativePath)
{
    // The path is joined with a slash, while relativePath alone goes into every message, so errors
    // name the file as it sits under dataDir.
    QFile file(dataDir + QLatin1Char('/') + relativePath);
    if (!file.exists())
        throw EDataBuildError(TSourcePos{relativePath, 0}, QStringLiteral("Die Datei fehlt."));
    if (!file.open(QIODevice::ReadOnly))
        throw EDataBuildError(TSourcePos{relativePath, 0},
                              QStringLiteral("Die Datei kann nicht gelesen werden: %1").arg(file.errorString()));
    return parse(relativePath, file.readAll());
}

TTsvTable TTsvTable::readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw EDataBuildError(TSourcePos{path, 0}, QStringLiteral("Die Datei fehlt."));
    if (!file.open(QIODevice::ReadOnly))
        throw EDataBuildError(TSourcePos{path, 0},
                              QStringLiteral("Die Datei kann nicht gelesen werden: %1").arg(file.errorString()));
    return parse(path, file.readAll());
}

TTsvTable TTsvTable::parse(const QString &relativePath, const QByteArray &content)
{
    TTsvTable table;
    table.FFile = relativePath;
    const QString text = QString::fromUtf8(content);
    // Invalid UTF-8 bytes decode to U+FFFD, so this also refuses a file that contains that
    // character literally.
    if (text.contains(QChar::ReplacementCharacter))
        throw EDataBuildError(TSourcePos{relativePath, 0}, QStringLiteral("Die Datei ist nicht in UTF-8 geschrieben."));
    // A final newline leaves one empty trailing string, which the empty-line rule below skips.
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool haveHeader = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The position counts every physical line, comments and blanks included, so messages match
        // the file's own line numbers.
        const TSourcePos pos{relativePath, static_cast<int>(i + 1)};
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        if (!haveHeader) {
            // A set drops repeated names, so a smaller set means a duplicate. Header fields are
            // not unescaped.
            if (fields.size() != QSet<QString>(fields.begin(), fields.end()).size())
                throw EDataBuildError(pos, QStringLiteral("Die Kopfzeile nennt eine Spalte doppelt."));
            table.FHeader = fields;
            haveHeader = true;
            continue;
        }
        // The count is checked on the raw split, before unescaping, so an escaped \t inside a
        // field never adds a column.
        if (fields.size() != table.FHeader.size())
            throw EDataBuildError(pos, QStringLiteral("Die Zeile hat %1 Felder, die Kopfzeile aber %2.")
                                           .arg(fields.size())
                                           .arg(table.FHeader.size()));
        for (QString &field : fields)
            field = unescape(field, pos);
        table.FRows.emplace_back(pos, std::move(fields));
    }
    if (!haveHeader)
        throw EDataBuildError(TSourcePos{relativePath, 0}, QStringLiteral("Die Datei hat keine Kopfzeile."));
    return table;
}

QString TTsvTable::unescape(const QString &field, const TSourcePos &pos)
{
    // A field without any backslash is returned as it is, with no copy built.
    if (!field.contains(QLatin1Char('\\')))
        return field;
    QString result;
    result.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\')) {
            result += c;
            continue;
        }
        // A backslash at the very end sees a null next character and is refused, with an empty
        // sequence in the message. Example: the text a\nb (backslash, n) becomes a, a line break,
        // b.
        const QChar next = i + 1 < field.size() ? field.at(i + 1) : QChar();
        if (next == QLatin1Char('n'))
            result += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            result += QLatin1Char('\t');
        else if (next == QLatin1Char('\\'))
            result += QLatin1Char('\\');
        else
            throw EDataBuildError(pos, QStringLiteral("Ung\u00FCltige Escape-Folge \u201E\\%1\u201C (erlaubt sind \\n, \\t und \\\\).")
                                           .arg(next.isNull() ? QString() : QString(next)));
        // Skips the character after the backslash, which the branch above has already consumed.
        ++i;
    }
    return result;
}

int TTsvTable::columnIndex(const QString &name) const
{
    const qsizetype index = FHeader.indexOf(name);
    if (index < 0)
        throw EDataBuildError(TSourcePos{FFile, 1}, QStringLiteral("Die Spalte \u201E%1\u201C fehlt.").arg(name));
    return static_cast<int>(index);
}

void TTsvTable::requireColumns(const QStringList &names) const
{
    for (const QString &name : names)
        columnIndex(name);
}

std::optional<int> TTsvTable::integer(const TTsvRow &row, int column, const QString &columnName)
{
    // An empty field yields nullopt before any parsing, so only non-empty text has to be a whole
    // number.
    if (row.isEmpty(column))
        return std::nullopt;
    bool ok = false;
    // QString::toInt sets ok to false for text outside the int range or with other characters, and
    // that text is refused below.
    const int value = row.text(column).toInt(&ok);
    if (!ok)
        throw EDataBuildError(row.pos(), QStringLiteral("\u201E%1\u201C ist keine ganze Zahl: \u201E%2\u201C.")
                                             .arg(columnName, row.text(column)));
    return value;
}

int TTsvTable::requiredInteger(const TTsvRow &row, int column, const QString &columnName)
{
    const std::optional<int> value = integer(row, column, columnName);
    if (!value)
        throw EDataBuildError(row.pos(), QStringLiteral("\u201E%1\u201C fehlt.").arg(columnName));
    return *value;
}

bool TTsvTable::flag(const TTsvRow &row, int column, const QString &columnName)
{
    const QString text = row.text(column);
    // Only "", "0" and "1" are accepted; text such as "true" or " 1" is refused.
    if (text.isEmpty() || text == QLatin1String("0"))
        return false;
    if (text == QLatin1String("1"))
        return true;
    throw EDataBuildError(row.pos(), QStringLiteral("\u201E%1\u201C muss 1 oder 0 sein, nicht \u201E%2\u201C.").arg(columnName, text));
}
