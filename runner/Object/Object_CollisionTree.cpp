// The collision tree and its instance lists. Nodes come from 1024-node blocks
// recycled through a free list; a freed tree hands its blocks to the next
// one. An instance's entry is touched only when its normalised box changed.
#include "Object/Object_CollisionTree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Main.h"
#include "Object/Object_Physics.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemoryPages.h"
#include "Run/Run_Room.h"
#include "Sprite/Sprite_Main.h"

// ---- intrusive lists ----------------------------------------------------------------------

void SInstanceLinkList::Unlink(SInstanceLink& link) {
    if (!link.list) return;
    link.previous->next = link.next;
    link.next->previous = link.previous;
    link = SInstanceLink{nullptr, nullptr, nullptr};
}

void SInstanceLinkList::LinkFront(CInstance* instance) {
    SInstanceLink& link = LinkOf(instance);
    Unlink(link);
    link.list = this;
    link.previous = &head;
    link.next = head.next;
    head.next->previous = &link;
    head.next = &link;
}

void SInstanceLinkList::UnlinkAll() {
    while (head.next != &head) Unlink(*head.next);
}

namespace {

// CInstance is not standard-layout (it has a vtable), but its links sit at fixed
// offsets as in any single-inheritance class without virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
SInstanceLinkList s_moved{{&s_moved.head, &s_moved.head, nullptr}, offsetof(CInstance, movedLink)};
SInstanceLinkList s_events{{&s_events.head, &s_events.head, nullptr}, offsetof(CInstance, collisionEventLink)};
#pragma GCC diagnostic pop

CCollisionTree* s_tree = nullptr;
// Stamp of the current tree; instances hold the stamp of the tree that has
// their entry. Never 0, which means "in no tree".
uint32_t s_treeStamp = 0;
uint32_t s_lastStamp = 0;

// ---- box arithmetic ---------------------------------------------------------------------

inline float Area(const STreeBox& b) {
    return static_cast<float>(b.maxX - b.minX) * static_cast<float>(b.maxY - b.minY);
}

inline STreeBox Union(const STreeBox& a, const STreeBox& b) {
    return STreeBox{std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

// The box tests compare four pairs of edges in one vector step where the
// processor has one: a search tests every branch of every node it enters, and
// four separate comparisons are four branches the processor guesses at.
#if defined(__SSE2__)
inline __m128i LoadBox(const STreeBox& b) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b)); }

// Each lane of a must be at most the same lane of b.
inline bool AllAtMost(__m128i a, __m128i b) { return _mm_movemask_epi8(_mm_cmpgt_epi32(a, b)) == 0; }

inline bool Overlaps(const STreeBox& q, const STreeBox& b) {
    const __m128i vq = LoadBox(q), vb = LoadBox(b);
    // (b.minX, b.minY, q.minX, q.minY) against (q.maxX, q.maxY, b.maxX, b.maxY).
    return AllAtMost(_mm_unpacklo_epi64(vb, vq), _mm_unpackhi_epi64(vq, vb));
}

// Whether the outer box holds the inner one whole.
inline bool Contains(const STreeBox& outer, const STreeBox& inner) {
    const __m128d vo = _mm_castsi128_pd(LoadBox(outer)), vi = _mm_castsi128_pd(LoadBox(inner));
    // (outer.minX, outer.minY, inner.maxX, inner.maxY) against
    // (inner.minX, inner.minY, outer.maxX, outer.maxY).
    return AllAtMost(_mm_castpd_si128(_mm_move_sd(vi, vo)), _mm_castpd_si128(_mm_move_sd(vo, vi)));
}
#else
inline bool Overlaps(const STreeBox& q, const STreeBox& b) {
    return q.minX <= b.maxX && b.minX <= q.maxX && q.minY <= b.maxY && b.minY <= q.maxY;
}

// Whether the outer box holds the inner one whole.
inline bool Contains(const STreeBox& outer, const STreeBox& inner) {
    return outer.minX <= inner.minX && outer.minY <= inner.minY && inner.maxX <= outer.maxX && inner.maxY <= outer.maxY;
}
#endif

inline bool SameBox(const STreeBox& a, const STreeBox& b) {
    return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}

void NewTree() {
    delete s_tree;
    s_tree = new CCollisionTree(true);
    s_treeStamp = ++s_lastStamp;
    if (s_treeStamp == 0) s_treeStamp = ++s_lastStamp;
}

// Eligibility for an entry, the instance's liveness aside.
bool Eligible(const CInstance* instance) {
    const CObject* object = instance->pObject;
    if (!object || !(object->flags & OBJECT_COLLISIONS)) return false;
    return (object->flags & (OBJECT_COLLISION_EVENT | OBJECT_IN_COLLISION_INDEX)) || (instance->flags & INSTANCE_SOLID) ||
           CollisionTree_AllInstances;
}

// Takes the instance's entry out of the current tree, wherever it lies.
void RemoveEntry(CInstance* instance, const STreeBox& box) {
    // The tree keeps every instance it holds told of its leaf, so the entry
    // is taken from there without a search. Were that link ever wrong, the
    // entry is looked for under the box it was entered with (every branch
    // above it holds that box whole, so only those are descended), and then
    // everywhere. An entry is in one leaf and reached by one path, so how it
    // is found changes nothing but the cost.
    if (s_tree->RemoveFromLeaf(instance->collisionTreeLeaf, instance) != 0 && s_tree->Remove(box, instance, true) != 0)
        s_tree->Remove(CCollisionTree::Cover(s_tree->Root()), instance);
    instance->collisionTreeStamp = 0;
    instance->flags &= ~INSTANCE_IN_TREE;
}

}  // namespace

// ---- the tree ---------------------------------------------------------------------------

