/*
 * Gives the mp_* built-ins straight-line motion. A step moves the instance at most stepSize
 * towards a goal, and a path walks the same straight line without moving anything. FreeAt chooses
 * between checking solid instances and checking a target. The potential forms hand their arguments
 * to the linear ones, and MP_PotentialSettings only records its clamped numbers.
 */
#include "Support/Support_MotionPlanStub.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Code/Code_Error.h"
#include "Object/Object_Instance.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Run/Run_CollisionQuery.h"
#include "Run/Run_Iterator.h"

namespace {

// These settings are shared by the whole file and written only by MP_PotentialSettings.
struct SPotentialSettings {
    bool onSpot = true;
    float maxRotation = 30.0f, rotationStep = 10.0f, ahead = 3.0f;
} s_potential;

bool FreeAt(CInstance* instance, int32_t target, bool checkAll, float x, float y) {
    // With the target "all" and checkAll off, only solid instances block. Otherwise every instance
    // of the target blocks.
    if (target == TARGET_ALL && !checkAll) return Command_PlaceFree(instance, x, y);
    return Command_PlaceEmpty(instance, target, x, y);
}

}  // namespace

bool MP_LinearStep(CInstance* instance, int32_t target, bool checkAll, float x, float y, float stepSize) {
    if (!instance) return false;
    const float dx = x - instance->x, dy = y - instance->y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Standing on the goal counts as reached without any collision check.
    if (distance <= 0.0f) return true;
    float nx = x, ny = y;
    // Example: from (0,0) to (10,0) with step 4, the next spot is (4,0) and the call answers
    // false. From (8,0), the distance 2 is within the step, so the goal itself is used.
    if (distance > stepSize) {
        nx = instance->x + dx * stepSize / distance;
        ny = instance->y + dy * stepSize / distance;
    }
    if (!FreeAt(instance, target, checkAll, nx, ny)) return false;
    instance->SetPosition(nx, ny);
    // The goal coordinates are copied exactly on the last step, so this equality holds only then.
    return nx == x && ny == y;
}

bool MP_PotentialStep(CInstance* instance, int32_t target, bool checkAll, float x, float y, float stepSize) {
    return MP_LinearStep(instance, target, checkAll, x, y, stepSize);
}

bool MP_LinearPath(CInstance* instance, int32_t path, int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize) {
    CPath* p = Path_Get(path);
    // The negated test also refuses a NaN step, and 0 would never advance.
    if (!p || !instance || !(stepSize > 0.0f)) return false;
    p->Clear();
    float x = instance->x, y = instance->y;
    p->AddPoint(x, y, 100.0f);
    // The cap of 100000 steps bounds the walk. The route stops at the first spot that is not free.
    for (int32_t steps = 0; steps < 100000; ++steps) {
        const float dx = xGoal - x, dy = yGoal - y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance <= 0.0f) break;
        const float nx = distance > stepSize ? x + dx * stepSize / distance : xGoal;
        const float ny = distance > stepSize ? y + dy * stepSize / distance : yGoal;
        if (!FreeAt(instance, target, checkAll, nx, ny)) break;
        x = nx;
        y = ny;
    }
    // The path holds only the start and the last free spot, both at speed 100.
    p->AddPoint(x, y, 100.0f);
    return x == xGoal && y == yGoal;
}

bool MP_PotentialPath(CInstance* instance, int32_t path, int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize, float) {
    return MP_LinearPath(instance, path, target, checkAll, xGoal, yGoal, stepSize);
}

void MP_PotentialSettings(bool onSpot, float maxRotation, float rotationStep, float ahead) {
    // Example: a rotation step of 0.5 is stored as 1.
    s_potential = SPotentialSettings{onSpot, std::max(maxRotation, 1.0f), std::max(rotationStep, 1.0f), std::max(ahead, 1.0f)};
}

