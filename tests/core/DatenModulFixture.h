#pragma once

#include "core/ADODaten.h"
#include "core/ADOConnection.h"
#include "core/ADOQuery.h"
#include "core/ErsterStart.h"
#include "core/MessageDialog.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A data folder with empty databases (German language database with the
// built-in texts), a settings file of its own, and every message the program
// would show recorded instead.
class DatenModulFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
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
};