namespace {

// Node blocks outlive their tree and go to the next one. A tree is made anew
// whenever many instances went in one sweep; blocks freed with it and asked
// for again would be fresh memory each time, whose pages cost a fault each
// at their first touch as the new tree fills. Blocks come from page-backed
// regions and are kept as many as the most trees held at once.
// Never destroyed: a tree may be freed by a static destructor at exit.
std::vector<CCollisionTree::SNode*>& SpareBlocks() {
    static auto* spare = new std::vector<CCollisionTree::SNode*>;
    return *spare;
}

CCollisionTree::SNode* TakeBlock(size_t bytes) {
    std::vector<CCollisionTree::SNode*>& spare = SpareBlocks();
    if (!spare.empty()) {
        CCollisionTree::SNode* block = spare.back();
        spare.pop_back();
        return block;
    }
    if (void* region = MemoryPages::AllocBacked(bytes)) return static_cast<CCollisionTree::SNode*>(region);
    return static_cast<CCollisionTree::SNode*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
}

}  // namespace

CCollisionTree::CCollisionTree(bool leafLinks) : m_leafLinks(leafLinks) { m_root = NewNode(0); }

CCollisionTree::~CCollisionTree() {
    std::vector<SNode*>& spare = SpareBlocks();
    for (int32_t i = 0; i < m_blockCount; ++i) spare.push_back(m_blocks[i]);
    VN_Free(m_blocks);
}

CCollisionTree::SNode* CCollisionTree::NewNode(int32_t level) {
    SNode* node;
    if (m_free) {
        node = m_free;
        m_free = node->branches[0].child;
    } else {
        if (m_usedInLast == kNodesPerBlock) {
            if (m_blockCount == m_blockCapacity) {
                m_blockCapacity = m_blockCapacity ? m_blockCapacity * 2 : 8;
                MemoryManager::SetLength(&m_blocks, sizeof(SNode*) * static_cast<size_t>(m_blockCapacity), __FILE__, __LINE__);
            }
            m_blocks[m_blockCount++] = TakeBlock(sizeof(SNode) * kNodesPerBlock);
            m_usedInLast = 0;
        }
        node = &m_blocks[m_blockCount - 1][m_usedInLast++];
    }
    node->count = 0;
    node->level = level;
    node->parent = nullptr;
    ++m_inUse;
    return node;
}

void CCollisionTree::FreeNode(SNode* node) {
    node->count = 0;
    node->branches[0].child = m_free;
    m_free = node;
    --m_inUse;
}

STreeBox CCollisionTree::Cover(const SNode* node) {
    if (node->count == 0) return STreeBox{0, 0, 0, 0};
#if defined(__SSE2__)
    // All four edges in one vector step a branch: the mins keep the smaller
    // value, the maxes the larger.
    const __m128i maxLanes = _mm_setr_epi32(0, 0, -1, -1);
    __m128i cover = LoadBox(node->branches[0].box);
    for (int32_t i = 1; i < node->count; ++i) {
        const __m128i box = LoadBox(node->branches[i].box);
        const __m128i takeBox = _mm_xor_si128(_mm_cmpgt_epi32(cover, box), maxLanes);
        cover = _mm_or_si128(_mm_and_si128(takeBox, box), _mm_andnot_si128(takeBox, cover));
    }
    STreeBox result;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&result), cover);
    return result;
#else
    STreeBox cover = node->branches[0].box;
    for (int32_t i = 1; i < node->count; ++i) cover = Union(cover, node->branches[i].box);
    return cover;
#endif
}

namespace {

// Edges within this distance of zero make sides (and sides of unions) of at
// most 2^24, integers a float holds exactly: sums over such boxes may take
// their edges as floats and give the very floats that integer sides give.
constexpr int32_t kExactInFloats = 1 << 23;

inline bool ExactInFloats(const STreeBox& b) {
    return b.minX >= -kExactInFloats && b.minY >= -kExactInFloats && b.maxX >= -kExactInFloats && b.maxY >= -kExactInFloats &&
           b.minX <= kExactInFloats && b.minY <= kExactInFloats && b.maxX <= kExactInFloats && b.maxY <= kExactInFloats;
}

// Whether every branch of the node has the box.
inline bool AllBoxesAre(const CCollisionTree::SNode* node, const STreeBox& box) {
#if defined(__SSE2__)
    const __m128i want = LoadBox(box);
    __m128i same = _mm_cmpeq_epi32(LoadBox(node->branches[0].box), want);
    for (int i = 1; i < node->count; ++i) same = _mm_and_si128(same, _mm_cmpeq_epi32(LoadBox(node->branches[i].box), want));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    bool all = true;
    for (int i = 0; i < node->count; ++i) all &= SameBox(node->branches[i].box, box);
    return all;
#endif
}

#if defined(__SSE2__)
// The seven boxes of a split edge by edge, as floats in the lanes of two
// vectors (the eighth lane repeats the first box), with their areas: while
// every edge is exact in floats, the float sides, products and differences
// are the very ones that sides taken in integers and converted give, one box
// at a time.
struct SSplitLanes {
    static constexpr int32_t kExact = kExactInFloats;
    __m128 minX[2], minY[2], maxX[2], maxY[2], area[2];

