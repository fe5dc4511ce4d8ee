/*
 * Checks the form messaging layer: how WM_DATAMESSAGE is dispatched from the action in a WPARAM to
 * one hook per action, how key locks make a form answer 0, how broadcasts reach all live forms,
 * how host relays pass between a host form and its docked pages, how a registered main window is
 * notified, how modal forms are created, and how the assistant links, search state and page data
 * cleanup behave. Most tests build TRecordingForm-wrapped forms. Each records in Received which
 * hook ran with which WPARAM and LPARAM, and the test compares that list with what was sent. The
 * MessagesTest fixture points placement settings at a per-test temporary folder and resets both
 * that file and the registered main window afterwards, so a test leaves nothing behind for the
 * next one.
 */
#include "DemoHostForm.h"


#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

#include <memory>

namespace {

using TPlainForm = TRecordingForm<TKeloForm>;

// The main window's side of WM_HOSTNOTIFY.
class TMainWindowStandIn : public QObject, public TMessageHandler
{
public:
    // Every message handed to WindowMessage, in arrival order, with Result left at 0; the tests
    // read Msg, WParam and LParam from it.
    std::vector<TMessage> Received;
    // Records without looking at the message type and answers 1 to everything, so a sender sees
    // each notification as handled.
    LRESULT WindowMessage(unsigned Msg, WPARAM WParam, LPARAM LParam) override
    {
        Received.push_back({Msg, WParam, LParam, 0});
        return 1;
    }
};

class MessagesTest : public ::testing::Test
{
protected:
    // The path lies inside SettingsFolder, which already exists because the fixture member is
    // constructed before SetUp runs.
    void SetUp() override
    {
        // Tests run side by side: each process keeps its own settings file.
        SetPlacementSettingsFile(SettingsFolder.filePath(QStringLiteral("Platzierung.ini")));
    }
    void TearDown() override
    {
        SetMessageMainWindow(nullptr);
        SetPlacementSettingsFile(QString());
    }

