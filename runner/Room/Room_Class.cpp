// The room record: construction, defaults, reading a ROOM entry, copying a
// room and destroying one.
#include "Room/Room_Class.h"

#include <cstring>
#include <unordered_map>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Base/Base_Reader.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Graphics/Graphics_Camera.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Layers.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_World.h"
#include "Run/Run_State.h"
#include "Room/Room_Main.h"

// ---- the loaded archive -------------------------------------------------------------------

namespace {
// The archive memory recorded by Archive_SetLoaded. Its size is forced to 0 when there is no data,
// so Archive_Contains then answers false for every pointer.
const uint8_t* s_archiveData = nullptr;
uint64_t s_archiveSize = 0;
}  // namespace

void Archive_SetLoaded(const uint8_t* data, uint64_t size) {
    s_archiveData = data;
    s_archiveSize = data ? size : 0;
}

void Archive_GetLoaded(const uint8_t*& data, uint64_t& size) {
    data = s_archiveData;
    size = s_archiveSize;
}

bool Archive_Contains(const void* pointer) {
    const auto p = reinterpret_cast<uintptr_t>(pointer);
    const auto start = reinterpret_cast<uintptr_t>(s_archiveData);
    // The subtraction tests p < start + size without forming an end address that could overflow.
    // The start counts as inside; the byte at start + size does not.
    return s_archiveData && p >= start && p - start < s_archiveSize;
}

// ---- record lists -------------------------------------------------------------------------

template <class R>
SRoomRecordList<R>* SRoomRecordList<R>::New(uint32_t count, bool ownRecords) {
    // One cleared allocation holds the header and the pointer table, then, when the list owns its
    // records, the records right after the table. Example: 3 owned records with 8-byte pointers
    // take the header + 24 + 3 * sizeof(R) bytes. A non-owning list starts with every item null.
    const size_t size = sizeof(SRoomRecordList) + size_t(count) * sizeof(R*) + (ownRecords ? size_t(count) * sizeof(R) : 0);
    auto* list = static_cast<SRoomRecordList*>(VN_AllocClear(size));
    list->count = count;
    if (ownRecords) {
        R* records = reinterpret_cast<R*>(list->Items() + count);
        for (uint32_t i = 0; i < count; ++i) list->Items()[i] = records + i;
    }
    return list;
}

template <class R>
SRoomRecordList<R>* SRoomRecordList<R>::Copy(const SRoomRecordList* source, uint32_t extra) {
    // A null source copies as an empty list grown by extra. Each non-null source record is copied
    // by value into the new list's own storage, so nothing is shared with the source. Null items
    // stay null, and the extra slots point at fresh cleared records.
    const uint32_t had = source ? source->count : 0;
    SRoomRecordList* list = New(had + extra, true);
    for (uint32_t i = 0; i < had; ++i) {
        if (source->Items()[i]) *list->Items()[i] = *source->Items()[i];
        else list->Items()[i] = nullptr;
    }
    return list;
}

template <class R>
void SRoomRecordList<R>::Free(SRoomRecordList* list) {
    // Each list is one allocation, so a single free releases the table together with any owned
    // records.
    VN_Free(list);
}

// Explicit instantiations for the two record types, since the template members are defined only
// here.
template struct SRoomRecordList<SRoomInstanceRecord>;
template struct SRoomRecordList<SRoomTileRecord>;

// ---- construction and defaults ------------------------------------------------------------

namespace {
// Null text gives null, so SetText with null only frees the field.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

// The old text is freed before the copy is made, so text must not point into the field's current
// buffer.
void SetText(char*& field, const char* text) {
    VN_Free(field);
    field = CopyText(text);
}

void DefaultBackground(SRoomBackground* b) {
    b->visible = false;
    b->foreground = false;
    b->index = -1;
    b->x = b->y = 0.0f;
    b->htiled = b->vtiled = true;
    b->hspeed = b->vspeed = 0.0f;
    b->xscale = b->yscale = 1.0f;
    b->blend = 0xFFFFFF;
    b->alpha = 1.0f;
}

void DefaultView(SRoomView* v) {
    v->visible = false;
    v->xview = v->yview = 0.0f;
    v->wview = 640.0f;
    v->hview = 480.0f;
    v->xport = v->yport = 0;
    v->wport = 640;
    v->hport = 480;
    v->angle = 0.0f;
    v->hborder = v->vborder = 32;
    v->hspeed = v->vspeed = -1;
    v->followObject = -1;
}

// In-memory entry {zeroes, speed at 16, list fields 48 and 52 naming offsets 88
// and 96, where the list pointers stand}.
uint8_t* NewMemoryEntry(int32_t speed, const void* instanceList, const void* tileList) {
    // ROOM_BLANK_ENTRY_SIZE must reach 96 + sizeof(void*) for the last copy to fit. The list
    // fields hold offsets within the entry, and the list pointers are written at those offsets, so
    // following field 48 reaches the instance list pointer.
    auto* entry = static_cast<uint8_t*>(VN_AllocClear(ROOM_BLANK_ENTRY_SIZE));
    const uint32_t instanceField = 88, tileField = 96;
    memcpy(entry + 16, &speed, 4);
    memcpy(entry + 48, &instanceField, 4);
    memcpy(entry + 52, &tileField, 4);
    memcpy(entry + 88, &instanceList, sizeof(void*));
    memcpy(entry + 96, &tileList, sizeof(void*));
    return entry;
}

// Placed-instance code fields already turned into code-table slots by an
// earlier load of the same archive memory, with the code indices they held.
struct SCodeFieldRewrite {
    int32_t creationIndex, preCreationIndex;
    int32_t creationSlot, preCreationSlot;
};
// The map is allocated once and never deleted, so it stays usable whatever the order of static
// destruction.
std::unordered_map<const void*, SCodeFieldRewrite>& Rewrites() {
    static auto* rewrites = new std::unordered_map<const void*, SCodeFieldRewrite>();
    return *rewrites;
}

// Code_Add replaces a record's code index with a slot in place. When the same record memory is
// bound again, its fields already hold slots. The map sees this when both current values equal the
// slots it wrote, and passes the original indices to Code_Add instead. Example: index 12 was bound
// to slot 3; the field now reads 3, which matches creationSlot, so 12 is bound again.
void BindRecordCode(SRoomInstanceRecord* r) {
    int32_t creation = r->creationCode, preCreation = r->preCreationCode;
    auto it = Rewrites().find(r);
    if (it != Rewrites().end() && it->second.creationSlot == creation && it->second.preCreationSlot == preCreation) {
        creation = it->second.creationIndex;
        preCreation = it->second.preCreationIndex;
    }
    r->creationCode = Code_Add(creation, false);
    r->preCreationCode = Code_Add(preCreation, false);
    // Recorded after every bind, so the next bind of this record can undo it.
    Rewrites()[r] = SCodeFieldRewrite{creation, preCreation, r->creationCode, r->preCreationCode};
}
}  // namespace

