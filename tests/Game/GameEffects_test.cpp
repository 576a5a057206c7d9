// The effect objects of play on the headless runner: rising texts and notices,
// the level title, the combo reward, damage numbers, one-pass and moving
// effects, particles, debris, the fade-in and the hit-stops. The drawing
// built-ins are recorded and the surfaces faked present (or lost); the outline
// scripts are stubs here, seen through the stub log.
#include <cmath>
#include <map>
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
using gametest::SetG;
using gametest::Var;
using gametest::V;
using gametest::BuiltinId;
using gametest::B;
using gametest::SetB;
using gametest::RunEvent;
using gametest::CountOf;

// ---- the drawing recorder --------------------------------------------------------------------

struct SDraw {
    // Name of the recorded built-in, taken from kRecorded by the template index of the Record
    // instantiation that ran.
    std::string call;
    std::vector<double> args;
};
// Every recorded drawing call in the order the game made it. It is emptied in SetUp, and tests
// clear it before a single Draw so that only that event's calls are left.
std::vector<SDraw> g_draws;
// What the faked surface_exists reports. A test sets it false to make the game see its surface as
// lost, and sets it back to true afterwards.
bool g_surface = true;

// The position of each name here is the template argument of Record, so each replaced built-in
// gets its own instantiation that knows which name to record.
constexpr const char* kRecorded[] = {"draw_sprite",     "draw_sprite_ext", "draw_rectangle",  "draw_set_halign",
                                     "draw_set_valign", "draw_self",       "draw_sprite_tiled", "draw_text",
                                     "surface_exists",  "surface_set_target", "surface_reset_target"};

// String arguments are dropped, so args holds only the numeric ones in their order; draw_text(x,
// y, "A") records two numbers. Every call returns 0, except surface_exists, which returns 1 or 0
// from g_surface.
template <int N>
void Record(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SDraw d{kRecorded[N], {}};
    // Skipping strings keeps the numeric positions fixed: draw_sprite_ext's sprite, frame, x, y
    // and xscale stay at 0 to 4.
    for (int i = 0; i < argc; ++i)
        if (args[i].Kind() != VALUE_STRING) d.args.push_back(args[i].ToReal());
    g_draws.push_back(d);
    result.SetReal(d.call == "surface_exists" ? (g_surface ? 1 : 0) : 0);
}
// The fold expression replaces each name in kRecorded with Record<N>, for N from 0 to the table's
// size less one.
template <int... N>
void InstallRecorder(std::integer_sequence<int, N...>) {
    (Function_Replace(kRecorded[N], &Record<N>), ...);
}
// A filtered copy that keeps the call order, so back() is the last such call the game made.
std::vector<SDraw> Calls(const std::string& name) {
    std::vector<SDraw> out;
    for (const SDraw& d : g_draws)
        if (d.call == name) out.push_back(d);
    return out;
}

// ---- values ----------------------------------------------------------------------------------

double G(int32_t slot) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &out);
    return out.ToReal();
}
// Writes one element of a global array. The combo tests fill the milestone array this way, at
// indices 0 to 2.
void SetGAt(int32_t slot, int32_t index, double value) {
    const SValue v = Rv(value);
    Variable_SetValue(g_pGlobal, 100000 + slot, index, &v);
}
// Sets a plain variable on an instance. The overload that takes a double wraps the value with Rv.
void Set(CInstance* instance, int32_t slot, const SValue& v) { Variable_SetValue(instance, 100000 + slot, ARRAY_INDEX_NONE, &v); }
void Set(CInstance* instance, int32_t slot, double value) { Set(instance, slot, Rv(value)); }
// Calls a game script directly. The arguments are owned by the local vector for the whole call, so
// the pointers handed to the routine stay valid. self is passed as both self and other.
SValue RunScript(int32_t code, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[code].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}
// Looks up the n-th live instance of an object. The fixture loops on it until it yields nothing,
// which is how it destroys every instance of a kind.
CInstance* FirstOf(int32_t object, int n = 0) {
    return Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object), Rv(n)}).ToInt32());
}
// The id each instance was made with: an instance may be freed once destroyed.
std::map<const CInstance*, int32_t> g_ids;
bool Alive(const CInstance* instance) {
    const auto made = g_ids.find(instance);
    // Instances not made through Make, such as those found with FirstOf, fall back to their
    // current id.
    const int32_t id = made != g_ids.end() ? made->second : instance->id;
    return CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool();
}
// Moves the camera of view 0. The notice and popup tests measure their positions from the view's
// top-left corner set here.
void SetView(double x, double y) {
    CallBuiltinNamed("camera_set_view_pos", {CallBuiltinNamed("view_get_camera", {Rv(0)}), Rv(x), Rv(y)});
}
double ViewWidth() { return CallBuiltinNamed("camera_get_view_width", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal(); }

}  // namespace

