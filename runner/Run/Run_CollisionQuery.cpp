// Collision queries over the collision tree or the room's lists. The shape
// tests are the instance model's; this file only chooses the instances to test.
#include "Run/Run_CollisionQuery.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_CollisionTree.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Iterator.h"
#include "Run/Run_Room.h"

namespace {

// Whether an instance is one the target names, for the instances one tree
// search meets: they are mostly of a few objects met again and again, so the
// last object's descent is kept (no parent changes while a query runs).
struct SMatchMemo {
    const CObject* object = nullptr;
    bool descends = false;

    bool operator()(const CInstance* instance, int32_t target) {
        if (target == TARGET_ALL) return true;
        if (target >= TARGET_FIRST_ID) return instance->id == target;
        if (instance->objectIndex == target) return true;
        const CObject* o = instance->pObject;
        if (!o) return false;
        if (o != object) {
            object = o;
            descends = o->IsDescendantOf(target);
        }
        return descends;
    }
};

// Room coordinates to the integer grid of boxes: a box covers [left, right + 1),
// so a real coordinate lies in the pixel column of its floor (negative ones too).
int32_t FloorToInt(float v) {
    const float f = std::floor(v);
    if (!(f > -2147483520.0f)) return INT32_MIN;
    if (!(f < 2147483520.0f)) return INT32_MAX;
    return static_cast<int32_t>(f);
}

// The instance set down at a trial position: its box is recomputed there
// without telling the collision index, and both go back on destruction.
class CTrialPosition {
public:
    CTrialPosition(CInstance* instance, float x, float y) : m_instance(instance) {
        instance->GetBoundingBox();
        m_x = instance->x;
        m_y = instance->y;
        m_box = instance->bbox;
        m_flags = instance->flags & kKept;
        instance->x = x;
        instance->y = y;
        Compute_BoundingBox(instance, false);
    }
    ~CTrialPosition() {
        m_instance->x = m_x;
        m_instance->y = m_y;
        m_instance->bbox = m_box;
        m_instance->flags = (m_instance->flags & ~kKept) | m_flags;
    }
    CTrialPosition(const CTrialPosition&) = delete;
    CTrialPosition& operator=(const CTrialPosition&) = delete;

private:
    static constexpr uint32_t kKept = INSTANCE_BBOX_DIRTY | INSTANCE_PRECISE;
    CInstance* m_instance;
    float m_x, m_y;
    SBoundingBox m_box;
    uint32_t m_flags;
};

// Walks the instances the target names in list order: the room's active list,
// the object's family list, or the id map. found(i) answers true to stop.
template <class Found>
void ScanTarget(int32_t target, Found&& found) {
    if (target == TARGET_ALL) {
        if (!Run_CurrentRoom) return;
        for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->pNext)
            if (found(i)) return;
    } else if (target >= TARGET_FIRST_ID) {
        if (CInstance* i = Instance_IdMap.Find(target)) found(i);
    } else if (const CObject* object = target >= 0 ? Object_Get(target) : nullptr) {
        for (SObjectInstanceNode* node = object->instances; node; node = node->next)
            if (found(node->instance)) return;
    }
}

// The common rule of the queries over the lists.
template <class Test>
CInstance* Scan(CInstance* self, int32_t target, bool notMe, SCollisionHits* hits, Test&& test) {
    if (notMe && self && target >= TARGET_FIRST_ID && self->id == target) return nullptr;
    CInstance* first = nullptr;
    ScanTarget(target, [&](CInstance* i) {
        if (!i->IsActive() || (notMe && i == self) || !test(i)) return false;
        if (!hits) {
            first = i;
            return true;
        }
        return !hits->Add(i);  // a hit that cannot be kept ends the query
    });
    return first;
}

template <class Visit>
int TreeVisit(CInstance* instance, void* context) {
    return (*static_cast<Visit*>(context))(instance);
}

// Tree search with the moved instances brought up to date first.
template <class Visit>
void SearchBox(const STreeBox& box, Visit& visit) {
    CCollisionTree* tree = CollisionTree_Get();
    if (!tree) return;
    int32_t count = 0;
    tree->Search(tree->Root(), box, count, &TreeVisit<Visit>, &visit);
}

