// Posable skeletons: bones with their local and world transforms, slots,
// skins, world vertices of attachments, bounds and clipping.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Animation/Animation_Kit.h"

namespace {

// Shared by every skeleton: when set, root bones flip their y scale so world y grows downward;
// spBone_setYDown changes it for all later updates.
bool g_yDown = false;

// Bone angles are kept in degrees and converted with these factors at each use.
constexpr float kRad = float(M_PI) / 180.0f;
constexpr float kDeg = 180.0f / float(M_PI);

// Twice the signed area; positive for counter-clockwise in x-right, y-up numbers.
float SignedArea2(const float* v, int count) {
    // count is in floats and the last pair wraps to the first through the modulo. For the unit
    // square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1, 0, giving 2.
    float area = 0;
    for (int i = 0; i < count; i += 2) {
        const int j = (i + 2) % count;
        area += v[i] * v[j + 1] - v[j] * v[i + 1];
    }
    return area;
}

bool SegmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
    // Solves a + s(b - a) = c + t(d - c) with 2D cross products; s is the position along ab and t
    // along cd, and both lie within 0..1, ends included, when the segments meet.
    const float d1x = bx - ax, d1y = by - ay, d2x = dx - cx, d2y = dy - cy;
    const float den = d1x * d2y - d1y * d2x;
    // Parallel segments, collinear overlapping ones too, count as not crossing; this also keeps
    // the divisions below off zero.
    if (den == 0) return false;
    const float s = ((cx - ax) * d2y - (cy - ay) * d2x) / den;
    const float t = ((cx - ax) * d1y - (cy - ay) * d1x) / den;
    return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

}  // namespace

// ---- bones -----------------------------------------------------------------------------------

void spBone_setYDown(int yDown) { g_yDown = yDown != 0; }
int spBone_isYDown() { return g_yDown ? 1 : 0; }
// The world x axis is the column (a, c) of the bone's matrix, so its angle is the world x rotation
// and its length the world x scale; (b, d) is the y axis in the same way.
float spBone_getWorldRotationX(const spBone* b) { return atan2f(b->c, b->a) * kDeg; }
float spBone_getWorldRotationY(const spBone* b) { return atan2f(b->d, b->b) * kDeg; }
float spBone_getWorldScaleX(const spBone* b) { return sqrtf(b->a * b->a + b->c * b->c); }
float spBone_getWorldScaleY(const spBone* b) { return sqrtf(b->b * b->b + b->d * b->d); }

// Builds the bone's 2x2 world matrix (a b / c d) and world position from its local values. The
// parent's world values must already be current, which spSkeleton_updateWorldTransform gets by
// walking the bones in stored order.
static void UpdateBone(spBone* bone) {
    const spSkeleton* sk = bone->skeleton;
    bone->appliedRotation = bone->rotation;
    // The local x axis points at rotation + shearX and the y axis 90 degrees further plus shearY;
    // with rotation 0, no shear and scale 1 this gives la = 1, ld = 1 and lb, lc near 0.
    const float rx = (bone->rotation + bone->shearX) * kRad, ry = (bone->rotation + 90 + bone->shearY) * kRad;
    const float la = cosf(rx) * bone->scaleX, lb = cosf(ry) * bone->scaleY;
    const float lc = sinf(rx) * bone->scaleX, ld = sinf(ry) * bone->scaleY;
    const spBone* p = bone->parent;
    if (!p) {
        // A root bone takes the skeleton's scale and position; negating sy mirrors c, d and worldY
        // so that world y runs downward.
        const float sx = sk->scaleX, sy = g_yDown ? -sk->scaleY : sk->scaleY;
        bone->a = la * sx, bone->b = lb * sx, bone->c = lc * sy, bone->d = ld * sy;
        bone->worldX = bone->x * sx + sk->x;
        bone->worldY = bone->y * sy + sk->y;
        return;
    }
    // A child's position is its local offset carried through the parent's matrix, and its matrix
    // is parent times local.
    bone->worldX = p->a * bone->x + p->b * bone->y + p->worldX;
    bone->worldY = p->c * bone->x + p->d * bone->y + p->worldY;
    bone->a = p->a * la + p->b * lc;
    bone->b = p->a * lb + p->b * ld;
    bone->c = p->c * la + p->d * lc;
    bone->d = p->c * lb + p->d * ld;
}

