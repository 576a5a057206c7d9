// A gun module: a battery module (two more charge, refilled) or a heart
// module (one more hit point) that carries another gun than the player's.
// It falls, glints, can be taken after a moment and never times out; with
// REVERSE ENGINEERING the first shot that empties it re-rolls it once.
#include <algorithm>

#include "../scripts/ViewRect.h"
#include "Code/Code_Convert.h"
#include "PickupCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrOutofview);
GAME_SCRIPT(bStatUpdate);
GAME_SCRIPT(scrSmokefx);
GAME_SCRIPT(scrFlashballfx);

namespace {

// moduleType 1 shows the heart sprite; any other value, including an unset 0, shows the battery
// sprite.
void ShowKind(CInstance* self) {
    BSet(self, builtin::sprite_index, Same(V(self, var::moduleType), 1) ? sprite::sprModHeart : sprite::sprModBtry);
}

// A whole gun type from 0 to the highest, other than the one given (the highest
// counts as 0 before the weapons have set it).
SValue OtherGun(CInstance* self, int32_t slot, const SValue& avoid) {
    // Each draw is written straight into the given slot, so the slot and the result both hold the
    // last draw; if all 10000 draws equal the avoided type, that type is what comes back.
    SValue* pick = I(self, slot);
    // The draw repeats while it equals the avoided type; with a single type there is nothing else to draw.
    for (int tries = 0; tries < 10000; ++tries) {
        *pick = Call(self, self, func::irandom, {R(Real(*G(var::bulletMaxNum)))});
        if (!Equal(*pick, avoid)) break;
    }
    return *pick;
}

// The gun's letter; before the weapons have loaded their tables, the first frame.
void ShowGun(CInstance* self) {
    // The gun number is truncated and clamped to 0..31999 before indexing: moduleNum 2.7 reads
    // element 2 and a negative number reads element 0; a missing element also falls back to frame
    // 0.
    const double gun = V(self, var::moduleNum);
    const SValue* letters = G(var::bStatGunSprite);
    const SValue* letter =
        letters->Kind() == VALUE_ARRAY ? Code_ElementForRead(letters, std::clamp(Real_TruncToInt32(gun), 0, 31999)) : nullptr;
    *I(self, var::moduleImage) = letter ? *letter : R(0);
}

}  // namespace

void vnx_Object_GunModule_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_GunModule_Create_0");
    event_inherited_native(self, other);
    Set(self, var::objHp, 1);
    BSet(self, builtin::image_speed, 0);
    BSet(self, builtin::image_index, 0);
    Set(self, var::collisionOn, 1);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, B(self, builtin::x));
    Set(self, var::yy, B(self, builtin::y));
    Set(self, var::obtainable, 0);
    Set(self, var::unobtime, 10);
    Set(self, var::obtime, 0);
    Set(self, var::dflash, -1);
    // Alarm 0 fires after unobtime, 10 steps, and only then can the module be taken.
    SetAlarm(self, 0, V(self, var::unobtime));
    *I(self, var::moduleType) = Call(self, other, func::choose, {R(0), R(1)});
    // At 2 hit points or fewer the heart comes 6 times in 7, and in area 5 it is always a heart,
    // whatever was drawn.
    if (AtLeast(2, GV(var::playerHp)))
        *I(self, var::moduleType) = Call(self, other, func::choose, {R(0), R(1), R(1), R(1), R(1), R(1), R(1)});
    if (Same(GV(var::area), 5)) Set(self, var::moduleType, 1);
    ShowKind(self);
    // Avoiding pGunType ensures the module never offers the gun the player already has, unless
    // only one type can be drawn.
    OtherGun(self, var::moduleNum, *G(var::pGunType));
    ShowGun(self);
    // The glint cycle starts 10 steps after creation.
    SetAlarm(self, 3, 10);
    Set(self, var::xx, B(self, builtin::x));
    Set(self, var::yy, B(self, builtin::y));
}

void vnx_Object_GunModule_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_GunModule_Alarm_0");
    Set(self, var::obtainable, 1);
    // Taking is turned on here for good; the re-roll below turns it off and sets this alarm again
    // for 30 steps.
    SetAlarm(self, 1, V(self, var::obtime));
}

// A glint: frame 1 for 5 steps in every 65.
void vnx_Object_GunModule_Alarm_3(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_GunModule_Alarm_3");
    if (Same(B(self, builtin::image_index), 1)) {
        BSet(self, builtin::image_index, 0);
        SetAlarm(self, 3, 60);
    } else {
        BSet(self, builtin::image_index, 1);
        SetAlarm(self, 3, 5);
    }
}

