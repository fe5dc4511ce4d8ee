// The findings and therapy pages of a shown patient window, driven with
// mouse clicks: a page in front follows every click on a patient at once; a
// page out of sight shows the last patient clicked as soon as it comes to the
// front, with the appointment, the record and its texts; a rubric text being
// typed when the patient changes is stored for the patient it was typed for.

#include "clinical/Befundinformationen.h"
#include "clinical/Patienten.h"
#include "clinical/Therapieinformationen.h"
#include "core/ADOQuery.h"
#include "tests/core/DatenModulFixture.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Drives a shown patient window with real mouse clicks and checks what its findings and therapy
// pages display; RubrikBefinden is the rubric id 2 that SetUp writes into both rubric tables.
// SetUp builds three patients, each with one appointment that carries one Befragung with a
// rubric-2 finding and one Behandlung with a rubric-2 information. Every text ends in the
// patient's first name, so a page's content can be traced to its patient. The helpers click a tree
// row or a tab as a user would and flush events after each, so every check sees the window
// settled.
constexpr int RubrikBefinden = 2;

// Seed for one patient: the two names come from the Patienten array, and the four ids start at
// zero until SetUp fills them from the rows it inserts.
struct TPatient
{
    const char *Nachname;
    const char *Vorname;
    int ID = 0;
    int Termin = 0;
    int Befragung = 0;
    int Behandlung = 0;
};

class PatientenSeitenTest : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        // Both rubric tables on the ADOCKeloLng connection are emptied and given the single rubric
        // 2, so rubric 2 is the only rubric the pages can find there.
        for (const char *Tabelle : {"Befunde", "Informationen"}) {
            execLng(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(Tabelle)));
            execLng(QStringLiteral("INSERT INTO %1 (RubrikID, Rubrik) VALUES (2, 'Befinden')").arg(QString::fromLatin1(Tabelle)));
        }
        // Umlauts in the names: the tree's German order puts Ärger before Brandt.
        int Stunde = 8;
        // Runs in array order, so ids rise Brandt, Ärger, Zöllner even though the tree lists Ärger
        // first; each id is read back as the column maximum right after its insert, which holds
        // while SetUp is the only writer.
        for (TPatient &P : Patienten) {
            execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"),
                     {QString::fromUtf8(P.Nachname), QString::fromUtf8(P.Vorname)});
            P.ID = scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
            const QDate Tag(2026, 3, 12);
            // All three appointments fall on the same day, at 8:00, 9:00 and 10:00 for thirty
            // minutes each through Stunde; the Uhrzeit columns carry the clock time on the fixed
            // base date 1899-12-30.
            execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                    "EndUhrzeit, Flag, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, 3, 0)"),
                     {P.ID, QDateTime(Tag, QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(Stunde, 0)),
                      QDateTime(Tag, QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(Stunde, 30))});
            ++Stunde;
            P.Termin = scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
            const QString Name = QString::fromUtf8(P.Vorname);
            execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, Beschreibung) VALUES (:T, :B)"),
                     {P.Termin, QStringLiteral("Befragung ") + Name});
            P.Befragung = scalarData(QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")).toInt();
            execData(QStringLiteral("INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES (:B, 2, :T)"),
                     {P.Befragung, QStringLiteral("Befund ") + Name});
            execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID, Beschreibung) VALUES (:T, :B)"),
                     {P.Termin, QStringLiteral("Behandlung ") + Name});
            P.Behandlung = scalarData(QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen")).toInt();
            execData(QStringLiteral("INSERT INTO Behandlungsinformationen (BehandlungsID, RubrikID, Information) "
                                    "VALUES (:B, 2, :T)"),
                     {P.Behandlung, QStringLiteral("Information ") + Name});
        }
        // The window keeps its bookmarks in an ini file inside the fixture's directory; with
        // delete-on-close off, only the unique_ptr frees the window, so closing it cannot free it
        // under the pointer.
        Window = std::make_unique<TfmPatienten>(nullptr, dir.filePath(QStringLiteral("Lesezeichen.ini")));
        Window->setAttribute(Qt::WA_DeleteOnClose, false);
        Window->resize(1000, 700);
        Window->show();
        // Processing events after show lets layout finish, so tree rows and tab rectangles have
        // real geometry before any click.
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The window goes first, reversing the order of SetUp, so it is destroyed while everything
        // the fixture set up is still in place.
        Window.reset();
        DatenModulFixture::TearDown();
    }

    // Unlike execData, runs the statement on the ADOCKeloLng connection, where SetUp writes the
    // rubric tables, and takes no parameters.
    void execLng(const QString &Sql)
    {
        TADOQuery Q(&module->ADOCKeloLng());
        Q.SetSQL(Sql);
        Q.ExecSQL();
    }

    // Clicks the centre of the patient's tree row; a failed ASSERT here only returns from this
    // helper, and the calling test goes on.
    void clickPatient(const TPatient &P)
    {
        QTreeWidget *Tree = Window->PatientenTree();
        QTreeWidgetItem *Node = Window->PatientNode(P.ID);
        ASSERT_NE(Node, nullptr);
        // The row must lie inside the viewport before its rectangle is taken, or the click lands
        // outside it; events are flushed so the scroll is applied first.
        Tree->scrollToItem(Node);
        QApplication::processEvents();
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Node).center());
        QApplication::processEvents();
    }

    // Matches the full caption including its & mnemonic marker; if several tabs carry the caption,
    // the last one is clicked.
    void clickTab(const QString &Caption)
    {
        QTabBar *Bar = Window->Seiten()->tabBar();
        int Index = -1;
        for (int I = 0; I < Bar->count(); ++I)
            if (Bar->tabText(I) == Caption)
                Index = I;
        ASSERT_GE(Index, 0) << Caption.toStdString();
        QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(Index).center());
        QApplication::processEvents();
    }

    // Returns the first descendant of the window with that type, or nullptr when there is none.
    template <class TFenster>
    TFenster *fenster() const
    {
        return Window->findChild<TFenster *>();
    }

    // Reads the finding from the database instead of the memo, so a test sees what was saved
    // rather than what is being shown.
    QString storedBefund(const TPatient &P)
    {
        return scalarData(QStringLiteral("SELECT Befund FROM Befragungsbefunde WHERE BefragungsID = :B AND RubrikID = 2"),
                          {P.Befragung})
            .toString();
    }

    // Array order is the click order in the tests, so Patienten[2], Zöllner, is the last patient
    // clicked.
    TPatient Patienten[3] = {{"Brandt", "Bernd"}, {"Ärger", "Änne"}, {"Zöllner", "Zora"}};
    std::unique_ptr<TfmPatienten> Window;
};

