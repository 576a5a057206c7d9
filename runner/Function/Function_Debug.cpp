// The scripts' debug channel: messages to the debug console, the overlay
// switch, the debug commands, and the call stack as an array.
#include <cstdio>
#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_CommandLine.h"
#include "Motion/Motion_Grid.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Devize/Devize_Header.h"
#include "Font/Font_Main.h"
#include "Function/Function_Misc.h"
#include "Debug/Debug_Link.h"
#include "Graphics/Graphics_Surface.h"
#include "Function/Function_String.h"
#include "Object/Object_Instance.h"
#include "Path/Path_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Run/Run_Room.h"
#include "Sound/Audio_Main.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_DsGrid.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsPriority.h"
#include "Support/Support_DsQueue.h"
#include "Support/Support_DsStack.h"
#include "Buffer/Buffer_Manager.h"
#include "TimeLine/TimeLine_Main.h"

namespace {

// The bit of the debug display flags that shows the overlay.
constexpr int32_t kOverlayBit = 2;
// One console call carries at most this many characters, a newline included.
constexpr size_t kConsoleChars = kDebugConsoleTextMax - 1;


// Counts the ids 0 .. count-1 that the predicate accepts. Paths and fonts are counted this way
// because their numbering can include unused slots.
template <class Exists>
int32_t CountExisting(int32_t count, Exists exists) {
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) n += exists(i) ? 1 : 0;
    return n;
}

// Walks the current room's active list and skips deleted instances. With no current room the count
// is 0.
int32_t CountRoomInstances() {
    if (!Run_CurrentRoom) return 0;
    int32_t n = 0;
    for (const CInstance* i = Run_CurrentRoom->active.first; i; i = i->pNext) n += i->IsDeleted() ? 0 : 1;
    return n;
}

// Writes one "name: count" line per resource kind, each through its own console call.
void PrintResourceCounts() {
    DebugConsole* console = g_pDebugConsole;
    console->Output("Resource Counts\n");
    console->Output("DS Lists: %d\n", DsList_CountLive());
    console->Output("DS Maps: %d\n", DsMap_CountLive());
    console->Output("DS Queues: %d\n", DsQueue_CountLive());
    console->Output("DS Grids: %d\n", DsGrid_CountLive());
    console->Output("DS Priority: %d\n", DsPriority_CountLive());
    console->Output("DS Stacks: %d\n", DsStack_CountLive());
    console->Output("MP Grids: %d\n", MotionGrid_Count());
    console->Output("Instances: %d\n", CountRoomInstances());
    console->Output("Sprites: %d\n", Sprite_CountUsed());
    console->Output("Surfaces: %d\n", Surface_CountLive());
    console->Output("Paths: %d\n", CountExisting(Path_Number(), [](int32_t i) { return Path_Exists(i); }));
    console->Output("Buffers: %d\n", Buffer_CountLive());
    console->Output("Fonts: %d\n", CountExisting(Font_Number(), [](int32_t i) { return Font_Exists(i); }));
    console->Output("Rooms: %d\n", Room_CountUsed());
    console->Output("Timelines: %d\n", TimeLine_CountUsed());
    console->Output("Audio Emitters: %d\n", Audio_CountEmitters());
    console->Output("Particle Systems: %d\n", ParticleSystem_Count());
    console->Output("Particle Types: %d\n", ParticleType_Count());
    console->Output("Particle Emitters: %d\n", ParticleEmitter_Count());
}

// None marks commands that are recognised here but have no effect.
enum class EDebugCommand { DumpMemory, None, TraceOn, TraceOff, BadRefsIgnore, BadRefsCrash, GCOn, GCOff, Counts };

struct SDebugCommand {
    const char* word;
    // A prefix length: any text that starts with these characters matches, such as
    // "ResourceCountsX". A shorter text fails, because strncmp stops at its end.
    size_t compared;  // characters of the command text compared with the word
    EDebugCommand command;
};

// Tried in this order; the first whose compared characters match wins, so
// "DumpMemory" answers any text starting "DumpMe".
constexpr SDebugCommand kDebugCommands[] = {
    {"DumpMemory", 6, EDebugCommand::DumpMemory},
    {"CheckGLError", 12, EDebugCommand::None},
    {"VMTraceOn", 9, EDebugCommand::TraceOn},
    {"VMTraceOff", 10, EDebugCommand::TraceOff},
    {"VMBadRefsIgnore", 15, EDebugCommand::BadRefsIgnore},
    {"VMBadRefsCrash", 14, EDebugCommand::BadRefsCrash},
    {"MultithreadGCOn", 15, EDebugCommand::GCOn},
    {"MultithreadGCOff", 15, EDebugCommand::GCOff},
    {"OutputDebugOn", 13, EDebugCommand::None},
    {"OutputDebugOff", 14, EDebugCommand::None},
    {"BreakOnError", 12, EDebugCommand::None},
    {"ResourceCounts", 14, EDebugCommand::Counts},
};

