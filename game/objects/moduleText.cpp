// The name of a gun module just taken, spelled out letter by letter above the
// spot with a tick per letter, each letter bouncing into place; once the last
// has settled the bonus notice rises with its sound. Overlapping names push the
// older one down a pixel a frame.
#include "../scripts/LeftAligned.h"
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(soundPlay);

namespace {

// The two columns of the txtAt grid hold each letter's character and its bounce frame.
enum Column { kChar = 0, kFrame = 1 };
// These are vertical offsets per bounce frame, which BounceOffset doubles. Frame 0 puts a letter
// 10 pixels low, frame 4 puts it 6 pixels high, and frame 8 leaves it at 0.
constexpr double kBounce[9] = {5, 3, 1, -1, -3, -2, -1, 1, 0};

double BounceOffset(double frame) {
    // Frames are truncated and held to 0..8, so a frame outside that range reads the first or last
    // entry.
    const int32_t f = Real_TruncToInt32(frame);
    return 2 * kBounce[f < 0 ? 0 : f > 8 ? 8 : f];
}

}  // namespace

void vnx_Object_moduleText_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_moduleText_Create_0");
    *I(self, var::moduleTxt) = Str("SHOTGUN");
    // While allSet is 0, Draw does nothing and the first Step lays out the name.
    SetVar(self, var::allSet, 0);
    SetVar(self, var::stepSpeed, 2);
    // Alarm 3 advances shown letters' frames every stepSpeed (2) steps up to txtFrameMax (8), so a
    // letter settles 16 steps after it appears.
    SetAlarm(self, 3, Var(self, var::stepSpeed));
    SetVar(self, var::txtFrameMax, 8);
    SetVar(self, var::allShown, 0);
}

// The layout waits for the first Step: the creator sets the name after Create.
void vnx_Object_moduleText_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_moduleText_Step_0");
    if (Truth(*I(self, var::allSet))) return;
    const SValue name = *I(self, var::moduleTxt);
    SetVar(self, var::txtWidth, StringWidth(self, name));
    *I(self, var::txtLength) = Call(self, other, func::string_length, {name});
    SetVar(self, var::txtShown, 1);
    SValue* rows = I(self, var::txtAt);
    const int32_t count = RowCount(Var(self, var::txtLength));
    for (int32_t i = 1; i <= count; ++i) {
        SetVar(self, var::i, i);
        SetAt(rows, Cell(i, kChar), Call(self, other, func::string_char_at, {name, R(i)}));
        SetAt(rows, Cell(i, kFrame), R(0));
    }
    // A new letter comes every 5 steps. A 7-letter name such as SHOTGUN needs six more reveals
    // after the first letter, which takes 30 steps.
    SetVar(self, var::txtApInterval, 5);
    SetAlarm(self, 0, Var(self, var::txtApInterval));
    SetVar(self, var::txtExInterval, 4);
    SetVar(self, var::txtRemainTime, 120);
    SetVar(self, var::txtExit, 0);
    SetVar(self, var::allSet, 1);
}

void vnx_Object_moduleText_Alarm_3(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_moduleText_Alarm_3");
    SValue* rows = I(self, var::txtAt);
    const int32_t count = RowCount(Var(self, var::txtLength));
    for (int32_t i = 1; i <= count; ++i) {
        SetVar(self, var::i, i);
        // Letters are revealed left to right, so the first unrevealed one ends the loop, and
        // unrevealed letters keep frame 0.
        if (Greater(i, Var(self, var::txtShown))) break;
        const double frame = Real(At(rows, Cell(i, kFrame)));
        if (Less(frame, Var(self, var::txtFrameMax))) SetAt(rows, Cell(i, kFrame), R(frame + 1));
    }
    SetAlarm(self, 3, Var(self, var::stepSpeed));
}

void vnx_Object_moduleText_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_moduleText_Alarm_0");
    // Once every letter is shown, Alarm 1 fires txtRemainTime (120) steps later. Each reveal plays
    // the tick, but the first letter, shown from the start, gets none.
    if (!Less(Var(self, var::txtShown), Var(self, var::txtLength))) {
        SetAlarm(self, 1, Var(self, var::txtRemainTime));
    } else {
        SetVar(self, var::txtShown, Var(self, var::txtShown) + 1);
        SetAlarm(self, 0, Var(self, var::txtApInterval));
        Run(vnx_Script_soundPlay, self, other, {R(sound::sfxUiTextLettersAppear), R(80), R(0), R(1)});
    }
}

