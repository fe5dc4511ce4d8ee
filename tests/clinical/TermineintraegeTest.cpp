#include "clinical/Befundinformationen.h"
#include "clinical/Therapieinformationen.h"
#include "core/ADOQuery.h"
#include "framework/KeloItemData.h"
#include "framework/KeloTCMControls.h"
#include "framework/KeloVarAVLTree.h"
#include "framework/base/CatalogNodeData.h"
#include "framework/base/KeloMessages.h"
#include "knowledge/CatalogIDList.h"
#include "tests/core/DatenModulFixture.h"
#include "tests/support/CaseNames.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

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
    explicit TKleinerKatalog(const char *const (&Texte)[6])
    {
        for (int G = 0; G < 2; ++G) {
            TCatalogNodeData *Rec = FRecords.emplace_back(std::make_unique<TCatalogNodeData>()).get();
            Rec->ID = 100 + G;
            auto *Gruppe = FRoots.emplace_back(new QTreeWidgetItem({QStringLiteral("Gruppe %1").arg(G + 1)})).get();
            SetItemData(Gruppe, Rec);
            for (int I = 1; I <= 3; ++I) {
                const int ID = 3 * G + I;
                TCatalogNodeData *R = FRecords.emplace_back(std::make_unique<TCatalogNodeData>()).get();
                R->ID = ID;
                R->ParentID = Rec->ID;
                R->IsItem = true;
                auto *Node = new QTreeWidgetItem(Gruppe, {QString::fromUtf8(Texte[ID - 1])});
                SetItemData(Node, R);
                FNodes[ID] = Node;
            }
        }
    }
    void WaitFor() override {}
    QTreeWidgetItem *CatalogNode(int ID) const override
    {
        const auto It = FNodes.find(ID);
        return It == FNodes.end() ? nullptr : It->second;
    }
    QTreeWidgetItem *AddNodePath(TTreeIndex *Idx, QTreeWidget *View, QTreeWidgetItem *Node) override
    {
        const auto *Record = static_cast<const TCatalogNodeData *>(ItemData(Node));
        QTreeWidgetItem *Parent = nullptr;
        if (QTreeWidgetItem *Gruppe = Node->parent()) {
            const auto *G = static_cast<const TCatalogNodeData *>(ItemData(Gruppe));
            Parent = Idx->GetTreeNode(G->ID);
            if (!Parent) {
                Parent = new QTreeWidgetItem(View, {Gruppe->text(0)});
                SetItemData(Parent, ItemData(Gruppe));
                Idx->Add(G->ID, Parent);
            }
        }
        if (QTreeWidgetItem *Da = Idx->GetTreeNode(Record->ID))
            return Da;
        auto *Copy = Parent ? new QTreeWidgetItem(Parent, {Node->text(0)}) : new QTreeWidgetItem(View, {Node->text(0)});
        SetItemData(Copy, ItemData(Node));
        Idx->Add(Record->ID, Copy);
        return Copy;
    }
    int Bedeutung(const QTreeWidgetItem *) const override { return 0; }

private:
    std::vector<std::unique_ptr<TCatalogNodeData>> FRecords;
    std::vector<std::unique_ptr<QTreeWidgetItem>> FRoots;
    std::map<int, QTreeWidgetItem *> FNodes;
};

TKleinerKatalog &Symptome()
{
    static const char *const Texte[6] = {"Müdigkeit", "Kälteempfindlichkeit", "Nachtschweiß",
                                         "Kopfschmerz", "Schwindel", "Tinnitus"};
    static TKleinerKatalog K(Texte);
    return K;
}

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
    TMithoerer() : TKeloForm(nullptr, QStringLiteral("Mithoerer")) {}
    struct TMeldung
    {
        WPARAM WParam;
        int Erste;
        int Zweite;
    };
    std::vector<TMeldung> Meldungen;
    std::vector<WPARAM> Params() const
    {
        std::vector<WPARAM> P;
        for (const TMeldung &M : Meldungen)
            P.push_back(M.WParam);
        return P;
    }

