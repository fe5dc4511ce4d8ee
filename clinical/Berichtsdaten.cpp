#include "clinical/Berichtsdaten.h"

#include <algorithm>
#include <cmath>
#include <functional>

// --- catalog ---------------------------------------------------------------------------------

void TBerichtKatalog::Add(const TBerichtKnoten &Node)
{
    if (Node.ID == 0 || FIndex.contains(Node.ID))
        return;
    TBerichtKnoten Stored = Node;
    // Only a parent that is already known can hold the node: a chain through
    // later or unknown rows could loop, so such a node goes to the top.
    if (Stored.ParentID == Stored.ID || !FIndex.contains(Stored.ParentID))
        Stored.ParentID = 0;
    const int Level = Stored.ParentID == 0 ? 0 : FLevels[size_t(FIndex.value(Stored.ParentID))] + 1;
    FIndex.insert(Stored.ID, int(FNodes.size()));
    FNodes.push_back(Stored);
    FLevels.push_back(Level);
    FTreeOrderBuilt = false;
}

const TBerichtKnoten *TBerichtKatalog::Node(int ID) const
{
    const auto It = FIndex.constFind(ID);
    return It == FIndex.constEnd() ? nullptr : &FNodes[size_t(*It)];
}

int TBerichtKatalog::Level(int ID) const
{
    const auto It = FIndex.constFind(ID);
    return It == FIndex.constEnd() ? 0 : FLevels[size_t(*It)];
}

int TBerichtKatalog::Parent(int ID) const
{
    const TBerichtKnoten *N = Node(ID);
    return N ? N->ParentID : 0;
}

void TBerichtKatalog::BuildOrder() const
{
    std::vector<std::vector<int>> Children(FNodes.size());
    std::vector<int> Roots;
    for (size_t I = 0; I < FNodes.size(); ++I) {
        if (FNodes[I].ParentID == 0)
            Roots.push_back(int(I));
        else
            Children[size_t(FIndex.value(FNodes[I].ParentID))].push_back(int(I));
    }
    FTreeOrder.assign(FNodes.size(), 0);
    int Next = 0;
    std::vector<int> Stack(Roots.rbegin(), Roots.rend());
    while (!Stack.empty()) {
        const int I = Stack.back();
        Stack.pop_back();
        FTreeOrder[size_t(I)] = Next++;
        const auto &Kids = Children[size_t(I)];
        Stack.insert(Stack.end(), Kids.rbegin(), Kids.rend());
    }
    FTreeOrderBuilt = true;
}

int TBerichtKatalog::TreeOrder(int ID) const
{
    if (!FTreeOrderBuilt)
        BuildOrder();
    const auto It = FIndex.constFind(ID);
    return It == FIndex.constEnd() ? -1 : FTreeOrder[size_t(*It)];
}

// --- lists -----------------------------------------------------------------------------------

std::vector<TBerichtEintrag> SymptomListe(const TBerichtKatalog &Katalog, const std::vector<int> &IDs)
{
    QHash<int, bool> Chosen;  // id -> chosen (true) or ancestor only (false)
    for (int ID : IDs) {
        if (!Katalog.Contains(ID))
            continue;
        Chosen.insert(ID, true);
        for (int P = Katalog.Parent(ID); P != 0 && !Chosen.contains(P); P = Katalog.Parent(P))
            Chosen.insert(P, false);
    }
    std::vector<TBerichtEintrag> Liste;
    for (auto It = Chosen.cbegin(); It != Chosen.cend(); ++It)
        Liste.push_back({It.key(), Katalog.Level(It.key()), It.value(), -1});
    std::sort(Liste.begin(), Liste.end(), [&](const TBerichtEintrag &A, const TBerichtEintrag &B) {
        return Katalog.TreeOrder(A.ID) < Katalog.TreeOrder(B.ID);
    });
    return Liste;
}

