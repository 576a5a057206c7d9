// Skeleton bounds and collisions: the instance box from the bounding
// polygons, the precise tests against points, lines, rectangles, ellipses,
// other skeletons and sprite masks, and the slots under a point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_SpriteData.h"
#include "Animation/Animation_State.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Physics.h"
#include "Run/Run_Motion.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_DsList.h"

namespace {

// True only when all four values are finite; Overlap uses it to reject NaN or infinite extents
// before anything is converted to an integer.
bool Finite(float a, float b, float c, float d) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d); }

// The integer pixel rectangle both rectangles cover, clipped to the room so
// that a huge extent cannot make the pixel walk endless; false when empty or
// not finite.
bool Overlap(const spSkeletonBounds* b, float x1, float y1, float x2, float y2, int64_t& left, int64_t& top, int64_t& right, int64_t& bottom) {
    if (!Finite(b->minX, b->minY, b->maxX, b->maxY) || !Finite(x1, y1, x2, y2)) return false;
    // The overlap is the larger of the two minimums and the smaller of the two maximums on each
    // axis, so bounds 80..140 against a rectangle 100..300 give 100..140.
    const double l = std::max<double>(b->minX, x1), r = std::min<double>(b->maxX, x2);
    const double t = std::max<double>(b->minY, y1), d = std::min<double>(b->maxY, y2);
    int32_t roomW = 0, roomH = 0;
    Run_RoomSize(&roomW, &roomH);
    // A room size that is zero or negative falls back to 16384 pixels as the far limit.
    const double limitW = roomW > 0 ? roomW : 16384.0, limitH = roomH > 0 ? roomH : 16384.0;
    // Starting at -1 rather than 0 keeps a pixel column or row just left of or above the room; the
    // int64_t conversion truncates toward zero, so 12.9 becomes 12.
    left = int64_t(std::max(l, -1.0)), right = int64_t(std::min(r, limitW));
    top = int64_t(std::max(t, -1.0)), bottom = int64_t(std::min(d, limitH));
    return left <= right && top <= bottom;
}

// Signed side test of point p against the directed line from a to b: zero on the line and opposite
// signs on the two sides, so a=(0,0), b=(10,0), p=(5,2) gives 0*5 + (-10)*2 = -20.
float Edge(float ax, float ay, float bx, float by, float px, float py) { return (by - ay) * (px - ax) + (ax - bx) * (py - ay); }

}  // namespace

// Poses the skeleton at the given frame and transform and reports the bounds as whole pixels in
// order minX, minY, maxX, maxY; false when there are no bounding polygons or the pose fails.
bool CSkeletonAnimation::GetBoundingBox(int32_t box[4], float frame, float x, float y, float xscale, float yscale, float angle) {
    if (!m_bounds || m_bounds->count == 0) return false;
    // The pose is taken for g_CurrentSkeletonInstance, which Skeleton_GetBoundingBox sets for the
    // duration of the call.
    if (!UpdateToFrame(g_CurrentSkeletonInstance, nullptr, frame, x, y, xscale, yscale, angle)) return false;
    const float v[4] = {m_bounds->minX, m_bounds->minY, m_bounds->maxX, m_bounds->maxY};
    for (int i = 0; i < 4; ++i) {
        // Adds 0.5 and truncates toward zero, so 10.5 gives 11 while -10.7 gives -10; NaN or
        // infinity becomes 0 and anything else is clamped into the int32 range.
        const double r = std::trunc(double(v[i]) + 0.5);
        box[i] = !std::isfinite(r) ? 0 : int32_t(std::clamp(r, -2147483648.0, 2147483647.0));
    }
    return true;
}

// Refreshes the world transform and the bounds from the pose the skeleton already has, without
// moving to a frame; the polygon count it checks is the one from the previous refresh.
bool CSkeletonAnimation::GetMinMax(float* minX, float* minY, float* maxX, float* maxY) {
    if (!m_bounds || m_bounds->count == 0) return false;
    spSkeleton_updateWorldTransform(m_skeleton);
    spSkeletonBounds_update(m_bounds, m_skeleton, 1);
    *minX = m_bounds->minX, *minY = m_bounds->minY, *maxX = m_bounds->maxX, *maxY = m_bounds->maxY;
    return true;
}

