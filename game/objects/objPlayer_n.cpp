// The player character: its Create, the whole simulation in its Begin Step in
// a fixed order, the published flags of Step and End Step, the eleven alarms
// (death sequence, invulnerability, gun timers, afterimage trail, breath and
// oxygen) and the debug keys, which do nothing unless debug mode is on.
#include "../scripts/PlayerCode.h"

using namespace gc;
using namespace game;

namespace {

// Reads property `what` of view 0 through __view_get. Step_1 adds properties 1 and 3 and compares
// the sum with activatey.
double ViewGet(CInstance* self, double what) { return Real(Run(vnx_Script___view_get, self, self, {R(what), R(0)})); }

// True only in rmMain. Unlike TimeFields, this check does not count rmTutorialMain.
bool InLevelRoom(CInstance* self) { return Equal(BuiltinGet(self, builtin::room), R(room::rmMain)); }

// Acts only when checkStop (set by TimeFields) and pTimeStop disagree, so each switch happens once
// per change. Both directions spawn fxTimeChange at the player and run scrTimeShard.
void TimeStopSwitch(CInstance* self, CInstance* other) {
    const bool stopped = Same(V(self, var::checkStop), 1);
    const bool on = GT(var::pTimeStop);
    const SValue bgm = *G(var::bgm);
    if (stopped && !on) {
        GSet(var::pTimeStop, 1);
        Create(self, V(self, var::xx), V(self, var::yy), object::fxTimeChange);
        // Entering the stop pauses the music rather than stopping it, so leaving resumes it from
        // the same point.
        if (IsPlaying(self, bgm)) Call(self, other, func::audio_pause_sound, {bgm});
        GSet(var::bgmOn, 0);
        Run(vnx_Script_scrTimeShard, self, other);
        PlaySound(self, sound::sfxVoidEnter, 80, 0, 1);
    } else if (!stopped && on) {
        GSet(var::pTimeStop, 0);
        Create(self, V(self, var::xx), V(self, var::yy), object::fxTimeChange);
        // Leaving resumes the music only if it is paused, stops voidWind if it is playing, and
        // ducks the music with bgmDuck(200, 0.7).
        if (Truth(Call(self, other, func::audio_is_paused, {bgm}))) Call(self, other, func::audio_resume_sound, {bgm});
        const SValue wind = *G(var::voidWind);
        if (IsPlaying(self, wind)) Call(self, other, func::audio_stop_sound, {wind});
        GSet(var::bgmOn, 1);
        Run(vnx_Script_scrTimeShard, self, other);
        PlaySound(self, sound::sfxVoidExit, 80, 0, 1);
        Run(vnx_Script_bgmDuck, self, other, {R(200), R(0.7)});
    }
}

// Derives checkStop from the player's position. In the main and tutorial rooms, effects fire only
// on the step it changes: shard and shake on entering a field, shard alone on leaving. In other
// rooms it follows the field with no effects.
void TimeFields(CInstance* self, CInstance* other) {
    const double xx = V(self, var::xx), yy = V(self, var::yy);
    const bool field = Meets(self, xx, yy, object::parentTimeField);
    const SValue current = BuiltinGet(self, builtin::room);
    if (Equal(current, R(room::rmMain)) || Equal(current, R(room::rmTutorialMain))) {
        // Example: with room_width 480, an xx below 160 or above 320 counts as stopped even
        // without a field.
        const bool stopped = field || xx < 160 || xx > B(self, builtin::room_width) - 160;
        if (stopped && Same(V(self, var::checkStop), 0)) {
            Set(self, var::checkStop, 1);
            if (field) {
                Run(vnx_Script_scrTimeShard, self, other);
                Run(vnx_Script_scrSShake, self, other, {R(2), R(2)});
            }
        } else if (!stopped && Same(V(self, var::checkStop), 1)) {
            Set(self, var::checkStop, 0);
            Run(vnx_Script_scrTimeShard, self, other);
        }
    } else {
        Set(self, var::checkStop, field ? 1 : 0);
    }
}

}  // namespace

