// The action built-ins through the built-in table on a small instance world:
// registration, the relative flag, keypad motion with seeded draws, random
// placement, creation and its events, alarms, timelines, sprites, score,
// lives and health with their events, the questions, drawing on the draw log
// and the particle actions' slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "CollisionSprites.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "Function/Function_Action.h"
#include "Function/Function_Game.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_DrawLog.h"
#include "GraphicsFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_CollisionTree.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Platform_Message.h"
#include "Platform/Random.h"
#include "Platform/Timing.h"
#include "IO/InputQuery.h"
#include "Devize/Devize_Header.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Activate.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Score.h"

namespace {

// Shorthand for building the real and string arguments passed to the built-ins.
SValue R(double d) { return SValue::Real(d); }
SValue S(const char* s) { return SValue::String(s); }

// SetUp resets the error capture, turns dialogs off and installs the event recorder. It also
// registers the action built-ins, clears the relative flag and turns on the collision tree. It
// then makes a 640 x 480 room current with score 0, lives -1 and health 100. TearDown clears the
// relative flag again and frees the room, the activation lists and the function table, so no test
// leaks state into the next.
class Actions : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        EventRecorder_Install();
        InitActionFunctions();
        Action_Relative = false;
        g_UseCollisionTree = true;
        CollisionTree_Reset();
        room = new CRoom;
        room->m_width = 640;
        room->m_height = 480;
        Room_Current = room;
        Run_Score = 0;
        Run_Lives = -1;
        Run_Health = 100.0;
    }
    void TearDown() override {
        Action_Relative = false;
        Room_Current = nullptr;
        delete room;
        CollisionTree_Reset();
        Activation_Free();
        EventRecorder_Remove();
        Function_Free();
        ResetErrorRoad();
    }
    // Passes the same instance as both self and other. With no instance given, both are null.
    SValue Call(const char* name, std::vector<SValue> args, CInstance* self = nullptr) {
        return CallBuiltinNamed(name, std::move(args), self, self);
    }
    double Real(const char* name, std::vector<SValue> args, CInstance* self = nullptr) { return Call(name, std::move(args), self).real; }
    // True when the last captured error contains the text.
    bool Said(const char* text) { return LastErrorText().find(text) != std::string::npos; }
    // Counts recorded event calls with this type and subtype.
    int Count(int32_t type, int32_t subtype) {
        int n = 0;
        for (const SEventCall& c : EventCalls()) n += c.type == type && c.subtype == subtype;
        return n;
    }

    CInstanceWorld world;
    CRoom* room = nullptr;
};

}  // namespace

// The built-ins from action_path_old to action_effect make one run of 136 entries, each named
// action_*. Colour and color spellings resolve to the same routine. The listed names share the
// routine of action_path_old, and the per-name argument counts are fixed. Before any particle
// action runs, the system index is -1 and each slot's type and emitter add up to zero.
TEST_F(Actions, AllNamesRegisteredInOrderWithAliasesSharingRoutines) {
    int first = -1, last = -1;
    ASSERT_TRUE(Function_Find("action_path_old", &first));
    ASSERT_TRUE(Function_Find("action_effect", &last));
    EXPECT_EQ(last - first + 1, 136);
    for (int i = first; i <= last; ++i) {
        const char* name;
        BuiltinRoutine routine;
        int count;
        Function_GetInfo(i, &name, &routine, &count);
        EXPECT_EQ(std::strncmp(name, "action_", 7), 0) << name;
    }
    auto routineOf = [](const char* name) {
        int index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        const char* found;
        BuiltinRoutine routine = nullptr;
        int count;
        Function_GetInfo(index, &found, &routine, &count);
        return std::pair{routine, count};
    };
    for (const char* pair : {"sprite", "parttype"}) {
        const std::string base = std::string("action_") + pair;
        EXPECT_EQ(routineOf((base + "_color").c_str()).first, routineOf((base + "_colour").c_str()).first) << pair;
    }
    EXPECT_EQ(routineOf("action_color").first, routineOf("action_colour").first);
    for (const char* name : {"action_draw_font", "action_draw_font_old", "action_fill_color", "action_fill_colour", "action_line_color",
                             "action_line_colour", "action_highscore"})
        EXPECT_EQ(routineOf(name).first, routineOf("action_path_old").first) << name;
    struct Case {
        const char* name;
        int count;
    } counts[] = {{"action_highscore_show", 11}, {"action_execute_script", 6}, {"action_draw_font_old", 6}, {"action_move", 2},
                  {"action_partemit_stream", 3}, {"action_sleep", 2}, {"action_set_caption", 6}, {"action_cd_playing", 0}};
    for (const Case& c : counts) EXPECT_EQ(routineOf(c.name).second, c.count) << c.name;
    EXPECT_EQ(Action_ParticleSystem, -1);
    for (int k = 0; k < kActionParticleSlots; ++k) EXPECT_EQ(Action_ParticleTypes[k] + Action_ParticleEmitters[k], 0);
}

