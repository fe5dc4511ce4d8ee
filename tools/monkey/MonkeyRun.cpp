/*
 * Drives one monkey run on one window of the program and reports what it found. TMonkey::Run
 * copies the practice, records its database damage, hooks message dialogs and the application's
 * exception handler into a TRun, starts the program, waits for its catalogs and strips it to the
 * bare main window. TRun then runs its own event loop, where zero-interval timers, one per depth
 * of nested loops, call Tick. Each tick picks a step for whatever is on top (a popup, a modal
 * window or the window under test) with a seeded random source, logs it, and lets the events it
 * caused settle so every run sees the same state. Texts shown to the user are checked with
 * InternalText, and periodic database checks add findings. After the program is closed, database
 * findings are kept only if the damage stays, and damage left behind without a finding becomes one
 * more finding.
 */
#include "tools/monkey/MonkeyRun.h"

#include "app/Programm.h"
#include "core/DatabaseError.h"
#include "core/KeloDateTime.h"
#include "core/MessageDialog.h"
#include "framework/KeloApplication.h"
#include "knowledge/Katalog.h"
#include "shell/Anwendung.h"
#include "tools/demodata/DemoRandom.h"
#include "tools/monkey/InternalText.h"
#include "tools/monkey/MonkeyPractice.h"
#include "tools/monkey/MonkeyWindows.h"
#include "tools/monkey/StepLog.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QRubberBand>
#include <QScrollBar>
#include <QSet>
#include <QSizeGrip>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// A file-level day because SetTodayFunction takes a plain function, which cannot capture; Run sets
// it before installing FixedToday.
QDate gToday;
QDate FixedToday() { return gToday; }

} // namespace

// The words TextStep types: umlauts and ß, numbers with a German decimal comma, negative and large
// numbers, a day that does not exist (2025 has no 29 February), and single signs such as % ' " * ?
// _ ; on their own.
const std::vector<QString> &MonkeyWords()
{
    static const std::vector<QString> Words = {
        QStringLiteral("M\u00FCller"), QStringLiteral("\u00DCbelkeit"), QStringLiteral("Gr\u00F6\u00DFe"),
        QStringLiteral("\u00C4rger"), QStringLiteral("\u00D6l"), QStringLiteral("Stra\u00DFe"),
        QStringLiteral("F\u00FC\u00DFe"), QStringLiteral("Schw\u00E4che"), QStringLiteral("Kopfschmerz"),
        QStringLiteral("Zunge"), QStringLiteral("Puls"), QStringLiteral("K\u00F6ln"), QStringLiteral("J\u00FCrgen"),
        QStringLiteral("B\u00E4rbel"), QStringLiteral("\u00E4\u00F6\u00FC\u00DF"), QStringLiteral("\u00C4\u00D6\u00DC"),
        QStringLiteral("Hei\u00DFhunger"), QStringLiteral("m\u00FCde"), QStringLiteral("12"), QStringLiteral("3,5"),
        QStringLiteral("2,30"), QStringLiteral("0"), QStringLiteral("-7"), QStringLiteral("100000"),
        QStringLiteral("31.12.2025"), QStringLiteral("29.02.2025"), QStringLiteral("15.06.2026"), QStringLiteral("08:30"),
        QStringLiteral("99"), QStringLiteral("1,5 kg"), QStringLiteral("%"), QStringLiteral("'"), QStringLiteral("\""),
        QStringLiteral("*"), QStringLiteral("?"), QStringLiteral("_"), QStringLiteral(";"), QStringLiteral("12345"),
        QStringLiteral("0,01"), QStringLiteral("1.000,00"),
    };
    return Words;
}