// The visitor of the tree roads: records or collects hits; answers 0 to stop.
template <class Test>
struct SHitVisitor {
    CInstance* self;
    int32_t target;
    bool notMe;
    SCollisionHits* hits;
    Test test;
    CInstance* first = nullptr;
    SMatchMemo matches{};

    int operator()(CInstance* i) {
        if (!i->IsActive() || !matches(i, target) || (notMe && i == self) || !test(i)) return 1;
        if (!hits) {
            first = i;
            return 0;
        }
        return hits->Add(i) ? 1 : 0;  // a hit that cannot be kept ends the query
    }
};

template <class Test>
SHitVisitor<Test> MakeVisitor(CInstance* self, int32_t target, bool notMe, SCollisionHits* hits, Test test) {
    return SHitVisitor<Test>{self, target, notMe, hits, test};
}

// The queries whose answers follow list order (point, ellipse, instance
// position) use the tree only to narrow the instances to test: the box stage
// of their shape tests never passes an instance whose box misses the search
// box, so the tree finds every hit. One hit is the answer; two or more are put
// back in list order by a walk of the target's list, which is rare (points
// and small shapes seldom meet two instances).
std::vector<CInstance*> s_candidates;

bool Finite(float a, float b, float c, float d) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d); }

template <class Test>
CInstance* OrderedTreeQuery(CInstance* self, int32_t target, bool notMe, SCollisionHits* hits, const STreeBox& box, Test&& test) {
    s_candidates.clear();
    SMatchMemo matches;
    auto collect = [&](CInstance* i) {
        if (i->IsActive() && matches(i, target) && !(notMe && i == self) && test(i)) s_candidates.push_back(i);
        return 1;
    };
    SearchBox(box, collect);
    if (s_candidates.empty()) return nullptr;
    if (s_candidates.size() == 1) {
        if (!hits) return s_candidates.front();
        hits->Add(s_candidates.front());
        return nullptr;
    }
    std::sort(s_candidates.begin(), s_candidates.end());
    CInstance* first = nullptr;
    size_t left = s_candidates.size();
    ScanTarget(target, [&](CInstance* i) {
        if (!std::binary_search(s_candidates.begin(), s_candidates.end(), i)) return false;
        if (!hits) {
            first = i;
            return true;
        }
        // A hit that cannot be kept ends the query; so does the last one.
        return !hits->Add(i) || --left == 0;
    });
    return first;
}

bool s_treeMayMiss = false;

// True when the tree already holds every instance the target names. The
// ordered queries never widen the index themselves: what the tree holds, and
// so the order the other queries meet their hits in, stays as the scans left it.
bool TreeHoldsTarget(int32_t target) {
    if (!g_UseCollisionTree || s_treeMayMiss || target >= TARGET_FIRST_ID) return false;
    const CCollisionTree* tree = CollisionTree_Get();
    if (!tree) return false;
    if (CollisionTree_AllInstances) return target == TARGET_ALL || target >= 0;
    if (target < 0) return false;
    const CObject* o = Object_Get(target);
    return o && o->instanceCount >= tree->Root()->level && (o->flags & (OBJECT_COLLISION_EVENT | OBJECT_IN_COLLISION_INDEX));
}

// The road of the ordered queries: the tree when it holds the whole target and
// the shape is finite, else the scan.
template <class Test>
CInstance* OrderedQuery(CInstance* self, int32_t target, bool notMe, SCollisionHits* hits, float x1, float y1, float x2, float y2,
                        Test&& test) {
    if (!Finite(x1, y1, x2, y2) || !TreeHoldsTarget(target)) return Scan(self, target, notMe, hits, test);
    CollisionTree_RefreshMoved();
    const STreeBox box{FloorToInt(std::min(x1, x2)), FloorToInt(std::min(y1, y2)), FloorToInt(std::max(x1, x2)), FloorToInt(std::max(y1, y2))};
    return OrderedTreeQuery(self, target, notMe, hits, box, test);
}

