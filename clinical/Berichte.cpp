/*
 * Builds and outputs the practice's printed sheets: the acupuncture chart, the interview diagnosis
 * sheet, the therapy sheet, the research result, the invoice and the reminder, all on one report
 * project held by TdmBerichte. Each Execute method first calls Select, which resets the per-run
 * parameters and picks the layout. It then loads its data into members the layout reads, calls
 * Run, and clears those members again. Run hands the project to the output function FAusgabe and
 * logs the patient access; for invoices and reminders it also archives the rendered document and
 * sets the print mark in one transaction. Render swaps FAusgabe for a function that only renders,
 * and TArchivauftrag lets a caller with its own transaction collect archive drafts and file or
 * discard them itself.
 */
#include "clinical/Berichte.h"

#include "billing/rules/Mahngebuehren.h"
#include "billing/rules/Rechnungsbuchung.h"
#include "core/ADOConnection.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Benutzer.h"
#include "core/DatenHelfer.h"
#include "core/Field.h"
#include "core/KeloDateTime.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"
#include "core/KeloPaths.h"
#include "core/MessageDialog.h"
#include "core/Zugriffsprotokoll.h"
#include "framework/Bilder.h"
#include "clinical/ranking/TCMRanking.h"
#include "knowledge/CatalogIDList.h"
#include "knowledge/MergedSymptoms.h"
#include "report/ReportError.h"
#include "report/ReportExecution.h"
#include "report/ReportFormat.h"
#include "report/ReportOutput.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QPainter>
#include <QPointer>

