// The interpreter's value operators: conversion, the two-operand arithmetic
// and bitwise operators and the unary ones. Classic semantics work on the typed
// stack entries; a non-zero mode field asks for the object model's semantics.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_VMStack.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"

using namespace vm;

namespace {

// Each operator's position in this list is its row in kTexts, so the two lists must keep the same
// order.
enum Op { OP_MUL, OP_DIV, OP_REM, OP_MOD, OP_ADD, OP_SUB, OP_AND, OP_OR, OP_XOR, OP_SHL, OP_SHR };

// Error texts of one operator: the kind texts of the top (1) and left (2)
// operand, the string text, and the unhandled-pair text.
struct SOpTexts {
    // Error texts for a value operand of the top (right) entry that cannot be read, indexed by
    // KindTextIndex: array, pointer, undefined, then any other kind.
    const char* top[4];   // array, pointer, undefined, other
    const char* left[4];
    const char* string;
    // Used only when the top operand came from a value entry; otherwise the string text is used,
    // and the execution text when that is also null.
    const char* stringInVariable;
    const char* execution;
    // Reported when Compute meets a zero divisor; it is only reached for DIV, REM and MOD, which
    // are the rows that set it.
    const char* divide;
};

// Expands to four literals in KindTextIndex order, each prefixed by string-literal concatenation,
// e.g. VM_KIND_TEXTS("DoDiv :1: ") gives "DoDiv :1: illegal array use" first.
#define VM_KIND_TEXTS(p) {p "illegal array use", p "illegal pointer use", p "undefined value", p "Malformed variable"}
#define VM_STRING_TEXT(n) n " :: Execution Engine - Cannot operate on string type"

// A null string text makes ConvertStringOperand fall back to the execution text; MUL and ADD keep
// their string operands, so their string texts are never read.
const SOpTexts kTexts[] = {
    /* MUL */ {{"illegal array use", "illegal pointer use", "undefined value", "Variable is malformed"},
               {"Variable is malformed", "illegal pointer use", "undefined value", "Variable is malformed"},
               nullptr, nullptr, "DoMul :: Execution Error", nullptr},
    /* DIV */ {VM_KIND_TEXTS("DoDiv :1: "), VM_KIND_TEXTS("DoDiv :2: "), VM_STRING_TEXT("DoDiv"),
               "DoDiv :1: Execution Engine - Cannot operate on string type", "DoDiv :: Execution Error",
               "DoDiv :: Divide by zero"},
    /* REM */ {VM_KIND_TEXTS("DoRem :1: "), VM_KIND_TEXTS("DoRem :2: "), VM_STRING_TEXT("DoRem"),
               "DoRem :1: Execution Engine - Cannot operate on string type", "DoRem :: Execution Error",
               "DoRem :: Divide by zero"},
    /* MOD */ {VM_KIND_TEXTS("DoMod :1: "), VM_KIND_TEXTS("DoMod :2: "), VM_STRING_TEXT("DoMod"), nullptr,
               "DoMod :: Execution Error", "DoMod :: Divide by zero"},
    /* ADD */ {VM_KIND_TEXTS("DoAdd :1: "), VM_KIND_TEXTS("DoAdd :2: "), nullptr, nullptr, "DoAdd :: Execution Error",
               nullptr},
    /* SUB */ {VM_KIND_TEXTS("DoSub :1: "), VM_KIND_TEXTS("DoSub :2: "), VM_STRING_TEXT("DoSub"), nullptr,
               "DoSub:: Execution Error", nullptr},
    /* AND */ {VM_KIND_TEXTS("DoAnd :1: "), VM_KIND_TEXTS("DoAnd :2: "), VM_STRING_TEXT("DoAnd"), nullptr,
               "DoAnd :: Execution Error", nullptr},
    /* OR */  {VM_KIND_TEXTS("DoOr :1: "), VM_KIND_TEXTS("DoOr :2: "), VM_STRING_TEXT("DoOr"), nullptr,
               "DoOr :: Execution Error", nullptr},
    /* XOR */ {VM_KIND_TEXTS("DoXor :1: "), VM_KIND_TEXTS("DoXor :2: "), VM_STRING_TEXT("DoXor"), nullptr,
               "DoXor :: Execution Error", nullptr},
    /* SHL */ {VM_KIND_TEXTS("DoShl :: "), VM_KIND_TEXTS("DoShl :2: "), VM_STRING_TEXT("DoShl"), nullptr,
               "DoShl :: Execution Error", nullptr},
    /* SHR */ {VM_KIND_TEXTS("DoShr :1: "), VM_KIND_TEXTS("DoShr :2: "), VM_STRING_TEXT("DoShr"), nullptr,
               "DoShr :: Execution Error", nullptr},
};

// Effective operand types after reading (VM_VARIABLE: a failed read).
struct SOperand {
    // The effective type after reading: VM_VARIABLE marks a value entry that could not be read
    // (already reported), and 7 marks a code whose entry holds no bytes.
    uint32_t type;
    // Set when the operand came from a 16-byte value entry; it selects the stringInVariable text
    // and, in Binary, makes the result a value.
    bool inVariable;
    // Which member is live follows type; PopOperand clears l first so a narrower member leaves the
    // rest of the 8 bytes zero.
    union {
        double r;
        float f;
        int32_t i;
        int64_t l;
        SRefString* s;
    };
};

// A null string, or one with no text, reads as "", so strtod and strlen always get a valid
// pointer.
const char* TextOf(SRefString* s) { return (s && s->text) ? s->text : ""; }

// Nulling the pointer makes a second call on the same operand do nothing.
void ReleaseString(SRefString*& s) {
    if (s) s->Release();
    s = nullptr;
}

// Column into SOpTexts::top or left for a kind that no operator can read.
int KindTextIndex(uint32_t kind) {
    switch (kind) {
        case VALUE_ARRAY: return 0;
        case VALUE_PTR: return 1;
        case VALUE_UNDEFINED: return 2;
        default: return 3;
    }
}

// Reads a string as a real for the operators that do not take strings.
bool ConvertStringOperand(SVMFrame* frame, SOperand& o, const SOpTexts& t, bool top) {
    // strtod accepts a leading number and ignores the rest, so "12abc" reads as 12 and only text
    // with no leading number, such as "abc", fails.
    char* end = nullptr;
    const char* text = TextOf(o.s);
    const double d = strtod(text, &end);
    if (end == text) {
        VM_Error("unable to convert string \"%s\" to float", text);
        // On failure the operand keeps its string and type, so Binary still releases it; Binary
        // then also reports its execution text because ok is false.
        const char* msg = (top && o.inVariable && t.stringInVariable) ? t.stringInVariable : t.string;
        VM_ErrorAt(frame, "%s", msg ? msg : t.execution);
        return false;
    }
    // On success the string reference is dropped here and the operand becomes a real, so Binary's
    // final release does not see a string.
    ReleaseString(o.s);
    o.type = VM_REAL;
    o.r = d;
    return true;
}

// Pops one operand of static type `type`. False on stack underflow.
bool PopOperand(SVMFrame* frame, uint8_t*& sp, uint32_t type, SOperand& o, const SOpTexts& t, bool top) {
    // The width is read before the pop check because a failed read of a value entry must still
    // consume its 16 bytes.
    const int32_t w = g_VMTypeWidth[type];
    if (!CanPopT(frame, sp, type)) return false;
    o.inVariable = false;
    o.type = type;
    // Clears all 8 bytes of the union, so a 4-byte read leaves the upper half zero.
    o.l = 0;
    switch (type) {
        case VM_REAL: o.r = Ld<double>(sp); break;
        case VM_FLOAT: o.f = Ld<float>(sp); break;
        case VM_INT32:
        case VM_BOOL: o.i = Ld<int32_t>(sp); break;
        case VM_INT64: o.l = Ld<int64_t>(sp); break;
        // The operand takes over the reference the entry held; Binary releases it once the result
        // is built.
        case VM_STRING: o.s = Ld<SRefString*>(sp); break;
        case VM_VARIABLE: {
            o.inVariable = true;
            RawValue raw;
            raw.Load(sp);
            SValue& v = raw.v();
            switch (v.Kind()) {
                case VALUE_REAL:
                // A Bool value is read through its real field and becomes a real operand, so a
                // value entry never yields a VM_BOOL operand.
                case VALUE_BOOL: o.type = VM_REAL; o.r = v.real; break;
                case VALUE_INT32: o.type = VM_INT32; o.i = v.v32; break;
                case VALUE_INT64: o.type = VM_INT64; o.l = v.v64; break;
                // As with a String entry, the operand takes over the value's string reference.
                case VALUE_STRING: o.type = VM_STRING; o.s = v.pString; break;
                default: {
                    VM_ErrorAt(frame, "%s", (top ? t.top : t.left)[KindTextIndex(v.Kind())]);
                    // The unreadable value is released here because the entry is consumed below
                    // and nothing else will free it.
                    if (v.NeedsFree()) v.Free();
                    o.type = VM_VARIABLE;
                    break;
                }
            }
            break;
        }
        default: o.type = 7; break;  // holds nothing
    }
    // The entry is consumed whether or not its value could be read.
    sp += w;
    return true;
}

// whole is true when either operand was a value entry; the result is then pushed as a 16-byte
// value, e.g. an Int32 entry plus an Int32 value gives a value of kind Int32.
uint8_t* PushResult(SVMFrame* frame, uint8_t* sp, bool whole, const SOperand& r) {
    if (whole) {
        RawValue raw;
        switch (r.type) {
            case VM_REAL: raw.Set(r.r, VALUE_REAL); break;
            // Set writes the kind and zeroes the first 8 bytes, then the integer overwrites the
            // low 4 of them.
            case VM_INT32: raw.Set(0.0, VALUE_INT32); memcpy(raw.bytes, &r.i, 4); break;
            case VM_INT64: raw.Set(0.0, VALUE_INT64); memcpy(raw.bytes, &r.l, 8); break;
            case VM_BOOL: raw.Set(r.i ? 1.0 : 0.0, VALUE_BOOL); break;
            // The value takes over the result's string reference; nothing else releases r.s
            // afterwards.
            case VM_STRING: raw.Set(0.0, VALUE_STRING); memcpy(raw.bytes, &r.s, sizeof r.s); break;
            default: raw.Set(0.0, VALUE_REAL); break;
        }
        return PushValueRaw(frame, sp, raw);
    }
    // Otherwise both operands were typed entries and the result keeps its own effective type, e.g.
    // Int64 with Int32 gives an 8-byte Int64 entry.
    switch (r.type) {
        case VM_REAL: return PushRaw(frame, sp, r.r, VM_REAL);
        case VM_INT32: return PushRaw(frame, sp, r.i, VM_INT32);
        case VM_BOOL: return PushRaw(frame, sp, r.i, VM_BOOL);
        case VM_INT64: return PushRaw(frame, sp, r.l, VM_INT64);
        case VM_STRING: return PushRaw(frame, sp, r.s, VM_STRING);
        default: return PushRaw(frame, sp, 0.0, VM_REAL);
    }
}

SRefString* NewString(const char* text) { return new SRefString(text); }

// Reals are truncated toward zero with saturation, e.g. 3.9 gives 3 and -3.9 gives -3; types that
// are not numbers give 0.
int64_t AsI64(const SOperand& o) {
    switch (o.type) {
        case VM_REAL: return RealToI64(o.r);
        case VM_INT32:
        case VM_BOOL: return o.i;
        case VM_INT64: return o.l;
        default: return 0;
    }
}
double AsReal(const SOperand& o) {
    switch (o.type) {
        case VM_REAL: return o.r;
        case VM_INT32:
        case VM_BOOL: return double(o.i);
        case VM_INT64: return double(o.l);
        default: return 0.0;
    }
}

// Only Real, Int32 and Int64 count as numbers; Bool operands are accepted only by the bitwise
// branch's own pair checks.
inline bool IsNum(uint32_t t) { return t == VM_REAL || t == VM_INT32 || t == VM_INT64; }

// Computes a classic two-operand operator on effective types; false for a pair
// the operator does not take. Division by zero reports and yields a zero result.
bool Compute(Op op, uint32_t word, SVMFrame* frame, SOperand& a, SOperand& b, SOperand& r, const SOpTexts& t) {
    // Binary passes left as a and right as b, although it pops the right operand first because it
    // sits on top.
    const uint32_t A = a.type, B = b.type;  // left, right
    // Zeroing all 8 bytes means a path that only sets the type, such as a zero divisor, yields a
    // zero result.
    r.l = 0;
    // Pairs with strings.
    if (A == VM_STRING || B == VM_STRING) {
        if (op == OP_ADD) {
            // Two strings join into a new string; both inputs stay with the caller, which releases
            // them.
            if (A == VM_STRING && B == VM_STRING) {
                const char* x = TextOf(a.s);
                const char* y = TextOf(b.s);
                const size_t nx = strlen(x), ny = strlen(y);
                char* joined = static_cast<char*>(malloc(nx + ny + 1));
                memcpy(joined, x, nx);
                memcpy(joined + nx, y, ny);
                joined[nx + ny] = 0;
                r.type = VM_STRING;
                r.s = NewString(joined);
                free(joined);
                return true;
            }
            // Only number + string is taken; string + number and Bool + string are refused and end
            // as an execution error.
            if (B != VM_STRING || !IsNum(A)) return false;
            const char* text = TextOf(b.s);
            char* end = nullptr;
            // A Real left operand adds the parsed number truncated toward zero, e.g. 1.5 + "2.7"
            // gives 3.5, and unparsable text counts as 0.
            if (A == VM_REAL) {
                const double d = strtod(text, &end);
                if (end == text) VM_Error("unable to convert string \"%s\" to float", text);
                r.type = VM_REAL;
                r.r = a.r + std::trunc(end == text ? 0.0 : d);
                return true;
            }
            // Integer left operands parse the text in base 10, e.g. 10 + "7x" gives 17; unparsable
            // text gives 0 after reporting.
            const long long n = strtoll(text, &end, 10);
            if (end == text) VM_Error("unable to convert string \"%s\" to int64", text);
            if (A == VM_INT32) {
                r.type = VM_INT32;
                // The sum wraps modulo 2^32 through unsigned arithmetic, and the parsed number is
                // first cut to its low 32 bits.
                r.i = int32_t(uint32_t(a.i) + uint32_t(int32_t(n)));
            } else {
                r.type = VM_INT64;
                r.l = int64_t(uint64_t(a.l) + uint64_t(n));
            }
            return true;
        }
        // A number times a string repeats the text, e.g. 3 * "ab" gives "ababab"; a count of zero
        // or less gives an empty string, and a Real count is truncated first.
        if (op == OP_MUL && B == VM_STRING && (A == VM_REAL || A == VM_INT32)) {
            const int64_t n = A == VM_INT32 ? a.i : RealToI64(a.r);
            const char* text = TextOf(b.s);
            // Repeats are capped at 2^28 bytes in all, e.g. a 4-byte string may repeat at most
            // 67108864 times; larger counts report and give an empty string.
            const size_t len = strlen(text);
            // A repeat count that could not fit in memory is refused as an error.
            if (n > 0 && len > 0 && uint64_t(n) > (uint64_t(1) << 28) / len) {
                VM_ErrorAt(frame, "%s", t.execution);
                r.type = VM_STRING;
                r.s = NewString("");
                return true;
            }
            const size_t total = n > 0 ? len * size_t(n) : 0;
            char* out = static_cast<char*>(malloc(total + 1));
            // The len test keeps an empty text from looping over a large count.
            for (int64_t k = 0; k < n && len; ++k) memcpy(out + size_t(k) * len, text, len);
            out[total] = 0;
            r.type = VM_STRING;
            r.s = NewString(out);
            free(out);
            return true;
        }
        // Strings reach here only for ADD and MUL, because Binary converts them for the other
        // operators; any other pair with a string is refused.
        return false;
    }
    if (op == OP_AND || op == OP_OR || op == OP_XOR) {
        if (A == VM_BOOL && B == VM_BOOL) {
            r.type = VM_BOOL;
            // Two Bools give a Bool logical result: AND and OR test non-zero, and XOR is true when
            // exactly one is non-zero.
            r.i = op == OP_AND ? (a.i && b.i) : op == OP_OR ? (a.i || b.i) : ((a.i != 0) != (b.i != 0));
            return true;
        }
        // A Real paired with a Bool is taken by AND and OR but not by XOR.
        const bool boolPair = op != OP_XOR && ((A == VM_REAL && B == VM_BOOL) || (A == VM_BOOL && B == VM_REAL));
        if (!boolPair && !(IsNum(A) && IsNum(B))) return false;
        // With any Real operand, both are truncated to 64-bit integers and the result is a Real,
        // e.g. 6.7 & 3 gives 6 & 3 = 2.0.
        if (boolPair || A == VM_REAL || B == VM_REAL) {
            auto bits = [op](const SOperand& o) -> int64_t {
                // Under OR a Bool contributes 1 only when it holds exactly 1; under AND it
                // contributes its stored integer.
                if (o.type == VM_BOOL && op == OP_OR) return o.i == 1 ? 1 : 0;
                return AsI64(o);
            };
            const int64_t x = bits(a), y = bits(b);
            r.type = VM_REAL;
            r.r = double(op == OP_AND ? (x & y) : op == OP_OR ? (x | y) : (x ^ y));
            return true;
        }
        if (A == VM_INT32 && B == VM_INT32) {
            r.type = VM_INT32;
            r.i = op == OP_AND ? (a.i & b.i) : op == OP_OR ? (a.i | b.i) : (a.i ^ b.i);
            return true;
        }
        // Int64 with Int32 or Int64 widens both to 64 bits and gives an Int64.
        const int64_t x = AsI64(a), y = AsI64(b);
        r.type = VM_INT64;
        r.l = op == OP_AND ? (x & y) : op == OP_OR ? (x | y) : (x ^ y);
        return true;
    }
    // Shifts and arithmetic take only Real, Int32 and Int64 operands.
    if (!IsNum(A) || !IsNum(B)) return false;
    if (op == OP_SHL || op == OP_SHR) {
        // Bit 15 of the instruction word asks for the top bit of a right shift's result to be
        // cleared.
        const bool unsignedMask = (word & 0x8000u) != 0;
        if (A == VM_INT32 && B == VM_INT32) {
            // Only the low 5 bits of the count are used, e.g. a count of 33 shifts by 1.
            const uint32_t count = uint32_t(b.i) & 31u;
            r.type = VM_INT32;
            // The shift runs on the unsigned bits, so bits leaving the top are dropped and the
            // result wraps.
            if (op == OP_SHL) r.i = int32_t(uint32_t(a.i) << count);
            else r.i = int32_t(uint32_t(a.i >> count) & (unsignedMask ? 0x7FFFFFFFu : 0xFFFFFFFFu));
            return true;
        }
        // An Int32 shifted by a Real count gives a Real; a right shift without the mask reads as
        // unsigned, e.g. -8 >> 1 gives 4294967292.0.
        if (A == VM_INT32 && B == VM_REAL) {
            const uint32_t count = uint32_t(RealToI64(b.r)) & 31u;
            r.type = VM_REAL;
            if (op == OP_SHL) r.r = double(int32_t(uint32_t(a.i) << count));
            else r.r = double(uint32_t(a.i >> count) & (unsignedMask ? 0x7FFFFFFFu : 0xFFFFFFFFu));
            return true;
        }
        // Other pairs shift 64-bit integers with the count's low 6 bits, giving a Real if either
        // operand is Real and otherwise an Int64.
        const int64_t x = AsI64(a);
        const uint32_t count = uint32_t(AsI64(b)) & 63u;
        const uint64_t mask = unsignedMask ? 0x7FFFFFFFFFFFFFFFull : ~0ull;
        const bool real = A == VM_REAL || B == VM_REAL;
        if (op == OP_SHL) {
            const int64_t v = int64_t(uint64_t(x) << count);
            if (real) {
                r.type = VM_REAL;
                r.r = double(v);
            } else {
                r.type = VM_INT64;
                r.l = v;
            }
        } else {
            const uint64_t v = uint64_t(x >> count) & mask;
            if (real) {
                r.type = VM_REAL;
                r.r = double(v);
            } else {
                r.type = VM_INT64;
                r.l = int64_t(v);
            }
        }
        return true;
    }
    const bool real = A == VM_REAL || B == VM_REAL;
    const bool int32 = A == VM_INT32 && B == VM_INT32;
    // REM gives only the integer quotient, never a remainder.
    if (op == OP_REM) {
        // Quotient only; a real divisor that truncates to 0 counts as zero.
        if (B == VM_REAL ? RealToI32(b.r) == 0 : AsI64(b) == 0) {
            VM_ErrorAt(frame, "%s", t.divide);
            // The reported zero result is Int32 for two Int32s, Real when either is Real, and
            // Int64 otherwise.
            r.type = real || int32 ? (int32 ? VM_INT32 : VM_REAL) : VM_INT64;
            return true;
        }
        if (int32) {
            r.type = VM_INT32;
            // INT32_MIN divided by -1 gives INT32_MIN instead of overflowing.
            r.i = (a.i == INT32_MIN && b.i == -1) ? INT32_MIN : a.i / b.i;
            return true;
        }
        // Both operands are truncated to 64 bits, e.g. 7.9 REM 2 gives 7 / 2 = 3 as an Int64.
        const int64_t x = AsI64(a), y = AsI64(b);
        const int64_t q = (x == INT64_MIN && y == -1) ? INT64_MIN : x / y;
        if (B == VM_REAL) {
            r.type = VM_REAL;
            // The real divisor as a 32-bit integer, saturated (never 0 here).
            const int32_t d = RealToI32(b.r);
            // An Int32 left operand is divided by the saturated 32-bit divisor, e.g. 7 REM 2.9
            // gives 7 / 2 = 3.0; other left operands use the 64-bit quotient.
            if (A == VM_INT32) r.r = double((a.i == INT32_MIN && d == -1) ? INT32_MIN : a.i / d);
            else r.r = double(q);
        } else {
            r.type = VM_INT64;
            r.l = q;
        }
        return true;
    }
    // With any Real operand the operator runs in double; DIV follows IEEE rules, so x / 0 gives an
    // infinity or NaN and reports nothing.
    if (real) {
        const double x = AsReal(a), y = AsReal(b);
        r.type = VM_REAL;
        switch (op) {
            case OP_ADD: r.r = x + y; break;
            case OP_SUB: r.r = x - y; break;
            case OP_MUL: r.r = x * y; break;
            case OP_DIV: r.r = x / y; break;
            case OP_MOD:
                // A divisor closer to zero than 1e-10 counts as zero for MOD and gives 0 after
                // reporting.
                if (std::fabs(y) < 1e-10) {
                    VM_ErrorAt(frame, "%s", t.divide);
                    r.r = 0.0;
                } else {
                    // fmod keeps the dividend's sign, e.g. -7 MOD 3 gives -1.
                    r.r = std::fmod(x, y);
                }
                break;
            default: return false;
        }
        return true;
    }
    if (int32) {
        // Int32 pairs wrap through unsigned arithmetic, e.g. INT32_MAX + 1 gives INT32_MIN.
        const uint32_t x = uint32_t(a.i), y = uint32_t(b.i);
        r.type = VM_INT32;
        switch (op) {
            case OP_ADD: r.i = int32_t(x + y); break;
            case OP_SUB: r.i = int32_t(x - y); break;
            case OP_MUL: r.i = int32_t(x * y); break;
            case OP_DIV:
            case OP_MOD:
                if (b.i == 0) {
                    VM_ErrorAt(frame, "%s", t.divide);
                    r.i = 0;
                } else if (b.i == -1) {
                    r.i = op == OP_DIV ? int32_t(0u - x) : 0;
                } else {
                    // C++ division truncates toward zero, e.g. -7 / 2 gives -3 and -7 % 2 gives
                    // -1.
                    r.i = op == OP_DIV ? a.i / b.i : a.i % b.i;
                }
                break;
            default: return false;
        }
        return true;
    }
    const int64_t x = AsI64(a), y = AsI64(b);
    r.type = VM_INT64;
    switch (op) {
        case OP_ADD: r.l = int64_t(uint64_t(x) + uint64_t(y)); break;
        case OP_SUB: r.l = int64_t(uint64_t(x) - uint64_t(y)); break;
        case OP_MUL: r.l = int64_t(uint64_t(x) * uint64_t(y)); break;
        case OP_DIV:
        case OP_MOD:
            if (y == 0) {
                VM_ErrorAt(frame, "%s", t.divide);
                r.l = 0;
            } else if (y == -1) {
                // As in the Int32 case, a -1 divisor avoids the overflow of INT64_MIN / -1.
                r.l = op == OP_DIV ? int64_t(0ull - uint64_t(x)) : 0;
            } else {
                r.l = op == OP_DIV ? x / y : x % y;
            }
            break;
        default: return false;
    }
    return true;
}

// ---- object-model semantics ------------------------------------------------------------
// Operands become language values (numbers real, Bool entries bool, strings
// string values, code 9 undefined, codes 7 and 8 nothing); the conversions are
// the object runtime's, whose failures are thrown as TypeErrors.

// An operand taken off the stack; owns what it took (a string, a value).
struct SOMOperand {
    // Holds the popped value in raw bytes; the destructor releases whatever the operand still owns
    // when it goes out of scope.
    RawValue raw;
    bool inVariable = false;
    // Starts as undefined, the same state ReleaseValueAt leaves behind, so an operand that no pop
    // filled has nothing to free.
    SOMOperand() { raw.Set(0.0, VALUE_UNDEFINED); }
    // Copying is deleted so that two operands can never release the same string or value.
    SOMOperand(const SOMOperand&) = delete;
    SOMOperand& operator=(const SOMOperand&) = delete;
    SValue& v() { return raw.v(); }
    ~SOMOperand() {
        if (raw.v().NeedsFree()) raw.v().Free();
    }
};

// Callers check both operands with CanPopT first, so within ObjectModelBinary every call succeeds.
bool PopOM(SVMFrame* frame, uint8_t*& sp, uint32_t type, SOMOperand& o) {
    if (!CanPopT(frame, sp, type)) return false;
    switch (type) {
        case VM_REAL: o.raw.Set(Ld<double>(sp), VALUE_REAL); break;
        case VM_FLOAT: o.raw.Set(double(Ld<float>(sp)), VALUE_REAL); break;
        case VM_INT32: o.raw.Set(double(Ld<int32_t>(sp)), VALUE_REAL); break;
        // Every numeric entry becomes a real value; an Int64 above 2^53 loses its low bits.
        case VM_INT64: o.raw.Set(double(Ld<int64_t>(sp)), VALUE_REAL); break;
        case VM_BOOL: o.raw.Set(double(Ld<int32_t>(sp)), VALUE_BOOL); break;
        case VM_VARIABLE: o.raw.Load(sp); o.inVariable = true; break;
        // Only the pointer is copied, so the operand takes over the entry's string reference and
        // its destructor releases it.
        case VM_STRING: o.raw.Set(0.0, VALUE_STRING); memcpy(o.raw.bytes, sp, 8); break;
        case VM_UNDEFINED: o.raw.Set(0.0, VALUE_UNDEFINED); break;
        // Any other code, such as one whose entry holds no bytes, becomes an unset value.
        default: o.raw.Set(0.0, VALUE_UNSET); break;
    }
    sp += g_VMTypeWidth[type];
    return true;
}

struct SOMTexts {
    const char* before;
    const char* after;
    const char* left;   // conversion of the left operand
    const char* right;
};

// Converts with one of the runtime's conversions; false when the operator must
// stop (a TypeError thrown here, or an exception already under way).
bool ConvertOM(int (*convert)(SValue*, const SValue&), SValue& out, const SValue& in, const char* failure) {
    // The output is reset to unset before converting so that a failed conversion leaves nothing to
    // release.
    out = SValue::Unset();
    const int status = convert(&out, in);
    if (status == JS_DONE) return true;
    // Only a value that cannot be converted throws a TypeError here; any other status returns
    // false without a new throw.
    if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError(failure);
    return false;
}

// Adapts the three-argument conversion to the signature ConvertOM takes, with no hint.
int ToPrimitiveNoHint(SValue* out, const SValue& in) { return F_JS_ToPrimitive(out, in, JS_HINT_NONE); }

uint8_t* PushOMValue(SVMFrame* frame, uint8_t* sp, SValue& value) {
    // On overflow the value is released here because the stack will not own it.
    if (!CanPush(frame, sp, 16)) {
        if (value.NeedsFree()) value.Free();
        return Overflow(frame, sp);
    }
    RawValue raw;
    memcpy(raw.bytes, static_cast<void*>(&value), 16);
    // The source is rebuilt as an empty value so that it no longer refers to what the stack entry
    // now holds.
    new (&value) SValue();  // moved onto the stack
    return PushValueRaw(frame, sp, raw);
}

// Whether the operator runs with the object model's semantics.
bool ObjectModelMode(Op op, uint32_t word) {
    // The mode is the nibble at bits 8-11; e.g. mode 2 takes ADD into the object model but leaves
    // SUB classic, and REM is always classic.
    const uint32_t mode = (word >> 8) & 0xF;
    switch (op) {
        case OP_ADD: return mode == 1 || mode == 2;
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_MOD: return mode == 1;
        case OP_REM: return false;
        default: return mode != 0;
    }
}

// ADD with mode 2 and SHR with bit 15 set get their own texts; every other choice depends on the
// operator alone.
SOMTexts OMTexts(Op op, uint32_t word) {
    const uint32_t mode = (word >> 8) & 0xF;
    switch (op) {
        case OP_ADD:
            if (mode == 2)
                return {"could not find variable before '+'", "could not find variable after '+'",
                        "Could not convert left-hand-side of add operator to a number # 2",
                        "Could not convert right-hand-side of add operator to a number # 2"};
            return {"could not find variable before '+' operator", "could not find variable after '+' operator",
                    "Could not convert left-hand-side of add operator to a number",
                    "Could not convert right-hand-side of add operator to a number"};
        case OP_SUB:
            return {"could not find variable before '-'", "could not find variable after '-'",
                    "Could not convert left-hand-side of subtraction operator to a number",
                    "Could not convert right-hand-side of subtraction operator to a number"};
        case OP_MUL:
            return {"could not find lhs variable on multiply", "could not find lhs variable on multiply",
                    "Could not convert left-hand-side of '*' operator to a number",
                    "Could not convert right-hand-side of '*' operator to a number"};
        case OP_DIV:
            return {"could not find lhs variable on div", "could not find lhs variable on div",
                    "Could not convert left-hand-side of '*' operator to a number",
                    "Could not convert right-hand-side of '*' operator to a number"};
        case OP_MOD:
            return {"could not find lhs variable on mod", "could not find lhs variable on mod",
                    "Could not convert left-hand-side of '%' operator to a number",
                    "Could not convert right-hand-side of '%' operator to a number"};
        case OP_AND:
            return {"could not find variable before '&'", "could not find variable after '&'",
                    "DoAdd - could not convert lhs expr to a number", "DoAdd - could not convert rhs expr to a number"};
        case OP_OR:
            return {"could not find variable before '|'", "could not find variable after '|'",
                    "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"};
        case OP_XOR:
            return {"could not find variable before '^'", "could not find variable after '^'",
                    "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number"};
        case OP_SHL:
            return {"could not find variable before '<<'", "could not find variable after '<<'",
                    "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"};
        case OP_SHR:
            if (word & 0x8000u)
                return {"could not find variable before '>>'", "could not find variable after '>>'",
                        "DoOr - could not convert lhs expr to a number #1", "DoOr - could not convert rhs expr to a number #1"};
            return {"could not find variable before '>>'", "could not find variable after '>>'",
                    "DoOr - could not convert lhs expr to a number #2", "DoOr - could not convert rhs expr to a number #2"};
        default: return {"", "", "", ""};
    }
}

uint8_t* ObjectModelBinary(Op op, uint32_t word, uint8_t* sp, SVMFrame* frame) {
    // typeA, at bits 16-19, is the top entry and so the right operand; typeB, at bits 20-23, is
    // the left one below it.
    const uint32_t typeA = (word >> 16) & 0xF, typeB = (word >> 20) & 0xF;
    // Both checked before either is taken: a failed pop leaves the stack owning its entries.
    if (!CanPopT(frame, sp, typeA) || !CanPopT(frame, sp + g_VMTypeWidth[typeA], typeB)) return Underflow(frame, sp);
    // Both pops succeed after the checks above; from here on each return leaves the operands'
    // destructors to release them.
    SOMOperand right, left;
    uint8_t* p = sp;
    PopOM(frame, p, typeA, right);
    PopOM(frame, p, typeB, left);
    const SOMTexts t = OMTexts(op, word);
    // An unset value in a value entry means the variable was not found: a ReferenceError is
    // thrown, and both entries are consumed with no result pushed.
    if (left.inVariable && left.v().Kind() == VALUE_UNSET) {
        VM_ThrowReference(frame, t.before);
        return p;
    }
    if (right.inVariable && right.v().Kind() == VALUE_UNSET) {
        VM_ThrowReference(frame, t.after);
        return p;
    }
    SValue x, y, result;
    // Mode-1 ADD converts both sides to primitives first; if either is a string, the result joins
    // the string forms, e.g. 1 + "2" gives "12", and otherwise it adds the numbers.
    if (op == OP_ADD && ((word >> 8) & 0xF) == 1) {
        SValue px, py;
        if (!ConvertOM(ToPrimitiveNoHint, px, left.v(), "Could not convert left-hand-side of add operator to a primitive"))
            return p;
        if (!ConvertOM(ToPrimitiveNoHint, py, right.v(), "Could not convert right-hand-side of add operator to a primitive"))
            return p;
        if (px.Kind() == VALUE_STRING || py.Kind() == VALUE_STRING) {
            if (!ConvertOM(F_JS_ToString, x, px, t.left) || !ConvertOM(F_JS_ToString, y, py, t.right)) return p;
            const char* a = JS_TextOf(x);
            const char* b = JS_TextOf(y);
            const size_t na = strlen(a), nb = strlen(b);
            char* joined = static_cast<char*>(malloc(na + nb + 1));
            memcpy(joined, a, na);
            memcpy(joined + na, b, nb);
            joined[na + nb] = 0;
            result.SetString(joined);
            free(joined);
            return PushOMValue(frame, p, result);
        }
        if (!ConvertOM(F_JS_ToNumber, x, px, t.left) || !ConvertOM(F_JS_ToNumber, y, py, t.right)) return p;
        result.SetReal(JS_NumberOf(x) + JS_NumberOf(y));
        return PushOMValue(frame, p, result);
    }
    // Mode-2 ADD does not come through the branch above: it takes the numeric path below, with no
    // string joining.
    const bool bitwise = op == OP_AND || op == OP_OR || op == OP_XOR || op == OP_SHL || op == OP_SHR;
    if (!bitwise) {
        if (!ConvertOM(F_JS_ToNumber, x, left.v(), t.left) || !ConvertOM(F_JS_ToNumber, y, right.v(), t.right)) return p;
        const double a = JS_NumberOf(x), b = JS_NumberOf(y);
        double r = 0.0;
        switch (op) {
            case OP_ADD: r = a + b; break;
            case OP_SUB: r = a - b; break;
            case OP_MUL: r = a * b; break;
            case OP_DIV: r = a / b; break;
            default:  // OP_MOD
                // NaN operands, an infinite dividend or a zero divisor give NaN; an infinite
                // divisor or a zero dividend gives the dividend unchanged, e.g. 5 % Infinity gives
                // 5.
                if (std::isnan(a) || std::isnan(b) || std::isinf(a) || b == 0.0) r = NAN;
                else if (std::isinf(b) || a == 0.0) r = a;
                else r = std::fmod(a, b);
                break;
        }
        result.SetReal(r);
        return PushOMValue(frame, p, result);
    }
    // Only a right shift with bit 15 reads its left side as unsigned; every right shift reads its
    // count as unsigned.
    const bool logical = op == OP_SHR && (word & 0x8000u);
    const bool unsignedRight = op == OP_SHR;
    if (!ConvertOM(logical ? F_JS_ToUint32 : F_JS_ToInt32, x, left.v(), t.left)) return p;
    if (!ConvertOM(unsignedRight ? F_JS_ToUint32 : F_JS_ToInt32, y, right.v(), t.right)) return p;
    // The conversions give whole numbers within 32 bits.
    const uint32_t a = uint32_t(RealToI64(JS_NumberOf(x))), b = uint32_t(RealToI64(JS_NumberOf(y)));
    double r = 0.0;
    switch (op) {
        // The 32-bit results are read as signed, e.g. 0xFFFFFFFF & 0xFFFFFFFF gives -1.0.
        case OP_AND: r = double(int32_t(a & b)); break;
        case OP_OR: r = double(int32_t(a | b)); break;
        case OP_XOR: r = double(int32_t(a ^ b)); break;
        // The count uses only its low 5 bits, e.g. 1 << 33 gives 2.
        case OP_SHL: r = double(int32_t(a << (b & 31u))); break;
        default:
            // The flagged shift is logical, e.g. -1 >> 0 gives 4294967295; otherwise it is
            // arithmetic, e.g. -8 >> 1 gives -4.
            r = logical ? double(a >> (b & 31u)) : double(int32_t(a) >> (b & 31u));
            break;
    }
    result.SetReal(r);
    return PushOMValue(frame, p, result);
}

// A real operand read without the general dispatch: a Real entry or a value of
// kind real. False for anything else (the general path decides).
inline bool FastReal(const SVMFrame* f, const uint8_t* p, uint32_t type, double& d) {
    // Reads without popping or copying, so a false result leaves nothing changed for the general
    // path.
    if (type == VM_REAL) {
        if (!CanPopT(f, p, VM_REAL)) return false;
        d = Ld<double>(p);
        return true;
    }
    // The kind is read from bytes 12-15 of the value; a real value owns nothing, so its bytes can
    // be read in place.
    if (type != VM_VARIABLE || !CanPopT(f, p, VM_VARIABLE) || (Ld<uint32_t>(p + 12) & VALUE_KIND_MASK) != VALUE_REAL)
        return false;
    d = Ld<double>(p);
    return true;
}

uint8_t* Binary(Op op, uint32_t word, uint8_t* sp, SVMFrame* frame) {
    const uint32_t typeA = (word >> 16) & 0xF, typeB = (word >> 20) & 0xF;
    // The cheap mask test skips ObjectModelMode for the common classic case.
    if ((word & 0xF00u) && ObjectModelMode(op, word)) return ObjectModelBinary(op, word, sp, frame);
    // The fast path covers only the four operators on two reals, e.g. 5.0 - 2.0 gives 3.0; the
    // space popped is always at least the space pushed, so no push check is needed.
    if (op == OP_ADD || op == OP_SUB || op == OP_MUL || op == OP_DIV) {
        double right, left;
        const int32_t wa = g_VMTypeWidth[typeA];
        if (FastReal(frame, sp, typeA, right) && FastReal(frame, sp + wa, typeB, left)) {
            const double r = op == OP_ADD ? left + right : op == OP_SUB ? left - right : op == OP_MUL ? left * right : left / right;
            uint8_t* p = sp + wa + g_VMTypeWidth[typeB];
            // A value operand makes the result a 16-byte value; two Real entries give an 8-byte
            // Real entry.
            if (typeA == VM_VARIABLE || typeB == VM_VARIABLE) return PushReal16(frame, p, r);
            return PushRaw(frame, p, r, VM_REAL);
        }
    }
    const SOpTexts& t = kTexts[op];
    SOperand right, left, result;
    uint8_t* p = sp;
    // Both operands are checked before either is read: a failed pop leaves
    // the stack's entries owning what they hold.
    if (!CanPopT(frame, sp, typeA) || !CanPopT(frame, sp + g_VMTypeWidth[typeA], typeB)) return Underflow(frame, sp);
    // The top entry is popped first as the right operand, then the entry below it as the left.
    PopOperand(frame, p, typeA, right, t, true);
    PopOperand(frame, p, typeB, left, t, false);
    // ADD and MUL keep strings for joining and repeating; the other operators read them as reals
    // first, e.g. "8" - 3 gives 5.0.
    const bool keepStrings = op == OP_ADD || op == OP_MUL;
    // A value operand that could not be read has already reported; its pair goes straight to the
    // failure path.
    bool ok = right.type != VM_VARIABLE && left.type != VM_VARIABLE;
    if (!keepStrings) {
        if (ok && right.type == VM_STRING) ok = ConvertStringOperand(frame, right, t, true);
        if (ok && left.type == VM_STRING) ok = ConvertStringOperand(frame, left, t, false);
    }
    if (ok) ok = Compute(op, word, frame, left, right, result, t);
    // Any failure still pushes a zero Real, as an entry or as a value, so the stack keeps the
    // shape the following bytecode expects.
    if (!ok) {
        VM_ErrorAt(frame, "%s", t.execution);
        result.type = VM_REAL;
        result.r = 0.0;
    }
    // Strings still held are released here; converted operands are Reals by now, and a string
    // result is owned by the entry pushed next.
    if (left.type == VM_STRING) ReleaseString(left.s);
    if (right.type == VM_STRING) ReleaseString(right.s);
    return PushResult(frame, p, typeA == VM_VARIABLE || typeB == VM_VARIABLE, result);
}

}  // namespace

