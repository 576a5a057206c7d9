// Contacts become Collision events after the step: the listener only records
// them (no script may run inside the kit's step), the world then pops the
// records and runs the events both ways. Which bodies touch at all is decided
// by collision categories made from the objects' Collision events.
#include "Physics/Physics_Contact.h"

#include <box2d/box2d.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Platform/DebugConsole.h"

// ---- the stack -------------------------------------------------------------------------

CPhysicsContactStack::CPhysicsContactStack() : m_records(nullptr), m_count(0), m_capacity(10) {
    // The buffer starts with room for ten records. A failed allocation throws, as new would, so a
    // constructed stack always owns a buffer that the destructor frees.
    m_records = static_cast<SPhysicsContact*>(malloc(sizeof(SPhysicsContact) * size_t(m_capacity)));
    if (!m_records) throw std::bad_alloc();
}

CPhysicsContactStack::~CPhysicsContactStack() { free(m_records); }

// Push merges every report of one fixture pair into a single record, whichever order the pair
// arrives in. A pair that is reported more than once in a step therefore becomes one Collision
// event carrying up to PHYSICS_MAX_MANIFOLDS manifolds.
void CPhysicsContactStack::Push(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    b2WorldManifold world;
    // The world manifold is computed now, from both bodies' current transforms and shape radii. By
    // dispatch time the bodies may have moved, so the normal and points stored here are the ones
    // from this report.
    world.Initialize(contact->GetManifold(), a->GetBody()->GetTransform(), a->GetShape()->m_radius,
                     b->GetBody()->GetTransform(), b->GetShape()->m_radius);
    SPhysicsContact* record = nullptr;
    // This is a linear search over the records already pushed, so its cost grows with the number
    // of distinct pairs touching in this step.
    for (int32_t i = 0; i < m_count; ++i) {
        SPhysicsContact& r = m_records[i];
        // The pair is matched in either order, so A-B and B-A share one record.
        if ((r.fixtureA == a && r.fixtureB == b) || (r.fixtureA == b && r.fixtureB == a)) {
            record = &r;
            break;
        }
    }
    if (record) {
        // Once eight manifolds are stored for a pair, any later report is dropped with a warning
        // and the record keeps the first eight.
        if (record->manifoldCount >= PHYSICS_MAX_MANIFOLDS) {
            g_pDebugConsole->Output("WARNING: Too many manifolds in collision\n");
            return;
        }
    } else {
        if (m_count >= m_capacity) {
            // The buffer grows ten records at a time. With capacity 10 and count 10, the next new
            // pair reallocates it to 20.
            const int32_t capacity = m_count + 10;
            auto* grown = static_cast<SPhysicsContact*>(realloc(m_records, sizeof(SPhysicsContact) * size_t(capacity)));
            if (!grown) return;  // out of memory: the contact is not recorded
            m_records = grown;
            m_capacity = capacity;
        }
        // A new record starts empty. Any pointer into m_records taken before the realloc above may
        // now be stale.
        record = &m_records[m_count++];
        record->manifoldCount = 0;
        record->fixtureA = a;
        record->fixtureB = b;
    }
    // Post-increment makes n the slot to fill. The first manifold goes to slot 0 and manifoldCount
    // becomes 1.
    const int32_t n = record->manifoldCount++;
    record->manifolds[n] = *contact->GetManifold();
    record->worldManifolds[n].normal = world.normal;
    // All b2_maxManifoldPoints points are copied even when the manifold holds fewer. Readers stay
    // within pointCount (see LocatePoint), so the unused slots are never read.
    for (int32_t p = 0; p < b2_maxManifoldPoints; ++p) record->worldManifolds[n].points[p] = world.points[p];
}

// Records come back newest first. The returned slot lies past m_count, so the next new pair that
// Push records overwrites it.
SPhysicsContact* CPhysicsContactStack::Pop() { return m_count > 0 ? &m_records[--m_count] : nullptr; }

