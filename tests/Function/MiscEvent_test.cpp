// The event built-ins on the instance world (inherited chains, user events,
// events of another object) and the external definitions and calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Error.h"
#include "Devize/Devize_Header.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "Extension/Extension_External.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Main.h"
#include "Run/Run_Command.h"
#include "Run/Run_State.h"

namespace {

class MiscEvents : public testing::Test {
protected:
    // The event recorder is installed and the misc group registered before each test.
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        EventRecorder_Install();
        InitMiscFunctions();
    }
    void TearDown() override {
        // Any runtime error a test did not take with TakeError fails the test.
        EXPECT_FALSE(g_ErrorOccurred) << "unexpected runtime error: " << LastErrorText();
        EventRecorder_Remove();
        Function_Free();
        // Native external definitions are freed so that indices start over in the next test.
        Extension_FreeNatives();
        ResetErrorRoad();
    }
    // The message of the error reported, then a clean error road.
    static std::string TakeError() {
        std::string text = Code_Error_LastText();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        return text;
    }
    static SValue R(double d) { return SValue::Real(d); }

    CInstanceWorld world;
};

// Each level's code: record the level, then the inherited event, then record
// again, as the game's Create events do.
void InheritThenRecord(CInstance* self, CInstance* other) {
    // Recording both before and after the inherited call makes the nesting order visible in
    // EventCalls.
    EventRecorder_Record(self, other);
    event_inherited_native(self, other);
    EventRecorder_Record(self, other);
}

TEST_F(MiscEvents, ThreeLevelCreateChainRunsEveryLevelOnceInnermostFirst) {
    // Each AddObject takes the parent as its second argument, so the chain is A under B under C.
    const int32_t c = world.AddObject("C");
    const int32_t b = world.AddObject("B", c);
    const int32_t a = world.AddObject("A", b);
    EventRecorder_SetRoutine(1, InheritThenRecord);
    AddOwnEvent(a, EVENT_CREATE, 0, 1);
    AddOwnEvent(b, EVENT_CREATE, 0, 1);
    AddOwnEvent(c, EVENT_CREATE, 0);  // the root records once
    // Event tables are prepared after every AddOwnEvent and before any instance exists.
    Object_PrepareEvents();
    CInstance* instance = world.Create(a);

    PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);

    // A starts, B starts, C runs, then the rest of B and the rest of A.
    std::vector<int32_t> order;
    for (const SEventCall& call : EventCalls()) {
        EXPECT_EQ(call.self, instance);
        EXPECT_EQ(call.type, EVENT_CREATE);
        order.push_back(call.object);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{a, b, c, b, a}));
    // After the chain finishes, the current event's object index is back to its earlier value, 0.
    EXPECT_EQ(Run_CurrentEvent.objectIndex, 0) << "the state is restored";
}

TEST_F(MiscEvents, CreatingAnInstanceRunsThePreCreateAndCreateChainsThroughTheTwin) {
    const int32_t c = world.AddObject("C");
    const int32_t b = world.AddObject("B", c);
    const int32_t a = world.AddObject("A", b);
    EventRecorder_SetRoutine(1, InheritThenRecord);
    for (int32_t type : {EVENT_PRECREATE, EVENT_CREATE}) {
        AddOwnEvent(a, type, 0, 1);
        AddOwnEvent(b, type, 0, 1);
        AddOwnEvent(c, type, 0);
    }
    Object_PrepareEvents();

    // Creation alone must run the whole pre-create chain and then the whole create chain.
    CInstance* instance = Command_CreateInstanceDepth(a, 0.0f, 8.0f, 8.0f);
    ASSERT_NE(instance, nullptr);

    std::vector<std::pair<int32_t, int32_t>> runs;
    for (const SEventCall& call : EventCalls()) {
        EXPECT_EQ(call.self, instance);
        runs.emplace_back(call.type, call.object);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {EVENT_PRECREATE, a}, {EVENT_PRECREATE, b}, {EVENT_PRECREATE, c}, {EVENT_PRECREATE, b}, {EVENT_PRECREATE, a},
        {EVENT_CREATE, a},    {EVENT_CREATE, b},    {EVENT_CREATE, c},    {EVENT_CREATE, b},    {EVENT_CREATE, a},
    };
    EXPECT_EQ(runs, expected);
}

