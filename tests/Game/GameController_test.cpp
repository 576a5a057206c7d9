// The controller, the main camera, the view and effect scripts, the work
// surfaces and the debug menu on the game's own archive: keys and the focus
// loss fed as the shell feeds them, later issues' scripts left as stubs whose
// calls the stub hook counts, pauses and alarms counted in frames, surfaces
// read back on the headless GL context where composition matters.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Function/Kalto_Functions.h"
#include "GameFixture.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Surface.h"
#include "GraphicsFixture.h"
#include "IO/IO_Main.h"
#include "Object/Object_Instance.h"
#include "Platform/Platform_IOS.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"
#include "Room/Room_Draw.h"

namespace {

using game::var::kCount;
namespace var = game::var;
namespace code = game::code;
namespace object = game::object;
namespace room = game::room;

// Game variable slots are handed to the variable calls offset by this base; the helpers below add
// it, so each var:: constant is used as the bare slot number. Built-in variables go through
// BuiltinId instead and take no offset.
constexpr int32_t kSlotBase = 100000;
// A 2-D array element is read as one flat index, row times this stride plus column: row 3, column
// 0 of shaderAr is index 96000. Several tests write the same 32000 as a literal.
constexpr int32_t kRow = 32000;  // a 2-D array row's stride

// Reads a global through the global instance. The default index reads the plain value; any other
// index reads one element of an array, flattened as kRow describes.
SValue Global(int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, kSlotBase + slot, index, &out);
    return out;
}
// A value nobody has set reads as an impossible number (never as a runtime error).
double Number(const SValue& v) { return v.Kind() == VALUE_UNDEFINED || v.Kind() == VALUE_UNSET ? -1e300 : v.ToReal(); }
// Goes through Number, so a global the game never set compares unequal to any expected value
// instead of passing as 0.
double GlobalReal(int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Number(Global(slot, index)); }
// Every value written this way is a real; the tests never store strings or other kinds here.
void SetGlobal(int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(g_pGlobal, kSlotBase + slot, index, &v);
}
// The instance counterpart of GlobalReal, with the same -1e300 result for a variable that was
// never set.
double Var(CInstance* instance, int32_t slot) {
    SValue out;
    Variable_GetOnInstance(instance, kSlotBase + slot, ARRAY_INDEX_NONE, &out);
    return Number(out);
}
void SetVar(CInstance* instance, int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, kSlotBase + slot, ARRAY_INDEX_NONE, &v);
}
// Scans the game's null-terminated list of built-in variables for an exact name match on each
// call. It returns -1 when no name matches, and that id then reaches the variable calls unchanged.
int32_t BuiltinId(const char* name) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v)
        if (std::string((*v)->name) == name) return (*v)->id;
    return -1;
}
// Unlike Var, this skips Number, so an unset built-in goes straight through ToReal.
double Builtin(CInstance* instance, const char* name, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, BuiltinId(name), index, &out);
    return out.ToReal();
}
void SetBuiltin(CInstance* instance, const char* name, double value, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, BuiltinId(name), index, &v);
}

// The pointers are taken only after args is complete, so no reallocation can move the values they
// point at while the routine runs. The script runs with self as both its self and its other, and
// its return value comes back through the result argument.
SValue RunScript(int32_t routine, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    // The code:: constant indexes the compiled script table. The cast assumes the entry has the
    // script signature, which holds for the vnx_Script_ routines this file passes in.
    reinterpret_cast<ScriptRoutine>(g_GameScripts[routine].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}
// Runs an event routine of the compiled game directly, as its instance.
void RunEvent(int32_t routine, CInstance* self, CInstance* other = nullptr) {
    using EventRoutine = void (*)(CInstance*, CInstance*);
    // An event with no other instance, such as a Step or Draw, gets self as its other. A collision
    // event passes the instance it collides with.
    reinterpret_cast<EventRoutine>(g_GameScripts[routine].routine)(self, other ? other : self);
}

// Takes the id of the object's first instance (index 0) and maps it back to an instance. The tests
// treat a null result as "no instance of that object".
CInstance* FirstOf(int32_t object) {
    const SValue id = CallBuiltinNamed("instance_find", {SValue::Real(object), SValue::Real(0)});
    return Instance_IdMap.Find(id.ToInt32());
}
// Truncates the builtin's real count to an int for the count comparisons.
int CountOf(int32_t object) { return int(CallBuiltinNamed("instance_number", {SValue::Real(object)}).ToReal()); }
// Looks the instance up by id through instance_exists. The pause test relies on a deactivated
// instance reading false here, the same as a destroyed one.
bool Exists(CInstance* instance) { return CallBuiltinNamed("instance_exists", {SValue::Real(instance->id)}).ToBool(); }
// The builtin takes x, y, depth and object in that order. The id it returns is mapped back to the
// new instance.
CInstance* Make(int32_t object, double x, double y, double depth = 0) {
    const SValue id = CallBuiltinNamed("instance_create_depth",
                                       {SValue::Real(x), SValue::Real(y), SValue::Real(depth), SValue::Real(object)});
    return Instance_IdMap.Find(id.ToInt32());
}

// Works on view 0's camera: the size is set first, then the position of its top-left corner. The
// default 160 x 284 matches the application surface size that the phone-picture test asserts.
void SetView(double x, double y, double w = 160, double h = 284) {
    const SValue camera = CallBuiltinNamed("view_get_camera", {SValue::Real(0)});
    CallBuiltinNamed("camera_set_view_size", {camera, SValue::Real(w), SValue::Real(h)});
    CallBuiltinNamed("camera_set_view_pos", {camera, SValue::Real(x), SValue::Real(y)});
}

// A key as the shell hands it over: down now, up at the next call.
void PressKey(int32_t key) { IO_QueueKeyEvent(0, key, uint32_t(key)); }
// The up event carries character 0, while the down event carries the key code as its character.
void ReleaseKey(int32_t key) { IO_QueueKeyEvent(1, key, 0); }

// Reads the whole file as text so a test can search it for a saved key="value" line.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The game booted into a room of the test's choice with its controller; frames
// counted, not timed.
class Controller : public GameStart {
protected:
    // Every test starts on the same OS type and device model, so the focus-loss and display
    // branches take the same path each run.
    void SetUp() override {
        GameStart::SetUp();
        g_KaltoOsType = 3;
        IOS_SetDeviceModel("iPhone5,1");  // device code 4
    }
    // Restores frame waiting and puts back the OS type and device model that single tests change
    // (an older model in the focus test, OS type 0 in the surface test), so those changes cannot
    // leak into the next test.
    void TearDown() override {
        GameStart::TearDown();
        Run_FrameWaiting = true;
        g_KaltoOsType = 3;
        IOS_SetDeviceModel(nullptr);
    }
    // Starts the game and turns frame waiting off so Frames runs frames back to back, then lets
    // one frame pass so the first room is entered before moving on. It runs up to four destroy
    // passes over the start field, takes that room's controller, resets the gem-streak values and
    // fixes the random seed.
    void Boot(int32_t where = room::rmMenu) {
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        // The first room is only entered during a frame, so Room_CurrentIndex is read after this
        // one.
        Frames(1);
        if (Room_CurrentIndex != where) GoTo(where);
        // The level room's start field blows its wind round the player; the
        // sound counts here leave it out.
        for (int n = 0; n < 4; ++n)
            if (CInstance* field = FirstOf(object::startTimeField)) CallBuiltinNamed("instance_destroy", {}, field, field);
        // GoTo already sets m_controller. It is looked up again here because the start-field
        // destroys run after it, and the controller must exist for every test.
        m_controller = FirstOf(object::objControlerN);
        ASSERT_NE(m_controller, nullptr);
        // The per-run values the player's own scripts set, once they exist.
        SetGlobal(var::gemStreakThreshold, 10);
        SetGlobal(var::gemStreak, 0);
        SetGlobal(var::gemStreakTimer, 0);
        SetGlobal(var::pGunLevel, 0);
        SetGlobal(var::gemHigh, 0);
        // Seed 3 makes every random draw the same in each run; the shake test reseeds to 11 for
        // its own draws.
        Reseed(3);
    }
    // The room's own player leaves, so the values it would write each step
    // (its position, the gem streak) are the test's alone.
    void WithoutThePlayer() {
        // Destroys player instances one at a time until FirstOf finds none, however many the room
        // placed.
        while (CInstance* player = FirstOf(object::objPlayer_n))
            CallBuiltinNamed("instance_destroy", {SValue::Real(player->id)});
        // One frame with no player runs the room's steps, and the assert after it checks that the
        // frame brought no player back.
        Frames(1);
        ASSERT_EQ(FirstOf(object::objPlayer_n), nullptr);
    }
    // The room change takes effect during the frame, so the index is checked only after Frames(1).
    // The new room brings its own controller, which is why it is looked up again.
    void GoTo(int32_t where) {
        CallBuiltinNamed("room_goto", {SValue::Real(where)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, where);
        m_controller = FirstOf(object::objControlerN);
    }
    // A plain instance to call the view scripts as.
    CInstance* Probe(double x, double y) { return Make(object::Credit, x, y); }
    // Null until Boot or GoTo finds the room's controller.
    CInstance* m_controller = nullptr;
};

// The same on the headless GL context, where the work surfaces exist.
class ControllerDraw : public Controller {
protected:
    // Skips before the base SetUp, so no game is started when no GL context can be opened.
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        Controller::SetUp();
        DrawPixels();
    }
    // Alpha of a surface pixel (0 for an empty one).
    static uint32_t Alpha(int32_t slot, double x, double y) {
        // surface_getpixel_ext returns a 32-bit word with alpha in its top byte, so the shift
        // leaves 0 to 255.
        const uint32_t word = uint32_t(
            CallBuiltinNamed("surface_getpixel_ext", {Global(slot), SValue::Real(x), SValue::Real(y)}).ToReal());
        return word >> 24;
    }
    // The whole word, alpha included. Callers mask it with 0xFFFFFF to compare only the colour,
    // and compare it to 0 for a pixel that is empty in colour and alpha.
    static uint32_t Pixel(int32_t slot, double x, double y) {
        return uint32_t(CallBuiltinNamed("surface_getpixel_ext", {Global(slot), SValue::Real(x), SValue::Real(y)}).ToReal());
    }
    // Clears the whole surface to the colour at full alpha. The set and reset calls pair up, so
    // the surface target stack ends as it began.
    static void Fill(int32_t slot, double colour) {
        CallBuiltinNamed("surface_set_target", {Global(slot)});
        CallBuiltinNamed("draw_clear_alpha", {SValue::Real(colour), SValue::Real(1)});
        CallBuiltinNamed("surface_reset_target");
    }
};

// ---- view scripts -------------------------------------------------------------------------

TEST_F(Controller, FarOutOfTheViewDestroysOnlyInTheLevelRoom) {
    // The view's top is at y 1000 and it is 300 high. For scrOutofview an instance at 839 goes but
    // 839.999999 and 840 stay; 4000 stays and 4001 goes. For outOfView(50, 200), 1201 goes and
    // 1200 stays, because the limit is 200 under the view's top (1200); 949 goes and 950 stays,
    // because that limit is 50 above it.
    Boot(room::rmMain);
    SetView(0, 1000, 160, 300);
    struct Case {
        int32_t script;
        std::vector<double> args;
        double y;
        bool destroyed;
    } const cases[] = {
        {code::vnx_Script_scrOutofview, {}, 839, true},      {code::vnx_Script_scrOutofview, {}, 839.999999, false},
        {code::vnx_Script_scrOutofview, {}, 840, false},     {code::vnx_Script_scrOutofview, {}, 4000, false},
        {code::vnx_Script_scrOutofview, {}, 4001, true},     {code::vnx_Script_outOfView, {50, 200}, 1201, true},
        {code::vnx_Script_outOfView, {50, 200}, 1200, false}, {code::vnx_Script_outOfView, {50, 200}, 949, true},
        {code::vnx_Script_outOfView, {50, 200}, 950, false},
    };
    // The same cases run in the menu room, where nothing may be destroyed. The view is set again
    // after each room change because the new room brings its own view.
    for (int32_t where : {room::rmMain, room::rmMenu}) {
        if (Room_CurrentIndex != where) GoTo(where);
        SetView(0, 1000, 160, 300);
        for (const Case& c : cases) {
            CInstance* probe = Probe(80, c.y);
            std::vector<SValue> args;
            for (double a : c.args) args.push_back(SValue::Real(a));
            // Both scripts return 0 whether or not they destroyed the instance, so only Exists
            // tells what happened.
            EXPECT_EQ(RunScript(c.script, probe, args).ToReal(), 0);
            // An instance is gone only when its case says so and the room is the level room.
            EXPECT_EQ(!Exists(probe), c.destroyed && where == room::rmMain) << where << " " << c.y;
        }
    }
    // Read once after both rooms, so any runtime error from any case fails here.
    EXPECT_EQ(LastErrorText(), "");
}

// Same view as above, but this check only reports and never destroys. Its lower limit is 200 under
// the view's bottom (1300 + 200 = 1500), so 1500 is inside and 1501 is out. Its upper limit is 50
// above the top (950), and -5000 is far beyond it.
TEST_F(Controller, TheVerticalCheckMeasuresItsLowerBoundFromTheViewsBottom) {
    Boot(room::rmMain);
    SetView(0, 1000, 160, 300);
    const struct {
        double y, expected;
    } cases[] = {{949, 1}, {950, 0}, {1201, 0}, {1500, 0}, {1501, 1}, {-5000, 1}};
    for (const auto& c : cases) {
        CInstance* probe = Probe(80, c.y);
        EXPECT_EQ(RunScript(code::vnx_Script_checkOutOfViewV, probe, {SValue::Real(50), SValue::Real(200)}).ToReal(), c.expected) << c.y;
        EXPECT_TRUE(Exists(probe));
    }
}

// The view spans x 0 to 160 and y 1000 to 1284. A margin of 16 shrinks the x range at both sides,
// and the test demands strict comparisons, so x 17 to 143 counts as in view while 16 and 144 do
// not.
TEST_F(Controller, InViewIsStrictOnEveryEdgeAndKeepsItsMargins) {
    Boot(room::rmMain);
    SetView(0, 1000, 160, 284);
    CInstance* probe = Probe(0, 1100);
    // Every whole x from 0 to 160 is checked, so both edges and the margin boundaries are hit
    // exactly.
    for (int x = 0; x <= 160; ++x) {
        SetBuiltin(probe, "x", x);
        const double expected = x > 16 && x < 144 ? 1 : 0;
        EXPECT_EQ(RunScript(code::vnx_Script_scrInView, probe, {SValue::Real(16), SValue::Real(0), SValue::Real(0)}).ToReal(), expected)
            << x;
    }
    const struct {
        double y, top, bottom, expected;
    } heights[] = {{1000, 0, 0, 0}, {1284, 0, 0, 0}, {1001, 0, 0, 1}, {1290, 0, 10, 1}, {1010, 16, 0, 0}, {990, -16, 0, 1}};
    SetBuiltin(probe, "x", 80);
    for (const auto& h : heights) {
        SetBuiltin(probe, "y", h.y);
        EXPECT_EQ(RunScript(code::vnx_Script_scrInView, probe, {SValue::Real(0), SValue::Real(h.top), SValue::Real(h.bottom)}).ToReal(),
                  h.expected)
            << h.y;
    }
    // The script keeps its three arguments on the calling instance as marginx, marginyTop and
    // marginyBottom; the lines after read them back.
    RunScript(code::vnx_Script_scrInView, probe, {SValue::Real(8), SValue::Real(-16), SValue::Real(32)});
    EXPECT_EQ(Var(probe, var::marginx), 8);
    EXPECT_EQ(Var(probe, var::marginyTop), -16);
    EXPECT_EQ(Var(probe, var::marginyBottom), 32);
}

// scrFxNol(sprite, speed) makes a parentNoloopFx instance at the caller's position at depth 0 and
// stores its id in the caller's myFx. Its sprite and speed are read back here after the call
// returns.
TEST_F(Controller, EffectsAreOneShotInstancesSetUpAfterTheirCreate) {
    Boot(room::rmMain);
    CInstance* caller = Probe(30, 40);
    RunScript(code::vnx_Script_scrFxNol, caller, {SValue::Real(game::sprite::sprFxGemGetM), SValue::Real(0.8)});
    CInstance* fx = Instance_IdMap.Find(int32_t(Var(caller, var::myFx)));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->objectIndex, object::parentNoloopFx);
    EXPECT_EQ(Builtin(fx, "x"), 30);
    EXPECT_EQ(Builtin(fx, "y"), 40);
    EXPECT_EQ(Builtin(fx, "sprite_index"), game::sprite::sprFxGemGetM);
    EXPECT_FLOAT_EQ(Builtin(fx, "image_speed"), 0.8f);
    EXPECT_EQ(Builtin(fx, "depth"), 0);

    // Arguments of scrEffectSpawn in order: x, y, sprite, speed, angle and depth. The checks below
    // cover all of them except speed and y.
    const std::vector<SValue> spawn = {SValue::Real(5),   SValue::Real(6),   SValue::Real(game::sprite::sprFxLevelUp),
                                       SValue::Real(0.5), SValue::Real(90),  SValue::Real(-50500)};
    // Two calls with the same arguments must give two live instances. myFx is left holding the
    // newer one, and the first one is checked for existence by its saved id.
    RunScript(code::vnx_Script_scrEffectSpawn, caller, spawn);
    const double first = Var(caller, var::myFx);
    RunScript(code::vnx_Script_scrEffectSpawn, caller, spawn);
    CInstance* second = Instance_IdMap.Find(int32_t(Var(caller, var::myFx)));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->id, int32_t(first));
    EXPECT_TRUE(CallBuiltinNamed("instance_exists", {SValue::Real(first)}).ToBool());
    EXPECT_EQ(Builtin(second, "x"), 5);
    EXPECT_EQ(Builtin(second, "sprite_index"), game::sprite::sprFxLevelUp);
    EXPECT_EQ(Builtin(second, "image_angle"), 90);
    EXPECT_EQ(Builtin(second, "depth"), -50500);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- work surfaces ------------------------------------------------------------------------

