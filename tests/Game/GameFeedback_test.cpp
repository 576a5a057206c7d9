// Play feedback of the game on the headless runner: the sound layer with its
// overlap channels, ducking and material sounds, the music groups per area,
// the effect spawners, shake and hit-stop, the outlined and rising texts, the
// digit numbers and the heads-up display (through a recorder of the drawing
// built-ins).
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

namespace g = game;
SValue Rv(double d) { return SValue::Real(d); }
SValue Sv(const char* s) { return SValue::String(s); }

// ---- the drawing recorder ------------------------------------------------------------------

struct SDraw {
    std::string call;
    std::vector<double> args;
    std::string text;
    double colour = -1;  // the draw colour when the call was made
};
std::vector<SDraw> g_draws;
double g_colour = 0;

constexpr const char* kRecorded[] = {"draw_sprite", "draw_sprite_ext", "draw_sprite_stretched", "draw_set_colour",
                                     "draw_set_halign", "draw_set_valign", "draw_text"};

template <int N>
void Record(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SDraw d;
    d.call = kRecorded[N];
    for (int i = 0; i < argc; ++i) {
        if (args[i].Kind() == VALUE_STRING) d.text = TextOf(args[i]);
        else d.args.push_back(args[i].ToReal());
    }
    if (d.call == "draw_set_colour") g_colour = d.args.at(0);
    d.colour = g_colour;
    g_draws.push_back(d);
    result.SetReal(0);
}
template <int... N>
void InstallRecorder(std::integer_sequence<int, N...>) {
    (Function_Replace(kRecorded[N], &Record<N>), ...);
}
std::vector<SDraw> Calls(const std::string& name) {
    std::vector<SDraw> out;
    for (const SDraw& d : g_draws)
        if (d.call == name) out.push_back(d);
    return out;
}
// The draw_sprite calls of one sprite, as (frame, x, y).
std::vector<std::array<double, 3>> Sprites(double sprite) {
    std::vector<std::array<double, 3>> out;
    for (const SDraw& d : Calls("draw_sprite"))
        if (d.args[0] == sprite) out.push_back({std::trunc(d.args[1]), d.args[2], d.args[3]});
    return out;
}

// ---- audio groups, faked ---------------------------------------------------------------------

std::set<int> g_loadedGroups;
std::vector<std::string> g_groupCalls;
void FakeGroupLoad(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    g_groupCalls.push_back("load " + std::to_string(args[0].ToInt32()));
    result.SetReal(1);
}
void FakeGroupUnload(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    g_groupCalls.push_back("unload " + std::to_string(args[0].ToInt32()));
    g_loadedGroups.erase(args[0].ToInt32());
    result.SetReal(1);
}
void FakeGroupLoaded(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(g_loadedGroups.count(args[0].ToInt32()) ? 1 : 0);
}

// ---- values ----------------------------------------------------------------------------------

SValue Global(int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, 100000 + slot, index, &out);
    return out;
}
double G(int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Global(slot, index).ToReal(); }
void SetG(int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) { Variable_SetValue(g_pGlobal, 100000 + slot, index, &v); }
void SetG(int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) { SetG(slot, Rv(value), index); }
SValue Var(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, 100000 + slot, index, &out);
    return out;
}
double V(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Var(instance, slot, index).ToReal(); }
void Set(CInstance* instance, int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetValue(instance, 100000 + slot, index, &v);
}
void Set(CInstance* instance, int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) { Set(instance, slot, Rv(value), index); }
int32_t BuiltinId(const char* name) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v)
        if (std::string((*v)->name) == name) return (*v)->id;
    return -1;
}
double B(CInstance* instance, const char* name, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, BuiltinId(name), index, &out);
    return out.ToReal();
}
void SetB(CInstance* instance, const char* name, double value, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = Rv(value);
    Variable_SetValue(instance, BuiltinId(name), index, &v);
}

SValue RunScript(int32_t code, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[code].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}
CInstance* Make(int32_t object, double x = 0, double y = 0) {
    const SValue id = CallBuiltinNamed("instance_create_depth", {Rv(x), Rv(y), Rv(0), Rv(object)});
    return Instance_IdMap.Find(id.ToInt32());
}
int CountOf(int32_t object) { return int(CallBuiltinNamed("instance_number", {Rv(object)}).ToReal()); }
CInstance* NthOf(int32_t object, int n) {
    return Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object), Rv(n)}).ToInt32());
}
double Camera() { return CallBuiltinNamed("view_get_camera", {Rv(0)}).ToReal(); }
bool Playing(double id) { return CallBuiltinNamed("audio_is_playing", {Rv(id)}).ToBool(); }
double Pitch(double id) { return CallBuiltinNamed("audio_sound_get_pitch", {Rv(id)}).ToReal(); }
void StopAll() { CallBuiltinNamed("audio_stop_all", {}); }

}  // namespace

