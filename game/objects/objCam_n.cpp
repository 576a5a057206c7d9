// A camera object that eases an invisible instance towards a point taken from
// the player's position, one divisor per axis; the view following it scrolls
// with it. camMenu shares its Create and Step.
#include "../scripts/GameCode.h"
#include "CameraStep.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(groundRoom);

namespace camera {

// Gives the camera its starting state: the target point is the player's y and x 80, with a y
// divisor of 5, an x divisor of 1 and a look-ahead factor of 3. A free camera instead starts at y
// 464 on the player's x, with an x divisor of 10. The last step copies x and y into xx and yy, the
// fractional position that Step eases, so that easing begins from wherever this placed the
// instance.
void Create(CInstance* self, CInstance* other, bool freeCamera) {
    I(self, var::memorizey)->SetReal(0);
    I(self, var::camSlowdown)->SetReal(5);
    I(self, var::camSlowdownX)->SetReal(1);
    I(self, var::daop)->SetReal(3);
    SValue playerY;
    Variable_GetOnTargetOrError(object::objPlayer_n, Game_VariableList()[builtin::y]->id, ARRAY_INDEX_NONE, &playerY);
    *I(self, var::camPointy) = playerY;
    I(self, var::camPointx)->SetReal(80);
    I(self, var::chasePlayer)->SetReal(1);
    if (freeCamera) {
        I(self, var::freeCam)->SetReal(1);
        BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(464));
        I(self, var::camSlowdownX)->SetReal(10);
        SValue playerX;
        Variable_GetOnTargetOrError(object::objPlayer_n, Game_VariableList()[builtin::x]->id, ARRAY_INDEX_NONE, &playerX);
        BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, playerX);
    } else {
        I(self, var::freeCam)->SetReal(0);
    }
    (void)other;
    *I(self, var::xx) = BuiltinGet(self, builtin::x);
    *I(self, var::yy) = BuiltinGet(self, builtin::y);
}

// Picks a target point and a y divisor for the current case. Each axis then moves by (target -
// position) / divisor: with xx at 80, a target of 240 and a divisor of 1, it lands on 240 at once;
// with a divisor of 10, it first moves 16.
void Step(CInstance* self) {
    const double plx = Real(*G(var::plx));
    const double ply = Real(*G(var::ply));
    SValue* pointX = I(self, var::camPointx);
    SValue* pointY = I(self, var::camPointy);
    SValue* remembered = I(self, var::memorizey);
    SValue* slowdown = I(self, var::camSlowdown);
    SValue* xx = I(self, var::xx);
    SValue* yy = I(self, var::yy);
    const bool freeCamera = Truth(*I(self, var::freeCam));
    if (freeCamera) {
        pointX->SetReal(plx);
        // Clamps the target y to 160..464. For example, ply 500 gives 464 and ply 100 gives 160.
        pointY->SetReal(ply > 464 ? 464 : ply < 160 ? 160 : ply);
    } else if (Truth(*G(var::death))) {
        // A zero in memorizey means nothing is remembered, so the first step of this case stores
        // the player's y and later steps keep it.
        if (!Truth(*remembered)) remembered->SetReal(ply);
        if (plx < 160) {
            *pointY = *remembered;
            pointX->SetReal(80);
        } else {
            // Right of 160, the target is 104 above the remembered y. A divisor of 1 makes y snap
            // there.
            pointY->SetReal(Real(*remembered) - 104);
            pointX->SetReal(240);
            slowdown->SetReal(1);
        }
    } else if (plx < 160) {
        remembered->SetReal(0);
        pointX->SetReal(80);
        if (Truth(*I(self, var::chasePlayer))) pointY->SetReal(ply);
        // The x divisor is 1 outside the free camera, so xx lands exactly on 80. The gentler y
        // divisor of 5 applies only after that, and y snaps while x is still travelling.
        slowdown->SetReal(Equal(*xx, R(80)) ? 5 : 1);
    } else {
        if (!Truth(*remembered)) remembered->SetReal(ply);
        pointY->SetReal(Real(*remembered) - 104);
        pointX->SetReal(240);
        slowdown->SetReal(Equal(*xx, R(240)) ? 3 : 1);
    }
    SValue* stepX = I(self, var::camAcclx);
    SValue* stepY = I(self, var::camAccly);
    stepX->SetReal((Real(*pointX) - Real(*xx)) / Real(*I(self, var::camSlowdownX)));
    // With daop 3, the camera aims 48 units below the target point. The free camera has no
    // look-ahead.
    const double lookAhead = freeCamera ? 0 : 16 * Real(*I(self, var::daop));
    stepY->SetReal((Real(*pointY) + lookAhead - Real(*yy)) / Real(*slowdown));
    yy->SetReal(Real(*yy) + Real(*stepY));
    xx->SetReal(Real(*xx) + Real(*stepX));
    // Only the drawn position is rounded. xx and yy keep their fractions, so slow easing does not
    // stall on whole pixels.
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, Call(self, nullptr, func::round, {*xx}));
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, Call(self, nullptr, func::round, {*yy}));
}

}  // namespace camera

void vnx_Object_objCam_n_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objCam_n_Create_0");
    // The groundRoom result decides whether the camera starts free.
    camera::Create(self, other, Truth(Run(vnx_Script_groundRoom, self, other)));
}

void vnx_Object_objCam_n_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objCam_n_Step_0");
    camera::Step(self);
}

// An empty handler: the camera draws nothing itself.
void vnx_Object_objCam_n_Draw_0(CInstance*, CInstance*) {}
