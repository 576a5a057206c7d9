// The level result screen: the player falls through a shaft between scrolling
// walls under the cleared level's title, the upgrade choice opens (run by
// scrResult on this instance), the player falls away, the wipe closes the
// screen and the next level starts. On arrival it takes the level's summary:
// challenge and area achievements, the paused music, the next area's sounds,
// the hit points and how many picks are due.
#include <algorithm>
#include <cmath>

#include "MenuCode.h"
#include "Function/Function_Math.h"

GAME_SCRIPT(scrResult);
GAME_SCRIPT(scrNextLevel);
GAME_SCRIPT(steamAchGet);
GAME_SCRIPT(loadForArea);
GAME_SCRIPT(scrDrawBorderTextJp);

using namespace gc;
using namespace game;

namespace {

// Writes builtin alarm k with a count of steps.
void SetAlarm(CInstance* self, int32_t k, double steps) { BuiltinSet(self, builtin::alarm, k, R(steps)); }
bool Playing(CInstance* self, CInstance* other, const SValue& sound) {
    return Truth(Call(self, other, func::audio_is_playing, {sound}));
}
void Achievement(CInstance* self, CInstance* other, double number) { Run(vnx_Script_steamAchGet, self, other, {R(number)}); }

// Element k of a one-row array held in a global, false when it has none.
bool Entry(int32_t slot, int32_t k, SValue* out) { return menu::Cell(*G(slot), 0, k, out); }

// The trail of a bobbing title: six red copies drawn along the diagonal
// behind the anchor, then the white one in front.
void TrailText(CInstance* self, CInstance* other, double x, double y, const SValue& text) {
    // cirx is lengthdir_x(1, circle) from the Draw event, so it lies in -1..1. For example, at
    // cirx 0.5 the red copies sit 0 to 2.5 pixels up-left and the white one sits at 3. It is drawn
    // last, so it covers the rest.
    const double cirx = Real(*I(self, var::cirx));
    // string_hash_to_newline turns each # into a line break. This is how the title's area-level
    // and cleared text land on two lines.
    const SValue lines = Call(self, other, func::string_hash_to_newline, {text});
    menu::Colour(self, other, menu::kRed);
    for (int k = 0; k <= 6; ++k) {
        if (k == 6) menu::Colour(self, other, menu::kWhite);
        const double off = std::fabs(cirx * k);
        Call(self, other, func::draw_text, {R(x - off), R(y - off), lines});
    }
}

}  // namespace