class GameEffects : public GameStart {
protected:
    // The order matters. The game is started first, then moved to the menu room, then its player,
    // cameras, fade and well are destroyed, and the random seed and globals are set. The recorder
    // is installed last.
    void SetUp() override {
        GameStart::SetUp();
        g_draws.clear();
        g_ids.clear();
        g_surface = true;
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        // Cleared here and set back to true in TearDown, so the state does not leak into other
        // fixtures.
        Run_FrameWaiting = false;
        m_controller = FirstOf(g::object::objControlerN);
        ASSERT_NE(m_controller, nullptr);
        // In the menu room, without its player, cameras and fade: the view stays
        // where a test puts it.
        Frames(1);
        CallBuiltinNamed("room_goto", {Rv(g::room::rmMenu)});
        // The room change takes effect only after a frame runs, and the assertion below checks
        // that it has.
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, g::room::rmMenu);
        // Found again after the room change, because the instance found before it need not be the
        // same one.
        m_controller = FirstOf(g::object::objControlerN);
        // The well goes too: its shaft is a drawn rectangle.
        for (int32_t object : {g::object::objPlayer_n, g::object::parentCamera, g::object::ditherFade, g::object::objWell})
            while (CInstance* i = FirstOf(object)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
        Frames(1);
        // A fixed seed makes the random ranges checked below (the flash ball offset, droplet
        // speeds, shard lives) repeat from run to run.
        Reseed(5);
        SetG(g::var::death, 0);
        SetG(g::var::lowSpec, 0);
        SetG(g::var::pTimeStop, 0);
        // The tests use -1 for the normal mode and 1 for hard mode, as the title and splash tests
        // show.
        SetG(g::var::hardMode, -1);
        SetB(m_controller, "room_speed", 60);
        // Installed after the setup frames, so the drawing done while settling into the room never
        // reaches g_draws.
        InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
        // The comma expression clears both the stub log and the routine log in one statement.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    void TearDown() override {
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    // instance_create as the game calls it: Create runs before the id returns.
    CInstance* Make(int32_t object, double x, double y) {
        // The script takes x, y and then the object, with the controller as self. The new
        // instance's Create event has run by the time the id returns.
        const SValue id = RunScript(g::code::vnx_Script_instance_create, m_controller, {Rv(x), Rv(y), Rv(object)});
        CInstance* made = Instance_IdMap.Find(id.ToInt32());
        // Records the id at creation for Alive, before any destroy can happen.
        if (made) g_ids[made] = made->id;
        return made;
    }
    // A solid block of 16-px cells from (left, top).
    CInstance* Block(double left, double top, double cellsWide, double cellsHigh) {
        // The position is the block's middle. Block(0, 200, 40, 1) is placed at (320, 208) and
        // scaled 40 by 1 over 16-px cells, which covers x 0 to 640 and y 200 to 216.
        CInstance* block = Make(g::object::subparentSolidWall, left + 8 * cellsWide, top + 8 * cellsHigh);
        SetB(block, "sprite_index", g::sprite::mask16);
        SetB(block, "mask_index", g::sprite::mask16);
        SetB(block, "image_xscale", cellsWide);
        SetB(block, "image_yscale", cellsHigh);
        return block;
    }
    CInstance* m_controller = nullptr;
};

// ---- rising texts and notices --------------------------------------------------------------

TEST_F(GameEffects, ARisingTextSlowsBlinksAndGoesAtItsNinetiethStep) {
    // With the view at the origin, no clamping to the view edges moves the text.
    SetView(0, 0);
    CInstance* text = Make(g::object::fxRisingText, 80, 200);
    EXPECT_EQ(TextOf(Var(text, g::var::text)), "+100 GEMS#+50 AMMO");
    // Drawn in front of nearly everything else.
    EXPECT_EQ(B(text, "depth"), -50000);
    std::vector<double> drawing;
    for (int n = 1; n <= 89; ++n) {
        Frames(1);
        ASSERT_TRUE(Alive(text)) << n;
        // The rise eases toward 20 px with a factor of 0.85 each step. In step 1 the text is at
        // 200 - 20 × 0.15 = 197.
        EXPECT_NEAR(B(text, "y"), 200 - 20 * (1 - std::pow(0.85, n)), 1e-3) << n;
        drawing.push_back(V(text, g::var::drawing));
    }
    // Shown steadily for the first 59 steps.
    for (int n = 1; n <= 59; ++n) EXPECT_EQ(drawing[size_t(n - 1)], 1) << n;
    // From step 60 the visibility flips every step. Step 60 is hidden, step 61 shown, and so on up
    // to 89.
    for (int n = 60; n <= 89; ++n) EXPECT_EQ(drawing[size_t(n - 1)], n % 2 == 0 ? -1 : 1) << n;  // hidden first
    EXPECT_EQ(B(text, "x"), 80);
    // The 90th step removes it.
    Frames(1);
    EXPECT_FALSE(Alive(text));
}

TEST_F(GameEffects, FloatingTextsAreKeptTenPixelsInsideTheView) {
    // The view starts at x 100, so each expected position below is offset by 100.
    SetView(100, 0);
    const double width = ViewWidth();
    // The width of the drawn notice text "+ 1". Clamping keeps half of this width plus 10 px
    // between the text's centre and each view edge.
    const double textWidth = CallBuiltinNamed("string_width", {SValue::String("+ 1")}).ToReal();
    ASSERT_GT(textWidth, 0);
    struct Case {
        const char* why;
        double x, drawnX;
    } const cases[] = {
        {"well inside", 100 + width / 2, 100 + width / 2},
        {"near the right", 100 + width - 5, 100 + width - 10 - textWidth / 2},
        {"beyond the right", 100 + width + 40, 100 + width - 10 - textWidth / 2},
        {"near the left", 103, 100 + 10 + textWidth / 2},
        {"just clear of the left", 100 + 10 + textWidth / 2, 100 + 10 + textWidth / 2},
    };
    for (const Case& c : cases) {
        CInstance* notice = Make(g::object::itemNotif, c.x, 50);
        Set(notice, g::var::notifAmount, 2);
        Set(notice, g::var::notifType, 1);
        // Both logs are cleared so that the counts below cover only this one Draw event.
        g_draws.clear();
        g_stubCalls.clear(), g_routineRuns.clear();
        RunEvent(g::code::vnx_Object_itemNotif_Draw_0, notice);
        EXPECT_NEAR(V(notice, g::var::xxx), c.drawnX, 1e-9) << c.why;
        const std::vector<SDraw> icons = Calls("draw_sprite");
        ASSERT_EQ(icons.size(), 1u) << c.why;
        // The icon is drawn with the notice sprite, at the frame equal to notifType, which is 1
        // here.
        EXPECT_EQ(icons[0].args[0], g::sprite::sprItemNotif);
        EXPECT_EQ(icons[0].args[1], 1);
        EXPECT_NEAR(icons[0].args[2], c.drawnX, 1e-9) << c.why;
        EXPECT_EQ(RoutineCalls("vnx_Script_scrDrawBorderTextBlack"), 1);
        // Centred while drawing, left after; the vertical alignment stays middle.
        EXPECT_EQ(Calls("draw_set_halign").back().args[0], 0);
        // valign 1 is the middle alignment named in the comment above.
        EXPECT_EQ(Calls("draw_set_valign").back().args[0], 1);
        CallBuiltinNamed("instance_destroy", {Rv(notice->id)});
    }
    // The icon frame is the bonus kind (charge, heart, both): each kind has a
    // picture of its own instead of wrapping round to the first.
    EXPECT_EQ(CallBuiltinNamed("sprite_get_number", {Rv(g::sprite::sprItemNotif)}).ToReal(), 3);
    // Wider than the view less 20: the right-edge rule wins.
    CInstance* wide = Make(g::object::fxRisingText, 100 + width / 2, 50);
    // The string is a quarter of a character longer than the view per 8 px of width, which the
    // comment above takes to be wider than the view less 20, so both edge limits conflict.
    Set(wide, g::var::text, SValue::String(std::string(size_t(width / 8) + 4, 'W').c_str()));
    RunEvent(g::code::vnx_Object_fxRisingText_Draw_0, wide);
    // When they conflict, the text's right edge is kept 10 px inside the view's right edge.
    EXPECT_NEAR(V(wide, g::var::xxx) + V(wide, g::var::stWidth) / 2, 100 + width - 10, 1e-9);
}

TEST_F(GameEffects, OverlappingTextsPushOnlyTheOlderDown) {
    SetView(0, 0);
    // All three are made at the same point, so they overlap from the start.
    CInstance* older = Make(g::object::fxRisingText, 80, 200);
    CInstance* newer = Make(g::object::fxRisingText, 80, 200);
    CInstance* japanese = Make(g::object::fxRisingTextJp, 80, 200);
    Frames(1);
    // After one step, the older text is at 200 - 3 (its rise) + 1 (the push) = 198.
    EXPECT_EQ(B(older, "y"), 198);  // rose 3, pushed 1
    // The newer text only rises. The push goes to the older of a pair.
    EXPECT_EQ(B(newer, "y"), 197);
    EXPECT_EQ(B(japanese, "y"), 197);  // without a box it neither moves nor is moved
}

// ---- the level title ---------------------------------------------------------------------------

TEST_F(GameEffects, TheTitleTypesHoldsAndFallsAway) {
    // With area 1 and level 2, each title ends in "-2", or "-H2" in hard mode, as the cases check.
    SetG(g::var::area, 1);
    SetG(g::var::level, 2);
    struct Case {
        double hard;
        const char* tail;
    } const cases[] = {{-1, "-2"}, {1, "-H2"}};
    for (const Case& c : cases) {
        SetG(g::var::hardMode, c.hard);
        CInstance* title = Make(g::object::levelNumber, 0, 0);
        const std::string text = TextOf(Var(title, g::var::levelTxt));
        ASSERT_GE(text.size(), std::string(c.tail).size());
        EXPECT_EQ(text.substr(text.size() - std::string(c.tail).size()), c.tail);
        // txtLength counts every character of the title text.
        EXPECT_EQ(V(title, g::var::txtLength), double(text.size()));
        CallBuiltinNamed("instance_destroy", {Rv(title->id)});
    }
    // A one-character title: drawn from step 0, leaving in steps 124 and 125
    // (offsets 2 and 3), hidden after, gone in step 128. The rows of a longer
    // title are cut to its first character right after its creation.
    CInstance* title = Make(g::object::levelNumber, 0, 0);
    // Forcing a length of 1 makes the timeline below that of a one-character title.
    Set(title, g::var::txtLength, 1);
    // The offset of the first character's row in the txtAt array.
    auto offset = [&] { return V(title, g::var::txtAt, 1 * 32000 + 1); };
    std::vector<int> drawn;
    std::vector<double> offsets;
    int step = 0;
    // Index 0 is the Draw run straight after creation, without a frame. Each later index follows
    // one full frame. The loop stops at the frame that destroys the title.
    for (; step < 200 && Alive(title); ++step) {
        g_stubCalls.clear(), g_routineRuns.clear();
        if (step > 0) Frames(1);
        else RunEvent(g::code::vnx_Object_levelNumber_Draw_0, title);
        if (!Alive(title)) break;
        drawn.push_back(RoutineCalls("vnx_Script_scrDrawBorderTextBlack"));
        offsets.push_back(offset());
    }
    // Alarm 1 is armed in Alarm 0's event and alarm 2 in Alarm 1's: the runner's
    // alarm pass counts each down once in the pass that armed it, so the hold
    // begins a step early and the leaving takes three steps.
    const int leave = 4 + 119;
    // The title is removed in the frame at index 126, so 126 states were recorded.
    EXPECT_EQ(step, leave + 3);
    ASSERT_EQ(drawn.size(), size_t(leave + 3));
    for (int s = 0; s < leave; ++s) EXPECT_EQ(drawn[size_t(s)], 1) << s;
    // The offset starts at -1, settles at 1 by index 2, and climbs 2, 3, 4 through indices 123 to
    // 125. At 4 the character is no longer drawn.
    EXPECT_EQ(offsets[0], -1);
    EXPECT_EQ(offsets[2], 1);
    EXPECT_EQ(offsets[3], 1);  // resting
    EXPECT_EQ(offsets[size_t(leave - 1)], 1);
    EXPECT_EQ(offsets[size_t(leave)], 2);
    EXPECT_EQ(drawn[size_t(leave + 1)], 1);
    EXPECT_EQ(offsets[size_t(leave + 1)], 3);
    EXPECT_EQ(drawn[size_t(leave + 2)], 0);
    EXPECT_EQ(offsets[size_t(leave + 2)], 4);
}

TEST_F(GameEffects, AFrameWithoutTheSurfaceLeavesTheTitleAsItWas) {
    CInstance* title = Make(g::object::levelNumber, 0, 0);
    // With the surface lost, the Draw must neither advance the animation nor draw or target the
    // surface.
    g_surface = false;
    g_stubCalls.clear(), g_routineRuns.clear();
    RunEvent(g::code::vnx_Object_levelNumber_Draw_0, title);
    // The offset still has the value from creation, -2. It moves to -1 only on a Draw that has the
    // surface.
    EXPECT_EQ(V(title, g::var::txtAt, 1 * 32000 + 1), -2);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrDrawBorderTextBlack"), 0);
    EXPECT_TRUE(Calls("surface_set_target").empty());
    g_surface = true;
    RunEvent(g::code::vnx_Object_levelNumber_Draw_0, title);
    EXPECT_EQ(V(title, g::var::txtAt, 1 * 32000 + 1), -1);
    // The game's round takes a half to the even neighbour, as nearbyint does.
    EXPECT_EQ(V(title, g::var::txtx), 80 - std::nearbyint(V(title, g::var::txtWidth) / 2));
    EXPECT_EQ(V(title, g::var::txty), 84);
}

// ---- the combo reward ------------------------------------------------------------------------

TEST_F(GameEffects, TheComboRewardGrantsAndShowsOneLinePerReward) {
    SetView(0, 0);
    // The popup's placement is measured from this camera's y of 100.
    CInstance* camera = Make(g::object::parentCamera, 80, 100);
    // The milestones are 8, 15 and 25. Each case below sits below, at or above them.
    for (int i = 0; i < 3; ++i) SetGAt(g::var::comboMilestone, i, std::vector<double>{8, 15, 25}[size_t(i)]);
    struct Case {
        double combo, gems, ammo, lines, alarm1, hp;
    } const cases[] = {
        {5, 0, 8, 0, 90, 2}, {7, 0, 8, 0, 90, 2}, {8, 100, 8, 2, 120, 2}, {15, 100, 9, 3, 135, 2}, {25, 100, 9, 4, 150, 3},
    };
    for (const Case& c : cases) {
        SetG(g::var::comboCount, c.combo);
        SetG(g::var::ammo, 8);
        SetG(g::var::stammo, 2);
        SetG(g::var::playerHp, 2);
        SetG(g::var::playerHpMax, 4);
        g_stubCalls.clear(), g_routineRuns.clear();
        CInstance* popup = Make(g::object::comboRewardText, 60, 228);
        EXPECT_EQ(V(popup, g::var::rewardGems), c.gems) << c.combo;
        EXPECT_EQ(G(g::var::ammo), c.ammo) << c.combo;
        // stammo follows ammo only when the reward raised it. Otherwise it keeps the 2 set above.
        EXPECT_EQ(G(g::var::stammo), c.ammo > 8 ? c.ammo : 2) << c.combo;
        EXPECT_EQ(V(popup, g::var::showBonusMax), c.lines) << c.combo;
        EXPECT_EQ(B(popup, "alarm", 1), c.alarm1) << c.combo;
        // alarm 0 always comes 15 steps after alarm 1.
        EXPECT_EQ(B(popup, "alarm", 0), c.alarm1 + 15) << c.combo;
        EXPECT_EQ(G(g::var::playerHp), c.hp) << c.combo;
        // Halfway between the popup's y and the camera's: 228 - 64 = 164.
        EXPECT_EQ(V(popup, g::var::relativey), 228 - (228 - 100) / 2.0);
        CallBuiltinNamed("instance_destroy", {Rv(popup->id)});
    }
    // Lines come every 10 steps from the second; the rows rise 4 pixels into place.
    SetG(g::var::comboCount, 30);
    CInstance* popup = Make(g::object::comboRewardText, 60, 228);
    std::vector<double> shown;
    for (int n = 1; n <= 40; ++n) {
        Frames(1);
        shown.push_back(V(popup, g::var::showBonus));
    }
    // showBonus is 1 from the second step and rises by one every 10 steps: indices 1, 11, 21 and
    // 31.
    EXPECT_EQ(shown[0], 0);
    EXPECT_EQ(shown[1], 1);
    EXPECT_EQ(shown[11], 2);
    EXPECT_EQ(shown[21], 3);
    EXPECT_EQ(shown[31], 4);
    EXPECT_EQ(V(popup, g::var::powanGem), 0);
    EXPECT_EQ(V(popup, g::var::yyy), 80);  // never lower than 80 below the view's top
    EXPECT_GE(V(popup, g::var::flashFrame), 8);
    (void)camera;
}

// No SetView here: the popup never lives long enough for placement to matter.
TEST_F(GameEffects, ADeadPlayersComboIsGrantedButNeverShown) {
    Make(g::object::parentCamera, 80, 100);
    for (int i = 0; i < 3; ++i) SetGAt(g::var::comboMilestone, i, std::vector<double>{8, 15, 25}[size_t(i)]);
    SetG(g::var::death, 1);
    SetG(g::var::comboCount, 15);
    SetG(g::var::ammo, 8);
    Make(g::object::comboRewardText, 60, 228);
    // With death set, the popup is destroyed during its own creation.
    EXPECT_EQ(CountOf(g::object::comboRewardText), 0);
    // The combo of 15 is still granted, so ammo goes from 8 to 9.
    EXPECT_EQ(G(g::var::ammo), 9);
    EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), 2);
}

