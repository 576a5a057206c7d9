// Function objects and their calls; Function.prototype; the Function and
// Array constructors.
#include "Javascript/JS_Function.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Object.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

// Calls function objects for the object runtime. JS_CallFunction is the common path: it guards the
// nesting depth, replaces this with a bound this stored in secondValue, then runs a native routine
// through RunNative or script code through RunScript. The answer is JS_EXCEPTION whenever
// g_JSException is pending afterwards. Accessors go through JS_CallAccessorHalf, and
// Function.prototype's apply and call reach JS_CallFunction after choosing this through
// ThisFromArgument. Script code runs only through the runner table g_pJSScriptRunner. Arguments
// objects, instanceof tests and the Array constructor's length rules are also here.
extern const SJSScriptRunner g_JSInterpreterRunner;  // JS_ScriptRunner.cpp
const SJSScriptRunner* g_pJSScriptRunner = &g_JSInterpreterRunner;

namespace {

// Nested calls made through the object runtime; a getter or call that recurses
// without end stops here with a runtime error instead of exhausting the stack.
int s_callDepth = 0;
// Counts only calls entered through JS_CallFunction and JS_CallAccessorHalf, which share
// s_callDepth.
constexpr int kCallDepthLimit = 256;

// Increments on entry only when below the limit; otherwise it raises VM_Error and ok stays false.
// The destructor decrements only what was incremented, so the counter balances on every return
// path.
struct SCallDepth {
    bool ok;
    SCallDepth() : ok(s_callDepth < kCallDepthLimit) {
        if (ok)
            ++s_callDepth;
        else
            VM_Error("Too many nested calls of script functions (limit %d)", kCallDepthLimit);
    }
    ~SCallDepth() {
        if (ok) --s_callDepth;
    }
};

// The routine sees the object as both self and other. A null result is replaced by a scratch value
// the caller never sees.
void RunNative(TScriptRoutine routine, CScriptObject* self, SValue* result, int argc, SValue* args) {
    SValue scratch;
    GC_PushOwner(self);
    routine(result ? *result : scratch, JS_AsSelf(self), JS_AsSelf(self), argc, args);
    GC_PopOwner();
}

// Runs a script function's code with a fresh locals object (steps shared by
// calls, getters and setters). Answers the code's flags.
void RunScript(CScriptFunction* function, CScriptObject* self, SValue* result, int argc, SValue* args, bool forCall) {
    // With no runner, or a function that has no script, nothing runs and result is left untouched.
    const SJSScriptRunner* runner = g_pJSScriptRunner;
    if (!runner || !function->script) return;
    // Chaining the new locals to the function's scope object lets the code reach its enclosing
    // variables.
    CScriptObject* locals = VM_NewLocals(runner->localsSize(function->script));
    if (function->scope.Kind() == VALUE_OBJECT && function->scope.pObj) locals->scopeNext = function->scope.pObj;
    const uint32_t flags = runner->codeFlags(function->script);
    std::vector<SValue> padded;
    // Only calls pad: when the function's length exceeds argc and is below 65536, the arguments
    // are copied into a longer list of default values. For example, length 3 called with 1
    // argument runs with argc 3.
    if (forCall) {
        const double length = JS_FunctionLength(function);
        if (length > argc && length < 65536) {
            padded.resize(static_cast<size_t>(length));
            for (int i = 0; i < argc; ++i) padded[static_cast<size_t>(i)] = args[i];
            args = padded.data();
            argc = static_cast<int>(length);
        }
    }
    SValue argumentsObject;
    if (flags & 1u) JS_NewArgumentsObject(&argumentsObject, function, argc, args, false);
    SValue scratch;
    runner->run(function->script, self, result ? result : &scratch, locals, argc, args,
                argumentsObject.Kind() == VALUE_OBJECT ? argumentsObject.pObj : nullptr);
    // Calls keep the locals when bit 0 or bit 1 of the flags is set; getters and setters keep them
    // only for bit 1. Otherwise the locals are taken out of the remembered sets before being
    // recycled.
    const uint32_t keep = forCall ? 3u : 2u;
    if (!(flags & keep)) {
        GC_RemoveFromRememberedSets(locals);
        CScriptObject::Recycle(locals, true);
    }
}

// Chooses this from argument 0: an object is used as is, and a number, string or boolean is
// wrapped through F_JS_ToObject. No argument, any other kind, or a failed wrap gives the global
// object.
CScriptObject* ThisFromArgument(int argc, SValue* args) {
    if (argc < 1) return reinterpret_cast<CScriptObject*>(g_pGlobal);
    const SValue& value = args[0];
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: {
            SValue object = SValue::Unset();
            if (F_JS_ToObject(&object, value) == JS_DONE && object.Kind() == VALUE_OBJECT) return object.pObj;
            return reinterpret_cast<CScriptObject*>(g_pGlobal);
        }
        case VALUE_OBJECT: return value.pObj;
        default: return reinterpret_cast<CScriptObject*>(g_pGlobal);
    }
}

