/*
 * Implements the script functions F_buffer_save_async, F_buffer_load_async and the buffer async
 * group calls as jobs on the HTTP job list. Outside a group, each call starts a job at once under
 * the group "default". Between group_begin and group_end the entries gather in s_group, and
 * group_end starts one job for all of them. StartJob wraps the entries in a context: Process works
 * through it in a single call, Buffer_AsyncCompleted turns it into an id/status/error map, and
 * Cleanup deletes it. A load holds its buffer with AddUser(1) from the call until
 * Buffer_AsyncCompleted or a rejected group releases it.
 */
#include "Buffer/Buffer_Async.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Base/LoadSave_File.h"
#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Error.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

// The subtype that Buffer_AsyncCompleted returns for the map it posts.
constexpr int32_t ASYNC_SAVE_LOAD = 72;

// One file of a job. A save carries its bytes and the clipped offset and size; a load carries its
// buffer index and the unclipped offset and size from the script.
struct SFileEntry {
    int32_t buffer = -1;        // loads only
    std::string name;
    std::vector<uint8_t> data;  // saves only: the bytes as they were at the call
    int32_t size = 0;
    int32_t offset = 0;
};

// The job's own part of the record (the job list's HTTP_REQ_CONTEXT carries it
// in its data pointer).
struct ASYNC_SAVE_LOAD_REQ_CONTEXT {
    // Entries are inserted at the front, so the file from the last call is handled first.
    std::vector<SFileEntry> entries;  // newest first
    std::string group;
    int32_t save = 0;
    // Stays 1 until any entry fails, then becomes 0 for the whole job.
    int32_t status = 1;
    int32_t error = 0;
    uint8_t groupFlag = 0;
};

struct SGroupState {
    bool open = false;
    std::string name;
    std::vector<SFileEntry> saves, loads;  // newest first
    std::string subtitle, slotTitle;
    bool showDialog = false;
    std::vector<std::string> tempLocations;
    int32_t savePadIndex = 0, saveSlotSize = 0, outOfSpaceMessage = 0, accountIndex = -1;
};
SGroupState s_group;

// "default" and "a.bin" give "default/a.bin".
std::string FilePath(const std::string& group, const std::string& name) { return group + "/" + name; }

// Reads the entry's file: group folder first, then the bare name; each in the
// save area, then the bundle. Null when found nowhere or unreadable.
uint8_t* ReadEntry(const std::string& group, const std::string& name, size_t* length) {
    // For group g and a.bin, the order is g/a.bin in the save area, then in the bundle, then a.bin
    // in each. The first one that exists is read, and if that read fails, null comes back without
    // trying the rest.
    for (const std::string& candidate : {FilePath(group, name), name}) {
        if (LoadSave_SaveFileExists(candidate.c_str())) return LoadSave_ReadSaveFile(candidate.c_str(), length);
        if (LoadSave_BundleFileExists(candidate.c_str())) return LoadSave_ReadBundleFile(candidate.c_str(), length);
    }
    return nullptr;
}

// Does the whole job in one call and marks it complete, so later per-frame calls return at once.
void Process(HTTP_REQ_CONTEXT* job, void* data) {
    if (job->state == HTTP_STATE_COMPLETE) return;
    auto* work = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(data);
    if (work->save) {
        for (const SFileEntry& entry : work->entries) {
            // Gives an empty save a valid address with length zero, so a zero-length file is
            // written.
            static const uint8_t nothing = 0;
            // Group and file name resolve together, so a name whose ".." parts
            // climb out of the group's folder still cannot leave the save area.
            const std::string path = LoadSave_SavePath(FilePath(work->group, entry.name).c_str());
            // Each file is replaced on its own, so one failure leaves the group's other files
            // written; an empty path counts as a failure.
            const bool written = !path.empty() && LoadSave_WriteFile(path.c_str(),
                                                                     entry.data.empty() ? &nothing : entry.data.data(),
                                                                     entry.data.size());
            if (!written) work->status = 0;
        }
    } else {
        for (const SFileEntry& entry : work->entries) {
            size_t length = 0;
            uint8_t* bytes = ReadEntry(work->group, entry.name, &length);
            // A file that is not found marks the job failed, but the other entries are still
            // loaded.
            if (!bytes) {
                work->status = 0;
                continue;
            }
            // The buffer is looked up again by index. A missing buffer, an empty file or a file
            // above INT32_MAX bytes is skipped without marking failure, and a growable buffer is
            // passed as such.
            if (IBuffer* buffer = Buffer_Get(entry.buffer); buffer && length > 0 && length <= INT32_MAX)
                Buffer_CopyData(buffer, bytes, static_cast<int>(length), 0, entry.size, entry.offset,
                                buffer->Type() == BUFFER_KIND_GROW, false, false);
            // Freed whether or not it was copied.
            MemoryManager::Free(bytes);
        }
    }
    job->state = HTTP_STATE_COMPLETE;
}

