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
#include "GameAccess.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

namespace g = game;
using gametest::Rv;
using gametest::Global;
using gametest::Var;
using gametest::V;
using gametest::BuiltinId;
using gametest::B;
using gametest::SetB;
using gametest::Make;
using gametest::CountOf;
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

// The index of each name in this array is the template argument of its Record instantiation.
// InstallRecorder sizes its sequence from std::size(kRecorded), so a name appended here is
// recorded with no other change.
constexpr const char* kRecorded[] = {"draw_sprite", "draw_sprite_ext", "draw_sprite_stretched", "draw_set_colour",
                                     "draw_set_halign", "draw_set_valign", "draw_text"};

// Record<N> stands in for the built-in kRecorded[N]. It stores each call as one SDraw in g_draws,
// in call order, so tests can read positions, texts and the colour in force without real drawing.
template <int N>
void Record(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SDraw d;
    d.call = kRecorded[N];
    for (int i = 0; i < argc; ++i) {
        // A string argument replaces text, so only the last string of a call is kept. Numeric
        // arguments keep their order: for draw_text, args[0] and args[1] are the position.
        if (args[i].Kind() == VALUE_STRING) d.text = TextOf(args[i]);
        else d.args.push_back(args[i].ToReal());
    }
    // The colour is updated before it is stamped, so a draw_set_colour entry carries the colour it
    // sets. .at(0) throws std::out_of_range if the call had no numeric argument.
    if (d.call == "draw_set_colour") g_colour = d.args.at(0);
    d.colour = g_colour;
    g_draws.push_back(d);
    // Every replaced built-in returns the real 0 to the script.
    result.SetReal(0);
}
// The fold expression replaces each recorded built-in with its own Record<N>. The name and the
// instantiation share the same index, so each recorded call reports its own name.
template <int... N>
void InstallRecorder(std::integer_sequence<int, N...>) {
    (Function_Replace(kRecorded[N], &Record<N>), ...);
}
// Returns the recorded calls of one built-in, in the order they were made.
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
// A log of the group requests, as "load N" and "unload N". Each case compares the whole log
// against its own list, so order and duplicates count.
std::vector<std::string> g_groupCalls;
// Only logs the request; it does not add the group to g_loadedGroups. The loaded set therefore
// stays the one the test case installed. It returns 1.
void FakeGroupLoad(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    g_groupCalls.push_back("load " + std::to_string(args[0].ToInt32()));
    result.SetReal(1);
}
// Logs the request and removes the group from the set. A later audio_group_is_loaded in the same
// script run then answers 0 for it.
void FakeGroupUnload(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    g_groupCalls.push_back("unload " + std::to_string(args[0].ToInt32()));
    g_loadedGroups.erase(args[0].ToInt32());
    result.SetReal(1);
}
// Answers 1 for a group in g_loadedGroups and 0 for any other.
void FakeGroupLoaded(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(g_loadedGroups.count(args[0].ToInt32()) ? 1 : 0);
}

// ---- values ----------------------------------------------------------------------------------

double G(int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Global(slot, index).ToReal(); }
// Writes a global slot through Variable_SetValue on g_pGlobal. The same 100000 offset is added in
// the Set overloads, so one game::var slot number serves both globals and instance variables.
void SetG(int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) { Variable_SetValue(g_pGlobal, 100000 + slot, index, &v); }
void SetG(int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) { SetG(slot, Rv(value), index); }
void Set(CInstance* instance, int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetValue(instance, 100000 + slot, index, &v);
}
void Set(CInstance* instance, int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) { Set(instance, slot, Rv(value), index); }

// Calls a game script by its index in g_GameScripts, with self passed as both self and other. The
// pointers point into args, which lives until the call returns.
SValue RunScript(int32_t code, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    // The routine is stored untyped and is cast to ScriptRoutine here. The script writes its
    // return value into result.
    reinterpret_cast<ScriptRoutine>(g_GameScripts[code].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}
// Finds the n-th instance of an object with instance_find, then maps the returned id to a pointer.
// The while loops below that destroy cameras stop only when this yields nullptr.
CInstance* NthOf(int32_t object, int n) {
    return Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object), Rv(n)}).ToInt32());
}
// The camera of view 0. The tests use it to place the view and to read the view's height.
double Camera() { return CallBuiltinNamed("view_get_camera", {Rv(0)}).ToReal(); }
// Accepts either a sound index or a voice id. Tests use the sound index to ask whether any voice
// of that sound still plays.
bool Playing(double id) { return CallBuiltinNamed("audio_is_playing", {Rv(id)}).ToBool(); }
double Pitch(double id) { return CallBuiltinNamed("audio_sound_get_pitch", {Rv(id)}).ToReal(); }
void StopAll() { CallBuiltinNamed("audio_stop_all", {}); }

}  // namespace

class GameFeedback : public GameStart {
protected:
    // Starts the game, then sets a fixed baseline before each test. That baseline is the
    // controller pointer, the random seed, the sound globals, the view at y 400 and a caller
    // instance inside the view. It also stops any sound left playing from start-up.
    void SetUp() override {
        GameStart::SetUp();
        // The recorder state is cleared before Start, so draws made during start-up do not count
        // for a test.
        g_draws.clear();
        g_colour = 0;
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        // Run_FrameWaiting stays false for the whole test, and TearDown sets it back to true.
        Run_FrameWaiting = false;
        // The first objControlerN instance. The hit-stop tests read the room speed, slown and
        // alarm 0 from it, and the HUD tests keep their draw state on it.
        m_controller = NthOf(g::object::objControlerN, 0);
        ASSERT_NE(m_controller, nullptr);
        // A fixed seed keeps the random picks repeatable. Tests that check random choices still
        // loop enough times to see every allowed outcome.
        Reseed(5);
        // Baseline globals: not in water, music allowed (noBgm -1), area 1, full volume, gun cut
        // on, and pBulSp3 at 0.5.
        SetG(g::var::gInWater, 0);
        SetG(g::var::noBgm, -1);
        SetG(g::var::area, 1);
        SetG(g::var::gameVolume, 1);
        SetG(g::var::toggleGuncut, 1);
        SetG(g::var::pBulSp3, 0.5);
        // Puts view 0 at (0, 400). EnemySoundsOutsideTheViewAreSkipped takes 400 as the view's top
        // edge.
        CallBuiltinNamed("camera_set_view_pos", {Rv(Camera()), Rv(0), Rv(400)});
        // The caller for every script run stands at (80, 500), inside the view and 10 pixels above
        // where the material test places its wall.
        m_caller = Make(g::object::objInvisWall, 80, 500);
        ASSERT_NE(m_caller, nullptr);
        StopAll();
    }
    void TearDown() override {
        // Sounds are stopped before the base teardown, so no voice carries over into the next
        // test.
        StopAll();
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    // Runs soundPlayOL as m_caller with the sound, 50, 0, the cut flag and the channel name. It
    // returns what the script returns: a voice id, or 0 or -1 when nothing plays.
    SValue PlayOL(double sound, const char* channel, double cut = 1) {
        return RunScript(g::code::vnx_Script_soundPlayOL, m_caller, {Rv(sound), Rv(50), Rv(0), Rv(cut), Sv(channel)});
    }
    // Set in SetUp. TheGemStreakBar looks it up again after changing room.
    CInstance* m_controller = nullptr;
    CInstance* m_caller = nullptr;
};

// ---- the sound layer -------------------------------------------------------------------------

TEST_F(GameFeedback, SoundInitialiseClearsTheChannelsAndMakesAnEmitter) {
    // Every test that touches the channel table runs the initialiser first, so the table and the
    // emitter exist.
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    // Slots 0 to 10 are checked. Channel 0 is the fallback, 2 is gunwall and 5 is music, as the
    // later tests show.
    for (int n = 0; n <= 10; ++n) EXPECT_EQ(G(g::var::OLchannel, n), 0) << n;
    // A fresh emitter (the one before is freed, so its id may come back).
    EXPECT_TRUE(CallBuiltinNamed("audio_emitter_exists", {Rv(G(g::var::emitterGunshot))}).ToBool());
    // The material tables: [row, 0] the count, then the sounds.
    struct Row {
        // The global table that holds the rows, and the material row within it.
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
        // Entry [row, k] is addressed as row * 32000 + k. Take sfxJl row 4: its count 4 sits at
        // 128000 and its four sounds at 128001 to 128004.
        EXPECT_EQ(G(r.table, r.row * 32000), double(r.sounds.size())) << r.table << " " << r.row;
        for (size_t k = 0; k < r.sounds.size(); ++k) EXPECT_EQ(G(r.table, r.row * 32000 + int(k) + 1), r.sounds[k]);
    }
    // The initialiser leaves i on the caller at 4.
    EXPECT_EQ(V(m_caller, g::var::i), 4);
}

TEST_F(GameFeedback, OverlapChannelsFollowTheirRules) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    // Two different sounds, so the test can tell a cut of the same sound from a cut of the
    // channel's other sound.
    const double a = g::sound::sfxBatHit, b = g::sound::sfxBatDeath;
    // An ordinary channel cuts the sound it played last.
    const SValue first = PlayOL(a, "gunwall");
    // The script returns a voice id, not the sound index. The test only requires it to reach
    // 400001.
    EXPECT_GE(first.ToReal(), 400001);
    EXPECT_TRUE(Playing(first.ToReal()));
    // "gunwall" is slot 2 of the channel table, which records the sound last played on it.
    EXPECT_EQ(G(g::var::OLchannel, 2), a);
    PlayOL(b, "gunwall");
    EXPECT_FALSE(Playing(first.ToReal()));
    EXPECT_EQ(G(g::var::OLchannel, 2), b);
    // "UI" stops the same sound first but never the channel's other sound.
    StopAll();
    const SValue ui1 = PlayOL(a, "UI");
    const SValue ui2 = PlayOL(b, "UI");
    EXPECT_TRUE(Playing(ui1.ToReal()));
    // Playing b again stops ui2, which is the same sound, while ui1 (sound a) is expected to keep
    // playing.
    const SValue ui3 = PlayOL(b, "UI");
    EXPECT_FALSE(Playing(ui2.ToReal()));
    EXPECT_TRUE(Playing(ui3.ToReal()));
    // A name outside the table is channel 0.
    PlayOL(a, "nonsense", 0);
    // chanNum, left on the caller, is the slot the script resolved.
    EXPECT_EQ(V(m_caller, g::var::chanNum), 0);
    EXPECT_EQ(G(g::var::OLchannel, 0), a);
}

