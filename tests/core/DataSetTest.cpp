/*
 * Exercises TMemoryDataSet as a cursor over rows: navigation with Bof and Eof, Locate and its
 * options, lookup and calculated fields, the order of dataset events, posting and cancelling, and
 * signals held back while controls are disabled. The fixture fills a patients set of three rows,
 * the third with a null Geschlecht, and opens a sexes set that serves as the lookup source.
 * Patients stays closed so a test can add fields before opening it. The walk helper reads each
 * surname from First to Eof and leaves the cursor on the last row.
 */
#include "core/DatabaseError.h"
#include "core/MemoryDataSet.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

#include <ostream>

namespace {

class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        patients.setObjectName("Patienten");
        patients.AddFieldDef("PatientenID", TFieldType::ftInteger);
        patients.AddFieldDef("Nachname", TFieldType::ftString, 30);
        patients.AddFieldDef("Geschlecht", TFieldType::ftSmallint);
        // Rows can be appended before Open; they become visible once the set is opened.
        patients.AppendRecord({1, "Berg", 1});
        patients.AppendRecord({2, "acker", 0});
        patients.AppendRecord({3, "Zorn", QVariant()});

        sexes.AddFieldDef("Geschlecht", TFieldType::ftSmallint);
        sexes.AddFieldDef("Text", TFieldType::ftString, 20);
        sexes.AppendRecord({0, "m\u00E4nnlich"});
        sexes.AppendRecord({1, "weiblich"});
        sexes.Open();
    }

    QStringList walk()
    {
        QStringList names;
        // Ends with Eof set while RecNo stays on the last row, so callers that move afterwards
        // start from row 3.
        for (patients.First(); !patients.Eof(); patients.Next())
            names << patients.FieldByName("Nachname")->AsString();
        return names;
    }

    TMemoryDataSet patients;
    TMemoryDataSet sexes;
};

TEST_F(DataSetTest, CursorWalksForwardAndBackWithBofAndEof)
{
    patients.Open();
    EXPECT_TRUE(patients.Bof());
    EXPECT_FALSE(patients.Eof());
    // RecNo counts from 1.
    EXPECT_EQ(patients.RecNo(), 1);
    EXPECT_EQ(walk(), QStringList({"Berg", "acker", "Zorn"}));
    EXPECT_EQ(patients.RecNo(), 3);  // Next on the last row sets Eof without moving
    patients.Prior();
    EXPECT_EQ(patients.FieldByName("Nachname")->AsString(), "acker");
    patients.Prior();
    patients.Prior();
    // Prior on row 1 sets Bof without moving further, so three Priors from row 3 end on row 1.
    EXPECT_TRUE(patients.Bof());
    EXPECT_EQ(patients.RecNo(), 1);
    patients.Last();
    // Last sets Eof as well, and RecordCount still reports all three rows.
    EXPECT_TRUE(patients.Eof());
    EXPECT_EQ(patients.RecordCount(), 3);
}

TEST_F(DataSetTest, AnEmptyDatasetIsAtBothEndsAndReadsNull)
{
    TMemoryDataSet empty;
    empty.AddFieldDef("ID", TFieldType::ftInteger);
    empty.Open();
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.FieldByName("ID")->IsNull());
    // A null integer field reads as 0.
    EXPECT_EQ(empty.FieldByName("ID")->AsInteger(), 0);
    EXPECT_THROW(empty.Delete(), EDatabaseError);
    // On an empty set there is no row to edit, so Edit switches to insert mode.
    empty.Edit();  // editing an empty dataset inserts
    EXPECT_EQ(empty.State(), TDataSetState::dsInsert);
}

TEST_F(DataSetTest, ReadingAClosedDatasetIsAnError)
{
    patients.Open();
    TField *name = patients.FieldByName("Nachname");
    patients.Close();
    // A field pointer obtained while open still exists after Close, but reading it throws.
    EXPECT_THROW(name->AsString(), EDatabaseError);
    // FieldByName throws for an unknown name, while FindField reports the same miss as nullptr.
    EXPECT_THROW(patients.FieldByName("Unbekannt"), EDatabaseError);
    EXPECT_EQ(patients.FindField("Unbekannt"), nullptr);
}

struct LocateCase
{
    // Semicolon-separated field names, matched in order against values.
    const char *fields;
    QVariantList values;
    TLocateOptions options;
    // Checked against RecNo after the search.
    int expectedRecNo;  // 0 = not found
};

void PrintTo(const LocateCase &c, std::ostream *out)
{
    *out << c.fields << " =";
    for (const QVariant &value : c.values)
        *out << ' ' << value.toString().toStdString();
    *out << " options " << int(c.options) << " gives " << c.expectedRecNo;
}