TEST_F(Actions, KeypadMotion) {
    const int32_t o = world.AddObject("o");
    CInstance* self = world.Create(o, 10, 10);
    // A single '1' picks its key whatever the draws.
    const float expected[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
    // Each pass sets a single '1' among nine characters. Position 4 gives speed 0 and direction 0.
    // Every other position gives speed 4 and its own direction whatever the seed, and the 33 set
    // beforehand is always replaced.
    for (int key = 0; key < 9; ++key) {
        std::string keys(9, '0');
        keys[size_t(key)] = '1';
        Random_SetSeed(uint32_t(key + 1));
        self->SetDirection(33);
        Call("action_move", {S(keys.c_str()), R(4)}, self);
        EXPECT_FLOAT_EQ(self->direction, expected[key]) << keys;
        EXPECT_FLOAT_EQ(self->speed, key == 4 ? 0.0f : 4.0f) << keys;
    }
    // Relative: the speed is added; nine '0' leave everything alone.
    Action_Relative = true;
    // The last pass left speed 4, so the relative move gives 4 + 3 = 7. Nine zeros change nothing,
    // not even with a speed of 50.
    Call("action_move", {S("000001000"), R(3)}, self);
    EXPECT_FLOAT_EQ(self->speed, 7);
    Call("action_move", {S("000000000"), R(50)}, self);
    EXPECT_FLOAT_EQ(self->speed, 7);
    Action_Relative = false;
    // Two keys come up about equally over many seeds.
    int down = 0;
    // With positions 0 and 8 both set, each draw picks 225 or 45. Over 200 seeds each must come up
    // between 70 and 130 times.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Random_SetSeed(seed);
        Call("action_move", {S("100000001"), R(1)}, self);
        ASSERT_TRUE(self->direction == 225.0f || self->direction == 45.0f) << seed;
        down += self->direction == 225.0f;
    }
    EXPECT_GT(down, 70);
    EXPECT_LT(down, 130);
    // Strings of 8, 10 or 0 characters are rejected with the same error.
    for (const char* bad : {"10000000", "1000000001", ""}) {
        ResetErrorRoad();
        Call("action_move", {S(bad), R(1)}, self);
        EXPECT_TRUE(Said("Wrong argument to action_move().")) << bad;
    }
}

TEST_F(Actions, RelativeFlagAddsAndEachEventStartsWithoutIt) {
    const int32_t o = world.AddObject("o");
    CInstance* self = world.Create(o, 100, 50);
    self->SetHSpeed(1);
    // The relative flag can be set through an action. Afterwards hspeed becomes 1 + 2 = 3, the
    // position (100, 50) moves to (105, 45), and two gravity calls add 90 twice to 270 and 0.5
    // twice to 0.
    Call("action_set_relative", {R(1)}, self);
    Call("action_set_hspeed", {R(2)}, self);
    Call("action_move_to", {R(5), R(-5)}, self);
    Call("action_set_gravity", {R(90), R(0.5)}, self);
    Call("action_set_gravity", {R(90), R(0.5)}, self);
    EXPECT_FLOAT_EQ(self->hspeed, 3);
    EXPECT_FLOAT_EQ(self->x, 105);
    EXPECT_FLOAT_EQ(self->y, 45);
    EXPECT_FLOAT_EQ(self->gravityDirection, 270 + 90 + 90);  // added, not wrapped
    EXPECT_FLOAT_EQ(self->gravity, 1);

    // A lambda without captures is needed to pass the routine as a function pointer, so the flag
    // is copied out through a static.
    static bool seenInside;
    seenInside = true;
    EventRecorder_SetRoutine(1, [](CInstance* s, CInstance* other) {
        seenInside = Action_Relative;
        EventRecorder_Record(s, other);
    });
    AddOwnEvent(o, EVENT_OTHER, 10, 1);
    Object_PrepareEvents();
    // Inside the event the relative flag reads false, and after the event it is true again.
    PerformInstanceEvent(self, self, EVENT_OTHER, 10);
    EXPECT_FALSE(seenInside);
    EXPECT_TRUE(Action_Relative);
}