CScriptFunction* AsFunction(CInstance* self) {
    CScriptObject* object = JS_Self(self);
    return JS_IsFunctionObject(object) ? static_cast<CScriptFunction*>(object) : nullptr;
}

// An Array object whose elements are copies of the values, flags 6.
void ArrayOfValues(SValue* result, int argc, SValue* args) {
    JS_Array_Create(result, argc);
    CScriptObject* store = JS_ElementStore(result->pObj);
    for (int i = 0; i < argc; ++i) JS_Array_SetElement(store, i, args[i]);
}

}  // namespace

// An absent or non-number "length" gives 0, and so does NaN, so callers can compare the result
// with argc directly.
double JS_FunctionLength(CScriptObject* function) {
    const SValue* cell = function->FindSlot(Code_Variable_SlotOf(function, "length"));
    if (!cell || !JS_IsNumberKind(cell->Kind())) return 0.0;
    const double d = JS_NumberOf(*cell);
    return std::isnan(d) ? 0.0 : d;
}

CScriptFunction* JS_NewFunction(TScriptRoutine routine, double length) {
    SValue made;
    made.InitNewFunctionObject();
    auto* function = static_cast<CScriptFunction*>(made.pObj);
    JS_SetupObject(function, g_JSFunctionPrototype, "Function");
    function->routine = routine;
    function->hasInstance = JS_Function_HasInstance;
    function->AddRealProperty("length", length, 0);
    return function;
}

int JS_Call(CScriptObject* self, SValue* result, const SValue& function, int argc, SValue* args) {
    if (function.Kind() != VALUE_OBJECT || !JS_IsFunctionObject(function.pObj)) return JS_NOT_CONVERTIBLE;
    return JS_CallFunction(self, result, static_cast<CScriptFunction*>(function.pObj), argc, args);
}

// When the depth limit is hit, VM_Error has already been raised and the answer is JS_DONE. A
// function with neither script nor routine runs nothing.
int JS_CallFunction(CScriptObject* self, SValue* result, CScriptFunction* function, int argc, SValue* args) {
    SCallDepth depth;
    if (!depth.ok) return JS_DONE;
    if (function->secondValue.Kind() == VALUE_OBJECT && function->secondValue.pObj) self = function->secondValue.pObj;
    if (!function->script) {
        if (function->routine) RunNative(function->routine, self, result, argc, args);
    } else {
        RunScript(function, self, result, argc, args, true);
    }
    return g_JSException.pending ? JS_EXCEPTION : JS_DONE;
}

