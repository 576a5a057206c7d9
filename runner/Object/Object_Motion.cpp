// Instance motion and image state: the two forms of the velocity kept in step,
// friction and gravity, scales and angle, sprite and image index, alarms,
// paths and the physics fixture. Every change that moves or reshapes an
// instance marks its box dirty and tells the collision index.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Physics.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_World.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Platform/Angle.h"
#include "Run/Run_Room.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// Degrees to radians as motion converts them.

// A computed velocity within 0.0001 of an integer becomes that integer.
inline float Snap(float v) {
    // lrintf rounds to nearest, so 3.99996 becomes 4 and -0.00004 becomes 0, while 3.9998 is kept.
    const float r = static_cast<float>(lrintf(v));
    return std::fabs(v - r) < 0.0001f ? r : v;
}

}  // namespace

// ---- position and velocity -------------------------------------------------------------

void CInstance::SetPosition(float newX, float newY) {
    // The skeleton state is created here on first use; with one the move is always marked, without
    // one an unchanged position returns unmarked.
    if (!pSkeletonAnimation) GetSkeletonAnimation();
    if (!pSkeletonAnimation && newX == x && newY == y) return;
    x = newX;
    y = newY;
    MarkMoved();
}

void CInstance::SetDirection(float d) {
    // fmod keeps the sign: 450 becomes 90 but -90 stays -90. There is no unchanged-value check, so
    // the components are always recomputed and the instance marked.
    direction = std::fmod(d, 360.0f);
    const float a = direction * kDegToRad;
    // Example: speed 4, direction 90; cos leaves a float residue that Snap turns into hspeed 0,
    // and vspeed is -4 since screen y grows downwards.
    hspeed = Snap(speed * std::cos(a));
    vspeed = Snap(-(std::sin(a) * speed));
    MarkMoved();
}

void CInstance::SetSpeed(float s) {
    if (s == speed) return;
    speed = s;
    const float a = direction * kDegToRad;
    hspeed = Snap(speed * std::cos(a));
    vspeed = Snap(-(std::sin(a) * speed));
    MarkMoved();
}

void CInstance::SetHSpeed(float h) {
    if (h == hspeed) return;
    hspeed = h;
    UpdateSpeedDirection();
}

void CInstance::SetVSpeed(float v) {
    if (v == vspeed) return;
    vspeed = v;
    UpdateSpeedDirection();
}

void CInstance::AddMotion(float d, float s) {
    // Example: hspeed 2, vspeed 0, push d 90, s 3 gives vspeed -3, then speed 3.6056 and direction
    // 56.31.
    const float a = d * kDegToRad;
    hspeed += std::cos(a) * s;
    vspeed -= std::sin(a) * s;
    UpdateSpeedDirection();
}

void CInstance::UpdateSpeedDirection() {
    const float h = hspeed, v = vspeed;
    float d;
    // Without atan2: moving down is 270, up 90, and standing still sets direction 0.
    if (h == 0.0f) {
        d = v > 0.0f ? 270.0f : (v < 0.0f ? 90.0f : 0.0f);
    } else {
        // atan2 sees y-down coordinates, so a positive angle means moving down and is mirrored: h
        // 3, v -3 gives 45; h 3, v 3 gives 315.
        const float a = std::atan2(v, h) * kRadToDeg;
        d = a > 0.0f ? 360.0f - a : -a;
    }
    direction = std::fmod(Snap(d), 360.0f);
    speed = Snap(std::sqrt(h * h + v * v));
    MarkMoved();
}

void CInstance::ApplyFrictionAndGravity() {
    if (friction != 0.0f) {
        const float s = speed;
        // Friction pulls toward zero from either sign: speed 0.3, friction 0.5 gives -0.2, which
        // crosses zero and stops; speed 2 gives 1.5 through SetSpeed.
        const float n = s > 0.0f ? s - friction : s + friction;
        if ((s > 0.0f && n < 0.0f) || (s < 0.0f && n > 0.0f)) {
            // Friction stops the instance; it never reverses it.
            speed = 0.0f;
            hspeed = 0.0f;
            vspeed = 0.0f;
            MarkMoved();
        } else if (s != 0.0f && n != s) {
            SetSpeed(n);
        }
    }
    // Gravity is applied after friction, so an instance friction has just stopped still gains
    // gravity in the same call.
    if (gravity != 0.0f) {
        const float a = gravityDirection * kDegToRad;
        hspeed += std::cos(a) * gravity;
        vspeed -= std::sin(a) * gravity;
        UpdateSpeedDirection();
    }
}

// ---- image -----------------------------------------------------------------------------

