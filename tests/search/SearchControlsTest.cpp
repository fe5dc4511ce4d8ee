/*
 * Checks how a search engine limited to chosen controls walks a form with two panels, each holding
 * one line edit with the text "xab". Each test searches the form for "ab" through a child-widget
 * searcher and a line-edit searcher. The fixture declines every wrap-around question, so a search
 * that reaches the end stops instead of starting over. After a search the tests check which edit
 * shows its match, the restriction and container lists, and the engine's stack of searchers.
 */
#include "search/Search.h"

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Just enough control searchers to walk a form of panels and edits.
class ChildWidgetSearch : public TArraySearch
{
public:
    // Only direct children are listed, and the list is taken once when the searcher is built, so
    // widgets added afterwards are not walked.
    ChildWidgetSearch(TCustomSearchEngine *sender, const TSearchItem &item)
        : TArraySearch(sender, item)
        , FWidget(item.As<QWidget>())
        , FChildren(FWidget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    {
    }
    int Count() const override { return int(FChildren.size()); }
    TSearchItem Target() const override { return FWidget; }
    // Bookmark() indexes FChildren with at(), so it must stay within 0..Count()-1.
    TSearchItem CurrentItem() override { return FChildren.at(Bookmark()); }

private:
    QWidget *FWidget;
    QList<QWidget *> FChildren;
};

class LineEditSearch : public TStringSearch
{
public:
    LineEditSearch(TCustomSearchEngine *sender, const TSearchItem &item)
        : TStringSearch(sender, item)
        , FEdit(item.As<QLineEdit>())
    {
    }
    QString SearchText() const override { return FEdit->text(); }
    TSearchItem Target() const override { return FEdit; }
    // Marks the current match as the edit's selection, which the tests read back through
    // selectedText and hasSelectedText.
    void Select() override { FEdit->setSelection(FirstMatch(), LastMatch() - FirstMatch()); }
    // Drops the selection when the engine leaves this edit, so a match left behind no longer
    // counts as shown.
    void Leave() override { FEdit->deselect(); }

private:
    QLineEdit *FEdit;
};

class SearchControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With both classes registered, the form and the panels are walked by child searchers, and
        // the edits, as the tests' selections show, by the line-edit searcher.
        Registry.RegisterSearchClass<QWidget, ChildWidgetSearch>(true);
        Registry.RegisterSearchClass<QLineEdit, LineEditSearch>(true);
        Engine.SetRegistry(&Registry);
        Engine.SetInputPollInterval(0ms);
        Engine.SetSearchPattern(QStringLiteral("ab"));
        for (QLineEdit *edit : {&Edit1, &Edit2})
            edit->setText(QStringLiteral("xab"));
        Edit1.setObjectName(QStringLiteral("Edit1"));
        Edit2.setObjectName(QStringLiteral("Edit2"));
        // Every wrap-around question is answered no; the handler in place before is kept so
        // TearDown can put it back.
        PreviousConfirmation = SetSearchConfirmation([](const QString &) { return false; });
    }

    void TearDown() override { SetSearchConfirmation(PreviousConfirmation); }

    QStringList Entered()
    {
        QStringList entered;
        // Only saFirst on a named widget is recorded, and Form and the panels have no object name,
        // so the list can only hold the edits.
        Engine.SetOnBeforeScroll([&entered](const TSearchItem &sender, TScrollAction action) {
            if (action == saFirst && sender.AsWidget() && !sender.AsWidget()->objectName().isEmpty())
                entered << sender.AsWidget()->objectName();
        });
        Engine.Search(&Form);
        return entered;
    }

    TSearchRegistry Registry;
    TSearchEngine Engine;
    QWidget Form;
    // Members are destroyed in reverse order, so the edits and then the panels leave their parents
    // before Form goes, and no widget is deleted twice.
    QWidget Panel1{&Form};
    QWidget Panel2{&Form};
    QLineEdit Edit1{&Panel1};
    QLineEdit Edit2{&Panel2};
    TSearchConfirmation PreviousConfirmation;
};

TEST_F(SearchControls, WithoutRestrictionTheFirstControlWithAMatchIsShown)
{
    Engine.Search(&Form);
    EXPECT_EQ(Edit1.selectedText(), QStringLiteral("ab"));
    EXPECT_FALSE(Edit2.hasSelectedText());
}