TEST_F(ControllerDraw, TheLightStampSitsOnEvenCoordinatesAndOnlyWhereItMay) {
    // Light stamps only happen with lowSpec at -1 and control given, which is what these two
    // globals set.
    Boot(room::rmMain);
    SetView(0, 1000);
    SetGlobal(var::lowSpec, -1);
    SetGlobal(var::noControl, 0);
    // The light is 16 x 16 around its centre: whatever its picture lights lies in
    // centre-8 .. centre+7, and nothing outside.
    const struct {
        double x, y, centreX, centreY;
    } stamps[] = {{101, 1101, 100, 100}, {103, 1103, 104, 104}, {100.9, 1050.4, 100, 50}};
    // A probe at (101, 1101) lights around (100, 100) on the surface, because the view top at y
    // 1000 is subtracted first. The expected centres land on even numbers: 101 gives 100, 103
    // gives 104, 100.9 gives 100 and 50.4 gives 50.
    for (const auto& s : stamps) {
        RunScript(code::vnx_Script_surfaceClear, m_controller, {Global(var::surfaceShade)});
        CInstance* lit = Probe(s.x, s.y);
        RunScript(code::vnx_Script_drawShade, lit);
        uint32_t inside = 0, outside = 0;
        // Scans a 20 x 20 square from centre-10 to centre+9. The inner 16 x 16 must carry some
        // alpha and the 2-pixel ring around it none.
        for (int dy = -10; dy <= 9; ++dy)
            for (int dx = -10; dx <= 9; ++dx) {
                const uint32_t a = Alpha(var::surfaceShade, s.centreX + dx, s.centreY + dy);
                (dx >= -8 && dx <= 7 && dy >= -8 && dy <= 7 ? inside : outside) += a;
            }
        EXPECT_GT(inside, 0u) << s.x;
        EXPECT_EQ(outside, 0u) << s.x;
    }
    // Nothing with low spec, without control, out of view, or with the surface gone.
    const struct {
        const char* why;
        double lowSpec, noControl, y;
        bool freeSurface;
    } none[] = {{"low spec", 1, 0, 1100, false}, {"no control", -1, 1, 1100, false}, {"out of view", -1, 0, 1290, false},
                {"surface lost", -1, 0, 1100, true}};
    for (const auto& n : none) {
        RunScript(code::vnx_Script_surfaceClear, m_controller, {Global(var::surfaceShade)});
        SetGlobal(var::lowSpec, n.lowSpec);
        SetGlobal(var::noControl, n.noControl);
        if (n.freeSurface) CallBuiltinNamed("surface_free", {Global(var::surfaceShade)});
        CInstance* lit = Probe(80, n.y);
        // The draw log records every draw call while it is on. It is reset just before the script
        // and turned off right after, so only this call's draws count.
        g_GRDrawLogOn = true;
        GR_DrawLog_Reset();
        RunScript(code::vnx_Script_drawShade, lit);
        EXPECT_TRUE(g_GRDrawLog.empty()) << n.why;
        g_GRDrawLogOn = false;
        // Skipped after surface_free, where there is no surface left to read.
        if (!n.freeSurface) { EXPECT_EQ(Alpha(var::surfaceShade, 80, 100), 0u) << n.why; }
    }
    EXPECT_EQ(LastErrorText(), "");
}

