/*
 * Drives the interview and treatment record windows against a test database and checks what they
 * store, show and announce. The fixture fills both rubric tables with the same five rubrics, adds
 * one patient, and installs a small in-memory symptom catalog and point catalog into the two
 * window classes, removing them again in TearDown. Each window is opened the way the patient
 * window opens its docked pages: a host message names the patient, a second names the appointment,
 * and a third may pick a record. A listening form records the insert, change and delete
 * announcements that the windows send to each other, so tests can check their order and numbers.
 * Parameterised suites run most cases once per kind of record, and a few free functions
 * (quarter-hour rounding, merging unknown catalog entries, inserting a pick into a memo, the
 * tongue and pulse lists) are checked without a window.
 */
#include "clinical/Befundauswahl.h"
#include "clinical/Befundinformationen.h"
#include "clinical/Berichte.h"
#include "clinical/Datenauskunft.h"
#include "clinical/Therapieinformationen.h"
#include "core/ADOQuery.h"
#include "core/Aenderungsverlauf.h"
#include "core/CatalogNodeData.h"
#include "core/KeloMessages.h"
#include "core/KeloOptions.h"
#include "framework/Aenderungsverlaufsdialog.h"
#include "framework/KeloItemData.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloVarAVLTree.h"
#include "knowledge/CatalogIDList.h"
#include "tests/core/DatenModulFixture.h"
#include "tests/support/CaseNames.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <QJsonArray>
#include <QJsonObject>
#include "core/Zugriffsprotokoll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>

namespace {

// A small catalog of entries 1 to 6 under two groups; any other ID is an
// entry the catalog lost. Its copies carry the same records as a real
// catalog's copies do.
class TKleinerKatalog : public TCatalogSource
{
public:
    // Builds two group nodes with record IDs 100 and 101, each with three item nodes whose IDs are
    // 3*G+I: group 0 holds 1 to 3 and group 1 holds 4 to 6. Texte[ID-1] names item ID, so ID 5 is
    // the second item of the second group and takes Texte[4].
    explicit TKleinerKatalog(const char *const (&Texte)[6])
    {
        for (int G = 0; G < 2; ++G) {
            // FRecords keeps ownership of each record, while the tree item is given only its
            // address through SetItemData.
            TCatalogNodeData *Rec = FRecords.emplace_back(std::make_unique<TCatalogNodeData>()).get();
            Rec->ID = 100 + G;
            // Group items are top-level items outside any tree widget, so FRoots deletes them; Qt
            // then deletes their child items with them.
            auto *Gruppe = FRoots.emplace_back(new QTreeWidgetItem({QStringLiteral("Gruppe %1").arg(G + 1)})).get();
            SetItemData(Gruppe, Rec);
            for (int I = 1; I <= 3; ++I) {
                const int ID = 3 * G + I;
                TCatalogNodeData *R = FRecords.emplace_back(std::make_unique<TCatalogNodeData>()).get();
                R->ID = ID;
                R->ParentID = Rec->ID;
                R->IsItem = true;
                // Passing the group to the constructor attaches the item to it, so items need no
                // owner of their own.
                auto *Node = new QTreeWidgetItem(Gruppe, {QString::fromUtf8(Texte[ID - 1])});
                SetItemData(Node, R);
                // Only items are indexed, so CatalogNode returns null for the group IDs 100 and
                // 101 and for any ID outside 1 to 6.
                FNodes[ID] = Node;
            }
        }
    }
    // The catalog is complete when constructed, so there is nothing to wait for.
    void WaitFor() override {}
    QTreeWidgetItem *CatalogNode(int ID) const override
    {
        // Null means the catalog has no such entry; the windows then show an unknown entry for the
        // ID.
        const auto It = FNodes.find(ID);
        return It == FNodes.end() ? nullptr : It->second;
    }
    // Copies a catalog node into View under a copy of its group, reusing copies already registered
    // in Idx. Adding items 4 and 5 in turn therefore gives one copy of group 101 with two
    // children, and each copy carries the same record pointer as its catalog node.
    QTreeWidgetItem *AddNodePath(TTreeIndex *Idx, QTreeWidget *View, QTreeWidgetItem *Node) override
    {
        const auto *Record = static_cast<const TCatalogNodeData *>(ItemData(Node));
        QTreeWidgetItem *Parent = nullptr;
        // Only item nodes have a parent here; a group node passed in is copied as a top-level node
        // of View.
        if (QTreeWidgetItem *Gruppe = Node->parent()) {
            const auto *G = static_cast<const TCatalogNodeData *>(ItemData(Gruppe));
            Parent = Idx->GetTreeNode(G->ID);
            // The group copy is registered under the group's ID, 100 or 101, so the next item of
            // that group finds it instead of making a second one.
            if (!Parent) {
                Parent = new QTreeWidgetItem(View, {Gruppe->text(0)});
                SetItemData(Parent, ItemData(Gruppe));
                Idx->Add(G->ID, Parent);
            }
        }
        // A node already copied is returned unchanged, so a second call for the same ID adds no
        // duplicate.
        if (QTreeWidgetItem *Da = Idx->GetTreeNode(Record->ID))
            return Da;
        // Without a group the copy goes to the top level of View.
        auto *Copy = Parent ? new QTreeWidgetItem(Parent, {Node->text(0)}) : new QTreeWidgetItem(View, {Node->text(0)});
        SetItemData(Copy, ItemData(Node));
        Idx->Add(Record->ID, Copy);
        return Copy;
    }
    // Every node has the same meaning value 0.
    int Bedeutung(const QTreeWidgetItem *) const override { return 0; }

private:
    // Records of groups and items alike; both catalogs are function-local statics, so these live
    // until the program ends.
    std::vector<std::unique_ptr<TCatalogNodeData>> FRecords;
    std::vector<std::unique_ptr<QTreeWidgetItem>> FRoots;
    // Item IDs 1 to 6 mapped to their nodes; the group nodes are not in this map.
    std::map<int, QTreeWidgetItem *> FNodes;
};

// One symptom catalog for the whole run, built on first use; the order of the texts fixes IDs 1 to
// 6.
TKleinerKatalog &Symptome()
{
    static const char *const Texte[6] = {"Müdigkeit", "Kälteempfindlichkeit", "Nachtschweiß",
                                         "Kopfschmerz", "Schwindel", "Tinnitus"};
    // Function-local static, built once on the first call.
    static TKleinerKatalog K(Texte);
    return K;
}

// One point catalog for the whole run. Sorted by text, ID 5 comes before ID 4, so tree order and
// ID order differ within the second group.
TKleinerKatalog &Punkte()
{
    static const char *const Texte[6] = {"Lu 1", "Lu 5", "Lu 7", "Di 4", "Di 11", "Di 20"};
    static TKleinerKatalog K(Texte);
    return K;
}

// Records what the other windows announce: the WParam and the two numbers of
// the record (appointment and key, or the pair of a rubric text).
class TMithoerer : public TKeloForm
{
public:
    // Has no owner. Each test makes it after its setup steps, so only announcements sent from then
    // on are recorded.
    TMithoerer() : TKeloForm(nullptr, QStringLiteral("Mithoerer")) {}
    // One announcement: the raw WParam and two numbers taken from the record that came with it.
    struct TMeldung
    {
        WPARAM WParam;
        int Erste;
        int Zweite;
    };
    // Announcements in the order they arrived.
    std::vector<TMeldung> Meldungen;
    // Just the WParams in arrival order, for searching a key without caring about the numbers.
    std::vector<WPARAM> Params() const
    {
        std::vector<WPARAM> P;
        for (const TMeldung &M : Meldungen)
            P.push_back(M.WParam);
        return P;
    }

protected:
    // Inserts, changes and deletions all go to Merke; the form records no other kind of message.
    void DoInserted(TMessage &M) override { Merke(M); }
    void DoChanged(TMessage &M) override { Merke(M); }
    void DoDeleted(TMessage &M) override { Merke(M); }

private:
    // Reads the record LParam points at according to the message key: appointment data gives
    // appointment and patient, interview and treatment data give appointment and record ID, and
    // the two rubric text keys give the pair as sent. Any other key is dropped, so Meldungen holds
    // only these five kinds.
    void Merke(const TMessage &M)
    {
        switch (MessageKey(M.WParam)) {
        case MK_EINZELTERMINDATA: {
            const auto *D = ParamRecord<TEinzelterminData>(M.LParam);
            Meldungen.push_back({M.WParam, D->EinzelterminID, D->PatientenID});
            break;
        }
        case MK_BEFRAGUNGSDATA: {
            const auto *D = ParamRecord<TBefragungsData>(M.LParam);
            Meldungen.push_back({M.WParam, D->EinzelterminID, D->BefragungsID});
            break;
        }
        case MK_BEHANDLUNGSDATA: {
            const auto *D = ParamRecord<TBehandlungsData>(M.LParam);
            Meldungen.push_back({M.WParam, D->EinzelterminID, D->BehandlungsID});
            break;
        }
        case MK_BEFUND:
        // Both rubric text keys carry a TIDPair; the tests read First as the record ID and Second
        // as the rubric ID.
        case MK_BEHANDLUNGSINFO: {
            const auto *D = ParamRecord<TIDPair>(M.LParam);
            Meldungen.push_back({M.WParam, D->First, D->Second});
            break;
        }
        default: break;
        }
    }
};

// Chooses the window class, and through its Art() the tables and keys a test works with.
enum class TArt { Befragung, Behandlung };

// Gives gtest readable parameter names in failure output.
std::ostream &operator<<(std::ostream &Out, TArt Art)
{
    return Out << (Art == TArt::Befragung ? "Befragung" : "Behandlung");
}

// Base fixture: a database module with the five rubrics and one patient, the two small catalogs
// installed, and helpers to make appointments and open windows.
class TermineintraegeTest : public DatenModulFixture
{
protected:
    // The catalogs are installed after the module is open and before any test makes a window, and
    // TearDown resets them so later suites do not see them.
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        TfmBefundinformationen::SetSymptomkatalog(&Symptome());
        TfmTherapieinformationen::SetPunktkatalog(&Punkte());
        // Both rubric tables get the same rubrics 1, 2, 5, 22 and 23, so either kind of window
        // shows the same rubric IDs; the navigator test walks them in this order.
        for (const char *Tabelle : {"Befunde", "Informationen"}) {
            const QString T = QString::fromLatin1(Tabelle);
            // Deleting first makes the rubric list exact, whatever the language database held
            // before.
            execLng(QStringLiteral("DELETE FROM %1").arg(T));
            for (const auto &[ID, Rubrik] :
                 {std::pair{1, "Anamnese"}, {2, "Befinden"}, {5, "Schlaf"}, {22, "Zunge"}, {23, "Puls"}})
                execLng(QStringLiteral("INSERT INTO %1 (RubrikID, Rubrik) VALUES (:R, :T)").arg(T),
                        {ID, QString::fromUtf8(Rubrik)});
        }
        execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Meier', 'Anna')"));
        // Max(PatientenID) right after the insert is the new patient, since nothing else writes to
        // the table during the test.
        Anna = scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
    }
    void TearDown() override
    {
        // The catalogs are reset before the base tears the module down.
        TfmBefundinformationen::SetSymptomkatalog(nullptr);
        TfmTherapieinformationen::SetPunktkatalog(nullptr);
        DatenModulFixture::TearDown();
    }

    // Runs a statement on the language connection, binding Values to the statement's parameters by
    // position.
    void execLng(const QString &Sql, const QVariantList &Values = {})
    {
        TADOQuery Q(&module->ADOCKeloLng());
        Q.SetSQL(Sql);
        for (int I = 0; I < Values.size(); ++I)
            Q.Parameters()[I].SetValue(Values.at(I));
        Q.ExecSQL();
    }

    // Inserts a 9:00 to 9:30 appointment on a fixed day for the patient and returns its ID. Date
    // and time go in separate columns: the date columns get midnight of the day, the time columns
    // the time on 1899-12-30, the zero day of OLE automation dates. The tests pass Flag 1 for
    // interview appointments and 2 for treatment ones, the same value NeuerEintragTest expects a
    // window to write when it makes the appointment itself.
    int termin(int Flag)
    {
        execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                "EndUhrzeit, Flag, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, :F, 0)"),
                 {Anna, QDateTime(QDate(2026, 5, 4), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0)),
                  QDateTime(QDate(2026, 5, 4), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 30)), Flag});
        // The largest appointment ID is the one just inserted.
        return scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
    }

    // Makes a window of the class for Art with no owner and no host messages yet.
    static std::unique_ptr<TTermineintragsfenster> fenster(TArt Art)
    {
        std::unique_ptr<TTermineintragsfenster> F;
        if (Art == TArt::Befragung)
            F = std::make_unique<TfmBefundinformationen>(nullptr);
        else
            F = std::make_unique<TfmTherapieinformationen>(nullptr);
        // Cleared so closing the window cannot delete the object the unique_ptr owns.
        F->setAttribute(Qt::WA_DeleteOnClose, false);
        return F;
    }

    // As the patient window tells its docked pages.
    static void host(TTermineintragsfenster &F, int Key, int ID)
    {
        // WParam packs the key with MA_SHOW and LParam carries the ID; ID 0 names nothing, which
        // is how a test closes a patient's pages.
        TMessage M{WM_HOSTMESSAGE, MakeWParam(Key, MA_SHOW), LPARAM(ID), 0};
        F.DispatchDataMessage(M);
    }

    // A window of class T following Anna and her appointment Termin.
    template <typename T>
    std::unique_ptr<T> offen(int Termin)
    {
        auto F = std::make_unique<T>(nullptr);
        F->setAttribute(Qt::WA_DeleteOnClose, false);
        host(*F, MK_PATIENT, Anna);
        host(*F, F->Art().TerminKey, Termin);
        return F;
    }

    // Reads one value as int; a NULL value reads as 0.
    int zahl(const QString &Sql, const QVariantList &Values = {}) { return scalarData(Sql, Values).toInt(); }

    // Patient made in SetUp for every test; 0 until then.
    int Anna = 0;
};

// --- the begin of an appointment made now ---------------------------------------------------

