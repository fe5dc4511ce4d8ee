/*
 * Tests for building the symptom history grid from a patient's interviews and for the window
 * TfmSymptomverlauf that shows it. A fixed in-memory catalog serves as the symptom source.
 * Parameterised cases call BaueSymptomverlauf directly with interviews already in date order. The
 * database fixture inserts patients, appointments and interviews, then checks the window's cells,
 * header views, skipped-symptom label, context menu and how it reacts to data and host messages.
 * The catalog is one static object shared by every test; SetUp installs it in the window class and
 * TearDown removes it together with the diagnosis hook.
 */
#include "clinical/Symptomverlauf.h"
#include "framework/KeloComCtrls.h"
#include "knowledge/CatalogIDList.h"
#include "tests/core/DatenModulFixture.h"
#include "tests/support/CaseNames.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>

namespace {

// A small symptom catalog: "Allgemein" with 1 Müdigkeit, 2 Kälteempfindlichkeit,
// 3 Nachtschweiß; "Kopf" with 4 Kopfschmerz, 5 Schwindel, 6 Tinnitus. IDs
// not listed here are symptoms that were deleted from the catalog.
class TTestKatalog : public TCatalogSource
{
public:
    // The two roots are owned by FRoots. Each symptom node is created with its root as parent, so
    // Qt deletes it with that root. FNodes only keeps raw pointers for lookup. IDs 1 to 3 go under
    // Allgemein and 4 to 6 under Kopf.
    TTestKatalog()
    {
        // Nodes without a view: the catalog outlives every test's widgets.
        auto *Allgemein = FRoots.emplace_back(new QTreeWidgetItem({QStringLiteral("Allgemein")})).get();
        auto *Kopf = FRoots.emplace_back(new QTreeWidgetItem({QStringLiteral("Kopf")})).get();
        const std::pair<int, const char *> Symptome[] = {{1, "Müdigkeit"}, {2, "Kälteempfindlichkeit"},
                                                         {3, "Nachtschweiß"}, {4, "Kopfschmerz"},
                                                         {5, "Schwindel"}, {6, "Tinnitus"}};
        for (const auto &[ID, Text] : Symptome)
            FNodes[ID] = new QTreeWidgetItem(ID <= 3 ? Allgemein : Kopf, {QString::fromUtf8(Text)});
    }
    // Only counts the calls, so a test can check that the window waited for the catalog before
    // reading it.
    void WaitFor() override { ++Waits; }
    // An ID missing from FNodes returns nullptr, and that is how a deleted symptom looks to the
    // code under test.
    QTreeWidgetItem *CatalogNode(int ID) const override
    {
        const auto It = FNodes.find(ID);
        return It == FNodes.end() ? nullptr : It->second;
    }
    // Stub: no test here adds paths to a tree.
    QTreeWidgetItem *AddNodePath(TTreeIndex *, QTreeWidget *, QTreeWidgetItem *) override { return nullptr; }
    int Bedeutung(const QTreeWidgetItem *) const override { return 0; }

