// The breakable box: a wall cell that breaks at its first hit with dust,
// debris and the sound of the area's material, now and then spilling gems;
// under the chain-reaction upgrade it fires a drone bullet upward and sets off
// its neighbouring boxes five steps later.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

void vnx_Object_objBox_n_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objBox_n_Create_0");
    *I(self, var::material) = SValue::String("breakable");
    BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE, *G(var::wallTile));
    SValue* breakSound = I(self, var::breakSound);
    // Rock 1 is the default sound, kept in areas other than 1 to 4.
    breakSound->SetReal(sound::sfxBreakRock1);
    const double area = GV(var::area);
    if (Same(area, 1) || Same(area, 3))
        *breakSound = Pick(self, {R(sound::sfxBreakRock1), R(sound::sfxBreakRock2), R(sound::sfxBreakRock3), R(sound::sfxBreakRock4)});
    else if (Same(area, 2))
        *breakSound = Pick(self, {R(sound::sfxBreakWood1), R(sound::sfxBreakWood2), R(sound::sfxBreakWood3), R(sound::sfxBreakWood4)});
    else if (Same(area, 4))
        *breakSound =
            Pick(self, {R(sound::sfxBreakMetal1), R(sound::sfxBreakMetal2), R(sound::sfxBreakMetal3), R(sound::sfxBreakMetal4)});
    // Glitch mode swaps the area tile for a random one among the four tiles and growth.
    if (GT(var::glitchMode))
        BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE,
                   Pick(self, {R(sprite::sprTile1), R(sprite::sprTile2), R(sprite::sprTile3), R(sprite::sprTile4),
                                 R(sprite::sprTileGrowth)}));
    BSet(self, builtin::image_speed, 0);
    BuiltinSet(self, builtin::image_index, ARRAY_INDEX_NONE, Pick(self, {R(16), R(17)}));
    Set(self, var::wallHp, 1);
    // A gem box only when RandomInt(50) yields 0; area 3 and ground rooms clear it below, and
    // frame 22 marks one.
    Set(self, var::haveGem, Same(RandomInt(self, 50), 0) ? 2 : 0);
    if (Same(area, 3) || Truth(Run(vnx_Script_groundRoom, self, self))) Set(self, var::haveGem, 0);
    if (Same(V(self, var::haveGem), 2)) BSet(self, builtin::image_index, 22);
}

void vnx_Object_objBox_n_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objBox_n_Alarm_0");
    // The chain reaction arms this alarm on neighbours; zeroing wallHp makes the next step break
    // the box.
    Set(self, var::wallHp, 0);
}

void vnx_Object_objBox_n_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objBox_n_Step_0");
    // A box breaks on the step its wall hp is 0 or below.
    if (!Greater(V(self, var::wallHp), 0)) {
        // The position is saved before DestroySelf so the debris and gems below still have a
        // place.
        const double x = XOf(self), y = YOf(self);
        PlaySoundOL(self, *I(self, var::breakSound), 50, 0, 1, "waterThings");
        Run(vnx_Script_scrSmokefx, self, other, {R(x), R(y + 4), R(1), R(0)});
        Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(2)});
        SpawnEffect(self, x, y + 12, R(sprite::sprFxBoingball), 0.5, 270, -60000);
        if (GT(var::pugChainReaction)) {
            SValue* bullet = I(self, var::myBullet);
            *bullet = Create(self, x, y, object::bulletDrone);
            // The drone bullet flies at 90 degrees (upward) with 20 damage.
            SetOn(*bullet, var::bDir, R(90));
            SetOn(*bullet, var::bdmg, R(20));
            PlaySound(self, sound::sfxUpgradeGunpowder_Bullet, 50, 0, 1);
            // The four orthogonal neighbours one 16-pixel cell away: a box at (32,48) checks
            // (32,32), (48,48), (32,64) and (16,48).
            const double cells[4][2] = {{x, y - 16}, {x + 16, y}, {x, y + 16}, {x - 16, y}};
            for (const auto& c : cells) {
                Set(self, var::target, PlaceHit(self, c[0], c[1], object::objBox_n));
                // Each neighbouring box found breaks 5 steps later, and in turn checks its own
                // neighbours.
                if (CInstance* box = Inst(*I(self, var::target))) SetAlarm(box, 0, 5);
            }
        }
        DestroySelf(self, other);
        Create(self, x, y, object::breakablesDebris);
        // A second debris piece appears unless low-spec mode is on.
        if (!GT(var::lowSpec)) Create(self, x, y, object::breakablesDebris);
        // Gem boxes spill 10 gems' worth, except in area 4.
        if (!Same(GV(var::area), 4) && Same(V(self, var::haveGem), 2)) Run(vnx_Script_scrCurrencySpawn, self, other, {R(10)});
    }
    // alarmStop is run on alarm 0 every step, whether the box broke or not.
    Run(vnx_Script_alarmStop, self, other, {R(0)});
}

void vnx_Object_objBox_n_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objBox_n_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}