TEST_F(GameFeedback, EnemySoundsOutsideTheViewAreSkipped) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    // top repeats the view's y from SetUp; the height is read from the camera, so the cases follow
    // whatever size the view has.
    const double top = 400, height = CallBuiltinNamed("camera_get_view_height", {Rv(Camera())}).ToReal();
    struct Case {
        double y;
        bool plays;
    } const cases[] = {{top - 1, false}, {top, true}, {top + height, true}, {top + height + 1, false}};
    for (const Case& c : cases) {
        StopAll();
        // An earlier voice of the same sound is started with plain soundPlay, so its stop can be
        // checked for every case.
        const SValue earlier = RunScript(g::code::vnx_Script_soundPlay, m_caller, {Rv(g::sound::sfxBatFly), Rv(1), Rv(0), Rv(0)});
        ASSERT_TRUE(Playing(earlier.ToReal()));
        // 77 marks the variable, so a skipped play can be shown to leave sndsnd untouched.
        Set(m_caller, g::var::sndsnd, 77);
        SetB(m_caller, "y", c.y);
        const SValue r = PlayOL(g::sound::sfxBatFly, "enemymove");
        EXPECT_FALSE(Playing(earlier.ToReal())) << c.y;  // the same sound is stopped either way
        if (c.plays) {
            EXPECT_TRUE(Playing(r.ToReal())) << c.y;
        } else {
            // A skipped play returns 0, leaves sndsnd at 77 and leaves no voice of the sound
            // playing at all.
            EXPECT_EQ(r.ToReal(), 0) << c.y;
            EXPECT_EQ(V(m_caller, g::var::sndsnd), 77) << c.y;
            EXPECT_FALSE(Playing(g::sound::sfxBatFly)) << c.y;
        }
    }
}

TEST_F(GameFeedback, WaterPitchAndTheMusicOption) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    // In water, four channels get pitch 0.55 and the others keep 1. The cases list each channel
    // with the pitch expected.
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
    // Plain soundPlay also takes the water pitch of 0.55.
    const SValue plain = RunScript(g::code::vnx_Script_soundPlay, m_caller, {Rv(g::sound::sfxBatHit), Rv(1), Rv(0), Rv(0)});
    EXPECT_NEAR(Pitch(plain.ToReal()), 0.55, 1e-4);
    // Water is switched off so the music checks below are not affected by pitch.
    SetG(g::var::gInWater, 0);
    // Music off: the channel remembers the music but nothing plays.
    SetG(g::var::noBgm, 1);
    // With noBgm at 1 the script returns -1 and starts nothing, yet still writes the music into
    // slot 5.
    EXPECT_EQ(PlayOL(g::sound::sfxBatDeath, "music").ToReal(), -1);
    EXPECT_FALSE(Playing(g::sound::sfxBatDeath));
    EXPECT_EQ(G(g::var::OLchannel, 5), g::sound::sfxBatDeath);
    // Music on: another music on the channel cuts the one before.
    SetG(g::var::noBgm, -1);
    // Music on: a second music on slot 5 stops every voice of the first.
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
    // A looping sound stands in for the music through the bgm global, so the duck has a known
    // voice to act on.
    const double music = g::sound::sfxWanderSkullAngryLoop;
    SetG(g::var::bgm, music);
    RunScript(g::code::vnx_Script_soundPlay, m_caller, {Rv(music), Rv(100), Rv(1), Rv(0)});
    ASSERT_TRUE(Playing(music));
    // The gain is read by sound index, which covers every voice of the music.
    const auto gain = [&] { return CallBuiltinNamed("audio_sound_get_gain", {Rv(music)}).ToReal(); };
    PlayOL(g::sound::sfxBatHit, "gunshot");
    EXPECT_NEAR(gain(), 0.5, 1e-6);  // the gun's duck amount, fading back over 200 ms
    EXPECT_EQ(V(m_caller, g::var::duckDuration), 200);
    // Setting 0.8 at once leaves the music part-way back from a duck; a gunshot at that gain must
    // leave it alone.
    CallBuiltinNamed("audio_sound_gain", {Rv(music), Rv(0.8), Rv(0)});  // still fading back
    PlayOL(g::sound::sfxBatHit, "gunshot");
    EXPECT_NEAR(gain(), 0.8, 1e-6);
    // Within the comparison tolerance of 1 a duck starts.
    CallBuiltinNamed("audio_sound_gain", {Rv(music), Rv(1 - 5e-6), Rv(0)});
    // bgmDuck called directly with 500 and 0.7 takes the gain to 0.7.
    RunScript(g::code::vnx_Script_bgmDuck, m_caller, {Rv(500), Rv(0.7)});
    EXPECT_NEAR(gain(), 0.7, 1e-6);
    // The final area never ducks.
    CallBuiltinNamed("audio_sound_gain", {Rv(music), Rv(1), Rv(0)});
    // Area 5 is the final area, where a gunshot at full gain leaves the music at 1.
    SetG(g::var::area, 5);
    PlayOL(g::sound::sfxBatHit, "gunshot");
    EXPECT_NEAR(gain(), 1, 1e-6);
}

TEST_F(GameFeedback, GunshotStopAndTheEmitterRegain) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    const SValue shot = PlayOL(g::sound::sfxBatHit, "gunshot");
    // With toggleGuncut at -1, gunshotStop leaves the shot playing. With 1 it stops the shot.
    SetG(g::var::toggleGuncut, -1);
    RunScript(g::code::vnx_Script_gunshotStop, m_caller);
    EXPECT_TRUE(Playing(shot.ToReal()));
    SetG(g::var::toggleGuncut, 1);
    RunScript(g::code::vnx_Script_gunshotStop, m_caller);
    EXPECT_FALSE(Playing(shot.ToReal()));

    // The emitter made by soundInitialize.
    const double emitter = G(g::var::emitterGunshot);
    const auto gain = [&] { return CallBuiltinNamed("audio_emitter_get_gain", {Rv(emitter)}).ToReal(); };
    // channelDuck drops the emitter's gain to 0.5.
    RunScript(g::code::vnx_Script_channelDuck, m_caller);
    EXPECT_NEAR(gain(), 0.5, 1e-6);
    // Each regain adds 0.1 and stops at 1: 0.5 becomes 0.6, 0.7, 0.8, 0.9 and 1.0, and the sixth
    // call holds at 1.
    const double expected[] = {0.6, 0.7, 0.8, 0.9, 1, 1};
    for (double e : expected) {
        RunScript(g::code::vnx_Script_channelDuckRegain, m_caller);
        EXPECT_NEAR(gain(), e, 1e-6);
    }
    // From 0.95, one regain reaches 1 and not 1.05.
    CallBuiltinNamed("audio_emitter_gain", {Rv(emitter), Rv(0.95)});
    RunScript(g::code::vnx_Script_channelDuckRegain, m_caller);
    EXPECT_NEAR(gain(), 1, 1e-6);
}

// ---- material sounds -------------------------------------------------------------------------

TEST_F(GameFeedback, MaterialSoundsPickTheirRow) {
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    // The wall stands 10 pixels under the caller. The later parts expect it found under the caller
    // at y 500 and not at y 300.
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
    // Each material is tried 12 times. Every hit must land in the case's set, but the test does
    // not require seeing every member.
    for (const Case& c : cases) {
        // The material is stored as a string on the wall; "Metal" differs from "metal" only by
        // case and falls back to the general hit.
        Set(wall, g::var::material, Sv(c.material));
        for (int k = 0; k < 12; ++k) {
            RunScript(g::code::vnx_Script_soundBullet, m_caller, {Rv(wall->id)});
            // Bullet hits go to slot 2, the gunwall slot.
            EXPECT_EQ(c.hits.count(G(g::var::OLchannel, 2)), 1u) << c.material;
        }
    }
    // Footsteps on thin ground: one of its three sounds; quieter in the shaft.
    Set(wall, g::var::material, Sv("thin"));
    // At y 500 the caller stands on the wall, which is thin ground.
    SetB(m_caller, "y", 500);
    Set(m_caller, g::var::atPit, 0);
    SetG(g::var::pTimeStop, 0);
    std::set<double> seen;
    // Thirty footsteps must between them use all three thin sounds.
    for (int k = 0; k < 30; ++k) {
        RunScript(g::code::vnx_Script_soundFootstep, m_caller);
        seen.insert(G(g::var::OLchannel, 0));
    }
    EXPECT_EQ(seen, (std::set<double>{g::sound::sfxFsThin1, g::sound::sfxFsThin2, g::sound::sfxFsThin3}));
    // footstepsnd on the caller holds the voice of the last footstep. Its gain is 0.7 with atPit 0
    // and 1 with atPit 1.
    EXPECT_NEAR(CallBuiltinNamed("audio_sound_get_gain", {Var(m_caller, g::var::footstepsnd)}).ToReal(), 0.7, 1e-6);
    Set(m_caller, g::var::atPit, 1);
    RunScript(g::code::vnx_Script_soundFootstep, m_caller);
    EXPECT_NEAR(CallBuiltinNamed("audio_sound_get_gain", {Var(m_caller, g::var::footstepsnd)}).ToReal(), 1, 1e-6);
    // Landings: none while the recharge sound plays, none for a napping player.
    SetG(g::var::death, 0);
    Set(m_caller, g::var::napping, 0);
    // Slot 0 is cleared, so a landing sound shows up as a change.
    SetG(g::var::OLchannel, 0, 0);
    // The recharge sound is started straight through audio_play_sound, with no channel.
    CallBuiltinNamed("audio_play_sound", {Rv(g::sound::sfxGunRecharge), Rv(1), Rv(0)});
    RunScript(g::code::vnx_Script_soundLand, m_caller);
    EXPECT_EQ(G(g::var::OLchannel, 0), 0);
    // The recharge voice is stopped, so the napping check below fails for napping alone.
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
    // Category 2 picks among these four glass sounds.
    const double glass[] = {g::sound::sfxLimboGlass1, g::sound::sfxLimboGlass2, g::sound::sfxLimboGlass3, g::sound::sfxLimboGlass4};
    std::set<double> seen;
    // Sixty draws are expected to reach all four glass sounds.
    for (int k = 0; k < 60; ++k) {
        RunScript(g::code::vnx_Script_limboBreakSound, m_caller, {Rv(2)});
        seen.insert(V(m_caller, g::var::limbobSound));
    }
    EXPECT_EQ(seen, std::set<double>(std::begin(glass), std::end(glass)));
    // Category 12 always gives the first car sound, and its voice in sndsnd plays at gain 0.7.
    RunScript(g::code::vnx_Script_limboBreakSound, m_caller, {Rv(12)});
    EXPECT_EQ(V(m_caller, g::var::limbobSound), g::sound::sfxLimboCar1);
    EXPECT_NEAR(CallBuiltinNamed("audio_sound_get_gain", {Var(m_caller, g::var::sndsnd)}).ToReal(), 0.7, 1e-6);
    std::set<double> types;
    for (int k = 0; k < 80; ++k) {
        // Category 9 sets limboSndType to nine different values over 80 draws, the largest being
        // 8.
        RunScript(g::code::vnx_Script_limboBreakSound, m_caller, {Rv(9)});
        types.insert(V(m_caller, g::var::limboSndType));
    }
    EXPECT_EQ(types.size(), 9u);
    EXPECT_EQ(*types.rbegin(), 8);
}

// ---- audio groups ----------------------------------------------------------------------------