// draw_self is replaced by a counter. A live effect goes into the effect surface without
// draw_self. A dead player or low spec draws it once, directly, and leaves the surface empty. An
// effect at y 1300, past the view's bottom at 1284, draws nothing at all.
TEST_F(ControllerDraw, EffectsGoIntoTheirSurfaceOrIntoTheRoomWhileDeadOrLowSpec) {
    Boot(room::rmMain);
    SetView(0, 1000);
    const struct {
        const char* why;
        double death, lowSpec, y;
        bool inSurface, drawSelf;
    } cases[] = {{"alive", 0, -1, 1100, true, false},  {"dead", 1, -1, 1100, false, true},
                 {"low spec", 0, 1, 1100, false, true}, {"out of view", 0, -1, 1300, false, false}};
    // Static so that the replacement, a lambda with no captures, can reach it as a plain function.
    static int drawSelfCalls;
    Function_Replace("draw_self", [](SValue& result, CInstance*, CInstance*, int, SValue*) {
        ++drawSelfCalls;
        result.SetReal(0);
    });
    for (const auto& c : cases) {
        RunScript(code::vnx_Script_surfaceClear, m_controller, {Global(var::surfaceFx)});
        SetGlobal(var::death, c.death);
        SetGlobal(var::lowSpec, c.lowSpec);
        CInstance* fx = Probe(60, c.y);
        SetBuiltin(fx, "sprite_index", game::sprite::sprLight);
        drawSelfCalls = 0;
        RunScript(code::vnx_Script_drawFx, fx);
        EXPECT_EQ(drawSelfCalls, c.drawSelf ? 1 : 0) << c.why;
        EXPECT_EQ(Alpha(var::surfaceFx, 60, 100) > 0, c.inSurface) << c.why;
    }
    // The dither transitions draw whatever the view and the player say.
    SetGlobal(var::death, 1);
    CInstance* fade = Probe(20, 1030);
    SetBuiltin(fade, "sprite_index", game::sprite::sprLight);
    RunScript(code::vnx_Script_drawOnSurface, fade, {Global(var::surfaceDissipate)});
    EXPECT_GT(Alpha(var::surfaceDissipate, 20, 30), 0u);
    // The end of every step clears all four working surfaces, not the pause picture.
    for (int32_t slot : {var::surfaceFx, var::surfaceDissipate, var::surfaceButton, var::surfaceShade, var::surfacePause}) Fill(slot, 0xFFFFFF);
    // Runs the controller's end-of-step event directly, as its own instance.
    RunEvent(code::vnx_Object_objControlerN_Step_2, m_controller);
    for (int32_t slot : {var::surfaceFx, var::surfaceDissipate, var::surfaceButton, var::surfaceShade})
        EXPECT_EQ(Pixel(slot, 5, 5), 0u) << slot;
    // The pause picture must survive the clear, or the pause menu would have no picture to show.
    EXPECT_NE(Pixel(var::surfacePause, 5, 5), 0u);
    EXPECT_EQ(LastErrorText(), "");
}

// Where the shade surface holds light the effect and button pixels are cut
// away; elsewhere they stay as they were.
TEST_F(ControllerDraw, TheShadeIsSubtractedFromTheEffectAndButtonSurfaces) {
    // The effect and button surfaces start opaque white. The shade surface is made transparent,
    // then given a white block from 10 to 29 on both axes. After the controller's Draw, pixel (20,
    // 20) must have lost its colour, while (60, 60), outside the block, must keep it. Alpha is
    // masked off and not checked.
    Boot(room::rmMain);
    SetView(0, 1000);
    SetGlobal(var::lowSpec, -1);
    SetGlobal(var::noControl, 0);
    Fill(var::surfaceFx, 0xFFFFFF);
    Fill(var::surfaceButton, 0xFFFFFF);
    // surfaceClear runs first, then an explicit clear to alpha 0, so the shade surface holds the
    // rectangle and nothing else.
    RunScript(code::vnx_Script_surfaceClear, m_controller, {Global(var::surfaceShade)});
    CallBuiltinNamed("surface_set_target", {Global(var::surfaceShade)});
    CallBuiltinNamed("draw_clear_alpha", {SValue::Real(0), SValue::Real(0)});
    CallBuiltinNamed("draw_set_colour", {SValue::Real(0xFFFFFF)});
    CallBuiltinNamed("draw_rectangle", {SValue::Real(10), SValue::Real(10), SValue::Real(29), SValue::Real(29), SValue::Real(0)});
    CallBuiltinNamed("surface_reset_target");
    RunEvent(code::vnx_Object_objControlerN_Draw_0, m_controller);
    for (int32_t slot : {var::surfaceFx, var::surfaceButton}) {
        EXPECT_EQ(Pixel(slot, 20, 20) & 0xFFFFFFu, 0u) << slot;
        EXPECT_EQ(Pixel(slot, 60, 60) & 0xFFFFFFu, 0xFFFFFFu) << slot;
    }
    EXPECT_EQ(LastErrorText(), "");
}

// A lost surface: the bracket around it stays balanced and the next Draw
// makes it again.
TEST_F(ControllerDraw, ALostSurfaceIsMadeAgainWithoutUnbalancingTheSurfaceStack) {
    // Each of the four work surfaces is freed in turn. A set and reset on the freed one must raise
    // no error, and a set and reset on the live pause surface right after shows the pair still
    // pops its own target.
    Boot(room::rmMain);
    for (int32_t slot : {var::surfaceButton, var::surfaceFx, var::surfaceShade, var::surfaceDissipate}) {
        SCOPED_TRACE(slot);
        CallBuiltinNamed("surface_free", {Global(slot)});
        ASSERT_FALSE(CallBuiltinNamed("surface_exists", {Global(slot)}).ToBool());
        RunScript(code::vnx_Script_surfaceSet, m_controller, {Global(slot)});
        RunScript(code::vnx_Script_surfaceReset, m_controller);
        ASSERT_EQ(LastErrorText(), "");
        // A set that took place still pops.
        RunScript(code::vnx_Script_surfaceSet, m_controller, {Global(var::surfacePause)});
        RunScript(code::vnx_Script_surfaceReset, m_controller);
        // Frames returns how many frames ran. The surface must exist again after these two, which
        // means a Draw made it anew.
        EXPECT_EQ(Frames(2), 2);
        EXPECT_TRUE(CallBuiltinNamed("surface_exists", {Global(slot)}).ToBool());
        EXPECT_EQ(LastErrorText(), "");
    }
}

// ---- main camera --------------------------------------------------------------------------

class Camera : public Controller {
protected:
    // A player and its camera in the level room (480 wide), the player in the shaft.
    void Place() {
        // Any room player is kept; only when there is none is one made at (240, 176). The globals
        // put the player at (240, 400) facing right, with no focus, death or ending.
        Boot(room::rmMain);
        m_player = FirstOf(object::objPlayer_n);
        if (!m_player) m_player = Make(object::objPlayer_n, 240, 176);
        ASSERT_NE(m_player, nullptr);
        SetGlobal(var::death, 0);
        SetGlobal(var::ending, 0);
        SetGlobal(var::pCamFocus, -1);
        SetGlobal(var::plx, 240);
        SetGlobal(var::ply, 400);
        SetGlobal(var::plxDir, 1);
        // The camera is made through the game's own instance_create script with the controller as
        // caller, so it is set up from the globals just written.
        const SValue id = RunScript(code::vnx_Script_instance_create, m_controller,
                                    {SValue::Real(240), SValue::Real(400), SValue::Real(object::camMain)});
        m_camera = Instance_IdMap.Find(id.ToInt32());
        ASSERT_NE(m_camera, nullptr);
    }
    // Only the camera's Step runs, not a whole frame, so the globals a test writes are exactly
    // what the camera reads.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) RunEvent(code::vnx_Object_camMain_Step_0, m_camera);
    }
    CInstance* m_player = nullptr;
    CInstance* m_camera = nullptr;
};

// The camera reads a room width of 480 and a look-ahead (daop) of 24. A player strictly between x
// 160 and 320, facing either way, aims the camera at the middle 240 with an x slowdown of 10. At
// 160 or 320 the preset 123 stays with slowdown 1. At 100 and 400 the target is 80 and 400.
TEST_F(Camera, InTheShaftTheTargetIsTheMiddleWhateverTheFacing) {
    Place();
    EXPECT_EQ(Var(m_camera, var::roomw), 480);
    EXPECT_EQ(Var(m_camera, var::daop), 24);
    const struct {
        double plx, dir, pointX, slowX;
    } cases[] = {{161, 1, 240, 10}, {200, -1, 240, 10}, {319, 1, 240, 10}, {250, 1, 240, 10},
                 {160, 1, 123, 1},  {320, -1, 123, 1},  {100, 1, 80, 1},    {400, 1, 400, 1}};
    for (const auto& c : cases) {
        // Every case starts from the same camera state, so the expected values do not depend on
        // the case before.
        SetVar(m_camera, var::xx, 240);
        SetVar(m_camera, var::camPointx, 123);
        SetGlobal(var::plx, c.plx);
        SetGlobal(var::plxDir, c.dir);
        SetVar(m_camera, var::xAhead, 16);
        SetVar(m_camera, var::centered, 0);
        Step();
        EXPECT_EQ(Var(m_camera, var::camPointx), c.pointX) << c.plx;
        EXPECT_EQ(Var(m_camera, var::camSlowdownX), c.slowX) << c.plx;
    }
    EXPECT_EQ(LastErrorText(), "");
}

// Seed 11 fixes the offsets drawn over 400 steps. The x offset spans half the amount cut to a
// whole number, and the y offset the amount cut to a whole number: 5 gives -2..2 and -5..5, 1
// gives 0 and -1..1, 4.9 gives -2..2 and -4..4.
TEST_F(Camera, TheShakeIsHalfAsWideAsItIsHighAndEndsWithAlarmZero) {
    Place();
    Reseed(11);
    const struct {
        double amount;
        int lowX, highX, lowY, highY;
    } cases[] = {{5, -2, 2, -5, 5}, {1, 0, 0, -1, 1}, {4.9, -2, 2, -4, 4}};
    for (const auto& c : cases) {
        SetVar(m_camera, var::camShake, 1);
        SetVar(m_camera, var::camShakeAmt, c.amount);
        std::set<int> xs, ys;
        for (int i = 0; i < 400; ++i) {
            Step();
            xs.insert(int(std::lround(Var(m_camera, var::xxFinal) - Var(m_camera, var::xx))));
            ys.insert(int(std::lround(Var(m_camera, var::yyFinal) - Var(m_camera, var::yy))));
        }
        EXPECT_EQ(*xs.begin(), c.lowX) << c.amount;
        EXPECT_EQ(*xs.rbegin(), c.highX) << c.amount;
        // Only the x set is checked for gaps: every whole offset between its ends must have come
        // up at least once.
        EXPECT_EQ(int(xs.size()), c.highX - c.lowX + 1) << c.amount;
        EXPECT_EQ(*ys.begin(), c.lowY) << c.amount;
        EXPECT_EQ(*ys.rbegin(), c.highY) << c.amount;
    }
    // Alarm 0 clears both shake values. After the next Step the final x has no offset left.
    RunEvent(code::vnx_Object_camMain_Alarm_0, m_camera);
    EXPECT_EQ(Var(m_camera, var::camShake), 0);
    EXPECT_EQ(Var(m_camera, var::camShakeAmt), 0);
    Step();
    EXPECT_EQ(Var(m_camera, var::xxFinal), Var(m_camera, var::xx));
}

