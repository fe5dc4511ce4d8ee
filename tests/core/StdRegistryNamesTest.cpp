/*
 * Checks, case by case, which section and value names TStdRegistry accepts and which it refuses.
 * Each case first seeds the file with a known value through a separate registry and takes a byte
 * snapshot. It then either writes the name and reads it back through a fresh reader, or expects
 * ESettingsWriteError. For a refused name it also checks that the file is byte for byte unchanged
 * and that the seeded value is still readable.
 */
#include "core/StdRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty instead
// of failing inside the helper.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct NameCase
{
    const char *Name;     // readable case name
    const char *Section;
    const char *Value;    // the value's name
    bool Storable;        // written and read back, or refused
};

// Lets gtest print a failing case as its name, section and value instead of as raw struct bytes.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.Name << " [" << c.Section << "] " << c.Value;
}

class StdRegistryNames : public ::testing::TestWithParam<NameCase>
{
protected:
    // Every test gets its own temporary directory, so no case sees a file left by another.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("KeloProfessional.ini")); }
};

// Every name the store accepts comes back; every other is refused with a
// message naming it, and the file is left exactly as it was.
TEST_P(StdRegistryNames, WritesOnlyNamesItCanReadBack)
{
    const NameCase &c = GetParam();
    const QString section = QString::fromUtf8(c.Section);
    const QString name = QString::fromUtf8(c.Value);
    {
        // Kept in its own block so this registry is destroyed before the snapshot is taken.
        TStdRegistry registry(path());
        registry.OpenKey(QStringLiteral("Parameter"), true);
        registry.WriteString(QStringLiteral("Vorher"), QStringLiteral("bleibt"));
    }
    const QByteArray before = fileBytes(path());

    TStdRegistry registry(path());
    ASSERT_TRUE(registry.OpenKey(section, true));
    if (c.Storable) {
        registry.WriteString(name, QStringLiteral("Wert"));
        TStdRegistry reader(path());
        ASSERT_TRUE(reader.OpenKey(section, false));
        EXPECT_EQ(reader.ReadStringDef(name, QStringLiteral("fehlt")), QStringLiteral("Wert"));
        // The listed name is compared trimmed, because listed names are expected without
        // surrounding blanks.
        EXPECT_TRUE(reader.GetValueNames().contains(name.trimmed()));
        return;
    }
    try {
        registry.WriteString(name, QStringLiteral("Wert"));
        ADD_FAILURE() << "written although it cannot be read back";
    } catch (const ESettingsWriteError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("kann nicht gespeichert werden")))
            << error.message().toStdString();
        // When the section contains ']', the message must name the section. Otherwise it must name
        // the value, trimmed; for example, "  [Abschnitt]" must appear as "[Abschnitt]".
        const QString offending = section.contains(QLatin1Char(']')) ? section : name.trimmed();
        EXPECT_TRUE(error.message().contains(offending)) << error.message().toStdString();
    }
    EXPECT_EQ(fileBytes(path()), before);
    TStdRegistry reader(path());
    ASSERT_TRUE(reader.OpenKey(QStringLiteral("Parameter"), false));
    EXPECT_EQ(reader.ReadStringDef(QStringLiteral("Vorher"), QString()), QStringLiteral("bleibt"));
}

// The Name field becomes the test name, so each case is reported as, for example,
// Cases/StdRegistryNames.Plain.
INSTANTIATE_TEST_SUITE_P(
    Cases, StdRegistryNames,
    ::testing::Values(
        // names the file gives back
        NameCase{"Plain", "Parameter", "SpracheID", true},
        NameCase{"WithBlanksAndUmlauts", "Eigenschaften\\Terminplanung", "Größe des Fensters", true},
        NameCase{"BracketInside", "Parameter", "Spalte[2]", true},
        NameCase{"SemicolonInside", "Parameter", "a;b", true},
        NameCase{"PathAsName", "Voreinstellungen\\Datenbanken", "KeloData.db", true},
        // names it could not give back
        NameCase{"EqualsSign", "Parameter", "a=b", false},
        NameCase{"EqualsSignAtTheEnd", "Parameter", "Farbe=", false},
        NameCase{"LeadingBracket", "Parameter", "[Abschnitt", false},
        NameCase{"LeadingBracketAfterBlanks", "Parameter", "  [Abschnitt]", false},
        NameCase{"LeadingSemicolon", "Parameter", ";Notiz", false},
        NameCase{"LineBreak", "Parameter", "Zeile\nzwei", false},
        NameCase{"SectionWithClosingBracket", "Eigenschaften\\Fenster]x", "Aktiv", false}),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace
