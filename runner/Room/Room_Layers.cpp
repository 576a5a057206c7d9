// Layers and layer elements: the record pools, the id counters, adding,
// finding, ordering and removing layers and elements, and the layer records of
// the ROOM chunk.
#include "Room/Room_Layers.h"

#include <cstring>
#include <strings.h>

#include <set>

#include "Base/Base_Reader.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Command.h"
#include "Room/Room_Main.h"

// Gates the instance side of layers: AddInstance, UpdateInstanceElementOrder and
// BuildRoomLayerRuntimeData do nothing while it is false.
bool g_LayerModel = false;
// InitPools sets it back to 0x7FFFFFFF when it first fills the pools.
uint32_t g_LayerTileMask = 0x7FFFFFFF;
// Room index GetTargetRoom prefers; -1, or an index Room_Get does not resolve, means the current
// room.
int32_t g_LayerTargetRoom = -1;
bool g_LayerForceDrawDepth = false;
float g_LayerForcedDepth = 0.0f;
// Made once by EnsureSpareInstance when a layer has a begin or end script, and deleted by
// CleanRoomLayerRuntimeData.
CInstance* Layer_SpareInstance = nullptr;

namespace {

// ---- instances ----------------------------------------------------------------------------
bool OnLayer(const CInstance* instance) { return (instance->flags & INSTANCE_ON_LAYER) != 0; }
bool IsDeactivated(const CInstance* instance) { return (instance->flags & INSTANCE_DEACTIVATED) != 0; }
// On the layer with that id (on-layer flag set), or off every layer for -1.
void SetLayer(CInstance* instance, int32_t layerID) {
    // Writes the layerId field of the instance record itself; the on-layer flag is what
    // AddInstance and the removal paths test to see whether the instance is placed.
    instance->layerId = layerID;
    if (layerID == -1) instance->flags &= ~INSTANCE_ON_LAYER;
    else instance->flags |= INSTANCE_ON_LAYER;
}

// ---- pools ------------------------------------------------------------------------------
// One free list per record kind: pool 0 layers, 1 to 7 the element kinds, 8 the
// tile blocks. A refill makes refill-size records in one block and doubles the
// refill size. Blocks are kept for the life of the program.
constexpr int32_t POOL_LAYER = 0;
// Element pools are indexed by the element kind value itself: AllocElement and FreeElement pass
// the kind straight to Take and PushFree.
constexpr int32_t POOL_TILE_BLOCK = 8;
constexpr int32_t POOL_COUNT = 9;
// Records made by each pool's first fill; from the second refill on, the refill size doubles.
constexpr int32_t kInitialPoolSize[POOL_COUNT] = {32, 32, 256, 32, 64, 32, 32, 1024, 32};

// refill is the record count of the next Refill; freeCount follows the free list's length for
// PoolFreeCount.
struct SPool {
    void* first = nullptr;  // free list, linked through each record's next field
    int32_t freeCount = 0;
    int32_t mode = 1;
    int32_t refill = 0;
};

SPool s_pools[POOL_COUNT];
bool s_poolsReady = false;
void** s_blocks = nullptr;  // every refill block, so none is lost
int32_t s_blockCount = 0, s_blockCapacity = 0;

// Every element any room makes takes its id from here, and ids are never handed back.
int32_t s_nextElementID = 0;
// AddLayer's next id is one past the greater of this and the highest archive id, so run-time
// layers never take an id the archive has used.
int32_t s_lastLayerID = 0;
int32_t s_highestArchiveLayerID = 0;

// Zero for an unknown kind; the size is the stride of each refill block.
size_t ElementSize(int32_t kind) {
    switch (kind) {
        case eLayerElement_Background: return sizeof(SLayerBackgroundElement);
        case eLayerElement_Instance: return sizeof(SLayerInstanceElement);
        case eLayerElement_OldTilemap: return sizeof(SLayerOldTilemapElement);
        case eLayerElement_Sprite: return sizeof(SLayerSpriteElement);
        case eLayerElement_Tilemap: return sizeof(SLayerTilemapElement);
        case eLayerElement_ParticleSystem: return sizeof(SLayerParticleElement);
        case eLayerElement_Tile: return sizeof(SLayerTileElement);
        default: return 0;
    }
}

size_t RecordSize(int32_t pool) {
    if (pool == POOL_LAYER) return sizeof(CLayer);
    if (pool == POOL_TILE_BLOCK) return sizeof(SLayerTileBlock);
    return ElementSize(pool);
}

// Puts a layer record into the state the pool hands out; runs on every refill record and on every
// freed layer.
void ResetLayer(CLayer* l) {
    l->m_id = -1;
    l->m_depth = 0;
    l->m_xoffset = l->m_yoffset = 0.0f;
    l->m_hspeed = l->m_vspeed = 0.0f;
    l->m_visible = true;
    l->m_deleting = false;
    l->m_dynamic = false;
    l->m_pName = nullptr;
    l->m_beginScript = l->m_endScript = -1;
    l->m_shader = -1;
    l->m_elements = SLayerElementList{nullptr, nullptr, 0, 1};
    l->m_pNext = l->m_pPrev = nullptr;
}

// Writes the kind first: FreeElement reads it back to choose the pool, so a pooled element keeps
// naming its own pool.
void ResetElement(SLayerElement* e, int32_t kind) {
    e->kind = kind;
    e->id = -1;
    e->initialised = false;
    e->name = nullptr;
    e->layer = nullptr;
    e->next = e->previous = nullptr;
    switch (kind) {
        case eLayerElement_Background: static_cast<SLayerBackgroundElement*>(e)->data = nullptr; break;
        case eLayerElement_Instance: {
            auto* i = static_cast<SLayerInstanceElement*>(e);
            i->instanceID = -1;
            i->instance = nullptr;
            break;
        }
        case eLayerElement_OldTilemap: {
            auto* t = static_cast<SLayerOldTilemapElement*>(e);
            t->tileRecords = nullptr;
            t->tileCount = 0;
            t->blocks = SLayerTileBlockList{nullptr, nullptr, 0, 1};
            break;
        }
        case eLayerElement_Sprite: {
            auto* s = static_cast<SLayerSpriteElement*>(e);
            s->spriteIndex = -1;
            s->imageIndex = 0.0f;
            s->imageSpeed = 1.0f;
            s->speedType = 0;
            s->xscale = s->yscale = 1.0f;
            s->angle = 0.0f;
            s->blend = 0xFFFFFFFFu;
            s->alpha = 1.0f;
            s->x = s->y = 0.0f;
            break;
        }
        case eLayerElement_Tilemap: {
            auto* t = static_cast<SLayerTilemapElement*>(e);
            t->tileset = -1;
            t->x = t->y = 0.0f;
            t->width = t->height = 0;
            t->animationFrame = 0.0f;
            t->cells = nullptr;
            t->mask = 0x7FFFFFFF;
            break;
        }
        case eLayerElement_ParticleSystem: static_cast<SLayerParticleElement*>(e)->systemID = -1; break;
        case eLayerElement_Tile: {
            auto* t = static_cast<SLayerTileElement*>(e);
            t->visible = false;
            t->backgroundIndex = -1;
            t->x = t->y = 0.0f;
            t->width = t->height = 0;
            t->xscale = t->yscale = 1.0f;
            t->spare = 0.0f;
            t->blend = 0xFFFFFFFFu;
            t->alpha = 1.0f;
            t->sourceX = t->sourceY = 0;
            break;
        }
        default: break;
    }
}

// Tiles are left as they are; only the count and links are cleared.
void ResetTileBlock(SLayerTileBlock* b) {
    b->count = 0;
    b->next = b->previous = nullptr;
}

// Links through the field the record's own type uses for its next link, so a waiting record needs
// no extra storage.
void PushFree(int32_t pool, void* record) {
    SPool& p = s_pools[pool];
    if (pool == POOL_LAYER) static_cast<CLayer*>(record)->m_pNext = static_cast<CLayer*>(p.first);
    else if (pool == POOL_TILE_BLOCK) static_cast<SLayerTileBlock*>(record)->next = static_cast<SLayerTileBlock*>(p.first);
    else static_cast<SLayerElement*>(record)->next = static_cast<SLayerElement*>(p.first);
    p.first = record;
    ++p.freeCount;
}

// Expects a non-empty free list; Take refills first.
void* PopFree(int32_t pool) {
    SPool& p = s_pools[pool];
    void* record = p.first;
    // Handed out unlinked: the free-list link is not the record's.
    if (pool == POOL_LAYER) {
        auto* l = static_cast<CLayer*>(record);
        p.first = l->m_pNext;
        l->m_pNext = nullptr;
    } else if (pool == POOL_TILE_BLOCK) {
        auto* b = static_cast<SLayerTileBlock*>(record);
        p.first = b->next;
        b->next = nullptr;
    } else {
        auto* e = static_cast<SLayerElement*>(record);
        p.first = e->next;
        e->next = nullptr;
    }
    --p.freeCount;
    return record;
}

// Example: a pool started at 32 fills 32 in InitPools, then its refills make 32, 64 and 128
// records in turn.
void Refill(int32_t pool) {
    SPool& p = s_pools[pool];
    const size_t size = RecordSize(pool);
    uint8_t* block = static_cast<uint8_t*>(VN_AllocClear(size * size_t(p.refill)));
    // The block table starts at 64 slots and doubles; blocks are only recorded, never released.
    if (s_blockCount == s_blockCapacity) {
        s_blockCapacity = s_blockCapacity ? s_blockCapacity * 2 : 64;
        MemoryManager::SetLength(&s_blocks, sizeof(void*) * size_t(s_blockCapacity), __FILE__, __LINE__);
    }
    s_blocks[s_blockCount++] = block;
    // Pushed last to first, so the pool hands out the block in address order.
    for (int32_t i = p.refill - 1; i >= 0; --i) {
        // Each record lies at the block start plus its index times the record size, and gets its
        // defaults before joining the free list.
        void* record = block + size * size_t(i);
        if (pool == POOL_LAYER) ResetLayer(static_cast<CLayer*>(record));
        else if (pool == POOL_TILE_BLOCK) ResetTileBlock(static_cast<SLayerTileBlock*>(record));
        else ResetElement(static_cast<SLayerElement*>(record), pool);
        PushFree(pool, record);
    }
    p.refill *= 2;
}

// The first allocation anywhere fills every pool, so allocation works before InitPools is called
// directly.
void* Take(int32_t pool) {
    if (!s_poolsReady) CLayerManager::InitPools();
    if (!s_pools[pool].first) Refill(pool);
    return PopFree(pool);
}

// ---- names ------------------------------------------------------------------------------
char* CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

// Names the archive contains are left alone; only copies are freed.
void ReleaseName(CLayer* layer) {
    if (layer->m_pName && !Archive_Contains(layer->m_pName)) VN_Free(const_cast<char*>(layer->m_pName));
    layer->m_pName = nullptr;
}

// ---- lists ------------------------------------------------------------------------------
void LinkLayerBefore(CRoom* room, CLayer* layer, CLayer* before) {
    layer->m_pNext = before;
    if (before) {
        layer->m_pPrev = before->m_pPrev;
        before->m_pPrev = layer;
    } else {
        layer->m_pPrev = room->m_pLastLayer;
        room->m_pLastLayer = layer;
    }
    if (layer->m_pPrev) layer->m_pPrev->m_pNext = layer;
    else room->m_pFirstLayer = layer;
    ++room->m_layerCount;
}

// Leaves the layer's links null so it can be linked again at once.
void UnlinkLayer(CRoom* room, CLayer* layer) {
    if (layer->m_pPrev) layer->m_pPrev->m_pNext = layer->m_pNext;
    else room->m_pFirstLayer = layer->m_pNext;
    if (layer->m_pNext) layer->m_pNext->m_pPrev = layer->m_pPrev;
    else room->m_pLastLayer = layer->m_pPrev;
    layer->m_pNext = layer->m_pPrev = nullptr;
    --room->m_layerCount;
}

// A null after puts the element at the front. Neither this nor UnlinkElement changes list.count;
// callers adjust it.
void LinkElementAfter(SLayerElementList& list, SLayerElement* element, SLayerElement* after) {
    element->previous = after;
    element->next = after ? after->next : list.first;
    if (element->next) element->next->previous = element;
    else list.last = element;
    if (after) after->next = element;
    else list.first = element;
}

void UnlinkElement(SLayerElementList& list, SLayerElement* element) {
    if (element->previous) element->previous->next = element->next;
    else list.first = element->next;
    if (element->next) element->next->previous = element->previous;
    else list.last = element->previous;
    element->next = element->previous = nullptr;
}

bool IsDeactivatedInstanceElement(const SLayerElement* e) {
    if (e->kind != eLayerElement_Instance) return false;
    const CInstance* instance = static_cast<const SLayerInstanceElement*>(e)->instance;
    return instance && IsDeactivated(instance);
}

// Walking from the end toward the front, every element of a deactivated
// instance goes to the end of the list.
void MoveDeactivatedToEnd(SLayerElementList& list) {
    // The previous element is taken before any move, since moving e changes its links. Example:
    // A(deactivated) B C(deactivated) D becomes B D C A, so moved elements end in reverse of their
    // former order.
    for (SLayerElement* e = list.last; e;) {
        SLayerElement* previous = e->previous;
        if (IsDeactivatedInstanceElement(e) && e != list.last) {
            UnlinkElement(list, e);
            LinkElementAfter(list, e, list.last);
        }
        e = previous;
    }
}

// Takes a layer out of the room and gives it back to its pool. Its elements
// must be gone.
void DisposeLayer(CRoom* room, CLayer* layer) {
    // The lookup entry is deleted before FreeLayer, whose reset sets the id back to -1.
    UnlinkLayer(room, layer);
    room->m_layerLookup.Delete(layer->m_id);
    ReleaseName(layer);
    CLayerManager::FreeLayer(layer);
}

void EnsureSpareInstance() {
    if (!Layer_SpareInstance) Layer_SpareInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
}

}  // namespace

