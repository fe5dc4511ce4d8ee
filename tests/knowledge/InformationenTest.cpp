/*
 * Tests of the TCM information window, the outline window and the information window's size, run
 * on the Wissen fixture's database with its helpers TermID, Show, Note and Number. Notes are
 * written when another term is shown, when the window closes or on StoreNote, and only after the
 * memo changed. The point combination is written as the tree shows it, and the root and branch
 * lists walk a history. The outline tests check which query and tree each relation type chooses
 * and what the window lists. The size tests open the window at each component size.
 */
#include "WissenFixture.h"

#include "core/MessageDialog.h"
#include "framework/Bilder.h"
#include "framework/KeloForms.h"
#include "framework/KeloToolWindows.h"
#include "framework/KeloItemData.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/Gliederung.h"
#include "tests/support/Anzeigegroesse.h"
#include "tests/support/CaseNames.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <ostream>

namespace {


// --- the practitioner's note ------------------------------------------------------------------

TEST_F(Wissen, TheNoteIsStoredWhenTheWindowClosesAndWhenAnotherTermIsShown)
{
    const int Leber = TermID(QStringLiteral("Leber-Qi-Stagnation"));
    const int Milz = TermID(QStringLiteral("Milz-Qi-Mangel"));
    ASSERT_GT(Leber, 0);
    ASSERT_GT(Milz, 0);
    // Quotes, double dashes and statement-like text must be stored and read back unchanged, and
    // Patienten must still be countable afterwards.
    const QString Text = QStringLiteral("Bei Stress schlimmer; 'Zitat' \"und\" -- ; DROP TABLE Patienten");
    {
        // Allocated on the heap because closing the window deletes it.
        auto *Window = new TfmTCMInformationen;
        Show(*Window, Leber, QStringLiteral("Leber-Qi-Stagnation"));
        ASSERT_TRUE(Window->memNotiz->isEnabled());
        Window->memNotiz->setPlainText(Text);
        // Another term: the first note is written before the memo shows the next.
        Show(*Window, Milz, QStringLiteral("Milz-Qi-Mangel"));
        EXPECT_EQ(Note(Leber).toString(), Text);
        EXPECT_TRUE(Window->memNotiz->toPlainText().isEmpty());
        Window->memNotiz->setPlainText(QStringLiteral("Milz stärken"));
        Window->close(); // frees itself
        // Runs the deferred delete, so the close and the note it writes happen before Milz's note
        // is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(Note(Milz).toString(), QStringLiteral("Milz stärken"));
    EXPECT_EQ(Number(Daten.ADOCKeloDaten(), QStringLiteral("SELECT count(*) FROM Patienten")) >= 0, true);

    // Shown again, the stored note is back; blanks only remove it.
    TfmTCMInformationen Again;
    Show(Again, Leber, QStringLiteral("Leber-Qi-Stagnation"));
    EXPECT_EQ(Again.memNotiz->toPlainText(), Text);
    // Only whitespace: storing must remove the note and leave the column null.
    Again.memNotiz->setPlainText(QStringLiteral("   \n "));
    EXPECT_TRUE(Again.StoreNote());
    EXPECT_TRUE(Note(Leber).isNull());
}

TEST_F(Wissen, ANoteIsNotWrittenWhenNothingWasTyped)
{
    const int Leber = TermID(QStringLiteral("Leber-Qi-Stagnation"));
    TfmTCMInformationen Window;
    Show(Window, Leber, QStringLiteral("Leber-Qi-Stagnation"));
    // Changed behind the window's back: showing and closing must not overwrite it.
    TADOQuery Update(&Daten.ADOCKeloDaten());
    // Written straight into the database while the window shows the term.
    Update.SetSQL(QStringLiteral("UPDATE TCMBegriffsgliederung SET Notiz='anderswo' WHERE TCMBegriffsgliederungsID=:ID"));
    Update.ParamByName("ID").SetValue(Leber);
    Update.ExecSQL();
    // StoreNote succeeds without writing, since the memo was not edited, so the value from outside
    // stays.
    EXPECT_TRUE(Window.StoreNote());
    EXPECT_EQ(Note(Leber).toString(), QStringLiteral("anderswo"));
}

TEST_F(Wissen, ThePointCombinationIsStoredAsTheTreeShowsIt)
{
    const int Leber = TermID(QStringLiteral("Leber-Qi-Stagnation"));
    TfmTCMInformationen Window;
    Show(Window, Leber, QStringLiteral("Leber-Qi-Stagnation"));
    // Counts the point rows for the term before and after storing.
    const QString Count = QStringLiteral("SELECT count(*) FROM TCMBegriffsbehandlungspunkte WHERE TCMBegriffsID=:ID");
    const int Stored = Number(Daten.ADOCKeloDaten(), Count, QStringLiteral("ID"), Leber);
    ASSERT_GT(Stored, 0) << "the delivered data proposes points for the term";
    int Nodes = 0;
    for (QTreeWidgetItemIterator It(Window.trvPunktkombination); *It; ++It)
        ++Nodes;
    // Group nodes are rows of their own when the combination is written.
    EXPECT_TRUE(Window.StorePunktkombination());
    // After storing, the rows must equal the nodes in the tree, groups included, which is at least
    // the number of rows delivered.
    EXPECT_EQ(Number(Daten.ADOCKeloDaten(), Count, QStringLiteral("ID"), Leber), Nodes);
    EXPECT_GE(Nodes, Stored);
    // The button that opens the acupuncture tables is enabled only when that catalog window is
    // registered.
    EXPECT_TRUE(Window.tbtnPunktkombinationAkupunkturtafeln->isEnabled() ==
                CatalogWindowRegistered(MK_AKUPUNKTURTAFELDATA));
}

// --- roots and branches -----------------------------------------------------------------------

TEST_F(Wissen, RootsAndBranchesKeepAHistoryThatTheUpDownWalks)
{
    // A term with branches: the first row of the relations.
    const int Root = Number(Daten.ADOCKeloDaten(), QStringLiteral("SELECT ParentID FROM TCMBegriffsrelationen ORDER BY 1"));
    ASSERT_GT(Root, 0);
    TfmTCMInformationen Window;
    // Shown without context text. The shown relation is the root, its branches are listed, and the
    // history navigator is still disabled with one entry.
    Show(Window, Root, QString());
    ASSERT_NE(Window.ShownRelation(), nullptr);
    EXPECT_EQ(Window.ShownRelation()->ID, Root);
    ASSERT_GT(Window.lvZweig->topLevelItemCount(), 0);
    EXPECT_FALSE(Window.odTCMDiagnosen->isEnabled());
    QTreeWidgetItem *Branch = Window.lvZweig->topLevelItem(0);
    const int BranchID = ItemDataKey(Branch).value_or(0);
    // Following a branch adds it to the history and enables the navigator.
    Window.FollowRelation(Branch);
    EXPECT_EQ(Window.ShownRelation()->ID, BranchID);
    EXPECT_TRUE(Window.odTCMDiagnosen->isEnabled());
    EXPECT_EQ(Window.History().size(), 2);
    // The branch's roots include the first term.
    bool RootListed = false;
    for (int I = 0; I < Window.lvWurzel->topLevelItemCount(); ++I)
        RootListed |= ItemDataKey(Window.lvWurzel->topLevelItem(I)).value_or(0) == Root;
    EXPECT_TRUE(RootListed);
    // Back to the first term, then another branch drops the newer entry.
    Window.odTCMDiagnosen->Step(-1);
    EXPECT_EQ(Window.ShownRelation()->ID, Root);
    EXPECT_EQ(Window.History().size(), 2);
    Window.FollowRelation(Window.lvZweig->topLevelItem(Window.lvZweig->topLevelItemCount() - 1));
    EXPECT_EQ(Window.History().size(), 2);
    EXPECT_EQ(Window.History().first()->ID, Root);
    EXPECT_EQ(Window.odTCMDiagnosen->Position(), 0);
}

// --- the outline ------------------------------------------------------------------------------

struct TRelationCase
{
    TGliederungsTyp Typ;
    const char *Name;
    const char *Parameter;
    TCatalogState Tree;
};

void PrintTo(const TRelationCase &Case, std::ostream *Out) { *Out << Case.Name; }

class OutlineRelation : public ::testing::TestWithParam<TRelationCase>
{
};

TEST_P(OutlineRelation, ChoosesQueryAndTree)
{
    QString Sql;
    // The state starts at a value none of the cases expects, so a Relation that leaves it
    // unchanged fails.
    TCatalogState State = TCatalogState::csAkupunkturpunkte;
    ASSERT_TRUE(TfmGliederung::Relation(GetParam().Typ, Sql, State));
    // Each relation's SQL ends in its named parameter, e.g. "=:SymptomID" for SymptomTCMDiagnosen.
    EXPECT_TRUE(Sql.endsWith(QStringLiteral("=:") + QString::fromLatin1(GetParam().Parameter))) << Sql.toStdString();
    EXPECT_EQ(State, GetParam().Tree);
}

INSTANTIATE_TEST_SUITE_P(
    Relations, OutlineRelation,
    ::testing::Values(
        TRelationCase{TGliederungsTyp::gtTCMDiagnoseSymptome, "TCMDiagnoseSymptome", "TCMBegriffsgliederungsID",
                      TCatalogState::csSymptome},
        TRelationCase{TGliederungsTyp::gtSymptomTCMDiagnosen, "SymptomTCMDiagnosen", "SymptomID",
                      TCatalogState::csTCMDiagnosen},
        TRelationCase{TGliederungsTyp::gtAkupunkturpunktTCMDiagnosen, "AkupunkturpunktTCMDiagnosen", "PunktID",
                      TCatalogState::csTCMDiagnosen}),
    KeloTest::PrintedName());

// Counts only the nodes the tree calls entries, so group nodes on the paths do not count.
int Entries(TAVLTreeView *Tree)
{
    int Count = 0;
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        Count += Tree->IsEntry(*It) ? 1 : 0;
    return Count;
}

TEST_F(Wissen, TheOutlineShowsTheRelatedEntriesAndSwitchesTrees)
{
    const int Leber = TermID(QStringLiteral("Leber-Qi-Stagnation"));
    TfmGliederung Window;
    TGliederungData Data;
    // One parameter, the term's ID, for the relation from the term to its symptoms.
    Data.Params = &Leber;
    Data.ParamCount = 1;
    Data.Context = QStringLiteral("Leber-Qi-Stagnation");
    Data.Gliederung = TGliederungsTyp::gtTCMDiagnoseSymptome;
    SendMessage(&Window, WM_DATAMESSAGE, MakeWParam(MK_GLIEDERUNGDATA, MA_SHOW), RecordParam(&Data));
    // The outline switches to the symptom tree and lists each distinct related symptom once.
    EXPECT_EQ(Window.ActiveState(), TCatalogState::csSymptome);
    const int Symptoms = Number(Daten.ADOCKeloDaten(),
                                QStringLiteral("SELECT count(DISTINCT SymptomID) FROM SymptomTCMBegriffe WHERE TCMBegriffsID=:ID"),
                                QStringLiteral("ID"), Leber);
    ASSERT_GT(Symptoms, 0);
    EXPECT_EQ(Entries(Window.ActiveTree()), Symptoms);

    // The same window, now the terms of one of those symptoms.
    const int Symptom = Number(Daten.ADOCKeloDaten(),
                               QStringLiteral("SELECT SymptomID FROM SymptomTCMBegriffe WHERE TCMBegriffsID=:ID"),
                               QStringLiteral("ID"), Leber);
    // Same window, now from a symptom to its terms. The term tree becomes active and enabled, the
    // symptom tree is disabled, and the view button points at the active tree.
    Data.Params = &Symptom;
    Data.Gliederung = TGliederungsTyp::gtSymptomTCMDiagnosen;
    SendMessage(&Window, WM_DATAMESSAGE, MakeWParam(MK_GLIEDERUNGDATA, MA_SHOW), RecordParam(&Data));
    EXPECT_EQ(Window.ActiveState(), TCatalogState::csTCMDiagnosen);
    EXPECT_TRUE(Window.ActiveTree()->isEnabled());
    EXPECT_FALSE(Window.Tree(TCatalogState::csSymptome)->isEnabled());
    EXPECT_EQ(Window.tbtnAnsichtGliederung->Control(), Window.ActiveTree());
    const int Terms = Number(Daten.ADOCKeloDaten(),
                             QStringLiteral("SELECT count(DISTINCT TCMBegriffsID) FROM SymptomTCMBegriffe WHERE SymptomID=:ID"),
                             QStringLiteral("ID"), Symptom);
    EXPECT_EQ(Entries(Window.ActiveTree()), Terms);
    // The term that led here must be among the listed terms.
    bool Listed = false;
    for (QTreeWidgetItemIterator It(Window.ActiveTree()); *It; ++It)
        Listed |= ItemDataKey(*It).value_or(0) == Leber;
    EXPECT_TRUE(Listed);

    // An opener that accepts nothing leaves the tree empty.
    Data.OnLoadNode = [](QObject *, int, bool &Accept) { Accept = false; };
    SendMessage(&Window, WM_DATAMESSAGE, MakeWParam(MK_GLIEDERUNGDATA, MA_SHOW), RecordParam(&Data));
    EXPECT_EQ(Window.ActiveTree()->topLevelItemCount(), 0);
}

} // namespace

namespace {

// The TCM information as a window of its own, in every display size: it opens
// at least at its design size times the magnification and wide enough that
// every one of its six tabs shows whole, none behind scroll arrows; the user
// cannot make it narrower than its row of tabs, and what its controls need
// fits the work area of a 1024 × 720 main window.
struct TFensterGroesse
{
    // Component size 1, 2 or 3, passed to the display helper.
    int Komponenten;
};

void PrintTo(const TFensterGroesse &Fall, std::ostream *Out)
{
    // Index 0 is unused, so each case prints by its size name.
    static const char *Namen[] = {"", "Klein", "Mittel", "Gross"};
    *Out << Namen[Fall.Komponenten];
}

class InformationenGroesse : public Wissen, public ::testing::WithParamInterface<TFensterGroesse>
{
protected:
    void SetUp() override
    {
        // The fixture runs first. Placements then go to a file in the temporary folder, so stored
        // window positions neither leak in nor out.
        Wissen::SetUp();
        SetPlacementSettingsFile(Ordner.filePath(QStringLiteral("Platzierung.ini")));
        Anzeige.WaehleKomponenten(GetParam().Komponenten);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp.
        Anzeige.Zurueck();
        SetPlacementSettingsFile(QString());
        Wissen::TearDown();
    }