// Only the first match runs, then the function returns. Text that matches no entry does nothing.
void RunDebugCommand(const char* text) {
    for (const SDebugCommand& c : kDebugCommands) {
        if (strncmp(text, c.word, c.compared) != 0) continue;
        switch (c.command) {
            case EDebugCommand::DumpMemory: MemoryManager::ReportTotal(); break;
            // VMTraceOn is tried before VMTraceOff; their first nine characters differ in the
            // last, so they cannot be confused.
            case EDebugCommand::TraceOn: g_RunnerOptions.vmTrace = true; break;
            case EDebugCommand::TraceOff: g_RunnerOptions.vmTrace = false; break;
            case EDebugCommand::BadRefsIgnore: VM_BadRefTolerance = true; break;
            case EDebugCommand::BadRefsCrash: VM_BadRefTolerance = false; break;
            case EDebugCommand::GCOn: GC_MultithreadRequest = true; break;
            case EDebugCommand::GCOff: GC_MultithreadRequest = false; break;
            case EDebugCommand::Counts: PrintResourceCounts(); break;
            case EDebugCommand::None: break;
        }
        return;
    }
}

}  // namespace

// Long text is split across several console calls. With kConsoleChars = N, a text of 2N characters
// prints two full pieces of N, then a call with only the newline.
void Debug_WriteMessage(const char* text) {
    DebugConsole* console = g_pDebugConsole;
    size_t remaining = strlen(text);
    // Every piece but the last fills a call; the last leaves room for its newline.
    while (remaining > kConsoleChars - 1) {
        // Prints exactly kConsoleChars characters with no newline, so the pieces join up on the
        // console.
        console->Output("%.*s", int(kConsoleChars), text);
        text += kConsoleChars;
        remaining -= kConsoleChars;
    }
    console->Output("%s\n", text);
}

void F_show_debug_message(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    // With no argument, nothing is printed.
    if (argc < 1) return;
    const SValue& value = args[0];
    char* made = nullptr;
    const char* text = "";
    // A string is printed as it is; a string with no text prints an empty line.
    if (value.Kind() == VALUE_STRING) {
        if (value.pString && value.pString->text) text = value.pString->text;
    } else if (value.Kind() == VALUE_UNSET) {
        VM_Error("STRING argument is unset");
        return;
    } else {
        // Any other kind is converted to a new string, which is freed after printing.
        made = String_FromValue(value);
        text = made;
    }
    Debug_WriteMessage(text);
    // The message is also queued for the debug link while messages are on.
    if (Debug_MessagesOn()) Debug_QueueMessage(1, "%s", text);
    Code_Free(made);
}

void F_show_debug_overlay(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // Only the overlay bit changes; the other display flags are left as they are.
    if (KLGB(args, 0)) g_RunnerOptions.debugOutputMask |= kOverlayBit;
    else g_RunnerOptions.debugOutputMask &= ~kOverlayBit;
}

void F_debug_event(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // The command text is run, then always forwarded to the debug link while messages are on,
    // whether or not it matched a command.
    const char* text = KLGS(args, 0);
    RunDebugCommand(text);
    if (Debug_MessagesOn()) Debug_QueueMessage(1, "%s", text);
}

void F_debug_get_callstack(SValue& result, CInstance*, CInstance*, int, SValue*) {
    // The result is replaced with a new array owned by result.
    result.SetUndefined();
    result.pArray = SRefArray::New(&result);
    result.kind = VALUE_ARRAY;
    SCallTraceFrame** head = Code_Error_GetCallTraceHead();
    int32_t count = 0;
    // A first walk counts the frames, so the row can be sized before any entry is written.
    for (const SCallTraceFrame* f = head ? *head : nullptr; f; f = f->previous) ++count;
    // The trailing entry stays real 0; writing it first sizes the row once.
    const SValue zero = SValue::Real(0.0);
    Code_SetArrayElement(&result, &zero, count);
    int32_t i = 0;
    char line[32];
    // Entries run from the head frame, following previous, so element 0 is the head.
    for (const SCallTraceFrame* f = head ? *head : nullptr; f; f = f->previous, ++i) {
        SValue entry;
        const char* name = f->name ? f->name : "";
        // A negative line gives the bare name.
        if (f->line < 0) {
            entry.InitString(name);
        } else {
            snprintf(line, sizeof line, ":%d", f->line + 1);
            char* text = String_Concat(name, line);
            entry.InitString(text);
            Code_Free(text);
        }
        Code_SetArrayElement(&result, &entry, i);
    }
}