void vnx_Object_Result_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Result_Create_0");
    I(self, var::yPlace)->SetReal(142);
    const SValue bgm = *G(var::bgm);
    // Only a playing bgm is paused, so the same sound can be resumed later.
    if (Playing(self, other, bgm)) Call(self, other, func::audio_pause_sound, {bgm});

    trace.Line(3);
    // Each challenge tracker that equals exactly 1 grants its achievement number.
    const std::pair<int32_t, double> challenges[] = {
        {var::achNoDamage, 1}, {var::achNoLand, 13}, {var::achNoSideroom, 2}, {var::achNoKill, 12}, {var::achNoShot, 3}};
    for (auto [tracker, number] : challenges)
        if (Equal(*G(tracker), R(1))) Achievement(self, other, number);
    const double area = Real(*G(var::area)), level = Real(*G(var::level));
    // On level 3, areas 1 to 4 grant 6+area, or 16+area in hard mode. For example, area 2 in hard
    // mode gives 18.
    if (Equal(R(level), R(3))) {
        const bool hard = Truth(*G(var::hardMode));
        for (int a = 1; a <= 4; ++a)
            if (Equal(R(area), R(a))) Achievement(self, other, (hard ? 16 : 6) + a);
    }

    trace.Line(5);
    // After 60 steps, Alarm 4 raises next to at least 4. That lets the wall border start shrinking
    // in Draw.
    SetAlarm(self, 4, 60);
    *G(var::gemStreakTimer) = *G(var::gemStreakTimerStart);
    SValue* whoosh = I(self, var::whoosh);
    // Area 3 gets no falling sound, and whoosh is set to -1 instead.
    if (!Equal(R(area), R(3)))
        *whoosh = Run(vnx_Script_soundPlayOL, self, other, {R(sound::sfxFalling), R(80), R(1), R(1), SValue::String("UI")});
    else
        whoosh->SetReal(-1);
    // The whoosh is set to silence at once and then faded up to full over 1000 ms.
    if (Playing(self, other, *whoosh)) {
        Call(self, other, func::audio_sound_gain, {*whoosh, R(0), R(0)});
        Call(self, other, func::audio_sound_gain, {*whoosh, R(1), R(1000)});
    }
    // On level 3, the following area's assets are loaded here. loadingGroup keeps the result of
    // that load.
    if (Equal(R(level), R(3))) *I(self, var::loadingGroup) = Run(vnx_Script_loadForArea, self, other, {R(area + 1)});

    trace.Line(10);
    const double yy = Real(*I(self, var::yPlace));
    I(self, var::yy)->SetReal(yy);
    // y holds the rounded copy of yy.
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(std::round(yy)));
    I(self, var::tiley)->SetReal(0);
    // pTimeStop is set to 1 for the result screen. Code that reads it, such as the red eyeballs'
    // step, stops moving.
    G(var::pTimeStop)->SetReal(1);
    G(var::plx)->SetReal(80);
    G(var::ply)->SetReal(0);
    I(self, var::plPos)->SetReal(160);
    *G(var::stammo) = *G(var::ammo);
    I(self, var::next)->SetReal(0);
    I(self, var::plPosAccl)->SetReal(0);
    I(self, var::plScrollSp)->SetReal(20);
    I(self, var::yyScrollSp)->SetReal(10);
    *I(self, var::playerHpMem) = *G(var::playerHp);
    *I(self, var::playerHpMaxMem) = *G(var::playerHpMax);
    I(self, var::showLevelUp)->SetReal(0);
    // heartReceived is the inverse of wasHeartGoal. It starts at 1 when there was no heart goal.
    const bool heart = Truth(*G(var::heartGoal));
    I(self, var::wasHeartGoal)->SetReal(heart ? 1 : 0);
    I(self, var::heartReceived)->SetReal(heart ? 0 : 1);
    I(self, var::inputWait)->SetReal(1);
    I(self, var::waitTime)->SetReal(30);
    // Style 4 gets no upgrade choice.
    G(var::levelUp)->SetReal(Equal(*G(var::playStyle), R(4)) ? 0 : 1);
    G(var::gemGet)->SetReal(0);
    I(self, var::gemTotal)->SetReal(0);

    trace.Line(18);
    I(self, var::bordery)->SetReal(36);
    I(self, var::tileMaxy)->SetReal(36);
    I(self, var::time)->SetReal(0);
    I(self, var::circle)->SetReal(0);
    I(self, var::bonusx)->SetReal(80);
    I(self, var::bonusy)->SetReal(96);
    I(self, var::levelx)->SetReal(80);
    I(self, var::levely)->SetReal(270);
    I(self, var::ugdescy)->SetReal(270 + 40);
    // Four upgrade slots, 0 to 3, are zeroed. Slots past levelUgMax keep 0.
    for (int k = 0; k <= 3; ++k) SetAt(I(self, var::levelUg), k, R(0));
    // levelUgMax is the last slot index, and Draw walks 0..levelUgMax inclusive. With pugYouth 0
    // and a style other than 2: 2, so three icons, cursor floor(1)=1, levelUgX = 80-38 = 42. That
    // puts the middle icon at x 80. With style 2: 1, so two icons, cursor 0.
    double offers = 2 + Real(*G(var::pugYouth));
    if (Equal(*G(var::playStyle), R(2))) offers -= 1;
    I(self, var::levelUgMax)->SetReal(offers);
    I(self, var::ugSprSpace)->SetReal(38);
    const double cursor = std::floor(offers / 2);
    I(self, var::cursorAt)->SetReal(cursor);
    I(self, var::levelUgX)->SetReal(80 - 38 * cursor);
    I(self, var::levelUgSmooth)->SetReal(80 - 38 * cursor);
    for (int k = 0; k <= 3; ++k) {
        SetAt(I(self, var::ugNameText), k, SValue::String("-"));
        SetAt(I(self, var::ugDescText), k, SValue::String("-"));
    }
    *I(self, var::cleartext) = menu::Text(self, other, "transitionCleared");
    *I(self, var::chooseText) = menu::Text(self, other, "transitionChoose");
}

