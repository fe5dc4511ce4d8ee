/*
 * Main window of the program: a menu bar, a tool bar and a status bar around a document area with
 * dock sites on its sides. Actions are created first and kept in one list, and menus, tool bar and
 * state updates look them up by object name. Modules, dialogs, catalog loaders and the help page
 * come in from outside as registered functions. FConnected decides which actions are enabled.
 * Reconnect exchanges the databases in a fixed order: stop the loaders, close the data windows,
 * drop the server bridge, connect, rebuild menus, start the catalogs and reopen the modules stored
 * as active. Catalog arrivals come back through WindowMessage; once all three are in, patients and
 * tutorial open or become enabled.
 */
#include "shell/Anwendung.h"
#include "shell/Praxiseinrichtung.h"

#include "core/Benutzer.h"
#include "core/ADODaten.h"
#include "core/Absturzbericht.h"
#include "core/DatabaseError.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"
#include "core/KeloPaths.h"
#include "core/MessageDialog.h"
#include "core/Praxisserver.h"
#include "core/Praxisumzug.h"
#include "core/StdRegistry.h"
#include "framework/Bilder.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloAnzeige.h"
#include "framework/KeloDBCtrls.h"
#include "framework/KeloDialogs.h"
#include "framework/KeloDockSites.h"
#include "framework/KeloMdi.h"
#include "framework/KeloMenues.h"
#include "framework/KeloToolWindows.h"
#include "framework/Navigator.h"
#include "shell/Benutzerverwaltung.h"
#include "shell/Datensicherungsdialog.h"
#include "shell/Info.h"
#include "shell/ProgrammHinweise.h"
#include "shell/ServerBridge.h"
#include "shell/Sprachwechsel.h"
#include "shell/Zugriffsprotokollfenster.h"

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
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <cmath>

namespace {

// Holds tool bar visibility ("Symbolleiste"), screen tips ("Screentipps") and display size
// ("Komponenten") in the placement settings file. ApplyTipSettings, ShowOptions and displaySize
// read it; StoreToolBarSettings and SetDisplaySize write it.
const QString TippsSection = QStringLiteral("Voreinstellungen\\Tipps und Darstellung");
// Where the main window's own position and size are kept.
const QString PlacementSection = QStringLiteral("Eigenschaften\\KeloProfessional");
// Default for OpenPublisherPage. An "Internetseite" value under "Parameter" in the settings file
// replaces it.
const QString PublisherPage = QStringLiteral("https://www.keloprofessional.example/");

// One row of the module table. It gives the action's object name, the window caption used in error
// messages, the menu text with its accelerator, the tip for tool tip and status bar, and an index
// into the application images.
struct TModulText
{
    // Object name of the module's action. CreateMenus and CreateToolBar find the action by this
    // name, so it must match the names listed there.
    const char *Name;
    const char *Caption;
    const char *MenuCaption;
    const char *Hint;
    // Index into the application image list. AddAction keeps it as the "kelo_image" property, so
    // SetDisplaySize can fetch the icon again at a new size.
    int Image;
    // The design caption of the module's window, which names the settings
    // key its placement and "Aktiv" are kept under.
    const char *Fenster;
};

// Caption, menu entry and window (its settings key) of each module, in TModul order.
const TModulText ModulTexte[ModulAnzahl] = {
    {"actPatienten", "Patienten", "&Patienten", "Patientenakte öffnen", 6, "Patienten"},
    {"actTerminkalender", "Terminplanung", "&Terminkalender", "Terminkalender öffnen", 7, "Terminkalender"},
    {"actRechnungswesen", "Rechnungswesen", "&Rechnungswesen", "Rechnungswesen öffnen", 8, "Rechnungswesen"},
    {"actTutorial", "TCM-Tutorial", "TCM-T&utorial", "TCM-Tutorial öffnen", 9, "Tutorial"},
    {"actTheorie", "TCM-Theorie", "TCM-T&heorie", "TCM-Theorie öffnen", 10, "Theorie"},
    {"actHilfe", "Kelo-Hilfe", "Kelo-&Hilfe", "Hilfe zu KeloProfessional öffnen", 4, "Hilfe"},
    {"actNavigator", "Navigator", "&Navigator", "Navigator öffnen", 1, "Navigator"},
};

// A design size at the current display size (the image module's rounding).
int Scaled(int Size)
{
    // Without an image module, sizes stay as designed; for example Scaled(637) then returns 637.
    return BilderModule() ? BilderModule()->Scaled(Size) : Size;
}

// The magnification of the current display size, used for the balloon font and the tool bar after
// a size change.
double Magnification()
{
    // A factor of 1.0 without an image module, which makes BalloonFontSize return 8.
    return BilderModule() ? BilderModule()->Magnification() : 1.0;
}

} // namespace

// The steps run in a fixed order. Actions come before menus and tool bar, which look them up by
// name. The status bar comes before ConnectionStep, which may write into its server label.
// Placement comes last. The default FConnectDBs connects through the data module and fails without
// one; SetConnectDBs may replace it.
TfmAnwendung::TfmAnwendung(bool Connected, QWidget *parent)
    : QMainWindow(parent)
    , FMdiArea(new QMdiArea(this))
    , FConnected(Connected)
    , FConnectDBs([] { return ADODatenModule() && ADODatenModule()->ConnectDBs(); })
{
    setObjectName(QStringLiteral("fmAnwendung"));
    // UpdateDemoCaption may later append the demo practice's name to this title.
    setWindowTitle(applicationTitle());
    FMdiArea->setObjectName(QStringLiteral("mdiArea"));
    FMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A calm blue-grey behind the windows instead of the default dark grey.
    FMdiArea->setBackground(QColor(200, 208, 216));
    // Left, right and bottom of the document area the navigator may dock.
    FDockSites = new TSideDockSites(FMdiArea, this);
    // Only instances of the class registered for the navigator module may dock. Until
    // RegisterModule has given the navigator a class, every form is refused.
    FDockSites->SetAcceptPredicate([this](const QWidget *Form) {
        // The class is read at each drop, not at construction, so a later registration takes
        // effect.
        const QMetaObject *Navigator = FModule[static_cast<int>(TModul::Navigator)].ModuleClass;
        return Form && Navigator && Form->metaObject()->inherits(Navigator);
    });
    // The dock sites wrap the document area and stand in the centre of the window.
    setCentralWidget(FDockSites);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    // Activating another document window changes what "Schließen", "Größe wiederherstellen" and
    // "Suchen" act on, so these actions are re-evaluated.
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this] {
        UpdateWindowMenu();
        UpdateSearchAction();
    });
    // Only set when the image module exists; otherwise the window keeps the platform's default
    // icon.
    if (BilderModule())
        setWindowIcon(BilderModule()->ApplicationImages().Icon(0));
    // Registers this window as the main window for message dialogs. The destructor removes the
    // registration only if it still points here.
    SetMessageMainWindow(this);
    // An application-wide filter: eventFilter sees every key press and mouse click before the
    // focused control does, for F1, F5 to F8 and edit-menu updates.
    qApp->installEventFilter(this);
    // Cut, copy and paste depend on the focused control, so the edit menu and the search action
    // follow every focus change.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        UpdateEditMenu();
        UpdateSearchAction();
    });
    // Tool tips and, while connected, the explanations from the language
    // database for the control under the mouse.
    if (TADODatenModule *Daten = ADODatenModule())
        FProgramHints = new TProgramHints(*Daten, this);
    // Needs FToolBar, so it can only run after CreateToolBar.
    ApplyTipSettings();
    // Enables actions for the connection state given to the constructor. When connected, it also
    // builds the language menu, reads the options and starts the server bridge.
    ConnectionStep();
    // Sets the initial state of the window actions while no document window is open yet.
    UpdateWindowMenu();
    // Runs once menus and tool bar exist, because LoadPlacement uses the window's minimum size
    // hint as the lower bound for the stored size.
    LoadPlacement();
}

// Restores position, size and maximized state from the placement section. Missing keys fall back
// to the top-left corner of the available area and a size of 1024 by 720.
void TfmAnwendung::LoadPlacement()
{
    // The window is always placed on the primary screen's available area, which excludes task
    // bars.
    const QScreen *Screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024 by 720 area at the origin is assumed.
    const QRect Available = Screen ? Screen->availableGeometry() : QRect(0, 0, 1024, 720);
    TStdRegistry Registry(PlacementSettingsFile());
    if (!Registry.OpenKey(PlacementSection, false)) {
        // First start: a comfortable size in the middle of the screen.
        const QSize Size = QSize(1024, 720).boundedTo(Available.size());
        // Centres the rectangle in the available area.
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, Size, Available));
        return;
    }
    // Each of the four values falls back on its own. A stored width with no stored height, for
    // example, still gets a height of 720.
    QRect Stored(Registry.ReadIntegerDef(QStringLiteral("Links"), Available.x()),
                 Registry.ReadIntegerDef(QStringLiteral("Oben"), Available.y()),
                 Registry.ReadIntegerDef(QStringLiteral("Breite"), 1024),
                 Registry.ReadIntegerDef(QStringLiteral("Hoehe"), 720));
    // A window left on a screen that is gone comes back onto this one.
    Stored.setSize(Stored.size().expandedTo(minimumSizeHint()).boundedTo(Available.size()));
    // Example: stored at x 3000 while the available area is 1920 wide. The rectangles do not meet,
    // so the window keeps its size and is centred on the available area.
    if (!Available.intersects(Stored))
        Stored.moveCenter(Available.center());
    // Applied as a move and a resize, so the stored values are the geometry the window returns to
    // from the maximized state.
    move(Stored.topLeft());
    resize(Stored.size());
    // A status of 2 means maximized, as SavePlacement writes it. Any other value leaves the window
    // in its normal state.
    if (Registry.ReadIntegerDef(QStringLiteral("Status"), 0) == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Writes what LoadPlacement reads; closeEvent calls it.
void TfmAnwendung::SavePlacement()
{
    try {
        // A write failure while opening or writing lands in the catch below; the rest of closing
        // goes on.
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(PlacementSection, true);
        // When maximized or minimized, geometry() describes that state. normalGeometry() holds the
        // size to return to, so the next start gets that size and not the full screen.
        const QRect Normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
        // An invalid rectangle leaves the stored position and size as they were; only the state is
        // written.
        if (Normal.isValid()) {
            Registry.WriteInteger(QStringLiteral("Links"), Normal.x());
            Registry.WriteInteger(QStringLiteral("Oben"), Normal.y());
            Registry.WriteInteger(QStringLiteral("Breite"), Normal.width());
            Registry.WriteInteger(QStringLiteral("Hoehe"), Normal.height());
        }
        // Minimized is stored as 0, so the next start opens the window in its normal state.
        Registry.WriteInteger(QStringLiteral("Status"), isMaximized() ? 2 : 0);
    } catch (const ESettingsWriteError &) {
        // Only a convenience for the next start.
    }
}

// Applies stored tool bar visibility and screen tips at construction. Without the section, nothing
// changes.
void TfmAnwendung::ApplyTipSettings()
{
    TStdRegistry Registry(PlacementSettingsFile());
    if (!Registry.OpenKey(TippsSection, false))
        return;
    // The tool bar shows when the key is missing.
    FToolBar->setVisible(Registry.ReadBoolDef(QStringLiteral("Symbolleiste"), true));
    SetHintsShown(Registry.ReadBoolDef(QStringLiteral("Screentipps"), true));
}

// Kept in FHintsShown so StoreToolBarSettings can write it. It is passed on to the program hints,
// which exist only when there was a data module at construction.
void TfmAnwendung::SetHintsShown(bool Value)
{
    FHintsShown = Value;
    if (FProgramHints)
        FProgramHints->SetHintsShown(Value);
}

int TfmAnwendung::BalloonFontSize(double Magnification)
{
    return static_cast<int>(std::ceil(((Magnification - 1) / 2 + 1) * 8));
}

// Runs at construction and after every Reconnect. Menus and caption follow FConnected first.
// Without a connection, the language menu, import, options, components and server bridge are all
// skipped.
void TfmAnwendung::ConnectionStep()
{
    ApplyConnectionState();
    UpdateDemoCaption();
    // Explanations from the language database only make sense with an open connection.
    if (FProgramHints)
        FProgramHints->SetProgramHintsActive(FConnected);
    if (!FConnected)
        return;
    // The language entries come from the database, so they are built anew after each connect.
    BuildLanguageMenu();
    TADODatenModule *Daten = ADODatenModule();
    TdmKeloOptions *Optionen = dmKeloOptions();
    // Without a data module, only the menus and the server bridge step run; the bridge then clears
    // itself.
    if (Daten) {
        // The import program writes into the local files the settings name:
        // on a server practice it would fill files nobody reads, so it waits
        // for a workstation on its own files.
        if (!Daten->OnServer())
            RunAutoImport(ImportProgramPath(), Daten->SettingsFile());
        // The options module repairs file options against the "Templates" folder beside the
        // program, then the display settings are read from it.
        if (Optionen) {
            RepairFileOptions(*Daten, *Optionen, QDir(KeloPaths::programFolder()).filePath(QStringLiteral("Templates")));
            LeseAnzeigeEinstellungen(*Optionen, *Daten);
        }
        SetComponents(*Daten, this);
    }
    // Runs after import and options on every connected step. Reconnect has already dropped any
    // earlier bridge.
    StartServerBridge();
}

// Only a PostgreSQL backend gets a bridge. Any other backend, or no data module, clears the status
// field and any old bridge.
void TfmAnwendung::StartServerBridge()
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten || Daten->ADOCKeloDaten().Backend() != TDatabaseBackend::PostgreSQL) {
        SetServerBridge(nullptr);
        return;
    }
    // The bridge is opened before it is installed and handed over, so a failed open leaves no
    // half-set bridge in FServerBridge.
    auto Bridge = std::make_unique<TServerBridge>(*Daten);
    try {
        // The server settings are read from the practice's settings file each time, so changed
        // options take effect at the next connect.
        Bridge->Open(Praxisserver::Lesen(Daten->SettingsFile()).Server);
    } catch (const EDatabaseError &E) {
        // The practice works on; only the others' changes do not show by themselves.
        SetServerBridge(nullptr);
        // SetServerBridge(nullptr) clears the label, so the text has to be set after it. The text
        // stays until the next SetServerBridge call.
        FServer->setText(QStringLiteral("Änderungen anderer Arbeitsplätze werden nicht sofort angezeigt"));
        FServer->setToolTip(E.message());
        return;
    }
    // Installed only after a successful open.
    Bridge->Install();
    SetServerBridge(std::move(Bridge));
}