    QTemporaryDir Ordner;
    KeloTest::Anzeigegroesse Anzeige;
    // Bound to the helper's images; it is declared after Anzeige, so Anzeige is built when it
    // binds.
    std::unique_ptr<TBilderModule> &Bilder = Anzeige.Bilder;
};

TEST_P(InformationenGroesse, OpensScaledWithEveryTabWholeAndFitsTheWorkArea)
{
    TfmTCMInformationen Window;
    Show(Window, TermID(QStringLiteral("Leber-Qi-Stagnation")), QStringLiteral("Leber-Qi-Stagnation"));
    Window.show();
    QApplication::processEvents();
    // The design size 320 by 400, scaled by the magnification and bounded by the layout's minimum.
    // The width may grow to fit the tabs, but the height must match.
    const QSize Entwurf = KeloToolWindows::ScaledSize(QSize(320, 400), Bilder->Magnification(),
                                                      Window.layout()->totalMinimumSize());
    EXPECT_GE(Window.width(), Entwurf.width());
    EXPECT_EQ(Window.height(), Entwurf.height());
    const QTabBar *Reiter = Window.tabsTCMInformationen;
    ASSERT_EQ(Reiter->count(), 6);
    // A tab is whole when its right edge lies inside the bar; a visible tool button in the bar
    // means the tabs scroll.
    auto TabsWhole = [&](const char *Wann) {
        for (int I = 0; I < Reiter->count(); ++I)
            EXPECT_LE(Reiter->tabRect(I).right(), Reiter->width() - 1)
                << Reiter->tabText(I).toStdString() << " is cut " << Wann;
        for (const QToolButton *Pfeil : Reiter->findChildren<QToolButton *>())
            EXPECT_FALSE(Pfeil->isVisible()) << "the tabs scroll " << Wann;
    };
    TabsWhole("when it opens");
    // Made as narrow as the user can.
    Window.resize(100, Window.height());
    QApplication::processEvents();
    TabsWhole("made narrow");
    // The larger of the set minimum and the hint is what the user can shrink the window to.
    const QSize Minimum = Window.minimumSize().expandedTo(Window.minimumSizeHint());
    EXPECT_LE(Minimum.width(), 1024) << "wider than a 1024-pixel main window";
    EXPECT_LE(Minimum.height(), 720 - 60) << "higher than the work area of a 720-pixel main window";
}

INSTANTIATE_TEST_SUITE_P(Groessen, InformationenGroesse,
                         ::testing::Values(TFensterGroesse{1}, TFensterGroesse{2}, TFensterGroesse{3}),
                         KeloTest::PrintedName());

} // namespace
