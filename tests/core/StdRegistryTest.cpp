/*
 * Exercises TStdRegistry on real files. The tests cover the on-disk encoding, section switching by
 * OpenKey, value order, overwriting and deleting, hand-edited files in several encodings, binary
 * garbage, reporting of failed writes, and the state left by a killed writer process. Each test
 * works on a file in its own temporary directory. Many tests open a second TStdRegistry on the
 * same path, so they check what actually reached the disk rather than what the first instance
 * holds.
 */
#include "core/StdRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper returns only from the helper. A failed open therefore leaves
// the file unwritten but does not stop the calling test by itself.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns the raw UTF-16 code units of the text, two bytes per unit, with no byte order mark, so
// the result can be searched for inside a file's bytes.
QByteArray utf16le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

class StdRegistryTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("KeloProfessional.ini")); }
};

} // namespace

TEST_F(StdRegistryTest, NewFileHoldsOnlyTheByteOrderMark)
{
    TStdRegistry registry(path());
    // FF FE is the UTF-16 little-endian byte order mark; constructing the registry alone creates
    // the file with it.
    EXPECT_EQ(readBytes(path()), QByteArray("\xFF\xFE", 2));
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("Parameter"), false));
    EXPECT_EQ(readBytes(path()), QByteArray("\xFF\xFE", 2)) << "opening a key writes nothing";
}

TEST_F(StdRegistryTest, ValuesSurviveInUtf16WithBackslashSections)
{
    {
        TStdRegistry registry(path());
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Voreinstellungen\\Datenbanken"), true));
        registry.WriteString(QStringLiteral("KeloData.db"), QStringLiteral("/praxis/Daten/KeloData.db"));
        registry.WriteInteger(QStringLiteral("Zähler"), -42);
        registry.WriteBool(QStringLiteral("Aktiv"), true);
    }
    const QByteArray bytes = readBytes(path());
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // The backslash stays inside the section header as written; it does not produce a nested
    // group.
    EXPECT_TRUE(bytes.contains(utf16le(QStringLiteral("[Voreinstellungen\\Datenbanken]"))));
    EXPECT_TRUE(bytes.contains(utf16le(QStringLiteral("Zähler=-42"))));

    TStdRegistry registry(path());
    // Opened in lower case, so section lookup must ignore case.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("voreinstellungen\\datenbanken"), false));
    EXPECT_EQ(registry.ReadStringDef(QStringLiteral("KeloData.db"), {}), QStringLiteral("/praxis/Daten/KeloData.db"));
    EXPECT_EQ(registry.ReadIntegerDef(QStringLiteral("Zähler"), 0), -42);
    EXPECT_TRUE(registry.ReadBoolDef(QStringLiteral("Aktiv"), false));
    // An absent value yields the given default.
    EXPECT_EQ(registry.ReadIntegerDef(QStringLiteral("Fehlt"), 7), 7);
    // Names come back in the order they were first written.
    EXPECT_EQ(registry.GetValueNames(), (QStringList{"KeloData.db", "Zähler", "Aktiv"}));
}

TEST_F(StdRegistryTest, OpenKeyReplacesTheCurrentSection)
{
    TStdRegistry registry(path());
    registry.OpenKey(QStringLiteral("Software"), true);
    registry.WriteString(QStringLiteral("Wert"), QStringLiteral("software"));
    registry.OpenKey(QStringLiteral("KeloProfessional"), true);
    registry.OpenKey(QStringLiteral("Suchbegriffe\\Hilfe"), true);
    registry.WriteString(QStringLiteral("1"), QStringLiteral("Leber"));

    // OpenKey replaces the section instead of nesting under the previous one, so "Wert" from
    // Software is not visible here.
    EXPECT_EQ(registry.currentKey(), QStringLiteral("Suchbegriffe\\Hilfe"));
    EXPECT_EQ(registry.ReadStringDef(QStringLiteral("Wert"), QStringLiteral("-")), QStringLiteral("-"));

    // A failed open leaves no section open: reads give defaults, writes go nowhere.
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("Gibt es nicht"), false));
    // An empty section name is refused even when creating is allowed.
    EXPECT_FALSE(registry.OpenKey(QString(), true));
    EXPECT_EQ(registry.ReadStringDef(QStringLiteral("1"), QStringLiteral("-")), QStringLiteral("-"));
    registry.WriteString(QStringLiteral("verloren"), QStringLiteral("x"));
    // The write made after the failed open must not reach the file.
    EXPECT_FALSE(readBytes(path()).contains(utf16le(QStringLiteral("verloren"))));

    // "KeloProfessional" was opened but never written: it does not exist.
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("KeloProfessional"), false));
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software"), false));
    EXPECT_EQ(registry.ReadStringDef(QStringLiteral("Wert"), {}), QStringLiteral("software"));
}