class GameFeedback : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        g_draws.clear();
        g_colour = 0;
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        m_controller = NthOf(g::object::objControlerN, 0);
        ASSERT_NE(m_controller, nullptr);
        Reseed(5);
        SetG(g::var::gInWater, 0);
        SetG(g::var::noBgm, -1);
        SetG(g::var::area, 1);
        SetG(g::var::gameVolume, 1);
        SetG(g::var::toggleGuncut, 1);
        SetG(g::var::pBulSp3, 0.5);
        CallBuiltinNamed("camera_set_view_pos", {Rv(Camera()), Rv(0), Rv(400)});
        m_caller = Make(g::object::objInvisWall, 80, 500);
        ASSERT_NE(m_caller, nullptr);
        StopAll();
    }
    void TearDown() override {
        StopAll();
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    SValue PlayOL(double sound, const char* channel, double cut = 1) {
        return RunScript(g::code::vnx_Script_soundPlayOL, m_caller, {Rv(sound), Rv(50), Rv(0), Rv(cut), Sv(channel)});
    }
    CInstance* m_controller = nullptr;
    CInstance* m_caller = nullptr;
};

// ---- the sound layer -------------------------------------------------------------------------

TEST_F(GameFeedback, SoundInitialiseClearsTheChannelsAndMakesAnEmitter) {
    const double before = G(g::var::emitterGunshot);
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    for (int n = 0; n <= 10; ++n) EXPECT_EQ(G(g::var::OLchannel, n), 0) << n;
    EXPECT_NE(G(g::var::emitterGunshot), before);
    // The material tables: [row, 0] the count, then the sounds.
    struct Row {
        int32_t table, row;
        std::vector<int32_t> sounds;
    } const rows[] = {
        {g::var::sfxFs, 1, {g::sound::sfxFsThin1, g::sound::sfxFsThin2, g::sound::sfxFsThin3}},
        {g::var::sfxJl, 1, {g::sound::sfxJlThin1, g::sound::sfxJlThin2}},
        {g::var::sfxJl, 4, {g::sound::sfxJlMetal1, g::sound::sfxJlMetal2, g::sound::sfxJlMetal3, g::sound::sfxJlMetal4}},
        {g::var::sfxBhit, 2, {g::sound::sfxBhitGeneral}},
        {g::var::sfxBhit, 3, {g::sound::sfxBhitRock1, g::sound::sfxBhitRock2}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(G(r.table, r.row * 32000), double(r.sounds.size())) << r.table << " " << r.row;
        for (size_t k = 0; k < r.sounds.size(); ++k) EXPECT_EQ(G(r.table, r.row * 32000 + int(k) + 1), r.sounds[k]);
    }
    EXPECT_EQ(V(m_caller, g::var::i), 4);
}

TEST_F(GameFeedback, OverlapChannelsFollowTheirRules) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    const double a = g::sound::sfxBatHit, b = g::sound::sfxBatDeath;
    // An ordinary channel cuts the sound it played last.
    const SValue first = PlayOL(a, "gunwall");
    EXPECT_GE(first.ToReal(), 400001);
    EXPECT_TRUE(Playing(first.ToReal()));
    EXPECT_EQ(G(g::var::OLchannel, 2), a);
    PlayOL(b, "gunwall");
    EXPECT_FALSE(Playing(first.ToReal()));
    EXPECT_EQ(G(g::var::OLchannel, 2), b);
    // "UI" stops the same sound first but never the channel's other sound.
    StopAll();
    const SValue ui1 = PlayOL(a, "UI");
    const SValue ui2 = PlayOL(b, "UI");
    EXPECT_TRUE(Playing(ui1.ToReal()));
    const SValue ui3 = PlayOL(b, "UI");
    EXPECT_FALSE(Playing(ui2.ToReal()));
    EXPECT_TRUE(Playing(ui3.ToReal()));
    // A name outside the table is channel 0.
    PlayOL(a, "nonsense", 0);
    EXPECT_EQ(V(m_caller, g::var::chanNum), 0);
    EXPECT_EQ(G(g::var::OLchannel, 0), a);
}