    // False when some edge lies further out.
    bool Load(const STreeBox* boxes) {
        const __m128i high = _mm_set1_epi32(kExact), low = _mm_set1_epi32(-kExact);
        __m128i outside = _mm_setzero_si128();
        for (int h = 0; h < 2; ++h) {
            const STreeBox* b = boxes + 4 * h;
            const __m128i r0 = LoadBox(b[0]), r1 = LoadBox(b[1]), r2 = LoadBox(b[2]), r3 = LoadBox(h ? boxes[0] : b[3]);
            const __m128i low01 = _mm_unpacklo_epi32(r0, r1), low23 = _mm_unpacklo_epi32(r2, r3);
            const __m128i high01 = _mm_unpackhi_epi32(r0, r1), high23 = _mm_unpackhi_epi32(r2, r3);
            const __m128i edges[4] = {_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23), _mm_unpacklo_epi64(high01, high23),
                                      _mm_unpackhi_epi64(high01, high23)};
            for (const __m128i& e : edges) outside = _mm_or_si128(outside, _mm_or_si128(_mm_cmpgt_epi32(e, high), _mm_cmpgt_epi32(low, e)));
            minX[h] = _mm_cvtepi32_ps(edges[0]);
            minY[h] = _mm_cvtepi32_ps(edges[1]);
            maxX[h] = _mm_cvtepi32_ps(edges[2]);
            maxY[h] = _mm_cvtepi32_ps(edges[3]);
            area[h] = _mm_mul_ps(_mm_sub_ps(maxX[h], minX[h]), _mm_sub_ps(maxY[h], minY[h]));
        }
        return _mm_movemask_epi8(outside) == 0;
    }

    // The area of the union of the box (within the same bounds) with each
    // lane's box.
    void UnionAreas(const STreeBox& box, __m128* out) const {
        const __m128 bMinX = _mm_set1_ps(static_cast<float>(box.minX)), bMinY = _mm_set1_ps(static_cast<float>(box.minY));
        const __m128 bMaxX = _mm_set1_ps(static_cast<float>(box.maxX)), bMaxY = _mm_set1_ps(static_cast<float>(box.maxY));
        for (int h = 0; h < 2; ++h)
            out[h] = _mm_mul_ps(_mm_sub_ps(_mm_max_ps(maxX[h], bMaxX), _mm_min_ps(minX[h], bMinX)),
                                _mm_sub_ps(_mm_max_ps(maxY[h], bMaxY), _mm_min_ps(minY[h], bMinY)));
    }
};

// Per first seed i, a ceiling for the lanes of the second: infinity for the
// boxes after i, minus infinity for the others (no pair).
struct SSeedCeilings {
    alignas(16) float lanes[CCollisionTree::kMaxBranches][8];
    constexpr SSeedCeilings() : lanes() {
        for (int i = 0; i < CCollisionTree::kMaxBranches; ++i)
            for (int j = 0; j < 8; ++j) lanes[i][j] = j > i && j <= CCollisionTree::kMaxBranches ? __builtin_inff() : -__builtin_inff();
    }
};
constexpr SSeedCeilings kSeedCeilings;

// The greatest of all lanes of a and b, in every lane.
inline __m128 MostOf(__m128 a, __m128 b) {
    const __m128 m = _mm_max_ps(a, b);
    const __m128 half = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_max_ps(half, _mm_shuffle_ps(half, half, _MM_SHUFFLE(2, 3, 0, 1)));
}
#endif

constexpr int kSplitTotal = CCollisionTree::kMaxBranches + 1;

// The two groups of a split of boxes not all equal: group 0 or 1 for each,
// and each group's box. Out of line: equal boxes split without it.
__attribute__((noinline)) void ChooseGroups(const STreeBox* boxes, int* group, STreeBox* covers) {
    STreeBox cover = boxes[0];
    for (int i = 1; i < kSplitTotal; ++i) cover = Union(cover, boxes[i]);
    float areas[kSplitTotal];
    for (int i = 0; i < kSplitTotal; ++i) areas[i] = Area(boxes[i]);
    for (int i = 0; i < kSplitTotal; ++i) group[i] = -1;
    int seedA = 0, seedB = 1;
    float worst = -1.0f - Area(cover);
#if defined(__SSE2__)
    // Boxes near enough to zero are measured eight at a time.
    SSplitLanes lanes;
    const bool inLanes = lanes.Load(boxes);
#else
    constexpr bool inLanes = false;
#endif
    if (inLanes) {
#if defined(__SSE2__)
        // Row by row, the first pair of the row with the row's greatest
        // waste, taken when it beats the best so far: the first pair with
        // the greatest waste, as pair by pair.
        for (int i = 0; i < kSplitTotal - 1; ++i) {
            __m128 grown[2];
            lanes.UnionAreas(boxes[i], grown);
            const __m128 own = _mm_set1_ps(areas[i]);
            const __m128 waste0 = _mm_min_ps(_mm_sub_ps(_mm_sub_ps(grown[0], own), lanes.area[0]), _mm_load_ps(kSeedCeilings.lanes[i]));
            const __m128 waste1 = _mm_min_ps(_mm_sub_ps(_mm_sub_ps(grown[1], own), lanes.area[1]), _mm_load_ps(kSeedCeilings.lanes[i] + 4));
            const __m128 most = MostOf(waste0, waste1);
            const float rowWorst = _mm_cvtss_f32(most);
            if (rowWorst > worst) {
                worst = rowWorst;
                seedA = i;
                seedB = __builtin_ctz(static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(waste0, most)) |
                                                            (_mm_movemask_ps(_mm_cmpeq_ps(waste1, most)) << 4)));
            }
        }
