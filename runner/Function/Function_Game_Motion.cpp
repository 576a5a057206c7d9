// Motion and path built-ins: read the arguments, run the motion command or
// the motion planner, write the result. Those that move self do nothing
// without one.
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Game_Collision.h"
#include "Motion/Motion_Grid.h"
#include "Motion/Motion_Stepping.h"
#include "Object/Object_Instance.h"
#include "Path/Path_Main.h"
#include "Run/Run_CollisionQuery.h"
#include "Run/Run_Iterator.h"
#include "Run/Run_Motion.h"

namespace {

// The mp_ path forms need an existing path; false after the error.
bool PathExists(int32_t path) {
    // The mp_ path forms call this before reading their other arguments. So for a missing path the
    // result stays untouched and the later arguments are never read.
    if (Path_Exists(path)) return true;
    Code_Error_Report("Trying to assign to a non-existing path.", false);
    return false;
}

// Turns the outcome into the real 1.0 or 0.0 that scripts see.
inline void SetFlag(SValue& result, bool flag) { result.SetReal(flag ? 1.0 : 0.0); }

}  // namespace

// Converts both arguments to 32-bit integers and hands them to the command together with self,
// unchecked.
void F_move_random(SValue&, CInstance* self, CInstance*, int, SValue* args) { Command_MoveRandom(self, KLGI32(args, 0), KLGI32(args, 1)); }

void F_place_snapped(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const double hsnap = KLGR(args, 0), vsnap = KLGR(args, 1);
    // The snap sizes are read before the self check, so a bad argument is still reported when
    // there is no self.
    if (self) SetFlag(result, Command_PlaceSnapped(self, hsnap, vsnap));
}

// Reads the snap sizes as floats, where place_snapped reads them as doubles.
void F_move_snap(SValue&, CInstance* self, CInstance*, int, SValue* args) { Command_MoveSnap(self, KLGF(args, 0), KLGF(args, 1)); }

// The native twin skips argument conversion and calls the same command.
void move_snap_native(CInstance* self, float hsnap, float vsnap) { Command_MoveSnap(self, hsnap, vsnap); }

void F_move_towards_point(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    Command_MoveTowardsPoint(self, KLGF(args, 0), KLGF(args, 1), KLGF(args, 2));
}

void F_move_contact(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    const float direction = KLGF(args, 0);
    if (!self) return;
    // Chooses by the current position: contact when free, outside when not. The final -1 fills the
    // slot that move_contact_solid fills from its second argument.
    if (Command_PlaceFree(self, self->x, self->y)) Command_MoveContact(self, false, direction, -1.0f);
    else Command_MoveOutside(self, false, direction, -1.0f);
}

void F_move_contact_solid(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    // The false flag selects the solid-only form; the _all twin passes true.
    Command_MoveContact(self, false, KLGF(args, 0), KLGF(args, 1));
}

void F_move_contact_all(SValue&, CInstance* self, CInstance*, int, SValue* args) { Command_MoveContact(self, true, KLGF(args, 0), KLGF(args, 1)); }

void F_move_outside_solid(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    Command_MoveOutside(self, false, KLGF(args, 0), KLGF(args, 1));
}

void F_move_outside_all(SValue&, CInstance* self, CInstance*, int, SValue* args) { Command_MoveOutside(self, true, KLGF(args, 0), KLGF(args, 1)); }

// The first argument is read as a boolean. The false here and the true in F_move_bounce_all are
// the only difference between the two.
void F_move_bounce(SValue&, CInstance* self, CInstance*, int, SValue* args) { Command_MoveBounce(self, KLGB(args, 0), false); }

void F_move_bounce_all(SValue&, CInstance* self, CInstance*, int, SValue* args) { Command_MoveBounce(self, KLGB(args, 0), true); }

// Two boolean arguments and a float are passed in argument order.
void F_move_wrap(SValue&, CInstance* self, CInstance*, int, SValue* args) { Command_MoveWrap(self, KLGB(args, 0), KLGB(args, 1), KLGF(args, 2)); }

