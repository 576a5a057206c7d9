// Values, container views and container edits for the debugger link.
#include "Debug/Debug_Data.h"

#include <algorithm>
#include <cstdio>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_Slot.h"
#include "Code/Code_VM.h"
#include "Code/Code_Value.h"
#include "Debug/Debug_Packet.h"
#include "Devize/Devize_Header.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Object.h"
#include "Object/Object_Instance.h"
#include "Physics/Physics_Object.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Platform/DebugConsole.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsGrid.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsPriority.h"
#include "Support/Support_DsQueue.h"
#include "Support/Support_DsStack.h"

namespace {

// Written in place of a view's counts when the kind or id finds no container, so a missing
// container can be told apart from an empty one, which sends total 0 and count 0.
constexpr uint32_t kNoContainer = 0xFFFFFFFFu;

// How many entries a view sends: with start < 0 all of them when they are
// few enough, else none; otherwise the rest from start, at most 50.
int32_t ViewCount(int32_t total, int32_t start) {
    // Example with the limit of 50: total 30 and start -1 sends all 30, but total 80 and start -1
    // sends none, so large containers have to be paged with start >= 0.
    if (start < 0) return total <= DEBUG_VIEW_MAX ? total : 0;
    // Example: total 120 and start 100 gives 20; start 10 gives 110, clamped to 50; start 130
    // gives -10, clamped to 0. The total is still sent.
    return std::clamp(total - start, 0, DEBUG_VIEW_MAX);
}

// A negative start asks for the whole container, which always begins at entry 0.
int32_t FirstEntry(int32_t start) { return start < 0 ? 0 : start; }

}  // namespace

// The kind word is always written first so the payload can be decoded by it; kinds not listed
// here, such as undefined, carry no payload.
void Debug_WriteValue(const SValue& value, SDebugWriter& packet) {
    packet.U32(value.kind);
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            packet.F64(value.real);
            break;
        case VALUE_STRING:
            packet.Text(value.pString ? value.pString->text : nullptr);
            break;
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_OBJECT:
        case VALUE_INT64:
            packet.U64(uint64_t(value.v64));
            break;
        case VALUE_INT32:
            packet.I32(value.v32);
            break;
        default:
            break;
    }
}

// Layout: u32 total, u32 sent count, then that many values starting at the first entry. The stack
// and queue views use the same shape.
void Debug_ViewDsList(SDebugWriter& packet, int32_t id, int32_t start) {
    CDsList* list = DsList_Find(id);
    if (!list) return packet.U32(kNoContainer);
    const int32_t total = list->Size(), n = ViewCount(total, start), first = FirstEntry(start);
    packet.U32(uint32_t(total));
    packet.U32(uint32_t(n));
    // first + i stays below total, because n never exceeds total - first, so GetItem is asked only
    // for existing positions.
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(*list->GetItem(first + i), packet);
}

void Debug_ViewDsStack(SDebugWriter& packet, int32_t id, int32_t start) {
    CDsStack* stack = DsStack_Find(id);
    if (!stack) return packet.U32(kNoContainer);
    const int32_t total = stack->Size(), n = ViewCount(total, start), first = FirstEntry(start);
    packet.U32(uint32_t(total));
    packet.U32(uint32_t(n));
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(*stack->FromTop(first + i), packet);
}

void Debug_ViewDsQueue(SDebugWriter& packet, int32_t id, int32_t start) {
    CDsQueue* queue = DsQueue_Find(id);
    if (!queue) return packet.U32(kNoContainer);
    const int32_t total = queue->Size(), n = ViewCount(total, start), first = FirstEntry(start);
    packet.U32(uint32_t(total));
    packet.U32(uint32_t(n));
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(*queue->AfterHead(first + i), packet);
}

