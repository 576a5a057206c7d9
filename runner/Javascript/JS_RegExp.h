// Regular expressions of the object runtime over PCRE 8 (8-bit, no UTF-8 mode,
// JavaScript-compatible syntax) and the String methods that use them. Every
// position these routines take or give (lastIndex, "index", the offset passed
// to a replacement function, the result of search) is a byte offset into the
// UTF-8 text.
#pragma once
#include <cstdint>

#include "Code/Code_Value.h"

class CInstance;
class CScriptObject;

// RegExp.prototype (null until the environment is built).
extern CScriptObject* g_JSRegExpPrototype;

bool JS_IsRegExp(const CScriptObject* object);

// Call and construct routine of RegExp: always a new object.
void JS_RegExp_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_RegExp_toString(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_RegExp_exec(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_RegExp_test(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

void JS_String_match(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_replace(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_search(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// String split with a RegExp separator (a limit of 0 gives the empty Array).
void JS_RegExp_Split(SValue* result, const char* subject, CScriptObject* regexp, uint32_t limit);
