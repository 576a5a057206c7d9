// Boolean, Number and Math. Number texts come from the C library's printf
// conversions; the runner never switches the C locale, so the point is ".".
#include "Javascript/JS_NumberMath.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Code/Code_Convert.h"
#include "Code/Code_ScriptObject.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"
#include "Platform/Random.h"

namespace {

bool IsClass(const CScriptObject* object, const char* name) {
    // A null object or a null className never matches.
    return object && object->className && strcmp(object->className, name) == 0;
}

// this's own "[[PrimitiveValue]]", unset when it has none.
SValue PrimitiveOf(CInstance* self) {
    SValue value = SValue::Unset();
    // The property is read through JS_GetOwnPropertyViaHook on the receiver.
    if (CScriptObject* object = JS_Self(self)) JS_GetOwnPropertyViaHook(object, &value, "[[PrimitiveValue]]");
    return value;
}

// The primitive value as a number (a string primitive is read as ToNumber reads it).
double NumberOfPrimitive(const SValue& primitive) {
    SValue number = SValue::Real(NAN);
    F_JS_ToNumber(&number, primitive);
    return JS_NumberOf(number);
}

void SetNumberText(SValue& result, double d) {
    // The number goes through the runtime's ToString, so the text matches the language's default
    // number conversion.
    SValue number = SValue::Real(d);
    SValue text = SValue::Unset();
    F_JS_ToString(&text, number);
    result = text;
}

// ToNumber then ToInteger (NaN becomes 0). False when an exception is pending
// or the value cannot be converted (*number is then NaN).
bool ToInteger(const SValue& value, double* number, double* raw = nullptr) {
    // 3.7 gives 3, -3.7 gives -3 and NaN gives 0. raw receives the untruncated value, or NaN when
    // the conversion failed. Only a pending exception gives false; any other failure gives true
    // with 0.
    SValue converted = SValue::Real(NAN);
    const int status = F_JS_ToNumber(&converted, value);
    const double d = status == JS_DONE ? JS_NumberOf(converted) : NAN;
    if (raw) *raw = d;
    *number = std::isnan(d) ? 0.0 : std::trunc(d);
    return status != JS_EXCEPTION;
}

// The receiver's number for toFixed, toExponential and toPrecision: false
// (after a TypeError) when this holds no "[[PrimitiveValue]]".
bool ThisNumber(CInstance* self, double* value) {
    // The receiver's class is not checked: any object holding a "[[PrimitiveValue]]" is read as a
    // number.
    const SValue primitive = PrimitiveOf(self);
    if (primitive.Kind() == VALUE_UNSET) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    *value = NumberOfPrimitive(primitive);
    return true;
}

// The digit count argument: ToNumber, ToInteger, then a 32-bit integer (clamped).
bool DigitCount(const SValue& argument, int32_t* count, double* raw = nullptr) {
    double d = 0;
    // A pending exception from the conversion makes this false, and the caller then returns
    // without a result.
    if (!ToInteger(argument, &d, raw)) return false;
    *count = Real_TruncToInt32(d);
    return true;
}

// Math arguments: ToNumber, a failure throwing TypeError "NoMessage".
bool MathArgument(const SValue& argument, double* out) {
    SValue converted = SValue::Real(NAN);
    const int status = F_JS_ToNumber(&converted, argument);
    if (status == JS_EXCEPTION) return false;
    if (status != JS_DONE) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    *out = JS_NumberOf(converted);
    return true;
}

// With no argument the result is NaN. A failed conversion returns with result untouched and the
// exception pending.
void Unary(SValue& result, int argc, SValue* args, double (*function)(double)) {
    if (argc < 1) {
        result.SetReal(NAN);
        return;
    }
    double d = 0;
    if (!MathArgument(args[0], &d)) return;
    result.SetReal(function(d));
}

void Extreme(SValue& result, int argc, SValue* args, bool greatest) {
    // With no arguments max gives -Infinity and min gives Infinity. Arguments are converted in
    // order, and the first failed conversion returns with result untouched.
    double running = greatest ? -INFINITY : INFINITY;
    for (int i = 0; i < argc; ++i) {
        double v = 0;
        if (!MathArgument(args[i], &v)) return;
        if (std::isnan(v))
            running = NAN;
        else if (std::isnan(running) || (greatest ? v > running : v < running))
            running = v;
    }
    result.SetReal(running);
}

// fmod keeps the sign, so 3 gives 1, -3 gives -1 and 4 gives 0. Non-finite values are never odd.
bool IsOddInteger(double d) { return std::isfinite(d) && std::trunc(d) == d && std::fmod(d, 2.0) != 0.0; }

// Indexed by digit value, from 0 up to 35 for radix 36.
constexpr char kRadixDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
// The text of a radix conversion, sign and point included.
constexpr size_t kRadixTextSize = 1280;

// Integer digits by repeated division, fraction digits by repeated
// multiplication until the rest is 0 or the text is full: a fraction that
// never ends in this radix (0.1 in radix 3) fills the text and stops there.
void RadixText(double d, int radix, char* text) {
    // end keeps one byte for the terminator. Each digit is clamped into 0..radix-1 so rounding in
    // fmod or floor cannot index outside the digit table. Example: 10.5 in radix 2 gives integer
    // digits 0,1,0,1 reversed to "1010", then 0.5 times 2 gives digit 1 with nothing left, so the
    // text is "1010.1".
    char* p = text;
    char* const end = text + kRadixTextSize - 1;
    if (d < 0) {
        *p++ = '-';
        d = -d;
    }
    double whole = std::floor(d);
    double fraction = d - whole;
    char reversed[1100];  // 2^1024 has 1,025 binary digits
    size_t n = 0;
    do {
        double digit = std::fmod(whole, radix);
        if (!(digit >= 0)) digit = 0;
        if (digit > radix - 1) digit = radix - 1;
        reversed[n++] = kRadixDigits[static_cast<int>(digit)];
        whole = std::floor((whole - digit) / radix);
    } while (whole > 0 && n < sizeof reversed);
    while (n > 0) *p++ = reversed[--n];
    // The point is written only when at least two bytes remain, room for it and one digit.
    if (fraction != 0 && p < end - 1) {
        *p++ = '.';
        while (fraction != 0 && p < end) {
            fraction *= radix;
            double digit = std::floor(fraction);
            if (digit > radix - 1) digit = radix - 1;
            *p++ = kRadixDigits[static_cast<int>(digit)];
            fraction -= digit;
        }
    }
    *p = '\0';
}

}  // namespace

