// The runtime error road: formatting, the report header and call trace, the
// dialog text, and the once-only showing of an error.
#include "Code/Code_Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_String.h"
#include "Code/Code_VM.h"
#include "Debug/Debug_Link.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Object/Object_Main.h"
#include "Platform/Mutex.h"
#include "Room/Room_Main.h"
#include "Run/Run_State.h"
#include "TimeLine/TimeLine_Main.h"

// Services of areas that join the runner later: until one is linked in, the
// error road goes without it (no input state to clear).
void IO_Clear() __attribute__((weak));

bool g_VMErrorsSuppressed = false;
bool g_VMErrorRaised = false;
bool g_ErrorAborting = false;
bool g_ErrorOccurred = false;
bool g_ErrorDialogsOn = true;
bool g_ErrorHeadless = false;
bool g_ErrorsAllFatal = false;
bool VM_BadRefTolerance = false;
const char* g_pDebuggerErrorText = nullptr;
CErrorForm* g_pErrorForm = nullptr;

namespace {

constexpr int32_t kMessageSize = 1024;      // VM_Error's formatted message
constexpr int32_t kHeaderSize = 32768;      // header cut at 32767 characters
constexpr int32_t kStreamStart = 102400;    // first capacity of a report text
constexpr int32_t kPieceSize = 16384;       // one formatted piece of a report text

const char kHashLine[] =
    "############################################################################################\n";
const char kDashLine[] =
    "--------------------------------------------------------------------------------------------\n";
static_assert(sizeof kHashLine == 94 && sizeof kDashLine == 94, "92 characters and a line break");

// Holds the address of the compiled code's head variable rather than a frame, so each trace read
// through it sees whatever frames are linked at that moment; null means no trace at all.
SCallTraceFrame** s_callTraceHead = nullptr;
// Owns one reference to the kept record: Code_Error_Show drops it when a newer error replaces it,
// and Code_Error_Reset drops it when clearing.
SRefString* s_lastError = nullptr;
// The current error text; tracked copy, null for none.
char* s_currentText = nullptr;

// The copy is made before the old text is freed, so passing the current text itself (as
// Code_Error_SetText(Code_Error_LastText()) would) still copies valid bytes.
void SetCurrentText(const char* text) {
    char* copy = String_Dup(text ? text : "");
    Code_Free(s_currentText);
    s_currentText = copy;
}

// Where the interpreter is, when bytecode is running: the unit's name (or the
// script the source names), the line and its text.
struct SInterpreterPlace {
    // running is set once a frame with a unit exists; hasSource only once a line entry is found
    // and the frame's source is non-empty; line stays -1 and lineText "" otherwise.
    bool running = false;
    bool hasSource = false;
    char name[256] = {};
    int32_t line = -1;
    const char* lineText = "";
};

// Starts from the frame's codeName; when VMLineTable_LineNumber hands back a file name, that
// replaces it and is released here with free, so that callee must return memory from malloc.
SInterpreterPlace InterpreterPlace() {
    SInterpreterPlace place;
    const SVMFrame* f = g_pCurrentVMFrame;
    if (!f || !f->unit) return place;
    place.running = true;
    snprintf(place.name, sizeof place.name, "%s", f->codeName ? f->codeName : "");
    const SVMLineEntry* entry = VMLineTable_Find(f->lines, f->lineBytes, f->instructionOffset);
    if (!entry || !f->source || !f->source[0]) return place;
    place.hasSource = true;
    char* file = nullptr;
    place.line = VMLineTable_LineNumber(entry, f->source, &file);
    if (file) {
        snprintf(place.name, sizeof place.name, "%s", file);
        free(file);
    }
    place.lineText = VMLineTable_LineText(entry, f->source);
    return place;
}

// The action number an interpreted object event's name carries at its end.
int32_t ActionNumberOf(const SInterpreterPlace& place, int32_t fallback) {
    // Only when the place has source and its name starts with "vnx_Object": the trailing digit run
    // is read, so a name ending in "_12" gives 12, and a name without trailing digits gives the
    // fallback.
    if (!place.hasSource || strncmp(place.name, "vnx_Object", 10) != 0) return fallback;
    const size_t n = strlen(place.name);
    size_t digits = n;
    while (digits > 0 && place.name[digits - 1] >= '0' && place.name[digits - 1] <= '9') --digits;
    return digits < n ? atoi(place.name + digits) : fallback;
}

// The header naming where the game was, by the current event type.
void FormatHeader(char* header, const char* prefix, const char* message, const SInterpreterPlace& place) {
    const SCurrentEvent& ev = Run_CurrentEvent;
    // The fallback shows the stored action number plus one, so a stored 0 prints as action number
    // 1.
    const int32_t actionNumber = ActionNumberOf(place, ev.actionNumber + 1);
    // Every case writes at most kHeaderSize bytes including the terminator, so a long message is
    // cut inside the header; the shader case writes its own fixed heading and does not use the
    // prefix.
    switch (ev.type) {
        case EVENT_TIMELINE:
            snprintf(header, kHeaderSize, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s",
                     prefix, actionNumber, ev.subtype, TimeLine_GetName(ev.objectIndex), message);
            break;
        case EVENT_SHADER:
            snprintf(header, kHeaderSize, "%s%s\n\n\n%s\n",
                     ev.fragmentShaderFailed ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                             : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                     ev.shaderName ? ev.shaderName : "", message);
            break;
        case EVENT_ROOMCREATION:
            snprintf(header, kHeaderSize, "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", prefix,
                     Room_GetName(ev.room), message);
            break;
        default:
            snprintf(header, kHeaderSize, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix,
                     actionNumber, GetEventName(ev.type, ev.subtype), Object_GetName(ev.objectIndex), message);
            break;
    }
}

// The dash line is always written, even with no compiled code; frames are then walked from the
// newest to the bottom through previous, and a negative line leaves out the "(line n)" part.
void AppendCallTrace(VMTextStream& stream) {
    stream.Append(kDashLine);
    if (!s_callTraceHead) return;
    for (const SCallTraceFrame* frame = *s_callTraceHead; frame; frame = frame->previous) {
        const char* name = frame->name ? frame->name : "";
        if (frame->line < 0) stream.Output("called from - %s\n", name);
        else stream.Output("called from - %s (line %d)\n", name, frame->line);
    }
}

// Appends the n bytes at line, then CR LF when the line ends there.
void PutLine(VMTextStream& out, const char* line, const char* end, bool lineBreak) {
    // Append ignores counts of zero, so an empty piece between two breaks adds only the CR LF.
    out.Append(line, static_cast<int32_t>(end - line));
    if (lineBreak) out.Append("\r\n");
}

}  // namespace