void vnx_Object_objPlayer_n_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_Create_0");
    // xsp and ysp are zeroed after both scrPlayerInit and the inherited Create, overwriting
    // whatever either set.
    Run(vnx_Script_scrPlayerInit, self, other);
    event_inherited_native(self, other);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    // The depth meter sits at x -100 at the player's starting y; Step_0 measures falldepth from
    // its y.
    Create(self, -100, B(self, builtin::y), object::objDepthMeter);
    Run(vnx_Script_scrSpawnCamera, self, other);
    // Only level 1 of an area resets the no-damage and no-land achievement flags; in area 1 it
    // also applies playStyle.
    if (InLevelRoom(self) && Same(GV(var::level), 1)) {
        if (Same(GV(var::area), 1)) Run(vnx_Script_styleUpdate, self, other, {*G(var::playStyle)});
        GSet(var::achAreaNoDamage, 1);
        GSet(var::achAreaNoLand, 1);
    }
    if (InLevelRoom(self)) Create(self, 0, 0, object::objEnterDither);
}

void vnx_Object_objPlayer_n_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_Step_1");
    // Walls and boxes are laid deactivated; one more 16-px row wakes per step.
    const double viewBottom = ViewGet(self, 1) + ViewGet(self, 3);
    // instance_activate_region with inside set to 1 activates everything from the room top down to
    // activatey. Example: with activatey 400, once the sum passes 288, activatey becomes 416.
    if (viewBottom > V(self, var::activatey) - 112) {
        Set(self, var::activatey, V(self, var::activatey) + 16);
        Call(self, other, func::instance_activate_region, {R(0), R(0), BuiltinGet(self, builtin::room_width), *I(self, var::activatey), R(1)});
    }
    trace.Line(2);
    // These four scripts run in this fixed order, with wall collision after movement. The napping
    // override comes after all of them, so its zero speeds win.
    Run(vnx_Script_scrGravity_n, self, other);
    Run(vnx_Script_scrCheckInWater, self, other);
    Run(vnx_Script_scrPlMovement, self, other);
    Run(vnx_Script_scrWallCol, self, other);
    if (T(self, var::napping)) {
        Set(self, var::xsp, 0);
        Set(self, var::ysp, 0);
        Set(self, var::jumpShootLock, 1);
    }

    trace.Line(7);
    SValue* loop = I(self, var::jetpacksnd);
    // jetpacksnd holds the loop's sound id while jetpacking. It is stopped and reset to -1 when
    // jetpacking ends, so the next start begins a fresh loop.
    if (T(self, var::jetpacking)) {
        if (!Truth(*loop)) *loop = PlaySound(self, sound::sfxUpgradeJetpack_Fire_Loop, 80, 1, 1);
    } else {
        if (IsPlaying(self, *loop)) Call(self, other, func::audio_stop_sound, {*loop});
        loop->SetReal(-1);
    }

    trace.Line(8);
    // goalStop freezes both the run timer and movement; x and y are still rounded from xx and yy
    // below.
    if (!T(self, var::goalStop)) {
        // gameTime counts steps only when not dead, bossDead is not 2, the room is rmMain and the
        // player is outside the goal time field, so the clock stops at the exit.
        if (!GT(var::death) && !Same(GV(var::bossDead), 2) && InLevelRoom(self) &&
            !Meets(self, B(self, builtin::x), B(self, builtin::y), object::goalTimeField))
            GSet(var::gameTime, GV(var::gameTime) + 1);
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
    }
    BSet(self, builtin::x, Round(V(self, var::xx)));
    BSet(self, builtin::y, Round(V(self, var::yy)));

    trace.Line(10);
    const double xx = V(self, var::xx), yy = V(self, var::yy);
    const SValue locker = Call(self, other, func::instance_place, {R(xx), R(yy), R(object::camLocker)});
    // The camera focus is the camLocker under the player, or -1 when there is none.
    if (Same(Real(locker), kNoone)) GSet(var::pCamFocus, -1);
    else *G(var::pCamFocus) = locker;

    trace.Line(11);
    const SValue thing = Call(self, other, func::instance_place, {R(xx), R(yy), R(object::parentInteractable)});
    // Interaction is offered only while the player stands still on the ground over an interactable
    // whose interactOk holds. The global is written only when it would change.
    if (!Same(Real(thing), kNoone) && V(self, var::xsp) == 0 && T(self, var::grounded)) {
        const bool ok = Truth(GetOn(Real(thing), var::interactOk));
        if (ok && !GT(var::interactable)) GSet(var::interactable, 1);
        else if (!ok && GT(var::interactable)) GSet(var::interactable, 0);
    } else if (GT(var::interactable)) {
        GSet(var::interactable, 0);
    }

    trace.Line(12);
    // TimeFields must run before TimeStopSwitch, which acts on the checkStop it sets in this same
    // step. While time is stopped, oxygen is held at 10 or more.
    TimeFields(self, other);
    TimeStopSwitch(self, other);
    if (GT(var::pTimeStop) && GV(var::oxygen) < 10) GSet(var::oxygen, 10);

    trace.Line(15);
    // HP at or below 0 marks death and clamps HP to 0. deathani is armed only while prvdeath is
    // not set.
    if (GV(var::playerHp) <= 0) {
        GSet(var::death, 1);
        GSet(var::playerHp, 0);
        if (!T(self, var::prvdeath)) Set(self, var::deathani, 1);
    }
    if (!T(self, var::alive)) GSet(var::death, 1);
    const double xscale = B(self, builtin::image_xscale);
    // A zero xscale leaves plxDir as it was, so this line only ever writes -1 or 1.
    if (xscale != 0) GSet(var::plxDir, Sign(xscale));
}