namespace {

// Weight is the relative frequency of the key in KeyStep; Name is the German name written into the
// log.
struct TKey
{
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char *Name;
    int Weight;
};

const std::vector<TKey> &Keys()
{
    // The weights add up to 34, so Enter or Tab is pressed with a chance of 4 in 34 each and
    // Insert with 1 in 34.
    static const std::vector<TKey> Keys = {
        {Qt::Key_Return, Qt::NoModifier, "Enter", 4},      {Qt::Key_Escape, Qt::NoModifier, "Escape", 2},
        {Qt::Key_Tab, Qt::NoModifier, "Tab", 4},           {Qt::Key_Backtab, Qt::ShiftModifier, "Umschalt+Tab", 1},
        {Qt::Key_F2, Qt::NoModifier, "F2", 2},             {Qt::Key_Delete, Qt::NoModifier, "Entf", 3},
        {Qt::Key_Backspace, Qt::NoModifier, "R\u00FCckschritt", 1},
        {Qt::Key_Up, Qt::NoModifier, "Pfeil hoch", 2},     {Qt::Key_Down, Qt::NoModifier, "Pfeil runter", 3},
        {Qt::Key_Left, Qt::NoModifier, "Pfeil links", 1},  {Qt::Key_Right, Qt::NoModifier, "Pfeil rechts", 1},
        {Qt::Key_Home, Qt::NoModifier, "Pos1", 1},         {Qt::Key_End, Qt::NoModifier, "Ende", 1},
        {Qt::Key_PageDown, Qt::NoModifier, "Bild runter", 1}, {Qt::Key_PageUp, Qt::NoModifier, "Bild hoch", 1},
        {Qt::Key_Space, Qt::NoModifier, "Leertaste", 2},   {Qt::Key_F5, Qt::NoModifier, "F5", 1},
        {Qt::Key_F1, Qt::NoModifier, "F1", 1},             {Qt::Key_Down, Qt::AltModifier, "Alt+Pfeil runter", 1},
        {Qt::Key_Insert, Qt::NoModifier, "Einfg", 1},
    };
    return Keys;
}

// Commands the monkey leaves alone: ending the program ends the run.
bool Excluded(const QAction *Action)
{
    // Matched by object name only; a null action, such as a tool button without a default action,
    // is never excluded.
    return Action && Action->objectName() == QLatin1String("actBeenden");
}

// Collapses whitespace and removes the '&' of mnemonics before cutting: a 45-character text with
// Length 40 becomes its first 39 characters plus an ellipsis, 40 in all.
QString Shortened(QString Text, int Length = 40)
{
    Text = Text.simplified();
    Text.remove(QLatin1Char('&'));
    if (Text.size() > Length)
        Text = Text.left(Length - 1) + QStringLiteral("\u2026");
    return Text;
}

// The result is the class name, then the shown text in quotes, then up to three object names from
// the widget up to its window, outermost first, skipping empty names and Qt's own qt_ names.
QString Describe(const QWidget *Widget)
{
    if (!Widget)
        return QStringLiteral("(nichts)");
    QString Text;
    // A tool button without text of its own is named by its default action's text.
    if (auto *Button = qobject_cast<const QAbstractButton *>(Widget))
        Text = Button->text().isEmpty() && qobject_cast<const QToolButton *>(Widget)
                       && static_cast<const QToolButton *>(Widget)->defaultAction()
                   ? static_cast<const QToolButton *>(Widget)->defaultAction()->text()
                   : Button->text();
    else if (auto *Label = qobject_cast<const QLabel *>(Widget))
        Text = Label->text();
    else if (auto *Edit = qobject_cast<const QLineEdit *>(Widget))
        Text = Edit->text();
    else if (Widget->isWindow())
        Text = Widget->windowTitle();
    QStringList Names;
    // The walk stops at the widget's window, whose own name still counts, so names of the main
    // window never appear for a control of a dialog.
    for (const QWidget *W = Widget; W && Names.size() < 3; W = W->parentWidget()) {
        if (!W->objectName().isEmpty() && !W->objectName().startsWith(QLatin1String("qt_")))
            Names.prepend(W->objectName());
        if (W->isWindow())
            break;
    }
    QString Result = QString::fromLatin1(Widget->metaObject()->className());
    if (!Shortened(Text).isEmpty())
        Result += QStringLiteral(" \u201E%1\u201C").arg(Shortened(Text));
    if (!Names.isEmpty())
        Result += QStringLiteral(" [%1]").arg(Names.join(QLatin1Char('/')));
    return Result;
}

QString AnswerName(int Result)
{
    // Results outside the known ones, such as 0 for a closed box, read as "keine".
    switch (Result) {
    case mrOk: return QStringLiteral("OK");
    case mrCancel: return QStringLiteral("Abbrechen");
    case mrYes: return QStringLiteral("Ja");
    case mrNo: return QStringLiteral("Nein");
    case mrAbort: return QStringLiteral("Abbruch");
    case mrRetry: return QStringLiteral("Wiederholen");
    case mrIgnore: return QStringLiteral("Ignorieren");
    case mrAll: return QStringLiteral("Alle");
    case mrNoToAll: return QStringLiteral("Alle Nein");
    case mrYesToAll: return QStringLiteral("Alle Ja");
    default: return QStringLiteral("keine");
    }
}

// A spin box counts even when read-only; a combo box counts only when it is editable.
bool IsTextInput(const QWidget *Widget)
{
    if (!Widget)
        return false;
    if (auto *Edit = qobject_cast<const QLineEdit *>(Widget))
        return !Edit->isReadOnly();
    if (auto *Edit = qobject_cast<const QTextEdit *>(Widget))
        return !Edit->isReadOnly();
    if (auto *Edit = qobject_cast<const QPlainTextEdit *>(Widget))
        return !Edit->isReadOnly();
    if (qobject_cast<const QAbstractSpinBox *>(Widget))
        return true;
    if (auto *Box = qobject_cast<const QComboBox *>(Widget))
        return Box->isEditable();
    return false;
}

// The widget the user sees as a control (not a frame that only holds others).
int Weight(const QWidget *Widget)
{
    // Buttons, tab bars and the viewport of a list, table or tree are picked most often. Text
    // inputs and combo boxes get 6, labels with links 4, sliders 2 and plain labels 1.
    if (qobject_cast<const QAbstractButton *>(Widget) || qobject_cast<const QTabBar *>(Widget))
        return 8;
    if (Widget->parentWidget() && qobject_cast<const QAbstractItemView *>(Widget->parentWidget())
        && static_cast<const QAbstractItemView *>(Widget->parentWidget())->viewport() == Widget)
        return 8;
    if (IsTextInput(Widget) || qobject_cast<const QComboBox *>(Widget))
        return 6;
    if (qobject_cast<const QAbstractSlider *>(Widget))
        return 2;
    if (auto *Label = qobject_cast<const QLabel *>(Widget))
        return Label->textInteractionFlags() & Qt::LinksAccessibleByMouse ? 4 : 1;
    // A control of the program's own that paints itself (the appointment
    // grid, the chart) has no child controls.
    bool HasChildControls = false;
    // Any other widget gets 4 when it has no visible child widget and 1 when it only holds others.
    // In a dialog with an OK button (8), a line edit (6), a label (1) and its frame (1), the
    // button is picked 8 times in 16.
    for (const QObject *Child : Widget->children())
        if (Child->isWidgetType() && static_cast<const QWidget *>(Child)->isVisible()) {
            HasChildControls = true;
            break;
        }
    return HasChildControls ? 1 : 4;
}

// Before the first step: everything the start set going is done, and the
// windows closed are gone.
void SettleAtStart()
{
    // Each round first deletes widgets waiting for deferred deletion, so windows closed during the
    // start are gone. It stops at the first round that had nothing to do, or after 1000 rounds.
    for (int Round = 0; Round < 1000; ++Round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
            break;
    }
}

} // namespace

// ---------------------------------------------------------------------------

struct TMonkey::TRun
{
    // Members are built in declaration order and FContext is built from FRandom, so FRandom must
    // stay declared above FContext.
    TRun(const TMonkeyWindow &Window, quint64 Seed, const TMonkeyLimits &Limits, TProgramm &Programm, TStepLog &Log,
         TOutput Output)
        : FWindow(Window), FLimits(Limits), FRandom(Seed), FContext{Programm, FRandom, {}}, FProgramm(Programm), FLog(Log),
          FOutput(std::move(Output))
    {
    }

    // A reference: the TMonkeyWindow given to TMonkey must outlive the run.
    const TMonkeyWindow &FWindow;
    TMonkeyLimits FLimits;
    // Every random choice of the run, including those made by the window's Open through FContext,
    // draws from this one source in order. The same seed on the same states therefore repeats the
    // same steps.
    TDemoRandom FRandom;
    TMonkeyWindow::TContext FContext;
    TProgramm &FProgramm;
    TStepLog &FLog;
    TOutput FOutput;

    QPointer<QWidget> FFrame;       // the window under test
    bool FOpening = false;          // its Open runs (a modal window's loop)
    std::vector<const void *> FBusy;   // the scopes whose step has not returned yet
    // The number of the last step; findings keep it, and the limit compares with it.
    int FStep = 0;
    // Once set, ticks only unwind and message dialogs get their cancel answer without a step.
    bool FFinishing = false;
    // Set when nothing is left to close; every tick after it returns at once.
    bool FDone = false;
    // Counts unwinding ticks over the whole ending, not per window.
    int FUnwindTries = 0;
    QElapsedTimer FClock;
    // The loop of Run, quit by Unwind; null outside Run.
    QEventLoop *FLoop = nullptr;
    std::vector<TMonkeyFinding> FFindings;
    int FMessages = 0;
    int FExceptions = 0;
    QString FLastException;
    // -1 while no exception has been shown.
    int FLastExceptionStep = -1;
    std::function<void(int Step)> FCheckpoint;
    // The step at or after which the next checkpoint runs.
    int FNextCheck = 0;
    // Indexed by depth; timers are never removed during the run, so an index stays valid.
    std::vector<std::unique_ptr<QTimer>> FTimers;
    std::vector<int> FSettleLevels;  // the loop level each settling runs at
    int FSeenCount = 0;             // windows seen so far, for their order

    // --- findings ---