// ---- module names and notices ------------------------------------------------------------------

TEST_F(GameEffects, AModuleNameSpellsOutThenRaisesItsBonusNotice) {
    SetView(0, 0);
    struct Case {
        double type, amount;
        const char* sound;
    } const cases[] = {{0, 2, "sfxShopBuyBtry"}, {1, 1, "sfxShopBuyHeart"}};
    for (const Case& c : cases) {
        CInstance* name = Make(g::object::moduleText, 80, 200);
        Set(name, g::var::moduleTxt, SValue::String("AB"));
        Set(name, g::var::moduleType, c.type);
        Set(name, g::var::itemAmount, c.amount);
        // allSet is 0 right after creation, before the name has been laid out.
        EXPECT_EQ(V(name, g::var::allSet), 0);
        int notifiedAt = -1;
        // Stops at the first frame in which a notice exists.
        for (int n = 1; n <= 40 && notifiedAt < 0; ++n) {
            Frames(1);
            if (CountOf(g::object::itemNotif) > 0) notifiedAt = n;
        }
        // Laid out in step 1, the second letter shows in step 6 and takes its
        // first bounce tick in that same alarm pass; 7 more ticks every 2 steps.
        EXPECT_EQ(notifiedAt, 6 + 14) << c.type;
        CInstance* notice = FirstOf(g::object::itemNotif);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(V(notice, g::var::notifType), c.type);
        EXPECT_EQ(V(notice, g::var::notifAmount), c.amount);
        // The notice is made 4 px below the name's y of 200.
        EXPECT_EQ(B(notice, "y"), 204);  // made at y + 4 in a Draw, not stepped yet
        // Nothing else creates a notice while the name lives on.
        int frames = 0;
        while (Alive(name) && frames < 300) frames += Frames(1);
        EXPECT_EQ(CountOf(g::object::itemNotif), 0);
        // Held from step 11 (its alarm counted in that pass), then two leaving alarms.
        EXPECT_EQ(frames + notifiedAt, 11 + 119 + 3 + 4) << "laid out, revealed, held and left";
    }
}

