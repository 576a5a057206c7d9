/*
 * Holds every path of the game in two parallel arrays, one of CPath pointers and one of their
 * names, indexed from 0. A deleted path leaves a null slot: indices are never reused or compacted,
 * and s_count still counts such holes. Path_Exists, Path_Find and Path_CountLoaded skip the holes.
 * Path_Load parses the whole chunk into temporaries first and replaces the store only if nothing
 * failed.
 */
#include "Path/Path_Main.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/Base_Reader.h"
#include "Code/Code_Error.h"
#include "Path/Path_Class.h"
#include "Platform/MemoryManager.h"

namespace {
int s_count = 0;
int s_capacity = 0;
CPath** s_paths = nullptr;
char** s_names = nullptr;

char* CopyName(const char* text) {
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

// Reallocates both arrays to exactly capacity slots, nulling any new ones; it shrinks them when
// capacity is below the current one.
void Resize(int capacity) {
    s_paths = static_cast<CPath**>(VN_ReAlloc(s_paths, sizeof(CPath*) * size_t(capacity)));
    s_names = static_cast<char**>(VN_ReAlloc(s_names, sizeof(char*) * size_t(capacity)));
    for (int i = s_capacity; i < capacity; ++i) {
        s_paths[i] = nullptr;
        s_names[i] = nullptr;
    }
    s_capacity = capacity;
}

// Name given to paths made at run time, such as "__newpath3" for index 3.
char* NewName(int index) {
    char name[256];
    snprintf(name, sizeof name, "__newpath%d", index);
    return CopyName(name);
}
}  // namespace

// Drops the arrays without freeing them; Path_FreeAll frees first and then calls this.
void Path_Init() {
    s_count = s_capacity = 0;
    s_paths = nullptr;
    s_names = nullptr;
}

void Path_FreeAll() {
    for (int i = 0; i < s_count; ++i) {
        delete s_paths[i];
        VN_Free(s_names[i]);
    }
    VN_Free(s_paths);
    VN_Free(s_names);
    Path_Init();
}

bool Path_Load(const SChunk& chunk) {
    Base_Reader r(chunk, "PATH");
    uint32_t count = 0;
    r.ListCount(count);
    std::vector<CPath*> paths(count, nullptr);
    std::vector<const char*> names(count, nullptr);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        // Entry i's reference sits in the table that follows the 4-byte count at the chunk start.
        r.Seek(chunk.offset + 4 + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        // A zero reference, or one that Entry rejects, leaves slot i empty.
        if (ref == 0 || !r.Entry(ref, 20)) continue;
        const char* name = r.String(r.U32());
        auto* path = new CPath;
        paths[i] = path;
        names[i] = name ? name : "";
        // The entry index is appended to the message CPath left in the reader.
        if (!path->LoadFromChunk(r)) r.Fail("%s (entry %u)", r.Error().c_str(), i);
    }
    // On failure the parsed paths are deleted and the old store is left untouched.
    if (r.Failed()) {
        for (CPath* p : paths) delete p;
        r.Report();
        return false;
    }
    // Only now is the old store freed. Names are copied out of the chunk, and empty slots stay
    // null but are counted in s_count.
    Path_FreeAll();
    if (count) Resize(int(count));
    s_count = int(count);
    for (uint32_t i = 0; i < count; ++i) {
        s_paths[i] = paths[i];
        s_names[i] = paths[i] ? CopyName(names[i]) : nullptr;
    }
    return true;
}

int Path_Number() { return s_count; }

bool Path_Exists(int index) { return index >= 0 && index < s_count && s_paths[index]; }

const char* Path_GetName(int index) { return Path_Exists(index) && s_names[index] ? s_names[index] : "<undefined>"; }

int Path_Find(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < s_count; ++i)
        if (s_paths[i] && s_names[i] && strcmp(s_names[i], name) == 0) return i;
    return -1;
}

CPath* Path_Get(int index) { return index >= 0 && index < s_count ? s_paths[index] : nullptr; }

int Path_CountLoaded() {
    int n = 0;
    for (int i = 0; i < s_count; ++i) n += s_paths[i] ? 1 : 0;
    return n;
}

int Path_Capacity() { return s_capacity; }

int Path_Add() {
    const int old = s_count;
    if (old >= s_capacity) {
        // Grows by half, or by 11 when half gives no room: capacity 0 becomes 11, 11 becomes 16,
        // and 1 becomes 12.
        const int grown = s_capacity * 3 / 2;
        Resize(old < grown ? grown : old + 11);
    }
    s_count = old + 1;
    s_names[old] = NewName(old);
    s_paths[old] = new CPath;
    return old;
}

// Leaves a null hole; the index is not reused and Path_Number does not drop.
int Path_Delete(int index) {
    if (!Path_Exists(index)) return 0;
    delete s_paths[index];
    s_paths[index] = nullptr;
    VN_Free(s_names[index]);
    s_names[index] = nullptr;
    return 1;
}

// The copy goes at the end under a generated name, not the source's. Resize sets the capacity to
// exactly one more than the count.
int Path_Duplicate(int index) {
    if (!Path_Exists(index)) return -1;
    const int n = s_count;
    Resize(n + 1);
    s_count = n + 1;
    s_names[n] = NewName(n);
    s_paths[n] = new CPath;
    s_paths[n]->Assign(s_paths[index]);
    return n;
}

int Path_Assign(int target, int source) {
    if (!Path_Exists(source) || target < 0 || target >= s_count) return 0;
    if (target == source) {
        Code_Error_Report("ERROR: Can not assign a path to itself!", false);
        return 0;
    }
    // A deleted target gets a fresh path, but its name stays null, so Path_GetName answers
    // "<undefined>" and Path_Find skips it.
    if (!s_paths[target]) s_paths[target] = new CPath;
    s_paths[target]->Assign(s_paths[source]);
    return 1;
}