namespace vm {

int64_t RealToI64(double d) {
    // Saturates instead of leaving the range, e.g. 1e19 gives INT64_MAX, and truncates toward
    // zero, e.g. -2.5 gives -2.
    if (std::isnan(d)) return 0;
    // The literal rounds to 2^63 as a double, so >= catches exactly the values that do not fit.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(d);
}

int32_t RealToI32(double d) {
    if (std::isnan(d)) return 0;
    // E.g. 3e9 gives INT32_MAX and -3e9 gives INT32_MIN.
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return int32_t(d);
}

}  // namespace vm

// The cast after the return is never run; it only marks operand as used.
VM_HANDLER(DoMul) { return Binary(OP_MUL, word, sp, frame); (void)operand; }
VM_HANDLER(DoDiv) { return Binary(OP_DIV, word, sp, frame); (void)operand; }
VM_HANDLER(DoRem) { return Binary(OP_REM, word, sp, frame); (void)operand; }
VM_HANDLER(DoMod) { return Binary(OP_MOD, word, sp, frame); (void)operand; }
VM_HANDLER(DoAdd) { return Binary(OP_ADD, word, sp, frame); (void)operand; }
VM_HANDLER(DoSub) { return Binary(OP_SUB, word, sp, frame); (void)operand; }
VM_HANDLER(DoAnd) { return Binary(OP_AND, word, sp, frame); (void)operand; }
VM_HANDLER(DoOr) { return Binary(OP_OR, word, sp, frame); (void)operand; }
VM_HANDLER(DoXor) { return Binary(OP_XOR, word, sp, frame); (void)operand; }
VM_HANDLER(DoShl) { return Binary(OP_SHL, word, sp, frame); (void)operand; }
VM_HANDLER(DoShr) { return Binary(OP_SHR, word, sp, frame); (void)operand; }

