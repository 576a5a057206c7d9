// Error objects, the exception state, the handler search and the throw helpers.
#include "Javascript/JS_Error.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"

// Builds the error objects of each kind and keeps the one exception state that native routines and
// the interpreter share. A throw stores its value in g_JSException, and JS_FindExceptionHandler
// walks the activations from innermost outward, popping call frames that have no try record, until
// a record supplies a catch or finally position to resume at. While the exception travels, pending
// makes calls answer JS_EXCEPTION. Try records form one linked stack per code context: JS_TryHook
// pushes them and JS_TryUnhook pops them. Catch and finally blocks end through JS_FinishCatch and
// JS_FinishFinally.
CScriptObject* g_JSErrorPrototype = nullptr;
CScriptObject* g_JSEvalErrorPrototype = nullptr;
CScriptObject* g_JSRangeErrorPrototype = nullptr;
CScriptObject* g_JSReferenceErrorPrototype = nullptr;
CScriptObject* g_JSSyntaxErrorPrototype = nullptr;
CScriptObject* g_JSTypeErrorPrototype = nullptr;
CScriptObject* g_JSURIErrorPrototype = nullptr;

SExceptionState g_JSException;
// The handler search and JS_TryHook reach the interpreter only through this table; with it null,
// JS_TryHook pushes nothing and no handler is found.
const SJSActivations* g_pJSActivations = &g_VMActivations;

namespace {

// Maps each code context to the head of its try-record list. An entry may remain with a null head
// after its last record is unhooked.
std::unordered_map<void*, STryRecord*>& TryStacks() {
    static std::unordered_map<void*, STryRecord*> stacks;
    return stacks;
}

void* InnermostContext() {
    const SJSActivations* a = g_pJSActivations;
    if (!a) return nullptr;
    void* activation = a->innermost();
    return activation ? a->codeContext(activation) : nullptr;
}

// A context counts as empty both when it has no entry and when its entry's head is null.
bool TryStackEmpty(void* context) {
    auto it = TryStacks().find(context);
    return it == TryStacks().end() || it->second == nullptr;
}

// The script call stack as error objects carry it: the runtime keeps none.
const char* CallStackText() { return ""; }

}  // namespace

// ---- error objects ---------------------------------------------------------------------------------

void JS_Error_Create(const char* kindName, CScriptObject* prototype, SValue& result, int argc, SValue* args) {
    // Every kind gets class "Error", which JS_Error_toString checks. A missing argument gives an
    // empty message. GC_PushOwner brackets the allocations that follow.
    CScriptObject* error = JS_NewPlainObjectWith(prototype, "Error");
    GC_PushOwner(error);
    error->AddStringProperty("message", argc > 0 ? KLGS(args, 0) : "", 0);
    error->AddStringProperty("name", kindName, 0);
    error->AddStringProperty("callstack", CallStackText(), 0);
    CScriptObject* slot0 = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    slot0->AddObjectProperty("constructor", error, 6);
    JS_StoreObject(error, JS_Slot(error, 0), slot0, 6);
    GC_PopOwner();
    result.SetUndefined();
    result.pObj = error;
    result.kind = VALUE_OBJECT;
}

// The constructor function's internal slot 0 holds the new prototype, and its construct entry is
// the same routine. The prototype is also written to *place when one is given, so the kind's
// global can be set before its constructor first runs.
CScriptObject* JS_Error_MakePrototype(const char* kindName, TScriptRoutine constructor, CScriptObject** place,
                                      CScriptObject* parent) {
    CScriptObject* prototype = JS_NewPlainObjectWith(parent, "[[Error]]");
    prototype->AddStringProperty("name", kindName, 6);
    prototype->AddStringProperty("message", "", 6);
    prototype->AddObjectProperty("toString", JS_NewFunction(JS_Error_toString, 0), 6);
    CScriptFunction* function = JS_NewFunction(constructor, 0);
    function->construct = constructor;
    JS_StoreObject(function, JS_Slot(function, 0), prototype, 6);
    prototype->AddObjectProperty("constructor", function, 0);
    if (place) *place = prototype;
    return function;
}

