#pragma once

#include "data/tool/CatalogIndex.h"
#include "data/tool/Outline.h"
#include "data/tsv/TsvTable.h"

#include <map>
#include <set>
#include <utility>

class TADOConnection;

// Builds the reference catalog: the outlines of TCM terms, symptoms and
// acupuncture points (structure into KeloData, texts into KeloLng) and their
// relations, with every name resolved to its key.
//
// Derived by the build rather than delivered:
//  - the link of every channel point to the organ of its channel;
//  - SymptomTCMBegriffe, Symptomgliederung.TCMIDList and
//    TCMBegriffsgliederung.SymptomIDList, all three from the one file
//    symptoms/SymptomTCMBegriffe.tsv, so they cannot disagree.
//
// symptoms/Symptomzusammenfuehrungen.tsv (optional) names the keys of
// symptoms merged into another entry; they become Symptomzusammenfuehrungen.
class TCatalogBuilder
{
public:
    TCatalogBuilder(const QString &dataDir, TADOConnection &data, TADOConnection &lng);

    // Reads and checks every catalog file; throws EDataBuildError before
    // anything is written when the data break a rule.
    void read();
    void write();

    // The selectable terms and points by name, for files that refer to them.
    const TCatalogIndex &index() const { return FIndex; }

    // The fixed organ groups of the TCM outline and the channels of the point
    // outline whose points belong to them.
    struct TOrgan
    {
        int termKey;
        const char *text;
    };
    struct TChannel
    {
        int pointKey;
        const char *code;
        int organKey;  // 0: the channel has no organ group
    };
    static const std::vector<TOrgan> &organs();
    static const std::vector<TChannel> &channels();

private:
    void readTerms();
    void readPoints();
    void readSymptoms();
    void readSymptomLinks();
    void readSymptomMerges();

    void writeTerms();
    void writeSymptoms();
    void writePoints();
    void writeTermRelations();
    void writeTreatmentPoints();
    void writePointTerms();
    void writeSymptomLinks();
    void writeSymptomMerges();

    QString FDataDir;
    TADOConnection &FData;
    TADOConnection &FLng;

    TTsvTable FTerms, FPoints, FSymptoms;
    TOutline FTermOutline, FPointOutline, FSymptomOutline;
    TCatalogIndex FIndex;
    std::set<std::pair<int, int>> FSymptomTerms;  // (SymptomID, TCMBegriffsID)
    std::map<int, std::set<int>> FTermsOfSymptom, FSymptomsOfTerm;
    std::map<int, std::pair<int, TSourcePos>> FSymptomMerges;  // old key -> (kept key, row)
};
