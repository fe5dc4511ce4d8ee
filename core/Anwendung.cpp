/*
 * Implements the main MDI window: it builds the actions, menus, tool bar and status bar, opens
 * modules registered with a factory, and reacts to host notifications. Each module has an entry in
 * FModule holding its action, class, factory and open instance; OpenModul fills Instance,
 * ModuleClosed clears it, and EnableModule decides whether the action can be chosen. Patienten and
 * Tutorial stay disabled until HN_CATALOGLOADED has reported three catalogs. Tool bar visibility,
 * display size and whether a module was open are read and written with TStdRegistry in the
 * placement settings file. Free functions alongside the class read the display options, repair
 * stale file paths and run the import program once.
 */
#include "core/Anwendung.h"

#include "core/ADODaten.h"
#include "core/ADODatenAbfragen.h"
#include "core/ADOQuery.h"
#include "core/Bilder.h"
#include "core/KeloOptions.h"
#include "core/KeloPaths.h"
#include "framework/KeloMenues.h"
#include "framework/KeloDialogs.h"
#include "framework/KeloMessages.h"
#include "core/StdRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QProgressBar>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Settings section for tool bar visibility, display size ("Komponenten") and screen tips.
const QString TippsSection = QStringLiteral("Voreinstellungen\\Tipps und Darstellung");
const QString PublisherPage = QStringLiteral("https://www.keloprofessional.example/");

// One row of ModulTexte: the action's object name, the caption used in the settings key, the menu
// text with its accelerator, the hint, and the index into the application images.
struct TModulText
{
    const char *Name;
    const char *Caption;
    const char *MenuCaption;
    const char *Hint;
    int Image;
};

// Caption (settings key) and menu entry of each module, in TModul order.
const TModulText ModulTexte[ModulAnzahl] = {
    {"actPatienten", "Patienten", "&Patienten", "Patientenakte öffnen", 6},
    {"actTerminkalender", "Terminplanung", "&Terminkalender", "Terminkalender öffnen", 7},
    {"actRechnungswesen", "Rechnungswesen", "&Rechnungswesen", "Rechnungswesen öffnen", 8},
    {"actTutorial", "TCM-Tutorial", "TCM-T&utorial", "TCM-Tutorial öffnen", 9},
    {"actTheorie", "TCM-Theorie", "TCM-T&heorie", "TCM-Theorie öffnen", 10},
    {"actHilfe", "Kelo-Hilfe", "Kelo-&Hilfe", "Hilfe zu KeloProfessional öffnen", 4},
    {"actNavigator", "Navigator", "&Navigator", "Navigator öffnen", 1},
};

int Scaled(int Size, double Magnification)
{
    // Rounds up: 637 at a magnification of 1.25 is 796.25 and becomes 797.
    return static_cast<int>(std::ceil(Size * Magnification));
}

double Magnification()
{
    // Without an image module the magnification is 1.0, so sizes stay unscaled.
    return BilderModule() ? BilderModule()->Magnification() : 1.0;
}

} // namespace

TAnzeigeEinstellungen &AnzeigeEinstellungen()
{
    static TAnzeigeEinstellungen Einstellungen;
    return Einstellungen;
}

void LeseAnzeigeEinstellungen(TdmKeloOptions &Optionen, TADODatenModule &Daten)
{
    // Writes into the shared settings object, so every reader of AnzeigeEinstellungen sees the new
    // values after this call.
    TAnzeigeEinstellungen &E = AnzeigeEinstellungen();
    const TAnzeigeEinstellungen Standard;
    bool Ok = false;
    // Example: a stored "abc" fails toInt and leaves Ok false, so the default is used. A stored 0
    // parses, but is not positive and also falls back.
    E.Rhythmus = Optionen.Option(QStringLiteral("Rhythmus"), Standard.Rhythmus).toInt(&Ok);
    if (!Ok || E.Rhythmus <= 0)
        E.Rhythmus = Standard.Rhythmus;
    E.Tagesanfang = Optionen.Option(QStringLiteral("Tagesanfang"), Standard.Tagesanfang).toInt(&Ok);
    // Tagesanfang must be an hour from 0 to 23; anything else gives the default.
    if (!Ok || E.Tagesanfang < 0 || E.Tagesanfang > 23)
        E.Tagesanfang = Standard.Tagesanfang;
    E.Waehrung = Optionen.Option(QStringLiteral("Waehrung"), Standard.Waehrung).toString();
    E.Waehrungsformat = Optionen.Option(QStringLiteral("Waehrungsformat"), Standard.Waehrungsformat).toString();
    // An empty currency format falls back to the default, but an empty currency symbol is kept as
    // it is.
    if (E.Waehrungsformat.isEmpty())
        E.Waehrungsformat = Standard.Waehrungsformat;
    Daten.SetCurrencyFormat(E.Waehrungsformat);
}

