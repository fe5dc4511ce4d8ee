/*
 * Implements the framework's forms on Qt widgets, with a message layer that delivers numbered
 * messages with WPARAM and LPARAM arguments to any TMessageHandler. SendMessage delivers at once,
 * PostMessage on the next event-loop pass, and BroadcastToForms sends to every TKeloForm found
 * under the top-level widgets. TKeloForm filters data messages by locked keys, hands them by
 * action to its Do handlers, and links the single TActor assistant when it is activated, moved or
 * resized. A TDockForm page lives in a THostPageControl of a THostForm and can float as a tool
 * window. Both kinds of form read their geometry from the placement settings file and write it
 * back on close or destruction, while THostForm also relays host messages to its pages and keeps a
 * keyed data index.
 */
#include "framework/KeloForms.h"

#include "core/ADODaten.h"
#include "core/KeloPaths.h"
#include "core/StdRegistry.h"
#include "framework/ComponentTexts.h"
#include "framework/KeloComCtrls.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Function-local statics are built on first use; the guarded pointer becomes null when the
// registered main window is destroyed, so MessageMainWindow does not return a dangling object.
QPointer<QObject> &MainWindowRef()
{
    static QPointer<QObject> MainWindow;
    return MainWindow;
}

// Empty means no explicit file was set, and PlacementSettingsFile then falls back to the data
// module or the default path.
QString &PlacementFileRef()
{
    static QString FileName;
    return FileName;
}

// Set through SetApplicationTerminating; the TDockForm and THostForm destructors read it to decide
// whether they save their placement.
bool &TerminatingRef()
{
    static bool Terminating = false;
    return Terminating;
}

// Holds the last form that became active, so changeEvent relinks the assistant once per switch
// between windows and not on every activation change of the same one.
QPointer<TKeloForm> &LastActivatedRef()
{
    static QPointer<TKeloForm> Form;
    return Form;
}

// Depth-first walk with parents before children, collecting forms at any depth, including pages
// docked inside other widgets.
void CollectForms(QWidget *Widget, QList<TKeloForm *> &Forms)
{
    if (auto *Form = qobject_cast<TKeloForm *>(Widget))
        Forms.append(Form);
    for (QObject *Child : Widget->children())
        if (auto *ChildWidget = qobject_cast<QWidget *>(Child))
            CollectForms(ChildWidget, Forms);
}

// Window states as the settings store keeps them.
int StatusOf(const QWidget *Frame)
{
    // Maximized is tested first, so a window flagged both maximized and minimized is stored as 2.
    if (Frame->isMaximized())
        return 2;
    if (Frame->isMinimized())
        return 1;
    return 0;
}

void ApplyStatus(QWidget *Frame, int Status)
{
    // Only the minimized and maximized bits are replaced, so other state bits are kept; any status
    // other than 1 or 2, such as 0 or an unexpected stored value, leaves the window normal.
    Qt::WindowStates States = Frame->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (Status == 1)
        States |= Qt::WindowMinimized;
    else if (Status == 2)
        States |= Qt::WindowMaximized;
    Frame->setWindowState(States);
}

// Ends a modal loop when the window it watches is closed or hidden.
class TCloseWatcher : public QObject
{
public:
    explicit TCloseWatcher(QEventLoop *Loop) : FLoop(Loop) {}

protected:
    // The filter only observes, because it returns the base result. A hide counts as the end,
    // since CreateModalForm turns off WA_DeleteOnClose and its form is then only hidden by
    // closing.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Hide || Event->type() == QEvent::Destroy)
            FLoop->quit();
        return QObject::eventFilter(Watched, Event);
    }

private:
    // Not owned; CreateModalForm declares its loop before the watcher, so the loop outlives it.
    QEventLoop *FLoop;
};

} // namespace

// --- messages ---------------------------------------------------------------

namespace {
// Empty unless SetBroadcastObserver filled it; BroadcastToForms calls it first, before any form
// hears the message.
TBroadcastObserver &BroadcastObserver()
{
    static TBroadcastObserver Observer;
    return Observer;
}
} // namespace

namespace {
// A single bool and not a counter, so the last call to SetDeliveringArrivedChange wins over
// anything that nested callers set earlier.
bool GDeliveringArrivedChange = false;
} // namespace

bool DeliveringArrivedChange()
{
    return GDeliveringArrivedChange;
}

void SetDeliveringArrivedChange(bool Value)
{
    GDeliveringArrivedChange = Value;
}

void SetBroadcastObserver(TBroadcastObserver Observer)
{
    BroadcastObserver() = std::move(Observer);
}

// The result is the bitwise AND of every answer, starting from 1. Answers 1, 3 and 1 give 1, while
// any answer of 0 or 2 gives 0. With no receivers the result is 1, and Except is skipped by
// pointer comparison.
LRESULT BroadcastToForms(unsigned Msg, WPARAM WParam, LPARAM LParam, const QObject *Except)
{
    // A copy: the observer may replace itself while it hears the message.
    if (const TBroadcastObserver Observer = BroadcastObserver())
        Observer(Msg, WParam, LParam);
    // Receivers may open or close windows while they answer.
    QList<QPointer<TKeloForm>> Receivers;
    // The snapshot is taken before any form is called; the guarded pointers let a form that an
    // earlier receiver destroyed be skipped.
    for (TKeloForm *Form : FrameworkForms())
        if (Form != Except)
            Receivers.append(Form);
    LRESULT Result = 1;
    for (const QPointer<TKeloForm> &Form : Receivers)
        if (Form)
            Result &= SendMessage(Form, Msg, WParam, LParam);
    return Result;
}