// --- a page and what it shows after clicks on patients ------------------------------------------

struct TSeitenFall
{
    const char *Name;
    const char *Tab;
    // 1 selects the findings page (trvDiagnosen, TfmBefundinformationen, Befragung texts), 2 the
    // therapy page (trvTherapien, TfmTherapieinformationen, Behandlung texts).
    int Seite;
    bool VorneBeimKlicken;  // the page is in front while the patients are clicked
    // Lets gtest print a case by its name in failure messages.
    friend std::ostream &operator<<(std::ostream &Out, const TSeitenFall &F) { return Out << F.Name; }
};

class SeitenFolgenTest : public PatientenSeitenTest, public ::testing::WithParamInterface<TSeitenFall>
{
};

TEST_P(SeitenFolgenTest, ThePageShowsTheLastPatientClicked)
{
    const TSeitenFall &Fall = GetParam();
    const QString Tab = QString::fromUtf8(Fall.Tab);
    // Either the page is in front and follows each of the three clicks, or the patient list is in
    // front during the clicks and the page is opened only afterwards; both must end showing
    // Zöllner.
    clickTab(Fall.VorneBeimKlicken ? Tab : QStringLiteral("&Patienten"));
    for (const TPatient &P : Patienten)
        clickPatient(P);
    if (!Fall.VorneBeimKlicken)
        clickTab(Tab);

    const TPatient &Letzte = Patienten[2];
    ASSERT_EQ(Window->PatientenID(), Letzte.ID);
    QTreeWidget *Baum = Window->findChild<QTreeWidget *>(Fall.Seite == 1 ? QStringLiteral("trvDiagnosen")
                                                                         : QStringLiteral("trvTherapien"));
    ASSERT_NE(Baum, nullptr);
    ASSERT_TRUE(Baum->isVisible());
    // The tree holds the current patient alone: one root named after Zöllner, whose single child
    // holds a single entry, her Befragung or Behandlung.
    ASSERT_EQ(Baum->topLevelItemCount(), 1);
    QTreeWidgetItem *Wurzel = Baum->topLevelItem(0);
    EXPECT_EQ(Wurzel->text(0), QStringLiteral("Zöllner, Zora"));
    ASSERT_EQ(Wurzel->childCount(), 1);
    ASSERT_EQ(Wurzel->child(0)->childCount(), 1);
    EXPECT_EQ(Wurzel->child(0)->child(0)->text(0),
              Fall.Seite == 1 ? QStringLiteral("Befragung Zora") : QStringLiteral("Behandlung Zora"));

    // Both page windows are checked through their TTermineintragsfenster base; the cast gives the
    // conditional's two branches one type.
    TTermineintragsfenster *Fenster = Fall.Seite == 1 ? static_cast<TTermineintragsfenster *>(fenster<TfmBefundinformationen>())
                                                      : fenster<TfmTherapieinformationen>();
    ASSERT_NE(Fenster, nullptr);
    EXPECT_EQ(Fenster->PatientenID(), Letzte.ID);
    EXPECT_EQ(Fenster->EinzelterminID(), Letzte.Termin);
    // The window must point at Zöllner's own rows and its rubric-2 memo must hold her text, e.g.
    // "Befund Zora" on the findings page.
    EXPECT_EQ(Fenster->EintragID(), Fall.Seite == 1 ? Letzte.Befragung : Letzte.Behandlung);
    ASSERT_NE(Fenster->RubrikMemo(RubrikBefinden), nullptr);
    EXPECT_EQ(Fenster->RubrikMemo(RubrikBefinden)->toPlainText(),
              Fall.Seite == 1 ? QStringLiteral("Befund Zora") : QStringLiteral("Information Zora"));
}

