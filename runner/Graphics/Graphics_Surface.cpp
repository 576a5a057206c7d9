// Stand-in: no surface can be made until the surface table is built.
#include "Graphics/Graphics_Surface.h"

bool GR_SurfaceDepthBuffers = true;

SSurface* GR_Surface_Get(int32_t) { return nullptr; }
bool GR_Surface_Exists(int32_t) { return false; }
int32_t GR_Surface_Create(int32_t, int32_t, int32_t) { return -1; }
int32_t GR_Surface_CreateSpecial(int32_t, int32_t, int32_t, int32_t) { return -1; }
void GR_Surface_Free(int32_t, bool) {}
bool GR_Surface_IsOnStack(int32_t) { return false; }
bool GR_Surface_Resize(int32_t, int32_t, int32_t) { return false; }
void GR_Surface_FreeAll() {}
int32_t GR_Surface_GetWidth(int32_t) { return -1; }
int32_t GR_Surface_GetHeight(int32_t) { return -1; }
int32_t GR_Surface_GetTexture(int32_t) { return -1; }
bool GR_Surface_SetTarget(int32_t, int32_t) { return false; }
bool surface_reset_target_native() { return false; }
int32_t GR_Surface_GetTarget() { return -1; }
int32_t GR_Surface_GetTargetExt(int32_t) { return -1; }
int32_t GR_Surface_StackDepth() { return 0; }
void GR_Surface_Draw(int32_t, float, float) {}
void GR_Surface_DrawExt(int32_t, uint32_t, float, float, float, float, float, float) {}
void GR_Surface_DrawStretched(int32_t, uint32_t, float, float, float, float, float) {}
bool GR_Surface_DrawPart(int32_t, uint32_t, float, float, float, float, float, float, float, float, float) { return false; }
void GR_Surface_DrawGeneral(int32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float, float, float, float, float, float, float,
                            float) {}
void GR_Surface_DrawTiled(int32_t, bool, bool, uint32_t, float, float, float, float, float, float, float, float, float) {}
TBitmap* GR_Surface_ToBitmap(int32_t, int32_t, int32_t, int32_t, int32_t) { return nullptr; }
