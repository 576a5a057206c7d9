// The debugger link: its server and announcement, the command dispatcher and
// the reads it answers, breakpoints, pause and step, the message queue and
// the frame times.
#include "Debug/Debug_Link.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_VM.h"
#include "Debug/Debug_Data.h"
#include "Debug/Debug_Output.h"
#include "Debug/Debug_Packet.h"
#include "Debug/Debug_Watch.h"
#include "Debug/Profiler.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_Load.h"
#include "Networking/Network_Functions.h"
#include "Networking/klServer.h"
#include "Networking/klSocket.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Class.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"
#include "Support/Support_DsGrid.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsPriority.h"
#include "Support/Support_DsQueue.h"
#include "Support/Support_DsStack.h"

namespace {

// One breakpoint slot: the 4 bytes of code it replaced, the address of the patched word (-1 while
// the slot is free) and the condition bytes the debugger sent with it (empty for none). The
// original word is copied before any marker is written to it, because removal writes it back.
struct SBreakpoint {
    uint32_t original = 0;
    int64_t address = -1;  // -1: free
    std::vector<uint8_t> condition;
};

// A queued message for the debugger: its kind, cut to 16 bits when queued, and its formatted text.
// Frame updates of major versions above 1 send the queue and then empty it.
struct SMessage {
    uint16_t kind;
    std::string text;
};

// A block of bytecode registered with Debug_AddCodeRange; CodeWord accepts any aligned word inside
// it, without an instruction-map check.
struct SCodeRange {
    uint8_t* bytes;
    uint32_t size;
};

// The UDP announcement: its network socket slot (-1 when none), the address and port it pings,
// whether pinging is on, and the Timing_Time of the last ping.
struct SAnnouncement {
    int32_t socket = -1;
    std::string address;
    int32_t port = 0;
    bool active = false;
    int64_t last = 0;
};

// Null while no debug server runs; the tick, the wait loop and the restart helpers return early on
// null.
klServer* s_server = nullptr;
// Kept by Debug_SetConnected, which the connect and disconnect hooks call.
bool s_connected = false;
// Set by command 20; the tick stops the server only once the debugger has also disconnected.
bool s_quitRequested = false;
// Set by the restart command so that Debug_ReinsertBreakpoints puts the markers back after the
// restart.
bool s_rearm = false;
SBreakpoint s_breakpoints[DEBUG_BREAKPOINT_SLOTS];
// True while break markers sit in the code. Insert and remove each act only when this flag says
// the opposite, so neither one runs twice in a row and an original word is never overwritten with
// a marker.
bool s_breakpointsIn = false;
std::vector<SCodeRange> s_codeRanges;
std::vector<SMessage> s_messages;
bool s_messageOverflow = false;
// Per-frame times for major versions above 1, capped at DEBUG_FRAME_TIMES and emptied by each
// frame update.
std::vector<float> s_frameTimes;
// Sum and count of frame times for major version 1 or below; a frame update sends their integer
// average and zeroes both.
int64_t s_frameTimeTotal = 0;
int32_t s_frameTimeCount = 0;
// -1 until the first tick, so the first frame time measured is 0.
int64_t s_lastTick = -1;
SAnnouncement s_announce;
// Every reply is built here. Its capacity is left out of MemoryInUse, and WriteBuffers never
// copies a buffer whose data is this storage.
std::vector<uint8_t> s_reply;  // the debugger socket's reply buffer

// The wire format switches on the game's major version: above 1 it carries frame-time lists,
// queued messages and breakpoint conditions.
bool VersionAbove1() { return g_GameHeader.majorVersion > 1; }

// The step the interpreter runs (g_VMStep) is the link's step state.
void ClearStep() { g_VMStep = SVMStep{}; }

// Bytes the allocator holds for the game: its total less the link's own buffers.
uint32_t MemoryInUse() {
    // The reply buffer's capacity, kDebugOutputMax + 2 bytes of output and the server's receive
    // buffer are taken off the total. The result is clamped at 0, so a total smaller than these
    // buffers reports 0 rather than wrapping in the u32.
    int64_t bytes = MemoryManager::TotalBytes() - int64_t(s_reply.capacity()) - int64_t(kDebugOutputMax + 2);
    if (s_server) bytes -= int64_t(s_server->receive.size());
    return uint32_t(std::max<int64_t>(bytes, 0));
}

// The breakpoint word at an address, or null when the address is no
// instruction word of loaded code: the debugger's addresses are never trusted.
// Interpreted units are checked against their decoded instruction map, so a
// breakpoint never lands inside an operand.
uint8_t* CodeWord(uint64_t address) {
    // Instructions are 4-byte words, so an unaligned address such as 0x1002 is never one.
    if (address % 4 != 0) return nullptr;
    for (const SCodeRange& r : s_codeRanges) {
        const uint64_t begin = uint64_t(reinterpret_cast<uintptr_t>(r.bytes));
        // address - begin + 4 <= size keeps the whole word inside the range: with begin 0x1000 and
        // size 8, 0x1004 passes and 0x1008 fails.
        if (address >= begin && address - begin + 4 <= r.size && (address - begin) % 4 == 0)
            return r.bytes + (address - begin);
    }
    for (CCode* unit = g_pFirstCode; unit; unit = unit->m_pNext) {
        VMBuffer* buffer = unit->m_pBuffer;
        if (!buffer || !buffer->m_code || buffer->m_size <= 0) continue;
        const uint64_t begin = uint64_t(reinterpret_cast<uintptr_t>(buffer->m_code));
        if (address < begin || address - begin + 4 > uint64_t(buffer->m_size)) continue;
        // Decode builds the instruction map when needed. A negative map entry marks a word that
        // does not start an instruction, such as an operand. The first unit holding the address
        // decides, and later units are not tried.
        if (!buffer->Decode() || buffer->m_map[(address - begin) / 4] < 0) return nullptr;
        return buffer->m_code + (address - begin);
    }
    return nullptr;
}

uint64_t AddressOf(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

// The code section: every unit of the live list with its bytecode, or 0 bytes
// for a unit that starts inside another unit's code (or has none).
void WriteCodeSection(SDebugWriter& w) {
    // The unit count is only known after the walk, so a slot is reserved here and patched at the
    // end.
    const size_t countAt = w.Placeholder();
    uint32_t n = 0;
    // n grows in the loop header, so units written with size 0 through continue are counted too.
    for (CCode* unit = g_pFirstCode; unit; unit = unit->m_pNext, ++n) {
        w.U32(uint32_t(unit->m_index));
        w.Text(unit->m_pName);
        const VMBuffer* buffer = unit->m_pBuffer;
        // A unit with a nonzero code offset begins inside another unit's buffer; sending size 0
        // keeps those bytes from being sent twice.
        if (unit->m_codeOffset != 0 || !buffer || !buffer->m_code || buffer->m_size <= 0) {
            w.U32(0);
            continue;
        }
        const uint32_t size = uint32_t(buffer->m_size);
        w.U32(size);
        w.Raw(buffer->m_code, size);
        // Pads the bytecode to a multiple of 4: a size of 10 adds 2 zero bytes.
        for (uint32_t pad = size; pad % 4 != 0; ++pad) w.U8(0);
    }
    w.Patch(countAt, n);
    g_pDebugConsole->Output("%d code buffers added (%d)\n", int(n), int(w.Size()));
}

// The names section: the built-in functions in table order, the built-in
// variables (archives of major version 1 or below), the named instance and
// global variable slots, the local names of each code unit, and (major
// version 1 or below) the string table.
void WriteNamesSection(SDebugWriter& w) {
    // A negative function count is sent as 0, and the loop then writes no names.
    w.U32(uint32_t(std::max(g_FunctionCount, 0)));
    for (int32_t i = 0; i < g_FunctionCount; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int argumentCount = 0;
        // Only the name is used; the routine and the argument count are fetched because
        // Function_GetInfo returns all three.
        Function_GetInfo(i, &name, &routine, &argumentCount);
        w.Text(name);
    }
    if (!VersionAbove1()) {
        const size_t countAt = w.Placeholder();
        uint32_t n = 0;
        for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) {
            const SBuiltinVariable* entry = Variable_BuiltIn_Entry(i);
            if (!entry || !entry->name || !*entry->name) continue;
            w.Text(entry->name);
            ++n;
        }
        w.Patch(countAt, n);
    }
    // The name given for an unknown slot, fetched once; any slot that answers with it is skipped.
    static const char* const kUnknown = Code_Variable_NameOf(nullptr, VARIABLE_SCOPE_INSTANCE, -1);
    for (const int32_t scope : {VARIABLE_SCOPE_INSTANCE, VARIABLE_SCOPE_GLOBAL}) {
        const size_t countAt = w.Placeholder();
        const int32_t slots =
            scope == VARIABLE_SCOPE_INSTANCE ? Code_Variable_InstanceCount() : Code_Variable_GlobalCount();
        uint32_t n = 0;
        for (int32_t slot = 0; slot < slots; ++slot) {
            // Slots are asked for with VARIABLE_SLOT_BASE added to their index.
            const char* name = Code_Variable_NameOf(nullptr, scope, VARIABLE_SLOT_BASE + slot);
            if (!name || !*name || strcmp(name, kUnknown) == 0) continue;
            if (scope == VARIABLE_SCOPE_INSTANCE) {
                // Instance slots are sent as their bare index and globals with VARIABLE_SLOT_BASE
                // added, so the two scopes are numbered differently on the wire.
                w.I32(slot);
                // Debug_WriteGameStructure clears these marks first, so every named instance slot
                // sent here starts out marked as sent.
                Debug_IsFirstSend(slot);  // marks it sent
            } else {
                w.I32(slot + VARIABLE_SLOT_BASE);
            }
            w.Text(name);
            ++n;
        }
        w.Patch(countAt, n);
    }
    const size_t unitsAt = w.Placeholder();
    uint32_t units = 0;
    // Lists without names are skipped, and units counts only the lists that were written.
    for (int32_t list = 0; list < Code_Variable_LocalListCount(); ++list) {
        int32_t names = 0;
        const char* unit = Code_Variable_LocalList(list, &names);
        if (names <= 0) continue;
        w.Text(unit);
        w.U32(uint32_t(names));
        for (int32_t i = 0; i < names; ++i) {
            // Local names are numbered from 200000 up: the fourth name of a list is sent as
            // 200003.
            w.I32(i + 200000);
            w.Text(Code_Variable_LocalName(list, i));
        }
        ++units;
    }
    w.Patch(unitsAt, units);
    if (!VersionAbove1()) {
        // The string table: the address of its offsets table, the count, then each string.
        const uint32_t strings = Code_StringCount();
        w.U64(AddressOf(Code_StringOffsets()));
        w.U32(strings);
        for (uint32_t i = 0; i < strings; ++i) w.Text(Code_StringAt(i));
    }
}

// The address of a unit's bytecode, 0 for a unit without (compiled games).
uint64_t CodeAddress(const CCode* unit) {
    // Interpreted units hold their bytecode in m_pBuffer; without one, 0 is sent as the address.
    return unit && unit->m_pBuffer && unit->m_pBuffer->m_code ? AddressOf(unit->m_pBuffer->m_code) : 0;
}

// The object section: every object in the object table's order, then per
// event type 0 to 14 the events of its event map (own and inherited).
void WriteObjectSection(SDebugWriter& w) {
    const size_t countAt = w.Placeholder();
    uint32_t n = 0;
    // Null entries are skipped and not counted, so n can be smaller than the table's size.
    Object_Map.ForEach([&](int32_t index, const CObject* object) {
        if (!object) return;
        w.U32(uint32_t(index));
        w.U32(object->flags);
        w.U32(uint32_t(object->spriteIndex));
        w.U32(uint32_t(object->maskIndex));
        w.U32(uint32_t(object->depth));
        w.U32(uint32_t(object->parentIndex));
        w.Text(object->name);
        // Each object gets EVENT_TYPE_COUNT lists, each with its own count slot patched once its
        // slots are scanned.
        for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) {
            const size_t eventsAt = w.Placeholder();
            uint32_t events = 0;
            for (int32_t i = 0; i < object->events.Capacity(); ++i) {
                const CEventMap::Slot& slot = object->events.SlotAt(i);
                // A slot with hash 0 is empty. The key holds the event type in its high 32 bits
                // and the subtype in its low 32 bits: key 0x0000000300000002 is type 3, subtype 2.
                if (slot.hash == 0 || !slot.value || int32_t(slot.key >> 32) != type) continue;
                const CCode* unit = slot.value->pCode;
                w.U32(uint32_t(slot.key & 0xFFFFFFFFu));
                // With no unit, index 0xFFFFFFFF, address 0 and a null name are sent.
                w.U32(unit ? uint32_t(unit->m_index) : 0xFFFFFFFFu);
                w.U64(CodeAddress(unit));
                w.Text(unit ? unit->m_pName : nullptr);
                ++events;
            }
            w.Patch(eventsAt, events);
        }
        ++n;
    });
    w.Patch(countAt, n);
}