// A player 5000 above the top still leaves the camera at y 142 or below it, never above.
TEST_F(Camera, TheTargetHonoursTheTopTheLevelEndTheFocusAndTheEnding) {
    Place();
    // Never above 142, however high the player.
    SetGlobal(var::ply, -5000);
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_GE(Var(m_camera, var::yy), 142);
    }
    // A level end of -1 (or anything up to one half) imposes no limit; a real one does.
    const struct {
        double roomEnd, ply, pointY;
    } ends[] = {{-1, 9000, 9024}, {0.5, 9000, 9024}, {5000, 9000, 5000}, {5000, 3000, 3024}};
    for (const auto& e : ends) {
        SetVar(m_camera, var::roomEnd, e.roomEnd);
        SetVar(m_camera, var::yy, 8000);
        SetGlobal(var::ply, e.ply);
        Step();
        EXPECT_EQ(Var(m_camera, var::camPointy), e.pointY) << e.roomEnd;
        // The eased y is only checked when the cap is real and the player is past it.
        if (e.roomEnd > 1 && e.ply > e.roomEnd) { EXPECT_LE(Var(m_camera, var::yy), e.roomEnd); }
    }
    SetVar(m_camera, var::roomEnd, -1);
    // A focus point steers the target, slowly across.
    CInstance* focus = Make(object::camLocker, 0, 0);
    SetVar(focus, var::pointerx, 222);
    SetVar(focus, var::pointery, 777);
    // The focus is named by instance id. The step takes its pointer as the target and gives x a
    // slowdown of 15.
    SetGlobal(var::pCamFocus, focus->id);
    Step();
    EXPECT_EQ(Var(m_camera, var::camPointx), 222);
    EXPECT_EQ(Var(m_camera, var::camPointy), 777);
    EXPECT_EQ(Var(m_camera, var::camSlowdownX), 15);
    SetGlobal(var::pCamFocus, -1);
    // During the ending the camera's own position stands still while its eased one moves.
    SetGlobal(var::ending, 1);
    // Snapshots taken before three ending steps: x and y must stay put while the eased yy moves
    // toward the player now at 2000.
    const double x = Builtin(m_camera, "x"), y = Builtin(m_camera, "y"), yy = Var(m_camera, var::yy);
    SetGlobal(var::ply, 2000);
    Step(3);
    EXPECT_EQ(Builtin(m_camera, "x"), x);
    EXPECT_EQ(Builtin(m_camera, "y"), y);
    EXPECT_NE(Var(m_camera, var::yy), yy);
    EXPECT_EQ(LastErrorText(), "");
}

// A collision with a side locker at y 3000 snaps the target, the eased yy and the camera's own y
// to 3000 and sets sideLocked. The two global flags stay 0.
TEST_F(Camera, ASideLockerHoldsTheHeightUntilTheCameraLeavesEveryLocker) {
    Place();
    CInstance* locker = Make(object::sideCamLocker, 80, 3000);
    SetBuiltin(locker, "mask_index", game::sprite::sprCamLocker);
    SetVar(m_camera, var::camPointy, 500);
    // The collision routine carries the object's identifier in its name. The locker is passed as
    // the other instance.
    RunEvent(code::vnx_Object_camMain_Collision_c201c105_368c_4c2c_bcc6_54764bf91cf8, m_camera, locker);
    EXPECT_EQ(Var(m_camera, var::camPointy), 3000);
    EXPECT_EQ(Var(m_camera, var::yy), 3000);
    EXPECT_EQ(Builtin(m_camera, "y"), 3000);
    EXPECT_EQ(Var(m_camera, var::sideLocked), 1);
    EXPECT_EQ(GlobalReal(var::achNoSideroom), 0);
    EXPECT_EQ(GlobalReal(var::easter), 0);
    // Locked already: a second locker moves only the target.
    CInstance* lower = Make(object::sideCamLocker, 80, 3160);
    // Already locked, a second locker at 3160 changes only the target; yy stays at 3000.
    RunEvent(code::vnx_Object_camMain_Collision_c201c105_368c_4c2c_bcc6_54764bf91cf8, m_camera, lower);
    EXPECT_EQ(Var(m_camera, var::camPointy), 3160);
    EXPECT_EQ(Var(m_camera, var::yy), 3000);
    // Away from every locker: straight back onto the player.
    SetBuiltin(m_camera, "x", 240);
    SetBuiltin(m_camera, "y", 600);
    SetGlobal(var::plx, 300);
    SetGlobal(var::ply, 600);
    SetGlobal(var::plxDir, 1);
    Step();
    EXPECT_EQ(Var(m_camera, var::sideLocked), 0);
    EXPECT_EQ(Var(m_camera, var::camPointy), 624);
    EXPECT_EQ(Var(m_camera, var::yy), 624);
    // The camera was moved to (240, 600), away from both lockers. One step clears the lock and
    // snaps both axes onto the player: y is 600 + 24 and x is capped at 240.
    EXPECT_EQ(Var(m_camera, var::camPointx), 240);  // 300 + 16, lowered to 480 - 240
    EXPECT_EQ(Var(m_camera, var::xx), 240);
}

// In ending mode 1 the look-ahead falls by 0.5 a step, from 24 to -200. The 1000-step guard stops
// the loop should it never get there.
TEST_F(Camera, TheEndingPanRisesTwoHundredAboveThePlayerAndComesBack) {
    Place();
    SetVar(m_camera, var::endingCamera, 1);
    int steps = 0;
    while (Var(m_camera, var::daop) > -200 && steps < 1000) {
        Step();
        ++steps;
    }
    // Credits are spawned one step after daop reaches -200, which also takes control away and
    // leaves the player's xx at 240.
    EXPECT_EQ(steps, 448);  // (24 + 200) / 0.5
    EXPECT_EQ(Var(m_camera, var::creditSpawn), 0);
    Step();
    EXPECT_EQ(Var(m_camera, var::creditSpawn), 1);
    EXPECT_EQ(GlobalReal(var::noControl), 1);
    EXPECT_EQ(Var(m_player, var::xx), 240);
    SetVar(m_camera, var::endingCamera, 2);
    steps = 0;
    // In mode 2 the look-ahead climbs back by 0.5 a step. The step after it reaches 24 switches to
    // mode 3 and gives control back.
    while (Var(m_camera, var::endingCamera) == 2 && steps < 1000) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 449);  // 448 steps up to 24, then the one that ends the pan
    EXPECT_EQ(Var(m_camera, var::daop), 24);
    EXPECT_EQ(Var(m_camera, var::endingCamera), 3);
    EXPECT_EQ(GlobalReal(var::noControl), 0);
}

// The result room has no player, so making the camera must record a missing-instance error that
// names objPlayer_n.
TEST_F(Camera, ACameraWithoutAPlayerIsTheMissingInstanceError) {
    Boot(room::rmResult);
    ASSERT_EQ(FirstOf(object::objPlayer_n), nullptr);
    RunScript(code::vnx_Script_instance_create, m_controller, {SValue::Real(0), SValue::Real(0), SValue::Real(object::camMain)});
    EXPECT_NE(LastErrorText().find("Unable to find any instance for object index '0' name 'objPlayer_n'"), std::string::npos);
}

// ---- controller: pause, bookkeeping and alarms --------------------------------------------

// Escape in one frame is a pause request that the next frame's Begin Step takes.
TEST_F(ControllerDraw, PauseTakesThePictureStopsTheWorldAndOpensTheMenu) {
    // The pause surface is freed first, so its creation during the pause can be seen. The
    // sound-call count is taken before the key, so exactly one more call is expected.
    Boot(room::rmMain);
    CInstance* bystander = Probe(10, 10);
    SetGlobal(var::noControl, 0);
    SetGlobal(var::death, 0);
    CallBuiltinNamed("surface_free", {Global(var::surfacePause)});
    const int sounds = RoutineCalls("vnx_Script_soundPlayOL");
    PressKey(27);
    Frames(1);
    ReleaseKey(27);
    // The request made during this frame has not been taken yet.
    EXPECT_EQ(GlobalReal(var::isPaused), 0);  // the request waits for the next Begin Step
    Frames(1);
    EXPECT_EQ(GlobalReal(var::isPaused), 1);
    EXPECT_EQ(GlobalReal(var::pauseInput), 0);
    EXPECT_TRUE(CallBuiltinNamed("surface_exists", {Global(var::surfacePause)}).ToBool());
    CInstance* menu = Instance_IdMap.Find(int32_t(Var(m_controller, var::pauseMenu)));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectIndex, object::objPauseMenu);
    EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), sounds + 1);
    // The pause deactivates other instances, and Exists reads false for a deactivated one.
    EXPECT_FALSE(Exists(bystander));  // deactivated
    // Enter resumes: everything back, the jump carried over suppressed.
    PressKey(13);
    Frames(2);
    ReleaseKey(13);
    EXPECT_EQ(GlobalReal(var::isPaused), 0);
    EXPECT_TRUE(Exists(bystander));
    EXPECT_EQ(Var(m_controller, var::afterPause), 1);
    // A jump released ends it: a finger on the jump zone, lifted.
    for (int i = 0; i < 16; ++i) g_GUI.transform[i] = (i % 5 == 0) ? 1 : 0;  // device pixels are GUI units
    // The finger is held down for one frame, with afterPause still 1, then lifted; only the lift
    // clears it.
    IO_SetDevicePosition(0, 150, 200);
    IO_SetRawButtons(0, 1);
    Frames(1);
    EXPECT_EQ(Var(m_controller, var::afterPause), 1);
    IO_SetRawButtons(0, 0);
    Frames(1);
    EXPECT_EQ(Var(m_controller, var::afterPause), 0);
    EXPECT_EQ(LastErrorText(), "");
}

// A pause request is taken only in the level room, the menu room and rmGroundDouble, and only with
// control. With death set it gives afterPause 1 instead of a pause. In every case the request is
// cleared within the frame.
TEST_F(Controller, PauseRequestsCountOnlyInThePlayAndSurfaceRoomsWithControl) {
    const struct {
        int32_t where;
        double noControl, death;
        double paused, afterPause;
    } cases[] = {
        {room::rmMain, 0, 0, 1, 0},      {room::rmMenu, 0, 0, 1, 0},       {room::rmGroundDouble, 0, 0, 1, 0},
        {room::rmResult, 0, 0, 0, 0},    {room::rmPlayMenu, 0, 0, 0, 0},   {room::rmInit, 0, 0, 0, 0},
        {room::rmMain, 1, 0, 0, 0},      {room::rmMain, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.where) + " noControl " + std::to_string(c.noControl) + " death " + std::to_string(c.death));
        Boot(room::rmMenu);
        // The boot room is left at once, so roomDestSet is set on its boot object, when present,
        // to stay in it for the request frame.
        if (c.where == room::rmInit) {
            // The boot room is left at once; stay in it by making it again without its boot object.
            GoTo(room::rmInit);
            if (CInstance* boot = FirstOf(object::objInitRm)) SetVar(boot, var::roomDestSet, 1);
        } else if (Room_CurrentIndex != c.where) {
            GoTo(c.where);
        }
        SetGlobal(var::noControl, c.noControl);
        SetGlobal(var::death, c.death);
        SetVar(m_controller, var::afterPause, 0);
        // Counted before the request, so the check that follows expects one more menu exactly when
        // a pause happens.
        const int menus = CountOf(object::objPauseMenu);
        SetGlobal(var::pauseInput, 1);
        Frames(1);
        EXPECT_EQ(GlobalReal(var::isPaused), c.paused);
        EXPECT_EQ(Var(m_controller, var::afterPause), c.afterPause);
        EXPECT_EQ(GlobalReal(var::pauseInput), 0);
        EXPECT_EQ(CountOf(object::objPauseMenu), menus + int(c.paused));
        // Dropped, not deferred: control given back, no pause follows.
        SetGlobal(var::noControl, 0);
        // Control is given back with no new request. The pause state must not change, which shows
        // the dropped request is not kept for later.
        Frames(1);
        EXPECT_EQ(GlobalReal(var::isPaused), c.paused);
        End();
    }
}

