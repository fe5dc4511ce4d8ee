/*
 * Turns a plain-text letter source into two office packages built in memory. parse splits the
 * source into paragraph, bold and table-row blocks. odtContent and docxDocument walk the same
 * block list and use pieces to turn each line's text, tab markers and {field} names into the
 * format's own runs and mail-merge fields. zipPackage zips these generated parts, together with
 * fixed style, manifest and relationship parts, into a byte array. build writes the .odt and .docx
 * for each *.txt in the source folder.
 */
#include "data/tool/TemplateBuilder.h"

#include "data/tsv/BuildError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <utility>
#include <vector>

namespace {

// One parsed source line. Paragraph and Bold use text, while Row uses cells. firstRow is set on a
// row that directly follows a non-row block, so it opens a new table and is rendered as the bold
// heading.
struct TBlock {
    enum TKind { Paragraph, Bold, Row };
    TKind kind = Paragraph;
    QString text;
    QStringList cells;
    bool firstRow = false;
};

// Yields one block per source line except comments, in source order. An empty line in the middle
// stays an empty paragraph, so blank lines between paragraphs reach the letter.
std::vector<TBlock> parse(const QString &source)
{
    std::vector<TBlock> blocks;
    bool inTable = false;
    for (QString line : source.split(QLatin1Char('\n'))) {
        // A source saved with CRLF line ends leaves a trailing \r after splitting on \n. Dropping
        // it keeps the \r out of the text and out of the endsWith checks below.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only a ';' in the first column marks a comment, and an indented ';' stays text. A
        // skipped comment leaves inTable untouched, so rows on both sides of it still form one
        // table.
        if (line.startsWith(QLatin1Char(';')))
            continue;
        TBlock block;
        const QString trimmed = line.trimmed();
        // Rows are recognised after trimming, so blanks before the first '|' do not matter.
        if (trimmed.startsWith(QLatin1Char('|'))) {
            block.kind = TBlock::Row;
            QString inner = trimmed.mid(1);
            // The closing pipe is optional: "| a | b |" and "| a | b" both give the cells "a" and
            // "b". "|a||b|" gives "a", an empty cell and "b".
            if (inner.endsWith(QLatin1Char('|')))
                inner.chop(1);
            for (const QString &cell : inner.split(QLatin1Char('|')))
                block.cells << cell.trimmed();
            block.firstRow = !inTable;
            inTable = true;
        } else {
            inTable = false;
            // The length test needs at least one character between the markers: "**Betreff**"
            // becomes a bold "Betreff", while "****" stays a plain paragraph.
            if (trimmed.size() > 4 && trimmed.startsWith(QLatin1String("**")) && trimmed.endsWith(QLatin1String("**"))) {
                block.kind = TBlock::Bold;
                block.text = trimmed.mid(2, trimmed.size() - 4);
            } else {
                // A plain paragraph keeps the untrimmed line, so its leading blanks are kept in
                // both formats.
                block.text = line;
            }
        }
        blocks.push_back(std::move(block));
    }
    // A source that ends in a newline splits into a last empty line. This loop drops such trailing
    // empty paragraphs so they do not pad the end of the letter.
    while (!blocks.empty() && blocks.back().kind == TBlock::Paragraph && blocks.back().text.isEmpty())
        blocks.pop_back();
    return blocks;
}

// Text pieces of a line: plain text, a tab, or a field.
template<typename F> void pieces(const QString &text, F &&piece)
{
    // Matches either a {name} with at least one character and no nested braces, or a backslash
    // followed by t. Kind 0 is plain text, 1 a tab and 2 a field. For "Datum:\t{Datum}" the
    // callback gets (0, "Datum:"), then (1, empty), then (2, "Datum"). "{}" does not match and is
    // passed on as plain text.
    static const QRegularExpression field(QStringLiteral("\\{([^{}]+)\\}|\\\\t"));
    qsizetype pos = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        if (match.capturedStart() > pos)
            piece(0, text.mid(pos, match.capturedStart() - pos));
        // Group 1 is non-empty only for the brace form, so an empty capture means the tab
        // alternative matched.
        if (match.capturedLength(1) > 0)
            piece(2, match.captured(1));
        else
            piece(1, QString());
        pos = match.capturedEnd();
    }
    if (pos < text.size())
        piece(0, text.mid(pos));
}

