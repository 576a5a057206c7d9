// Global built-in variables. Their getters and setters ignore the instance; the
// indexed ones (arguments, backgrounds, views, instance_id) use the array index.
// Registration order fixes the table indexes the compiled game is bound to.
#include "Graphics/Graphics_AppSurface.h"
#include "Variable/Variable_Global.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Function/Function_File.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Function/Function_Date.h"
#include "Font/Font_Class.h"
#include "IO/IO_Main.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Platform/DebugConsole.h"
#include "Platform/Timing.h"
#include "Platform/UTF8.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Room.h"
#include "Run/Run_Score.h"
#include "Graphics/Graphics_Overlay.h"
#include "Graphics/Graphics_View.h"
#include "Function/Kalto_Functions.h"
#include "Platform/Platform_IOS.h"
#include "Devize/Vornic.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Run/Run_Switch.h"
#include "Variable/Variable_Main.h"

namespace {

// The number of argumentN variables: the names table in RegisterArgumentK and the clamp in
// SV_Argument both depend on this count.
constexpr int32_t kArgumentVariables = 16;
constexpr const char* kArgumentNotProvided = "illegal access of argument, argument is not provided to script";
constexpr const char* kDefaultDisplayName = "Made with Vornic: Kadrel";

// ---- value helpers -----------------------------------------------------------------

// A setter's value as a double: the payload of a real, else its conversion.
double AsReal(const SValue* value) { return value->Kind() == VALUE_REAL ? value->real : value->ToReal(); }

// lrint into a 32-bit field: nearest integer, ties to even, the low 32 bits kept
// (colours above 0x7FFFFFFF survive the trip through int32).
int32_t Lrint32(double d) {
    // Going through uint64 and then uint32 keeps the low 32 bits. For example, 4278190080.0
    // becomes 0xFF000000, which is stored as -16777216, and 4294967295.0 becomes -1; the reverse
    // cast in GV_BackgroundColour reads them back unchanged.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::llrint(d))));
}

// The rounding comes first, so 0.6 is true, 0.5 rounds to 0 and is false, and 1.5 rounds to 2 and
// is true.
bool Positive(const SValue* value) { return Lrint32(AsReal(value)) > 0; }

void SetText(SValue* out, const char* text) { out->SetString(text ? text : ""); }

// A string value sharing the record; a null record reads as the empty string.
void SetRecord(SValue* out, SRefString* record) {
    // The value refers to the same record, so later changes to the record show through.
    if (record) out->SetStringRecord(record);
    else out->SetString("");
}

// The string record a value holds, null when it is not a string.
SRefString* RecordOf(const SValue* value) { return value->Kind() == VALUE_STRING ? value->pString : nullptr; }

// A directory text with "/" appended unless it already ends in "/" or "\\". An
// empty text stays empty: it names the current directory, not the root.
void SetDirectory(SValue* out, const char* directory) {
    // A null directory is treated as the empty text.
    const char* text = directory ? directory : "";
    const size_t n = strlen(text);
    if (n == 0 || text[n - 1] == '/' || text[n - 1] == '\\') {
        out->SetString(text);
        return;
    }
    char local[512];
    // Texts up to 510 bytes fit in the local buffer together with the slash and terminator (n + 2
    // <= 512); longer ones get a Code_Alloc block that is freed once the value is set. For
    // example, "saves" becomes "saves/".
    char* copy = n + 2 <= sizeof(local) ? local : static_cast<char*>(Code_Alloc(n + 2));
    memcpy(copy, text, n);
    copy[n] = '/';
    copy[n + 1] = '\0';
    out->SetString(copy);
    if (copy != local) Code_Free(copy);
}

// Background n and view n: an index outside 0 ... 7 (no index included) means 0.
int32_t Slot8(int32_t index) { return (index >= 0 && index < ROOM_BACKGROUND_COUNT) ? index : 0; }

// BackgroundAt and ViewAt answer null when no room is current, and every getter and setter that
// uses them then reads 0 or writes nothing.
SRoomBackground* BackgroundAt(int32_t index) { return Room_Current ? Room_Current->m_pBackgrounds[Slot8(index)] : nullptr; }
SRoomView* ViewAt(int32_t index) { return Room_Current ? Room_Current->m_pViews[Slot8(index)] : nullptr; }

// ---- arguments ---------------------------------------------------------------------

// The argument array holds exactly the count of the running level: nothing
// beyond it may be read or written.
SValue* ArgumentFor(int32_t k) {
    // Each failed access goes to Code_Error_Report, and callers get null.
    if (k < 0 || k >= g_CurrentArgumentCount || !g_pCurrentArguments) {
        Code_Error_Report(kArgumentNotProvided, true);
        return nullptr;
    }
    return &g_pCurrentArguments[k];
}

bool GV_ArgumentRelative(CInstance*, int32_t, SValue* out) {
    // Reads the Action_Relative flag as 1 or 0.
    out->SetReal(Action_Relative ? 1.0 : 0.0);
    return true;
}

// argument[index] reads one argument slot; an index beyond the running count is reported, and the
// read gives undefined while still answering true.
bool GV_Argument(CInstance*, int32_t index, SValue* out) {
    SValue* argument = ArgumentFor(index);
    if (!argument) {
        out->SetUndefined();
        return true;
    }
    *out = *argument;
    return true;
}

// argument[index] = value: indexes outside 0 ... 15 write argument 0.
bool SV_Argument(CInstance*, int32_t index, const SValue* value) {
    // Any index outside 0 ... 15 is folded to 0 before the count check, so argument[20] = x writes
    // argument 0 when at least one argument was passed. ARRAY_INDEX_NONE replaces the whole
    // argument value.
    const int32_t k = (index >= 0 && index < kArgumentVariables) ? index : 0;
    SValue* argument = ArgumentFor(k);
    if (!argument) return false;
    Code_SetIndexed(argument, value, ARRAY_INDEX_NONE);
    return true;
}

// argumentK[index] reads element index of argument K. Unlike argument[...], a missing argument
// gives undefined silently, without an error report.
template <int K>
bool GV_ArgumentK(CInstance*, int32_t index, SValue* out) {
    out->SetUndefined();
    if (K < g_CurrentArgumentCount && g_pCurrentArguments) Code_GetIndexed(out, &g_pCurrentArguments[K], index);
    return true;
}

// Writes element index of argument K; a K beyond the running count is reported and the write
// fails.
template <int K>
bool SV_ArgumentK(CInstance*, int32_t index, const SValue* value) {
    SValue* argument = ArgumentFor(K);
    if (!argument) return false;
    Code_SetIndexed(argument, value, index);
    return true;
}

bool GV_ArgumentCount(CInstance*, int32_t, SValue* out) {
    out->SetReal(static_cast<double>(g_CurrentArgumentCount));
    return true;
}

// The fold calls Variable_BuiltIn_Add once per K in ascending order, so argument0 ... argument15
// take 16 consecutive table indexes. names has exactly kArgumentVariables entries, so each K
// indexes inside it.
template <int... K>
void RegisterArgumentK(std::integer_sequence<int, K...>) {
    static const char* const names[] = {"argument0",  "argument1",  "argument2",  "argument3",
                                        "argument4",  "argument5",  "argument6",  "argument7",
                                        "argument8",  "argument9",  "argument10", "argument11",
                                        "argument12", "argument13", "argument14", "argument15"};
    (Variable_BuiltIn_Add(names[K], GV_ArgumentK<K>, SV_ArgumentK<K>, true), ...);
}

// ---- constants ---------------------------------------------------------------------

bool GV_DebugMode(CInstance*, int32_t, SValue* out) {
    // Answers 1 when bit 0 of the header's debug field is clear and 0 when it is set.
    out->SetReal((g_GameHeader.debug & 1) == 0 ? 1.0 : 0.0);
    return true;
}
bool GV_PointerInvalid(CInstance*, int32_t, SValue* out) {
    // The pointer value with every bit set (-1), as opposed to pointer_null's null pointer.
    out->SetPointer(reinterpret_cast<void*>(static_cast<intptr_t>(-1)), false);
    return true;
}
bool GV_PointerNull(CInstance*, int32_t, SValue* out) {
    out->SetPointer(nullptr, false);
    return true;
}
bool GV_Undefined(CInstance*, int32_t, SValue* out) {
    out->SetUndefined();
    return true;
}
bool GV_NaN(CInstance*, int32_t, SValue* out) {
    // The NaN comes from a fixed bit pattern, not from arithmetic, so it has the same bits on
    // every read.
    out->SetReal(std::bit_cast<double>(uint64_t{0x7FF8000000000000}));
    return true;
}
bool GV_Infinity(CInstance*, int32_t, SValue* out) {
    out->SetReal(std::numeric_limits<double>::infinity());
    return true;
}

// ---- room and game -----------------------------------------------------------------

bool GV_Room(CInstance*, int32_t, SValue* out) {
    // The index of the current room.
    out->SetReal(Room_CurrentIndex);
    return true;
}
bool SV_Room(CInstance*, int32_t, const SValue* value) {
    // The rounded index goes to Command_RoomGoto together with the current transition kind;
    // reading room still gives Room_CurrentIndex until that changes.
    Command_RoomGoto(Lrint32(AsReal(value)), Run_TransitionKind);
    return true;
}
bool GV_RoomFirst(CInstance*, int32_t, SValue* out) {
    out->SetReal(Room_First());
    return true;
}
bool GV_RoomLast(CInstance*, int32_t, SValue* out) {
    out->SetReal(Room_Last());
    return true;
}

bool GV_TransitionKind(CInstance*, int32_t, SValue* out) {
    out->SetReal(Run_TransitionKind);
    return true;
}
// Room transitions are not drawn on this platform: the kind is put back to 0.
bool SV_TransitionKind(CInstance*, int32_t, const SValue* value) {
    // The value is stored, then overwritten by 0 after the console message, so transition_kind
    // always reads 0 after any assignment.
    Run_TransitionKind = Lrint32(AsReal(value));
    g_pDebugConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    Run_TransitionKind = 0;
    return true;
}
bool GV_TransitionSteps(CInstance*, int32_t, SValue* out) {
    // transition_steps always reads 0, and assignments to it are ignored.
    out->SetReal(0.0);
    return true;
}
bool SV_TransitionSteps(CInstance*, int32_t, const SValue*) { return true; }

bool GV_Score(CInstance*, int32_t, SValue* out) {
    out->SetReal(Run_Score);
    return true;
}
bool SV_Score(CInstance*, int32_t, const SValue* value) {
    // Score is stored directly, rounded; lives and health go through Run_SetLives and
    // Run_SetHealth. Health is passed unrounded, as a double.
    Run_Score = Lrint32(AsReal(value));
    return true;
}
bool GV_Lives(CInstance*, int32_t, SValue* out) {
    out->SetReal(Run_Lives);
    return true;
}
bool SV_Lives(CInstance*, int32_t, const SValue* value) {
    Run_SetLives(Lrint32(AsReal(value)));
    return true;
}
bool GV_Health(CInstance*, int32_t, SValue* out) {
    out->SetReal(Run_Health);
    return true;
}
bool SV_Health(CInstance*, int32_t, const SValue* value) {
    Run_SetHealth(AsReal(value));
    return true;
}

bool GV_GameId(CInstance*, int32_t, SValue* out) {
    // The game id is read as a signed 32-bit value.
    out->SetReal(static_cast<int32_t>(g_GameHeader.gameId));
    return true;
}
bool GV_GameGuid(CInstance*, int32_t, SValue* out) {
    // game_guid always reads as the empty string.
    out->SetString("");
    return true;
}
bool GV_GameDisplayName(CInstance*, int32_t, SValue* out) {
    const char* name = Archive_DisplayName();
    // A null or empty display name falls back to kDefaultDisplayName.
    SetText(out, (name && *name) ? name : kDefaultDisplayName);
    return true;
}
bool GV_GameProjectName(CInstance*, int32_t, SValue* out) {
    SetText(out, Archive_ProjectName());
    return true;
}
bool GV_GameSaveId(CInstance*, int32_t, SValue* out) {
    SetDirectory(out, GetSaveDirectory());
    return true;
}
bool GV_WorkingDirectory(CInstance*, int32_t, SValue* out) {
    SetDirectory(out, Variable_WorkingDirectory());
    return true;
}
bool GV_TempDirectory(CInstance*, int32_t, SValue* out) {
    // The temp directory text is a block owned here: it is freed with Code_Free after SetDirectory
    // has used it.
    char* directory = Platform_GetTempDirectory();
    SetDirectory(out, directory);
    Code_Free(directory);
    return true;
}
bool GV_ProgramDirectory(CInstance*, int32_t, SValue* out) {
    // Takes the directory part of the executable path; SetDirectory then makes sure it ends in a
    // separator.
    SetDirectory(out, Filename_Directory(IOS_GetExecutablePath()).c_str());
    return true;
}

bool GV_InstanceCount(CInstance*, int32_t, SValue* out) {
    // The active list count of the running room, 0 when no room runs.
    out->SetReal(Run_CurrentRoom ? Run_CurrentRoom->active.count : 0);
    return true;
}
// instance_id[n]: the n-th instance of the room's list, noone past either end.
bool GV_InstanceId(CInstance*, int32_t index, SValue* out) {
    // -4 is the answer whenever the index is negative, no room runs, or the index reaches the
    // count.
    int32_t id = -4;
    if (index >= 0 && Run_CurrentRoom && index < Run_CurrentRoom->active.count) {
        CInstance* instance = Run_CurrentRoom->active.first;
        // A walk from the list head, so reading index n follows n links; index 2 gives
        // first->pNext->pNext.
        for (int32_t i = 0; instance && i < index; ++i) instance = instance->pNext;
        if (instance) id = instance->id;
    }
    out->SetReal(id);
    return true;
}

// ---- the current room --------------------------------------------------------------

template <int32_t CRoom::*F>
bool GV_RoomInt(CInstance*, int32_t, SValue* out) {
    // One getter per CRoom int field through the member pointer; it reads 0 with no current room.
    out->SetReal(Room_Current ? Room_Current->*F : 0);
    return true;
}
template <int32_t CRoom::*F>
bool SV_RoomInt(CInstance*, int32_t, const SValue* value) {
    // Stores the value rounded by Lrint32; with no current room the write is dropped but still
    // succeeds.
    if (Room_Current) Room_Current->*F = Lrint32(AsReal(value));
    return true;
}
template <bool CRoom::*F>
bool GV_RoomFlag(CInstance*, int32_t, SValue* out) {
    out->SetReal((Room_Current && Room_Current->*F) ? 1.0 : 0.0);
    return true;
}
template <bool CRoom::*F>
bool SV_RoomFlag(CInstance*, int32_t, const SValue* value) {
    // The flag becomes true only when the value rounds above 0 (see Positive).
    if (Room_Current) Room_Current->*F = Positive(value);
    return true;
}

// The persistent flag is the instance model's part of the room (SRunRoom).
bool GV_RoomPersistent(CInstance*, int32_t, SValue* out) {
    out->SetReal((Room_Current && Room_Current->persistent) ? 1.0 : 0.0);
    return true;
}
bool SV_RoomPersistent(CInstance*, int32_t, const SValue* value) {
    if (Room_Current) Room_Current->persistent = Positive(value);
    return true;
}

bool GV_RoomCaption(CInstance*, int32_t, SValue* out) {
    SetText(out, Room_Current ? Room_Current->m_pCaption : nullptr);
    return true;
}
// A string's text replaces the caption; any other value leaves none.
bool SV_RoomCaption(CInstance*, int32_t, const SValue* value) {
    if (!Room_Current) return true;
    const SRefString* record = RecordOf(value);
    // The caption is a private copy of the string's text. It is made before the old caption is
    // freed, and a non-string or null text leaves the caption null, which reads back as "".
    char* caption = (record && record->text) ? String_Dup(record->text) : nullptr;
    Code_Free(Room_Current->m_pCaption);
    Room_Current->m_pCaption = caption;
    return true;
}

bool GV_RoomSpeed(CInstance*, int32_t, SValue* out) {
    // While the game speed timer is enabled, room_speed reads the timer's frame rate instead of
    // the room's stored speed.
    if (Run_GameSpeed.enabled) out->SetReal(Run_GameSpeed.timer.GetFPS());
    else out->SetReal(Room_Current ? Room_Current->m_speed : 0);
    return true;
}
// The frame loop waits 1000000 / speed microseconds per frame: a speed that
// would be stored as 0 or less (anything below 1) is refused.
bool SV_RoomSpeed(CInstance*, int32_t, const SValue* value) {
    const double speed = AsReal(value);
    // Both tests are needed. 0.7 rounds to 1 but is below 1 and is refused, and a NaN fails speed
    // >= 1.0. A value of 1.9 passes and is stored through Real_TruncToInt32; the check answers
    // false after the report.
    if (Lrint32(speed) <= 0 || !(speed >= 1.0)) {
        Code_Error_Report("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    // With the timer enabled the new speed restarts the timer, and the room's stored speed is left
    // alone.
    if (Run_GameSpeed.enabled) Run_GameSpeed.timer.Init(speed);
    else if (Room_Current) Room_Current->m_speed = Real_TruncToInt32(speed);
    return true;
}

bool GV_BackgroundColour(CInstance*, int32_t, SValue* out) {
    // The uint32 cast makes colours with the top bit set read as positive: a stored -16777216
    // reads as 4278190080. Both spellings of the name use this getter and the Lrint32 setter, so
    // the value survives a write and read.
    out->SetReal(Room_Current ? static_cast<uint32_t>(Room_Current->m_colour) : 0u);
    return true;
}

// ---- backgrounds -------------------------------------------------------------------

template <float SRoomBackground::*F>
bool GV_BackgroundReal(CInstance*, int32_t index, SValue* out) {
    const SRoomBackground* background = BackgroundAt(index);
    // The fields are floats, so a written 0.1 reads back as the nearest float, not the exact
    // double.
    out->SetReal(background ? background->*F : 0.0f);
    return true;
}
template <float SRoomBackground::*F>
bool SV_BackgroundReal(CInstance*, int32_t index, const SValue* value) {
    if (SRoomBackground* background = BackgroundAt(index)) background->*F = static_cast<float>(AsReal(value));
    return true;
}
template <int32_t SRoomBackground::*F>
bool GV_BackgroundInt(CInstance*, int32_t index, SValue* out) {
    const SRoomBackground* background = BackgroundAt(index);
    out->SetReal(background ? background->*F : 0);
    return true;
}
template <int32_t SRoomBackground::*F>
bool SV_BackgroundInt(CInstance*, int32_t index, const SValue* value) {
    if (SRoomBackground* background = BackgroundAt(index)) background->*F = Lrint32(AsReal(value));
    return true;
}
template <bool SRoomBackground::*F>
bool GV_BackgroundFlag(CInstance*, int32_t index, SValue* out) {
    const SRoomBackground* background = BackgroundAt(index);
    out->SetReal((background && background->*F) ? 1.0 : 0.0);
    return true;
}
template <bool SRoomBackground::*F>
bool SV_BackgroundFlag(CInstance*, int32_t index, const SValue* value) {
    if (SRoomBackground* background = BackgroundAt(index)) background->*F = Positive(value);
    return true;
}

// Size of background n's resource, 0 when it names none.
template <bool Width>
bool GV_BackgroundSize(CInstance*, int32_t index, SValue* out) {
    const SRoomBackground* background = BackgroundAt(index);
    int32_t size = 0;
    // Both Background_Exists and a non-null Background_Get are required before the resource's size
    // is used; otherwise the size stays 0.
    if (background && Background_Exists(background->index)) {
        if (const CBackground* resource = Background_Get(background->index))
            size = Width ? resource->GetWidth() : resource->GetHeight();
    }
    out->SetReal(size);
    return true;
}

// ---- views -------------------------------------------------------------------------

template <float SRoomView::*F>
bool GV_ViewReal(CInstance*, int32_t index, SValue* out) {
    const SRoomView* view = ViewAt(index);
    out->SetReal(view ? view->*F : 0.0f);
    return true;
}
// Area and angle writes leave the cached view bounds stale.
template <float SRoomView::*F>
bool SV_ViewReal(CInstance*, int32_t index, const SValue* value) {
    if (SRoomView* view = ViewAt(index)) view->*F = static_cast<float>(AsReal(value));
    // Bounds are marked dirty even when no view was found at the index.
    GR_MarkViewBoundsDirty();
    return true;
}
template <int32_t SRoomView::*F>
bool GV_ViewInt(CInstance*, int32_t index, SValue* out) {
    const SRoomView* view = ViewAt(index);
    out->SetReal(view ? view->*F : 0);
    return true;
}
template <int32_t SRoomView::*F, bool MarksBounds>
bool SV_ViewInt(CInstance*, int32_t index, const SValue* value) {
    if (SRoomView* view = ViewAt(index)) view->*F = Lrint32(AsReal(value));
    // MarksBounds is true only for the port setters; border, speed, object, surface and camera
    // writes leave the bounds alone.
    if (MarksBounds) GR_MarkViewBoundsDirty();
    return true;
}

bool GV_ViewCurrent(CInstance*, int32_t, SValue* out) {
    // The index of the view now being drawn, read-only.
    out->SetReal(Room_CurrentView);
    return true;
}

// ---- input -------------------------------------------------------------------------

bool GV_MouseX(CInstance*, int32_t, SValue* out) {
    // All mouse variables read and write device 0.
    out->SetReal(IO_DeviceMouseX(0));
    return true;
}
bool GV_MouseY(CInstance*, int32_t, SValue* out) {
    out->SetReal(IO_DeviceMouseY(0));
    return true;
}
bool GV_MouseButton(CInstance*, int32_t, SValue* out) {
    // The button state of device 0.
    out->SetReal(IO_MouseButtonDown(0));
    return true;
}
bool SV_MouseButton(CInstance*, int32_t, const SValue* value) {
    // Setting mouse_button passes the rounded value to device 0.
    IO_SetMouseButton(Lrint32(AsReal(value)), 0);
    return true;
}
bool GV_MouseLastButton(CInstance*, int32_t, SValue* out) {
    out->SetReal(IO_MouseLastButton(0));
    return true;
}
bool SV_MouseLastButton(CInstance*, int32_t, const SValue* value) {
    IO_SetMouseLastButton(Lrint32(AsReal(value)), 0);
    return true;
}
bool GV_KeyboardKey(CInstance*, int32_t, SValue* out) {
    // The key code currently held, as IO reports it.
    out->SetReal(IO_GetCurrentKey());
    return true;
}
bool SV_KeyboardKey(CInstance*, int32_t, const SValue* value) {
    IO_SetCurrentKey(Lrint32(AsReal(value)));
    return true;
}
bool GV_KeyboardLastKey(CInstance*, int32_t, SValue* out) {
    out->SetReal(IO_GetLastKey());
    return true;
}
bool SV_KeyboardLastKey(CInstance*, int32_t, const SValue* value) {
    IO_SetLastKey(Lrint32(AsReal(value)));
    return true;
}
bool GV_KeyboardLastChar(CInstance*, int32_t, SValue* out) {
    // Eight bytes hold the encoded character (at most four bytes as UTF-8) and its terminator.
    char text[8];
    char* end = text;
    UTF8_PutChar(&end, static_cast<uint32_t>(IO_GetLastChar()));
    *end = '\0';
    out->SetString(text);
    return true;
}
// The first character of a string, decoded whole so that reading it back gives
// the same character; any other value is ignored.
bool SV_KeyboardLastChar(CInstance*, int32_t, const SValue* value) {
    const SRefString* record = RecordOf(value);
    if (!record || !record->text) return true;
    const char* cursor = record->text;
    // Only the first character of the string is decoded; the rest of the string is ignored.
    IO_SetLastChar(static_cast<int32_t>(UTF8_GetChar(&cursor)));
    return true;
}
bool GV_KeyboardString(CInstance*, int32_t, SValue* out) {
    SetText(out, IO_GetKeyboardString());
    return true;
}
bool SV_KeyboardString(CInstance*, int32_t, const SValue* value) {
    const SRefString* record = RecordOf(value);
    // A non-string value passes null to IO_SetKeyboardString.
    IO_SetKeyboardString(record ? record->text : nullptr);
    return true;
}

// ---- cursor, score display and captions --------------------------------------------

bool GV_CursorSprite(CInstance*, int32_t, SValue* out) {
    // The cursor sprite index, stored rounded.
    out->SetReal(Room_CursorSprite);
    return true;
}
bool SV_CursorSprite(CInstance*, int32_t, const SValue* value) {
    Room_CursorSprite = Lrint32(AsReal(value));
    return true;
}

// One getter and setter pair per display flag, chosen by the flag's address; values go through
// Positive.
template <bool* Flag>
bool GV_Show(CInstance*, int32_t, SValue* out) {
    out->SetReal(*Flag ? 1.0 : 0.0);
    return true;
}
template <bool* Flag>
bool SV_Show(CInstance*, int32_t, const SValue* value) {
    *Flag = Positive(value);
    return true;
}
// Choosing whether the score shows also marks the score caption as chosen.
bool SV_ShowScore(CInstance*, int32_t, const SValue* value) {
    // Only show_score sets the extra Run_ShowScoreSet flag; show_lives and show_health only store
    // their flag.
    Run_ShowScore = Positive(value);
    Run_ShowScoreSet = true;
    return true;
}

template <SRefString** Caption>
bool GV_Caption(CInstance*, int32_t, SValue* out) {
    // A null caption reads as "".
    SetRecord(out, *Caption);
    return true;
}
// The caption shares the assigned string; other values leave it as it is.
template <SRefString** Caption>
bool SV_Caption(CInstance*, int32_t, const SValue* value) {
    // The caption changes only through Run_SetCaption, and only for string values.
    if (value->Kind() == VALUE_STRING) Run_SetCaption(*Caption, value->pString);
    return true;
}

// ---- frame rate, time, events ------------------------------------------------------

bool GV_Fps(CInstance*, int32_t, SValue* out) {
    // fps reads Run_Fps, while fps_real reads Debug_FrameRate.
    out->SetReal(Run_Fps);
    return true;
}
bool GV_FpsReal(CInstance*, int32_t, SValue* out) {
    out->SetReal(Debug_FrameRate);
    return true;
}
bool GV_CurrentTime(CInstance*, int32_t, SValue* out) {
    // Timing_ScriptTime() divided by 1000 before the conversion to a real.
    out->SetReal(static_cast<double>(Timing_ScriptTime() / 1000));
    return true;
}

template <int tm::*F, int Offset>
bool GV_Date(CInstance*, int32_t, SValue* out) {
    // tm counts years from 1900 and months from 0, so the registrations pass offsets of 1900 and
    // 1; tm_mon 0 reads as 1.
    const tm now = Date_CurrentTm();
    out->SetReal(now.*F + Offset);
    return true;
}

template <int32_t SCurrentEvent::*F>
bool GV_Event(CInstance*, int32_t, SValue* out) {
    // Reads the field from Run_CurrentEvent, which holds the event being run.
    out->SetReal(Run_CurrentEvent.*F);
    return true;
}

bool GV_SecureMode(CInstance*, int32_t, SValue* out) {
    // secure_mode always reads 0.
    out->SetReal(0.0);
    return true;
}

// ---- errors ------------------------------------------------------------------------

bool GV_ErrorOccurred(CInstance*, int32_t, SValue* out) {
    out->SetReal(g_ErrorOccurred ? 1.0 : 0.0);
    return true;
}
bool SV_ErrorOccurred(CInstance*, int32_t, const SValue* value) {
    // The threshold is 0.5, unlike Positive: 0.5 sets the flag and 0.4 clears it.
    g_ErrorOccurred = AsReal(value) >= 0.5;
    return true;
}

// error_last assigned by the game, kept until the error road keeps a newer
// error. The error road's record at the time of the assignment is held too, so
// that its address cannot be reused by a newer record while it is compared.
SRefString* s_assignedErrorLast = nullptr;
// Both records hold a reference while set, so the compared address stays alive and cannot be
// reused by a newer record.
SRefString* s_errorRoadRecordAtAssignment = nullptr;
bool s_errorLastAssigned = false;

// Releases both references and goes back to showing the error road's own last error.
void DropAssignedErrorLast() {
    if (s_assignedErrorLast) s_assignedErrorLast->Release();
    if (s_errorRoadRecordAtAssignment) s_errorRoadRecordAtAssignment->Release();
    s_assignedErrorLast = nullptr;
    s_errorRoadRecordAtAssignment = nullptr;
    s_errorLastAssigned = false;
}

// The assigned string wins only while the error road still holds the record it had at assignment.
// Once a newer error is recorded the pointers differ, the assignment is dropped, and the road's
// record is answered.
SRefString* CurrentErrorLast() {
    if (s_errorLastAssigned) {
        if (Code_Error_LastError() == s_errorRoadRecordAtAssignment) return s_assignedErrorLast;
        DropAssignedErrorLast();
    }
    return Code_Error_LastError();
}

bool GV_ErrorLast(CInstance*, int32_t, SValue* out) {
    SetRecord(out, CurrentErrorLast());
    return true;
}
// Shares the assigned string; other values leave the last error as it is.
bool SV_ErrorLast(CInstance*, int32_t, const SValue* value) {
    if (value->Kind() != VALUE_STRING) return true;
    SRefString* record = value->pString;
    SRefString* roadRecord = Code_Error_LastError();
    // The new references are taken before DropAssignedErrorLast releases the old ones. Assigning
    // the same string again, or an unchanged road record, therefore never drops a record to zero
    // references before it is held again.
    if (record) record->AddRef();
    if (roadRecord) roadRecord->AddRef();
    DropAssignedErrorLast();
    s_assignedErrorLast = record;
    s_errorRoadRecordAtAssignment = roadRecord;
    s_errorLastAssigned = true;
    return true;
}

bool GV_ApplicationSurface(CInstance*, int32_t, SValue* out) {
    // The application surface id as a real.
    out->SetReal(GR_ApplicationSurface);
    return true;
}

bool GV_FontTexturePageSize(CInstance*, int32_t, SValue* out) {
    // The page size is handed out as a 64-bit integer value, not a real.
    out->SetInt64(g_FontTexturePageSize);
    return true;
}
// The font cache makes square pages of this side: a side below 1 is refused.
bool SV_FontTexturePageSize(CInstance*, int32_t, const SValue* value) {
    const int32_t size = KLGI32(value, 0);
    // A refused size leaves the current page size unchanged and answers false.
    if (size < 1) return false;
    g_FontTexturePageSize = size;
    return true;
}

// ---- working directory -------------------------------------------------------------

char* s_workingDirectory = nullptr;  // kept until the game ends
// Makes Variable_InitWorkingDirectory run once; only Variable_FreeWorkingDirectory clears it.
bool s_workingDirectorySet = false;

}  // namespace

// ---- view routines shared with the camera code --------------------------------------

bool view_visible_get(CInstance*, int32_t index, SValue* out) {
    // Exported under plain names so that the camera code shares the same view access as these
    // variables.
    const SRoomView* view = ViewAt(index);
    out->SetReal((view && view->visible) ? 1.0 : 0.0);
    return true;
}
bool view_visible_set(CInstance*, int32_t index, const SValue* value) {
    if (SRoomView* view = ViewAt(index)) view->visible = Positive(value);
    return true;
}
// Port writes mark the view bounds dirty (MarksBounds true); surface and camera writes below do
// not.
bool view_xport_get(CInstance* self, int32_t index, SValue* out) { return GV_ViewInt<&SRoomView::xport>(self, index, out); }
bool view_xport_set(CInstance* self, int32_t index, const SValue* value) {
    return SV_ViewInt<&SRoomView::xport, true>(self, index, value);
}
bool view_yport_get(CInstance* self, int32_t index, SValue* out) { return GV_ViewInt<&SRoomView::yport>(self, index, out); }
bool view_yport_set(CInstance* self, int32_t index, const SValue* value) {
    return SV_ViewInt<&SRoomView::yport, true>(self, index, value);
}
bool view_wport_get(CInstance* self, int32_t index, SValue* out) { return GV_ViewInt<&SRoomView::wport>(self, index, out); }
bool view_wport_set(CInstance* self, int32_t index, const SValue* value) {
    return SV_ViewInt<&SRoomView::wport, true>(self, index, value);
}
bool view_hport_get(CInstance* self, int32_t index, SValue* out) { return GV_ViewInt<&SRoomView::hport>(self, index, out); }
bool view_hport_set(CInstance* self, int32_t index, const SValue* value) {
    return SV_ViewInt<&SRoomView::hport, true>(self, index, value);
}
bool view_surface_id_get(CInstance* self, int32_t index, SValue* out) {
    return GV_ViewInt<&SRoomView::surfaceID>(self, index, out);
}
bool view_surface_id_set(CInstance* self, int32_t index, const SValue* value) {
    return SV_ViewInt<&SRoomView::surfaceID, false>(self, index, value);
}
bool view_camera_get(CInstance* self, int32_t index, SValue* out) { return GV_ViewInt<&SRoomView::cameraID>(self, index, out); }
bool view_camera_set(CInstance* self, int32_t index, const SValue* value) {
    return SV_ViewInt<&SRoomView::cameraID, false>(self, index, value);
}

// ---- working directory -------------------------------------------------------------

void Variable_InitWorkingDirectory(const char* gamePath) {
    // The flag is set before the path is checked, so a null or separator-less first path still
    // blocks later calls.
    if (s_workingDirectorySet) return;
    s_workingDirectorySet = true;
    if (!gamePath) return;
    const char* separator = strrchr(gamePath, '/');
    // A backslash is searched only when the path has no '/'.
    if (!separator) separator = strrchr(gamePath, '\\');
    // A separator at the very start, as in "/game", keeps no directory, and the working directory
    // stays "".
    if (!separator || separator == gamePath) return;
    // n keeps the separator: "/a/b/game" gives n = 5 and the directory "/a/b/".
    const size_t n = static_cast<size_t>(separator - gamePath) + 1;
    s_workingDirectory = static_cast<char*>(Code_Alloc(n + 1));
    memcpy(s_workingDirectory, gamePath, n);
    s_workingDirectory[n] = '\0';
    char rule[74];
    // A line of 73 '#' characters printed above and below the directory.
    memset(rule, '#', 73);
    rule[73] = '\0';
    g_pDebugConsole->Output("%s\n", rule);
    g_pDebugConsole->Output("####!!!!$$$$$$ pwd - %s\n", s_workingDirectory);
    g_pDebugConsole->Output("%s\n", rule);
}

// Answers "" until a directory has been kept.
const char* Variable_WorkingDirectory() { return s_workingDirectory ? s_workingDirectory : ""; }

void Variable_FreeWorkingDirectory() {
    Code_Free(s_workingDirectory);
    s_workingDirectory = nullptr;
    // Clearing the flag lets Variable_InitWorkingDirectory set a directory again.
    s_workingDirectorySet = false;
}

// Drops the references held for an assigned error_last.
void Variable_Global_Free() { DropAssignedErrorLast(); }

// ---- registration ------------------------------------------------------------------

void Variable_BuiltIn_RegisterGlobals() {
    // Globals start at the table's current count; every later Add takes the next index, so
    // reordering or inserting lines changes the indexes the compiled game uses.
    Variable_BuiltIn_FirstGlobal = Variable_BuiltIn_Count();
    Variable_BuiltIn_Add("argument_relative", GV_ArgumentRelative, nullptr, false);
    Variable_BuiltIn_Add("argument", GV_Argument, SV_Argument, true);
    // argument0 ... argument15 take the 16 indexes right after argument.
    RegisterArgumentK(std::make_integer_sequence<int, kArgumentVariables>());
    Variable_BuiltIn_Add("argument_count", GV_ArgumentCount, nullptr, false);
    Variable_BuiltIn_Add("debug_mode", GV_DebugMode, nullptr, false);
    Variable_BuiltIn_Add("pointer_invalid", GV_PointerInvalid, nullptr, false);
    Variable_BuiltIn_Add("pointer_null", GV_PointerNull, nullptr, false);
    Variable_BuiltIn_Add("undefined", GV_Undefined, nullptr, false);
    Variable_BuiltIn_Add("NaN", GV_NaN, nullptr, false);
    Variable_BuiltIn_Add("infinity", GV_Infinity, nullptr, false);
    Variable_BuiltIn_Add("room", GV_Room, SV_Room, true);
    Variable_BuiltIn_Add("room_first", GV_RoomFirst, nullptr, false);
    Variable_BuiltIn_Add("room_last", GV_RoomLast, nullptr, false);
    Variable_BuiltIn_Add("transition_kind", GV_TransitionKind, SV_TransitionKind, true);
    Variable_BuiltIn_Add("transition_steps", GV_TransitionSteps, SV_TransitionSteps, true);
    Variable_BuiltIn_Add("score", GV_Score, SV_Score, true);
    Variable_BuiltIn_Add("lives", GV_Lives, SV_Lives, true);
    Variable_BuiltIn_Add("health", GV_Health, SV_Health, true);
    Variable_BuiltIn_Add("game_id", GV_GameId, nullptr, false);
    Variable_BuiltIn_Add("game_guid", GV_GameGuid, nullptr, false);
    Variable_BuiltIn_Add("game_display_name", GV_GameDisplayName, nullptr, false);
    Variable_BuiltIn_Add("game_project_name", GV_GameProjectName, nullptr, false);
    Variable_BuiltIn_Add("game_save_id", GV_GameSaveId, nullptr, false);
    Variable_BuiltIn_Add("working_directory", GV_WorkingDirectory, nullptr, false);
    Variable_BuiltIn_Add("temp_directory", GV_TempDirectory, nullptr, false);
    Variable_BuiltIn_Add("program_directory", GV_ProgramDirectory, nullptr, false);
    Variable_BuiltIn_Add("instance_count", GV_InstanceCount, nullptr, false);
    Variable_BuiltIn_Add("instance_id", GV_InstanceId, nullptr, false);
    Variable_BuiltIn_Add("room_width", GV_RoomInt<&CRoom::m_width>, SV_RoomInt<&CRoom::m_width>, true);
    Variable_BuiltIn_Add("room_height", GV_RoomInt<&CRoom::m_height>, SV_RoomInt<&CRoom::m_height>, true);
    Variable_BuiltIn_Add("room_caption", GV_RoomCaption, SV_RoomCaption, true);
    Variable_BuiltIn_Add("room_speed", GV_RoomSpeed, SV_RoomSpeed, true);
    Variable_BuiltIn_Add("room_persistent", GV_RoomPersistent, SV_RoomPersistent, true);
    // Both spellings share the same getter and setter, so each one reads what the other writes.
    Variable_BuiltIn_Add("background_color", GV_BackgroundColour, SV_RoomInt<&CRoom::m_colour>, true);
    Variable_BuiltIn_Add("background_showcolor", GV_RoomFlag<&CRoom::m_showColour>, SV_RoomFlag<&CRoom::m_showColour>, true);
    Variable_BuiltIn_Add("background_colour", GV_BackgroundColour, SV_RoomInt<&CRoom::m_colour>, true);
    Variable_BuiltIn_Add("background_showcolour", GV_RoomFlag<&CRoom::m_showColour>, SV_RoomFlag<&CRoom::m_showColour>, true);
    Variable_BuiltIn_Add("background_visible", GV_BackgroundFlag<&SRoomBackground::visible>,
                         SV_BackgroundFlag<&SRoomBackground::visible>, true);
    Variable_BuiltIn_Add("background_foreground", GV_BackgroundFlag<&SRoomBackground::foreground>,
                         SV_BackgroundFlag<&SRoomBackground::foreground>, true);
    Variable_BuiltIn_Add("background_index", GV_BackgroundInt<&SRoomBackground::index>,
                         SV_BackgroundInt<&SRoomBackground::index>, true);
    Variable_BuiltIn_Add("background_x", GV_BackgroundReal<&SRoomBackground::x>, SV_BackgroundReal<&SRoomBackground::x>, true);
    Variable_BuiltIn_Add("background_y", GV_BackgroundReal<&SRoomBackground::y>, SV_BackgroundReal<&SRoomBackground::y>, true);
    // Read-only: the size comes from the background resource, not from the room.
    Variable_BuiltIn_Add("background_width", GV_BackgroundSize<true>, nullptr, false);
    Variable_BuiltIn_Add("background_height", GV_BackgroundSize<false>, nullptr, false);
    Variable_BuiltIn_Add("background_htiled", GV_BackgroundFlag<&SRoomBackground::htiled>,
                         SV_BackgroundFlag<&SRoomBackground::htiled>, true);
    Variable_BuiltIn_Add("background_vtiled", GV_BackgroundFlag<&SRoomBackground::vtiled>,
                         SV_BackgroundFlag<&SRoomBackground::vtiled>, true);
    Variable_BuiltIn_Add("background_xscale", GV_BackgroundReal<&SRoomBackground::xscale>,
                         SV_BackgroundReal<&SRoomBackground::xscale>, true);
    Variable_BuiltIn_Add("background_yscale", GV_BackgroundReal<&SRoomBackground::yscale>,
                         SV_BackgroundReal<&SRoomBackground::yscale>, true);
    Variable_BuiltIn_Add("background_hspeed", GV_BackgroundReal<&SRoomBackground::hspeed>,
                         SV_BackgroundReal<&SRoomBackground::hspeed>, true);
    Variable_BuiltIn_Add("background_vspeed", GV_BackgroundReal<&SRoomBackground::vspeed>,
                         SV_BackgroundReal<&SRoomBackground::vspeed>, true);
    Variable_BuiltIn_Add("background_blend", GV_BackgroundInt<&SRoomBackground::blend>,
                         SV_BackgroundInt<&SRoomBackground::blend>, true);
    Variable_BuiltIn_Add("background_alpha", GV_BackgroundReal<&SRoomBackground::alpha>,
                         SV_BackgroundReal<&SRoomBackground::alpha>, true);
    Variable_BuiltIn_Add("view_enabled", GV_RoomFlag<&CRoom::m_enableViews>, SV_RoomFlag<&CRoom::m_enableViews>, true);
    Variable_BuiltIn_Add("view_current", GV_ViewCurrent, nullptr, false);
    Variable_BuiltIn_Add("view_visible", view_visible_get, view_visible_set, true);
    Variable_BuiltIn_Add("view_xview", GV_ViewReal<&SRoomView::xview>, SV_ViewReal<&SRoomView::xview>, true);
    Variable_BuiltIn_Add("view_yview", GV_ViewReal<&SRoomView::yview>, SV_ViewReal<&SRoomView::yview>, true);
    Variable_BuiltIn_Add("view_wview", GV_ViewReal<&SRoomView::wview>, SV_ViewReal<&SRoomView::wview>, true);
    Variable_BuiltIn_Add("view_hview", GV_ViewReal<&SRoomView::hview>, SV_ViewReal<&SRoomView::hview>, true);
    Variable_BuiltIn_Add("view_xport", view_xport_get, view_xport_set, true);
    Variable_BuiltIn_Add("view_yport", view_yport_get, view_yport_set, true);
    Variable_BuiltIn_Add("view_wport", view_wport_get, view_wport_set, true);
    Variable_BuiltIn_Add("view_hport", view_hport_get, view_hport_set, true);
    Variable_BuiltIn_Add("view_angle", GV_ViewReal<&SRoomView::angle>, SV_ViewReal<&SRoomView::angle>, true);
    Variable_BuiltIn_Add("view_hborder", GV_ViewInt<&SRoomView::hborder>, SV_ViewInt<&SRoomView::hborder, false>, true);
    Variable_BuiltIn_Add("view_vborder", GV_ViewInt<&SRoomView::vborder>, SV_ViewInt<&SRoomView::vborder, false>, true);
    Variable_BuiltIn_Add("view_hspeed", GV_ViewInt<&SRoomView::hspeed>, SV_ViewInt<&SRoomView::hspeed, false>, true);
    Variable_BuiltIn_Add("view_vspeed", GV_ViewInt<&SRoomView::vspeed>, SV_ViewInt<&SRoomView::vspeed, false>, true);
    Variable_BuiltIn_Add("view_object", GV_ViewInt<&SRoomView::followObject>, SV_ViewInt<&SRoomView::followObject, false>,
                         true);
    Variable_BuiltIn_Add("view_surface_id", view_surface_id_get, view_surface_id_set, true);
    Variable_BuiltIn_Add("view_camera", view_camera_get, view_camera_set, true);
    Variable_BuiltIn_Add("mouse_x", GV_MouseX, nullptr, false);
    Variable_BuiltIn_Add("mouse_y", GV_MouseY, nullptr, false);
    Variable_BuiltIn_Add("mouse_button", GV_MouseButton, SV_MouseButton, true);
    Variable_BuiltIn_Add("mouse_lastbutton", GV_MouseLastButton, SV_MouseLastButton, true);
    Variable_BuiltIn_Add("keyboard_key", GV_KeyboardKey, SV_KeyboardKey, true);
    Variable_BuiltIn_Add("keyboard_lastkey", GV_KeyboardLastKey, SV_KeyboardLastKey, true);
    Variable_BuiltIn_Add("keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar, true);
    Variable_BuiltIn_Add("keyboard_string", GV_KeyboardString, SV_KeyboardString, true);
    Variable_BuiltIn_Add("cursor_sprite", GV_CursorSprite, SV_CursorSprite, true);
    Variable_BuiltIn_Add("show_score", GV_Show<&Run_ShowScore>, SV_ShowScore, true);
    Variable_BuiltIn_Add("show_lives", GV_Show<&Run_ShowLives>, SV_Show<&Run_ShowLives>, true);
    Variable_BuiltIn_Add("show_health", GV_Show<&Run_ShowHealth>, SV_Show<&Run_ShowHealth>, true);
    Variable_BuiltIn_Add("caption_score", GV_Caption<&Run_CaptionScore>, SV_Caption<&Run_CaptionScore>, true);
    Variable_BuiltIn_Add("caption_lives", GV_Caption<&Run_CaptionLives>, SV_Caption<&Run_CaptionLives>, true);
    Variable_BuiltIn_Add("caption_health", GV_Caption<&Run_CaptionHealth>, SV_Caption<&Run_CaptionHealth>, true);
    Variable_BuiltIn_Add("fps", GV_Fps, nullptr, false);
    Variable_BuiltIn_Add("fps_real", GV_FpsReal, nullptr, false);
    Variable_BuiltIn_Add("current_time", GV_CurrentTime, nullptr, false);
    // The tm fields are turned into calendar numbers by the offsets given as template arguments.
    Variable_BuiltIn_Add("current_year", GV_Date<&tm::tm_year, 1900>, nullptr, false);
    Variable_BuiltIn_Add("current_month", GV_Date<&tm::tm_mon, 1>, nullptr, false);
    Variable_BuiltIn_Add("current_day", GV_Date<&tm::tm_mday, 0>, nullptr, false);
    Variable_BuiltIn_Add("current_weekday", GV_Date<&tm::tm_wday, 0>, nullptr, false);
    Variable_BuiltIn_Add("current_hour", GV_Date<&tm::tm_hour, 0>, nullptr, false);
    Variable_BuiltIn_Add("current_minute", GV_Date<&tm::tm_min, 0>, nullptr, false);
    Variable_BuiltIn_Add("current_second", GV_Date<&tm::tm_sec, 0>, nullptr, false);
    Variable_BuiltIn_Add("event_type", GV_Event<&SCurrentEvent::type>, nullptr, false);
    Variable_BuiltIn_Add("event_number", GV_Event<&SCurrentEvent::subtype>, nullptr, false);
    Variable_BuiltIn_Add("event_object", GV_Event<&SCurrentEvent::objectIndex>, nullptr, false);
    Variable_BuiltIn_Add("event_action", GV_Event<&SCurrentEvent::actionNumber>, nullptr, false);
    Variable_BuiltIn_Add("secure_mode", GV_SecureMode, nullptr, false);
    Variable_BuiltIn_Add("error_occurred", GV_ErrorOccurred, SV_ErrorOccurred, true);
    Variable_BuiltIn_Add("error_last", GV_ErrorLast, SV_ErrorLast, true);
    Variable_BuiltIn_Add("application_surface", GV_ApplicationSurface, nullptr, false);
    Variable_BuiltIn_Add("font_texture_page_size", GV_FontTexturePageSize, SV_FontTexturePageSize, true);
    // Registered last, so its variables take the indexes after font_texture_page_size.
    InitKaltoVariables();
}
