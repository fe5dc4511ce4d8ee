#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A prepared SQLite statement owned by one object: prepare once, then bind,
// step and reset as often as needed. Engine failures become EDatabaseError
// with the engine's message (and the statement is reset, so the next run
// starts clean). Only the layer's own classes use it; the program goes
// through TADOQuery.
class TSqliteStatement
{
public:
    TSqliteStatement() = default;
    TSqliteStatement(sqlite3 *db, const QString &sql, bool persistent = false);
    ~TSqliteStatement();
    TSqliteStatement(TSqliteStatement &&other) noexcept;
    TSqliteStatement &operator=(TSqliteStatement &&other) noexcept;
    TSqliteStatement(const TSqliteStatement &) = delete;
    TSqliteStatement &operator=(const TSqliteStatement &) = delete;

    // Refuses a text with more than one statement.
    void prepare(sqlite3 *db, const QString &sql, bool persistent = false);
    void finalize();
    bool isPrepared() const { return FStatement != nullptr; }
    sqlite3 *db() const { return FDb; }
    sqlite3_stmt *handle() const { return FStatement; }

    int parameterCount() const;
    void bind(int index, const QVariant &value);  // 1-based
    // True when a row is ready, false when the statement is done.
    bool step();
    // Runs to the end and resets; returns the number of rows changed.
    qint64 execute();
    // Ready to run again; the bindings are cleared to Null.
    void reset();

    int columnCount() const;
    QVariant column(int index) const;

private:
    sqlite3 *FDb = nullptr;
    sqlite3_stmt *FStatement = nullptr;
};
