/*
 * Implements the research rules without widgets: a fixed 512-bit point set, the link grid of term
 * rows and combination columns, and the scoring. Terms enter with their point sets through
 * AddTerm, and the columns are then edited by Click, Vereinigungsmenge or Schnittmenge.
 * ComputeResult "and"s the taking-part rows of each column, using the complement for a "2" cell,
 * and gives each point the sum of the row counts of the columns whose set contains it. ScoreText,
 * ScoreOfText and CompareResultTexts write and read the "N×" score node texts and order the result
 * tree by them.
 */
#include "acupuncture/Punktrecherche.h"

#include <bit>

// --- TBitBlockArray ---------------------------------------------------------------

bool TBitBlockArray::Include(int PunktID)
{
    if (PunktID < 1 || PunktID > BitCount)
        return false;
    // Worked example: ID 1 is word 0, bit 0; ID 32 is word 0, bit 31; ID 33 is word 1, bit 0.
    FWords[size_t((PunktID - 1) / 32)] |= quint32(1) << ((PunktID - 1) % 32);
    return true;
}

bool TBitBlockArray::Contains(int PunktID) const
{
    if (PunktID < 1 || PunktID > BitCount)
        return false;
    return (FWords[size_t((PunktID - 1) / 32)] >> ((PunktID - 1) % 32)) & 1u;
}

bool TBitBlockArray::Empty() const
{
    for (quint32 Word : FWords)
        if (Word)
            return false;
    return true;
}

int TBitBlockArray::Count() const
{
    int Result = 0;
    for (quint32 Word : FWords)
        Result += std::popcount(Word);
    return Result;
}

TBitBlockArray TBitBlockArray::Complement() const
{
    TBitBlockArray Result;
    // Every bit is flipped, including IDs with no point behind them, so a complement holds almost
    // all 512 IDs.
    for (size_t i = 0; i < FWords.size(); ++i)
        Result.FWords[i] = ~FWords[i];
    return Result;
}

TBitBlockArray &TBitBlockArray::operator|=(const TBitBlockArray &Other)
{
    for (size_t i = 0; i < FWords.size(); ++i)
        FWords[i] |= Other.FWords[i];
    return *this;
}

TBitBlockArray &TBitBlockArray::operator&=(const TBitBlockArray &Other)
{
    for (size_t i = 0; i < FWords.size(); ++i)
        FWords[i] &= Other.FWords[i];
    return *this;
}

QList<int> TBitBlockArray::IDs() const
{
    QList<int> Result;
    // The IDs come out in ascending order.
    for (int ID = 1; ID <= BitCount; ++ID)
        if (Contains(ID))
            Result << ID;
    return Result;
}

// --- TVerknuepfung ----------------------------------------------------------------

QChar TVerknuepfung::Cell(int Column, int Row) const
{
    // Out-of-range cells read as "0", so ColumnEmpty and ComputeResult treat them as taking no
    // part.
    if (Column < 1 || Column > LinkColumnCount() || Row < 1 || Row > TermCount())
        return ZelleNein;
    return FColumns[size_t(Column - 1)].Cells[size_t(Row - 1)];
}

void TVerknuepfung::SetCell(int Column, int Row, QChar Value)
{
    if (Column < 1 || Column > LinkColumnCount() || Row < 1 || Row > TermCount())
        return;
    // Any other character is stored as "0", so cells only ever hold the three known values.
    if (Value != ZelleVerknuepft && Value != ZelleNichtVerknuepft)
        Value = ZelleNein;
    FColumns[size_t(Column - 1)].Cells[size_t(Row - 1)] = Value;
}

QString TVerknuepfung::HeaderText(int Column) const
{
    if (Column < 1 || Column > LinkColumnCount())
        return QString();
    return FColumns[size_t(Column - 1)].Header;
}

void TVerknuepfung::SetHeaderText(int Column, const QString &Text)
{
    if (Column >= 1 && Column <= LinkColumnCount())
        FColumns[size_t(Column - 1)].Header = Text;
}

bool TVerknuepfung::ContainsTerm(int ID) const
{
    for (const TTerm &Term : FTerms)
        if (Term.ID == ID)
            return true;
    return false;
}

void TVerknuepfung::Clear()
{
    FTerms.clear();
    FColumns.clear();
}

void TVerknuepfung::AddTerm(int ID, const TBitBlockArray &Punkte)
{
    // Columns are created only once a term exists. After Clear, the first term recreates the
    // single empty link column.
    if (FTerms.empty() && FColumns.empty())
        FColumns.push_back(TColumn());
    FTerms.push_back(TTerm{ID, Punkte});
    // Each existing column gets a "0" cell for the new row, so every column keeps one cell per
    // term.
    for (TColumn &Column : FColumns)
        Column.Cells.push_back(ZelleNein);
}

void TVerknuepfung::AddLinkColumn()
{
    TColumn Column;
    Column.Cells.assign(FTerms.size(), ZelleNein);
    FColumns.push_back(std::move(Column));
}

void TVerknuepfung::RemoveLinkColumn(int Column)
{
    if (Column >= 1 && Column <= LinkColumnCount())
        FColumns.erase(FColumns.begin() + (Column - 1));
}