    void Finding(const QString &Kind, const QString &Text, const QString &Key = QString())
    {
        // With a Key the same kind and key count as known; without one the same kind and text do.
        // Only the first occurrence is kept, with its step and the log at that moment.
        for (const TMonkeyFinding &Known : FFindings)
            if (Known.Kind == Kind && (Key.isEmpty() ? Known.Text == Text : Known.Key == Key))
                return;
        FLog.Add(0, QStringLiteral("BEFUND (%1): %2").arg(Kind, Text));
        // FLog.Last() is taken now, so the finding keeps the steps that led to it even if the log
        // moves on.
        FFindings.push_back({Kind, Text, FStep, FLog.Last(), Key});
    }

    void OnException(const QString &Message, bool Abort)
    {
        // Abort exceptions are neither counted nor checked.
        if (Abort)
            return;
        ++FExceptions;
        // Message and step are kept so OnMessage can recognise the box showing this exception and
        // skip a second finding for the same text.
        FLastException = Message;
        FLastExceptionStep = FStep;
        FLog.Add(0, QStringLiteral("Ausnahme gezeigt: %1").arg(Shortened(Message, 200)));
        const QString Reason = InternalText::Reason(Message);
        if (!Reason.isEmpty())
            Finding(QStringLiteral("Interner Text"),
                    QStringLiteral("Ausnahme am Anwendungshandler, Text %1: \u201E%2\u201C").arg(Reason, Message));
    }

    // Answers a message dialog in place of the user. The buttons offered are mapped to their
    // results, and a random one is chosen among them. A chosen answer is a step of its own and
    // counts toward the step limit.
    int OnMessage(const QString &Message, TMsgDlgType Type, TMsgDlgButtons Buttons)
    {
        ++FMessages;
        static const std::pair<TMsgDlgBtn, int> Answers[] = {
            {mbYes, mrYes}, {mbNo, mrNo}, {mbOK, mrOk}, {mbCancel, mrCancel}, {mbAbort, mrAbort}, {mbRetry, mrRetry},
            {mbIgnore, mrIgnore}, {mbAll, mrAll}, {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}};
        std::vector<int> Offered;
        for (const auto &[Button, Result] : Answers)
            if (Buttons & Button)
                Offered.push_back(Result);
        const bool Repeat = Message == FLastException && FLastExceptionStep == FStep;
        const QString Kind = Type == mtError         ? QStringLiteral("Fehler")
                             : Type == mtWarning      ? QStringLiteral("Warnung")
                             : Type == mtConfirmation ? QStringLiteral("Frage")
                                                      : QStringLiteral("Hinweis");
        // While finishing, or when no known button is offered, the cancel result is given and only
        // logged, not counted as a step.
        int Answer = CancelResult(Buttons);
        if (!FFinishing && !Offered.empty()) {
            Answer = FRandom.pick(Offered);
            Step(QStringLiteral("Meldung (%1) \u201E%2\u201C \u2192 %3").arg(Kind, Shortened(Message, 160), AnswerName(Answer)));
        } else {
            FLog.Add(0, QStringLiteral("Meldung (%1) \u201E%2\u201C \u2192 %3").arg(Kind, Shortened(Message, 160), AnswerName(Answer)));
        }
        // Only the exception check reports a text shown again by its own box in the same step.
        if (!Repeat) {
            const QString Reason = InternalText::Reason(Message);
            if (!Reason.isEmpty())
                Finding(QStringLiteral("Interner Text"), QStringLiteral("Meldung mit Text, der %1: \u201E%2\u201C").arg(Reason, Message));
        }
        return Answer;
    }

    // --- the loop ---

    int Step(const QString &Text)
    {
        // Counting comes first, so the log and any finding made during the step carry the new
        // number.
        ++FStep;
        FLog.Add(FStep, Text);
        if (FLimits.ShowSteps && FOutput)
            FOutput(QStringLiteral("#%1 %2").arg(FStep).arg(Text));
        return FStep;
    }

    bool LimitReached() const
    {
        // A limit of 0 steps or 0 milliseconds means no limit; a finding stops the run unless GoOn
        // is set. With Steps 500 the limit is reached right after step 500, and the next tick
        // starts unwinding.
        return (!FFindings.empty() && !FLimits.GoOn) || (FLimits.Steps > 0 && FStep >= FLimits.Steps)
               || (FLimits.Milliseconds > 0 && FClock.elapsed() >= FLimits.Milliseconds);
    }

    // A timer never fires again while its own handler runs, also not in a
    // loop that handler enters (a menu's, a dialog's): each depth of steps
    // has a timer of its own, running while the step below it runs.
    QTimer *TimerAt(std::size_t Depth)
    {
        // Timers are made on demand up to Depth; each carries its own level, so Tick knows which
        // depth fired it.
        while (FTimers.size() <= Depth) {
            auto Timer = std::make_unique<QTimer>();
            Timer->setInterval(0);
            const std::size_t Level = FTimers.size();
            QObject::connect(Timer.get(), &QTimer::timeout, [this, Level] { Tick(Level); });
            FTimers.push_back(std::move(Timer));
        }
        return FTimers[Depth].get();
    }

    // Blocks in its own loop until Unwind quits it. Only the depth-0 timer is started here; deeper
    // timers start as steps run.
    void Run()
    {
        QEventLoop Loop;
        FLoop = &Loop;
        FClock.start();
        FNextCheck = FLimits.CheckEvery;
        TimerAt(0)->start();
        Loop.exec();
        // All timers stop so that no tick acts while the program is closed afterwards.
        for (auto &Timer : FTimers)
            Timer->stop();
        FLoop = nullptr;
    }

    void Tick(std::size_t Depth)
    {
        if (FDone)
            return;
        // While a step settles, ticks at or below the settling's loop level are ignored; only a
        // loop the settling entered (a dialog's exec raises the level by one) may act.
        if (!FSettleLevels.empty() && QThread::currentThread()->loopLevel() <= FSettleLevels.back())
            return;
        QWidget *Popup = QApplication::activePopupWidget();
        // A popup on top hides the modal window beneath it from this tick.
        QWidget *Modal = Popup ? nullptr : QApplication::activeModalWidget();
        // A modal window under test blocks in its Open, so its window is only known here, from a
        // tick inside its loop while FOpening is set.
        if (Modal && FWindow.Modal && FOpening && !FFrame) {
            FFrame = Modal;
            FLog.Add(0, QStringLiteral("Fenster offen: %1").arg(Describe(Modal)));
        }
        // One step at a time in each scope: a step that waits in a loop of
        // its own (a dialog, a menu) lets only the scope on top of it act.
        const void *Key = Popup ? static_cast<const void *>(Popup) : Modal ? static_cast<const void *>(Modal) : this;
        // The key of this scope is already taking a step further down the stack; acting again
        // would interleave two steps in one scope.
        if (std::find(FBusy.begin(), FBusy.end(), Key) != FBusy.end())
            return;
        FBusy.push_back(Key);
        // The next depth's timer runs during this step, so a loop the step enters (a menu, a
        // dialog) still gets ticks.
        TimerAt(Depth + 1)->start();
        try {
            if (FFinishing || LimitReached()) {
                FFinishing = true;
                Unwind(Popup, Modal);
            } else if (Popup) {
                PopupStep(Popup);
            } else if (Modal) {
                ModalStep(Modal);
            } else {
                WindowStep();
            }
        } catch (...) {
            // The same handler a user's input reaches.
            TKeloApplication::HandleCurrentException();
        }
        // Once done, there is nothing left whose result later steps need to find settled.
        if (!FDone)
            Settle(Depth);
        TimerAt(Depth + 1)->stop();
        // Erases the first entry with this key; keys are unique in FBusy by the check above.
        FBusy.erase(std::find(FBusy.begin(), FBusy.end(), Key));
    }