    int Waits = 0;

private:
    std::vector<std::unique_ptr<QTreeWidgetItem>> FRoots;
    std::map<int, QTreeWidgetItem *> FNodes;
};

// Built once on first use and shared by all tests. A test that changes a node's text must set it
// back, as the reload test does.
TTestKatalog &Katalog()
{
    static TTestKatalog K;
    return K;
}

// --- building the grid from interviews already in date order -------------------------------

struct TAufbauFall
{
    const char *Name;
    // An inner list may repeat an ID or hold IDs the catalog lacks; both cases are exercised
    // below.
    std::vector<std::vector<int>> Listen;           // the stored lists, one per interview
    std::vector<int> Zeilen;                        // expected symptom IDs, row order
    std::vector<std::vector<int>> Marken;           // per row: the interviews (0-based) marked
    // Count of skipped symptoms per interview, in the same order as Listen.
    std::vector<int> Uebersprungen;                 // per interview
};

// gtest prints a parameter with this overload, so failures name the case instead of dumping its
// bytes.
void PrintTo(const TAufbauFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class SymptomverlaufAufbauTest : public ::testing::TestWithParam<TAufbauFall>
{
};

// Interview B gets key 100+B and the date 2026-01-01 plus B days, so the input is already in date
// order as BaueSymptomverlauf expects. Its stored list is Listen[B].
TEST_P(SymptomverlaufAufbauTest, RowsFollowFirstOccurrenceAndMarksTheirInterviews)
{
    const TAufbauFall &Fall = GetParam();
    std::vector<TVerlaufBefragung> Befragungen;
    for (size_t B = 0; B < Fall.Listen.size(); ++B)
        Befragungen.push_back({int(100 + B), QDate(2026, 1, 1).addDays(int(B)), int(B + 1), Fall.Listen[B]});
    const TSymptomverlauf Verlauf =
        BaueSymptomverlauf(Befragungen, [](int ID) { return Katalog().CatalogNode(ID); });

    EXPECT_EQ(Verlauf.Befragungen.size(), Fall.Listen.size()) << "every interview keeps its column";
    std::vector<int> Zeilen;
    std::vector<std::vector<int>> Marken;
    for (const TVerlaufZeile &Z : Verlauf.Zeilen) {
        Zeilen.push_back(Z.SymptomID);
        Marken.push_back(Z.Spalten);
        // A row's node must be the catalog's own node for its ID, not a copy, since later lookups
        // compare pointers.
        EXPECT_EQ(Z.Node, Katalog().CatalogNode(Z.SymptomID));
    }
    EXPECT_EQ(Zeilen, Fall.Zeilen);
    EXPECT_EQ(Marken, Fall.Marken);
    EXPECT_EQ(Verlauf.Uebersprungen, Fall.Uebersprungen);
}

// Worked example for the skip case: interview 0 lists 1, 77, 2, so 77 is skipped and counted 1.
// Interview 1 lists 88 and 99, both skipped, counted 2. The rows are 1, 2, 3, and row 3 is marked
// only in interview 2. The duplicate case gives row 4 the marks {0, 1}, not {0, 0, 1}.
INSTANTIATE_TEST_SUITE_P(
    Symptomverlauf, SymptomverlaufAufbauTest,
    ::testing::Values(
        TAufbauFall{"NoInterviewsNoRows", {}, {}, {}, {}},
        TAufbauFall{"InterviewsWithoutSymptomsKeepTheirColumns", {{}, {}}, {}, {}, {0, 0}},
        TAufbauFall{"StoredOrderWithinTheFirstInterview", {{5, 1, 4}}, {5, 1, 4}, {{0}, {0}, {0}}, {0}},
        // Found at the second and fourth of four: marks there only, its row
        // after the symptoms of the first interview.
        TAufbauFall{"SecondAndFourthOfFourComesAfterTheFirstInterviewsSymptoms",
                    {{1, 2}, {6}, {1}, {6, 2}},
                    {1, 2, 6},
                    {{0, 2}, {0, 3}, {1, 3}},
                    {0, 0, 0, 0}},
        TAufbauFall{"SymptomsMissingFromTheCatalogAreSkippedAndCounted",
                    {{1, 77, 2}, {88, 99}, {3}},
                    {1, 2, 3},
                    {{0}, {0}, {2}},
                    {1, 2, 0}},
        TAufbauFall{"OnlyUnknownSymptomsGiveNoRow", {{77}, {78, 77}}, {}, {}, {1, 2}},
        TAufbauFall{"ASymptomNamedTwiceInOneListIsMarkedOnce", {{4, 4}, {4}}, {4}, {{0, 1}}, {0, 0}}),
    KeloTest::PrintedName());

// Node 5 lies under root Kopf, so the path is "Kopf\Schwindel". A null node gives a null QString
// rather than an empty path.
TEST(SymptomverlaufPfadTest, JoinsTheAncestorsRootFirstWithABackslash)
{
    EXPECT_EQ(KnotenPfad(Katalog().CatalogNode(5)), QStringLiteral("Kopf\\Schwindel"));
    EXPECT_EQ(KnotenPfad(nullptr), QString());
}

// --- the window on a practice database -----------------------------------------------------

class SymptomverlaufFensterTest : public DatenModulFixture
{
protected:
    // The module must be open before the inserts below run. The catalog must be installed before
    // any window is created, because windows read it when they load.
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        TfmSymptomverlauf::SetSymptomkatalog(&Katalog());
        Anna = patient(QStringLiteral("Meier"), QStringLiteral("Anna"));
        Bernd = patient(QStringLiteral("Schulz"), QStringLiteral("Bernd"));
    }
    // Clears both static hooks. A later test then sees no catalog from this one, and no lambda
    // that captured a finished test's locals by reference.
    void TearDown() override
    {
        TfmSymptomverlauf::SetSymptomkatalog(nullptr);
        TfmSymptomverlauf::SetTCMDiagnostikOeffnen({});
        DatenModulFixture::TearDown();
    }

    // Takes the highest PatientenID as the key of the row just inserted; each helper below reads
    // its key back the same way.
    int patient(const QString &Nachname, const QString &Vorname)
    {
        execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (:N, :V)"), {Nachname, Vorname});
        return scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
    }
    int termin(int PatientenID, const QDate &Tag)
    {
        execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, Flag) VALUES (:P, :D, 1)"),
                 {PatientenID, Tag});
        return scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
    }
    // When FormatCatalogIDList returns a null array, the column is stored as SQL NULL rather than
    // an empty value.
    int befragung(int EinzelterminID, const std::vector<int> &IDs)
    {
        const QByteArray Liste = FormatCatalogIDList(IDs);
        execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, SymptomIDList) VALUES (:T, :L)"),
                 {EinzelterminID, Liste.isNull() ? QVariant() : QVariant(Liste)});
        return scalarData(QStringLiteral("SELECT Max(BefragungsID) FROM Befragungen")).toInt();
    }
    // Delete-on-close is switched off so that close() leaves the unique_ptr as the only owner and
    // no double delete happens.
    std::unique_ptr<TfmSymptomverlauf> fenster()
    {
        auto F = std::make_unique<TfmSymptomverlauf>(nullptr);
        F->setAttribute(Qt::WA_DeleteOnClose, false);
        return F;
    }
    // Cells takes the column first. This reads row Row across all ColCount columns, column 0 being
    // the symptom name.
    static QStringList zeile(const TfmSymptomverlauf &F, int Row)
    {
        QStringList Z;
        for (int C = 0; C < F.ColCount(); ++C)
            Z << F.Cells(C, Row);
        return Z;
    }
    // As the program delivers them: a broadcast goes to the window itself, a
    // host message is dispatched to the host's docked pages.
    static void sende(TfmSymptomverlauf &F, unsigned Msg, int Key, int Action, LPARAM LParam)
    {
        if (Msg == WM_HOSTMESSAGE) {
            // WParam packs key and action. A host message goes through DispatchDataMessage with a
            // zero result field.
            TMessage M{Msg, MakeWParam(Key, Action), LParam, 0};
            F.DispatchDataMessage(M);
        } else {
            F.WindowMessage(Msg, MakeWParam(Key, Action), LParam);
        }
    }

    int Anna = 0;
    int Bernd = 0;
};