// The room-code section: each room's creation code, then its placed
// instances that have creation code.
void WriteRoomCodeSection(SDebugWriter& w) {
    // A negative room count is sent as 0.
    const int32_t rooms = std::max(Room_Number(), 0);
    w.U32(uint32_t(rooms));
    for (int32_t r = 0; r < rooms; ++r) {
        const CRoom* room = Room_Get(r);
        w.Text(room ? room->m_pName : nullptr);
        // Without creation code only u32 0xFFFFFFFF is written, with no address after it, so a
        // reader must test the index before reading an address.
        const CCode* creation = room ? room->m_pCreationCode : nullptr;
        if (creation) {
            w.U32(uint32_t(creation->m_index));
            w.U64(CodeAddress(creation));
        } else {
            w.U32(0xFFFFFFFFu);
        }
        const size_t countAt = w.Placeholder();
        uint32_t n = 0;
        // A missing room has no records, but its count slot is still patched, to 0.
        for (int32_t i = 0; room && i < room->InstanceRecordCount(); ++i) {
            const SRoomInstanceRecord* record = room->InstanceRecord(i);
            // Records whose creation code resolves to no unit are skipped and not counted.
            const CCode* unit = record ? Code_Get(record->creationCode) : nullptr;
            if (!unit) continue;
            w.U32(uint32_t(unit->m_index));
            w.U64(CodeAddress(unit));
            w.Text(unit->m_pName);
            w.U32(uint32_t(record->id));
            ++n;
        }
        w.Patch(countAt, n);
    }
}

