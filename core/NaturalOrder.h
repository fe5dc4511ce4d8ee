#pragma once

#include <QString>
#include <QStringView>

// The order in which people read codes: runs of digits compare by their
// value, the text between them without regard to case, so billing codes and
// article numbers come as a fee list prints them:
//
//   1, 2, 9.1, 10.1, 10.2, 10.10, 19.2, 21.1     (not 1, 10.1, 10.10, 10.2 …)
//   TCM1, TCM2, TCM10                            (not TCM1, TCM10, TCM2)
//
// It is the one comparison of codes in the program: the data layer registers
// it with every connection as the collation "NaturalText", which the dialect
// translator puts on ORDER BY terms over a code column (KeloSchema::
// isCodeColumn), and lists sorted in memory call NaturalCompare.
//
// The order is total, as a collation must be: texts that read alike ("01"
// and "1", "a" and "A") are told apart by fewer leading zeros first, then by
// their characters, so equal results mean equal texts.
int NaturalCompare(QStringView A, QStringView B);

inline bool NaturalLess(const QString &A, const QString &B)
{
    return NaturalCompare(A, B) < 0;
}
