/*
 * Carries out the direct-motion built-ins on one instance. Each command reads the instance's
 * position, bounding box or velocity and probes candidate spots with IsFree or Command_PlaceFree.
 * Moves are made through SetPosition, and velocity changes through the speed and direction
 * setters. Room size comes from Room_Current through Run_RoomSize, so with no room the wrap and
 * random commands see a 0 x 0 room. Command_DistanceToObject walks its target with
 * CInstanceIterator and skips inactive instances itself, because the iterator still returns them.
 * Every command returns at once on a null instance.
 */
#include "Run/Run_Motion.h"

#include <cmath>

#include "Object/Object_Instance.h"
#include "Platform/Angle.h"
#include "Platform/Random.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_CollisionQuery.h"
#include "Run/Run_Iterator.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// Degrees to radians as motion converts them.

inline bool IsFree(CInstance* instance, bool all, float x, float y) {
    // Both probes test the instance as if it stood at (x, y); neither one moves it.
    return all ? Command_PlaceEmpty(instance, TARGET_ALL, x, y) : Command_PlaceFree(instance, x, y);
}

// A random offset below the range; an empty range gives none (the raw draw of
// Random_Int(0) would throw the instance out of the room).
inline int32_t RandomOffset(int32_t range) { return range == 0 ? 0 : static_cast<int32_t>(Random_Int(range)); }

}  // namespace

void Run_RoomSize(int32_t* width, int32_t* height) {
    *width = Room_Current ? Room_Current->m_width : 0;
    *height = Room_Current ? Room_Current->m_height : 0;
}

// Draws positions so that the bounding box stays inside the room, snaps them down to the grid, and
// keeps the first free one.
void Command_MoveRandom(CInstance* instance, int32_t hsnap, int32_t vsnap, int32_t attempts) {
    if (!instance) return;
    int32_t w, h;
    Run_RoomSize(&w, &h);
    int32_t a, b, c, d;
    if (instance->HasSpriteOrMask()) {
        const SBoundingBox& box = instance->GetBoundingBox();
        // c is the lowest origin x that puts the box's left edge at 0, and a is the highest that
        // puts its right edge at the room width. For example, x 100, box 90..120 and width 640
        // give c 10 and a 620, so after the subtraction x is drawn from 10 onward over a range of
        // 610.
        c = static_cast<int32_t>(lrintf(instance->x - static_cast<float>(box.left)));
        a = static_cast<int32_t>(lrintf(instance->x + static_cast<float>(w) - static_cast<float>(box.right)));
        d = static_cast<int32_t>(lrintf(instance->y - static_cast<float>(box.top)));
        b = static_cast<int32_t>(lrintf(instance->y + static_cast<float>(h) - static_cast<float>(box.bottom)));
    } else {
        // With no sprite or mask, the origin itself is drawn over the whole room.
        c = d = 0;
        a = w;
        b = h;
    }
    a -= c;
    b -= d;
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        const int32_t rx = RandomOffset(a);
        const int32_t ry = RandomOffset(b);
        float x = static_cast<float>(c + rx);
        float y = static_cast<float>(d + ry);
        // Snapping floors to the grid: hsnap 32 turns x 75 into 64. This can leave a box edge
        // slightly outside the range computed above.
        if (hsnap > 0) x = static_cast<float>(hsnap) * std::floor(x * (1.0f / static_cast<float>(hsnap)));
        if (vsnap > 0) y = static_cast<float>(vsnap) * std::floor(y * (1.0f / static_cast<float>(vsnap)));
        // Only the solid-instance test is used here; the _all form is never consulted.
        if (Command_PlaceFree(instance, x, y)) {
            instance->SetPosition(x, y);
            return;
        }
    }
}

bool Command_PlaceSnapped(const CInstance* instance, double hsnap, double vsnap) {
    if (!instance) return false;
    const double x = instance->x, y = instance->y;
    // Accepts a coordinate within 0.001 of a multiple of the snap. For hsnap 32, x 64.0004 gives
    // lrint(2.0000125) = 2 and a difference of 0.0004, so it passes. A snap of 0 or less is not
    // checked.
    if (hsnap > 0.0 && std::fabs(x - hsnap * static_cast<double>(lrint(x / hsnap))) >= 0.001) return false;
    if (vsnap > 0.0 && std::fabs(y - vsnap * static_cast<double>(lrint(y / vsnap))) >= 0.001) return false;
    return true;
}