int RepairFileOptions(TADODatenModule &Daten, TdmKeloOptions &Optionen, const QString &TemplateFolder)
{
    // Looks up the named query "Dateien"; without it nothing is repaired and 0 is returned. If the
    // name occurs more than once, the last one wins.
    const char *Sql = nullptr;
    for (const TNamedQueryText &Query : NamedQueryTexts())
        if (qstrcmp(Query.Name, "Dateien") == 0)
            Sql = Query.Sql;
    if (!Sql)
        return 0;
    QList<QPair<QString, QString>> Repairs;
    {
        // The inner scope ends the query before any SetOption call writes the options.
        TADOQuery Dateien(&Daten.ADOCKeloDaten());
        Dateien.SetSQL(QString::fromUtf8(Sql));
        Dateien.Open();
        for (Dateien.First(); !Dateien.Eof(); Dateien.Next()) {
            const QString Value = Dateien.FieldByName(QStringLiteral("Value"))->AsString();
            // Empty values and paths that still exist are left alone.
            if (Value.isEmpty() || QFileInfo::exists(Value))
                continue;
            // The stored path may come from another system: only its last part counts.
            QString FileName = Value;
            FileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Example: "C:\Vorlagen\Brief.dot" becomes "C:/Vorlagen/Brief.dot" and then
            // "Brief.dot", which is looked up in TemplateFolder.
            FileName = QFileInfo(FileName).fileName();
            const QString Template = QDir(TemplateFolder).filePath(FileName);
            // Replaced only when a file of that name exists in the template folder; otherwise the
            // stale path stays.
            if (!FileName.isEmpty() && QFileInfo(Template).isFile())
                Repairs.append({Dateien.FieldByName(QStringLiteral("Name"))->AsString(), Template});
        }
    }
    int Changed = 0;
    // The count includes only the options for which SetOption returned true.
    for (const auto &[Name, Path] : Repairs)
        if (Optionen.SetOption(Name, Path))
            ++Changed;
    return Changed;
}

QString ImportProgramPath()
{
    return QDir(KeloPaths::programFolder()).filePath(QStringLiteral("KeloImport"));
}

bool RunAutoImport(const QString &ImportProgram, const QString &SettingsFile)
{
    // With no program file nothing runs and the AutoImport flag is not touched.
    if (!QFileInfo(ImportProgram).isFile())
        return false;
    bool Ran = false;
    try {
        TStdRegistry Registry(SettingsFile);
        Registry.OpenKey(QStringLiteral("Software"), true);
        // AutoImport defaults to true, so a settings file with no value runs the import.
        if (Registry.ReadBoolDef(QStringLiteral("AutoImport"), true)) {
            // The program and the settings file as two arguments: the paths
            // may hold blanks, and no shell sees them.
            QProcess Import;
            Import.setProgram(QFileInfo(ImportProgram).absoluteFilePath());
            Import.setArguments({QFileInfo(SettingsFile).absoluteFilePath()});
            Import.start();
            // waitForFinished(-1) waits without a time limit; Ran is true only if the program both
            // started and finished.
            if (Import.waitForStarted())
                Ran = Import.waitForFinished(-1);
        }
        // The flag is cleared whether or not the import ran or succeeded, so later starts do not
        // run it again unless the flag is set anew.
        TStdRegistry After(SettingsFile);
        After.OpenKey(QStringLiteral("Software"), true);
        After.WriteBool(QStringLiteral("AutoImport"), false);
    } catch (const ESettingsWriteError &Error) {
        // A failed settings write is shown to the user, and Ran keeps whatever value it had
        // reached.
        MessageDialog(Error.message(), mtError, mbOK, 0);
    }
    return Ran;
}

TfmAnwendung::TfmAnwendung(bool Connected, QWidget *parent)
    : QMainWindow(parent)
    , FMdiArea(new QMdiArea(this))
    , FConnected(Connected)
{
    setObjectName(QStringLiteral("fmAnwendung"));
    setWindowTitle(applicationTitle());
    FMdiArea->setObjectName(QStringLiteral("mdiArea"));
    FMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(FMdiArea);
    // The order matters: menus and the tool bar look up actions by name, and ApplyConnectionState
    // needs FWindowMenu and the menus that CreateMenus names.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateWindowMenu(); });
    if (BilderModule())
        setWindowIcon(BilderModule()->ApplicationImages().Icon(0));
    SetMessageMainWindow(this);
    // An application-wide filter: eventFilter sees the mouse and key events of every widget, not
    // just this window's.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateEditMenu(); });
    // Applies the connection state once the menus exist; Reconnect calls it again after
    // reconnecting.
    ApplyConnectionState();
    if (FConnected)
        BuildLanguageMenu();
    UpdateWindowMenu();
    resize(1024, 720);
}

TfmAnwendung::~TfmAnwendung()
{
    // Clears the message target only if it still points to this window.
    if (MessageMainWindow() == this)
        SetMessageMainWindow(nullptr);
}

QString TfmAnwendung::applicationTitle()
{
    return QStringLiteral("KeloProfessional 3.1");
}

QString TfmAnwendung::clockText(const QTime &Time)
{
    // The locale's time with seconds, without the time zone the long format adds.
    return QLocale().toString(Time, QStringLiteral("HH:mm:ss"));
}

QString TfmAnwendung::moduleCaption(TModul Modul)
{
    return QString::fromUtf8(ModulTexte[static_cast<int>(Modul)].Caption);
}

QString TfmAnwendung::activeSettingsKey(TModul Modul)
{
    // Example: Terminkalender gives "Eigenschaften\Terminplanung", taken from the Caption column
    // and not from the menu text.
    return QStringLiteral("Eigenschaften\\") + moduleCaption(Modul);
}

QAction *TfmAnwendung::AddAction(const QString &Name, const QString &Caption, const QString &Hint, int ImageIndex)
{
    auto *Action = new QAction(Caption, this);
    Action->setObjectName(Name);
    Action->setToolTip(Hint);
    Action->setStatusTip(Hint);
    // The image index is kept as the property kelo_image so that SetDisplaySize can reload the
    // icon at a new size.
    Action->setProperty("kelo_image", ImageIndex);
    if (ImageIndex >= 0 && BilderModule())
        Action->setIcon(BilderModule()->ApplicationImages().Icon(ImageIndex));
    FActions.append(Action);
    return Action;
}

