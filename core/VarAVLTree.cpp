#include "core/VarAVLTree.h"

#include <exception>
#include <limits>
#include <memory>
#include <utility>

static_assert(sizeof(void *) != 8 || sizeof(TVarAVLNode) <= 56,
              "a node should fit one 64-byte heap block (see the field order of TVarAVLNode)");

TVarAVLTree::~TVarAVLTree()
{
    FreeNodes(FRoot);
}

void TVarAVLTree::FreeNodes(TVarAVLNode *Node) noexcept
{
    if (!Node)
        return;
    FreeNodes(Node->FLeft);
    FreeNodes(Node->FRight);
    delete Node;
}

void TVarAVLTree::DoDeletion(void *Data)
{
    if (OnDeletion)
        OnDeletion(this, Data);
}

// ---------------------------------------------------------------- insertion

void TVarAVLTree::Add(const TVarKey &Key, void *Data)
{
    InsertInto(FRoot, Key, Data);
}

// Returns whether the subtree rooted at Node grew by one level. Keys are only
// compared on the way down, so a comparison that throws leaves the tree as it was.
bool TVarAVLTree::InsertInto(TVarAVLNode *&Node, const TVarKey &Key, void *Data)
{
    if (!Node) {
        Node = new TVarAVLNode(Key, Data);
        return true;
    }
    const int Order = TVarKey::Compare(Key, Node->FKey);
    if (Order < 0)
        return InsertInto(Node->FLeft, Key, Data) && LeftGrew(Node);
    if (Order > 0)
        return InsertInto(Node->FRight, Key, Data) && RightGrew(Node);
    if (Node->FCount < std::numeric_limits<std::uint16_t>::max())
        ++Node->FCount;
    return false;
}

bool TVarAVLTree::LeftGrew(TVarAVLNode *&Node)
{
    switch (Node->FBalance) {
    case TWaage::wRight:
        Node->FBalance = TWaage::wCenter;
        return false;
    case TWaage::wCenter:
        Node->FBalance = TWaage::wLeft;
        return true;
    case TWaage::wLeft:
        break;
    }
    TVarAVLNode *Child = Node->FLeft;
    if (Child->FBalance == TWaage::wLeft) {
        Node->FLeft = Child->FRight;
        Child->FRight = Node;
        Node->FBalance = TWaage::wCenter;
        Node = Child;
    } else {
        TVarAVLNode *Pivot = Child->FRight;
        Child->FRight = Pivot->FLeft;
        Pivot->FLeft = Child;
        Node->FLeft = Pivot->FRight;
        Pivot->FRight = Node;
        Node->FBalance = Pivot->FBalance == TWaage::wLeft ? TWaage::wRight : TWaage::wCenter;
        Child->FBalance = Pivot->FBalance == TWaage::wRight ? TWaage::wLeft : TWaage::wCenter;
        Node = Pivot;
    }
    Node->FBalance = TWaage::wCenter;
    return false;
}

bool TVarAVLTree::RightGrew(TVarAVLNode *&Node)
{
    switch (Node->FBalance) {
    case TWaage::wLeft:
        Node->FBalance = TWaage::wCenter;
        return false;
    case TWaage::wCenter:
        Node->FBalance = TWaage::wRight;
        return true;
    case TWaage::wRight:
        break;
    }
    TVarAVLNode *Child = Node->FRight;
    if (Child->FBalance == TWaage::wRight) {
        Node->FRight = Child->FLeft;
        Child->FLeft = Node;
        Node->FBalance = TWaage::wCenter;
        Node = Child;
    } else {
        TVarAVLNode *Pivot = Child->FLeft;
        Child->FLeft = Pivot->FRight;
        Pivot->FRight = Child;
        Node->FRight = Pivot->FLeft;
        Pivot->FLeft = Node;
        Node->FBalance = Pivot->FBalance == TWaage::wRight ? TWaage::wLeft : TWaage::wCenter;
        Child->FBalance = Pivot->FBalance == TWaage::wLeft ? TWaage::wRight : TWaage::wCenter;
        Node = Pivot;
    }
    Node->FBalance = TWaage::wCenter;
    return false;
}

// ----------------------------------------------------------------- deletion

void TVarAVLTree::Delete(const TVarKey &Key)
{
    TVarAVLNode *Removed = nullptr;
    RemoveFrom(FRoot, Key, Removed);
    if (!Removed)
        return;
    // The node is already unlinked: the hook sees a consistent tree, and the
    // node goes even when the hook throws.
    const std::unique_ptr<TVarAVLNode> Freed(Removed);
    DoDeletion(Freed->FData);
}

// Returns whether the subtree rooted at Node lost one level; Removed receives
// the unlinked node, which always carries the datum added with Key.
bool TVarAVLTree::RemoveFrom(TVarAVLNode *&Node, const TVarKey &Key, TVarAVLNode *&Removed)
{
    if (!Node)
        return false;
    const int Order = TVarKey::Compare(Key, Node->FKey);
    if (Order < 0)
        return RemoveFrom(Node->FLeft, Key, Removed) && LeftShrank(Node);
    if (Order > 0)
        return RemoveFrom(Node->FRight, Key, Removed) && RightShrank(Node);

    TVarAVLNode *Found = Node;
    if (!Found->FRight) {
        Node = Found->FLeft;
        Removed = Found;
        return true;
    }
    if (!Found->FLeft) {
        Node = Found->FRight;
        Removed = Found;
        return true;
    }
    return RemovePredecessor(Found->FLeft, Found, Removed) && LeftShrank(Node);
}