#endif
    } else {
        for (int i = 0; i < kSplitTotal - 1; ++i)
            for (int j = i + 1; j < kSplitTotal; ++j) {
                const float waste = Area(Union(boxes[i], boxes[j])) - areas[i] - areas[j];
                if (waste > worst) {
                    worst = waste;
                    seedA = i;
                    seedB = j;
                }
            }
    }
    STreeBox* groupBox = covers;
    groupBox[0] = boxes[seedA];
    groupBox[1] = boxes[seedB];
    float groupArea[2] = {areas[seedA], areas[seedB]};
    int groupCount[2] = {1, 1};
    group[seedA] = 0;
    group[seedB] = 1;
    int assigned = 2;
    auto assign = [&](int i, int g) {
        group[i] = g;
        ++groupCount[g];
        ++assigned;
        groupBox[g] = Union(groupBox[g], boxes[i]);
        groupArea[g] = Area(groupBox[g]);
    };
    // Each entry's growth of each group, kept between rounds: a round
    // changes only the group that took an entry. Only the entries not yet
    // placed are read.
    alignas(16) float growth[2][8];
    auto measure = [&](int g) {
#if defined(__SSE2__)
        if (inLanes) {
            __m128 grown[2];
            lanes.UnionAreas(groupBox[g], grown);
            const __m128 own = _mm_set1_ps(groupArea[g]);
            _mm_store_ps(growth[g], _mm_sub_ps(grown[0], own));
            _mm_store_ps(growth[g] + 4, _mm_sub_ps(grown[1], own));
            return;
        }
#endif
        for (int i = 0; i < kSplitTotal; ++i)
            if (group[i] < 0) growth[g][i] = Area(Union(groupBox[g], boxes[i])) - groupArea[g];
    };
    measure(0);
    measure(1);
    while (assigned < kSplitTotal && groupCount[0] < kSplitTotal - CCollisionTree::kMinFill && groupCount[1] < kSplitTotal - CCollisionTree::kMinFill) {
        int best = -1, bestGroup = 0;
        float bestDiff = -1.0f;
        for (int i = 0; i < kSplitTotal; ++i) {
            if (group[i] >= 0) continue;
            const float g0 = growth[0][i];
            const float g1 = growth[1][i];
            const float d = g1 - g0;
            const int preferred = d >= 0 ? 0 : 1;
            const float diff = d >= 0 ? d : -d;
            if (best < 0 || diff > bestDiff || (diff == bestDiff && groupCount[preferred] < groupCount[bestGroup])) {
                best = i;
                bestDiff = diff;
                bestGroup = preferred;
            }
        }
        assign(best, bestGroup);
        measure(bestGroup);
    }
    if (assigned < kSplitTotal) {
        const int rest = groupCount[0] >= kSplitTotal - CCollisionTree::kMinFill ? 1 : 0;
        for (int i = 0; i < kSplitTotal; ++i)
            if (group[i] < 0) assign(i, rest);
    }
}

}  // namespace

// Quadratic split of a full node and one more branch into two groups of at
// least kMinFill. The two groups' boxes, each the exact cover of its node,
// come back in covers.
void CCollisionTree::SplitNode(SNode* node, const SBranch& extra, SNode** split, STreeBox* covers) {
    constexpr int kTotal = kMaxBranches + 1;
    SNode* other = NewNode(node->level);
    *split = other;
    // Each branch learns its node, in branch order as they are placed.
    const bool internal = node->level > 0;
    auto adopt = [this, internal](SNode* target, const SBranch& b) {
        if (internal) b.child->parent = target;
        else if (m_leafLinks && b.instance) b.instance->collisionTreeLeaf = target;
    };
    // Seven equal boxes (instances made at one spot) always split the same
    // way: every pair wastes alike, so the first two seed the groups, and
    // every growth is zero, so the first group takes the next ones in order
    // until only the minimum is left for the second: the second group is
    // branch 1 and the last kMinFill - 1.
    if (AllBoxesAre(node, extra.box)) {
        constexpr int kKept = kTotal - kMinFill;
        other->branches[0] = node->branches[1];
        for (int i = kKept + 1; i < kMaxBranches; ++i) other->branches[i - kKept] = node->branches[i];
        other->branches[kMinFill - 1] = extra;
        std::memmove(&node->branches[1], &node->branches[2], sizeof(SBranch) * (kKept - 1));
        node->count = kKept;
        other->count = kMinFill;
        adopt(node, node->branches[0]);
        adopt(other, other->branches[0]);
        for (int i = 1; i < kKept; ++i) adopt(node, node->branches[i]);
        for (int i = 1; i < kMinFill; ++i) adopt(other, other->branches[i]);
        covers[0] = extra.box;
        covers[1] = extra.box;
        return;
    }
    STreeBox boxes[8];
    for (int i = 0; i < kMaxBranches; ++i) boxes[i] = node->branches[i].box;
    boxes[kMaxBranches] = extra.box;
    int group[kTotal];
    ChooseGroups(boxes, group, covers);
    // The groups in branch order: the first stays (its branches only move
    // forward, each after it was read), the second goes to the new node.
    SNode* const targets[2] = {node, other};
    SBranch* out[2] = {node->branches, other->branches};
    for (int i = 0; i < kTotal; ++i) {
        const SBranch b = i < kMaxBranches ? node->branches[i] : extra;
        const int g = group[i];
        *out[g]++ = b;
        adopt(targets[g], b);
    }
    node->count = static_cast<int32_t>(out[0] - node->branches);
    other->count = static_cast<int32_t>(out[1] - other->branches);
}

