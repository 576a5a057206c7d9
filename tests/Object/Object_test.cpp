// Object definitions: the OBJT reader by format version, event inheritance and
// collision widening, the per-event lists, damaged chunks, run-time parent
// cycles and the event map.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "EventRecorder.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"

using namespace vntools;

namespace {

// Builds a definition with only a name and a parent index; the default -100 is passed through
// unchanged, and callers that give an index use it to point at another entry by its position in
// the chunk.
ObjectDef Obj(const std::string& name, int32_t parent = -100) {
    ObjectDef d;
    d.name = name;
    d.parent = parent;
    return d;
}

// Makes an event with exactly one action whose code defaults to kRecordCode.
ObjectEventDef Ev(int type, uint32_t subtype, int32_t code = kRecordCode) { return ObjectEventDef{type, subtype, {code}}; }

// Each test starts with the event recorder installed; teardown frees every loaded object and only
// then removes the recorder.
class ObjectStore : public testing::Test {
protected:
    void SetUp() override { EventRecorder_Install(); }
    void TearDown() override {
        Object_FreeAll();
        EventRecorder_Remove();
    }
    // The archive is kept in the fixture, so its bytes stay alive after Object_Load returns, until
    // the next Load or the end of the test.
    bool Load(ArchiveWriter& w) {
        archive = std::make_unique<FixtureArchive>(w);
        return Object_Load(archive->Chunk("OBJT"));
    }
    std::unique_ptr<FixtureArchive> archive;
};

TEST_F(ObjectStore, EntryFieldsAndThePhysicsBlockFollowTheFormatVersion) {
    struct Case {
        int version;
        bool physics;
        float friction;
        bool awake, kinematic;
        int32_t points;
    };
    // Version 5 reads no physics block and no points. Version 8 reads physics and points, but
    // friction, awake and kinematic come out as 0.2, true and false, not the written 0.7, false
    // and true. Version 17 reads all three as written.
    const Case cases[] = {{5, false, 0.0f, false, false, 0}, {8, true, 0.2f, true, false, 2}, {17, true, 0.7f, false, true, 2}};
    for (const Case& c : cases) {
        ArchiveOptions options;
        options.formatVersion = c.version;
        ArchiveWriter w(options);
        ObjectDef d = Obj("oBall");
        d.sprite = 0x80000005u;  // bit 31 without bits 28-30: a stray flag
        d.visible = false;
        d.solid = true;
        d.persistent = true;
        d.depth = -40;
        // Index 1 is oPlain, which is written after this entry, so the parent can only be linked
        // once the whole chunk has been read.
        d.parent = 1;
        d.mask = 3;
        d.usesPhysics = true;
        d.sensor = true;
        d.shapeKind = 0;
        d.density = 0.25f;
        d.restitution = 0.5f;
        d.collisionGroup = -2;
        d.linearDamping = 0.125f;
        d.angularDamping = 0.375f;
        d.friction = 0.7f;
        d.awake = false;
        d.kinematic = true;
        d.points = {{16, 16}, {8, 0}};
        d.events = {Ev(EVENT_STEP, 1)};
        w.AddObject(d);
        ObjectDef plain = Obj("oPlain");
        w.AddObject(plain);
        ASSERT_TRUE(Load(w)) << c.version;

        const CObject* o = Object_Get(0);
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->name, "oBall");
        // The top bit of 0x80000005 is dropped, leaving sprite 5.
        EXPECT_EQ(o->spriteIndex, 5);
        // Only the bits in mask 0x17 are compared, so flags outside it do not affect this check.
        EXPECT_EQ(o->flags & 0x17u, OBJECT_SOLID | OBJECT_PERSISTENT | OBJECT_COLLISIONS);
        EXPECT_EQ(o->depth, -40);
        EXPECT_EQ(o->parentIndex, 1);
        // The parent pointer resolves to the later entry, which shows that linking happens after
        // every entry is read.
        EXPECT_EQ(o->pParent, Object_Get(1));
        EXPECT_EQ(o->maskIndex, 3);
        EXPECT_EQ(o->usesPhysics, c.physics) << c.version;
        EXPECT_EQ(o->pointCount, c.points) << c.version;
        if (c.physics) {
            EXPECT_TRUE(o->sensor);
            EXPECT_EQ(o->shapeKind, 0);
            EXPECT_FLOAT_EQ(o->density, 0.25f);
            EXPECT_FLOAT_EQ(o->restitution, 0.5f);
            EXPECT_EQ(o->collisionGroup, -2);
            EXPECT_FLOAT_EQ(o->linearDamping, 0.125f);
            EXPECT_FLOAT_EQ(o->angularDamping, 0.375f);
            EXPECT_FLOAT_EQ(o->friction, c.friction) << c.version;
            EXPECT_EQ(o->awake, c.awake) << c.version;
            EXPECT_EQ(o->kinematic, c.kinematic) << c.version;
            ASSERT_NE(o->shapePoints, nullptr);
            // The second written point is {8, 0}, so its x is 8.
            EXPECT_FLOAT_EQ(o->shapePoints[1].x, 8.0f);
        }
        // The event table is found after the points in every version.
        const CEvent* step = o->FindOwnEvent(EVENT_STEP, 1);
        ASSERT_NE(step, nullptr) << c.version;
        // The event's owner is the index of the defining object, here 0.
        EXPECT_EQ(step->owner, 0);
        EXPECT_NE(step->pCode, nullptr);
        EXPECT_EQ(Object_Get(1)->spriteIndex, -1);  // 0xFFFFFFFF keeps -1
        // An entry with no fields set still gets the events-prepared flag, so Load itself prepares
        // events.
        EXPECT_EQ(Object_Get(1)->flags, OBJECT_DEFAULT_FLAGS | OBJECT_EVENTS_PREPARED);
    }
}

