// The particle layer: creation, marking and compaction, groups as index
// ranges, and the step (gravity, damping, separation, fixtures).
#include "Physics/Physics_Particle.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The most particles a system holds, whatever its maximum count (about 140 MB
// of particle arrays). A fill whose bounding grid holds more points is refused
// before any point is tested.
constexpr int64_t kMaxFillPoints = int64_t(1) << 22;

// Packs the row into the high 32 bits and the column into the low 32 bits. Negative values wrap
// through uint32, so the sorted order of keys is not numeric, but equal cells always give equal
// keys, which is all the lookups in Separate need.
uint64_t CellKey(int32_t cx, int32_t cy) {
    return (uint64_t(uint32_t(cy)) << 32) | uint64_t(uint32_t(cx));
}

// Cell column or row of a coordinate for cells of the given size. The floor is clamped to ±1e9
// before the cast so huge coordinates still give an in-range int32, and the neighbour offsets of
// ±1 added in Separate cannot overflow.
int32_t CellOf(float v, float size) {
    const float c = std::floor(v / size);
    return c < -1.0e9f ? -1000000000 : c > 1.0e9f ? 1000000000 : static_cast<int32_t>(c);
}

// Finds the deepest contact of a circle with the fixture's shape: the
// separation (negative when overlapping) and the normal pointing out of the
// fixture. False when they do not touch.
bool Contact(const b2Fixture* fixture, const b2Transform& xf, const b2CircleShape& circle, float* separation,
             b2Vec2* normal) {
    const b2Shape* shape = fixture->GetShape();
    // The circle is given already placed in world coordinates (its m_p), so it is collided under
    // the identity transform while the fixture uses its body's transform.
    const b2Transform id(b2Vec2(0.0f, 0.0f), b2Rot(0.0f));
    bool found = false;
    // Shapes other than chains have a single child. A chain is tested edge by edge, and shape
    // types not listed leave the manifold empty, so they never report contact.
    for (int32_t child = 0; child < shape->GetChildCount(); ++child) {
        b2Manifold m;
        m.pointCount = 0;
        switch (shape->GetType()) {
            case b2Shape::e_circle:
                b2CollideCircles(&m, static_cast<const b2CircleShape*>(shape), xf, &circle, id);
                break;
            case b2Shape::e_polygon:
                b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(shape), xf, &circle, id);
                break;
            case b2Shape::e_edge:
                b2CollideEdgeAndCircle(&m, static_cast<const b2EdgeShape*>(shape), xf, &circle, id);
                break;
            case b2Shape::e_chain: {
                b2EdgeShape edge;
                static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
                b2CollideEdgeAndCircle(&m, &edge, xf, &circle, id);
                break;
            }
            default:
                break;
        }
        if (m.pointCount == 0) continue;
        b2WorldManifold wm;
        // The fixture is shape A, so the world manifold's normal points from the fixture toward
        // the circle. The first point's separation is taken as the depth, and the deepest child
        // wins.
        wm.Initialize(&m, xf, shape->m_radius, id, circle.m_radius);
        if (!std::isfinite(wm.normal.x) || !std::isfinite(wm.normal.y)) continue;
        if (!found || wm.separations[0] < *separation) {
            *separation = wm.separations[0];
            *normal = wm.normal;
            found = true;
        }
    }
    return found;
}

}  // namespace

// Only the groups are heap objects; the particle arrays are vectors that free themselves.
CPhysicsParticleSystem::~CPhysicsParticleSystem() {
    for (SPhysicsParticleGroup* g : m_groups) delete g;
}

// Each particle stands for one spacing-sized square of material. For example, radius 1 gives
// spacing 1.5, so at density 1 the mass is 2.25.
float CPhysicsParticleSystem::ParticleMass() const {
    const float s = Spacing();
    return m_density * s * s;
}

// Counts every particle still in the arrays, including those marked but not yet compacted.
// Example: maximum 100 and count 98 with 3 more gives 101, which is refused. The 2^22 cap holds
// even when the maximum is 0 (unlimited).
bool CPhysicsParticleSystem::Room(int64_t more) const {
    const int64_t total = int64_t(Count()) + more;
    if (total > kMaxFillPoints) return false;
    return m_maxCount <= 0 || total <= m_maxCount;
}

