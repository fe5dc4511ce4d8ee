// The point research window on the delivered catalogs: the grid it shows,
// the result tree it builds from the database's links, and what its buttons
// hand on.

#include "acupuncture/Punktinformationen.h"
#include "acupuncture/PunktrechercheFenster.h"
#include "core/CatalogNodeData.h"
#include "framework/Bilder.h"
#include "framework/KeloAnzeige.h"
#include "framework/KeloDruckauftraege.h"
#include "framework/KeloItemData.h"
#include "tests/acupuncture/PunktFixture.h"
#include "tests/support/Anzeigegroesse.h"
#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// A chart window stand-in that keeps the last request it was sent.
class ChartRequests : public TDockForm
{
public:
    // Registered as the chart factory in two tests, so the research window's chart button opens
    // this class instead of a real chart.
    explicit ChartRequests(QWidget *Owner) : TDockForm(Owner, QStringLiteral("Akupunkturtafeln")) {}
    // Class-wide because the registry, not the test, creates the instance; tests reset it before
    // they use it, since its value would otherwise carry over from an earlier test.
    static inline std::optional<TAkupunkturtafelData> Last;

protected:
    void DoShowObject(TMessage &Message) override
    {
        // Only chart data messages are kept, and the record is copied, so the request can still be
        // read after the click has returned.
        if (MessageKey(Message.WParam) == MK_AKUPUNKTURTAFELDATA)
            Last = *ParamRecord<TAkupunkturtafelData>(Message.LParam);
    }
};

// Builds on the point fixture with a research window that has no owner and is freed before the
// catalogs and data module it reads.
class PointResearch : public KeloTest::PunktFixture
{
protected:
    // Every test starts with a new, empty research window.
    PointResearch() { Window = std::make_unique<TfmPunktrecherche>(nullptr); }
    ~PointResearch() override { Window.reset(); }

    // The TCM terms that have the most linked points, most first.
    QList<int> TermsWithPoints(int Count)
    {
        // Orders by link count, then by ID, so ties resolve the same way on every run.
        // TermsWithPoints(2), for example, returns the two most-linked terms.
        return Ints(QStringLiteral("SELECT TCMBegriffsID FROM AkupunkturpunktTCMBegriffe GROUP BY TCMBegriffsID "
                                   "ORDER BY COUNT(*) DESC, TCMBegriffsID LIMIT :N"),
                    {Count});
    }
    void OpenFor(int TermID)
    {
        // The row text comes from the TCM catalog, so the grid shows the catalog's wording
        // (checked at 539).
        TTCMBegriffData Data{TermID, Katalog.GetKatalog(TCatalogState::csTCMDiagnosen).Text(TermID)};
        SendMessage(Window.get(), WM_DATAMESSAGE, MakeWParam(MK_TCMBEGRIFFDATA, MA_SHOW), RecordParam(&Data));
    }
    // Every test switches to the result tab before reading the tree.
    void ShowResult() { Window->tabsPunktrecherche()->setCurrentIndex(TfmPunktrecherche::TabErgebnis); }

    // Score per point ID as the tree shows it (the score node above each point).
    std::map<int, int> TreeScores()
    {
        // Maps each point ID to the score printed on the top-level node above it. A point reached
        // by two of the terms in a union, for example, sits under the node for score 2 and maps to
        // 2.
        std::map<int, int> Result;
        for (QTreeWidgetItemIterator It(Window->trvAkupunkturpunkte()); *It; ++It) {
            const TCatalogNodeData *Record = CatalogRecord(*It);
            // Score and meridian nodes carry no catalog record; only point nodes do.
            if (!Record)
                continue;
            const QTreeWidgetItem *Top = *It;
            while (Top->parent())
                Top = Top->parent();
            // A point listed twice would silently overwrite its entry, so duplicates are reported
            // here.
            EXPECT_EQ(Result.count(Record->ID), 0u) << "point listed twice: " << Record->ID;
            Result[Record->ID] = ScoreOfText(Top->text(0));
        }
        return Result;
    }

    std::unique_ptr<TfmPunktrecherche> Window;
};

