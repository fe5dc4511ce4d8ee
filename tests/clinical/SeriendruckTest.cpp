/*
 * Tests the mail merge from end to end. Small ODT and DOCX packages are built from a compact sign
 * language, merged by Seriendruck::Mischen with TDaten records, and read back as text through
 * Seriendruck::Klartext or as raw XML. The data source tests write the tab-separated UTF-16 file
 * with TWordOLE::CreateSourceDocument or Briefdatenquelle::Write, compare its bytes and require
 * Seriendruck::LeseDatenquelle to return the same rows. WordOleTest replaces the message dialog
 * handler, the opener and the converter with recording lambdas in SetUp and restores them in
 * TearDown, so each test can check messages and opened files without any user interface. Other
 * suites cover escaping, broken templates, display formats, invoice lists merged in directory
 * mode, and the delivered templates.
 */
#include "clinical/Briefdatenquelle.h"
#include "clinical/KeloOleServer.h"
#include "clinical/Seriendruck.h"
#include "core/Field.h"
#include "core/MemoryDataSet.h"
#include "core/MessageDialog.h"
#include "tests/support/CaseNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

using Seriendruck::TArt;
using Seriendruck::TDaten;

// ---------------------------------------------------------------- packages

using TEintraege = std::vector<std::pair<QByteArray, QByteArray>>;

// A ZIP package as the word processors write one; the first entry is stored
// uncompressed (the "mimetype" of OpenDocument).
void SchreibeZip(const QString &Pfad, const TEintraege &Eintraege)
{
    int Code = 0;
    // ZIP_TRUNCATE empties an existing file at the path, so writing a package twice leaves only
    // the new entries.
    zip_t *Z = zip_open(QFile::encodeName(Pfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Code);
    // ASSERT_* inside a void helper returns only from this helper, not from the calling test; the
    // test goes on with whatever file exists.
    ASSERT_NE(Z, nullptr);
    for (size_t I = 0; I < Eintraege.size(); ++I) {
        const auto &[Name, Inhalt] = Eintraege[I];
        // With freep 0, libzip neither copies nor frees the bytes and reads them only when the
        // archive is written at zip_close, so Eintraege must outlive the loop, which it does.
        zip_source_t *Q = zip_source_buffer(Z, Inhalt.constData(), zip_uint64_t(Inhalt.size()), 0);
        const zip_int64_t Index = zip_file_add(Z, Name.constData(), Q, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(Index, 0);
        // Only the entry at index 0 is stored uncompressed, so the order of Eintraege decides
        // which part that is; ODT callers put "mimetype" first.
        if (I == 0)
            zip_set_file_compression(Z, zip_uint64_t(Index), ZIP_CM_STORE, 0);
    }
    // The archive is written only here, so a failure to write shows up at this call rather than at
    // zip_file_add.
    ASSERT_EQ(zip_close(Z), 0);
}

// Reads one entry whole. It returns an empty array when the package cannot be opened or the entry
// is absent, so callers cannot tell those cases from an empty entry.
QByteArray LeseEintrag(const QString &Pfad, const char *Name)
{
    int Code = 0;
    zip_t *Z = zip_open(QFile::encodeName(Pfad).constData(), ZIP_RDONLY, &Code);
    if (!Z)
        return {};
    QByteArray Inhalt;
    zip_stat_t Stat;
    // zip_stat supplies the uncompressed size, which sizes the buffer before the single read.
    if (zip_stat(Z, Name, 0, &Stat) == 0)
        if (zip_file_t *F = zip_fopen(Z, Name, 0)) {
            Inhalt.resize(qsizetype(Stat.size));
            zip_fread(F, Inhalt.data(), Stat.size);
            zip_fclose(F);
        }
    // zip_discard closes the read-only handle without writing anything back.
    zip_discard(Z);
    return Inhalt;
}

// Lists entry names in archive order, or returns an empty list for an unreadable file; used to
// show that a merge keeps the same parts in the same order.
QStringList EintragNamen(const QString &Pfad)
{
    int Code = 0;
    zip_t *Z = zip_open(QFile::encodeName(Pfad).constData(), ZIP_RDONLY, &Code);
    QStringList Namen;
    if (!Z)
        return Namen;
    for (zip_int64_t I = 0; I < zip_get_num_entries(Z, 0); ++I)
        Namen << QString::fromUtf8(zip_get_name(Z, zip_uint64_t(I), 0));
    zip_discard(Z);
    return Namen;
}

QString Xml(const QString &Text)
{
    // Escapes <, >, & and the double quote, so the result fits both element text and attribute
    // values.
    return Text.toHtmlEscaped();
}

// ---------------------------------------------------------------- templates
//
// A template body in a few signs: one paragraph per line; "{Name}" a merge
// field in the format's simple form, "[Name]" (.docx) a complex field whose
// instruction and result are split over several runs; a line starting with
// "#" is a table row (cells between "|"), consecutive rows one table.

QString OdtFeld(const QString &Name)
{
    // An ODF database-display field bound to table "Brief". Its shown text is the name in escaped
    // angle brackets, so "Vorname" shows as &lt;Vorname&gt; until it is merged.
    return QStringLiteral("<text:database-display text:table-name=\"Brief\" text:table-type=\"table\" "
                          "text:column-name=\"%1\">&lt;%1&gt;</text:database-display>")
        .arg(Xml(Name));
}

QString DocxFeld(const QString &Name)
{
    // A simple MERGEFIELD whose result run is bold; EscapeTest expects that bold run formatting to
    // remain on the merged value.
    return QStringLiteral("<w:fldSimple w:instr=\" MERGEFIELD %1 \\* MERGEFORMAT \"><w:r><w:rPr><w:b/></w:rPr>"
                          "<w:t>«%1»</w:t></w:r></w:fldSimple>")
        .arg(Xml(Name));
}

// The word processor splits a field wherever the user typed or the spelling
// check marked something: here the keyword, the name and the shown result.
QString DocxGeteiltesFeld(const QString &Name)
{
    // Splits the name into halves for the instruction and the result runs; "Vorname" (7
    // characters) gives Mitte 3, "Vor" and "name". The keyword is also cut into "MERGE" and
    // "FIELD", and a proofErr element sits between runs, so the merge must join text across all of
    // them.
    const qsizetype Mitte = Name.size() / 2;
    return QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                          "<w:r><w:instrText xml:space=\"preserve\"> MERGE</w:instrText></w:r>"
                          "<w:r><w:instrText xml:space=\"preserve\">FIELD %1</w:instrText></w:r>"
                          "<w:proofErr w:type=\"spellStart\"/>"
                          "<w:r><w:instrText xml:space=\"preserve\">%2 \\* MERGEFORMAT </w:instrText></w:r>"
                          "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                          "<w:r><w:rPr><w:i/></w:rPr><w:t>«%1</w:t></w:r>"
                          "<w:r><w:rPr><w:i/></w:rPr><w:t>%2»</w:t></w:r>"
                          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>")
        .arg(Xml(Name.left(Mitte)), Xml(Name.mid(Mitte)));
}

// Turns one line into inline markup. Text between fields goes through Lauf, and each match becomes
// a field of the kind its brackets select: "Liebe {A}!" gives the run "Liebe ", field A and the
// run "!".
QString Inline(const QString &Text, bool Docx)
{
    // Group 1 holds the content of braces and group 2 the content of square brackets. The
    // expression is static, so it is compiled once for all calls.
    static const QRegularExpression Feld(QStringLiteral("\\{([^}]*)\\}|\\[([^\\]]*)\\]"));
    QString Ergebnis;
    qsizetype Pos = 0;
    const auto Lauf = [&](const QString &T) {
        // Skips empty stretches, such as between adjacent fields or before a field at the start of
        // a line, so no empty run is written.
        if (T.isEmpty())
            return;
        // In DOCX, text must sit in a run with xml:space="preserve" so that the blank in "Liebe "
        // survives; ODT takes the escaped text directly.
        Ergebnis += Docx ? QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(Xml(T)) : Xml(T);
    };
    for (auto It = Feld.globalMatch(Text); It.hasNext();) {
        const auto M = It.next();
        Lauf(Text.mid(Pos, M.capturedStart() - Pos));
        // The split form is chosen only when group 2 is non-empty; "[]" therefore falls back to
        // the simple form with an empty name.
        const bool Geteilt = M.capturedLength(2) > 0;
        const QString Name = Geteilt ? M.captured(2) : M.captured(1);
        // ODT has one field form here, so both bracket kinds give the same database-display field.
        Ergebnis += !Docx ? OdtFeld(Name) : Geteilt ? DocxGeteiltesFeld(Name) : DocxFeld(Name);
        Pos = M.capturedEnd();
    }
    Lauf(Text.mid(Pos));
    return Ergebnis;
}

// Builds the body line by line. InTabelle remembers whether the previous line was a row, so a
// table opens at the first row and closes at the first plain line or at the end: "#a|b\n#c|d\nx"
// gives one table with two rows, then paragraph x.
QString Koerper(const QString &Zeichen, bool Docx)
{
    QString Xml;
    bool InTabelle = false;
    for (const QString &Zeile : Zeichen.split(QLatin1Char('\n'))) {
        // A row line starts with "#", which mid(1) later drops before the cells are split.
        const bool Reihe = Zeile.startsWith(QLatin1Char('#'));
        if (Reihe && !InTabelle)
            Xml += Docx ? QStringLiteral("<w:tbl><w:tblPr/><w:tblGrid/>")
                        : QStringLiteral("<table:table table:name=\"Positionen\">");
        if (!Reihe && InTabelle)
            Xml += Docx ? QStringLiteral("</w:tbl>") : QStringLiteral("</table:table>");
        // Updated only after the open and close checks, because those compare the current line
        // with the previous one.
        InTabelle = Reihe;
        if (Reihe) {
            Xml += Docx ? QStringLiteral("<w:tr>") : QStringLiteral("<table:table-row>");
            // Splitting at "|" keeps empty cells: "#Summe|" gives "Summe" and an empty cell, which
            // the directory cases expect as "Summe\t".
            for (const QString &Zelle : Zeile.mid(1).split(QLatin1Char('|')))
                Xml += Docx ? QStringLiteral("<w:tc><w:p>%1</w:p></w:tc>").arg(Inline(Zelle, Docx))
                            : QStringLiteral("<table:table-cell><text:p>%1</text:p></table:table-cell>")
                                  .arg(Inline(Zelle, Docx));
            Xml += Docx ? QStringLiteral("</w:tr>") : QStringLiteral("</table:table-row>");
        } else {
            // Each paragraph gets a style; the ODT style P1 is declared in the automatic styles of
            // OdtInhalt.
            Xml += Docx ? QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Standard\"/></w:pPr>%1</w:p>").arg(Inline(Zeile, Docx))
                        : QStringLiteral("<text:p text:style-name=\"P1\">%1</text:p>").arg(Inline(Zeile, Docx));
        }
    }
    // Closes a table that ends the text, so the markup stays well formed.
    if (InTabelle)
        Xml += Docx ? QStringLiteral("</w:tbl>") : QStringLiteral("</table:table>");
    return Xml;
}

QByteArray OdtInhalt(const QString &Body)
{
    // The body is inserted as markup without escaping, since Koerper already escaped the text; the
    // sequence-decls element comes before it.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\">"
               "<office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\"/>"
               "</office:automatic-styles><office:body><office:text><text:sequence-decls/>%1"
               "</office:text></office:body></office:document-content>")
        .arg(Body)
        .toUtf8();
}

