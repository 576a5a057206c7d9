// The random and maths built-ins, their native twins, and the registration of
// the whole maths group.
#include "Function/Function_Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Code/Code_Compare.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Platform/Angle.h"
#include "Platform/Random.h"
#include "Platform/Timing.h"

namespace {

// Single-precision results smaller than this in magnitude are rounding noise
// of the float library (sin of a multiple of pi) and become +0.
constexpr float kSnap = 1e-5f;
// Degree conversions of degtorad and radtodeg: built from the float value of pi.
constexpr double kDegToRadReal = 0.017453293005625408;
constexpr double kRadToDegReal = 57.29577791868204;

// Values that are only rounding noise become exactly +0. For example, a sinf result near -8.7e-8
// is below 1e-5 and becomes 0. A -0 also becomes +0 because its magnitude is below the limit. A
// NaN fails the < test and passes through unchanged.
inline float Snap(float r) { return std::fabs(r) < kSnap ? 0.0f : r; }

// A non-negative 63-bit draw: the first raw draw gives the low word.
uint64_t Random63() {
    // The two draws sit in separate statements so their order is fixed. In one expression the
    // order of the two Random_Next calls would be unspecified, and a seed could then give
    // different numbers.
    const uint64_t low = Random_Next();
    // The mask keeps the shifted high word to 31 bits, so bit 63 of the high part stays clear and
    // the value fits a non-negative int64_t.
    const uint64_t high = Random_Next() & 0x7FFFFFFFu;
    return (high << 32) | low;
}

// 0..n for n >= 0, n..0 for n < 0. The span |n| + 1 is taken unsigned, so the
// ends of the 64-bit range do not overflow.
int64_t IRandom(int64_t n) {
    // Negation is done in unsigned arithmetic, so n = INT64_MIN gives 2^63 without signed
    // overflow. For example, n = -3 gives magnitude 3, a pick of 0..3 from % 4, and a result of 0,
    // -1, -2 or -3.
    const uint64_t magnitude = n >= 0 ? uint64_t(n) : 0 - uint64_t(n);
    const uint64_t pick = Random63() % (magnitude + 1);
    return n >= 0 ? int64_t(pick) : int64_t(0 - pick);
}

// lo..hi of the two, both included; a span of the whole 64-bit range takes the
// draw as it is.
int64_t IRandomRange(int64_t a, int64_t b) {
    // The arguments may come in either order. For example, (5, -2) gives lo = -2, hi = 5, span 8,
    // and v % 8 added to -2 yields -2..5.
    const int64_t lo = a < b ? a : b;
    const int64_t hi = a < b ? b : a;
    // The difference is taken unsigned so no signed overflow occurs. Only lo = INT64_MIN with hi =
    // INT64_MAX wraps the span to 0, which the test on the next line catches.
    const uint64_t span = uint64_t(hi) - uint64_t(lo) + 1;
    const uint64_t v = Random63();
    return int64_t(uint64_t(lo) + (span ? v % span : v));
}

// The low end plus the width scaled by the draw, fused into one rounding. For example, (10, 4)
// gives 4 + 6 * draw, the same as (4, 10).
double RandomRange(double a, double b) { return std::fma(std::fabs(a - b), Random_Real(1.0), std::fmin(a, b)); }

// Index of the argument choose picks among n > 0.
int ChooseIndex(int n) {
    // Any draw at or above n is folded onto the last index, so the returned index is always inside
    // 0..n-1. For example, with n = 3 a draw of 3 gives 2.
    const uint32_t k = Random_Int(n);
    return k < uint32_t(n) ? int(k) : n - 1;
}

// Shared by sqrt and the arc functions: it reports the message, then leaves 0 as the result.
// Callers return right after it.
void ReportDomain(SValue& result, const char* message) {
    Code_Error_Report(message, false);
    result.SetReal(0.0);
}

// min and max: the running extreme keeps the argument itself, with its kind.
// The minimum compares with !(v >= m) so that a NaN replaces it and is replaced
// by the next argument; the maximum never takes a NaN after the first.
template <bool kMin>
void Extreme(SValue& result, int argc, SValue* args) {
    if (argc <= 0) {
        result.SetReal(0.0);
        return;
    }
    // The result starts as a copy of the first argument, so a lone argument comes back with its
    // own kind. With no arguments the result is 0.
    result = args[0];
    double m = KLGR(args, 0);
    for (int i = 1; i < argc; ++i) {
        const double v = KLGR(args, i);
        // Ties keep the earlier argument, since neither test is true for equal values. Example for
        // min(3, NaN, 2): NaN replaces 3 because !(NaN >= 3) holds, then 2 replaces NaN, giving 2.
        // For max(3, NaN, 2) the result is 3.
        if (kMin ? !(v >= m) : v > m) {
            result = args[i];
            m = v;
        }
    }
}

// Ascending order of reals with NaN after every number, so that the order is
// a strict weak one.
inline bool Before(double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; }

}  // namespace

