/*
 * Drives the search dialog on a window that holds a tree with two nodes and two line edits, with
 * the dialog's settings file in a temporary folder. Each test opens the dialog through Run, works
 * its buttons and combo boxes from a zero-delay timer while the dialog is open, and closes it with
 * OK. Questions the engine asks go to a recording message handler that answers mrNo unless a test
 * changes Answer. The tests cover which buttons are enabled, how regions and selected fields
 * restrict the engine, what carries over between two showings, and the pattern history kept in the
 * settings file.
 */
#include "search/Search.h"

#include "core/MessageDialog.h"
#include "core/StdRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// A page with a tree and a note, registered as one region with two fields,
// and a second region of a page with one edit.
class SearchDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Window.setObjectName(QStringLiteral("fmHilfe"));
        // Window owns the layout and every widget through Qt's parent chain, so the raw pointers
        // are never deleted here.
        auto *Layout = new QVBoxLayout(&Window);
        Tree = new QTreeWidget(&Window);
        Tree->setObjectName(QStringLiteral("trvInhalt"));
        new QTreeWidgetItem(Tree, {QStringLiteral("Akupunktur")});
        new QTreeWidgetItem(Tree, {QStringLiteral("Moxibustion")});
        Note = new QLineEdit(QStringLiteral("Akupunktur und Moxa"), &Window);
        Note->setObjectName(QStringLiteral("edtNotiz"));
        Other = new QLineEdit(QStringLiteral("Zungendiagnostik"), &Window);
        Other->setObjectName(QStringLiteral("edtAndere"));
        // The casts give the initializer list a single element type; QTreeWidget* and QLineEdit*
        // mixed would not deduce one.
        for (QWidget *Control : {static_cast<QWidget *>(Tree), static_cast<QWidget *>(Note),
                                 static_cast<QWidget *>(Other)})
            Layout->addWidget(Control);
        // Page holds the tree and the note, and OtherPage only the third edit; each one is passed
        // as the page of its region.
        Page.Add(Tree);
        Page.Add(Note);
        OtherPage.Add(Other);

        Engine.SetInputPollInterval(0ms);
        Dialog.SetSearchEngine(&Engine);
        // The pattern history is stored under this key in SettingsFile, where the history tests
        // read it back.
        Dialog.SetRegistryKey(QStringLiteral("Suchbegriffe\\Hilfe"));
        Dialog.SetSettingsFile(SettingsFile());
        // Caps the history at eight entries, which the nine-pattern test relies on.
        Dialog.SetDropDownCount(8);
        Inhalt = Dialog.AddSearchRegion(QStringLiteral("Inhalt"), Tree, &Page);
        Dialog.AddSearchField(Inhalt, QStringLiteral("Thema"), Tree);
        Dialog.AddSearchField(Inhalt, QStringLiteral("Notiz"), Note);
        Andere = Dialog.AddSearchRegion(QStringLiteral("Andere"), Other, &OtherPage);
        Dialog.AddSearchField(Andere, QStringLiteral("Andere"), Other);
        // Records each message and answers with Answer, so a wrap-around question is declined
        // unless a test sets Answer otherwise.
        Previous = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Questions << Msg;
            return Answer;
        });
    }

    void TearDown() override { SetMessageDialogHandler(Previous); }

    QString SettingsFile() const { return Folder.filePath(QStringLiteral("KeloProfessional.ini")); }

    // Shows the dialog and runs Steps on its form while it is open, then closes it.
    int Run(const std::function<void(TfmSearchDlg &)> &Steps)
    {
        // The zero-delay timer defers Steps until the dialog's event loop is running. Steps is
        // captured by reference, which only holds while the timer fires inside Execute.
        Dialog.OnCreateDlg = [&Steps](TfmSearchDlg *Form) {
            QTimer::singleShot(0, Form, [Form, &Steps] {
                Steps(*Form);
                // Closing with OK ends Execute; the no-region test expects mrOk from this path.
                Form->btnOK->click();
            });
        };
        return Dialog.Execute(&Window);
    }

    static void Choose(TfmSearchDlg &Form, const QString &Pattern)
    {
        Form.cmbSearchItem->setEditText(Pattern);
    }

    QStringList History(TfmSearchDlg &Form) const
    {
        QStringList Entries;
        for (int Index = 0; Index < Form.cmbSearchItem->count(); ++Index)
            Entries << Form.cmbSearchItem->itemText(Index);
        return Entries;
    }

    // QTemporaryDir removes the folder with its settings file when the fixture is destroyed, so
    // each test starts without a stored history.
    QTemporaryDir Folder;
    QWidget Window;
    QTreeWidget *Tree = nullptr;
    QLineEdit *Note = nullptr;
    QLineEdit *Other = nullptr;
    TControlList Page;
    TControlList OtherPage;
    TSearchEngine Engine;
    TSearchDialog Dialog;
    TSearchRegion *Inhalt = nullptr;
    TSearchRegion *Andere = nullptr;
    QStringList Questions;
    // mrNo declines the wrap-around question in every test that leaves it unchanged.
    int Answer = mrNo;
    TMessageDialogHandler Previous;
};

