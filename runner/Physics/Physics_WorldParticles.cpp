// The world's particle operations as scripts see them: pixels and degrees in,
// the particle layer's metres and radians inside, group slots, the pending
// group definition and the export of particle records into a buffer.
#include <box2d/box2d.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_World.h"
#include "Platform/Angle.h"

namespace {

// Caps polygon points in every path here: DeleteParticlesInPolygon reads at most this many pairs,
// AddGroupPoint drops later points, and PolygonOk rejects larger counts.
constexpr int32_t kMaxPolygonPoints = 8;

SPhysicsParticleColour ColourOf(int32_t colour, float alpha) {
    const float a = alpha * 255.0f;
    const int32_t alphaByte = std::isfinite(a) && std::fabs(a) < 2.0e9f ? static_cast<int32_t>(a) : 0;
    return {uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF),
            uint8_t(alphaByte & 0xFF)};
}

// True only when both values are finite and within PHYSICS_HUGE in magnitude.
bool Sane(float a, float b) { return Physics_IsSane(a) && Physics_IsSane(b); }

// A polygon the kit accepts: 3 to 8 points whose hull encloses an area. The
// check texts are the kit's own.
bool PolygonOk(const b2Vec2* points, int32_t count, b2PolygonShape* out) {
    // Each failure reports through Physics_CheckFailed, which is non-fatal and answers false, so
    // the caller simply skips the kit call.
    if (count < 3 || count > kMaxPolygonPoints) return Physics_CheckFailed("3 <= count && count <= b2_maxPolygonVertices");
    for (int32_t i = 0; i < count; ++i)
        if (!Physics_IsSane(points[i].x) || !Physics_IsSane(points[i].y)) return Physics_CheckFailed("b2IsValid(vertex)");
    // Points that collapse to fewer than three hull corners fail, and so does a hull with too
    // little area. The negated comparison also rejects a NaN area.
    float area = 0.0f;
    if (Physics_HullOf(std::vector<b2Vec2>(points, points + count), &area) < 3) return Physics_CheckFailed("n >= 3");
    if (!(area > 4.0f * b2_epsilon)) return Physics_CheckFailed("area > b2_epsilon");
    // The shape is filled only after every check passes, so the kit's own checks on Set are never
    // reached with bad input.
    out->Set(points, count);
    return true;
}

}  // namespace

// ---- single particles ------------------------------------------------------------------------

int32_t CPhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                                      int32_t category) {
    // The checks run on the scaled values because the kit works in metres, e.g. x = 100 at scale
    // 0.1 is 10 m. The comma expression reports and then answers -1.
    if (!Sane(x * m_scale, y * m_scale)) return Physics_CheckFailed("b2IsValid(position)"), -1;
    if (!Sane(vx * m_scale, vy * m_scale)) return Physics_CheckFailed("b2IsValid(velocity)"), -1;
    // The category rides along as the particle's user data; SetCategoryFlags and WriteParticleData
    // read it back.
    return m_pParticles->CreateParticle(flags, b2Vec2(x * m_scale, y * m_scale), b2Vec2(vx * m_scale, vy * m_scale),
                                        ColourOf(colour, alpha), static_cast<intptr_t>(category));
}

void CPhysicsWorld::DeleteParticle(int32_t index) { m_pParticles->DestroyParticle(index); }

void CPhysicsWorld::DeleteParticlesInCircle(float x, float y, float radius) {
    // The radius is checked after scaling; a negative radius is made positive below rather than
    // rejected.
    if (!Sane(x * m_scale, y * m_scale) || !Physics_IsSane(radius * m_scale)) {
        Physics_CheckFailed("b2IsValid(position)");
        return;
    }
    b2CircleShape circle;
    circle.m_radius = std::fabs(radius * m_scale);
    m_pParticles->DestroyParticlesInShape(circle, b2Transform(b2Vec2(x * m_scale, y * m_scale), b2Rot(0.0f)));
}

void CPhysicsWorld::DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight) {
    if (!Sane(x * m_scale, y * m_scale) || !Sane(halfWidth * m_scale, halfHeight * m_scale)) {
        Physics_CheckFailed("b2IsValid(position)");
        return;
    }
    b2PolygonShape box;
    const float hx = std::fabs(halfWidth * m_scale), hy = std::fabs(halfHeight * m_scale);
    // A half size that is zero after scaling would give a degenerate box, so the call does
    // nothing.
    if (!(hx > 0.0f && hy > 0.0f)) return;  // an empty box holds no particle
    box.SetAsBox(hx, hy);
    m_pParticles->DestroyParticlesInShape(box, b2Transform(b2Vec2(x * m_scale, y * m_scale), b2Rot(0.0f)));
}