// For loads, drops the one hold per entry taken by F_buffer_load_async. It reports bad or missing
// indexes and a count already at zero, and still decrements in that last case. It then builds the
// map that goes out with ASYNC_SAVE_LOAD.
int32_t Buffer_AsyncCompleted(HTTP_REQ_CONTEXT* job, void* data, int32_t* mapOut) {
    auto* work = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(data);
    if (!work->save) {
        for (const SFileEntry& entry : work->entries) {
            if (entry.buffer < 0) {
                g_pDebugConsole->Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", entry.buffer);
                continue;
            }
            IBuffer* buffer = Buffer_Get(entry.buffer);
            if (!buffer) {
                g_pDebugConsole->Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n",
                                        entry.buffer);
                continue;
            }
            if (buffer->Users() <= 0) g_pDebugConsole->Output("Decrementing buffer ref count to less than zero\n");
            buffer->AddUser(-1);
        }
    }
    *mapOut = DsMap_CreateFromPairs(3, "id", static_cast<double>(job->id), nullptr, "status",
                                    static_cast<double>(work->status), nullptr, "error", static_cast<double>(work->error),
                                    nullptr);
    return ASYNC_SAVE_LOAD;
}

void Cleanup(HTTP_REQ_CONTEXT*, void* data) { delete static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(data); }

// The id is taken before the job joins the list and is returned to the script, so it matches the
// map's "id".
int32_t StartJob(std::vector<SFileEntry> entries, const std::string& group, bool save, bool groupFlag) {
    auto* work = new ASYNC_SAVE_LOAD_REQ_CONTEXT;
    work->entries = std::move(entries);
    work->group = group;
    work->save = save ? 1 : 0;
    work->groupFlag = groupFlag ? 1 : 0;
    auto* job = new HTTP_REQ_CONTEXT;
    job->state = 1;
    job->perFrame = Process;
    job->post = Buffer_AsyncCompleted;
    job->cleanup = Cleanup;
    job->pData = work;
    job->id = Http_TakeJobId();
    const int32_t id = job->id;
    Http_AddJobAtHead(job);
    return id;
}

// Checks that a group's loads come either all from the bundle or none from it, counting by bare
// name; with one entry the check passes. For example, three files with one in the bundle are
// rejected, while three or none in the bundle start the job.
int32_t Buffer_StartAsyncLoad(std::vector<SFileEntry> entries, const std::string& group, bool groupFlag) {
    s_group.saves.clear();
    s_group.loads.clear();
    int bundled = 0;
    if (entries.size() > 1) {
        for (const SFileEntry& entry : entries) {
            g_pDebugConsole->Output("LOAD: checking file %s\n", entry.name.c_str());
            if (LoadSave_BundleFileExists(entry.name.c_str())) ++bundled;
        }
    }
    g_pDebugConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", static_cast<int>(entries.size()), bundled);
    if (bundled > 0 && bundled < static_cast<int>(entries.size())) {
        // The entries hold their buffers until their job ends; no job, no hold.
        for (const SFileEntry& entry : entries)
            if (IBuffer* buffer = Buffer_Get(entry.buffer)) buffer->AddUser(-1);
        VM_Error("Do not mix buffer loads from bundle and savedata in one group.");
        return -1;
    }
    return StartJob(std::move(entries), group, false, groupFlag);
}

// A missing string argument reads as empty.
const char* TextArgument(SValue* args, int index) {
    const char* text = KLGS(args, index);
    return text ? text : "";
}

}  // namespace

// Back to the defaults: no open group, no entries, accountIndex -1.
void Buffer_AsyncReset() { s_group = SGroupState{}; }