QAction *TfmAnwendung::action(const QString &Name) const
{
    // A linear search by object name that returns nullptr when nothing matches. Callers here use
    // the result directly, so every name they pass must be one that AddAction created.
    for (QAction *Action : FActions)
        if (Action->objectName() == Name)
            return Action;
    return nullptr;
}

void TfmAnwendung::CreateActions()
{
    // File
    connect(AddAction(QStringLiteral("actSchliessen"), QStringLiteral("&Schließen"),
                      QStringLiteral("Aktives Fenster schließen")),
            &QAction::triggered, this, [this] { FMdiArea->closeActiveSubWindow(); });
    connect(AddAction(QStringLiteral("actBeenden"), QStringLiteral("Beenden"),
                      QStringLiteral("KeloProfessional beenden"), 5),
            &QAction::triggered, this, &QWidget::close);
    // Edit: acts on the focused control. No shortcuts here: the controls
    // handle Ctrl+X/C/V themselves.
    connect(AddAction(QStringLiteral("actAusschneiden"), QStringLiteral("&Ausschneiden"),
                      QStringLiteral("Markierten Text ausschneiden")),
            &QAction::triggered, this, [this] { RunEditCommand("cut"); });
    connect(AddAction(QStringLiteral("actKopieren"), QStringLiteral("&Kopieren"),
                      QStringLiteral("Markierten Text kopieren")),
            &QAction::triggered, this, [this] { RunEditCommand("copy"); });
    connect(AddAction(QStringLiteral("actEinfuegen"), QStringLiteral("&Einfügen"),
                      QStringLiteral("Text aus der Zwischenablage einfügen")),
            &QAction::triggered, this, [this] { RunEditCommand("paste"); });
    connect(AddAction(QStringLiteral("actLoeschen"), QStringLiteral("&Löschen"),
                      QStringLiteral("Markierten Text löschen")),
            &QAction::triggered, this, [this] { RunEditCommand("clear"); });
    // No handler is connected; the action is disabled further down.
    AddAction(QStringLiteral("actSuchen"), QStringLiteral("&Suchen"), QStringLiteral("Volltextsuche"));
    // Modules
    for (int Index = 0; Index < ModulAnzahl; ++Index) {
        const TModulText &Text = ModulTexte[Index];
        QAction *Action = AddAction(QString::fromLatin1(Text.Name), QString::fromUtf8(Text.MenuCaption),
                                    QString::fromUtf8(Text.Hint), Text.Image);
        FModule[Index].Action = Action;
        connect(Action, &QAction::triggered, this, [this, Index] { OpenModul(static_cast<TModul>(Index)); });
    }
    // Extras
    AddAction(QStringLiteral("actKostenarten"), QStringLiteral("Abrechnungs&ziffern"),
              QStringLiteral("Abrechnungsziffern bearbeiten"), 3);
    AddAction(QStringLiteral("actOptionen"), QStringLiteral("&Optionen"),
              QStringLiteral("Einstellungen des Programms bearbeiten"), 2);
    // Window
    connect(AddAction(QStringLiteral("actUeberlappend"), QStringLiteral("Ü&berlappend"),
                      QStringLiteral("Fenster überlappend anordnen")),
            &QAction::triggered, FMdiArea, &QMdiArea::cascadeSubWindows);
    connect(AddAction(QStringLiteral("actNebeneinander"), QStringLiteral("&Nebeneinander"),
                      QStringLiteral("Fenster nebeneinander anordnen")),
            &QAction::triggered, FMdiArea, &QMdiArea::tileSubWindows);
    connect(AddAction(QStringLiteral("actUntereinander"), QStringLiteral("&Untereinander"),
                      QStringLiteral("Fenster untereinander anordnen")),
            &QAction::triggered, FMdiArea, &QMdiArea::tileSubWindows);
    connect(AddAction(QStringLiteral("actSymbole"), QStringLiteral("&Symbole anordnen"),
                      QStringLiteral("Symbole der verkleinerten Fenster anordnen")),
            &QAction::triggered, this, [this] {
                // Minimized windows in a row along the bottom edge; the others stay.
                int X = 0;
                // Example: in a viewport 800 wide, minimized windows 300 wide go to x 0 and 300.
                // The third would end at 900, beyond 800, so it starts again at 0.
                for (QMdiSubWindow *Window : FMdiArea->subWindowList(QMdiArea::CreationOrder)) {
                    if (!Window->isMinimized())
                        continue;
                    const QSize Size = Window->size();
                    if (X > 0 && X + Size.width() > FMdiArea->viewport()->width())
                        X = 0;
                    Window->move(X, FMdiArea->viewport()->height() - Size.height());
                    X += Size.width();
                }
            });
    connect(AddAction(QStringLiteral("actVerkleinern"), QStringLiteral("&Alle verkleinern"),
                      QStringLiteral("Alle Fenster verkleinern")),
            &QAction::triggered, this, [this] {
                const QList<QMdiSubWindow *> Windows = FMdiArea->subWindowList(QMdiArea::CreationOrder);
                // Minimizes in reverse creation order.
                for (auto It = Windows.rbegin(); It != Windows.rend(); ++It)
                    (*It)->showMinimized();
            });
    connect(AddAction(QStringLiteral("actGroesse"), QStringLiteral("&Größe wiederherstellen"),
                      QStringLiteral("Ursprüngliche Größe des aktiven Fensters wiederherstellen")),
            &QAction::triggered, this, &TfmAnwendung::RestoreActiveSize);
    // Display size
    FSizeGroup = new QActionGroup(this);
    const char *SizeNames[] = {"actKlein", "actMittel", "actGross"};
    const char *SizeCaptions[] = {"&Klein", "&Mittel", "&Groß"};
    // Sizes 1 to 3 are stored as "Komponenten"; each action's data holds its number, which the
    // Vergrößerung menu compares with displaySize().
    for (int Size = 1; Size <= 3; ++Size) {
        QAction *Action = AddAction(QString::fromLatin1(SizeNames[Size - 1]), QString::fromUtf8(SizeCaptions[Size - 1]),
                                    QStringLiteral("Anzeigegröße der Symbole und Schaltflächen"));
        Action->setCheckable(true);
        Action->setData(Size);
        FSizeGroup->addAction(Action);
        connect(Action, &QAction::triggered, this, [this, Size] { SetDisplaySize(Size); });
    }
    // Help
    connect(AddAction(QStringLiteral("actInternet"), QStringLiteral("KeloProfessional im &Internet"),
                      QStringLiteral("Internetseite des Herausgebers öffnen")),
            &QAction::triggered, this, [] {
                // The address may be changed in the settings ("Parameter", "Internetseite").
                TStdRegistry Registry(PlacementSettingsFile());
                // Used when the key is missing or has no value.
                QString Address = PublisherPage;
                if (Registry.OpenKey(QStringLiteral("Parameter"), false))
                    Address = Registry.ReadStringDef(QStringLiteral("Internetseite"), PublisherPage);
                QDesktopServices::openUrl(QUrl(Address));
            });
    connect(AddAction(QStringLiteral("actInfo"), QStringLiteral("Inf&o"),
                      QStringLiteral("Informationen über KeloProfessional"), 15),
            &QAction::triggered, this, [this] {
                QMessageBox::about(this, QStringLiteral("Info"),
                                   applicationTitle() + QStringLiteral("\nProgramm für die Praxis der "
                                                                       "Traditionellen Chinesischen Medizin"));
            });
    // Modules and dialogs that have not joined the program yet stay visible
    // but cannot be chosen.
    for (const char *Name : {"actSuchen", "actKostenarten", "actOptionen"})
        action(QString::fromLatin1(Name))->setEnabled(false);
    // Every module starts disabled; EnableModule, called from ApplyConnectionState and
    // RegisterModule, decides later which can be chosen.
    for (TModulEintrag &Eintrag : FModule)
        Eintrag.Action->setEnabled(false);
}

