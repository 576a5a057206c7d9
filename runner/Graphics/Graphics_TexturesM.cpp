#include "Graphics/Graphics_TexturesM.h"

#include <cstring>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

namespace {

CTexture* s_list = nullptr;
CTexture* s_default = nullptr;
CTexture* s_stages[GPU_STAGES] = {};
bool s_stageDirty[GPU_STAGES] = {true, true, true, true, true, true, true, true};
bool s_forceRebind = false;
int s_activeStage = 0;
uint32_t s_bindCount = 0;
int s_targetSign = 1;
uint32_t s_framebuffer = 0;

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

void RecordOnStage(CTexture* t) {
    if (s_stages[s_activeStage] != t) ++s_bindCount;
    s_stages[s_activeStage] = t;
}

void ApplySampler(CTexture* t, bool clampForced) {
    const int s = s_activeStage;
    const SGPUAppliedRecords& a = g_GPUApplied;
    if (t->samplerGeneration == a.samplerGeneration) return;
    int wrapU = a.samplerTable[SS_ADDRESSU][s], wrapV = a.samplerTable[SS_ADDRESSV][s];
    if (clampForced) wrapU = wrapV = 1;
    const int mag = a.samplerTable[SS_MAGFILTER][s], min = a.samplerTable[SS_MINFILTER][s];
    if (t->allDirty || t->cachedMag != mag) {
        t->cachedMag = mag;
        GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, float(mag == 1 ? GL_LINEAR : GL_NEAREST));
    }
    if (t->allDirty || t->cachedMin != min) {
        t->cachedMin = min;
        GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(min == 1 ? GL_LINEAR : GL_NEAREST));
    }
    if (t->allDirty || t->cachedWrapU != wrapU) {
        t->cachedWrapU = wrapU;
        GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, float(wrapU == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT));
    }
    if (t->allDirty || t->cachedWrapV != wrapV) {
        t->cachedWrapV = wrapV;
        GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, float(wrapV == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT));
    }
    t->allDirty = false;
    t->samplerGeneration = a.samplerGeneration;
}

void BindAndApply(CTexture* t) {
    if (!t->HasGL()) t->Upload();
    ++s_bindCount;
    GLC_BindTexture(GL_TEXTURE_2D, t->glTexture);
    s_stages[s_activeStage] = t;
    ApplySampler(t, (t->flags & TEXTURE_NPOT) != 0);
}

}  // namespace

CTexture* CTexture::CreateFromPixels(const uint32_t* pixels, int width, int height) {
    auto* t = new CTexture;
    t->width = width > 0 ? width : 0;
    t->height = height > 0 ? height : 0;
    const size_t bytes = size_t(t->width) * size_t(t->height) * 4;
    t->pixels = static_cast<uint32_t*>(VN_AllocClear(bytes + 16));
    if (pixels && bytes) memcpy(t->pixels, pixels, bytes);
    t->next = s_list;
    s_list = t;
    return t;
}

void CTexture::SetPixels(const uint32_t* source) {
    if (source && pixels) memcpy(pixels, source, size_t(width) * size_t(height) * 4);
    Release();
}

void CTexture::Upload() {
    GLuint name = 0;
    GLC_GenTextures(1, &name);
    GLC_BindTexture(GL_TEXTURE_2D, name);
    TexturesM_MarkStageDirty();
    GLC_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexture = name;
    flags |= 0x40;
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) flags |= TEXTURE_NPOT;
    allDirty = true;
    samplerGeneration = -1;
}

void CTexture::Release() {
    if (HasGL()) {
        GLC_DeleteTextures(1, &glTexture);
        glTexture = 0xFFFFFFFFu;
        for (int s = 0; s < GPU_STAGES; ++s)
            if (s_stages[s] == this) {
                s_stages[s] = nullptr;
                s_stageDirty[s] = true;
            }
    }
    allDirty = true;
    samplerGeneration = -1;
}