// ---- unary ----------------------------------------------------------------------------

namespace {

// A string entry read as a number for the unary operators; 0 when it holds none.
double StringNumber(SRefString* s, const char* failText, SVMFrame* frame) {
    // As in ConvertStringOperand, a leading number is enough; text with none reports both messages
    // and reads as 0.
    const char* text = TextOf(s);
    char* end = nullptr;
    const double d = strtod(text, &end);
    if (end == text) {
        VM_Error("unable to convert string \"%s\" to float", text);
        VM_ErrorAt(frame, "%s", failText);
        return 0.0;
    }
    return d;
}

uint8_t* ObjectModelUnary(bool negate, uint32_t word, uint8_t* sp, SVMFrame* frame) {
    const uint32_t mode = (word >> 8) & 0xF;
    SOMOperand o;
    uint8_t* p = sp;
    if (!PopOM(frame, p, (word >> 16) & 0xF, o)) return Underflow(frame, sp);
    if (o.inVariable && o.v().Kind() == VALUE_UNSET) {
        // An unset value means the variable was not found; the entry is consumed and nothing is
        // pushed.
        VM_ThrowReference(frame, negate ? (mode == 2 ? "could not find lhs variable in unary - #2"
                                                     : "could not find lhs variable in unary-")
                                        : (mode == 2 ? "could not find lhs variable in binary not"
                                                     : "could not find lhs variable in logical not"));
        return p;
    }
    SValue x, result;
    if (negate) {
        if (!ConvertOM(F_JS_ToNumber, x, o.v(), "Unary - could not convert expr to a number")) return p;
        double d = JS_NumberOf(x);
        // Mode 2 pushes the number unchanged; any other mode negates it.
        if (mode != 2) {
            d = -d;
            if (std::isnan(d)) {
                const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
                // A NaN result is replaced by a NaN whose sign bit is clear.
                memcpy(&d, &bits, 8);
            }
        }
        result.SetReal(d);
        return PushOMValue(frame, p, result);
    }
    if (mode == 2) {
        // Mode 2 with NOT is a bitwise complement of the 32-bit integer, e.g. ~5 gives -6.
        if (!ConvertOM(F_JS_ToInt32, x, o.v(), "Unary ~ could not convert expr to a number")) return p;
        result.SetReal(double(~int32_t(RealToI64(JS_NumberOf(x)))));
        return PushOMValue(frame, p, result);
    }
    // Otherwise NOT is logical and pushes a 4-byte Bool entry that is 1 when the value is falsy.
    if (!CanPush(frame, p, 4)) return Overflow(frame, p);
    return PushRaw(frame, p, int32_t(!JS_ToBoolean(o.v())), VM_BOOL);
}

uint8_t* Unary(bool negate, uint32_t word, uint8_t* sp, SVMFrame* frame) {
    // Any mode bit at all sends both unary operators to the object model, unlike the per-operator
    // test of the binary operators.
    if (word & 0xF00u) return ObjectModelUnary(negate, word, sp, frame);
    const uint32_t type = (word >> 16) & 0xF;
    const int32_t w = g_VMTypeWidth[type];
    if (!CanPopT(frame, sp, type)) return Underflow(frame, sp);
    (void)w;
    const char* stringText = negate ? "DoNeg :: Execution Engine - Cannot operate on string type"
                                    : "DoNot :: Execution Engine - Cannot operate on string type";
    // Most cases rewrite the entry in place at the same width, so no push check is needed.
    switch (type) {
        case VM_REAL: {
            const double d = Ld<double>(sp);
            // NOT on a Real truncates before complementing, e.g. ~3.7 gives ~3 = -4.0.
            St(sp, negate ? -d : double(~RealToI64(d)));
            break;
        }
        case VM_FLOAT: {
            const float f = Ld<float>(sp);
            St(sp, negate ? -f : float(~RealToI32(f)));
            break;
        }
        case VM_INT32: {
            const int32_t i = Ld<int32_t>(sp);
            // Negating through unsigned arithmetic leaves INT32_MIN as INT32_MIN instead of
            // overflowing.
            St(sp, negate ? int32_t(0u - uint32_t(i)) : ~i);
            break;
        }
        case VM_BOOL: {
            const int32_t i = Ld<int32_t>(sp);
            // Negating a Bool gives 0 or minus its stored value; NOT gives 1 only for 0.
            St(sp, negate ? int32_t(0u - uint32_t(i)) : int32_t(i == 0));
            break;
        }
        case VM_INT64: {
            const int64_t l = Ld<int64_t>(sp);
            St(sp, negate ? int64_t(0ull - uint64_t(l)) : ~l);
            break;
        }
        // A String entry is 8 bytes but its result is a 16-byte real value, so the stack grows by
        // 8 and needs the push check.
        case VM_STRING: {
            SRefString* s = Ld<SRefString*>(sp);
            const double d = StringNumber(s, stringText, frame);
            if (s) s->Release();
            sp += 8;
            if (!CanPush(frame, sp, 16)) return Overflow(frame, sp);
            return PushReal16(frame, sp, negate ? -d : double(~RealToI64(d)));
        }
        case VM_VARIABLE: {
            RawValue raw;
            raw.Load(sp);
            SValue& v = raw.v();
            switch (v.Kind()) {
                case VALUE_REAL:
                // A Bool value keeps its kind while its real field takes the result, e.g. negating
                // true leaves a Bool value holding -1.
                case VALUE_BOOL: v.real = negate ? -v.real : double(~RealToI64(v.real)); break;
                case VALUE_INT32: v.v32 = negate ? int32_t(0u - uint32_t(v.v32)) : ~v.v32; break;
                case VALUE_INT64: v.v64 = negate ? int64_t(0ull - uint64_t(v.v64)) : ~v.v64; break;
                case VALUE_STRING: {
                    const double d = StringNumber(v.pString, stringText, frame);
                    v.Free();
                    raw.Set(negate ? -d : double(~RealToI64(d)), VALUE_REAL);
                    break;
                }
                // An unreadable value is reported and stored back unchanged.
                default:
                    if (negate) {
                        static const char* const kNeg[4] = {"DoNeg :1: illegal array use", "DoNeg :1: illegal pointer use",
                                                            "DoNeg :1: undefined value", "DoNeg :1: Malformed variable"};
                        VM_ErrorAt(frame, "%s", kNeg[KindTextIndex(v.Kind())]);
                    } else {
                        VM_ErrorAt(frame, "%s",
                                   v.Kind() == VALUE_ARRAY ? "DoNot :: illegal array use" : "DoNot :: Malformed variable");
                    }
                    break;
            }
            raw.Store(sp);
            break;
        }
        default:
            break;
    }
    return sp;
}

}  // namespace