// A null receiver, or one that does not derive from TMessageHandler, gets the answer 0.
LRESULT SendMessage(QObject *Receiver, unsigned Msg, WPARAM WParam, LPARAM LParam)
{
    if (auto *Handler = dynamic_cast<TMessageHandler *>(Receiver))
        return Handler->WindowMessage(Msg, WParam, LParam);
    return 0;
}

// A zero-delay timer in the receiver's context delivers the message after the current event
// finishes. If the receiver dies first, the guarded pointer stops delivery, and the handler's
// answer is dropped.
void PostMessage(QObject *Receiver, unsigned Msg, WPARAM WParam, LPARAM LParam)
{
    if (!Receiver)
        return;
    QPointer<QObject> Target(Receiver);
    QTimer::singleShot(0, Receiver, [Target, Msg, WParam, LParam] {
        if (Target)
            SendMessage(Target, Msg, WParam, LParam);
    });
}

void SetMessageMainWindow(QObject *MainWindow) { MainWindowRef() = MainWindow; }
QObject *MessageMainWindow() { return MainWindowRef(); }
// The class's meta-object travels as WPARAM. The main window must be registered with
// SetMessageMainWindow beforehand, or the answer is 0.
LRESULT OpenModule(const QMetaObject *ModuleClass)
{
    return SendMessage(MessageMainWindow(), WM_OPENMODULE, reinterpret_cast<WPARAM>(ModuleClass), 0);
}

void SetPlacementSettingsFile(const QString &FileName) { PlacementFileRef() = FileName; }

// Lookup order: the explicitly set file, then the data module's settings file, then the default
// path.
QString PlacementSettingsFile()
{
    if (!PlacementFileRef().isEmpty())
        return PlacementFileRef();
    if (TADODatenModule *Daten = ADODatenModule())
        return Daten->SettingsFile();
    return KeloPaths::settingsFile();
}

void SetApplicationTerminating(bool Terminating) { TerminatingRef() = Terminating; }
bool ApplicationTerminating() { return TerminatingRef(); }

// Each parentless window is a root and is walked recursively, so the list holds floating and
// docked forms alike. It holds raw pointers, which callers that dispatch messages first copy into
// guarded ones.
QList<TKeloForm *> FrameworkForms()
{
    QList<TKeloForm *> Forms;
    for (QWidget *Window : QApplication::topLevelWidgets())
        if (!Window->parentWidget())
            CollectForms(Window, Forms);
    return Forms;
}

// --- TKeloForm ----------------------------------------------------------------

TKeloForm::TKeloForm(QWidget *Owner, const QString &DesignCaption)
    : QWidget(Owner, Owner ? Qt::Window : Qt::WindowFlags()),
      FScaler(new TFormScaler(this)),
      FDesignCaption(DesignCaption),
      FBaseCaption(DesignCaption)
{
    // Both captions start as the design caption; SetStoredCaption later replaces only the base
    // caption.
    setWindowTitle(DesignCaption);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu appears only after PopupMenu has created it and at least one action has been put
    // into it.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        if (FPopupMenu && !FPopupMenu->isEmpty())
            FPopupMenu->popup(mapToGlobal(Pos));
    });
}

TKeloForm::~TKeloForm()
{
    // Clears the assistant link when it names this form, so a later Act does not send to a form
    // being destroyed.
    if (TActor::Instance().LinkedForm() == this)
        TActor::Instance().Unlink();
}

// Without a data module, as in tests of single windows, the design texts stay.
void TKeloForm::ApplyTranslation()
{
    // Captions and hints of the current language; without a data module (in
    // tests of single windows) the design texts stay.
    if (TADODatenModule *Daten = ADODatenModule())
        SetComponents(*Daten, this);
}

void TKeloForm::FinishCreation()
{
    // The flag is set before ApplyTranslation, so a call made again during translation returns at
    // once.
    if (FCreationFinished)
        return;
    FCreationFinished = true;
    ApplyTranslation();
}

void TKeloForm::SetStoredCaption(const QString &Value)
{
    FBaseCaption = Value;
    setWindowTitle(Value);
}

void TKeloForm::SetAutoscale(bool Value)
{
    // setChecked does not emit triggered, so this call does not loop back through the action's own
    // connection.
    if (FAutoscaleAction)
        FAutoscaleAction->setChecked(Value);
    FScaler->SetAutoscale(Value);
}

QMenu *TKeloForm::PopupMenu()
{
    if (!FPopupMenu) {
        FPopupMenu = new QMenu(this);
        FPopupMenu->setObjectName(QStringLiteral("pmForm"));
    }
    return FPopupMenu;
}

// The first call puts the autoscale check action at the top of the popup menu; every call
// registers one more container with the scaler at the given design Width and Height.
void TKeloForm::SetAutoAlign(int Width, int Height, QWidget *Container, bool Recurs, bool Clear)
{
    if (!FAutoscaleAction) {
        QMenu *Menu = PopupMenu();
        FAutoscaleAction = new QAction(QStringLiteral("Automatisch skalieren"), Menu);
        FAutoscaleAction->setObjectName(QStringLiteral("itmAutoskalieren"));
        FAutoscaleAction->setCheckable(true);
        FAutoscaleAction->setChecked(Autoscale());
        connect(FAutoscaleAction, &QAction::triggered, this, [this](bool Checked) { SetAutoscale(Checked); });
        const QList<QAction *> Actions = Menu->actions();
        // insertAction with nullptr appends, so in an empty menu the action becomes the only
        // entry.
        Menu->insertAction(Actions.isEmpty() ? nullptr : Actions.first(), FAutoscaleAction);
    }
    FScaler->AddContainer(Width, Height, Container, Recurs, Clear);
}

