/*
 * Keeps the fixed-function render and sampler states as Direct3D-9-style codes, with a wanted
 * copy, an applied copy and a dirty flag for each state, and sends only the changed ones to GL
 * when Apply runs. The GR_ setters write through SetRenderState and SetSamplerState.
 * GR_ApplyRenderStateGL and GR_ApplySamplerStateGL then issue the GL calls and fill g_GPUApplied.
 * Push and Pop save and restore the wanted values on a fixed stack. GR_ResetDeviceState rebuilds
 * the state from g_GPUSetters and ends with ForceApply.
 */
#include "Graphics/Graphics_GPUState.h"

#include <cstring>

#include "Buffer/IBuffer.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Platform/DebugConsole.h"

CGPUState g_GPUState;
SGPUAppliedRecords g_GPUApplied;
SGPUSetterRecords g_GPUSetters;
bool D3D_Mode = false;

namespace {

// Float states such as fog start and end are stored bit for bit in the int32 slots; memcpy copies
// the bits without breaking aliasing rules.
int32_t FloatBits(float f) {
    int32_t i;
    memcpy(&i, &f, 4);
    return i;
}
float BitsFloat(int32_t i) {
    float f;
    memcpy(&f, &i, 4);
    return f;
}

// Indexed by render state number. Slots 6 and 7 (source and destination blend) hold 5 and 6, the
// same pair GR_SetBlendMode uses by default. Slots 17 and 18 hold float bits.
const int32_t kRenderDefaults[GPU_RENDER_STATES] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1, FloatBits(0.0f), FloatBits(1.0f), 0, 0, 0, 0, 3, 15, 0, 1, 1, 1, 8, 0, -1, -1, 0, 5, 6,
};
const int32_t kSamplerDefaults[GPU_SAMPLER_STATES] = {1, 1, 0, 0, 1, FloatBits(0.0f), FloatBits(16.0f), FloatBits(0.0f), 16, 2};

// Every blend state sends all four recorded factors together. A factor that has not been applied
// yet is still the zero the record starts with.
void ApplyBlend() {
    GLC_BlendFuncSeparate(g_GPUApplied.blend[0], g_GPUApplied.blend[1], g_GPUApplied.blend[2], g_GPUApplied.blend[3]);
}
void ApplyStencilOp() {
    GLC_StencilOp(GR_StencilOpGL(g_GPUApplied.stencilOps[0]), GR_StencilOpGL(g_GPUApplied.stencilOps[1]), GR_StencilOpGL(g_GPUApplied.stencilOps[2]));
}
void ApplyStencilFunc() {
    GLC_StencilFunc(GR_CompareFuncGL(g_GPUApplied.stencilFunc), g_GPUApplied.stencilRef, GLuint(g_GPUApplied.stencilReadMask));
}
void EnableIf(GLenum cap, bool on) {
    if (on) GLC_Enable(cap);
    else GLC_Disable(cap);
}

}  // namespace

// ---- the block ---------------------------------------------------------------------------

void CGPUState::SetDefaults() {
    // Slot 0 is skipped and takes its applied value, so it is never reset. Wanted and applied are
    // made equal, but every flag is set dirty, so the next Apply sends every state to GL anyway.
    for (int i = 1; i < GPU_RENDER_STATES; ++i) m_appliedRender[i] = m_render[i] = kRenderDefaults[i];
    m_render[0] = m_appliedRender[0];
    for (int s = 0; s < GPU_STAGES; ++s)
        for (int k = 0; k < GPU_SAMPLER_STATES; ++k) m_appliedSampler[s * 10 + k] = m_sampler[s * 10 + k] = kSamplerDefaults[k];
    for (bool& d : m_renderDirty) d = true;
    for (bool& d : m_samplerDirty) d = true;
    m_anyDirty = true;
    // Drops any pushed entries along with the setters' records.
    m_depth = 0;
    g_GPUSetters = SGPUSetterRecords{};
}

// A linear scan, needed only when a flag has just gone false, because another state may still be
// dirty.
void CGPUState::UpdateAnyDirty() {
    for (bool d : m_renderDirty)
        if (d) {
            m_anyDirty = true;
            return;
        }
    for (bool d : m_samplerDirty)
        if (d) {
            m_anyDirty = true;
            return;
        }
    m_anyDirty = false;
}

