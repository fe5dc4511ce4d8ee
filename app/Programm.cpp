#include "app/Programm.h"

#include "acupuncture/Akupunkturtafeln.h"
#include "acupuncture/Punktinformationen.h"
#include "acupuncture/PunktrechercheFenster.h"
#include "appointments/ICalendarDialog.h"
#include "appointments/Termine.h"
#include "appointments/Terminplanung.h"
#include "billing/Abrechnungen.h"
#include "billing/Kostenarten.h"
#include "billing/Mahnlauf.h"
#include "billing/Rechnungen.h"
#include "billing/RechnungsExport.h"
#include "billing/Rechnungswesen.h"
#include "clinical/Befundinformationen.h"
#include "clinical/Berichte.h"
#include "clinical/Patienten.h"
#include "clinical/PatientenDlg.h"
#include "clinical/Patientendaten.h"
#include "clinical/Symptomverlauf.h"
#include "clinical/TCMDiagnostik.h"
#include "clinical/Therapieinformationen.h"
#include "core/ADODaten.h"
#include "core/KeloOptions.h"
#include "core/PatientImageFacts.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/KeloCursors.h"
#include "framework/KeloDruckauftraege.h"
#include "framework/KeloMenues.h"
#include "framework/KeloTCMControls.h"
#include "framework/Navigator.h"
#include "knowledge/Gliederung.h"
#include "knowledge/Hilfe.h"
#include "knowledge/Katalog.h"
#include "knowledge/TCMInformationen.h"
#include "knowledge/Theorie.h"
#include "knowledge/Tutorial.h"
#include "shell/Anwendung.h"
#include "shell/Datensicherungsdialog.h"
#include "shell/Optionen.h"
#include "shell/Praxiseinrichtung.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

