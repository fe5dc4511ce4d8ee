// The parts of the monkey tool that judge what it sees: the rule for internal
// texts, the checks of a practice's databases (on a real demo practice with
// planted damage), the reference list against the schema, and the step log.

#include "billing/rules/Rechnungsbuchung.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/KeloSchema.h"
#include "tests/support/CaseNames.h"
#include "tests/support/DatabaseRows.h"
#include "tools/monkey/InternalText.h"
#include "tools/monkey/MonkeyPractice.h"
#include "tools/monkey/MonkeyRun.h"
#include "tools/monkey/PracticeInvariants.h"
#include "tools/monkey/StepLog.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// --- internal texts -------------------------------------------------------------------

struct TTextCase
{
    // The name is what a failure prints in place of the full text.
    const char *Name;
    const char *Text;
    bool Internal;
};

void PrintTo(const TTextCase &Case, std::ostream *Out) { *Out << Case.Name; }

class InternalTexts : public ::testing::TestWithParam<TTextCase>
{
};

TEST_P(InternalTexts, AreToldFromTextsForTheUser)
{
    // Reason is empty for a text meant for the user and non-empty otherwise, so only that
    // emptiness is compared with Internal.
    const QString Reason = InternalText::Reason(QString::fromUtf8(GetParam().Text));
    EXPECT_EQ(!Reason.isEmpty(), GetParam().Internal) << GetParam().Text << " → " << Reason.toStdString();
}

// The empty and blank texts count as internal as well. The "database busy" case shows that an
// engine phrase in parentheses does not make a user message internal.
const TTextCase TextCases[] = {
    // The data layer's own words.
    {"dataset not in edit mode", "Die Datenmenge „Abrechnungen“ ist nicht im Bearbeitungs- oder Einfügemodus.", true},
    {"dataset closed", "Die Datenmenge „Patienten“ ist nicht geöffnet.", true},
    {"field not found", "Feld „Nachname2“ nicht gefunden.", true},
    {"parameter not found", "Parameter „RechnungsID“ nicht gefunden.", true},
    {"query without connection", "Die Abfrage „qryTermine“ hat keine Datenbankverbindung.", true},
    {"no transaction", "Es ist keine Transaktion geöffnet.", true},
    // SQL and the engine.
    {"error in the SQL text", "Fehler im SQL-Text: SELECT * FROM X\nno such table: X", true},
    {"engine constraint", "UNIQUE constraint failed: Rechnungen.Rechnungsnummer", true},
    {"sqlite named", "sqlite3_step failed", true},
    {"a statement", "DELETE FROM Patienten WHERE 1", true},
    // C++.
    {"std exception", "std::bad_alloc", true},
    {"range check", "vector::_M_range_check: __n (which is 3) >= this->size() (which is 3)", true},
    {"exception without std base", "Unbekannter Fehler: Der Vorgang wurde abgebrochen.", true},
    {"a type of the program", "TDataSet::Post", true},
    {"a form class", "TfmPatienten konnte nicht angelegt werden", true},
    {"a Qt type", "QVariant kann nicht umgewandelt werden", true},
    {"a component", "fmPatienten hat keinen Fokus", true},
    {"a key column", "PatientenID fehlt", true},
    {"empty", "", true},
    {"blank", "   ", true},
    // What the user is meant to read.
    {"question", "Patient löschen?", false},
    {"wrong date", "„08.04.1955; Kopfschmerz Straße“ ist kein gültiges Datum für das Feld „Geburtsdatum“. "
                   "Bitte als TT.MM.JJJJ (mit Uhrzeit: TT.MM.JJJJ hh:mm) eingeben.", false},
    {"text too long", "Der Text im Feld „Nachname“ ist zu lang (höchstens 30 Zeichen).", false},
    {"database busy with the engine's words",
     "Die Datenbank wird gerade von einem anderen Programm oder Arbeitsplatz benutzt. Bitte versuchen Sie es gleich "
     "noch einmal. (database is locked)", false},
    {"end of search", "Das Ende der Suche ist erreicht. Vom Anfang an weitersuchen?", false},
    {"window names", "TCM-Diagnostik, TCM-Informationen und Punktinformationen", false},
    {"code taken", "Diese Ziffer wird bereits verwendet. Geben Sie eine andere Ziffer ein oder wählen Sie Abbrechen.", false},
    {"iCalendar", "Die iCalendar-Datei enthält keine Termine.", false},
};

