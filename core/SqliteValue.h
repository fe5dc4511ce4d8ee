#pragma once

#include <QVariant>

struct sqlite3_stmt;

// Moving values between QVariant and SQLite in the files' conventions:
// Booleans go in as -1/0, QDate/QTime/QDateTime as Jet day numbers (REAL),
// an invalid or null QVariant as NULL.
namespace SqliteValue {

// The form a value has inside the layer: qlonglong, double, QString,
// QByteArray or a null QVariant.
QVariant normalized(const QVariant &value);

void bind(sqlite3_stmt *statement, int index, const QVariant &value);
QVariant column(sqlite3_stmt *statement, int index);

} // namespace SqliteValue
