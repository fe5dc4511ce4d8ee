#pragma once

#include "core/KeloWindowMessages.h"
#include "core/VarAVLTree.h"
#include "framework/DisplaySizeTargets.h"
#include "framework/KeloComCtrls.h"
#include "framework/KeloFormScaling.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// The framework windows. A module window derives from THostForm, a content
// window from TDockForm, and both build their widgets in the constructor and
// end it with FinishCreation():
//
//   TfmPatienten::TfmPatienten(QWidget *Owner) : THostForm(Owner, "Patienten")
//   {
//       ... splitter "splSeiten" with panel "pnlSteuerung" and THostPageControl "pgcSeiten_1" ...
//       FBefunde = new TfmBefunde(this, "Befunde", pgcSeiten, pnlSteuerung);
//       FinishCreation();   // translation, placement, WM_HOSTNOTIFY(2)
//   }
//
// A window reacts to messages by overriding the hooks (DoChanged …) and tells
// the others about a stored change with
//   BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_PATIENTENDATA, MA_CHANGED), RecordParam(&Data));

class QAction;
class QMenu;
class QMdiSubWindow;
class QSplitter;
class THostForm;
class TStdRegistry;

// Anything that answers the private window messages: the framework forms and
// the main window.
class TMessageHandler
{
public:
    virtual ~TMessageHandler() = default;
    virtual LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) = 0;
};

// Delivers the message at once and returns the reply; 0 when the receiver
// does not answer window messages (or is nullptr).
LRESULT SendMessage(QObject *Receiver, unsigned Msg, WPARAM WParam, LPARAM LParam);
// Delivers the message from the event loop, unless the receiver is gone by then.
void PostMessage(QObject *Receiver, unsigned Msg, WPARAM WParam, LPARAM LParam);

// Sends the message to every framework form except `Except` and answers the
// AND of the replies (0 when any form refused). The broadcast observer hears
// it first: a stored change announced here reaches the other workstations
// of a practice server too.
LRESULT BroadcastToForms(unsigned Msg, WPARAM WParam, LPARAM LParam, const QObject *Except = nullptr);
// Hears every broadcast (TKeloForm::BroadcastMessage, BroadcastToForms);
// an empty function: none. The one observer is the shell's bridge to the
// practice server, so that no window needs to know where its data lives.
using TBroadcastObserver = std::function<void(unsigned Msg, WPARAM WParam, LPARAM LParam)>;
void SetBroadcastObserver(TBroadcastObserver Observer);

// True while a change of another workstation is delivered: a window shows
// it but leaves the user where he is (no selection moves to the new row).
bool DeliveringArrivedChange();
void SetDeliveringArrivedChange(bool Value);

// The main window, which receives WM_HOSTNOTIFY and WM_OPENMODULE.
void SetMessageMainWindow(QObject *MainWindow);
QObject *MessageMainWindow();

// The settings file that window placement is kept in: the given file when
// one was set, else the data module's settings file, else the program's.
void SetPlacementSettingsFile(const QString &FileName);
QString PlacementSettingsFile();

// Asks the main window to open, restore or raise the single window of a
// module class (WM_OPENMODULE; WParam carries the class's meta-object).
LRESULT OpenModule(const QMetaObject *ModuleClass);
inline const QMetaObject *ModuleClassOf(WPARAM WParam) { return reinterpret_cast<const QMetaObject *>(WParam); }

// Set by the main window when the program is ending: forms then save their
// placement on destruction and host forms mark themselves "Aktiv".
void SetApplicationTerminating(bool Terminating);
bool ApplicationTerminating();

class TKeloForm;
// Every framework form of the application, depth-first: each window without
// a parent, then the forms among its children in their order.
QList<TKeloForm *> FrameworkForms();

// Where the search framework finds a search field: the form and the tab that
// makes it visible.
struct TSearchItemPlace
{
    TKeloForm *Form = nullptr;
    QObject *TabSet = nullptr;
    int TabIndex = -1;
    int Tag = 0;
};