// Sorted by date, Anna's interviews are 02.02 {1}, 05.02 {1,5}, 05.02 {} and 09.03 {4}. The two on
// 05.02 keep their insert order. Rows follow first occurrence: 1, 5, 4. ColCount 5 is the name
// column plus four interviews, and RowCount 4 is the header row plus three symptoms. Bernd's
// appointment has no interview and adds nothing.
TEST_F(SymptomverlaufFensterTest, ColumnsStandInDateOrderAndEqualDatesByInterview)
{
    // Entered out of order: the later day first, then two interviews on one day.
    const int Spaet = termin(Anna, QDate(2026, 3, 9));
    befragung(Spaet, {4});
    const int Frueh = termin(Anna, QDate(2026, 2, 2));
    const int Zweite = termin(Anna, QDate(2026, 2, 5));
    befragung(Zweite, {1, 5});
    befragung(Frueh, {1});
    befragung(Zweite, {});
    termin(Bernd, QDate(2026, 1, 1));

    auto F = fenster();
    F->SetPatient(Anna);
    // The grid counts include the header row and name column; the widget counts below do not,
    // because those live in its header views.
    ASSERT_EQ(F->ColCount(), 5);
    ASSERT_EQ(F->RowCount(), 4);
    EXPECT_EQ(zeile(*F, 0), (QStringList{"Symptom", "02.02.26", "05.02.26", "05.02.26", "09.03.26"}));
    EXPECT_EQ(zeile(*F, 1), (QStringList{"Müdigkeit", "x", "x", "", ""}));
    EXPECT_EQ(zeile(*F, 2), (QStringList{"Schwindel", "", "x", "", ""}));
    EXPECT_EQ(zeile(*F, 3), (QStringList{"Kopfschmerz", "", "", "", "x"}));
    EXPECT_GT(Katalog().Waits, 0) << "the catalog's load is waited for";
    // The widget shows the same.
    EXPECT_EQ(F->sgSymptomverlauf->columnCount(), 4);
    EXPECT_EQ(F->sgSymptomverlauf->rowCount(), 3);
    EXPECT_EQ(F->sgSymptomverlauf->verticalHeaderItem(1)->text(), QStringLiteral("Schwindel"));
    EXPECT_EQ(F->sgSymptomverlauf->horizontalHeaderItem(3)->text(), QStringLiteral("09.03.26"));
    EXPECT_TRUE(F->laUebersprungen->isHidden());
}