// Not bounds-checked, so index must lie within 0..35. Dirty means wanted differs from applied, not
// from the previous wanted value. For example, with 5 applied, setting 6 marks it dirty, and
// setting 5 again clears it and rescans, so nothing reaches GL.
void CGPUState::SetRenderState(int index, int32_t value) {
    if (m_render[index] == value) return;
    m_renderDirty[index] = m_appliedRender[index] != value;
    m_render[index] = value;
    if (m_renderDirty[index]) m_anyDirty = true;
    else UpdateAnyDirty();
}

void CGPUState::SetSamplerState(int stage, int index, int32_t value) {
    // For example, stage 2, state 3 gives slot 23.
    const int n = stage * GPU_SAMPLER_STATES + index;
    if (m_sampler[n] == value) return;
    m_samplerDirty[n] = m_appliedSampler[n] != value;
    m_sampler[n] = value;
    if (m_samplerDirty[n]) m_anyDirty = true;
    else UpdateAnyDirty();
}

// Unlike the setters, these getters check their range and return 0 outside the table.
int32_t CGPUState::GetRenderState(int index) const { return index >= 0 && index < GPU_RENDER_STATES ? m_render[index] : 0; }
int32_t CGPUState::GetAppliedRenderState(int index) const { return index >= 0 && index < GPU_RENDER_STATES ? m_appliedRender[index] : 0; }
int32_t CGPUState::GetSamplerState(int stage, int index) const {
    return stage >= 0 && stage < GPU_STAGES && index >= 0 && index < GPU_SAMPLER_STATES ? m_sampler[stage * 10 + index] : 0;
}
int32_t CGPUState::GetAppliedSamplerState(int stage, int index) const {
    return stage >= 0 && stage < GPU_STAGES && index >= 0 && index < GPU_SAMPLER_STATES ? m_appliedSampler[stage * 10 + index] : 0;
}

