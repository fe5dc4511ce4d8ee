#pragma once

#include <QString>

class TADOConnection;

// Builds one outline of HTML pages (the TCM theory or the program help) from
// its file `<folder>/<table>.tsv` (key, ParentID, URL, Text): the structure
// into KeloData, the captions into KeloLng. Every URL must name a page of the
// language folder's page folder (`DEU/<pageFolder>/`), which the build copies
// to the output. Optional until the content lands: when the outline file is
// missing, nothing is built and `build` returns false.
class TPageOutlineBuilder
{
public:
    struct TKind
    {
        QString file;        // "theory/TCMTheoriegliederung.tsv"
        QString table;       // "TCMTheoriegliederung"
        QString keyColumn;   // "TCMTheoriegliederungsID"
        QString pageFolder;  // "TCM-Theorie"
    };
    static TKind theory();
    static TKind help();

    TPageOutlineBuilder(const QString &dataDir, TKind kind, TADOConnection &data, TADOConnection &lng);

    bool build();
    const TKind &kind() const { return FKind; }

private:
    QString FDataDir;
    TKind FKind;
    TADOConnection &FData;
    TADOConnection &FLng;
};
