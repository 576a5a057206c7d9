// The main camera: the view follows it. Each step it picks a target from the
// player's position and state (the whole width on the surface, the shaft in
// the levels, a side room's fixed column, a focus point), eases toward it,
// adds the shake, and carries the level's end and the ending pan.
#include <cmath>

#include "../scripts/WithEach.h"

using namespace gc;
using namespace game;

namespace {

// The first player's variable; false when there is no player.
bool FirstPlayerSlot(int32_t slot, SValue* out) {
    return Variable_GetInstanceValueForTarget(object::objPlayer_n, slot, ARRAY_INDEX_NONE, out);
}

// Low is tested first, so when a narrow room makes low exceed high, values below low give low and
// every other value gives high.
double Clamped(double value, double low, double high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

}  // namespace

void vnx_Object_camMain_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_camMain_Create_0");
    // Read once here; Step_0 uses this copy for all its edge limits.
    I(self, var::roomw)->SetReal(Real(BuiltinGet(self, builtin::room_width)));
    for (int32_t slot : {var::sideLocked, var::camFocus, var::camShake, var::camShakeAmt, var::endingCamera, var::creditSpawn,
                         var::memorizey})
        I(self, slot)->SetReal(0);
    I(self, var::camSlowdown)->SetReal(5);
    I(self, var::camSlowdownX)->SetReal(1);
    I(self, var::autoScroll)->SetReal(0);
    SValue* daop = I(self, var::daop);
    // daop is the vertical offset from the player to the camera's target: 24 normally, -32 when
    // groundRoom returns a true value.
    daop->SetReal(24);
    if (Truth(Run(vnx_Script_groundRoom, self, other))) daop->SetReal(-32);

    trace.Line(3);
    // The camera is made by the player; without one this is the runtime's
    // missing-instance error.
    SValue playerX, playerY;
    // Returning here leaves the fields below, including chasePlayer, centered and xx, unset.
    if (!Variable_GetOnTargetOrError(object::objPlayer_n, Game_VariableList()[builtin::y]->id, ARRAY_INDEX_NONE, &playerY)) return;
    if (!Variable_GetOnTargetOrError(object::objPlayer_n, Game_VariableList()[builtin::x]->id, ARRAY_INDEX_NONE, &playerX)) return;
    *I(self, var::camPointy) = playerY;
    *I(self, var::camPointx) = playerX;
    const double x = Real(BuiltinGet(self, builtin::x)), y = Real(BuiltinGet(self, builtin::y));
    // Initial easing step: player y 300, camera y 200 and daop 24 give (300 + 24 - 200) / 5 =
    // 24.8.
    I(self, var::camAccly)->SetReal((Real(playerY) + Real(*daop) - y) / 5);
    I(self, var::camAcclx)->SetReal((80 - x) / 10);

    trace.Line(5);
    I(self, var::chasePlayer)->SetReal(1);
    I(self, var::centered)->SetReal(1);
    I(self, var::freeCam)->SetReal(0);
    I(self, var::xAhead)->SetReal(16);
    I(self, var::roomEnd)->SetReal(-1);
    // Snaps the camera onto the player so the first Step_0 starts easing from there.
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, playerX);
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, playerY);
    *I(self, var::xx) = BuiltinGet(self, builtin::x);
    *I(self, var::yy) = BuiltinGet(self, builtin::y);
}

void vnx_Object_camMain_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_camMain_Alarm_0");
    I(self, var::camShake)->SetReal(0);
    I(self, var::camShakeAmt)->SetReal(0);
}