struct TViertelFall
{
    // Case name used as the test suffix.
    const char *Name;
    // Clock time on the fixed day.
    QTime Jetzt;
    // Days the result moves past that day, 1 when rounding crosses midnight.
    int TageSpaeter;
    // Expected start time.
    QTime Beginn;
};

// Prints the case by its name instead of its bytes.
void PrintTo(const TViertelFall &F, std::ostream *Out) { *Out << F.Name; }

class ViertelstundenBeginnTest : public ::testing::TestWithParam<TViertelFall>
{
};

// Halfway cases go to the even quarter of the day: 10:07:30 lies halfway between 10:00, quarter
// 40, and 10:15, quarter 41, so it goes down to 40; 10:22:30 lies between quarters 41 and 42 and
// goes up to 42, that is 10:30.
TEST_P(ViertelstundenBeginnTest, RoundsToTheNearestQuarterHalfToEven)
{
    const TViertelFall &F = GetParam();
    const QDate Tag(2026, 5, 4);
    // The date is checked as well because 23:53 is 8 minutes past 23:45 and 7 before 24:00, which
    // rounds to 0:00 of the next day.
    const QDateTime B = ViertelstundenBeginn(QDateTime(Tag, F.Jetzt));
    EXPECT_EQ(B.date(), Tag.addDays(F.TageSpaeter));
    EXPECT_EQ(B.time(), F.Beginn);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, ViertelstundenBeginnTest,
    ::testing::Values(TViertelFall{"seven past goes down", QTime(10, 7), 0, QTime(10, 0)},
                      TViertelFall{"eight past goes up", QTime(10, 8), 0, QTime(10, 15)},
                      TViertelFall{"exact half to even quarter below", QTime(10, 7, 30), 0, QTime(10, 0)},
                      TViertelFall{"exact half to even quarter above", QTime(10, 22, 30), 0, QTime(10, 30)},
                      TViertelFall{"on a quarter stays", QTime(14, 45), 0, QTime(14, 45)},
                      TViertelFall{"just before midnight is next day", QTime(23, 53), 1, QTime(0, 0)},
                      TViertelFall{"just after midnight", QTime(0, 5), 0, QTime(0, 0)}),
    KeloTest::PrintedName());

// --- making a record with and without appointment -------------------------------------------

struct TNeuFall
{
    // Case name used as the test suffix.
    const char *Name;
    TArt Art;
    // Whether an appointment exists before the record is made.
    bool MitTermin;
};

void PrintTo(const TNeuFall &F, std::ostream *Out) { *Out << F.Name; }

class NeuerEintragTest : public TermineintraegeTest, public ::testing::WithParamInterface<TNeuFall>
{
};

// With an appointment the window uses it without asking. Without one it asks the question loaded
// as resource text 10, makes an appointment for the patient with the kind's flag and a
// quarter-hour slot starting at now rounded to the quarter, and announces that appointment before
// the record.
TEST_P(NeuerEintragTest, StoresTheRecordAndAnnouncesAppointmentAndRecord)
{
    const TNeuFall &Fall = GetParam();
    const bool Befragung = Fall.Art == TArt::Befragung;
    // The same flag values termin() is given, so the made appointment can be compared with them.
    const int Flag = Befragung ? 1 : 2;
    // ID 0 tells the window there is no appointment.
    const int Vorher = Fall.MitTermin ? termin(Flag) : 0;
    // Counted before any window exists, so the case without an appointment can show exactly one
    // added.
    const int TermineVorher = zahl(QStringLiteral("SELECT Count(*) FROM Einzeltermine"));
    auto F = fenster(Fall.Art);
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Vorher);
    // Made after the host messages, so only what NeuerEintrag announces is recorded.
    TMithoerer Ohr;

    ASSERT_TRUE(F->NeuerEintrag());

    const int Termin = F->EinzelterminID();
    const int ID = F->EintragID();
    ASSERT_GT(ID, 0);
    // The new record is the only one of its appointment.
    EXPECT_EQ(F->EintragIDs(), std::vector<int>{ID});
    // The record's row points to the appointment the window reports, whichever way it got it.
    EXPECT_EQ(zahl(QStringLiteral("SELECT EinzelterminID FROM %1 WHERE %2=:ID").arg(F->Art().Tabelle, F->Art().Schluessel),
                   {ID}),
              Termin);
    if (Fall.MitTermin) {
        EXPECT_EQ(Termin, Vorher);
        EXPECT_TRUE(messages.isEmpty()) << "no question when the appointment exists";
        EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Einzeltermine")), TermineVorher);
    } else {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], LoadResourceText(10));
        EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Einzeltermine")), TermineVorher + 1);
        EXPECT_EQ(zahl(QStringLiteral("SELECT Flag FROM Einzeltermine WHERE EinzelterminID=:T"), {Termin}), Flag);
        EXPECT_EQ(zahl(QStringLiteral("SELECT PatientenID FROM Einzeltermine WHERE EinzelterminID=:T"), {Termin}), Anna);
        // The stored color is pinned as the raw value the window writes.
        EXPECT_EQ(zahl(QStringLiteral("SELECT Farbe FROM Einzeltermine WHERE EinzelterminID=:T"), {Termin}), 15780518);
        TEinzelterminData T;
        ASSERT_TRUE(module->SetEinzelterminData(Termin, &T));
        // A whole quarter and no seconds: 10:07 stored as 10:00, never 10:07.
        EXPECT_EQ(T.BeginnUhrzeit.minute() % 15, 0);
        EXPECT_EQ(T.BeginnUhrzeit.second(), 0);
        const QDateTime Beginn(T.BeginnDatum, T.BeginnUhrzeit);
        // The slot ends 15 * 60 = 900 seconds after its start.
        EXPECT_EQ(Beginn.secsTo(QDateTime(T.EndDatum, T.EndUhrzeit)), 15 * 60);
        // Rounding moves a time by at most 7.5 minutes; 8 minutes leaves slack for the clock
        // moving on between the save and this check.
        EXPECT_LE(std::abs(Beginn.secsTo(QDateTime::currentDateTime())), 8 * 60) << "now, to the nearest quarter";
    }
    const int DatenKey = F->Art().DatenKey;
    // Exactly two announcements, in this order: the appointment changed, then the record inserted.
    ASSERT_EQ(Ohr.Meldungen.size(), 2u);
    EXPECT_EQ(Ohr.Meldungen[0].WParam, MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED));
    EXPECT_EQ(Ohr.Meldungen[0].Erste, Termin);
    EXPECT_EQ(Ohr.Meldungen[1].WParam, MakeWParam(DatenKey, MA_INSERTED));
    // Comparing with a fixed raw value makes a change to the key or action numbers fail here too,
    // not only a change of which key is sent.
    EXPECT_EQ(Ohr.Meldungen[1].WParam, WPARAM(Befragung ? 0x1320 : 0x1520));
    EXPECT_EQ(Ohr.Meldungen[1].Erste, Termin);
    // The insertion carries the appointment in First and the new record's ID in Second.
    EXPECT_EQ(Ohr.Meldungen[1].Zweite, ID);
}

// Crosses the two kinds of record with an appointment present or missing.
INSTANTIATE_TEST_SUITE_P(Faelle, NeuerEintragTest,
                         ::testing::Values(TNeuFall{"interview at an appointment", TArt::Befragung, true},
                                           TNeuFall{"interview without appointment", TArt::Befragung, false},
                                           TNeuFall{"treatment at an appointment", TArt::Behandlung, true},
                                           TNeuFall{"treatment without appointment", TArt::Behandlung, false}),
                         KeloTest::PrintedName());

// Runs each case once for interviews and once for treatments.
class ArtTest : public TermineintraegeTest, public ::testing::WithParamInterface<TArt>
{
};

// Every question is answered Cancel, so the appointment question is declined: no appointment and
// no record are written, EinzelterminID stays 0, and nothing is announced.
TEST_P(ArtTest, DecliningTheAppointmentQuestionMakesNothing)
{
    // Appends each question to the fixture's messages so the test can check which was asked.
    SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
        messages << Msg;
        return int(mrCancel);
    });
    auto F = fenster(GetParam());
    host(*F, MK_PATIENT, Anna);
    TMithoerer Ohr;
    EXPECT_FALSE(F->NeuerEintrag());
    EXPECT_EQ(messages, QStringList{LoadResourceText(10)});
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Einzeltermine")), 0);
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM %1").arg(F->Art().Tabelle)), 0);
    EXPECT_EQ(F->EinzelterminID(), 0);
    EXPECT_TRUE(Ohr.Meldungen.empty());
}

// A window that has had neither patient nor appointment is not Offen: making a record and storing
// a rubric text both fail without writing, and the new button stays disabled.
TEST_P(ArtTest, WithoutPatientAndAppointmentNothingIsOpen)
{
    auto F = fenster(GetParam());
    EXPECT_FALSE(F->Offen());
    EXPECT_FALSE(F->NeuerEintrag());
    EXPECT_FALSE(F->tbtnNeu()->isEnabled());
    EXPECT_FALSE(F->SetRubrikText(1, QStringLiteral("Text")));
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM %1").arg(F->Art().Tabelle)), 0);
}

TEST_P(ArtTest, RubricTextsAreStoredTrimmedAndReadBackPerRecord)
{
    const int Termin = termin(GetParam() == TArt::Befragung ? 1 : 2);
    auto F = fenster(GetParam());
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Termin);
    TMithoerer Ohr;
    // Typing a text with no record yet makes the record first.
    ASSERT_TRUE(F->SetRubrikText(2, QStringLiteral("rot, dünner Belag  ")));
    const int Erste = F->EintragID();
    ASSERT_GT(Erste, 0);
    ASSERT_TRUE(F->SetRubrikText(5, QStringLiteral("schlüpfrig")));
    // A text of blanks succeeds but keeps no row, so the count below is 2, rubrics 2 and 5.
    ASSERT_TRUE(F->SetRubrikText(1, QStringLiteral("   ")));
    const QString Sql = QStringLiteral("SELECT Count(*) FROM %1 WHERE %2=:ID").arg(F->Art().Texttabelle, F->Art().Schluessel);
    EXPECT_EQ(zahl(Sql, {Erste}), 2) << "a text of blanks keeps no row";
    // No record filter is needed here: rubric 2 has text in one record only.
    EXPECT_EQ(scalarData(QStringLiteral("SELECT %1 FROM %2 WHERE RubrikID=2").arg(F->Art().Textspalte, F->Art().Texttabelle))
                  .toString(),
              QStringLiteral("rot, dünner Belag"));
    const WPARAM Geaendert = MakeWParam(F->Art().TextKey, MA_CHANGED);
    // Raw values pinned, as for the record insertion.
    EXPECT_EQ(Geaendert, WPARAM(GetParam() == TArt::Befragung ? 0x1430 : 0x1630));
    const auto P = Ohr.Params();
    // Searched anywhere in the list, since making the record announced its insertion first.
    EXPECT_NE(std::find(P.begin(), P.end(), Geaendert), P.end());
    // The last announcement comes from the blank text in rubric 1: even a text that keeps no row
    // is announced as a change, with the record in First and rubric 1 in Second.
    EXPECT_EQ(Ohr.Meldungen.back().Erste, Erste);
    EXPECT_EQ(Ohr.Meldungen.back().Zweite, 1);

    // A second record has none of them; going back shows exactly the two.
    ASSERT_TRUE(F->NeuerEintrag());
    // The new record shows an empty rubric 2, both through RubrikText and in the memo itself.
    EXPECT_EQ(F->RubrikText(2), QString());
    EXPECT_EQ(F->RubrikMemo(2)->toPlainText(), QString());
    // A fresh window reads the first record straight from the database; rubric 1 reads empty
    // because its blank text kept no row.
    auto G = fenster(GetParam());
    host(*G, MK_PATIENT, Anna);
    host(*G, G->Art().TerminKey, Termin);
    host(*G, G->Art().EintragKey, Erste);
    EXPECT_EQ(G->RubrikText(1), QString());
    EXPECT_EQ(G->RubrikMemo(2)->toPlainText(), QStringLiteral("rot, dünner Belag"));
    EXPECT_EQ(G->RubrikMemo(5)->toPlainText(), QStringLiteral("schlüpfrig"));
}

// Deleting asks with the kind's LoeschText question, then removes the record and its rubric texts;
// the window is left with no record and two announcements follow, the second being the deletion
// with the record's ID.
TEST_P(ArtTest, DeletingAskesThenRemovesRecordTextsAndAnnouncesIt)
{
    const int Termin = termin(GetParam() == TArt::Befragung ? 1 : 2);
    auto F = fenster(GetParam());
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Termin);
    ASSERT_TRUE(F->SetRubrikText(1, QStringLiteral("Kopfschmerz seit Tagen")));
    const int ID = F->EintragID();
    // Cleared so only the delete question is compared below.
    messages.clear();
    TMithoerer Ohr;
    ASSERT_TRUE(F->LoescheEintrag());
    EXPECT_EQ(messages, QStringList{LoadResourceText(F->Art().LoeschText)});
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM %1").arg(F->Art().Tabelle)), 0);
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM %1").arg(F->Art().Texttabelle)), 0);
    EXPECT_EQ(F->EintragID(), 0);
    ASSERT_EQ(Ohr.Meldungen.size(), 2u);
    EXPECT_EQ(Ohr.Meldungen[1].WParam, WPARAM(GetParam() == TArt::Befragung ? 0x1310 : 0x1510));
    EXPECT_EQ(Ohr.Meldungen[1].Zweite, ID);
}

