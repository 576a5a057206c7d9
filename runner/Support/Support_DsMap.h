// ds_map: hash maps from values to values addressed by pool id, also the
// result maps of asynchronous events (async_load). "DsMutex" guards the pool
// and every map. A value may carry a nested-map or nested-list mark; clearing
// or destroying the map destroys the containers its marked values name.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Code/Code_Value.h"

struct SDsMapEntry {
    SValue key;
    SValue value;
};

class CDsMap {
public:
    // bucketCount below 1 is taken as 1 (a table needs a bucket).
    explicit CDsMap(int32_t bucketCount = 256);
    ~CDsMap();
    CDsMap(const CDsMap&) = delete;
    CDsMap& operator=(const CDsMap&) = delete;

    // The entry whose key equals the given one: first in the key's own bucket;
    // a numeric key hashes its exact bits, so a stored number that only equals
    // it within the ds precision is found through the numeric index instead.
    SDsMapEntry* Find(const SValue& key) const;
    SDsMapEntry* Find(const char* key) const;
    // Copies in; false (nothing changed) when the key exists.
    bool Add(const SValue& key, const SValue& value);
    // Existing key: out := old value, key and value replaced (the stored key
    // stays when the given one hashes elsewhere); else out := the new value
    // and the entry added.
    void Set(const SValue& key, const SValue& value, SValue* out);
    // Existing key: value replaced (true); else added (false).
    bool Replace(const SValue& key, const SValue& value);
    // Unlinks the entry Find gives; nothing when there is none.
    void Delete(const SValue& key);
    bool Exists(const SValue& key) const { return Find(key) != nullptr; }
    bool Empty() const { return m_count == 0; }
    int32_t Size() const { return m_count; }
    // Destroys the containers named by marked values (under "DsMutex").
    void Clear();
    // A copy of the source's entries; the map itself as source changes nothing.
    void Assign(const CDsMap& source);
    // Keys in bucket order; null at the ends or when no key equals. Next and
    // previous step from the entry holding the given key itself (a key handed
    // out by the map), so a walk ends even when the precision has since made
    // two stored keys equal.
    const SValue* FindFirst() const;
    const SValue* FindLast() const;
    const SValue* FindNext(const SValue& key) const;
    const SValue* FindPrevious(const SValue& key) const;
    std::string WriteToString() const;
    void ReadFromString(const char* text);
    // key -> text when text is given, else key -> real; false when the key exists.
    bool AddNamed(const char* key, const char* text, double real);
    // Every entry in bucket order.
    std::vector<const SDsMapEntry*> Entries() const;

private:
    struct Node;
    // Numeric keys by value, to find one equal within the precision whatever
    // bucket its bits hashed to.
    using NumericIndex = std::multimap<double, Node*>;
    struct Node {
        Node* prev;
        Node* next;
        uint32_t hash;
        SDsMapEntry entry;
        bool indexed = false;
        NumericIndex::iterator slot{};
    };
    struct Bucket {
        Node* head = nullptr;
        Node* tail = nullptr;
    };
    Node* FindNode(const SValue& key, uint32_t hash) const;
    // FindNode, then an equal numeric key in another bucket.
    Node* FindEqual(const SValue& key, uint32_t hash) const;
    // The entry holding this very key: same hash and equal, preferring an
    // identical kind and payload.
    Node* Locate(const SValue& key) const;
    Node* NextInOrder(const Node* n) const;
    Node* PreviousInOrder(const Node* n) const;
    void Append(uint32_t hash, const SValue& key, const SValue& value);
    void Unlink(Node* n);
    void Index(Node* n);
    void Unindex(Node* n);
    void DeleteAll();
    void ReadColonForm(const char* text);

    std::vector<Bucket> m_buckets;
    int32_t m_mask;
    int32_t m_count = 0;
    NumericIndex m_numeric;
    // Indexed keys that are integers or bools: those compare with a real by
    // truncation, so their neighbourhood is one unit wide.
    int32_t m_integerKeys = 0;
};

// CRC-32 of the key as the table hashes it (int32 5, int64 5 and 5.0 alike).
uint32_t DsMap_HashKey(const SValue& key);

// A map slot taken under "DsMutex" (the caller stores the map with DsMap_Store).
int32_t DsMap_NewSlot();
void DsMap_Store(int32_t id, CDsMap* map);
// A new map (256 buckets) in the lowest free slot; answers its id.
int32_t DsMap_Create(int32_t bucketCount = 256);
int32_t DsMap_CreateEmpty();
// count triples (const char* key, double real, const char* text or null): the
// text when given, else the real; a repeated key keeps its first value.
int DsMap_CreateFromPairs(int count, ...);
// The map, null when the slot is empty or out of range (no message).
CDsMap* DsMap_Get(int32_t id);
// Clears (nested containers go too) and deletes the map; false for a bad id.
bool DsMap_Destroy(int32_t id);
void DsMap_DestroyIndex(int32_t id);
int32_t DsMap_CountLive();
// Slots of the map pool, free ones included (the debugger's counts).
int32_t DsMap_PoolCount();
inline int32_t DsMap_Count() { return DsMap_CountLive(); }
void DsMap_FreeAll();
// Add to a live map (the caller guarantees the id); true when added.
int DsMap_AddReal(int32_t id, const char* key, double real);
int DsMap_AddString(int32_t id, const char* key, const char* text);
// As ds_map_add: a bad id is reported.
int DsMap_AddRealChecked(int32_t id, const char* key, double real);
int DsMap_AddStringChecked(int32_t id, const char* key, const char* text);
// 0 for a missing key text or a bad id, else as DsMap_AddReal.
int DsMap_TryAddReal(int32_t id, const char* key, double real);
