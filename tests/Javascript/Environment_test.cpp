// The standard objects on the global object: presence, prototypes, lengths and
// flags; the global functions; the switch of the archive header.
#include <gtest/gtest.h>

#include <cmath>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Devize/Devize_Archive.h"
#include "Devize/Devize_Header.h"
#include "JSWorld.h"

namespace {

// Calls a native routine directly with a null self and a null second instance. Booleans are
// returned through .real too, so isNaN and isFinite compare against 1.0 and 0.0; any other kind
// returns -12345, which no case expects.
double Call(TScriptRoutine routine, std::vector<SValue> args) {
    SValue result;
    routine(result, nullptr, nullptr, int(args.size()), args.data());
    return result.Kind() == VALUE_REAL || result.Kind() == VALUE_BOOL ? result.real : -12345;
}

}  // namespace

TEST_F(JSWorld, StandardObjectsHaveTheirLengthsFlagsAndPrototypes) {
    CScriptObject* math = GetObject(Global(), "Math");
    ASSERT_NE(math, nullptr);
    SValue abs = Get(math, "abs");
    ASSERT_EQ(abs.Kind(), VALUE_OBJECT);
    // Flags 0 on the slot means the delete below is refused.
    EXPECT_EQ(abs.flags, 0u) << "Math.abs cannot be deleted";
    EXPECT_EQ(Get(abs.pObj, "length").real, 0);
    SValue deleted;
    JS_DefaultDelete(math, &deleted, "abs", false);
    // A refused delete reports false as a real 0.
    EXPECT_EQ(deleted.real, 0.0);
    // A tolerance of 0 makes this an exact match.
    EXPECT_NEAR(Get(math, "PI").real, 3.141592653589793, 0);

    CScriptObject* array = GetObject(Global(), "Array");
    ASSERT_NE(array, nullptr);
    CScriptObject* arrayPrototype = GetObject(array, "prototype");
    EXPECT_EQ(arrayPrototype, g_JSArrayPrototype);
    EXPECT_EQ(Get(GetObject(arrayPrototype, "slice"), "length").real, 2);
    EXPECT_EQ(GetObject(arrayPrototype, "constructor"), array);

    // Because the global object has no prototype, nothing from Object.prototype is visible on it.
    EXPECT_EQ(Global()->prototype, nullptr) << "Object.prototype did not exist when the global object was set up";
    EXPECT_EQ(Get(Global(), "hasOwnProperty").Kind(), VALUE_UNSET);
    EXPECT_EQ(g_JSFunctionPrototype->prototype, g_JSObjectPrototype);

    CScriptObject* number = GetObject(Global(), "Number");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(Get(number, "call").Kind(), VALUE_UNSET) << "Number inherits from Object.prototype";
    EXPECT_EQ(Get(number, "MIN_VALUE").real, 5e-324);
    EXPECT_EQ(Get(GetObject(Global(), "Function"), "call").Kind(), VALUE_OBJECT);

    CScriptObject* typeError = GetObject(Global(), "TypeError");
    ASSERT_NE(typeError, nullptr);
    EXPECT_EQ(GetObject(typeError, "prototype"), g_JSTypeErrorPrototype);
    EXPECT_EQ(Get(Global(), "TypeError").flags, 0u);

    CScriptObject* date = GetObject(Global(), "Date");
    CScriptObject* getTime = GetObject(GetObject(date, "prototype"), "getTime");
    SValue r;
    // Date.prototype.getTime throws, yet the constructor still reports length 7.
    JS_CallFunction(Global(), &r, static_cast<CScriptFunction*>(getTime), 0, nullptr);
    EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function");
    EXPECT_EQ(Get(date, "length").real, 7);

    EXPECT_TRUE(std::isnan(Get(Global(), "NaN").real));
    EXPECT_EQ(GetObject(Global(), "global"), Global());
    EXPECT_EQ(Global()->scopeNext, g_JSVnObject) << "the scope chain continues with the vn object";
}

