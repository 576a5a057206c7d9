// Value conversions to native numbers, value text, string repetition and value
// serialisation. Numbers are read and written with the "C" conventions, never
// with the process locale.
#include "Code/Code_Convert.h"
#include "Code/Code_NumberText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Object.h"
#include "Code/Code_String.h"
#include "Platform/MemoryManager.h"

// ---- tracked allocation ------------------------------------------------------------

void* Code_Alloc(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }
// Code_Realloc and Code_Free wrap the memory manager, and Code_Realloc passes this file and line
// with each block, as Code_Alloc does.
void* Code_Realloc(void* block, size_t size) { return MemoryManager::ReAlloc(block, size, __FILE__, __LINE__); }
void Code_Free(void* block) { MemoryManager::Free(block); }

// ---- text readers ------------------------------------------------------------------

namespace {

// Every reader and the pointer parser share one "C" locale, so a comma-decimal process locale
// never changes how "1.5" reads.
locale_t CLocale() {
    // The function-local static is built once, on first use, and is never released.
    static locale_t s_c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_c;
}

// ASCII, whatever the locale.
bool EqualsNoCase(const char* a, const char* b) {
    // Only the 26 ASCII capitals are folded, so the result does not follow the process locale.
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        // The characters matched and one is the terminator, so both texts ended together; a
        // shorter text hits the mismatch check one step earlier.
        if (ca == '\0') return true;
    }
}

}  // namespace

bool Text_ToReal(const char* text, double* result) {
    if (!text) return false;
    char* end = nullptr;
    // strtod_l skips leading blanks and reads the longest number prefix, so "2.5kg" gives 2.5 and
    // still succeeds; on "abc" it yields 0 and leaves end at text.
    double d = strtod_l(text, &end, CLocale());
    *result = d;
    // Success means only that something was consumed, not that the whole text was a number.
    return end != text;
}

bool Text_ToInt32(const char* text, int32_t* result) {
    if (!text) return false;
    char* end = nullptr;
    // The long is narrowed by keeping its low 32 bits, so a value outside int32 wraps rather than
    // saturates.
    long v = strtol_l(text, &end, 10, CLocale());
    *result = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(v)));
    return end != text;
}

bool Text_ToInt64(const char* text, int64_t* result) {
    if (!text) return false;
    char* end = nullptr;
    // Success has the same rule as Text_ToReal: at least one character read, with trailing text
    // ignored.
    long long v = strtoll_l(text, &end, 10, CLocale());
    *result = static_cast<int64_t>(v);
    return end != text;
}

bool Text_ToBool(const char* text, bool* result) {
    if (!text) return false;
    double d;
    // Any numeric prefix decides, with 0.5 as the cut: "0.6" gives true, "0.5" gives false and
    // "1x" gives true. The word forms are tried only when no number could be read.
    if (Text_ToReal(text, &d)) {
        *result = d > 0.5;
        return true;
    }
    // Only the whole text "true" or "false" in any letter case matches, so "yes" or " true" fails.
    if (EqualsNoCase(text, "true")) {
        *result = true;
        return true;
    }
    if (EqualsNoCase(text, "false")) {
        *result = false;
        return true;
    }
    return false;
}

// The result is 0 on failure, because strtod_l gives 0 when it reads nothing and d starts at 0 for
// a null text.
double String_ToReal(const char* text, bool report, bool* failed) {
    *failed = false;
    double d = 0.0;
    // The error is raised only when report is set, while failed is set either way. A null text is
    // reported as empty.
    if (!Text_ToReal(text, &d)) {
        *failed = true;
        if (report) VM_Error("unable to convert string \"%s\" to float", text ? text : "");
    }
    return d;
}

bool String_ToBool(const char* text, bool report, bool* failed) {
    *failed = false;
    bool b = false;
    if (!Text_ToBool(text, &b)) {
        *failed = true;
        if (report) VM_Error("unable to convert string \"%s\" to bool", text ? text : "");
        return false;
    }
    return b;
}

int64_t String_ToInt64(const char* text, bool report, bool* failed) {
    *failed = false;
    int64_t v = 0;
    if (!Text_ToInt64(text, &v)) {
        *failed = true;
        if (report) VM_Error("unable to convert string \"%s\" to int64", text ? text : "");
    }
    return v;
}

