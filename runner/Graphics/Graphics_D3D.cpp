// The 3-D state and the d3d_* / draw_light_* built-ins.
#include "Graphics/Graphics_D3D.h"

SD3DLight g_D3DLights[8] = {};
uint32_t g_D3DAmbient = 0xFFFFFFFFu;
bool g_D3DLightingEnabled = false;