// ---- random numbers ----------------------------------------------------------------

double random_native(double n) { return n * Random_Real(1.0); }
// The native twins take numbers already converted. The F_ routines read and convert their own
// arguments, then call the same helpers.
double random_range_native(double a, double b) { return RandomRange(a, b); }
int64_t irandom_native(int64_t n) { return IRandom(n); }
int64_t irandom_range_native(int64_t a, int64_t b) { return IRandomRange(a, b); }

void F_random(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The draw comes before the argument is read.
    const double r = Random_Real(1.0);
    result.SetReal(KLGR(args, 0) * r);
}

void F_random_range(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const double a = KLGR(args, 0);
    const double b = KLGR(args, 1);
    result.SetReal(RandomRange(a, b));
}

void F_irandom(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The 64-bit pick is returned as a real, so picks beyond 2^53 round to the nearest double.
    result.SetReal(double(IRandom(KLGI64(args, 0))));
}

void F_irandom_range(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int64_t a = KLGI64(args, 0);
    const int64_t b = KLGI64(args, 1);
    result.SetReal(double(IRandomRange(a, b)));
}

void F_random_set_seed(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(0.0);
    Random_SetSeed(KLGU32(args, 0));
}

void F_random_get_seed(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(double(Random_GetSeed())); }

void F_random_use_old_version(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(0.0);
    // Only a value above 0 selects the old generator. 0 and negative values select the other one.
    Random_UseOldVersion(KLGI32(args, 0) > 0);
}

void F_randomize(SValue& result, CInstance*, CInstance*, int, SValue*) {
    // The start time and the current time are summed in 64 bits and folded to 32. For example, t =
    // 0x0000000100020003 gives hi + lo = 0x00020004 and lo rotated by 16 = 0x00030002, which xor
    // to 0x00010006 before Random_RandomizeSeed.
    const uint64_t t = uint64_t(Timing_StartTime()) + uint64_t(Timing_Time());
    const uint32_t lo = uint32_t(t);
    const uint32_t hi = uint32_t(t >> 32);
    const uint32_t seed = Random_RandomizeSeed((hi + lo) ^ ((lo >> 16) | (lo << 16)));
    Random_SetSeed(seed);
    // The seed actually set is also returned, so passing it to random_set_seed replays the same
    // sequence.
    result.SetReal(double(seed));
}

// ---- maths ---------------------------------------------------------------------------

double abs_native(double x) { return std::fabs(x); }

double sign_native(double x) {
    if (x == 0.0) return x;  // keeps -0
    // Zero returns itself, so -0 stays -0. NaN counts as negative: sign(NaN) is -1.
    return (x < 0.0 || std::isnan(x)) ? -1.0 : 1.0;
}

double cos_native(double radians) {
    const double r = std::cos(radians);
    // The snap is done in double, with the same limit as the float built-ins. For example,
    // cos_native(pi/2) gives about 6.1e-17, which becomes 0.
    return std::fabs(r) < double(kSnap) ? 0.0 : r;
}

double degtorad_native(double degrees) { return degrees * kDegToRadReal; }

SValue& choose_native(SValue& result, int argc, SValue** values) {
    if (argc <= 0) {
        result.SetReal(0.0);
        return result;
    }
    // The chosen value is copied with its kind. The routine takes an array of pointers, unlike
    // F_choose, and returns result so a caller can use it directly.
    result = *values[ChooseIndex(argc)];
    return result;
}

void F_abs(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(std::fabs(KLGR(args, 0))); }

void F_round(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const double x = KLGR(args, 0);
    // Halves go to the even neighbour (the default rounding mode). Values beyond
    // the 64-bit range are whole already; they and NaN come back unchanged.
    if (!(std::fabs(x) < 9.2233720368547758e18)) {
        result.SetReal(x);
        return;
    }
    result.SetReal(double(std::llrint(x)));
}

void F_floor(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(std::floor(KLGR(args, 0))); }
void F_ceil(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(std::ceil(KLGR(args, 0))); }
void F_sign(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(sign_native(KLGR(args, 0))); }

void F_frac(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    double whole;
    // modf keeps the sign of the argument: frac(-2.75) is -0.75, and an infinite argument gives 0.
    result.SetReal(std::modf(KLGR(args, 0), &whole));
}

