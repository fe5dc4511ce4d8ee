/*
 * Tests for TSearchEngine, which walks a window's controls and the positions inside them looking
 * for a text pattern, showing one match per Search call. The SearchWindow fixture builds a form of
 * mixed Qt controls with the pattern "qi", records each match the engine selects as a Describe
 * string, and answers every message dialog with "No" while keeping its text, so a walk that
 * reaches the end stops there instead of starting over. AllMatches repeats Search until that end
 * question appears. Further tests cover trees that change or vanish during a walk, control lists,
 * the searcher registry and a data grid.
 */
#include "search/Search.h"

#include "core/MemoryDataSet.h"
#include "core/MessageDialog.h"
#include "framework/KeloDBGrids.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Where a match is shown: the control's name, or the text of a node or item.
QString Describe(const TSearchItem &Item)
{
    // Types are tried in order: tree node, list item, grid cell, then any widget by its object
    // name; anything else falls back to its class name. Matches in edits and combos come out as
    // the control's name.
    if (auto *Node = Item.As<QTreeWidgetItem>())
        return QStringLiteral("Knoten ") + Node->text(0);
    if (auto *Entry = Item.As<QListWidgetItem>())
        return QStringLiteral("Eintrag ") + Entry->text();
    if (auto *Cell = Item.As<TDBGridCell>())
        return QStringLiteral("Zelle ") + QString::number(Cell->Column);
    if (QWidget *Control = Item.AsWidget())
        return Control->objectName();
    return Item.ClassName();
}

// A small patient-like window: a name, a note, a kind (combo), a symptom tree
// with a collapsed branch, a list, two tab pages and a help page. The tab
// order differs from the order of creation.
class SearchWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registers the searchers before any search so the engine finds one for each control class
        // used here.
        EnsureControlSearchersRegistered();
        Form.setObjectName(QStringLiteral("fmTest"));
        auto *Layout = new QVBoxLayout(&Form);
        auto Add = [&](auto *Control, const char *Name) {
            Control->setObjectName(QString::fromLatin1(Name));
            Layout->addWidget(Control);
            return Control;
        };
        // The note is created before the name, but the tab order below puts the name first; the
        // expected results show the walk follows tab order.
        Notiz = Add(new QPlainTextEdit(QStringLiteral("Husten\nQi-Mangel seit Wochen"), &Form), "memNotiz");
        Name = Add(new QLineEdit(QStringLiteral("Lungen-Qi"), &Form), "edtName");
        Art = Add(new QComboBox(&Form), "cmbArt");
        Art->addItems({QStringLiteral("Erstbefund"), QStringLiteral("Qi-Befund")});
        // The current item "Qi-Befund" holds the match; "Erstbefund" has none.
        Art->setCurrentIndex(1);
        Baum = Add(new QTreeWidget(&Form), "trvSymptome");
        // "Leber" starts collapsed; only its child "Leber-Qi-Stagnation" matches, and
        // EachMatchIsShownInItsControl checks that the branch opens.
        auto *Leber = new QTreeWidgetItem(Baum, {QStringLiteral("Leber")});
        new QTreeWidgetItem(Leber, {QStringLiteral("Leber-Qi-Stagnation")});
        new QTreeWidgetItem(Baum, {QStringLiteral("Milz")});
        Liste = Add(new QListWidget(&Form), "lvListe");
        Liste->addItems({QStringLiteral("Durst"), QStringLiteral("Qi-Leere")});
        Seiten = Add(new QTabWidget(&Form), "pgcSeiten");
        // Pages are created without a parent; addTab reparents them. "tabEins" is empty and stays
        // current until the match on "tabZwei" is shown.
        auto *Eins = new QWidget;
        Eins->setObjectName(QStringLiteral("tabEins"));
        auto *Zwei = new QWidget;
        Zwei->setObjectName(QStringLiteral("tabZwei"));
        Seite2Edit = new QLineEdit(QStringLiteral("Qi auf Seite zwei"), Zwei);
        Seite2Edit->setObjectName(QStringLiteral("edtSeiteZwei"));
        Seiten->addTab(Eins, QStringLiteral("Eins"));
        Seiten->addTab(Zwei, QStringLiteral("Zwei"));
        Hilfe = Add(new QTextBrowser(&Form), "wbHilfe");
        // In the plain text "Das Qi fließt." the match covers characters 4 and 5.
        Hilfe->setHtml(QStringLiteral("<p>Das Qi fließt.</p>"));
        // Tab order: name, note, kind, tree, list, pages, help.
        QWidget::setTabOrder(Name, Notiz);
        // The controls after Art keep their creation order in the tab chain.
        QWidget::setTabOrder(Notiz, Art);

        Engine.SetInputPollInterval(0ms);
        Engine.SetSearchPattern(QStringLiteral("qi"));
        // Every selected match is appended in order, so Shown is the walk's sequence.
        Engine.SetOnSelectObject([this](const TSearchItem &Sender) { Shown << Describe(Sender); });
        // Replaces the global message dialog handler; answering mrNo to the end question stops the
        // walk, and TearDown puts the previous handler back.
        Previous = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Questions << Msg;
            return mrNo;
        });
    }

    void TearDown() override { SetMessageDialogHandler(Previous); }

    // Searches until the end question; the places of the matches in order.
    QStringList AllMatches(const TSearchItem &Root)
    {
        // Capped at 40 steps so a walk that never asks cannot loop forever; it stops as soon as
        // any question is recorded. Seven matches plus the end question take eight calls.
        for (int Step = 0; Step < 40 && Questions.isEmpty(); ++Step)
            Engine.Search(Root);
        return Shown;
    }

    // Form owns every control through Qt parenting; the pointers below do not own. Members are
    // destroyed in reverse order, so Engine goes before Form.
    QWidget Form;
    QPlainTextEdit *Notiz = nullptr;
    QLineEdit *Name = nullptr;
    QComboBox *Art = nullptr;
    QTreeWidget *Baum = nullptr;
    QListWidget *Liste = nullptr;
    QTabWidget *Seiten = nullptr;
    QLineEdit *Seite2Edit = nullptr;
    QTextBrowser *Hilfe = nullptr;
    TSearchEngine Engine;
    QStringList Shown;
    QStringList Questions;
    TMessageDialogHandler Previous;
};