TEST_F(ObjectStore, EmptySlotsNamesAndAddedObjects) {
    ArchiveWriter w;
    w.AddObject(Obj("oA"));
    w.AddEmptySlot("OBJT");
    // Indices 2 and 512 share the name "dup", so the Find check below shows which duplicate wins.
    for (int i = 2; i < 514; ++i) w.AddObject(Obj(i == 2 || i == 512 ? "dup" : "o" + std::to_string(i)));
    ASSERT_TRUE(Load(w));
    EXPECT_EQ(Object_Count(), 514);
    EXPECT_EQ(Object_Exists(1), 0);
    EXPECT_EQ(Object_Get(1), nullptr);
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    EXPECT_STREQ(Object_GetName(-1), "<undefined>");
    EXPECT_STREQ(Object_GetName(513), "o513");
    EXPECT_EQ(Object_Find("oA"), 0);
    EXPECT_EQ(Object_Find("dup"), 512);  // bucket 0 comes before bucket 2
    // Name lookup is case-sensitive: "DUP" finds nothing.
    EXPECT_EQ(Object_Find("DUP"), -1);

    // Object_Add appends at the next index and builds the default name from that index.
    EXPECT_EQ(Object_Add(), 514);
    EXPECT_STREQ(Object_GetName(514), "__newobject514");
    EXPECT_EQ(Object_Count(), 515);
    EXPECT_TRUE(Object_Delete(514));
    EXPECT_TRUE(Object_Delete(514));  // also when nothing is there
    EXPECT_EQ(Object_Exists(514), 0);
}