void vnx_Object_objPlayer_n_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_Step_0");
    // pFired goes 1 → 2 → 0. Checking 2 before 1 makes a shot set to 1 last one more Step at 2
    // before it clears; in the reverse order it would clear in the same step.
    if (Same(GV(var::pFired), 2)) GSet(var::pFired, 0);
    if (Same(GV(var::pFired), 1)) GSet(var::pFired, 2);
    Run(vnx_Script_scrAimControl, self, other);
    const int32_t published[3][2] = {{builtin::sprite_index, var::playerSprite},
                                      {builtin::image_speed, var::playerImageSpeed},
                                      {builtin::image_index, var::playerImageIndex}};
    // Copies the sprite, animation speed and frame into their globals, writing only when a value
    // differs.
    for (const auto& p : published) {
        const SValue value = BuiltinGet(self, p[0]);
        if (!Equal(*G(p[1]), value)) *G(p[1]) = value;
    }
    // While damaged, dFlash flips sign every step; otherwise it is held at -1.
    Set(self, var::dFlash, GT(var::playerDamaged) ? -V(self, var::dFlash) : -1);
    // Example: yy 900 with the depth meter at y 100 gives a falldepth of 800.
    GSet(var::falldepth, V(self, var::yy) - Real(BuiltinOn(object::objDepthMeter, builtin::y)));
}

void vnx_Object_objPlayer_n_Step_2(CInstance*, CInstance*) {
    Trace trace("vnx_Object_objPlayer_n_Step_2");
    // pHit counts across End Steps: 1 becomes 2, and 2 (greater than 1) becomes 0.
    if (GT(var::pHit)) GSet(var::pHit, GV(var::pHit) > 1 ? 0 : GV(var::pHit) + 1);
}

void vnx_Object_objPlayer_n_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_Draw_0");
    Run(vnx_Script_playerDraw, self, other);
}

