#pragma once

#include "clinical/BerichteArchiv.h"
#include "clinical/Berichtsdaten.h"
#include "report/ReportProject.h"

#include <QDate>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class TADODatenModule;
class TArchivauftrag;
class TADOQuery;
class TdmKeloOptions;

// The report chosen by the last print operation.
enum class TReport { rAkupunkturtafel, rDiagnose, rTherapie, rRecherche, rRechnung, rMahnung };

// The layout name of each report, in the order of TReport.
QString ReportLayoutName(TReport Report);

// What a print operation prepared for the connections of its report. Only
// the part of the report in FParams.Report is meaningful.
struct TParams
{
    TReport Report = TReport::rAkupunkturtafel;

    // rAkupunkturtafel: the chart as the chart window rendered it (layers,
    // lines and labels already drawn).
    QImage Picture;
    QString Patient;
    QDate Druckdatum;  // the day printed on the chart and in its file name

    // rDiagnose
    int BefragungsID = 0;
    std::vector<TBerichtEintrag> SymptomList;
    // The ranked TCM diagnoses of the chosen symptoms as the diagnosis list
    // shows them ("3x Leber-Qi-Stagnation"), the first five.
    QStringList Diagnosen;
    int SymptomCounter = 0;
    int SymptomColMax = 0;  // rows of the list
    int SymptomSplit = 0;   // first entry of column 2

    // rTherapie
    int BehandlungsID = 0;
    std::vector<TBerichtEintrag> PunktList;
    int PunktCounter = 0;
    int PunktColMax = 0;
    int PunktSplit = 0;

    // rRecherche
    TRechercheGitter StringGrid;
    std::vector<TRechercheKnoten> TreeView;
    int TreeNode = 0;       // index into TreeView
    QStringList FieldList;  // point fields to print
    int FieldCounter = 0;

    // rRechnung
    int PosCounter = 0;

    // rMahnung
    int Mahnstufe = 0;
};

// Prints the six documents of the program: the acupuncture chart, the
// interview sheet ("Diagnose"), the therapy sheet ("Therapie"), the point
// research ("Recherche"), the invoice ("Rechnung") and the reminder
// ("Mahnung"). Created once at start after the data and options modules.
//
//   TdmBerichte berichte(daten, dmKeloOptions());
//   berichte.SetParams();               // after start and each language switch
//   berichte.ExecuteRechnung(42);       // output dialog: preview, printer, PDF
//
// The report project lives inside the program; every list the layouts print
// comes from a connection fed in code. All outside values reach SQL as bound
// parameters. Money is computed in whole cents (Berichtsdaten.h) and printed
// through the one money formatter of the program.
class TdmBerichte : public QObject
{
    Q_OBJECT
public:
    TdmBerichte(TADODatenModule &Daten, TdmKeloOptions *Options, QObject *parent = nullptr);
    ~TdmBerichte() override;

    // Loads the report captions of the current language.
    void SetParams();

    // Patient: whose points the chart shows ("Meier, Anna"), empty for a chart of the library.
    void ExecuteAkupunkturtafel(const QImage &Picture, const QString &Patient = QString());
    void ExecuteDiagnose(int BefragungsID);
    void ExecuteTherapie(int BehandlungsID);
    // The research grid and the result tree in tree order (depth first).
    void ExecuteRecherche(const TRechercheGitter &StringGrid, const std::vector<TRechercheKnoten> &AkupunkturTree);
    void ExecuteRechnung(int RechnungsID);
    void ExecuteMahnung(int RechnungsID, int Stufe);

    // Where a prepared report goes; by default the engine's output dialog
    // (preview at 100 %, printer with copies, collation and duplex, or a PDF
    // file). Tests and tools render the project themselves. True when the
    // report was sent somewhere.
    using TAusgabe = std::function<bool(const TReportProject &Project)>;
    void SetAusgabe(TAusgabe Ausgabe) { FAusgabe = std::move(Ausgabe); }
    void SetParentWidget(QWidget *Parent) { FParentWidget = Parent; }

    // Runs a print operation and returns the laid-out document instead of
    // showing the output dialog; nothing when the operation printed nothing.
    std::optional<TReportDocument> Render(const std::function<void(TdmBerichte &)> &Operation);

