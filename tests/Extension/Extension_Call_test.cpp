// Calling extension functions: the platform road through the native class
// bridge, the native road of the external function table, the call entry of
// compiled code, and the analytics extension.
#include <cstring>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_External.h"
#include "ExtensionTestSupport.h"

using namespace vntools;

namespace {

std::string g_seen;  // what the last method received

void Describe(const char* type, const UNativeValue& v) {
    char text[128];
    if (!strcmp(type, "d")) snprintf(text, sizeof text, "%g", v.d);
    else if (!strcmp(type, "*") || !strcmp(type, "@")) snprintf(text, sizeof text, "'%s'", v.text ? v.text : "<null>");
    else if (!strcmp(type, "i")) snprintf(text, sizeof text, "%d", v.i);
    else if (!strcmp(type, "I")) snprintf(text, sizeof text, "%u", v.u);
    else if (!strcmp(type, "s")) snprintf(text, sizeof text, "%d", v.s);
    else if (!strcmp(type, "C")) snprintf(text, sizeof text, "%u", v.uc);
    else snprintf(text, sizeof text, "?");
    if (!g_seen.empty()) g_seen += " ";
    g_seen += text;
}

// Methods of the test class. Each records its arguments by its own encodings.
template <int N>
void Record(const char* const (&types)[N], const UNativeValue* args) {
    g_seen.clear();
    for (int i = 0; i < N; ++i) Describe(types[i], args[i]);
}
const char* const kRealsTypes[] = {"d", "d", "d"};
const char* const kMixedTypes[] = {"*", "d", "@", "i", "I", "s", "C"};
const char* const kTextTypes[] = {"*", "*"};

void Reals(void*, const UNativeValue* args, UNativeValue& result) {
    Record(kRealsTypes, args);
    result.d = args[0].d + args[1].d + args[2].d;
}
void Mixed(void*, const UNativeValue* args, UNativeValue& result) {
    Record(kMixedTypes, args);
    result.text = "mixed answer";
}
void Texts(void*, const UNativeValue* args, UNativeValue& result) {
    Record(kTextTypes, args);
    result.uc = 200;
}
void Silent(void*, const UNativeValue*, UNativeValue& result) {
    g_seen = "silent";
    result.d = 99;  // a "v" method's value is not read
}
void Odd(void*, const UNativeValue*, UNativeValue&) { g_seen = "odd"; }

// Package "Tester" of class "TestExt"; function ids:
// 1 sum3(real x3) -> Sum, 2 mixed(7) -> Mix, 3 pair(string, string) -> Pair,
// 4 pair_reals(real, real) -> Pair (no method fits), 5 quiet() -> Quiet,
// 6 odd_result() -> Odd, 7 odd_argument(real) -> OddArg, 8 lost() -> NoSuch,
// 9 seventeen(17 reals) -> Long
void RegisterTestClass() {
    SNativeClass c;
    c.name = "TestExt";
    c.methods = {
        {"Sum:Arg2:Arg3:", "d", {"d", "d", "d"}, &Reals},
        {"MixAll:Arg2:Arg3:Arg4:Arg5:Arg6:Arg7:", "*", {"*", "d", "@", "i", "I", "s", "C"}, &Mixed},
        {"PairOfObjects:Arg2:", "C", {"@", "d"}, &Texts},  // does not fit two strings
        {"PairLonger:Arg2:", "C", {"*", "*"}, &Texts},     // a longer selector with the prefix fits
        {"Quiet", "v", {}, &Silent},
        {"Odd", "{CGPoint=dd}", {}, &Odd},
        {"OddArg:", "v", {"^v"}, &Odd},
    };
    NativeClass_Register(c);
    SNativeClass sub;
    sub.name = "SubTestExt";
    sub.superclass = "TestExt";
    NativeClass_Register(sub);
}

ExtensionDef TestPackage() {
    ExtensionFileDef file{"test.ext", std::string(), std::string(), 4, {}};
    auto f = [](const char* name, int32_t id, const char* external, std::vector<int32_t> types, int32_t result = 2) {
        return ExtensionFunctionDef{name, id, 11, result, external, std::move(types)};
    };
    file.functions = {
        f("sum3", 1, "Sum", {2, 2, 2}),
        f("mixed", 2, "Mix", {1, 2, 1, 2, 2, 2, 2}, 1),
        f("pair", 3, "Pair", {1, 1}),
        f("pair_reals", 4, "Pair", {2, 2}),
        f("quiet", 5, "Quiet", {}, 1),
        f("odd_result", 6, "Odd", {}),
        f("odd_argument", 7, "OddArg", {2}),
        f("lost", 8, "NoSuch", {}),
        f("seventeen", 9, "Long", std::vector<int32_t>(17, 2)),
    };
    return ExtensionDef{"", "Tester", "TestExt", {file}};
}

class ExtensionCalls : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        g_seen.clear();
        RegisterTestClass();
        ArchiveWriter w;
        w.AddExtension(TestPackage());
        FixtureArchive a(w);
        LoadAndPrepare(a);
    }
    void TearDown() override {
        ExtensionTest::TearDown();
        TempString_Reset();
    }
    static void SetUpObjects(const char* className) {
        const char* names[] = {className};
        NativeExtension_SetUp(names, 1);
    }
    // Calls the function of that name through the call entry of compiled code.
    static SValue Call(const char* name, std::vector<SValue> args) {
        SValue result = SValue::String("stale");
        CallBuiltinInto(result, name, args);
        return result;
    }
    static std::string Text(const SValue& v) {
        return v.Kind() == VALUE_STRING && v.pString && v.pString->text ? v.pString->text : "<not a string>";
    }
};