void TKeloForm::SetContainerControl(int Left, int Top, int Width, int Height, QWidget *Control)
{
    FScaler->SetControlGeometry(Left, Top, Width, Height, Control);
}

void TKeloForm::AddSearchItem(const QString &S, QWidget *Control, QObject *TabSet, int TabIndex, int Tag)
{
    // Items keep their insertion order and carry the form, tab set, tab index and tag, so a search
    // hit can lead back to its place.
    FSearchItems.append(TFormSearchItem{S, Control, TSearchItemPlace{this, TabSet, TabIndex, Tag}});
}

void TKeloForm::AddToRegion(QList<TFormSearchItem> &SearchRegion, const TKeloForm *Form)
{
    // Appends all items of the form in their order; a null form adds nothing.
    if (Form)
        SearchRegion.append(Form->FSearchItems);
}

// Locks go by objectName, so components that share a name share one lock. The tree is created on
// the first lock and freed when the last one goes, so a null tree means nothing is locked.
void TKeloForm::Lock(const QObject *Component)
{
    if (!Component)
        return;
    if (!FLockedComponents)
        FLockedComponents = std::make_unique<TVarAVLTree>();
    FLockedComponents->Add(Component->objectName(), nullptr);
}

void TKeloForm::Unlock(const QObject *Component)
{
    if (!Component || !FLockedComponents)
        return;
    FLockedComponents->Delete(Component->objectName());
    if (FLockedComponents->IsEmpty())
        FLockedComponents.reset();
}

bool TKeloForm::Locked(const QObject *Component) const
{
    return Component && FLockedComponents && FLockedComponents->GetAVLNode(Component->objectName());
}

// Key locks follow the same lazy-create, free-when-empty rule as component locks.
void TKeloForm::LockKey(int MsgKey)
{
    if (!FLockedKeys)
        FLockedKeys = std::make_unique<TVarAVLTree>();
    FLockedKeys->Add(MsgKey, nullptr);
}

void TKeloForm::UnlockKey(int MsgKey)
{
    if (!FLockedKeys)
        return;
    FLockedKeys->Delete(MsgKey);
    if (FLockedKeys->IsEmpty())
        FLockedKeys.reset();
}

bool TKeloForm::KeyLocked(int MsgKey) const { return FLockedKeys && FLockedKeys->GetAVLNode(MsgKey); }

LRESULT TKeloForm::BroadcastMessage(unsigned Msg, WPARAM WParam, LPARAM LParam, bool IncludeSelf)
{
    // With IncludeSelf false this form is passed as the one to skip.
    return BroadcastToForms(Msg, WParam, LParam, IncludeSelf ? nullptr : this);
}

// The factory builds the form with this form as owner, OnBeforeShow may adjust it, and it is sent
// WM_DATAMESSAGE with Param and ID before it shows. A QDialog returns its exec result; any other
// form runs a local loop until it is hidden or destroyed and returns 0.
int TKeloForm::CreateModalForm(const TFormFactory &InstanceClass, WPARAM Param, LPARAM ID,
                               const TBeforeShowEvent &OnBeforeShow)
{
    std::unique_ptr<TKeloForm> Form(InstanceClass(this));
    // Freed here, after the modal loop, never by its own close.
    Form->setAttribute(Qt::WA_DeleteOnClose, false);
    Form->setWindowModality(Qt::ApplicationModal);
    if (OnBeforeShow)
        OnBeforeShow(Form.get());
    SendMessage(Form.get(), WM_DATAMESSAGE, Param, ID);
    if (auto *Dialog = qobject_cast<QDialog *>(Form.get()))
        return Dialog->exec();
    // The watcher is declared after the loop, so it is destroyed first; the form was declared
    // before both and is deleted last, on return.
    QEventLoop Loop;
    TCloseWatcher Watcher(&Loop);
    Form->installEventFilter(&Watcher);
    Form->show();
    Loop.exec();
    return 0;
}

LRESULT TKeloForm::WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam)
{
    // The answer starts at 0. Only data messages start at 1, which a handler may clear, so other
    // messages answer 0.
    TMessage Message{Msg, WParam, LParam, 0};
    switch (Msg) {
    case WM_DATAMESSAGE:
        Message.Result = 1;
        DispatchDataMessage(Message);
        break;
    case WM_ASSISTANT:
        HandleAssistant(Message);
        break;
    default:
        break;
    }
    return Message.Result;
}

void TKeloForm::DispatchDataMessage(TMessage &Message)
{
    // The key lock is checked first, so a locked key suppresses both the reload refresh and every
    // Do handler and answers 0.
    if (KeyLocked(MessageKeyBits(Message.WParam))) {
        Message.Result = 0;
        return;
    }
    // Every window shows its data afresh through its own RefreshData, so no
    // window can miss it by a DoNotify that does not ask the base.
    if (MessageAction(Message.WParam) == MA_NOTIFY && MessageKey(Message.WParam) == MK_NONE
        && Message.LParam == NC_DATARELOADED)
        RefreshData();
    // An action without a case is ignored, and the answer stays 1.
    switch (MessageAction(Message.WParam)) {
    case MA_NOTIFY: DoNotify(Message); break;
    case MA_SHOW: DoShowObject(Message); break;
    case MA_NEW: DoNewObject(Message); break;
    case MA_DELETED: DoDeleted(Message); break;
    case MA_INSERTED: DoInserted(Message); break;
    case MA_CHANGED: DoChanged(Message); break;
    case MA_RESERVED64: DoReserved64(Message); break;
    case MA_RESERVED80: DoReserved80(Message); break;
    case MA_RESERVED96: DoReserved96(Message); break;
    default: break;
    }
}