    // What a step set going (a window that becomes active, a layout, a
    // queued message, the next of a chain of them) is done before the next
    // step looks at the windows, so that it finds the same state in every
    // run however fast the machine is. Meanwhile the timer of the next depth
    // only acts when something runs a loop of its own and waits for an
    // answer (a dialog the settling opened).
    void Settle(std::size_t Depth)
    {
        // The watch timer runs at 20 ms because a zero-interval timer would give processEvents
        // work in every round, so the rounds could never run dry and end early.
        QTimer *Watch = TimerAt(Depth + 1);
        Watch->setInterval(20);
        const int Level = QThread::currentThread()->loopLevel();
        FSettleLevels.push_back(Level);
        // At most 500 rounds; settling ends earlier at the first round with nothing to do.
        for (int Round = 0; Round < 500; ++Round)
            if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
                break;
        FSettleLevels.pop_back();
        Watch->setInterval(0);
    }

    // Closes one thing per tick, top first: a popup, then a modal window, and only then quits the
    // loop.
    void Unwind(QWidget *Popup, QWidget *Modal)
    {
        ++FUnwindTries;
        if (Popup) {
            FLog.Add(0, QStringLiteral("Ende: %1 geschlossen").arg(Describe(Popup)));
            Popup->close();
            return;
        }
        if (Modal) {
            FLog.Add(0, QStringLiteral("Ende: %1 geschlossen").arg(Describe(Modal)));
            auto *Dialog = qobject_cast<QDialog *>(Modal);
            // After 40 unwinding ticks the qualified call to QDialog::done bypasses any override
            // of reject or done that keeps the dialog open.
            if (FUnwindTries > 40 && Dialog)
                Dialog->QDialog::done(QDialog::Rejected);  // a dialog that refuses Escape ends anyway
            else if (auto *Progress = qobject_cast<QProgressDialog *>(Modal))
                Progress->cancel();
            else if (Dialog)
                Dialog->reject();
            else
                Modal->close();
            return;
        }
        // An outer scope still waits in a loop of its own; it has to return before the run can
        // end.
        if (FBusy.size() > 1)
            return;
        FDone = true;
        if (FLoop)
            FLoop->quit();
    }

    // --- the window ---

    void WindowStep()
    {
        // An invisible or deleted frame counts as closed, so the window is opened again as a new
        // step.
        if (!FFrame || !FFrame->isVisible()) {
            Step(QStringLiteral("Fenster \u201E%1\u201C \u00F6ffnen").arg(FWindow.Name));
            FOpening = true;
            // A modal window's Open returns only after its loop ends, so its frame is set by Tick
            // while it runs; for other windows the returned widget is the frame.
            QWidget *Opened = FWindow.Open(FContext);
            FOpening = false;
            if (!FWindow.Modal)
                FFrame = Opened;
            if (!FWindow.Modal && !Opened)
                FLog.Add(0, QStringLiteral("Das Fenster hat sich nicht ge\u00F6ffnet."));
            return;
        }
        // Checkpoints run only here, when no dialog or popup is on top. With CheckEvery 50 the
        // first runs at step 50 or later, the next 50 steps after that.
        if (FCheckpoint && FLimits.CheckEvery > 0 && FStep >= FNextCheck) {
            FNextCheck = FStep + FLimits.CheckEvery;
            FCheckpoint(FStep);
            // A finding from the check may end the run before another step is taken.
            if (LimitReached())
                return;
        }
        CloseSurplusWindows();
        // 6 in 100 window steps go to the main window's menu or tool bar.
        if (FRandom.chance(0.06)) {
            MainWindowStep();
            return;
        }
        QWidget *Root = FFrame;
        const QList<QWidget *> Others = OtherWindows();
        // When other windows are open, 1 in 5 steps goes to one of them, picked evenly.
        if (!Others.isEmpty() && FRandom.chance(0.2))
            Root = Others.at(FRandom.between(0, int(Others.size()) - 1));
        // Activation comes first so keys and focus reach the window the step aims at.
        if (QApplication::activeWindow() != Root->window())
            Root->window()->activateWindow();
        InputStep(Root);
    }

    // Floating windows the window under test opened, oldest first.
    QList<QWidget *> OtherWindows()
    {
        QList<QWidget *> Candidates;
        QWidget *Main = &FProgramm.Hauptfenster();
        // The main window and the window under test are left out, and of the rest only plain
        // windows, dialogs and tool windows count.
        for (QWidget *Window : QApplication::topLevelWidgets()) {
            if (!Window->isVisible() || Window == Main || (FFrame && Window == FFrame->window()))
                continue;
            const Qt::WindowType Type = Window->windowType();
            if (Type != Qt::Window && Type != Qt::Dialog && Type != Qt::Tool)
                continue;
            Candidates.append(Window);
        }
        // New windows get their place by a stable order of their own.
        std::sort(Candidates.begin(), Candidates.end(), [](QWidget *A, QWidget *B) {
            const QString KeyA = QString::fromLatin1(A->metaObject()->className()) + A->windowTitle();
            const QString KeyB = QString::fromLatin1(B->metaObject()->className()) + B->windowTitle();
            return KeyA < KeyB;
        });
        // The mark sits on the window itself: a new window may get the
        // address of one that was freed.
        static const char *const Seen = "kelo_monkey_gesehen";
        for (QWidget *Window : Candidates)
            if (!Window->property(Seen).isValid())
                Window->setProperty(Seen, ++FSeenCount);
        // Stable by the number first seen: windows keep their place as long as they live, and
        // windows with equal numbers keep the name order.
        std::stable_sort(Candidates.begin(), Candidates.end(),
                         [](QWidget *A, QWidget *B) { return A->property(Seen).toInt() < B->property(Seen).toInt(); });
        return Candidates;
    }

    void CloseSurplusWindows()
    {
        const QList<QWidget *> Others = OtherWindows();
        // With five or more other windows the oldest is closed as a step of its own; the step then
        // ends without input.
        if (Others.size() <= 4)
            return;
        Step(QStringLiteral("Fenster schlie\u00DFen: %1").arg(Describe(Others.first())));
        Others.first()->close();
    }

