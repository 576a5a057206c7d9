// A new player's starting state for every level and surface visit: its
// movement, jump, water, gun and drawing variables, the per-level resets of a
// few run globals, the oxygen timers, the afterimage trail, the companions of
// some upgrades and the play style's sprites.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrPlayerInit) {
    Trace trace("vnx_Script_scrPlayerInit");
    (void)argc, (void)argv;
    result.SetReal(0);
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    const bool inMain = Equal(BuiltinGet(self, builtin::room), R(room::rmMain));
    // emptyText, localized below, is what scrPlayerShootN shows when a shot empties the gun.
    Set(self, var::activatey, 0);
    *I(self, var::emptyText) = Run(vnx_Script_langString, self, other, {SValue::String("gunEmpty")});
    GSet(var::firstLand, 0);

    trace.Line(2);
    Set(self, var::napping, 0);
    // In a ground room the player starts napping, which blocks steering and the up button in
    // scrPlMovement.
    if (Truth(Run(vnx_Script_groundRoom, self, other))) {
        Set(self, var::napping, 1);
        Run(vnx_Script_groundPlayerSet, self, other);
        Run(vnx_Script_styleUpdate, self, other, {*G(var::playStyle)});
    }
    if (!Same(GV(var::area), 0)) Run(vnx_Script_loadCheck, self, other);

    trace.Line(4);
    struct Start {
        int32_t slot;
        double value;
    };
    static const Start kJet[] = {{var::jetpacksnd, -1}, {var::oxyGetStun, 0}, {var::noDraw, 0}, {var::flickerTime, 0},
                                 {var::flickerAt, 45},  {var::flickerDur, 6}, {var::atPit, 0},  {var::jetpacking, 0},
                                 {var::jetFrame, 0},    {var::jetMax, 90},    {var::onEdge, 0}};
    for (const Start& s : kJet) Set(self, s.slot, s.value);
    // Every no-damage, no-land, no-kill style flag starts true on each visit. Other scripts clear
    // them: landing clears achNoLand and achAreaNoLand, and firing clears achNoShot.
    for (int32_t slot : {var::achNoDamage, var::achNoLand, var::achNoSideroom, var::achNoKill, var::achNoShot, var::achAreaNoDamage,
                         var::achAreaNoLand})
        GSet(slot, 1);
    Set(self, var::forceSkip, 0);
    Set(self, var::wallKickLength, 3);
    // With the laser sight, shootLeg 0 keeps every bullet on the muzzle x; -1 makes
    // scrPlayerEmitBullet alternate between x-1 and x+1.
    Set(self, var::shootLeg, GT(var::pugLasersight) ? 0 : -1);
    if (GT(var::pugDecoy)) Create(self, x, y, object::decoyBalloon);

    trace.Line(8);
    // This only applies in the level room. On level 1 any track other than the overworld music is
    // stopped; on later levels the controller's alarm 2 is set for 60 steps.
    if (inMain) {
        if (Same(GV(var::level), 1)) {
            const SValue bgm = *G(var::bgm);
            if (!Equal(bgm, R(sound::bgmOverworld))) Call(self, other, func::audio_stop_sound, {bgm});
        } else {
            With(self, other, object::objControlerN, [](CInstance* c) { SetAlarm(c, 2, 60); });
        }
    }

    trace.Line(9);
    // The oxygen drain interval is 7 steps in hard mode and 13 otherwise, and alarm 9 starts from
    // it.
    GSet(var::oxygenDepRate, GT(var::hardMode) ? 7 : 13);
    SetAlarm(self, 9, GV(var::oxygenDepRate));
    SetAlarm(self, 8, 60);
    Set(self, var::breath, 0);
    Set(self, var::breathTimer, 120);
    Set(self, var::tinyJumpThreshold, 0);
    Set(self, var::goalStop, 0);
    // The gem streak gets 120 extra steps at level start.
    GSet(var::gemStreakTimer, GV(var::gemStreakTimerStart) + 120);
    GSet(var::puDepletionRate, 0);
    Set(self, var::xx, x);
    Set(self, var::yy, y);
    GSet(var::gemGet, 0);
    // Oxygen starts full, and the controller's powerUpMem is seeded with that same value.
    GSet(var::oxygen, GV(var::oxygenMax));
    const double oxygen = GV(var::oxygen);
    With(self, other, object::objControlerN, [oxygen](CInstance* c) {
        Set(c, var::powerUpMem, oxygen);
        Set(c, var::meterGained, 0);
    });

    trace.Line(14);
    Set(self, var::afterImageOn, 1);
    // Always true, since afterImageOn is set just above.
    if (T(self, var::afterImageOn)) {
        Set(self, var::afterImageNumber, 8);
        SValue* trail = I(self, var::afterImage);
        trail->SetUndefined();
        // SetUndefined drops any old trail. Rows 0 to 8 (nine rows, while afterImageNumber is 8)
        // are laid out at a stride of 32000, each seeded with the idle sprite at the spawn point.
        const double pose[5] = {double(sprite::sprPlayerIdle), 0, 1, x, y};
        for (int32_t row = 0; row <= 8; ++row)
            for (int32_t column = 0; column < 5; ++column) SetAt(trail, row * 32000 + column, R(pose[column]));
        Set(self, var::afterImageInterval, 1);
        SetAlarm(self, 7, 1);
    }
    GSet(var::heartGoal, 0);
    Set(self, var::checkStop, 0);
    Set(self, var::xx, Round(x));
    Set(self, var::yy, Round(y));

    trace.Line(16);
    // Jump strength is 5 with the rocket upgrade and 4.4 otherwise, times 0.85 in play style 3, so
    // 4.4 becomes 3.74. The loop below puts it in jumpsp in place of the table's -1.
    double jump = GT(var::pugRocket) ? 5 : 4.4;
    if (Same(GV(var::playStyle), 3)) jump *= 0.85;
    static const Start kMove[] = {{var::xsp, 0},        {var::ysp, 0},      {var::moveaccl, 0.2},     {var::maxsp, 2},
                                  {var::airMaxsp, 2.5}, {var::waterMaxsp, 2}, {var::waterAirMaxsp, 2.3}, {var::decclsp, 0.4},
                                  {var::jumpsp, -1},    {var::wallkicksp, 4}, {var::jumpspWater, 3.8}, {var::airdeccl, 0.1}};
    for (const Start& s : kMove) Set(self, s.slot, s.slot == var::jumpsp ? jump : s.value);
    Set(self, var::aimAngle, 0);
    GSet(var::droneNum, 0);
    GSet(var::ballooning, 0);
    GSet(var::playerDamaged, 0);
    GSet(var::stammo, GV(var::ammo));

    trace.Line(18);
    static const Start kState[] = {{var::burstCount, 0}, {var::grounded, 0}, {var::hardLandSp, 1.2}, {var::hardLand, 0},
                                   {var::hardLandJump, 0}, {var::airstatus, 1}, {var::jumpShootLock, 1}, {var::noChargeMsg, 0},
                                   {var::airborneShot, 0}};
    // jumpShootLock starts at 1, and alarm 5 is started 30 steps out alongside it.
    for (const Start& s : kState) {
        Set(self, s.slot, s.value);
        if (s.slot == var::jumpShootLock) SetAlarm(self, 5, 30);
    }
    // Facing comes from the run global plxDir.
    BuiltinSet(self, builtin::image_xscale, ARRAY_INDEX_NONE, *G(var::plxDir));
    Set(self, var::shotDelay, 1);
    SetAlarm(self, 2, 30);
    for (int32_t slot : {var::nonAuto, var::wallColliding, var::inWater, var::deathani, var::prvdeath}) Set(self, slot, 0);
    BSet(self, builtin::image_speed, 0.3);
    Set(self, var::dFlash, -1);

    trace.Line(19);
    // droneNum is set to 1 for either drone upgrade level; level 2 adds a second drone with xdir
    // and ydir 180.
    if (GT(var::pugDrone)) {
        Create(self, x, y, object::objDrone);
        GSet(var::droneNum, 1);
        if (Same(GV(var::pugDrone), 2)) {
            const SValue second = Create(self, x, y, object::objDrone);
            SetOn(second, var::xdir, R(180));
            SetOn(second, var::ydir, R(180));
        }
    }

    trace.Line(20);
    static const Start kSprites[] = {{var::spriteIdle, sprite::sprPlayerIdle}, {var::spriteRun, sprite::sprPlayerRunExg},
                                     {var::spriteAir, sprite::sprPlayerAir},   {var::spriteSpin, sprite::sprPlayerSpin},
                                     {var::spriteShoot, sprite::sprPlayerShoot}, {var::spriteYay, sprite::sprPlayerYay}};
    for (const Start& s : kSprites) Set(self, s.slot, s.value);
    // The collision mask stays the idle sprite whatever sprite is drawn. The sprite globals below
    // snapshot the builtins before styleSet runs last.
    BSet(self, builtin::mask_index, sprite::sprPlayerIdle);
    *G(var::playerSprite) = BuiltinGet(self, builtin::sprite_index);
    *G(var::playerImageSpeed) = BuiltinGet(self, builtin::image_speed);
    *G(var::playerImageIndex) = BuiltinGet(self, builtin::image_index);
    static const Start kSpeeds[] = {{var::imgsprun, 0.3}, {var::imgspstand, 0.1}, {var::imgspspin, 0.3}, {var::imgspshoot, 0.25}};
    for (const Start& s : kSpeeds) Set(self, s.slot, s.value);
    Run(vnx_Script_styleSet, self, other);
    return result;
}