void TKeloForm::HandleAssistant(TMessage &Message)
{
    TActor &Actor = TActor::Instance();
    // Every early return below therefore answers 0.
    Message.Result = 0;
    if (Message.WParam == AS_ACTION) {
        // Only the topic this form offered, and only while it is linked: the
        // choice may come late, after another window took the assistant over.
        if (Actor.LinkedForm() != this || Actor.AssistanceID() <= 0 || Message.LParam != Actor.AssistanceID())
            return;
        TMessage Action{WM_ASSISTANT, AS_ACTION, Message.LParam, 0};
        DoAssistance(Action);
        Message.Result = Action.Result;
        return;
    }
    // Link and unlink requests are ignored while the assistant is busy; action requests have
    // already been handled above and are not.
    if (Actor.Busy())
        return;
    if (Message.WParam == AS_LINK) {
        // Example: the form offers ID 7 while the actor holds 3. DoAssistance is asked, and if its
        // Result is not above 0 the actor is hidden; it is then linked to 7 anyway. If the actor
        // already holds 7, or the form offers 0, nothing is asked and nothing is shown or hidden.
        const int ID = AssistanceID();
        bool Found = false;
        if (ID > 0 && ID != Actor.AssistanceID()) {
            TMessage Assistance{WM_ASSISTANT, Message.WParam, ID, 0};
            DoAssistance(Assistance);
            Found = Assistance.Result > 0;
            if (!Found && Actor.OnHide)
                Actor.OnHide(Actor);
        }
        // The link is made even without a topic, so the actor always follows the window that
        // asked.
        Actor.Link(this, ID);
        if (Found && Actor.OnShow)
            Actor.OnShow(Actor);
    } else if (Message.WParam == AS_UNLINK) {
        Actor.Unlink();
        if (Actor.OnHide)
            Actor.OnHide(Actor);
    }
}

void TKeloForm::showEvent(QShowEvent *Event)
{
    // Translation, and in subclasses the loading of placement, happen on the first show rather
    // than in the constructor.
    if (!FCreationFinished)
        FinishCreation();
    QWidget::showEvent(Event);
}

void TKeloForm::moveEvent(QMoveEvent *Event)
{
    QWidget::moveEvent(Event);
    // Only moves made by the window system relink the assistant; moves the program makes while
    // placing are not spontaneous. The request is posted, so it runs after the move has been
    // handled.
    if (isWindow() && Event->spontaneous())
        PostMessage(this, WM_ASSISTANT, AS_LINK, 0);
}

void TKeloForm::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    if (isWindow() && Event->spontaneous())
        PostMessage(this, WM_ASSISTANT, AS_LINK, 0);
}

void TKeloForm::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // Example: switching from form A to form B posts one link request from B; activation changes
    // while B stays the last active form post nothing.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow() && LastActivatedRef() != this) {
        LastActivatedRef() = this;
        PostMessage(this, WM_ASSISTANT, AS_LINK, 0);
    }
}

// --- TSearchForm ----------------------------------------------------------------

void TSearchForm::SetState(TSearchFormState Value)
{
    // Listeners hear only real changes, and they get the old state while FState already holds the
    // new one.
    if (FState == Value)
        return;
    const TSearchFormState OldState = FState;
    FState = Value;
    if (OnChangeState)
        OnChangeState(this, OldState);
}

// --- TDockForm ----------------------------------------------------------------

TDockForm::TDockForm(QWidget *Owner, const QString &DesignCaption) : TKeloForm(Owner, DesignCaption) {}

TDockForm::TDockForm(QWidget *Owner, const QString &DesignCaption, THostPageControl *DockHost, QWidget *ControlPanel)
    : TKeloForm(Owner, DesignCaption), FDockHost(DockHost)
{
    // The host form comes from the page control, or else from the nearest THostForm ancestor of
    // the page control; it stays null when neither exists.
    if (DockHost) {
        if (ControlPanel)
            DockHost->SetControlPanel(ControlPanel);
        QWidget *Host = DockHost->HostForm();
        if (!Host) {
            for (QWidget *Ancestor = DockHost->parentWidget(); Ancestor; Ancestor = Ancestor->parentWidget())
                if (qobject_cast<THostForm *>(Ancestor)) {
                    Host = Ancestor;
                    break;
                }
        }
        FHostForm = qobject_cast<THostForm *>(Host);
    }
}

TDockForm::~TDockForm()
{
    // A page without a host form saves on every destruction; a hosted page saves here only while
    // the application terminates, because otherwise its own closeEvent or its host's closeEvent
    // saves it.
    if (ApplicationTerminating() || !FHostForm)
        SavePlacement();
}

THostForm *TDockForm::HostForm() const { return FHostForm; }

void TDockForm::SetDockHost(THostPageControl *Value)
{
    FDockHost = Value;
    // An existing host form is kept. Placement is then loaded at once, which may dock or float the
    // page.
    if (Value && !FHostForm)
        FHostForm = qobject_cast<THostForm *>(Value->HostForm());
    LoadPlacement();
}