// ---- slots and skeletons ---------------------------------------------------------------------

void spSlot_setAttachment(spSlot* slot, spAttachment* attachment) {
    // Setting the same attachment again keeps its deform; a different one drops it, since deform
    // offsets belong to the old attachment's vertices.
    if (slot->attachment == attachment) return;
    slot->attachment = attachment;
    slot->deform.clear();
}

spSkeleton* spSkeleton_create(spSkeletonData* data) {
    // Missing data or data with no bones gives null.
    if (!data || data->bones.empty()) return nullptr;
    spSkeleton* sk = new spSkeleton;
    sk->data = data;
    for (spBoneData* bd : data->bones) {
        spBone* b = new spBone;
        b->data = bd;
        b->skeleton = sk;
        // The parent is looked up among bones already created, so a parent must come before its
        // children in data->bones; that same order lets spSkeleton_updateWorldTransform compute
        // parents first.
        b->parent = bd->parent ? sk->bones[size_t(bd->parent->index)] : nullptr;
        sk->bones.push_back(b);
    }
    for (spSlotData* sd : data->slots) {
        spSlot* s = new spSlot;
        s->data = sd;
        s->bone = sk->bones[size_t(sd->boneData->index)];
        sk->slots.push_back(s);
    }
    // Draw order starts as a copy of the slot order, and spSkeleton_setSlotsToSetupPose resets it
    // to that order.
    sk->drawOrder = sk->slots;
    spSkeleton_setToSetupPose(sk);
    return sk;
}

void spSkeleton_dispose(spSkeleton* sk) {
    if (!sk) return;
    // Bones and slots are freed here; data, skin and attachments are not.
    for (spBone* b : sk->bones) delete b;
    for (spSlot* s : sk->slots) delete s;
    delete sk;
}

void spSkeleton_updateWorldTransform(spSkeleton* sk) {
    if (!sk) return;
    for (spBone* b : sk->bones) UpdateBone(b);
}

void spSkeleton_setBonesToSetupPose(spSkeleton* sk) {
    for (spBone* b : sk->bones) {
        const spBoneData* d = b->data;
        b->x = d->x, b->y = d->y, b->rotation = d->rotation, b->scaleX = d->scaleX, b->scaleY = d->scaleY;
        b->shearX = d->shearX, b->shearY = d->shearY;
    }
}

void spSkeleton_setSlotsToSetupPose(spSkeleton* sk) {
    sk->drawOrder = sk->slots;
    for (spSlot* s : sk->slots) {
        s->color = s->data->color;
        s->hasDarkColor = s->data->hasDarkColor;
        s->darkColor = s->data->darkColor;
        spAttachment* a = s->data->attachmentName.empty()
                              ? nullptr
                              : spSkeleton_getAttachmentForSlotIndex(sk, s->data->index, s->data->attachmentName.c_str());
        // Clearing first makes spSlot_setAttachment run even when a equals the attachment already
        // shown.
        s->attachment = nullptr;
        spSlot_setAttachment(s, a);
        // When a is null, spSlot_setAttachment returns early on the null it was just given, so
        // deform is cleared here as well.
        s->deform.clear();
    }
}

void spSkeleton_setToSetupPose(spSkeleton* sk) {
    spSkeleton_setBonesToSetupPose(sk);
    spSkeleton_setSlotsToSetupPose(sk);
}