    // The menu bar or the tool bar of the main window.
    void MainWindowStep()
    {
        TfmAnwendung &Main = FProgramm.Hauptfenster();
        // 7 in 10 of these steps open a menu of the menu bar by clicking at its centre; the items
        // are chosen later in PopupStep, where the ending command is skipped.
        if (FRandom.chance(0.7)) {
            QList<QAction *> Menus;
            for (QAction *Action : Main.menuBar()->actions())
                if (Action->menu() && Action->isVisible() && Action->isEnabled())
                    Menus.append(Action);
            if (Menus.isEmpty())
                return;
            QAction *Menu = Menus.at(FRandom.between(0, int(Menus.size()) - 1));
            Step(QStringLiteral("Men\u00FC \u201E%1\u201C \u00F6ffnen").arg(Shortened(Menu->text())));
            Main.activateWindow();
            QTest::mouseClick(Main.menuBar(), Qt::LeftButton, {}, Main.menuBar()->actionGeometry(Menu).center());
            return;
        }
        QList<QToolButton *> Buttons;
        // Tool buttons whose action ends the program are left out here.
        for (QToolButton *Button : Main.toolBar()->findChildren<QToolButton *>())
            if (Button->isVisible() && Button->isEnabled() && !Excluded(Button->defaultAction()))
                Buttons.append(Button);
        if (Buttons.isEmpty())
            return;
        QToolButton *Button = Buttons.at(FRandom.between(0, int(Buttons.size()) - 1));
        Step(QStringLiteral("Symbolleiste: Klick auf %1").arg(Describe(Button)));
        Click(Button, Button->rect().center(), false);
    }

    // --- dialogs and menus ---

    void ModalStep(QWidget *Modal)
    {
        // File dialogs are always cancelled, so no file is ever chosen or written through them.
        if (qobject_cast<QFileDialog *>(Modal)) {
            Step(QStringLiteral("Dateidialog \u201E%1\u201C abgebrochen").arg(Shortened(Modal->windowTitle())));
            static_cast<QDialog *>(Modal)->reject();
            return;
        }
        if (auto *Box = qobject_cast<QMessageBox *>(Modal)) {
            const QList<QAbstractButton *> Buttons = Box->buttons();
            if (Buttons.isEmpty()) {
                Step(QStringLiteral("Meldungsfenster \u201E%1\u201C geschlossen").arg(Shortened(Box->text())));
                Box->reject();
                return;
            }
            // A message box with buttons gets one of them picked evenly, and its text is checked
            // before the click.
            QAbstractButton *Button = Buttons.at(FRandom.between(0, int(Buttons.size()) - 1));
            Step(QStringLiteral("Meldungsfenster \u201E%1\u201C \u2192 %2").arg(Shortened(Box->text(), 120), Describe(Button)));
            CheckText(Box->text());
            Click(Button, Button->rect().center(), false);
            return;
        }
        if (auto *Progress = qobject_cast<QProgressDialog *>(Modal)) {
            // Otherwise a progress dialog is left running, and the tick takes no step.
            if (FRandom.chance(0.3)) {
                Step(QStringLiteral("Fortschritt \u201E%1\u201C abgebrochen").arg(Shortened(Progress->labelText())));
                Progress->cancel();
            }
            return;
        }
        // The window under test gets input even when it is modal.
        if (Modal == FFrame) {
            InputStep(Modal);
            return;
        }
        // Any other modal window is answered in 3 of 10 steps; otherwise its controls get input.
        if (FRandom.chance(0.3)) {
            Answer(Modal);
            return;
        }
        InputStep(Modal);
    }

    void Answer(QWidget *Dialog)
    {
        QList<QAbstractButton *> Buttons;
        // Only buttons of a button box and push buttons count as answers; check boxes and radio
        // buttons elsewhere do not.
        for (QAbstractButton *Button : Dialog->findChildren<QAbstractButton *>())
            if (Button->isVisible() && Button->isEnabled()
                && (qobject_cast<QDialogButtonBox *>(Button->parentWidget()) || qobject_cast<QPushButton *>(Button)))
                Buttons.append(Button);
        // Escape is sent when no such button exists, and in 3 of 10 cases anyway.
        if (Buttons.isEmpty() || FRandom.chance(0.3)) {
            Step(QStringLiteral("Dialog %1: Escape").arg(Describe(Dialog)));
            Key(Dialog, {Qt::Key_Escape, Qt::NoModifier, "Escape", 1});
            return;
        }
        QAbstractButton *Button = Buttons.at(FRandom.between(0, int(Buttons.size()) - 1));
        Step(QStringLiteral("Dialog %1: Klick auf %2").arg(Describe(Dialog), Describe(Button)));
        Click(Button, Button->rect().center(), false);
    }

