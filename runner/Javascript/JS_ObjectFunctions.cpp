// The Object constructor, the functions on it and Object.prototype's methods.
// Own properties are looked up with the object's get-own-property hook (the
// nearest on its chain, run on the object) and listed with the for-in
// iterator without its prototype walk.
#include "Javascript/JS_ObjectFunctions.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_ScriptObject.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Helpers.h"
#include "Javascript/JS_Object.h"
#include "Platform/DebugConsole.h"

namespace {

// Clears the result before storing the pointer, so nothing of the old value survives. A null
// object still gives an object-kind value, with a null pointer.
void SetObject(SValue& result, CScriptObject* object) {
    result.SetUndefined();
    result.pObj = object;
    result.kind = VALUE_OBJECT;
}

// Argument 0 as an object; a missing or other argument throws TypeError "NoMessage".
CScriptObject* ObjectArgument(int argc, SValue* args) {
    // Only an object value with a non-null pointer passes. Numbers, strings, booleans, null,
    // undefined and a missing argument all throw instead of being converted. Callers must return
    // on nullptr and leave result untouched.
    if (argc > 0 && args[0].Kind() == VALUE_OBJECT && args[0].pObj) return args[0].pObj;
    JS_ThrowTypeError("NoMessage");
    return nullptr;
}

// The names of the own properties with every bit of mask (0: all), in iteration order.
std::vector<std::string> OwnNames(CScriptObject* object, uint32_t mask) {
    // The names are copied into strings before any caller acts on them. Seal and freeze redefine
    // properties while walking this list, so no iterator is alive during those changes.
    std::vector<std::string> names;
    SForInIterator iterator;
    JS_ForIn_Init(&iterator, object, mask);
    SValue key = SValue::Unset();
    while (JS_ForIn_Next(&iterator, &key)) names.emplace_back(JS_TextOf(key));
    return names;
}

// Resetting out to unset lets every caller test Kind() == VALUE_UNSET for an absent property,
// whatever out held before.
void OwnProperty(CScriptObject* object, const char* name, SValue* out) {
    *out = SValue::Unset();
    JS_GetOwnPropertyViaHook(object, out, name);
}

// A new Array of the names, each an element with attributes 7.
void NamesArray(SValue& result, const std::vector<std::string>& names) {
    SValue made;
    // The array is created with its final length. A null element store stops the loop, so only the
    // elements set before that point exist.
    JS_Array_Create(&made, static_cast<int32_t>(names.size()));
    CScriptObject* store = JS_ElementStore(made.pObj);
    for (size_t i = 0; i < names.size() && store; ++i) {
        JS_Array_SetElement(store, static_cast<int32_t>(i), JS_MakeString(names[i].c_str()));
        // The attributes are written after the element is stored, and only when the store has a
        // slot for index i. For names {"a","b"} the result is an array of "a" and "b", each
        // writable, enumerable and configurable.
        if (static_cast<size_t>(store->variableCount) > i) store->slots[i].flags = PROPERTY_ALL;
    }
    result = made;
}

// The define step of defineProperties: collect every descriptor first, then define.
bool DefineProperties(CScriptObject* object, const SValue& properties) {
    const uint32_t kind = properties.Kind();
    if (kind != VALUE_OBJECT || !properties.pObj) {
        // Every non-object argument ends in the TypeError below. Numbers and strings first log a
        // console note, and kinds other than undefined and null also raise a VM error.
        if (JS_IsNumberKind(kind))
            g_pDebugConsole->Output("should be converting this to a Boolean or Number but they don't exist yet\n");
        else if (kind == VALUE_STRING)
            g_pDebugConsole->Output("should be converting this to a String but they don't exist yet\n");
        else if (kind != VALUE_UNDEFINED && kind != VALUE_NULL && kind != VALUE_OBJECT)
            VM_Error("unhandled type for F_JS_ToObject");
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    // The descriptors are gathered in a first pass so that a bad one throws before anything is
    // defined. For {a:{value:1}, b:5}, b fails ToPropertyDescriptor, and the object gets no "a".
    std::vector<std::pair<std::string, SValue>> descriptors;
    for (const std::string& name : OwnNames(properties.pObj, PROPERTY_ENUMERABLE)) {
        SValue value = SValue::Unset();
        JS_GetValue(properties.pObj, &value, name.c_str());
        // A getter on the properties object may have thrown. That exception is kept and stops the
        // work.
        if (g_JSException.pending) return false;
        // A name whose value reads as unset is skipped rather than treated as undefined.
        if (value.Kind() == VALUE_UNSET) continue;
        SValue descriptor = SValue::Unset();
        if (JS_ToPropertyDescriptor(&descriptor, value) != 0) {
            // The converter may already have thrown its own error. A TypeError is raised only when
            // nothing is pending, so the first error wins.
            if (!g_JSException.pending) JS_ThrowTypeError("NoMessage");
            return false;
        }
        // Even a successful conversion can leave an exception pending, and that also stops the
        // work before any define.
        if (g_JSException.pending) return false;
        descriptors.emplace_back(name, descriptor);
    }
    for (auto& [name, descriptor] : descriptors) {
        // Any status other than 1 throws, including 0 (rejected) and 2 (rejected with throw
        // asked). Properties defined before the failing one stay defined.
        if (JS_DefineOwnProperty(object, name.c_str(), &descriptor, true) != 1) {
            JS_ThrowTypeError("NoMessage");
            return false;
        }
    }
    return true;
}

// seal and freeze: clear the bits on every own property, then the extensible flag.
void ClearOnAll(SValue& result, int argc, SValue* args, uint32_t bits) {
    CScriptObject* object = ObjectArgument(argc, args);
    if (!object) return;
    // Mask 0 covers non-enumerable properties as well, so they are sealed or frozen too.
    for (const std::string& name : OwnNames(object, 0)) {
        SValue property;
        OwnProperty(object, name.c_str(), &property);
        if (property.Kind() == VALUE_UNSET) continue;
        // The attribute bits are cleared on a copy of the cell, which keeps the value and the
        // other bits. The copy is redefined through the default hook, not through the hook of the
        // object's chain.
        property.flags &= ~bits;
        if (JS_DefaultDefineOwnProperty(object, name.c_str(), &property, true) != 1) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    // The object loses extensibility only after every property has succeeded. On a failure it
    // stays extensible, but the properties already changed keep their new attributes.
    object->objectFlags &= ~OBJECT_EXTENSIBLE;
    SetObject(result, object);
}

// isSealed and isFrozen: an enumerable own property that breaks the rule answers false.
void TestAll(SValue& result, int argc, SValue* args, bool frozen) {
    CScriptObject* object = ObjectArgument(argc, args);
    if (!object) return;
    // Only enumerable own properties are checked, so a non-enumerable configurable property does
    // not make the answer false.
    for (const std::string& name : OwnNames(object, PROPERTY_ENUMERABLE)) {
        SValue property;
        OwnProperty(object, name.c_str(), &property);
        // An accessor record has no writable attribute, so only data properties can fail the
        // frozen test.
        const bool writableData = !JS_IsAccessorRecord(property) && (property.flags & PROPERTY_WRITABLE);
        if ((property.flags & PROPERTY_CONFIGURABLE) || (frozen && writableData)) {
            result.SetBool(false);
            return;
        }
    }
    // With every checked property passing, the answer is the opposite of extensibility. For
    // example, {} answers false, and answers true after preventExtensions.
    result.SetBool(!object->IsExtensible());
}

// ToString of argument 0 as a property name; false when the routine must return.
bool NameArgument(int argc, SValue* args, SValue* name, const char* failure) {
    const int status = F_JS_ToString(name, argc > 0 ? args[0] : SValue());
    // Only an inconvertible value throws the given message. Any other status except JS_DONE, such
    // as an exception already raised, returns false without a second throw.
    if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError(failure);
    return status == JS_DONE;
}

}  // namespace

// ---- the constructor --------------------------------------------------------------------------

void JS_Object_Call(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const uint32_t kind = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
    // A missing, null or undefined argument gives a new plain object. Any other value goes through
    // ToObject.
    if (argc > 0 && kind != VALUE_NULL && kind != VALUE_UNDEFINED) {
        SValue converted = SValue::Unset();
        const int status = JS_Object_ToObject(&converted, args[0], argc);
        if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("NoMessage");
        if (status != JS_DONE) return;
        // An unset conversion result leaves result as the caller passed it.
        if (converted.Kind() != VALUE_UNSET) result = converted;
        return;
    }
    JS_NewPlainObject(&result);
}

void JS_Object_Construct(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const uint32_t kind = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
    // Numbers, strings and booleans are wrapped. An object argument is returned as the same
    // object, and any other kind gives a new plain object.
    if (JS_IsNumberKind(kind) || kind == VALUE_STRING || kind == VALUE_BOOL) {
        SValue converted = SValue::Unset();
        const int status = F_JS_ToObject(&converted, args[0]);
        if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("Could not convert argument to new Object");
        if (status != JS_DONE) return;
        result = converted;
        return;
    }
    if (kind == VALUE_OBJECT && args[0].pObj) {
        SetObject(result, args[0].pObj);
        return;
    }
    JS_NewPlainObject(&result);
}

void JS_Object_getPrototypeOf(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    CScriptObject* object = ObjectArgument(argc, args);
    if (object) SetObject(result, object->prototype);  // an empty reference when there is none
}

void JS_Object_getOwnPropertyDescriptor(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    CScriptObject* object = ObjectArgument(argc, args);
    if (!object) return;
    SValue name = SValue::Unset();
    // Shifting by one makes argument 1 the name. When argc is 1 the count becomes 0, and the
    // default value is converted instead.
    if (!NameArgument(argc - 1, args + 1, &name, "Could not convert property name to a string")) return;
    SValue property;
    OwnProperty(object, JS_TextOf(name), &property);
    JS_FromPropertyDescriptor(&result, property);
}

void JS_Object_getOwnPropertyNames(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // Mask 0 lists non-enumerable names too, whereas keys below passes PROPERTY_ENUMERABLE.
    if (CScriptObject* object = ObjectArgument(argc, args)) NamesArray(result, OwnNames(object, 0));
}

void JS_Object_keys(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    if (CScriptObject* object = ObjectArgument(argc, args)) NamesArray(result, OwnNames(object, PROPERTY_ENUMERABLE));
}

void JS_Object_create(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const uint32_t kind = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
    if (kind != VALUE_OBJECT && kind != VALUE_NULL) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // A null argument gives an object with no prototype at all.
    CScriptObject* prototype = kind == VALUE_OBJECT ? args[0].pObj : nullptr;
    SValue made;
    SetObject(made, JS_NewPlainObjectWith(prototype, "Object"));
    // If a descriptor fails, result stays untouched with the exception pending, even though the
    // new object was already made.
    if (argc >= 2 && !DefineProperties(made.pObj, args[1])) return;
    result = made;
}

void JS_Object_defineProperty(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    CScriptObject* object = ObjectArgument(argc, args);
    if (!object) return;
    SValue name = SValue::Unset();
    if (!NameArgument(argc - 1, args + 1, &name, "NoMessage")) return;
    SValue descriptor = SValue::Unset();
    // A missing third argument passes a default value to the converter.
    if (JS_ToPropertyDescriptor(&descriptor, argc > 2 ? args[2] : SValue()) != 0) {
        if (!g_JSException.pending) JS_ThrowTypeError("NoMessage");
        return;
    }
    if (g_JSException.pending) return;
    // The name is defined through the define hook found on the object's chain, with throwFlag
    // true.
    if (JS_DefineOwnProperty(object, JS_TextOf(name), &descriptor, true) != 1) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    SetObject(result, object);
}

void JS_Object_defineProperties(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    CScriptObject* object = ObjectArgument(argc, args);
    if (!object) return;
    // A missing second argument reaches DefineProperties as a non-object and throws TypeError.
    if (DefineProperties(object, argc > 1 ? args[1] : SValue())) SetObject(result, object);
}

void JS_Object_seal(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // Seal clears only configurability, while freeze below also clears writability.
    ClearOnAll(result, argc, args, PROPERTY_CONFIGURABLE);
}

void JS_Object_freeze(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    ClearOnAll(result, argc, args, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
}

void JS_Object_preventExtensions(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    CScriptObject* object = ObjectArgument(argc, args);
    if (!object) return;
    // No routine here ever sets the flag again.
    object->objectFlags &= ~OBJECT_EXTENSIBLE;
    SetObject(result, object);
}

void JS_Object_isSealed(SValue& result, CInstance*, CInstance*, int argc, SValue* args) { TestAll(result, argc, args, false); }

void JS_Object_isFrozen(SValue& result, CInstance*, CInstance*, int argc, SValue* args) { TestAll(result, argc, args, true); }

void JS_Object_isExtensible(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    if (CScriptObject* object = ObjectArgument(argc, args)) result.SetBool(object->IsExtensible());
}

// ---- Object.prototype ---------------------------------------------------------------------------

void JS_Object_toString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    const CScriptObject* object = JS_Self(self);
    // The class name falls back to "Object" when self is not an object or has no class name. A
    // plain object gives "[object Object]".
    const char* className = object && object->className ? object->className : "Object";
    const std::string text = std::string("[object ") + className + "]";
    result.SetString(text.c_str());
}

void JS_Object_toLocaleString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* object = JS_Self(self);
    SValue method = SValue::Unset();
    // The method is looked up on the object and then on its prototypes. It is called with the
    // object as this and no arguments, and the call writes its value straight into result.
    if (object) JS_GetProperty(object, &method, "toString");
    if (method.Kind() == VALUE_UNSET || !JS_IsCallable(method)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_CallFunction(object, &result, static_cast<CScriptFunction*>(method.pObj), 0, nullptr);
}

// The object itself is returned, with no conversion.
void JS_Object_valueOf(SValue& result, CInstance* self, CInstance*, int, SValue*) { SetObject(result, JS_Self(self)); }

void JS_Object_hasOwnProperty(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue name = SValue::Unset();
    // The name is converted before this is read. With no object for this, the answer is false.
    if (!NameArgument(argc, args, &name, "NoMessage")) return;
    CScriptObject* object = JS_Self(self);
    SValue property = SValue::Unset();
    if (object) OwnProperty(object, JS_TextOf(name), &property);
    result.SetBool(property.Kind() != VALUE_UNSET);
}

void JS_Object_isPrototypeOf(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    if (argc < 1 || args[0].Kind() != VALUE_OBJECT || !args[0].pObj) {
        result.SetReal(0);  // the number, not false
        return;
    }
    const CScriptObject* object = JS_Self(self);
    // A chain that loops (a prototype set to a descendant) ends after a bound.
    int guard = 0;
    // The walk starts at the argument's prototype, so x.isPrototypeOf(x) is false unless x's chain
    // loops back to x.
    for (const CScriptObject* o = args[0].pObj->prototype; o && guard < 100000; o = o->prototype, ++guard)
        if (o == object) {
            result.SetBool(true);
            return;
        }
    result.SetBool(false);
}

void JS_Object_propertyIsEnumerable(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue name = SValue::Unset();
    if (!NameArgument(argc, args, &name, "NoMessage")) return;
    CScriptObject* object = JS_Self(self);
    SValue property = SValue::Unset();
    if (object) OwnProperty(object, JS_TextOf(name), &property);
    const bool enumerable = property.Kind() != VALUE_UNSET && (property.flags & PROPERTY_ENUMERABLE);
    // The answer is the number 1 or 0, not a boolean.
    result.SetReal(enumerable ? 1 : 0);
}