TEST_F(MiscEvents, InheritedEventSkipsAParentWithoutItToTheGrandparent) {
    const int32_t grand = world.AddObject("grand");
    const int32_t parent = world.AddObject("parent", grand);
    const int32_t child = world.AddObject("child", parent);
    EventRecorder_SetRoutine(1, InheritThenRecord);
    // parent has no step event of its own, so the inherited call from child must go on to grand.
    AddOwnEvent(grand, EVENT_STEP, 2);
    AddOwnEvent(child, EVENT_STEP, 2, 1);
    Object_PrepareEvents();
    CInstance* instance = world.Create(child);

    PerformInstanceEvent(instance, nullptr, EVENT_STEP, 2);

    // The three calls are child before, grand, then child after.
    ASSERT_EQ(EventCalls().size(), 3u);
    EXPECT_EQ(EventCalls()[1].object, grand);
    EXPECT_EQ(EventCalls()[1].subtype, 2);
}

TEST_F(MiscEvents, InheritedEventOfAParentlessObjectOrOutsideAnyEventDoesNothing) {
    const int32_t lone = world.AddObject("lone");
    EventRecorder_SetRoutine(1, InheritThenRecord);
    AddOwnEvent(lone, EVENT_PRECREATE, 0, 1);
    Object_PrepareEvents();
    CInstance* instance = world.Create(lone);

    PerformInstanceEvent(instance, instance, EVENT_PRECREATE, 0);
    // The two records are the object's own code; with no parent, the inherited call runs nothing.
    EXPECT_EQ(EventCalls().size(), 2u) << "only the object's own code";

    EventCalls().clear();
    // event_inherited is called from outside any event, once with an object index that names no
    // object and once with lone's index.
    Run_CurrentEvent.objectIndex = 12345;  // no such object
    CallBuiltinNamed("event_inherited", {}, instance, instance);
    Run_CurrentEvent.objectIndex = lone;
    CallBuiltinNamed("event_inherited", {}, instance, instance);
    EXPECT_TRUE(EventCalls().empty());
}

TEST_F(MiscEvents, PerformUserAndObjectEventsRunTheNamedEvent) {
    const int32_t base = world.AddObject("base");
    const int32_t other = world.AddObject("other");
    AddOwnEvent(base, EVENT_OTHER, 13);
    AddOwnEvent(base, EVENT_ALARM, 4);
    AddOwnEvent(other, EVENT_DRAW, 64);
    Object_PrepareEvents();
    CInstance* self = world.Create(base);
    CInstance* partner = world.Create(other);

    struct SCase {
        const char* name;
        std::vector<SValue> args;
        int32_t object, type, subtype;
    };
    std::vector<SCase> cases = {
        {"event_user", {R(3)}, base, EVENT_OTHER, 13},
        {"event_perform", {R(EVENT_ALARM), R(4)}, base, EVENT_ALARM, 4},
        {"event_perform_object", {R(other), R(EVENT_DRAW), R(64)}, other, EVENT_DRAW, 64},
    };
    for (SCase& c : cases) {
        EventCalls().clear();
        // The self and other instances passed here must reach the recorded call unchanged.
        CallBuiltinNamed(c.name, c.args, self, partner);
        ASSERT_EQ(EventCalls().size(), 1u) << c.name;
        const SEventCall& call = EventCalls()[0];
        EXPECT_EQ(call.self, self) << c.name;
        EXPECT_EQ(call.other, partner) << c.name;
        EXPECT_EQ(call.object, c.object) << c.name;
        EXPECT_EQ(call.type, c.type) << c.name;
        EXPECT_EQ(call.subtype, c.subtype) << c.name;
    }

    // Any numbers: events the object lacks and objects that do not exist run nothing.
    std::vector<std::vector<SValue>> nothing = {{R(-11)}, {R(2147483647)}, {R(-7), R(1e9)}};
    EventCalls().clear();
    CallBuiltinNamed("event_user", nothing[0], self, partner);
    CallBuiltinNamed("event_user", nothing[1], self, partner);
    CallBuiltinNamed("event_perform", nothing[2], self, partner);
    // Object 999 does not exist, so nothing runs.
    CallBuiltinNamed("event_perform_object", {R(999), R(EVENT_OTHER), R(13)}, self, partner);
    EXPECT_TRUE(EventCalls().empty());
}