void Debug_ViewDsPriority(SDebugWriter& packet, int32_t id, int32_t start) {
    CDsPriority* priority = DsPriority_Find(id);
    if (!priority) return packet.U32(kNoContainer);
    const int32_t total = priority->Size(), n = ViewCount(total, start), first = FirstEntry(start);
    packet.U32(uint32_t(total));
    packet.U32(uint32_t(n));
    // Each priority entry sends its value and then its priority as an f64, so a page of n entries
    // carries 2n items.
    for (int32_t i = 0; i < n; ++i) {
        Debug_WriteValue(priority->ValueAt(first + i), packet);
        packet.F64(priority->PriorityAt(first + i).ToReal());
    }
}

void Debug_ViewDsMap(SDebugWriter& packet, int32_t id, int32_t start) {
    // Maps are shared with asynchronous work: hold the lock for the whole view.
    DsMutexLock lock;
    CDsMap* map = DsMap_Get(id);
    if (!map) return packet.U32(kNoContainer);
    const int32_t total = map->Size(), n = ViewCount(total, start), first = FirstEntry(start);
    packet.U32(uint32_t(total));
    packet.U32(uint32_t(n));
    // Entries returns a vector of entry pointers, and positions index that vector. Debug_SetDsMap
    // addresses entries through the same vector, so view positions and edit positions agree.
    const std::vector<const SDsMapEntry*> entries = map->Entries();
    for (int32_t i = 0; i < n; ++i) {
        const size_t at = size_t(first) + size_t(i);
        // A position beyond the entry vector is logged and skipped instead of read.
        if (at >= entries.size()) {
            g_pDebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", total, start, n);
            continue;
        }
        Debug_WriteValue(entries[at]->key, packet);
        Debug_WriteValue(entries[at]->value, packet);
    }
}

// Layout: u32 width, u32 height, u32 columns sent, then height cells for each column sent.
void Debug_ViewDsGrid(SDebugWriter& packet, int32_t id, int32_t start) {
    CDsGrid* grid = DsGrid_Find(id);
    if (!grid) return packet.U32(kNoContainer);
    const int32_t w = grid->Width(), h = grid->Height();
    int32_t firstColumn = 0, columns = 0;
    // The whole grid is sent only when width times height is at most 400: a 20x20 grid is sent,
    // while 21x20 (420 cells) sends no columns. The product is taken in 64 bits so large sizes
    // cannot overflow.
    if (start < 0) {
        columns = int64_t(w) * h <= DEBUG_GRID_WHOLE_MAX ? w : 0;
    } else if (start < w) {
        firstColumn = start;
        columns = 1;
    }
    packet.U32(uint32_t(w));
    packet.U32(uint32_t(h));
    packet.U32(uint32_t(columns));
    // Cells are sent column by column, all rows of column x before column x+1.
    for (int32_t x = firstColumn; x < firstColumn + columns; ++x)
        for (int32_t y = 0; y < h; ++y) Debug_WriteValue(grid->Cell(x, y), packet);
}

// An unknown kind is answered like a missing container.
void Debug_ViewDs(SDebugWriter& packet, uint32_t kind, int32_t id, int32_t start) {
    switch (kind) {
        case eDbgDs_List: return Debug_ViewDsList(packet, id, start);
        case eDbgDs_Map: return Debug_ViewDsMap(packet, id, start);
        case eDbgDs_Stack: return Debug_ViewDsStack(packet, id, start);
        case eDbgDs_Queue: return Debug_ViewDsQueue(packet, id, start);
        case eDbgDs_Priority: return Debug_ViewDsPriority(packet, id, start);
        case eDbgDs_Grid: return Debug_ViewDsGrid(packet, id, start);
        default: return packet.U32(kNoContainer);
    }
}

namespace {
// Shared by the edits whose container gives a pointer to the stored value; a null pointer from the
// lookup makes the edit fail with 0.
int32_t Replace(SValue* slot, const SValue& value) {
    if (!slot) return 0;
    *slot = value;  // the copy releases the old value and counts the new one's references
    return 1;
}
}  // namespace