// The timeline section: each timeline's name and moments with their code
// (index -1 and address 0 for a moment that runs a script or nothing).
void WriteTimelineSection(SDebugWriter& w) {
    // A negative timeline count is sent as 0.
    const int32_t timelines = std::max(TimeLine_Number(), 0);
    w.U32(uint32_t(timelines));
    for (int32_t t = 0; t < timelines; ++t) {
        const CTimeLine* timeline = TimeLine_Get(t);
        // A missing timeline is sent with a null name and 0 moments.
        w.Text(timeline ? TimeLine_GetName(t) : nullptr);
        const int32_t moments = timeline ? timeline->GetCount() : 0;
        w.U32(uint32_t(moments));
        for (int32_t m = 0; m < moments; ++m) {
            const CCode* unit = timeline->GetCode(m);
            w.U32(uint32_t(timeline->GetTime(m)));
            w.U32(unit ? uint32_t(unit->m_index) : 0xFFFFFFFFu);
            w.U64(CodeAddress(unit));
        }
    }
}

// The script section: code index (-1 without code), the unit's code address
// and entry address, the name.
void WriteScriptSection(SDebugWriter& w) {
    const size_t countAt = w.Placeholder();
    uint32_t n = 0;
    // Missing scripts are skipped and not counted, so the patched count may be below
    // Script_Number().
    for (int32_t i = 0; i < Script_Number(); ++i) {
        const CScript* script = Script_Data(i);
        if (!script) continue;
        const CCode* unit = script->m_pCode;
        const VMBuffer* buffer = unit ? unit->m_pBuffer : nullptr;
        // Without bytecode only 0xFFFFFFFF is written, with no addresses after it.
        if (buffer && buffer->m_code) {
            w.U32(uint32_t(unit->m_index));
            w.U64(AddressOf(buffer->m_code));
            // The entry lies m_codeOffset bytes into the buffer, since a unit can start inside a
            // buffer it shares.
            w.U64(AddressOf(buffer->m_code + unit->m_codeOffset));
        } else {
            w.U32(0xFFFFFFFFu);
        }
        w.Text(script->m_pName);
        ++n;
    }
    w.Patch(countAt, n);
}

// Patches the length at byte 4 with the full reply size, header included, and then sends. The
// header BeginReply writes is the magic, the length and the command.
void Send(klSocket* socket, std::vector<uint8_t>& reply) {
    const uint32_t length = uint32_t(reply.size());
    memcpy(reply.data() + 4, &length, 4);
    socket->Send(reply.data(), int(reply.size()));
}

// Rewinds the reply buffer and writes the header with length 0.
SDebugWriter BeginReply(std::vector<uint8_t>& reply, uint32_t command) {
    reply.clear();
    SDebugWriter w{reply};
    w.U32(DEBUG_MAGIC);
    w.U32(0);
    w.U32(command);
    return w;
}

// Reads an echo value and a flags word. On a short request the reply holds only its header. Flag
// bit 0 turns the profiler on or off. When bit 1 is clear, Run_FrameWaiting is set, and when it is
// set, the flag is cleared.
void WriteFrameUpdate(SDebugWriter& w, SDebugReader& r) {
    const uint32_t echo = r.U32();
    const int32_t flags = r.I32();
    if (!r.ok) return;
    w.U32(Run_DebugPaused ? 1 : 0);
    w.U32(echo);
    if (VersionAbove1()) {
        // The list is emptied after it is sent, so each update carries only the frames since the
        // last update.
        w.U32(uint32_t(s_frameTimes.size()));
        for (float t : s_frameTimes) w.F32(t);
        w.I32(Run_Fps);
        s_frameTimes.clear();
    } else {
        // The integer average of the frame times: a total of 50 over 3 frames sends 16; with no
        // frames, 0 is sent.
        w.I32(s_frameTimeCount > 0 ? int32_t(s_frameTimeTotal / s_frameTimeCount) : 0);
        s_frameTimeTotal = 0;
        s_frameTimeCount = 0;
    }
    w.U32(MemoryInUse());
    // A fixed u64 0 follows the memory figure here and in the paused game state.
    w.U64(0);
    if (VersionAbove1()) {
        w.U16(uint16_t(s_messages.size()));
        for (const SMessage& m : s_messages) {
            w.U16(m.kind);
            w.Text(m.text.c_str());
        }
        s_messages.clear();
        s_messageOverflow = false;
    }
    // The output text is sent once and then cleared, so the next update carries only new output.
    w.Text(Debug_GetOutput());
    Debug_ClearOutput();
    g_Profiler.SetActive((flags & 1) != 0);
    Run_FrameWaiting = (flags & 2) == 0;
    // The profiler's data comes last, after the text.
    g_Profiler.WriteDebug(w.out);
}

void WriteInstances(SDebugWriter& w, SDebugReader& r) {
    // The debugger's count is capped by r.Room(4), so a large declared count does not drive the
    // loop beyond what the request can hold.
    const uint32_t n = std::min<uint64_t>(r.U32(), r.Room(4));
    if (!r.ok) return;
    w.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t id = r.U32();
        w.U32(id);
        CInstance* instance = Instance_IdMap.Find(int32_t(id));
        // An unknown id is answered with flag 0 and no data; a live one with 1 and its fields.
        if (!instance) {
            w.U32(0);
            continue;
        }
        w.U32(1);
        Debug_WriteInstance(instance, w);
    }
}