void JS_Error_toString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* object = JS_Self(self);
    if (!object || !object->className || strcmp(object->className, "Error") != 0) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    SValue name = SValue::Unset(), message = SValue::Unset();
    JS_GetValue(object, &name, "name");
    JS_GetValue(object, &message, "message");
    SValue nameText = JS_MakeString(""), messageText = JS_MakeString("");
    if (name.Kind() != VALUE_UNSET && F_JS_ToString(&nameText, name) == JS_EXCEPTION) return;
    if (message.Kind() != VALUE_UNSET && F_JS_ToString(&messageText, message) == JS_EXCEPTION) return;
    const char* n = JS_TextOf(nameText);
    const char* m = JS_TextOf(messageText);
    SJSStringBuffer text;
    JS_StringBuffer_Append(&text, n);
    // The separator appears only when both parts are non-empty: "RangeError" and "bad" give
    // "RangeError: bad", an empty message gives "RangeError", and an empty name gives "bad".
    if (*n && *m) JS_StringBuffer_Append(&text, ": ");
    JS_StringBuffer_Append(&text, m);
    result.SetString(text.text ? text.text : "");
    JS_StringBuffer_Free(&text);
}

// Defines JS_<Kind>_Construct for each kind. The prototype global is read at call time, so
// JS_Error_MakePrototype must have set it first.
#define ERROR_KIND(Kind, Name)                                                                  \
    void JS_##Kind##_Construct(SValue& result, CInstance*, CInstance*, int argc, SValue* args) { \
        JS_Error_Create(Name, g_JS##Kind##Prototype, result, argc, args);                         \
    }
ERROR_KIND(Error, "Error")
ERROR_KIND(EvalError, "EvalError")
ERROR_KIND(RangeError, "RangeError")
ERROR_KIND(ReferenceError, "ReferenceError")
ERROR_KIND(SyntaxError, "SyntaxError")
ERROR_KIND(TypeError, "TypeError")
ERROR_KIND(URIError, "URIError")
#undef ERROR_KIND

// ---- exceptions --------------------------------------------------------------------------------------

STryRecord** JS_TryStack(void* codeContext) { return &TryStacks()[codeContext]; }

// Frees every record of one context and drops its entry. An empty map skips the lookup, and an
// absent context is left alone.
void JS_TryStack_Clear(void* codeContext) {
    if (TryStacks().empty()) return;  // the common case: no try record anywhere
    auto it = TryStacks().find(codeContext);
    if (it == TryStacks().end()) return;
    while (STryRecord* record = it->second) {
        it->second = record->next;
        delete record;
    }
    TryStacks().erase(it);
}

void JS_Exception_Reset() {
    for (auto& entry : TryStacks()) {
        while (STryRecord* record = entry.second) {
            entry.second = record->next;
            delete record;
        }
    }
    TryStacks().clear();
    g_JSException.pending = false;
    g_JSException.inFlight = false;
    g_JSException.value.SetUndefined();
    g_JSException.resumeActivation = nullptr;
    g_JSException.pendingContext = nullptr;
}