// Replacing the bridge destroys the old one through the unique pointer, which also drops its
// signal connections to the label. The field is emptied on every call, with or without a new
// bridge.
void TfmAnwendung::SetServerBridge(std::unique_ptr<TServerBridge> Bridge)
{
    FServerBridge = std::move(Bridge);
    FServer->clear();
    FServer->setToolTip(QString());
    if (!FServerBridge)
        return;
    // The loss text has no timer: it stays until the next news or until the bridge is replaced.
    connect(FServerBridge.get(), &TServerBridge::ConnectionLost, FServer, &QLabel::setText);
    // News that stays a while, then the field is quiet again.
    auto Zeige = [Label = FServer](const QString &Text) {
        Label->setText(Text);
        QTimer::singleShot(15000, Label, [Label, Text] {
            if (Label->text() == Text)
                Label->clear();
        });
    };
    // On recovery, a non-empty Verlust also raises a warning dialog; the status text alone could
    // be missed.
    connect(FServerBridge.get(), &TServerBridge::ConnectionRestored, this,
            [Zeige](const QString &Text, const QString &Verlust) {
                Zeige(Text);
                if (!Verlust.isEmpty())
                    MessageDialog(Verlust, mtWarning, mbOK, 0);
            });
    // Replacement news uses the same 15-second display.
    connect(FServerBridge.get(), &TServerBridge::Replaced, this, Zeige);
}

// Starts catalog loading for a connection. The catalog mask and readiness are reset, so patients
// and tutorial stay disabled until WindowMessage has seen all three catalogs. The patient dialog
// is created before the loaders start.
void TfmAnwendung::StartConnection()
{
    // Without a connection there are no catalogs to load; the modules that wait for them stay
    // disabled.
    if (!FConnected)
        return;
    // Arrivals counted before this call do not count toward the new connection.
    FCatalogBits = 0;
    FCatalogsReady = false;
    if (FCreatePatientDialog)
        FCreatePatientDialog();
    // Without loaders there is nothing to wait for.
    if (FStartCatalogs)
        FStartCatalogs();
    else
        CatalogsLoaded();
}

