// Layers and layer elements. A room keeps its content on layers held in
// ascending depth order; a layer holds a list of elements (backgrounds,
// instances, sprites, tilemaps, tiles, particle systems, old tile lists). Layer
// and element records come from process-wide pools and go back to them, so
// nothing is allocated per record once the pools are warm. Ids are never
// reused while the program runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CRoom;
class CInstance;
class CLayer;
class Base_Reader;

enum LayerElementKind : int32_t {
    eLayerElement_Undefined = 0,
    eLayerElement_Background = 1,
    eLayerElement_Instance = 2,
    eLayerElement_OldTilemap = 3,
    eLayerElement_Sprite = 4,
    eLayerElement_Tilemap = 5,
    eLayerElement_ParticleSystem = 6,
    eLayerElement_Tile = 7,
};
constexpr int32_t LAYER_ELEMENT_KIND_COUNT = 8;

// Common header of every element record.
struct SLayerElement {
    int32_t kind;          // LayerElementKind
    int32_t id;            // -1 while in the pool
    bool initialised;      // run-time state set up for the running room
    const char* name;      // archive text (or the layer's name), never owned
    CLayer* layer;         // owning layer
    SLayerElement* next;   // in the layer's list, or in the pool's free list
    SLayerElement* previous;
};

struct SLayerBackgroundData {
    bool visible;
    bool foreground;
    int32_t spriteIndex;
    bool htiled;
    bool vtiled;
    float xscale;
    float yscale;
    bool stretch;
    int32_t blend;       // low 24 bits
    float alpha;
    float imageIndex;
    float imageSpeed;
    int32_t speedType;   // 1 frames per step, else frames per second
};

struct SLayerBackgroundElement : SLayerElement {
    SLayerBackgroundData* data;  // owned
};

struct SLayerInstanceElement : SLayerElement {
    int32_t instanceID;
    CInstance* instance;  // set only while the room runs
};

// One tile of a tile block (an expanded old tile list).
struct SLayerBlockTile {
    float x, y;
    int32_t backgroundIndex;
    int32_t sourceX, sourceY;
    int32_t width, height;
    float depth;
    int32_t id;
    float xscale, yscale;
    int32_t blend;  // low 24 bits
    float alpha;
    bool visible;
};

constexpr int32_t LAYER_TILE_BLOCK_SIZE = 32;

struct SLayerTileBlock {
    SLayerBlockTile tiles[LAYER_TILE_BLOCK_SIZE];
    int32_t count;
    SLayerTileBlock* next;
    SLayerTileBlock* previous;
};

struct SLayerTileBlockList {
    SLayerTileBlock* first;
    SLayerTileBlock* last;
    int32_t count;
    int32_t mode;
};

struct SLayerOldTilemapElement : SLayerElement {
    // Owned block: int32 count, then count record pointers, then the count
    // 48-byte legacy tile records the pointers point at.
    uint8_t* tileRecords;
    int32_t tileCount;
    SLayerTileBlockList blocks;
};

struct SLayerSpriteElement : SLayerElement {
    int32_t spriteIndex;
    float imageIndex;
    float imageSpeed;
    int32_t speedType;
    float xscale, yscale;
    float angle;     // degrees
    uint32_t blend;
    float alpha;
    float x, y;
};

struct SLayerTilemapElement : SLayerElement {
    int32_t tileset;  // background index
    float x, y;
    int32_t width, height;  // cells
    float animationFrame;
    uint32_t* cells;  // width x height tile data words; in the archive or owned
    uint32_t mask;
};

struct SLayerParticleElement : SLayerElement {
    int32_t systemID;
};

struct SLayerTileElement : SLayerElement {
    bool visible;
    int32_t backgroundIndex;
    float x, y;
    int32_t width, height;
    float xscale, yscale;
    float spare;  // copied and saved with the tile, read by nothing else
    uint32_t blend;
    float alpha;
    int32_t sourceX, sourceY;
};

struct SLayerElementList {
    SLayerElement* first;
    SLayerElement* last;
    int32_t count;
    int32_t mode;
};

class CLayer {
public:
    int32_t m_id;
    int32_t m_depth;
    float m_xoffset, m_yoffset;
    float m_hspeed, m_vspeed;
    bool m_visible;
    bool m_deleting;  // being removed: a second removal is ignored
    bool m_dynamic;   // made by the runner to hold instances of one depth
    const char* m_pName;  // in the archive, or an owned copy
    int32_t m_beginScript, m_endScript;
    int32_t m_shader;
    SLayerElementList m_elements;  // in drawing order
    CLayer* m_pNext;
    CLayer* m_pPrev;
};

// Process-wide layer state.
extern bool g_LayerModel;            // the archive uses layers and cameras (major version above 1)
extern uint32_t g_LayerTileMask;     // global tile mask of the tile built-ins
extern int32_t g_LayerTargetRoom;    // room the layer built-ins work on, -1 the running room
extern bool g_LayerForceDrawDepth;   // every layer is drawn at g_LayerForcedDepth
extern float g_LayerForcedDepth;     // within -16000 to 16000
extern CInstance* Layer_SpareInstance;  // self of layer scripts, made on demand