bool TVerknuepfung::ColumnEmpty(int Column) const
{
    for (int Row = 1; Row <= TermCount(); ++Row)
        if (Cell(Column, Row) != ZelleNein)
            return false;
    return true;
}

void TVerknuepfung::Click(int Column, int Row)
{
    if (Column < 1 || Column > LinkColumnCount() || Row < 1 || Row > TermCount())
        return;
    // The empty column is about to be used: a new empty one follows it.
    if (ColumnEmpty(Column))
        AddLinkColumn();
    // The cell cycles: "0" → "1" → "2" → "0".
    const QChar Value = Cell(Column, Row);
    SetCell(Column, Row,
            Value == ZelleNein ? ZelleVerknuepft : Value == ZelleVerknuepft ? ZelleNichtVerknuepft : ZelleNein);
    // Example: column 1 holds only a "2" in row 1, and the click turns it to "0". The column is
    // now empty and two columns exist, so its header moves to column 2, and then column 1 is
    // removed.
    if (ColumnEmpty(Column) && LinkColumnCount() > 1) {
        if (Column == 1)
            SetHeaderText(2, HeaderText(1));
        RemoveLinkColumn(Column);
    }
    // A lone link column carries no header.
    if (LinkColumnCount() == 1)
        SetHeaderText(1, QString());
}

void TVerknuepfung::Vereinigungsmenge()
{
    if (FTerms.empty())
        return;
    // Example with 3 terms: 4 columns, where column c has "1" in row c, and column 4 matches no
    // row and stays all "0".
    const int Wanted = TermCount() + 1;
    // Surplus columns go from the second-to-last backwards, so the trailing
    // column stays the last one.
    while (LinkColumnCount() > Wanted)
        RemoveLinkColumn(LinkColumnCount() - 1);
    while (LinkColumnCount() < Wanted)
        AddLinkColumn();
    for (int Column = 1; Column <= LinkColumnCount(); ++Column)
        for (int Row = 1; Row <= TermCount(); ++Row)
            SetCell(Column, Row, Column == Row ? ZelleVerknuepft : ZelleNein);
}

void TVerknuepfung::Schnittmenge()
{
    if (FTerms.empty())
        return;
    // With one column this adds the second. With more, the surplus goes from the second-to-last
    // backwards, as in Vereinigungsmenge.
    if (LinkColumnCount() < 2)
        AddLinkColumn();
    else
        while (LinkColumnCount() > 2)
            RemoveLinkColumn(LinkColumnCount() - 1);
    for (int Row = 1; Row <= TermCount(); ++Row) {
        SetCell(1, Row, ZelleVerknuepft);
        // The trailing column is the empty one for a new combination.
        SetCell(2, Row, ZelleNein);
    }
}

// --- Result -----------------------------------------------------------------------

TRechercheErgebnis ComputeResult(const TVerknuepfung &Grid)
{
    TRechercheErgebnis Result;
    for (int Column = 1; Column <= Grid.LinkColumnCount(); ++Column) {
        int Count = 0;
        TBitBlockArray Set;
        for (int Row = 1; Row <= Grid.TermCount(); ++Row) {
            const QChar Value = Grid.Cell(Column, Row);
            if (Value == ZelleNein)
                continue;
            // A "2" cell means the point must not be linked, hence the complement of the row's
            // set.
            const TBitBlockArray Rows = Value == ZelleNichtVerknuepft ? Grid.Punkte(Row).Complement() : Grid.Punkte(Row);
            // The first taking-part row seeds the set through OR into the empty set, and later
            // rows narrow it with AND. A column with Count 0 keeps an empty set.
            if (Count == 0)
                Set |= Rows;
            else
                Set &= Rows;
            ++Count;
        }
        Result.Counts.push_back(Count);
        Result.Sets.push_back(Set);
    }
    // Example: a point in column 1 (two rows) and column 3 (one row) scores 2 + 1 = 3. Points in
    // no column keep 0.
    for (int p = 0; p < TBitBlockArray::BitCount; ++p)
        for (size_t c = 0; c < Result.Sets.size(); ++c)
            if (Result.Sets[c].Contains(p + 1))
                Result.Scores[size_t(p)] += Result.Counts[c];
    return Result;
}

int ScoreOfText(const QString &Text)
{
    const int Sign = Text.indexOf(QChar(0x00D7));
    // A text with no sign, or with the sign as its first character, has no score.
    if (Sign <= 0)
        return 0;
    bool Ok = false;
    // Example: "12×" gives 12. A non-number before the sign gives 0.
    const int Score = Text.left(Sign).toInt(&Ok);
    return Ok ? Score : 0;
}

QString ScoreText(int Score) { return QString::number(Score) + QChar(0x00D7); }

int CompareResultTexts(const QString &A, const QString &B)
{
    const int ScoreA = ScoreOfText(A);
    const int ScoreB = ScoreOfText(B);
    // A higher score sorts first. Example: "3×" comes before "2×".
    if (ScoreA != ScoreB)
        return ScoreA > ScoreB ? -1 : 1;
    // By code values, not by the locale: the printed research lists them so.
    return QString::compare(A, B, Qt::CaseSensitive);
}