// Two records at one appointment: a second window opened on it lists both in order and shows the
// first with its stored description. A description stored in the first window reaches the second
// without another host message, and choosing the second record there shows its empty description.
TEST_P(ArtTest, FollowsTheHostAndAnotherWindowsChange)
{
    const int Termin = termin(GetParam() == TArt::Befragung ? 1 : 2);
    auto F = fenster(GetParam());
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Termin);
    ASSERT_TRUE(F->NeuerEintrag());
    ASSERT_TRUE(F->SetBeschreibung(QStringLiteral("Erstbefund")));
    const int Erste = F->EintragID();
    ASSERT_TRUE(F->NeuerEintrag());
    const int Zweite = F->EintragID();

    auto G = fenster(GetParam());
    host(*G, MK_PATIENT, Anna);
    host(*G, G->Art().TerminKey, Termin);
    EXPECT_EQ(G->EintragIDs(), (std::vector<int>{Erste, Zweite}));
    EXPECT_EQ(G->EintragID(), Erste) << "the first record of the appointment";
    EXPECT_EQ(G->cbxBeschreibung()->currentText(), QStringLiteral("Erstbefund"));
    // A change made in the first window shows in the other at once.
    host(*F, F->Art().EintragKey, Erste);
    ASSERT_TRUE(F->SetBeschreibung(QStringLiteral("Kontrolle")));
    EXPECT_EQ(G->Beschreibung(), QStringLiteral("Kontrolle"));
    host(*G, G->Art().EintragKey, Zweite);
    EXPECT_EQ(G->EintragID(), Zweite);
    EXPECT_EQ(G->Beschreibung(), QString());
}

// The access log gets one row per change of patient, not per host message: choosing an appointment
// or a record, or sending the same patient again, adds nothing, while switching to another patient
// and back logs each once more.
TEST_P(ArtTest, OpeningAPatientsPagesIsLoggedOncePerChangeOfPatient)
{
    const int Termin = termin(GetParam() == TArt::Befragung ? 1 : 2);
    execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Schulz', 'Ben')"));
    const int Ben = zahl(QStringLiteral("SELECT Max(PatientenID) FROM Patienten"));
    // Counts the opening rows logged for one patient.
    auto Geoeffnet = [&](int Patient) {
        return zahl(QStringLiteral("SELECT Count(*) FROM Zugriffsprotokoll WHERE PatientenID=:P AND Aktion=:A"),
                    {Patient, Zugriffsprotokoll::Geoeffnet});
    };
    auto F = fenster(GetParam());
    host(*F, MK_PATIENT, Anna);
    EXPECT_EQ(Geoeffnet(Anna), 1);
    // Clicks within the same patient's pages are no new opening.
    host(*F, F->Art().TerminKey, Termin);
    ASSERT_TRUE(F->NeuerEintrag());
    ASSERT_TRUE(F->NeuerEintrag());
    host(*F, F->Art().EintragKey, F->EintragIDs().front());
    // The same patient again is no change, so the count stays at 1.
    host(*F, MK_PATIENT, Anna);
    EXPECT_EQ(Geoeffnet(Anna), 1);
    host(*F, MK_PATIENT, Ben);
    // Back from the other patient is a change, which makes the second row for the first patient.
    host(*F, MK_PATIENT, Anna);
    EXPECT_EQ(Geoeffnet(Ben), 1);
    EXPECT_EQ(Geoeffnet(Anna), 2);
    const auto Eintraege = Zugriffsprotokoll::Eintraege(module->ADOCKeloDaten(), Ben);
    ASSERT_EQ(Eintraege.size(), 1u);
    // The log row names the page by the window's title.
    EXPECT_EQ(Eintraege[0].Angabe, F->windowTitle());
    // Closing the pages (no patient) is no opening either.
    host(*F, MK_PATIENT, 0);
    // Patient 0 writes no row, which would read back with a NULL patient.
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Zugriffsprotokoll WHERE PatientenID IS NULL")), 0);
}

// Names the two instances by kind instead of by index.
INSTANTIATE_TEST_SUITE_P(Arten, ArtTest, ::testing::Values(TArt::Befragung, TArt::Behandlung),
                         [](const ::testing::TestParamInfo<TArt> &I) {
                             return I.param == TArt::Befragung ? std::string("Befragung") : std::string("Behandlung");
                         });

// --- a rubric text shown for the next record -------------------------------------------------

// The next record's text shows as in a fresh memo whatever the memo held:
// the same text, a text typed and taken back, a text scrolled to its end.
struct TNaechsterFall
{
    // Case name used as the test suffix.
    const char *Name;
    const char *Erster;   // the first record's text
    const char *Zweiter;  // the second record's text
    const char *Getippt;  // typed at the end of the first record's text, then taken back by Backspace
};

void PrintTo(const TNaechsterFall &F, std::ostream *Out) { *Out << F.Name; }

class NaechsterEintragTest : public TermineintraegeTest, public ::testing::WithParamInterface<TNaechsterFall>
{
};

// Both records are inserted straight into the tables and the window loads them when opened on the
// appointment. Typing at the end of the first record's text and taking it back with as many
// Backspaces leaves the same text but fills the undo history and marks the memo modified. After
// switching to the second record the memo must have no undo, not be modified, have the cursor at 0
// with no selection, and ignore Ctrl+Z. The same-text cases catch a switch that leaves the memo
// alone because the text did not change.
TEST_P(NaechsterEintragTest, TheMemoShowsTheNextRecordsTextAsAFreshOne)
{
    const TNaechsterFall &Fall = GetParam();
    const int Termin = termin(1);
    for (const char *Text : {Fall.Erster, Fall.Zweiter}) {
        execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID) VALUES (:T)"), {Termin});
        // An empty case string inserts no finding, so that record has no text in rubric 2.
        if (*Text)
            execData(QStringLiteral("INSERT INTO Befragungsbefunde (BefragungsID, RubrikID, Befund) VALUES "
                                    "((SELECT Max(BefragungsID) FROM Befragungen), 2, :B)"),
                     {QString::fromUtf8(Text)});
    }
    auto F = offen<TfmBefundinformationen>(Termin);
    ASSERT_EQ(F->EintragIDs().size(), 2u);
    // Shown so that focus and key events reach the memo.
    F->show();
    QPlainTextEdit *Memo = F->RubrikMemo(2);
    ASSERT_EQ(Memo->toPlainText(), QString::fromUtf8(Fall.Erster));
    Memo->setFocus();
    // Ctrl+End puts the cursor at the end of the text before typing.
    QTest::keyClick(Memo, Qt::Key_End, Qt::ControlModifier);
    const QString Getippt = QString::fromUtf8(Fall.Getippt);
    for (const QChar Zeichen : Getippt)
        QTest::sendKeyEvent(QTest::Click, Memo, Qt::Key_unknown, QString(Zeichen), Qt::NoModifier);
    for (int I = 0; I < Getippt.size(); ++I)
        QTest::keyClick(Memo, Qt::Key_Backspace);
    // Precondition: the typing was fully taken back.
    ASSERT_EQ(Memo->toPlainText(), QString::fromUtf8(Fall.Erster));

    // Chooses the last listed record, the second, as the host would.
    host(*F, MK_BEFRAGUNG, F->EintragIDs().back());
    ASSERT_EQ(F->EintragID(), F->EintragIDs().back());
    EXPECT_EQ(Memo->toPlainText(), QString::fromUtf8(Fall.Zweiter));
    EXPECT_FALSE(Memo->document()->isUndoAvailable()) << "the first record's typing is not the second's to undo";
    EXPECT_FALSE(Memo->document()->isModified());
    EXPECT_EQ(Memo->textCursor().position(), 0);
    EXPECT_FALSE(Memo->textCursor().hasSelection());
    // If the first record's undo history were kept, Ctrl+Z would bring back text from it here.
    QTest::keyClick(Memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Memo->toPlainText(), QString::fromUtf8(Fall.Zweiter));
}

// The first two cases cover empty memos, the next two an unchanged text, the last two a real
// change of text.
INSTANTIATE_TEST_SUITE_P(
    Faelle, NaechsterEintragTest,
    ::testing::Values(TNaechsterFall{"both_empty", "", "", ""},
                      TNaechsterFall{"both_empty_after_typing_taken_back", "", "", "abc"},
                      TNaechsterFall{"the_same_text", "blass, feucht", "blass, feucht", ""},
                      TNaechsterFall{"the_same_text_after_typing_taken_back", "blass, feucht", "blass, feucht", " rot"},
                      TNaechsterFall{"another_text", "blass", "rot, gelber Belag", ""},
                      TNaechsterFall{"an_empty_one_after_a_text", "Zunge dick", "", ""}),
    KeloTest::PrintedName());

// --- symptoms of an interview ----------------------------------------------------------------

QStringList Texte(QTreeWidget *Tree)
{
    // Flattens the tree depth first into one line per node, indented two blanks per level: a group
    // and its item give "Gruppe 1" and "  Müdigkeit".
    QStringList T;
    // Recursive lambda held in std::function so it can call itself.
    std::function<void(QTreeWidgetItem *, int)> Walk = [&](QTreeWidgetItem *Node, int Tiefe) {
        T << QString(Tiefe * 2, QLatin1Char(' ')) + Node->text(0);
        for (int I = 0; I < Node->childCount(); ++I)
            Walk(Node->child(I), Tiefe + 1);
    };
    for (int I = 0; I < Tree->topLevelItemCount(); ++I)
        Walk(Tree->topLevelItem(I), 0);
    return T;
}

// Choosing symptoms with no record makes the interview and stores the IDs in the catalog ID list
// format in chosen order 5, 1, 4. The tree is not built until its tab is shown; then symptom 1
// shows under the first group and 4 and 5 under the second. Another window reads the stored order
// back, and an empty choice stores NULL.
TEST_F(TermineintraegeTest, SymptomListIsStoredInTheCatalogListFormatAndShownLazily)
{
    const int Termin = termin(1);
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
    TMithoerer Ohr;
    // SetSymptomIDs takes IDs in the order to store.
    ASSERT_TRUE(F.SetSymptomIDs({5, 1, 4}));
    const int ID = F.EintragID();
    ASSERT_GT(ID, 0) << "choosing symptoms makes the interview";
    EXPECT_EQ(scalarData(QStringLiteral("SELECT SymptomIDList FROM Befragungen WHERE BefragungsID=:ID"), {ID}).toByteArray(),
              FormatCatalogIDList({5, 1, 4}));
    // The list change is announced last, pinned as a raw value.
    EXPECT_EQ(Ohr.Params().back(), WPARAM(0x1330));
    EXPECT_FALSE(F.SymptomeGeladen()) << "the tree waits for its page";
    // Showing the tab is what builds the tree.
    F.Tabs()->setCurrentIndex(TfmBefundinformationen::TabSymptome);
    EXPECT_TRUE(F.SymptomeGeladen());
    // Chosen as 5, 1, 4 but shown under their groups: the tree does not keep the stored order.
    EXPECT_EQ(Texte(F.trvSymptome()),
              (QStringList{"Gruppe 1", "  Müdigkeit", "Gruppe 2", "  Kopfschmerz", "  Schwindel"}));

    // Another window reads the same list back in stored order.
    auto GP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &G = *GP;
    EXPECT_EQ(G.SymptomIDs(), (std::vector<int>{5, 1, 4}));
    // An empty choice stores no value at all.
    ASSERT_TRUE(F.SetSymptomIDs({}));
    EXPECT_TRUE(scalarData(QStringLiteral("SELECT SymptomIDList FROM Befragungen WHERE BefragungsID=:ID"), {ID}).isNull());
}

// The button for the previous symptoms is disabled while no interview has a list. After a second
// interview is made, confirming the question loaded as resource text 98 copies 2 and 3 from the
// first.
TEST_F(TermineintraegeTest, PreviousSymptomsComeFromTheLatestInterviewWithAList)
{
    const int Termin = termin(1);
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
    EXPECT_FALSE(F.tbtnLetzteSymptome()->isEnabled()) << "no interview has a list yet";
    ASSERT_TRUE(F.SetSymptomIDs({2, 3}));
    ASSERT_TRUE(F.NeuerEintrag());
    EXPECT_TRUE(F.tbtnLetzteSymptome()->isEnabled());
    // Cleared so only the copy question is compared.
    messages.clear();
    // Answers Yes so the copy goes ahead.
    SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
        messages << Msg;
        return int(mrYes);
    });
    ASSERT_TRUE(F.tbtnLetzteSymptomeClick());
    EXPECT_EQ(messages, QStringList{LoadResourceText(98)});
    EXPECT_EQ(F.SymptomIDs(), (std::vector<int>{2, 3}));
}

// --- entries the catalog no longer holds ------------------------------------------------------

TEST_F(TermineintraegeTest, UnknownSymptomsAreShownAndKeptOnTheNextSave)
{
    // Symptom 99 is not in the catalog; it shows as an unknown entry and stays in SymptomIDs in
    // stored order. Storing a description and a rubric text leaves the stored list byte for byte
    // as it was, and MitUnbekannten merges the fresh choice 2, 5 with 99 from the stored list into
    // 2, 5, 99.
    const int Termin = termin(1);
    // Catalog entries 4 and 1 with the lost 99 between them.
    const QByteArray Liste = FormatCatalogIDList({4, 99, 1});
    execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, SymptomIDList) VALUES (:T, :L)"), {Termin, Liste});
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
    // Shows the symptom tab so the tree is built.
    F.Tabs()->setCurrentIndex(TfmBefundinformationen::TabSymptome);
    EXPECT_TRUE(Texte(F.trvSymptome()).contains(QStringLiteral("unbekannter Eintrag (ID 99)")));
    EXPECT_EQ(F.SymptomIDs(), (std::vector<int>{4, 99, 1}));
    // Saving something else leaves the list as it was.
    ASSERT_TRUE(F.SetBeschreibung(QStringLiteral("Verlauf")));
    ASSERT_TRUE(F.SetRubrikText(1, QStringLiteral("besser")));
    EXPECT_EQ(scalarData(QStringLiteral("SELECT SymptomIDList FROM Befragungen")).toByteArray(), Liste);
    // A new choice from the catalog keeps what the catalog could not offer.
    const std::vector<int> Neu = TTermineintragsfenster::MitUnbekannten({2, 5}, F.SymptomIDs(), &Symptome());
    EXPECT_EQ(Neu, (std::vector<int>{2, 5, 99}));
    ASSERT_TRUE(F.SetSymptomIDs(Neu));
    EXPECT_EQ(ParseCatalogIDList(scalarData(QStringLiteral("SELECT SymptomIDList FROM Befragungen"))),
              (std::vector<int>{2, 5, 99}));
}

