// Sparkles rising from the bottom edge of the view while the credits roll,
// ever more often; fewer again while the view comes back, none once it is back.
#include <algorithm>

#include "EndingCode.h"

GAME_SCRIPT(emitMovingFx);

using namespace gc;
using namespace game;

void vnx_Object_endingSparkle_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_endingSparkle_Create_0");
    I(self, var::sparkleTimer)->SetReal(120);
    ending::SetAlarm(self, 0, 120);
}

void vnx_Object_endingSparkle_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_endingSparkle_Alarm_0");
    auto random = [&](double low, double high) { return Call(self, other, func::random_range, {R(low), R(high)}); };
    const double vx = ViewGet(self, other, kViewX), vy = ViewGet(self, other, kViewY);
    const SValue x = R(vx + 80 + Real(random(-70, 70)));
    const SValue y = R(vy + Real(*G(var::g_cameraHeight)) + Real(random(-16, 32)));
    const SValue look = Call(self, other, func::choose, {R(sprite::sprTitleSparkle1), R(sprite::sprTitleSparkle2)});
    const SValue imageSpeed = random(0.05, 0.2);
    const SValue speed = random(0.05, 1);
    Run(vnx_Script_emitMovingFx, self, other, {x, y, look, imageSpeed, R(90), speed});
    // Drawn upright although it moves at 90 degrees.
    if (CInstance* fx = Inst(*I(self, var::myFx)); fx && !fx->IsDeleted())
        BuiltinSet(fx, builtin::image_angle, ARRAY_INDEX_NONE, R(0));
    trace.Line(3);
    SValue* timer = I(self, var::sparkleTimer);
    ending::SetAlarm(self, 0, Real(*timer));
    const double stage = ending::CameraStage(self, other);
    if (Equal(R(stage), R(2)))
        timer->SetReal(std::max(Real(*timer), 3.0) + 1);
    else
        timer->SetReal(std::max(Real(*timer) / 1.5, 3.0));
    if (Equal(R(stage), R(3))) menu::Destroy(self, other);
}
