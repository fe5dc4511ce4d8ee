#pragma once

#include <QString>
#include <QStringList>

// Turns the delivered reference data (the .tsv files below `dataDir`) into
// the three database files a new practice starts with:
//   <outputDir>/KeloData.db       reference structure, options, empty practice tables
//   <outputDir>/DEU/KeloLng.db    every language-dependent table (German, LangID 1031)
//   <outputDir>/KeloPicture.db    chart pictures
// plus, when their content is there, the theory and help pages below
// <outputDir>/DEU/. Everything is read and checked, written into a staging
// folder, read back and checked again, and only then moved into place.
//
//   TDataBuilder builder({dataDir, outputDir, picturesDir});
//   builder.run();                        // throws EDataBuildError / EDatabaseError
//   for (const QString &note : builder.notes()) ...
struct TDataBuildOptions
{
    QString dataDir;
    QString outputDir;
    QString picturesDir;  // chart pictures; empty: charts are checked but not written
    // Also check the delivered content as a whole (TDeliveredContentCheck):
    // charts cover the catalog, four equal layers, help contexts, page links.
    bool checkContent = false;
};

class TDataBuilder
{
public:
    explicit TDataBuilder(TDataBuildOptions options);

    void run();
    // What the build left out and why (optional content not there yet).
    const QStringList &notes() const { return FNotes; }

private:
    TDataBuildOptions FOptions;
    QStringList FNotes;
};