void TfmAnwendung::CreateMenus()
{
    QMenuBar *Bar = menuBar();
    // An empty name in the list stands for a separator.
    auto AddAll = [this](QMenu *Menu, std::initializer_list<const char *> Names) {
        for (const char *Name : Names) {
            if (!*Name)
                Menu->addSeparator();
            else
                Menu->addAction(action(QString::fromLatin1(Name)));
        }
    };
    QMenu *Datei = Bar->addMenu(QStringLiteral("&Datei"));
    Datei->setObjectName(QStringLiteral("mnuDatei"));
    AddAll(Datei, {"actSchliessen", "", "actBeenden"});
    QMenu *Bearbeiten = Bar->addMenu(QStringLiteral("&Bearbeiten"));
    Bearbeiten->setObjectName(QStringLiteral("mnuBearbeiten"));
    AddAll(Bearbeiten, {"actAusschneiden", "actKopieren", "actEinfuegen", "actLoeschen", "", "actSuchen"});
    QMenu *Ansicht = Bar->addMenu(QStringLiteral("&Ansicht"));
    Ansicht->setObjectName(QStringLiteral("mnuAnsicht"));
    AddAll(Ansicht, {"actPatienten", "actTerminkalender", "actRechnungswesen", "", "actTutorial", "actTheorie",
                     "", "actNavigator"});
    Ansicht->addSeparator();
    QMenu *Vergroesserung = Ansicht->addMenu(QStringLiteral("&Vergrößerung"));
    Vergroesserung->setObjectName(QStringLiteral("mnuVergroesserung"));
    if (BilderModule())
        Vergroesserung->setIcon(BilderModule()->ApplicationImages().Icon(12));
    AddAll(Vergroesserung, {"actKlein", "actMittel", "actGross"});
    // The drop-down shows the stored size each time it opens.
    connect(Vergroesserung, &QMenu::aboutToShow, this, [this] {
        for (QAction *Action : FSizeGroup->actions())
            Action->setChecked(Action->data().toInt() == displaySize());
    });
    QMenu *Extras = Bar->addMenu(QStringLiteral("E&xtras"));
    Extras->setObjectName(QStringLiteral("mnuExtras"));
    AddAll(Extras, {"actKostenarten", "", "actOptionen"});
    // Left empty here; BuildLanguageMenu fills it once the databases are connected.
    FLanguageMenu = Extras->addMenu(QStringLiteral("&Sprache bestimmen"));
    FLanguageMenu->setObjectName(QStringLiteral("mnuSprache"));
    FLanguageGroup = new QActionGroup(this);
    FWindowMenu = Bar->addMenu(QStringLiteral("&Fenster"));
    FWindowMenu->setObjectName(QStringLiteral("mnuFenster"));
    AddAll(FWindowMenu, {"actUeberlappend", "actNebeneinander", "actUntereinander", "actSymbole",
                         "actVerkleinern", "", "actGroesse"});
    QMenu *Hilfe = Bar->addMenu(QStringLiteral("&Hilfe"));
    Hilfe->setObjectName(QStringLiteral("mnuHilfe"));
    AddAll(Hilfe, {"actHilfe", "actInternet", "", "actInfo"});
}

