// Variables by name, alarms, the game speed, extension options and the
// miscellaneous group's registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Base/IniFile.h"
#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "Devize/Devize_Header.h"
#include "ErrorCapture.h"
#include "Function/Function_Misc.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"
#include "Variable/Variable_Names.h"

namespace {

// Fixture for the miscellaneous built-in group: each test starts with the group freshly
// registered, the error state cleared and the game speed at its default value. TearDown fails the
// test if an error is still recorded.
class MiscBuiltins : public testing::Test {
protected:
    // The game speed is reset before registration, so every case that reads it starts from the
    // same default rather than from a previous test's rate.
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        Run_GameSpeed = SRunGameSpeed{};
        InitMiscFunctions();
    }
    // Any error a test provokes on purpose must already have been taken with TakeShownError;
    // otherwise g_ErrorOccurred is still set here and the test fails. Function_Free undoes the
    // registration done in SetUp.
    void TearDown() override {
        EXPECT_FALSE(g_ErrorOccurred) << "unexpected runtime error: " << LastErrorText();
        Function_Free();
        Run_GameSpeed = SRunGameSpeed{};
        ResetErrorRoad();
    }
    // Reads the recorded error text, then clears the error state so the TearDown check ignores an
    // error the test expected. Dialogs are switched off again after the reset.
    static std::string TakeShownError() {
        std::string text = LastErrorText();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        return text;
    }
    // R and S build the real and string arguments passed to CallBuiltinNamed.
    static SValue R(double d) { return SValue::Real(d); }
    static SValue S(const char* t) { return SValue::String(t); }
    // IsTrue and IsFalse also require the bool kind, so a plain real 1 or 0 does not pass.
    static bool IsTrue(const SValue& v) { return v.Kind() == VALUE_BOOL && v.real == 1.0; }
    static bool IsFalse(const SValue& v) { return v.Kind() == VALUE_BOOL && v.real == 0.0; }

    // Holds the objects and instances each test creates.
    CInstanceWorld world;
};

// ---- variables ----------------------------------------------------------------------------

TEST_F(MiscBuiltins, GlobalVariablesByNameAndTheBuiltinRanges) {
    // An instance built-in exists on the global instance but is neither read nor written.
    EXPECT_TRUE(IsTrue(CallBuiltinNamed("variable_global_exists", {S("x")})));
    // x is an instance built-in, so the global getter yields undefined for it, and the setter
    // below must leave g_pGlobal->x unchanged.
    EXPECT_EQ(CallBuiltinNamed("variable_global_get", {S("x")}).Kind(), VALUE_UNDEFINED);
    // The value is saved before the write so the comparison after it shows the write had no
    // effect.
    const float x = g_pGlobal->x;
    CallBuiltinNamed("variable_global_set", {S("x"), R(5)});
    EXPECT_EQ(g_pGlobal->x, x);

    // A global built-in reads and writes through its routines.
    Run_Score = 42;
    // Run_Score backs the score global: a direct write to it shows through the getter, and the
    // setter writes back into it.
    EXPECT_EQ(CallBuiltinNamed("variable_global_get", {S("score")}).real, 42.0);
    CallBuiltinNamed("variable_global_set", {S("score"), R(10)});
    EXPECT_EQ(Run_Score, 10);

    // A name never used reads undefined and is not added by the reads.
    EXPECT_EQ(CallBuiltinNamed("variable_global_get", {S("fresh")}).Kind(), VALUE_UNDEFINED);
    // Checked after the failed read above, which proves that reading did not create the variable;
    // a slot of -1 means no slot exists.
    EXPECT_TRUE(IsFalse(CallBuiltinNamed("variable_global_exists", {S("fresh")})));
    EXPECT_EQ(Code_Variable_SlotOf(g_pGlobal, "fresh"), -1);

    // The set form creates it.
    CallBuiltinNamed("variable_global_set", {S("fresh"), S("made")});
    // Any non-negative slot passes; the exact index is not part of the rule.
    EXPECT_GE(Code_Variable_SlotOf(g_pGlobal, "fresh"), 0);
    EXPECT_TRUE(IsTrue(CallBuiltinNamed("variable_global_exists", {S("fresh")})));
    // The stored value keeps its string kind and text.
    EXPECT_EQ(TextOf(CallBuiltinNamed("variable_global_get", {S("fresh")})), "made");

    // Empty names name nothing, and are never added.
    CallBuiltinNamed("variable_global_set", {S(""), R(1)});
    // Checked after an attempted set, so the empty name was refused, not merely never written.
    EXPECT_TRUE(IsFalse(CallBuiltinNamed("variable_global_exists", {S("")})));
    EXPECT_EQ(Code_Variable_SlotOf(g_pGlobal, ""), -1);
}