CRoom::CRoom()
    : m_lastTile(-1),
      m_pCaption(nullptr),
      m_pCode(nullptr),
      m_pCreationCode(nullptr),
      m_pCreatedIDs(nullptr),
      m_createdCount(0),
      m_pEntry(nullptr),
      m_tileCount(0),
      m_tileCapacity(0),
      m_pTiles(nullptr),
      m_pTileRecords(nullptr),
      m_pInstanceRecords(nullptr),
      m_pName(nullptr),
      m_ownsEntryCopies(false),
      m_pFirstLayer(nullptr),
      m_pLastLayer(nullptr),
      m_layerCount(0),
      m_layerLookup(128),
      m_elementLookup(128),
      m_pLastElementLookedUp(nullptr),
      m_instanceElementLookup(128) {
    // Backgrounds and views are allocated once here and freed only in the destructor. Clear and
    // CopyFrom only overwrite their contents.
    for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i) m_pBackgrounds[i] = static_cast<SRoomBackground*>(VN_AllocClear(sizeof(SRoomBackground)));
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        m_pViews[i] = static_cast<SRoomView*>(VN_AllocClear(sizeof(SRoomView)));
        m_pViews[i]->surfaceID = -1;
        m_pViews[i]->cameraID = -1;
    }
    // Clear frees the pointer fields, so they must be null at this point, and it resets the
    // backgrounds and views, so they must already be allocated.
    Clear();
}

void CRoom::ResetViewsAndBackgrounds() {
    for (SRoomBackground* b : m_pBackgrounds) DefaultBackground(b);
    for (SRoomView* v : m_pViews) {
        DefaultView(v);
        // Under the layer model a reset drops the view's camera id; otherwise the id is left as it
        // was.
        if (g_LayerModel) v->cameraID = -1;
    }
}

void CRoom::FreeRecordLists() {
    // Owned lists and an in-memory entry are freed. An entry that points into archive memory is
    // only dropped.
    if (m_ownsRecordLists) {
        SRoomInstanceRecords::Free(m_pInstanceRecords);
        SRoomTileRecords::Free(m_pTileRecords);
    }
    if (m_ownsEntry) VN_Free(m_pEntry);
    m_pInstanceRecords = nullptr;
    m_pTileRecords = nullptr;
    m_pEntry = nullptr;
    m_ownsRecordLists = false;
    m_ownsEntry = false;
}

// Returns the room to an empty 640 by 480 room at speed 30 and destroys what it holds: texts,
// record lists, instances, the physics world, tiles and layers. The creation code pointer is only
// dropped, since CopyFrom shares it between rooms.
void CRoom::Clear() {
    SetText(m_pCaption, nullptr);
    SetText(m_pCode, nullptr);
    m_pCreationCode = nullptr;
    m_speed = 30;
    m_width = 640;
    m_height = 480;
    persistent = false;
    m_colour = 0xC0C0C0;
    m_showColour = true;
    m_enableViews = false;
    m_clearScreen = false;
    m_clearDisplayBuffer = false;
    m_physicsWorld = false;
    m_physicsGravityX = m_physicsGravityY = 0;
    m_physicsPixToMeters = 0.0f;
    FreeRecordLists();
    ResetViewsAndBackgrounds();
    ClearInstances();
    ClearDeactivatedInstances();
    // After the instances: their bodies leave the world first.
    delete physicsWorld;
    physicsWorld = nullptr;
    VN_Free(m_pCreatedIDs);
    m_pCreatedIDs = nullptr;
    m_createdCount = 0;
    VN_Free(m_pTiles);
    m_pTiles = nullptr;
    m_tileCount = 0;
    m_tileCapacity = 0;
    m_lastTile = -1;
    m_creationCodeIndex = -1;
    m_loadedViewCount = 0;
    CLayerManager::CleanRoomLayers(this);
    // The index forgets every query: a fresh tree of the current room.
    CollisionTree_AllInstances = false;
    CollisionTree_Rebuild(true);
}

