// The cat at the bottom of the final pit: it stands, meows and walks to and
// fro; a player coming up behind it picks it up (the pick-up animation plays
// in the player's place) and carries it from then on.
#include "EndingCode.h"

GAME_SCRIPT(soundPlay);
GAME_SCRIPT(scrCheckCollisionWith);
GAME_SCRIPT(xscaleXsp);
GAME_SCRIPT(roundPosition);
GAME_SCRIPT(bStatUpdate);

using namespace gc;
using namespace game;

namespace {

// Gives a whole number from low to high, both included.
double Between(CInstance* self, CInstance* other, double low, double high) {
    return Real(Call(self, other, func::irandom_range, {R(low), R(high)}));
}
// This is the first objPlayer_n instance; Step treats a null result as no player.
CInstance* ThePlayer(CInstance* self, CInstance* other) {
    return Inst(Call(self, other, func::instance_find, {R(object::objPlayer_n), R(0)}));
}
void SetSprite(CInstance* self, double sprite) { BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE, R(sprite)); }

}  // namespace

void vnx_Object_Cat_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Cat_Create_0");
    *I(self, var::xx) = BuiltinGet(self, builtin::x);
    *I(self, var::yy) = BuiltinGet(self, builtin::y);
    I(self, var::xsp)->SetReal(0);
    I(self, var::ysp)->SetReal(0);
    I(self, var::walksp)->SetReal(0.5);
    // The cat starts walking and facing either way at random, with xdir and image_xscale kept the
    // same.
    const SValue dir = Call(self, other, func::choose, {R(1), R(-1)});
    *I(self, var::xdir) = dir;
    BuiltinSet(self, builtin::image_xscale, ARRAY_INDEX_NONE, dir);
    // -1 stands for standing: alarm 0 sets it to end a walk and alarm 2 sets 1 to start one.
    I(self, var::walking)->SetReal(-1);
    I(self, var::meow)->SetReal(0);
    I(self, var::meowed)->SetReal(0);
    I(self, var::pickedUp)->SetReal(0);
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0.3));
    // The first cycle: at step 120, alarm 0 stops any walk and schedules alarm 2 for 50 to 90
    // steps later.
    ending::SetAlarm(self, 0, 120);
    // Footsteps at full gain down here.
    With(self, other, object::objPlayer_n, [](CInstance* player) { I(player, var::atPit)->SetReal(1); });
}

void vnx_Object_Cat_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Cat_Alarm_0");
    I(self, var::walking)->SetReal(-1);
    ending::SetAlarm(self, 2, Between(self, other, 50, 90));
}

void vnx_Object_Cat_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Cat_Alarm_1");
    // This starts the pick-up animation 5 steps after the pick-up, at 0.2 frames per step.
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0.2));
}

// After a meow that called for it, a walk; otherwise a meow.
void vnx_Object_Cat_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Cat_Alarm_2");
    SValue* meowed = I(self, var::meowed);
    if (Truth(*meowed)) {
        meowed->SetReal(0);
        // The walk lasts 120 to 240 steps, until alarm 0 ends it and schedules the next alarm 2.
        ending::SetAlarm(self, 0, Between(self, other, 120, 240));
        I(self, var::walking)->SetReal(1);
        return;
    }
    const SValue voice = Call(self, other, func::choose, {R(sound::sfxCatMeow1), R(sound::sfxCatMeow2)});
    *I(self, var::meowsnd) = Run(vnx_Script_soundPlay, self, other, {voice, R(80), R(0), R(1)});
    // choose of 0, 1, 1, 1 gives three chances in four that this meow calls for a walk, which then
    // starts 180 to 300 steps later. Otherwise the next meow comes 120 to 180 steps later.
    if (Truth(Call(self, other, func::choose, {R(0), R(1), R(1), R(1)}))) {
        meowed->SetReal(1);
        ending::SetAlarm(self, 2, Between(self, other, 180, 300));
    } else {
        ending::SetAlarm(self, 2, Between(self, other, 120, 180));
    }
    // meow 1 shows frame 1 of the meow sprite for 30 steps, until alarm 3 sets it back to 0.
    I(self, var::meow)->SetReal(1);
    ending::SetAlarm(self, 3, 30);
}

void vnx_Object_Cat_Alarm_3(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Cat_Alarm_3");
    I(self, var::meow)->SetReal(0);
}