// ---- damage numbers ----------------------------------------------------------------------------

TEST_F(GameEffects, DamageNumbersRiseAndDriftAwayFromTheBlow) {
    struct Case {
        double dir, drift;
    } const cases[] = {{0, 1}, {90, 0}, {180, -1}, {270, 0}};
    for (const Case& c : cases) {
        CInstance* number = Make(g::object::objDmgCalcFxPlayer, 100, 100);
        Set(number, g::var::enemydir, c.dir);
        Set(number, g::var::dmgamt, 2);
        for (int n = 0; n < 59; ++n) Frames(1);
        ASSERT_TRUE(Alive(number));
        // The rise eases toward 15 px with a factor of 0.8 each step, and the drift toward 10 px
        // at the same rate.
        EXPECT_NEAR(B(number, "y"), 100 - 15 * (1 - std::pow(0.8, 59)), 1e-4) << c.dir;
        EXPECT_NEAR(B(number, "x"), 100 + c.drift * 10 * (1 - std::pow(0.8, 59)), 1e-4) << c.dir;
        g_draws.clear();
        RunEvent(g::code::vnx_Object_objDmgCalcFxPlayer_Draw_0, number);
        // The Draw leaves horizontal alignment at 0 when it ends.
        EXPECT_EQ(Calls("draw_set_halign").back().args[0], 0);
        // The 60th step removes it.
        Frames(1);
        EXPECT_FALSE(Alive(number));
    }
    CInstance* enemyNumber = Make(g::object::objDmgCalcFxEnemy, 100, 100);
    // The enemy's number lasts 45 steps and rises 3 px in its first step.
    EXPECT_EQ(B(enemyNumber, "alarm", 0), 45);
    Frames(1);
    EXPECT_EQ(B(enemyNumber, "y"), 97);
}

