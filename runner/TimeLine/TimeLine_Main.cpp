// The timeline store and the TMLN chunk reader.
#include "TimeLine/TimeLine_Main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Base/Base_Reader.h"
#include "TimeLine/TimeLine_Class.h"

namespace {

// Parallel slots; an empty slot has no timeline and an empty name. Names are
// copies: the store outlives the archive's load data.
std::vector<std::unique_ptr<CTimeLine>> s_timelines;
std::vector<std::unique_ptr<std::string>> s_names;  // boxed: a handed-out name stays put as the store grows

}  // namespace

void TimeLine_Init() { TimeLine_Free(); }

bool TimeLine_Load(const SChunk& chunk) {
    Base_Reader r(chunk, "TMLN");
    uint32_t count = 0;
    r.ListCount(count);
    std::vector<std::unique_ptr<CTimeLine>> timelines(count);
    std::vector<std::unique_ptr<std::string>> names(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        r.Seek(chunk.offset + 4 + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        if (ref == 0 || !r.Entry(ref, 8)) continue;
        const char* name = r.String(r.U32());
        auto timeline = std::make_unique<CTimeLine>();
        if (!timeline->LoadFromArchive(r)) {
            r.Fail("%s (entry %u)", r.Error().c_str(), i);
            break;
        }
        timelines[i] = std::move(timeline);
        names[i] = std::make_unique<std::string>(name ? name : "");
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    TimeLine_Free();
    s_timelines = std::move(timelines);
    s_names = std::move(names);
    return true;
}

// A moment's code unit is bound to its compiled routine when it is made, so
// preparing the moments has nothing left that can fail.
bool TimeLine_Prepare() { return true; }

int32_t TimeLine_Number() { return static_cast<int32_t>(s_timelines.size()); }

int32_t TimeLine_CountUsed() {
    int32_t n = 0;
    for (const auto& t : s_timelines) n += t ? 1 : 0;
    return n;
}

bool TimeLine_Exists(int32_t index) { return TimeLine_Get(index) != nullptr; }

CTimeLine* TimeLine_Get(int32_t index) {
    return index >= 0 && size_t(index) < s_timelines.size() ? s_timelines[size_t(index)].get() : nullptr;
}

const char* TimeLine_GetName(int32_t timelineIndex) {
    return TimeLine_Exists(timelineIndex) ? s_names[size_t(timelineIndex)]->c_str() : "<undefined>";
}

int32_t TimeLine_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < s_timelines.size(); ++i)
        if (s_timelines[i] && *s_names[i] == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t TimeLine_Add() {
    const int32_t index = TimeLine_Number();
    char name[32];
    snprintf(name, sizeof name, "__newtimeline%d", index);
    s_timelines.push_back(std::make_unique<CTimeLine>());
    s_names.push_back(std::make_unique<std::string>(name));
    return index;
}

bool TimeLine_Delete(int32_t index) {
    if (!TimeLine_Exists(index)) return false;
    s_timelines[size_t(index)].reset();
    s_names[size_t(index)].reset();
    return true;
}

void TimeLine_FreeStore() {
    s_timelines.clear();
    s_timelines.shrink_to_fit();
    s_names.clear();
    s_names.shrink_to_fit();
}

void TimeLine_Free() { TimeLine_FreeStore(); }
