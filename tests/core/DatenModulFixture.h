#pragma once

#include "core/ADODaten.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/ErsterStart.h"
#include "core/MessageDialog.h"
#include "tests/support/ServerPraxis.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A data folder with empty databases (German language database with the
// built-in texts), a settings file of its own, and every message the program
// would show recorded instead.
//
// A test that runs on both backends overrides backend(): on the practice
// server the module connects to a database of the test's own on the
// throwaway server, made at the first openModule() from the data folder as
// it is then (later openModule() calls reconnect to the same).
class DatenModulFixture : public ::testing::Test
{
protected:
    virtual TBackend backend() const { return TBackend::SQLite; }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (backend() == TBackend::PostgreSQL && !PgTestServer::Instance().Available())
            GTEST_SKIP() << PgTestServer::Instance().SkipReason().toStdString();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        dataFolder = dir.filePath(QStringLiteral("Daten")) + QLatin1Char('/');
        settingsFile = dir.filePath(QStringLiteral("Kelo.ini"));
        ErsterStart::CreateEmptyDatabases(dataFolder);
        previousHandler = SetMessageDialogHandler([this](const QString &msg, TMsgDlgType type, TMsgDlgButtons, int) {
            messages << msg;
            types << type;
            return int(mrOk);
        });
    }

    void TearDown() override
    {
        module.reset();
        SetMessageDialogHandler(previousHandler);
    }

    TADODatenModule &openModule()
    {
        module.reset();
        if (backend() == TBackend::PostgreSQL && !onServer && PgTestServer::Instance().Available()) {
            QString skip;
            onServer = ServerPraxis::AusDatenordner(dataFolder, settingsFile, skip);
            EXPECT_TRUE(onServer) << skip.toStdString();
        }
        module = std::make_unique<TADODatenModule>(settingsFile, dataFolder);
        return *module;
    }

public:
    // Runs a Jet statement on a database file of the data folder.
    static qint64 execOn(const QString &path, const QString &sql, const QVariantList &values = {})
    {
        TADOConnection connection;
        connection.Open(path);
        TADOQuery query(&connection);
        query.SetSQL(sql);
        for (int i = 0; i < values.size() && i < query.Parameters().Count(); ++i)
            query.Parameters()[i].SetValue(values.at(i));
        return query.ExecSQL();
    }

protected:
    qint64 execData(const QString &sql, const QVariantList &values = {})
    {
        TADOQuery query(&module->ADOCKeloDaten());
        query.SetSQL(sql);
        for (int i = 0; i < values.size() && i < query.Parameters().Count(); ++i)
            query.Parameters()[i].SetValue(values.at(i));
        const qint64 changed = query.ExecSQL();
        return changed;
    }

    QVariant scalarData(const QString &sql, const QVariantList &values = {})
    {
        TADOQuery query(&module->ADOCKeloDaten());
        query.SetSQL(sql);
        for (int i = 0; i < values.size() && i < query.Parameters().Count(); ++i)
            query.Parameters()[i].SetValue(values.at(i));
        query.Open();
        return query.IsEmpty() ? QVariant() : query.Fields(0)->Value();
    }

    QString dataPath(const QString &name) const { return QDir(dataFolder).filePath(name); }
    QString languagePath() const { return dataPath(QStringLiteral("DEU/KeloLng.db")); }

    QTemporaryDir dir;
    QString dataFolder;
    QString settingsFile;
    QStringList messages;
    QList<TMsgDlgType> types;
    TMessageDialogHandler previousHandler;
    std::unique_ptr<TADODatenModule> module;
    bool onServer = false;
};