// ---- effect parents and one-pass effects ---------------------------------------------------------

TEST_F(GameEffects, AMovingEffectTakesItsSpeedFromItsCreatorAndStopsWithTime) {
    const double roomWidth = B(m_controller, "room_width");
    // The room must be wider than 400 px for effects placed at x 100 and 200.
    ASSERT_GT(roomWidth, 400);
    CInstance* fx = Make(g::object::parentMovingFx, 200, 100);
    // imgSp is -1 until the first Step copies image_speed into it.
    EXPECT_EQ(V(fx, g::var::imgSp), -1);
    SetB(fx, "sprite_index", g::sprite::sprSmoke);
    SetB(fx, "image_speed", 0.1);
    Set(fx, g::var::xsp, 0.4);
    Set(fx, g::var::ysp, -0.3);
    // Its first Step falls in stopped time: the speed is taken, then it freezes.
    SetG(g::var::pTimeStop, 1);
    Frames(3);
    // The speed is saved and image_speed set to 0, and the position does not move while time is
    // stopped.
    EXPECT_NEAR(V(fx, g::var::imgSp), 0.1, 1e-6);
    EXPECT_EQ(B(fx, "image_speed"), 0);
    EXPECT_EQ(V(fx, g::var::xx), 200);
    SetG(g::var::pTimeStop, 0);
    Frames(5);
    EXPECT_NEAR(B(fx, "image_speed"), 0.1, 1e-6);
    // After the stop ends, 5 steps at 0.4 give 202 and 5 at -0.3 give 98.5. The drawn y is the
    // rounded value.
    EXPECT_NEAR(V(fx, g::var::xx), 202, 1e-9);
    EXPECT_NEAR(V(fx, g::var::yy), 98.5, 1e-9);
    EXPECT_EQ(B(fx, "x"), 202);
    EXPECT_EQ(B(fx, "y"), std::round(98.5));
    // Beside the shaft time flows even in a time stop.
    SetG(g::var::pTimeStop, 1);
    CInstance* side = Make(g::object::parentMovingFx, 100, 100);
    SetB(side, "sprite_index", g::sprite::sprSmoke);
    SetB(side, "image_speed", 0.1);
    Set(side, g::var::xsp, 1);
    Frames(2);
    EXPECT_EQ(V(side, g::var::xx), 102);
}

