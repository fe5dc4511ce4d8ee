#pragma once

#include <QByteArray>
#include <QString>
#include <map>

// A small but complete set of reference data files that builds without
// error: the fixed organ groups and channels, two terms, three points, two
// symptoms and one row for each of the other tables. Tests change one file
// and write the set into a folder.
//
//   TReferenceData files = TReferenceData::minimal();
//   files.replace("tcm/TCMBegriffsrelationen.tsv", "Herz-Feuer", "Herzfeuer");
//   files.writeTo(dir);
class TReferenceData
{
public:
    static TReferenceData minimal();
    // The minimal set grown to pass the checks of the delivered content as a
    // whole (enough symptom links for every term), as the command-line tool
    // runs them on every build.
    static TReferenceData complete();

    // Replaces the first occurrence of `from` in a file (which must contain it).
    void replace(const QString &file, const QString &from, const QString &to);
    void append(const QString &file, const QString &line);
    void set(const QString &file, const QByteArray &content) { FFiles[file] = content; }
    void writeTo(const QString &dir) const;

private:
    std::map<QString, QByteArray> FFiles;
};