    // Created fresh for each test by QTemporaryDir and deleted with its contents when the fixture
    // is destroyed.
    QTemporaryDir SettingsFolder;
};

// One row of the dispatch table: the action code to put in the low byte of WPARAM, and the hook
// name the form must then record.
struct TDispatchCase
{
    int Action;
    const char *Hook; // nullptr: no hook is called
};

// gtest uses this to describe a parameter in failure output; MA_CHANGED, 48 by the WParam test,
// prints as "action 0x30 calls DoChanged".
void PrintTo(const TDispatchCase &Case, std::ostream *Out)
{
    *Out << "action 0x" << std::hex << Case.Action << std::dec << " calls " << (Case.Hook ? Case.Hook : "nothing");
}

class DispatchTest : public MessagesTest, public ::testing::WithParamInterface<TDispatchCase>
{
};

// Sends straight to one form with the patient key: every action, known or not, is answered 1, but
// only an action with a hook records exactly one call, and that call carries WParam and LParam
// unchanged.
TEST_P(DispatchTest, EachActionReachesItsHookAndIsAnsweredOne)
{
    TPlainForm Form(nullptr, QStringLiteral("Form"));
    const WPARAM WParam = MakeWParam(MK_PATIENT, GetParam().Action);
    EXPECT_EQ(SendMessage(&Form, WM_DATAMESSAGE, WParam, 4711), 1);
    // Rows without a hook name must leave Received empty even though the reply was still 1.
    if (!GetParam().Hook) {
        EXPECT_TRUE(Form.Received.empty());
        return;
    }
    ASSERT_EQ(Form.Received.size(), 1u);
    EXPECT_EQ(Form.Received[0].Hook, QString::fromLatin1(GetParam().Hook));
    EXPECT_EQ(Form.Received[0].WParam, WParam);
    EXPECT_EQ(Form.Received[0].LParam, 4711);
}

// The last three rows use codes that must be answered without any hook running; instances are
// named through KeloTest::PrintedName.
INSTANTIATE_TEST_SUITE_P(Actions, DispatchTest,
                         ::testing::Values(TDispatchCase{MA_NOTIFY, "DoNotify"}, TDispatchCase{MA_SHOW, "DoShowObject"},
                                           TDispatchCase{MA_NEW, "DoNewObject"}, TDispatchCase{MA_DELETED, "DoDeleted"},
                                           TDispatchCase{MA_INSERTED, "DoInserted"},
                                           TDispatchCase{MA_CHANGED, "DoChanged"},
                                           TDispatchCase{MA_RESERVED64, "DoReserved64"},
                                           TDispatchCase{MA_RESERVED80, "DoReserved80"},
                                           TDispatchCase{MA_RESERVED96, "DoReserved96"}, TDispatchCase{4, nullptr},
                                           TDispatchCase{17, nullptr}, TDispatchCase{0, nullptr}), KeloTest::PrintedName());

// Worked through: MK_BEFRAGUNGSDATA is key 19 (0x13) and MA_CHANGED is action 48 (0x30), so
// MakeWParam gives 0x1330, with the key above the low byte and the action in it; 0x0602 likewise
// is key 6 with action 2. MessageKeyBits keeps only the key part (0x1230 gives 0x1200), and
// KeyBits yields the same mask from a key constant, which is the form LockKey takes.
TEST(MessageParameters, WParamCarriesKeyAndAction)
{
    EXPECT_EQ(MakeWParam(MK_BEFRAGUNGSDATA, MA_CHANGED), 0x1330u);
    EXPECT_EQ(MakeWParam(MK_DIAGNOSETERMIN, MA_SHOW), 0x0602u);
    EXPECT_EQ(MessageKey(0x1330), 19);
    EXPECT_EQ(MessageAction(0x1330), 48);
    EXPECT_EQ(MessageKeyBits(0x1230), 0x1200);
    EXPECT_EQ(KeyBits(MK_EINZELTERMINDATA), 0x1200);
}

// MK_EINZELTERMINDATA's key bits are 0x1200, so locking 0x1200 makes each of its actions answer 0
// without a hook, while MK_BEFRAGUNGSDATA (0x13..) still dispatches; after UnlockKey the same key
// dispatches again.
TEST_F(MessagesTest, LockedKeyRefusesEveryActionOfThatKeyOnly)
{
    TPlainForm Form(nullptr, QStringLiteral("Form"));
    Form.LockKey(0x1200);
    for (int Action : {MA_DELETED, MA_INSERTED, MA_CHANGED})
        EXPECT_EQ(SendMessage(&Form, WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMINDATA, Action), 0), 0);
    EXPECT_TRUE(Form.Received.empty());
    EXPECT_EQ(SendMessage(&Form, WM_DATAMESSAGE, MakeWParam(MK_BEFRAGUNGSDATA, MA_CHANGED), 0), 1);
    ASSERT_EQ(Form.Received.size(), 1u);
    EXPECT_EQ(Form.Received[0].Hook, QStringLiteral("DoChanged"));

    Form.UnlockKey(0x1200);
    EXPECT_FALSE(Form.KeyLocked(0x1200));
    EXPECT_EQ(SendMessage(&Form, WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMINDATA, MA_INSERTED), 0), 1);
    EXPECT_EQ(Form.Received.back().Hook, QStringLiteral("DoInserted"));
}

// Lock state is kept per component: only the locked edit reports Locked, the second edit with a
// different object name never does, and Unlock clears the first again.
TEST_F(MessagesTest, LockedComponentsAreKnownByName)
{
    TPlainForm Form(nullptr, QStringLiteral("Form"));
    QLineEdit Edit;
    Edit.setObjectName(QStringLiteral("edName"));
    QLineEdit Other;
    Other.setObjectName(QStringLiteral("edVorname"));
    EXPECT_FALSE(Form.Locked(&Edit));
    Form.Lock(&Edit);
    EXPECT_TRUE(Form.Locked(&Edit));
    EXPECT_FALSE(Form.Locked(&Other));
    Form.Unlock(&Edit);
    EXPECT_FALSE(Form.Locked(&Edit));
}