// Moves the rightmost node of the subtree into Target's place: the
// predecessor's key, data and count go into Target, Target's old data and key
// go into the predecessor, which is unlinked and handed back as Removed.
bool TVarAVLTree::RemovePredecessor(TVarAVLNode *&Node, TVarAVLNode *Target, TVarAVLNode *&Removed)
{
    if (Node->FRight)
        return RemovePredecessor(Node->FRight, Target, Removed) && RightShrank(Node);
    swap(Target->FKey, Node->FKey);
    std::swap(Target->FData, Node->FData);
    std::swap(Target->FCount, Node->FCount);
    Removed = Node;
    Node = Node->FLeft;
    return true;
}

// The left subtree of Node lost a level; returns whether Node's subtree did too.
bool TVarAVLTree::LeftShrank(TVarAVLNode *&Node)
{
    switch (Node->FBalance) {
    case TWaage::wLeft:
        Node->FBalance = TWaage::wCenter;
        return true;
    case TWaage::wCenter:
        Node->FBalance = TWaage::wRight;
        return false;
    case TWaage::wRight:
        break;
    }
    TVarAVLNode *Child = Node->FRight;
    if (Child->FBalance != TWaage::wLeft) {
        const bool ChildWasCentered = Child->FBalance == TWaage::wCenter;
        Node->FRight = Child->FLeft;
        Child->FLeft = Node;
        Node->FBalance = ChildWasCentered ? TWaage::wRight : TWaage::wCenter;
        Child->FBalance = ChildWasCentered ? TWaage::wLeft : TWaage::wCenter;
        Node = Child;
        return !ChildWasCentered;
    }
    TVarAVLNode *Pivot = Child->FLeft;
    Child->FLeft = Pivot->FRight;
    Pivot->FRight = Child;
    Node->FRight = Pivot->FLeft;
    Pivot->FLeft = Node;
    Node->FBalance = Pivot->FBalance == TWaage::wRight ? TWaage::wLeft : TWaage::wCenter;
    Child->FBalance = Pivot->FBalance == TWaage::wLeft ? TWaage::wRight : TWaage::wCenter;
    Pivot->FBalance = TWaage::wCenter;
    Node = Pivot;
    return true;
}

// The right subtree of Node lost a level; returns whether Node's subtree did too.
bool TVarAVLTree::RightShrank(TVarAVLNode *&Node)
{
    switch (Node->FBalance) {
    case TWaage::wRight:
        Node->FBalance = TWaage::wCenter;
        return true;
    case TWaage::wCenter:
        Node->FBalance = TWaage::wLeft;
        return false;
    case TWaage::wLeft:
        break;
    }
    TVarAVLNode *Child = Node->FLeft;
    if (Child->FBalance != TWaage::wRight) {
        const bool ChildWasCentered = Child->FBalance == TWaage::wCenter;
        Node->FLeft = Child->FRight;
        Child->FRight = Node;
        Node->FBalance = ChildWasCentered ? TWaage::wLeft : TWaage::wCenter;
        Child->FBalance = ChildWasCentered ? TWaage::wRight : TWaage::wCenter;
        Node = Child;
        return !ChildWasCentered;
    }
    TVarAVLNode *Pivot = Child->FRight;
    Child->FRight = Pivot->FLeft;
    Pivot->FLeft = Child;
    Node->FLeft = Pivot->FRight;
    Pivot->FRight = Node;
    Node->FBalance = Pivot->FBalance == TWaage::wLeft ? TWaage::wRight : TWaage::wCenter;
    Child->FBalance = Pivot->FBalance == TWaage::wRight ? TWaage::wLeft : TWaage::wCenter;
    Pivot->FBalance = TWaage::wCenter;
    Node = Pivot;
    return true;
}

// -------------------------------------------------------------------- clear

void TVarAVLTree::Clear()
{
    // Detached first, so a deletion handler that looks into the tree finds it
    // empty instead of half freed.
    TVarAVLNode *const Nodes = std::exchange(FRoot, nullptr);
    // A throwing handler must neither stop the others from freeing their data
    // nor leak the remaining nodes; its first exception is passed on afterwards.
    std::exception_ptr FirstFailure;
    auto ReportAndFree = [this, &FirstFailure](TVarAVLNode *Node) {
        const std::unique_ptr<TVarAVLNode> Freed(Node);
        try {
            DoDeletion(Freed->FData);
        } catch (...) {
            if (!FirstFailure)
                FirstFailure = std::current_exception();
        }
    };
    VisitPostOrder(Nodes, ReportAndFree);
    if (FirstFailure)
        std::rethrow_exception(FirstFailure);
}