TEST_F(StdRegistryTest, OverwriteDeleteAndValueOrder)
{
    TStdRegistry registry(path());
    registry.OpenKey(QStringLiteral("Parameter"), true);
    registry.WriteInteger(QStringLiteral("Haut"), 0);
    registry.WriteInteger(QStringLiteral("Muskeln"), 15);
    registry.OpenKey(QStringLiteral("Andere"), true);
    registry.WriteInteger(QStringLiteral("Haut"), 99);
    registry.OpenKey(QStringLiteral("Parameter"), true);
    registry.WriteInteger(QStringLiteral("Haut"), 4);
    registry.WriteInteger(QStringLiteral("Organe"), 15);

    // Rewriting Haut in Parameter keeps its place, and the new name Organe goes to the end. The
    // Haut in Andere is a separate value and is unaffected (it still reads 99 below).
    EXPECT_EQ(registry.GetValueNames(), (QStringList{"Haut", "Muskeln", "Organe"}));
    EXPECT_EQ(registry.ReadIntegerDef(QStringLiteral("Haut"), -1), 4);
    EXPECT_TRUE(registry.DeleteKey(QStringLiteral("Muskeln")));
    EXPECT_TRUE(registry.DeleteKey(QStringLiteral("Muskeln"))) << "an absent value counts as gone";
    EXPECT_EQ(registry.GetValueNames(), (QStringList{"Haut", "Organe"}));
    registry.OpenKey(QStringLiteral("Andere"), false);
    EXPECT_EQ(registry.ReadIntegerDef(QStringLiteral("Haut"), -1), 99);
}

TEST_F(StdRegistryTest, ValueWithLineBreakCannotForgeLines)
{
    TStdRegistry registry(path());
    registry.OpenKey(QStringLiteral("Parameter"), true);
    registry.WriteString(QStringLiteral("Notiz"), QStringLiteral("a\r\n[Software]\nAutoImport=1"));
    // The line breaks inside the value must neither create a section Software nor add values to
    // Parameter.
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("Software"), false));
    registry.OpenKey(QStringLiteral("Parameter"), false);
    EXPECT_EQ(registry.GetValueNames(), QStringList{"Notiz"});
}

struct HandEditedCase
{
    const char *label;
    QByteArray bytes;
};

class HandEditedFile : public StdRegistryTest, public ::testing::WithParamInterface<HandEditedCase>
{
};