// With the SetUp device model, a focus loss registered the way the shell does it pauses within two
// frames.
TEST_F(Controller, LosingFocusPausesOnTheDevicesThatReportIt) {
    Boot(room::rmMain);
    SetGlobal(var::noControl, 0);
    Platform_RegisterPauseEvent();  // what the shell does when the application resigns
    Frames(2);
    EXPECT_EQ(GlobalReal(var::isPaused), 1);
    End();
    // With this older model the same focus loss must not pause. TearDown restores the model.
    IOS_SetDeviceModel("iPhone1,1");  // an older phone: device code 0
    Boot(room::rmMain);
    SetGlobal(var::noControl, 0);
    Platform_RegisterPauseEvent();
    Frames(2);
    EXPECT_EQ(GlobalReal(var::isPaused), 0);
}

// With isPaused set, alarms 0 to 7 hold their count of 1 for ten frames, while alarm 8 counts down
// from 3 and ends at -1.
TEST_F(Controller, WhilePausedAlarmsZeroToSevenStandStillAndAlarmEightRuns) {
    Boot(room::rmMain);
    SetGlobal(var::isPaused, 1);
    for (int k = 0; k <= 7; ++k) m_controller->alarm[k] = 1;
    m_controller->alarm[8] = 3;
    SetGlobal(var::stammoRepDelay, 5);
    Frames(10);
    for (int k = 0; k <= 7; ++k) EXPECT_EQ(m_controller->GetAlarm(k), 1) << k;
    // -1 means alarm 8 reached zero and is no longer set.
    EXPECT_EQ(m_controller->GetAlarm(8), -1);
    EXPECT_EQ(GlobalReal(var::stammoRepDelay), 5);
    SetGlobal(var::isPaused, 0);
    Frames(1);
    // stammoRepDelay stayed at 5 through the paused frames and is 0 after one unpaused frame, once
    // alarm 1 has been let run.
    EXPECT_EQ(GlobalReal(var::stammoRepDelay), 0);  // alarm 1 fired
}

// Each table row puts 3 pending units in column 1 of row r of ug. One unit is applied per frame
// with one notice, so three frames use them all and the fourth changes nothing. Each unit adds the
// row's heal to hit points, its ammo to ammo and its hpMax to the maximum.
TEST_F(Controller, PendingItemsApplyOneUnitAStepWithANotice) {
    Boot(room::rmMenu);
    WithoutThePlayer();
    SetGlobal(var::plx, 50);
    SetGlobal(var::ply, 60);
    const struct {
        int32_t row;
        double ammo, hpMax, type, amount;  // ammo and hpMax: the change per unit
        double heal;                       // the hit points healed per unit
    } rows[] = {{100, 0, 0, 1, 1, 1}, {101, 1, 0, 0, 1, 0}, {102, 0, 0, 1, 2, 2},
                {103, 2, 0, 0, 2, 0}, {104, 1, 0, 2, 1, 1}, {105, 0, 1, 1, 1, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        // Row 100, column 1 is flat index 100 * 32000 + 1 = 3200001.
        SetGlobal(var::ug, 3, r.row * 32000 + 1);
        SetGlobal(var::ammo, 4);
        // Hit points start at 1 against a maximum of 8, so three heals of 2 reach 7 and none is
        // cut short.
        SetGlobal(var::playerHpMax, 8);  // room for every heal: no heart pieces
        SetGlobal(var::playerHp, 1);
        SetGlobal(var::heartPiece, 0);
        SetGlobal(var::heartPieceMax, 4);
        const int notices = CountOf(object::itemNotif);
        for (int step = 1; step <= 4; ++step) {
            // The heal of a step leaves its amount on the controller (the caller).
            SetVar(m_controller, var::hpGain, -1);
            Frames(1);
            // Units applied after a given frame: step 1 gives 1, step 2 gives 2, steps 3 and 4
            // give 3.
            const int applied = step < 3 ? step : 3;
            EXPECT_EQ(GlobalReal(var::ug, r.row * 32000 + 1), 3 - applied) << step;
            EXPECT_EQ(CountOf(object::itemNotif), notices + applied) << step;
            // hpGain is reset to -1 before each frame. It holds the heal only on a frame that
            // applied a healing unit.
            EXPECT_EQ(Var(m_controller, var::hpGain), step <= 3 && r.heal > 0 ? r.heal : -1) << step;
            EXPECT_EQ(GlobalReal(var::playerHp), 1 + applied * r.heal) << step;
            EXPECT_EQ(GlobalReal(var::ammo), 4 + applied * r.ammo) << step;
            // When a row adds ammo, stammo must equal the new ammo; for other rows the line
            // compares stammo with itself and checks nothing.
            EXPECT_EQ(GlobalReal(var::stammo), r.ammo > 0 ? GlobalReal(var::ammo) : GlobalReal(var::stammo)) << step;
            EXPECT_EQ(GlobalReal(var::playerHpMax), 8 + applied * r.hpMax) << step;
        }
        CInstance* notice = Instance_IdMap.Find(int32_t(Var(m_controller, var::myNotif)));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(Var(notice, var::notifType), r.type);
        EXPECT_EQ(Var(notice, var::notifAmount), r.amount);
        EXPECT_EQ(Builtin(notice, "x"), 50);
    }
}

TEST_F(Controller, TheGemStreakWarningAndTheGemHighBoost) {
    Boot(room::rmMenu);
    WithoutThePlayer();
    // Time stop keeps the streak timer at whatever the test writes, so each warning frame reads it
    // unchanged.
    SetGlobal(var::pTimeStop, 1);  // the streak timer stands still
    const struct {
        double timer, warning;
    } timers[] = {{119, 1}, {120, 0}, {119.5, 1}, {300, 0}};
    SetGlobal(var::gemStreak, 0);
    // The low-streak warning is on below 120 and off at 120 or above: 119 and 119.5 warn, 120 and
    // 300 do not.
    for (const auto& t : timers) {
        SetGlobal(var::gemStreakTimer, t.timer);
        Frames(1);
        EXPECT_EQ(Var(m_controller, var::gemStreakLowNotif), t.warning) << t.timer;
    }
    const struct {
        double streak, threshold, level;
    } streaks[] = {{9, 10, 0}, {10, 10, 1}, {11, 10, 1}, {9.5, 10, 0}};
    SetGlobal(var::gemStreakTimer, 300);
    // A streak of at least the threshold (10 or 11 against 10) sets both gemHigh and the gun level
    // to 1; 9 and 9.5 leave them at 0.
    for (const auto& s : streaks) {
        SetGlobal(var::gemStreak, s.streak);
        SetGlobal(var::gemStreakThreshold, s.threshold);
        Frames(1);
        EXPECT_EQ(GlobalReal(var::gemHigh), s.level) << s.streak;
        EXPECT_EQ(GlobalReal(var::pGunLevel), s.level) << s.streak;
        // The gun in use follows the level: its damage is the table's entry.
        const int32_t row = int32_t(GlobalReal(var::pGunType));
        EXPECT_EQ(GlobalReal(var::pBulDamage), GlobalReal(var::bStatDamage, row * 32000 + int32_t(s.level))) << s.streak;
    }
    // Time running again: the timer counts down and the streak ends at 0.
    SetGlobal(var::pTimeStop, 0);
    // With time running, the timer drops by one each frame: 2, then 1, then 0. At 0 the streak is
    // ended.
    SetGlobal(var::gemStreakTimer, 2);
    Frames(1);
    EXPECT_EQ(GlobalReal(var::gemStreakTimer), 1);
    Frames(1);
    EXPECT_EQ(GlobalReal(var::gemStreakTimer), 0);
    EXPECT_EQ(GlobalReal(var::gemStreak), 0);
}

TEST_F(Controller, TheAlarmsCarryHitStopAndTheEnding) {
    Boot(room::rmMain);
    // Hit-stop over.
    SetBuiltin(m_controller, "room_speed", 30);
    // Alarm 0 ends the slowdown: room speed goes back to 60 and slown to 0.
    SetVar(m_controller, var::slown, 30);
    m_controller->alarm[0] = 1;
    Frames(1);
    EXPECT_EQ(Builtin(m_controller, "room_speed"), 60);
    EXPECT_EQ(Var(m_controller, var::slown), 0);
    // The ending: alarms 3, 7 and 6 from alarm 5. Alarms 7 and 6, set inside a
    // lower alarm's event, are counted down in that same frame.
    m_controller->alarm[5] = 1;
    Frames(1);
    EXPECT_EQ(CountOf(object::endingSparkle), 1);
    // Alarm 3 is below 5, so it is not counted down in the frame it is set and reads 180. Alarms 7
    // and 6 already read one step less than they were set to.
    EXPECT_EQ(m_controller->GetAlarm(3), 180);
    EXPECT_EQ(m_controller->GetAlarm(7), 299);
    EXPECT_EQ(m_controller->GetAlarm(6), 521);
    int wallAt = -1, musicAt = -1, creditAt = -1;
    // Each effect is recorded on the first frame it is seen. The three frame numbers must match
    // the alarm counts read above.
    for (int frame = 1; frame <= 530; ++frame) {
        Frames(1);
        if (wallAt < 0 && GlobalReal(var::wallTile) == game::sprite::sprTile1) wallAt = frame;
        if (musicAt < 0 && GlobalReal(var::bgm) == game::sound::bgmCredits) musicAt = frame;
        if (creditAt < 0 && CountOf(object::Credit) > 0) creditAt = frame;
    }
    EXPECT_EQ(wallAt, 180);
    EXPECT_EQ(musicAt, 299);
    EXPECT_EQ(creditAt, 521);
    EXPECT_EQ(LastErrorText(), "");
}

// A negative ammo count is brought back to 0 within one frame.
TEST_F(Controller, AmmunitionNeverStaysBelowZero) {
    Boot(room::rmMenu);
    SetGlobal(var::ammo, -3);
    Frames(1);
    EXPECT_EQ(GlobalReal(var::ammo), 0);
}

// ---- controller: keys ---------------------------------------------------------------------

TEST_F(Controller, ArrowsAndShiftBecomeTheControllersFlags) {
    // Right (39) and left (37) have held and pressed flags only. Shift (16) sets the up flags,
    // released included; -1 marks that a key has no released flag.
    Boot(room::rmMain);
    const struct {
        int32_t key, held, pressed, released;
    } keys[] = {{39, var::vkRightHeld, var::vkRightPressed, -1},
                {37, var::vkLeftHeld, var::vkLeftPressed, -1},
                {16, var::vkUpHeld, var::vkUpPressed, var::vkUpReleased}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        // The shell queues the press once and holds the key before every step while it is down.
        PressKey(k.key);
        // The hold is repeated before every frame the key stays down, as the shell does.
        IO_HoldKey(k.key);
        Frames(1);
        EXPECT_EQ(Var(m_controller, k.held), 1);
        EXPECT_EQ(Var(m_controller, k.pressed), 1);
        // Cleared by hand, so the next frames can show that holding alone never sets the pressed
        // flag again.
        SetVar(m_controller, k.pressed, 0);  // what the input script does after use
        for (int i = 0; i < 3; ++i) {
            IO_HoldKey(k.key);
            Frames(1);
        }
        EXPECT_EQ(Var(m_controller, k.held), 1);
        EXPECT_EQ(Var(m_controller, k.pressed), 0);
        ReleaseKey(k.key);
        Frames(1);
        EXPECT_EQ(Var(m_controller, k.held), 0);
        // The released flag is checked only for the key that has one.
        if (k.released >= 0) { EXPECT_EQ(Var(m_controller, k.released), 1); }
    }
}

// A key's event sets the request; pauseInput itself never lives past the
// next Begin Step, so it is seen on the event routine directly.
TEST_F(Controller, EscapeEnterAndOnAndroidBackspaceAskForAPause) {
    // The result room drops requests at its Begin Step, so pauseInput is read right after each key
    // routine runs on its own.
    Boot(room::rmResult);  // a room where the request is dropped
    const struct {
        int32_t routine;
        double android, request;
    } cases[] = {{code::vnx_Object_objControlerN_KeyPress_27, 0, 1},
                 {code::vnx_Object_objControlerN_KeyPress_13, 0, 1},
                 {code::vnx_Object_objControlerN_KeyPress_8, 0, 0},
                 {code::vnx_Object_objControlerN_KeyPress_8, 1, 1}};
    // Escape and Enter always request a pause. Backspace does so only with isAndroid set.
    for (const auto& c : cases) {
        SetGlobal(var::pauseInput, 0);
        SetGlobal(var::isAndroid, c.android);
        RunEvent(c.routine, m_controller);
        EXPECT_EQ(GlobalReal(var::pauseInput), c.request) << c.routine;
    }
    // Through the keyboard pass: pressed twice in a frame, one request, gone after the next Begin Step.
    SetGlobal(var::isAndroid, 0);
    // Two presses reach the controller in one frame but leave a single request. The next Begin
    // Step clears it without pausing, as this room drops it.
    PressKey(27);
    ReleaseKey(27);
    PressKey(27);
    Frames(1);
    EXPECT_EQ(GlobalReal(var::pauseInput), 1);
    Frames(1);
    EXPECT_EQ(GlobalReal(var::pauseInput), 0);
    EXPECT_EQ(GlobalReal(var::isPaused), 0);
}

// With debug mode off, the five debug keys change none of the three flags, leave the room as it
// was, play no sound and write no save file.
TEST_F(Controller, DebugKeysDoNothingWithoutDebugMode) {
    Boot(room::rmMain);
    SetGlobal(var::debugMode, 0);
    SetGlobal(var::isPC, 1);
    SetGlobal(var::noBgm, -1);
    SetGlobal(var::disp4x3, 1);
    SetGlobal(var::toggleGuncut, 1);
    const int sounds = RoutineCalls("vnx_Script_soundPlayOL");
    // Each key is pressed for one frame and released for the next.
    for (int32_t key : {90, 82, 80, 76, 71}) {
        PressKey(key);
        Frames(1);
        ReleaseKey(key);
        Frames(1);
    }
    EXPECT_EQ(GlobalReal(var::noBgm), -1);
    EXPECT_EQ(GlobalReal(var::disp4x3), 1);
    EXPECT_EQ(GlobalReal(var::toggleGuncut), 1);
    EXPECT_EQ(Room_CurrentIndex, room::rmMain);
    EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), sounds);
    // No save.ini exists in the test's folder, so nothing was saved.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "save.ini"));
}