// Death sequence: the game-over screen 120 steps after the first alarm, once.
void vnx_Object_objPlayer_n_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objPlayer_n_Alarm_0");
    // deathani runs 1 → -1 → -2. The first alarm after arming sets -1, drops dust if grounded and
    // re-arms for 120 steps; the next alarm sees -1, creates DeathMenu and sets -2.
    if (Same(V(self, var::deathani), -1)) {
        Set(self, var::deathani, -2);
        Create(self, 0, 0, object::DeathMenu);
    } else if (T(self, var::deathani)) {
        Set(self, var::deathani, -1);
        // The dust keeps emitTo 0 from its Create, so both copies are drawn.
        if (T(self, var::grounded)) Create(self, B(self, builtin::x), B(self, builtin::y), object::objJumpSmallerFx);
        SetAlarm(self, 0, 120);
    }
}

void vnx_Object_objPlayer_n_Alarm_1(CInstance*, CInstance*) {
    Trace trace("vnx_Object_objPlayer_n_Alarm_1");
    // Ends the invulnerability that Alarm 9 starts with hitInvi steps.
    GSet(var::playerDamaged, 0);
}

void vnx_Object_objPlayer_n_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objPlayer_n_Alarm_2");
    Set(self, var::shotDelay, 0);
}

void vnx_Object_objPlayer_n_Alarm_3(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_Alarm_3");
    Run(vnx_Script_scrBurstFire, self, other);
}

void vnx_Object_objPlayer_n_Alarm_4(CInstance*, CInstance*) { Trace trace("vnx_Object_objPlayer_n_Alarm_4"); }

void vnx_Object_objPlayer_n_Alarm_5(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objPlayer_n_Alarm_5");
    Set(self, var::jumpShootLock, 0);
}

void vnx_Object_objPlayer_n_Alarm_6(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objPlayer_n_Alarm_6");
    Set(self, var::hardLandJump, 0);
}

// Afterimage sample: the trail shifts one row and the current pose goes first.
void vnx_Object_objPlayer_n_Alarm_7(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objPlayer_n_Alarm_7");
    if (!T(self, var::afterImageOn)) return;
    SValue* trail = I(self, var::afterImage);
    // Rows shift from afterImageNumber down to 1, so each row is copied before it is overwritten.
    // Row r uses cells r*32000 to r*32000 + 4. Example: with 3, row 2 goes to 3, then 1 to 2, then
    // 0 to 1.
    for (int32_t row = int32_t(V(self, var::afterImageNumber)); row >= 1; --row) {
        Set(self, var::i, row);
        for (int32_t column = 0; column < 5; ++column) SetAt(trail, row * 32000 + column, At(trail, (row - 1) * 32000 + column));
    }
    const int32_t pose[5] = {builtin::sprite_index, builtin::image_index, builtin::image_xscale, builtin::x, builtin::y};
    // Row 0 receives the current sprite, frame, xscale, x and y, in that column order.
    for (int32_t column = 0; column < 5; ++column) SetAt(trail, column, BuiltinGet(self, pose[column]));
    // The alarm re-arms only here, so once afterImageOn is cleared the early return leaves it
    // unarmed and sampling stops.
    SetAlarm(self, 7, V(self, var::afterImageInterval));
}

