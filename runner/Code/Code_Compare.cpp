// Ordering of two values of any kinds: numbers within an epsilon, strings
// against numbers by parsing, and a fixed order for kinds that do not compare.
#include "Code/Code_Compare.h"

#include <cmath>
#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"

// Default tolerance for the compiled operators. Value_CompareAny does not read it; it takes its
// epsilon as the last argument, so callers must pass this value in.
double g_CompareEpsilon = 1e-05;
double g_DsPrecision = 1e-08;

// A negative argument is stored as its magnitude, so DsPrecision_Set(-0.001) leaves 0.001.
void DsPrecision_Set(double precision) { g_DsPrecision = std::fabs(precision); }

// Unlike DsPrecision_Set, the value is stored unchanged, sign included.
void Code_SetCompareEpsilon(double epsilon) { g_CompareEpsilon = epsilon; }

namespace {

template <class T>
inline int32_t Order(T a, T b) {
    // Gives a three-way result of -1, 0 or 1. In this file it only ever receives integer operands,
    // so no NaN case reaches it.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A string value's text for parsing; a missing record or text reads as "".
inline const char* ParseText(const SValue& v) { return (v.pString && v.pString->text) ? v.pString->text : ""; }

// Bools are read from the real field throughout, so they share every path that reals take.
inline bool IsRealOrBool(uint32_t k) { return k == VALUE_REAL || k == VALUE_BOOL; }
inline bool IsInteger(uint32_t k) { return k == VALUE_INT32 || k == VALUE_INT64; }
inline int64_t IntegerOf(const SValue& v) { return v.Kind() == VALUE_INT32 ? v.v32 : v.v64; }

// left - right with the rule that two infinities of the same sign are equal.
inline double Difference(double left, double right) {
    double d = left - right;
    // Two infinities give NaN only when they have the same sign (opposite signs give ±inf), so
    // +inf against +inf becomes 0. A NaN that comes from a NaN operand stays NaN.
    if (std::isnan(d) && std::isinf(left) && std::isinf(right)) d = 0.0;
    return d;
}

// Number against a parsed string: exact (no epsilon); NaN orders before.
inline int32_t OrderExact(double d) {
    // A NaN difference fails both d == 0.0 and d > 0.0, so it falls through to -1.
    if (d == 0.0) return 0;
    return d > 0.0 ? 1 : -1;
}

int32_t CompareRealString(double real, const SValue& str, bool realOnLeft, int report) {
    bool failed;
    double parsed = String_ToReal(ParseText(str), report != 0, &failed);
    // A string that does not parse gives 1 whichever side it is on; realOnLeft is not consulted.
    if (failed) return 1;
    // No epsilon applies here, so real 1.0 on the left against "1.000001" gives -1.
    return OrderExact(realOnLeft ? Difference(real, parsed) : Difference(parsed, real));
}

int32_t CompareIntegerString(const SValue& integer, const SValue& str, bool integerOnLeft, int report) {
    bool failed;
    int64_t parsed = String_ToInt64(ParseText(str), report != 0, &failed);
    if (failed) return 1;
    // Against an int32, the parsed value keeps only its low 32 bits, read as signed. So
    // "4294967297" becomes 1 and equals int32 1.
    if (integer.Kind() == VALUE_INT32) parsed = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(parsed)));
    int64_t i = IntegerOf(integer);
    return integerOnLeft ? Order(i, parsed) : Order(parsed, i);
}

int32_t CompareBoolString(const SValue& boolean, const SValue& str, bool boolOnLeft, int report) {
    bool failed;
    bool parsed = String_ToBool(ParseText(str), report != 0, &failed);
    if (failed) return 1;
    // The bool's real field goes through Real_TruncToInt64, and the parsed text becomes 0 or 1.
    // The two then compare as integers.
    int64_t b = Real_TruncToInt64(boolean.real);
    int64_t p = parsed ? 1 : 0;
    return boolOnLeft ? Order(b, p) : Order(p, b);
}

