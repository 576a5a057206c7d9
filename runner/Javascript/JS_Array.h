// Array objects and arguments objects: their elements live in an element store
// (a collected object used as a vector: slots 0..count-1, capacity) held in the
// object's slot 1. Also the generic property assignment [[CanPut]] and [[Put]].
#pragma once
#include <cstdint>

#include "Code/Code_ScriptObject.h"
#include "Code/Code_Value.h"

class CInstance;

// The element store of an Array or Arguments object, null when it has none.
CScriptObject* JS_ElementStore(CScriptObject* object);
// Index names: only ASCII digits (the empty name is index 0). The index is
// written when it fits 0..2^32-1; false for every other name.
bool JS_IsIndexName(const char* name, uint64_t* index);

void JS_Array_Create(SValue* result, int32_t capacity);
void JS_Array_GetLength(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Array_SetLength(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Array_GetOwnProperty(CScriptObject* object, SValue* out, const char* name);
int JS_Array_DefineOwnProperty(CScriptObject* object, const char* name, SValue* value, bool throwFlag);
bool JS_Array_GetElement(const SValue& object, const SValue& key, SValue* out);
void JS_Array_SetElement(CScriptObject* store, int32_t index, const SValue& value);
void JS_Array_PutByName(CScriptObject* array, const SValue& value, const char* name);
bool JS_CanPut(CScriptObject* object, const char* name);
void JS_Put(CScriptObject* object, const SValue& value, const char* name, bool throwFlag);
void JS_Arguments_GetOwnProperty(CScriptObject* object, SValue* out, const char* name);
void JS_Arguments_PutByName(CScriptObject* object, const SValue& value, const char* name);
void JS_Array_isArray(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Grows (or shrinks) a store's slot array to exactly capacity entries; new entries unset.
void JS_ElementStore_Resize(CScriptObject* store, int32_t capacity);