TEST_F(GameFeedback, MusicGroupsFollowTheArea) {
    // The group built-ins are replaced with the fakes, so group state comes only from
    // g_loadedGroups and every request is logged.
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
        // The group asked for is never released first, and outside 1 to 5
        // nothing is released at all.
        {{1, 2, 4}, 3, {"load 4"}, 4},
        {{1, 2, 4, 6}, 5, {"unload 4", "load 6"}, 6},
        {{1, 2, 3, 5}, 0, {"load 6"}, 6},
        {{1, 2, 3, 5}, 6, {"load 6"}, 6},
    };
    // The cases run in order on the same caller, so loadingGroup carries from one to the next.
    // Each area asks for group area + 1: 1→2, 2→3, 3→4, 5→6. Area 6 follows the area-2 case and so
    // asks for 3; area 0 follows the area-5 case and asks for 6. Groups 1 and 2 are never unloaded
    // in any case.
    for (const Case& c : cases) {
        // Each case installs its loaded set and empties the log before the script runs.
        g_loadedGroups = c.loaded;
        g_groupCalls.clear();
        EXPECT_EQ(RunScript(g::code::vnx_Script_loadForArea, m_caller, {Rv(c.area)}).ToReal(), c.result) << c.area;
        EXPECT_EQ(g_groupCalls, c.calls) << c.area;
        // The result is also kept in loadingGroup on the caller.
        EXPECT_EQ(V(m_caller, g::var::loadingGroup), c.result);
    }
    // loadCheck: nothing when the area's group is there, else the area's load.
    g_loadedGroups = {1, 2};
    g_groupCalls.clear();
    SetG(g::var::area, 1);
    // Area 1 needs group 2, which is in the set, so no request is made.
    RunScript(g::code::vnx_Script_loadCheck, m_caller);
    EXPECT_TRUE(g_groupCalls.empty());
    SetG(g::var::area, 4);
    // Area 4 needs group 5, which is missing, so the script asks for it.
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
            // All smoke is destroyed before each run, so CountOf sees only this call's puffs.
            CallBuiltinNamed("instance_destroy", {Rv(g::object::fxSmoke)});
            RunScript(g::code::vnx_Script_scrSmokefx, m_caller, {Rv(100), Rv(200), Rv(c.count), Rv(c.vary)});
            const int n = CountOf(g::object::fxSmoke);
            counts.insert(n);
            for (int p = 0; p < n; ++p) {
                CInstance* puff = NthOf(g::object::fxSmoke, p);
                // Every puff stays within 2 pixels of (100, 200).
                EXPECT_LE(std::fabs(B(puff, "x") - 100), 2);
                EXPECT_LE(std::fabs(B(puff, "y") - 200), 2);
            }
        }
        EXPECT_EQ(*counts.begin(), c.least) << c.count << " " << c.vary;
        EXPECT_EQ(*counts.rbegin(), c.most) << c.count << " " << c.vary;
    }
    // The script leaves vary on the caller at 0.
    EXPECT_EQ(V(m_caller, g::var::vary), 0);
    // Flash balls with no spread start on the point, each then jittered by at most
    // its own 2-pixel range.
    RunScript(g::code::vnx_Script_scrFlashballfx, m_caller, {Rv(40), Rv(50), Rv(4), Rv(0), Rv(0)});
    ASSERT_EQ(CountOf(g::object::fxFlashBall), 4);
    for (int p = 0; p < 4; ++p) {
        EXPECT_LE(std::fabs(B(NthOf(g::object::fxFlashBall, p), "x") - 40), 2);
        EXPECT_LE(std::fabs(B(NthOf(g::object::fxFlashBall, p), "y") - 50), 2);
    }
    // Angled puffs: each direction within the spread of the base.
    CallBuiltinNamed("instance_destroy", {Rv(g::object::fxSmoke)});
    // Six puffs at (10, 10) with a base direction of 90 and a spread of 30.
    RunScript(g::code::vnx_Script_scrSmokefxAngle, m_caller, {Rv(10), Rv(10), Rv(6), Rv(0), Rv(90), Rv(30)});
    ASSERT_EQ(CountOf(g::object::fxSmoke), 6);
    for (int p = 0; p < 6; ++p) EXPECT_LE(std::fabs(V(NthOf(g::object::fxSmoke, p), g::var::smokedir) - 90), 30);
}

TEST_F(GameFeedback, SingleEffectsTakeWhatTheSpawnerSets) {
    // emitSmoke keeps the new puff in mySmoke on the caller, with direction 45 and speed 3.
    RunScript(g::code::vnx_Script_emitSmoke, m_caller, {Rv(5), Rv(6), Rv(45), Rv(3)});
    CInstance* puff = Instance_IdMap.Find(Var(m_caller, g::var::mySmoke).ToInt32());
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(V(puff, g::var::smokedir), 45);
    EXPECT_EQ(V(puff, g::var::smokesp), 3);
    // An angle of 90 and a speed of 2 become xsp 0 and ysp -2: the x part is cos 90 × 2 = 0, and
    // the y part is negated, giving -sin 90 × 2 = -2.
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
    // The blood effect makes exactly two moving effects, after all earlier ones are destroyed.
    RunScript(g::code::vnx_Script_scrBloodfx, m_caller);
    ASSERT_EQ(CountOf(g::object::parentMovingFx), 2);
    CInstance* right = NthOf(g::object::parentMovingFx, 0);
    CInstance* left = NthOf(g::object::parentMovingFx, 1);
    // The order instance_find returns them in is not fixed, so the pair is sorted by the sign of
    // xsp.
    if (V(right, g::var::xsp) < 0) std::swap(right, left);
    EXPECT_GT(V(right, g::var::xsp), 0);
    EXPECT_LT(V(left, g::var::xsp), 0);
    for (CInstance* p : {right, left}) {
        EXPECT_LE(V(p, g::var::ysp), 0);
        // Both puffs move at speed 2 and never downward.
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
        // Each shard's speed is between 1 and 6.
        const double speed = std::hypot(sx, sy);
        EXPECT_GE(speed, 1 - 1e-6);
        EXPECT_LE(speed, 6 + 1e-6);
        EXPECT_GE(std::fabs(sx), speed * std::cos(M_PI / 4) - 1e-6);  // within 45 degrees of the axis
        rightward += sx > 0 ? 1 : 0;
    }
    EXPECT_EQ(rightward, 2);
    // The script leaves tf2p on the caller at 180.
    EXPECT_EQ(V(m_caller, g::var::tf2p), 180);
}

// ---- shake, hit-stop and speed change ----------------------------------------------------------

TEST_F(GameFeedback, ShakeRequestsOnlyEverGrow) {
    // A camera is made, and its shake state and alarm 0 are cleared, so each step starts from a
    // known state.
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
        // Moving alarm 0 back by hand stands for the steps that pass between requests.
        cam->SetAlarm(0, cam->GetAlarm(0) - s.after);
        EXPECT_EQ(V(cam, g::var::camShake), 1);
        EXPECT_EQ(V(cam, g::var::camShakeAmt), s.amt);
        EXPECT_EQ(cam->GetAlarm(0), s.alarm);
    }
    // The request leaves shakeAmt on the caller at the largest amount asked for, 6.
    EXPECT_EQ(V(m_caller, g::var::shakeAmt), 6);
}

TEST_F(GameFeedback, HitStopHalvesOneFrameAndNeverStacks) {
    struct Case {
        double speed;
        const char* call;
        double arg0, arg1;
        // Reading the first case: a room speed of 60 halves to 30, slown becomes 30 and alarm 0
        // becomes 1. At 40 there is no hit-stop. speedChange lowers 60 to 45 with alarm 30, but
        // never raises the speed and does nothing at 40.
        double speedAfter, slown, alarm;
    } const cases[] = {
        {60, "momentDelay", 0, 0, 30, 30, 1},
        {40, "momentDelay", 0, 0, 40, 0, -1},   // during the damage slow motion
        {60, "speedChange", 45, 30, 45, 0, 30},
        {60, "speedChange", 70, 30, 60, 0, -1},  // never raised
        {40, "speedChange", 45, 30, 40, 0, -1},
    };
    for (const Case& c : cases) {
        // Each case resets the room speed, slown and alarm 0 on the controller, so the cases do
        // not affect each other.
        SetB(m_controller, "room_speed", c.speed);
        Set(m_controller, g::var::slown, 0);
        m_controller->SetAlarm(0, -1);
        // The case's name picks the script. Only speedChange takes its two arguments.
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
    // The second call finds alarm 0 already set and changes nothing, so the speed stays 30, not
    // 15.
    RunScript(g::code::vnx_Script_momentDelay, m_caller);
    EXPECT_EQ(B(m_controller, "room_speed"), 30);
    EXPECT_EQ(m_controller->GetAlarm(0), 1);
    // One frame runs alarm 0, which restores 60 and clears slown.
    Frames(1);
    EXPECT_EQ(B(m_controller, "room_speed"), 60);
    EXPECT_EQ(V(m_controller, g::var::slown), 0);
}

// ---- outlined and rising texts ---------------------------------------------------------------

TEST_F(GameFeedback, OutlinedTextsDrawFiveCopiesInTwoColours) {
    // The recorder is installed for this test only; SetUp does not install it.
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
        // Each script draws at (20, 30). The number 12 is passed as a real and must come out as
        // the text "12".
        RunScript(c.code, m_caller, {Rv(20), Rv(30), Rv(12)});
        const std::vector<SDraw> texts = Calls("draw_text");
        ASSERT_EQ(texts.size(), 5u);
        // Four outline copies at one pixel right, left, down and up, in that order, then the
        // centre copy last.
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
    // The "#" line-break case uses one script only.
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
        // Five copies while time stands still and three otherwise. The last copy is always in
        // 16777215, like the main text in the cases above.
        EXPECT_EQ(Calls("draw_text").size(), stopped > 0 ? 5u : 3u);
        EXPECT_EQ(Calls("draw_text").back().colour, 16777215);
    }
    // Shaded text: shade right, right-below and below, then the main colour.
    g_draws.clear();
    // Arguments: position (5, 6), text, main colour 16777215, and 0.9.
    RunScript(g::code::vnx_Script_drawShadedText, m_caller, {Rv(5), Rv(6), Sv("x"), Rv(16777215), Rv(0.9)});
    const std::vector<SDraw> shaded = Calls("draw_text");
    ASSERT_EQ(shaded.size(), 4u);
    // Each row is x, y and the colour in force.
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
    // Rows go up-left in 255, down-right in 0, then the centre in 16777215.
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
        // Each script stores its new text instance in myRisingText on the caller. The instance's
        // object, position and text are checked.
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
    // Two shop texts leave the count unchanged, so each one replaces the text before it.
    EXPECT_EQ(CountOf(g::object::fxRisingText), before);
    CallBuiltinNamed("instance_destroy", {Var(m_caller, g::var::myRisingText)});
    RunScript(g::code::vnx_Script_scrRisingTextShop, m_caller, {Rv(1), Rv(2), Sv("three")});
    // After the current text is destroyed, the count is one less. A new shop text brings it back
    // to before, so the shop makes a new text even with no old one to remove.
    EXPECT_EQ(CountOf(g::object::fxRisingText), before);
    EXPECT_EQ(TextOf(Var(Instance_IdMap.Find(Var(m_caller, g::var::myRisingText).ToInt32()), g::var::text)), "three");
    // No runtime error may be raised by acting on the destroyed text.
    EXPECT_EQ(LastErrorText(), "");
}

// ---- digit numbers ---------------------------------------------------------------------------

using Cells = std::vector<std::array<double, 3>>;

