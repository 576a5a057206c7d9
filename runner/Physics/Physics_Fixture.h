// Fixture definitions: a shape, material values and flags described once by a
// script and bound to instances any number of times. Kept by id in one table;
// ids start at 1 and are never reused.
#pragma once
#include <cstdint>
#include <vector>

#include <box2d/b2_fixture.h>

class CInstance;
struct SPhysicsFixtureDef;

constexpr int32_t PHYSICS_SHAPE_NONE = -1, PHYSICS_SHAPE_CIRCLE = 0, PHYSICS_SHAPE_BOX = 1, PHYSICS_SHAPE_EDGE = 2,
                  PHYSICS_SHAPE_POLYGON = 3, PHYSICS_SHAPE_CHAIN = 4;

// The hull the kit would build from the points: close points welded, then
// gift wrapping. Answers the hull's point count (0 when it would be
// degenerate, which the kit asserts on) and its area.
int32_t Physics_HullOf(const std::vector<b2Vec2>& points, float* area);

class CPhysicsFixture {
public:
    CPhysicsFixture();
    ~CPhysicsFixture();
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    // Sizes in metres. A shape replaces the previous one and its points.
    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool loop);
    // False when refused; a concave or anti-clockwise polygon also raises the
    // fatal error, a point without a shape too.
    bool AddPoint(float x, float y);
    // Hands the collected points to the kit shape; false (after the error
    // when the shape is unusable) when there is nothing to bind.
    bool BuildShape(CInstance* instance);

    float linearDamping = 0.0f, angularDamping = 0.0f;
    bool awake = true;
    std::vector<b2Vec2> points;  // metres
    bool kinematic = false;
    bool chainLoop = false;
    int32_t id = 0;
    int32_t shapeKind = PHYSICS_SHAPE_NONE;
    b2FixtureDef def;  // owns def.shape; its filter keeps only the group

private:
    void ClearShape();
};

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
void PhysicsFixture_DeleteAll();  // program exit; ids count from 1 again
// A definition outside the table from an object's physics block (the caller deletes it).
CPhysicsFixture* PhysicsFixture_FromObject(const SPhysicsFixtureDef& source);