QByteArray DocxInhalt(const QString &Body)
{
    // sectPr follows the body content, as the last child of w:body.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                          "<w:body>%1<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>")
        .arg(Body)
        .toUtf8();
}

void SchreibeVorlage(const QString &Pfad, const QString &Zeichen)
{
    // Only the ".docx" ending selects DOCX; every other ending, including ".odt" and the converted
    // templates, gives an ODT package.
    const bool Docx = Pfad.endsWith(QLatin1String(".docx"));
    if (Docx)
        SchreibeZip(Pfad, {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
                           {"word/document.xml", DocxInhalt(Koerper(Zeichen, true))}});
    else
        SchreibeZip(Pfad, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                           {"content.xml", OdtInhalt(Koerper(Zeichen, false))},
                           {"META-INF/manifest.xml", "<?xml version=\"1.0\"?><manifest:manifest "
                                                     "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:"
                                                     "manifest:1.0\"/>"}});
}

// Names the part that holds the body, by the same ending rule as SchreibeVorlage.
const char *Inhaltsteil(const QString &Pfad)
{
    return Pfad.endsWith(QLatin1String(".docx")) ? "word/document.xml" : "content.xml";
}

// ---------------------------------------------------------------- merge cases

struct TMischFall {
    // Name and Endung together label the case through PrintTo.
    const char *Name;
    const char *Endung; // "odt" or "docx"
    // Chooses between one letter per record (Briefe) and one document repeating the rows
    // (Verzeichnis).
    TArt Art;
    // Written in the sign language described above Koerper.
    QString Vorlage;
    QStringList Namen;
    // A record may hold fewer values than Namen has columns, as in the Serienbrief cases, which
    // give only the first name.
    QList<QStringList> Zeilen;
    QString Erwartet; // the merged body's text (Seriendruck::Klartext)
};

// Gives googletest a short, readable form of the parameter instead of a byte dump.
void PrintTo(const TMischFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name << " " << Fall.Endung;
}

// Each test gets its own temporary directory, which is removed along with the fixture.
class MischenTest : public ::testing::TestWithParam<TMischFall> {
protected:
    QTemporaryDir Dir;
};

TEST_P(MischenTest, FillsTheFieldsFromTheRecords)
{
    const TMischFall &Fall = GetParam();
    // The ending in the file name selects the format in SchreibeVorlage.
    const QString Vorlage = Dir.filePath(QStringLiteral("Brief.") + QLatin1String(Fall.Endung));
    SchreibeVorlage(Vorlage, Fall.Vorlage);
    QString Fehler;
    // On success the result is the path of the merged package; on failure it is empty and the
    // reason is in Fehler.
    const QString Ergebnis = Seriendruck::Mischen(Vorlage, TDaten{Fall.Namen, Fall.Zeilen}, Fall.Art, Vorlage,
                                                  false, {}, &Fehler);
    // ASSERT stops the test here, so the checks below never read a package that was not written.
    ASSERT_FALSE(Ergebnis.isEmpty()) << Fehler.toStdString();
    EXPECT_EQ(Seriendruck::Klartext(Ergebnis, &Fehler), Fall.Erwartet) << Fehler.toStdString();
    // Every part but the text travels unchanged.
    EXPECT_EQ(EintragNamen(Ergebnis), EintragNamen(Vorlage));
    // No field may remain after merging, not even in FehlendesFeld: there the unknown field is
    // expected as the plain text «Patienten_Titel», not as a field.
    EXPECT_TRUE(Seriendruck::Felder(Ergebnis).isEmpty());
}

// Shared column names; the third column is filled only by the Sonderzeichen cases, which leave the
// first two empty.
const QStringList Namen{QStringLiteral("Patienten_Vorname"), QStringLiteral("Patienten_Nachname"),
                        QStringLiteral("Patienten_Anmerkung")};