void CPhysicsWorld::DeleteParticlesInPolygon(const float* points, int32_t count) {
    // n clamps the count, so the caller must supply at least 2 × n floats. A negative count skips
    // the loop, and PolygonOk then rejects it.
    b2Vec2 vertices[kMaxPolygonPoints + 1];
    const int32_t n = count > kMaxPolygonPoints ? kMaxPolygonPoints : count;
    for (int32_t i = 0; i < n; ++i) vertices[i] = b2Vec2(points[2 * i] * m_scale, points[2 * i + 1] * m_scale);
    b2PolygonShape polygon;
    if (!PolygonOk(vertices, n, &polygon)) return;
    // Identity transform, because the vertices are already world positions in metres.
    m_pParticles->DestroyParticlesInShape(polygon, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)));
}

void CPhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags) {
    // An out-of-range index is ignored without a report.
    if (index >= 0 && index < m_pParticles->Count()) m_pParticles->m_flags[index] = flags;
}

void CPhysicsWorld::SetCategoryFlags(int32_t category, uint32_t flags) {
    // Category 0 matches every particle.
    for (int32_t i = 0; i < m_pParticles->Count(); ++i)
        if (category == 0 || static_cast<int32_t>(m_pParticles->m_userData[i]) == category)
            m_pParticles->m_flags[i] = flags;
}

// ---- groups ----------------------------------------------------------------------------------

void CPhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                                       float vy, float angularVelocity, int32_t colour, float alpha, float strength,
                                       int32_t category) {
    // The shape stays: a begin may reuse the last group's shape.
    SPhysicsParticleGroupDef& def = m_groupDef;
    def.flags = flags;
    def.groupFlags = groupFlags;
    def.position = b2Vec2(x * m_scale, y * m_scale);
    // Negated because a body's rotation is minus the image angle.
    def.angle = -angle * kDegToRad;
    def.linearVelocity = b2Vec2(vx * m_scale, vy * m_scale);
    def.angularVelocity = angularVelocity * kDegToRad;
    def.colour = ColourOf(colour, alpha);
    def.strength = strength;
    def.destroyAutomatically = true;
    def.userData = static_cast<intptr_t>(category);
}

void CPhysicsWorld::SetGroupCircle(float radius) {
    // Each shape call replaces the pending shape, freeing the previous one.
    delete m_pGroupShape;
    auto* circle = new b2CircleShape;
    circle->m_radius = std::fabs(radius * m_scale);
    m_pGroupShape = circle;
    m_groupPolygon = false;
}

void CPhysicsWorld::SetGroupBox(float halfWidth, float halfHeight) {
    delete m_pGroupShape;
    m_pGroupShape = nullptr;
    m_groupPolygon = false;
    // A zero half size becomes 1 pixel, e.g. 0 at scale 0.1 gives 0.1 m. On failure the pending
    // shape stays null, so EndParticleGroup answers -1.
    const float hx = (halfWidth == 0.0f ? 1.0f : halfWidth) * m_scale;
    const float hy = (halfHeight == 0.0f ? 1.0f : halfHeight) * m_scale;
    if (!Sane(hx, hy)) {
        Physics_CheckFailed("b2IsValid(hx) && b2IsValid(hy)");
        return;
    }
    auto* box = new b2PolygonShape;
    box->SetAsBox(std::fabs(hx), std::fabs(hy));
    m_pGroupShape = box;
}

void CPhysicsWorld::SetGroupPolygon() {
    delete m_pGroupShape;
    // Its vertices are set only in EndParticleGroup, through PolygonOk, from the points collected
    // since this call.
    m_pGroupShape = new b2PolygonShape;  // empty until its points arrive
    m_groupPoints.clear();
    m_groupPolygon = true;
}

void CPhysicsWorld::AddGroupPoint(float x, float y) {
    // Points given after a circle or box call, or beyond the eighth, are dropped.
    if (!m_groupPolygon || m_groupPoints.size() >= size_t(kMaxPolygonPoints)) return;
    m_groupPoints.emplace_back(x * m_scale, y * m_scale);
}