protected:
    void DoInserted(TMessage &M) override { Merke(M); }
    void DoChanged(TMessage &M) override { Merke(M); }
    void DoDeleted(TMessage &M) override { Merke(M); }

private:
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
        case MK_BEHANDLUNGSINFO: {
            const auto *D = ParamRecord<TIDPair>(M.LParam);
            Meldungen.push_back({M.WParam, D->First, D->Second});
            break;
        }
        default: break;
        }
    }
};

enum class TArt { Befragung, Behandlung };

std::ostream &operator<<(std::ostream &Out, TArt Art)
{
    return Out << (Art == TArt::Befragung ? "Befragung" : "Behandlung");
}

class TermineintraegeTest : public DatenModulFixture
{
protected:
    void SetUp() override
    {
        DatenModulFixture::SetUp();
        openModule();
        TfmBefundinformationen::SetSymptomkatalog(&Symptome());
        TfmTherapieinformationen::SetPunktkatalog(&Punkte());
        for (const char *Tabelle : {"Befunde", "Informationen"}) {
            const QString T = QString::fromLatin1(Tabelle);
            execLng(QStringLiteral("DELETE FROM %1").arg(T));
            for (const auto &[ID, Rubrik] : {std::pair{1, "Anamnese"}, {2, "Zunge"}, {5, "Puls"}})
                execLng(QStringLiteral("INSERT INTO %1 (RubrikID, Rubrik) VALUES (:R, :T)").arg(T),
                        {ID, QString::fromUtf8(Rubrik)});
        }
        execData(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Meier', 'Anna')"));
        Anna = scalarData(QStringLiteral("SELECT Max(PatientenID) FROM Patienten")).toInt();
    }
    void TearDown() override
    {
        TfmBefundinformationen::SetSymptomkatalog(nullptr);
        TfmTherapieinformationen::SetPunktkatalog(nullptr);
        DatenModulFixture::TearDown();
    }

    void execLng(const QString &Sql, const QVariantList &Values = {})
    {
        TADOQuery Q(&module->ADOCKeloLng());
        Q.SetSQL(Sql);
        for (int I = 0; I < Values.size(); ++I)
            Q.Parameters()[I].SetValue(Values.at(I));
        Q.ExecSQL();
    }

    int termin(int Flag)
    {
        execData(QStringLiteral("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, "
                                "EndUhrzeit, Flag, Referenziert) VALUES (:P, :BD, :BU, :ED, :EU, :F, 0)"),
                 {Anna, QDateTime(QDate(2026, 5, 4), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0)),
                  QDateTime(QDate(2026, 5, 4), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 30)), Flag});
        return scalarData(QStringLiteral("SELECT Max(EinzelterminID) FROM Einzeltermine")).toInt();
    }

    static std::unique_ptr<TTermineintragsfenster> fenster(TArt Art)
    {
        std::unique_ptr<TTermineintragsfenster> F;
        if (Art == TArt::Befragung)
            F = std::make_unique<TfmBefundinformationen>(nullptr);
        else
            F = std::make_unique<TfmTherapieinformationen>(nullptr);
        F->setAttribute(Qt::WA_DeleteOnClose, false);
        return F;
    }

    // As the patient window tells its docked pages.
    static void host(TTermineintragsfenster &F, int Key, int ID)
    {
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

    int zahl(const QString &Sql, const QVariantList &Values = {}) { return scalarData(Sql, Values).toInt(); }

    int Anna = 0;
};

// --- the begin of an appointment made now ---------------------------------------------------

struct TViertelFall
{
    const char *Name;
    QTime Jetzt;
    int TageSpaeter;
    QTime Beginn;
};

void PrintTo(const TViertelFall &F, std::ostream *Out) { *Out << F.Name; }

class ViertelstundenBeginnTest : public ::testing::TestWithParam<TViertelFall>
{
};