namespace {

// The branch to take a box in: the least growth, then the least area, the
// first of equals. Both sums are made for every branch and the choice is
// taken by vector minimums: which branch wins is data the processor cannot
// guess.
#if defined(__SSE2__)
inline __m128i Min32(__m128i a, __m128i b) {
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
}
inline __m128i Max32(__m128i a, __m128i b) {
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
}

// The new box, and its edges as a pair of branches lays its own out.
struct SChoiceBox {
    __m128i box;
    __m128i low, high;  // (minX, minX, minY, minY) and (maxX, maxX, maxY, maxY)
    __m128 lowF, highF;  // the same as floats
    explicit SChoiceBox(const STreeBox& b) : box(LoadBox(b)) {
        low = _mm_unpacklo_epi32(box, box);
        high = _mm_unpackhi_epi32(box, box);
        lowF = _mm_cvtepi32_ps(low);
        highF = _mm_cvtepi32_ps(high);
    }
};

// Growths and areas of two branches at once, with the same single-precision
// conversions, products and differences as one at a time: the first two
// lanes of growth and of area. A branch that holds the box grows by exactly
// nothing, its union being its own box.
// With every edge exact in floats, the edges are taken as floats first.
template <bool kInFloats>
inline void MeasurePair(const STreeBox& first, const STreeBox& second, const SChoiceBox& q, __m128& growth, __m128& area) {
    const __m128i r0 = LoadBox(first), r1 = LoadBox(second);
    const __m128i low = _mm_unpacklo_epi32(r0, r1);   // (minX0, minX1, minY0, minY1)
    const __m128i high = _mm_unpackhi_epi32(r0, r1);  // (maxX0, maxX1, maxY0, maxY1)
    __m128 sides, grownSides;
    if constexpr (kInFloats) {
        const __m128 lowF = _mm_cvtepi32_ps(low), highF = _mm_cvtepi32_ps(high);
        sides = _mm_sub_ps(highF, lowF);
        grownSides = _mm_sub_ps(_mm_max_ps(highF, q.highF), _mm_min_ps(lowF, q.lowF));
    } else {
        sides = _mm_cvtepi32_ps(_mm_sub_epi32(high, low));
        grownSides = _mm_cvtepi32_ps(_mm_sub_epi32(Max32(high, q.high), Min32(low, q.low)));
    }
    area = _mm_mul_ps(sides, _mm_movehl_ps(sides, sides));
    growth = _mm_sub_ps(_mm_mul_ps(grownSides, _mm_movehl_ps(grownSides, grownSides)), area);
}

// The least of all lanes of a and b, in every lane.
inline __m128 LeastOf(__m128 a, __m128 b) {
    const __m128 m = _mm_min_ps(a, b);
    const __m128 half = _mm_min_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_min_ps(half, _mm_shuffle_ps(half, half, _MM_SHUFFLE(2, 3, 0, 1)));
}

// Per branch count, a floor for the lanes of branches 0-3 and 4-7: minus
// infinity for a branch, infinity for a lane that is none.
struct SLaneFloors {
    alignas(16) float lanes[CCollisionTree::kMaxBranches + 1][8];
    constexpr SLaneFloors() : lanes() {
        for (int count = 0; count <= CCollisionTree::kMaxBranches; ++count)
            for (int lane = 0; lane < 8; ++lane) lanes[count][lane] = lane >= count ? __builtin_inff() : -__builtin_inff();
    }
};
constexpr SLaneFloors kLaneFloors;

template <bool kInFloats>
int ChooseBranch(const CCollisionTree::SNode* node, const SChoiceBox& q) {
    static_assert(CCollisionTree::kMaxBranches <= 8);
    const int count = node->count;
    // Branches 0-3 and 4-7 in the lanes of growth and area. A slot past the
    // last branch is measured too (pairs read both) and then shut out.
    __m128 growth0, area0, growth1, area1, growth2, area2;
    MeasurePair<kInFloats>(node->branches[0].box, node->branches[1].box, q, growth0, area0);
    MeasurePair<kInFloats>(node->branches[2].box, node->branches[3].box, q, growth1, area1);
    __m128 growthHigh = _mm_setzero_ps(), areaHigh = _mm_setzero_ps();
    if (count > 4) {
        MeasurePair<kInFloats>(node->branches[4].box, node->branches[5].box, q, growth2, area2);
        growthHigh = growth2;
        areaHigh = area2;
    }
    __m128 growthLow = _mm_movelh_ps(growth0, growth1), areaLow = _mm_movelh_ps(area0, area1);
    // No branch grows by infinity (every sum is finite): unused lanes take
    // that and never win.
    const __m128 infinity = _mm_set1_ps(__builtin_inff());
    growthLow = _mm_max_ps(growthLow, _mm_load_ps(kLaneFloors.lanes[count]));
    growthHigh = _mm_max_ps(growthHigh, _mm_load_ps(kLaneFloors.lanes[count] + 4));
    // The least growth; among the branches with it, the least area; the
    // first of those.
    const __m128 leastGrowth = LeastOf(growthLow, growthHigh);
    const __m128 otherLow = _mm_andnot_ps(_mm_cmpeq_ps(growthLow, leastGrowth), infinity);
    const __m128 otherHigh = _mm_andnot_ps(_mm_cmpeq_ps(growthHigh, leastGrowth), infinity);
    areaLow = _mm_add_ps(areaLow, otherLow);
    areaHigh = _mm_add_ps(areaHigh, otherHigh);
    const __m128 leastArea = LeastOf(areaLow, areaHigh);
    const int best = _mm_movemask_ps(_mm_cmpeq_ps(areaLow, leastArea)) | (_mm_movemask_ps(_mm_cmpeq_ps(areaHigh, leastArea)) << 4);
    return __builtin_ctz(static_cast<unsigned>(best));
}

// A branch box widened to hold the new one: per edge, the new box's where
// it lies further out.
inline void Widen(STreeBox& box, const SChoiceBox& q) {
    const __m128i b = LoadBox(box);
    const __m128i takeNew = _mm_xor_si128(_mm_cmpgt_epi32(b, q.box), _mm_setr_epi32(0, 0, -1, -1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&box), _mm_or_si128(_mm_and_si128(takeNew, q.box), _mm_andnot_si128(takeNew, b)));
}
#else
struct SChoiceBox {
    STreeBox box;
    explicit SChoiceBox(const STreeBox& b) : box(b) {}
};

inline void Widen(STreeBox& box, const SChoiceBox& q) { box = Union(box, q.box); }

template <bool kInFloats>
int ChooseBranch(const CCollisionTree::SNode* node, const SChoiceBox& q) {
    const STreeBox& box = q.box;
    auto growthOf = [&box](const STreeBox& b, float area) {
        const float grown = Area(Union(b, box)) - area;
        // A branch that holds the box already grows by exactly nothing.
        return Contains(b, box) ? 0.0f : grown;
    };
    int chosen = 0;
    float bestArea = Area(node->branches[0].box);
    float bestGrowth = growthOf(node->branches[0].box, bestArea);
    for (int i = 1; i < node->count; ++i) {
        const STreeBox& b = node->branches[i].box;
        const float area = Area(b);
        const float growth = growthOf(b, area);
        const bool better = (growth < bestGrowth) | ((growth == bestGrowth) & (area < bestArea));
        chosen = better ? i : chosen;
        bestGrowth = better ? growth : bestGrowth;
        bestArea = better ? area : bestArea;
    }
    return chosen;
}
#endif

// The height of a tree is far below 64 (at least two branches a node).
constexpr int32_t kMaxHeight = 64;

}  // namespace