int32_t CPhysicsWorld::EndParticleGroup() {
    // No shape means none was set, or the last box call failed.
    if (!m_pGroupShape) return -1;
    const SPhysicsParticleGroupDef& def = m_groupDef;
    // BeginParticleGroup stores its values unchecked, so they are validated here, before anything
    // reaches the kit.
    if (!Sane(def.position.x, def.position.y) || !Sane(def.linearVelocity.x, def.linearVelocity.y) ||
        !Physics_IsSane(def.angle) || !Physics_IsSane(def.angularVelocity)) {
        Physics_CheckFailed("b2IsValid(def.position)");
        return -1;
    }
    if (m_groupPolygon) {
        if (m_groupPoints.empty()) return -1;  // nothing to fill
        auto* polygon = static_cast<b2PolygonShape*>(m_pGroupShape);
        // A failed check leaves the pending polygon in place, so another End repeats the same
        // failure until new points arrive.
        if (!PolygonOk(m_groupPoints.data(), static_cast<int32_t>(m_groupPoints.size()), polygon)) return -1;
    }
    // A finite radius can still overflow once multiplied by the scale.
    if (m_pGroupShape->GetType() == b2Shape::e_circle && !Physics_IsSane(m_pGroupShape->m_radius)) {
        Physics_CheckFailed("b2IsValid(radius)");
        return -1;
    }
    bool tooMany = false;
    // Only the too-many-particles case is reported; other failures just answer -1.
    SPhysicsParticleGroup* group = m_pParticles->CreateGroup(def, *m_pGroupShape, &tooMany);
    if (!group) {
        if (tooMany) Code_Error_Report("Too many particles for the particle system", false);
        return -1;
    }
    // The lowest free slot is reused first, including slots emptied by joins and deletes.
    for (size_t slot = 0; slot < m_groups.size(); ++slot)
        if (!m_groups[slot]) {
            m_groups[slot] = group;
            return static_cast<int32_t>(slot);
        }
    const size_t slot = m_groups.size();
    // Grows by about half: sizes go 0, 1, 3, 6, 10. The new entries are null, so later groups fill
    // them through the loop above.
    m_groups.resize((slot * 3 + 3) / 2, nullptr);
    m_groups[slot] = group;
    return static_cast<int32_t>(slot);
}

SPhysicsParticleGroup* CPhysicsWorld::GroupAt(int32_t slot) const {
    // A negative or past-the-end slot gives null.
    return slot >= 0 && size_t(slot) < m_groups.size() ? m_groups[slot] : nullptr;
}

void CPhysicsWorld::JoinParticleGroups(int32_t slotA, int32_t slotB) {
    SPhysicsParticleGroup *a = GroupAt(slotA), *b = GroupAt(slotB);
    if (!a || !b || a == b) return;
    m_pParticles->JoinGroups(a, b);
    // Slot B is emptied; afterwards only slot A refers to the joined group.
    m_groups[slotB] = nullptr;
}

void CPhysicsWorld::DeleteParticleGroup(int32_t slot) {
    SPhysicsParticleGroup* group = GroupAt(slot);
    if (!group) return;
    m_pParticles->DestroyGroup(group);
    m_groups[slot] = nullptr;
}

void CPhysicsWorld::SetGroupFlags(int32_t slot, uint32_t flags) {
    if (SPhysicsParticleGroup* group = GroupAt(slot)) group->groupFlags = flags;
}

uint32_t CPhysicsWorld::GetGroupFlags(int32_t slot) const {
    const SPhysicsParticleGroup* group = GroupAt(slot);
    // An empty or unknown slot reads as 0, and the group count below does the same.
    return group ? group->groupFlags : 0;
}

int32_t CPhysicsWorld::GetGroupCount(int32_t slot) const {
    const SPhysicsParticleGroup* group = GroupAt(slot);
    return group ? group->count : 0;
}

// ---- export ----------------------------------------------------------------------------------

void CPhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t fields, int32_t first, int32_t end) {
    const int32_t count = m_pParticles->Count();
    // The range is half-open, first to end - 1. With no particles the call always returns early,
    // because first >= count.
    if (!buffer || first < 0 || first >= count || end < first || end > count) return;
    // The start is remembered so that the Seek at the end leaves the buffer at the first written
    // record.
    const int32_t start = buffer->GetPosition();
    const CPhysicsParticleSystem& p = *m_pParticles;
    // The constructor keeps m_scale positive and finite, so positions and velocities come back in
    // pixels.
    const float inv = 1.0f / m_scale;
    for (int32_t i = first; i < end; ++i) {
        // Fields are written in bit order: 1 flags, 2 position, 4 velocity, 8 colour, 16 category.
        // For example, fields = 6 writes four floats, 16 bytes, per particle.
        if (fields & 1) buffer->Write(eBuffer_U32, SValue::Real(double(p.m_flags[i])));
        if (fields & 2) {
            buffer->Write(eBuffer_F32, SValue::Real(double(p.m_positions[i].x * inv)));
            buffer->Write(eBuffer_F32, SValue::Real(double(p.m_positions[i].y * inv)));
        }
        if (fields & 4) {
            buffer->Write(eBuffer_F32, SValue::Real(double(p.m_velocities[i].x * inv)));
            buffer->Write(eBuffer_F32, SValue::Real(double(p.m_velocities[i].y * inv)));
        }
        if (fields & 8) {
            const SPhysicsParticleColour& c = p.m_colours[i];
            // Packed as alpha, red, green, blue from the top byte down, e.g. opaque red (255, 0,
            // 0, 255) becomes 0xFFFF0000.
            const uint32_t packed = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
            buffer->Write(eBuffer_U32, SValue::Real(double(packed)));
        }
        // The category is written signed, matching the int32_t it was created from.
        if (fields & 16) buffer->Write(eBuffer_S32, SValue::Real(double(static_cast<int32_t>(p.m_userData[i]))));
    }
    buffer->Seek(eBuffer_SeekStart, start);
}