class DataSetLocate : public DataSetTest, public ::testing::WithParamInterface<LocateCase>
{
};

TEST_P(DataSetLocate, FindsTheFirstMatchingRowOrStays)
{
    patients.Open();
    // Starting on row 3 shows that a failed search leaves the cursor where it was.
    patients.Last();
    const LocateCase &c = GetParam();
    const bool found = patients.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.expectedRecNo != 0);
    EXPECT_EQ(patients.RecNo(), found ? c.expectedRecNo : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetLocate,
    ::testing::Values(LocateCase{"PatientenID", {2}, 0, 2},
                      LocateCase{"PatientenID", {2.0}, 0, 2},
                      LocateCase{"Nachname", {"Acker"}, 0, 0},
                      LocateCase{"Nachname", {"ACKER"}, loCaseInsensitive, 2},
                      LocateCase{"Nachname", {"Zo"}, loPartialKey, 3},
                      LocateCase{"Nachname", {"be"}, loPartialKey | loCaseInsensitive, 1},
                      LocateCase{"Geschlecht", {QVariant()}, 0, 3},
                      LocateCase{"Nachname;Geschlecht", {"Berg", 1}, 0, 1},
                      LocateCase{"Nachname;Geschlecht", {"Berg", 0}, 0, 0},
                      LocateCase{"Geschlecht", {true}, 0, 0}), KeloTest::PrintedName());  // true is -1, as stored by Jet

TEST_F(DataSetTest, LookupFieldsTakeTheirValueFromTheOtherDatasetPerRow)
{
    // Added before Open. Each row's Geschlecht is looked up in sexes: 1 gives "weiblich", 0 gives
    // "männlich", and the null of row 3 gives null.
    patients.AddLookupField("GeschlechtText", "Geschlecht", &sexes, "Geschlecht", "Text");
    patients.Open();
    EXPECT_EQ(patients.FieldByName("GeschlechtText")->AsString(), "weiblich");
    patients.Next();
    EXPECT_EQ(patients.FieldByName("GeschlechtText")->AsString(), "m\u00E4nnlich");
    patients.Next();
    EXPECT_TRUE(patients.FieldByName("GeschlechtText")->IsNull());
    EXPECT_EQ(patients.FieldByName("GeschlechtText")->FieldKind(), TFieldKind::fkLookup);
    EXPECT_EQ(sexes.RecNo(), 1);  // the lookup never moves the other dataset
}

TEST_F(DataSetTest, CalculatedFieldsFollowTheCurrentRowAndTheEditedValues)
{
    TMemoryDataSet items;
    items.AddFieldDef("Faktor", TFieldType::ftFloat);
    items.AddFieldDef("Betrag", TFieldType::ftFloat);
    items.AddFieldDef("MwSt", TFieldType::ftFloat);
    items.AppendRecord({2.0, 10.0, 19.0});
    items.AppendRecord({1.0, 5.5, QVariant()});
    items.AddCalculatedField("Nettobetrag", TFieldType::ftFloat);
    items.AddCalculatedField("Bruttobetrag", TFieldType::ftFloat);
    int calls = 0;
    // Row 1 gives netto 2·10 = 20 and brutto 20·119/100 = 23.8. Row 2 has a null MwSt, read as 0,
    // so brutto equals the netto of 5.5.
    items.OnCalcFields = [&calls](TDataSet &d) {
        ++calls;
        const double netto = d.FieldByName("Faktor")->AsFloat() * d.FieldByName("Betrag")->AsFloat();
        d.FieldByName("Nettobetrag")->SetAsFloat(netto);
        d.FieldByName("Bruttobetrag")->SetAsFloat(netto * (100 + d.FieldByName("MwSt")->AsFloat()) / 100);
    };
    items.Open();
    EXPECT_DOUBLE_EQ(items.FieldByName("Nettobetrag")->AsFloat(), 20.0);
    EXPECT_DOUBLE_EQ(items.FieldByName("Bruttobetrag")->AsFloat(), 23.8);
    items.Next();
    EXPECT_DOUBLE_EQ(items.FieldByName("Bruttobetrag")->AsFloat(), 5.5);
    items.Edit();
    // Calculated fields are recomputed from the edited values at once: 3·5.5 = 16.5. Cancel brings
    // back 5.5.
    items.FieldByName("Faktor")->SetAsFloat(3.0);
    EXPECT_DOUBLE_EQ(items.FieldByName("Nettobetrag")->AsFloat(), 16.5);
    items.Cancel();
    EXPECT_DOUBLE_EQ(items.FieldByName("Nettobetrag")->AsFloat(), 5.5);
    EXPECT_GT(calls, 0);
    // Outside OnCalcFields a calculated field is not written.
    EXPECT_THROW(items.FieldByName("Nettobetrag")->SetAsFloat(1.0), EDatabaseError);
}