// ---- value conversions ----------------------------------------------------------------

namespace {

// The text of a string value, or null when it has no record or no text (such a
// value converts to the default without error).
inline const char* StringText(const SValue& v) { return v.pString ? v.pString->text : nullptr; }

}  // namespace

// A string value with no record or no text yields 0 and success without an error. Arrays,
// undefined and unset raise an error and leave 0.
bool Value_ConvertToReal(const SValue& value, double* out) {
    *out = 0.0;
    switch (value.Kind()) {
        case VALUE_REAL:
        // A bool stores its truth in the real field, so it converts exactly like a real: 1 or 0.
        case VALUE_BOOL: *out = value.real; return true;
        case VALUE_STRING: {
            const char* text = StringText(value);
            if (!text) return true;
            if (Text_ToReal(text, out)) return true;
            *out = 0.0;
            VM_Error("unable to convert string \"%s\" to number", text);
            return false;
        }
        case VALUE_ARRAY: VM_Error("REAL argument is array"); return false;
        // The 64-bit payload of a pointer is converted to a double, which holds it exactly only up
        // to 2^53.
        case VALUE_PTR: *out = static_cast<double>(value.v64); return true;
        case VALUE_UNDEFINED: VM_Error("REAL argument is undefined"); return false;
        case VALUE_INT32: *out = static_cast<double>(value.v32); return true;
        case VALUE_INT64: *out = static_cast<double>(value.v64); return true;
        case VALUE_UNSET: VM_Error("REAL argument is unset"); return false;
        default: VM_Error("REAL argument incorrect type %d", static_cast<int>(value.Kind())); return false;
    }
}

// Reals and bools are truncated toward zero and saturated: 3.9 gives 3, -3.9 gives -3 and 1e10
// gives INT32_MAX.
bool Value_ConvertToInt32(const SValue& value, int32_t* out) {
    *out = 0;
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: *out = Real_TruncToInt32(value.real); return true;
        case VALUE_STRING: {
            const char* text = StringText(value);
            if (!text) return true;
            if (Text_ToInt32(text, out)) return true;
            *out = 0;
            VM_Error("unable to convert string \"%s\" to integer", text);
            return false;
        }
        case VALUE_ARRAY: VM_Error("I32 argument is array"); return false;
        // A pointer or int64 keeps only its low 32 bits here, so 0x100000001 gives 1.
        case VALUE_PTR: *out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.v64))); return true;
        case VALUE_UNDEFINED: VM_Error("I32 argument is undefined"); return false;
        case VALUE_INT32: *out = value.v32; return true;
        case VALUE_INT64: *out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.v64))); return true;
        case VALUE_UNSET: VM_Error("I32 argument is unset"); return false;
        default: VM_Error("I32 argument incorrect type %d", static_cast<int>(value.Kind())); return false;
    }
}

// This follows the same case order as the int32 conversion. Int32 values are sign-extended, and
// pointers pass through bit for bit.
bool Value_ConvertToInt64(const SValue& value, int64_t* out) {
    *out = 0;
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: *out = Real_TruncToInt64(value.real); return true;
        case VALUE_STRING: {
            const char* text = StringText(value);
            if (!text) return true;
            if (Text_ToInt64(text, out)) return true;
            *out = 0;
            VM_Error("unable to convert string \"%s\" to int64", text);
            return false;
        }
        case VALUE_ARRAY: VM_Error("INT64 argument is array"); return false;
        case VALUE_PTR: *out = value.v64; return true;
        case VALUE_UNDEFINED: VM_Error("I64 argument is undefined"); return false;
        case VALUE_INT32: *out = value.v32; return true;
        case VALUE_INT64: *out = value.v64; return true;
        case VALUE_UNSET: VM_Error("I64 argument is unset"); return false;
        default: VM_Error("I64 argument incorrect type %d", static_cast<int>(value.Kind())); return false;
    }
}