// Named apart from the search subsystem's TSearchItem (any walked object), so
// that a window can include both.
struct TFormSearchItem
{
    QString Caption;
    QPointer<QWidget> Control;
    TSearchItemPlace Place;
};

// Base of every window of the program: proportional scaling of registered
// containers, search items, locked components and message keys, and the
// dispatch of WM_DATAMESSAGE to one virtual hook per action.
//
// A subclass builds its widgets in its constructor and calls FinishCreation()
// as its last step; this translates the window and, for dock and host forms,
// loads their placement. A form that is shown before that finishes it then.
class TKeloForm : public QWidget, public TMessageHandler, public IDisplaySizeForm
{
    Q_OBJECT
public:
    // Owner: the form or widget that owns this window (it stays a window).
    explicit TKeloForm(QWidget *Owner, const QString &DesignCaption = QString());
    ~TKeloForm() override;

    QString BaseCaption() const { return FBaseCaption; }
    QString DesignCaption() const { return FDesignCaption; }
    void SetStoredCaption(const QString &Value);

    // Scaling.
    bool Autoscale() const { return FScaler->Autoscale(); }
    void SetAutoscale(bool Value);
    double MinimumScale() const { return FScaler->MinimumScale(); }
    void SetMinimumScale(double Value) override { FScaler->SetMinimumScale(Value); }
    double XScale() const { return FScaler->XScale(); }
    double YScale() const { return FScaler->YScale(); }
    void SetAutoAlign(int Width, int Height, QWidget *Container, bool Recurs = true, bool Clear = false);
    void SetContainerControl(int Left, int Top, int Width, int Height, QWidget *Control);
    void ResizeContainerControls() { FScaler->RefreshAutoSized(); }
    void RealignContainerControls() override { FScaler->RealignAll(); }
    QAction *AutoscaleAction() const { return FAutoscaleAction; }

    // The form's popup menu, created on first use.
    QMenu *PopupMenu();

    // Search fields offered to the search dialog.
    void AddSearchItem(const QString &S, QWidget *Control, QObject *TabSet = nullptr, int TabIndex = -1, int Tag = 0);
    const QList<TFormSearchItem> &SearchItems() const { return FSearchItems; }
    static void AddToRegion(QList<TFormSearchItem> &SearchRegion, const TKeloForm *Form);

    // Locks, by component name and by the key bits of a WParam (0x1200).
    void Lock(const QObject *Component);
    void Unlock(const QObject *Component);
    bool Locked(const QObject *Component) const;
    void LockKey(int MsgKey);
    void UnlockKey(int MsgKey);
    bool KeyLocked(int MsgKey) const;

    // Sends the message to every framework form (this one only when
    // IncludeSelf); the AND of the replies, so 0 when any form refused.
    LRESULT BroadcastMessage(unsigned Msg, WPARAM WParam, LPARAM LParam, bool IncludeSelf = false);

    using TFormFactory = std::function<TKeloForm *(QWidget *Owner)>;
    using TBeforeShowEvent = std::function<void(TKeloForm *Form)>;
    // Creates a window owned by this form, tells it WParam Param and LParam ID
    // and shows it modally; the window is freed afterwards. The modal result.
    int CreateModalForm(const TFormFactory &InstanceClass, WPARAM Param, LPARAM ID,
                        const TBeforeShowEvent &OnBeforeShow = {});
    template <typename TForm>
    int CreateModalForm(WPARAM Param, LPARAM ID, const TBeforeShowEvent &OnBeforeShow = {})
    {
        return CreateModalForm([](QWidget *Owner) -> TKeloForm * { return new TForm(Owner); }, Param, ID,
                               OnBeforeShow);
    }

    virtual void RefreshData() {}

    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override;