void CGPUState::Push() {
    // When the stack is full, nothing is saved and the depth stays the same.
    if (m_depth >= GPU_STACK_DEPTH) {
        g_pDebugConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    memcpy(m_stack[m_depth].render, m_render, sizeof m_render);
    memcpy(m_stack[m_depth].sampler, m_sampler, sizeof m_sampler);
    ++m_depth;
}

void CGPUState::Pop() {
    // At depth 0 it logs and still restores entry 0. Restoring goes through the setters, so only
    // the values that differ from applied become dirty, and none of them reaches GL before Apply.
    if (m_depth >= 1) --m_depth;
    else g_pDebugConsole->Output("Attempting to drop below bottom of GPU state stack\n");
    const SEntry& e = m_stack[m_depth];
    for (int i = 0; i < GPU_RENDER_STATES; ++i) SetRenderState(i, e.render[i]);
    for (int s = 0; s < GPU_STAGES; ++s)
        for (int k = 0; k < GPU_SAMPLER_STATES; ++k) SetSamplerState(s, k, e.sampler[s * 10 + k]);
}

// Render states go first, in index order, then samplers. Copying each value into applied makes
// later sets of the same value clean.
void CGPUState::Apply() {
    // Every flush applies: most find nothing changed.
    if (!m_anyDirty) return;
    for (int i = 0; i < GPU_RENDER_STATES; ++i)
        if (m_renderDirty[i]) {
            GR_ApplyRenderStateGL(i, m_render[i]);
            m_appliedRender[i] = m_render[i];
            m_renderDirty[i] = false;
        }
    for (int n = 0; n < GPU_STAGES * GPU_SAMPLER_STATES; ++n)
        if (m_samplerDirty[n]) {
            // Division and remainder by 10 recover stage and state; for example, slot 23 gives
            // stage 2, state 3.
            GR_ApplySamplerStateGL(n / 10, n % 10, m_sampler[n]);
            m_appliedSampler[n] = m_sampler[n];
            m_samplerDirty[n] = false;
        }
    m_anyDirty = false;
}

void CGPUState::ForceApply() {
    for (bool& d : m_renderDirty) d = true;
    // Only the first 10 sampler flags, those of stage 0, are forced. Other stages are sent only if
    // they are already dirty.
    for (int k = 0; k < GPU_SAMPLER_STATES; ++k) m_samplerDirty[k] = true;
    m_anyDirty = true;
    Apply();
}

int CGPUState::WriteDebug(IBuffer* buffer) const {
    // Writes slots 1..35 as 4-byte items and returns that count, 35; slot 0 is left out.
    buffer->WriteRaw(&m_render[1], 4, GPU_RENDER_STATES - 1);
    return GPU_RENDER_STATES - 1;
}

// ---- GL translation ----------------------------------------------------------------------

uint32_t GR_BlendFactorGL(int32_t code, bool alpha) {
    // With alpha true, the colour codes 3, 4, 9 and 10 map to their alpha forms. Unknown codes
    // give GL_ZERO.
    switch (code) {
        case 1: return GL_ZERO;
        case 2: return GL_ONE;
        case 3: return alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
        case 4: return alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
        case 5: return GL_SRC_ALPHA;
        case 6: return GL_ONE_MINUS_SRC_ALPHA;
        case 7: return GL_DST_ALPHA;
        case 8: return GL_ONE_MINUS_DST_ALPHA;
        case 9: return alpha ? GL_DST_ALPHA : GL_DST_COLOR;
        case 10: return alpha ? GL_ONE_MINUS_DST_ALPHA : GL_ONE_MINUS_DST_COLOR;
        case 11: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ZERO;
    }
}

// Codes 1..8 map in order onto the consecutive GL compare enums: code 1 gives 0x200 (GL_NEVER),
// code 4 gives 0x203 (GL_LEQUAL). Anything else gives GL_ALWAYS.
uint32_t GR_CompareFuncGL(int32_t code) { return code >= 1 && code <= 8 ? uint32_t(0x1FF + code) : GL_ALWAYS; }

// Codes 4 and 7 both increment and codes 5 and 8 both decrement. Code 1 and unknown codes keep.
uint32_t GR_StencilOpGL(int32_t code) {
    switch (code) {
        case 2: return GL_ZERO;
        case 3: return GL_REPLACE;
        case 4: case 7: return GL_INCR;
        case 5: case 8: return GL_DECR;
        case 6: return GL_INVERT;
        default: return GL_KEEP;
    }
}

void GR_ApplyRenderStateGL(int index, int32_t value) {
    SGPUAppliedRecords& r = g_GPUApplied;
    // Alpha test, alpha ref, fog and lighting are only recorded in g_GPUApplied, with no GL call.
    // Indices without a case, such as shading, fog mode and alpha func, are ignored.
    switch (index) {
        case RS_ZTESTENABLE:
            EnableIf(GL_DEPTH_TEST, value != 0);
            r.depthTest = value != 0;
            break;
        case RS_ZWRITEENABLE: GLC_DepthMask(value != 0); break;
        case RS_ALPHATESTENABLE: r.alphaTest = value != 0; break;
        case RS_SRCBLEND: r.blend[0] = GR_BlendFactorGL(value, false); ApplyBlend(); break;
        case RS_DESTBLEND: r.blend[1] = GR_BlendFactorGL(value, false); ApplyBlend(); break;
        case RS_SRCBLENDALPHA: r.blend[2] = GR_BlendFactorGL(value, true); ApplyBlend(); break;
        case RS_DESTBLENDALPHA: r.blend[3] = GR_BlendFactorGL(value, true); ApplyBlend(); break;
        case RS_CULLMODE: {
            r.cullMode = value;
            // The surface's projection is not mirrored, so the front face swaps with the target.
            const bool display = TexturesM_RenderTargetSign() > 0;
            // Codes 1 and 2 enable culling. For example, code 2 on the display target (sign > 0)
            // gives false == true, so GL_CW; on any other target it gives GL_CCW.
            if (value == 1 || value == 2) {
                GLC_Enable(GL_CULL_FACE);
                GLC_FrontFace((value == 1) == display ? GL_CCW : GL_CW);
            } else {
                GLC_Disable(GL_CULL_FACE);
            }
            break;
        }
        case RS_ZFUNC: GLC_DepthFunc(GR_CompareFuncGL(value)); break;
        case RS_ALPHAREF: r.alphaRef = value; break;
        case RS_BLENDENABLE: EnableIf(GL_BLEND, value != 0); break;
        case RS_FOGENABLE: r.fog = value != 0; break;
        case RS_FOGCOLOR:
            // The low byte goes to channel 0. For example, 0x00FF8000 gives 0, 128/255 and 1.
            // Alpha is 1 whatever the top byte holds.
            r.fogColour[0] = float(value & 0xFF) / 255.0f;
            r.fogColour[1] = float((value >> 8) & 0xFF) / 255.0f;
            r.fogColour[2] = float((value >> 16) & 0xFF) / 255.0f;
            r.fogColour[3] = 1.0f;
            break;
        case RS_FOGSTART: r.fogStart = BitsFloat(value); break;
        case RS_FOGEND: r.fogEnd = BitsFloat(value); break;
        case RS_LIGHTING: r.lighting = value != 0; break;
        // Bits 1, 2, 4 and 8 are red, green, blue and alpha; the default 15 enables all four.
        case RS_COLORWRITEENABLE: GLC_ColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0); break;
        case RS_STENCILENABLE: EnableIf(GL_STENCIL_TEST, value != 0); break;
        case RS_STENCILFAIL: r.stencilOps[0] = value; ApplyStencilOp(); break;
        case RS_STENCILZFAIL: r.stencilOps[1] = value; ApplyStencilOp(); break;
        case RS_STENCILPASS: r.stencilOps[2] = value; ApplyStencilOp(); break;
        case RS_STENCILFUNC: r.stencilFunc = value; ApplyStencilFunc(); break;
        case RS_STENCILREF: r.stencilRef = value; ApplyStencilFunc(); break;
        case RS_STENCILMASK: r.stencilReadMask = value; ApplyStencilFunc(); break;
        case RS_STENCILWRITEMASK: GLC_StencilMask(GLuint(value)); break;
        default: break;
    }
}