TEST_F(GameEffects, OnePassEffectsPlayOnceAndGo) {
    struct Case {
        int32_t object;
        int frames;  // animation updates until the end of the pass
    } const cases[] = {
        {g::object::fxFlashBall, 7},      // from frame 1 past frame 2 at 0.3
        {g::object::objJumpFx, 8},        // 4 frames at 0.5
        {g::object::objJumpSmallerFx, 8}, // 4 frames at 0.5
        {g::object::fxJobutsu, 40},       // 12 frames at 0.3
        {g::object::fxHit, 1},            // no sprite: gone at the first update
        {g::object::fxBulletHitWall, 9},  // the spark's 5 frames at 0.6
    };
    for (const Case& c : cases) {
        CInstance* fx = Make(c.object, 100, 100);
        int frames = 0;
        while (Alive(fx) && frames < 100) frames += Frames(1);
        // The number of frames until the effect removes itself, following the animation counts in
        // the cases above.
        EXPECT_EQ(frames, c.frames) << c.object;
    }
    // The flash ball sits up to 2 whole pixels off its point.
    for (int n = 0; n < 20; ++n) {
        CInstance* ball = Make(g::object::fxFlashBall, 100, 100);
        // Each flash ball starts on frame 1.
        EXPECT_EQ(B(ball, "image_index"), 1);
        EXPECT_LE(std::fabs(B(ball, "x") - 100), 2);
        // The offset is applied in whole pixels, so x stays an integer.
        EXPECT_EQ(B(ball, "x"), std::round(B(ball, "x")));
        CallBuiltinNamed("instance_destroy", {Rv(ball->id)});
    }
}

TEST_F(GameEffects, LandingDustDrawsOneSideOrBoth) {
    struct Case {
        double emitTo;
        std::vector<double> xscales;
    } const cases[] = {{0, {1, -1}}, {1, {-1}}, {-1, {1}}};
    for (const Case& c : cases) {
        CInstance* dust = Make(g::object::objJumpSmallerFx, 50, 60);
        Set(dust, g::var::emitTo, c.emitTo);
        SetB(dust, "image_index", 2.5);
        g_draws.clear();
        RunEvent(g::code::vnx_Object_objJumpSmallerFx_Draw_0, dust);
        const std::vector<SDraw> copies = Calls("draw_sprite_ext");
        ASSERT_EQ(copies.size(), c.xscales.size()) << c.emitTo;
        for (size_t i = 0; i < copies.size(); ++i) {
            // args[1] is the frame: image_index 2.5 is drawn as frame 2.
            EXPECT_EQ(copies[i].args[1], 2);
            // args[4] is the xscale of draw_sprite_ext.
            EXPECT_EQ(copies[i].args[4], c.xscales[i]) << c.emitTo;
        }
        CallBuiltinNamed("instance_destroy", {Rv(dust->id)});
    }
}

// ---- hit-stops and the fade --------------------------------------------------------------------

TEST_F(GameEffects, SleepHoldsTheGameForItsMilliseconds) {
    const double start = CallBuiltinNamed("get_timer", {}).ToReal();
    RunScript(g::code::vnx_Script_sleep, m_controller, {Rv(30)});
    // get_timer counts microseconds, so 30 ms is 30000.
    EXPECT_GE(CallBuiltinNamed("get_timer", {}).ToReal() - start, 30000);
    const double again = CallBuiltinNamed("get_timer", {}).ToReal();
    // A negative time returns 0 without waiting, shown by less than 30000 µs passing.
    EXPECT_EQ(RunScript(g::code::vnx_Script_sleep, m_controller, {Rv(-5)}).ToReal(), 0);
    EXPECT_LT(CallBuiltinNamed("get_timer", {}).ToReal() - again, 30000);
}