// A fixture about to go away is cleared from the records rather than removed, so the order and
// count of records stay as they were. DispatchContacts skips any record with a cleared side.
void CPhysicsContactStack::ForgetFixture(const b2Fixture* fixture) {
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_records[i].fixtureA == fixture) m_records[i].fixtureA = nullptr;
        if (m_records[i].fixtureB == fixture) m_records[i].fixtureB = nullptr;
    }
}

// ---- listener and filter ---------------------------------------------------------------

void CPhysicsContactListener::BeginContact(b2Contact* contact) {
    // Sensor contacts are not solved, so PostSolve never reports them. They are recorded here
    // instead, once, when they start touching.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_pStack->Push(contact);
}

// Solid contacts are recorded every time the kit solves them. A resting pair therefore yields a
// record in each step it stays in contact, and repeat reports within the step merge in Push.
void CPhysicsContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_pStack->Push(contact); }

SPhysicsFixtureFilter* PhysicsFixture_FilterOf(const b2Fixture* fixture) {
    // BindFixture stores an SPhysicsFixtureFilter pointer in the fixture's user data. A fixture
    // created without one yields null.
    return reinterpret_cast<SPhysicsFixtureFilter*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

// Same non-zero group: together exactly when positive; otherwise each one's
// category must meet the other's mask.
bool CPhysicsContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    // A fixture without filter data acts as category 1, mask 0xFFFF, group 0.
    static const SPhysicsFixtureFilter kDefault;
    const SPhysicsFixtureFilter* a = PhysicsFixture_FilterOf(fixtureA);
    const SPhysicsFixtureFilter* b = PhysicsFixture_FilterOf(fixtureB);
    if (!a) a = &kDefault;
    if (!b) b = &kDefault;
    // For example, two fixtures both in group 3 always collide, and two both in group -2 never do,
    // whatever their masks.
    if (a->group == b->group && a->group != 0) return a->group > 0;
    // Example: A has category 1 and mask 2, B has category 2 and mask 1. Both tests are non-zero,
    // so they collide. A fixture with mask or category 0 (an object without a category, see
    // BindFixture) collides only through a shared positive group.
    return (a->mask & b->category) != 0 && (a->category & b->mask) != 0;
}

// ---- dispatch and queries --------------------------------------------------------------

namespace {

// The body's user data holds the owning instance, set in BindFixture. A cleared fixture pointer
// resolves to no instance.
CInstance* InstanceOfFixture(const b2Fixture* fixture) {
    return fixture ? reinterpret_cast<CInstance*>(const_cast<b2Fixture*>(fixture)->GetBody()->GetUserData().pointer) : nullptr;
}

// The record's manifold holding point n and the point's index in it; false past the last.
bool LocatePoint(const SPhysicsContact& record, int32_t n, int32_t* manifold, int32_t* point) {
    // Points are numbered across manifolds in order. With pointCounts 2 and 1, n = 0 and 1 fall in
    // manifold 0, n = 2 is manifold 1 point 0, and n = 3 answers false.
    if (n < 0) return false;
    int32_t c = 0;
    for (int32_t m = 0; m < record.manifoldCount; ++m) {
        const int32_t count = record.manifolds[m].pointCount;
        if (n < c + count) {
            *manifold = m;
            *point = n - c;
            return true;
        }
        c += count;
    }
    return false;
}

}  // namespace

// The stack is drained after the step, outside the kit's callbacks. m_pCurrentContact points at
// the local copy only while the two Collision events run, so contact queries made at any other
// time answer nothing.
void CPhysicsWorld::DispatchContacts() {
    while (SPhysicsContact* popped = m_contacts.Pop()) {
        // Events may bind fixtures and so push nothing, but copy the record:
        // the stack's storage is reused by later pushes.
        SPhysicsContact record = *popped;
        // Records with a side cleared by ForgetFixture are skipped.
        if (!record.fixtureA || !record.fixtureB) continue;
        CInstance* a = InstanceOfFixture(record.fixtureA);
        CInstance* b = InstanceOfFixture(record.fixtureB);
        if (!a || !b) continue;
        m_pCurrentContact = &record;
        // Deletion is checked once, before both events.
        if (!a->IsDeleted() && !b->IsDeleted()) {
            // Each side runs the Collision event keyed by the other side's object index. A runs
            // its event for B's object, then B runs its event for A's object.
            PerformInstanceEvent(a, b, EVENT_COLLISION, b->objectIndex);
            PerformInstanceEvent(b, a, EVENT_COLLISION, a->objectIndex);
        }
        m_pCurrentContact = nullptr;
    }
}