    // Every invoice and reminder that was sent somewhere is also kept as
    // PDF/A-1b in <folder>/Rechnungen/<year>/<number>[-Mahnung<n>].pdf, by
    // default in "Archiv" beside the data folder (KeloPaths::archiveFolder),
    // once the database has committed its print mark (BerichteArchiv.h):
    // a print opens its own transaction for the mark, or, inside a caller's
    // transaction, leaves the copy to the caller's TArchivauftrag. The same
    // invoice or reminder filed again replaces its file: one file each.
    void SetArchivordner(const QString &Folder) { FArchivordner = Folder; }
    QString Archivordner() const { return FArchivordner; }
    // The archive file of the last print ("" when none): where it is, or
    // where it goes once the caller's transaction is committed.
    QString LetzteArchivdatei() const { return FLetzteArchivdatei; }
    // Files the document in the archive at once, replacing an earlier filing
    // of it; returns the file. Throws EReportError.
    static QString Archivieren(const TReportDocument &Document, const QString &Folder, const QString &Rechnungsnummer,
                               int Jahr, int Mahnstufe);

    TReportProject &Project() { return FProject; }
    const TParams &Params() const { return FParams; }

    // The catalogs the interview and therapy sheets print from; read from the
    // databases on first use unless set.
    void SetSymptomKatalog(const TBerichtKatalog &Katalog);
    void SetPunktKatalog(const TBerichtKatalog &Katalog);

    // The 16 × 16 picture of a catalog node (image with overlay) and of a
    // treatment status; by default the program's image module, blank without.
    using TKnotenbild = std::function<QImage(int ImageIndex, int Overlay)>;
    using TStatusbild = std::function<QImage(int Status)>;
    void SetBilder(TKnotenbild Knotenbild, TStatusbild Statusbild);

    // How many ranked diagnoses the interview sheet prints.
    static constexpr int GedruckteDiagnosen = 5;
    // The title of a sheet's document and so the proposed name of its PDF:
    // "Diagnose Nachname Vorname dd.MM.yyyy".
    static QString Dokumenttitel(const QString &Art, const QString &Nachname, const QString &Vorname, const QDate &Datum);

    // The names of the connections the layouts read, for tests.
    static QStringList ConnectionNames();

private:
    friend class TArchivauftrag;
    bool Select(TReport Report);
    void Run();
    // Notes in the access log that a patient's document went out.
    void ZugriffVermerken();
    void BuildProject();
    void AddConnections();
    const TBerichtKatalog &SymptomKatalog();
    const TBerichtKatalog &PunktKatalog();
    QImage NodeImage(const TBerichtKnoten *Node, bool Chosen) const;
    QStringList RangierteDiagnosen(const std::vector<int> &SymptomIDs) const;
    QImage StatusImage(int Status) const;
    bool LoadInvoice(int RechnungsID);
    QString MergeLines(const QStringList &Lines, bool WithOptions);
    // A caption of the layouts in the current language (its report
    // parameter), the German text when the language has none.
    QString Beschriftung(const QString &Text) const;
    // The file name a PDF of the current invoice document is offered under.
    QString Dokumentname() const;
    QStringList OptionLines(const QString &Name);
    // Lines without the placeholder of the tax exemption note while the invoice charges VAT.
    QStringList OhneSteuerhinweis(const QStringList &Lines) const;
    void FieldCallback(QString &Value, const QString &Ident) const;
    // The sentence of the reminder fees owed, "" without any.
    QString Gebuehrensatz() const;
    bool LoadTermin(const QString &Sql, const QString &Param, int ID, bool Diagnose);

    TADODatenModule &FDaten;
    TdmKeloOptions *FOptions;
    TReportProject FProject;
    TParams FParams;
    TAusgabe FAusgabe;
    QWidget *FParentWidget = nullptr;
    QString FArchivordner;
    QString FLetzteArchivdatei;
    TArchivauftrag *FArchivauftrag = nullptr;
    std::optional<TBerichtKatalog> FSymptomKatalog;
    std::optional<TBerichtKatalog> FPunktKatalog;
    TKnotenbild FKnotenbild;
    TStatusbild FStatusbild;

