// Drawing a sprite: pick the frame, cull against the view, hand the frame's
// page entry (or its own texture) to the textured-quad routines of the
// graphics layer, which put the quads into the vertex batch.
//
// Vector sprites draw through the vector renderer (Sprite_VectorDraw.cpp),
// skeleton sprites through their skeleton data (runner/Animation).
#include <cmath>
#include <cstdint>

#include "Animation/Animation_SpriteData.h"
#include "Animation/Animation_State.h"
#include "Debug/Profiler.h"
#include "Devize/Devize_Header.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_View.h"
#include "Object/Object_Instance.h"
#include "Platform/Angle.h"
#include "Platform/DebugConsole.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// A frame number from a float position: the floor, or truncation toward zero
// for an instance's image index. Values beyond the int range (and NaN) are
// kept inside it so the wrap below never sees an undefined conversion.
int FrameFromFloor(float position) {
    const float f = floorf(position);
    if (!(f > -2147483520.0f)) return f != f ? 0 : INT32_MIN;
    if (f > 2147483520.0f) return INT32_MAX;
    return int(f);
}
int FrameFromTruncation(float position) {
    if (position != position) return 0;
    if (position <= -2147483520.0f) return INT32_MIN;
    if (position >= 2147483520.0f) return INT32_MAX;
    return int(position);
}

// A sprite at (x, y) whose extent e reaches no part of the view rectangle is
// skipped, unless a newer-format archive draws through a camera that is not
// 2-D (the rectangle then says nothing about what is on screen).
bool Culled(float x, float y, float e) {
    if (GR_SpriteCullBypass) return false;
    GR_UpdateViewBounds();
    const SViewBounds& v = GR_ViewBounds;
    const bool outside = float(v.minY) - y > e || y - float(v.maxY) > e || float(v.minX) - x > e || x - float(v.maxX) > e;
    if (!outside) return false;
    if (g_ArchiveGeneration2) {
        const CCamera* camera = g_CameraManager.GetActiveCamera();
        if (camera && !camera->Is2D()) return false;
    }
    return true;
}

float LargerAbs(float a, float b) {
    const float x = fabsf(a), y = fabsf(b);
    return x > y ? x : y;
}

void ReportFailure(const CSprite* s) { g_pDebugConsole->Output("Error attempting to draw sprite %s\n", s->m_pName ? s->m_pName : ""); }

}  // namespace

bool GR_SpriteCullBypass = false;