void vnx_Object_GunModule_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_GunModule_Step_0");
    // Gravity adds only while the module is above the view's bottom edge; below it ysp stays as it
    // was.
    if (Less(B(self, builtin::y), ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight)))
        Set(self, var::ysp, V(self, var::ysp) + GV(var::grav));
    if (T(self, var::collisionOn)) {
        Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::sParentSolid)});
        // A solid below (ycollision 1) stops the fall; sideways motion is left alone.
        if (Same(V(self, var::ycollision), 1)) Set(self, var::ysp, 0);
    }
    Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
    Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
    // x and y follow the real-valued xx, yy rounded, so sub-pixel speeds still build up.
    PlaceAtRounded(self);
    // The re-roll runs once objHp falls to 0 or below; setting objHp to 9999 at the end keeps it
    // from running again.
    if (GT(var::pugEngineer) && AtLeast(0, V(self, var::objHp))) {
        trace.Line(10);
        const SValue xx = *I(self, var::xx), yy = *I(self, var::yy);
        Run(vnx_Script_scrSmokefx, self, other, {xx, yy, R(1), R(0)});
        Run(vnx_Script_scrFlashballfx, self, other, {xx, yy, R(1), R(0), R(0)});
        Set(self, var::obtainable, 0);
        SetAlarm(self, 0, 30);
        // The module hops up at -2 and cannot be taken for 30 steps while it shows its new kind
        // and gun.
        Set(self, var::ysp, -2);
        *I(self, var::moduleType) = Call(self, other, func::choose, {R(0), R(1)});
        ShowKind(self);
        *I(self, var::moduleNum) = OtherGun(self, var::reverse, *I(self, var::moduleNum));
        ShowGun(self);
        Set(self, var::objHp, 9999);
    }
}

void vnx_Object_GunModule_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_GunModule_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_GunModule_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Before alarm 0 has fired, touching the module does nothing.
    if (!T(self, var::obtainable)) return;
    PlaySound(self, sound::sfxPickupWeapon, 50, 0, 1);
    Run(vnx_Script_scrEffectSpawn, self, other, {*G(var::plx), *G(var::ply), R(sprite::sprFxAmmoCharge), R(1), R(0), R(-50500)});
    *G(var::pGunType) = *I(self, var::moduleNum);
    const bool heart = Same(V(self, var::moduleType), 1);
    if (!heart) {
        // A battery adds 2 charge and sets stammo to the new ammo, refilling it.
        GSet(var::ammo, GV(var::ammo) + 2);
        *G(var::stammo) = *G(var::ammo);
    } else {
        trace.Line(12);
        Set(self, var::hpGain, 1);
        // A heart adds its point only if it fits under the maximum; otherwise health is filled and
        // the rest becomes heart pieces, e.g. max 4, hp 4: maxDif 0, one piece added.
        if (AtLeast(GV(var::playerHpMax), GV(var::playerHp) + V(self, var::hpGain))) {
            GSet(var::playerHp, GV(var::playerHp) + V(self, var::hpGain));
        } else {
            Set(self, var::maxDif, GV(var::playerHpMax) - GV(var::playerHp));
            *G(var::playerHp) = *G(var::playerHpMax);
            Set(self, var::hpGain, V(self, var::hpGain) - V(self, var::maxDif));
            GSet(var::heartPiece, GV(var::heartPiece) + V(self, var::hpGain));
            // With heartPieceMax 3 and 2 pieces, the third raises the maximum to 5, fills health
            // and leaves 0 pieces.
            if (AtLeast(GV(var::heartPiece), GV(var::heartPieceMax))) {
                GSet(var::playerHpMax, GV(var::playerHpMax) + 1);
                *G(var::playerHp) = *G(var::playerHpMax);
                GSet(var::heartPiece, GV(var::heartPiece) - GV(var::heartPieceMax));
            }
        }
    }
    // The text below takes pBulName as it stands after this update for the new gun.
    Run(vnx_Script_bStatUpdate, self, other, {*G(var::pGunType), *G(var::pGunLevel)});
    SValue* text = I(self, var::myModuleText);
    *text = Create(self, B(self, builtin::x), B(self, builtin::y), object::moduleText);
    SetOn(*text, var::moduleTxt, *G(var::pBulName));
    // The text's kind and amount match the gain just given: 1 point for a heart, 2 charge for a
    // battery.
    SetOn(*text, var::moduleType, R(heart ? 1 : 0));
    SetOn(*text, var::itemAmount, R(heart ? 1 : 2));
    Call(self, other, func::instance_destroy);
}

void vnx_Object_GunModule_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_GunModule_Draw_0");
    // The body is skipped while dflash reads true; the gun letter on sprModText is drawn every
    // frame.
    if (!T(self, var::dflash)) Call(self, other, func::draw_self);
    Call(self, other, func::draw_sprite,
         {R(sprite::sprModText), *I(self, var::moduleImage), BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y)});
}
