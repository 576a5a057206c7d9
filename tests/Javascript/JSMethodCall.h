// Calling the standard methods as scripts reach them: found by name on their
// holder (a prototype or a constructor) and run through the function call.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JSWorld.h"

// Calls holder's method name with self as this.
inline SValue CallMethod(CScriptObject* holder, const char* name, CScriptObject* self, std::vector<SValue> args) {
    SValue function = SValue::Unset();
    JS_GetValue(holder, &function, name);
    SValue result;
    if (function.Kind() != VALUE_OBJECT || !JS_IsFunctionObject(function.pObj)) {
        ADD_FAILURE() << "no method " << name;
        return result;
    }
    JS_CallFunction(self, &result, static_cast<CScriptFunction*>(function.pObj), static_cast<int>(args.size()),
                    args.data());
    return result;
}

// A String object of the text.
inline CScriptObject* StringObject(const char* text) {
    SValue argument = JS_MakeString(text), result;
    JS_String_Construct(result, nullptr, nullptr, 1, &argument);
    return result.pObj;
}

// The elements of an Array object as texts ("undefined" for undefined ones).
inline std::vector<std::string> Elements(const SValue& array) {
    std::vector<std::string> texts;
    CScriptObject* store = array.Kind() == VALUE_OBJECT ? JS_ElementStore(array.pObj) : nullptr;
    for (int32_t i = 0; store && i < store->variableCount; ++i) texts.push_back(JSWorld::Text(store->slots[i]));
    return texts;
}

inline SValue Obj(CScriptObject* o) { return JSWorld::Obj(o); }
inline CScriptObject* Constructor(const char* name) { return JSWorld::GetObject(JSWorld::Global(), name); }
