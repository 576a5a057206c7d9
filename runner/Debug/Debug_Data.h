// What the debugger reads and edits of the runner's data: values in their
// wire form, the container views (a bounded page of entries per request) and
// the container edits. Ids and positions come from the debugger and are
// checked against what exists; nothing is created for a bad one.
#pragma once
#include <cstdint>
#include <vector>

struct SValue;
struct SDebugWriter;
class CInstance;
class CScriptObject;

// Container kinds of the view and edit requests.
enum EDebugDsKind : uint32_t { eDbgDs_List, eDbgDs_Map, eDbgDs_Stack, eDbgDs_Queue, eDbgDs_Priority, eDbgDs_Grid };

// Entries a view sends at most, and the cells a whole-grid view may hold.
constexpr int32_t DEBUG_VIEW_MAX = 50;
constexpr int32_t DEBUG_GRID_WHOLE_MAX = 400;

// The kind word, then by kind: f64 for reals and bools, a text for strings,
// u64 for arrays, pointers, objects and int64, i32 for int32, nothing else.
void Debug_WriteValue(const SValue& value, SDebugWriter& packet);

// The instance record: identity, motion, image, alarms, path, flags, the
// bounding box (recomputed first when stale), the sprite's scaled size and
// origin, the physics fields (zeros without a body), the timeline, the layer
// (major version above 1) and the instance variables block.
void Debug_WriteInstance(CInstance* instance, SDebugWriter& packet);

// Instance variables: u32 count, then per set slot s32 (100000 + slot) and the value.
void Debug_WriteInstanceVariables(CInstance* instance, SDebugWriter& packet);
// Locals of one locals object (only the count 0 when wanted is false or
// without one): u32 count, then per occupied slot, unset ones included, s32
// slot and the value.
void Debug_WriteLocals(const CScriptObject* locals, SDebugWriter& packet, bool wanted);
// The call stack of the running bytecode (only u32 0xFFFFFFFF when wanted is
// false): the running level's arguments, then a counted list of entries over
// the frame chain and each frame's script-call records (at most 100 a frame).
void Debug_WriteCallStack(SDebugWriter& packet, bool wanted);
// The interpreter part of the paused state: the current frame's code and pc,
// self and other ids, its locals (flag bit 4), self's record (flag bit 5) and
// the call stack (flag bit 6); u64 all ones when no bytecode runs.
void Debug_WriteFrameState(SDebugWriter& packet, int32_t flags);
// Sub-command 12 for one array: the address, then u32 rows, u32 first row, u32
// k rows sent (at most 10), then per row u32 length and its values. Only an
// array that a live value holds (globals, instances of the room, the running
// bytecode's arguments and locals, and arrays inside those) is read; any
// other address is answered as an array without rows.
void Debug_WriteArray(SDebugWriter& packet, uint64_t address, int32_t first);
// Globals (only the count 0 when wanted is false): u32 count, then per set
// slot s32 slot, its name the first time it is sent (archives of major
// version above 1; u32 0 later), and the value.
void Debug_WriteGlobals(SDebugWriter& packet, bool wanted);
// 1 the first time a variable index below 100000 is asked for after the
// marks were reset (and always before any reset or for larger indices), else 0.
int32_t Debug_IsFirstSend(int32_t index);
void Debug_ResetFirstSends();

// One view by kind (start < 0: from the beginning). A bad kind or id writes
// u32 0xFFFFFFFF.
void Debug_ViewDs(SDebugWriter& packet, uint32_t kind, int32_t id, int32_t start);
void Debug_ViewDsList(SDebugWriter& packet, int32_t id, int32_t start);
void Debug_ViewDsMap(SDebugWriter& packet, int32_t id, int32_t start);
void Debug_ViewDsStack(SDebugWriter& packet, int32_t id, int32_t start);
void Debug_ViewDsQueue(SDebugWriter& packet, int32_t id, int32_t start);
void Debug_ViewDsPriority(SDebugWriter& packet, int32_t id, int32_t start);
void Debug_ViewDsGrid(SDebugWriter& packet, int32_t id, int32_t start);

// Edits: 1 done, 0 for a bad id, container or position. The new value is
// copied in (the old one released).
int32_t Debug_SetDs(uint32_t kind, int32_t id, int32_t position, int32_t second, const SValue& value);
int32_t Debug_SetDsList(int32_t id, int32_t position, const SValue& value);
int32_t Debug_SetDsMap(int32_t id, int32_t position, const SValue& value);
int32_t Debug_SetDsStack(int32_t id, int32_t position, const SValue& value);
int32_t Debug_SetDsQueue(int32_t id, int32_t position, const SValue& value);
int32_t Debug_SetDsPriority(int32_t id, int32_t position, const SValue& value);
int32_t Debug_SetDsGrid(int32_t id, int32_t x, int32_t y, const SValue& value);

// The script object at the address when the object table holds one, else
// null: the debugger's addresses are never dereferenced unchecked.
CScriptObject* Debug_FindScriptObject(uint64_t address);
// An object's own properties in enumeration order (named ones in slot-map
// order, then the elements): u32 count, then per property its name and value.
void Debug_WriteObjectProperties(CScriptObject* object, SDebugWriter& packet);

// The call-stack text of error objects: always empty here.
const char* Debug_CallStackText();
