// Slot storage of script objects: the slot map (slot number -> value cell) and
// the pointer set of the collector's remembered sets. Both are robin-hood hash
// tables with linear probing over a power-of-two bucket array.
//
// Included by every compiled routine through Code_ScriptObject.h: the lookup is
// inline, everything that allocates is out of line.
#pragma once
#include <cstdint>

struct SValue;
class CScriptObject;

// 1 + k * 0x9E3779B1 in 32-bit arithmetic.
inline uint32_t HashInteger(int32_t k) { return 1u + static_cast<uint32_t>(k) * 0x9E3779B1u; }

// The hash a slot map stores for a key: HashInteger reduced to its low 31 bits.
// The reduction is a bijection on 0 ... 2^31 - 1, so equal hashes mean equal
// keys. 0 marks an empty bucket; the one key that reduces to 0 is given bit 31,
// which no other reduced hash carries.
inline uint32_t SlotMap_Hash(int32_t key) {
    uint32_t h = HashInteger(key) & 0x7FFFFFFFu;
    return h ? h : 0x80000000u;
}

struct SSlotBucket {
    SValue* cell;
    int32_t key;
    uint32_t hash;  // 0: empty
};

// Slot number -> cell. The map owns its cells; a cell keeps its address for as
// long as its entry lives, whatever the map does to its buckets.
class CSlotMap {
public:
    int32_t capacity;   // power of two
    int32_t count;
    int32_t mask;       // capacity - 1
    int32_t threshold;  // grows before an insert when count exceeds it
    SSlotBucket* buckets;

    // An empty map of the given power-of-two capacity (8 for a new object).
    static CSlotMap* New(int32_t capacity);
    // Frees the buckets and the map; the cells are the caller's concern.
    static void Delete(CSlotMap* map);

    SValue* Find(int32_t key) const {
        return Probe(key, [](uint32_t, uint32_t) -> SValue* { return nullptr; });
    }

    // The cell of the key; a missing key gets a new cell (value word and flags
    // cleared, the kind given), placed from where the lookup's probe stopped.
    SValue* FindOrAdd(int32_t key, uint32_t kind) {
        return Probe(key, [this, key, kind](uint32_t hash, uint32_t at) { return AddAt(key, hash, at, kind); });
    }

    // Enters the cell under the key (replacing the cell of an equal key).
    void Insert(int32_t key, SValue* cell);

private:
    // Looks the key up; on a miss, answers miss(hash, bucket) with the key's
    // hash and the bucket that ended the probe: the bucket a robin-hood insert
    // of the key takes.
    template <class Miss>
    SValue* Probe(int32_t key, Miss miss) const {
        const uint32_t h = SlotMap_Hash(key);
        const uint32_t m = static_cast<uint32_t>(mask);
        uint32_t i = h & m;
        for (uint32_t distance = 0;; ++distance) {
            const SSlotBucket& b = buckets[i];
            if (b.hash == h) return b.cell;
            // An empty bucket, or one nearer its home than we are to ours,
            // ends the probe: the key would have displaced it.
            if (b.hash == 0 || ((i - b.hash) & m) < distance) return miss(h, i);
            i = (i + 1) & m;
        }
    }
    // A new cell for a key (of the hash) the probe missed at the bucket.
    SValue* AddAt(int32_t key, uint32_t hash, uint32_t at, uint32_t kind);
    // The same when the map must grow first or the cell comes from a new block.
    SValue* AddGrowing(int32_t key, uint32_t kind);
    void Grow();
    void Place(SSlotBucket entry);
};

// Cells: 16-byte value blocks. Released cells are reused, the last released
// first, before a fresh one is taken.
SValue* Slot_NewCell();
// Puts a released cell with the recycled cells, to be taken next.
void Slot_RecycleCell(SValue* cell);
// Puts a list of released cells (head ... tail, linked through their payload
// word) with the recycled cells, to be taken next from the head on.
void Slot_RecycleCellList(SValue* head, SValue* tail);
// Number of recycled cells waiting.
int32_t Slot_RecycledCellCount();

struct SPointerBucket {
    void* value;
    const void* key;
    uint32_t hash;  // 0: empty
};

// A set (with a value per key) of object pointers.
class CPointerSet {
public:
    CPointerSet();
    ~CPointerSet();
    CPointerSet(const CPointerSet&) = delete;
    CPointerSet& operator=(const CPointerSet&) = delete;

    static uint32_t Hash(const void* key) {
        uint32_t h = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) >> 8) + 1) & 0x7FFFFFFFu;
        return h ? h : 0x80000000u;
    }

    void Insert(const void* key, void* value);
    void Remove(const void* key);
    bool Contains(const void* key) const { return FindIndex(key) >= 0; }
    // Empties the set in place, keeping its capacity.
    void Clear();

    int32_t Count() const { return count; }
    int32_t Capacity() const { return capacity; }
    // Bucket access for walking the set in bucket order.
    const SPointerBucket& Bucket(int32_t i) const { return buckets[i]; }

private:
    int32_t FindIndex(const void* key) const;
    void Grow();
    void Place(SPointerBucket entry);

    int32_t capacity;
    int32_t count;
    int32_t mask;
    int32_t threshold;
    SPointerBucket* buckets;
};