// Owned is a QObject child of Main and OwnedByOwned its grandchild, so both are freed with Main.
// The broadcast reaches the sender's parent, its child and an unrelated top-level form; the last
// argument decides whether the sender itself is included.
TEST_F(MessagesTest, BroadcastWithoutSelfReachesAllOthersEvenOwnedOnes)
{
    TPlainForm Main(nullptr, QStringLiteral("Haupt"));
    auto *Owned = new TPlainForm(&Main, QStringLiteral("Eigen"));
    auto *OwnedByOwned = new TPlainForm(Owned, QStringLiteral("Enkel"));
    TPlainForm Other(nullptr, QStringLiteral("Andere"));

    // A sender owned by another form never hears its own broadcast.
    EXPECT_EQ(Owned->BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_PATIENTENDATA, MA_CHANGED), 0, false), 1);
    EXPECT_TRUE(Owned->Received.empty());
    EXPECT_EQ(Main.Received.size(), 1u);
    EXPECT_EQ(OwnedByOwned->Received.size(), 1u);
    EXPECT_EQ(Other.Received.size(), 1u);

    // With true the sender is included, so every form, the sender too, gains exactly one more
    // message.
    EXPECT_EQ(Owned->BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_PATIENTENDATA, MA_CHANGED), 0, true), 1);
    EXPECT_EQ(Owned->Received.size(), 1u);
    EXPECT_EQ(Main.Received.size(), 2u);
    EXPECT_EQ(OwnedByOwned->Received.size(), 2u);
}

// A broadcast answers 0 as soon as any receiver answers 0, yet it still delivers to every
// remaining receiver; an unlocked key across all forms gives 1.
TEST_F(MessagesTest, BroadcastAnswersZeroWhenAnyFormRefuses)
{
    TPlainForm Sender(nullptr, QStringLiteral("Sender"));
    TPlainForm Locking(nullptr, QStringLiteral("Gesperrt"));
    TPlainForm Open(nullptr, QStringLiteral("Offen"));
    Locking.LockKey(KeyBits(MK_EINZELTERMINDATA));
    EXPECT_EQ(Sender.BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED), 0), 0);
    EXPECT_EQ(Open.Received.size(), 1u) << "a refusal does not stop the broadcast";
    EXPECT_TRUE(Locking.Received.empty());
    EXPECT_EQ(Sender.BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_BEFRAGUNGSDATA, MA_CHANGED), 0), 1);
    // Locked in the sender only: a broadcast without itself is not refused.
    Locking.UnlockKey(KeyBits(MK_EINZELTERMINDATA));
    // Now only the sender holds the lock, so the outcome hangs on including it: false gives 1,
    // true gives 0 because the sender refuses its own copy.
    Sender.LockKey(KeyBits(MK_EINZELTERMINDATA));
    EXPECT_EQ(Sender.BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED), 0, false), 1);
    EXPECT_EQ(Sender.BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED), 0, true), 0);
}

// A receiver's hook deletes another form in the middle of the broadcast; the broadcast must still
// finish with 1, and Guard shows the victim is really gone.
TEST_F(MessagesTest, BroadcastSurvivesAReceiverThatClosesAnotherForm)
{
    TPlainForm Sender(nullptr, QStringLiteral("Sender"));
    auto *Victim = new TPlainForm(nullptr, QStringLiteral("Opfer"));
    QPointer<TPlainForm> Guard(Victim);
    class TClosingForm : public TPlainForm
    {
    public:
        using TPlainForm::TPlainForm;
        QPointer<TPlainForm> Target;
        // Runs for the MA_CHANGED broadcast; once the target is deleted the QPointer turns null,
        // and deleting a null pointer does nothing, so further calls are harmless.
        void DoChanged(TMessage &) override { delete Target.data(); }
    };
    TClosingForm Closer(nullptr, QStringLiteral("Schliesser"));
    Closer.Target = Victim;
    EXPECT_EQ(Sender.BroadcastMessage(WM_DATAMESSAGE, MakeWParam(MK_PATIENTENDATA, MA_CHANGED), 0), 1);
    EXPECT_TRUE(Guard.isNull());
}