// The generator names each instance after its case, so a test reads as findings_page_in_front and
// so on.
INSTANTIATE_TEST_SUITE_P(Seiten, SeitenFolgenTest,
                         ::testing::Values(TSeitenFall{"findings_page_in_front", "&Diagnosen", 1, true},
                                           TSeitenFall{"findings_page_shown_afterwards", "&Diagnosen", 1, false},
                                           TSeitenFall{"therapy_page_in_front", "&Therapien", 2, true},
                                           TSeitenFall{"therapy_page_shown_afterwards", "&Therapien", 2, false}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// --- an edit pending when the patient changes ----------------------------------------------------

TEST_F(PatientenSeitenTest, ATextTypedOnTheFindingsPageIsStoredForItsPatientWhenAnotherIsClicked)
{
    // The patient is chosen while the patient list is in front, and the findings page is opened
    // afterwards.
    clickPatient(Patienten[0]);
    clickTab(QStringLiteral("&Diagnosen"));
    auto *Befund = fenster<TfmBefundinformationen>();
    ASSERT_NE(Befund, nullptr);
    ASSERT_EQ(Befund->EintragID(), Patienten[0].Befragung);
    QPlainTextEdit *Memo = Befund->RubrikMemo(RubrikBefinden);
    ASSERT_NE(Memo, nullptr);
    // The click focuses the memo and Ctrl+End puts the cursor after the text, so the typed words
    // append: "Befund Bernd" becomes "Befund Bernd, müde".
    QTest::mouseClick(Memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(Memo, Qt::Key_End, Qt::ControlModifier);
    KeloTest::TypeText(Memo, QStringLiteral(", müde"));
    // The modified flag proves an unsaved edit is pending before the patient changes.
    ASSERT_TRUE(Memo->document()->isModified());

    // Back to the patient list, another patient, then the page again.
    clickTab(QStringLiteral("&Patienten"));
    clickPatient(Patienten[1]);
    // Bernd's text is already in the database right after Änne is clicked, before the page is
    // shown again, and Änne's row is untouched.
    EXPECT_EQ(storedBefund(Patienten[0]), QStringLiteral("Befund Bernd, müde"));
    EXPECT_EQ(storedBefund(Patienten[1]), QStringLiteral("Befund Änne"));
    clickTab(QStringLiteral("&Diagnosen"));
    // The same memo widget now holds Änne's finding; returning to Bernd must reload his extended
    // text from what was stored.
    EXPECT_EQ(Memo->toPlainText(), QStringLiteral("Befund Änne"));
    clickTab(QStringLiteral("&Patienten"));
    clickPatient(Patienten[0]);
    clickTab(QStringLiteral("&Diagnosen"));
    EXPECT_EQ(Memo->toPlainText(), QStringLiteral("Befund Bernd, müde"));
}

TEST_F(PatientenSeitenTest, ATextTypedOnTheFindingsPageIsStoredWhenThePatientChangesWithThePageInFront)
{
    // Here the findings page is in front before any patient is chosen.
    clickTab(QStringLiteral("&Diagnosen"));
    clickPatient(Patienten[0]);
    auto *Befund = fenster<TfmBefundinformationen>();
    ASSERT_NE(Befund, nullptr);
    QPlainTextEdit *Memo = Befund->RubrikMemo(RubrikBefinden);
    ASSERT_NE(Memo, nullptr);
    QTest::mouseClick(Memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(Memo, Qt::Key_End, Qt::ControlModifier);
    KeloTest::TypeText(Memo, QStringLiteral(" und kalt"));
    // The page tree stays in front here: the patient comes from a message, as
    // when the calendar asks for her.
    QTreeWidget *Tree = Window->PatientenTree();
    // setCurrentItem changes the patient without a click, so no tab or focus change comes before
    // the save.
    Tree->setCurrentItem(Window->PatientNode(Patienten[2].ID));
    QApplication::processEvents();
    // The appended text is stored for Bernd while the memo has already moved on to Zora's finding.
    EXPECT_EQ(storedBefund(Patienten[0]), QStringLiteral("Befund Bernd und kalt"));
    EXPECT_EQ(Memo->toPlainText(), QStringLiteral("Befund Zora"));
}

} // namespace
