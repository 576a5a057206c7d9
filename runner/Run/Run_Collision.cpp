// The collision event pass. With the collision tree, only the instances of the
// collision-event list (moved, newly placed, hit last frame, or animated with
// per-pixel masks) search it, each touching pair is recorded once by whichever
// of its two searched first, and every event runs after the searches, so no
// event changes the tree while it is searched. Without the tree, the object
// pairs recorded at game start are walked.
#include "Run/Run_Collision.h"

#include "Debug/Profiler.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_CollisionTree.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Lists.h"
#include "Sprite/Sprite_Class.h"

namespace {

int32_t s_passNumber = 0;

SCollisionPair* s_pairs = nullptr;
int32_t s_pairCount = 0;
int32_t s_pairCapacity = 0;

void AppendPair(CInstance* first, CInstance* second) {
    if (s_pairCount == s_pairCapacity) {
        s_pairCapacity = (s_pairCapacity > 32 ? s_pairCapacity : 32) * 2;
        MemoryManager::SetLength(&s_pairs, sizeof(SCollisionPair) * static_cast<size_t>(s_pairCapacity), __FILE__, __LINE__);
    }
    s_pairs[s_pairCount++] = SCollisionPair{first, second};
}

bool HasCollisionEvent(const CInstance* self, const CInstance* other) {
    return self->pObject && other->pObject && self->pObject->FindEvent(EVENT_COLLISION, other->objectIndex);
}

void PutBack(CInstance* instance) {
    instance->SetPosition(instance->xprevious, instance->yprevious);
    if (instance->pPathAndTimeline) instance->pPathAndTimeline->pathPosition = instance->pPathAndTimeline->pathPositionPrevious;
}

inline bool IsSolid(const CInstance* instance) { return (instance->flags & INSTANCE_SOLID) != 0; }

// The part of a pair's handling after contact: solids back, both events, and
// for solids one more try at the step's motion.
void PerformPair(CInstance* a, CInstance* b) {
    if (IsSolid(a) || IsSolid(b)) {
        PutBack(a);
        PutBack(b);
    }
    PerformInstanceEvent(a, b, EVENT_COLLISION, b->objectIndex);
    PerformInstanceEvent(b, a, EVENT_COLLISION, a->objectIndex);
    if (IsSolid(a) || IsSolid(b)) {
        a->AdvancePath();
        b->AdvancePath();
        a->SetPosition(a->x + a->hspeed, a->y + a->vspeed);
        b->SetPosition(b->x + b->hspeed, b->y + b->vspeed);
        if (Collision_Instance(a, b, true)) {
            PutBack(a);
            PutBack(b);
        }
    }
}

// Animated per-pixel shapes change with the frame: such instances search
// again next pass even when they do not move.
bool KeepsSearching(const CInstance* instance) {
    if (!(instance->flags & INSTANCE_PRECISE)) return false;
    const CSprite* sprite = instance->CollisionSprite();
    return sprite && sprite->m_numFrames >= 2;
}

void HandleCollisionTree() {
    s_pairCount = 0;
    SInstanceLinkList& events = CollisionTree_EventList();
    SInstanceLinkList retained{{&retained.head, &retained.head, nullptr}, events.offset};
    if (CCollisionTree* tree = CollisionTree_Get()) {
        CollisionTree_RefreshMoved();
        for (SInstanceLink* link = events.head.next; link != &events.head;) {
            CInstance* q = events.At(link);
            if (!q->IsActive()) {
                link = link->next;
                SInstanceLinkList::Unlink(q->collisionEventLink);
                continue;
            }
            int32_t count = 0;
            tree->Search(tree->Root(), CollisionTree_Normalise(q->bbox), count, HandleCollision_Candidate, q);
            link = link->next;
            SInstanceLinkList::Unlink(q->collisionEventLink);
            if (KeepsSearching(q)) retained.LinkFront(q);
            q->collisionPassMark = s_passNumber;
        }
    }
    ++s_passNumber;
    events.UnlinkAll();
    while (!retained.Empty()) events.LinkFront(retained.Front());
    // The searches are over: events cannot add pairs.
    for (int32_t i = 0; i < s_pairCount; ++i) HandleCollision_Pair(s_pairs[i]);
}

void HandleCollisionPairs() {
    const int32_t pairCount = Object_CollisionPairCount();
    for (int32_t p = 0; p < pairCount && p < Object_CollisionPairCount(); ++p) {
        const SCollisionPairRecord record = Object_CollisionPairs()[p];
        CObject* objectA = Object_Get(record.a);
        CObject* objectB = Object_Get(record.b);
        if (!objectA || !objectB || !objectA->ownInstances.head) continue;
        const int64_t threshold = Run_PassCounter++;
        const bool sameObject = objectA == objectB;
        for (SObjectInstanceNode* na = objectA->ownInstances.head; na;) {
            SObjectInstanceNode* nextA = na->next;
            CInstance* a = na->instance;
            if (a->IsActive() && a->creationSerial <= threshold) {
                // Within one object each unordered pair is met once, as with the tree.
                for (SObjectInstanceNode* nb = sameObject ? na->next : objectB->ownInstances.head; nb;) {
                    SObjectInstanceNode* nextB = nb->next;
                    CInstance* b = nb->instance;
                    if (b->IsActive() && b->creationSerial <= threshold && Collision_Instance(a, b, true)) PerformPair(a, b);
                    nb = nextB;
                }
            }
            na = nextA;
        }
    }
}

}  // namespace

int32_t Collision_PassNumber() { return s_passNumber; }

int HandleCollision_Candidate(CInstance* candidate, void* query) {
    CInstance* q = static_cast<CInstance*>(query);
    if (candidate == q || candidate->collisionPassMark == s_passNumber) return 1;
    if (HasCollisionEvent(q, candidate) || HasCollisionEvent(candidate, q)) AppendPair(q, candidate);
    return 1;
}

void HandleCollision_Pair(const SCollisionPair& pair) {
    CInstance* a = pair.first;
    CInstance* b = pair.second;
    if (!Collision_Instance(a, b, true)) return;
    if ((a->flags | b->flags) & INSTANCE_DEACTIVATED) return;
    if (b->pObject && (b->pObject->flags & OBJECT_COLLISION_EVENT)) CollisionTree_EventList().LinkFront(b);
    PerformPair(a, b);
}

void HandleCollision() {
    const SProfileSection section(PROFILE_RUNNER, ePS_HandleCollision);
    if (g_UseCollisionTree) HandleCollisionTree();
    else HandleCollisionPairs();
}

void Collision_FreePairs() {
    VN_Free(s_pairs);
    s_pairs = nullptr;
    s_pairCount = s_pairCapacity = 0;
}