void WriteScriptObjects(SDebugWriter& w, SDebugReader& r) {
    const uint32_t n = std::min<uint64_t>(r.U32(), r.Room(8));
    if (!r.ok) return;
    w.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t address = r.U64();
        w.U64(address);
        // Only an object of the object table is read; any other address is not found.
        CScriptObject* object = Debug_FindScriptObject(address);
        if (!object) {
            w.U32(0);
            continue;
        }
        w.U32(1);
        Debug_WriteObjectProperties(object, w);
    }
}

void WriteWatches(SDebugWriter& w, SDebugReader& r) {
    // Reading can stop at a malformed watch, so the count is patched with the watches actually
    // answered rather than the requested n.
    const uint32_t n = std::min<uint64_t>(r.U32(), r.Room(8));
    if (!r.ok) return;
    const size_t countAt = w.Placeholder();
    uint32_t answered = 0;
    SDebugWatch watch;
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        if (!Debug_ReadWatch(r, true, &watch)) break;
        w.U32(watch.id);
        SValue value;
        if (Debug_EvaluateWatch(watch, &value)) {
            Debug_WriteValue(value, w);
        } else {
            SValue unable;
            // A watch that fails to evaluate still gets an answer, the string "Unable to
            // evaluate", so the ids stay matched to values.
            unable.InitString("Unable to evaluate");
            Debug_WriteValue(unable, w);
        }
        ++answered;
    }
    w.Patch(countAt, answered);
}

// Sends the pool counts in this order: lists, stacks, maps, queues, priorities, grids, which is
// not the order they are fetched in.
void WriteDsCounts(SDebugWriter& w) {
    int32_t stacks = 0, queues = 0, grids = 0, priorities = 0;
    DsStack_GetPool(&stacks);
    DsQueue_GetPool(&queues);
    DsGrid_GetPool(&grids);
    DsPriority_GetPool(&priorities);
    w.U32(uint32_t(DsList_PoolCount()));
    w.U32(uint32_t(stacks));
    w.U32(uint32_t(DsMap_PoolCount()));
    w.U32(uint32_t(queues));
    w.U32(uint32_t(priorities));
    w.U32(uint32_t(grids));
}

void WriteInstanceList(SDebugWriter& w, int32_t flags) {
    // The count slot is reserved before the test, so the reply always has it. It stays as
    // Placeholder wrote it when flag bit 0 is clear or there is no current room.
    const size_t countAt = w.Placeholder();
    if (!(flags & 1) || !Room_Current) return;
    uint32_t n = 0;
    // Walks the current room's active list in order; n grows in the loop header.
    for (CInstance* i = Room_Current->active.first; i; i = i->pNext, ++n) {
        w.U32(uint32_t(i->id));
        w.U32(uint32_t(i->objectIndex));
    }
    w.Patch(countAt, n);
}

// u32 38, the 35 render states 1 to 35, the draw colour, the draw alpha (0 to
// 255) and the 3-D mode flag; u32 0 when not wanted.
void WriteRenderStates(SDebugWriter& w, bool wanted) {
    // With nothing wanted, a single u32 0 stands for the block.
    if (!wanted) return w.U32(0);
    w.U32(GPU_RENDER_STATES - 1 + 3);
    for (int state = 1; state < GPU_RENDER_STATES; ++state) w.I32(g_GPUState.GetRenderState(state));
    // The draw colour keeps its low 24 bits, and the alpha is its top byte.
    w.U32(GR_DrawColour & 0xFFFFFFu);
    w.U32(GR_DrawColour >> 24);
    w.U32(D3D_Mode ? 1 : 0);
}

// Flag bits: 1 sends the instance list, 2 the render states, 4 the texture info, and 8 goes to
// Debug_WriteGlobals. A paused game sends the full state. A running one sends only globals, pool
// counts and instances.
void WriteGameState(SDebugWriter& w, SDebugReader& r) {
    const int32_t flags = r.I32();
    if (!r.ok) return;
    w.U32(Run_DebugPaused ? 1 : 0);
    if (Run_DebugPaused) {
        w.U32(MemoryInUse());
        w.U64(0);
        Debug_WriteFrameState(w, flags);
        Debug_WriteGlobals(w, (flags & 8) != 0);
        w.Text(Debug_GetOutput());
        Debug_ClearOutput();
        WriteDsCounts(w);
        WriteInstanceList(w, flags);
        WriteRenderStates(w, (flags & 2) != 0);
        Debug_WriteTextureInfo(w, (flags & 4) != 0);
        w.Text(g_pDebuggerErrorText ? g_pDebuggerErrorText : "");
        // The error text is sent once and then cleared.
        g_pDebuggerErrorText = nullptr;
    } else {
        Debug_WriteGlobals(w, (flags & 8) != 0);
        WriteDsCounts(w);
        WriteInstanceList(w, flags);
    }
}

void WriteArrays(SDebugWriter& w, SDebugReader& r) {
    // Each entry is a u64 address and an i32 start, so the count is capped with Room(12).
    const uint32_t n = std::min<uint64_t>(r.U32(), r.Room(12));
    if (!r.ok) return;
    w.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t address = r.U64();
        const int32_t first = r.I32();
        Debug_WriteArray(w, address, first);
    }
}

void WriteDataStructures(SDebugWriter& w, SDebugReader& r) {
    const uint32_t n = std::min<uint64_t>(r.U32(), r.Room(12));
    if (!r.ok) return;
    w.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t kind = r.U32(), id = r.U32();
        const int32_t first = r.I32();
        w.U32(kind);
        w.U32(id);
        // A negative start is echoed as 0, but Debug_ViewDs still gets the value as read.
        w.U32(uint32_t(std::max(first, 0)));
        Debug_ViewDs(w, kind, int32_t(id), first);
    }
}

void WriteBuffers(SDebugWriter& w, SDebugReader& r, const std::vector<uint8_t>& reply) {
    const int32_t count = r.I32();
    // A negative count becomes 0; any other count is capped by what the request can hold.
    const uint32_t n = count < 0 ? 0 : uint32_t(std::min<uint64_t>(uint32_t(count), r.Room(8)));
    if (!r.ok) return;
    w.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t id = r.I32();
        const uint32_t page = r.U32();
        w.U32(uint32_t(id));
        IBuffer* buffer = Buffer_Get(id);
        // A buffer whose data is the reply's own storage is answered as missing, since copying it
        // would read memory that is being written.
        if (!buffer || buffer->Data() == reply.data()) {
            w.U32(0xFFFFFFFFu);
            continue;
        }
        const int32_t size = buffer->Size();
        // The buffer is read in pages of 1024 bytes, and a page past the end is clamped to the
        // last one. For size 2500, lastPage is 2048, so page 5 sends offset 2048 and 452 bytes.
        // Size 0 sends offset 0 and 0 bytes.
        const int64_t lastPage = size > 0 ? int64_t((size - 1) / 1024) * 1024 : 0;
        const uint32_t offset = uint32_t(std::min<int64_t>(int64_t(page) * 1024, lastPage));
        const uint32_t bytes = uint32_t(std::clamp<int64_t>(int64_t(size) - offset, 0, 1024));
        w.U32(uint32_t(size));
        w.U32(uint32_t(buffer->Type()));
        w.U32(uint32_t(buffer->Alignment()));
        w.U32(uint32_t(buffer->GetPosition()));
        w.U32(offset);
        w.U32(bytes);
        if (bytes) w.Raw(buffer->Data() + offset, bytes);
    }
}

