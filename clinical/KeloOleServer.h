#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class TDataSet;
class QWidget;

// Letters through the desktop's word processor. A caller makes one TWordOLE
// per letter, sets the main document (a template with mail-merge fields),
// writes the data source beside it and calls Execute: the program merges the
// data itself (clinical/Seriendruck.h), writes the letter into the practice's
// letter folder (option "Briefordner", else "Briefe" in the data folder; one
// folder per patient, "Meier Anna") under a new name ("Patientenbrief
// (3).odt"), never beside the templates, and opens it with the program the
// desktop gives for the format (LibreOffice, Word, …). Templates
// are ".odt" or ".docx"; an old ".doc" is converted once to ".odt" with
// LibreOffice when it is installed.
//
// The letter to one patient:
//
//   TWordOLE Word;
//   if (!Word.FindMainDocument(this, QStringLiteral("PatientendatenMSWord")))
//       return;                                   // the user cancelled
//   Word.CreateSourceDocument({Praxis, Patienten}, {0, 1});
//   Word.Execute();
//
// A serial letter calls CreateSourceDocument once per record, Append false
// for the first and true for every further one.
//
// The invoice letter with its position lists (one per catalogue entry k):
//
//   TWordOLE Word;
//   Word.SetMainDocument(Positionsvorlage_k);      // "Rechnungspositionen_k_Vorlage.odt"
//   for (each item of entry k)
//       Word.CreateSourceDocument({Positionen, …}, {1, …}, Laufnummer, !first);
//   Word.SetDirectoryDocument(Liste_k);            // "Rechnungspositionen_k.odt"
//   Word.Execute();                                 // one table row per item, no letter opened
//   Word.SetDirectoryDocument(QString());
//   … the other entries …
//   Word.SetMainDocument(Rechnungsvorlage);        // "Rechnung.odt"
//   Word.CreateSourceDocument({Praxis, Sonstiges, Patient, Rechnung}, {0, 0, 1, 1}, Summen);
//   Word.Execute();                                 // the letter, opened
//
// The letter takes in each list at the merge field that carries the list
// document's name without its extension ("Rechnungspositionen_1"), as long
// as the data source has no column of that name. The lists are remembered by
// the TWordOLE that made them, so the letter must use the same object.
class TWordOLE : public QObject {
    Q_OBJECT

public:
    // Supplies the extra columns after those of the datasets: called once per
    // column with More false on entry, again while it sets More to true; with
    // Header true it gives the column's name, else its value.
    using TFieldEvent = std::function<void(QString &Value, bool &More, bool Header)>;
    // Shows a finished letter; false when nothing could show it.
    using TOpener = std::function<bool(const QString &Path)>;
    // Converts an old ".doc" template to ".odt" beside it; the new path, or
    // empty with a German message in Error.
    using TConverter = std::function<QString(const QString &Doc, QString *Error)>;

    explicit TWordOLE(QObject *AOwner = nullptr);

    QString MainDocument() const { return FMainDocument; }
    void SetMainDocument(const QString &Value);
    QString SourceDocument() const { return FSourceDocument; }
    QString DirectoryDocument() const { return FDirectoryDocument; }
    void SetDirectoryDocument(const QString &Value) { FDirectoryDocument = Value; }
    // The letter the last Execute wrote (empty before and after a failure).
    QString ResultDocument() const { return FResultDocument; }

    // FilePath when that file exists, else the file of that name in the
    // language's "Templates" folder. A ".doc" name (as the options are
    // delivered) that is missing there gives the ".odt" or ".docx" template of
    // the same name when one exists.
    static QString DefaultFilePath(const QString &FilePath);
    // Lets the user choose a main document; true with MainDocument set.
    bool SelectDocumentFile(QWidget *Parent = nullptr);
    // Where the file dialog starts: the language's "Templates" folder, else
    // the user's documents folder.
    static QString WordDocumentPath();
    // The language's "Templates" folder (empty before a language is known).
    static QString TemplatesFolder();

    // The folder finished letters go to: the option "Briefordner", else
    // "Briefe" in the data folder; empty without a data module (the letter
    // then goes to "Briefe" beside its template).
    static QString LetterFolder();
    // The subfolder of the letter folder this letter goes to (the patient's
    // "Nachname Vorname"); empty: the letter folder itself. Characters no file
    // system accepts and ways out of the folder are replaced.
    void SetLetterSubfolder(const QString &Name);
    QString LetterSubfolder() const { return FLetterSubfolder; }
    // The callers' way to the main document: the option's file (or the
    // delivered template of that name), else one the user picks, which is
    // stored in the option. False when the user cancels.
    bool FindMainDocument(QWidget *Parent, const QVariant &OptionKey);

    // Writes one record (and, unless appending to a file that has one, the
    // header) to the data source; its path, or empty after a message.
    QString CreateSourceDocument(const QList<TDataSet *> &DataSets, const QList<int> &Modes,
                                 const TFieldEvent &OnField = {}, bool Append = false);
    // The header alone: a data source without records (an invoice's empty
    // catalogue entry, whose list must not keep another invoice's items).
    QString CreateEmptySourceDocument(const QList<TDataSet *> &DataSets, const QList<int> &Modes,
                                      const TFieldEvent &OnField = {});
    // Merges and opens the letter, or in directory mode writes the list to
    // DirectoryDocument. False after a message.
    bool Execute();

    // Replaceable for tests and for desktops without a default program; an
    // empty function brings the desktop's own back.
    static void SetOpener(TOpener Opener);
    static void SetConverter(TConverter Converter);
    // LibreOffice's conversion (soffice --headless --convert-to odt).
    static QString ConvertWithLibreOffice(const QString &Doc, QString *Error);

private:
    QString WriteSource(const QList<TDataSet *> &DataSets, const QList<int> &Modes, const TFieldEvent &OnField,
                        bool Append, bool WithRecord);

    QString FMainDocument;
    QString FSourceDocument;
    QString FDirectoryDocument;
    QString FResultDocument;
    QString FLetterSubfolder;
    // The lists made in directory mode, by the field name that takes them in.
    QMap<QString, QString> FLists;
};
