/*
 * Creates each of the three database kinds in a temporary folder with KeloSchema's create
 * functions. Each file is then read back through TADOConnection and TADOQuery and compared against
 * the table definitions from tables(). Further tests check that creation refuses an existing file,
 * creates a missing language subfolder, and never hands out a deleted AutoNumber key again.
 */
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/DatabaseError.h"
#include "core/KeloSchema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

using namespace KeloSchema;

namespace {

// The file name also drives the expected Bezeichnung, upper-cased, in the identification row.
struct DatabaseFile
{
    TDatabaseKind kind;
    const char *fileName;
};

void PrintTo(const DatabaseFile &f, std::ostream *os)
{
    *os << f.fileName;
}

void create(TDatabaseKind kind, const QString &path)
{
    switch (kind) {
    case TDatabaseKind::Data: createDataDatabase(path); break;
    case TDatabaseKind::Picture: createPictureDatabase(path); break;
    // The 1031 and "Deutsch" given here are the values HoldsOneIdentificationRowNamingTheFile
    // expects back.
    case TDatabaseKind::Language: createLanguageDatabase(path, 1031, QString::fromUtf8("Deutsch")); break;
    }
}

class SchemaFile : public ::testing::TestWithParam<DatabaseFile>
{
protected:
    // Each test gets a fresh file in its own temporary folder and a connection already open on it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(GetParam().fileName);
        create(GetParam().kind, path);
        connection.Open(path);
    }

    // Members are destroyed in reverse order, so the connection closes before the temporary folder
    // is removed.
    QTemporaryDir dir;
    QString path;
    TADOConnection connection;
};

TEST_P(SchemaFile, EveryTableAndColumnExistsWithItsDeclaredType)
{
    for (const TTableDef &table : tables(GetParam().kind)) {
        TADOQuery info(&connection);
        info.SetSQL("SELECT name, type, pk FROM pragma_table_info(:Tabelle) ORDER BY cid", TSqlDialect::SQLite);
        info.ParamByName("Tabelle").SetValue(table.name);
        info.Open();
        // Equal counts are asserted first, so the loop's Next() never moves past the last row.
        ASSERT_EQ(info.RecordCount(), static_cast<int>(table.columns.size())) << table.name.toStdString();
        for (const TColumnDef &column : table.columns) {
            SCOPED_TRACE((table.name + "." + column.name).toStdString());
            EXPECT_EQ(info.FieldByName("name")->AsString(), column.name);
            EXPECT_EQ(info.FieldByName("type")->AsString(), declaredType(column));
            const bool isKey = column.type == TColumnType::AutoNumber || column.type == TColumnType::Key;
            EXPECT_EQ(info.FieldByName("pk")->AsInteger() != 0, isKey);
            info.Next();
        }
    }
}

// Example: KeloData.db must carry "KELODATA.DB" and a null LangID; only the language file fills
// the language fields.
TEST_P(SchemaFile, HoldsOneIdentificationRowNamingTheFile)
{
    TADOQuery row(&connection);
    row.SetSQL("SELECT EboSysDB.* FROM EboSysDB");
    row.Open();
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_EQ(row.FieldByName("Version")->AsString(), "3.1");
    EXPECT_EQ(row.FieldByName("Bezeichnung")->AsString(), QString(GetParam().fileName).toUpper());
    if (GetParam().kind == TDatabaseKind::Language) {
        EXPECT_EQ(row.FieldByName("LangID")->AsInteger(), 1031);
        EXPECT_EQ(row.FieldByName("Sprache")->AsString(), "Deutsch");
        EXPECT_TRUE(row.FieldByName("Uebersetzer")->AsString().isEmpty());
    } else {
        EXPECT_TRUE(row.FieldByName("LangID")->IsNull());
    }
}

TEST_P(SchemaFile, EveryTextColumnRefusesTextBeyondItsSize)
{
    for (const TTableDef &table : tables(GetParam().kind)) {
        for (const TColumnDef &column : table.columns) {
            if (column.type != TColumnType::Text)
                continue;
            SCOPED_TRACE((table.name + "." + column.name).toStdString());
            TADOQuery insert(&connection);
            insert.SetSQL(QString("INSERT INTO [%1] ([%2]) VALUES (:Wert)").arg(table.name, column.name));
            // Exactly size copies of a non-ASCII letter must be accepted, so the limit counts
            // characters, not encoded bytes.
            insert.ParamByName("Wert").SetValue(QString(column.size, QChar(0x00FC)));
            EXPECT_NO_THROW(insert.ExecSQL());
            // One character more must throw. Example: with size 20, the message ends "(höchstens
            // 20 Zeichen)".
            insert.ParamByName("Wert").SetValue(QString(column.size + 1, 'x'));
            try {
                insert.ExecSQL();
                ADD_FAILURE() << "text longer than the column was stored";
            } catch (const EDatabaseError &error) {
                EXPECT_EQ(error.message(), QString::fromUtf8("Der Text im Feld \u201E%1\u201C ist zu lang (h\u00F6chstens %2 Zeichen).")
                                               .arg(column.name)
                                               .arg(column.size));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SchemaFile,
                         ::testing::Values(DatabaseFile{TDatabaseKind::Data, "KeloData.db"},
                                           DatabaseFile{TDatabaseKind::Picture, "KeloPicture.db"},
                                           DatabaseFile{TDatabaseKind::Language, "KeloLng.db"}), KeloTest::PrintedName());

// Creation must throw, keep the existing bytes, and leave no extra file, hidden ones included.
TEST(KeloSchema, NeverOverwritesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KeloData.db");
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("Praxisdaten");
    existing.close();
    EXPECT_THROW(createDataDatabase(path), EDatabaseError);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("Praxisdaten"));
    existing.close();
    // and leaves nothing half-built behind
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"KeloData.db"}));
}

// The DEU subfolder does not exist yet and must be created, holding only the database file.
TEST(KeloSchema, CreatesTheLanguageFolderAndKeepsTheTranslators)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("DEU/KeloLng.db");
    createLanguageDatabase(path, 1031, "Deutsch", QString::fromUtf8("M. M\u00FCller"));
    TADOConnection connection;
    connection.Open(path);
    TADOQuery row(&connection);
    row.SetSQL("SELECT Uebersetzer, Bezeichnung FROM EboSysDB");
    row.Open();
    EXPECT_EQ(row.FieldByName("Uebersetzer")->AsString(), QString::fromUtf8("M. M\u00FCller"));
    EXPECT_EQ(row.FieldByName("Bezeichnung")->AsString(), "KELOLNG.DB");
    EXPECT_EQ(QDir(dir.filePath("DEU")).entryList(QDir::Files | QDir::Hidden), QStringList({"KeloLng.db"}));
}

// R1 gets key 1 and is deleted. R2 must then get 2, not reuse 1.
TEST(KeloSchema, AutoNumberKeysOfTheDataFileAreNeverReused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KeloData.db");
    createDataDatabase(path);
    TADOConnection connection;
    connection.Open(path);
    TADOQuery query(&connection);
    query.SetSQL("SELECT Rechnungen.* FROM Rechnungen");
    query.Open();
    query.Append();
    query.FieldByName("Rechnungsnummer")->SetAsString("R1");
    query.Post();
    query.Delete();
    query.Append();
    query.FieldByName("Rechnungsnummer")->SetAsString("R2");
    query.Post();
    EXPECT_EQ(query.FieldByName("RechnungsID")->AsInteger(), 2);
}

} // namespace
