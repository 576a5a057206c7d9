// CRoom: one room, either a definition of the room store (read from the ROOM
// chunk, or made by room_add / room_duplicate) or the run-time copy that is
// played. Its size, speed and flags, eight legacy backgrounds, eight views, its
// creation code, the placed-instance and legacy tile records of its
// definition, its live instance lists, its run-time legacy tiles and its layers.
//
// A room is the instance model's SRunRoom: its active list (by depth), its
// deactivated list, its persistent flag and its physics world are the base's.
#pragma once
#include <cstdint>

#include "Room/Room_HashMap.h"
#include "Run/Run_Room.h"

class Base_Reader;
class CCode;
class CInstance;
class CLayer;
struct SLayerElement;

constexpr int32_t ROOM_BACKGROUND_COUNT = 8;
constexpr int32_t ROOM_VIEW_COUNT = 8;

struct SRoomBackground {
    bool visible;
    bool foreground;
    int32_t index;  // background index, -1 none
    float x, y;
    bool htiled, vtiled;
    float hspeed, vspeed;
    float xscale, yscale;
    int32_t blend;
    float alpha;
};

struct SRoomView {
    bool visible;
    float xview, yview, wview, hview;
    int32_t xport, yport, wport, hport;
    float angle;
    int32_t hborder, vborder;
    int32_t hspeed, vspeed;  // -1: no limit
    int32_t followObject;    // object index, or an instance id above 99999
    int32_t surfaceID;       // -1 none
    int32_t cameraID;        // -1 none
};

// A port coordinate read from stored data (a room record, a saved game): kept
// within +-2^24 so that edges and sizes add up and scale without overflowing.
inline int32_t Room_PortValue(int32_t v) { return v < -(1 << 24) ? -(1 << 24) : v > (1 << 24) ? (1 << 24) : v; }

// A run-time legacy tile.
struct SRoomTile {
    float x, y;
    int32_t backgroundIndex;
    int32_t sourceLeft, sourceTop, width, height;
    float depth;
    int32_t id;
    float xscale, yscale;
    int32_t blend;  // low 24 bits
    float alpha;
    bool visible;
};

// Placed-instance record (48 bytes, archive layout). In a loaded room both code
// fields hold code-table slots, not code indices (see CRoom::LoadFromChunk).
struct SRoomInstanceRecord {
    int32_t x, y;
    int32_t objectIndex;  // negative: the record creates nothing
    int32_t id;
    int32_t creationCode;
    float xscale, yscale;
    float imageSpeed;
    int32_t imageIndex;
    uint32_t colour;  // alpha in the top byte, blend in the low 24 bits
    float rotation;
    int32_t preCreationCode;
};
static_assert(sizeof(SRoomInstanceRecord) == 48, "archive record layout");

// Legacy tile record (48 bytes, archive layout).
struct SRoomTileRecord {
    int32_t x, y;
    int32_t backgroundIndex;
    int32_t sourceLeft, sourceTop, width, height;
    int32_t depth;
    int32_t id;
    float xscale, yscale;
    uint32_t colour;
};
static_assert(sizeof(SRoomTileRecord) == 48, "archive record layout");

// A counted list {count, count record pointers}; an owned copy keeps the
// records themselves right after the pointers.
template <class R>
struct alignas(8) SRoomRecordList {
    uint32_t count;
    R** Items() { return reinterpret_cast<R**>(reinterpret_cast<uint8_t*>(this) + sizeof(SRoomRecordList)); }
    R* const* Items() const { return reinterpret_cast<R* const*>(reinterpret_cast<const uint8_t*>(this) + sizeof(SRoomRecordList)); }
    // A list of count null pointers; with ownRecords, room for the records too.
    static SRoomRecordList* New(uint32_t count, bool ownRecords);
    // A list holding copies of every record of source (null stays null) and
    // room for extra more pointers and records.
    static SRoomRecordList* Copy(const SRoomRecordList* source, uint32_t extra);
    static void Free(SRoomRecordList* list);
};
using SRoomInstanceRecords = SRoomRecordList<SRoomInstanceRecord>;
using SRoomTileRecords = SRoomRecordList<SRoomTileRecord>;

// Size of the in-memory entry of a room made at run time.
constexpr int32_t ROOM_BLANK_ENTRY_SIZE = 104;

class CRoom : public SRunRoom {
public:
    int32_t m_lastTile;        // index of the tile FindTile found last, -1 none
    char* m_pCaption;          // owned, null when none
    int32_t m_speed;
    int32_t m_width, m_height;
    int32_t m_colour;          // blue << 16 | green << 8 | red
    bool m_showColour;
    SRoomBackground* m_pBackgrounds[ROOM_BACKGROUND_COUNT];
    bool m_enableViews;
    bool m_clearScreen;        // clear the target with the window colour before the views
    bool m_clearDisplayBuffer; // clear the back buffer before Pre-Draw
    SRoomView* m_pViews[ROOM_VIEW_COUNT];
    char* m_pCode;             // creation code text: "" when the game carries code, else null
    CCode* m_pCreationCode;    // shared by a definition and its copies; owned by the room store
    bool m_physicsWorld;
    int32_t m_physicsGravityX, m_physicsGravityY;
    float m_physicsPixToMeters;
    int32_t* m_pCreatedIDs;          // ids of the instances made from the records, in creation order
    int32_t m_createdCount;
    uint8_t* m_pEntry;               // ROOM entry in the archive, or an in-memory entry
    int32_t m_tileCount;
    int32_t m_tileCapacity;
    SRoomTile* m_pTiles;             // owned run-time tiles
    SRoomTileRecords* m_pTileRecords;          // owned list; records in the archive or in the list block
    SRoomInstanceRecords* m_pInstanceRecords;  // owned list, null when none
    char* m_pName;                   // owned
    bool m_ownsEntryCopies;          // entry and record lists are this room's own copies

