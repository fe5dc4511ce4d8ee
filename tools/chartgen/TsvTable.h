#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace chartgen {

// A tab-separated table in the format of the delivered data: header line, `#` comments,
// `\n`, `\t` and `\\` escaped inside fields. Each row remembers its line for messages.
class TsvTable {
public:
    struct Row {
        int line = 0;
        QStringList fields;
    };

    static TsvTable read(const QString &fileName, const QStringList &requiredColumns);

    const QString &fileName() const { return m_file; }
    const QVector<Row> &rows() const { return m_rows; }
    QString field(const Row &row, const QString &column) const;
    int integer(const Row &row, const QString &column) const;

private:
    static QString unescape(const QString &field, const QString &file, int line);

    QString m_file;
    QHash<QString, int> m_columns;
    QVector<Row> m_rows;
};

} // namespace chartgen
