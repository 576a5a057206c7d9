// ds_map containers (see Support_DsMap.h).
#include "Support/Support_DsMap.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <tuple>

#include "Code/Code_Array.h"
#include "Code/Code_Compare.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsList.h"
#include "Support/Support_Hex.h"

namespace {

CDsPool<CDsMap>& Pool() {
    // Kept for the life of the process: containers still live at exit stay
    // reachable, and late users never meet a destroyed pool.
    static auto* pool = new CDsPool<CDsMap>;
    return *pool;
}

// CRC-32 (reflected 0xEDB88320), start value all ones, no final inversion.
uint32_t Crc32(const void* data, size_t n) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

}  // namespace

uint32_t DsMap_HashKey(const SValue& key) {
    switch (key.Kind()) {
        case VALUE_STRING: {
            const char* text = key.pString && key.pString->text ? key.pString->text : "";
            return Crc32(text, std::strlen(text));
        }
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_VEC3:
        case VALUE_OBJECT:
        case VALUE_VEC4:
        case VALUE_VEC44:
        case VALUE_ACCESSOR:
            return Crc32(&key.v64, 8);
        case VALUE_UNDEFINED:
        case VALUE_UNSET:
            return 0;
        default: {
            const double real = key.Kind() == VALUE_REAL ? key.real : key.ToReal();
            return Crc32(&real, 8);
        }
    }
}

CDsMap::CDsMap(int32_t bucketCount) {
    if (bucketCount < 1) bucketCount = 1;
    m_buckets.resize(static_cast<size_t>(bucketCount));
    m_mask = bucketCount - 1;
}

CDsMap::~CDsMap() { Clear(); }

CDsMap::Node* CDsMap::FindNode(const SValue& key, uint32_t hash) const {
    // A mask that is not all ones (bucket count not a power of two) still
    // lands inside the array: hash & mask <= mask.
    for (Node* n = m_buckets[hash & static_cast<uint32_t>(m_mask)].head; n; n = n->next)
        if (n->hash == hash && Value_Compare(n->entry.key, key, 0, g_DsPrecision) == 0) return n;
    return nullptr;
}

namespace {

bool IsIntegerKind(uint32_t kind) { return kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL; }

// Keys that compare with each other as numbers; NaN is left out (it is found
// by its bits only).
bool IsNumericKey(const SValue& key, double* number) {
    const uint32_t kind = key.Kind();
    if (kind != VALUE_REAL && !IsIntegerKind(kind)) return false;
    const double x = kind == VALUE_REAL ? key.real : key.ToReal();
    if (std::isnan(x)) return false;
    *number = x;
    return true;
}

}  // namespace

CDsMap::Node* CDsMap::FindEqual(const SValue& key, uint32_t hash) const {
    if (Node* n = FindNode(key, hash)) return n;
    double x;
    if (m_numeric.empty() || !IsNumericKey(key, &x)) return nullptr;
    NumericIndex::const_iterator first, last;
    if (std::isinf(x)) {
        std::tie(first, last) = m_numeric.equal_range(x);
    } else {
        // Reals compare within the precision; an int32 against a real in
        // single precision (relative 2^-23 per side); an integer or a bool
        // against a real by truncation (under one unit).
        double width = g_DsPrecision + std::fabs(x) * 0x1p-22;
        if (IsIntegerKind(key.Kind()) || m_integerKeys > 0) width += 1.0;
        first = m_numeric.lower_bound(x - width);
        last = m_numeric.upper_bound(x + width);
    }
    for (auto it = first; it != last; ++it)
        if (Value_Compare(it->second->entry.key, key, 0, g_DsPrecision) == 0) return it->second;
    return nullptr;
}

void CDsMap::Index(Node* n) {
    double x;
    if (!IsNumericKey(n->entry.key, &x)) return;
    n->slot = m_numeric.emplace(x, n);
    n->indexed = true;
    if (IsIntegerKind(n->entry.key.Kind())) ++m_integerKeys;
}

void CDsMap::Unindex(Node* n) {
    if (!n->indexed) return;
    m_numeric.erase(n->slot);
    n->indexed = false;
    if (IsIntegerKind(n->entry.key.Kind())) --m_integerKeys;
}

SDsMapEntry* CDsMap::Find(const SValue& key) const {
    Node* n = FindEqual(key, DsMap_HashKey(key));
    return n ? &n->entry : nullptr;
}

