// Slot maps, value cells and pointer sets.
#include "Code/Code_Slot.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <utility>

#include "Code/Code_SlotRelease.h"
#include "Code/Code_Value.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemoryPages.h"

namespace {

// capacity x 0.6, computed in single precision and truncated.
int32_t GrowthThreshold(int32_t capacity) { return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f); }

// Released cells wait on a stack of their addresses, the last released on
// top, and are taken again before any fresh one. Kept in an array rather than
// linked through the cells: by the time instances are made again the cells
// are cold, and a list would make every take wait on the previous cell's
// memory to learn where the next one is. From the array the cells a few
// takes ahead are asked for while the current one is used.
SValue** s_recycledCells = nullptr;
int32_t s_recycledCellCount = 0;
int32_t s_recycledCellCapacity = 0;

// Fresh cells are carved from blocks of many: one allocation (and one turn of
// the allocator's lock) for a whole object's variables instead of one each.
// Cells are never handed back to the allocator, only recycled, so a block
// lives as long as the program. A block is a page-backed region of 1 MiB:
// backing its pages in one request costs a fraction of faulting them in one
// by one as new instances reach them.
constexpr int32_t kCellsPerBlock = 65536;
SValue* s_carvedNext = nullptr;  // the next cell of the current block
SValue* s_carvedEnd = nullptr;   // the end of the current block

// Bucket arrays of the capacities the allocator does not pool (64 to 8192
// buckets), kept when a map grows past them or is deleted. The instances of
// one object grow their maps through the same capacities one after another:
// handing each outgrown array back to the general heap and asking for it again
// for the next instance churns the heap, and the churn grows with the number
// of instances alive. A kept array is empty but for the link in its first
// bucket: one let go with entries is cleared then, while the usual one, the
// map of a cleared object, was emptied bucket by bucket as its cells went, so
// taking one costs nothing. The kept arrays of one capacity form a list linked
// through their first bucket, so as many as a room freed at once wait for the
// next ones (up to a total budget).
constexpr int32_t kKeptSmallest = 64;
constexpr int32_t kKeptLargest = 8192;
constexpr size_t kKeptBudgetBytes = size_t(32) << 20;
struct SKeptBuckets {
    SSlotBucket* first;
    int32_t count;
};
SKeptBuckets s_keptBuckets[std::countr_zero(uint32_t(kKeptLargest)) - std::countr_zero(uint32_t(kKeptSmallest)) + 1];
size_t s_keptBytes = 0;

SKeptBuckets* KeptFor(int32_t capacity) {
    if (capacity < kKeptSmallest || capacity > kKeptLargest) return nullptr;
    return &s_keptBuckets[std::countr_zero(uint32_t(capacity)) - std::countr_zero(uint32_t(kKeptSmallest))];
}

// Bucket arrays of the kept capacities up to kSlabLargest come from
// page-backed slabs of kSlabBytes, carved in order and never returned: like
// cells they are only recycled (through the kept lists), whatever the budget.
constexpr int32_t kSlabLargest = 4096;
constexpr size_t kSlabBytes = size_t(1) << 20;
char* s_slabNext = nullptr;
size_t s_slabLeft = 0;

bool Carved(int32_t capacity) { return capacity >= kKeptSmallest && capacity <= kSlabLargest; }

// Carved arrays freed on the collector's thread, linked through their first
// bucket (next array in the cell, capacity in the key); the main thread takes
// the whole stack over into the kept lists.
std::atomic<SSlotBucket*> s_handedBack{nullptr};

void PushKept(SKeptBuckets* kept, SSlotBucket* buckets, size_t bytes) {
    buckets->cell = reinterpret_cast<SValue*>(kept->first);
    kept->first = buckets;
    ++kept->count;
    s_keptBytes += bytes;
}

void TakeHandedBack() {
    SSlotBucket* next = s_handedBack.exchange(nullptr, std::memory_order_acquire);
    while (SSlotBucket* buckets = next) {
        next = reinterpret_cast<SSlotBucket*>(buckets->cell);
        const int32_t capacity = buckets->key;
        PushKept(KeptFor(capacity), buckets, sizeof(SSlotBucket) * static_cast<size_t>(capacity));
    }
}

// Asks for the lines of the bucket array the next map of this size will take
// (up to 4 KiB). A new object's first variables land on buckets all over its
// array, each a miss on memory nobody touched since the array was let go or
// carved; asked for one object ahead, the lines are there when it comes.
void PrefetchBuckets(const void* next, size_t bytes) {
    const char* p = static_cast<const char*>(next);
    const size_t end = bytes < 4096 ? bytes : 4096;
    for (size_t at = 0; at < end; at += 64) __builtin_prefetch(p + at, 1);
}