// The expected texts follow Klartext's form: paragraphs joined by "\n", a page break between
// letters as "\f" on a line of its own, table cells joined by tabs and rows by newlines. For
// example, three records give "Liebe Anna,\n\f\nLiebe Bernd,\n\f\nLiebe Clara,", and a value's
// "\r\n" comes back as one "\n".
INSTANTIATE_TEST_SUITE_P(
    Briefe, MischenTest,
    ::testing::Values(
        // One record gives the letter.
        TMischFall{"EinBrief", "odt", TArt::Briefe,
                   QStringLiteral("Liebe {Patienten_Vorname} {Patienten_Nachname},\nviele Grüße"), Namen,
                   {{QStringLiteral("Anna"), QStringLiteral("Meier"), QString()}},
                   QStringLiteral("Liebe Anna Meier,\nviele Grüße")},
        TMischFall{"EinBrief", "docx", TArt::Briefe,
                   QStringLiteral("Liebe {Patienten_Vorname} {Patienten_Nachname},\nviele Grüße"), Namen,
                   {{QStringLiteral("Anna"), QStringLiteral("Meier"), QString()}},
                   QStringLiteral("Liebe Anna Meier,\nviele Grüße")},
        // Several records: one letter each, a page break between them.
        TMischFall{"Serienbrief", "odt", TArt::Briefe, QStringLiteral("Liebe {Patienten_Vorname},"), Namen,
                   {{QStringLiteral("Anna")}, {QStringLiteral("Bernd")}, {QStringLiteral("Clara")}},
                   QStringLiteral("Liebe Anna,\n\f\nLiebe Bernd,\n\f\nLiebe Clara,")},
        TMischFall{"Serienbrief", "docx", TArt::Briefe, QStringLiteral("Liebe {Patienten_Vorname},"), Namen,
                   {{QStringLiteral("Anna")}, {QStringLiteral("Bernd")}, {QStringLiteral("Clara")}},
                   QStringLiteral("Liebe Anna,\n\f\nLiebe Bernd,\n\f\nLiebe Clara,")},
        // The word processor's complex field, split over runs, is a field too.
        TMischFall{"GeteiltesFeld", "docx", TArt::Briefe,
                   QStringLiteral("Liebe [Patienten_Vorname] [Patienten_Nachname]!"), Namen,
                   {{QStringLiteral("Anna"), QStringLiteral("Meier")}}, QStringLiteral("Liebe Anna Meier!")},
        // A field without a column stays visible instead of vanishing.
        TMischFall{"FehlendesFeld", "odt", TArt::Briefe, QStringLiteral("Hallo {Patienten_Titel} {Patienten_Vorname}"),
                   Namen, {{QStringLiteral("Anna")}}, QStringLiteral("Hallo «Patienten_Titel» Anna")},
        TMischFall{"FehlendesFeld", "docx", TArt::Briefe,
                   QStringLiteral("Hallo [Patienten_Titel] {Patienten_Vorname}"), Namen, {{QStringLiteral("Anna")}},
                   QStringLiteral("Hallo «Patienten_Titel» Anna")},
        // Markup signs, quotes, tabs and line breaks arrive as they were.
        TMischFall{"Sonderzeichen", "odt", TArt::Briefe, QStringLiteral("{Patienten_Anmerkung}"), Namen,
                   {{QString(), QString(), QStringLiteral("<b>Tee & \"Kräuter\"</b>\tabends\r\nZeile  2")}},
                   QStringLiteral("<b>Tee & \"Kräuter\"</b>\tabends\nZeile  2")},
        TMischFall{"Sonderzeichen", "docx", TArt::Briefe, QStringLiteral("{Patienten_Anmerkung}"), Namen,
                   {{QString(), QString(), QStringLiteral("<b>Tee & \"Kräuter\"</b>\tabends\r\nZeile  2")}},
                   QStringLiteral("<b>Tee & \"Kräuter\"</b>\tabends\nZeile  2")},
        // A field name written with blanks or another case still finds its column.
        TMischFall{"NameMitLeerzeichen", "odt", TArt::Briefe, QStringLiteral("{patienten vorname}"), Namen,
                   {{QStringLiteral("Anna")}}, QStringLiteral("Anna")},
        // Directory mode: the table's field rows repeat, header and sum stay once.
        TMischFall{"Positionsliste", "odt", TArt::Verzeichnis,
                   QStringLiteral("#Nr|Ziffer\n#{Position}|{Ziffer}\n#Summe|"),
                   {QStringLiteral("Position"), QStringLiteral("Ziffer")},
                   {{QStringLiteral("1"), QStringLiteral("A1")}, {QStringLiteral("2"), QStringLiteral("B2")}},
                   QStringLiteral("Nr\tZiffer\n1\tA1\n2\tB2\nSumme\t")},
        TMischFall{"Positionsliste", "docx", TArt::Verzeichnis,
                   QStringLiteral("#Nr|Ziffer\n#{Position}|[Ziffer]\n#Summe|"),
                   {QStringLiteral("Position"), QStringLiteral("Ziffer")},
                   {{QStringLiteral("1"), QStringLiteral("A1")}, {QStringLiteral("2"), QStringLiteral("B2")}},
                   QStringLiteral("Nr\tZiffer\n1\tA1\n2\tB2\nSumme\t")},
        // Directory mode without a table: the body repeats without breaks.
        TMischFall{"VerzeichnisOhneTabelle", "odt", TArt::Verzeichnis, QStringLiteral("{Patienten_Vorname}"),
                   Namen, {{QStringLiteral("Anna")}, {QStringLiteral("Bernd")}}, QStringLiteral("Anna\nBernd")}),
    KeloTest::PrintedName());

// The escaped forms and the formats' own break and tab elements, read from
// the produced package's XML.
struct TEscapeFall {
    // The ending that selects the template format.
    const char *Endung;
    // Each string must occur somewhere in the merged body XML.
    QStringList Erwartet;
};

void PrintTo(const TEscapeFall &Fall, std::ostream *Out)
{
    *Out << Fall.Endung;
}

class EscapeTest : public ::testing::TestWithParam<TEscapeFall> {
protected:
    QTemporaryDir Dir;
};

TEST_P(EscapeTest, WritesMarkupSignsEscapedAndBreaksAsElements)
{
    // Template named "Brief." plus the parameter's ending.
    const QString Vorlage = Dir.filePath(QStringLiteral("Brief.") + QLatin1String(GetParam().Endung));
    SchreibeVorlage(Vorlage, QStringLiteral("{Wert}"));
    // One value carries "<", "&", CR LF and a tab, so a single merge exercises escaping and both
    // break kinds.
    const QString Ergebnis =
        Seriendruck::Mischen(Vorlage, TDaten{{QStringLiteral("Wert")}, {{QStringLiteral("a<b & c\r\nd\te")}}},
                             TArt::Briefe, Vorlage, false);
    ASSERT_FALSE(Ergebnis.isEmpty());
    // Reads the raw XML of the body part, because Klartext would undo the escaping this test
    // checks.
    const QString Xml = QString::fromUtf8(LeseEintrag(Ergebnis, Inhaltsteil(Ergebnis)));
    for (const QString &Teil : GetParam().Erwartet)
        EXPECT_TRUE(Xml.contains(Teil)) << Teil.toStdString() << " missing in " << Xml.toStdString();
    // The "<" of the value must appear only in its escaped form.
    EXPECT_FALSE(Xml.contains(QLatin1String("a<b")));
}

// For DOCX, CR LF becomes a single w:br between runs and the tab a w:tab, each text piece in its
// own space-preserving w:t. The bold run formatting from DocxFeld must carry over to the merged
// value.
INSTANTIATE_TEST_SUITE_P(
    Formate, EscapeTest,
    ::testing::Values(TEscapeFall{"odt", {QStringLiteral("a&lt;b &amp; c<text:line-break/>d<text:tab/>e")}},
                      TEscapeFall{"docx",
                                  {QStringLiteral("<w:t xml:space=\"preserve\">a&lt;b &amp; c</w:t><w:br/>"
                                                  "<w:t xml:space=\"preserve\">d</w:t><w:tab/>"),
                                   QStringLiteral("<w:rPr><w:b/></w:rPr>")}}),
    KeloTest::PrintedName());

// ---------------------------------------------------------------- invalid templates

struct TUngueltigFall {
    // Label of the case in test names.
    const char *Name;
    // File name in the temporary directory; its ending is part of what is tested.
    const char *Datei;
    TEintraege Eintraege; // empty: a plain text file
    const char *Meldung;  // part of the message
};

void PrintTo(const TUngueltigFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class UngueltigeVorlageTest : public ::testing::TestWithParam<TUngueltigFall> {
protected:
    QTemporaryDir Dir;
};

// A broken template must fail with a message that names the file and the kind of fault, and must
// leave the directory exactly as it was.
TEST_P(UngueltigeVorlageTest, NamesTheFileAndWritesNothing)
{
    const TUngueltigFall &Fall = GetParam();
    const QString Vorlage = Dir.filePath(QLatin1String(Fall.Datei));
    // No entries means the file is written as plain bytes rather than as a ZIP package.
    if (Fall.Eintraege.empty()) {
        QFile F(Vorlage);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // F is flushed and closed when it leaves this block, before Mischen reads the file.
        F.write("Dies ist kein Dokument.");
    } else {
        SchreibeZip(Vorlage, Fall.Eintraege);
    }
    // Snapshot of the directory, hidden files included, so that a leftover file of any kind counts
    // as a change.
    const QStringList Vorher = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden);
    QString Fehler;
    const QString Ergebnis = Seriendruck::Mischen(Vorlage, TDaten{{QStringLiteral("A")}, {{QStringLiteral("1")}}},
                                                  TArt::Briefe, Vorlage, false, {}, &Fehler);
    EXPECT_TRUE(Ergebnis.isEmpty());
    // The message must carry the path in native separators, for example backslashes on Windows.
    EXPECT_TRUE(Fehler.contains(QDir::toNativeSeparators(Vorlage))) << Fehler.toStdString();
    EXPECT_TRUE(Fehler.contains(QString::fromUtf8(Fall.Meldung))) << Fehler.toStdString();
    // An unchanged listing shows that no result or partly written file was left.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), Vorher);
}

