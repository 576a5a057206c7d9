// The room store, the room order and the run-time rooms.
#include "Room/Room_Main.h"

#include "Room/Room_Draw.h"
#include "Room/Room_Draw.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/Base_Reader.h"
#include "Code/Code_Main.h"
#include "Graphics/Graphics_Camera.h"
#include "Platform/DebugConsole.h"
#include "Object/Object_Instance.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"

CRoom* Room_Current = nullptr;
int32_t Room_CurrentIndex = -1;
int32_t Room_CurrentView = 0;
int32_t Room_CursorSprite = -1;
float Room_CursorImageIndex = 0.0f;
int32_t Room_LastTileID = 0;
// Room_Init puts back these same values, so the two initialisers must change together.
SRoomDrawState Room_DrawState{1.0f, 1.0f, -1, -1, false, 2147483648.0, 2147483648.0, 1.0f, 1.0f, false};

namespace {
std::vector<CRoom*> s_rooms;
// Index-aligned with s_rooms: each add, duplicate or load grows both vectors to the same size.
std::vector<char*> s_names;      // owned; null where the room slot is null
// Room indices in play order, stored as read and not checked against s_rooms. Room_First,
// Room_Last, Room_Next and Room_Previous walk this vector, not the store.
std::vector<int32_t> s_order;
std::vector<CRoom*> s_runRooms;  // run-time copies by room index
// Creation code units made for the archive's rooms; the rooms and their copies
// share them.
std::vector<CCode*> s_roomCode;

// Allocates strlen + 1 bytes so the terminator is copied too. The caller releases the copy with
// VN_Free, and text must not be null.
char* CopyName(const char* text) {
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

// Index 5 gives "__newroom5". Thirty-two bytes hold the prefix with any int32 value.
char* NewRoomName(int32_t index) {
    char name[32];
    snprintf(name, sizeof name, "__newroom%d", index);
    return CopyName(name);
}

// Frees the room's previous name first. The room then holds its own copy, separate from the
// s_names entry.
void SetRoomName(CRoom* room, const char* name) {
    VN_Free(room->m_pName);
    room->m_pName = CopyName(name);
}
}  // namespace

// Keeps Room_Current and the runner's current room in step.
void Room_SetCurrent(CRoom* room) {
    Room_Current = room;
    Run_SetCurrentRoom(room);
}

void Room_Init() {
    Room_FreeAll();
    Room_DrawState = SRoomDrawState{1.0f, 1.0f, -1, -1, false, 2147483648.0, 2147483648.0, 1.0f, 1.0f, false};
    g_GUI = SGUISettings{};
}

// Builds every room of the new archive into a local vector first. Only a fully read chunk replaces
// the store. On failure the new rooms are deleted, and the layer counters, loaded archive and
// layer model are put back, so the previous store is left as it was.
bool Room_Load(const SChunk& chunk) {
    Base_Reader r(chunk, "ROOM");
    uint32_t count = 0;
    r.ListCount(count);
    // The rooms in the store belong to the archive read before; the new rooms
    // to this one: each set is freed with its own archive in view.
    const uint8_t* oldData = nullptr;
    uint64_t oldSize = 0;
    Archive_GetLoaded(oldData, oldSize);
    const uint8_t* newData = chunk.archive ? chunk.archive->data : nullptr;
    const uint64_t newSize = chunk.archive ? chunk.archive->size : 0;
    const bool oldLayerModel = g_LayerModel;
    if (chunk.archive) g_LayerModel = chunk.archive->generation2;
    Archive_SetLoaded(newData, newSize);
    // A failed load must not leave layer ids raised by the half-read rooms' layers.
    const CLayerManager::SCounters counters = CLayerManager::SaveCounters();
    std::vector<CRoom*> rooms(count, nullptr);
    uint32_t failedRoom = UINT32_MAX;
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        // The list is a count word, then one 4-byte reference per room. For example, room 2's
        // reference sits at chunk offset + 12.
        r.Seek(uint64_t(chunk.offset) + 4 + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        // A zero reference leaves the slot null, so Room_Exists reports that index as absent.
        if (r.Failed() || ref == 0) continue;
        rooms[i] = new CRoom;
        // Only used to name the room in the error message. The loop stops only when the reader
        // itself has failed.
        if (!rooms[i]->LoadFromChunk(r, ref)) failedRoom = i;
    }
    if (r.Failed()) {
        for (CRoom* room : rooms) delete room;
        CLayerManager::RestoreCounters(counters);
        Archive_SetLoaded(oldData, oldSize);
        g_LayerModel = oldLayerModel;
        if (failedRoom != UINT32_MAX) g_pDebugConsole->Output("ROOM: %s (room %u)\n", r.Error().c_str(), failedRoom);
        else r.Report();
        return false;
    }
    // Room_FreeAll clears the loaded archive as its last step, so the new archive is set again
    // afterwards.
    Archive_SetLoaded(oldData, oldSize);
    Room_FreeAll();
    Archive_SetLoaded(newData, newSize);
    s_rooms = std::move(rooms);
    s_names.assign(count, nullptr);
    // The runner's default camera comes before every room's view cameras.
    if (g_LayerModel) {
        // Resetting before the default camera is made keeps it ahead of every view camera that
        // FinishLoad creates.
        g_CameraManager.Reset();
        Room_CreateDefaultCamera();
    }
    for (uint32_t i = 0; i < count; ++i) {
        CRoom* room = s_rooms[i];
        if (!room) continue;
        // A room without a name gets an empty string, so Room_Find and Room_GetName never meet a
        // null name for a present room.
        s_names[i] = CopyName(room->m_pName ? room->m_pName : "");
        room->FinishLoad();
        // Gathered so that Room_FreeAll deletes each unit once, after the rooms and copies that
        // share it.
        if (room->m_pCreationCode) s_roomCode.push_back(room->m_pCreationCode);
    }
    if (g_LayerModel) g_CameraManager.MarkArchiveCameras();
    return true;
}

bool Room_Prepare() { return true; }

void Room_ResetLayers() { CLayerManager::InitPools(); }

void Room_SetLastInstanceId(uint32_t id) { Instance_IdCounter = int32_t(id); }
void Room_SetLastTileId(uint32_t id) { Room_LastTileID = int32_t(id); }

// Replaces the whole order. Null indices leave the order empty.
void Room_SetOrder(const uint32_t* indices, uint32_t count) {
    s_order.clear();
    if (!indices) return;
    s_order.reserve(count);
    for (uint32_t i = 0; i < count; ++i) s_order.push_back(int32_t(indices[i]));
}

bool Room_SetOrderFromHeader(const SChunk& gen8) {
    Base_Reader r(gen8, "GEN8");
    r.U8();
    const uint8_t version = r.U8();
    if (r.Failed()) {
        r.Report();
        return false;
    }
    // The order's place in the header depends on the version byte read above. For example, version
    // 11 reads the count at offset 112, and versions above 13 read it at 128.
    uint32_t at = 128;
    if (version <= 7) at = 44;
    else if (version <= 9) at = 100;
    else if (version == 10) at = 104;
    else if (version == 11) at = 112;
    else if (version == 12) at = 120;
    else if (version == 13) at = 124;
    r.Seek(uint64_t(gen8.offset) + at);
    const uint32_t count = r.U32();
    // The 64-bit size keeps count * 4 from wrapping. Null means the list runs past the chunk.
    const uint8_t* list = r.Bytes(uint64_t(count) * 4);
    if (!list) {
        r.Fail("room order of %u entries does not fit in the chunk", count);
        r.Report();
        return false;
    }
    std::vector<uint32_t> indices(count);
    // Skipped for zero entries, where data() may be null.
    if (count) memcpy(indices.data(), list, size_t(count) * 4);
    Room_SetOrder(indices.data(), count);
    return true;
}

int32_t Room_OrderCount() { return int32_t(s_order.size()); }
int32_t Room_OrderEntry(int32_t position) {
    return position >= 0 && size_t(position) < s_order.size() ? s_order[size_t(position)] : -1;
}

int32_t Room_Number() { return int32_t(s_rooms.size()); }

bool Room_Exists(int32_t index) { return index >= 0 && size_t(index) < s_rooms.size() && s_rooms[size_t(index)]; }

CRoom* Room_Get(int32_t index) { return Room_Exists(index) ? s_rooms[size_t(index)] : nullptr; }

// "<undefined>" for a missing room or a slot without a name.
const char* Room_GetName(int32_t roomIndex) {
    return Room_Exists(roomIndex) && s_names[size_t(roomIndex)] ? s_names[size_t(roomIndex)] : "<undefined>";
}

// Linear search, so the lowest matching index wins.
int32_t Room_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < s_rooms.size(); ++i)
        if (s_rooms[i] && s_names[i] && strcmp(s_names[i], name) == 0) return int32_t(i);
    return -1;
}