// A getter (argument null) or setter half of an accessor record.
int JS_CallAccessorHalf(CScriptObject* object, CScriptObject* self, SValue* result, const SValue* argument) {
    // Tries the native routine first, then a "[[Call_Cpp_Builtin]]" pointer called as a getter or
    // setter with index 0, and then script code. Script code runs without padding, because forCall
    // is false.
    if (!JS_IsFunctionObject(object)) return JS_NOT_CONVERTIBLE;
    SCallDepth depth;
    if (!depth.ok) return JS_DONE;
    auto* function = static_cast<CScriptFunction*>(object);
    // The setter receives a copy of the argument, not the caller's value.
    SValue value = argument ? *argument : SValue();
    const int argc = argument ? 1 : 0;
    if (function->routine) {
        RunNative(function->routine, self, result, argc, argument ? &value : nullptr);
    } else if (const SValue* builtin = function->FindPropertyByName("[[Call_Cpp_Builtin]]");
               builtin && builtin->Kind() == VALUE_PTR && builtin->ptr) {
        GC_PushOwner(self);
        if (argument)
            reinterpret_cast<TSetVarRoutine>(builtin->ptr)(JS_AsSelf(self), 0, &value);
        else
            reinterpret_cast<TGetVarRoutine>(builtin->ptr)(JS_AsSelf(self), 0, result);
        GC_PopOwner();
    } else if (function->script) {
        RunScript(function, self, result, argc, argument ? &value : nullptr, false);
    }
    return g_JSException.pending ? JS_EXCEPTION : JS_DONE;
}

// "length" is the real argument count, while the element store has max(argc, function length)
// slots. Length 4 with 1 argument gives 4 slots, 3 of them undefined. A length above 65536 falls
// back to argc.
void JS_NewArgumentsObject(SValue* out, CScriptFunction* function, int argc, SValue* args, bool strict) {
    CScriptObject* object = JS_NewPlainObjectWith(g_JSObjectPrototype, "Arguments");
    GC_PushOwner(object);
    object->getOwnProperty = JS_Arguments_GetOwnProperty;
    object->AddRealProperty("length", argc, 6);
    double length = JS_FunctionLength(function);
    if (length < argc) length = argc;
    if (length > 65536) length = argc;
    const int32_t count = static_cast<int32_t>(length);
    // The store is kept in the object's internal slot 1, and each copied argument slot gets flags
    // 7.
    CScriptObject* store = CScriptObject::Allocate(count, VALUE_UNDEFINED, count > 0);
    store->variableCount = count;
    JS_StoreObject(object, JS_Slot(object, 1), store, 6);
    GC_PushOwner(store);
    for (int i = 0; i < argc; ++i) {
        store->slots[i] = args[i];
        store->slots[i].flags = 7;
    }
    GC_PopOwner();
    // Only non-strict arguments objects get "callee", pointing at the function.
    if (!strict) {
        SValue callee;
        callee.pObj = function;
        callee.kind = VALUE_OBJECT;
        callee.flags = 6;
        JS_DefineOwnProperty(object, "callee", &callee, false);
    }
    GC_PopOwner();
    out->SetUndefined();
    out->pObj = object;
    out->kind = VALUE_OBJECT;
}

// Answers 0 when the value is not an object, and 2 when the constructor's internal slot 0 holds no
// prototype object. Otherwise it walks the value's prototype chain, answering 1 when the prototype
// appears and 0 when the chain ends or 100000 links have been passed.
int JS_Function_HasInstance(CScriptObject* constructor, const SValue& value) {
    if (value.Kind() != VALUE_OBJECT || !value.pObj) return 0;
    const SValue* slot0 = JS_FindInternal(constructor, 0);
    if (!slot0 || slot0->Kind() != VALUE_OBJECT || !slot0->pObj) return 2;
    int guard = 0;
    for (CScriptObject* o = value.pObj->prototype; o && guard < 100000; o = o->prototype, ++guard)
        if (o == slot0->pObj) return 1;
    return 0;
}

// ---- Function.prototype ---------------------------------------------------------------------------