TEST_F(GameFeedback, EnemySoundsOutsideTheViewAreSkipped) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    const double top = 400, height = CallBuiltinNamed("camera_get_view_height", {Rv(Camera())}).ToReal();
    struct Case {
        double y;
        bool plays;
    } const cases[] = {{top - 1, false}, {top, true}, {top + height, true}, {top + height + 1, false}};
    for (const Case& c : cases) {
        StopAll();
        const SValue earlier = RunScript(g::code::vnx_Script_soundPlay, m_caller, {Rv(g::sound::sfxBatFly), Rv(1), Rv(0), Rv(0)});
        ASSERT_TRUE(Playing(earlier.ToReal()));
        Set(m_caller, g::var::sndsnd, 77);
        SetB(m_caller, "y", c.y);
        const SValue r = PlayOL(g::sound::sfxBatFly, "enemymove");
        EXPECT_FALSE(Playing(earlier.ToReal())) << c.y;  // the same sound is stopped either way
        if (c.plays) {
            EXPECT_TRUE(Playing(r.ToReal())) << c.y;
        } else {
            EXPECT_EQ(r.ToReal(), 0) << c.y;
            EXPECT_EQ(V(m_caller, g::var::sndsnd), 77) << c.y;
            EXPECT_FALSE(Playing(g::sound::sfxBatFly)) << c.y;
        }
    }
}

TEST_F(GameFeedback, WaterPitchAndTheMusicOption) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    SetG(g::var::gInWater, 1);
    struct Case {
        const char* channel;
        double pitch;
    } const cases[] = {{"footsteps", 0.55}, {"gunshot", 0.55}, {"enemymove", 0.55}, {"boss", 0.55},
                       {"music", 1},        {"waterEnemy", 1},  {"waterThings", 1},  {"UI", 1}};
    for (const Case& c : cases) {
        const SValue voice = PlayOL(g::sound::sfxBatHit, c.channel);
        EXPECT_NEAR(Pitch(voice.ToReal()), c.pitch, 1e-4) << c.channel;
    }
    const SValue plain = RunScript(g::code::vnx_Script_soundPlay, m_caller, {Rv(g::sound::sfxBatHit), Rv(1), Rv(0), Rv(0)});
    EXPECT_NEAR(Pitch(plain.ToReal()), 0.55, 1e-4);
    SetG(g::var::gInWater, 0);
    // Music off: the channel remembers the music but nothing plays.
    SetG(g::var::noBgm, 1);
    EXPECT_EQ(PlayOL(g::sound::sfxBatDeath, "music").ToReal(), -1);
    EXPECT_FALSE(Playing(g::sound::sfxBatDeath));
    EXPECT_EQ(G(g::var::OLchannel, 5), g::sound::sfxBatDeath);
    // Music on: another music on the channel cuts the one before.
    SetG(g::var::noBgm, -1);
    const SValue one = PlayOL(g::sound::sfxBatDeath, "music");
    EXPECT_TRUE(Playing(one.ToReal()));
    PlayOL(g::sound::sfxBatFly, "music");
    EXPECT_FALSE(Playing(g::sound::sfxBatDeath));
    // A sound the runner cannot start (its group not loaded) still lands on its channel.
    EXPECT_EQ(PlayOL(g::sound::bgmLimbo, "gunwall").ToReal(), -1);
    EXPECT_EQ(G(g::var::OLchannel, 2), g::sound::bgmLimbo);
}

TEST_F(GameFeedback, MusicDucksUnderGunshotsOnlyAtFullGain) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    const double music = g::sound::sfxWanderSkullAngryLoop;
    SetG(g::var::bgm, music);
    RunScript(g::code::vnx_Script_soundPlay, m_caller, {Rv(music), Rv(100), Rv(1), Rv(0)});
    ASSERT_TRUE(Playing(music));
    const auto gain = [&] { return CallBuiltinNamed("audio_sound_get_gain", {Rv(music)}).ToReal(); };
    PlayOL(g::sound::sfxBatHit, "gunshot");
    EXPECT_NEAR(gain(), 0.5, 1e-6);  // the gun's duck amount, fading back over 200 ms
    EXPECT_EQ(V(m_caller, g::var::duckDuration), 200);
    CallBuiltinNamed("audio_sound_gain", {Rv(music), Rv(0.8), Rv(0)});  // still fading back
    PlayOL(g::sound::sfxBatHit, "gunshot");
    EXPECT_NEAR(gain(), 0.8, 1e-6);
    // Within the comparison tolerance of 1 a duck starts.
    CallBuiltinNamed("audio_sound_gain", {Rv(music), Rv(1 - 5e-6), Rv(0)});
    RunScript(g::code::vnx_Script_bgmDuck, m_caller, {Rv(500), Rv(0.7)});
    EXPECT_NEAR(gain(), 0.7, 1e-6);
    // The final area never ducks.
    CallBuiltinNamed("audio_sound_gain", {Rv(music), Rv(1), Rv(0)});
    SetG(g::var::area, 5);
    PlayOL(g::sound::sfxBatHit, "gunshot");
    EXPECT_NEAR(gain(), 1, 1e-6);
}

