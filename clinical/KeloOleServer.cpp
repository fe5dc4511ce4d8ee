/*
 * Makes letters from word-processor templates. The template is located through an option or a file
 * dialog (DefaultFilePath, FindMainDocument), and WriteSource writes the data source for it
 * through Briefdatenquelle. Execute then converts a ".doc" through the replaceable converter,
 * reads the merge fields, and does one of three things: it shows a template without fields as it
 * is, writes a position list and remembers it in FLists, or merges a letter into the letter folder
 * and opens it through the replaceable opener. The calls must come in this order: main document,
 * then source, then Execute. A new main document drops the source path, but the lists stay with
 * the object.
 */
#include "clinical/KeloOleServer.h"

#include "clinical/Briefdatenquelle.h"
#include "clinical/Seriendruck.h"
#include "core/ADODaten.h"
#include "core/DataSet.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"
#include "core/MessageDialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The default opener: the desktop's program for the file's type; false when none is set up.
bool OpenOnDesktop(const QString &Path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Path));
}

// Function-local statics are built on first use and shared by every TWordOLE, so a replacement set
// through SetOpener or SetConverter holds for all later letters.
TWordOLE::TOpener &Opener()
{
    static TWordOLE::TOpener Instance = &OpenOnDesktop;
    return Instance;
}

TWordOLE::TConverter &Converter()
{
    static TWordOLE::TConverter Instance = &TWordOLE::ConvertWithLibreOffice;
    return Instance;
}

// Sets the wait cursor while Execute works and puts it back on every return. Without a
// QGuiApplication, as under a plain QCoreApplication, both steps are skipped.
struct TSanduhr {
    TSanduhr()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TSanduhr()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};

// Only the suffix counts, in any case: "Brief.DOC" is a ".doc", "Brief.docx" is not.
bool IstDoc(const QString &Pfad)
{
    return QFileInfo(Pfad).suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) == 0;
}

void Fehler(const QString &Text)
{
    MessageDialog(Text, mtError, mbOK, 0);
}

} // namespace

TWordOLE::TWordOLE(QObject *AOwner)
    : QObject(AOwner)
{
}

void TWordOLE::SetMainDocument(const QString &Value)
{
    // Setting the same path again keeps the source already written for it.
    if (FMainDocument == Value)
        return;
    FMainDocument = Value;
    // The data source belongs to the main document it was written for: the
    // next main document (the invoice after its lists) must not merge the
    // last one's records.
    FSourceDocument.clear();
}

QString TWordOLE::TemplatesFolder()
{
    TADODatenModule *Daten = ADODatenModule();
    const QString Sprache = Daten ? Daten->GetLanguagePath() : QString();
    // With no language path known the result is empty, not a relative "Templates" folder.
    return Sprache.isEmpty() ? QString() : QDir(Sprache).filePath(QStringLiteral("Templates"));
}

QString TWordOLE::LetterFolder()
{
    if (TdmKeloOptions *Optionen = dmKeloOptions()) {
        // An option of only spaces counts as unset.
        const QString Gewaehlt = Optionen->Option(QStringLiteral("Briefordner"), QString()).toString().trimmed();
        if (!Gewaehlt.isEmpty())
            return Gewaehlt;
    }
    TADODatenModule *Daten = ADODatenModule();
    return Daten ? QDir(Daten->DataFolder()).filePath(QStringLiteral("Briefe")) : QString();
}