    void PopupStep(QWidget *Popup)
    {
        if (auto *Menu = qobject_cast<QMenu *>(Popup)) {
            QList<QAction *> Actions;
            for (QAction *Action : Menu->actions())
                if (Action->isVisible() && Action->isEnabled() && !Action->isSeparator())
                    Actions.append(Action);
            // A menu is closed with Escape when nothing in it can be chosen, and in 12 of 100
            // cases anyway.
            if (Actions.isEmpty() || FRandom.chance(0.12)) {
                Step(QStringLiteral("Men\u00FC geschlossen (Escape)"));
                QTest::keyClick(Menu, Qt::Key_Escape);
                return;
            }
            QAction *Action = Actions.at(FRandom.between(0, int(Actions.size()) - 1));
            // Choosing the excluded command still counts as a step, but it is turned into Escape.
            if (Excluded(Action)) {
                Step(QStringLiteral("Men\u00FC: \u201E%1\u201C ausgelassen (Escape)").arg(Shortened(Action->text())));
                QTest::keyClick(Menu, Qt::Key_Escape);
                return;
            }
            Step(QStringLiteral("Men\u00FCbefehl \u201E%1\u201C%2")
                     .arg(Shortened(Action->text()),
                          Action->objectName().isEmpty() ? QString() : QStringLiteral(" [%1]").arg(Action->objectName())));
            // The item is made active and triggered with Enter, which reaches submenus as well.
            Menu->setActiveAction(Action);
            QTest::keyClick(Menu, Qt::Key_Return);
            return;
        }
        // Another popup (such as a combo box's list) gets Escape in 20, Enter in 15 and a click in
        // 65 of 100 steps.
        const int Choice = FRandom.between(0, 99);
        if (Choice < 20) {
            Step(QStringLiteral("Aufklappliste %1: Escape").arg(Describe(Popup)));
            QTest::keyClick(Popup, Qt::Key_Escape);
        } else if (Choice < 35) {
            Step(QStringLiteral("Aufklappliste %1: Enter").arg(Describe(Popup)));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Popup, Qt::Key_Return);
        } else {
            ClickStep(Popup);
        }
    }

    // --- input ---

    QList<QWidget *> Targets(QWidget *Root) const
    {
        QList<QWidget *> Result;
        QList<QWidget *> All = Root->findChildren<QWidget *>();
        All.prepend(Root);
        for (QWidget *W : All) {
            // Hidden, disabled and zero-sized widgets cannot take input.
            if (!W->isVisible() || !W->isEnabled() || W->width() <= 0 || W->height() <= 0)
                continue;
            // Widgets of another window, which a child of Root can be, are left to their own
            // window's steps.
            if (W->window() != Root->window() || W->testAttribute(Qt::WA_TransparentForMouseEvents))
                continue;
            // Menus, rubber bands, size grips, focus frames and tool bar separators are left out
            // as targets.
            if (qobject_cast<QMenu *>(W) || qobject_cast<QRubberBand *>(W) || qobject_cast<QSizeGrip *>(W)
                || qobject_cast<QFocusFrame *>(W) || W->inherits("QToolBarSeparator"))
                continue;
            // A widget fully covered by others has no visible region and is skipped.
            if (W->visibleRegion().isEmpty())
                continue;
            Result.append(W);
        }
        return Result;
    }

    QWidget *PickTarget(QWidget *Root, bool InputsOnly = false)
    {
        // Root itself is a candidate as well, from the list Targets builds.
        const QList<QWidget *> All = Targets(Root);
        QList<QWidget *> Candidates;
        std::vector<int> Weights;
        int Total = 0;
        for (QWidget *W : All) {
            if (InputsOnly && !IsTextInput(W))
                continue;
            Candidates.append(W);
            Weights.push_back(Weight(W));
            Total += Weights.back();
        }
        if (Candidates.isEmpty())
            return nullptr;
        // Weighted choice: with weights 8, 6 and 1 the total is 15; a draw of 10 passes the first
        // (10 - 8 = 2) and lands on the second (2 - 6 < 0).
        int Chosen = FRandom.between(0, Total - 1);
        for (int i = 0; i < Candidates.size(); ++i) {
            Chosen -= Weights[std::size_t(i)];
            if (Chosen < 0)
                return Candidates.at(i);
        }
        return Candidates.last();
    }

    // A point inside the widget; on the rows of a list or tree mostly.
    QPoint PickPoint(QWidget *Target, QString &What)
    {
        auto *View = Target->parentWidget() ? qobject_cast<QAbstractItemView *>(Target->parentWidget()) : nullptr;
        // On the viewport of a list, table or tree, 8 in 10 clicks aim at an item, with up to 12
        // random tries to hit one. Each try draws two more numbers, so later steps depend on how
        // many tries it took.
        if (View && View->viewport() == Target && FRandom.chance(0.8)) {
            for (int Try = 0; Try < 12; ++Try) {
                const QPoint P(FRandom.between(0, Target->width() - 1), FRandom.between(0, Target->height() - 1));
                const QModelIndex Index = View->indexAt(P);
                if (Index.isValid()) {
                    What = QStringLiteral(" auf Eintrag \u201E%1\u201C").arg(Shortened(Index.data().toString()));
                    return P;
                }
            }
        }
        // Otherwise, or when no try hits an item, any point inside the widget is used, and What
        // stays empty.
        return QPoint(FRandom.between(0, Target->width() - 1), FRandom.between(0, Target->height() - 1));
    }

    void InputStep(QWidget *Root)
    {
        // Click 42, double click 5, right click 8, key 17, text 20 and drag 8 in 100.
        const int Choice = FRandom.between(0, 99);
        if (Choice < 42)
            ClickStep(Root);
        else if (Choice < 47)
            DoubleClickStep(Root);
        else if (Choice < 55)
            ContextMenuStep(Root);
        else if (Choice < 72)
            KeyStep(Root);
        else if (Choice < 92)
            TextStep(Root);
        else
            DragStep(Root);
    }

    void ClickStep(QWidget *Root)
    {
        QWidget *Target = PickTarget(Root);
        // Without any target the step is skipped and not counted.
        if (!Target)
            return;
        QString What;
        const QPoint P = PickPoint(Target, What);
        Step(QStringLiteral("Klick auf %1%2 bei (%3,%4)").arg(Describe(Target), What).arg(P.x()).arg(P.y()));
        Click(Target, P, false);
    }

    void DoubleClickStep(QWidget *Root)
    {
        QWidget *Target = PickTarget(Root);
        if (!Target)
            return;
        QString What;
        const QPoint P = PickPoint(Target, What);
        Step(QStringLiteral("Doppelklick auf %1%2 bei (%3,%4)").arg(Describe(Target), What).arg(P.x()).arg(P.y()));
        Click(Target, P, true);
    }

    // Press and release one by one: a press may close the window it hit.
    static void Click(QWidget *Target, const QPoint &P, bool Double)
    {
        // A press may close the window and delete the target, so every later event checks that it
        // still exists.
        QPointer<QWidget> Alive(Target);
        QTest::mousePress(Target, Qt::LeftButton, {}, P);
        if (Alive)
            QTest::mouseRelease(Alive, Qt::LeftButton, {}, P);
        if (!Double)
            return;
        if (Alive)
            QTest::mouseDClick(Alive, Qt::LeftButton, {}, P);
        if (Alive)
            QTest::mouseRelease(Alive, Qt::LeftButton, {}, P);
    }

    void ContextMenuStep(QWidget *Root)
    {
        QWidget *Target = PickTarget(Root);
        if (!Target)
            return;
        QString What;
        const QPoint P = PickPoint(Target, What);
        Step(QStringLiteral("Rechtsklick auf %1%2 bei (%3,%4)").arg(Describe(Target), What).arg(P.x()).arg(P.y()));
        QPointer<QWidget> Alive(Target);
        QTest::mousePress(Target, Qt::RightButton, {}, P);
        if (Alive)
            QTest::mouseRelease(Alive, Qt::RightButton, {}, P);
        if (!Alive)
            return;
        // QTest's mouse events do not raise the context menu event by themselves, so it is sent
        // directly at the same point.
        QContextMenuEvent Event(QContextMenuEvent::Mouse, P, Alive->mapToGlobal(P));
        QApplication::sendEvent(Alive, &Event);
    }

    // The control that has the keyboard in the window; another one of the
    // window when it has none.
    QWidget *KeyTarget(QWidget *Root, bool WantInput)
    {
        QWidget *Focus = Root->window()->focusWidget();
        // Focus counts only when it is Root or lies inside it, and is visible and enabled.
        const bool Inside = Focus && (Focus == Root || Root->isAncestorOf(Focus)) && Focus->isVisible() && Focus->isEnabled();
        if (Inside && (!WantInput || IsTextInput(Focus)))
            return Focus;
        QWidget *Target = PickTarget(Root, WantInput);
        // When nothing can be picked, the key goes to the focus inside Root or to Root itself.
        if (!Target)
            return Inside ? Focus : Root;
        QString What;
        const QPoint P = PickPoint(Target, What);
        // The click that moves focus is logged under the current step, not counted as one.
        FLog.Add(0, QStringLiteral("  erst Klick auf %1 bei (%2,%3)").arg(Describe(Target)).arg(P.x()).arg(P.y()));
        QPointer<QWidget> Alive(Target);
        Click(Target, P, false);
        // A null result means the click closed the target, and the step ends without a key.
        if (!Alive)
            return nullptr;
        QWidget *Now = Root->window()->focusWidget();
        // The focus after the click may have moved elsewhere in the window; the clicked widget is
        // used only when none has it.
        return Now ? Now : Alive.data();
    }

    void KeyStep(QWidget *Root)
    {
        int Total = 0;
        for (const TKey &K : Keys())
            Total += K.Weight;
        // The same weighted choice as PickTarget over the weights of Keys; the key is chosen
        // before the target.
        int Chosen = FRandom.between(0, Total - 1);
        const TKey *Picked = &Keys().front();
        for (const TKey &K : Keys()) {
            Chosen -= K.Weight;
            if (Chosen < 0) {
                Picked = &K;
                break;
            }
        }
        // Logged as a step before the target is found, so it counts even when the target vanishes.
        Step(QStringLiteral("Taste %1").arg(QString::fromUtf8(Picked->Name)));
        QWidget *Target = KeyTarget(Root, false);
        if (!Target)
            return;
        FLog.Add(0, QStringLiteral("  an %1").arg(Describe(Target)));
        Key(Target, *Picked);
    }

    static void Key(QWidget *Target, const TKey &K)
    {
        QTest::keyClick(Target, K.Key, K.Modifiers);
    }

    void TextStep(QWidget *Root)
    {
        QStringList Parts;
        // One to three words from MonkeyWords, joined by spaces.
        const int Count = FRandom.between(1, 3);
        for (int i = 0; i < Count; ++i)
            Parts << FRandom.pick(MonkeyWords());
        const QString Text = Parts.join(QLatin1Char(' '));
        // In 3 of 10 text steps, Ctrl+A first selects the content so the typing replaces it.
        const bool Replace = FRandom.chance(0.3);
        Step(QStringLiteral("Text \u201E%1\u201C%2").arg(Text, Replace ? QStringLiteral(" (ersetzt den Inhalt)") : QString()));
        QPointer<QWidget> Target = KeyTarget(Root, true);
        if (!Target)
            return;
        FLog.Add(0, QStringLiteral("  in %1").arg(Describe(Target)));
        if (Replace) {
            QTest::keyClick(Target, Qt::Key_A, Qt::ControlModifier);
            if (!Target)
                return;
        }
        // Each character checks that the target still exists, since a key may close its window.
        for (const QChar C : Text) {
            if (!Target)
                return;
            TypeCharacter(Target, C);
        }
    }

    // Qt's test keyboard knows only ASCII by its keys; an umlaut or ß is
    // sent as the key of its capital with the character as its text, as a
    // German keyboard sends it.
    static void TypeCharacter(QWidget *Target, QChar C)
    {
        // ASCII characters go through QTest's own key mapping.
        if (C.unicode() < 0x80) {
            QTest::keyClick(Target, C.toLatin1());
            return;
        }
        // Shift is sent only for a capital: 'Ä' goes as its key with Shift, 'ü' as the key of 'Ü'
        // with text "ü" and no Shift.
        const Qt::KeyboardModifiers Modifiers = C.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Click, Target, Qt::Key(C.toUpper().unicode()), QString(C), Modifiers);
    }

    void DragStep(QWidget *Root)
    {
        QWidget *Target = PickTarget(Root);
        if (!Target)
            return;
        QString What;
        const QPoint From = PickPoint(Target, What);
        // The end point is drawn inside the same widget, so the drag never leaves its target.
        const QPoint To(FRandom.between(0, Target->width() - 1), FRandom.between(0, Target->height() - 1));
        Step(QStringLiteral("Ziehen in %1%2 von (%3,%4) nach (%5,%6)")
                 .arg(Describe(Target), What)
                 .arg(From.x())
                 .arg(From.y())
                 .arg(To.x())
                 .arg(To.y()));
        QPointer<QWidget> Alive(Target);
        // Four moves at the quarter points lead to the release: from (0,0) to (40,20) the mouse
        // passes (10,5), (20,10), (30,15) and (40,20).
        QTest::mousePress(Target, Qt::LeftButton, {}, From);
        for (int i = 1; i <= 4 && Alive; ++i)
            QTest::mouseMove(Alive, From + (To - From) * i / 4);
        if (Alive)
            QTest::mouseRelease(Alive, Qt::LeftButton, {}, To);
    }

    // A text a dialog of Qt's own shows the user (not through MessageDialog).
    void CheckText(const QString &Text)
    {
        // The same check as for MessageDialog texts, under the same kind, so findings of both
        // sources are deduplicated together.
        const QString Reason = InternalText::Reason(Text);
        if (!Reason.isEmpty())
            Finding(QStringLiteral("Interner Text"), QStringLiteral("Meldungsfenster mit Text, der %1: \u201E%2\u201C").arg(Reason, Text));
    }
};