void F_motion_set(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    const float direction = KLGF(args, 0), speed = KLGF(args, 1);
    if (!self) return;
    // Direction is set before speed, matching the argument order.
    self->SetDirection(direction);
    self->SetSpeed(speed);
}

void F_motion_add(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    const float direction = KLGF(args, 0), speed = KLGF(args, 1);
    // Adds the direction and speed onto the current motion instead of replacing it.
    if (self) self->AddMotion(direction, speed);
}

void F_distance_to_point(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const double x = KLGR(args, 0), y = KLGR(args, 1);
    // Without self, result keeps whatever it held before.
    if (self) result.SetReal(Command_DistanceToPoint(self, x, y));
}

void F_distance_to_object(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    const int32_t target = KLGI32(args, 0);
    // other is passed along so the command can resolve the target value that stands for it.
    if (self) result.SetReal(Command_DistanceToObject(self, other, target));
}

void F_path_start(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    const int32_t path = KLGI32(args, 0);
    const float speed = KLGF(args, 1);
    const int32_t endAction = KLGI32(args, 2);
    const bool absolute = KLGB(args, 3);
    // The fourth argument is negated before it reaches SetPath. Speed comes after the end action
    // there, and the last two values are fixed at 1 and 0.
    if (self) self->SetPath(path, !absolute, endAction, speed, 1.0f, 0.0f);
}

void F_path_end(SValue&, CInstance* self, CInstance*, int, SValue*) {
    // Only the index is reset to -1. Speed and the other path fields stay as they were.
    if (self) self->PathAndTimeline()->pathIndex = -1;
}

// ---- motion planning ------------------------------------------------------------------------

// The goal and step size come first in every stepping built-in; they are
// read in argument order so a wrong kind is reported for the first bad one.
namespace {

// Goal x, goal y and step size, read in that order from consecutive arguments.
struct SStepArgs {
    float x, y, stepSize;
};

// Braced initialisation evaluates in order.
SStepArgs StepArgs(SValue* args, int first) { return {KLGF(args, first), KLGF(args, first + 1), KLGF(args, first + 2)}; }

}  // namespace

void F_mp_linear_step(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const SStepArgs a = StepArgs(args, 0);
    // For example, mp_linear_step(100, 200, 4, true) becomes MP_LinearStep(self, TARGET_ALL, true,
    // 100, 200, 4); the result is then 1 or 0.
    SetFlag(result, MP_LinearStep(self, TARGET_ALL, KLGB(args, 3), a.x, a.y, a.stepSize));
}

void F_mp_potential_step(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const SStepArgs a = StepArgs(args, 0);
    SetFlag(result, MP_PotentialStep(self, TARGET_ALL, KLGB(args, 3), a.x, a.y, a.stepSize));
}

void F_mp_linear_step_object(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const SStepArgs a = StepArgs(args, 0);
    // The fourth argument is the target here, and the boolean slot is always true.
    SetFlag(result, MP_LinearStep(self, KLGI32(args, 3), true, a.x, a.y, a.stepSize));
}

void F_mp_potential_step_object(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const SStepArgs a = StepArgs(args, 0);
    SetFlag(result, MP_PotentialStep(self, KLGI32(args, 3), true, a.x, a.y, a.stepSize));
}

// Changes the planner's settings only; self and other are not used.
void F_mp_potential_settings(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float maxRotation = KLGF(args, 0), rotationStep = KLGF(args, 1), ahead = KLGF(args, 2);
    MP_PotentialSettings(maxRotation, rotationStep, ahead, KLGB(args, 3));
}

// The path id comes first, so the step arguments start at index 1 and the boolean sits at index 4.
void F_mp_linear_path(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const int32_t path = KLGI32(args, 0);
    if (!PathExists(path)) return;
    const SStepArgs a = StepArgs(args, 1);
    SetFlag(result, MP_LinearPath(self, path, TARGET_ALL, KLGB(args, 4), a.x, a.y, a.stepSize));
}