TEST_F(GameFeedback, SmallDigitNumbers) {
    InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
    struct Case {
        int32_t code;
        std::vector<double> args;
        double sprite;
        Cells cells;  // frame, x, y
    } const cases[] = {
        {g::code::vnx_Script_smallNumber, {50, 60, 0}, g::sprite::sprNumbers, {{0, 50, 60}}},
        {g::code::vnx_Script_smallNumber, {50, 60, 305}, g::sprite::sprNumbers, {{3, 50, 60}, {0, 56, 60}, {5, 62, 60}}},
        {g::code::vnx_Script_drawComboExc, {50, 60, 9}, g::sprite::sprComboNumber, {{9, 32, 60}}},
        {g::code::vnx_Script_drawComboExc, {50, 60, 10}, g::sprite::sprComboNumber, {{1, 29, 60}, {0, 35, 60}}},
    };
    for (const Case& c : cases) {
        g_draws.clear();
        std::vector<SValue> args;
        for (double a : c.args) args.push_back(Rv(a));
        RunScript(c.code, m_caller, args);
        // smallNumber draws 305 left to right from x, 6 pixels apart: 3 at 50, 0 at 56, 5 at 62.
        // drawComboExc draws to the left of x: 9 at 32, and 10 as 1 at 29 and 0 at 35.
        EXPECT_EQ(Sprites(c.sprite), c.cells) << c.args[2];
    }
    // After 10 at (50, 60), the word sits at 41, right after the last digit's x of 35.
    EXPECT_EQ(Sprites(g::sprite::sprComboExc), (Cells{{0, 41, 60}}));  // right after the last digit
    // The word's picture fills the group out to its right end: a two-digit combo
    // at 50 spans 25 to 73, the word starting just past the last digit's cell.
    auto sprite = [](const char* query) { return CallBuiltinNamed(query, {Rv(g::sprite::sprComboExc)}).ToReal(); };
    // The word's left edge is its draw x minus the sprite's x offset. It must start past 38, the
    // end of the 35 digit's cell.
    const double wordLeft = 41 - sprite("sprite_get_xoffset");
    EXPECT_GT(wordLeft, 35 + 3);
    // The word's last pixel column must be 73, that is 50 + 23.
    EXPECT_EQ(wordLeft + sprite("sprite_get_width") - 1, 50 + 23);
    EXPECT_EQ(60 - sprite("sprite_get_yoffset"), 60 - 4);  // level with the digits

    SetG(g::var::area, 2);
    SetG(g::var::level, 3);
    g_draws.clear();
    // Area 2 and level 3 are drawn as 2 at 10, frame 10 at 17, and 3 at 22.
    RunScript(g::code::vnx_Script_smallNumberArea, m_caller, {Rv(10), Rv(20)});
    EXPECT_EQ(Sprites(g::sprite::sprNumbers), (Cells{{2, 10, 20}, {10, 17, 20}, {3, 22, 20}}));

    // The combo's milestone marks go by the running combo, not the number drawn.
    struct Combo {
        double number, combo;
        Cells cells;
    } const combos[] = {
        {7, 7, {{7, 50, 60}}},
        {12, 12, {{1, 47, 60}, {2, 53, 60}, {11, 50, 54}}},
        {15, 15, {{1, 47, 60}, {5, 53, 60}, {11, 47, 54}, {12, 53, 54}}},
        {5, 25, {{5, 50, 60}, {11, 44, 54}, {12, 50, 54}, {13, 56, 54}}},
    };
    // The marks follow comboCount, not the number drawn. 7 draws no mark; 12 one mark (frame 11
    // over 50); 15 two marks (11 and 12 at 47 and 53); 25 three marks (11 to 13 at 44, 50 and 56),
    // even though the number drawn is 5.
    for (const Combo& c : combos) {
        SetG(g::var::comboCount, c.combo);
        g_draws.clear();
        RunScript(g::code::vnx_Script_drawComboNumber, m_caller, {Rv(50), Rv(60), Rv(c.number)});
        EXPECT_EQ(Sprites(g::sprite::sprComboNumber), c.cells) << c.number;
    }
}

TEST_F(GameFeedback, TheRunTimer) {
    InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
    struct Case {
        double steps;
        std::vector<double> frames;  // from the left: mm . ss . hh
    } const cases[] = {
        {0, {0, 0, 11, 0, 0, 11, 0, 0}},
        {3930, {0, 1, 11, 0, 5, 11, 5, 0}},
        {3599, {0, 0, 11, 5, 9, 11, 9, 8}},
        {60 * 3600, {6, 0, 11, 0, 0, 11, 0, 0}},
    };
    // The steps are read at 60 per second. 3930 steps is 65.5 s, which reads 01.05.50. 3599 steps
    // is 59.98 s, which reads 00.59.98. 216000 steps is one hour, which reads 60.00.00. Frame 11
    // is the separator.
    for (const Case& c : cases) {
        SetG(g::var::gameTime, c.steps);
        g_draws.clear();
        RunScript(g::code::vnx_Script_timerNumber, m_caller, {Rv(100), Rv(40)});
        Cells cells = Sprites(g::sprite::sprNumbers);
        // The cells are sorted by x because the draw order is not checked.
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
        ASSERT_EQ(cells.size(), 8u);
        for (size_t k = 0; k < 8; ++k) {
            EXPECT_EQ(cells[k][0], c.frames[k]) << c.steps << " place " << k;
            // Eight cells 6 pixels apart from x - 42, so 58 to 100, all level at y 40.
            EXPECT_EQ(cells[k][1], 100 - 42 + 6 * double(k)) << k;
            EXPECT_EQ(cells[k][2], 40);
        }
        // The script leaves smalx on the caller at 64.
        EXPECT_EQ(V(m_caller, g::var::smalx), 64);
    }
}

TEST_F(GameFeedback, LargeDigitNumbers) {
    InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
    // Drawing 0 at (10, 20) gives frame 20 one pixel right and down first, then frame 0 on the
    // point.
    RunScript(g::code::vnx_Script_drawSpriteNumber, m_caller, {Rv(10), Rv(20), Rv(0)});
    EXPECT_EQ(Sprites(g::sprite::sprSpriteNumber), (Cells{{20, 11, 21}, {0, 10, 20}}));
    // Hit points around the slash: the white digits of 3 and 4, of 10 and 12.
    struct Hp {
        double hp, max;
        std::vector<double> whiteXs;
    } const hps[] = {{3, 4, {87, 105}}, {10, 12, {79, 87, 105, 113}}};
    for (const Hp& h : hps) {
        SetG(g::var::playerHp, h.hp);
        SetG(g::var::playerHpMax, h.max);
        g_draws.clear();
        RunScript(g::code::vnx_Script_drawSpriteHP, m_caller, {Rv(100), Rv(50), Rv(0)});
        std::vector<double> whites;
        // Frames below 10 are the white digits; the others are the coloured copies.
        for (const auto& cell : Sprites(g::sprite::sprSpriteNumber))
            if (cell[0] < 10) {
                whites.push_back(cell[1]);
                // Hp digits are drawn 5 above the y passed in, at 45.
                EXPECT_EQ(cell[2], 45);
            }
        EXPECT_EQ(whites, h.whiteXs);
        EXPECT_EQ(Sprites(g::sprite::sprSpriteSlash), (Cells{{2, 97, 45}, {2, 97, 46}, {2, 96, 46}, {0, 96, 45}}));
    }
    // The gem count ends at x; red up-left, black down-right, white last.
    g_draws.clear();
    // 25 ending at x 100 puts 2 at 84 and 5 at 92, 8 apart. Each digit d has frame d + 10 left and
    // above, and frame d + 20 right and below, before the white digits come last.
    RunScript(g::code::vnx_Script_drawSpriteGemNumber, m_caller, {Rv(100), Rv(40), Rv(25)});
    EXPECT_EQ(Sprites(g::sprite::sprSpriteNumber), (Cells{{12, 83, 35}, {12, 84, 34}, {22, 85, 35}, {22, 84, 36},
                                                          {15, 91, 35}, {15, 92, 34}, {25, 93, 35}, {25, 92, 36},
                                                          {2, 84, 35}, {5, 92, 35}}));
    // The charge digits: centred, each a pixel lower; a shorter number draws only its own.
    g_draws.clear();
    // 10 centred on 50: 1 at 46 and y 60, then 0 at 54 one pixel lower at 61.
    RunScript(g::code::vnx_Script_drawSpriteAmmoNumber, m_caller, {Rv(50), Rv(60), Rv(10)});
    Cells whites;
    for (const auto& cell : Sprites(g::sprite::sprSpriteNumber))
        if (cell[0] < 10) whites.push_back(cell);
    EXPECT_EQ(whites, (Cells{{1, 46, 60}, {0, 54, 61}}));
    g_draws.clear();
    // Passed as the string "7", only its own digit's cells are drawn.
    RunScript(g::code::vnx_Script_drawSpriteAmmoNumber, m_caller, {Rv(50), Rv(60), Sv("7")});
    const Cells seven = Sprites(g::sprite::sprSpriteNumber);
    ASSERT_EQ(seven.size(), 15u);  // twelve outline copies, two red, one white
    EXPECT_EQ(seven.back(), (std::array<double, 3>{7, 50, 60}));
}

// ---- the heads-up display ----------------------------------------------------------------------

TEST_F(GameFeedback, HudStateStartsByLayout) {
    // disp4x3 -1 is the in-view layout and 1 is the tall one. Each pass uses a new instance, so no
    // state carries over.
    for (double tall : {-1.0, 1.0}) {
        SetG(g::var::disp4x3, tall);
        CInstance* c = Make(g::object::objInvisWall);
        RunScript(g::code::vnx_Script_scrDrawHudInitStuff, c);
        EXPECT_EQ(V(c, g::var::chargeFrameMax), 7);
        // The meter is 184 long in the tall layout and 123 in view. The charge frames start at 3
        // or 7 to match.
        EXPECT_EQ(V(c, g::var::meterLengthMax), tall > 0 ? 184 : 123);
        // Indices 0, 122, 123 and 184 cover both layouts' first and last columns.
        for (int k : {0, 122, 123, 184}) EXPECT_EQ(V(c, g::var::chargeFrame, k), tall > 0 ? 3 : 7) << k;
        for (int32_t slot : {g::var::gemhighFrame, g::var::oxygenBlink, g::var::hudAmmoJiggle, g::var::meterJiggle,
                             g::var::gemStreakAscend, g::var::time, g::var::gemLine, g::var::gemLineActual})
            EXPECT_EQ(V(c, slot), 0) << slot;
        EXPECT_EQ(V(c, g::var::gemStreakShow), 1);
        EXPECT_EQ(V(c, g::var::cbl), 1);
    }
    // The controller made its state once, at its creation.
    EXPECT_EQ(V(m_controller, g::var::chargeFrameMax), 7);
}