TEST_F(Actions, AlarmsTimelinesAndPaths) {
    const int32_t o = world.AddObject("o");
    CInstance* self = world.Create(o);
    struct Case {
        bool relative;
        int32_t before, steps, alarm, after;
    } cases[] = {{true, -1, 30, 0, 30}, {true, 10, 30, 0, 40}, {false, 10, 30, 0, 30}, {true, 10, 30, 12, 10}, {false, 10, 30, -1, 10}};
    for (const Case& c : cases) {
        self->SetAlarm(0, c.before);
        Action_Relative = c.relative;
        Call("action_set_alarm", {R(c.steps), R(c.alarm)}, self);
        EXPECT_EQ(self->GetAlarm(0), c.after) << c.before << " " << c.alarm;
    }

    // Without a timeline state the relative speed starts from -1.
    CInstance* fresh = world.Create(o);
    Action_Relative = true;
    Call("action_set_timeline_speed", {R(3)}, fresh);
    EXPECT_FLOAT_EQ(fresh->pPathAndTimeline->timelineSpeed, 2);
    CInstance* path = world.Create(o);
    // The path speed on a fresh instance with relative on gives 3, so unlike the timeline speed it
    // starts from 0.
    Call("action_path_speed", {R(3)}, path);
    EXPECT_FLOAT_EQ(path->pPathAndTimeline->pathSpeed, 3);
    Action_Relative = false;

    // With these arguments the timeline is set to index 4 at position 7, looping but not running.
    // Stopping it later also sets the position back to 0.
    Call("action_timeline_set", {R(4), R(7), R(1), R(1)}, self);
    EXPECT_EQ(self->pPathAndTimeline->timelineIndex, 4);
    EXPECT_FLOAT_EQ(self->pPathAndTimeline->timelinePosition, 7);
    EXPECT_FALSE(self->flags & INSTANCE_TIMELINE_RUNNING);
    EXPECT_TRUE(self->flags & INSTANCE_TIMELINE_LOOP);
    Call("action_timeline_start", {}, self);
    EXPECT_TRUE(self->flags & INSTANCE_TIMELINE_RUNNING);
    Call("action_timeline_stop", {}, self);
    EXPECT_FALSE(self->flags & INSTANCE_TIMELINE_RUNNING);
    EXPECT_FLOAT_EQ(self->pPathAndTimeline->timelinePosition, 0);
}

TEST_F(Actions, CreationRunsPreCreateThenCreateWithTheMotionAlreadySet) {
    const int32_t o = world.AddObject("o");
    // Static for the same reason as seenInside: the routine lambda cannot capture.
    static std::vector<float> speeds;
    speeds.clear();
    EventRecorder_SetRoutine(1, [](CInstance* s, CInstance* other) {
        speeds.push_back(s->speed);
        EventRecorder_Record(s, other);
    });
    AddOwnEvent(o, EVENT_PRECREATE, 0, 1);
    AddOwnEvent(o, EVENT_CREATE, 0, 1);
    Object_PrepareEvents();
    CInstance* self = world.Create(o, 100, 200);
    Action_Relative = true;
    // Relative creation places the instance at (100 + 5, 200 + 6). Both the pre-create and create
    // events see speed 3, so the motion is set before either event runs.
    Call("action_create_object_motion", {R(o), R(5), R(6), R(3), R(90)}, self);
    Action_Relative = false;
    ASSERT_EQ(EventCalls().size(), 2u);
    CInstance* made = EventCalls()[0].self;
    EXPECT_EQ(EventCalls()[0].type, EVENT_PRECREATE);
    EXPECT_EQ(EventCalls()[1].type, EVENT_CREATE);
    EXPECT_EQ(speeds, (std::vector<float>{3, 3}));
    EXPECT_FLOAT_EQ(made->x, 105);
    EXPECT_FLOAT_EQ(made->y, 206);
    EXPECT_FLOAT_EQ(made->direction, 90);
    EXPECT_TRUE(made->flags & INSTANCE_CREATED);

    Call("action_create_object", {R(4242), R(0), R(0)}, self);
    EXPECT_TRUE(Said("Creating instance for non-existing object: 4242"));
    ResetErrorRoad();
    EventCalls().clear();
    // When all four candidates name objects that do not exist, nothing is created and no error is
    // raised. With one valid candidate, exactly one create event runs.
    Call("action_create_object_random", {R(900), R(901), R(902), R(903), R(0), R(0)}, self);
    EXPECT_TRUE(EventCalls().empty());
    EXPECT_EQ(LastErrorText(), "");
    Call("action_create_object_random", {R(900), R(o), R(902), R(903), R(1), R(2)}, self);
    EXPECT_EQ(Count(EVENT_CREATE, 0), 1);
}