void CInstance::UpdatePlainDraw() {
    if (imageXScale == 1.0f && imageYScale == 1.0f && imageAngle == 0.0f && imageBlend == 0xFFFFFF && imageAlpha == 1.0f)
        flags |= INSTANCE_PLAIN_DRAW;
    else
        flags &= ~INSTANCE_PLAIN_DRAW;
}

void CInstance::SetImageXScale(float scale) {
    if (scale == imageXScale) return;
    imageXScale = scale;
    UpdatePlainDraw();
    // Scale and angle reshape the instance and mark it moved; blend and alpha below only refresh
    // the draw flag and have no unchanged-value check.
    MarkMoved();
}

void CInstance::SetImageYScale(float scale) {
    if (scale == imageYScale) return;
    imageYScale = scale;
    UpdatePlainDraw();
    MarkMoved();
}

void CInstance::SetImageAngle(float angle) {
    if (angle == imageAngle) return;
    imageAngle = angle;
    UpdatePlainDraw();
    MarkMoved();
}

void CInstance::SetImageBlend(uint32_t blend) {
    imageBlend = blend;
    UpdatePlainDraw();
}

void CInstance::SetImageAlpha(float alpha) {
    imageAlpha = alpha;
    UpdatePlainDraw();
}

void CInstance::SetSpriteIndex(int32_t sprite) {
    if (sprite == spriteIndex) return;
    // -1 makes the next GetImageIndex record the new length instead of rescaling against the old
    // sprite's.
    lastFrameCount = -1.0f;
    spriteIndex = sprite;
    int32_t frames = 0;
    if (const CSprite* s = Sprite_Get(sprite)) {
        frames = s->m_numFrames;
        // The skeleton state is replaced only when the new sprite exists: null unless it is a
        // skeleton sprite.
        Skeleton_Delete(pSkeletonAnimation);
        pSkeletonAnimation = s->m_kind == SPRITE_SKELETON ? Skeleton_Create(s) : nullptr;
    }
    // The truncated index is tested against the new count: with 4 frames 3.9 stays and 5.7 goes to
    // 0; a missing sprite gives 0 frames, resetting any non-negative index.
    if (static_cast<int64_t>(imageIndex) >= frames) imageIndex = 0.0f;
    MarkMoved();
}

void CInstance::SetMaskIndex(int32_t mask) {
    if (mask == maskIndex) return;
    maskIndex = mask;
    MarkMoved();
}

CSkeletonAnimation* CInstance::GetSkeletonAnimation() {
    if (!pSkeletonAnimation) {
        const CSprite* s = Sprite_Get(spriteIndex);
        if (s && s->m_kind == SPRITE_SKELETON) pSkeletonAnimation = Skeleton_Create(s);
    }
    return pSkeletonAnimation;
}

float CInstance::GetImageNumber() {
    const CSprite* s = Sprite_Get(spriteIndex);
    if (!s) return 0.0f;
    if (s->m_kind != SPRITE_SKELETON) return static_cast<float>(s->m_numFrames);
    CSkeletonAnimation* state = GetSkeletonAnimation();
    return state ? static_cast<float>(Skeleton_GetTrackFrameCount(state, s)) : 0.0f;
}

float CInstance::GetImageIndex() {
    if (pSkeletonAnimation) {
        const float n = GetImageNumber();
        if (n > 0.0f) {
            // Example: length 30 becomes 60, ratio 2, image index 10 becomes 20 and the skeleton
            // frame doubles, truncated. The first call after a sprite change only records the
            // length.
            if (lastFrameCount > 0.0f && lastFrameCount != n) {
                // Keep the relative place in the animation across a change of length.
                const float ratio = n / lastFrameCount;
                imageIndex *= ratio;
                Skeleton_SetFrame(pSkeletonAnimation, std::trunc(Skeleton_GetFrame(pSkeletonAnimation) * ratio));
            }
            lastFrameCount = n;
        }
    }
    return imageIndex;
}

// ---- paths -----------------------------------------------------------------------------

SPathAndTimeline* CInstance::PathAndTimeline() {
    if (!pPathAndTimeline) pPathAndTimeline = new SPathAndTimeline;
    return pPathAndTimeline;
}

void CInstance::SetPathPosition(float position) {
    PathAndTimeline()->pathPosition = std::clamp(position, 0.0f, 1.0f);
}

void CInstance::SetPathPositionPrevious(float position) {
    PathAndTimeline()->pathPositionPrevious = std::clamp(position, 0.0f, 1.0f);
}