// Example: host key Eigenschaften\Main, page control pcLeft_2 and caption Details give
// Eigenschaften\Main\pcLeft\Details. Cutting at the first underscore makes pcLeft_1 and pcLeft_2
// share a key.
QString TDockForm::SettingsKey() const
{
    if (!FHostForm)
        return QStringLiteral("Eigenschaften\\") + DesignCaption();
    QString HostName = FDockHost ? FDockHost->objectName() : QString();
    const int Underscore = HostName.indexOf(QLatin1Char('_'));
    if (Underscore >= 0)
        HostName.truncate(Underscore);
    return FHostForm->SettingsKey() + QLatin1Char('\\') + HostName + QLatin1Char('\\') + DesignCaption();
}

void TDockForm::RestoreCaption() { setWindowTitle(BaseCaption()); }

void TDockForm::FinishCreation()
{
    // Translation first, then placement, and both only once.
    if (CreationFinished())
        return;
    TKeloForm::FinishCreation();
    LoadPlacement();
}

void TDockForm::LoadPlacement()
{
    TStdRegistry Registry(PlacementSettingsFile());
    const bool Exists = Registry.OpenKey(SettingsKey(), false);
    const QRect Design = geometry();
    // A page floats only when a stored key says so; without a stored key it is docked.
    const bool Floats = Exists && Registry.ReadBoolDef(QStringLiteral("Plazierbar"), false);
    QRect Placed = Design;
    if (Exists) {
        // Each stored value overrides the design value on its own, so a missing value keeps the
        // design one.
        Placed = QRect(Registry.ReadIntegerDef(QStringLiteral("Links"), Design.left()),
                       Registry.ReadIntegerDef(QStringLiteral("Oben"), Design.top()),
                       Registry.ReadIntegerDef(QStringLiteral("Breite"), Design.width()),
                       Registry.ReadIntegerDef(QStringLiteral("Hoehe"), Design.height()));
        SetAutoscale(Registry.ReadBoolDef(QStringLiteral("Autoskalieren"), Autoscale()));
    }
    // A page without a dock host is only moved and sized.
    if (!FDockHost) {
        move(Placed.topLeft());
        resize(Placed.size());
        return;
    }
    if (FHostForm)
        setWindowIcon(FHostForm->windowIcon());
    if (Floats) {
        MakeFloating(Placed);
        DoFloated();
    } else {
        FDockHost->DockDrop(this);
    }
}

void TDockForm::SavePlacement()
{
    // A failed write is swallowed, so destructors and closeEvent can call this without risk of a
    // thrown exception.
    try {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(SettingsKey(), true);
        Registry.WriteBool(QStringLiteral("Plazierbar"), Floating());
        // Position and size are stored only while floating, so a docked page keeps the rectangle
        // of its last float for the next one.
        if (Floating()) {
            Registry.WriteInteger(QStringLiteral("Links"), x());
            Registry.WriteInteger(QStringLiteral("Oben"), y());
            Registry.WriteInteger(QStringLiteral("Hoehe"), height());
            Registry.WriteInteger(QStringLiteral("Breite"), width());
        }
        Registry.WriteBool(QStringLiteral("Autoskalieren"), Autoscale());
    } catch (const ESettingsWriteError &) {
        // Losing a window position is no reason to lose the window's work.
    }
}

void TDockForm::MakeFloating(const QRect &Geometry)
{
    // The page becomes a tool window of the host form, or of its current parent. Because setParent
    // hides a widget, it is shown again only when there is no owner or the owner is visible.
    QWidget *Owner = FHostForm ? static_cast<QWidget *>(FHostForm) : parentWidget();
    setParent(Owner, Qt::Tool);
    move(Geometry.topLeft());
    resize(Geometry.size());
    if (!Owner || Owner->isVisible())
        show();
}

void TDockForm::ManualFloat(const QRect &Geometry)
{
    // A page that already floats is only moved and resized, without relinking the assistant.
    if (Floating()) {
        move(Geometry.topLeft());
        resize(Geometry.size());
        return;
    }
    // A page inside the page control is undocked by that control; one outside it floats directly
    // and gets DoFloated here.
    if (FDockHost && FDockHost->indexOf(this) >= 0)
        FDockHost->Undock(this, Geometry);
    else {
        MakeFloating(Geometry);
        DoFloated();
    }
    PostMessage(this, WM_ASSISTANT, AS_LINK, 0);
}

bool TDockForm::ManualDock() { return FDockHost && FDockHost->DockDrop(this); }

void TDockForm::DispatchDataMessage(TMessage &Message)
{
    TKeloForm::DispatchDataMessage(Message);
    // A floating page runs DoFloated again after every data message.
    if (Floating())
        DoFloated();
}

LRESULT TDockForm::WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam)
{
    // Host messages go up to the host form's own data dispatch with the answer starting at 1;
    // without a host form the answer stays 1.
    if (Msg != WM_HOSTMESSAGE)
        return TKeloForm::WindowMessage(Msg, WParam, LParam);
    TMessage Message{Msg, WParam, LParam, 1};
    if (FHostForm)
        FHostForm->DispatchDataMessage(Message);
    return Message.Result;
}