void F_mp_potential_path(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const int32_t path = KLGI32(args, 0);
    if (!PathExists(path)) return;
    const SStepArgs a = StepArgs(args, 1);
    // The factor sits at index 4, between the step arguments and the boolean at index 5.
    const float factor = KLGF(args, 4);
    SetFlag(result, MP_PotentialPath(self, path, TARGET_ALL, KLGB(args, 5), a.x, a.y, a.stepSize, factor));
}

void F_mp_linear_path_object(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const int32_t path = KLGI32(args, 0);
    if (!PathExists(path)) return;
    const SStepArgs a = StepArgs(args, 1);
    // The target takes index 4, where the plain form reads its boolean.
    SetFlag(result, MP_LinearPath(self, path, KLGI32(args, 4), true, a.x, a.y, a.stepSize));
}

void F_mp_potential_path_object(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const int32_t path = KLGI32(args, 0);
    if (!PathExists(path)) return;
    const SStepArgs a = StepArgs(args, 1);
    const float factor = KLGF(args, 4);
    // The target takes index 5, after the factor.
    SetFlag(result, MP_PotentialPath(self, path, KLGI32(args, 5), true, a.x, a.y, a.stepSize, factor));
}

void F_mp_grid_create(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Converts all six arguments to integers and returns the grid id as a real.
    result.SetReal(MotionGrid_Create(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4), KLGI32(args, 5)));
}

void F_mp_grid_destroy(SValue&, CInstance*, CInstance*, int, SValue* args) { MotionGrid_Destroy(KLGI32(args, 0)); }
void F_mp_grid_clear_all(SValue&, CInstance*, CInstance*, int, SValue* args) { MotionGrid_ClearAll(KLGI32(args, 0)); }

void F_mp_grid_clear_cell(SValue&, CInstance*, CInstance*, int, SValue* args) {
    MotionGrid_ClearCell(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2));
}

void F_mp_grid_clear_rectangle(SValue&, CInstance*, CInstance*, int, SValue* args) {
    MotionGrid_ClearRectangle(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4));
}

void F_mp_grid_add_cell(SValue&, CInstance*, CInstance*, int, SValue* args) { MotionGrid_AddCell(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2)); }

void F_mp_grid_get_cell(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(MotionGrid_GetCell(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2)));
}

void F_mp_grid_add_rectangle(SValue&, CInstance*, CInstance*, int, SValue* args) {
    MotionGrid_AddRectangle(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4));
}

void F_mp_grid_add_instances(SValue&, CInstance* self, CInstance* other, int, SValue* args) {
    const int32_t grid = KLGI32(args, 0), target = KLGI32(args, 1);
    const bool precise = KLGB(args, 2);
    // The iterator resolves the target using self and other. Inactive instances are skipped, and
    // each active one is added separately.
    for (CInstanceIterator it(target, self, other); CInstance* i = it.Current(); it.Next())
        if (i->IsActive()) MotionGrid_AddInstances(grid, i, precise);
}

void F_mp_grid_path(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t grid = KLGI32(args, 0), path = KLGI32(args, 1);
    // The path is checked before the start, goal and diagonal arguments (indices 2 to 6) are read.
    if (!PathExists(path)) return;
    SetFlag(result, MotionGrid_Path(grid, path, KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4), KLGI32(args, 5), KLGB(args, 6)));
}

void F_mp_grid_draw(SValue&, CInstance*, CInstance*, int, SValue* args) { MotionGrid_Draw(KLGI32(args, 0)); }

void F_mp_grid_to_ds_grid(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    // Registered with one argument: without the destination there is nothing to copy into.
    if (argc < 2) {
        // Reports the error without failing the call and leaves result untouched.
        Code_Error_Report("Invalid source or destination grid", false);
        return;
    }
    MotionGrid_ToDsGrid(KLGI32(args, 0), KLGI32(args, 1));
}
