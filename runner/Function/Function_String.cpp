/*
 * Implements the string built-ins over UTF-8 texts held in SValue records. Each F_ routine reads
 * its arguments through KLGS, KLGI32 or KLGR and walks the text one code point at a time with the
 * UTF8_ helpers: SkipChars reaches a 1-based position, and FindChars or UTF8_CompareN finds a
 * match. The answer is built in a std::string and handed to result.SetString. string_lower and
 * string_upper share one environment locale, made on first use. string and string_hash_to_newline
 * share String_FromValue for values that are not strings.
 */
#include "Function/Function_String.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Platform/UTF8.h"

namespace {

// A string result never exceeds what a string record can count.
constexpr int64_t kMaxStringBytes = 0x7FFFFFFE;

// Appends the code point, encoded.
void PutChar(std::string& out, uint32_t c) {
    // Four bytes is the longest UTF-8 encoding. UTF8_PutChar advances cursor past what it wrote,
    // so cursor - bytes is the encoded length: 1 for 'A', 2 for 'é'.
    char bytes[4];
    char* cursor = bytes;
    UTF8_PutChar(&cursor, c);
    out.append(bytes, size_t(cursor - bytes));
}

// Steps over up to n characters; stops at the NUL.
const char* SkipChars(const char* p, int64_t n) {
    // n counts characters, not bytes, so skipping 2 in "héllo" moves 3 bytes. A count past the end
    // stops at the terminator and never beyond it.
    while (n > 0 && *p) {
        // A byte below 0x80 is a character of its own: no decoding.
        if (static_cast<unsigned char>(*p) < 0x80) ++p;
        else UTF8_GetChar(&p);
        --n;
    }
    return p;
}

// Appends every character from p on, each decoded and re-encoded.
void AppendReencoded(std::string& out, const char* p) {
    while (*p) PutChar(out, UTF8_GetChar(&p));
}

// The position (1-based) of the first character of text where the characters of
// sub follow; 0 when none. subLength is sub's character count.
const char* FindChars(const char* text, const char* sub, int subLength) {
    // Returns a pointer to the match, or nullptr when there is none. The scan advances a whole
    // code point at a time, so a match can only start on a character boundary.
    for (const char* p = text; *p;) {
        if (UTF8_CompareN(p, sub, subLength) == 0) return p;
        UTF8_GetChar(&p);
    }
    return nullptr;
}

void SetText(SValue& result, const std::string& text) { result.SetString(text.c_str()); }

// The locale of the process environment, for the case mappings; made once and
// used through the _l functions so the process locale is never switched.
locale_t CaseLocale() {
    // The lambda runs once, on first use. It tries the environment's LC_CTYPE ("") first and falls
    // back to "C" if newlocale fails; the locale is kept for the life of the process.
    static locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "", locale_t(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C", locale_t(0));
        return l;
    }();
    return locale;
}

// Only characters the locale classes as lower (when upper) or upper (when lower) are mapped.
// Everything else is re-encoded unchanged, so "aB1" uppercases to "AB1".
void ConvertCase(SValue& result, const char* text, bool upper) {
    locale_t locale = CaseLocale();
    std::string out;
    for (const char* p = text; *p;) {
        uint32_t c = UTF8_GetChar(&p);
        wint_t w = wint_t(c);
        if (upper ? iswlower_l(w, locale) : iswupper_l(w, locale))
            c = uint32_t(upper ? towupper_l(w, locale) : towlower_l(w, locale));
        PutChar(out, c);
    }
    SetText(result, out);
}

enum class CharFilter { Letters, Digits, LettersDigits };

void FilterChars(SValue& result, const char* text, CharFilter filter) {
    std::string out;
    for (const char* p = text; *p;) {
        uint32_t c = UTF8_GetChar(&p);
        // Only ASCII letters and digits count. Any non-ASCII code point, even a letter such as
        // 'é', is dropped, so char(c) below only ever sees values under 0x80.
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        bool keep = filter == CharFilter::Letters ? letter : filter == CharFilter::Digits ? digit : (letter || digit);
        if (keep) out.push_back(char(c));
    }
    SetText(result, out);
}

// Matching counts characters: oldLength is old's code-point count, and p jumps that many
// characters past each match start. Replacing every "aa" in "aaa" with "b" gives "ba".
void Replace(SValue& result, const char* text, const char* old, const char* replacement, bool all) {
    // An empty text or an empty search string returns text unchanged; an empty old would match at
    // every position without advancing p.
    if (!*text || !*old) {
        result.SetString(text);
        return;
    }
    int oldLength = UTF8_Length(old);
    std::string out;
    const char* p = text;
    while (*p) {
        const char* found = FindChars(p, old, oldLength);
        if (!found) break;
        out.append(p, size_t(found - p));
        out.append(replacement);
        p = SkipChars(found, oldLength);
        if (!all) break;
    }
    // Whatever follows the last match, or all of text when nothing matched, is copied as raw
    // bytes.
    out.append(p);
    SetText(result, out);
}

}  // namespace