namespace {

// The draws below, without their profiler sections: a draw that hands on to
// another (an instance's skeleton, a simple draw of a skeleton) is timed once.
void DrawScaled(const CSprite& s, uint32_t colour, float position, float x, float y, float xscale, float yscale, float angle, float alpha) {
    if (s.m_numFrames <= 0) return;
    // A scaled radius: mirrored sprites (negative scales) cover as much as unmirrored ones.
    if (s.m_kind != SPRITE_SKELETON && !D3D_Mode && !GR_ProjectionState.customOrtho &&
        Culled(x, y, float(s.m_radius) * LargerAbs(xscale, yscale)))
        return;
    if (s.m_kind == SPRITE_VECTOR)
        return s.DrawVectorFrame(FrameFromFloor(position), colour, s.m_xOrigin, s.m_yOrigin, x, y, xscale, yscale, angle, alpha);
    if (s.m_kind == SPRITE_SKELETON) {
        if (!s.m_skeleton) return;
        // Drawn for an instance: the frame within its animation's frames.
        float frame = position;
        CInstance* instance = g_CurrentSkeletonInstance;
        CSkeletonAnimation* state = instance ? instance->GetSkeletonAnimation() : nullptr;
        const float count = state ? state->GetTrackFrameCount(&s, 0) : 0.0f;
        if (count > 0 && std::isfinite(frame)) frame -= std::floor(frame / count) * count;
        s.m_skeleton->Draw(colour, frame, x, y, xscale, yscale, angle, alpha);
        return;
    }
    if (s.m_kind != SPRITE_BITMAP) return;
    const TextureRef t = s.GetTexture(FrameFromFloor(position));
    const float a = angle * kDegToRad, xo = float(s.m_xOrigin), yo = float(s.m_yOrigin);
    const int ok = t.IsEntry() ? GR_TPE_Draw(t.entry, colour, xo, yo, x, y, xscale, yscale, a, alpha)
                               : GR_Texture_Draw(t.texture, colour, xo, yo, x, y, xscale, yscale, a, alpha);
    if (!ok) ReportFailure(&s);
}

void DrawScaledInstance(const CSprite& s, CInstance* inst) {
    if (!inst || s.m_numFrames <= 0) return;
    const float x = inst->x, y = inst->y, xs = inst->imageXScale, ys = inst->imageYScale;
    if (s.m_kind != SPRITE_SKELETON && !D3D_Mode && !GR_ProjectionState.customOrtho && Culled(x, y, float(s.m_radius) * LargerAbs(xs, ys)))
        return;
    if (s.m_kind == SPRITE_VECTOR)
        return s.DrawVectorFrame(FrameFromTruncation(inst->GetImageIndex()), inst->imageBlend, s.m_xOrigin, s.m_yOrigin, x, y, xs, ys,
                                 inst->imageAngle, inst->imageAlpha);
    if (s.m_kind == SPRITE_SKELETON) {
        CInstance* previous = g_CurrentSkeletonInstance;
        g_CurrentSkeletonInstance = inst;
        DrawScaled(s, inst->imageBlend, inst->GetImageIndex(), x, y, xs, ys, inst->imageAngle, inst->imageAlpha);
        g_CurrentSkeletonInstance = previous;
        return;
    }
    if (s.m_kind != SPRITE_BITMAP) return;
    const TextureRef t = s.GetTexture(FrameFromTruncation(inst->GetImageIndex()));
    const float a = inst->imageAngle * kDegToRad, xo = float(s.m_xOrigin), yo = float(s.m_yOrigin);
    const uint32_t colour = inst->imageBlend;
    const int ok = t.IsEntry() ? GR_TPE_Draw(t.entry, colour, xo, yo, x, y, xs, ys, a, inst->imageAlpha)
                               : GR_Texture_Draw(t.texture, colour, xo, yo, x, y, xs, ys, a, inst->imageAlpha);
    if (!ok) ReportFailure(&s);
}

void DrawUnscaled(const CSprite& s, int frame, float x, float y) {
    if (s.m_numFrames <= 0) return;
    if (s.m_kind != SPRITE_SKELETON && !GR_ProjectionState.customOrtho && Culled(x, y, float(s.m_radius))) return;
    // Unlike the bitmap forms below, vector frames and skeletons ignore the
    // draw colour and alpha.
    if (s.m_kind == SPRITE_VECTOR) return s.DrawVectorFrame(frame, 0xFFFFFF, s.m_xOrigin, s.m_yOrigin, x, y, 1, 1, 0, 1);
    if (s.m_kind == SPRITE_SKELETON) return DrawScaled(s, 0xFFFFFF, float(frame), x, y, 1, 1, 0, 1);
    if (s.m_kind != SPRITE_BITMAP) return;
    const TextureRef t = s.GetTexture(frame);
    const float left = x - float(s.m_xOrigin), top = y - float(s.m_yOrigin);
    const int ok = t.IsEntry() ? GR_TPE_DrawSimple(t.entry, left, top) : GR_Texture_DrawSimple(t.texture, left, top);
    if (!ok) ReportFailure(&s);
}

}  // namespace

void CSprite::Draw(uint32_t colour, float position, float x, float y, float xscale, float yscale, float angle, float alpha) const {
    Profiler_Section(ePS_SpriteDraw, [&] { DrawScaled(*this, colour, position, x, y, xscale, yscale, angle, alpha); });
}

void CSprite::DrawInstance(CInstance* inst) const {
    Profiler_Section(ePS_SpriteDraw, [&] { DrawScaledInstance(*this, inst); });
}

void CSprite::DrawSimple(int frame, float x, float y) const {
    Profiler_Section(ePS_SpriteDrawSimple, [&] { DrawUnscaled(*this, frame, x, y); });
}

void CSprite::DrawInstanceSimple(CInstance* inst) const {
    if (!inst) return;
    Profiler_Section(ePS_SpriteDrawSimple, [&] {
        if (m_kind == SPRITE_SKELETON) {
            // The instance's own animation, at its image index within that animation.
            if (m_numFrames <= 0) return;
            CInstance* previous = g_CurrentSkeletonInstance;
            g_CurrentSkeletonInstance = inst;
            DrawScaled(*this, 0xFFFFFF, inst->GetImageIndex(), inst->x, inst->y, 1, 1, 0, 1);
            g_CurrentSkeletonInstance = previous;
            return;
        }
        DrawUnscaled(*this, FrameFromTruncation(inst->GetImageIndex()), inst->x, inst->y);
    });
}