// Breath bubbles: four bubbles 5 steps apart, then the breathing sound, the
// sooner and higher the less oxygen is left.
void vnx_Object_objPlayer_n_Alarm_8(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_Alarm_8");
    // Out of water, dead or at the goal, no bubble is made, but the alarm keeps polling every
    // breathTimer steps.
    if (!GT(var::gInWater) || GT(var::death) || T(self, var::goalStop)) {
        SetAlarm(self, 8, V(self, var::breathTimer));
        return;
    }
    Create(self, B(self, builtin::x), B(self, builtin::y), object::airBubbleMicro);
    // breath counts 0 to 3: a bubble on each of four alarms 5 steps apart, then reset and the
    // breath sound.
    if (V(self, var::breath) < 3) {
        Set(self, var::breath, V(self, var::breath) + 1);
        SetAlarm(self, 8, 5);
        return;
    }
    Set(self, var::breath, 0);
    const double oxygen = GV(var::oxygen), timer = V(self, var::breathTimer);
    // Example: with breathTimer 120, the next breath comes after 120 steps above 40 oxygen (random
    // pitch 0.7 to 1.0), after 60 above 20, and after 40 at 20 or less (pitch 1.2).
    if (oxygen > 40) {
        *I(self, var::sndsnd) = PlaySoundOL(self, R(sound::sfxAquiferBreathing), 80, 0, 1, "waterThings");
        Call(self, other, func::audio_sound_pitch, {*I(self, var::sndsnd), Call(self, other, func::random_range, {R(0.7), R(1.0)})});
        SetAlarm(self, 8, timer);
    } else if (oxygen > 20) {
        *I(self, var::sndsnd) = PlaySoundOL(self, R(sound::sfxAquiferBreathingLowOxygen), 80, 0, 1, "waterThings");
        SetAlarm(self, 8, timer / 2);
    } else {
        *I(self, var::sndsnd) = PlaySoundOL(self, R(sound::sfxAquiferBreathingLowOxygen), 80, 0, 1, "waterThings");
        Call(self, other, func::audio_sound_pitch, {*I(self, var::sndsnd), R(1.2)});
        SetAlarm(self, 8, timer / 3);
    }
}

// Oxygen tick: full out of water; in water one point per tick, and at none a
// drowning hit with 240 steps of invulnerability.
void vnx_Object_objPlayer_n_Alarm_9(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_Alarm_9");
    // Out of water, oxygen refills to 100 at once. In water it falls only while time runs and the
    // player is not already damaged.
    if (!GT(var::gInWater)) {
        GSet(var::oxygen, 100);
    } else if (!GT(var::pTimeStop) && !GT(var::playerDamaged)) {
        if (GV(var::oxygen) > 0) GSet(var::oxygen, GV(var::oxygen) - 1);
        // At 0 every tick would hit, but the hit sets playerDamaged, which blocks further ticks
        // until Alarm 1 clears it hitInvi (240) steps later.
        if (GV(var::oxygen) <= 0) {
            Set(self, var::hitInvi, 240);
            if (!GT(var::death)) {
                trace.Line(3);
                GSet(var::playerHp, GV(var::playerHp) - 1);
                // The hit direction points from the player's x, y toward plx, ply.
                const SValue direction = Call(self, other, func::point_direction,
                                              {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), *G(var::plx), *G(var::ply)});
                Run(vnx_Script_scrDmgCalcFxPlayer, self, other, {R(1), direction});
                PlaySound(self, sound::sndPlayerHurt, 90, 0, 0);
                Run(vnx_Script_bgmDuck, self, other, {R(500), R(0.7)});
                GSet(var::pHit, 1);
                // Every objControlerN gets room speed 40, slown 23, and alarm 0 due after the new
                // room speed, 40 steps.
                With(self, other, object::objControlerN, [](CInstance* c) {
                    BSet(c, builtin::room_speed, 40);
                    Set(c, var::slown, 23);
                    SetAlarm(c, 0, B(c, builtin::room_speed));
                });
                GSet(var::playerDamaged, 1);
                SetAlarm(self, 1, V(self, var::hitInvi));
                Run(vnx_Script_scrFjump, self, other, {R(0), R(0.5)});
                // The damage spark appears only when the hit leaves HP above 0.
                if (GV(var::playerHp) > 0)
                    Run(vnx_Script_scrEffectSpawn, self, other,
                        {*G(var::plx), *G(var::ply), R(sprite::spPlayerDamageSpark), R(0.4), R(0), R(-100000)});
            }
        }
    }
    const double rate = GV(var::oxygenDepRate);
    // Oxygen above 100, as after the debug top-up, ticks at half the interval, draining the
    // surplus twice as fast.
    SetAlarm(self, 9, GV(var::oxygen) <= 100 ? rate : rate / 2);
}

void vnx_Object_objPlayer_n_Alarm_10(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objPlayer_n_Alarm_10");
    Set(self, var::tinyJumpThreshold, 0);
}