// Name-based instance access accepts only the id of a live instance, never the special negative
// ids or an object index.
TEST_F(MiscBuiltins, InstanceVariablesByNameAcceptOnlyLiveInstanceIds) {
    const int32_t object = world.AddObject("o");
    CInstance* a = world.Create(object);
    CInstance* b = world.Create(object);
    // The ids are copied before a is destroyed, so the stale id can still be passed at the end.
    const double idA = a->id, idB = b->id;

    // Variables are per instance: hp written on a reads undefined on b.
    CallBuiltinNamed("variable_instance_set", {R(idA), S("hp"), R(3)});
    EXPECT_EQ(CallBuiltinNamed("variable_instance_get", {R(idA), S("hp")}).real, 3.0);
    EXPECT_EQ(CallBuiltinNamed("variable_instance_get", {R(idB), S("hp")}).Kind(), VALUE_UNDEFINED) << "never written on b";
    CallBuiltinNamed("variable_instance_set", {R(idA), S("x"), R(12)});
    // Because x is a built-in, the name-based setter changes the float field a->x directly, and
    // the getter reads it back as 12.
    EXPECT_EQ(a->x, 12.0f) << "built-in names write through their setter";
    EXPECT_EQ(CallBuiltinNamed("variable_instance_get", {R(idA), S("x")}).real, 12.0);

    // Self, other, unknown ids, dead instances and unknown names: undefined, nothing added.
    for (double id : {-1.0, -2.0, -3.0, 0.0, 99.0, 123456.0}) {
        // a is passed as both instances of the call, so -1 and -2 would reach a if they were
        // accepted. Undefined for them, for -3, for 0 and for ids with no instance shows each is
        // refused.
        EXPECT_EQ(CallBuiltinNamed("variable_instance_get", {R(id), S("hp")}, a, a).Kind(), VALUE_UNDEFINED) << id;
        // Every id in the list is refused, so none of these sets may create ghost on a, as checked
        // below.
        CallBuiltinNamed("variable_instance_set", {R(id), S("ghost"), R(1)}, a, a);
    }
    EXPECT_EQ(Code_Variable_SlotOf(a, "ghost"), -1);
    // An unknown name on a live instance reads undefined and gains no slot.
    EXPECT_EQ(CallBuiltinNamed("variable_instance_get", {R(idA), S("nothing")}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Code_Variable_SlotOf(a, "nothing"), -1);
    CInstanceWorld::Destroy(a);
    // After Destroy the same id reads undefined, although hp had been set on it.
    EXPECT_EQ(CallBuiltinNamed("variable_instance_get", {R(idA), S("hp")}).Kind(), VALUE_UNDEFINED);
}

// Unlike get and set, variable_instance_exists accepts targets that cover several instances, and
// only active instances count.
TEST_F(MiscBuiltins, InstanceExistsWalksTheTargetSkippingInactiveInstances) {
    const int32_t object = world.AddObject("o");
    const int32_t unrelated = world.AddObject("u");
    CInstance* written = world.Create(object);
    CInstance* plain = world.Create(object);
    world.Create(unrelated);
    // Only written gets flag; plain and the instance of the unrelated object have none.
    CallBuiltinNamed("variable_instance_set", {R(written->id), S("flag"), R(1)});

    // Pairs a target with the answer expected when plain is passed as both call instances.
    struct SCase {
        double target;
        bool expected;
    };
    // The targets -3 and object succeed because written is among the instances they cover, while
    // unrelated and plain's own id do not. written's id succeeds, -1 fails because it resolves to
    // plain here, and -4 fails.
    const SCase cases[] = {{-3, true}, {double(object), true}, {double(unrelated), false},
                           {double(plain->id), false}, {double(written->id), true}, {-1, false}, {-4, false}};
    // Compares the real field with 1 or 0 so that a failing case prints its target.
    for (const SCase& c : cases)
        EXPECT_TRUE(CallBuiltinNamed("variable_instance_exists", {R(c.target), S("flag")}, plain, plain).real ==
                    (c.expected ? 1.0 : 0.0))
            << c.target;
    // With written as the first instance argument, -1 now finds flag, unlike the table case where
    // plain was passed.
    EXPECT_TRUE(IsTrue(CallBuiltinNamed("variable_instance_exists", {R(-1), S("flag")}, written, plain)));

    // Once written is deactivated, the -3 walk skips it and no remaining instance has flag.
    CInstanceWorld::Deactivate(written);
    EXPECT_TRUE(IsFalse(CallBuiltinNamed("variable_instance_exists", {R(-3), S("flag")}, plain, plain)));
}

// Name lists cover only variables written by name, on an instance or on the global instance.
TEST_F(MiscBuiltins, NamesOfAnInstanceAndOfTheGlobalInstance) {
    const int32_t object = world.AddObject("o");
    CInstance* a = world.Create(object);
    CallBuiltinNamed("variable_instance_set", {R(a->id), S("alpha"), R(1)});
    CallBuiltinNamed("variable_instance_set", {R(a->id), S("beta"), R(2)});
    CallBuiltinNamed("variable_global_set", {S("gamma"), R(3)});

    // Only alpha and beta count; built-ins such as x are not included.
    EXPECT_EQ(CallBuiltinNamed("variable_instance_names_count", {R(a->id)}).real, 2.0);
    // The names come back as a one-row array in no fixed order, so they are sorted before
    // comparing.
    SValue names = CallBuiltinNamed("variable_instance_get_names", {R(a->id)});
    ASSERT_EQ(names.Kind(), VALUE_ARRAY);
    ASSERT_EQ(names.pArray->rowCount, 1);
    std::vector<std::string> found;
    // Reads row 0 up to its own length, not a fixed count.
    for (int32_t i = 0; i < names.pArray->rows[0].length; ++i) found.push_back(TextOf(names.pArray->rows[0].items[i]));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"alpha", "beta"}));

    // -5 addresses the global instance, where gamma is the only name this test adds, giving a
    // count of 1.
    EXPECT_EQ(CallBuiltinNamed("variable_instance_names_count", {R(-5)}).real, 1.0);
    SValue globals = CallBuiltinNamed("variable_instance_get_names", {R(-5)});
    ASSERT_EQ(globals.Kind(), VALUE_ARRAY);
    ASSERT_EQ(globals.pArray->rowCount, 1);
    // Index 0 is read because the count above is 1.
    EXPECT_EQ(TextOf(globals.pArray->rows[0].items[0]), "gamma");

    // For -1 and an id with no instance, the count is -1 and the names call still returns an
    // array, one with no rows.
    for (double id : {-1.0, 777777.0}) {
        EXPECT_EQ(CallBuiltinNamed("variable_instance_names_count", {R(id)}).real, -1.0) << id;
        SValue none = CallBuiltinNamed("variable_instance_get_names", {R(id)});
        ASSERT_EQ(none.Kind(), VALUE_ARRAY);
        EXPECT_EQ(none.pArray->rowCount, 0) << id;
    }
}