TEST_F(ObjectStore, OwnEventsWinOverInheritedOnesNearestAncestorFirst) {
    ArchiveWriter w;
    ObjectDef grand = Obj("grand");
    grand.events = {Ev(EVENT_STEP, 0), Ev(EVENT_DRAW, 0), Ev(EVENT_OTHER, 10)};
    ObjectDef parent = Obj("parent", 0);
    parent.events = {Ev(EVENT_STEP, 0)};
    ObjectDef child = Obj("child", 1);
    child.events = {Ev(EVENT_DRAW, 0)};
    ObjectDef orphan = Obj("orphan", 57);  // names no object
    w.AddObject(grand);
    w.AddObject(parent);
    w.AddObject(child);
    w.AddObject(orphan);
    ASSERT_TRUE(Load(w));

    const CObject* c = Object_Get(2);
    // The child has no Step event of its own. It gets the parent's (index 1), not the
    // grandparent's, because the nearest ancestor wins.
    EXPECT_EQ(c->FindEvent(EVENT_STEP, 0), Object_Get(1)->FindOwnEvent(EVENT_STEP, 0));
    EXPECT_EQ(c->FindEvent(EVENT_DRAW, 0)->owner, 2);
    // Other 10 exists only on the grandparent, two levels up, and still reaches the child.
    EXPECT_EQ(c->FindEvent(EVENT_OTHER, 10)->owner, 0);
    EXPECT_EQ(c->FindOwnEvent(EVENT_STEP, 0), nullptr);
    EXPECT_TRUE(c->IsDescendantOf(0));
    // An object does not count as its own descendant.
    EXPECT_FALSE(c->IsDescendantOf(2));
    EXPECT_FALSE(c->IsDescendantOf(3));

    const CObject* o = Object_Get(3);
    // Parent 57 is past the last index, so no parent is linked and nothing is inherited.
    EXPECT_EQ(o->pParent, nullptr);
    EXPECT_EQ(o->events.Count(), 0);
    EXPECT_FALSE(o->IsDescendantOf(0));

    // The call goes through the non-const pointer from Object_Get. Afterwards only the child's own
    // Draw event is left.
    Object_Get(2)->RemoveInheritedEvents();
    EXPECT_EQ(c->events.Count(), 1);
    EXPECT_TRUE(c->HasEvent(EVENT_DRAW, 0));
}

TEST_F(ObjectStore, CollisionEventsWidenToDescendantsUnlessANearerEventExists) {
    // 0 A collides with P; 1 P has children 2 C1 and 3 C2; C2 has child 4 D.
    // 5 B collides with P and with C2. 6 E is a child of B.
    ArchiveWriter w;
    ObjectDef a = Obj("A");
    a.events = {Ev(EVENT_COLLISION, 1)};
    ObjectDef b = Obj("B");
    b.events = {Ev(EVENT_COLLISION, 1), Ev(EVENT_COLLISION, 3)};
    w.AddObject(a);
    w.AddObject(Obj("P"));
    w.AddObject(Obj("C1", 1));
    w.AddObject(Obj("C2", 1));
    w.AddObject(Obj("D", 3));
    w.AddObject(b);
    w.AddObject(Obj("E", 5));
    ASSERT_TRUE(Load(w));

    const CObject* A = Object_Get(0);
    const CEvent* withP = A->FindOwnEvent(EVENT_COLLISION, 1);
    // A's event for P (index 1) also answers for C1, C2 and D, and the returned pointer is the
    // same event each time.
    for (int32_t other : {1, 2, 3, 4}) EXPECT_EQ(A->FindEvent(EVENT_COLLISION, other), withP) << other;
    // B (index 5) is not under P, so nothing is widened to it.
    EXPECT_EQ(A->FindEvent(EVENT_COLLISION, 5), nullptr);

    const CObject* B = Object_Get(5);
    const CEvent* bWithP = B->FindOwnEvent(EVENT_COLLISION, 1);
    const CEvent* bWithC2 = B->FindOwnEvent(EVENT_COLLISION, 3);
    // B has no event for C1 (index 2), so its event for C1's parent P answers.
    EXPECT_EQ(B->FindEvent(EVENT_COLLISION, 2), bWithP);
    EXPECT_EQ(B->FindEvent(EVENT_COLLISION, 3), bWithC2);
    // D (index 4) is under both C2 and P. B's nearer event, the one for C2, wins.
    EXPECT_EQ(B->FindEvent(EVENT_COLLISION, 4), bWithC2);
    // The child inherits the parent's widened entries.
    const CObject* E = Object_Get(6);
    EXPECT_EQ(E->FindEvent(EVENT_COLLISION, 2), bWithP);
    EXPECT_EQ(E->FindEvent(EVENT_COLLISION, 4), bWithC2);
}

