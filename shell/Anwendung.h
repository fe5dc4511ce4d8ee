#pragma once

#include "framework/KeloForms.h"
#include "shell/Sprachwechsel.h"
#include "shell/Verbindungsschritte.h"
#include "core/PgSession.h"
#include "core/Praxisumzug.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class TADODatenModule;
class TProgramHints;
class TServerBridge;
class TSideDockSites;
class TdmKeloOptions;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QUrl;
class QToolBar;

// What the options dialog reports when it closes.
struct TOptionenErgebnis
{
    bool DatenbankenGeaendert = false;  // the main window reconnects
    bool AnzeigeGeaendert = false;      // "Komponenten" is applied again
};

// The module windows the main window opens as single instances.
enum class TModul { Patienten, Terminkalender, Rechnungswesen, Tutorial, Theorie, Hilfe, Navigator };
inline constexpr int ModulAnzahl = 7;

// The program's main frame: a multiple-document area that hosts the module
// windows as child windows, with the menus, the tool bar and the status bar
// that reach them. Modules join by RegisterModule(); until a module has
// registered, its menu item and tool button stay disabled.
class TfmAnwendung : public QMainWindow, public TMessageHandler
{
    Q_OBJECT
public:
    using TModulFactory = std::function<QWidget *(TfmAnwendung &)>;

    explicit TfmAnwendung(bool Connected = true, QWidget *parent = nullptr);
    ~TfmAnwendung() override;

    QMdiArea *mdiArea() const { return FMdiArea; }
    // The sites beside the document area; they take only the navigator.
    TSideDockSites *dockSites() const { return FDockSites; }
    QToolBar *toolBar() const { return FToolBar; }
    QLabel *clockLabel() const { return FClock; }
    QLabel *hintLabel() const { return FHint; }
    // The practice server's field of the status bar: empty while all is
    // well, else TServerBridge's German text (connection lost, restored).
    QLabel *serverLabel() const { return FServer; }

    // The live link to the other workstations of a practice server, made at
    // every connection to one (and dropped at every other); a test may give
    // its own. Its losses and returns show in serverLabel(), a change that
    // was lost with the connection in a message.
    TServerBridge *serverBridge() const { return FServerBridge.get(); }
    void SetServerBridge(std::unique_ptr<TServerBridge> Bridge);

    static QString applicationTitle();
    static QString clockText(const QTime &Time);
    static QString moduleCaption(TModul Modul);
    static QString activeSettingsKey(TModul Modul);

    // The module window class and how to make its window; enables the
    // module's item and button (when the program is connected).
    void RegisterModule(TModul Modul, const QMetaObject *ModuleClass, TModulFactory Factory);
    QAction *moduleAction(TModul Modul) const { return FModule[static_cast<int>(Modul)].Action; }
    QWidget *moduleInstance(TModul Modul) const { return FModule[static_cast<int>(Modul)].Instance; }
    void OpenModul(TModul Modul);
    // Brings an open module window to the front, else opens it (its item in
    // "Ansicht" and its tool button).
    void ShowModul(TModul Modul);
    // The module and tool windows open now: the document area's windows in
    // the order they were opened, then the floating framework windows.
    QList<QWidget *> OpenWindows() const;

    QAction *action(const QString &Name) const;
    bool connected() const { return FConnected; }

    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override;

    // Opens every registered module whose "Aktiv" is set; patients and the
    // tutorial wait for the catalogs instead. Runs at the first show.
    void OpenActiveModules();
    // Closes the module windows (marking them "Aktiv"), connects again and
    // reopens what was open. ConnectDBs answers whether the program is connected.
    void Reconnect(const std::function<bool()> &ConnectDBs);

    // One radio item per language of the data module, in the language
    // index's post-order; choosing one switches the program's language.
    void BuildLanguageMenu();
    QMenu *languageMenu() const;
    // Switches and re-translates; returns false when the language stays.
    bool SwitchLanguage(int LanguageID);

    // Display size 1 (small), 2 (medium) or 3 (large): stored as
    // "Komponenten", applied to the image module and announced to every
    // framework window.
    void SetDisplaySize(int Value, bool Store = true);
    int displaySize() const;