// A layer as a saved game holds it: the layer's own fields and the elements
// of the kinds a save keeps (no ids, no instance, old tile list or particle
// elements), each kind in layer order.
struct SSavedLayer {
    int32_t id = -1;
    std::string name;
    bool hasName = false;
    int32_t depth = 0;
    float xoffset = 0, yoffset = 0, hspeed = 0, vspeed = 0;
    bool visible = true, dynamic = false;
    int32_t beginScript = -1, endScript = -1, shader = -1;
    struct STilemap {
        int32_t tileset;
        std::string name;
        float x, y;
        int32_t width, height;
        float animationFrame;
        std::vector<uint32_t> cells;  // width x height
        uint32_t mask;
    };
    std::vector<SLayerBackgroundData> backgrounds;
    std::vector<STilemap> tilemaps;
    std::vector<SLayerSpriteElement> sprites;  // element header fields unused
    std::vector<SLayerTileElement> tiles;      // element header fields unused
};

class CLayerManager {
public:
    // ---- pools and counters ---------------------------------------------------------
    static void InitPools();
    static bool PoolsReady();
    static CLayer* AllocLayer();
    static SLayerElement* AllocElement(int32_t kind);
    static void FreeLayer(CLayer* layer);              // reset, back to its pool
    static void FreeElement(SLayerElement* element);   // reset, back to its pool
    static SLayerTileBlock* AllocTileBlock();
    static void FreeTileBlock(SLayerTileBlock* block);
    // Records currently on a pool's free list (kind 0 the layer pool, 1 to 7
    // the element kinds, 8 the tile blocks) and the size its next refill makes.
    static int32_t PoolFreeCount(int32_t pool);
    static int32_t PoolRefillSize(int32_t pool);
    static int32_t NextElementID();
    static int32_t LastLayerID();
    static int32_t HighestArchiveLayerID();
    // Remembers an archive layer id so that run-time ids stay above it.
    static void NoteArchiveLayerID(int32_t id);
    // Counter state, kept aside and put back by a load that fails.
    struct SCounters {
        int32_t nextElementID, lastLayerID, highestArchiveLayerID;
    };
    static SCounters SaveCounters();
    static void RestoreCounters(const SCounters& counters);

    // ---- layers ---------------------------------------------------------------------
    static CLayer* AddLayer(CRoom* room, int32_t depth, const char* name);
    static CLayer* AddDynamicLayer(CRoom* room, int32_t depth);
    static CLayer* GetLayerFromID(CRoom* room, int32_t id);
    static CLayer* GetLayerFromName(CRoom* room, const char* name);
    static void RemoveLayer(CRoom* room, int32_t id);
    static void SetLayerDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);
    // Replaces the layer's name with an owned copy (null: no name).
    static void SetLayerName(CLayer* layer, const char* name);
    // The instance layer scripts run as, made when first needed.
    static void EnsureScriptInstance();
    // Links a layer into the room's list before the first layer of greater
    // depth and enters it in the layer-id map.
    static void InsertLayer(CRoom* room, CLayer* layer);

    // ---- elements -------------------------------------------------------------------
    static int32_t AddElement(CRoom* room, CLayer* layer, SLayerElement* element, bool initialise);
    static int32_t AddElementAtDepth(CRoom* room, int32_t depth, SLayerElement* element, bool initialise, bool dynamicOnly);
    static void InsertElement(CRoom* room, CLayer* layer, SLayerElement* element, bool append);
    static SLayerElement* GetElementFromID(CRoom* room, int32_t id, CLayer** layer);
    static void RemoveElement(CRoom* room, int32_t id, bool removeEmptyDynamicLayer, bool destroyInstance);
    static void RemoveElementFromLayer(CRoom* room, CLayer* layer, SLayerElement* element, bool destroyInstance);
    // Takes the element, keeping its id, from its layer to another one, where
    // it goes as a new element would; an instance element's live instance
    // follows (its depth unchanged). An emptied dynamic layer stays.
    static void MoveElementToLayer(CRoom* room, SLayerElement* element, CLayer* layer);
    static CRoom* GetTargetRoom();

    // ---- the archive ----------------------------------------------------------------
    // Builds a room definition's layers from the layer list at the reader's
    // list reference. Every count and reference is checked against the chunk;
    // false (the reader failed) for a corrupt list.
    static bool BuildRoomLayers(CRoom* room, Base_Reader& reader, uint32_t listReference);

    // ---- instances on layers --------------------------------------------------------
    static void AddInstance(CRoom* room, CInstance* instance);
    static void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
    static void RemoveInstance(CRoom* room, CInstance* instance);
    static void RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
    static void RemoveInstanceIdFromLayer(CRoom* room, CLayer* layer, int32_t instanceID);
    static void UpdateInstanceDepth(CRoom* room, CInstance* instance);
    static void UpdateInstanceElementOrder(CRoom* room, CInstance* instance);
    static int32_t GetInstanceLayerID(CRoom* room, int32_t instanceID);
    static void InitInstanceElement(CRoom* room, CLayer* layer, SLayerInstanceElement* element);
    static void InitOldTileElement(SLayerOldTilemapElement* element);

    // ---- room life cycle ------------------------------------------------------------
    static void BuildRoomLayerRuntimeData(CRoom* room);
    static void CleanRoomLayerRuntimeData(CRoom* room);
    static void CleanElementRuntimeData(SLayerElement* element);
    static void CopyRoomLayers(CRoom* destination, const CRoom* source);
    static void CleanRoomLayers(CRoom* room);

    // ---- saved games ----------------------------------------------------------------
    // Rebuilds one layer of a loaded room with its saved id, inserted by depth;
    // its elements get new ids and are initialised when the room is running.
    // The layer-id counter is raised past the id so new layers never meet it.
    static CLayer* RestoreLayer(CRoom* room, const SSavedLayer& saved);
};
