// Script objects: slot maps and their cells, pointer sets, the object table,
// recycling, named properties and the write barrier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_Slot.h"
#include "Object/Object_Instance.h"
#include "Variable/Variable_Names.h"

namespace {

// The slot number whose hash reduces to 0, the empty-bucket marker.
int32_t KeyWithZeroHash() {
    uint32_t inverse = 0x9E3779B1u;  // Newton's iteration for the inverse mod 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - 0x9E3779B1u * inverse;
    return static_cast<int32_t>((0u - inverse) & 0x7FFFFFFFu);
}

// Each test starts and ends with an empty object pool and freshly set-up variable tables. Allocate
// and RecycledCount therefore see only what the test itself released.
struct ScriptObjectTest : testing::Test {
    void SetUp() override {
        // Objects earlier tests recycled would be handed out first.
        CScriptObject::FreeRecycled();
        // Emptying the pool comes before Init so no object recycled under older variable tables is
        // handed out after them.
        Code_Variable_Init(4, 4);
    }
    void TearDown() override {
        CScriptObject::FreeRecycled();
        Code_Variable_Free();
    }
};

// Growth is checked before an entry is counted, and only when the count is strictly above the
// threshold. The 5th insert sees count 4 and does not grow. The 6th sees 5 > 4 and doubles to 16
// buckets with threshold floor(16 * 0.6) = 9.
TEST_F(ScriptObjectTest, SlotMapStartsAt8BucketsAndGrowsWhenCountExceedsThreshold) {
    CScriptObject* object = CScriptObject::Allocate(4, VALUE_UNSET, false);
    ASSERT_EQ(object->slotMap, nullptr);
    object->GetOrAddSlot(0);
    ASSERT_NE(object->slotMap, nullptr);
    EXPECT_EQ(object->slotMap->capacity, 8);
    EXPECT_EQ(object->slotMap->threshold, 4);
    for (int32_t n = 1; n < 5; ++n) object->GetOrAddSlot(n);
    EXPECT_EQ(object->slotMap->capacity, 8) << "the fifth insert finds count 4, not above the threshold";
    object->GetOrAddSlot(5);
    EXPECT_EQ(object->slotMap->capacity, 16);
    EXPECT_EQ(object->slotMap->threshold, 9);
    EXPECT_EQ(object->slotMap->count, 6);
    delete object;
}

// Buckets hold pointers to cells, so rehashing moves only the bucket entries. One hundred more
// keys push the map through several doublings (108 entries end at 256 buckets), and the first
// eight cells must keep both their address and their value.
TEST_F(ScriptObjectTest, CellsKeepTheirAddressAndValueWhileTheMapGrows) {
    CScriptObject* object = CScriptObject::Allocate(4, VALUE_UNSET, false);
    std::vector<SValue*> cells;
    for (int32_t n = 0; n < 8; ++n) {
        cells.push_back(object->GetOrAddSlot(n * 7));
        cells.back()->SetReal(n);
    }
    // The first eight keys are multiples of 7 below 50, so the filler keys from 1000 upward never
    // replace them.
    for (int32_t n = 1000; n < 1100; ++n) object->GetOrAddSlot(n)->SetString("filler");
    for (int32_t n = 0; n < 8; ++n) {
        EXPECT_EQ(object->GetOrAddSlot(n * 7), cells[n]);
        EXPECT_EQ(object->FindSlot(n * 7), cells[n]);
        EXPECT_EQ(cells[n]->real, n);
    }
    delete object;
}

// FindSlot only looks keys up: the count stays 1 after a miss. GetOrAddSlot gives a new cell the
// fill kind passed to Allocate, with a zeroed payload.
TEST_F(ScriptObjectTest, FindSlotDoesNotCreateAndNewCellsHoldTheFillKind) {
    CScriptObject* object = CScriptObject::Allocate(4, VALUE_UNSET, false);
    EXPECT_EQ(object->FindSlot(3), nullptr);
    object->GetOrAddSlot(1);
    EXPECT_EQ(object->FindSlot(3), nullptr);
    EXPECT_EQ(object->slotMap->count, 1);
    SValue* cell = object->GetOrAddSlot(3);
    EXPECT_EQ(cell->Kind(), VALUE_UNSET);
    EXPECT_EQ(cell->v64, 0);
    delete object;

    CScriptObject* undefinedFill = CScriptObject::Allocate(4, VALUE_UNDEFINED, false);
    EXPECT_EQ(undefinedFill->GetOrAddSlot(2)->Kind(), VALUE_UNDEFINED);
    delete undefinedFill;
}

// Keys probed against a reference set: present keys find their own cell,
// absent keys find nothing, whatever the clustering (including the key whose
// reduced hash collides with the empty marker).
TEST(SlotMap, LookupsAgreeWithAReferenceSet) {
    // A fixed seed keeps the key sequence the same on every run. Keys 0 to 63 add a dense run of
    // neighbouring keys alongside the random ones.
    std::mt19937 random(7);
    std::vector<int32_t> keys;
    for (int i = 0; i < 3000; ++i) keys.push_back(static_cast<int32_t>(random() % 200000));
    for (int32_t k = 0; k < 64; ++k) keys.push_back(k);
    keys.push_back(KeyWithZeroHash());
    ASSERT_EQ(HashInteger(KeyWithZeroHash()) & 0x7FFFFFFFu, 0u);

    CSlotMap* map = CSlotMap::New(8);
    std::set<int32_t> present;
    // Each key position has its own cell, so a wrong lookup returns a visibly different address.
    std::vector<SValue> cells(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // Repeated random keys are skipped, so the count must equal the number of distinct keys.
        if (present.count(keys[i])) continue;
        map->Insert(keys[i], &cells[i]);
        present.insert(keys[i]);
    }
    EXPECT_EQ(map->count, static_cast<int32_t>(present.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        SValue* found = map->Find(keys[i]);
        ASSERT_NE(found, nullptr) << keys[i];
        EXPECT_EQ(map->Find(keys[i]), found);
    }
    // The random keys are all below 200000, so this range probes the miss path.
    for (int32_t k = 200000; k < 201000; ++k) EXPECT_EQ(map->Find(k), nullptr);
    // Inserting a key again replaces its cell without a second entry.
    SValue replacement;
    map->Insert(keys[0], &replacement);
    EXPECT_EQ(map->Find(keys[0]), &replacement);
    EXPECT_EQ(map->count, static_cast<int32_t>(present.size()));
    CSlotMap::Delete(map);
}

// The map's own adding (a miss placed from where the lookup stopped, an empty
// bucket filled directly) against a plain robin-hood table that places every
// entry from its home bucket and grows by the same rule. Keys are drawn so
// that many share a home near the end of the bucket array and their runs wrap
// around to the front; after every step both tables must hold the same entry
// in every bucket, and lookups must agree.
TEST(SlotMap, AddingAgreesBucketForBucketWithAPlainRobinHoodTable) {
    // The reference table treats a hash of 0 as an empty bucket and treats equal hashes as the
    // same key. Its Find scans every bucket, so a probing fault cannot hide in both tables at
    // once.
    struct Reference {
        std::vector<SSlotBucket> buckets = std::vector<SSlotBucket>(8, SSlotBucket{nullptr, 0, 0});
        int32_t count = 0;
        int32_t threshold = 4;

        uint32_t Mask() const { return static_cast<uint32_t>(buckets.size() - 1); }
        // Robin-hood placement: the entry being carried takes over a bucket whose resident sits
        // closer to its own home. The displaced resident is then carried onward, with its distance
        // recomputed from its home. For example, with mask 7, a resident of home 6 found at bucket
        // 1 is (1 - 6) & 7 = 3 from home.
        void Place(SSlotBucket entry) {
            const uint32_t m = Mask();
            uint32_t i = entry.hash & m;
            for (uint32_t distance = 0;; ++distance, i = (i + 1) & m) {
                SSlotBucket& b = buckets[i];
                if (b.hash == 0) {
                    b = entry;
                    return;
                }
                if (b.hash == entry.hash) {
                    b.cell = entry.cell;
                    // Insert already counted this entry, so replacing an existing key takes the
                    // count back down.
                    --count;
                    return;
                }
                if (((i - b.hash) & m) < distance) {
                    std::swap(b, entry);
                    distance = (i - entry.hash) & m;
                }
            }
        }
        // This mirrors the map's rule: grow only when the count is already above the threshold,
        // double the bucket array, set the threshold to 60 percent of the new size rounded down,
        // and re-place every old entry from its home bucket.
        void Insert(int32_t key, SValue* cell) {
            if (count > threshold) {
                std::vector<SSlotBucket> old(buckets.size() * 2, SSlotBucket{nullptr, 0, 0});
                old.swap(buckets);
                threshold = static_cast<int32_t>(static_cast<float>(buckets.size()) * 0.6f);
                for (const SSlotBucket& b : old)
                    if (b.hash) Place(b);
            }
            ++count;
            Place(SSlotBucket{cell, key, SlotMap_Hash(key)});
        }
        SValue* Find(int32_t key) const {
            for (const SSlotBucket& b : buckets)
                if (b.hash && b.key == key) return b.cell;
            return nullptr;
        }
    };

    std::mt19937 random(11);
    // Keys whose hash ends in 62, 63 or 0 modulo 64: homes in the last two and
    // the first bucket of every array up to 64 buckets, runs that wrap.
    std::vector<int32_t> clustered;
    // Masks up to 63 keep only the hash's low bits. Low bits 62, 63 and 0 therefore land in the
    // last two buckets or the first one at every capacity from 4 to 64. With 8 buckets, for
    // example, they give homes 6, 7 and 0.
    for (int32_t k = 0; clustered.size() < 400; ++k) {
        const uint32_t low = SlotMap_Hash(k) & 63u;
        if (low >= 62 || low == 0) clustered.push_back(k);
    }
    clustered.push_back(KeyWithZeroHash());

    for (int round = 0; round < 12; ++round) {
        CSlotMap* map = CSlotMap::New(8);
        Reference reference;
        std::vector<SValue*> taken;
        std::vector<SValue> replacements(64);
        const int steps = 40 + round * 30;
        for (int step = 0; step < steps; ++step) {
            // Two steps in three draw a clustered key; the rest draw a random key below 5000.
            const int32_t key = random() % 3 ? clustered[random() % clustered.size()] : static_cast<int32_t>(random() % 5000);
            const uint32_t kind = random() % 2 ? VALUE_UNSET : VALUE_UNDEFINED;
            // One step in four is a lookup and one is a plain Insert. The remaining half go
            // through FindOrAdd, the path that places a miss from where its probe stopped.
            switch (random() % 4) {
                case 0:
                    ASSERT_EQ(map->Find(key), reference.Find(key)) << "step " << step;
                    break;
                case 1: {
                    // Replacing the cell of a key, or entering a cell the test owns.
                    SValue* cell = &replacements[random() % replacements.size()];
                    map->Insert(key, cell);
                    reference.Insert(key, cell);
                    break;
                }
                default: {
                    SValue* known = reference.Find(key);
                    // A known key must get back its existing cell. A new key must get a cleared
                    // cell holding the requested kind. Such a cell comes from the shared cell
                    // pool, so it is recorded for return.
                    SValue* cell = map->FindOrAdd(key, kind);
                    ASSERT_NE(cell, nullptr);
                    if (known) {
                        ASSERT_EQ(cell, known) << "step " << step;
                    } else {
                        EXPECT_EQ(cell->v64, 0);
                        EXPECT_EQ(cell->flags, 0u);
                        EXPECT_EQ(cell->kind, kind);
                        taken.push_back(cell);
                        reference.Insert(key, cell);
                    }
                    break;
                }
            }
            // The bucket array is compared in full after every step, not just lookups. Any
            // difference in robin-hood order shows up at the step that caused it.
            ASSERT_EQ(map->capacity, static_cast<int32_t>(reference.buckets.size())) << "step " << step;
            ASSERT_EQ(map->count, reference.count) << "step " << step;
            ASSERT_EQ(map->threshold, reference.threshold);
            for (int32_t i = 0; i < map->capacity; ++i) {
                const SSlotBucket& got = map->buckets[i];
                const SSlotBucket& want = reference.buckets[size_t(i)];
                ASSERT_EQ(got.hash, want.hash) << "step " << step << " bucket " << i;
                if (want.hash) {
                    ASSERT_EQ(got.key, want.key) << "step " << step << " bucket " << i;
                    ASSERT_EQ(got.cell, want.cell) << "step " << step << " bucket " << i;
                }
            }
        }
        // Some clustered keys may fall in this range, so the check is agreement with the
        // reference, not absence.
        for (int32_t k = 5000; k < 5200; ++k) EXPECT_EQ(map->Find(k), reference.Find(k));
        // Only cells that FindOrAdd handed out go back to the pool; the replacements belong to the
        // test.
        for (SValue* cell : taken) Slot_RecycleCell(cell);
        CSlotMap::Delete(map);
    }
}

// A bucket array let go at a kept capacity comes back to the next map of that
// capacity with every bucket empty, however it was let go: a map deleted with
// its entries, the array a map outgrew, and the maps of objects cleared on the
// main thread and on the collector's (whose cells wait on a list).
TEST_F(ScriptObjectTest, KeptBucketArraysComeBackEmpty) {
    // Thirty entries take a map from 8 buckets through 16 and 32 to 64 (the 20th insert sees 19 >
    // 19 fail, and the 21st sees 20 > 19 and grows), so every case lets go of a 64-bucket array.
    std::vector<SValue> cells(64);
    auto filledMap = [&cells] {
        CSlotMap* map = CSlotMap::New(64);
        for (int32_t k = 0; k < 30; ++k) map->Insert(k * 3, &cells[size_t(k)]);
        return map;
    };
    auto filledObject = [] {
        CScriptObject* object = CScriptObject::Allocate(4, VALUE_UNSET, false);
        for (int32_t n = 0; n < 30; ++n) object->GetOrAddSlot(n)->SetReal(n);
        EXPECT_EQ(object->slotMap->capacity, 64);
        return object;
    };
    struct Case {
        const char* name;
        std::function<SSlotBucket*()> letGo;  // answers the array let go
    };
    const Case cases[] = {
        {"deleted with entries",
         [&] {
             CSlotMap* map = filledMap();
             SSlotBucket* buckets = map->buckets;
             CSlotMap::Delete(map);
             return buckets;
         }},
        {"outgrown",
         [&] {
             CSlotMap* map = filledMap();
             SSlotBucket* buckets = map->buckets;
             // The 40th entry finds count 39 above the 64-bucket threshold of 38 and doubles the
             // map to 128. The 64-bucket array is let go while its entries are still in it.
             for (int32_t k = 30; k < 40; ++k) map->Insert(k * 3, &cells[size_t(k)]);
             EXPECT_EQ(map->capacity, 128);
             CSlotMap::Delete(map);
             return buckets;
         }},
        {"object cleared",
         [&] {
             CScriptObject* object = filledObject();
             SSlotBucket* buckets = object->slotMap->buckets;
             // Without a head and tail, Clear hands each cell straight back.
             CScriptObject::Clear(object, false, nullptr, nullptr);
             delete object;
             return buckets;
         }},
        {"object cleared off the main thread",
         [&] {
             CScriptObject* object = filledObject();
             SSlotBucket* buckets = object->slotMap->buckets;
             SValue* head = nullptr;
             SValue* tail = nullptr;
             // With a head and tail, Clear chains the cells into a list for the caller, and the
             // test returns that list itself.
             CScriptObject::Clear(object, false, &head, &tail);
             Slot_RecycleCellList(head, tail);
             delete object;
             return buckets;
         }},
    };
    for (const Case& c : cases) {
        SSlotBucket* letGo = c.letGo();
        CSlotMap* map = CSlotMap::New(64);
        // The array let go last is the first one handed out again, so each case checks exactly the
        // array it released.
        ASSERT_EQ(map->buckets, letGo) << c.name << ": the next map takes the array just let go";
        for (int32_t i = 0; i < 64; ++i) {
            const SSlotBucket& b = map->buckets[i];
            ASSERT_TRUE(b.cell == nullptr && b.key == 0 && b.hash == 0) << c.name << ", bucket " << i;
        }
        // These are the keys the filled map held, so any bucket left uncleared would turn up as a
        // stale hit.
        for (int32_t k = 0; k < 40; ++k) EXPECT_EQ(map->Find(k * 3), nullptr) << c.name;
        CSlotMap::Delete(map);
    }
}

// More new variables than the recycled cells and two blocks of fresh cells
// hold: every one gets its own cleared cell holding the kind, also where a
// block runs out, and is found under its key.
TEST(SlotMap, NewCellsOutlastingTheRecycledOnesAndABlock) {
    // The count is measured against the pool's current size, so the run empties the recycled cells
    // and then goes on into fresh ones.
    const int32_t n = Slot_RecycledCellCount() + 140000;
    CSlotMap* map = CSlotMap::New(8);
    std::vector<SValue*> cells;
    cells.reserve(size_t(n));
    for (int32_t k = 0; k < n; ++k) {
        SValue* cell = map->FindOrAdd(k, VALUE_UNDEFINED);
        ASSERT_TRUE(cell->v64 == 0 && cell->flags == 0 && cell->kind == VALUE_UNDEFINED) << k;
        cell->v64 = k;
        cells.push_back(cell);
    }
    EXPECT_EQ(map->count, n);
    std::vector<SValue*> sorted = cells;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, any cell handed out twice sits next to its copy.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a cell handed out twice";
    for (int32_t k = 0; k < n; ++k) {
        ASSERT_EQ(map->Find(k), cells[size_t(k)]) << k;
        ASSERT_EQ(cells[size_t(k)]->v64, k);
    }
    for (SValue* cell : cells) Slot_RecycleCell(cell);
    CSlotMap::Delete(map);
}

// Released cells come back last released first: single cells, a list handed
// over from the collector (its head first) and more cells than the waiting
// room held before, each exactly once, then fresh ones.
TEST(SlotMap, RecycledCellsComeBackLastReleasedFirst) {
    CSlotMap* map = CSlotMap::New(8);
    // The first 9000 cells are released one by one. The last five are released together as one
    // list.
    constexpr int32_t kSingles = 9000, kListed = 5;
    std::vector<SValue*> cells;
    for (int32_t k = 0; k < kSingles + kListed; ++k) cells.push_back(map->FindOrAdd(k, VALUE_UNDEFINED));
    // Cells other tests released and these did not take.
    const int32_t before = Slot_RecycledCellCount();
    // Released: the singles one by one, then the last five as a list.
    for (int32_t k = 0; k < kSingles; ++k) Slot_RecycleCell(cells[size_t(k)]);
    // The list is linked through each cell's ptr field, from the head at cell 9000 to the tail at
    // cell 9004.
    for (int32_t k = kSingles; k < kSingles + kListed - 1; ++k) cells[size_t(k)]->ptr = cells[size_t(k) + 1];
    Slot_RecycleCellList(cells[kSingles], cells[size_t(kSingles + kListed - 1)]);
    EXPECT_EQ(Slot_RecycledCellCount(), before + kSingles + kListed);

    // The expected order is the five listed cells from head to tail, then the singles from the
    // last released back to the first.
    std::vector<SValue*> expected(cells.begin() + kSingles, cells.end());
    for (int32_t k = kSingles - 1; k >= 0; --k) expected.push_back(cells[size_t(k)]);
    std::set<SValue*> taken;
    for (size_t i = 0; i < expected.size(); ++i) {
        // A cell taken from the pool must come back cleared and holding the new kind, whatever it
        // held before.
        SValue* cell = map->FindOrAdd(100000 + int32_t(i), VALUE_REAL);
        ASSERT_EQ(cell, expected[i]) << "take " << i;
        ASSERT_TRUE(cell->v64 == 0 && cell->flags == 0 && cell->kind == VALUE_REAL) << "take " << i;
        taken.insert(cell);
    }
    EXPECT_EQ(Slot_RecycledCellCount(), before);
    // The pool is back to its earlier size. Taking that many cells plus three fresh ones must
    // never yield a cell this test still holds.
    for (int32_t i = 0; i < before + 3; ++i) EXPECT_EQ(taken.count(Slot_NewCell()), 0u) << "a cell handed out twice";
    CSlotMap::Delete(map);
}

TEST(PointerSet, InsertRemoveAndPointersSharingAHash) {
    CPointerSet set;
    // The 64 KiB buffer gives 256 groups of 256 neighbouring addresses, so many inserted pointers
    // share a hash.
    std::vector<char> storage(1 << 16);
    std::set<const void*> reference;
    std::mt19937 random(3);
    // Neighbouring bytes share a hash (the low 8 bits are dropped).
    for (int i = 0; i < 4000; ++i) {
        const void* p = &storage[random() % storage.size()];
        if (random() % 3 == 0) {
            set.Remove(p);
            reference.erase(p);
        } else {
            set.Insert(p, const_cast<void*>(p));
            reference.insert(p);
        }
        // The count is checked after every step, so removing an absent pointer and re-inserting a
        // present one must each leave it right.
        ASSERT_EQ(set.Count(), static_cast<int32_t>(reference.size()));
    }
    // Every 37th byte is probed, mixing members with non-members that share their hash.
    for (size_t i = 0; i < storage.size(); i += 37) EXPECT_EQ(set.Contains(&storage[i]), reference.count(&storage[i]) == 1);
    for (const void* p : reference) EXPECT_TRUE(set.Contains(p));
    const int32_t capacity = set.Capacity();
    // Clear empties the set but keeps its capacity.
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.Capacity(), capacity);
    EXPECT_FALSE(set.Contains(*reference.begin()));
}

TEST_F(ScriptObjectTest, ObjectTableGrowsByHalfAndReusesFreedEntries) {
    std::vector<CScriptObject*> objects;
    // Other tests may leave objects alive, so counts are taken relative to this starting value.
    const int32_t before = GC_LiveObjectCount();
    for (int i = 0; i < 300; ++i) objects.push_back(new CScriptObject(0, VALUE_UNSET));
    EXPECT_EQ(GC_LiveObjectCount(), before + 300);
    EXPECT_GE(GC_ObjectTableCapacity(), 300);
    std::set<int32_t> indexes;
    for (CScriptObject* o : objects) {
        ASSERT_GE(o->tableIndex, 0);
        EXPECT_EQ(GC_ObjectTableEntry(o->tableIndex), o);
        indexes.insert(o->tableIndex);
    }
    // Every live object must have its own table index, and that entry must point back to it.
    EXPECT_EQ(indexes.size(), objects.size());
    const int32_t freed = objects[10]->tableIndex;
    delete objects[10];
    // Deleting an object empties its table entry, and the next new object lands in that same
    // entry.
    EXPECT_EQ(GC_ObjectTableEntry(freed), nullptr);
    CScriptObject* next = new CScriptObject(0, VALUE_UNSET);
    EXPECT_EQ(next->tableIndex, freed) << "the hint falls back to the freed entry";
    objects[10] = next;
    for (CScriptObject* o : objects) delete o;
    EXPECT_EQ(GC_LiveObjectCount(), before);
}

TEST_F(ScriptObjectTest, RecycleReleasesSlotsAndTheNextAllocateReusesTheObject) {
    CScriptObject* object = CScriptObject::Allocate(4, VALUE_UNSET, false);
    // The slot holds its own copy of the string, which raises the reference count to 2.
    SValue text = SValue::String("kept elsewhere");
    *object->GetOrAddSlot(0) = text;
    EXPECT_EQ(text.pString->refCount, 2);
    object->className = "Object";
    const int32_t cellsBefore = Slot_RecycledCellCount();

    // Recycling drops the slot's string reference, leaves the table, clears the class name and
    // puts the one cell back in the pool. The empty 8-bucket map stays with the object.
    CScriptObject::Recycle(object, true);
    EXPECT_EQ(text.pString->refCount, 1);
    EXPECT_EQ(object->tableIndex, -1);
    EXPECT_EQ(object->className, nullptr);
    EXPECT_EQ(Slot_RecycledCellCount(), cellsBefore + 1);
    ASSERT_NE(object->slotMap, nullptr) << "an 8-bucket map is kept for the next user";
    EXPECT_EQ(object->slotMap->count, 0);

    // The pool was emptied in SetUp, so this Allocate must return the object just recycled, now
    // with the new variable count. Its slot 0 starts empty and takes the pooled cell back.
    CScriptObject* again = CScriptObject::Allocate(6, VALUE_UNSET, false);
    EXPECT_EQ(again, object);
    EXPECT_GE(again->tableIndex, 0);
    EXPECT_EQ(again->variableCount, 6);
    EXPECT_EQ(again->FindSlot(0), nullptr);
    EXPECT_EQ(again->GetOrAddSlot(0)->Kind(), VALUE_UNSET);
    EXPECT_EQ(Slot_RecycledCellCount(), cellsBefore) << "the cell came from the recycled list";

    // Twenty slots grow the map to 32 buckets. Recycling drops a map of that size, though the
    // object itself still goes to the pool, which now holds just this one.
    for (int32_t n = 0; n < 20; ++n) again->GetOrAddSlot(n);
    CScriptObject::Recycle(again, true);
    EXPECT_EQ(again->slotMap, nullptr) << "a grown map is not kept";
    EXPECT_EQ(CScriptObject::RecycledCount(), 1);
}

TEST_F(ScriptObjectTest, FunctionObjectsAreDeletedRatherThanRecycled) {
    SValue function;
    // A new function object is an object value whose class kind is function and whose kind name is
    // "method".
    function.InitNewFunctionObject();
    ASSERT_EQ(function.Kind(), VALUE_OBJECT);
    ASSERT_NE(function.pObj, nullptr);
    EXPECT_EQ(function.pObj->classKind, OBJECT_KIND_FUNCTION);
    EXPECT_STREQ(function.KindName(), "method");
    const int32_t live = GC_LiveObjectCount();
    // Recycling a function object deletes it: the live count drops by one and the pool stays
    // empty.
    CScriptObject::Recycle(function.pObj, true);
    EXPECT_EQ(GC_LiveObjectCount(), live - 1);
    EXPECT_EQ(CScriptObject::RecycledCount(), 0);
}

TEST_F(ScriptObjectTest, NewObjectsAndLocalsHoldUnsetSlots) {
    SValue value;
    value.InitNewObject();
    ASSERT_NE(value.pObj, nullptr);
    // A plain new object is sized to the instance variable count, and its slots start unset.
    EXPECT_EQ(value.pObj->variableCount, Code_Variable_InstanceCount());
    EXPECT_EQ(value.pObj->GetOrAddSlot(2)->Kind(), VALUE_UNSET);
    EXPECT_STREQ(value.KindName(), "object");
    CScriptObject::Recycle(value.pObj, false);

    // Locals objects get the class name "Locals" and the requested variable count.
    CScriptObject* locals = VM_NewLocals(3);
    EXPECT_STREQ(locals->className, "Locals");
    EXPECT_EQ(locals->variableCount, 3);
    EXPECT_EQ(locals->GetOrAddSlot(0)->Kind(), VALUE_UNSET);
    CScriptObject::Recycle(locals, false);
}

TEST_F(ScriptObjectTest, CopiedSlotsAreIndependentCells) {
    CScriptObject* source = CScriptObject::Allocate(4, VALUE_UNSET, false);
    CScriptObject* target = CScriptObject::Allocate(4, VALUE_UNSET, false);
    source->GetOrAddSlot(0)->SetReal(1.0);
    SValue element = SValue::Real(5.0);
    // Storing at index 0 gives slot 1 an array, whose sharing is checked below.
    Code_SetIndexed(source->GetOrAddSlot(1), &element, 0);
    target->GetOrAddSlot(3)->SetString("replaced");

    // CopySlotsFrom drops the target's own slots and gives it a new cell for each source slot.
    // Writing one copy leaves the other alone.
    target->CopySlotsFrom(source);
    EXPECT_EQ(target->FindSlot(3), nullptr) << "the target's own slots are replaced";
    ASSERT_NE(target->FindSlot(0), nullptr);
    EXPECT_NE(target->FindSlot(0), source->FindSlot(0));
    target->FindSlot(0)->SetReal(2.0);
    EXPECT_EQ(source->FindSlot(0)->real, 1.0);

    // The array is shared until one side writes it.
    ASSERT_EQ(target->FindSlot(1)->pArray, source->FindSlot(1)->pArray);
    SValue other = SValue::Real(9.0);
    // Writing through the target's slot copies the array first, so the source still reads 5.0.
    Code_SetIndexed(target->FindSlot(1), &other, 0);
    SValue read;
    Code_GetIndexed(&read, source->FindSlot(1), 0);
    EXPECT_EQ(read.real, 5.0);
    Code_GetIndexed(&read, target->FindSlot(1), 0);
    EXPECT_EQ(read.real, 9.0);
    delete source;
    delete target;
}

TEST_F(ScriptObjectTest, PropertyDefinitionsStoreKindAndAttributes) {
    CScriptObject* object = CScriptObject::Allocate(4, VALUE_UNSET, false);
    // An integer property is stored as a real, with its attribute flags kept in the cell.
    object->AddIntProperty("count", 3, PROPERTY_ALL);
    SValue* cell = object->FindPropertyByName("count");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Kind(), VALUE_REAL);
    EXPECT_EQ(cell->real, 3.0);
    EXPECT_EQ(cell->flags, PROPERTY_ALL);
    EXPECT_TRUE(object->HasProperty("count"));
    EXPECT_FALSE(object->HasProperty("never_named"));

