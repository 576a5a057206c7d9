// Do-nothing bodies of the services Room_DrawStandIns.h declares; each owner's
// definition replaces its line.
#include "Room/Room_DrawStandIns.h"

#include "Room/Room_Class.h"

void Window_SetCursor(int32_t) {}
CInstance* Graphics_InstanceBeingDrawn = nullptr;

float ParticleSystem_MaxDepth() { return -1e9f; }
float ParticleSystem_NextDepthBelow(float) { return -1e9f; }
void ParticleSystem_DrawAtDepth(float) {}
void ParticleSystem_Draw(int32_t) {}
