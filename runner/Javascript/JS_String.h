// String methods of the object runtime and the UTF-16 copies they index into.
// Strings are UTF-8 text; positions, indexes and lengths taken or given by the
// methods count UTF-16 code units, except where a method works on bytes
// (split, localeCompare).
#pragma once
#include <cstddef>
#include <cstdint>

#include "Code/Code_Value.h"

class CInstance;
class CScriptObject;

// A UTF-16 copy of a UTF-8 text: code points above U+FFFF become surrogate
// pairs. Owns its unit array; held by String objects as an owned pointer.
class CUTF16String : public IValueOwned {
public:
    explicit CUTF16String(const char* text);
    ~CUTF16String() override;
    CUTF16String(const CUTF16String&) = delete;
    CUTF16String& operator=(const CUTF16String&) = delete;

    const uint16_t* Units() const { return m_units; }
    size_t Length() const { return m_count; }

private:
    uint16_t* m_units;
    size_t m_count;
};

// Decodes one code point and advances (0 at the terminator, never read past it).
// The lead byte decides the length: below 0x80 one byte, from 0xF0 four, with
// bit 5 set three, else two; continuation bytes are taken as they come.
uint32_t JS_UTF8_Decode(const char** cursor);
// Writes standard UTF-8 (a lone surrogate as the three bytes of its value);
// answers the byte count (1 to 4). out needs room for 4 bytes.
int JS_UTF8_Encode(char* out, uint32_t codePoint);
// Units to text: a high surrogate followed by a low one is one code point, a
// high one followed by anything else is dropped, a final high one and a lone
// low one are written alone.
void JS_UTF16_ToString(SValue* out, const uint16_t* units, size_t count);

// The UTF-16 copy a String object holds, null for any other object.
const CUTF16String* JS_String_UTF16Of(CScriptObject* object);
// ToString of a method's this: JS_DONE, or JS_NOT_CONVERTIBLE after a TypeError
// "NoMessage" was thrown, or JS_EXCEPTION.
int JS_String_ThisText(CInstance* self, SValue* out);
// The split limit: 4294967295 when absent or undefined; else ToNumber, where
// NaN, 0, the infinities and a failed conversion give 0, others taken modulo 2^32.
// Status as the conversions answer.
int JS_String_SplitLimit(int argc, SValue* args, int index, uint32_t* limit);
// Appends bytes [begin, begin + length) as a string element at the Array's length.
void JS_String_PushElement(CScriptObject* array, const char* begin, size_t length);

void JS_String_Call(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_fromCharCode(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// toString and valueOf.
void JS_String_toString(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_charAt(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_charCodeAt(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_concat(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_indexOf(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_lastIndexOf(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_localeCompare(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_slice(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_split(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_substring(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_toLowerCase(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_toUpperCase(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void JS_String_trim(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