// Case is ignored: "qi" matches "Qi". One entry per match: "Leber", "Milz", "Durst" and the empty
// page add nothing, and the end question comes once.
TEST_F(SearchWindow, WalksTheControlsInTabOrderAndEveryPositionInside)
{
    EXPECT_EQ(AllMatches(&Form), (QStringList{"edtName", "memNotiz", "cmbArt", "Knoten Leber-Qi-Stagnation",
                                              "Eintrag Qi-Leere", "edtSeiteZwei", "wbHilfe"}));
    EXPECT_EQ(Questions, QStringList{Engine.MessageEOF()});
}

TEST_F(SearchWindow, BackwardsVisitsTheSameMatchesInReverse)
{
    // Walking backwards reverses the same sequence and ends on the beginning-of-search question
    // instead.
    Engine.SetSearchDirection(sdDescending);
    EXPECT_EQ(AllMatches(&Form), (QStringList{"wbHilfe", "edtSeiteZwei", "Eintrag Qi-Leere",
                                              "Knoten Leber-Qi-Stagnation", "cmbArt", "memNotiz", "edtName"}));
    EXPECT_EQ(Questions, QStringList{Engine.MessageBOF()});
}

TEST_F(SearchWindow, EachMatchIsShownInItsControl)
{
    Engine.Search(&Form);
    EXPECT_EQ(Name->selectedText(), QStringLiteral("Qi"));
    Engine.Search(&Form);
    EXPECT_EQ(Notiz->textCursor().selectedText(), QStringLiteral("Qi"));
    // "Husten\n" is seven characters long, so the match in the note starts at 7.
    EXPECT_EQ(Notiz->textCursor().selectionStart(), 7);
    Engine.Search(&Form);
    EXPECT_EQ(Art->currentText(), QStringLiteral("Qi-Befund"));
    Engine.Search(&Form);
    ASSERT_NE(Baum->currentItem(), nullptr);
    EXPECT_EQ(Baum->currentItem()->text(0), QStringLiteral("Leber-Qi-Stagnation"));
    EXPECT_TRUE(Baum->currentItem()->parent()->isExpanded()) << "the collapsed branch opens";
    Engine.Search(&Form);
    ASSERT_NE(Liste->currentItem(), nullptr);
    EXPECT_EQ(Liste->currentItem()->text(), QStringLiteral("Qi-Leere"));
    // The tab widget still shows page 0 while the list match is shown; the page changes only when
    // the match on it comes up.
    EXPECT_EQ(Seiten->currentIndex(), 0);
    Engine.Search(&Form);
    EXPECT_EQ(Seiten->currentIndex(), 1) << "the page of the match comes to the front";
    EXPECT_EQ(Seite2Edit->selectedText(), QStringLiteral("Qi"));
    Engine.Search(&Form);
    // Selecting position 5 to 6 reads the format of character 5, the "i" of "Qi"; the help page
    // marks its match with a green background and bold instead of a selection.
    QTextCursor Mark(Hilfe->document());
    Mark.setPosition(5);
    Mark.setPosition(6, QTextCursor::KeepAnchor);
    EXPECT_EQ(Mark.charFormat().background().color(), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(Mark.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(SearchWindow, LeavingATreeMatchClearsItsSelection)
{
    // The test relies on this call making the tree the first place searched from the form.
    Engine.AddSearchControl(Baum);
    Engine.Search(&Form);
    EXPECT_EQ(Shown, QStringList{"Knoten Leber-Qi-Stagnation"});
    // Searching from another root leaves the tree, and its selected node is deselected.
    Engine.Search(Name);  // another root: the tree's match is left
    EXPECT_TRUE(Baum->selectedItems().isEmpty());
}

TEST_F(SearchWindow, AnEmptyTreeEndsAtOnceAndTheWalkGoesOn)
{
    // With no nodes the tree yields no match; the rest of the sequence is unchanged.
    Baum->clear();
    EXPECT_EQ(AllMatches(&Form), (QStringList{"edtName", "memNotiz", "cmbArt", "Eintrag Qi-Leere", "edtSeiteZwei",
                                              "wbHilfe"}));
}

// The window closes a tree the search stands in (a page that goes, a window
// torn down). The tree's model empties itself while the tree is torn down;
// the walk must not start over in what is left of it, and the next search
// goes on after it instead of reading its freed nodes.
TEST_F(SearchWindow, ATreeTornDownUnderTheSearchIsLeftAndTheSearchGoesOn)
{
    // Four searches reach the tree match: name, note, combo, tree.
    for (int Step = 0; Step < 4; ++Step)
        Engine.Search(&Form);
    ASSERT_EQ(Shown.last(), QStringLiteral("Knoten Leber-Qi-Stagnation"));
    QStringList Scrolled;
    // Records every scroll step from here on; tearing the tree down must not cause any.
    Engine.SetOnBeforeScroll([&](const TSearchItem &Sender, TScrollAction) { Scrolled << Sender.ClassName(); });

    delete Baum;
    // Nulled so nothing in the test reaches the freed tree.
    Baum = nullptr;

    EXPECT_TRUE(Scrolled.isEmpty()) << "walked while the tree is torn down: " << Scrolled.join(", ").toStdString();
    // The next search goes on after the vanished tree with the list match and asks no question.
    Engine.Search(&Form);
    EXPECT_EQ(Shown.last(), QStringLiteral("Eintrag Qi-Leere"));
    EXPECT_EQ(Questions, QStringList{});
}

TEST_F(SearchWindow, AListOfControlsIsWalkedInItsOwnOrderAndSkipsGoneControls)
{
    // Controls are added in the order list, gone edit, name; the walk follows this order, not tab
    // order.
    TControlList Seite;
    Seite.Add(Liste);
    auto *Gone = new QLineEdit(QStringLiteral("Qi"), &Form);
    Seite.Add(Gone);
    Seite.Add(Name);
    // Deleted before the search; although its text "Qi" would match, it is skipped.
    delete Gone;
    EXPECT_EQ(AllMatches(&Seite), (QStringList{"Eintrag Qi-Leere", "edtName"}));
}

TEST_F(SearchWindow, AWrongObjectIsRefusedWithTheClassName)
{
    try {
        // The tree searcher refuses a line edit in its constructor; the message names
        // "TTreeViewSearch.Create" and the widget's Qt class.
        TTreeViewSearch Searcher(&Engine, Name);
        FAIL() << "a line edit is no tree";
    } catch (const ESearchError &Error) {
        EXPECT_EQ(Error.message(), QStringLiteral("TTreeViewSearch.Create: Die Klasse QLineEdit ist nicht bekannt"));
    }
}

// The walk lets input run between its steps; what the user does to the tree
// meanwhile must neither leave the walk on a freed node nor lose the new nodes.
struct TTreeChangeCase
{
    // Used as the test's name suffix and in failure output.
    const char *Name;
    std::function<void(QTreeWidget &Tree)> Change;
    QStringList Expected;  // the matches shown by one search
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const TTreeChangeCase &Case, std::ostream *Out) { *Out << Case.Name; }

// Each case gets a fresh SearchWindow fixture.
class SearchWindowTreeChange : public SearchWindow, public ::testing::WithParamInterface<TTreeChangeCase>
{
};

TEST_P(SearchWindowTreeChange, RestartsTheTreeWalkOnTheLivingNodes)
{
    // Many nodes without a match ahead of the one match at the end.
    Baum->clear();
    // Forty non-matching children under "Leber", then "Milz", then the one match "Qi am Ende".
    auto *Leber = new QTreeWidgetItem(Baum, {QStringLiteral("Leber")});
    for (int I = 1; I <= 40; ++I)
        new QTreeWidgetItem(Leber, {QStringLiteral("Leber %1").arg(I)});
    new QTreeWidgetItem(Baum, {QStringLiteral("Milz")});
    new QTreeWidgetItem(Baum, {QStringLiteral("Qi am Ende")});
    // Deep inside the branch of Leber the user's change arrives with the
    // next input the walk lets run.
    int Steps = 0;
    // On the 30th scroll step the case's change is queued on the form, so it runs on the next
    // event processing, when the walk lets input run, not inside this callback.
    Engine.SetOnBeforeScroll([&](const TSearchItem &, TScrollAction) {
        if (++Steps == 30)
            QMetaObject::invokeMethod(&Form, [this] { GetParam().Change(*Baum); }, Qt::QueuedConnection);
    });

    // One search, started from the tree itself.
    Engine.Search(Baum);

    // More than 30 steps proves the walk went on after the change was queued.
    ASSERT_GT(Steps, 30) << "the change came during the walk";
    EXPECT_EQ(Shown, GetParam().Expected);
    if (!GetParam().Expected.isEmpty()) {
        ASSERT_NE(Baum->currentItem(), nullptr);
        // The tree's current node is the last match shown.
        EXPECT_EQ(QStringLiteral("Knoten ") + Baum->currentItem()->text(0), GetParam().Expected.last());
    } else {
        // No match left: the walk ends with the end question.
        EXPECT_EQ(Questions, QStringList{Engine.MessageEOF()});
    }
}

// Refilled tree: the new node is found. Cleared: nothing, end question. First top-level node
// deleted, or only its children: the walk goes on to "Qi am Ende".
INSTANTIATE_TEST_SUITE_P(
    SearchWindow, SearchWindowTreeChange,
    ::testing::Values(
        TTreeChangeCase{"ClearedAndFilledAnew",
                        [](QTreeWidget &Tree) {
                            Tree.clear();
                            new QTreeWidgetItem(&Tree, {QStringLiteral("Lunge")});
                            new QTreeWidgetItem(&Tree, {QStringLiteral("Qi-Mangel neu")});
                        },
                        {"Knoten Qi-Mangel neu"}},
        TTreeChangeCase{"Cleared", [](QTreeWidget &Tree) { Tree.clear(); }, {}},
        TTreeChangeCase{"BranchOfTheWalkRemoved", [](QTreeWidget &Tree) { delete Tree.topLevelItem(0); },
                        {"Knoten Qi am Ende"}},
        TTreeChangeCase{"NodeOfTheWalkRemoved",
                        [](QTreeWidget &Tree) {
                            QTreeWidgetItem *Leber = Tree.topLevelItem(0);
                            while (Leber->childCount() > 0)
                                delete Leber->child(0);
                        },
                        {"Knoten Qi am Ende"}}),
    [](const auto &Info) { return std::string(Info.param.Name); });

TEST(SearchRegistryRows, OfferOnlyFieldsTheUserCanChoose)
{
    // A registry of its own; SetRegistry makes this engine use it instead of the default.
    TSearchRegistry Registry;
    RegisterControlSearchers(Registry);
    TSearchEngine Engine;
    Engine.SetRegistry(&Registry);
    QWidget Panel;
    QTabWidget Pages;
    QLineEdit Edit;
    QTextBrowser Browser;
    QTreeWidget Tree;
    // A plain panel and a tab widget are not searchable themselves; an edit and a tree are.
    EXPECT_FALSE(Engine.SearchEnabled(&Panel));
    EXPECT_FALSE(Engine.SearchEnabled(&Pages));
    EXPECT_TRUE(Engine.SearchEnabled(&Edit));
    EXPECT_TRUE(Engine.SearchEnabled(&Tree));
    EXPECT_EQ(Engine.SearchClass(&Browser)->Name, QStringLiteral("TWebBrowserSearch"))
        << "the browser is a rich-text edit, but its own row wins";
    QTreeWidgetItem Node;
    // A tree node standing alone, outside any tree, is not searchable.
    EXPECT_FALSE(Engine.SearchEnabled(&Node));
}

TEST(GridSearch, WalksTheCellsOfEveryRowAndAClosedDataSetNotAtAll)
{
    EnsureControlSearchersRegistered();
    TMemoryDataSet Patienten;
    // Two records: "Berger/Wien" and "Wiener/Graz". The pattern "wien" matches record 1 column 1
    // and record 2 column 0.
    Patienten.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 40);
    Patienten.AddFieldDef(QStringLiteral("Ort"), TFieldType::ftString, 40);
    Patienten.AppendRecord({QStringLiteral("Berger"), QStringLiteral("Wien")});
    Patienten.AppendRecord({QStringLiteral("Wiener"), QStringLiteral("Graz")});
    TKeloDBGrid Grid;
    Grid.setObjectName(QStringLiteral("grdPatienten"));
    Grid.SetDataSet(&Patienten);
    TSearchEngine Engine;
    Engine.SetInputPollInterval(0ms);
    Engine.SetSearchPattern(QStringLiteral("wien"));
    QStringList Shown;
    Engine.SetOnSelectObject([&Shown, &Patienten](const TSearchItem &Sender) {
        // RecNo counts from 1 while model rows count from 0, so "1/1" belongs to index (0, 1).
        Shown << QStringLiteral("%1/%2").arg(Patienten.RecNo()).arg(Sender.As<TDBGridCell>()->Column);
    });
    QStringList Questions;
    const TMessageDialogHandler Previous =
        SetMessageDialogHandler([&Questions](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Questions << Msg;
            return mrNo;
        });
    // The data set is not open yet: no cell is walked and the end question comes at once.
    Engine.Search(&Grid);
    EXPECT_TRUE(Shown.isEmpty()) << "closed";
    EXPECT_EQ(Questions.size(), 1);
    Patienten.Open();
    // Starts the walk over after the first end question.
    Engine.Reset();
    Engine.Search(&Grid);
    EXPECT_EQ(Grid.currentIndex(), Grid.model()->index(0, 1));
    Engine.Search(&Grid);
    EXPECT_EQ(Grid.currentIndex(), Grid.model()->index(1, 0));
    // Third call finds nothing more and asks the second question.
    Engine.Search(&Grid);
    EXPECT_EQ(Shown, (QStringList{"1/1", "2/0"}));
    EXPECT_EQ(Questions.size(), 2);
    SetMessageDialogHandler(Previous);
}

} // namespace
