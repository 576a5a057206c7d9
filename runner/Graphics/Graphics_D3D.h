// The 3-D state of the d3d_* and draw_light_* built-ins: 3-D mode, the depth
// of 2-D drawing, the legacy switches, projections in one call, the world
// transform and its stack, and the eight lights that shaders read when they
// are selected. Also the registration of the 3-D group of built-ins.
#pragma once
#include <cstdint>

struct SValue;

extern float GR_Depth;  // z of every 2-D vertex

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

// 1 on, 0 off; answers 1.
int D3D_Start(int mode);
// The z of 2-D drawing: clamped to +-16000 in 3-D mode or the newer format, else 0.
void GR_SetDepth(float depth);

// Lights by index 0..7; false (nothing changed) for another index. A zero
// direction leaves the light as it was.
bool D3D_Light_DefineDirection(int index, float dx, float dy, float dz, uint32_t colour);
bool D3D_Light_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour);
bool D3D_Light_Enable(int index, bool on);
void D3D_Light_SetAmbient(uint32_t colour);
void D3D_ResetState();  // the state as at start (tests)

// Makes the value a new one-row array of n reals.
void Graphics_MakeRealArray(SValue& result, const double* values, int n);

// The matrix_*/frustum_* group, and the matrix stack group (newer format).
void Matrix_RegisterFunctions();
void Matrix_RegisterStackFunctions();
void Matrix_ResetStack();
// The gpu_* group and the two flush built-ins.
void GPU_RegisterFunctions();
void GPU_RegisterFlushFunctions();