// ---- pools and counters -------------------------------------------------------------------

void CLayerManager::InitPools() {
    // Only the first call fills the pools; later calls return at once.
    if (s_poolsReady) return;
    s_poolsReady = true;
    for (int32_t pool = 0; pool < POOL_COUNT; ++pool) {
        s_pools[pool].refill = kInitialPoolSize[pool];
        Refill(pool);
        // The first fill does not count as a refill: the next one makes as
        // many records as the pool started with.
        s_pools[pool].refill = kInitialPoolSize[pool];
    }
    g_LayerTileMask = 0x7FFFFFFF;
}

bool CLayerManager::PoolsReady() { return s_poolsReady; }

CLayer* CLayerManager::AllocLayer() { return static_cast<CLayer*>(Take(POOL_LAYER)); }

// Kinds outside the element range get null and take nothing from any pool.
SLayerElement* CLayerManager::AllocElement(int32_t kind) {
    if (kind < eLayerElement_Background || kind > eLayerElement_Tile) return nullptr;
    return static_cast<SLayerElement*>(Take(kind));
}

SLayerTileBlock* CLayerManager::AllocTileBlock() { return static_cast<SLayerTileBlock*>(Take(POOL_TILE_BLOCK)); }

// Null is ignored; the record is reset before it joins the free list, so its next user starts from
// defaults.
void CLayerManager::FreeLayer(CLayer* layer) {
    if (!layer) return;
    ResetLayer(layer);
    PushFree(POOL_LAYER, layer);
}

// The kind is read first so the element returns to the pool it came from.
void CLayerManager::FreeElement(SLayerElement* element) {
    if (!element) return;
    const int32_t kind = element->kind;
    ResetElement(element, kind);
    PushFree(kind, element);
}

void CLayerManager::FreeTileBlock(SLayerTileBlock* block) {
    if (!block) return;
    ResetTileBlock(block);
    PushFree(POOL_TILE_BLOCK, block);
}

// Out-of-range pools report 0.
int32_t CLayerManager::PoolFreeCount(int32_t pool) { return pool >= 0 && pool < POOL_COUNT ? s_pools[pool].freeCount : 0; }
int32_t CLayerManager::PoolRefillSize(int32_t pool) { return pool >= 0 && pool < POOL_COUNT ? s_pools[pool].refill : 0; }
int32_t CLayerManager::NextElementID() { return s_nextElementID; }
int32_t CLayerManager::LastLayerID() { return s_lastLayerID; }
int32_t CLayerManager::HighestArchiveLayerID() { return s_highestArchiveLayerID; }