TEST_F(ObjectStore, EventListsHoldAscendingIndicesAndCollisionPartnersAreMarked) {
    ArchiveWriter w;
    ObjectDef base = Obj("base");
    base.events = {Ev(EVENT_STEP, 0), Ev(EVENT_ALARM, 3), Ev(EVENT_COLLISION, 2)};
    ObjectDef kid = Obj("kid", 0);
    kid.events = {Ev(EVENT_KEYPRESS, 65), Ev(EVENT_DRAW, 77), Ev(EVENT_TRIGGER, 0)};
    w.AddObject(base);
    w.AddObject(Obj("idle"));
    w.AddObject(kid);
    ASSERT_TRUE(Load(w));
    // Pairs are only recorded when this flag is set before the lists are built.
    Object_RecordPairsFlag = true;
    Object_BuildEventLists();

    // Copies a list into a vector so it can be compared as a whole.
    auto list = [](int32_t type, int32_t subtype) {
        const SEventList& l = Object_EventList(type, subtype);
        return std::vector<int32_t>(l.objects, l.objects + l.count);
    };
    // kid (index 2) inherits Step and Alarm 3 from base, so it is listed after base. idle has no
    // events and is left out.
    EXPECT_EQ(list(EVENT_STEP, 0), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(list(EVENT_ALARM, 3), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(list(EVENT_KEYPRESS, 65), (std::vector<int32_t>{2}));
    EXPECT_EQ(list(EVENT_DRAW, 77), (std::vector<int32_t>{2}));
    // Collision and Trigger events get no per-event list, even though objects define them.
    EXPECT_TRUE(list(EVENT_COLLISION, 2).empty());
    EXPECT_TRUE(list(EVENT_TRIGGER, 0).empty());
    // A subtype or type outside the tracked range gives an empty list instead of failing.
    EXPECT_TRUE(list(EVENT_STEP, 300).empty());
    EXPECT_TRUE(list(99, 0).empty());

    // The collision flag is set on kid only through its inherited event.
    EXPECT_TRUE(Object_Get(0)->flags & OBJECT_COLLISION_EVENT);
    EXPECT_FALSE(Object_Get(1)->flags & OBJECT_COLLISION_EVENT);
    EXPECT_TRUE(Object_Get(2)->flags & OBJECT_COLLISION_EVENT);
    ASSERT_EQ(Object_CollisionPairCount(), 2);  // 0 with 2, and 2 (inherited) with itself
    EXPECT_EQ(Object_CollisionPairs()[0].a, 0);
    EXPECT_EQ(Object_CollisionPairs()[0].b, 2);
    EXPECT_EQ(Object_CollisionPairs()[0].objectB, Object_Get(2));
    EXPECT_EQ(Object_CollisionPairs()[1].a, 2);
    EXPECT_EQ(Object_CollisionPairs()[1].b, 2);
    Object_FreeEventLists();
}

// Two objects with events for each other make one pair, found from the
// lower index; a one-sided event from the higher index makes its own.
TEST_F(ObjectStore, CollisionPairsNameEachPartnershipOnce) {
    ArchiveWriter w;
    ObjectDef first = Obj("first"), second = Obj("second"), third = Obj("third");
    first.events = {Ev(EVENT_COLLISION, 1)};
    second.events = {Ev(EVENT_COLLISION, 0), Ev(EVENT_COLLISION, 1)};
    third.events = {Ev(EVENT_COLLISION, 0)};
    w.AddObject(first);
    w.AddObject(second);
    w.AddObject(third);
    ASSERT_TRUE(Load(w));
    Object_RecordPairsFlag = true;
    for (int build = 0; build < 2; ++build) {  // a rebuild finds the same pairs
        Object_BuildEventLists();
        struct Pair {
            int32_t a, b;
        };
        // first and second have events for each other, which gives one pair {0,1}. second also has
        // an event for itself, which gives {1,1}. third's one-sided event for first gives {2,0}.
        // Pairs come out in order of a.
        const Pair expected[] = {{0, 1}, {1, 1}, {2, 0}};
        ASSERT_EQ(Object_CollisionPairCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const SCollisionPairRecord& p = Object_CollisionPairs()[i];
            EXPECT_EQ(p.a, expected[i].a) << i;
            EXPECT_EQ(p.b, expected[i].b) << i;
            EXPECT_EQ(p.objectA, Object_Get(p.a)) << i;
            EXPECT_EQ(p.objectB, Object_Get(p.b)) << i;
            // Every recorded pair starts out active.
            EXPECT_EQ(p.active, 1) << i;
        }
    }
    Object_FreeEventLists();
}

TEST_F(ObjectStore, DamagedEntriesAreCleanLoadErrorsThatKeepTheStore) {
    ArchiveWriter good;
    good.AddObject(Obj("keep"));
    ASSERT_TRUE(Load(good));
    // Holds a copy of the archive that loaded the one-object store while the loop below runs.
    FixtureArchive kept(*archive);

    // Each case damages one word of a two-object chunk: the offset of that word
    // from the object's entry start, and the value written.
    struct Case {
        const char* what;
        uint32_t entryWord;  // byte offset inside entry 0, or ~0u for the chunk's count
        uint32_t value;
    };
    const Case cases[] = {
        {"count beyond the chunk", ~0u, 0x40000000u},
        {"name reference outside the archive", 0, 0x7FFFFFF0u},
        {"shape point count beyond the chunk", 64, 0x10000000u},
        {"negative point count", 64, 0xFFFFFFFFu},
        {"event-type count beyond the chunk", 80 + 16, 0x20000000u},
        {"event-list offset outside the chunk", 80 + 16 + 4, 0x7FFFFFF0u},
    };
    for (const Case& c : cases) {
        ArchiveWriter w;
        ObjectDef d = Obj("broken");
        d.points = {{1, 2}, {3, 4}};
        d.events = {Ev(EVENT_CREATE, 0)};
        w.AddObject(d);
        w.AddObject(Obj("second"));
        FixtureArchive damaged(w);
        // The ~0u marker selects the chunk's object count word. Any other value is added to the
        // start of entry 0.
        const uint32_t word = c.entryWord == ~0u ? w.ChunkDataOffset("OBJT") : w.EntryOffset("OBJT", 0) + c.entryWord;
        damaged.Put32(word, c.value);
        LogCapture log;
        // Each damaged load must fail, log a message mentioning OBJT, and leave the earlier store
        // of one object named "keep" as it was.
        EXPECT_FALSE(Object_Load(damaged.Chunk("OBJT"))) << c.what;
        EXPECT_TRUE(log.Contains("OBJT")) << c.what;
        EXPECT_EQ(Object_Count(), 1) << c.what;
        EXPECT_STREQ(Object_GetName(0), "keep") << c.what;
    }
}

TEST_F(ObjectStore, DamagedEventAndActionRecordsAreCleanLoadErrors) {
    ArchiveWriter w;
    ObjectDef d = Obj("broken");
    d.events = {Ev(EVENT_CREATE, 0)};
    w.AddObject(d);
    FixtureArchive archiveBytes(w);
    // Walk to the Create event's list, record and action by the stored offsets.
    const uint32_t table = w.EntryOffset("OBJT", 0) + 80;
    const uint32_t createList = archiveBytes.Get32(table + 4);
    const uint32_t record = archiveBytes.Get32(createList + 4);
    const uint32_t action = archiveBytes.Get32(record + 8);
    // Confirms that the walk reached the action record, whose word at +32 the writer leaves as 0.
    EXPECT_EQ(archiveBytes.Get32(action + 32), 0u);
    struct Case {
        uint32_t offset, value;
    };
    // The cases give the Create list a huge count, point its first record at offset 3, give the
    // record's field at +4 a huge value, and push its action offset near the top of the address
    // range.
    const Case cases[] = {{createList, 0x30000000u}, {createList + 4, 3}, {record + 4, 0x30000000u}, {record + 8, 0xFFFFFFF0u}};
    for (const Case& c : cases) {
        // Each case damages a fresh copy of the good bytes, so earlier cases do not add up.
        FixtureArchive damaged(archiveBytes.bytes);
        damaged.Put32(c.offset, c.value);
        LogCapture log;
        EXPECT_FALSE(Object_Load(damaged.Chunk("OBJT"))) << c.offset;
        // The store was empty before, and a failed load leaves it empty.
        EXPECT_EQ(Object_Count(), 0);
    }
}

TEST_F(ObjectStore, DeletingAnObjectLeavesNoPointerToItOrItsEvents) {
    ArchiveWriter w;
    ObjectDef parent = Obj("parent");
    parent.events = {Ev(EVENT_STEP, 0), Ev(EVENT_COLLISION, 2)};
    ObjectDef child = Obj("child", 0);
    child.events = {Ev(EVENT_DRAW, 0)};
    w.AddObject(parent);
    w.AddObject(child);
    w.AddObject(Obj("target"));
    ASSERT_TRUE(Load(w));
    Object_RecordPairsFlag = true;
    Object_BuildEventLists();
    ASSERT_TRUE(Object_Get(1)->HasEvent(EVENT_STEP, 0));
    // Parent 0 has a Collision event with target 2, and child 1 inherits it, which gives two
    // pairs.
    ASSERT_EQ(Object_CollisionPairCount(), 2);

    // Deleting the parent clears the child's parent pointer and removes the Step and Collision
    // events it inherited, leaving only its own Draw.
    EXPECT_TRUE(Object_Delete(0));
    const CObject* c = Object_Get(1);
    EXPECT_EQ(c->pParent, nullptr);
    EXPECT_FALSE(c->HasEvent(EVENT_STEP, 0));
    EXPECT_FALSE(c->HasEvent(EVENT_COLLISION, 2));
    EXPECT_TRUE(c->HasEvent(EVENT_DRAW, 0));
    ASSERT_EQ(Object_CollisionPairCount(), 1);  // until the lists are rebuilt
    // The one pair left belongs to the child, because the parent's pair went with it.
    EXPECT_EQ(Object_CollisionPairs()[0].a, 1);
    Object_FreeEventLists();
}

TEST_F(ObjectStore, RunTimeParentCyclesEndEveryWalk) {
    CInstanceWorld world;
    const int32_t a = world.AddObject("a");
    const int32_t b = world.AddObject("b", a);
    const int32_t c = world.AddObject("c");
    AddOwnEvent(a, EVENT_STEP, 0);
    AddOwnEvent(b, EVENT_DRAW, 0);
    // object_set_parent could close the loop: a -> b -> a.
    CObject* A = Object_Get(a);
    // Both the index and the pointer are set by hand to close the loop a -> b -> a.
    A->parentIndex = b;
    A->pParent = Object_Get(b);
    // The walk from a ends even though the chain loops, and gives false for the unrelated c.
    EXPECT_FALSE(A->IsDescendantOf(c));
    EXPECT_TRUE(A->IsDescendantOf(b));
    EXPECT_TRUE(Object_Get(b)->IsDescendantOf(b));  // through the loop
    // Preparing events again after re-parenting makes each object in the loop inherit the other's
    // event.
    Object_PrepareEvents();
    EXPECT_TRUE(A->HasEvent(EVENT_DRAW, 0));
    EXPECT_TRUE(Object_Get(b)->HasEvent(EVENT_STEP, 0));

    // ownInstances counts only a's own instances, while instanceCount also counts instances on the
    // ancestor b.
    CInstance* i = world.Create(a);
    EXPECT_EQ(A->ownInstances.count, 1);
    EXPECT_EQ(A->instanceCount, 1);
    EXPECT_EQ(Object_Get(b)->instanceCount, 1);
    // Moving the instance to c takes it out of the counts on both a and b.
    i->SetObjectIndex(c, true);
    EXPECT_EQ(A->instanceCount, 0);
    EXPECT_EQ(Object_Get(b)->instanceCount, 0);
}

TEST(EventMap, MatchesAModelThroughInsertsRemovesAndGrowth) {
    CEventMap map;
    // A new map starts with 8 slots.
    EXPECT_EQ(map.Capacity(), 8);
    std::vector<CEvent> events(64);
    std::map<uint64_t, CEvent*> model;
    // The fixed seed makes the random sequence the same on every run.
    std::mt19937 random(7);
    for (int step = 0; step < 4000; ++step) {
        // The keys come from 15 types and 40 subtypes, 600 in all. About one step in three is a
        // removal.
        const uint64_t key = Event_Key(int32_t(random() % 15), int32_t(random() % 40));
        if (random() % 3 == 0) {
            // Remove returns true only when the key was present, just as erase returns 1.
            EXPECT_EQ(map.Remove(key), model.erase(key) == 1);
        } else {
            CEvent* value = &events[random() % events.size()];
            // Inserting a key that is already present replaces its value without adding a new
            // entry, because the count has to match the model's.
            map.Insert(key, value);
            model[key] = value;
        }
        ASSERT_EQ(map.Count(), int32_t(model.size()));
    }
    // After the random steps, every one of the 600 keys must give the model's value, or null when
    // the model lacks it.
    for (int32_t type = 0; type < 15; ++type)
        for (int32_t subtype = 0; subtype < 40; ++subtype) {
            auto found = model.find(Event_Key(type, subtype));
            EXPECT_EQ(map.Find(Event_Key(type, subtype)), found == model.end() ? nullptr : found->second);
        }

    // Growth: the capacity doubles before the insert that finds the count past
    // the threshold (4 at 8 slots, then 60 %).
    CEventMap grown;
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 12; ++i) {
        grown.Insert(Event_Key(EVENT_ALARM, i), &events[0]);
        capacities.push_back(grown.Capacity());
    }
    // At 8 slots the threshold is 4, so the sixth insert finds 5 and doubles to 16. At 16 slots,
    // 60% is 9.6, so the eleventh insert finds 10 and doubles to 32.
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 8, 8, 8, 8, 16, 16, 16, 16, 16, 32, 32}));
}