// This counts how many times UserEventAgain has run.
int s_userDepth = 0;
void UserEventAgain(CInstance* self, CInstance* other) {
    ++s_userDepth;
    // Each run calls event_user(0) again, recursing until the nesting limit refuses.
    CallBuiltinNamed("event_user", {SValue::Real(0)}, self, other);
}

TEST_F(MiscEvents, EventUserCallingItselfStopsAtTheNestingLimit) {
    const int32_t loop = world.AddObject("loop");
    EventRecorder_SetRoutine(1, UserEventAgain);
    AddOwnEvent(loop, EVENT_OTHER, 10, 1);
    Object_PrepareEvents();
    CInstance* self = world.Create(loop);
    s_userDepth = 0;

    CallBuiltinNamed("event_user", {R(0)}, self, self);

    // The handler runs exactly EVENT_MAX_DEPTH times before the refusal.
    EXPECT_EQ(s_userDepth, EVENT_MAX_DEPTH);
    EXPECT_EQ(TakeError(), "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
}

// ---- external definitions and calls ---------------------------------------------------------

TEST_F(MiscEvents, ExternalDefinitionsReportTheirFaultAndAnswerMinusOne) {
    struct SCase {
        std::vector<SValue> args;
        const char* report;
    };
    auto s = [](const char* t) { return SValue::String(t); };
    // The fifth argument is the count and the kinds follow it, so a count of 2 needs seven
    // arguments in all; the case with six is refused. A count over 16 is refused. A kind of 1 in a
    // definition with more than 4 arguments is refused as a string argument.
    std::vector<SCase> cases = {
        {{s("lib"), s("f"), R(0), R(0)}, "Wrong number of arguments to external_define()"},
        {{s("lib"), s("f"), R(0), R(0), R(2), R(0)}, "Wrong number of arguments to external_define()"},
        {{s("lib"), s("f"), R(0), R(0), R(17), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0),
          R(0), R(0), R(0), R(0), R(0)},
         "DLL functions can have at most 16 arguments"},
        {{s("lib"), s("f"), R(0), R(0), R(5), R(0), R(0), R(0), R(0), R(1)},
         "DLL functions with more than 4 arguments cannot have string arguments"},
        {{s("lib"), s("f"), R(0), R(0), R(5), R(0), R(0), R(0), R(0), R(0)}, "Error defining an external function."},
        {{s("lib"), s("f"), R(0), R(1), R(2), R(1), R(0)}, "Error defining an external function."},
    };
    for (SCase& c : cases) {
        SValue result = CallBuiltinNamed("external_define", c.args);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        // Each fault answers the real -1.
        EXPECT_EQ(result.real, -1.0) << c.report;
        EXPECT_EQ(TakeError(), c.report) << c.args.size() << " arguments";
    }

    // The fixed forms go straight to the definition.
    std::vector<std::pair<const char*, std::vector<SValue>>> fixed = {
        {"external_define0", {s("lib"), s("f"), R(0)}},
        {"external_define2", {s("lib"), s("f"), R(1), R(0), R(0)}},
        {"external_define4", {s("lib"), s("f"), R(0), R(0), R(0), R(0), R(0)}},
        {"external_define8", {s("lib"), s("f"), R(0)}},
    };
    for (auto& [name, args] : fixed) {
        // external_define8 given only three arguments still gets the definition error rather than
        // a count error.
        EXPECT_EQ(CallBuiltinNamed(name, args).real, -1.0) << name;
        EXPECT_EQ(TakeError(), "Error defining an external function.") << name;
    }
}