namespace {

// Every column name and SQL constant of the module passes through this UTF-8 conversion, so they
// can stay plain char literals.
QString S(const char *Text)
{
    return QString::fromUtf8(Text);
}

// A 16×16 fully transparent canvas: NodeImage and StatusImage return it as is when no picture
// applies, and paint onto it otherwise.
QImage BlankImage()
{
    QImage Image(16, 16, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    return Image;
}

// The name of a person or place: parts joined with Separator, empty ones left out.
QString Joined(const QStringList &Parts, const QString &Separator)
{
    // Each part is trimmed before the test and kept trimmed, so " Xy " and "Ab" joined with ", "
    // give "Xy, Ab". Parts of only blanks are dropped without leaving a separator, and input with
    // all parts empty gives an empty string.
    QStringList Present;
    for (const QString &Part : Parts)
        if (!Part.trimmed().isEmpty())
            Present << Part.trimmed();
    return Present.join(Separator);
}

// A read-only query of the module's own on a connection, its parameters bound.
std::unique_ptr<TADOQuery> OpenQuery(TADOConnection &Connection, const QString &Sql,
                                     const std::vector<std::pair<QString, QVariant>> &Params = {})
{
    // Parameters are bound by name before Open, so the Sql must declare every name given in
    // Params. An empty result is returned opened, and callers test it with IsEmpty or Eof.
    auto Query = std::make_unique<TADOQuery>(&Connection);
    Query->SetSQL(Sql);
    for (const auto &[Name, Value] : Params)
        Query->ParamByName(Name).SetValue(Value);
    Query->Open();
    return Query;
}

// A column the query does not return gives an empty string instead of failing, so one helper
// serves queries of different shape.
QString Text(const TADOQuery &Query, const char *Name)
{
    const TField *F = Query.FindField(S(Name));
    return F ? F->AsString() : QString();
}

// A date or time column as a date and time; invalid when empty.
QDateTime DateTime(const TADOQuery &Query, const char *Name)
{
    // The null test matters because callers take date() or time() of the result: an empty column
    // becomes an invalid QDate or QTime, which the formatting code then receives as such.
    const TField *F = Query.FindField(S(Name));
    return F && !F->IsNull() ? F->AsDateTime() : QDateTime();
}

QVariant Value(const TADOQuery &Query, const char *Name)
{
    // A missing column gives an invalid QVariant, and toInt on it yields 0. That 0 is what the ID
    // readers below get for a missing PatientenID or RubrikID.
    const TField *F = Query.FindField(S(Name));
    return F ? F->Value() : QVariant();
}

// --- SQL texts of the module --------------------------------------------------------------

const char *const BefragungSql =
    "SELECT Patienten.Anrede, Patienten.Vorname, Patienten.Nachname, Patienten.Strasse, Patienten.Postleitzahl, "
    "Patienten.Wohnort, Patienten.Land, Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit, "
    "Einzeltermine.EndDatum, Einzeltermine.EndUhrzeit, Befragungen.* FROM (Patienten INNER JOIN Einzeltermine ON "
    "Patienten.PatientenID = Einzeltermine.PatientenID) INNER JOIN Befragungen ON Einzeltermine.EinzelterminID = "
    "Befragungen.EinzelterminID WHERE Befragungen.BefragungsID=:BefragungsID";
// Returns the same patient and appointment columns as BefragungSql, joined to Behandlungen
// instead, so LoadTermin reads both by the same column names.
const char *const BehandlungSql =
    "SELECT Patienten.Anrede, Patienten.Vorname, Patienten.Nachname, Patienten.Strasse, Patienten.Postleitzahl, "
    "Patienten.Wohnort, Patienten.Land, Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit, "
    "Einzeltermine.EndDatum, Einzeltermine.EndUhrzeit, Behandlungen.* FROM (Patienten INNER JOIN Einzeltermine ON "
    "Patienten.PatientenID = Einzeltermine.PatientenID) INNER JOIN Behandlungen ON Einzeltermine.EinzelterminID = "
    "Behandlungen.EinzelterminID WHERE Behandlungen.BehandlungsID=:BehandlungsID";
// Gives the findings of one interview by RubrikID only. ExecuteDiagnose matches each RubrikID
// against the rubric names that BefundangabenSql reads from the language connection.
const char *const BefragungsbefundeSql =
    "SELECT Befragungsbefunde.RubrikID, Befragungsbefunde.Befund FROM Befragungsbefunde "
    "WHERE Befragungsbefunde.BefragungsID=:BefragungsID";
// Has no filter: it reads every rubric name at once, and the IDs are mapped in memory.
const char *const BefundangabenSql = "SELECT Befunde.RubrikID, Befunde.Rubrik FROM Befunde";
// The therapy counterpart of the findings query, matched against InformationsangabenSql by
// RubrikID.
const char *const BehandlungsinformationenSql =
    "SELECT Behandlungsinformationen.RubrikID, Behandlungsinformationen.Information FROM Behandlungsinformationen "
    "WHERE Behandlungsinformationen.BehandlungsID=:BehandlungsID";
const char *const InformationsangabenSql = "SELECT Informationen.RubrikID, Informationen.Rubrik FROM Informationen";
// ExecuteTherapie reads only PunktID and Status from these rows.
const char *const BehandlungspunkteSql =
    "SELECT * FROM Behandlungspunkte WHERE Behandlungspunkte.BehandlungsID=:BehandlungsID";
// The point descriptions on the language connection, keyed by PunktID. ExecuteRecherche copies
// only those PunktangabenFelder columns the result actually contains.
const char *const AkupunkturpunktangabenSql =
    "SELECT Akupunkturpunktangaben.PunktID, Akupunkturpunktangaben.Name, Akupunkturpunktangaben.Lage, "
    "Akupunkturpunktangaben.Indikation, Akupunkturpunktangaben.Funktion, Akupunkturpunktangaben.Qualifikation, "
    "Akupunkturpunktangaben.Erlaeuterung, Akupunkturpunktangaben.Nadelung FROM Akupunkturpunktangaben";
// The practice's own notes per point, on the data connection. They are merged into the same
// per-point map under "Notiz".
const char *const AkupunkturpunkteSql = "SELECT Akupunkturpunkte.PunktID, Akupunkturpunkte.Notiz FROM Akupunkturpunkte";
// Returns one row per invoice with its patient joined. LoadInvoice returns false when the ID gives
// no row.
const char *const RechnungSql =
    "SELECT Rechnungen.RechnungsID, Rechnungen.Rechnungsnummer, Rechnungen.Rechnungsdatum, "
    "Rechnungen.DatumErsteMahnung, Rechnungen.DatumZweiteMahnung, Rechnungen.DatumDritteMahnung, Rechnungen.Betrag, "
    "Rechnungen.MwSt, Rechnungen.Anzahlung, Patienten.PatientenID, Patienten.Anrede, Patienten.Briefanrede, Patienten.Vorname, "
    "Patienten.Zweitname, Patienten.Nachname, Patienten.Geburtsdatum, Patienten.Strasse, Patienten.Postleitzahl, "
    "Patienten.Wohnort, Patienten.Adresszusatz, Patienten.Bundesland, Patienten.Land, Patienten.KrankenkasseNotizen "
    "FROM Patienten INNER JOIN Rechnungen ON Patienten.PatientenID=Rechnungen.PatientenID "
    "WHERE Rechnungen.RechnungsID=:RechnungsID";
// Read once per invoice group. A group whose ID gives no row still gets an empty map, so
// Kostenarten stays aligned index by index with Gruppen.
const char *const KostenartenSql =
    "SELECT Kostenartengliederung.KostenartengliederungsID, Kostenartengliederung.Text AS Kategorie, "
    "Kostenartenkategorien.Datum, Kostenartenkategorien.Verweisbezeichner, "
    "Kostenartenkategorien.Beschreibungsbezeichner, Kostenartenkategorien.Faktorbezeichner, "
    "Kostenartenkategorien.Einheiten, Kostenartenkategorien.MwSt FROM Kostenartengliederung INNER JOIN "
    "Kostenartenkategorien ON Kostenartengliederung.KategorieID = Kostenartenkategorien.KategorieID "
    "WHERE Kostenartengliederung.KostenartengliederungsID=:KostenartengliederungsID "
    "ORDER BY Kostenartengliederung.KostenartengliederungsID";
// Gives the report captions. SetParams turns each into a project parameter named by its
// ResourceIdent.
const char *const BerichtstexteSql = "SELECT Texte.* FROM Texte WHERE Texte.ResourceType = 1";

// The point fields a research may print, in print order, and the database
// each comes from.
const char *const PunktangabenFelder[] = {"Name", "Lage", "Indikation", "Funktion", "Qualifikation", "Erlaeuterung",
                                          "Nadelung", "Notiz"};

// The address lines when the language database defines no format of its own.
const char *const StandardAdressformat = "<Anrede>\n<Vorname> <Zweitname> <Nachname>\n<Adresszusatz>\n<Strasse>\n"
                                         "<Postleitzahl> <Wohnort>\n<Land>";

} // namespace

// Gives the layout name selectReport looks up for each report. The return after the switch gives
// an empty name only for a value outside the listed enumerators.
QString ReportLayoutName(TReport Report)
{
    switch (Report) {
    case TReport::rAkupunkturtafel:
        return QStringLiteral("Akupunkturtafel");
    case TReport::rDiagnose:
        return QStringLiteral("Diagnose");
    case TReport::rTherapie:
        return QStringLiteral("Therapie");
    case TReport::rRecherche:
        return QStringLiteral("Recherche");
    case TReport::rRechnung:
        return QStringLiteral("Rechnung");
    case TReport::rMahnung:
        return QStringLiteral("Mahnung");
    }
    return QString();
}

// By default the output executes the project with FParentWidget as parent, and Render replaces
// that temporarily. The archive folder is derived once here from the data folder, and dmBerichte
// builds a new module whenever the data module changes.
TdmBerichte::TdmBerichte(TADODatenModule &Daten, TdmKeloOptions *Options, QObject *parent)
    : QObject(parent), FDaten(Daten), FOptions(Options), FTermin(std::make_unique<TTermin>()),
      FRechnung(std::make_unique<TRechnungsdaten>())
{
    FAusgabe = [this](const TReportProject &Project) { return TReportExecution::execute(Project, FParentWidget); };
    const QDir DataFolder(FDaten.DataFolder());
    FArchivordner = KeloPaths::archiveFolder(DataFolder.absolutePath());
    AddConnections();
    BuildProject();
}

TdmBerichte::~TdmBerichte() = default;

// Returns one instance per data module. The QPointer turns null once the module is deleted with
// its parent, and a module under a different data module causes a new instance parented to the
// current one. SetParams runs only at creation, so captions are loaded once per instance. The
// result is nullptr while there is no data module.
TdmBerichte *dmBerichte()
{
    static QPointer<TdmBerichte> Module;
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return nullptr;
    if (!Module || Module->parent() != Daten) {
        Module = new TdmBerichte(*Daten, dmKeloOptions(), Daten);
        Module->SetParams();
    }
    return Module;
}

// Static: a fixed list in a fixed order, needing no instance or connection.
QStringList TdmBerichte::ConnectionNames()
{
    return {QStringLiteral("RvCCAkupunkturtafel"), QStringLiteral("RvCCSymptome"),
            QStringLiteral("RvCCBefragungsbefunde"), QStringLiteral("RvCCBehandlungspunkte"),
            QStringLiteral("RvCCBehandlungsinformationen"), QStringLiteral("RvCCVerknuepfung"),
            QStringLiteral("RvCCAkupunkturpunkte"), QStringLiteral("RvCCAkupunkturpunktangaben"),
            QStringLiteral("RvCCBriefbogen"), QStringLiteral("RvCCRechnung"),
            QStringLiteral("RvCCRechnungskostenarten"), QStringLiteral("RvCCRechnungspositionen"),
            QStringLiteral("RvCCRechnungsMWStZwischensummen"), QStringLiteral("RvCCRechnungsangaben"),
            QStringLiteral("RvCCMahnung"),
            QStringLiteral("RvCCGiroCode"), QStringLiteral("RvQCBefragung"), QStringLiteral("RvQCBehandlung"),
            QStringLiteral("RvCCTCMDiagnosen"), QStringLiteral("RvCCLegende")};
}

// A catalog set here keeps SymptomKatalog from loading its own, since it loads only while the
// optional is empty.
void TdmBerichte::SetSymptomKatalog(const TBerichtKatalog &Katalog)
{
    FSymptomKatalog = Katalog;
}

// A catalog set here likewise keeps PunktKatalog from loading its own.
void TdmBerichte::SetPunktKatalog(const TBerichtKatalog &Katalog)
{
    FPunktKatalog = Katalog;
}

// With these set, NodeImage and StatusImage return the function's image instead of drawing from
// the image module.
void TdmBerichte::SetBilder(TKnotenbild Knotenbild, TStatusbild Statusbild)
{
    FKnotenbild = std::move(Knotenbild);
    FStatusbild = std::move(Statusbild);
}

// --- captions ------------------------------------------------------------------------------

void TdmBerichte::SetParams()
{
    // Without a language connection it returns before any query and leaves the project's
    // parameters as they are.
    if (!FDaten.ADOCKeloLng().Connected())
        return;
    auto Texte = OpenQuery(FDaten.ADOCKeloLng(), S(BerichtstexteSql));
    for (Texte->First(); !Texte->Eof(); Texte->Next()) {
        QString Value = Text(*Texte, "Text");
        // Only the first character is raised, so "rechnung xy" becomes "Rechnung xy". An empty
        // text is still set, and Beschriftung then treats it as untranslated.
        if (!Value.isEmpty())
            Value[0] = Value.at(0).toUpper();
        FProject.setParameter(Text(*Texte, "ResourceIdent"), Value);
    }
}

// --- running -------------------------------------------------------------------------------

namespace {

// The interview and therapy sheets are clinical print-outs: a role without
// clinical data is told so instead of getting a sheet the data layer left empty.
bool KlinischErlaubt()
{
    // Shows the denial message itself, so callers only have to return on false.
    if (Benutzer::Darf(Benutzer::TRecht::KlinischeDaten))
        return true;
    MessageDialog(Benutzer::Verweigert(), mtError, mbOK, 0);
    return false;
}

} // namespace

bool TdmBerichte::Select(TReport Report)
{
    // Every run starts from default parameters and an empty title, so IDs, lists or a Mahnstufe of
    // the previous sheet never carry over. It returns false when the layout is not in the project,
    // and each Execute method then does nothing.
    FParams = TParams();
    FParams.Report = Report;
    FProject.setDocumentTitle(QString());
    return FProject.selectReport(ReportLayoutName(Report));
}

void TdmBerichte::Run()
{
    // Cleared first, so after an output that failed or was not archived FLetzteArchivdatei reads
    // empty.
    FLetzteArchivdatei.clear();
    // A missing output function counts as not sent, so then nothing is logged, archived or marked
    // as printed.
    const bool Sent = FAusgabe && FAusgabe(FProject);
    if (Sent)
        ZugriffVermerken();
    // Only invoices and reminders go on to the archive copy and the print mark.
    if (!Sent || (FParams.Report != TReport::rRechnung && FParams.Report != TReport::rMahnung))
        return;
    // From now on the invoice is the one the patient holds: the invoice
    // window locks it when the practice keeps to the bookkeeping rules. What
    // was sent is the practice's proof: it is archived as well, and a failure
    // to do so is said, never swallowed. The archive copy takes its name only
    // once the print mark is committed, so that the archive never holds a
    // document whose send the database does not know.
    TADOConnection &Connection = FDaten.ADOCKeloDaten();
    // If the caller already holds a transaction, Run joins it and neither commits nor rolls back.
    const bool EigeneTransaktion = !Connection.InTransaction();
    if (EigeneTransaktion)
        Connection.BeginTrans();
    std::optional<Berichtsarchiv::TEntwurf> Entwurf;
    QString Archivfehler;
    try {
        try {
            // When render gives no document nothing is archived, but the print mark below is still
            // set. A reminder passes its level to the archive, an invoice passes 0.
            if (const auto Document = FProject.render())
                Entwurf = Berichtsarchiv::Schreiben(*Document, FArchivordner, FRechnung->RechnungsID,
                                                    FRechnung->Rechnungsnummer, FRechnung->Jahr,
                                                    FParams.Report == TReport::rMahnung ? FParams.Mahnstufe : 0);
        } catch (const EReportError &Error) {
            // An archive write error does not stop the print mark: the message is kept and shown
            // at the end.
            Archivfehler = Error.message();
        }
        // Any other exception, from the print mark or the commit, reaches the catch-all below.
        Rechnungsbuchung::GedrucktVermerken(FDaten, FRechnung->RechnungsID, KeloDateTime::Today());
        if (EigeneTransaktion)
            Connection.CommitTrans();
    } catch (...) {
        // The draft written so far is discarded, so the archive holds no copy whose print mark did
        // not commit.
        if (Entwurf)
            Berichtsarchiv::Verwerfen(*Entwurf);
        // InTransaction is asked again because a failed commit may already have ended the
        // transaction.
        if (EigeneTransaktion && Connection.InTransaction()) {
            try {
                Connection.RollbackTrans();
            } catch (const std::exception &) {
                // The database ended the transaction itself (a failed commit or an I/O error).
            }
        }
        // After cleanup the original exception reaches the caller, and no warning dialog is shown.
        throw;
    }
    if (Entwurf) {
        // Only with its own, already committed transaction does Run file the draft under its final
        // name at once.
        if (EigeneTransaktion) {
            try {
                FLetzteArchivdatei = Berichtsarchiv::Ablegen(*Entwurf);
            } catch (const EReportError &Error) {
                Archivfehler = Error.message();
            }
        } else if (FArchivauftrag) {
            // Inside a caller's transaction the draft is handed to the active TArchivauftrag, and
            // FLetzteArchivdatei already names the target it will get once filed.
            FArchivauftrag->FEntwuerfe.push_back(*Entwurf);
            FLetzteArchivdatei = Entwurf->Ziel;
        }
        // Inside a transaction of a caller who keeps no TArchivauftrag the
        // copy waits under its temporary name: the next start files it once
        // the caller has committed the print mark, and removes it otherwise.
    }
    // One warning covers either a write failure or a filing failure.
    if (!Archivfehler.isEmpty())
        MessageDialog(QStringLiteral("Das Dokument wurde ausgegeben, aber nicht im Archiv abgelegt:\n%1").arg(Archivfehler),
                      mtWarning, mbOK, 0);
}

void TdmBerichte::ZugriffVermerken()
{
    // The patient is found through the appointment of the interview or therapy printed.
    static const QString BefragungSql = QStringLiteral(
        "SELECT Einzeltermine.PatientenID FROM Befragungen INNER JOIN Einzeltermine ON "
        "Befragungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Befragungen.BefragungsID=:ID");
    static const QString BehandlungSql = QStringLiteral(
        "SELECT Einzeltermine.PatientenID FROM Behandlungen INNER JOIN Einzeltermine ON "
        "Behandlungen.EinzelterminID=Einzeltermine.EinzelterminID WHERE Behandlungen.BehandlungsID=:ID");
    // Any std::exception from the query or the log becomes a warning, so Run still goes on to the
    // print mark.
    try {
        int PatientenID = 0;
        // Returns 0 when no row matches, and 0 means no log entry.
        auto PatientDes = [this](const QString &Sql, int ID) {
            auto Query = OpenQuery(FDaten.ADOCKeloDaten(), Sql, {{QStringLiteral("ID"), ID}});
            return Query->IsEmpty() ? 0 : Value(*Query, "PatientenID").toInt();
        };
        switch (FParams.Report) {
        case TReport::rDiagnose: PatientenID = PatientDes(BefragungSql, FParams.BefragungsID); break;
        case TReport::rTherapie: PatientenID = PatientDes(BehandlungSql, FParams.BehandlungsID); break;
        case TReport::rRechnung:
        // Invoice reports take the patient LoadInvoice already read, without a query.
        case TReport::rMahnung: PatientenID = FRechnung ? FRechnung->PatientenID : 0; break;
        // A chart or a research result carries no stored data of a patient.
        case TReport::rAkupunkturtafel:
        case TReport::rRecherche: return;
        }
        // Only a positive ID is logged, so an interview or therapy that no longer exists is
        // skipped without a message. The entry is titled with the document title.
        if (PatientenID > 0)
            Zugriffsprotokoll::Eintragen(FDaten.ADOCKeloDaten(), PatientenID, Zugriffsprotokoll::Gedruckt,
                                         FProject.documentTitle());
    } catch (const std::exception &Fehler) {
        // The document is out; what the log could not take is said, and the
        // print goes on (an invoice's print mark must still be set).
        MessageDialog(QStringLiteral("Die Ausgabe wurde nicht im Zugriffsprotokoll vermerkt:\n%1")
                          .arg(QString::fromUtf8(Fehler.what())),
                      mtWarning, mbOK, 0);
    }
}

// Writes and files a document at once, outside any transaction, with RechnungsID 0. If filing
// fails, the written draft is discarded before the error is rethrown.
QString TdmBerichte::Archivieren(const TReportDocument &Document, const QString &Folder, const QString &Rechnungsnummer,
                                 int Jahr, int Mahnstufe)
{
    const Berichtsarchiv::TEntwurf Entwurf = Berichtsarchiv::Schreiben(Document, Folder, 0, Rechnungsnummer, Jahr, Mahnstufe);
    try {
        return Berichtsarchiv::Ablegen(Entwurf);
    } catch (...) {
        Berichtsarchiv::Verwerfen(Entwurf);
        throw;
    }
}

// Registers itself as the module's current order and remembers the previous one, so orders nest
// like a stack and must be destroyed in reverse order of construction.
TArchivauftrag::TArchivauftrag(TdmBerichte &Berichte) : FBerichte(Berichte), FVorher(Berichte.FArchivauftrag)
{
    FBerichte.FArchivauftrag = this;
}

// Discards any draft not yet filed, so a caller must call Ablegen after its commit; then restores
// the previous order.
TArchivauftrag::~TArchivauftrag()
{
    Verwerfen();
    FBerichte.FArchivauftrag = FVorher;
}

// Files each draft in turn. A failure goes to Fehler when it is given and is otherwise dropped.
// The list is cleared either way, so the destructor discards nothing already handled. Returns the
// paths filed.
QStringList TArchivauftrag::Ablegen(QStringList *Fehler)
{
    QStringList Abgelegt;
    for (const Berichtsarchiv::TEntwurf &Entwurf : FEntwuerfe) {
        try {
            Abgelegt << Berichtsarchiv::Ablegen(Entwurf);
        } catch (const EReportError &Error) {
            if (Fehler)
                *Fehler << Error.message();
        }
    }
    FEntwuerfe.clear();
    return Abgelegt;
}

// Also called by the destructor; an empty list does nothing.
void TArchivauftrag::Verwerfen()
{
    for (const Berichtsarchiv::TEntwurf &Entwurf : FEntwuerfe)
        Berichtsarchiv::Verwerfen(Entwurf);
    FEntwuerfe.clear();
}

// Runs the archive cleanup and shows its errors, one per line. The result is returned so the
// caller can inspect it as well.
Berichtsarchiv::TAufraeumen ArchivAufraeumen(TADODatenModule &Daten)
{
    const Berichtsarchiv::TAufraeumen Ergebnis = Berichtsarchiv::Aufraeumen(Daten);
    if (!Ergebnis.Fehler.isEmpty())
        MessageDialog(QStringLiteral("Im Archiv der Rechnungen liegen noch Dokumente eines Drucks, der nicht zu Ende "
                                     "kam. Sie werden beim nächsten Start wieder geprüft:\n%1")
                          .arg(Ergebnis.Fehler.join(QLatin1Char('\n'))),
                      mtWarning, mbOK, 0);
    return Ergebnis;
}

// Runs Operation, usually an Execute method, with an output that only renders into Document, and
// restores the previous output even when Operation throws. Run still logs the access, and for
// invoices archives and sets the print mark, because those steps depend only on the output
// returning true. Returns nullopt when Select failed or nothing rendered.
std::optional<TReportDocument> TdmBerichte::Render(const std::function<void(TdmBerichte &)> &Operation)
{
    std::optional<TReportDocument> Document;
    TAusgabe Previous = std::move(FAusgabe);
    // Capturing Document by reference holds because FAusgabe is restored before this method
    // returns, so the lambda never outlives it.
    FAusgabe = [&Document](const TReportProject &Project) {
        Document = Project.render();
        return Document.has_value();
    };
    try {
        Operation(*this);
    } catch (...) {
        FAusgabe = std::move(Previous);
        throw;
    }
    FAusgabe = std::move(Previous);
    return Document;
}

// Joins Art, the simplified surname and first name, and the date as dd.MM.yyyy, dropping empty
// parts. For example ("Therapie", " Xy ", "", an invalid date) gives "Therapie Xy".
QString TdmBerichte::Dokumenttitel(const QString &Art, const QString &Nachname, const QString &Vorname, const QDate &Datum)
{
    QStringList Teile{Art};
    for (const QString &Teil : {Nachname.simplified(), Vorname.simplified()})
        if (!Teil.isEmpty())
            Teile << Teil;
    if (Datum.isValid())
        Teile << Datum.toString(QStringLiteral("dd.MM.yyyy"));
    return Teile.join(QLatin1Char(' '));
}

void TdmBerichte::ExecuteAkupunkturtafel(const QImage &Picture, const QString &Patient)
{
    // When the chart layout is missing nothing is set or printed.
    if (!Select(TReport::rAkupunkturtafel))
        return;
    FParams.Picture = Picture;
    FParams.Patient = Patient;
    FParams.Druckdatum = KeloDateTime::Today();
    // "Meier, Anna" names the file like the other sheets: Nachname Vorname.
    const QStringList Name = Patient.split(QStringLiteral(", "));
    FProject.setDocumentTitle(Dokumenttitel(QStringLiteral("Akupunkturtafel"), Name.value(0), Name.value(1),
                                            FParams.Druckdatum));
    Run();
    // The picture is released after output, so the module does not keep the image until the next
    // chart.
    FParams.Picture = QImage();
}

// Fills the appointment values the layout reads by name. When no row matches it returns false with
// Values empty and the title left as Select cleared it; ExecuteDiagnose and ExecuteTherapie then
// still print the sheet.
bool TdmBerichte::LoadTermin(const QString &Sql, const QString &Param, int ID, bool Diagnose)
{
    FTermin->Values.clear();
    auto Query = OpenQuery(FDaten.ADOCKeloDaten(), Sql, {{Param, ID}});
    if (Query->IsEmpty())
        return false;
    for (const char *Name : {"Anrede", "Vorname", "Nachname", "Strasse", "Postleitzahl", "Wohnort", "Land",
                             "Beschreibung"})
        FTermin->Values.insert(S(Name), Text(*Query, Name));
    // "Name" is "Nachname, Vorname" with empty parts dropped, so a patient with only a surname
    // gets no trailing comma.
    FTermin->Values.insert(QStringLiteral("Name"), Joined({Text(*Query, "Nachname"), Text(*Query, "Vorname")},
                                                          QStringLiteral(", ")));
    FTermin->Values.insert(QStringLiteral("Ort"), Joined({Text(*Query, "Postleitzahl"), Text(*Query, "Wohnort")},
                                                         QStringLiteral(" ")));
    // Date and time of day are separate columns: the date part of one and the time part of the
    // other are combined for the period text.
    const QDateTime Beginn = DateTime(*Query, "BeginnDatum");
    const QDateTime BeginnZeit = DateTime(*Query, "BeginnUhrzeit");
    const QDateTime Ende = DateTime(*Query, "EndDatum");
    const QDateTime EndZeit = DateTime(*Query, "EndUhrzeit");
    FTermin->Values.insert(QStringLiteral("Termin"),
                           Terminzeitraum(Beginn.date(), BeginnZeit.time(), Ende.date(), EndZeit.time()));
    if (Diagnose) {
        // Stored IDs are resolved through the merged symptoms first, so the printed list and the
        // ranked diagnoses use the same IDs.
        const std::vector<int> IDs = TMergedSymptoms::Load(&FDaten.ADOCKeloDaten()).Resolve(ParseCatalogIDList(Value(*Query, "SymptomIDList")));
        FParams.SymptomList = SymptomListe(SymptomKatalog(), IDs);
        FParams.Diagnosen = RangierteDiagnosen(IDs);
    }
    // The title carries the appointment's start date.
    FProject.setDocumentTitle(Dokumenttitel(Diagnose ? QStringLiteral("Diagnose") : QStringLiteral("Therapie"),
                                            Text(*Query, "Nachname"), Text(*Query, "Vorname"), Beginn.date()));
    return true;
}

void TdmBerichte::ExecuteDiagnose(int BefragungsID)
{
    // The permission check runs before Select, so a refused user leaves the project's current
    // layout and parameters untouched.
    if (!KlinischErlaubt())
        return;
    if (!Select(TReport::rDiagnose))
        return;
    // Set before LoadTermin and kept through Run, because ZugriffVermerken reads it after output.
    FParams.BefragungsID = BefragungsID;
    LoadTermin(S(BefragungSql), QStringLiteral("BefragungsID"), BefragungsID, true);
    // The list is split into two columns, with Rows and Split, and the counter is reset to 0 for
    // each run.
    const TZweispaltig Spalten = ZweispaltigTeilen(FParams.SymptomList, SymptomKatalog());
    FParams.SymptomColMax = Spalten.Rows;
    FParams.SymptomSplit = Spalten.Split;
    FParams.SymptomCounter = 0;

    // Rubric names from the language connection, by ID. A finding whose RubrikID is unknown gets
    // an empty name from QHash::value.
    QHash<int, QString> Rubriken;
    auto Angaben = OpenQuery(FDaten.ADOCKeloLng(), S(BefundangabenSql));
    for (Angaben->First(); !Angaben->Eof(); Angaben->Next())
        Rubriken.insert(Value(*Angaben, "RubrikID").toInt(), Text(*Angaben, "Rubrik"));
    FRubriken.clear();
    auto Befunde = OpenQuery(FDaten.ADOCKeloDaten(), S(BefragungsbefundeSql), {{QStringLiteral("BefragungsID"), BefragungsID}});
    // Findings are kept in query order, paired as rubric name and text.
    for (Befunde->First(); !Befunde->Eof(); Befunde->Next())
        FRubriken.emplace_back(Rubriken.value(Value(*Befunde, "RubrikID").toInt()), Text(*Befunde, "Befund"));
    Run();
    // The findings and symptoms are cleared after output, so the next sheet never inherits them.
    FRubriken.clear();
    FParams.SymptomList.clear();
}

void TdmBerichte::ExecuteTherapie(int BehandlungsID)
{
    if (!KlinischErlaubt())
        return;
    if (!Select(TReport::rTherapie))
        return;
    // Set before LoadTermin and kept through Run, because ZugriffVermerken reads it after output.
    FParams.BehandlungsID = BehandlungsID;
    LoadTermin(S(BehandlungSql), QStringLiteral("BehandlungsID"), BehandlungsID, false);
    std::vector<TBehandlungspunkt> Punkte;
    auto Query = OpenQuery(FDaten.ADOCKeloDaten(), S(BehandlungspunkteSql), {{QStringLiteral("BehandlungsID"), BehandlungsID}});
    for (Query->First(); !Query->Eof(); Query->Next())
        Punkte.push_back({Value(*Query, "PunktID").toInt(), Value(*Query, "Status")});
    // The point list is built against the point catalog and then split into two columns, as the
    // symptoms are.
    FParams.PunktList = PunktListe(PunktKatalog(), Punkte);
    const TZweispaltig Spalten = ZweispaltigTeilen(FParams.PunktList, PunktKatalog());
    FParams.PunktColMax = Spalten.Rows;
    FParams.PunktSplit = Spalten.Split;
    FParams.PunktCounter = 0;

    QHash<int, QString> Rubriken;
    auto Angaben = OpenQuery(FDaten.ADOCKeloLng(), S(InformationsangabenSql));
    for (Angaben->First(); !Angaben->Eof(); Angaben->Next())
        Rubriken.insert(Value(*Angaben, "RubrikID").toInt(), Text(*Angaben, "Rubrik"));
    // Information texts are named by rubric just as findings are, and an unknown RubrikID gives an
    // empty name.
    FRubriken.clear();
    auto Infos = OpenQuery(FDaten.ADOCKeloDaten(), S(BehandlungsinformationenSql),
                           {{QStringLiteral("BehandlungsID"), BehandlungsID}});
    for (Infos->First(); !Infos->Eof(); Infos->Next())
        FRubriken.emplace_back(Rubriken.value(Value(*Infos, "RubrikID").toInt()), Text(*Infos, "Information"));
    Run();
    // The rubric texts and points are cleared after output.
    FRubriken.clear();
    FParams.PunktList.clear();
}

void TdmBerichte::ExecuteRecherche(const TRechercheGitter &StringGrid, const std::vector<TRechercheKnoten> &AkupunkturTree)
{
    if (!Select(TReport::rRecherche))
        return;
    FParams.StringGrid = StringGrid;
    FParams.TreeView = AkupunkturTree;
    FParams.TreeNode = 0;
    // A field is printed only when the option of the same name reads 1; without an options module
    // no field is listed.
    for (const char *Feld : PunktangabenFelder)
        if (FOptions && FOptions->Option(S(Feld), 0).toInt() == 1)
            FParams.FieldList << S(Feld);

    FPunktangaben.clear();
    auto Angaben = OpenQuery(FDaten.ADOCKeloLng(), S(AkupunkturpunktangabenSql));
    for (Angaben->First(); !Angaben->Eof(); Angaben->Next()) {
        // operator[] makes one map per PunktID, and only columns the query actually returned are
        // copied.
        auto &Fields = FPunktangaben[Value(*Angaben, "PunktID").toInt()];
        for (const char *Feld : PunktangabenFelder)
            if (Angaben->FindField(S(Feld)))
                Fields.insert(S(Feld), Text(*Angaben, Feld));
    }
    auto Punkte = OpenQuery(FDaten.ADOCKeloDaten(), S(AkupunkturpunkteSql));
    for (Punkte->First(); !Punkte->Eof(); Punkte->Next())
        FPunktangaben[Value(*Punkte, "PunktID").toInt()].insert(QStringLiteral("Notiz"), Text(*Punkte, "Notiz"));
    Run();
    // The point data and field list are cleared after output.
    FPunktangaben.clear();
    FParams.FieldList.clear();
}

// --- invoice and reminder ------------------------------------------------------------------

QStringList TdmBerichte::OptionLines(const QString &Name)
{
    // A multi-line option, read into a list; without an options module the list is empty.
    QStringList Lines;
    if (FOptions)
        FOptions->ReadOption(Lines, Name);
    return Lines;
}

QString TdmBerichte::Beschriftung(const QString &Text) const
{
    // Returns the caption SetParams stored for this text, or the text itself when none is stored
    // or the stored one is empty.
    const QString Uebersetzt = FProject.parameter(Text);
    return Uebersetzt.isEmpty() ? Text : Uebersetzt;
}

// For example level 2 of invoice "R-17" gives "Mahnung 2 R-17", and a cancellation gives
// "Stornorechnung R-17". An empty number leaves only the type.
QString TdmBerichte::Dokumentname() const
{
    const QString Nummer = FRechnung->Rechnungsnummer.trimmed();
    QString Art;
    if (FParams.Report == TReport::rMahnung)
        Art = QStringLiteral("Mahnung %1").arg(FParams.Mahnstufe);
    else
        Art = FRechnung->Storno ? QStringLiteral("Stornorechnung") : QStringLiteral("Rechnung");
    return Nummer.isEmpty() ? Art : Art + QLatin1Char(' ') + Nummer;
}

// Builds the sentence for one level's fee in the singular and for several in the plural, naming
// the fees and then the total owed, RestbetragCent. The currency defaults to "EUR". Without an
// options module it is empty and the trim drops the trailing blank.
QString TdmBerichte::Gebuehrensatz() const
{
    // The reminder fees are named only when there are any: the sentence, or nothing.
    if (FParams.Report != TReport::rMahnung || FRechnung->MahngebuehrCent <= 0)
        return QString();
    const QString Waehrung =
        FOptions ? FOptions->Option(QStringLiteral("Waehrung"), QStringLiteral("EUR")).toString().trimmed() : QString();
    const auto Geld = [&Waehrung](qint64 Cent) {
        return QStringLiteral("%1 %2").arg(ReportFormat::money(Cent::ToAmount(Cent)), Waehrung).trimmed();
    };
    return (FRechnung->MahngebuehrStufen > 1 ? QStringLiteral("Hinzu kommen Mahngebühren von %1")
                                             : QStringLiteral("Hinzu kommt eine Mahngebühr von %1"))
               .arg(Geld(FRechnung->MahngebuehrCent))
           + QStringLiteral("; zu zahlen sind damit %1.").arg(Geld(FRechnung->RestbetragCent));
}

// Changes only the field whose ident equals resource text 35, filling it with the date of the
// current reminder level. A level outside 1 to 3 leaves the merged value alone.
void TdmBerichte::FieldCallback(QString &Value, const QString &Ident) const
{
    if (Ident != LoadResourceText(35))
        return;
    const int Stufe = FParams.Mahnstufe;
    if (Stufe >= 1 && Stufe <= 3)
        Value = ReportFormat::date(FRechnung->Mahndaten[Stufe - 1]);
}

// While the invoice counts as tax-free the lines are returned unchanged, so the tax note prints
// only then. Otherwise every placeholder whose resource ident is "Steuerhinweis" is cut out.
QStringList TdmBerichte::OhneSteuerhinweis(const QStringList &Lines) const
{
    if (FRechnung->Umsatzsteuerfrei)
        return Lines;
    // The placeholder may be translated; it is known by its resource ident.
    static const QRegularExpression Platzhalter(QStringLiteral("<([^<>]*)>"));
    QStringList Result;
    for (const QString &Line : Lines) {
        QString Rest = Line;
        for (qsizetype From = 0;;) {
            const QRegularExpressionMatch Match = Platzhalter.match(Rest, From);
            if (!Match.hasMatch())
                break;
            // After a removal From stays put, because the text after the match has moved to the
            // match's start.
            if (FDaten.ResourceIdent(Match.captured(1)) == QLatin1String("Steuerhinweis"))
                Rest.remove(Match.capturedStart(), Match.capturedLength());
            else
                From = Match.capturedEnd();
        }
        // A line that held nothing but the note goes with it, not as an empty line.
        if (Rest != Line && Rest.trimmed().isEmpty())
            continue;
        // Only changed lines are trimmed, so "Text <note>" becomes "Text", while untouched lines
        // keep their spacing.
        Result << (Rest != Line ? Rest.trimmed() : Rest);
    }
    return Result;
}

// Each line merged over the practice's other options, the patient and the
// invoice; the merged lines joined with line breaks.
QString TdmBerichte::MergeLines(const QStringList &Lines, bool WithOptions)
{
    // The shared Patient and Rechnung queries are closed and then rebound to the loaded invoice,
    // so the merge opens them with the new parameters.
    TADOQuery *Sonstiges = FDaten.Query(QStringLiteral("Sonstiges"));
    TADOQuery *Patient = FDaten.Query(QStringLiteral("Patient"));
    TADOQuery *Rechnung = FDaten.Query(QStringLiteral("Rechnung"));
    Patient->Close();
    Patient->ParamByName("PatientenID").SetValue(FRechnung->PatientenID);
    Rechnung->Close();
    Rechnung->ParamByName("RechnungsID").SetValue(FRechnung->RechnungsID);
    std::vector<TDataSet *> DataSets;
    std::vector<int> Modes;
    // Letter texts merge over the options, the patient and the invoice; address lines merge over
    // the patient alone.
    if (WithOptions) {
        DataSets = {Sonstiges, Patient, Rechnung};
        Modes = {0, 1, 1};
    } else {
        DataSets = {Patient};
        Modes = {1};
    }
    QStringList Merged;
    const auto Callback = [this](QString &Value, const QString &Ident) { FieldCallback(Value, Ident); };
    // Without a Briefanrede the letter greets neutrally instead of opening
    // with a lone comma. The greeting goes in after the merge, as a value
    // does: a name is never read as a placeholder.
    const QChar Gruss(0xE000);
    // Marks where the greeting goes, as Gruss does above, until after the merge.
    const QChar Gebuehr(0xE001);
    // Computed once for all lines: the fee sentence, or empty.
    const QString Satz = Gebuehrensatz();
    static const QRegularExpression Platzhalter(QStringLiteral("<([^<>]*)>"));
    // The tax note is removed only from letter texts, never from address lines.
    for (const QString &Vorlage : WithOptions ? OhneSteuerhinweis(Lines) : Lines) {
        QString Line = Vorlage;
        // The fee sentence likewise; with no fee it goes with the blank before it.
        if (WithOptions) {
            // The fee placeholder becomes the marker. With no sentence, the marker goes together
            // with one whitespace character before it, so "Bitte zahlen Sie. <fee>" keeps no
            // trailing blank.
            Line.replace(QStringLiteral("<Mahngebühren>"), Gebuehr);
            if (Satz.isEmpty())
                Line.replace(QRegularExpression(QStringLiteral("\\s?\uE001")), QString());
        }
        // The greeting placeholder is found by its translated name's ident or by its literal name.
        // It is replaced by the marker, and the search resumes one character past it.
        if (WithOptions && FRechnung->OhneBriefanrede) {
            for (qsizetype From = 0;;) {
                const QRegularExpressionMatch Match = Platzhalter.match(Line, From);
                if (!Match.hasMatch())
                    break;
                if (FDaten.ResourceIdent(Match.captured(1)) == QLatin1String("Briefanrede")
                    || Match.captured(1) == QLatin1String("Briefanrede")) {
                    Line.replace(Match.capturedStart(), Match.capturedLength(), Gruss);
                    From = Match.capturedStart() + 1;
                } else {
                    From = Match.capturedEnd();
                }
            }
        }
        QString Result = Line;
        FDaten.MergeFields(DataSets, Modes, Line, Callback, Result);
        // The markers become text only after the merge, so angle brackets in a name or in the fee
        // sentence are never read as placeholders.
        Result.replace(Gruss, FRechnung->Anrede);
        Result.replace(Gebuehr, Satz);
        // An address line whose fields are all empty is left out.
        if (!WithOptions && Result.trimmed().isEmpty())
            continue;
        Merged << Result;
    }
    // The queries are closed again, so the next call rebinds closed queries.
    Sonstiges->Close();
    Patient->Close();
    Rechnung->Close();
    return Merged.join(QLatin1Char('\n'));
}

bool TdmBerichte::LoadInvoice(int RechnungsID)
{
    TRechnungsdaten &R = *FRechnung;
    // The invoice data is reset first, so a failed load leaves nothing of an earlier invoice.
    R = TRechnungsdaten();
    auto Query = OpenQuery(FDaten.ADOCKeloDaten(), S(RechnungSql), {{QStringLiteral("RechnungsID"), RechnungsID}});
    if (Query->IsEmpty())
        return false;
    R.RechnungsID = RechnungsID;
    R.PatientenID = Value(*Query, "PatientenID").toInt();
    R.Mahndaten[0] = DateTime(*Query, "DatumErsteMahnung").date();
    R.Mahndaten[1] = DateTime(*Query, "DatumZweiteMahnung").date();
    R.Mahndaten[2] = DateTime(*Query, "DatumDritteMahnung").date();
    auto &V = R.Values;
    V.insert(QStringLiteral("RechnungsID"), QString::number(RechnungsID));
    V.insert(QStringLiteral("Rechnungsnummer"), Text(*Query, "Rechnungsnummer"));
    R.Rechnungsnummer = Text(*Query, "Rechnungsnummer");
    const QDate Rechnungsdatum = DateTime(*Query, "Rechnungsdatum").date();
    // The archive year is the invoice date's year, or this year when the date is missing.
    R.Jahr = Rechnungsdatum.isValid() ? Rechnungsdatum.year() : KeloDateTime::Today().year();
    for (const char *Name : {"Rechnungsdatum", "DatumErsteMahnung", "DatumZweiteMahnung", "DatumDritteMahnung"})
        V.insert(S(Name), ReportFormat::date(DateTime(*Query, Name).date()));
    // The positions, grouped per cost type and summed in cents.
    const std::vector<TRechnungsposition> Positionen = RechnungspositionenLesen(FDaten, RechnungsID);
    // Any position with a VAT that is set and non-zero marks the whole invoice as not tax-free.
    for (const TRechnungsposition &P : Positionen)
        if (!P.MwSt.isNull() && P.MwSt.toDouble() != 0.0)
            R.Umsatzsteuerfrei = false;
    R.Gruppen = Rechnungsgruppen(Positionen);
    // The totals are the printed subtotals added up, by the one money rule;
    // only an invoice without positions prints the sums stored with it.
    qint64 Betrag = Cent::FromAmount(Value(*Query, "Betrag").toDouble());
    qint64 MwSt = Cent::FromAmount(Value(*Query, "MwSt").toDouble());
    if (!Positionen.empty()) {
        const TRechnungssumme Summe = Rechnungssumme(R.Gruppen);
        Betrag = Summe.NettoCent;
        MwSt = Summe.MwStCent;
    }
    const qint64 Anzahlung = Cent::FromAmount(Value(*Query, "Anzahlung").toDouble());
    V.insert(QStringLiteral("Betrag"), ReportFormat::money(Cent::ToAmount(Betrag)));
    V.insert(QStringLiteral("MwSt"), ReportFormat::money(Cent::ToAmount(MwSt)));
    V.insert(QStringLiteral("Gesamtbetrag"), ReportFormat::money(Cent::ToAmount(Betrag + MwSt)));
    V.insert(QStringLiteral("Anzahlung"), ReportFormat::money(Cent::ToAmount(Anzahlung)));
    // In cents: 10000 net + 1900 VAT − 5000 deposit gives 6900 owed.
    V.insert(QStringLiteral("Restbetrag"), ReportFormat::money(Cent::ToAmount(Betrag + MwSt - Anzahlung)));
    R.RestbetragCent = Betrag + MwSt - Anzahlung;
    V.insert(QStringLiteral("Patientenname"),
             Joined({Text(*Query, "Vorname"), Text(*Query, "Zweitname"), Text(*Query, "Nachname")}, QStringLiteral(" ")));
    V.insert(QStringLiteral("Geburtsdatum"), ReportFormat::date(DateTime(*Query, "Geburtsdatum").date()));
    V.insert(QStringLiteral("Diagnosen"), Text(*Query, "KrankenkasseNotizen"));
    // A Briefanrede of only blanks counts as missing, so MergeLines greets with Anrede instead.
    R.OhneBriefanrede = Text(*Query, "Briefanrede").trimmed().isEmpty();
    const QString Name = Joined({Text(*Query, "Vorname"), Text(*Query, "Nachname")}, QStringLiteral(" "));
    // Gives "Guten Tag" followed by first name and surname, or just "Guten Tag" when both are
    // empty.
    R.Anrede = Name.isEmpty() ? QStringLiteral("Guten Tag") : QStringLiteral("Guten Tag %1").arg(Name);

    // A cancellation names the invoice it cancels and asks for nothing: its
    // negative total is what the patient is no longer charged.
    const Rechnungsbuchung::TStornostand Stand = Rechnungsbuchung::Stornostand(FDaten.ADOCKeloDaten(), RechnungsID);
    R.Storno = Stand.Storno();
    QString Bezug;
    // A cancellation owes nothing: the rest is set to 0, and ExecuteMahnung likewise sets its fees
    // to 0.
    if (R.Storno) {
        Bezug = QStringLiteral("zu Rechnung %1").arg(Stand.StornoZu.trimmed());
        if (Stand.StornoZuDatum.isValid())
            Bezug += QStringLiteral(" vom %1").arg(Stand.StornoZuDatum.toString(QStringLiteral("dd.MM.yyyy")));
        R.RestbetragCent = 0;
    }
    V.insert(QStringLiteral("Titel"), Beschriftung(R.Storno ? QStringLiteral("Stornorechnung") : QStringLiteral("Rechnung")));
    V.insert(QStringLiteral("Bezug"), Bezug);
    V.insert(QStringLiteral("Storno"), R.Storno ? QStringLiteral("1") : QString());
    // Label and value pairs of the invoice header, with labels translated through the captions.
    R.Angaben = {{Beschriftung(QStringLiteral("Rechnungs-Nr.")), R.Rechnungsnummer},
                 {Beschriftung(QStringLiteral("Datum")), V.value(QStringLiteral("Rechnungsdatum"))},
                 {Beschriftung(QStringLiteral("Patient")), V.value(QStringLiteral("Patientenname"))},
                 {Beschriftung(QStringLiteral("Geburtsdatum")), V.value(QStringLiteral("Geburtsdatum"))},
                 {Beschriftung(QStringLiteral("Diagnose(n)")), V.value(QStringLiteral("Diagnosen"))}};

    // One cost-type map per group, in group order.
    for (const TRechnungsgruppe &Gruppe : R.Gruppen) {
        QHash<QString, QVariant> Kostenart;
        auto K = OpenQuery(FDaten.ADOCKeloLng(), S(KostenartenSql),
                           {{QStringLiteral("KostenartengliederungsID"), Gruppe.KostenartengliederungsID}});
        if (!K->IsEmpty())
            for (const char *Name : {"Kategorie", "Datum", "Verweisbezeichner", "Beschreibungsbezeichner",
                                     "Faktorbezeichner", "Einheiten", "MwSt"})
                Kostenart.insert(S(Name), Value(*K, Name));
        R.Kostenarten.push_back(Kostenart);
    }

    // The opening text names the cancelled invoice by cutting the "zu Rechnung " prefix from
    // Bezug.
    if (R.Storno) {
        // The practice's invoice texts ask for a transfer; a cancellation
        // must not. Its texts are fixed, greeting and closing as the practice
        // writes them.
        V.insert(QStringLiteral("Eroeffnungssatz"),
                 MergeLines({QStringLiteral("<Briefanrede>,")}, true) + QLatin1Char('\n')
                     + QStringLiteral("hiermit storniere ich meine Rechnung %1 in voller Höhe. Storniert werden die "
                                      "folgenden Positionen:")
                           .arg(Bezug.mid(QStringLiteral("zu Rechnung ").size())));
        // The closing states that nothing is owed, then the practice's greeting formula merged as
        // a letter line.
        V.insert(QStringLiteral("Abschlusssatz"),
                 QStringLiteral("Diese Stornorechnung hebt die genannte Rechnung auf. Es ist kein Betrag zu zahlen.")
                     + QStringLiteral("\n\n") + MergeLines({QStringLiteral("<Grußformel>")}, true));
    } else {
        // The practice's own opening and closing texts, both merged as letter lines.
        V.insert(QStringLiteral("Eroeffnungssatz"), MergeLines(OptionLines(QStringLiteral("Eroeffnungssatz")), true));
        V.insert(QStringLiteral("Abschlusssatz"), MergeLines(OptionLines(QStringLiteral("Abschlusssatz")), true));
    }
    QString Format;
    // The language database's address format is used when the column exists and is not blank;
    // otherwise the standard format applies.
    auto System = OpenQuery(FDaten.ADOCKeloLng(), QStringLiteral("SELECT EboSysDB.* FROM EboSysDB"));
    if (!System->IsEmpty() && System->FindField(QStringLiteral("Adressformat")))
        Format = Text(*System, "Adressformat");
    if (Format.trimmed().isEmpty())
        Format = S(StandardAdressformat);
    // Split on any line ending. Address lines whose fields all stay empty are dropped by
    // MergeLines.
    V.insert(QStringLiteral("Anschrift"), MergeLines(Format.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))), false));
    return true;
}