// Escapes &, <, > and the double quote, which covers text content and the quoted attribute values
// of both formats.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// ---------------------------------------------------------------- OpenDocument

QString odtInline(const QString &text)
{
    // Plain pieces become escaped text, a tab becomes text:tab, and a field becomes a
    // database-display bound to that column of the "Datenquelle" source, showing <name> until
    // merged.
    QString xml;
    pieces(text, [&](int kind, const QString &value) {
        if (kind == 0) {
            // runs of blanks survive as text:s
            QString run;
            for (qsizetype i = 0; i < value.size(); ++i) {
                // OpenDocument collapses runs of blanks in text. A blank at the start of a piece,
                // and each blank after another blank, becomes text:s, while a blank after a
                // character stays a space. So "a  b" gives a, a space, text:s, then b.
                if (value.at(i) == QLatin1Char(' ') && (i == 0 || value.at(i - 1) == QLatin1Char(' ')))
                    run += QStringLiteral("<text:s/>");
                else
                    run += esc(QString(value.at(i)));
            }
            xml += run;
        } else if (kind == 1) {
            xml += QStringLiteral("<text:tab/>");
        } else {
            xml += QStringLiteral("<text:database-display text:table-name=\"Datenquelle\" text:table-type=\"table\" "
                                  "text:column-name=\"%1\">&lt;%1&gt;</text:database-display>")
                       .arg(esc(value));
        }
    });
    return xml;
}

// Namespace declarations and the version attribute shared by the root elements of content.xml and
// styles.xml.
const char *const odtNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\"";

// Builds content.xml. Each non-row block becomes a text:p in style Fett or Standard, and each run
// of rows becomes one table:table. tables numbers the tables Tabelle1, Tabelle2 and so on. columns
// holds the width of the current table, taken from its heading row.
QByteArray odtContent(const std::vector<TBlock> &blocks)
{
    QString body;
    int tables = 0;
    int columns = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const TBlock &block = blocks[i];
        if (block.kind != TBlock::Row) {
            body += QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>")
                        .arg(block.kind == TBlock::Bold ? QStringLiteral("Fett") : QStringLiteral("Standard"),
                             odtInline(block.text));
            continue;
        }
        // Only the heading row sets the column count. A later row with fewer cells is padded with
        // empty cells, and one with more loses the extra cells, so every row of a table has the
        // same width.
        if (block.firstRow) {
            columns = int(block.cells.size());
            body += QStringLiteral("<table:table table:name=\"Tabelle%1\" table:style-name=\"Tabelle\">"
                                   "<table:table-column table:number-columns-repeated=\"%2\"/>")
                        .arg(++tables)
                        .arg(columns);
        }
        body += QStringLiteral("<table:table-row>");
        for (int c = 0; c < columns; ++c)
            body += QStringLiteral("<table:table-cell table:style-name=\"Zelle\" office:value-type=\"string\">"
                                   "<text:p text:style-name=\"%1\">%2</text:p></table:table-cell>")
                        .arg(block.firstRow ? QStringLiteral("Fett") : QStringLiteral("Standard"),
                             odtInline(c < block.cells.size() ? block.cells.at(c) : QString()));
        body += QStringLiteral("</table:table-row>");
        // The table closes after the last block, before any non-row block, or before a row that
        // opens a new table, so each table:table opened above is closed.
        if (i + 1 == blocks.size() || blocks[i + 1].kind != TBlock::Row || blocks[i + 1].firstRow)
            body += QStringLiteral("</table:table>");
    }
    // The automatic styles Tabelle and Zelle used by the tables are defined here. The paragraph
    // styles Standard and Fett used by text:p are defined in styles.xml.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1>"
                          "<office:automatic-styles>"
                          "<style:style style:name=\"Tabelle\" style:family=\"table\">"
                          "<style:table-properties style:width=\"17cm\" table:align=\"left\"/></style:style>"
                          "<style:style style:name=\"Zelle\" style:family=\"table-cell\">"
                          "<style:table-cell-properties fo:padding=\"0.05cm\" fo:border=\"0.5pt solid #000000\"/>"
                          "</style:style>"
                          "</office:automatic-styles>"
                          "<office:body><office:text><text:sequence-decls/>%2</office:text></office:body>"
                          "</office:document-content>")
        .arg(QLatin1String(odtNamespaces), body)
        .toUtf8();
}

