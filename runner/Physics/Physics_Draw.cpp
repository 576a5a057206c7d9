// Drawing of the physics state with the runner's primitives (debug drawing)
// and of the particles as textured quads straight into the vertex batch.
#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TPE.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Sprite/Sprite_Class.h"

namespace {

// Each component as (int)(c * 256), low 8 bits kept: 1.0 wraps to 0.
uint8_t ComponentByte(float c) {
    const float v = c * 256.0f;
    // Non-finite or very large products map to 0, so the cast to int32 cannot overflow. For
    // example, 0.5 gives 128.
    return std::isfinite(v) && std::fabs(v) < 2.0e9f ? uint8_t(static_cast<int32_t>(v) & 0xFF) : 0;
}

void SetColour(const b2Color& colour) {
    // The kit hands over colours as floats. They are converted to bytes and set as the current
    // colour that the following GR_Draw calls use.
    draw_set_colour_native(MakeColourRGB(ComponentByte(colour.r), ComponentByte(colour.g), ComponentByte(colour.b)));
}

// This adapts the kit's debug-draw callbacks to the runner's primitives. Every coordinate arrives
// in metres and is multiplied by m_inv to give room units.
class CPhysicsDebugDraw : public b2Draw {
public:
    explicit CPhysicsDebugDraw(float invScale) : m_inv(invScale) {}

    void DrawPolygon(const b2Vec2* v, int32 count, const b2Color& colour) override {
        SetColour(colour);
        for (int32 i = 0; i < count; ++i) {
            const b2Vec2& a = v[i];
            // Index i + 1 wraps to vertex 0, so the last edge closes the outline.
            const b2Vec2& b = v[(i + 1) % count];
            GR_Draw_Line(a.x * m_inv, a.y * m_inv, b.x * m_inv, b.y * m_inv);
        }
    }
    void DrawSolidPolygon(const b2Vec2* v, int32 count, const b2Color& colour) override {
        SetColour(colour);
        // The polygon is drawn as a fan from vertex 0, so a quad 0-1-2-3 becomes triangles (0,1,2)
        // and (0,2,3). The kit's polygons are convex, so the fan covers them exactly.
        for (int32 i = 1; i + 1 < count; ++i)
            GR_Draw_Triangle(false, v[0].x * m_inv, v[0].y * m_inv, v[i].x * m_inv, v[i].y * m_inv, v[i + 1].x * m_inv,
                             v[i + 1].y * m_inv);
    }
    void DrawCircle(const b2Vec2& c, float r, const b2Color& colour) override {
        SetColour(colour);
        // The ellipse's bounding box is the centre plus and minus the radius, scaled to room
        // units.
        GR_Draw_Ellipse(true, (c.x - r) * m_inv, (c.y - r) * m_inv, (c.x + r) * m_inv, (c.y + r) * m_inv);
    }
    void DrawSolidCircle(const b2Vec2& c, float r, const b2Vec2&, const b2Color& colour) override {
        SetColour(colour);
        // The solid-circle axis argument is ignored, so no radius line is drawn.
        GR_Draw_Ellipse(false, (c.x - r) * m_inv, (c.y - r) * m_inv, (c.x + r) * m_inv, (c.y + r) * m_inv);
    }
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override {
        SetColour(colour);
        GR_Draw_Line(p1.x * m_inv, p1.y * m_inv, p2.x * m_inv, p2.y * m_inv);
    }
    void DrawTransform(const b2Transform& xf) override {
        const b2Vec2 o = xf.p;
        // The two axes are 0.4 metres long, along the rotation's x and y directions. They are
        // drawn in two fixed colours rather than the kit's colour.
        const b2Vec2 xAxis = o + 0.4f * b2Vec2(xf.q.c, xf.q.s);
        const b2Vec2 yAxis = o + 0.4f * b2Vec2(-xf.q.s, xf.q.c);
        draw_set_colour_native(0x0000FF);
        GR_Draw_Line(o.x * m_inv, o.y * m_inv, xAxis.x * m_inv, xAxis.y * m_inv);
        draw_set_colour_native(0xFF0000);
        GR_Draw_Line(o.x * m_inv, o.y * m_inv, yAxis.x * m_inv, yAxis.y * m_inv);
    }
    // Points have no script flag; drawn as a small filled circle if ever asked.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override {
        SetColour(colour);
        // Size is used as room units: it is not multiplied by m_inv, and half of it lies on each
        // side of the scaled point.
        const float h = 0.5f * size;
        GR_Draw_Ellipse(false, p.x * m_inv - h, p.y * m_inv - h, p.x * m_inv + h, p.y * m_inv + h);
    }

private:
    // This is the inverse of the world scale, turning metres into room units.
    float m_inv;
};

}  // namespace

