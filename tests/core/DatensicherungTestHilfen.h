#pragma once

// What the backup tests share: small practices on disk, their content as
// digests, and forged backup files written byte by byte after the format in
// core/Datensicherung.h (a plain file needs no key, so anybody can write one).
#include "core/ADOConnection.h"
#include "core/Datensicherung.h"
#include "core/SqliteStatement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QMap>
#include <QProcessEnvironment>
#include <QStringList>

#include <sqlite3.h>

#include <cstdint>
#include <gtest/gtest.h>

namespace SicherungTest {

inline const QString Kennwort = QStringLiteral("Zwölf Kraniche über dem Fluss");

// Every row of every table, in order. A database copy made through SQLite's
// backup is the same data, not the same bytes (its header counters differ).
inline QByteArray DatenbankinhaltGelesen(const QString &Path)
{
    TADOConnection c;
    c.OpenReadOnly(Path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    TSqliteStatement tables(c.Handle(), "SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY name");
    while (tables.step()) {
        const QString name = tables.column(0).toString();
        hash.addData(tables.column(1).toString().toUtf8());
        TSqliteStatement rows(c.Handle(), "SELECT * FROM \"" + name + "\" ORDER BY rowid");
        while (rows.step())
            for (int i = 0; i < sqlite3_column_count(rows.handle()); ++i)
                hash.addData(rows.column(i).toString().toUtf8() + '\x1f');
    }
    return hash.result();
}

inline QByteArray Datenbankinhalt(const QString &Path)
{
    // Equal bytes hold equal rows: a file seen before is not read row by row again.
    static QHash<QByteArray, QByteArray> gelesen;
    // (With the journals beside it, which SQLite reads as part of the database.)
    QCryptographicHash bytes(QCryptographicHash::Sha256);
    for (const QString &datei : {Path, Path + "-wal", Path + "-journal"}) {
        QFile f(datei);
        bytes.addData(f.open(QIODevice::ReadOnly) ? f.readAll() + "\x1f" : QByteArray("-\x1f"));
    }
    const QByteArray roh = bytes.result();
    if (gelesen.contains(roh))
        return gelesen.value(roh);
    const QByteArray inhalt = DatenbankinhaltGelesen(Path);
    gelesen.insert(roh, inhalt);
    return inhalt;
}

// Relative name → a digest of the data of every file below Folder.
inline QMap<QString, QByteArray> Inhalt(const QString &Folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = QDir(Folder).relativeFilePath(it.filePath());
        if (rel.endsWith(".db")) {
            out.insert(rel, Datenbankinhalt(it.filePath()));
            continue;
        }
        QFile f(it.filePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        out.insert(rel, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

inline QStringList Rows(const QString &DbPath, const QString &Sql)
{
    TADOConnection c;
    c.Open(DbPath);
    TSqliteStatement s(c.Handle(), Sql);
    QStringList out;
    while (s.step())
        out << s.column(0).toString();
    return out;
}

inline void Exec(const QString &DbPath, const QString &Sql)
{
    TADOConnection c;
    c.Open(DbPath);
    c.ExecuteScript(Sql);
}

inline void WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
    f.write(Bytes);
}

inline QByteArray ReadFile(const QString &Path)
{
    QFile f(Path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Path.toStdString();
    return f.readAll();
}

inline Datensicherung::TSicherungsOptionen Schnell(const QString &Pw)
{
    Datensicherung::TSicherungsOptionen o;
    o.Kennwort = Pw;
    o.OpsLimit = Datensicherung::KennwortOpsLimitMinimum;
    o.MemLimit = Datensicherung::KennwortMemLimitMinimum;
    return o;
}

// A small practice: the three kinds of database and an invoice archive in
// the data folder's old place.
inline void MachePraxis(const QString &Daten, int Patienten = 20)
{
    QDir().mkpath(Daten + "/DEU");
    {
        TADOConnection c;
        c.Open(Daten + "/KeloData.db", true);
        c.ExecuteScript("CREATE TABLE Patienten (PatientenID INTEGER PRIMARY KEY, Nachname TEXT);"
                        "CREATE TABLE A (Nr INTEGER); CREATE TABLE B (Nr INTEGER);");
        c.BeginTrans();
        for (int i = 1; i <= Patienten; ++i)
            c.ExecuteScript(QStringLiteral("INSERT INTO Patienten (Nachname) VALUES ('Patient %1')").arg(i));
        c.CommitTrans();
    }
    {
        TADOConnection c;
        c.Open(Daten + "/KeloPicture.db", true);
        c.ExecuteScript("CREATE TABLE Bilder (BildID INTEGER PRIMARY KEY, Bild BLOB);"
                        "INSERT INTO Bilder (Bild) VALUES (randomblob(100000));");
    }
    {
        TADOConnection c;
        c.Open(Daten + "/DEU/KeloLng.db", true);
        c.ExecuteScript("CREATE TABLE Texte (Nr INTEGER, Text TEXT); INSERT INTO Texte VALUES (1, 'Akupunktur');");
    }
    WriteFile(Daten + "/Rechnungsarchiv/2026/R-0001.pdf", QByteArray("%PDF-1.4 Rechnung 1\n").repeated(50));
}

// Part name → its bytes, in the order they go into a forged file.
struct TFalscherTeil
{
    QString Name;
    QByteArray Bytes;
    QString Bereich;  // empty: the data folder
};

inline void Put32(QByteArray &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// A plain backup file as anybody can write one: header, records of the
// stream, and the SHA-256 of everything before the last record. Umfang
// null: no "umfang" (as version 1 wrote it).
inline QByteArray UnverschluesselteDatei(std::uint32_t Version, const QList<TFalscherTeil> &Teile,
                                         const QJsonValue &Umfang = QJsonValue::Null,
                                         const QString &Erstellt = QStringLiteral("2026-03-14T18:30:00"))
{
    QJsonArray teile;
    QByteArray strom;
    for (const TFalscherTeil &t : Teile) {
        QJsonObject o{{"name", t.Name},
                      {"groesse", double(t.Bytes.size())},
                      {"sha256", QString::fromLatin1(QCryptographicHash::hash(t.Bytes, QCryptographicHash::Sha256).toHex())}};
        if (!t.Bereich.isEmpty())
            o.insert("bereich", t.Bereich);
        teile.append(o);
    }
    QJsonObject manifest{{"programmversion", "1.0"}, {"erstellt", Erstellt}, {"teile", teile}};
    if (!Umfang.isNull())
        manifest.insert("umfang", Umfang);
    const QByteArray json = QJsonDocument(manifest).toJson(QJsonDocument::Compact);
    Put32(strom, std::uint32_t(json.size()));
    strom += json;
    for (const TFalscherTeil &t : Teile)
        strom += t.Bytes;

    QByteArray datei("KELOBAK\0", 8);
    Put32(datei, Version);
    datei.append(QByteArray(72 - 12, '\0'));
    for (qsizetype pos = 0; pos < strom.size(); pos += 64 * 1024) {
        const QByteArray satz = strom.mid(pos, 64 * 1024);
        Put32(datei, std::uint32_t(satz.size()));
        datei += satz;
    }
    const QByteArray summe = QCryptographicHash::hash(datei, QCryptographicHash::Sha256);
    Put32(datei, std::uint32_t(summe.size()));
    datei += summe;
    return datei;
}

// How many kill rounds a kill test runs: a handful in the suite, more by
// hand (KELO_KILL_RUNDEN=30).
inline int KillRunden(int Standard)
{
    bool ok = false;
    const int n = QProcessEnvironment::systemEnvironment().value("KELO_KILL_RUNDEN").toInt(&ok);
    return ok && n > 0 ? n : Standard;
}

// Every file below Folder (hidden ones too) whose bytes contain one of the Marken.
inline QStringList DateienMitKlartext(const QString &Folder, const QList<QByteArray> &Marken)
{
    QStringList out;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString datei = it.next();
        QFile f(datei);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        for (const QByteArray &m : Marken)
            if (bytes.contains(m)) {
                out << QDir(Folder).relativeFilePath(datei);
                break;
            }
    }
    return out;
}

} // namespace SicherungTest