VM_HANDLER(DoNeg) { return Unary(true, word, sp, frame); (void)operand; }
VM_HANDLER(DoNot) { return Unary(false, word, sp, frame); (void)operand; }

// ---- conversion -----------------------------------------------------------------------

VM_HANDLER(VM_ConvIntToVariable) {
    (void)word;
    (void)operand;
    // The 4-byte Int32 entry is replaced by a 16-byte real value, which needs 16 bytes of room
    // once the entry is gone.
    if (!CanPopT(frame, sp, VM_INT32)) return Underflow(frame, sp);
    const int32_t i = Ld<int32_t>(sp);
    sp += 4;
    if (!CanPush(frame, sp, 16)) return Overflow(frame, sp);
    return PushReal16(frame, sp, double(i));
}

namespace {

// Numeric text is true above 0.5, e.g. "0.7" gives 1 and "0.5" gives 0; otherwise only "true" or
// "false" in any case is accepted.
bool TextToBool(const char* text, int32_t& out) {
    char* end = nullptr;
    const double d = strtod(text, &end);
    if (end != text) {
        out = d > 0.5;
        return true;
    }
    if (strcasecmp(text, "true") == 0) return out = 1, true;
    if (strcasecmp(text, "false") == 0) return out = 0, true;
    return false;
}

uint8_t* PushString(SVMFrame* frame, uint8_t* sp, const char* text) {
    return PushRaw(frame, sp, NewString(text), VM_STRING);
}

}  // namespace

