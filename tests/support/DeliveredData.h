#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A writable copy of the databases the data build step delivers
// (KELO_STANDARDDATEN_DIR) in Target, for tests that need the real texts and
// options. Call through ASSERT_NO_FATAL_FAILURE.
inline void CopyDeliveredData(const QString &Target)
{
    const QString source = QStringLiteral(KELO_STANDARDDATEN_DIR);
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = Target + file.mid(source.size());
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(file, copy)) << file.toStdString();
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    }
}

namespace KeloTest {

// A scratch folder with a writable copy of the three delivered databases
// (data, pictures, German texts; no pages), made before anything opens them.
struct DeliveredCopy
{
    DeliveredCopy()
    {
        const QDir Source(QStringLiteral(KELO_STANDARDDATEN_DIR));
        QDir(Dir.path()).mkpath(QStringLiteral("DEU"));
        for (const char *File : {"KeloData.db", "KeloPicture.db", "DEU/KeloLng.db"}) {
            const QString Copy = QDir(Dir.path()).filePath(QString::fromLatin1(File));
            EXPECT_TRUE(QFile::copy(Source.filePath(QString::fromLatin1(File)), Copy)) << File;
            QFile::setPermissions(Copy, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    QString Folder() const { return Dir.path(); }
    QTemporaryDir Dir;
};

} // namespace KeloTest