void TdmBerichte::ExecuteRechnung(int RechnungsID)
{
    if (!Select(TReport::rRechnung))
        return;
    if (!LoadInvoice(RechnungsID))
        return;
    // Titled only after loading, since the name needs the invoice number and the cancellation
    // flag.
    FProject.setDocumentTitle(Dokumentname());
    Run();
    *FRechnung = TRechnungsdaten();
}

void TdmBerichte::ExecuteMahnung(int RechnungsID, int Stufe)
{
    if (!Select(TReport::rMahnung))
        return;
    // The level must be set before LoadInvoice, because its merges call FieldCallback, which reads
    // FParams.Mahnstufe.
    FParams.Mahnstufe = Stufe;
    if (!LoadInvoice(RechnungsID))
        return;
    TRechnungsdaten &R = *FRechnung;
    // The fees of the levels sent so far are owed with the invoice: the
    // letter names them, and the payment code asks for them.
    const TMahngebuehren Gebuehren = Mahngebuehren(FOptions);
    const std::array<QDate, 3> Mahnungen{R.Mahndaten[0], R.Mahndaten[1], R.Mahndaten[2]};
    // A cancellation carries no reminder fees.
    R.MahngebuehrCent = R.Storno ? 0 : Gebuehren.BisStufe(Mahnungen, Stufe);
    // Counts the levels up to Stufe that have a date and a positive fee. A count above 1 gives the
    // plural fee sentence.
    for (int S = 1; S <= Stufe && S <= 3; ++S)
        if (Mahnungen[size_t(S - 1)].isValid() && Gebuehren.Stufe(S) > 0)
            ++R.MahngebuehrStufen;
    // The fees raise the amount owed. The "Restbetrag" text LoadInvoice stored stays without them,
    // and the fee sentence names the total.
    R.RestbetragCent += R.MahngebuehrCent;
    const QString Titel = FDaten.ResourceText(QStringLiteral("%1. Mahnung").arg(Stufe));
    // Uses the translated title for the level, or the literal "n. Mahnung" when no translation
    // exists.
    R.Values.insert(QStringLiteral("Titel"), Titel.isEmpty() ? QStringLiteral("%1. Mahnung").arg(Stufe) : Titel);
    // The reminder is dated by its own level's date; the invoice keeps its own.
    const QDate Mahndatum = Stufe >= 1 && Stufe <= 3 && R.Mahndaten[Stufe - 1].isValid() ? R.Mahndaten[Stufe - 1]
                                                                                        : KeloDateTime::Today();
    R.Angaben = {{Beschriftung(QStringLiteral("Rechnungs-Nr.")), R.Rechnungsnummer},
                 {Beschriftung(QStringLiteral("Rechnungsdatum")), R.Values.value(QStringLiteral("Rechnungsdatum"))},
                 {Beschriftung(QStringLiteral("Datum")), ReportFormat::date(Mahndatum)},
                 {Beschriftung(QStringLiteral("Patient")), R.Values.value(QStringLiteral("Patientenname"))},
                 {Beschriftung(QStringLiteral("Geburtsdatum")), R.Values.value(QStringLiteral("Geburtsdatum"))},
                 {Beschriftung(QStringLiteral("Diagnose(n)")), R.Values.value(QStringLiteral("Diagnosen"))}};
    FProject.setDocumentTitle(Dokumentname());
    FProject.setParameter(QStringLiteral("Mahnung"), FDaten.ResourceText(QStringLiteral("%1. Mahnung").arg(Stufe)));
    // Merged only now, so Gebuehrensatz sees the fees; during LoadInvoice they were still 0.
    FRechnung->Values.insert(QStringLiteral("Mahnungstext"),
                             MergeLines(OptionLines(QStringLiteral("Mahnung%1").arg(Stufe)), true));
    Run();
    *FRechnung = TRechnungsdaten();
}