// The script's flag bits 1, 2, 4, 8 and 64 map onto the kit's shape, joint, centre-of-mass, box
// and pair flags, and other bits are ignored. The drawer lives on this stack frame only.
void CPhysicsWorld::DrawDebug(uint32_t scriptFlags) {
    uint32 kitFlags = 0;
    if (scriptFlags & 1) kitFlags |= b2Draw::e_shapeBit;
    if (scriptFlags & 2) kitFlags |= b2Draw::e_jointBit;
    if (scriptFlags & 4) kitFlags |= b2Draw::e_centerOfMassBit;
    if (scriptFlags & 8) kitFlags |= b2Draw::e_aabbBit;
    if (scriptFlags & 64) kitFlags |= b2Draw::e_pairBit;
    CPhysicsDebugDraw draw(1.0f / m_scale);
    draw.SetFlags(kitFlags);
    m_pWorld->SetDebugDraw(&draw);
    m_pWorld->DebugDraw();
    // The drawer is detached before returning because it goes out of scope here. Otherwise the
    // world would keep a pointer to a dead object.
    draw.SetFlags(0);
    m_pWorld->SetDebugDraw(nullptr);
}

// This draws one body's shapes and joints in whatever colour is current, with inv turning metres
// into room units. Only polygon and circle shapes are drawn, and only four joint kinds.
void CPhysicsObject::DrawDebug(float inv) const {
    if (!m_pBody) return;
    const b2Transform& xf = m_pBody->GetTransform();
    const b2Vec2 origin = xf.p;
    for (const b2Fixture* f = m_pBody->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            for (int32 i = 0; i < polygon->m_count; ++i) {
                // b2Mul takes each local vertex into world space with the body's transform.
                const b2Vec2 a = b2Mul(xf, polygon->m_vertices[i]);
                const b2Vec2 b = b2Mul(xf, polygon->m_vertices[(i + 1) % polygon->m_count]);
                GR_Draw_Line(a.x * inv, a.y * inv, b.x * inv, b.y * inv);
            }
        } else if (shape->GetType() == b2Shape::e_circle) {
            // Around the body origin: the circle's own centre is not used.
            const float r = shape->m_radius;
            GR_Draw_Ellipse(true, (origin.x - r) * inv, (origin.y - r) * inv, (origin.x + r) * inv,
                            (origin.y + r) * inv);
        }
    }
    for (const b2JointEdge* edge = m_pBody->GetJointList(); edge; edge = edge->next) {
        b2Joint* joint = edge->joint;
        // Anchors are converted to room units once, so the joint cases below draw with room-unit
        // offsets.
        const b2Vec2 a = inv * joint->GetAnchorA(), b = inv * joint->GetAnchorB();
        switch (joint->GetType()) {
            case e_revoluteJoint:
                // A revolute joint gets a cross 4 room units wide centred on anchor A, whatever
                // the scale.
                GR_Draw_Line(a.x - 2.0f, a.y - 2.0f, a.x + 2.0f, a.y + 2.0f);
                GR_Draw_Line(a.x - 2.0f, a.y + 2.0f, a.x + 2.0f, a.y - 2.0f);
                break;
            case e_prismaticJoint:
                // A prismatic joint gets a line from anchor A to this body's origin.
                GR_Draw_Line(a.x, a.y, origin.x * inv, origin.y * inv);
                break;
            case e_distanceJoint:
                GR_Draw_Line(a.x, a.y, b.x, b.y);
                break;
            case e_pulleyJoint: {
                const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
                const b2Vec2 ga = inv * pulley->GetGroundAnchorA(), gb = inv * pulley->GetGroundAnchorB();
                // Each pulley body draws the rope from its own anchor to its ground anchor. The
                // line between the two ground anchors is drawn once for each body.
                if (joint->GetBodyA() == m_pBody)
                    GR_Draw_Line(a.x, a.y, ga.x, ga.y);
                else
                    GR_Draw_Line(b.x, b.y, gb.x, gb.y);
                GR_Draw_Line(ga.x, ga.y, gb.x, gb.y);
                break;
            }
            default:
                break;
        }
    }
}

