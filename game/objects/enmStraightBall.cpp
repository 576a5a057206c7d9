// The straight ball: rolls one way until the first wall, where it puffs away
// without gems; bullets pass through it and every touch hurts.
#include "Ball.h"

using namespace gc;
using namespace game;

void vnx_Object_enmStraightBall_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmStraightBall_Create_0");
    event_inherited_native(self, other);
    Set(self, var::bulletThrough, 1);
    BallCreate(self, 0);
}

void vnx_Object_enmStraightBall_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmStraightBall_Alarm_1");
    Set(self, var::hitStun, 0);
}

// Never armed: its bomb timer is 0.
void vnx_Object_enmStraightBall_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmStraightBall_Alarm_2");
    BallDropBomb(self, other);
}

void vnx_Object_enmStraightBall_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmStraightBall_Step_0");
    BallStep(self, other, true);
}

void vnx_Object_enmStraightBall_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmStraightBall_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmStraightBall_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}
