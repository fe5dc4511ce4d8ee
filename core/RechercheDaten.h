#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What a point research prints: its grid and its result tree. Plain data, so
// the research window and the report module need not know each other.

// The research grid: Cells[row][column]; row 0 and column 0 are headers, the
// last column is not a term column.
struct TRechercheGitter
{
    std::vector<QStringList> Cells;
    int RowCount() const { return int(Cells.size()); }
    int ColumnCount() const { return Cells.empty() ? 0 : int(Cells.front().size()); }
    QString Cell(int Column, int Row) const
    {
        if (Row < 0 || Row >= RowCount() || Column < 0 || Column >= Cells[size_t(Row)].size())
            return QString();
        return Cells[size_t(Row)][Column];
    }
};

// One node of the research result tree, in tree order (depth first).
struct TRechercheKnoten
{
    int PunktID = 0;       // 0: a node without data (a group)
    QString Text;
    int Level = 0;
    int ImageIndex = -1;
    int Bedeutung = -1;
};
