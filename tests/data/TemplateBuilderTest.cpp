// The delivered letter templates: built from their text sources into the
// language folder, in both formats, the same bytes on every build.

#include "data/tool/DataBuilder.h"
#include "data/tool/TemplateBuilder.h"
#include "tests/data/ReferenceDataFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Yields an empty array when the file cannot be opened, so the prefix and offset checks below fail
// instead of reading a missing output.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TemplateBuilder, TheDataBuildWritesEachSourceAsOdtAndDocxIntoTheLanguageFolder)
{
    QTemporaryDir dir;
    const QString dataDir = dir.filePath("data");
    const QString outputDir = dir.filePath("out");
    TReferenceData::minimal().writeTo(dataDir);
    QDir().mkpath(dataDir + "/templates");
    QFile source(dataDir + "/templates/Brief.txt");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // One source with a ";" line, asterisk-wrapped text, a placeholder and a two-row table, so one
    // build passes every kind of line through the builder.
    source.write("; Kommentar\n**Betreff**\nLiebe {Patienten_Vorname},\n| Pos. | Betrag |\n| {Position} | {Betrag} |\n");
    source.close();
    TDataBuilder({dataDir, outputDir, QString()}).run();
    // The full list also proves that nothing else, such as the .txt source, lands in the output
    // folder.
    EXPECT_EQ(QDir(outputDir + "/DEU/Templates").entryList(QDir::Files), (QStringList{"Brief.docx", "Brief.odt"}));
    // Both formats are ZIP archives; a local file header begins "PK\3\4" and its fixed part is 30
    // bytes, so the first entry's name "mimetype" (8 bytes) and its stored 39-byte content fill
    // offsets 30 to 76.
    for (const char *name : {"/DEU/Templates/Brief.odt", "/DEU/Templates/Brief.docx"})
        EXPECT_TRUE(readFile(outputDir + QLatin1String(name)).startsWith("PK\x03\x04")) << name;
    // OpenDocument: the media type first and uncompressed, as readers sniff it.
    EXPECT_EQ(readFile(outputDir + "/DEU/Templates/Brief.odt").mid(30, 47),
              QByteArray("mimetypeapplication/vnd.oasis.opendocument.text"));
}

TEST(TemplateBuilder, TheSameSourceGivesTheSameBytes)
{
    const QString source = QStringLiteral("Hallo {Patienten_Vorname}\n| a | b |\n");
    // Two builds of one string must match byte for byte; the last check shows the output still
    // depends on its input.
    EXPECT_EQ(TTemplateBuilder::odt(source), TTemplateBuilder::odt(source));
    EXPECT_EQ(TTemplateBuilder::docx(source), TTemplateBuilder::docx(source));
    EXPECT_NE(TTemplateBuilder::odt(source), TTemplateBuilder::odt(source + QStringLiteral("x")));
}

} // namespace
