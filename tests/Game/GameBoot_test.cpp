// Boot and global state of the game on the headless runner: the global
// scripts, the compatibility scripts, the global initialisation per platform,
// the boot room, level progression and the run reset. The platform calls the
// game makes are answered and logged by fakes; later issues' scripts are stubs
// whose calls the stub hook records in the same log.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Function/Kalto_Functions.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Platform/Platform_IOS.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

// What the game asked of the platform and of the stubs, in order.
std::vector<std::string> g_log;
// The screen size that the faked display_get_width and display_get_height return. SetUp puts back
// the phone's 320x568, and DisplayGeometryFollowsThePlatform changes it per case.
double g_displayWidth = 320;
double g_displayHeight = 568;
// The next id the faked surface_create hands out, counting up from 0. SetUp resets it so surface
// ids start over in each test.
int g_nextSurface = 0;

// The position of each name here is the N of the Fake<N> that replaces it. Boot sizes the integer
// sequence with std::size, so a name added here is faked and logged with no other change.
constexpr const char* kFaked[] = {"display_get_width", "display_get_height", "window_set_size",     "window_set_position",
                                  "surface_create",    "surface_resize",     "os_lock_orientation", "display_set_gui_size",
                                  "achievement_login", "audio_group_load",   "audio_channel_num",   "gamepad_set_axis_deadzone",
                                  "audio_stop_all",    "audio_resume_all",   "os_get_language_unused"};

// Formats the arguments for the log as "(a,b,...)": each real is printed with %g and anything else
// as -999. For example, 160 and 284 give "(160,284)", 0.65 gives "(0.65)" and no arguments give
// "()". IndexOf compares whole lines, so expected strings must match this format exactly.
std::string Describe(int argc, const SValue* args) {
    std::string s = "(";
    for (int i = 0; i < argc; ++i) {
        if (i) s += ",";
        char number[32];
        snprintf(number, sizeof number, "%g", args[i].Kind() == VALUE_REAL ? args[i].real : -999.0);
        s += number;
    }
    return s + ")";
}

// Each instantiation looks up its own name by index and logs it with its arguments. Only the
// display size and surface_create give real answers; every other faked call returns 0.
template <int N>
void Fake(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const std::string name = kFaked[N];
    g_log.push_back(name + Describe(argc, args));
    if (name == "display_get_width") result.SetReal(g_displayWidth);
    else if (name == "display_get_height") result.SetReal(g_displayHeight);
    else if (name == "surface_create") result.SetReal(g_nextSurface++);
    else result.SetReal(0);
}

// The fold expression calls Function_Replace once per index, binding each name in kFaked to its
// own Fake<N>.
template <int... N>
void InstallFakes(std::integer_sequence<int, N...>) {
    (Function_Replace(kFaked[N], &Fake<N>), ...);
}

// Game variables are addressed by their slot plus 100000, while builtins use their compiled id
// (see BuiltinReal). ARRAY_INDEX_NONE reads the whole value rather than one element.
SValue Global(int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, 100000 + slot, index, &out);
    return out;
}
// Returns -1e300 for anything that is not a real, so a string or an unset value fails every
// comparison with the expected numbers instead of reading as 0.
double GlobalReal(int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = Global(slot, index);
    return v.Kind() == VALUE_REAL ? v.real : -1e300;
}
void SetGlobal(int32_t slot, const SValue& value) { Variable_SetValue(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &value); }
// The same sentinel as GlobalReal, for a variable on one instance.
// TheUnusedPoseVariantFillsATableInTheMenuRoomOnly uses it to show that a variable was never
// written.
double InstanceReal(CInstance* instance, int32_t slot) {
    SValue out;
    Variable_GetOnInstance(instance, 100000 + slot, ARRAY_INDEX_NONE, &out);
    return out.Kind() == VALUE_REAL ? out.real : -1e300;
}
// Finds the builtin's id by a linear walk of the null-terminated compiled-variable list; when
// several entries match, the last one wins. The result goes through ToReal, so there is no
// sentinel here.
double BuiltinReal(CInstance* instance, const char* name) {
    int32_t id = -1;
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v)
        if (std::string((*v)->name) == name) id = (*v)->id;
    SValue out;
    Variable_GetOnInstance(instance, id, ARRAY_INDEX_NONE, &out);
    return out.ToReal();
}

// The routine is called with self as both self and other. The arguments are copied into the local
// vector so that the pointers passed in stay valid for the whole call.
SValue RunScript(int32_t code, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[code].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}

// instance_find with index 0 gives the id of the first instance of the object. A failed map lookup
// gives nullptr, which the callers assert against.
CInstance* FirstOf(int32_t object) {
    const SValue id = CallBuiltinNamed("instance_find", {SValue::Real(object), SValue::Real(0)});
    return Instance_IdMap.Find(id.ToInt32());
}

// rfind(prefix, 0) == 0 is a starts-with test. So "surface_resize(" counts calls with any
// arguments, and "os_lock_orientation" counts both lock values.
int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : g_log) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}
// Finds the first log line that matches exactly and returns -1 when none does.
int IndexOf(const std::string& line) {
    for (size_t i = 0; i < g_log.size(); ++i)
        if (g_log[i] == line) return int(i);
    return -1;
}

}  // namespace

