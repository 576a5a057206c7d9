// The collision index's entry points and its two intrusive instance lists.
// The R-tree of boxes is not part of this build: entries that would touch it
// keep only the lists and the in-tree bit.
#include "Object/Object_Collision.h"

#include <cstddef>

#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"

bool g_UseCollisionTree = true;
bool g_BoxRounding = true;
bool CollisionTree_AllInstances = false;

struct SInstanceLinkList {
    SInstanceLink head;  // sentinel: head.next is the front
    size_t offset;       // where the link lies inside CInstance
};

namespace {

// CInstance is not standard-layout (it has a vtable), but its links sit at fixed
// offsets as in any single-inheritance class without virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
SInstanceLinkList s_moved{{&s_moved.head, &s_moved.head, nullptr}, offsetof(CInstance, movedLink)};
SInstanceLinkList s_events{{&s_events.head, &s_events.head, nullptr}, offsetof(CInstance, collisionEventLink)};
#pragma GCC diagnostic pop

void Unlink(SInstanceLink& link) {
    if (!link.list) return;
    link.previous->next = link.next;
    link.next->previous = link.previous;
    link = SInstanceLink{nullptr, nullptr, nullptr};
}

void LinkFront(SInstanceLinkList& list, SInstanceLink& link) {
    Unlink(link);
    link.list = &list;
    link.previous = &list.head;
    link.next = list.head.next;
    list.head.next->previous = &link;
    list.head.next = &link;
}

CInstance* InstanceOf(const SInstanceLinkList& list, SInstanceLink* link) {
    if (link == &list.head) return nullptr;
    return reinterpret_cast<CInstance*>(reinterpret_cast<char*>(link) - list.offset);
}

void EmptyList(SInstanceLinkList& list) {
    while (list.head.next != &list.head) Unlink(*list.head.next);
}

}  // namespace

void CollisionTree_MarkMoved(CInstance* instance) {
    if (!g_UseCollisionTree || !instance) return;
    const CObject* object = instance->pObject;
    const bool collides = object && (object->flags & OBJECT_COLLISION_EVENT);
    const bool queried = object && (object->flags & OBJECT_IN_COLLISION_INDEX);
    if (!collides && !queried && !(instance->flags & INSTANCE_SOLID)) return;
    LinkFront(s_moved, instance->movedLink);
    if (collides) LinkFront(s_events, instance->collisionEventLink);
}

void CollisionTree_AddInstance(CInstance* instance) {
    if (!instance) return;
    Compute_BoundingBox(instance, true);
    if (g_UseCollisionTree && instance->pObject && (instance->pObject->flags & OBJECT_COLLISION_EVENT))
        LinkFront(s_events, instance->collisionEventLink);
}

void CollisionTree_UpdateInstance(CInstance*, const SBoundingBox&) {}

void CollisionTree_RemoveInstance(CInstance* instance) {
    if (!instance) return;
    if (g_UseCollisionTree) instance->flags &= ~INSTANCE_IN_TREE;
    // Unlinked whatever the switch says: a freed instance must leave no link behind.
    Unlink(instance->movedLink);
    Unlink(instance->collisionEventLink);
}

void CollisionTree_Reset() {
    EmptyList(s_moved);
    EmptyList(s_events);
}

bool CollisionTree_IsMoved(const CInstance* instance) { return instance && instance->movedLink.list == &s_moved; }
bool CollisionTree_IsInEventList(const CInstance* instance) {
    return instance && instance->collisionEventLink.list == &s_events;
}
CInstance* CollisionTree_FirstMoved() { return InstanceOf(s_moved, s_moved.head.next); }
