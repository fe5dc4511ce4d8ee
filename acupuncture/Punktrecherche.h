#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The rules of the point research without any widget: the point sets, the
// link grid of TCM terms (rows) and combinations (columns), its editing
// commands, the scores and the order of the result tree. The window
// TfmPunktrecherche (PunktrechercheFenster.h) shows and edits one TVerknuepfung.

// A set of acupuncture point IDs 1 to 512: point n is bit (n − 1) mod 32 of
// word (n − 1) div 32. The delivered catalog (body and ear points) stays
// within it; the data build refuses a larger key.
class TBitBlockArray
{
public:
    static constexpr int WordCount = 16;
    static constexpr int BitCount = WordCount * 32;

    // False (and nothing set) for an ID the set cannot hold.
    bool Include(int PunktID);
    bool Contains(int PunktID) const;
    bool Empty() const;
    int Count() const;
    TBitBlockArray Complement() const;
    TBitBlockArray &operator|=(const TBitBlockArray &Other);
    TBitBlockArray &operator&=(const TBitBlockArray &Other);
    bool operator==(const TBitBlockArray &Other) const { return FWords == Other.FWords; }
    QList<int> IDs() const;

private:
    std::array<quint32, WordCount> FWords{};
};

// A cell of a link column: the term takes no part, the point must be linked
// to the term, or it must not be.
inline constexpr QChar ZelleNein = QLatin1Char('0');
inline constexpr QChar ZelleVerknuepft = QLatin1Char('1');
inline constexpr QChar ZelleNichtVerknuepft = QLatin1Char('2');

// The link grid as data: Cell(c, r) for link column c ≥ 1 and term row r ≥ 1,
// in the numbering of the window's grid, whose row 0 and column 0 are headers.
// There is always a trailing link column of "0" cells once a term is added.
class TVerknuepfung
{
public:
    int TermCount() const { return int(FTerms.size()); }
    // Link columns (without the term column).
    int LinkColumnCount() const { return int(FColumns.size()); }
    // The grid's column count: the term column and the link columns; 1 while empty.
    int ColumnCount() const { return LinkColumnCount() + 1; }

    int TermID(int Row) const { return FTerms.at(size_t(Row - 1)).ID; }
    const TBitBlockArray &Punkte(int Row) const { return FTerms.at(size_t(Row - 1)).Punkte; }
    QChar Cell(int Column, int Row) const;
    void SetCell(int Column, int Row, QChar Value);
    QString HeaderText(int Column) const;
    void SetHeaderText(int Column, const QString &Text);
    bool ContainsTerm(int ID) const;

    // Removes every term and column.
    void Clear();
    // Adds a term row with "0" in every link column; the first term also
    // makes the first (empty) link column.
    void AddTerm(int ID, const TBitBlockArray &Punkte);
    void AddLinkColumn();
    void RemoveLinkColumn(int Column);
    // Whether no term row takes part in the column.
    bool ColumnEmpty(int Column) const;

    // A click on a cell: a click into the trailing empty column first adds a
    // new empty column after it; a data cell cycles "0" → "1" → "2" → "0";
    // a column that ends up all "0" goes when more than one link column is
    // left. Cells outside the data area change nothing.
    void Click(int Column, int Row);
    // Every term in a column of its own, and the trailing empty column.
    void Vereinigungsmenge();
    // One column requiring every term, and the trailing empty column.
    void Schnittmenge();

private:
    struct TTerm
    {
        int ID = 0;
        TBitBlockArray Punkte;
    };
    struct TColumn
    {
        QString Header;
        std::vector<QChar> Cells;
    };
    std::vector<TTerm> FTerms;
    std::vector<TColumn> FColumns;
};

// The outcome of a research.
struct TRechercheErgebnis
{
    // Per link column: the number of rows taking part and the column's set.
    std::vector<int> Counts;
    std::vector<TBitBlockArray> Sets;
    // Score of point ID p + 1 at index p.
    std::array<int, TBitBlockArray::BitCount> Scores{};
    int Score(int PunktID) const
    {
        return PunktID >= 1 && PunktID <= TBitBlockArray::BitCount ? Scores[size_t(PunktID - 1)] : 0;
    }
};

// Each column "and"s its taking-part rows ("2" takes the complement); the
// columns add up by the number of rows they require.
TRechercheErgebnis ComputeResult(const TVerknuepfung &Grid);

// The score written in a node text "N×", 0 for texts without one.
int ScoreOfText(const QString &Text);
// The text of the score node: "3×".
QString ScoreText(int Score);
// The order of the result tree's siblings: the higher score first, then the
// text by character codes ("Lu 10" before "Lu 9"). Negative when A comes first.
int CompareResultTexts(const QString &A, const QString &B);