TEST_P(ViertelstundenBeginnTest, RoundsToTheNearestQuarterHalfToEven)
{
    const TViertelFall &F = GetParam();
    const QDate Tag(2026, 5, 4);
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
    const char *Name;
    TArt Art;
    bool MitTermin;
};

void PrintTo(const TNeuFall &F, std::ostream *Out) { *Out << F.Name; }

class NeuerEintragTest : public TermineintraegeTest, public ::testing::WithParamInterface<TNeuFall>
{
};

TEST_P(NeuerEintragTest, StoresTheRecordAndAnnouncesAppointmentAndRecord)
{
    const TNeuFall &Fall = GetParam();
    const bool Befragung = Fall.Art == TArt::Befragung;
    const int Flag = Befragung ? 1 : 2;
    const int Vorher = Fall.MitTermin ? termin(Flag) : 0;
    const int TermineVorher = zahl(QStringLiteral("SELECT Count(*) FROM Einzeltermine"));
    auto F = fenster(Fall.Art);
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Vorher);
    TMithoerer Ohr;

    ASSERT_TRUE(F->NeuerEintrag());

    const int Termin = F->EinzelterminID();
    const int ID = F->EintragID();
    ASSERT_GT(ID, 0);
    EXPECT_EQ(F->EintragIDs(), std::vector<int>{ID});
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
        EXPECT_EQ(zahl(QStringLiteral("SELECT Farbe FROM Einzeltermine WHERE EinzelterminID=:T"), {Termin}), 15780518);
        TEinzelterminData T;
        ASSERT_TRUE(module->SetEinzelterminData(Termin, &T));
        EXPECT_EQ(T.BeginnUhrzeit.minute() % 15, 0);
        EXPECT_EQ(T.BeginnUhrzeit.second(), 0);
        const QDateTime Beginn(T.BeginnDatum, T.BeginnUhrzeit);
        EXPECT_EQ(Beginn.secsTo(QDateTime(T.EndDatum, T.EndUhrzeit)), 15 * 60);
        EXPECT_LE(std::abs(Beginn.secsTo(QDateTime::currentDateTime())), 8 * 60) << "now, to the nearest quarter";
    }
    const int DatenKey = F->Art().DatenKey;
    ASSERT_EQ(Ohr.Meldungen.size(), 2u);
    EXPECT_EQ(Ohr.Meldungen[0].WParam, MakeWParam(MK_EINZELTERMINDATA, MA_CHANGED));
    EXPECT_EQ(Ohr.Meldungen[0].Erste, Termin);
    EXPECT_EQ(Ohr.Meldungen[1].WParam, MakeWParam(DatenKey, MA_INSERTED));
    EXPECT_EQ(Ohr.Meldungen[1].WParam, WPARAM(Befragung ? 0x1320 : 0x1520));
    EXPECT_EQ(Ohr.Meldungen[1].Erste, Termin);
    EXPECT_EQ(Ohr.Meldungen[1].Zweite, ID);
}

INSTANTIATE_TEST_SUITE_P(Faelle, NeuerEintragTest,
                         ::testing::Values(TNeuFall{"interview at an appointment", TArt::Befragung, true},
                                           TNeuFall{"interview without appointment", TArt::Befragung, false},
                                           TNeuFall{"treatment at an appointment", TArt::Behandlung, true},
                                           TNeuFall{"treatment without appointment", TArt::Behandlung, false}),
                         KeloTest::PrintedName());

class ArtTest : public TermineintraegeTest, public ::testing::WithParamInterface<TArt>
{
};