void JS_FindExceptionHandler() {
    const SJSActivations* a = g_pJSActivations;
    // For each activation, call frames are popped while the current context has no try record and
    // the depth is above zero. The nearest frame with a record becomes current, or popping stops
    // at depth zero.
    for (void* activation = a ? a->innermost() : nullptr; activation; activation = a->outer(activation)) {
        void* context = a->codeContext(activation);
        while (context && a->callDepth(activation) > 0 && TryStackEmpty(context)) {
            a->popCallFrame(activation);
            context = a->codeContext(activation);
        }
        // Both flags are set for each activation visited, so routines returning through it answer
        // JS_EXCEPTION even when the search goes on outward.
        g_JSException.pending = true;
        g_JSException.pendingContext = context;
        if (!context || TryStackEmpty(context)) continue;
        const STryRecord* record = *JS_TryStack(context);
        // The innermost record decides: its catch position if it has one, else its finally
        // position. A record with neither sends the search to the next activation, and the record
        // stays on its stack.
        const int32_t position = record->catchPosition != -1 ? record->catchPosition : record->finallyPosition;
        if (position == -1) continue;
        a->resumeAt(activation, position);
        g_JSException.resumeActivation = activation;
        return;
    }
    // When no activation takes the exception, it is reported as fatal, unless it does not convert
    // to a string; then nothing is reported.
    g_JSException.pending = false;
    g_JSException.resumeActivation = nullptr;
    SValue text = SValue::Unset();
    F_JS_ToString(&text, g_JSException.value);
    if (text.Kind() != VALUE_STRING) return;
    const char* callstack = "NO CALLSTACK";
    SValue stack = SValue::Unset();
    if (g_JSException.value.Kind() == VALUE_OBJECT && g_JSException.value.pObj) {
        JS_GetOwnPropertyViaHook(g_JSException.value.pObj, &stack, "callstack");
        if (stack.Kind() == VALUE_STRING) callstack = JS_TextOf(stack);
    }
    char message[1024];
    snprintf(message, sizeof message, "Unable to find a handler for exception %s\n%s\n", JS_TextOf(text), callstack);
    if (a && a->unhandled) a->unhandled(message);
    else VM_Error("%s", message);
}

// Argument 0 is the catch position and argument 1 the finally position, each -1 when missing. With
// no running context nothing is pushed. The hooked callback then fills the record's resume fields.
void JS_TryHook(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    void* context = InnermostContext();
    if (!context) return;
    STryRecord** head = JS_TryStack(context);
    auto* record = new STryRecord{*head, argc > 0 ? KLGI32(args, 0) : -1, argc > 1 ? KLGI32(args, 1) : -1};
    *head = record;
    const SJSActivations* a = g_pJSActivations;
    if (a && a->hooked) a->hooked(a->innermost(), record);
}

// With no entry or an empty stack this does nothing. The entry itself stays, holding a null head
// once its last record is popped.
void JS_TryUnhook(SValue&, CInstance*, CInstance*, int, SValue*) {
    void* context = InnermostContext();
    if (!context) return;
    auto it = TryStacks().find(context);
    if (it == TryStacks().end() || !it->second) return;
    STryRecord* record = it->second;
    it->second = record->next;
    delete record;
}

void JS_Throw(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    GC_PushOwner(nullptr);
    g_JSException.value = argc > 0 ? args[0] : SValue();
    GC_PopOwner();
    g_JSException.inFlight = true;
    JS_FindExceptionHandler();
}

void JS_FinishCatch(SValue&, CInstance*, CInstance*, int, SValue*) {
    g_JSException.inFlight = false;
    g_JSException.pending = false;
    g_JSException.resumeActivation = nullptr;
}

// An exception still in flight after a finally block (no catch ended it) resumes its outward
// search, and result receives the thrown value. Otherwise this does nothing.
void JS_FinishFinally(SValue& result, CInstance*, CInstance*, int, SValue*) {
    if (!g_JSException.inFlight) return;
    JS_FindExceptionHandler();
    result = g_JSException.value;
}

namespace {

// Builds an error of one kind with message as its only argument and throws it:
// JS_ThrowTypeError("x") throws a TypeError whose message is "x".
void ThrowKind(TScriptRoutine construct, const char* message) {
    SValue argument = JS_MakeString(message);
    SValue error;
    construct(error, nullptr, nullptr, 1, &argument);
    SValue ignored;
    JS_Throw(ignored, nullptr, nullptr, 1, &error);
}

}  // namespace

void JS_ThrowTypeError(const char* message) { ThrowKind(JS_TypeError_Construct, message); }
void JS_ThrowReferenceError(const char* message) { ThrowKind(JS_ReferenceError_Construct, message); }
void JS_ThrowSyntaxError(const char* message) { ThrowKind(JS_SyntaxError_Construct, message); }
void JS_ThrowRangeError(const char* message) { ThrowKind(JS_RangeError_Construct, message); }