int32_t Debug_SetDsList(int32_t id, int32_t position, const SValue& value) {
    CDsList* list = DsList_Find(id);
    // The position is checked against Size before GetItem, so only an existing entry is replaced
    // and an edit never appends.
    if (!list || position < 0 || position >= list->Size()) return 0;
    return Replace(list->GetItem(position), value);
}

int32_t Debug_SetDsStack(int32_t id, int32_t position, const SValue& value) {
    CDsStack* stack = DsStack_Find(id);
    // Stack and queue edits rely on FromTop and AfterHead alone; the edit succeeds only when they
    // return a value pointer.
    return stack ? Replace(stack->FromTop(position), value) : 0;
}

int32_t Debug_SetDsQueue(int32_t id, int32_t position, const SValue& value) {
    CDsQueue* queue = DsQueue_Find(id);
    return queue ? Replace(queue->AfterHead(position), value) : 0;
}

int32_t Debug_SetDsPriority(int32_t id, int32_t position, const SValue& value) {
    CDsPriority* priority = DsPriority_Find(id);
    if (!priority || position < 0 || position >= priority->Size()) return 0;
    // ValueAt gives a const reference, so the const is cast away to write the value in place; the
    // entry's priority is left as it was.
    return Replace(const_cast<SValue*>(&priority->ValueAt(position)), value);
}

int32_t Debug_SetDsMap(int32_t id, int32_t position, const SValue& value) {
    DsMutexLock lock;
    CDsMap* map = DsMap_Get(id);
    // As in the view, the map lock is held and entries are addressed by position in Entries order,
    // not by key. Only the value is replaced; the key stays.
    if (!map || position < 0) return 0;
    const std::vector<const SDsMapEntry*> entries = map->Entries();
    if (size_t(position) >= entries.size()) return 0;
    return Replace(const_cast<SValue*>(&entries[size_t(position)]->value), value);
}

int32_t Debug_SetDsGrid(int32_t id, int32_t x, int32_t y, const SValue& value) {
    CDsGrid* grid = DsGrid_Find(id);
    // Grid edits go through SetCell instead of Replace, after Inside has rejected coordinates
    // outside the grid.
    if (!grid || !grid->Inside(x, y)) return 0;
    grid->SetCell(x, y, value);
    return 1;
}

// For a grid, position and second are x and y; the other kinds ignore second.
int32_t Debug_SetDs(uint32_t kind, int32_t id, int32_t position, int32_t second, const SValue& value) {
    switch (kind) {
        case eDbgDs_List: return Debug_SetDsList(id, position, value);
        case eDbgDs_Map: return Debug_SetDsMap(id, position, value);
        case eDbgDs_Stack: return Debug_SetDsStack(id, position, value);
        case eDbgDs_Queue: return Debug_SetDsQueue(id, position, value);
        case eDbgDs_Priority: return Debug_SetDsPriority(id, position, value);
        case eDbgDs_Grid: return Debug_SetDsGrid(id, position, second, value);
        default: return 0;
    }
}

namespace {
// Radians-to-degrees factor as a float; the angular velocity and the angle are multiplied by it
// before they are sent.
constexpr float kDegreesPerRadian = 57.2957763671875f;

// A physics built-in variable of the instance as f32; 0 when its read fails.
float PhysicsVariable(CInstance* instance, const char* name) {
    // Looks the variable up by name in the built-in table and reads it through the entry's getter,
    // with no array index.
    const SBuiltinVariable* entry = Variable_BuiltIn_Entry(Variable_BuiltIn_Find(name));
    SValue value;
    if (!entry || !entry->getter || !entry->getter(instance, ARRAY_INDEX_NONE, &value)) return 0.0f;
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return float(value.real);
        case VALUE_INT32: return float(value.v32);
        case VALUE_INT64: return float(value.v64);
        default: return 0.0f;
    }
}