bool CCollisionTree::Insert(const SBranch& branch, int32_t level) {
    // Down to the node at the level, each node's choice recorded. The chosen
    // branch takes in the new box on the way; should its child split, it is
    // given the child's cover on the way back up instead.
    SNode* path[kMaxHeight];
    int32_t chosen[kMaxHeight];
    int32_t depth = 0;
    const SChoiceBox query(branch.box);
    // Every box in the tree is within the cover of the entries, so the tree
    // stays exact in floats as long as every box entered was.
    m_exactInFloats = m_exactInFloats && ExactInFloats(branch.box);
    SNode* node = m_root;
    while (node->level > level && depth < kMaxHeight) {
        // Within the float-exact bounds a first branch of the very box wins
        // outright: it grows by nothing, no branch that holds the box has a
        // smaller area, and the first of equals is taken. Instances made at
        // one spot meet this all the way down.
        int c;
        if (m_exactInFloats) c = SameBox(node->branches[0].box, branch.box) ? 0 : ChooseBranch<true>(node, query);
        else c = ChooseBranch<false>(node, query);
        SBranch& b = node->branches[c];
        Widen(b.box, query);
        path[depth] = node;
        chosen[depth++] = c;
        node = b.child;
    }
    if (node->level != level) return false;
    // Up again while nodes split: each parent's branch to the split node gets
    // that node's cover, and the new node joins the parent.
    if (node->count < kMaxBranches) {
        node->branches[node->count++] = branch;
        Adopt(node, branch);
        return false;
    }
    SNode* split;
    STreeBox covers[2];
    SplitNode(node, branch, &split, covers);
    while (depth > 0) {
        SNode* parent = path[--depth];
        parent->branches[chosen[depth]].box = covers[0];
        const SBranch added{covers[1], split, nullptr};
        if (parent->count < kMaxBranches) {
            parent->branches[parent->count++] = added;
            Adopt(parent, added);
            return false;
        }
        SplitNode(parent, added, &split, covers);
    }
    SNode* root = NewNode(m_root->level + 1);
    root->branches[0] = SBranch{covers[0], m_root, nullptr};
    root->branches[1] = SBranch{covers[1], split, nullptr};
    root->count = 2;
    m_root->parent = root;
    split->parent = root;
    m_root = root;
    return true;
}

// A removal detaches at most one node a level.
constexpr int32_t kMaxDetached = kMaxHeight;

bool CCollisionTree::RemoveRec(SNode* node, const STreeBox& box, const CInstance* instance, SNode** detached, int32_t& detachedCount,
                               bool exact) {
    if (node->level > 0) {
        for (int i = 0; i < node->count; ++i) {
            if (exact ? !Contains(node->branches[i].box, box) : !Overlaps(box, node->branches[i].box)) continue;
            SNode* child = node->branches[i].child;
            if (!RemoveRec(child, box, instance, detached, detachedCount, exact)) continue;
            if (child->count >= kMinFill || detachedCount >= kMaxDetached) {
                node->branches[i].box = Cover(child);
            } else {
                node->branches[i] = node->branches[--node->count];
                detached[detachedCount++] = child;
            }
            return true;
        }
        return false;
    }
    for (int i = 0; i < node->count; ++i)
        if (node->branches[i].instance == instance) {
            node->branches[i] = node->branches[--node->count];
            return true;
        }
    return false;
}

void CCollisionTree::Reinsert(SNode** detached, int32_t detachedCount) {
    while (detachedCount > 0) {
        SNode* node = detached[--detachedCount];
        for (int i = 0; i < node->count; ++i) Insert(node->branches[i], node->level);
        FreeNode(node);
    }
    if (m_root->count == 1 && m_root->level >= 1) {
        SNode* old = m_root;
        m_root = old->branches[0].child;
        m_root->parent = nullptr;
        FreeNode(old);
    }
}

int CCollisionTree::Remove(const STreeBox& box, const CInstance* instance, bool exact) {
    SNode* detached[kMaxDetached];
    int32_t detachedCount = 0;
    if (!RemoveRec(m_root, box, instance, detached, detachedCount, exact)) return 1;
    Reinsert(detached, detachedCount);
    return 0;
}