INSTANTIATE_TEST_SUITE_P(Rule, InternalTexts, ::testing::ValuesIn(TextCases), KeloTest::PrintedName());

// A message that quotes what the monkey typed is judged by the program's words.
TEST(InternalTexts, NeverCatchTheTextTheMonkeyTypes)
{
    QStringList All;
    for (const QString &Word : MonkeyWords()) {
        // Each word the monkey types is quoted inside a user message and must not make it look
        // internal.
        EXPECT_TRUE(InternalText::Reason(QStringLiteral("„%1“ ist keine Zahl.").arg(Word)).isEmpty()) << Word.toStdString();
        All << Word;
    }
    // All the words together, joined both without and with spaces, must not trigger the rule
    // either.
    EXPECT_TRUE(InternalText::Reason(All.join(QString())).isEmpty());
    EXPECT_TRUE(InternalText::Reason(All.join(QLatin1Char(' '))).isEmpty());
}

// --- the references -------------------------------------------------------------------

KeloSchema::TDatabaseKind KindOf(TReference::TFile File)
{
    // Maps the file of a reference to the schema kind whose tables it lives in.
    switch (File) {
    case TReference::Daten: return KeloSchema::TDatabaseKind::Data;
    case TReference::Sprache: return KeloSchema::TDatabaseKind::Language;
    case TReference::Bilder: return KeloSchema::TDatabaseKind::Picture;
    }
    // Reached only for a value outside the three enumerators, and then falls back to Data.
    return KeloSchema::TDatabaseKind::Data;
}

// Linear search of the schema; returns nullptr when either the table or the column is missing.
const KeloSchema::TColumnDef *ColumnOf(TReference::TFile File, const char *Table, const char *Column)
{
    for (const KeloSchema::TTableDef &T : KeloSchema::tables(KindOf(File)))
        if (T.name == QLatin1String(Table))
            for (const KeloSchema::TColumnDef &C : T.columns)
                if (C.name == QLatin1String(Column))
                    return &C;
    return nullptr;
}

// Every column of the schema that names a row by its ID is checked for
// orphans, so a table added to the schema cannot slip past the monkey.
TEST(PracticeReferences, CoverEveryReferenceColumnOfTheSchema)
{
    // Holds "Table.Column" for every checked reference plus every column that NoReferences
    // explicitly exempts.
    QSet<QString> Covered;
    for (const TReference &Ref : TPracticeInvariants::References())
        Covered.insert(QStringLiteral("%1.%2").arg(QLatin1String(Ref.Child), QLatin1String(Ref.Column)));
    for (const QString &Column : TPracticeInvariants::NoReferences())
        Covered.insert(Column);
    using K = KeloSchema::TDatabaseKind;
    for (K Kind : {K::Data, K::Language, K::Picture})
        for (const KeloSchema::TTableDef &Table : KeloSchema::tables(Kind))
            for (const KeloSchema::TColumnDef &Column : Table.columns) {
                // A column counts as a reference when it is Long or Short and its name ends in
                // "ID". For example, Rechnungspositionen.BefragungsID counts, while an AutoNumber
                // key column does not.
                const bool Reference = (Column.type == KeloSchema::TColumnType::Long
                                        || Column.type == KeloSchema::TColumnType::Short)
                                       && Column.name.endsWith(QLatin1String("ID"));
                if (Reference)
                    EXPECT_TRUE(Covered.contains(Table.name + QLatin1Char('.') + Column.name))
                        << (Table.name + QLatin1Char('.') + Column.name).toStdString();
            }
}