void WriteSetValue(SDebugWriter& w, SDebugReader& r) {
    // All five fields are read before r.ok is tested. Form 1 carries a text value, and any other
    // form a double.
    const uint32_t kind = r.U32(), id = r.U32(), position = r.U32(), second = r.U32(), form = r.U32();
    SValue value;
    if (form == 1) {
        std::vector<char> text;
        // If the text cannot be read, the value keeps its default; r.ok then stops the write
        // below.
        if (r.Text(text)) value.InitString(text.data());
    } else {
        value = SValue::Real(r.F64());
    }
    if (!r.ok) return;
    w.U32(uint32_t(Debug_SetDs(kind, int32_t(id), int32_t(position), int32_t(second), value)));
}

// One image: i32 texture id, i32 surface id (-1 for a texture), width,
// height, the byte count and the RGBA pixels; i32 -1 when it cannot be read.
void WriteImage(SDebugWriter& w, int32_t textureId, int32_t surfaceId, int32_t width, int32_t height,
                const uint8_t* pixels) {
    // The byte count is computed in 64 bits. ReadableSize keeps it at 0x7FFFFFFF or below, so the
    // u32 written for it is exact.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    w.I32(textureId);
    w.I32(surfaceId);
    w.U32(uint32_t(width));
    w.U32(uint32_t(height));
    w.U32(uint32_t(bytes));
    w.Raw(pixels, size_t(bytes));
}

// Sizes an image read may have: its byte count must fit the reply's u32.
bool ReadableSize(int32_t width, int32_t height) {
    // 16384 × 16384 × 4 = 1073741824 passes, and 32768 × 32768 × 4 = 4294967296 fails.
    return width > 0 && height > 0 && uint64_t(width) * uint64_t(height) * 4 <= 0x7FFFFFFFu;
}

void WriteImages(SDebugWriter& w, SDebugReader& r) {
    const int32_t count = r.I32();
    const uint32_t n = count < 0 ? 0 : uint32_t(std::min<uint64_t>(uint32_t(count), r.Room(8)));
    if (!r.ok) return;
    w.U32(n);
    const SBufferSurfaceAccess* surfaces = Buffer_GetSurfaceAccess();
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t id = r.I32();
        const uint32_t texture = r.U32();
        // The kind field selects the source: 1 reads a texture, 0 a surface, and any other value
        // answers -1.
        if (texture == 1) {
            const STextureEntry* entry = GR_Texture_Exists(id) ? GR_Texture_Get(id) : nullptr;
            if (!entry || !ReadableSize(entry->width, entry->height)) {
                w.I32(-1);
                continue;
            }
            // Drawing still waiting in the batch lands first.
            GR_Batch_Flush();
            // The pixels come back in an allocation that is released with MemoryManager::Free once
            // they are written.
            uint32_t* read = GR_Texture_ReadPixels(id, 0, 0, entry->width, entry->height);
            if (!read) {
                w.I32(-1);
                continue;
            }
            WriteImage(w, id, -1, entry->width, entry->height, reinterpret_cast<const uint8_t*>(read));
            MemoryManager::Free(read);
            continue;
        }
        if (texture != 0 || !surfaces || !surfaces->exists(id)) {
            w.I32(-1);
            continue;
        }
        const int32_t width = surfaces->width(id), height = surfaces->height(id);
        if (!ReadableSize(width, height)) {
            w.I32(-1);
            continue;
        }
        GR_Batch_Flush();
        // One vector is reused for every surface; assign resizes it and zeroes it before each
        // read.
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        if (!surfaces->readPixels(id, pixels.data())) {
            w.I32(-1);
            continue;
        }
        // A surface is sent with its texture id as well as its own id.
        WriteImage(w, GR_Surface_GetTexture(id), id, width, height, pixels.data());
    }
}

// Runs one read sub-command; false when it is unknown.
bool Debug_ReadCommand(int32_t sub, SDebugWriter& w, SDebugReader& r, const std::vector<uint8_t>& reply) {
    // Sub-command 15 writes only 0xFFFFFFFF. An unknown sub-command writes nothing and returns
    // false, which lets the batch command drop its echoed id.
    switch (sub) {
        case 1: WriteFrameUpdate(w, r); return true;
        case 7: WriteInstances(w, r); return true;
        case 8: WriteScriptObjects(w, r); return true;
        case 10: WriteWatches(w, r); return true;
        case 11: WriteGameState(w, r); return true;
        case 12: WriteArrays(w, r); return true;
        case 13: WriteDataStructures(w, r); return true;
        case 15: w.U32(0xFFFFFFFFu); return true;
        case 16: WriteBuffers(w, r, reply); return true;
        case 17: WriteSetValue(w, r); return true;
        case 18: WriteImages(w, r); return true;
        default:
            g_pDebugConsole->Output("Debug_ReadCommand: unknown command %d\n", sub);
            return false;
    }
}

void SetBreakpoints(SDebugReader& r) {
    // Each entry is at least a u64 address and a u32 set flag, so the count is capped with
    // Room(12). For major versions above 1, a length-prefixed condition follows, checked with Need
    // before it is copied out of the request.
    const uint32_t n = std::min<uint64_t>(r.U32(), r.Room(12));
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        const uint64_t address = r.U64();
        const uint32_t set = r.U32();
        std::vector<uint8_t> condition;
        if (VersionAbove1()) {
            const uint32_t m = r.U32();
            if (!r.Need(m)) break;
            condition.assign(r.data + r.at, r.data + r.at + m);
            r.at += m;
        }
        if (!r.ok) break;
        uint8_t* word = CodeWord(address);
        if (!word) continue;  // not an instruction of loaded code: ignored
        // Set value 1 adds, 0 removes, and any other value is ignored.
        if (set == 1) VM_AddBreakpoint(word, uint32_t(condition.size()), condition.data());
        else if (set == 0) VM_RemoveBreakpoint(word);
    }
}

// Builds the whole structure into the reply and sends it, logging the size.
void SendStructure(klSocket* socket, std::vector<uint8_t>& reply) {
    Debug_WriteGameStructure(reply);
    g_pDebugConsole->Output("Debug_SendGameStructure: packet size %d\n", int(reply.size()));
    Send(socket, reply);
}

}  // namespace