SSlotBucket* CarveBuckets(size_t bytes) {
    if (s_slabLeft < bytes) {
        s_slabNext = static_cast<char*>(MemoryPages::AllocBacked(kSlabBytes));
        if (!s_slabNext) {
            s_slabLeft = 0;
            MemoryManager::ReportFailure(kSlabBytes);
            return nullptr;
        }
        s_slabLeft = kSlabBytes;
    }
    auto* buckets = reinterpret_cast<SSlotBucket*>(s_slabNext);
    s_slabNext += bytes;
    s_slabLeft -= bytes;
    if (s_slabLeft >= bytes) PrefetchBuckets(s_slabNext, bytes);
    return buckets;
}


SSlotBucket* NewBuckets(int32_t capacity) {
    const size_t bytes = sizeof(SSlotBucket) * static_cast<size_t>(capacity);
    if (s_handedBack.load(std::memory_order_relaxed)) TakeHandedBack();
    if (SKeptBuckets* kept = KeptFor(capacity); kept && kept->first) {
        SSlotBucket* buckets = kept->first;
        kept->first = reinterpret_cast<SSlotBucket*>(buckets->cell);
        if (kept->first) PrefetchBuckets(kept->first, bytes);
        --kept->count;
        s_keptBytes -= bytes;
        buckets[0] = SSlotBucket{nullptr, 0, 0};
        return buckets;
    }
    // A fresh slab is zeroed, and a carved array is never carved twice.
    if (Carved(capacity)) return CarveBuckets(bytes);
    return static_cast<SSlotBucket*>(VN_AllocClear(bytes));
}

// empty: no bucket holds an entry (every empty bucket is all zeros).
void FreeBuckets(SSlotBucket* buckets, int32_t capacity, bool empty) {
    if (!buckets) return;
    const size_t bytes = sizeof(SSlotBucket) * static_cast<size_t>(capacity);
    if (SKeptBuckets* kept = KeptFor(capacity); kept && (Carved(capacity) || s_keptBytes + bytes <= kKeptBudgetBytes)) {
        if (!empty) memset(static_cast<void*>(buckets), 0, bytes);
        PushKept(kept, buckets, bytes);
        return;
    }
    VN_Free(buckets);
}

}  // namespace

// ---- slot map -------------------------------------------------------------------------

CSlotMap* CSlotMap::New(int32_t capacity) {
    CSlotMap* map = static_cast<CSlotMap*>(VN_Alloc(sizeof(CSlotMap)));
    map->capacity = capacity;
    map->count = 0;
    map->mask = capacity - 1;
    map->threshold = GrowthThreshold(capacity);
    map->buckets = NewBuckets(capacity);
    return map;
}

void CSlotMap::Delete(CSlotMap* map) {
    if (!map) return;
    FreeBuckets(map->buckets, map->capacity, map->count == 0);
    VN_Free(map);
}

void Slot_DeleteMapOffThread(CSlotMap* map) {
    if (!map) return;
    if (SSlotBucket* buckets = map->buckets; buckets && Carved(map->capacity)) {
        if (map->count != 0) memset(static_cast<void*>(buckets), 0, sizeof(SSlotBucket) * static_cast<size_t>(map->capacity));
        buckets->key = map->capacity;
        SSlotBucket* top = s_handedBack.load(std::memory_order_relaxed);
        do {
            buckets->cell = reinterpret_cast<SValue*>(top);
        } while (!s_handedBack.compare_exchange_weak(top, buckets, std::memory_order_release, std::memory_order_relaxed));
    } else {
        VN_Free(buckets);
    }
    VN_Free(map);
}

namespace {

// Robin-hood placing: an entry passes the buckets nearer their home than it
// is to its own and takes the first one further from home (which moves on).
// An equal key takes the new cell; the answer is then false (no new entry).
inline bool PlaceEntry(SSlotBucket* buckets, uint32_t m, SSlotBucket entry) {
    uint32_t i = entry.hash & m;
    for (uint32_t distance = 0;; ++distance) {
        SSlotBucket& b = buckets[i];
        if (b.hash == 0) {
            b = entry;
            return true;
        }
        if (b.hash == entry.hash) {
            b.cell = entry.cell;
            return false;
        }
        const uint32_t own = (i - b.hash) & m;
        if (own < distance) {
            std::swap(b, entry);
            distance = own;
        }
        i = (i + 1) & m;
    }
}

}  // namespace

void CSlotMap::Place(SSlotBucket entry) {
    // The same key: it takes the new cell and the entry count stays.
    if (!PlaceEntry(buckets, static_cast<uint32_t>(mask), entry)) --count;
}