// ---- Boolean ---------------------------------------------------------------------------

void JS_Boolean_Call(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // No argument gives false.
    result.SetBool(argc > 0 && JS_ToBoolean(args[0]));
}

void JS_Boolean_toString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    if (!IsClass(JS_Self(self), "Boolean")) {
        JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
        return;
    }
    const SValue primitive = PrimitiveOf(self);
    // A Boolean with no primitive gives "unknown-bool"; any nonzero primitive gives "true".
    if (primitive.Kind() == VALUE_UNSET)
        result.SetString("unknown-bool");
    else
        result.SetString(JS_NumberOf(primitive) != 0.0 ? "true" : "false");
}

void JS_Boolean_valueOf(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    if (!IsClass(JS_Self(self), "Boolean")) {
        JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
        return;
    }
    const SValue primitive = PrimitiveOf(self);
    // Without a primitive, result is left as passed in.
    if (primitive.Kind() != VALUE_UNSET) result.SetBool(JS_NumberOf(primitive) != 0.0);
}

// ---- Number ----------------------------------------------------------------------------

void JS_Number_Call(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // No argument gives 0. A pending exception propagates, and other conversion failures raise a
    // TypeError.
    if (argc == 0) {
        result.SetReal(0.0);
        return;
    }
    SValue number = SValue::Real(NAN);
    const int status = F_JS_ToNumber(&number, args[0]);
    if (status == JS_EXCEPTION) return;
    if (status != JS_DONE) {
        JS_ThrowTypeError("Could not convert to a number");
        return;
    }
    result.SetReal(JS_NumberOf(number));
}