// Each debug toggle turns 1 into -1 and any other value, 0 included, into 1.
TEST_F(Controller, TheDebugTogglesFlipBetweenOnAndOffEvenFromZero) {
    Boot(room::rmMain);
    SetGlobal(var::debugMode, 1);
    SetGlobal(var::isPC, 1);
    SetGlobal(var::pcDispScale, 2);
    // Sets element 5 of OLchannel to 0.
    SetGlobal(var::OLchannel, 0, 5);
    const struct {
        int32_t routine, flag;
        double before, after;
    } cases[] = {{code::vnx_Object_objControlerN_KeyPress_90, var::noBgm, -1, 1},
                 {code::vnx_Object_objControlerN_KeyPress_90, var::noBgm, 1, -1},
                 {code::vnx_Object_objControlerN_KeyPress_90, var::noBgm, 0, 1},
                 {code::vnx_Object_objControlerN_KeyPress_71, var::toggleGuncut, 1, -1},
                 {code::vnx_Object_objControlerN_KeyPress_71, var::toggleGuncut, 0, 1},
                 {code::vnx_Object_objControlerN_KeyPress_76, var::disp4x3, 1, -1},
                 {code::vnx_Object_objControlerN_KeyPress_76, var::disp4x3, 0, 1}};
    // The key routines run directly on the controller, not through the keyboard.
    for (const auto& c : cases) {
        SetGlobal(c.flag, c.before);
        RunEvent(c.routine, m_controller);
        EXPECT_EQ(GlobalReal(c.flag), c.after) << c.routine << " from " << c.before;
    }
    // The music setting is kept in the save file.
    SetGlobal(var::noBgm, -1);
    // Turning the music off from -1 writes nobgm as 1 to the save file.
    RunEvent(code::vnx_Object_objControlerN_KeyPress_90, m_controller);
    EXPECT_NE(ReadFile(m_folder / "save.ini").find("nobgm=\"1.000000\""), std::string::npos) << ReadFile(m_folder / "save.ini");
    // The 4:3 window is a PC thing only.
    SetGlobal(var::isPC, 0);
    // With isPC at 0, the 4:3 toggle leaves disp4x3 at 1.
    SetGlobal(var::disp4x3, 1);
    RunEvent(code::vnx_Object_objControlerN_KeyPress_76, m_controller);
    EXPECT_EQ(GlobalReal(var::disp4x3), 1);
    // R abandons the run.
    SetGlobal(var::area, 3);
    // R sets area to 0 at once. The room changes to the menu only on the next frame.
    RunEvent(code::vnx_Object_objControlerN_KeyPress_82, m_controller);
    EXPECT_EQ(GlobalReal(var::area), 0);
    Frames(1);
    EXPECT_EQ(Room_CurrentIndex, room::rmMenu);
}

// ---- controller: drawing ------------------------------------------------------------------

// Draw and Draw GUI pick the same HUD: the top band with side panels only
// where a 4:3 screen has room for them.
TEST_F(Controller, DrawAndDrawGuiAgreeOnTheHud) {
    // Panels (the top and side HUD scripts) are drawn only for a PC or tablet with disp4x3 at 1,
    // lowSpec at -1 and no isAndroid. Every other case draws the plain HUD once instead.
    Boot(room::rmMain);
    // The touch buttons are seen through their sprite calls: the left button
    // carries a marker sprite, and the tablet's layouts sit at x 500 where the
    // phone's jump button sits at 114.
    static std::vector<double> buttonsAt;
    // Only draw_sprite calls with sprite 9001, the marker put in the three button sprite slots,
    // are recorded, with their x.
    Function_Replace("draw_sprite", [](SValue& result, CInstance*, CInstance*, int, SValue* args) {
        if (args[0].ToReal() == 9001) buttonsAt.push_back(args[2].ToReal());
        result.SetReal(0);
    });
    SetGlobal(var::touchButtonShow, 1);
    // Writes the instance's slots directly, giving each button the marker sprite and placing the
    // tablet buttons at x 500, 600 and 700.
    for (int32_t slot : {var::spriteLeft, var::spriteRight, var::spriteJump}) m_controller->GetOrAddSlot(slot)->SetReal(9001);
    m_controller->GetOrAddSlot(var::leftButtonx)->SetReal(500);
    m_controller->GetOrAddSlot(var::rightButtonx)->SetReal(600);
    m_controller->GetOrAddSlot(var::upButtonx)->SetReal(700);
    // Counts recorded calls at one x. Tests compare counts taken before and after a draw, so calls
    // from earlier cases do not matter.
    auto drawn = [](double x) { return int(std::count(buttonsAt.begin(), buttonsAt.end(), x)); };
    const struct {
        double pc, tablet, disp4x3, lowSpec, android;
        bool panels;
    } cases[] = {
        {1, 0, 1, -1, 0, true},   {1, 0, -1, -1, 0, false}, {1, 0, 1, 1, 0, false},  {0, 1, 1, -1, 0, true},
        {0, 1, -1, -1, 0, false}, {0, 1, 1, -1, 1, false},  {0, 1, 1, 1, 0, false},  {0, 0, 1, -1, 0, false},
    };
    // The numbers in the trace make each failing case identifiable.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pc) + std::to_string(c.tablet) + std::to_string(c.disp4x3) + std::to_string(c.lowSpec) +
                     std::to_string(c.android));
        SetGlobal(var::isPC, c.pc);
        SetGlobal(var::isTablet, c.tablet);
        SetGlobal(var::disp4x3, c.disp4x3);
        SetGlobal(var::lowSpec, c.lowSpec);
        SetGlobal(var::isAndroid, c.android);
        SetGlobal(var::shaderType, 0);
        const int plain = RoutineCalls("vnx_Script_scrDrawHud"), top = RoutineCalls("vnx_Script_scrDrawHud4x3Top"),
                  side = RoutineCalls("vnx_Script_scrDrawHud4x3"), back = drawn(500);
        RunEvent(code::vnx_Object_objControlerN_Draw_0, m_controller);
        RunEvent(code::vnx_Object_objControlerN_Draw_64, m_controller);
        // Draw and Draw GUI run together here, and between them they must call the chosen HUD
        // script exactly once.
        EXPECT_EQ(RoutineCalls("vnx_Script_scrDrawHud4x3Top") - top, c.panels ? 1 : 0);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrDrawHud4x3") - side, c.panels ? 1 : 0);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrDrawHud") - plain, c.panels ? 0 : 1);
        // The left button at 500 comes from the 4:3 frame alone, whatever lowSpec or isAndroid
        // say. So the tablet low-spec case draws it once even with no panels.
        const bool frame = (c.pc > 0.5 || c.tablet > 0.5) && c.disp4x3 > 0.5;
        EXPECT_EQ(drawn(500) - back, frame && c.tablet > 0.5 ? 1 : 0);
    }
    // Draw Begin: the tablet's buttons or the phone's.
    for (double tablet : {0.0, 1.0}) {
        // Draw Begin draws the phone's jump button at 114 on a phone and the left button at 500 on
        // a tablet, never both.
        SetGlobal(var::isTablet, tablet);
        const int phone = drawn(114), front = drawn(500);
        // Runs the controller's Draw Begin routine directly, with isTablet as the only setting
        // changed.
        RunEvent(code::vnx_Object_objControlerN_Draw_72, m_controller);
        EXPECT_EQ(drawn(114) - phone, tablet > 0.5 ? 0 : 1);
        EXPECT_EQ(drawn(500) - front, tablet > 0.5 ? 1 : 0);
    }
    EXPECT_EQ(LastErrorText(), "");
}