// HUD tests run on the controller with the in-view layout, the view at (40, 400) and a fixed set
// of player globals.
class GameHud : public GameFeedback {
protected:
    void SetUp() override {
        GameFeedback::SetUp();
        InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
        // The view moves to x 40 so the HUD positions below are the view's origin plus a fixed
        // offset.
        CallBuiltinNamed("camera_set_view_pos", {Rv(Camera()), Rv(40), Rv(400)});
        m_viewHeight = CallBuiltinNamed("camera_get_view_height", {Rv(Camera())}).ToReal();
        SetG(g::var::disp4x3, -1);
        // The HUD state is made again for the in-view layout.
        RunScript(g::code::vnx_Script_scrDrawHudInitStuff, m_controller);
        // The baseline is 3 of 4 hit points, 1 of 4 heart pieces, 120 gems already shown, 8 of 8
        // charge at rate 1, no streak, and 100 oxygen.
        const std::pair<int32_t, double> globals[] = {
            {g::var::g_hudYAdjustment, 0}, {g::var::playerHp, 3},    {g::var::playerHpMax, 4},  {g::var::heartPiece, 1},
            {g::var::heartPieceMax, 4},    {g::var::currency, 120},  {g::var::currencyText, 120}, {g::var::stammo, 8},
            {g::var::ammo, 8},             {g::var::pBulConRate, 1}, {g::var::pFired, 0},       {g::var::gemStreak, 0},
            {g::var::death, 0},            {g::var::showTimer, -1},  {g::var::gInWater, 0},     {g::var::isPaused, 0},
            {g::var::noControl, 0},        {g::var::deathMenuShow, 0}, {g::var::hardMode, -1},  {g::var::ugHave, 0},
            {g::var::pTimeStop, 0},        {g::var::gemStreakThreshold, 100}, {g::var::gemStreakTimerStart, 300},
            {g::var::gemStreakTimer, 300}, {g::var::pugLessResist, 0}, {g::var::oxygen, 100}, {g::var::gameTime, 0}};
        for (const auto& [slot, value] : globals) SetG(slot, value);
        g_draws.clear();
    }
    // Clears the recorder and draws the HUD once, so the checks see exactly one frame's draws.
    void Hud() {
        g_draws.clear();
        RunScript(g::code::vnx_Script_scrDrawHud, m_controller);
    }
    // Into the level room, with its cameras gone so the view stays where the test puts it.
    void EnterLevel() {
        // The run globals are set before room_goto, so the level room starts with them.
        const std::pair<int32_t, double> run[] = {{g::var::area, 1}, {g::var::level, 1}, {g::var::firstBoot, 2},
                                                  {g::var::playerHp, 4}, {g::var::g_cameraHeight, 284}};
        for (const auto& [slot, value] : run) SetG(slot, value);
        CallBuiltinNamed("room_goto", {Rv(g::room::rmMain)});
        // One frame carries out the room change.
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, g::room::rmMain);
        while (CInstance* camera = NthOf(g::object::parentCamera, 0)) CallBuiltinNamed("instance_destroy", {}, camera, camera);
        // The view is put back after the cameras are gone, so later positions read relative to
        // (40, 400).
        CallBuiltinNamed("camera_set_view_pos", {Rv(Camera()), Rv(40), Rv(400)});
        // These globals are set again because starting the room may change them.
        SetG(g::var::death, 0);
        SetG(g::var::isPaused, 0);
        SetG(g::var::pTimeStop, 0);
    }
    double m_viewHeight = 0;
};

TEST_F(GameHud, TheGaugeTheCounterAndTheBand) {
    Hud();
    // The gauge frame and back are drawn at the view's origin plus 1, at (41, 401).
    EXPECT_EQ(Sprites(g::sprite::sprHudHpGauge), (Cells{{1, 41, 401}, {0, 41, 401}}));
    const std::vector<SDraw> bars = Calls("draw_sprite_stretched");
    ASSERT_EQ(bars.size(), 2u);
    // 3 hit points give a red bar 46.5 wide, which is 3 × 15.5.
    EXPECT_EQ(bars[0].args, (std::vector<double>{double(g::sprite::sprRedPixel), 0, 45, 406, 46.5, 6}));
    EXPECT_EQ(bars[1].args, (std::vector<double>{double(g::sprite::sprPixel), 0, 45, 415, 15.5, 2}));
    // Heart-piece marks at 15.5, 31 and 46.5, none at the bar's end.
    EXPECT_EQ(Sprites(g::sprite::sprHudHpGaugeBar), (Cells{{2, 58.5, 413}, {2, 74, 413}, {2, 89.5, 413}}));
    // The hp text "3/4" must be drawn at (77, 410) in 16777215.
    bool hpText = false;
    for (const SDraw& d : Calls("draw_text"))
        if (d.text == "3/4" && d.args[0] == 77 && d.args[1] == 410 && d.colour == 16777215) hpText = true;
    EXPECT_TRUE(hpText);
    EXPECT_EQ(Sprites(g::sprite::sprHudCurrency), (Cells{{0, 190, 410}}));
    EXPECT_EQ(Sprites(g::sprite::sprNewHudGauge), (Cells{{0, 40, 421}, {1, 40, 421}}));
    // Full gun: 123 charged columns (column 0 the divider), none raised until the last shot's share.
    EXPECT_EQ(Sprites(g::sprite::sprHudBigCharge).size(), 122u);
    const Cells dividers = Sprites(g::sprite::sprHudBigChargeDivide);
    ASSERT_EQ(dividers.size(), 8u);  // column 0 and seven per-unit marks
    EXPECT_EQ(dividers[0], (std::array<double, 3>{7, 73, 418}));
    // 123 columns over 8 shots is 15.375 per shot. The first per-unit mark is at 7 × 15.375 =
    // 107.625 and the last at 15.375.
    EXPECT_NEAR(dividers[1][1], 73 + 107.625, 1e-9);
    EXPECT_EQ(dividers[1][2], 417);  // the last shot's share stands one pixel higher
    EXPECT_NEAR(dividers.back()[1], 73 + 15.375, 1e-9);
    EXPECT_EQ(dividers.back()[2], 418);
    // With a heart piece per max 1, no mark; g_hudYAdjustment moves the gauge, not the icons.
    SetG(g::var::heartPieceMax, 1);
    SetG(g::var::g_hudYAdjustment, 11);
    Hud();
    EXPECT_TRUE(Sprites(g::sprite::sprHudHpGaugeBar).empty());
    EXPECT_EQ(Sprites(g::sprite::sprHudHpGauge)[0][2], 412);
}

TEST_F(GameHud, TheGemCounterEasesToTheGemsHeld) {
    // The shown count starts 1000 below the held gems, then 1000 above.
    for (double direction : {1.0, -1.0}) {
        SetG(g::var::currency, 2000);
        SetG(g::var::currencyText, 2000 - 1000 * direction);
        std::vector<double> steps;
        double last = G(g::var::currencyText);
        // The loop stops at 2000 or after 200 frames, so a stall fails the test instead of hanging
        // it.
        for (int frame = 0; frame < 200 && G(g::var::currencyText) != 2000; ++frame) {
            Hud();
            const double now = G(g::var::currencyText);
            // Only changes of step size are kept: steps of 100 while far off, then 10, 5 and 1 as
            // the gap closes.
            if (steps.empty() || steps.back() != std::fabs(now - last)) steps.push_back(std::fabs(now - last));
            last = now;
        }
        EXPECT_EQ(G(g::var::currencyText), 2000);
        EXPECT_EQ(steps, (std::vector<double>{100, 10, 5, 1})) << direction;
    }
}

TEST_F(GameHud, ChargeColumnsAnimateAndTheCountJiggles) {
    Hud();
    EXPECT_EQ(V(m_controller, g::var::chargeFrame, 5), 7.8);  // already full: holds
    // Empty the gun: every column pops down to its blank frame and stays.
    SetG(g::var::stammo, 0);
    std::vector<double> frames;
    for (int f = 0; f < 12; ++f) {
        Hud();
        frames.push_back(std::trunc(V(m_controller, g::var::chargeFrame, 5)));
    }
    EXPECT_EQ(frames, (std::vector<double>{7, 6, 5, 4, 3, 3, 2, 1, 0, 0, 0, 0}));  // 7.0 down to 0.6 by 0.8
    for (const auto& cell : Sprites(g::sprite::sprHudBigChargePop)) EXPECT_EQ(cell[2], 417);  // all raised
    // Refill: the column climbs through its frames to the full one.
    SetG(g::var::stammo, 8);
    frames.clear();
    for (int f = 0; f < 11; ++f) {
        Hud();
        frames.push_back(std::trunc(V(m_controller, g::var::chargeFrame, 5)));
    }
    // That is 1.4, 2.2, 3.0, 3.8, 4.6, 5.4, 6.2, 7.0, then it holds.
    EXPECT_EQ(frames, (std::vector<double>{1, 2, 3, 3, 4, 5, 6, 7, 7, 7, 7}));
    // A recharge drops the band 4, 3, 2, 1 pixels; a shot pushes the count by 2, then 1.
    Set(m_controller, g::var::meterJiggle, 4);
    SetG(g::var::pFired, 1);
    std::vector<double> bands, counts;
    for (int f = 0; f < 5; ++f) {
        Hud();
        bands.push_back(Sprites(g::sprite::sprNewHudGauge)[0][2] - 400);
        counts.push_back(V(m_controller, g::var::chargeTextx) - 40);
        SetG(g::var::pFired, 0);
    }
    // The band sits 21 below the view with no jiggle, plus 4 to 0 more during a recharge.
    EXPECT_EQ(bands, (std::vector<double>{25, 24, 23, 22, 21}));
    // The count sits 16 right of the view with no shot; a shot moves it 2, then 1.
    EXPECT_EQ(counts, (std::vector<double>{18, 17, 16, 16, 16}));
    // A capacity of 20 or more: per-shot dividers and a white mark at the top.
    SetG(g::var::ammo, 24);
    SetG(g::var::stammo, 24);
    SetG(g::var::pBulConRate, 3);
    Hud();
    const Cells dividers = Sprites(g::sprite::sprHudBigChargeDivide);
    // The top mark stands at the meter's end, 73 + 123 = 196, at y 417.
    EXPECT_EQ(dividers[1], (std::array<double, 3>{1, 73 + 123, 417}));
    EXPECT_EQ(dividers[2][0], 0);  // then black between two whites
    // A shot rate of 0 never hangs the divider loop.
    SetG(g::var::pBulConRate, 0);
    Hud();
}