CRoom::~CRoom() {
    // Current for the duration: the CleanUp events and the instances' own
    // clean-up act on this room.
    CRoom* const previous = Room_Current;
    SRunRoom* const previousRun = Run_CurrentRoom;
    Room_SetCurrent(this);
    // CleanUp events run before Clear frees the instances.
    PerformCleanUpEvents();
    Clear();
    SetText(m_pName, nullptr);
    for (SRoomBackground* b : m_pBackgrounds) VN_Free(b);
    for (SRoomView* v : m_pViews) VN_Free(v);
    // If another room was current, it becomes current again. Otherwise no room is current
    // afterwards, and the run room is kept unless it was this room.
    if (previous && previous != this) {
        Room_SetCurrent(previous);
    } else {
        Room_SetCurrent(nullptr);
        Run_SetCurrentRoom(previousRun == this ? nullptr : previousRun);
    }
}

// ---- the ROOM entry -----------------------------------------------------------------------

namespace {
// Record references must be multiples of 4, because the records are then used in place through
// typed pointers into the archive.
bool Aligned(Base_Reader& r, uint32_t reference, const char* what) {
    if (reference % 4 == 0) return true;
    return r.Fail("%s at %u is not on a 4-byte boundary", what, reference);
}

// Opens the list at a reference (0: none, count 0). At most limit entries.
bool OpenList(Base_Reader& r, uint32_t reference, uint32_t limit, const char* what, uint32_t& count, uint64_t& table) {
    // The outputs are reset first, so a missing list (reference 0) gives a loop of zero
    // iterations.
    count = 0;
    table = 0;
    if (reference == 0) return true;
    // The table of 4-byte references starts where the count ends; ListItem seeks into it by index.
    if (!r.Seek(reference) || !r.ListCount(count)) return false;
    // The limit caps lists that fill fixed arrays, such as backgrounds and views, so an index k
    // never runs past them.
    if (count > limit) return r.Fail("%u %s records, at most %u", count, what, limit);
    table = r.Tell();
    return true;
}

uint32_t ListItem(Base_Reader& r, uint64_t table, uint32_t i) {
    // The seek result is not checked here; callers test r.Failed() after each item.
    r.Seek(table + 4 * uint64_t(i));
    return r.U32();
}

// A counted list of pointers to the fixed-size records of an archive list.
template <class R>
bool ReadRecordList(Base_Reader& r, uint32_t reference, const char* what, SRoomRecordList<R>*& out) {
    uint32_t count = 0;
    uint64_t table = 0;
    if (!OpenList(r, reference, UINT32_MAX, what, count, table)) return false;
    // The list does not own its records: each item points at the record inside the archive, so the
    // archive memory must outlive the room's lists.
    out = SRoomRecordList<R>::New(count, false);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t ref = ListItem(r, table, i);
        if (r.Failed()) return false;
        // A zero reference leaves that item null, and users of the list skip null items.
        if (ref == 0) continue;
        if (!r.Entry(ref, sizeof(R)) || !Aligned(r, ref, what)) return false;
        // The records live in archive memory, but FinishLoad later writes code slots into them
        // through these pointers.
        out->Items()[i] = reinterpret_cast<R*>(const_cast<uint8_t*>(r.Archive().data) + ref);
    }
    return true;
}
}  // namespace