// Each relation names columns that exist, the parent's being its key: a typo
// would make the check look at nothing.
TEST(PracticeReferences, NameColumnsOfTheSchema)
{
    // Each relation is checked from both ends.
    for (const TReference &Ref : TPracticeInvariants::References()) {
        const std::string Name = std::string(Ref.Child) + "." + Ref.Column;
        // The calendar import keeps a table of its own beside the schema.
        if (QLatin1String(Ref.Child) != QLatin1String("Kalenderimporte"))
            EXPECT_NE(ColumnOf(Ref.ChildFile, Ref.Child, Ref.Column), nullptr) << Name;
        // The parent side is required for every relation, Kalenderimporte included.
        const KeloSchema::TColumnDef *Parent = ColumnOf(Ref.ParentFile, Ref.Parent, Ref.ParentColumn);
        ASSERT_NE(Parent, nullptr) << Name;
        // The parent column must be the table's AutoNumber or Key column, or the orphan check
        // would match rows against a non-key column.
        EXPECT_TRUE(Parent->type == KeloSchema::TColumnType::AutoNumber || Parent->type == KeloSchema::TColumnType::Key)
            << Name << " → " << Ref.Parent << "." << Ref.ParentColumn;
    }
}

// --- the checks on a real practice ----------------------------------------------------

class PracticeChecks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Scratch.isValid());
        QString Error;
        // Each test gets a fresh demo practice in its own scratch folder, so damage planted by one
        // test never reaches another. An empty folder means MakeDemo failed, and Error explains
        // why.
        Folder = TMonkeyPractice::MakeDemo(Scratch.filePath(QStringLiteral("Daten")), 30, Error);
        ASSERT_FALSE(Folder.isEmpty()) << Error.toStdString();
    }

    // Runs SQL on the practice's file as another program would.
    void Execute(const QString &Sql, const QVariantList &Values = {})
    {
        // A separate connection per call, closed at the end of the scope, so the change is in the
        // file before the checks look.
        TADOConnection Data;
        Data.Open(QDir(Folder).filePath(QStringLiteral("KeloData.db")));
        TADOQuery Query(&Data);
        Query.SetSQL(Sql, TSqlDialect::SQLite);
        for (int i = 0; i < Values.size(); ++i)
            Query.ParamByName(QStringLiteral("P%1").arg(i)).SetValue(Values[i]);
        Query.ExecSQL();
    }

    QVariant Value(const QString &Sql)
    {
        TADOConnection Data;
        Data.Open(QDir(Folder).filePath(QStringLiteral("KeloData.db")));
        return queryValue(Data, Sql);
    }

    static QStringList Rules(const std::vector<TInvariantViolation> &Found)
    {
        // Rule names without duplicates, in the order they were first found.
        QStringList Names;
        for (const TInvariantViolation &V : Found)
            if (!Names.contains(V.Rule))
                Names << V.Rule;
        return Names;
    }

    QTemporaryDir Scratch;
    QString Folder;
};

TEST_F(PracticeChecks, FindNothingInTheDemoPracticeAndNothingNewWhenNothingChanged)
{
    TPracticeInvariants Check(Folder);
    // Begin is called before any damage, so that later NewViolations calls can be measured against
    // this starting state.
    Check.Begin();
    // The message is built only when the expectation fails, so front() is read only when Baseline
    // is not empty.
    EXPECT_TRUE(Check.Baseline().empty()) << Check.Baseline().front().Text.toStdString();
    EXPECT_TRUE(Check.NewViolations().empty());
}