// Every per-particle array, including the dead marks, grows by one, so all of them stay the same
// length.
void CPhysicsParticleSystem::Append(uint32_t flags, b2Vec2 position, b2Vec2 velocity, SPhysicsParticleColour colour,
                                    intptr_t userData) {
    m_positions.push_back(position);
    m_velocities.push_back(velocity);
    m_flags.push_back(flags);
    m_colours.push_back(colour);
    m_userData.push_back(userData);
    m_dead.push_back(0);
}

int32_t CPhysicsParticleSystem::CreateParticle(uint32_t flags, b2Vec2 position, b2Vec2 velocity,
                                               SPhysicsParticleColour colour, intptr_t userData) {
    if (!Room(1)) return -1;
    Append(flags, position, velocity, colour, userData);
    return Count() - 1;
}

// Out-of-range indices are ignored, and marking twice is harmless. The particle stays in the
// arrays until Compact runs at the next step.
void CPhysicsParticleSystem::DestroyParticle(int32_t index) {
    if (index < 0 || index >= Count()) return;
    m_dead[index] = 1;
    m_anyDead = true;
}

// Only the particle's centre is tested, not its radius.
void CPhysicsParticleSystem::DestroyParticlesInShape(const b2Shape& shape, const b2Transform& xf) {
    for (int32_t i = 0; i < Count(); ++i)
        if (shape.TestPoint(xf, m_positions[i])) DestroyParticle(i);
}

// Grid points are multiples of the spacing in the shape's own frame, inside the shape's bounding
// box for child 0. Each point the shape contains becomes one particle. A shape holding no grid
// point still yields a group, with count 0 and tooMany false.
SPhysicsParticleGroup* CPhysicsParticleSystem::CreateGroup(const SPhysicsParticleGroupDef& def, const b2Shape& shape,
                                                           bool* tooMany) {
    *tooMany = false;
    const float stride = Spacing();
    const b2Transform identity(b2Vec2(0.0f, 0.0f), b2Rot(0.0f));
    b2AABB box;
    shape.ComputeAABB(&box, identity, 0);
    // Example with stride 1.5 and x bounds -1 to 1: floor(-0.67) = -1 and floor(0.67) = 0, giving
    // columns at -1.5 and 0.
    const double x0 = std::floor(double(box.lowerBound.x) / stride), x1 = std::floor(double(box.upperBound.x) / stride);
    const double y0 = std::floor(double(box.lowerBound.y) / stride), y1 = std::floor(double(box.upperBound.y) / stride);
    // The grid's size in 64 bits (as doubles first: the bounds may be huge).
    const double points = (x1 - x0 + 1.0) * (y1 - y0 + 1.0);
    // Written negated so that a NaN product is refused as well.
    if (!(points <= double(kMaxFillPoints))) {
        *tooMany = true;
        return nullptr;
    }
    std::vector<b2Vec2> local;
    for (int64_t iy = int64_t(y0); iy <= int64_t(y1); ++iy)
        for (int64_t ix = int64_t(x0); ix <= int64_t(x1); ++ix) {
            const b2Vec2 p(float(ix) * stride, float(iy) * stride);
            if (shape.TestPoint(identity, p)) local.push_back(p);
        }
    if (!Room(int64_t(local.size()))) {
        *tooMany = true;
        return nullptr;
    }
    auto* group = new SPhysicsParticleGroup;
    // The new range begins at the current end of the arrays, so it stays contiguous.
    group->first = Count();
    group->count = static_cast<int32_t>(local.size());
    group->groupFlags = def.groupFlags;
    group->strength = def.strength;
    group->userData = def.userData;
    group->position = def.position;
    group->angle = def.angle;
    const b2Transform xf(def.position, b2Rot(def.angle));
    for (const b2Vec2& p : local) {
        const b2Vec2 world = b2Mul(xf, p);
        // Rigid-body velocity: the linear velocity plus angular velocity crossed with the offset
        // from the group's position.
        const b2Vec2 v = def.linearVelocity + b2Cross(def.angularVelocity, world - def.position);
        Append(def.flags, world, v, def.colour, def.userData);
    }
    m_groups.push_back(group);
    return group;
}

// Puts the particles in the given order (order[k] = old index of the new k)
// and moves every group's range with its particles.
void CPhysicsParticleSystem::Reorder(const std::vector<int32_t>& order) {
    // Requires order to be a permutation of 0 to n-1. Only a group's first index is remapped, so a
    // range stays valid only if the order keeps its particles together. Groups with count 0 are
    // left untouched.
    const int32_t n = Count();
    std::vector<int32_t> newIndex(n);
    for (int32_t k = 0; k < n; ++k) newIndex[order[k]] = k;
    auto permute = [&](auto& v) {
        auto copy = v;
        for (int32_t k = 0; k < n; ++k) v[k] = copy[order[k]];
    };
    permute(m_positions);
    permute(m_velocities);
    permute(m_flags);
    permute(m_colours);
    permute(m_userData);
    permute(m_dead);
    for (SPhysicsParticleGroup* g : m_groups)
        if (g->count > 0) g->first = newIndex[g->first];
}

