/*
 * Runs a few of the program's own SQL statements on a freshly built data database and checks the
 * rows they return. The results depend on Jet rules the layer reproduces: nulls in IIf and Sum,
 * filtering on odd flags, and a posted row surviving an abrupt exit. SetUp gives each test its own
 * temporary file and connection. run reuses the fixture's single query, so each call replaces the
 * previous result.
 */
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/KeloDateTime.h"
#include "core/KeloSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// Some of the program's own statements run on the real schema, for results
// that depend on the Jet rules the layer reproduces.
namespace {

class ProgramQueries : public ::testing::Test
{
protected:
    // A failed ASSERT ends SetUp early, and gtest then skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("KeloData.db");
        KeloSchema::createDataDatabase(path);
        connection.Open(path);
    }

    TADOQuery &run(const QString &sql)
    {
        // Close drops the previous result set first. Every call returns the same object, so a
        // reference from an earlier call now sees the new statement.
        query.Close();
        query.SetSQL(sql);
        return query;
    }

    void addItem(const QVariant &rechnung, const QVariant &kategorie, double faktor, double betrag, const QVariant &mwst)
    {
        // A separate query keeps inserts from touching the fixture's query. PatientenID is always
        // 1, and an empty QVariant stands for a missing category or rate.
        TADOQuery insert(&connection);
        insert.SetSQL("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, PatientenID, Faktor, Betrag, MwSt) "
                      "SELECT :RechnungsID, :KostenartengliederungsID, 1, :Faktor, :Betrag, :MwSt");
        insert.ParamByName("RechnungsID").SetValue(rechnung);
        insert.ParamByName("KostenartengliederungsID").SetValue(kategorie);
        insert.ParamByName("Faktor").SetValue(faktor);
        insert.ParamByName("Betrag").SetValue(betrag);
        insert.ParamByName("MwSt").SetValue(mwst);
        insert.ExecSQL();
    }

    QTemporaryDir dir;
    QString path;
    TADOConnection connection;
    TADOQuery query{&connection};
};

TEST_F(ProgramQueries, AnItemWithoutCategoryCountsAsCategoryOne)
{
    addItem(7, QVariant(), 1, 10, 19);
    addItem(7, 1, 2, 5, 19);
    addItem(7, 2, 1, 99, 7);
    // Invoice 7 has three rows: no category (IIf maps it to 1), category 1 and category 2. Two
    // rows match, where a plain comparison of the null column would match only one.
    TADOQuery &items = run(
        "SELECT Rechnungspositionen.* FROM Rechnungspositionen WHERE not IsNull(Rechnungspositionen.RechnungsID) AND "
        "Rechnungspositionen.RechnungsID=:RechnungsID AND IIf(IsNull(Rechnungspositionen.KostenartengliederungsID),1,"
        "Rechnungspositionen.KostenartengliederungsID)=:KostenartengliederungsID ORDER BY Rechnungspositionen.Datum, "
        "Rechnungspositionen.PositionsID");
    items.ParamByName("RechnungsID").SetValue(7);
    items.ParamByName("KostenartengliederungsID").SetValue(1);
    items.Open();
    EXPECT_EQ(items.RecordCount(), 2);
}

TEST_F(ProgramQueries, CategorySumsCountANullRateAsNoTax)
{
    addItem(7, 1, 2, 10, 19);
    addItem(7, 1, 1, 5, QVariant());
    // Both rows are in category 1, so there is one group. Netto is 2*10 + 1*5 = 25. MwSt is
    // 20*19/100 = 3.8, because Sum skips the second row's null product. Brutto is 20*119/100 +
    // 5*100/100 = 28.8.
    TADOQuery &sums = run(
        "SELECT Rechnungspositionen.KostenartengliederungsID, Sum([Faktor]*[Betrag]) AS Nettosumme, "
        "Sum([Faktor]*[Betrag]*[Rechnungspositionen].[MwSt]/100) AS MwStSumme, "
        "Sum([Faktor]*[Betrag]*(100+IIf([Rechnungspositionen].[MwSt] Is Null,0,[Rechnungspositionen].[MwSt]))/100) AS Bruttosumme "
        "FROM Rechnungspositionen WHERE Rechnungspositionen.RechnungsID=:RechnungsID GROUP BY Rechnungspositionen.KostenartengliederungsID");
    sums.ParamByName("RechnungsID").SetValue(7);
    sums.Open();
    EXPECT_DOUBLE_EQ(sums.FieldByName("Nettosumme")->AsFloat(), 25.0);
    EXPECT_DOUBLE_EQ(sums.FieldByName("MwStSumme")->AsFloat(), 3.8);
    EXPECT_DOUBLE_EQ(sums.FieldByName("Bruttosumme")->AsFloat(), 28.8);
}