TEST_F(PracticeChecks, FindTheRowsADeletedPatientLeftBehind)
{
    TPracticeInvariants Check(Folder);
    Check.Begin();
    // Takes the patient of the lowest invoice, who must also have appointments, so the deletion
    // leaves something behind.
    const int Patient = Value(QStringLiteral("SELECT PatientenID FROM Rechnungen ORDER BY RechnungsID LIMIT 1")).toInt();
    const int Appointments = Value(QStringLiteral("SELECT Count(*) FROM Einzeltermine WHERE PatientenID = %1").arg(Patient)).toInt();
    ASSERT_GT(Appointments, 0);
    Execute(QStringLiteral("DELETE FROM Patienten WHERE PatientenID = :P0"), {Patient});
    // Only the orphan rule may fire. Each orphaned Einzeltermine row is one violation, so their
    // count equals Appointments.
    const std::vector<TInvariantViolation> Found = Check.NewViolations();
    EXPECT_EQ(Rules(Found), QStringList{QStringLiteral("Verwaiste Zeile")});
    int Orphans = 0;
    for (const TInvariantViolation &V : Found) {
        if (V.Text.startsWith(QLatin1String("Einzeltermine ")))
            ++Orphans;
        // The books keep the invoices of a deleted patient.
        EXPECT_FALSE(V.Text.startsWith(QLatin1String("Rechnungen "))) << V.Text.toStdString();
    }
    EXPECT_EQ(Orphans, Appointments);
}

TEST_F(PracticeChecks, FindAnInvoiceWhoseStoredSumIsACentOff)
{
    TPracticeInvariants Check(Folder);
    Check.Begin();
    // Adds one cent to the stored Betrag of the lowest invoice. That invoice alone now disagrees
    // with its items, giving exactly one violation.
    Execute(QStringLiteral("UPDATE Rechnungen SET Betrag = Betrag + 0.01 WHERE RechnungsID = "
                           "(SELECT Min(RechnungsID) FROM Rechnungen)"));
    const std::vector<TInvariantViolation> Found = Check.NewViolations();
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].Rule, QStringLiteral("Rechnungssumme"));
}

TEST_F(PracticeChecks, FindAnItemThatLeftItsInvoiceForAnother)
{
    TPracticeInvariants Check(Folder);
    Check.Begin();
    // Moves the first item of the lowest invoice onto the highest invoice.
    Execute(QStringLiteral("UPDATE Rechnungspositionen SET RechnungsID = (SELECT Max(RechnungsID) FROM Rechnungen) "
                           "WHERE PositionsID = (SELECT Min(PositionsID) FROM Rechnungspositionen WHERE RechnungsID = "
                           "(SELECT Min(RechnungsID) FROM Rechnungen))"));
    const QStringList Found = Rules(Check.NewViolations());
    // Other rules may fire as well after the move, so only the presence of this one is checked.
    EXPECT_TRUE(Found.contains(QStringLiteral("Position auf zwei Rechnungen"))) << Found.join(QLatin1String(", ")).toStdString();
}

// An invoice that is deleted frees its items for the next one: no second invoice.
TEST_F(PracticeChecks, AcceptItemsOfADeletedInvoiceOnANewOne)
{
    TPracticeInvariants Check(Folder);
    Check.Begin();
    // The lowest invoice is deleted and then recreated under a new ID, with the same patient,
    // Betrag and MwSt.
    const int Old = Value(QStringLiteral("SELECT Min(RechnungsID) FROM Rechnungen")).toInt();
    const int Patient = Value(QStringLiteral("SELECT PatientenID FROM Rechnungen WHERE RechnungsID = %1").arg(Old)).toInt();
    const QVariant Net = Value(QStringLiteral("SELECT Betrag FROM Rechnungen WHERE RechnungsID = %1").arg(Old));
    const QVariant Vat = Value(QStringLiteral("SELECT MwSt FROM Rechnungen WHERE RechnungsID = %1").arg(Old));
    Execute(QStringLiteral("DELETE FROM Rechnungen WHERE RechnungsID = :P0"), {Old});
    Execute(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Betrag, MwSt) VALUES (:P0, 'NEU-1', :P1, :P2)"),
            {Patient, Net, Vat});
    // Its items are then pointed at the newest invoice. Because the totals were copied, the sum
    // rule has nothing to report either.
    Execute(QStringLiteral("UPDATE Rechnungspositionen SET RechnungsID = (SELECT Max(RechnungsID) FROM Rechnungen) "
                           "WHERE RechnungsID = :P0"),
            {Old});
    // As at the baseline check, front() is read only when the list is not empty.
    EXPECT_TRUE(Check.NewViolations().empty()) << Check.NewViolations().front().Text.toStdString();
}