TEST_P(ArtTest, DecliningTheAppointmentQuestionMakesNothing)
{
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
    ASSERT_TRUE(F->SetRubrikText(1, QStringLiteral("   ")));
    const QString Sql = QStringLiteral("SELECT Count(*) FROM %1 WHERE %2=:ID").arg(F->Art().Texttabelle, F->Art().Schluessel);
    EXPECT_EQ(zahl(Sql, {Erste}), 2) << "a text of blanks keeps no row";
    EXPECT_EQ(scalarData(QStringLiteral("SELECT %1 FROM %2 WHERE RubrikID=2").arg(F->Art().Textspalte, F->Art().Texttabelle))
                  .toString(),
              QStringLiteral("rot, dünner Belag"));
    const WPARAM Geaendert = MakeWParam(F->Art().TextKey, MA_CHANGED);
    EXPECT_EQ(Geaendert, WPARAM(GetParam() == TArt::Befragung ? 0x1430 : 0x1630));
    const auto P = Ohr.Params();
    EXPECT_NE(std::find(P.begin(), P.end(), Geaendert), P.end());
    EXPECT_EQ(Ohr.Meldungen.back().Erste, Erste);
    EXPECT_EQ(Ohr.Meldungen.back().Zweite, 1);

    // A second record has none of them; going back shows exactly the two.
    ASSERT_TRUE(F->NeuerEintrag());
    EXPECT_EQ(F->RubrikText(2), QString());
    EXPECT_EQ(F->RubrikMemo(2)->toPlainText(), QString());
    auto G = fenster(GetParam());
    host(*G, MK_PATIENT, Anna);
    host(*G, G->Art().TerminKey, Termin);
    host(*G, G->Art().EintragKey, Erste);
    EXPECT_EQ(G->RubrikText(1), QString());
    EXPECT_EQ(G->RubrikMemo(2)->toPlainText(), QStringLiteral("rot, dünner Belag"));
    EXPECT_EQ(G->RubrikMemo(5)->toPlainText(), QStringLiteral("schlüpfrig"));
}

