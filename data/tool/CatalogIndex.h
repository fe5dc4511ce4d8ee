#pragma once

#include "data/tsv/BuildError.h"

#include <QHash>
#include <QString>
#include <set>

class TTsvRow;

// Resolves the names by which the relation files refer to catalog rows: TCM
// terms by their exact text, points by their code, symptoms by their key.
// Only selectable rows (terms, points, symptoms proper) can be named; an
// unknown name is refused with the file and line of the relation.
class TCatalogIndex
{
public:
    // Registration while the catalogs are read; a second selectable term of
    // the same text or a second point of the same code is refused.
    void addTerm(const QString &text, int key, const TSourcePos &pos);
    void addPointCode(const QString &code, int key, bool selectable, const TSourcePos &pos);
    void addSymptom(int key) { FSymptoms.insert(key); }

    int term(const TTsvRow &row, int column) const;
    int point(const TTsvRow &row, int column) const;
    int symptom(const TTsvRow &row, int column) const;

    int termCount() const { return static_cast<int>(FTerms.size()); }

private:
    QHash<QString, int> FTerms;
    QHash<QString, int> FPoints;             // selectable points by exact code
    QHash<QString, TSourcePos> FCodesSeen;   // every code, case-folded, for uniqueness
    std::set<int> FSymptoms;
};