TEST_F(Actions, SpritesAndRandomPlacement) {
    CCollisionSprites sprites;
    const int32_t box = CollisionObject(kSprBox);
    CInstance* self = world.Create(box, 100, 100);
    self->imageIndex = 1;
    // A subimage of -1 keeps the current image index 1.
    Call("action_sprite_set", {R(kSprAnimated), R(-1), R(0.5)}, self);
    EXPECT_EQ(self->spriteIndex, kSprAnimated);
    EXPECT_FLOAT_EQ(self->imageIndex, 1);
    EXPECT_FLOAT_EQ(self->imageSpeed, 0.5f);
    // The fourth argument 3 mirrors both axes, giving -2 and -1. The next call with 0 restores
    // positive scales before the colour checks.
    Call("action_sprite_transform", {R(2), R(1), R(0), R(3)}, self);
    EXPECT_FLOAT_EQ(self->imageXScale, -2);
    EXPECT_FLOAT_EQ(self->imageYScale, -1);
    Call("action_sprite_transform", {R(1), R(1), R(0), R(0)}, self);
    // White sets the plain-draw flag, and any other colour clears it.
    Call("action_sprite_color", {R(0xFFFFFF), R(1)}, self);
    EXPECT_TRUE(self->flags & INSTANCE_PLAIN_DRAW);
    Call("action_sprite_colour", {R(0xFF), R(1)}, self);
    EXPECT_FALSE(self->flags & INSTANCE_PLAIN_DRAW);

    // Every spot of the room blocked: 99 tries, then the instance stays put.
    room->m_width = 32;
    room->m_height = 32;
    CInstance* wall = world.Create(box, 16, 16);
    wall->SetImageXScale(4);
    wall->SetImageYScale(4);
    wall->flags |= INSTANCE_SOLID;
    CollisionTree_AddInstance(wall);
    CollisionTree_AddInstance(self);
    Random_SetSeed(5);
    Call("action_move_random", {R(0), R(0)}, self);
    EXPECT_FLOAT_EQ(self->x, 100);
    EXPECT_FLOAT_EQ(self->y, 100);
    EXPECT_EQ(Random_GetSeed(), 5u);
}

TEST_F(Actions, ScoreLivesAndHealthRunTheirEventsOnceWhenTheyRunOut) {
    const int32_t o = world.AddObject("o");
    AddOwnEvent(o, EVENT_OTHER, 6);
    AddOwnEvent(o, EVENT_OTHER, 9);
    Object_PrepareEvents();
    world.Create(o);
    world.Create(o);
    // Both instances run event 6 when lives fall from 3 to 0. Setting 0 again, when lives are
    // already 0, runs nothing more.
    Run_Lives = 3;
    Call("action_set_life", {R(0)});
    EXPECT_EQ(Count(EVENT_OTHER, 6), 2);
    Call("action_set_life", {R(0)});
    EXPECT_EQ(Count(EVENT_OTHER, 6), 2);
    Action_Relative = true;
    // Relative health goes 100 - 150 = -50 and runs event 9 once on each instance. The relative
    // score calls then give 15 + 5 = 20.
    Call("action_set_health", {R(-150)});
    EXPECT_DOUBLE_EQ(Run_Health, -50);
    EXPECT_EQ(Count(EVENT_OTHER, 9), 2);
    Call("action_set_score", {R(15)});
    Call("action_set_score", {R(5)});
    Action_Relative = false;
    EXPECT_EQ(Run_Score, 20);
    struct Case {
        const char* name;
        double value, operation, want;
    } cases[] = {{"action_if_score", 20, 0, 1}, {"action_if_score", 21, 1, 1}, {"action_if_score", 20, 2, 0},
                 {"action_if_life", 0, 0, 1},   {"action_if_life", 1, 1, 1},    {"action_if_health", -60, 2, 1}};
    // Operation 0 tests equality, 1 tests whether the value is below the argument and 2 whether it
    // is above. 20 > 20 is false, 0 < 1 is true and -50 > -60 is true.
    for (const Case& c : cases) EXPECT_EQ(Real(c.name, {R(c.value), R(c.operation)}), c.want) << c.name << " " << c.value;
}

