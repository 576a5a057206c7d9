// Boolean and Number called and their methods, the number texts of toString
// with a radix, toFixed, toExponential and toPrecision, and the Math functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "JSCallWorld.h"
#include "Javascript/JS_NumberMath.h"
#include "Platform/Random.h"

namespace {

using JSNumberMath = JSCallWorld;

// Wraps a double as a real SValue so the case tables below stay short.
SValue R(double d) { return SValue::Real(d); }

// Calls a function held by a global object with no this ("Math", "abs").
SValue CallStatic(const char* holder, const char* name, std::vector<SValue> args) {
    // The nullptr this is what a static function such as Math.abs receives; any throw is read
    // afterwards through Thrown().
    return JSCallWorld::Call(JSCallWorld::GlobalObject(holder), name, nullptr, std::move(args));
}

// Calls a global constructor as a function ("Number", "Boolean").
SValue CallConstructor(const char* name, std::vector<SValue> args) {
    CScriptObject* constructor = JSCallWorld::GlobalObject(name);
    SValue result;
    // Resets the thrown state first, so a later Thrown() check sees only what this call raised.
    JSWorld::ClearThrown();
    // The constructor is called as a plain function with no this, not constructed; the cast
    // assumes the global object is a function.
    JS_CallFunction(nullptr, &result, static_cast<CScriptFunction*>(constructor), static_cast<int>(args.size()),
                    args.data());
    return result;
}

// Calls a Number.prototype method with a Number wrapper around value as this, the way
// (value).method(args) would.
SValue NumberMethod(double value, const char* method, std::vector<SValue> args) {
    return JSCallWorld::Call(g_JSNumberPrototype, method, JSCallWorld::Wrap(R(value)), std::move(args));
}

}  // namespace

// Boolean called as a function converts by truthiness: no argument, 0, NaN, the empty string,
// undefined and null give false, while -2, the string "0", any object and true give true.
TEST_F(JSNumberMath, BooleanCalledAndItsMethods) {
    struct Case {
        std::vector<SValue> args;
        bool expected;
    };
    CScriptObject* object = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    const std::vector<Case> cases = {
        {{}, false},        {{R(0)}, false},   {{R(NAN)}, false}, {{R(-2)}, true},   {{Str("")}, false},
        {{Str("0")}, true}, {{SValue()}, false}, {{Null()}, false}, {{Obj(object)}, true},
        {{SValue::Bool(true)}, true},
    };
    for (const Case& c : cases) {
        const SValue r = CallConstructor("Boolean", c.args);
        EXPECT_EQ(r.Kind(), VALUE_BOOL);
        // The bool result is read through Number(), so true must read as a non-zero number and
        // false as zero.
        EXPECT_EQ(Number(r) != 0, c.expected);
    }
    // The prototype itself as this answers "false", its own primitive.
    EXPECT_EQ(Text(Call(g_JSBooleanPrototype, "toString", g_JSBooleanPrototype)), "false");
    EXPECT_EQ(Text(Call(g_JSBooleanPrototype, "toString", Wrap(SValue::Bool(true)))), "true");
    EXPECT_EQ(Number(Call(g_JSBooleanPrototype, "valueOf", Wrap(SValue::Bool(true)))), 1);
    // A plain object has no Boolean primitive, so toString throws a TypeError naming the method;
    // valueOf rejects a Number wrapper the same way.
    Call(g_JSBooleanPrototype, "toString", object);
    EXPECT_EQ(Thrown(), "TypeError: Boolean.toString : object is not a Boolean");
    Call(g_JSBooleanPrototype, "valueOf", Wrap(R(1)));
    EXPECT_EQ(Thrown(), "TypeError: Boolean.valueOf : object is not a Boolean");
}