    // The modal dialogs of the extras menu: their class (WM_OPENMODULE names
    // them) and how to show one. Until registered their items stay disabled.
    using TKostenartenDialog = std::function<void(QWidget *Parent)>;
    using TOptionenDialog = std::function<TOptionenErgebnis(QWidget *Parent)>;
    void RegisterCostTypes(const QMetaObject *DialogClass, TKostenartenDialog Show);
    void RegisterOptions(const QMetaObject *DialogClass, TOptionenDialog Show);
    void ShowCostTypes();
    void ShowOptions();
    // "Extras › Praxis einrichten …" and the first start of a new practice:
    // how the assistant is opened (it does not wait for the user; a demo
    // practice chosen in it comes by WriteDemoPractice). Until registered
    // the item stays disabled and a first start asks nothing.
    using TPraxiseinrichtungDialog = std::function<void(QWidget *Parent, bool ErsterStart)>;
    void RegisterPraxiseinrichtung(TPraxiseinrichtungDialog Show);
    void ShowPraxiseinrichtung(bool ErsterStart);
    // Fills the empty practice with the demo practice of the tool
    // kelo-demodata beside the program: the databases are closed while it
    // writes and connected again afterwards; the caption says "Demo-Praxis".
    // False (with a German message) when the tool is missing or fails.
    bool WriteDemoPractice();
    // The tool's file; beside the program unless set (tests).
    void SetDemoTool(const QString &Programm) { FDemoTool = Programm; }
    // "Extras › Benutzer und Anmeldung …" (the owner; everyone while the
    // practice does not sign in) and "Extras › Zugriffsprotokoll …" (the owner).
    void ShowBenutzer();
    void ShowZugriffsprotokoll();
    // Switches sign-in on for the practice in use with Inhaber as its owner
    // (the first-start assistant) and shows the recovery key; a refusal is
    // shown in German. False when it stays off.
    bool SchalteAnmeldungEin(const QString &Inhaber, const QString &Passwort);
    // What the first-start assistant leaves to do: the demo practice when
    // chosen, then sign-in when a password was given. The demo practice
    // replaces the practice file, so sign-in comes after it, into the file
    // that is then in use.
    void NachPraxiseinrichtung(bool Demo, const QString &Inhaber, const std::optional<QString> &Passwort);
    // Shows the items of the extras menu the signed-in role may use; run at
    // the first show and after every change of user.
    void UpdateRoleActions();
    // "Datei › Datensicherung …" and "Datei › Wiederherstellen …".
    void ShowBackup();
    void ShowRestore();
    // The restore of a chosen backup file (also a file the desktop opened
    // the program with): check, confirmation, exchange of the data folder.
    void RestoreFrom(const QString &Datei);
    // "Datei › Praxis auf den Praxisserver übertragen …" and "… in lokale
    // Dateien übertragen …": the whole practice copied and checked
    // (core/Praxisumzug.h) after every window was closed, so that no edit
    // waits unsaved; progress with cancel, the per-table report at the end.
    void TransferToServer();
    void TransferToFiles();
    // "Datei › Datenbanken prüfen …": every page of the connected databases
    // read (progress between them), the result said per database.
    void CheckDatabases();
    // The server of the settings, after all windows closed; false (after
    // telling the user) when there is none or a window kept its edit.
    bool PrepareTransfer(TServerSettings &Server);
    void RunTransfer(const QString &Titel,
                     const std::function<Praxisumzug::TPraxisbericht(const Praxisumzug::TFortschritt &)> &Kopie);
    // Closes the module windows (each may ask to store its edit); false when
    // one stayed open.
    bool CloseDataWindows();
    // The page the options dialog opens on: without a connection the
    // "Datenbanken" page, so that the paths can be corrected at once;
    // otherwise empty (the dialog's own choice).
    QString OptionenStartseite() const;

    // The catalog loaders: Start begins loading the three catalogs in the
    // background (each reports its end with WM_HOSTNOTIFY 3), Stop ends them
    // and waits for their end.
    void SetCatalogLoaders(std::function<void()> Start, std::function<void()> Stop);
    // The patient dialog lives from one connection to the next.
    void SetPatientDialog(std::function<void()> Create, std::function<void()> Release);
    // The help page window that F1 opens for the help context of the
    // focused control ("HelpContext" property of it or of a parent).
    using THilfeseiteFactory = std::function<QWidget *(QWidget *Owner)>;
    void SetHelpPageFactory(THilfeseiteFactory Factory);
    // Opens the help page for a context number; false when there is none.
    bool ShowContextHelp(int Context);
    // The help context of a control: that of the nearest control, from it
    // outwards, that has a "HelpContext" property or whose window class has
    // a registered help context (a framed document window counts with the
    // window it frames).
    static int HelpContextOf(const QWidget *Widget);
    // The help page of every window of a class (and of its subclasses that
    // register none of their own), unless the window or a control in it
    // names its own page. Windows of classes the program registers nothing
    // for have no help.
    static void RegisterHelpContext(const QMetaObject *WindowClass, int Context);
    static int RegisteredHelpContext(const QMetaObject *WindowClass);
    // Every registered window class with its help context.
    static QList<QPair<const QMetaObject *, int>> RegisteredHelpContexts();
    // Re-translating steps beyond the windows, run in the order added.
    void AddLanguagePhase(TSprachPhase Phase);
    // How the reconnection after changed database settings connects; the
    // data module's ConnectDBs unless set.
    void SetConnectDBs(std::function<bool()> ConnectDBs);

