#pragma once

#include "core/DataSet.h"
#include "core/SqliteStatement.h"

#include <QPointer>
#include <QString>
#include <vector>

class TADOConnection;
struct TPgResult;

// One named parameter of a query. A name may occur several times in the
// SQL text; it is one parameter, and its value goes to every occurrence.
class TParameter
{
public:
    explicit TParameter(const QString &name) : FName(name) {}
    const QString &Name() const { return FName; }
    QVariant Value() const { return FValue; }
    void SetValue(const QVariant &value) { FValue = value; }
    bool IsNull() const { return !FValue.isValid() || FValue.isNull(); }
    void Clear() { FValue = QVariant(); }

private:
    QString FName;
    QVariant FValue;
};

// The parameters of a query in the order of their first occurrence.
// Names compare without regard to case, as Jet does.
class TParameters
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TParameter &operator[](int index) { return FItems.at(static_cast<size_t>(index)); }
    const TParameter &operator[](int index) const { return FItems.at(static_cast<size_t>(index)); }
    TParameter *FindParam(const QString &name);
    TParameter *FindParam(const char *name);  // an ASCII name, looked up without converting it
    TParameter &ParamByName(const QString &name);  // throws when absent
    TParameter &ParamByName(const char *name);
    // Sets the parameter of that name when the query has one; false otherwise.
    bool SetValues(const QString &name, const QVariant &value);
    // Every parameter to Null.
    void ClearValues();
    QStringList Names() const;

private:
    friend class TADOQuery;
    template <typename Name>
    TParameter *find(const Name &name);
    std::vector<TParameter> FItems;
};

// The answer to a row changed by another workstation.
enum class TRowChangedAnswer { Reload, Overwrite, Cancel };

// The questions and the notice the user sees about a row another
// workstation changed or deleted (Yes: reload, No: overwrite / delete anyway).
QString RowChangedQuestion();
QString RowChangedDeleteQuestion();
QString RowDeletedElsewhereText();

enum class TSqlDialect {
    Jet,     // the program's SQL texts: translated by JetSql::translate
    SQLite,  // written for SQLite already: only ":Name" parameters are numbered
};

// A query on a connection, in the manner of ADO's TADOQuery.
//
//   TADOQuery query(&daten);
//   query.SetSQL("SELECT Patienten.* FROM Patienten WHERE Patienten.PatientenID=:PatientenID");
//   query.ParamByName("PatientenID").SetValue(7);
//   query.Open();                        // a snapshot of the rows
//   QString name = query.FieldByName("Nachname")->AsString();
//   query.Edit();
//   query.FieldByName("Vorname")->SetAsString("Anna");
//   query.Post();                        // written at once, durable on return
//   query.Close();
//
//   query.SetSQL("UPDATE Einzeltermine SET Einzeltermine.Referenziert=:Referenziert "
//                "WHERE Einzeltermine.EinzelterminID=:EinzelterminID");
//   query.Parameters().SetValues("Referenziert", 3);
//   query.Parameters().SetValues("EinzelterminID", 12);
//   qint64 changed = query.ExecSQL();
//
// SQL texts are written in the Jet dialect of the program's statements and
// translated once by JetSql (see there); pass TSqlDialect::SQLite for a text
// written for SQLite. Outside values go in only as parameters.
//
// The statement is prepared once and re-run with new parameter values on
// every Open/ExecSQL. The column origins that writing back needs come from
// SQLite's column metadata (sqlite3_column_table_name/origin_name), not
// from parsing the text. A SELECT copies all its rows at Open (a static
// snapshot): changes made elsewhere show after Close/Open or Requery.
//
// On the practice server (TDatabaseBackend::PostgreSQL) the same text is
// translated by JetSql::translateForPostgres and sent with its parameters
// apart; the column origins come from the server's result (table and column
// numbers), field types from the columns' declarations (see PgSchema), the
// row is found by the table's primary key (else by its original values, as
// on SQLite) and written back with RETURNING.
//
// Rows changed by another workstation: on the practice server an UPDATE or
// DELETE of a row with a key goes through only while every column this
// dataset read still holds the value it read (compared in the same
// statement, so nothing can slip in between). When another workstation
// changed one of them, the user is asked (RowChangedQuestion, through
// MessageDialog): reload shows the row as stored now and drops the edit,
// overwrite writes the user's changed columns over the row as it is, cancel
// keeps the edit pending; Post then ends silently (EAbort) unless the row
// was written. A row deleted meanwhile raises ERowDeleted for Post (the edit
// stays, nothing lost) and is only reported for Delete. Local files are one
// workstation's: there the row is written as before, without the check.
//
// Writing back: Post and Delete write to the table the columns come from,
// when all columns that come from a table come from the same one (computed
// columns are read-only and are not written). The row is found by the
// table's INTEGER PRIMARY KEY when the query selects it, otherwise by the
// original values of all selected columns (the first such row). After a
// Post the row is read back, so a new AutoNumber key (and any value the
// engine converted) is in the dataset at once. Post runs its statements in
// a savepoint: all or nothing. A row that vanished or changed in between is
// reported, not silently missed.
class TADOQuery : public TDataSet
{
    Q_OBJECT
public:
    explicit TADOQuery(QObject *parent = nullptr);
    explicit TADOQuery(TADOConnection *connection, QObject *parent = nullptr);
    ~TADOQuery() override;