void CPhysicsParticleSystem::JoinGroups(SPhysicsParticleGroup* a, SPhysicsParticleGroup* b) {
    if (!a || !b || a == b) return;
    const int32_t n = Count();
    if (a->count == 0) {
        a->first = b->first;  // an empty group simply takes b's range
        a->count = b->count;
    } else if (b->count > 0) {
        // The new order keeps every index outside b in place and inserts b's indices right after
        // a's last one. Example: n = 6, a = [0,1], b = [4,5] gives order 0,1,4,5,2,3, and a group
        // on [2,3] moves to [4,5].
        std::vector<int32_t> order;
        order.reserve(n);
        const int32_t lastA = a->first + a->count - 1;
        for (int32_t i = 0; i < n; ++i) {
            if (i >= b->first && i < b->first + b->count) continue;
            order.push_back(i);
            if (i == lastA)
                for (int32_t j = b->first; j < b->first + b->count; ++j) order.push_back(j);
        }
        const int32_t joined = a->count + b->count, firstA = a->first;
        // Zeroing both counts makes Reorder skip a and b while it moves every other group.
        a->count = b->count = 0;  // both ranges are placed by hand below
        Reorder(order);
        // a's new first index is found where its old first particle landed. When b lay before a,
        // for example a = [4,5] and b = [0,1], the order is 2,3,4,5,0,1 and a starts at 2.
        for (int32_t k = 0; k < n; ++k)
            if (order[k] == firstA) a->first = k;
        a->count = joined;
    }
    m_groups.erase(std::find(m_groups.begin(), m_groups.end(), b));
    delete b;
}

void CPhysicsParticleSystem::DestroyGroup(SPhysicsParticleGroup* group) {
    if (!group) return;
    // Only marks the particles; the indices stay valid until the next step compacts them.
    for (int32_t i = group->first; i < group->first + group->count; ++i) DestroyParticle(i);
    auto it = std::find(m_groups.begin(), m_groups.end(), group);
    if (it != m_groups.end()) m_groups.erase(it);
    delete group;
}

// Drops the marked particles, keeping the order of the rest; each group keeps
// the survivors of its range.
void CPhysicsParticleSystem::Compact() {
    if (!m_anyDead) return;
    const int32_t n = Count();
    // Prefix counts. Example: dead marks 0,1,0,1,1 give before = 0,1,1,2,2,2, so a group on [1,3)
    // becomes first 1 with count 1.
    std::vector<int32_t> before(n + 1, 0);  // survivors before index i
    for (int32_t i = 0; i < n; ++i) before[i + 1] = before[i] + (m_dead[i] ? 0 : 1);
    // Groups are remapped first, while before still refers to the old indices. An emptied group
    // keeps count 0 at its shifted position.
    for (SPhysicsParticleGroup* g : m_groups) {
        const int32_t end = g->first + g->count;
        g->count = before[end] - before[g->first];
        g->first = before[g->first];
    }
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (m_dead[i]) continue;
        m_positions[k] = m_positions[i];
        m_velocities[k] = m_velocities[i];
        m_flags[k] = m_flags[i];
        m_colours[k] = m_colours[i];
        m_userData[k] = m_userData[i];
        ++k;
    }
    m_positions.resize(k);
    m_velocities.resize(k);
    m_flags.resize(k);
    m_colours.resize(k);
    m_userData.resize(k);
    m_dead.assign(k, 0);
    m_anyDead = false;
}

// ---- group queries -------------------------------------------------------------------------

float CPhysicsParticleSystem::GroupMass(const SPhysicsParticleGroup* g) const { return ParticleMass() * g->count; }

b2Vec2 CPhysicsParticleSystem::GroupCentre(const SPhysicsParticleGroup* g) const {
    // An empty group reports the origin and zero velocity rather than dividing by zero.
    if (g->count <= 0) return b2Vec2(0.0f, 0.0f);
    b2Vec2 sum(0.0f, 0.0f);
    for (int32_t i = g->first; i < g->first + g->count; ++i) sum += m_positions[i];
    return (1.0f / float(g->count)) * sum;
}