    // Layers, in ascending depth order (equal depths in insertion order).
    CLayer* m_pFirstLayer;
    CLayer* m_pLastLayer;
    int32_t m_layerCount;
    CHashMap<CLayer> m_layerLookup;              // layer id -> layer
    CHashMap<SLayerElement> m_elementLookup;     // element id -> element
    SLayerElement* m_pLastElementLookedUp;       // one-entry cache of the lookup by id
    CHashMap<SLayerElement> m_instanceElementLookup;  // instance id -> its element

    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Every field back to its default; instances, tiles and layers removed.
    void Clear();
    // Fills a stored room from the ROOM entry at the reader's cursor. Every
    // count and reference is checked against the chunk; false (the reader
    // failed) for a corrupt entry. Code units, the placed-instance code fields
    // and the view cameras are done by FinishLoad once the whole chunk read.
    bool LoadFromChunk(Base_Reader& reader, uint32_t entryOffset);
    // Binds the room's creation code and the code fields of its placed
    // instances, and makes a camera per view under the layer model.
    void FinishLoad();
    void CreateBlankEntry();
    void CopyFrom(const CRoom* source, bool reset, bool createInstances);
    // The frame's layer step: layer scrolling and element animation.
    void UpdateLayers();
    // The frame's legacy background scrolling: every background by its speed.
    void ScrollBackgrounds();

    // Placed-instance records of a stored room.
    int32_t AddInstanceRecord(float x, float y, int32_t objectIndex);
    void ClearInstanceRecords() {}
    int32_t InstanceRecordCount() const { return m_pInstanceRecords ? int32_t(m_pInstanceRecords->count) : 0; }
    const SRoomInstanceRecord* InstanceRecord(int32_t i) const;
    int32_t TileRecordCount() const { return m_pTileRecords ? int32_t(m_pTileRecords->count) : 0; }
    const SRoomTileRecord* TileRecord(int32_t i) const;

    // ---- run-time legacy tiles (Room_Tiles.cpp) ----
    // Tiles are addressed by id; FindTile answers the index or -1 and keeps it
    // as m_lastTile. Depths compare as exact floats.
    int32_t FindTile(int32_t id);
    // A copy of the tile at the end with the next tile id; answers its index.
    int32_t AppendTile(const SRoomTile& tile);
    void DeleteTile(int32_t index);
    // Descending depth, equal depths in their order.
    void SortTiles();
    void HideTilesAtDepth(float depth);
    void ShowTilesAtDepth(float depth);
    void DeleteTilesAtDepth(float depth);
    void ShiftTilesAtDepth(float depth, float dx, float dy);
    // The tile of that depth holding the point whose centre is nearest; -1 none.
    int32_t FindTileAt(float depth, float x, float y);
    void DeleteTilesAt(float depth, float x, float y);
    void ChangeTileDepth(float depth, float newDepth);
    // Tile records of a stored room: a new record with the next tile id.
    int32_t AddTile(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x, int32_t y,
                    int32_t depth, float xscale, float yscale, uint32_t colour);
    void ClearTileRecords();

    // ---- live instances ----
    // A new instance of the object with the next instance id, placed in the
    // active list by depth, the id map, its layer (its layer id's, else a
    // dynamic layer of its depth) and the collision index.
    CInstance* AddInstance(int32_t objectIndex, float x, float y);
    CInstance* AddInstanceAtDepth(float depth, int32_t objectIndex, float x, float y);
    // On the given layer at its depth; null (nothing made) for a null layer.
    CInstance* AddInstanceToLayer(CLayer* layer, int32_t objectIndex, float x, float y);
    // Places an instance constructed elsewhere (instance_copy).
    void AddExistingInstance(CInstance* instance);
    // Places an instance in the active list by depth, the id map and on its
    // layer; its object takes an ancestor's collision-index mark.
    void PlaceInstance(CInstance* instance);
    // Frees every instance of the active list marked deleted.
    void RemoveDeadInstances();
    void PerformCleanUpPersistent();
    // Moves instances between the active and the deactivated list after
    // activation changes.
    void UpdateActiveLists();
    // Out of whichever list holds it, not destroyed.
    void UnlinkInstance(CInstance* instance);
    // Takes every instance of the list off its layer and out of the id map,
    // and destroys it; the list ends empty.
    void ClearInstances();
    void ClearDeactivatedInstances();

private:
    void PerformCleanUpEvents();
    void CreatePlacedInstances(const CRoom* source);
    void CopyInstancesFrom(const CRoom* source);
    void ResetViewsAndBackgrounds();
    void FreeRecordLists();

    int32_t m_creationCodeIndex = -1;  // of the entry, bound by FinishLoad
    int32_t m_loadedViewCount = 0;     // view records read, each given a camera by FinishLoad
    bool m_ownsEntry = false;          // m_pEntry is an in-memory entry of this room
    bool m_ownsRecordLists = false;    // the two list blocks are this room's (not shared with a definition)
};

// True when the pointer lies within the loaded game archive; such data is
// used in place and never freed.
bool Archive_Contains(const void* pointer);
// The archive the room store reads (Room_Load sets it).
void Archive_SetLoaded(const uint8_t* data, uint64_t size);
void Archive_GetLoaded(const uint8_t*& data, uint64_t& size);
