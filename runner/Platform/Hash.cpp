#include "Platform/Hash.h"

#include <cstring>

namespace {
inline uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
}  // namespace

uint32_t MurmurHash3_Bytes(const void* data, size_t length, uint32_t seed) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const size_t blocks = length / 4;
    const uint32_t c1 = 0xcc9e2d51u, c2 = 0x1b873593u;
    uint32_t h = seed;
    for (size_t i = 0; i < blocks; ++i) {
        // Blocks are read little-endian whatever the host order.
        const uint8_t* p = bytes + i * 4;
        uint32_t k = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        k *= c1;
        k = Rotl(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = bytes + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
        case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
        case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= c1;
            k = Rotl(k, 15);
            k *= c2;
            h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

uint32_t MurmurHash3_String(const char* text) {
    if (!text) return 0;
    return MurmurHash3_Bytes(text, strlen(text), 0);
}

int StringKeyEqual(const char* a, const char* b) {
    if (a == b) return 1;
    if (!a || !b) return 0;
    return strcmp(a, b) == 0 ? 1 : 0;
}

CNameIndexMap::CNameIndexMap(int capacity) {
    int c = 8;
    while (c < capacity) c *= 2;
    m_entries.assign(static_cast<size_t>(c), Entry{0, 0, nullptr});
    m_threshold = static_cast<int>(c * 0.6);
}

void CNameIndexMap::Clear() {
    for (Entry& e : m_entries) e = Entry{0, 0, nullptr};
    m_count = 0;
}

uint32_t CNameIndexMap::KeyHash(const char* name) {
    uint32_t h = MurmurHash3_String(name) & 0x7fffffffu;
    // 0 marks an empty bucket; a name hashing to it must stay reachable.
    return h ? h : 1;
}

int CNameIndexMap::Distance(uint32_t hash, size_t position) const {
    const size_t mask = m_entries.size() - 1;
    return static_cast<int>((position + m_entries.size() - (hash & mask)) & mask);
}

void CNameIndexMap::Place(Entry entry) {
    const size_t mask = m_entries.size() - 1;
    size_t pos = entry.hash & mask;
    int dist = 0;
    for (;;) {
        Entry& slot = m_entries[pos];
        if (slot.hash == 0) {
            slot = entry;
            return;
        }
        int slotDist = Distance(slot.hash, pos);
        if (slotDist < dist) {
            std::swap(slot, entry);
            dist = slotDist;
        }
        pos = (pos + 1) & mask;
        ++dist;
    }
}

void CNameIndexMap::Grow() {
    std::vector<Entry> old;
    old.swap(m_entries);
    m_entries.assign(old.size() * 2, Entry{0, 0, nullptr});
    m_threshold = static_cast<int>(m_entries.size() * 0.6);
    for (const Entry& e : old)
        if (e.hash) Place(e);
}

void CNameIndexMap::Insert(const char* name, int index) {
    if (!name) return;
    if (m_count >= m_threshold) Grow();
    Place(Entry{KeyHash(name), index, name});
    ++m_count;
}

int CNameIndexMap::Find(const char* name) const {
    if (!name) return -1;
    const uint32_t h = KeyHash(name);
    const size_t mask = m_entries.size() - 1;
    size_t pos = h & mask;
    int best = -1;
    for (int steps = 0;; ++steps) {
        const Entry& e = m_entries[pos];
        if (e.hash == 0 || Distance(e.hash, pos) < steps) break;
        if (e.hash == h && StringKeyEqual(e.name, name) && (best < 0 || e.index < best)) best = e.index;
        pos = (pos + 1) & mask;
    }
    return best;
}

bool CNameIndexMap::Remove(const char* name, int index) {
    if (!name) return false;
    const uint32_t h = KeyHash(name);
    const size_t mask = m_entries.size() - 1;
    size_t pos = h & mask;
    for (int steps = 0;; ++steps) {
        const Entry& e = m_entries[pos];
        if (e.hash == 0 || Distance(e.hash, pos) < steps) return false;
        if (e.hash == h && e.index == index && StringKeyEqual(e.name, name)) break;
        pos = (pos + 1) & mask;
    }
    // Backward shift: pull every following displaced entry one bucket closer to home.
    size_t next = (pos + 1) & mask;
    while (m_entries[next].hash != 0 && Distance(m_entries[next].hash, next) != 0) {
        m_entries[pos] = m_entries[next];
        pos = next;
        next = (next + 1) & mask;
    }
    m_entries[pos] = Entry{0, 0, nullptr};
    --m_count;
    return true;
}
