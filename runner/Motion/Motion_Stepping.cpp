/*
 * Moves an instance toward a goal one step per call, either in a straight line or by trying
 * directions that turn step by step within a limited rotation. A spot counts as free when it has
 * no collision with the target that SpotFree describes. The path functions run these steps in a
 * loop, recording each position into a path that StartPath has restarted. An SSavedPlace then
 * restores the instance's position and direction when they return. The potential step reads the
 * settings in s_potential, which MP_PotentialSettings changes for every later call.
 */
#include "Motion/Motion_Stepping.h"

#include <cmath>

#include "Object/Object_Instance.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Platform/Angle.h"
#include "Run/Run_CollisionQuery.h"
#include "Variable/Variable_Targets.h"

namespace {

// These defaults hold until MP_PotentialSettings replaces them.
struct SPotentialSettings {
    float maxRotation = 30.0f;   // degrees per step
    float rotationStep = 10.0f;  // degrees between tried directions
    float ahead = 3.0f;          // look-ahead, in steps
    bool onSpot = true;
} s_potential;

// At least 1; NaN counts as below.
float AtLeastOne(float value) { return value >= 1.0f ? value : 1.0f; }

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// A goal or position that is not finite would turn every spot into NaN and
// the path loops into endless steps: such steps change nothing.
bool Usable(const CInstance* instance, float x, float y) { return instance && Finite(x, y) && Finite(instance->x, instance->y); }

// For one target, the spot must not meet that target. For all targets, checkAll asks for a spot
// empty of every instance, and otherwise a place-free test is used.
bool SpotFree(CInstance* instance, int32_t target, bool checkAll, float x, float y) {
    if (target != TARGET_ALL) return !Command_PlaceMeeting(instance, target, x, y);
    if (checkAll) return Command_PlaceEmpty(instance, TARGET_ALL, x, y);
    return Command_PlaceFree(instance, x, y);
}

// Degrees counter-clockwise with y pointing down.
float MoveDirection(float dx, float dy) {
    // atan2 measures with y pointing down, so the angle is negated. dx 1, dy -1 gives -45 and then
    // 45; dx 1, dy 1 gives 45 and then 315.
    if (dx != 0.0f) {
        const float a = std::atan2(dy, dx) * kRadToDeg;
        return a > 0.0f ? 360.0f - a : -a;
    }
    if (dy > 0.0f) return 270.0f;
    if (dy < 0.0f) return 90.0f;
    return 0.0f;
}

// Into 0 ... 360 as adding 360 while at most 0, then taking 360 away while at
// least 360, would; fmod keeps huge values from looping.
float IntoCircle(float a, bool zeroIsFull) {
    // For example, -30 becomes 330 and 725 becomes 5. NaN fails every comparison and stays NaN.
    if (zeroIsFull ? a <= 0.0f : a < 0.0f) {
        a = std::fmod(a, 360.0f);
        if (zeroIsFull ? a <= 0.0f : a < 0.0f) a += 360.0f;
    }
    if (a >= 360.0f) a = std::fmod(a, 360.0f);
    return a;
}

// Rejects a direction more than maxRotation from the current heading, measured the short way
// round. For example, current 350 and new 10 differ by 20, not 340. The look-ahead spot at ahead *
// stepSize must be free, and then the one-step spot must be free too. Only then does the instance
// turn and move.
bool TryDirection(CInstance* instance, int32_t target, bool checkAll, float direction, float stepSize) {
    const float a = IntoCircle(direction, true);
    const float current = IntoCircle(instance->direction, false);
    float difference = std::fabs(a - current);
    if (difference > 180.0f) difference = 360.0f - difference;
    if (!(difference <= s_potential.maxRotation)) return false;
    const float radians = direction * kDegToRad;
    const float c = std::cos(radians), s = std::sin(radians);
    const float reach = s_potential.ahead * stepSize;
    // y is subtracted because room y grows downward.
    if (!SpotFree(instance, target, checkAll, instance->x + c * reach, instance->y - s * reach)) return false;
    const float x = instance->x + c * stepSize, y = instance->y - s * stepSize;
    if (!SpotFree(instance, target, checkAll, x, y)) return false;
    instance->SetDirection(direction);
    instance->SetPosition(x, y);
    return true;
}

// The path starts over, straight and open, at the instance.
CPath* StartPath(CInstance* instance, int32_t path) {
    CPath* p = Path_Get(path);
    if (!p) return nullptr;
    p->Clear();
    p->SetKind(0);
    p->SetClosed(false);
    p->AddPoint(instance->x, instance->y, 100.0f);
    return p;
}

// Its destructor puts the instance back on every return from a path function, so building a path
// never moves the instance.
struct SSavedPlace {
    explicit SSavedPlace(CInstance* i) : instance(i), x(i->x), y(i->y), direction(i->direction) {}
    ~SSavedPlace() {
        instance->SetPosition(x, y);
        instance->SetDirection(direction);
    }
    SSavedPlace(const SSavedPlace&) = delete;
    SSavedPlace& operator=(const SSavedPlace&) = delete;
    CInstance* instance;
    float x, y, direction;
};

}  // namespace