b2Vec2 CPhysicsParticleSystem::GroupLinearVelocity(const SPhysicsParticleGroup* g) const {
    if (g->count <= 0) return b2Vec2(0.0f, 0.0f);
    b2Vec2 sum(0.0f, 0.0f);
    for (int32_t i = g->first; i < g->first + g->count; ++i) sum += m_velocities[i];
    return (1.0f / float(g->count)) * sum;
}

// Moment of inertia of point masses about the group's centroid: the particle mass times the sum of
// squared distances. It is 0 for an empty group or a single particle.
float CPhysicsParticleSystem::GroupInertia(const SPhysicsParticleGroup* g) const {
    const b2Vec2 c = GroupCentre(g);
    float sum = 0.0f;
    for (int32_t i = g->first; i < g->first + g->count; ++i) sum += b2Dot(m_positions[i] - c, m_positions[i] - c);
    return ParticleMass() * sum;
}

float CPhysicsParticleSystem::GroupAngularVelocity(const SPhysicsParticleGroup* g) const {
    const float inertia = GroupInertia(g);
    // Also returns 0 when the inertia is NaN. Otherwise the result is angular momentum about the
    // centroid, taken from velocities relative to the mean, divided by the inertia.
    if (!(inertia > 0.0f)) return 0.0f;
    const b2Vec2 c = GroupCentre(g), v = GroupLinearVelocity(g);
    float sum = 0.0f;
    for (int32_t i = g->first; i < g->first + g->count; ++i) sum += b2Cross(m_positions[i] - c, m_velocities[i] - v);
    return ParticleMass() * sum / inertia;
}

// ---- step ----------------------------------------------------------------------------------

void CPhysicsParticleSystem::Step(float dt, b2Vec2 gravity) {
    // Compaction happens here even when dt is not positive, so indices can change on any step
    // call.
    Compact();
    const int32_t n = Count();
    if (n == 0 || !(dt > 0.0f)) return;
    const b2Vec2 g = dt * m_gravityScale * gravity;
    // Implicit damping that never reverses a velocity. Example: dt = 1/60 and damping 1 give a
    // factor of about 0.984. Negative damping is treated as 0, and gravity is added before the
    // factor is applied.
    const float keep = 1.0f / (1.0f + dt * std::max(0.0f, m_damping));
    for (int32_t i = 0; i < n; ++i) m_velocities[i] = keep * (m_velocities[i] + g);
    Separate(dt);
    // At most one spacing per step: fast particles cannot pass through each
    // other or through thin fixtures, and nothing runs away.
    const float limit = Spacing() / dt;
    for (int32_t i = 0; i < n; ++i) {
        b2Vec2& v = m_velocities[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) v.SetZero();
        const float speed = v.Length();
        if (speed > limit) v *= limit / speed;
        m_positions[i] += dt * v;
    }
    // Fixtures correct positions after integration, so particles end each step outside solid
    // shapes wherever the contact test finds an overlap.
    CollideWithFixtures();
}