// Clears the first-send marks so the names section marks instance slots anew. It writes a reply
// with command 2, three fixed u32 values, and then each section after its own fixed u32. The
// length is patched here as Send would patch it, so the reply is complete without Send.
void Debug_WriteGameStructure(std::vector<uint8_t>& reply) {
    Debug_ResetFirstSends();
    SDebugWriter w = BeginReply(reply, 2);
    w.U32(0x5645525F);
    w.U32(9);
    w.U32(3);
    w.U32(0x434F4445);
    WriteCodeSection(w);
    w.U32(0x4F424A5F);
    WriteObjectSection(w);
    w.U32(0x53435254);
    WriteScriptSection(w);
    w.U32(0x46554E43);
    WriteNamesSection(w);
    w.U32(0x43434F44);
    WriteRoomCodeSection(w);
    w.U32(0x544D4C4E);
    WriteTimelineSection(w);
    const uint32_t length = uint32_t(reply.size());
    memcpy(reply.data() + 4, &length, 4);
}

namespace {

// A reply of magic and length with no command word, then the side file's raw bytes, or a u32 0
// when there are none.
void SendSideFile(klSocket* socket, std::vector<uint8_t>& reply) {
    reply.clear();
    SDebugWriter w{reply};
    w.U32(DEBUG_MAGIC);
    w.U32(0);
    const SDebugSideFile& file = RunnerLoadGame_DebugFile();
    if (file.bytes && file.size)
        w.Raw(file.bytes, file.size);
    else
        w.U32(0);
    g_pDebugConsole->Output("Debug_SendKLDebug: packet size %d\n", int(reply.size()));
    Send(socket, reply);
}

// Once a debugger connects, the announcement socket is destroyed and pinging stops.
void OnConnected(klSocket*) {
    DebuggerDestroyIPSocket();
    Debug_SetConnected(true);
}

// The markers are taken out before the slots are reset, while their original words are still
// known. The game is then unpaused, frame waiting is set and the profiler is turned off.
void OnDisconnected(klSocket*) {
    VM_RemoveBreakpoints();
    for (SBreakpoint& b : s_breakpoints) b = SBreakpoint{};
    Debug_SetPaused(false);
    Debug_SetConnected(false);
    Run_FrameWaiting = true;
    g_Profiler.SetActive(false);
}

// Every packet is answered through the shared s_reply buffer.
void OnPacket(klSocket* socket, const uint8_t* bytes, int length) {
    ProcessDebugPacket(socket, s_reply, bytes, length);
}

}  // namespace

// Sends the texture count; when it is above 0, also the application surface and the live surface
// ids. The id list is sized to the live count, and Surface_ListIds reports how many ids it filled.
void Debug_WriteTextureInfo(SDebugWriter& w, bool wanted) {
    if (!wanted) return w.U32(0);
    const int32_t textures = GR_Texture_Count();
    w.I32(textures);
    if (textures <= 0) return;
    w.I32(GR_ApplicationSurface);
    const int32_t live = Surface_CountLive();
    std::vector<int32_t> ids(size_t(std::max(live, 0)));
    const int32_t n = ids.empty() ? 0 : Surface_ListIds(ids.data(), live);
    w.U32(uint32_t(n));
    for (int32_t i = 0; i < n; ++i) w.U32(uint32_t(ids[size_t(i)]));
}

// ---- commands -----------------------------------------------------------------------------

void ProcessDebugPacket(klSocket* socket, std::vector<uint8_t>& reply, const uint8_t* request, int length) {
    // A request needs the 16-byte header. Its declared length is read at byte 8 and the command at
    // byte 12, and fields start at byte 16.
    if (!request || length < 16) return;
    uint32_t declared = 0;
    memcpy(&declared, request + 8, 4);
    // Fields are read within the smaller of the declared and the received length.
    const size_t size = std::min<size_t>(size_t(length), std::max<uint32_t>(declared, 16));
    SDebugReader r{request, size, 16};
    uint32_t command = 0;
    memcpy(&command, request + 12, 4);
    switch (command) {
        // Single read commands get a reply tagged with the same command, filled by the read
        // dispatcher.
        case 1: case 7: case 8: case 10: case 11: case 12: case 13: case 16: case 17: case 18: {
            SDebugWriter w = BeginReply(reply, command);
            Debug_ReadCommand(int32_t(command), w, r, reply);
            Send(socket, reply);
            break;
        }
        // A batch: a count, then sub-command ids, each echoed before its data. An unknown
        // sub-command has its echoed id cut off again, and the batch stops. The patched count
        // holds only the finished sub-commands.
        case 19: {
            SDebugWriter w = BeginReply(reply, 19);
            const int32_t n = r.I32();
            const size_t countAt = w.Placeholder();
            uint32_t done = 0;
            // The loop also ends when the request has no room left for another sub-command id.
            for (int32_t i = 0; i < n && r.ok && r.Room(4) > 0; ++i) {
                const int32_t sub = r.I32();
                w.U32(uint32_t(sub));
                if (!Debug_ReadCommand(sub, w, r, reply)) {
                    reply.resize(reply.size() - 4);
                    break;
                }
                ++done;
            }
            w.Patch(countAt, done);
            Send(socket, reply);
            break;
        }
        case 2: SendStructure(socket, reply); break;
        // Pausing also pauses the profiler and drops any pending step.
        case 3:
            g_Profiler.SetPaused(true);
            Debug_SetPaused(true);
            ClearStep();
            break;
        case 4:
            g_Profiler.SetPaused(false);
            Debug_SetPaused(false);
            ClearStep();
            break;
        // Reads the step kind into g_VMStep.mode and resumes. Debug_WaitWhilePaused returns 1 once
        // the mode is 0 or above.
        case 6: {
            const uint32_t kind = r.U32();
            if (!r.ok) break;
            SVMStep step;
            step.mode = int32_t(kind);
            // From a paused script: its line, its source and the depth of
            // the whole frame chain, so the step knows when it has left them.
            if (const SVMFrame* f = g_pCurrentVMFrame) {
                step.line = VMLineTable_LineNumber(VMLineTable_Find(f->lines, f->lineBytes, f->instructionOffset),
                                                   f->source, nullptr);
                step.source = f->source;
                // The depth sums callDepth + 1 over the frame chain: frames with call depths 0 and
                // 2 give 1 + 3 = 4.
                for (const SVMFrame* outer = f; outer; outer = outer->outer) step.depth += outer->callDepth + 1;
            }
            g_VMStep = step;
            Debug_SetPaused(false);
            break;
        }
        case 9: SetBreakpoints(r); break;
        // Restart: the markers come out and s_rearm is set, so Debug_ReinsertBreakpoints can put
        // them back afterwards. The restart room is queued, and a paused game is resumed so the
        // restart can run.
        case 14:
            s_rearm = true;
            VM_RemoveBreakpoints();
            Run_PendingRoom = ROOM_RESTARTGAME;
            if (Run_DebugPaused) {
                g_Profiler.SetPaused(false);
                Debug_SetPaused(false);
                ClearStep();
            }
            break;
        // Answered with u32 0xFFFFFFFF. The read dispatcher's case 15 is reached only through a
        // batch, since case 15 is not in the single-read list.
        case 15: {
            SDebugWriter w = BeginReply(reply, 15);
            w.U32(0xFFFFFFFFu);
            Send(socket, reply);
            break;
        }
        // Only sets the flag; the tick stops the server once the debugger has disconnected.
        case 20:
            s_quitRequested = true;
            g_pDebugConsole->Output("Got Debugger quit command\n");
            break;
        case 21: SendSideFile(socket, reply); break;
        default:
            g_pDebugConsole->Output("ProcessDebugPacket called with unknown command %d\n", int(command));
            break;
    }
}

