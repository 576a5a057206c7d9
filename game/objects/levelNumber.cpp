// The level's title typed near the top of the screen, one character every 4
// steps, each settling with a small drop; held 120 steps, then the characters
// fall away one by one from the left. Drawn on the effect surface, so it
// stays put while the camera moves.
#include "../scripts/LeftAligned.h"
#include "../scripts/SurfaceTarget.h"
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(langString);

namespace {
enum Column { kChar = 0, kOffset = 1 };
}

void vnx_Object_levelNumber_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_levelNumber_Create_0");
    const SValue areaName = Run(vnx_Script_langString, self, other,
                                {Join({Str("area"), Call(self, other, func::string, {*G(var::area)})})});
    const SValue level = Call(self, other, func::string, {*G(var::level)});
    SValue* title = I(self, var::levelTxt);
    *title = Join({areaName, Str(Truth(*G(var::hardMode)) ? "-H" : "-"), level});
    SetVar(self, var::txtWidth, StringWidth(self, *title));
    const SValue length = Call(self, other, func::string_length, {*title});
    *I(self, var::txtLength) = length;
    SetVar(self, var::txtShown, 1);
    SValue* rows = I(self, var::txtAt);
    const int32_t count = RowCount(Real(length));
    for (int32_t i = 1; i <= count; ++i) {
        SetVar(self, var::i, i);
        SetAt(rows, Cell(i, kChar), Call(self, other, func::string_char_at, {*title, R(i)}));
        SetAt(rows, Cell(i, kOffset), R(-2));
    }
    SetVar(self, var::txtApInterval, 4);
    SetAlarm(self, 0, Var(self, var::txtApInterval));
    SetVar(self, var::txtExInterval, 4);
    SetVar(self, var::txtRemainTime, 120);
    SetVar(self, var::txtExit, 0);
}

void vnx_Object_levelNumber_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_levelNumber_Alarm_0");
    if (!Less(Var(self, var::txtShown), Var(self, var::txtLength))) {
        SetAlarm(self, 1, Var(self, var::txtRemainTime));
    } else {
        SetVar(self, var::txtShown, Var(self, var::txtShown) + 1);
        SetAlarm(self, 0, Var(self, var::txtApInterval));
    }
}

void vnx_Object_levelNumber_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_levelNumber_Alarm_1");
    SetVar(self, var::txtExit, 1);
    SetAlarm(self, 2, Var(self, var::txtExInterval));
}

void vnx_Object_levelNumber_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_levelNumber_Alarm_2");
    if (!Less(Var(self, var::txtExit), Var(self, var::txtLength))) {
        Destroy(self);
    } else {
        SetVar(self, var::txtExit, Var(self, var::txtExit) + 1);
        SetAlarm(self, 2, Var(self, var::txtExInterval));
    }
}

void vnx_Object_levelNumber_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_levelNumber_Draw_0");
    if (!TargetSurface(self, other, *G(var::surfaceFx))) return;
    // Letter i stands 8 (i - 1) right of the first: centred on the screen in
    // left-aligned text, whatever the frame's earlier draws left set.
    const LeftAligned left(self, other);
    const double x = 80 - Round(self, Var(self, var::txtWidth) / 2);
    const double y = 84;
    SetVar(self, var::txtx, x);
    SetVar(self, var::txty, y);
    SValue* rows = I(self, var::txtAt);
    const int32_t count = RowCount(Var(self, var::txtLength));
    const double exit = Var(self, var::txtExit);
    for (int32_t i = 1; i <= count; ++i) {
        SetVar(self, var::i, i);
        const double offset = Real(At(rows, Cell(i, kOffset)));
        if (Equal(R(exit), R(0))) {
            // Typing and holding: a revealed character drops into its place.
            if (Greater(i, Var(self, var::txtShown))) break;
            Run(vnx_Script_scrDrawBorderTextBlack, self, other, {R(x + 8 * (i - 1)), R(y + offset), At(rows, Cell(i, kChar))});
            if (!Greater(offset, 0)) SetAt(rows, Cell(i, kOffset), R(offset + 1));
        } else {
            // Leaving: each leaving character drops two more pixels, then hides.
            double now = offset;
            if (!Greater(i, exit) && !Greater(offset, 4)) SetAt(rows, Cell(i, kOffset), R(now = offset + 1));
            if (!Greater(now, 3))
                Run(vnx_Script_scrDrawBorderTextBlack, self, other, {R(x + 8 * (i - 1)), R(y + now), At(rows, Cell(i, kChar))});
        }
    }
    ResetTarget(self, other);
}