// AppendText grows a buffer from nothing through text, position and capacity. If it writes
// nothing, text stays null and an empty duplicate is returned, so the caller always gets a block
// for Code_Free.
char* String_FromValue(const SValue& value) {
    char* text = nullptr;
    int position = 0;
    int capacity = 0;
    value.AppendText(text, position, capacity);
    return text ? text : String_Dup("");
}

void F_string(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // An unset argument is a runtime error, and result is left as it was.
    if (args[0].Kind() == VALUE_UNSET) {
        VM_Error("STRING argument is unset");
        return;
    }
    char* text = String_FromValue(args[0]);
    result.SetString(text);
    Code_Free(text);
}

void F_string_format(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // A string argument is returned as it is; total and decimals are not read at all.
    if (args[0].Kind() == VALUE_STRING) {
        result = args[0];
        return;
    }
    double value = KLGR(args, 0);
    int32_t total = KLGI32(args, 1);
    int32_t decimals = KLGI32(args, 2);
    // Widths are bounded so a script cannot ask for gigabytes of padding; the
    // text itself is never cut.
    constexpr int32_t kMaxPlaces = 1024;
    // Negative decimals count as 0. One extra column is added for the decimal point, only when
    // decimals is positive. With total 5 and decimals 2 the format is "%8.2f", so 3.14159 becomes
    // four spaces and "3.14".
    int decimalsUsed = std::clamp(decimals, 0, kMaxPlaces);
    int width = std::clamp(total, 0, kMaxPlaces) + decimalsUsed + (decimals > 0 ? 1 : 0);
    char small[256];
    // snprintf returns the full length it needs even when it cuts the output. A result under 256
    // bytes is used directly; a longer one, such as 1e300 printed with %f, is printed again into a
    // buffer of exactly that size. A negative return gives "".
    int length = snprintf(small, sizeof small, "%*.*f", width, decimalsUsed, value);
    if (length < 0) {
        result.SetString("");
    } else if (size_t(length) < sizeof small) {
        result.SetString(small);
    } else {
        std::string big(size_t(length) + 1, '\0');
        snprintf(big.data(), big.size(), "%*.*f", width, decimalsUsed, value);
        result.SetString(big.c_str());
    }
}

void F_chr(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    int32_t c = KLGI32(args, 0);
    std::string out;
    // Values below 128, negatives included, keep only their low seven bits, and a result of 0
    // gives "". So chr(0) gives "" and chr(-1) gives the byte 0x7F. Values of 128 and up are
    // encoded as UTF-8.
    if (c < 128) {
        if (c & 0x7F) out.push_back(char(c & 0x7F));
    } else {
        PutChar(out, uint32_t(c));
    }
    SetText(result, out);
}

void F_ansi_char(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Only the low byte is kept, and it is written raw without UTF-8 encoding, so 0 and multiples
    // of 256 give "".
    char text[2] = {char(KLGI32(args, 0) & 0xFF), 0};
    result.SetString(text);
}