// ---- call trace -----------------------------------------------------------------

void Code_Error_SetCallTraceHead(SCallTraceFrame** head) { s_callTraceHead = head; }
SCallTraceFrame** Code_Error_GetCallTraceHead() { return s_callTraceHead; }

// ---- report text ----------------------------------------------------------------

VMTextStream::VMTextStream() : m_capacity(0), m_length(0), m_text(nullptr) {
    m_text = static_cast<char*>(Code_Alloc(kStreamStart));
    if (m_text) {
        m_capacity = kStreamStart;
        m_text[0] = '\0';
    }
}

VMTextStream::~VMTextStream() { Code_Free(m_text); }

void VMTextStream::Append(const char* bytes, int32_t n) {
    if (n <= 0) return;
    // Two bytes of slack keep room for the terminator. For example, at capacity 102400 and length
    // 102390, appending 20 gives 102412 >= 102400, so the text grows to 102400 + 20 + 1024 =
    // 103444.
    if (static_cast<int64_t>(m_length) + n + 2 >= m_capacity) {
        const int64_t grown = static_cast<int64_t>(m_capacity) + n + 1024;
        if (grown > INT32_MAX) return;  // a report text stays below 2 GiB
        char* text = static_cast<char*>(Code_Realloc(m_text, static_cast<size_t>(grown)));
        // When growth fails or would pass INT32_MAX, the bytes are dropped and the text keeps its
        // earlier contents.
        if (!text) return;
        m_text = text;
        m_capacity = static_cast<int32_t>(grown);
    }
    memcpy(m_text + m_length, bytes, static_cast<size_t>(n));
    m_length += n;
    // The terminator is rewritten after every append, so Text() can always be read as a C string.
    m_text[m_length] = '\0';
}