TEST_F(GameFeedback, GunshotStopAndTheEmitterRegain) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    const SValue shot = PlayOL(g::sound::sfxBatHit, "gunshot");
    SetG(g::var::toggleGuncut, -1);
    RunScript(g::code::vnx_Script_gunshotStop, m_caller);
    EXPECT_TRUE(Playing(shot.ToReal()));
    SetG(g::var::toggleGuncut, 1);
    RunScript(g::code::vnx_Script_gunshotStop, m_caller);
    EXPECT_FALSE(Playing(shot.ToReal()));

    const double emitter = G(g::var::emitterGunshot);
    const auto gain = [&] { return CallBuiltinNamed("audio_emitter_get_gain", {Rv(emitter)}).ToReal(); };
    RunScript(g::code::vnx_Script_channelDuck, m_caller);
    EXPECT_NEAR(gain(), 0.5, 1e-6);
    const double expected[] = {0.6, 0.7, 0.8, 0.9, 1, 1};
    for (double e : expected) {
        RunScript(g::code::vnx_Script_channelDuckRegain, m_caller);
        EXPECT_NEAR(gain(), e, 1e-6);
    }
    CallBuiltinNamed("audio_emitter_gain", {Rv(emitter), Rv(0.95)});
    RunScript(g::code::vnx_Script_channelDuckRegain, m_caller);
    EXPECT_NEAR(gain(), 1, 1e-6);
}

// ---- material sounds -------------------------------------------------------------------------

TEST_F(GameFeedback, MaterialSoundsPickTheirRow) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    CInstance* wall = Make(g::object::parentWall, 80, 510);
    ASSERT_NE(wall, nullptr);
    SetB(wall, "sprite_index", g::sprite::sprBubbleSmall);
    SetB(m_caller, "sprite_index", g::sprite::sprBubbleSmall);
    struct Case {
        const char* material;
        std::set<double> hits;
    } const cases[] = {
        {"breakable", {g::sound::sfxBhitGeneral}},
        {"foliage", {g::sound::sfxBhitGeneral}},
        {"rock", {g::sound::sfxBhitRock1, g::sound::sfxBhitRock2}},
        {"metal", {g::sound::sfxBhitMetal1, g::sound::sfxBhitMetal2}},
        {"Metal", {g::sound::sfxBhitGeneral}},  // names compare exactly
    };
    for (const Case& c : cases) {
        Set(wall, g::var::material, Sv(c.material));
        for (int k = 0; k < 12; ++k) {
            RunScript(g::code::vnx_Script_soundBullet, m_caller, {Rv(wall->id)});
            EXPECT_EQ(c.hits.count(G(g::var::OLchannel, 2)), 1u) << c.material;
        }
    }
    // Footsteps on thin ground: one of its three sounds; quieter in the shaft.
    Set(wall, g::var::material, Sv("thin"));
    SetB(m_caller, "y", 500);
    Set(m_caller, g::var::atPit, 0);
    SetG(g::var::pTimeStop, 0);
    std::set<double> seen;
    for (int k = 0; k < 30; ++k) {
        RunScript(g::code::vnx_Script_soundFootstep, m_caller);
        seen.insert(G(g::var::OLchannel, 0));
    }
    EXPECT_EQ(seen, (std::set<double>{g::sound::sfxFsThin1, g::sound::sfxFsThin2, g::sound::sfxFsThin3}));
    EXPECT_NEAR(CallBuiltinNamed("audio_sound_get_gain", {Var(m_caller, g::var::footstepsnd)}).ToReal(), 0.7, 1e-6);
    Set(m_caller, g::var::atPit, 1);
    RunScript(g::code::vnx_Script_soundFootstep, m_caller);
    EXPECT_NEAR(CallBuiltinNamed("audio_sound_get_gain", {Var(m_caller, g::var::footstepsnd)}).ToReal(), 1, 1e-6);
    // Landings: none while the recharge sound plays, none for a napping player.
    SetG(g::var::death, 0);
    Set(m_caller, g::var::napping, 0);
    SetG(g::var::OLchannel, 0, 0);
    CallBuiltinNamed("audio_play_sound", {Rv(g::sound::sfxGunRecharge), Rv(1), Rv(0)});
    RunScript(g::code::vnx_Script_soundLand, m_caller);
    EXPECT_EQ(G(g::var::OLchannel, 0), 0);
    StopAll();
    Set(m_caller, g::var::napping, 1);
    RunScript(g::code::vnx_Script_soundLand, m_caller);
    EXPECT_EQ(G(g::var::OLchannel, 0), 0);
    Set(m_caller, g::var::napping, 0);
    RunScript(g::code::vnx_Script_soundLand, m_caller);
    EXPECT_TRUE(G(g::var::OLchannel, 0) == g::sound::sfxJlThin1 || G(g::var::OLchannel, 0) == g::sound::sfxJlThin2);
    // No solid under the caller: nothing at all.
    SetB(m_caller, "y", 300);
    SetG(g::var::OLchannel, 0, 0);
    RunScript(g::code::vnx_Script_soundLand, m_caller);
    RunScript(g::code::vnx_Script_soundFootstep, m_caller);
    EXPECT_EQ(G(g::var::OLchannel, 0), 0);
}