void vnx_Object_Cat_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Cat_Step_0");
    SValue* picked = I(self, var::pickedUp);
    CInstance* player = ThePlayer(self, other);
    const double x = Real(BuiltinGet(self, builtin::x)), y = Real(BuiltinGet(self, builtin::y));
    // The test runs only while the cat is not yet picked up and overlaps the player at its own
    // position.
    if (!Truth(*picked) && player &&
        Truth(Call(self, other, func::place_meeting, {R(x), R(y), R(object::objPlayer_n)}))) {
        const double px = Real(BuiltinGet(player, builtin::x));
        const SValue playerScale = BuiltinGet(player, builtin::image_xscale);
        // Only from behind: the cat at least 4 pixels ahead, both facing one way.
        if (!Less(Real(*I(self, var::xdir)) * (x - px), 4) && Equal(BuiltinGet(self, builtin::image_xscale), playerScale)) {
            // The player vanishes and loses control, while the cat moves to the player's x and
            // facing. It then shows sprPlayerCatPickup frozen at frame 0 until alarm 1 starts it.
            I(player, var::noDraw)->SetReal(1);
            G(var::noControl)->SetReal(1);
            G(var::noShot)->SetReal(0);
            picked->SetReal(1);
            BuiltinSet(self, builtin::image_xscale, ARRAY_INDEX_NONE, playerScale);
            I(self, var::xx)->SetReal(px);
            Run(vnx_Script_roundPosition, self, other);
            SetSprite(self, sprite::sprPlayerCatPickup);
            BuiltinSet(self, builtin::image_index, ARRAY_INDEX_NONE, R(0));
            BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0));
            ending::SetAlarm(self, 1, 5);
        }
    }
    trace.Line(2);
    SValue* xsp = I(self, var::xsp);
    if (!Truth(*picked)) {
        if (Truth(*I(self, var::walking))) {
            SetSprite(self, sprite::sprCatWalk);
            SValue* xdir = I(self, var::xdir);
            xsp->SetReal(Real(*I(self, var::walksp)) * Real(*xdir));
            Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
            // Any x contact with a wall stops this step's move and turns the cat around, so the
            // next step walks the other way.
            if (!Equal(*I(self, var::xcollision), R(0))) {
                xsp->SetReal(0);
                xdir->SetReal(-Real(*xdir));
            }
        } else {
            xsp->SetReal(0);
            SetSprite(self, sprite::sprCatMeow);
            // While standing, the meow frame is 0 or 1, following meow.
            BuiltinSet(self, builtin::image_index, ARRAY_INDEX_NONE, *I(self, var::meow));
        }
    } else {
        trace.Line(3);
        xsp->SetReal(0);
        const double frame = Real(BuiltinGet(self, builtin::image_index));
        // The animation is done once the frame passes the last index. For example, with 8 frames
        // it ends when image_index is above 7.
        if (Greater(frame, Real(BuiltinGet(self, builtin::image_number)) - 1)) {
            BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0));
            if (player) I(player, var::noDraw)->SetReal(0);
            G(var::noControl)->SetReal(0);
            // Each player enters ending mode with the cat-carrying sprites, gun type 0 and stats
            // updated for it, and shows the idle cat sprite.
            With(self, other, object::objPlayer_n, [&](CInstance* p) {
                G(var::ending)->SetReal(1);
                I(p, var::spriteRun)->SetReal(sprite::sprPlayerRunCat);
                I(p, var::spriteAir)->SetReal(sprite::sprPlayerAirCat);
                I(p, var::spriteIdle)->SetReal(sprite::sprPlayerIdleCat);
                I(p, var::spriteShoot)->SetReal(sprite::sprPlayerAirCat);
                G(var::pGunType)->SetReal(0);
                Run(vnx_Script_bStatUpdate, p, self, {*G(var::pGunType), *G(var::pGunLevel)});
                BuiltinSet(p, builtin::sprite_index, ARRAY_INDEX_NONE, *I(p, var::spriteIdle));
            });
            // After the cat is destroyed, the return keeps the move below from running.
            menu::Destroy(self, other);
            return;
        }
    }
    trace.Line(4);
    // xx carries the move; xscaleXsp and roundPosition then set the facing and drawn position from
    // it.
    I(self, var::xx)->SetReal(Real(*I(self, var::xx)) + Real(*xsp));
    Run(vnx_Script_xscaleXsp, self, other);
    Run(vnx_Script_roundPosition, self, other);
}
