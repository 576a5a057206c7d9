// Function objects and calls: bound this, native and script paths, arguments
// objects, getters and setters, Function.prototype and the Function and Array
// constructors.
#pragma once
#include <cstdint>

#include "Code/Code_ScriptObject.h"
#include "Code/Code_Value.h"

class CInstance;

// Status 1 unless the value is a function object; else JS_CallFunction.
int JS_Call(CScriptObject* self, SValue* result, const SValue& function, int argc, SValue* args);
// Status 0, or 2 when a script exception is pending. result may be null.
int JS_CallFunction(CScriptObject* self, SValue* result, CScriptFunction* function, int argc, SValue* args);
void JS_NewArgumentsObject(SValue* out, CScriptFunction* function, int argc, SValue* args, bool strict);
// A function object: class "Function", prototype Function.prototype, default
// hooks, the routine and "length" (flags 0).
CScriptFunction* JS_NewFunction(TScriptRoutine routine, double length);
// "length" of a function, read as a number (0 when absent).
double JS_FunctionLength(CScriptObject* function);
int JS_Function_HasInstance(CScriptObject* constructor, const SValue& value);

// How script functions run (the interpreter by default; null: a script
// function runs nothing).
struct SJSScriptRunner {
    // Runs code with self and other both this.
    void (*run)(void* script, CScriptObject* self, SValue* result, CScriptObject* locals, int argc, SValue* args,
                CScriptObject* argumentsObject);
    int32_t (*localsSize)(void* script);
    uint32_t (*codeFlags)(void* script);   // bit 0 uses its arguments object, bit 1 locals captured
    int32_t (*argumentCount)(void* script);
    const char* (*name)(void* script);
    // The locals object of the running activation (marked as captured), or null.
    CScriptObject* (*captureLocals)();
    // The script record of a script index, null when there is none.
    void* (*scriptOf)(int32_t index);
};
extern const SJSScriptRunner* g_pJSScriptRunner;

void JS_Function_toString(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Function_apply(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Function_call(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Function_bind(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_ThrowTypeErrorNoMessage(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Function_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_FunctionPrototype_Call(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Array_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

// The object behind the self pointer of a routine called by the object runtime.
inline CScriptObject* JS_Self(CInstance* self) { return reinterpret_cast<CScriptObject*>(self); }
inline CInstance* JS_AsSelf(CScriptObject* object) { return reinterpret_cast<CInstance*>(object); }