TEST_F(GameEffects, TheTimeChangeRampsTheRoomSpeedBackToSixty) {
    // Creation halves room_speed from 60 to 30.
    CInstance* slow = Make(g::object::fxTimeChange, 0, 0);
    EXPECT_EQ(B(m_controller, "room_speed"), 30);
    std::vector<double> speeds;
    for (int n = 1; n <= 14; ++n) {
        Frames(1);
        speeds.push_back(B(m_controller, "room_speed"));
    }
    // The speed rises by 5 every 2 steps and reaches 60 at step 12. The effect is gone by step 14.
    const double expected[14] = {30, 35, 35, 40, 40, 45, 45, 50, 50, 55, 55, 60, 60, 60};
    for (int n = 0; n < 14; ++n) EXPECT_EQ(speeds[size_t(n)], expected[n]) << n + 1;
    EXPECT_FALSE(Alive(slow));
    // This effect draws no rectangle, unlike the death flash below.
    EXPECT_TRUE(Calls("draw_rectangle").empty()) << "no white frame";
    // A speed already above 60 when the alarm fires is set to exactly 60.
    CInstance* again = Make(g::object::fxTimeChange, 0, 0);
    // Raised to 75 after creation, so the alarm finds a speed above 60.
    SetB(m_controller, "room_speed", 75);
    Frames(2);
    EXPECT_EQ(B(m_controller, "room_speed"), 60);
    EXPECT_FALSE(Alive(again));
}

TEST_F(GameEffects, TheDeathFlashWhitensThenSlowsThenRestoresSixty) {
    // The flash halves whatever room_speed it finds: 40 gives 20.
    SetB(m_controller, "room_speed", 40);
    CInstance* flash = Make(g::object::objDeathFlashFx, 0, 0);
    EXPECT_EQ(B(m_controller, "room_speed"), 20);
    int whiteFrames = 0, frames = 0;
    while (Alive(flash) && frames < 40) {
        g_draws.clear();
        frames += Frames(1);
        whiteFrames += Calls("draw_rectangle").empty() ? 0 : 1;
    }
    // 20 frames in all, a white rectangle in 2 of them, and then the speed is set to 60 whatever
    // it was before.
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(whiteFrames, 2);  // drawn before Alarm 0 in the third frame
    EXPECT_EQ(B(m_controller, "room_speed"), 60);
}

TEST_F(GameEffects, TheFadeHoldsThenOpensAndGivesControlBack) {
    // While the fade lives, noControl must stay 1. Once the fade is gone it must be 0.
    SetG(g::var::noControl, 1);
    CInstance* fade = Make(g::object::ditherFade, 0, 0);
    int frames = 0;
    while (Alive(fade) && frames < 200) {
        frames += Frames(1);
        if (Alive(fade)) { EXPECT_EQ(G(g::var::noControl), 1) << frames; }
    }
    // 30 held, then 12 frames at 0.2 (kept in single precision: maybe one more update)
    EXPECT_GE(frames, 30 + 60);
    EXPECT_LE(frames, 30 + 61);
    EXPECT_EQ(G(g::var::noControl), 0);
    EXPECT_FALSE(Calls("draw_sprite_tiled").empty());
    // The first tiled draw uses the dither fade sprite.
    EXPECT_EQ(Calls("draw_sprite_tiled")[0].args[0], g::sprite::sprDitherFade);
}

// ---- particles -----------------------------------------------------------------------------

TEST_F(GameEffects, DropletsFlyHigherThanTheFallThatMadeThem) {
    struct Case {
        double fall, lowest, highest;
    } const cases[] = {{6, -4, 0}, {0, -2, -1}, {-3, -2, -1}};
    for (const Case& c : cases) {
        // The player is placed far from the drops, at (500, 500). Its ysp is the fall the droplets
        // read.
        CInstance* player = Make(g::object::objPlayer_n, 500, 500);
        Set(player, g::var::ysp, c.fall);
        for (int n = 0; n < 20; ++n) {
            CInstance* drop = Make(g::object::fxSplash, 100, 100);
            EXPECT_GE(V(drop, g::var::ysp), c.lowest) << c.fall;
            EXPECT_LE(V(drop, g::var::ysp), c.highest) << c.fall;
            EXPECT_EQ(B(drop, "sprite_index"), g::sprite::sprBubbleMicro);
            CallBuiltinNamed("instance_destroy", {Rv(drop->id)});
        }
        CallBuiltinNamed("instance_destroy", {Rv(player->id)});
    }
    SetG(g::var::hardMode, 1);
    // In hard mode droplets use the red sprite.
    EXPECT_EQ(B(Make(g::object::fxSplash, 100, 100), "sprite_index"), g::sprite::sprBubbleMicroRed);
}

TEST_F(GameEffects, APuffTakesItsHeadingOnItsFirstStep) {
    CInstance* puff = Make(g::object::fxSmoke, 100, 100);
    Set(puff, g::var::smokedir, 0);
    Set(puff, g::var::smokesp, 2);
    // The heading is applied in the first step: direction 0 at speed 2 moves xx by 2, and xsp is
    // then 1.8.
    Frames(1);
    EXPECT_NEAR(V(puff, g::var::xx), 102, 1e-9);
    EXPECT_NEAR(V(puff, g::var::xsp), 1.8, 1e-9);
    for (int n = 0; n < 60 && Alive(puff); ++n) Frames(1);
    // The puff never ends more than 20 px from where it started.
    EXPECT_LE(V(puff, g::var::xx), 100 + 20 + 1e-9);
    // Speed 0 stays where it was made.
    CInstance* still = Make(g::object::fxSmoke, 100, 100);
    Set(still, g::var::smokesp, 0);
    Frames(3);
    // A speed of 0 leaves it where it was made.
    EXPECT_EQ(B(still, "x"), 100);
}