void F_ord(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* text = KLGS(args, 0);
    // Gives the code point of the first character, or 0 for an empty text.
    result.SetReal(*text ? double(UTF8_GetChar(&text)) : 0.0);
}

void F_string_length(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(UTF8_Length(KLGS(args, 0)));
}

void F_string_byte_length(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(double(strlen(KLGS(args, 0))));
}

void F_string_pos(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* sub = KLGS(args, 0);
    const char* text = KLGS(args, 1);
    result.SetReal(0);
    // An empty sub or empty text answers 0. Positions count characters, so finding "c" in "aéc"
    // gives 3.
    if (!*sub || !*text) return;
    int subLength = UTF8_Length(sub);
    int position = 1;
    for (const char* p = text; *p; ++position) {
        if (UTF8_CompareN(p, sub, subLength) == 0) {
            result.SetReal(position);
            return;
        }
        UTF8_GetChar(&p);
    }
}

void F_string_copy(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* text = KLGS(args, 0);
    int64_t position = KLGI32(args, 1);
    int64_t count = KLGI32(args, 2);
    // Positions below 1 count as 1, and a count of 0 or less gives "". Copying 3 characters from
    // position 2 of "héllo" gives "éll".
    const char* start = SkipChars(text, std::max<int64_t>(position, 1) - 1);
    const char* end = start;
    for (; count > 0 && *end; --count) {
        const char* next = end;
        if (UTF8_GetChar(&next) == 0) break;  // a character that decodes to 0 ends the text
        end = next;
    }
    result.SetString(std::string(start, size_t(end - start)).c_str());
}

void F_string_char_at(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* text = KLGS(args, 0);
    int64_t position = KLGI32(args, 1);
    // A position below 1 reads the first character; a position past the end gives "".
    const char* p = SkipChars(text, std::max<int64_t>(position - 1, 0));
    std::string out;
    if (*p) PutChar(out, UTF8_GetChar(&p));
    SetText(result, out);
}

void F_string_ord_at(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* text = KLGS(args, 0);
    int64_t position = KLGI32(args, 1);
    const char* p = SkipChars(text, std::max<int64_t>(position - 1, 0));
    // Gives -1 past the end, unlike ord, which gives 0 for an empty text.
    result.SetReal(*p ? double(UTF8_GetChar(&p)) : -1.0);
}

void F_string_byte_at(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* text = KLGS(args, 0);
    int64_t position = KLGI32(args, 1);
    int64_t length = int64_t(strlen(text));
    if (length == 0) {
        result.SetReal(0);
        return;
    }
    // The position is clamped into the text rather than rejected: 0 or less reads the first byte,
    // and a position past the end reads the last byte.
    int64_t index = std::min(std::max<int64_t>(position - 1, 0), length - 1);
    result.SetReal(static_cast<unsigned char>(text[index]));
}

void F_string_set_byte_at(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    std::string copy = KLGS(args, 0);
    int64_t position = KLGI32(args, 1);
    int32_t byte = KLGI32(args, 2);
    // Positions count bytes. A position outside 1..size is reported through Code_Error_Report
    // instead of written, and the copy stays unchanged.
    if (position >= 1 && position <= int64_t(copy.size()))
        copy[size_t(position - 1)] = char(byte & 0xFF);
    else
        Code_Error_Report("string_set_byte_at : index beyond end of string", false);
    result.SetString(copy.c_str());  // a byte 0 ends the string there
}

void F_string_delete(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* text = KLGS(args, 0);
    int64_t position = KLGI32(args, 1);
    int64_t count = KLGI32(args, 2);
    int64_t length = UTF8_Length(text);
    // Nothing is deleted when count is below 1 or position falls outside 1..length. The count is
    // capped at the characters left, so deleting 10 from position 4 of "hello" gives "hel".
    if (count < 1 || position < 1 || position > length) {
        result.SetString(text);
        return;
    }
    const char* cut = SkipChars(text, position - 1);
    std::string out(text, size_t(cut - text));
    // The part before the cut is copied as bytes; the rest is decoded and re-encoded one character
    // at a time.
    AppendReencoded(out, SkipChars(cut, std::min(count, length - position + 1)));
    SetText(result, out);
}