void CSlotMap::Grow() {
    SSlotBucket* old = buckets;
    const int32_t oldCapacity = capacity;
    capacity *= 2;
    mask = capacity - 1;
    threshold = GrowthThreshold(capacity);
    buckets = NewBuckets(capacity);
    for (int32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash) Place(old[i]);
    FreeBuckets(old, oldCapacity, false);
}

void CSlotMap::Insert(int32_t key, SValue* cell) {
    if (count > threshold) Grow();
    ++count;
    Place(SSlotBucket{cell, key, SlotMap_Hash(key)});
}

// ---- cells ----------------------------------------------------------------------------

namespace {

SValue* CarveCell() {
    if (s_carvedNext == s_carvedEnd) {
        auto* block = static_cast<SValue*>(MemoryPages::AllocBacked(sizeof(SValue) * kCellsPerBlock));
        if (!block) return nullptr;
        s_carvedNext = block;
        s_carvedEnd = block + kCellsPerBlock;
    }
    return s_carvedNext++;
}

// How many takes ahead a recycled cell is asked for.
constexpr int32_t kCellLookAhead = 6;

// Takes the top recycled cell; the stack must not be empty.
inline SValue* PopRecycledCell() {
    const int32_t top = --s_recycledCellCount;
    if (top >= kCellLookAhead) __builtin_prefetch(s_recycledCells[top - kCellLookAhead], 1);
    return s_recycledCells[top];
}

inline SValue* TakeCell() {
    if (s_recycledCellCount > 0) return PopRecycledCell();
    if (s_carvedNext != s_carvedEnd) return s_carvedNext++;
    return CarveCell();
}

// Room on the stack for n more cells. False when memory ran out: the cells
// are then not recycled, only lost to reuse (they stay in their block).
bool ReserveRecycledCells(int32_t n) {
    if (s_recycledCellCapacity - s_recycledCellCount >= n) return true;
    int64_t capacity = s_recycledCellCapacity ? s_recycledCellCapacity : 4096;
    while (capacity - s_recycledCellCount < n) capacity *= 2;
    if (capacity > INT32_MAX) return false;
    auto* grown = static_cast<SValue**>(VN_Alloc(sizeof(SValue*) * size_t(capacity)));
    if (!grown) return false;
    if (s_recycledCellCount) memcpy(grown, s_recycledCells, sizeof(SValue*) * size_t(s_recycledCellCount));
    VN_Free(s_recycledCells);
    s_recycledCells = grown;
    s_recycledCellCapacity = int32_t(capacity);
    return true;
}

}  // namespace

SValue* Slot_NewCell() { return TakeCell(); }

namespace {

// The entry takes the occupied bucket at (its own distance from home there
// greater than the occupant's), and the displaced entries move on robin-hood
// fashion; the answer is the entry's cell. No key may equal another.
[[gnu::noinline]] SValue* DisplaceFrom(SSlotBucket* buckets, uint32_t m, uint32_t at, SSlotBucket entry) {
    SValue* const cell = entry.cell;
    for (uint32_t i = at;;) {
        SSlotBucket* b = &buckets[i];
        std::swap(*b, entry);
        uint32_t distance = (i - entry.hash) & m;
        for (;;) {
            i = (i + 1) & m;
            ++distance;
            b = &buckets[i];
            if (b->hash == 0) {
                *b = entry;
                return cell;
            }
            if (((i - b->hash) & m) < distance) break;
        }
    }
}

}  // namespace

// The cell's taking, the entry and its placing without a call between them
// on the usual way (a recycled or carved cell, no growth), as every Create
// runs this once per variable it sets. A robin-hood insert from the key's
// home walks the buckets the lookup's probe just passed and acts first at the
// bucket that ended it, so it starts there: an empty bucket takes the entry
// outright, else the entry displaces the one there and the displaced entries
// move on (none of them can equal another key). The usual way makes no call,
// so it needs no frame: growth and a new block of cells go on in AddGrowing,
// displacing in DisplaceFrom.
SValue* CSlotMap::AddAt(int32_t key, uint32_t hash, uint32_t at, uint32_t kind) {
    if (count > threshold) [[unlikely]]
        return AddGrowing(key, kind);
    SValue* cell;
    if (s_recycledCellCount > 0) {
        cell = PopRecycledCell();
    } else {
        cell = s_carvedNext;
        if (cell == s_carvedEnd) [[unlikely]]
            return AddGrowing(key, kind);
        s_carvedNext = cell + 1;
    }
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = kind;
    ++count;
    SSlotBucket* b = &buckets[at];
    if (b->hash == 0) [[likely]] {
        *b = SSlotBucket{cell, key, hash};
        return cell;
    }
    return DisplaceFrom(buckets, static_cast<uint32_t>(mask), at, SSlotBucket{cell, key, hash});
}

