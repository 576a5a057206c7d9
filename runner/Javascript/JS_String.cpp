// The routines of the global "String": the constructor called as a function,
// fromCharCode, the String prototype's methods and index reads of String
// objects; the UTF-8 and UTF-16 rules they share.
#include "Javascript/JS_String.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Code/Code_Convert.h"
#include "Code/Code_ScriptObject.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"
#include "Javascript/JS_RegExp.h"
#include "Javascript/JS_Unicode.h"

// ---- UTF-8 and UTF-16 -------------------------------------------------------------------------

uint32_t JS_UTF8_Decode(const char** cursor) {
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    uint32_t c = p[0];
    // A NUL byte gives 0 without moving the cursor, so every decoding loop in this file stops at
    // the end of the text and a further call returns 0 again.
    if (c == 0) return 0;
    if (c < 0x80) {
        *cursor += 1;
        return c;
    }
    // A lead byte of 0xD0-0xDF has bit 4 set too: only 0xF0 and above start
    // four bytes, or U+0400..U+07FF would swallow the characters after them.
    const int length = c >= 0xF0 ? 4 : (c & 0x20) ? 3 : 2;
    // Keeps only the payload bits of the lead byte; for example C3 A9 gives 0x03, then (0x03 << 6)
    // | 0x29 = 0xE9.
    c &= length == 4 ? 0x07u : length == 3 ? 0x0Fu : 0x1Fu;
    int used = 1;
    for (; used < length; ++used) {
        if (p[used] == 0) break;  // truncated: the missing bits read as zero
        c = (c << 6) | (p[used] & 0x3Fu);
    }
    // Each missing continuation byte still counts as six zero bits, so a cut-off sequence decodes
    // to a value of the full width, while the cursor moves only past the bytes that were read.
    for (int missing = used; missing < length; ++missing) c <<= 6;
    *cursor += used;
    return c;
}