// WM_HOSTMESSAGE runs both ways. Sent to a docked page (Befunde), it goes up to the host, which
// dispatches it and answers 1 while the page records nothing. Sent to the host, it goes to every
// page, each of which dispatches it, while the host records nothing and answers 0.
TEST_F(MessagesTest, HostRelayReachesTheHostFromADockFormAndAllPagesFromTheHost)
{
    TDemoHostForm Host;
    const WPARAM WParam = MakeWParam(MK_PATIENT, MA_SHOW);

    EXPECT_EQ(SendMessage(Host.Befunde, WM_HOSTMESSAGE, WParam, 42), 1);
    ASSERT_EQ(Host.Received.size(), 1u);
    EXPECT_EQ(Host.Received[0].Hook, QStringLiteral("DoShowObject"));
    EXPECT_EQ(Host.Received[0].LParam, 42);
    EXPECT_TRUE(Host.Befunde->Received.empty());

    EXPECT_EQ(SendMessage(&Host, WM_HOSTMESSAGE, WParam, 43), 0);
    ASSERT_EQ(Host.Befunde->Received.size(), 1u);
    ASSERT_EQ(Host.Therapie->Received.size(), 1u);
    EXPECT_EQ(Host.Therapie->Received[0].LParam, 43);
    EXPECT_EQ(Host.Received.size(), 1u) << "the host does not dispatch its own relay";

    // A floating page is still one of the host's pages.
    Host.show();
    Host.Therapie->ManualFloat(QRect(50, 50, 300, 300));
    EXPECT_EQ(SendMessage(&Host, WM_HOSTMESSAGE, WParam, 44), 0);
    // The floated Therapie page still got the relay with the latest LParam.
    EXPECT_EQ(Host.Therapie->Received.back().LParam, 44);
}

// Locks are checked at each receiver: Befunde's lock drops only its own copy while Therapie still
// gets one; once the host locks the key, a relay from Befunde up to it is answered 0 and the host
// records nothing.
TEST_F(MessagesTest, HostRelayRespectsTheReceiversLockedKeys)
{
    TDemoHostForm Host;
    Host.Befunde->LockKey(KeyBits(MK_PATIENT));
    SendMessage(&Host, WM_HOSTMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), 1);
    EXPECT_TRUE(Host.Befunde->Received.empty());
    EXPECT_EQ(Host.Therapie->Received.size(), 1u);
    Host.LockKey(KeyBits(MK_PATIENT));
    EXPECT_EQ(SendMessage(Host.Befunde, WM_HOSTMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), 1), 0);
    EXPECT_TRUE(Host.Received.empty());
}

// Floated counts DoFloated calls: ManualFloat raises it once by itself, each message dispatched to
// the floating page raises it once more, and dispatch to a docked page leaves it unchanged.
TEST_F(MessagesTest, FloatingDockFormHearsDoFloatedAfterEveryDispatchedMessage)
{
    TDemoHostForm Host;
    Host.show();
    const int Before = Host.Befunde->Floated;
    SendMessage(Host.Befunde, WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), 1);
    EXPECT_EQ(Host.Befunde->Floated, Before) << "a docked form is not floating";
    Host.Befunde->ManualFloat(QRect(40, 40, 300, 280));
    const int AfterFloat = Host.Befunde->Floated;
    EXPECT_EQ(AfterFloat, Before + 1);
    SendMessage(Host.Befunde, WM_DATAMESSAGE, MakeWParam(MK_PATIENT, MA_SHOW), 1);
    EXPECT_EQ(Host.Befunde->Floated, AfterFloat + 1);
}