// ---- alarms, game speed, options ----------------------------------------------------------

TEST_F(MiscBuiltins, AlarmsOfTheCallingInstance) {
    // Alarms are read and written on the instance passed to the call.
    CInstance* self = world.Create(world.AddObject("o"));
    CallBuiltinNamed("alarm_set", {R(3), R(40)}, self, self);
    // 2.9 is stored truncated: alarm_get below answers 2.
    CallBuiltinNamed("alarm_set", {R(11), R(2.9)}, self, self);
    // Reads the field directly to show that alarm_set writes the instance's own alarm array.
    EXPECT_EQ(self->alarm[3], 40);
    EXPECT_EQ(CallBuiltinNamed("alarm_get", {R(3)}, self, self).real, 40.0);
    EXPECT_EQ(CallBuiltinNamed("alarm_get", {R(11)}, self, self).real, 2.0);
    // For indexes outside the alarm array, set does nothing and get answers -1.
    for (double n : {12.0, -1.0, 1e6}) {
        CallBuiltinNamed("alarm_set", {R(n), R(5)}, self, self);
        EXPECT_EQ(CallBuiltinNamed("alarm_get", {R(n)}, self, self).real, -1.0) << n;
    }
    // Every other alarm is still -1, which shows the out-of-range sets wrote nowhere.
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) {
        if (i == 3 || i == 11) continue;
        EXPECT_EQ(self->alarm[i], -1) << i;
    }
}

