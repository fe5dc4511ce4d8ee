#pragma once

#include <QString>

class TADOConnection;

// Builds the tables a practice starts with besides the catalog: the options
// (outline and rows, their language-dependent values), the texts of the user
// interface, the cost types and the rubrics of findings and therapy
// information. Each file is read, checked and written in one step; the
// references between these files (an option's page, a cost type's catalogue
// entry, an entry's category, a language value's option) must name rows that
// exist.
class TReferenceTablesBuilder
{
public:
    TReferenceTablesBuilder(const QString &dataDir, TADOConnection &data, TADOConnection &lng);

    void build();

private:
    void buildOptions();
    void buildTexts();
    void buildBilling();
    void buildRubrics();

    QString FDataDir;
    TADOConnection &FData;
    TADOConnection &FLng;
};