void TWordOLE::SetLetterSubfolder(const QString &Name)
{
    QString Ordner = Name;
    // Separators, characters that Windows file names refuse, and control characters, tab and line
    // breaks included, each become "_" before spaces are collapsed.
    static const QRegularExpression Verboten(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    Ordner.replace(Verboten, QStringLiteral("_"));
    Ordner = Ordner.simplified();
    // "." and ".." would leave the letter folder or write into it directly.
    while (Ordner.startsWith(QLatin1Char('.')))
        Ordner.remove(0, 1);
    FLetterSubfolder = Ordner.trimmed();
}

QString TWordOLE::DefaultFilePath(const QString &FilePath)
{
    // A path that exists is kept as it is, even when it is outside the templates folder.
    if (!FilePath.isEmpty() && QFileInfo::exists(FilePath))
        return FilePath;
    const QString Ordner = TemplatesFolder();
    // The stored path may come from another system (a Windows workstation
    // of the same practice, an earlier installation): only its last part counts.
    QString Name = FilePath;
    // Backslashes become slashes so that fileName also splits a Windows path on Linux:
    // "C:\Vorlagen\Brief.doc" gives "Brief.doc".
    Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo Gespeichert(Name);
    const QString Vorlage = QDir(Ordner).filePath(Gespeichert.fileName());
    if (IstDoc(Vorlage) && !QFileInfo::exists(Vorlage)) {
        // The options are delivered with the names of the old ".doc"
        // templates; the program delivers them as ".odt" and ".docx".
        const QString Basis = QDir(Ordner).filePath(Gespeichert.completeBaseName());
        // ".odt" is tried before ".docx" when both exist; completeBaseName keeps inner dots, so
        // "Rechnung.alt.doc" looks for "Rechnung.alt.odt".
        for (const char *Endung : {".odt", ".docx"})
            if (QFileInfo::exists(Basis + QLatin1String(Endung)))
                return Basis + QLatin1String(Endung);
    }
    // This path is returned even when no such file exists; callers check for it themselves.
    return Vorlage;
}

QString TWordOLE::WordDocumentPath()
{
    const QString Vorlagen = TemplatesFolder();
    if (!Vorlagen.isEmpty() && QFileInfo(Vorlagen).isDir())
        return Vorlagen;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool TWordOLE::SelectDocumentFile(QWidget *Parent)
{
    const QString Wahl = QFileDialog::getOpenFileName(Parent, QStringLiteral("Wählen Sie ein Word-Dokument"),
                                                      WordDocumentPath(),
                                                      QStringLiteral("Textdokument (*.odt *.docx *.doc)"));
    if (Wahl.isEmpty())
        return false;
    // Goes through the setter, so choosing another file also drops the old source path.
    SetMainDocument(Wahl);
    return true;
}

bool TWordOLE::FindMainDocument(QWidget *Parent, const QVariant &OptionKey)
{
    TdmKeloOptions *Optionen = dmKeloOptions();
    SetMainDocument(DefaultFilePath(Optionen ? Optionen->Option(OptionKey, QString()).toString() : QString()));
    // The isFile test keeps a folder from counting as a document, for example when the option is
    // empty.
    if (QFileInfo::exists(MainDocument()) && QFileInfo(MainDocument()).isFile())
        return true;
    if (!SelectDocumentFile(Parent))
        return false;
    // Only a file the user picked is written back; a template found by name leaves the option
    // unchanged.
    if (Optionen)
        Optionen->SetOption(OptionKey, MainDocument());
    return true;
}

QString TWordOLE::CreateSourceDocument(const QList<TDataSet *> &DataSets, const QList<int> &Modes,
                                       const TFieldEvent &OnField, bool Append)
{
    return WriteSource(DataSets, Modes, OnField, Append, true);
}

QString TWordOLE::CreateEmptySourceDocument(const QList<TDataSet *> &DataSets, const QList<int> &Modes,
                                            const TFieldEvent &OnField)
{
    return WriteSource(DataSets, Modes, OnField, false, false);
}

QString TWordOLE::WriteSource(const QList<TDataSet *> &DataSets, const QList<int> &Modes, const TFieldEvent &OnField,
                              bool Append, bool WithRecord)
{
    // Without an existing main document nothing is written, and FSourceDocument keeps its old
    // value.
    if (FMainDocument.isEmpty() || !QFileInfo::exists(FMainDocument)) {
        Fehler(LoadResourceText(30));
        return QString();
    }
    // The source path is fixed before any dataset is opened, so after a dataset failure below
    // SourceDocument already names the new path.
    FSourceDocument = Briefdatenquelle::SourceDocumentPath(FMainDocument);
    QStringList Kopf, Werte;
    for (qsizetype I = 0; I < DataSets.size(); ++I) {
        TDataSet *Data = DataSets.at(I);
        // A closed dataset is opened here. A null or unopenable one stops the whole write before
        // any file is touched.
        if (Data && !Data->Active())
            Data->Open();
        if (!Data || !Data->Active()) {
            Fehler(QStringLiteral("Cannot open Dataset"));
            return QString();
        }
        // When Modes has fewer entries than DataSets, the remaining datasets get mode -1.
        const int Modus = I < Modes.size() ? Modes.at(I) : -1;
        Kopf += Briefdatenquelle::FieldNames(*Data, Modus, Data->objectName());
        Werte += Briefdatenquelle::FieldValues(*Data, Modus);
    }
    // The callback is called first for the header, then for the values. Each call appends one
    // column, and the calls repeat while it sets More, so both passes must give the same count. A
    // callback that sets More twice adds three columns. A callback that is set always adds at
    // least one entry per pass.
    if (OnField) {
        for (const bool Header : {true, false}) {
            QStringList &Ziel = Header ? Kopf : Werte;
            bool More = false;
            do {
                QString Wert;
                More = false;
                OnField(Wert, More, Header);
                Ziel << Wert;
            } while (More);
        }
    }
    QString Grund;
    // With a record, Append decides whether the file is added to or replaced; without one, only
    // the header is written, with an empty record list.
    const bool Geschrieben = WithRecord ? Briefdatenquelle::Append(FSourceDocument, Kopf, Werte, Append, &Grund)
                                        : Briefdatenquelle::Write(FSourceDocument, Kopf, {}, &Grund);
    if (!Geschrieben) {
        Fehler(QStringLiteral("Die Datenquelle „%1“ kann nicht geschrieben werden: %2")
                   .arg(QDir::toNativeSeparators(FSourceDocument), Grund));
        return QString();
    }
    // The same path that SourceDocument now returns.
    return FSourceDocument;
}

void TWordOLE::SetOpener(TOpener Value)
{
    // An empty function restores the default rather than leaving no opener.
    Opener() = Value ? std::move(Value) : TOpener(&OpenOnDesktop);
}

void TWordOLE::SetConverter(TConverter Value)
{
    Converter() = Value ? std::move(Value) : TConverter(&TWordOLE::ConvertWithLibreOffice);
}

QString TWordOLE::ConvertWithLibreOffice(const QString &Doc, QString *Error)
{
    // "soffice" is tried first, then "libreoffice", on the search path.
    QString Programm = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (Programm.isEmpty())
        Programm = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    const QFileInfo Info(Doc);
    if (Programm.isEmpty()) {
        if (Error)
            *Error = QStringLiteral("Die Vorlage „%1“ ist ein altes Word-Dokument (.doc). Um sie zu verwenden, "
                                    "öffnen Sie sie in Ihrer Textverarbeitung und speichern Sie sie als "
                                    "OpenDocument-Text (.odt) oder Word-Dokument (.docx) unter demselben Namen; "
                                    "ist LibreOffice installiert, übernimmt das Programm die Umwandlung selbst.")
                         .arg(QDir::toNativeSeparators(Doc));
        return QString();
    }
    QProcess Prozess;
    // The converted file goes into the template's own folder under the template's base name, where
    // Execute looks for it on later runs.
    Prozess.start(Programm, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("odt"),
                             QStringLiteral("--outdir"), Info.absolutePath(), Info.absoluteFilePath()});
    const QString Ergebnis = Info.dir().filePath(Info.completeBaseName() + QStringLiteral(".odt"));
    // The process gets up to two minutes. A timeout, a non-zero exit code or a missing output file
    // all count as failure; kill stops a process still running after the timeout.
    if (!Prozess.waitForFinished(120000) || Prozess.exitCode() != 0 || !QFileInfo::exists(Ergebnis)) {
        Prozess.kill();
        if (Error)
            *Error = QStringLiteral("LibreOffice konnte die Vorlage „%1“ nicht in einen OpenDocument-Text umwandeln.")
                         .arg(QDir::toNativeSeparators(Doc));
        return QString();
    }
    return Ergebnis;
}

bool TWordOLE::Execute()
{
    // Cleared first, so after any failure below ResultDocument is empty.
    FResultDocument.clear();
    // When this object wrote no source, the path derived from the main document is used, so a
    // source left there by an earlier run is merged.
    const QString Quelle = FSourceDocument.isEmpty() ? Briefdatenquelle::SourceDocumentPath(FMainDocument)
                                                     : FSourceDocument;
    if (FMainDocument.isEmpty() || !QFileInfo::exists(FMainDocument) || !QFileInfo::exists(Quelle)) {
        Fehler(LoadResourceText(30));
        return false;
    }
    TSanduhr Sanduhr;
    QString Vorlage = FMainDocument;
    if (IstDoc(Vorlage)) {
        // Converted once: the ".odt" beside it is used from then on.
        const QString Umgewandelt = QFileInfo(Vorlage).dir().filePath(QFileInfo(Vorlage).completeBaseName()
                                                                       + QStringLiteral(".odt"));
        // There is no date comparison: an ".odt" beside the ".doc" is used whatever its age.
        if (QFileInfo::exists(Umgewandelt)) {
            Vorlage = Umgewandelt;
        } else {
            QString Grund;
            Vorlage = Converter()(Vorlage, &Grund);
            if (Vorlage.isEmpty()) {
                Fehler(Grund);
                return false;
            }
        }
    }
    QString Grund;
    const QStringList Felder = Seriendruck::Felder(Vorlage, &Grund);
    // A failure is recognised by a non-empty message, not by an empty field list.
    if (!Grund.isEmpty()) {
        Fehler(Grund);
        return false;
    }
    // The opener's result is not checked in this case, and the template itself becomes the result
    // document.
    if (Felder.isEmpty() && FDirectoryDocument.isEmpty()) {
        // A document without merge fields is shown as it is, as the word
        // processor does with a main document that has no data source.
        FResultDocument = Vorlage;
        Opener()(Vorlage);
        return true;
    }
    Seriendruck::TDaten Daten;
    if (!Seriendruck::LeseDatenquelle(Quelle, Daten, &Grund)) {
        Fehler(Grund);
        return false;
    }
    if (!FDirectoryDocument.isEmpty()) {
        // The list takes the template's format: with a ".docx" template,
        // "Rechnungspositionen_1.odt" becomes "Rechnungspositionen_1.docx".
        QString Ziel = FDirectoryDocument;
        const QFileInfo ZielInfo(Ziel);
        if (ZielInfo.suffix().compare(QFileInfo(Vorlage).suffix(), Qt::CaseInsensitive) != 0)
            Ziel = ZielInfo.dir().filePath(ZielInfo.completeBaseName() + QLatin1Char('.') + QFileInfo(Vorlage).suffix());
        const QString Liste = Seriendruck::Mischen(Vorlage, Daten, Seriendruck::TArt::Verzeichnis, Ziel, true, {}, &Grund);
        if (Liste.isEmpty()) {
            Fehler(Grund);
            return false;
        }
        // Keyed by the base name, "Rechnungspositionen_1", which is the merge field that later
        // takes the list in. A second list of the same name replaces the first.
        FLists.insert(QFileInfo(Liste).completeBaseName(), Liste);
        FResultDocument = Liste;
        return true;
    }
    // The letter belongs to the practice's letters, not beside the templates.
    // Without a practice (a tool on a single template) a folder "Briefe" beside the template.
    const QString Ordner = LetterFolder().isEmpty() ? QFileInfo(Vorlage).dir().filePath(QStringLiteral("Briefe"))
                                                    : LetterFolder();
    const QDir Briefe(FLetterSubfolder.isEmpty() ? Ordner : QDir(Ordner).filePath(FLetterSubfolder));
    // mkpath creates every missing level, the patient subfolder included; if it fails, no letter
    // is written.
    if (!QDir().mkpath(Briefe.absolutePath())) {
        Fehler(QStringLiteral("Der Ordner für Briefe „%1“ kann nicht angelegt werden. Bitte wählen Sie in den "
                              "Optionen unter „Allgemein“ einen Ordner, in den Sie schreiben dürfen.")
                   .arg(QDir::toNativeSeparators(Briefe.absolutePath())));
        return false;
    }
    // The target is the template's file name in the letter folder. FLists hands over every list
    // this object made in directory mode.
    const QString Brief = Seriendruck::Mischen(Vorlage, Daten, Seriendruck::TArt::Briefe,
                                               Briefe.filePath(QFileInfo(Vorlage).fileName()), false, FLists, &Grund);
    if (Brief.isEmpty()) {
        Fehler(Grund);
        return false;
    }
    FResultDocument = Brief;
    // A missing program to show the letter is not a failure: the letter stays saved, the user is
    // told where it is, and Execute still returns true.
    if (!Opener()(Brief))
        MessageDialog(QStringLiteral("Der Brief ist gespeichert unter „%1“; es ist kein Programm eingerichtet, "
                                     "das ihn öffnen kann.")
                          .arg(QDir::toNativeSeparators(Brief)),
                      mtInformation, mbOK, 0);
    return true;
}