std::vector<TBerichtEintrag> PunktListe(const TBerichtKatalog &Katalog, const std::vector<TBehandlungspunkt> &Punkte)
{
    std::vector<TBerichtEintrag> Liste;
    auto IndexOf = [&](int ID) {
        for (size_t I = 0; I < Liste.size(); ++I)
            if (Liste[I].ID == ID)
                return int(I);
        return -1;
    };
    // Returns the index of the point in the list, adding it (after its
    // parent, which is added first) when it is not there yet.
    std::function<int(int, int)> Place = [&](int ID, int Status) -> int {
        const int Existing = IndexOf(ID);
        if (Existing >= 0)
            return Existing;
        const TBerichtEintrag Entry{ID, Katalog.Level(ID), Status >= 0, Status};
        const int Parent = Katalog.Parent(ID);
        if (Parent == 0) {
            Liste.push_back(Entry);
            return int(Liste.size()) - 1;
        }
        const int ParentIndex = Place(Parent, -1);
        Liste.insert(Liste.begin() + ParentIndex + 1, Entry);
        return ParentIndex + 1;
    };
    for (const TBehandlungspunkt &Punkt : Punkte) {
        if (!Katalog.Contains(Punkt.PunktID))
            continue;
        const int Index = Place(Punkt.PunktID, -1);
        Liste[size_t(Index)].Status = Punkt.Status.isNull() ? -1 : Punkt.Status.toInt();
        Liste[size_t(Index)].Gewaehlt = true;
    }
    return Liste;
}

TZweispaltig ZweispaltigTeilen(std::vector<TBerichtEintrag> &Liste, const TBerichtKatalog &Katalog)
{
    const int N = int(Liste.size());
    auto L = [&](int I) { return Liste[size_t(I)].Level; };
    int C = N - N / 2;
    if (0 < C && C < N - 1) {
        // A deep entry at the split lets column 1 grow by up to its level.
        while (C < N - 1 && C <= L(C) + N / 2 - 1)
            ++C;
        // Column 2 does not start with a parent whose children follow.
        while (C < N - 1 && L(C) < L(C + 1))
            ++C;
        if (C < N) {
            // Column 2 starts with the complete ancestor chain of its first entry.
            int Q = Liste[size_t(C)].ID;
            for (int P = Katalog.Parent(Q); P != 0; P = Katalog.Parent(Q)) {
                if (C > 0 && Liste[size_t(C - 1)].ID == P)
                    --C;
                else
                    Liste.insert(Liste.begin() + C, TBerichtEintrag{P, Katalog.Level(P), false, -1});
                Q = P;
            }
        }
    }
    const int Total = int(Liste.size());
    if (C == 0)
        C = Total;
    // Repeated ancestors can make column 2 the longer one; its entries are
    // printed all the same, in further rows with column 1 empty.
    return {C, std::max(C, Total - C)};
}

// --- research query ------------------------------------------------------------------------

QString Verknuepfung(const TRechercheGitter &Gitter)
{
    QStringList Lines;
    bool Written = false;
    for (int Column = 1; Column <= Gitter.ColumnCount() - 2; ++Column) {
        QString Line;
        for (int Row = 1; Row <= Gitter.RowCount() - 1; ++Row) {
            const QString Value = Gitter.Cell(Column, Row).trimmed();
            // An empty cell is no term, the same as "0".
            if (Value.isEmpty() || Value == QLatin1String("0"))
                continue;
            const QString Header = Gitter.Cell(0, Row);
            const QString Term = Value == QLatin1String("1")
                                     ? Header
                                     : (Written ? QStringLiteral("nicht ") : QStringLiteral("Nicht ")) + Header;
            if (Line.isEmpty())
                Line = Lines.isEmpty() ? Term : QStringLiteral("oder ") + Term;
            else
                Line += QStringLiteral(" und ") + Term;
            Written = true;
        }
        if (!Line.isEmpty())
            Lines << Line;
    }
    return Lines.join(QLatin1Char('\n'));
}