TEST_F(Actions, Questions) {
    const int32_t o = world.AddObject("o");
    // There are three instances of o in all. The x of 32.0005 counts as aligned to 16, while
    // 32.002 below does not.
    CInstance* self = world.Create(o, 32.0005f, 0);
    world.Create(o);
    world.Create(o);
    struct Case {
        const char* name;
        std::vector<SValue> args;
        double want;
    } cases[] = {
        {"action_if_number", {R(o), R(4), R(1)}, 1}, {"action_if_number", {R(o), R(3), R(2)}, 0}, {"action_if_number", {R(o), R(3), R(0)}, 1},
        {"action_if_aligned", {R(16), R(0)}, 1},     {"action_if_dice", {R(1)}, 1},               {"action_if_dice", {R(0.5)}, 1},
        {"action_if_variable", {R(2), S("2"), R(0)}, 1}, {"action_if_variable", {R(1), R(2), R(1)}, 1},
        {"action_if_variable", {R(2), R(2), R(4)}, 1},   {"action_if_variable", {R(3), R(2), R(3)}, 0},
    };
    // A real 2 compared with the string "2" under operation 0 is answered 1 and raises no error,
    // as checked on the next line.
    for (Case& c : cases) EXPECT_EQ(Real(c.name, c.args, self), c.want) << c.name;
    EXPECT_EQ(LastErrorText(), "");
    self->SetPosition(32.002f, 0);
    EXPECT_EQ(Real("action_if_aligned", {R(16), R(0)}, self), 0);
    // action_if returns its argument as it stands.
    const SValue text = Call("action_if", {S("kept")}, self);
    EXPECT_EQ(TextOf(text), "kept");
    // action_if_dice(2): 1001 of the 2000 draws.
    int yes = 0;
    // Each seed draws once with 2 as the argument, and between 160 and 240 of the 400 draws must
    // answer 1.
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        Random_SetSeed(seed);
        yes += Real("action_if_dice", {R(2)}) == 1;
    }
    EXPECT_GT(yes, 160);
    EXPECT_LT(yes, 240);
}

