/*
 * Tests a line edit that searches a QTreeWidget for the typed text, either while the user types or
 * through its popup commands. A shared fixture fills a small tree, attaches the edit, turns off
 * input polling so each setText searches at once, and routes message dialogs to a lambda that
 * records each question and returns Answer. The parametrized tables cover the comparison,
 * direction and level choices and the ranking of hits by word starts. Widget tests type real keys
 * into a shown window to check which branches stay open, scrolling, the no-hit tint and the text
 * kept for each tree.
 */
#include "search/SrchTrvEdit.h"

#include "core/MessageDialog.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A symptom-like tree; the second level stays collapsed.
//   Leber
//     Leber-Qi-Stagnation
//     Leber-Blut-Mangel
//   Milz
//     Milz-Qi-Mangel
//   Qi-Mangel der Lunge
void FillTree(QTreeWidget &Tree)
{
    // New items are collapsed, so each child sits in a closed branch and the tests show that the
    // search looks inside collapsed branches.
    auto *Leber = new QTreeWidgetItem(&Tree, {QStringLiteral("Leber")});
    new QTreeWidgetItem(Leber, {QStringLiteral("Leber-Qi-Stagnation")});
    new QTreeWidgetItem(Leber, {QStringLiteral("Leber-Blut-Mangel")});
    auto *Milz = new QTreeWidgetItem(&Tree, {QStringLiteral("Milz")});
    new QTreeWidgetItem(Milz, {QStringLiteral("Milz-Qi-Mangel")});
    new QTreeWidgetItem(&Tree, {QStringLiteral("Qi-Mangel der Lunge")});
}

// Matches exactly and recursively, so children of collapsed branches are found too; returns the
// first hit, or nullptr when no node has that text.
QTreeWidgetItem *NodeNamed(QTreeWidget &Tree, const QString &Text)
{
    const QList<QTreeWidgetItem *> Found = Tree.findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
    return Found.isEmpty() ? nullptr : Found.first();
}

class SrchTrvEditFixture
{
protected:
    // Polling is set to zero so a setText searches before the next line checks the selection. The
    // handler reads Answer when it is called, so a test can change Answer before it triggers a
    // command.
    SrchTrvEditFixture()
    {
        FillTree(Tree);
        Edit.SetSearchTreeView(&Tree);
        Edit.SetInputPollMilliseconds(0);
        Previous = SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
            Questions << Msg;
            return Answer;
        });
    }
    // Restores the previous handler so no later dialog reaches a lambda that points into a
    // destroyed fixture.
    ~SrchTrvEditFixture() { SetMessageDialogHandler(Previous); }

    // Gives an empty string when nothing is current, which is what a case with an empty
    // SelectedBefore is compared with.
    QString Selected() const { return Tree.currentItem() ? Tree.currentItem()->text(0) : QString(); }

    QTreeWidget Tree;
    TSrchAVLTrvEdit Edit;
    QStringList Questions;
    // mrYes lets a search that reaches the end wrap around unless a test sets another answer.
    int Answer = mrYes;
    TMessageDialogHandler Previous;
};

// One row per typing case; the three popup items are checked before the text is set.
struct TypingCase {
    const char *Name;
    const char *Typed;
    TSrchTrvEdit::TPopupItem Comparison;
    TSrchTrvEdit::TPopupItem Direction;
    TSrchTrvEdit::TPopupItem Level;
    const char *SelectedBefore;  // "" none
    const char *Expected;        // "" nothing selected
};

// Makes gtest print the case by its Name instead of dumping the struct's bytes.
void PrintTo(const TypingCase &Case, std::ostream *Out) { *Out << Case.Name; }

class SrchTrvEditTyping : public SrchTrvEditFixture, public ::testing::TestWithParam<TypingCase>
{
};