TEST_F(SearchDialogTest, WithAnEmptyPatternBothButtonsAreDisabled)
{
    Run([](TfmSearchDlg &Form) {
        Form.cmbSearchRegion->setCurrentIndex(0);
        // An empty pattern has nothing to search, so both search buttons go off.
        Choose(Form, QString());
        EXPECT_FALSE(Form.btnSuchen->isEnabled());
        EXPECT_FALSE(Form.btnWeitersuchen->isEnabled());
        Choose(Form, QStringLiteral("aku"));
        EXPECT_TRUE(Form.btnSuchen->isEnabled());
        EXPECT_FALSE(Form.btnWeitersuchen->isEnabled()) << "nothing searched yet";
    });
}

TEST_F(SearchDialogTest, SearchFindsInTheRegionAndNextGoesOnWithTheWrapQuestion)
{
    Run([this](TfmSearchDlg &Form) {
        EXPECT_EQ(Form.windowTitle(), QStringLiteral("Suche"));
        Form.cmbSearchRegion->setCurrentIndex(0);
        // The pattern is lower case, yet it finds the node "Akupunktur", so the search ignores
        // case.
        Choose(Form, QStringLiteral("akupunktur"));
        Form.btnSuchen->click();
        ASSERT_NE(Tree->currentItem(), nullptr);
        EXPECT_EQ(Tree->currentItem()->text(0), QStringLiteral("Akupunktur"));
        EXPECT_TRUE(Form.btnWeitersuchen->isEnabled());
        EXPECT_TRUE(Form.pnlSuche->isEnabled()) << "the panel is usable again after the search";
        Form.btnWeitersuchen->click();
        EXPECT_EQ(Note->selectedText(), QStringLiteral("Akupunktur"));
        // The page is searched again for every node of its tree.
        Note->deselect();
        Form.btnWeitersuchen->click();
        EXPECT_EQ(Note->selectedText(), QStringLiteral("Akupunktur"));
        EXPECT_TRUE(Questions.isEmpty());
        // No match is left after the pass for the second node, so the end question is asked and
        // mrNo declines it.
        Form.btnWeitersuchen->click();
        EXPECT_EQ(Questions, QStringList{QStringLiteral(
                                 "Das Ende der Suche ist erreicht. Vom Anfang an weitersuchen?")});
    });
    // After OK, the region searched last is still the active one.
    EXPECT_EQ(Dialog.ActiveRegion(), Inhalt);
}

TEST_F(SearchDialogTest, SelectedFieldsRestrictTheSearch)
{
    Run([this](TfmSearchDlg &Form) {
        Form.cmbSearchRegion->setCurrentIndex(0);
        ASSERT_EQ(Form.lvSearchFields->topLevelItemCount(), 2);
        // Selecting only the second field, the note, narrows the engine to that control.
        Form.lvSearchFields->topLevelItem(1)->setSelected(true);
        Choose(Form, QStringLiteral("moxa"));
        Form.btnSuchen->click();
        EXPECT_EQ(Note->selectedText(), QStringLiteral("Moxa"));
        EXPECT_EQ(Engine.SearchControls(), QList<QWidget *>{Note});
    });
}

TEST_F(SearchDialogTest, ChangingRegionOrFieldsAfterASearchDisablesNext)
{
    Run([](TfmSearchDlg &Form) {
        Form.cmbSearchRegion->setCurrentIndex(0);
        Choose(Form, QStringLiteral("aku"));
        Form.btnSuchen->click();
        ASSERT_TRUE(Form.btnWeitersuchen->isEnabled());
        // Any change to the field selection makes the last search stale. Reverting it turns Next
        // on again, so the state is compared with the one last searched, not merely flagged on
        // change.
        Form.lvSearchFields->topLevelItem(0)->setSelected(true);
        EXPECT_FALSE(Form.btnWeitersuchen->isEnabled());
        Form.lvSearchFields->topLevelItem(0)->setSelected(false);
        EXPECT_TRUE(Form.btnWeitersuchen->isEnabled());
        Form.cmbSearchRegion->setCurrentIndex(1);
        EXPECT_FALSE(Form.btnWeitersuchen->isEnabled());
        // Switching region refills the field list with that region's fields.
        EXPECT_EQ(Form.lvSearchFields->topLevelItem(0)->text(0), QStringLiteral("Andere"));
        Form.btnSuchen->click();
        EXPECT_TRUE(Form.btnWeitersuchen->isEnabled());
    });
}

