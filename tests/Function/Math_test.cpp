// The maths built-ins through the built-in table, their twins, and the group's
// registration.
#include <cmath>
#include <limits>
#include <set>

#include "Code/Code_Array.h"
#include "Code/Code_Compare.h"
#include "MathCall.h"
#include "Platform/Random.h"

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST_F(MathBuiltins, RegistersTheWholeGroupInOrder) {
    // The whole maths group is 119 entries, and the pairs below check that entries land in
    // registration order.
    EXPECT_EQ(g_FunctionCount, 119);
    const char* expected[][2] = {{"random", "0"},        {"randomise", "8"},      {"abs", "9"},
                                 {"math_get_epsilon", "53"}, {"is_real", "54"},  {"array_copy", "81"},
                                 {"string", "82"},       {"string_hash_to_newline", "106"},
                                 {"point_distance", "107"}, {"dot_product_3d_normalized", "118"}};
    for (const auto& e : expected) {
        int index = -1;
        ASSERT_TRUE(Function_Find(e[0], &index)) << e[0];
        EXPECT_EQ(index, std::atoi(e[1])) << e[0];
    }
    // Aliases share their routine; the counts are the registered ones.
    const char* name;
    BuiltinRoutine a, b;
    int count;
    int i = -1, j = -1;
    Function_Find("min", &i);
    Function_Find("min3", &j);
    Function_GetInfo(i, &name, &a, &count);
    // min is registered with a count of -1, taking any number of arguments, while min3 takes
    // exactly 3. Both point to the same routine.
    EXPECT_EQ(count, -1);
    Function_GetInfo(j, &name, &b, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(a, b);
}

TEST_F(MathBuiltins, OneArgumentFunctionsGiveTheirReals) {
    struct Case {
        const char* name;
        double x;
        double expected;
    };
    // round sends halves to even, so 2.5 gives 2 and 3.5 gives 4. sign keeps -0 and answers -1 for
    // NaN. log2(8) is not exact, while log2(1024) is. degtorad works in single precision and is
    // then widened.
    const Case cases[] = {
        {"abs", -2.5, 2.5},
        {"round", 2.5, 2},
        {"round", 3.5, 4},
        {"round", -2.5, -2},
        {"round", 1e300, 1e300},
        {"floor", -1.5, -2},
        {"ceil", -1.5, -1},
        {"sign", -0.0, -0.0},
        {"sign", kNaN, -1},
        {"sign", 3, 1},
        {"sign", -3, -1},
        {"frac", -1.25, -0.25},
        {"sqrt", 9, 3},
        {"sqr", -3, 9},
        {"exp", 0, 1},
        {"ln", 0, -kInf},
        {"log10", 1000, 3},
        {"log2", 8, 2.9999999999999996},
        {"log2", 1024, 10},
        {"dsin", 180, 0},
        {"dcos", 90, 0},
        {"sin", 3.141592653589793, 0},
        {"cos", 0, 1},
        {"darcsin", 1, 90},
        {"darccos", -1, 180},
        {"darctan", 1, 45},
        {"degtorad", 180, 3.1415927410125732},
        {"radtodeg", 1, 57.29577791868204},
    };
    for (const Case& c : cases) {
        const double got = Real(c.name, {R(c.x)});
        EXPECT_TRUE(SameReal(got, c.expected)) << c.name << "(" << c.x << ") = " << got << ", expected " << c.expected;
    }
    EXPECT_EQ(TakeError(), "");
}

TEST_F(MathBuiltins, SinglePrecisionTrigonometryIsWidenedFromFloats) {
    EXPECT_EQ(Real("sin", {R(0.5)}), double(sinf(0.5f)));
    // dtan converts degrees with a float constant and applies tanf, so the result equals the
    // widened float.
    EXPECT_EQ(Real("dtan", {R(30)}), double(tanf(30.0f * 0.01745329424738884f)));
    EXPECT_EQ(Real("arctan2", {R(1), R(2)}), double(atan2f(1.0f, 2.0f)));
    EXPECT_EQ(Real("darctan2", {R(-1), R(-1)}), double(atan2f(-1.0f, -1.0f) * 57.2957763671875f));
    // At π/2 the twin gives exactly 0, while at 0.5 it matches std::cos bit for bit.
    EXPECT_EQ(cos_native(1.5707963267948966), 0.0);
    EXPECT_EQ(cos_native(0.5), std::cos(0.5));
}

TEST_F(MathBuiltins, DomainErrorsReportAndGoOn) {
    struct Case {
        const char* name;
        double x;
        const char* error;
    };
    const Case cases[] = {
        {"sqrt", -1, "Cannot apply sqrt to negative number."},
        {"sqrt", kNaN, "Cannot apply sqrt to negative number."},
        {"arcsin", 1.5, "Error in function arcsin()."},
        {"darcsin", kNaN, "Error in function arcsin()."},
        {"arccos", 2, "Error in function arccos()."},
        {"darccos", -2, "Error in function arccos()."},
    };
    for (const Case& c : cases) {
        // On a domain error the result is 0 and the message is reported; a NaN input to sqrt gets
        // the same negative-number text.
        EXPECT_EQ(Real(c.name, {R(c.x)}), 0.0) << c.name;
        EXPECT_FALSE(g_ErrorAborting) << c.name;  // not fatal
        EXPECT_EQ(TakeError(), c.error) << c.name;
    }
}

TEST_F(MathBuiltins, TwoAndThreeArgumentFunctions) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    // power(-8, 1/3) is NaN rather than a real cube root, and logn with base 1 divides by log 1 =
    // 0 to give infinity. clamp(5, 10, 0) gives 0 when the low bound exceeds the high one, and a
    // NaN clamps to the low bound. lerp extrapolates past 1. The median of {1,2,3,4} is the upper
    // middle value, 3.
    const std::vector<Case> cases = {
        {"power", {2, 10}, 1024},
        {"power", {-8, 1.0 / 3}, kNaN},
        {"logn", {2, 8}, std::log(8.0) / std::log(2.0)},
        {"logn", {1, 8}, kInf},
        {"clamp", {5, 10, 0}, 0},
        {"clamp", {-5, 0, 10}, 0},
        {"clamp", {kNaN, 3, 7}, 3},
        {"lerp", {0, 10, 1.5}, 15},
        {"lerp", {2, 4, 0.5}, 3},
        {"mean", {}, 0},
        {"mean", {1, 2, 6}, 3},
        {"median", {}, 0},
        {"median", {5}, 5},
        {"median", {4, 1, 3, 2}, 3},
        {"median", {3, kNaN, 1}, 3},
    };
    for (const Case& c : cases) {
        std::vector<SValue> args;
        for (double d : c.args) args.push_back(R(d));
        const SValue r = CallOn(c.name, args);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << c.name;
        EXPECT_TRUE(SameReal(r.real, c.expected)) << c.name << " = " << r.real;
    }
}