void F_buffer_save_async(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(-1);
    if (!s_group.loads.empty()) VM_Error("mixing async save and loads in the same group");
    const int32_t id = KLGI32(args, 0);
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) {
        VM_Error("Illegal Buffer Index %d", id);
        return;
    }
    // The range is clipped to the buffer: nothing outside it is ever read.
    const int64_t size = buffer->Size();
    // For a buffer of 100 bytes, offset 10 with count -1 or 200 gives 90 bytes; offset 150 is
    // clamped to 100 and gives 0 bytes.
    const int64_t offset = std::clamp<int64_t>(KLGI32(args, 2), 0, size);
    int64_t count = KLGI32(args, 3);
    if (count < 0 || count > size - offset) count = size - offset;
    SFileEntry entry;
    entry.name = TextArgument(args, 1);
    entry.offset = static_cast<int32_t>(offset);
    entry.size = static_cast<int32_t>(count);
    // The bytes are copied now, so later changes to the buffer do not reach the file.
    entry.data.assign(buffer->Data() + offset, buffer->Data() + offset + count);
    // Inside a group the result stays -1; outside one it is the job id.
    if (s_group.open) {
        s_group.saves.insert(s_group.saves.begin(), std::move(entry));
        return;
    }
    result.SetReal(StartJob({std::move(entry)}, "default", true, false));
}

void F_buffer_load_async(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(-1);
    if (!s_group.saves.empty()) {
        VM_Error("mixing async save and loads in the same group");
        return;
    }
    const int32_t id = KLGI32(args, 0);
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) {
        VM_Error("Illegal Buffer Index %d", id);
        return;
    }
    // Held from here until Buffer_AsyncCompleted or a rejected group releases it.
    buffer->AddUser(1);
    SFileEntry entry;
    entry.buffer = id;
    entry.name = TextArgument(args, 1);
    entry.offset = KLGI32(args, 2);
    entry.size = KLGI32(args, 3);
    s_group.loads.insert(s_group.loads.begin(), std::move(entry));
    if (s_group.open) return;
    // Moved out, so s_group is empty again when the job starts.
    std::vector<SFileEntry> loads = std::move(s_group.loads);
    result.SetReal(Buffer_StartAsyncLoad(std::move(loads), "default", false));
}

void F_buffer_async_group_begin(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (s_group.open) {
        VM_Error("only one buffer group at a time");
        return;
    }
    const char* name = TextArgument(args, 0);
    // No whitespace or slash is allowed, so the name stays a single folder level in FilePath.
    if (strpbrk(name, " \t\r\n\\/")) {
        VM_Error("Group name should not contain whitespace or slash characters.");
        return;
    }
    s_group.open = true;
    s_group.name = name;
}

// Answers 1 only for subtitle, slottitle and showdialog; the other known options are stored with
// answer 0, and an unknown one is logged.
void F_buffer_async_group_option(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(0);
    const char* option = KLGS(args, 0);
    if (!option) return;
    if (!strcmp(option, "subtitle")) {
        s_group.subtitle = TextArgument(args, 1);
        result.SetReal(1);
    } else if (!strcmp(option, "slottitle")) {
        s_group.slotTitle = TextArgument(args, 1);
        result.SetReal(1);
    } else if (!strcmp(option, "showdialog")) {
        s_group.showDialog = KLGB(args, 1);
        result.SetReal(1);
    } else if (!strcmp(option, "temprloc")) {
        // Each call adds one more location.
        s_group.tempLocations.emplace_back(TextArgument(args, 1));
    } else if (!strcmp(option, "savepadindex")) {
        s_group.savePadIndex = KLGI32(args, 1);
    } else if (!strcmp(option, "saveslotsize")) {
        s_group.saveSlotSize = KLGI32(args, 1);
    } else if (!strcmp(option, "vita_outofspace_msg")) {
        s_group.outOfSpaceMessage = KLGI32(args, 1);
    } else if (!strcmp(option, "accountindex")) {
        s_group.accountIndex = KLGI32(args, 1);
    } else {
        g_pDebugConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
}

void F_buffer_async_group_end(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(-1);
    if (!s_group.open) {
        VM_Error("no matching buffer_group_begin");
        return;
    }
    const std::string group = s_group.name;
    if (!s_group.loads.empty()) {
        std::vector<SFileEntry> loads = std::move(s_group.loads);
        result.SetReal(Buffer_StartAsyncLoad(std::move(loads), group, true));
    } else if (!s_group.saves.empty()) {
        std::vector<SFileEntry> saves = std::move(s_group.saves);
        s_group.saves.clear();
        result.SetReal(StartJob(std::move(saves), group, true, true));
    } else {
        VM_Error("no content in group to save");
    }
    // Whatever the outcome, the group closes and accountIndex resets; the other options stay for
    // the next group.
    s_group.accountIndex = -1;
    s_group.open = false;
    s_group.name.clear();
}