// Keeps the largest archive layer id seen.
void CLayerManager::NoteArchiveLayerID(int32_t id) {
    if (id >= s_highestArchiveLayerID) s_highestArchiveLayerID = id;
}

// SaveCounters and RestoreCounters put the three id counters back as a group.
CLayerManager::SCounters CLayerManager::SaveCounters() { return SCounters{s_nextElementID, s_lastLayerID, s_highestArchiveLayerID}; }

void CLayerManager::RestoreCounters(const SCounters& c) {
    s_nextElementID = c.nextElementID;
    s_lastLayerID = c.lastLayerID;
    s_highestArchiveLayerID = c.highestArchiveLayerID;
}

// ---- layers ---------------------------------------------------------------------------------

void CLayerManager::InsertLayer(CRoom* room, CLayer* layer) {
    // Rooms keep their layers in rising depth, and a new layer goes after every layer of equal
    // depth. Example: depths 0, 100, 100, 200 take a new 100 just before the 200.
    CLayer* before = room->m_pFirstLayer;
    while (before && before->m_depth <= layer->m_depth) before = before->m_pNext;
    LinkLayerBefore(room, layer, before);
    room->m_layerLookup.Insert(layer->m_id, layer);
}

CLayer* CLayerManager::AddLayer(CRoom* room, int32_t depth, const char* name) {
    CLayer* layer = AllocLayer();
    // Example: last id 3 and highest archive id 10 give 11; the next call gives 12.
    s_lastLayerID = (s_lastLayerID > s_highestArchiveLayerID ? s_lastLayerID : s_highestArchiveLayerID) + 1;
    layer->m_id = s_lastLayerID;
    layer->m_depth = depth;
    layer->m_dynamic = false;
    layer->m_pName = CopyText(name);
    // With no room the layer is only numbered and named, linked into nothing.
    if (room) InsertLayer(room, layer);
    return layer;
}

CLayer* CLayerManager::AddDynamicLayer(CRoom* room, int32_t depth) {
    CLayer* layer = AddLayer(room, depth, nullptr);
    layer->m_dynamic = true;
    return layer;
}

CLayer* CLayerManager::GetLayerFromID(CRoom* room, int32_t id) { return room ? room->m_layerLookup.Find(id) : nullptr; }

// Case-insensitive; the first match in depth order wins, and unnamed layers never match.
CLayer* CLayerManager::GetLayerFromName(CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext)
        if (l->m_pName && strcasecmp(l->m_pName, name) == 0) return l;
    return nullptr;
}

void CLayerManager::RemoveLayer(CRoom* room, int32_t id) {
    if (!room) return;
    CLayer* layer = room->m_layerLookup.Find(id);
    if (!layer || layer->m_deleting) return;
    // The flag stops a second RemoveLayer for this layer, as a Destroy event may ask for, from
    // disposing of it twice.
    layer->m_deleting = true;
    // Destroy events of the instances may add elements: take until empty.
    while (SLayerElement* e = layer->m_elements.first) RemoveElementFromLayer(room, layer, e, true);
    // Every element is gone by now, as DisposeLayer needs.
    DisposeLayer(room, layer);
}

// A deeper layer moves after every layer of its new depth, a shallower one before every layer of
// its new depth. Example: with layers at 0, 50, 100, raising the 0 layer to 100 puts it after the
// 100 layer; lowering it again to 50 puts it before the 50 layer.
void CLayerManager::SetLayerDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge) {
    if (!room || !layer || layer->m_depth == depth) return;
    const bool deeper = depth > layer->m_depth;
    layer->m_depth = depth;
    if (deeper) {
        CLayer* greater = layer->m_pNext;
        CLayer* target = nullptr;
        for (; greater && greater->m_depth <= depth; greater = greater->m_pNext)
            if (!target && merge && greater->m_depth == depth && greater->m_dynamic && layer->m_dynamic) target = greater;
        if (target) {
            // Merge: every element joins the receiving layer, after its own.
            SLayerElementList& into = target->m_elements;
            for (SLayerElement* e = layer->m_elements.first; e; e = e->next) {
                e->layer = target;
                if (e->kind == eLayerElement_Instance) {
                    CInstance* instance = static_cast<SLayerInstanceElement*>(e)->instance;
                    if (instance) SetLayer(instance, target->m_id);
                }
            }
            // The whole chain is spliced on in one step; the elements keep their ids and records,
            // so the room's element maps still find them.
            if (layer->m_elements.first) {
                layer->m_elements.first->previous = into.last;
                if (into.last) into.last->next = layer->m_elements.first;
                else into.first = layer->m_elements.first;
                into.last = layer->m_elements.last;
                into.count += layer->m_elements.count;
            }
            // Emptied but with its mode kept, so DisposeLayer finds no elements left on it.
            layer->m_elements = SLayerElementList{nullptr, nullptr, 0, layer->m_elements.mode};
            // The receiving list now holds both layers' elements, so deactivated instances'
            // elements are gathered at its end again.
            MoveDeactivatedToEnd(into);
            DisposeLayer(room, layer);
            return;
        }
        // Already directly before the first greater layer: the order is right as it is.
        const CLayer* before = greater ? greater->m_pPrev : room->m_pLastLayer;
        if (before == layer) return;
        UnlinkLayer(room, layer);
        LinkLayerBefore(room, layer, greater);
    } else {
        CLayer* smaller = layer->m_pPrev;
        while (smaller && smaller->m_depth >= depth) smaller = smaller->m_pPrev;
        // Already directly after the last shallower layer: nothing moves.
        if (layer->m_pPrev == smaller) return;
        UnlinkLayer(room, layer);
        // After the last shallower layer, or at the front when none is shallower.
        LinkLayerBefore(room, layer, smaller ? smaller->m_pNext : room->m_pFirstLayer);
    }
}

// A null name leaves the layer unnamed; an archive name is replaced without being freed.
void CLayerManager::SetLayerName(CLayer* layer, const char* name) {
    if (!layer) return;
    ReleaseName(layer);
    layer->m_pName = CopyText(name);
}

void CLayerManager::EnsureScriptInstance() { EnsureSpareInstance(); }

// ---- elements -------------------------------------------------------------------------------

void CLayerManager::InsertElement(CRoom* room, CLayer* layer, SLayerElement* element, bool append) {
    // The element's id must be set before this call, since it keys the room's element map.
    if (!room || !layer || !element) return;
    SLayerElementList& list = layer->m_elements;
    // Appending is asked for deactivated instances; instance elements otherwise go to the front.
    if (append) {
        LinkElementAfter(list, element, list.last);
    } else if (element->kind == eLayerElement_Instance) {
        LinkElementAfter(list, element, nullptr);
    } else {
        // After the leading run of active instances' elements.
        SLayerElement* after = nullptr;
        for (SLayerElement* e = list.first; e && e->kind == eLayerElement_Instance; e = e->next) {
            const CInstance* instance = static_cast<SLayerInstanceElement*>(e)->instance;
            // A missing instance ends the run as a deactivated one does.
            if (!instance || IsDeactivated(instance)) break;
            after = e;
        }
        LinkElementAfter(list, element, after);
    }
    element->layer = layer;
    ++list.count;
    // Insert replaces an entry of the same key, so an element entered again under its id is not
    // doubled.
    room->m_elementLookup.Insert(element->id, element);
    // Element and instance ids are handed out in turn, and the keys' homes lie
    // all over a large map: the next element's entries are asked for now.
    room->m_elementLookup.PrefetchHome(s_nextElementID);
    if (element->kind == eLayerElement_Instance) {
        const int32_t instanceID = static_cast<SLayerInstanceElement*>(element)->instanceID;
        // This element becomes the one found for the instance id, replacing any earlier element
        // under that id.
        room->m_instanceElementLookup.Insert(instanceID, element);
        // The add is done in unsigned arithmetic so the id after INT32_MAX wraps instead of
        // overflowing.
        room->m_instanceElementLookup.PrefetchHome(int32_t(uint32_t(instanceID) + 1u));
    }
}