namespace {

// The page of the help outline ("Hilfegliederung") that F1 opens in each
// window; windows that name their page themselves (the knowledge and chart
// windows, the options, the catalog window, the search dialog, the
// appointment assistant, the symptom history, the patient chooser) are not
// listed.
void RegisterHelpContexts()
{
    const struct
    {
        const QMetaObject *Klasse;
        int Seite;
    } Seiten[] = {
        {&TfmAnwendung::staticMetaObject, 4},
        {&TfmNavigator::staticMetaObject, 5},
        {&TfmDatensicherung::staticMetaObject, 9},
        {&TfmPatientenvorlage::staticMetaObject, 10},
        {&TfmPatientendaten::staticMetaObject, 11},
        {&TfmBefundinformationen::staticMetaObject, 13},
        {&TfmTCMDiagnostik::staticMetaObject, 14},
        {&TfmTherapieinformationen::staticMetaObject, 15},
        {&TfmTerminplanung::staticMetaObject, 20},
        {&TfmTermine::staticMetaObject, 20},
        {&TfmKalenderExportDlg::staticMetaObject, 20},
        {&TfmRechnungswesen::staticMetaObject, 30},
        {&TfmKostenarten::staticMetaObject, 31},
        {&TfmAbrechnungen::staticMetaObject, 32},
        {&TfmRechnungen::staticMetaObject, 33},
        {&TfmRechnungsExport::staticMetaObject, 33},
        {&TfmMahnlauf::staticMetaObject, 34},
        {&TfmGliederung::staticMetaObject, 42},
        {&TfmPunktrecherche::staticMetaObject, 51},
    };
    for (const auto &Seite : Seiten)
        TfmAnwendung::RegisterHelpContext(Seite.Klasse, Seite.Seite);
}

void RegisterModules(TfmAnwendung &mainWindow, TfmKatalog &katalog)
{
    RegisterHelpContexts();
    katalog.OnHelp = [&mainWindow](int Context) { mainWindow.ShowContextHelp(Context); };
    mainWindow.SetCatalogLoaders([&katalog] { katalog.LoadCatalogs(); }, [&katalog] { katalog.StopCatalogs(); });
    TSprachPhase catalogTexts;
    catalogTexts.Before = [&katalog] { katalog.StopCatalogs(); };
    catalogTexts.Count = [] { return CatalogStateCount; };
    catalogTexts.Step = [&katalog](int K) { katalog.RefreshCatalogTexts(K); };
    catalogTexts.After = [&katalog] { katalog.RestartInterruptedCatalogs(); };
    mainWindow.AddLanguagePhase(std::move(catalogTexts));
    // The symptom history shows the symptoms by the catalog's nodes.
    TfmSymptomverlauf::SetSymptomkatalog(&katalog.GetKatalog(TCatalogState::csSymptome));
    // The patient window waits for the three catalogs (the main window enables
    // it when they are loaded).
    mainWindow.RegisterModule(TModul::Patienten, &TfmPatienten::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmPatienten;
        Main.mdiArea()->addSubWindow(Window)->show();
        return Window;
    });
    // The free diagnosis opens from every symptom tree and from the view menu.
    TfmTCMDiagnostik::Register();
    // The point trees open the point information, the TCM trees the point research.
    TfmPunktinformationen::Register();
    TfmPunktrecherche::Register();
    if (QMenu *Ansicht = mainWindow.findChild<QMenu *>(QStringLiteral("mnuAnsicht")))
        TfmTCMDiagnostik::AddMenuItem(*Ansicht, &mainWindow);
    mainWindow.RegisterModule(TModul::Terminkalender, &TfmTerminplanung::staticMetaObject,
                              [](TfmAnwendung &Main) -> QWidget * {
                                  auto *Window = new TfmTerminplanung;
                                  Main.mdiArea()->addSubWindow(Window)->show();
                                  return Window;
                              });
    // The TCM knowledge: the information and outline windows open from every
    // catalog tree, the theory and the help are modules of their own, and F1
    // opens a floating help page at the window's help context.
    TfmTCMInformationen::Register();
    TfmGliederung::Register();
    mainWindow.RegisterModule(TModul::Theorie, &TfmTheorie::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmTheorie;
        Main.mdiArea()->addSubWindow(Window)->show();
        return Window;
    });
    mainWindow.RegisterModule(TModul::Hilfe, &TfmHilfe::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmHilfe;
        Main.mdiArea()->addSubWindow(Window)->show();
        return Window;
    });
    // The tutorial copies the catalogs: the main window enables it once they have loaded.
    mainWindow.RegisterModule(TModul::Tutorial, &TfmTutorial::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmTutorial;
        Main.mdiArea()->addSubWindow(Window)->show();
        return Window;
    });
    mainWindow.SetHelpPageFactory([](QWidget *Owner) -> QWidget * { return new TfmKeloHilfe(Owner); });
    // The accounting window: the entry point of billing, opened from the
    // menu, the patient trees, the calendar's billing command and the navigator.
    mainWindow.RegisterModule(TModul::Rechnungswesen, &TfmRechnungswesen::staticMetaObject,
                              [](TfmAnwendung &Main) -> QWidget * {
                                  auto *Window = new TfmRechnungswesen;
                                  Main.mdiArea()->addSubWindow(Window)->show();
                                  return Window;
                              });
    TfmPatienten::SetModulKlassen(&TfmTerminplanung::staticMetaObject, &TfmRechnungswesen::staticMetaObject);
    TfmTermine::SetRechnungswesenKlasse(&TfmRechnungswesen::staticMetaObject);
    TfmPatientenDlg::SetHilfe([&mainWindow](int Context) { return mainWindow.ShowContextHelp(Context); });
    // A symptom row of the history opens the free diagnosis for that symptom.
    TfmSymptomverlauf::SetTCMDiagnostikOeffnen(
        [](QWidget *Owner, QTreeWidgetItem *Node, const QString &Context) {
            TTCMDiagnostikData Data{Node, Context};
            OpenCatalogWindow(Owner, MK_TCMDIAGNOSTIKDATA, RecordParam(&Data));
        });
    // The acupuncture windows print through the report module.
    Druckauftraege().Akupunkturtafel = [](const QImage &Tafel, const QString &Patient) {
        if (TdmBerichte *Berichte = dmBerichte())
            Berichte->ExecuteAkupunkturtafel(Tafel, Patient);
    };
    Druckauftraege().Recherche = [](const TRechercheGitter &Gitter, const std::vector<TRechercheKnoten> &Ergebnis) {
        if (TdmBerichte *Berichte = dmBerichte())
            Berichte->ExecuteRecherche(Gitter, Ergebnis);
    };
    // The TCM and point trees' "&Akupunkturtafeln" open the chart window.
    TfmAkupunkturtafeln::Register();
    // The billing items of both patient pages: interviews on the diagnosis page, treatments on the therapy page.
    TfmPatienten::SetAbrechnungenFabrik([](TfmPatienten *Owner, THostPageControl *Host, QWidget *Panel, int Seite) {
        return static_cast<TDockForm *>(new TfmAbrechnungen(Owner, Host, Panel, Seite == 1 ? MK_BEFRAGUNG : MK_BEHANDLUNG));
    });
    // "Abrechnungsziffern" from the tool button and the menu.
    mainWindow.RegisterCostTypes(&TfmKostenarten::staticMetaObject, [](QWidget *Parent) {
        TfmKostenarten Dialog(Parent);
        Dialog.OnHelp = [Parent](int Context) {
            if (auto *Main = qobject_cast<TfmAnwendung *>(Parent))
                Main->ShowContextHelp(Context);
        };
        int KostenartID = 0;
        Dialog.ShowModal(KostenartID, 0);
    });
    // "Extras › Optionen": the page window stores every change at once; the
    // main window reconnects or resizes by the two flags.
    mainWindow.RegisterOptions(&TfmOptionenDlg::staticMetaObject, [](QWidget *Parent) {
        TfmOptionenDlg Dialog(Parent);
        Dialog.OnHelp = [Parent](int Context) {
            if (auto *Main = qobject_cast<TfmAnwendung *>(Parent))
                Main->ShowContextHelp(Context);
        };
        Dialog.ShowModal();
        Dialog.close();
        return TOptionenErgebnis{Dialog.ConnectionChanged(), Dialog.ComponentSizeChanged()};
    });
    // "Extras › Praxis einrichten …", shown by itself at the first start of a new practice.
    // Opened without a loop of its own (window-modal): the start goes on
    // behind it, and a demo practice is written once it has closed.
    mainWindow.RegisterPraxiseinrichtung([&mainWindow](QWidget *Parent, bool ErsterStart) {
        TdmKeloOptions *Optionen = dmKeloOptions();
        if (!Optionen)
            return;
        auto *Assistent = new TfmPraxiseinrichtung(*Optionen, ErsterStart, Parent);
        Assistent->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(Assistent, &QDialog::accepted, &mainWindow, [&mainWindow, Assistent] {
            const bool Demo = Assistent->DemoGewaehlt();
            const std::optional<QString> Passwort = Assistent->ZugangsPasswort();
            const QString Inhaber = Assistent->Angaben().Praxisinhaber;
            QTimer::singleShot(0, &mainWindow, [&mainWindow, Demo, Passwort, Inhaber] {
                mainWindow.NachPraxiseinrichtung(Demo, Inhaber, Passwort);
            });
        });
        Assistent->open();
    });
    // The start page floats above the main window or docks at a side, where
    // it was docked last.
    mainWindow.RegisterModule(TModul::Navigator, &TfmNavigator::staticMetaObject, [](TfmAnwendung &Main) -> QWidget * {
        auto *Window = new TfmNavigator(&Main);
        Window->show();
        return Window;
    });
}

} // namespace