// Anna has no interview at all, while Bernd has one with an empty list. Both show a single empty
// cell, a hidden header and no widget rows.
TEST_F(SymptomverlaufFensterTest, APatientWithoutInterviewsOrSymptomsShowsAnEmptyGridWithoutHeader)
{
    befragung(termin(Bernd, QDate(2026, 1, 1)), {});
    for (int ID : {Anna, Bernd}) {
        auto F = fenster();
        F->SetPatient(ID);
        EXPECT_EQ(F->ColCount(), 1) << ID;
        EXPECT_EQ(F->RowCount(), 1) << ID;
        EXPECT_EQ(F->Cells(0, 0), QString()) << ID;
        EXPECT_TRUE(F->sgSymptomverlauf->horizontalHeader()->isHidden()) << ID;
        EXPECT_EQ(F->sgSymptomverlauf->rowCount(), 0) << ID;
    }
    EXPECT_TRUE(messages.isEmpty()) << "no error for an empty history";
}

// 4711 and 4712 are not in the catalog. They give 2 skipped in total and no rows: rows are header,
// 2 and 3. Columns are name plus two dates. The label names the date of every interview that lost
// a symptom.
TEST_F(SymptomverlaufFensterTest, SymptomsNoLongerInTheCatalogAreLeftOutAndCounted)
{
    befragung(termin(Anna, QDate(2026, 4, 1)), {2, 4711, 3});
    befragung(termin(Anna, QDate(2026, 4, 8)), {4712});
    auto F = fenster();
    F->SetPatient(Anna);
    EXPECT_EQ(F->RowCount(), 3);
    EXPECT_EQ(F->ColCount(), 3);
    EXPECT_EQ(zeile(*F, 1), (QStringList{"Kälteempfindlichkeit", "x", ""}));
    EXPECT_EQ(F->Verlauf().UebersprungenGesamt(), 2);
    ASSERT_FALSE(F->laUebersprungen->isHidden());
    EXPECT_EQ(F->laUebersprungen->text(),
              QStringLiteral("2 gespeicherte Symptome stehen nicht mehr im Symptomkatalog und werden nicht angezeigt "
                             "(Befragungen vom 01.04.26, 08.04.26)."));
    EXPECT_TRUE(messages.isEmpty());
}