int32_t Room_CountUsed() {
    int32_t n = 0;
    for (CRoom* room : s_rooms) n += room ? 1 : 0;
    return n;
}

// s_names.size() equals s_rooms.size(), so the new room takes the next index. It is not added to
// the room order.
int32_t Room_Add() {
    const auto index = int32_t(s_names.size());
    s_names.push_back(NewRoomName(index));
    CRoom* room = new CRoom;
    SetRoomName(room, s_names.back());
    room->CreateBlankEntry();
    s_rooms.push_back(room);
    return index;
}

namespace {
// A new room owning copies of the source's entry data and records.
CRoom* OwningCopy(const CRoom* source) {
    CRoom* room = new CRoom;
    room->m_ownsEntryCopies = true;
    room->CopyFrom(source, false, false);
    // The view cameras belong to a stored room now: room end must keep them.
    for (const SRoomView* v : room->m_pViews)
        if (CCamera* camera = g_CameraManager.GetCamera(v->cameraID)) camera->m_clone = false;
    return room;
}
}  // namespace

// Appends the copy under a new generated name. It returns -1 when the source slot is empty.
int32_t Room_Duplicate(int32_t index) {
    const CRoom* source = Room_Get(index);
    if (!source) return -1;
    const auto added = int32_t(s_rooms.size());
    s_names.push_back(NewRoomName(added));
    CRoom* room = OwningCopy(source);
    SetRoomName(room, s_names.back());
    s_rooms.push_back(room);
    return added;
}