void vnx_Object_camMain_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_camMain_Step_0");
    const double roomw = Real(*I(self, var::roomw));
    const double plx = Real(*G(var::plx)), ply = Real(*G(var::ply)), plxDir = Real(*G(var::plxDir));
    SValue* camPointx = I(self, var::camPointx);
    SValue* camPointy = I(self, var::camPointy);
    SValue* slowdown = I(self, var::camSlowdown);
    SValue* slowdownX = I(self, var::camSlowdownX);
    SValue* xx = I(self, var::xx);
    SValue* yy = I(self, var::yy);
    const double daop = Real(*I(self, var::daop));

    if (!Truth(*G(var::death))) {
        const double xAhead = Real(*I(self, var::xAhead));
        if (Truth(*I(self, var::freeCam))) {
            I(self, var::memorizey)->SetReal(0);
            // Free camera: leads by xAhead in the facing direction and stays 80 from each edge;
            // plx 100, plxDir 1, xAhead 16 give 116.
            camPointx->SetReal(Clamped(plx + plxDir * xAhead, 80, roomw - 80));
            if (Truth(*I(self, var::chasePlayer))) camPointy->SetReal(ply + daop);
            slowdown->SetReal(5);
            slowdownX->SetReal(10);
        } else if (Greater(plx, 160) && Less(plx, roomw - 160)) {
            // The shaft.
            I(self, var::memorizey)->SetReal(0);
            // Shaft limits are 240 from each edge: in a 640-wide room the target stays between 240
            // and 400.
            camPointx->SetReal(Clamped(plx + plxDir * xAhead, 240, roomw - 240));
            SValue* chase = I(self, var::chasePlayer);
            // Once the target is at or below the player's target height, following stops and the
            // target sinks 0.5 per step unless time is stopped; when the player drops below it
            // again, following resumes.
            if (Truth(*I(self, var::autoScroll))) {
                if (Less(Real(*camPointy), ply + daop)) {
                    chase->SetReal(1);
                } else if (!Truth(*G(var::pTimeStop))) {
                    chase->SetReal(0);
                    camPointy->SetReal(Real(*camPointy) + 0.5);
                }
            }
            if (Truth(*chase)) camPointy->SetReal(ply + daop);
            const double x = Real(*xx);
            const bool inside = Greater(x, 160) && Less(x, roomw - 160);
            // While the eased x is inside the shaft it eases slowly with divisors 5 and 10;
            // otherwise divisors of 1 jump straight to the target.
            slowdown->SetReal(inside ? 5 : 1);
            slowdownX->SetReal(inside ? 10 : 1);
        } else {
            // A side room: a fixed column; the locker holds the target's height.
            slowdownX->SetReal(1);
            // A plx of exactly 160 or roomw - 160 matches neither test and keeps the previous
            // column.
            if (Less(plx, 160)) camPointx->SetReal(80);
            else if (Greater(plx, roomw - 160)) camPointx->SetReal(roomw - 80);
        }
    }

    trace.Line(2);
    SValue* centered = I(self, var::centered);
    SValue* xAhead = I(self, var::xAhead);
    // A centered camera has no lead; once the player's xsp is nonzero it leaves centered mode and
    // restores the 16-pixel lead, and with no player it stays centered.
    if (Truth(*centered) && !Equal(*xAhead, R(0))) xAhead->SetReal(0);
    else if (!Truth(*centered) && Equal(*xAhead, R(0))) xAhead->SetReal(16);
    if (Truth(*centered)) {
        SValue speed;
        if (FirstPlayerSlot(var::xsp, &speed) && !Equal(speed, R(0))) {
            centered->SetReal(0);
            xAhead->SetReal(16);
        }
    }

    trace.Line(3);
    SValue* sideLocked = I(self, var::sideLocked);
    // Leaving every side-room locker snaps both axes straight onto the player with divisors of 1,
    // using a fixed 16-pixel lead rather than xAhead.
    if (Truth(*sideLocked) && !Truth(Call(self, other, func::place_meeting, {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y),
                                                                              R(object::sideCamLocker)}))) {
        // Out of every side room: straight back onto the player.
        camPointy->SetReal(ply + daop);
        *yy = *camPointy;
        BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, *camPointy);
        slowdown->SetReal(1);
        camPointx->SetReal(Clamped(plx + plxDir * 16, 240, roomw - 240));
        *xx = *camPointx;
        BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, *camPointx);
        slowdownX->SetReal(1);
        sideLocked->SetReal(0);
    }

    trace.Line(4);
    const SValue focus = *G(var::pCamFocus);
    // A focus instance, such as a camLocker with its own position, overrides both targets with its
    // pointerx and pointery, and x eases with a divisor of 15.
    if (Truth(focus)) {
        SValue pointer;
        Variable_GetInstanceValueForTarget(focus.ToInt32(), var::pointery, ARRAY_INDEX_NONE, &pointer);
        camPointy->SetReal(Real(pointer));
        Variable_GetInstanceValueForTarget(focus.ToInt32(), var::pointerx, ARRAY_INDEX_NONE, &pointer);
        camPointx->SetReal(Real(pointer));
        slowdownX->SetReal(15);
    }

    trace.Line(5);
    const SValue roomEnd = *I(self, var::roomEnd);
    // roomEnd caps both the target's y and the eased y.
    if (Truth(roomEnd) && Greater(Real(*camPointy), Real(roomEnd))) {
        *camPointy = roomEnd;
        if (Greater(Real(*yy), Real(roomEnd))) *yy = roomEnd;
    }

    trace.Line(6);
    SValue* daopSlot = I(self, var::daop);
    const SValue ending = *I(self, var::endingCamera);
    // Ending state 1 raises the target 0.5 per step until daop reaches -200, 448 steps from 24;
    // then, once, control is taken away and the player's xx is set to 240.
    if (Equal(ending, R(1))) {
        if (Greater(Real(*daopSlot), -200)) {
            daopSlot->SetReal(Real(*daopSlot) - 0.5);
        } else if (!Truth(*I(self, var::creditSpawn))) {
            G(var::noControl)->SetReal(1);
            I(self, var::creditSpawn)->SetReal(1);
            const SValue middle = R(240);
            Variable_SetInstanceValueForTarget(object::objPlayer_n, var::xx, ARRAY_INDEX_NONE, &middle);
        }
    } else if (Equal(ending, R(2))) {
        // State 2 lowers daop back to 24, then moves to state 3 and returns control.
        if (Less(Real(*daopSlot), 24)) {
            daopSlot->SetReal(Real(*daopSlot) + 0.5);
        } else {
            daopSlot->SetReal(24);
            I(self, var::endingCamera)->SetReal(3);
            G(var::noControl)->SetReal(0);
        }
    }

    trace.Line(7);
    // Each axis moves distance / divisor per step: target 300, xx 200 and divisor 10 give 10, then
    // 9, then 8.1, closing a tenth of the gap each step.
    I(self, var::camAcclx)->SetReal((Real(*camPointx) - Real(*xx)) / Real(*slowdownX));
    I(self, var::camAccly)->SetReal((Real(*camPointy) - Real(*yy)) / Real(*slowdown));
    yy->SetReal(Real(*yy) + Real(*I(self, var::camAccly)));
    xx->SetReal(Real(*xx) + Real(*I(self, var::camAcclx)));
    // The eased y never goes under 142, even when the target does.
    if (Less(Real(*yy), 142)) yy->SetReal(142);
    SValue* xxFinal = I(self, var::xxFinal);
    SValue* yyFinal = I(self, var::yyFinal);
    *xxFinal = *xx;
    *yyFinal = *yy;

    trace.Line(8);
    if (Truth(*I(self, var::camShake))) {
        // Halves cut toward zero: the sideways shake is half the vertical one.
        const double amount = Real(*I(self, var::camShakeAmt));
        // The casts truncate toward zero: an amount of 5 gives x offsets from -2 to 2 and y
        // offsets from -5 to 5.
        const double half = double(int64_t(amount / 2)), whole = double(int64_t(amount));
        xxFinal->SetReal(Real(*xx) + Real(Call(self, other, func::irandom_range, {R(double(int64_t(-amount / 2))), R(half)})));
        yyFinal->SetReal(Real(*yy) + Real(Call(self, other, func::irandom_range, {R(double(int64_t(-amount))), R(whole)})));
    }

    trace.Line(9);
    // During the global ending the instance's position is left alone, though xxFinal and yyFinal
    // are still computed.
    if (!Truth(*G(var::ending))) {
        BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, Call(self, other, func::round, {*xxFinal}));
        BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, Call(self, other, func::round, {*yyFinal}));
    }
}

// A side room's locker holds the camera at its height; meeting one clears the
// level's record of no side room entered.
void vnx_Object_camMain_Collision_c201c105_368c_4c2c_bcc6_54764bf91cf8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    const SValue lockerY = BuiltinGet(other, builtin::y);
    SValue* camPointy = I(self, var::camPointy);
    // Only a new height does anything: the first locker touched snaps y there and sets sideLocked,
    // while later ones only move the target and let Step_0 ease to it.
    if (!Equal(*camPointy, lockerY)) {
        *camPointy = lockerY;
        if (!Truth(*I(self, var::sideLocked))) {
            *I(self, var::yy) = lockerY;
            BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, lockerY);
            I(self, var::sideLocked)->SetReal(1);
        }
    }
    // Cleared on every step of overlap, not only the first.
    G(var::easter)->SetReal(0);
    G(var::achNoSideroom)->SetReal(0);
}