void JS_Function_toString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* object = JS_Self(self);
    if (!object || !object->className || strcmp(object->className, "Function") != 0) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    char text[1024];
    // A script function shows the runner's name for its code, as in "function foo() {}". Anything
    // else shows its routine's address, or a null pointer for a non-function.
    if (JS_IsFunctionObject(object) && static_cast<CScriptFunction*>(object)->script && g_pJSScriptRunner) {
        auto* function = static_cast<CScriptFunction*>(object);
        snprintf(text, sizeof text, "function %s() {}", g_pJSScriptRunner->name(function->script));
    } else {
        void* routine = JS_IsFunctionObject(object) ? reinterpret_cast<void*>(static_cast<CScriptFunction*>(object)->routine)
                                                    : nullptr;
        snprintf(text, sizeof text, "function %p() {}", routine);
    }
    result.SetString(text);
}

void JS_Function_apply(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptFunction* function = AsFunction(self);
    if (!function) {
        JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
        return;
    }
    CScriptObject* thisObject = ThisFromArgument(argc, args);
    // A missing, undefined or null list calls with no arguments, while any other non-object throws
    // TypeError.
    if (argc < 2 || args[1].Kind() == VALUE_UNDEFINED || args[1].Kind() == VALUE_NULL) {
        JS_CallFunction(thisObject, &result, function, 0, nullptr);
        return;
    }
    if (args[1].Kind() != VALUE_OBJECT || !args[1].pObj) {
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        return;
    }
    CScriptObject* list = args[1].pObj;
    SValue lengthValue = SValue::Unset();
    JS_GetValue(list, &lengthValue, "length");
    SValue integer = SValue::Real(0);
    // The list's length goes through F_JS_ToUint32; a throwing conversion returns with the
    // exception pending. Counts above 65536 throw RangeError.
    if (F_JS_ToUint32(&integer, lengthValue) == JS_EXCEPTION) return;
    double n = JS_NumberOf(integer);
    if (std::isnan(n) || n < 0) n = 0;
    if (n > 65536) {  // more arguments than any call can take
        JS_ThrowRangeError("NoMessage");
        return;
    }
    std::vector<SValue> values(static_cast<size_t>(n));
    // Elements are read by the names "0" to "n-1", and missing ones become undefined: {length: 2,
    // 0: "a"} calls with ("a", undefined).
    for (size_t i = 0; i < values.size(); ++i) {
        char name[24];
        snprintf(name, sizeof name, "%zu", i);
        JS_GetValue(list, &values[i], name);
        if (values[i].Kind() == VALUE_UNSET) values[i].kind = VALUE_UNDEFINED;
    }
    JS_CallFunction(thisObject, &result, function, static_cast<int>(values.size()), values.data());
}