// Keys at and past the edges of the common types and small subtypes (negative
// and timeline types, collision subtypes of large object indices) answer as a
// model does through inserts, removals and a clear.
TEST(EventMap, KeysAtEveryEdgeAnswerAsAModelDoes) {
    // The values include negative, zero, boundary (15, 64, 256) and large types and subtypes,
    // giving 49 keys.
    const int32_t types[] = {-2, -1, 0, 4, 14, 15, 100000};
    const int32_t subtypes[] = {-1, 0, 63, 64, 255, 256, 1000};
    std::vector<uint64_t> keys;
    for (int32_t type : types)
        for (int32_t subtype : subtypes) keys.push_back(Event_Key(type, subtype));
    CEventMap map;
    CEvent event;
    std::set<uint64_t> model;
    // After every step, both Find and Contains must agree with the model for all 49 keys.
    const auto agree = [&](int step) {
        for (uint64_t key : keys) {
            const bool held = model.count(key) == 1;
            ASSERT_EQ(map.Find(key), held ? &event : nullptr) << "step " << step << " key " << std::hex << key;
            ASSERT_EQ(map.Contains(key), held) << "step " << step << " key " << std::hex << key;
        }
    };
    std::mt19937 random(11);
    for (int step = 0; step < 3000; ++step) {
        const uint64_t key = keys[random() % keys.size()];
        if (random() % 3 == 0) {
            ASSERT_EQ(map.Remove(key), model.erase(key) == 1);
        } else {
            map.Insert(key, &event);
            model.insert(key);
        }
        agree(step);
        // Halfway through, Clear must empty the map and leave it ready for the inserts and
        // removals that follow.
        if (step == 1500) {
            map.Clear();
            model.clear();
            agree(step);
        }
    }
}

}  // namespace

TEST_F(ObjectStore, AnEntryWithTheSpriteWordsTopBitMarksTheLoadedStore) {
    struct Case {
        uint32_t sprite;
        bool marked;
    };
    // 0xFFFFFFFF (no sprite) has the top bit set too.
    const Case cases[] = {{0xFFFFFFFFu, true}, {0x80000005u, true}, {5u, false}};
    for (const Case& c : cases) {
        ObjectDef d = Obj("oOther");
        d.sprite = c.sprite;
        ArchiveWriter only;
        only.AddObject(d);
        ASSERT_TRUE(Load(only));
        EXPECT_EQ(Object_SpriteMarkerSeen(), c.marked) << std::hex << c.sprite;
        // Freeing the store resets the marker, so each case starts unmarked.
        Object_FreeAll();
        EXPECT_FALSE(Object_SpriteMarkerSeen());
    }
}