// A symptom the catalog merged into another entry: the interview stored its
// old key and reads, shows and hands on the kept entry instead of an
// unknown one.
TEST_F(TermineintraegeTest, AnInterviewThatStoredAMergedSymptomShowsTheKeptEntry)
{
    // Old key 99 is mapped to kept entry 4, so the stored list 99, 1, 4 reads as 4, 1: 99 becomes
    // 4, 1 stays, and the second 4 is dropped. The tree then has no unknown entry, and the
    // previous symptoms copied into a later interview are 4 and 1.
    execData(QStringLiteral("INSERT INTO Symptomzusammenfuehrungen (AlteSymptomID, SymptomgliederungsID) VALUES (99, 4)"));
    const int Termin = termin(1);
    const QByteArray Liste = FormatCatalogIDList({99, 1, 4});
    execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, SymptomIDList) VALUES (:T, :L)"), {Termin, Liste});
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
    EXPECT_EQ(F.SymptomIDs(), (std::vector<int>{4, 1}));
    F.Tabs()->setCurrentIndex(TfmBefundinformationen::TabSymptome);
    EXPECT_EQ(Texte(F.trvSymptome()), (QStringList{"Gruppe 1", "  Müdigkeit", "Gruppe 2", "  Kopfschmerz"}));
    // A new choice from the catalog keeps no old key beside the kept one.
    EXPECT_EQ(TTermineintragsfenster::MitUnbekannten({2}, F.SymptomIDs(), &Symptome()), (std::vector<int>{2}));

    // The next interview's "previous symptoms" are the kept entries too.
    ASSERT_TRUE(F.NeuerEintrag());
    // Answers every question with Yes without recording it.
    SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons, int) { return int(mrYes); });
    ASSERT_TRUE(F.tbtnLetzteSymptomeClick());
    EXPECT_EQ(F.SymptomIDs(), (std::vector<int>{4, 1}));
}

struct TUnbekanntFall
{
    const char *Name;
    // Choice just made from the catalog.
    std::vector<int> Gewaehlt;
    // List stored before the choice.
    std::vector<int> Gespeichert;
    // False passes no catalog, so no stored ID can be found in it.
    bool MitKatalog;
    // Expected merge.
    std::vector<int> Ergebnis;
};

void PrintTo(const TUnbekanntFall &F, std::ostream *Out) { *Out << F.Name; }

class MitUnbekanntenTest : public ::testing::TestWithParam<TUnbekanntFall>
{
};

// The result is the choice followed by each stored ID the catalog has no node for, once. Without a
// catalog every stored ID not chosen is appended: choice 1 with stored 2, 3 gives 1, 2, 3.
TEST_P(MitUnbekanntenTest, KeepsOnlyWhatTheCatalogCouldNotOffer)
{
    const TUnbekanntFall &F = GetParam();
    EXPECT_EQ(TTermineintragsfenster::MitUnbekannten(F.Gewaehlt, F.Gespeichert, F.MitKatalog ? &Symptome() : nullptr),
              F.Ergebnis);
}

// Catalog entry 2 is dropped when deselected, while unknown 77 and 88 stay whether chosen,
// unchosen or with an empty choice.
INSTANTIATE_TEST_SUITE_P(
    Faelle, MitUnbekanntenTest,
    ::testing::Values(TUnbekanntFall{"deselected known entry goes", {1}, {1, 2}, true, {1}},
                      TUnbekanntFall{"unknown entry stays after the choice", {3}, {77, 1}, true, {3, 77}},
                      TUnbekanntFall{"unknown entry is not doubled", {77}, {77}, true, {77}},
                      TUnbekanntFall{"empty choice keeps only unknown", {}, {2, 88}, true, {88}},
                      TUnbekanntFall{"without catalog every old entry stays", {1}, {2, 3}, false, {1, 2, 3}}),
    KeloTest::PrintedName());

// --- points of a treatment --------------------------------------------------------------------

class BehandlungspunkteTest : public TermineintraegeTest
{
protected:
    // Reads every point row ordered by point ID; a NULL status becomes -1 so a point with no
    // method can be compared inside a vector. Each test here has a single treatment, so these are
    // its points.
    std::vector<TTherapiepunkt> gespeichert()
    {
        std::vector<TTherapiepunkt> P;
        TADOQuery Q(&module->ADOCKeloDaten());
        Q.SetSQL(QStringLiteral("SELECT PunktID, Status FROM Behandlungspunkte ORDER BY PunktID"));
        Q.Open();
        for (; !Q.Eof(); Q.Next())
            P.push_back({Q.Fields(0)->AsInteger(), Q.Fields(1)->IsNull() ? -1 : Q.Fields(1)->AsInteger()});
        return P;
    }
};

// Choosing points without a treatment makes the treatment first, then one row per point with no
// method; the rows read 1, 3, 4 because gespeichert sorts them.
TEST_F(BehandlungspunkteTest, ChoosingPointsForANewTreatmentStoresItFirstThenNeutralPoints)
{
    const int Termin = termin(2);
    auto FP = offen<TfmTherapieinformationen>(Termin);
    TfmTherapieinformationen &F = *FP;
    ASSERT_TRUE(F.SetPunkte({4, 1, 3}));
    EXPECT_GT(F.EintragID(), 0);
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Behandlungen")), 1);
    EXPECT_EQ(gespeichert(), (std::vector<TTherapiepunkt>{{1, -1}, {3, -1}, {4, -1}})) << "-1: no value";
}

TEST_F(BehandlungspunkteTest, MethodsAreStoredAndSurviveARechoiceOfTheirPoints)
{
    const int Termin = termin(2);
    auto FP = offen<TfmTherapieinformationen>(Termin);
    TfmTherapieinformationen &F = *FP;
    ASSERT_TRUE(F.SetPunkte({1, 4, 5}));
    // Point 1 gets method 1, point 4 method 3.
    ASSERT_TRUE(F.SetMethode(1, 1));
    ASSERT_TRUE(F.SetMethode(4, 3));
    EXPECT_EQ(gespeichert(), (std::vector<TTherapiepunkt>{{1, 1}, {4, 3}, {5, -1}}));
    // Method 0 is neutral and stored as NULL.
    ASSERT_TRUE(F.SetMethode(4, 0));
    EXPECT_EQ(gespeichert(), (std::vector<TTherapiepunkt>{{1, 1}, {4, -1}, {5, -1}})) << "neutral is no value";
    EXPECT_FALSE(F.SetMethode(6, 2)) << "a point not in the treatment";
    // Deselecting 5 and adding 6 keeps the method of 1.
    ASSERT_TRUE(F.SetPunkte({1, 4, 6}));
    EXPECT_EQ(gespeichert(), (std::vector<TTherapiepunkt>{{1, 1}, {4, -1}, {6, -1}}));

    // The tree shows the points with their method once its page shows.
    F.Tabs()->setCurrentIndex(TfmTherapieinformationen::TabAkupunktur);
    ASSERT_NE(F.PunktNode(1), nullptr);
    EXPECT_EQ(F.PunktNode(1)->text(0), QStringLiteral("Lu 1"));
    // The method is the state image in front of the point: 1 sedate, 0 neutral.
    EXPECT_EQ(TAVLTreeView::NodeStateIndex(F.PunktNode(1)), 1);
    EXPECT_EQ(F.PunktNode(1)->toolTip(0), QStringLiteral("Sedieren"));
    EXPECT_EQ(TAVLTreeView::NodeStateIndex(F.PunktNode(6)), 0);
    // The method shows only as the state image and tooltip, not as a second column.
    EXPECT_EQ(F.PunktNode(1)->treeWidget()->columnCount(), 1) << "no text far right of the point";
}

// Points get language texts equal to the catalog texts, so export and window can be compared by
// text. Point 42 is not in the catalog; the export still has four rows, and for each row the
// point's text, status and method text must match the window's node text, state index and the
// start of its tooltip.
TEST_F(BehandlungspunkteTest, TheDataAccessExportNamesEachPointAndMethodAsTheTherapyWindowShowsThem)
{
    for (int ID = 1; ID <= 6; ++ID)
        execLng(QStringLiteral("INSERT INTO Akupunkturpunktangaben (PunktID, Kodierung) VALUES (:I, :K)"),
                {ID, Punkte().CatalogNode(ID)->text(0)});
    const int Termin = termin(2);
    auto FP = offen<TfmTherapieinformationen>(Termin);
    TfmTherapieinformationen &F = *FP;
    // 42 is a point the catalog lost.
    ASSERT_TRUE(F.SetPunkte({1, 4, 5, 42}));
    ASSERT_TRUE(F.SetMethode(1, 1));
    ASSERT_TRUE(F.SetMethode(4, 3));
    // Showing the tab builds the tree, so PunktNode finds each point.
    F.Tabs()->setCurrentIndex(TfmTherapieinformationen::TabAkupunktur);

    TDatenauskunft Auskunft(&module->ADOCKeloDaten(), &module->ADOCKeloLng());
    ASSERT_TRUE(Auskunft.Lesen(Anna));
    const QJsonArray Zeilen =
        Auskunft.Json().object().value(QStringLiteral("Tabellen")).toObject().value(QStringLiteral("Behandlungspunkte")).toArray();
    ASSERT_EQ(Zeilen.size(), 4);
    for (const QJsonValue &Zeile : Zeilen) {
        const QJsonObject Punkt = Zeile.toObject().value(QStringLiteral("Punkt")).toObject();
        const QJsonObject Methode = Zeile.toObject().value(QStringLiteral("Nadeltechnik")).toObject();
        QTreeWidgetItem *Node = F.PunktNode(Punkt.value(QStringLiteral("ID")).toInt());
        ASSERT_NE(Node, nullptr);
        EXPECT_EQ(Punkt.value(QStringLiteral("Text")).toString(), Node->text(0));
        // The window's sign: 0 neutral, else the stored method.
        EXPECT_EQ(Methode.value(QStringLiteral("Status")).toInt(0), TAVLTreeView::NodeStateIndex(Node));
        const QString Zeichen = Node->toolTip(0);
        // Only the start is compared, so the tooltip may hold more after the method's name.
        EXPECT_TRUE(Zeichen.startsWith(Methode.value(QStringLiteral("Text")).toString())) << Zeichen.toStdString();
    }
}

// What the findings window shows of one interview: its description, the
// appointment its floating caption names, the chosen symptoms (the item
// nodes of its tree, unknown entries included) and the text under each
// rubric's caption.
struct TBefundAnsicht
{
    // Text shown in the description box.
    QString Beschreibung;
    // Text the data module gives for the interview's appointment.
    QString Termin;
    // Texts of the childless nodes of the symptom tree.
    QStringList Symptome;
    // Each non-empty rubric text keyed by the title of the group box around its memo.
    QMap<QString, QString> Befunde;
};

// Collects what the findings window shows for its current interview: shows the symptom tab so the
// tree is built, gathers the tree's childless nodes, and keys each non-empty rubric text by its
// group box title; then returns to tab 0.
TBefundAnsicht Angezeigt(TfmBefundinformationen &F, TADODatenModule &Daten)
{
    TBefundAnsicht A;
    A.Beschreibung = F.cbxBeschreibung()->currentText();
    A.Termin = Daten.Einzelterminkennzeichnung(F.EinzelterminID());
    F.Tabs()->setCurrentIndex(TfmBefundinformationen::TabSymptome);
    // Childless nodes are the items, unknown entries included; groups have children and are left
    // out.
    std::function<void(QTreeWidgetItem *)> Blaetter = [&](QTreeWidgetItem *Node) {
        if (Node->childCount() == 0)
            A.Symptome << Node->text(0);
        for (int I = 0; I < Node->childCount(); ++I)
            Blaetter(Node->child(I));
    };
    for (int I = 0; I < F.trvSymptome()->topLevelItemCount(); ++I)
        Blaetter(F.trvSymptome()->topLevelItem(I));
    for (const TRubrik &R : F.Rubriken()) {
        QPlainTextEdit *Memo = F.RubrikMemo(R.RubrikID);
        // A memo whose parent is not a group box has no caption and is not collected.
        auto *Kasten = qobject_cast<QGroupBox *>(Memo ? Memo->parentWidget() : nullptr);
        if (Kasten && !Memo->toPlainText().isEmpty())
            A.Befunde.insert(Kasten->title(), Memo->toPlainText());
    }
    // Back to the first tab so the next call starts from the same state.
    F.Tabs()->setCurrentIndex(0);
    return A;
}