void F_sqrt(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const double x = KLGR(args, 0);
    // Written with ! so that NaN is also reported. -0 passes the test and sqrt(-0) returns -0.
    if (!(x >= 0.0)) {
        ReportDomain(result, "Cannot apply sqrt to negative number.");
        return;
    }
    result.SetReal(std::sqrt(x));
}

void F_sqr(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const double x = KLGR(args, 0);
    result.SetReal(x * x);
}

void F_exp(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(std::exp(KLGR(args, 0))); }
// There is no domain check: the log of a negative number is NaN and ln(0) is -infinity.
void F_ln(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(std::log(KLGR(args, 0))); }
void F_log10(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(std::log10(KLGR(args, 0))); }

void F_log2(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The natural log times 1/ln 2. The result may differ in the last bit from an exact log2.
    result.SetReal(std::log(KLGR(args, 0)) * 1.4426950408889634);
}

void F_power(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const double x = KLGR(args, 0);
    const double n = KLGR(args, 1);
    result.SetReal(std::pow(x, n));
}

void F_logn(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The base is the first argument and the value is the second: logn(2, 8) is ln 8 / ln 2, about
    // 3. A base of 1 divides by 0.
    const double x = KLGR(args, 1);
    const double n = KLGR(args, 0);
    result.SetReal(std::log(x) / std::log(n));
}

// The argument is narrowed to float and the float library computes the result. That is why its
// noise is snapped, and why large arguments lose precision first.
void F_sin(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(Snap(sinf(KLGF(args, 0)))); }
void F_cos(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(Snap(cosf(KLGF(args, 0)))); }
void F_tan(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(Snap(tanf(KLGF(args, 0)))); }

void F_dsin(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The degree argument is scaled in float before sinf. The snap then removes the noise left at
    // multiples of 180 degrees.
    result.SetReal(Snap(sinf(KLGF(args, 0) * kDegToRad)));
}
void F_dcos(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(Snap(cosf(KLGF(args, 0) * kDegToRad)));
}
void F_dtan(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(Snap(tanf(KLGF(args, 0) * kDegToRad)));
}

void F_arcsin(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0);
    // The negated range test also sends NaN to the error. darcsin reuses this message.
    if (!(x >= -1.0f && x <= 1.0f)) return ReportDomain(result, "Error in function arcsin().");
    result.SetReal(Snap(asinf(x)));
}

void F_arccos(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0);
    if (!(x >= -1.0f && x <= 1.0f)) return ReportDomain(result, "Error in function arccos().");
    result.SetReal(Snap(acosf(x)));
}

void F_darcsin(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0);
    if (!(x >= -1.0f && x <= 1.0f)) return ReportDomain(result, "Error in function arcsin().");
    // The snap comes after the scaling, so the 1e-5 limit applies to degrees here and not to
    // radians.
    result.SetReal(Snap(asinf(x) * kRadToDeg));
}

void F_darccos(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0);
    if (!(x >= -1.0f && x <= 1.0f)) return ReportDomain(result, "Error in function arccos().");
    result.SetReal(Snap(acosf(x) * kRadToDeg));
}

void F_arctan(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(Snap(atanf(KLGF(args, 0)))); }

void F_darctan(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(Snap(atanf(KLGF(args, 0)) * kRadToDeg));
}

void F_arctan2(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // y is the first argument, the same order as atan2f.
    const float y = KLGF(args, 0);
    const float x = KLGF(args, 1);
    result.SetReal(Snap(atan2f(y, x)));
}

void F_darctan2(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float y = KLGF(args, 0);
    const float x = KLGF(args, 1);
    result.SetReal(Snap(atan2f(y, x) * kRadToDeg));
}

void F_degtorad(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(degtorad_native(KLGR(args, 0))); }
// radtodeg uses the double constant and no snap, so tiny results are kept as they are.
void F_radtodeg(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(KLGR(args, 0) * kRadToDegReal); }

// min3 and max3 are registered to these same routines with a fixed count of 3.
void F_min(SValue& result, CInstance*, CInstance*, int argc, SValue* args) { Extreme<true>(result, argc, args); }
void F_max(SValue& result, CInstance*, CInstance*, int argc, SValue* args) { Extreme<false>(result, argc, args); }

void F_mean(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc <= 0) {
        result.SetReal(0.0);
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < argc; ++i) sum += KLGR(args, i);
    // The sum runs left to right. One NaN argument makes the mean NaN, and large values can
    // overflow it to infinity.
    result.SetReal(sum / argc);
}

