// Stand-in for the skeleton's box: until skeleton collisions are built every
// caller takes the sprite's box.
#include "Object/Object_Physics.h"

bool Skeleton_GetBoundingBox(CSkeletonAnimation*, CInstance*, int32_t[4]) { return false; }