bool CRoom::LoadFromChunk(Base_Reader& r, uint32_t entryOffset) {
    Clear();
    m_layerLookup.Reset();
    m_elementLookup.Reset();
    m_instanceElementLookup.Reset();
    // The reads that follow walk the entry from its start: 14 four-byte fields fill the 56 bytes
    // checked here.
    if (!r.Entry(entryOffset, 56)) return false;
    const uint64_t base = entryOffset;
    // The entry points into the archive and is not owned; Clear left m_ownsEntry false.
    m_pEntry = r.Archive().data + entryOffset;

    const char* name = r.String(r.U32());
    // A missing name becomes empty text, while a missing caption stays null.
    SetText(m_pName, name ? name : "");
    SetText(m_pCaption, r.String(r.U32()));
    m_width = r.I32();
    m_height = r.I32();
    m_speed = r.I32();
    persistent = r.I32() != 0;
    m_colour = int32_t(r.U32());
    m_showColour = r.I32() != 0;
    m_creationCodeIndex = r.I32();
    const uint32_t flags = r.U32();
    const uint32_t backgroundList = r.U32();
    const uint32_t viewList = r.U32();
    const uint32_t instanceList = r.U32();
    const uint32_t tileList = r.U32();

    m_enableViews = (flags & 1) != 0;
    m_clearScreen = (flags & 2) != 0;
    // The sense is inverted: with bit 4 set, the display buffer is not cleared.
    m_clearDisplayBuffer = (flags & 4) == 0;
    m_physicsWorld = false;
    // Archives of format 6 and later add a physics block after the 56 bytes: the enable flag, a
    // skipped 16-byte rectangle, two gravity floats and a pixel-to-metre scale. The block ends at
    // offset 88, where the layer list reference sits.
    if (r.Archive().formatVersion >= 6) {
        m_physicsWorld = r.I32() != 0;
        r.Skip(16);  // world rectangle, not used
        // Whole units of the stored floats; NaN gives 0 and a value beyond
        // int32 its limit, so no archive makes the conversion undefined.
        m_physicsGravityX = Real_TruncToInt32(r.F32());
        m_physicsGravityY = Real_TruncToInt32(r.F32());
        m_physicsPixToMeters = r.F32();
    }
    uint32_t layerList = 0;
    // Flags of 0x20000 or more mark an entry that has a layer list reference at offset 88, read by
    // an explicit seek.
    if (flags >= 0x20000) {
        r.Seek(base + 88);
        layerList = r.U32();
    }
    // This one check covers every read above.
    if (r.Failed()) return false;

    uint32_t count = 0;
    uint64_t table = 0;
    // At most ROOM_BACKGROUND_COUNT entries, so k indexes m_pBackgrounds directly. Null references
    // leave the defaults set by Clear.
    if (!OpenList(r, backgroundList, ROOM_BACKGROUND_COUNT, "background", count, table)) return false;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t ref = ListItem(r, table, k);
        if (r.Failed()) return false;
        if (ref == 0) continue;
        // 40 bytes, which are the ten four-byte fields read below.
        if (!r.Entry(ref, 40)) return false;
        SRoomBackground* b = m_pBackgrounds[k];
        b->visible = r.I32() != 0;
        b->foreground = r.I32() != 0;
        b->index = r.I32();
        b->x = float(r.I32());
        b->y = float(r.I32());
        b->htiled = r.I32() != 0;
        b->vtiled = r.I32() != 0;
        b->hspeed = float(r.I32());
        b->vspeed = float(r.I32());
        const bool stretch = r.I32() != 0;
        // Blend and alpha are not stored in the record, so they get the same values
        // DefaultBackground uses. The scale stays at its default unless stretching applies.
        b->blend = 0xFFFFFF;
        b->alpha = 1.0f;
        // Stretching fits the background to the room: a room 640 wide over a 320-wide background
        // gives xscale 2. A size of 0 on an axis leaves that axis's scale alone, and an unknown
        // index is not stretched.
        if (stretch && Background_Exists(b->index)) {
            const CBackground* bg = Background_Get(b->index);
            if (bg->GetWidth() > 0) b->xscale = float(m_width) / float(bg->GetWidth());
            if (bg->GetHeight() > 0) b->yscale = float(m_height) / float(bg->GetHeight());
        }
    }

    if (!OpenList(r, viewList, ROOM_VIEW_COUNT, "view", count, table)) return false;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t ref = ListItem(r, table, k);
        if (r.Failed()) return false;
        if (ref == 0) continue;
        // 56 bytes, which are the fourteen four-byte fields read below.
        if (!r.Entry(ref, 56)) return false;
        SRoomView* v = m_pViews[k];
        v->visible = r.I32() != 0;
        v->xview = float(r.I32());
        v->yview = float(r.I32());
        v->wview = float(r.I32());
        v->hview = float(r.I32());
        v->xport = Room_PortValue(r.I32());
        v->yport = Room_PortValue(r.I32());
        v->wport = Room_PortValue(r.I32());
        v->hport = Room_PortValue(r.I32());
        v->angle = 0.0f;
        v->hborder = r.I32();
        v->vborder = r.I32();
        v->hspeed = r.I32();
        v->vspeed = r.I32();
        v->followObject = r.I32();
        // Counts view slots up to the last one read, null slots before it included. Trailing null
        // references do not raise it. FinishLoad makes cameras for this many views.
        m_loadedViewCount = int32_t(k) + 1;
    }

    // Set before reading, so that lists already made are freed by Clear if a later read fails.
    m_ownsRecordLists = true;
    if (!ReadRecordList(r, instanceList, "placed-instance", m_pInstanceRecords)) return false;
    // An empty placed-instance list is kept as null, which FinishLoad and CopyFrom treat as having
    // no placed instances.
    if (m_pInstanceRecords && m_pInstanceRecords->count == 0) {
        SRoomInstanceRecords::Free(m_pInstanceRecords);
        m_pInstanceRecords = nullptr;
    }
    if (!ReadRecordList(r, tileList, "tile", m_pTileRecords)) return false;
    // Tiles, unlike instances, always get a list, possibly empty, so its count can be read here.
    if (!m_pTileRecords) m_pTileRecords = SRoomTileRecords::New(0, false);
    m_tileCount = int32_t(m_pTileRecords->count);

    if (flags >= 0x20000 && !CLayerManager::BuildRoomLayers(this, r, layerList)) return false;
    return !r.Failed();
}

