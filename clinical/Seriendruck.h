#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The mail merge of a letter without the word processor's help: the main
// document (OpenDocument text ".odt" or Office Open XML ".docx", both ZIP
// packages) is read, its merge fields are filled from the data source and the
// result is written as a new package of the same format. Only the document's
// text part (and, with the first record, its headers and footers) changes;
// every other part of the package is copied as it is.
//
// Merge fields are the formats' own, so that a template made in LibreOffice
// or Word by inserting fields from the data source works unchanged:
//   .odt   text:database-display, text:column-name = the column
//   .docx  MERGEFIELD, as w:fldSimple or as a complex field (fldChar begin,
//          instrText, separate, end), its runs possibly split anywhere
// A field naming no column stays visible as «Feldname»; a value's line breaks
// and tabs become the format's own break and tab elements.
namespace Seriendruck {

// What a document may hold before it is refused with a message that names
// it. A letter template is a few pages; beyond these a file is damaged or
// made to hurt (a ZIP bomb that unpacks to gigabytes, XML nested tens of
// thousands of levels deep), and reading it would take the memory or the
// stack of the program.
namespace Grenzen {
// Element levels of one XML part.
inline constexpr int Tiefe = 256;
// The parts the merge reads, unpacked, together.
inline constexpr qint64 EntpackteBytes = 50LL * 1024 * 1024;
// Entries of the ZIP package.
inline constexpr qint64 Eintraege = 10000;
// Elements, attributes and texts of the parts the merge reads, together.
inline constexpr qint64 Knoten = 500000;
} // namespace Grenzen

// The records of a data source: the header's names and one list of values
// per record, in the header's order.
struct TDaten {
    QStringList Namen;
    QList<QStringList> Zeilen;
};

enum class TArt {
    // One letter per record, a page break between letters.
    Briefe,
    // One entry per record without breaks; when the document's body is one
    // table, only its rows with fields repeat (a position list). No records
    // give no entries: the table keeps only its rows without fields.
    Verzeichnis,
};

// A field of this name that names no column of the data source takes the
// day of the merge (dd.MM.yyyy): the date line of a letter ("Musterstadt,
// den «Heute»") is filled when the letter is written.
inline constexpr const char *HeuteFeld = "Heute";
// The day of the merge; replaceable for tests (an invalid date brings today back).
QDate Heute();
void SetHeute(const QDate &Tag);

// Reads the data source document as the letter's data source writer writes
// it (UTF-16 LE with mark, TAB, CR LF, quoted values with their quotes
// doubled; clinical/Briefdatenquelle.h) and gives back every value exactly
// as it was written, line breaks, TABs and quotes included. Unquoted values
// (a file of another program) end at the next TAB or CR LF.
bool LeseDatenquelle(const QString &Pfad, TDaten &Daten, QString *Fehler = nullptr);
TDaten ParseDatenquelle(const QString &Text);

// Merges the main document with the records into the file Ziel. Einschuebe
// maps a field name to a finished document of the same format (a position
// list merged before in Verzeichnis mode): a field of that name that names no
// column takes in that document's body at its place. Ueberschreiben false
// never replaces an existing file: the result then goes to the first free
// name NeuerName gives. The written path, or empty with Fehler set (nothing
// is left behind then).
QString Mischen(const QString &Hauptdokument, const TDaten &Daten, TArt Art, const QString &Ziel,
                bool Ueberschreiben, const QMap<QString, QString> &Einschuebe = {}, QString *Fehler = nullptr);

// The n-th candidate name of a merged letter beside the main document:
// "Brief.odt" → "Brief (1).odt", "Brief (2).odt", …
QString NeuerName(const QString &Hauptdokument, int Nummer);

// The merge fields of a main document in the order they appear (for checks
// and for the delivered templates' tests). Empty with Fehler set when the
// document cannot be read.
QStringList Felder(const QString &Hauptdokument, QString *Fehler = nullptr);

// The plain text of a merged document's body, one line per paragraph (table
// cells separated by TAB, a page break as a form feed line) – enough to check
// a result without a word processor.
QString Klartext(const QString &Dokument, QString *Fehler = nullptr);

} // namespace Seriendruck