TEST_F(Actions, DrawingGoesThroughTheDrawingCores) {
    GraphicsLog_Start();
    g_GRDrawLogOn = true;
    GR_DrawLog_Reset();
    const int32_t o = world.AddObject("o");
    CInstance* self = world.Create(o, 100, 50);
    // The relative gradient is offset by self's position (100, 50), so its vertices lie near x 100
    // to 110. The health bar is not relative and lies at y 200 to 210, which the loop below uses
    // to tell the two apart by y.
    Action_Relative = true;
    Call("action_draw_gradient_hor", {R(0), R(0), R(10), R(10), R(0x0000FF), R(0xFF0000)}, self);
    Action_Relative = false;
    Call("action_draw_health", {R(0), R(200), R(100), R(210), R(0), R(0)}, self);
    GR_Batch_Flush();
    g_GRDrawLogOn = false;
    std::vector<SVertexPosColourTex> vertices;
    for (const SGRDrawRecord& r : g_GRDrawLog) vertices.insert(vertices.end(), r.vertices.begin(), r.vertices.end());
    ASSERT_GE(vertices.size(), 6u);
    // The gradient at self's position: left edge red, right edge blue.
    bool left = false, right = false, lime = false;
    for (const SVertexPosColourTex& v : vertices) {
        const uint32_t colour = v.colour & 0xFFFFFFu;
        if (v.y < 100) {
            EXPECT_GE(v.x, 99.0f);
            EXPECT_LE(v.x, 112.0f);
            EXPECT_GE(v.y, 49.0f);
            left = left || (v.x < 105 && colour == 0x0000FFu);
            right = right || (v.x > 105 && colour == 0xFF0000u);
        } else {
            // The full health bar in its maximum colour, lime; no back drawn.
            lime = lime || colour == 0x00FF00u;
        }
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    EXPECT_TRUE(lime);
}

TEST_F(Actions, ParticleSlots) {
    Particles_Init();
    const int32_t type0 = ParticleType_Create();
    ASSERT_EQ(type0, 0);
    // The first particle action sets type 0's lifetime and also creates the action particle
    // system. Slot 16 leaves type 0's lifetime unchanged.
    Call("action_parttype_life", {R(0), R(10), R(20)});
    EXPECT_EQ(ParticleType_Get(0)->lifeMin, 10);
    EXPECT_EQ(ParticleType_Get(0)->lifeMax, 20);
    EXPECT_GE(Action_ParticleSystem, 0);
    Call("action_parttype_life", {R(16), R(30), R(40)});
    EXPECT_EQ(ParticleType_Get(0)->lifeMax, 20);

    // Creating the system resets every type slot to -1, so a burst on emitter 2 fails until that
    // emitter is created.
    Call("action_partsyst_create", {R(5)});
    for (int k = 0; k < kActionParticleSlots; ++k) EXPECT_EQ(Action_ParticleTypes[k], -1);
    Call("action_partemit_burst", {R(2), R(0), R(5)});
    EXPECT_TRUE(Said("The particle emitter must first be created."));
    ResetErrorRoad();
    Call("action_parttype_create_old", {R(0), R(0), R(1), R(2), R(0xFF), R(0xFF00)});
    Call("action_partemit_create", {R(2), R(0), R(0), R(10), R(0), R(10)});
    Call("action_partemit_burst", {R(2), R(0), R(5)});
    EXPECT_EQ(Particles_Count(Action_ParticleSystem), 5);
    // Bursting a destroyed emitter is silently ignored, so the count stays at the 5 particles from
    // before.
    Call("action_partemit_destroy", {R(2)});
    Call("action_partemit_burst", {R(2), R(0), R(5)});
    EXPECT_EQ(LastErrorText(), "");
    EXPECT_EQ(Particles_Count(Action_ParticleSystem), 5);

    const int32_t types = ParticleType_Count();
    // Creating the system twice more does not raise the number of particle types, and it leaves
    // the system empty.
    Call("action_partsyst_create", {R(0)});
    Call("action_partsyst_create", {R(0)});
    EXPECT_EQ(ParticleType_Count(), types);
    EXPECT_EQ(Particles_Count(Action_ParticleSystem), 0);
    Call("action_partsyst_destroy", {});
    EXPECT_EQ(Action_ParticleSystem, -1);
    Particles_Shutdown();
}

// The dialogs headless: the message goes to the platform's alert, the
// question to the scripted responder; the sleep moves the virtual clock.
TEST_F(Actions, MessagesQuestionsAndSleepHeadless) {
    // A '#' in the message becomes a line break. The question below gets an empty caption, and its
    // real argument is shown as "42".
    Call("action_message", {S("two#lines")});
    EXPECT_STREQ(Platform_LastMessage(), "two\nlines");
    static std::string asked;
    InputQuery_SetQuestionResponder([](const char* caption, const char* question) {
        asked = std::string(caption) + "|" + question;
        return int32_t(1);
    });
    EXPECT_EQ(Real("action_if_question", {R(42)}), 1);
    EXPECT_EQ(asked, "|42");
    InputQuery_SetQuestionResponder([](const char*, const char*) { return int32_t(0); });
    EXPECT_EQ(Real("action_if_question", {S("sure?")}), 0);
    InputQuery_SetQuestionResponder(nullptr);

    // On the virtual clock a 12.5 sleep advances the time by 12500 units without waiting.
    Timing_SetVirtual(true);
    const int64_t before = Timing_Time();
    Call("action_sleep", {R(12.5), R(0)});
    EXPECT_EQ(Timing_Time() - before, 12500);
    Timing_SetVirtual(false);

    // The CD queries answer present and not playing, and opening a webpage reports a failure.
    EXPECT_EQ(Real("action_cd_present", {}), 1);
    EXPECT_EQ(Real("action_cd_playing", {}), 0);
    Call("action_webpage", {S("x")});
    EXPECT_TRUE(Said("Failed to open the webpage."));
}