TEST_F(GameFeedback, LimboDebrisSoundsByCategory) {
    const double glass[] = {g::sound::sfxLimboGlass1, g::sound::sfxLimboGlass2, g::sound::sfxLimboGlass3, g::sound::sfxLimboGlass4};
    std::set<double> seen;
    for (int k = 0; k < 60; ++k) {
        RunScript(g::code::vnx_Script_limboBreakSound, m_caller, {Rv(2)});
        seen.insert(V(m_caller, g::var::limbobSound));
    }
    EXPECT_EQ(seen, std::set<double>(std::begin(glass), std::end(glass)));
    RunScript(g::code::vnx_Script_limboBreakSound, m_caller, {Rv(12)});
    EXPECT_EQ(V(m_caller, g::var::limbobSound), g::sound::sfxLimboCar1);
    EXPECT_NEAR(CallBuiltinNamed("audio_sound_get_gain", {Var(m_caller, g::var::sndsnd)}).ToReal(), 0.7, 1e-6);
    std::set<double> types;
    for (int k = 0; k < 80; ++k) {
        RunScript(g::code::vnx_Script_limboBreakSound, m_caller, {Rv(9)});
        types.insert(V(m_caller, g::var::limboSndType));
    }
    EXPECT_EQ(types.size(), 9u);
    EXPECT_EQ(*types.rbegin(), 8);
}

// ---- audio groups ----------------------------------------------------------------------------

TEST_F(GameFeedback, MusicGroupsFollowTheArea) {
    Function_Replace("audio_group_load", &FakeGroupLoad);
    Function_Replace("audio_group_unload", &FakeGroupUnload);
    Function_Replace("audio_group_is_loaded", &FakeGroupLoaded);
    struct Case {
        std::set<int> loaded;
        double area;
        std::vector<std::string> calls;
        double result;
    } const cases[] = {
        {{1, 2, 5}, 1, {"unload 5", "load 2"}, 2},  // the play menu after a run in area 4
        {{1, 2, 3}, 3, {"unload 3", "load 4"}, 4},  // the result screen after area 2
        {{1, 2}, 5, {"load 6"}, 6},
        {{1, 2, 4, 6}, 2, {"unload 4", "unload 6", "load 3"}, 3},
        {{1, 2}, 6, {"load 3"}, 3},  // outside 1 to 5: the caller's group from before
    };
    for (const Case& c : cases) {
        g_loadedGroups = c.loaded;
        g_groupCalls.clear();
        EXPECT_EQ(RunScript(g::code::vnx_Script_loadForArea, m_caller, {Rv(c.area)}).ToReal(), c.result) << c.area;
        EXPECT_EQ(g_groupCalls, c.calls) << c.area;
        EXPECT_EQ(V(m_caller, g::var::loadingGroup), c.result);
    }
    // loadCheck: nothing when the area's group is there, else the area's load.
    g_loadedGroups = {1, 2};
    g_groupCalls.clear();
    SetG(g::var::area, 1);
    RunScript(g::code::vnx_Script_loadCheck, m_caller);
    EXPECT_TRUE(g_groupCalls.empty());
    SetG(g::var::area, 4);
    RunScript(g::code::vnx_Script_loadCheck, m_caller);
    EXPECT_EQ(g_groupCalls, (std::vector<std::string>{"load 5"}));
    // A caller that never chose a group asks for none outside 1 to 5.
    CInstance* fresh = Make(g::object::objInvisWall, 0, 0);
    g_groupCalls.clear();
    RunScript(g::code::vnx_Script_loadForArea, fresh, {Rv(0)});
    EXPECT_TRUE(g_groupCalls.empty());
}

// ---- effect spawners -------------------------------------------------------------------------

