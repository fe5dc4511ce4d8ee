#include "core/NaturalOrder.h"

namespace {

bool IsDigit(QChar C)
{
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

// The end of the run that starts at I: digits, or anything but digits.
qsizetype RunEnd(QStringView Text, qsizetype I)
{
    const bool Digits = IsDigit(Text.at(I));
    while (I < Text.size() && IsDigit(Text.at(I)) == Digits)
        ++I;
    return I;
}

// Two digit runs by value: without their leading zeros the longer is the
// larger, of equal length the first differing digit decides. Never converts,
// so a run of any length compares right.
int CompareNumbers(QStringView A, QStringView B)
{
    qsizetype ZA = 0, ZB = 0;
    while (ZA < A.size() - 1 && A.at(ZA) == QLatin1Char('0'))
        ++ZA;
    while (ZB < B.size() - 1 && B.at(ZB) == QLatin1Char('0'))
        ++ZB;
    const QStringView SA = A.mid(ZA), SB = B.mid(ZB);
    if (SA.size() != SB.size())
        return SA.size() < SB.size() ? -1 : 1;
    const int Value = SA.compare(SB);
    return Value < 0 ? -1 : (Value > 0 ? 1 : 0);
}

} // namespace

int NaturalCompare(QStringView A, QStringView B)
{
    qsizetype IA = 0, IB = 0;
    int Tie = 0;  // the first difference that reading alone does not see
    while (IA < A.size() && IB < B.size()) {
        const qsizetype EA = RunEnd(A, IA), EB = RunEnd(B, IB);
        const QStringView RA = A.mid(IA, EA - IA), RB = B.mid(IB, EB - IB);
        const bool DA = IsDigit(RA.at(0)), DB = IsDigit(RB.at(0));
        if (DA != DB)
            // A number before text at the same place: "10" before "10a" is
            // decided by length below, "1" before "A" here.
            return DA ? -1 : 1;
        if (DA) {
            if (const int Value = CompareNumbers(RA, RB))
                return Value;
            if (Tie == 0 && RA.size() != RB.size())
                Tie = RA.size() < RB.size() ? -1 : 1;
        } else {
            if (const int Text = RA.compare(RB, Qt::CaseInsensitive))
                return Text < 0 ? -1 : 1;
            if (Tie == 0)
                if (const int Case = RA.compare(RB))
                    Tie = Case < 0 ? -1 : 1;
        }
        IA = EA;
        IB = EB;
    }
    // One is the beginning of the other: the shorter first ("1" before "1.1").
    if (IA < A.size())
        return 1;
    if (IB < B.size())
        return -1;
    return Tie;
}