void CInstance::SetPath(int32_t path, bool relative, int32_t endAction, float pathSpeed, float scale, float orientation) {
    SPathAndTimeline* p = PathAndTimeline();
    p->pathIndex = path;
    // A negative path stores only the index; the rest of the block keeps its values.
    if (path < 0) return;
    const CPath* definition = Path_Get(path);
    if (!definition || definition->GetLength() <= 0.0f) {
        p->pathIndex = -1;
        return;
    }
    p->pathSpeed = pathSpeed;
    // A negative speed starts at the end and runs backwards. A negative scale below clears the
    // index but leaves the speed and position already written.
    p->pathPosition = pathSpeed < 0.0f ? 1.0f : 0.0f;
    p->pathPositionPrevious = p->pathPosition;
    p->pathScale = scale;
    if (scale < 0.0f) {
        p->pathIndex = -1;
        return;
    }
    p->pathOrientation = orientation;
    p->pathEndAction = endAction;
    // Relative keeps the path's shape starting where the instance stands. Absolute moves the
    // instance to the path point at its start position and takes the path's first point as start,
    // so with scale 1 and orientation 0 it runs on the path's own coordinates.
    if (relative) {
        p->pathStartX = x;
        p->pathStartY = y;
    } else {
        SetPosition(definition->GetX(p->pathPosition), definition->GetY(p->pathPosition));
        const SPathPoint start = definition->GetPosition(0.0f);
        p->pathStartX = start.x;
        p->pathStartY = start.y;
    }
}

bool CInstance::AdvancePath() {
    SPathAndTimeline* p = pPathAndTimeline;
    // True only on the call that reaches an end with a non-zero path speed; without block, path or
    // length nothing moves and the answer is false.
    if (!p) return false;
    const CPath* path = Path_Get(p->pathIndex);
    if (!path) return false;
    const float length = path->GetLength();
    if (length <= 0.0f) return false;

    const float o = p->pathOrientation * kDegToRad;
    const float cosO = std::cos(o), sinO = std::sin(o);
    bool ended = false;
    // A path scaled to 0 collapses to its start: the position stands still
    // (dividing by the scale would throw it to an end at once).
    const float denominator = p->pathScale * 100.0f;
    if (denominator != 0.0f) {
        const SPathPoint here = path->GetPosition(p->pathPosition);
        // Example: pathSpeed 4, point speed 100, scale 1, length 200 give a step of 4 * (100 /
        // 100) / 200 = 0.02.
        float position = p->pathPosition + p->pathSpeed * (here.speed / denominator) / length;
        position = std::clamp(position, 0.0f, 1.0f);
        p->pathPosition = position;
        // The clamp drops any overshoot, so these tests and the end actions start from exactly 0
        // or 1.
        const bool atStart = position <= 0.0f, atEnd = position >= 1.0f;
        if (atStart || atEnd) {
            ended = p->pathSpeed != 0.0f;
            const bool backwards = atStart && p->pathSpeed < 0.0f;
            const bool forwards = atEnd && p->pathSpeed > 0.0f;
            // Actions 0 to 3 act only when moving toward the end reached; 1 jumps to the other
            // end, and any other value stops at position 1 in either direction.
            switch (p->pathEndAction) {
                case 0:
                    if (backwards) {
                        p->pathIndex = -1;
                        p->pathPosition = 0.0f;
                    } else if (forwards) {
                        p->pathIndex = -1;
                        p->pathPosition = 1.0f;
                    }
                    break;
                case 1:
                    if (backwards) p->pathPosition = 1.0f;
                    else if (forwards) p->pathPosition = 0.0f;
                    break;
                case 2: {
                    const SPathPoint first = path->GetPosition(0.0f), last = path->GetPosition(1.0f);
                    const float dx = last.x - first.x, dy = last.y - first.y;
                    // The start shifts by the first-to-last displacement, rotated and scaled like
                    // the path, and the position wraps by one, so the path repeats end to end.
                    const float u = (dx * cosO + dy * sinO) * p->pathScale;
                    const float w = (dy * cosO - dx * sinO) * p->pathScale;
                    if (backwards) {
                        p->pathStartX -= u;
                        p->pathStartY -= w;
                        p->pathPosition += 1.0f;
                    } else if (forwards) {
                        p->pathStartX += u;
                        p->pathStartY += w;
                        p->pathPosition -= 1.0f;
                    }
                    break;
                }
                case 3:
                    if (backwards) {
                        // The position is mirrored about the end (still the end itself after the
                        // clamp) and the speed turned back inward.
                        p->pathPosition = -p->pathPosition;
                        p->pathSpeed = std::fabs(p->pathSpeed);
                    } else if (forwards) {
                        p->pathPosition = 2.0f - p->pathPosition;
                        p->pathSpeed = -std::fabs(p->pathSpeed);
                    }
                    break;
                default:
                    p->pathIndex = -1;
                    p->pathPosition = 1.0f;
                    break;
            }
        }
    }

    const SPathPoint origin = path->GetPosition(0.0f);
    const SPathPoint at = path->GetPosition(p->pathPosition);
    const float px = at.x - origin.x, py = at.y - origin.y;
    // Rotation in y-down coordinates: with orientation 90, a point 10 right of the path's origin
    // lands 10 above the start.
    const float tx = p->pathStartX + (px * cosO + py * sinO) * p->pathScale;
    const float ty = p->pathStartY + (py * cosO - px * sinO) * p->pathScale;
    // The direction follows the path; speed and the components end at 0.
    if (hspeed != tx - x) {
        hspeed = tx - x;
        UpdateSpeedDirection();
    }
    if (vspeed != ty - y) {
        vspeed = ty - y;
        UpdateSpeedDirection();
    }
    if (speed != 0.0f) {
        speed = 0.0f;
        hspeed = 0.0f;
        vspeed = 0.0f;
        MarkMoved();
    }
    SetPosition(tx, ty);
    return ended;
}