void GR_ApplySamplerStateGL(int stage, int index, int32_t value) {
    // Only states 0..8 fit the table. State 9 is not recorded, but it still bumps the counter and
    // reapplies the stage.
    if (index >= 0 && index <= 8) g_GPUApplied.samplerTable[index][stage] = value;
    ++g_GPUApplied.samplerGeneration;
    TexturesM_ApplyStageSampler(stage);
}

// ---- setters -----------------------------------------------------------------------------

void GR_SetBlendMode(int mode) {
    // Default: codes 5 and 6. Mode 1 uses 5 and 2, mode 2 uses 5 and 4, and mode 3 uses 1 and 4.
    // GR_BlendFactorGL turns 5 into GL_SRC_ALPHA and 2 into GL_ONE.
    int s = 5, d = 6;
    switch (mode) {
        case 1: d = 2; break;
        case 2: d = 4; break;
        case 3: s = 1; d = 4; break;
        default: break;
    }
    GR_SetBlendModeExt(s, d);
}

void GR_SetBlendModeExt(int src, int dest) {
    g_GPUState.SetRenderState(RS_SRCBLEND, src);
    g_GPUState.SetRenderState(RS_DESTBLEND, dest);
    // The same codes serve the alpha factors, where the alpha translation turns colour codes into
    // their alpha forms.
    g_GPUState.SetRenderState(RS_SRCBLENDALPHA, src);
    g_GPUState.SetRenderState(RS_DESTBLENDALPHA, dest);
}

// Packs the flags as bits; for example, (true, true, true, false) gives 7.
void GR_SetColourWriteEnable(bool r, bool g, bool b, bool a) { g_GPUState.SetRenderState(RS_COLORWRITEENABLE, int(r) + 2 * g + 4 * b + 8 * a); }
void GR_SetAlphaTest(bool on) {
    // While the device is down, the request is dropped and recorded nowhere.
    if (GR_GLDeviceUp) g_GPUState.SetRenderState(RS_ALPHATESTENABLE, on);
}
int GR_GetAlphaTest() { return g_GPUState.GetRenderState(RS_ALPHATESTENABLE) != 0; }
void GR_SetAlphaTestRef(int ref) { g_GPUState.SetRenderState(RS_ALPHAREF, ref); }
int GR_GetAlphaTestRef() { return g_GPUState.GetRenderState(RS_ALPHAREF); }
void GR_D3D_SetPerspective(bool on) { g_GPUSetters.perspective = on; }
void GR_D3D_SetHidden(bool on) {
    g_GPUSetters.hidden = on;
    // Depth testing is on only while both hidden and D3D_Mode are set. The hidden flag is kept so
    // a reset can reapply it.
    g_GPUState.SetRenderState(RS_ZTESTENABLE, on && D3D_Mode ? 1 : 0);
}
void GR_D3D_SetLighting(bool on) { g_GPUState.SetRenderState(RS_LIGHTING, on); }
void GR_D3D_SetShading(bool smooth) { g_GPUState.SetRenderState(RS_SHADING, smooth ? 2 : 1); }