void JS_Function_call(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptFunction* function = AsFunction(self);
    if (!function) {
        JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
        return;
    }
    CScriptObject* thisObject = ThisFromArgument(argc, args);
    // Argument 0 becomes this and the rest shift down one place; argc 1 or less calls with no
    // arguments.
    JS_CallFunction(thisObject, &result, function, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
}

void JS_ThrowTypeErrorNoMessage(SValue&, CInstance*, CInstance*, int, SValue*) { JS_ThrowTypeError("NoMessage"); }

// The bound function copies the target's slots, routine, code, scope and construct entry. Its
// "caller" and "arguments" are accessors whose halves both throw TypeError.
void JS_Function_bind(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptFunction* target = AsFunction(self);
    if (!target) {
        JS_ThrowTypeError("Using Function.prototype.bind on a non-callable object");
        return;
    }
    SValue made;
    made.InitNewFunctionObject();
    auto* bound = static_cast<CScriptFunction*>(made.pObj);
    GC_PushOwner(bound);
    bound->CopySlotsFrom(target);
    // Calling the bound function runs the target's routine or code with the bound this.
    JS_SetupObject(bound, g_JSFunctionPrototype, "Function");
    bound->routine = target->routine;
    bound->script = target->script;
    bound->code = target->code;
    bound->scope = target->scope;
    bound->construct = target->construct;
    bound->hasInstance = JS_Function_HasInstance;
    bound->AddObjectProperty("caller", JS_NewAccessorFromNatives(JS_ThrowTypeErrorNoMessage, JS_ThrowTypeErrorNoMessage), 0);
    bound->AddObjectProperty("arguments", JS_NewAccessorFromNatives(JS_ThrowTypeErrorNoMessage, JS_ThrowTypeErrorNoMessage),
                             0);
    const int boundCount = argc > 1 ? argc - 1 : 0;
    // "length" is recomputed only when the copied slots include one. It is the target's length
    // through F_JS_ToInt32 minus the bound count, at least 0: length 3 bound with one argument
    // gives 2.
    if (bound->HasProperty("length")) {
        SValue targetLength = SValue::Real(0);
        F_JS_ToInt32(&targetLength, SValue::Real(JS_FunctionLength(target)));
        const double length = JS_NumberOf(targetLength) - boundCount;
        bound->AddRealProperty("length", length > 0 ? length : 0.0, 0);
    }
    CScriptObject* thisObject = ThisFromArgument(argc, args);
    // The chosen this is stored in secondValue, which JS_CallFunction puts in place of self. The
    // write barrier records the new reference.
    bound->secondValue.pObj = thisObject;
    bound->secondValue.kind = VALUE_OBJECT;
    if (thisObject) GC_WriteBarrier(bound, thisObject);
    // The bound arguments are kept as a list of values (never as an Array
    // length: bind(o, -1) must not throw).
    SValue boundArgs;
    ArrayOfValues(&boundArgs, boundCount, argc > 1 ? args + 1 : nullptr);
    bound->AddObjectProperty("[[BoundArgs]]", boundArgs.pObj, 0);
    GC_PopOwner();
    result = made;
}

// Does nothing and leaves result as the caller passed it.
void JS_Function_Construct(SValue&, CInstance*, CInstance*, int, SValue*) {}

void JS_FunctionPrototype_Call(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetUndefined(); }

// A single numeric argument is a length. An integer must lie in 0 to 4294967295, and a real must
// also be whole and not NaN; otherwise RangeError is thrown. Array(3) gives three empty elements
// and Array(2.5) throws. Any other single argument becomes the only element, so Array("3") is
// ["3"]. Any other count lists all arguments.
void JS_Array_Construct(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc == 1) {
        const SValue& a = args[0];
        double length = -1;
        if (a.Kind() == VALUE_INT32 || a.Kind() == VALUE_INT64) {
            const double d = JS_NumberOf(a);
            if (d < 0 || d > 4294967295.0) {
                JS_ThrowRangeError("NoMessage");
                return;
            }
            length = d;
        } else if (a.Kind() == VALUE_REAL) {
            const double d = a.real;
            if (std::isnan(d) || d < 0 || d > 4294967295.0 || d != std::floor(d)) {
                JS_ThrowRangeError("NoMessage");
                return;
            }
            length = d;
        }
        if (length >= 0) {
            // Lengths above 16777216 also throw RangeError before the store is resized.
            if (length > static_cast<double>(1u << 24)) {  // beyond what an element store may hold
                JS_ThrowRangeError("NoMessage");
                return;
            }
            JS_Array_Create(&result, 0);
            CScriptObject* store = JS_ElementStore(result.pObj);
            JS_ElementStore_Resize(store, static_cast<int32_t>(length));
            store->variableCount = static_cast<int32_t>(length);
            return;
        }
        JS_Array_Create(&result, 1);
        CScriptObject* store = JS_ElementStore(result.pObj);
        // The argument's flags are saved and written back to slot 0 after the store, so the
        // element keeps them whatever JS_Array_SetElement sets.
        const uint32_t flags = a.flags;
        JS_Array_SetElement(store, 0, a);
        store->slots[0].flags = flags;
        return;
    }
    ArrayOfValues(&result, argc, args);
}