// The phone shades its picture at the picture's own size and scales the
// shaded copy up to the screen. For every palette, over a backdrop the
// see-through texels let show, the copy scaled up has the pixels of the
// picture scaled up through the palette in one draw. The picture holds each
// colour class and a colour of none, at alphas either side of a half.
TEST_F(ControllerDraw, ThePhonesPictureShadedBeforeScalingHasThePixelsOfOneDrawThroughThePalette) {
    // The application surface is 160 x 284. The backdrop and the two targets are twice that, 320 x
    // 568, so each source texel covers 2 x 2 pixels.
    Boot(room::rmMain);
    Frames(1);
    const SValue application = SValue::Real(GR_ApplicationSurface);
    const int width = GR_Surface_GetWidth(GR_ApplicationSurface), height = GR_Surface_GetHeight(GR_ApplicationSurface);
    ASSERT_EQ(width, 160);
    ASSERT_EQ(height, 284);
    // Eight colours in cells of 20 x 20 at four alphas. Two alphas are below one half, so 8 x 2
    // cells are expected to let the backdrop show.
    const double colours[] = {0xFFFFFF, 0x0000FF, 0x000000, 0xFF0000, 0x00FF00, 0x0099FF, 0x808080, 0x33CC66};
    const double alphas[] = {1, 0.6, 0.4, 0};
    // Blending is turned off while the rectangle is drawn, so its colour and alpha replace the
    // pixels as they are. Blending and alpha are set back before the target is released.
    auto paint = [](const SValue& surface, double colour, double alpha, double x1, double y1, double x2, double y2) {
        CallBuiltinNamed("surface_set_target", {surface});
        CallBuiltinNamed("gpu_set_blendenable", {SValue::Real(0)});
        CallBuiltinNamed("draw_set_colour", {SValue::Real(colour)});
        CallBuiltinNamed("draw_set_alpha", {SValue::Real(alpha)});
        CallBuiltinNamed("draw_rectangle", {SValue::Real(x1), SValue::Real(y1), SValue::Real(x2), SValue::Real(y2), SValue::Real(0)});
        CallBuiltinNamed("draw_set_alpha", {SValue::Real(1)});
        CallBuiltinNamed("gpu_set_blendenable", {SValue::Real(1)});
        CallBuiltinNamed("surface_reset_target");
    };
    // The backdrop has two colours, so see-through pixels can be told from opaque black ones.
    const SValue backdrop = CallBuiltinNamed("surface_create", {SValue::Real(320), SValue::Real(568)});
    paint(backdrop, 0x604020, 1, 0, 0, 319, 567);
    paint(backdrop, 0x20C0E0, 1, 40, 100, 200, 400);
    const SValue direct = CallBuiltinNamed("surface_create", {SValue::Real(320), SValue::Real(568)});
    const SValue viaCopy = CallBuiltinNamed("surface_create", {SValue::Real(320), SValue::Real(568)});
    // Reads the full 320 x 568 RGBA bytes. An empty vector stands for a failed read, and the size
    // asserts below catch it.
    auto pixels = [](const SValue& surface) {
        std::vector<uint8_t> out;
        TBitmap* b = GR_Surface_ToBitmap(surface.ToInt32(), 0, 0, 320, 568);
        if (b && b->Pixels()) out.assign(b->Pixels(), b->Pixels() + 320 * 568 * 4);
        delete b;
        return out;
    };
    int palettes = 0;
    // One pass per palette row, 0 through shaderArMax, counted in palettes.
    for (int row = 0; row <= int(GlobalReal(var::shaderArMax)); ++row, ++palettes) {
        SCOPED_TRACE(row);
        // The picture as the room left it, with the test's cells over its upper part.
        Frames(1);
        // Paints the 8 x 4 grid of cells over the top 80 rows of the picture.
        for (int c = 0; c < 8; ++c)
            for (int a = 0; a < 4; ++a) paint(application, colours[c], alphas[a], c * 20, a * 20, c * 20 + 19, a * 20 + 19);
        SetGlobal(var::shaderType, row);
        // Draw GUI makes the shaded copy of the picture in surfacePalette under the row's palette.
        RunEvent(code::vnx_Object_objControlerN_Draw_64, m_controller);
        const SValue copy = Global(var::surfacePalette);
        ASSERT_TRUE(GR_Surface_Exists(copy.ToInt32()));
        // Draw GUI must give blending back on, or later draws would blend differently.
        EXPECT_EQ(CallBuiltinNamed("gpu_get_blendenable").ToReal(), 1) << "blending is given back";
        // Both targets start from the same backdrop, so any difference comes from the two ways of
        // drawing.
        CallBuiltinNamed("surface_copy", {direct, SValue::Real(0), SValue::Real(0), backdrop});
        CallBuiltinNamed("surface_copy", {viaCopy, SValue::Real(0), SValue::Real(0), backdrop});
        CallBuiltinNamed("surface_set_target", {direct});
        // Element (row, 0) of shaderAr is the palette's shader. The direct path stretches the
        // unshaded picture through it in one draw.
        CallBuiltinNamed("shader_set", {Global(var::shaderAr, row * kRow)});
        CallBuiltinNamed("draw_surface_stretched", {application, SValue::Real(0), SValue::Real(0), SValue::Real(320), SValue::Real(568)});
        CallBuiltinNamed("shader_reset");
        CallBuiltinNamed("surface_reset_target");
        CallBuiltinNamed("surface_set_target", {viaCopy});
        // The copy is drawn in white at alpha 1, so its pixels reach the target unchanged.
        CallBuiltinNamed("draw_surface_stretched_ext",
                         {copy, SValue::Real(0), SValue::Real(0), SValue::Real(320), SValue::Real(568), SValue::Real(0xFFFFFF), SValue::Real(1)});
        CallBuiltinNamed("surface_reset_target");
        const std::vector<uint8_t> want = pixels(direct), got = pixels(viaCopy), under = pixels(backdrop);
        ASSERT_EQ(want.size(), size_t(320 * 568 * 4));
        ASSERT_EQ(got.size(), want.size());
        int differ = 0, seeThrough = 0;
        // Compares whole RGBA pixels. Any mismatch counts as differ, and a direct pixel equal to
        // the backdrop counts as see-through.
        for (size_t p = 0; p < want.size(); p += 4) {
            differ += std::equal(&want[p], &want[p] + 4, &got[p]) ? 0 : 1;
            seeThrough += std::equal(&want[p], &want[p] + 4, &under[p]) ? 1 : 0;
        }
        EXPECT_EQ(differ, 0);
        // 2 alphas x 8 colours x a 40 x 40 cell once scaled is 25600 pixels.
        EXPECT_GE(seeThrough, 2 * 8 * 40 * 40) << "the see-through cells show the backdrop";
    }
    // 38 rows means shaderArMax was 37 when the loop read it.
    EXPECT_EQ(palettes, 38);
    EXPECT_EQ(LastErrorText(), "");
}

// A palette index outside the table, above or below, is reset and that
// frame shows no picture; otherwise the picture is the application surface,
// stretched to the GUI on iOS and turned by the display rotation elsewhere.
TEST_F(ControllerDraw, TheApplicationSurfaceIsShownUnderThePalette) {
    Boot(room::rmMain);
    static std::vector<std::string> shown;
    // The replacements are plain functions without captures, so they record into the static
    // vector.
    auto install = [] {
        // The phone shows its picture through a shaded copy, stretched with its own colour and alpha.
        for (const char* name : {"draw_surface_stretched", "draw_surface_stretched_ext"})
            Function_Replace(name, [](SValue& result, CInstance*, CInstance*, int, SValue* args) {
                // Records x, y, width and height as integers.
                std::string line = "stretched";
                // Arguments 1 to 4 are read as x, y, width and height.
                for (int i = 1; i < 5; ++i) line += " " + std::to_string(int(args[i].ToReal()));
                shown.push_back(line);
                result.SetReal(0);
            });
        // Records every argument between the surface and the last two (x, y, the two scales and
        // the angle), times 100 and rounded, so a scale of 1.34 is kept as 134.
        Function_Replace("draw_surface_ext", [](SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
            std::string line = "ext";
            for (int i = 1; i < argc - 2; ++i) line += " " + std::to_string(int(std::lround(args[i].ToReal() * 100)));
            shown.push_back(line);
            result.SetReal(0);
        });
    };
    install();
    const struct {
        double type;
        bool shown;
    } palettes[] = {{0, true}, {1, false}, {-1, false}, {0, true}};
    // With shaderArMax at 0, only type 0 is inside the table. Types 1 and -1 are set back to 0,
    // and that frame shows nothing.
    for (const auto& p : palettes) {
        SetGlobal(var::shaderType, p.type);
        SetGlobal(var::shaderArMax, 0);
        shown.clear();
        Frames(1);
        EXPECT_EQ(shown.size(), p.shown ? 1u : 0u) << p.type;
        // After an out-of-table frame the type reads 0.
        EXPECT_EQ(GlobalReal(var::shaderType), p.shown ? p.type : 0) << p.type;
    }
    // Only the two type-0 frames showed a picture, both the same stretch to the full 160 x 284.
    EXPECT_EQ(shown, std::vector<std::string>{"stretched 0 0 160 284"});
    // Elsewhere: x, y, scales and angle (times 100) by the rotation.
    g_KaltoOsType = 0;
    // Switched away from the SetUp OS type, a 760 x 568 window turns the picture by tateRotation.
    SetGlobal(var::windowWidth, 760);
    SetGlobal(var::windowHeight, 568);
    const struct {
        double rotation;
        const char* line;
    } rotations[] = {{0, "ext 0 0 100 100 0"},           {1, "ext 0 0 100 100 0"},
                     {2, "ext -17200 28400 134 134 9000"}, {3, "ext 33200 0 134 134 27000"}};
    // Rotations 0 and 1 draw unturned at scale 1. Rotation 2 is turned 90 degrees at (-172, 284)
    // and rotation 3 is turned 270 at (332, 0), both at scale 1.34.
    for (const auto& r : rotations) {
        SetGlobal(var::tateRotation, r.rotation);
        shown.clear();
        Frames(1);
        // Exactly one draw per frame, with these values.
        EXPECT_EQ(shown, std::vector<std::string>{r.line}) << r.rotation;
    }
    EXPECT_EQ(LastErrorText(), "");
}

// Each splash step is drawn once through Draw GUI with the 4:3 frame off. Only step 3 draws
// outlined credit texts, three black and three red.
TEST_F(Controller, TheSplashStepsAndTheDebugLabel) {
    Boot(room::rmMain);
    SetGlobal(var::shaderType, 0);
    SetGlobal(var::disp4x3, -1);
    const struct {
        double step;
        int black, red;  // outlined texts: credit names and handles
        double dither;   // splashDithFrame afterwards (-1: not looked at)
    } steps[] = {{1, 0, 0, -1}, {2, 0, 0, -1}, {3, 3, 3, 11}, {4, 0, 0, 11}, {5, 0, 0, 10.7}, {6, 0, 0, 11}};
    // splashDithFrame carries over from step to step. Step 3 leaves 11, step 4 keeps 11, and step
    // 5 lowers it by 0.3 to 10.7.
    for (const auto& s : steps) {
        SetGlobal(var::showSplash, s.step);
        // Step 6 starts from 10.7 and raises it by 0.3 back to 11.
        if (s.step == 6) SetVar(m_controller, var::splashDithFrame, 10.7);
        const int black = RoutineCalls("vnx_Script_scrDrawBorderTextBlack"), red = RoutineCalls("vnx_Script_scrDrawBorderTextRed");
        RunEvent(code::vnx_Object_objControlerN_Draw_64, m_controller);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrDrawBorderTextBlack") - black, s.black) << s.step;
        EXPECT_EQ(RoutineCalls("vnx_Script_scrDrawBorderTextRed") - red, s.red) << s.step;
        if (s.dither >= 0) { EXPECT_NEAR(Var(m_controller, var::splashDithFrame), s.dither, 1e-9) << s.step; }
    }
    // Credit positions, with and without the 4:3 frame.
    SetGlobal(var::showSplash, 3);
    // Without the 4:3 frame, two of the credit texts sit at y 150 and 190.
    RunEvent(code::vnx_Object_objControlerN_Draw_64, m_controller);
    EXPECT_EQ(Var(m_controller, var::dalmoTexty), 150);
    EXPECT_EQ(Var(m_controller, var::veskuTexty), 190);
    // With the 4:3 frame they move: one text to y 130, the others to x 168 and -8.
    SetGlobal(var::disp4x3, 1);
    RunEvent(code::vnx_Object_objControlerN_Draw_64, m_controller);
    EXPECT_EQ(Var(m_controller, var::pelkoTexty), 130);
    EXPECT_EQ(Var(m_controller, var::dalmoTextx), 168);
    EXPECT_EQ(Var(m_controller, var::veskuTextx), -8);
    // The fade stops once past its ends.
    SetGlobal(var::showSplash, 5);
    // Starting from 0.8, below the fade's end, step 5 leaves the value as it is.
    SetVar(m_controller, var::splashDithFrame, 0.8);
    RunEvent(code::vnx_Object_objControlerN_Draw_64, m_controller);
    EXPECT_NEAR(Var(m_controller, var::splashDithFrame), 0.8, 1e-9);
    // The debug label.
    SetGlobal(var::showSplash, 0);
    // The debug label is one more black outlined text, drawn only in debug mode.
    for (double debug : {0.0, 1.0}) {
        SetGlobal(var::debugMode, debug);
        const int black = RoutineCalls("vnx_Script_scrDrawBorderTextBlack");
        RunEvent(code::vnx_Object_objControlerN_Draw_64, m_controller);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrDrawBorderTextBlack") - black, debug > 0.5 ? 1 : 0);
    }
    EXPECT_EQ(LastErrorText(), "");
}