void JS_Number_toString(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    if (!IsClass(JS_Self(self), "Number")) {
        JS_ThrowTypeError("Cannot use Number.prototype.toString on an object which is not of type Number.");
        return;
    }
    const double value = NumberOfPrimitive(PrimitiveOf(self));
    // A radix is looked at only when there is exactly one argument and it is not undefined.
    if (argc != 1 || args[0].Kind() == VALUE_UNDEFINED) {
        SetNumberText(result, value);
        return;
    }
    double radix = 0;
    // The radix is truncated before the checks, so 16.9 acts as 16 and 10.2 takes the default
    // path. Example: 255 with radix 16 gives "ff".
    if (!ToInteger(args[0], &radix)) return;
    if (radix == 10) {
        SetNumberText(result, value);
        return;
    }
    if (radix < 2 || radix > 36) {
        JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
        return;
    }
    if (std::isnan(value)) {
        result.SetString("NaN");
        return;
    }
    if (std::isinf(value)) {
        SetNumberText(result, value);
        return;
    }
    char text[kRadixTextSize];
    RadixText(value, static_cast<int>(radix), text);
    result.SetString(text);
}

void JS_Number_toLocaleString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    if (!IsClass(JS_Self(self), "Number")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    // Gives the same text as the default toString.
    SetNumberText(result, NumberOfPrimitive(PrimitiveOf(self)));
}

