// The least of the ds_map store and the asynchronous job list that asynchronous
// delivery needs until the data-structure area provides them: maps by index
// with text or real values under text keys, "DsMutex", and the singly linked
// list of asynchronous jobs with "HttpMutex". The names are the ones that area
// gives, so its own definitions replace these one for one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- ds_map ------------------------------------------------------------------------

struct SDsMapEntry {
    std::string key;
    bool isText;
    double real;       // when !isText
    std::string text;  // when isText
};

class CDsMap {
public:
    // Adds key -> text when text is given, else key -> real; nothing when the
    // key exists.
    void AddNamed(const char* key, const char* text, double real);
    // Like AddNamed, but an existing key takes the new value.
    void Set(const char* key, const char* text, double real);
    // The entry of the key, null when none.
    const SDsMapEntry* Find(const char* key) const;
    // Entries in the order they were added: the first (null when empty), and
    // the one after the entry with that key (null at the end).
    const SDsMapEntry* FindFirst() const;
    const SDsMapEntry* FindNext(const char* key) const;
    int32_t Size() const { return static_cast<int32_t>(m_entries.size()); }

private:
    std::vector<SDsMapEntry> m_entries;
};

// A new empty map in the lowest empty slot; answers its index.
int32_t DsMap_Create();
// The map of that index, null when the slot is empty or out of range.
CDsMap* DsMap_Get(int32_t index);
// Deletes the map and empties its slot; false when the index names no map.
bool DsMap_Destroy(int32_t index);
// Number of live maps.
int32_t DsMap_Count();
// Deletes every map (game end).
void DsMap_FreeAll();

// "DsMutex", a recursive lock made on first use.
void DsMutex_Lock();
void DsMutex_Unlock();

// ---- asynchronous jobs ---------------------------------------------------------------

constexpr int32_t HTTP_STATE_IN_PROGRESS = 3;
constexpr int32_t HTTP_STATE_COMPLETE = 7;

struct HTTP_REQ_CONTEXT;
// Called once per step for an active job.
using HttpPerFrameFunc = void (*)(HTTP_REQ_CONTEXT* job, void* data);
// Fills the result map, storing its index in *asyncLoad, and answers the Other
// event subtype to post (59 or less: none).
using HttpPostFunc = int32_t (*)(HTTP_REQ_CONTEXT* job, void* data, int32_t* asyncLoad);
// Releases what the callbacks' data holds; the job itself is deleted after it.
using HttpCleanupFunc = void (*)(HTTP_REQ_CONTEXT* job, void* data);

struct HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT* pNext = nullptr;
    uint8_t active = 1;
    int32_t state = HTTP_STATE_IN_PROGRESS;
    HttpPerFrameFunc perFrame = nullptr;
    HttpPostFunc post = nullptr;
    HttpCleanupFunc cleanup = nullptr;
    void* pData = nullptr;
    std::string url;
    int32_t id = -1;
    int32_t sizeDownloaded = 0;
    int32_t contentLength = -1;
};

// Head of the job list, shared with the threads that add and finish jobs;
// read and changed only while "HttpMutex" is held.
extern HTTP_REQ_CONTEXT* g_pHttpHead;
// "HttpMutex", a recursive lock made on first use and kept for the life of the
// program. Take it before "DsMutex".
void HttpMutex_Lock();
void HttpMutex_Unlock();
// Appends the job (owned by the list from now on) under "HttpMutex".
void Http_AddJob(HTTP_REQ_CONTEXT* job);
// Deletes every job through its cleanup callback (game end).
void Http_FreeAll();