// Adds the platform fakes, the shared log and a cached controller instance to the GameStart
// fixture.
class GameBoot : public GameStart {
protected:
    // The log and the fake values are namespace-scope and outlive each test, so they are reset
    // here. OS type 3 with the iPhone5,1 model and an English LANG make the default case the
    // phone. The hooks write "stub " and "run " lines into the same log as the platform calls, so
    // their order relative to those calls can be checked.
    void SetUp() override {
        GameStart::SetUp();
        g_log.clear();
        g_displayWidth = 320;
        g_displayHeight = 568;
        g_nextSurface = 0;
        g_KaltoOsType = 3;
        IOS_SetDeviceModel("iPhone5,1");  // device code 4
        setenv("LANG", "en_US.UTF-8", 1);
        IOS_ForgetLocale();
        Game_SetStubHook([](int32_t code, const char* name) {
            g_stubCalls.push_back({code, name});
            g_log.push_back(std::string("stub ") + name);
        });
        Game_SetRoutineHook([](const char* name) {
            g_routineRuns.push_back(name);
            g_log.push_back(std::string("run ") + name);
        });
    }
    // Puts back timed frame waiting and the default platform, and clears the model and cached
    // locale so the next test starts from the same device.
    void TearDown() override {
        GameStart::TearDown();
        Run_FrameWaiting = true;
        g_KaltoOsType = 3;
        IOS_SetDeviceModel(nullptr);
        IOS_ForgetLocale();
    }
    // Starts the game in its boot room with the platform fakes in place.
    void Boot() {
        // The fakes go in only after Start, so calls made while the game starts up are not logged.
        // The log is cleared so each test sees only what happens after boot.
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        InstallFakes(std::make_integer_sequence<int, int(std::size(kFaked))>{});
        Run_FrameWaiting = false;  // frames are counted, not timed
        g_log.clear();
        // The controller lives in the boot room. Tests that change rooms refresh this pointer
        // through GoTo.
        m_controller = FirstOf(game::object::objControlerN);
        ASSERT_NE(m_controller, nullptr);
    }
    // What the controller's Create does around the initialisation, with the
    // values the save file would give.
    void Initialise() {
        // With initTimes at 0, the script takes its first-run path, which creates the surfaces
        // (the second-run test shows a repeat creates none). The language values stand in for a
        // fresh save, and reseeding with 7 afterwards makes later random picks repeatable.
        g_log.clear();
        SetGlobal(game::var::initTimes, SValue::Real(0));
        SetGlobal(game::var::globalLanguage, SValue::String("none"));
        SetGlobal(game::var::languageJp, SValue::Real(100));
        RunScript(game::code::vnx_Script_scrInitialize, m_controller);
        Reseed(7);
    }
    // room_goto takes effect on the next frame, hence the single frame before the index is
    // checked. The controller is looked up again because the new room may hold a different
    // instance.
    void GoTo(int32_t room) {
        CallBuiltinNamed("room_goto", {SValue::Real(room)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, room);
        m_controller = FirstOf(game::object::objControlerN);
        ASSERT_NE(m_controller, nullptr);
    }
    CInstance* m_controller = nullptr;
};

// ---- global scripts --------------------------------------------------------------------

TEST_F(GameBoot, TheGlobalScriptsLeaveTheActionTablesAndDrawingState) {
    Boot();
    // Both particle tables must come out 16 long, with every entry -1.
    for (int32_t slot : {game::var::__part_type, game::var::__part_emit}) {
        EXPECT_EQ(CallBuiltinNamed("array_length_1d", {Global(slot)}).ToReal(), 16);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(GlobalReal(slot, i), -1) << i;
    }
    EXPECT_EQ(GlobalReal(game::var::__part_syst), -1);
    EXPECT_EQ(GlobalReal(game::var::__argument_relative), 0);
    int getColour = -1;
    // These checks run only when the runner provides the builtins, so the test still passes where
    // they do not exist.
    if (Function_Find("draw_get_colour", &getColour)) { EXPECT_EQ(CallBuiltinNamed("draw_get_colour").ToReal(), 0); }
    int forced = -1;
    if (Function_Find("layer_is_draw_depth_forced", &forced)) {
        EXPECT_TRUE(CallBuiltinNamed("layer_is_draw_depth_forced").ToBool());
        EXPECT_EQ(CallBuiltinNamed("layer_get_forced_depth").ToReal(), 0);
    }
    // They ran before the boot room: none of them is a stub any more.
    for (const char* name : {"vnx_GlobalScript_0", "vnx_GlobalScript_1", "vnx_GlobalScript_2"}) EXPECT_EQ(StubCalls(name), 0);
    // The global scripts must not leave an error behind.
    EXPECT_EQ(LastErrorText(), "");
}

// ---- compatibility scripts ---------------------------------------------------------------

// The camera's Create reads the player's position; a player (with the camera
// its own Create spawns) is there first, as in every room that has a camera.
static void PlacePlayer() {
    // The player goes to (40,60) at depth 0. The test stops here if it was not created.
    CallBuiltinNamed("instance_create_depth",
                     {SValue::Real(40), SValue::Real(60), SValue::Real(0), SValue::Real(game::object::objPlayer_n)});
    ASSERT_NE(FirstOf(game::object::objPlayer_n), nullptr);
}

TEST_F(GameBoot, ObjectDepthsComeFromTheTable) {
    Boot();
    PlacePlayer();
    // The fractional index 2.7 gives the same depth as 2. Negative, fractional-negative and
    // out-of-range indices (342, 1e9) all give 0.
    struct Case {
        double object;
        double depth;
    } const cases[] = {{2.7, -300000}, {2, -300000}, {-4, 0}, {-0.5, 0}, {342, 0}, {1e9, 0}, {double(game::object::enmBat), -19000}};
    for (const Case& c : cases)
        EXPECT_EQ(RunScript(game::code::vnx_Script_object_get_depth, m_controller, {SValue::Real(c.object)}).ToReal(), c.depth)
            << c.object;
    // The same table sets the depth of instances made through the compatibility instance_create,
    // including the camera's -999999.
    for (const Case& c : {Case{double(game::object::enmBat), -19000}, Case{double(game::object::objInitRm), 0},
                          Case{double(game::object::objCam_n), -999999}}) {
        const SValue id = RunScript(game::code::vnx_Script_instance_create, m_controller,
                                    {SValue::Real(10), SValue::Real(20), SValue::Real(c.object)});
        CInstance* made = Instance_IdMap.Find(id.ToInt32());
        ASSERT_NE(made, nullptr) << c.object;
        EXPECT_EQ(BuiltinReal(made, "depth"), c.depth) << c.object;
        // An enemy's parent puts it on the 16-pixel grid.
        EXPECT_EQ(BuiltinReal(made, "x"), c.object == game::object::enmBat ? 16 : 10);
    }
    EXPECT_EQ(LastErrorText(), "");
    // An index that names no object: the creation's own error and -1.
    const SValue none = RunScript(game::code::vnx_Script_instance_create, m_controller,
                                  {SValue::Real(0), SValue::Real(0), SValue::Real(5000)});
    EXPECT_EQ(none.ToReal(), -1);
    EXPECT_NE(LastErrorText(), "");
}

TEST_F(GameBoot, ViewPropertiesByNumber) {
    Boot();
    // Every expected value is read straight from view 0 and its camera, so the script is checked
    // against the runner's own getters.
    const SValue camera = CallBuiltinNamed("view_get_camera", {SValue::Real(0)});
    const char* cameraGetters[] = {"camera_get_view_x",        "camera_get_view_y",        "camera_get_view_width",
                                   "camera_get_view_height",   "camera_get_view_angle",    "camera_get_view_border_x",
                                   "camera_get_view_border_y", "camera_get_view_speed_x",  "camera_get_view_speed_y",
                                   "camera_get_view_target"};
    const char* viewGetters[] = {"view_get_visible", "view_get_xport",  "view_get_yport",    "view_get_wport",
                                 "view_get_hport",   "view_get_camera", "view_get_surface_id"};
    // Properties 0 to 9 map to the camera getters and 10 to 16 to the view getters. For example, p
    // = 12 uses viewGetters[2], view_get_yport.
    for (int p = 0; p <= 16; ++p) {
        const SValue expected = p < 10 ? CallBuiltinNamed(cameraGetters[p], {camera})
                                       : CallBuiltinNamed(viewGetters[p - 10], {SValue::Real(0)});
        const SValue got = RunScript(game::code::vnx_Script___view_get, m_controller, {SValue::Real(p), SValue::Real(0)});
        EXPECT_EQ(got.ToReal(), expected.ToReal()) << p;
    }
    // Property 15 is view_get_camera, so it must equal the camera fetched at the start.
    EXPECT_EQ(RunScript(game::code::vnx_Script___view_get, m_controller, {SValue::Real(15), SValue::Real(0)}).ToReal(),
              camera.ToReal());
    // Unlike the depth table, the fractional 3.5 is not truncated here: it gives -1, the same as
    // indices out of range on either side.
    for (double p : {17.0, -1.0, 3.5, 100.0})
        EXPECT_EQ(RunScript(game::code::vnx_Script___view_get, m_controller, {SValue::Real(p), SValue::Real(0)}).ToReal(), -1) << p;
    // A view without a camera: the camera getter's -1.
    CallBuiltinNamed("view_set_camera", {SValue::Real(7), SValue::Real(-1)});
    for (int p : {0, 2, 9})
        EXPECT_EQ(RunScript(game::code::vnx_Script___view_get, m_controller, {SValue::Real(p), SValue::Real(7)}).ToReal(), -1) << p;
}

TEST_F(GameBoot, TilesGoOntoOneLayerPerDepthAndAreFoundByTheirArea) {
    Boot();
    // Counts every layer in the room, so the difference before and after the tiles shows how many
    // layers they added.
    auto layerCount = [] { return CallBuiltinNamed("array_length_1d", {CallBuiltinNamed("layer_get_all")}).ToReal(); };
    // Instances at a depth get a layer the runner keeps to itself.
    CallBuiltinNamed("instance_create_depth", {SValue::Real(0), SValue::Real(0), SValue::Real(4321),
                                               SValue::Real(game::object::objInitRm)});
    const double before = layerCount();
    auto add = [&](double x, double y) {
        return RunScript(game::code::vnx_Script_tile_add, m_controller,
                         {SValue::Real(game::sprite::sprTile1), SValue::Real(0), SValue::Real(0), SValue::Real(16),
                          SValue::Real(16), SValue::Real(x), SValue::Real(y), SValue::Real(4321)});
    };
    const SValue first = add(100, 50);
    const SValue second = add(200, 50);
    EXPECT_EQ(layerCount(), before + 1);
    EXPECT_NE(first.ToReal(), second.ToReal());
    // Flipping the first tile horizontally makes its 16-pixel area reach left from x 100, covering
    // 84 up to but not including 100. That is why 84 and 99.9 find it while 100 and 83.9 do not.
    // In y it covers 50 up to but not including 66.
    CallBuiltinNamed("layer_tile_xscale", {first, SValue::Real(-1)});
    struct Case {
        double depth, x, y;
        double found;  // 0 first, 1 second, -1 none
    } const cases[] = {
        {4321, 84, 50, 0},   {4321, 99.9, 65.9, 0}, {4321, 100, 50, -1}, {4321, 83.9, 50, -1}, {4321, 90, 66, -1},
        {4321, 200, 50, 1},  {4321, 215.9, 60, 1},  {4321, 216, 60, -1}, {4320, 90, 50, -1},   {0, 90, 50, -1},
    };
    for (const Case& c : cases) {
        const double got = RunScript(game::code::vnx_Script_tile_layer_find, m_controller,
                                     {SValue::Real(c.depth), SValue::Real(c.x), SValue::Real(c.y)})
                               .ToReal();
        // Turns the case's 0, 1 or -1 into the tile id it expects, or -1.
        const double expected = c.found < 0 ? -1 : (c.found == 0 ? first.ToReal() : second.ToReal());
        EXPECT_EQ(got, expected) << c.depth << " " << c.x << "," << c.y;
    }
    EXPECT_EQ(LastErrorText(), "");
}

// ---- global initialisation ----------------------------------------------------------------

TEST_F(GameBoot, DisplayGeometryFollowsThePlatform) {
    // Each row gives the OS type, device model and screen size, then the camera height, HUD and
    // button offsets, the tablet, 4:3 and desktop flags, and the desktop window scale that should
    // result.
    struct Case {
        double osType;
        const char* model;
        double width, height;
        double cameraHeight, hud, button, tablet, disp4x3, pc, scale;
    } const cases[] = {
        {3, "iPhone5,1", 320, 568, 284, 0, 0, 0, -1, 0, 1},      // the phone the project targets
        {3, "iPhone5,1", 1125, 2436, 346, 11, -12, 0, -1, 0, 1},  // a tall display
        {3, "iPhone5,1", 1000, 2000, 284, 0, 0, 0, -1, 0, 1},     // exactly 2: not tall
        {3, "iPad3,1", 1536, 2048, 284, 0, 0, 1, 1, 0, 1},        // a tablet
        {3, "iPhone5,1", 1000, 1400, 284, 0, 0, 0, -1, 0, 1},     // exactly 1.4: no tablet
        {4, "iPad1,1", 1536, 2048, 284, -5, -5, 1, 1, 0, 1},      // an Android tablet (device 2)
        {0, "iPhone5,1", 1920, 1080, 284, -5, -5, 0, 1, 1, 2},    // a desktop
        {3, "iPhone8,1", 750, 1334, 284, 0, 0, 0, -1, 0, 1},      // device code 7: not in the phone list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + std::to_string(int(c.width)) + "x" + std::to_string(int(c.height)));
        // Each case boots a fresh game and ends it at the bottom of the loop, so no case sees
        // another's globals or log.
        Boot();
        g_KaltoOsType = c.osType;
        IOS_SetDeviceModel(c.model);
        g_displayWidth = c.width;
        g_displayHeight = c.height;
        // Starting both offsets at -5 shows which platforms overwrite them (the iOS rows write 0
        // or the tall values) and which keep the preset (Android tablet and desktop).
        SetGlobal(game::var::g_hudYAdjustment, SValue::Real(-5));
        SetGlobal(game::var::g_buttonYAdjustment, SValue::Real(-5));
        Initialise();
        EXPECT_EQ(GlobalReal(game::var::g_cameraHeight), c.cameraHeight);
        EXPECT_EQ(GlobalReal(game::var::g_hudYAdjustment), c.hud);
        EXPECT_EQ(GlobalReal(game::var::g_buttonYAdjustment), c.button);
        EXPECT_EQ(GlobalReal(game::var::isTablet), c.tablet);
        EXPECT_EQ(GlobalReal(game::var::disp4x3), c.disp4x3);
        EXPECT_EQ(GlobalReal(game::var::isPC), c.pc);
        EXPECT_EQ(GlobalReal(game::var::pcDispScale), c.scale);
        EXPECT_EQ(GlobalReal(game::var::windowWidth), 380 * c.scale);
        EXPECT_EQ(GlobalReal(game::var::windowHeight), c.cameraHeight * c.scale);
        EXPECT_EQ(GlobalReal(game::var::isAndroidTablet), c.osType == 4 ? 1 : 0);
        // The save file's default; the desktop shows no touch buttons at all.
        EXPECT_EQ(GlobalReal(game::var::touchButtonShow), c.osType == 0 ? 0 : 1);
        if (c.osType == 3) {
            // On iOS the window is sized 160 wide by the camera height.
            EXPECT_EQ(IndexOf("window_set_size(160," + std::to_string(int(c.cameraHeight)) + ")") >= 0, true);
            // Unlocked first, then locked for every known phone and tablet.
            EXPECT_EQ(Count("os_lock_orientation(0)"), 1);
            // A device outside the list stays unlocked.
            EXPECT_EQ(Count("os_lock_orientation(1)"), std::string(c.model) == "iPhone8,1" ? 0 : 1);
        } else {
            EXPECT_EQ(Count("os_lock_orientation"), 0);
            // Only the desktop's window follows the stored layout.
            EXPECT_EQ(Count("window_set_size"), c.osType == 0 ? 1 : 0);
        }
        // Five work surfaces of the camera's height.
        EXPECT_EQ(Count("surface_create(160," + std::to_string(int(c.cameraHeight)) + ")"), 5);
        EXPECT_EQ(LastErrorText(), "");
        End();
    }
}

TEST_F(GameBoot, InitialisationSetsTheTablesAndCallsTheOtherScriptsInOrder) {
    Boot();
    Initialise();
    // A first initialisation moves the counter from 0 to 1.
    EXPECT_EQ(GlobalReal(game::var::initTimes), 1);
    EXPECT_GE(IndexOf("display_set_gui_size(160,284)"), 0);
    const double tiles[] = {game::sprite::sprTileSurface, game::sprite::sprTile1,     game::sprite::sprTileCtest,
                            game::sprite::sprTileAquifer1, game::sprite::sprTileLimbo, game::sprite::sprTile4};
    // The level tile table holds six sprites in this order, and the wall tile starts as the first
    // of them.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GlobalReal(game::var::levelTile, i), tiles[i]) << i;
    EXPECT_EQ(GlobalReal(game::var::wallTile), game::sprite::sprTileSurface);
    const double music[] = {game::sound::bgmArea1, game::sound::bgmArea2, game::sound::bgmArea3, game::sound::bgmLimbo,
                            game::sound::bgmBoss};
    // Area music is read from indices 1 to 5, so index 0 is not checked.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GlobalReal(game::var::areaBgm, i + 1), music[i]) << i;
    EXPECT_EQ(GlobalReal(game::var::bgm), 193);
    const double borders[] = {-1, game::sprite::sprBgWell, game::sprite::sprBgCloud, game::sprite::sprBgFrogs};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GlobalReal(game::var::pcbg, i), borders[i]);
    // A sample of the per-run defaults.
    struct Default {
        int32_t slot;
        double value;
    } const defaults[] = {{game::var::masterGain, 0.6}, {game::var::voidWind, -1},  {game::var::achNoShot, 1},
                          {game::var::ugtgx, 32},       {game::var::hardMode, -1},  {game::var::showTimer, -1},
                          {game::var::spikeDmg, 1},     {game::var::noBgm, -1},     {game::var::glitchMode, -1},
                          {game::var::highCombo, 0},    {game::var::lowSpec, -1},   {game::var::tabletButtonAdjustx, 20},
                          {game::var::soundPlayed, -1}, {game::var::isMobile, 1},   {game::var::showSplash, 0}};
    // soundPlayed is an array, so its element 0 is read; every other default is a plain value.
    for (const Default& d : defaults) EXPECT_EQ(GlobalReal(d.slot, d.slot == game::var::soundPlayed ? 0 : ARRAY_INDEX_NONE), d.value) << d.slot;
    const double milestones[] = {8, 15, 25};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GlobalReal(game::var::comboMilestone, i), milestones[i]);
    EXPECT_EQ(TextOf(Global(game::var::newline)), "\r");
    EXPECT_EQ(InstanceReal(m_controller, game::var::iosGamepad), -1);
    EXPECT_EQ(InstanceReal(m_controller, game::var::move), 0);
    // Audio and input settings.
    for (const char* call : {"audio_group_load(1)", "audio_group_load(2)", "audio_channel_num(32)",
                             "gamepad_set_axis_deadzone(0,0.65)", "surface_resize("})
        EXPECT_EQ(Count(call), 1) << call;
    // The other initialisation scripts, in their order.
    std::vector<std::string> order;
    // substr(16) strips "stub " together with the 11 characters of "vnx_Script_", leaving just the
    // script's own name.
    for (const std::string& line : g_log)
        if (line.rfind("stub ", 0) == 0) order.push_back(line.substr(16));
    // (every initialisation script is written now: none leaves a stub record)
    EXPECT_TRUE(order.empty());
    // The routine hook's "run" lines give the order of the initialisation scripts: upgrades, then
    // sound, then the bullet stats.
    EXPECT_LT(IndexOf("run vnx_Script_scrUpgrades"), IndexOf("run vnx_Script_soundInitialize"));
    EXPECT_LT(IndexOf("run vnx_Script_soundInitialize"), IndexOf("run vnx_Script_bStatInitialize"));
    EXPECT_EQ(TextOf(Global(game::var::pBulName)), "MACHINEGUN");  // the gun tables are filled, the first gun applied
    EXPECT_EQ(GlobalReal(game::var::ugCount), 22);  // the upgrade table is built
    // Element 16 of the level curve must be 10000.
    EXPECT_EQ(GlobalReal(game::var::nextLevel, 16), 10000);  // the level curve is written, no stub
    EXPECT_LT(IndexOf("run vnx_Script_soundInitialize"), IndexOf("audio_stop_all()"));
    EXPECT_EQ(LastErrorText(), "");
}