SDsMapEntry* CDsMap::Find(const char* key) const {
    if (!key) return nullptr;
    SValue k = SValue::String(key);
    return Find(k);
}

void CDsMap::Append(uint32_t hash, const SValue& key, const SValue& value) {
    Node* n = new Node{nullptr, nullptr, hash, {key, value}};
    Bucket& b = m_buckets[hash & static_cast<uint32_t>(m_mask)];
    n->prev = b.tail;
    if (b.tail)
        b.tail->next = n;
    else
        b.head = n;
    b.tail = n;
    ++m_count;
    Index(n);
}

void CDsMap::Unlink(Node* n) {
    Bucket& b = m_buckets[n->hash & static_cast<uint32_t>(m_mask)];
    (n->prev ? n->prev->next : b.head) = n->next;
    (n->next ? n->next->prev : b.tail) = n->prev;
    Unindex(n);
    delete n;
    --m_count;
}

bool CDsMap::Add(const SValue& key, const SValue& value) {
    const uint32_t hash = DsMap_HashKey(key);
    if (FindEqual(key, hash)) return false;
    Append(hash, key, value);
    return true;
}

void CDsMap::Set(const SValue& key, const SValue& value, SValue* out) {
    const uint32_t hash = DsMap_HashKey(key);
    if (Node* n = FindEqual(key, hash)) {
        if (out) Ds_CopyOut(*out, n->entry.value);
        // A key that hashes elsewhere cannot take the node's place in its
        // bucket; the stored key stays then.
        if (n->hash == hash) {
            Unindex(n);
            n->entry.key = key;
            Index(n);
        }
        n->entry.value = value;
        return;
    }
    if (out) Ds_CopyOut(*out, value);
    Append(hash, key, value);
}

bool CDsMap::Replace(const SValue& key, const SValue& value) {
    const uint32_t hash = DsMap_HashKey(key);
    if (Node* n = FindEqual(key, hash)) {
        n->entry.value = value;
        return true;
    }
    Append(hash, key, value);
    return false;
}

void CDsMap::Delete(const SValue& key) {
    // Only the entry whose key equals the given one goes: another key that
    // merely shares its hash stays, and an absent key changes nothing.
    if (Node* n = FindEqual(key, DsMap_HashKey(key))) Unlink(n);
}

void CDsMap::DeleteAll() {
    m_numeric.clear();
    m_integerKeys = 0;
    for (Bucket& b : m_buckets) {
        for (Node* n = b.head; n;) {
            Node* next = n->next;
            delete n;
            n = next;
        }
        b = Bucket{};
    }
    m_count = 0;
}

void CDsMap::Clear() {
    DsMutexLock lock;
    // The entries leave the map before any nested container goes: a nested
    // container that marks this map (a cycle) may destroy it meanwhile, and
    // must then find it empty. Nothing below touches the map again.
    std::vector<Node*> nodes;
    nodes.reserve(static_cast<size_t>(m_count));
    for (Bucket& b : m_buckets) {
        for (Node* n = b.head; n; n = n->next) nodes.push_back(n);
        b = Bucket{};
    }
    m_count = 0;
    m_numeric.clear();
    m_integerKeys = 0;
    for (Node* n : nodes) {
        SValue& v = n->entry.value;
        const uint32_t marks = v.kind & (VALUE_MARK_NESTED_MAP | VALUE_MARK_NESTED_LIST);
        v.kind &= VALUE_KIND_MASK;
        if (marks & VALUE_MARK_NESTED_MAP)
            DsMap_Destroy(v.ToInt32());
        else if (marks & VALUE_MARK_NESTED_LIST)
            DsList_Destroy(v.ToInt32());
        delete n;
    }
}

void CDsMap::Assign(const CDsMap& source) {
    // Copying a map onto itself leaves it as it is.
    if (&source == this) return;
    DeleteAll();
    for (const Bucket& b : source.m_buckets)
        for (Node* n = b.head; n; n = n->next) Append(DsMap_HashKey(n->entry.key), n->entry.key, n->entry.value);
}

std::vector<const SDsMapEntry*> CDsMap::Entries() const {
    std::vector<const SDsMapEntry*> entries;
    entries.reserve(static_cast<size_t>(m_count));
    for (const Bucket& b : m_buckets)
        for (Node* n = b.head; n; n = n->next) entries.push_back(&n->entry);
    return entries;
}