namespace {

// Queries answer only for the contact being dispatched, and only when the asking instance is one
// of its two sides. Any other instance sees no contact.
const SPhysicsContact* ContactOf(const SPhysicsContact* current, const CInstance* instance) {
    if (!current || !instance) return nullptr;
    if (InstanceOfFixture(current->fixtureA) == instance || InstanceOfFixture(current->fixtureB) == instance) return current;
    return nullptr;
}

}  // namespace

int32_t CPhysicsWorld::GetContactPointCount(const CInstance* instance) const {
    const SPhysicsContact* record = ContactOf(m_pCurrentContact, instance);
    if (!record) return 0;
    int32_t count = 0;
    // The count is the sum over all manifolds. For example, two manifolds with two points each
    // give 4.
    for (int32_t m = 0; m < record->manifoldCount; ++m) count += record->manifolds[m].pointCount;
    return count;
}

bool CPhysicsWorld::GetContactPoint(const CInstance* instance, int32_t n, float* x, float* y) const {
    const SPhysicsContact* record = ContactOf(m_pCurrentContact, instance);
    int32_t m = 0, p = 0;
    // A successful answer is in room units: the stored metres divided by m_scale. An index past
    // the last point answers false and leaves x and y untouched.
    if (!record || !LocatePoint(*record, n, &m, &p)) return false;
    *x = record->worldManifolds[m].points[p].x / m_scale;
    *y = record->worldManifolds[m].points[p].y / m_scale;
    return true;
}

bool CPhysicsWorld::GetContactNormal(const CInstance* instance, int32_t n, float* x, float* y) const {
    const SPhysicsContact* record = ContactOf(m_pCurrentContact, instance);
    int32_t m = 0, p = 0;
    // The normal belongs to the whole manifold, so every point located in it gets the same normal.
    // It is a direction, so it is not scaled.
    if (!record || !LocatePoint(*record, n, &m, &p)) return false;
    *x = record->worldManifolds[m].normal.x;
    *y = record->worldManifolds[m].normal.y;
    return true;
}

// ---- categories ------------------------------------------------------------------------

int32_t CPhysicsWorld::FindCategory(int32_t objectIndex) const {
    // This is a linear scan of the PHYSICS_CATEGORY_COUNT slots. It answers -1 when the object
    // owns none.
    for (int32_t k = 0; k < PHYSICS_CATEGORY_COUNT; ++k)
        if (m_categories[k].objectIndex == objectIndex) return k;
    return -1;
}

// An object that already owns a slot keeps it. Otherwise the first free slot (objectIndex < 0) is
// taken. When every slot is used, an error is reported and -1 comes back, and BindFixture then
// gives the fixture category and mask 0.
int32_t CPhysicsWorld::AllocateCategory(int32_t objectIndex) {
    const int32_t found = FindCategory(objectIndex);
    if (found >= 0) return found;
    for (int32_t k = 0; k < PHYSICS_CATEGORY_COUNT; ++k)
        if (m_categories[k].objectIndex < 0) {
            // Slot k's bit is 1 << k, so slot 3 gets bit 8. The mask starts empty, and
            // AssignCategory adds partner bits to it.
            m_categories[k] = {objectIndex, uint64_t(1) << k, 0};
            return k;
        }
    char message[1024];
    const char* name = Object_GetName(objectIndex);
    snprintf(message, sizeof message,
             "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
             "overheads where possible.",
             name ? name : "");
    Code_Error_Report(message, false);
    return -1;
}