// The 18 physics fields; zeros without a body.
void WritePhysics(CInstance* i, SDebugWriter& w) {
    // The block always has 18 fields, so its length does not depend on whether a body exists;
    // without one, each field is a u32 zero.
    const CPhysicsObject* body = i->pPhysicsObject;
    if (!body) {
        for (int k = 0; k < 18; ++k) w.U32(0);
        return;
    }
    w.U32(body->IsActive() ? 1 : 0);
    w.U32(body->IsFixedRotation() ? 1 : 0);
    // Field order: active, fixed rotation, angular velocity, six values read through built-in
    // variables, angle, bullet, centre of mass x and y, two type flags, inertia, mass, not-awake.
    // That makes 18.
    w.F32(body->GetAngularVelocity() * kDegreesPerRadian);
    for (const char* name : {"phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y",
                             "phy_position_x", "phy_position_y"})
        w.F32(PhysicsVariable(i, name));
    w.F32(body->GetAngle() * kDegreesPerRadian);
    w.U32(body->IsBullet() ? 1 : 0);
    w.F32(PhysicsVariable(i, "phy_com_x"));
    w.F32(PhysicsVariable(i, "phy_com_y"));
    // The two flags compare the body type against 2 and 1; each is 1 only on a match.
    w.U32(body->GetType() == 2 ? 1 : 0);
    w.U32(body->GetType() == 1 ? 1 : 0);
    w.F32(body->GetInertia());  // about the body origin
    w.F32(body->GetMass());
    // This flag is inverted: it is 1 when the body is not awake.
    w.U32(body->IsAwake() ? 0 : 1);
}
}  // namespace

// The record has no field tags, so the order of the writes is the format. Inserting or moving a
// field shifts every field after it.
void Debug_WriteInstance(CInstance* i, SDebugWriter& w) {
    w.U32(uint32_t(i->id));
    w.U32(uint32_t(i->objectIndex));
    for (float f : {i->x, i->y, i->direction, i->friction, i->gravity, i->gravityDirection, i->hspeed, i->vspeed,
                    i->speed, i->xprevious, i->yprevious})
        w.F32(f);
    // The sprite is looked up only for a non-negative index. Without a sprite, the frame count and
    // the scaled size and origin are sent as zeros.
    CSprite* sprite = i->spriteIndex >= 0 ? Sprite_Get(i->spriteIndex) : nullptr;
    w.U32(uint32_t(i->spriteIndex));
    w.F32(i->imageAlpha);
    w.F32(i->imageAngle);
    w.U32(i->imageBlend);
    w.F32(i->imageIndex);
    w.U32(sprite ? uint32_t(sprite->m_numFrames) : 0);
    w.F32(i->imageSpeed);
    w.F32(i->imageXScale);
    w.F32(i->imageYScale);
    // Always 12 alarm words. Slots at or past INSTANCE_ALARM_COUNT are padded with 0xFFFFFFFF, so
    // the record length does not depend on that count.
    for (int a = 0; a < 12; ++a) w.U32(a < INSTANCE_ALARM_COUNT ? uint32_t(i->alarm[a]) : 0xFFFFFFFFu);
    const SPathAndTimeline* pt = i->pPathAndTimeline;
    // Without a path, index 0xFFFFFFFF and zeros keep the record the same length.
    const bool path = pt && pt->pathIndex >= 0;
    w.U32(path ? uint32_t(pt->pathIndex) : 0xFFFFFFFFu);
    w.F32(path ? pt->pathPosition : 0.0f);
    w.F32(path ? pt->pathPositionPrevious : 0.0f);
    w.U32(path ? uint32_t(pt->pathEndAction) : 0);
    w.F32(path ? pt->pathScale : 0.0f);
    w.F32(path ? pt->pathSpeed : 0.0f);
    w.F32(path ? pt->pathOrientation : 0.0f);
    w.F32(i->xstart);
    w.F32(i->ystart);
    w.U32((i->flags & INSTANCE_PERSISTENT) ? 1 : 0);
    w.F32(i->depth);
    w.U32((i->flags & INSTANCE_VISIBLE) ? 1 : 0);
    w.I32(i->maskIndex);
    w.U32((i->flags & INSTANCE_SOLID) ? 1 : 0);
    const SBoundingBox& box = i->GetBoundingBox();
    w.I32(box.top);
    w.I32(box.bottom);
    w.I32(box.left);
    w.I32(box.right);
    // Example: a 32x16 sprite with origin (16, 8), x scale 2 and y scale 0.5 sends 64, 8, 32, 4.
    if (sprite) {
        w.F32(float(sprite->m_width) * i->imageXScale);
        w.F32(float(sprite->m_height) * i->imageYScale);
        w.F32(float(sprite->m_xOrigin) * i->imageXScale);
        w.F32(float(sprite->m_yOrigin) * i->imageYScale);
    } else {
        for (int k = 0; k < 4; ++k) w.F32(0.0f);
    }
    WritePhysics(i, w);
    // Without a timeline, the index is 0xFFFFFFFF and the speed and position are -1. The running
    // and loop flags come from the instance flags either way.
    const bool timeline = pt && pt->timelineIndex >= 0;
    w.U32(timeline ? uint32_t(pt->timelineIndex) : 0xFFFFFFFFu);
    w.U32((i->flags & INSTANCE_TIMELINE_RUNNING) ? 1 : 0);
    w.F32(timeline ? pt->timelineSpeed : -1.0f);
    w.F32(timeline ? pt->timelinePosition : -1.0f);
    w.U32((i->flags & INSTANCE_TIMELINE_LOOP) ? 1 : 0);
    // The layer float is present only for major version above 1, so older archives get a record
    // one float shorter.
    if (g_GameHeader.majorVersion > 1) w.F32(float(i->layerId));
    Debug_WriteInstanceVariables(i, w);
}