// ---- server, announcement, frame ----------------------------------------------------------

int Debug_StartServer(int32_t port, const char* announceAddress, int32_t announcePort) {
    // A second start while a server runs returns 0 without changes. When Open fails, the server is
    // deleted and an error code is returned.
    if (s_server) return 0;
    auto* server = new klServer(false);
    const int r = server->Open(SOCKET_TCP, port, 1, true);
    if (r != 0) {
        delete server;
        return r == 0 ? -1 : r;
    }
    s_server = server;
    // A quit asked of an earlier server must not end this one.
    s_quitRequested = false;
    // Reserved once, so replies up to DEBUG_REPLY_BUFFER bytes normally fit without reallocating.
    s_reply.reserve(DEBUG_REPLY_BUFFER);
    Net_DebuggerHooks.connected = OnConnected;
    Net_DebuggerHooks.disconnected = OnDisconnected;
    Net_DebuggerHooks.packet = OnPacket;
    // The announcement uses a UDP socket in a network slot. last is set one interval in the past
    // so that the first tick pings at once.
    if (announceAddress && *announceAddress) {
        const int32_t id = Network_AllocSocketSlot();
        if (id >= 0) {
            auto* socket = new klSocket(SOCKET_UDP);
            socket->id = id;
            socket->MakeDescriptor(false);
            Network_Slot(id)->socket = socket;
            s_announce = SAnnouncement{id, announceAddress, announcePort, true, Timing_Time() - DEBUG_ANNOUNCE_INTERVAL};
        }
    }
    return 0;
}

// Destroys the announcement socket. If a debugger is connected, it runs the disconnect steps
// first, so the markers come out and the game is unpaused before the server is deleted. The
// network hooks and the watch instance are cleared as well.
void Debug_StopServer() {
    DebuggerDestroyIPSocket();
    if (s_server) {
        if (s_connected) OnDisconnected(nullptr);
        delete s_server;
        s_server = nullptr;
    }
    s_connected = false;
    Net_DebuggerHooks = SNetDebuggerHooks{};
    Debug_FreeWatchInstance();
}

bool Debug_ServerRunning() { return s_server != nullptr; }

// Does nothing when no announcement socket exists, so it may be called repeatedly.
void DebuggerDestroyIPSocket() {
    if (s_announce.socket < 0) return;
    g_pDebugConsole->Output("DebuggerDestroyIPSocket %d\n", s_announce.socket);
    Network_DestroySocket(s_announce.socket);
    s_announce.socket = -1;
    s_announce.active = false;
}

// The markers are out while Poll runs the commands. The code section then sends original bytes,
// and a newly added breakpoint saves the real instruction as its original word. They go back in
// afterwards.
void Debug_NetworkTick() {
    if (!s_server) return;
    const int64_t now = Timing_Time();
    VM_RemoveBreakpoints();
    s_server->Poll();
    // The server is checked again after Poll, before the markers go back in.
    if (!s_server) return;
    VM_InsertBreakpoints();
    // Once the debugger first lets the game run, the first room of the room order is queued to
    // start again, unless g_ObjectModel is set.
    if (Run_WaitingForDebugger && !Run_DebugPaused) {
        Run_WaitingForDebugger = false;
        // The first room starts anew now that the debugger watches.
        const int32_t first = g_GameHeader.RoomOrder(0);
        if (first >= 0 && !g_ObjectModel) Run_PendingRoom = first;
        Debug_SetPaused(false);
    }
    // Pings every DEBUG_ANNOUNCE_INTERVAL. The slot index is kept below 64 before the slot is
    // looked up, and sent stays -1 when no socket could send.
    if (s_announce.active && now - s_announce.last >= DEBUG_ANNOUNCE_INTERVAL) {
        s_announce.last = now;
        g_pDebugConsole->Output("PingIP %s Port:%d\n", s_announce.address.c_str(), s_announce.port);
        int sent = -1;
        if (s_announce.socket >= 0 && s_announce.socket < 64) {
            SSocketSlot* slot = Network_Slot(s_announce.socket);
            if (slot && slot->used && slot->socket)
                sent = slot->socket->SendToPacket(s_announce.address.c_str(), s_announce.port, "VRS:Ping", 8, true);
        }
        g_pDebugConsole->Output("---sent= %d\n", sent);
    }
    // Frame times are only recorded while the game runs. s_lastTick advances even while paused, so
    // the first running frame is measured from the last tick.
    if (!Run_DebugPaused) {
        const int64_t frameTime = s_lastTick < 0 ? 0 : now - s_lastTick;
        if (VersionAbove1()) {
            // Once the list holds DEBUG_FRAME_TIMES entries, further frames are dropped until the
            // next frame update empties it.
            if (s_frameTimes.size() < size_t(DEBUG_FRAME_TIMES)) s_frameTimes.push_back(float(frameTime));
        } else {
            s_frameTimeTotal += frameTime;
            ++s_frameTimeCount;
        }
    }
    s_lastTick = now;
    // A quit request waits for the debugger to disconnect before the server is stopped.
    if (!s_connected && s_quitRequested) {
        g_pDebugConsole->Output("Killing debug server\n");
        s_quitRequested = false;
        Debug_StopServer();
    }
}

// True from a restart command until Debug_ReinsertBreakpoints runs, and only while a server
// exists.
bool Debug_RestartUnderWay() { return s_rearm && s_server; }

// Acts only once after each restart, clearing s_rearm before the markers go back in.
void Debug_ReinsertBreakpoints() {
    if (!s_rearm || !s_server) return;
    s_rearm = false;
    VM_InsertBreakpoints();
}