void TfmAnwendung::CreateToolBar()
{
    FToolBar = addToolBar(QStringLiteral("Symbolleiste"));
    FToolBar->setObjectName(QStringLiteral("tlbAnwendung"));
    for (const char *Name : {"actBeenden", "", "actPatienten", "actTerminkalender", "actRechnungswesen",
                             "actTutorial", "actTheorie", "", "actKostenarten", "actOptionen", "", "actNavigator",
                             "actHilfe"}) {
        if (!*Name)
            FToolBar->addSeparator();
        else
            FToolBar->addAction(action(QString::fromLatin1(Name)));
    }
    ApplyToolBarSize();
    TStdRegistry Registry(PlacementSettingsFile());
    // Without the section the tool bar keeps its default visibility.
    if (Registry.OpenKey(TippsSection, false))
        FToolBar->setVisible(Registry.ReadBoolDef(QStringLiteral("Symbolleiste"), true));
}

void TfmAnwendung::ApplyToolBarSize()
{
    if (BilderModule())
        FToolBar->setIconSize(BilderModule()->ApplicationImages().IconSize());
}

int TfmAnwendung::displaySize() const
{
    TStdRegistry Registry(PlacementSettingsFile());
    if (!Registry.OpenKey(TippsSection, false))
        return 1;
    // Returns 1 when the section is missing, and clamps stored values, so a stored 5 reads as 3
    // and a stored 0 as 1.
    return std::clamp(Registry.ReadIntegerDef(QStringLiteral("Komponenten"), 1), 1, 3);
}

