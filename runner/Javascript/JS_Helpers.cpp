// The language-support built-ins, for-in iteration and the helper registration.
#include "Javascript/JS_Helpers.h"

#include <cstdio>
#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_Slot.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"
#include "Platform/DebugConsole.h"

namespace {

// Every helper below is defined through this macro, so all share the one signature that
// Code_RegisterBuiltin takes in kHelpers: the answer is written into result in place, and args
// holds argc values.
#define JS_ROUTINE(name) void name(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args)

// result is reset with SetUndefined before the pointer and kind are stored. A null object still
// yields a value of object kind.
void SetObject(SValue& result, CScriptObject* object) {
    result.SetUndefined();
    result.pObj = object;
    result.kind = VALUE_OBJECT;
}

// With no argument only a newline is printed. result is left as the caller passed it.
JS_ROUTINE(F_Print) {
    (void)result, (void)self, (void)other;
    g_pDebugConsole->Output("%s\n", argc > 0 ? KLGS(args, 0) : "");
}

// Shared by four registered names. Passing the text through "%s" keeps any '%' in the script's
// message from being read as a format directive.
JS_ROUTINE(F_Fail) {
    (void)result, (void)self, (void)other;
    VM_Error("%s", argc > 0 ? KLGS(args, 0) : "");
}

// A missing argument reads as unset and gives "undefined". Null gives "object", and an object
// gives "function" only when JS_IsFunctionObject accepts it. Any kind not listed gives
// "[[unknown]]".
JS_ROUTINE(F_TypeOf) {
    (void)self, (void)other;
    const SValue value = argc > 0 ? args[0] : SValue::Unset();
    const char* text;
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: text = "number"; break;
        case VALUE_STRING: text = "string"; break;
        case VALUE_UNDEFINED:
        case VALUE_UNSET: text = "undefined"; break;
        case VALUE_OBJECT: text = JS_IsFunctionObject(value.pObj) ? "function" : "object"; break;
        case VALUE_NULL: text = "object"; break;
        case VALUE_BOOL: text = "boolean"; break;
        default: text = "[[unknown]]"; break;
    }
    result.SetString(text);
}

// args[0] is the constructor. Its construct hook gets the remaining argc - 1 arguments, with args
// shifted by one, and writes the new value straight into result.
JS_ROUTINE(F_New) {
    if (argc >= 1 && args[0].Kind() == VALUE_OBJECT) {
        CScriptObject* object = args[0].pObj;
        if (!JS_IsFunctionObject(object)) {
            JS_ThrowTypeError("Trying to construct something that isn't a function");
            return;
        }
        auto* constructor = static_cast<CScriptFunction*>(object);
        if (!constructor->construct) {
            JS_ThrowTypeError("Trying to construct something that does not have a constructor");
            return;
        }
        // The push and pop must stay paired. Every early return happens before the push, so none
        // skips the pop.
        GC_PushOwner(constructor);
        constructor->construct(result, JS_AsSelf(constructor), other, argc - 1, args + 1);
        GC_PopOwner();
        return;
    }
    (void)self;
    // A present value that is not an object gives a TypeError. An absent or unset one gives a
    // ReferenceError.
    if (argc >= 1 && args[0].Kind() != VALUE_UNSET)
        JS_ThrowTypeError("Trying to construct something which isn't an object");
    else
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
}

// The argument cell itself is overwritten through args, not only result. With no argument only
// result is cleared.
JS_ROUTINE(F_Delete) {
    (void)self, (void)other;
    if (argc > 0) args[0].SetUndefined();
    result.SetUndefined();
}