void VMTextStream::Output(const char* format, ...) {
    if (!format) return;
    char piece[kPieceSize];
    va_list args;
    va_start(args, format);
    // vsnprintf answers the length the whole piece would need; only kPieceSize - 1 bytes are in
    // piece, so a 20000-character result is appended as 16383.
    int n = vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    if (n < 0) return;
    if (n >= kPieceSize) n = kPieceSize - 1;
    Append(piece, n);
}

void VMTextStream::Append(const char* text) {
    if (!text) return;
    const size_t n = strlen(text);
    // Lengths past INT32_MAX are capped here, and the growth check then refuses them.
    Append(text, n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n));
}

// ---- error form -----------------------------------------------------------------

CErrorForm::CErrorForm() : text(nullptr), canContinue(false) {}

CErrorForm::~CErrorForm() { Code_Free(text); }

// Copying before freeing lets a caller pass form->text itself.
void CErrorForm::SetText(const char* newText, bool newCanContinue) {
    char* copy = String_Dup(newText ? newText : "");
    Code_Free(text);
    text = copy;
    canContinue = newCanContinue;
}

// The form is created once and kept in g_pErrorForm; nothing here deletes it.
CErrorForm* Code_Error_CreateForm() {
    if (!g_pErrorForm) g_pErrorForm = new CErrorForm();
    return g_pErrorForm;
}

int Code_Error_MessageBox(CErrorForm* form) {
    const char* text = (form && form->text) ? form->text : "";
    // The text goes to the debug console and the answer is 1 whatever the text.
    g_pDebugConsole->Output("Vornic: %s\n", text);
    return 1;
}

// ---- entries --------------------------------------------------------------------