void GR_D3D_SetFog(bool on, uint32_t colour, int start, int end) {
    SGPUSetterRecords& f = g_GPUSetters;
    f.fogOn = on;
    f.fogColour = colour | 0xFF000000u;
    f.fogStart = float(start);
    f.fogEnd = float(end);
    // Turning fog off clears only the enable. The colour, start and end states keep their old
    // values, but the records take the new ones.
    if (!on) {
        g_GPUState.SetRenderState(RS_FOGENABLE, 0);
        return;
    }
    g_GPUState.SetRenderState(RS_FOGENABLE, 1);
    g_GPUState.SetRenderState(RS_FOGMODE, 3);
    g_GPUState.SetRenderState(RS_FOGCOLOR, int32_t(f.fogColour));
    // Start and end pass through float bits; for example, start 100 becomes 100.0f.
    g_GPUState.SetRenderState(RS_FOGSTART, FloatBits(f.fogStart));
    g_GPUState.SetRenderState(RS_FOGEND, FloatBits(f.fogEnd));
}

void GR_D3D_SetCulling(bool on) { g_GPUState.SetRenderState(RS_CULLMODE, on ? 2 : 0); }
void GR_D3D_SetZWriteEnable(bool on) { g_GPUState.SetRenderState(RS_ZWRITEENABLE, on); }

void GR_Texture_SetInterpolation(int on) {
    for (int s = 0; s < GPU_STAGES; ++s) {
        g_GPUSetters.interpolation[s] = uint8_t(on);
        // Only bit 0 counts here, while the Ext form tests for non-zero. For example, on = 2 turns
        // filtering off here but on there. Each record keeps the raw byte.
        g_GPUState.SetSamplerState(s, SS_MAGFILTER, on & 1);
        g_GPUState.SetSamplerState(s, SS_MINFILTER, on & 1);
    }
}
void GR_Texture_SetInterpolationExt(int stage, int on) {
    if (stage < 0 || stage >= GPU_STAGES) return;
    g_GPUSetters.interpolation[stage] = uint8_t(on);
    g_GPUState.SetSamplerState(stage, SS_MAGFILTER, on != 0);
    g_GPUState.SetSamplerState(stage, SS_MINFILTER, on != 0);
}
// The getters report stage 0's record only.
int GR_Texture_GetInterpolation() { return g_GPUSetters.interpolation[0]; }
void GR_Texture_SetRepeat(int on) {
    for (int s = 0; s < GPU_STAGES; ++s) {
        g_GPUSetters.repeat[s] = uint8_t(on);
        // Repeat on gives address code 0 and off gives 1, again using bit 0 only.
        g_GPUState.SetSamplerState(s, SS_ADDRESSU, (on & 1) ? 0 : 1);
        g_GPUState.SetSamplerState(s, SS_ADDRESSV, (on & 1) ? 0 : 1);
    }
}
void GR_Texture_SetRepeatExt(int stage, int on) {
    if (stage < 0 || stage >= GPU_STAGES) return;
    g_GPUSetters.repeat[stage] = uint8_t(on);
    g_GPUState.SetSamplerState(stage, SS_ADDRESSU, on ? 0 : 1);
    g_GPUState.SetSamplerState(stage, SS_ADDRESSV, on ? 0 : 1);
}
int GR_Texture_GetRepeat() { return g_GPUSetters.repeat[0]; }
void GR_Texture_SetBlending(bool on) {
    // Flushes first, so queued draws finish under the old blending.
    GR_Batch_Flush();
    TexturesM_SetBlending(on);
}

void GR_ResetDeviceState() {
    // Does nothing while the device is down.
    if (!GR_GLDeviceUp) return;
    GR_BaseTextureStage = 0;
    g_GPUState.SetRenderState(RS_BLENDENABLE, 1);
    g_GPUState.SetRenderState(RS_ZTESTENABLE, g_GPUSetters.hidden && D3D_Mode ? 1 : 0);
    GR_D3D_SetFog(g_GPUSetters.fogOn, g_GPUSetters.fogColour, int(g_GPUSetters.fogStart), int(g_GPUSetters.fogEnd));
    TexturesM_SetTexture(0, nullptr);
    GR_Texture_SetInterpolation(GR_InterpolationOption);
    // The flush comes before the blending change, the same order GR_Texture_SetBlending keeps.
    GR_Batch_Flush();
    TexturesM_SetBlending(true);
    GR_Texture_SetRepeat(g_GPUSetters.repeat[0]);
    // The final ForceApply sends every render state and stage 0's samplers, even the ones GL may
    // already hold.
    g_GPUState.ForceApply();
}