// Numbers compare against the same cut as the text readers: reals above 0.5 and integers above 0
// are true.
bool Value_ConvertToBool(const SValue& value, bool* out) {
    *out = false;
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: *out = value.real > 0.5; return true;
        case VALUE_STRING: {
            const char* text = StringText(value);
            if (!text) return true;
            if (Text_ToBool(text, out)) return true;
            *out = false;
            VM_Error("unable to convert string \"%s\" to bool", text);
            return false;
        }
        case VALUE_ARRAY: VM_Error("bool argument is array"); return false;
        case VALUE_PTR: VM_Error("bool argument is ptr"); return false;
        // Undefined is the one failing-looking kind that converts to false without an error and
        // reports success.
        case VALUE_UNDEFINED: return true;
        case VALUE_INT32: *out = value.v32 > 0; return true;
        case VALUE_INT64: *out = value.v64 > 0; return true;
        case VALUE_UNSET: VM_Error("bool argument is unset"); return false;
        default: VM_Error("bool argument incorrect type %d", static_cast<int>(value.Kind())); return false;
    }
}

// ConvertToInt32, ConvertToReal, ToInt64 and ToBool drop the success flag. On failure the error
// has already been raised and the zero or false default is returned.
int32_t SValue::ConvertToInt32() const {
    int32_t v;
    Value_ConvertToInt32(*this, &v);
    return v;
}

double SValue::ConvertToReal() const {
    double d;
    Value_ConvertToReal(*this, &d);
    return d;
}

int64_t SValue::ToInt64() const {
    int64_t v;
    Value_ConvertToInt64(*this, &v);
    return v;
}

bool SValue::ToBool() const {
    bool b;
    Value_ConvertToBool(*this, &b);
    return b;
}

// Unlike the number conversions, this also accepts object values, handing back their stored
// pointer.
void* SValue::ToPointer() const {
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return reinterpret_cast<void*>(static_cast<intptr_t>(Real_TruncToInt64(real)));
        case VALUE_STRING: {
            const char* text = StringText(*this);
            if (!text) return nullptr;
            // The text is read as hexadecimal, so "ff" gives 0xff; strtoull_l also accepts a "0x"
            // prefix, and text with no digits gives null.
            return reinterpret_cast<void*>(static_cast<uintptr_t>(strtoull_l(text, nullptr, 16, CLocale())));
        }
        case VALUE_ARRAY: VM_Error("PTR argument is array"); return nullptr;
        case VALUE_PTR:
        case VALUE_OBJECT: return ptr;
        case VALUE_UNDEFINED: VM_Error("PTR argument is undefined"); return nullptr;
        // Integers are sign-extended to pointer width, so -1 becomes all bits set.
        case VALUE_INT32: return reinterpret_cast<void*>(static_cast<intptr_t>(v32));
        case VALUE_INT64: return reinterpret_cast<void*>(static_cast<intptr_t>(v64));
        case VALUE_UNSET: VM_Error("PTR argument is unset"); return nullptr;
        default: VM_Error("PTR argument incorrect type %d", static_cast<int>(Kind())); return nullptr;
    }
}

// ---- value text ---------------------------------------------------------------------