// ---- physics fixture -------------------------------------------------------------------

void CInstance::BuildPhysicsFixture(SRunRoom* room) {
    const CObject* object = pObject;
    // Nothing is bound unless the object uses physics, its sprite exists and the room has a
    // physics world.
    if (!object || !object->usesPhysics || !Sprite_Exists(spriteIndex) || !room || !room->physicsWorld) return;
    const float k = room->physicsWorld->m_scale;
    SPhysicsFixtureDef fixture;
    float offsetX = 0.0f, offsetY = 0.0f;
    float* polygon = nullptr;
    const int32_t points = object->shapePoints ? object->pointCount : 0;
    char message[1024];
    switch (object->shapeKind) {
        case SHAPE_BOX:
        case SHAPE_POLYGON: {
            fixture.shape = object->shapeKind;
            // At least one pair is allocated so a shape without points still has an array; the
            // count passed stays 0.
            polygon = new float[static_cast<size_t>(std::max(points, 1)) * 2];
            // A mirrored instance keeps the winding: the points run reversed.
            const bool reversed = imageXScale * imageYScale < 0.0f;
            for (int32_t i = 0; i < points; ++i) {
                const SShapePoint& point = object->shapePoints[reversed ? points - 1 - i : i];
                polygon[2 * i] = point.x * k * imageXScale;
                polygon[2 * i + 1] = point.y * k * imageYScale;
            }
            fixture.pointCount = points;
            fixture.points = polygon;
            break;
        }
        case SHAPE_CIRCLE: {
            fixture.shape = SHAPE_CIRCLE;
            // The first point gives the offset, negated and scaled by s, and the second's x the
            // radius, scaled by s and k; too few points are reported and the build goes on.
            if (points < 2) {
                snprintf(message, sizeof message, "Corrupt shape data for %s\n", object->name ? object->name : "");
                Code_Error_Show(message, false);
            }
            float s = imageXScale;
            // Scales differing by 0.0001 or more are reported and the circle uses scale 1.
            if (std::fabs(imageXScale - imageYScale) >= 0.0001f) {
                snprintf(message, sizeof message,
                         "Image scale for physics object using circle collision should not vary across axes: %s\n",
                         object->name ? object->name : "");
                Code_Error_Show(message, false);
                s = 1.0f;
            }
            // Only the points the object has are read: a short shape gives a
            // zero radius (and a zero offset without any point).
            fixture.radius = points >= 2 ? s * k * object->shapePoints[1].x : 0.0f;
            if (points >= 1) {
                offsetX = -(object->shapePoints[0].x * s);
                offsetY = -(object->shapePoints[0].y * s);
            }
            break;
        }
        default:
            break;
    }
    fixture.linearDamping = object->linearDamping;
    fixture.angularDamping = object->angularDamping;
    fixture.sensor = object->sensor;
    fixture.collisionGroup = object->collisionGroup;
    fixture.density = object->density;
    fixture.restitution = object->restitution;
    fixture.friction = object->friction;
    fixture.awake = object->awake;
    fixture.kinematic = object->kinematic;
    CPhysicsFixture* definition = PhysicsFixture_FromObject(fixture);
    // The definition is deleted once BindFixture returns; the polygon array that fixture.points
    // refers to is freed last.
    room->physicsWorld->BindFixture(definition, this, offsetX, offsetY);
    delete definition;
    delete[] polygon;
}
