// Minimal ds_map store and asynchronous job list (see Support_DsMapStub.h).
#include "Support/Support_DsMapStub.h"

#include <cstring>

#include "Platform/Mutex.h"

namespace {

// One vector for the whole process, built on first call. A map's index in it is the map's id, and
// a destroyed map leaves a null slot that a later create can reuse.
std::vector<CDsMap*>& Maps() {
    static std::vector<CDsMap*> maps;
    return maps;
}

// A function-local static, so the mutex is constructed on the first lock rather than at static
// initialisation.
Mutex& DsMutex() {
    static Mutex mutex("DsMutex");
    return mutex;
}

Mutex& HttpMutex() {
    static Mutex mutex("HttpMutex");
    return mutex;
}

}  // namespace

// ---- ds_map ------------------------------------------------------------------------

const SDsMapEntry* CDsMap::Find(const char* key) const {
    // Comparing the std::string key with a char pointer compares contents. Because AddNamed
    // refuses duplicates, at most one entry can match.
    if (!key) return nullptr;
    for (const SDsMapEntry& e : m_entries)
        if (e.key == key) return &e;
    return nullptr;
}

void CDsMap::AddNamed(const char* key, const char* text, double real) {
    // An existing key keeps its first value, so AddNamed("a", "x", 0) followed by AddNamed("a",
    // "y", 0) leaves "x".
    if (!key || Find(key)) return;
    // When text is given, the real is forced to 0.0. AddNamed("k", "x", 5.0) stores text "x" and
    // real 0.0.
    m_entries.push_back(SDsMapEntry{key, text != nullptr, text ? 0.0 : real, text ? text : ""});
}

void CDsMap::Set(const char* key, const char* text, double real) {
    if (!key) return;
    // Find is const, so its result is cast back. The entry belongs to this non-const map.
    auto* entry = const_cast<SDsMapEntry*>(Find(key));
    if (!entry) {
        AddNamed(key, text, real);
        return;
    }
    entry->isText = text != nullptr;
    entry->real = text ? 0.0 : real;
    entry->text = text ? text : "";
}

const SDsMapEntry* CDsMap::FindFirst() const { return m_entries.empty() ? nullptr : &m_entries.front(); }

const SDsMapEntry* CDsMap::FindNext(const char* key) const {
    const SDsMapEntry* entry = Find(key);
    if (!entry) return nullptr;
    // The position comes from the pointer difference. For a key at index 2 of a 3-entry map, next
    // is 3 and the result is null.
    const size_t next = static_cast<size_t>(entry - m_entries.data()) + 1;
    return next < m_entries.size() ? &m_entries[next] : nullptr;
}

int32_t DsMap_Create() {
    std::vector<CDsMap*>& maps = Maps();
    for (size_t i = 0; i < maps.size(); ++i)
        if (!maps[i]) {
            maps[i] = new CDsMap;
            return static_cast<int32_t>(i);
        }
    maps.push_back(new CDsMap);
    return static_cast<int32_t>(maps.size() - 1);
}

CDsMap* DsMap_Get(int32_t index) {
    const std::vector<CDsMap*>& maps = Maps();
    // Negative and past-end indices give null, the same as an emptied slot.
    return index >= 0 && static_cast<size_t>(index) < maps.size() ? maps[static_cast<size_t>(index)] : nullptr;
}

bool DsMap_Destroy(int32_t index) {
    CDsMap* map = DsMap_Get(index);
    if (!map) return false;
    delete map;
    // The slot is nulled, not erased, so every other map keeps its index.
    Maps()[static_cast<size_t>(index)] = nullptr;
    return true;
}

int32_t DsMap_Count() {
    int32_t n = 0;
    for (const CDsMap* map : Maps())
        if (map) ++n;
    return n;
}

void DsMap_FreeAll() {
    for (CDsMap*& map : Maps()) {
        delete map;
        map = nullptr;
    }
    // After this the vector is empty, so the next create starts again at index 0.
    Maps().clear();
}

void DsMutex_Lock() { DsMutex().Lock(); }
void DsMutex_Unlock() { DsMutex().Unlock(); }

// ---- asynchronous jobs ---------------------------------------------------------------

HTTP_REQ_CONTEXT* g_pHttpHead = nullptr;

void HttpMutex_Lock() { HttpMutex().Lock(); }
void HttpMutex_Unlock() { HttpMutex().Unlock(); }

void Http_AddJob(HTTP_REQ_CONTEXT* job) {
    if (!job) return;
    MutexLock lock(HttpMutex());
    job->pNext = nullptr;
    // pNext is reset above so the job ends the list. This walks the link pointers to the last null
    // link and stores the job there.
    HTTP_REQ_CONTEXT** link = &g_pHttpHead;
    while (*link) link = &(*link)->pNext;
    *link = job;
}

void Http_FreeAll() {
    MutexLock lock(HttpMutex());
    while (HTTP_REQ_CONTEXT* job = g_pHttpHead) {
        // The job is unlinked before its cleanup runs, so the head never points at a job being
        // torn down.
        g_pHttpHead = job->pNext;
        if (job->cleanup) job->cleanup(job, job->pData);
        delete job;
    }
}