// Two interviews at one appointment, the second with the lost symptom 99 and findings under
// another rubric. Each exported interview is chosen in the window and compared with what the
// window shows: description, the day of its appointment, the symptom names and the findings by
// rubric caption.
TEST_F(TermineintraegeTest, TheDataAccessExportHoldsEachInterviewAsTheFindingsWindowShowsIt)
{
    // Language texts equal to the catalog's, so names match on both sides.
    for (int ID = 1; ID <= 6; ++ID)
        execLng(QStringLiteral("INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (:I, :T)"),
                {ID, Symptome().CatalogNode(ID)->text(0)});
    const int Termin = termin(1);
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
    // Two interviews at the appointment, the second with a symptom the
    // catalog lost and findings under other rubrics.
    ASSERT_TRUE(F.SetBeschreibung(QStringLiteral("Erstbefund")));
    ASSERT_TRUE(F.SetSymptomIDs({5, 1, 4}));
    ASSERT_TRUE(F.SetRubrikText(1, QStringLiteral("seit drei Wochen Kopfschmerz")));
    ASSERT_TRUE(F.SetRubrikText(22, QStringLiteral("rot, Zahneindrücke")));
    ASSERT_TRUE(F.NeuerEintrag());
    ASSERT_TRUE(F.SetBeschreibung(QStringLiteral("Kontrolle")));
    ASSERT_TRUE(F.SetSymptomIDs({2, 99}));
    ASSERT_TRUE(F.SetRubrikText(23, QStringLiteral("schlüpfrig")));

    TDatenauskunft Auskunft(&module->ADOCKeloDaten(), &module->ADOCKeloLng());
    ASSERT_TRUE(Auskunft.Lesen(Anna));
    const QJsonObject Tabellen = Auskunft.Json().object().value(QStringLiteral("Tabellen")).toObject();
    const QJsonArray Befragungen = Tabellen.value(QStringLiteral("Befragungen")).toArray();
    const QJsonArray Befunde = Tabellen.value(QStringLiteral("Befragungsbefunde")).toArray();
    ASSERT_EQ(Befragungen.size(), 2);
    for (const QJsonValue &Wert : Befragungen) {
        const QJsonObject Befragung = Wert.toObject();
        const int ID = Befragung.value(QStringLiteral("ID")).toInt();
        SCOPED_TRACE(Befragung.value(QStringLiteral("Beschreibung")).toString().toStdString());
        // Chooses the exported interview in the window by its ID.
        host(F, F.Art().EintragKey, ID);
        ASSERT_EQ(F.EintragID(), ID);
        const TBefundAnsicht Fenster = Angezeigt(F, *module);

        EXPECT_EQ(Befragung.value(QStringLiteral("Beschreibung")).toString(), Fenster.Beschreibung);
        // The caption names the appointment by its day, the export by day and time.
        const QString Termintext = Befragung.value(QStringLiteral("Termin")).toObject().value(QStringLiteral("Text")).toString();
        // The day is the part of the caption before the first ", ".
        const QString Tag = Fenster.Termin.section(QStringLiteral(", "), 0, 0);
        // The fixed day termin() uses.
        EXPECT_EQ(Tag, QStringLiteral("04.05.2026"));
        EXPECT_TRUE(Termintext.startsWith(Tag + QStringLiteral(", "))) << Fenster.Termin.toStdString() << " / "
                                                                         << Termintext.toStdString();
        // The window shows the symptoms under their groups, the export in
        // stored order: the same names either way.
        QStringList Symptomnamen;
        for (const QJsonValue &S : Befragung.value(QStringLiteral("Symptome")).toArray())
            Symptomnamen << S.toObject().value(QStringLiteral("Text")).toString();
        QStringList Gezeigt = Fenster.Symptome;
        // Sorted on both sides because the tree shows groups while the export keeps stored order.
        Symptomnamen.sort();
        Gezeigt.sort();
        EXPECT_EQ(Symptomnamen, Gezeigt);
        QMap<QString, QString> Exportiert;
        // The export lists findings of every interview; only this interview's are compared.
        for (const QJsonValue &B : Befunde)
            if (B.toObject().value(QStringLiteral("Befragung")).toObject().value(QStringLiteral("ID")).toInt() == ID)
                Exportiert.insert(B.toObject().value(QStringLiteral("Rubrik")).toObject().value(QStringLiteral("Text")).toString(),
                                  B.toObject().value(QStringLiteral("Befund")).toString());
        EXPECT_EQ(Exportiert, Fenster.Befunde);
        // Guards against both sides being empty and so equal by accident.
        EXPECT_FALSE(Fenster.Befunde.isEmpty());
    }
}

// The export names a symptom the catalog merged into another entry as the
// findings window shows it: by the kept entry, once.
TEST_F(TermineintraegeTest, TheDataAccessExportNamesAMergedSymptomByTheKeptEntry)
{
    // Old key 98 is merged into entry 5, so the stored list 98, 1, 5 is exported as 5, 1: 98
    // becomes 5, 1 stays, and the second 5 is dropped.
    for (int ID = 1; ID <= 6; ++ID)
        execLng(QStringLiteral("INSERT INTO Symptomgliederungsangaben (SymptomgliederungsID, Text) VALUES (:I, :T)"),
                {ID, Symptome().CatalogNode(ID)->text(0)});
    execData(QStringLiteral("INSERT INTO Symptomzusammenfuehrungen (AlteSymptomID, SymptomgliederungsID) VALUES (98, 5)"));
    const int Termin = termin(1);
    execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, SymptomIDList) VALUES (:T, :L)"),
             {Termin, FormatCatalogIDList({98, 1, 5})});

    TDatenauskunft Auskunft(&module->ADOCKeloDaten(), &module->ADOCKeloLng());
    ASSERT_TRUE(Auskunft.Lesen(Anna));
    const QJsonArray Befragungen =
        Auskunft.Json().object().value(QStringLiteral("Tabellen")).toObject().value(QStringLiteral("Befragungen")).toArray();
    ASSERT_EQ(Befragungen.size(), 1);
    QStringList Symptomnamen;
    for (const QJsonValue &S : Befragungen[0].toObject().value(QStringLiteral("Symptome")).toArray())
        Symptomnamen << S.toObject().value(QStringLiteral("Text")).toString();
    EXPECT_EQ(Symptomnamen, (QStringList{Symptome().CatalogNode(5)->text(0), Symptome().CatalogNode(1)->text(0)}));
}

TEST_F(BehandlungspunkteTest, UnknownPointsKeepTheirRowAndMethod)
{
    const int Termin = termin(2);
    // Rows are written directly, so the window meets them only when it loads.
    execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID) VALUES (:T)"), {Termin});
    const int B = zahl(QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen"));
    execData(QStringLiteral("INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (:B, 2, NULL)"), {B});
    execData(QStringLiteral("INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (:B, 42, 2)"), {B});
    auto FP = offen<TfmTherapieinformationen>(Termin);
    TfmTherapieinformationen &F = *FP;
    F.Tabs()->setCurrentIndex(TfmTherapieinformationen::TabAkupunktur);
    ASSERT_NE(F.PunktNode(42), nullptr);
    EXPECT_EQ(F.PunktNode(42)->text(0), QStringLiteral("unbekannter Eintrag (ID 42)"));
    EXPECT_EQ(TAVLTreeView::NodeStateIndex(F.PunktNode(42)), 2);
    // A new choice of known points leaves the unknown one as it was.
    std::vector<int> Alt;
    for (const TTherapiepunkt &P : F.Punkte())
        Alt.push_back(P.PunktID);
    // MitUnbekannten of 3 with 2, 42 gives 3, 42, since 2 is in the catalog.
    ASSERT_TRUE(F.SetPunkte(TTermineintragsfenster::MitUnbekannten({3}, Alt, &Punkte())));
    EXPECT_EQ(gespeichert(), (std::vector<TTherapiepunkt>{{3, -1}, {42, 2}}));
}

// --- printing the sheet -----------------------------------------------------------------------

TEST_P(ArtTest, PrintsTheSheetOfTheCurrentRecordWithWhatWasJustTyped)
{
    // A print with no record is refused and sends nothing. With a record, printing first stores
    // rubric text typed but not yet saved, then sends one report naming the record in the field
    // for its kind with the report type for its kind, and the button is enabled again afterwards;
    // deleting the record disables it.
    const bool Befragung = GetParam() == TArt::Befragung;
    const int Termin = termin(Befragung ? 1 : 2);
    auto F = fenster(GetParam());
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Termin);
    TdmBerichte *Berichte = dmBerichte();
    ASSERT_NE(Berichte, nullptr);
    int Gesendet = 0;
    // Counts each report handed to the output.
    Berichte->SetAusgabe([&](const TReportProject &) {
        ++Gesendet;
        return false;
    });
    EXPECT_FALSE(F->tbtnDrucken()->isEnabled()) << "no record yet";
    EXPECT_FALSE(F->Drucken());
    EXPECT_EQ(Gesendet, 0);

    ASSERT_TRUE(F->NeuerEintrag());
    EXPECT_TRUE(F->tbtnDrucken()->isEnabled());
    EXPECT_EQ(F->tbtnDrucken()->toolTip(), QString::fromUtf8(Befragung ? "Befragung und Diagnose zum Patienten drucken"
                                                                       : "Therapie des Patienten drucken"));
    // Typed, not yet written: the sheet must show it.
    F->RubrikMemo(2)->setPlainText(QStringLiteral("rot, Zahneindrücke"));
    // Marked modified the way typing leaves it, so the window treats the text as unsaved input.
    F->RubrikMemo(2)->document()->setModified(true);
    ASSERT_TRUE(F->Drucken());
    EXPECT_EQ(Gesendet, 1);
    // The record ID goes in the field for the window's kind.
    EXPECT_EQ(Befragung ? Berichte->Params().BefragungsID : Berichte->Params().BehandlungsID, F->EintragID());
    EXPECT_EQ(Berichte->Params().Report, Befragung ? TReport::rDiagnose : TReport::rTherapie);
    EXPECT_EQ(scalarData(QStringLiteral("SELECT %1 FROM %2 WHERE RubrikID=2").arg(F->Art().Textspalte, F->Art().Texttabelle))
                  .toString(),
              QStringLiteral("rot, Zahneindrücke"));
    EXPECT_TRUE(F->tbtnDrucken()->isEnabled()) << "enabled again after printing";

    // Deleting leaves no record, so there is nothing to print.
    ASSERT_TRUE(F->LoescheEintrag());
    EXPECT_FALSE(F->tbtnDrucken()->isEnabled());
}

// Typing is the first thing a practitioner does on an empty appointment: the
// record it needs is made once and takes the text.
struct TGetipptFall
{
    // Case name used as the test suffix.
    const char *Name;
    TArt Art;
    bool Beschreibung;  // else a rubric text
};

void PrintTo(const TGetipptFall &F, std::ostream *Out) { *Out << F.Name; }

class GetipptTest : public TermineintraegeTest, public ::testing::WithParamInterface<TGetipptFall>
{
};

// Finishing the description edit or leaving a modified memo while no record exists makes exactly
// one record and stores the text into it; afterwards the memo is no longer modified and the box
// shows the text.
TEST_P(GetipptTest, TypingWithoutRecordMakesOneRecordWithTheText)
{
    const TGetipptFall &Fall = GetParam();
    const int Termin = termin(Fall.Art == TArt::Befragung ? 1 : 2);
    auto F = fenster(Fall.Art);
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Termin);
    ASSERT_EQ(F->EintragID(), 0);
    // A focus-out event sent to the memo, as leaving it would.
    QFocusEvent Hinaus(QEvent::FocusOut);
    if (Fall.Beschreibung) {
        F->cbxBeschreibung()->setEditText(QStringLiteral("Erstgespräch"));
        // The signal the line edit sends when editing ends.
        emit F->cbxBeschreibung()->lineEdit()->editingFinished();
    } else {
        F->RubrikMemo(5)->setPlainText(QStringLiteral("schläft schlecht ein"));
        F->RubrikMemo(5)->document()->setModified(true);
        QApplication::sendEvent(F->RubrikMemo(5), &Hinaus);
    }
    // One record, not one per trigger.
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM %1").arg(F->Art().Tabelle)), 1);
    ASSERT_GT(F->EintragID(), 0);
    if (Fall.Beschreibung) {
        EXPECT_EQ(scalarData(QStringLiteral("SELECT Beschreibung FROM %1").arg(F->Art().Tabelle)).toString(),
                  QString::fromUtf8("Erstgespräch"));
        EXPECT_EQ(F->cbxBeschreibung()->currentText(), QString::fromUtf8("Erstgespräch"));
    } else {
        EXPECT_EQ(scalarData(QStringLiteral("SELECT %1 FROM %2").arg(F->Art().Textspalte, F->Art().Texttabelle)).toString(),
                  QString::fromUtf8("schläft schlecht ein"));
        EXPECT_EQ(F->RubrikMemo(5)->toPlainText(), QString::fromUtf8("schläft schlecht ein"));
        EXPECT_FALSE(F->RubrikMemo(5)->document()->isModified());
    }
}

INSTANTIATE_TEST_SUITE_P(Faelle, GetipptTest,
                         ::testing::Values(TGetipptFall{"interview description", TArt::Befragung, true},
                                           TGetipptFall{"finding", TArt::Befragung, false},
                                           TGetipptFall{"treatment description", TArt::Behandlung, true},
                                           TGetipptFall{"treatment information", TArt::Behandlung, false}),
                         KeloTest::PrintedName());

// --- the description's pick list --------------------------------------------------------------

// The rubric text's context menu shows what the text said before and who
// changed it; what was typed but not yet stored is stored first and shows
// as the current text.
TEST_P(ArtTest, TheContextMenuOfARubricTextShowsItsEarlierVersions)
{
    // Three users change rubric 22 in turn: the first two store their text, the third types
    // without storing. Opening the memo's context menu and its history action stores the typed
    // text first, then shows one column per version: each earlier text with the user who replaced
    // it, and the current text.
    const int Termin = termin(GetParam() == TArt::Befragung ? 1 : 2);
    auto F = fenster(GetParam());
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Termin);
    // Following changes are recorded under this user.
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Anna"));
    ASSERT_TRUE(F->SetRubrikText(22, QStringLiteral("blass")));
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Ben"));
    ASSERT_TRUE(F->SetRubrikText(22, QStringLiteral("blass feucht")));
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Clara"));
    // Typed, not yet stored.
    QPlainTextEdit *Memo = F->RubrikMemo(22);
    // Selecting all makes the typing replace the whole text.
    Memo->selectAll();
    QTest::keyClicks(Memo, QStringLiteral("rot feucht"));

    QStringList Koepfe;
    bool Aktiv = false;
    // The popup and then the dialog are both inspected from zero timers, which fire once the event
    // loop runs while they are open. This one finds the active popup, reads the history action's
    // state, schedules the dialog check, closes the menu and triggers the action.
    QTimer::singleShot(0, F.get(), [&] {
        auto *Menue = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *Verlauf = Menue ? Menue->findChild<QAction *>(QStringLiteral("actAenderungsverlauf")) : nullptr;
        // Without the menu or the action it closes what is open and stops, leaving the list empty
        // so the size check below fails with the list printed.
        if (!Verlauf) {
            if (Menue)
                Menue->close();
            return;
        }
        Aktiv = Verlauf->isEnabled();
        // Fires once the history dialog is open and modal.
        QTimer::singleShot(0, F.get(), [&] {
            if (auto *Dialog = qobject_cast<TfmAenderungsverlauf *>(QApplication::activeModalWidget())) {
                // Each header's last line is the change label and the row 0 cell below it holds
                // that version's text.
                for (int i = 0; i < Dialog->Tabelle()->columnCount(); ++i)
                    Koepfe << Dialog->Tabelle()->horizontalHeaderItem(i)->text().section(QLatin1Char('\n'), -1)
                                  + QStringLiteral(": ")
                                  + static_cast<QLabel *>(Dialog->Tabelle()->cellWidget(0, i))->text();
                // Rejecting lets the modal dialog return.
                Dialog->reject();
            }
        });
        Menue->close();
        Verlauf->trigger();
    });
    // Emitting the signal opens the menu as a right click in the memo would.
    emit F->RubrikMemo(22)->customContextMenuRequested(QPoint(5, 5));
    // Later tests record their changes under a different user.
    Aenderungsverlauf::SetzeBenutzer(QStringLiteral("Praxisinhaber"));

    EXPECT_TRUE(Aktiv);
    ASSERT_EQ(Koepfe.size(), 3) << Koepfe.join(QLatin1Char('|')).toStdString();
    // The first user's "blass" was replaced by the second user.
    EXPECT_EQ(Koepfe[0], QStringLiteral("ge\u00E4ndert von Ben: blass"));
    // The second user's "blass feucht" starts with "blass" and was replaced by the third.
    EXPECT_TRUE(Koepfe[1].startsWith(QStringLiteral("ge\u00E4ndert von Clara: blass"))) << Koepfe[1].toStdString();
    EXPECT_TRUE(Koepfe[2].startsWith(QStringLiteral("jetzt: "))) << Koepfe[2].toStdString();
    EXPECT_TRUE(Koepfe[2].contains(QStringLiteral("rot"))) << Koepfe[2].toStdString();
    // The typed text was stored when the menu opened.
    EXPECT_EQ(F->RubrikText(22), QStringLiteral("rot feucht"));
}