TEST_F(GameFeedback, BurstsMakeTheirCountOfPieces) {
    struct Case {
        double count, vary;
        int least, most;
    } const cases[] = {{3, 0, 3, 3}, {1, 2, 0, 3}, {2.9, 0, 2, 2}, {3, 1.7, 2, 4}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        std::set<int> counts;
        for (int k = 0; k < 40; ++k) {
            CallBuiltinNamed("instance_destroy", {Rv(g::object::fxSmoke)});
            RunScript(g::code::vnx_Script_scrSmokefx, m_caller, {Rv(100), Rv(200), Rv(c.count), Rv(c.vary)});
            const int n = CountOf(g::object::fxSmoke);
            counts.insert(n);
            for (int p = 0; p < n; ++p) {
                CInstance* puff = NthOf(g::object::fxSmoke, p);
                EXPECT_LE(std::fabs(B(puff, "x") - 100), 2);
                EXPECT_LE(std::fabs(B(puff, "y") - 200), 2);
            }
        }
        EXPECT_EQ(*counts.begin(), c.least) << c.count << " " << c.vary;
        EXPECT_EQ(*counts.rbegin(), c.most) << c.count << " " << c.vary;
    }
    EXPECT_EQ(V(m_caller, g::var::vary), 0);
    // Flash balls with no spread start on the point.
    RunScript(g::code::vnx_Script_scrFlashballfx, m_caller, {Rv(40), Rv(50), Rv(4), Rv(0), Rv(0)});
    ASSERT_EQ(CountOf(g::object::fxFlashBall), 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(B(NthOf(g::object::fxFlashBall, p), "x"), 40);
        EXPECT_EQ(B(NthOf(g::object::fxFlashBall, p), "y"), 50);
    }
    // Angled puffs: each direction within the spread of the base.
    CallBuiltinNamed("instance_destroy", {Rv(g::object::fxSmoke)});
    RunScript(g::code::vnx_Script_scrSmokefxAngle, m_caller, {Rv(10), Rv(10), Rv(6), Rv(0), Rv(90), Rv(30)});
    ASSERT_EQ(CountOf(g::object::fxSmoke), 6);
    for (int p = 0; p < 6; ++p) EXPECT_LE(std::fabs(V(NthOf(g::object::fxSmoke, p), g::var::smokedir) - 90), 30);
}

TEST_F(GameFeedback, SingleEffectsTakeWhatTheSpawnerSets) {
    RunScript(g::code::vnx_Script_emitSmoke, m_caller, {Rv(5), Rv(6), Rv(45), Rv(3)});
    CInstance* puff = Instance_IdMap.Find(Var(m_caller, g::var::mySmoke).ToInt32());
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(V(puff, g::var::smokedir), 45);
    EXPECT_EQ(V(puff, g::var::smokesp), 3);
    RunScript(g::code::vnx_Script_emitMovingFx, m_caller, {Rv(5), Rv(6), Rv(g::sprite::sprSmoke), Rv(0.5), Rv(90), Rv(2)});
    CInstance* fx = Instance_IdMap.Find(Var(m_caller, g::var::myFx).ToInt32());
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(B(fx, "object_index"), g::object::parentMovingFx);
    EXPECT_EQ(B(fx, "sprite_index"), g::sprite::sprSmoke);
    EXPECT_EQ(B(fx, "image_speed"), 0.5);
    EXPECT_EQ(B(fx, "image_angle"), 90);
    EXPECT_EQ(V(fx, g::var::xsp), 0);
    EXPECT_EQ(V(fx, g::var::ysp), -2);
    // The death puffs: one up and right, one mirrored to the left.
    CallBuiltinNamed("instance_destroy", {Rv(g::object::parentMovingFx)});
    RunScript(g::code::vnx_Script_scrBloodfx, m_caller);
    ASSERT_EQ(CountOf(g::object::parentMovingFx), 2);
    CInstance* right = NthOf(g::object::parentMovingFx, 0);
    CInstance* left = NthOf(g::object::parentMovingFx, 1);
    if (V(right, g::var::xsp) < 0) std::swap(right, left);
    EXPECT_GT(V(right, g::var::xsp), 0);
    EXPECT_LT(V(left, g::var::xsp), 0);
    for (CInstance* p : {right, left}) {
        EXPECT_LE(V(p, g::var::ysp), 0);
        EXPECT_NEAR(std::hypot(V(p, g::var::xsp), V(p, g::var::ysp)), 2, 1e-5);
    }
    // Time shards from a caller at rest outside any field: two near 0, one near 180.
    Set(m_caller, g::var::xsp, 0);
    Set(m_caller, g::var::ysp, 0);
    RunScript(g::code::vnx_Script_scrTimeShard, m_caller);
    ASSERT_EQ(CountOf(g::object::fxTimeShard), 3);
    int rightward = 0;
    for (int p = 0; p < 3; ++p) {
        CInstance* shard = NthOf(g::object::fxTimeShard, p);
        const double sx = V(shard, g::var::xsp), sy = V(shard, g::var::ysp);
        const double speed = std::hypot(sx, sy);
        EXPECT_GE(speed, 1 - 1e-6);
        EXPECT_LE(speed, 6 + 1e-6);
        EXPECT_GE(std::fabs(sx), speed * std::cos(M_PI / 4) - 1e-6);  // within 45 degrees of the axis
        rightward += sx > 0 ? 1 : 0;
    }
    EXPECT_EQ(rightward, 2);
    EXPECT_EQ(V(m_caller, g::var::tf2p), 180);
}

// ---- shake, hit-stop and speed change ----------------------------------------------------------