// Polls the server until the game is resumed or the server goes away, and returns 0. It returns 1
// as soon as a step command sets a mode of 0 or above. Between polls it sleeps with
// Timing_Sleep(1000).
int32_t Debug_WaitWhilePaused() {
    // Without a server nothing could ever resume the game.
    if (!s_server) return 0;
    Debug_SetPaused(true);
    while (Run_DebugPaused && s_server) {
        Timing_Time();
        s_server->Poll();
        if (g_VMStep.mode >= 0) return 1;
        // Nothing arrived: give the debugger a moment instead of spinning.
        if (Run_DebugPaused) Timing_Sleep(1000);
    }
    return 0;
}

// ---- state ---------------------------------------------------------------------------------

void Debug_SetPaused(bool paused) { Run_DebugPaused = paused; }

// Also logs the change to the debug console.
void Debug_SetConnected(bool connected) {
    s_connected = connected;
    g_pDebugConsole->Output(connected ? "Debugger connected\n" : "Debugger disconnected\n");
}

bool Debug_IsConnected() { return s_connected; }
bool Debug_IsPaused() { return Run_DebugPaused; }
bool Debug_QuitRequested() { return s_quitRequested; }
int32_t Debug_StepKind() { return g_VMStep.mode; }
// Has an empty body.
void Debug_InitRemoteInterface() {}

// ---- messages ------------------------------------------------------------------------------

void Debug_QueueMessage(int32_t kind, const char* format, ...) {
    if (int32_t(s_messages.size()) >= DEBUG_MESSAGE_MAX) {
        s_messageOverflow = true;
        return;
    }
    // The first message reserves room for 64.
    if (s_messages.capacity() == 0) s_messages.reserve(64);
    char text[DEBUG_MESSAGE_TEXT];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s_messages.push_back(SMessage{uint16_t(kind), text});
}

int32_t Debug_QueuedCount() { return int32_t(s_messages.size()); }

// Counts back from the newest message: with 3 queued, back 0 is the last one and back 1 is index
// 1. Out of range returns null and leaves kind unchanged.
const char* Debug_QueuedMessage(int32_t back, int32_t* kind) {
    if (back < 0 || back >= int32_t(s_messages.size())) return nullptr;
    const SMessage& m = s_messages[s_messages.size() - 1 - size_t(back)];
    if (kind) *kind = m.kind;
    return m.text.c_str();
}

// Also clears the overflow flag.
void Debug_ClearQueued() {
    s_messages.clear();
    s_messageOverflow = false;
}

bool Debug_QueueOverflowed() { return s_messageOverflow; }

// Messages are on only for generation-2 archives whose header debug field is 0.
bool Debug_MessagesOn() { return g_ArchiveGeneration2 && g_GameHeader.debug == 0; }

// ---- breakpoints ---------------------------------------------------------------------------

void Debug_AddCodeRange(uint8_t* bytecode, uint32_t size) {
    // A null pointer or a block under 4 bytes cannot hold a word and is ignored.
    if (bytecode && size >= 4) s_codeRanges.push_back(SCodeRange{bytecode, size});
}

// The markers must come out while the ranges still exist, since CodeWord finds words through them.
// Then the slots and ranges are dropped.
void Debug_ClearCodeRanges() {
    VM_RemoveBreakpoints();
    for (SBreakpoint& b : s_breakpoints) b = SBreakpoint{};
    s_codeRanges.clear();
}

// Writes DEBUG_BREAK_WORD over each set slot's word. Slots whose address no longer resolves to
// code are skipped.
void VM_InsertBreakpoints() {
    if (s_breakpointsIn) return;
    for (const SBreakpoint& b : s_breakpoints)
        if (b.address >= 0)
            if (uint8_t* word = CodeWord(uint64_t(b.address))) memcpy(word, &DEBUG_BREAK_WORD, 4);
    s_breakpointsIn = true;
}

// Writes each slot's saved original word back.
void VM_RemoveBreakpoints() {
    if (!s_breakpointsIn) return;
    for (const SBreakpoint& b : s_breakpoints)
        if (b.address >= 0)
            if (uint8_t* word = CodeWord(uint64_t(b.address))) memcpy(word, &b.original, 4);
    s_breakpointsIn = false;
}

// The address is checked again through CodeWord. The search covers indices below
// DEBUG_BREAKPOINT_SLOTS - 1, returns on an address already set, and takes the first free slot.
// With no free slot, the breakpoint is ignored.
void VM_AddBreakpoint(uint8_t* codeWord, uint32_t conditionLength, const uint8_t* condition) {
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(codeWord));
    uint8_t* word = CodeWord(address);
    if (!word) return;
    SBreakpoint* slot = nullptr;
    for (int32_t b = 0; b < DEBUG_BREAKPOINT_SLOTS - 1; ++b) {
        if (s_breakpoints[b].address == int64_t(address)) return;
        if (!slot && s_breakpoints[b].address < 0) slot = &s_breakpoints[b];
    }
    if (!slot) return;
    slot->address = int64_t(address);
    // The original is copied before any marker is written to the word.
    memcpy(&slot->original, word, 4);
    if (condition && conditionLength) slot->condition.assign(condition, condition + conditionLength);
    else slot->condition.clear();
    // While the markers are in, a new breakpoint takes its marker at once.
    if (s_breakpointsIn) memcpy(word, &DEBUG_BREAK_WORD, 4);
}

// Frees the slot holding this address; an address in no slot changes nothing.
void VM_RemoveBreakpoint(uint8_t* codeWord) {
    const int64_t address = int64_t(reinterpret_cast<uintptr_t>(codeWord));
    for (int32_t b = 0; b < DEBUG_BREAKPOINT_SLOTS - 1; ++b) {
        SBreakpoint& slot = s_breakpoints[b];
        if (slot.address != address) continue;
        // A marker left in the code without its slot could never be taken out.
        if (s_breakpointsIn)
            if (uint8_t* word = CodeWord(uint64_t(address))) memcpy(word, &slot.original, 4);
        slot = SBreakpoint{};
        return;
    }
}

// Sets length to 0 first, so it is 0 when no slot matches or the slot has no condition; both cases
// return null.
const uint8_t* Debug_BreakpointCondition(const uint8_t* codeWord, uint32_t* length) {
    *length = 0;
    const int64_t address = int64_t(reinterpret_cast<uintptr_t>(codeWord));
    for (int32_t b = 0; b < DEBUG_BREAKPOINT_SLOTS - 1; ++b) {
        const SBreakpoint& slot = s_breakpoints[b];
        if (slot.address != address) continue;
        if (slot.condition.empty()) return nullptr;
        *length = uint32_t(slot.condition.size());
        return slot.condition.data();
    }
    return nullptr;
}

// The addresses of all set slots, in slot order.
std::vector<uint64_t> Debug_BreakpointAddresses() {
    std::vector<uint64_t> out;
    for (const SBreakpoint& b : s_breakpoints)
        if (b.address >= 0) out.push_back(uint64_t(b.address));
    return out;
}