namespace {

// Cycle guard of the value text: a container is printed only when its visit
// mark is below the pass number of the current outermost conversion, and is
// then marked. The pass moves on only after a conversion that marked something,
// so the 32-bit marks last for as many container prints, not every call.
int32_t s_textPass = 1;
// This is the pass number fixed when the outermost AppendText starts. Nested calls compare visit
// marks against it, so a container already printed in this conversion shows as "undefined" or
// nothing.
int32_t s_textOutermost = 1;
// This counts the AppendText calls currently active. At zero, the next call is a new outermost
// conversion.
int32_t s_textDepth = 0;
// This is set when the current outermost conversion marks any array or object. Only then does the
// next conversion take a fresh pass number.
bool s_textPassUsed = false;

// Room for n more bytes plus the terminator; false when memory ran out.
bool Ensure(char*& text, int& position, int& capacity, size_t n) {
    // The extra byte keeps room for the terminator that Put writes after every piece.
    size_t need = static_cast<size_t>(position) + n + 1;
    if (text && need <= static_cast<size_t>(capacity)) return true;
    // Capacity doubles, starting from 16, but never grows to less than what is needed. With
    // capacity 16, position 14 and n 5, need is 20 and capacity becomes 32.
    size_t grown = capacity > 0 ? static_cast<size_t>(capacity) * 2 : 16;
    if (grown < need) grown = need;
    // The capacity is kept as an int, so growth beyond INT32_MAX is refused and the caller's
    // buffer stays as it was.
    if (grown > INT32_MAX) return false;
    char* bigger = static_cast<char*>(MemoryManager::ReAlloc(text, grown, __FILE__, __LINE__));
    if (!bigger) return false;
    text = bigger;
    capacity = static_cast<int>(grown);
    return true;
}

void Put(char*& text, int& position, int& capacity, const char* s, size_t n) {
    // When the buffer cannot grow, the piece is dropped and the text so far stays terminated.
    if (!Ensure(text, position, capacity, n)) return;
    memcpy(text + position, s, n);
    position += static_cast<int>(n);
    text[position] = '\0';
}

void Put(char*& text, int& position, int& capacity, const char* s) { Put(text, position, capacity, s, strlen(s)); }

// Writes at most kNumberTextMax bytes with the terminator; answers the length.
int RealText(double d, char* digits) {
    // Whole numbers are written with no fraction, quarter fractions are written exactly, and
    // anything else is rounded to two decimals.
    char* const end = digits + kNumberTextMax;
    char* out = digits;
    // 3.0 gives "3" and -7.0 gives "-7". Whole reals go through the saturating int64 truncation.
    if (d == std::trunc(d)) {
        out = std::to_chars(out, end, static_cast<long long>(Real_TruncToInt64(d))).ptr;
    } else if (const double quarters = d * 4.0; quarters == std::trunc(quarters) && std::fabs(d * 100.0) < 9007199254740992.0) {
        // A fraction whose hundredfold is a whole number a binary real holds
        // exactly is a multiple of a quarter (.25, .50, .75): written from the
        // count of quarters, as the general conversion would write it.
        const long long whole = static_cast<long long>(quarters);
        // The sign is written separately, and the magnitude splits into whole units (quarters >>
        // 2) and the quarter (quarters & 3). For example, 2.75 gives 11 quarters, which is 2 and
        // 3, so the text is "2.75". For -0.25, the result is "-" then "0.25".
        const unsigned long long magnitude = static_cast<unsigned long long>(whole < 0 ? -whole : whole);
        if (whole < 0) *out++ = '-';
        out = std::to_chars(out, end, magnitude >> 2).ptr;
        static constexpr char kQuarters[4][4] = {".00", ".25", ".50", ".75"};
        memcpy(out, kQuarters[magnitude & 3], 3);
        out += 3;
    } else {
        // Any other fraction (or NaN): two decimals, rounded from its exact value.
        out = std::to_chars(out, end, d, std::chars_format::fixed, 2).ptr;
    }
    *out = '\0';
    // The count excludes the terminator, as Value_NumberText expects.
    return static_cast<int>(out - digits);
}

// The scratch array is sized to the kNumberTextMax bound that RealText keeps.
void PutReal(char*& text, int& position, int& capacity, double d) {
    char digits[kNumberTextMax];
    Put(text, position, capacity, digits, static_cast<size_t>(RealText(d, digits)));
}

template <class T>
void PutInteger(char*& text, int& position, int& capacity, T v) {
    char digits[24];
    std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
    Put(text, position, capacity, digits, static_cast<size_t>(r.ptr - digits));
}

}  // namespace

// Only reals, int32, int64 and bools produce digits. Every other kind answers -1 and leaves out
// untouched, so out needs kNumberTextMax bytes.
int Value_NumberText(const SValue& value, char* out) {
    int n;
    switch (value.Kind()) {
        case VALUE_REAL: return RealText(value.real, out);
        case VALUE_INT32: n = static_cast<int>(std::to_chars(out, out + kNumberTextMax, value.v32).ptr - out); break;
        case VALUE_INT64: n = static_cast<int>(std::to_chars(out, out + kNumberTextMax, static_cast<long long>(value.v64)).ptr - out); break;
        // A bool is written as "1" or "0", never as a word.
        case VALUE_BOOL: n = 1, out[0] = value.real != 0.0 ? '1' : '0'; break;
        default: return -1;
    }
    out[n] = '\0';
    return n;
}