TEST_F(GameEffects, ACrateLidFliesTowardTheMiddleAndBlinksOut) {
    const double middle = B(m_controller, "room_width") / 2;
    struct Case {
        double x;
        bool right;
    } const cases[] = {{middle, true}, {middle - 1, true}, {middle + 1, false}};
    for (const Case& c : cases) {
        CInstance* lid = Make(g::object::fxCrateLid, c.x, 300);
        if (c.right) EXPECT_GE(V(lid, g::var::xsp), 0) << c.x;
        else EXPECT_LE(V(lid, g::var::xsp), 0) << c.x;
        CallBuiltinNamed("instance_destroy", {Rv(lid->id)});
    }
    CInstance* lid = Make(g::object::fxCrateLid, 100, 300);
    int frames = 0;
    std::vector<double> flashes;
    double depth = 0;
    while (Alive(lid) && frames < 200) {
        frames += Frames(1);
        if (!Alive(lid)) break;
        flashes.push_back(V(lid, g::var::dFlash));
        depth = B(lid, "depth");
    }
    // The lid ends at depth 20000.
    EXPECT_EQ(depth, 20000);
    // 26 steps before blinking, then 60 blinking steps until it is gone.
    EXPECT_EQ(frames, 26 + 60);
    // dFlash flips every step from index 25: 1, -1, 1.
    EXPECT_EQ(flashes[24], 1);
    EXPECT_EQ(flashes[25], -1);
    EXPECT_EQ(flashes[26], 1);
}

// ---- debris --------------------------------------------------------------------------------

TEST_F(GameEffects, AShardLandsOnAFloorAndCreepsButNeverStopsSideways) {
    // A 40-cell floor with its top edge at y 200, as Block lays it out.
    Block(0, 200, 40, 1);  // a floor at y 200
    CInstance* shard = Make(g::object::fxGlassShard, 100, 150);
    Set(shard, g::var::xsp, 1);
    Set(shard, g::var::ysp, 0);
    for (int n = 0; n < 50; ++n) Frames(1);
    ASSERT_TRUE(Alive(shard));
    // The shard comes to rest within 10 px above the floor's top.
    EXPECT_LE(B(shard, "y"), 200);
    EXPECT_GE(B(shard, "y"), 190);
    // The sideways speed is worn down to 0.05 and not to zero.
    EXPECT_NEAR(V(shard, g::var::xsp), 0.05, 1e-9);  // worn down to the creep
    // A piece made inside a solid is pushed out or goes.
    CInstance* buried = Make(g::object::fxGlassShard, 100, 208);
    Frames(1);
    EXPECT_FALSE(Alive(buried));
    // Shells fly back from the player's facing.
    CInstance* player = Make(g::object::objPlayer_n, 300, 100);
    for (double facing : {1.0, -1.0}) {
        SetB(player, "image_xscale", facing);
        for (int n = 0; n < 10; ++n) {
            CInstance* shell = Make(g::object::fxShotgunShell, 100, 100);
            // The shell's xsp is opposite to the player's facing, with a size of at least 1.
            EXPECT_LT(V(shell, g::var::xsp) * facing, 0);
            EXPECT_GE(std::fabs(V(shell, g::var::xsp)), 1);
            CallBuiltinNamed("instance_destroy", {Rv(shell->id)});
        }
    }
}

TEST_F(GameEffects, TimeShardsHoldTheirLifeInAStopAndKeepToTheirNumber) {
    // Created in stopped time, so its alarms can be checked against the stop.
    SetG(g::var::pTimeStop, 1);
    CInstance* shard = Make(g::object::fxTimeShard, 300, 100);
    // Its life is a whole number of steps from 90 to 159.
    const double life = B(shard, "alarm", 0);
    EXPECT_GE(life, 90);
    EXPECT_LE(life, 159);
    EXPECT_EQ(life, std::floor(life));
    Set(shard, g::var::xsp, 2);
    Set(shard, g::var::ysp, 0);
    for (int n = 0; n < 40; ++n) Frames(1);
    // 40 stopped steps leave alarm 0 unchanged.
    EXPECT_EQ(B(shard, "alarm", 0), life);
    EXPECT_EQ(B(shard, "alarm", 1), 40);
    EXPECT_EQ(B(shard, "alarm", 2), -1) << "the kick's re-arm ran on";
    // Both speeds have come to 0, and x is the rounded xx.
    EXPECT_EQ(V(shard, g::var::xsp), 0) << "drifted to a standstill";
    EXPECT_EQ(V(shard, g::var::ysp), 0);
    EXPECT_EQ(B(shard, "x"), std::round(V(shard, g::var::xx)));
    SetG(g::var::pTimeStop, 0);
    for (int32_t spec : {0, 1}) {
        SetG(g::var::lowSpec, spec);
        // After one frame the count covers every shard alive, the ones from the previous pass
        // included. With lowSpec 0 20 remain, and with lowSpec 1 only 3 remain out of more than
        // 40.
        for (int n = 0; n < 25; ++n) Make(g::object::fxTimeShard, 300, 100);
        Frames(1);
        EXPECT_EQ(CountOf(g::object::fxTimeShard), spec ? 3 : 20);
    }
}
