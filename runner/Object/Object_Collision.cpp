// The collision switches and the collision tests. Each test runs in stages,
// each cheaper than the next and able to answer no: the bounding box, the
// rotated rectangle for sprites of that kind, then (precise asked and the
// sprite has masks) the sprite's per-pixel test. Nothing here allocates.
#include "Object/Object_Collision.h"

#include <algorithm>
#include <cmath>

#include "Debug/Profiler.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Physics.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

bool g_UseCollisionTree = true;
bool g_BoxRounding = true;
bool CollisionTree_AllInstances = false;

namespace {

// ---- separating axes ----------------------------------------------------------------
// Axis of the edge p -> q: the edge's unit normal, computed in 32-bit floats.
struct SAxis {
    float x, y;
};

// Returns the unit normal (-dy, dx) / len of the edge; for example the edge (0,0) -> (3,4) gives
// len 5 and the axis (-0.8, 0.6).
SAxis EdgeAxis(const double* p, const double* q) {
    const float dx = static_cast<float>(q[0] - p[0]), dy = static_cast<float>(q[1] - p[1]);
    const float len = std::sqrt(dx * dx + dy * dy);
    return SAxis{-dy / len, dx / len};
}

// Projections are computed wide and compared narrowed.
inline float Project(const SAxis& axis, double x, double y) {
    // The dot product of the point with the axis, taken in doubles and only then narrowed to
    // float.
    return static_cast<float>(x * static_cast<double>(axis.x) + y * static_cast<double>(axis.y));
}

// Seeds both bounds with corner 0 and widens them over corners 1 to 3, so lo and hi are the quad's
// extent along the axis.
void ProjectQuad(const SAxis& axis, const double q[8], float& lo, float& hi) {
    lo = hi = Project(axis, q[0], q[1]);
    for (int i = 1; i < 4; ++i) {
        const float p = Project(axis, q[2 * i], q[2 * i + 1]);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
}

// ---- instance preparation ---------------------------------------------------------------

inline bool Truncating() { return g_UseCollisionTree && !g_BoxRounding; }

// Truncation goes toward zero while lrintf rounds to nearest: 2.7 gives 2 or 3, and -2.7 gives -2
// or -3, depending on the two switches.
inline int32_t Place(float v) { return Truncating() ? static_cast<int32_t>(v) : static_cast<int32_t>(lrintf(v)); }

// Asks the skeleton for the instance's box; when it has one the box is fresh
// and the shape counts as precise.
void TakeSkeletonBox(CInstance* instance) {
    // When the skeleton supplies a box, clearing INSTANCE_BBOX_DIRTY keeps the UpdateBox call that
    // follows from overwriting it with a computed one.
    int32_t box[4];
    if (instance->pSkeletonAnimation && Skeleton_GetBoundingBox(instance->pSkeletonAnimation, instance, box)) {
        instance->bbox = SBoundingBox{box[0], box[1], box[2], box[3]};
        instance->flags = (instance->flags & ~INSTANCE_BBOX_DIRTY) | INSTANCE_PRECISE;
    }
}

// Builds the skeleton animation lazily, only for skeleton sprites, so that TakeSkeletonBox, run
// next, can find it.
void MakeSkeletonIfDue(CInstance* instance) {
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    if (sprite && sprite->m_kind == SPRITE_SKELETON && !instance->pSkeletonAnimation) instance->GetSkeletonAnimation();
}

inline void UpdateBox(CInstance* instance) {
    if (instance->flags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
}

// The shared first steps of the shape tests: the collision sprite with at
// least one frame, or null for no hit.
CSprite* Prelude(CInstance* instance) {
    // The order matters: the skeleton must exist before its box is asked for, and a box is
    // computed only when no fresh skeleton box cleared the dirty flag.
    MakeSkeletonIfDue(instance);
    TakeSkeletonBox(instance);
    UpdateBox(instance);
    // The deleted check comes after the box refresh, so even a deleted instance gets its box
    // brought up to date.
    if (instance->IsDeleted()) return nullptr;
    CSprite* sprite = instance->CollisionSprite();
    if (!sprite || sprite->m_numFrames < 1) return nullptr;
    return sprite;
}

inline SRect BoxRect(const SBoundingBox& b) { return SRect{b.left, b.top, b.right, b.bottom}; }
// imageIndex is truncated toward zero to pick the frame.
inline int Frame(const CInstance* instance) { return static_cast<int>(instance->imageIndex); }

// Box stage of the rectangle, ellipse and segment tests.
bool MissesBox(const SBoundingBox& b, float x1, float y1, float x2, float y2) {
    // right and bottom are inclusive pixel edges, so +1 gives the exclusive edge. With left 10 and
    // right 19 the box covers x in [10, 20), so a shape whose smaller x is 20 misses; the order of
    // the two corners does not matter.
    return std::min(x1, x2) >= static_cast<float>(b.right + 1) || std::max(x1, x2) < static_cast<float>(b.left) ||
           std::min(y1, y2) >= static_cast<float>(b.bottom + 1) || std::max(y1, y2) < static_cast<float>(b.top);
}

// Edges are inclusive: a.right 5 with b.left 5 share a column and count as touching.
inline bool BoxesApart(const SBoundingBox& a, const SBoundingBox& b) {
    return b.left > a.right || b.right < a.left || b.top > a.bottom || b.bottom < a.top;
}

}  // namespace

// ---- quads --------------------------------------------------------------------------------

int Collision_QuadQuad(const double a[8], const double b[8]) {
    const double* quads[2] = {a, b};
    // Only edges 0 and 1 of each quad give axes. Opposite edges of a ring-ordered rectangle are
    // parallel, so these four normals cover every separating direction.
    for (const double* q : quads)
        for (int e = 0; e < 2; ++e) {
            const SAxis axis = EdgeAxis(q + 2 * e, q + 2 * e + 2);
            float minA, maxA, minB, maxB;
            ProjectQuad(axis, a, minA, maxA);
            ProjectQuad(axis, b, minB, maxB);
            if (maxB <= minA || maxA <= minB) return 0;
        }
    return 1;
}

int Collision_QuadPoint(const double a[8], double px, double py) {
    for (int e = 0; e < 2; ++e) {
        const SAxis axis = EdgeAxis(a + 2 * e, a + 2 * e + 2);
        float minA, maxA;
        ProjectQuad(axis, a, minA, maxA);
        const float p = Project(axis, px, py);
        // Strict comparisons: a point lying exactly on an edge's projection bound is outside.
        if (!(minA < p && p < maxA)) return 0;
    }
    return 1;
}

int Collision_QuadEllipse(double a[8], double centre[2], double rx, double ry) {
    // Squeezing x by ry / rx turns the ellipse into a circle of radius |ry|.
    const double k = std::fabs(ry / rx);
    // The corners and centre are changed in place, so callers pass copies. For example rx 4 and ry
    // 2 give k 0.5, so a corner at x 8 moves to 4 and the circle radius is 2.
    for (int i = 0; i < 4; ++i) a[2 * i] *= k;
    centre[0] *= k;
    const float r = static_cast<float>(std::fabs(ry));
    for (int e = 0; e < 2; ++e) {
        const SAxis axis = EdgeAxis(a + 2 * e, a + 2 * e + 2);
        float minA, maxA;
        ProjectQuad(axis, a, minA, maxA);
        const float p = Project(axis, centre[0], centre[1]);
        // The circle's projection [p - r, p + r] must overlap the quad's [minA, maxA] strictly on
        // both edge axes; the axes come from the scaled corners, which are still a parallelogram.
        if (!(maxA > p - r && p + r > minA)) return 0;
    }
    return 1;
}

int Collision_QuadSegment(const double a[8], double px, double py, double qx, double qy) {
    const double segment[4] = {px, py, qx, qy};
    // Axes are two edges of the quad plus the segment's own normal.
    SAxis axes[3] = {EdgeAxis(a, a + 2), EdgeAxis(a + 2, a + 4), EdgeAxis(segment, segment + 2)};
    // A segment of no length has no axis of its own.
    const int count = (px == qx && py == qy) ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        float minA, maxA;
        ProjectQuad(axes[i], a, minA, maxA);
        const float s0 = Project(axes[i], px, py), s1 = Project(axes[i], qx, qy);
        const float minS = std::min(s0, s1), maxS = std::max(s0, s1);
        if (!(maxS > minA && maxA > minS)) return 0;
    }
    return 1;
}

// ---- instance against shapes -------------------------------------------------------------

int CInstance::CollisionPoint(CInstance* instance, bool precise, float px, float py) {
    CSprite* s = Prelude(instance);
    if (!s) return 0;
    const SBoundingBox& b = instance->bbox;
    // A half-open box test: the point must lie in [left, right + 1) by [top, bottom + 1).
    if (!(static_cast<float>(b.left) <= px && px < static_cast<float>(b.right + 1) && static_cast<float>(b.top) <= py &&
          py < static_cast<float>(b.bottom + 1)))
        return 0;
    if (s->m_rotatedRect) {
        double corners[8];
        instance->GetRotatedCorners(corners);
        if (!Collision_QuadPoint(corners, px, py)) return 0;
    }
    // The mask stage here depends on the sprite's m_precise, while the other shape tests read the
    // instance's INSTANCE_PRECISE flag.
    if (!precise || !s->m_precise) return 1;
    // A skeleton's own shape is its bounding polygons.
    if (instance->pSkeletonAnimation) return Skeleton_CollidePoint(instance->pSkeletonAnimation, instance, px, py);
    // The instance position and the point are rounded to whole pixels before the mask is sampled.
    return s->PointInMask(Frame(instance), BoxRect(b), static_cast<int>(lrintf(instance->x)), static_cast<int>(lrintf(instance->y)),
                          static_cast<float>(lrintf(px)), static_cast<float>(lrintf(py)), instance->imageXScale, instance->imageYScale,
                          instance->imageAngle);
}

int CInstance::CollisionRectangle(CInstance* instance, bool precise, float x1, float y1, float x2, float y2) {
    CSprite* s = Prelude(instance);
    if (!s) return 0;
    const SBoundingBox& b = instance->bbox;
    if (MissesBox(b, x1, y1, x2, y2)) return 0;
    if (s->m_rotatedRect) {
        double corners[8];
        instance->GetRotatedCorners(corners);
        const double rect[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
        if (!Collision_QuadQuad(corners, rect)) return 0;
    }
    if (!precise || !(instance->flags & INSTANCE_PRECISE)) return 1;
    if (instance->pSkeletonAnimation) return Skeleton_CollideRectangle(instance->pSkeletonAnimation, instance, x1, y1, x2, y2);
    // The rectangle is normalised to min/max corners and rounded, so its argument order does not
    // matter to the mask.
    const SRect rect{static_cast<int>(lrintf(std::min(x1, x2))), static_cast<int>(lrintf(std::min(y1, y2))),
                     static_cast<int>(lrintf(std::max(x1, x2))), static_cast<int>(lrintf(std::max(y1, y2)))};
    return s->RectInMask(Frame(instance), BoxRect(b), static_cast<int>(lrintf(instance->x)), static_cast<int>(lrintf(instance->y)), rect,
                         instance->imageXScale, instance->imageYScale, instance->imageAngle);
}

int CInstance::CollisionEllipse(CInstance* instance, bool precise, float x1, float y1, float x2, float y2) {
    CSprite* s = Prelude(instance);
    if (!s) return 0;
    const SBoundingBox& b = instance->bbox;
    if (MissesBox(b, x1, y1, x2, y2)) return 0;
    // An ellipse whose rounded width or height is zero is tested as its rectangle.
    if (lrintf(x1) == lrintf(x2) || lrintf(y1) == lrintf(y2)) return CollisionRectangle(instance, precise, x1, y1, x2, y2);
    const int32_t L = static_cast<int32_t>(lrintf(std::min(x1, x2))), T = static_cast<int32_t>(lrintf(std::min(y1, y2)));
    const int32_t R = static_cast<int32_t>(lrintf(std::max(x1, x2))), B = static_cast<int32_t>(lrintf(std::max(y1, y2)));
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    const bool outsideX = cx < static_cast<float>(b.left) || cx > static_cast<float>(b.right);
    const bool outsideY = cy < static_cast<float>(b.top) || cy > static_cast<float>(b.bottom);
    // This branch runs only when the centre is outside the box on both axes. Example: ellipse
    // rectangle 0..10 by 0..10 gives ex 5 and rx 5; the box corner (9,9) gives u = w = 0.8, and
    // 1.28 > 1 means outside.
    if (outsideX && outsideY) {
        // The box lies off a corner of the ellipse's rectangle: it touches only
        // when one of its corners is inside the ellipse.
        const int32_t ex = (R + L) / 2, ey = (B + T) / 2, rx = (R - L) / 2, ry = (B - T) / 2;
        const int32_t xs[4] = {b.left, b.right, b.right, b.left}, ys[4] = {b.top, b.top, b.bottom, b.bottom};
        bool anyInside = false;
        for (int i = 0; i < 4 && !anyInside; ++i) {
            const double u = static_cast<double>(xs[i] - ex) / rx, w = static_cast<double>(ys[i] - ey) / ry;
            anyInside = !(u * u + w * w > 1.0);
        }
        if (!anyInside) return 0;
    }
    if (s->m_rotatedRect) {
        double corners[8];
        instance->GetRotatedCorners(corners);
        double centre[2] = {cx, cy};
        // Half-widths are passed as doubles; the corners and centre are local copies, which
        // Collision_QuadEllipse scales.
        if (!Collision_QuadEllipse(corners, centre, std::fabs(x1 - x2) * 0.5, std::fabs(y1 - y2) * 0.5)) return 0;
    }
    if (!precise || !(instance->flags & INSTANCE_PRECISE)) return 1;
    if (instance->pSkeletonAnimation)
        return Skeleton_CollideEllipse(instance->pSkeletonAnimation, instance, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                                       std::max(y1, y2));
    return s->EllipseInMask(Frame(instance), BoxRect(b), static_cast<int>(lrintf(instance->x)), static_cast<int>(lrintf(instance->y)),
                            SRect{L, T, R, B}, instance->imageXScale, instance->imageYScale, instance->imageAngle);
}

int CInstance::CollisionLine(CInstance* instance, bool precise, float x1, float y1, float x2, float y2) {
    CSprite* s = Prelude(instance);
    if (!s) return 0;
    const SBoundingBox& b = instance->bbox;
    if (MissesBox(b, x1, y1, x2, y2)) return 0;
    // Orders the ends so that (nx, ny) has the smaller x, for the clipping below.
    float nx = x1, ny = y1, fx = x2, fy = y2;
    if (x2 < x1) {
        nx = x2, ny = y2, fx = x1, fy = y1;
    }
    const float left = static_cast<float>(b.left), right1 = static_cast<float>(b.right + 1);
    if (nx < left) {
        // Moves the near end onto the box's left edge along a slope whose deltas each get +1.
        // Example: (0,0) -> (9,9) with left 5 gives slope 10/10 = 1, so ny becomes 5.
        ny = ny + (fy + 1 - ny) / (fx + 1 - nx) * (left - nx);
        nx = left;
    }
    if (fx > right1) {
        // Uses nx and ny as already clipped above, so the right clip follows the left one.
        fy = fy + (fy + 1 - ny) / (fx + 1 - nx) * (right1 - fx);
        fx = right1;
    }
    const float top = static_cast<float>(b.top), bottom1 = static_cast<float>(b.bottom + 1);
    // If both clipped ends lie above the box, or both below it, the segment misses.
    if ((ny < top && fy < top) || (ny >= bottom1 && fy >= bottom1)) return 0;
    if (s->m_rotatedRect) {
        double corners[8];
        instance->GetRotatedCorners(corners);
        if (!Collision_QuadSegment(corners, nx, ny, fx, fy)) return 0;
    }
    if (!precise || !(instance->flags & INSTANCE_PRECISE)) return 1;
    // The skeleton gets the original ends, while the mask test below gets the clipped, rounded
    // ones.
    if (instance->pSkeletonAnimation) return Skeleton_CollideLine(instance->pSkeletonAnimation, instance, x1, y1, x2, y2);
    return s->LineInMask(Frame(instance), BoxRect(b), static_cast<int>(lrintf(instance->x)), static_cast<int>(lrintf(instance->y)),
                         static_cast<int>(lrintf(nx)), static_cast<int>(lrintf(ny)), static_cast<int>(lrintf(fx)),
                         static_cast<int>(lrintf(fy)), instance->imageXScale, instance->imageYScale, instance->imageAngle);
}

// ---- instance against instance ------------------------------------------------------------

int CInstance::CollisionSkeleton(CInstance* a, CInstance* b, bool precise) {
    MakeSkeletonIfDue(a);
    MakeSkeletonIfDue(b);
    TakeSkeletonBox(a);
    TakeSkeletonBox(b);
    UpdateBox(a);
    UpdateBox(b);
    if (BoxesApart(a->bbox, b->bbox)) return 0;
    // Only b's sprite is checked: a is the skeleton, and its shape decides the precise stage.
    const CSprite* sb = b->CollisionSprite();
    if (!sb || sb->m_numFrames < 1) return 0;
    // Past the boxes the skeleton's own shape decides: against the other
    // skeleton's polygons, or the other sprite's mask.
    if (!precise || !(a->flags & INSTANCE_PRECISE)) return 1;
    return Skeleton_CollideInstance(a->pSkeletonAnimation, a, b);
}

namespace {

int CollideInstances(CInstance* a, CInstance* b, bool precise) {
    // The same instance, a null instance or a deleted one never collides.
    if (a == b || !a || !b || a->IsDeleted() || b->IsDeleted()) return 0;
    MakeSkeletonIfDue(a);
    // A skeleton without its own mask goes to the skeleton test. For b the arguments are swapped
    // so that the skeleton always comes first; a is checked first.
    if (a->pSkeletonAnimation && a->maskIndex < 0) return CInstance::CollisionSkeleton(a, b, precise);
    MakeSkeletonIfDue(b);
    if (b->pSkeletonAnimation && b->maskIndex < 0) return CInstance::CollisionSkeleton(b, a, precise);
    UpdateBox(b);
    UpdateBox(a);
    if (BoxesApart(a->bbox, b->bbox)) return 0;
    CSprite* sa = a->CollisionSprite();
    CSprite* sb = b->CollisionSprite();
    if (!sa || !sb || sa->m_numFrames < 1 || sb->m_numFrames < 1) return 0;
    const bool anyPrecise = sa->m_precise || sb->m_precise;
    // With neither sprite a rotated rectangle and no mask stage asked for, overlapping boxes are
    // the answer.
    if (!sa->m_rotatedRect && !sb->m_rotatedRect && (!precise || !anyPrecise)) return 1;
    double ca[8], cb[8];
    // Both sets of corners are taken even when only one sprite is a rotated rectangle.
    a->GetRotatedCorners(ca);
    b->GetRotatedCorners(cb);
    const int quads = Collision_QuadQuad(ca, cb);
    // A quad miss gives 0; without precise the quad result stands.
    if (!quads || !precise) return quads;
    if (!anyPrecise) return 1;
    return Profiler_Section(ePS_PreciseCollision, [&] {
        // Positions go through Place, so the switches choose truncation or rounding here, unlike
        // the single-shape mask tests, which always round.
        return CSprite::PreciseCollision(sa, Frame(a), BoxRect(a->bbox), Place(a->x), Place(a->y), sb, Frame(b), BoxRect(b->bbox),
                                         Place(b->x), Place(b->y), a->imageXScale, a->imageYScale, a->imageAngle, b->imageXScale,
                                         b->imageYScale, b->imageAngle);
    });
}

}  // namespace

int Collision_Instance(CInstance* a, CInstance* b, bool precise) {
    // The test's result passes through the profiler section unchanged.
    return Profiler_Section(ePS_Collision_Instance, [&] { return CollideInstances(a, b, precise); });
}