TEST_F(MathBuiltins, MinAndMaxReturnTheArgumentItself) {
    // The smallest value is returned as the argument itself, keeping its int64 kind.
    SValue r = Call("min", {R(3), SValue::Int64(2), R(2)});
    EXPECT_EQ(r.Kind(), VALUE_INT64);  // the first of the equal smallest
    EXPECT_EQ(r.v64, 2);
    // int32 1 and bool true tie, and the earlier argument, the int32, is kept.
    r = Call("max3", {SValue::Int32(1), SValue::Bool(true), R(0.5)});
    EXPECT_EQ(r.Kind(), VALUE_INT32);  // ties keep the earlier argument
    EXPECT_EQ(Real("max", {}), 0.0);
    EXPECT_EQ(Real("min", {}), 0.0);
    // A numeric string is accepted and comes back as a string; a non-numeric one gives the type
    // error checked below.
    r = Call("min", {S("7"), R(9)});
    ASSERT_EQ(r.Kind(), VALUE_STRING);
    // A NaN takes the running minimum and the next argument takes it back; it never wins a maximum.
    EXPECT_TRUE(std::isnan(Real("min", {R(1), R(kNaN)})));
    EXPECT_EQ(Real("min", {R(1), R(kNaN), R(5)}), 5.0);
    EXPECT_EQ(Real("max", {R(1), R(kNaN), R(0)}), 1.0);
    EXPECT_EQ(TakeError(), "");

    Call("min", {S("a")});
    EXPECT_EQ(TakeError(), "min argument 1 incorrect type (string) expecting a Number (KLGR)");
}