TEST_P(ArtTest, DeletingAskesThenRemovesRecordTextsAndAnnouncesIt)
{
    const int Termin = termin(GetParam() == TArt::Befragung ? 1 : 2);
    auto F = fenster(GetParam());
    host(*F, MK_PATIENT, Anna);
    host(*F, F->Art().TerminKey, Termin);
    ASSERT_TRUE(F->SetRubrikText(1, QStringLiteral("Kopfschmerz seit Tagen")));
    const int ID = F->EintragID();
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

INSTANTIATE_TEST_SUITE_P(Arten, ArtTest, ::testing::Values(TArt::Befragung, TArt::Behandlung),
                         [](const ::testing::TestParamInfo<TArt> &I) {
                             return I.param == TArt::Befragung ? std::string("Befragung") : std::string("Behandlung");
                         });

// --- symptoms of an interview ----------------------------------------------------------------

QStringList Texte(QTreeWidget *Tree)
{
    QStringList T;
    std::function<void(QTreeWidgetItem *, int)> Walk = [&](QTreeWidgetItem *Node, int Tiefe) {
        T << QString(Tiefe * 2, QLatin1Char(' ')) + Node->text(0);
        for (int I = 0; I < Node->childCount(); ++I)
            Walk(Node->child(I), Tiefe + 1);
    };
    for (int I = 0; I < Tree->topLevelItemCount(); ++I)
        Walk(Tree->topLevelItem(I), 0);
    return T;
}

TEST_F(TermineintraegeTest, SymptomListIsStoredInTheCatalogListFormatAndShownLazily)
{
    const int Termin = termin(1);
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
    TMithoerer Ohr;
    ASSERT_TRUE(F.SetSymptomIDs({5, 1, 4}));
    const int ID = F.EintragID();
    ASSERT_GT(ID, 0) << "choosing symptoms makes the interview";
    EXPECT_EQ(scalarData(QStringLiteral("SELECT SymptomIDList FROM Befragungen WHERE BefragungsID=:ID"), {ID}).toByteArray(),
              FormatCatalogIDList({5, 1, 4}));
    EXPECT_EQ(Ohr.Params().back(), WPARAM(0x1330));
    EXPECT_FALSE(F.SymptomeGeladen()) << "the tree waits for its page";
    F.Tabs()->setCurrentIndex(TfmBefundinformationen::TabSymptome);
    EXPECT_TRUE(F.SymptomeGeladen());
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

TEST_F(TermineintraegeTest, PreviousSymptomsComeFromTheLatestInterviewWithAList)
{
    const int Termin = termin(1);
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
    EXPECT_FALSE(F.tbtnLetzteSymptome()->isEnabled()) << "no interview has a list yet";
    ASSERT_TRUE(F.SetSymptomIDs({2, 3}));
    ASSERT_TRUE(F.NeuerEintrag());
    EXPECT_TRUE(F.tbtnLetzteSymptome()->isEnabled());
    messages.clear();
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
    const int Termin = termin(1);
    const QByteArray Liste = FormatCatalogIDList({4, 99, 1});
    execData(QStringLiteral("INSERT INTO Befragungen (EinzelterminID, SymptomIDList) VALUES (:T, :L)"), {Termin, Liste});
    auto FP = offen<TfmBefundinformationen>(Termin);
    TfmBefundinformationen &F = *FP;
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

struct TUnbekanntFall
{
    const char *Name;
    std::vector<int> Gewaehlt;
    std::vector<int> Gespeichert;
    bool MitKatalog;
    std::vector<int> Ergebnis;
};

void PrintTo(const TUnbekanntFall &F, std::ostream *Out) { *Out << F.Name; }

class MitUnbekanntenTest : public ::testing::TestWithParam<TUnbekanntFall>
{
};

TEST_P(MitUnbekanntenTest, KeepsOnlyWhatTheCatalogCouldNotOffer)
{
    const TUnbekanntFall &F = GetParam();
    EXPECT_EQ(TTermineintragsfenster::MitUnbekannten(F.Gewaehlt, F.Gespeichert, F.MitKatalog ? &Symptome() : nullptr),
              F.Ergebnis);
}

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
    ASSERT_TRUE(F.SetMethode(1, 1));
    ASSERT_TRUE(F.SetMethode(4, 3));
    EXPECT_EQ(gespeichert(), (std::vector<TTherapiepunkt>{{1, 1}, {4, 3}, {5, -1}}));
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
    EXPECT_EQ(F.PunktNode(1)->text(1), QStringLiteral("Sedieren"));
    EXPECT_EQ(F.PunktNode(6)->text(1), QString());
}

TEST_F(BehandlungspunkteTest, UnknownPointsKeepTheirRowAndMethod)
{
    const int Termin = termin(2);
    execData(QStringLiteral("INSERT INTO Behandlungen (EinzelterminID) VALUES (:T)"), {Termin});
    const int B = zahl(QStringLiteral("SELECT Max(BehandlungsID) FROM Behandlungen"));
    execData(QStringLiteral("INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (:B, 2, NULL)"), {B});
    execData(QStringLiteral("INSERT INTO Behandlungspunkte (BehandlungsID, PunktID, Status) VALUES (:B, 42, 2)"), {B});
    auto FP = offen<TfmTherapieinformationen>(Termin);
    TfmTherapieinformationen &F = *FP;
    F.Tabs()->setCurrentIndex(TfmTherapieinformationen::TabAkupunktur);
    ASSERT_NE(F.PunktNode(42), nullptr);
    EXPECT_EQ(F.PunktNode(42)->text(0), QStringLiteral("unbekannter Eintrag (ID 42)"));
    EXPECT_EQ(F.PunktNode(42)->text(1), QStringLiteral("Tonisieren"));
    // A new choice of known points leaves the unknown one as it was.
    std::vector<int> Alt;
    for (const TTherapiepunkt &P : F.Punkte())
        Alt.push_back(P.PunktID);
    ASSERT_TRUE(F.SetPunkte(TTermineintragsfenster::MitUnbekannten({3}, Alt, &Punkte())));
    EXPECT_EQ(gespeichert(), (std::vector<TTherapiepunkt>{{3, -1}, {42, 2}}));
}

} // namespace