// game_set_speed takes frames per second with type 0 and microseconds per frame with type 1;
// game_get_speed(0) answers frames per second.
TEST_F(MiscBuiltins, GameSpeedSetsTheFrameTimerTargetAndRefusesNegativeValues) {
    // One step of a sequence; each case starts from the rate the previous case left.
    struct SCase {
        double value;
        int type;
        double fps;  // game_get_speed(0) afterwards
    };
    // Traced in order: 60 fps; 20000 microseconds gives 1000000 / 20000 = 50 fps; type 7 keeps 50;
    // 0 with type 1 gives 0; then 25; then 0.
    const SCase cases[] = {{60, 0, 60}, {20000, 1, 50}, {30, 7, 50} /* other types change nothing */, {0, 1, 0},
                           {25, 0, 25}, {0, 0, 0}};
    for (const SCase& c : cases) {
        CallBuiltinNamed("game_set_speed", {R(c.value), R(c.type)});
        EXPECT_EQ(CallBuiltinNamed("game_get_speed", {R(0), R(0)}).real, c.fps) << c.value << " " << c.type;
        // enabled is true only while a positive rate is set; 0 switches the target off.
        EXPECT_EQ(Run_GameSpeed.enabled, c.fps > 0) << "pacing by the room speed again at 0";
    }
    CallBuiltinNamed("game_set_speed", {R(60), R(0)});
    // Type 1 on the getter answers microseconds per frame: 1000000 / 60.
    EXPECT_EQ(CallBuiltinNamed("game_get_speed", {R(1), R(0)}).real, 1000000.0 / 60.0);
    // The timer keeps the rate in frames per second.
    EXPECT_EQ(Run_GameSpeed.timer.targetRate, 60.0);

    // -1 and NaN are refused with the error, and the 60 set just before stays.
    for (double bad : {-1.0, std::nan("")}) {
        CallBuiltinNamed("game_set_speed", {R(bad), R(0)});
        // TakeShownError also clears the error, so TearDown does not fail on this intended one.
        EXPECT_NE(TakeShownError().find("game_set_speed() - game time can't run backwards"), std::string::npos);
        EXPECT_EQ(CallBuiltinNamed("game_get_speed", {R(0), R(0)}).real, 60.0) << "unchanged";
    }
    // Infinity raises no error here, yet the timer must still end up with a finite rate.
    CallBuiltinNamed("game_set_speed", {R(INFINITY), R(0)});
    EXPECT_TRUE(std::isfinite(Run_GameSpeed.timer.targetRate)) << "no rate the frame timer cannot pace";
}

// Whatever rate a script asks for, the timer gets one it can count in whole
// microseconds, and game_get_speed answers what the timer uses.
TEST_F(MiscBuiltins, EveryRequestedSpeedGivesTheTimerAUsableRate) {
    // Each case first sets 60 fps, so the result depends only on the requested value.
    const double inf = INFINITY, nan = std::nan("");
    struct SCase {
        double value;
        int type;
        double fps;  // what the timer uses afterwards; 0: no target (room speed)
    };
    // Type 0 keeps positive rates within 1 to 1e6 fps (0.5 becomes 1, 1e9 becomes 1e6) and turns
    // infinity into 0. Type 1 converts 1e6 / value into fps: 60 gives 1e6 / 60, 1e9 gives 0.001
    // and is raised to 1, 0.5 gives 2e6 and is lowered to 1e6, while 1e-320 and infinity give 0.
    const SCase cases[] = {
        {0, 0, 0},       {1e-320, 0, 1},  {0.5, 0, 1},     {1, 0, 1},       {60, 0, 60},
        {1e9, 0, 1e6},   {inf, 0, 0},     {0, 1, 0},       {1e-320, 1, 0},  {0.5, 1, 1e6},
        {1, 1, 1e6},     {60, 1, 1e6 / 60}, {1e9, 1, 1},   {inf, 1, 0},
    };
    for (const SCase& c : cases) {
        CallBuiltinNamed("game_set_speed", {R(60), R(0)});
        CallBuiltinNamed("game_set_speed", {R(c.value), R(c.type)});
        // The timer's rate and the getter's answer must agree in every case.
        EXPECT_EQ(Run_GameSpeed.timer.targetRate, c.fps) << c.value << " " << c.type;
        EXPECT_EQ(CallBuiltinNamed("game_get_speed", {R(0), R(0)}).real, c.fps) << c.value << " " << c.type;
        // One Tick at the resulting rate must yield a frame time that is not negative.
        Run_GameSpeed.timer.Tick();
        EXPECT_GE(Run_GameSpeed.timer.frameTime, 0) << c.value << " " << c.type;
    }
    // Negative and NaN values are refused for both types, leaving the 60 set just before.
    for (double bad : {-1.0, nan}) {
        for (int type : {0, 1}) {
            CallBuiltinNamed("game_set_speed", {R(60), R(0)});
            CallBuiltinNamed("game_set_speed", {R(bad), R(type)});
            EXPECT_NE(TakeShownError().find("can't run backwards"), std::string::npos);
            EXPECT_EQ(Run_GameSpeed.timer.targetRate, 60.0) << "refused: unchanged";
        }
    }
}

