/*
 * Tests for TDockedControlLists, which keeps a TControlList in step with a dock form: while the
 * form floats it is part of the list of the page it belongs to, and it leaves that list when it
 * docks back. The fixture builds a host with a tab sheet holding a splitter with a panel and a
 * THostPageControl, docks a TDockForm holding a line edit into it, and puts the tab sheet in the
 * list. Placement settings go to a file in a temporary folder; TearDown clears that path.
 */
#include "search/Search.h"

#include "framework/KeloForms.h"

#include <QLineEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A window with one page: its tab sheet holds a panel and the page control
// into which a window with a note docks.
class DockedControlListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureControlSearchersRegistered();
        SetPlacementSettingsFile(Folder.filePath(QStringLiteral("Platzierung.ini")));
        Host.resize(600, 400);
        auto *Layout = new QVBoxLayout(&Host);
        Tab = new QWidget(&Host);
        Tab->setObjectName(QStringLiteral("tabsSeite"));
        Layout->addWidget(Tab);
        auto *TabLayout = new QVBoxLayout(Tab);
        auto *Splitter = new QSplitter(Tab);
        TabLayout->addWidget(Splitter);
        auto *Panel = new QWidget(Splitter);
        Pages = new THostPageControl(Splitter);
        Form = new TDockForm(&Host, QStringLiteral("Notiz"), Pages, Panel);
        Form->setObjectName(QStringLiteral("fmNotiz"));
        Note = new QLineEdit(QStringLiteral("Moxibustion am Abend"), Form);
        Note->setObjectName(QStringLiteral("edtNotiz"));
        (new QVBoxLayout(Form))->addWidget(Note);
        // Docked before the host is shown, so each test starts with the form inside the tab sheet.
        Form->ManualDock();
        Host.show();
        List.Add(Tab);
        Engine.SetInputPollInterval(0ms);
        Engine.SetOnSelectObject([this](const TSearchItem &Sender) { Found << Sender.AsWidget(); });
    }
    void TearDown() override { SetPlacementSettingsFile(QString()); }

    QTemporaryDir Folder;
    THostForm Host{nullptr, QStringLiteral("Seite")};
    QWidget *Tab = nullptr;
    THostPageControl *Pages = nullptr;
    TDockForm *Form = nullptr;
    QLineEdit *Note = nullptr;
    TControlList List;
    TSearchEngine Engine;
    QList<QWidget *> Found;
};

TEST_F(DockedControlListsTest, ATornOffWindowIsSearchedWithItsPageUntilItDocksBack)
{
    TDockedControlLists Lists(&Engine);
    Lists.Watch(Form, &List);
    // Docked, the form is reached through the tab sheet, so the list keeps only that entry.
    EXPECT_EQ(List.Count(), 1) << "docked, the tab sheet holds it";
    EXPECT_EQ(Lists.ListOf(Form), &List);

    Form->ManualFloat(QRect(50, 50, 300, 200));
    ASSERT_TRUE(Form->Floating());
    // Floating, the form is appended after the tab sheet.
    EXPECT_EQ(List.IndexOf(Form), 1);
    Engine.SetSearchPattern(QStringLiteral("moxibustion"));
    Engine.Search(&List);
    EXPECT_EQ(Found, QList<QWidget *>{Note}) << "the floating window is still part of the page";

    Form->ManualDock();
    ASSERT_FALSE(Form->Floating());
    // Docking back removes it again and leaves the tab sheet alone.
    EXPECT_EQ(List.IndexOf(Form), -1);
    EXPECT_EQ(List.Count(), 1);
}

TEST_F(DockedControlListsTest, AWindowThatFloatsAlreadyJoinsAtOnceAndOnlyOnce)
{
    Form->ManualFloat(QRect(50, 50, 300, 200));
    TDockedControlLists Lists(&Engine);
    Lists.Watch(Form, &List);
    // Watching twice adds the floating form once: two entries, not three.
    Lists.Watch(Form, &List);
    EXPECT_EQ(List.Count(), 2);
    // Moving the floating window around changes nothing.
    Form->ManualFloat(QRect(80, 80, 300, 200));
    EXPECT_EQ(List.Count(), 2);
}

TEST_F(DockedControlListsTest, AFormThatIsGoneIsForgotten)
{
    TDockedControlLists Lists(&Engine);
    Lists.Watch(Form, &List);
    const TDockForm *Gone = Form;
    // After deletion Lists no longer knows the form; Gone is only compared, never read.
    delete Form;
    Form = nullptr;
    EXPECT_EQ(Lists.ListOf(Gone), nullptr);
    EXPECT_EQ(List.Count(), 1);
}

} // namespace