void IndexInstance(CInstance* instance) {
    if (instance->flags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
    if (!CollisionTree_Holds(instance)) CollisionTree_Insert(instance);
}

}  // namespace

void Command_TreeMayMissInstances() { s_treeMayMiss = true; }

int32_t Command_PrepareTreeQuery(int32_t target, CObject** object) {
    if (object) *object = nullptr;
    if (target >= TARGET_FIRST_ID || !g_UseCollisionTree) return QUERY_LINEAR;
    if (target == TARGET_ALL) {
        if (!CollisionTree_AllInstances) {
            CollisionTree_AllInstances = true;
            Object_Map.ForEach([](int32_t, CObject* o) {
                if (o->flags & (OBJECT_COLLISION_EVENT | OBJECT_IN_COLLISION_INDEX)) return;
                o->flags |= OBJECT_IN_COLLISION_INDEX;
                for (SObjectInstanceNode* node = o->ownInstances.head; node; node = node->next) {
                    CInstance* i = node->instance;
                    if (i->IsActive() && !CollisionTree_Holds(i) && i->CollisionSprite()) IndexInstance(i);
                }
            });
        }
        return QUERY_TREE;
    }
    CObject* o = target >= 0 ? Object_Get(target) : nullptr;
    if (object) *object = o;
    if (!o || !o->instances) return QUERY_NOTHING;
    const CCollisionTree* tree = CollisionTree_Get();
    if (tree && o->instanceCount < tree->Root()->level) return QUERY_LINEAR;
    if ((o->flags & (OBJECT_COLLISION_EVENT | OBJECT_IN_COLLISION_INDEX)) || CollisionTree_AllInstances) return QUERY_TREE;
    o->MarkInCollisionIndex();
    for (SObjectInstanceNode* node = o->instances; node; node = node->next) {
        CInstance* i = node->instance;
        if (i->IsActive() && !CollisionTree_Holds(i)) IndexInstance(i);
    }
    return QUERY_TREE;
}

CInstance* Command_CollisionPoint(CInstance* self, int32_t target, bool precise, bool notMe, SCollisionHits* hits, float x, float y) {
    return OrderedQuery(self, target, notMe, hits, x, y, x, y, [&](CInstance* i) { return CInstance::CollisionPoint(i, precise, x, y) != 0; });
}

CInstance* Command_CollisionRectangle(CInstance* self, int32_t target, bool precise, bool notMe, SCollisionHits* hits, float x1, float y1,
                                      float x2, float y2) {
    auto test = [=](CInstance* i) { return CInstance::CollisionRectangle(i, precise, x1, y1, x2, y2) != 0; };
    const int32_t road = Command_PrepareTreeQuery(target, nullptr);
    if (road == QUERY_NOTHING) return nullptr;
    if (road == QUERY_LINEAR) return Scan(self, target, notMe, hits, test);
    CollisionTree_RefreshMoved();
    auto visit = MakeVisitor(self, target, notMe, hits, test);
    const STreeBox box{FloorToInt(std::min(x1, x2)), FloorToInt(std::min(y1, y2)), FloorToInt(std::max(x1, x2)), FloorToInt(std::max(y1, y2))};
    SearchBox(box, visit);
    return visit.first;
}

CInstance* Command_CollisionEllipse(CInstance* self, int32_t target, bool precise, bool notMe, SCollisionHits* hits, float x1, float y1,
                                    float x2, float y2) {
    return OrderedQuery(self, target, notMe, hits, x1, y1, x2, y2,
                        [&](CInstance* i) { return CInstance::CollisionEllipse(i, precise, x1, y1, x2, y2) != 0; });
}