// Writes one to four bytes to out, which must have room for four, and returns how many were
// written; U+00E9, for example, becomes C3 A9.
int JS_UTF8_Encode(char* out, uint32_t c) {
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (c < 0x80) {
        o[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    // Everything from U+10000 up takes four bytes, and only the low three bits of the top part go
    // into the lead byte.
    o[0] = static_cast<unsigned char>(0xF0 | ((c >> 18) & 0x07));
    o[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    o[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

namespace {

void AppendCodePoint(std::string& out, uint32_t c) {
    char bytes[4];
    out.append(bytes, static_cast<size_t>(JS_UTF8_Encode(bytes, c)));
}

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void SetText(SValue* out, const std::string& text) { out->SetString(text.c_str()); }

}  // namespace

// Builds UTF-8 text from count UTF-16 units. A high surrogate followed by a low one becomes one
// code point, so D83D DE00 gives U+1F600. A low surrogate on its own, or a high surrogate in the
// last place, is encoded as a three-byte value.
void JS_UTF16_ToString(SValue* out, const uint16_t* units, size_t count) {
    std::string text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t u = units[i];
        if (IsHighSurrogate(u) && i + 1 < count) {
            const uint32_t next = units[i + 1];
            if (IsLowSurrogate(next)) {
                AppendCodePoint(text, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                ++i;
            }
            // A high surrogate before any other unit is dropped.
            continue;
        }
        AppendCodePoint(text, u);
    }
    SetText(out, text);
}

// Takes two passes over the UTF-8 text: the first counts the units (two for each code point above
// U+FFFF), the second fills them in. A null text is read as empty. At least one unit is allocated,
// so Units() points at memory even for an empty string.
CUTF16String::CUTF16String(const char* text) : m_units(nullptr), m_count(0) {
    const char* p = text ? text : "";
    for (uint32_t c = JS_UTF8_Decode(&p); c != 0; c = JS_UTF8_Decode(&p)) m_count += c > 0xFFFF ? 2 : 1;
    m_units = new uint16_t[m_count > 0 ? m_count : 1];
    p = text ? text : "";
    size_t i = 0;
    for (uint32_t c = JS_UTF8_Decode(&p); c != 0 && i < m_count; c = JS_UTF8_Decode(&p)) {
        if (c > 0xFFFF) {
            // Splits the code point into a surrogate pair; U+1F600 becomes 0xF600 after the
            // subtraction, then D83D and DE00.
            c -= 0x10000;
            m_units[i++] = static_cast<uint16_t>(0xD800 + ((c >> 10) & 0x3FF));
            if (i < m_count) m_units[i++] = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
        } else {
            m_units[i++] = static_cast<uint16_t>(c);
        }
    }
}

CUTF16String::~CUTF16String() { delete[] m_units; }

// ---- shared helpers ------------------------------------------------------------------------------

const CUTF16String* JS_String_UTF16Of(CScriptObject* object) {
    // Gives null for a missing object, or when the hidden property is absent, is not a pointer
    // value, or holds a null pointer; callers use null to mean the object has no UTF-16 form of
    // its text.
    if (!object) return nullptr;
    const SValue* cell = object->FindPropertyByName("[[PrimitiveValue_UTF16]]");
    if (!cell || cell->Kind() != VALUE_PTR || !cell->ptr) return nullptr;
    return static_cast<const CUTF16String*>(static_cast<IValueOwned*>(cell->ptr));
}

// Converts the this object with ToString. The status is returned so that callers can stop on
// anything other than JS_DONE; the TypeError is thrown only for a value that cannot be converted.
int JS_String_ThisText(CInstance* self, SValue* out) {
    SValue thisValue;
    thisValue.pObj = JS_Self(self);
    thisValue.kind = VALUE_OBJECT;
    const int status = F_JS_ToString(out, thisValue);
    if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("NoMessage");
    return status;
}

// A missing or undefined limit leaves the 0xFFFFFFFF default, so splitting has no practical cap.
// Otherwise "3" gives 3, and NaN gives 0, which produces an empty result.
int JS_String_SplitLimit(int argc, SValue* args, int index, uint32_t* limit) {
    *limit = 0xFFFFFFFFu;
    if (argc <= index || args[index].Kind() == VALUE_UNDEFINED) return JS_DONE;
    SValue number = SValue::Real(0);
    const int status = F_JS_ToUint32(&number, args[index]);
    if (status == JS_EXCEPTION) return status;
    // ToUint32 gives 0 for NaN, zeros and the infinities; a failed conversion is 0 too.
    *limit = status == JS_DONE && number.Kind() == VALUE_REAL ? static_cast<uint32_t>(number.real) : 0;
    return JS_DONE;
}

// Appends at index variableCount, that is, after the last element. The piece is copied into a
// std::string first because begin is not NUL-terminated at length.
void JS_String_PushElement(CScriptObject* array, const char* begin, size_t length) {
    CScriptObject* store = JS_ElementStore(array);
    if (!store) return;
    const std::string piece(begin, length);
    JS_Array_SetElement(store, store->variableCount, JS_MakeString(piece.c_str()));
}

namespace {

// ToString of argument i (undefined when missing); false when the routine must
// return (an exception is pending or a TypeError "NoMessage" was thrown).
bool ArgumentText(int argc, SValue* args, int i, SValue* out) {
    // A missing argument is converted as undefined.
    const int status = F_JS_ToString(out, argc > i ? args[i] : SValue());
    if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("NoMessage");
    return status == JS_DONE;
}

// ToInteger of argument i: NaN gives 0, the infinities stay, others are
// truncated toward zero. False when the routine must return.
bool ArgumentInteger(int argc, SValue* args, int i, double* out) {
    SValue number = SValue::Real(NAN);
    const int status = F_JS_ToNumber(&number, argc > i ? args[i] : SValue());
    if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("NoMessage");
    if (status != JS_DONE) return false;
    const double d = number.Kind() == VALUE_REAL ? number.real : NAN;
    *out = std::isnan(d) ? 0.0 : std::isinf(d) ? d : std::trunc(d);
    return true;
}

bool ThisText(CInstance* self, SValue* out) { return JS_String_ThisText(self, out) == JS_DONE; }

// Whether the M units of search occur at k of the text.
bool UnitsAt(const CUTF16String& text, size_t k, const CUTF16String& search) {
    // The caller must make sure that k + search.Length() does not pass the end of text, because
    // the comparison reads that many units with no bounds check.
    return memcmp(text.Units() + k, search.Units(), search.Length() * sizeof(uint16_t)) == 0;
}

// Units [from, to) of a text as a string.
void UnitRange(SValue* out, const CUTF16String& text, size_t from, size_t to) {
    // A reversed or empty range gives the empty string rather than a negative count.
    JS_UTF16_ToString(out, text.Units() + from, to > from ? to - from : 0);
}

// Maps one code point at a time and appends each result as UTF-8, so every input code point yields
// exactly one output code point.
void MapCase(SValue& result, CInstance* self, bool upper) {
    SValue text = SValue::Unset();
    if (!ThisText(self, &text)) return;
    const char* p = JS_TextOf(text);
    std::string out;
    out.reserve(strlen(p));
    for (uint32_t c = JS_UTF8_Decode(&p); c != 0; c = JS_UTF8_Decode(&p))
        AppendCodePoint(out, upper ? JS_Unicode_ToUpper(c) : JS_Unicode_ToLower(c));
    SetText(&result, out);
}

// The white space trim removes (U+000B and the other space separators stay).
bool IsTrimSpace(uint32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 || c == 0x2028 || c == 0x2029;
}

}  // namespace

// ---- index reads of String objects -------------------------------------------------------------

void JS_String_GetOwnProperty(CScriptObject* object, SValue* out, const char* name) {
    JS_DefaultGetOwnProperty(object, out, name);
    // Own properties come first. Only when the ordinary lookup finds nothing or undefined is the
    // name tried as an index into the text.
    if (out->Kind() != VALUE_UNSET && out->Kind() != VALUE_UNDEFINED) return;
    const CUTF16String* utf16 = JS_String_UTF16Of(object);
    if (!utf16) return;  // an object that only inherits the hook
    // An index name is exactly the text of its number: "0" and "5", not "00" or "-1".
    SValue number = SValue::Real(std::fabs(JS_StringToNumber(name)));
    if (std::isnan(number.real)) number.real = 0.0;
    if (!std::isinf(number.real)) number.real = std::trunc(number.real);
    SValue text = SValue::Unset();
    F_JS_ToString(&text, number);
    // Any value left by the ordinary lookup is released before out is overwritten.
    if (out->NeedsFree()) out->Free();
    if (strcmp(JS_TextOf(text), name ? name : "") != 0) {
        out->kind = VALUE_UNSET;
        return;
    }
    // A well-formed index at or past the unit count reads as undefined rather than unset.
    if (number.real >= static_cast<double>(utf16->Length())) {
        out->SetUndefined();
        return;
    }
    const size_t index = static_cast<size_t>(number.real);
    // The element is a string of one UTF-16 unit, marked enumerable.
    JS_UTF16_ToString(out, utf16->Units() + index, 1);
    out->flags = PROPERTY_ENUMERABLE;
}

// ---- the constructor's routines ------------------------------------------------------------------

void JS_String_Call(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // With no argument the result is the empty string, not the text "undefined".
    if (argc < 1 || args[0].Kind() == VALUE_UNSET) {
        result.SetString("");
        return;
    }
    SValue text = SValue::Unset();
    if (!ArgumentText(argc, args, 0, &text)) return;
    result = text;
}

void JS_String_fromCharCode(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    std::u16string units;
    bool ended = false;
    for (int i = 0; i < argc; ++i) {
        SValue number = SValue::Real(NAN);
        const int status = F_JS_ToNumber(&number, args[i]);
        if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("NoMessage");
        if (status != JS_DONE) return;
        // ToUint16: NaN and the infinities give 0, others are truncated modulo 65536.
        const double d = number.Kind() == VALUE_REAL ? number.real : NAN;
        // Applies ToUint16. For example, -1 gives fmod -1, plus 65536 = 65535, and 65537 gives 1.
        double m = std::isfinite(d) ? std::fmod(std::trunc(d), 65536.0) : 0.0;
        if (m < 0) m += 65536.0;
        const auto unit = static_cast<uint16_t>(m);
        // Arguments after the zero unit are still converted, so their exceptions still stop the
        // routine, but their units are left out.
        if (unit == 0) ended = true;  // the text ends at a zero unit
        if (!ended) units.push_back(unit);
    }
    // Pairs of surrogates among the units are combined into single code points here.
    JS_UTF16_ToString(&result, reinterpret_cast<const uint16_t*>(units.data()), units.size());
}

// ---- the prototype's methods ------------------------------------------------------------------

void JS_String_toString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* object = JS_Self(self);
    // Accepts only objects whose class is "String"; any other this throws.
    if (!object || !object->className || strcmp(object->className, "String") != 0) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const SValue* cell = object->FindPropertyByName("[[PrimitiveValue]]");
    if (cell && cell->Kind() == VALUE_STRING)
        result = *cell;
    else
        result.SetString("");
    // Clears the flags copied from the property cell, so the result carries no property flags.
    result.flags = 0;
}

void JS_String_charAt(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue text = SValue::Unset();
    double position = 0;
    // The position is converted only after the this text, so an exception from ToString comes
    // first.
    if (!ThisText(self, &text) || !ArgumentInteger(argc, args, 0, &position)) return;
    const CUTF16String utf16(JS_TextOf(text));
    const int32_t i = Real_TruncToInt32(position);
    // A position outside [0, length) gives the empty string.
    if (i < 0 || static_cast<size_t>(i) >= utf16.Length()) {
        result.SetString("");
        return;
    }
    UnitRange(&result, utf16, static_cast<size_t>(i), static_cast<size_t>(i) + 1);
}

void JS_String_charCodeAt(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue text = SValue::Unset();
    double position = 0;
    if (!ThisText(self, &text) || !ArgumentInteger(argc, args, 0, &position)) return;
    const CUTF16String utf16(JS_TextOf(text));
    const int32_t i = Real_TruncToInt32(position);
    // Indexes the UTF-16 units, so each half of a surrogate pair is read as its own value.
    const bool inside = i >= 0 && static_cast<size_t>(i) < utf16.Length();
    result.SetReal(inside ? utf16.Units()[i] : 0);
}

void JS_String_concat(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue text = SValue::Unset();
    if (!ThisText(self, &text)) return;
    std::string out = JS_TextOf(text);
    for (int i = 0; i < argc; ++i) {
        SValue piece = SValue::Unset();
        // Arguments are converted in order, and the first failure ends the routine with no result
        // set.
        if (!ArgumentText(argc, args, i, &piece)) return;
        out += JS_TextOf(piece);
    }
    SetText(&result, out);
}

void JS_String_indexOf(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue text = SValue::Unset(), search = SValue::Unset();
    if (!ThisText(self, &text) || !ArgumentText(argc, args, 0, &search)) return;
    double position = 0;
    if (argc > 1 && !ArgumentInteger(argc, args, 1, &position)) return;
    const CUTF16String s(JS_TextOf(text)), m(JS_TextOf(search));
    const size_t length = s.Length();
    // The start is clamped to [0, length]. An empty search string returns that clamped start, so
    // "abc".indexOf("", 5) gives 3.
    const size_t start = position <= 0 ? 0 : position >= static_cast<double>(length) ? length : static_cast<size_t>(position);
    if (m.Length() == 0) {
        result.SetReal(static_cast<double>(start));
        return;
    }
    for (size_t k = start; k + m.Length() <= length; ++k)
        if (UnitsAt(s, k, m)) {
            result.SetReal(static_cast<double>(k));
            return;
        }
    result.SetReal(-1);
}

void JS_String_lastIndexOf(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue text = SValue::Unset(), search = SValue::Unset();
    if (!ThisText(self, &text) || !ArgumentText(argc, args, 0, &search)) return;
    const CUTF16String s(JS_TextOf(text)), m(JS_TextOf(search));
    const double length = static_cast<double>(s.Length()), searchLength = static_cast<double>(m.Length());
    double start = length;
    // A NaN position counts as 0 here (ToInteger), so only position 0 is tried.
    if (argc > 1 && !ArgumentInteger(argc, args, 1, &start)) return;
    // The start is clamped so the search fits in the text; a search longer than the text makes it
    // negative, which gives -1.
    if (start > length - searchLength) start = length - searchLength;
    if (start < 0) {
        result.SetReal(-1);
        return;
    }
    // Counts down from start to 0 inclusive; the +1 and k-- > 0 pattern avoids unsigned
    // wrap-around. In "abcabc" with "bc" the start is 4, and the match there is returned first.
    for (size_t k = static_cast<size_t>(start) + 1; k-- > 0;)
        if (UnitsAt(s, k, m)) {
            result.SetReal(static_cast<double>(k));
            return;
        }
    result.SetReal(-1);
}

void JS_String_localeCompare(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue text = SValue::Unset(), other = SValue::Unset();
    if (!ThisText(self, &text) || !ArgumentText(argc, args, 0, &other)) return;
    // Compares bytes with strcmp and folds the result to -1, 0 or 1.
    const int order = strcmp(JS_TextOf(text), JS_TextOf(other));
    result.SetReal(order < 0 ? -1 : order > 0 ? 1 : 0);
}

void JS_String_slice(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue text = SValue::Unset();
    double start = 0;
    if (!ThisText(self, &text) || !ArgumentInteger(argc, args, 0, &start)) return;
    const CUTF16String s(JS_TextOf(text));
    const double length = static_cast<double>(s.Length());
    double end = length;
    // An explicit undefined end means the full length, just like a missing one.
    if (argc > 1 && args[1].Kind() != VALUE_UNDEFINED && !ArgumentInteger(argc, args, 1, &end)) return;
    // A negative start or end counts back from the length. On a text of 5 units, slice(-2) takes
    // units 3 to 5.
    const double from = start < 0 ? std::fmax(length + start, 0.0) : std::fmin(start, length);
    const double to = end < 0 ? std::fmax(length + end, 0.0) : std::fmin(end, length);
    if (to <= from) {
        result.SetString("");
        return;
    }
    UnitRange(&result, s, static_cast<size_t>(from), static_cast<size_t>(to));
}

void JS_String_substring(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue text = SValue::Unset();
    double start = 0;
    if (!ThisText(self, &text) || !ArgumentInteger(argc, args, 0, &start)) return;
    const CUTF16String s(JS_TextOf(text));
    const double length = static_cast<double>(s.Length());
    double end = length;
    if (argc > 1 && args[1].Kind() != VALUE_UNDEFINED && !ArgumentInteger(argc, args, 1, &end)) return;
    // Both ends are clamped to [0, length] and then put in order, so substring(4, 1) on "hello"
    // gives units 1 to 4, "ell".
    const double finalStart = std::fmin(std::fmax(start, 0.0), length);
    const double finalEnd = std::fmin(std::fmax(end, 0.0), length);
    UnitRange(&result, s, static_cast<size_t>(std::fmin(finalStart, finalEnd)),
              static_cast<size_t>(std::fmax(finalStart, finalEnd)));
}

void JS_String_split(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue text = SValue::Unset();
    if (!ThisText(self, &text)) return;
    uint32_t limit = 0;
    // The limit is converted before the separator, so its exceptions come first.
    if (JS_String_SplitLimit(argc, args, 1, &limit) != JS_DONE) return;
    // A RegExp separator hands the work, including the limit, to the RegExp routine.
    if (argc > 0 && args[0].Kind() == VALUE_OBJECT && JS_IsRegExp(args[0].pObj)) {
        JS_RegExp_Split(&result, JS_TextOf(text), args[0].pObj, limit);
        return;
    }
    const bool noSeparator = argc < 1 || args[0].Kind() == VALUE_UNDEFINED;
    SValue separator = SValue::Unset();
    if (!noSeparator && !ArgumentText(argc, args, 0, &separator)) return;
    SValue made;
    JS_Array_Create(&made, 0);
    CScriptObject* array = made.pObj;
    const char* subject = JS_TextOf(text);
    const size_t length = strlen(subject);
    if (noSeparator) {
        JS_String_PushElement(array, subject, length);
        result = made;
        return;
    }
    if (limit == 0) {
        result = made;
        return;
    }
    const char* sep = JS_TextOf(separator);
    const size_t sepLength = strlen(sep);
    // Splitting an empty text gives no elements with the empty separator and one empty element
    // with any other separator.
    if (length == 0) {
        if (sepLength != 0) JS_String_PushElement(array, subject, 0);
        result = made;
        return;
    }
    // By bytes: a character of several UTF-8 bytes is split into its bytes by
    // the empty separator.
    size_t start = 0;
    uint64_t count = 0;
    for (size_t p = start; p < length;) {
        const bool found = p + sepLength <= length && memcmp(subject + p, sep, sepLength) == 0;
        // The check p + sepLength != start skips a zero-length match at the current start. With
        // the empty separator, "ab" therefore gives "a" and "b" instead of an empty first piece.
        // With "," the text "a,,b" gives "a", "" and "b".
        if (found && p + sepLength != start) {
            JS_String_PushElement(array, subject + start, p - start);
            // Once the limit is reached the routine returns at once, so the rest of the text is
            // not added as a final piece.
            if (++count >= limit) {
                result = made;
                return;
            }
            start = p + sepLength;
            p = start;
        } else {
            ++p;
        }
    }
    // Whatever follows the last separator becomes the final piece, which may be empty.
    JS_String_PushElement(array, subject + start, length - start);
    result = made;
}

void JS_String_toLowerCase(SValue& result, CInstance* self, CInstance*, int, SValue*) { MapCase(result, self, false); }

void JS_String_toUpperCase(SValue& result, CInstance* self, CInstance*, int, SValue*) { MapCase(result, self, true); }

void JS_String_trim(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    SValue text = SValue::Unset();
    if (!ThisText(self, &text)) return;
    const char* begin = JS_TextOf(text);
    const char* p = begin;
    // When every code point is white space, first stays null and the result is the empty string.
    const char* first = nullptr;  // start of the first code point that is not white space
    const char* end = begin;      // end of the last one
    for (;;) {
        const char* at = p;
        const uint32_t c = JS_UTF8_Decode(&p);
        if (c == 0) break;
        if (IsTrimSpace(c)) continue;
        if (!first) first = at;
        // end moves only past code points that are not white space, so white space inside the text
        // is kept and only the two ends are cut off.
        end = p;
    }
    SetText(&result, first ? std::string(first, static_cast<size_t>(end - first)) : std::string());
}