// ---- debug menu ---------------------------------------------------------------------------

class Debug : public Controller {
protected:
    // The debug menu is opened in a paused game, with no request, time running and the three
    // inputs cleared.
    void Open() {
        Boot(room::rmMain);
        SetGlobal(var::isPaused, 1);
        SetGlobal(var::pauseInput, 0);
        SetGlobal(var::pTimeStop, 0);
        // These three globals are the only inputs the menu's Step reads in these tests.
        for (int32_t flag : {var::dLeftPressed, var::dRightPressed, var::dUp}) SetGlobal(flag, 0);
        // The menu is made through the game's instance_create script, as the controller.
        const SValue id = RunScript(code::vnx_Script_instance_create, m_controller,
                                    {SValue::Real(0), SValue::Real(0), SValue::Real(object::DebugMenu)});
        m_menu = Instance_IdMap.Find(id.ToInt32());
        ASSERT_NE(m_menu, nullptr);
    }
    // One Begin Step of the menu with these inputs.
    void Step(double left, double right, double up) {
        // Each Step writes the inputs as globals, then runs only the menu's Begin Step.
        SetGlobal(var::dLeftPressed, left);
        SetGlobal(var::dRightPressed, right);
        SetGlobal(var::dUp, up);
        // Runs the menu's Begin Step on the menu instance itself.
        RunEvent(code::vnx_Object_DebugMenu_Step_1, m_menu);
    }
    CInstance* m_menu = nullptr;
};

// maxMenu 6 gives rows 0 to 6.
TEST_F(Debug, TheCursorWrapsAndBothArrowsOnlyRestartTheSlide) {
    Open();
    // Left from 0 wraps to 6, and right from 6 wraps to 0.
    EXPECT_EQ(Var(m_menu, var::maxMenu), 6);
    const struct {
        double start, left, right, cursor, powan;
    } cases[] = {{0, 1, 0, 6, 0}, {6, 0, 1, 0, 0}, {3, 1, 1, 3, 0}, {3, 0, 0, 3, 0.4}, {2, 0, 1, 3, 0}};
    // Both arrows together leave the cursor where it is and set the slide back to 0. No arrow lets
    // it advance 0.4 from 0.
    for (const auto& c : cases) {
        SetVar(m_menu, var::cursorAt, c.start);
        SetVar(m_menu, var::powan, 0);
        // Up stays 0, so no row is chosen while the cursor moves.
        Step(c.left, c.right, 0);
        EXPECT_EQ(Var(m_menu, var::cursorAt), c.cursor) << c.start << " " << c.left << c.right;
        EXPECT_NEAR(Var(m_menu, var::powan), c.powan, 1e-9) << c.start << " " << c.left << c.right;
    }
    // The title settles in four steps, the rows in two.
    SetVar(m_menu, var::wholePowan, 4);
    // Five idle steps take wholePowan down from 4 and wholePowan2 down from 2, both to 0.
    SetVar(m_menu, var::wholePowan2, 2);
    // The steps run with the menu still paused and no request, so the menu stays.
    for (int i = 0; i < 5; ++i) Step(0, 0, 0);
    EXPECT_EQ(Var(m_menu, var::wholePowan), 0);
    EXPECT_EQ(Var(m_menu, var::wholePowan2), 0);
    EXPECT_TRUE(Exists(m_menu));  // still paused, no request: it stays
}

// audio_is_paused always answers 1 and audio_resume_sound is counted. Choosing row 0 opens the
// pause menu on its row 4, closes the debug menu and resumes nothing.
TEST_F(Debug, BackReturnsToThePauseMenuWithTheMusicStillPaused) {
    static int resumes;
    // Resets the counter each time it runs, so every Open starts from zero resumes.
    auto install = [] {
        resumes = 0;
        Function_Replace("audio_is_paused", [](SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(1); });
        Function_Replace("audio_resume_sound", [](SValue& result, CInstance*, CInstance*, int, SValue*) {
            ++resumes;
            result.SetReal(0);
        });
    };
    Open();
    // Installed after Open, so the replacements are in place for the menu Steps that follow.
    install();
    SetVar(m_menu, var::cursorAt, 0);
    // Up chooses the row under the cursor.
    Step(0, 0, 1);
    CInstance* pause = FirstOf(object::objPauseMenu);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(Var(pause, var::cursorAt), 4);
    EXPECT_FALSE(Exists(m_menu));
    EXPECT_EQ(resumes, 0);
    // Closing by a pause request resumes the music, unless time is stopped.
    for (double stopped : {1.0, 0.0}) {
        // A pause request closes the menu. The music is resumed only when time is running.
        Open();
        install();
        SetGlobal(var::pTimeStop, stopped);
        SetGlobal(var::pauseInput, 1);
        // The request is already set in a global, so one Step with no inputs is enough.
        Step(0, 0, 0);
        EXPECT_FALSE(Exists(m_menu));
        EXPECT_EQ(resumes, stopped > 0.5 ? 0 : 1);
        End();
    }
}

// Row 5 adds 10000 to total gems (500 to 10500) and to the three counters (7 to 10007). It refills
// the streak timer from its start value of 240, clears the controller's ascend count and saves the
// gems.
TEST_F(Debug, GemsAndTheStatisticsResetGoToTheSaveFile) {
    Open();
    SetGlobal(var::totalGems, 500);
    for (int32_t slot : {var::currency, var::gameGem, var::gemStreak}) SetGlobal(slot, 7);
    SetGlobal(var::gemStreakTimerStart, 240);
    // Set on the controller so the reset of the ascend count can be seen there.
    SetVar(m_controller, var::gemStreakAscend, 3);
    SetVar(m_menu, var::cursorAt, 4);
    // Right takes the cursor from 4 to 5 in this step, and up then chooses row 5.
    Step(0, 1, 1);  // the row reached in the same step is chosen
    // 500 + 10000.
    EXPECT_EQ(GlobalReal(var::totalGems), 10500);
    for (int32_t slot : {var::currency, var::gameGem, var::gemStreak}) EXPECT_EQ(GlobalReal(slot), 10007) << slot;
    EXPECT_EQ(GlobalReal(var::gemStreakTimer), 240);
    EXPECT_EQ(Var(m_controller, var::gemStreakAscend), 0);
    EXPECT_NE(ReadFile(m_folder / "save.ini").find("gems=\"10500.000000\""), std::string::npos) << ReadFile(m_folder / "save.ini");
    EXPECT_TRUE(Exists(m_menu));

    // Row 6 resets the statistics and options in the save file and total gems. The room then goes
    // to the menu on the next frame.
    SetVar(m_menu, var::cursorAt, 6);
    Step(0, 0, 1);
    const std::string saved = ReadFile(m_folder / "save.ini");
    for (const char* line : {"gems=\"0.000000\"", "hardUnlocked=\"-1.000000\"", "recordFastestGame=\"-1.000000\"",
                             "recordFurthestReached=\"0.000000\"", "hardMode=\"-1.000000\""})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
    // Each key must be written under its own section header.
    EXPECT_LT(saved.find("[stats]"), saved.find("recordMaxCombo"));
    EXPECT_LT(saved.find("[option]"), saved.find("hardMode"));
    EXPECT_EQ(GlobalReal(var::totalGems), 0);
    Frames(1);
    EXPECT_EQ(Room_CurrentIndex, room::rmMenu);
}

// Row 1 heals one hit point, from 2 to 3 out of 4. Row 2 unlocks hard mode and saves it. Row 4
// unpauses, closes the menu and goes to the result room on the next frame.
TEST_F(Debug, TheOtherRowsHealUnlockAndLeave) {
    Open();
    SetGlobal(var::playerHp, 2);
    SetGlobal(var::playerHpMax, 4);
    // The heal amount is left on the menu, as the instance that calls the heal.
    SetVar(m_menu, var::cursorAt, 1);
    Step(0, 0, 1);
    EXPECT_EQ(Var(m_menu, var::hpGain), 1);  // one hit point healed
    EXPECT_EQ(GlobalReal(var::playerHp), 3);
    SetVar(m_menu, var::cursorAt, 2);
    Step(0, 0, 1);
    EXPECT_EQ(GlobalReal(var::hardUnlocked), 1);
    EXPECT_NE(ReadFile(m_folder / "save.ini").find("hardUnlocked=\"1.000000\""), std::string::npos);
    // Row 4 leaves the pause and the room together.
    SetVar(m_menu, var::cursorAt, 4);
    Step(0, 0, 1);
    EXPECT_EQ(GlobalReal(var::isPaused), 0);
    EXPECT_FALSE(Exists(m_menu));
    Frames(1);
    EXPECT_EQ(Room_CurrentIndex, room::rmResult);
}

// The start button of either of the first two pads asks for a pause.
TEST_F(Controller, TheStartButtonOfEitherPadAsksForAPause) {
    // Pads 0 and 1 pause and pad 2 does not. Each pad gets a fresh game between Boot and End.
    for (double pad : {0.0, 1.0, 2.0}) {
        SCOPED_TRACE(pad);
        Boot(room::rmMain);
        SetGlobal(var::noControl, 0);
        // Static so the replacement, a lambda with no captures, can read which pad the case
        // presses.
        static double pressedPad;
        pressedPad = pad;
        // Answers 1 only for a two-argument call on that pad with button 32778, and 0 for every
        // other call.
        Function_Replace("gamepad_button_check_pressed", [](SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
            result.SetReal(argc == 2 && args[0].ToReal() == pressedPad && args[1].ToReal() == 32778 ? 1 : 0);
        });
        Frames(1);
        // Only pads 0 and 1 pause.
        EXPECT_EQ(GlobalReal(var::isPaused), pad < 2 ? 1 : 0);
        End();
    }
}