void Command_MoveSnap(CInstance* instance, float hsnap, float vsnap) {
    if (!instance) return;
    float x = instance->x, y = instance->y;
    // lrintf rounds halves to even.
    if (hsnap > 0.0f) x = static_cast<float>(lrintf(x / hsnap)) * hsnap;
    if (vsnap > 0.0f) y = static_cast<float>(lrintf(y / vsnap)) * vsnap;
    instance->SetPosition(x, y);
}

void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed) {
    if (!instance) return;
    // Direction and speed follow the new components even when they equal the
    // old ones (the setters skip unchanged values).
    instance->hspeed = x - instance->x;
    instance->vspeed = y - instance->y;
    // The direction is derived from the offset to the point, and SetSpeed then gives the requested
    // speed. For example, from (0, 0) toward (30, 40) the direction follows the 30, 40 offset.
    instance->UpdateSpeedDirection();
    instance->SetSpeed(speed);
}

void Command_MoveContact(CInstance* instance, bool all, float direction, float maxDistance) {
    if (!instance) return;
    // The step count is the rounded distance, so a maxDistance in (0, 0.5) rounds to 0 and takes
    // no step.
    const int32_t n = maxDistance > 0.0f ? static_cast<int32_t>(lrintf(maxDistance)) : 1000;
    const float a = direction * kDegToRad;
    // The y component is negated because y grows downward: direction 90 gives dx near 0 and dy -1,
    // which moves the instance up.
    const float dx = std::cos(a), dy = -std::sin(a);
    // An instance already in collision stays where it is.
    if (!IsFree(instance, all, instance->x, instance->y)) return;
    for (int32_t i = 0; i < n; ++i) {
        const float nx = instance->x + dx, ny = instance->y + dy;
        if (!IsFree(instance, all, nx, ny)) break;
        // Each step is taken only after the spot one pixel further on proved free, so the instance
        // ends just short of contact.
        instance->SetPosition(nx, ny);
    }
}

bool Command_MoveOutside(CInstance* instance, bool all, float direction, float maxDistance) {
    if (!instance) return false;
    const int32_t n = maxDistance > 0.0f ? static_cast<int32_t>(lrintf(maxDistance)) : 1000;
    const float a = direction * kDegToRad;
    const float dx = std::cos(a), dy = -std::sin(a);
    // Steps while the current spot is still blocked. Unlike contact, the loop starts from a
    // blocked spot and stops on the first free one.
    for (int32_t i = 0; i < n && !IsFree(instance, all, instance->x, instance->y); ++i)
        instance->SetPosition(instance->x + dx, instance->y + dy);
    return IsFree(instance, all, instance->x, instance->y);
}

void Command_MoveBounce(CInstance* instance, bool advanced, bool all) {
    if (!instance) return;
    bool collided = false;
    if (!IsFree(instance, all, instance->x, instance->y)) {
        // An instance found overlapping is first put back to its previous position, and later
        // probes are taken from there.
        instance->SetPosition(instance->xprevious, instance->yprevious);
        collided = true;
    }
    const float x = instance->x, y = instance->y;
    if (!advanced) {
        const float hs = instance->hspeed, vs = instance->vspeed;
        // Probes the spot one velocity step ahead horizontally, vertically and diagonally from the
        // possibly restored position.
        const bool h = IsFree(instance, all, x + hs, y);
        const bool v = IsFree(instance, all, x, y + vs);
        const bool diagonal = IsFree(instance, all, x + hs, y + vs);
        if (!h && v) {
            instance->SetHSpeed(-hs);
        } else if (h && !v) {
            instance->SetVSpeed(-vs);
        } else if ((!h && !v) || (h && v && !diagonal)) {
            instance->SetHSpeed(-hs);
            instance->SetVSpeed(-vs);
        }
        return;
    }
    const float speed = instance->speed;
    auto probe = [&](int32_t angle) {
        const float r = static_cast<float>(angle) * kDegToRad;
        return IsFree(instance, all, x + speed * std::cos(r), y - speed * std::sin(r));
    };
    // Rounds the direction to a multiple of 10: 47 gives 4.7, which rounds to 5, so f is 50.
    const int32_t f = 10 * static_cast<int32_t>(lrintf(instance->direction * 0.1f));
    int32_t a = f - 10;
    // Turns clockwise in 10-degree steps, at most 34 more, until a free probe is found.
    if (!probe(a)) {
        collided = true;
        for (int i = 0; i < 34; ++i) {
            a -= 10;
            if (probe(a)) break;
        }
    }
    int32_t b = f + 10;
    bool setNow = false;
    if (!probe(b)) {
        bool found = false;
        for (int i = 0; i < 34 && !found; ++i) {
            b += 10;
            found = probe(b);
        }
        if (found) collided = true;
        else setNow = true;
    }
    // The new direction reflects f between the free angles a and b. For example, f 50 with 40
    // blocked, 30 free and 60 free gives 180 - 50 + 30 + 60 = 220. When both first probes are
    // free, the direction stays as it is.
    if (collided || setNow) instance->SetDirection(static_cast<float>(180 - f + a + b));
}