// Builds styles.xml: a default paragraph style with font, size, language and spacing, the Standard
// style, and Fett derived from Standard. It also holds an A4 page layout used by the master page
// Standard.
QByteArray odtStyles()
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles %1>"
               "<office:font-face-decls/>"
               "<office:styles>"
               "<style:default-style style:family=\"paragraph\"><style:paragraph-properties fo:margin-top=\"0cm\" "
               "fo:margin-bottom=\"0.1cm\"/><style:text-properties style:font-name=\"Liberation Sans\" "
               "fo:font-family=\"'Liberation Sans', Arial, sans-serif\" fo:font-size=\"11pt\" fo:language=\"de\" "
               "fo:country=\"DE\"/></style:default-style>"
               "<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>"
               "<style:style style:name=\"Fett\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
               "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
               "</office:styles>"
               "<office:automatic-styles><style:page-layout style:name=\"Seite\">"
               "<style:page-layout-properties fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" "
               "style:print-orientation=\"portrait\" fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" "
               "fo:margin-left=\"2.5cm\" fo:margin-right=\"1.5cm\"/></style:page-layout></office:automatic-styles>"
               "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"Seite\"/>"
               "</office:master-styles></office:document-styles>")
        .arg(QLatin1String(odtNamespaces))
        .toUtf8();
}

// Lists the package root with its media type and the two XML parts. The mimetype entry itself is
// not listed.
const char *const odtManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.3\">"
    "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
    "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
    "</manifest:manifest>";

// ---------------------------------------------------------------- Office Open XML

QString docxRun(const QString &inner, bool bold)
{
    // One WordprocessingML run. With bold set, w:b goes into its run properties, so heading cells
    // make every run bold, including tabs and field placeholders.
    return QStringLiteral("<w:r>%1%2</w:r>").arg(bold ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString(), inner);
}

// Each plain piece becomes its own run with xml:space="preserve", so leading, trailing and
// repeated blanks are kept. A field becomes a simple MERGEFIELD whose shown text is the name in
// guillemets: {Name} shows «Name» until merged.
QString docxInline(const QString &text, bool bold)
{
    QString xml;
    pieces(text, [&](int kind, const QString &value) {
        if (kind == 0)
            xml += docxRun(QStringLiteral("<w:t xml:space=\"preserve\">%1</w:t>").arg(esc(value)), bold);
        else if (kind == 1)
            xml += docxRun(QStringLiteral("<w:tab/>"), bold);
        else
            xml += QStringLiteral("<w:fldSimple w:instr=\" MERGEFIELD %1 \\* MERGEFORMAT \">%2</w:fldSimple>")
                       .arg(esc(value),
                            docxRun(QStringLiteral("<w:t>\u00AB%1\u00BB</w:t>").arg(esc(value)), bold));
    });
    return xml;
}

// Each line or cell becomes exactly one w:p. An empty text still gives a paragraph, which every
// table cell needs.
QString docxParagraph(const QString &text, bool bold)
{
    return QStringLiteral("<w:p>%1</w:p>").arg(docxInline(text, bold));
}