int CCollisionTree::RemoveFromLeaf(SNode* leaf, const CInstance* instance) {
    if (!leaf || leaf->level != 0) return 1;
    int at = 0;
    while (at < leaf->count && leaf->branches[at].instance != instance) ++at;
    if (at == leaf->count) return 1;
    // The way down to the leaf, found upwards: each node's branch towards it.
    // A leaf that does not hang from this tree's root (of another tree, or
    // freed) changes nothing.
    int32_t way[kMaxDetached];
    int32_t depth = 0;
    const SNode* top = leaf;
    for (const SNode *child = leaf, *node = leaf->parent; node; child = node, node = node->parent) {
        int i = 0;
        while (i < node->count && node->branches[i].child != child) ++i;
        if (i == node->count || depth == kMaxDetached) return 1;
        way[depth++] = i;
        top = node;
    }
    if (top != m_root) return 1;
    // From the leaf up, the steps RemoveRec takes on its way back from the
    // entry's leaf, in the same order; a step changes only its own node, so
    // the branches found above stay where they were.
    leaf->branches[at] = leaf->branches[--leaf->count];
    SNode* detached[kMaxDetached];
    int32_t detachedCount = 0;
    SNode* child = leaf;
    for (int32_t d = 0; d < depth; ++d) {
        SNode* node = child->parent;
        const int i = way[d];
        if (child->count >= kMinFill || detachedCount >= kMaxDetached) {
            // Every branch box is the exact cover of its child (inserts widen
            // by the new box alone, everything else recomputes), and no node
            // but the root holds fewer than kMinFill branches. A cover that
            // stays as it was leaves every node above unchanged: each would
            // only be given its own box again.
            const STreeBox cover = Cover(child);
            if (SameBox(cover, node->branches[i].box)) break;
            node->branches[i].box = cover;
        } else {
            node->branches[i] = node->branches[--node->count];
            detached[detachedCount++] = child;
        }
        child = node;
    }
    Reinsert(detached, detachedCount);
    return 0;
}

int CCollisionTree::Search(const SNode* node, const STreeBox& box, int32_t& count, CollisionTreeCallback callback, void* context) const {
    // A copy: the callback may write anywhere, so the box would otherwise be
    // read again from memory for every branch.
    const STreeBox q = box;
    const bool leaf = node->level == 0;
    for (int i = 0; i < node->count; ++i) {
        const SBranch& b = node->branches[i];
        if (!Overlaps(q, b.box)) continue;
        if (!leaf) {
            if (!Search(b.child, box, count, callback, context)) return 0;
            continue;
        }
        ++count;
        if (callback && !callback(b.instance, context)) return 0;
    }
    return 1;
}

namespace {

// The segment with what every box test needs worked out once: its end and
// its vertical extent, the same sums a test would make.
struct SSegmentTest {
    float x, y, dx, dy, endX, endY, lowY, highY;
#if defined(__SSE2__)
    __m128 start, end;  // (x, lowY, -, -) and (-, -, endX, highY) for the extent test
#endif
    explicit SSegmentTest(const CCollisionTree::SSegment& s)
        : x(s.x), y(s.y), dx(s.dx), dy(s.dy), endX(s.x + s.dx), endY(s.y + s.dy), lowY(std::min(s.y, endY)), highY(std::max(s.y, endY)) {
#if defined(__SSE2__)
        start = _mm_setr_ps(x, lowY, 0.0f, 0.0f);
        end = _mm_setr_ps(0.0f, 0.0f, endX, highY);
#endif
    }
};

// Whether the segment's extent reaches the box's pixels: x < maxX + 1,
// endX >= minX, lowY < maxY + 1 and highY >= minY (false with a NaN).
inline bool ExtentMeets(const SSegmentTest& s, const STreeBox& b) {
#if defined(__SSE2__)
    // The same single-precision conversions and sums as one at a time, in
    // one vector step: (minX, minY, x, lowY) against (endX, highY, maxX + 1, maxY + 1).
    const __m128 box = _mm_cvtepi32_ps(LoadBox(b));
    const __m128 low = _mm_movelh_ps(box, s.start);
    const __m128 high = _mm_movehl_ps(_mm_add_ps(box, _mm_set1_ps(1.0f)), s.end);
    return (_mm_movemask_ps(_mm_cmple_ps(low, high)) & 0x3) == 0x3 && (_mm_movemask_ps(_mm_cmplt_ps(low, high)) & 0xC) == 0xC;
#else
    return s.x < static_cast<float>(b.maxX) + 1 && s.endX >= static_cast<float>(b.minX) && s.lowY < static_cast<float>(b.maxY) + 1 &&
           s.highY >= static_cast<float>(b.minY);
#endif
}

bool SegmentMeets(const SSegmentTest& s, const STreeBox& b) {
    if (!ExtentMeets(s, b)) return false;
    const float minX = static_cast<float>(b.minX), maxX = static_cast<float>(b.maxX);
    const float minY = static_cast<float>(b.minY), maxY = static_cast<float>(b.maxY);
    const float endX = s.endX, endY = s.endY;
    float startX = s.x, startY = s.y, stopY = endY;
    if (startX < minX) {
        startY = s.y + (minX - s.x) * (s.dy + 1) / (s.dx + 1);
        startX = minX;
    }
    if (endX > maxX) stopY = endY + (maxX - endX) * (endY + 1 - startY) / (endX + 1 - startX);
    if (startY < minY && stopY < minY) return false;
    if (startY >= maxY + 1 && stopY >= maxY + 1) return false;
    return true;
}

int SearchSegmentFrom(const CCollisionTree::SNode* node, const SSegmentTest& test, int32_t& count, CollisionTreeCallback callback,
                      void* context) {
    const bool leaf = node->level == 0;
    for (int i = 0; i < node->count; ++i) {
        const CCollisionTree::SBranch& b = node->branches[i];
        if (!SegmentMeets(test, b.box)) continue;
        if (!leaf) {
            if (!SearchSegmentFrom(b.child, test, count, callback, context)) return 0;
            continue;
        }
        ++count;
        if (callback && !callback(b.instance, context)) return 0;
    }
    return 1;
}

}  // namespace