// An options row of type TPickList, named by the kind, gets three lines. The window offers them in
// that order with nothing chosen, and activating one makes a record and stores the line as its
// description.
TEST_P(ArtTest, DescriptionPickListOffersTheOptionsLines)
{
    const int Termin = termin(GetParam() == TArt::Befragung ? 1 : 2);
    const QString Name = GetParam() == TArt::Befragung ? QStringLiteral("Diagnose") : QStringLiteral("Therapie");
    // The options row is given the name the window reads for its kind.
    execData(QStringLiteral("INSERT INTO Optionen (OptionsgliederungsID, Name, Type) VALUES (4, :N, 'TPickList')"), {Name});
    TdmKeloOptions Optionen(*module);
    const QStringList Zeilen{QStringLiteral("Erstbefragung"), QStringLiteral("Kontrolle"), QStringLiteral("Abschluss")};
    ASSERT_TRUE(Optionen.SetOption(Name, Zeilen));
    auto F = fenster(GetParam());
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Termin);
    QComboBox *Box = F->cbxBeschreibung();
    QStringList Angebot;
    for (int I = 0; I < Box->count(); ++I)
        Angebot << Box->itemText(I);
    EXPECT_EQ(Angebot, Zeilen);
    EXPECT_EQ(Box->currentText(), QString()) << "no record: nothing chosen";
    // Picking a line stores it as the description of a record made for it.
    Box->setCurrentIndex(1);
    // setCurrentIndex alone emits no activated signal; this emit stands for the user's choice.
    emit Box->activated(1);
    ASSERT_GT(F->EintragID(), 0);
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Beschreibung FROM %1").arg(F->Art().Tabelle)).toString(),
              QStringLiteral("Kontrolle"));
}

// --- deleting one rubric text -----------------------------------------------------------------

TEST_P(ArtTest, DeletingARubricTextAsksEmptiesItKeepsTheRubricAndAnnouncesIt)
{
    // Three windows on one appointment: the first stores rubrics 2 and 5, the second has unsaved
    // typing in rubric 5, the third unsaved typing in rubric 2. Deleting rubric 2 from the first
    // window asks with the button's tooltip plus "?"; Cancel changes nothing. OK removes that
    // rubric's row only, keeps the record and the rubric on the page, announces one change with
    // record and rubric, empties rubric 2 in the second window and leaves the unsaved typing in
    // both other windows as it was.
    const bool Befragung = GetParam() == TArt::Befragung;
    const int Termin = termin(Befragung ? 1 : 2);
    auto F = fenster(GetParam());
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Termin);
    ASSERT_TRUE(F->SetRubrikText(2, QStringLiteral("blass")));
    ASSERT_TRUE(F->SetRubrikText(5, QStringLiteral("unruhig")));
    const int ID = F->EintragID();
    auto G = fenster(GetParam());
    host(*G, MK_PATIENT, Anna);
    host(*G, G->Art().TerminKey, Termin);
    ASSERT_EQ(G->RubrikMemo(2)->toPlainText(), QStringLiteral("blass"));
    // Being typed in the other windows, not yet written.
    G->RubrikMemo(5)->setPlainText(QStringLiteral("unruhig, wacht nachts auf"));
    G->RubrikMemo(5)->document()->setModified(true);
    auto H = fenster(GetParam());
    host(*H, MK_PATIENT, Anna);
    host(*H, H->Art().TerminKey, Termin);
    H->RubrikMemo(2)->setPlainText(QStringLiteral("blass, feucht"));
    H->RubrikMemo(2)->document()->setModified(true);

    // The delete button acts on the active rubric.
    F->SetAktiveRubrik(2);
    const QString Frage = QString::fromUtf8(Befragung ? "Befund löschen?" : "Information löschen?");
    EXPECT_EQ(F->tbtnLoeschen()->toolTip() + QLatin1Char('?'), Frage);
    TMithoerer Ohr;
    // Declined: nothing changes.
    messages.clear();
    SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
        messages << Msg;
        return int(mrCancel);
    });
    // Triggered like a click, so the question comes from the button's own handler.
    F->tbtnLoeschen()->trigger();
    EXPECT_EQ(messages, QStringList{Frage});
    EXPECT_EQ(F->RubrikText(2), QStringLiteral("blass"));
    EXPECT_TRUE(Ohr.Meldungen.empty());

    SetMessageDialogHandler([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
        messages << Msg;
        return int(mrOk);
    });
    F->tbtnLoeschen()->trigger();
    const QString Sql =
        QStringLiteral("SELECT Count(*) FROM %1 WHERE %2=:ID AND RubrikID=:R").arg(F->Art().Texttabelle, F->Art().Schluessel);
    EXPECT_EQ(zahl(Sql, {ID, 2}), 0);
    // Rubric 5 of the same record keeps its row.
    EXPECT_EQ(zahl(Sql, {ID, 5}), 1) << "only the one rubric";
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM %1").arg(F->Art().Tabelle)), 1) << "the record stays";
    EXPECT_EQ(F->EintragID(), ID);
    EXPECT_EQ(F->RubrikMemo(2)->toPlainText(), QString());
    EXPECT_NE(F->RubrikMemo(2), nullptr) << "the rubric stays on the page";
    ASSERT_EQ(Ohr.Meldungen.size(), 1u);
    EXPECT_EQ(Ohr.Meldungen[0].WParam, WPARAM(Befragung ? 0x1410 : 0x1610));
    EXPECT_EQ(Ohr.Meldungen[0].Erste, ID);
    EXPECT_EQ(Ohr.Meldungen[0].Zweite, 2);
    EXPECT_EQ(G->RubrikMemo(2)->toPlainText(), QString()) << "the other window follows";
    EXPECT_EQ(G->RubrikMemo(5)->toPlainText(), QStringLiteral("unruhig, wacht nachts auf")) << "typing is not lost";
    EXPECT_EQ(H->RubrikMemo(2)->toPlainText(), QStringLiteral("blass, feucht")) << "typing in that rubric is not lost";
    // Rubric 2 is empty now, so the button is disabled.
    EXPECT_FALSE(F->tbtnLoeschen()->isEnabled()) << "nothing left to delete in that rubric";
}

// --- navigator hints and counters -------------------------------------------------------------

struct THinweisFall
{
    // Case name used as the test suffix.
    const char *Name;
    TArt Art;
    const char *Eintraege[4];  // previous, next, insert, delete while records are active
    const char *Texte[4];      // ... while a rubric text is active
    // Resource text numbers of the count's tooltip and of the status tooltip while records or
    // rubric texts are active.
    int Anzahl, Status, TextStatus;
};

void PrintTo(const THinweisFall &F, std::ostream *Out) { *Out << F.Name; }

class NavigatorTest : public TermineintraegeTest, public ::testing::WithParamInterface<THinweisFall>
{
};

// Two records at the appointment. While records are the target the buttons carry the record hints
// and the count shows 2; focus in a rubric memo makes the rubric texts the target, with their own
// hints, no count and another status. Next then walks 1, 2, 5, 22, 23 and is disabled on the last,
// and focus on the description gives the records back.
TEST_P(NavigatorTest, HintsAndCountersDescribeTheActiveData)
{
    const THinweisFall &Fall = GetParam();
    const int Termin = termin(Fall.Art == TArt::Befragung ? 1 : 2);
    auto F = fenster(Fall.Art);
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Termin);
    ASSERT_TRUE(F->NeuerEintrag());
    ASSERT_TRUE(F->NeuerEintrag());
    // Tooltips of previous, next, insert and delete, the order of the case's arrays.
    auto Hinweise = [&] {
        return QStringList{F->tbtnVorheriger()->toolTip(), F->tbtnNaechster()->toolTip(), F->tbtnNeu()->toolTip(),
                           F->tbtnLoeschen()->toolTip()};
    };
    // Turns a case array into a list of strings.
    auto Erwartet = [](const char *const (&T)[4]) {
        QStringList L;
        for (const char *E : T)
            L << QString::fromUtf8(E);
        return L;
    };
    EXPECT_EQ(Hinweise(), Erwartet(Fall.Eintraege));
    EXPECT_EQ(F->laAnzahl()->text(), QStringLiteral("2"));
    EXPECT_EQ(F->laAnzahl()->toolTip(), LoadResourceText(Fall.Anzahl));
    EXPECT_EQ(F->laStatus()->toolTip(), LoadResourceText(Fall.Status));

    // Focus in a rubric text makes the texts the navigator's target.
    QFocusEvent Hinein(QEvent::FocusIn);
    QApplication::sendEvent(F->RubrikMemo(1), &Hinein);
    EXPECT_EQ(F->AktiveRubrik(), 1);
    QStringList TextHinweise = Erwartet(Fall.Texte);
    // The insert hint stays that of the records.
    TextHinweise[2] = QString::fromUtf8(Fall.Eintraege[2]);  // "Neu" always makes a record
    EXPECT_EQ(Hinweise(), TextHinweise);
    EXPECT_EQ(F->laAnzahl()->text(), QString()) << "texts have no count";
    EXPECT_EQ(F->laStatus()->toolTip(), LoadResourceText(Fall.TextStatus));
    // ◀ ▶ walk through the rubrics.
    EXPECT_FALSE(F->tbtnVorheriger()->isEnabled());
    F->tbtnNaechster()->trigger();
    EXPECT_EQ(F->AktiveRubrik(), 2);
    // Three more steps from rubric 2: 5, 22, 23.
    F->tbtnNaechster()->trigger();
    F->tbtnNaechster()->trigger();
    F->tbtnNaechster()->trigger();
    EXPECT_EQ(F->AktiveRubrik(), 23);
    // Rubric 23 is the last.
    EXPECT_FALSE(F->tbtnNaechster()->isEnabled());
    EXPECT_EQ(F->EintragIDs().size(), 2u) << "walking rubrics leaves the records alone";

    // Focus on the description gives the records back.
    QApplication::sendEvent(F->cbxBeschreibung()->lineEdit(), &Hinein);
    EXPECT_EQ(F->AktiveRubrik(), 0);
    EXPECT_EQ(Hinweise(), Erwartet(Fall.Eintraege));
    EXPECT_EQ(F->laAnzahl()->text(), QStringLiteral("2"));
}

// Each case's numbers are resource text numbers for the count, the records' status and the texts'
// status.
INSTANTIATE_TEST_SUITE_P(
    Faelle, NavigatorTest,
    ::testing::Values(
        THinweisFall{"interviews and findings",
                     TArt::Befragung,
                     {"Vorheriger Diagnosetermin", "Nächster Diagnosetermin", "Diagnosetermin einfügen",
                      "Diagnosetermin löschen"},
                     {"Vorheriger Befund", "Nächster Befund", "Befund einfügen", "Befund löschen"},
                     6,
                     90,
                     89},
        THinweisFall{"treatments and information",
                     TArt::Behandlung,
                     {"Vorheriger Therapietermin", "Nächster Therapietermin", "Therapietermin einfügen",
                      "Therapietermin löschen"},
                     {"Vorherige Information", "Nächste Information", "Information einfügen", "Information löschen"},
                     9,
                     94,
                     91}),
    KeloTest::PrintedName());

// --- dragging symptoms and points in ----------------------------------------------------------

enum class TQuelle { Eintrag, Gruppe, EigenerBaum, SchonDa, AndereArt, NichtImKatalog };

struct TAblageFall
{
    // Case name used as the test suffix.
    const char *Name;
    // Where the dragged node comes from.
    TQuelle Quelle;
    // Expected result of the drag-over check.
    bool Angenommen;
    // Expected result of the drop, and whether the stored list changes.
    bool Gespeichert;
};

void PrintTo(const TAblageFall &F, std::ostream *Out) { *Out << F.Name; }

class SymptomAblageTest : public TermineintraegeTest, public ::testing::WithParamInterface<TAblageFall>
{
};

