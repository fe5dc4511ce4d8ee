/*
 * Implements the INI settings store on top of whole-file reads and writes. Every call reads the
 * file afresh through readLines, which decodes whatever encoding it finds. Every change rebuilds
 * the full line list and hands it to writeLines, which writes UTF-16 with a mark through
 * QSaveFile. parse sorts one line into section header, name=value line or anything else, and
 * forEachValueIn walks the value lines of same-named sections. OpenKey sets the current section
 * that all reads and writes use; with no key open, reads find nothing and writes do nothing.
 */
#include "core/StdRegistry.h"

#include "core/KeloPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// The mark every written file starts with; decode reads it as UTF-16 little-endian.
const char utf16Mark[] = "\xFF\xFE";

struct ParsedLine
{
    enum Kind { Other, Section, Value } kind = Other;
    QString name;
    QString value;
};

ParsedLine parse(const QString &line)
{
    ParsedLine result;
    const QString trimmed = line.trimmed();
    // A line starting with "[" is a section only if a "]" follows. Text after the first "]" is
    // ignored, so "[a] x" names section "a", while "[abc" without a closing bracket stays an Other
    // line.
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close > 0) {
            result.kind = ParsedLine::Section;
            result.name = trimmed.mid(1, close - 1).trimmed();
        }
        return result;
    }
    if (trimmed.startsWith(QLatin1Char(';')))
        return result;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    // equals > 0 requires a non-empty name, so "=x" and lines without "=" stay Other and are kept
    // untouched. Only the first "=" splits, so "a=b=c" has the value "b=c".
    if (equals > 0) {
        result.kind = ParsedLine::Value;
        result.name = trimmed.left(equals).trimmed();
        result.value = trimmed.mid(equals + 1).trimmed();
    }
    return result;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value that carried a line break would break the file apart and could
// forge lines of its own; the store keeps one line per value.
QString oneLine(QString value)
{
    // Each break becomes a space, so "a\r\nb" is stored as "a" and "b" joined by two spaces.
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// Calls visit(lineIndex, parsed) for each value line of every section with
// the given name, in file order; stops when visit returns false.
template <typename Visit>
void forEachValueIn(const QStringList &lines, const QString &section, Visit visit)
{
    // inSection is recomputed at every header, so a value line is visited only while the nearest
    // header above it matches; lines before the first header belong to no section.
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = parse(lines.at(i));
        if (parsed.kind == ParsedLine::Section)
            inSection = sameName(parsed.name, section);
        else if (inSection && parsed.kind == ParsedLine::Value && !visit(i, parsed))
            return;
    }
}

// A name the file could not give back is refused before anything is
// written: "=" would end the name early, a leading "[" makes the line a
// section and a leading ";" a comment, a line break splits the line. A
// section name ends at its first "]".
void checkWritable(const QString &section, const QString &name)
{
    const auto breaksLine = [](const QString &text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    // Only the first character is tested for "[" and ";", because parse looks at the start of the
    // trimmed line; WriteString passes the name already trimmed.
    if (name.contains(QLatin1Char('=')) || name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char(';'))
        || breaksLine(name))
        throw ESettingsWriteError(
            QStringLiteral("Die Einstellung \u201E%1\u201C kann nicht gespeichert werden: ein Name darf kein "
                           "\u201E=\u201C und keinen Zeilenumbruch enthalten und nicht mit \u201E[\u201C oder "
                           "\u201E;\u201C beginnen.")
                .arg(name));
    if (section.contains(QLatin1Char(']')) || breaksLine(section))
        throw ESettingsWriteError(
            QStringLiteral("Der Einstellungsabschnitt \u201E%1\u201C kann nicht gespeichert werden: ein Abschnitt "
                           "darf kein \u201E]\u201C und keinen Zeilenumbruch enthalten.")
                .arg(section));
}

} // namespace

TStdRegistry::TStdRegistry()
    : TStdRegistry(KeloPaths::settingsFile())
{
}

TStdRegistry::TStdRegistry(const QString &fileName)
    : FFileName(fileName)
{
    if (!QFileInfo::exists(FFileName)) {
        // A new file holds only the byte-order mark, so that every later
        // write is Unicode. If the folder is not writable the store reads as
        // empty and the first write reports the problem.
        QSaveFile file(FFileName);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(utf16Mark, 2);
            file.commit();
        }
    }
}

