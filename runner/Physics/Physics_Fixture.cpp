// Fixture definitions and binding them to instances. Shapes are checked here
// before the kit sees them: its own checks would abort the process.
#include "Physics/Physics_Fixture.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "Code/Code_Error.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Object/Object_Physics.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Platform/Angle.h"

namespace {

// This registry holds the script-created fixture definitions by id and owns them until they are
// deleted. Definitions made by PhysicsFixture_FromObject are not entered here.
std::unordered_map<int32_t, CPhysicsFixture*> s_fixtures;
int32_t s_lastFixtureId = 0;

const char* NameOf(const CInstance* instance) {
    const char* name = instance ? Object_GetName(instance->objectIndex) : nullptr;
    return name ? name : "";
}

// A refused binding answers no fixture.
int32_t Refuse(bool) { return -1; }

// Every neighbouring pair, plus the closing pair for a loop, must be farther apart than
// b2_linearSlop. The negated comparison also rejects NaN distances.
bool ChainSpacingOk(const std::vector<b2Vec2>& points, bool loop) {
    const float slop = b2_linearSlop * b2_linearSlop;
    for (size_t i = 1; i < points.size(); ++i)
        if (!(b2DistanceSquared(points[i - 1], points[i]) > slop)) return false;
    if (loop && points.size() > 1 && !(b2DistanceSquared(points.back(), points.front()) > slop)) return false;
    return true;
}

}  // namespace

// The hull the kit would build from the points: close points welded, then
// gift wrapping. Answers the hull's point count (0 when it would be
// degenerate) and its area.
int32_t Physics_HullOf(const std::vector<b2Vec2>& points, float* area) {
    // Only the first b2_maxPolygonVertices points are considered, and any later ones are ignored.
    b2Vec2 ps[b2_maxPolygonVertices];
    int32_t n = 0;
    // A point closer than half a linear slop to a point already kept is welded away. The
    // comparison uses squared distances.
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    for (size_t i = 0; i < points.size() && i < size_t(b2_maxPolygonVertices); ++i) {
        bool unique = true;
        for (int32_t j = 0; j < n; ++j)
            if (b2DistanceSquared(points[i], ps[j]) < weld) {
                unique = false;
                break;
            }
        if (unique) ps[n++] = points[i];
    }
    *area = 0.0f;
    if (n < 3) return 0;
    int32_t i0 = 0;
    // The wrap starts from the rightmost point, taking the lowest y on ties, which always lies on
    // the hull.
    for (int32_t i = 1; i < n; ++i)
        if (ps[i].x > ps[i0].x || (ps[i].x == ps[i0].x && ps[i].y < ps[i0].y)) i0 = i;
    int32_t hull[b2_maxPolygonVertices];
    int32_t m = 0, ih = i0;
    for (;;) {
        if (m >= b2_maxPolygonVertices) return 0;  // cannot happen for a convex hull; never loop
        hull[m] = ih;
        int32_t ie = 0;
        for (int32_t j = 1; j < n; ++j) {
            if (ie == ih) {
                ie = j;
                continue;
            }
            const b2Vec2 r = ps[ie] - ps[hull[m]];
            const b2Vec2 v = ps[j] - ps[hull[m]];
            const float c = b2Cross(r, v);
            // Each pass keeps the candidate lying clockwise of the current best edge. On a
            // collinear tie the farther point wins, so points in the middle of a hull edge are
            // left out.
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared())) ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0) break;
    }
    if (m < 3) return 0;
    // The area is a fan of triangles from hull[0]. For example, the unit square gives 0.5 + 0.5 =
    // 1.
    for (int32_t i = 1; i + 1 < m; ++i) *area += 0.5f * b2Cross(ps[hull[i]] - ps[hull[0]], ps[hull[i + 1]] - ps[hull[0]]);
    return m;
}

// ---- definitions -----------------------------------------------------------------------

CPhysicsFixture::CPhysicsFixture() {
    // The kit's defaults: friction 0.2, restitution 0, density 0, no sensor,
    // category 1, mask 0xFFFF, group 0.
    def.shape = nullptr;
}

CPhysicsFixture::~CPhysicsFixture() { ClearShape(); }

// Every Set*Shape call starts here, so switching kinds frees the previous shape and points first.
// shrink_to_fit also releases the vector's storage.
void CPhysicsFixture::ClearShape() {
    delete def.shape;
    def.shape = nullptr;
    shapeKind = PHYSICS_SHAPE_NONE;
    points.clear();
    points.shrink_to_fit();
}

