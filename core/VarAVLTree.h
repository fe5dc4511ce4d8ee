#pragma once

#include "core/VarKey.h"

#include <cstdint>
#include <functional>

// Balance of a node: which subtree is one level higher, if any.
enum class TWaage : std::uint8_t {
    wLeft,
    wCenter,
    wRight
};

// One entry of a TVarAVLTree. The tree alone links and balances nodes; users
// read the key, the count and the data and may replace the data.
class TVarAVLNode
{
public:
    TVarAVLNode(const TVarAVLNode &) = delete;
    TVarAVLNode &operator=(const TVarAVLNode &) = delete;

    const TVarKey &Key() const noexcept { return FKey; }
    void *Data() const noexcept { return FData; }
    void SetData(void *Data) noexcept { FData = Data; }
    TVarAVLNode *Left() const noexcept { return FLeft; }
    TVarAVLNode *Right() const noexcept { return FRight; }
    TWaage Balance() const noexcept { return FBalance; }
    // How often the key was added; stays at its maximum instead of wrapping.
    std::uint16_t Count() const noexcept { return FCount; }

private:
    friend class TVarAVLTree;

    TVarAVLNode(const TVarKey &Key, void *Data) : FKey(Key), FData(Data) {}

    // Balance and count live in the key's tail padding: at 56 bytes a node is
    // one 64-byte heap block and one cache line, which makes inserting and
    // deleting markedly faster than a 64-byte node in an 80-byte block.
    [[no_unique_address]] TVarKey FKey;
    TWaage FBalance = TWaage::wCenter;
    std::uint16_t FCount = 1;
    void *FData;
    TVarAVLNode *FLeft = nullptr;
    TVarAVLNode *FRight = nullptr;
};

// A height-balanced search tree from TVarKey to an untyped data pointer.
//
// The tree owns its nodes, never the data: whenever a node is removed (Delete,
// Clear) its datum is reported once through the virtual DoDeletion, which by
// default calls OnDeletion. Subclasses fix the data type and what happens to a
// datum on removal. Destroying a tree frees its nodes without reporting any
// datum; owners of data call Clear first. Like the views it indexes, a tree
// belongs to one thread.
class TVarAVLTree
{
public:
    using TDeletionEvent = std::function<void(TVarAVLTree *Sender, void *Data)>;

    TVarAVLTree() = default;
    TVarAVLTree(const TVarAVLTree &) = delete;
    TVarAVLTree &operator=(const TVarAVLTree &) = delete;
    virtual ~TVarAVLTree();

    // Inserts the pair. A key already present keeps its first data; only its
    // count goes up.
    virtual void Add(const TVarKey &Key, void *Data);
    // Removes the node of Key, if any, and reports the datum added with Key.
    void Delete(const TVarKey &Key);
    // Removes every node, reporting each datum once (post-order). The tree is
    // already empty while the data are reported.
    void Clear();

    TVarAVLNode *GetAVLNode(const TVarKey &Key) const
    {
        TVarAVLNode *Node = FRoot;
        while (Node) {
            const int Order = TVarKey::Compare(Key, Node->FKey);
            if (Order == 0)
                break;
            Node = Order < 0 ? Node->FLeft : Node->FRight;
        }
        return Node;
    }

    TVarAVLNode *Root() const noexcept { return FRoot; }
    bool IsEmpty() const noexcept { return FRoot == nullptr; }

    // Calls Proc(TVarAVLNode *) for every node in post-order: left subtree,
    // right subtree, node. Proc must not change the tree.
    template <typename TProc>
    void ForEach(TProc &&Proc) const
    {
        VisitPostOrder(FRoot, Proc);
    }

    // Called with the datum of every removed node; may be left empty.
    TDeletionEvent OnDeletion;

protected:
    // The deletion hook: base behaviour reports the datum to OnDeletion.
    virtual void DoDeletion(void *Data);

private:
    template <typename TProc>
    static void VisitPostOrder(TVarAVLNode *Node, TProc &Proc)
    {
        if (!Node)
            return;
        VisitPostOrder(Node->FLeft, Proc);
        VisitPostOrder(Node->FRight, Proc);
        Proc(Node);
    }

    static bool InsertInto(TVarAVLNode *&Node, const TVarKey &Key, void *Data);
    static bool RemoveFrom(TVarAVLNode *&Node, const TVarKey &Key, TVarAVLNode *&Removed);
    static bool RemovePredecessor(TVarAVLNode *&Node, TVarAVLNode *Target, TVarAVLNode *&Removed);
    static bool LeftGrew(TVarAVLNode *&Node);
    static bool RightGrew(TVarAVLNode *&Node);
    static bool LeftShrank(TVarAVLNode *&Node);
    static bool RightShrank(TVarAVLNode *&Node);
    static void FreeNodes(TVarAVLNode *Node) noexcept;

    TVarAVLNode *FRoot = nullptr;
};