void vnx_Object_moduleText_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_moduleText_Alarm_1");
    SetVar(self, var::txtExit, 1);
    SetAlarm(self, 2, Var(self, var::txtExInterval));
}

void vnx_Object_moduleText_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_moduleText_Alarm_2");
    // txtExit climbs by one every 4 steps from 1. A 7-letter name reaches 7 after six alarms (24
    // steps) and is destroyed on the next alarm.
    if (!Less(Var(self, var::txtExit), Var(self, var::txtLength))) {
        Destroy(self);
    } else {
        SetVar(self, var::txtExit, Var(self, var::txtExit) + 1);
        SetAlarm(self, 2, Var(self, var::txtExInterval));
    }
}

void vnx_Object_moduleText_Collision_23362625_e896_b046_9216_425bac7ecdb8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Of two overlapping names, only the one with the lower id moves, so they separate instead of
    // sliding together.
    if (Builtin(self, builtin::id) < Builtin(other, builtin::id)) SetY(self, Y(self) + 1);
}

void vnx_Object_moduleText_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_moduleText_Draw_0");
    if (!Equal(*I(self, var::allSet), R(1))) return;
    // The name's left edge is its middle less half its width, each letter 8
    // right of the one before: a layout of left-aligned text.
    const LeftAligned left(self, other);
    const double width = Var(self, var::txtWidth);
    double over = 0, under = 0;
    const double x = ClampIntoView(X(self), width, ViewGet(self, other, kViewX), ViewGet(self, other, kViewWidth), &over, &under) -
                     width / 2;
    SetVar(self, var::overXview, over);
    SetVar(self, var::underXview, under);
    SetVar(self, var::txtx, x);
    const double y = Y(self) - 32;
    SetVar(self, var::txty, y);
    SValue* rows = I(self, var::txtAt);
    const int32_t count = RowCount(Var(self, var::txtLength));
    if (Equal(*I(self, var::txtExit), R(0))) {
        // The loop runs one past the last letter to reach the notice check, and continue skips
        // unrevealed letters.
        for (int32_t i = 1;; ++i) {
            SetVar(self, var::i, i);
            if (i > count) {
                // Past the last letter: once it has settled, the bonus notice.
                if (count >= 1 && Equal(*I(self, var::allShown), R(0)) && !Less(Real(At(rows, Cell(count, kFrame))), 8)) {
                    SetVar(self, var::allShown, 1);
                    *I(self, var::myNotif) = Create(self, X(self), Y(self) + 4, object::itemNotif);
                    // If Inst gives null, no type or amount is copied.
                    if (CInstance* notice = Inst(*I(self, var::myNotif))) {
                        *I(notice, var::notifType) = *I(self, var::moduleType);
                        *I(notice, var::notifAmount) = *I(self, var::itemAmount);
                    }
                    // moduleType 0 plays sfxShopBuyBtry and 1 plays sfxShopBuyHeart. Any other
                    // type still gets its notice, but no sound.
                    if (Equal(*I(self, var::moduleType), R(0)))
                        Run(vnx_Script_soundPlay, self, other, {R(sound::sfxShopBuyBtry), R(100), R(0), R(1)});
                    else if (Equal(*I(self, var::moduleType), R(1)))
                        Run(vnx_Script_soundPlay, self, other, {R(sound::sfxShopBuyHeart), R(100), R(0), R(1)});
                }
                break;
            }
            if (Greater(i, Var(self, var::txtShown))) continue;
            SetVar(self, var::stepy, BounceOffset(Real(At(rows, Cell(i, kFrame)))));
            Run(vnx_Script_scrDrawBorderTextBlack, self, other,
                {R(x + 8 * (i - 1)), R(y + Var(self, var::stepy)), At(rows, Cell(i, kChar))});
        }
        return;
    }
    // Letters up to txtExit step their frame toward 5, and a letter is drawn only while its frame
    // is 3 or less.
    const double exit = Var(self, var::txtExit);
    for (int32_t i = 1; i <= count; ++i) {
        SetVar(self, var::i, i);
        double frame = Real(At(rows, Cell(i, kFrame)));
        if (!Greater(i, exit) && !Greater(frame, 4)) SetAt(rows, Cell(i, kFrame), R(frame = frame + 1));
        if (!Greater(frame, 3)) Run(vnx_Script_scrDrawBorderTextBlack, self, other, {R(x + 8 * (i - 1)), R(y + frame), At(rows, Cell(i, kChar))});
    }
}