// ---- particles as quads ------------------------------------------------------------------

namespace {

// The u and v values are fractions of the texture. The target values are the frame's offset and
// cropped size in pixels.
struct SQuadSource {
    CTexture* texture;
    float uLeft, vTop, uRight, vBottom;
    float targetX, targetY, targetW, targetH;
};

// The frame's page entry and texture; false when nothing can be drawn.
bool QuadSource(CSprite* sprite, int32_t frame, SQuadSource* out) {
    const int32_t frames = static_cast<int32_t>(sprite->m_frames.size());
    if (frames <= 0) return false;
    // The frame index wraps both ways: with 4 frames, 5 gives 1, and -1 gives -1 from % and then 3
    // after the correction.
    int32_t k = frame % frames;
    if (k < 0) k += frames;
    STexturePageEntry* entry = TPE_Get(sprite->m_frames[k]);
    if (!entry || !GR_Texture_Exists(entry->tp)) return false;
    const STextureEntry* slot = GR_Texture_Get(entry->tp);
    if (!slot || slot->width <= 0 || slot->height <= 0) return false;
    // A target size of 0 is stored back as 1, so later draws see the same.
    if (entry->cropW == 0) entry->cropW = 1;
    if (entry->cropH == 0) entry->cropH = 1;
    // Texel sizes turn the page rectangle into texture fractions. For example, x = 64 with a texel
    // width of 1/256 gives u = 0.25.
    const float su = slot->texelWidth, sv = slot->texelHeight;
    out->texture = GR_Texture_GetGLObject(entry->tp);
    out->uLeft = float(entry->x) * su;
    out->vTop = float(entry->y) * sv;
    out->uRight = float(entry->x + entry->w) * su;
    out->vBottom = float(entry->y + entry->h) * sv;
    out->targetX = float(entry->xo);
    out->targetY = float(entry->yo);
    out->targetW = float(entry->cropW);
    out->targetH = float(entry->cropH);
    return true;
}

// A particle with no flags passes any type mask, and otherwise it needs a bit in common with the
// mask. Category 0 selects every particle, and any other category must equal the particle's user
// data.
bool Selected(const CPhysicsParticleSystem& p, int32_t i, uint32_t typeMask, int32_t category) {
    const uint32_t flags = p.m_flags[i];
    if (flags != 0 && (flags & typeMask) == 0) return false;
    return category == 0 || static_cast<int32_t>(p.m_userData[i]) == category;
}

// Corners top-left, top-right, bottom-right, bottom-left as one quad of six vertices.
void PutQuad(SVertexPosColourTex* v, const b2Vec2 corners[4], uint32_t colour, const SQuadSource& s) {
    const float z = GR_Depth;
    const float u[4] = {s.uLeft, s.uRight, s.uRight, s.uLeft};
    const float w[4] = {s.vTop, s.vTop, s.vBottom, s.vBottom};
    // The two triangles 0-1-2 and 2-3-0 share the diagonal from top-left to bottom-right.
    static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < 6; ++k) {
        const int c = kOrder[k];
        v[k] = {corners[c].x, corners[c].y, z, colour, u[c], w[c]};
    }
}

}  // namespace