void F_median(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc <= 0) {
        result.SetReal(0.0);
        return;
    }
    // Argument lists of compiled calls are short: they fit the stack buffer and
    // this road allocates nothing.
    constexpr int kStackCount = 64;
    double stackValues[kStackCount];
    std::vector<double> heapValues;
    double* values = stackValues;
    // More than 64 arguments switches to the vector, which stays alive until the result has been
    // read.
    if (argc > kStackCount) {
        heapValues.resize(size_t(argc));
        values = heapValues.data();
    }
    for (int i = 0; i < argc; ++i) values[i] = KLGR(args, i);
    // The element at sorted index argc / 2: the upper middle for an even count.
    std::nth_element(values, values + argc / 2, values + argc, Before);
    result.SetReal(values[argc / 2]);
}

void F_choose(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc <= 0) {
        result.SetReal(0.0);
        return;
    }
    // The chosen argument is copied with its kind, so strings and other kinds come back unchanged.
    result = args[ChooseIndex(argc)];
}

void F_clamp(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const double x = KLGR(args, 0);
    const double lo = KLGR(args, 1);
    const double hi = KLGR(args, 2);
    // The upper bound wins when the bounds cross: clamp(5, 8, 2) gives fmax = 8, then fmin = 2. A
    // NaN x gives lo, because fmax returns its non-NaN operand.
    result.SetReal(std::fmin(std::fmax(x, lo), hi));
}

void F_lerp(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const double a = KLGR(args, 0);
    const double b = KLGR(args, 1);
    const double t = KLGR(args, 2);
    // t is not clamped, so lerp(0, 10, 1.5) is 15. fma rounds (b - a) * t + a once.
    result.SetReal(std::fma(b - a, t, a));
}

void F_real(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // A value already of real kind is read directly. Every other kind goes through ToReal.
    result.SetReal(args[0].Kind() == VALUE_REAL ? args[0].real : args[0].ToReal());
}

void F_bool(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetBool(args[0].ToBool()); }
void F_int64(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetInt64(args[0].ToInt64()); }
void F_ptr(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetPointer(args[0].ToPointer(), false); }

void F_math_set_epsilon(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // The result is not written. Values outside [0, 1), and NaN, leave the epsilon unchanged. For
    // example, 0.5 sets 0.5, 1 is ignored, and 0 sets 1e-11.
    const double e = KLGR(args, 0);
    // An epsilon of 0 would make every computed real unequal to its neighbours.
    if (e >= 0.0 && e < 1.0) Code_SetCompareEpsilon(e == 0.0 ? 1e-11 : e);
}

// Reads the comparison epsilon straight from the global that Code_SetCompareEpsilon sets.
void F_math_get_epsilon(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(g_CompareEpsilon); }

// ---- registration ----------------------------------------------------------------------