// The lookup finds a section whose name equals the extension name, then a key inside it.
TEST_F(MiscBuiltins, ExtensionOptionsComeFromTheSectionNamedLikeTheExtension) {
    IniFile options;
    // Two sections, so a match has to come from the right one.
    options.OpenFromString("[Analytics]\ntracker=UA-1\n[Other]\nkey=v\n");
    SValue result;
    EXPECT_TRUE(Misc_ExtensionOption(&options, "Analytics", "tracker", result));
    EXPECT_EQ(TextOf(result), "UA-1");
    EXPECT_TRUE(Misc_ExtensionOption(&options, "Analytics", "missing", result));
    EXPECT_EQ(TextOf(result), "<none>");
    SValue untouched = SValue::Real(9);
    // On a false return the result is left as it was; this is checked after both failing calls.
    EXPECT_FALSE(Misc_ExtensionOption(&options, "analytics", "tracker", untouched)) << "names compare exactly";
    // No options at all also returns false.
    EXPECT_FALSE(Misc_ExtensionOption(nullptr, "Analytics", "tracker", untouched));
    EXPECT_EQ(untouched.real, 9.0);

    // Through the table: without options every extension is unknown, and the
    // result stays an empty string.
    SValue none = CallBuiltinNamed("extension_get_string", {S("Analytics"), S("tracker")});
    // The failed lookup through the table still leaves an empty string as the result and records
    // the error taken below.
    EXPECT_EQ(TextOf(none), "");
    EXPECT_NE(TakeShownError().find("extension_get_string() - Extension not found, extension name not listed with options"),
              std::string::npos);
    // One argument gives the parameter-count error, and the result is still an empty string.
    EXPECT_EQ(TextOf(CallBuiltinNamed("extension_get_string", {S("Analytics")})), "");
    EXPECT_NE(TakeShownError().find("extension_get_string() - should be passed two parameters"), std::string::npos);
}

// Whatever the argument, these built-ins leave the result undefined.
TEST_F(MiscBuiltins, NoEffectBuiltinsLeaveTheResultUndefined) {
    for (const char* name : {"window_handle", "window_device", "clipboard_has_text", "clipboard_get_text"})
        EXPECT_EQ(CallBuiltinNamed(name, {}).Kind(), VALUE_UNDEFINED) << name;
    for (const char* name : {"set_program_priority", "set_application_title", "clipboard_set_text"})
        EXPECT_EQ(CallBuiltinNamed(name, {S("x")}).Kind(), VALUE_UNDEFINED) << name;
}

// ---- registration -------------------------------------------------------------------------