void VM_Error(const char* format, ...) {
    // The flag is raised before the suppression check, so code that evaluates with errors
    // suppressed can test g_VMErrorRaised afterwards to see that something failed.
    g_VMErrorRaised = true;
    if (g_VMErrorsSuppressed) return;
    char text[kMessageSize];
    text[0] = '\0';
    if (format) {
        va_list args;
        va_start(args, format);
        // The message is cut at 1023 characters; a null format reports an empty message.
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    // Errors raised through VM_Error are always reported as fatal.
    Code_Error_Report(text, true);
    // A fatal error ends the game; what follows is the shell's choice.
    game_end_native(0, nullptr);
}

void Code_Error_Report(const char* message, bool fatal) {
    // Code_Error_Show takes this same lock while it is still held here, so the lock is entered
    // twice by one thread on this path.
    MutexLock lock(Code_RuntimeLock());
    Run_ExitCode = 1;
    if (!message) message = "";
    // The current text keeps only the bare message, stored before the header is built.
    SetCurrentText(message);

    char* header = static_cast<char*>(Code_Alloc(kHeaderSize));
    // When the header cannot be allocated, the exit code and current text are already set but
    // nothing is shown or kept as the last error.
    if (!header) return;
    const SInterpreterPlace place = InterpreterPlace();
    FormatHeader(header, fatal ? "FATAL " : "", message, place);

    VMTextStream trace;
    AppendCallTrace(trace);

    VMTextStream full;
    full.Append(kHashLine);
    full.Append(header);
    full.Append("\n");
    // The framed text is: hash line, header, the interpreter's place when bytecode runs (with line
    // and line text when source is known), hash line, then the dash line and call trace.
    if (place.running) {
        if (place.hasSource) full.Output(" at %s (line %d) - %s\n", place.name, place.line, place.lineText);
        else full.Output("at %s\n", place.name);
    }
    full.Append(kHashLine);
    full.Append(trace.Text());
    Code_Free(header);

    // While an earlier fatal error is ending the game the text is built and dropped;
    // Code_Error_Show checks the same flag again under the lock.
    if (!g_ErrorAborting) Code_Error_Show(full.Text(), fatal);
}

void Code_Error_Show(const char* text, bool fatal) {
    MutexLock lock(Code_RuntimeLock());
    if (g_ErrorAborting) return;
    text = text ? MessageText_Hook(text) : "";
    // The game option turns every shown error into a fatal one, whatever the caller passed.
    fatal = fatal || g_ErrorsAllFatal;

    if (!g_ErrorHeadless && g_ErrorDialogsOn) {
        // A non-fatal error takes the dialog's answer: with no debugger connected
        // Code_Error_FormatText answers true, so the error becomes fatal; with one connected it
        // answers false and the game goes on. Headless or with dialogs off, fatal keeps its value.
        if (fatal) Code_Error_FormatText(text, false);
        else fatal = Code_Error_FormatText(text, true);
    }
    if (IO_Clear) IO_Clear();

    // The new record is made before the old reference is released, and it holds the text as
    // returned by MessageText_Hook.
    SRefString* record = new SRefString(text);
    if (s_lastError) s_lastError->DecRef();
    s_lastError = record;

    // While errors are suppressed the console line is skipped, but the record and g_ErrorOccurred
    // are still set.
    if (!g_VMErrorsSuppressed) g_pReleaseConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurred = true;

    if (fatal) {
        // Once set, later reports and shows return early until Code_Error_Reset clears it.
        g_ErrorAborting = true;
        Run_PendingRoom = ROOM_ABORTGAME;
    }
}

bool Code_Error_FormatText(const char* text, bool canContinue) {
    if (!text) text = "";
    VMTextStream out;
    // The dialog text opens with CR LF, a line of underscores and CR LF.
    out.Append("\r\n___________________________________________\r\n");

    // A CR or LF ends the line; one CR or LF right after it belongs to the same break.
    const char* line = text;
    const char* p = text;
    while (*p) {
        // Any CR or LF writes the line with CR LF, and one more CR or LF right after it is
        // swallowed, so "a\r\nb" and "a\n\nb" both become "a", CR LF, "b".
        if (*p == '\r' || *p == '\n') {
            PutLine(out, line, p, true);
            ++p;
            if (*p == '\r' || *p == '\n') ++p;
            line = p;
        } else if (*p == '\t') {
            // A tab ends the current piece without a break and is replaced by seven spaces.
            PutLine(out, line, p, false);
            out.Append("       ");
            ++p;
            line = p;
        } else {
            ++p;
        }
    }
    // Whatever follows the last break or tab is written without a trailing break.
    PutLine(out, line, p, false);

    CErrorForm* form = Code_Error_CreateForm();
    form->SetText(out.Text(), canContinue);

    // With a debugger connected, the text is exposed through g_pDebuggerErrorText only while the
    // game waits, and the false answer keeps a non-fatal error non-fatal.
    if (Debug_IsConnected()) {
        g_pDebuggerErrorText = form->text;
        Debug_WaitWhilePaused();
        g_pDebuggerErrorText = nullptr;
        return false;
    }
    Code_Error_MessageBox(form);
    return true;
}

// ---- state ----------------------------------------------------------------------

SRefString* Code_Error_LastError() { return s_lastError; }

// Answers "" rather than null, so callers can print it directly.
const char* Code_Error_LastText() { return s_currentText ? s_currentText : ""; }

void Code_Error_SetText(const char* text) { SetCurrentText(text); }

// Clears only the error state; the suppression, dialog, headless and all-fatal switches and the
// error form are left as they are.
void Code_Error_Reset() {
    MutexLock lock(Code_RuntimeLock());
    g_ErrorAborting = false;
    g_ErrorOccurred = false;
    g_VMErrorRaised = false;
    Code_Free(s_currentText);
    s_currentText = nullptr;
    if (s_lastError) s_lastError->DecRef();
    s_lastError = nullptr;
}