// ThreeReals stores its arguments here so that the test can check how they arrived.
double s_externalSeen[17];
double ThreeReals(double a, double b, double c) {
    s_externalSeen[0] = a;
    s_externalSeen[1] = b;
    s_externalSeen[2] = c;
    return a + b + c;
}
double SixteenReals(double a, double, double, double, double, double, double, double, double, double, double, double,
                    double, double, double, double p) {
    // Only the first and last are summed, so all ones give 2 only if the sixteenth argument
    // arrives.
    return a + p;
}

TEST_F(MiscEvents, ExternalCallsReachTheTableByIndexWithMatchingCounts) {
    // All kinds are 0, the real kind, as in the definition cases above.
    const int32_t kinds[16] = {};
    // The returned value is the definition's index in the native table, or negative on failure.
    const int three = Extension_DefineNative("lib", "three", reinterpret_cast<ExternalRoutine>(&ThreeReals), 0, 3,
                                             kinds, EXTERNAL_KIND_REAL);
    const int sixteen = Extension_DefineNative("lib", "sixteen", reinterpret_cast<ExternalRoutine>(&SixteenReals), 0,
                                               16, kinds, EXTERNAL_KIND_REAL);
    ASSERT_GE(three, 0);
    ASSERT_GE(sixteen, 0);

    // An index of -1 makes external_call answer -1.
    EXPECT_EQ(CallBuiltinNamed("external_call", {R(-1)}).real, -1.0);
    EXPECT_EQ(CallBuiltinNamed("external_call", {R(three), R(1), R(2), SValue::Int32(4)}).real, 7.0);
    EXPECT_EQ(s_externalSeen[2], 4.0) << "an int32 argument passes as a double";
    EXPECT_EQ(CallBuiltinNamed("external_call3", {R(three), R(1), R(2), R(3)}).real, 6.0);

    // Two arguments for a three-argument definition answer the real 0, without calling the
    // function.
    SValue wrongCount = CallBuiltinNamed("external_call", {R(three), R(1), R(2)});
    EXPECT_EQ(wrongCount.Kind(), VALUE_REAL);
    EXPECT_EQ(wrongCount.real, 0.0);
    EXPECT_EQ(CallBuiltinNamed("external_call2", {R(three), R(1), R(2)}).real, 0.0);
    // The fixed form external_call0 answers 0 for index -1, where external_call answered -1.
    EXPECT_EQ(CallBuiltinNamed("external_call0", {R(-1)}).real, 0.0) << "a negative index is not special here";

    std::vector<SValue> args(17, R(1));
    args[0] = R(sixteen);
    // The index plus 16 arguments matches the definition exactly.
    EXPECT_EQ(CallBuiltinNamed("external_call", args).real, 2.0);
    // Seventeen arguments after the index: refused, nothing read past the definition limit.
    args.assign(18, R(1));
    args[0] = R(sixteen);
    SValue refused = CallBuiltinNamed("external_call", args);
    EXPECT_EQ(refused.Kind(), VALUE_REAL);
    EXPECT_EQ(refused.real, 0.0);
}

TEST_F(MiscEvents, SteamOptionLeavesTheExternalNamesOutAndFirstGenerationTheGifNames) {
    int index = -1;
    EXPECT_TRUE(Function_Find("external_call", &index));
    EXPECT_TRUE(Function_Find("event_inherited", &index));
    // The table is emptied so that the group can be registered again under the changed flags.
    Function_Free();

    const bool externalsOff = g_ExternalCallsOff, generation2 = g_ArchiveGeneration2;
    g_ExternalCallsOff = true;
    g_ArchiveGeneration2 = false;
    InitMiscFunctions();
    // Of the group's 102 entries, the 21 external names and the 4 gif names are left out.
    EXPECT_EQ(g_FunctionCount, 102 - 21 - 4);
    for (const char* name : {"external_call", "external_define8", "external_free", "gif_open"})
        EXPECT_FALSE(Function_Find(name, &index)) << name;
    EXPECT_TRUE(Function_Find("event_perform_object", &index));
    // Both globals are restored for the tests that follow.
    g_ExternalCallsOff = externalsOff;
    g_ArchiveGeneration2 = generation2;
}

}  // namespace
