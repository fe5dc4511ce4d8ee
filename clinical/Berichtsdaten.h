#pragma once

#include "billing/rules/Rechnungssummen.h"
#include "core/RechercheDaten.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

// The data the printed documents are fed, worked out without any report or
// window: catalog lists split into two columns, the research query in words,
// and the invoice sums in whole cents.

// --- catalog lists -------------------------------------------------------------------------

struct TBerichtKnoten
{
    int ID = 0;
    int ParentID = 0;     // 0: top level
    QString Text;
    int ImageIndex = -1;  // as a catalog tree shows the node (base image + 1 + image column for an item)
    int Bedeutung = -1;   // relevance; overlay 2 × Bedeutung − 1 when that is not negative
    int Gruppenbild = 14; // the tree's base image: what an ancestor printed as a path node shows
};

// A catalog tree as the printed lists need it: nodes by id, their parents and
// levels, children in the order they were added (the catalog's own order).
class TBerichtKatalog
{
public:
    // A node whose parent is unknown, itself or added later sits at the top
    // level, so a damaged parent chain can never loop.
    void Add(const TBerichtKnoten &Node);
    const TBerichtKnoten *Node(int ID) const;
    bool Contains(int ID) const { return FIndex.contains(ID); }
    int Level(int ID) const;         // 0 for top-level nodes
    int Parent(int ID) const;        // 0 when none
    // Position of the node in depth-first tree order.
    int TreeOrder(int ID) const;
    int Count() const { return int(FNodes.size()); }

private:
    void BuildOrder() const;

    std::vector<TBerichtKnoten> FNodes;
    QHash<int, int> FIndex;       // id -> index into FNodes
    std::vector<int> FLevels;     // by index
    mutable std::vector<int> FTreeOrder;  // by index
    mutable bool FTreeOrderBuilt = false;
};

// One entry of a printed list: a catalog node and, for treatment points, its
// status (−1: none or an ancestor shown for context).
struct TBerichtEintrag
{
    int ID = 0;
    int Level = 0;
    bool Gewaehlt = false;  // chosen symptom / treated point, not an ancestor
    int Status = -1;
};

// The chosen symptoms with their catalog ancestors, in catalog tree order.
// IDs the catalog does not know are left out.
std::vector<TBerichtEintrag> SymptomListe(const TBerichtKatalog &Katalog, const std::vector<int> &IDs);

// The treated points in query order: a point keeps the place it got first;
// a new point follows its parent (added first, recursively, without status)
// or is appended when it has none. Points missing from the catalog are
// skipped. Status: the stored value, −1 when empty.
struct TBehandlungspunkt
{
    int PunktID = 0;
    QVariant Status;
};
std::vector<TBerichtEintrag> PunktListe(const TBerichtKatalog &Katalog, const std::vector<TBehandlungspunkt> &Punkte);

// Splits a list into two columns: column 1 holds the entries before Split,
// column 2 the rest, so row r shows entry r (when r < Split) and entry
// r + Split. Column 2 always starts with the complete ancestor chain of its
// first entry: missing ancestors are inserted into the list.
struct TZweispaltig
{
    int Split = 0;
    int Rows = 0;
};
TZweispaltig ZweispaltigTeilen(std::vector<TBerichtEintrag> &Liste, const TBerichtKatalog &Katalog);

// --- research query ------------------------------------------------------------------------

// The research query in words, one line per grid column with terms.
QString Verknuepfung(const TRechercheGitter &Gitter);

// --- invoice sums --------------------------------------------------------------------------

// The positions, their groups and the money rule are the data layer's
// (billing/rules/Rechnungssummen.h): the invoice window stores its sums by the same rule.