VM_HANDLER(DoConv) {
    (void)operand;
    // Bit 8 asks for a truth value and bit 9 for a number; when both are set, bit 8 wins.
    if (word & 0x300u) {
        // To a truth value (mode bit 8) or to a number (bit 9).
        SOMOperand o;
        uint8_t* p = sp;
        if (!PopOM(frame, p, (word >> 16) & 0xF, o)) return Underflow(frame, sp);
        // An unset value throws a ReferenceError; the entry is consumed and nothing is pushed.
        if (o.inVariable && o.v().Kind() == VALUE_UNSET) {
            VM_ThrowReference(frame, "could not find lhs variable on conv");
            return p;
        }
        if (word & 0x100u) {
            if (!CanPush(frame, p, 4)) return Overflow(frame, p);
            return PushRaw(frame, p, int32_t(JS_ToBoolean(o.v())), VM_BOOL);
        }
        SValue x;
        if (!ConvertOM(F_JS_ToNumber, x, o.v(), "DoConv - could not convert expr to a number")) return p;
        SValue result;
        result.SetReal(JS_NumberOf(x));
        return PushOMValue(frame, p, result);
    }
    // Classic conversions take the source code from bits 16-19 and the target code from bits
    // 20-23.
    const uint32_t from = (word >> 16) & 0xF, to = (word >> 20) & 0xF;
    const int32_t w = g_VMTypeWidth[from];
    if (!CanPopT(frame, sp, from)) return Underflow(frame, sp);
    uint32_t type = from;
    SOperand o;
    o.l = 0;
    bool inVariable = false;
    switch (from) {
        case VM_REAL: o.r = Ld<double>(sp); break;
        case VM_FLOAT: o.f = Ld<float>(sp); break;
        case VM_INT32:
        case VM_BOOL: o.i = Ld<int32_t>(sp); break;
        case VM_INT64: o.l = Ld<int64_t>(sp); break;
        case VM_STRING: o.s = Ld<SRefString*>(sp); break;
        case VM_VARIABLE: {
            inVariable = true;
            RawValue raw;
            raw.Load(sp);
            SValue& v = raw.v();
            switch (v.Kind()) {
                case VALUE_REAL:
                case VALUE_BOOL: type = VM_REAL; o.r = v.real; break;
                case VALUE_INT32: type = VM_INT32; o.i = v.v32; break;
                case VALUE_INT64: type = VM_INT64; o.l = v.v64; break;
                case VALUE_STRING: type = VM_STRING; o.s = v.pString; break;
                // Undefined or null converts only to a Bool, which is false; any other target
                // reports an error.
                case VALUE_UNDEFINED:
                case VALUE_NULL:
                    if (to == VM_BOOL) {
                        type = VM_BOOL;
                        o.i = 0;
                        break;
                    }
                    VM_ErrorAt(frame, "DoConv :1: illegal undefined/null use");
                    type = VM_VARIABLE;
                    break;
                case VALUE_UNSET:
                    VM_ErrorAt(frame, "DoConv :1: Could not find variable");
                    // Unlike the other failures, this returns before sp advances, so the entry
                    // stays on the stack and nothing is pushed.
                    return sp;
                case VALUE_ARRAY:
                    VM_ErrorAt(frame, "DoConv :1: illegal array use");
                    type = VM_VARIABLE;
                    break;
                case VALUE_PTR:
                    VM_ErrorAt(frame, "DoConv :1: illegal pointer use");
                    type = VM_VARIABLE;
                    break;
                default:
                    VM_ErrorAt(frame, "DoConv :1: Malformed variable");
                    type = VM_VARIABLE;
                    break;
            }
            // An unreadable value is released here because the entry is consumed below.
            if (type == VM_VARIABLE && v.NeedsFree()) v.Free();
            break;
        }
        default:
            // Codes without bytes convert nothing.
            type = 7;
            break;
    }
    sp += w;
    const int32_t tw = g_VMTypeWidth[to];
    if (!CanPush(frame, sp, tw)) {
        // The string would otherwise lose its only owner, since no entry will hold it.
        if (type == VM_STRING && o.s) o.s->Release();
        return Overflow(frame, sp);
    }
    // Pushes a zero of the target type, or an empty string, so later code finds an entry of the
    // width it expects; targets of width 0 push nothing.
    auto fail = [&]() -> uint8_t* {
        VM_ErrorAt(frame, "DoConv :: Execution Error");
        if (type == VM_STRING && o.s) o.s->Release();
        if (to == VM_VARIABLE) return PushReal16(frame, sp, 0.0);
        if (tw == 0) return sp;
        if (tw == 4) return PushRaw(frame, sp, int32_t(0), to);
        return to == VM_STRING ? PushString(frame, sp, "") : PushRaw(frame, sp, int64_t(0), to);
    };
    // Unreadable values, codes without bytes and any value entry converted to a value are all
    // refused.
    if (type == VM_VARIABLE || type == 7 || (inVariable && to == VM_VARIABLE)) return fail();
    char text[64];
    switch (type) {
        case VM_REAL:
        case VM_FLOAT: {
            const double d = type == VM_REAL ? o.r : double(o.f);
            // A Float becomes a Real only through a 32-bit integer, e.g. Float 2.75 gives 2.0; a
            // Real passes through unchanged.
            switch (to) {
                // A Float widened to Real passes through a 32-bit integer first.
                case VM_REAL: return PushRaw(frame, sp, type == VM_REAL ? d : double(RealToI32(d)), VM_REAL);
                case VM_FLOAT: return PushRaw(frame, sp, float(d), VM_FLOAT);
                case VM_INT32: return PushRaw(frame, sp, RealToI32(d), VM_INT32);
                case VM_INT64: return PushRaw(frame, sp, RealToI64(d), VM_INT64);
                // Only values above 0.5 are true, e.g. 0.5 and negative numbers give false.
                case VM_BOOL: return PushRaw(frame, sp, int32_t(d > 0.5), VM_BOOL);
                case VM_VARIABLE: return PushReal16(frame, sp, d);
                // %g keeps six significant digits, e.g. 1234567.0 gives "1.23457e+06".
                case VM_STRING: snprintf(text, sizeof text, "%g", d); return PushString(frame, sp, text);
                default: return fail();
            }
        }
        case VM_INT32:
            switch (to) {
                case VM_REAL: return PushRaw(frame, sp, double(o.i), VM_REAL);
                case VM_FLOAT: return PushRaw(frame, sp, float(o.i), VM_FLOAT);
                case VM_INT32: return PushRaw(frame, sp, o.i, VM_INT32);
                case VM_INT64: return PushRaw(frame, sp, int64_t(o.i), VM_INT64);
                // Only positive integers are true, e.g. -1 gives false.
                case VM_BOOL: return PushRaw(frame, sp, int32_t(o.i > 0), VM_BOOL);
                case VM_VARIABLE: return PushReal16(frame, sp, double(o.i));
                case VM_STRING: snprintf(text, sizeof text, "%d", o.i); return PushString(frame, sp, text);
                default: return fail();
            }
        case VM_INT64:
            switch (to) {
                case VM_REAL: return PushRaw(frame, sp, double(o.l), VM_REAL);
                case VM_FLOAT: return PushRaw(frame, sp, float(o.l), VM_FLOAT);
                // Keeps the low 32 bits, e.g. 2^32 + 5 gives 5.
                case VM_INT32: return PushRaw(frame, sp, int32_t(uint32_t(uint64_t(o.l))), VM_INT32);
                case VM_INT64: return PushRaw(frame, sp, o.l, VM_INT64);
                case VM_BOOL: return PushRaw(frame, sp, int32_t(o.l > 0), VM_BOOL);
                // An Int64 becomes a value of kind Int64, not a real, so no precision is lost.
                case VM_VARIABLE: {
                    RawValue raw;
                    raw.Set(0.0, VALUE_INT64);
                    memcpy(raw.bytes, &o.l, 8);
                    return PushValueRaw(frame, sp, raw);
                }
                case VM_STRING: snprintf(text, sizeof text, "%lld", (long long)o.l); return PushString(frame, sp, text);
                default: return fail();
            }
        case VM_BOOL: {
            const bool b = o.i != 0;
            switch (to) {
                case VM_REAL: return PushRaw(frame, sp, b ? 1.0 : 0.0, VM_REAL);
                case VM_FLOAT: return PushRaw(frame, sp, b ? 1.0f : 0.0f, VM_FLOAT);
                case VM_INT32: return PushRaw(frame, sp, int32_t(b), VM_INT32);
                case VM_INT64: return PushRaw(frame, sp, int64_t(b), VM_INT64);
                case VM_BOOL: return PushRaw(frame, sp, int32_t(b), VM_BOOL);
                // The value gets kind Bool with real 1 or 0.
                case VM_VARIABLE: return PushReal16(frame, sp, b ? 1.0 : 0.0, VALUE_BOOL);
                case VM_STRING: return PushString(frame, sp, b ? "true" : "false");
                default: return fail();
            }
        }
        case VM_STRING: {
            // The reference passes unchanged into the new entry; it is not released, because the
            // entry now owns it.
            if (to == VM_STRING) return PushRaw(frame, sp, o.s, VM_STRING);
            // The value takes over the string reference in the same way.
            if (to == VM_VARIABLE) {
                RawValue raw;
                raw.Set(0.0, VALUE_STRING);
                memcpy(raw.bytes, &o.s, sizeof o.s);
                return PushValueRaw(frame, sp, raw);
            }
            const char* s = TextOf(o.s);
            char* end = nullptr;
            uint8_t* out = sp;
            switch (to) {
                case VM_REAL:
                case VM_FLOAT: {
                    // A leading number is enough, e.g. "3.5kg" gives 3.5; text with no number
                    // reports and gives 0.
                    double d = strtod(s, &end);
                    if (end == s) {
                        VM_Error("unable to convert string \"%s\" to float", s);
                        d = 0.0;
                    }
                    out = to == VM_REAL ? PushRaw(frame, sp, d, VM_REAL) : PushRaw(frame, sp, float(d), VM_FLOAT);
                    break;
                }
                case VM_INT32:
                case VM_INT64: {
                    // strtoll reads base 10; an Int32 target keeps the low 32 bits of the result.
                    long long n = strtoll(s, &end, 10);
                    if (end == s) {
                        VM_Error("unable to convert string \"%s\" to int64", s);
                        n = 0;
                    }
                    out = to == VM_INT32 ? PushRaw(frame, sp, int32_t(uint32_t(uint64_t(n))), VM_INT32)
                                         : PushRaw(frame, sp, int64_t(n), VM_INT64);
                    break;
                }
                case VM_BOOL: {
                    int32_t b = 0;
                    if (!TextToBool(s, b)) {
                        VM_Error("unable to convert string \"%s\" to bool", s);
                        b = 0;
                    }
                    out = PushRaw(frame, sp, b, VM_BOOL);
                    break;
                }
                default:
                    return fail();
            }
            // The pushed number no longer needs the string, so its reference is dropped after the
            // push.
            if (o.s) o.s->Release();
            return out;
        }
        default:
            return fail();
    }
}