// The interview already holds symptom 1. A catalog symptom that is not there yet, from another
// symptom tree, is taken: symptom 4 makes the list 1, 4 and the tree four lines, two groups with
// one item each. A group, a node of the window's own tree, symptom 1 again or a point tree's node
// is refused by drag-over and drop alike, and no question is asked.
TEST_P(SymptomAblageTest, TakesOnlyNewCatalogSymptomsOfAnotherSymptomTree)
{
    const TAblageFall &Fall = GetParam();
    const int Termin = termin(1);
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
    ASSERT_TRUE(F.SetSymptomIDs({1}));
    F.Tabs()->setCurrentIndex(TfmBefundinformationen::TabSymptome);
    TSymptomTree Quelle;
    TAkupunkturTree Punktbaum;
    TTreeIndex Idx(&Quelle), PunktIdx(&Punktbaum);
    // The other symptom tree is the source unless a case changes it.
    QObject *Source = &Quelle;
    // Symptom the drop adds; 4 for every case built from the source tree.
    int Erwartet = 4;
    switch (Fall.Quelle) {
    case TQuelle::Eintrag: Quelle.setCurrentItem(Symptome().AddNodePath(&Idx, &Quelle, Symptome().CatalogNode(4))); break;
    case TQuelle::Gruppe:
        // The group copy above symptom 4.
        Quelle.setCurrentItem(Symptome().AddNodePath(&Idx, &Quelle, Symptome().CatalogNode(4))->parent());
        break;
    case TQuelle::EigenerBaum:
        // The window's own first item, symptom 1 under the first group.
        F.trvSymptome()->setCurrentItem(F.trvSymptome()->topLevelItem(0)->child(0));
        Source = F.trvSymptome();
        Erwartet = 1;
        break;
    case TQuelle::SchonDa: Quelle.setCurrentItem(Symptome().AddNodePath(&Idx, &Quelle, Symptome().CatalogNode(1))); break;
    case TQuelle::AndereArt:
        Punktbaum.setCurrentItem(Punkte().AddNodePath(&PunktIdx, &Punktbaum, Punkte().CatalogNode(4)));
        Source = &Punktbaum;
        break;
    case TQuelle::NichtImKatalog: break;
    }
    EXPECT_EQ(F.SymptomDragOver(Source), Fall.Angenommen);
    EXPECT_EQ(F.SymptomDragDrop(Source), Fall.Gespeichert);
    const std::vector<int> Liste = ParseCatalogIDList(scalarData(QStringLiteral("SELECT SymptomIDList FROM Befragungen")));
    const std::vector<int> Gespeichert = Fall.Gespeichert ? std::vector<int>{1, Erwartet} : std::vector<int>{1};
    EXPECT_EQ(Liste, Gespeichert);
    // Two lines for the first group and its item, two more when the second group with symptom 4 is
    // added.
    EXPECT_EQ(Texte(F.trvSymptome()).size(), Fall.Gespeichert ? 4 : 2) << "the tree shows what is stored";
    EXPECT_TRUE(messages.isEmpty()) << "the interview existed: no question";
    Idx.Clear();
    PunktIdx.Clear();
}

INSTANTIATE_TEST_SUITE_P(Faelle, SymptomAblageTest,
                         ::testing::Values(TAblageFall{"a catalog symptom", TQuelle::Eintrag, true, true},
                                           TAblageFall{"a group of symptoms", TQuelle::Gruppe, false, false},
                                           TAblageFall{"from its own tree", TQuelle::EigenerBaum, false, false},
                                           TAblageFall{"a symptom already there", TQuelle::SchonDa, false, false},
                                           TAblageFall{"from a point tree", TQuelle::AndereArt, false, false}),
                         KeloTest::PrintedName());

class PunktAblageTest : public TermineintraegeTest, public ::testing::WithParamInterface<TAblageFall>
{
};

// The treatment holds point 1 with method 2. Point 5 from a point tree is added neutral and point
// 1 keeps its method; a group, point 1 again and a symptom tree's node are refused. A node whose
// record, ID 77, is not in the catalog passes drag-over but is not stored.
TEST_P(PunktAblageTest, TakesOnlyNewCatalogPointsOfAPointTree)
{
    const TAblageFall &Fall = GetParam();
    const int Termin = termin(2);
    auto FP = offen<TfmTherapieinformationen>(Termin);
    TfmTherapieinformationen &F = *FP;
    ASSERT_TRUE(F.SetPunkte({1}));
    ASSERT_TRUE(F.SetMethode(1, 2));
    // Declared before the tree, so it outlives the node that points at it.
    TCatalogNodeData Verloren;
    Verloren.ID = 77;
    Verloren.IsItem = true;
    TAkupunkturTree Quelle;
    TSymptomTree Symptombaum;
    TTreeIndex Idx(&Quelle), SymptomIdx(&Symptombaum);
    QObject *Source = &Quelle;
    switch (Fall.Quelle) {
    case TQuelle::Eintrag: Quelle.setCurrentItem(Punkte().AddNodePath(&Idx, &Quelle, Punkte().CatalogNode(5))); break;
    case TQuelle::Gruppe:
        Quelle.setCurrentItem(Punkte().AddNodePath(&Idx, &Quelle, Punkte().CatalogNode(5))->parent());
        break;
    case TQuelle::SchonDa: Quelle.setCurrentItem(Punkte().AddNodePath(&Idx, &Quelle, Punkte().CatalogNode(1))); break;
    case TQuelle::AndereArt:
        Symptombaum.setCurrentItem(Symptome().AddNodePath(&SymptomIdx, &Symptombaum, Symptome().CatalogNode(5)));
        Source = &Symptombaum;
        break;
    case TQuelle::NichtImKatalog: {
        // A top-level item owned by the source tree.
        auto *Node = new QTreeWidgetItem(&Quelle, {QStringLiteral("Ex 9")});
        SetItemData(Node, &Verloren);
        Quelle.setCurrentItem(Node);
        break;
    }
    case TQuelle::EigenerBaum: break;
    }
    EXPECT_EQ(F.PunktDragOver(Source), Fall.Angenommen);
    EXPECT_EQ(F.PunktDragDrop(Source), Fall.Gespeichert);
    // The same read as BehandlungspunkteTest::gespeichert, which this fixture does not have.
    TADOQuery Q(&module->ADOCKeloDaten());
    Q.SetSQL(QStringLiteral("SELECT PunktID, Status FROM Behandlungspunkte ORDER BY PunktID"));
    Q.Open();
    std::vector<TTherapiepunkt> Zeilen;
    for (; !Q.Eof(); Q.Next())
        Zeilen.push_back({Q.Fields(0)->AsInteger(), Q.Fields(1)->IsNull() ? -1 : Q.Fields(1)->AsInteger()});
    const std::vector<TTherapiepunkt> Vorher{{1, 2}};
    const std::vector<TTherapiepunkt> Nachher{{1, 2}, {5, -1}};
    EXPECT_EQ(Zeilen, Fall.Gespeichert ? Nachher : Vorher) << "a dropped point is neutral; the others keep their method";
    EXPECT_TRUE(messages.isEmpty()) << "the treatment existed: no question";
    Idx.Clear();
    SymptomIdx.Clear();
}

INSTANTIATE_TEST_SUITE_P(Faelle, PunktAblageTest,
                         ::testing::Values(TAblageFall{"a catalog point", TQuelle::Eintrag, true, true},
                                           TAblageFall{"a channel", TQuelle::Gruppe, false, false},
                                           TAblageFall{"a point already there", TQuelle::SchonDa, false, false},
                                           TAblageFall{"from a symptom tree", TQuelle::AndereArt, false, false},
                                           TAblageFall{"a point the catalog lost", TQuelle::NichtImKatalog, true, false}),
                         KeloTest::PrintedName());

struct TNeuAblageFall
{
    // Case name used as the test suffix.
    const char *Name;
    // Kind of window and of dragged node.
    TArt Art;
    // Whether an appointment exists before the drop.
    bool MitTermin;
    int Antwort;  // to the question for a new record
};

void PrintTo(const TNeuAblageFall &F, std::ostream *Out) { *Out << F.Name; }

class NeuAblageTest : public TermineintraegeTest, public ::testing::WithParamInterface<TNeuAblageFall>
{
};

// A drop with no record asks for one first. Declined, nothing is written. Accepted, a record
// holding dropped item 2 is made, and with no appointment the appointment question follows and an
// appointment with the kind's flag is made too.
TEST_P(NeuAblageTest, ADropWithoutRecordAsksForOne)
{
    const TNeuAblageFall &Fall = GetParam();
    const bool Befragung = Fall.Art == TArt::Befragung;
    const int Vorher = Fall.MitTermin ? termin(Befragung ? 1 : 2) : 0;
    auto F = fenster(Fall.Art);
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Vorher);
    SetMessageDialogHandler([this, &Fall](const QString &Msg, TMsgDlgType, TMsgDlgButtons, int) {
        messages << Msg;
        // The appointment question is answered OK; the record question as the case says.
        return Msg == LoadResourceText(10) ? int(mrOk) : Fall.Antwort;
    });
    // The source tree of the kind the window accepts.
    TAVLTreeView *Quelle = Befragung ? static_cast<TAVLTreeView *>(new TSymptomTree) : new TAkupunkturTree;
    // Owns the tree; the raw pointer stays in use below.
    std::unique_ptr<TAVLTreeView> Besitz(Quelle);
    TTreeIndex Idx(Quelle);
    TKleinerKatalog &K = Befragung ? Symptome() : Punkte();
    // Item 2 copied into the source tree and made current, so it is what gets dropped.
    Quelle->setCurrentItem(K.AddNodePath(&Idx, Quelle, K.CatalogNode(2)));
    auto Ablegen = [&] {
        return Befragung ? static_cast<TfmBefundinformationen &>(*F).SymptomDragDrop(Quelle)
                         : static_cast<TfmTherapieinformationen &>(*F).PunktDragDrop(Quelle);
    };
    const bool Ja = Fall.Antwort == mrYes;
    EXPECT_EQ(Ablegen(), Ja);
    // The interview question is a literal string, the treatment question resource text 68; the
    // next line checks both texts.
    const QString Frage = Befragung ? QStringLiteral("Neue Befragung?") : LoadResourceText(68);
    EXPECT_EQ(Frage, QString::fromUtf8(Befragung ? "Neue Befragung?" : "Neue Therapie?"));
    QStringList Fragen{Frage};
    // The appointment question follows only after a Yes and with no appointment.
    if (Ja && !Fall.MitTermin)
        Fragen << LoadResourceText(10);
    EXPECT_EQ(messages, Fragen);
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM %1").arg(F->Art().Tabelle)), Ja ? 1 : 0);
    // Reads as (Ja || MitTermin) ? 1 : 0, since the conditional binds looser than ||.
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Einzeltermine")), Ja || Fall.MitTermin ? 1 : 0);
    if (Ja) {
        EXPECT_EQ(zahl(QStringLiteral("SELECT Flag FROM Einzeltermine")), Befragung ? 1 : 2);
        if (Befragung) {
            EXPECT_EQ(ParseCatalogIDList(scalarData(QStringLiteral("SELECT SymptomIDList FROM Befragungen"))),
                      std::vector<int>{2});
        } else {
            // The dropped point is stored with no method.
            EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Behandlungspunkte WHERE PunktID=2 AND Status IS NULL")), 1);
        }
    }
    Idx.Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, NeuAblageTest,
    ::testing::Values(TNeuAblageFall{"symptom, interview declined", TArt::Befragung, true, mrNo},
                      TNeuAblageFall{"symptom at an appointment", TArt::Befragung, true, mrYes},
                      TNeuAblageFall{"symptom without appointment", TArt::Befragung, false, mrYes},
                      TNeuAblageFall{"point, treatment declined", TArt::Behandlung, true, mrNo},
                      TNeuAblageFall{"point at an appointment", TArt::Behandlung, true, mrYes},
                      TNeuAblageFall{"point without appointment", TArt::Behandlung, false, mrYes}),
    KeloTest::PrintedName());

// --- the acupuncture windows reached through the registry -------------------------------------

// Stands in for a window of the acupuncture subsystem: keeps what it was sent.
class TFremdfenster : public TKeloForm
{
public:
    // Keeps each object show message it receives, for the tests to read.
    explicit TFremdfenster(QWidget *Owner) : TKeloForm(Owner, QStringLiteral("Fremdfenster")) {}
    // Every instance the registered factory made, held as QPointer so deleted ones read null.
    static inline std::vector<QPointer<TFremdfenster>> Erzeugt;
    // Message keys in the order received.
    std::vector<int> Keys;
    TAkupunkturtafelData Tafel;
    TInformationenData Information;
    TGliederungData Gliederung;

protected:
    // Records each key and copies the record for the three keys the tests check; other keys are
    // only recorded.
    void DoShowObject(TMessage &M) override
    {
        Keys.push_back(MessageKey(M.WParam));
        if (MessageKey(M.WParam) == MK_AKUPUNKTURTAFELDATA)
            Tafel = *ParamRecord<TAkupunkturtafelData>(M.LParam);
        else if (MessageKey(M.WParam) == MK_INFORMATIONENDATA)
            Information = *ParamRecord<TInformationenData>(M.LParam);
        else if (MessageKey(M.WParam) == MK_GLIEDERUNGDATA)
            Gliederung = *ParamRecord<TGliederungData>(M.LParam);
    }
};

// Registers factories for the catalog windows the record windows look up, and removes them after
// each test.
class FremdfensterTest : public TermineintraegeTest
{
protected:
    // Cleared so a test sees only the windows made during it.
    void SetUp() override
    {
        TermineintraegeTest::SetUp();
        TFremdfenster::Erzeugt.clear();
    }
    // Unregisters the three keys so later windows find no factory, then deletes the windows still
    // alive that have no parent; a docked window is deleted with its parent.
    void TearDown() override
    {
        for (int Key : {int(MK_AKUPUNKTURTAFELDATA), CW_PUNKTINFORMATIONEN, int(MK_GLIEDERUNGDATA)})
            RegisterCatalogWindow(Key, nullptr);
        for (const QPointer<TFremdfenster> &F : TFremdfenster::Erzeugt)
            if (F && !F->parent())
                delete F.data();
        TFremdfenster::Erzeugt.clear();
        TermineintraegeTest::TearDown();
    }
    static void registriere(int Key)
    {
        // Makes a parentless window whatever owner is passed, so any docking seen in a test is
        // done by the window that asked for it.
        RegisterCatalogWindow(Key, [](QWidget *Owner) -> QWidget * {
            auto *F = new TFremdfenster(nullptr);
            Q_UNUSED(Owner);
            TFremdfenster::Erzeugt.push_back(F);
            return F;
        });
    }
};