    // The rows the connections hand out, prepared by the print operations.
    struct TTermin
    {
        QHash<QString, QString> Values;  // RvQCBefragung / RvQCBehandlung
    };
    struct TRechnungsdaten
    {
        QHash<QString, QString> Values;  // RvCCRechnung and RvCCMahnung
        int RechnungsID = 0;
        int PatientenID = 0;
        QString Rechnungsnummer;
        qint64 RestbetragCent = 0;  // what is left to pay: the amount of the payment code
        int Jahr = 0;
        QDate Mahndaten[3];
        std::vector<TRechnungsgruppe> Gruppen;
        std::vector<QHash<QString, QVariant>> Kostenarten;  // per group
        // Only an invoice without any VAT may carry the note on the tax exemption.
        bool Umsatzsteuerfrei = true;
        // A cancellation (Rechnungsbuchung::TStornostand): titled so, it names
        // the invoice it cancels and asks for no payment.
        bool Storno = false;
        // The facts beside the title, one row each (caption, value): a value
        // that needs several lines pushes the rows below it down.
        std::vector<std::pair<QString, QString>> Angaben;
        // The salutation of the letter texts when the patient has no Briefanrede.
        QString Anrede;
        bool OhneBriefanrede = false;
        // Reminder fees owed up to the level printed (billing/rules/Mahngebuehren.h).
        qint64 MahngebuehrCent = 0;
        int MahngebuehrStufen = 0;  // how many levels charge one
    };
    std::unique_ptr<TTermin> FTermin;
    std::unique_ptr<TRechnungsdaten> FRechnung;
    std::vector<std::pair<QString, QString>> FRubriken;  // findings or information rows
    int FRubrikCursor = 0;
    int FDiagnoseCursor = 0;
    int FGroupCursor = 0;
    int FPositionCursor = 0;
    int FRateCursor = 0;
    int FAngabenCursor = 0;
    // Details of the research points by PunktID: field name -> value.
    QHash<int, QHash<QString, QString>> FPunktangaben;
    int FRechercheCursor = 0;
    int FAngabeCursor = 0;
};

// The archive copies of the invoices and reminders a caller prints inside a
// transaction of its own (the reminder run): they wait under their temporary
// names until the caller has committed, then take their names all together;
// a rollback, an error or a cancel leaves none of them.
//
//   Connection.BeginTrans();
//   TArchivauftrag Archiv(Berichte);
//   … Berichte.Render(…) for each reminder, the reminder dates …
//   Connection.CommitTrans();
//   const QStringList Dateien = Archiv.Ablegen();
//
// Destroyed without Ablegen (an exception, a return on the way), it removes
// its copies: nothing unsent ever takes a name in the archive.
class TArchivauftrag
{
public:
    explicit TArchivauftrag(TdmBerichte &Berichte);
    ~TArchivauftrag();
    TArchivauftrag(const TArchivauftrag &) = delete;
    TArchivauftrag &operator=(const TArchivauftrag &) = delete;

    // After the commit: every copy takes its name. The files filed; a copy
    // that cannot be filed now stays under its temporary name for the next
    // start, and Fehler says so.
    QStringList Ablegen(QStringList *Fehler = nullptr);
    // After a rollback: every copy goes.
    void Verwerfen();
    int Anzahl() const { return int(FEntwuerfe.size()); }

private:
    friend class TdmBerichte;
    TdmBerichte &FBerichte;
    TArchivauftrag *FVorher;
    std::vector<Berichtsarchiv::TEntwurf> FEntwuerfe;
};

// Once at program start, when the practice's databases are connected and
// before anything can be printed: files what a print or a reminder run ended
// by force (a crash, a killed process, a power cut) had sent, and removes
// what it had not (Berichtsarchiv::Aufraeumen on the data module's archive).
// Reports what it could not sort out in a warning.
Berichtsarchiv::TAufraeumen ArchivAufraeumen(TADODatenModule &Daten);

// The report module of the running program, made on first use from the
// running data and options modules with the captions of the current language
// (nullptr while no data module runs). It belongs to the data module and goes
// with it, so a new data module gets a new report module.
TdmBerichte *dmBerichte();
