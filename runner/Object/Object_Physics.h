// What the instance model needs of the skeletal animation and of the physics
// world: the per-instance skeleton state (runner/Animation) and the fixture
// definition an instance fills from its object's physics block.
#pragma once
#include <cstdint>

class CInstance;
class CSkeletonAnimation;
class CSprite;

// ---- skeleton state ---------------------------------------------------------------
// A new state for a skeleton sprite; null when the sprite carries no skeleton.
CSkeletonAnimation* Skeleton_Create(const CSprite* sprite);
CSkeletonAnimation* Skeleton_Copy(const CSkeletonAnimation* source);
void Skeleton_Delete(CSkeletonAnimation* state);
// Frame count of track 0's current animation.
int32_t Skeleton_GetTrackFrameCount(CSkeletonAnimation* state, const CSprite* sprite);
// The state's frame counter (rescaled with the image index).
float Skeleton_GetFrame(const CSkeletonAnimation* state);
void Skeleton_SetFrame(CSkeletonAnimation* state, float frame);
// Writes the box of the skeleton's box attachments; false when it has none.
// The instance is the skeleton code's current instance for the call.
bool Skeleton_GetBoundingBox(CSkeletonAnimation* state, CInstance* instance, int32_t box[4]);
// Precise tests of the instance's skeleton shape (its bounding polygons),
// posed with the instance's image index, position, scales and angle.
bool Skeleton_CollidePoint(CSkeletonAnimation* state, CInstance* instance, float px, float py);
bool Skeleton_CollideLine(CSkeletonAnimation* state, CInstance* instance, float x1, float y1, float x2, float y2);
bool Skeleton_CollideRectangle(CSkeletonAnimation* state, CInstance* instance, float x1, float y1, float x2, float y2);
bool Skeleton_CollideEllipse(CSkeletonAnimation* state, CInstance* instance, float x1, float y1, float x2, float y2);
// a's skeleton against b: b's skeleton when it has one, else b's sprite mask.
bool Skeleton_CollideInstance(CSkeletonAnimation* state, CInstance* a, CInstance* b);

// ---- physics ----------------------------------------------------------------------
// A fixture definition as an instance fills it from its object (the physics
// area binds it: Physics/Physics_Fixture.h).
struct SPhysicsFixtureDef {
    int32_t shape = -1;          // 0 circle, 1 box, 2 polygon, -1 none
    float radius = 0.0f;         // circle
    int32_t pointCount = 0;      // polygon points, metres
    const float* points = nullptr;  // pointCount (x, y) pairs
    float linearDamping = 0.0f, angularDamping = 0.0f;
    bool sensor = false;
    int32_t collisionGroup = 0;
    float density = 0.0f, restitution = 0.0f, friction = 0.0f;
    bool awake = true;
    bool kinematic = false;
};

