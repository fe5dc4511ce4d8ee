#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// Data side of the report engine: connections that produce rows in code and
// the views through which the bands of a layout read them.

enum class TReportColumnType { Integer, Float, String, Boolean, Image };

// One column a connection declares. The width is the declared size in
// characters (or bytes for images); it documents the column and is never used
// to cut a value, because memo columns hold far more than their width.
struct TReportColumn
{
    QString Name;
    TReportColumnType Type = TReportColumnType::String;
    int Width = 0;
};

using TReportColumns = QList<TReportColumn>;

// The values of one row, by column. Writing a column the connection did not
// declare, or a value that does not fit the column's type, is a programming
// fault and throws std::logic_error.
class TReportRow
{
public:
    explicit TReportRow(const TReportColumns &columns = {});

    const TReportColumns &columns() const { return FColumns; }
    int indexOf(const QString &name) const;
    bool hasColumn(const QString &name) const { return indexOf(name) >= 0; }

    void setValue(const QString &name, const QVariant &value);
    void setInteger(const QString &name, qint64 value) { setValue(name, value); }
    void setFloat(const QString &name, double value) { setValue(name, value); }
    void setString(const QString &name, const QString &value) { setValue(name, value); }
    void setBoolean(const QString &name, bool value) { setValue(name, value); }
    void setImage(const QString &name, const QImage &value) { setValue(name, value); }

    // Null for an unknown column or one the connection left unwritten.
    QVariant value(const QString &name) const;
    void clear();

private:
    TReportColumns FColumns;
    QHash<QString, int> FIndex;
    std::vector<QVariant> FValues;
};

// A data connection in the style of the report engine's custom connections:
// it declares its columns and answers first / next / end-of-data / get-row.
// first() is called again for every run of the band that reads the
// connection, so a detail connection restarts for each master row.
class TReportConnection
{
public:
    virtual ~TReportConnection() = default;

    virtual TReportColumns columns() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual void getRow(TReportRow &row) = 0;
    // Called when the report is finished with the connection.
    virtual void close() {}
};

// A connection answered by handlers, the way the data module writes its
// connections: each handler is optional except getRow.
class TReportCallbackConnection : public TReportConnection
{
public:
    struct Handlers
    {
        std::function<void()> First;
        std::function<void()> Next;
        std::function<bool()> Eof;
        std::function<void(TReportRow &)> GetRow;
        std::function<void()> Close;
    };

    TReportCallbackConnection(TReportColumns columns, Handlers handlers);

    TReportColumns columns() const override { return FColumns; }
    void first() override;
    void next() override;
    bool eof() const override;
    void getRow(TReportRow &row) override;
    void close() override;

    // A connection of exactly one row, filled by getRow.
    static std::shared_ptr<TReportCallbackConnection>
    singleRow(TReportColumns columns, std::function<void(TReportRow &)> getRow);

private:
    TReportColumns FColumns;
    Handlers FHandlers;
};

// Rows held in memory: for fixed data and for tests.
class TReportTableConnection : public TReportConnection
{
public:
    explicit TReportTableConnection(TReportColumns columns);

    void append(const QVariantList &values);
    int rowCount() const { return int(FRows.size()); }

    TReportColumns columns() const override { return FColumns; }
    void first() override { FCursor = 0; }
    void next() override { ++FCursor; }
    bool eof() const override { return FCursor >= int(FRows.size()); }
    void getRow(TReportRow &row) override;

private:
    TReportColumns FColumns;
    std::vector<QVariantList> FRows;
    int FCursor = 0;
};

// A named data view: the bands of a layout read fields by view and column
// name. The view remembers the row last read so that captions, footers and
// detail connections can refer to the current master row.
class TReportDataView
{
public:
    TReportDataView(QString name, std::shared_ptr<TReportConnection> connection);

    const QString &name() const { return FName; }
    TReportConnection &connection() const { return *FConnection; }

    // Rewinds the connection; false when it has no rows.
    bool first();
    // Advances; false at the end of data.
    bool next();
    bool eof() const { return FConnection->eof(); }
    bool hasRow() const { return FHasRow; }
    void close();

    QVariant value(const QString &column) const;
    TReportColumnType columnType(const QString &column) const;
    bool hasColumn(const QString &column) const { return FRow.hasColumn(column); }

private:
    void readRow();

    QString FName;
    std::shared_ptr<TReportConnection> FConnection;
    TReportRow FRow;
    bool FHasRow = false;
};