QString TStdRegistry::decode(const QByteArray &bytes)
{
    // A mark decides the encoding and is cut off before decoding.
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));

    // Without a mark: UTF-16 shows itself by zero bytes in every other place.
    qsizetype zeroOdd = 0, zeroEven = 0;
    // Only the first 4096 bytes are sampled. In UTF-16 LE, ASCII text has a zero high byte after
    // each character: the six bytes of "a=1" are a,0,=,0,1,0, so zeroOdd is 3, which is more than
    // 6/4 = 1, and the text is read as little-endian.
    const qsizetype sample = qMin<qsizetype>(bytes.size(), 4096);
    for (qsizetype i = 0; i < sample; ++i) {
        if (bytes.at(i) == 0)
            (i % 2 ? zeroOdd : zeroEven)++;
    }
    // More than a quarter of the sample must be zero at one parity. sample >= 2 keeps a single
    // zero byte from being taken for UTF-16.
    if (sample >= 2 && zeroOdd > sample / 4)
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    if (sample >= 2 && zeroEven > sample / 4)
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes);

    // If the text is not UTF-16, strict UTF-8 is tried. Any invalid sequence sends the whole file
    // to Latin-1, which accepts every byte.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QStringList TStdRegistry::readLines() const
{
    QFile file(FFileName);
    // A missing or unreadable file reads as no lines, so every lookup falls back to its default.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = decode(file.readAll());
    // NUL characters are removed so that they cannot end up inside names or values.
    text.remove(QChar(0));
    // CRLF is replaced before a lone CR; in the other order, every CRLF would become two breaks
    // with an empty line between them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The final line break leaves one empty string at the end. Dropping it keeps each rewrite from
    // adding another blank line, since writeLines ends every line with CRLF.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TStdRegistry::writeLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");

    QByteArray bytes(utf16Mark, 2);
    // The QString's UTF-16 units are copied as they lie in memory, in host byte order. On a
    // big-endian host each pair after the mark is swapped, so the file is little-endian either
    // way.
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    }

    QSaveFile file(FFileName);
    // A short write counts as failure too, and errorString then gives the reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw ESettingsWriteError(
            QStringLiteral("Die Einstellungen können nicht in „%1“ gespeichert werden: %2")
                .arg(FFileName, file.errorString()));
    }
}

bool TStdRegistry::sectionExists(const QStringList &lines, const QString &section) const
{
    for (const QString &line : lines) {
        const ParsedLine parsed = parse(line);
        if (parsed.kind == ParsedLine::Section && sameName(parsed.name, section))
            return true;
    }
    return false;
}

bool TStdRegistry::OpenKey(const QString &key, bool canCreate)
{
    // With canCreate the key is taken without reading the file, and the section appears only when
    // its first value is written. An empty or unknown key fails and clears the current key, so the
    // previous key never stays open.
    if (!key.isEmpty() && (canCreate || sectionExists(readLines(), key))) {
        FCurrentKey = key;
        return true;
    }
    FCurrentKey.clear();
    return false;
}

bool TStdRegistry::findValue(const QString &name, QString *value) const
{
    if (FCurrentKey.isEmpty())
        return false;
    bool found = false;
    // The first match in file order wins and stops the walk, even when a later section of the same
    // name holds the name again.
    forEachValueIn(readLines(), FCurrentKey, [&](qsizetype, const ParsedLine &parsed) {
        if (!sameName(parsed.name, name))
            return true;
        *value = parsed.value;
        found = true;
        return false;
    });
    return found;
}

bool TStdRegistry::ValueExists(const QString &name) const
{
    QString value;
    return findValue(name, &value);
}

QString TStdRegistry::ReadStringDef(const QString &name, const QString &defaultValue) const
{
    QString value;
    return findValue(name, &value) ? value : defaultValue;
}

int TStdRegistry::ReadIntegerDef(const QString &name, int defaultValue) const
{
    QString text;
    if (!findValue(name, &text))
        return defaultValue;
    bool ok = false;
    int value = 0;
    // A leading "$" or "0x" reads the rest as hexadecimal, so "$1F" and "0x1f" both give 31. Text
    // toInt cannot take, such as "12abc" or a number beyond int, gives the default.
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok);
    return ok ? value : defaultValue;
}

