// Date: UTC time arithmetic, the constructor forms, now, UTC, the fixed-width
// parse with offsets, toISOString and the methods left unimplemented.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "JSCallWorld.h"
#include "Javascript/JS_Date.h"

namespace {

using JSDate = JSCallWorld;

// Wraps a double as a real SValue so the case tables and argument lists stay short.
SValue R(double d) { return SValue::Real(d); }

CScriptObject* DateConstructor() { return JSCallWorld::GlobalObject("Date"); }
CScriptObject* DatePrototype() { return JSCallWorld::GetObject(DateConstructor(), "prototype"); }

// Clears any pending exception first, so a later Thrown() reports only what this construction
// raised; the constructor is also passed as its own self, and the result holds the new date
// object.
SValue Construct(std::vector<SValue> args) {
    auto* constructor = static_cast<CScriptFunction*>(DateConstructor());
    SValue result;
    JSWorld::ClearThrown();
    constructor->construct(result, JS_AsSelf(constructor), nullptr, static_cast<int>(args.size()), args.data());
    return result;
}

// Reads the internal "[[PrimitiveValue]]" through the own-property hook instead of calling
// getTime, which throws "unimplemented function" in the last test; starting from Unset means a
// missing slot does not pass for a stored value.
double TimeOf(const SValue& date) {
    SValue v = SValue::Unset();
    JS_GetOwnPropertyViaHook(date.pObj, &v, "[[PrimitiveValue]]");
    return JS_NumberOf(v);
}

// Builds a date from one number and calls toISOString through the prototype with that date as
// this; any throw stays pending for the caller to check.
std::string Iso(double time) {
    SValue date = Construct({R(time)});
    return JSWorld::Text(JSCallWorld::Call(DatePrototype(), "toISOString", date.pObj));
}

// Each part goes in as a real; UTC is called with a null this.
double Utc(std::vector<double> parts) {
    std::vector<SValue> args;
    for (double d : parts) args.push_back(R(d));
    return JS_NumberOf(JSCallWorld::Call(DateConstructor(), "UTC", nullptr, args));
}

double Parse(const char* text) {
    return JS_NumberOf(JSCallWorld::Call(DateConstructor(), "parse", nullptr, {JSWorld::Str(text)}));
}

}  // namespace

// Whole days divide out exactly: 951782400000 / 86400000 = 11016 days after the epoch, which is
// 2000-02-29. Negative times floor into the previous day, so -1 gives the last millisecond of
// 1969.
TEST_F(JSDate, IsoTextsOfTimeValues) {
    struct Case {
        double time;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "1970-01-01T00:00:00.000Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {951827415250, "2000-02-29T12:30:15.250Z"},
        {-62135596800000, "0001-01-01T00:00:00.000Z"},
        {253402300799999, "9999-12-31T23:59:59.999Z"},
        {253402300800000, "10000-01-01T00:00:00.000Z"},
        {2e16, "635744-10-08T11:33:20.000Z"},  // one argument is not clipped
        {4107542400000, "2100-03-01T00:00:00.000Z"},  // 2100 is no leap year
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Iso(c.time), c.text) << c.time;
        // Every valid time must format without leaving an exception pending.
        EXPECT_EQ(Thrown(), "");
    }
}

TEST_F(JSDate, IsoTextNeedsATimeValue) {
    // -1e300 is finite, yet like NaN and infinity it still throws RangeError.
    for (double bad : {double(NAN), double(INFINITY), -1e300}) {
        Iso(bad);
        EXPECT_EQ(Thrown(), "RangeError: NoMessage") << bad;
    }
    // An object with no primitive time value is refused the same way.
    CScriptObject* plain = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    Call(DatePrototype(), "toISOString", plain);
    EXPECT_EQ(Thrown(), "RangeError: NoMessage");
}

