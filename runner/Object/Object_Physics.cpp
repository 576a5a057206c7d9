// Stand-ins for the skeletal animation kit and the physics world: no skeleton
// state is made and no body is bound, so every caller takes its no-skeleton,
// no-physics road.
#include "Object/Object_Physics.h"

CSkeletonAnimation* Skeleton_Create(const CSprite*) { return nullptr; }
CSkeletonAnimation* Skeleton_Copy(const CSkeletonAnimation*) { return nullptr; }
void Skeleton_Delete(CSkeletonAnimation*) {}
int32_t Skeleton_GetTrackFrameCount(CSkeletonAnimation*, const CSprite*) { return 0; }
float Skeleton_GetFrame(const CSkeletonAnimation*) { return 0.0f; }
void Skeleton_SetFrame(CSkeletonAnimation*, float) {}
bool Skeleton_GetBoundingBox(CSkeletonAnimation*, CInstance*, int32_t[4]) { return false; }