TEST_F(ProgramQueries, TheNextDiagnosisAppointmentSkipsThoseWithoutPatient)
{
    auto add = [this](const QVariant &patient, int flag, QTime begin) {
        TADOQuery insert(&connection);
        insert.SetSQL("INSERT INTO Einzeltermine (PatientenID, BeginnDatum, BeginnUhrzeit, EndDatum, EndUhrzeit, Farbe, Flag) "
                      "SELECT :PatientenID, :BeginnDatum, :BeginnUhrzeit, :EndDatum, :EndUhrzeit, :Farbe, :Flag");
        insert.ParamByName("PatientenID").SetValue(patient);
        insert.ParamByName("BeginnDatum").SetValue(QDate(2024, 3, 15));
        insert.ParamByName("BeginnUhrzeit").SetValue(begin);
        insert.ParamByName("EndDatum").SetValue(QDate(2024, 3, 15));
        insert.ParamByName("EndUhrzeit").SetValue(begin.addSecs(900));
        insert.ParamByName("Flag").SetValue(flag);
        insert.ExecSQL();
    };
    add(QVariant(), 1, QTime(9, 0));  // no patient
    add(0, 1, QTime(9, 30));          // patient 0
    add(4, 2, QTime(10, 0));          // therapy only
    add(4, 5, QTime(11, 0));          // diagnosis and billing
    // Against 8:00, the first row fails PatientenID > 0 because it is null and the second because
    // it is 0. The third has an even flag, 2. That leaves the fourth, flag 5 at 11:00.
    TADOQuery &next = run(
        "SELECT TOP 1 Einzeltermine.EinzelterminID FROM Einzeltermine WHERE (Int(Einzeltermine.Flag / 1) mod 2) <> 0 AND "
        "Einzeltermine.PatientenID > 0 AND (Einzeltermine.BeginnDatum=:BeginnDatum AND Einzeltermine.BeginnUhrzeit>:BeginnUhrzeit "
        "OR Einzeltermine.BeginnDatum>:BeginnDatum) ORDER BY Einzeltermine.BeginnDatum, Einzeltermine.BeginnUhrzeit");
    next.ParamByName("BeginnDatum").SetValue(QDate(2024, 3, 15));
    next.ParamByName("BeginnUhrzeit").SetValue(QTime(8, 0));
    next.Open();
    ASSERT_EQ(next.RecordCount(), 1);
    // ID 4 assumes the fresh table numbers rows 1 to 4 in insert order.
    EXPECT_EQ(next.FieldByName("EinzelterminID")->AsInteger(), 4);
}

TEST_F(ProgramQueries, APostedRowSurvivesTheProgramDyingRightAfterwards)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No destructors, no close: the process just ends after Post returns.
        TADOConnection own;
        // The child opens its own connection instead of using the one inherited through fork.
        own.Open(path);
        TADOQuery patients(&own);
        patients.SetSQL("SELECT Patienten.* FROM Patienten");
        patients.Open();
        patients.Append();
        patients.FieldByName("Nachname")->SetAsString("Dauerhaft");
        patients.Post();
        _exit(0);
    }
    int status = 0;
    // Waiting first means the check reads the file only after the child has ended.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    TADOQuery &check = run("SELECT Nachname FROM Patienten");
    check.Open();
    ASSERT_EQ(check.RecordCount(), 1);
    EXPECT_EQ(check.FieldByName("Nachname")->AsString(), "Dauerhaft");
    // SQLite returns a single row reading ok when it finds no damage left by the connection that
    // was never closed.
    TADOQuery &integrity = run("PRAGMA integrity_check");
    integrity.Open();
    EXPECT_EQ(integrity.Fields(0)->AsString(), "ok");
}

} // namespace