// Constructing a host form synchronously sends HN_HOSTCREATED to the registered main window, with
// the form's address as LParam; closing sends HN_HOSTCLOSING with the same address, and the form
// is then deleted later.
TEST_F(MessagesTest, HostFormReportsCreationAndClosingToTheMainWindow)
{
    TMainWindowStandIn MainWindow;
    SetMessageMainWindow(&MainWindow);
    auto *Host = new TDemoHostForm;
    ASSERT_EQ(MainWindow.Received.size(), 1u);
    EXPECT_EQ(MainWindow.Received[0].Msg, WM_HOSTNOTIFY);
    EXPECT_EQ(MainWindow.Received[0].WParam, HN_HOSTCREATED);
    EXPECT_EQ(MainWindow.Received[0].LParam, reinterpret_cast<LPARAM>(Host));
    QPointer<TDemoHostForm> Guard(Host);
    Host->show();
    Host->close();
    ASSERT_EQ(MainWindow.Received.size(), 2u);
    EXPECT_EQ(MainWindow.Received[1].WParam, HN_HOSTCLOSING);
    EXPECT_EQ(MainWindow.Received[1].LParam, reinterpret_cast<LPARAM>(Host));
    // The closed form's deletion is deferred, and no event loop runs in this test, so the pending
    // deletes are flushed by hand before Guard is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Guard.isNull()) << "a closed host form is released";
}

// OpenModule passes the class's meta object inside WM_OPENMODULE's WPARAM; ModuleClassOf must
// recover the very same pointer, and LParam stays 0.
TEST_F(MessagesTest, OpenModuleNamesTheModuleClassToTheMainWindow)
{
    TMainWindowStandIn MainWindow;
    SetMessageMainWindow(&MainWindow);
    OpenModule(&THostForm::staticMetaObject);
    ASSERT_EQ(MainWindow.Received.size(), 1u);
    EXPECT_EQ(MainWindow.Received[0].Msg, WM_OPENMODULE);
    EXPECT_EQ(ModuleClassOf(MainWindow.Received[0].WParam), &THostForm::staticMetaObject);
    EXPECT_EQ(MainWindow.Received[0].LParam, 0);
}

// CreateModalForm builds a TPlainForm parented to Owner and calls the callback before anything is
// dispatched to the form. It then runs the form modally and returns 0 after it closes. By then the
// form must have received exactly one DoShowObject with the given WParam and LParam, and it must
// no longer be a child of Owner.
TEST_F(MessagesTest, CreateModalFormTellsTheNewWindowParameterAndID)
{
    TPlainForm Owner(nullptr, QStringLiteral("Besitzer"));
    std::vector<TReceived> Seen;
    bool BeforeShowFirst = false;
    const int Result = Owner.CreateModalForm<TPlainForm>(MakeWParam(MK_RECHNUNG, MA_SHOW), 815, [&](TKeloForm *Form) {
        auto *Modal = static_cast<TPlainForm *>(Form);
        BeforeShowFirst = Modal->Received.empty();
        EXPECT_EQ(Form->parentWidget(), &Owner);
        // A zero-delay timer fires only once the modal loop processes events, so Seen captures
        // what the form had received by then, and closing the form ends the loop.
        QTimer::singleShot(0, Form, [Modal, &Seen] {
            Seen = Modal->Received;
            EXPECT_TRUE(Modal->isModal());
            Modal->close();
        });
    });
    EXPECT_EQ(Result, 0);
    EXPECT_TRUE(BeforeShowFirst);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Hook, QStringLiteral("DoShowObject"));
    EXPECT_EQ(Seen[0].WParam, MakeWParam(MK_RECHNUNG, MA_SHOW));
    EXPECT_EQ(Seen[0].LParam, 815);
    EXPECT_TRUE(Owner.findChildren<TPlainForm *>().isEmpty()) << "the modal window is freed";
}