TEST_F(SearchControls, RestrictedSearchShowsMatchesInTheChosenControlsOnly)
{
    Engine.AddSearchControl(&Edit2);
    // A null control is dropped, so the restriction still holds only Edit2.
    Engine.AddSearchControl(nullptr);
    EXPECT_EQ(Engine.SearchControls(), QList<QWidget *>{&Edit2});
    Engine.Search(&Form);
    EXPECT_FALSE(Edit1.hasSelectedText());
    EXPECT_EQ(Edit2.selectedText(), QStringLiteral("ab"));
}

TEST_F(SearchControls, RestrictedSearchEntersOnlyControlsOnTheWayToTheChosenOnes)
{
    Engine.AddSearchControl(&Edit2);
    // Edit1 is not on the way to Edit2, so it is never entered.
    EXPECT_EQ(Entered(), QStringList{QStringLiteral("Edit2")});
}

TEST_F(SearchControls, ControlWithARegisteredContainerIsEnteredDespiteTheRestriction)
{
    Engine.AddSearchControl(&Edit2);
    int pageStandIn = 0;
    // Registering any item as Edit1's container makes the engine enter Edit1 even though Edit1 is
    // outside the restriction.
    Engine.AddSearchContainer(&Edit1, &pageStandIn);
    EXPECT_EQ(Entered(), (QStringList{QStringLiteral("Edit1"), QStringLiteral("Edit2")}));
    EXPECT_FALSE(Edit1.hasSelectedText()) << "its matches are still not shown";
    EXPECT_EQ(Edit2.selectedText(), QStringLiteral("ab"));
}

TEST_F(SearchControls, ClearingTheRestrictionSearchesEverythingAgain)
{
    Engine.AddSearchControl(&Edit2);
    Engine.ClearSearchControls();
    EXPECT_TRUE(Engine.SearchControls().isEmpty());
    Engine.Search(&Form);
    EXPECT_EQ(Edit1.selectedText(), QStringLiteral("ab"));
}

TEST_F(SearchControls, ControlCollectionIsTheControlAndItsParents)
{
    EXPECT_TRUE(TSearchEngine::InControlCollection(&Edit1, &Edit1));
    EXPECT_TRUE(TSearchEngine::InControlCollection(&Edit1, &Panel1));
    EXPECT_TRUE(TSearchEngine::InControlCollection(&Edit1, &Form));
    EXPECT_FALSE(TSearchEngine::InControlCollection(&Edit1, &Panel2));
    // The relation is one-way: a control's collection holds its parents, not its children.
    EXPECT_FALSE(TSearchEngine::InControlCollection(&Form, &Edit1));
}

TEST_F(SearchControls, SearchCollectionComparesDepthsOnTheSearchStack)
{
    Engine.Search(&Form); // stops in Edit1: Form, Panel1, Edit1 on the stack
    EXPECT_TRUE(Engine.InSearchCollection(&Edit1, &Panel1));
    EXPECT_TRUE(Engine.InSearchCollection(&Edit1, &Edit1));
    // Panel1 lies above Edit1 on the stack, so swapping the arguments changes the answer.
    EXPECT_FALSE(Engine.InSearchCollection(&Panel1, &Edit1));
    EXPECT_FALSE(Engine.InSearchCollection(&Edit2, &Form)) << "Edit2 has no searcher on the stack";
}

TEST_F(SearchControls, ContainerOfAControlIsItsRegisteredContainer)
{
    int pageStandIn = 0;
    Engine.AddSearchContainer(&Panel1, &pageStandIn);
    Engine.Search(&Form);
    ASSERT_GE(Engine.SearchStack().size(), 2);
    // Index 1 is the searcher for Panel1; index 0 belongs to Form, which has no container.
    EXPECT_EQ(Engine.SearchStack().at(1)->Container(), TSearchItem(&pageStandIn));
    EXPECT_FALSE(Engine.SearchStack().at(0)->Container());
    Engine.ClearSearchContainer();
    // Reset empties the stack, so the next search builds new searchers that see the cleared
    // container.
    Engine.Reset();
    Engine.Search(&Form);
    EXPECT_FALSE(Engine.SearchStack().at(1)->Container());
}

} // namespace