void JS_Number_valueOf(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    if (!IsClass(JS_Self(self), "Number")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    result.SetReal(NumberOfPrimitive(PrimitiveOf(self)));
}

void JS_Number_toFixed(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    double value = 0;
    if (!ThisNumber(self, &value)) return;
    int32_t digits = 0;
    // With no argument zero digits are used, and a fractional count is truncated first.
    if (argc > 0 && !DigitCount(args[0], &digits)) return;
    if (digits < 0 || digits > 20) {
        JS_ThrowRangeError("Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
        return;
    }
    if (std::isnan(value)) {
        result.SetString("NaN");
        return;
    }
    // Magnitudes of 1e21 or more, and both infinities, use the default number text. Otherwise
    // printf's fixed form is used: 3.14159 with 2 digits gives "3.14".
    if (std::fabs(value) >= 1e21) {
        SetNumberText(result, value);
        return;
    }
    char text[256];
    snprintf(text, sizeof text, "%.*f", digits, value);
    result.SetString(text);
}

void JS_Number_toExponential(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    double value = 0;
    if (!ThisNumber(self, &value)) return;
    int32_t digits = 5;
    // The default of 5 digits applies when the argument is missing or undefined. printf writes at
    // least two exponent digits, so 123456 gives "1.23457e+05".
    if (argc > 0 && args[0].Kind() != VALUE_UNDEFINED && !DigitCount(args[0], &digits)) return;
    if (digits < 0 || digits > 20) {
        JS_ThrowRangeError("Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
        return;
    }
    if (std::isnan(value)) {
        result.SetString("NaN");
        return;
    }
    char text[256];
    snprintf(text, sizeof text, "%.*e", digits, value);
    result.SetString(text);
}

void JS_Number_toPrecision(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    double value = 0;
    if (!ThisNumber(self, &value)) return;
    if (argc == 0 || args[0].Kind() == VALUE_UNDEFINED) {
        SetNumberText(result, value);
        return;
    }
    int32_t precision = 0;
    double raw = 0;
    if (!DigitCount(args[0], &precision, &raw)) return;
    // raw is checked so that an argument converting to NaN, which ToInteger would turn into 0,
    // also gives the RangeError.
    if (std::isnan(raw) || precision < 1 || precision > 20) {
        JS_ThrowRangeError("Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
        return;
    }
    if (std::isnan(value)) {
        result.SetString("NaN");
        return;
    }
    // The fixed form of a number near the largest double has over 300 digits.
    char text[512];
    snprintf(text, sizeof text, "%.*g", precision, value);
    const int length = static_cast<int>(strlen(text));
    // %g drops trailing zeros, so 123 with precision 5 first gives "123". Because 5 is more than
    // its length and there is no point, it is rewritten with 5 - 3 = 2 fixed digits as "123.00".
    if (precision > length && !strchr(text, '.')) snprintf(text, sizeof text, "%.*f", precision - length, value);
    result.SetString(text);
}

// ---- Math ----------------------------------------------------------------------------------

double JS_Math_Round(double d) {
    // Beyond 2^52 every double is an integer; NaN and the infinities stay.
    if (!std::isfinite(d) || std::fabs(d) >= 4503599627370496.0) return d;
    const double r = std::nearbyint(d);  // default rounding: halves to even
    return r == 0.0 ? 0.0 : r;           // lrint's integer has no negative zero
}

// Edge cases are settled before std::pow. A NaN exponent gives NaN, a zero exponent gives 1 even
// for a NaN base, and a base of magnitude 1 with an infinite exponent gives NaN. For -0 and
// -Infinity bases the sign follows whether the exponent is an odd integer. A negative finite base
// with a non-integer exponent gives NaN, as for (-8, 1/3).
double JS_Math_Pow(double x, double y) {
    if (std::isnan(y)) return NAN;
    if (y == 0.0) return 1.0;
    if (std::isnan(x)) return NAN;
    const double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (ax == 1.0) return NAN;
        if (ax > 1.0) return y > 0 ? INFINITY : 0.0;
        return y > 0 ? 0.0 : INFINITY;
    }
    if (std::isinf(x)) {
        if (x > 0) return y > 0 ? INFINITY : 0.0;
        if (y > 0) return IsOddInteger(y) ? -INFINITY : INFINITY;
        return IsOddInteger(y) ? -0.0 : 0.0;
    }
    if (x == 0.0) {
        if (!std::signbit(x)) return y > 0 ? 0.0 : INFINITY;
        if (y > 0) return IsOddInteger(y) ? -0.0 : 0.0;
        return IsOddInteger(y) ? -INFINITY : INFINITY;
    }
    if (x < 0 && std::trunc(y) != y) return NAN;
    return std::pow(x, y);
}

// Each one-argument Math function passes its C library operation to Unary, which handles a missing
// argument and conversion failures.
void JS_Math_abs(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::fabs(d); });
}
void JS_Math_acos(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::acos(d); });
}
void JS_Math_asin(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::asin(d); });
}
void JS_Math_atan(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::atan(d); });
}
void JS_Math_ceil(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::ceil(d); });
}
void JS_Math_cos(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::cos(d); });
}
void JS_Math_exp(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::exp(d); });
}
void JS_Math_floor(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::floor(d); });
}
void JS_Math_log(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::log(d); });
}
void JS_Math_round(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // Uses JS_Math_Round instead of a library rounding function.
    Unary(result, argc, args, JS_Math_Round);
}
void JS_Math_sin(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::sin(d); });
}
void JS_Math_sqrt(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::sqrt(d); });
}
void JS_Math_tan(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    Unary(result, argc, args, [](double d) { return std::tan(d); });
}

void JS_Math_atan2(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // Fewer than two arguments give NaN. y is converted before x, and the first failure returns
    // with result untouched.
    if (argc < 2) {
        result.SetReal(NAN);
        return;
    }
    double y = 0, x = 0;
    if (!MathArgument(args[0], &y) || !MathArgument(args[1], &x)) return;
    result.SetReal(std::atan2(y, x));
}

void JS_Math_pow(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // Fewer than two arguments give NaN. The special cases are resolved by JS_Math_Pow.
    if (argc < 2) {
        result.SetReal(NAN);
        return;
    }
    // The exponent is converted first.
    double exponent = 0, base = 0;
    if (!MathArgument(args[1], &exponent) || !MathArgument(args[0], &base)) return;
    result.SetReal(JS_Math_Pow(base, exponent));
}

// Both share Extreme and differ only in the direction of comparison.
void JS_Math_max(SValue& result, CInstance*, CInstance*, int argc, SValue* args) { Extreme(result, argc, args, true); }
void JS_Math_min(SValue& result, CInstance*, CInstance*, int argc, SValue* args) { Extreme(result, argc, args, false); }

void JS_Math_random(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(Random_Real(2147483647.0)); }