// A form with scripted assistant answers: AssistanceID reports ID, and DoAssistance counts each
// request and answers with the message's LParam when Offers is set, otherwise 0.
class TAssistedForm : public TPlainForm
{
public:
    using TPlainForm::TPlainForm;
    int ID = 0;
    bool Offers = true;
    int AssistanceAsked = 0;

protected:
    int AssistanceID() override { return ID; }
    void DoAssistance(TMessage &Message) override
    {
        ++AssistanceAsked;
        // An answer of 0 means no assistance is offered; that is what makes the actor hide for the
        // Silent form below.
        Message.Result = Offers ? Message.LParam : 0;
    }
};

// TActor is one shared instance, so its callbacks are cleared at the end. AS_LINK links the actor
// to the form and takes over its AssistanceID. The actor shows when the form offers assistance and
// hides when it answers 0. A repeat link for the same ID does not ask again, links are ignored
// while the actor is busy, and AS_UNLINK clears the link and hides it.
TEST_F(MessagesTest, AssistantLinksToTheFormAndShowsOnlyWhenAssistanceIsFound)
{
    TActor &Actor = TActor::Instance();
    int Shown = 0, Hidden = 0, Linked = 0;
    Actor.OnShow = [&](TActor &) { ++Shown; };
    Actor.OnHide = [&](TActor &) { ++Hidden; };
    Actor.OnLinkChanged = [&](TActor &) { ++Linked; };
    {
        TAssistedForm Form(nullptr, QStringLiteral("Hilfe"));
        Form.ID = 7;
        SendMessage(&Form, WM_ASSISTANT, AS_LINK, 0);
        EXPECT_EQ(Actor.LinkedForm(), &Form);
        EXPECT_EQ(Actor.AssistanceID(), 7);
        EXPECT_EQ(Shown, 1);
        EXPECT_EQ(Linked, 1);
        // The same assistance is not offered twice.
        SendMessage(&Form, WM_ASSISTANT, AS_LINK, 0);
        EXPECT_EQ(Form.AssistanceAsked, 1);

        // Linking Silent moves the link to it and hides the actor, with no new show.
        TAssistedForm Silent(nullptr, QStringLiteral("Still"));
        Silent.ID = 9;
        Silent.Offers = false;
        SendMessage(&Silent, WM_ASSISTANT, AS_LINK, 0);
        EXPECT_EQ(Hidden, 1);
        EXPECT_EQ(Shown, 1);

        // While busy, Form's AS_LINK is ignored and the link stays with Silent.
        Actor.SetBusy(true);
        SendMessage(&Form, WM_ASSISTANT, AS_LINK, 0);
        EXPECT_EQ(Actor.LinkedForm(), &Silent) << "a busy assistant keeps its link";
        Actor.SetBusy(false);
        SendMessage(&Silent, WM_ASSISTANT, AS_UNLINK, 0);
        EXPECT_EQ(Actor.LinkedForm(), nullptr);
        EXPECT_EQ(Hidden, 2);
    }
    // The callbacks capture this test's locals by reference and would dangle after it returns.
    Actor.OnShow = Actor.OnHide = Actor.OnLinkChanged = nullptr;
}

// Remembers the actions the assistant asked it to carry out.
class TActingForm : public TAssistedForm
{
public:
    using TAssistedForm::TAssistedForm;
    // The LParam of each AS_ACTION request, in the order received.
    QList<LPARAM> Actions;

protected:
    // Only AS_ACTION is recorded and answered 1; every other request, AS_LINK included, goes to
    // the base, so the form still links with its ID.
    void DoAssistance(TMessage &Message) override
    {
        if (Message.WParam != AS_ACTION) {
            TAssistedForm::DoAssistance(Message);
            return;
        }
        Actions << Message.LParam;
        Message.Result = 1;
    }
};