// Answers whether the goal lay within one step. When the spot for this step is not free, it
// answers that without moving.
bool MP_LinearStep(CInstance* instance, int32_t target, bool checkAll, float x, float y, float stepSize) {
    if (!instance) return false;
    if (instance->x == x && instance->y == y) return true;
    if (!Usable(instance, x, y)) return false;
    const float dx = x - instance->x, dy = y - instance->y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    float nx = x, ny = y;
    bool reached = true;
    // For example, a distance of 10 with stepSize 4 moves 4/10 of dx and dy.
    if (distance > stepSize) {
        nx = instance->x + dx * stepSize / distance;
        ny = instance->y + dy * stepSize / distance;
        reached = false;
    }
    if (!SpotFree(instance, target, checkAll, nx, ny)) return reached;
    instance->SetDirection(MoveDirection(nx - instance->x, ny - instance->y));
    instance->SetPosition(nx, ny);
    return reached;
}

bool MP_LinearPath(CInstance* instance, int32_t path, int32_t target, bool checkAll, float x, float y, float stepSize) {
    if (!instance || !Path_Get(path) || !(stepSize > 0.0f)) return false;
    SSavedPlace saved(instance);
    CPath* p = StartPath(instance, path);
    for (;;) {
        const float before[2] = {instance->x, instance->y};
        if (MP_LinearStep(instance, target, checkAll, x, y, stepSize)) {
            p->AddPoint(x, y, 100.0f);
            return true;
        }
        // A step that did not move means it was blocked, and a later step would stay blocked, so
        // the walk ends here.
        if (instance->x == before[0] && instance->y == before[1]) return false;
        p->AddPoint(instance->x, instance->y, 100.0f);
    }
}

// Values below 1, and NaN, become 1. With rotationStep at least 1, the direction loop in
// MP_PotentialStep stops after at most 180 passes.
void MP_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot) {
    s_potential.maxRotation = AtLeastOne(maxRotation);
    s_potential.rotationStep = AtLeastOne(rotationStep);
    s_potential.ahead = AtLeastOne(ahead);
    s_potential.onSpot = onSpot;
}

bool MP_PotentialStep(CInstance* instance, int32_t target, bool checkAll, float x, float y, float stepSize) {
    if (!instance) return false;
    if (instance->x == x && instance->y == y) return true;
    if (!Usable(instance, x, y)) return false;
    const float dx = x - instance->x, dy = y - instance->y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Tries the goal direction first, then goal - r and goal + r, widening by rotationStep. With a
    // step of 10 the order is 0, -10, +10, -20, +20, and so on up to ±170. The first direction
    // that TryDirection accepts moves the instance.
    if (distance > stepSize) {
        const float goal = MoveDirection(dx, dy);
        for (float r = 0.0f; r < 180.0f; r += s_potential.rotationStep) {
            if (TryDirection(instance, target, checkAll, goal - r, stepSize)) return false;
            // At r = 0 both sides are the goal direction itself.
            if (r != 0.0f && TryDirection(instance, target, checkAll, goal + r, stepSize)) return false;
        }
        // When no direction fits, turning on the spot by maxRotation shifts the window of allowed
        // directions for the next step.
        if (s_potential.onSpot) instance->SetDirection(instance->direction + s_potential.maxRotation);
        return false;
    }
    // Within one step, the goal spot is taken directly. The call answers true even when that spot
    // is not free and the instance stays where it is.
    if (!SpotFree(instance, target, checkAll, x, y)) return true;
    instance->SetDirection(MoveDirection(dx, dy));
    instance->SetPosition(x, y);
    return true;
}

bool MP_PotentialPath(CInstance* instance, int32_t path, int32_t target, bool checkAll, float x, float y, float stepSize,
                      float factor) {
    // An infinite factor would leave a walk that circles for ever unbounded.
    if (!instance || !(stepSize > 0.0f) || !Path_Get(path) || !(factor >= 1.0f) || !std::isfinite(factor)) return false;
    SSavedPlace saved(instance);
    CPath* p = StartPath(instance, path);
    bool reached = MP_PotentialStep(instance, target, checkAll, x, y, stepSize);
    // The straight-line distance from the saved start, times factor. Start (0,0), goal (30,40) and
    // factor 2 allow a length of 100.
    const float limit = std::hypot(x - saved.x, y - saved.y) * factor;
    int stalled = 0;
    float lastLength = 0.0f;
    while (!reached) {
        p->AddPoint(instance->x, instance->y, 100.0f);
        const float length = p->GetLength();
        // Written negated so that a NaN length also ends the walk.
        if (!(length <= limit)) return false;
        // After 100 unchanged lengths in a row, the next unchanged length ends the walk with
        // false.
        if (length == lastLength) {
            if (stalled == 100) return false;
            ++stalled;
        } else {
            stalled = 0;
        }
        lastLength = length;
        reached = MP_PotentialStep(instance, target, checkAll, x, y, stepSize);
    }
    p->AddPoint(x, y, 100.0f);
    return true;
}
