#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TADOConnection;

// The tables and columns of the three database files, kept as data so that
// the creation code, the tests and the data-build tool walk one definition.
//
//   KeloSchema::createDataDatabase(dir + "/KeloData.db");
//   KeloSchema::createPictureDatabase(dir + "/KeloPicture.db");
//   KeloSchema::createLanguageDatabase(dir + "/DEU/KeloLng.db", 1031, "Deutsch");
//
// Each call builds the file completely under a temporary name in the target
// folder and renames it at the end, so a failure never leaves half a
// database; an existing file is never overwritten (EDatabaseError).
//
// Column types as SQLite declarations (the dataset layer reads its field
// types from them):
//   AutoNumber  INTEGER PRIMARY KEY AUTOINCREMENT (keys are never reused)
//   Key         INTEGER PRIMARY KEY (outline and rubric keys the data brings)
//   Long        INTEGER          Short     SMALLINT
//   Double      DOUBLE           DateTime  DATETIME REAL (Jet day number)
//   Text(n)     VARCHAR(n)       Memo      TEXT
//   Boolean     BOOLEAN (-1/0)   Binary    BLOB
// Text and Memo columns compare and sort without regard to ASCII case
// (COLLATE NOCASE), as Jet does. Every Text(n) column carries a named check
// "Laenge|<column>|<n>" that refuses a longer text; EDatabaseError turns
// it into a German sentence naming the field.
//
// Where the schema says only "Text", the size is 255 (Jet's largest), except
// EboSysDB.Version, Optionen.Format and Akupunkturpunktangaben.Kodierung
// (20: short codes) and EboSysDB.Sprache (100, the length the program keeps).
// No foreign keys and no cascades; indexes on the reference columns that
// queries filter and join on.
namespace KeloSchema {

enum class TColumnType { AutoNumber, Key, Long, Short, Double, DateTime, Text, Memo, Boolean, Binary };

struct TColumnDef
{
    QString name;
    TColumnType type;
    int size = 0;  // characters of a Text column
};

// An index over a computed value: name and SQL expression over the table's
// columns. Files made by an older version lack it, so it is created where it
// is missing (expressionIndexStatements) before the queries that need it.
struct TExpressionIndex
{
    QString name;
    QString expression;
};

struct TTableDef
{
    QString name;
    std::vector<TColumnDef> columns;
    std::vector<QStringList> indexes;  // column lists
    std::vector<TExpressionIndex> expressionIndexes = {};
};

enum class TDatabaseKind { Data, Picture, Language };

const std::vector<TTableDef> &tables(TDatabaseKind kind);
const TTableDef *findTable(TDatabaseKind kind, const QString &name);

// "VARCHAR(30) COLLATE NOCASE CONSTRAINT ..." — the full column definition.
QString columnDefinition(const TColumnDef &column);
// The declared type alone, as PRAGMA table_info reports it ("VARCHAR(30)").
QString declaredType(const TColumnDef &column);
QString createTableStatement(const TTableDef &table);
// Column indexes, then the expression indexes.
QStringList createIndexStatements(const TTableDef &table);
// "CREATE INDEX IF NOT EXISTS" for each expression index: nothing happens
// in a file that has them already.
QStringList expressionIndexStatements(const TTableDef &table);

// Whether some table of the three files has a Text or Memo column of this
// name (case-insensitive); queries sort such columns in Jet's text order.
bool isTextColumn(const QString &columnName);
// Whether a column holds codes that people read in natural order (1, 2,
// 10.1; TCM1, TCM2, TCM10): the billing code "Verweis" of cost types and
// billing items. Queries sort it with the NaturalText collation.
bool isCodeColumn(const QString &columnName);

// The identification text of a file: its name without folder, upper case.
QString identificationName(const QString &path);

// Creates a table of the schema with its indexes in an open file where it
// is missing (a file of an earlier program version); true when it was made.
bool createMissingTable(TADOConnection &connection, TDatabaseKind kind, const QString &name);

void createDataDatabase(const QString &path);
// A file of `kind` built the same way (temporary name, one transaction,
// renamed when complete) whose content `fill` writes on the open connection
// inside that transaction after the tables and the identification row; a
// `fill` that throws leaves no file. For copies of a whole database.
void createDatabaseFile(const QString &path, TDatabaseKind kind, const std::function<void(TADOConnection &)> &fill);
void createPictureDatabase(const QString &path);
void createLanguageDatabase(const QString &path, int langId, const QString &sprache,
                            const QString &uebersetzer = QString());

} // namespace KeloSchema