    void SetConnection(TADOConnection *connection);
    TADOConnection *Connection() const { return FConnection; }

    // Setting the text closes the query and drops the prepared statement;
    // parameter values of names that remain are kept.
    void SetSQL(const QString &sql, TSqlDialect dialect = TSqlDialect::Jet);
    QString SQL() const { return FSQL; }
    // The text as given to the engine of the connection (SQLite, or the
    // practice server's PostgreSQL).
    QString EngineSQL() const;

    TParameters &Parameters() { return FParameters; }
    const TParameters &Parameters() const { return FParameters; }
    TParameter &ParamByName(const QString &name) { return FParameters.ParamByName(name); }
    TParameter &ParamByName(const char *name) { return FParameters.ParamByName(name); }

    void Prepare();
    void Unprepare();
    bool Prepared() const;

    // Runs a statement without result rows; returns the number of rows changed.
    qint64 ExecSQL();
    // The key SQLite gave the last row inserted through this connection.
    qint64 LastInsertId() const;

    // Whether rows can be changed and written back: open, not read-only, and
    // its columns come from one table (known after the first Open).
    bool CanModify() const override;
    // A computed column (an expression) is never written back.
    bool CanModifyField(const TField &field) const override;
    QString TargetTable() const { return FTarget.table; }

protected:
    void InternalOpen(std::vector<TFieldDef> &fieldDefs, std::vector<TRecord> &records) override;
    void InternalPost(TRecord &record, const TRecord *original) override;
    void InternalDelete(const TRecord &record) override;

private:
    struct WriteTarget
    {
        QString database;
        QString table;
        std::vector<int> columns;      // one dataset column per table column written
        std::vector<QString> names;    // the table column of each entry of `columns`
        std::vector<int> sourceColumn; // per dataset column: index into `names`, or -1
        int keyColumn = -1;            // dataset column of the INTEGER PRIMARY KEY
    };

    TADOConnection &connection() const;
    void ensurePrepared();
    void bindParameters();
    void describeColumns(std::vector<TFieldDef> &fieldDefs);
    void findWriteTarget();
    void checkModifiable() const;
    QString qualifiedTable() const;
    qint64 locateRowid(const TRecord &original);
    void readBack(TRecord &record, qint64 rowid);

    void openLocally(std::vector<TFieldDef> &fieldDefs, std::vector<TRecord> &records);
    // The practice server's side of the same operations.
    bool onServer() const;
    const QString &serverSQL();
    std::vector<QVariant> parameterValues() const;
    void openOnServer(std::vector<TFieldDef> &fieldDefs, std::vector<TRecord> &records);
    void describeServerColumns(const TPgResult &result);
    QString serverRowCondition(const TRecord &original, std::vector<QVariant> &values) const;
    QString serverVersionCondition(const TRecord &original, std::vector<QVariant> &values) const;
    bool readStoredRow(const TRecord &original, TRecord &stored);
    TRowChangedAnswer askAboutChangedRow(const QString &question);
    void postOnServer(TRecord &record, const TRecord *original);
    // False when no row matched (the savepoint rolled back).
    bool writeOnServer(TRecord &record, const TRecord *original, bool checkVersion);
    bool deleteRowOnServer(const TRecord &record, bool checkVersion);
    void deleteOnServer(const TRecord &record);

    QPointer<TADOConnection> FConnection;
    QString FSQL;
    QString FEngineSQL;
    QString FServerSQL;  // translated for the server on first use
    TSqlDialect FDialect = TSqlDialect::Jet;
    TParameters FParameters;
    TSqliteStatement FStatement;
    bool FDescribed = false;
    std::vector<TFieldDef> FColumnDefs;
    WriteTarget FTarget;
};