// ---------------------------------------------------------------------------

QString TMonkeyResult::Report() const
{
    QStringList Lines;
    const QStringList *Printed = nullptr;
    // Each finding gives its place, its text and a command that repeats the run up to the
    // finding's step, with --weiter when the run went on after findings.
    for (const TMonkeyFinding &F : Findings) {
        Lines << QStringLiteral("BEFUND in Fenster %1, Startwert %2, nach Schritt %3 (%4):").arg(Window).arg(Seed).arg(F.Step).arg(F.Kind);
        Lines << QStringLiteral("  %1").arg(F.Text);
        Lines << QStringLiteral("  Wiederholen: kelo-monkey --seed %1 --fenster %2 --schritte %3%4")
                     .arg(Seed)
                     .arg(Window)
                     .arg(F.Step)
                     .arg(WentOn ? QStringLiteral(" --weiter") : QString());
        // Findings of the same moment share their steps.
        if (Printed && *Printed == F.LastSteps)
            continue;
        // The pointer refers into Findings, which is not changed while the report is built.
        Printed = &F.LastSteps;
        Lines << QStringLiteral("  Die letzten Schritte:");
        for (const QString &Step : F.LastSteps)
            Lines << QStringLiteral("    %1").arg(Step);
    }
    return Lines.join(QLatin1Char('\n'));
}

TMonkey::TMonkey(const TMonkeyWindow &Window, quint64 Seed, const TMonkeyLimits &Limits, TOutput Output)
    : FWindow(Window), FSeed(Seed), FLimits(Limits), FOutput(std::move(Output))
{
}

TMonkey::~TMonkey() = default;