    // Where the dispatch of WM_DATAMESSAGE starts: locked keys answer 0,
    // everything else goes to the hook of its action.
    virtual void DispatchDataMessage(TMessage &Message);

protected:
    // The last step of a subclass's constructor: translates the window
    // (the data module's SetComponents) and loads its placement.
    virtual void FinishCreation();
    bool CreationFinished() const { return FCreationFinished; }

    virtual void DoNotify(TMessage &) {}
    virtual void DoDeleted(TMessage &) {}
    virtual void DoInserted(TMessage &) {}
    virtual void DoChanged(TMessage &) {}
    virtual void DoAssistance(TMessage &) {}
    virtual void DoReserved64(TMessage &) {}
    virtual void DoReserved80(TMessage &) {}
    virtual void DoReserved96(TMessage &) {}
    virtual void DoShowObject(TMessage &) {}
    virtual void DoNewObject(TMessage &) {}
    virtual int AssistanceID() { return 0; }

    void showEvent(QShowEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;

    // The assistant link of this form (WM_ASSISTANT).
    void HandleAssistant(TMessage &Message);

private:
    void ApplyTranslation();

    TFormScaler *FScaler;
    QString FDesignCaption;
    QString FBaseCaption;
    QMenu *FPopupMenu = nullptr;
    QAction *FAutoscaleAction = nullptr;
    std::unique_ptr<TVarAVLTree> FLockedComponents;
    std::unique_ptr<TVarAVLTree> FLockedKeys;
    QList<TFormSearchItem> FSearchItems;
    bool FCreationFinished = false;
};

enum class TSearchFormState { sfBrowse, sfSearch };

// A form with a browse/search state.
class TSearchForm : public TKeloForm
{
    Q_OBJECT
public:
    using TKeloForm::TKeloForm;

    TSearchFormState State() const { return FState; }
    void SetState(TSearchFormState Value);

    std::function<void(TSearchForm *Sender, TSearchFormState OldState)> OnChangeState;

private:
    TSearchFormState FState = TSearchFormState::sfBrowse;
};

// A content window that docks as a page into its host's page control and can
// be torn off as a floating tool window; closing a floating one docks it back.
class TDockForm : public TKeloForm, public IDisplaySizeDockForm
{
    Q_OBJECT
public:
    explicit TDockForm(QWidget *Owner, const QString &DesignCaption = QString());
    // HostForm := the form that owns DockHost; DockHost's control panel := ControlPanel.
    TDockForm(QWidget *Owner, const QString &DesignCaption, THostPageControl *DockHost, QWidget *ControlPanel);
    ~TDockForm() override;

    THostForm *HostForm() const;
    THostPageControl *DockHost() const { return FDockHost; }
    // Setting the dock host reloads the placement.
    void SetDockHost(THostPageControl *Value);
    QString SettingsKey() const;

    bool Floating() const { return isWindow(); }
    bool IsFloating() const override { return Floating(); }
    // The size the form takes when it is torn off (the design size unless set).
    QSize UndockedSize() const { return FUndockedSize.isValid() ? FUndockedSize : size(); }
    void SetUndockedSize(const QSize &Size) override { FUndockedSize = Size; }
    void RestoreCaption();
    // Tears the form off as a floating window with the given frame geometry.
    void ManualFloat(const QRect &Geometry);
    // Docks the form into its dock host; false when it has none.
    bool ManualDock();

    void DispatchDataMessage(TMessage &Message) override;
    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override;

    virtual void LoadPlacement();
    virtual void SavePlacement();

protected:
    friend class THostPageControl;
    // The form floats now (after a dispatched message, after loading, after tear-off).
    virtual void DoFloated() {}

    void FinishCreation() override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void MakeFloating(const QRect &Geometry);