void CRoom::FinishLoad() {
    // Compiled or bytecode: the room's creation code is a unit like the
    // placed instances' (Code_Add binds those under the same rule).
    if (Code_IsCompiled() || Code_CodeEntryCount() > 0) {
        SetText(m_pCode, "");
        // A creation code index of -1 means the room has no creation code.
        m_pCreationCode = m_creationCodeIndex == -1 ? nullptr : new CCode(m_creationCodeIndex, false);
    }
    if (m_pInstanceRecords) {
        for (uint32_t i = 0; i < m_pInstanceRecords->count; ++i)
            if (SRoomInstanceRecord* record = m_pInstanceRecords->Items()[i]) BindRecordCode(record);
    } else if (m_pEntry) {
        // No placed instances: the entry says so too.
        const uint32_t none = 0;
        // Field 48 is the entry's instance list reference; zero means no list, the same rule
        // OpenList follows.
        memcpy(m_pEntry + 48, &none, 4);
    }
    if (g_LayerModel) {
        // One camera is made for each view slot read from the archive, up to m_loadedViewCount.
        // Later slots keep the camera id -1 that Clear gave them.
        for (int32_t k = 0; k < m_loadedViewCount; ++k) {
            const SRoomView* v = m_pViews[k];
            m_pViews[k]->cameraID = g_CameraManager
                                        .CreateCameraFromView(v->xview, v->yview, v->wview, v->hview, v->hborder, v->vborder, v->hspeed,
                                                              v->vspeed, v->followObject)
                                        ->GetID();
        }
    }
}

// Gives the room an empty entry built in memory at speed 30, with two empty non-owning lists that
// the entry points at. The room owns all three.
void CRoom::CreateBlankEntry() {
    FreeRecordLists();
    m_pInstanceRecords = SRoomInstanceRecords::New(0, false);
    m_pTileRecords = SRoomTileRecords::New(0, false);
    m_pEntry = NewMemoryEntry(30, m_pInstanceRecords, m_pTileRecords);
    m_ownsEntry = true;
    m_ownsRecordLists = true;
    m_tileCount = 0;
}

// Null for an index out of range or for a null item.
const SRoomInstanceRecord* CRoom::InstanceRecord(int32_t i) const {
    if (!m_pInstanceRecords || i < 0 || uint32_t(i) >= m_pInstanceRecords->count) return nullptr;
    return m_pInstanceRecords->Items()[i];
}

const SRoomTileRecord* CRoom::TileRecord(int32_t i) const {
    if (!m_pTileRecords || i < 0 || uint32_t(i) >= m_pTileRecords->count) return nullptr;
    return m_pTileRecords->Items()[i];
}

// Each call takes the next id from Instance_IdCounter and adds the record by copying the list with
// one more slot.
int32_t CRoom::AddInstanceRecord(float x, float y, int32_t objectIndex) {
    const int32_t id = ++Instance_IdCounter;
    // Copy gives an owning list. Records that lived in the archive are copied by value, so the
    // room no longer points into the archive for them.
    SRoomInstanceRecords* grown = SRoomInstanceRecords::Copy(m_pInstanceRecords, 1);
    SRoomInstanceRecord* r = grown->Items()[grown->count - 1];
    // Positions are truncated to whole units: 3.9 becomes 3 and -3.9 becomes -3.
    r->x = int32_t(x);
    r->y = int32_t(y);
    r->objectIndex = objectIndex;
    r->id = id;
    r->creationCode = 0;
    r->preCreationCode = 0;
    r->xscale = r->yscale = 1.0f;
    r->imageSpeed = 1.0f;
    r->imageIndex = 0;
    // The top byte is alpha 255 and the low 24 bits are blend 0xFFFFFF; CreatePlacedInstances
    // turns these into alpha 1.0 and blend 0xFFFFFF.
    r->colour = 0xFFFFFFFFu;
    r->rotation = 0.0f;
    // The old list is freed only when owned; otherwise it is left to whatever owns it.
    if (m_ownsRecordLists) SRoomInstanceRecords::Free(m_pInstanceRecords);
    m_pInstanceRecords = grown;
    m_ownsRecordLists = true;
    // A missing tile list is created, so that the pair of lists FreeRecordLists frees is always
    // valid.
    if (!m_pTileRecords) m_pTileRecords = SRoomTileRecords::New(0, false);
    // An in-memory entry is pointed at the new list at offset 88 (see NewMemoryEntry); an archive
    // entry is left untouched.
    if (m_ownsEntry) memcpy(m_pEntry + 88, &m_pInstanceRecords, sizeof(void*));
    return id;
}

// ---- copying ------------------------------------------------------------------------------