void SValue::AppendText(char*& text, int& position, int& capacity) const {
    // Only the outermost call picks the pass, so nested elements share one cycle guard.
    if (s_textDepth == 0) {
        // The pass stops at INT32_MAX, so from then on each later conversion compares against that
        // same number.
        if (s_textPassUsed && s_textPass < INT32_MAX) ++s_textPass;
        s_textPassUsed = false;
        s_textOutermost = s_textPass;
    }
    // This makes sure the buffer exists and is terminated even when the value appends nothing,
    // such as an empty string or unset.
    if (!Ensure(text, position, capacity, 0)) return;
    text[position] = '\0';
    ++s_textDepth;
    switch (Kind()) {
        case VALUE_REAL: PutReal(text, position, capacity, real); break;
        case VALUE_STRING:
            if (pString && pString->text) Put(text, position, capacity, pString->text);
            break;
        case VALUE_ARRAY: {
            Put(text, position, capacity, "{ ");
            SRefArray* array = pArray;
            // A null array record or an array already printed in this pass both print as "{
            // undefined }". This stops self-containing arrays from recursing forever.
            if (array && array->visitMark < s_textOutermost) {
                array->visitMark = s_textOutermost;
                s_textPassUsed = true;
                // Each row prints as "{ a,b }, ", so one row holding 1 and 2 gives "{ { 1,2 },
                // }".
                for (int32_t r = 0; r < array->rowCount; ++r) {
                    const SArrayRow& row = array->rows[r];
                    Put(text, position, capacity, "{ ");
                    for (int32_t i = 0; i < row.length; ++i) {
                        if (i > 0) Put(text, position, capacity, ",");
                        row.items[i].AppendText(text, position, capacity);
                    }
                    Put(text, position, capacity, " }, ");
                }
            } else {
                Put(text, position, capacity, "undefined");
            }
            Put(text, position, capacity, " }");
            break;
        }
        case VALUE_PTR: {
            char s[32];
            snprintf(s, sizeof s, "%p", ptr);
            Put(text, position, capacity, s);
            break;
        }
        case VALUE_UNDEFINED: Put(text, position, capacity, "undefined"); break;
        case VALUE_OBJECT:
            if (!pObj) {
                Put(text, position, capacity, "null");
            } else if (CScriptObject_GetVisitMark(pObj) < s_textOutermost) {
                CScriptObject_SetVisitMark(pObj, s_textOutermost);
                s_textPassUsed = true;
                SValue method = SValue::Unset();
                JS_GetProperty(pObj, &method, "toString");
                if (JS_IsCallable(method)) {
                    SValue result;
                    JS_Call(pObj, &result, method, 0, nullptr);
                    // The result is appended while the depth is still above zero, so it keeps the
                    // current pass and marks.
                    if (result.Kind() == VALUE_STRING) result.AppendText(text, position, capacity);
                }
            }
            break;
        case VALUE_INT32: PutInteger(text, position, capacity, v32); break;
        case VALUE_INT64: PutInteger(text, position, capacity, static_cast<long long>(v64)); break;
        case VALUE_BOOL: Put(text, position, capacity, real != 0.0 ? "1" : "0"); break;
        // Unset raises an error and appends nothing. The kinds under default append nothing
        // without an error.
        case VALUE_UNSET: VM_Error("STRING argument is unset"); break;
        default: break;  // vec3, vec4, vec44, accessor, null, iterator: nothing
    }
    --s_textDepth;
}

// ---- strings from numbers -------------------------------------------------------------

void Code_StringRepeat(SValue* value, const SValue* stringValue) {
    // The count comes from the left value, and the right value supplies the piece. A non-string
    // right side gives n = 0, so the result is empty.
    int32_t count = value->ToInt32();
    const char* piece = (stringValue->Kind() == VALUE_STRING && stringValue->pString) ? stringValue->pString->text : nullptr;
    size_t n = piece ? strlen(piece) : 0;
    // For example, "ab" with a count of 3 gives a total of 6 and the text "ababab". A count of 0
    // or less gives a total of 0.
    size_t total = count > 0 ? n * static_cast<size_t>(count) : 0;
    // Past this limit, the error is raised and the value is left as it was.
    if (total > static_cast<size_t>(INT32_MAX) - 1) {
        // A string length is a 32-bit count.
        VM_Error("Memory allocation failed: Attempting to allocate %llu bytes\n", static_cast<unsigned long long>(total + 1));
        return;
    }
    char* text = static_cast<char*>(Code_Alloc(total + 1));
    if (!text) return;
    // Each copy lands at i × n. The n > 0 test skips the loop for an empty piece whatever the
    // count.
    for (int32_t i = 0; i < count && n > 0; ++i) memcpy(text + static_cast<size_t>(i) * n, piece, n);
    text[total] = '\0';
    // The record starts with no text and then adopts the allocated block, with the length set
    // directly.
    SRefString* record = new SRefString(nullptr);
    record->text = text;
    record->length = static_cast<int32_t>(total);
    // The new string is made before the old payload goes: the repeated text may
    // be this value's own.
    if (value->NeedsFree()) value->Free();
    value->pString = record;
    value->kind = VALUE_STRING;
}

