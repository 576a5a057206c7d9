// The floating cloud: hangs where it is made and never hurts; a player
// coming down onto it while falling stomps it, and shots only flash it until
// its hit points are gone.
#include "../enemies/GasVertical.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrEnemyStomped);

namespace {
VerticalKind Kind() {
    VerticalKind k;
    k.heading = 270;
    k.holdHeading = false;
    k.cruiseFromOrig = false;
    k.wallTest = true;
    k.stompKills = true;
    k.puffs = PuffRebirth{1, 0.5, 0.6, false, 0.2, 0.3};
    k.death.sound = sound::sfxSnakeDeath;
    return k;
}
const VerticalKind kKind = Kind();
}  // namespace

void vnx_Object_neonFloat_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonFloat_Create_0");
    event_inherited_native(self, other);
    Set(self, var::stompa, 1);
    Set(self, var::ehp, 10);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 0);
    Set(self, var::maxsp, 0);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.25);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    SetDirection(self, 270);
    Set(self, var::playerDir, Direction(self));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.3);
    BSet(self, builtin::image_speed, 0.3);
    PuffsCreate(self, 6, 6);
}

void vnx_Object_neonFloat_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_neonFloat_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_neonFloat_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonFloat_Step_0");
    VerticalStep(self, other, kKind);
}

void vnx_Object_neonFloat_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonFloat_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with objPlayer_n: only a falling, airborne player above it stomps it.
void vnx_Object_neonFloat_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!Greater(V(self, var::yy), GV(var::ply))) return;
    if (!Greater(InstanceCount(self, object::objPlayer_n), 0)) return;
    if (!Same(Real(GetOn(object::objPlayer_n, var::grounded)), 0)) return;
    if (!Greater(Real(GetOn(object::objPlayer_n, var::ysp)), 0)) return;
    Run(vnx_Script_scrEnemyStomped, self, other);
}

// White rims, the sprite between the passes, black cores; red and white while stunned.
void vnx_Object_neonFloat_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonFloat_Draw_0");
    GasColours(self, 0, 16777215, 16777215, 255);
    GasLook look;
    look.spriteBetween = true;
    GasDraw(self, other, look);
}