TEST_F(JSDate, UtcAndTheConstructorForms) {
    // Months count from zero, so 1 is February, and 2000-02-29 comes out as 951782400000.
    EXPECT_EQ(Utc({2000, 1, 29}), 951782400000);
    // A two-digit year is read as 1900 plus the year, and a missing day defaults to 1.
    EXPECT_EQ(Utc({99, 0}), Utc({1999, 0, 1}));
    // Out-of-range months roll over: 12 becomes January of the next year, and -1 becomes December
    // of the previous one.
    EXPECT_EQ(Utc({2000, 12}), Utc({2001, 0, 1}));
    EXPECT_EQ(Utc({2000, -1}), Utc({1999, 11, 1}));
    EXPECT_EQ(Utc({2000, 1, 29, 12, 30, 15, 250}), 951827415250);
    EXPECT_EQ(Utc({}), Utc({1900, 0, 1})) << "year 0 is 1900";
    EXPECT_TRUE(std::isnan(Utc({300000, 0})));  // beyond 8.64e15
    EXPECT_TRUE(std::isnan(Utc({2000, NAN})));
    EXPECT_EQ(Utc({1970, 0, 1, 0, 0, 0, 1.9}), 1) << "parts are floored";

    EXPECT_EQ(TimeOf(Construct({R(2000), R(1), R(29)})), 951782400000);
    // With a single number nothing is clipped, so 2e16 is kept even though UTC gives NaN past
    // 8.64e15.
    EXPECT_EQ(TimeOf(Construct({R(2e16)})), 2e16);
    EXPECT_EQ(TimeOf(Construct({Str("2000-02-29")})), 951782400000);
    // The multi-part form is clipped the way UTC is.
    EXPECT_TRUE(std::isnan(TimeOf(Construct({R(300000), R(0)}))));
    // With no arguments the date holds the current time in whole seconds, so fmod by 1000 is zero.
    SValue date = Construct({});
    EXPECT_STREQ(date.pObj->className, "Date");
    EXPECT_EQ(date.pObj->prototype, DatePrototype());
    EXPECT_EQ(std::fmod(TimeOf(date), 1000), 0);

    const double now = JS_NumberOf(Call(DateConstructor(), "now", nullptr));
    EXPECT_EQ(std::fmod(now, 1000), 0) << "whole seconds";
    EXPECT_GT(now, 1.5e12);
}

TEST_F(JSDate, ParseReadsTheFixedWidthForm) {
    struct Case {
        const char* text;
        double expected;
    };
    const std::vector<Case> cases = {
        {"2000-02-29T12:30:15.250", 951827415250},
        {"2000-02-29T12:30:15.250+01:00", 951827415250 - 3600000},
        {"2000-02-29T12:30:15.250-01:30", 951827415250 + 5400000},
        {"2000-02-29T12:30:15.250+02", 951827415250 - 7200000},
        {"2000-02-29T12:30:15+01:00", 951827415000},  // an offset counts only after the milliseconds
        {"2000", 946684800000},
        {"2000-02", 949363200000},
        {"2000-2-29", 946684800000},  // a month not of two digits: month and day 1
        {"2000-02-29T12", 951825600000},
        {"2000-02-29T12:3", 951825600000},
        {"hello", 0},
        {"", 0},
        {"20", 0},
    };
    // Text that cannot be read parses as 0, not NaN; "12:3" drops the one-digit minutes and gives
    // 12:00.
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST_F(JSDate, EveryOtherMethodIsUnimplemented) {
    SValue date = Construct({R(0)});
    for (const char* method : {"getTime", "toString", "valueOf", "getUTCFullYear", "setTime", "toJSON"}) {
        Call(DatePrototype(), method, date.pObj);
        EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function") << method;
    }
    // Date called as a function asks the new date's toString.
    SValue result;
    ClearThrown();
    // Called without new, Date asks a new date for its toString, which is unimplemented and
    // throws.
    JS_CallFunction(nullptr, &result, static_cast<CScriptFunction*>(DateConstructor()), 0, nullptr);
    EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function");
}