// The same plain bytes give "keine ZIP-Datei" under .odt and .docx but "kein OpenDocument-Text"
// under .rtf, so the ending is judged and not only the content. The remaining cases lack each
// format's body part or hold XML whose tags do not match.
INSTANTIATE_TEST_SUITE_P(
    Vorlagen, UngueltigeVorlageTest,
    ::testing::Values(
        TUngueltigFall{"KeinZip", "Brief.odt", {}, "keine ZIP-Datei"},
        TUngueltigFall{"DocxKeinZip", "Brief.docx", {}, "keine ZIP-Datei"},
        TUngueltigFall{"OhneContentXml", "Brief.odt", {{"mimetype", "application/vnd.oasis.opendocument.text"}},
                       "content.xml"},
        TUngueltigFall{"OhneDocumentXml", "Brief.docx", {{"[Content_Types].xml", "<Types/>"}}, "word/document.xml"},
        TUngueltigFall{"KaputtesXml", "Brief.odt",
                       {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<a><b></a>"}},
                       "fehlerhaft"},
        TUngueltigFall{"FremdesFormat", "Brief.rtf", {}, "kein OpenDocument-Text"}),
    KeloTest::PrintedName());

// ---------------------------------------------------------------- the data source

QByteArray Utf16(const QString &Text)
{
    // Expected file bytes: the two-byte prefix, then each UTF-16 code unit low byte first. "A"
    // (0x0041) gives 41 00 and "ö" (0x00F6) gives F6 00.
    QByteArray Bytes("\xFF\xFE", 2);
    // Iterating QChar walks UTF-16 code units, so a character outside the basic plane is written
    // as its two surrogates.
    for (const QChar C : Text) {
        Bytes.append(char(C.unicode() & 0xFF));
        Bytes.append(char(C.unicode() >> 8));
    }
    return Bytes;
}

// The whole file, or an empty array if it cannot be opened.
QByteArray Datei(const QString &Pfad)
{
    QFile F(Pfad);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

struct TQuellFall {
    const char *Name;
    // Each row becomes one CreateSourceDocument call with a fresh Patienten dataset.
    QList<QStringList> Patienten;       // Vorname, Nachname; one call per row
    // Rows of name and value; when present, Praxis is passed first with mode 0.
    QList<QStringList> Praxis;          // key/value rows, or none
    // Each entry is split at "=" into column name and value, fed through the field callback.
    QStringList Extra;                  // extra columns: name=value
    bool ErsteAngehaengt;               // Append for the first call too
    // The expected text after the prefix bytes, compared through Utf16.
    QString Erwartet;                   // after the mark
};

void PrintTo(const TQuellFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class DatenquelleTest : public ::testing::TestWithParam<TQuellFall> {
protected:
    // Each test gets its own temporary directory for the template and its source file.
    QTemporaryDir Dir;
    QStringList Meldungen;
    TMessageDialogHandler Vorher;
    // Records every message instead of showing it; TearDown puts the previous handler back, so
    // later tests are not affected.
    void SetUp() override
    {
        Vorher = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Meldungen << Msg;
            // Answers OK, so any code waiting for a button goes on.
            return int(mrOk);
        });
    }
    void TearDown() override { SetMessageDialogHandler(Vorher); }
};

TEST_P(DatenquelleTest, WritesTheBytesTheWordProcessorReads)
{
    const TQuellFall &Fall = GetParam();
    // The template must exist; the source file is written beside it under the base name with
    // ".TXT".
    const QString Haupt = Dir.filePath(QStringLiteral("Brief.odt"));
    SchreibeVorlage(Haupt, QStringLiteral("x"));
    TWordOLE Word;
    Word.SetMainDocument(Haupt);
    TMemoryDataSet Praxis;
    Praxis.setObjectName(QStringLiteral("Praxis"));
    // Praxis holds key/value rows. With mode 0, each row becomes one column named by the dataset
    // name and the key, for example Praxis_Ort, holding the row's value.
    Praxis.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 40);
    Praxis.AddFieldDef(QStringLiteral("Wert"), TFieldType::ftString, 40);
    for (const QStringList &Zeile : Fall.Praxis)
        Praxis.AppendRecord({Zeile.at(0), Zeile.at(1)});
    for (qsizetype I = 0; I < Fall.Patienten.size(); ++I) {
        TMemoryDataSet Patient;
        Patient.setObjectName(QStringLiteral("Patienten"));
        Patient.AddFieldDef(QStringLiteral("Vorname"), TFieldType::ftString, 40);
        // Nachname is a memo field, which must be written quoted like a string field.
        Patient.AddFieldDef(QStringLiteral("Nachname"), TFieldType::ftMemo);
        Patient.AppendRecord({Fall.Patienten.at(I).at(0), Fall.Patienten.at(I).at(1)});
        QList<TDataSet *> Mengen{&Patient};
        QList<int> Modi{1};
        if (!Fall.Praxis.isEmpty()) {
            // Prepending puts the Praxis columns before the patient columns, as the expected
            // header shows.
            Mengen.prepend(&Praxis);
            Modi.prepend(0);
        }
        // Spalte walks Fall.Extra across the callback calls and resets after the last entry. With
        // {"Position=1","Summe=12,50"}, the header pass yields "Position" (More true), then
        // "Summe" (More false, Spalte back to 0), and the value pass then yields "1" and "12,50".
        qsizetype Spalte = 0;
        const auto Extra = [&](QString &Wert, bool &More, bool Header) {
            // Unreachable in practice, because no callback is passed when Extra is empty; the
            // check only guards the at() calls.
            if (Fall.Extra.isEmpty())
                return;
            const QStringList Teile = Fall.Extra.at(Spalte).split(QLatin1Char('='));
            Wert = Header ? Teile.at(0) : Teile.at(1);
            More = ++Spalte < Fall.Extra.size();
            if (!More)
                Spalte = 0;
        };
        // The append flag is set for every call after the first, and for the first call too when
        // ErsteAngehaengt is set.
        const QString Quelle = Word.CreateSourceDocument(Mengen, Modi, Fall.Extra.isEmpty() ? TWordOLE::TFieldEvent()
                                                                                           : TWordOLE::TFieldEvent(Extra),
                                                         I > 0 || Fall.ErsteAngehaengt);
        // Every call returns the same path: the template's directory and base name with ".TXT".
        ASSERT_EQ(Quelle, Dir.filePath(QStringLiteral("Brief.TXT")));
    }
    // Writing must not show any message.
    EXPECT_TRUE(Meldungen.isEmpty()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    // Compares the whole file byte for byte, including the prefix and the absence of a trailing
    // line break.
    EXPECT_EQ(Datei(Word.SourceDocument()), Utf16(Fall.Erwartet));
    // What is written is what the merge reads back.
    Seriendruck::TDaten Gelesen;
    ASSERT_TRUE(Seriendruck::LeseDatenquelle(Word.SourceDocument(), Gelesen));
    EXPECT_EQ(Gelesen.Zeilen.size(), Fall.Patienten.size());
    for (qsizetype I = 0; I < Gelesen.Zeilen.size(); ++I) {
        const QStringList &Z = Gelesen.Zeilen.at(I);
        // Each Praxis row adds one column ahead of the patient's, so with three rows Vorname is at
        // index 3.
        const qsizetype Start = Fall.Praxis.size();
        ASSERT_GE(Z.size(), Start + 2);
        EXPECT_EQ(Z.at(Start), Fall.Patienten.at(I).at(0));
        EXPECT_EQ(Z.at(Start + 1), Fall.Patienten.at(I).at(1));
    }
}

// Column names in the header are unquoted and joined by tabs, each value is quoted, and records
// are separated by CR LF with none after the last. A quote inside a value is doubled, so "Mia" in
// quotes becomes ""Mia"".
INSTANTIATE_TEST_SUITE_P(
    Faelle, DatenquelleTest,
    ::testing::Values(
        // Header, CR LF, first record, CR LF, second record, nothing after it.
        TQuellFall{"ZweiDatensaetze",
                   {{QStringLiteral("Anna"), QStringLiteral("Meier")}, {QStringLiteral("Jörg"), QStringLiteral("Groß")}},
                   {}, {}, false,
                   QStringLiteral("Patienten_Vorname\tPatienten_Nachname\r\n\"Anna\"\t\"Meier\"\r\n\"Jörg\"\t\"Groß\"")},
        // A key/value dataset gives a name and a value per row, in row order.
        TQuellFall{"SchluesselWertListe",
                   {{QStringLiteral("Anna"), QStringLiteral("Meier")}},
                   {{QStringLiteral("Name"), QStringLiteral("Praxis Li")},
                    {QStringLiteral("Ort"), QStringLiteral("Bonn")},
                    {QStringLiteral("Telefon"), QStringLiteral("0228")}},
                   {}, false,
                   QStringLiteral("Praxis_Name\tPraxis_Ort\tPraxis_Telefon\tPatienten_Vorname\tPatienten_Nachname\r\n"
                                  "\"Praxis Li\"\t\"Bonn\"\t\"0228\"\t\"Anna\"\t\"Meier\"")},
        // Quotes inside a value are doubled; tabs and line breaks stay inside the quotes.
        TQuellFall{"AnfuehrungszeichenUndUmbrueche",
                   {{QStringLiteral("Anna \"Mia\""), QStringLiteral("Zeile 1\r\nZeile\t2\"")},
                    {QStringLiteral("\"Bernd\""), QStringLiteral("Ende")}},
                   {}, {}, false,
                   QStringLiteral("Patienten_Vorname\tPatienten_Nachname\r\n\"Anna \"\"Mia\"\"\"\t"
                                  "\"Zeile 1\r\nZeile\t2\"\"\"\r\n\"\"\"Bernd\"\"\"\t\"Ende\"")},
        // The callback's columns follow those of the datasets.
        TQuellFall{"ZusaetzlicheSpalten",
                   {{QStringLiteral("Anna"), QStringLiteral("Meier")}},
                   {}, {QStringLiteral("Position=1"), QStringLiteral("Summe=12,50")}, false,
                   QStringLiteral("Patienten_Vorname\tPatienten_Nachname\tPosition\tSumme\r\n"
                                  "\"Anna\"\t\"Meier\"\t\"1\"\t\"12,50\"")},
        // Appending to a file that is not there yet starts it with its header,
        // so that the merge can still name the columns.
        TQuellFall{"AnhaengenOhneDatei",
                   {{QStringLiteral("Anna"), QStringLiteral("Meier")}}, {}, {}, true,
                   QStringLiteral("Patienten_Vorname\tPatienten_Nachname\r\n\"Anna\"\t\"Meier\"")}),
    KeloTest::PrintedName());

// The reader takes apart what the writer makes, whatever a value holds.
struct TLeseFall {
    // Label of the case in test names.
    const char *Name;
    // Records for the columns A, B and C; each row is written and must come back unchanged.
    QList<QStringList> Zeilen;
};

void PrintTo(const TLeseFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class DatenquelleLesenTest : public ::testing::TestWithParam<TLeseFall> {
};

// Round trip through the writer and the reader with three fixed columns.
TEST_P(DatenquelleLesenTest, ReadsBackWhatWasWritten)
{
    QTemporaryDir Dir;
    const QString Pfad = Dir.filePath(QStringLiteral("Q.TXT"));
    const QStringList Kopf{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Write takes the header and the rows; the return value reports success.
    ASSERT_TRUE(Briefdatenquelle::Write(Pfad, Kopf, GetParam().Zeilen));
    Seriendruck::TDaten Daten;
    ASSERT_TRUE(Seriendruck::LeseDatenquelle(Pfad, Daten));
    EXPECT_EQ(Daten.Namen, Kopf);
    // QStringList equality compares with QString ==, under which null and empty strings are equal,
    // so either form passes in LeereWerte.
    EXPECT_EQ(Daten.Zeilen, GetParam().Zeilen);
}

// By the doubling rule, a value consisting of one quote is written as four quotes, so the edge
// cases check that the reader pairs doubled quotes correctly. In TabsUndUmbrueche, a value ending
// in CR LF puts a record's own CR LF right after a closing quote.
INSTANTIATE_TEST_SUITE_P(
    Werte, DatenquelleLesenTest,
    ::testing::Values(
        TLeseFall{"Einfach", {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}}},
        TLeseFall{"LeereWerte", {{QString(), QString(), QString()}, {QString(), QStringLiteral("x"), QString()}}},
        TLeseFall{"AnfuehrungszeichenAmRand",
                  {{QStringLiteral("\"a\""), QStringLiteral("\""), QStringLiteral("b\"")},
                   {QStringLiteral("\"\""), QStringLiteral("c"), QStringLiteral("\"")}}},
        // A quote right before a line break inside the last value does not end the record.
        TLeseFall{"AnfuehrungszeichenVorUmbruch",
                  {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Er sagte \"ja\"\r\nund ging")},
                   {QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("Ende")}}},
        TLeseFall{"TabsUndUmbrueche",
                  {{QStringLiteral("a\tb"), QStringLiteral("Zeile\r\nZeile"), QStringLiteral("Ende\r\n")},
                   {QStringLiteral("\r\n"), QStringLiteral("\t"), QStringLiteral("x")}}}),
    KeloTest::PrintedName());