TEST_F(PointResearch, OpensWithTheTermRequiredInTheFirstColumn)
{
    // value(0) yields 0 when no term has links.
    const int Term = TermsWithPoints(1).value(0);
    OpenFor(Term);
    const QTableWidget *Grid = Window->sgVerknuepfung();
    // One heading row and one term row; a term column and two condition columns.
    ASSERT_EQ(Grid->rowCount(), 2);
    ASSERT_EQ(Grid->columnCount(), 3);
    EXPECT_EQ(Grid->item(0, 0)->text(), QStringLiteral("TCM-Auswahl"));
    EXPECT_EQ(Grid->item(1, 0)->text(), Katalog.GetKatalog(TCatalogState::csTCMDiagnosen).Text(Term));
    // The first condition column requires the opening term ("1"), and the second leaves it out
    // ("0").
    EXPECT_EQ(Grid->item(1, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(Grid->item(1, 2)->text(), QStringLiteral("0"));
    // The window's context is the opening term's text.
    EXPECT_EQ(Window->Context(), Grid->item(1, 0)->text());
    EXPECT_TRUE(Window->tbtnVereinigungsmenge()->isEnabled());
    EXPECT_TRUE(Window->tbtnSchnittmenge()->isEnabled());
    // The grid uses the window's base colour.
    EXPECT_EQ(Grid->palette().color(QPalette::Base), Window->palette().color(QPalette::Base));
}

TEST_F(PointResearch, RefusesUnknownAndRepeatedTerms)
{
    const int Term = TermsWithPoints(1).value(0);
    OpenFor(Term);
    // AddToHeaderCol refuses, in turn, a term that is already a row, an unknown ID and 0, so the
    // row count stays at 1.
    EXPECT_FALSE(Window->AddToHeaderCol(Term));
    EXPECT_FALSE(Window->AddToHeaderCol(999999));
    EXPECT_FALSE(Window->AddToHeaderCol(0));
    EXPECT_EQ(Window->Verknuepfung().TermCount(), 1);
    // Init leaves only the heading row and disables both set buttons.
    Window->Init();
    EXPECT_EQ(Window->sgVerknuepfung()->rowCount(), 1);
    EXPECT_FALSE(Window->tbtnVereinigungsmenge()->isEnabled());
    EXPECT_FALSE(Window->tbtnSchnittmenge()->isEnabled());
}

// --- Results on the delivered links -----------------------------------------------

struct ResultCase
{
    const char *Name;
    int Terms;     // Terms of TermsWithPoints, from the one at Skip
    char Command;  // 'V' union, 'S' intersection, '1' first column requires the first term, '2' "not" row
    int Skip = 0;  // the two terms with the most points are linked to the same points
};

void PrintTo(const ResultCase &Case, std::ostream *Out) { *Out << Case.Name; }

class ResearchResults : public PointResearch, public ::testing::WithParamInterface<ResultCase>
{
};

TEST_P(ResearchResults, ScoreTheLinkedPointsAsTheDatabaseHasThem)
{
    const ResultCase &Case = GetParam();
    // Takes the Skip + Terms most-linked terms and drops the first Skip of them. For "first but
    // not second", that gives terms 3 and 4 of the ranking.
    const QList<int> Terms = TermsWithPoints(Case.Skip + Case.Terms).mid(Case.Skip);
    ASSERT_EQ(Terms.size(), Case.Terms);
    OpenFor(Terms[0]);
    for (int i = 1; i < Terms.size(); ++i)
        ASSERT_TRUE(Window->AddToHeaderCol(Terms[i]));
    std::vector<std::set<int>> Sets;
    for (int Term : Terms)
        Sets.push_back(PunkteDesBegriffs(Term));

    // The scores worked out here from the sets, independently of the window.
    std::map<int, int> Expected;
    // Union: a point scores once for each set that contains it, so a point in two of four sets
    // scores 2.
    if (Case.Command == 'V') {
        Window->tbtnVereinigungsmengeClick();
        for (const auto &Set : Sets)
            for (int ID : Set)
                ++Expected[ID];
    } else if (Case.Command == 'S') {
        // Intersection: only points found in every set are kept, each scoring the number of sets.
        Window->tbtnSchnittmengeClick();
        for (int ID : Sets[0])
            if (std::all_of(Sets.begin(), Sets.end(), [ID](const std::set<int> &S) { return S.count(ID) > 0; }))
                Expected[ID] = int(Sets.size());
    } else if (Case.Command == '2') {
        // Column 1: the first term "1", the second "2".
        Window->sgVerknuepfungClick(1, 2);
        // Two clicks on the same cell make the second term a "not" condition. A point linked to
        // the first term and not to the second meets both conditions of column 1, so it scores 2.
        Window->sgVerknuepfungClick(1, 2);
        for (int ID : Sets[0])
            if (!Sets[1].count(ID))
                Expected[ID] = 2;
    } else {
        // Only the first column, requiring the first term, is in effect, so each of its points
        // scores 1.
        for (int ID : Sets[0])
            Expected[ID] = 1;
    }
    ShowResult();
    EXPECT_EQ(TreeScores(), Expected);
    EXPECT_EQ(Window->laRecordCount()->text(), QString::number(Expected.size()));
    // Guards against a vacuous pass, where empty expectations and an empty tree would match.
    EXPECT_FALSE(Expected.empty());
}

INSTANTIATE_TEST_SUITE_P(Delivered, ResearchResults,
                         ::testing::Values(ResultCase{"one term", 1, '1'}, ResultCase{"union of two", 2, 'V'},
                                           ResultCase{"union of four", 4, 'V'},
                                           ResultCase{"intersection of two", 2, 'S'},
                                           ResultCase{"first but not second", 2, '2', 2}),
                         KeloTest::PrintedName());

TEST_F(PointResearch, NotRowAloneFindsEveryOtherCatalogPoint)
{
    const int Term = TermsWithPoints(1).value(0);
    OpenFor(Term);
    // A lone "not" row turns the result into every point the term does not reach.
    Window->sgVerknuepfungClick(1, 1);  // "1" → "2"
    ShowResult();
    const std::set<int> Linked = PunkteDesBegriffs(Term);
    // Expected results come from the point table, so only rows that exist there can be results.
    const QList<int> Catalog = Ints(QStringLiteral("SELECT PunktID FROM Akupunkturpunkte"));
    std::map<int, int> Expected;
    for (int ID : Catalog)
        if (!Linked.count(ID))
            Expected[ID] = 1;
    // Every catalog point, meridians included, that the term is not linked to;
    // the IDs without a point are no results.
    EXPECT_EQ(TreeScores(), Expected);
}

TEST_F(PointResearch, TreeIsGroupedByScoreAndMeridianInOrder)
{
    // A union of three terms gives points with different scores, hence more than one score node.
    const QList<int> Terms = TermsWithPoints(3);
    OpenFor(Terms[0]);
    Window->AddToHeaderCol(Terms[1]);
    Window->AddToHeaderCol(Terms[2]);
    Window->tbtnVereinigungsmengeClick();
    ShowResult();
    const TAkupunkturTree *Tree = Window->trvAkupunkturpunkte();
    ASSERT_GT(Tree->topLevelItemCount(), 1);
    TCatalog &Punkte = Katalog.GetKatalog(TCatalogState::csAkupunkturpunkte);
    // Requires each sibling to sort strictly before the next under CompareResultTexts, so no two
    // siblings compare equal.
    auto CheckOrder = [](const QList<const QTreeWidgetItem *> &Siblings) {
        for (int i = 1; i < Siblings.size(); ++i)
            EXPECT_LT(CompareResultTexts(Siblings[i - 1]->text(0), Siblings[i]->text(0)), 0)
                << Siblings[i - 1]->text(0).toStdString() << " / " << Siblings[i]->text(0).toStdString();
    };
    QList<const QTreeWidgetItem *> Top;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *Score = Tree->topLevelItem(i);
        Top << Score;
        // Top-level nodes are score nodes: they carry a positive score and no record.
        EXPECT_GT(ScoreOfText(Score->text(0)), 0);
        EXPECT_EQ(CatalogRecord(Score), nullptr);
        EXPECT_EQ(NodeImageIndex(Score), 8);
        QList<const QTreeWidgetItem *> Meridians;
        for (int m = 0; m < Score->childCount(); ++m) {
            const QTreeWidgetItem *Meridian = Score->child(m);
            Meridians << Meridian;
            EXPECT_EQ(NodeImageIndex(Meridian), 9);
            QList<const QTreeWidgetItem *> Points;
            for (int p = 0; p < Meridian->childCount(); ++p) {
                const QTreeWidgetItem *Point = Meridian->child(p);
                Points << Point;
                const TCatalogNodeData *Record = CatalogRecord(Point);
                ASSERT_NE(Record, nullptr);
                // The point hangs under its own meridian, with the catalog's text and record.
                EXPECT_EQ(Punkte.Text(Record->ParentID), Meridian->text(0));
                // The tree node holds the catalog's own record, the very pointer the catalog node
                // holds.
                EXPECT_EQ(CatalogRecord(Punkte.CatalogNode(Record->ID)), Record);
                EXPECT_EQ(Point->childCount(), 0);
            }
            CheckOrder(Points);
        }
        CheckOrder(Meridians);
    }
    CheckOrder(Top);
    int Highest = 0;
    for (const auto &[ID, Score] : TreeScores())
        Highest = std::max(Highest, Score);
    // The first top-level node shows the highest score found anywhere in the tree.
    EXPECT_EQ(Tree->topLevelItem(0)->text(0), ScoreText(Highest));

    // The first leaf is chosen and shown in the docked point information.
    const QTreeWidgetItem *First = Tree->topLevelItem(0)->child(0)->child(0);
    // After the result is built, the first point under the first meridian of the first score is
    // current.
    EXPECT_EQ(Tree->currentItem(), First);
    EXPECT_EQ(Window->laHint()->text(), First->text(0));
    EXPECT_EQ(Window->PunktID(), CatalogRecord(First)->ID);
    EXPECT_EQ(Window->Punktinformationen()->PunktID(), CatalogRecord(First)->ID);
    EXPECT_FALSE(Window->Punktinformationen()->Name()->toPlainText().isEmpty());
    // The embedded point information is a child widget, not a window of its own.
    EXPECT_FALSE(Window->Punktinformationen()->isWindow()) << "the point information is docked";
}

TEST_F(PointResearch, ChoosingAPointShowsItsInformation)
{
    OpenFor(TermsWithPoints(1).value(0));
    ShowResult();
    TAkupunkturTree *Tree = Window->trvAkupunkturpunkte();
    QTreeWidgetItem *Last = nullptr;
    // Keeps the last node that has a record, which is the last point in tree order.
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        if (CatalogRecord(*It))
            Last = *It;
    ASSERT_NE(Last, nullptr);
    // Making a point current updates the embedded information, its context and the hint label.
    Tree->setCurrentItem(Last);
    EXPECT_EQ(Window->Punktinformationen()->PunktID(), CatalogRecord(Last)->ID);
    EXPECT_EQ(Window->Punktinformationen()->Context(), Last->text(0));
    EXPECT_EQ(Window->laHint()->text(), Last->text(0));
}

TEST_F(PointResearch, EmptyResultDisablesChartsAndPrint)
{
    // A printing callback that does nothing, so the enabled print button does nothing outside the
    // test.
    Druckauftraege().Recherche = [](const TRechercheGitter &, const std::vector<TRechercheKnoten> &) {};
    const QList<int> Terms = TermsWithPoints(1);
    // A term that shares no point with the first one.
    const int Fremd = Ints(QStringLiteral("SELECT TCMBegriffsID FROM AkupunkturpunktTCMBegriffe "
                                          "WHERE TCMBegriffsID NOT IN (SELECT TCMBegriffsID FROM AkupunkturpunktTCMBegriffe "
                                          "WHERE PunktID IN (SELECT PunktID FROM AkupunkturpunktTCMBegriffe WHERE TCMBegriffsID=:T)) "
                                          "LIMIT 1"),
                              {Terms[0]})
                          .value(0);
    // Fails when no term shares no point with the first; the empty intersection depends on such a
    // term.
    ASSERT_GT(Fremd, 0);
    OpenFor(Terms[0]);
    ShowResult();
    EXPECT_TRUE(Window->tbtnDrucken()->isEnabled());
    Window->tabsPunktrecherche()->setCurrentIndex(TfmPunktrecherche::TabVerknuepfung);
    ASSERT_TRUE(Window->AddToHeaderCol(Fremd));
    Window->tbtnSchnittmengeClick();
    ShowResult();
    // An empty result shows a count of 0 and no nodes, disables the chart and print buttons, and
    // clears the hint and current point.
    EXPECT_EQ(Window->laRecordCount()->text(), QStringLiteral("0"));
    EXPECT_EQ(Window->trvAkupunkturpunkte()->topLevelItemCount(), 0);
    EXPECT_FALSE(Window->tbtnAkupunkturpunkttafeln()->isEnabled());
    EXPECT_FALSE(Window->tbtnDrucken()->isEnabled());
    EXPECT_TRUE(Window->laHint()->text().isEmpty());
    EXPECT_EQ(Window->PunktID(), 0);
    // Clears the callback, so later tests start without it.
    Druckauftraege().Recherche = nullptr;
}

TEST_F(PointResearch, PrintGetsTheGridAndTheTreeInOrder)
{
    TRechercheGitter Gedruckt;
    std::vector<TRechercheKnoten> Knoten;
    int Aufrufe = 0;
    // Captures locals by reference, so the callback must be cleared before this test returns.
    Druckauftraege().Recherche = [&](const TRechercheGitter &G, const std::vector<TRechercheKnoten> &K) {
        Gedruckt = G;
        Knoten = K;
        ++Aufrufe;
    };
    const QList<int> Terms = TermsWithPoints(2);
    OpenFor(Terms[0]);
    Window->AddToHeaderCol(Terms[1]);
    Window->tbtnVereinigungsmengeClick();
    ShowResult();
    ASSERT_TRUE(Window->tbtnDrucken()->isEnabled());
    Window->tbtnDrucken()->click();
    // Cleared before the assertions: an ASSERT that fails returns early and would otherwise leave
    // the callback referring to destroyed locals.
    Druckauftraege().Recherche = nullptr;
    ASSERT_EQ(Aufrufe, 1);
    EXPECT_TRUE(Window->tbtnDrucken()->isEnabled()) << "enabled again after printing";
    // Three rows (heading and two terms) and four columns after the union. Cell takes the column
    // first, then the row.
    ASSERT_EQ(Gedruckt.RowCount(), 3);
    ASSERT_EQ(Gedruckt.ColumnCount(), 4);
    EXPECT_EQ(Gedruckt.Cell(0, 0), QStringLiteral("TCM-Auswahl"));
    EXPECT_EQ(Gedruckt.Cell(1, 1), QStringLiteral("1"));
    EXPECT_EQ(Gedruckt.Cell(2, 1), QStringLiteral("0"));
    EXPECT_EQ(Gedruckt.Cell(2, 2), QStringLiteral("1"));
    EXPECT_EQ(Gedruckt.Cell(3, 2), QStringLiteral("0"));
    ASSERT_FALSE(Knoten.empty());
    EXPECT_EQ(Knoten[0].Text, Window->trvAkupunkturpunkte()->topLevelItem(0)->text(0));
    // The first node printed is a score node: level 0 with no point ID.
    EXPECT_EQ(Knoten[0].Level, 0);
    EXPECT_EQ(Knoten[0].PunktID, 0);
    int Punkte = 0;
    for (const TRechercheKnoten &K : Knoten)
        if (K.PunktID > 0) {
            ++Punkte;
            // Every point node is printed at level 2, below its score and its meridian.
            EXPECT_EQ(K.Level, 2) << K.Text.toStdString();
        }
    EXPECT_EQ(QString::number(Punkte), Window->laRecordCount()->text());
}

TEST_F(PointResearch, ChartButtonSendsEveryResultPoint)
{
    // The research window's chart button now opens ChartRequests instead of a real chart.
    RegisterCatalogWindow(MK_AKUPUNKTURTAFELDATA, [](QWidget *Owner) -> QWidget * { return new ChartRequests(Owner); });
    // Resets the static slot, which may still hold a request from an earlier test.
    ChartRequests::Last.reset();
    OpenFor(TermsWithPoints(1).value(0));
    ShowResult();
    ASSERT_TRUE(Window->tbtnAkupunkturpunkttafeln()->isEnabled());
    Window->tbtnAkupunkturpunkttafeln()->click();
    RegisterCatalogWindow(MK_AKUPUNKTURTAFELDATA, nullptr);
    ASSERT_TRUE(ChartRequests::Last.has_value());
    EXPECT_EQ(ChartRequests::Last->Tafel, TAkupunkturtafelTyp::atAuswahlPunkte);
    // The request carries no single point ID, only the list of selected points.
    EXPECT_EQ(ChartRequests::Last->ID, 0);
    EXPECT_EQ(ChartRequests::Last->Context, QStringLiteral("Verknüpfte Punkte"));
    const std::map<int, int> Scores = TreeScores();
    QList<int> Expected;
    for (const auto &[ID, Score] : Scores)
        Expected << ID;
    QList<int> Sent = ChartRequests::Last->Auswahl;
    // Sorted, because the request's order is not checked; the map keys in Expected are already in
    // ascending order.
    std::sort(Sent.begin(), Sent.end());
    EXPECT_EQ(Sent, Expected);
    Window.reset();
}

TEST_F(PointResearch, GridPopupOffersTheTermUnderTheMouseOnly)
{
    RegisterCatalogWindow(MK_AKUPUNKTURTAFELDATA, [](QWidget *Owner) -> QWidget * { return new ChartRequests(Owner); });
    OpenFor(TermsWithPoints(1).value(0));
    const QList<QAction *> Items = Window->popmnuInformationen()->actions();
    // The grid's popup menu has two items.
    ASSERT_EQ(Items.size(), 2);
    Window->sgVerknuepfungPopup(0, 1, false);
    EXPECT_TRUE(Items[0]->isEnabled());
    Window->sgVerknuepfungPopup(1, 1, false);
    // Among the three cells tried, only 0, 1 enables the first item; at 0, 0 both items are
    // disabled.
    EXPECT_FALSE(Items[0]->isEnabled());
    Window->sgVerknuepfungPopup(0, 0, false);
    EXPECT_FALSE(Items[0]->isEnabled());
    EXPECT_FALSE(Items[1]->isEnabled());
    RegisterCatalogWindow(MK_AKUPUNKTURTAFELDATA, nullptr);
}

TEST_F(PointResearch, TCMTreesOpenItThroughTheRegistry)
{
    TfmPunktrecherche::Register();
    QWidget Owner;
    const int Term = TermsWithPoints(1).value(0);
    TTCMBegriffData Data{Term, QStringLiteral("Begriff")};
    // Opened by the data key alone, which the registration made at 827 maps to the research
    // window.
    QPointer<QWidget> Opened = OpenCatalogWindow(&Owner, MK_TCMBEGRIFFDATA, RecordParam(&Data));
    RegisterCatalogWindow(MK_TCMBEGRIFFDATA, nullptr);
    auto *Research = qobject_cast<TfmPunktrecherche *>(Opened.data());
    ASSERT_NE(Research, nullptr);
    // The title is built from the context sent in the request.
    EXPECT_EQ(Research->windowTitle(), QStringLiteral("Punktrecherche: Begriff"));
    EXPECT_EQ(Research->Verknuepfung().TermCount(), 1);
    delete Opened.data();
}

TEST_F(PointResearch, AskedAgainTheOneResearchWindowComesToTheFrontWithItsTermsAndTheNewOne)
{
    TfmPunktrecherche::Register();
    QWidget Owner;
    // The owner is shown so that the research window can be visible and be counted at 855.
    Owner.show();
    const QList<int> Terms = TermsWithPoints(2);
    ASSERT_EQ(Terms.size(), 2);
    TTCMBegriffData First{Terms[0], QStringLiteral("Erster")};
    TTCMBegriffData Second{Terms[1], QStringLiteral("Zweiter")};
    QPointer<QWidget> Opened = OpenCatalogWindow(&Owner, MK_TCMBEGRIFFDATA, RecordParam(&First));
    QPointer<QWidget> Again = OpenCatalogWindow(&Owner, MK_TCMBEGRIFFDATA, RecordParam(&Second));
    RegisterCatalogWindow(MK_TCMBEGRIFFDATA, nullptr);
    ASSERT_NE(Opened, nullptr);
    // The second request goes to the same window instead of opening a new one.
    EXPECT_EQ(Again, Opened) << "one research window";
    int Windows = 0;
    for (QWidget *Top : QApplication::topLevelWidgets())
        Windows += qobject_cast<TfmPunktrecherche *>(Top) && Top->isVisible();
    EXPECT_EQ(Windows, 1);
    auto *Research = qobject_cast<TfmPunktrecherche *>(Opened.data());
    EXPECT_EQ(Research->Verknuepfung().TermCount(), 2) << "the first term kept, the second added";
    // The title keeps the first request's context.
    EXPECT_EQ(Research->windowTitle(), QStringLiteral("Punktrecherche: Erster"));
    delete Opened.data();
}

TEST_F(PointResearch, DropsTakeNewTermsFromTCMTrees)
{
    const QList<int> Terms = TermsWithPoints(2);
    OpenFor(Terms[0]);
    TTCMTree Tree;
    TCatalog &Tcm = Katalog.GetKatalog(TCatalogState::csTCMDiagnosen);
    TTreeIndex Idx(&Tree);
    for (int Term : Terms) {
        // Copies each term's path from the TCM catalog into the test's tree.
        QTreeWidgetItem *Copy = Tcm.AddNodePath(Idx, Tcm.CatalogNode(Term));
        ASSERT_NE(Copy, nullptr);
    }
    Tree.setCurrentItem(Idx.GetTreeNode(Terms[0]));
    // A term that is already a row cannot be dropped again.
    EXPECT_FALSE(Window->sgVerknuepfungDragOver(&Tree)) << "already a row";
    Tree.setCurrentItem(Idx.GetTreeNode(Terms[1]));
    ASSERT_TRUE(Window->sgVerknuepfungDragOver(&Tree));
    Window->sgVerknuepfungDragDrop(&Tree);
    EXPECT_EQ(Window->Verknuepfung().TermCount(), 2);
    // The dropped term becomes row 2, right below the opening term's row.
    EXPECT_EQ(Window->Verknuepfung().TermID(2), Terms[1]);
    EXPECT_FALSE(Window->sgVerknuepfungDragOver(&Tree)) << "now a row too";
    // Clears the index first, then the tree nodes it points to.
    Idx.Clear();
    Tree.ClearTree();
}

TEST_F(PointResearch, RelayoutSizesGridAndTreeFromTheDesign)
{
    OpenFor(TermsWithPoints(1).value(0));
    const QTableWidget *Grid = Window->sgVerknuepfung();
    // Row 1 is the first term row.
    const int Rows = Grid->rowHeight(1);
    EXPECT_GT(Rows, 0);
    EXPECT_EQ(Grid->columnWidth(1), Grid->columnWidth(2));
    // The terms column is wider than the term text it shows.
    EXPECT_GT(Grid->columnWidth(0), Grid->fontMetrics().horizontalAdvance(Grid->item(1, 0)->text()));
    EXPECT_EQ(Window->FixedFont().pixelSize(), 14);
    EXPECT_GE(Window->trvAkupunkturpunkte()->minimumWidth(), 130);
}

// The heading cell of the terms column shows its text and, right-aligned,
// the search picture: the column is wide enough for both at each display
// size, whether the window was opened at that size or followed a switch.
struct TGroessenFall
{
    TDimension Dimension;
    // When true, the window opens at dn16x16 and switches to Dimension afterwards; when false, it
    // opens at Dimension directly.
    bool Umgeschaltet;
    const char *Name;
};

void PrintTo(const TGroessenFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class PointResearchSize : public PointResearch, public ::testing::WithParamInterface<TGroessenFall>
{
protected:
    // Replaces the window made by the base constructor, so the new one is built at the chosen
    // starting size.
    PointResearchSize()
    {
        Anzeige.Waehle(GetParam().Umgeschaltet ? dn16x16 : GetParam().Dimension);
        Window = std::make_unique<TfmPunktrecherche>(nullptr);
    }
    ~PointResearchSize() override
    {
        // Frees the window before the display size is restored and the pictures are dropped.
        Window.reset();
        Anzeige.Zurueck();
        Anzeige.Bilder.reset();
    }
    KeloTest::Anzeigegroesse Anzeige;
    // Declared after Anzeige, so it refers to an already built member.
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
};

TEST_P(PointResearchSize, TheHeadingTextAndItsPictureFitTheTermsColumn)
{
    OpenFor(TermsWithPoints(1).value(0));
    Window->show();
    if (GetParam().Umgeschaltet) {
        Bilder->SetDimension(GetParam().Dimension);
        KeloAnzeige::Anwenden(*Bilder);
        // A switch needs three steps: the new size on the pictures, applying it, and notifying the
        // open window.
        SendMessage(Window.get(), WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
    }
    // Handles the events queued by showing and switching, so layout is done before measuring.
    QCoreApplication::processEvents();
    const QTableWidget *Grid = Window->sgVerknuepfung();
    const QString Kopf = Grid->item(0, 0)->text();
    ASSERT_FALSE(Kopf.isEmpty());
    // As the cell is drawn: 2 pixels, the text, a pixel's gap, the picture, 1 pixel.
    const int Noetig = 2 + Grid->fontMetrics().horizontalAdvance(Kopf) + 1 + Bilder->ActionImages().Width() + 1;
    EXPECT_GE(Grid->columnWidth(0), Noetig) << Grid->font().pointSize() << " pt";
}

// The "TCM-Katalog" button shows its picture at the icon size of the display
// size, like the other tool buttons, also in a window opened at "Klein"
// before the switch.
TEST_P(PointResearchSize, TheCatalogButtonShowsItsPictureAtTheDisplaySize)
{
    Window->show();
    if (GetParam().Umgeschaltet) {
        Bilder->SetDimension(GetParam().Dimension);
        KeloAnzeige::Anwenden(*Bilder);
        SendMessage(Window.get(), WM_DATAMESSAGE, MakeWParam(MK_NONE, MA_NOTIFY), NC_DISPLAYCHANGED);
    }
    QCoreApplication::processEvents();
    auto *Knopf = Window->findChild<QToolButton *>(QStringLiteral("tbtnLKTCMKatalog"));
    ASSERT_NE(Knopf, nullptr);
    // The button sits directly on a toolbar, whose icon size is compared at 964.
    auto *Leiste = qobject_cast<QToolBar *>(Knopf->parentWidget());
    ASSERT_NE(Leiste, nullptr);
    const QSize Soll = Bilder->ApplicationImages().IconSize();
    EXPECT_EQ(Leiste->iconSize(), Soll);
    EXPECT_EQ(Knopf->icon().actualSize(Leiste->iconSize()), Soll);
    // The disabled-state picture must come at the same size as the enabled one.
    EXPECT_EQ(Knopf->icon().pixmap(Leiste->iconSize(), QIcon::Disabled).size(), Soll);
}

// Three cases open at each size directly; two open at Klein and then switch.
INSTANTIATE_TEST_SUITE_P(
    DisplaySizes, PointResearchSize,
    ::testing::Values(TGroessenFall{dn16x16, false, "Klein"}, TGroessenFall{dn24x24, false, "Mittel"},
                      TGroessenFall{dn32x32, false, "Gross"}, TGroessenFall{dn24x24, true, "Klein then Mittel"},
                      TGroessenFall{dn32x32, true, "Klein then Gross"}),
    KeloTest::PrintedName());

} // namespace