TEST_F(SearchDialogTest, TheEngineKeepsItsPlaceBetweenTwoShowings)
{
    Run([](TfmSearchDlg &Form) {
        Form.cmbSearchRegion->setCurrentIndex(0);
        Choose(Form, QStringLiteral("aku"));
        Form.btnSuchen->click();
    });
    // The second showing reuses Dialog and Engine, so the engine continues from its match in the
    // tree and Next reaches the note.
    Run([this](TfmSearchDlg &Form) {
        EXPECT_EQ(Form.cmbSearchRegion->currentIndex(), 0) << "the active region is chosen again";
        EXPECT_EQ(Form.cmbSearchItem->currentText(), QStringLiteral("aku"));
        EXPECT_TRUE(Form.btnWeitersuchen->isEnabled());
        Form.btnWeitersuchen->click();
        EXPECT_EQ(Note->selectedText(), QStringLiteral("Aku"));
    });
}

TEST_F(SearchDialogTest, RepeatedPatternKeepsOneHistoryEntry)
{
    Run([this](TfmSearchDlg &Form) {
        Form.cmbSearchRegion->setCurrentIndex(0);
        for (const char *Pattern : {"abc", "moxa", "abc"}) {
            Choose(Form, QString::fromLatin1(Pattern));
            Form.btnSuchen->click();
        }
        // abc, moxa, abc leaves abc once and at the front: the history is newest first with no
        // duplicates.
        EXPECT_EQ(History(Form), (QStringList{"abc", "moxa"}));
    });
}

TEST_F(SearchDialogTest, HistoryKeepsTheLatestEntriesNewestFirstAcrossShowings)
{
    Run([](TfmSearchDlg &Form) {
        Form.cmbSearchRegion->setCurrentIndex(0);
        // Nine searches with a drop-down count of eight, so muster1 falls off.
        for (int Number = 1; Number <= 9; ++Number) {
            Choose(Form, QStringLiteral("muster%1").arg(Number));
            Form.btnSuchen->click();
        }
    });
    TStdRegistry Registry(SettingsFile());
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("Suchbegriffe\\Hilfe"), false));
    // Value "1" holds the newest pattern.
    EXPECT_EQ(Registry.ReadStringDef(QStringLiteral("1"), QString()), QStringLiteral("muster9"));
    // Exactly eight values remain, so no stale ninth one is left in the file.
    EXPECT_EQ(Registry.GetValueNames().size(), 8);
    Run([this](TfmSearchDlg &Form) {
        EXPECT_EQ(History(Form), (QStringList{"muster9", "muster8", "muster7", "muster6", "muster5", "muster4",
                                              "muster3", "muster2"}));
    });
}

TEST_F(SearchDialogTest, AShorterHistoryDoesNotGrowBackFromOlderEntries)
{
    SearchHistory::Save(SettingsFile(), QStringLiteral("Suchbegriffe\\Hilfe"), {"a", "b", "c", "d"});
    SearchHistory::Save(SettingsFile(), QStringLiteral("Suchbegriffe\\Hilfe"), {"x", "y"});
    // Only the two newly saved entries come back, so Save drops the older values beyond them
    // rather than leaving c and d behind.
    EXPECT_EQ(SearchHistory::Load(SettingsFile(), QStringLiteral("Suchbegriffe\\Hilfe")), (QStringList{"x", "y"}));
}

TEST_F(SearchDialogTest, WithoutEngineTheDialogAnswersCancelAtOnce)
{
    // Alone has no engine, so Execute returns mrCancel without opening a form.
    TSearchDialog Alone;
    EXPECT_EQ(Alone.Execute(&Window), mrCancel);
    EXPECT_EQ(Alone.objectName(), QStringLiteral("SearchDialog"));
}

TEST_F(SearchDialogTest, WithoutRegionsTheWindowsFieldsAreOffered)
{
    TSearchDialog Plain;
    Plain.SetSearchEngine(&Engine);
    // With no region added, the dialog lists the window's named controls in layout order and
    // offers one region that is not chosen yet.
    Plain.OnCreateDlg = [](TfmSearchDlg *Form) {
        QTimer::singleShot(0, Form, [Form] {
            QStringList Fields;
            for (int Index = 0; Index < Form->lvSearchFields->topLevelItemCount(); ++Index)
                Fields << Form->lvSearchFields->topLevelItem(Index)->text(0);
            EXPECT_EQ(Fields, (QStringList{"trvInhalt", "edtNotiz", "edtAndere"}));
            EXPECT_EQ(Form->cmbSearchRegion->count(), 1);
            EXPECT_EQ(Form->cmbSearchRegion->currentIndex(), -1) << "the region is not chosen yet";
            Form->btnOK->click();
        });
    };
    EXPECT_EQ(Plain.Execute(&Window), mrOk);
    ASSERT_EQ(Plain.SearchRegions().size(), 1);
    // Execute leaves the region it made for the window in SearchRegions, named after the window's
    // object name.
    EXPECT_EQ(Plain.SearchRegions().first().first, QStringLiteral("fmHilfe"));
}

} // namespace