void TDockForm::closeEvent(QCloseEvent *Event)
{
    // Closing a floating page that has a dock host only docks it back, so the page lives on.
    if (Floating() && FDockHost) {
        // A floating page goes back into its host instead of closing.
        Event->ignore();
        // A minimized float is hidden and its minimized flag cleared before docking, so it is not
        // carried back into the host minimized.
        if (isMinimized()) {
            hide();
            setWindowState(windowState() & ~Qt::WindowMinimized);
        }
        FDockHost->DockDrop(this);
        return;
    }
    // Placement is saved before the page leaves the page control, since SettingsKey reads that
    // control's name.
    SavePlacement();
    if (FDockHost && FDockHost->indexOf(this) >= 0)
        FDockHost->RemovePage(this);
    TKeloForm::closeEvent(Event);
}

// --- THostForm ----------------------------------------------------------------

THostForm::THostForm(QWidget *Owner, const QString &DesignCaption)
    : TSearchForm(Owner, DesignCaption), FSettingsKey(QStringLiteral("Eigenschaften\\") + DesignCaption)
{
    // The form is deleted on close. The fixed size is only the base for a form with nothing
    // stored; stored width and height come later in LoadPlacement and PlaceFrame.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(637, 409);
    TStdRegistry Registry(PlacementSettingsFile());
    if (Registry.OpenKey(FSettingsKey, false)) {
        move(Registry.ReadIntegerDef(QStringLiteral("Links"), x()), Registry.ReadIntegerDef(QStringLiteral("Oben"), y()));
        ApplyStatus(this, Registry.ReadIntegerDef(QStringLiteral("Status"), 0));
        SetAutoscale(Registry.ReadBoolDef(QStringLiteral("Autoskalieren"), Autoscale()));
    }
}

THostForm::~THostForm()
{
    // FClosing shows that closeEvent has already saved, so the terminating save is not written
    // twice.
    if (ApplicationTerminating() && !FClosing)
        SavePlacement();
    // The pages ask their host for its settings key while they go, so they
    // go while the host is still whole.
    qDeleteAll(DockForms());
    // Data entries go after the pages, through the FreePageData hook that AddData installed.
    ClearData();
}

QWidget *THostForm::Frame()
{
    // Inside an MDI area the form sits in a QMdiSubWindow, and that frame's geometry and state are
    // the ones stored.
    auto *SubWindow = qobject_cast<QMdiSubWindow *>(parentWidget());
    return SubWindow ? static_cast<QWidget *>(SubWindow) : this;
}

const QWidget *THostForm::Frame() const { return const_cast<THostForm *>(this)->Frame(); }

QList<QSplitter *> THostForm::Splitters() const
{
    QList<QSplitter *> Result;
    // Only named splitters are kept, because the name becomes part of the stored value's name.
    for (QSplitter *Splitter : findChildren<QSplitter *>())
        if (!Splitter->objectName().isEmpty())
            Result.append(Splitter);
    return Result;
}

void THostForm::FinishCreation()
{
    if (CreationFinished())
        return;
    TSearchForm::FinishCreation();
    // Placement first, then the shown state only when a status value exists, then the main window
    // is told the host exists.
    LoadPlacement();
    {
        TStdRegistry Registry(PlacementSettingsFile());
        if (Registry.OpenKey(FSettingsKey, false) && Registry.ValueExists(QStringLiteral("Status")))
            LoadShownState(Registry);
    }
    SendMessage(MessageMainWindow(), WM_HOSTNOTIFY, HN_HOSTCREATED, reinterpret_cast<LPARAM>(this));
}

namespace {

// How much wider a text is in one font than in another, measured on words
// such as the panels of the host forms show.
qreal TextWachstum(const QFont &Von, const QFont &Nach)
{
    const QString Probe = QStringLiteral("Grundlagen der Diagnostik, Albrecht");
    const qreal Vorher = QFontMetricsF(Von).horizontalAdvance(Probe);
    const qreal Nachher = QFontMetricsF(Nach).horizontalAdvance(Probe);
    // Returns the width ratio of the probe text; for example 200 and 250 pixels give 1.25. A zero
    // width on either side gives 1.
    return Vorher > 0 && Nachher > 0 ? Nachher / Vorher : 1.0;
}

} // namespace

// 205 pixels were drawn for the 8-point font of the small display size: the
// panel grows as much as its texts grow with the font, so an entry that fits
// in the small size fits in every size.
static int SplitterDefaultFor(const QFont &Font)
{
    // Example: a font whose probe text is 1.3 times as wide as at 8 points gives ceil(205 × 1.3) =
    // 267; a font smaller than 8 points never goes below 205.
    constexpr int Design = 205;
    QFont Small = Font;
    Small.setPointSizeF(8);
    return std::max(Design, qCeil(Design * TextWachstum(Small, Font)));
}

int THostForm::DefaultSplitterPosition(const QSplitter *Splitter)
{
    // Measured with the font of the first pane, or the splitter's own font when it has no pane.
    const QWidget *Pane = Splitter->count() > 0 ? Splitter->widget(0) : Splitter;
    return SplitterDefaultFor(Pane->font());
}

void THostForm::LoadPlacement()
{
    TStdRegistry Registry(PlacementSettingsFile());
    const bool Exists = Registry.OpenKey(FSettingsKey, false);
    QWidget *Window = Frame();
    // Only a normal frame is resized, so a maximized or minimized one keeps its current state.
    if (Exists && !Window->isMaximized() && !Window->isMinimized())
        Window->resize(Registry.ReadIntegerDef(QStringLiteral("Breite"), Window->width()),
                       Registry.ReadIntegerDef(QStringLiteral("Hoehe"), Window->height()));
    for (QSplitter *Splitter : Splitters()) {
        const QString Name = Splitter->objectName() + QStringLiteral("_Splitposition");
        const int Default = DefaultSplitterPosition(Splitter);
        SetSplitterPosition(Splitter, Exists ? Registry.ReadIntegerDef(Name, Default) : Default);
    }
    // Recording the font lets changeEvent tell later whether a splitter still sits at its default.
    FSplitterFont = font();
    FSplitterPlaced = true;
}

