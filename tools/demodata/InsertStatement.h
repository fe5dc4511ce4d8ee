#pragma once

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"

#include <QStringList>
#include <QVariantList>

// One prepared "INSERT INTO <table> (<columns>) VALUES (:<columns>)" through
// the access layer, re-run with new values for every row; the values go in as
// bound parameters, in the order of the columns.
//
//   TInsertStatement patients(daten, "Patienten", {"Vorname", "Nachname"});
//   qint64 id = patients.insert({"Anna", "Weber"});
class TInsertStatement
{
public:
    TInsertStatement(TADOConnection &connection, const QString &table, const QStringList &columns);

    // Returns the key the database gave the new row.
    qint64 insert(const QVariantList &values);

private:
    TADOQuery FQuery;
    int FColumnCount;
};