    // The window the edit menu's search and "&Größe wiederherstellen" act
    // on: the active child window, or an active floating framework window.
    QWidget *activeWindow() const;
    void RunSearchDialog();

    // "Screentipps": tool tips and program hints shown.
    bool hintsShown() const { return FHintsShown; }
    TProgramHints *programHints() const { return FProgramHints; }
    void SetHintsShown(bool Value);
    // The assistant's balloon font at the current display size.
    static int BalloonFontSize(double Magnification);

    // Enables cut, copy, paste and delete for the focused control.
    void UpdateEditMenu();

    // Re-evaluates the window menu and "&Schließen"; also run whenever the
    // active child changes.
    void UpdateWindowMenu();
    // The list of open windows at the end of the "Fenster" menu.
    void BuildWindowList();

    // "KeloProfessional im &Internet": the publisher's page in the desktop's
    // browser; without one, a message with the address.
    void OpenPublisherPage();
    // How a web address is opened (QDesktopServices unless set); answers
    // whether a browser took it.
    void SetUrlOpener(std::function<bool(const QUrl &)> Opener);

protected:
    void closeEvent(QCloseEvent *Event) override;
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    struct TModulEintrag
    {
        QAction *Action = nullptr;
        const QMetaObject *ModuleClass = nullptr;
        TModulFactory Factory;
        QPointer<QWidget> Instance;
    };

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void ApplyConnectionState();
    // The demo practice says so in the caption, so that nobody takes it for real data.
    void UpdateDemoCaption();
    void ConnectionStep();
    void LoadPlacement();
    void SavePlacement();
    void CatalogsLoaded();
    QWidget *ActiveFrame() const;
    void StartConnection();
    void ApplyTipSettings();
    void UpdateSearchAction();
    QWidget *ToolButton(const QString &ActionName) const;
    QAction *AddAction(const QString &Name, const QString &Caption, const QString &Hint, int ImageIndex = -1);
    void UpdateClock();
    void RestoreActiveSize();
    void ModuleClosed(QWidget *Window);
    bool IsActive(TModul Modul) const;
    // The navigator at the first start: it has never been opened or closed.
    bool FirstStartNavigator(TModul Modul) const;
    void EnableModule(int Index);
    void WriteActive(QWidget *Window, bool Value);
    int ModuleOf(const QWidget *Window) const;
    int ModuleOfClass(const QMetaObject *ModuleClass) const;
    void StoreToolBarSettings();
    void ApplyToolBarSize();
    void RunEditCommand(const char *Command);
    void StartServerBridge();

    QMdiArea *FMdiArea;
    TSideDockSites *FDockSites = nullptr;
    QToolBar *FToolBar = nullptr;
    QLabel *FClock = nullptr;
    QLabel *FHint = nullptr;
    QLabel *FServer = nullptr;
    std::unique_ptr<TServerBridge> FServerBridge;
    QTimer *FClockTimer = nullptr;
    QMenu *FWindowMenu = nullptr;
    QList<QAction *> FWindowListActions;
    QActionGroup *FSizeGroup = nullptr;
    TSprachwechsel *FSprachwechsel = nullptr;
    QList<QAction *> FActions;
    std::array<TModulEintrag, ModulAnzahl> FModule;
    bool FConnected;
    bool FReopen = false;
    int FCatalogBits = 0;
    bool FShown = false;
    bool FHintsShown = true;
    TProgramHints *FProgramHints = nullptr;
    bool FCatalogsReady = false;
    QMenu *FSizeMenu = nullptr;
    const QMetaObject *FKostenartenClass = nullptr;
    TKostenartenDialog FKostenarten;
    const QMetaObject *FOptionenClass = nullptr;
    TOptionenDialog FOptionen;
    TPraxiseinrichtungDialog FPraxiseinrichtung;
    QString FDemoTool;
    std::function<void()> FStartCatalogs, FStopCatalogs;
    std::function<void()> FCreatePatientDialog, FReleasePatientDialog;
    THilfeseiteFactory FHelpPageFactory;
    std::function<bool()> FConnectDBs;
    std::function<bool(const QUrl &)> FUrlOpener;
};