TEST_F(GameHud, TheGemStreakBar) {
    // The gem bar is drawn only in the level room, so the test enters it first.
    EnterLevel();
    SetG(g::var::gemStreak, 50);
    Set(m_controller, g::var::gemLine, 0);
    Set(m_controller, g::var::gemStreakAscend, 0);
    std::vector<double> ys, lines;
    for (int f = 0; f < 4; ++f) {
        Hud();
        // The bar's y is stored relative to the view, as 52, 50, 49, 47 over four frames.
        ys.push_back(V(m_controller, g::var::gemStreakDrawy) - 400);
        lines.push_back(V(m_controller, g::var::gemLine));
    }
    EXPECT_EQ(ys, (std::vector<double>{52, 50, 49, 47}));
    // The line grows to 6.75, then 12, and stays at or under 27 by the fourth frame.
    EXPECT_EQ(lines[0], 6.75);
    EXPECT_EQ(lines[1], 12);
    EXPECT_LE(lines[3], 27);
    EXPECT_EQ(Sprites(g::sprite::sprGemS).size(), 1u);
    // Two bar cells per whole line step plus one, plus two more.
    EXPECT_EQ(Sprites(g::sprite::sprGemBar).size(), 2 * (size_t(std::floor(lines[3])) + 1) + 2);
    // The gem high: white bar, animated caps and word; blinking below 120 frames left.
    SetG(g::var::gemStreak, 100);
    // With 119 frames left, the high's motion sprite is drawn in only 5 of 10 frames.
    SetG(g::var::gemStreakTimer, 119);
    int shown = 0;
    for (int f = 0; f < 10; ++f) {
        Hud();
        shown += Sprites(g::sprite::sprGemhighMotion).size() == 1 ? 1 : 0;
    }
    EXPECT_EQ(shown, 5);
    // With pugLessResist set, the high is drawn with the gemsick motion instead.
    SetG(g::var::pugLessResist, 1);
    SetG(g::var::gemStreakTimer, 300);
    Hud();
    EXPECT_EQ(Sprites(g::sprite::sprGemsickMotion).size(), 1u);
    // Outside the level room the state moves but nothing is drawn.
    CallBuiltinNamed("room_goto", {Rv(g::room::rmMenu)});
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, g::room::rmMenu);
    // The controller is looked up again after the room change.
    m_controller = NthOf(g::object::objControlerN, 0);
    for (const auto& [slot, value] : {std::pair{g::var::gemStreak, 100.0}, {g::var::death, 0.0}, {g::var::pTimeStop, 0.0},
                                      {g::var::isPaused, 0.0}, {g::var::gemStreakTimer, 300.0}})
        SetG(slot, value);
    // Outside the level room, the word frame still advances although nothing is drawn.
    const double word = V(m_controller, g::var::gemhighFrame);
    Hud();
    EXPECT_TRUE(Sprites(g::sprite::sprGemsickMotion).empty());
    EXPECT_GT(V(m_controller, g::var::gemhighFrame), word);
    // No streak or a dead player: nothing moves.
    SetG(g::var::death, 1);
    const double time = V(m_controller, g::var::time);
    Hud();
    EXPECT_EQ(V(m_controller, g::var::time), time);
}

TEST_F(GameHud, OxygenTimerAndUpgradeIcons) {
    SetG(g::var::gInWater, 1);
    SetG(g::var::oxygen, 30);
    Set(m_controller, g::var::oxygenBlink, 0);
    std::string colours;
    // Each frame records whether the last text was 255 or not.
    for (int f = 0; f < 21; ++f) {
        Hud();
        colours += Calls("draw_text").back().colour == 255 ? 'r' : 'w';
    }
    // About every ten frames (ten additions of 0.1 stay just below 1).
    EXPECT_EQ(colours, "wwwwwwwwwwrrrrrrrrrww");
    // The bubble sits at the view's x + 85 - 16, and 73 above the view's middle.
    EXPECT_EQ(Sprites(g::sprite::sprBubbleSmall), (Cells{{0, 40 + 85 - 16, 400 + m_viewHeight / 2 - 73}}));
    // Hard mode at oxygen 100: the text is 16777215 and the bubble sits at 85 - 20.
    SetG(g::var::hardMode, 1);
    SetG(g::var::oxygen, 100);
    Hud();
    EXPECT_EQ(Calls("draw_text").back().colour, 16777215);
    EXPECT_EQ(Sprites(g::sprite::sprBubbleSmall)[0][1], 40 + 85 - 20);
    // While paused, no bubble is drawn and oxygenBlink keeps its value.
    SetG(g::var::isPaused, 1);
    const double blink = V(m_controller, g::var::oxygenBlink);
    Hud();
    EXPECT_TRUE(Sprites(g::sprite::sprBubbleSmall).empty());
    EXPECT_EQ(V(m_controller, g::var::oxygenBlink), blink);
    // The timer ends 4 pixels left of the view's right edge.
    SetG(g::var::showTimer, 1);
    Hud();
    double right = 0;
    for (const auto& cell : Sprites(g::sprite::sprNumbers)) right = std::max(right, cell[1]);
    // The right-most digit cell is at 196, which is 40 + 156.
    EXPECT_EQ(right, 40 + 156);
    // Ten upgrades in a row from 14 pixels in, 12 apart, the latest on the right.
    SetG(g::var::ugHave, 10);
    for (int k = 1; k <= 10; ++k) {
        // Upgrade k is placed k-th in the order, and its icon is stored at [k, 2].
        SetG(g::var::ugOrder, k, k);
        SetG(g::var::ug, g::sprite::sprGemS, k * 32000 + 2);
    }
    Hud();
    const Cells icons = Sprites(g::sprite::sprGemS);
    ASSERT_EQ(icons.size(), 10u);
    // The first icon is at 54 (40 + 14), 8 above the view's bottom.
    EXPECT_EQ(icons.front(), (std::array<double, 3>{1, 54, 400 + m_viewHeight - 8}));
    // The tenth icon is at 40 + 14 + 9 × 12 = 162.
    EXPECT_EQ(icons.back()[1], 40 + 122);
}

TEST_F(GameHud, SidePanelsOfTheWideLayout) {
    SetG(g::var::disp4x3, 1);
    // The wide-layout state is made on the controller, so the meter runs 184 rows.
    RunScript(g::code::vnx_Script_scrDrawHudInitStuff, m_controller);
    SetG(g::var::g_cameraHeight, 284);
    SetG(g::var::currency, 25);
    SetG(g::var::currencyText, 25);
    g_draws.clear();
    // The side panels are drawn with their own script, not through Hud().
    RunScript(g::code::vnx_Script_scrDrawHud4x3, m_controller);
    // The left panel lies left of the view, so its x is negative.
    EXPECT_EQ(Sprites(g::sprite::sprPcHudHpGauge), (Cells{{1, -102, 6}, {0, -102, 6}}));
    // The wide layout puts heart-piece marks 20 apart: -80, -60, -40.
    EXPECT_EQ(Sprites(g::sprite::sprHudHpGaugeBar), (Cells{{2, -80, 18}, {2, -60, 18}, {2, -40, 18}}));
    EXPECT_EQ(Sprites(g::sprite::sprSpriteSlash).back(), (std::array<double, 3>{0, -62, 10}));
    EXPECT_EQ(Sprites(g::sprite::sprHudCurrency), (Cells{{0, 252, 18}}));
    EXPECT_EQ(Sprites(g::sprite::sprNewHudGauge), (Cells{{0, 0, 21}, {1, 0, 21}}));
    EXPECT_EQ(Sprites(g::sprite::sprPcHudStammoGauge), (Cells{{0, 174, 43}, {1, 174, 43}}));
    // Full gun of 8: 184 charged rows (row 0 the divider), rows at 232 or below hidden.
    const Cells rows = Sprites(g::sprite::sprPcHudStammoCharge);
    // 183 rows are drawn, since row 0 is drawn as a divider.
    EXPECT_EQ(rows.size(), 183u);
    EXPECT_EQ(rows.front(), (std::array<double, 3>{3, 178, 228}));
    // Dividers: per unit (seven white), per shot (a black stroke between whites), a white one at the top.
    Cells strokes = Sprites(g::sprite::sprPcHudStammoDivide);
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes.front(), (std::array<double, 3>{3, 178, 229}));  // row 0, frame 3.8 of two
    strokes.erase(strokes.begin());
    int black = 0, topWhite = 0;
    for (const auto& st : strokes) {
        black += st[0] == 0 ? 1 : 0;
        topWhite += st[0] == 1 && st[2] == 46 ? 1 : 0;
    }
    // 184 rows over 8 shots is 23 per shot, so the black strokes fall at 184 - 23 = 161, then 138,
    // down to 23.
    EXPECT_EQ(black, 7);  // at 161, 138, ..., 23
    EXPECT_EQ(topWhite, 1);
    const std::vector<SDraw> bar = Calls("draw_sprite_ext");
    ASSERT_EQ(bar.size(), 1u);
    // sprDot at (179, 232), 10 wide and -179 tall, in 16777215.
    EXPECT_EQ(bar[0].args, (std::vector<double>{double(g::sprite::sprDot), 0, 179, 232, 10, -179, 0, 16777215, 1}));
    // The gem digits end at 244; the charge digits sit under the gauge.
    Cells whites;
    for (const auto& cell : Sprites(g::sprite::sprSpriteNumber))
        if (cell[0] < 10) whites.push_back(cell);
    // Hp 3 and 4 at -71 and -53 at y 10. Gems 2 and 5 at 228 and 236. Charge 8 at 180, y 239.
    EXPECT_EQ(whites, (Cells{{3, -71, 10}, {4, -53, 10}, {2, 228, 13}, {5, 236, 13}, {8, 180, 239}}));
    // A recharge: the band 4 pixels low, the gauge 3 and the rows 12 in the first frame.
    Set(m_controller, g::var::meterJiggle, 4);
    g_draws.clear();
    RunScript(g::code::vnx_Script_scrDrawHud4x3, m_controller);
    EXPECT_EQ(Sprites(g::sprite::sprNewHudGauge)[0][2], 25);
    EXPECT_EQ(Sprites(g::sprite::sprPcHudStammoGauge)[0][2], 46);
    EXPECT_EQ(V(m_controller, g::var::chargeMetery), 241);
    // Upgrades: six in the left panel, the seventh at 176 in the right one.
    SetG(g::var::ugHave, 7);
    for (int k = 1; k <= 7; ++k) {
        SetG(g::var::ugOrder, k, k);
        SetG(g::var::ug, g::sprite::sprGemS, k * 32000 + 2);
    }
    g_draws.clear();
    RunScript(g::code::vnx_Script_scrDrawHud4x3, m_controller);
    const Cells icons = Sprites(g::sprite::sprGemS);
    ASSERT_EQ(icons.size(), 7u);
    // The first icon is at (-98, 272). Six fit in the left panel up to -18, and the seventh goes
    // to the right panel at 176.
    EXPECT_EQ(icons[0], (std::array<double, 3>{1, -98, 272}));
    EXPECT_EQ(icons[5][1], -18);
    EXPECT_EQ(icons[6][1], 176);
}

TEST_F(GameHud, TopBandOfTheWideLayout) {
    EnterLevel();
    // Streak 3 of a threshold of 6 in the level room.
    SetG(g::var::gemStreak, 3);
    SetG(g::var::gemStreakThreshold, 6);
    Set(m_controller, g::var::gemLine, 0);
    Set(m_controller, g::var::gemStreakAscend, 0);
    std::vector<double> ys, lines;
    for (int f = 0; f < 3; ++f) {
        g_draws.clear();
        RunScript(g::code::vnx_Script_scrDrawHud4x3Top, m_controller);
        ys.push_back(V(m_controller, g::var::gemStreakDrawy) - 400);
        lines.push_back(V(m_controller, g::var::gemLine));
    }
    // The top band's bar y, relative to the view, over three frames.
    EXPECT_EQ(ys, (std::vector<double>{26, 24, 23}));
    EXPECT_EQ(lines[0], 6.75);
    EXPECT_EQ(lines[1], 12);
    // The count sits 6 pixels under the bar.
    bool count = false;
    for (const SDraw& d : Calls("draw_text"))
        if (d.text == " 3" && d.args[1] == 400 + 23 + 6 && d.colour == 16777215) count = true;
    EXPECT_TRUE(count);
    // Oxygen 15: the colour changes every five frames.
    SetG(g::var::gemStreak, 0);
    SetG(g::var::gInWater, 1);
    SetG(g::var::oxygen, 15);
    Set(m_controller, g::var::oxygenBlink, 0);
    std::string colours;
    for (int f = 0; f < 11; ++f) {
        g_draws.clear();
        RunScript(g::code::vnx_Script_scrDrawHud4x3Top, m_controller);
        // The last text of each frame is the oxygen reading.
        colours += Calls("draw_text").back().colour == 255 ? 'r' : 'w';
    }
    EXPECT_EQ(colours, "wwwwrrrrrrw");  // (five additions of 0.2 reach 1, ten stay below 2)
}