// Returns the new id, or -1 when any argument is null. Initialisation runs only on request and
// only for an element not yet initialised.
int32_t CLayerManager::AddElement(CRoom* room, CLayer* layer, SLayerElement* element, bool initialise) {
    if (!room || !layer || !element) return -1;
    element->id = s_nextElementID++;
    InsertElement(room, layer, element, false);
    if (initialise && !element->initialised) {
        if (element->kind == eLayerElement_Instance) InitInstanceElement(room, layer, static_cast<SLayerInstanceElement*>(element));
        else if (element->kind == eLayerElement_OldTilemap) InitOldTileElement(static_cast<SLayerOldTilemapElement*>(element));
        else element->initialised = true;
    }
    return element->id;
}

// Layers are scanned in depth order and the scan stops past the depth. With dynamicOnly only a
// dynamic layer there is taken, and one is made when none exists; otherwise the first layer at
// that depth is taken, and none gives -1.
int32_t CLayerManager::AddElementAtDepth(CRoom* room, int32_t depth, SLayerElement* element, bool initialise, bool dynamicOnly) {
    if (!room || !element) return -1;
    CLayer* found = nullptr;
    for (CLayer* l = room->m_pFirstLayer; l && l->m_depth <= depth; l = l->m_pNext) {
        if (l->m_depth != depth) continue;
        if (!dynamicOnly || l->m_dynamic) {
            found = l;
            break;
        }
    }
    if (!found) {
        if (!dynamicOnly) return -1;
        found = AddDynamicLayer(room, depth);
    }
    return AddElement(room, found, element, initialise);
}

// A one-element cache sits in front of the map; it is set on a hit only, and each removal path
// here clears it when it holds the element being freed.
SLayerElement* CLayerManager::GetElementFromID(CRoom* room, int32_t id, CLayer** layer) {
    if (!room) return nullptr;
    SLayerElement* e = room->m_pLastElementLookedUp;
    if (!e || e->id != id) {
        e = room->m_elementLookup.Find(id);
        if (e) room->m_pLastElementLookedUp = e;
    }
    // The layer out-parameter is optional and gets null on a miss.
    if (layer) *layer = e ? e->layer : nullptr;
    return e;
}

// The order matters: out of the maps and cache first, then its runtime data, then the list, then
// the kind's own storage, then the pool, and the Destroy event last, when nothing of the element
// is left to reach.
void CLayerManager::RemoveElementFromLayer(CRoom* room, CLayer* layer, SLayerElement* element, bool destroyInstance) {
    if (!room || !layer || !element) return;
    room->m_elementLookup.Delete(element->id);
    if (room->m_pLastElementLookedUp == element) room->m_pLastElementLookedUp = nullptr;
    // Runs while element->layer still names this layer, so the instance's layer id can be matched
    // before it is cleared.
    CleanElementRuntimeData(element);
    // Out of the layer before any Destroy event runs, so nothing those events
    // do to the layer can reach this element again.
    UnlinkElement(layer->m_elements, element);
    --layer->m_elements.count;
    int32_t destroyID = -1;
    switch (element->kind) {
        case eLayerElement_Background: {
            auto* b = static_cast<SLayerBackgroundElement*>(element);
            // Background data is allocated by each path here that makes one: the reader, the copy
            // and the restore.
            VN_Free(b->data);
            b->data = nullptr;
            break;
        }
        case eLayerElement_Instance: {
            auto* i = static_cast<SLayerInstanceElement*>(element);
            // Only the element the instance is found under leaves the map.
            if (room->m_instanceElementLookup.Find(i->instanceID) == element) room->m_instanceElementLookup.Delete(i->instanceID);
            // Only the id is kept: FreeElement resets instanceID to -1 before the Destroy event
            // runs.
            if (destroyInstance) destroyID = i->instanceID;
            break;
        }
        case eLayerElement_OldTilemap: {
            auto* t = static_cast<SLayerOldTilemapElement*>(element);
            // The record copy CopyElement makes is freed here with its element.
            VN_Free(t->tileRecords);
            t->tileRecords = nullptr;
            break;
        }
        case eLayerElement_Tilemap: {
            auto* t = static_cast<SLayerTilemapElement*>(element);
            // Cells read from the archive point into it and are not freed; restored or copied
            // cells are heap copies.
            if (t->cells && !Archive_Contains(t->cells)) VN_Free(t->cells);
            t->cells = nullptr;
            break;
        }
        default: break;
    }
    FreeElement(element);
    // The instance is looked up again by id, since the element no longer holds it.
    if (destroyID != -1) Command_DestroyInstance(Instance_IdMap.Find(destroyID));
}

void CLayerManager::RemoveElement(CRoom* room, int32_t id, bool removeEmptyDynamicLayer, bool destroyInstance) {
    CLayer* layer = nullptr;
    SLayerElement* e = GetElementFromID(room, id, &layer);
    if (!e || !layer) return;
    // The id is kept because a removed layer goes back to its pool and its fields are reset.
    const int32_t layerID = layer->m_id;
    RemoveElementFromLayer(room, layer, e, destroyInstance);
    // The Destroy events may have removed the layer itself.
    if (room->m_layerLookup.Find(layerID) != layer) return;
    // Only dynamic layers are dropped when emptied, and only when the caller asks.
    if (removeEmptyDynamicLayer && layer->m_dynamic && layer->m_elements.count == 0) RemoveLayer(room, layerID);
}

void CLayerManager::MoveElementToLayer(CRoom* room, SLayerElement* element, CLayer* layer) {
    // An element on no layer, or already on the target, is left where it is.
    if (!room || !element || !layer || !element->layer || element->layer == layer) return;
    CLayer* old = element->layer;
    UnlinkElement(old->m_elements, element);
    --old->m_elements.count;
    // InsertElement enters the element in the maps again.
    room->m_elementLookup.Delete(element->id);
    CInstance* instance = nullptr;
    if (element->kind == eLayerElement_Instance) {
        auto* i = static_cast<SLayerInstanceElement*>(element);
        if (room->m_instanceElementLookup.Find(i->instanceID) == element) room->m_instanceElementLookup.Delete(i->instanceID);
        instance = i->instance;
        // The instance's layer id changes before InsertElement, so the order update that follows
        // finds the new layer.
        if (instance) SetLayer(instance, layer->m_id);
    }
    InsertElement(room, layer, element, false);
    // InsertElement puts every instance element at the front, so a deactivated instance is sent
    // back to the end.
    if (instance) UpdateInstanceElementOrder(room, instance);
}

CRoom* CLayerManager::GetTargetRoom() {
    if (g_LayerTargetRoom != -1)
        if (CRoom* room = Room_Get(g_LayerTargetRoom)) return room;
    return Room_Current;
}

// ---- run-time state of elements ------------------------------------------------------------

void CLayerManager::CleanElementRuntimeData(SLayerElement* element) {
    if (!element) return;
    if (element->kind == eLayerElement_OldTilemap) {
        auto* t = static_cast<SLayerOldTilemapElement*>(element);
        // Tile blocks go back to their pool one by one; the next link is read before each block is
        // reset.
        for (SLayerTileBlock* b = t->blocks.first; b;) {
            SLayerTileBlock* next = b->next;
            FreeTileBlock(b);
            b = next;
        }
        t->blocks = SLayerTileBlockList{nullptr, nullptr, 0, t->blocks.mode};
    } else if (element->kind == eLayerElement_Instance) {
        // The instance this element holds is the one that leaves the layer: a
        // live instance of the same id on another room's layer keeps its place.
        auto* i = static_cast<SLayerInstanceElement*>(element);
        if (i->instance && i->instance->layerId == (element->layer ? element->layer->m_id : -1))
            SetLayer(i->instance, -1);
        i->instance = nullptr;
    }
    element->initialised = false;
}

