// Conversions, comparisons and number text of the object-and-method runtime.
// Operations that may run script code answer a status: JS_DONE, JS_NOT_CONVERTIBLE
// (the caller throws a TypeError of its own) or JS_EXCEPTION (a script exception
// is travelling outward; the caller returns it at once).
#pragma once
#include <cstdint>

#include "Code/Code_Value.h"

class CInstance;
class CScriptObject;

constexpr int JS_DONE = 0;
constexpr int JS_NOT_CONVERTIBLE = 1;
constexpr int JS_EXCEPTION = 2;

// Hint codes of ToPrimitive: value-kind codes (string asks for a string; real,
// int32 and int64 for a number; anything else is no hint).
constexpr int JS_HINT_NONE = -1;
constexpr int JS_HINT_STRING = VALUE_STRING;
constexpr int JS_HINT_NUMBER = VALUE_REAL;

// ---- number text ---------------------------------------------------------------------
// The text of d: shortest round-trip digits (digits 0) or that many significant
// digits, correctly rounded. Exponent form when the decimal point position n is
// below -5 or above the digit count + 20. Zeros give "0" or "-0". The buffer
// needs digits + 10 bytes; answers the end of the text, or null when too small.
char* JS_DoubleToText(char* buffer, double d, int digits, int size);
bool JS_IsNonFinite(double d);

// Growable text for the runtime's own texts (storage from Code_Alloc).
struct SJSStringBuffer {
    char* text = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;
};
void JS_StringBuffer_Append(SJSStringBuffer* buffer, const char* text);
void JS_StringBuffer_Free(SJSStringBuffer* buffer);

// ---- conversions (out preset to unset by the caller) --------------------------------
bool JS_IsNumberKind(uint32_t kind);
// The numeric value of a real, int32, int64 or bool.
double JS_NumberOf(const SValue& value);
int F_JS_ToString(SValue* out, const SValue& value);
int F_JS_ToNumber(SValue* out, const SValue& value);
int F_JS_ToInt32(SValue* out, const SValue& value);
int F_JS_ToUint32(SValue* out, const SValue& value);
// ToNumber of a UTF-8 text (null reads as empty).
double JS_StringToNumber(const char* text);
bool JS_ToBoolean(const SValue& value);
bool JS_IsCallable(const SValue& value);
int F_JS_ToPrimitive(SValue* out, const SValue& value, int hint);
int JS_Object_DefaultValue(CScriptObject* object, SValue* out, int hint);
int F_JS_ToObject(SValue* out, const SValue& value);
int JS_Object_ToObject(SValue* out, const SValue& value, int argc);

// ---- wrapper constructors (built-in routine form) ------------------------------------
void JS_Boolean_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_Number_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_Construct(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// The get-own-property hook of String objects: index names read one character.
void JS_String_GetOwnProperty(CScriptObject* object, SValue* out, const char* name);

// ---- comparison ----------------------------------------------------------------------
// Writes 1 or 0 into out's payload as a real (out's kind is the caller's).
int JS_LooseEquals(SValue* out, const SValue& left, const SValue& right);
bool JS_StrictEquals(const SValue& left, const SValue& right);
// out: real 1 or 0, or undefined when either side is NaN.
int JS_CompareLess(SValue* out, const SValue& left, const SValue& right, bool leftFirst);

// The text of a string value ("" for a string without text or another kind).
const char* JS_TextOf(const SValue& value);
// A new string value of the text.
SValue JS_MakeString(const char* text);
