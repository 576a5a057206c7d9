// The GPU state block: every fixed-function state scripts and the runner can
// change, held as wanted and applied values with a dirty flag each. Values use
// Direct3D 9 style codes and reach GL only when applied (by the vertex batch
// after every draw), and only the states whose wanted value differs from GL's.
#pragma once
#include <cstdint>

class IBuffer;

constexpr int GPU_RENDER_STATES = 36;
constexpr int GPU_STAGES = 8;
constexpr int GPU_SAMPLER_STATES = 10;
constexpr int GPU_STACK_DEPTH = 32;

// Render state numbers the runner names.
enum : int {
    RS_ZTESTENABLE = 1, RS_SHADING = 3, RS_ZWRITEENABLE = 4, RS_ALPHATESTENABLE = 5, RS_SRCBLEND = 6, RS_DESTBLEND = 7,
    RS_CULLMODE = 8, RS_ZFUNC = 9, RS_ALPHAREF = 10, RS_ALPHAFUNC = 11, RS_BLENDENABLE = 12, RS_FOGENABLE = 13,
    RS_FOGCOLOR = 15, RS_FOGMODE = 16, RS_FOGSTART = 17, RS_FOGEND = 18, RS_LIGHTING = 21, RS_COLORWRITEENABLE = 24,
    RS_STENCILENABLE = 25, RS_STENCILFAIL = 26, RS_STENCILZFAIL = 27, RS_STENCILPASS = 28, RS_STENCILFUNC = 29,
    RS_STENCILREF = 30, RS_STENCILMASK = 31, RS_STENCILWRITEMASK = 32, RS_SEPALPHAENABLE = 33, RS_SRCBLENDALPHA = 34,
    RS_DESTBLENDALPHA = 35,
};
enum : int {
    SS_MAGFILTER = 0, SS_MINFILTER = 1, SS_ADDRESSU = 2, SS_ADDRESSV = 3, SS_MIPFILTER = 4, SS_MINMIP = 5,
    SS_MAXMIP = 6, SS_MIPBIAS = 7, SS_MAXANISO = 8, SS_MIPENABLE = 9,
};

class CGPUState {
public:
    void SetDefaults();
    void SetRenderState(int index, int32_t value);          // index 0..35
    void SetSamplerState(int stage, int index, int32_t value);  // stage 0..7, index 0..9
    int32_t GetRenderState(int index) const;                // 0 outside the table
    int32_t GetSamplerState(int stage, int index) const;
    int32_t GetAppliedSamplerState(int stage, int index) const;
    int32_t GetAppliedRenderState(int index) const;
    bool IsDirty() const { return m_anyDirty; }
    void Push();
    void Pop();
    void Apply();
    void ForceApply();
    int WriteDebug(IBuffer* buffer) const;
    int Depth() const { return m_depth; }

private:
    void UpdateAnyDirty();

    bool m_renderDirty[GPU_RENDER_STATES] = {};
    bool m_samplerDirty[GPU_STAGES * GPU_SAMPLER_STATES] = {};
    int32_t m_appliedRender[GPU_RENDER_STATES] = {};
    int32_t m_appliedSampler[GPU_STAGES * GPU_SAMPLER_STATES] = {};
    int32_t m_render[GPU_RENDER_STATES] = {};
    int32_t m_sampler[GPU_STAGES * GPU_SAMPLER_STATES] = {};
    bool m_anyDirty = false;
    struct SEntry {
        int32_t render[GPU_RENDER_STATES];
        int32_t sampler[GPU_STAGES * GPU_SAMPLER_STATES];
    } m_stack[GPU_STACK_DEPTH] = {};
    int m_depth = 0;
};

extern CGPUState g_GPUState;

// What applying wrote for the shaders and the texture layer to read.
struct SGPUAppliedRecords {
    bool depthTest = false, alphaTest = false, fog = false, lighting = false;
    int32_t alphaRef = 0;
    float fogColour[4] = {0, 0, 0, 1};
    float fogStart = 0, fogEnd = 1;
    int32_t cullMode = 0;
    uint32_t blend[4] = {0, 0, 0, 0};  // GL factors: colour source, destination, alpha source, destination
    int32_t stencilFunc = 8, stencilRef = 0, stencilReadMask = -1;
    int32_t stencilOps[3] = {1, 1, 1};
    // Per-stage sampler tables of states 0..8, and their change counter.
    int32_t samplerTable[9][GPU_STAGES] = {};
    int32_t samplerGeneration = 0;
};
extern SGPUAppliedRecords g_GPUApplied;

// The setters' own records.
struct SGPUSetterRecords {
    bool perspective = true;
    bool hidden = true;
    bool fogOn = false;
    uint32_t fogColour = 0;
    float fogStart = 0, fogEnd = 1;
    uint8_t interpolation[GPU_STAGES] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint8_t repeat[GPU_STAGES] = {};
};
extern SGPUSetterRecords g_GPUSetters;

// Sends one render state or one sampler state to GL (and its records).
void GR_ApplyRenderStateGL(int index, int32_t value);
void GR_ApplySamplerStateGL(int stage, int index, int32_t value);
// GL factor of a blend code for the colour (alpha false) or alpha factors.
uint32_t GR_BlendFactorGL(int32_t code, bool alpha);
uint32_t GR_CompareFuncGL(int32_t code);
uint32_t GR_StencilOpGL(int32_t code);

// Cores of the state-setting built-ins.
void GR_SetBlendMode(int mode);
void GR_SetBlendModeExt(int src, int dest);
void GR_SetColourWriteEnable(bool r, bool g, bool b, bool a);
void GR_SetAlphaTest(bool on);
int GR_GetAlphaTest();
void GR_SetAlphaTestRef(int ref);
int GR_GetAlphaTestRef();
void GR_D3D_SetPerspective(bool on);
void GR_D3D_SetHidden(bool on);
void GR_D3D_SetLighting(bool on);
void GR_D3D_SetShading(bool smooth);
void GR_D3D_SetFog(bool on, uint32_t colour, int start, int end);
void GR_D3D_SetCulling(bool on);
void GR_D3D_SetZWriteEnable(bool on);
void GR_Texture_SetInterpolation(int on);
void GR_Texture_SetInterpolationExt(int stage, int on);
int GR_Texture_GetInterpolation();
void GR_Texture_SetRepeat(int on);
void GR_Texture_SetRepeatExt(int stage, int on);
int GR_Texture_GetRepeat();
void GR_Texture_SetBlending(bool on);

// Device defaults after start-up and a display reset (only while the device is up).
void GR_ResetDeviceState();

// The 3-D mode flag of d3d_start / d3d_end.
extern bool D3D_Mode;