void THostForm::PlaceFrame(QMdiSubWindow *SubWindow)
{
    TStdRegistry Registry(PlacementSettingsFile());
    const bool Stored = Registry.OpenKey(FSettingsKey, false) && Registry.ValueExists(QStringLiteral("Breite"));
    // The frame is maximized when nothing is stored or the stored status is 2.
    const bool Maximized = !Stored || Registry.ReadIntegerDef(QStringLiteral("Status"), 0) == 2;
    if (Stored) {
        // Never smaller than the controls need, never outside the area.
        QSize Size(Registry.ReadIntegerDef(QStringLiteral("Breite"), SubWindow->width()),
                   Registry.ReadIntegerDef(QStringLiteral("Hoehe"), SubWindow->height()));
        // Example: a stored 900×600 at (500,300) in an 800×500 viewport becomes 800×500 at (0,0).
        // If the minimum size exceeds the viewport, the viewport bound wins.
        Size = Size.expandedTo(SubWindow->minimumSizeHint());
        QPoint Position(Registry.ReadIntegerDef(QStringLiteral("Links"), 0),
                        Registry.ReadIntegerDef(QStringLiteral("Oben"), 0));
        if (const QMdiArea *Area = SubWindow->mdiArea()) {
            const QSize Room = Area->viewport()->size();
            if (Room.isValid() && !Room.isEmpty()) {
                Size = Size.boundedTo(Room);
                Position.setX(std::clamp(Position.x(), 0, std::max(0, Room.width() - Size.width())));
                Position.setY(std::clamp(Position.y(), 0, std::max(0, Room.height() - Size.height())));
            }
        }
        SubWindow->setGeometry(QRect(Position, Size));
    }
    // The first time a module window shows its whole work, not a corner of it.
    if (Maximized)
        SubWindow->showMaximized();
}

void THostForm::SavePlacement()
{
    // A failed write is swallowed here as in TDockForm::SavePlacement.
    try {
        TStdRegistry Registry(PlacementSettingsFile());
        Registry.OpenKey(FSettingsKey, true);
        const QWidget *Window = Frame();
        if (!Window->isMaximized()) {
            // Position of the frame and size of the client area, as move()
            // and resize() take them back.
            Registry.WriteInteger(QStringLiteral("Links"), Window->x());
            Registry.WriteInteger(QStringLiteral("Oben"), Window->y());
            Registry.WriteInteger(QStringLiteral("Hoehe"), Window->height());
            Registry.WriteInteger(QStringLiteral("Breite"), Window->width());
        }
        // A maximised window keeps its normal placement for later and comes back maximised.
        Registry.WriteInteger(QStringLiteral("Status"), StatusOf(Window));
        Registry.WriteBool(QStringLiteral("Autoskalieren"), Autoscale());
        for (QSplitter *Splitter : Splitters())
            Registry.WriteInteger(Splitter->objectName() + QStringLiteral("_Splitposition"),
                                  GetSplitterPosition(Splitter));
        // The shown state is written to the same key, after the geometry and the splitters.
        SaveShownState(Registry);
        // The Aktiv value is written only during application shutdown.
        if (ApplicationTerminating())
            Registry.WriteBool(QStringLiteral("Aktiv"), true);
    } catch (const ESettingsWriteError &) {
        // The window closes even when its position cannot be stored.
    }
}

void THostForm::AddData(int Key, void *Data)
{
    // The index and its deletion hook are created together on the first AddData, and the hook
    // passes each deleted datum to FreePageData.
    if (!FDataIndex) {
        FDataIndex = std::make_unique<TVarAVLTree>();
        FDataIndex->OnDeletion = [this](TVarAVLTree *, void *Datum) { FreePageData(Datum); };
    }
    FDataIndex->Add(Key, Data);
}

void *THostForm::GetData(int Key) const
{
    // Null is returned both when no index exists and when the key is missing.
    if (!FDataIndex)
        return nullptr;
    TVarAVLNode *Node = FDataIndex->GetAVLNode(Key);
    return Node ? Node->Data() : nullptr;
}

void THostForm::RemoveData(int Key)
{
    if (FDataIndex)
        FDataIndex->Delete(Key);
}

void THostForm::ClearData()
{
    if (FDataIndex)
        FDataIndex->Clear();
}

QList<TDockForm *> THostForm::DockForms() const
{
    QList<TDockForm *> Result;
    // findChildren searches all descendants, so the HostForm check drops pages that belong to
    // another host form.
    for (TDockForm *Dock : findChildren<TDockForm *>())
        if (Dock->HostForm() == this)
            Result.append(Dock);
    return Result;
}

void THostForm::SetSearchDialog(QObject *Dialog)
{
    FSearchDialog = Dialog;
    // The action is created once, on the first non-null dialog. Later calls only swap the dialog,
    // and with a null dialog the menu entry stays while RunSearchDialog returns 0.
    if (!Dialog || FSearchAction)
        return;
    QMenu *Menu = PopupMenu();
    FSearchAction = new QAction(QStringLiteral("Suchen"), Menu);
    FSearchAction->setObjectName(QStringLiteral("itmSuchen"));
    connect(FSearchAction, &QAction::triggered, this, [this] { RunSearchDialog(); });
    const QList<QAction *> Actions = Menu->actions();
    Menu->insertAction(Actions.isEmpty() ? nullptr : Actions.first(), FSearchAction);
}