namespace {
// One byte per variable index already sent. s_marksMade stays false until the first reset, and
// until then every index counts as a first send.
std::vector<uint8_t> s_sentMarks;
bool s_marksMade = false;

// Calls visit(slot, value) for every set slot of the object's slot map.
template <class Visit>
void ForSetSlots(const CScriptObject* object, Visit visit) {
    const CSlotMap* map = object ? object->slotMap : nullptr;
    if (!map) return;
    for (int32_t b = 0; b < map->capacity; ++b) {
        const SSlotBucket& bucket = map->buckets[b];
        // A bucket counts as set when its hash is nonzero and its cell holds anything but unset.
        if (bucket.hash != 0 && bucket.cell && bucket.cell->Kind() != VALUE_UNSET) visit(bucket.key, *bucket.cell);
    }
}
}  // namespace

int32_t Debug_IsFirstSend(int32_t index) {
    // Indices outside 0..99999 are never marked, so they always report a first send, as does every
    // index before the first reset.
    if (index < 0 || index >= 100000 || !s_marksMade) return 1;
    // The table grows on demand with 64 spare entries: index 10 on an empty table sizes it to 74.
    if (size_t(index) >= s_sentMarks.size()) s_sentMarks.resize(size_t(index) + 64, 0);
    if (s_sentMarks[size_t(index)]) return 0;
    // The index is marked on its first query, so a second call for it returns 0 until the next
    // reset.
    s_sentMarks[size_t(index)] = 1;
    return 1;
}

void Debug_ResetFirstSends() {
    // Dropping every mark makes each global name be sent again after a reset.
    s_sentMarks.clear();
    s_marksMade = true;
}

void Debug_WriteInstanceVariables(CInstance* instance, SDebugWriter& w) {
    // The count is known only after the walk, so a placeholder is written first and patched at the
    // end.
    const size_t countAt = w.Placeholder();
    uint32_t n = 0;
    ForSetSlots(instance, [&](int32_t slot, const SValue& value) {
        // Instance slots are offset to keep them apart from global slot numbers: slot 7 is sent as
        // 100007.
        w.I32(100000 + slot);
        Debug_WriteValue(value, w);
        ++n;
    });
    w.Patch(countAt, n);
}

