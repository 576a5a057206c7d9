// What objCam_n and camMenu share: their Create (the surface-room branch
// chosen by the caller) and their Step.
#pragma once

class CInstance;

namespace camera {

void Create(CInstance* self, CInstance* other, bool freeCamera);
void Step(CInstance* self);

}  // namespace camera
