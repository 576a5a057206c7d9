// The object-and-method runtime as the value core sees it while the object model
// is off: objects carry no properties to find, call or reach through accessors.
#include "Code/Code_Object.h"

#include "Code/Code_ScriptObject.h"
#include "Code/Code_Value.h"

bool JS_IsFunctionObject(const CScriptObject* object) { return object && object->classKind == OBJECT_KIND_FUNCTION; }

void JS_GetProperty(CScriptObject*, SValue*, const char*) {}

bool JS_IsCallable(const SValue&) { return false; }

void JS_Call(CScriptObject*, SValue*, const SValue&, int, SValue*) {}

int CScriptObject_GetVisitMark(const CScriptObject* object) { return object ? object->visitMark : 0; }

void CScriptObject_SetVisitMark(CScriptObject* object, int mark) {
    if (object) object->visitMark = mark;
}

void JS_CallGetter(CScriptObject*, SValue*, const SValue&) {}

// Without an object runtime no accessor has a setter: the write leaves the
// variable undefined, as an accessor without setter does.
void JS_CallSetter(CScriptObject*, const SValue&, SValue* cell) {
    if (cell->NeedsFree()) cell->Free();
    cell->kind = VALUE_UNDEFINED;
}