TEST_F(MiscBuiltins, RegistersTheGroupInItsOrderWithItsCounts) {
    // Function_Free clears the registration from SetUp, so the group is registered again from zero
    // and the count can be checked as exactly 102.
    Function_Free();
    // The flag is saved and restored right after registration, so later tests see its earlier
    // value.
    const bool generation2 = g_ArchiveGeneration2;
    g_ArchiveGeneration2 = true;  // as in this game's archive
    InitMiscFunctions();
    g_ArchiveGeneration2 = generation2;

    // The name and argument count expected at one registration index.
    struct SExpected {
        const char* name;
        int count;
    };
    // Events, the 21 external names, window, debug, program, GIF, alarms,
    // variables, clipboard, the 49 dates, game speed and extension options.
    const SExpected expected[] = {
        {"event_inherited", 0}, {"event_perform", 2}, {"event_user", 1}, {"event_perform_object", 3},
        {"external_define", -1}, {"external_define0", 3}, {"external_define1", 4}, {"external_define2", 5},
        {"external_define3", 6}, {"external_define4", 7}, {"external_define5", 3}, {"external_define6", 3},
        {"external_define7", 3}, {"external_define8", 3}, {"external_call", -1}, {"external_call0", 1},
        {"external_call1", 2}, {"external_call2", 3}, {"external_call3", 4}, {"external_call4", 5},
        {"external_call5", 6}, {"external_call6", 7}, {"external_call7", 8}, {"external_call8", 9},
        {"external_free", 1}, {"window_handle", 0}, {"window_device", 0}, {"show_debug_message", 1},
        {"show_debug_overlay", 1}, {"debug_event", 1}, {"debug_get_callstack", 0}, {"set_program_priority", 1},
        {"set_application_title", 1}, {"gif_add_surface", 3}, {"gif_save", 2}, {"gif_save_buffer", 1},
        {"gif_open", -1}, {"alarm_set", 2}, {"alarm_get", 1}, {"variable_global_exists", 1},
        {"variable_global_get", 1}, {"variable_global_set", 2}, {"variable_instance_exists", 2},
        {"variable_instance_get", 2}, {"variable_instance_set", 3}, {"variable_instance_names_count", 1},
        {"variable_instance_get_names", 1}, {"clipboard_has_text", 0}, {"clipboard_set_text", 1},
        {"clipboard_get_text", 0}, {"date_current_datetime", 0}, {"date_current_date", 0}, {"date_current_time", 0},
        {"date_create_datetime", 6}, {"date_create_date", 3}, {"date_create_time", 3}, {"date_valid_datetime", 6},
        {"date_valid_date", 3}, {"date_valid_time", 3}, {"date_inc_year", 2}, {"date_inc_month", 2},
        {"date_inc_week", 2}, {"date_inc_day", 2}, {"date_inc_hour", 2}, {"date_inc_minute", 2},
        {"date_inc_second", 2}, {"date_get_year", 1}, {"date_get_month", 1}, {"date_get_day", 1},
        {"date_get_hour", 1}, {"date_get_minute", 1}, {"date_get_second", 1}, {"date_get_weekday", 1},
        {"date_get_week", 1}, {"date_get_day_of_year", 1}, {"date_get_hour_of_year", 1},
        {"date_get_minute_of_year", 1}, {"date_get_second_of_year", 1}, {"date_year_span", 2},
        {"date_month_span", 2}, {"date_week_span", 2}, {"date_day_span", 2}, {"date_hour_span", 2},
        {"date_minute_span", 2}, {"date_second_span", 2}, {"date_compare_datetime", 2}, {"date_compare_date", 2},
        {"date_compare_time", 2}, {"date_date_of", 1}, {"date_time_of", 1}, {"date_datetime_string", 1},
        {"date_date_string", 1}, {"date_time_string", 1}, {"date_days_in_month", 1}, {"date_days_in_year", 1},
        {"date_leap_year", 1}, {"date_is_today", 1}, {"date_set_timezone", 1}, {"date_get_timezone", 0},
        {"game_set_speed", 2}, {"game_get_speed", 2}, {"extension_get_string", 2},
    };
    // Both the table size and the registered count must be 102, so a missing or extra entry fails
    // before the loop.
    ASSERT_EQ(std::size(expected), 102u);
    ASSERT_EQ(g_FunctionCount, 102);
    // The entries are compared by index, which checks their order as well as their names.
    for (int i = 0; i < 102; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // count starts at -2 and name at null, values no entry expects, so a GetInfo that writes
        // nothing fails the checks.
        int count = -2;
        Function_GetInfo(i, &name, &routine, &count);
        EXPECT_STREQ(name, expected[i].name) << i;
        EXPECT_EQ(count, expected[i].count) << expected[i].name;
        EXPECT_NE(routine, nullptr) << expected[i].name;
    }
}

}  // namespace
