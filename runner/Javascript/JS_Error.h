// Error objects and script exceptions. Throwing records the exception, chooses
// the handler in an interpreter activation and makes every native routine on
// the way back return status 2 until the interpreter resumes at the handler.
#pragma once
#include <cstdint>

#include "Code/Code_ScriptObject.h"
#include "Code/Code_Value.h"

class CInstance;

// ---- error objects -----------------------------------------------------------------------
extern CScriptObject* g_JSErrorPrototype;
extern CScriptObject* g_JSEvalErrorPrototype;
extern CScriptObject* g_JSRangeErrorPrototype;
extern CScriptObject* g_JSReferenceErrorPrototype;
extern CScriptObject* g_JSSyntaxErrorPrototype;
extern CScriptObject* g_JSTypeErrorPrototype;
extern CScriptObject* g_JSURIErrorPrototype;

void JS_Error_Create(const char* kindName, CScriptObject* prototype, SValue& result, int argc, SValue* args);
CScriptObject* JS_Error_MakePrototype(const char* kindName, TScriptRoutine constructor, CScriptObject** place,
                                      CScriptObject* parent);
void JS_Error_toString(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Error_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_EvalError_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_RangeError_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_ReferenceError_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_SyntaxError_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_TypeError_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_URIError_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

// ---- exception state ----------------------------------------------------------------------
struct STryRecord {
    STryRecord* next;
    int32_t catchPosition;    // byte offset, -1 for none
    int32_t finallyPosition;  // byte offset, -1 for none
    // What the interpreter resumes the handler with: its stack top when the
    // record was pushed (-1: the level's floor) and its self and other then.
    int32_t stackPosition = -1;
    void* self = nullptr;
    void* other = nullptr;
};

struct SExceptionState {
    bool pending = false;     // travelling outward: calls answer status 2
    bool inFlight = false;    // set by a throw, cleared when a catch block ends
    SValue value;             // the thrown value
    void* resumeActivation = nullptr;
    void* pendingContext = nullptr;
};
extern SExceptionState g_JSException;

// The interpreter's activations as the handler search sees them (innermost
// first). Installed by the interpreter; without it no handler is ever found.
struct SJSActivations {
    void* (*innermost)();
    void* (*outer)(void* activation);
    void* (*codeContext)(void* activation);   // the current call frame's context, or null
    int32_t (*callDepth)(void* activation);
    void (*popCallFrame)(void* activation);   // depth - 1; the caller's context becomes current
    void (*resumeAt)(void* activation, int32_t position);  // resume position and its instruction word
    // Fills a new try record with what resuming at it needs (may be null).
    void (*hooked)(void* activation, STryRecord* record);
    // Raises the fatal error of an exception no handler takes (may be null:
    // then the runtime's error entry).
    void (*unhandled)(const char* text);
};
// The interpreter's activations (Code_VM_Exec.cpp).
extern const SJSActivations g_VMActivations;
extern const SJSActivations* g_pJSActivations;

// The try-record stack of a code context (the head pointer lives here).
STryRecord** JS_TryStack(void* codeContext);
void JS_TryStack_Clear(void* codeContext);

void JS_FindExceptionHandler();
// Back to idle (a new game, a test).
void JS_Exception_Reset();

void JS_TryHook(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_TryUnhook(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Throw(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_FinishCatch(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_FinishFinally(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

void JS_ThrowTypeError(const char* message);
void JS_ThrowReferenceError(const char* message);
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowRangeError(const char* message);
