#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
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