// args[0] is the right-hand constructor and args[1] the left-hand value. A missing left side is
// reported before a missing right side.
JS_ROUTINE(F_InstanceOf) {
    (void)self, (void)other;
    const SValue constructor = argc > 0 ? args[0] : SValue::Unset();
    const SValue value = argc > 1 ? args[1] : SValue::Unset();
    if (value.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (constructor.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    // Setting false here, before the remaining checks, means the null-pointer return below still
    // leaves a definite false in result.
    result.SetBool(false);
    if (constructor.Kind() != VALUE_OBJECT) {
        JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
        return;
    }
    if (!constructor.pObj) return;
    if (!JS_IsFunctionObject(constructor.pObj)) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    auto* function = static_cast<CScriptFunction*>(constructor.pObj);
    if (!function->hasInstance) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    // A hasInstance answer of 1 means true and 2 becomes a TypeError. Any other answer gives
    // false.
    const int answer = function->hasInstance(function, value);
    if (answer == 2) {
        JS_ThrowTypeError("Left-hand side of instanceof is not an object");
        return;
    }
    result.SetBool(answer == 1);
}

JS_ROUTINE(F_This) {
    (void)other, (void)argc, (void)args;
    // Both this and other go through JS_Self and SetObject, so a self that maps to no object
    // yields a null object value.
    SetObject(result, JS_Self(self));
}
JS_ROUTINE(F_Other) {
    (void)self, (void)argc, (void)args;
    SetObject(result, JS_Self(other));
}
JS_ROUTINE(F_Null) {
    (void)self, (void)other, (void)argc, (void)args;
    // SetUndefined clears the old contents; only the kind is then changed to null.
    result.SetUndefined();
    result.kind = VALUE_NULL;
}
JS_ROUTINE(F_GlobalScope) {
    (void)self, (void)other, (void)argc, (void)args;
    // The global instance is handed out as a script object by pointer reinterpretation, without
    // conversion.
    SetObject(result, reinterpret_cast<CScriptObject*>(g_pGlobal));
}

// The array is created with &result as its owner argument. Each argument is then stored at its own
// index through Code_SetArrayElement while a null GC owner is pushed.
JS_ROUTINE(F_NewVNXArray) {
    (void)self, (void)other;
    result.SetUndefined();
    result.kind = VALUE_ARRAY;
    result.pArray = SRefArray::New(&result);
    GC_PushOwner(nullptr);
    for (int i = 0; i < argc; ++i) Code_SetArrayElement(&result, &args[i], i);
    GC_PopOwner();
}

JS_ROUTINE(F_NewArray) {
    (void)self, (void)other;
    // The capacity is at least 8: argc 3 creates room for 8, argc 12 for 12. That keeps the slot
    // writes below within the store.
    JS_Array_Create(&result, argc > 8 ? argc : 8);
    CScriptObject* store = JS_ElementStore(result.pObj);
    GC_PushOwner(store);
    // The element count is set before the copy loop. Every copied element gets the same flags
    // value 7 that F_NewObject gives its properties.
    store->variableCount = argc;
    for (int i = 0; i < argc; ++i) {
        store->slots[i] = args[i];
        store->slots[i].flags = 7;
    }
    GC_PopOwner();
}

// Arguments are read as name/value pairs, with each name converted by F_JS_ToString. With argc 5
// the pairs are (0,1) and (2,3), and argument 4 is dropped. A name whose cell cannot be obtained
// is skipped.
JS_ROUTINE(F_NewObject) {
    (void)self, (void)other;
    CScriptObject* object = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    GC_PushOwner(object);
    for (int i = 0; i + 1 < argc; i += 2) {
        SValue name = SValue::Unset();
        F_JS_ToString(&name, args[i]);
        SValue* cell = object->GetOrAddPropertyByName(JS_TextOf(name));
        if (!cell) continue;
        *cell = args[i + 1];
        cell->flags = 7;
    }
    GC_PopOwner();
    SetObject(result, object);
}

JS_ROUTINE(F_NewProperty) {
    (void)self, (void)other;
    // Slot 0 takes argument 1 and slot 1 takes argument 0. A missing or non-object argument leaves
    // a null pointer, and the write barrier runs only for a real object.
    CScriptObject* record = JS_NewAccessorRecord();
    for (int32_t half = 0; half < 2; ++half) {
        // Argument 0 is the setter, argument 1 the getter.
        const int argument = half == 0 ? 1 : 0;
        SValue* cell = record->GetOrAddSlot(half);
        cell->pObj = argument < argc && args[argument].Kind() == VALUE_OBJECT ? args[argument].pObj : nullptr;
        cell->kind = VALUE_ACCESSOR;
        cell->flags = 0;
        if (cell->pObj) GC_WriteBarrier(record, cell->pObj);
    }
    SetObject(result, record);
}

JS_ROUTINE(F_ScriptRef) {
    (void)self, (void)other;
    const SJSScriptRunner* runner = g_pJSScriptRunner;
    // With no argument the index is -1. If there is no runner, no scriptOf hook or no script for
    // the index, the function returns and leaves result untouched.
    const int32_t index = argc > 0 ? KLGI32(args, 0) - 100000 : -1;
    void* script = runner && runner->scriptOf ? runner->scriptOf(index) : nullptr;
    if (!script) return;
    SValue made;
    made.InitNewFunctionObject();
    auto* function = static_cast<CScriptFunction*>(made.pObj);
    // The function stays a GC owner while its properties, scope and prototype object are created.
    // result receives it only after the pop.
    GC_PushOwner(function);
    JS_SetupObject(function, g_JSFunctionPrototype, "Function");
    function->hasInstance = JS_Function_HasInstance;
    function->construct = JS_ScriptFunction_Construct;
    function->script = script;
    // "length" is taken from the runner's argument count for the script, added with flags 0.
    function->AddRealProperty("length", runner->argumentCount(script), 0);
    // The scope is set only when the runner has a captureLocals hook and it yields an object.
    // Otherwise scope keeps what InitNewFunctionObject gave it.
    if (CScriptObject* locals = runner->captureLocals ? runner->captureLocals() : nullptr) {
        function->scope.pObj = locals;
        function->scope.kind = VALUE_OBJECT;
        GC_WriteBarrier(function, locals);
    }
    CScriptObject* prototype = JS_NewPlainObjectWith(g_JSObjectPrototype, "FunctionPrototype");
    prototype->AddObjectProperty("constructor", function, 6);
    // The new prototype goes into internal slot 0, and its "constructor" points back to the
    // function. JS_ScriptFunction_Construct reads slot 0 to choose the prototype of each new
    // instance.
    JS_StoreObject(function, JS_Slot(function, 0), prototype, 6);
    GC_PopOwner();
    result = made;
}

// ---- for-in -------------------------------------------------------------------------------------------

bool HasProperties(const CScriptObject* object) {
    // Both a slot map and a nonzero variableCount are needed. Otherwise JS_ForIn_Init starts the
    // iterator in phase 2, so it yields no own keys.
    return object->slotMap && object->variableCount != 0;
}

// The iterator is heap-allocated and must end in JS_ForIn_Free. walkPrototypes and origin are set
// after JS_ForIn_Init because Init resets every field.
SForInIterator* NewIterator(CScriptObject* object, uint32_t mask, bool walk, CScriptObject* origin) {
    auto* iterator = new SForInIterator{};
    JS_ForIn_Init(iterator, object, mask);
    iterator->walkPrototypes = walk;
    iterator->origin = origin;
    return iterator;
}

// The next own key (phase 0 named properties in map order, phase 1 elements).
bool NextOwnKey(SForInIterator* it, SValue* key, SValue* value) {
    // Phase 0 resumes at position, skips empty buckets (hash 0) and reports an unnamed slot as "".
    // Phase 1 reports element indexes as decimal text, so element 3 has key "3".
    CScriptObject* object = it->object;
    if (it->phase == 0) {
        CSlotMap* map = object->slotMap;
        while (map && it->position < map->capacity) {
            const SSlotBucket& b = map->buckets[it->position++];
            if (!b.hash) continue;
            const char* name = JS_SlotName(b.key);
            key->SetString(name ? name : "");
            JS_CopyCell(value, *b.cell);
            return true;
        }
        // Elements are visited only when the object's variableCount is 2 or more; otherwise
        // iteration goes straight to phase 2.
        it->phase = object->variableCount >= 2 ? 1 : 2;
        it->position = 0;
    }
    if (it->phase == 1) {
        CScriptObject* store = JS_ElementStore(object);
        if (store && store->variableCount > 0 && store->slots) {
            if (it->position < store->variableCount) {
                // 24 bytes hold the decimal text of any 32-bit index.
                char name[24];
                snprintf(name, sizeof name, "%d", it->position);
                JS_CopyCell(value, store->slots[it->position]);
                ++it->position;
                key->SetString(name);
                return true;
            }
            it->phase = 2;
            return false;
        }
        // Without an element store, one more true is returned with an unset value, which
        // JS_ForIn_Next discards. Phase 2 then ends the loop.
        key->SetString("");
        value->kind = VALUE_UNSET;
        it->phase = 2;
        return true;
    }
    return false;
}

JS_ROUTINE(F_ForInIterator) {
    (void)self, (void)other;
    const SValue value = argc > 0 ? args[0] : SValue::Unset();
    const uint32_t kind = value.Kind();
    // An undefined, unset or null subject yields undefined instead of an iterator, which
    // F_ForInIteratorDelete accepts as a no-op.
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET || kind == VALUE_NULL) {
        result.SetUndefined();
        return;
    }
    SValue object = SValue::Unset();
    const int status = F_JS_ToObject(&object, value);
    // A pending exception from the conversion is left to propagate. Only other failures raise the
    // TypeError here.
    if (status != JS_DONE || object.Kind() != VALUE_OBJECT || !object.pObj) {
        if (status != JS_EXCEPTION) JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    // The top-level iterator uses mask 1 and walks prototypes. Its raw pointer lives in an
    // iterator-kind value until F_ForInIteratorDelete frees it.
    SForInIterator* iterator = NewIterator(object.pObj, 1, true, nullptr);
    result.SetUndefined();
    result.ptr = iterator;
    result.kind = VALUE_ITERATOR;
}

JS_ROUTINE(F_ForInIteratorGetNext) {
    (void)self, (void)other;
    if (argc < 1 || args[0].Kind() != VALUE_ITERATOR || !args[0].ptr) {
        VM_Error("For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
        result.SetUndefined();
        return;
    }
    SValue key = SValue::Unset();
    // An undefined result marks the end of the keys.
    if (JS_ForIn_Next(static_cast<SForInIterator*>(args[0].ptr), &key))
        result = key;
    else
        result.SetUndefined();
}

JS_ROUTINE(F_ForInIteratorDelete) {
    (void)self, (void)other, (void)result;
    // Clearing the argument cell after the free means the same cell cannot hand the pointer to
    // JS_ForIn_Free a second time.
    if (argc < 1 || args[0].Kind() == VALUE_UNDEFINED) return;
    if (args[0].Kind() != VALUE_ITERATOR) {
        VM_Error("For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
        return;
    }
    JS_ForIn_Free(static_cast<SForInIterator*>(args[0].ptr));
    args[0].kind = VALUE_UNDEFINED;
    args[0].ptr = nullptr;
}

}  // namespace

void JS_ForIn_Init(SForInIterator* iterator, CScriptObject* object, uint32_t mask) {
    *iterator = SForInIterator{};
    iterator->object = object;
    iterator->mask = mask;
    // Because of the reset, includeInternal and walkPrototypes start false and prototypeIterator
    // starts null. A null object, or one with no properties, starts in phase 2.
    iterator->phase = object && HasProperties(object) ? 0 : 2;
}

int JS_ForIn_Next(SForInIterator* it, SValue* key) {
    while (it->phase != 2) {
        SValue name = SValue::Unset(), value = SValue::Unset();
        if (!NextOwnKey(it, &name, &value)) break;
        const char* text = JS_TextOf(name);
        // A key is listed only when it is not an internal "[[...]]" name longer than two
        // characters, has a set value, and carries every mask bit. With mask 1, flags 7 passes,
        // but the "constructor" property added with 6 is skipped.
        if (!it->includeInternal && strlen(text) > 2 && text[0] == '[' && text[1] == '[') continue;
        if (value.Kind() == VALUE_UNSET) continue;
        if ((value.flags & it->mask) != it->mask) continue;
        // Only prototype iterators have an origin. A name there is dropped when looking it up from
        // the loop's starting object gives a different kind or raw value, as when a nearer object
        // has its own property of that name.
        if (it->origin) {
            SValue fromOrigin = SValue::Unset(), fromHere = SValue::Unset();
            JS_GetProperty(it->origin, &fromOrigin, text);
            JS_GetProperty(it->object, &fromHere, text);
            if (fromOrigin.Kind() != fromHere.Kind() || fromOrigin.v64 != fromHere.v64) continue;
        }
        *key = name;
        return 1;
    }
    // The prototype iterator is made on first need. Its origin is this iterator's origin, or this
    // object at the top level, so every level compares against the same starting object.
    if (!it->walkPrototypes) return 0;
    if (!it->prototypeIterator) {
        CScriptObject* prototype = it->object ? it->object->prototype : nullptr;
        if (!prototype) return 0;
        it->prototypeIterator = NewIterator(prototype, it->mask, true, it->origin ? it->origin : it->object);
    }
    if (JS_ForIn_Next(it->prototypeIterator, key)) return 1;
    // Once the prototype chain is used up it is freed and walking is switched off, so later calls
    // return 0 at once.
    JS_ForIn_Free(it->prototypeIterator);
    it->prototypeIterator = nullptr;
    it->walkPrototypes = false;
    return 0;
}

void JS_ForIn_Free(SForInIterator* iterator) {
    // Frees the whole chain through prototypeIterator; a null pointer frees nothing.
    while (iterator) {
        SForInIterator* next = iterator->prototypeIterator;
        delete iterator;
        iterator = next;
    }
}

void JS_ScriptFunction_Construct(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* constructor = JS_Self(self);
    const SValue* slot0 = constructor ? JS_FindInternal(constructor, 0) : nullptr;
    // When internal slot 0 holds no object, the new instance is created with a null prototype.
    CScriptObject* prototype = slot0 && slot0->Kind() == VALUE_OBJECT ? slot0->pObj : nullptr;
    CScriptObject* object = JS_NewPlainObjectWith(prototype, "Object");
    SValue made;
    made.pObj = object;
    made.kind = VALUE_OBJECT;
    // The body runs with the new object as this, and only for a function with a script. Its return
    // value is discarded, so result is always the new object.
    if (JS_IsFunctionObject(constructor) && static_cast<CScriptFunction*>(constructor)->script) {
        SValue ignored;
        JS_CallFunction(object, &ignored, static_cast<CScriptFunction*>(constructor), argc, args);
    }
    result = made;
}

void JS_RegisterHelpers() {
    // Each entry pairs a registered name with its routine and argument count. F_Fail serves $FAIL,
    // $ERROR, ERROR and testFailed.
    static const struct {
        const char* name;
        BuiltinRoutine routine;
        int argumentCount;
    } kHelpers[] = {
        {"$PRINT", F_Print, 1},
        {"$FAIL", F_Fail, 1},
        {"$ERROR", F_Fail, 1},
        {"ERROR", F_Fail, 1},
        {"testFailed", F_Fail, 1},
        {"@@typeof@@", F_TypeOf, 1},
        {"@@new@@", F_New, 1},
        {"@@delete@@", F_Delete, 1},
        {"@@try_hook@@", JS_TryHook, 2},
        {"@@try_unhook@@", JS_TryUnhook, 0},
        {"@@throw@@", JS_Throw, 1},
        {"@@finish_catch@@", JS_FinishCatch, 0},
        {"@@finish_finally@@", JS_FinishFinally, 0},
        {"@@script_ref@@", F_ScriptRef, 0},
        {"@@instanceof@@", F_InstanceOf, 2},
        {"@@This@@", F_This, 0},
        {"@@Null@@", F_Null, 0},
        {"@@Other@@", F_Other, 0},
        {"@@GlobalScope@@", F_GlobalScope, 0},
        {"@@NewVNXArray@@", F_NewVNXArray, 0},
        {"@@NewArray@@", F_NewArray, 0},
        {"@@NewObject@@", F_NewObject, 0},
        {"@@NewProperty@@", F_NewProperty, 0},
        {"@@ForInIterator@@", F_ForInIterator, 0},
        {"@@ForInIteratorGetNext@@", F_ForInIteratorGetNext, 0},
        {"@@ForInIteratorDelete@@", F_ForInIteratorDelete, 0},
    };
    // Entries are registered in table order.
    for (const auto& h : kHelpers) Code_RegisterBuiltin(h.name, h.routine, h.argumentCount);
}