void CPhysicsFixture::SetCircleShape(float radius) {
    ClearShape();
    auto* circle = new b2CircleShape();
    // A negative radius would turn the shape's box inside out.
    circle->m_radius = std::fabs(radius);
    def.shape = circle;
    shapeKind = PHYSICS_SHAPE_CIRCLE;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight) {
    ClearShape();
    auto* box = new b2PolygonShape();
    // Negative sizes would wind the box the wrong way round.
    box->SetAsBox(std::fabs(halfWidth), std::fabs(halfHeight));
    def.shape = box;
    shapeKind = PHYSICS_SHAPE_BOX;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    ClearShape();
    points = {b2Vec2(x1, y1), b2Vec2(x2, y2)};
    auto* edge = new b2EdgeShape();
    // The two points are kept as well, so BindFixture's BuildShape can check their spacing.
    edge->SetTwoSided(points[0], points[1]);
    def.shape = edge;
    shapeKind = PHYSICS_SHAPE_EDGE;
}

void CPhysicsFixture::SetPolygonShape() {
    ClearShape();
    points.reserve(b2_maxPolygonVertices);
    // The polygon stays empty here. Set runs in BuildShape, once the collected points have passed
    // the checks.
    def.shape = new b2PolygonShape();
    shapeKind = PHYSICS_SHAPE_POLYGON;
}

void CPhysicsFixture::SetChainShape(bool loop) {
    ClearShape();
    points.reserve(8);
    // This chain is only a placeholder. BuildShape replaces it with one built from the collected
    // points.
    def.shape = new b2ChainShape();
    shapeKind = PHYSICS_SHAPE_CHAIN;
    chainLoop = loop;
}