// --- catalogs and pictures -----------------------------------------------------------------

namespace {

// The nodes get the image a catalog tree gives them: a grouping node the
// tree's base image, an item the base image + 1 + its image column (the
// images below the base are the overlays).
TBerichtKatalog LoadKatalog(TADODatenModule &Daten, const char *Struktur, const char *Texte, const char *IDField,
                            const char *TextField, const char *ItemField, int IndexBase)
{
    // Builds the catalog from a text query and a structure query of the data module.
    TBerichtKatalog Katalog;
    TADOQuery *Angaben = Daten.Query(S(Texte));
    QHash<int, QString> TextByID;
    // Texts are keyed by the first column of the text query.
    if (Angaben && Daten.ADOCKeloLng().Connected()) {
        Angaben->Open();
        for (Angaben->First(); !Angaben->Eof(); Angaben->Next())
            TextByID.insert(Angaben->Fields(0)->AsInteger(), Angaben->FieldByName(S(TextField))->AsString());
        Angaben->Close();
    }
    TADOQuery *Query = Daten.Query(S(Struktur));
    // Without the structure query or the data connection the catalog is empty, and SymptomKatalog
    // and PunktKatalog then keep that empty one.
    if (!Query || !Daten.ADOCKeloDaten().Connected())
        return Katalog;
    Query->Open();
    for (Query->First(); !Query->Eof(); Query->Next()) {
        TBerichtKnoten Node;
        Node.ID = Query->FieldByName(S(IDField))->AsInteger();
        Node.ParentID = Query->FieldByName(QStringLiteral("ParentID"))->AsInteger();
        Node.Text = TextByID.value(Node.ID);
        const bool Item = Query->FieldByName(S(ItemField))->AsBoolean();
        // The symptoms' image column is the flag "Westlich", stored as the
        // truth value -1: it counts 1, as in the catalog trees.
        const int Spalte = Query->FieldByName(QStringLiteral("ImageIndex"))->AsInteger();
        // For example, with base 14 an item with column value 2 gets 17, one with −1 gets 16, and
        // a grouping node gets 14.
        Node.ImageIndex = Item ? IndexBase + 1 + (Spalte < 0 ? 1 : Spalte) : IndexBase;
        Node.Gruppenbild = IndexBase;
        // A null Bedeutung becomes −1, which NodeImage reads as no overlay.
        Node.Bedeutung = Query->FieldByName(QStringLiteral("Bedeutung"))->IsNull()
                             ? -1
                             : Query->FieldByName(QStringLiteral("Bedeutung"))->AsInteger();
        Katalog.Add(Node);
    }
    Query->Close();
    return Katalog;
}

} // namespace