void TfmAnwendung::SetDisplaySize(int Value, bool Store)
{
    Value = std::clamp(Value, 1, 3);
    // With Store false the size changes for this session only and nothing is written.
    if (Store) {
        try {
            TStdRegistry Registry(PlacementSettingsFile());
            Registry.OpenKey(TippsSection, true);
            Registry.WriteInteger(QStringLiteral("Komponenten"), Value);
        } catch (const ESettingsWriteError &) {
            // The size still changes for this session.
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    if (BilderModule()) {
        // The sizes 1 to 3 become TDimension 0 to 2.
        BilderModule()->SetDimension(static_cast<TDimension>(Value - 1));
        for (QAction *Action : FActions)
            if (!Action->icon().isNull()) {
                const int Index = Action->property("kelo_image").toInt();
                Action->setIcon(BilderModule()->ApplicationImages().Icon(Index));
            }
    }
    ApplyToolBarSize();
    const QList<QWidget *> Windows = QApplication::allWidgets();
    // Every other widget that is a TMessageHandler is sent NC_DISPLAYCHANGED with SendMessage;
    // updates stay off until all have been notified.
    for (QWidget *Window : Windows)
        if (Window != this && dynamic_cast<TMessageHandler *>(Window))
            SendMessage(Window, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
    setUpdatesEnabled(true);
    update();
    QApplication::restoreOverrideCursor();
}

void TfmAnwendung::CreateStatusBar()
{
    FClock = new QLabel(this);
    FClock->setObjectName(QStringLiteral("lblUhrzeit"));
    FHint = new QLabel(this);
    FHint->setObjectName(QStringLiteral("lblHinweis"));
    statusBar()->addWidget(FClock);
    statusBar()->addWidget(FHint, 1);
    FClockTimer = new QTimer(this);
    connect(FClockTimer, &QTimer::timeout, this, &TfmAnwendung::UpdateClock);
    FClockTimer->start(1000);
    // Called once directly so that the clock shows before the first one-second tick.
    UpdateClock();
}

void TfmAnwendung::UpdateClock()
{
    FClock->setText(clockText(QTime::currentTime()));
}

bool TfmAnwendung::event(QEvent *Event)
{
    if (Event->type() == QEvent::StatusTip) {
        // Tips go into the hint label. The status bar's default handling shows a message that
        // hides normally added widgets, and with them the clock.
        FHint->setText(static_cast<QStatusTipEvent *>(Event)->tip());
        return true;
    }
    return QMainWindow::event(Event);
}

void TfmAnwendung::UpdateEditMenu()
{
    bool Modified = false, CanModify = false;
    QString SelText;
    QWidget *Focus = QApplication::focusWidget();
    // CanEdit fills Modified, SelText and CanModify. Without a connection or a focused editable
    // control, every edit action is disabled.
    const bool IsEdit = FConnected && Focus && TdmMenues::CanEdit(Focus, Modified, SelText, CanModify);
    const bool Selected = IsEdit && !SelText.isEmpty();
    const bool ClipboardText = QApplication::clipboard() && !QApplication::clipboard()->text().isEmpty();
    action(QStringLiteral("actAusschneiden"))->setEnabled(Selected && CanModify);
    action(QStringLiteral("actLoeschen"))->setEnabled(Selected && CanModify);
    action(QStringLiteral("actKopieren"))->setEnabled(Selected);
    // Pasting needs an editable control that may be changed and text on the clipboard; no
    // selection is needed.
    action(QStringLiteral("actEinfuegen"))->setEnabled(IsEdit && CanModify && ClipboardText);
}

void TfmAnwendung::RunEditCommand(const char *Command)
{
    QWidget *Focus = QApplication::focusWidget();
    QWidget *Control = Focus ? TdmMenues::EditControl(Focus) : nullptr;
    // A combo box passes the commands to its line edit; a combo box that is not editable has none,
    // and then nothing happens.
    if (auto *Combo = qobject_cast<QComboBox *>(Control))
        Control = Combo->lineEdit();
    if (!Control)
        return;
    // There is no "clear" slot, so the selection is removed according to the widget's type. cut,
    // copy and paste are called by name as slots of the line and text edits.
    if (qstrcmp(Command, "clear") == 0) {
        if (auto *Line = qobject_cast<QLineEdit *>(Control))
            Line->del();
        else if (auto *Text = qobject_cast<QTextEdit *>(Control))
            Text->textCursor().removeSelectedText();
        else if (auto *Plain = qobject_cast<QPlainTextEdit *>(Control))
            Plain->textCursor().removeSelectedText();
    } else {
        QMetaObject::invokeMethod(Control, Command);
    }
    // Recomputed after the command, since it changes the selection or the clipboard.
    UpdateEditMenu();
}

bool TfmAnwendung::eventFilter(QObject *Watched, QEvent *Event)
{
    // A left click can change the selection, so the edit menu is recomputed on every press and
    // release.
    if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonRelease)
        if (static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
            UpdateEditMenu();
    // F5 enters today into a date field once data edits exist; until then it
    // and F6 to F8 only beep, so that no window acts on them by accident.
    if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()
        && static_cast<QWidget *>(Watched)->window() != nullptr) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key == Qt::Key_F5 || Key == Qt::Key_F6 || Key == Qt::Key_F7 || Key == Qt::Key_F8) {
            QApplication::beep();
            // Returning true consumes the key, so no widget receives F5 to F8.
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TfmAnwendung::ApplyConnectionState()
{
    // Without databases only the options stay reachable, so that the user
    // can correct the paths.
    const bool On = FConnected;
    // Comes first because it checks FConnected itself and disables the edit actions when there is
    // no connection.
    UpdateEditMenu();
    FWindowMenu->setEnabled(On);
    menuBar()->findChild<QMenu *>(QStringLiteral("mnuBearbeiten"))->setEnabled(On);
    // Found by the object names CreateMenus gave these menus; the options in the Extras menu stay
    // reachable.
    menuBar()->findChild<QMenu *>(QStringLiteral("mnuHilfe"))->setEnabled(On);
    for (int Index = 0; Index < ModulAnzahl; ++Index)
        EnableModule(Index);
}

void TfmAnwendung::BuildLanguageMenu()
{
    FLanguageMenu->clear();
    // Emptied first so that rebuilding after Reconnect does not add the entries twice.
    for (QAction *Action : FLanguageGroup->actions())
        FLanguageGroup->removeAction(Action);
    TADODatenModule *Daten = ADODatenModule();
    // Without a data module the menu stays empty.
    if (!Daten)
        return;
    const int Current = Daten->Language();
    Daten->LanguageIndex().ForEach([&](const TVarAVLNode *Node) {
        const int ID = static_cast<int>(Node->Key().Int64());
        const auto *Data = static_cast<const TKeloDBData *>(Node->Data());
        QAction *Action = FLanguageMenu->addAction(Data->LanguageName);
        Action->setCheckable(true);
        // Example: with Current 1031, both the entry 1031 and the entry 7 are checked, because 7
        // has no bits in 0xFC00 and 1031 & 1023 is 7.
        Action->setData(ID);
        // A primary language stands for all its sub-languages.
        Action->setChecked(ID == Current || ((ID & 0xFC00) == 0 && ID == (Current & 1023)));
        FLanguageGroup->addAction(Action);
        connect(Action, &QAction::triggered, this, [this, ID] { SwitchLanguage(ID); });
    });
}

bool TfmAnwendung::SwitchLanguage(int LanguageID)
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int Before = Daten->Language();
    Daten->SetLanguage(LanguageID);
    // SetLanguage may leave the language unchanged; only a real change reloads the resources and
    // retranslates.
    const bool Changed = Daten->Language() != Before;
    if (Changed) {
        Daten->LoadResources();
        Retranslate();
    }
    // The radio items show the language actually in use.
    for (QAction *Action : FLanguageGroup->actions()) {
        const int ID = Action->data().toInt();
        // The same rule as in BuildLanguageMenu, applied to the language now in use, whether or
        // not the switch succeeded.
        Action->setChecked(ID == Daten->Language() || ((ID & 0xFC00) == 0 && ID == (Daten->Language() & 1023)));
    }
    QApplication::restoreOverrideCursor();
    return Changed;
}

void TfmAnwendung::Retranslate()
{
    TADODatenModule *Daten = ADODatenModule();
    // While it runs, the status bar is hidden and a tool bar at the bottom carries the progress
    // bar; both are swapped back at the end.
    statusBar()->hide();
    auto *Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("pnlLaden"));
    auto *Layout = new QHBoxLayout(Panel);
    Layout->setContentsMargins(4, 2, 4, 2);
    Layout->addWidget(new QLabel(LoadResourceText(45) + QLatin1Char(':'), Panel));
    auto *Bar = new QProgressBar(Panel);
    Bar->setRange(0, 99);
    Layout->addWidget(Bar, 1);
    auto *Holder = new QToolBar(this);
    Holder->setMovable(false);
    Holder->addWidget(Panel);
    addToolBar(Qt::BottomToolBarArea, Holder);
    auto RunPhase = [&](const QList<QObject *> &Steps, const std::function<void(QObject *)> &Step) {
        Bar->setValue(0);
        const int N = static_cast<int>(Steps.size());
        for (int K = 1; K <= N; ++K) {
            Step(Steps[K - 1]);
            // Example: with N = 3 the bar reaches 33, 66 and 99 after the steps, moving up by one
            // until it meets the rounded share. With no steps the bar stays at 0.
            while (std::lround(K * 99.0 / N) > Bar->value())
                Bar->setValue(Bar->value() + 1);
            // Events are processed after each step so that the bar repaints during the long run.
            QApplication::processEvents();
        }
    };
    QList<QObject *> Components;
    for (QObject *Child : QApplication::instance()->children())
        Components.append(Child);
    for (QWidget *Window : QApplication::topLevelWidgets())
        Components.append(Window);
    // First pass: resources are applied to each child of the application object and to each
    // top-level window.
    RunPhase(Components, [Daten](QObject *Component) {
        if (Daten)
            Daten->SetComponents(Component);
    });
    QList<QObject *> Forms;
    for (QWidget *Widget : QApplication::allWidgets())
        if (dynamic_cast<TKeloForm *>(Widget))
            Forms.append(Widget);
    // Second pass: every TKeloForm refreshes its data in the new language.
    RunPhase(Forms, [](QObject *Form) { dynamic_cast<TKeloForm *>(Form)->RefreshData(); });
    removeToolBar(Holder);
    Holder->deleteLater();
    statusBar()->show();
}

void TfmAnwendung::RegisterModule(TModul Modul, const QMetaObject *ModuleClass, TModulFactory Factory)
{
    TModulEintrag &Eintrag = FModule[static_cast<int>(Modul)];
    Eintrag.ModuleClass = ModuleClass;
    Eintrag.Factory = std::move(Factory);
    // Patients and the tutorial wait for the catalogs.
    EnableModule(static_cast<int>(Modul));
}

void TfmAnwendung::EnableModule(int Index)
{
    TModulEintrag &Eintrag = FModule[Index];
    // Patienten and Tutorial are never enabled here; only WindowMessage enables them once all
    // catalogs are loaded.
    const bool WaitsForCatalogs = Index == static_cast<int>(TModul::Patienten)
                                  || Index == static_cast<int>(TModul::Tutorial);
    // Choosable only when connected, registered with a factory, not open already and not waiting
    // for the catalogs.
    Eintrag.Action->setEnabled(FConnected && Eintrag.Factory && !Eintrag.Instance && !WaitsForCatalogs);
}

bool TfmAnwendung::IsActive(TModul Modul) const
{
    TStdRegistry Registry(PlacementSettingsFile());
    // "Aktiv" is what WriteActive stored when the module's window closed; false when the key is
    // missing.
    return Registry.OpenKey(activeSettingsKey(Modul), false) && Registry.ReadBoolDef(QStringLiteral("Aktiv"), false);
}

void TfmAnwendung::OpenActiveModules()
{
    if (!FConnected)
        return;
    // Patienten and Tutorial are missing from this list; they open from WindowMessage once the
    // catalogs are loaded.
    for (TModul Modul : {TModul::Terminkalender, TModul::Rechnungswesen, TModul::Theorie, TModul::Hilfe,
                         TModul::Navigator}) {
        const TModulEintrag &Eintrag = FModule[static_cast<int>(Modul)];
        if (Eintrag.Factory && !Eintrag.Instance && IsActive(Modul))
            OpenModul(Modul);
    }
}

void TfmAnwendung::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // Runs only on the first show, so restoring a minimized main window does not reopen modules.
    if (!FShown) {
        FShown = true;
        OpenActiveModules();
    }
}