// ---------------------------------------------------------------- TWordOLE

class WordOleTest : public ::testing::Test {
protected:
    // Each test gets its own temporary directory for templates, sources and results.
    QTemporaryDir Dir;
    QStringList Meldungen;
    // Paths the opener was asked to open, in call order.
    QStringList Geoeffnet;
    TMessageDialogHandler Vorher;
    void SetUp() override
    {
        Vorher = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Meldungen << Msg;
            return int(mrOk);
        });
        // The opener is a static of TWordOLE, so it stays set beyond one object; returning true
        // lets Execute treat the opening as done.
        TWordOLE::SetOpener([this](const QString &Pfad) {
            Geoeffnet << Pfad;
            return true;
        });
    }
    // Resets the opener to an empty function and the converter to ConvertWithLibreOffice, so no
    // replacement leaks into the next test.
    void TearDown() override
    {
        SetMessageDialogHandler(Vorher);
        TWordOLE::SetOpener({});
        TWordOLE::SetConverter(&TWordOLE::ConvertWithLibreOffice);
    }
    QString Pfad(const char *Name) const { return Dir.filePath(QString::fromUtf8(Name)); }
    // Writes the data source where SourceDocumentPath puts it for the main document, which is
    // where Execute looks for it.
    void Quelle(const QString &Haupt, const QStringList &Kopf, const QList<QStringList> &Zeilen)
    {
        ASSERT_TRUE(Briefdatenquelle::Write(Briefdatenquelle::SourceDocumentPath(Haupt), Kopf, Zeilen));
    }
};