// Without a chart window registered the button is disabled and the click fails. With one
// registered, a window opened afterwards sends one chart message with ID 0, the context text, the
// selected-points chart type, and the treated points in tree order, each of them highlighted; a
// new treatment with no points disables the button.
TEST_F(FremdfensterTest, TheChartButtonSendsTheTreatedPointsInTreeOrderHighlighted)
{
    const int Termin = termin(2);
    auto FP = offen<TfmTherapieinformationen>(Termin);
    TfmTherapieinformationen &F = *FP;
    ASSERT_TRUE(F.SetPunkte({5, 1, 4}));
    EXPECT_FALSE(F.tbtnAkupunkturpunkttafeln()->isEnabled()) << "no chart window registered";
    EXPECT_FALSE(F.tbtnAkupunkturpunkttafelnClick());
    registriere(MK_AKUPUNKTURTAFELDATA);
    // A second window, opened after the factory is registered.
    auto GP = offen<TfmTherapieinformationen>(Termin);
    EXPECT_TRUE(GP->tbtnAkupunkturpunkttafeln()->isEnabled());

    ASSERT_TRUE(GP->tbtnAkupunkturpunkttafelnClick());
    ASSERT_EQ(TFremdfenster::Erzeugt.size(), 1u);
    const TFremdfenster &Tafel = *TFremdfenster::Erzeugt[0].data();
    EXPECT_EQ(Tafel.Keys, std::vector<int>{MK_AKUPUNKTURTAFELDATA});
    EXPECT_EQ(Tafel.Tafel.ID, 0);
    EXPECT_EQ(Tafel.Tafel.Context, QStringLiteral("Therapierte Punkte"));
    EXPECT_EQ(Tafel.Tafel.Tafel, TAkupunkturtafelTyp::atAuswahlPunkte);
    EXPECT_EQ(Tafel.Tafel.Auswahl, (QList<int>{1, 5, 4})) << "node order: Lu 1, then Di 11 before Di 4 by text";
    EXPECT_EQ(Tafel.Tafel.Hervorgehoben, Tafel.Tafel.Auswahl);

    // A treatment without points has nothing to show.
    ASSERT_TRUE(GP->NeuerEintrag());
    EXPECT_FALSE(GP->tbtnAkupunkturpunkttafeln()->isEnabled());
}

// A registered point information window is made when the window opens and docked into its point
// page, with nothing shown yet. Clicking point 4 sends its ID, text and no index count; Return on
// the group node acts as a click and sends the group's text; clicking the lost point 99 sends
// nothing.
TEST_F(FremdfensterTest, ThePointInformationDocksOnThePointPageAndFollowsClicks)
{
    registriere(CW_PUNKTINFORMATIONEN);
    const int Termin = termin(2);
    auto FP = offen<TfmTherapieinformationen>(Termin);
    TfmTherapieinformationen &F = *FP;
    ASSERT_EQ(TFremdfenster::Erzeugt.size(), 1u);
    TFremdfenster *Info = TFremdfenster::Erzeugt[0].data();
    EXPECT_EQ(F.Punktinformationen(), Info);
    EXPECT_TRUE(F.isAncestorOf(Info)) << "docked, not floating";
    EXPECT_EQ(Info->parentWidget()->objectName(), QStringLiteral("pnlHostAkupunktur"));
    EXPECT_TRUE(Info->Keys.empty()) << "nothing to show before a click";

    ASSERT_TRUE(F.SetPunkte({4, 99}));
    F.Tabs()->setCurrentIndex(TfmTherapieinformationen::TabAkupunktur);
    // Clicked the way the tree's click handler would be.
    F.trvAkupunkturpunkteClick(F.PunktNode(4));
    ASSERT_EQ(Info->Keys, std::vector<int>{MK_INFORMATIONENDATA});
    EXPECT_EQ(Info->Information.ID, 4);
    EXPECT_EQ(Info->Information.Context, QStringLiteral("Di 4"));
    EXPECT_EQ(Info->Information.IndexCount, 0);
    // Return on a node acts as a click.
    F.trvAkupunkturpunkte()->setCurrentItem(F.PunktNode(4)->parent());
    QKeyEvent Taste(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(F.trvAkupunkturpunkte(), &Taste);
    ASSERT_EQ(Info->Keys.size(), 2u);
    EXPECT_EQ(Info->Information.Context, QStringLiteral("Gruppe 2"));
    // An entry the catalog lost has no information to show.
    F.trvAkupunkturpunkteClick(F.PunktNode(99));
    EXPECT_EQ(Info->Keys.size(), 2u);
}

// Without a registered information window, clicking a point makes nothing and the tree keeps
// working.
TEST_F(FremdfensterTest, WithoutAPointInformationThePageWorksAlone)
{
    const int Termin = termin(2);
    auto FP = offen<TfmTherapieinformationen>(Termin);
    TfmTherapieinformationen &F = *FP;
    EXPECT_EQ(F.Punktinformationen(), nullptr);
    ASSERT_TRUE(F.SetPunkte({4}));
    F.Tabs()->setCurrentIndex(TfmTherapieinformationen::TabAkupunktur);
    F.trvAkupunkturpunkteClick(F.PunktNode(4));
    EXPECT_TRUE(TFremdfenster::Erzeugt.empty());
    EXPECT_NE(F.PunktNode(4), nullptr);
}

// The list view's menu starts with the membership item and a separator. Triggering it sends the
// structure data of the diagnosis symptom kind, with an OnLoadNode filter that accepts just the
// interview's symptoms 2 and 5 among 1 to 6.
TEST_F(FremdfensterTest, SymptomMembershipShowsOnlyTheInterviewsSymptoms)
{
    registriere(MK_GLIEDERUNGDATA);
    const int Termin = termin(1);
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
    ASSERT_TRUE(F.SetSymptomIDs({2, 5}));
    F.Tabs()->setCurrentIndex(TfmBefundinformationen::TabSymptome);
    QMenu *Menu = F.lvTCMDiagnostik()->PopupMenu();
    EXPECT_EQ(Menu->actions().value(0), F.itmSymptomZugehoerigkeit()) << "first item of the list menu";
    EXPECT_TRUE(Menu->actions().value(1)->isSeparator());
    EXPECT_EQ(F.itmSymptomZugehoerigkeit()->text(), LoadResourceText(100));
    F.itmSymptomZugehoerigkeit()->trigger();
    ASSERT_EQ(TFremdfenster::Erzeugt.size(), 1u);
    const TGliederungData &Data = TFremdfenster::Erzeugt[0]->Gliederung;
    EXPECT_EQ(Data.Gliederung, TGliederungsTyp::gtTCMDiagnoseSymptome);
    ASSERT_TRUE(Data.OnLoadNode);
    for (int ID : {1, 2, 3, 4, 5, 6}) {
        // Starts true, so a filter that turns it false shows in the check.
        bool Accept = true;
        // Called with no node, so the filter decides by ID alone.
        Data.OnLoadNode(nullptr, ID, Accept);
        EXPECT_EQ(Accept, ID == 2 || ID == 5) << ID;
    }
}

// --- tongue and pulse pick lists --------------------------------------------------------------

struct TEinfuegeFall
{
    // Case name used as the test suffix.
    const char *Name;
    // Memo text before the pick.
    const char *Text;
    // Cursor position of the pick.
    int Position;
    // Expected memo text after it.
    const char *Ergebnis;
    // Expected cursor after it.
    int Cursor;
};

void PrintTo(const TEinfuegeFall &F, std::ostream *Out) { *Out << F.Name; }

class AuswahlEinfuegenTest : public ::testing::TestWithParam<TEinfuegeFall>
{
};

// Inserts "rot" at the position and sets it off from its neighbours. "blass" at 5 gives "blass,
// rot" with the cursor at 5 + 2 + 3 = 10, behind the pick; "blass, Risse" at 5 gives "blass, rot,
// Risse", where the existing ", " now follows the pick; a position past the end, 40 on "blass",
// acts as 5.
TEST_P(AuswahlEinfuegenTest, SetsTheDescriptionOffFromItsNeighbours)
{
    const TEinfuegeFall &F = GetParam();
    const auto [Text, Cursor] = AuswahlEinfuegen(QString::fromUtf8(F.Text), F.Position, QStringLiteral("rot"));
    EXPECT_EQ(Text, QString::fromUtf8(F.Ergebnis));
    EXPECT_EQ(Cursor, F.Cursor);
}

// After ", " or a line break only the pick goes in, after ":" one blank goes first, and a blank
// between two descriptions becomes ", ".
INSTANTIATE_TEST_SUITE_P(
    Faelle, AuswahlEinfuegenTest,
    ::testing::Values(TEinfuegeFall{"into an empty memo", "", 0, "rot", 3},
                      TEinfuegeFall{"after a description", "blass", 5, "blass, rot", 10},
                      TEinfuegeFall{"after a typed comma", "blass,", 6, "blass, rot", 10},
                      TEinfuegeFall{"after comma and blank", "blass, ", 7, "blass, rot", 10},
                      TEinfuegeFall{"after a colon", "Spitze:", 7, "Spitze: rot", 11},
                      TEinfuegeFall{"at the start of a line", "blass\n", 6, "blass\nrot", 9},
                      TEinfuegeFall{"before a description", "Risse", 0, "rot, Risse", 3},
                      TEinfuegeFall{"between two descriptions", "blass, Risse", 5, "blass, rot, Risse", 10},
                      TEinfuegeFall{"before a blank", "blass Risse", 5, "blass, rot, Risse", 10},
                      TEinfuegeFall{"beyond the end", "blass", 40, "blass, rot", 10}),
    KeloTest::PrintedName());

struct TListenFall
{
    // Case name used as the test suffix.
    const char *Name;
    // Rubric whose pick list is asked for.
    int RubrikID;
    // Expected group titles in order.
    std::vector<const char *> Gruppen;
    // Expected number of entries over all groups.
    int Eintraege;
};

void PrintTo(const TListenFall &F, std::ostream *Out) { *Out << F.Name; }

class BefundauswahlTest : public ::testing::TestWithParam<TListenFall>
{
};

// Befundauswahl gives the tongue three groups with 33 entries together, the pulse one group of 28,
// and any other rubric no groups.
TEST_P(BefundauswahlTest, OffersTheUsualDescriptionsOfTongueAndPulse)
{
    const TListenFall &F = GetParam();
    QStringList Gruppen;
    int Eintraege = 0;
    QStringList Alle;
    for (const TAuswahlgruppe &G : Befundauswahl(F.RubrikID)) {
        Gruppen << G.Titel;
        Eintraege += int(G.Eintraege.size());
        Alle << G.Eintraege;
    }
    QStringList Erwartet;
    for (const char *G : F.Gruppen)
        Erwartet << QString::fromUtf8(G);
    EXPECT_EQ(Gruppen, Erwartet);
    EXPECT_EQ(Eintraege, F.Eintraege);
    // removeDuplicates returns how many it removed, so 0 means no entry appears twice across the
    // groups.
    EXPECT_EQ(Alle.removeDuplicates(), 0) << "no description twice";
}

// Rubric 7 has no pick list.
INSTANTIATE_TEST_SUITE_P(
    Faelle, BefundauswahlTest,
    ::testing::Values(TListenFall{"tongue", RubrikZunge,
                                  {"Farbe des Zungenkörpers", "Form des Zungenkörpers", "Zungenbelag"}, 33},
                      TListenFall{"the 28 pulse qualities", RubrikPuls, {"Pulsqualitäten"}, 28},
                      TListenFall{"any other rubric", 7, {}, 0}),
    KeloTest::PrintedName());

// Only the tongue and pulse rubrics get a pick button; the tongue menu holds three submenus and
// the pulse menu 28 entries. The first pick makes the interview and stores "rot". After the text
// is replaced and the cursor put at 3, right behind "rot", the pick "gelber Belag" goes in as ",
// gelber Belag" before the ";" and the cursor ends at 3 + 2 + 12 = 17.
TEST_F(TermineintraegeTest, TonguePickListInsertsIntoTheMemoAndStoresIt)
{
    const int Termin = termin(1);
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
    ASSERT_NE(F.tbtnAuswahl(RubrikZunge), nullptr);
    ASSERT_NE(F.tbtnAuswahl(RubrikPuls), nullptr);
    EXPECT_EQ(F.tbtnAuswahl(1), nullptr) << "only tongue and pulse have one";
    QMenu *Zunge = F.tbtnAuswahl(RubrikZunge)->menu();
    ASSERT_EQ(Zunge->actions().size(), 3);
    // The third submenu of the tongue menu.
    QMenu *Belag = Zunge->actions().at(2)->menu();
    ASSERT_NE(Belag, nullptr);
    EXPECT_EQ(Zunge->actions().at(2)->text(), QStringLiteral("Zungenbelag"));
    EXPECT_EQ(F.tbtnAuswahl(RubrikPuls)->menu()->actions().size(), 28);

    // The first pick makes the interview and stores the text.
    Zunge->actions().at(0)->menu()->actions().at(2)->trigger();  // "rot"
    ASSERT_GT(F.EintragID(), 0);
    QPlainTextEdit *Memo = F.RubrikMemo(RubrikZunge);
    EXPECT_EQ(Memo->toPlainText(), QStringLiteral("rot"));
    // Typed text stays free; the next pick goes to the cursor.
    Memo->setPlainText(QStringLiteral("rot; Spitze dunkel"));
    QTextCursor Marke = Memo->textCursor();
    // Position 3 lies right behind "rot".
    Marke.setPosition(3);
    Memo->setTextCursor(Marke);
    Belag->actions().at(3)->trigger();  // "gelber Belag"
    EXPECT_EQ(Memo->toPlainText(), QStringLiteral("rot, gelber Belag; Spitze dunkel"));
    EXPECT_EQ(Memo->textCursor().position(), 17);
    EXPECT_EQ(scalarData(QStringLiteral("SELECT Befund FROM Befragungsbefunde WHERE RubrikID=:R"), {RubrikZunge}).toString(),
              QStringLiteral("rot, gelber Belag; Spitze dunkel"));
}

} // namespace