TEST_F(ExtensionCalls, ArgumentsReachTheMethodByTheirKindsAndTheMethodsEncodings) {
    SetUpObjects("TestExt");
    int64_t big = int64_t(1) << 40;
    SValue r = Call("sum3", {SValue::Real(1.5), SValue::Int32(2), SValue::Int64(big)});
    EXPECT_EQ(g_seen, "1.5 2 1.09951e+12");
    ASSERT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_DOUBLE_EQ(r.real, 3.5 + double(big));

    // Bools, undefined and arrays reach the platform as neither real nor text.
    r = Call("sum3", {SValue::Bool(true), SValue(), SValue::String("7")});
    EXPECT_EQ(g_seen, "0 0 0");

    r = Call("mixed", {SValue::String("abc"), SValue::Real(-1.9), SValue::Real(5), SValue::Real(-3.7),
                       SValue::Real(-1), SValue::Real(70000), SValue::Real(300)});
    // A real where a text is declared arrives as an empty text; numbers are
    // truncated to the parameter's width.
    EXPECT_EQ(g_seen, "'abc' -1.9 '' -3 4294967295 4464 44");
    EXPECT_EQ(Text(r), "mixed answer");
}

TEST_F(ExtensionCalls, MethodsAreMatchedByArityPrefixAndFit) {
    SetUpObjects("TestExt");
    SValue r = Call("pair", {SValue::String("a"), SValue::String("b")});
    EXPECT_EQ(g_seen, "'a' 'b'");  // PairLonger: the earlier PairOfObjects takes no real
    ASSERT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.real, 200);  // an unsigned char answer

    LogCapture log;
    g_seen.clear();
    r = Call("pair_reals", {SValue::Real(1), SValue::Real(2)});
    EXPECT_TRUE(log.Contains("Unable to find extension method Pair on class TestExt")) << log.text;
    EXPECT_EQ(g_seen, "");
    ASSERT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.real, 0);

    // Fewer or more arguments than the method takes: no method fits.
    r = Call("sum3", {SValue::Real(1), SValue::Real(2)});
    EXPECT_EQ(g_seen, "");
    EXPECT_TRUE(log.Contains("Unable to find extension method Sum on class TestExt"));
}

TEST_F(ExtensionCalls, ResultsByTheMethodsResultType) {
    SetUpObjects("TestExt");
    LogCapture log;
    // "v": nothing is written, so a function declared to answer a string gives real 0.
    SValue r = Call("quiet", {});
    EXPECT_EQ(g_seen, "silent");
    ASSERT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.real, 0);

    r = Call("odd_result", {});
    EXPECT_EQ(g_seen, "odd");
    EXPECT_TRUE(log.Contains("Extension function returning unknown type {CGPoint=dd}"));
    EXPECT_EQ(r.real, 0);

    r = Call("odd_argument", {SValue::Real(3)});
    EXPECT_TRUE(log.Contains("Unknown argument type ^v"));
}