// Number called as a function: no argument gives 0, surrounding spaces are trimmed (" 12 " gives
// 12), trailing non-digits give NaN ("12px") and true gives 1.
TEST_F(JSNumberMath, NumberCalledConvertsItsArgument) {
    EXPECT_EQ(Number(CallConstructor("Number", {})), 0);
    EXPECT_EQ(Number(CallConstructor("Number", {Str(" 12 ")})), 12);
    EXPECT_TRUE(std::isnan(Number(CallConstructor("Number", {Str("12px")}))));
    EXPECT_EQ(Number(CallConstructor("Number", {SValue::Bool(true)})), 1);
    EXPECT_EQ(Number(Call(g_JSNumberPrototype, "valueOf", Wrap(R(2.5)))), 2.5);
    // toLocaleString answers the same text toString would, 1e21 already in exponent form.
    EXPECT_EQ(Text(Call(g_JSNumberPrototype, "toLocaleString", Wrap(R(1e21)))), "1e+21");
    // valueOf on a String wrapper throws a TypeError with no message, unlike toString's longer
    // message.
    Call(g_JSNumberPrototype, "valueOf", Wrap(Str("1")));
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(JSNumberMath, ToStringWithARadix) {
    struct Case {
        double value;
        std::vector<SValue> args;
        std::string expected;
    };
    // 255 in radix 16 is "ff"; -1.5 in radix 2 is "-1.1" since 1.5 is 1 + 1/2; radix 16.9 is
    // truncated to 16. With a second argument, no radix or an undefined radix, the decimal text is
    // used.
    const std::vector<Case> cases = {
        {255, {R(16)}, "ff"},
        {-1.5, {R(2)}, "-1.1"},
        {0.5, {R(2)}, "0.1"},
        {0, {R(36)}, "0"},
        {35, {R(36)}, "z"},
        {255, {R(16.9)}, "ff"},  // the radix is brought to an integer
        {0.1, {R(10)}, "0.1"},
        {0.1, {R(16), R(2)}, "0.1"},  // two arguments: the decimal text
        {1e21, {}, "1e+21"},
        {0.1, {SValue()}, "0.1"},
        {NAN, {R(2)}, "NaN"},
        {-INFINITY, {R(2)}, "-Infinity"},
        {5e-324, {R(2)}, "0." + std::string(1073, '0') + "1"},
    };
    // The smallest denormal, 2^-1074, written in radix 2 is "0." followed by 1073 zeros and a 1,
    // so the text must hold 1076 characters without being cut.
    for (const Case& c : cases) {
        EXPECT_EQ(Text(NumberMethod(c.value, "toString", c.args)), c.expected) << c.value;
        EXPECT_EQ(Thrown(), "");
    }
    // A fraction that never ends in the radix stops when the text is full.
    const std::string third = Text(NumberMethod(0.1, "toString", {R(3)}));
    // 0.1 in radix 3 repeats without end (0.0022...), so only the start is compared and the length
    // of 1279 characters is where the conversion stops.
    EXPECT_EQ(third.compare(0, 6, "0.0022"), 0);
    EXPECT_EQ(third.size(), 1279u);

    // Radix 1 and 37 lie outside 2..36, and NaN and the string "x" convert to no valid radix, so
    // each throws the same RangeError.
    for (SValue radix : {R(1), R(37), R(NAN), Str("x")}) {
        NumberMethod(10, "toString", {radix});
        EXPECT_EQ(Thrown(), "RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive.");
    }
    CScriptObject* plain = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    // toString on a plain object throws its own TypeError text, not the NoMessage one that valueOf
    // uses.
    Call(g_JSNumberPrototype, "toString", plain, {});
    EXPECT_EQ(Thrown(), "TypeError: Cannot use Number.prototype.toString on an object which is not of type Number.");
}

TEST_F(JSNumberMath, FixedExponentialAndPrecisionTexts) {
    struct Case {
        double value;
        const char* method;
        std::vector<SValue> args;
        std::string expected;
    };
    // 1.005 is stored just below 1.005, so toFixed(2) gives "1.00"; values of 1e21 and above keep
    // exponent form. A NaN digit count acts as 0, and toExponential writes infinities as "inf" and
    // "-inf". toPrecision(3) of 0.5 drops trailing zeros, while 123 with 5 digits gives "123.00".
    const std::vector<Case> cases = {
        {1.005, "toFixed", {R(2)}, "1.00"},
        {1e21, "toFixed", {R(2)}, "1e+21"},
        {2.5, "toFixed", {}, "2"},
        {-1.5, "toFixed", {R(0)}, "-2"},
        {NAN, "toFixed", {R(2)}, "NaN"},
        {3, "toFixed", {R(NAN)}, "3"},
        {123.456, "toExponential", {R(2)}, "1.23e+02"},
        {123.456, "toExponential", {}, "1.23456e+02"},
        {123.456, "toExponential", {SValue()}, "1.23456e+02"},
        {INFINITY, "toExponential", {R(2)}, "inf"},
        {-INFINITY, "toExponential", {R(2)}, "-inf"},
        {NAN, "toExponential", {R(2)}, "NaN"},
        {123, "toPrecision", {R(5)}, "123.00"},
        {0.5, "toPrecision", {R(3)}, "0.5"},
        {123.456, "toPrecision", {R(2)}, "1.2e+02"},
        {123.456, "toPrecision", {}, "123.456"},
        {1e22, "toPrecision", {R(6)}, "10000000000000000000000.0"},
        {NAN, "toPrecision", {R(3)}, "NaN"},
    };
    for (const Case& c : cases) {
        // The method and value are printed with a failure so the failing row can be found in the
        // table.
        EXPECT_EQ(Text(NumberMethod(c.value, c.method, c.args)), c.expected) << c.method << " " << c.value;
        EXPECT_EQ(Thrown(), "");
    }
    struct Bad {
        const char* method;
        SValue digits;
        const char* error;
    };
    // toFixed rejects 21, -1 and 1e10; toExponential rejects -1; toPrecision rejects 0, 21 and
    // NaN. The message texts are compared exactly as the code writes them.
    const std::vector<Bad> bad = {
        {"toFixed", R(21), "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {"toFixed", R(-1), "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {"toFixed", R(1e10), "RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {"toExponential", R(-1), "RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20"},
        {"toPrecision", R(0), "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
        {"toPrecision", R(21), "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
        {"toPrecision", R(NAN), "RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
    };
    for (const Bad& b : bad) {
        NumberMethod(1, b.method, {b.digits});
        EXPECT_EQ(Thrown(), b.error) << b.method;
    }
    // The fixed form of a large number is written whole, not cut at 256 bytes.
    const std::string large = Text(NumberMethod(1e300, "toPrecision", {R(7)}));
    // 1e300 with 7 significant digits comes out in fixed form: 301 integer digits plus ".0" make
    // 303 characters, of which only the first three and the ".0" ending are compared.
    EXPECT_EQ(large.size(), 303u);
    EXPECT_EQ(large.substr(0, 3) + large.substr(301), "100.0");
    // The lower bounds are inclusive: toFixed(0) and toPrecision(1) succeed and write no decimal
    // point.
    EXPECT_EQ(Text(NumberMethod(1, "toFixed", {R(0)})), "1");
    EXPECT_EQ(Text(NumberMethod(1, "toPrecision", {R(1)})), "1");
}

// toFixed, toExponential and toPrecision throw a message-less TypeError when this is a plain
// object or null.
TEST_F(JSNumberMath, TextMethodsOnAThisWithoutAPrimitiveValueThrow) {
    CScriptObject* plain = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    for (const char* method : {"toFixed", "toExponential", "toPrecision"}) {
        Call(g_JSNumberPrototype, method, plain, {R(2)});
        EXPECT_EQ(Thrown(), "TypeError: NoMessage") << method;
        Call(g_JSNumberPrototype, method, nullptr, {R(2)});
        EXPECT_EQ(Thrown(), "TypeError: NoMessage") << method;
    }
    // The class is not tested: a Boolean's primitive is read as a number.
    EXPECT_EQ(Text(Call(g_JSNumberPrototype, "toFixed", Wrap(SValue::Bool(true)), {R(1)})), "1.0");
}

// Math.round sends halves to the even neighbour (0.5 gives 0, 1.5 gives 2, 2.5 gives 2, -2.5 gives
// -2), and large values such as 9.3e18 and 2^52+1 come back unchanged. max and min with no
// arguments give -Infinity and Infinity.
TEST_F(JSNumberMath, MathFunctions) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;  // NaN: expects NaN
    };
    // A NaN is skipped by max when it comes first but kept when it comes later. pow(NaN, 0) is 1,
    // while pow(1, Infinity), pow(1, NaN) and a missing exponent give NaN; missing arguments to
    // abs, sqrt and atan2 also give NaN.
    const std::vector<Case> cases = {
        {"round", {0.5}, 0},          {"round", {1.5}, 2},         {"round", {2.5}, 2},
        {"round", {3.5}, 4},          {"round", {-2.5}, -2},       {"round", {-0.4}, 0},
        {"round", {NAN}, NAN},        {"round", {INFINITY}, INFINITY}, {"round", {-INFINITY}, -INFINITY},
        {"round", {9.3e18}, 9.3e18},  {"round", {-1e300}, -1e300}, {"round", {4503599627370497.0}, 4503599627370497.0},
        {"max", {}, -INFINITY},       {"min", {}, INFINITY},       {"max", {NAN, 1}, 1},
        {"max", {1, NAN}, NAN},       {"min", {3, NAN, 2}, 2},     {"max", {1, 3, 2}, 3},
        {"pow", {NAN, 0}, 1},         {"pow", {-8, 1.0 / 3}, NAN}, {"pow", {-0.0, -3}, -INFINITY},
        {"pow", {1, INFINITY}, NAN},  {"pow", {2, 10}, 1024},      {"pow", {-INFINITY, 3}, -INFINITY},
        {"pow", {0.5, -INFINITY}, INFINITY}, {"pow", {2}, NAN},    {"pow", {1, NAN}, NAN},
        {"abs", {-3}, 3},             {"abs", {}, NAN},            {"sqrt", {}, NAN},
        {"sqrt", {16}, 4},            {"floor", {-1.5}, -2},       {"ceil", {-1.5}, -1},
        {"atan2", {1, 1}, std::atan2(1.0, 1.0)}, {"atan2", {1}, NAN},
    };
    for (const Case& c : cases) {
        std::vector<SValue> args;
        for (double d : c.args) args.push_back(R(d));
        const SValue r = CallStatic("Math", c.name, args);
        // ASSERT ends the test at the first non-real result, since r.real would mean nothing then.
        ASSERT_EQ(r.Kind(), VALUE_REAL) << c.name;
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(r.real)) << c.name;
        else
            EXPECT_EQ(r.real, c.expected) << c.name << " " << (c.args.empty() ? 0 : c.args[0]);
    }
    // -0.4 rounds to +0 rather than -0, and abs(-0) is +0.
    EXPECT_FALSE(std::signbit(CallStatic("Math", "round", {R(-0.4)}).real)) << "an integer result has no sign";
    EXPECT_TRUE(std::signbit(CallStatic("Math", "abs", {R(-0.0)}).real) == false);
    // A string argument is converted to a number first: "-7" gives 7.
    EXPECT_EQ(Number(CallStatic("Math", "abs", {Str("-7")})), 7);

    // Seeding makes the hundred draws repeatable; each must lie in [0, 2147483647).
    Random_SetSeed(7);
    for (int i = 0; i < 100; ++i) {
        const double r = Number(CallStatic("Math", "random", {}));
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 2147483647.0);
    }
}

// Conversions run through each argument's valueOf, so their order is observable: A converts to 2
// and B to 3. pow converts its exponent before its base (2^3 = 8, order "ba"), while atan2
// converts left to right.
TEST_F(JSNumberMath, MathConvertsArgumentsInItsOrder) {
    // An object whose valueOf records the order of the conversions.
    static std::string order;
    struct Named {
        // Static members with the native routine shape, so they can append to the static order
        // string without captures.
        static void A(SValue& r, CInstance*, CInstance*, int, SValue*) { order += "a"; r.SetReal(2); }
        static void B(SValue& r, CInstance*, CInstance*, int, SValue*) { order += "b"; r.SetReal(3); }
    };
    // Builds a plain object whose valueOf property is a native function running the given routine.
    auto valued = [](TScriptRoutine routine) {
        CScriptObject* o = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
        o->AddObjectProperty("valueOf", JS_NewFunction(routine, 0), 6);
        return JSWorld::Obj(o);
    };
    order.clear();
    EXPECT_EQ(Number(CallStatic("Math", "pow", {valued(Named::A), valued(Named::B)})), 8);
    EXPECT_EQ(order, "ba") << "the exponent first";
    order.clear();
    CallStatic("Math", "atan2", {valued(Named::A), valued(Named::B)});
    EXPECT_EQ(order, "ab");
    // An object with no prototype has no valueOf or toString to convert with, so floor throws a
    // TypeError.
    CScriptObject* inconvertible = JS_NewPlainObjectWith(nullptr, "Object");
    CallStatic("Math", "floor", {Obj(inconvertible)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}