TEST_F(JSWorld, GlobalFunctions) {
    struct Case {
        std::vector<SValue> args;
        double value;
    };
    // With the default radix, "0x1f" reads as hex 31. With radix 8 the prefix is not taken, so the
    // read stops after "0". Radix 37 is out of range and gives NaN. With radix 36, "z" is 35.
    const Case parseInt[] = {
        {{Str("0x1f")}, 31},       {{Str("0x1f"), SValue::Real(8)}, 0}, {{Str("4294967296")}, 0},
        {{Str("  -12abc")}, -12},  {{Str("12"), SValue::Real(37)}, NAN}, {{}, NAN},
        {{Str("z"), SValue::Real(36)}, 35}, {{Str("abc")}, NAN},         {{Str("+7")}, 7},
        {{Str("0x10"), SValue::Real(16)}, 16},
    };
    for (const Case& c : parseInt) {
        const double d = Call(JS_Global_parseInt, c.args);
        // NaN never equals itself, so those cases are checked with isnan.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(d)) << (c.args.empty() ? "" : Text(c.args[0]));
        else
            EXPECT_EQ(d, c.value) << Text(c.args[0]);
    }
    EXPECT_TRUE(std::isnan(Call(JS_Global_parseFloat, {Str("1e999")})));
    EXPECT_EQ(Call(JS_Global_parseFloat, {Str("Infinity")}), INFINITY);
    // Leading blanks are skipped, and parsing stops at the first character that cannot continue a
    // number.
    EXPECT_EQ(Call(JS_Global_parseFloat, {Str(" \t3.5x")}), 3.5);
    EXPECT_TRUE(std::isnan(Call(JS_Global_parseFloat, {Str("x")})));
    // isNaN converts its argument first, so "12" counts as a number.
    EXPECT_EQ(Call(JS_Global_isNaN, {Str("abc")}), 1.0);
    EXPECT_EQ(Call(JS_Global_isNaN, {Str("12")}), 0.0);
    EXPECT_EQ(Call(JS_Global_isFinite, {SValue::Real(INFINITY)}), 0.0);
    EXPECT_EQ(Call(JS_Global_isFinite, {Str("1")}), 1.0);
    EXPECT_TRUE(JS_IsGlobalBuiltinVariable("room_speed"));
    EXPECT_TRUE(JS_IsGlobalBuiltinVariable("view_yview"));
    EXPECT_FALSE(JS_IsGlobalBuiltinVariable("x"));
    EXPECT_FALSE(JS_IsGlobalBuiltinVariable("image_index"));
}

TEST(JSEnvironmentSwitch, TheArchiveHeaderBuildsTheEnvironmentOnlyWithTheSwitchOn) {
    // Runs once with the object-model switch off and once with it on, tearing everything down at
    // the end of each pass so the second starts fresh.
    for (bool on : {false, true}) {
        Code_Variable_Init(4, 4);
        vntools::ArchiveWriter w;
        vntools::HeaderDef h;
        h.infoFlags = on ? HEADER_INFO_OBJECTMODEL : 0;
        w.AddHeader(h);
        FixtureArchive a(w);
        g_ObjectModel = on;
        // The global instance must exist before the header is read, since the environment is built
        // on it.
        Variable_CreateGlobalInstance(4, 4);
        // Installs the environment initialiser so the chunk pass can call it; it is cleared again
        // before teardown.
        g_ArchiveServices.JS_InitEnvironment = JS_InitEnvironment;
        // Loading the header sets g_ObjectModel from the header's flags, so the check below tests
        // the header and not the assignment above.
        ASSERT_TRUE(Archive_LoadHeader(a.Chunk("GEN8")));  // start-up: the switches
        EXPECT_EQ(g_ObjectModel, on);
        ASSERT_TRUE(Archive_ReadHeader(a.Chunk("GEN8")));  // the chunk pass
        SValue math = SValue::Unset();
        JS_GetProperty(reinterpret_cast<CScriptObject*>(g_pGlobal), &math, "Math");
        EXPECT_EQ(math.Kind() == VALUE_OBJECT, on);
        EXPECT_EQ(g_JSObjectPrototype != nullptr, on);
        g_ArchiveServices.JS_InitEnvironment = nullptr;
        JS_FreeEnvironment();
        Variable_FreeGlobalInstance();
        // Live objects are collected first and deleted afterwards, so the deletes do not run while
        // the table is being walked.
        std::vector<CScriptObject*> live;
        for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i)
            if (CScriptObject* o = GC_ObjectTableEntry(i)) live.push_back(o);
        for (CScriptObject* o : live) delete o;
        GC_Reset();
        // Resets the header switches so the next pass reads them again.
        Archive_ResetHeaderSwitches();
        Code_Variable_Free();
    }
}
