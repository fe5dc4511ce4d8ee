/*
 * Test support for the catalog tests. TTestRow describes a made-up catalog row, and TTestCatalog
 * turns a list of such rows into two in-memory datasets wired to a TCatalog and a tree view.
 * AllNodes, NodeID and Shape read a loaded tree back, either as a list or as a compact text that
 * tests compare.
 */
#pragma once

#include "core/MemoryDataSet.h"
#include "framework/KeloComCtrls.h"
#include "knowledge/Catalog.h"

#include <QTreeWidgetItemIterator>
#include <QVariant>

#include <memory>
#include <vector>

// One row of a catalog made up for a test: structure and text together.
struct TTestRow
{
    int ID;
    QVariant ParentID;  // Null for a top-level row
    bool IsItem;
    int Bedeutung;
    QString Text;
    // A row with 1 shows the next image after the item image, as the western row 6 of the sample
    // does.
    int Image = 0;
    QString IDList;
    int Reihenfolge = 0;
};

// A catalog over two in-memory queries with the column layout of the real
// ones, loading into a symptom-like tree (IndexBase 14).
class TTestCatalog
{
public:
    static constexpr int IndexBase = 14;

    explicit TTestCatalog(const std::vector<TTestRow> &Rows)
    {
        // The value lists appended below follow this field order exactly, so a new column needs a
        // value at the same position.
        Structure.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
        Structure.AddFieldDef(QStringLiteral("ParentID"), TFieldType::ftInteger);
        Structure.AddFieldDef(QStringLiteral("Information"), TFieldType::ftString, 10);
        Structure.AddFieldDef(QStringLiteral("Item"), TFieldType::ftBoolean);
        Structure.AddFieldDef(QStringLiteral("Bedeutung"), TFieldType::ftInteger);
        Structure.AddFieldDef(QStringLiteral("IDList"), TFieldType::ftMemo);
        Structure.AddFieldDef(QStringLiteral("ImageIndex"), TFieldType::ftInteger);
        Structure.AddFieldDef(QStringLiteral("Reihenfolge"), TFieldType::ftInteger);
        Texts.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
        Texts.AddFieldDef(QStringLiteral("Text"), TFieldType::ftString, 100);
        for (const TTestRow &Row : Rows) {
            // Information stays empty, and an empty IDList is stored as null, as in a row without
            // a term list.
            Structure.AppendRecord({Row.ID, Row.ParentID, QString(), Row.IsItem, Row.Bedeutung,
                                    Row.IDList.isEmpty() ? QVariant() : QVariant(Row.IDList), Row.Image,
                                    Row.Reihenfolge});
            Texts.AppendRecord({Row.ID, Row.Text});
        }
        View.SetIndexBase(IndexBase);
        Catalog.SetDataSet(&Structure);
        Catalog.SetDetails(&Texts);
        Catalog.SetTreeView(&View);
    }

    void Load()
    {
        Catalog.LoadTree();
        // Blocks until the reader has finished, so tests see the whole tree.
        Catalog.WaitFor();
    }

    TMemoryDataSet Structure;
    TMemoryDataSet Texts;
    TAVLTreeView View;
    // Declared last, so it is destroyed before the datasets and the view it points to.
    TCatalog Catalog;
};

// Every node of a tree, depth-first.
inline std::vector<QTreeWidgetItem *> AllNodes(QTreeWidget &View)
{
    std::vector<QTreeWidgetItem *> Nodes;
    for (QTreeWidgetItemIterator It(&View); *It; ++It)
        Nodes.push_back(*It);
    return Nodes;
}

inline int NodeID(const QTreeWidgetItem *Node)
{
    const TCatalogNodeData *Record = CatalogNodeData(Node);
    // A node without catalog data gives -1.
    return Record ? Record->ID : -1;
}

// A tree as text: "ID(child child)" for each top-level node in view order.
inline QString Shape(const QTreeWidgetItem *Node)
{
    // A node with children gets them in parentheses, e.g. 1 holding 2 and 6 prints as "1(2 6)".
    QString Text = QString::number(NodeID(Node));
    if (Node->childCount() > 0) {
        QStringList Children;
        for (int I = 0; I < Node->childCount(); ++I)
            Children << Shape(Node->child(I));
        Text += QLatin1Char('(') + Children.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return Text;
}

inline QString Shape(const QTreeWidget &View)
{
    QStringList Parts;
    for (int I = 0; I < View.topLevelItemCount(); ++I)
        Parts << Shape(View.topLevelItem(I));
    return Parts.join(QLatin1Char(' '));
}
