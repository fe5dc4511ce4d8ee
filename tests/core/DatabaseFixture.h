#pragma once

#include "core/ADOConnection.h"
#include "core/ADOQuery.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh database file in a temporary folder with a few tables shaped like
// the practice tables: an AutoNumber key, a Text(30) with its length check,
// DateTime, Boolean, Double, Memo and Binary columns, and a table without key.
class DatabaseFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Test.db");
        connection.Open(path, true);
        connection.ExecuteScript(
            "CREATE TABLE Patienten ("
            " PatientenID INTEGER PRIMARY KEY AUTOINCREMENT,"
            " Vorname VARCHAR(30) CONSTRAINT \"Laenge|Vorname|30\" CHECK (length(Vorname) <= 30),"
            " Nachname VARCHAR(30) CONSTRAINT \"Laenge|Nachname|30\" CHECK (length(Nachname) <= 30),"
            " Geburtsdatum DATETIME REAL,"
            " Aktiv BOOLEAN,"
            " Abrechnungsfaktor DOUBLE,"
            " Notiz TEXT,"
            " Foto BLOB);"
            "CREATE TABLE Patientenauswahlen (Auswahl INTEGER, PatientenID INTEGER);"
            "CREATE TABLE Rechnungen (RechnungsID INTEGER PRIMARY KEY AUTOINCREMENT, PatientenID INTEGER,"
            " Rechnungsnummer VARCHAR(10));"
            "CREATE INDEX RechnungenNummer ON Rechnungen (Rechnungsnummer);");
    }

    // Runs a parameterless Jet statement and returns the rows changed.
    qint64 exec(const QString &sql)
    {
        TADOQuery query(&connection);
        query.SetSQL(sql);
        return query.ExecSQL();
    }

    QVariant scalar(const QString &sql)
    {
        TADOQuery query(&connection);
        query.SetSQL(sql);
        query.Open();
        return query.Fields(0)->Value();
    }

    QTemporaryDir dir;
    QString path;
    TADOConnection connection;
};