void CSprite::DrawStretched(int frame, uint32_t colour, float x, float y, float width, float height, float alpha) const {
    if (m_numFrames <= 0 || !(width > 0) || !(height > 0) || m_width < 1 || m_height < 1) return;
    const float xs = width / float(m_width), ys = height / float(m_height);
    if (m_kind == SPRITE_VECTOR) return DrawVectorFrame(frame, colour, 0, 0, x, y, xs, ys, 0, alpha);
    if (m_kind != SPRITE_BITMAP) return;
    const TextureRef t = GetTexture(frame);
    const int ok = t.IsEntry() ? GR_TPE_Draw(t.entry, colour, 0, 0, x, y, xs, ys, 0, alpha) : GR_Texture_Draw(t.texture, colour, 0, 0, x, y, xs, ys, 0, alpha);
    if (!ok) ReportFailure(this);
}

void CSprite::DrawPart(int frame, uint32_t colour, float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                       float alpha) const {
    if (m_numFrames <= 0 || m_kind != SPRITE_BITMAP) return;
    const TextureRef t = GetTexture(frame);
    const int ok = t.IsEntry() ? GR_TPE_DrawPart(t.entry, colour, left, top, width, height, x, y, xscale, yscale, 0, alpha)
                               : GR_Texture_DrawPart(t.texture, colour, left, top, width, height, x, y, xscale, yscale, 0, alpha);
    if (!ok) ReportFailure(this);
}

// Needs a texture-page entry: a frame held only as an own texture draws nothing.
void CSprite::DrawPos(int frame, uint32_t colour, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      float alpha) const {
    if (m_numFrames <= 0 || m_kind != SPRITE_BITMAP) return;
    const TextureRef t = GetTexture(frame);
    if (!t.IsEntry()) return;
    if (!GR_TPE_DrawPos(t.entry, colour, x1, y1, x2, y2, x3, y3, x4, y4, alpha)) ReportFailure(this);
}

void CSprite::DrawGeneral(int frame, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float width, float height, float x,
                          float y, float xscale, float yscale, float angle, float alpha) const {
    if (m_numFrames <= 0 || m_kind != SPRITE_BITMAP) return;
    const float a = angle * kDegToRad;
    if (!GR_ProjectionState.customOrtho) {
        // The circle through the part's corners: its centre turned with the part
        // (each axis by its own signed scale, so a mirrored part is centred on
        // the side it is drawn to), its radius half the diagonal at the larger
        // absolute scale.
        const float s = sinf(a), c = cosf(a);
        const float lx = 0.5f * xscale * width, ly = 0.5f * yscale * height;
        const float cx = x + c * lx + s * ly, cy = y - s * lx + c * ly;
        const float e = 0.5f * LargerAbs(xscale, yscale) * sqrtf(width * width + height * height);
        if (Culled(cx, cy, e)) return;
    }
    const TextureRef t = GetTexture(frame);
    const int ok = t.IsEntry() ? GR_TPE_DrawGeneral(t.entry, c1, c2, c3, c4, left, top, width, height, x, y, xscale, yscale, a, alpha)
                               : GR_Texture_DrawGeneral(t.texture, c1, c2, c3, c4, left, top, width, height, x, y, xscale, yscale, a, alpha);
    if (!ok) ReportFailure(this);
}

void CSprite::DrawTiled(int frame, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale, float yscale, float areaLeft,
                        float areaTop, float areaWidth, float areaHeight, float alpha) const {
    if (m_numFrames > 0 && m_kind == SPRITE_VECTOR)
        return DrawVectorTiled(frame, htiled, vtiled, colour, x, y, xscale, yscale, areaLeft, areaTop, areaWidth, areaHeight, alpha);
    if (m_numFrames <= 0 || m_kind != SPRITE_BITMAP) return;
    const TextureRef t = GetTexture(frame);
    const float xo = float(m_xOrigin), yo = float(m_yOrigin);
    const int ok = t.IsEntry() ? GR_TPE_DrawTiled(t.entry, htiled, vtiled, colour, xo, yo, x, y, xscale, yscale, areaLeft, areaTop, areaWidth,
                                                  areaHeight, alpha)
                               : GR_Texture_DrawTiled(t.texture, htiled, vtiled, colour, xo, yo, x, y, xscale, yscale, areaLeft, areaTop,
                                                      areaWidth, areaHeight, alpha);
    if (!ok) ReportFailure(this);
}
