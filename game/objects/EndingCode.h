// What the ending's objects share: alarms, the view's corner, the cameras'
// ending handshake (1 view rising, 2 coming back, 3 back).
#pragma once
#include "../scripts/ViewRect.h"
#include "MenuCode.h"

namespace ending {

using namespace gc;
using namespace game;

inline void SetAlarm(CInstance* self, int32_t k, double steps) { BuiltinSet(self, builtin::alarm, k, R(steps)); }

// endingCamera of the first camera, 0 when there is none.
inline double CameraStage(CInstance* self, CInstance* other) {
    const SValue id = Call(self, other, func::instance_find, {R(object::parentCamera), R(0)});
    CInstance* camera = Inst(id);
    return camera && !camera->IsDeleted() ? Real(*I(camera, var::endingCamera)) : 0;
}
inline void SetCameraStage(CInstance* self, CInstance* other, double stage) {
    With(self, other, object::parentCamera, [&](CInstance* camera) { I(camera, var::endingCamera)->SetReal(stage); });
}

}  // namespace ending