// Act sends the linked form an AS_ACTION carrying the assistance ID as LParam (5 for Form, 8 for
// Other) and returns false when nothing is linked. An AS_ACTION with a different ID, or one sent
// to a form that is no longer linked, is answered 0 and never reaches DoAssistance.
TEST_F(MessagesTest, TheAssistantsActionGoesToTheLinkedFormWithItsTopicOnly)
{
    TActor &Actor = TActor::Instance();
    // The actor is shared, so it is unlinked first in case an earlier test left a link.
    Actor.Unlink();
    EXPECT_FALSE(Actor.Act()) << "nothing is linked";

    TActingForm Form(nullptr, QStringLiteral("Tutorial"));
    Form.ID = 5;
    SendMessage(&Form, WM_ASSISTANT, AS_LINK, 0);
    ASSERT_EQ(Actor.LinkedForm(), &Form);
    EXPECT_TRUE(Actor.Act());
    EXPECT_EQ(Form.Actions, QList<LPARAM>{5});

    // A choice that arrives for another topic, or after another window took
    // the assistant over, is not carried out.
    EXPECT_EQ(SendMessage(&Form, WM_ASSISTANT, AS_ACTION, 6), 0);
    TActingForm Other(nullptr, QStringLiteral("Andere"));
    Other.ID = 8;
    SendMessage(&Other, WM_ASSISTANT, AS_LINK, 0);
    EXPECT_EQ(SendMessage(&Form, WM_ASSISTANT, AS_ACTION, 5), 0);
    EXPECT_EQ(Form.Actions, QList<LPARAM>{5});
    EXPECT_TRUE(Actor.Act());
    EXPECT_EQ(Other.Actions, QList<LPARAM>{8});
    // Leaves the shared actor without a link to these stack forms for later tests.
    Actor.Unlink();
}

// OnChangeState receives the state being left, and fires only on a real change. The form starts in
// sfBrowse, so the first call and the repeated sfSearch change nothing; the two callbacks come
// from browse-to-search and search-to-browse.
TEST_F(MessagesTest, SearchStateChangeReportsTheOldState)
{
    TSearchForm Form(nullptr, QStringLiteral("Suche"));
    std::vector<TSearchFormState> Old;
    Form.OnChangeState = [&](TSearchForm *, TSearchFormState State) { Old.push_back(State); };
    Form.SetState(TSearchFormState::sfBrowse);
    Form.SetState(TSearchFormState::sfSearch);
    Form.SetState(TSearchFormState::sfSearch);
    Form.SetState(TSearchFormState::sfBrowse);
    EXPECT_EQ(Old, (std::vector<TSearchFormState>{TSearchFormState::sfBrowse, TSearchFormState::sfSearch}));
}

// AddSearchItem stores the caption, the control and its place: the form plus an optional tab set,
// tab index and tag, all defaulted for Second. AddToRegion appends each form's items in call
// order.
TEST_F(MessagesTest, SearchItemsTellWhereTheirFieldIsAndJoinARegion)
{
    TPlainForm First(nullptr, QStringLiteral("Eins"));
    TPlainForm Second(nullptr, QStringLiteral("Zwei"));
    QLineEdit Name, Ort;
    QObject Tabs;
    First.AddSearchItem(QStringLiteral("Name"), &Name, &Tabs, 2, 0x02000000);
    Second.AddSearchItem(QStringLiteral("Ort"), &Ort);
    QList<TFormSearchItem> Region;
    TKeloForm::AddToRegion(Region, &First);
    TKeloForm::AddToRegion(Region, &Second);
    ASSERT_EQ(Region.size(), 2);
    EXPECT_EQ(Region[0].Caption, QStringLiteral("Name"));
    EXPECT_EQ(Region[0].Control, &Name);
    EXPECT_EQ(Region[0].Place.Form, &First);
    EXPECT_EQ(Region[0].Place.TabSet, &Tabs);
    EXPECT_EQ(Region[0].Place.TabIndex, 2);
    EXPECT_EQ(Region[0].Place.Tag, 0x02000000);
    EXPECT_EQ(Region[1].Place.Form, &Second);
}

