// The runtime error road. VM_Error is the entry every subsystem uses; it frames
// the message with Code_Error_Report (where the game was, the call trace) and
// shows it once with Code_Error_Show. A fatal error ends the game at the end of
// the frame.
#pragma once
#include <cstdint>

#include "Platform/DebugConsole.h"

struct SRefString;

// ---- call trace ---------------------------------------------------------------
// Every compiled script and event links one of these, on its own stack, at the
// head of the call-trace list while it runs, and restores the previous head on
// every exit (also when unwinding).
struct SCallTraceFrame {
    SCallTraceFrame* previous;  // the caller's frame, null at the bottom
    const char* name;           // the compiled routine's name, e.g. "vnx_Script_scrLoadSave"
    int32_t line;               // current source line; 0 at entry, negative: no line
};

// The head variable lives in the compiled game's data; the runtime keeps its
// address (null: no compiled code, the trace is empty).
void Code_Error_SetCallTraceHead(SCallTraceFrame** head);
SCallTraceFrame** Code_Error_GetCallTraceHead();

// ---- entries --------------------------------------------------------------------
// Formats the message (cut at 1024 bytes) and reports it as fatal, then ends the
// game. While errors are suppressed it only raises the flag.
void VM_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Frames the message with the event header and the call trace and shows it,
// unless an earlier fatal error is ending the game. Sets the exit code to 1.
void Code_Error_Report(const char* message, bool fatal);

// Shows an already framed text once: dialog (the log on this platform), input
// cleared, kept as the last error, logged as "ERROR!!! :: %s". Fatal: the game
// ends (pending room -400) and later errors are not shown.
void Code_Error_Show(const char* text, bool fatal);

// Builds the dialog text (CR LF line breaks, tabs as seven spaces) into the error
// form and shows it; true when the player's only choice ends the game.
bool Code_Error_FormatText(const char* text, bool canContinue);

// The error dialog of the runner: the formatted text and whether the player may
// go on. One form exists, created on first use (or at start-up).
class CErrorForm {
public:
    CErrorForm();
    ~CErrorForm();
    CErrorForm(const CErrorForm&) = delete;
    CErrorForm& operator=(const CErrorForm&) = delete;

    // Takes a tracked copy of the text.
    void SetText(const char* text, bool canContinue);

    char* text;  // tracked; null until the first error
    bool canContinue;
};
extern CErrorForm* g_pErrorForm;
// Creates the error form when it does not exist yet ("Create Error Form").
CErrorForm* Code_Error_CreateForm();

// Shows the form's text where the platform's message alert would be: the log.
// Answers 1.
int Code_Error_MessageBox(CErrorForm* form);

// ---- state ----------------------------------------------------------------------
extern bool g_VMErrorsSuppressed;  // trapped: set by callers that evaluate something that may fail
extern bool g_VMErrorRaised;       // set by every error entry, also while suppressed
extern bool g_ErrorAborting;       // set by the first fatal error; nothing more is shown
extern bool g_ErrorOccurred;       // set by every error shown (error_occurred)
extern bool g_ErrorDialogsOn;      // show error dialogs (on; "-noerrors" clears it)
extern bool g_ErrorHeadless;       // "-headless": nothing is displayed
extern bool g_ErrorsAllFatal;      // the game option that makes every error fatal
// "VMBadRefsIgnore" of debug_event: a variable reference the interpreter cannot
// resolve reads as undefined instead of raising an error. Calls are not affected.
extern bool VM_BadRefTolerance;
// The dialog text while a connected debugger is shown the error, else null.
extern const char* g_pDebuggerErrorText;

// The kept last error (the full framed text, read by error_last); null before the
// first error shown. The record belongs to the error road: AddRef to keep it.
SRefString* Code_Error_LastError();

// The current error text: the message of the latest error reported (without its
// header and trace), or what Code_Error_SetText stored; "" when none.
const char* Code_Error_LastText();
// Replaces the current error text (a failing script's "In script %s:\n%s").
void Code_Error_SetText(const char* text);

// Clears the aborting, error-occurred and error-raised state, the current error
// text and the kept last error (the runner re-initialising after the game ended).
void Code_Error_Reset();

// ---- report text ----------------------------------------------------------------
// The text a report is composed into: a console whose output appends. Starts
// with room for 102400 bytes; each formatted piece is cut at 16 KiB.
class VMTextStream : public DebugConsole {
public:
    VMTextStream();
    ~VMTextStream() override;
    VMTextStream(const VMTextStream&) = delete;
    VMTextStream& operator=(const VMTextStream&) = delete;

    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    // Appends the text whole (no 16 KiB cut).
    void Append(const char* text);
    void Append(const char* bytes, int32_t n);

    const char* Text() const { return m_text ? m_text : ""; }
    int32_t Length() const { return m_length; }

private:
    int32_t m_capacity;
    int32_t m_length;
    char* m_text;
};