// Builds word/document.xml from the same blocks as odtContent, with the same table grouping and
// the same padding or trimming of cells. A section with page size and margins follows the body.
QByteArray docxDocument(const std::vector<TBlock> &blocks)
{
    QString body;
    int columns = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const TBlock &block = blocks[i];
        if (block.kind != TBlock::Row) {
            body += docxParagraph(block.text, block.kind == TBlock::Bold);
            continue;
        }
        if (block.firstRow) {
            columns = int(block.cells.size());
            // The table spans the full text width (5000 in pct units is 100 percent) and has
            // single borders outside and between all cells.
            body += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>"
                                   "<w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
                                   "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/>"
                                   "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
                                   "</w:tblBorders></w:tblPr><w:tblGrid>");
            // The grid splits a fixed total evenly by integer division, so three columns give 9638
            // / 3 = 3212 each.
            for (int c = 0; c < columns; ++c)
                body += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(9638 / qMax(1, columns));
            body += QStringLiteral("</w:tblGrid>");
        }
        body += QStringLiteral("<w:tr>");
        for (int c = 0; c < columns; ++c)
            body += QStringLiteral("<w:tc>%1</w:tc>")
                        .arg(docxParagraph(c < block.cells.size() ? block.cells.at(c) : QString(), block.firstRow));
        body += QStringLiteral("</w:tr>");
        // An empty paragraph after each table keeps a following table from joining it and keeps
        // the body from ending in a table right before w:sectPr.
        if (i + 1 == blocks.size() || blocks[i + 1].kind != TBlock::Row || blocks[i + 1].firstRow)
            body += QStringLiteral("</w:tbl><w:p/>");
    }
    // The section properties give an A4 page in twentieths of a point, with its margins.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<w:body>%1<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" "
                          "w:right=\"850\" w:bottom=\"1134\" w:left=\"1417\" w:header=\"709\" w:footer=\"709\" "
                          "w:gutter=\"0\"/></w:sectPr></w:body></w:document>")
        .arg(body)
        .toUtf8();
}

// Every .rels and .xml part gets a default content type, which is overridden for the main document
// and styles parts.
const char *const docxContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

// Package relationship that points at word/document.xml as the main document.
const char *const docxRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

// The document's relationship to styles.xml, through which docxStyles takes effect.
const char *const docxDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

// Sets the defaults: Arial at 11 pt (w:sz counts half-points, so 22), German as the language, and
// 3 pt after each paragraph (60 twentieths of a point). Standard is the default paragraph style.
const char *const docxStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
    "<w:sz w:val=\"22\"/><w:lang w:val=\"de-DE\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"60\"/></w:pPr></w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Standard\"><w:name w:val=\"Normal\"/></w:style>"
    "</w:styles>";

// ---------------------------------------------------------------- packages

using TEntries = std::vector<std::pair<const char *, QByteArray>>;

// Builds a zip in a growable memory buffer and returns its bytes. Entries are written in the given
// order, so callers put mimetype first. On any libzip failure, every source still owned is
// released and EDataBuildError is thrown. If the read-back fails, an empty array is returned.
QByteArray zipPackage(const TEntries &entries)
{
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_t *archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr) : nullptr;
    if (!archive) {
        if (buffer)
            zip_source_free(buffer);
        throw EDataBuildError(QStringLiteral("Die Vorlagen lassen sich nicht packen."));
    }
    // zip_close would otherwise release the buffer source along with the archive. The extra
    // reference keeps it alive so the finished zip can be read back, and the last zip_source_free
    // below drops that reference.
    zip_source_keep(buffer);
    for (const auto &[name, data] : entries) {
        zip_source_t *part = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = part ? zip_file_add(archive, name, part, ZIP_FL_ENC_UTF_8) : -1;
        // zip_file_add takes ownership of part only on success, so on failure part is freed here
        // before the archive and buffer are dropped.
        if (index < 0) {
            if (part)
                zip_source_free(part);
            zip_discard(archive);
            zip_source_free(buffer);
            throw EDataBuildError(QStringLiteral("Die Vorlagen lassen sich nicht packen."));
        }
        // OpenDocument wants its "mimetype" first and uncompressed.
        if (qstrcmp(name, "mimetype") == 0)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // The same sources give the same bytes on every build.
        zip_file_set_mtime(archive, zip_uint64_t(index), 315532800 + 86400, 0);
    }
    // zip_close writes all entries and the central directory into the buffer, so the bytes are
    // complete only after it succeeds.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        throw EDataBuildError(QStringLiteral("Die Vorlagen lassen sich nicht packen."));
    }
    QByteArray bytes;
    zip_stat_t stat;
    // Reads the whole finished archive back out of the buffer source, where stat.size is its total
    // length.
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(qsizetype(stat.size));
        zip_source_read(buffer, bytes.data(), stat.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

} // namespace

