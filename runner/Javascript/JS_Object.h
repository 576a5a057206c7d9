// The object model: language values on SValue, property attributes in the flags
// word, the three per-object hooks with their prototype-chain walks, property
// descriptors and accessor properties. Objects made here have no slot array:
// every property is a cell of the object's slot map keyed by the name's slot.
#pragma once
#include <cstdint>

#include "Code/Code_ScriptObject.h"
#include "Code/Code_Value.h"

class CInstance;

// The standard prototypes, null until the environment is built.
extern CScriptObject* g_JSObjectPrototype;
extern CScriptObject* g_JSFunctionPrototype;
extern CScriptObject* g_JSArrayPrototype;
extern CScriptObject* g_JSStringPrototype;
extern CScriptObject* g_JSBooleanPrototype;
extern CScriptObject* g_JSNumberPrototype;

// ---- hooks and chain walks -------------------------------------------------------------
void JS_DefaultGetOwnProperty(CScriptObject* object, SValue* out, const char* name);
void JS_DefaultDelete(CScriptObject* object, SValue* result, const char* name, bool strict);
// 0 rejected, 1 done, 2 rejected with throw asked (the caller throws a TypeError).
int JS_DefaultDefineOwnProperty(CScriptObject* object, const char* name, SValue* descriptor, bool throwFlag);
// The hook of the object or of its nearest prototype that has one, run on the object.
void JS_GetOwnPropertyViaHook(CScriptObject* object, SValue* out, const char* name);
TDefineOwnPropertyRoutine JS_DefineHookOf(const CScriptObject* object);
// The define hook found from the object up (the default when none), run on the object.
int JS_DefineOwnProperty(CScriptObject* object, const char* name, SValue* descriptor, bool throwFlag);
// [[GetProperty]]: own property, then each prototype in turn; unset when absent.
void JS_GetProperty(CScriptObject* object, SValue* out, const char* name);
// As JS_GetProperty, with a getter run for an accessor property (this: object).
void JS_GetValue(CScriptObject* object, SValue* out, const char* name);

// ---- accessors ---------------------------------------------------------------------------
bool JS_IsAccessorRecord(const SValue& value);
// A new accessor record (class kind 2, slots 0 and 1 unset).
CScriptObject* JS_NewAccessorRecord();
void JS_CallGetter(CScriptObject* self, SValue* out, const SValue& accessor);
// Calls the setter of the accessor record held in cell; without one nothing changes.
void JS_CallSetter(CScriptObject* self, const SValue& value, SValue* cell);
using TBuiltinGetter = bool (*)(CInstance* self, int32_t arrayIndex, SValue* out);
using TBuiltinSetter = bool (*)(CInstance* self, int32_t arrayIndex, const SValue* value);
// Accessor record around a built-in variable's getter and setter (either may be null).
CScriptObject* JS_NewNativeAccessor(TBuiltinGetter getter, TBuiltinSetter setter);
CScriptObject* JS_NewAccessorFromNatives(TScriptRoutine getter, TScriptRoutine setter);

// ---- descriptors ---------------------------------------------------------------------------
// 0 success, 1 the TypeError case.
int JS_ToPropertyDescriptor(SValue* out, const SValue& value);
void JS_FromPropertyDescriptor(SValue* out, const SValue& property);

// ---- makers ----------------------------------------------------------------------------------
// A plain object: class "Object", prototype Object.prototype, extensible, default hooks.
void JS_NewPlainObject(SValue* out);
CScriptObject* JS_NewPlainObjectWith(CScriptObject* prototype, const char* className);
// Gives an object made by InitNewObject its prototype, class name, extensibility and hooks.
void JS_SetupObject(CScriptObject* object, CScriptObject* prototype, const char* className);
bool JS_IsFunctionObject(const CScriptObject* object);
bool JS_IsGameInstance(const CScriptObject* object);
// Copies a property cell with its attributes; a copy never owns a pointee.
void JS_CopyCell(SValue* out, const SValue& cell);
// Stores an object value into a cell (old payload released, write barrier passed).
void JS_StoreObject(CScriptObject* holder, SValue* cell, CScriptObject* value, uint32_t flags);
// Copies a value into a cell with the holder as the collector's owner.
void JS_StoreValue(CScriptObject* holder, SValue* cell, const SValue& value, uint32_t flags);
// Internal slot 0 (a function's prototype object) and slot 1 (the element
// store of arrays and argument lists). They are the slots of the names
// "prototype" and "[[Elements]]", so that they never share a cell with a
// property of another name.
int32_t JS_InternalSlot(int32_t n);
SValue* JS_Slot(CScriptObject* object, int32_t n);
SValue* JS_FindInternal(CScriptObject* object, int32_t n);
// Name of a slot id (the name table's instance names).
const char* JS_SlotName(int32_t slot);

// Visit mark of the value-to-text cycle guard; 0 for objects never printed.
int CScriptObject_GetVisitMark(const CScriptObject* object);
void CScriptObject_SetVisitMark(CScriptObject* object, int mark);