// Pairs closer than the spacing push apart along the line between them; the
// part of their relative velocity that closes the gap is removed too.
void CPhysicsParticleSystem::Separate(float dt) {
    const int32_t n = Count();
    const float d = Spacing();
    m_cellKeys.resize(n);
    m_sorted.resize(n);
    // Cells are one spacing wide. Any neighbour closer than the spacing therefore lies in the 3×3
    // block of cells around a particle.
    for (int32_t i = 0; i < n; ++i) m_cellKeys[i] = CellKey(CellOf(m_positions[i].x, d), CellOf(m_positions[i].y, d));
    std::iota(m_sorted.begin(), m_sorted.end(), 0);
    // Ties are broken by index so the visiting order, and thus the result, is the same on every
    // run.
    std::sort(m_sorted.begin(), m_sorted.end(), [&](int32_t a, int32_t b) {
        return m_cellKeys[a] != m_cellKeys[b] ? m_cellKeys[a] < m_cellKeys[b] : a < b;
    });
    // The keys in sorted order, so that lower_bound can find each cell's run of particles.
    std::vector<uint64_t> keys(n);
    for (int32_t k = 0; k < n; ++k) keys[k] = m_cellKeys[m_sorted[k]];
    // The push reaches half a spacing per step at full overlap, shared between the two particles.
    const float push = 0.5f * d / dt;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t cx = CellOf(m_positions[i].x, d), cy = CellOf(m_positions[i].y, d);
        for (int32_t oy = -1; oy <= 1; ++oy)
            for (int32_t ox = -1; ox <= 1; ++ox) {
                const uint64_t key = CellKey(cx + ox, cy + oy);
                auto it = std::lower_bound(keys.begin(), keys.end(), key);
                for (; it != keys.end() && *it == key; ++it) {
                    const int32_t j = m_sorted[it - keys.begin()];
                    // Skips the particle itself and handles each pair only once, from its lower
                    // index.
                    if (j <= i) continue;
                    b2Vec2 delta = m_positions[j] - m_positions[i];
                    const float dist = delta.Length();
                    if (dist >= d) continue;
                    // Coincident particles part along x, the lower index to the left.
                    const b2Vec2 normal = dist > 1.0e-6f ? (1.0f / dist) * delta : b2Vec2(1.0f, 0.0f);
                    const float overlap = 1.0f - dist / d;
                    // Example: d = 1.5, dist = 0.75, dt = 1/60 give overlap 0.5 and push 45, so
                    // each particle changes velocity by 11.25 m/s.
                    b2Vec2 dv = (0.5f * overlap * push) * normal;
                    const float closing = b2Dot(m_velocities[j] - m_velocities[i], normal);
                    // Half the closing speed goes to each particle, which cancels their approach
                    // along the normal. Velocities change in place, so pairs handled later see the
                    // updated values.
                    if (closing < 0.0f) dv += (-0.5f * closing) * normal;
                    m_velocities[i] -= dv;
                    m_velocities[j] += dv;
                }
            }
    }
}

namespace {

struct SFixtureGather : b2QueryCallback {
    std::vector<b2Fixture*> fixtures;
    // Sensor fixtures are left out. Returning true keeps the query running over the whole box.
    bool ReportFixture(b2Fixture* fixture) override {
        if (!fixture->IsSensor()) fixtures.push_back(fixture);
        return true;
    }
};

}  // namespace

void CPhysicsParticleSystem::CollideWithFixtures() {
    const int32_t n = Count();
    // One query over the box bounding all particles, padded by the radius, gathers the candidate
    // fixtures.
    if (n == 0 || m_world->GetBodyCount() == 0) return;
    b2AABB all;
    all.lowerBound = all.upperBound = m_positions[0];
    for (int32_t i = 1; i < n; ++i) {
        all.lowerBound = b2Min(all.lowerBound, m_positions[i]);
        all.upperBound = b2Max(all.upperBound, m_positions[i]);
    }
    const b2Vec2 margin(m_radius, m_radius);
    all.lowerBound -= margin;
    all.upperBound += margin;
    SFixtureGather gather;
    m_world->QueryAABB(&gather, all);
    if (gather.fixtures.empty()) return;
    std::vector<b2AABB> boxes;
    boxes.reserve(gather.fixtures.size());
    for (b2Fixture* f : gather.fixtures) {
        b2AABB box = f->GetAABB(0);
        // One box per fixture covering all its children and padded by the radius. It is a cheap
        // pre-test on the particle's centre before the exact contact test.
        for (int32_t c = 1; c < f->GetShape()->GetChildCount(); ++c) box.Combine(f->GetAABB(c));
        box.lowerBound -= margin;
        box.upperBound += margin;
        boxes.push_back(box);
    }
    b2CircleShape circle;
    circle.m_radius = m_radius;
    for (int32_t i = 0; i < n; ++i) {
        b2Vec2& p = m_positions[i];
        for (size_t k = 0; k < gather.fixtures.size(); ++k) {
            const b2AABB& box = boxes[k];
            if (p.x < box.lowerBound.x || p.x > box.upperBound.x || p.y < box.lowerBound.y || p.y > box.upperBound.y)
                continue;
            circle.m_p = p;
            float separation = 0.0f;
            b2Vec2 normal;
            const b2Fixture* f = gather.fixtures[k];
            if (!Contact(f, f->GetBody()->GetTransform(), circle, &separation, &normal) || separation >= 0.0f)
                continue;
            // The separation is negative and the normal points out of the fixture, so the particle
            // moves outward by the depth of the overlap. Later fixtures are tested against this
            // updated position.
            p -= separation * normal;
            b2Vec2& v = m_velocities[i];
            const float into = b2Dot(v, normal);
            // Only the velocity component into the surface is removed; sliding motion is kept. The
            // fixture's body is not affected.
            if (into < 0.0f) v -= into * normal;
        }
    }
}