// Short aliases keep each table row on one line.
constexpr auto Teil = TSrchTrvEdit::piTeilDesInhaltes;
constexpr auto Gesamt = TSrchTrvEdit::piGesamterInhalt;
constexpr auto Anfang = TSrchTrvEdit::piAnfangDesInhaltes;
constexpr auto Vor = TSrchTrvEdit::piVorwaerts;
constexpr auto Rueck = TSrchTrvEdit::piRueckwaerts;
constexpr auto Alle = TSrchTrvEdit::piAlleEbenen;
constexpr auto Aktuell = TSrchTrvEdit::piAktuelleEbene;

// Worked example for "CurrentLevelOfASelectedChild": Milz-Qi-Mangel lies on the second level, so
// the search covers every node at that depth from the top, Leber's children included.
// Leber-Qi-Stagnation holds no "mangel" and Leber-Blut-Mangel does, so it wins over the selected
// node itself.
const TypingCase TypingCases[] = {
    // "Teil des Inhaltes": the first node from the top that contains the text, a-z without case,
    // collapsed branches included.
    {"PartFindsTheFirstContainingNodeInACollapsedBranch", "qi", Teil, Vor, Alle, "", "Leber-Qi-Stagnation"},
    {"PartBackwardsStartsAtTheLastNode", "qi", Teil, Rueck, Alle, "", "Qi-Mangel der Lunge"},
    {"PartWithWildcard", "b?ut", Teil, Vor, Alle, "", "Leber-Blut-Mangel"},
    // "Anfang des Inhaltes": the text must begin with it.
    {"StartSkipsNodesThatOnlyContainIt", "qi", Anfang, Vor, Alle, "", "Qi-Mangel der Lunge"},
    {"StartIgnoresCaseOfAtoZ", "MILZ-", Anfang, Vor, Alle, "", "Milz-Qi-Mangel"},
    // "Gesamter Inhalt": the whole text.
    {"WholeMatchesOnlyTheWholeText", "milz", Gesamt, Vor, Alle, "", "Milz"},
    {"WholeWithStarMatchesTheRest", "milz*mangel", Gesamt, Vor, Alle, "", "Milz-Qi-Mangel"},
    {"WholeFindsNothingForAPart", "mil", Gesamt, Vor, Alle, "", ""},
    // "Aktuelle Ebene": only the level of the node selected when the search began.
    {"CurrentLevelWithoutSelectionIsTheTopLevel", "mangel", Teil, Vor, Aktuell, "", "Qi-Mangel der Lunge"},
    {"CurrentLevelOfASelectedChild", "mangel", Teil, Vor, Aktuell, "Milz-Qi-Mangel", "Leber-Blut-Mangel"},
    {"AllLevelsTakeTheFirstFromTheTop", "mangel", Teil, Vor, Alle, "Milz-Qi-Mangel", "Leber-Blut-Mangel"},
};

TEST_P(SrchTrvEditTyping, SelectsTheFirstFittingNode)
{
    const TypingCase &Case = GetParam();
    // Checks one item from each group; the popup test shows that checking one item unchecks the
    // others in its group.
    for (TSrchTrvEdit::TPopupItem Item : {Case.Comparison, Case.Direction, Case.Level})
        Edit.PopupItem(Item)->setChecked(true);
    // An empty SelectedBefore starts the search with no current item.
    if (*Case.SelectedBefore)
        Tree.setCurrentItem(NodeNamed(Tree, QString::fromUtf8(Case.SelectedBefore)));
    else
        Tree.setCurrentItem(nullptr);
    Edit.setText(QString::fromUtf8(Case.Typed));
    const QString Expected = QString::fromUtf8(Case.Expected);
    // An empty Expected means no hit, and the selection must then stay as it was before typing.
    if (Expected.isEmpty()) {
        EXPECT_EQ(Selected(), QString::fromUtf8(Case.SelectedBefore));
    } else {
        EXPECT_EQ(Selected(), Expected);
        EXPECT_TRUE(Tree.currentItem()->isSelected());
        // Walks from the hit's parent up to the top level; each ancestor must have been expanded
        // to show the hit.
        for (QTreeWidgetItem *Up = Tree.currentItem()->parent(); Up; Up = Up->parent())
            EXPECT_TRUE(Up->isExpanded()) << "the found node lies open";
    }
}