namespace {

bool SameKey(const SValue& a, const SValue& b) {
    if (a.Kind() != b.Kind()) return false;
    if (a.Kind() == VALUE_STRING) return Value_Compare(a, b, 0, 0.0) == 0;
    return a.v64 == b.v64;
}

}  // namespace

CDsMap::Node* CDsMap::Locate(const SValue& key) const {
    const uint32_t hash = DsMap_HashKey(key);
    Node* equal = nullptr;
    for (Node* n = m_buckets[hash & static_cast<uint32_t>(m_mask)].head; n; n = n->next) {
        if (n->hash != hash || Value_Compare(n->entry.key, key, 0, g_DsPrecision) != 0) continue;
        if (SameKey(n->entry.key, key)) return n;
        if (!equal) equal = n;
    }
    if (equal) return equal;
    // A key the map never handed out: the first equal one in bucket order.
    for (const Bucket& b : m_buckets)
        for (Node* n = b.head; n; n = n->next)
            if (Value_Compare(n->entry.key, key, 0, g_DsPrecision) == 0) return n;
    return nullptr;
}

CDsMap::Node* CDsMap::NextInOrder(const Node* n) const {
    if (n->next) return n->next;
    for (size_t i = (n->hash & static_cast<uint32_t>(m_mask)) + 1; i < m_buckets.size(); ++i)
        if (m_buckets[i].head) return m_buckets[i].head;
    return nullptr;
}

CDsMap::Node* CDsMap::PreviousInOrder(const Node* n) const {
    if (n->prev) return n->prev;
    for (size_t i = n->hash & static_cast<uint32_t>(m_mask); i-- > 0;)
        if (m_buckets[i].tail) return m_buckets[i].tail;
    return nullptr;
}

const SValue* CDsMap::FindFirst() const {
    for (const Bucket& b : m_buckets)
        if (b.head) return &b.head->entry.key;
    return nullptr;
}

const SValue* CDsMap::FindLast() const {
    for (auto it = m_buckets.rbegin(); it != m_buckets.rend(); ++it)
        if (it->tail) return &it->tail->entry.key;
    return nullptr;
}

const SValue* CDsMap::FindNext(const SValue& key) const {
    const Node* at = Locate(key);
    const Node* next = at ? NextInOrder(at) : nullptr;
    return next ? &next->entry.key : nullptr;
}

const SValue* CDsMap::FindPrevious(const SValue& key) const {
    const Node* at = Locate(key);
    const Node* previous = at ? PreviousInOrder(at) : nullptr;
    return previous ? &previous->entry.key : nullptr;
}

std::string CDsMap::WriteToString() const {
    CDsTextWriter stream;
    stream.WriteInt32(402);
    stream.WriteInt32(m_count);
    for (const Bucket& b : m_buckets) {
        for (Node* n = b.head; n; n = n->next) {
            WriteValue(stream, n->entry.key);
            WriteValue(stream, n->entry.value);
        }
    }
    return stream.ToHex();
}

void CDsMap::ReadFromString(const char* text) {
    Clear();
    if (!text || !text[0] || !text[1]) return;
    if (text[1] == ':') {
        ReadColonForm(text);
        return;
    }
    CDsTextReader stream(text);
    const int32_t header = stream.ReadInt32();
    if (header != 401 && header != 402) return;
    const int32_t n = stream.ReadInt32();
    if (!stream.CanHold(n, 8)) return;
    for (int32_t i = 0; i < n; ++i) {
        SValue key, value;
        ReadValue(key, stream, DsTextForm::Current);
        ReadValue(value, stream, DsTextForm::Current);
        Add(key, value);
    }
}