// Selected particles are counted first so the exact vertex total is known. Vertices are then
// written in chunks no larger than the batch limit rounded down to whole quads. Example: a limit
// of 1000 gives a chunk of 996, so 200 particles (1200 vertices) use 996 and then 204.
void CPhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, CSprite* sprite, int32_t frame) {
    SQuadSource s;
    if (!sprite || !QuadSource(sprite, frame, &s)) return;
    const CPhysicsParticleSystem& p = *m_pParticles;
    const int32_t n = p.Count();
    int32_t selected = 0;
    for (int32_t i = 0; i < n; ++i) selected += Selected(p, i, typeMask, category) ? 1 : 0;
    if (selected == 0) return;
    const int32_t chunk = GR_GetMaxBatchVerts() / 6 * 6;
    const float inv = 1.0f / m_scale;
    int32_t remaining = selected * 6, room = 0, i = 0;
    SVertexPosColourTex* v = nullptr;
    for (; i < n && remaining > 0; ++i) {
        if (!Selected(p, i, typeMask, category)) continue;
        // A new chunk is taken only when the previous one is full, sized to the smaller of the
        // chunk and what remains.
        if (room == 0) {
            room = remaining < chunk ? remaining : chunk;
            v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, s.texture, 24, room));
        }
        const SPhysicsParticleColour& c = p.m_colours[i];
        // The particle colour is packed with red in the low byte and alpha in the high byte.
        const uint32_t colour = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
        // The quad is neither scaled nor rotated. Its top-left corner is the particle's room
        // position plus the page entry offset minus the sprite origin, and it spans the cropped
        // size.
        const float x0 = p.m_positions[i].x * inv + s.targetX - float(sprite->m_xOrigin);
        const float y0 = p.m_positions[i].y * inv + s.targetY - float(sprite->m_yOrigin);
        const b2Vec2 corners[4] = {{x0, y0}, {x0 + s.targetW, y0}, {x0 + s.targetW, y0 + s.targetH}, {x0, y0 + s.targetH}};
        PutQuad(v, corners, colour, s);
        v += 6;
        room -= 6;
        remaining -= 6;
    }
}

// Selection is the same as in DrawParticles. One colour and alpha apply to every particle, the
// four corner offsets are computed once and added to each particle, and all vertices come from a
// single allocation.
void CPhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, CSprite* sprite, int32_t frame,
                                     float xscale, float yscale, float angle, int32_t colour, float alpha) {
    SQuadSource s;
    if (!sprite || !QuadSource(sprite, frame, &s)) return;
    const CPhysicsParticleSystem& p = *m_pParticles;
    const int32_t n = p.Count();
    int32_t selected = 0;
    for (int32_t i = 0; i < n; ++i) selected += Selected(p, i, typeMask, category) ? 1 : 0;
    if (selected == 0) return;
    const float a = alpha * 255.0f;
    // Alpha is clamped into a byte: 0.5 gives 127, 1 or more gives 255, and zero, negative or NaN
    // gives 0.
    const int32_t alphaByte = !(a > 0.0f) ? 0 : a >= 255.0f ? 255 : static_cast<int32_t>(a);
    // Only the low 24 bits of the colour are kept, with the alpha byte placed above them.
    const uint32_t vertexColour = uint32_t(alphaByte) << 24 | (uint32_t(colour) & 0xFFFFFF);
    // L and T are the scaled distances from the sprite origin to the left and top edges, and R and
    // B to the right and bottom. Example: origin 16, offset 0, width 32 and xscale 2 give L = 32
    // and R = 32.
    const float L = (float(sprite->m_xOrigin) - s.targetX) * xscale;
    const float T = (float(sprite->m_yOrigin) - s.targetY) * yscale;
    const float R = s.targetW * xscale - L;
    const float B = s.targetH * yscale - T;
    b2Vec2 offsets[4] = {{-L, -T}, {R, -T}, {R, B}, {-L, B}};
    // Angles under 0.001 skip the rotation, and the angle is used as radians. Positive angles turn
    // the quad anticlockwise on the y-down screen: (1,0) at a quarter turn becomes (0,-1).
    if (!(std::fabs(angle) < 0.001f)) {
        const float sn = std::sin(angle), cs = std::cos(angle);
        for (b2Vec2& o : offsets) o = b2Vec2(o.x * cs + o.y * sn, -o.x * sn + o.y * cs);
    }
    auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, s.texture, 24, selected * 6));
    const float inv = 1.0f / m_scale;
    for (int32_t i = 0; i < n; ++i) {
        if (!Selected(p, i, typeMask, category)) continue;
        const b2Vec2 at = inv * p.m_positions[i];
        const b2Vec2 corners[4] = {at + offsets[0], at + offsets[1], at + offsets[2], at + offsets[3]};
        PutQuad(v, corners, vertexColour, s);
        v += 6;
    }
}