bool CPhysicsFixture::AddPoint(float x, float y) {
    switch (shapeKind) {
        case PHYSICS_SHAPE_NONE:
            VM_Error("physics_fixture_add_point called without shape having been set");
            return false;
        case PHYSICS_SHAPE_CHAIN:
            points.emplace_back(x, y);
            return true;
        case PHYSICS_SHAPE_POLYGON: {
            // A point beyond b2_maxPolygonVertices is refused without an error.
            if (points.size() >= size_t(b2_maxPolygonVertices)) return false;
            points.emplace_back(x, y);
            const size_t count = points.size();
            if (count < 3) return true;
            // On the y-down screen every other point must lie clockwise of every edge.
            for (size_t i = 0; i < count; ++i) {
                // This is checked after every point added, so with n points it is O(n²) per call.
                // At three points, (0,0), (10,0), (10,10) passes: edge (0,0)→(10,0) with w =
                // (10,10) gives 100.
                const b2Vec2 d = points[(i + 1) % count] - points[i];
                for (size_t j = 0; j < count; ++j) {
                    if (j == i || j == (i + 1) % count) continue;
                    const b2Vec2 w = points[j] - points[i];
                    // The small tolerance lets collinear points through. The negation also fails
                    // NaN coordinates.
                    if (!(d.x * w.y - d.y * w.x > -0.00001f)) {
                        VM_Error("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
                        return false;
                    }
                }
            }
            return true;
        }
        default:
            return false;
    }
}

// Stored points become a kit shape just before each binding. Failures go through
// Physics_CheckFailed with the condition the kit would have asserted. Circle and box shapes pass
// straight through.
bool CPhysicsFixture::BuildShape(CInstance* instance) {
    if (shapeKind == PHYSICS_SHAPE_CHAIN) {
        const size_t need = chainLoop ? 3 : 2;
        if (points.size() < need) return Physics_CheckFailed(chainLoop ? "count >= 3" : "count >= 2");
        if (!ChainSpacingOk(points, chainLoop))
            return Physics_CheckFailed("b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop");
        // This guards the conversion of the point count to int32.
        if (points.size() > size_t(INT32_MAX / 2)) return Physics_CheckFailed("count >= 2");
        auto* chain = new b2ChainShape();
        const int32 count = static_cast<int32>(points.size());
        if (chainLoop) {
            chain->CreateLoop(points.data(), count);
        } else {
            // Open ends continue straight on, so nothing is hit from beyond them.
            const b2Vec2 prev = 2.0f * points[0] - points[1];
            const b2Vec2 next = 2.0f * points[count - 1] - points[count - 2];
            // For an open chain, the ghost vertices extend the first and last segments, so points
            // (0,0), (1,0), … give a previous vertex of (-1,0).
            chain->CreateChain(points.data(), count, prev, next);
        }
        // The old shape is replaced on every bind, so the chain always reflects the points added
        // so far.
        delete def.shape;
        def.shape = chain;
        return true;
    }
    if (shapeKind == PHYSICS_SHAPE_EDGE && !ChainSpacingOk(points, false))
        return Physics_CheckFailed("b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop");
    if (shapeKind == PHYSICS_SHAPE_POLYGON) {
        if (points.size() < 3) {
            char message[1024];
            snprintf(message, sizeof message, "Too few vertices in polygon shape fixture for %s", NameOf(instance));
            Code_Error_Report(message, true);
            return false;
        }
        float area = 0.0f;
        if (Physics_HullOf(points, &area) < 3) return Physics_CheckFailed("n >= 3");
        if (!(area > 4.0f * b2_epsilon)) return Physics_CheckFailed("area > b2_epsilon");
        // Set receives only point sets that passed the same weld, hull and area checks above.
        static_cast<b2PolygonShape*>(const_cast<b2Shape*>(def.shape))->Set(points.data(), int32(points.size()));
        return true;
    }
    return true;
}

CPhysicsFixture* PhysicsFixture_Create() {
    auto* fixture = new CPhysicsFixture();
    // Ids start at 1 and only rise until PhysicsFixture_DeleteAll resets the counter.
    fixture->id = ++s_lastFixtureId;
    s_fixtures[fixture->id] = fixture;
    return fixture;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id) {
    const auto it = s_fixtures.find(id);
    return it == s_fixtures.end() ? nullptr : it->second;
}

bool PhysicsFixture_Delete(int32_t id) {
    const auto it = s_fixtures.find(id);
    if (it == s_fixtures.end()) return false;
    delete it->second;
    s_fixtures.erase(it);
    return true;
}

void PhysicsFixture_DeleteAll() {
    for (auto& entry : s_fixtures) delete entry.second;
    s_fixtures.clear();
    // Nothing holds an id any more: the next start counts from 1 again.
    s_lastFixtureId = 0;
}

// This builds an unregistered definition from an object's stored physics settings. Shape code 0
// makes a circle, and codes 1 and 2 both make a polygon from the stored points. Any other code
// leaves no shape, which BindFixture then reports as missing shape data.
CPhysicsFixture* PhysicsFixture_FromObject(const SPhysicsFixtureDef& source) {
    auto* fixture = new CPhysicsFixture();
    switch (source.shape) {
        case 0:
            fixture->SetCircleShape(source.radius);
            break;
        case 1:
        case 2:
            fixture->SetPolygonShape();
            // Points are filled in directly, bypassing AddPoint's ordering check. BuildShape still
            // applies the hull and area checks.
            for (int32_t i = 0; i < source.pointCount && i < b2_maxPolygonVertices; ++i)
                fixture->points.emplace_back(source.points[2 * i], source.points[2 * i + 1]);
            break;
        default:
            break;
    }
    fixture->linearDamping = source.linearDamping;
    fixture->angularDamping = source.angularDamping;
    fixture->def.isSensor = source.sensor;
    // The collision group is truncated to 16 bits for the kit's filter.
    fixture->def.filter.groupIndex = static_cast<int16_t>(source.collisionGroup);
    fixture->def.density = source.density;
    fixture->def.restitution = source.restitution;
    fixture->def.friction = source.friction;
    fixture->awake = source.awake;
    fixture->kinematic = source.kinematic;
    return fixture;
}

// ---- binding ---------------------------------------------------------------------------

int32_t CPhysicsWorld::BindFixture(CPhysicsFixture* definition, CInstance* instance, float offsetX, float offsetY) {
    // A binding checks the shape and values, then finds or creates the instance's body and creates
    // the fixture. A refusal answers -1 and leaves no fixture.
    if (!definition || !instance) return -1;
    if (!definition->BuildShape(instance)) return -1;
    if (!definition->def.shape) {
        char message[1024];
        snprintf(message, sizeof message, "No fixture shape data present for %s\n", NameOf(instance));
        Code_Error_Show(message, true);
        return -1;
    }
    // The definition is copied, so the per-binding user data does not touch the stored definition.
    b2FixtureDef def = definition->def;
    if (!std::isfinite(def.density) || def.density < 0.0f)
        return Refuse(Physics_CheckFailed("b2IsValid(density) && density >= 0.0f"));
    if (!std::isfinite(def.friction) || !std::isfinite(def.restitution))
        return Refuse(Physics_CheckFailed("b2IsValid(friction)"));

    // Density above 0 makes the body dynamic. Otherwise the kinematic flag chooses kinematic or
    // static.
    const b2BodyType type = def.density > 0.0f ? b2_dynamicBody : definition->kinematic ? b2_kinematicBody : b2_staticBody;
    CPhysicsObject* object = PhysicsObject_Of(instance);
    b2Body* body = object ? object->m_pBody : nullptr;
    if (object && !body) return -1;  // its world is gone: nothing to add to

    const bool fixedRotation = body && body->IsFixedRotation();
    // A body that already has fixtures keeps its type, while an empty body will take the new
    // fixture's type. The mass check below runs only when the result is dynamic.
    const bool becomesDynamic = body ? (body->GetFixtureList() ? body->GetType() : type) == b2_dynamicBody : type == b2_dynamicBody;
    if (becomesDynamic && !PhysicsBody_MassIsSafe(body, nullptr, def.shape, def.density, fixedRotation))
        return Refuse(Physics_CheckFailed("area > b2_epsilon"));

    if (!body) {
        // The image angle is in degrees and turns the opposite way to the kit's angle, hence the
        // negation.
        const float a = -instance->imageAngle * kDegToRad;
        float ox = offsetX, oy = offsetY;
        if (ox != 0.0f || oy != 0.0f) {
            const float c = std::cos(a), s = std::sin(a);
            // The offset is rotated by the body angle, and the body origin sits at the instance
            // position minus that offset. Example: offset (10,0) at angle 0 with x = 100 puts the
            // body at 90 × m_scale.
            const float rx = ox * c - oy * s, ry = oy * c + ox * s;
            ox = rx;
            oy = ry;
        }
        b2BodyDef bd;
        bd.type = type;
        bd.angle = a;
        bd.position.Set((instance->x - ox) * m_scale, (instance->y - oy) * m_scale);
        bd.linearDamping = definition->linearDamping;
        bd.angularDamping = definition->angularDamping;
        bd.allowSleep = true;
        bd.awake = definition->awake;
        bd.userData.pointer = reinterpret_cast<uintptr_t>(instance);
        if (!Physics_IsSane(bd.position.x) || !Physics_IsSane(bd.position.y))
            return Refuse(Physics_CheckFailed("bd->position.IsValid()"));
        if (!std::isfinite(bd.angle)) return Refuse(Physics_CheckFailed("b2IsValid(bd->angle)"));
        if (!std::isfinite(bd.linearDamping) || bd.linearDamping < 0.0f)
            return Refuse(Physics_CheckFailed("b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f"));
        if (!std::isfinite(bd.angularDamping) || bd.angularDamping < 0.0f)
            return Refuse(Physics_CheckFailed("b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f"));
        // A body cannot be created while the kit is inside a step, so the binding is refused then.
        if (m_pWorld->IsLocked()) return Refuse(Physics_CheckFailed("IsLocked() == false"));
        body = m_pWorld->CreateBody(&bd);
    } else if (!body->GetFixtureList()) {
        body->SetType(type);
    }

    // Categories are per object, and assigning one may widen the masks of objects already bound.
    const int32_t category = AssignCategory(instance->objectIndex);
    auto* filter = new SPhysicsFixtureFilter();
    // With no category, the filter gets category and mask 0, so the fixture collides only through
    // a shared positive group.
    filter->category = category >= 0 ? static_cast<uint32_t>(m_categories[category].bits) : 0;
    filter->mask = category >= 0 ? static_cast<uint32_t>(m_categories[category].mask) : 0;
    filter->group = def.filter.groupIndex;
    def.userData.pointer = reinterpret_cast<uintptr_t>(filter);
    b2Fixture* fixture = body->CreateFixture(&def);

    int32_t id;
    if (object) {
        id = object->AddFixture(fixture);
    } else {
        // The first fixture for an instance creates its physics object, which stores the offsets
        // and category.
        object = new CPhysicsObject(this, body, offsetX, offsetY, category);
        instance->pPhysicsObject = object;
        id = object->AddFixture(fixture);
    }
    // Refreshing lets bodies bound earlier pick up the masks that AssignCategory widened.
    RefreshFilters();
    return id;
}