// The remainder of v / base lies between -(base-1) and base-1. kDigits is mirrored around '0' at
// index 35, so 35 + remainder picks the digit for either sign.
char* Code_IntToBase(int32_t value, char* out, int base) {
    static const char kDigits[] = "zyxwvutsrqponmlkjihgfedcba9876543210123456789abcdefghijklmnopqrstuvwxyz";
    if (base < 2 || base > 36) {
        out[0] = '\0';
        return out;
    }
    char* p = out;
    int32_t v = value;
    // Remainders keep the sign of v, so the most negative int32 needs no negation.
    do {
        // Division truncates toward zero, so for -10 in base 16 the quotient is 0 and the
        // remainder is -10. That gives index 25, which is 'a', and the final text is "-a".
        int32_t q = v / base;
        *p++ = kDigits[35 + (v - q * base)];
        v = q;
    } while (v != 0);
    // The digits come out least significant first, so the sign goes last before the whole text is
    // reversed. For 255 in base 16, "ff" reverses to "ff"; for 0, the loop still writes "0".
    if (value < 0) *p++ = '-';
    *p = '\0';
    for (char *a = out, *b = p - 1; a < b; ++a, --b) {
        char t = *a;
        *a = *b;
        *b = t;
    }
    return out;
}

// ---- serialisation ----------------------------------------------------------------------

void SValue::WriteToBuffer(IBuffer* buffer) const {
    // The kind word always comes first. The reader switches on it to know which payload, if any,
    // follows.
    buffer->Write(eBuffer_S32, SValue::Int32(static_cast<int32_t>(kind)));
    switch (Kind()) {
        case VALUE_REAL:
        // A bool is written as its real payload, as an F64.
        case VALUE_BOOL: buffer->Write(eBuffer_F64, SValue::Real(real)); break;
        case VALUE_STRING: buffer->WriteString(pString ? pString->text : nullptr); break;
        case VALUE_ARRAY: {
            // A missing record is written as no rows, so the reader finds the
            // row count it expects.
            int32_t rowCount = pArray ? pArray->rowCount : 0;
            buffer->Write(eBuffer_S32, SValue::Int32(rowCount));
            for (int32_t r = 0; r < rowCount; ++r) {
                const SArrayRow& row = pArray->rows[r];
                // A negative row length is written as 0, so the reader never sees a count it
                // rejects.
                int32_t length = row.length > 0 ? row.length : 0;
                buffer->Write(eBuffer_S32, SValue::Int32(length));
                for (int32_t i = 0; i < length; ++i) row.items[i].WriteToBuffer(buffer);
            }
            break;
        }
        case VALUE_PTR:
        // A pointer and an int64 share the U64 form, and ReadValue reads both back into v64.
        case VALUE_INT64: buffer->Write(eBuffer_U64, SValue::Int64(v64)); break;
        case VALUE_INT32: buffer->Write(eBuffer_S32, SValue::Int32(v32)); break;
        // Every other kind writes only its kind word, which matches the reader's default case of
        // no payload.
        default: break;
    }
}