TEST_P(HandEditedFile, IsReadAsWellAsItCanBe)
{
    // Replaces the file completely with the bytes of the case before the registry reads it.
    writeBytes(path(), GetParam().bytes);
    TStdRegistry registry(path());
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Parameter"), false));
    // Blanks around the name and value are trimmed, and Ö must decode correctly in every encoding
    // of the case list.
    EXPECT_EQ(registry.ReadStringDef(QStringLiteral("Sprache"), {}), QStringLiteral("Österreich"));
    // Zahl appears twice in the file, with 5 and then 6; the read must give the first one.
    EXPECT_EQ(registry.ReadIntegerDef(QStringLiteral("Zahl"), 0), 5);

    // Writing keeps what the store did not understand.
    registry.WriteInteger(QStringLiteral("Neu"), 1);
    TStdRegistry again(path());
    ASSERT_TRUE(again.OpenKey(QStringLiteral("Parameter"), false));
    EXPECT_EQ(again.ReadIntegerDef(QStringLiteral("Neu"), 0), 1);
    EXPECT_EQ(again.ReadStringDef(QStringLiteral("Sprache"), {}), QStringLiteral("Österreich"));
    // The raw file is decoded to show that the garbage line before the first section survived the
    // rewrite.
    EXPECT_TRUE(TStdRegistry::decode(readBytes(path())).contains(QStringLiteral("Müll ohne Gleichheitszeichen")));

    // A name written twice goes entirely, and only it.
    EXPECT_TRUE(again.DeleteKey(QStringLiteral("Zahl")));
    TStdRegistry third(path());
    ASSERT_TRUE(third.OpenKey(QStringLiteral("Parameter"), false));
    EXPECT_EQ(third.ReadStringDef(QStringLiteral("Zahl"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(third.ReadStringDef(QStringLiteral("Leer"), QStringLiteral("-")), QStringLiteral("x"));
    // The comment line "; Kommentar=9" is not a value, and both Zahl lines are gone, so three
    // names remain.
    EXPECT_EQ(third.GetValueNames(), (QStringList{"Sprache", "Leer", "Neu"}));
}

// Contains one line of each kind the reader must cope with: text without '=', an empty name, an
// unclosed section header, padded name and value, a duplicated name and a comment line. All of its
// characters fit into Latin-1, so the Latin1 case loses nothing.
static const QString handEdited = QStringLiteral(
    "Müll ohne Gleichheitszeichen\n"
    "=ohne Namen\n"
    "[kaputt\n"
    "[Parameter]\n"
    "  Sprache = Österreich  \n"
    "Zahl=5\n"
    "Zahl=6\n"
    "Leer=x\n"
    "; Kommentar=9\n");

INSTANTIATE_TEST_SUITE_P(
    Encodings, HandEditedFile,
    ::testing::Values(
        HandEditedCase{"Utf16WithMark", QByteArray("\xFF\xFE", 2) + utf16le(handEdited)},
        HandEditedCase{"Utf16WithoutMark", utf16le(handEdited)},
        HandEditedCase{"Utf8", handEdited.toUtf8()},
        HandEditedCase{"Utf8WithMark", QByteArray("\xEF\xBB\xBF") + handEdited.toUtf8()},
        HandEditedCase{"Latin1", handEdited.toLatin1()},
        HandEditedCase{"WindowsLineEnds", QByteArray("\xFF\xFE", 2)
                                              + utf16le(QString(handEdited).replace("\n", "\r\n"))}),
    [](const auto &info) { return std::string(info.param.label); });

// Writes a fixed, reproducible 5000-byte sequence, so any failure can be repeated exactly.
TEST_F(StdRegistryTest, BinaryGarbageNeverCrashes)
{
    QByteArray garbage;
    for (int i = 0; i < 5000; ++i)
        garbage.append(char((i * 7919) % 256));
    writeBytes(path(), garbage);
    TStdRegistry registry(path());
    registry.OpenKey(QStringLiteral("Parameter"), true);
    registry.GetValueNames();
    registry.WriteInteger(QStringLiteral("Haut"), 3);
    // A fresh registry with no OpenKey call has no section open, so this read gives the default
    // even though Haut was written.
    EXPECT_EQ(TStdRegistry(path()).ReadIntegerDef(QStringLiteral("Haut"), 0), 0) << "no section open";
    TStdRegistry again(path());
    again.OpenKey(QStringLiteral("Parameter"), false);
    // The write succeeded despite the garbage in the file: a reader that opens Parameter finds the
    // value.
    EXPECT_EQ(again.ReadIntegerDef(QStringLiteral("Haut"), 0), 3);
}

TEST_F(StdRegistryTest, FailedWriteIsReportedAndLeavesNoFile)
{
    // The subdirectory fehlt is never created, so the file cannot be written there.
    const QString unreachable = dir.filePath(QStringLiteral("fehlt/KeloProfessional.ini"));
    TStdRegistry registry(unreachable);
    registry.OpenKey(QStringLiteral("Parameter"), true);
    try {
        registry.WriteInteger(QStringLiteral("Haut"), 3);
        FAIL() << "a write that cannot reach the disk must be reported";
    } catch (const ESettingsWriteError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Die Einstellungen können nicht in")));
        EXPECT_TRUE(error.message().contains(unreachable));
    }
    // The failed write must leave no partial file behind.
    EXPECT_FALSE(QFile::exists(unreachable));
}

TEST_F(StdRegistryTest, KilledWriterLeavesACompleteFile)
{
    QProcess writer;
    // The helper program is named by the SETTINGS_CRASH_WRITER macro and receives the settings
    // path as its only argument.
    writer.start(QStringLiteral(SETTINGS_CRASH_WRITER), {path()});
    ASSERT_TRUE(writer.waitForStarted());
    // The writer is killed only after it has produced some output; the test waits at most 60
    // seconds for that.
    ASSERT_TRUE(writer.waitForReadyRead(60000)) << "the writer never got going";
    writer.kill();
    writer.waitForFinished();

    // Whatever moment the writer died at, the file is one complete version:
    // values n0 .. nk without a gap, each whole.
    TStdRegistry registry(path());
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Absturz\\Test"), false));
    const QStringList names = registry.GetValueNames();
    // At least four values must be present, so the writer must have completed several writes
    // before it was killed.
    ASSERT_GE(names.size(), 4);
    // Value n<i> must read as 4000 'ä' characters followed by the number i; for example, n2 ends
    // in "2".
    const QString payload(4000, QChar(0x00E4));
    for (int i = 0; i < names.size(); ++i) {
        ASSERT_EQ(names.at(i), QStringLiteral("n%1").arg(i));
        EXPECT_EQ(registry.ReadStringDef(names.at(i), {}), payload + QString::number(i));
    }
    const QStringList leftovers = QDir(dir.path()).entryList(QDir::Files);
    // Only checks that the settings file itself is among the directory's files.
    EXPECT_TRUE(leftovers.contains(QStringLiteral("KeloProfessional.ini")));
}