void vnx_Object_Result_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Result_Step_0");
    // scrResult runs first on every step and drives the result stages on this instance.
    Run(vnx_Script_scrResult, self, other);
    trace.Line(2);
    // When the global wind has ended, one of seven wind sounds is started and set to half gain at
    // once. It lives in a global, so the wind carries on across instances.
    if (!Playing(self, other, *G(var::voidWind))) {
        *I(self, var::windsnd) = Call(self, other, func::choose,
                                      {R(sound::sfxMagicWind1), R(sound::sfxMagicWind2), R(sound::sfxMagicWind3),
                                       R(sound::sfxMagicWind4), R(sound::sfxMagicWind5), R(sound::sfxMagicWind6),
                                       R(sound::sfxMagicWind7)});
        *G(var::voidWind) =
            Run(vnx_Script_soundPlayOL, self, other, {*I(self, var::windsnd), R(90), R(0), R(1), SValue::String("UI")});
        Call(self, other, func::audio_sound_gain, {*G(var::voidWind), R(0.5), R(0)});
    }
}

void vnx_Object_Result_Alarm_4(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Result_Alarm_4");
    SValue* next = I(self, var::next);
    // next is only raised to 4, never lowered; a stage above 4 is kept.
    if (!Greater(Real(*next), 4)) next->SetReal(4);
}

void vnx_Object_Result_Alarm_3(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Result_Alarm_3");
    // Clears the input wait that Create set to 1.
    I(self, var::inputWait)->SetReal(0);
}

void vnx_Object_Result_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Result_Alarm_0");
    // Creates objTransDither, then after 90 steps Alarm 1 moves on. The whoosh fades to silence
    // over 1500 ms meanwhile.
    Run(vnx_Script_instance_create, self, other, {R(0), R(0), R(object::objTransDither)});
    SetAlarm(self, 1, 90);
    const SValue whoosh = *I(self, var::whoosh);
    if (Playing(self, other, whoosh)) Call(self, other, func::audio_sound_gain, {whoosh, R(0), R(1500)});
}

void vnx_Object_Result_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Result_Alarm_1");
    const SValue whoosh = *I(self, var::whoosh);
    // A whoosh still playing is cut before scrNextLevel runs with 0.
    if (Playing(self, other, whoosh)) Call(self, other, func::audio_stop_sound, {whoosh});
    Run(vnx_Script_scrNextLevel, self, other, {R(0)});
}

// A debug key: one more pick.
void vnx_Object_Result_KeyPress_89(CInstance*, CInstance*) {
    Trace trace("vnx_Object_Result_KeyPress_89");
    G(var::levelUp)->SetReal(Real(*G(var::levelUp)) + 1);
}

