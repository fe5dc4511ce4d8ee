#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;

// The data source of a letter as the word processor reads it: UTF-16 LE
// with byte-order mark, TAB between fields, CR LF between lines and none
// after the last, a header of merge field names and one line per record
// with every value in double quotes. A quote inside a value is doubled
// ("Er sagte ""ja""."), the escaping of delimited text that LibreOffice and
// Word read: without it no reader can tell a value's quote before a TAB or a
// line break from the value's end. TABs and line breaks stay in the value as
// they are. Seriendruck::LeseDatenquelle reads every value back exactly.
namespace Briefdatenquelle {

// The data source beside a main document: its path with the extension ".TXT".
QString SourceDocumentPath(const QString &MainDocument);

// The merge field names of a dataset: mode 1 one per column, mode 0 one per
// row (its first column); each is Prefix + "_" + the name in the current
// language.
QStringList FieldNames(TDataSet &Data, int Mode, const QString &Prefix);
// The values in the same order: mode 1 the current row (an amount with a
// display format in that format), mode 0 the second column of every row.
QStringList FieldValues(TDataSet &Data, int Mode);

// Writes the header and the records; the file is replaced whole or not at
// all. False with Error set when it cannot be written.
bool Write(const QString &Path, const QStringList &Header, const QList<QStringList> &Records, QString *Error = nullptr);
// One record of a letter written record by record: Append false (or a file
// that is missing or holds only its mark) starts the file with the header,
// else the record is added after a CR LF that ends the line before.
bool Append(const QString &Path, const QStringList &Header, const QStringList &Record, bool Append,
            QString *Error = nullptr);

} // namespace Briefdatenquelle

class QWidget;
class QVariant;

// The letters to patients: the data source is written beside the main
// document, then merged and opened (TWordOLE, clinical/KeloOleServer.h).
namespace Patientenbriefe {

// The main document that the option names: the stored file, else the file of
// that name in the language's "Templates" folder, else one the user picks
// (stored in the option). Empty when the user cancels.
QString MainDocument(QWidget *Parent, const QVariant &OptionKey);

// Writes the practice's data and the patients (the current row of Patienten,
// or every row) as the main document's data source; its path, or empty after
// a message (text 30 for a missing main document).
QString WriteSource(const QString &MainDocument, TDataSet &Patienten, bool AllRows);

// Merges the data source beside the main document into a new letter and
// opens it; false after a message.
// Subfolder: the folder of the letter folder it goes to ("Nachname Vorname"
// for a letter to one patient), empty for the letter folder itself.
bool Merge(const QString &MainDocument, const QString &Subfolder = QString());

} // namespace Patientenbriefe