void TfmAnwendung::Reconnect(const std::function<bool()> &ConnectDBs)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // While FReopen is true, ModuleClosed stores Aktiv as true for each window closed here, so
    // OpenActiveModules reopens them after the reconnect.
    FReopen = true;
    const QList<QMdiSubWindow *> Windows = FMdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto It = Windows.rbegin(); It != Windows.rend(); ++It) {
        QWidget *Content = (*It)->widget();
        const int Index = ModuleOf(Content);
        (*It)->close();
        // A window that did not report its closing is marked here.
        if (Index >= 0 && FModule[Index].Instance)
            ModuleClosed(Content);
    }
    FReopen = false;
    // The catalogs of the new connection must report again before Patienten and Tutorial are
    // enabled.
    FCatalogBits = 0;
    // Lets the pending events of the closed windows run before the databases are reconnected.
    QApplication::processEvents();
    FConnected = ConnectDBs();
    ApplyConnectionState();
    if (FConnected)
        BuildLanguageMenu();
    OpenActiveModules();
    UpdateWindowMenu();
    QApplication::restoreOverrideCursor();
}

void TfmAnwendung::OpenModul(TModul Modul)
{
    TModulEintrag &Eintrag = FModule[static_cast<int>(Modul)];
    if (!Eintrag.Factory || Eintrag.Instance)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The tool bar and the action are disabled while the factory runs, so the same module cannot
    // be started a second time meanwhile.
    FToolBar->setEnabled(false);
    Eintrag.Action->setEnabled(false);
    try {
        Eintrag.Instance = Eintrag.Factory(*this);
    } catch (...) {
        Eintrag.Action->setEnabled(true);
        FToolBar->setEnabled(true);
        QApplication::restoreOverrideCursor();
        // Cursor and controls are restored before the exception goes on to the caller.
        throw;
    }
    if (!Eintrag.Instance)
        Eintrag.Action->setEnabled(true);
    FToolBar->setEnabled(true);
    QApplication::restoreOverrideCursor();
    UpdateWindowMenu();
}

int TfmAnwendung::ModuleOf(const QWidget *Window) const
{
    // A null Window never matches, so an empty entry's null Instance is never mistaken for it.
    for (int Index = 0; Index < ModulAnzahl; ++Index)
        if (Window && FModule[Index].Instance == Window)
            return Index;
    return -1;
}