void F_string_insert(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* sub = KLGS(args, 0);
    const char* text = KLGS(args, 1);
    int64_t position = KLGI32(args, 2);
    // The insertion point is clamped to 0..length characters: position 0 or less prepends, and a
    // position past the end appends. Inserting "X" at position 2 of "abc" gives "aXbc".
    int64_t keep = position < 1 ? 0 : std::min<int64_t>(UTF8_Length(text), position - 1);
    const char* split = SkipChars(text, keep);
    std::string out(text, size_t(split - text));
    out.append(sub);
    out.append(split);
    SetText(result, out);
}

void F_string_lower(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    ConvertCase(result, KLGS(args, 0), false);
}

void F_string_upper(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    ConvertCase(result, KLGS(args, 0), true);
}

void F_string_repeat(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* text = KLGS(args, 0);
    int64_t count = KLGI32(args, 1);
    int64_t length = int64_t(strlen(text));
    // A count of 0 or less, or an empty text, gives "".
    if (count <= 0 || length == 0) {
        result.SetString("");
        return;
    }
    // Dividing instead of multiplying keeps the check itself from overflowing; a 3-byte text
    // allows at most 0x7FFFFFFE/3 copies.
    if (count > kMaxStringBytes / length) {
        Code_Error_Report("string_repeat : result too long", false);
        result.SetString("");
        return;
    }
    std::string out;
    out.reserve(size_t(length * count));
    for (int64_t i = 0; i < count; ++i) out.append(text, size_t(length));
    SetText(result, out);
}

void F_string_letters(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    FilterChars(result, KLGS(args, 0), CharFilter::Letters);
}

void F_string_digits(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    FilterChars(result, KLGS(args, 0), CharFilter::Digits);
}

void F_string_lettersdigits(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    FilterChars(result, KLGS(args, 0), CharFilter::LettersDigits);
}

void F_string_replace(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* text = KLGS(args, 0);
    const char* old = KLGS(args, 1);
    Replace(result, text, old, KLGS(args, 2), false);
}

void F_string_replace_all(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* text = KLGS(args, 0);
    const char* old = KLGS(args, 1);
    Replace(result, text, old, KLGS(args, 2), true);
}

void F_string_count(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* sub = KLGS(args, 0);
    const char* text = KLGS(args, 1);
    int count = 0;
    // Overlapping occurrences count: the search goes on one character after the
    // start of each (never from inside a multi-byte character).
    for (const char* p = text; *p;) {
        // After each hit, p moves one code point past the hit's start, so "aaa" contains "aa"
        // twice.
        const char* found = UTF8_FindString(p, sub);
        if (!found) break;
        ++count;
        p = found;
        UTF8_GetChar(&p);
    }
    result.SetReal(count);
}

void F_string_hash_to_newline(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    char* made = nullptr;
    const char* text = "";
    // A string value is read straight from its record, and a missing record or text counts as "".
    // Any other kind is converted to text first.
    if (args[0].Kind() == VALUE_STRING) {
        if (args[0].pString && args[0].pString->text) text = args[0].pString->text;
    } else {
        text = made = String_FromValue(args[0]);
    }
    std::string out;
    uint32_t previous = 0;
    for (const char* p = text; *p;) {
        uint32_t c = UTF8_GetChar(&p);
        // The check uses the decoded code point before this one. So "a#b" becomes "a", CR LF, "b",
        // while "a\#b" is kept as it is, backslash included.
        if (c == '#' && previous != '\\')
            out.append("\r\n");
        else
            PutChar(out, c);
        previous = c;
    }
    // made is null for a string argument and holds the converted text otherwise.
    Code_Free(made);
    SetText(result, out);
}
