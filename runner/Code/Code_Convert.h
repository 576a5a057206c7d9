// Conversions of values and texts, value text, string repetition and the
// runtime's tracked allocation helpers. Every number is read and written with
// the "C" numeric conventions whatever the process locale.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Code/Code_Value.h"

class IBuffer;

// Real to integer, truncating toward zero and saturating at the limits; NaN gives 0.
inline int32_t Real_TruncToInt32(double d) {
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
}
inline int64_t Real_TruncToInt64(double d) {
    if (!(d == d)) return 0;
    if (d >= 9223372036854775808.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// The conversions of SValue::ToReal/ToInt32/ToInt64/ToBool that also tell
// whether they succeeded: on failure the error has been raised, out holds the
// default and the result is false.
bool Value_ConvertToReal(const SValue& value, double* out);
bool Value_ConvertToInt32(const SValue& value, int32_t* out);
bool Value_ConvertToInt64(const SValue& value, int64_t* out);
bool Value_ConvertToBool(const SValue& value, bool* out);

// Tracked allocation for runtime texts and scratch blocks.
void* Code_Alloc(size_t size);  // not cleared
void* Code_Realloc(void* block, size_t size);
void Code_Free(void* block);

// value := the string value's text repeated ToInt32(value) times; a count of 0
// or less, or a right side that is not a string, gives the empty string.
void Code_StringRepeat(SValue* value, const SValue* stringValue);

// Writes the int32 in base 2..36 (digits 0-9a-z, leading "-"); other bases give
// the empty text. out needs room for 34 bytes. Returns out.
char* Code_IntToBase(int32_t value, char* out, int base);

// Text readers: true when at least one character was consumed.
bool Text_ToReal(const char* text, double* result);
bool Text_ToInt32(const char* text, int32_t* result);
bool Text_ToInt64(const char* text, int64_t* result);
// A number reads as > 0.5; else "true"/"false" in any letter case; any other
// text returns false and leaves the result unchanged.
bool Text_ToBool(const char* text, bool* result);

// As the Text_ readers; on failure failed is set and, with report, the error
// "unable to convert string \"%s\" to float|bool|int64" is raised.
double String_ToReal(const char* text, bool report, bool* failed);
bool String_ToBool(const char* text, bool report, bool* failed);
int64_t String_ToInt64(const char* text, bool report, bool* failed);

// Writes the text's length + 1 as u32, then the text (null as "<null>").
void Debug_WriteString(IBuffer* buffer, const char* text);