int TfmAnwendung::ModuleOfClass(const QMetaObject *ModuleClass) const
{
    for (int Index = 0; Index < ModulAnzahl; ++Index)
        if (ModuleClass && FModule[Index].ModuleClass == ModuleClass)
            return Index;
    return -1;
}

void TfmAnwendung::WriteActive(QWidget *Window, bool Value)
{
    QString Key;
    // Host forms supply their own key, otherwise the module's key is used; a window that is
    // neither stores nothing.
    if (auto *Host = dynamic_cast<THostForm *>(Window))
        Key = Host->SettingsKey();
    else if (const int Index = ModuleOf(Window); Index >= 0)
        Key = activeSettingsKey(static_cast<TModul>(Index));
    if (Key.isEmpty())
        return;
    try {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(Key, true);
        Registry.WriteBool(QStringLiteral("Aktiv"), Value);
    } catch (const ESettingsWriteError &) {
        // Reopening at the next start is a convenience; the window still closes.
    }
}

void TfmAnwendung::ModuleClosed(QWidget *Window)
{
    // During Reconnect FReopen is true and Aktiv stays on; any other close stores false.
    WriteActive(Window, FReopen);
    const int Index = ModuleOf(Window);
    if (Index < 0)
        return;
    FModule[Index].Instance = nullptr;
    // Unlike EnableModule, this ignores the catalog wait, so Patienten and Tutorial can be chosen
    // again right after they close.
    FModule[Index].Action->setEnabled(FConnected && FModule[Index].Factory);
    // Deferred to the event loop instead of running while the window is still closing.
    QTimer::singleShot(0, this, &TfmAnwendung::UpdateWindowMenu);
}

LRESULT TfmAnwendung::WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_HOSTNOTIFY) {
        switch (WParam) {
        case HN_HOSTCLOSING:
            ModuleClosed(reinterpret_cast<QWidget *>(LParam));
            break;
        case HN_CATALOGLOADED:
            // LParam & 3 picks a bit from 0 to 3. A total of 7 needs bits 0, 1 and 2; reports with
            // 0, then 2, then 1 give 1, 5 and 7.
            FCatalogBits |= 1 << (LParam & 3);
            if (FCatalogBits == 7) {
                for (TModul Modul : {TModul::Patienten, TModul::Tutorial}) {
                    TModulEintrag &Eintrag = FModule[static_cast<int>(Modul)];
                    if (!Eintrag.Factory || Eintrag.Instance)
                        continue;
                    // A module that was open at the last exit reopens; otherwise its action just
                    // becomes choosable.
                    if (IsActive(Modul))
                        OpenModul(Modul);
                    else
                        Eintrag.Action->setEnabled(true);
                }
                FCatalogBits = 0;
            }
            break;
        default: // created windows and the assistant need nothing here
            break;
        }
        return 0;
    }
    if (Msg == WM_OPENMODULE) {
        // WParam names a module class; a class that has no registered module is ignored.
        const int Index = ModuleOfClass(ModuleClassOf(WParam));
        if (Index < 0)
            return 0;
        TModulEintrag &Eintrag = FModule[Index];
        // An enabled action means the module can be opened. Otherwise an open instance is brought
        // forward: restored if minimized, raised if not, and activated.
        if (Eintrag.Action->isEnabled()) {
            OpenModul(static_cast<TModul>(Index));
        } else if (Eintrag.Instance) {
            QWidget *Frame = Eintrag.Instance;
            if (auto *Sub = qobject_cast<QMdiSubWindow *>(Frame->parentWidget()))
                Frame = Sub;
            if (Frame->isMinimized())
                Frame->showNormal();
            else
                Frame->raise();
            if (auto *Sub = qobject_cast<QMdiSubWindow *>(Frame))
                FMdiArea->setActiveSubWindow(Sub);
        }
        // Returns 1 when a registered module class was named, whether or not anything changed.
        return 1;
    }
    return 0;
}

void TfmAnwendung::UpdateWindowMenu()
{
    const bool Any = !FMdiArea->subWindowList().isEmpty();
    for (const char *Name : {"actUeberlappend", "actNebeneinander", "actUntereinander", "actSymbole",
                             "actVerkleinern"})
        action(QString::fromLatin1(Name))->setEnabled(Any);
    QMdiSubWindow *Active = FMdiArea->activeSubWindow();
    action(QStringLiteral("actGroesse"))
        ->setEnabled(Active && !(Active->width() == 637 && Active->height() == 409));
}

void TfmAnwendung::RestoreActiveSize()
{
    QMdiSubWindow *Active = FMdiArea->activeSubWindow();
    if (!Active)
        return;
    const double M = Magnification();
    Active->showNormal();
    // The base size 637 × 409 is scaled up with the image magnification and rounded up.
    Active->resize(Scaled(637, M), Scaled(409, M));
    UpdateWindowMenu();
}

void TfmAnwendung::StoreToolBarSettings()
{
    try {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(TippsSection, true);
        Registry.WriteBool(QStringLiteral("Symbolleiste"), FToolBar->isVisible());
        // Screentipps is written back with its own value, true if missing, so the key exists after
        // the first exit.
        Registry.WriteBool(QStringLiteral("Screentipps"), Registry.ReadBoolDef(QStringLiteral("Screentipps"), true));
    } catch (const ESettingsWriteError &) {
    }
}

void TfmAnwendung::closeEvent(QCloseEvent *Event)
{
    StoreToolBarSettings();
    // Set before the sub-windows close, so the windows closing now can see that the application is
    // ending.
    SetApplicationTerminating(true);
    FMdiArea->closeAllSubWindows();
    QMainWindow::closeEvent(Event);
}