int THostForm::RunSearchDialog()
{
    if (!FSearchDialog)
        return 0;
    SetState(TSearchFormState::sfSearch);
    // The guard restores sfBrowse on every return, and only if the form still exists after the
    // dialog.
    const auto Browse = qScopeGuard([Self = QPointer<THostForm>(this)] {
        if (Self)
            Self->SetState(TSearchFormState::sfBrowse);
    });
    // An ISearchDialog is preferred; a plain QDialog returns its exec result, and anything else
    // returns 0.
    if (auto *Dialog = dynamic_cast<ISearchDialog *>(FSearchDialog.data()))
        return Dialog->Execute(this);
    if (auto *Dialog = qobject_cast<QDialog *>(FSearchDialog))
        return Dialog->exec();
    return 0;
}

LRESULT THostForm::WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg != WM_HOSTMESSAGE)
        return TSearchForm::WindowMessage(Msg, WParam, LParam);
    // Only pages that currently have a dock host are relayed to, held as guarded pointers since a
    // page may close while it handles a message.
    QList<QPointer<TDockForm>> Pages;
    for (TKeloForm *Form : FrameworkForms())
        if (auto *Dock = qobject_cast<TDockForm *>(Form); Dock && Dock->HostForm() == this && Dock->DockHost())
            Pages.append(Dock);
    for (const QPointer<TDockForm> &Dock : Pages) {
        if (!Dock)
            continue;
        // Each page gets its own message starting at 0, and the host always answers 0.
        TMessage Message{Msg, WParam, LParam, 0};
        Dock->DispatchDataMessage(Message);
    }
    return 0;
}

void THostForm::closeEvent(QCloseEvent *Event)
{
    TSearchForm::closeEvent(Event);
    // Only an accepted close saves and acts on the pages.
    if (!Event->isAccepted())
        return;
    FClosing = true;
    SavePlacement();
    QList<QPointer<TDockForm>> Docks;
    for (TDockForm *Dock : DockForms())
        Docks.append(Dock);
    // Floating pages are only saved, since closing them would dock them back; docked pages are
    // closed and save themselves.
    for (const QPointer<TDockForm> &Dock : Docks)
        if (Dock) {
            if (Dock->Floating())
                Dock->SavePlacement();
            else
                Dock->close();
        }
    SendMessage(MessageMainWindow(), WM_HOSTNOTIFY, HN_HOSTCLOSING, reinterpret_cast<LPARAM>(this));
}

void THostForm::ShowFloatingDockForms(bool Visible)
{
    for (TDockForm *Dock : DockForms())
        if (Dock->Floating())
            Dock->setVisible(Visible);
}

void THostForm::showEvent(QShowEvent *Event)
{
    TSearchForm::showEvent(Event);
    // PlaceFrame runs once, on the first show inside a QMdiSubWindow; a form shown without a
    // subwindow tries again on its next show.
    if (!FFramePlaced) {
        if (auto *SubWindow = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            FFramePlaced = true;
            PlaceFrame(SubWindow);
        }
    }
    // Floating pages appear with the host unless its frame is minimized.
    if (!Frame()->isMinimized())
        ShowFloatingDockForms(true);
}

void THostForm::hideEvent(QHideEvent *Event)
{
    TSearchForm::hideEvent(Event);
    // Only hides made by the program take the floating pages along.
    if (!Event->spontaneous())
        ShowFloatingDockForms(false);
}

void THostForm::changeEvent(QEvent *Event)
{
    TSearchForm::changeEvent(Event);
    // Floating pages follow the minimized state only while the host is visible.
    if (Event->type() == QEvent::WindowStateChange && isVisible())
        ShowFloatingDockForms(!isMinimized());
    if (Event->type() == QEvent::FontChange && FSplitterPlaced) {
        // Another display size: a splitter still at its default moves to the
        // default of the new font; one the user (or the window) placed
        // elsewhere stays. A window not shown (being given its frame) only
        // notes the font.
        const int Vorher = SplitterDefaultFor(FSplitterFont);
        const int Nachher = SplitterDefaultFor(font());
        FSplitterFont = font();
        // Example: defaults 205 and 267; a splitter at 206 is within 1 of the old default and
        // moves to 267, while one at 300 stays.
        if (isVisible() && Vorher != Nachher)
            for (QSplitter *Splitter : Splitters())
                if (std::abs(GetSplitterPosition(Splitter) - Vorher) <= 1)
                    SetSplitterPosition(Splitter, Nachher);
    }
}

// --- TActor -----------------------------------------------------------------------

TActor &TActor::Instance()
{
    // One assistant per process, built on first use.
    static TActor Actor;
    return Actor;
}

void TActor::Link(TKeloForm *Form, int AssistanceID)
{
    FLinkedForm = Form;
    FAssistanceID = AssistanceID;
    // Listeners hear every Link, even one that repeats the current form and ID.
    if (OnLinkChanged)
        OnLinkChanged(*this);
}

bool TActor::Act()
{
    // Returns true when the message was sent, whatever the linked form answers.
    if (!FLinkedForm || FAssistanceID <= 0)
        return false;
    SendMessage(FLinkedForm, WM_ASSISTANT, AS_ACTION, FAssistanceID);
    return true;
}

void TActor::Unlink()
{
    // Unlink does not call OnLinkChanged.
    FLinkedForm = nullptr;
    FAssistanceID = 0;
}