CInstance* Command_CollisionLine(CInstance* self, int32_t target, bool precise, bool notMe, SCollisionHits* hits, float x1, float y1,
                                 float x2, float y2) {
    auto test = [=](CInstance* i) { return CInstance::CollisionLine(i, precise, x1, y1, x2, y2) != 0; };
    const int32_t road = Command_PrepareTreeQuery(target, nullptr);
    if (road == QUERY_NOTHING) return nullptr;
    if (road == QUERY_LINEAR) return Scan(self, target, notMe, hits, test);
    CollisionTree_RefreshMoved();
    CCollisionTree* tree = CollisionTree_Get();
    if (!tree) return nullptr;
    // The segment query wants the left end first.
    float ax = static_cast<float>(FloorToInt(x1)), ay = static_cast<float>(FloorToInt(y1));
    float bx = static_cast<float>(FloorToInt(x2)), by = static_cast<float>(FloorToInt(y2));
    if (bx <= ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    auto visit = MakeVisitor(self, target, notMe, hits, test);
    int32_t count = 0;
    tree->SearchSegment(tree->Root(), CCollisionTree::SSegment{ax, ay, bx - ax, by - ay}, count, &TreeVisit<decltype(visit)>, &visit);
    return visit.first;
}

CInstance* Command_InstancePosition(int32_t target, SCollisionHits* hits, float x, float y) {
    return OrderedQuery(nullptr, target, false, hits, x, y, x, y, [&](CInstance* i) { return CInstance::CollisionPoint(i, true, x, y) != 0; });
}

CInstance* Command_InstancePlace(CInstance* instance, int32_t target, SCollisionHits* hits, float x, float y) {
    if (!instance) return nullptr;
    auto test = [instance](CInstance* i) { return Collision_Instance(instance, i, true) != 0; };
    const int32_t road = Command_PrepareTreeQuery(target, nullptr);
    if (road == QUERY_NOTHING) return nullptr;
    if (road == QUERY_TREE) CollisionTree_RefreshMoved();
    CTrialPosition trial(instance, x, y);
    if (road == QUERY_LINEAR) return Scan(instance, target, true, hits, test);
    auto visit = MakeVisitor(instance, target, true, hits, test);
    SearchBox(CollisionTree_Normalise(instance->bbox), visit);
    return visit.first;
}

bool Command_PlaceMeeting(CInstance* instance, int32_t target, float x, float y) {
    return Command_InstancePlace(instance, target, nullptr, x, y) != nullptr;
}

bool Command_PlaceEmpty(CInstance* instance, int32_t target, float x, float y) {
    return Command_InstancePlace(instance, target, nullptr, x, y) == nullptr;
}

bool Command_PlaceFree(CInstance* instance, float x, float y) {
    if (!instance) return true;
    auto test = [instance](CInstance* i) { return (i->flags & INSTANCE_SOLID) && Collision_Instance(instance, i, true) != 0; };
    // Every solid instance is indexed while the tree is in use.
    const bool tree = g_UseCollisionTree && CollisionTree_Exists();
    if (tree) CollisionTree_RefreshMoved();
    CTrialPosition trial(instance, x, y);
    if (!tree) return Scan(instance, TARGET_ALL, true, nullptr, test) == nullptr;
    auto visit = MakeVisitor(instance, TARGET_ALL, true, nullptr, test);
    SearchBox(CollisionTree_Normalise(instance->bbox), visit);
    return visit.first == nullptr;
}

bool Command_PositionMeeting(int32_t target, float x, float y) { return Command_InstancePosition(target, nullptr, x, y) != nullptr; }

bool Command_PositionMeetingAt(CInstance* self, CInstance* other, int32_t target, float x, float y, int32_t ix, int32_t iy) {
    if (target == TARGET_SELF && self) target = self->id;
    else if (target == TARGET_OTHER && other) target = other->id;
    const int32_t road = Command_PrepareTreeQuery(target, nullptr);
    if (road == QUERY_NOTHING) return false;
    if (road == QUERY_LINEAR) return Command_PositionMeeting(target, x, y);
    CollisionTree_RefreshMoved();
    const float px = static_cast<float>(ix), py = static_cast<float>(iy);
    auto visit = MakeVisitor(nullptr, target, false, nullptr, [px, py](CInstance* i) { return CInstance::CollisionPoint(i, true, px, py) != 0; });
    SearchBox(STreeBox{ix, iy, ix, iy}, visit);
    return visit.first != nullptr;
}