// Rebuilds the tile blocks from tileRecords, whose first 4 bytes hold the count, copied out with
// memcpy. Earlier blocks are freed first so a second call does not leak them.
void CLayerManager::InitOldTileElement(SLayerOldTilemapElement* element) {
    if (!element) return;
    CleanElementRuntimeData(element);
    int32_t count = 0;
    if (element->tileRecords) memcpy(&count, element->tileRecords, 4);
    element->tileCount = count;
    const auto* list = reinterpret_cast<const SRoomTileRecords*>(element->tileRecords);
    SLayerTileBlock* block = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        // A new block is linked at the end whenever the last one is full. Example: 2 x
        // LAYER_TILE_BLOCK_SIZE + 1 tiles fill two blocks and put one tile in a third.
        if (!block || block->count == LAYER_TILE_BLOCK_SIZE) {
            block = AllocTileBlock();
            block->previous = element->blocks.last;
            if (element->blocks.last) element->blocks.last->next = block;
            else element->blocks.first = block;
            element->blocks.last = block;
            ++element->blocks.count;
        }
        const SRoomTileRecord* r = list->Items()[i];
        SLayerBlockTile& t = block->tiles[block->count++];
        // A null record still takes a slot, as a default tile, so block positions keep the record
        // order.
        if (!r) {
            t = SLayerBlockTile{};
            continue;
        }
        t.x = float(r->x);
        t.y = float(r->y);
        t.backgroundIndex = r->backgroundIndex;
        t.sourceX = r->sourceLeft;
        t.sourceY = r->sourceTop;
        t.width = r->width;
        t.height = r->height;
        t.depth = float(r->depth);
        t.id = r->id;
        t.xscale = r->xscale;
        t.yscale = r->yscale;
        // The low 24 bits are the blend colour, the top byte the alpha. Example: 0x80FFFFFF gives
        // blend 0xFFFFFF and alpha 128 / 255, about 0.502.
        t.blend = int32_t(r->colour & 0xFFFFFF);
        t.alpha = float(r->colour >> 24) / 255.0f;
        t.visible = true;
    }
    element->initialised = true;
}

// ---- copying and clearing a room's layers ---------------------------------------------------

void CLayerManager::CleanRoomLayers(CRoom* room) {
    // Elements are removed without destroying their instances; the maps' arrays are then freed
    // with their capacity kept, so a later insert or Reset allocates them again.
    if (!room) return;
    while (CLayer* layer = room->m_pFirstLayer) {
        while (SLayerElement* e = layer->m_elements.first) RemoveElementFromLayer(room, layer, e, false);
        DisposeLayer(room, layer);
    }
    room->m_pLastElementLookedUp = nullptr;
    room->m_layerLookup.FreeEntries();
    room->m_elementLookup.FreeEntries();
    room->m_instanceElementLookup.FreeEntries();
}

namespace {
// Copies the stored description of an element, not its runtime link: an instance copy holds only
// the instance id and starts uninitialised. Null means nothing to copy: a background with no data,
// or an old tilemap with neither records nor blocks.
SLayerElement* CopyElement(const SLayerElement* s) {
    SLayerElement* d = nullptr;
    switch (s->kind) {
        case eLayerElement_Background: {
            const auto* b = static_cast<const SLayerBackgroundElement*>(s);
            if (!b->data) return nullptr;
            auto* c = static_cast<SLayerBackgroundElement*>(CLayerManager::AllocElement(s->kind));
            c->data = static_cast<SLayerBackgroundData*>(VN_Alloc(sizeof(SLayerBackgroundData)));
            *c->data = *b->data;
            d = c;
            break;
        }
        case eLayerElement_Instance: {
            auto* c = static_cast<SLayerInstanceElement*>(CLayerManager::AllocElement(s->kind));
            c->instanceID = static_cast<const SLayerInstanceElement*>(s)->instanceID;
            d = c;
            break;
        }
        case eLayerElement_OldTilemap: {
            const auto* t = static_cast<const SLayerOldTilemapElement*>(s);
            if (!t->tileRecords && !t->blocks.first) return nullptr;
            auto* c = static_cast<SLayerOldTilemapElement*>(CLayerManager::AllocElement(s->kind));
            if (t->tileRecords) {
                c->tileRecords = reinterpret_cast<uint8_t*>(
                    SRoomTileRecords::Copy(reinterpret_cast<const SRoomTileRecords*>(t->tileRecords), 0));
            }
            c->tileCount = t->tileCount;
            for (const SLayerTileBlock* b = t->blocks.first; b; b = b->next) {
                SLayerTileBlock* nb = CLayerManager::AllocTileBlock();
                memcpy(nb->tiles, b->tiles, sizeof nb->tiles);
                nb->count = b->count;
                nb->previous = c->blocks.last;
                if (c->blocks.last) c->blocks.last->next = nb;
                else c->blocks.first = nb;
                c->blocks.last = nb;
                ++c->blocks.count;
            }
            // Marked initialised because its tile blocks were copied as built.
            c->initialised = true;
            d = c;
            break;
        }
        case eLayerElement_Sprite: {
            auto* c = static_cast<SLayerSpriteElement*>(CLayerManager::AllocElement(s->kind));
            const auto* o = static_cast<const SLayerSpriteElement*>(s);
            c->spriteIndex = o->spriteIndex;
            c->imageIndex = o->imageIndex;
            c->imageSpeed = o->imageSpeed;
            c->speedType = o->speedType;
            c->xscale = o->xscale;
            c->yscale = o->yscale;
            c->angle = o->angle;
            c->blend = o->blend;
            c->alpha = o->alpha;
            c->x = o->x;
            c->y = o->y;
            d = c;
            break;
        }
        case eLayerElement_Tilemap: {
            auto* c = static_cast<SLayerTilemapElement*>(CLayerManager::AllocElement(s->kind));
            const auto* o = static_cast<const SLayerTilemapElement*>(s);
            c->tileset = o->tileset;
            c->x = o->x;
            c->y = o->y;
            c->width = o->width;
            c->height = o->height;
            c->animationFrame = o->animationFrame;
            // Negative sizes count as zero; cells are copied to the heap even when the source
            // points into the archive, so the copy owns them.
            const size_t cells = size_t(o->width > 0 ? o->width : 0) * size_t(o->height > 0 ? o->height : 0);
            if (o->cells && cells) {
                c->cells = static_cast<uint32_t*>(VN_Alloc(cells * 4));
                memcpy(c->cells, o->cells, cells * 4);
            }
            d = c;
            break;
        }
        case eLayerElement_ParticleSystem: {
            auto* c = static_cast<SLayerParticleElement*>(CLayerManager::AllocElement(s->kind));
            c->systemID = static_cast<const SLayerParticleElement*>(s)->systemID;
            d = c;
            break;
        }
        case eLayerElement_Tile: {
            auto* c = static_cast<SLayerTileElement*>(CLayerManager::AllocElement(s->kind));
            const auto* o = static_cast<const SLayerTileElement*>(s);
            c->visible = o->visible;
            c->backgroundIndex = o->backgroundIndex;
            c->x = o->x;
            c->y = o->y;
            c->width = o->width;
            c->height = o->height;
            c->xscale = o->xscale;
            c->yscale = o->yscale;
            c->spare = o->spare;
            c->blend = o->blend;
            c->alpha = o->alpha;
            c->sourceX = o->sourceX;
            c->sourceY = o->sourceY;
            d = c;
            break;
        }
        default: return nullptr;
    }
    // The id is kept, so the copy answers to the same element id; the name pointer is shared,
    // never owned.
    d->id = s->id;
    d->name = s->name;
    return d;
}
}  // namespace

// Clears the destination first, then Reset gives its three maps fresh arrays after CleanRoomLayers
// freed them. A null source leaves the destination with no layers.
void CLayerManager::CopyRoomLayers(CRoom* destination, const CRoom* source) {
    if (!destination) return;
    CleanRoomLayers(destination);
    destination->m_layerLookup.Reset();
    destination->m_elementLookup.Reset();
    destination->m_instanceElementLookup.Reset();
    if (!source) return;
    for (const CLayer* s = source->m_pFirstLayer; s; s = s->m_pNext) {
        CLayer* layer = AllocLayer();
        layer->m_id = s->m_id;
        layer->m_depth = s->m_depth;
        layer->m_xoffset = s->m_xoffset;
        layer->m_yoffset = s->m_yoffset;
        layer->m_hspeed = s->m_hspeed;
        layer->m_vspeed = s->m_vspeed;
        layer->m_visible = s->m_visible;
        layer->m_dynamic = s->m_dynamic;
        layer->m_beginScript = s->m_beginScript;
        layer->m_endScript = s->m_endScript;
        layer->m_shader = s->m_shader;
        // Archive names are shared; any other name is copied, so each room frees only its own.
        layer->m_pName = (s->m_pName && !Archive_Contains(s->m_pName)) ? CopyText(s->m_pName) : s->m_pName;
        // A layer with a begin or end script needs the spare instance.
        if (layer->m_beginScript != -1 || layer->m_endScript != -1) EnsureSpareInstance();
        for (const SLayerElement* e = s->m_elements.first; e; e = e->next)
            if (SLayerElement* copy = CopyElement(e)) InsertElement(destination, layer, copy, false);
        // The source list is already in depth order, so each layer is appended rather than sorted
        // in.
        LinkLayerBefore(destination, layer, nullptr);
        destination->m_layerLookup.Insert(layer->m_id, layer);
    }
}

