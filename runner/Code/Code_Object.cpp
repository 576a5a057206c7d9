// The object-and-method runtime as the value core sees it while the object model
// is off: there are no function objects and no properties to find or call.
#include "Code/Code_Object.h"

#include "Code/Code_Value.h"

bool JS_IsFunctionObject(const CScriptObject*) { return false; }

void JS_GetProperty(CScriptObject*, SValue*, const char*) {}

bool JS_IsCallable(const SValue&) { return false; }

void JS_Call(CScriptObject*, SValue*, const SValue&, int, SValue*) {}

int CScriptObject_GetVisitMark(const CScriptObject*) { return 0; }

void CScriptObject_SetVisitMark(CScriptObject*, int) {}

// Script objects are never made while the object model is off; a value asked to
// hold a new one becomes an object value without an object (it prints "null").
void SValue::InitNewObject() {
    pObj = nullptr;
    kind = VALUE_OBJECT;
}

void SValue::InitNewFunctionObject() {
    pObj = nullptr;
    kind = VALUE_OBJECT;
}