void Debug_WriteGlobals(SDebugWriter& w, bool wanted) {
    const size_t countAt = w.Placeholder();
    // When wanted is false, only the placeholder is written and it is never patched.
    if (!wanted) return;
    uint32_t n = 0;
    ForSetSlots(g_pGlobal, [&](int32_t slot, const SValue& value) {
        w.I32(slot);
        // Names go only to archives of major version above 1, and only on a slot's first send
        // since the last reset; later sends put u32 0 where the name would be.
        if (g_GameHeader.majorVersion > 1) {
            if (Debug_IsFirstSend(slot)) {
                // The name lookup takes the slot offset by VARIABLE_SLOT_BASE, while the packet
                // carries the bare slot.
                const char* name = Code_Variable_NameOf(nullptr, VARIABLE_SCOPE_GLOBAL, VARIABLE_SLOT_BASE + slot);
                g_pDebugConsole->Output("Sending global name: varind:%d name:%s\n", slot, name);
                w.Text(name);
            } else {
                w.U32(0);
            }
        }
        Debug_WriteValue(value, w);
        ++n;
    });
    w.Patch(countAt, n);
}

// Returns a string literal, so callers get a non-null pointer that they must not free.
const char* Debug_CallStackText() { return ""; }

// The address is only compared against each entry of the GC object table and never dereferenced. A
// zero address returns null at once; otherwise the cost is linear in the table capacity.
CScriptObject* Debug_FindScriptObject(uint64_t address) {
    if (address == 0) return nullptr;
    for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
        CScriptObject* object = GC_ObjectTableEntry(i);
        if (object && uint64_t(reinterpret_cast<uintptr_t>(object)) == address) return object;
    }
    return nullptr;
}

void Debug_WriteObjectProperties(CScriptObject* object, SDebugWriter& w) {
    const size_t countAt = w.Placeholder();
    uint32_t n = 0;
    // Named properties in slot-map order, then the elements: the order a
    // for-in loop walks them. Internal properties stay hidden.
    if (const CSlotMap* map = object ? object->slotMap : nullptr) {
        for (int32_t b = 0; b < map->capacity; ++b) {
            const SSlotBucket& bucket = map->buckets[b];
            if (bucket.hash == 0 || !bucket.cell || bucket.cell->Kind() == VALUE_UNSET) continue;
            const char* name = JS_SlotName(bucket.key);
            // A property whose slot has no name is sent with an empty name rather than dropped.
            if (!name) name = "";
            // Names beginning with [[ are skipped and not counted. name[1] is read only after
            // name[0] is '[', so it is still inside the string.
            if (name[0] == '[' && name[1] == '[') continue;
            w.Text(name);
            Debug_WriteValue(*bucket.cell, w);
            ++n;
        }
    }
    // Elements come from a separate store. Each set element is sent with its index as a decimal
    // name, so element 3 appears as "3".
    const CScriptObject* store = object ? JS_ElementStore(object) : nullptr;
    if (store && store->slots) {
        // Reads no further than both the variable count and the slot capacity allow.
        const int32_t count = std::min(store->variableCount, store->slotCapacity);
        for (int32_t i = 0; i < count; ++i) {
            if (store->slots[i].Kind() == VALUE_UNSET) continue;
            char name[16];
            snprintf(name, sizeof name, "%d", i);
            w.Text(name);
            Debug_WriteValue(store->slots[i], w);
            ++n;
        }
    }
    w.Patch(countAt, n);
}

void Debug_WriteLocals(const CScriptObject* locals, SDebugWriter& w, bool wanted) {
    const size_t countAt = w.Placeholder();
    const CSlotMap* map = wanted && locals ? locals->slotMap : nullptr;
    if (!map) return;
    uint32_t n = 0;
    for (int32_t b = 0; b < map->capacity; ++b) {
        const SSlotBucket& bucket = map->buckets[b];
        // Unlike ForSetSlots, this keeps unset cells, so a local that is not yet assigned still
        // appears.
        if (bucket.hash == 0 || !bucket.cell) continue;
        w.I32(bucket.key);
        Debug_WriteValue(*bucket.cell, w);
        ++n;
    }
    w.Patch(countAt, n);
}