void CRoom::CopyFrom(const CRoom* source, bool reset, bool createInstances) {
    // Copies the settings, backgrounds, views and layers. Then it shares or copies the source's
    // records, depending on m_ownsEntryCopies. It then creates instances from the records or
    // copies the tiles, and finally copies the source's live instances.
    if (reset) Clear();
    if (!source) return;
    SetText(m_pCaption, source->m_pCaption);
    m_width = source->m_width;
    m_height = source->m_height;
    m_speed = source->m_speed;
    persistent = source->persistent;
    m_colour = source->m_colour;
    m_showColour = source->m_showColour;
    SetText(m_pCode, source->m_pCode);
    // The creation code object is shared with the source, not duplicated.
    m_pCreationCode = source->m_pCreationCode;
    m_physicsWorld = source->m_physicsWorld;
    m_physicsGravityX = source->m_physicsGravityX;
    m_physicsGravityY = source->m_physicsGravityY;
    m_physicsPixToMeters = source->m_physicsPixToMeters;
    // A copy of a room being run copies its world's settings; a copy of a
    // definition with physics on makes the world the room starts with. Made
    // before the copy's instances, which bind their fixtures in it.
    delete physicsWorld;
    physicsWorld = nullptr;
    if (source->physicsWorld)
        physicsWorld = new CPhysicsWorld(*source->physicsWorld);
    else if (source->m_physicsWorld)
        physicsWorld = Physics_CreateRoomWorld(source->m_speed, source->m_physicsPixToMeters, source->m_physicsGravityX,
                                               source->m_physicsGravityY);

    for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i) *m_pBackgrounds[i] = *source->m_pBackgrounds[i];
    m_enableViews = source->m_enableViews;
    m_clearScreen = source->m_clearScreen;
    m_clearDisplayBuffer = source->m_clearDisplayBuffer;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        SRoomView* v = m_pViews[i];
        // Each view keeps its own surface and camera ids across the copy. Under the layer model,
        // the camera is replaced by a clone of the source's camera, or -1 when cloning gives
        // nothing.
        const int32_t surface = v->surfaceID, camera = v->cameraID;
        *v = *source->m_pViews[i];
        v->surfaceID = surface;
        v->cameraID = camera;
        if (g_LayerModel) {
            const CCamera* clone = g_CameraManager.CloneCamera(source->m_pViews[i]->cameraID);
            v->cameraID = clone ? clone->GetID() : -1;
        }
    }

    CLayerManager::CopyRoomLayers(this, source);

    // This room's owned lists are freed before the source's lists are taken.
    FreeRecordLists();
    // Without m_ownsEntryCopies the room shares the source's entry and instance list without
    // owning them, and m_pTileRecords stays null, so TileRecord answers null for every index.
    if (!m_ownsEntryCopies) {
        m_pEntry = source->m_pEntry;
        m_pInstanceRecords = source->m_pInstanceRecords;
    } else {
        // With m_ownsEntryCopies every list is copied by value, and a fresh in-memory entry points
        // at the copies, so the room owns all three.
        m_pInstanceRecords = source->m_pInstanceRecords ? SRoomInstanceRecords::Copy(source->m_pInstanceRecords, 0) : nullptr;
        m_pTileRecords = SRoomTileRecords::Copy(source->m_pTileRecords, 0);
        m_pEntry = NewMemoryEntry(source->m_speed, m_pInstanceRecords, m_pTileRecords);
        m_ownsEntry = true;
        m_ownsRecordLists = true;
        m_tileCount = int32_t(m_pTileRecords->count);
    }

    // Without instance creation, or when the source has no entry, tiles come from the source's
    // live tiles rather than its records. With m_ownsEntryCopies nothing is copied here, and the
    // tile count taken from the copied records stands.
    if (!createInstances || !source->m_pEntry) {
        if (!m_ownsEntryCopies) {
            VN_Free(m_pTiles);
            m_pTiles = nullptr;
            m_tileCount = m_tileCapacity = 0;
            if (source->m_tileCount > 0 && source->m_pTiles) {
                m_pTiles = static_cast<SRoomTile*>(VN_Alloc(sizeof(SRoomTile) * size_t(source->m_tileCount)));
                memcpy(m_pTiles, source->m_pTiles, sizeof(SRoomTile) * size_t(source->m_tileCount));
                m_tileCount = m_tileCapacity = source->m_tileCount;
            }
        }
    } else {
        // Placed instances and tiles are made from the source's records.
        CreatePlacedInstances(source);
    }
    // The source's live instances are copied in both cases, after any placed ones.
    CopyInstancesFrom(source);
}

// ---- live instances ------------------------------------------------------------------------

namespace {
constexpr uint32_t kCollisionIndexFlags = OBJECT_COLLISION_EVENT | OBJECT_IN_COLLISION_INDEX;

// An object not marked for the collision index takes the mark of an ancestor.
void InheritCollisionIndexMark(CObject* object) {
    // An object that carries either flag keeps it. Otherwise the nearest marked ancestor along
    // pParent gives it only OBJECT_IN_COLLISION_INDEX, never the event flag.
    if (!object || (object->flags & kCollisionIndexFlags)) return;
    for (const CObject* a = object->pParent; a; a = a->pParent)
        if (a->flags & kCollisionIndexFlags) {
            object->flags |= OBJECT_IN_COLLISION_INDEX;
            return;
        }
}

void SetPlainDraw(CInstance* i) {
    // The flag is set only when scale, blend, alpha and angle are all at their neutral values, and
    // it is cleared otherwise.
    if (i->imageXScale == 1.0f && i->imageYScale == 1.0f && i->imageBlend == 0xFFFFFF && i->imageAlpha == 1.0f && i->imageAngle == 0.0f)
        i->flags |= INSTANCE_PLAIN_DRAW;
    else
        i->flags &= ~INSTANCE_PLAIN_DRAW;
}

// Destroys an instance that is out of every list of this room.
void FreeInstance(CRoom* room, CInstance* instance) {
    // The instance leaves its layer and the id map before it is deleted; the caller must already
    // have removed it from the room's list.
    CLayerManager::RemoveInstance(room, instance);
    Instance_IdMap.RemoveInstance(instance->id, instance);
    delete instance;
}

void FreeList(CRoom* room, SRoomInstanceList& list) {
    // Removing from the head until the list is empty means the loop never reads a freed instance's
    // links.
    while (CInstance* i = list.first) {
        list.Remove(i);
        FreeInstance(room, i);
    }
    list.Clear();
}
}  // namespace