// Removes the hooks that could call into this window during teardown of its children.
TfmAnwendung::~TfmAnwendung()
{
    // Tearing down the children still emits activation and focus signals;
    // the actions they would update may already be gone.
    FMdiArea->disconnect(this);
    // Drops every connection from the application object to this window, including focusChanged.
    disconnect(qApp, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    // Another main window that registered itself meanwhile stays registered.
    if (MessageMainWindow() == this)
        SetMessageMainWindow(nullptr);
}

// The plain title, which UpdateDemoCaption extends for a demo practice.
QString TfmAnwendung::applicationTitle()
{
    return QStringLiteral("KeloProfessional 3.1");
}

// The fixed pattern gives a 24-hour time, for example 09:05:07, on every locale.
QString TfmAnwendung::clockText(const QTime &Time)
{
    // The locale's time with seconds, without the time zone the long format adds.
    return QLocale().toString(Time, QStringLiteral("HH:mm:ss"));
}

// Indexed by the enum value, so ModulTexte must stay in TModul order.
QString TfmAnwendung::moduleCaption(TModul Modul)
{
    return QString::fromUtf8(ModulTexte[static_cast<int>(Modul)].Caption);
}

// Example: for Terminkalender the key is "Eigenschaften\Terminkalender". IsActive and WriteActive
// use it, and FirstStartNavigator takes its absence as a new practice.
QString TfmAnwendung::activeSettingsKey(TModul Modul)
{
    // The key the module's window itself writes "Aktiv" into when the
    // program ends, so that it is found again at the next start.
    return QStringLiteral("Eigenschaften\\") + QString::fromUtf8(ModulTexte[static_cast<int>(Modul)].Fenster);
}

// Each action is owned by the window and kept in FActions, where action() finds it by object name.
// The image index is stored as a property even when negative; only a non-negative index with an
// image module gives an icon.
QAction *TfmAnwendung::AddAction(const QString &Name, const QString &Caption, const QString &Hint, int ImageIndex)
{
    auto *Action = new QAction(Caption, this);
    Action->setObjectName(Name);
    Action->setToolTip(Hint);
    Action->setStatusTip(Hint);
    Action->setProperty("kelo_image", ImageIndex);
    if (ImageIndex >= 0 && BilderModule())
        Action->setIcon(BilderModule()->ApplicationImages().Icon(ImageIndex));
    // Appended in creation order; SetDisplaySize later goes through this list to replace icons.
    FActions.append(Action);
    return Action;
}

// Linear search by object name, returning nullptr for an unknown name. Callers such as
// UpdateEditMenu use the result directly, so the names they pass must be ones given to AddAction.
QAction *TfmAnwendung::action(const QString &Name) const
{
    for (QAction *Action : FActions)
        if (Action->objectName() == Name)
            return Action;
    return nullptr;
}

// Creates every action before the menus and the tool bar that look them up by name. The module
// actions are also stored in FModule, the size actions join FSizeGroup.
void TfmAnwendung::CreateActions()
{
    // File
    connect(AddAction(QStringLiteral("actSchliessen"), QStringLiteral("&Schließen"),
                      QStringLiteral("Aktives Fenster schließen")),
            &QAction::triggered, this, [this] {
                // The current child also while the frame itself is not the active window.
                if (QMdiSubWindow *Current = FMdiArea->currentSubWindow())
                    Current->close();
            });
    // Enabled only while connected (see ApplyConnectionState); the dialog works on the data folder
    // and settings file.
    connect(AddAction(QStringLiteral("actDatensicherung"), QStringLiteral("Datensicherung …"),
                      QStringLiteral("Die Praxisdaten verschlüsselt in eine Datei sichern")),
            &QAction::triggered, this, &TfmAnwendung::ShowBackup);
    connect(AddAction(QStringLiteral("actWiederherstellen"), QStringLiteral("Wiederherstellen …"),
                      QStringLiteral("Die Praxisdaten aus einer Datensicherung wiederherstellen")),
            &QAction::triggered, this, &TfmAnwendung::ShowRestore);
    // Both transfers go through PrepareTransfer, which needs a server entry and closes the data
    // windows first.
    connect(AddAction(QStringLiteral("actPraxisAufServer"), QStringLiteral("Praxis auf den Praxisserver \u00FCbertragen \u2026"),
                      QStringLiteral("Die Praxisdaten aus den lokalen Dateien in eine leere Datenbank des Praxisservers kopieren")),
            &QAction::triggered, this, &TfmAnwendung::TransferToServer);
    connect(AddAction(QStringLiteral("actPraxisInDateien"), QStringLiteral("Praxis in lokale Dateien \u00FCbertragen \u2026"),
                      QStringLiteral("Die Praxisdaten vom Praxisserver in neue lokale Dateien kopieren")),
            &QAction::triggered, this, &TfmAnwendung::TransferToFiles);
    connect(AddAction(QStringLiteral("actDatenbankenPruefen"), QStringLiteral("Datenbanken prüfen …"),
                      QStringLiteral("Jede Seite der Datenbanken lesen und prüfen, ob sie heil ist")),
            &QAction::triggered, this, &TfmAnwendung::CheckDatabases);
    // Closes the main window, which runs closeEvent and ends the program there.
    connect(AddAction(QStringLiteral("actBeenden"), QStringLiteral("&Beenden"),
                      QStringLiteral("KeloProfessional beenden"), 5),
            &QAction::triggered, this, &QWidget::close);
    // Edit: acts on the focused control. No shortcuts here: the controls
    // handle Ctrl+X/C/V themselves.
    connect(AddAction(QStringLiteral("actAusschneiden"), QStringLiteral("&Ausschneiden"),
                      QStringLiteral("Markierten Text ausschneiden"), 16),
            &QAction::triggered, this, [this] { RunEditCommand("cut"); });
    // The edit actions pass Qt slot names, which RunEditCommand invokes on the focused control by
    // name; "clear" is handled there separately.
    connect(AddAction(QStringLiteral("actKopieren"), QStringLiteral("&Kopieren"),
                      QStringLiteral("Markierten Text kopieren"), 17),
            &QAction::triggered, this, [this] { RunEditCommand("copy"); });
    connect(AddAction(QStringLiteral("actEinfuegen"), QStringLiteral("&Einfügen"),
                      QStringLiteral("Text aus der Zwischenablage einfügen"), 18),
            &QAction::triggered, this, [this] { RunEditCommand("paste"); });
    connect(AddAction(QStringLiteral("actLoeschen"), QStringLiteral("&Löschen"),
                      QStringLiteral("Markierten Text löschen")),
            &QAction::triggered, this, [this] { RunEditCommand("clear"); });
    // Enabled only when the active window is a host form with a search dialog (see
    // UpdateSearchAction).
    connect(AddAction(QStringLiteral("actSuchen"), QStringLiteral("&Suchen"),
                      QStringLiteral("Volltextsuche im aktiven Fenster"), 19),
            &QAction::triggered, this, &TfmAnwendung::RunSearchDialog);
    // Modules
    for (int Index = 0; Index < ModulAnzahl; ++Index) {
        // Entry i of ModulTexte belongs to TModul value i. The action lands in FModule at the same
        // index that RegisterModule, EnableModule and ModuleOf use.
        const TModulText &Text = ModulTexte[Index];
        QAction *Action = AddAction(QString::fromLatin1(Text.Name), QString::fromUtf8(Text.MenuCaption),
                                    QString::fromUtf8(Text.Hint), Text.Image);
        FModule[Index].Action = Action;
        // The index is captured by value, so each action opens its own module.
        connect(Action, &QAction::triggered, this, [this, Index] { ShowModul(static_cast<TModul>(Index)); });
    }
    // Extras
    connect(AddAction(QStringLiteral("actKostenarten"), QStringLiteral("Abrechnungs&ziffern"),
                      QStringLiteral("Abrechnungsziffern bearbeiten"), 3),
            &QAction::triggered, this, &TfmAnwendung::ShowCostTypes);
    // The only data-related action enabled without a connection, as long as an options dialog is
    // registered.
    connect(AddAction(QStringLiteral("actOptionen"), QStringLiteral("&Optionen"),
                      QStringLiteral("Einstellungen des Programms bearbeiten"), 2),
            &QAction::triggered, this, &TfmAnwendung::ShowOptions);
    // False means an ordinary call; showEvent passes true for a practice that is still new.
    connect(AddAction(QStringLiteral("actPraxisEinrichten"), QStringLiteral("&Praxis einrichten \u2026"),
                      QStringLiteral("Name, Anschrift, Steuer und Bankverbindung der Praxis f\u00FCr den Briefkopf angeben")),
            &QAction::triggered, this, [this] { ShowPraxiseinrichtung(false); });
    connect(AddAction(QStringLiteral("actBenutzer"), QStringLiteral("&Benutzer und Anmeldung \u2026"),
                      QStringLiteral("Die Anmeldung mit Passwort einschalten und die Benutzer verwalten")),
            &QAction::triggered, this, &TfmAnwendung::ShowBenutzer);
    connect(AddAction(QStringLiteral("actZugriffsprotokoll"), QStringLiteral("Zugriffspro&tokoll \u2026"),
                      QStringLiteral("Wer wann welche Patientendaten ge\u00F6ffnet, gedruckt oder exportiert hat")),
            &QAction::triggered, this, &TfmAnwendung::ShowZugriffsprotokoll);
    // Window
    connect(AddAction(QStringLiteral("actUeberlappend"), QStringLiteral("Ü&berlappend"),
                      QStringLiteral("Fenster überlappend anordnen")),
            &QAction::triggered, this, [this] { KeloMdi::Cascade(FMdiArea); });
    connect(AddAction(QStringLiteral("actNebeneinander"), QStringLiteral("&Nebeneinander"),
                      QStringLiteral("Fenster nebeneinander anordnen")),
            &QAction::triggered, this, [this] { KeloMdi::Tile(FMdiArea, Qt::Vertical); });
    connect(AddAction(QStringLiteral("actUntereinander"), QStringLiteral("&Untereinander"),
                      QStringLiteral("Fenster untereinander anordnen")),
            &QAction::triggered, this, [this] { KeloMdi::Tile(FMdiArea, Qt::Horizontal); });
    connect(AddAction(QStringLiteral("actSymbole"), QStringLiteral("&Symbole anordnen"),
                      QStringLiteral("Symbole der verkleinerten Fenster anordnen")),
            &QAction::triggered, this, [this] { KeloMdi::ArrangeIcons(FMdiArea); });
    connect(AddAction(QStringLiteral("actVerkleinern"), QStringLiteral("&Alle verkleinern"),
                      QStringLiteral("Alle Fenster verkleinern")),
            &QAction::triggered, this, [this] { KeloMdi::MinimizeAll(FMdiArea); });
    connect(AddAction(QStringLiteral("actGroesse"), QStringLiteral("&Größe wiederherstellen"),
                      QStringLiteral("Ursprüngliche Größe des aktiven Fensters wiederherstellen")),
            &QAction::triggered, this, &TfmAnwendung::RestoreActiveSize);
    // Display size
    FSizeGroup = new QActionGroup(this);
    // Three sizes, 1 to 3. The names and captions are indexed by size minus one.
    const char *SizeNames[] = {"actKlein", "actMittel", "actGross"};
    const char *SizeCaptions[] = {"&Klein", "&Mittel", "&Groß"};
    for (int Size = 1; Size <= 3; ++Size) {
        QAction *Action = AddAction(QString::fromLatin1(SizeNames[Size - 1]), QString::fromUtf8(SizeCaptions[Size - 1]),
                                    QStringLiteral("Anzeigegröße der Symbole und Schaltflächen"));
        Action->setCheckable(true);
        // The data holds the size, which the size menu compares with displaySize() each time it
        // opens.
        Action->setData(Size);
        // In a group the three actions are exclusive: checking one unchecks the others.
        FSizeGroup->addAction(Action);
        // Stores the choice with Store left at its default; ShowOptions calls SetDisplaySize with
        // false instead.
        connect(Action, &QAction::triggered, this, [this, Size] { SetDisplaySize(Size); });
    }
    // Help
    connect(AddAction(QStringLiteral("actInternet"), QStringLiteral("KeloProfessional im &Internet"),
                      QStringLiteral("Internetseite des Herausgebers öffnen")),
            &QAction::triggered, this, &TfmAnwendung::OpenPublisherPage);
    connect(AddAction(QStringLiteral("actInfo"), QStringLiteral("Inf&o"),
                      QStringLiteral("Informationen über KeloProfessional"), 15),
            &QAction::triggered, this, [this] {
                // A modal dialog on the stack, destroyed when exec returns.
                TfmInfo Info(this);
                Info.exec();
            });
}

// Builds the menus from action names. The order of a list is the order of the items, and an empty
// name inserts a separator.
void TfmAnwendung::CreateMenus()
{
    QMenuBar *Bar = menuBar();
    auto AddAll = [this](QMenu *Menu, std::initializer_list<const char *> Names) {
        for (const char *Name : Names) {
            // An empty string marks a separator; every other name must exist in FActions.
            if (!*Name)
                Menu->addSeparator();
            else
                Menu->addAction(action(QString::fromLatin1(Name)));
        }
    };
    QMenu *Datei = Bar->addMenu(QStringLiteral("&Datei"));
    Datei->setObjectName(QStringLiteral("mnuDatei"));
    AddAll(Datei, {"actDatensicherung", "actWiederherstellen", "actDatenbankenPruefen", "", "actPraxisAufServer",
                   "actPraxisInDateien", "", "actSchliessen", "",
                   "actBeenden"});
    QMenu *Bearbeiten = Bar->addMenu(QStringLiteral("&Bearbeiten"));
    Bearbeiten->setObjectName(QStringLiteral("mnuBearbeiten"));
    AddAll(Bearbeiten, {"actAusschneiden", "actKopieren", "actEinfuegen", "actLoeschen", "", "actSuchen"});
    QMenu *Ansicht = Bar->addMenu(QStringLiteral("&Ansicht"));
    Ansicht->setObjectName(QStringLiteral("mnuAnsicht"));
    AddAll(Ansicht, {"actPatienten", "actTerminkalender", "actRechnungswesen", "", "actTutorial", "actTheorie",
                     "", "actNavigator"});
    Ansicht->addSeparator();
    // FSizeMenu also becomes the drop-down of the tool bar's size button, so CreateToolBar must
    // run after this.
    QMenu *Vergroesserung = FSizeMenu = Ansicht->addMenu(QStringLiteral("&Vergrößerung"));
    Vergroesserung->setObjectName(QStringLiteral("mnuVergroesserung"));
    if (BilderModule())
        Vergroesserung->setIcon(BilderModule()->ApplicationImages().Icon(12));
    AddAll(Vergroesserung, {"actKlein", "actMittel", "actGross"});
    // The drop-down shows the stored size each time it opens.
    connect(Vergroesserung, &QMenu::aboutToShow, this, [this] {
        // displaySize() is clamped to 1 to 3 and the data holds 1 to 3, so exactly one size is
        // checked, read from the settings at each opening.
        for (QAction *Action : FSizeGroup->actions())
            Action->setChecked(Action->data().toInt() == displaySize());
    });
    QMenu *Extras = Bar->addMenu(QStringLiteral("E&xtras"));
    Extras->setObjectName(QStringLiteral("mnuExtras"));
    AddAll(Extras, {"actKostenarten", "", "actPraxisEinrichten", "actOptionen", "", "actBenutzer",
                    "actZugriffsprotokoll"});
    // Role-dependent items are shown or hidden each time Extras opens, so a change of user shows
    // without rebuilding the menu.
    connect(Extras, &QMenu::aboutToShow, this, &TfmAnwendung::UpdateRoleActions);
    QMenu *Sprachen = Extras->addMenu(QStringLiteral("&Sprache bestimmen"));
    Sprachen->setObjectName(QStringLiteral("mnuSprache"));
    // The language submenu is handed over empty; BuildLanguageMenu fills it once a connection
    // exists.
    FSprachwechsel = new TSprachwechsel(*this, *Sprachen);
    // Kept in FWindowMenu because ApplyConnectionState disables it and BuildWindowList appends the
    // open windows to it.
    FWindowMenu = Bar->addMenu(QStringLiteral("&Fenster"));
    FWindowMenu->setObjectName(QStringLiteral("mnuFenster"));
    AddAll(FWindowMenu, {"actUeberlappend", "actNebeneinander", "actUntereinander", "actSymbole",
                         "actVerkleinern", "", "actGroesse"});
    // The open windows follow, built anew each time the menu opens.
    connect(FWindowMenu, &QMenu::aboutToShow, this, &TfmAnwendung::BuildWindowList);
    QMenu *Hilfe = Bar->addMenu(QStringLiteral("&Hilfe"));
    Hilfe->setObjectName(QStringLiteral("mnuHilfe"));
    // Its module action opens the help module; the menu is disabled without a connection.
    AddAll(Hilfe, {"actHilfe", "actInternet", "", "actInfo"});
}

// Builds the tool bar from the actions created earlier and adds the size drop-down, which has no
// action of its own.
void TfmAnwendung::CreateToolBar()
{
    FToolBar = addToolBar(QStringLiteral("Symbolleiste"));
    FToolBar->setObjectName(QStringLiteral("tlbAnwendung"));
    // The buttons carry the names their texts and program hints are stored under.
    static const std::pair<const char *, const char *> Buttons[] = {
        {"actBeenden", "tbtnBeenden"},
        {"", ""},
        {"actAusschneiden", "tbtnAusschneiden"},
        {"actKopieren", "tbtnKopieren"},
        {"actEinfuegen", "tbtnEinfuegen"},
        {"actSuchen", "tbtnVolltextsuche"},
        {"", ""},
        {"actPatienten", "tbtnPatienten"},
        {"actTerminkalender", "tbtnTerminplanung"},
        {"actRechnungswesen", "tbtnRechnungswesen"},
        {"actTutorial", "tbtnTutorial"},
        {"actTheorie", "tbtnTheorie"},
        {"", ""},
        {"actKostenarten", "tbtnAbrechnungsziffern"},
        {"actOptionen", "tbtnOptionen"},
        {"", ""},
        {"actNavigator", "tbtnNavigator"},
        {"actHilfe", "tbtnKeloHilfe"},
    };
    // Pairs of action and button names. An empty pair adds a separator, in table order.
    for (const auto &[ActionName, ButtonName] : Buttons) {
        if (!*ActionName) {
            FToolBar->addSeparator();
            continue;
        }
        QAction *Action = action(QString::fromLatin1(ActionName));
        FToolBar->addAction(Action);
        // The button gets the listed name. ApplyToolBarSize fixes the size only of buttons whose
        // names start with "tbtn".
        FToolBar->widgetForAction(Action)->setObjectName(QString::fromLatin1(ButtonName));
    }
    // The display size as a drop-down next to the help.
    auto *Size = new QToolButton(FToolBar);
    Size->setObjectName(QStringLiteral("tbtnVergroesserung"));
    // Shares the menu with Ansicht › Vergrößerung, so the checked size is set the same way in both
    // places.
    Size->setMenu(FSizeMenu);
    // The menu opens on any click; the button triggers nothing by itself.
    Size->setPopupMode(QToolButton::InstantPopup);
    Size->setToolTip(QStringLiteral("Vergrößerung"));
    Size->setStatusTip(QStringLiteral("Anzeigegröße der Symbole und Schaltflächen"));
    // The only tool button with its own image index. Action buttons take their icons from their
    // actions.
    Size->setProperty("kelo_image", 12);
    if (BilderModule())
        Size->setIcon(BilderModule()->ApplicationImages().Icon(12));
    // Both insertions go before the navigator action. The bar then reads: Optionen, separator,
    // size button, separator, Navigator, Hilfe.
    FToolBar->insertWidget(action(QStringLiteral("actNavigator")), Size);
    FToolBar->insertSeparator(action(QStringLiteral("actNavigator")));
    // Sizes every button for the current display size, now including the size button.
    ApplyToolBarSize();
}

// nullptr for an unknown action name or for an action that has no button on the tool bar.
QWidget *TfmAnwendung::ToolButton(const QString &ActionName) const
{
    QAction *Action = action(ActionName);
    return Action ? FToolBar->widgetForAction(Action) : nullptr;
}

// Without an image module, nothing changes.
void TfmAnwendung::ApplyToolBarSize()
{
    const TBilderModule *Bilder = BilderModule();
    if (!Bilder)
        return;
    // The icon size follows the current dimension of the application images.
    FToolBar->setIconSize(Bilder->ApplicationImages().IconSize());
    // Every button the same size, so the bar does not jump between sizes.
    const QSize Button(Bilder->ButtonWidth(), Bilder->ButtonHeight());
    for (QToolButton *Tool : FToolBar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only "tbtn" buttons get a fixed size. A button with a menu gets 12 pixels more width for
        // its indicator: 32 by 32 becomes 44 by 32.
        if (Tool->objectName().startsWith(QLatin1String("tbtn")))
            Tool->setFixedSize(Tool->menu() ? QSize(Button.width() + 12, Button.height()) : Button);
        // Only the size button carries this property, so its icon has to be replaced here; action
        // buttons follow their actions.
        if (const int Index = Tool->property("kelo_image").toInt(); Tool->property("kelo_image").isValid())
            Tool->setIcon(Bilder->ApplicationImages().Icon(Index));
    }
}

// The stored display size from 1 to 3. A missing section or key gives 1; other values are clamped,
// so 5 gives 3 and 0 gives 1.
int TfmAnwendung::displaySize() const
{
    TStdRegistry Registry(PlacementSettingsFile());
    if (!Registry.OpenKey(TippsSection, false))
        return 1;
    return std::clamp(Registry.ReadIntegerDef(QStringLiteral("Komponenten"), 1), 1, 3);
}

// Value is clamped first, so 4 becomes 3. With Store false, the stored value is left alone and
// only the display changes.
void TfmAnwendung::SetDisplaySize(int Value, bool Store)
{
    Value = std::clamp(Value, 1, 3);
    if (Store) {
        try {
            TStdRegistry Registry(PlacementSettingsFile());
            Registry.OpenKey(TippsSection, true);
            Registry.WriteInteger(QStringLiteral("Komponenten"), Value);
        } catch (const ESettingsWriteError &) {
            // The size still changes for this session.
        }
    }
    // Updates are off and the wait cursor shows while icons and windows change, so everything
    // repaints once at update().
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    if (BilderModule()) {
        // Sizes 1 to 3 map to dimensions 0 to 2.
        BilderModule()->SetDimension(static_cast<TDimension>(Value - 1));
        KeloAnzeige::Anwenden(*BilderModule());
        // Only actions that already have an icon get a new one; actions without an image stay
        // without.
        for (QAction *Action : FActions)
            if (!Action->icon().isNull()) {
                const int Index = Action->property("kelo_image").toInt();
                Action->setIcon(BilderModule()->ApplicationImages().Icon(Index));
            }
    }
    ApplyToolBarSize();
    // Magnification() now returns the value for the new dimension, for example 10 points at 1.5.
    TActor::Instance().SetBalloonFontSize(BalloonFontSize(Magnification()));
    // Every message-handling widget except this window is told that the display changed, so it can
    // rearrange its own controls.
    const QList<QWidget *> Windows = QApplication::allWidgets();
    for (QWidget *Window : Windows)
        if (Window != this && dynamic_cast<TMessageHandler *>(Window))
            SendMessage(Window, WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
    // Updates come back on before the cursor is restored; the whole window repaints at once.
    setUpdatesEnabled(true);
    update();
    QApplication::restoreOverrideCursor();
}

// The clock stands at the left, the hint field stretches over the rest, and the server label stays
// at the right as a permanent widget.
void TfmAnwendung::CreateStatusBar()
{
    FClock = new QLabel(this);
    FClock->setObjectName(QStringLiteral("lblUhrzeit"));
    FHint = new QLabel(this);
    FHint->setObjectName(QStringLiteral("lblHinweis"));
    statusBar()->addWidget(FClock);
    statusBar()->addWidget(FHint, 1);
    FServer = new QLabel(this);
    FServer->setObjectName(QStringLiteral("lblPraxisserver"));
    statusBar()->addPermanentWidget(FServer);
    FClockTimer = new QTimer(this);
    connect(FClockTimer, &QTimer::timeout, this, &TfmAnwendung::UpdateClock);
    // Ticks once a second. The direct call fills the label at once instead of leaving it empty for
    // the first second.
    FClockTimer->start(1000);
    UpdateClock();
}

void TfmAnwendung::UpdateClock()
{
    FClock->setText(clockText(QTime::currentTime()));
}

// Status tips from menus and tool buttons go to the hint label. A temporary status message would
// hide the clock and the hint label, and returning true keeps QMainWindow from showing one.
bool TfmAnwendung::event(QEvent *Event)
{
    if (Event->type() == QEvent::StatusTip) {
        FHint->setText(static_cast<QStatusTipEvent *>(Event)->tip());
        return true;
    }
    return QMainWindow::event(Event);
}

// Computes the edit actions from the focused control. Copy needs a selection. Cut and delete also
// need a modifiable control. Paste needs an edit control, the right to change it and text on the
// clipboard. Without a connection, or without focus, all four are disabled.
void TfmAnwendung::UpdateEditMenu()
{
    bool Modified = false, CanModify = false;
    QString SelText;
    QWidget *Focus = QApplication::focusWidget();
    const bool IsEdit = FConnected && Focus && TdmMenues::CanEdit(Focus, Modified, SelText, CanModify);
    const bool Selected = IsEdit && !SelText.isEmpty();
    // An empty clipboard or one without text disables paste.
    const bool ClipboardText = QApplication::clipboard() && !QApplication::clipboard()->text().isEmpty();
    action(QStringLiteral("actAusschneiden"))->setEnabled(Selected && CanModify);
    action(QStringLiteral("actLoeschen"))->setEnabled(Selected && CanModify);
    action(QStringLiteral("actKopieren"))->setEnabled(Selected);
    action(QStringLiteral("actEinfuegen"))->setEnabled(IsEdit && CanModify && ClipboardText);
}

// Acts on the edit control that TdmMenues finds for the focused widget. For a combo box, the
// command goes to its line edit, since only that holds the text.
void TfmAnwendung::RunEditCommand(const char *Command)
{
    QWidget *Focus = QApplication::focusWidget();
    QWidget *Control = Focus ? TdmMenues::EditControl(Focus) : nullptr;
    if (auto *Combo = qobject_cast<QComboBox *>(Control))
        Control = Combo->lineEdit();
    if (!Control)
        return;
    if (qstrcmp(Command, "clear") == 0) {
        // A line edit's del() removes the selection, or the character right of the cursor when
        // there is none.
        if (auto *Line = qobject_cast<QLineEdit *>(Control))
            Line->del();
        else if (auto *Text = qobject_cast<QTextEdit *>(Control))
            Text->textCursor().removeSelectedText();
        else if (auto *Plain = qobject_cast<QPlainTextEdit *>(Control))
            Plain->textCursor().removeSelectedText();
    } else {
        // Invoked by slot name ("cut", "copy", "paste"); a control without such a slot is left
        // unchanged.
        QMetaObject::invokeMethod(Control, Command);
    }
    // The selection or the clipboard may have changed, so the edit menu is updated.
    UpdateEditMenu();
}

// Filters events for the whole application. A left-click updates the edit menu; F1 and F5 to F8
// are handled here before any control sees them.
bool TfmAnwendung::eventFilter(QObject *Watched, QEvent *Event)
{
    // A left-click may set or clear a selection, which the edit menu depends on.
    if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonRelease)
        if (static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
            UpdateEditMenu();
    // Only key presses sent to widgets are handled.
    if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        // F5 enters today into the date field of a record.
        if (Key == Qt::Key_F5) {
            // Swallowed in every case. Without a date field under the focus, there is a beep
            // instead.
            if (!EnterTodayIntoDateField(QApplication::focusWidget()))
                QApplication::beep();
            return true;
        }
        // Swallowed with a beep, so no control receives these keys.
        if (Key == Qt::Key_F6 || Key == Qt::Key_F7 || Key == Qt::Key_F8) {
            QApplication::beep();
            return true;
        }
        // Auto-repeat is skipped, so holding F1 opens one page and not a stream of them.
        if (Key == Qt::Key_F1 && FConnected && !static_cast<QKeyEvent *>(Event)->isAutoRepeat()) {
            // Without a focused widget, the widget the key was sent to decides.
            QWidget *Focus = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(Watched);
            // 0 when neither the widget nor any of its parents has a page.
            int Context = HelpContextOf(Focus);
            // Nothing of a window with a page of its own has the focus (the
            // empty area of a document window was clicked): F1 helps with
            // the active document window.
            if (Context == 0 || Context == RegisteredHelpContext(metaObject()))
                if (QMdiSubWindow *Active = mdiArea()->activeSubWindow(); Active && Active->widget())
                    if (const int Own = HelpContextOf(Active->widget()); Own > 0)
                        Context = Own;
            // Without a context or a page factory, F1 falls through to the normal handling.
            if (ShowContextHelp(Context))
                return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

namespace {

// One registry shared by all main windows, as a function-local static, so registration works even
// before any window exists. It holds one context per class.
QList<QPair<const QMetaObject *, int>> &HelpContexts()
{
    static QList<QPair<const QMetaObject *, int>> Contexts;
    return Contexts;
}

// A positive "HelpContext" property on the widget wins over its class's registration. A property
// of 0, or no property, falls back to the class registry.
int OwnHelpContext(const QWidget *Widget)
{
    if (const int Context = Widget->property("HelpContext").toInt(); Context > 0)
        return Context;
    return TfmAnwendung::RegisteredHelpContext(Widget->metaObject());
}

} // namespace

// Registering a class again replaces its context, so each class keeps one entry.
void TfmAnwendung::RegisterHelpContext(const QMetaObject *WindowClass, int Context)
{
    for (auto &Entry : HelpContexts())
        if (Entry.first == WindowClass) {
            Entry.second = Context;
            return;
        }
    HelpContexts().append({WindowClass, Context});
}

// Example: B derives from A, and only A is registered with 40, so B gets 40; once B is registered
// with 55, B gets 55. A class with no registered base gives 0.
int TfmAnwendung::RegisteredHelpContext(const QMetaObject *WindowClass)
{
    // The most derived class with a page of its own decides.
    for (const QMetaObject *Class = WindowClass; Class; Class = Class->superClass())
        for (const auto &Entry : std::as_const(HelpContexts()))
            if (Entry.first == Class)
                return Entry.second;
    return 0;
}

// Returns the whole registry as a copy.
QList<QPair<const QMetaObject *, int>> TfmAnwendung::RegisteredHelpContexts()
{
    return HelpContexts();
}

// Walks from the widget up to the top window. For a document frame, the content's context counts
// before the frame's own; a control without a context takes the nearest ancestor's. 0 when none is
// found.
int TfmAnwendung::HelpContextOf(const QWidget *Widget)
{
    for (; Widget; Widget = Widget->parentWidget()) {
        // The frame of a document window and the empty area around its
        // controls belong to the window inside.
        if (const auto *Frame = qobject_cast<const QMdiSubWindow *>(Widget); Frame && Frame->widget())
            if (const int Context = OwnHelpContext(Frame->widget()); Context > 0)
                return Context;
        if (const int Context = OwnHelpContext(Widget); Context > 0)
            return Context;
    }
    return 0;
}

// Shows the help page for a context. False for a context of 0 or below, without a factory, or when
// the factory creates no page; the key then goes on to normal handling.
bool TfmAnwendung::ShowContextHelp(int Context)
{
    if (Context <= 0 || !FHelpPageFactory)
        return false;
    // A modal dialog's help belongs to the dialog: owned by it, the page
    // shows in front of it and takes input while the dialog runs.
    QWidget *Owner = QApplication::activeModalWidget();
    // Without a modal dialog, the active document or floating form owns the page, otherwise this
    // window.
    if (!Owner)
        Owner = activeWindow() ? activeWindow() : this;
    QWidget *Page = FHelpPageFactory(Owner);
    if (!Page)
        return false;
    // The context is sent to the page as the outline node to show, before it is placed and raised.
    SendMessage(Page, WM_DATAMESSAGE, MakeWParam(MK_GLIEDERUNGSKNOTEN, MA_SHOW), Context);
    // Placed beside its owner so the page does not cover what it explains.
    KeloToolWindows::PlaceBesideOwner(Page, Owner);
    KeloToolWindows::ShowInFront(Page);
    return true;
}

// Sets actions and menus for FConnected. Module actions also depend on their factories and, for
// patients and tutorial, on loaded catalogs.
void TfmAnwendung::ApplyConnectionState()
{
    // Without databases only the options stay reachable, so that the user
    // can correct the paths.
    const bool On = FConnected;
    UpdateEditMenu();
    FWindowMenu->setEnabled(On);
    // Menus are found by the object names given in CreateMenus.
    menuBar()->findChild<QMenu *>(QStringLiteral("mnuBearbeiten"))->setEnabled(On);
    menuBar()->findChild<QMenu *>(QStringLiteral("mnuHilfe"))->setEnabled(On);
    // Cost types also need a registered dialog, and letterhead setup a registered dialog too.
    action(QStringLiteral("actKostenarten"))->setEnabled(On && FKostenarten);
    action(QStringLiteral("actOptionen"))->setEnabled(bool(FOptionen));
    action(QStringLiteral("actPraxisEinrichten"))->setEnabled(On && FPraxiseinrichtung);
    // A restore stays reachable: it is the way back from a broken data folder.
    action(QStringLiteral("actDatensicherung"))->setEnabled(On);
    action(QStringLiteral("actPraxisAufServer"))->setEnabled(On);
    action(QStringLiteral("actPraxisInDateien"))->setEnabled(On);
    action(QStringLiteral("actBenutzer"))->setEnabled(On);
    action(QStringLiteral("actZugriffsprotokoll"))->setEnabled(On);
    // Each module's action gets its state from EnableModule.
    for (int Index = 0; Index < ModulAnzahl; ++Index)
        EnableModule(Index);
    UpdateSearchAction();
}

// The class is kept so WindowMessage can route a request to open it to ShowCostTypes. The
// navigator learns the class as its link target. The action state follows at once.
void TfmAnwendung::RegisterCostTypes(const QMetaObject *DialogClass, TKostenartenDialog Show)
{
    FKostenartenClass = DialogClass;
    FKostenarten = std::move(Show);
    TfmNavigator::SetZiel(TfmNavigator::TZiel::Kostenarten, DialogClass);
    ApplyConnectionState();
}

// The class is kept so WindowMessage can send an open request for it to ShowOptions; then the
// action state is updated.
void TfmAnwendung::RegisterOptions(const QMetaObject *DialogClass, TOptionenDialog Show)
{
    FOptionenClass = DialogClass;
    FOptionen = std::move(Show);
    TfmNavigator::SetZiel(TfmNavigator::TZiel::Optionen, DialogClass);
    ApplyConnectionState();
}

// Start runs in StartConnection; without it, the catalogs count as loaded at once. Stop runs in
// Reconnect before any database is closed.
void TfmAnwendung::SetCatalogLoaders(std::function<void()> Start, std::function<void()> Stop)
{
    FStartCatalogs = std::move(Start);
    FStopCatalogs = std::move(Stop);
}

// Create runs in StartConnection before the catalogs start. Release runs in Reconnect after the
// data windows are closed.
void TfmAnwendung::SetPatientDialog(std::function<void()> Create, std::function<void()> Release)
{
    FCreatePatientDialog = std::move(Create);
    FReleasePatientDialog = std::move(Release);
}

// Without a factory, F1 shows nothing.
void TfmAnwendung::SetHelpPageFactory(THilfeseiteFactory Factory)
{
    FHelpPageFactory = std::move(Factory);
}

void TfmAnwendung::AddLanguagePhase(TSprachPhase Phase)
{
    FSprachwechsel->AddPhase(std::move(Phase));
}

// Used by Reconnect from ShowOptions, by the demo practice and by restore. An empty function
// leaves the program unconnected after a reconnect.
void TfmAnwendung::SetConnectDBs(std::function<bool()> ConnectDBs)
{
    FConnectDBs = std::move(ConnectDBs);
}

// While the dialog runs, the action and the tool bar are disabled so it cannot open a second time.
// The scope guard restores them even when the dialog throws, and uses the state at that moment.
void TfmAnwendung::ShowCostTypes()
{
    if (!FKostenarten || !FConnected)
        return;
    QAction *Action = action(QStringLiteral("actKostenarten"));
    FToolBar->setEnabled(false);
    Action->setEnabled(false);
    const auto Restore = qScopeGuard([&] {
        Action->setEnabled(FConnected && FKostenarten);
        FToolBar->setEnabled(true);
    });
    FKostenarten(this);
}

void TfmAnwendung::RegisterPraxiseinrichtung(TPraxiseinrichtungDialog Show)
{
    FPraxiseinrichtung = std::move(Show);
    ApplyConnectionState();
}

// Does nothing without a connection, a registered dialog or the options module.
void TfmAnwendung::ShowPraxiseinrichtung(bool ErsterStart)
{
    if (!FConnected || !FPraxiseinrichtung || !dmKeloOptions())
        return;
    FPraxiseinrichtung(this, ErsterStart);
}

// Writes a demo practice with an external tool and reconnects afterwards. The tool is FDemoTool,
// or "kelo-demodata" beside the executable. It runs inside Reconnect, so data windows close before
// and reopen after. False when the tool is missing or reports an error.
bool TfmAnwendung::WriteDemoPractice()
{
    TADODatenModule *Daten = ADODatenModule();
    if (!FConnected || !Daten)
        return false;
    const QString Programm = FDemoTool.isEmpty()
                                 ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelo-demodata"))
                                 : FDemoTool;
    // A missing or non-executable tool is reported before anything is closed, so the practice
    // stays connected.
    if (!QFileInfo(Programm).isExecutable()) {
        MessageDialog(QStringLiteral("Die Demo-Praxis kann nicht angelegt werden: das Programm \u201Ekelo-demodata\u201C "
                                     "fehlt neben KeloProfessional (%1).")
                          .arg(QDir::toNativeSeparators(Programm)),
                      mtError, mbOK, 0);
        return false;
    }
    // The file names are read while the connections are still open, because they are closed next.
    const QString Praxis = Daten->ADOCKeloDaten().FileName();
    const QString Sprache = Daten->ADOCKeloLng().FileName();
    QString Fehler;
    // Reconnect runs this function as its connection step, and its result becomes the new
    // connection state. After a failed tool the program still reconnects to the files.
    Reconnect([&] {
        // The tool writes the files itself: no connection of ours may hold them.
        Daten->ADOCKeloDaten().Close();
        Daten->ADOCKeloBilder().Close();
        Daten->ADOCKeloLng().Close();
        QProgressDialog Fortschritt(QStringLiteral("Die Demo-Praxis wird angelegt \u2026"), QString(), 0, 0, this);
        Fortschritt.setWindowTitle(QStringLiteral("Demo-Praxis"));
        Fortschritt.setWindowModality(Qt::WindowModal);
        Fortschritt.setMinimumDuration(0);
        Fortschritt.show();
        QProcess Werkzeug;
        Werkzeug.setProgram(Programm);
        // Asks for 300 patients, names the language database, and gives the practice database as
        // the last argument.
        Werkzeug.setArguments({QStringLiteral("--patients"), QStringLiteral("300"), QStringLiteral("--lng"), Sprache,
                               Praxis});
        Werkzeug.start();
        // A tool that cannot start leaves its error text; the wait below is skipped.
        if (!Werkzeug.waitForStarted())
            Fehler = Werkzeug.errorString();
        else
            while (!Werkzeug.waitForFinished(100))
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Waiting runs in 100 ms steps, with events but no user input processed, so the progress
        // dialog paints while clicks and keys are held back. An exit code other than 0, or a
        // crash, is an error.
        if (Fehler.isEmpty() && (Werkzeug.exitStatus() != QProcess::NormalExit || Werkzeug.exitCode() != 0)) {
            // The tool's error output is used first. Exit code 2 with no error output gives
            // "Abbruch mit Code 2".
            Fehler = QString::fromLocal8Bit(Werkzeug.readAllStandardError()).trimmed();
            if (Fehler.isEmpty())
                Fehler = QStringLiteral("Abbruch mit Code %1").arg(Werkzeug.exitCode());
        }
        // The tool has finished, so the files are free and the normal connection function opens
        // them again.
        return FConnectDBs && FConnectDBs();
    });
    // Reported only after the reconnect, so the message does not stand over closed databases.
    if (!Fehler.isEmpty()) {
        MessageDialog(QStringLiteral("Die Demo-Praxis konnte nicht angelegt werden:\n%1").arg(Fehler), mtError, mbOK, 0);
        return false;
    }
    // The demo name makes UpdateDemoCaption add it to the title.
    if (TdmKeloOptions *Optionen = dmKeloOptions())
        Optionen->SetOption(QStringLiteral("Praxisname"), Praxiseinrichtung::DemoPraxisname());
    UpdateDemoCaption();
    return true;
}

// Adds " – " and the practice name only when the stored name equals the demo name. A real practice
// name keeps the plain title, and so does a missing option.
void TfmAnwendung::UpdateDemoCaption()
{
    QString Titel = applicationTitle();
    if (TdmKeloOptions *Optionen = dmKeloOptions(); FConnected && Optionen) {
        QString Name;
        if (Optionen->OptionText(QStringLiteral("Praxisname"), Name) && Name == Praxiseinrichtung::DemoPraxisname())
            Titel += QStringLiteral(" \u2013 ") + Name;
    }
    setWindowTitle(Titel);
}

// Shows the options dialog, then applies what it changed. The tool bar settings are written first,
// so the dialog starts from the current state.
void TfmAnwendung::ShowOptions()
{
    if (!FOptionen)
        return;
    QAction *Action = action(QStringLiteral("actOptionen"));
    // Stored before the dialog so its pages show the current tool bar and tip choices.
    StoreToolBarSettings();
    FToolBar->setEnabled(false);
    Action->setEnabled(false);
    const auto Restore = qScopeGuard([&] {
        Action->setEnabled(bool(FOptionen));
        FToolBar->setEnabled(true);
    });
    // The guard restores the action and the tool bar after the dialog, even if it throws.
    const TOptionenErgebnis Ergebnis = FOptionen(this);
    {
        TStdRegistry Registry(PlacementSettingsFile());
        const bool HasSection = Registry.OpenKey(TippsSection, false);
        // Re-read because the dialog may have changed them. Without the section, both are on.
        FToolBar->setVisible(!HasSection || Registry.ReadBoolDef(QStringLiteral("Symbolleiste"), true));
        SetHintsShown(!HasSection || Registry.ReadBoolDef(QStringLiteral("Screentipps"), true));
    }
    // Changed database paths need a full Reconnect through FConnectDBs.
    if (Ergebnis.DatenbankenGeaendert)
        Reconnect(FConnectDBs);
    // The dialog has stored the new size, so it is applied without writing it again.
    if (Ergebnis.AnzeigeGeaendert)
        SetDisplaySize(displaySize(), false);
}

// Hidden, not just disabled, for a user without the right. Called each time Extras opens, after
// sign-in and after user administration.
void TfmAnwendung::UpdateRoleActions()
{
    action(QStringLiteral("actBenutzer"))->setVisible(Benutzer::Darf(Benutzer::TRecht::Benutzerverwaltung));
    action(QStringLiteral("actZugriffsprotokoll"))->setVisible(Benutzer::Darf(Benutzer::TRecht::Zugriffsprotokoll));
}

// The practice owner's name comes from the letterhead settings and is empty without the options
// module. Afterwards the role actions are updated, since rights may have changed in the dialog.
void TfmAnwendung::ShowBenutzer()
{
    TADODatenModule *Daten = ADODatenModule();
    if (!FConnected || !Daten || !Benutzer::Darf(Benutzer::TRecht::Benutzerverwaltung))
        return;
    QString Inhaber;
    if (TdmKeloOptions *Optionen = dmKeloOptions())
        Inhaber = Praxiseinrichtung::Lesen(*Optionen).Praxisinhaber;
    TfmBenutzerverwaltung Dialog(Daten->ADOCKeloDaten(), Inhaber, this);
    Dialog.exec();
    UpdateRoleActions();
}

// The same Passwort is given for both password arguments. An empty error text means success; any
// other text is shown with the way to try again.
bool TfmAnwendung::SchalteAnmeldungEin(const QString &Inhaber, const QString &Passwort)
{
    TADODatenModule *Daten = ADODatenModule();
    if (!FConnected || !Daten)
        return false;
    const QString Fehler = Benutzerverwaltung::Einschalten(Daten->ADOCKeloDaten(), Inhaber, Passwort, Passwort, this);
    if (!Fehler.isEmpty()) {
        MessageDialog(QStringLiteral("Die Anmeldung wurde nicht eingeschaltet:\n%1\n\nSie k\u00F6nnen sie unter "
                                     "Extras \u203A Benutzer und Anmeldung einschalten.")
                          .arg(Fehler),
                      mtWarning, mbOK, 0);
        return false;
    }
    UpdateRoleActions();
    return true;
}

// The demo practice comes first; if it fails, sign-in is not switched on. Without a password,
// sign-in stays off.
void TfmAnwendung::NachPraxiseinrichtung(bool Demo, const QString &Inhaber, const std::optional<QString> &Passwort)
{
    if (Demo && !WriteDemoPractice())
        return;
    if (Passwort)
        SchalteAnmeldungEin(Inhaber, *Passwort);
}

void TfmAnwendung::ShowZugriffsprotokoll()
{
    TADODatenModule *Daten = ADODatenModule();
    if (!FConnected || !Daten || !Benutzer::Darf(Benutzer::TRecht::Zugriffsprotokoll))
        return;
    TfmZugriffsprotokoll Dialog(Daten->ADOCKeloDaten(), this);
    Dialog.exec();
}

// Needs only the data module, but the action is enabled only while connected.
void TfmAnwendung::ShowBackup()
{
    if (TADODatenModule *Daten = ADODatenModule()) {
        TfmDatensicherung Dialog(Daten->DataFolder(), Daten->SettingsFile(), this);
        Dialog.exec();
    }
}

// A cancelled file dialog returns an empty name, and nothing happens.
void TfmAnwendung::ShowRestore()
{
    if (!ADODatenModule())
        return;
    const QString Datei = QFileDialog::getOpenFileName(this, QStringLiteral("Wiederherstellen"), QString(),
                                                       QStringLiteral("Datensicherungen (*.kelobak)"));
    if (!Datei.isEmpty())
        RestoreFrom(Datei);
}

// Runs the restore step inside Reconnect with all three connections closed, so the files can be
// replaced. FConnectDBs then opens the restored data.
void TfmAnwendung::RestoreFrom(const QString &Datei)
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return;
    WiederherstellungAusfuehren(
        this, Datei, Daten->DataFolder(),
        [this, Daten](const std::function<void()> &Schritt) {
            Reconnect([&] {
                Daten->ADOCKeloDaten().Close();
                Daten->ADOCKeloBilder().Close();
                Daten->ADOCKeloLng().Close();
                Schritt();
                return FConnectDBs && FConnectDBs();
            });
        },
        QString(), Daten->SettingsFile());
}

namespace {

// The progress of a practice copy in a dialog with "Abbrechen".
Praxisumzug::TFortschritt UmzugFortschritt(QProgressDialog &Dialog)
{
    // The callback holds the dialog by reference, so it may only run while RunTransfer's dialog
    // exists. Totals are capped at 1 000 000 000 to fit an int: 3 000 000 000 rows show as that
    // cap. It returns false once "Abbrechen" was pressed.
    return [&Dialog](const Praxisumzug::TFortschrittStand &Stand) {
        Dialog.setMaximum(int(std::min<std::int64_t>(Stand.ZeilenGesamt, 1000000000)));
        Dialog.setValue(int(std::min<std::int64_t>(Stand.Zeilen, Dialog.maximum())));
        Dialog.setLabelText(QStringLiteral("%1 \u203A %2 wird \u00FCbertragen (Tabelle %3 von %4) \u2026")
                                .arg(Stand.Datenbank, Stand.Tabelle)
                                .arg(Stand.TabelleNr)
                                .arg(Stand.Tabellen));
        // Lets the click on "Abbrechen" and the repaint get through during the copy.
        QApplication::processEvents();
        return !Dialog.wasCanceled();
    };
}

} // namespace

// Checks and prepares a transfer. There must be a server entry, and every data window must close.
// On success Server holds the settings and the function returns true; each refusal is explained in
// a dialog and returns false.
bool TfmAnwendung::PrepareTransfer(TServerSettings &Server)
{
    TADODatenModule *Daten = ADODatenModule();
    if (!FConnected || !Daten)
        return false;
    const Praxisserver::TEinstellungen Einstellungen = Praxisserver::Lesen(Daten->SettingsFile());
    if (Einstellungen.Server.isEmpty()) {
        MessageDialog(QStringLiteral("Es ist noch kein Praxisserver eingetragen. Bitte tragen Sie ihn unter Extras \u203A Optionen \u203A "
                                     "\u201EDatenbanken\u201C ein (Server, Port, Datenbank, Benutzer)."),
                      mtInformation, mbOK, 0);
        return false;
    }
    // The copy reads one state of the data: no window may hold an edit
    // that is not stored yet.
    if (!CloseDataWindows()) {
        MessageDialog(QStringLiteral("Bitte speichern oder verwerfen Sie zuerst die ge\u00F6ffneten \u00C4nderungen; "
                                     "die Praxis wurde nicht \u00FCbertragen."),
                      mtInformation, mbOK, 0);
        return false;
    }
    Server = Einstellungen.Server;
    // Without a password file of its own, the standard one is used, if it exists.
    if (Server.passFile.isEmpty() && QFileInfo::exists(Praxisserver::StandardKennwortdatei()))
        Server.passFile = Praxisserver::StandardKennwortdatei();
    return true;
}

void TfmAnwendung::TransferToServer()
{
    TServerSettings Server;
    if (!PrepareTransfer(Server))
        return;
    TADODatenModule *Daten = ADODatenModule();
    // Nothing is copied unless the user answers yes; the message names the source folder and the
    // target database.
    if (MessageDialog(QStringLiteral("Die Praxisdaten aus \u201E%1\u201C werden in die Datenbank \u201E%2\u201C des Praxisservers "
                                     "kopiert. Die Datenbank muss leer sein; die lokalen Dateien bleiben unver\u00E4ndert.\n\nJetzt \u00FCbertragen?")
                          .arg(QDir::toNativeSeparators(Daten->DataFolder()), Server.description()),
                      mtConfirmation, mbYes | mbNo, 0)
        != mrYes)
        return;
    // The connection is opened inside the copy function, under RunTransfer's progress dialog and
    // error handling, and lives only as long as the copy.
    RunTransfer(QStringLiteral("Praxis auf den Praxisserver \u00FCbertragen"), [&](const Praxisumzug::TFortschritt &Fortschritt) {
        TADOConnection Verbindung;
        Verbindung.OpenServer(Server, QString());
        return Praxisumzug::PraxisZuServer(Daten->DataFolder(), Verbindung, Fortschritt);
    });
}

// Copies from the server into new files in a folder the user picks. A cancelled folder dialog
// returns an empty path, and nothing is copied.
void TfmAnwendung::TransferToFiles()
{
    TServerSettings Server;
    if (!PrepareTransfer(Server))
        return;
    const QString Ordner = QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner f\u00FCr die lokalen Dateien w\u00E4hlen"));
    if (Ordner.isEmpty())
        return;
    RunTransfer(QStringLiteral("Praxis in lokale Dateien \u00FCbertragen"), [&](const Praxisumzug::TFortschritt &Fortschritt) {
        TADOConnection Verbindung;
        Verbindung.OpenServer(Server, QString());
        return Praxisumzug::PraxisInDateien(Verbindung, Ordner, Fortschritt);
    });
}

// Runs a practice copy under a progress dialog and reports the result, a cancellation or a
// database error in a message.
void TfmAnwendung::RunTransfer(const QString &Titel,
                               const std::function<Praxisumzug::TPraxisbericht(const Praxisumzug::TFortschritt &)> &Kopie)
{
    QProgressDialog Dialog(QStringLiteral("Die Praxis wird \u00FCbertragen \u2026"), QStringLiteral("Abbrechen"), 0, 1, this);
    Dialog.setObjectName(QStringLiteral("dlgPraxisumzug"));
    Dialog.setWindowTitle(Titel);
    Dialog.setWindowModality(Qt::WindowModal);
    Dialog.setMinimumDuration(0);
    // Without auto close and auto reset, the dialog stays up when a table's rows reach the maximum
    // before the next table starts.
    Dialog.setAutoClose(false);
    Dialog.setAutoReset(false);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on every way out, including exceptions.
        const auto Cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const Praxisumzug::TPraxisbericht Bericht = Kopie(UmzugFortschritt(Dialog));
        Dialog.close();
        // The cursor is lifted for the report and set again afterwards, so the guard's restore
        // still matches one set.
        QApplication::restoreOverrideCursor();
        MessageDialog(QStringLiteral("Die Praxis wurde \u00FCbertragen und gepr\u00FCft:\n\n") + Bericht.Text(), mtInformation, mbOK, 0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } catch (const EAbort &) {
        Dialog.close();
        MessageDialog(QStringLiteral("Die \u00DCbertragung wurde abgebrochen; es wurde nichts ver\u00E4ndert."), mtInformation, mbOK, 0);
    } catch (const EDatabaseError &Fehler) {
        Dialog.close();
        MessageDialog(QStringLiteral("Die Praxis wurde nicht \u00FCbertragen:\n") + Fehler.message(), mtError, mbOK, 0);
    }
}

// Checks the three databases one after another. Cancellation is checked only between databases;
// the value shows how many are done.
void TfmAnwendung::CheckDatabases()
{
    TADODatenModule *Daten = ADODatenModule();
    if (!Daten)
        return;
    const QList<TADOConnection *> Verbindungen{&Daten->ADOCKeloDaten(), &Daten->ADOCKeloBilder(), &Daten->ADOCKeloLng()};
    // Each database is read whole in one step; between them the dialog
    // says which one is being read.
    QProgressDialog Fortschritt(QString(), QStringLiteral("Abbrechen"), 0, int(Verbindungen.size()), this);
    Fortschritt.setWindowTitle(QStringLiteral("Datenbanken prüfen"));
    Fortschritt.setWindowModality(Qt::WindowModal);
    Fortschritt.setMinimumDuration(0);
    QStringList Ergebnis;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto Cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Data, images and language, in this order, until done or cancelled.
    for (int i = 0; i < Verbindungen.size() && !Fortschritt.wasCanceled(); ++i) {
        Fortschritt.setLabelText(QStringLiteral("%1 wird geprüft (%2 von %3) …")
                                     .arg(QFileInfo(Verbindungen[i]->FileName()).fileName())
                                     .arg(i + 1)
                                     .arg(Verbindungen.size()));
        Fortschritt.setValue(i);
        QApplication::processEvents();
        Ergebnis << Absturzbericht::DatenbankenPruefen({Verbindungen[i]});
    }
    Fortschritt.setValue(int(Verbindungen.size()));
    // No message when no result line was gathered.
    if (Ergebnis.isEmpty())
        return;
    // Any line containing ": beschädigt" turns the message into a warning with the advice to
    // restore.
    const bool Beschaedigt = Ergebnis.join(QLatin1Char('\n')).contains(QStringLiteral(": beschädigt"));
    QString Text = QStringLiteral("Die Datenbanken wurden geprüft:\n") + Ergebnis.join(QLatin1Char('\n'));
    if (Beschaedigt)
        Text += QStringLiteral("\n\nBitte stellen Sie die beschädigte Datenbank aus einer Datensicherung wieder her "
                               "(Datei › Wiederherstellen …).");
    MessageDialog(Text, Beschaedigt ? mtWarning : mtInformation, mbOK, 0);
}

// Without a connection, the options open on a text from the resources; with one, the start page is
// left empty.
QString TfmAnwendung::OptionenStartseite() const
{
    return FConnected ? QString() : LoadResourceText(72);
}

// The content of the active document window, otherwise an active floating framework form that is
// not this window, otherwise nullptr.
QWidget *TfmAnwendung::activeWindow() const
{
    if (QMdiSubWindow *Sub = FMdiArea->activeSubWindow())
        return Sub->widget();
    // A floating framework window (the navigator) counts when it is active.
    QWidget *Active = QApplication::activeWindow();
    if (Active && Active != this && dynamic_cast<TKeloForm *>(Active))
        return Active;
    return nullptr;
}

// Enabled only for a connected host form that offers a search dialog.
void TfmAnwendung::UpdateSearchAction()
{
    auto *Host = dynamic_cast<THostForm *>(activeWindow());
    action(QStringLiteral("actSuchen"))->setEnabled(FConnected && Host && Host->SearchDialog());
}

void TfmAnwendung::RunSearchDialog()
{
    if (auto *Host = dynamic_cast<THostForm *>(activeWindow()))
        Host->RunSearchDialog();
}

void TfmAnwendung::BuildLanguageMenu()
{
    // Replaces the entries with the languages of the current connection.
    FSprachwechsel->BuildMenu();
}

bool TfmAnwendung::SwitchLanguage(int LanguageID)
{
    return FSprachwechsel->Switch(LanguageID);
}

QMenu *TfmAnwendung::languageMenu() const
{
    return menuBar()->findChild<QMenu *>(QStringLiteral("mnuSprache"));
}

// Registers the factory and class of a module. Its action state is set at once: connected with a
// factory, and for patients and tutorial also loaded catalogs.
void TfmAnwendung::RegisterModule(TModul Modul, const QMetaObject *ModuleClass, TModulFactory Factory)
{
    TModulEintrag &Eintrag = FModule[static_cast<int>(Modul)];
    Eintrag.ModuleClass = ModuleClass;
    Eintrag.Factory = std::move(Factory);
    // Patients and the tutorial wait for the catalogs.
    EnableModule(static_cast<int>(Modul));
    // The navigator's links reach the module by its class.
    static const std::array<std::optional<TfmNavigator::TZiel>, ModulAnzahl> NavigatorZiele{
        TfmNavigator::TZiel::Patienten, TfmNavigator::TZiel::Terminplanung, TfmNavigator::TZiel::Rechnungswesen,
        TfmNavigator::TZiel::Tutorial,  TfmNavigator::TZiel::Theorie,       TfmNavigator::TZiel::Hilfe,
        std::nullopt};
    // The table follows TModul order. The navigator has no target of its own (nullopt), so it gets
    // none.
    if (const auto Ziel = NavigatorZiele[static_cast<int>(Modul)])
        TfmNavigator::SetZiel(*Ziel, ModuleClass);
}

// Example: with a connection and a factory, patients stay disabled until CatalogsLoaded sets
// FCatalogsReady, and are enabled after; Terminkalender is enabled at once.
void TfmAnwendung::EnableModule(int Index)
{
    TModulEintrag &Eintrag = FModule[Index];
    const bool WaitsForCatalogs = Index == static_cast<int>(TModul::Patienten)
                                  || Index == static_cast<int>(TModul::Tutorial);
    // An open module stays reachable: its item brings it to the front.
    Eintrag.Action->setEnabled(FConnected && Eintrag.Factory && (!WaitsForCatalogs || FCatalogsReady));
}

// True only when the module's key exists and its "Aktiv" value is true; a missing key counts as
// inactive.
bool TfmAnwendung::IsActive(TModul Modul) const
{
    TStdRegistry Registry(PlacementSettingsFile());
    return Registry.OpenKey(activeSettingsKey(Modul), false) && Registry.ReadBoolDef(QStringLiteral("Aktiv"), false);
}

// True only for the navigator, and only when its settings key does not exist yet.
bool TfmAnwendung::FirstStartNavigator(TModul Modul) const
{
    // A practice that never had a navigator is new: it shows the way in.
    if (Modul != TModul::Navigator)
        return false;
    TStdRegistry Registry(PlacementSettingsFile());
    return !Registry.OpenKey(activeSettingsKey(Modul), false);
}

// Opens the modules stored as active. Patients and tutorial are not in the list, since
// CatalogsLoaded opens them. Unregistered or already open modules are skipped.
void TfmAnwendung::OpenActiveModules()
{
    if (!FConnected)
        return;
    for (TModul Modul : {TModul::Terminkalender, TModul::Rechnungswesen, TModul::Theorie, TModul::Hilfe,
                         TModul::Navigator}) {
        const TModulEintrag &Eintrag = FModule[static_cast<int>(Modul)];
        if (!Eintrag.Factory || Eintrag.Instance)
            continue;
        if (IsActive(Modul)) {
            OpenModul(Modul);
        } else if (FirstStartNavigator(Modul)) {
            // Docked at the left, where a new practice sees where to begin.
            OpenModul(Modul);
            // After the first-start open, the navigator is docked at the left unless its factory
            // already placed it on a site.
            if (QWidget *Navigator = Eintrag.Instance)
                if (TSideDockSites *Sites = TSideDockSites::Find(Navigator); Sites && !TSideDockSite::SiteOf(Navigator))
                    Sites->Site(TDockEdge::Left)->DockDrop(Navigator);
        }
    }
}

// Only the first show runs the startup. Later shows, after restoring from minimized for example,
// only reach the base class.
void TfmAnwendung::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    if (FShown)
        return;
    FShown = true;
    if (BilderModule())
        KeloAnzeige::Anwenden(*BilderModule());
    // Only for a stored size above 1, tool bar and balloon font are sized again once the display
    // settings are applied.
    if (displaySize() > 1) {
        ApplyToolBarSize();
        TActor::Instance().SetBalloonFontSize(BalloonFontSize(Magnification()));
    }
    // Catalog loading starts first. Role actions and modules stored as active follow; patients and
    // tutorial come when their catalogs arrive.
    StartConnection();
    UpdateRoleActions();
    OpenActiveModules();
    // A new practice is asked for its letterhead once the window stands.
    if (FConnected && FPraxiseinrichtung && dmKeloOptions() && ADODatenModule()) {
        bool Neu = false;
        try {
            // A database error leaves Neu false, so no letterhead dialog appears.
            Neu = Praxiseinrichtung::IstNeuePraxis(*dmKeloOptions(), *ADODatenModule());
        } catch (const EDatabaseError &) {
            // A practice whose database cannot say is not new.
        }
        // Deferred until the show event has returned, so the dialog appears over a window that
        // stands on screen.
        if (Neu)
            QTimer::singleShot(0, this, [this] { ShowPraxiseinrichtung(true); });
    }
}

// Closes every data window and returns whether all of them closed. That covers the document
// windows except the navigator and the visible floating framework forms that are not dock pages.
// The list is closed from its end: floating forms first, then document windows from newest to
// oldest.
bool TfmAnwendung::CloseDataWindows()
{
    QWidget *Navigator = FModule[static_cast<int>(TModul::Navigator)].Instance;
    // The framework windows outside the document area (not the navigator;
    // floating pages go with their host window).
    QList<QPointer<QWidget>> Windows;
    bool AllClosed = true;
    // Creation order; the reverse walk below closes the newest first.
    for (QMdiSubWindow *Sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (Sub->widget() != Navigator)
            Windows.append(Sub);
    for (QWidget *Window : QApplication::topLevelWidgets())
        if (Window != this && Window != Navigator && Window->isVisible() && dynamic_cast<TKeloForm *>(Window)
            && !dynamic_cast<TDockForm *>(Window))
            Windows.append(Window);
    for (auto It = Windows.rbegin(); It != Windows.rend(); ++It) {
        // QPointer is null for a window an earlier close already deleted.
        if (!*It)
            continue;
        auto *Sub = qobject_cast<QMdiSubWindow *>(It->data());
        QWidget *Content = Sub ? Sub->widget() : It->data();
        // The module is looked up before closing, while the window is still registered.
        const int Index = ModuleOf(Content);
        // A window may refuse (its unsaved edit kept); it stays registered.
        const bool Closed = (*It)->close();
        // A single refusal makes the result false, but the remaining windows are still asked.
        AllClosed = AllClosed && Closed;
        // A window that did not report its closing is marked here.
        if (Closed && Index >= 0 && FModule[Index].Instance)
            ModuleClosed(Content);
    }
    // False when any window refused; callers such as PrepareTransfer then stop.
    return AllClosed;
}

// The order of the steps matters: loaders stop before any database closes, windows close before
// the patient dialog is released, and the bridge is dropped before the connection changes.
void TfmAnwendung::Reconnect(const std::function<bool()> &ConnectDBs)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto RestoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // No loader may read a database while it is exchanged.
    if (FStopCatalogs)
        FStopCatalogs();
    // While FReopen is set, ModuleClosed writes "Aktiv" true for each closed module, so
    // OpenActiveModules below reopens them.
    FReopen = true;
    CloseDataWindows();
    if (FReleasePatientDialog)
        FReleasePatientDialog();
    FReopen = false;
    // Catalogs from the old connection must not count toward the new one.
    FCatalogBits = 0;
    FCatalogsReady = false;
    // The bridge reads through the connection that is exchanged now.
    SetServerBridge(nullptr);
    // Pending events from the closed windows are handled before the databases are exchanged.
    QApplication::processEvents();
    // A missing or failing function leaves the program unconnected; ConnectionStep then keeps only
    // the options reachable.
    FConnected = ConnectDBs && ConnectDBs();
    // A program that started without databases gets its menus, language
    // and settings now.
    ConnectionStep();
    StartConnection();
    OpenActiveModules();
    UpdateWindowMenu();
}

// Does nothing for an unregistered or already open module. A database error or standard exception
// from the factory becomes an error dialog, shown after cursor and tool bar are back.
void TfmAnwendung::OpenModul(TModul Modul)
{
    TModulEintrag &Eintrag = FModule[static_cast<int>(Modul)];
    if (!Eintrag.Factory || Eintrag.Instance)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FToolBar->setEnabled(false);
    // Disabled while the factory runs, against a second open. EnableModule then sets the state
    // again, with the module open or not.
    Eintrag.Action->setEnabled(false);
    QString Failure;
    try {
        // The factory creates the window and returns it. An exception leaves Instance null.
        Eintrag.Instance = Eintrag.Factory(*this);
    } catch (const EDatabaseError &Error) {
        Failure = Error.message();
    } catch (const std::exception &Error) {
        Failure = QString::fromLocal8Bit(Error.what());
    }
    EnableModule(static_cast<int>(Modul));
    // A docked navigator is laid out anew so that it fits its site.
    if (Modul == TModul::Navigator && Eintrag.Instance && TSideDockSite::SiteOf(Eintrag.Instance)) {
        Eintrag.Instance->hide();
        Eintrag.Instance->show();
    }
    FToolBar->setEnabled(true);
    QApplication::restoreOverrideCursor();
    UpdateWindowMenu();
    // Shown only after cursor and tool bar are restored, so the dialog is not covered by a wait
    // state.
    if (!Failure.isEmpty())
        MessageDialog(QStringLiteral("Das Fenster „%1“ kann nicht geöffnet werden.\n%2")
                          .arg(moduleCaption(Modul), Failure),
                      mtError, mbOK, 0);
}

// An open module is brought to the front instead of being created twice.
void TfmAnwendung::ShowModul(TModul Modul)
{
    if (QWidget *Instance = FModule[static_cast<int>(Modul)].Instance)
        KeloMdi::BringToFront(FMdiArea, Instance);
    else
        OpenModul(Modul);
}

// Visible document contents in creation order, then the visible, non-modal floating framework
// forms.
QList<QWidget *> TfmAnwendung::OpenWindows() const
{
    QList<QWidget *> Windows;
    for (QMdiSubWindow *Sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (Sub->widget() && !Sub->isHidden())
            Windows.append(Sub->widget());
    // The tool windows and torn-off pages of the framework float beside it.
    for (QWidget *Window : QApplication::topLevelWidgets())
        if (Window != this && Window->isVisible() && dynamic_cast<TKeloForm *>(Window) && !Window->isModal())
            Windows.append(Window);
    return Windows;
}

// Rebuilt each time the window menu opens. Earlier entries are removed and deleted later, since
// the menu is in the middle of showing. Example: the third window titled "Patienten" appears as
// "&3 Patienten"; the tenth has no accelerator.
void TfmAnwendung::BuildWindowList()
{
    for (QAction *Entry : std::as_const(FWindowListActions)) {
        FWindowMenu->removeAction(Entry);
        Entry->deleteLater();
    }
    FWindowListActions.clear();
    const QList<QWidget *> Windows = OpenWindows();
    if (Windows.isEmpty())
        return;
    FWindowListActions << FWindowMenu->addSeparator();
    QWidget *Active = activeWindow();
    int Number = 0;
    for (QWidget *Window : Windows) {
        // A window without a title is listed by its object name.
        QString Title = Window->windowTitle();
        if (Title.isEmpty())
            Title = Window->objectName();
        ++Number;
        // The first nine are reached by their digit, as in every window list.
        const QString Caption = Number <= 9 ? QStringLiteral("&%1 %2").arg(Number).arg(Title) : Title;
        QAction *Entry = FWindowMenu->addAction(Caption);
        Entry->setObjectName(QStringLiteral("actFensterliste%1").arg(Number));
        Entry->setCheckable(true);
        // The active window carries the check mark.
        Entry->setChecked(Window == Active);
        // The target is held by a QPointer, so a window closed before the click is not used as a
        // raw pointer.
        connect(Entry, &QAction::triggered, this,
                [this, Target = QPointer<QWidget>(Window)] { KeloMdi::BringToFront(FMdiArea, Target); });
        FWindowListActions << Entry;
    }
}

// The index of the module whose open instance is Window; -1 for null or for any other window.
int TfmAnwendung::ModuleOf(const QWidget *Window) const
{
    for (int Index = 0; Index < ModulAnzahl; ++Index)
        if (Window && FModule[Index].Instance == Window)
            return Index;
    return -1;
}

// The index of the module registered with this class; -1 for null or an unknown class.
int TfmAnwendung::ModuleOfClass(const QMetaObject *ModuleClass) const
{
    for (int Index = 0; Index < ModulAnzahl; ++Index)
        if (ModuleClass && FModule[Index].ModuleClass == ModuleClass)
            return Index;
    return -1;
}

// A host form writes under its own settings key, a module window under its module key. Other
// windows write nothing.
void TfmAnwendung::WriteActive(QWidget *Window, bool Value)
{
    QString Key;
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

// Writes true while reopening or terminating and false otherwise. A module the user closes during
// work is not reopened at the next start; one still open at the end of the program is.
void TfmAnwendung::ModuleClosed(QWidget *Window)
{
    // At the end of the program every window still open is to come back.
    WriteActive(Window, FReopen || ApplicationTerminating());
    const int Index = ModuleOf(Window);
    if (Index < 0)
        return;
    // The module can now be opened again, and its action follows.
    FModule[Index].Instance = nullptr;
    EnableModule(Index);
    // Deferred, so the menu reflects the state after the window is gone.
    QTimer::singleShot(0, this, &TfmAnwendung::UpdateWindowMenu);
}

// Handles messages from host windows and open requests. 0 means not handled; 1 means an open
// request was served.
LRESULT TfmAnwendung::WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_HOSTNOTIFY) {
        switch (WParam) {
        case HN_HOSTCLOSING:
            ModuleClosed(reinterpret_cast<QWidget *>(LParam));
            break;
        case HN_CATALOGLOADED:
            // Only the three catalogs 0 to 2 count.
            if (LParam < 0 || LParam > 2)
                break;
            // Example: catalogs 0 and 2 arrive, giving 5. Catalog 1 makes it 7, so the mask resets
            // and CatalogsLoaded runs. A repeated arrival of the same catalog changes nothing.
            FCatalogBits |= 1 << LParam;
            if (FCatalogBits == 7) {
                FCatalogBits = 0;
                CatalogsLoaded();
            }
            break;
        default: // created windows and the assistant need nothing here
            break;
        }
        return 0;
    }
    if (Msg == WM_OPENMODULE) {
        // What the sender did just before (a click, a closing window) ends first.
        QApplication::processEvents();
        // The class named by WParam; cost types and options have their own dialogs rather than
        // modules.
        const QMetaObject *Class = ModuleClassOf(WParam);
        if (Class && Class == FKostenartenClass) {
            ShowCostTypes();
            return 1;
        }
        if (Class && Class == FOptionenClass) {
            ShowOptions();
            return 1;
        }
        const int Index = ModuleOfClass(Class);
        if (Index < 0)
            return 0;
        TModulEintrag &Eintrag = FModule[Index];
        // An open module comes to the front. A closed one opens only if its action is enabled, so
        // requests follow the connection and catalog state.
        if (Eintrag.Instance)
            KeloMdi::BringToFront(FMdiArea, Eintrag.Instance);
        else if (Eintrag.Action->isEnabled())
            OpenModul(static_cast<TModul>(Index));
        return 1;
    }
    return 0;
}

// Opens patients and tutorial when they are stored as active, and otherwise enables their actions.
// Unregistered or open ones are skipped.
void TfmAnwendung::CatalogsLoaded()
{
    FCatalogsReady = true;
    for (TModul Modul : {TModul::Patienten, TModul::Tutorial}) {
        TModulEintrag &Eintrag = FModule[static_cast<int>(Modul)];
        if (!Eintrag.Factory || Eintrag.Instance)
            continue;
        if (IsActive(Modul))
            OpenModul(Modul);
        else
            EnableModule(static_cast<int>(Modul));
    }
}

void TfmAnwendung::OpenPublisherPage()
{
    // The address may be changed in the settings ("Parameter", "Internetseite").
    QString Address = PublisherPage;
    {
        TStdRegistry Registry(PlacementSettingsFile());
        if (Registry.OpenKey(QStringLiteral("Parameter"), false))
            Address = Registry.ReadStringDef(QStringLiteral("Internetseite"), PublisherPage);
    }
    // FUrlOpener, when set, replaces the desktop opener; false from either shows the address in a
    // message.
    const bool Opened = FUrlOpener ? FUrlOpener(QUrl(Address)) : QDesktopServices::openUrl(QUrl(Address));
    // Without a browser the desktop opens nothing and says nothing: the
    // address at least can be read and typed elsewhere.
    if (!Opened)
        MessageDialog(QStringLiteral("Die Internetseite kann nicht ge\u00F6ffnet werden, weil kein Browser "
                                     "eingerichtet ist. Die Adresse lautet:\n%1")
                          .arg(Address),
                      mtInformation, mbOK, 0);
}

void TfmAnwendung::SetUrlOpener(std::function<bool(const QUrl &)> Opener)
{
    FUrlOpener = std::move(Opener);
}

// "Schließen" needs a current document window. Arranging needs at least one document window.
// "Größe wiederherstellen" needs an active frame other than this window that is not exactly 637 by
// 409 pixels.
void TfmAnwendung::UpdateWindowMenu()
{
    const bool Any = !FMdiArea->subWindowList().isEmpty();
    action(QStringLiteral("actSchliessen"))->setEnabled(FMdiArea->currentSubWindow() != nullptr);
    for (const char *Name : {"actUeberlappend", "actNebeneinander", "actUntereinander", "actSymbole",
                             "actVerkleinern"})
        action(QString::fromLatin1(Name))->setEnabled(Any);
    QWidget *Active = ActiveFrame();
    action(QStringLiteral("actGroesse"))
        ->setEnabled(Active && Active != this && !(Active->width() == 637 && Active->height() == 409));
}

// The document frame around the active content, or the floating form itself; nullptr when none is
// active.
QWidget *TfmAnwendung::ActiveFrame() const
{
    QWidget *Active = activeWindow();
    if (!Active)
        return nullptr;
    if (auto *Sub = qobject_cast<QMdiSubWindow *>(Active->parentWidget()))
        return Sub;
    return Active;
}

// Returns the active frame to its normal state and its design size, 637 by 409 scaled to the
// display size, or exactly that without an image module.
void TfmAnwendung::RestoreActiveSize()
{
    QWidget *Frame = ActiveFrame();
    if (!Frame)
        return;
    Frame->showNormal();
    Frame->resize(Scaled(637), Scaled(409));
    // Its pages take their design size too: a floating one at once, a
    // docked one when it is torn off next.
    if (auto *Host = dynamic_cast<THostForm *>(activeWindow())) {
        // The design size of a page is 386 by 350, scaled the same way.
        const QSize PageSize(Scaled(386), Scaled(350));
        for (TDockForm *Page : Host->DockForms()) {
            if (Page->Floating())
                Page->resize(PageSize);
            else
                Page->SetUndockedSize(PageSize);
        }
    }
    // The frame now has its design size, so the size action may change state.
    UpdateWindowMenu();
}

// Writes tool bar visibility and screen tips under the tips section.
void TfmAnwendung::StoreToolBarSettings()
{
    try {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(TippsSection, true);
        // Hidden by the user, not merely not shown yet.
        Registry.WriteBool(QStringLiteral("Symbolleiste"), !FToolBar->isHidden());
        Registry.WriteBool(QStringLiteral("Screentipps"), FHintsShown);
    } catch (const ESettingsWriteError &) {
        // Only a preference; closing must not fail for it.
    }
}

// Settings and placement are saved first. The filter is removed so closing windows cause no
// edit-menu updates. The terminating flag is set before the document windows close, so each
// closing module records "Aktiv" true for the next start.
void TfmAnwendung::closeEvent(QCloseEvent *Event)
{
    StoreToolBarSettings();
    SavePlacement();
    qApp->removeEventFilter(this);
    SetApplicationTerminating(true);
    FMdiArea->closeAllSubWindows();
    QMainWindow::closeEvent(Event);
}