namespace {
constexpr int32_t kRecordsPerFrame = 100;

// A null self or other is sent as id 0.
uint32_t IdOf(const CInstance* instance) { return instance ? uint32_t(instance->id) : 0; }

void WriteArguments(SDebugWriter& w, const SValue* arguments, int32_t count) {
    // Null arguments or a negative count send an empty argument list.
    if (!arguments || count < 0) count = 0;
    w.U32(uint32_t(count));
    for (int32_t i = 0; i < count; ++i) Debug_WriteValue(arguments[i], w);
}
}  // namespace

void Debug_WriteCallStack(SDebugWriter& w, bool wanted) {
    if (!wanted) {
        w.U32(0xFFFFFFFFu);
        return;
    }
    WriteArguments(w, g_pCurrentArguments, g_CurrentArgumentCount);
    const size_t countAt = w.Placeholder();
    uint32_t n = 0;
    SVMCallView records[kRecordsPerFrame];
    // Walks from the current frame outward. The current frame adds no entry of its own, since its
    // code and offset are sent by Debug_WriteFrameState, but its call records are added.
    for (const SVMFrame* f = g_pCurrentVMFrame; f; f = f->outer) {
        if (f != g_pCurrentVMFrame) {
            // Entry layout: code address, instruction offset, self id, other id, arguments,
            // locals.
            w.U64(uint64_t(reinterpret_cast<uintptr_t>(f->code)));
            w.U32(uint32_t(f->instructionOffset));
            w.U32(IdOf(f->self));
            w.U32(IdOf(f->other));
            WriteArguments(w, f->arguments, f->argumentCount);
            Debug_WriteLocals(f->locals, w, true);
            ++n;
        }
        // Each frame's script-call records follow the frame, in the same entry layout with the
        // record's pc.
        const int32_t count = VM_CallRecords(f, records, kRecordsPerFrame);
        for (int32_t i = 0; i < count; ++i) {
            const SVMCallView& r = records[i];
            w.U64(uint64_t(reinterpret_cast<uintptr_t>(r.code)));
            w.U32(uint32_t(r.pc));
            w.U32(IdOf(r.self));
            w.U32(IdOf(r.other));
            WriteArguments(w, r.arguments, r.argumentCount);
            Debug_WriteLocals(r.locals, w, true);
            ++n;
        }
    }
    w.Patch(countAt, n);
}

void Debug_WriteFrameState(SDebugWriter& w, int32_t flags) {
    const SVMFrame* f = g_pCurrentVMFrame;
    if (!f) {
        // All ones in place of the code address means no bytecode runs; nothing else follows.
        w.U64(~0ull);
        return;
    }
    w.U64(uint64_t(reinterpret_cast<uintptr_t>(f->code)));
    w.U32(uint32_t(f->instructionOffset));
    if (g_ObjectModel) {
        // With the object model self and other are objects, sent as values.
        for (CInstance* instance : {f->self, f->other}) {
            // A temporary value wraps the instance pointer, so Debug_WriteValue sends it in the
            // object form, a kind word and then a u64.
            SValue object;
            object.pObj = instance;
            object.kind = VALUE_OBJECT;
            Debug_WriteValue(object, w);
            object.kind = VALUE_UNDEFINED;  // not owned: nothing to release
        }
    } else {
        w.U32(IdOf(f->self));
        w.U32(IdOf(f->other));
    }
    Debug_WriteLocals(f->locals, w, (flags & 16) != 0);
    // The global instance serves as self outside instance code; it has no record.
    if ((flags & 32) && f->self && f->self != g_pGlobal) {
        w.U32(1);
        Debug_WriteInstance(f->self, w);
    } else {
        w.U32(0);
    }
    // The call stack is written last, after self's record or its 0 word.
    Debug_WriteCallStack(w, (flags & 64) != 0);
}

