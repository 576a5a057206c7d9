// The samball: rolls along the floor, turns back at walls and drops a bomb
// every second; a falling player above it stomps it.
#include "Ball.h"

using namespace gc;
using namespace game;

namespace {
// objPlayer_n.slot of the first player, or nothing when there is none.
bool PlayerValue(CInstance* self, int32_t slot, double& value) {
    if (!Truth(Call(self, self, func::instance_exists, {R(object::objPlayer_n)}))) return false;
    value = Real(GetOn(object::objPlayer_n, slot));
    return true;
}
}  // namespace

void vnx_Object_enmSamball_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSamball_Create_0");
    event_inherited_native(self, other);
    BallCreate(self, 60);
}

void vnx_Object_enmSamball_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSamball_Alarm_1");
    Set(self, var::hitStun, 0);
}

// The bombs keep coming through a time stop.
void vnx_Object_enmSamball_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSamball_Alarm_2");
    BallDropBomb(self, other);
}

void vnx_Object_enmSamball_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSamball_Step_0");
    BallStep(self, other, false);
}

void vnx_Object_enmSamball_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSamball_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// A falling player above stomps it; a standing player, or one below, is hurt.
void vnx_Object_enmSamball_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    double grounded = 0, playerYsp = 0;
    if (!PlayerValue(self, var::grounded, grounded) || !PlayerValue(self, var::ysp, playerYsp)) return;
    const double y = Y(self), ply = GV(var::ply);
    if (Greater(y, ply) && !Truth(R(grounded)) && Greater(playerYsp, 0)) Run(vnx_Script_scrEnemyStomped, self, other);
    if (Truth(R(grounded)) || Greater(ply, y)) Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}