    // Defining an existing name again reuses the same cell, so the cell pointer taken earlier now
    // shows the new value and flags.
    object->AddStringProperty("count", "three", PROPERTY_ENUMERABLE);
    EXPECT_EQ(cell->Kind(), VALUE_STRING);
    EXPECT_STREQ(cell->pString->text, "three");
    EXPECT_EQ(cell->flags, PROPERTY_ENUMERABLE);
    object->AddBoolProperty("flag", true, 0);
    EXPECT_EQ(object->FindPropertyByName("flag")->Kind(), VALUE_BOOL);
    SValue value = SValue::String("copied");
    // The property holds its own reference to the string until the object is deleted.
    object->AddValueProperty("text", value, PROPERTY_WRITABLE);
    EXPECT_EQ(value.pString->refCount, 2);

    // Once the extensible flag is cleared, adding a property has no effect.
    object->objectFlags &= ~OBJECT_EXTENSIBLE;
    object->AddIntProperty("late", 1, PROPERTY_ALL);
    EXPECT_FALSE(object->HasProperty("late"));
    delete object;
    EXPECT_EQ(value.pString->refCount, 1);
}

TEST_F(ScriptObjectTest, WriteBarrierRemembersYoungObjectsStoredIntoOlderOnes) {
    // The barrier works only while the object model flag is on. It is set here and switched off
    // again at the end, because the flag is global and the last test needs it off.
    g_ObjectModel = true;
    CScriptObject* global = CScriptObject::Allocate(4, VALUE_UNSET, false);
    global->generation = 3;
    CScriptObject* young = CScriptObject::Allocate(4, VALUE_UNSET, false);
    // Storing a younger object into a generation-3 container remembers the young object in set 0
    // and the container in sets 1 and 2, but not in set 3.
    GC_WriteBarrier(global, young);
    EXPECT_TRUE(GC_IsRemembered(0, young));
    EXPECT_TRUE(GC_IsRemembered(1, global));
    EXPECT_TRUE(GC_IsRemembered(2, global));
    EXPECT_FALSE(GC_IsRemembered(3, global));

    CScriptObject* peer = CScriptObject::Allocate(4, VALUE_UNSET, false);
    GC_WriteBarrier(young, peer);  // equal generations
    GC_WriteBarrier(young, global);  // a younger container
    EXPECT_FALSE(GC_IsRemembered(0, peer));
    EXPECT_FALSE(GC_IsRemembered(3, global));

    // Property stores pass the barrier with the object as container.
    CScriptObject* fresh = CScriptObject::Allocate(4, VALUE_UNSET, false);
    global->AddObjectProperty("child", fresh, PROPERTY_ALL);
    EXPECT_TRUE(GC_IsRemembered(0, fresh));
    g_ObjectModel = false;
    // GC_Reset clears the remembered sets before the objects are deleted.
    GC_Reset();
    delete global;
    delete young;
    delete peer;
    delete fresh;
}

// This plain test uses no fixture. With the flag off, pushing an owner leaves none current, the
// barrier records nothing, and a full collection reports false.
TEST(GC, OwnerStackAndBarrierDoNothingWithTheObjectModelOff) {
    CScriptObject* a = new CScriptObject(0, VALUE_UNSET);
    CScriptObject* b = new CScriptObject(0, VALUE_UNSET);
    a->generation = 3;
    GC_PushOwner(a);
    EXPECT_EQ(GC_CurrentOwner(), nullptr);
    GC_PopOwner();
    GC_WriteBarrier(a, b);
    EXPECT_FALSE(GC_IsRemembered(0, b));
    EXPECT_FALSE(GC_FullCollect(nullptr));
    delete a;
    delete b;
}

}  // namespace