bool TStdRegistry::ReadBoolDef(const QString &name, bool defaultValue) const
{
    // Any non-zero number reads as true, e.g. "-1" or "2". A missing or non-numeric value gives
    // back the default, passed through as 1 or 0.
    return ReadIntegerDef(name, defaultValue ? 1 : 0) != 0;
}

void TStdRegistry::WriteString(const QString &name, const QString &value)
{
    // Names are trimmed before checking and matching because parse trims them on reading; a blank
    // name is ignored without error.
    if (FCurrentKey.isEmpty() || name.trimmed().isEmpty())
        return;
    checkWritable(FCurrentKey, name.trimmed());
    const QString line = name.trimmed() + QLatin1Char('=') + oneLine(value);
    QStringList lines = readLines();

    // Only the first matching line is replaced. Later duplicates stay in the file, but reads never
    // see them because the first one wins.
    qsizetype existing = -1;
    forEachValueIn(lines, FCurrentKey, [&](qsizetype index, const ParsedLine &parsed) {
        if (!sameName(parsed.name, name.trimmed()))
            return true;
        existing = index;
        return false;
    });
    if (existing >= 0) {
        lines[existing] = line;
    } else {
        // A new value goes after the last value line of the first section of
        // that name; a new section goes to the end of the file.
        qsizetype insertAt = -1;
        bool inSection = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const ParsedLine parsed = parse(lines.at(i));
            if (parsed.kind == ParsedLine::Section) {
                // The next header after the first matching section ends the search. For "[A]",
                // "x=1", "[B]", "[A]", "y=2", insertAt is 2, so the new line goes right after
                // "x=1" and never into the later "[A]".
                if (insertAt >= 0)
                    break;
                inSection = sameName(parsed.name, FCurrentKey);
                // A matching section with no values still gets the line right below its header.
                if (inSection)
                    insertAt = i + 1;
            } else if (inSection && parsed.kind == ParsedLine::Value) {
                // Comments and blank lines after the last value are passed over, so the new line
                // sits directly after that value and before them.
                insertAt = i + 1;
            }
        }
        if (insertAt >= 0) {
            lines.insert(insertAt, line);
        } else {
            // A blank line separates the new section from earlier text, unless the file is empty
            // or already ends blank.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(QLatin1Char('[') + FCurrentKey + QLatin1Char(']'));
            lines.append(line);
        }
    }
    writeLines(lines);
}

void TStdRegistry::WriteInteger(const QString &name, int value)
{
    WriteString(name, QString::number(value));
}

void TStdRegistry::WriteBool(const QString &name, bool value)
{
    WriteString(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TStdRegistry::DeleteKey(const QString &name)
{
    if (FCurrentKey.isEmpty())
        return true;
    QStringList lines = readLines();
    QList<qsizetype> doomed;
    forEachValueIn(lines, FCurrentKey, [&](qsizetype index, const ParsedLine &parsed) {
        // prepend collects the indexes back to front, so removing them one by one never shifts an
        // index still to be removed. Duplicates in every same-named section go.
        if (sameName(parsed.name, name))
            doomed.prepend(index);
        return true;
    });
    // With nothing matched the file is not rewritten. The method returns true whether or not
    // anything was deleted.
    if (doomed.isEmpty())
        return true;
    for (qsizetype index : doomed)
        lines.removeAt(index);
    writeLines(lines);
    return true;
}

void TStdRegistry::GetValueNames(QStringList &names) const
{
    names.clear();
    if (FCurrentKey.isEmpty())
        return;
    forEachValueIn(readLines(), FCurrentKey, [&](qsizetype, const ParsedLine &parsed) {
        // A name that occurs more than once is listed once, in the spelling of its first
        // occurrence.
        if (!names.contains(parsed.name, Qt::CaseInsensitive))
            names.append(parsed.name);
        return true;
    });
}

QStringList TStdRegistry::GetValueNames() const
{
    QStringList names;
    GetValueNames(names);
    return names;
}