// Growing moves every entry, so the probe's bucket means nothing after it: the
// entry is placed from its home.
SValue* CSlotMap::AddGrowing(int32_t key, uint32_t kind) {
    SValue* cell = TakeCell();
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = kind;
    Insert(key, cell);
    return cell;
}

void Slot_RecycleCell(SValue* cell) {
    if (s_recycledCellCount == s_recycledCellCapacity && !ReserveRecycledCells(1)) [[unlikely]]
        return;
    s_recycledCells[s_recycledCellCount++] = cell;
}

void Slot_RecycleCellList(SValue* head, SValue* tail) {
    if (!head || !tail) return;
    int32_t n = 0;
    for (SValue* c = head; c; c = (c == tail) ? nullptr : static_cast<SValue*>(c->ptr)) ++n;
    if (!ReserveRecycledCells(n)) return;
    // The head ends on top: it is taken first, as from the front of a list.
    SValue** at = s_recycledCells + s_recycledCellCount + n;
    for (SValue* c = head; c; c = (c == tail) ? nullptr : static_cast<SValue*>(c->ptr)) *--at = c;
    s_recycledCellCount += n;
}

int32_t Slot_RecycledCellCount() { return s_recycledCellCount; }

// ---- pointer set ----------------------------------------------------------------------

CPointerSet::CPointerSet() : capacity(8), count(0), mask(7), threshold(GrowthThreshold(8)) {
    buckets = static_cast<SPointerBucket*>(VN_AllocClear(sizeof(SPointerBucket) * 8));
}

CPointerSet::~CPointerSet() { VN_Free(buckets); }

int32_t CPointerSet::FindIndex(const void* key) const {
    const uint32_t h = Hash(key);
    const uint32_t m = static_cast<uint32_t>(mask);
    uint32_t i = h & m;
    for (uint32_t distance = 0;; ++distance) {
        const SPointerBucket& b = buckets[i];
        if (b.hash == 0) return -1;
        // Pointers that share a hash (the low 8 bits are dropped) are told
        // apart by the pointer itself.
        if (b.hash == h && b.key == key) return static_cast<int32_t>(i);
        if (((i - b.hash) & m) < distance) return -1;
        i = (i + 1) & m;
    }
}

void CPointerSet::Place(SPointerBucket entry) {
    const uint32_t m = static_cast<uint32_t>(mask);
    uint32_t i = entry.hash & m;
    for (uint32_t distance = 0;; ++distance) {
        SPointerBucket& b = buckets[i];
        if (b.hash == 0) {
            b = entry;
            return;
        }
        const uint32_t own = (i - b.hash) & m;
        if (b.hash == entry.hash && own == distance && b.key == entry.key) {
            b.value = entry.value;
            --count;
            return;
        }
        if (own < distance) {
            std::swap(b, entry);
            distance = own;
        }
        i = (i + 1) & m;
    }
}

void CPointerSet::Grow() {
    SPointerBucket* old = buckets;
    const int32_t oldCapacity = capacity;
    capacity *= 2;
    mask = capacity - 1;
    threshold = GrowthThreshold(capacity);
    buckets = static_cast<SPointerBucket*>(VN_AllocClear(sizeof(SPointerBucket) * static_cast<size_t>(capacity)));
    for (int32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash) Place(old[i]);
    VN_Free(old);
}

void CPointerSet::Insert(const void* key, void* value) {
    if (count > threshold) Grow();
    ++count;
    Place(SPointerBucket{value, key, Hash(key)});
}

void CPointerSet::Remove(const void* key) {
    int32_t index = FindIndex(key);
    if (index < 0) return;
    const uint32_t m = static_cast<uint32_t>(mask);
    uint32_t hole = static_cast<uint32_t>(index);
    // Backward shift: each following entry that is away from its home moves
    // one bucket closer, so no tombstone is needed.
    for (;;) {
        const uint32_t next = (hole + 1) & m;
        const SPointerBucket& b = buckets[next];
        if (b.hash == 0 || ((next - b.hash) & m) == 0) break;
        buckets[hole] = b;
        hole = next;
    }
    buckets[hole] = SPointerBucket{nullptr, nullptr, 0};
    --count;
}

void CPointerSet::Clear() {
    memset(buckets, 0, sizeof(SPointerBucket) * static_cast<size_t>(capacity));
    count = 0;
    threshold = GrowthThreshold(capacity);
}