// The run works on a copy of Source, so the given practice and its settings are never changed.
TMonkeyResult TMonkey::Run(const QString &Source, const QDate &Today)
{
    TMonkeyResult Result;
    Result.Window = FWindow.Name;
    Result.Seed = FSeed;
    Result.WentOn = FLimits.GoOn;
    auto Say = [this](const QString &Line) {
        if (FOutput)
            FOutput(Line);
    };

    TMonkeyPractice Practice(Source);
    if (!Practice.Ready()) {
        Result.Error = Practice.Error();
        return Result;
    }
    // The invariant checks read the copy; Begin fails with EDatabaseError when the copy cannot be
    // read, and then no step is taken.
    TPracticeInvariants Invariants(Practice.DataFolder());
    try {
        Invariants.Begin();
    } catch (const EDatabaseError &Error) {
        Result.Error = QStringLiteral("Die Praxis l\u00E4sst sich nicht pr\u00FCfen: %1").arg(Error.message());
        return Result;
    }
    // Damage present before the first step is reported apart and does not count as a finding.
    Result.OldDamage = Invariants.Baseline();

    // Static, so all runs of the process share it; Begin starts it for this window and seed before
    // anything is logged.
    static TStepLog Log;
    Log.Begin(FWindow.Name, FSeed);
    // Closing the last window must not quit the application; the run and the next one still need
    // it.
    QApplication::setQuitOnLastWindowClosed(false);
    gToday = Today;
    // An invalid Today installs nullptr, the same value set again at the end of the run.
    KeloDateTime::SetTodayFunction(Today.isValid() ? &FixedToday : nullptr);

    // The hooks capture this pointer by reference: before a TRun exists and after it is reset,
    // messages get their cancel answer and exceptions are only logged.
    std::unique_ptr<TRun> Run;
    // Everything the program says goes to the run from the first moment on:
    // at start, while it runs and while it closes.
    const TMessageDialogHandler PreviousHandler =
        SetMessageDialogHandler([&Run, &Log](const QString &Message, TMsgDlgType Type, TMsgDlgButtons Buttons, int) {
            if (Run)
                return Run->OnMessage(Message, Type, Buttons);
            Log.Add(0, QStringLiteral("Meldung \u201E%1\u201C \u2192 %2").arg(Shortened(Message, 160), AnswerName(CancelResult(Buttons))));
            return CancelResult(Buttons);
        });
    const TKeloApplication::TExceptionObserver PreviousObserver =
        TKeloApplication::SetExceptionObserver([&Run, &Log](const QString &Message, bool Abort) {
            if (Run)
                Run->OnException(Message, Abort);
            else if (!Abort)
                Log.Add(0, QStringLiteral("Ausnahme gezeigt: %1").arg(Message));
        });
    // Held until Run returns, so desktop requests are counted during the start and while the
    // program closes.
    const auto DesktopSink = CatchDesktopRequests();

    {
        // Its own scope, so the program is destroyed before the hooks are restored and its closing
        // messages still pass through them.
        TProgramm Programm(Practice.SettingsFile(), Practice.DataFolder());
        TfmAnwendung &Main = Programm.Hauptfenster();
        // A fixed size gives the same layouts, and so the same widgets at the drawn points, on
        // every machine.
        Main.resize(1280, 800);
        Main.show();
        // The catalogs load in the background; the run starts on the
        // program as a user meets it once they are there.
        for (int State = 0; State < CatalogStateCount; ++State)
            Programm.Katalog().GetKatalog(static_cast<TCatalogState>(State)).WaitFor();
        auto CatalogsAnnounced = [&Main] {
            return Main.moduleAction(TModul::Patienten)->isEnabled() || Main.moduleInstance(TModul::Patienten);
        };
        // Up to 1000 waits of at most 20 ms each, until the Patienten module can be opened or is
        // already open.
        for (int Round = 0; Round < 1000 && !CatalogsAnnounced(); ++Round)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // Settles once before closing the windows and once after, so the closed windows are gone
        // before the run looks.
        SettleAtStart();
        // Every run starts from the bare main window, whatever the program
        // opened by itself.
        Main.mdiArea()->closeAllSubWindows();
        if (QWidget *Navigator = Main.moduleInstance(TModul::Navigator))
            Navigator->close();
        SettleAtStart();

        // Made only now, so questions asked during the start are not steps of the run.
        Run = std::make_unique<TRun>(FWindow, FSeed, FLimits, Programm, Log, FOutput);
        Run->FCheckpoint = [&](int Step) {
            const std::vector<TInvariantViolation> New = Invariants.NewViolations();
            // At most 12 violations per check become findings, each keyed by its violation so
            // later checks do not repeat it.
            for (std::size_t i = 0; i < New.size() && i < 12; ++i)
                Run->Finding(QStringLiteral("Datenbank"),
                             QStringLiteral("%1: %2 (gesehen bei der Pr\u00FCfung nach Schritt %3)").arg(New[i].Rule, New[i].Text).arg(Step),
                             New[i].Key);
        };
        Say(QStringLiteral("kelo-monkey: Fenster %1, Startwert %2").arg(FWindow.Name).arg(FSeed));
        // Returns when Unwind has closed everything and quit its loop.
        Run->Run();
        Result.Steps = Run->FStep;
        Result.Milliseconds = Run->FClock.elapsed();

        // The program ends as a user ends it; whatever it asks now is
        // answered as Escape would.
        Run->FFinishing = true;
        Main.close();
        // Lets the closing run and deletes what it left for deferred deletion, while the TRun
        // still counts messages and exceptions.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Result.Messages = Run->FMessages;
        Result.Exceptions = Run->FExceptions;
        Result.Findings = Run->FFindings;
        // Reset before the program's destructor runs; from here on the hooks only log.
        Run.reset();
    }
    // The previous handler and observer come back before the database is read again.
    SetMessageDialogHandler(PreviousHandler);
    TKeloApplication::SetExceptionObserver(PreviousObserver);
    KeloDateTime::SetTodayFunction(nullptr);

    // Damage a check between the steps saw counts only when it stays after
    // the program closed; what the program left behind counts as well.
    try {
        const std::vector<TInvariantViolation> Now = Invariants.NewViolations();
        QSet<QString> Staying, Reported;
        for (const TInvariantViolation &V : Now)
            Staying.insert(V.Key);
        std::vector<TMonkeyFinding> Kept;
        // A keyed finding whose damage is gone after closing moves to Passing; findings without a
        // key are always kept.
        for (TMonkeyFinding &F : Result.Findings) {
            if (!F.Key.isEmpty() && !Staying.contains(F.Key)) {
                Result.Passing << F.Text;
                continue;
            }
            // Keys of kept findings are remembered so their damage is not reported a second time
            // below.
            Reported.insert(F.Key);
            Kept.push_back(std::move(F));
        }
        Result.Findings = std::move(Kept);
        // All that the program left behind is one finding: its cause is
        // mostly one step.
        QStringList Left;
        for (const TInvariantViolation &V : Now)
            if (!Reported.contains(V.Key))
                Left << QStringLiteral("%1: %2").arg(V.Rule, V.Text);
        // Damage no kept finding names becomes one finding: with 15 such lines, 12 are listed and
        // "… und 3 weitere" follows.
        if (!Left.isEmpty()) {
            const int Shown = 12;
            QString Text = Left.mid(0, Shown).join(QStringLiteral("\n  "));
            if (Left.size() > Shown)
                Text += QStringLiteral("\n  \u2026 und %1 weitere").arg(Left.size() - Shown);
            // It is placed at the last step, with the log as it ends.
            Result.Findings.push_back({QStringLiteral("Datenbank"), Text, Result.Steps, Log.Last(), QString()});
        }
    } catch (const EDatabaseError &Error) {
        // Databases that cannot be read after the run count as a finding, not as an error of the
        // run.
        Result.Findings.push_back({QStringLiteral("Datenbank"),
                                   QStringLiteral("Die Datenbanken lassen sich nach dem Lauf nicht lesen: %1").arg(Error.message()),
                                   Result.Steps, Log.Last(), QString()});
    }
    return Result;
}