void CTexture::Free(CTexture* t) {
    if (!t) return;
    GR_Batch_ForgetTexture(t);
    t->Release();
    for (int s = 0; s < GPU_STAGES; ++s)
        if (s_stages[s] == t) {
            s_stages[s] = nullptr;
            s_stageDirty[s] = true;
        }
    VN_Free(t->pixels);
    for (CTexture** p = &s_list; *p; p = &(*p)->next)
        if (*p == t) {
            *p = t->next;
            break;
        }
    delete t;
}

void TexturesM_SetActiveStage(int stage) {
    if (stage == s_activeStage) return;
    s_activeStage = stage;
    GLC_ActiveTexture(GL_TEXTURE0 + GLenum(stage));
}
int TexturesM_ActiveStage() { return s_activeStage; }

void TexturesM_SetTexture(int stage, CTexture* texture) {
    if (stage < 0 || stage >= GPU_STAGES) return;
    CTexture* shown = texture ? texture : s_default;
    if (!s_forceRebind && s_stages[stage] == shown && shown && shown->HasGL()) return;
    if (!GR_GLDeviceUp || !shown) return;
    TexturesM_SetActiveStage(stage);
    BindAndApply(shown);
}

void TexturesM_SetForceRebind(bool on) { s_forceRebind = on; }
CTexture* TexturesM_StageTexture(int stage) { return stage >= 0 && stage < GPU_STAGES ? s_stages[stage] : nullptr; }
bool TexturesM_StageDirty(int stage) { return stage >= 0 && stage < GPU_STAGES && s_stageDirty[stage]; }
void TexturesM_ClearStageDirty(int stage) {
    if (stage >= 0 && stage < GPU_STAGES) s_stageDirty[stage] = false;
}
void TexturesM_MarkStageDirty() { s_stageDirty[s_activeStage] = true; }

void TexturesM_ApplyStageSampler(int stage) {
    if (!GR_GLDeviceUp) return;
    TexturesM_SetActiveStage(stage);
    if (CTexture* t = s_stages[stage]) ApplySampler(t, (t->flags & TEXTURE_NPOT) != 0);
}

void TexturesM_BindDefaultTexture() {
    RecordOnStage(s_default);
    if (!s_default || !GR_GLDeviceUp) return;
    if (!s_default->HasGL()) s_default->Upload();
    GLC_BindTexture(GL_TEXTURE_2D, s_default->glTexture);
    ApplySampler(s_default, false);
}

void TexturesM_ResetDefaultTexture() {
    TexturesM_FreeDefaultTexture();
    uint32_t white[16 * 16];
    memset(white, 0xFF, sizeof white);
    s_default = CTexture::CreateFromPixels(white, 16, 16);
    s_default->kind = 1;
    g_pSilentConsole->Output("finished(2)!!\n");
}

void TexturesM_FreeDefaultTexture() {
    CTexture* t = s_default;
    s_default = nullptr;
    CTexture::Free(t);
}

CTexture* TexturesM_DefaultTexture() { return s_default; }
void TexturesM_SetBlending(bool) {}
uint32_t TexturesM_BindCount() { return s_bindCount; }
void TexturesM_ResetBindCount() { s_bindCount = 0; }

int TexturesM_RenderTargetSign() { return s_targetSign; }
void TexturesM_SetRenderTargetSign(int sign) { s_targetSign = sign < 0 ? -1 : 1; }

void TexturesM_SetBaseFramebuffer(uint32_t name, int width, int height) {
    (void)width;
    (void)height;
    s_framebuffer = name;
    GLC_BindFramebuffer(GL_FRAMEBUFFER, name);
}
uint32_t TexturesM_CurrentFramebuffer() { return s_framebuffer; }
void TexturesM_BindCurrentFramebuffer() { GLC_BindFramebuffer(GL_FRAMEBUFFER, s_framebuffer); }
int TexturesM_GetMaxTextureSize() { return GR_Caps.maxTextureSize; }