int32_t CompareStrings(const SValue& left, const SValue& right) {
    const char* a = left.pString ? left.pString->text : nullptr;
    const char* b = right.pString ? right.pString->text : nullptr;
    if (a && b) {
        // Uses byte-wise strcmp order, clamped to -1, 0 or 1.
        int c = strcmp(a, b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (!a && !b) return 0;
    // Exactly one text missing: equal to an empty text, after any other.
    const char* present = a ? a : b;
    return present[0] == '\0' ? 0 : 1;
}

// Real against int32: both in single precision.
int32_t CompareRealInt32(double real, int32_t i, bool realOnLeft, double epsilon) {
    // Both sides are narrowed to float before the subtraction. So real 16777217.0 against int32
    // 16777216 rounds to the same float and compares equal even with epsilon 0.
    float l = realOnLeft ? static_cast<float>(real) : static_cast<float>(i);
    float r = realOnLeft ? static_cast<float>(i) : static_cast<float>(real);
    float d = l - r;
    // A NaN difference fails this test, and the sign expression below then yields 0.
    if (std::fabs(static_cast<double>(d)) <= epsilon) return 0;
    return (d > 0.0f) - (d < 0.0f);
}

}  // namespace

// Kind pairs are tried in a fixed sequence and the first match decides, giving -1, 0 or 1. report
// is only forwarded to the string parsers.
int32_t Value_CompareAny(const SValue& left, const SValue& right, int report, double epsilon) {
    const uint32_t lk = left.Kind();
    const uint32_t rk = right.Kind();

    if (IsRealOrBool(lk) && IsRealOrBool(rk)) {
        double d = Difference(left.real, right.real);
        // The epsilon bound is inclusive and NaN counts as equal. With epsilon 1e-05, 0.1 + 0.2
        // against 0.3 differ by about 5.6e-17 and give 0.
        if (std::fabs(d) <= epsilon || std::isnan(d)) return 0;
        return d < 0.0 ? -1 : 1;
    }
    if (lk == VALUE_REAL && rk == VALUE_INT32) return CompareRealInt32(left.real, right.v32, true, epsilon);
    if (lk == VALUE_INT32 && rk == VALUE_REAL) return CompareRealInt32(right.real, left.v32, false, epsilon);
    // Against an int64, the real goes through Real_TruncToInt64 and is compared exactly, with no
    // epsilon.
    if (IsRealOrBool(lk) && rk == VALUE_INT64) return Order(Real_TruncToInt64(left.real), right.v64);
    if (lk == VALUE_INT64 && IsRealOrBool(rk)) return Order(left.v64, Real_TruncToInt64(right.real));

    if (lk == VALUE_REAL && rk == VALUE_STRING) return CompareRealString(left.real, right, true, report);
    if (lk == VALUE_STRING && rk == VALUE_REAL) return CompareRealString(right.real, left, false, report);
    if (lk == VALUE_STRING && rk == VALUE_STRING) return CompareStrings(left, right);
    // The arguments are swapped so the integer comes first; the side flag restores the original
    // order.
    if (lk == VALUE_STRING && IsInteger(rk)) return CompareIntegerString(right, left, false, report);
    if (IsInteger(lk) && rk == VALUE_STRING) return CompareIntegerString(left, right, true, report);
    if (lk == VALUE_STRING && rk == VALUE_BOOL) return CompareBoolString(right, left, false, report);
    if (lk == VALUE_BOOL && rk == VALUE_STRING) return CompareBoolString(left, right, true, report);

    if (lk == VALUE_BOOL && rk == VALUE_INT32) return Order<int64_t>(Real_TruncToInt64(left.real), right.v32);
    if (lk == VALUE_INT32 && rk == VALUE_BOOL) return Order<int64_t>(left.v32, Real_TruncToInt64(right.real));
    if (IsInteger(lk) && IsInteger(rk)) return Order(IntegerOf(left), IntegerOf(right));

    // Arrays compare equal only when both refer to the same non-null array. Any other pair, two
    // null arrays included, gives 1.
    if (lk == VALUE_ARRAY && rk == VALUE_ARRAY) return (left.pArray && left.pArray == right.pArray) ? 0 : 1;
    if (lk == VALUE_PTR && rk == VALUE_PTR) {
        uintptr_t a = reinterpret_cast<uintptr_t>(left.ptr);
        uintptr_t b = reinterpret_cast<uintptr_t>(right.ptr);
        if (a == b) return 0;
        // The lower address orders after, so a left pointer below the right one gives 1.
        return a < b ? 1 : -1;
    }
    if (lk == VALUE_UNDEFINED && rk == VALUE_UNDEFINED) return 0;
    // Any pair not matched above ends here. A real on the left gives -1 and every other left kind
    // gives 1, so undefined against real gives 1.
    return lk == VALUE_REAL ? -1 : 1;
}