// Entries "T:key:value" separated by one character; T's bit 0 marks a string
// key, bit 1 a string value. Strings are hex byte pairs, reals 16 hex digits
// of the IEEE double, most significant first. A malformed entry ends the read.
void CDsMap::ReadColonForm(const char* text) {
    const size_t length = std::strlen(text);
    size_t p = 0;
    auto readField = [&](bool isString, SValue& out) -> bool {
        std::string bytes;
        while (p < length && text[p] != ',' && text[p] != ':') {
            const int byte = Hex_Byte(text + p);
            if (byte < 0) return false;
            bytes.push_back(static_cast<char>(byte));
            p += 2;
        }
        if (isString) {
            out.SetString(bytes.c_str());
            return true;
        }
        if (bytes.size() != 8) return false;
        uint64_t bits = 0;
        for (char c : bytes) bits = bits << 8 | static_cast<uint8_t>(c);
        double real;
        std::memcpy(&real, &bits, 8);
        out.SetReal(real);
        return true;
    };
    while (p + 2 <= length) {
        const int type = Hex_Digit(text[p]);
        if (type < 0 || text[p + 1] != ':') return;
        p += 2;
        SValue key, value;
        if (!readField(type & 1, key)) return;
        if (p >= length || text[p] != ':') return;
        ++p;
        if (!readField(type & 2, value)) return;
        // A repeated key keeps its first value, as in the hex form: two
        // entries the map cannot tell apart would trap a find_next walk.
        Add(key, value);
        if (p >= length) return;
        ++p;  // the separator
    }
}

bool CDsMap::AddNamed(const char* key, const char* text, double real) {
    SValue k = SValue::String(key ? key : "");
    SValue v = text ? SValue::String(text) : SValue::Real(real);
    return Add(k, v);
}

int32_t DsMap_NewSlot() {
    DsMutexLock lock;
    return Pool().NewSlot();
}

void DsMap_Store(int32_t id, CDsMap* map) {
    DsMutexLock lock;
    if (id >= 0 && id < Pool().count) Pool().slots[static_cast<size_t>(id)] = map;
}

int32_t DsMap_Create(int32_t bucketCount) {
    DsMutexLock lock;
    return Pool().Add(new CDsMap(bucketCount));
}

int32_t DsMap_CreateEmpty() { return DsMap_Create(256); }

int DsMap_CreateFromPairs(int count, ...) {
    auto* map = new CDsMap(256);
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        const char* key = va_arg(args, const char*);
        const double real = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        map->AddNamed(key, text, real);
    }
    va_end(args);
    DsMutexLock lock;
    return Pool().Add(map);
}

CDsMap* DsMap_Get(int32_t id) {
    DsMutexLock lock;
    return Pool().Get(id);
}

bool DsMap_Destroy(int32_t id) {
    DsMutexLock lock;
    CDsMap* map = Pool().Get(id);
    if (!map) return false;
    // The slot is emptied first, so a nested mark naming this map again (a
    // cycle) finds nothing to destroy.
    Pool().slots[static_cast<size_t>(id)] = nullptr;
    delete map;
    return true;
}

void DsMap_DestroyIndex(int32_t id) {
    DsMutexLock lock;
    if (id >= 0 && id < Pool().count && !Pool().Get(id)) return;
    if (!DsMap_Destroy(id)) Ds_ReportBadIndex();
}

int32_t DsMap_PoolCount() { return Pool().count; }

int32_t DsMap_CountLive() {
    DsMutexLock lock;
    return Pool().CountLive();
}

void DsMap_FreeAll() {
    DsMutexLock lock;
    for (int32_t i = 0; i < Pool().count; ++i) DsMap_Destroy(i);
}

int DsMap_AddReal(int32_t id, const char* key, double real) {
    DsMutexLock lock;
    CDsMap* map = Pool().Get(id);
    return map && map->AddNamed(key, nullptr, real) ? 1 : 0;
}

int DsMap_AddString(int32_t id, const char* key, const char* text) {
    DsMutexLock lock;
    CDsMap* map = Pool().Get(id);
    return map && map->AddNamed(key, text ? text : "", 0.0) ? 1 : 0;
}

int DsMap_AddRealChecked(int32_t id, const char* key, double real) {
    DsMutexLock lock;
    CDsMap* map = Pool().Get(id);
    if (!map) {
        Ds_ReportBadIndex();
        return 0;
    }
    return map->AddNamed(key, nullptr, real) ? 1 : 0;
}

int DsMap_AddStringChecked(int32_t id, const char* key, const char* text) {
    DsMutexLock lock;
    CDsMap* map = Pool().Get(id);
    if (!map) {
        Ds_ReportBadIndex();
        return 0;
    }
    return map->AddNamed(key, text ? text : "", 0.0) ? 1 : 0;
}

int DsMap_TryAddReal(int32_t id, const char* key, double real) {
    if (!key) return 0;
    return DsMap_AddReal(id, key, real);
}
