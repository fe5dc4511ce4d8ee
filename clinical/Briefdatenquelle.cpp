/*
 * Writes the tab-delimited UTF-16 data source that a word processor merges into patient letters,
 * and starts that merge. FieldNames and FieldValues turn a dataset into two parallel lists of
 * merge field names and values. Line joins one list into a line, Utf16 encodes the whole text, and
 * Write or Append put it on disk. Patientenbriefe::WriteSource places the practice's fields in
 * front of the patient columns and writes the file beside the main document that MainDocument
 * finds. Merge then hands that document to TWordOLE.
 */
#include "clinical/Briefdatenquelle.h"

#include "clinical/KeloOleServer.h"

#include "core/ADODaten.h"
#include "core/ADOConnection.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"
#include "core/DataSet.h"
#include "core/Field.h"
#include "core/KeloCurrency.h"
#include "framework/KeloDBCtrls.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace Briefdatenquelle {

namespace {

// When there is no data module or no text for the identifier, the identifier itself is returned,
// so a field name is never empty just because a translation is missing.
QString Translated(const QString &Ident)
{
    TADODatenModule *Daten = ADODatenModule();
    const QString Text = Daten ? Daten->ResourceText(Ident) : QString();
    return Text.isEmpty() ? Ident : Text;
}

// A quote inside a value is doubled, as in every delimited text the word
// processors read: otherwise a note holding a quote before a TAB or a line
// break would end its value there and shift the rest into the next field or
// the next patient's letter.
QString Line(const QStringList &Values, bool Quoted)
{
    QStringList Cells;
    for (const QString &Value : Values) {
        if (!Quoted) {
            Cells << Value;
            continue;
        }
        // Only record cells take this path, since the header is written unquoted. For example, say
        // "hi" becomes "say ""hi""" with the outer quotes added below.
        QString Cell = Value;
        Cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
        Cells << QLatin1Char('"') + Cell + QLatin1Char('"');
    }
    return Cells.join(QLatin1Char('\t'));
}

} // namespace

QString SourceDocumentPath(const QString &MainDocument)
{
    // completeBaseName drops only the last suffix, so "Briefe/Brief.v2.docx" gives
    // "Briefe/Brief.v2.TXT".
    const QFileInfo Info(MainDocument);
    return Info.dir().filePath(Info.completeBaseName() + QStringLiteral(".TXT"));
}

QStringList FieldNames(TDataSet &Data, int Mode, const QString &Prefix)
{
    QStringList Names;
    // The prefix and each name are translated separately and joined by an underscore. A Mode other
    // than 0 or 1 gives an empty list.
    const QString P = Translated(Prefix) + QLatin1Char('_');
    if (Mode == 1) {
        for (int I = 0; I < Data.FieldCount(); ++I)
            Names << P + Translated(Data.Fields(I)->FieldName());
    } else if (Mode == 0) {
        for (Data.First(); !Data.Eof(); Data.Next())
            Names << P + Translated(Data.Fields(0)->AsString());
    }
    return Names;
}

namespace {

// A column's display text: amounts in the display format their dataset
// gives them ("0.,00" → "149,00", not "149"), everything else as an edit
// shows it.
QString DisplayText(const TField &Field)
{
    if (Field.DataType() == TFieldType::ftFloat && !Field.DisplayFormat().isEmpty() && !Field.IsNull())
        return KeloCurrency::FormatNumber(Field.DisplayFormat(), Field.AsFloat());
    return FieldEditText::Format(Field);
}

} // namespace

QStringList FieldValues(TDataSet &Data, int Mode)
{
    QStringList Values;
    if (Mode == 1) {
        for (int I = 0; I < Data.FieldCount(); ++I)
            Values << (Data.IsEmpty() ? QString() : DisplayText(*Data.Fields(I)));
    } else if (Mode == 0) {
        for (Data.First(); !Data.Eof(); Data.Next())
            Values << (Data.FieldCount() > 1 ? Data.Fields(1)->AsString() : QString());
    }
    return Values;
}

namespace {

QByteArray Utf16(const QString &Text)
{
    QByteArray Bytes;
    Bytes.reserve(Text.size() * 2);
    for (const QChar C : Text) {
        // Each UTF-16 code unit is written low byte first, which is little-endian. Characters
        // outside the BMP are already two surrogate units in a QString and pass through as such.
        Bytes.append(char(C.unicode() & 0xFF));
        Bytes.append(char(C.unicode() >> 8));
    }
    return Bytes;
}

} // namespace