spBone* spSkeleton_findBone(const spSkeleton* sk, const char* name) {
    if (!sk || !name) return nullptr;
    for (spBone* b : sk->bones)
        if (b->data->name == name) return b;
    return nullptr;
}

spSlot* spSkeleton_findSlot(const spSkeleton* sk, const char* name) {
    if (!sk || !name) return nullptr;
    for (spSlot* s : sk->slots)
        if (s->data->name == name) return s;
    return nullptr;
}

int spSkeleton_findSlotIndex(const spSkeleton* sk, const char* name) {
    const spSlot* s = spSkeleton_findSlot(sk, name);
    return s ? s->data->index : -1;
}

void spSkeleton_setSkin(spSkeleton* sk, spSkin* skin) {
    // Passing the current skin does nothing; passing null only removes the skin and leaves the
    // shown attachments in place.
    if (!sk || sk->skin == skin) return;
    // A skin set on a skeleton that had none shows the new skin's setup attachments at once.
    if (skin && !sk->skin)
        for (spSlot* s : sk->slots) {
            if (s->data->attachmentName.empty()) continue;
            spAttachment* a = spSkin_getAttachment(skin, s->data->index, s->data->attachmentName.c_str());
            // Slots whose setup attachment is not in the new skin keep what they show; switching
            // from one skin to another changes no attachments here.
            if (a) spSlot_setAttachment(s, a);
        }
    sk->skin = skin;
}

int spSkeleton_setSkinByName(spSkeleton* sk, const char* name) {
    // A null skeleton or an unknown skin name returns 0 and leaves the skeleton unchanged.
    spSkin* skin = sk ? spSkeletonData_findSkin(sk->data, name) : nullptr;
    if (!skin) return 0;
    spSkeleton_setSkin(sk, skin);
    return 1;
}

spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* sk, int slotIndex, const char* name) {
    if (!sk || !name) return nullptr;
    // The current skin wins; the data's default skin fills in names it lacks, and null comes back
    // when neither has the name.
    if (sk->skin) {
        spAttachment* a = spSkin_getAttachment(sk->skin, slotIndex, name);
        if (a) return a;
    }
    return sk->data->defaultSkin ? spSkin_getAttachment(sk->data->defaultSkin, slotIndex, name) : nullptr;
}

// ---- world vertices --------------------------------------------------------------------------

void spRegionAttachment_computeWorldVertices(const spRegionAttachment* a, const spBone* bone, float* out, int offset, int stride) {
    // offset holds the four corners as eight floats in the bone's local space; stride is the
    // distance in floats between written vertices, 2 for packed pairs.
    for (int i = 0; i < 4; ++i) {
        const float x = a->offset[i * 2], y = a->offset[i * 2 + 1];
        out[offset] = bone->a * x + bone->b * y + bone->worldX;
        out[offset + 1] = bone->c * x + bone->d * y + bone->worldY;
        offset += stride;
    }
}