const TBerichtKatalog &TdmBerichte::SymptomKatalog()
{
    // Loaded on first use and kept for the module's life, including an empty result.
    if (!FSymptomKatalog)
        FSymptomKatalog = LoadKatalog(FDaten, "Symptomgliederung", "Symptomangaben", "SymptomgliederungsID", "Text", "Symptom",
                                      14);
    return *FSymptomKatalog;
}

const TBerichtKatalog &TdmBerichte::PunktKatalog()
{
    // Loaded on first use and kept for the module's life, including an empty result.
    if (!FPunktKatalog)
        FPunktKatalog = LoadKatalog(FDaten, "Akupunkturpunktliste", "Akupunkturpunktangaben", "PunktID", "Kodierung", "Punkt", 9);
    return *FPunktKatalog;
}

QImage TdmBerichte::NodeImage(const TBerichtKnoten *Node, bool Chosen) const
{
    // A missing node gives a blank image.
    if (!Node)
        return BlankImage();
    // An ancestor printed to hold its items shows as a path node of the tree.
    const int Index = Chosen ? Node->ImageIndex : Node->Gruppenbild;
    // Bedeutung 1 gives overlay 1 and 2 gives 3, while 0 gives −1, no overlay, as do unchosen
    // nodes.
    const int Overlay = Chosen && Node->Bedeutung >= 0 ? 2 * Node->Bedeutung - 1 : -1;
    if (FKnotenbild)
        return FKnotenbild(Index, Overlay);
    QImage Image = BlankImage();
    const TBilderModule *Bilder = TBilderModule::Instance();
    // With no image module, a negative index or an index past the list, the image stays blank.
    if (!Bilder || Index < 0)
        return Image;
    const TPngImageList &List = Bilder->Images(TImageFamily::View, dn16x16);
    if (Index >= List.Count())
        return Image;
    QPainter Painter(&Image);
    const QIcon Icon = Overlay >= 0 ? List.IconWithOverlay(Index, Overlay) : QIcon(List.Pixmap(Index));
    Painter.drawPixmap(0, 1, Icon.pixmap(16, 16));
    return Image;
}