TEST_F(DataSetTest, EventsComeInTheirOrderAndABeforeEventCanStopThePost)
{
    QStringList events;
    // Builds a handler that records its event name in events.
    auto note = [&events](const char *name) { return [&events, name](TDataSet &) { events << name; }; };
    patients.BeforeInsert = note("BeforeInsert");
    patients.OnNewRecord = [&events](TDataSet &d) {
        events << "OnNewRecord";
        // A value set in OnNewRecord is the new row's default, as the check after Append shows.
        d.FieldByName("Geschlecht")->SetAsInteger(1);
    };
    patients.AfterInsert = note("AfterInsert");
    patients.BeforePost = note("BeforePost");
    patients.AfterPost = note("AfterPost");
    patients.BeforeEdit = note("BeforeEdit");
    patients.BeforeDelete = note("BeforeDelete");
    patients.AfterDelete = note("AfterDelete");
    patients.AfterScroll = note("AfterScroll");
    patients.Open();
    // Clears what Open itself recorded, so only the Append sequence is compared.
    events.clear();

    patients.Append();
    EXPECT_EQ(patients.FieldByName("Geschlecht")->AsInteger(), 1);
    patients.FieldByName("Nachname")->SetAsString("Neu");
    patients.Post();
    // The appended row becomes row 4, and the cursor moves onto it.
    EXPECT_EQ(events, QStringList({"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}));
    EXPECT_EQ(patients.RecordCount(), 4);
    EXPECT_EQ(patients.RecNo(), 4);

    events.clear();
    // An exception thrown from BeforePost stops the post: the set stays in edit mode and the row
    // keeps its stored value until Cancel.
    patients.BeforePost = [](TDataSet &) { throw EAbort(); };
    patients.Edit();
    patients.FieldByName("Nachname")->SetAsString("Anders");
    EXPECT_THROW(patients.Post(), EAbort);
    EXPECT_EQ(patients.State(), TDataSetState::dsEdit);
    patients.Cancel();
    EXPECT_EQ(patients.FieldByName("Nachname")->AsString(), "Neu");

    events.clear();
    patients.First();
    patients.Delete();
    // First fires AfterScroll. The deletion is framed by its Before and After events, then a
    // second AfterScroll follows as the cursor lands on the next row, "acker".
    EXPECT_EQ(events, QStringList({"AfterScroll", "BeforeDelete", "AfterDelete", "AfterScroll"}));
    EXPECT_EQ(patients.FieldByName("Nachname")->AsString(), "acker");
}

TEST_F(DataSetTest, AMemoryDatasetKeepsPostedChangesAcrossCloseAndOpen)
{
    patients.Open();
    patients.Edit();
    patients.FieldByName("Nachname")->SetAsString("Bergmann");
    patients.Post();
    patients.Last();
    patients.Delete();
    patients.Append();
    patients.FieldByName("Nachname")->SetAsString("Neu");
    patients.Post();
    patients.AppendRecord({9, "Nachtrag", QVariant()});
    patients.Edit();
    patients.FieldByName("Nachname")->SetAsString("nicht gespeichert");
    // Requery drops the unposted edit. The posted edit, the deletion of "Zorn", the appended row
    // and the AppendRecord row all remain.
    patients.Requery();
    EXPECT_EQ(walk(), QStringList({"Bergmann", "acker", "Neu", "Nachtrag"}));
}

TEST_F(DataSetTest, WritingOutsideEditModeIsRefused)
{
    patients.Open();
    // Both a field write and Post are refused while the set is only browsing.
    EXPECT_THROW(patients.FieldByName("Nachname")->SetAsString("x"), EDatabaseError);
    EXPECT_THROW(patients.Post(), EDatabaseError);
}

TEST_F(DataSetTest, DisabledControlsHearNothingUntilEnabledAgain)
{
    patients.Open();
    QSignalSpy scrolled(&patients, &TDataSet::recordChanged);
    QSignalSpy changed(&patients, &TDataSet::dataSetChanged);
    patients.DisableControls();
    // Disabling is counted, so two disables need two enables before signals flow again.
    patients.DisableControls();
    EXPECT_TRUE(patients.ControlsDisabled());
    walk();
    patients.EnableControls();
    EXPECT_TRUE(patients.ControlsDisabled());
    EXPECT_EQ(scrolled.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    patients.EnableControls();
    EXPECT_FALSE(patients.ControlsDisabled());
    // The final enable emits one dataSetChanged for everything that happened while disabled, and
    // no recordChanged.
    EXPECT_EQ(changed.count(), 1);
    patients.First();
    EXPECT_EQ(scrolled.count(), 1);
}

} // namespace
