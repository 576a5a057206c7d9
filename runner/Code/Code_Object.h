// What the value core uses of the object-and-method runtime. The object model is
// off in this game: no function objects exist and no property is ever found.
#pragma once

struct SValue;
class CScriptObject;

// True for a function object (its kind prints as "method").
bool JS_IsFunctionObject(const CScriptObject* object);
// Looks a property up along the prototype chain; result stays unset when absent.
void JS_GetProperty(CScriptObject* object, SValue* result, const char* name);
// True when the value is a callable function object.
bool JS_IsCallable(const SValue& value);
// Calls the function value with self as this; result may be null.
void JS_Call(CScriptObject* self, SValue* result, const SValue& function, int argc, SValue* args);

// Calls the accessor's getter (slot 0) for self; its result goes to out.
void JS_CallGetter(CScriptObject* self, SValue* out, const SValue& accessor);
// Writes through the accessor held in cell (its setter, slot 1, called for self).
void JS_CallSetter(CScriptObject* self, const SValue& value, SValue* cell);

// Visit mark of the value-to-text cycle guard; 0 for objects never printed.
int CScriptObject_GetVisitMark(const CScriptObject* object);
void CScriptObject_SetVisitMark(CScriptObject* object, int mark);