void InitMathFunctions() {
    struct SEntry {
        const char* name;
        BuiltinRoutine routine;
        // -1 is given to the routines here that loop over argc (min, max, mean, median, choose),
        // and to array_create. Every other entry gives a fixed count.
        int argumentCount;
    };
    // Several names share one routine: randomise with randomize, min3/max3 with min/max, and each
    // "normalized" spelling with its "normalised" twin.
    static const SEntry kEntries[] = {
        // random numbers
        {"random", F_random, 1},
        {"random_range", F_random_range, 2},
        {"irandom", F_irandom, 1},
        {"irandom_range", F_irandom_range, 2},
        {"random_set_seed", F_random_set_seed, 1},
        {"random_get_seed", F_random_get_seed, 0},
        {"random_use_old_version", F_random_use_old_version, 1},
        {"randomize", F_randomize, 0},
        {"randomise", F_randomize, 0},
        // maths
        {"abs", F_abs, 1},
        {"round", F_round, 1},
        {"floor", F_floor, 1},
        {"ceil", F_ceil, 1},
        {"sign", F_sign, 1},
        {"frac", F_frac, 1},
        {"sqrt", F_sqrt, 1},
        {"sqr", F_sqr, 1},
        {"exp", F_exp, 1},
        {"ln", F_ln, 1},
        {"log10", F_log10, 1},
        {"log2", F_log2, 1},
        {"power", F_power, 2},
        {"logn", F_logn, 2},
        {"sin", F_sin, 1},
        {"cos", F_cos, 1},
        {"tan", F_tan, 1},
        {"dsin", F_dsin, 1},
        {"dcos", F_dcos, 1},
        {"dtan", F_dtan, 1},
        {"arcsin", F_arcsin, 1},
        {"arccos", F_arccos, 1},
        {"darcsin", F_darcsin, 1},
        {"darccos", F_darccos, 1},
        {"arctan", F_arctan, 1},
        {"darctan", F_darctan, 1},
        {"arctan2", F_arctan2, 2},
        {"darctan2", F_darctan2, 2},
        {"degtorad", F_degtorad, 1},
        {"radtodeg", F_radtodeg, 1},
        {"min", F_min, -1},
        {"max", F_max, -1},
        {"min3", F_min, 3},
        {"max3", F_max, 3},
        {"mean", F_mean, -1},
        {"median", F_median, -1},
        {"choose", F_choose, -1},
        {"clamp", F_clamp, 3},
        {"lerp", F_lerp, 3},
        {"real", F_real, 1},
        {"bool", F_bool, 1},
        {"int64", F_int64, 1},
        {"ptr", F_ptr, 1},
        {"math_set_epsilon", F_math_set_epsilon, 1},
        {"math_get_epsilon", F_math_get_epsilon, 0},
        // type tests and arrays
        {"is_real", F_is_real, 1},
        {"is_string", F_is_string, 1},
        {"is_array", F_is_array, 1},
        {"is_ptr", F_is_ptr, 1},
        {"is_vec3", F_is_vec3, 1},
        {"is_undefined", F_is_undefined, 1},
        {"is_int32", F_is_int32, 1},
        {"is_vec4", F_is_vec4, 1},
        {"is_matrix", F_is_matrix, 1},
        {"is_int64", F_is_int64, 1},
        {"is_bool", F_is_bool, 1},
        {"is_nan", F_is_nan, 1},
        {"is_infinity", F_is_infinity, 1},
        {"typeof", F_typeof, 1},
        {"array_length_1d", F_array_length_1d, 1},
        {"array_length_2d", F_array_length_2d, 2},
        {"array_height_2d", F_array_height_2d, 1},
        {"array_get", F_array_get, 2},
        {"array_set", F_array_set, 3},
        {"array_set_pre", F_array_set_pre, 3},
        {"array_set_post", F_array_set_post, 3},
        {"array_get_2D", F_array_get_2D, 3},
        {"array_set_2D", F_array_set_2D, 4},
        {"array_set_2D_pre", F_array_set_2D_pre, 4},
        {"array_set_2D_post", F_array_set_2D_post, 4},
        {"array_equals", F_array_equals, 2},
        {"array_create", F_array_create, -1},
        {"array_copy", F_array_copy, 5},
        // strings
        {"string", F_string, 1},
        {"string_format", F_string_format, 3},
        {"chr", F_chr, 1},
        {"ansi_char", F_ansi_char, 1},
        {"ord", F_ord, 1},
        {"string_length", F_string_length, 1},
        {"string_byte_length", F_string_byte_length, 1},
        {"string_pos", F_string_pos, 2},
        {"string_copy", F_string_copy, 3},
        {"string_char_at", F_string_char_at, 2},
        {"string_ord_at", F_string_ord_at, 2},
        {"string_byte_at", F_string_byte_at, 2},
        {"string_set_byte_at", F_string_set_byte_at, 3},
        {"string_delete", F_string_delete, 3},
        {"string_insert", F_string_insert, 3},
        {"string_lower", F_string_lower, 1},
        {"string_upper", F_string_upper, 1},
        {"string_repeat", F_string_repeat, 2},
        {"string_letters", F_string_letters, 1},
        {"string_digits", F_string_digits, 1},
        {"string_lettersdigits", F_string_lettersdigits, 1},
        {"string_replace", F_string_replace, 3},
        {"string_replace_all", F_string_replace_all, 3},
        {"string_count", F_string_count, 2},
        {"string_hash_to_newline", F_string_hash_to_newline, 1},
        // points, directions and vectors
        {"point_distance", F_point_distance, 4},
        {"point_distance_3d", F_point_distance_3d, 6},
        {"point_direction", F_point_direction, 4},
        {"lengthdir_x", F_lengthdir_x, 2},
        {"lengthdir_y", F_lengthdir_y, 2},
        {"angle_difference", F_angle_difference, 2},
        {"dot_product", F_dot_product, 4},
        {"dot_product_3d", F_dot_product_3d, 6},
        {"dot_product_normalised", F_dot_product_normalised, 4},
        {"dot_product_normalized", F_dot_product_normalised, 4},
        {"dot_product_3d_normalised", F_dot_product_3d_normalised, 6},
        {"dot_product_3d_normalized", F_dot_product_3d_normalised, 6},
    };
    // Adding or removing an entry fails the build until this count is changed to match.
    static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == 119, "the maths group has 119 built-ins");
    // Each entry is registered in table order with its name, routine and argument count.
    for (const SEntry& e : kEntries) Code_RegisterBuiltin(e.name, e.routine, e.argumentCount);
}