// This second initialisation follows a first one, so initTimes ends at 2.
TEST_F(GameBoot, ASecondInitialisationMakesNoSurfacesAndResetsTheRunsMusicAndTile) {
    Boot();
    Initialise();
    // Music and wall tile are set to 5 so that the second run visibly puts them back to their
    // starting values.
    SetGlobal(game::var::bgm, SValue::Real(5));
    SetGlobal(game::var::wallTile, SValue::Real(5));
    // The first run's surface id is kept so the test can show the second run reuses it rather than
    // making a new one.
    const SValue firstSurface = Global(game::var::surfaceFx);
    g_log.clear();
    RunScript(game::code::vnx_Script_scrInitialize, m_controller);
    EXPECT_EQ(GlobalReal(game::var::initTimes), 2);
    EXPECT_EQ(Count("surface_create"), 0);
    EXPECT_EQ(Count("surface_resize"), 0);
    EXPECT_EQ(Global(game::var::surfaceFx).ToReal(), firstSurface.ToReal());
    EXPECT_EQ(GlobalReal(game::var::bgm), 193);
    EXPECT_EQ(GlobalReal(game::var::wallTile), game::sprite::sprTileSurface);
}

TEST_F(GameBoot, TheLanguageComesFromTheDeviceUntilTheSaveFileHoldsOne) {
    struct Case {
        const char* lang;
        const char* saved;
        const char* language;
        double japanese;
    } const cases[] = {
        {"fr_FR.UTF-8", "none", "french", 0},    {"ja_JP.UTF-8", "none", "japanese", 1}, {"pt_BR", "none", "portuguese", 0},
        {"xx_XX.UTF-8", "none", "english", 0},   {"de_DE", "spanish", "spanish", 0},     {"ru_RU", "none", "russian", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // LANG is set before Boot and the cached locale is dropped, so the initialisation reads
        // the case's language from the device.
        setenv("LANG", c.lang, 1);
        IOS_ForgetLocale();
        Boot();
        // A first-run counter, so the language is chosen as on a new install.
        SetGlobal(game::var::initTimes, SValue::Real(0));
        // The language comes from the save file; "none" is what a file without one reads as.
        std::filesystem::remove(m_folder / "save.ini");
        if (std::string(c.saved) != "none") {
            std::ofstream save(m_folder / "save.ini", std::ios::binary);
            save << "[option]\r\nglobalLanguage=\"" << c.saved << "\"\r\n";
        }
        RunScript(game::code::vnx_Script_scrInitialize, m_controller);
        EXPECT_EQ(TextOf(Global(game::var::globalLanguage)), c.language);
        EXPECT_EQ(GlobalReal(game::var::languageJp), c.japanese);
        End();
    }
}

// ---- boot room ----------------------------------------------------------------------------

TEST_F(GameBoot, WithoutASplashTheFirstEndStepEntersTheMenu) {
    // The game starts in the boot room and moves to the menu after a single frame.
    Boot();
    EXPECT_EQ(Room_CurrentIndex, game::room::rmInit);
    EXPECT_EQ(Frames(1), 1);
    EXPECT_EQ(Room_CurrentIndex, game::room::rmMenu);
    // Over the next three frames the achievement login and the window placement each happen
    // exactly once.
    Frames(3);
    EXPECT_EQ(Count("achievement_login"), 1);
    EXPECT_EQ(Count("window_set_position"), 1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoot, TheSplashStepsLastTheirFramesThenEnterTheMenu) {
    Boot();
    // Splash step 1 is forced on the desktop.
    SetGlobal(game::var::isPC, SValue::Real(1));
    SetGlobal(game::var::showSplash, SValue::Real(1));
    // entered[s] is the first frame at which showSplash reads s, and entered[7] is the frame the
    // room changed. The 2000-frame cap ends the loop if the room never changes.
    std::vector<int> entered(8, -1);
    int frame = 0;
    while (Room_CurrentIndex == game::room::rmInit && frame < 2000) {
        Frames(1);
        ++frame;
        const int step = int(GlobalReal(game::var::showSplash));
        if (step >= 1 && step <= 7 && entered[size_t(step)] < 0) entered[size_t(step)] = frame;
        if (Room_CurrentIndex != game::room::rmInit) entered[7] = frame;
    }
    ASSERT_EQ(Room_CurrentIndex, game::room::rmMenu);
    const int lasts[] = {180, 180, 240, 60, 60};
    // How long each step lasts is the gap between entering it and entering the next; step 6 is
    // measured against the room change in entered[7]. For example, step 4 lasts 240 frames.
    for (int step = 2; step <= 6; ++step) EXPECT_EQ(entered[size_t(step) + 1] - entered[size_t(step)], lasts[step - 2]) << step;
    EXPECT_EQ(GlobalReal(game::var::showSplash), 0);
    EXPECT_EQ(Count("achievement_login"), 1);
    EXPECT_EQ(Count("window_set_position"), 1);
}

TEST_F(GameBoot, TheJumpInputSkipsSplashStepsOneAFrame) {
    Boot();
    SetGlobal(game::var::showSplash, SValue::Real(1));
    Frames(1);  // the first End Step arms the splash
    // The boot-room instance holds the alarm that paces the splash steps.
    CInstance* boot = FirstOf(game::object::objInitRm);
    ASSERT_NE(boot, nullptr);
    // The jump flag held as set: the controller's input merge would take it
    // back from the (absent) fingers every Begin Step.
    CallBuiltinNamed("instance_deactivate_object", {SValue::Real(game::object::objControlerN)});
    // Holding the jump flag moves the splash on by one step per frame.
    SetGlobal(game::var::dUp, SValue::Real(1));
    Frames(1);
    EXPECT_EQ(GlobalReal(game::var::showSplash), 2);
    // The first skip sets the boot object's alarm 0 to 60.
    EXPECT_EQ(boot->GetAlarm(0), 60);
    Frames(1);
    Frames(1);
    EXPECT_EQ(GlobalReal(game::var::showSplash), 4);
    // Two more frames move the splash on two steps, while the alarm still reads 60. So these steps
    // came from the input and not from the alarm running out.
    EXPECT_EQ(boot->GetAlarm(0), 60);  // entered by the input, not by the alarm
    // Three frames have already run since the input was set. The test needs the menu within seven
    // frames, with a cap of 20 to end the loop.
    int frames = 3;
    while (Room_CurrentIndex == game::room::rmInit && frames < 20) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(Room_CurrentIndex, game::room::rmMenu);
    EXPECT_LE(frames, 7);
}

// ---- level progression ----------------------------------------------------------------------

TEST_F(GameBoot, NextLevelMovesTheRunAndEntersTheLevelRoom) {
    Boot();
    Initialise();
    struct Case {
        // Each row gives area, level and argument, then the expected new area and level. With
        // argument 0, level 3 moves on to the next area's level 1 (1,3 to 2,1), and a lower level
        // just goes up by one (2,2 to 2,3). A positive argument enters that area at level 1, even
        // backwards (4,2 with 3 gives 3,1). -2 acts like 0, and area 5 level 3 goes on to area 6.
        double area, level, argument, newArea, newLevel;
    } const cases[] = {
        {0, 0, 0, 1, 1}, {1, 3, 0, 2, 1}, {2, 2, 0, 2, 3}, {0, 0, 3, 3, 1},  {4, 2, 3, 3, 1},
        {1, 1, 5, 5, 1}, {0, 0, -2, 1, 1}, {5, 3, 0, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + "," + std::to_string(c.level) + " <- " + std::to_string(c.argument));
        // Each case starts outside the level room, so finding rmMain on the next frame shows that
        // the script itself changed rooms.
        if (Room_CurrentIndex == game::room::rmMain) GoTo(game::room::rmMenu);
        SetGlobal(game::var::area, SValue::Real(c.area));
        SetGlobal(game::var::level, SValue::Real(c.level));
        RunScript(game::code::vnx_Script_scrNextLevel, m_controller, {SValue::Real(c.argument)});
        EXPECT_EQ(GlobalReal(game::var::area), c.newArea);
        EXPECT_EQ(GlobalReal(game::var::level), c.newLevel);
        // Past the last area the last area's tile stays.
        const int tile = c.newArea > 5 ? 5 : int(c.newArea);
        EXPECT_EQ(GlobalReal(game::var::wallTile), GlobalReal(game::var::levelTile, tile));
        Frames(1);
        EXPECT_EQ(Room_CurrentIndex, game::room::rmMain);
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoot, TheMainCameraIsFreeOnTheSurfaceAndDoesNotScrollInTheLevelRoom) {
    Boot();
    struct Case {
        int32_t room;
        double freeCam, autoScroll;  // the camera's own Create sets both to 0
    } const cases[] = {
        {game::room::rmMenu, 1, 0}, {game::room::rmGroundDouble, 1, 0}, {game::room::rmDebug, 1, 0},
        {game::room::rmBossFrog, 1, 0}, {game::room::rmMain, 0, 0},     {game::room::rmResult, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        // Each room is entered for real, so the spawned camera sees that room as the current one.
        GoTo(c.room);
        // The camera is the player's: it takes its first target from one.
        if (!FirstOf(game::object::objPlayer_n))
            CallBuiltinNamed("instance_create_depth",
                             {SValue::Real(0), SValue::Real(0), SValue::Real(0), SValue::Real(game::object::objPlayer_n)});
        RunScript(game::code::vnx_Script_scrSpawnCamera, m_controller);
        // The controller's myCam holds the id of the camera it spawned.
        CInstance* camera = Instance_IdMap.Find(int32_t(InstanceReal(m_controller, game::var::myCam)));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->objectIndex, game::object::camMain);
        EXPECT_EQ(InstanceReal(camera, game::var::freeCam), c.freeCam);
        EXPECT_EQ(InstanceReal(camera, game::var::autoScroll), c.autoScroll);
    }
}

// ---- run reset and the surface rooms --------------------------------------------------------

TEST_F(GameBoot, ResetPlayerStartsANewRunOnTheSurface) {
    Boot();
    Initialise();
    SetGlobal(game::var::area, SValue::Real(3));
    SetGlobal(game::var::level, SValue::Real(2));
    // All twelve controller alarms are set, so the test can tell which ones the reset clears.
    for (int k = 0; k < 12; ++k) m_controller->alarm[k] = 5;
    g_log.clear();
    RunScript(game::code::vnx_Script_ResetPlayer, m_controller);
    // Initialise left the counter at 1, so 2 shows the reset runs the whole initialisation again.
    EXPECT_EQ(GlobalReal(game::var::initTimes), 2);
    EXPECT_EQ(GlobalReal(game::var::area), 0);
    EXPECT_EQ(GlobalReal(game::var::level), 0);
    for (int k = 0; k <= 6; ++k) EXPECT_EQ(m_controller->GetAlarm(k), 0) << k;
    for (int k = 7; k < 12; ++k) EXPECT_EQ(m_controller->GetAlarm(k), 5) << k;
    // Resume, stop, then the confirm sound (after the initialisation's own stop).
    const int resume = IndexOf("audio_resume_all()");
    ASSERT_GE(resume, 0);
    EXPECT_EQ(g_log[size_t(resume) + 1], "audio_stop_all()");
    EXPECT_EQ(g_log[size_t(resume) + 2], "run vnx_Script_soundPlayOL");
    // The comma operator clears both hook records. The check that follows then sees only the next
    // ten frames.
    g_stubCalls.clear(), g_routineRuns.clear();
    Frames(10);
    // With alarm 0 cleared, no stub record of the controller's alarm 0 event appears in ten
    // frames.
    EXPECT_EQ(StubCalls("vnx_Object_objControlerN_Alarm_0"), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoot, BackToSurfaceAndRestartAlwaysEnterTheMenu) {
    Boot();
    Initialise();
    GoTo(game::room::rmMain);
    // BackToSurface sets the destination to the menu, and the room changes on the next frame.
    RunScript(game::code::vnx_Script_BackToSurface, m_controller);
    EXPECT_EQ(InstanceReal(m_controller, game::var::roomDest), game::room::rmMenu);
    Frames(1);
    EXPECT_EQ(Room_CurrentIndex, game::room::rmMenu);
    GoTo(game::room::rmGroundMeteor);
    SetGlobal(game::var::area, SValue::Real(2));
    // RESTART clears the area back to 0 and also leads to the menu.
    RunScript(game::code::vnx_Script_RESTART, m_controller);
    EXPECT_EQ(GlobalReal(game::var::area), 0);
    Frames(1);
    EXPECT_EQ(Room_CurrentIndex, game::room::rmMenu);
}

TEST_F(GameBoot, OnlyTheFiveSurfaceRoomsAreGroundRooms) {
    Boot();
    // Rooms 1 to 17 are checked, within kCount. Only the consecutive range from rmMenu to
    // rmGroundDouble counts as ground.
    for (int32_t room = 1; room < game::room::kCount && room <= 17; ++room) {
        GoTo(room);
        const double expected = room >= game::room::rmMenu && room <= game::room::rmGroundDouble ? 1 : 0;
        EXPECT_EQ(RunScript(game::code::vnx_Script_groundRoom, m_controller).ToReal(), expected) << room;
    }
}

TEST_F(GameBoot, TheRestingPoseComesFromTheRoomsTable) {
    Boot();
    GoTo(game::room::rmGroundDouble);
    // The double room has one fixed pose, read from the rooms table.
    RunScript(game::code::vnx_Script_groundPlayerSet, m_controller);
    EXPECT_EQ(InstanceReal(m_controller, game::var::napSprite), game::sprite::sprPlayerDig);
    EXPECT_EQ(InstanceReal(m_controller, game::var::napImgSp), 0.3);
    EXPECT_EQ(InstanceReal(m_controller, game::var::napx), 130);
    EXPECT_EQ(InstanceReal(m_controller, game::var::napy), 520);
    EXPECT_EQ(InstanceReal(m_controller, game::var::napXscale), 1);
    EXPECT_EQ(InstanceReal(m_controller, game::var::napRand), 0);
    // Every meteor-room variant is one of its three rows; variant 2 faces left.
    GoTo(game::room::rmGroundMeteor);
    // Thirty runs give the random pick a chance to land on each of the three rows. The x of each
    // variant comes from xs: variant 1 stands at 131.
    for (int i = 0; i < 30; ++i) {
        RunScript(game::code::vnx_Script_groundPlayerSet, m_controller);
        const double variant = InstanceReal(m_controller, game::var::napRand);
        ASSERT_TRUE(variant >= 0 && variant <= 2);
        EXPECT_EQ(InstanceReal(m_controller, game::var::napXscale), variant == 2 ? -1 : 1);
        const double xs[] = {184, 131, 390};
        EXPECT_EQ(InstanceReal(m_controller, game::var::napx), xs[int(variant)]);
    }
    // Outside the surface rooms nothing is written.
    GoTo(game::room::rmMain);
    // In the level room, -7 is written before the call, so a value still -7 afterwards shows the
    // script wrote nothing.
    CInstance* other = FirstOf(game::object::objControlerN);
    SValue marker = SValue::Real(-7);
    Variable_SetValue(other, 100000 + game::var::napx, ARRAY_INDEX_NONE, &marker);
    RunScript(game::code::vnx_Script_groundPlayerSet, other);
    EXPECT_EQ(InstanceReal(other, game::var::napx), -7);
}

TEST_F(GameBoot, ResetPlayerWithoutAControllerStillResetsTheRun) {
    Boot();
    Initialise();
    // The controller is destroyed from its own context; the frame that follows moves to the menu,
    // which has no controller.
    CallBuiltinNamed("instance_destroy", {}, m_controller, m_controller);
    Frames(1);  // the boot object leaves too; the menu room has no controller
    EXPECT_EQ(Room_CurrentIndex, game::room::rmMenu);
    ASSERT_EQ(FirstOf(game::object::objControlerN), nullptr);
    // A boot-room object serves as self, so the reset has a caller without any controller.
    CInstance* self = Instance_IdMap.Find(int32_t(CallBuiltinNamed("instance_create_depth",
        {SValue::Real(0), SValue::Real(0), SValue::Real(0), SValue::Real(game::object::objInitRm)}).ToReal()));
    ASSERT_NE(self, nullptr);
    SetGlobal(game::var::area, SValue::Real(4));
    RunScript(game::code::vnx_Script_ResetPlayer, self);
    EXPECT_EQ(GlobalReal(game::var::area), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoot, KillObjectDestroysTheCaller) {
    Boot();
    PlacePlayer();
    // The camera object is made after a player is placed and is then removed by a script called in
    // its own context.
    const SValue id = CallBuiltinNamed("instance_create_depth",
        {SValue::Real(0), SValue::Real(0), SValue::Real(0), SValue::Real(game::object::objCam_n)});
    CInstance* made = Instance_IdMap.Find(id.ToInt32());
    ASSERT_NE(made, nullptr);
    // The script returns 0, and the id no longer exists afterwards.
    EXPECT_EQ(RunScript(game::code::vnx_Script_action_kill_object, made).ToReal(), 0);
    EXPECT_FALSE(CallBuiltinNamed("instance_exists", {id}).ToBool());
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoot, TheUnusedPoseVariantFillsATableInTheMenuRoomOnly) {
    Boot();
    GoTo(game::room::rmMenu);
    // In the menu room the script fills napSprite as a table of rows.
    RunScript(game::code::vnx_Script_script117, m_controller);
    SValue table;
    Variable_GetOnInstance(m_controller, 100000 + game::var::napSprite, ARRAY_INDEX_NONE, &table);
    struct Cell {
        int row, column;
        double value;
    } const cells[] = {{0, 0, game::sprite::sprPlayerNap}, {0, 1, 0.015}, {1, 2, 112}, {2, 3, 496}, {3, 0, game::sprite::sprPlayerGroundsit}, {3, 4, 1}};
    for (const Cell& c : cells) {
        SValue out;
        // A cell's flat index is row * ARRAY_ROW_STRIDE + column.
        Variable_GetOnInstance(m_controller, 100000 + game::var::napSprite, c.row * ARRAY_ROW_STRIDE + c.column, &out);
        EXPECT_EQ(out.ToReal(), c.value) << c.row << "," << c.column;
    }
    const double variant = InstanceReal(m_controller, game::var::napRand);
    // The variant is picked from 0 to 3, while napx stays unset and reads as the sentinel.
    EXPECT_TRUE(variant >= 0 && variant <= 3);
    EXPECT_EQ(InstanceReal(m_controller, game::var::napx), -1e300);  // no pose written
    GoTo(game::room::rmGroundRuin);
    CInstance* other = m_controller;
    SValue marker = SValue::Real(-7);
    // In a ground room other than the menu, -7 must survive the call: the script writes nothing
    // there.
    Variable_SetValue(other, 100000 + game::var::napRand, ARRAY_INDEX_NONE, &marker);
    RunScript(game::code::vnx_Script_script117, other);
    EXPECT_EQ(InstanceReal(other, game::var::napRand), -7);
}

// Start-up leaves the game's font in force: every menu and HUD text is drawn
// in it without setting a font of its own.
TEST_F(GameStart, StartUpSetsTheGameFont) {
    // This test uses the plain GameStart fixture, so it runs without the fakes or the hooks; only
    // the start-up state is checked.
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    EXPECT_EQ(CallBuiltinNamed("draw_get_font", {}).ToReal(), game::font::font0);
}