TTemplateBuilder::TTemplateBuilder(const QString &sourceDir, const QString &outputDir)
    : FSourceDir(sourceDir), FOutputDir(outputDir)
{
}

// mimetype comes first, as zipPackage requires, and its content is the package's media type as
// plain text.
QByteArray TTemplateBuilder::odt(const QString &source)
{
    const std::vector<TBlock> blocks = parse(source);
    return zipPackage({{"mimetype", QByteArrayLiteral("application/vnd.oasis.opendocument.text")},
                       {"content.xml", odtContent(blocks)},
                       {"styles.xml", odtStyles()},
                       {"META-INF/manifest.xml", QByteArray(odtManifest)}});
}

QByteArray TTemplateBuilder::docx(const QString &source)
{
    // The parts find each other through [Content_Types].xml and the two .rels files, with
    // document.xml built from the parsed source.
    return zipPackage({{"[Content_Types].xml", QByteArray(docxContentTypes)},
                       {"_rels/.rels", QByteArray(docxRels)},
                       {"word/document.xml", docxDocument(parse(source))},
                       {"word/_rels/document.xml.rels", QByteArray(docxDocumentRels)},
                       {"word/styles.xml", QByteArray(docxStyles)}});
}

// Creates the output folder first, then handles the sources in name order, so the returned list is
// stable: "Brief.txt" yields "Brief.odt" then "Brief.docx". Any failure stops the build at that
// file, and files already written stay in place.
QStringList TTemplateBuilder::build()
{
    QStringList written;
    const QDir sources(FSourceDir);
    if (!QDir().mkpath(FOutputDir))
        throw EDataBuildError(QStringLiteral("Den Ordner \u201E%1\u201C kann ich nicht anlegen.").arg(FOutputDir));
    // Only regular files ending in .txt count as sources, and subfolders and other files are
    // ignored.
    for (const QString &name : sources.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(sources.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw EDataBuildError(TSourcePos{QStringLiteral("templates/") + name, 0},
                                  QStringLiteral("lässt sich nicht lesen."));
        // The source bytes are read as UTF-8.
        const QString source = QString::fromUtf8(file.readAll());
        // completeBaseName drops only the last suffix, so "Brief.an.Arzt.txt" becomes
        // "Brief.an.Arzt".
        const QString base = QFileInfo(name).completeBaseName();
        // Both packages are built while this list is created, so a source is fully converted
        // before either file is written.
        for (const auto &[suffix, bytes] : {std::pair{QStringLiteral(".odt"), odt(source)},
                                            std::pair{QStringLiteral(".docx"), docx(source)}}) {
            QFile out(QDir(FOutputDir).filePath(base + suffix));
            // A short write counts as a failure, so a partly written package is reported instead
            // of being listed.
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                throw EDataBuildError(QStringLiteral("Die Vorlage \u201E%1\u201C lässt sich nicht schreiben.")
                                          .arg(out.fileName()));
            written << base + suffix;
        }
    }
    return written;
}