TEST_F(PracticeChecks, FindACancellationCopyThatIsStillBilledToItsInterview)
{
    TPracticeInvariants Check(Folder);
    Check.Begin();
    const int Patient = Value(QStringLiteral("SELECT Min(PatientenID) FROM Rechnungen")).toInt();
    const int Interview = Value(QStringLiteral("SELECT Min(BefragungsID) FROM Befragungen")).toInt();
    // The note from StornoNotiz marks the new invoice as a cancellation. Its -10 item names an
    // interview through BefragungsID and matches the invoice's own -10, so only the rule for items
    // on two invoices is expected.
    Execute(QStringLiteral("INSERT INTO Rechnungen (PatientenID, Rechnungsnummer, Betrag, MwSt, Notiz) "
                           "VALUES (:P0, 'ST-1', -10, 0, :P1)"),
            {Patient, Rechnungsbuchung::StornoNotiz(QStringLiteral("RE-1"), QDate(2025, 3, 1))});
    Execute(QStringLiteral("INSERT INTO Rechnungspositionen (RechnungsID, KostenartengliederungsID, BefragungsID, Faktor, Betrag, MwSt) "
                           "VALUES ((SELECT Max(RechnungsID) FROM Rechnungen), 1, :P0, 1, -10, 0)"),
            {Interview});
    const QStringList Found = Rules(Check.NewViolations());
    EXPECT_EQ(Found, QStringList{QStringLiteral("Position auf zwei Rechnungen")});
}

TEST_F(PracticeChecks, FindAFileThatIsDamaged)
{
    TPracticeInvariants Check(Folder);
    Check.Begin();
    // An index that no longer matches its table.
    {
        // The connection lives in its own block, so it is closed before the check opens the file.
        TADOConnection Data;
        Data.Open(QDir(Folder).filePath(QStringLiteral("KeloData.db")));
        // Writes the stored index definition of Patienten, replacing the Nachname column with
        // Wohnort. The index entries no longer match the table, and the integrity rule must catch
        // it.
        Data.ExecuteScript(QStringLiteral("PRAGMA writable_schema = ON; "
                                          "UPDATE sqlite_schema SET sql = replace(sql, '(\"Nachname\",', '(\"Wohnort\",') "
                                          "WHERE type = 'index' AND tbl_name = 'Patienten'; PRAGMA writable_schema = OFF;"));
    }
    const QStringList Found = Rules(Check.NewViolations());
    EXPECT_TRUE(Found.contains(QStringLiteral("Integrität"))) << Found.join(QLatin1String(", ")).toStdString();
}

// --- the step log ---------------------------------------------------------------------

TEST(StepLog, KeepsTheLastThirtyLinesOldestFirst)
{
    TStepLog Log;
    Log.Begin(QStringLiteral("Patienten"), 7);
    for (int Step = 1; Step <= 40; ++Step) {
        // 40 numbered steps plus one message give 41 lines, of which Kept (30) remain. The first
        // 11 are dropped, so the list starts at step 12, and step 40 is second to last.
        Log.Add(Step, QStringLiteral("Schritt %1").arg(Step));
        if (Step == 40)
            Log.Add(0, QStringLiteral("Meldung"));
    }
    const QStringList Last = Log.Last();
    ASSERT_EQ(Last.size(), TStepLog::Kept);
    EXPECT_EQ(Last.front(), QStringLiteral("#12 Schritt 12"));
    EXPECT_EQ(Last.at(Last.size() - 2), QStringLiteral("#40 Schritt 40"));
    EXPECT_EQ(Last.back().trimmed(), QStringLiteral("Meldung"));
    EXPECT_EQ(Log.CurrentStep(), 40);
    // A new Begin starts a new log, with nothing kept from the run before.
    Log.Begin(QStringLiteral("Terminkalender"), 8);
    EXPECT_TRUE(Log.Last().isEmpty());
}

} // namespace