bool Write(const QString &Path, const QStringList &Header, const QList<QStringList> &Records, QString *Error)
{
    // U+FEFF becomes the bytes FF FE after Utf16. The CR LF goes before each record, so no break
    // follows the last line.
    QString Text = QString(QChar(0xFEFF)) + Line(Header, false);
    for (const QStringList &Record : Records)
        Text += QStringLiteral("\r\n") + Line(Record, true);
    const QByteArray Bytes = Utf16(Text);
    QSaveFile File(Path);
    // QSaveFile replaces Path only on commit, so a short write or a failed commit leaves any
    // earlier source untouched.
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit()) {
        if (Error)
            *Error = File.errorString();
        return false;
    }
    return true;
}

bool Append(const QString &Path, const QStringList &Header, const QStringList &Record, bool Append, QString *Error)
{
    QFile Existing(Path);
    // A missing file reports size 0 and a file holding only the 2-byte mark reports 2. Both are
    // rewritten whole, with the header, through Write.
    if (!Append || Existing.size() <= 2)
        return Write(Path, Header, {Record}, Error);
    const QByteArray Bytes = Utf16(QStringLiteral("\r\n") + Line(Record, true));
    if (!Existing.open(QIODevice::WriteOnly | QIODevice::Append) || Existing.write(Bytes) != Bytes.size()) {
        if (Error)
            *Error = Existing.errorString();
        return false;
    }
    return true;
}

} // namespace Briefdatenquelle

namespace Patientenbriefe {

QString MainDocument(QWidget *Parent, const QVariant &OptionKey)
{
    TWordOLE Word;
    return Word.FindMainDocument(Parent, OptionKey) ? Word.MainDocument() : QString();
}

QString WriteSource(const QString &MainDocument, TDataSet &Patienten, bool AllRows)
{
    if (MainDocument.isEmpty() || !QFileInfo::exists(MainDocument)) {
        MessageDialog(LoadResourceText(30), mtError, mbOK, 0);
        return QString();
    }
    QStringList PraxisKopf, PraxisWerte;
    // The practice block is added only when the Praxis query's connection is up. Otherwise the
    // header and the rows carry the patient columns alone.
    if (TADODatenModule *Daten = ADODatenModule())
        if (TADOQuery *Praxis = Daten->Query(QStringLiteral("Praxis")); Praxis && Praxis->Connection()
                                                                          && Praxis->Connection()->Connected()) {
            Praxis->Open();
            PraxisKopf = Briefdatenquelle::FieldNames(*Praxis, 0, QStringLiteral("Praxis"));
            PraxisWerte = Briefdatenquelle::FieldValues(*Praxis, 0);
            Praxis->Close();
        }
    const QStringList Kopf = PraxisKopf + Briefdatenquelle::FieldNames(Patienten, 1, QStringLiteral("Patienten"));
    QList<QStringList> Zeilen;
    if (AllRows) {
        // Every record repeats the same practice values in front of its own patient values. This
        // loop leaves Patienten's cursor past its last row.
        for (Patienten.First(); !Patienten.Eof(); Patienten.Next())
            Zeilen << PraxisWerte + Briefdatenquelle::FieldValues(Patienten, 1);
    } else {
        Zeilen << PraxisWerte + Briefdatenquelle::FieldValues(Patienten, 1);
    }
    const QString Quelle = Briefdatenquelle::SourceDocumentPath(MainDocument);
    QString Fehler;
    if (!Briefdatenquelle::Write(Quelle, Kopf, Zeilen, &Fehler)) {
        MessageDialog(QStringLiteral("Die Datenquelle „%1“ kann nicht geschrieben werden: %2")
                          .arg(QDir::toNativeSeparators(Quelle), Fehler),
                      mtError, mbOK, 0);
        return QString();
    }
    return Quelle;
}

bool Merge(const QString &MainDocument, const QString &Subfolder)
{
    TWordOLE Word;
    Word.SetMainDocument(MainDocument);
    Word.SetLetterSubfolder(Subfolder);
    return Word.Execute();
}

} // namespace Patientenbriefe
