/*
 * Loads the three delivered catalogs from a copy of the delivered databases. It checks that every
 * row arrives with text and that a stopped load can be followed by a reconnection and a full
 * reload. It also checks that symptom nodes carry their image and term list, and that the stored
 * symptom lists of a generated demo practice read back and store again in the same bytes.
 * DeliveredCatalog builds the data module over the copy and hands its two named queries to
 * TCatalog.
 */
#include "CatalogTestData.h"

#include "core/ADODaten.h"
#include "knowledge/CatalogIDList.h"
#include "tests/tools/DemoPracticeFixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <set>

namespace {

struct TCatalogQueries
{
    const char *Name;
    const char *Structure;
    const char *Texts;
    int IndexBase;
    const char *CountSql;
};

void PrintTo(const TCatalogQueries &Case, std::ostream *Out) { *Out << Case.Name; }

// Each catalog: its structure and text queries, the IndexBase of its tree, and an SQL count of its
// rows to compare with the loaded node count.
const TCatalogQueries Catalogs[] = {
    {"TCM", "TCMGliederung", "TCMAngaben", 3, "SELECT count(*) FROM TCMBegriffsgliederung"},
    {"Symptome", "Symptomgliederung", "Symptomangaben", 14, "SELECT count(*) FROM Symptomgliederung"},
    {"Akupunkturpunkte", "Akupunkturpunktliste", "Akupunkturpunktangaben", 9, "SELECT count(*) FROM Akupunkturpunkte"},
};

// A copy of the delivered databases behind a data module, with the named
// queries of one catalog on its connections.
class DeliveredCatalog : public ::testing::TestWithParam<TCatalogQueries>
{
protected:
    // Copy is declared before Daten, so the copy exists when the data module opens the ini and
    // data folder next to its data file.
    DeliveredCatalog()
        : Daten(QFileInfo(Copy.dataFile()).absolutePath() + QStringLiteral("/KeloProfessional.ini"),
                QFileInfo(Copy.dataFile()).absolutePath())
    {
        Structure = Daten.NewQuery(QString::fromLatin1(GetParam().Structure), &Daten);
        Texts = Daten.NewQuery(QString::fromLatin1(GetParam().Texts), &Daten);
        View.SetIndexBase(GetParam().IndexBase);
        Catalog.SetDataSet(Structure);
        Catalog.SetDetails(Texts);
        Catalog.SetTreeView(&View);
    }

    // The row count comes straight from the connection, independent of the catalog's queries.
    int RowCount() { return static_cast<int>(queryNumber(Daten.ADOCKeloDaten(), QString::fromLatin1(GetParam().CountSql))); }