// Returns the polygon count after refreshing the bounds from the current pose; 0 when there are no
// bounds or no skeleton.
int CSkeletonAnimation::GetBoundsCount() {
    if (!m_bounds || !m_skeleton) return 0;
    spSkeleton_updateWorldTransform(m_skeleton);
    spSkeletonBounds_update(m_bounds, m_skeleton, 1);
    return m_bounds->count;
}

// Copies bounding polygon index's name and vertices after a refresh; count receives vertex pairs,
// while capacity limits the floats copied, so a four-point polygon reports 4 but fills only 6
// floats when capacity is 6.
bool CSkeletonAnimation::GetBounds(int index, const char** name, int* count, float* vertices, int capacity) {
    if (index < 0 || !m_bounds || index >= m_bounds->count) return false;
    spSkeleton_updateWorldTransform(m_skeleton);
    spSkeletonBounds_update(m_bounds, m_skeleton, 1);
    // The refresh can change the polygon count, so the index is checked a second time against the
    // new count.
    if (index >= m_bounds->count) return false;
    if (name) *name = m_bounds->boundingBoxes[size_t(index)]->name.c_str();
    const spPolygon& p = m_bounds->polygons[size_t(index)];
    if (count) *count = p.count / 2;
    if (vertices)
        for (int i = 0; i < p.count && i < capacity; ++i) vertices[i] = p.vertices[size_t(i)];
    return true;
}

// Poses the skeleton at the frame and transform, then reports whether the point lies in any
// bounding polygon.
bool CSkeletonAnimation::CollidePoint(float frame, float x, float y, float xs, float ys, float angle, float px, float py) {
    if (!UpdateToFrame(nullptr, nullptr, frame, x, y, xs, ys, angle)) return false;
    return spSkeletonBounds_containsPoint(m_bounds, px, py) != nullptr;
}

bool CSkeletonAnimation::CollideLine(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2, float y2) {
    if (!UpdateToFrame(nullptr, nullptr, frame, x, y, xs, ys, angle)) return false;
    return spSkeletonBounds_intersectsSegment(m_bounds, x1, y1, x2, y2) != nullptr;
}

