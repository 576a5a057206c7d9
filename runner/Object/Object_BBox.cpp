// Bounding boxes: the inclusive box of an instance's collision sprite in room
// pixels, from the sprite's own box, origin, the instance's scale and angle.
#include <algorithm>
#include <cmath>

#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Platform/Angle.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {


// The archive chooses truncation exactly when the collision tree is used
// without box rounding; otherwise coordinates round to nearest, halves to even.
inline bool Truncating() { return g_UseCollisionTree && !g_BoxRounding; }

inline int32_t Fix(float v, bool truncate) {
    return truncate ? static_cast<int32_t>(v) : static_cast<int32_t>(lrintf(v));
}

}  // namespace

CSprite* CInstance::CollisionSprite() const { return Sprite_Get(maskIndex >= 0 ? maskIndex : spriteIndex); }

bool CInstance::HasSpriteOrMask() const { return Sprite_Exists(spriteIndex) || Sprite_Exists(maskIndex); }

void Compute_BoundingBox(CInstance* instance, bool updateIndex) {
    const SBoundingBox old = instance->bbox;
    const CSprite* s = instance->CollisionSprite();
    if (!s) {
        // A one-point box at the truncated position; the index keeps whatever
        // entry it had.
        const int32_t px = static_cast<int32_t>(instance->x), py = static_cast<int32_t>(instance->y);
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
        const float l0 = x + xscale * static_cast<float>(sl - ox);
        const float w = static_cast<float>(sr + 1 - sl);
        const float t0 = y + yscale * static_cast<float>(st - oy);
        const float h = static_cast<float>(sb + 1 - st);
        int32_t l, r, t, b;
        if (truncate) {
            l = static_cast<int32_t>(l0);
            r = static_cast<int32_t>(xscale * w + static_cast<float>(l));
            t = static_cast<int32_t>(t0);
            b = static_cast<int32_t>(yscale * h + static_cast<float>(t));
        } else {
            l = static_cast<int32_t>(lrintf(l0));
            r = static_cast<int32_t>(lrintf(xscale * w + static_cast<float>(l)));
            t = static_cast<int32_t>(lrintf(t0));
            b = static_cast<int32_t>(lrintf(yscale * h + static_cast<float>(t)));
        }
        box = SBoundingBox{std::min(l, r), std::min(t, b), std::max(l, r) - 1, std::max(t, b) - 1};
    } else {
        const float a = instance->imageAngle * kDegToRad;
        const float sn = std::sin(a), cs = std::cos(a);
        const float ax0 = xscale * static_cast<float>(std::min(sl, sr) - ox);
        const float ax1 = xscale * static_cast<float>(std::max(sl, sr) - ox + 1);
        const float ay0 = yscale * static_cast<float>(std::min(st, sb) - oy);
        const float ay1 = yscale * static_cast<float>(std::max(st, sb) - oy + 1);
        const float left0 = x + std::min(ax0 * cs, ax1 * cs) + std::min(ay0 * sn, ay1 * sn);
        const float right0 = x + std::max(ax0 * cs, ax1 * cs) + std::max(ay0 * sn, ay1 * sn);
        const float top0 = y + std::min(ay0 * cs, ay1 * cs) - std::max(ax0 * sn, ax1 * sn);
        const float bottom0 = y + std::max(ay0 * cs, ay1 * cs) - std::min(ax0 * sn, ax1 * sn);
        box = SBoundingBox{Fix(left0, truncate), Fix(top0, truncate), Fix(right0, truncate) - 1, Fix(bottom0, truncate) - 1};
    }
    instance->bbox = box;
    if (s->m_precise) instance->flags |= INSTANCE_PRECISE;
    else instance->flags &= ~INSTANCE_PRECISE;
    instance->flags &= ~INSTANCE_BBOX_DIRTY;
    if (updateIndex) CollisionTree_UpdateInstance(instance, old);
}

void CInstance::ComputeBoundingBox(bool updateIndex) { Compute_BoundingBox(this, updateIndex); }

void CInstance::GetRotatedCorners(double corners[8]) const {
    const CSprite* s = CollisionSprite();
    const int32_t sl = s ? s->m_bbox.left : 0, st = s ? s->m_bbox.top : 0;
    const int32_t sr = s ? s->m_bbox.right : 0, sb = s ? s->m_bbox.bottom : 0;
    const int32_t ox = s ? s->m_xOrigin : 0, oy = s ? s->m_yOrigin : 0;
    const float px0 = imageXScale * static_cast<float>(std::min(sl, sr) - ox);
    const float px1 = imageXScale * static_cast<float>(std::max(sl, sr) - ox + 1);
    const float py0 = imageYScale * static_cast<float>(std::min(st, sb) - oy);
    const float py1 = imageYScale * static_cast<float>(std::max(st, sb) - oy + 1);
    const float a = imageAngle * kDegToRad;
    const float sn = std::sin(a), cs = std::cos(a);
    const float xs[4] = {px0, px1, px1, px0};
    const float ys[4] = {py0, py0, py1, py1};
    for (int i = 0; i < 4; ++i) {
        corners[2 * i] = static_cast<double>(x - 0.5f + xs[i] * cs + ys[i] * sn);
        corners[2 * i + 1] = static_cast<double>(y - 0.5f + ys[i] * cs - xs[i] * sn);
    }
}
