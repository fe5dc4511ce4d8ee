/*
 * Translates between QVariant and SQLite bound parameters and result columns in the files'
 * conventions. normalized reduces any QVariant to qlonglong, double, QString, QByteArray or null.
 * bind hands integer and double values straight to SQLite, sends every other value through
 * normalized, and then picks the matching sqlite3_bind call. column maps the storage class of a
 * result column back to a QVariant; it does not turn numbers back into dates.
 */
#include "core/SqliteValue.h"

#include "core/KeloDateTime.h"

#include <QByteArray>
#include <QDateTime>
#include <sqlite3.h>

namespace SqliteValue {

QVariant normalized(const QVariant &value)
{
    // Both an invalid and a null QVariant become the null QVariant, which bind turns into SQL
    // NULL.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Bool:
        // True is stored as -1 and false as 0, so QVariant(true) becomes qlonglong -1.
        return QVariant(qlonglong(value.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong:
        return QVariant(qlonglong(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    // An invalid date or time means "no value", never 30 December 1899.
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(KeloDateTime::fromDate(value.toDate())) : QVariant();
    case QMetaType::QTime:
        return value.toTime().isValid() ? QVariant(KeloDateTime::fromTime(value.toTime())) : QVariant();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(KeloDateTime::fromDateTime(value.toDateTime())) : QVariant();
    // Byte arrays and strings pass unchanged: bind stores the first as a blob and the second as
    // text.
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QString:
        return value;
    default:
        // Any other type is stored as the text its toString gives.
        return QVariant(value.toString());
    }
}

void bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // The common kinds go straight in; the rest take the detour through normalized().
    switch (value.typeId()) {
    // These three types skip normalized, which would give them the same 64-bit integer or double
    // anyway.
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Int:
        sqlite3_bind_int64(statement, index, value.toInt());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    default:
        break;
    }
    const QVariant v = normalized(value);
    // A null result of normalized, for example from an invalid QDate, binds as SQL NULL.
    if (v.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local QByteArray is gone once
        // bind returns.
        sqlite3_bind_blob64(statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        // The files are UTF-8: converting here spares SQLite a second conversion.
        const QByteArray text = v.toString().toUtf8();
        // As with blobs, SQLite copies the text, because the UTF-8 buffer is local.
        sqlite3_bind_text64(statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

QVariant column(sqlite3_stmt *statement, int index)
{
    // The storage class of the value in the current row picks the QVariant type. SQLITE_NULL falls
    // to the default and gives a null QVariant.
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, index));
    case SQLITE_TEXT: {
        // The text pointer is fetched before sqlite3_column_bytes, so the byte count is that of
        // the UTF-8 form.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, index)));
    }
    case SQLITE_BLOB: {
        // As for text, the pointer is fetched first and its length second; an empty blob may give
        // a null pointer with length 0.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(statement, index)));
    }
    default:
        return QVariant();
    }
}

} // namespace SqliteValue