// The destination keeps its index and name. Its old room is deleted only after the slot holds the
// copy. Run-time copies are not touched.
bool Room_Assign(int32_t destination, int32_t source) {
    if (!Room_Exists(destination) || !Room_Exists(source)) return false;
    if (destination == source) return true;
    // An owning copy, as a duplicate is: the source's placed instances stay
    // records until a run-time copy of the destination is made.
    CRoom* room = OwningCopy(s_rooms[size_t(source)]);
    SetRoomName(room, s_names[size_t(destination)]);
    CRoom* old = s_rooms[size_t(destination)];
    s_rooms[size_t(destination)] = room;
    delete old;
    return true;
}

int32_t Room_First() { return s_order.empty() ? -1 : s_order.front(); }
int32_t Room_Last() { return s_order.empty() ? -1 : s_order.back(); }

// With order {3, 5, 7}, Previous(5) is 3. Previous(3), or an index not in the order, gives
// s_order[n - 2], here 5.
int32_t Room_Previous(int32_t index) {
    const size_t n = s_order.size();
    if (n < 2) return -1;
    for (size_t k = 1; k < n; ++k)
        if (s_order[k] == index) return s_order[k - 1];
    return s_order[n - 2];
}

// Searches backward from the second-to-last entry. With order {3, 5, 7}, Next(5) is 7. Next(7), or
// an absent index, gives s_order[1], here 5.
int32_t Room_Next(int32_t index) {
    const size_t n = s_order.size();
    if (n < 2) return -1;
    for (size_t k = n - 1; k-- > 0;)
        if (s_order[k] == index) return s_order[k + 1];
    return s_order[1];
}

// The current room is cleared first. Run-time copies go before stored rooms, and shared creation
// code goes after both.
void Room_FreeAll() {
    Room_SetCurrent(nullptr);
    for (CRoom* room : s_runRooms) delete room;
    s_runRooms.clear();
    for (CRoom* room : s_rooms) delete room;
    s_rooms.clear();
    s_order.clear();
    for (char* name : s_names) VN_Free(name);
    s_names.clear();
    for (CCode* code : s_roomCode) delete code;
    s_roomCode.clear();
    Archive_SetLoaded(nullptr, 0);
}

void Room_End() {
    Room_FreeAll();
    Room_CursorImageIndex = 0.0f;
}

// Deletes the old copies and leaves one null slot per stored room.
void Room_InitRunRooms() {
    for (CRoom* room : s_runRooms) delete room;
    s_runRooms.assign(s_rooms.size(), nullptr);
}

CRoom* Room_GetRunRoom(int32_t index) {
    return index >= 0 && size_t(index) < s_runRooms.size() ? s_runRooms[size_t(index)] : nullptr;
}

// Grows the vector with null slots as needed. The pointer previously in the slot is not deleted
// here.
void Room_SetRunRoom(int32_t index, CRoom* room) {
    if (index < 0) return;
    if (size_t(index) >= s_runRooms.size()) s_runRooms.resize(size_t(index) + 1, nullptr);
    s_runRooms[size_t(index)] = room;
}