// The case Name becomes the test name, so each Name must be unique and valid as a gtest name.
INSTANTIATE_TEST_SUITE_P(Comparisons, SrchTrvEditTyping, ::testing::ValuesIn(TypingCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

class SrchTrvEditTest : public SrchTrvEditFixture, public ::testing::Test
{
};

// Each setText replaces the whole text. After "Lun", "L" finds Leber again, so the search starts
// at the top and not at the last hit.
TEST_F(SrchTrvEditTest, TypingMoreCharactersStartsOverFromTheTop)
{
    Edit.setText(QStringLiteral("Le"));
    EXPECT_EQ(Selected(), QStringLiteral("Leber"));
    Edit.setText(QStringLiteral("Lun"));
    EXPECT_EQ(Selected(), QStringLiteral("Qi-Mangel der Lunge"));
    Edit.setText(QStringLiteral("L"));
    EXPECT_EQ(Selected(), QStringLiteral("Leber")) << "from the top again, not from the last match";
}

// With auto search off the tree stays untouched, but Change still fires once for the single
// setText.
TEST_F(SrchTrvEditTest, WithoutAutoSearchTypingSelectsNothingButStillTellsTheChange)
{
    Edit.SetAutoSearch(false);
    int Changes = 0;
    QObject::connect(&Edit, &TSrchTrvEdit::Change, [&Changes] { ++Changes; });
    Edit.setText(QStringLiteral("milz"));
    EXPECT_EQ(Tree.currentItem(), nullptr);
    EXPECT_EQ(Changes, 1);
}

// Suchen finds the first "qi" node and each Weitersuchen moves to the next. Past the last hit one
// question is asked, and the default mrYes wraps to the first hit again.
TEST_F(SrchTrvEditTest, NextSearchGoesOnAndAsksAtTheEndBeforeItWraps)
{
    Edit.SetAutoSearch(false);
    Edit.setText(QStringLiteral("qi"));
    Edit.PopupItem(TSrchTrvEdit::piSuchen)->trigger();
    EXPECT_EQ(Selected(), QStringLiteral("Leber-Qi-Stagnation"));
    Edit.PopupItem(TSrchTrvEdit::piWeitersuchen)->trigger();
    EXPECT_EQ(Selected(), QStringLiteral("Milz-Qi-Mangel"));
    Edit.PopupItem(TSrchTrvEdit::piWeitersuchen)->trigger();
    EXPECT_EQ(Selected(), QStringLiteral("Qi-Mangel der Lunge"));
    EXPECT_TRUE(Questions.isEmpty());
    Edit.PopupItem(TSrchTrvEdit::piWeitersuchen)->trigger();
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Ende erreicht. Vom Anfang an weitersuchen?")});
    EXPECT_EQ(Selected(), QStringLiteral("Leber-Qi-Stagnation"));
}

// Searching backwards for "leber" from the end passes Qi-Mangel der Lunge, Milz-Qi-Mangel and Milz
// before it reaches Leber-Blut-Mangel. Two more steps reach Leber-Qi-Stagnation and then Leber.
// With mrNo at the start question, Leber stays selected.
TEST_F(SrchTrvEditTest, BackwardsAsksForTheStartAndNoEndsTheSearch)
{
    Edit.SetAutoSearch(false);
    Edit.PopupItem(TSrchTrvEdit::piRueckwaerts)->setChecked(true);
    Edit.setText(QStringLiteral("leber"));
    Edit.PopupItem(TSrchTrvEdit::piSuchen)->trigger();
    EXPECT_EQ(Selected(), QStringLiteral("Leber-Blut-Mangel"));
    Edit.PopupItem(TSrchTrvEdit::piWeitersuchen)->trigger();
    Edit.PopupItem(TSrchTrvEdit::piWeitersuchen)->trigger();
    EXPECT_EQ(Selected(), QStringLiteral("Leber"));
    Answer = mrNo;
    Edit.PopupItem(TSrchTrvEdit::piWeitersuchen)->trigger();
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Anfang erreicht. Vom Ende an weitersuchen?")});
    EXPECT_EQ(Selected(), QStringLiteral("Leber"));
}

// Separators show as items with an empty caption and the names N1 to N3. Triggering Anfang des
// Inhaltes unchecks Teil des Inhaltes. Vorwaerts and AlleEbenen are checked by default, and auto
// search is on by default.
TEST_F(SrchTrvEditTest, PopupOffersTheCommandsAndOneChoicePerGroup)
{
    QStringList Captions, Names;
    for (QAction *Item : Edit.PopupItems()) {
        Captions << Item->text();
        Names << Item->objectName();
    }
    EXPECT_EQ(Captions, (QStringList{"Suchen", "Weitersuchen", "", "Vorwärts", "Rückwärts", "", "Alle Ebenen",
                                     "Aktuelle Ebene", "", "Teil des Inhaltes", "Gesamter Inhalt",
                                     "Anfang des Inhaltes"}));
    EXPECT_EQ(Names, (QStringList{"Suchen", "Weitersuchen", "N1", "Vorwaerts", "Rueckwaerts", "N2", "AlleEbenen",
                                  "AktuelleEbene", "N3", "TeildesInhaltes", "GesamterInhalt",
                                  "AnfangdesInhaltes"}));
    EXPECT_EQ(Edit.Popup()->objectName(), QStringLiteral("Popup"));
    EXPECT_EQ(Edit.PopupItem(TSrchTrvEdit::piSuchen)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(Edit.PopupItem(TSrchTrvEdit::piWeitersuchen)->shortcut(), QKeySequence(Qt::Key_F3));
    Edit.PopupItem(TSrchTrvEdit::piAnfangDesInhaltes)->trigger();
    EXPECT_FALSE(Edit.PopupItem(TSrchTrvEdit::piTeilDesInhaltes)->isChecked());
    EXPECT_TRUE(Edit.PopupItem(TSrchTrvEdit::piAnfangDesInhaltes)->isChecked());
    EXPECT_TRUE(Edit.PopupItem(TSrchTrvEdit::piVorwaerts)->isChecked());
    EXPECT_TRUE(Edit.PopupItem(TSrchTrvEdit::piAlleEbenen)->isChecked());
    EXPECT_TRUE(Edit.AutoSearch()) << "the module windows' edit searches as the user types";
}



// --- the best hit while typing ---------------------------------------------------

// A catalog and a patient list as the user meets them: groups, collapsed,
// with names that hold the typed text in several ways.
//   Durst
//     Durst ohne Trinkwunsch
//   Qi
//     Qi-Stagnation und Blut-Stase
//     Qi-Stagnation
//     Leber-Qi-Stagnation
//   Saiten
//     Saitenförmiger Puls
//   G
//     Gewichtsabnahme, ungewollt
//   J
//     Jung-Wagner, Renate
//   W
//     Wagner, Hans
//     Wagnerova, Eva
//     Wunsch nach Wärme
void FillRankingTree(QTreeWidget &Tree)
{
    // Adds one collapsed top-level node and then its children in the given order; that order
    // decides ties between equal hits.
    const auto Group = [&Tree](const char *Text, std::initializer_list<const char *> Children) {
        auto *Node = new QTreeWidgetItem(&Tree, {QString::fromUtf8(Text)});
        for (const char *Child : Children)
            new QTreeWidgetItem(Node, {QString::fromUtf8(Child)});
    };
    Group("Durst", {"Durst ohne Trinkwunsch"});
    Group("Qi", {"Qi-Stagnation und Blut-Stase", "Qi-Stagnation", "Leber-Qi-Stagnation"});
    Group("Saiten", {"Saitenförmiger Puls"});
    Group("G", {"Gewichtsabnahme, ungewollt"});
    Group("J", {"Jung-Wagner, Renate"});
    Group("W", {"Wagner, Hans", "Wagnerova, Eva", "Wunsch nach Wärme"});
}

// One ranking case: the typed text, where words may start, and the text of the node that must win.
struct RankingCase {
    const char *Name;
    const char *Typed;
    TSrchTrvEdit::TWordStarts WordStarts;
    const char *Expected;  // "" nothing found
};

void PrintTo(const RankingCase &Case, std::ostream *Out) { *Out << Case.Name; }

// Installs no message dialog handler, so these cases must find their hit without the edit asking
// any question.
class SrchTrvEditRanking : public ::testing::TestWithParam<RankingCase>
{
protected:
    SrchTrvEditRanking()
    {
        FillRankingTree(Tree);
        Edit.SetSearchTreeView(&Tree);
        Edit.SetInputPollMilliseconds(0);
    }
    QTreeWidget Tree;
    TSrchAVLTrvEdit Edit;
};

// Worked example: with wsEveryWord, "wunsch" lies inside "Trinkwunsch" near the top but starts the
// word in "Wunsch nach Wärme", so the lower node wins. With wsTextStart, "wagn" starts a word
// after the hyphen in "Jung-Wagner, Renate", but only the start of the text counts, so "Wagner,
// Hans" wins.
const RankingCase RankingCases[] = {
    // The whole text beats a longer one that begins with it, wherever it stands.
    {"TheWholeTextWinsOverALongerOneBeforeIt", "Qi-Stagnation", TSrchTrvEdit::wsEveryWord, "Qi-Stagnation"},
    {"TheWholeTextIgnoresTheCaseOfAtoZ", "qi-stagnation", TSrchTrvEdit::wsEveryWord, "Qi-Stagnation"},
    // The start of a word beats the inside of a word, even further down.
    {"TheStartOfAWordWinsOverTheInsideOfOne", "wunsch", TSrchTrvEdit::wsEveryWord, "Wunsch nach Wärme"},
    {"AWordAfterAHyphenStarts", "stase", TSrchTrvEdit::wsEveryWord, "Qi-Stagnation und Blut-Stase"},
    {"AmongEqualStartsTheFirstFromTheTop", "stag", TSrchTrvEdit::wsEveryWord, "Qi-Stagnation und Blut-Stase"},
    {"TheInsideOfAWordIsFoundWhenNothingBetterIs", "agnat", TSrchTrvEdit::wsEveryWord, "Qi-Stagnation und Blut-Stase"},
    // Patients: the name begins with the last name; only there does a word start.
    {"PatientsByTheStartOfTheLastName", "Wagner", TSrchTrvEdit::wsTextStart, "Wagner, Hans"},
    {"PatientsLastNameStartBeatsAnInnerOne", "wagn", TSrchTrvEdit::wsTextStart, "Wagner, Hans"},
    {"PatientsFoundByAnInnerPartWhenNoLastNameFits", "Renate", TSrchTrvEdit::wsTextStart, "Jung-Wagner, Renate"},
    // Found nowhere: nothing is selected.
    {"ATextFoundNowhereSelectsNothing", "Saitenfx", TSrchTrvEdit::wsEveryWord, ""},
};

TEST_P(SrchTrvEditRanking, TypingSelectsTheBestFittingNode)
{
    const RankingCase &Case = GetParam();
    Edit.SetWordStarts(Case.WordStarts);
    // Starts with a node selected in another branch. The expected hits show that the ranking
    // weighs the whole tree, and the no-hit case shows that the old selection is cleared.
    Tree.setCurrentItem(NodeNamed(Tree, QStringLiteral("Saitenförmiger Puls")));
    Edit.setText(QString::fromUtf8(Case.Typed));
    const QString Expected = QString::fromUtf8(Case.Expected);
    EXPECT_EQ(Tree.currentItem() ? Tree.currentItem()->text(0) : QString(), Expected);
    EXPECT_EQ(Tree.selectedItems().size(), Expected.isEmpty() ? 0 : 1);
    // NoHit must be true exactly when nothing was found.
    EXPECT_EQ(Edit.NoHit(), Expected.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Fits, SrchTrvEditRanking, ::testing::ValuesIn(RankingCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

class SrchTrvEditShowing : public ::testing::Test
{
protected:
    // Adds "Saite 0" to "Saite 39" under Saiten so there are more rows than the small tree can
    // show. The window is shown, the edit is focused and pending events are processed, so
    // keyClicks reach the edit and row geometry is valid.
    SrchTrvEditShowing()
    {
        FillRankingTree(Tree);
        // Tall enough for a few rows only, so that scrolling shows.
        for (int Index = 0; Index < 40; ++Index)
            new QTreeWidgetItem(NodeNamed(Tree, QStringLiteral("Saiten")), {QStringLiteral("Saite %1").arg(Index)});
        Tree.resize(240, 160);
        Edit.SetSearchTreeView(&Tree);
        Edit.SetInputPollMilliseconds(0);
        Window.resize(260, 220);
        Tree.setParent(&Window);
        Edit.setParent(&Window);
        Edit.move(0, 180);
        Window.show();
        Edit.setFocus();
        QApplication::processEvents();
    }
    QWidget Window;
    QTreeWidget Tree;
    TSrchAVLTrvEdit Edit;
};

TEST_F(SrchTrvEditShowing, KeysTypedOneByOneLeaveOpenOnlyTheWayToTheLastHit)
{
    QTest::keyClicks(&Edit, QStringLiteral("Saite 3"));
    ASSERT_EQ(Tree.currentItem(), NodeNamed(Tree, QStringLiteral("Saite 3")));
    QTest::keyClicks(&Edit, QStringLiteral("9"));
    ASSERT_EQ(Tree.currentItem(), NodeNamed(Tree, QStringLiteral("Saite 39")));
    // "S" found "Qi-Stagnation und Blut-Stase" first; its group was opened
    // for that hit only.
    EXPECT_FALSE(NodeNamed(Tree, QStringLiteral("Qi"))->isExpanded());
    EXPECT_TRUE(NodeNamed(Tree, QStringLiteral("Saiten"))->isExpanded());
    // The backspaces empty the edit so that the next name is typed from scratch.
    for (int Key = 0; Key < 9; ++Key)
        QTest::keyClick(&Edit, Qt::Key_Backspace);
    QTest::keyClicks(&Edit, QStringLiteral("Wagnerova"));
    EXPECT_EQ(Tree.currentItem(), NodeNamed(Tree, QStringLiteral("Wagnerova, Eva")));
    EXPECT_TRUE(NodeNamed(Tree, QStringLiteral("W"))->isExpanded());
    EXPECT_FALSE(NodeNamed(Tree, QStringLiteral("Saiten"))->isExpanded()) << "opened only for an earlier hit";
    EXPECT_FALSE(NodeNamed(Tree, QStringLiteral("J"))->isExpanded()) << "opened only while passing";
}

// The user opens Qi, a hit opens it for "Stag", "x" finds nothing, and five backspaces empty the
// edit before "Hans" is typed. Qi must stay open because the user opened it, not the search.
TEST_F(SrchTrvEditShowing, ABranchTheUserOpenedStaysOpen)
{
    NodeNamed(Tree, QStringLiteral("Qi"))->setExpanded(true);
    QTest::keyClicks(&Edit, QStringLiteral("Stag"));
    QTest::keyClicks(&Edit, QStringLiteral("x"));
    for (int Key = 0; Key < 5; ++Key)
        QTest::keyClick(&Edit, Qt::Key_Backspace);
    QTest::keyClicks(&Edit, QStringLiteral("Hans"));
    EXPECT_EQ(Tree.currentItem(), NodeNamed(Tree, QStringLiteral("Wagner, Hans")));
    EXPECT_TRUE(NodeNamed(Tree, QStringLiteral("Qi"))->isExpanded());
}

// The row's centre may be off the viewport's middle by at most one row height.
TEST_F(SrchTrvEditShowing, TheHitIsScrolledIntoTheMiddle)
{
    QTest::keyClicks(&Edit, QStringLiteral("Saite 20"));
    QTreeWidgetItem *Hit = NodeNamed(Tree, QStringLiteral("Saite 20"));
    ASSERT_EQ(Tree.currentItem(), Hit);
    const QRect Row = Tree.visualItemRect(Hit);
    const int Middle = Tree.viewport()->height() / 2;
    EXPECT_LE(qAbs(Row.center().y() - Middle), Row.height()) << Row.center().y() << " of " << Tree.viewport()->height();
}

// "Saitenfx" matches nothing, so the selection is cleared, the branch opened for the earlier hit
// closes again and the base colour becomes NoHitColor. One backspace gives "Saitenf", which finds
// the node again and restores the edit's own colour.
TEST_F(SrchTrvEditShowing, ATextFoundNowhereTintsTheEditUntilItIsFoundAgain)
{
    const QColor Own = Edit.palette().color(QPalette::Base);
    QTest::keyClicks(&Edit, QStringLiteral("Saitenf"));
    EXPECT_EQ(Tree.currentItem(), NodeNamed(Tree, QStringLiteral("Saitenförmiger Puls")));
    QTest::keyClicks(&Edit, QStringLiteral("x"));
    EXPECT_TRUE(Edit.NoHit());
    EXPECT_EQ(Edit.palette().color(QPalette::Base), TSrchTrvEdit::NoHitColor());
    EXPECT_EQ(Tree.currentItem(), nullptr);
    EXPECT_TRUE(Tree.selectedItems().isEmpty());
    EXPECT_FALSE(NodeNamed(Tree, QStringLiteral("Saiten"))->isExpanded());
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    EXPECT_FALSE(Edit.NoHit());
    EXPECT_EQ(Edit.palette().color(QPalette::Base), Own);
    EXPECT_EQ(Tree.currentItem(), NodeNamed(Tree, QStringLiteral("Saitenförmiger Puls")));
}

// Switching trees brings back the text last typed for that tree, or an empty text for a tree not
// searched yet, and the switch itself selects nothing.
TEST(SrchTrvEditTexts, EachTreeKeepsItsOwnTypedText)
{
    QTreeWidget Symptome;
    QTreeWidget Punkte;
    new QTreeWidgetItem(&Symptome, {QStringLiteral("Kopfschmerz")});
    new QTreeWidgetItem(&Punkte, {QStringLiteral("Di 4")});
    TSrchAVLTrvEdit Edit;
    Edit.SetInputPollMilliseconds(0);
    Edit.SetSearchTreeView(&Symptome);
    Edit.setText(QStringLiteral("Kopf"));
    Edit.SetSearchTreeView(&Punkte);
    EXPECT_EQ(Edit.text(), QString()) << "the point catalog has had no search yet";
    EXPECT_EQ(Punkte.currentItem(), nullptr) << "switching trees is no search";
    EXPECT_FALSE(Edit.NoHit());
    Edit.setText(QStringLiteral("Di"));
    Edit.SetSearchTreeView(&Symptome);
    EXPECT_EQ(Edit.text(), QStringLiteral("Kopf"));
    Edit.SetSearchTreeView(&Punkte);
    EXPECT_EQ(Edit.text(), QStringLiteral("Di"));
}

} // namespace