// SetSearchDialog puts a "Suchen" action at the top of the popup menu, ahead of an entry added
// earlier. Triggering it runs the dialog with the host in sfSearch and returns it to sfBrowse once
// the dialog is rejected; the zero timer fires inside the dialog's own loop.
TEST_F(MessagesTest, SearchItemComesFirstAndRunsTheDialogInSearchState)
{
    THostForm Host(nullptr, QStringLiteral("Suchwirt"));
    Host.PopupMenu()->addAction(QStringLiteral("Drucken"));
    QDialog Dialog;
    Host.SetSearchDialog(&Dialog);
    ASSERT_NE(Host.SearchAction(), nullptr);
    EXPECT_EQ(Host.PopupMenu()->actions().first(), Host.SearchAction());
    EXPECT_EQ(Host.SearchAction()->text(), QStringLiteral("Suchen"));
    TSearchFormState During = TSearchFormState::sfBrowse;
    QTimer::singleShot(0, &Dialog, [&] {
        During = Host.State();
        Dialog.reject();
    });
    Host.SearchAction()->trigger();
    EXPECT_EQ(During, TSearchFormState::sfSearch);
    EXPECT_EQ(Host.State(), TSearchFormState::sfBrowse);
}

// This overload takes a factory that builds the form for the given parent. The modal host is
// closed from inside its loop, and after deferred deletes are flushed its QPointer must be null.
TEST_F(MessagesTest, AModalHostFormIsFreedOnceAfterItsLoop)
{
    TPlainForm Owner(nullptr, QStringLiteral("Besitzer"));
    QPointer<TKeloForm> Modal;
    Owner.CreateModalForm([](QWidget *Parent) -> TKeloForm * { return new THostForm(Parent, QStringLiteral("Modal")); },
                          MakeWParam(MK_NONE, MA_NOTIFY), 1, [&](TKeloForm *Form) {
                              Modal = Form;
                              QTimer::singleShot(0, Form, [Form] { Form->close(); });
                          });
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Modal.isNull());
}

// Page payload that writes its Key into Freed when it is released, so the test can see which data
// was freed and in what order.
struct TPageDatum
{
    int Key;
    std::vector<int> *Freed;
};

class TDataHostForm : public THostForm
{
public:
    using THostForm::THostForm;
    // ClearData is called here because a virtual call from the base destructor would no longer
    // reach this class's FreePageData.
    ~TDataHostForm() override { ClearData(); }

protected:
    // The host stores data untyped, so this override casts it back, logs the key and deletes the
    // datum.
    void FreePageData(void *Data) override
    {
        auto *Datum = static_cast<TPageDatum *>(Data);
        Datum->Freed->push_back(Datum->Key);
        delete Datum;
    }
};

// GetData returns nullptr for an unknown key, RemoveData frees its datum at once, and destroying
// the host frees what is left, giving {1, 2}.
TEST_F(MessagesTest, PageDataIsFreedThroughTheHostWhenRemovedOrDestroyed)
{
    std::vector<int> Freed;
    {
        TDataHostForm Host(nullptr, QStringLiteral("Daten"));
        EXPECT_EQ(Host.GetData(1), nullptr);
        Host.AddData(1, new TPageDatum{1, &Freed});
        Host.AddData(2, new TPageDatum{2, &Freed});
        ASSERT_NE(Host.GetData(2), nullptr);
        EXPECT_EQ(static_cast<TPageDatum *>(Host.GetData(2))->Key, 2);
        Host.RemoveData(1);
        EXPECT_EQ(Freed, std::vector<int>{1});
        EXPECT_EQ(Host.GetData(1), nullptr);
    }
    EXPECT_EQ(Freed, (std::vector<int>{1, 2}));
}

} // namespace