// The order is: depth list, id map, layer, then the object's collision-index mark.
void CRoom::PlaceInstance(CInstance* instance) {
    active.InsertByDepth(instance);
    Instance_IdMap.Insert(instance->id, instance);
    CLayerManager::AddInstance(this, instance);
    InheritCollisionIndexMark(instance->pObject);
}

// The physics fixture is built before the instance joins the room's lists, and the collision tree
// learns of it last.
CInstance* CRoom::AddInstance(int32_t objectIndex, float x, float y) {
    CInstance* instance = new CInstance(x, y, ++Instance_IdCounter, objectIndex, true);
    instance->BuildPhysicsFixture(this);
    PlaceInstance(instance);
    CollisionTree_AddInstance(instance);
    return instance;
}

CInstance* CRoom::AddInstanceAtDepth(float depth, int32_t objectIndex, float x, float y) {
    CInstance* instance = new CInstance(x, y, ++Instance_IdCounter, objectIndex, true);
    // The depth is set before InsertByDepth sees it.
    instance->depth = depth;
    instance->BuildPhysicsFixture(this);
    PlaceInstance(instance);
    CollisionTree_AddInstance(instance);
    return instance;
}

CInstance* CRoom::AddInstanceToLayer(CLayer* layer, int32_t objectIndex, float x, float y) {
    if (!layer) return nullptr;
    CInstance* instance = new CInstance(x, y, ++Instance_IdCounter, objectIndex, true);
    // The depth comes from the layer, so the depth list and the layer agree. The instance goes
    // onto this layer, not the one PlaceInstance would choose.
    instance->depth = float(layer->m_depth);
    instance->BuildPhysicsFixture(this);
    active.InsertByDepth(instance);
    Instance_IdMap.Insert(instance->id, instance);
    CLayerManager::AddInstanceToLayer(this, layer, instance);
    InheritCollisionIndexMark(instance->pObject);
    CollisionTree_AddInstance(instance);
    return instance;
}

// For an instance that already exists: it is placed, its bounding box is recomputed, and it is
// marked moved in the collision tree rather than added.
void CRoom::AddExistingInstance(CInstance* instance) {
    if (!instance) return;
    PlaceInstance(instance);
    instance->ComputeBoundingBox(false);
    CollisionTree_MarkMoved(instance);
}

void CRoom::UnlinkInstance(CInstance* instance) {
    // The active list is tried first, and the deactivated list only when the instance was not
    // found there.
    if (!active.Remove(instance)) deactivated.Remove(instance);
}

void CRoom::RemoveDeadInstances() {
    // Past this many frees one rebuild is cheaper than removing entry by entry.
    constexpr int32_t kRebuildAfter = 250;
    // Example: with 300 deleted instances and the collision tree in use, the tree is destroyed,
    // the instances are freed, and the tree is rebuilt once.
    const bool rebuild = g_UseCollisionTree && Run_DeletedInstanceCount > kRebuildAfter;
    if (rebuild) CollisionTree_Destroy();
    if (Run_DeletedInstanceCount > 0) {
        // Past the same count one pass over the object lists beats a search
        // of them for each instance freed.
        if (Run_DeletedInstanceCount > kRebuildAfter) Object_DropDeletedInstances(&active);
        // next is taken before the free, since FreeInstance deletes i.
        for (CInstance* i = active.first; i;) {
            CInstance* next = i->pNext;
            if (i->flags & INSTANCE_DELETED) {
                active.Remove(i);
                FreeInstance(this, i);
            }
            i = next;
        }
    }
    Run_DeletedInstanceCount = 0;
    if (rebuild) CollisionTree_Rebuild(false);
}

void CRoom::PerformCleanUpPersistent() {
    for (CInstance* i = active.first; i; i = i->pNext)
        if (i->flags & INSTANCE_PERSISTENT) PerformInstanceEvent(i, i, EVENT_CLEANUP, 0);
}

void CRoom::PerformCleanUpEvents() {
    if (!g_LayerModel) return;
    // CleanUp runs only under the layer model, and only for active instances that are neither
    // deleted, deactivated nor persistent.
    for (CInstance* i = active.first; i; i = i->pNext)
        if ((i->flags & (INSTANCE_DELETED | INSTANCE_DEACTIVATED | INSTANCE_PERSISTENT)) == 0) PerformInstanceEvent(i, i, EVENT_CLEANUP, 0);
}

void CRoom::UpdateActiveLists() {
    // Two passes. First, instances whose deactivated flag was cleared move back into the active
    // list and their object's list. Then instances newly flagged leave the active list and their
    // object lists. An instance moved back in the first pass has its flag clear, so the second
    // pass leaves it where it is.
    for (CInstance* i = deactivated.first; i;) {
        CInstance* next = i->pNext;
        if (!(i->flags & INSTANCE_DEACTIVATED)) {
            deactivated.Remove(i);
            active.InsertByDepth(i);
            if (i->pObject) i->pObject->AddInstance(i);
            CLayerManager::UpdateInstanceElementOrder(this, i);
        }
        i = next;
    }
    for (CInstance* i = active.first; i;) {
        CInstance* next = i->pNext;
        if (i->flags & INSTANCE_DEACTIVATED) {
            active.Remove(i);
            deactivated.Append(i);
            i->LeaveObjectLists();
            CLayerManager::UpdateInstanceElementOrder(this, i);
        }
        i = next;
    }
}