namespace {

// This counts the Collision pairs that name the object on either side.
int32_t PairsNaming(int32_t objectIndex) {
    const SCollisionPairRecord* pairs = Object_CollisionPairs();
    int32_t n = 0;
    for (int32_t i = 0; i < Object_CollisionPairCount(); ++i)
        if (pairs[i].a == objectIndex || pairs[i].b == objectIndex) ++n;
    return n;
}

}  // namespace

// The walk climbs the parent chain while each parent appears in exactly as many Collision pairs as
// the object. Such children then share the ancestor's slot. Example: a child in 2 pairs, its
// parent in 2 and the grandparent in 3 gives the parent as owner.
int32_t CPhysicsWorld::FindCategoryOwner(int32_t objectIndex, int32_t pairCount) const {
    int32_t current = objectIndex;
    // Parent chains come from the archive: bound the walk so a cycle cannot hang it.
    for (int32_t steps = 0; steps < 1 << 16; ++steps) {
        const CObject* object = Object_Get(current);
        // The walk stops at the root, at a parent index that has no object, or at a parent whose
        // pair count differs.
        if (!object || object->parentIndex < 0 || !Object_Get(object->parentIndex)) break;
        if (PairsNaming(object->parentIndex) != pairCount) break;
        current = object->parentIndex;
    }
    return current;
}

int32_t CPhysicsWorld::AssignCategory(int32_t objectIndex) {
    const SCollisionPairRecord* pairs = Object_CollisionPairs();
    const int32_t pairCount = Object_CollisionPairCount();
    int32_t partners = 0;
    for (int32_t i = 0; i < pairCount; ++i)
        if (pairs[i].a == objectIndex || pairs[i].b == objectIndex) ++partners;
    // Objects with no Collision events get no category.
    if (partners == 0) return -1;
    // The slot may belong to an ancestor found by FindCategoryOwner rather than to the object
    // itself.
    const int32_t category = AllocateCategory(FindCategoryOwner(objectIndex, partners));
    if (category < 0) return -1;
    // Each partner that already owns a slot is linked both ways, so whichever object binds second
    // completes both masks. Partners are matched by the object index stored in the slot, and a
    // partner without a slot is linked when it binds later.
    for (int32_t i = 0; i < pairCount; ++i) {
        if (pairs[i].a != objectIndex && pairs[i].b != objectIndex) continue;
        const int32_t partner = pairs[i].a == objectIndex ? pairs[i].b : pairs[i].a;
        for (int32_t k = 0; k < PHYSICS_CATEGORY_COUNT; ++k)
            if (m_categories[k].objectIndex == partner) {
                m_categories[category].mask |= m_categories[k].bits;
                m_categories[k].mask |= m_categories[category].bits;
            }
    }
    return category;
}

// This copies the category table into every body's fixture filters, because AssignCategory can
// widen the masks of bodies bound earlier. Refilter runs only for fixtures whose values changed,
// so the kit re-checks just their contacts.
void CPhysicsWorld::RefreshFilters() {
    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
        CInstance* instance = reinterpret_cast<CInstance*>(body->GetUserData().pointer);
        CPhysicsObject* object = PhysicsObject_Of(instance);
        // Skipped bodies are those with no physics object, bodies that are not the object's
        // current body, and objects without a category.
        if (!object || object->m_pBody != body || object->m_category < 0) continue;
        const SPhysicsCategory& c = m_categories[object->m_category];
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            SPhysicsFixtureFilter* filter = PhysicsFixture_FilterOf(f);
            if (!filter) continue;
            const uint32_t bits = static_cast<uint32_t>(c.bits), mask = static_cast<uint32_t>(c.mask);
            if (filter->category == bits && filter->mask == mask) continue;
            filter->category = bits;
            filter->mask = mask;
            f->Refilter();
        }
    }
}