int CCollisionTree::SearchSegment(const SNode* node, const SSegment& segment, int32_t& count, CollisionTreeCallback callback,
                                  void* context) const {
    return SearchSegmentFrom(node, SSegmentTest(segment), count, callback, context);
}

// ---- entry points ---------------------------------------------------------------------

CCollisionTree* CollisionTree_Get() { return s_tree; }
bool CollisionTree_Exists() { return s_tree != nullptr; }
SInstanceLinkList& CollisionTree_MovedList() { return s_moved; }
SInstanceLinkList& CollisionTree_EventList() { return s_events; }

bool CollisionTree_Holds(const CInstance* instance) {
    return s_tree && instance && instance->collisionTreeStamp == s_treeStamp;
}

STreeBox CollisionTree_Normalise(const SBoundingBox& b) {
    return STreeBox{std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right), std::max(b.top, b.bottom)};
}

void CollisionTree_Insert(CInstance* instance) {
    if (!s_tree) NewTree();
    const STreeBox box = CollisionTree_Normalise(instance->bbox);
    if (CollisionTree_Holds(instance)) RemoveEntry(instance, box);
    s_tree->Insert(CCollisionTree::SBranch{box, nullptr, instance}, 0);
    instance->collisionTreeStamp = s_treeStamp;
    instance->flags |= INSTANCE_IN_TREE;
}

void CollisionTree_MarkMoved(CInstance* instance) {
    if (!g_UseCollisionTree || !instance) return;
    const CObject* object = instance->pObject;
    const bool collides = object && (object->flags & OBJECT_COLLISION_EVENT);
    const bool queried = object && (object->flags & OBJECT_IN_COLLISION_INDEX);
    if (!collides && !queried && !(instance->flags & INSTANCE_SOLID)) return;
    s_moved.LinkFront(instance);
    if (collides) s_events.LinkFront(instance);
}

void CollisionTree_AddInstance(CInstance* instance) {
    if (!instance) return;
    if (g_UseCollisionTree && !s_tree) NewTree();
    Compute_BoundingBox(instance, true);
    if (g_UseCollisionTree && instance->pObject && (instance->pObject->flags & OBJECT_COLLISION_EVENT)) s_events.LinkFront(instance);
}

void CollisionTree_UpdateInstance(CInstance* instance, const SBoundingBox& oldBox) {
    if (!g_UseCollisionTree || !instance) return;
    const bool held = CollisionTree_Holds(instance);
    if (!held && !instance->IsActive()) return;
    if (!Eligible(instance)) return;
    if (!s_tree) NewTree();
    const STreeBox from = CollisionTree_Normalise(oldBox);
    const STreeBox to = CollisionTree_Normalise(instance->bbox);
    if (held) {
        if (SameBox(from, to)) return;
        RemoveEntry(instance, from);
    }
    s_tree->Insert(CCollisionTree::SBranch{to, nullptr, instance}, 0);
    instance->collisionTreeStamp = s_treeStamp;
    instance->flags |= INSTANCE_IN_TREE;
}

void CollisionTree_RemoveInstance(CInstance* instance) {
    if (!instance) return;
    // Whatever the switch says: a freed instance must leave no entry and no
    // link behind.
    if (CollisionTree_Holds(instance)) RemoveEntry(instance, CollisionTree_Normalise(instance->bbox));
    if (g_UseCollisionTree) instance->flags &= ~INSTANCE_IN_TREE;
    SInstanceLinkList::Unlink(instance->movedLink);
    SInstanceLinkList::Unlink(instance->collisionEventLink);
}

void CollisionTree_RefreshMoved() {
    while (!s_moved.Empty()) {
        CInstance* instance = s_moved.Front();
        if (instance->IsActive()) {
            int32_t box[4];
            if (instance->pSkeletonAnimation && Skeleton_GetBoundingBox(instance->pSkeletonAnimation, instance, box)) {
                const SBoundingBox old = instance->bbox;
                instance->bbox = SBoundingBox{box[0], box[1], box[2], box[3]};
                CollisionTree_UpdateInstance(instance, old);
            } else {
                Compute_BoundingBox(instance, true);
            }
        }
        SInstanceLinkList::Unlink(instance->movedLink);
    }
}

void CollisionTree_Destroy() {
    delete s_tree;
    s_tree = nullptr;
    s_treeStamp = 0;
}

void CollisionTree_Rebuild(bool clearQueryMarks) {
    if (!g_UseCollisionTree) return;
    NewTree();
    SRunRoom* room = Run_CurrentRoom;
    if (!room) return;
    if (clearQueryMarks) Object_Map.ForEach([](int32_t, CObject* object) { object->flags &= ~OBJECT_IN_COLLISION_INDEX; });
    for (CInstance* i = room->active.first; i; i = i->pNext) {
        i->flags = (i->flags & ~INSTANCE_IN_TREE) | INSTANCE_BBOX_DIRTY;
        i->collisionTreeStamp = 0;
        CollisionTree_MarkMoved(i);
        if (i->IsActive() && i->pObject && (i->pObject->flags & OBJECT_COLLISIONS)) Compute_BoundingBox(i, true);
    }
    for (CInstance* i = room->deactivated.first; i; i = i->pNext) {
        i->flags &= ~INSTANCE_IN_TREE;
        i->collisionTreeStamp = 0;
    }
}

void CollisionTree_Reset() {
    if (g_UseCollisionTree) NewTree();
    else CollisionTree_Destroy();
    s_moved.UnlinkAll();
    s_events.UnlinkAll();
}

bool CollisionTree_IsMoved(const CInstance* instance) { return instance && instance->movedLink.list == &s_moved; }
bool CollisionTree_IsInEventList(const CInstance* instance) {
    return instance && instance->collisionEventLink.list == &s_events;
}
CInstance* CollisionTree_FirstMoved() { return s_moved.Front(); }