bool CSkeletonAnimation::CollideRectangle(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2,
                                          float y2) {
    if (!UpdateToFrame(nullptr, nullptr, frame, x, y, xs, ys, angle)) return false;
    // Five segments are tested: the diagonal from (x1, y1) to (x2, y2), then the four sides in
    // turn; a hit needs one of them to meet a bounding polygon.
    const float segments[5][4] = {{x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
    for (const auto& s : segments)
        if (spSkeletonBounds_intersectsSegment(m_bounds, s[0], s[1], s[2], s[3])) return true;
    return false;
}

// Poses both skeletons, then tests every edge of the other skeleton's polygons against this
// skeleton's polygons; a hit counts only where an edge meets one of them.
bool CSkeletonAnimation::CollideSkeleton(float frame, float x, float y, float xs, float ys, float angle, CSkeletonAnimation* other,
                                         float oframe, float ox, float oy, float oxs, float oys, float oangle) {
    if (!other || !UpdateToFrame(nullptr, nullptr, frame, x, y, xs, ys, angle)) return false;
    if (!other->UpdateToFrame(nullptr, nullptr, oframe, ox, oy, oxs, oys, oangle) || !other->m_bounds) return false;
    for (int p = 0; p < other->m_bounds->count; ++p) {
        const spPolygon& poly = other->m_bounds->polygons[size_t(p)];
        for (int i = 0; i + 1 < poly.count; i += 2) {
            // The modulo closes each polygon: with 8 floats (four points), the edge starting at
            // i=6 ends at j=0.
            const int j = (i + 2) % poly.count;
            if (spSkeletonBounds_intersectsSegment(m_bounds, poly.vertices[size_t(i)], poly.vertices[size_t(i) + 1], poly.vertices[size_t(j)],
                                                   poly.vertices[size_t(j) + 1]))
                return true;
        }
    }
    return false;
}

// Walks every integer pixel of the overlap between the ellipse box and the skeleton bounds, keeps
// pixels inside the ellipse and inside the skeleton's bounds rectangle, and checks each kept pixel
// against the bounding polygons.
bool CSkeletonAnimation::CollideEllipse(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2,
                                        float y2) {
    if (!UpdateToFrame(nullptr, nullptr, frame, x, y, xs, ys, angle) || !m_bounds) return false;
    int64_t left, top, right, bottom;
    if (!Overlap(m_bounds, x1, y1, x2, y2, left, top, right, bottom)) return false;
    // The ellipse's box as whole numbers, clamped first: a huge box must not overflow.
    auto whole = [](float v) { return int64_t(!(v > -1e15f) ? -1e15f : v > 1e15f ? 1e15f : v); };
    // For x1=10 and x2=30, cx=20 and rx=10, so pixel column 25 gives u=0.5.
    const int64_t cx = (whole(x1) + whole(x2)) / 2, cy = (whole(y1) + whole(y2)) / 2;
    const int64_t rx = (whole(x2) - whole(x1)) / 2, ry = (whole(y2) - whole(y1)) / 2;
    const float W = m_bounds->maxX - m_bounds->minX, H = m_bounds->maxY - m_bounds->minY;
    // The skeleton origin's offset from the bounds corner, used to place the bounds rectangle
    // relative to x and y.
    const float ox = m_skeleton->x - m_bounds->minX, oy = m_skeleton->y - m_bounds->minY;
    // With no scale and no rotation, the bounds rectangle test reduces to integer offsets from sx
    // and sy.
    const bool plain = xs == 1 && ys == 1 && std::fabs(angle) < 0.0001f;
    const float a = angle * float(M_PI) / 180.0f;
    const float s = sinf(a), c = cosf(a);
    // For x=100, skeleton x=100 and minX=80, ox=20 and sx=int(79.5)=79, so columns 79 up to 79+W
    // pass the plain test.
    const int64_t sx = int64_t(x - 0.5f - ox), sy = int64_t(y - 0.5f - oy);
    for (int64_t i = left; i <= right; ++i)
        for (int64_t j = top; j <= bottom; ++j) {
            // A zero radius leaves that term at 0, so a flat ellipse keeps its whole span on the
            // other axis.
            const double u = rx ? double(i - cx) / double(rx) : 0.0, v = ry ? double(j - cy) / double(ry) : 0.0;
            if (u * u + v * v > 1) continue;
            if (plain) {
                if (!(i - sx >= 0 && float(i - sx) < W && j - sy >= 0 && float(j - sy) < H)) continue;
            } else {
                // Undoes the rotation and scale about (x, y) to find the pixel's place in the
                // unscaled bounds rectangle.
                const float lx = std::floor(((float(j) - y) * s + (float(i) - x) * c) / xs + ox);
                const float ly = std::floor(((float(j) - y) * c - (float(i) - x) * s) / ys + oy);
                if (!(lx >= 0 && lx < W && ly >= 0 && ly < H)) continue;
            }
            if (spSkeletonBounds_containsPoint(m_bounds, float(i), float(j))) return true;
        }
    return false;
}

// Tests this skeleton's polygons against the pixels of a sprite frame placed at tx, ty with its
// own scale and angle, walking the overlap of the skeleton bounds with rect; with precise masks a
// pixel counts only where its mask byte is nonzero.
bool CSkeletonAnimation::CollideSpriteMask(float frame, float x, float y, float xs, float ys, float angle, CSprite* sprite,
                                           const int32_t rect[4], int oframe, float tx, float ty, float txs, float tys, float tangle) {
    if (!UpdateToFrame(nullptr, nullptr, frame, x, y, xs, ys, angle)) return false;
    if (!sprite || sprite->m_numFrames < 1 || !m_bounds || m_bounds->count == 0) return false;
    // The masks must be unpacked before m_masks is read below.
    sprite->UnpackArchiveMasks();
    int64_t left, top, right, bottom;
    if (!Overlap(m_bounds, float(rect[0]), float(rect[1]), float(rect[2]), float(rect[3]), left, top, right, bottom)) return false;
    const int masks = int(sprite->m_masks.size());
    // With no masks the frame is used as given, but precise is then false and the mask is never
    // read.
    const int mask = masks > 0 ? Sprite_WrapIndex(oframe, masks) : oframe;
    const float a = tangle * float(M_PI) / 180.0f;
    const float s = sinf(a), c = cosf(a);
    const bool precise = masks > 0 && sprite->m_precise;
    for (int64_t i = left; i <= right; ++i)
        for (int64_t j = top; j <= bottom; ++j) {
            // Maps the world pixel back through the sprite's rotation and scale into its image,
            // offset by its origin.
            const float fx = ((float(j) - ty) * s + (float(i) - tx) * c) / txs + float(sprite->m_xOrigin);
            const float fy = ((float(j) - ty) * c - (float(i) - tx) * s) / tys + float(sprite->m_yOrigin);
            if (!(fx > -1 && fy > -1 && fx < float(sprite->m_width) && fy < float(sprite->m_height))) continue;
            // A value between -1 and 0 truncates to column or row 0, so that sliver counts as the
            // first pixel.
            const int mx = int(fx), my = int(fy);
            if (mx < 0 || my < 0 || mx >= sprite->m_width || my >= sprite->m_height) continue;
            if (precise) {
                const std::vector<uint8_t>& bytes = sprite->m_masks[size_t(mask)].bytes;
                // Masks are row-major: width 32, mx=5, my=2 gives byte 69.
                const size_t at = size_t(mx) + size_t(my) * size_t(sprite->m_width);
                if (at >= bytes.size() || bytes[at] == 0) continue;
            }
            if (spSkeletonBounds_containsPoint(m_bounds, float(i), float(j))) return true;
        }
    return false;
}

// ---- slots under a point -------------------------------------------------------------------------

bool Skeleton_PointInMesh(const spSlot* slot, float px, float py) {
    const spAttachment* a = slot->attachment;
    if (!a || a->worldVerticesLength < 6) return false;
    std::vector<float> v(size_t(a->worldVerticesLength));
    spVertexAttachment_computeWorldVertices(a, slot, 0, a->worldVerticesLength, v.data(), 0, 2);
    const size_t n = v.size() / 2;
    for (size_t t = 0; t + 2 < a->triangles.size(); t += 3) {
        const size_t i = a->triangles[t], j = a->triangles[t + 1], k = a->triangles[t + 2];
        // Triangles that name a vertex past the computed ones are skipped.
        if (i >= n || j >= n || k >= n) continue;
        if (Edge(v[i * 2], v[i * 2 + 1], v[j * 2], v[j * 2 + 1], px, py) < 0 && Edge(v[j * 2], v[j * 2 + 1], v[k * 2], v[k * 2 + 1], px, py) < 0 &&
            Edge(v[k * 2], v[k * 2 + 1], v[i * 2], v[i * 2 + 1], px, py) < 0)
            return true;
    }
    return false;
}

// A point is inside only when it lies strictly on the positive side of every edge, including the
// closing edge from the last vertex back to the first; fewer than two vertices never match.
bool Skeleton_PointInBoundingBox(const spSlot* slot, float px, float py) {
    const spAttachment* a = slot->attachment;
    if (!a || a->worldVerticesLength < 4) return false;
    std::vector<float> v(size_t(a->worldVerticesLength));
    spVertexAttachment_computeWorldVertices(a, slot, 0, a->worldVerticesLength, v.data(), 0, 2);
    const size_t n = v.size() / 2;
    for (size_t m = 0; m + 1 < n; ++m)
        if (Edge(v[m * 2], v[m * 2 + 1], v[m * 2 + 2], v[m * 2 + 3], px, py) <= 0) return false;
    return Edge(v[(n - 1) * 2], v[(n - 1) * 2 + 1], v[0], v[1], px, py) > 0;
}

// Fills list with the names of the slots whose region, mesh or bounding-box attachment contains
// the point, topmost first; the list is cleared first, so any early return leaves it empty.
void CSkeletonSpriteData::FindSlotsAt(CInstance* instance, CDsList* list, float frame, float x, float y, float xscale, float yscale, float angle,
                                      float px, float py) {
    if (!list) return;
    list->Clear();
    spBone_setYDown(1);
    CSkeletonAnimation* state = instance ? instance->GetSkeletonAnimation() : nullptr;
    if (!state || !state->m_skeleton) return;
    if (!state->UpdateToFrame(instance, nullptr, frame, x, y, xscale, yscale, angle)) return;
    std::vector<const spSlot*> matches;
    for (const spSlot* slot : state->m_skeleton->drawOrder) {
        const spAttachment* a = slot->attachment;
        if (!a) continue;
        bool inside = false;
        if (a->type == SP_ATTACHMENT_REGION) {
            float c[8];
            spRegionAttachment_computeWorldVertices(a, slot->bone, c, 0, 2);
            // The four region corners are tested as edges 0-1, 2-3, 1-2 and 3-0, each needing the
            // negative side.
            inside = Edge(c[0], c[1], c[2], c[3], px, py) < 0 && Edge(c[4], c[5], c[6], c[7], px, py) < 0 &&
                     Edge(c[2], c[3], c[4], c[5], px, py) < 0 && Edge(c[6], c[7], c[0], c[1], px, py) < 0;
        } else if (a->type == SP_ATTACHMENT_MESH) {
            inside = Skeleton_PointInMesh(slot, px, py);
        } else if (a->type == SP_ATTACHMENT_BOUNDING_BOX) {
            inside = Skeleton_PointInBoundingBox(slot, px, py);
        }
        if (inside) matches.push_back(slot);
    }
    // Matches were gathered in draw order, so walking them backwards puts the slot drawn last
    // first in the list.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        SValue v = SValue::String((*it)->data->name.c_str());
        list->Add(v);
        v.Free();
    }
}

// ---- the instance model's hooks -----------------------------------------------------------------

namespace {
// Sets g_CurrentSkeletonInstance for one scope and puts back the previous value on every exit, so
// nested uses restore correctly.
struct SCurrentInstance {
    CInstance* saved;
    explicit SCurrentInstance(CInstance* instance) : saved(g_CurrentSkeletonInstance) { g_CurrentSkeletonInstance = instance; }
    ~SCurrentInstance() { g_CurrentSkeletonInstance = saved; }
};
}  // namespace

bool Skeleton_GetBoundingBox(CSkeletonAnimation* state, CInstance* instance, int32_t box[4]) {
    if (!state || !instance) return false;
    SCurrentInstance current(instance);
    return state->GetBoundingBox(box, instance->GetImageIndex(), instance->x, instance->y, instance->imageXScale, instance->imageYScale,
                                 instance->imageAngle);
}

// Expands to the six transform arguments: frame, x, y, x scale, y scale and angle.
#define VN_TRANSFORM(i) (i)->GetImageIndex(), (i)->x, (i)->y, (i)->imageXScale, (i)->imageYScale, (i)->imageAngle

// These wrappers pass the instance's frame and transform straight to the matching test.
bool Skeleton_CollidePoint(CSkeletonAnimation* state, CInstance* instance, float px, float py) {
    return state->CollidePoint(VN_TRANSFORM(instance), px, py);
}
bool Skeleton_CollideLine(CSkeletonAnimation* state, CInstance* instance, float x1, float y1, float x2, float y2) {
    return state->CollideLine(VN_TRANSFORM(instance), x1, y1, x2, y2);
}
bool Skeleton_CollideRectangle(CSkeletonAnimation* state, CInstance* instance, float x1, float y1, float x2, float y2) {
    return state->CollideRectangle(VN_TRANSFORM(instance), x1, y1, x2, y2);
}
bool Skeleton_CollideEllipse(CSkeletonAnimation* state, CInstance* instance, float x1, float y1, float x2, float y2) {
    return state->CollideEllipse(VN_TRANSFORM(instance), x1, y1, x2, y2);
}
bool Skeleton_CollideInstance(CSkeletonAnimation* state, CInstance* a, CInstance* b) {
    // A target with its own skeleton is tested polygon against polygon; any other target is tested
    // through its collision sprite and bounding box.
    if (b->pSkeletonAnimation) return state->CollideSkeleton(VN_TRANSFORM(a), b->pSkeletonAnimation, VN_TRANSFORM(b));
    const int32_t rect[4] = {b->bbox.left, b->bbox.top, b->bbox.right, b->bbox.bottom};
    const float frame = b->GetImageIndex();
    // The frame becomes an integer only when finite and within 2e9 in size, so 3.8 gives 3 and NaN
    // gives 0.
    const int f = std::isfinite(frame) && std::fabs(frame) < 2.0e9f ? int(frame) : 0;
    return state->CollideSpriteMask(VN_TRANSFORM(a), b->CollisionSprite(), rect, f, b->x, b->y, b->imageXScale, b->imageYScale, b->imageAngle);
}
