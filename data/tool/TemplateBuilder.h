#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The delivered letter templates: every text source templates/<Name>.txt
// becomes <Name>.odt and <Name>.docx in the language folder's "Templates",
// with the formats' own mail-merge fields, so that a practice can open and
// change them in LibreOffice or Word.
//
// A source is one paragraph per line:
//   {Feld}          a merge field naming a column of the data source
//   **Text**        a bold paragraph (the whole line)
//   | a | b |       a table row; consecutive rows form one table, the first
//                   row is the heading (bold)
//   ; …             a comment, not written
//   \t              a tab stop inside a line
// Nothing else has a meaning, so that the sources stay plain German text.
class TTemplateBuilder
{
public:
    TTemplateBuilder(const QString &sourceDir, const QString &outputDir);

    // Writes both formats of every source; the names written. Throws
    // EDataBuildError for a source it cannot read or a file it cannot write.
    QStringList build();

    // The package of one source in either format (for the tests).
    static QByteArray odt(const QString &source);
    static QByteArray docx(const QString &source);

private:
    QString FSourceDir;
    QString FOutputDir;
};