TEST_F(MathBuiltins, ChooseCopiesOneArgumentWithItsKind) {
    Random_SetSeed(3);
    // This is the first draw of seed 3. choose picks the argument at draw modulo the argument
    // count.
    const uint32_t draw = Random_Next();
    Random_SetSeed(3);
    SValue r = Call("choose", {S("a"), S("b"), S("c")});
    ASSERT_EQ(r.Kind(), VALUE_STRING);
    EXPECT_STREQ(r.pString->Text(), (draw % 3 == 0) ? "a" : (draw % 3 == 1) ? "b" : "c");
    EXPECT_EQ(Real("choose", {}), 0.0);

    // The twin picks the same way from pointers, sharing the text.
    SValue a = S("x"), b = SValue::Int32(4);
    SValue* values[] = {&a, &b};
    Random_SetSeed(3);
    SValue out;
    // The twin takes a count and an array of pointers, and writes the chosen value into out.
    choose_native(out, 2, values);
    const SValue& picked = (draw % 2 == 0) ? a : b;
    EXPECT_EQ(out.Kind(), picked.Kind());
    if (out.Kind() == VALUE_STRING) {
        EXPECT_EQ(out.pString, a.pString);
        // out and a now share the string, so its count is 2.
        EXPECT_EQ(a.pString->refCount, 2);
    }
    // Every argument is reachable.
    std::set<double> seen;
    // 200 calls are expected to reach all three arguments.
    for (int i = 0; i < 200; ++i) seen.insert(Real("choose", {R(1), R(2), R(3)}));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(MathBuiltins, NativeTwinsMatchTheirBuiltins) {
    for (double x : {-2.5, -0.0, 0.0, 7.0, kNaN}) {
        EXPECT_TRUE(SameReal(abs_native(x), Real("abs", {R(x)}))) << x;
        EXPECT_TRUE(SameReal(sign_native(x), Real("sign", {R(x)}))) << x;
        EXPECT_TRUE(SameReal(degtorad_native(x), Real("degtorad", {R(x)}))) << x;
    }
}

TEST_F(MathBuiltins, ConversionsGiveTheirKinds) {
    SValue r = Call("real", {S("2.5")});
    EXPECT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.real, 2.5);
    r = Call("bool", {R(0.7)});
    EXPECT_EQ(r.Kind(), VALUE_BOOL);
    // bool gives the bool kind, with 0.7 counting as true.
    EXPECT_EQ(r.real, 1.0);
    r = Call("int64", {R(-3.9)});
    EXPECT_EQ(r.Kind(), VALUE_INT64);
    // int64 truncates toward zero, so -3.9 becomes -3.
    EXPECT_EQ(r.v64, -3);
    r = Call("ptr", {SValue::Int64(0x1234)});
    EXPECT_EQ(r.Kind(), VALUE_PTR);
    EXPECT_EQ(r.ptr, reinterpret_cast<void*>(0x1234));
}

TEST_F(MathBuiltins, EpsilonIsSetOnlyInsideItsRange) {
    EXPECT_EQ(Real("math_get_epsilon", {}), 1e-5);
    struct Case {
        double set;
        double after;
    };
    // 0.001 and 0.5 are kept. 0, 1, negative values and NaN leave the epsilon at 1e-11 instead.
    const Case cases[] = {{0.001, 0.001}, {0, 1e-11}, {1, 1e-11}, {-0.1, 1e-11}, {kNaN, 1e-11}, {0.5, 0.5}};
    for (const Case& c : cases) {
        const SValue r = Call("math_set_epsilon", {R(c.set)});
        EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(Real("math_get_epsilon", {}), c.after) << c.set;
        // The compare epsilon used by array_equals is the same value that math_get_epsilon reads.
        EXPECT_EQ(g_CompareEpsilon, c.after);
    }
    // The default is restored, since the epsilon is global.
    Code_SetCompareEpsilon(1e-5);
}