// Each Execute writes a new numbered letter and opens it; the template and earlier letters stay
// untouched.
TEST_F(WordOleTest, WritesEachLetterUnderANewNameAndOpensIt)
{
    const QString Haupt = Pfad("Brief.odt");
    SchreibeVorlage(Haupt, QStringLiteral("Liebe {Vorname}"));
    const QByteArray Vorlage = Datei(Haupt);
    // An earlier letter of that name is there already. Without a practice
    // the letters go to "Briefe" beside the template, never beside it.
    ASSERT_TRUE(QDir().mkpath(Pfad("Briefe")));
    // "Brief.odt" and "Brief (1).odt" already exist, so the first free name is "Brief (2).odt" and
    // the next call takes "(3)".
    QFile Frueher(Pfad("Briefe/Brief (1).odt"));
    ASSERT_TRUE(Frueher.open(QIODevice::WriteOnly));
    Frueher.write("frueherer Brief");
    Frueher.close();
    QFile Erster(Pfad("Briefe/Brief.odt"));
    ASSERT_TRUE(Erster.open(QIODevice::WriteOnly));
    Erster.write("erster Brief");
    Erster.close();

    Quelle(Haupt, {QStringLiteral("Vorname")}, {{QStringLiteral("Anna")}});
    TWordOLE Word;
    Word.SetMainDocument(Haupt);
    ASSERT_TRUE(Word.Execute()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Word.ResultDocument(), Pfad("Briefe/Brief (2).odt"));
    ASSERT_TRUE(Word.Execute());
    EXPECT_EQ(Word.ResultDocument(), Pfad("Briefe/Brief (3).odt"));
    // The opener is called once per Execute, with the new letter's path.
    EXPECT_EQ(Geoeffnet, (QStringList{Pfad("Briefe/Brief (2).odt"), Pfad("Briefe/Brief (3).odt")}));
    EXPECT_EQ(Seriendruck::Klartext(Pfad("Briefe/Brief (3).odt")), QStringLiteral("Liebe Anna"));
    // The template's bytes are unchanged after two merges.
    EXPECT_EQ(Datei(Haupt), Vorlage);
    EXPECT_EQ(Datei(Pfad("Briefe/Brief (1).odt")), QByteArray("frueherer Brief"));
    EXPECT_TRUE(Meldungen.isEmpty());
    // No half-written files are left behind; beside the template only its data source.
    EXPECT_EQ(QDir(Pfad("Briefe")).entryList(QDir::Files | QDir::Hidden).size(), 4);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A missing main document or a missing data source ends without opening anything and shows the
// same message each time.
TEST_F(WordOleTest, AMissingMainDocumentOrSourceStopsWithText30)
{
    TWordOLE Word;
    Word.SetMainDocument(Pfad("Fehlt.odt"));
    EXPECT_FALSE(Word.Execute());
    // With the main document missing, CreateSourceDocument with no datasets returns an empty path;
    // its message is the second of the three expected.
    EXPECT_TRUE(Word.CreateSourceDocument({}, {}).isEmpty());
    const QString Haupt = Pfad("Brief.odt");
    SchreibeVorlage(Haupt, QStringLiteral("{A}"));
    Word.SetMainDocument(Haupt); // no data source beside it
    EXPECT_FALSE(Word.Execute());
    // Three calls failed, so exactly three identical messages are expected.
    EXPECT_EQ(Meldungen, QStringList(3, QStringLiteral("Es ist kein gültiges Hauptdokument angegeben!")));
    EXPECT_TRUE(Geoeffnet.isEmpty());
}

// A broken DOCX is reported once, by its native path, and leaves only the template and its data
// source beside it.
TEST_F(WordOleTest, ABrokenTemplateIsNamedAndNothingIsOpened)
{
    const QString Haupt = Pfad("Brief.docx");
    QFile F(Haupt);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("kein zip");
    F.close();
    Quelle(Haupt, {QStringLiteral("A")}, {{QStringLiteral("1")}});
    TWordOLE Word;
    Word.SetMainDocument(Haupt);
    EXPECT_FALSE(Word.Execute());
    // Exactly one message, which names the template.
    ASSERT_EQ(Meldungen.size(), 1);
    EXPECT_TRUE(Meldungen.first().contains(QDir::toNativeSeparators(Haupt)));
    EXPECT_TRUE(Geoeffnet.isEmpty());
    QStringList Dateien = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden);
    Dateien.sort();
    // Sorted, because entryList order is not relied on; no result file is written beside the
    // template.
    EXPECT_EQ(Dateien, (QStringList{QStringLiteral("Brief.TXT"), QStringLiteral("Brief.docx")}));
}

// A template without fields is opened at its own path; no copy is made.
TEST_F(WordOleTest, ADocumentWithoutFieldsIsOpenedAsItIs)
{
    const QString Haupt = Pfad("Merkblatt.odt");
    SchreibeVorlage(Haupt, QStringLiteral("Bitte nüchtern kommen."));
    Quelle(Haupt, {QStringLiteral("A")}, {{QStringLiteral("1")}});
    TWordOLE Word;
    Word.SetMainDocument(Haupt);
    EXPECT_TRUE(Word.Execute());
    EXPECT_EQ(Geoeffnet, QStringList{Haupt});
}

// The invoice: one list per catalogue entry in directory mode, then the
// letter takes in each list at the field that names it.
class RechnungsbriefTest : public WordOleTest, public ::testing::WithParamInterface<const char *> {
};

