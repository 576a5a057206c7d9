// The constant table: the built-in list and its marks, lookups, option constants.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Option/Option_Main.h"
#include "Platform/Platform_Message.h"
#include "Sprite/Sprite_Main.h"

using namespace vntools;

namespace {
// Each test starts from an empty table with both header flags off. TearDown also clears the
// platform hook, so a constant that one test registers through it does not turn up in the next.
class Constants : public ::testing::Test {
protected:
    void SetUp() override {
        g_ArchiveGeneration2 = false;
        g_ExternalCallsOff = false;
        Code_Constant_Free();
    }
    void TearDown() override {
        Code_Constant_Free();
        g_pPlatformRegisterConstants = nullptr;
    }
    // Reads a constant's real payload, or -12345 when the name is absent, so a missing constant
    // cannot pass for 0.
    static double Real(const char* name) {
        const SValue* v = Code_Constant_Find(name);
        return v ? v->real : -12345.0;
    }
};
}  // namespace

TEST_F(Constants, TheBuiltInListHasItsValues) {
    // 502 is the list's length before registration. The count after registering can be lower,
    // because marked entries are left out.
    EXPECT_EQ(Code_Constant_BuiltinListSize(), 502);
    Code_Constant_RegisterBuiltins();
    const struct {
        const char* name;
        double value;
    } cases[] = {
        {"pi", 3.1415927410125732}, {"vk_f10", 121}, {"vk_f11", 128}, {"vk_f12", 129}, {"c_orange", 4235519},
        {"bm_inv_dest_colour", 10}, {"os_win32", 0}, {"os_windows", 0}, {"noone", -4}, {"cr_size_all", -22},
        {"gp_axisrv", 32788}, {"ev_system_event", 75}, {"buffer_text", 13}, {"phy_joint_motor_speed", 7},
    };
    // pi holds the single-precision rounding of pi, not the double. bm_inv_dest_colour is
    // registered but bm_inv_dest_color is not.
    for (const auto& c : cases) EXPECT_EQ(Real(c.name), c.value) << c.name;
    EXPECT_EQ(Code_Constant_Find("bm_inv_dest_color"), nullptr);
    EXPECT_EQ(Code_Constant_Find("pi")->Kind(), VALUE_REAL);
}

