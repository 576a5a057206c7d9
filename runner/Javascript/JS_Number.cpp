// Number text and the string-to-number reading of the object runtime. The
// digits come from std::to_chars, which yields the shortest round-trip digits
// or a given number of correctly rounded ones; only the layout is ours.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Code/Code_Convert.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Unicode.h"
#include "Platform/MemoryManager.h"

namespace {

// Lays out digits d1..dk with decimal point position n (value 0.d1..dk * 10^n).
char* LayoutDigits(char* out, char* end, bool negative, const char* digits, int k, int n) {
    auto put = [&](char c) {
        if (out >= end) return false;
        *out++ = c;
        return true;
    };
    if (negative && !put('-')) return nullptr;
    if (n < -5 || n > k + 20) {
        if (!put(digits[0])) return nullptr;
        if (k > 1) {
            if (!put('.')) return nullptr;
            for (int i = 1; i < k; ++i)
                if (!put(digits[i])) return nullptr;
        }
        if (!put('e') || !put(n - 1 < 0 ? '-' : '+')) return nullptr;
        char exponent[16];
        auto r = std::to_chars(exponent, exponent + sizeof exponent, std::abs(n - 1));
        for (char* p = exponent; p < r.ptr; ++p)
            if (!put(*p)) return nullptr;
    } else if (n <= 0) {
        if (!put('0') || !put('.')) return nullptr;
        for (int i = 0; i < -n; ++i)
            if (!put('0')) return nullptr;
        for (int i = 0; i < k; ++i)
            if (!put(digits[i])) return nullptr;
    } else {
        for (int i = 0; i < k; ++i) {
            if (i == n && !put('.')) return nullptr;
            if (!put(digits[i])) return nullptr;
        }
        for (int i = k; i < n; ++i)
            if (!put('0')) return nullptr;
    }
    if (!put('\0')) return nullptr;
    return out - 1;
}

char* CopyText(char* buffer, int size, const char* text) {
    const int n = static_cast<int>(strlen(text));
    if (n + 1 > size) return nullptr;
    memcpy(buffer, text, static_cast<size_t>(n) + 1);
    return buffer + n;
}

// White space of ToNumber: 9-13, 32, 160, 8232 and, from 161, the general
// categories Zs, Zl, Zp, Cc, Cf, Cs, Co and Mc.
bool IsNumberSpace(uint32_t c) {
    if ((c >= 9 && c <= 13) || c == 32 || c == 160 || c == 8232) return true;
    if (c < 161) return false;
    switch (JS_Unicode_Category(c)) {
        case UC_Zs:
        case UC_Zl:
        case UC_Zp:
        case UC_Cc:
        case UC_Cf:
        case UC_Cs:
        case UC_Co:
        case UC_Mc:
            return true;
        default:
            return false;
    }
}

// Decodes one code point at p (bounded by end); advances p. Bad bytes read as themselves.
uint32_t NextCodePoint(const char*& p, const char* end) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const auto left = static_cast<size_t>(end - p);
    uint32_t c = s[0];
    size_t n = 1;
    if (c >= 0xF0 && left >= 4) {
        c = ((c & 7u) << 18) | ((s[1] & 63u) << 12) | ((s[2] & 63u) << 6) | (s[3] & 63u);
        n = 4;
    } else if (c >= 0xE0 && left >= 3) {
        c = ((c & 15u) << 12) | ((s[1] & 63u) << 6) | (s[2] & 63u);
        n = 3;
    } else if (c >= 0xC0 && left >= 2) {
        c = ((c & 31u) << 6) | (s[1] & 63u);
        n = 2;
    }
    p += n;
    return c;
}