// ---- the archive's layer records -----------------------------------------------------------

namespace {
// 0.003921569 is about 1 / 255: a top byte of 0xFF gives 1.0, 0x80 about 0.502.
float ColourAlpha(uint32_t colour) { return float(colour >> 24) * 0.003921569f; }

bool Aligned(Base_Reader& r, uint32_t reference, const char* what) {
    // Example: an offset of 8 passes, 10 fails with the reader's error message.
    if (reference % 4 == 0) return true;
    return r.Fail("%s at %u is not on a 4-byte boundary", what, reference);
}

// A list at the reference: its count, with the cursor on the first reference.
bool OpenList(Base_Reader& r, uint32_t reference, uint32_t& count, uint64_t& table) {
    // The count starts at 0 so a failed open leaves no stale count.
    count = 0;
    if (!r.Seek(reference) || !r.ListCount(count)) return false;
    table = r.Tell();
    return true;
}

// References are 4 bytes each from the table start; a failed read shows in r.Failed(), which
// callers check.
uint32_t ListItem(Base_Reader& r, uint64_t table, uint32_t i) {
    r.Seek(table + 4 * uint64_t(i));
    return r.U32();
}

// Reads ten 32-bit fields; the colour word holds the blend in its low 24 bits and the alpha in its
// top byte. The element shares the layer's name pointer.
bool ReadBackgroundLayer(CRoom* room, CLayer* layer, Base_Reader& r) {
    SLayerBackgroundData d{};
    d.visible = r.I32() != 0;
    d.foreground = r.I32() != 0;
    d.spriteIndex = r.I32();
    d.htiled = r.I32() != 0;
    d.vtiled = r.I32() != 0;
    d.stretch = r.I32() != 0;
    const uint32_t colour = r.U32();
    d.imageIndex = r.F32();
    d.imageSpeed = r.F32();
    d.speedType = r.I32();
    // Nothing is allocated until every field has been read.
    if (r.Failed()) return false;
    d.blend = int32_t(colour & 0xFFFFFF);
    d.alpha = ColourAlpha(colour);
    d.xscale = d.yscale = 1.0f;
    auto* e = static_cast<SLayerBackgroundElement*>(CLayerManager::AllocElement(eLayerElement_Background));
    e->data = static_cast<SLayerBackgroundData*>(VN_Alloc(sizeof(SLayerBackgroundData)));
    *e->data = d;
    e->name = layer->m_pName;
    e->id = s_nextElementID++;
    CLayerManager::InsertElement(room, layer, e, false);
    return true;
}

bool ReadInstancesLayer(CRoom* room, CLayer* layer, Base_Reader& r) {
    const uint32_t count = r.U32();
    // All ids are taken as one byte range, null when it runs past the chunk end. Example: 5 ids
    // need 20 bytes.
    const uint8_t* ids = r.Bytes(uint64_t(count) * 4);
    if (!ids) return r.Fail("layer %d: %u instance ids run past the chunk end", layer->m_id, count);
    for (uint32_t i = 0; i < count; ++i) {
        auto* e = static_cast<SLayerInstanceElement*>(CLayerManager::AllocElement(eLayerElement_Instance));
        // The id is copied out of the byte range; the element gets its instance later, when
        // runtime data is built.
        memcpy(&e->instanceID, ids + 4 * size_t(i), 4);
        e->id = s_nextElementID++;
        CLayerManager::InsertElement(room, layer, e, false);
    }
    return true;
}

bool ReadAssetsLayer(CRoom* room, CLayer* layer, Base_Reader& r) {
    // Two references, tiles then sprites; 0 means that list is absent, and a 0 item in a list is
    // skipped.
    const uint32_t tilesRef = r.U32();
    const uint32_t spritesRef = r.U32();
    if (r.Failed()) return false;
    uint32_t count = 0;
    uint64_t table = 0;
    if (tilesRef) {
        if (!OpenList(r, tilesRef, count, table)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t ref = ListItem(r, table, i);
            if (r.Failed()) return false;
            if (ref == 0) continue;
            if (!r.Entry(ref, sizeof(SRoomTileRecord))) return false;
            SRoomTileRecord t;
            // The whole tile record is copied out of the archive before any field is used.
            memcpy(&t, r.Bytes(sizeof t), sizeof t);
            auto* e = static_cast<SLayerTileElement*>(CLayerManager::AllocElement(eLayerElement_Tile));
            e->visible = true;
            e->backgroundIndex = t.backgroundIndex;
            e->x = float(t.x);
            e->y = float(t.y);
            e->sourceX = t.sourceLeft;
            e->sourceY = t.sourceTop;
            e->width = t.width;
            e->height = t.height;
            e->xscale = t.xscale;
            e->yscale = t.yscale;
            e->blend = t.colour & 0xFFFFFF;
            e->alpha = ColourAlpha(t.colour);
            e->spare = 0.0f;
            e->id = s_nextElementID++;
            CLayerManager::InsertElement(room, layer, e, false);
        }
    }
    if (spritesRef) {
        if (!OpenList(r, spritesRef, count, table)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t ref = ListItem(r, table, i);
            if (r.Failed()) return false;
            if (ref == 0) continue;
            // 44 bytes: eleven 4-byte fields, from the name reference to the rotation.
            if (!r.Entry(ref, 44)) return false;
            // The name is used as the reader gives it; elements never free their names.
            const char* name = r.String(r.U32());
            const int32_t sprite = r.I32();
            const int32_t x = r.I32();
            const int32_t y = r.I32();
            const float xscale = r.F32();
            const float yscale = r.F32();
            const uint32_t colour = r.U32();
            const float imageSpeed = r.F32();
            const int32_t speedType = r.I32();
            const float imageIndex = r.F32();
            const float rotation = r.F32();
            if (r.Failed()) return false;
            auto* e = static_cast<SLayerSpriteElement*>(CLayerManager::AllocElement(eLayerElement_Sprite));
            e->name = name;
            e->spriteIndex = sprite;
            e->x = float(x);
            e->y = float(y);
            e->xscale = xscale;
            e->yscale = yscale;
            e->blend = colour & 0xFFFFFF;
            e->alpha = ColourAlpha(colour);
            e->imageSpeed = imageSpeed;
            e->speedType = speedType;
            e->imageIndex = imageIndex;
            e->angle = rotation;
            e->id = s_nextElementID++;
            CLayerManager::InsertElement(room, layer, e, false);
        }
    }
    return true;
}

bool ReadTilemapLayer(CRoom* room, CLayer* layer, Base_Reader& r) {
    const int32_t tileset = r.I32();
    const int32_t width = r.I32();
    const int32_t height = r.I32();
    if (r.Failed()) return false;
    // Negative sizes are rejected before they reach the byte count.
    if (width < 0 || height < 0) return r.Fail("layer %d: tilemap of %d x %d cells", layer->m_id, width, height);
    if (!Aligned(r, uint32_t(r.Tell()), "tilemap data")) return false;
    // The size is computed in 64 bits, so large dimensions cannot wrap: 100 x 50 cells take 20000
    // bytes.
    const uint8_t* cells = r.Bytes(uint64_t(width) * uint64_t(height) * 4);
    if (!cells) return r.Fail("layer %d: %d x %d tilemap cells run past the chunk end", layer->m_id, width, height);
    auto* e = static_cast<SLayerTilemapElement*>(CLayerManager::AllocElement(eLayerElement_Tilemap));
    e->tileset = tileset;
    e->width = width;
    e->height = height;
    // Used in place: the archive lives as long as the game.
    e->cells = width && height ? reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(cells)) : nullptr;
    e->name = layer->m_pName;
    e->id = s_nextElementID++;
    CLayerManager::InsertElement(room, layer, e, false);
    return true;
}
}  // namespace