    TStandarddatenCopy Copy;
    TADODatenModule Daten;
    TDataSet *Structure = nullptr;
    TDataSet *Texts = nullptr;
    TAVLTreeView View;
    TCatalog Catalog;
};

TEST_P(DeliveredCatalog, LoadsEveryRowWithItsTextAndReloadsAfterAReconnection)
{
    ASSERT_TRUE(Copy.valid());
    ASSERT_TRUE(Daten.Connected());
    ASSERT_NE(Structure, nullptr);
    const int Rows = RowCount();
    // More than 50 rows keeps an empty or badly copied database from passing.
    ASSERT_GT(Rows, 50);
    Catalog.LoadTree();
    Catalog.WaitFor();
    EXPECT_TRUE(Catalog.Complete()) << Catalog.LoadError().toStdString();
    EXPECT_EQ(static_cast<int>(AllNodes(View).size()), Rows);
    int Items = 0;
    for (QTreeWidgetItem *Node : AllNodes(View)) {
        EXPECT_FALSE(Node->text(0).isEmpty()) << NodeID(Node);
        Items += ShowsAsItem(Node) ? 1 : 0;
    }
    EXPECT_GT(Items, 0);
    // After the load the structure query must be closed again.
    EXPECT_FALSE(Structure->Active()) << "the reader closes what it opened";

    // A reconnection: stop, wait, connect again, load again.
    Catalog.LoadTree();
    // Terminate right after LoadTree stops a load that has barely started; WaitFor must still
    // return before the connection is rebuilt.
    Catalog.Terminate();
    Catalog.WaitFor();
    ASSERT_TRUE(Daten.ConnectDBs());
    Catalog.LoadTree();
    Catalog.WaitFor();
    EXPECT_TRUE(Catalog.Complete()) << Catalog.LoadError().toStdString();
    EXPECT_EQ(static_cast<int>(AllNodes(View).size()), Rows);
}

INSTANTIATE_TEST_SUITE_P(Catalogs, DeliveredCatalog, ::testing::ValuesIn(Catalogs),
                         [](const ::testing::TestParamInfo<TCatalogQueries> &Info) { return std::string(Info.param.Name); });

class DeliveredSymptoms : public DeliveredCatalog {};

TEST_P(DeliveredSymptoms, WesternSymptomsShowTheNextImageAndCarryTheirTermList)
{
    Catalog.LoadTree();
    // TreeIndex waits for the load itself, so no WaitFor is needed here.
    TTreeIndex &Index = Catalog.TreeIndex();
    const std::vector<QVariantList> Rows = queryRows(
        Daten.ADOCKeloDaten(), QStringLiteral("SELECT SymptomgliederungsID, Westlich, TCMIDList FROM Symptomgliederung WHERE Symptom <> 0"));
    ASSERT_FALSE(Rows.empty());
    for (const QVariantList &Row : Rows) {
        QTreeWidgetItem *Node = Index.GetTreeNode(Row[0].toInt());
        ASSERT_NE(Node, nullptr);
        // Western rows show 16 and others 15, the symptom tree's IndexBase 14 plus two or one.
        EXPECT_EQ(NodeImageIndex(Node), Row[1].toInt() != 0 ? 16 : 15) << Row[0].toInt();
        const std::vector<int> Stored = ParseCatalogIDList(Row[2]);
        // The node's IDList must parse to the same IDs as the TCMIDList column.
        EXPECT_EQ(ParseCatalogIDList(QVariant(CatalogNodeData(Node)->IDList)), Stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogs, DeliveredSymptoms, ::testing::Values(Catalogs[1]),
                         [](const ::testing::TestParamInfo<TCatalogQueries> &Info) { return std::string(Info.param.Name); });

// The demo practice writes the symptom lists of its interviews in the stored
// form; the catalog reads every one of them back and stores the same entries.
class DemoSymptomLists : public ::testing::Test
{
protected:
    DemoSymptomLists()
    {
        // A fixed seed and patient count make the generated interviews repeatable.
        TDemoOptions Options;
        Options.seed = 3;
        Options.patients = 12;
        Options.start = QDate(2024, 1, 1);
        generateDemo(Copy, Options);
    }

    TStandarddatenCopy Copy;
};

TEST_F(DemoSymptomLists, AreReadBackAndStoredAgainByteForByteInTheirFormat)
{
    TADODatenModule Daten(QFileInfo(Copy.dataFile()).absolutePath() + QStringLiteral("/KeloProfessional.ini"),
                          QFileInfo(Copy.dataFile()).absolutePath());
    ASSERT_TRUE(Daten.Connected());
    TAVLTreeView View, Selection;
    View.SetIndexBase(14);
    Selection.SetIndexBase(14);
    TCatalog Catalog;
    Catalog.SetDataSet(Daten.NewQuery(QStringLiteral("Symptomgliederung"), &Daten));
    Catalog.SetDetails(Daten.NewQuery(QStringLiteral("Symptomangaben"), &Daten));
    Catalog.SetTreeView(&View);
    Catalog.LoadTree();
    Catalog.WaitFor();

    TADOQuery Befragungen(&Daten.ADOCKeloDaten());
    Befragungen.SetSQL(QStringLiteral("SELECT Befragungen.BefragungsID, Befragungen.SymptomIDList FROM Befragungen "
                                      "WHERE NOT IsNull(Befragungen.SymptomIDList)"));
    Befragungen.Open();
    ASSERT_FALSE(Befragungen.IsEmpty());
    TTreeIndex Index(&Selection);
    int Lists = 0;
    for (; !Befragungen.Eof(); Befragungen.Next()) {
        TField &Field = *Befragungen.FieldByName(QStringLiteral("SymptomIDList"));
        const QByteArray Stored = Field.AsBytes();
        const std::vector<int> IDs = ParseCatalogIDList(Field.Value());
        ASSERT_FALSE(IDs.empty());
        // Formatting the parsed IDs must reproduce the stored bytes exactly.
        EXPECT_EQ(FormatCatalogIDList(IDs), Stored) << "the same bytes for the same IDs";
        // Once loaded into the selection, every stored ID must show as an item.
        Catalog.LoadTreeFromBlob(Field, Index);
        for (int ID : IDs)
            EXPECT_TRUE(ShowsAsItem(Index.GetTreeNode(ID))) << "symptom " << ID;
        Befragungen.Edit();
        // The list is saved into the open edit, then compared as a set and as bytes; Cancel
        // discards it, so the next row reads the original data.
        Catalog.SaveTreeToBlob(Field, Index);
        const std::vector<int> Again = ParseCatalogIDList(Field.Value());
        EXPECT_EQ(std::set<int>(Again.begin(), Again.end()), std::set<int>(IDs.begin(), IDs.end()));
        EXPECT_EQ(FormatCatalogIDList(Again), Field.AsBytes());
        Befragungen.Cancel();
        ++Lists;
    }
    EXPECT_GT(Lists, 0);
    Index.Clear();
}

} // namespace
