// The room store: every room definition of the game by room index with its
// name, the room order, the run-time copies of rooms and the current room.
// Definitions come from the ROOM chunk, or are made at run time by room_add and
// room_duplicate (never part of the room order).
#pragma once
#include <cstdint>

struct SChunk;
class CRoom;

// Empties the store and the room order, and puts the room-drawing view and GUI
// values back to their defaults. Called before the archive is read.
void Room_Init();
// Reads the ROOM chunk into the emptied store. Every count and offset is
// checked against the chunk; a corrupt chunk loads nothing, reports on the
// debug console and answers false.
bool Room_Load(const SChunk& chunk);
bool Room_Prepare();
// The room layer state before an archive with layers is read.
void Room_ResetLayers();

// From the archive header: the highest instance id and legacy tile id the
// archive uses (new ids are the counter plus one).
void Room_SetLastInstanceId(uint32_t id);
void Room_SetLastTileId(uint32_t id);
extern int32_t Room_LastTileID;
// The room order: a copy of the header's list of room indices.
void Room_SetOrder(const uint32_t* indices, uint32_t count);
// The room order read from the GEN8 chunk data at the place its format version
// (the chunk's second byte) gives; false when the list does not fit the chunk.
bool Room_SetOrderFromHeader(const SChunk& gen8);
int32_t Room_OrderCount();
int32_t Room_OrderEntry(int32_t position);

int32_t Room_Number();
bool Room_Exists(int32_t index);
CRoom* Room_Get(int32_t index);
// The room's name, "<undefined>" when no room has that index.
const char* Room_GetName(int32_t roomIndex);
// Lowest index whose room has exactly that name, -1 when none.
int32_t Room_Find(const char* name);
int32_t Room_CountUsed();
// A new empty room named "__newroom<index>"; answers its index.
int32_t Room_Add();
// A new room named "__newroom<index>" that owns a copy of the room at index;
// -1 when index names no room.
int32_t Room_Duplicate(int32_t index);
// The destination becomes an owning copy of the source (its placed instances
// stay records); false when either index names no room. Assigning a room to
// itself changes nothing.
bool Room_Assign(int32_t destination, int32_t source);

int32_t Room_First();
int32_t Room_Last();
// The entry before / after index in the room order; -1 when the order has
// fewer than two entries.
int32_t Room_Previous(int32_t index);
int32_t Room_Next(int32_t index);

// Destroys every run-time room (the current room becomes null), every stored
// room, the room order and the names.
void Room_FreeAll();
// Room_FreeAll at game end; the cursor sprite's image index goes back to 0.
void Room_End();

// Run-time rooms: one slot per room index, null until a copy is made; sized
// to Room_Number at game start by room switching.
void Room_InitRunRooms();
CRoom* Room_GetRunRoom(int32_t index);
void Room_SetRunRoom(int32_t index, CRoom* room);

// The room being played and its index (null and -1 before the first room).
// Room_SetCurrent makes a room current for the instance model too.
extern CRoom* Room_Current;
void Room_SetCurrent(CRoom* room);
extern int32_t Room_CurrentIndex;
extern int32_t Room_CurrentView;   // view_current
extern int32_t Room_CursorSprite;
extern float Room_CursorImageIndex;

// View and GUI values of room drawing that Room_Init resets.
struct SRoomDrawState {
    float portScaleX, portScaleY;
    int32_t guiWidth, guiHeight;  // -1 unset
    bool guiMaximise;
    double guiOffsetX, guiOffsetY;  // 2147483648.0 unset
    float guiScaleX, guiScaleY;
    bool drawingGUI;
};
extern SRoomDrawState Room_DrawState;
