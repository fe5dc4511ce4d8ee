/*
 * Builds the fixed table of windows a monkey run can open: each entry pairs a name and a flag with
 * an opener that takes the run's context and returns the window's frame, or nullptr when it
 * returns none. Module entries go through the main window's OpenModul, and the catalog windows
 * first draw a TCM term or acupuncture point from the practice's databases with the run's
 * generator. Menu-driven dialogs are reached by triggering named actions. The table is built once
 * on first use and searched by name without regard to case.
 */
#include "tools/monkey/MonkeyWindows.h"

#include "app/Programm.h"
#include "clinical/TCMDiagnostik.h"
#include "core/ADODaten.h"
#include "core/ADOQuery.h"
#include "core/Field.h"
#include "core/KeloWindowMessages.h"
#include "framework/KeloForms.h"
#include "framework/KeloTCMControls.h"
#include "knowledge/Katalog.h"
#include "shell/Anwendung.h"
#include "tools/demodata/DemoRandom.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QSet>

namespace {

using TContext = TMonkeyWindow::TContext;

QWidget *Frame(QWidget *Window)
{
    if (!Window)
        return nullptr;
    // A module window shown inside an MDI area is framed by its QMdiSubWindow, so the sub window
    // is returned as the thing to watch; a top-level window is returned as it is.
    if (auto *Sub = qobject_cast<QMdiSubWindow *>(Window->parentWidget()))
        return Sub;
    return Window;
}

QWidget *Module(TContext &C, TModul Modul)
{
    TfmAnwendung &Main = C.Programm.Hauptfenster();
    Main.OpenModul(Modul);
    // When the module has no instance, Frame gets null and returns nullptr.
    return Frame(Main.moduleInstance(Modul));
}

// One of the IDs the query lists, chosen by the run's chance.
int PickID(TADOConnection &Connection, const QString &Sql, TDemoRandom &Random)
{
    // Both queries are read as SQLite; the statements here use only plain SELECTs with one named
    // parameter.
    TADOQuery Query(&Connection);
    Query.SetSQL(Sql, TSqlDialect::SQLite);
    Query.Open();
    std::vector<int> IDs;
    for (; !Query.Eof(); Query.Next())
        IDs.push_back(Query.Fields(0)->AsInteger());
    // An empty result gives ID 0 without touching the generator. With rows, the ORDER BY in every
    // caller's query keeps the list in a fixed order, so the same seed picks the same ID.
    return IDs.empty() ? 0 : Random.pick(IDs);
}

QString TextOf(TADOConnection &Connection, const QString &Sql, int ID)
{
    TADOQuery Query(&Connection);
    Query.SetSQL(Sql, TSqlDialect::SQLite);
    Query.ParamByName("ID").SetValue(ID);
    Query.Open();
    // No matching row, as for ID 0, yields an empty text instead of failing.
    return Query.Eof() ? QString() : Query.Fields(0)->AsString();
}

// A TCM term with acupuncture points (so that research, charts and
// information have something to show) and its name.
int Term(TContext &C, QString &Name)
{
    TADODatenModule &Daten = C.Programm.Daten();
    // Only terms that appear in the term-to-point table are offered; the name then comes from the
    // language database under the same ID.
    const int ID = PickID(Daten.ADOCKeloDaten(),
                          QStringLiteral("SELECT DISTINCT TCMBegriffsID FROM AkupunkturpunktTCMBegriffe ORDER BY 1"), C.Random);
    Name = TextOf(Daten.ADOCKeloLng(),
                  QStringLiteral("SELECT Text FROM TCMBegriffsgliederungsangaben WHERE TCMBegriffsgliederungsID = :ID"), ID);
    return ID;
}

int Point(TContext &C, QString &Code)
{
    TADODatenModule &Daten = C.Programm.Daten();
    // Rows with Punkt equal to 0 are left out of the choice.
    const int ID = PickID(Daten.ADOCKeloDaten(), QStringLiteral("SELECT PunktID FROM Akupunkturpunkte WHERE Punkt <> 0 ORDER BY 1"),
                          C.Random);
    Code = TextOf(Daten.ADOCKeloLng(), QStringLiteral("SELECT Kodierung FROM Akupunkturpunktangaben WHERE PunktID = :ID"), ID);
    return ID;
}

QSet<QWidget *> VisibleWindows()
{
    QSet<QWidget *> Windows;
    for (QWidget *Window : QApplication::topLevelWidgets())
        if (Window->isVisible())
            Windows.insert(Window);
    return Windows;
}

// The window of class ClassName that Show made visible.
QWidget *NewWindow(const char *ClassName, const std::function<void()> &Show)
{
    // Windows already visible before Show are excluded, so an already open window of the class is
    // not found again and nullptr results.
    const QSet<QWidget *> Before = VisibleWindows();
    Show();
    // The first newly visible top-level widget of the requested class wins; set order decides if
    // there are several.
    for (QWidget *Window : VisibleWindows())
        if (!Before.contains(Window) && Window->inherits(ClassName))
            return Window;
    return nullptr;
}

void TriggerAction(QWidget *Window, const char *Name)
{
    // Does nothing when the window is null, has no action of that object name, or the action is
    // disabled.
    if (Window)
        if (auto *Action = Window->findChild<QAction *>(QString::fromLatin1(Name)))
            if (Action->isEnabled())
                Action->trigger();
}

std::vector<TMonkeyWindow> MakeWindows()
{
    auto ModuleWindow = [](const char *Name, TModul Modul) {
        // Modul is captured by value, so each entry keeps its own module after the table is built.
        return TMonkeyWindow{QString::fromUtf8(Name), false, [Modul](TContext &C) { return Module(C, Modul); }};
    };
    auto Main = [](TContext &C) -> TfmAnwendung & { return C.Programm.Hauptfenster(); };
    std::vector<TMonkeyWindow> Windows = {
        ModuleWindow("Patienten", TModul::Patienten),
        ModuleWindow("Terminkalender", TModul::Terminkalender),
        ModuleWindow("Rechnungswesen", TModul::Rechnungswesen),
        {QStringLiteral("Abrechnungsziffern"), true, [Main](TContext &C) -> QWidget * {
             Main(C).ShowCostTypes();
             return nullptr;
         }},
        {QStringLiteral("Optionen"), true, [Main](TContext &C) -> QWidget * {
             Main(C).ShowOptions();
             return nullptr;
         }},
        ModuleWindow("Theorie", TModul::Theorie),
        ModuleWindow("Hilfe", TModul::Hilfe),
        ModuleWindow("Tutorial", TModul::Tutorial),
        ModuleWindow("Navigator", TModul::Navigator),
        // The catalog window as the windows that choose entries show it.
        {QStringLiteral("Katalog"), true, [](TContext &C) -> QWidget * {
             // The catalog state is drawn from the run's generator, so a seed repeats the same
             // state.
             const auto State = static_cast<TCatalogState>(C.Random.between(0, CatalogStateCount - 1));
             C.Programm.Katalog().ShowModal(State, nullptr);
             // After the modal catalog returns, the selection kept for that state is cleared.
             C.Programm.Katalog().ClearSelection(State);
             return nullptr;
         }},
        {QStringLiteral("TCMDiagnostik"), false,
         [Main](TContext &C) -> QWidget * { return TfmTCMDiagnostik::OpenEmpty(&Main(C)); }},
        {QStringLiteral("TCMInformationen"), false, [Main](TContext &C) -> QWidget * {
             TInformationenData Data;
             // Term fills Data.Context with the term's name and returns its ID.
             Data.ID = Term(C, Data.Context);
             return OpenCatalogWindow(&Main(C), MK_INFORMATIONENDATA, RecordParam(&Data));
         }},
        {QStringLiteral("Uebersicht"), false, [Main](TContext &C) -> QWidget * {
             TGliederungData Data;
             // The ID is stored in the context's Parameter vector because Data.Params only points
             // at it; that storage outlives this call, while a local array would not.
             C.Parameter = {Term(C, Data.Context)};
             Data.Params = C.Parameter.data();
             Data.ParamCount = 1;
             Data.Gliederung = TGliederungsTyp::gtTCMDiagnoseSymptome;
             return OpenCatalogWindow(&Main(C), MK_GLIEDERUNGDATA, RecordParam(&Data));
         }},
        {QStringLiteral("Punktrecherche"), false, [Main](TContext &C) -> QWidget * {
             TTCMBegriffData Data;
             Data.ID = Term(C, Data.Context);
             return OpenCatalogWindow(&Main(C), MK_TCMBEGRIFFDATA, RecordParam(&Data));
         }},
        {QStringLiteral("Akupunkturtafeln"), false, [Main](TContext &C) -> QWidget * {
             TAkupunkturtafelData Data;
             // This coin toss consumes a draw before Term or Point does, so it is part of the
             // seed's sequence: heads shows the term's points chart, tails one point's chart.
             if (C.Random.chance(0.5)) {
                 Data.ID = Term(C, Data.Context);
                 Data.Tafel = TAkupunkturtafelTyp::atTCMPunkte;
             } else {
                 Data.ID = Point(C, Data.Context);
                 Data.Tafel = TAkupunkturtafelTyp::atAkupunkturpunkt;
             }
             return OpenCatalogWindow(&Main(C), MK_AKUPUNKTURTAFELDATA, RecordParam(&Data));
         }},
        {QStringLiteral("Punktinformationen"), false, [Main](TContext &C) -> QWidget * {
             TInformationenData Data;
             Data.ID = Point(C, Data.Context);
             return OpenCatalogWindow(&Main(C), CW_PUNKTINFORMATIONEN, MK_INFORMATIONENDATA, RecordParam(&Data));
         }},
        // F1: the floating help page at the help context of a window.
        {QStringLiteral("Hilfeseite"), false, [Main](TContext &C) -> QWidget * {
             // One of a fixed list of help contexts, picked by the generator.
             static const std::vector<int> Contexts = {231, 239, 241, 266, 267, 288};
             const int Context = C.Random.pick(Contexts);
             // The help page is found as the new visible TfmKeloHilfe that ShowContextHelp brings
             // up.
             return NewWindow("TfmKeloHilfe", [&] { Main(C).ShowContextHelp(Context); });
         }},
        // "Bearbeiten › Suchen" of the patient window.
        {QStringLiteral("Suche"), true, [](TContext &C) -> QWidget * {
             // The patient module is opened first so that its instance exists for the cast below.
             Module(C, TModul::Patienten);
             // The search dialog runs only when the module instance is a THostForm.
             if (auto *Host = dynamic_cast<THostForm *>(C.Programm.Hauptfenster().moduleInstance(TModul::Patienten)))
                 Host->RunSearchDialog();
             return nullptr;
         }},
        {QStringLiteral("Datensicherung"), true, [Main](TContext &C) -> QWidget * {
             Main(C).ShowBackup();
             return nullptr;
         }},
        {QStringLiteral("Info"), true, [Main](TContext &C) -> QWidget * {
             // Nothing happens when the main window has no action named actInfo.
             if (QAction *Info = Main(C).action(QStringLiteral("actInfo")))
                 Info->trigger();
             return nullptr;
         }},
        // The two dialogs of the accounting window's evaluation row.
        {QStringLiteral("Mahnlauf"), true, [](TContext &C) -> QWidget * {
             Module(C, TModul::Rechnungswesen);
             // Both accounting dialogs are reached by triggering the module's toolbar action by
             // object name, which TriggerAction skips when missing or disabled.
             TriggerAction(C.Programm.Hauptfenster().moduleInstance(TModul::Rechnungswesen), "tbtnMahnlauf");
             return nullptr;
         }},
        {QStringLiteral("Rechnungsexport"), true, [](TContext &C) -> QWidget * {
             Module(C, TModul::Rechnungswesen);
             TriggerAction(C.Programm.Hauptfenster().moduleInstance(TModul::Rechnungswesen), "tbtnRechnungsExport");
             return nullptr;
         }},
    };
    return Windows;
}

} // namespace

const std::vector<TMonkeyWindow> &MonkeyWindows()
{
    // The static local builds the table once; references and pointers into it stay valid for the
    // rest of the process.
    static const std::vector<TMonkeyWindow> Windows = MakeWindows();
    return Windows;
}

const TMonkeyWindow *FindMonkeyWindow(const QString &Name)
{
    // Returns the first entry whose name matches without regard to case, e.g. "patienten" finds
    // "Patienten"; an unknown name gives nullptr.
    for (const TMonkeyWindow &Window : MonkeyWindows())
        if (Window.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &Window;
    return nullptr;
}
