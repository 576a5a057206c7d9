// The collision tree: an R-tree over instance bounding boxes (the broad phase
// of the collision pass and the collision queries), and the two intrusive
// instance lists beside it, the moved list and the collision-event list.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Object/Object_Instance.h"

// A circular list threaded through one of CInstance's SInstanceLinks; the
// head's own link is the sentinel and offset says where the link lies.
struct SInstanceLinkList {
    SInstanceLink head;
    size_t offset;

    bool Empty() const { return head.next == &head; }
    CInstance* Front() const { return At(head.next); }
    // The instance of a link of this list; null for the sentinel.
    CInstance* At(SInstanceLink* link) const {
        if (link == &head) return nullptr;
        return reinterpret_cast<CInstance*>(reinterpret_cast<char*>(link) - offset);
    }
    SInstanceLink& LinkOf(CInstance* instance) const {
        return *reinterpret_cast<SInstanceLink*>(reinterpret_cast<char*>(instance) + offset);
    }
    // Moves the instance to the front (out of whatever list held that link).
    void LinkFront(CInstance* instance);
    // Unlinking a link that is in no list does nothing.
    static void Unlink(SInstanceLink& link);
    void UnlinkAll();
};

// Box of a branch: inclusive, min <= max once normalised.
struct STreeBox {
    int32_t minX, minY, maxX, maxY;
};

// Answers 0 to stop the search.
using CollisionTreeCallback = int (*)(CInstance* instance, void* context);

struct SCollisionTreeBranch {
    STreeBox box;
    SCollisionTreeNode* child;  // internal nodes
    CInstance* instance;        // leaves
};
struct SCollisionTreeNode {
    int32_t count;
    int32_t level;  // 0 = leaf
    SCollisionTreeBranch branches[6];
    SCollisionTreeNode* parent;  // null for the root
};

class CCollisionTree {
public:
    static constexpr int kMaxBranches = 6;
    static constexpr int kMinFill = 2;
    static constexpr int kNodesPerBlock = 1024;

    using SNode = SCollisionTreeNode;
    using SBranch = SCollisionTreeBranch;
    static_assert(sizeof(SNode::branches) / sizeof(SBranch) == kMaxBranches);
    // Segment from (x, y) to (x + dx, y + dy) with dx >= 0.
    struct SSegment {
        float x, y, dx, dy;
    };

    // A tree that keeps leaf links tells each instance it holds which leaf has
    // its entry (CInstance::collisionTreeLeaf), for RemoveFromLeaf; other
    // trees never write to the instances.
    explicit CCollisionTree(bool leafLinks = false);
    ~CCollisionTree();
    CCollisionTree(const CCollisionTree&) = delete;
    CCollisionTree& operator=(const CCollisionTree&) = delete;

    SNode* Root() const { return m_root; }
    // True when the root was split and replaced.
    bool Insert(const SBranch& branch, int32_t level);
    // 0 removed, 1 not found. Only the instance is compared in the leaves; the
    // box steers the descent: into the branches it overlaps, or with exact
    // set (the box the entry was entered with) only those that hold it whole.
    int Remove(const STreeBox& box, const CInstance* instance, bool exact = false);
    // The same removal for an entry whose leaf is known, without a search:
    // the tree is left exactly as Remove leaves it. 0 removed, 1 when the
    // node is no leaf of this tree holding the instance (nothing changes).
    int RemoveFromLeaf(SNode* leaf, const CInstance* instance);
    // Branches overlapping the box, touching included. 0 when a callback
    // stopped the search, else 1; count gains one per match.
    int Search(const SNode* node, const STreeBox& box, int32_t& count, CollisionTreeCallback callback, void* context) const;
    int SearchSegment(const SNode* node, const SSegment& segment, int32_t& count, CollisionTreeCallback callback, void* context) const;
    // Smallest box over the node's branches.
    static STreeBox Cover(const SNode* node);
    int32_t Height() const { return m_root->level + 1; }
    int32_t NodesInUse() const { return m_inUse; }

private:
    SNode* NewNode(int32_t level);
    void FreeNode(SNode* node);
    // Splits a full node to take one more branch: the new node comes back in
    // split, the covers of the node and of the new one in covers.
    void SplitNode(SNode* node, const SBranch& branch, SNode** split, STreeBox* covers);
    bool RemoveRec(SNode* node, const STreeBox& box, const CInstance* instance, SNode** detached, int32_t& detachedCount, bool exact);
    // The branch's new node learns where it lies: its child node's parent, or
    // with leaf links its instance's leaf.
    void Adopt(SNode* node, const SBranch& branch) {
        if (node->level > 0) branch.child->parent = node;
        else if (m_leafLinks && branch.instance) branch.instance->collisionTreeLeaf = node;
    }
    // What a removal does once the entry is out: the detached nodes' branches
    // go back in and a root left with one branch gives way to its child.
    void Reinsert(SNode** detached, int32_t detachedCount);

    SNode* m_root;
    SNode** m_blocks = nullptr;
    int32_t m_blockCount = 0;
    int32_t m_blockCapacity = 0;
    int32_t m_usedInLast = kNodesPerBlock;
    int32_t m_inUse = 0;
    SNode* m_free = nullptr;  // returned nodes, threaded through branches[0].child
    bool m_leafLinks;
    // Every box entered so far lies near enough to zero for the branch choice
    // to measure in floats.
    bool m_exactInFloats = true;
};

// The current tree, null before the first need (and with the switch off).
CCollisionTree* CollisionTree_Get();
bool CollisionTree_Exists();
// The moved list and the collision-event list.
SInstanceLinkList& CollisionTree_MovedList();
SInstanceLinkList& CollisionTree_EventList();
// True when the current tree holds an entry for the instance.
bool CollisionTree_Holds(const CInstance* instance);
// The instance's box with min <= max per axis.
STreeBox CollisionTree_Normalise(const SBoundingBox& box);
// Enters an instance not yet in the tree under its current box (the queries
// that widen the index use it); the tree is made when there is none.
void CollisionTree_Insert(CInstance* instance);