void CRoom::ClearInstances() {
    // Every active instance is removed from the pending activation, object change and depth change
    // lists before it is freed, so those lists keep no pointer to a freed instance.
    for (CInstance* i = active.first; i; i = i->pNext) {
        Run_PendingActivations.Remove(i);
        Run_PendingObjectChanges.Remove(i);
        Run_DepthChangedList.Remove(i);
    }
    FreeList(this, active);
}

void CRoom::ClearDeactivatedInstances() { FreeList(this, deactivated); }

void CRoom::CreatePlacedInstances(const CRoom* source) {
    m_tileCount = source->TileRecordCount();
    const int32_t records = source->InstanceRecordCount();
    VN_Free(m_pCreatedIDs);
    // One slot per record. Skipped records leave the last slots unused, and m_createdCount counts
    // the ids actually written.
    m_pCreatedIDs = records > 0 ? static_cast<int32_t*>(VN_Alloc(sizeof(int32_t) * size_t(records))) : nullptr;
    m_createdCount = 0;
    for (int32_t n = 0; n < records; ++n) {
        const SRoomInstanceRecord* r = source->InstanceRecord(n);
        // Null records and records with a negative object index create nothing.
        if (!r || r->objectIndex < 0) continue;
        // Record ids lie at or below the id counter: it is not touched.
        CInstance* instance = new CInstance(float(r->x), float(r->y), r->id, r->objectIndex, true);
        instance->pCreationCode = Code_Get(r->creationCode);
        instance->pPreCreationCode = Code_Get(r->preCreationCode);
        instance->SetImageXScale(r->xscale);
        instance->SetImageYScale(r->yscale);
        instance->imageSpeed = r->imageSpeed;
        instance->imageIndex = float(r->imageIndex);
        instance->imageBlend = r->colour & 0xFFFFFF;
        // The colour packs alpha in its top byte: 0x80FF0000 gives blend 0xFF0000 and alpha
        // 128/255, about 0.5.
        instance->imageAlpha = float(r->colour >> 24) * (1.0f / 255.0f);
        SetPlainDraw(instance);
        instance->SetImageAngle(r->rotation);
        Run_CurrentEvent.objectIndex = instance->objectIndex;
        instance->BuildPhysicsFixture(this);
        // The layer the room's layer records give its id, else one of its depth.
        if (SLayerElement* e = m_instanceElementLookup.Find(r->id); e && e->layer)
            CLayerManager::AddInstanceToLayer(this, e->layer, instance);
        else
            CLayerManager::AddInstance(this, instance);
        active.InsertByDepth(instance);
        Instance_IdMap.Insert(instance->id, instance);
        InheritCollisionIndexMark(instance->pObject);
        CollisionTree_AddInstance(instance);
        m_pCreatedIDs[m_createdCount++] = r->id;
    }
    // Tiles are rebuilt from the records into an array sized by the record count. Null records are
    // skipped, so m_tileCount can end below m_tileCapacity.
    const int32_t tiles = source->TileRecordCount();
    VN_Free(m_pTiles);
    m_pTiles = tiles > 0 ? static_cast<SRoomTile*>(VN_Alloc(sizeof(SRoomTile) * size_t(tiles))) : nullptr;
    m_tileCapacity = tiles;
    m_tileCount = 0;
    for (int32_t n = 0; n < tiles; ++n) {
        const SRoomTileRecord* r = source->TileRecord(n);
        if (!r) continue;
        SRoomTile& t = m_pTiles[m_tileCount++];
        t.x = float(r->x);
        t.y = float(r->y);
        t.backgroundIndex = r->backgroundIndex;
        t.sourceLeft = r->sourceLeft;
        t.sourceTop = r->sourceTop;
        t.width = r->width;
        t.height = r->height;
        t.depth = float(r->depth);
        t.id = r->id;
        t.xscale = r->xscale;
        t.yscale = r->yscale;
        t.blend = int32_t(r->colour & 0xFFFFFF);
        t.alpha = float(r->colour >> 24) * (1.0f / 255.0f);
        t.visible = true;
    }
}

void CRoom::CopyInstancesFrom(const CRoom* source) {
    for (const CInstance* s = source->active.first; s; s = s->pNext) {
        // Copies keep the source's ids; Instance_IdCounter is not advanced.
        CInstance* copy = new CInstance(s->x, s->y, s->id, s->objectIndex, false);
        copy->CopyFrom(s, true);
        // The copy is on no layer yet; room start puts it on one.
        copy->flags &= ~INSTANCE_ON_LAYER;
        active.InsertByDepth(copy);
        Instance_IdMap.Insert(copy->id, copy);
    }
    for (const CInstance* s = source->deactivated.first; s; s = s->pNext) {
        CInstance* copy = new CInstance(s->x, s->y, s->id, s->objectIndex, false);
        copy->CopyFrom(s, true);
        copy->flags &= ~INSTANCE_ON_LAYER;
        // Deactivated copies are appended in the source's order rather than inserted by depth, in
        // the same way UpdateActiveLists appends them.
        deactivated.Append(copy);
        Instance_IdMap.Insert(copy->id, copy);
    }
}