namespace {
constexpr int32_t kArrayRowsSent = 10;

// Searches the values reachable from the game's roots for the array at the
// address; arrays already searched are skipped, so shared and nested arrays
// cost one visit each.
class CArrayFinder {
public:
    explicit CArrayFinder(uint64_t address) : m_address(address) {}

    // Roots are searched in order: globals, the current room's active instances, the current
    // arguments, then each frame's locals and arguments and those of its call records. Each stage
    // stops once the array is found.
    SRefArray* Find() {
        Object(g_pGlobal);
        if (Room_Current)
            for (CInstance* i = Room_Current->active.first; i && !m_found; i = i->pNext) Object(i);
        Values(g_pCurrentArguments, g_CurrentArgumentCount);
        SVMCallView records[100];
        for (const SVMFrame* f = g_pCurrentVMFrame; f && !m_found; f = f->outer) {
            Object(f->locals);
            Values(f->arguments, f->argumentCount);
            const int32_t n = VM_CallRecords(f, records, 100);
            for (int32_t r = 0; r < n; ++r) {
                Object(records[r].locals);
                Values(records[r].arguments, records[r].argumentCount);
            }
        }
        return m_found;
    }

private:
    void Object(const CScriptObject* object) {
        const CSlotMap* map = object ? object->slotMap : nullptr;
        if (!map) return;
        for (int32_t b = 0; b < map->capacity && !m_found; ++b)
            if (map->buckets[b].hash != 0 && map->buckets[b].cell) Value(*map->buckets[b].cell);
    }
    void Values(const SValue* values, int32_t count) {
        for (int32_t i = 0; values && i < count && !m_found; ++i) Value(values[i]);
    }
    void Value(const SValue& value) {
        // Only arrays are followed. The address match is checked before the seen list, so the
        // target is found even when it is reached again.
        if (value.Kind() != VALUE_ARRAY || !value.pArray) return;
        SRefArray* array = value.pArray;
        if (uint64_t(reinterpret_cast<uintptr_t>(array)) == m_address) {
            m_found = array;
            return;
        }
        // An array already in m_seen is not searched again, which also ends cycles between arrays.
        // The search of m_seen is linear.
        if (std::find(m_seen.begin(), m_seen.end(), array) != m_seen.end()) return;
        m_seen.push_back(array);
        // Searching each row's items reaches arrays nested inside arrays.
        for (int32_t r = 0; r < array->rowCount && !m_found; ++r) Values(array->rows[r].items, array->rows[r].length);
    }

    uint64_t m_address;
    SRefArray* m_found = nullptr;
    std::vector<const SRefArray*> m_seen;
};
}  // namespace

void Debug_WriteArray(SDebugWriter& w, uint64_t address, int32_t first) {
    // An address that is not found gives 0 rows, so nothing is sent and the array is never read.
    SRefArray* array = CArrayFinder(address).Find();
    const int32_t rows = array ? array->rowCount : 0;
    // A negative first is raised to 0. Example: with 25 rows, first 20 sends 5, first 0 sends 10,
    // and first 30 sends none but still reports 25 rows.
    first = std::max(first, 0);
    const int32_t sent = std::clamp(rows - first, 0, kArrayRowsSent);
    w.U64(address);
    w.U32(uint32_t(rows));
    w.U32(uint32_t(first));
    w.U32(uint32_t(sent));
    for (int32_t r = first; r < first + sent; ++r) {
        const SArrayRow& row = array->rows[r];
        // A row with null items is sent with length 0.
        const int32_t length = row.items ? row.length : 0;
        w.U32(uint32_t(length));
        for (int32_t c = 0; c < length; ++c) Debug_WriteValue(row.items[c], w);
    }
}
