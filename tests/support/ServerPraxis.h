#pragma once

// A practice on the throwaway server of the test program, for tests that run
// the same cases on the local files and on the practice server: a database
// of its own per test (the practice's schema names are fixed), filled from
// the database files of a data folder, and the settings file switched to it.
//
//   if (GetParam() == TBackend::PostgreSQL) {
//       QString skip;
//       if (!ServerPraxis::AusDatenordner(dataFolder, settingsFile, skip)) GTEST_SKIP() << skip.toStdString();
//   }
//   openModule();   // the data module now connects to the server

#include "core/ADOConnection.h"
#include "core/PgSchema.h"
#include "core/Praxisserver.h"
#include "tests/support/PgTestServer.h"

#include <QDir>
#include <QFileInfo>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

enum class TBackend { SQLite, PostgreSQL };

inline void PrintTo(TBackend Backend, std::ostream *Out)
{
    *Out << (Backend == TBackend::SQLite ? "SQLite" : "PostgreSQL");
}

inline std::string BackendName(const ::testing::TestParamInfo<TBackend> &Info)
{
    return Info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL";
}

namespace ServerPraxis {

// Copies KeloData.db, KeloPicture.db and every <folder>/KeloLng.db of
// DataFolder into a new database of the test server and points the
// settings file at it. False (with Skip) when no server is installed.
inline bool AusDatenordner(const QString &DataFolder, const QString &SettingsFile, QString &Skip,
                           TServerSettings *Server = nullptr)
{
    PgTestServer &Test = PgTestServer::Instance();
    if (!Test.Available()) {
        Skip = Test.SkipReason();
        return false;
    }
    const TServerSettings Settings = Test.Settings(Test.NewDatabase());
    TADOConnection Verbindung;
    Verbindung.OpenServer(Settings, QString());
    PgSchema::createSupport(Verbindung);
    const QDir Ordner(DataFolder);
    Praxisserver::SchemaAusDatei(Verbindung, KeloSchema::TDatabaseKind::Data, QStringLiteral("kelodata"),
                                 Ordner.filePath(QStringLiteral("KeloData.db")));
    Praxisserver::SchemaAusDatei(Verbindung, KeloSchema::TDatabaseKind::Picture, QStringLiteral("kelopicture"),
                                 Ordner.filePath(QStringLiteral("KeloPicture.db")));
    for (const QString &Sub : Ordner.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFileInfo(Ordner.filePath(Sub + QStringLiteral("/KeloLng.db"))).isFile())
            Praxisserver::SchemaAusDatei(Verbindung, KeloSchema::TDatabaseKind::Language,
                                         PgSchema::schemaName(KeloSchema::TDatabaseKind::Language, Sub),
                                         Ordner.filePath(Sub + QStringLiteral("/KeloLng.db")));
    Praxisserver::TEinstellungen Einstellungen;
    Einstellungen.Quelle = Praxisserver::TDatenquelle::Praxisserver;
    Einstellungen.Server = Settings;
    Praxisserver::Schreiben(SettingsFile, Einstellungen);
    if (Server)
        *Server = Settings;
    return true;
}

} // namespace ServerPraxis