// Built in this order and torn down in the reverse one (the catalog window
// aside): the windows go before the modules they read from.
struct TProgramm::TTeile
{
    TTeile(const QString &SettingsFile, const QString &DataFolder, bool Connect)
        : Daten(SettingsFile, DataFolder, Connect), Optionen(Daten), PatientImageFacts(&Daten.ADOCKeloDaten())
    {
    }

    TADODatenModule Daten;
    TdmKeloOptions Optionen;
    TDatabasePatientImageFacts PatientImageFacts;
    std::unique_ptr<TBilderModule> Bilder;
    std::unique_ptr<TdmMenues> Menues;
    std::unique_ptr<TfmAnwendung> Hauptfenster;
    std::unique_ptr<TfmKatalog> Katalog;
};

TProgramm::TProgramm(const QString &SettingsFile, const QString &DataFolder, bool Connect)
    : F(std::make_unique<TTeile>(SettingsFile, DataFolder, Connect))
{
    {
        // The display size is the practice's setting of this settings file.
        TStdRegistry Einstellungen(SettingsFile);
        F->Bilder = std::make_unique<TBilderModule>(&F->PatientImageFacts, Einstellungen);
    }
    // Every edit control of the program gets the edit menu from here on.
    F->Menues = std::make_unique<TdmMenues>();
    // The program's own cursors (help arrow, the appointment grid's modes).
    KeloCursors::RegisterCursors();
    // The main window runs the once-only import, repairs template paths and
    // reads the display settings when the databases are connected.
    F->Hauptfenster = std::make_unique<TfmAnwendung>(F->Daten.Connected());
    // The catalog window lives for the whole run; the main window starts its
    // loaders when first shown and stops them around a reconnection. A
    // language switch stops them too, reloads what was cut short and gives
    // the loaded catalogs the new texts.
    F->Katalog = std::make_unique<TfmKatalog>(&F->Daten, F->Hauptfenster.get());
    F->Katalog->setWindowFlag(Qt::Window);
    RegisterModules(*F->Hauptfenster, *F->Katalog);
}

TProgramm::~TProgramm()
{
    // The hooks that reach into this program's windows end with it.
    TfmPatientenDlg::SetHilfe({});
    TfmSymptomverlauf::SetSymptomkatalog(nullptr);
    // The windows borrow the catalogs' nodes and records (a point research
    // keeps the terms of its grid, a diagnosis the symptoms it shows), also
    // while they are freed: they all go with the main window while the
    // catalog window still exists, and the catalog window goes last.
    F->Katalog->setParent(nullptr);
    F->Hauptfenster.reset();
    F->Katalog.reset();
}

TADODatenModule &TProgramm::Daten() { return F->Daten; }
TdmKeloOptions &TProgramm::Optionen() { return F->Optionen; }
TfmAnwendung &TProgramm::Hauptfenster() { return *F->Hauptfenster; }
TfmKatalog &TProgramm::Katalog() { return *F->Katalog; }