QStringList TdmBerichte::RangierteDiagnosen(const std::vector<int> &SymptomIDs) const
{
    QStringList Zeilen;
    // There is no ranking without symptoms or without a data file name.
    if (SymptomIDs.empty() || FDaten.ADOCKeloDaten().FileName().isEmpty())
        return Zeilen;
    try {
        // The same ranking the diagnosis list of the findings window shows, in its default order.
        TRankingDatabase Katalog(FDaten.ADOCKeloDaten().FileName(), FDaten.ADOCKeloLng().FileName());
        const QList<int> IDs(SymptomIDs.begin(), SymptomIDs.end());
        for (const TRankedDiagnosis &Zeile : Katalog.Rank(IDs, soHaeufigkeit)) {
            // At most GedruckteDiagnosen lines, in ranked order.
            if (Zeilen.size() >= GedruckteDiagnosen)
                break;
            // A frequency of 3 for text T gives "3x T".
            Zeilen << QStringLiteral("%1x %2").arg(Zeile.Haeufigkeit).arg(Zeile.Text);
        }
    } catch (const std::exception &) {
        // A sheet without its diagnoses is still the record of the interview.
    }
    return Zeilen;
}

QImage TdmBerichte::StatusImage(int Status) const
{
    // A status below 1 gives a blank image.
    if (Status < 1)
        return BlankImage();
    if (FStatusbild)
        return FStatusbild(Status);
    QImage Image = BlankImage();
    const TBilderModule *Bilder = TBilderModule::Instance();
    if (!Bilder)
        return Image;
    const TPngImageList &List = Bilder->ViewStateImages();
    // The status indexes the view state images directly, and one past the list stays blank.
    if (Status >= List.Count())
        return Image;
    QPainter Painter(&Image);
    List.Draw(Painter, 0, 1, Status);
    return Image;
}