// The span without leading and trailing white space.
void TrimSpace(const char*& begin, const char*& end) {
    while (begin < end) {
        const char* p = begin;
        if (!IsNumberSpace(NextCodePoint(p, end))) break;
        begin = p;
    }
    // Trailing: decode forward and remember where the last non-space ended.
    const char* lastEnd = begin;
    for (const char* p = begin; p < end;) {
        const uint32_t c = NextCodePoint(p, end);
        if (!IsNumberSpace(c)) lastEnd = p;
    }
    end = lastEnd;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool JS_IsNonFinite(double d) { return !std::isfinite(d); }

char* JS_DoubleToText(char* buffer, double d, int digits, int size) {
    if (digits < 0) digits = 0;
    if (size < digits + 10) return nullptr;
    if (std::isnan(d)) return CopyText(buffer, size, "NaN");
    if (std::isinf(d)) return CopyText(buffer, size, d < 0 ? "-Infinity" : "Infinity");
    if (d == 0.0) return CopyText(buffer, size, std::signbit(d) ? "-0" : "0");
    // Scientific form from the library: d[.ddd]e±x.
    char scientific[64];
    const double magnitude = std::fabs(d);
    std::to_chars_result r = digits == 0
                                 ? std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                                 std::chars_format::scientific)
                                 : std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                                 std::chars_format::scientific, digits - 1 > 40 ? 40 : digits - 1);
    if (r.ec != std::errc()) return nullptr;
    *r.ptr = '\0';
    char digitText[64];
    int k = 0;
    const char* p = scientific;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digitText[k++] = *p;
    const int exponent = *p == 'e' ? atoi(p + 1) : 0;
    while (k > 1 && digitText[k - 1] == '0') --k;  // trailing zeros are not digits of the value
    if (size < k + 6) return nullptr;
    return LayoutDigits(buffer, buffer + size, d < 0, digitText, k, exponent + 1);
}

double JS_StringToNumber(const char* text) {
    if (!text) return 0.0;
    const char* begin = text;
    const char* end = text + strlen(text);
    TrimSpace(begin, end);
    if (begin == end) return 0.0;
    const size_t n = static_cast<size_t>(end - begin);
    if (n >= 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        const char* q = begin + 2;
        if (q == end || HexDigit(*q) < 0) return NAN;
        uint32_t value = 0;  // wraps modulo 2^32, read as signed at the end
        for (; q < end && HexDigit(*q) >= 0; ++q) value = value * 16u + static_cast<uint32_t>(HexDigit(*q));
        if (q != end) return NAN;
        return static_cast<double>(static_cast<int32_t>(value));
    }
    auto is = [&](const char* word) { return n == strlen(word) && memcmp(begin, word, n) == 0; };
    if (is("Infinity") || is("+Infinity")) return INFINITY;
    if (is("-Infinity")) return -INFINITY;
    const char c = begin[0];
    if (!(c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))) return NAN;
    // strtod on a bounded copy, so that nothing past the trimmed span is read.
    char local[128];
    char* copy = n < sizeof local ? local : static_cast<char*>(malloc(n + 1));
    memcpy(copy, begin, n);
    copy[n] = '\0';
    char* stop = nullptr;
    double value = strtod(copy, &stop);
    const bool whole = stop == copy + n && stop != copy;
    // strtod also reads "inf", "nan" and hexadecimal forms the language does not have.
    bool plain = true;
    for (size_t i = 0; i < n; ++i) {
        const char ch = copy[i];
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == 'e' || ch == 'E' || ch == '+' || ch == '-')) plain = false;
    }
    if (copy != local) free(copy);
    return (whole && plain) ? value : NAN;
}

void JS_StringBuffer_Append(SJSStringBuffer* buffer, const char* text) {
    if (!text) return;
    const int32_t n = static_cast<int32_t>(strlen(text));
    const int32_t newLength = buffer->length + n;
    if (newLength + 1 >= buffer->capacity) {
        int32_t capacity = buffer->capacity == 0 ? (n + 1) * 3 / 2 : buffer->capacity * 3 / 2;
        if (capacity < (newLength + 1) * 3 / 2) capacity = (newLength + 1) * 3 / 2;
        if (capacity < newLength + 2) capacity = newLength + 2;
        char* grown = static_cast<char*>(Code_Alloc(static_cast<size_t>(capacity)));
        if (buffer->text) {
            memcpy(grown, buffer->text, static_cast<size_t>(buffer->length));
            Code_Free(buffer->text);
        }
        buffer->text = grown;
        buffer->capacity = capacity;
    }
    memcpy(buffer->text + buffer->length, text, static_cast<size_t>(n) + 1);
    buffer->length = newLength;
}

void JS_StringBuffer_Free(SJSStringBuffer* buffer) {
    if (buffer->text) Code_Free(buffer->text);
    *buffer = SJSStringBuffer{};
}
