// The 3-D state of the d3d_* and draw_light_* built-ins: 3-D mode, the depth
// of 2-D drawing, the legacy switches, the transform stack and the eight
// lights that shaders read when they are selected.
#pragma once
#include <cstdint>

struct SD3DLight {
    float direction[4];  // (-n, 1) for a directional light, else 0
    float posRange[4];   // (x, y, z, range) for a point light, else 0
    float colour[4];     // red, green, blue as byte / 255, alpha 1
    float enabled;       // 1.0 or 0.0
    int32_t kind;        // 0 directional, 1 point
};
extern SD3DLight g_D3DLights[8];
extern uint32_t g_D3DAmbient;     // colour word, starts 0xFFFFFFFF
extern bool g_D3DLightingEnabled;