// Reads the room's list of layer records; a zero reference means a room with no layers and counts
// as success. Each layer enters the room by depth, then its elements are read by type: 1
// background, 2 instances, 3 assets, 4 tilemap; any other type gives a layer with no elements.
bool CLayerManager::BuildRoomLayers(CRoom* room, Base_Reader& r, uint32_t listReference) {
    if (!room || listReference == 0) return true;
    if (!s_poolsReady) InitPools();
    uint32_t count = 0;
    uint64_t table = 0;
    if (!OpenList(r, listReference, count, table)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t ref = ListItem(r, table, i);
        if (r.Failed()) return false;
        if (ref == 0) continue;
        // 36 bytes: nine 4-byte fields, from the name reference to the visible flag.
        if (!r.Entry(ref, 36)) return false;
        const char* name = r.String(r.U32());
        const int32_t id = r.I32();
        const int32_t type = r.I32();
        const int32_t depth = r.I32();
        const float x = r.F32();
        const float y = r.F32();
        const float hspeed = r.F32();
        const float vspeed = r.F32();
        const bool visible = r.I32() != 0;
        if (r.Failed()) return false;
        CLayer* layer = AllocLayer();
        // The name pointer is taken from the reader as it is, not copied.
        layer->m_pName = name;
        layer->m_id = id;
        layer->m_depth = depth;
        layer->m_xoffset = x;
        layer->m_yoffset = y;
        layer->m_hspeed = hspeed;
        layer->m_vspeed = vspeed;
        layer->m_visible = visible;
        // In the room before its elements, so a corrupt record further on
        // leaves nothing the room does not own.
        InsertLayer(room, layer);
        // Noted so AddLayer numbers run-time layers past every archive id.
        NoteArchiveLayerID(id);
        bool ok = true;
        switch (type) {
            case 1: ok = ReadBackgroundLayer(room, layer, r); break;
            case 2: ok = ReadInstancesLayer(room, layer, r); break;
            case 3: ok = ReadAssetsLayer(room, layer, r); break;
            case 4: ok = ReadTilemapLayer(room, layer, r); break;
            default: break;
        }
        if (!ok || r.Failed()) {
            // A reader failing without its own message gets one naming the layer.
            if (!r.Failed()) r.Fail("layer %d is corrupt", id);
            return false;
        }
    }
    return true;
}

// ---- instances on layers --------------------------------------------------------------------

void CLayerManager::AddInstance(CRoom* room, CInstance* instance) {
    // Skips an instance already on a layer. A layer id naming a layer of this room wins; otherwise
    // the first dynamic layer at the truncated depth, or a new one. Example: depth 99.7 goes to a
    // dynamic layer at 99.
    if (!room || !instance || !g_LayerModel || OnLayer(instance)) return;
    CLayer* target = nullptr;
    const int32_t layerID = instance->layerId;
    if (layerID != -1) target = room->m_layerLookup.Find(layerID);
    if (!target) {
        const auto depth = int32_t(instance->depth);
        for (CLayer* l = room->m_pFirstLayer; l && l->m_depth <= depth; l = l->m_pNext)
            if (l->m_depth == depth && l->m_dynamic) {
                target = l;
                break;
            }
        if (!target) target = AddDynamicLayer(room, depth);
    }
    AddInstanceToLayer(room, target, instance);
}

void CLayerManager::AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || OnLayer(instance)) return;
    auto* element = static_cast<SLayerInstanceElement*>(room->m_instanceElementLookup.Find(instance->id));
    // An element already holding an instance means a second add: reported and ignored.
    if (element && element->instance) {
        g_pDebugConsole->Output("Attempting to add instance %d multiple times to a layer\n", instance->id);
        return;
    }
    // Reuse needs the element to still be on a layer; an element found without one is passed over
    // and a new one is made.
    const bool reused = element != nullptr && element->layer != nullptr;
    if (reused) {
        // A placed instance's element waiting for it: the instance goes where
        // the element already is.
        layer = element->layer;
    } else {
        element = static_cast<SLayerInstanceElement*>(AllocElement(eLayerElement_Instance));
        element->id = s_nextElementID++;
        element->instanceID = instance->id;
    }
    element->instance = instance;
    SetLayer(instance, layer->m_id);
    // The instance takes the layer's integer depth.
    instance->depth = float(layer->m_depth);
    element->initialised = true;
    // A new element of a deactivated instance is appended; a reused one is moved to the end when
    // its instance is deactivated.
    if (!reused) InsertElement(room, layer, element, IsDeactivated(instance));
    else if (IsDeactivated(instance)) UpdateInstanceElementOrder(room, instance);
}

// Active instances' elements go to the front, deactivated ones to the end. Both the instance's
// layer id and its element must resolve in this room.
void CLayerManager::UpdateInstanceElementOrder(CRoom* room, CInstance* instance) {
    if (!room || !instance || !g_LayerModel || !OnLayer(instance)) return;
    CLayer* layer = room->m_layerLookup.Find(instance->layerId);
    SLayerElement* element = room->m_instanceElementLookup.Find(instance->id);
    if (!layer || !element || !element->layer) return;
    SLayerElementList& list = element->layer->m_elements;
    UnlinkElement(list, element);
    LinkElementAfter(list, element, IsDeactivated(instance) ? list.last : nullptr);
}

void CLayerManager::RemoveInstance(CRoom* room, CInstance* instance) {
    if (!room || !instance || !OnLayer(instance)) return;
    CLayer* layer = room->m_layerLookup.Find(instance->layerId);
    // The instance names a layer this room does not have: only its layer id and flag are cleared.
    if (!layer) {
        SetLayer(instance, -1);
        return;
    }
    RemoveInstanceFromLayer(room, layer, instance);
}

namespace {
// Takes the element of an instance id off the layer: maps, cache, list and
// pool; an emptied dynamic layer goes too. False when the element is not
// there or sits on another layer (reported).
bool TakeInstanceElement(CRoom* room, CLayer* layer, int32_t instanceID) {
    SLayerElement* element = room->m_instanceElementLookup.Find(instanceID);
    if (!element || !element->layer) return false;
    // Maps and list disagree: the element is left untouched.
    if (element->layer != layer) {
        g_pDebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceID, layer->m_id);
        return false;
    }
    room->m_elementLookup.Delete(element->id);
    room->m_instanceElementLookup.Delete(instanceID);
    if (room->m_pLastElementLookedUp == element) room->m_pLastElementLookedUp = nullptr;
    UnlinkElement(layer->m_elements, element);
    --layer->m_elements.count;
    // FreeElement's reset drops the element's instance pointer; the instance's own layer id is
    // left to the caller.
    CLayerManager::FreeElement(element);
    // RemoveLayer finds the layer empty and disposes of it at once.
    if (layer->m_dynamic && layer->m_elements.count == 0) CLayerManager::RemoveLayer(room, layer->m_id);
    return true;
}
}  // namespace

void CLayerManager::RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || !OnLayer(instance)) return;
    SLayerElement* element = room->m_instanceElementLookup.Find(instance->id);
    if (!element || !element->layer) return;
    // An instance is taken off only when its element is on this layer; otherwise
    // TakeInstanceElement reports the mismatch.
    if (element->layer == layer) SetLayer(instance, -1);
    TakeInstanceElement(room, layer, instance->id);
}

// Removes by id alone and leaves any instance record untouched.
void CLayerManager::RemoveInstanceIdFromLayer(CRoom* room, CLayer* layer, int32_t instanceID) {
    if (!room || !layer) return;
    TakeInstanceElement(room, layer, instanceID);
}