// ---- debug keys --------------------------------------------------------------------------

namespace {

// Keys 1 to 5 call scrNextLevel with areas 1 to 5, and only in debug mode.
void NextLevel(CInstance* self, CInstance* other, double area) {
    if (GT(var::debugMode)) Run(vnx_Script_scrNextLevel, self, other, {R(area)});
}

}  // namespace

void vnx_Object_objPlayer_n_KeyPress_48(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_KeyPress_48");
    // Key 0 deals 100 damage through scrTypicalDamage in debug mode.
    if (GT(var::debugMode)) Run(vnx_Script_scrTypicalDamage, self, other, {R(100), R(0), R(0)});
}
void vnx_Object_objPlayer_n_KeyPress_49(CInstance* self, CInstance* other) { NextLevel(self, other, 1); }
void vnx_Object_objPlayer_n_KeyPress_50(CInstance* self, CInstance* other) { NextLevel(self, other, 2); }
void vnx_Object_objPlayer_n_KeyPress_51(CInstance* self, CInstance* other) { NextLevel(self, other, 3); }
void vnx_Object_objPlayer_n_KeyPress_52(CInstance* self, CInstance* other) { NextLevel(self, other, 4); }
void vnx_Object_objPlayer_n_KeyPress_53(CInstance* self, CInstance* other) { NextLevel(self, other, 5); }

void vnx_Object_objPlayer_n_KeyPress_55(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_KeyPress_55");
    // Key 7 jumps to rmEndOfDemo in debug mode.
    if (GT(var::debugMode)) Call(self, other, func::room_goto, {R(room::rmEndOfDemo)});
}

void vnx_Object_objPlayer_n_KeyPress_67(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objPlayer_n_KeyPress_67");
    // Key C spawns boxFlash in debug mode.
    if (GT(var::debugMode)) Create(self, 0, 0, object::boxFlash);
}

void vnx_Object_objPlayer_n_KeyPress_77(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_KeyPress_77");
    if (!GT(var::debugMode)) return;
    // Key M forces English, then restarts through scrNextLevel with 0.
    G(var::globalLanguage)->SetString("english");
    Run(vnx_Script_scrNextLevel, self, other, {R(0)});
}

void vnx_Object_objPlayer_n_KeyPress_84(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objPlayer_n_KeyPress_84");
    // Key T drops a GunModule 16 px above the player.
    if (GT(var::debugMode)) Create(self, B(self, builtin::x), B(self, builtin::y) - 16, object::GunModule);
}

void vnx_Object_objPlayer_n_KeyPress_85(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_KeyPress_85");
    if (!GT(var::debugMode)) return;
    // Key U tops up oxygen, ammo, gems and HP. stammo is set to the new ammo, and the gem streak
    // timer restarts from its start value.
    GSet(var::oxygen, GV(var::oxygen) + 100);
    GSet(var::ammo, GV(var::ammo) + 2);
    GSet(var::stammo, GV(var::ammo));
    Set(self, var::getAmount, 10000);
    for (int32_t slot : {var::currency, var::gameGem, var::gemStreak}) GSet(slot, GV(slot) + 10000);
    GSet(var::gemStreakTimer, GV(var::gemStreakTimerStart));
    With(self, other, object::objControlerN, [](CInstance* c) { Set(c, var::gemStreakAscend, 0); });
    PlaySound(self, sound::sfxGemGet, 10, 0, 1);
    Run(vnx_Script_gainHp, self, other, {R(2)});
    Run(vnx_Script_scrFxNol, self, other, {R(sprite::sprFxGemGetS), R(0.8)});
}

void vnx_Object_objPlayer_n_KeyPress_89(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPlayer_n_KeyPress_89");
    // Key Y jumps to the results screen, except in area 5.
    if (GT(var::debugMode) && !Same(GV(var::area), 5)) Call(self, other, func::room_goto, {R(room::rmResult)});
}