TEST_F(ExtensionCalls, FailuresOfTheBridgeAreLoggedAndAnswerRealZero) {
    LogCapture log;
    SValue r = Call("sum3", {SValue::Real(1), SValue::Real(2), SValue::Real(3)});
    EXPECT_TRUE(log.Contains("Attempting to call extension function without any extensions"));
    ASSERT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.real, 0);

    SetUpObjects("NoSuchClass");
    EXPECT_TRUE(log.Contains("Unable to create extension class NoSuchClass"));
    r = Call("sum3", {SValue::Real(1), SValue::Real(2), SValue::Real(3)});
    EXPECT_TRUE(log.Contains("Unable to find extension class for TestExt"));

    // A call of more arguments than the bridge carries finds no method and
    // reads nothing past its arrays.
    SetUpObjects("TestExt");
    std::vector<SValue> many(17, SValue::Real(1));
    r = Call("seventeen", many);
    EXPECT_TRUE(log.Contains("Unable to find extension method Long on class TestExt"));
    r = Call("lost", {});
    EXPECT_TRUE(log.Contains("Unable to find extension method NoSuch on class TestExt"));
    EXPECT_EQ(r.real, 0);
}

TEST_F(ExtensionCalls, AnObjectOfASubclassServesTheClass) {
    SetUpObjects("SubTestExt");
    SValue r = Call("sum3", {SValue::Real(1), SValue::Real(2), SValue::Real(3)});
    EXPECT_EQ(r.real, 6);
}

TEST_F(ExtensionCalls, TheCallEntryLeavesTheArgumentsTheCallersAndMayReplaceOne) {
    SetUpObjects("TestExt");
    int index = -1;
    ASSERT_TRUE(Function_Find("pair", &index));
    SValue s = SValue::String("left");
    SValue keeper = s;
    SValue* args[2] = {&s, &s};
    // s = pair(s, s): the method sees the old text; the result replaces it.
    VM_CallBuiltin(nullptr, nullptr, s, 2, index, args);
    EXPECT_EQ(g_seen, "'left' 'left'");
    ASSERT_EQ(s.Kind(), VALUE_REAL);
    EXPECT_EQ(s.real, 200);
    EXPECT_EQ(keeper.pString->refCount, 1);
    EXPECT_EQ(Text(keeper), "left");
    EXPECT_FALSE(g_VMErrorRaised);

    // An extension index no function has is an error like any unknown index.
    SValue result = SValue::Real(5);
    VM_CallBuiltin(nullptr, nullptr, result, 0, FUNCTION_EXTENSION_BASE + 77, nullptr);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    EXPECT_STREQ(Code_Error_LastText(), "call to non-existent function index 500077");
}

TEST_F(ExtensionCalls, DirectCallsByIdAndInvalidIds) {
    SetUpObjects("TestExt");
    SValue args[3] = {SValue::Real(1), SValue::Real(2), SValue::Real(4)};
    SValue result = SValue::String("untouched");
    for (int32_t id : {-1, 0, 10, 1 << 30}) {
        EXPECT_FALSE(Extension_Call(id, 3, args, result)) << id;
        EXPECT_EQ(Text(result), "untouched") << id;
    }
    EXPECT_TRUE(Extension_Call(1, 3, args, result));
    EXPECT_EQ(result.real, 7);

    LogCapture log;
    result.SetString("untouched");
    Extension_CallPlatform(12, 0, nullptr, result);
    EXPECT_TRUE(log.Contains("Attempting to call extension function with invalid index 12 with max 9"));
    EXPECT_EQ(Text(result), "untouched");
}

// ---- the native road ----------------------------------------------------------

int g_nativeCalls = 0;
std::string g_nativeSeen;
double NativeNone() {
    ++g_nativeCalls;
    return 42;
}
const char* NativeJoin(double a, const char* b) {
    ++g_nativeCalls;
    static std::string text;
    char number[64];
    snprintf(number, sizeof number, "%.0f", a);
    text = std::string(number) + "/" + (b ? b : "<null>");
    return text.c_str();
}
const char* NativeNull(const char*) {
    ++g_nativeCalls;
    return nullptr;
}
double NativeSix(double a, double b, double c, double d, double e, double f) {
    ++g_nativeCalls;
    return a + b + c + d + e + f;
}