// Compares the truncated depth with the layer's. Example: on a dynamic layer at 100 holding only
// this instance, a depth of 105.5 moves the layer to 105, merging it into a dynamic 105 layer if
// one exists; a depth of 150 takes the instance off, emptied dynamic layer and all, and adds it
// again.
void CLayerManager::UpdateInstanceDepth(CRoom* room, CInstance* instance) {
    if (!room || !instance || !OnLayer(instance)) return;
    CLayer* layer = room->m_layerLookup.Find(instance->layerId);
    if (!layer) return;
    const float depth = instance->depth;
    const auto newDepth = int32_t(depth);
    if (newDepth == layer->m_depth) return;
    const float jump = depth - float(layer->m_depth);
    if ((jump < 0 ? -jump : jump) < 20.0f && layer->m_dynamic && layer->m_elements.count == 1) {
        // A lone element that is not this instance's leaves everything as it is.
        if (layer->m_elements.first == room->m_instanceElementLookup.Find(instance->id)) SetLayerDepth(room, layer, newDepth, true);
        return;
    }
    RemoveInstanceFromLayer(room, layer, instance);
    // With the layer id cleared AddInstance chooses by depth instead of the old layer, and the
    // cleared flag lets it proceed.
    SetLayer(instance, -1);
    AddInstance(room, instance);
}

int32_t CLayerManager::GetInstanceLayerID(CRoom* room, int32_t instanceID) {
    if (!room) return -1;
    const SLayerElement* element = room->m_instanceElementLookup.Find(instanceID);
    return element && element->layer ? element->layer->m_id : -1;
}

// Links a placed element to its instance from the id map; without one the element stays
// uninitialised.
void CLayerManager::InitInstanceElement(CRoom* room, CLayer* layer, SLayerInstanceElement* element) {
    if (!room || !layer || !element) return;
    CInstance* instance = Instance_IdMap.Find(element->instanceID);
    if (!instance) return;
    const int32_t oldLayerID = instance->layerId;
    if (OnLayer(instance) && oldLayerID != -1) {
        // The old layer is found by walking this room's list.
        CLayer* old = room->m_pFirstLayer;
        while (old && old->m_id != oldLayerID) old = old->m_pNext;
        SLayerElement* previous = nullptr;
        for (SLayerElement* e = old ? old->m_elements.first : nullptr; e; e = e->next)
            if (e != element && e->kind == eLayerElement_Instance && static_cast<SLayerInstanceElement*>(e)->instance == instance) {
                previous = e;
                break;
            }
        if (previous) {
            // Cleared first so removing the old element does not take the instance off its layer:
            // CleanElementRuntimeData only clears an instance the element still holds.
            static_cast<SLayerInstanceElement*>(previous)->instance = nullptr;
            RemoveElementFromLayer(room, old, previous, false);
        }
    }
    element->instance = instance;
    // This element is the instance's from now on, whatever the map held.
    room->m_instanceElementLookup.Insert(element->instanceID, element);
    SetLayer(instance, layer->m_id);
    element->initialised = true;
}

// Initialises every element read or copied into the room, then places this room's active and
// deactivated instances; AddInstance skips those their elements already placed. Deactivated
// instances' elements are moved to the list ends last.
void CLayerManager::BuildRoomLayerRuntimeData(CRoom* room) {
    if (!room || !g_LayerModel) return;
    for (CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext)
        for (SLayerElement* e = l->m_elements.first; e;) {
            SLayerElement* next = e->next;
            if (!e->initialised) {
                if (e->kind == eLayerElement_Instance) InitInstanceElement(room, l, static_cast<SLayerInstanceElement*>(e));
                else if (e->kind == eLayerElement_OldTilemap) InitOldTileElement(static_cast<SLayerOldTilemapElement*>(e));
                else e->initialised = true;
            }
            e = next;
        }
    // Only this room's own instances: a kept persistent room's instances are
    // in the id map too, and must not be drawn here.
    for (CInstance* i = room->active.first; i; i = i->pNext) AddInstance(room, i);
    for (CInstance* i = room->deactivated.first; i; i = i->pNext) AddInstance(room, i);
    for (CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext) MoveDeactivatedToEnd(l->m_elements);
}

// Every element goes back to uninitialised, which takes each held instance off its layer; the
// layers and elements themselves stay.
void CLayerManager::CleanRoomLayerRuntimeData(CRoom* room) {
    if (!room) return;
    for (CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext)
        for (SLayerElement* e = l->m_elements.first; e; e = e->next) CleanElementRuntimeData(e);
    delete Layer_SpareInstance;
    Layer_SpareInstance = nullptr;
}

// ---- saved games ---------------------------------------------------------------------------

namespace {
// Element names are never owned by an element: names of restored tilemaps live
// here for the rest of the run (set nodes never move).
const char* InternElementName(const std::string& name) {
    static std::set<std::string> names;
    return names.insert(name).first->c_str();
}
}  // namespace

// Rebuilds one saved layer in the room. Elements get fresh ids from AddElement and are initialised
// at once only when the room is the current one; another room's are built when its runtime data
// is.
CLayer* CLayerManager::RestoreLayer(CRoom* room, const SSavedLayer& saved) {
    if (!room) return nullptr;
    // InitPools returns at once after the first call.
    InitPools();
    CLayer* layer = AllocLayer();
    layer->m_id = saved.id;
    layer->m_depth = saved.depth;
    layer->m_xoffset = saved.xoffset;
    layer->m_yoffset = saved.yoffset;
    layer->m_hspeed = saved.hspeed;
    layer->m_vspeed = saved.vspeed;
    layer->m_visible = saved.visible;
    layer->m_dynamic = saved.dynamic;
    layer->m_beginScript = saved.beginScript;
    layer->m_endScript = saved.endScript;
    layer->m_shader = saved.shader;
    layer->m_pName = saved.hasName ? CopyText(saved.name.c_str()) : nullptr;
    if (layer->m_beginScript != -1 || layer->m_endScript != -1) EnsureSpareInstance();
    // Raised so AddLayer does not hand out a saved id again.
    if (saved.id > s_lastLayerID) s_lastLayerID = saved.id;
    InsertLayer(room, layer);

    const bool running = room == Room_Current;
    for (const SLayerBackgroundData& b : saved.backgrounds) {
        auto* e = static_cast<SLayerBackgroundElement*>(AllocElement(eLayerElement_Background));
        e->data = static_cast<SLayerBackgroundData*>(VN_Alloc(sizeof(SLayerBackgroundData)));
        *e->data = b;
        AddElement(room, layer, e, running);
    }
    for (const SSavedLayer::STilemap& t : saved.tilemaps) {
        auto* e = static_cast<SLayerTilemapElement*>(AllocElement(eLayerElement_Tilemap));
        // The name is interned, so every tilemap restored with the same name shares one string.
        e->name = InternElementName(t.name);
        e->tileset = t.tileset;
        e->x = t.x;
        e->y = t.y;
        e->width = t.width;
        e->height = t.height;
        e->animationFrame = t.animationFrame;
        if (!t.cells.empty()) {
            // Saved cells become a heap copy the element owns; no saved cells leave the pointer
            // null.
            e->cells = static_cast<uint32_t*>(VN_Alloc(t.cells.size() * 4));
            memcpy(e->cells, t.cells.data(), t.cells.size() * 4);
        }
        // The saved mask replaces the 0x7FFFFFFF default from ResetElement.
        e->mask = t.mask;
        AddElement(room, layer, e, running);
    }
    for (const SLayerSpriteElement& s : saved.sprites) {
        auto* e = static_cast<SLayerSpriteElement*>(AllocElement(eLayerElement_Sprite));
        e->spriteIndex = s.spriteIndex;
        e->imageIndex = 0.0f;  // not saved: the animation starts again
        e->imageSpeed = s.imageSpeed;
        e->speedType = s.speedType;
        e->xscale = s.xscale;
        e->yscale = s.yscale;
        e->angle = s.angle;
        e->blend = s.blend;
        e->alpha = s.alpha;
        e->x = s.x;
        e->y = s.y;
        AddElement(room, layer, e, running);
    }
    for (const SLayerTileElement& t : saved.tiles) {
        auto* e = static_cast<SLayerTileElement*>(AllocElement(eLayerElement_Tile));
        e->visible = t.visible;
        e->backgroundIndex = t.backgroundIndex;
        e->x = t.x;
        e->y = t.y;
        e->width = t.width;
        e->height = t.height;
        e->xscale = t.xscale;
        e->yscale = t.yscale;
        e->spare = t.spare;
        e->blend = t.blend;
        e->alpha = t.alpha;
        e->sourceX = t.sourceX;
        e->sourceY = t.sourceY;
        AddElement(room, layer, e, running);
    }
    return layer;
}