// First the list template is merged in directory mode straight into Liste and nothing is opened.
// Then the letter is merged in letter mode, and its field Rechnungspositionen_1, named after the
// list's base name, takes in the list's table.
TEST_P(RechnungsbriefTest, TakesInThePositionListAtItsField)
{
    const QString Endung = QString::fromLatin1(GetParam());
    // The list template's base name is the list's name plus "_Vorlage".
    const QString Positionen = Dir.filePath(QStringLiteral("Rechnungspositionen_1_Vorlage.") + Endung);
    const QString Liste = Dir.filePath(QStringLiteral("Rechnungspositionen_1.") + Endung);
    const QString Rechnung = Dir.filePath(QStringLiteral("Rechnung.") + Endung);
    SchreibeVorlage(Positionen, QStringLiteral("#Pos.|Ziffer|Betrag\n#{Position}|{Ziffer}|{Betrag}"));
    SchreibeVorlage(Rechnung, QStringLiteral("Rechnung für {Patient}\nLeistungen: {Rechnungspositionen_1}\n"
                                             "Summe {Summe}"));
    Quelle(Positionen, {QStringLiteral("Position"), QStringLiteral("Ziffer"), QStringLiteral("Betrag")},
           {{QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("20,00")},
            {QStringLiteral("2"), QStringLiteral("B & C"), QStringLiteral("5,50")}});
    Quelle(Rechnung, {QStringLiteral("Patient"), QStringLiteral("Summe")},
           {{QStringLiteral("Anna Meier"), QStringLiteral("25,50")}});

    TWordOLE Word;
    Word.SetMainDocument(Positionen);
    Word.SetDirectoryDocument(Liste);
    ASSERT_TRUE(Word.Execute()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    // In directory mode the result is the directory document itself, not a numbered name.
    EXPECT_EQ(Word.ResultDocument(), Liste);
    EXPECT_TRUE(Geoeffnet.isEmpty());
    // An empty directory document switches back to letter mode.
    Word.SetDirectoryDocument(QString());
    Word.SetMainDocument(Rechnung);
    ASSERT_TRUE(Word.Execute()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    // Only the letter is opened, once.
    EXPECT_EQ(Geoeffnet, QStringList{Word.ResultDocument()});
    EXPECT_EQ(Seriendruck::Klartext(Word.ResultDocument()),
              QStringLiteral("Rechnung für Anna Meier\nLeistungen: \nPos.\tZiffer\tBetrag\n1\tA1\t20,00\n"
                             "2\tB & C\t5,50\nSumme 25,50"));
}

// Runs every RechnungsbriefTest test for both formats; TEST_P defined after this line still count,
// since googletest collects them all before running.
INSTANTIATE_TEST_SUITE_P(Formate, RechnungsbriefTest, ::testing::Values("odt", "docx"));

// An invoice with items of three catalogue entries takes in three lists, each
// at its own field, whatever the order of the fields in the letter.
TEST_P(RechnungsbriefTest, TakesInEveryListAtItsField)
{
    // The same TWordOLE object merges three lists in turn, so each SetMainDocument call must pick
    // up the new template's own source.
    const QString Endung = QString::fromLatin1(GetParam());
    const QString Rechnung = Dir.filePath(QStringLiteral("Rechnung.") + Endung);
    TWordOLE Word;
    for (const char *Eintrag : {"1", "2", "3"}) {
        const QString K = QString::fromLatin1(Eintrag);
        const QString Positionen = Dir.filePath(QStringLiteral("Rechnungspositionen_%1_Vorlage.").arg(K) + Endung);
        // Each list holds a heading row and a field row, with a heading that tells the lists
        // apart.
        SchreibeVorlage(Positionen, QStringLiteral("#Liste %1\n#{Ziffer}").arg(K));
        Quelle(Positionen, {QStringLiteral("Ziffer")}, {{QStringLiteral("Z%1").arg(K)}});
        Word.SetMainDocument(Positionen);
        Word.SetDirectoryDocument(Dir.filePath(QStringLiteral("Rechnungspositionen_%1.").arg(K) + Endung));
        ASSERT_TRUE(Word.Execute()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    }
    // The fields come in the order 2, 1, 3, so placement must follow the field name and not the
    // order in which the lists were made.
    SchreibeVorlage(Rechnung, QStringLiteral("Rechnung für {Patient}\nA: {Rechnungspositionen_2}\nB: {Rechnungspositionen_1}\n"
                                             "C: {Rechnungspositionen_3}\nSumme {Summe}"));
    Quelle(Rechnung, {QStringLiteral("Patient"), QStringLiteral("Summe")}, {{QStringLiteral("Anna Meier"), QStringLiteral("9,00")}});
    Word.SetDirectoryDocument(QString());
    Word.SetMainDocument(Rechnung);
    ASSERT_TRUE(Word.Execute()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    // Each list appears right after its field's text, in the letter's order.
    EXPECT_EQ(Seriendruck::Klartext(Word.ResultDocument()),
              QStringLiteral("Rechnung für Anna Meier\nA: \nListe 2\nZ2\nB: \nListe 1\nZ1\nC: \nListe 3\nZ3\nSumme 9,00"));
}


// A list with no records (a catalogue entry without items) is its header:
// neither a row of empty fields nor the rows of the list merged before.
TEST_P(RechnungsbriefTest, AListWithoutRecordsKeepsOnlyItsHeader)
{
    // An empty list must come out as its header row alone, not as an empty row and not as the rows
    // of the list merged before.
    const QString Endung = QString::fromLatin1(GetParam());
    const QString Positionen = Dir.filePath(QStringLiteral("Rechnungspositionen_1_Vorlage.") + Endung);
    const QString Liste = Dir.filePath(QStringLiteral("Rechnungspositionen_1.") + Endung);
    SchreibeVorlage(Positionen, QStringLiteral("#Pos.|Ziffer|Betrag\n#{Position}|{Ziffer}|{Betrag}"));
    TMemoryDataSet Leer;
    Leer.setObjectName(QStringLiteral("Rechnungspositionen"));
    Leer.AddFieldDef(QStringLiteral("Ziffer"), TFieldType::ftString, 10);
    Leer.AddFieldDef(QStringLiteral("Betrag"), TFieldType::ftString, 10);
    // Opened with no records, so the source gets a header and no rows.
    Leer.Open();
    TWordOLE Word;
    // First a list with an item, as the invoice before.
    Quelle(Positionen, {QStringLiteral("Position"), QStringLiteral("Ziffer"), QStringLiteral("Betrag")},
           {{QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("20,00")}});
    Word.SetMainDocument(Positionen);
    Word.SetDirectoryDocument(Liste);
    // The first merge fills Liste with an item, so the empty merge below must replace it.
    ASSERT_TRUE(Word.Execute());
    ASSERT_TRUE(Seriendruck::Klartext(Liste).contains(QStringLiteral("A1")));
    int Spalte = 0;
    // Counts its calls; More false ends the extra columns after one.
    const TWordOLE::TFieldEvent Position = [&Spalte](QString &Wert, bool &More, bool Header) {
        Wert = Header ? QStringLiteral("Position") : QString();
        More = false;
        ++Spalte;
    };
    // The empty source is written where the list template's source belongs.
    ASSERT_EQ(Word.CreateEmptySourceDocument({&Leer}, {1}, Position), Briefdatenquelle::SourceDocumentPath(Positionen));
    EXPECT_EQ(Spalte, 2);  // once for the name, once for the (unwritten) value
    Seriendruck::TDaten Daten;
    ASSERT_TRUE(Seriendruck::LeseDatenquelle(Word.SourceDocument(), Daten));
    // Dataset columns are named by the dataset name and the field name; the callback's column
    // comes last, without a prefix.
    EXPECT_EQ(Daten.Namen, QStringList({QStringLiteral("Rechnungspositionen_Ziffer"),
                                        QStringLiteral("Rechnungspositionen_Betrag"), QStringLiteral("Position")}));
    // No records at all, not one empty record.
    EXPECT_TRUE(Daten.Zeilen.isEmpty());
    ASSERT_TRUE(Word.Execute()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    // The table keeps only its header row.
    EXPECT_EQ(Seriendruck::Klartext(Liste), QStringLiteral("Pos.\tZiffer\tBetrag"));
}

// Switching the main document drops the source written for the previous one, so the letter uses
// its own data source.
TEST_F(WordOleTest, ANewMainDocumentNeverMergesTheLastOnesDataSource)
{
    const QString Liste = Pfad("Liste_1_Vorlage.odt");
    const QString Brief = Pfad("Brief.odt");
    SchreibeVorlage(Liste, QStringLiteral("{Ziffer}"));
    SchreibeVorlage(Brief, QStringLiteral("Hallo {Vorname}"));
    TMemoryDataSet Posten;
    Posten.setObjectName(QStringLiteral("P"));
    Posten.AddFieldDef(QStringLiteral("Ziffer"), TFieldType::ftString, 10);
    Posten.AppendRecord({QStringLiteral("A1")});
    Posten.Open();
    TWordOLE Word;
    Word.SetMainDocument(Liste);
    // A source is written for the list template.
    ASSERT_FALSE(Word.CreateSourceDocument({&Posten}, {1}).isEmpty());
    Quelle(Brief, {QStringLiteral("Vorname")}, {{QStringLiteral("Anna")}});
    Word.SetMainDocument(Brief);
    // Setting a new main document clears the remembered source path.
    EXPECT_TRUE(Word.SourceDocument().isEmpty());
    ASSERT_TRUE(Word.Execute()) << Meldungen.join(QLatin1Char('\n')).toStdString();
    // The letter is filled from its own source, not from the list's.
    EXPECT_EQ(Seriendruck::Klartext(Word.ResultDocument()), QStringLiteral("Hallo Anna"));
}

// An amount is written as its dataset displays it, the rest as an edit shows it.
struct TAnzeigeFall {
    // Label of the case in test names.
    const char *Name;
    // Display format set on the field; an empty string sets none.
    QString Format;
    // A null QVariant stands for an empty field.
    QVariant Wert;
    // Expected text in UTF-8.
    const char *Text;
};

void PrintTo(const TAnzeigeFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class AnzeigeTextTest : public ::testing::TestWithParam<TAnzeigeFall> {
};

// FieldValues with mode 1 gives one value per field, shaped by the field's display format.
TEST_P(AnzeigeTextTest, WritesAmountsInTheirDisplayFormat)
{
    TMemoryDataSet Rechnung;
    Rechnung.AddFieldDef(QStringLiteral("Betrag"), TFieldType::ftFloat);
    Rechnung.AppendRecord({GetParam().Wert});
    Rechnung.Open();
    // The format is set after Open, on the field the dataset created.
    Rechnung.FieldByName(QStringLiteral("Betrag"))->SetDisplayFormat(GetParam().Format);
    EXPECT_EQ(Briefdatenquelle::FieldValues(Rechnung, 1), QStringList{QString::fromUtf8(GetParam().Text)});
}

// The patterns use "," for thousands and "." for decimals, while the output uses German
// separators: 1234.5 with "#,##0.00" gives "1.234,50". Without a format the comma is used too, and
// a null value gives "".
INSTANTIATE_TEST_SUITE_P(
    Faelle, AnzeigeTextTest,
    ::testing::Values(TAnzeigeFall{"RechnungsbetragGanz", QStringLiteral("0.,00"), 149.0, "149,00"},
                      TAnzeigeFall{"Tausender", QStringLiteral("#,##0.00"), 1234.5, "1.234,50"},
                      TAnzeigeFall{"Gutschrift", QStringLiteral("#,##0.00"), -30.0, "-30,00"},
                      TAnzeigeFall{"OhneFormat", QString(), 12.3, "12,3"},
                      TAnzeigeFall{"Leer", QStringLiteral("#,##0.00"), QVariant(), ""}),
    KeloTest::PrintedName());

// Two Execute calls on a .doc template call the converter once; the second call reuses the
// converted template.
TEST_F(WordOleTest, AnOldWordTemplateIsConvertedOnce)
{
    const QString Alt = Pfad("Rundbrief.doc");
    QFile F(Alt);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("\xD0\xCF\x11\xE0 binary");
    F.close();
    int Umwandlungen = 0;
    // Returns the path of a new .odt beside the original; a non-empty path means the conversion
    // succeeded.
    TWordOLE::SetConverter([&](const QString &Doc, QString *) {
        ++Umwandlungen;
        // completeBaseName keeps "Rundbrief", so the result is Rundbrief.odt in the same folder.
        const QString Neu = QFileInfo(Doc).dir().filePath(QFileInfo(Doc).completeBaseName() + QStringLiteral(".odt"));
        SchreibeVorlage(Neu, QStringLiteral("Hallo {Vorname}"));
        return Neu;
    });
    Quelle(Alt, {QStringLiteral("Vorname")}, {{QStringLiteral("Anna")}});
    TWordOLE Word;
    Word.SetMainDocument(Alt);
    ASSERT_TRUE(Word.Execute());
    ASSERT_TRUE(Word.Execute());
    // One conversion for two merges.
    EXPECT_EQ(Umwandlungen, 1);
    EXPECT_EQ(Seriendruck::Klartext(Word.ResultDocument()), QStringLiteral("Hallo Anna"));
}

// When the converter fails, Execute shows its text once, naming the file, and opens nothing.
TEST_F(WordOleTest, WithoutLibreOfficeAnOldTemplateGetsAClearMessage)
{
    const QString Alt = Pfad("Rundbrief.doc");
    QFile F(Alt);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.close();
    // Fills Fehler and returns an empty path, which Execute must treat as failure.
    TWordOLE::SetConverter([](const QString &Doc, QString *Fehler) {
        *Fehler = QStringLiteral("„%1“ ist ein altes Word-Dokument (.doc).").arg(QDir::toNativeSeparators(Doc));
        return QString();
    });
    Quelle(Alt, {QStringLiteral("Vorname")}, {{QStringLiteral("Anna")}});
    TWordOLE Word;
    Word.SetMainDocument(Alt);
    EXPECT_FALSE(Word.Execute());
    ASSERT_EQ(Meldungen.size(), 1);
    EXPECT_TRUE(Meldungen.first().contains(QDir::toNativeSeparators(Alt)));
    EXPECT_TRUE(Geoeffnet.isEmpty());
}

// An existing path is returned unchanged. For a path that does not exist, only the file name is
// required to carry over.
TEST(WordOleDefaultFilePath, KeepsAnExistingFile)
{
    QTemporaryDir Dir;
    const QString Datei = Dir.filePath(QStringLiteral("Eigener Brief.odt"));
    SchreibeVorlage(Datei, QStringLiteral("x"));
    EXPECT_EQ(TWordOLE::DefaultFilePath(Datei), Datei);
    EXPECT_EQ(QFileInfo(TWordOLE::DefaultFilePath(Dir.filePath(QStringLiteral("weg/Brief.odt")))).fileName(),
              QStringLiteral("Brief.odt"));
}

// A path another system stored (a Windows workstation of a server practice)
// is missing here: the template of its file name is meant, never a file
// named after the whole path.
TEST(WordOleDefaultFilePath, TakesOnlyTheFileNameOfAWindowsPath)
{
    // A backslash path is cut at its last backslash even on systems that do not use it as a
    // separator.
    EXPECT_EQ(QFileInfo(TWordOLE::DefaultFilePath(QStringLiteral("C:\\Praxis\\Vorlagen\\Brief.odt"))).fileName(),
              QStringLiteral("Brief.odt"));
    // A UNC path is handled the same way.
    EXPECT_EQ(QFileInfo(TWordOLE::DefaultFilePath(QStringLiteral("\\\\nas\\vorlagen\\Rechnung.docx"))).fileName(),
              QStringLiteral("Rechnung.docx"));
}

// ---------------------------------------------------------------- delivered templates

struct TVorlageFall {
    // Base name of the delivered template, shared by its .odt and .docx files.
    const char *Name;
    // A few fields that must be among those the template holds.
    QStringList Felder; // a few fields it must have
};

void PrintTo(const TVorlageFall &Fall, std::ostream *Out)
{
    *Out << Fall.Name;
}

class GelieferteVorlageTest : public ::testing::TestWithParam<TVorlageFall> {
protected:
    QTemporaryDir Dir;
};

// Both formats of each delivered template must hold the same fields in the same order and merge
// without leaving any field unfilled.
TEST_P(GelieferteVorlageTest, MergesInBothFormatsWithTheFieldsTheCallersWrite)
{
    // KELO_STANDARDDATEN_DIR is a compile-time string joined to the relative folder.
    const QString Ordner = QStringLiteral(KELO_STANDARDDATEN_DIR "/DEU/Templates/");
    const QString Odt = Ordner + QLatin1String(GetParam().Name) + QStringLiteral(".odt");
    const QString Docx = Ordner + QLatin1String(GetParam().Name) + QStringLiteral(".docx");
    QString Fehler;
    const QStringList Felder = Seriendruck::Felder(Odt, &Fehler);
    ASSERT_TRUE(Fehler.isEmpty()) << Fehler.toStdString();
    // The DOCX field list must equal the ODT one exactly, order included.
    EXPECT_EQ(Seriendruck::Felder(Docx), Felder);
    for (const QString &Feld : GetParam().Felder)
        EXPECT_TRUE(Felder.contains(Feld)) << Feld.toStdString();
    // Every field filled with its own name in brackets: nothing is left as «Feld».
    QStringList Werte;
    for (const QString &Feld : Felder)
        Werte << QStringLiteral("[") + Feld + QStringLiteral("]");
    for (const QString &Vorlage : {Odt, Docx}) {
        const QString Kopie = Dir.filePath(QFileInfo(Vorlage).fileName());
        // The copy keeps the merge's output inside the temporary directory, away from the
        // delivered files.
        ASSERT_TRUE(QFile::copy(Vorlage, Kopie));
        // Two identical records give two letters.
        const QString Brief = Seriendruck::Mischen(Kopie, TDaten{Felder, {Werte, Werte}}, TArt::Briefe, Kopie, false,
                                                   {}, &Fehler);
        ASSERT_FALSE(Brief.isEmpty()) << Fehler.toStdString();
        const QString Text = Seriendruck::Klartext(Brief);
        // U+00AB opens the «Name» form that an unfilled field shows, as in the FehlendesFeld
        // cases.
        EXPECT_FALSE(Text.contains(QChar(0x00AB))) << Text.toStdString();
        for (const QString &Feld : GetParam().Felder)
            EXPECT_EQ(Text.count(QStringLiteral("[") + Feld + QStringLiteral("]")), 2 * Felder.count(Feld))
                << Feld.toStdString();
    }
}

// The invoice cases include the list field Rechnungspositionen_1 and the list template's own
// fields.
INSTANTIATE_TEST_SUITE_P(
    Templates, GelieferteVorlageTest,
    ::testing::Values(
        TVorlageFall{"Patientenbrief", {QStringLiteral("Patienten_Nachname"), QStringLiteral("Praxis_Praxisname")}},
        TVorlageFall{"Rundbrief", {QStringLiteral("Patienten_Briefanrede"), QStringLiteral("Praxis_Sprechzeiten")}},
        TVorlageFall{"Terminbestaetigung", {QStringLiteral("Termine"), QStringLiteral("Patienten_Wohnort")}},
        TVorlageFall{"Rechnung", {QStringLiteral("Rechnungspositionen_1"), QStringLiteral("Rechnung_Rechnungsnummer"),
                                  QStringLiteral("Rechnungspositionen1_Bruttosumme")}},
        TVorlageFall{"Rechnungspositionen_1_Vorlage", {QStringLiteral("Position"),
                                                       QStringLiteral("Rechnungspositionen_Ziffer")}},
        TVorlageFall{"Mahnung1", {QStringLiteral("Rechnung_Restbetrag"), QStringLiteral("Patient_Nachname")}},
        TVorlageFall{"Mahnung2", {QStringLiteral("Rechnung_Datum_1_Mahnung")}},
        TVorlageFall{"Mahnung3", {QStringLiteral("Rechnung_Datum_2_Mahnung")}}),
    KeloTest::PrintedName());

} // namespace