TEST_F(ExtensionCalls, NativeRoutinesAreCalledWithTheirOwnSignature) {
    const int32_t realString[] = {EXTERNAL_KIND_REAL, EXTERNAL_KIND_STRING};
    const int32_t oneString[] = {EXTERNAL_KIND_STRING};
    const int32_t sixReals[6] = {};
    EXPECT_EQ(Extension_CallStub("lib.so", "anything", 1, 0, nullptr, 0), -1);
    const int none = Extension_DefineNative("", "none", reinterpret_cast<ExternalRoutine>(&NativeNone), 1, 0, nullptr,
                                            EXTERNAL_KIND_REAL);
    const int join = Extension_DefineNative("", "join", reinterpret_cast<ExternalRoutine>(&NativeJoin), 1, 2,
                                            realString, EXTERNAL_KIND_STRING);
    const int null = Extension_DefineNative("", "null", reinterpret_cast<ExternalRoutine>(&NativeNull), 2, 1,
                                            oneString, EXTERNAL_KIND_STRING);
    const int six = Extension_DefineNative("", "six", reinterpret_cast<ExternalRoutine>(&NativeSix), 1, 6, sixReals,
                                           EXTERNAL_KIND_REAL);
    ASSERT_EQ(Extension_NativeCount(), 4);
    EXPECT_EQ(Extension_DefineNative("", "bad", reinterpret_cast<ExternalRoutine>(&NativeNone), 1, 17, sixReals, 0), -1);

    SValue result;
    Extension_CallFunction(none, 0, nullptr, result);
    EXPECT_EQ(result.real, 42);

    // A bool reaches the native road as 1 (unlike the platform road), an int64 as a double.
    SValue args[2] = {SValue::Bool(true), SValue::String("txt")};
    Extension_CallFunction(join, 2, args, result);
    EXPECT_EQ(Text(result), "1/txt");
    args[0] = SValue::Int64(int64_t(1) << 33);
    args[1] = SValue::Real(3);  // not a text: null
    Extension_CallFunction(join, 2, args, result);
    EXPECT_EQ(Text(result), "8589934592/<null>");

    Extension_CallFunction(null, 1, args, result);  // a null text answer is an empty string
    EXPECT_EQ(Text(result), "");

    SValue reals[6] = {SValue::Real(1), SValue::Real(2), SValue::Real(3),
                       SValue::Real(4), SValue::Real(5), SValue::String("6")};
    Extension_CallFunction(six, 6, reals, result);
    EXPECT_EQ(result.real, 15);  // the string argument is 0 on the all-real road

    const int before = g_nativeCalls;
    for (int index : {-1, 4, 1000}) {
        result.SetString("x");
        Extension_CallFunction(index, 0, nullptr, result);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.real, 0);
    }
    Extension_CallFunction(join, 1, args, result);  // wrong argument count
    EXPECT_EQ(result.real, 0);
    Extension_SetSkipNativeCalls(true);
    Extension_CallFunction(none, 0, nullptr, result);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, 0);
    Extension_SetSkipNativeCalls(false);
    EXPECT_EQ(g_nativeCalls, before);
    Extension_FreeNatives();
    EXPECT_EQ(Extension_NativeCount(), 0);
}

// ---- the analytics extension ----------------------------------------------------

TEST_F(ExtensionCalls, TheAnalyticsFunctionsLogWhatTheyWouldSend) {
    Extension_FreeAll();
    ArchiveWriter w;
    w.AddExtension(AnalyticsPackage());
    FixtureArchive a(w);
    LoadAndPrepare(a);
    LogCapture log;
    SetUpObjects("GoogleAnalyticsExt");
    EXPECT_TRUE(log.Contains("Attempting to create extension class GoogleAnalyticsExt"));

    // No tracker before the initialisation: nothing is sent.
    SValue r = Call("GoogleAnalytics_SendScreenView", {SValue::String("menu")});
    EXPECT_FALSE(log.Contains("screenName"));
    ASSERT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.real, 0);

    r = Call("GoogleAnalytics_Init", {SValue::String("UA-1"), SValue::Real(1)});
    EXPECT_TRUE(log.Contains("GoogleAnalytics_Init trackingId:UA-1 DryRun:1")) << log.text;
    EXPECT_EQ(r.real, 0);
    Call("GoogleAnalytics_SendScreenView", {SValue::String("menu")});
    EXPECT_TRUE(log.Contains("GoogleAnalytics_SendScreenView: screenName:menu"));
    Call("GoogleAnalytics_SendEvent", {SValue::String("play"), SValue::String("start")});
    EXPECT_TRUE(log.Contains("GoogleAnalytics SendEvent: category:play action:start label:(null) value:(null)"))
        << log.text;
    r = Call("GoogleAnalytics_SendEventExt",
             {SValue::String("play"), SValue::String("end"), SValue::String("depth"), SValue::Real(12.5)});
    EXPECT_TRUE(log.Contains("GoogleAnalytics SendEvent: category:play action:end label:depth value:12.5"));
    ASSERT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.real, 0);
}

}  // namespace