void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical, float margin) {
    if (!instance) return;
    int32_t w, h;
    Run_RoomSize(&w, &h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (horizontal) {
        // Leaving past one edge by more than the margin re-enters past the other. For example,
        // width 640, margin 16 and x -20 give -20 + 640 + 32 = 652. The second test then sees the
        // new x.
        if (instance->x < -margin) instance->SetPosition(instance->x + fw + 2.0f * margin, instance->y);
        if (instance->x > fw + margin) instance->SetPosition(instance->x - fw - 2.0f * margin, instance->y);
    }
    if (vertical) {
        if (instance->y < -margin) instance->SetPosition(instance->x, instance->y + fh + 2.0f * margin);
        if (instance->y > fh + margin) instance->SetPosition(instance->x, instance->y - fh - 2.0f * margin);
    }
}

void Command_WrapMoving(CInstance* instance, bool horizontal, bool vertical) {
    if (!instance) return;
    int32_t w, h;
    Run_RoomSize(&w, &h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Without a sprite, the wrap distance is only the room size.
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    const float sw = sprite ? static_cast<float>(sprite->m_width) * instance->imageXScale : 0.0f;
    const float sh = sprite ? static_cast<float>(sprite->m_height) * instance->imageYScale : 0.0f;
    if (horizontal) {
        // Wraps only when moving toward the edge that was crossed. For example, hspeed -2, x -1, a
        // sprite 32 wide at scale 1 and width 640 give x 671.
        if (instance->hspeed < 0.0f && instance->x < 0.0f) instance->SetPosition(instance->x + sw + fw, instance->y);
        if (instance->hspeed > 0.0f && instance->x >= fw) instance->SetPosition(instance->x - sw - fw, instance->y);
    }
    if (vertical) {
        if (instance->vspeed < 0.0f && instance->y < 0.0f) instance->SetPosition(instance->x, instance->y + sh + fh);
        if (instance->vspeed > 0.0f && instance->y >= fh) instance->SetPosition(instance->x, instance->y - sh - fh);
    }
}

double Command_DistanceToPoint(CInstance* instance, double x, double y) {
    if (!instance) return 0.0;
    const SBoundingBox& b = instance->GetBoundingBox();
    // Each offset is measured to the nearest box edge and is 0 between the edges. For example, box
    // 10..20 and x 25 give dx 5.
    const double dx = x < b.left ? x - b.left : (x > b.right ? x - b.right : 0.0);
    const double dy = y < b.top ? y - b.top : (y > b.bottom ? y - b.bottom : 0.0);
    return std::sqrt(dx * dx + dy * dy);
}

double Command_DistanceToObject(CInstance* instance, CInstance* other, int32_t target) {
    float best = 1000000.0f;
    if (!instance) return best;
    const SBoundingBox s = instance->GetBoundingBox();
    for (CInstanceIterator it(target, instance, other); CInstance* i = it.Current(); it.Next()) {
        if (i == instance || !i->IsActive()) continue;
        const SBoundingBox& o = i->GetBoundingBox();
        // The gap between the boxes on each axis, signed, and 0 where they overlap on that axis.
        // For example, s.right 100 and o.left 103 give gx 3.
        const int32_t gx = o.right < s.left ? o.right - s.left : (s.right < o.left ? o.left - s.right : 0);
        const int32_t gy = o.bottom < s.top ? o.bottom - s.top : (s.bottom < o.top ? o.top - s.bottom : 0);
        const float fx = static_cast<float>(gx), fy = static_cast<float>(gy);
        const float distance = std::sqrt(fx * fx + fy * fy);
        if (distance < best) best = distance;
    }
    // The float minimum is widened to double, so an empty target gives exactly 1000000.
    return best;
}