// ---- values out of the usual range ------------------------------------------------------------

// A lethal hit leaves the hit points at or below 0 until the player's next
// Begin Step: the HUD drawn in between shows an empty bar and a 0, never a
// negative bar or the digits of "-1" read as "01".
TEST_F(GameHud, HitPointsBelowZeroShowAsZeroOnBothLayouts) {
    struct Case {
        double hp;
        double bar;         // width of the red bar in the in-view gauge
        const char* text;   // the in-view "hp/max" text
        std::vector<double> hpDigits;  // white digit frames left of the slash in the wide layout
    } const cases[] = {
        {3, 46.5, "3/4", {3}}, {0, 0, "0/4", {0}}, {-1, 0, "0/4", {0}}, {-12, 0, "0/4", {0}}, {-0.5, 0, "0/4", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        SetG(g::var::playerHp, c.hp);
        Hud();
        const std::vector<SDraw> bars = Calls("draw_sprite_stretched");
        ASSERT_FALSE(bars.empty());
        EXPECT_EQ(bars[0].args[4], c.bar);
        // hpgMeter on the controller is kept at the same width as the bar drawn.
        EXPECT_EQ(V(m_controller, g::var::hpgMeter), c.bar);
        bool text = false;
        for (const SDraw& d : Calls("draw_text")) text = text || d.text == c.text;
        EXPECT_TRUE(text);
        g_draws.clear();
        RunScript(g::code::vnx_Script_drawSpriteHP, m_controller, {Rv(100), Rv(50), Rv(0)});
        std::vector<double> left;
        for (const auto& cell : Sprites(g::sprite::sprSpriteNumber))
            if (cell[0] < 10 && cell[1] < 96) left.push_back(cell[0]);
        EXPECT_EQ(left, c.hpDigits);
    }
    // An overdrawn charge shows as empty, never as a negative meter.
    SetG(g::var::playerHp, 3);
    // A charge of -1 must leave stammoMeter at 0 in both layouts.
    SetG(g::var::stammo, -1);
    Hud();
    EXPECT_EQ(V(m_controller, g::var::stammoMeter), 0);
    RunScript(g::code::vnx_Script_scrDrawHud4x3, m_controller);
    EXPECT_EQ(V(m_controller, g::var::stammoMeter), 0);
}

// The minutes have two places: a run of 100 minutes or more holds the timer at
// its largest reading instead of wrapping to 00.
TEST_F(GameFeedback, TheRunTimerHoldsAtItsLargestReading) {
    InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
    struct Case {
        double steps;
        std::vector<double> frames;  // from the left: mm . ss . hh
    } const cases[] = {
        {359999, {9, 9, 11, 5, 9, 11, 9, 8}},
        {360000, {9, 9, 11, 5, 9, 11, 9, 9}},
        {360001, {9, 9, 11, 5, 9, 11, 9, 9}},
        {1e9, {9, 9, 11, 5, 9, 11, 9, 9}},
    };
    for (const Case& c : cases) {
        SetG(g::var::gameTime, c.steps);
        g_draws.clear();
        RunScript(g::code::vnx_Script_timerNumber, m_caller, {Rv(100), Rv(40)});
        Cells cells = Sprites(g::sprite::sprNumbers);
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
        ASSERT_EQ(cells.size(), 8u);
        for (size_t k = 0; k < 8; ++k) EXPECT_EQ(cells[k][0], c.frames[k]) << c.steps << " place " << k;
    }
}

// Impacts in a room without a camera (the test rooms without a player) must
// not end the game: the request changes nothing there.
TEST_F(GameFeedback, AShakeWithoutACameraDoesNothing) {
    while (CInstance* cam = NthOf(g::object::camMain, 0)) CallBuiltinNamed("instance_destroy", {}, cam, cam);
    // Every camera is gone before the request.
    ASSERT_EQ(CountOf(g::object::camMain), 0);
    RunScript(g::code::vnx_Script_scrSShake, m_caller, {Rv(5), Rv(8)});
    EXPECT_EQ(LastErrorText(), "");
    EXPECT_TRUE(Runner_GameRunning());
    EXPECT_EQ(CountOf(g::object::camMain), 0);
}

// Every run reset sets the sound layer up again: the emitter made before is
// freed, so resets never pile up emitters; the very first set-up has none to free.
TEST_F(GameFeedback, SoundInitialiseFreesTheEmitterItMadeBefore) {
    // A default SValue stands for a game that has made no emitter yet.
    const SValue unset;
    SetG(g::var::emitterGunshot, unset);
    RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    EXPECT_EQ(LastErrorText(), "");
    std::vector<double> made;
    // Each reset frees the emitter made before it. The ids from earlier runs are collected here.
    for (int run = 0; run < 4; ++run) {
        made.push_back(G(g::var::emitterGunshot));
        RunScript(g::code::vnx_Script_soundInitialize, m_caller);
    }
    const double current = G(g::var::emitterGunshot);
    EXPECT_TRUE(CallBuiltinNamed("audio_emitter_exists", {Rv(current)}).ToBool());
    // Every earlier emitter is gone (an id may come back as the current one).
    for (double e : made) {
        // Ids can be reused, so an old id equal to the current one is skipped.
        if (e == current) continue;
        EXPECT_FALSE(CallBuiltinNamed("audio_emitter_exists", {Rv(e)}).ToBool()) << e;
    }
}

// ---- effects nothing in the game creates ------------------------------------------------------
// They belong to the game's object set all the same; a creator gets what
// their events give.

namespace {
// Counts calls of the replaced draw_self built-in, so tests can tell whether an instance drew
// itself.
int g_drawSelf = 0;
void CountDrawSelf(SValue& result, CInstance*, CInstance*, int, SValue*) { ++g_drawSelf, result.SetReal(0); }
// Runs one event routine of an instance, with an optional other instance for collisions.
void Event(int32_t code, CInstance* self, CInstance* other = nullptr) { gametest::RunEvent(code, self, other); }
}  // namespace

TEST_F(GameFeedback, TheDormantRisingTextsRiseBlinkAndDraw) {
    InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
    // The red question mark: one pixel up, slowing by 0.85; red copies around a black text.
    CInstance* red = Make(g::object::fxRisingTextRed, 50, 500);
    EXPECT_EQ(TextOf(Var(red, g::var::text)), "?");
    EXPECT_EQ(red->GetAlarm(0), 60);
    EXPECT_EQ(red->GetAlarm(1), 40);
    Event(g::code::vnx_Object_fxRisingTextRed_Step_0, red);
    Event(g::code::vnx_Object_fxRisingTextRed_Step_0, red);
    // Two steps move it up 1, then 0.85.
    EXPECT_NEAR(B(red, "y"), 500 - 1 - 0.85, 1e-4);  // positions are held in single precision
    g_draws.clear();
    Event(g::code::vnx_Object_fxRisingTextRed_Draw_0, red);
    std::vector<SDraw> texts = Calls("draw_text");
    ASSERT_EQ(texts.size(), 5u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(texts[size_t(k)].colour, 255);
    EXPECT_EQ(texts[4].colour, 0);
    EXPECT_EQ(texts[4].args[0], 50);
    // Blinking: drawn every second step from alarm 1 on.
    Event(g::code::vnx_Object_fxRisingTextRed_Alarm_1, red);
    Event(g::code::vnx_Object_fxRisingTextRed_Step_0, red);
    g_draws.clear();
    Event(g::code::vnx_Object_fxRisingTextRed_Draw_0, red);
    EXPECT_TRUE(Calls("draw_text").empty());
    Event(g::code::vnx_Object_fxRisingTextRed_Step_0, red);
    g_draws.clear();
    Event(g::code::vnx_Object_fxRisingTextRed_Draw_0, red);
    EXPECT_EQ(Calls("draw_text").size(), 5u);

    // The gem-coloured text: three pixels up, drawn only onto the effect surface.
    CInstance* gemmy = Make(g::object::fxRisingGemmyText, 60, 520);
    // Its Create sets this two-line text and alarms 90 and 60.
    EXPECT_EQ(TextOf(Var(gemmy, g::var::text)), "+100 GEMS#+50 AMMO");
    EXPECT_EQ(gemmy->GetAlarm(0), 90);
    EXPECT_EQ(gemmy->GetAlarm(1), 60);
    Event(g::code::vnx_Object_fxRisingGemmyText_Step_0, gemmy);
    EXPECT_EQ(B(gemmy, "y"), 517);
    // The step moves y up 3 to 517 and keeps ysp at -3 × 0.85 = -2.55.
    EXPECT_NEAR(V(gemmy, g::var::ysp), -2.55, 1e-9);
    g_draws.clear();
    Event(g::code::vnx_Object_fxRisingGemmyText_Draw_0, gemmy);
    // Drawing happens only when the effect surface exists, so the expectation follows it.
    const bool surface = CallBuiltinNamed("surface_exists", {Global(g::var::surfaceFx)}).ToBool();
    EXPECT_EQ(Calls("draw_text").empty(), !surface);
    for (const SDraw& d : Calls("draw_text")) EXPECT_LT(d.args[1], 200);  // view-relative: the view is at y 400
    Event(g::code::vnx_Object_fxRisingGemmyText_Alarm_1, gemmy);
    Event(g::code::vnx_Object_fxRisingGemmyText_Step_0, gemmy);
    g_draws.clear();
    Event(g::code::vnx_Object_fxRisingGemmyText_Draw_0, gemmy);
    EXPECT_TRUE(Calls("draw_text").empty());
    // Alarm 0 destroys it.
    Event(g::code::vnx_Object_fxRisingGemmyText_Alarm_0, gemmy);
    EXPECT_EQ(CountOf(g::object::fxRisingGemmyText), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameFeedback, TheOverheadHeartFollowsThePlayerAndTheBalloonPieceSlowsAlongItsPath) {
    // draw_self is replaced, so its calls are counted.
    Function_Replace("draw_self", &CountDrawSelf);
    // The heart follows plx and ply.
    SetG(g::var::plx, 100);
    SetG(g::var::ply, 600);
    CInstance* heart = Make(g::object::OverheadNotif, 0, 0);
    EXPECT_EQ(B(heart, "image_speed"), 0);
    EXPECT_EQ(heart->GetAlarm(0), 60);
    EXPECT_EQ(heart->GetAlarm(1), 40);
    Event(g::code::vnx_Object_OverheadNotif_Step_0, heart);
    EXPECT_EQ(B(heart, "x"), 100);
    // The first step puts it 3 above ply, at 597.
    EXPECT_EQ(B(heart, "y"), 597);
    SetG(g::var::plx, 110);
    Event(g::code::vnx_Object_OverheadNotif_Step_0, heart);
    EXPECT_EQ(B(heart, "x"), 110);
    // The second step follows the new plx. The rise of 3 + 2.55 from 600 gives 594.45, and the
    // position rounds to 594.
    EXPECT_EQ(B(heart, "y"), std::round(600 - 3 - 2.55));
    g_drawSelf = 0;
    Event(g::code::vnx_Object_OverheadNotif_Draw_0, heart);
    EXPECT_EQ(g_drawSelf, 1);
    Event(g::code::vnx_Object_OverheadNotif_Alarm_1, heart);
    Event(g::code::vnx_Object_OverheadNotif_Step_0, heart);
    Event(g::code::vnx_Object_OverheadNotif_Draw_0, heart);
    EXPECT_EQ(g_drawSelf, 1);  // hidden every second step while blinking
    Event(g::code::vnx_Object_OverheadNotif_Step_0, heart);
    Event(g::code::vnx_Object_OverheadNotif_Draw_0, heart);
    EXPECT_EQ(g_drawSelf, 2);
    Event(g::code::vnx_Object_OverheadNotif_Alarm_0, heart);
    EXPECT_EQ(CountOf(g::object::OverheadNotif), 0);

    for (int n = 0; n < 5; ++n) {
        CInstance* piece = Make(g::object::fxBalloonPiece, 80, 500);
        const double dir = V(piece, g::var::dir), sp = V(piece, g::var::sp);
        // Each piece starts with a direction in [0, 359) and a speed in [3, 6); its animation
        // speed is a tenth of that speed.
        EXPECT_TRUE(dir >= 0 && dir < 359) << dir;
        EXPECT_TRUE(sp >= 3 && sp < 6) << sp;
        EXPECT_NEAR(B(piece, "image_speed"), sp * 0.1, 1e-6);
        const double xsp = V(piece, g::var::xsp), ysp = V(piece, g::var::ysp);
        EXPECT_NEAR(std::hypot(xsp, ysp), sp, 1e-4);
        Event(g::code::vnx_Object_fxBalloonPiece_Step_0, piece);
        // One step moves by the starting xsp and ysp, rounded, then slows xsp by 0.85.
        EXPECT_EQ(B(piece, "x"), std::round(80 + xsp));
        EXPECT_EQ(B(piece, "y"), std::round(500 + ysp));
        EXPECT_NEAR(V(piece, g::var::xsp), xsp * 0.85, 1e-9);
        // The piece keeps facing along its path as it slows.
        const double turn = std::fmod(B(piece, "image_angle") - dir + 720, 360);
        EXPECT_LT(std::min(turn, 360 - turn), 1e-3);
        // Other 7 destroys the piece, so none is left after the loop.
        Event(g::code::vnx_Object_fxBalloonPiece_Other_7, piece);
    }
    EXPECT_EQ(CountOf(g::object::fxBalloonPiece), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameFeedback, TheFireLightsJitterOnTheirAlarmAndTheFollowerWaits) {
    Frames(2);  // out of the boot room, which leaves at once
    const int32_t room = Room_CurrentIndex;
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, room);
    // The small light reuses its parent's Create, so both start with shake 1, shake alarm 30 and
    // alarm 0 at 30.
    CInstance* light = Make(g::object::fxFireLight, 40, 500);
    CInstance* small = Make(g::object::fxFireLightSmall, 80, 500);
    CInstance* follow = Make(g::object::fxFireLightFollow, 120, 500);
    for (CInstance* l : {light, small}) {
        EXPECT_EQ(B(l, "image_speed"), 1);
        EXPECT_EQ(V(l, g::var::shake), 1);
        EXPECT_EQ(V(l, g::var::shakeAlarm), 30);
        EXPECT_EQ(l->GetAlarm(0), 30);  // the small light inherits its parent's Create
    }
    EXPECT_EQ(B(small, "sprite_index"), g::sprite::sprFxFireLightSmall);
    EXPECT_EQ(B(follow, "image_speed"), 1);
    EXPECT_LT(follow->GetAlarm(0), 0);
    std::set<double> rows;
    for (int n = 0; n < 40; ++n) {
        // Each alarm moves the light to 499, 500 or 501 and sets alarm 0 back to 30.
        Event(g::code::vnx_Object_fxFireLight_Alarm_0, light);
        rows.insert(B(light, "y"));
        EXPECT_EQ(light->GetAlarm(0), 30);
    }
    EXPECT_EQ(rows, (std::set<double>{499, 500, 501}));
    // Over whole frames the inherited alarm moves the small light too, and only
    // on its period; the follower has no alarm and stays.
    std::set<double> smallRows;
    // Over 120 whole frames the small light stays within 1 of 500, and the follower stays at 500.
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        smallRows.insert(B(small, "y"));
        EXPECT_EQ(B(follow, "y"), 500);
    }
    for (double y : smallRows) EXPECT_LE(std::fabs(y - 500), 1);
    EXPECT_GT(small->GetAlarm(0), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameFeedback, TheSmallSmokeDriftsUpAndEndsWithItsAnimation) {
    for (int n = 0; n < 6; ++n) {
        // Each smoke starts with xsp in [-0.25, 0.25], ysp in [-1, -0.2] and an animation speed
        // from 0.1 to 0.2.
        CInstance* smoke = Make(g::object::fxSmallSmoke, 50, 500);
        const double xsp = V(smoke, g::var::xsp), ysp = V(smoke, g::var::ysp);
        EXPECT_TRUE(xsp >= -0.25 && xsp <= 0.25) << xsp;
        EXPECT_TRUE(ysp >= -1 && ysp <= -0.2) << ysp;
        const double speed = B(smoke, "image_speed");
        EXPECT_TRUE(speed >= 0.1 - 1e-6 && speed <= 0.2 + 1e-6) << speed;
        for (int step = 1; step <= 10; ++step) {
            Event(g::code::vnx_Object_fxSmallSmoke_Step_0, smoke);
            // After each step the position is the start plus step × speed, rounded.
            EXPECT_EQ(B(smoke, "x"), std::round(50 + step * xsp));
            EXPECT_EQ(B(smoke, "y"), std::round(500 + step * ysp));
        }
        // Other 7 destroys the smoke.
        Event(g::code::vnx_Object_fxSmallSmoke_Other_7, smoke);
    }
    EXPECT_EQ(CountOf(g::object::fxSmallSmoke), 0);
}

// The casing flies back from the player's facing; the pot pieces fly either
// way with a short life. A touch once untouchable is over kicks either with a
// fresh life of 30, 60 and 120 frames.
TEST_F(GameFeedback, CasingsAndPotPiecesFlyBlinkAndAreKickedWithAFreshLife) {
    // The casing reads the player's image_xscale to choose its side.
    CInstance* player = Make(g::object::objPlayer_n, 300, 300);
    ASSERT_NE(player, nullptr);
    for (double facing : {1.0, -1.0}) {
        SetB(player, "image_xscale", facing);
        for (int n = 0; n < 8; ++n) {
            CInstance* casing = Make(g::object::fxCasing, 60, 500);
            const double xsp = V(casing, g::var::xsp);
            // xsp is a whole number from 1 to 3 in the direction opposite the facing; ysp is 0 to
            // -3; the alarms are 120, 60 and 30.
            EXPECT_TRUE(xsp * facing <= -1 && xsp * facing >= -3 && xsp == std::round(xsp)) << xsp;
            const double ysp = V(casing, g::var::ysp);
            EXPECT_TRUE(ysp == 0 || ysp == -1 || ysp == -2 || ysp == -3) << ysp;
            EXPECT_EQ(casing->GetAlarm(0), 120);
            EXPECT_EQ(casing->GetAlarm(1), 60);
            EXPECT_EQ(casing->GetAlarm(2), 30);
            EXPECT_EQ(B(casing, "image_index"), 0);
            CallBuiltinNamed("instance_destroy", {Rv(casing->id)});
        }
    }
    for (int n = 0; n < 8; ++n) {
        CInstance* pot = Make(g::object::fxPoisonPotPieces, 60, 500);
        const double xsp = V(pot, g::var::xsp), ysp = V(pot, g::var::ysp);
        // Pot pieces get xsp in [-2, 2], ysp in [-0.5, 1], alarms 30, 15 and 7, and a start frame
        // below 7.
        EXPECT_TRUE(xsp >= -2 && xsp <= 2) << xsp;
        EXPECT_TRUE(ysp >= -0.5 && ysp <= 1) << ysp;
        EXPECT_EQ(pot->GetAlarm(0), 30);
        EXPECT_EQ(pot->GetAlarm(1), 15);
        EXPECT_EQ(pot->GetAlarm(2), 7);
        const double frame = B(pot, "image_index");
        EXPECT_TRUE(frame >= 0 && frame < 7) << frame;
        CallBuiltinNamed("instance_destroy", {Rv(pot->id)});
    }
    struct Member {
        int32_t object, touch, alarm1, alarm2, step, draw;
        // kickX and kickY are the speeds a kick may give each kind of piece.
        std::set<double> kickX, kickY;
    } const members[] = {
        {g::object::fxCasing, g::code::vnx_Object_fxCasing_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
         g::code::vnx_Object_fxCasing_Alarm_1, g::code::vnx_Object_fxCasing_Alarm_2, g::code::vnx_Object_fxCasing_Step_0,
         g::code::vnx_Object_fxCasing_Draw_0, {-2, -1, 0, 1, 2}, {-2, -3}},
        {g::object::fxPoisonPotPieces, g::code::vnx_Object_fxPoisonPotPieces_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
         g::code::vnx_Object_fxPoisonPotPieces_Alarm_1, g::code::vnx_Object_fxPoisonPotPieces_Alarm_2,
         g::code::vnx_Object_fxPoisonPotPieces_Step_0, g::code::vnx_Object_fxPoisonPotPieces_Draw_0, {-1, 0, 1}, {-1, -2}},
    };
    Function_Replace("draw_self", &CountDrawSelf);
    for (const Member& m : members) {
        SCOPED_TRACE(m.object);
        CInstance* piece = Make(m.object, 60, 200);
        const double xsp = V(piece, g::var::xsp);
        // Touching the piece while it is still untouchable leaves xsp unchanged.
        Event(m.touch, piece, player);  // still untouchable
        EXPECT_EQ(V(piece, g::var::xsp), xsp);
        // Alarm 2 ends the untouchable time and alarm 1 starts the blink, so one of the next two
        // steps draws.
        Event(m.alarm2, piece);
        Event(m.alarm1, piece);
        Event(m.step, piece);
        g_drawSelf = 0;
        Event(m.draw, piece);
        Event(m.step, piece);
        Event(m.draw, piece);
        EXPECT_EQ(g_drawSelf, 1);  // blinking: one of two steps drawn
        // Once touchable, a kick sets a speed from the sets, makes the piece untouchable again,
        // stops the blink and restarts alarms 120, 60 and 30.
        Event(m.touch, piece, player);
        EXPECT_EQ(m.kickX.count(V(piece, g::var::xsp)), 1u) << V(piece, g::var::xsp);
        EXPECT_EQ(m.kickY.count(V(piece, g::var::ysp)), 1u) << V(piece, g::var::ysp);
        EXPECT_EQ(V(piece, g::var::noTouch), 1);
        EXPECT_EQ(V(piece, g::var::dissapearing), 0);
        EXPECT_EQ(piece->GetAlarm(0), 120);
        EXPECT_EQ(piece->GetAlarm(1), 60);
        EXPECT_EQ(piece->GetAlarm(2), 30);
        CallBuiltinNamed("instance_destroy", {Rv(piece->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}