void vnx_Object_Result_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Result_Draw_0");
    const double area = Real(*G(var::area));
    // Area is clamped so the cast to int32_t stays in range; a negative area becomes -1.
    const int32_t areaIndex = int32_t(std::clamp(area, -1.0, 1e6));
    SValue finished, next;
    const bool hasFinished = Entry(var::levelTile, areaIndex, &finished);
    // After the last area there is no next wall sprite: its walls stay.
    if (!Entry(var::levelTile, areaIndex + 1, &next)) next = finished;
    const double tiley = Real(*I(self, var::tiley));
    const double bordery = Real(*I(self, var::bordery)), tileMaxy = Real(*I(self, var::tileMaxy));
    SValue* i = I(self, var::i);
    if (hasFinished)
        for (i->SetReal(0); !Greater(Real(*i), bordery); i->SetReal(Real(*i) + 1)) {
            const double y = tiley + 16 * Real(*i);
            Call(self, other, func::draw_sprite, {finished, R(13), R(0), R(y)});
            Call(self, other, func::draw_sprite, {finished, R(7), R(160), R(y)});
        }
    if (hasFinished)
        for (i->SetReal(bordery); !Greater(Real(*i), tileMaxy); i->SetReal(Real(*i) + 1)) {
            const double y = tiley + 16 * Real(*i);
            Call(self, other, func::draw_sprite, {next, R(13), R(8), R(y)});
            Call(self, other, func::draw_sprite, {next, R(7), R(152), R(y)});
        }

    trace.Line(3);
    SValue* tileySlot = I(self, var::tiley);
    // The walls scroll up 3 pixels per draw in area 3, else 6. Past -16 they wrap by 16; for
    // example, -18 becomes -2. On level 3, once next is above 2, each wrap hands one more row to
    // the next area's walls.
    tileySlot->SetReal(tiley - (Equal(R(area), R(3)) ? 3 : 6));
    if (!Greater(Real(*tileySlot), -16)) {
        tileySlot->SetReal(Real(*tileySlot) + 16);
        if (Greater(Real(*I(self, var::next)), 2) && Equal(*G(var::level), R(3)) && Greater(bordery, 0))
            I(self, var::bordery)->SetReal(bordery - 1);
    }

    trace.Line(4);
    SValue* frame = G(var::playerImageIndex);
    // The player frame advances by playerImageSpeed on every draw.
    frame->SetReal(Real(*frame) + Real(*G(var::playerImageSpeed)));
    Call(self, other, func::draw_sprite_ext,
         {*G(var::playerSprite), *frame, *G(var::plx), *G(var::ply), *G(var::plxDir), R(1), R(0), R(menu::kWhite), R(1)});

    trace.Line(5);
    SValue* circle = I(self, var::circle);
    // circle gains 3 degrees per draw, so cirx swings through a full cycle every 120 draws.
    circle->SetReal(Real(*circle) + 3);
    *I(self, var::cirx) = Call(self, other, func::lengthdir_x, {R(1), *circle});

    trace.Line(6);
    menu::HAlign(self, other, menu::kCentre);
    // For example, area 2, level 3 gives "2-3", then the cleared text on the next line.
    const SValue title = menu::Join(self, other, {*G(var::area), menu::S("-"), *G(var::level), menu::S("#"), *I(self, var::cleartext)});
    TrailText(self, other, Real(*I(self, var::bonusx)), Real(*I(self, var::bonusy)), title);

    if (!Truth(*I(self, var::showLevelUp))) return;
    trace.Line(7);
    *I(self, var::levelTxt) = *I(self, var::chooseText);
    TrailText(self, other, Real(*I(self, var::levelx)), Real(*I(self, var::levely)) + 8, *I(self, var::levelTxt));
    menu::HAlign(self, other, menu::kCentre);
    menu::VAlign(self, other, 1);
    SValue* time = I(self, var::time);
    // time only counts while the choice is shown and drives the icons' bob.
    time->SetReal(Real(*time) + 1);
    const double ugdescy = Real(*I(self, var::ugdescy));
    const double space = Real(*I(self, var::ugSprSpace)), smooth = Real(*I(self, var::levelUgSmooth));
    const double last = Real(*I(self, var::levelUgMax));
    SValue* levelUg = I(self, var::levelUg);
    const SValue table = *G(var::ug);
    for (i->SetReal(0); !Greater(Real(*i), last); i->SetReal(Real(*i) + 1)) {
        const double x = smooth + space * Real(*i);
        // The baseline is ugdescy+44. Icons are pushed down by half their distance from x 80,
        // raised by a bob of up to 6, then capped at the baseline. Only icons within 12 pixels of
        // 80 bob. At x 118 the icon gets +19-6 and stays on the baseline.
        double y = ugdescy + 44 + std::fabs(x - 80) * 0.5 - std::fabs(std::sin(Real(*time) / 20)) * 6;
        if (y > ugdescy + 44) y = ugdescy + 44;
        I(self, var::ugSprX)->SetReal(x);
        I(self, var::ugSprY)->SetReal(y);
        SValue icon;
        // Each slot holds a row of the ug table, whose column 2 is the icon. A row with no cell
        // draws nothing.
        const int32_t row = int32_t(std::clamp(Real(gc::At(levelUg, int32_t(Real(*i)))), -1.0, 1e6));
        if (menu::Cell(table, row, 2, &icon)) Call(self, other, func::draw_sprite, {icon, R(0), R(x), R(y)});
    }

    trace.Line(8);
    menu::VAlign(self, other, 0);
    // The cursor is clamped to 0..3 to match the four text slots.
    const int32_t cursor = int32_t(std::clamp(Real(*I(self, var::cursorAt)), 0.0, 3.0));
    SValue* name = I(self, var::textUgName);
    *name = gc::At(I(self, var::ugNameText), cursor);
    *I(self, var::textUgDesc) = gc::At(I(self, var::ugDescText), cursor);
    SValue taken;
    const int32_t row = int32_t(std::clamp(Real(gc::At(levelUg, cursor)), -1.0, 1e6));
    // Column 1 of the ug table counts times taken. A count above 0 appends the next level to the
    // name; for example, 2 gives "Name 3".
    if (menu::Cell(table, row, 1, &taken) && Greater(Real(taken), 0))
        *name = menu::Join(self, other, {*name, menu::S(" "), R(Real(taken) + 1)});
    menu::HAlign(self, other, menu::kCentre);
    // Name and description are centred at x 80, 10 and 72 pixels below ugdescy.
    Run(vnx_Script_scrDrawBorderTextJp, self, other, {R(80), R(ugdescy + 10), menu::Str(self, other, *name)});
    Run(vnx_Script_scrDrawBorderTextJp, self, other, {R(80), R(ugdescy + 72), *I(self, var::textUgDesc)});
    menu::VAlign(self, other, 1);
}
