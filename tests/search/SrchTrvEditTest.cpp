#include "search/SrchTrvEdit.h"

#include "core/MessageDialog.h"

#include <QAction>
#include <QMenu>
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
    auto *Leber = new QTreeWidgetItem(&Tree, {QStringLiteral("Leber")});
    new QTreeWidgetItem(Leber, {QStringLiteral("Leber-Qi-Stagnation")});
    new QTreeWidgetItem(Leber, {QStringLiteral("Leber-Blut-Mangel")});
    auto *Milz = new QTreeWidgetItem(&Tree, {QStringLiteral("Milz")});
    new QTreeWidgetItem(Milz, {QStringLiteral("Milz-Qi-Mangel")});
    new QTreeWidgetItem(&Tree, {QStringLiteral("Qi-Mangel der Lunge")});
}

QTreeWidgetItem *NodeNamed(QTreeWidget &Tree, const QString &Text)
{
    const QList<QTreeWidgetItem *> Found = Tree.findItems(Text, Qt::MatchExactly | Qt::MatchRecursive);
    return Found.isEmpty() ? nullptr : Found.first();
}

class SrchTrvEditFixture
{
protected:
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
    ~SrchTrvEditFixture() { SetMessageDialogHandler(Previous); }

    QString Selected() const { return Tree.currentItem() ? Tree.currentItem()->text(0) : QString(); }

    QTreeWidget Tree;
    TSrchAVLTrvEdit Edit;
    QStringList Questions;
    int Answer = mrYes;
    TMessageDialogHandler Previous;
};

struct TypingCase {
    const char *Name;
    const char *Typed;
    TSrchTrvEdit::TPopupItem Comparison;
    TSrchTrvEdit::TPopupItem Direction;
    TSrchTrvEdit::TPopupItem Level;
    const char *SelectedBefore;  // "" none
    const char *Expected;        // "" nothing selected
};

void PrintTo(const TypingCase &Case, std::ostream *Out) { *Out << Case.Name; }

class SrchTrvEditTyping : public SrchTrvEditFixture, public ::testing::TestWithParam<TypingCase>
{
};

constexpr auto Teil = TSrchTrvEdit::piTeilDesInhaltes;
constexpr auto Gesamt = TSrchTrvEdit::piGesamterInhalt;
constexpr auto Anfang = TSrchTrvEdit::piAnfangDesInhaltes;
constexpr auto Vor = TSrchTrvEdit::piVorwaerts;
constexpr auto Rueck = TSrchTrvEdit::piRueckwaerts;
constexpr auto Alle = TSrchTrvEdit::piAlleEbenen;
constexpr auto Aktuell = TSrchTrvEdit::piAktuelleEbene;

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
    for (TSrchTrvEdit::TPopupItem Item : {Case.Comparison, Case.Direction, Case.Level})
        Edit.PopupItem(Item)->setChecked(true);
    if (*Case.SelectedBefore)
        Tree.setCurrentItem(NodeNamed(Tree, QString::fromUtf8(Case.SelectedBefore)));
    else
        Tree.setCurrentItem(nullptr);
    Edit.setText(QString::fromUtf8(Case.Typed));
    const QString Expected = QString::fromUtf8(Case.Expected);
    if (Expected.isEmpty()) {
        EXPECT_EQ(Selected(), QString::fromUtf8(Case.SelectedBefore));
    } else {
        EXPECT_EQ(Selected(), Expected);
        EXPECT_TRUE(Tree.currentItem()->isSelected());
        for (QTreeWidgetItem *Up = Tree.currentItem()->parent(); Up; Up = Up->parent())
            EXPECT_TRUE(Up->isExpanded()) << "the found node lies open";
    }
}

INSTANTIATE_TEST_SUITE_P(Comparisons, SrchTrvEditTyping, ::testing::ValuesIn(TypingCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

class SrchTrvEditTest : public SrchTrvEditFixture, public ::testing::Test
{
};

TEST_F(SrchTrvEditTest, TypingMoreCharactersStartsOverFromTheTop)
{
    Edit.setText(QStringLiteral("Le"));
    EXPECT_EQ(Selected(), QStringLiteral("Leber"));
    Edit.setText(QStringLiteral("Lun"));
    EXPECT_EQ(Selected(), QStringLiteral("Qi-Mangel der Lunge"));
    Edit.setText(QStringLiteral("L"));
    EXPECT_EQ(Selected(), QStringLiteral("Leber")) << "from the top again, not from the last match";
}

TEST_F(SrchTrvEditTest, WithoutAutoSearchTypingSelectsNothingButStillTellsTheChange)
{
    Edit.SetAutoSearch(false);
    int Changes = 0;
    QObject::connect(&Edit, &TSrchTrvEdit::Change, [&Changes] { ++Changes; });
    Edit.setText(QStringLiteral("milz"));
    EXPECT_EQ(Tree.currentItem(), nullptr);
    EXPECT_EQ(Changes, 1);
}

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

} // namespace