TEST_F(GameFeedback, ShakeRequestsOnlyEverGrow) {
    CInstance* cam = Make(g::object::camMain, 0, 0);
    ASSERT_NE(cam, nullptr);
    Set(cam, g::var::camShake, 0);
    Set(cam, g::var::camShakeAmt, 0);
    cam->SetAlarm(0, -1);
    struct Step {
        double amount, duration;
        int after;  // steps of the alarm that pass after the request
        double amt, alarm;
    } const steps[] = {{2, 10, 3, 2, 7}, {6, 8, 0, 6, 8}, {2, 20, 0, 6, 20}, {6, 20, 0, 6, 20}};
    for (const Step& s : steps) {
        RunScript(g::code::vnx_Script_scrSShake, m_caller, {Rv(s.amount), Rv(s.duration)});
        cam->SetAlarm(0, cam->GetAlarm(0) - s.after);
        EXPECT_EQ(V(cam, g::var::camShake), 1);
        EXPECT_EQ(V(cam, g::var::camShakeAmt), s.amt);
        EXPECT_EQ(cam->GetAlarm(0), s.alarm);
    }
    EXPECT_EQ(V(m_caller, g::var::shakeAmt), 6);
}

TEST_F(GameFeedback, HitStopHalvesOneFrameAndNeverStacks) {
    struct Case {
        double speed;
        const char* call;
        double arg0, arg1;
        double speedAfter, slown, alarm;
    } const cases[] = {
        {60, "momentDelay", 0, 0, 30, 30, 1},
        {40, "momentDelay", 0, 0, 40, 0, -1},   // during the damage slow motion
        {60, "speedChange", 45, 30, 45, 0, 30},
        {60, "speedChange", 70, 30, 60, 0, -1},  // never raised
        {40, "speedChange", 45, 30, 40, 0, -1},
    };
    for (const Case& c : cases) {
        SetB(m_controller, "room_speed", c.speed);
        Set(m_controller, g::var::slown, 0);
        m_controller->SetAlarm(0, -1);
        if (std::string(c.call) == "momentDelay") RunScript(g::code::vnx_Script_momentDelay, m_caller);
        else RunScript(g::code::vnx_Script_speedChange, m_caller, {Rv(c.arg0), Rv(c.arg1)});
        EXPECT_EQ(B(m_controller, "room_speed"), c.speedAfter) << c.call << " " << c.speed;
        EXPECT_EQ(V(m_controller, g::var::slown), c.slown) << c.call;
        EXPECT_EQ(m_controller->GetAlarm(0), c.alarm) << c.call;
    }
    // A second hit-stop before the alarm fires does nothing; the alarm pass restores 60.
    SetB(m_controller, "room_speed", 60);
    m_controller->SetAlarm(0, -1);
    RunScript(g::code::vnx_Script_momentDelay, m_caller);
    RunScript(g::code::vnx_Script_momentDelay, m_caller);
    EXPECT_EQ(B(m_controller, "room_speed"), 30);
    EXPECT_EQ(m_controller->GetAlarm(0), 1);
    Frames(1);
    EXPECT_EQ(B(m_controller, "room_speed"), 60);
    EXPECT_EQ(V(m_controller, g::var::slown), 0);
}

// ---- outlined and rising texts ---------------------------------------------------------------