namespace {

// Deeper nesting in a buffer is treated as malformed: the reader recurses.
constexpr int kMaxReadDepth = 256;

// The buffer may hand back an int32, an int64 or a real for an S32 read, so each is narrowed here.
// A nonzero read status or any other kind fails.
bool ReadS32(IBuffer* buffer, int32_t* out) {
    SValue v;
    if (buffer->Read(eBuffer_S32, v) != 0) return false;
    switch (v.Kind()) {
        case VALUE_INT32: *out = v.v32; return true;
        case VALUE_INT64: *out = static_cast<int32_t>(v.v64); return true;
        case VALUE_REAL: *out = Real_TruncToInt32(v.real); return true;
        default: return false;
    }
}

bool ReadU64(IBuffer* buffer, int64_t* out) {
    SValue v;
    // This follows the same rule as ReadS32: any integer kind or a truncated real is accepted.
    if (buffer->Read(eBuffer_U64, v) != 0) return false;
    switch (v.Kind()) {
        case VALUE_INT64: *out = v.v64; return true;
        case VALUE_INT32: *out = v.v32; return true;
        case VALUE_REAL: *out = Real_TruncToInt64(v.real); return true;
        default: return false;
    }
}

bool ReadF64(IBuffer* buffer, double* out) {
    SValue v;
    if (buffer->Read(eBuffer_F64, v) != 0) return false;
    // The payload goes through the value conversion, so a string or other non-number payload
    // raises the conversion error.
    return Value_ConvertToReal(v, out);
}

bool ReadValue(SValue* value, IBuffer* buffer, int depth);

// Rows are added as they are read, never sized from the counts alone: a
// corrupt count ends at the first failed read instead of a huge allocation.
bool ReadArray(SValue* value, IBuffer* buffer, int depth) {
    // The array record is attached before any count is read, so a failed read still leaves the
    // value holding the rows read so far.
    value->pArray = SRefArray::New(value);
    int32_t rowCount;
    if (!ReadS32(buffer, &rowCount) || rowCount < 0) return false;
    for (int32_t r = 0; r < rowCount; ++r) {
        int32_t length;
        // Row lengths above ARRAY_ROW_STRIDE are rejected as malformed, before any element is
        // grown.
        if (!ReadS32(buffer, &length) || length < 0 || length > ARRAY_ROW_STRIDE) return false;
        if (length == 0) {
            // An empty row still has to exist, so the rows grow to r + 1 and the following row
            // indices stay in place.
            if (!Array_GrowRows(value->pArray, r + 1)) return false;
            continue;
        }
        for (int32_t i = 0; i < length; ++i) {
            SValue* element = Array_GrowToElement(value->pArray, r, i);
            if (!element) return false;
            // The grown slot is a real 0 with nothing to release.
            if (!ReadValue(element, buffer, depth + 1)) return false;
        }
    }
    return true;
}

bool ReadValue(SValue* value, IBuffer* buffer, int depth) {
    // The payload is cleared first, so a kind with no payload never keeps stale bits.
    value->v64 = 0;
    int32_t kindWord;
    if (!ReadS32(buffer, &kindWord)) {
        // When no kind word can be read, the value becomes undefined, which has no payload to
        // release.
        value->kind = VALUE_UNDEFINED;
        return false;
    }
    // The kind word is stored as read. An unknown kind falls to the default case and reads no
    // payload.
    value->kind = static_cast<uint32_t>(kindWord);
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return ReadF64(buffer, &value->real);
        case VALUE_STRING: {
            char* text = buffer->ReadString();
            // A string record is attached even when the text is missing, so the value stays a
            // well-formed empty string while the read reports failure.
            SRefString* record = new SRefString(nullptr);
            if (text) {
                record->text = text;
                record->length = static_cast<int32_t>(strlen(text));
            }
            value->pString = record;
            return text != nullptr;
        }
        case VALUE_ARRAY:
            // Nesting deeper than kMaxReadDepth ends the read with undefined, which bounds the
            // recursion through ReadArray.
            if (depth >= kMaxReadDepth) {
                value->kind = VALUE_UNDEFINED;
                return false;
            }
            return ReadArray(value, buffer, depth);
        case VALUE_PTR:
        case VALUE_INT64: return ReadU64(buffer, &value->v64);
        case VALUE_INT32: {
            int32_t v;
            if (!ReadS32(buffer, &v)) return false;
            value->v32 = v;
            return true;
        }
        // The kinds with no payload written by WriteToBuffer succeed with only their kind word.
        default: return true;
    }
}

}  // namespace

// Reading starts at depth 0, so at most kMaxReadDepth arrays can nest.
bool SValue::ReadFromBuffer(IBuffer* buffer) { return ReadValue(this, buffer, 0); }

// ---- debugger packets ------------------------------------------------------------------

void Debug_WriteString(IBuffer* buffer, const char* text) {
    if (!text) text = "<null>";
    // The length counts the terminator, so "ab" is sent as 3. A null text is sent as "<null>" with
    // its own length.
    buffer->Write(eBuffer_U32, SValue::Int64(static_cast<int64_t>(strlen(text)) + 1));
    buffer->WriteString(text);
}