// A symptom merged into another entry of the catalog: an interview stored
// before the merge names the old key and shows the kept entry, once per
// interview even where it also names the kept one.
TEST_F(SymptomverlaufFensterTest, AnInterviewThatStoredAMergedSymptomShowsTheKeptEntry)
{
    // Maps the old key 4711 to catalog entry 2. The first interview then yields rows 2 and 3, and
    // the second names 2 twice but marks it once.
    execData(QStringLiteral("INSERT INTO Symptomzusammenfuehrungen (AlteSymptomID, SymptomgliederungsID) VALUES (4711, 2)"));
    befragung(termin(Anna, QDate(2026, 4, 1)), {4711, 3});
    befragung(termin(Anna, QDate(2026, 4, 8)), {2, 4711});
    auto F = fenster();
    F->SetPatient(Anna);
    ASSERT_EQ(F->RowCount(), 3);
    EXPECT_EQ(zeile(*F, 1), (QStringList{"Kälteempfindlichkeit", "x", "x"}));
    EXPECT_EQ(zeile(*F, 2), (QStringList{"Nachtschweiß", "x", ""}));
    EXPECT_EQ(F->Verlauf().UebersprungenGesamt(), 0);
    EXPECT_TRUE(F->laUebersprungen->isHidden());
}

// A practice file written before the first merge has no such table: the
// stored keys are read as they are.
TEST_F(SymptomverlaufFensterTest, APracticeFileWithoutMergedSymptomsReadsItsKeysAsStored)
{
    // Without the merge table, 4711 stays unknown. It is counted as skipped, and the missing table
    // raises no message.
    execData(QStringLiteral("DROP TABLE Symptomzusammenfuehrungen"));
    befragung(termin(Anna, QDate(2026, 4, 1)), {4711, 3});
    auto F = fenster();
    F->SetPatient(Anna);
    ASSERT_EQ(F->RowCount(), 2);
    EXPECT_EQ(zeile(*F, 1), (QStringList{"Nachtschweiß", "x"}));
    EXPECT_EQ(F->Verlauf().UebersprungenGesamt(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

// The context menu: enabled over a symptom's name only, and only while the
// diagnosis window can be opened.
TEST_F(SymptomverlaufFensterTest, TheDiagnosisItemIsEnabledOverASymptomNameOnly)
{
    // The stored order 6, 2 puts symptom 6 in row 1 and symptom 2 in row 2. Before a hook is set,
    // row 1 still selects 6 but the item stays disabled.
    befragung(termin(Anna, QDate(2026, 4, 1)), {6, 2});
    auto F = fenster();
    F->SetPatient(Anna);
    F->popmnuInformationenPopup(1);
    EXPECT_EQ(F->SymptomID(), 6);
    EXPECT_FALSE(F->itmTCMDiagnostik->isEnabled()) << "nothing to open yet";

    QTreeWidgetItem *Geoeffnet = nullptr;
    QString Kontext;
    TfmSymptomverlauf::SetTCMDiagnostikOeffnen([&](QWidget *, QTreeWidgetItem *Node, const QString &Context) {
        Geoeffnet = Node;
        Kontext = Context;
    });
    // Row 0 is the header row, and -1 and 3 lie outside the symptom rows. All three give SymptomID
    // 0 and a disabled item.
    const struct
    {
        int Row;
        int SymptomID;
    } Faelle[] = {{1, 6}, {2, 2}, {0, 0}, {-1, 0}, {3, 0}};
    for (const auto &Fall : Faelle) {
        F->popmnuInformationenPopup(Fall.Row);
        EXPECT_EQ(F->SymptomID(), Fall.SymptomID) << Fall.Row;
        EXPECT_EQ(F->itmTCMDiagnostik->isEnabled(), Fall.SymptomID > 0) << Fall.Row;
    }
    // Triggering over row 2 passes catalog node 2 and its root-first path as context to the hook.
    F->popmnuInformationenPopup(2);
    F->itmTCMDiagnostik->trigger();
    EXPECT_EQ(Geoeffnet, Katalog().CatalogNode(2));
    EXPECT_EQ(Kontext, QStringLiteral("Allgemein\\Kälteempfindlichkeit"));
    // Mark columns and their header choose no symptom.
    EXPECT_EQ(F->SymptomRowAt(F->sgSymptomverlauf->viewport(), QPoint(2, 2)), -1);
    EXPECT_EQ(F->SymptomRowAt(F->sgSymptomverlauf->horizontalHeader(), QPoint(2, 2)), 0);
}

// A catalog that holds nothing, as one loaded again without the symptoms.
class TLeererKatalog : public TCatalogSource
{
public:
    void WaitFor() override {}
    QTreeWidgetItem *CatalogNode(int) const override { return nullptr; }
    QTreeWidgetItem *AddNodePath(TTreeIndex *, QTreeWidget *, QTreeWidgetItem *) override { return nullptr; }
    int Bedeutung(const QTreeWidgetItem *) const override { return 0; }
};

TEST_F(SymptomverlaufFensterTest, RowsShowTheCatalogsCurrentTextAndSurviveItsReload)
{
    befragung(termin(Anna, QDate(2026, 6, 1)), {3});
    auto F = fenster();
    F->SetPatient(Anna);
    QTreeWidgetItem *Knoten = Katalog().CatalogNode(3);
    const QString Alt = Knoten->text(0);
    Knoten->setText(0, QStringLiteral("Nachtschweiß, stark"));
    // The display-changed broadcast makes the window reread each row's text from its catalog node.
    sende(*F, WM_DATAMESSAGE, MK_NONE, MA_NOTIFY, NC_DISPLAYCHANGED);
    EXPECT_EQ(F->Cells(0, 1), QStringLiteral("Nachtschweiß, stark"));
    EXPECT_EQ(F->sgSymptomverlauf->verticalHeaderItem(0)->text(), QStringLiteral("Nachtschweiß, stark"));
    // Restores the shared node's text for later tests.
    Knoten->setText(0, Alt);

    // The catalog was loaded again and its old nodes are gone: the row keeps
    // the text it had, and nothing reaches for the old node.
    TLeererKatalog Leer;
    TfmSymptomverlauf::SetSymptomkatalog(&Leer);
    int Geoeffnet = 0;
    TfmSymptomverlauf::SetTCMDiagnostikOeffnen([&](QWidget *, QTreeWidgetItem *, const QString &) { ++Geoeffnet; });
    sende(*F, WM_DATAMESSAGE, MK_NONE, MA_NOTIFY, NC_DISPLAYCHANGED);
    EXPECT_EQ(F->Cells(0, 1), QStringLiteral("Nachtschweiß"));
    F->popmnuInformationenPopup(1);
    F->itmTCMDiagnostik->trigger();
    EXPECT_EQ(Geoeffnet, 0);
    // Reinstalls the shared catalog while Leer is still alive, so the window never holds a pointer
    // to a destroyed catalog.
    TfmSymptomverlauf::SetSymptomkatalog(&Katalog());
}

// --- messages ---------------------------------------------------------------------------------

struct TNachrichtFall
{
    const char *Name;
    unsigned Msg;
    int Key;
    int Action;
    // Selects which record, if any, LParam points to when the message is sent.
    enum { Keine, AnnasPatient, BerndsPatient, AnnasTermin, BerndsTermin, TerminNachBernd } Daten;
    // True when the window is expected to reload and show the interview added after SetPatient.
    bool LaedtNeu;
};

void PrintTo(const TNachrichtFall &Fall, std::ostream *Out) { *Out << Fall.Name; }

class SymptomverlaufNachrichtTest : public SymptomverlaufFensterTest,
                                    public ::testing::WithParamInterface<TNachrichtFall>
{
};

// The window shows Anna; a second interview is stored behind its back, and
// the message decides whether it shows up.
TEST_P(SymptomverlaufNachrichtTest, ReloadsOnlyForItsPatientsAppointments)
{
    // Anna starts with one interview, so there are 2 columns. The second interview is stored after
    // SetPatient, so ColCount reaches 3 only if the message makes the window reload.
    const TNachrichtFall &Fall = GetParam();
    const int AnnasTermin = termin(Anna, QDate(2026, 5, 1));
    befragung(AnnasTermin, {1});
    const int BerndsTermin = termin(Bernd, QDate(2026, 5, 2));
    auto F = fenster();
    F->SetPatient(Anna);
    ASSERT_EQ(F->ColCount(), 2);
    befragung(AnnasTermin, {5});

    // The records are locals that outlive sende, so the pointer passed through LParam stays valid
    // while the window reads it.
    TPatientenData Patient;
    TEinzelterminData Termin;
    LPARAM LParam = 0;
    switch (Fall.Daten) {
    case TNachrichtFall::Keine: break;
    case TNachrichtFall::AnnasPatient: Patient.PatientenID = Anna; LParam = RecordParam(&Patient); break;
    case TNachrichtFall::BerndsPatient: Patient.PatientenID = Bernd; LParam = RecordParam(&Patient); break;
    case TNachrichtFall::AnnasTermin:
        Termin.EinzelterminID = AnnasTermin;
        Termin.PatientenID = Anna;
        LParam = RecordParam(&Termin);
        break;
    case TNachrichtFall::BerndsTermin:
        Termin.EinzelterminID = BerndsTermin;
        Termin.PatientenID = Bernd;
        LParam = RecordParam(&Termin);
        break;
    case TNachrichtFall::TerminNachBernd:
        // One of the shown appointments now belongs to another patient.
        Termin.EinzelterminID = AnnasTermin;
        Termin.PatientenID = Bernd;
        LParam = RecordParam(&Termin);
        break;
    }
    sende(*F, Fall.Msg, Fall.Key, Fall.Action, LParam);
    EXPECT_EQ(F->ColCount(), Fall.LaedtNeu ? 3 : 2);
    // The window keeps showing Anna in every case, even after her record is reported deleted.
    EXPECT_EQ(F->PatientenID(), Anna);
}

// A changed appointment reloads when either its new patient or the appointment itself is the one
// shown, which is why TerminNachBernd reloads. A changed message without a record carries LParam 0
// and is ignored.
INSTANTIATE_TEST_SUITE_P(
    Symptomverlauf, SymptomverlaufNachrichtTest,
    ::testing::Values(
        TNachrichtFall{"AppointmentChangedOfThePatient", WM_DATAMESSAGE, MK_EINZELTERMINDATA, MA_CHANGED,
                       TNachrichtFall::AnnasTermin, true},
        TNachrichtFall{"ShownAppointmentMovedToAnotherPatient", WM_DATAMESSAGE, MK_EINZELTERMINDATA, MA_CHANGED,
                       TNachrichtFall::TerminNachBernd, true},
        TNachrichtFall{"AppointmentChangedOfAnotherPatient", WM_DATAMESSAGE, MK_EINZELTERMINDATA, MA_CHANGED,
                       TNachrichtFall::BerndsTermin, false},
        TNachrichtFall{"AppointmentDeletedOfThePatient", WM_DATAMESSAGE, MK_EINZELTERMINDATA, MA_DELETED,
                       TNachrichtFall::AnnasTermin, true},
        TNachrichtFall{"AppointmentDeletedOfAnotherPatient", WM_DATAMESSAGE, MK_EINZELTERMINDATA, MA_DELETED,
                       TNachrichtFall::BerndsTermin, false},
        TNachrichtFall{"PatientDeleted", WM_DATAMESSAGE, MK_PATIENTENDATA, MA_DELETED,
                       TNachrichtFall::AnnasPatient, true},
        TNachrichtFall{"OtherPatientDeleted", WM_DATAMESSAGE, MK_PATIENTENDATA, MA_DELETED,
                       TNachrichtFall::BerndsPatient, false},
        // Inserted records and interview messages are not followed: the
        // appointment-changed message after every save does it.
        TNachrichtFall{"AppointmentInsertedIsNotFollowed", WM_DATAMESSAGE, MK_EINZELTERMINDATA, MA_INSERTED,
                       TNachrichtFall::AnnasTermin, false},
        TNachrichtFall{"PatientChangedIsNotFollowed", WM_DATAMESSAGE, MK_PATIENTENDATA, MA_CHANGED,
                       TNachrichtFall::AnnasPatient, false},
        TNachrichtFall{"AppointmentChangedWithoutRecordIsIgnored", WM_DATAMESSAGE, MK_EINZELTERMINDATA, MA_CHANGED,
                       TNachrichtFall::Keine, false}),
    KeloTest::PrintedName());

// A host message carries the patient ID directly in LParam. Bernd has {4, 6} and {6}, so there are
// rows 4 and 6 plus the header (3) and columns for the name plus two dates (3).
TEST_F(SymptomverlaufFensterTest, FollowsThePatientOfTheHostAndKeepsTheRowsForNoPatient)
{
    befragung(termin(Anna, QDate(2026, 5, 1)), {1});
    befragung(termin(Bernd, QDate(2026, 5, 2)), {4, 6});
    befragung(termin(Bernd, QDate(2026, 5, 3)), {6});
    auto F = fenster();
    sende(*F, WM_HOSTMESSAGE, MK_PATIENT, MA_SHOW, Bernd);
    EXPECT_EQ(F->PatientenID(), Bernd);
    EXPECT_EQ(F->RowCount(), 3);
    EXPECT_EQ(F->ColCount(), 3);
    // Another window's request to show a patient is not the host's choice.
    sende(*F, WM_DATAMESSAGE, MK_PATIENT, MA_SHOW, Anna);
    EXPECT_EQ(F->PatientenID(), Bernd);
    sende(*F, WM_HOSTMESSAGE, MK_PATIENT, MA_SHOW, Anna);
    EXPECT_EQ(F->RowCount(), 2);
    EXPECT_EQ(F->Cells(0, 1), QStringLiteral("Müdigkeit"));
    // Patient 0 clears the ID but leaves Anna's rows in place.
    sende(*F, WM_HOSTMESSAGE, MK_PATIENT, MA_SHOW, 0);
    EXPECT_EQ(F->PatientenID(), 0);
    EXPECT_EQ(F->Cells(0, 1), QStringLiteral("Müdigkeit")) << "no patient keeps the rows shown";
}

// Once floating, the window title shows "Nachname, Vorname" of the patient after the colon.
TEST_F(SymptomverlaufFensterTest, FloatingCaptionNamesThePatient)
{
    auto F = fenster();
    F->ManualFloat(QRect(10, 10, 300, 200));
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Symptomverlauf"));
    F->SetPatient(Anna);
    EXPECT_EQ(F->windowTitle(), QStringLiteral("Symptomverlauf: Meier, Anna"));
    // With delete-on-close off, this only closes the window, and the unique_ptr still frees it.
    F->close();
}

} // namespace