TEST_F(GameFeedback, OutlinedTextsDrawFiveCopiesInTwoColours) {
    InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
    struct Case {
        int32_t code;
        double outline, colour;
    } const cases[] = {
        {g::code::vnx_Script_scrDrawBorderText, 16777215, 0},  {g::code::vnx_Script_scrDrawBorderTextBlack, 0, 16777215},
        {g::code::vnx_Script_scrDrawTextOutlineRed, 255, 0},   {g::code::vnx_Script_scrDrawBorderTextJp, 0, 16777215},
        {g::code::vnx_Script_scrDrawBorderTextRed, 0, 255},
    };
    for (const Case& c : cases) {
        g_draws.clear();
        RunScript(c.code, m_caller, {Rv(20), Rv(30), Rv(12)});
        const std::vector<SDraw> texts = Calls("draw_text");
        ASSERT_EQ(texts.size(), 5u);
        const double at[5][2] = {{21, 30}, {19, 30}, {20, 31}, {20, 29}, {20, 30}};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(texts[size_t(k)].args[0], at[k][0]);
            EXPECT_EQ(texts[size_t(k)].args[1], at[k][1]);
            EXPECT_EQ(texts[size_t(k)].text, "12");  // numbers are drawn as their text
            EXPECT_EQ(texts[size_t(k)].colour, k < 4 ? c.outline : c.colour);
        }
        EXPECT_EQ(g_colour, c.colour);  // left set to the text colour
    }
    // A "#" is a line break in every copy.
    g_draws.clear();
    RunScript(g::code::vnx_Script_scrDrawBorderTextBlack, m_caller, {Rv(0), Rv(0), Sv("A#B")});
    for (const SDraw& d : Calls("draw_text")) {
        EXPECT_EQ(d.text.find('#'), std::string::npos);
        EXPECT_NE(d.text.find('\n'), std::string::npos);
    }
    // The gem text: a two-step shadow while time flows, the outline while it stands still.
    for (double stopped : {0.0, 1.0}) {
        SetG(g::var::pTimeStop, stopped);
        g_draws.clear();
        RunScript(g::code::vnx_Script_scrDrawGemText, m_caller, {Rv(0), Rv(0), Sv("7")});
        EXPECT_EQ(Calls("draw_text").size(), stopped > 0 ? 5u : 3u);
        EXPECT_EQ(Calls("draw_text").back().colour, 16777215);
    }
    // Shaded text: shade right, right-below and below, then the main colour.
    g_draws.clear();
    RunScript(g::code::vnx_Script_drawShadedText, m_caller, {Rv(5), Rv(6), Sv("x"), Rv(16777215), Rv(0.9)});
    const std::vector<SDraw> shaded = Calls("draw_text");
    ASSERT_EQ(shaded.size(), 4u);
    const double shadeAt[4][3] = {{6, 6, 0}, {6, 7, 0}, {5, 7, 0}, {5, 6, 16777215}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(shaded[size_t(k)].args[0], shadeAt[k][0]);
        EXPECT_EQ(shaded[size_t(k)].args[1], shadeAt[k][1]);
        EXPECT_EQ(shaded[size_t(k)].colour, shadeAt[k][2]);
    }
    // The gem colours: red above-left, black below-right, white on top.
    g_draws.clear();
    RunScript(g::code::vnx_Script_scrGemmyText, m_caller, {Rv(5), Rv(6), Sv("x")});
    const std::vector<SDraw> gemmy = Calls("draw_text");
    ASSERT_EQ(gemmy.size(), 5u);
    const double gemmyAt[5][3] = {{4, 6, 255}, {5, 5, 255}, {6, 6, 0}, {5, 7, 0}, {5, 6, 16777215}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(gemmy[size_t(k)].args[0], gemmyAt[k][0]);
        EXPECT_EQ(gemmy[size_t(k)].args[1], gemmyAt[k][1]);
        EXPECT_EQ(gemmy[size_t(k)].colour, gemmyAt[k][2]);
    }
}

TEST_F(GameFeedback, RisingTexts) {
    struct Case {
        int32_t code, object;
    } const cases[] = {{g::code::vnx_Script_scrRisingText, g::object::fxRisingText},
                       {g::code::vnx_Script_scrRisingTextRed, g::object::fxRisingTextRed},
                       {g::code::vnx_Script_scrRisingTextRed_new, g::object::fxRisingTextRed},
                       {g::code::vnx_Script_scrRisingGemmy, g::object::fxRisingGemmyText},
                       {g::code::vnx_Script_scrRisingTextJp, g::object::fxRisingTextJp}};
    for (const Case& c : cases) {
        RunScript(c.code, m_caller, {Rv(30), Rv(40), Sv("hello")});
        CInstance* text = Instance_IdMap.Find(Var(m_caller, g::var::myRisingText).ToInt32());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(B(text, "object_index"), c.object);
        EXPECT_EQ(B(text, "x"), 30);
        EXPECT_EQ(B(text, "y"), 40);
        EXPECT_EQ(TextOf(Var(text, g::var::text)), "hello");
    }
    // The shop's texts replace each other, also when the previous one is gone
    // (the shop starts from a placeholder text of its own).
    Set(m_caller, g::var::myRisingText, Rv(Make(g::object::fxRisingText, -100, -100)->id));
    const int before = CountOf(g::object::fxRisingText);
    RunScript(g::code::vnx_Script_scrRisingTextShop, m_caller, {Rv(1), Rv(2), Sv("one")});
    RunScript(g::code::vnx_Script_scrRisingTextShop, m_caller, {Rv(1), Rv(2), Sv("two")});
    EXPECT_EQ(CountOf(g::object::fxRisingText), before);
    CallBuiltinNamed("instance_destroy", {Var(m_caller, g::var::myRisingText)});
    RunScript(g::code::vnx_Script_scrRisingTextShop, m_caller, {Rv(1), Rv(2), Sv("three")});
    EXPECT_EQ(CountOf(g::object::fxRisingText), before);
    EXPECT_EQ(TextOf(Var(Instance_IdMap.Find(Var(m_caller, g::var::myRisingText).ToInt32()), g::var::text)), "three");
    EXPECT_EQ(LastErrorText(), "");
}