    QPointer<THostForm> FHostForm;
    QPointer<THostPageControl> FDockHost;
    QSize FUndockedSize;
};

// The search dialog of a module window, as the window and the main window run
// it (the search subsystem's TSearchDialog offers it).
class ISearchDialog
{
public:
    virtual ~ISearchDialog() = default;
    // Shows the dialog modally over Sender and answers its modal result.
    virtual int Execute(QWidget *Sender) = 0;
};

// A module window that hosts dock forms in its page controls, keeps a data
// index per page and remembers its placement.
class THostForm : public TSearchForm, public IDisplaySizeHostForm
{
    Q_OBJECT
public:
    explicit THostForm(QWidget *Owner, const QString &DesignCaption = QString());
    ~THostForm() override;

    QString SettingsKey() const { return FSettingsKey; }

    // Per-page data, freed through FreePageData when removed. A subclass that
    // overrides FreePageData calls ClearData() in its own destructor.
    void AddData(int Key, void *Data);
    void *GetData(int Key) const;
    void RemoveData(int Key);
    void ClearData();

    // The dock forms whose host this form is.
    QList<TDockForm *> DockForms() const;

    // Offers "Suchen" as first popup entry: runs the dialog in search state.
    // Dialog is an ISearchDialog or a plain QDialog.
    void SetSearchDialog(QObject *Dialog);
    QObject *SearchDialog() const { return FSearchDialog; }
    // Runs the search dialog with the form in search state; the modal result,
    // 0 without a dialog.
    int RunSearchDialog();
    QAction *SearchAction() const { return FSearchAction; }

    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override;

    virtual void LoadPlacement();
    virtual void SavePlacement();

    // Where a splitter without a stored position puts its divider: 205 pixels
    // in the small display size, wider as far as the font makes texts wider.
    static int DefaultSplitterPosition(const QSplitter *Splitter);

protected:
    virtual void FreePageData(void *) {}
    // What the window shows (its page, its record) is kept in the window's
    // settings key beside its placement, so that it comes back on it after a
    // restart. Save writes into the opened key; Load runs once at the end of
    // the creation, only when the key holds a saved window, and must fall
    // back to the window's first record when the saved one no longer exists.
    virtual void SaveShownState(TStdRegistry &) {}
    virtual void LoadShownState(const TStdRegistry &) {}

    void FinishCreation() override;
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    QWidget *Frame();
    const QWidget *Frame() const;
    QList<QSplitter *> Splitters() const;
    void ShowFloatingDockForms(bool Visible);
    // Once the window has its frame in the document area: where it was
    // left, or maximised when it opens for the first time.
    void PlaceFrame(QMdiSubWindow *Frame);

    QString FSettingsKey;
    bool FFramePlaced = false;
    std::unique_ptr<TVarAVLTree> FDataIndex;
    QPointer<QObject> FSearchDialog;
    QAction *FSearchAction = nullptr;
    bool FClosing = false;
    // The font the splitters were placed in, to follow a change of it.
    QFont FSplitterFont;
    bool FSplitterPlaced = false;
};

// The one link between the animated assistant and the active window.
class TActor
{
public:
    static TActor &Instance();

    int AssistanceID() const { return FAssistanceID; }
    TKeloForm *LinkedForm() const { return FLinkedForm; }
    bool Busy() const { return FBusy; }
    void SetBusy(bool Value) { FBusy = Value; }
    void Link(TKeloForm *Form, int AssistanceID);
    void Unlink();
    // The user chose the action of the topic shown: the linked form carries it
    // out in its DoAssistance (WParam AS_ACTION). False without a link.
    bool Act();
    // Point size of the text in the assistant's speech balloon; follows the display size.
    int BalloonFontSize() const { return FBalloonFontSize; }
    void SetBalloonFontSize(int Value) { FBalloonFontSize = Value; }

    std::function<void(TActor &)> OnLinkChanged;
    std::function<void(TActor &)> OnShow;
    std::function<void(TActor &)> OnHide;

private:
    TActor() = default;

    int FAssistanceID = 0;
    QPointer<TKeloForm> FLinkedForm;
    bool FBusy = false;
    int FBalloonFontSize = 8;
};