// The marked constants follow the flags as they stand at registration: at the
// first start no header has been read, later ones see the previous load's.
TEST_F(Constants, MarkedConstantsFollowTheFlagsOfThePreviousLoad) {
    // Each row sets the flags, then checks four marked names and the total. From 502: with both
    // flags off 35 are left out, giving 467. With the generation flag on only 1 is left out,
    // giving 501; tf_point and ev_gesture_tap appear and os_psp goes. With external calls off 2
    // more go, dll_stdcall among them, giving 465.
    const struct {
        bool generation2, externalCallsOff;
        bool tf, psp, dll;
        int count;
    } cases[] = {
        {false, false, false, true, true, 502 - 35},
        {true, false, true, false, true, 502 - 1},
        {false, true, false, true, false, 502 - 35 - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Code_Constant_Free();
        g_ArchiveGeneration2 = c.generation2;
        g_ExternalCallsOff = c.externalCallsOff;
        Code_Constant_RegisterBuiltins();
        EXPECT_EQ(Code_Constant_Find("tf_point") != nullptr, c.tf);
        EXPECT_EQ(Code_Constant_Find("ev_gesture_tap") != nullptr, c.tf);
        EXPECT_EQ(Code_Constant_Find("os_psp") != nullptr, c.psp);
        EXPECT_EQ(Code_Constant_Find("dll_stdcall") != nullptr, c.dll);
        EXPECT_EQ(Code_Constant_Count(), c.count);
    }

    // The header of this start sets the flag only for the next registration.
    Code_Constant_Free();
    // The header is loaded after registration, so mip_on stays absent until the table is freed and
    // registered again, and then it reads 1.
    g_ArchiveGeneration2 = false;
    Code_Constant_RegisterBuiltins();
    ArchiveWriter w;
    w.AddHeader(HeaderDef{});
    FixtureArchive a(w);
    ASSERT_TRUE(Archive_LoadHeader(a.Chunk("GEN8")));
    EXPECT_EQ(Code_Constant_Find("mip_on"), nullptr);
    Code_Constant_Free();
    Code_Constant_RegisterBuiltins();
    EXPECT_EQ(Real("mip_on"), 1);
}

TEST_F(Constants, PlatformConstantsComeLastAndShadowTheList) {
    // The hook runs after the built-ins, so its os_ios of 99 is what both Find and Resolve return.
    g_pPlatformRegisterConstants = [] { Code_Constant_AddReal("os_ios", 99); };
    Code_Constant_RegisterBuiltins();
    EXPECT_EQ(Real("os_ios"), 99);
    SValue v;
    EXPECT_TRUE(Code_Constant_Resolve("os_ios", &v));
    EXPECT_EQ(v.real, 99);
}

// Find matches any case and Resolve only the exact name. A failed Resolve still writes -1 into the
// value, and Find of null returns null.
TEST_F(Constants, FindIgnoresCaseAndResolveDoesNot) {
    Code_Constant_RegisterBuiltins();
    EXPECT_EQ(Real("C_RED"), 255);
    EXPECT_EQ(Real("Vk_Space"), 32);
    SValue v;
    EXPECT_FALSE(Code_Constant_Resolve("C_RED", &v));
    EXPECT_EQ(v.real, -1);
    EXPECT_TRUE(Code_Constant_Resolve("c_red", &v));
    EXPECT_EQ(v.real, 255);
    EXPECT_EQ(Code_Constant_Find("no_such_constant"), nullptr);
    EXPECT_EQ(Code_Constant_Find(nullptr), nullptr);
}

TEST_F(Constants, LaterConstantsShadowEarlierOnes) {
    Code_Constant_RegisterBuiltins();
    // C_Red is the newest entry, so Find, which matches any case, returns 7. Resolve keeps the
    // exact-named built-in 255 until an entry named exactly c_red, here a string, is added after
    // it.
    Code_Constant_AddReal("C_Red", 7);
    EXPECT_EQ(Real("c_red"), 7);  // newest of any case
    SValue v;
    ASSERT_TRUE(Code_Constant_Resolve("c_red", &v));
    EXPECT_EQ(v.real, 255);  // exact name: the built-in
    SValue text;
    text.SetString("hello");
    Code_Constant_Add("c_red", text);
    ASSERT_TRUE(Code_Constant_Resolve("c_red", &v));
    EXPECT_EQ(v.Kind(), VALUE_STRING);
}

TEST_F(Constants, ResolvePrefersAnAssetOfThatName) {
    // Two sprites, sprA at index 0 and c_red at index 1. Resolve returns the sprite index 1 for
    // c_red instead of the constant 255.
    ArchiveWriter w;
    SpriteDef s;
    s.name = "sprA";
    w.AddSprite(s);
    s.name = "c_red";
    w.AddSprite(s);
    FixtureArchive a(w);
    Sprite_Init();
    ASSERT_TRUE(Sprite_Load(a.Chunk("SPRT")));
    Code_Constant_RegisterBuiltins();
    SValue v;
    ASSERT_TRUE(Code_Constant_Resolve("c_red", &v));
    EXPECT_EQ(v.real, 1);
    // A store registered later is asked in its place in the order.
    Code_Constant_SetFinder(ASSET_SOUND, [](const char* name) { return strcmp(name, "sprA") == 0 ? 40 : -1; });
    // sprA is found in two stores: as sprite 0 and by the sound finder as 40.
    ASSERT_TRUE(Code_Constant_Resolve("sprA", &v));
    EXPECT_EQ(v.real, 0);  // sprites come first
    // Clearing the finder keeps it from answering in later tests.
    Code_Constant_SetFinder(ASSET_SOUND, nullptr);
    Sprite_Free();
}

TEST_F(Constants, ParseTrimsAndChecksTheName) {
    // By these cases, Parse trims blanks and tabs, then accepts a letter or underscore followed by
    // letters, digits or underscores. An accepted name is defined as 0 and adds one entry; a
    // rejected one adds nothing.
    const struct {
        const char* text;
        const char* defined;  // null: rejected
    } cases[] = {
        {"  kSpeed\t", "kSpeed"}, {"_hidden9", "_hidden9"}, {"9lives", nullptr}, {"has space", nullptr},
        {"   ", nullptr},         {"", nullptr},            {"a-b", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = Code_Constant_Count();
        EXPECT_EQ(Code_Constant_Parse(c.text), c.defined != nullptr);
        if (c.defined) {
            EXPECT_EQ(Real(c.defined), 0);
            EXPECT_EQ(Code_Constant_Count(), before + 1);
        } else {
            EXPECT_EQ(Code_Constant_Count(), before);
        }
    }
    // The message is checked word for word, including the spacing around the name.
    Code_Constant_Parse(" 9lives ");
    EXPECT_STREQ(Platform_LastMessage(), "Constant name 9lives  is not valid.");
}

// Prepare defines each option constant as 0, whatever its text. The @@ entry is not defined, so 2
// of the 3 are. Prepare fails at a bad name without going on to the entries after it, so kAfter
// stays absent.
TEST_F(Constants, PrepareDefinesTheOptionConstantsWithValueZero) {
    ArchiveWriter w;
    OptionsDef o;
    o.constants = {{"kLevels", "12"}, {"@@SleepMargin", "2"}, {"kName", "\"text\""}};
    w.AddOptions(o);
    FixtureArchive a(w);
    ASSERT_TRUE(Option_Load(a.Chunk("OPTN")));
    ASSERT_TRUE(Code_Constant_Prepare());
    EXPECT_EQ(Code_Constant_Count(), 2);
    EXPECT_EQ(Real("kLevels"), 0);
    EXPECT_EQ(Real("kName"), 0);
    EXPECT_EQ(Code_Constant_Find("@@SleepMargin"), nullptr);

    g_Options.constants.push_back(SOptionConstant{"bad name", "1"});
    g_Options.constants.push_back(SOptionConstant{"kAfter", "1"});
    EXPECT_FALSE(Code_Constant_Prepare());
    EXPECT_EQ(Code_Constant_Find("kAfter"), nullptr);
}