void spVertexAttachment_computeWorldVertices(const spVertexAttachment* a, const spSlot* slot, int start, int count, float* out, int offset,
                                             int stride) {
    // start and count are float positions in the attachment's world vertex list, two per vertex; a
    // request outside that list writes nothing.
    if (start < 0 || count <= 0 || start + count > a->worldVerticesLength) return;
    const std::vector<float>& deform = slot->deform;
    const spSkeleton* sk = slot->bone->skeleton;
    // count now becomes the end index in out: offset 0, count 8 (four vertices) and stride 2 end
    // at 8, while stride 5 ends at 20.
    count = offset + (count >> 1) * stride;
    if (a->bones.empty()) {
        // Unweighted vertices are local x, y pairs for the slot's bone; deform offsets are added
        // only when they match the vertex list in size and are otherwise ignored.
        const bool useDeform = deform.size() == a->vertices.size();
        const spBone* bone = slot->bone;
        for (int v = start, w = offset; w < count; v += 2, w += stride) {
            const float x = a->vertices[size_t(v)] + (useDeform ? deform[size_t(v)] : 0);
            const float y = a->vertices[size_t(v) + 1] + (useDeform ? deform[size_t(v) + 1] : 0);
            out[w] = bone->a * x + bone->b * y + bone->worldX;
            out[w + 1] = bone->c * x + bone->d * y + bone->worldY;
        }
        return;
    }
    // Skip to the first vertex asked for: each vertex is a count, then that many entries.
    size_t v = 0, b = 0;
    for (int i = 0; i < start; i += 2) {
        // A first vertex on two bones moves v by 3 (the count plus two bone indices) and b by 6
        // (two x, y, weight triples), so f then starts at 4.
        const int n = a->bones[v];
        v += size_t(n) + 1;
        b += size_t(n) * 3;
    }
    // Weighted vertices hold x, y and weight per influence while deform holds only x, y, hence the
    // two-thirds size check and f = b / 3 * 2.
    const bool useDeform = deform.size() == a->vertices.size() / 3 * 2;
    size_t f = b / 3 * 2;
    for (int w = offset; w < count; w += stride) {
        float wx = 0, wy = 0;
        int n = a->bones[v++];
        // Each influence is placed by its own bone and the results are summed by weight, so the
        // vertex follows all its bones in proportion.
        for (; n > 0; --n, ++v, b += 3, f += 2) {
            const spBone* bone = sk->bones[size_t(a->bones[v])];
            const float x = a->vertices[b] + (useDeform ? deform[f] : 0), y = a->vertices[b + 1] + (useDeform ? deform[f + 1] : 0);
            const float weight = a->vertices[b + 2];
            wx += (bone->a * x + bone->b * y + bone->worldX) * weight;
            wy += (bone->c * x + bone->d * y + bone->worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

// ---- bounds ------------------------------------------------------------------------------------

spSkeletonBounds* spSkeletonBounds_create() { return new spSkeletonBounds; }
void spSkeletonBounds_dispose(spSkeletonBounds* bounds) { delete bounds; }

void spSkeletonBounds_update(spSkeletonBounds* bounds, spSkeleton* sk, int updateAabb) {
    if (!bounds || !sk) return;
    // Polygons are kept from earlier calls and only grown, with count marking how many are in use;
    // boundingBoxes is rebuilt in the same order, so index i names the attachment of polygon i.
    bounds->count = 0;
    bounds->boundingBoxes.clear();
    // Bounds start near the float limits so the first vertex replaces them.
    float minX = 3.4e38f, minY = 3.4e38f, maxX = -3.4e38f, maxY = -3.4e38f;
    for (spSlot* s : sk->slots) {
        spAttachment* a = s->attachment;
        // Only slots showing a bounding box with at least one vertex take part.
        if (!a || a->type != SP_ATTACHMENT_BOUNDING_BOX || a->worldVerticesLength < 2) continue;
        if (int(bounds->polygons.size()) <= bounds->count) bounds->polygons.emplace_back();
        spPolygon& p = bounds->polygons[size_t(bounds->count)];
        p.vertices.resize(size_t(a->worldVerticesLength));
        p.count = a->worldVerticesLength;
        spVertexAttachment_computeWorldVertices(a, s, 0, a->worldVerticesLength, p.vertices.data(), 0, 2);
        bounds->boundingBoxes.push_back(a);
        ++bounds->count;
        for (int i = 0; i < p.count; i += 2) {
            minX = std::min(minX, p.vertices[size_t(i)]);
            maxX = std::max(maxX, p.vertices[size_t(i)]);
            minY = std::min(minY, p.vertices[size_t(i) + 1]);
            maxY = std::max(maxY, p.vertices[size_t(i) + 1]);
        }
    }
    // Without updateAabb the previous min and max stay as they were.
    if (!updateAabb) return;
    // With no boxes the bounds collapse to the origin instead of keeping the starting extremes.
    if (bounds->count == 0) minX = minY = maxX = maxY = 0;
    bounds->minX = minX, bounds->minY = minY, bounds->maxX = maxX, bounds->maxY = maxY;
}

bool spPolygon_containsPoint(const spPolygon* p, float x, float y) {
    const float* v = p->vertices.data();
    const int n = p->count;
    // Even-odd ray test toward smaller x; fewer than three vertices enclose nothing.
    if (n < 6) return false;
    bool inside = false;
    for (int i = 0, prev = n - 2; i < n; prev = i, i += 2) {
        const float yi = v[i + 1], yp = v[prev + 1];
        // Edges are half-open in y, so a vertex lying exactly on the ray is counted once. For the
        // square (0,0),(2,0),(2,2),(0,2) and point (1,1) only the crossing at x = 0 lies left of
        // the point, so it is inside; for (3,1) both x = 0 and x = 2 do, and it is outside.
        if ((yi < y && yp >= y) || (yp < y && yi >= y)) {
            const float xi = v[i];
            if (xi + (y - yi) / (yp - yi) * (v[prev] - xi) < x) inside = !inside;
        }
    }
    return inside;
}

bool spPolygon_intersectsSegment(const spPolygon* p, float x1, float y1, float x2, float y2) {
    const float* v = p->vertices.data();
    const int n = p->count;
    // At least one edge is needed; prev starts at the last vertex so the closing edge is tested
    // too.
    if (n < 4) return false;
    for (int i = 0, prev = n - 2; i < n; prev = i, i += 2)
        if (SegmentsCross(x1, y1, x2, y2, v[prev], v[prev + 1], v[i], v[i + 1])) return true;
    return false;
}

spBoundingBoxAttachment* spSkeletonBounds_containsPoint(spSkeletonBounds* bounds, float x, float y) {
    if (!bounds) return nullptr;
    // Boxes are tested in slot order and the first hit is returned.
    for (int i = 0; i < bounds->count; ++i)
        if (spPolygon_containsPoint(&bounds->polygons[size_t(i)], x, y)) return bounds->boundingBoxes[size_t(i)];
    return nullptr;
}

spBoundingBoxAttachment* spSkeletonBounds_intersectsSegment(spSkeletonBounds* bounds, float x1, float y1, float x2, float y2) {
    if (!bounds) return nullptr;
    for (int i = 0; i < bounds->count; ++i)
        if (spPolygon_intersectsSegment(&bounds->polygons[size_t(i)], x1, y1, x2, y2)) return bounds->boundingBoxes[size_t(i)];
    return nullptr;
}

// ---- clipping ----------------------------------------------------------------------------------

spSkeletonClipping* spSkeletonClipping_create() { return new spSkeletonClipping; }
void spSkeletonClipping_dispose(spSkeletonClipping* c) { delete c; }
// 1 from a clipSpartStart that set a clip until clipEnd or clipEnd2 ends it.
int spSkeletonClipping_isClipping(const spSkeletonClipping* c) { return c && c->clipAttachment ? 1 : 0; }

namespace {

// Cuts a simple polygon into counter-clockwise triangles by ear clipping; a
// polygon that has no ear left (self-crossing) gives what was cut so far.
void Triangulate(std::vector<float> v, std::vector<std::vector<float>>& out) {
    int n = int(v.size() / 2);
    if (n < 3) return;
    // Clockwise input is reversed so that convex corners give a positive cross product below.
    if (SignedArea2(v.data(), n * 2) < 0)
        for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(v[size_t(i) * 2], v[size_t(j) * 2]), std::swap(v[size_t(i) * 2 + 1], v[size_t(j) * 2 + 1]);
    std::vector<int> index(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) index[size_t(i)] = i;
    auto X = [&](int i) { return v[size_t(index[size_t(i)]) * 2]; };
    auto Y = [&](int i) { return v[size_t(index[size_t(i)]) * 2 + 1]; };
    while (n > 3) {
        bool cut = false;
        // After each ear is cut the scan starts over from the first remaining vertex.
        for (int i = 0; i < n && !cut; ++i) {
            const int p = (i + n - 1) % n, q = (i + 1) % n;
            const float ax = X(p), ay = Y(p), bx = X(i), by = Y(i), cx = X(q), cy = Y(q);
            if ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax) <= 0) continue;  // reflex
            // An ear also needs no other remaining vertex inside or on its triangle, or cutting it
            // would cross the outline.
            bool empty = true;
            for (int k = 0; k < n && empty; ++k) {
                if (k == p || k == i || k == q) continue;
                const float px = X(k), py = Y(k);
                const float d1 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                const float d2 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
                const float d3 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
                if (d1 >= 0 && d2 >= 0 && d3 >= 0) empty = false;
            }
            if (!empty) continue;
            out.push_back({ax, ay, bx, by, cx, cy});
            // Removing the ear's middle vertex leaves a smaller polygon whose other edges are
            // unchanged.
            index.erase(index.begin() + i);
            --n;
            cut = true;
        }
        if (!cut) return;
    }
    // The three vertices left form the final triangle, dropped if it has no positive area. Every
    // output triangle is convex, as ClipConvex requires.
    std::vector<float> last{X(0), Y(0), X(1), Y(1), X(2), Y(2)};
    if (SignedArea2(last.data(), 6) > 0) out.push_back(last);
}

// Clips the polygon (x, y pairs) against one convex counter-clockwise
// polygon; the result replaces input. Sutherland-Hodgman.
void ClipConvex(std::vector<float>& input, const std::vector<float>& clip, std::vector<float>& work) {
    const size_t cn = clip.size();
    // Edge by edge, keeps the part of input on the left of clip edge e to f, which is the inside
    // for a counter-clockwise clip; once nothing is left the later edges are skipped.
    for (size_t e = 0; e < cn && !input.empty(); e += 2) {
        const float ex = clip[e], ey = clip[e + 1];
        const float fx = clip[(e + 2) % cn], fy = clip[(e + 3) % cn];
        work.clear();
        const size_t n = input.size();
        for (size_t i = 0; i < n; i += 2) {
            const float px = input[(i + n - 2) % n], py = input[(i + n - 1) % n];
            const float qx = input[i], qy = input[i + 1];
            // sp and sq are the cross products of the edge with p and q; non-negative means inside
            // or on the edge.
            const float sp = (fx - ex) * (py - ey) - (fy - ey) * (px - ex);
            const float sq = (fx - ex) * (qy - ey) - (fy - ey) * (qx - ex);
            // From p to q: both inside keeps q, entering adds the crossing and then q, leaving
            // adds only the crossing. With sp = -1 and sq = 3, t = 0.25 puts the crossing a
            // quarter of the way from p.
            if (sq >= 0) {
                if (sp < 0) {
                    const float t = sp / (sp - sq);
                    work.push_back(px + (qx - px) * t), work.push_back(py + (qy - py) * t);
                }
                work.push_back(qx), work.push_back(qy);
            } else if (sp >= 0) {
                const float t = sp / (sp - sq);
                work.push_back(px + (qx - px) * t), work.push_back(py + (qy - py) * t);
            }
        }
        // input takes the result and work keeps the old buffer for reuse on the next edge.
        input.swap(work);
    }
}

}  // namespace

int spSkeletonClipping_clipStart(spSkeletonClipping* c, spSlot* slot, spClippingAttachment* clip) {
    // One clip at a time: a start while already clipping, or with a clip of fewer than three
    // vertices, returns 0 and changes nothing.
    if (!c || c->clipAttachment || !clip || clip->worldVerticesLength < 6) return 0;
    c->clipAttachment = clip;
    std::vector<float> world(size_t(clip->worldVerticesLength));
    spVertexAttachment_computeWorldVertices(clip, slot, 0, clip->worldVerticesLength, world.data(), 0, 2);
    c->convexPolygons.clear();
    Triangulate(std::move(world), c->convexPolygons);
    // Returns the number of convex pieces, which can be 0 for a shape with no ear even though
    // clipping has begun.
    return int(c->convexPolygons.size());
}

void spSkeletonClipping_clipEnd(spSkeletonClipping* c, spSlot* slot) {
    // Clipping ends only at the clip's end slot, so slots drawn between start and end stay
    // clipped.
    if (c && c->clipAttachment && c->clipAttachment->endSlot == slot->data) spSkeletonClipping_clipEnd2(c);
}

void spSkeletonClipping_clipEnd2(spSkeletonClipping* c) {
    if (!c || !c->clipAttachment) return;
    c->clipAttachment = nullptr;
    c->convexPolygons.clear();
}

void spSkeletonClipping_clipTriangles(spSkeletonClipping* c, const float* vertices, int, const uint16_t* triangles, int trianglesLength,
                                      const float* uvs, int stride) {
    c->clippedVertices.clear();
    c->clippedUVs.clear();
    c->clippedTriangles.clear();
    // Walks whole triangles; stride is the float distance between vertices, and uvs are read with
    // the same indices as vertices.
    for (int t = 0; t + 2 < trianglesLength; t += 3) {
        const int i0 = triangles[t] * stride, i1 = triangles[t + 1] * stride, i2 = triangles[t + 2] * stride;
        const float x0 = vertices[i0], y0 = vertices[i0 + 1], x1 = vertices[i1], y1 = vertices[i1 + 1], x2 = vertices[i2], y2 = vertices[i2 + 1];
        const float u0 = uvs[i0], v0 = uvs[i0 + 1], u1 = uvs[i1], v1 = uvs[i1 + 1], u2 = uvs[i2], v2 = uvs[i2 + 1];
        const float d = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
        // A zero-area triangle is skipped: it shows nothing and would divide by zero below.
        if (d == 0) continue;
        // Each triangle is clipped against every convex piece in turn, and each result adds its
        // own new vertices.
        for (const std::vector<float>& clip : c->convexPolygons) {
            c->clipOutput.assign({x0, y0, x1, y1, x2, y2});
            ClipConvex(c->clipOutput, clip, c->clipWork);
            const size_t n = c->clipOutput.size() / 2;
            // Results under three vertices are empty; a piece that would push the vertex count
            // past 65535 is dropped so that indices fit in uint16_t.
            if (n < 3 || c->clippedVertices.size() / 2 + n > 65535) continue;
            const uint16_t base = uint16_t(c->clippedVertices.size() / 2);
            for (size_t k = 0; k < n; ++k) {
                const float x = c->clipOutput[k * 2], y = c->clipOutput[k * 2 + 1];
                // Barycentric weights of the original triangle carry the uvs over.
                const float a = ((y1 - y2) * (x - x2) + (x2 - x1) * (y - y2)) / d;
                // At (x0, y0) a is 1 and b is 0, so vertex 0's uv comes back unchanged.
                const float b = ((y2 - y0) * (x - x2) + (x0 - x2) * (y - y2)) / d;
                const float g = 1 - a - b;
                c->clippedVertices.push_back(x), c->clippedVertices.push_back(y);
                c->clippedUVs.push_back(u0 * a + u1 * b + u2 * g), c->clippedUVs.push_back(v0 * a + v1 * b + v2 * g);
            }
            // A convex polygon of n vertices is fanned from its first vertex into n - 2 triangles.
            for (size_t k = 1; k + 1 < n; ++k) {
                c->clippedTriangles.push_back(base);
                c->clippedTriangles.push_back(uint16_t(base + k));
                c->clippedTriangles.push_back(uint16_t(base + k + 1));
            }
        }
    }
}
