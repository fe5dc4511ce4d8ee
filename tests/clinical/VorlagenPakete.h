#pragma once

// Letter templates as the word processors write them (ZIP packages with the
// text part inside), made by the tests themselves; and ZIP packages made by
// hand, byte by byte, for the files a word processor would never write.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <utility>
#include <vector>

namespace KeloVorlagen {

using TEintraege = std::vector<std::pair<QByteArray, QByteArray>>;

// The first entry is stored uncompressed (the "mimetype" of OpenDocument).
inline void SchreibeZip(const QString &Pfad, const TEintraege &Eintraege)
{
    int Code = 0;
    zip_t *Z = zip_open(QFile::encodeName(Pfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Code);
    ASSERT_NE(Z, nullptr);
    for (size_t I = 0; I < Eintraege.size(); ++I) {
        const auto &[Name, Inhalt] = Eintraege[I];
        zip_source_t *Q = zip_source_buffer(Z, Inhalt.constData(), zip_uint64_t(Inhalt.size()), 0);
        const zip_int64_t Index = zip_file_add(Z, Name.constData(), Q, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(Index, 0);
        if (I == 0)
            zip_set_file_compression(Z, zip_uint64_t(Index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(Z), 0);
}

inline QString OdtFeld(const QString &Name)
{
    return QStringLiteral("<text:database-display text:table-name=\"Brief\" text:table-type=\"table\" "
                          "text:column-name=\"%1\">&lt;%1&gt;</text:database-display>")
        .arg(Name.toHtmlEscaped());
}

inline QString DocxFeld(const QString &Name)
{
    return QStringLiteral("<w:fldSimple w:instr=\" MERGEFIELD %1 \\* MERGEFORMAT \"><w:r><w:t>«%1»</w:t></w:r>"
                          "</w:fldSimple>")
        .arg(Name.toHtmlEscaped());
}

inline QString Feld(const QString &Name, bool Docx)
{
    return Docx ? DocxFeld(Name) : OdtFeld(Name);
}

inline QString Absatz(const QString &InnenXml, bool Docx)
{
    return Docx ? QStringLiteral("<w:p>%1</w:p>").arg(InnenXml) : QStringLiteral("<text:p>%1</text:p>").arg(InnenXml);
}

inline QString Lauf(const QString &Text, bool Docx)
{
    return Docx ? QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(Text.toHtmlEscaped())
                : Text.toHtmlEscaped();
}

// A table whose first row is a header and whose second row holds one field
// per column: the position list of an invoice.
inline QString Tabelle(const QStringList &Kopf, const QStringList &Felder, bool Docx)
{
    QString Xml = Docx ? QStringLiteral("<w:tbl><w:tblPr/><w:tblGrid/>") : QStringLiteral("<table:table>");
    for (int Zeile = 0; Zeile < 2; ++Zeile) {
        Xml += Docx ? QStringLiteral("<w:tr>") : QStringLiteral("<table:table-row>");
        for (int Spalte = 0; Spalte < Kopf.size(); ++Spalte) {
            const QString Inhalt = Zeile == 0 ? Lauf(Kopf.at(Spalte), Docx) : Feld(Felder.at(Spalte), Docx);
            Xml += Docx ? QStringLiteral("<w:tc>%1</w:tc>").arg(Absatz(Inhalt, true))
                        : QStringLiteral("<table:table-cell>%1</table:table-cell>").arg(Absatz(Inhalt, false));
        }
        Xml += Docx ? QStringLiteral("</w:tr>") : QStringLiteral("</table:table-row>");
    }
    Xml += Docx ? QStringLiteral("</w:tbl>") : QStringLiteral("</table:table>");
    return Xml;
}

inline QByteArray OdtAnfang()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\">"
           "<office:automatic-styles/><office:body><office:text>";
}

inline QByteArray OdtEnde()
{
    return "</office:text></office:body></office:document-content>";
}

inline QByteArray DocxAnfang()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
}

inline QByteArray DocxEnde()
{
    return "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
}

inline bool IstDocx(const QString &Pfad)
{
    return Pfad.endsWith(QLatin1String(".docx"));
}

inline const char *Inhaltsteil(bool Docx)
{
    return Docx ? "word/document.xml" : "content.xml";
}

// The text part as given, in the package of the format the name gives.
inline void SchreibePaket(const QString &Pfad, const QByteArray &Inhalt)
{
    if (IstDocx(Pfad))
        SchreibeZip(Pfad, {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"}, {"word/document.xml", Inhalt}});
    else
        SchreibeZip(Pfad, {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", Inhalt}});
}

// A template whose body is the given XML.
inline void SchreibeVorlage(const QString &Pfad, const QString &KoerperXml)
{
    const bool Docx = IstDocx(Pfad);
    SchreibePaket(Pfad, (Docx ? DocxAnfang() : OdtAnfang()) + KoerperXml.toUtf8() + (Docx ? DocxEnde() : OdtEnde()));
}

// --- made by hand ----------------------------------------------------------------------------

inline void Le16(QByteArray &B, quint32 V)
{
    B.append(char(V & 0xFF));
    B.append(char((V >> 8) & 0xFF));
}

inline void Le32(QByteArray &B, quint32 V)
{
    Le16(B, V & 0xFFFF);
    Le16(B, V >> 16);
}

// Raw deflate of Bytes from a fresh start, ended by a sync flush: the piece
// neither refers to what came before it nor ends the stream, so pieces can
// be put one after another and one piece can be repeated.
inline QByteArray DeflateStueck(const QByteArray &Bytes)
{
    z_stream S{};
    EXPECT_EQ(deflateInit2(&S, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray Aus(int(deflateBound(&S, uLong(Bytes.size()))) + 64, '\0');
    S.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Bytes.constData()));
    S.avail_in = uInt(Bytes.size());
    S.next_out = reinterpret_cast<Bytef *>(Aus.data());
    S.avail_out = uInt(Aus.size());
    EXPECT_EQ(deflate(&S, Z_SYNC_FLUSH), Z_OK);
    Aus.resize(int(S.total_out));
    deflateEnd(&S);
    return Aus;
}

// A package with one entry, written byte by byte: its text is Anfang, then
// Block repeated Wiederholungen times, then Ende, deflated so that the file
// stays small whatever the text's size. AngegebeneGroesse is the size the
// ZIP directory states (a file made to hurt may state anything); 0 states
// the true size.
inline QByteArray GepackteWiederholung(const QByteArray &Name, const QByteArray &Anfang, const QByteArray &Block,
                           quint32 Wiederholungen, const QByteArray &Ende, quint32 AngegebeneGroesse = 0)
{
    const QByteArray A = DeflateStueck(Anfang);
    const QByteArray B = DeflateStueck(Block);
    const QByteArray E = DeflateStueck(Ende);
    QByteArray Daten = A;
    for (quint32 I = 0; I < Wiederholungen; ++I)
        Daten += B;
    Daten += E;
    Daten += QByteArray("\x01\x00\x00\xFF\xFF", 5);  // the last block: stored and empty
    const auto Crc = [](const QByteArray &T) {
        return crc32(0, reinterpret_cast<const Bytef *>(T.constData()), uInt(T.size()));
    };
    uLong Summe = Crc(Anfang);
    const uLong BlockSumme = Crc(Block);
    for (quint32 I = 0; I < Wiederholungen; ++I)
        Summe = crc32_combine(Summe, BlockSumme, z_off_t(Block.size()));
    Summe = crc32_combine(Summe, Crc(Ende), z_off_t(Ende.size()));
    const quint64 Wahr = quint64(Anfang.size()) + quint64(Block.size()) * Wiederholungen + quint64(Ende.size());
    const quint32 Angegeben = AngegebeneGroesse ? AngegebeneGroesse : quint32(qMin<quint64>(Wahr, 0xFFFFFFFEu));

    QByteArray Zip;
    Le32(Zip, 0x04034b50);
    Le16(Zip, 20);
    Le16(Zip, 0);
    Le16(Zip, 8);
    Le16(Zip, 0);
    Le16(Zip, 0x21);
    Le32(Zip, quint32(Summe));
    Le32(Zip, quint32(Daten.size()));
    Le32(Zip, Angegeben);
    Le16(Zip, quint32(Name.size()));
    Le16(Zip, 0);
    Zip += Name;
    Zip += Daten;
    const quint32 Verzeichnis = quint32(Zip.size());
    Le32(Zip, 0x02014b50);
    Le16(Zip, 20);
    Le16(Zip, 20);
    Le16(Zip, 0);
    Le16(Zip, 8);
    Le16(Zip, 0);
    Le16(Zip, 0x21);
    Le32(Zip, quint32(Summe));
    Le32(Zip, quint32(Daten.size()));
    Le32(Zip, Angegeben);
    Le16(Zip, quint32(Name.size()));
    Le16(Zip, 0);
    Le16(Zip, 0);
    Le16(Zip, 0);
    Le16(Zip, 0);
    Le32(Zip, 0);
    Le32(Zip, 0);
    Zip += Name;
    const quint32 VerzeichnisGroesse = quint32(Zip.size()) - Verzeichnis;
    Le32(Zip, 0x06054b50);
    Le16(Zip, 0);
    Le16(Zip, 0);
    Le16(Zip, 1);
    Le16(Zip, 1);
    Le32(Zip, VerzeichnisGroesse);
    Le32(Zip, Verzeichnis);
    Le16(Zip, 0);
    return Zip;
}

} // namespace KeloVorlagen
