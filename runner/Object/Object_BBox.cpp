// Bounding boxes: the inclusive box of an instance's collision sprite in room
// pixels, from the sprite's own box, origin, the instance's scale and angle.
#include <algorithm>
#include <cmath>

#include "Debug/Profiler.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Platform/Angle.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {


// The archive chooses truncation exactly when the collision tree is used
// without box rounding; otherwise coordinates round to nearest, halves to even.
inline bool Truncating() { return g_UseCollisionTree && !g_BoxRounding; }

// A box coordinate: truncated, or rounded to nearest with halves to even. A
// position, scale or angle may be anything a script or a file gave, so NaN
// gives 0 and a value beyond int32 saturates rather than leave the conversion
// undefined.
inline int32_t Fix(float v, bool truncate) {
    if (!(v == v)) return 0;
    if (!truncate) v = nearbyintf(v);
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The inclusive edge one pixel before an exclusive one, kept inside int32.
inline int32_t Before(int32_t edge) { return edge == INT32_MIN ? edge : edge - 1; }

// a - b of two sprite values (box edges, origins, sizes), which the archive or
// a script may set anywhere in int32: taken in 64 bits so it cannot overflow.
inline float Span(int32_t a, int32_t b) { return static_cast<float>(int64_t(a) - int64_t(b)); }

void ComputeBox(CInstance* instance, bool updateIndex) {
    const SBoundingBox old = instance->bbox;
    const CSprite* s = instance->CollisionSprite();
    if (!s) {
        // A one-point box at the truncated position; the index keeps whatever
        // entry it had.
        const int32_t px = Fix(instance->x, true), py = Fix(instance->y, true);
        instance->bbox = SBoundingBox{px, py, px, py};
        instance->flags &= ~(INSTANCE_BBOX_DIRTY | INSTANCE_PRECISE);
        return;
    }
    const bool truncate = Truncating();
    const float x = instance->x, y = instance->y;
    const float xscale = instance->imageXScale, yscale = instance->imageYScale;
    const int32_t sl = s->m_bbox.left, st = s->m_bbox.top, sr = s->m_bbox.right, sb = s->m_bbox.bottom;
    const int32_t ox = s->m_xOrigin, oy = s->m_yOrigin;
    SBoundingBox box;
    if (instance->imageAngle == 0.0f) {
        const float l0 = x + xscale * Span(sl, ox);
        const float w = Span(sr, sl) + 1.0f;
        const float t0 = y + yscale * Span(st, oy);
        const float h = Span(sb, st) + 1.0f;
        const int32_t l = Fix(l0, truncate);
        const int32_t r = Fix(xscale * w + static_cast<float>(l), truncate);
        const int32_t t = Fix(t0, truncate);
        const int32_t b = Fix(yscale * h + static_cast<float>(t), truncate);
        box = SBoundingBox{std::min(l, r), std::min(t, b), Before(std::max(l, r)), Before(std::max(t, b))};
    } else {
        const float a = instance->imageAngle * kDegToRad;
        const float sn = std::sin(a), cs = std::cos(a);
        const float ax0 = xscale * Span(std::min(sl, sr), ox);
        const float ax1 = xscale * (Span(std::max(sl, sr), ox) + 1.0f);
        const float ay0 = yscale * Span(std::min(st, sb), oy);
        const float ay1 = yscale * (Span(std::max(st, sb), oy) + 1.0f);
        const float left0 = x + std::min(ax0 * cs, ax1 * cs) + std::min(ay0 * sn, ay1 * sn);
        const float right0 = x + std::max(ax0 * cs, ax1 * cs) + std::max(ay0 * sn, ay1 * sn);
        const float top0 = y + std::min(ay0 * cs, ay1 * cs) - std::max(ax0 * sn, ax1 * sn);
        const float bottom0 = y + std::max(ay0 * cs, ay1 * cs) - std::min(ax0 * sn, ax1 * sn);
        box = SBoundingBox{Fix(left0, truncate), Fix(top0, truncate), Before(Fix(right0, truncate)), Before(Fix(bottom0, truncate))};
    }
    instance->bbox = box;
    if (s->m_precise) instance->flags |= INSTANCE_PRECISE;
    else instance->flags &= ~INSTANCE_PRECISE;
    instance->flags &= ~INSTANCE_BBOX_DIRTY;
    if (updateIndex) CollisionTree_UpdateInstance(instance, old);
}

}  // namespace

CSprite* CInstance::CollisionSprite() const { return Sprite_Get(maskIndex >= 0 ? maskIndex : spriteIndex); }

bool CInstance::HasSpriteOrMask() const { return Sprite_Exists(spriteIndex) || Sprite_Exists(maskIndex); }

void Compute_BoundingBox(CInstance* instance, bool updateIndex) {
    Profiler_Section(ePS_Compute_BoundingBox, [&] { ComputeBox(instance, updateIndex); });
}

void CInstance::ComputeBoundingBox(bool updateIndex) { Compute_BoundingBox(this, updateIndex); }

void CInstance::GetRotatedCorners(double corners[8]) const {
    const CSprite* s = CollisionSprite();
    const int32_t sl = s ? s->m_bbox.left : 0, st = s ? s->m_bbox.top : 0;
    const int32_t sr = s ? s->m_bbox.right : 0, sb = s ? s->m_bbox.bottom : 0;
    const int32_t ox = s ? s->m_xOrigin : 0, oy = s ? s->m_yOrigin : 0;
    const float px0 = imageXScale * Span(std::min(sl, sr), ox);
    const float px1 = imageXScale * (Span(std::max(sl, sr), ox) + 1.0f);
    const float py0 = imageYScale * Span(std::min(st, sb), oy);
    const float py1 = imageYScale * (Span(std::max(st, sb), oy) + 1.0f);
    const float a = imageAngle * kDegToRad;
    const float sn = std::sin(a), cs = std::cos(a);
    const float xs[4] = {px0, px1, px1, px0};
    const float ys[4] = {py0, py0, py1, py1};
    for (int i = 0; i < 4; ++i) {
        corners[2 * i] = static_cast<double>(x - 0.5f + xs[i] * cs + ys[i] * sn);
        corners[2 * i + 1] = static_cast<double>(y - 0.5f + ys[i] * cs - xs[i] * sn);
    }
}
